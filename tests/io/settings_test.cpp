// The environment settings: each VORD_* value read into its type, a value
// that is no setting named with the values it can take and its default taken.
#include "io/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace vord::platform {
namespace {

struct Read {
  Settings settings;
  std::string warnings;
};

Read ReadFrom(const std::map<std::string, std::string>& environment) {
  std::ostringstream warnings;
  const Settings settings = ReadSettings(
      [&](const char* name) -> const char* {
        const auto found = environment.find(name);
        return found == environment.end() ? nullptr : found->second.c_str();
      },
      "vord", warnings);
  return {settings, warnings.str()};
}

TEST(SettingsTest, EachVordValueIsReadOrNamedAsNoSetting) {
  const struct {
    std::map<std::string, std::string> environment;
    BellStyle bell;
    Scaling scaling;
    GraphicsSetting graphics;
    std::string warnings;
  } kCases[] = {
      {{}, BellStyle::kSound, Scaling::kWhole, GraphicsSetting::kAuto, ""},
      {{{"VORD_BELL", "visual"}, {"VORD_SCALE", "smooth"}, {"VORD_GRAPHICS", "iterm"}},
       BellStyle::kVisual,
       Scaling::kSmooth,
       GraphicsSetting::kIterm2,
       ""},
      {{{"VORD_BELL", "sound"}, {"VORD_SCALE", "whole"}, {"VORD_GRAPHICS", "symbols"}},
       BellStyle::kSound,
       Scaling::kWhole,
       GraphicsSetting::kSymbols,
       ""},
      // An empty value is as good as unset.
      {{{"VORD_BELL", ""}, {"VORD_SCALE", ""}, {"VORD_GRAPHICS", ""}},
       BellStyle::kSound,
       Scaling::kWhole,
       GraphicsSetting::kAuto,
       ""},
      {{{"VORD_SCALE", "smoth"}},
       BellStyle::kSound,
       Scaling::kWhole,
       GraphicsSetting::kAuto,
       "vord: VORD_SCALE=smoth is not a setting; VORD_SCALE is whole or smooth, and whole is "
       "taken\n"},
      // Names are exact: no case folding, no blanks around them.
      {{{"VORD_GRAPHICS", "SIXEL"}, {"VORD_BELL", " visual"}},
       BellStyle::kSound,
       Scaling::kWhole,
       GraphicsSetting::kAuto,
       "vord: VORD_BELL= visual is not a setting; VORD_BELL is sound or visual, and sound is "
       "taken\n"
       "vord: VORD_GRAPHICS=SIXEL is not a setting; VORD_GRAPHICS is auto, sixel, kitty, "
       "iterm or symbols, and auto is taken\n"},
  };
  for (const auto& c : kCases) {
    const Read read = ReadFrom(c.environment);
    EXPECT_EQ(read.settings.bell, c.bell) << c.warnings;
    EXPECT_EQ(read.settings.scaling, c.scaling) << c.warnings;
    EXPECT_EQ(read.settings.graphics, c.graphics) << c.warnings;
    EXPECT_EQ(read.warnings, c.warnings);
  }
}

TEST(SettingsTest, TheHostsVariablesAreKeptAsTheyStandEmptyOrUnset) {
  const Read read = ReadFrom({{"TERM", "xterm-256color"}, {"DISPLAY", ""}});
  EXPECT_EQ(read.settings.term, "xterm-256color");
  EXPECT_EQ(read.settings.display, "");  // set, though empty: the window host says so
  EXPECT_FALSE(read.settings.wayland_display.has_value());
  EXPECT_FALSE(read.settings.video_driver.has_value());
  EXPECT_EQ(read.warnings, "");
}

}  // namespace
}  // namespace vord::platform
