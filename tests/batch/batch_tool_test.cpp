/*
 * Runs RunBatchTool inside the test process and checks its exit status, its output and its error
 * text. Tests with ordinary input go through RunTool, which feeds a string and captures both
 * outputs; tests that need a failing or endless stream build their own source or sink and go
 * through RunWith. JsonLines then parses the output one record a line, so most checks compare
 * fields and not spelling. Input files and damaged tables live in a ScratchFolder, whose paths are
 * handed to the tool as arguments or as its data folder.
 */
#include "batch/batch_tool.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_options.h"
#include "io/byte_stream.h"
#include "request/answer_reader.h"

namespace vord::batch {
namespace {

struct ToolRun {
  // Stays -1 until RunBatchTool has returned.
  int status = -1;
  std::string out;
  std::string err;
};

// The caller keeps both streams, so it can still look at them after the run. The text behind
// out_text is read only once the tool has returned; with a null out_text, run.out stays empty and
// the test has to ask the sink itself.
ToolRun RunWith(std::vector<std::string_view> arguments, platform::ByteSource& in,
                platform::ByteSink& out, std::string* out_text,
                const std::filesystem::path& data_folder = VORD_TEST_DATA_FOLDER) {
  std::ostringstream err;
  ToolRun run;
  run.status = RunBatchTool(arguments, {.in = in, .out = out, .err = err}, data_folder);
  run.out = out_text != nullptr ? *out_text : "";
  run.err = err.str();
  return run;
}

// The input goes in byte for byte, so a carriage return or a missing last newline reaches the tool
// as the test wrote it.
ToolRun RunTool(std::vector<std::string_view> arguments, const std::string& input,
                const std::filesystem::path& data_folder = VORD_TEST_DATA_FOLDER) {
  platform::TextSource in(input);
  platform::TextSink out;
  std::ostringstream err;
  ToolRun run;
  run.status = RunBatchTool(arguments, {.in = in, .out = out, .err = err}, data_folder);
  run.out = out.text();
  run.err = err.str();
  return run;
}

// Empty text gives no lines. A line that is not JSON, a blank one included, makes parse throw and
// so fails the test that called.
std::vector<nlohmann::json> JsonLines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(nlohmann::json::parse(line));
  }
  return lines;
}

// A folder of its own for one test, removed afterwards.
class ScratchFolder {
 public:
  // Needs a running test, since current_test_info() is null outside one. The test's name and the
  // process id keep parallel runs apart, and remove_all clears what an earlier process with the
  // same id may have left.
  ScratchFolder() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ =
        std::filesystem::temp_directory_path() /
        ("vord-batch-tool-test-" + std::string(test->name()) + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  // A copy's destructor would delete the folder while the other object still uses it.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Binary mode keeps "\n" and "\r\n" as given. The stream is a temporary that closes at the end
  // of its statement, so the file is complete before its path is returned.
  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream(path_ / name, std::ios::binary) << text;
    return (path_ / name).string();
  }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Has no newline of its own; tests that build longer inputs append one.
constexpr const char* kWorkedExample = "N, 12, 60, 0.1, 1000, 5";

// The seven input lines cover a comment, a blank line, a "\r\n" ending, empty answers, too few
// answers and a last line without a newline.
TEST(BatchToolTest, AnswersEveryDesignLineAndNumbersLinesFromOne) {
  const ToolRun run = RunTool({},
                              "# polarity, supply, frequency, input, load, tolerance\n"
                              "N, 12, 60, 0.1, 1000, 5\n"
                              "\n"
                              "N, 50, 60, 0.1, 1000, 5\r\n"
                              "P, -12, , 0.05, , 10\n"
                              "N, 12\n"
                              "N, 12, 60, 0.1, 1, 5");
  EXPECT_EQ(run.status, kExitDone);
  EXPECT_EQ(run.err, "");
  const std::vector<nlohmann::json> lines = JsonLines(run.out);
  ASSERT_EQ(lines.size(), 5U);
  EXPECT_EQ(lines[0]["line"], 2);
  EXPECT_EQ(lines[0]["Q1"], "2N5089");
  // Comparing the whole object also shows that the record has no other keys and that the carriage
  // return is not part of "input".
  EXPECT_EQ(lines[1],
            nlohmann::json::parse(R"({"line":4,"error":"Must be 40 volts or less for this design.",
                                                 "input":"N, 50, 60, 0.1, 1000, 5"})"));
  // Frequency and load are left empty on this line, and it is still answered with a design.
  EXPECT_EQ(lines[2]["line"], 5);
  EXPECT_EQ(lines[2]["Q1"], "2N5087");
  EXPECT_EQ(lines[3]["line"], 6);
  EXPECT_EQ(lines[3]["input"], "N, 12");
  EXPECT_TRUE(lines[3].contains("error"));
  // This line ends with the input and not with a newline, and must be answered all the same.
  EXPECT_EQ(lines[4],
            nlohmann::json::parse(
                R"({"line":7,"error":"This input signal is too large for this load resistance.",
                              "input":"N, 12, 60, 0.1, 1, 5"})"));
}

TEST(BatchToolTest, AQuotedAnswerWithACommaIsReadAsTheFormReadsIt) {
  // The form takes the answer "12,5" as 12: the number ends at the comma.
  const std::vector<nlohmann::json> lines =
      JsonLines(RunTool({}, "N,\"12,5\",60,0.1,1000,5\nN,12,60,0.1,1000,5\n").out);
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[0]["Vcc"], 12.0);
  // The line number is the one permitted difference, so it is set to 2 before the two records are
  // compared whole.
  nlohmann::json quoted = lines[0];
  quoted["line"] = 2;
  EXPECT_EQ(quoted, lines[1]);
}

