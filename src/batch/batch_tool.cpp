#include "batch/batch_tool.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "batch/batch_csv.h"
#include "batch/batch_design.h"
#include "batch/batch_export.h"
#include "batch/batch_json.h"
#include "batch/batch_options.h"
#include "batch/batch_simulation.h"
#include "batch/batch_sound.h"
#include "batch/batch_workers.h"
#include "io/line_reader.h"
#include "io/output_file.h"
#include "simulate/ngspice_simulator.h"
#include "values/table_check.h"

namespace vord::batch {

namespace {

constexpr std::string_view kProgramName = "vord-batch";
constexpr std::string_view kStandardInputName = "-";
constexpr std::string_view kLineTooLong = "line too long";
constexpr std::size_t kOutputBufferBytes = 65536;
// A worker's job that runs past this is ended and its design reported; each
// simulator run inside has its own, shorter watchdog.
constexpr std::chrono::seconds kWorkerJobLimit{300};
// libngspice keeps a little of every command for good; a fresh worker after
// this many designs keeps a worker's memory within about a megabyte.
constexpr int kDesignsPerWorker = 256;
constexpr std::string_view kNetlistExtension = ".cir";

// What one input line gives.
struct LineAnswer {
  enum class Kind { kSkipped, kDesign, kError };
  Kind kind = Kind::kSkipped;
  BatchDesign design;
  std::string error;
};

bool IsCommentStart(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  return first != std::string_view::npos && text[first] == '#';
}

LineAnswer Answer(const BatchLine& line, values::TableShelf& shelf) {
  LineAnswer answer;
  switch (line.kind) {
    case LineKind::kSkipped:
      return answer;
    case LineKind::kMalformed:
      answer.kind = LineAnswer::Kind::kError;
      answer.error = line.error;
      return answer;
    case LineKind::kAnswers:
      break;
  }
  answer.design = DesignFromAnswers(line.answers, shelf);
  if (!answer.design.status) {
    answer.kind = LineAnswer::Kind::kError;
    answer.error = answer.design.status.error();
    return answer;
  }
  answer.kind = LineAnswer::Kind::kDesign;
  return answer;
}

// The text of a line as read, without a carriage return before its end.
std::string_view WithoutReturn(std::string_view text) {
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  return text;
}

// Standard output, written in large pieces; after the first failure nothing
// more is written and the failure is kept.
class Output {
 public:
  explicit Output(platform::ByteSink& sink) : sink_(sink) {}

  void Line(std::string_view text) {
    buffer_.append(text);
    buffer_ += '\n';
    if (buffer_.size() >= kOutputBufferBytes) Flush();
  }
  void Text(std::string_view text) {
    buffer_.append(text);
    if (buffer_.size() >= kOutputBufferBytes) Flush();
  }
  // Writes what is held; false once any write has failed.
  bool Flush() {
    if (error_number_ == 0 && !buffer_.empty()) error_number_ = sink_.Write(buffer_);
    buffer_.clear();
    return error_number_ == 0;
  }
  [[nodiscard]] bool failed() const { return error_number_ != 0; }
  [[nodiscard]] int error_number() const { return error_number_; }

 private:
  platform::ByteSink& sink_;
  std::string buffer_;
  int error_number_ = 0;
};

// One run over all inputs: the options, the tables and what went wrong.
class Run {
 public:
  using Fields = WorkerPool::Fields;

  Run(const BatchOptions& options, const BatchStreams& streams, values::TableShelf& shelf)
      : options_(options), streams_(streams), shelf_(shelf), output_(streams.out) {}

