// The one file that talks to libngspice.
//
// ngspice is initialised once with callbacks that carry this object as user
// data. Its text output arrives through SendChar (each line prefixed with
// "stdout " or "stderr ") and goes to the run's log, never to the terminal.
// Every analysis but the operating point runs on ngspice's background thread
// ("bg_" commands) so that the watchdog can halt it; the calling thread waits
// for the end of the thread or the time limit. After ngspice's
// ControlledExit nothing more is sent to it: ngspice 39 takes no commands
// then and cannot be initialised a second time. Start-up files: ngspice reads spinit from
// $SPICE_LIB_DIR/scripts and then .spiceinit from the working folder or,
// when there is none, from the home folder of the user's password entry (not
// $HOME). Initialisation therefore runs inside a private empty folder that
// holds an empty .spiceinit, with SPICE_LIB_DIR pointing there, so neither
// the system's spinit nor the user's ~/.spiceinit is read.
#include "simulate/ngspice_simulator.h"

#include <fcntl.h>
#include <ngspice/sharedspice.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <vector>

namespace vord::simulate {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kWaitSlice = std::chrono::milliseconds(1);

constexpr std::string_view kStdoutPrefix = "stdout ";
constexpr std::string_view kStderrPrefix = "stderr ";

// Texts in ngspice's error output that mean the analysis did not finish.
constexpr std::string_view kFailureMarks[] = {
    "aborted",        "Timestep too small", "iteration limit",
    "no convergence", "singular matrix",    "Error",
};
// What ngspice prints when the watchdog's halt stopped an analysis.
constexpr std::string_view kHaltMarks[] = {"interrupted", "pause requested"};

// Commands that leave a new plot behind, and what a reader calls them.
struct AnalysisName {
  std::string_view command;
  std::string_view reading;
};
constexpr AnalysisName kAnalyses[] = {
    {"op", "the operating point"}, {"ac", "the AC analysis"},       {"tran", "the transient"},
    {"dc", "the DC sweep"},        {"noise", "the noise analysis"}, {"tf", "the transfer function"},
};

// The operating point runs on the calling thread: its iteration, gmin and
// source stepping limits bound it, and a thread for each of the many corner
// points would cost more than the analysis.
constexpr std::string_view kForegroundAnalysis = "op";

constexpr const char* kStoppedForGood =
    "the simulator stopped itself and cannot start again in this process";
constexpr const char* kRemoveCircuitAndPlots = "remcirc; destroy all";
constexpr const char* kRemovePlots = "destroy all";

// Settings so that no error waits for a keyboard and no output is paged.
constexpr const char* kSettings[] = {"unset interactive", "set noaskquit", "set nomoremode"};

std::string FirstWord(std::string_view command) {
  const std::size_t start = command.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    return {};
  }
  const std::size_t end = command.find(' ', start);
  std::string word(command.substr(start, end == std::string_view::npos ? end : end - start));
  for (char& c : word) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return word;
}

std::optional<std::string_view> AnalysisReading(std::string_view command) {
  const std::string word = FirstWord(command);
  for (const AnalysisName& analysis : kAnalyses) {
    if (word == analysis.command) {
      return analysis.reading;
    }
  }
  return std::nullopt;
}