TEST(BatchToolTest, EmptyInputWritesNothing) {
  const ToolRun run = RunTool({}, "");
  EXPECT_EQ(run.status, kExitDone);
  EXPECT_EQ(run.out, "");
}

TEST(BatchToolTest, HelpPrintsTheUsage) {
  const ToolRun run = RunTool({"--help"}, "N, 12, 60, 0.1, 1000, 5\n");
  EXPECT_EQ(run.status, kExitDone);
  // Equality, not a search: the design waiting on the input must leave no trace in the output.
  EXPECT_EQ(run.out, BatchUsage());
  EXPECT_NE(run.out.find("  --csv"), std::string::npos);
  EXPECT_EQ(run.err, "");
}

// An unknown option wins even after --help, and a value given to an option that takes none is
// refused, not ignored.
TEST(BatchToolTest, AnUnknownOptionOrAValueWhereNoneBelongsIsAUsageError) {
  for (const std::vector<std::string_view>& arguments : {std::vector<std::string_view>{"-h"},
                                                         {"--help", "--x"},
                                                         {"--help=yes"},
                                                         {"--csv=1"},
                                                         {"--"},
                                                         {"---"}}) {
    if (arguments == std::vector<std::string_view>{"--"}) continue;  // ends the options only
    const ToolRun run = RunTool(arguments, "N, 12, 60, 0.1, 1000, 5\n");
    EXPECT_EQ(run.status, kExitUsage) << arguments.back();
    // Nothing is written although the input holds a good design, so the options have to be judged
    // before the first answer goes out.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("Usage: vord-batch"), std::string::npos);
  }
}

// The error text must be exactly the reason, a newline and the whole usage. The rows cover unknown
// options, values that are missing, empty, unwanted or out of range, and a pair of options that do
// not go together.
TEST(BatchToolTest, AUsageErrorSaysWhatIsWrongBeforeTheUsage) {
  const struct {
    std::vector<std::string_view> arguments;
    const char* first_line;
  } kCases[] = {
      {{"--frob"}, "vord-batch: unknown option '--frob'"},
      {{"--csv=1"}, "vord-batch: option '--csv' takes no value"},
      {{"--jobs"}, "vord-batch: option '--jobs' needs a value"},
      {{"--method", "fast"}, "vord-batch: unknown method 'fast' (classic or sound)"},
      {{"--thd-limit=1x"},
       "vord-batch: --thd-limit wants a percentage above 0, at most 100, not '1x'"},
      {{"--netlist-dir="}, "vord-batch: --netlist-dir needs a folder"},
      {{"--export-dir="}, "vord-batch: --export-dir needs a folder"},
      {{"--jobs", "0"}, "vord-batch: --jobs needs a whole number from 1 to 1024, not '0'"},
      {{"--netlist", "--csv"},
       "vord-batch: --netlist without --netlist-dir writes into JSON Lines, not CSV"},
  };
  for (const auto& c : kCases) {
    const ToolRun run = RunTool(c.arguments, "N, 12, 60, 0.1, 1000, 5\n");
    EXPECT_EQ(run.status, kExitUsage) << c.first_line;
    EXPECT_EQ(run.err, std::string(c.first_line) + "\n" + BatchUsage());
  }
}

