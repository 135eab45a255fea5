#include "batch/batch_tool.h"

#include <ostream>
#include <utility>
#include <variant>
#include <vector>

#include "batch/batch_csv.h"
#include "batch/batch_design.h"
#include "batch/batch_json.h"
#include "batch/batch_options.h"
#include "batch/batch_sound.h"
#include "platform/line_reader.h"
#include "values/table_check.h"

namespace vord::batch {

namespace {

constexpr std::string_view kProgramName = "vord-batch";
constexpr std::string_view kStandardInputName = "-";
constexpr std::string_view kLineTooLong = "line too long";
constexpr std::size_t kOutputBufferBytes = 65536;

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
  if (!answer.design.error.empty()) {
    answer.kind = LineAnswer::Kind::kError;
    answer.error = answer.design.error;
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
  Run(const BatchOptions& options, const BatchStreams& streams, values::TableShelf& shelf)
      : options_(options), streams_(streams), shelf_(shelf), output_(streams.out) {}

  int Go() {
    if (options_.format == OutputFormat::kCsv) output_.Line(CsvHeader());
    if (options_.inputs.empty()) {
      ReadInput(kStandardInputName);
    } else {
      for (const std::string& input : options_.inputs) {
        if (!ReadInput(input)) break;
      }
    }
    if (!output_.Flush()) return OutputFailed();
    return input_failed_ ? kExitInputUnreadable : kExitDone;
  }

 private:
  // Reads one input to its end; false when the output failed.
  bool ReadInput(std::string_view name) {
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
      const LineOrigin origin{.file = file_name, .line = number};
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
      const SoundAnswer sound = SoundFromAnswers(line.answers, shelf_, options_.thd_limit_percent);
      if (!sound.error.empty()) {
        WriteError(origin, sound.error, WithoutReturn(text));
      } else if (options_.format == OutputFormat::kCsv) {
        output_.Line(DesignCsv(origin, BatchDesign{.record = sound.outcome.record, .centring_steps = 0, .error = {}}));
      } else {
        output_.Line(SoundDesignJson(origin, sound.outcome));
      }
      return;
    }
    const LineAnswer answer = Answer(line, shelf_);
    if (answer.kind == LineAnswer::Kind::kError) {
      WriteError(origin, answer.error, WithoutReturn(text));
      return;
    }
    output_.Line(options_.format == OutputFormat::kCsv ? DesignCsv(origin, answer.design)
                                                       : DesignJson(origin, answer.design));
  }

  void WriteError(const LineOrigin& origin, std::string_view error, std::string_view input) {
    output_.Line(options_.format == OutputFormat::kCsv ? ErrorCsv(origin, error, input)
                                                       : ErrorJson(origin, error, input));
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
};

}  // namespace

std::optional<std::string> AnswerLine(std::string_view text, std::int64_t line_number,
                                      values::TableShelf& shelf) {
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
  return DesignJson(origin, answer.design);
}

int RunBatchTool(std::span<const std::string_view> arguments, const BatchStreams& streams,
                 const std::filesystem::path& data_folder) {
  const std::variant<BatchOptions, UsageError> parsed = ParseBatchArguments(arguments);
  if (const auto* usage = std::get_if<UsageError>(&parsed)) {
    streams.err << kProgramName << ": " << usage->message << '\n' << BatchUsage();
    return kExitUsage;
  }
  const BatchOptions& options = std::get<BatchOptions>(parsed);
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
  Run run(options, streams, shelf);
  return run.Go();
}

}  // namespace vord::batch