bool Contains(std::string_view text, std::span<const std::string_view> marks) {
  for (const std::string_view mark : marks) {
    if (text.find(mark) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

// Sets LC_NUMERIC to "C" for the process (ngspice's background thread reads
// numbers with the global locale) and puts back what was there.
class CLocale {
 public:
  CLocale() {
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    saved_ = current != nullptr ? current : "C";
    if (saved_ != "C") {
      std::setlocale(LC_NUMERIC, "C");
    }
  }
  ~CLocale() {
    if (saved_ != "C") {
      std::setlocale(LC_NUMERIC, saved_.c_str());
    }
  }
  CLocale(const CLocale&) = delete;
  CLocale& operator=(const CLocale&) = delete;

 private:
  std::string saved_;
};

// A private folder with an empty .spiceinit, the working folder and
// SPICE_LIB_DIR while ngspice initialises; everything put back afterwards.
class InitFolder {
 public:
  InitFolder() {
    std::error_code ignored;
    std::filesystem::path base = std::filesystem::temp_directory_path(ignored);
    if (base.empty()) {
      base = "/tmp";
    }
    std::string pattern = (base / "vord-ngspice-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      return;
    }
    folder_ = pattern;
    std::ofstream(folder_ / ".spiceinit") << "* VORD: no start-up commands\n";
    if (const char* lib = std::getenv("SPICE_LIB_DIR")) {
      saved_lib_dir_ = lib;
    }
    setenv("SPICE_LIB_DIR", folder_.c_str(), 1);
    saved_cwd_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    entered_ = saved_cwd_ >= 0 && chdir(folder_.c_str()) == 0;
  }
  ~InitFolder() {
    if (entered_) {
      [[maybe_unused]] const int ignored_result = fchdir(saved_cwd_);
    }
    if (saved_cwd_ >= 0) {
      close(saved_cwd_);
    }
    if (folder_.empty()) {
      return;
    }
    if (saved_lib_dir_) {
      setenv("SPICE_LIB_DIR", saved_lib_dir_->c_str(), 1);
    } else {
      unsetenv("SPICE_LIB_DIR");
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  InitFolder(const InitFolder&) = delete;
  InitFolder& operator=(const InitFolder&) = delete;

  // Whether ngspice will start inside the private folder.
  bool ready() const { return entered_; }

 private:
  std::filesystem::path folder_;
  std::optional<std::string> saved_lib_dir_;
  int saved_cwd_ = -1;
  bool entered_ = false;
};

class NgspiceSimulator final : public Simulator {
 public:
  Status Initialise() {
    InitFolder folder;
    if (!folder.ready()) {
      return Error{"the simulator's private start-up folder could not be made"};
    }
    const CLocale locale;
    ngSpice_Init(&NgspiceSimulator::OnSendChar, &NgspiceSimulator::OnSendStat,
                 &NgspiceSimulator::OnControlledExit, nullptr, nullptr,
                 &NgspiceSimulator::OnBackgroundThread, this);
    for (const char* setting : kSettings) {
      Command(setting);
    }
    broken_ = false;
    TakeOutput();
    return {};
  }

  bool Usable() const override { return !broken_; }

  CircuitRun Run(std::string_view netlist, std::span<const SimulationStep> steps,
                 const RunLimits& limits) override {
    CircuitRun run;
    if (broken_) {
      // ngspice 39 cannot be initialised a second time in one process.
      run.status = Error{kStoppedForGood};
      return run;
    }
    const CLocale locale;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(limits.time_limit_s));
    TakeOutput();
    bool loaded = Load(netlist, run);
    if (loaded) {
      for (const SimulationStep& step : steps) {
        if (!RunStep(step, deadline, limits.time_limit_s, run)) {
          break;
        }
      }
    }
    if (!broken_) {
      RemoveCircuit(loaded);  // after ControlledExit ngspice takes no more commands
    }
    if (broken_ && run.status) {
      run.status = Error{"the simulator stopped itself"};
    }
    return run;
  }

 private:
  struct Output {
    std::string log;     // every line
    std::string errors;  // the stderr lines
  };

  static int OnSendChar(char* text, int /*id*/, void* user) {
    auto* self = static_cast<NgspiceSimulator*>(user);
    std::string_view line(text != nullptr ? text : "");
    bool is_error = false;
    if (line.starts_with(kStdoutPrefix)) {
      line.remove_prefix(kStdoutPrefix.size());
    } else if (line.starts_with(kStderrPrefix)) {
      line.remove_prefix(kStderrPrefix.size());
      is_error = true;
    }
    const std::lock_guard lock(self->mutex_);
    self->output_.log.append(line).push_back('\n');
    if (is_error) {
      self->output_.errors.append(line).push_back('\n');
    }
    return 0;
  }

  static int OnSendStat(char* /*status*/, int /*id*/, void* /*user*/) { return 0; }

  // ngspice asks to end the program: it is not ended, but the library takes
  // no more commands, and no later run is tried.
  static int OnControlledExit(int /*status*/, NG_BOOL /*unload*/, NG_BOOL /*quit*/, int /*id*/,
                              void* user) {
    auto* self = static_cast<NgspiceSimulator*>(user);
    self->broken_ = true;
    return 0;
  }

  // Called with `finished` false when the background thread starts and true
  // when it ends.
  static int OnBackgroundThread(NG_BOOL finished, int /*id*/, void* user) {
    auto* self = static_cast<NgspiceSimulator*>(user);
    {
      const std::lock_guard lock(self->mutex_);
      self->thread_finished_ = finished;
    }
    self->thread_changed_.notify_all();
    return 0;
  }

  void Command(const std::string& command) { ngSpice_Command(const_cast<char*>(command.c_str())); }

  Output TakeOutput() {
    const std::lock_guard lock(mutex_);
    Output taken = std::move(output_);
    output_ = {};
    return taken;
  }

  void Keep(const Output& output, CircuitRun& run) { run.log += output.log; }

  static std::string FirstErrorLines(const std::string& errors) {
    std::istringstream lines(errors);
    std::string line;
    std::string text;
    int count = 0;
    bool started = false;
    while (std::getline(lines, line) && count < 3) {
      if (!started && line.find("Error") == std::string::npos &&
          line.find("error") == std::string::npos && !Contains(line, kFailureMarks)) {
        continue;
      }
      started = true;
      if (!text.empty()) {
        text += ' ';
      }
      text += line;
      ++count;
    }
    if (text.empty()) {
      std::istringstream all(errors);
      std::getline(all, text);
    }
    return text;
  }

  bool Load(std::string_view netlist, CircuitRun& run) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= netlist.size()) {
      std::size_t end = netlist.find('\n', start);
      if (end == std::string_view::npos) {
        end = netlist.size();
      }
      std::string line(netlist.substr(start, end - start));
      if (!line.empty() && line.back() == '\r') {
        line.pop_back();
      }
      lines.push_back(std::move(line));
      start = end + 1;
    }
    while (!lines.empty() && lines.back().empty()) {
      lines.pop_back();
    }
    std::vector<char*> pointers;
    pointers.reserve(lines.size() + 1);
    for (std::string& line : lines) {
      pointers.push_back(line.data());
    }
    pointers.push_back(nullptr);
    const int status = ngSpice_Circ(pointers.data());
    const Output output = TakeOutput();
    Keep(output, run);
    if (status != 0 || broken_) {
      run.status = Error{"the circuit did not load: the simulator stopped"};
      return false;
    }
    if (output.errors.find("Error") != std::string::npos ||
        output.errors.find("can't find model") != std::string::npos) {
      std::string what = "the circuit did not load: ";
      what += FirstErrorLines(output.errors);
      run.status = Error{std::move(what)};
      return true;  // a circuit may stand half-made; it is removed all the same
    }
    return true;
  }

  // Runs `command` on the background thread; false when the deadline came
  // first (the thread is halted then).
  bool RunInBackground(const std::string& command, Clock::time_point deadline) {
    {
      const std::lock_guard lock(mutex_);
      thread_finished_ = false;
    }
    Command("bg_" + command);
    // The end is told by the callback; the short waits cover a callback
    // that comes before ngspice clears its running flag.
    bool finished = false;
    std::unique_lock lock(mutex_);
    while (true) {
      finished = thread_finished_ && !ngSpice_running();
      if (finished || Clock::now() >= deadline) {
        break;
      }
      thread_changed_.wait_until(lock, std::min(deadline, Clock::now() + kWaitSlice));
    }
    lock.unlock();
    if (!finished) {
      Command("bg_halt");
    }
    return finished;
  }

  bool RunStep(const SimulationStep& step, Clock::time_point deadline, double limit_s,
               CircuitRun& run) {
    if (!run.status) {
      return false;
    }
    const std::optional<std::string_view> analysis = AnalysisReading(step.command);
    const std::string before = CurrentPlot();
    bool in_time = true;
    if (analysis && FirstWord(step.command) != kForegroundAnalysis) {
      in_time = RunInBackground(step.command, deadline);
    } else {
      Command(step.command);  // alter, set and the like return at once
    }
    const Output output = TakeOutput();
    Keep(output, run);
    const std::string reading = analysis ? std::string(*analysis) : "'" + step.command + "'";
    if (!in_time || Contains(output.errors, kHaltMarks)) {
      std::ostringstream text;
      text << reading << " ran past the time limit of " << limit_s << " s";
      run.status = Error{text.str()};
      return false;
    }
    if (broken_) {
      run.status = Error{reading + " stopped the simulator"};
      return false;
    }
    if (Contains(output.errors, kFailureMarks)) {
      run.status = Error{reading + " did not converge: " + FirstErrorLines(output.errors)};
      return false;
    }
    StepResult result;
    result.plot = CurrentPlot();
    if (analysis && (result.plot == before || result.plot == "const")) {
      // A failed circuit leaves the previous or the constants plot current,
      // whose vectors would read as results.
      run.status = Error{reading + " left no results: the circuit is not loaded"};
      return false;
    }
    for (const std::string& name : step.vectors) {
      const std::string qualified = result.plot + "." + name;
      const pvector_info info = ngGet_Vec_Info(const_cast<char*>(qualified.c_str()));
      TakeOutput();
      if (info == nullptr || info->v_length <= 0) {
        run.status = Error{reading + " has no vector " + name};
        return false;
      }
      Vector vector;
      vector.name = name;
      const auto length = static_cast<std::size_t>(info->v_length);
      vector.values.resize(length);
      if (info->v_compdata != nullptr) {
        vector.complex_values.resize(length);
        for (std::size_t i = 0; i < length; ++i) {
          vector.complex_values[i] = {info->v_compdata[i].cx_real, info->v_compdata[i].cx_imag};
          vector.values[i] = std::abs(vector.complex_values[i]);
        }
      } else if (info->v_realdata != nullptr) {
        vector.values.assign(info->v_realdata, info->v_realdata + length);
      }
      result.vectors.push_back(std::move(vector));
    }
    run.steps.push_back(std::move(result));
    return true;
  }

  static std::string CurrentPlot() {
    const char* plot = ngSpice_CurPlot();
    return plot != nullptr ? plot : "";
  }

  // One command line for both: ngspice 39 keeps about 0.2 KB of every
  // command line it is given for the rest of the process.
  void RemoveCircuit(bool loaded) {
    if (ngSpice_running()) {
      Command("bg_halt");
    }
    Command(loaded ? kRemoveCircuitAndPlots : kRemovePlots);
    TakeOutput();
  }

  std::mutex mutex_;
  std::condition_variable thread_changed_;
  bool thread_finished_ = true;       // guarded by mutex_
  Output output_;                     // guarded by mutex_
  std::atomic<bool> broken_ = false;  // set by OnControlledExit, on either thread
};

}  // namespace

Expected<Simulator*> ProcessSimulator() {
  static NgspiceSimulator* simulator = nullptr;
  static std::string init_error;
  static bool tried = false;
  if (!tried) {
    tried = true;
    auto* made = new NgspiceSimulator();  // lives as long as the process, as ngspice does
    if (const Status started = made->Initialise(); started) {
      simulator = made;
    } else {
      init_error = started.error();
      delete made;
    }
  }
  if (simulator == nullptr) return Error{init_error};
  return simulator;
}

}  // namespace vord::simulate