// Both spellings of a value, "--method sound" and "--method=sound", must work, and without the
// option the method is classic.
TEST(BatchToolTest, MethodAndThdLimitOptions) {
  const struct {
    std::vector<std::string_view> arguments;
    int status;
    const char* method;  // of the design, when done
  } kCases[] = {
      {{}, kExitDone, "classic"},
      {{"--method", "classic"}, kExitDone, "classic"},
      {{"--method=sound"}, kExitDone, "sound"},
      {{"--method", "sound", "--thd-limit", "3"}, kExitDone, "sound"},
      {{"--method", "fast"}, kExitUsage, nullptr},
      {{"--method"}, kExitUsage, nullptr},
      {{"--thd-limit", "0"}, kExitUsage, nullptr},
      {{"--thd-limit=1x"}, kExitUsage, nullptr},
  };
  for (const auto& c : kCases) {
    const ToolRun run = RunTool(c.arguments, std::string(kWorkedExample) + "\n");
    EXPECT_EQ(run.status, c.status) << run.err;
    // A null method marks a row that must fail, where there is no record to look at.
    if (c.method == nullptr) {
      EXPECT_EQ(run.out, "");
      continue;
    }
    const auto lines = JsonLines(run.out);
    ASSERT_EQ(lines.size(), 1U);
    EXPECT_EQ(lines[0]["method"], c.method);
  }
}

TEST(BatchToolTest, DamagedTablesEndTheToolBeforeAnyDesign) {
  // The tables are copied first, so the damage never touches the data folder the other tests read.
  const ScratchFolder folder;
  for (const char* name : {"CAPTRARY.DAT", "1RESARY.DAT", "5RESARY.DAT", "10RESARY.DAT"}) {
    std::filesystem::copy_file(std::filesystem::path(VORD_TEST_DATA_FOLDER) / name,
                               folder.path() / name);
  }
  std::filesystem::resize_file(folder.path() / "5RESARY.DAT", 12);  // not whole records
  const ToolRun run = RunTool({}, "N, 12, 60, 0.1, 1000, 5\n", folder.path());
  EXPECT_EQ(run.status, kExitDamagedTables);
  EXPECT_EQ(run.out, "");
  // The message has to name the damaged table, not just say that one of them is bad.
  EXPECT_NE(run.err.find("5RESARY.DAT"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.back(), '\n');
}

TEST(BatchToolTest, FilesAreReadInOrderEachNumberedFromOneAndNamed) {
  const ScratchFolder folder;
  // The paths are kept in named strings because the arguments are only views; a temporary would be
  // gone before the tool reads them.
  const std::string first = folder.Write("first.txt", "N,12,60,0.1,1000,5\nN,2,60,0.1,1000,5\n");
  const std::string second = folder.Write("second.txt", "\nP,-12,,0.05,,10");
  const std::string missing = (folder.path() / "missing.txt").string();
  // The missing file stands second, so the records after it prove that the tool goes on to the
  // later inputs and reports the failure in its status at the end.
  const ToolRun run = RunTool({first, missing, "-", second}, "N,12,60,0.01,1000,5\n");
  EXPECT_EQ(run.status, kExitInputUnreadable);
  EXPECT_EQ(run.err, "vord-batch: cannot open " + missing + ": No such file or directory\n");
  const std::vector<nlohmann::json> lines = JsonLines(run.out);
  // Two records come from the first file, one from standard input at "-" and one from the second
  // file; the missing file adds none.
  ASSERT_EQ(lines.size(), 4U);
  EXPECT_EQ(lines[0]["file"], first);
  EXPECT_EQ(lines[0]["line"], 1);
  EXPECT_EQ(lines[1]["file"], first);
  EXPECT_EQ(lines[1]["line"], 2);
  // The supply of 2 volts is refused, and the error record still names its file and line.
  EXPECT_TRUE(lines[1].contains("error"));
  EXPECT_FALSE(lines[2].contains("file"));  // standard input
  EXPECT_EQ(lines[2]["designCase"], 1);
  EXPECT_EQ(lines[3]["file"], second);
  EXPECT_EQ(lines[3]["line"], 2);
  EXPECT_EQ(lines[3]["pnp"], 1);
}

TEST(BatchToolTest, AHeaderOfFieldNamesIsSkippedOnlyAsTheFirstLine) {
  const ToolRun run = RunTool({},
                              "# designs\n"
                              "polarity, supply (V), frequency (Hz), input, load, tolerance\n"
                              "N, 12, 60, 0.1, 1000, 5\n"
                              "polarity, supply (V), frequency (Hz), input, load, tolerance\n");
  EXPECT_EQ(run.status, kExitDone);
  const std::vector<nlohmann::json> lines = JsonLines(run.out);
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[0]["line"], 3);
  EXPECT_EQ(lines[1]["line"], 4);
  EXPECT_TRUE(lines[1].contains("error"));
  // A first line that is a design, even a rejected one, is answered.
  EXPECT_EQ(JsonLines(RunTool({}, "N, twelve, 60, 0.1, 1000, 5\n").out).size(), 1U);
}

