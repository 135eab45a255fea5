#include "control/command_line.h"

#ifndef VORD_VERSION
#define VORD_VERSION "unknown"
#endif

namespace vord::control {
namespace {

constexpr std::string_view kHelp = "--help";
constexpr std::string_view kVersion = "--version";

constexpr std::string_view kUsageBody =
    "VORD designs a class A common-emitter transistor amplifier with a stiff\n"
    "voltage-divider bias: answer six questions on the form (polarity, supply\n"
    "voltage, lowest frequency, largest input signal, load, tolerance) and it\n"
    "shows the schematic with its values.\n"
    "\n"
    "Programs:\n"
    "  vord         in the terminal it is started in (80 x 25 cells, 80 x 30 for\n"
    "               the result screen); without a terminal, in a window when a\n"
    "               display is there\n"
    "  vord-window  in a desktop window\n"
    "  vord-batch   many designs at once: six comma-separated answers a line in,\n"
    "               JSON Lines out (see vord-batch --help)\n"
    "  vord-report  one design, simulated, as a page to open in a browser: the\n"
    "               schematic, the values, the plots (see vord-report --help)\n"
    "\n"
    "Keys:\n"
    "  Enter            ends an answer; goes on from the title screen\n"
    "  Backspace        removes the last character typed\n"
    "  S or Q           as an answer's first letter: start over, or quit\n"
    "  Y or N           on the result screen: another design, or the end\n"
    "  Ctrl+C           ends the program at once (status 130)\n"
    "  F11, Alt+Enter   in the window: fullscreen on and off\n"
    "  Closing the window ends the program like Q.\n"
    "\n"
    "Numbers: \"12 volts\" is 12 and \"1 000\" is 1000; a scale letter right after\n"
    "the digits multiplies: p, n, u (or the micro sign), m, k (or K), M, so 10k\n"
    "is 10000 and 100m is 0.1.\n"
    "\n"
    "Environment:\n"
    "  VORD_BELL=sound|visual\n"
    "      the bell: a sound, or a flash of the screen where no sound device\n"
    "      opens (sound, the default); or always the flash (visual)\n"
    "  VORD_SCALE=whole|smooth\n"
    "      the window: the largest whole multiple of the PC's pixels that fits\n"
    "      (whole, the default); or filling the window at its 4:3 shape (smooth)\n"
    "  VORD_GRAPHICS=auto|sixel|kitty|iterm|symbols\n"
    "      the terminal's schematic: a picture where the terminal says it shows\n"
    "      one, else symbol characters (auto, the default); or that protocol, or\n"
    "      symbols, without asking the terminal\n"
    "  TERM\n"
    "      the terminal to drive (xterm-256color or xterm stand in for an entry\n"
    "      the system lacks)\n"
    "  DISPLAY, WAYLAND_DISPLAY\n"
    "      the display the window opens on\n"
    "\n";

}  // namespace

std::string ProgramUsage(std::string_view program, const std::filesystem::path& tables) {
  std::string usage = "Usage: " + std::string(program) + " [--help | --version]\n\n";
  usage += kUsageBody;
  usage += "Tables: CAPTRARY.DAT, 1RESARY.DAT, 5RESARY.DAT and 10RESARY.DAT in\n  ";
  usage +=
      tables.empty() ? std::string("(the program's own folder cannot be read)") : tables.string();
  usage += "\n";
  return usage;
}

std::string ProgramVersion(std::string_view program) {
  return std::string(program) + " " + VORD_VERSION + "\n";
}

std::optional<int> AnswerCommandLine(std::string_view program,
                                     const std::vector<std::string_view>& arguments,
                                     const std::filesystem::path& tables, std::ostream& out,
                                     std::ostream& err) {
  if (arguments.empty()) return std::nullopt;
  if (arguments.size() == 1 && (arguments[0] == kHelp || arguments[0] == kVersion)) {
    out << (arguments[0] == kHelp ? ProgramUsage(program, tables) : ProgramVersion(program));
    out.flush();
    if (!out) {
      err << program << ": the " << arguments[0].substr(2) << " text could not be written\n";
      return kExitUnwritten;
    }
    return kExitAnswered;
  }
  std::string_view unknown;
  for (const std::string_view argument : arguments) {
    if (argument != kHelp && argument != kVersion) {
      unknown = argument;
      break;
    }
  }
  if (unknown.data() != nullptr) {
    err << program << ": unknown argument '" << unknown << "'\n";
  } else {
    err << program << ": one argument at most\n";
  }
  err << ProgramUsage(program, tables);
  return kExitUsage;
}

}  // namespace vord::control
