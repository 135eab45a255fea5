// vord-batch's command line: the options as a table, and what they set.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"

namespace vord::batch {

enum class OutputFormat { kJsonLines, kCsv };

// What the command line asks for.
struct BatchOptions {
  bool help = false;
  OutputFormat format = OutputFormat::kJsonLines;
  // Input files in order; "-" is standard input. Empty: standard input.
  std::vector<std::string> inputs;
  // The design method: the program's own, or the sound method with the THD
  // limit it designs for.
  bool sound_method = false;
  bool check = false;  // check the lines' circuits (sound_method is set with it)
  double thd_limit_percent = 1.0;
  // Whether --thd-limit was given: then the simulation's verdict judges the
  // classic method's designs by it too, instead of by 10 %.
  bool thd_limit_given = false;
  // Simulate each finished design and add its "simulation" object.
  bool simulate = false;
  // Write each finished design's netlist: to standard output after its line,
  // or, when `netlist_dir` is set, to a file of its own there.
  bool netlist = false;
  std::string netlist_dir;
  // Write each finished design's bench files (N.cir, N.kicad_sch, N.bom.csv,
  // N.lib) to this folder; empty: none.
  std::string export_dir;
  int jobs = 0;  // worker processes for the simulations; 0: one a core
  // Each line's verdict for vord's and vord-window's screens: both methods'
  // designs simulated, in a few lines and words (batch_verdict.h).
  bool verdict = false;

  // The THD limit the simulation's verdict on a classic design judges by.
  double VerdictThdLimit() const { return thd_limit_given ? thd_limit_percent : 10.0; }
};

// Options and file names in any order, read by CLI11 (cli/option_parser.h);
// "--" ends the options, so that a file whose name begins with '-' can
// follow. An option that takes a value takes it as "--name VALUE" or
// "--name=VALUE"; a switch takes none; the last of a repeated option counts.
// A command line that cannot be taken gives why ("unknown option '--x'").
Expected<BatchOptions> ParseBatchArguments(std::span<const std::string_view> arguments);

// What --help prints: usage, the options by group, the exit statuses.
const std::string& BatchUsage();

}  // namespace vord::batch
