/*
 * Wraps another host and has a child process judge completed designs while keys are still served.
 * ResultComplete only queues a design; the next key wait or poll lets the inner host present the
 * screen, then StartQueued starts the child and Pump collects its lines, stores the summary and
 * shows the aside. Pump writes to the last entry of designs_, so a running child must belong to
 * that entry. WriteSummary lists the recorded designs at the end.
 */
#include "verdict/verdict_host.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cmath>
#include <iostream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <utility>

namespace vord::verdict {
namespace {

// How long a wait for a key sleeps on the child's output between looks at
// the keyboard while a verdict is on its way.
constexpr int kPollMs = 15;

// The running program's folder (empty when /proc cannot tell): vord-batch
// is looked for beside it, never on the search path.
std::filesystem::path ExecutableFolder() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : executable.parent_path();
}

std::string ShortestNumber(float value) {
  std::array<char, 32> text{};
  // Gives the shortest text that reads back as the same float, 0.1F as "0.1". It ignores the
  // locale, so a decimal comma cannot get mixed up with the commas between the answers.
  const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc()) return "0";
  return std::string(text.data(), end);
}

platform::AsideLine::Tone ToneNamed(const std::string& name) {
  if (name == "heading") return platform::AsideLine::Tone::kHeading;
  if (name == "good") return platform::AsideLine::Tone::kGood;
  if (name == "bad") return platform::AsideLine::Tone::kBad;
  return platform::AsideLine::Tone::kPlain;
}

}  // namespace

// For example, an NPN record with Vcc 12, fLow 20, Vin 0.01, RL 1000 and tol 5 gives
// "N,12,20,0.01,1000,5".
std::string AnswerLine(const design::DesignRecord& record) {
  const bool pnp = record.pnp != 0;
  std::string line = pnp ? "P," : "N,";
  // A PNP supply is written as negative whichever sign the record holds: 12 and -12 both give
  // "P,-12".
  line += ShortestNumber(pnp ? -std::fabs(record.Vcc) : record.Vcc);
  for (const float value : {record.fLow, record.Vin, record.RL, record.tol}) {
    line += ',';
    line += ShortestNumber(value);
  }
  return line;
}

Expected<DesignVerdict> ParseVerdictLine(const std::string& line) {
  // With exceptions turned off, malformed text gives a discarded value, which is not an object and
  // so fails the next test.
  const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
  if (!object.is_object()) return Error{"the verdict could not be read"};
  // An error text takes precedence over an aside or summary in the same object.
  if (object.contains("error") && object["error"].is_string()) {
    return Error{object["error"].get<std::string>()};
  }
  DesignVerdict verdict;
  if (object.contains("aside") && object["aside"].is_array()) {
    for (const nlohmann::json& entry : object["aside"]) {
      // An entry without text is skipped and the rest of the verdict is kept.
      if (!entry.is_object() || !entry.contains("text") || !entry["text"].is_string()) continue;
      platform::AsideLine aside;
      aside.text = entry["text"].get<std::string>();
      if (entry.contains("tone") && entry["tone"].is_string()) {
        aside.tone = ToneNamed(entry["tone"].get<std::string>());
      }
      verdict.aside.push_back(std::move(aside));
    }
  }
  if (object.contains("summary") && object["summary"].is_string()) {
    verdict.summary = object["summary"].get<std::string>();
  }
  return verdict;
}

VerdictHost::VerdictHost(platform::Host& inner, std::filesystem::path program, bool shown)
    : inner_(inner), program_(std::move(program)), shown_(shown) {}

void VerdictHost::ScreenWillChange(const platform::Screen& screen) {
  inner_.ScreenWillChange(screen);
}

std::optional<platform::Key> VerdictHost::WaitKey(const platform::Screen& screen) {
  while (Pending()) {
    // The frame first: the child starts only once the screen is presented.
    std::optional<platform::Key> key = inner_.PollKey(screen);
    StartQueued();
    // Returned only after StartQueued, so a key that is already waiting does not hold back the
    // child.
    if (key) return key;
    Pump();
    // The start may have failed, or Pump may have dropped a finished child, so there may be no
    // descriptor to wait on.
    if (child_) {
      pollfd wait{child_->output_fd(), POLLIN, 0};
      ::poll(&wait, 1, kPollMs);
    }
  }
  return inner_.WaitKey(screen);
}

