/*
 * Answers --help and --version for an interactive program, or refuses its arguments with a reason
 * and the usage text. The arguments are parsed into an option set whose two switches are then
 * counted, and that count picks the text to print. The usage text comes from a freshly built
 * option set, so it does not depend on what a parse left behind.
 */
#include "control/command_line.h"

#include <memory>

#include "cli/option_parser.h"

#ifndef VORD_VERSION
// Without a definition from the build, --version prints "vord unknown". A definition from outside
// must be a quoted string too, since ProgramVersion appends it to a std::string.
#define VORD_VERSION "unknown"
#endif

namespace vord::control {
namespace {

// HelpFormatter copies this text as it stands and wraps nothing, so the line breaks have to be
// placed by hand.
constexpr std::string_view kDescription =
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
    "               JSON Lines (or CSV) out; --method sound designs for what was\n"
    "               asked and proves it by simulation, --simulate checks the\n"
    "               program's design in ngspice, --netlist writes its circuit\n"
    "               (see vord-batch --help)\n"
    "  vord-report  one design, simulated, as a page to open in a browser: the\n"
    "               schematic, the values, the plots, and the other method's\n"
    "               design beside it; --sweep draws many designs against the\n"
    "               answer they vary (see vord-report --help)\n";

// Ends with an empty line to set off the paragraph on the tables, which the constructor appends
// because the folder is known only at run time.
constexpr std::string_view kClosingBody =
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
    "  VORD_VERDICT=on|off\n"
    "      after each result screen, the design simulated (vord-batch --verdict)\n"
    "      and its verdict shown beside the PC screen where the terminal or the\n"
    "      window has room, and one line per design when the program ends (on,\n"
    "      the default); or none of it (off)\n"
    "  TERM\n"
    "      the terminal to drive (xterm-256color or xterm stand in for an entry\n"
    "      the system lacks)\n"
    "  DISPLAY, WAYLAND_DISPLAY\n"
    "      the display the window opens on\n"
    "  A value that is none of those named is said on standard error, and the\n"
    "  default taken.\n"
    "\n";

// Separate from the body because the tables' paragraph goes between them. The numbers are written
// out, not taken from the kExit constants, so a changed constant needs its sentence here changed
// too.
constexpr std::string_view kExitStatuses =
    "Exit status: 0 when the program ends by Q, N, closing the window or the\n"
    "end of input, and for --help and --version; 1 for a damaged table or when\n"
    "no terminal or window can be had; 2 for an argument not understood; 4\n"
    "when the text of --help or --version cannot be written; 128 + the signal\n"
    "for a signal (130 for Ctrl+C).\n";

// The two switches, and the help laid out around them.
struct ProgramCommandLine {
  // Owns both options below; their raw pointers are good only while it lives.
  std::unique_ptr<CLI::App> app;
  CLI::Option* help = nullptr;
  CLI::Option* version = nullptr;

  ProgramCommandLine(std::string_view program, const std::filesystem::path& tables) {
    std::string closing(kClosingBody);
    closing += "Tables: CAPTRARY.DAT, 1RESARY.DAT, 5RESARY.DAT and 10RESARY.DAT in\n  ";
    closing +=
        tables.empty() ? std::string("(the program's own folder cannot be read)") : tables.string();
    closing += "\n\n";
    closing += kExitStatuses;
    app = cli::MakeApp(program,
                       {.usage = "Usage: " + std::string(program) + " [--help | --version]\n",
                        .description = std::string(kDescription),
                        .closing = std::move(closing)});
    // Neither flag is bound to a variable: the caller learns of them through count(). Both name
    // the same group, so the formatter puts them under one "Options:" heading.
    help = app->add_flag("--help")->description("print this help and exit")->group("Options");
    version = app->add_flag("--version")
                  ->description("print the program's name and version and exit")
                  ->group("Options");
  }
};

}  // namespace

std::string ProgramUsage(std::string_view program, const std::filesystem::path& tables) {
  // The temporary lives until this statement ends, and HelpText returns a string of its own.
  return cli::HelpText(*ProgramCommandLine(program, tables).app);
}

std::string ProgramVersion(std::string_view program) {
  return std::string(program) + " " + VORD_VERSION + "\n";
}

std::optional<int> AnswerCommandLine(std::string_view program,
                                     const std::vector<std::string_view>& arguments,
                                     const std::filesystem::path& tables, std::ostream& out,
                                     std::ostream& err) {
  if (arguments.empty()) return std::nullopt;
  ProgramCommandLine command_line(program, tables);
  std::vector<std::string> operands;
  const std::optional<cli::Fault> fault =
      cli::ParseArguments(*command_line.app, arguments, cli::EndOfOptions::kRefused, operands);
  // A fault found before CLI11 parses leaves both counts at 0, so they say something only once the
  // fault has been ruled out.
  const std::size_t answers = command_line.help->count() + command_line.version->count();
  // A request for help does not excuse a bad argument: "--help foo" is refused over foo with
  // status 2. With no fault and no operand at least one switch was given, so only a surplus such
  // as "--help --version", which counts 2, reaches the last message.
  if (fault || !operands.empty() || answers != 1) {
    // "--help=yes" comes here with the name alone, '--help'.
    if (fault && fault->kind == cli::FaultKind::kValueForSwitch) {
      err << program << ": option '" << fault->argument << "' takes no value\n";
    } else if (fault) {
      err << program << ": unknown argument '" << fault->argument << "'\n";
    } else if (!operands.empty()) {
      err << program << ": unknown argument '" << operands.front() << "'\n";
    } else {
      err << program << ": one argument at most\n";
    }
    err << ProgramUsage(program, tables);
    return kExitUsage;
  }
  const bool help = command_line.help->count() > 0;
  out << (help ? ProgramUsage(program, tables) : ProgramVersion(program));
  // Buffered text may meet its write error only when flushed; without this the test below could
  // pass although the text was lost.
  out.flush();
  if (!out) {
    err << program << ": the " << (help ? "help" : "version") << " text could not be written\n";
    return kExitUnwritten;
  }
  return kExitAnswered;
}

}  // namespace vord::control
