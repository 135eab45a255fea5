#include "report/report_tool.h"

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "batch/batch_json.h"
#include "batch/batch_line.h"
#include "batch/batch_tool.h"
#include "io/output_file.h"
#include "report/plot.h"
#include "report/report_arguments.h"
#include "report/report_design.h"
#include "report/report_page.h"
#include "report/result_screen.h"
#include "report/sweep_page.h"
#include "simulate/ngspice_simulator.h"
#include "values/table_check.h"

namespace vord::report {
namespace {

constexpr std::string_view kProgramName = "vord-report";
constexpr std::string_view kLineTooLong = "line too long";  // as vord-batch says it
constexpr std::size_t kMostSweepLines = 1000;               // designs on one sweep page
constexpr double kClassicThdLimitPercent = 10;  // what the simulation asks of any design
constexpr double kSoundThdLimitPercent = 1;     // what the sound method designs for

// One answer line of the input, with its number; `taken` fails, saying why,
// when the line is no answer line at all.
struct NumberedAnswers {
  std::int64_t line_number = 0;
  std::string input;  // the line as read
  batch::Answers answers{};
  Status taken;
};

// The refusal of `line` as vord-batch words it.
std::string Refusal(const NumberedAnswers& line, std::string_view error) {
  return batch::ErrorJson(batch::LineOrigin{.file = {}, .line = line.line_number}, error,
                          line.input);
}

// One line of `in` into `text`, at most `most_bytes` of it: a longer line is
// read past and reported as too long. False at the end of the input.
bool ReadBoundedLine(std::istream& in, std::size_t most_bytes, std::string& text, bool* too_long) {
  text.clear();
  *too_long = false;
  char c = 0;
  bool any = false;
  while (in.get(c)) {
    any = true;
    if (c == '\n') return true;
    if (text.size() < most_bytes) {
      text.push_back(c);
    } else {
      *too_long = true;
    }
  }
  return any;
}

// The answer lines of `in` (or of the argument) by vord-batch's rules: blank
// and comment lines and a first line of field names left out, a line longer
// than vord-batch takes refused as it refuses it. Reading stops once `most`
// answer lines are held and one more is found.
std::vector<NumberedAnswers> ReadAnswerLines(const std::optional<std::string>& argument,
                                             std::istream& in, std::size_t most) {
  std::vector<NumberedAnswers> lines;
  bool before_first_line = true;
  const auto take = [&](std::string_view text, std::int64_t line_number) {
    const batch::BatchLine line = batch::ParseBatchLine(text);
    if (line.kind == batch::LineKind::kSkipped) return;
    const bool first = std::exchange(before_first_line, false);
    if (line.kind == batch::LineKind::kMalformed) {
      lines.push_back({line_number, std::string(text), {}, Error{line.error}});
    } else if (!first || !batch::IsHeaderLine(line.answers)) {
      lines.push_back({line_number, std::string(text), line.answers, {}});
    }
  };
  if (argument) {
    take(*argument, 1);
    return lines;
  }
  std::string text;
  bool too_long = false;
  for (std::int64_t line_number = 1;
       lines.size() <= most && ReadBoundedLine(in, batch::kMaxLineBytes, text, &too_long);
       ++line_number) {
    if (too_long) {
      lines.push_back({line_number, {}, {}, Error{std::string(kLineTooLong)}});
      before_first_line = false;
    } else {
      take(text, line_number);
    }
  }
  return lines;
}

bool WritePage(const std::string& page, const ReportArguments& arguments, std::ostream& out,
               std::ostream& err) {
  if (!arguments.output_path) {
    out << page;
    out.flush();
    return static_cast<bool>(out);
  }
  if (const Status written = platform::WriteOutputFile(*arguments.output_path, page); !written) {
    err << kProgramName << ": " << written.error() << '\n';
    return false;
  }
  return true;
}

}  // namespace

int RunReportTool(std::span<const std::string_view> arguments, std::istream& in, std::ostream& out,
                  std::ostream& err, const std::filesystem::path& data_folder) {
  const Expected<ReportArguments> parsed = ParseReportArguments(arguments);
  if (!parsed) {
    err << kProgramName << ": " << parsed.error() << '\n' << ReportUsage();
    return kExitUsage;
  }
  const ReportArguments& options = *parsed;
  if (options.help) {
    out << ReportUsage();
    return kExitDone;
  }

  values::TableShelf shelf(data_folder);
  if (const Status fit = values::CheckTables(shelf, kProgramName); !fit) {
    err << fit.error() << '\n';
    return kExitRefused;
  }
  if (const Status loaded = shelf.Preload(); !loaded) {
    err << kProgramName << ": " << loaded.error() << '\n';
    return kExitRefused;
  }

  if (const Status drawable = CheckPlotDevice(); !drawable) {
    err << kProgramName << ": " << drawable.error() << '\n';
    return kExitRefused;
  }

  const std::vector<NumberedAnswers> lines =
      ReadAnswerLines(options.answers, in, options.sweep ? kMostSweepLines : 1);
  if (lines.empty()) {
    err << kProgramName << ": no answer line given\n" << ReportUsage();
    return kExitUsage;
  }
  if (!options.sweep && lines.size() > 1) {
    err << kProgramName
        << ": more than one answer line on standard input; one page is one design (--sweep "
           "draws many)\n";
    return kExitUsage;
  }
  if (options.sweep && lines.size() > kMostSweepLines) {
    err << kProgramName << ": more than " << kMostSweepLines
        << " answer lines; a sweep page draws at most that many designs\n";
    return kExitUsage;
  }

  const Expected<simulate::Simulator*> simulator = simulate::ProcessSimulator();
  // Each method's design is judged (and the sound one designed) for its own
  // method's THD limit, unless --thd-limit sets one for both.
  const auto limits_for = [&](Method method) {
    simulate::RequestLimits limits;
    limits.thd_percent = options.thd_limit_percent.value_or(
        method == Method::kSound ? kSoundThdLimitPercent : kClassicThdLimitPercent);
    return limits;
  };
  const simulate::RequestLimits limits = limits_for(options.method);

  if (options.sweep) {
    std::vector<SweepPoint> points;
    bool refused = false;
    for (const NumberedAnswers& line : lines) {
      if (!line.taken) {
        err << Refusal(line, line.taken.error()) << '\n';
        refused = true;
        continue;
      }
      SweepPoint point{line.line_number, DesignAndSimulate(line.answers, options.method, shelf,
                                                           simulator, limits, Depth::kBrief)};
      if (IsRefusal(point.report)) {
        err << Refusal(line, point.report.design.status.error()) << '\n';
        refused = true;
      }
      points.push_back(std::move(point));
    }
    if (refused) return kExitRefused;
    const Expected<std::string> sweep = SweepPage(points, MethodName(options.method));
    if (!sweep) {
      err << kProgramName << ": " << sweep.error() << '\n';
      return kExitUsage;
    }
    return WritePage(*sweep, options, out, err) ? kExitDone : kExitRefused;
  }

  const NumberedAnswers& line = lines.front();
  if (!line.taken) {
    err << Refusal(line, line.taken.error()) << '\n';
    return kExitRefused;
  }
  const ReportDesign report =
      DesignAndSimulate(line.answers, options.method, shelf, simulator, limits);
  if (!report.designed()) {
    err << Refusal(line, report.design.status.error()) << '\n';
    return kExitRefused;
  }
  const Expected<std::vector<std::uint8_t>> png = ResultScreenPng(report.design.record);
  if (!png) {
    err << kProgramName << ": the result screen could not be drawn: " << png.error() << '\n';
    return kExitRefused;
  }
  // The same request by the other method, for the page's side-by-side view.
  const Method other_method = options.method == Method::kSound ? Method::kClassic : Method::kSound;
  const ReportDesign other = DesignAndSimulate(line.answers, other_method, shelf, simulator,
                                               limits_for(other_method), Depth::kBrief);
  const std::string page = ReportPage(report, other, *png);
  return WritePage(page, options, out, err) ? kExitDone : kExitRefused;
}

}  // namespace vord::report