  int Go() {
    if (options_.format == OutputFormat::kCsv) {
      output_.Line(options_.sound_method ? SoundCsvHeader() : CsvHeader());
    }
    if (!options_.netlist_dir.empty()) {
      Expected<platform::OutputFolder> folder = platform::OutputFolder::Open(options_.netlist_dir);
      if (!folder) {
        streams_.err << kProgramName << ": " << folder.error() << '\n';
        return kExitOutputFailed;
      }
      netlist_folder_.emplace(std::move(folder).value());
    }
    if (!options_.export_dir.empty()) {
      Expected<platform::OutputFolder> folder = platform::OutputFolder::Open(options_.export_dir);
      if (!folder) {
        streams_.err << kProgramName << ": " << folder.error() << '\n';
        return kExitOutputFailed;
      }
      export_folder_.emplace(std::move(folder).value());
    }
    if (options_.simulate || options_.sound_method || !options_.export_dir.empty()) {
      pool_ = std::make_unique<WorkerPool>(
          Jobs(), [this](const Fields& job, bool* replace_me) { return RunJob(job, replace_me); },
          [this](const Fields& job, const std::string& why) { return LostJob(job, why); },
          kWorkerJobLimit, kDesignsPerWorker);
    }
    if (options_.inputs.empty()) {
      ReadInput(kStandardInputName, 1);
    } else {
      for (std::size_t i = 0; i < options_.inputs.size(); ++i) {
        if (!ReadInput(options_.inputs[i], i + 1)) break;
      }
    }
    if (pool_) {
      while (const std::optional<Fields> result = pool_->Next(true)) Emit(*result);
      pool_.reset();
    }
    if (!output_.Flush()) return OutputFailed();
    if (netlist_failed_) return kExitOutputFailed;
    if (input_failed_) return kExitInputUnreadable;
    return table_failed_ ? kExitDamagedTables : kExitDone;
  }

 private:
  // Reads one input, the `position`th on the command line, to its end; false
  // when the output failed.
  bool ReadInput(std::string_view name, std::size_t position) {
    const bool standard = name == kStandardInputName;
    const std::string shown = standard ? "standard input" : std::string(name);
    platform::DescriptorSource file;
    if (!standard) {
      if (const int error = file.Open(std::string(name)); error != 0) {
        Complain("cannot open " + shown + ": " + platform::ErrorText(error));
        return true;
      }
    }
    platform::ByteSource& source = standard ? streams_.in : file;
    platform::LineReader reader(source, kMaxLineBytes + 1, kLongLineSkipLimitBytes);
    const std::string_view file_name = standard ? std::string_view() : name;
    bool before_first_line = true;  // no line but blanks and comments yet
    std::string text;
    for (std::int64_t number = 1;; ++number) {
      const LineOrigin origin{.file = file_name, .line = number, .input = position};
      const platform::LineStatus status = reader.Next(text);
      switch (status) {
        case platform::LineStatus::kLine:
          if (WithoutReturn(text).size() > kMaxLineBytes) {
            if (!IsCommentStart(text)) WriteError(origin, kLineTooLong, {});
          } else {
            AnswerText(origin, text, before_first_line);
          }
          break;
        case platform::LineStatus::kTooLong:
          if (!IsCommentStart(text)) WriteError(origin, kLineTooLong, {});
          before_first_line = false;
          break;
        case platform::LineStatus::kEnd:
          return !output_.failed();
        case platform::LineStatus::kFailed:
          Complain("cannot read " + shown + ": " + platform::ErrorText(reader.error_number()));
          return !output_.failed();
        case platform::LineStatus::kEndless:
          Complain(shown + ": line " + std::to_string(number - 1) + " has no end in its first " +
                   std::to_string(kLongLineSkipLimitBytes >> 30U) +
                   " GiB; the rest of this input is not read");
          return !output_.failed();
      }
      if (output_.failed()) return false;
    }
  }

  void AnswerText(const LineOrigin& origin, std::string_view text, bool& before_first_line) {
    const BatchLine line = ParseBatchLine(text);
    if (line.kind == LineKind::kSkipped) return;
    const bool first = std::exchange(before_first_line, false);
    if (first && line.kind == LineKind::kAnswers && IsHeaderLine(line.answers)) return;
    if (options_.sound_method && line.kind == LineKind::kAnswers) {
      if (pool_) {
        pool_->Submit(JobFields(origin, text));
        Drain();
      } else {
        Emit(SoundResult(origin, line.answers, text));
      }
      return;
    }
    const LineAnswer answer = Answer(line, shelf_);
    if (answer.kind == LineAnswer::Kind::kError) {
      table_failed_ = table_failed_ || answer.design.table_failure;
      WriteError(origin, answer.error, WithoutReturn(text));
      return;
    }
    if (options_.simulate || options_.netlist || !options_.export_dir.empty()) {
      if (pool_) {
        pool_->Submit(JobFields(origin, text));
        Drain();
      } else {
        Emit(Result(origin, answer.design));
      }
      return;
    }
    output_.Line(options_.format == OutputFormat::kCsv ? DesignCsv(origin, answer.design)
                                                       : DesignJson(origin, answer.design));
  }