std::optional<platform::Key> VerdictHost::PollKey(const platform::Screen& screen) {
  std::optional<platform::Key> key = inner_.PollKey(screen);
  StartQueued();
  Pump();
  return key;
}

void VerdictHost::Bell() {
  inner_.Bell();
}

void VerdictHost::ShowAside(const std::vector<platform::AsideLine>& lines) {
  inner_.ShowAside(lines);
  // Remembered so that DesignBegins clears the aside only when lines are showing.
  aside_shown_ = !lines.empty();
}

void VerdictHost::DesignBegins() {
  queued_ = false;
  // Destroying the child ends it if it is still at work, so a late verdict cannot land on the next
  // design. The design it was judging keeps its empty summary and is listed as "not simulated".
  child_.reset();
  if (aside_shown_) ShowAside({});
}

void VerdictHost::ResultComplete(const design::DesignRecord& record) {
  if (!shown_) return;
  // The answers are kept as text, so later changes to the record affect neither the child's input
  // nor the summary.
  designs_.push_back(Design{AnswerLine(record), {}});
  queued_ = true;
}

void VerdictHost::StartQueued() {
  if (!queued_) return;
  // Cleared before the attempt, so a failed start is not repeated at every key poll.
  queued_ = false;
  Expected<ChildProcess> child =
      ChildProcess::Start(program_, {"--verdict"}, designs_.back().answers + "\n");
  if (!child) {
    designs_.back().summary = "no verdict (" + child.error() + ")";
    // The screen tells of a failure once in the life of this object, while the summary records it
    // for each design.
    if (!missing_said_) {
      missing_said_ = true;
      ShowAside(
          {{"No simulator was found: " + child.error() + ".", platform::AsideLine::Tone::kPlain}});
    }
    return;
  }
  child_ = std::move(child).value();
}

void VerdictHost::Pump() {
  if (!child_) return;
  for (const std::string& line : child_->ReadLines()) {
    const Expected<DesignVerdict> verdict = ParseVerdictLine(line);
    if (verdict) {
      designs_.back().summary = verdict->summary;
      ShowAside(verdict->aside);
    } else {
      designs_.back().summary = "no verdict (" + verdict.error() + ")";
      if (!missing_said_) {
        missing_said_ = true;
        ShowAside({{"No verdict: " + verdict.error() + ".", platform::AsideLine::Tone::kPlain}});
      }
    }
  }
  // Tested after the lines are taken, because the last of them can arrive in the same read as the
  // end of the output. A summary still empty here, whether no line came or the line carried none,
  // counts as no simulator found.
  if (child_->finished()) {
    if (designs_.back().summary.empty()) {
      designs_.back().summary = "no verdict (no simulator was found)";
      if (!missing_said_) {
        missing_said_ = true;
        ShowAside({{"No simulator was found: the verdict needs vord-batch and libngspice.",
                    platform::AsideLine::Tone::kPlain}});
      }
    }
    child_.reset();
  }
}

void VerdictHost::WriteSummary(std::ostream& out) const {
  if (!shown_) return;
  for (const Design& design : designs_) {
    const std::string summary = design.summary.empty() ? "not simulated" : design.summary;
    out << "vord: " << design.answers << ": " << summary << " (vord-report " << design.answers
        << "; vord-report --method sound " << design.answers << ")\n";
  }
}

void VerdictHost::AfterHost() {
  // Written only when standard output is a terminal, so redirected output does not receive these
  // lines.
  if (::isatty(STDOUT_FILENO) != 0) WriteSummary(std::cout);
  std::cout.flush();
}

std::unique_ptr<control::HostSession> MakeVerdictSession(platform::Host& made,
                                                         const platform::Settings& settings) {
  // With settings.verdict false, ResultComplete queues nothing, so no child is started and no
  // summary is written.
  return std::make_unique<VerdictHost>(made, ExecutableFolder() / "vord-batch", settings.verdict);
}

}  // namespace vord::verdict
