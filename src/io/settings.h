// The programs' environment settings, read once at start into one place.
// Each VORD_* value is checked there: a value that is no setting is named on
// standard error and the default taken. The others (TERM, the displays,
// SDL's driver) are kept as they stand for the host that needs them. Nothing
// else in the programs reads the environment, but the simulator, which saves,
// sets and restores the variables ngspice starts from (SPICE_LIB_DIR, HOME and
// the like) around the library's start: those are ngspice's, not settings.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace vord::platform {

// How the hosts sound the bell (VORD_BELL).
enum class BellStyle {
  kSound,   // a sound; a host that has none to give flashes instead
  kVisual,  // a flash of the screen, never a sound
};

// How the window scales the PC's frame (VORD_SCALE).
enum class Scaling {
  kWhole,   // the largest whole factor that fits: sharp pixels, black bars
  kSmooth,  // any factor that fits at 4:3, smoothly filtered
};

// How the terminal shows the graphics screen (VORD_GRAPHICS): as the
// terminal's replies say (kAuto), or by the protocol named.
enum class GraphicsSetting { kAuto, kSixel, kKitty, kIterm2, kSymbols };

struct Settings {
  BellStyle bell = BellStyle::kSound;  // VORD_BELL=sound|visual
  Scaling scaling = Scaling::kWhole;   // VORD_SCALE=whole|smooth
  GraphicsSetting graphics =
      GraphicsSetting::kAuto;  // VORD_GRAPHICS=auto|sixel|kitty|iterm|symbols
  // The simulated verdict beside the screen and the closing summary.
  bool verdict = true;  // VORD_VERDICT=on|off
  // As they stand; nothing when unset (an empty value is set, and says so).
  std::optional<std::string> term;             // TERM
  std::optional<std::string> display;          // DISPLAY
  std::optional<std::string> wayland_display;  // WAYLAND_DISPLAY
  std::optional<std::string> video_driver;     // SDL_VIDEODRIVER: SDL's own choice
};

// A variable's value by its name, nullptr when unset: the environment, or a
// test's table.
using SettingLookup = std::function<const char*(const char* name)>;

// The settings `lookup` gives. A VORD_* value that is no setting is named on
// `warnings`, one line each ("vord: VORD_SCALE=smoth is not a setting;
// VORD_SCALE is whole or smooth, and whole is taken"), and its default taken;
// an empty VORD_* value is as good as unset.
Settings ReadSettings(const SettingLookup& lookup, std::string_view program,
                      std::ostream& warnings);

// The settings of this process's environment, as ReadSettings reads them.
Settings ReadEnvironmentSettings(std::string_view program, std::ostream& warnings);

}  // namespace vord::platform