  void WriteError(const LineOrigin& origin, std::string_view error, std::string_view input) {
    std::string line = options_.format != OutputFormat::kCsv ? ErrorJson(origin, error, input)
                       : options_.sound_method               ? SoundErrorCsv(origin, error, input)
                                                             : ErrorCsv(origin, error, input);
    if (pool_) {
      pool_->SubmitReady(ResultFields(origin, line, {}));
      Drain();
      return;
    }
    output_.Line(line);
  }

  int Jobs() const {
    if (options_.jobs > 0) return options_.jobs;
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    return cores > 0 ? static_cast<int>(cores) : 1;
  }

  // A result travels as: origin's file, line number, the output line, the
  // netlist (empty when none is asked for), the input's place.
  static Fields ResultFields(const LineOrigin& origin, const std::string& line,
                             const std::string& netlist) {
    return {std::string(origin.file), std::to_string(origin.line), line, netlist,
            std::to_string(origin.input)};
  }

  // A job travels as: origin's file, line number, the line's text, the
  // input's place.
  static Fields JobFields(const LineOrigin& origin, std::string_view text) {
    return {std::string(origin.file), std::to_string(origin.line), std::string(text),
            std::to_string(origin.input)};
  }

  // The origin in `parts`, the input's place in `parts[input_field]`.
  static LineOrigin OriginOf(const Fields& parts, std::size_t input_field) {
    return {.file = parts[0],
            .line = std::stoll(parts[1]),
            .input = static_cast<std::size_t>(std::stoull(parts[input_field]))};
  }

  // `fields` with at least `count` of them, the missing ones empty.
  static Fields Parts(const Fields& fields, std::size_t count) {
    Fields parts = fields;
    parts.resize(std::max(parts.size(), count));
    return parts;
  }

  // The finished design's line with its simulation, and its netlist.
  Fields Result(const LineOrigin& origin, const BatchDesign& design) {
    std::string simulation;
    if (options_.simulate) {
      if (!simulator_.has_value()) {
        simulator_ = simulate::ProcessSimulator();
      }
      simulation = SimulationJson(design.record, *simulator_,
                                  {.thd_limit_percent = options_.VerdictThdLimit()});
    }
    const std::string netlist = options_.netlist ? DesignNetlist(design.record) : std::string();
    const std::string line = options_.format == OutputFormat::kCsv
                                 ? DesignCsv(origin, design)
                                 : DesignJson(origin, design, simulation);
    Fields fields = ResultFields(origin, line, netlist);
    if (!options_.export_dir.empty()) {
      if (!simulator_.has_value()) {
        simulator_ = simulate::ProcessSimulator();
      }
      AddBenchFiles(fields, design.record, *simulator_, origin);
    }
    return fields;
  }

  // The design's bench files after a result's fields: why there are none,
  // or nothing and the netlist, schematic, parts list and model file.
  void AddBenchFiles(Fields& fields, const design::DesignRecord& record,
                     const Expected<simulate::Simulator*>& simulator,
                     const LineOrigin& origin) const {
    const Expected<BenchFileTexts> files = DesignBenchFiles(record, simulator, FileStem(origin));
    fields.resize(5);
    if (!files) {
      fields.push_back(files.error());
      return;
    }
    fields.insert(fields.end(),
                  {"", files->netlist, files->schematic, files->parts_list, files->models});
  }

  // The name a design's bench files share: its netlist's name without the
  // extension, so that they sit beside it under the same rule.
  std::string FileStem(const LineOrigin& origin) const {
    const std::string name = NetlistName(origin);
    return name.substr(0, name.size() - kNetlistExtension.size());
  }

