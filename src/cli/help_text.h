// The help of every VORD program, one layout for all: the usage lines first,
// then what the program does, then its options group by group (in the order
// the options were added, each group under its name, one column for the
// options' help), then the closing text, which ends with the exit statuses.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace vord::cli {

struct HelpLayout {
  std::string usage;  // "Usage: vord-batch [OPTION]... [FILE]...\n", more lines for more forms
  std::string description;  // paragraphs, each line ending in '\n'
  std::string closing;      // the same, after the options: the exit statuses last
};

// CLI11's formatter for that layout.
class HelpFormatter : public CLI::Formatter {
 public:
  explicit HelpFormatter(HelpLayout layout);
  std::string make_help(const CLI::App* app, std::string name,
                        CLI::AppFormatMode mode) const override;

 private:
  HelpLayout layout_;
};

// The help of `app`, as its HelpFormatter lays it out.
std::string HelpText(const CLI::App& app);

}  // namespace vord::cli
