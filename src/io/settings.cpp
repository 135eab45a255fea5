/*
 * Turns environment variables into a Settings value. ReadEnvironmentSettings passes std::getenv as
 * the lookup to ReadSettings, which asks for each variable once. Variables that take one of a
 * fixed list of words go through Chosen, which matches the text against a table and falls back to
 * the table's first entry. The terminal and display variables go through AsItStands, which keeps
 * their text unjudged.
 */
#include "io/settings.h"

#include <cstdlib>
#include <span>

namespace vord::platform {
namespace {

// One value a setting takes, by its name.
template <typename Value>
struct Choice {
  std::string_view name;
  Value value;
};

// The first of each list is the default.
constexpr Choice<BellStyle> kBellChoices[] = {
    {"sound", BellStyle::kSound},
    {"visual", BellStyle::kVisual},
};
constexpr Choice<Scaling> kScaleChoices[] = {
    {"whole", Scaling::kWhole},
    {"smooth", Scaling::kSmooth},
};
constexpr Choice<GraphicsSetting> kGraphicsChoices[] = {
    {"auto", GraphicsSetting::kAuto},       {"sixel", GraphicsSetting::kSixel},
    {"kitty", GraphicsSetting::kKitty},     {"iterm", GraphicsSetting::kIterm2},
    {"symbols", GraphicsSetting::kSymbols},
};

constexpr Choice<bool> kVerdictChoices[] = {
    {"on", true},
    {"off", false},
};

// "a, b or c".
template <typename Value>
std::string ChoiceNames(std::span<const Choice<Value>> choices) {
  std::string names;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    // With two names, i = 1 is already the last, so the result is "sound or visual" with no comma.
    if (i > 0) names += i + 1 == choices.size() ? " or " : ", ";
    names += choices[i].name;
  }
  return names;
}

// The value `variable` names; its default when unset, empty or no setting,
// the last said on `warnings`.
template <typename Value>
Value Chosen(const SettingLookup& lookup, const char* variable,
             std::span<const Choice<Value>> choices, std::string_view program,
             std::ostream& warnings) {
  const char* text = lookup(variable);
  // An empty variable counts as unset and draws no warning. front() needs a list with at least one
  // entry.
  if (text == nullptr || *text == '\0') return choices.front().value;
  for (const Choice<Value>& choice : choices) {
    // Compares the characters, not the pointers, and exactly: "Sixel" does not match "sixel" and
    // ends in the warning.
    if (choice.name == text) return choice.value;
  }
  warnings << program << ": " << variable << '=' << text << " is not a setting; " << variable
           << " is " << ChoiceNames(choices) << ", and " << choices.front().name << " is taken\n";
  return choices.front().value;
}

// Unset gives nothing, while set but empty gives an empty string, so the caller can tell them
// apart.
std::optional<std::string> AsItStands(const SettingLookup& lookup, const char* variable) {
  const char* text = lookup(variable);
  if (text == nullptr) return std::nullopt;
  // Copied, because the text getenv points to may change with the environment.
  return std::string(text);
}

}  // namespace

Settings ReadSettings(const SettingLookup& lookup, std::string_view program,
                      std::ostream& warnings) {
  Settings settings;
  // The type is spelled out because it cannot be deduced through the conversion from array to
  // span.
  settings.bell = Chosen<BellStyle>(lookup, "VORD_BELL", kBellChoices, program, warnings);
  settings.scaling = Chosen<Scaling>(lookup, "VORD_SCALE", kScaleChoices, program, warnings);
  settings.graphics =
      Chosen<GraphicsSetting>(lookup, "VORD_GRAPHICS", kGraphicsChoices, program, warnings);
  settings.verdict = Chosen<bool>(lookup, "VORD_VERDICT", kVerdictChoices, program, warnings);
  settings.term = AsItStands(lookup, "TERM");
  settings.display = AsItStands(lookup, "DISPLAY");
  settings.wayland_display = AsItStands(lookup, "WAYLAND_DISPLAY");
  settings.video_driver = AsItStands(lookup, "SDL_VIDEODRIVER");
  return settings;
}

Settings ReadEnvironmentSettings(std::string_view program, std::ostream& warnings) {
  return ReadSettings([](const char* name) { return std::getenv(name); }, program, warnings);
}

}  // namespace vord::platform