  // The sound method's line for one line's answers: its design, or the error.
  Fields SoundResult(const LineOrigin& origin, const Answers& answers, std::string_view text) {
    const SoundAnswer sound = SoundFromAnswers(answers, shelf_, options_.thd_limit_percent);
    std::string line;
    if (!sound.status) {
      line = options_.format == OutputFormat::kCsv
                 ? SoundErrorCsv(origin, sound.status.error(), WithoutReturn(text))
                 : ErrorJson(origin, sound.status.error(), WithoutReturn(text));
    } else if (options_.format == OutputFormat::kCsv) {
      line = SoundDesignCsv(origin, sound.outcome);
    } else {
      line = SoundDesignJson(origin, sound.outcome);
    }
    Fields fields = ResultFields(origin, line, {});
    if (sound.status && !options_.export_dir.empty()) {
      AddBenchFiles(fields, sound.outcome.record, simulate::ProcessSimulator(), origin);
    }
    return fields;
  }

  // In a worker: the job's line designed and simulated again. A worker whose
  // simulator stopped for good asks to be replaced.
  Fields RunJob(const Fields& job, bool* replace_me) {
    const Fields parts = Parts(job, 4);
    const LineOrigin origin = OriginOf(parts, 3);
    if (options_.sound_method) {
      Fields result = SoundResult(origin, ParseBatchLine(parts[2]).answers, parts[2]);
      simulate::Simulator* simulator = simulate::ProcessSimulator().value_or(nullptr);
      *replace_me = simulator != nullptr && !simulator->Usable();
      return result;
    }
    const LineAnswer answer = Answer(ParseBatchLine(parts[2]), shelf_);
    Fields result = Result(origin, answer.design);
    *replace_me = simulator_.has_value() && simulator_->ok() && !simulator_->value()->Usable();
    return result;
  }

  // In the tool: the job's design with the reason its simulation is missing.
  Fields LostJob(const Fields& job, const std::string& why) {
    const Fields parts = Parts(job, 4);
    const LineOrigin origin = OriginOf(parts, 3);
    if (options_.sound_method) {
      const std::string error = "the sound method's simulation stopped: " + why;
      return ResultFields(origin,
                          options_.format == OutputFormat::kCsv
                              ? SoundErrorCsv(origin, error, WithoutReturn(parts[2]))
                              : ErrorJson(origin, error, WithoutReturn(parts[2])),
                          {});
    }
    const LineAnswer answer = Answer(ParseBatchLine(parts[2]), shelf_);
    const std::string simulation = SimulationErrorJson("the simulation stopped: " + why);
    const std::string netlist = options_.netlist ? DesignNetlist(answer.design.record) : "";
    Fields fields = ResultFields(origin, DesignJson(origin, answer.design, simulation), netlist);
    if (!options_.export_dir.empty()) fields.push_back("the simulation stopped: " + why);
    return fields;
  }

  void Drain() {
    while (const std::optional<Fields> result = pool_->Next(false)) Emit(*result);
  }

  // The file a design's netlist goes to in the netlist folder: N.cir for
  // line N of the one input; with several, the input's place on the command
  // line and its name without its extension first, K-name-N.cir (K-N.cir for
  // standard input), so that two inputs of the same name never meet.
  std::string NetlistName(const LineOrigin& origin) const {
    std::string name = std::to_string(origin.line) + std::string(kNetlistExtension);
    if (options_.inputs.size() <= 1) return name;
    const std::string stem = std::filesystem::path(origin.file).stem().string();
    return std::to_string(origin.input) + "-" + (stem.empty() ? "" : stem + "-") + name;
  }

  // Writes a result: its line, then its netlist to standard output or to its file.
  void Emit(const Fields& result) {
    const Fields parts = Parts(result, 10);
    output_.Line(parts[2]);
    if (export_folder_ && !parts[1].empty()) ExportFiles(parts);
    if (parts[3].empty()) return;
    if (!netlist_folder_) {
      output_.Text(parts[3]);
      return;
    }
    const Status written = netlist_folder_->Write(NetlistName(OriginOf(parts, 4)), parts[3]);
    if (!written) {
      streams_.err << kProgramName << ": " << written.error() << '\n';
      netlist_failed_ = true;
    }
  }

