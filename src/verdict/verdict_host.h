// The verdict beside the PC screen. Once a design's result screen has been
// presented, its answers go to `vord-batch --verdict` in a child process;
// the child simulates the design and designs the request by the sound method,
// and its lines are shown beside the screen (ShowAside) when they come. The
// program's frames and keys never wait for it: while a verdict is on its
// way, a wait for a key polls the keyboard and the child's output in turn.
// When the session ends, WriteSummary gives one line per design.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "control/design_watcher.h"
#include "io/settings.h"
#include "pc/host.h"
#include "verdict/child_process.h"

namespace vord::verdict {

// The answers of a finished design as one answer line, the way vord-batch
// and vord-report read it ("N,12,60,0.1,1000,5"), each number in the
// fewest digits that give back its stored value.
std::string AnswerLine(const design::DesignRecord& record);

// What the child says of one design.
struct DesignVerdict {
  std::vector<platform::AsideLine> aside;  // shown beside the screen
  std::string summary;                     // a few words for the closing line
};

// One line of `vord-batch --verdict` read; an error object or a line that is
// not one gives the error's words.
Expected<DesignVerdict> ParseVerdictLine(const std::string& line);

class VerdictHost : public control::HostSession {
 public:
  // Wraps `inner`; verdicts come from `program` (vord-batch). With `shown`
  // false nothing is shown beside the screen and nothing is summed up.
  VerdictHost(platform::Host& inner, std::filesystem::path program, bool shown);

  void ScreenWillChange(const platform::Screen& screen) override;
  std::optional<platform::Key> WaitKey(const platform::Screen& screen) override;
  std::optional<platform::Key> PollKey(const platform::Screen& screen) override;
  void Bell() override;
  void ShowAside(const std::vector<platform::AsideLine>& lines) override;

  void DesignBegins() override;
  void ResultComplete(const design::DesignRecord& record) override;

  // One line per design of the session: its answers, its verdict in a few
  // words, and the commands that show everything. Nothing without designs.
  void WriteSummary(std::ostream& out) const;
  // The summary on standard output when that is a terminal.
  void AfterHost() override;

 private:
  struct Design {
    std::string answers;
    std::string summary;  // empty until the verdict came
  };

  void StartQueued();
  void Pump();
  [[nodiscard]] bool Pending() const { return queued_ || child_.has_value(); }

  platform::Host& inner_;
  std::filesystem::path program_;
  bool shown_ = true;
  bool queued_ = false;  // a result screen waits for its child to start
  std::optional<ChildProcess> child_;
  bool aside_shown_ = false;
  bool missing_said_ = false;  // the missing simulator has been named once
  std::vector<Design> designs_;
};

// The verdict session of vord and vord-window: verdicts from the vord-batch
// beside the running program, shown unless the settings say off.
std::unique_ptr<control::HostSession> MakeVerdictSession(platform::Host& made,
                                                         const platform::Settings& settings);

}  // namespace vord::verdict
