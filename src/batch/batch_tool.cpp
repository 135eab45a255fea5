#include "batch/batch_tool.h"

#include <istream>
#include <ostream>

#include "batch/batch_design.h"
#include "batch/batch_json.h"
#include "batch/batch_line.h"
#include "values/table_check.h"

namespace vord::batch {

namespace {

constexpr std::string_view kProgramName = "vord-batch";
constexpr std::string_view kHelp = "--help";

}  // namespace

const std::string_view kUsage =
    "Usage: vord-batch [--help] < designs.txt\n"
    "\n"
    "Designs one common-emitter amplifier per input line and writes one JSON\n"
    "object per design to standard output (JSON Lines).\n"
    "\n"
    "Each line holds the six answers of the form, separated by commas:\n"
    "  polarity, supply voltage, lowest frequency, input signal, load, tolerance\n"
    "for example: N, 12, 60, 0.1, 1000, 5\n"
    "Empty answers take the form's defaults; blank lines and lines starting\n"
    "with # are skipped. A rejected answer gives {\"line\": n, \"error\": \"...\"}.\n"
    "\n"
    "Exit status: 0 when all input was read, 1 when a standard-value table is\n"
    "damaged, 2 for an unknown argument.\n";

std::optional<std::string> AnswerLine(std::string_view text, std::int64_t line_number,
                                      values::TableShelf& shelf) {
  const BatchLine line = ParseBatchLine(text);
  switch (line.kind) {
    case LineKind::kSkipped:
      return std::nullopt;
    case LineKind::kMalformed:
      return ErrorJson(line_number, line.error);
    case LineKind::kAnswers:
      break;
  }
  const BatchDesign design = DesignFromAnswers(line.answers, shelf);
  if (!design.error.empty()) {
    return ErrorJson(line_number, design.error);
  }
  return DesignJson(line_number, design);
}

int RunBatchTool(std::span<const std::string_view> arguments, std::istream& in, std::ostream& out,
                 std::ostream& err, const std::filesystem::path& data_folder) {
  bool help = false;
  for (const std::string_view argument : arguments) {
    if (argument != kHelp) {
      err << kProgramName << ": unknown argument '" << argument << "'\n" << kUsage;
      return kExitUsage;
    }
    help = true;
  }
  if (help) {
    out << kUsage;
    return kExitDone;
  }

  values::TableShelf shelf(data_folder);
  if (const std::optional<std::string> damage = values::CheckTables(shelf, kProgramName)) {
    err << *damage << '\n';
    return kExitDamagedTables;
  }
  std::string error;
  if (!shelf.Preload(&error)) {
    err << kProgramName << ": " << error << '\n';
    return kExitDamagedTables;
  }

  std::string text;
  for (std::int64_t line_number = 1; std::getline(in, text); ++line_number) {
    if (const std::optional<std::string> answer = AnswerLine(text, line_number, shelf)) {
      out << *answer << '\n';
    }
  }
  out.flush();
  return kExitDone;
}

}  // namespace vord::batch