TEST(BatchToolTest, CsvHasAHeaderAndOneRowALineWithTheJsonNumbers) {
  const std::string input = std::string(kWorkedExample) + "\nN, 2, 60, 0.1, 1000, 5\n";
  const ToolRun csv = RunTool({"--csv"}, input);
  const ToolRun json = RunTool({}, input);
  EXPECT_EQ(csv.status, kExitDone);
  std::vector<std::string> rows;
  std::istringstream in(csv.out);
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  // One header, one design and one error: a refused line takes a row too.
  ASSERT_EQ(rows.size(), 3U);
  // rfind with position 0 matches only at the start, so this checks the leading columns and leaves
  // the later ones free.
  EXPECT_EQ(rows[0].rfind("file,line,error,input,polarity,Q1,designCase,swamped,pnp,"
                          "centringSteps,Vcc,fLow,",
                          0),
            0U)
      << rows[0];
  // Splits at commas outside quotes and drops the quotes, so "N, 2, 60" in quotes stays one field.
  // A doubled quote inside a field would vanish, which limits this to fields that hold none.
  const auto fields = [](const std::string& row) {
    std::vector<std::string> out;
    std::string field;
    bool quoted = false;
    for (const char c : row) {
      if (c == '"') {
        quoted = !quoted;
      } else if (c == ',' && !quoted) {
        out.push_back(field);
        field.clear();
      } else {
        field += c;
      }
    }
    // The last field has no comma after it, so it is added here; a row ending in a comma gives an
    // empty last field.
    out.push_back(field);
    return out;
  };
  const std::vector<std::string> names = fields(rows[0]);
  const std::vector<std::string> design = fields(rows[1]);
  const std::vector<std::string> error = fields(rows[2]);
  // The loop below indexes the design row by the header's columns, so the counts must agree first.
  ASSERT_EQ(design.size(), names.size());
  ASSERT_EQ(error.size(), names.size());
  const nlohmann::json worked = JsonLines(json.out)[0];
  // Starts at 1 because column 0 is "file", a key that JSON records from standard input do not
  // have.
  for (std::size_t i = 1; i < names.size(); ++i) {
    if (names[i] == "error" || names[i] == "input") {
      EXPECT_EQ(design[i], "") << names[i];
      continue;
    }
    ASSERT_TRUE(worked.contains(names[i])) << names[i];
    const nlohmann::json& value = worked[names[i]];
    // A string is compared without its JSON quotes, and a number by the spelling dump() gives it,
    // so CSV digits must match the JSON ones.
    EXPECT_EQ(design[i], value.is_string() ? value.get<std::string>() : value.dump()) << names[i];
  }
  // Columns 1, 2 and 3 are line, error and input, as the header check above fixes.
  EXPECT_EQ(error[1], "2");
  EXPECT_EQ(error[2], "Supply voltage should not less then 3 volts.");
  EXPECT_EQ(error[3], "N, 2, 60, 0.1, 1000, 5");
}

// A sink that takes `room` bytes and then fails as a full disk does.
class FullSink : public platform::ByteSink {
 public:
  explicit FullSink(std::size_t room) : room_(room) {}
  int Write(std::string_view bytes) override {
    // Refused writes count too, which lets a test see whether the tool tried again after a
    // failure.
    ++writes_;
    // A write that does not fit is refused whole: no part of it is taken and room_ stays as it
    // was.
    if (bytes.size() > room_) return ENOSPC;
    room_ -= bytes.size();
    return 0;
  }
  int writes_ = 0;

 private:
  std::size_t room_;
};

TEST(BatchToolTest, OutputThatCannotBeWrittenIsReportedAndEndsTheTool) {
  for (const std::vector<std::string_view>& arguments :
       {std::vector<std::string_view>{}, {"--help"}, {"--csv"}}) {
    std::string input;
    // 2,000 lines of 24 bytes give far more work than one write would need, so a tool that carried
    // on after the failure would have much left to try.
    for (int i = 0; i < 2000; ++i) input += std::string(kWorkedExample) + "\n";
    platform::TextSource in(input);
    FullSink out(0);
    const ToolRun run = RunWith(arguments, in, out, nullptr);
    EXPECT_EQ(run.status, kExitOutputFailed);
    EXPECT_EQ(run.err, "vord-batch: cannot write standard output: No space left on device\n");
    EXPECT_EQ(out.writes_, 1);  // nothing more is tried after the first failure
  }
}