  // A design's bench files into the export folder, or why there are none.
  // A line that gave an error, or whose simulation stopped, has none.
  void ExportFiles(const Fields& parts) {
    const std::string stem = FileStem(OriginOf(parts, 4));
    if (!parts[5].empty()) {
      streams_.err << kProgramName << ": no bench files for " << stem << ": " << parts[5] << '\n';
      netlist_failed_ = true;
      return;
    }
    if (parts[6].empty()) return;
    const std::pair<const char*, const std::string*> files[] = {{".cir", &parts[6]},
                                                                {".kicad_sch", &parts[7]},
                                                                {".bom.csv", &parts[8]},
                                                                {".lib", &parts[9]}};
    for (const auto& [extension, text] : files) {
      const Status written = export_folder_->Write(stem + extension, *text);
      if (!written) {
        streams_.err << kProgramName << ": " << written.error() << '\n';
        netlist_failed_ = true;
      }
    }
  }

  void Complain(const std::string& what) {
    streams_.err << kProgramName << ": " << what << '\n';
    input_failed_ = true;
  }

  int OutputFailed() {
    streams_.err << kProgramName << ": cannot write standard output: "
                 << platform::ErrorText(output_.error_number()) << '\n';
    return kExitOutputFailed;
  }

  const BatchOptions& options_;
  const BatchStreams& streams_;
  values::TableShelf& shelf_;
  Output output_;
  bool input_failed_ = false;
  bool netlist_failed_ = false;
  std::unique_ptr<WorkerPool> pool_;                      // with --simulate: the worker processes
  std::optional<platform::OutputFolder> netlist_folder_;  // with --netlist-dir
  std::optional<platform::OutputFolder> export_folder_;   // with --export-dir
  // In a worker: its simulator, or why there is none, from its first design.
  std::optional<Expected<simulate::Simulator*>> simulator_;
  bool table_failed_ = false;  // a design stopped at a table
};

}  // namespace

std::optional<std::string> AnswerLine(std::string_view text, std::int64_t line_number,
                                      values::TableShelf& shelf) {
  return AnswerLine(text, line_number, shelf, nullptr);
}

std::optional<std::string> AnswerLine(std::string_view text, std::int64_t line_number,
                                      values::TableShelf& shelf, simulate::Simulator* simulator) {
  const LineAnswer answer = Answer(ParseBatchLine(text), shelf);
  const LineOrigin origin{.file = {}, .line = line_number};
  switch (answer.kind) {
    case LineAnswer::Kind::kSkipped:
      return std::nullopt;
    case LineAnswer::Kind::kError:
      return ErrorJson(origin, answer.error, WithoutReturn(text));
    case LineAnswer::Kind::kDesign:
      break;
  }
  if (simulator == nullptr) {
    return DesignJson(origin, answer.design);
  }
  return DesignJson(origin, answer.design, SimulationJson(answer.design.record, simulator, {}));
}

int RunBatchTool(std::span<const std::string_view> arguments, const BatchStreams& streams,
                 const std::filesystem::path& data_folder) {
  const Expected<BatchOptions> parsed = ParseBatchArguments(arguments);
  if (!parsed) {
    streams.err << kProgramName << ": " << parsed.error() << '\n' << BatchUsage();
    return kExitUsage;
  }
  const BatchOptions& options = *parsed;
  if (options.help) {
    const int error = streams.out.Write(BatchUsage());
    if (error != 0) {
      streams.err << kProgramName
                  << ": cannot write standard output: " << platform::ErrorText(error) << '\n';
      return kExitOutputFailed;
    }
    return kExitDone;
  }

  values::TableShelf shelf(data_folder);
  if (const Status fit = values::CheckTables(shelf, kProgramName); !fit) {
    streams.err << fit.error() << '\n';
    return kExitDamagedTables;
  }
  if (const Status loaded = shelf.Preload(); !loaded) {
    streams.err << kProgramName << ": " << loaded.error() << '\n';
    return kExitDamagedTables;
  }
  // The designs round from these bytes alone; they are what is checked.
  if (const Status fit = values::CheckPreloadedTables(shelf, kProgramName); !fit) {
    streams.err << fit.error() << '\n';
    return kExitDamagedTables;
  }
  Run run(options, streams, shelf);
  return run.Go();
}

}  // namespace vord::batch