// A source that gives `text` and then fails with `error_number`.
class FailingSource : public platform::ByteSource {
 public:
  FailingSource(std::string text, int error_number)
      : text_(std::move(text)), error_number_(error_number) {}
  platform::ReadResult Read(std::span<char> buffer) override {
    // The error comes alone, on the first read after the text has run out, never together with
    // bytes.
    if (text_.empty()) return {.bytes = 0, .error_number = error_number_};
    // Hands over no more than the buffer holds, so a long text takes several reads and the rest
    // waits in text_.
    const std::size_t count = std::min(buffer.size(), text_.size());
    std::copy_n(text_.begin(), count, buffer.begin());
    text_.erase(0, count);
    return {.bytes = count, .error_number = 0};
  }

 private:
  std::string text_;
  int error_number_;
};

TEST(BatchToolTest, InputThatCannotBeReadIsReportedWithItsOwnStatus) {
  // EISDIR is the error that reading a directory gives.
  FailingSource in(std::string(kWorkedExample) + "\n", EISDIR);
  platform::TextSink out;
  const ToolRun run = RunWith({}, in, out, nullptr);
  EXPECT_EQ(run.status, kExitInputUnreadable);
  EXPECT_EQ(run.err, "vord-batch: cannot read standard input: Is a directory\n");
  // RunWith got no text pointer, so the output is read from the sink and not from run.out.
  EXPECT_EQ(JsonLines(out.text()).size(), 1U);  // what was read before is answered
}

TEST(BatchToolTest, ALineLongerThanSixAnswersIsAnErrorAndTheToolGoesOn) {
  const std::string longest(request::kMaxLineBytes, ' ');
  const std::string input = std::string(kWorkedExample) + "\n" + std::string(10'000'000, '1') +
                            "\n" +                                  // one design too long
                            "# " + std::string(5000, 'c') + "\n" +  // a long comment
                            longest + "\n" +                        // blank, as long as allowed
                            longest + " \r\n" +                     // one byte more
                            "N, 12, 60, 0.01, 1000, 5\n" +
                            std::string(request::kMaxLineBytes + 1, 'x');
  const ToolRun run = RunTool({}, input);
  // An overlong line is an answer of its own, not a failure of the run, so the status is still
  // kExitDone.
  EXPECT_EQ(run.status, kExitDone);
  EXPECT_EQ(run.err, "");
  const std::vector<nlohmann::json> lines = JsonLines(run.out);
  // Of seven lines, the comment (3) and the blank line of the greatest length (4) give no record.
  // One byte past that length is an error even for a line of blanks (5).
  ASSERT_EQ(lines.size(), 5U);
  EXPECT_EQ(lines[0]["line"], 1);
  // Unlike the other error records this one has no "input", so the long text is not echoed.
  EXPECT_EQ(lines[1], nlohmann::json::parse(R"({"line":2,"error":"line too long"})"));
  EXPECT_EQ(lines[2], nlohmann::json::parse(R"({"line":5,"error":"line too long"})"));
  EXPECT_EQ(lines[3]["line"], 6);
  EXPECT_EQ(lines[3]["designCase"], 1);
  EXPECT_EQ(lines[4], nlohmann::json::parse(R"({"line":7,"error":"line too long"})"));
}

// An input of zero bytes without end, as /dev/zero gives.
class EndlessSource : public platform::ByteSource {
 public:
  // Reports neither an end nor an error, so a run ends only if the tool itself gives up.
  platform::ReadResult Read(std::span<char> buffer) override {
    std::fill(buffer.begin(), buffer.end(), '\0');
    return {.bytes = buffer.size(), .error_number = 0};
  }
};

// The source has to deliver about 4 GiB before the tool stops, so this test needs more time than
// its size suggests.
TEST(BatchToolTest, AnEndlessLineEndsItsInputWithTheError) {
  EndlessSource in;
  platform::TextSink out;
  const ToolRun run = RunWith({}, in, out, nullptr);
  EXPECT_EQ(run.status, kExitInputUnreadable);
  // Compared as raw text, which also fixes the order of the keys and shows that the line is
  // reported once.
  EXPECT_EQ(out.text(), "{\"line\":1,\"error\":\"line too long\"}\n");
  EXPECT_EQ(run.err,
            "vord-batch: standard input: line 1 has no end in its first 4 GiB; the rest of this "
            "input is not read\n");
}

}  // namespace
}  // namespace vord::batch
