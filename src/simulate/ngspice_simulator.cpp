// The one file that talks to libngspice.
//
// ngspice is initialised once with callbacks that carry this object as user
// data. Its text output arrives through SendChar (each line prefixed with
// "stdout " or "stderr ") and goes to the run's log, never to the terminal.
// An analysis whose work its arguments do not bound runs on ngspice's
// background thread ("bg_" commands) so that the watchdog can halt it; the
// calling thread waits for the end of the thread or the time limit. After ngspice's
// ControlledExit nothing more is sent to it: ngspice 39 takes no commands
// then and cannot be initialised a second time. Nothing of the environment,
// the home folder or the working folder runs inside ngspice: StartUpFolder
// says how. The callbacks are noexcept: what fails inside one is kept and
// reported by the run it belongs to.
#include "simulate/ngspice_simulator.h"

#include <fcntl.h>
#include <ngspice/sharedspice.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <vector>

extern "C" char** environ;

namespace vord::simulate {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kWaitSlice = std::chrono::milliseconds(1);
// How long a background thread may take to tell of its start before the
// simulator asks whether any thread can start at all.
constexpr auto kStartWait = std::chrono::milliseconds(50);
// A thread that has not started this long after it was asked for never will.
constexpr auto kLongestStart = std::chrono::seconds(1);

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

// In the web page's worker (emscripten, no threads) every analysis runs on
// the calling thread: ngspice there has no background thread, and the page
// bounds a run by ending the worker that runs it.
#ifdef __EMSCRIPTEN__
constexpr bool kAnalysesInBackground = false;
#else
constexpr bool kAnalysesInBackground = true;
#endif

constexpr const char* kStoppedForGood =
    "the simulator stopped itself and cannot start again in this process";
constexpr const char* kRemoveCircuitAndPlots = "remcirc; destroy all";
constexpr const char* kRemovePlots = "destroy all";

// Settings so that no error waits for a keyboard, no output is paged and no
// transient prints its initial solution.
constexpr const char* kSettings[] = {"unset interactive", "set noaskquit", "set nomoremode",
                                     "set noinit"};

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

// Analyses whose work their own arguments bound run on the calling thread,
// where a thread of their own would cost more than many of them: the
// operating point (its iteration, gmin and source stepping limits), an AC
// sweep of at most kForegroundPoints points, and a transient of at most
// kForegroundSteps steps of its largest step (each step's iterations are
// bounded, and a step cut too far ends the analysis). Everything else runs
// on ngspice's background thread, where the watchdog can halt it.
constexpr double kForegroundPoints = 20000;
constexpr double kForegroundSteps = 20000;

// The numbers of `command` after its first word, while they read as plain
// numbers; a number with a SPICE scale suffix ends the list.
std::vector<double> Numbers(std::string_view command) {
  std::vector<double> numbers;
  std::istringstream words{std::string(command)};
  std::string word;
  words >> word;
  while (words >> word) {
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    if (end == word.c_str() || *end != '\0') {
      if (numbers.empty() && (word == "dec" || word == "oct" || word == "lin")) continue;
      break;
    }
    numbers.push_back(value);
  }
  return numbers;
}

bool RunsInForeground(std::string_view command) {
  const std::string word = FirstWord(command);
  if (word == "op") {
    return true;
  }
  const std::vector<double> n = Numbers(command);
  if (word == "ac" && n.size() >= 3 && n[1] > 0 && n[2] >= n[1]) {
    const std::string scale = [&] {
      std::istringstream words{std::string(command)};
      std::string first, second;
      words >> first >> second;
      return second;
    }();
    const double points = scale == "lin"   ? n[0]
                          : scale == "oct" ? n[0] * std::log2(n[2] / n[1])
                                           : n[0] * std::log10(n[2] / n[1]);
    return points <= kForegroundPoints;
  }
  if (word == "tran" && n.size() >= 2 && n[0] > 0 && n[1] > 0) {
    // Without its own, ngspice's largest step is the smaller of the step
    // and a fiftieth of the span.
    const double span = n[1] - (n.size() >= 3 ? n[2] : 0.0);
    const double largest = n.size() >= 4 && n[3] > 0 ? n[3] : std::min(n[0], span / 50);
    return largest > 0 && span / largest <= kForegroundSteps;
  }
  return false;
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

// Whether `name` is one of ngspice's own environment variables: ngspice 39
// reads SPICE_LIB_DIR, SPICE_SCRIPTS (where spinit is), SPICE_NEWS,
// SPICE_HELP_DIR, SPICE_PATH, SPICE_HOST, SPICE_BUGADDR, SPICE_EDITOR,
// SPICE_ASCIIRAWFILE and NGSPICE_INPUT_DIR (a search folder for sourced and
// included files) at start, and NGSPICE_MEAS_PRECISION later; later releases
// add SPICE_EXEC_DIR, SPICE_USERINIT_DIR (a folder for .spiceinit) and the
// code models' ngspice_vpath. Every name of either prefix goes, in any case.
bool IsSpiceVariable(std::string_view name) {
  auto starts = [&](std::string_view prefix) {
    if (name.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      if (std::toupper(static_cast<unsigned char>(name[i])) != prefix[i]) return false;
    }
    return true;
  };
  return starts("SPICE_") || starts("NGSPICE_");
}

// Takes every ngspice variable out of the environment for the rest of the
// process: those read later would otherwise still act on the simulation.
void RemoveSpiceVariables() {
  std::vector<std::string> names;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    if (IsSpiceVariable(name)) names.emplace_back(name);
  }
  for (const std::string& name : names) unsetenv(name.c_str());
}

std::string SystemError(const char* what) {
  const int code = errno;
  return std::string(what) + ": " + std::strerror(code);
}

// Writes `text` to a new file `path`; the reason when it cannot.
Status WriteNewFile(const std::filesystem::path& path, std::string_view text) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return Error{SystemError("the simulator's start-up file could not be made")};
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Error error{SystemError("the simulator's start-up file could not be written")};
      close(fd);
      return error;
    }
    written += static_cast<std::size_t>(n);
  }
  if (close(fd) != 0)
    return Error{SystemError("the simulator's start-up file could not be written")};
  return {};
}

// Where ngspice looks for start-up commands at ngSpice_Init, and what each
// is while it starts:
//  - spinit in SPICE_SCRIPTS, else in SPICE_LIB_DIR/scripts: both point to a
//    private empty folder holding an empty spinit;
//  - .spiceinit in the working folder, and only when there is none, in the
//    home folder of the user's password entry (later releases and other
//    systems: SPICE_USERINIT_DIR, HOME, USERPROFILE, and spice.rc beside each):
//    the working folder is the private one, whose empty .spiceinit ends the
//    search there; HOME and USERPROFILE point to it as well;
//  - every other ngspice variable is removed from the environment for good.
// HOME, USERPROFILE and the working folder are put back afterwards.
class StartUpFolder {
 public:
  StartUpFolder() = default;
  StartUpFolder(const StartUpFolder&) = delete;
  StartUpFolder& operator=(const StartUpFolder&) = delete;
  ~StartUpFolder() { (void)Leave(); }

  Status Enter() {
    std::error_code ignored;
    std::filesystem::path base = std::filesystem::temp_directory_path(ignored);
    if (base.empty() || !base.is_absolute()) base = "/tmp";
    std::string pattern = (base / "vord-ngspice-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      return Error{SystemError("the simulator's private start-up folder could not be made")};
    }
    folder_ = pattern;
    for (const char* name : {".spiceinit", "spinit"}) {
      if (Status made = WriteNewFile(folder_ / name, "* VORD: no start-up commands\n"); !made) {
        return made;
      }
    }
    RemoveSpiceVariables();
    for (const char* name : kHomeVariables) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name,
                          value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
    for (const char* name : {"SPICE_LIB_DIR", "SPICE_SCRIPTS", "HOME", "USERPROFILE"}) {
      if (setenv(name, folder_.c_str(), 1) != 0) {
        return Error{SystemError("the simulator's start-up environment could not be set")};
      }
    }
    saved_cwd_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (saved_cwd_ < 0) {
      return Error{SystemError("the working folder could not be kept open")};
    }
    if (chdir(folder_.c_str()) != 0) {
      return Error{SystemError("the simulator's private start-up folder could not be entered")};
    }
    entered_ = true;
    return {};
  }

  // Puts the working folder and the environment back and removes the
  // folder; the first thing that could not be put back.
  Status Leave() {
    Status status;
    if (entered_ && fchdir(saved_cwd_) != 0) {
      status = Error{SystemError("the simulator could not go back to the working folder")};
    }
    entered_ = false;
    if (saved_cwd_ >= 0) close(saved_cwd_);
    saved_cwd_ = -1;
    if (folder_.empty()) return status;
    unsetenv("SPICE_LIB_DIR");
    unsetenv("SPICE_SCRIPTS");
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name, value->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
    saved_.clear();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
    return status;
  }

 private:
  static constexpr const char* kHomeVariables[] = {"HOME", "USERPROFILE"};
  std::filesystem::path folder_;
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
  int saved_cwd_ = -1;
  bool entered_ = false;
};

class NgspiceSimulator final : public Simulator {
 public:
  Status Initialise() {
    StartUpFolder folder;
    if (Status entered = folder.Enter(); !entered) return entered;
    const CLocale locale;
    ngSpice_Init(&NgspiceSimulator::OnSendChar, &NgspiceSimulator::OnSendStat,
                 &NgspiceSimulator::OnControlledExit, nullptr, nullptr,
                 &NgspiceSimulator::OnBackgroundThread, this);
    if (Status left = folder.Leave(); !left) {
      broken_ = true;
      return left;
    }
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
    if (output_lost_.exchange(false) && run.status) {
      run.status = Error{"the simulator's messages could not be kept: out of memory"};
    }
    return run;
  }

 private:
  struct Output {
    std::string log;     // every line
    std::string errors;  // the stderr lines
  };

  static int OnSendChar(char* text, int /*id*/, void* user) noexcept {
    auto* self = static_cast<NgspiceSimulator*>(user);
    std::string_view line(text != nullptr ? text : "");
    bool is_error = false;
    if (line.starts_with(kStdoutPrefix)) {
      line.remove_prefix(kStdoutPrefix.size());
    } else if (line.starts_with(kStderrPrefix)) {
      line.remove_prefix(kStderrPrefix.size());
      is_error = true;
    }
    try {
      const std::lock_guard lock(self->mutex_);
      self->output_.log.append(line).push_back('\n');
      if (is_error) {
        self->output_.errors.append(line).push_back('\n');
      }
    } catch (...) {
      self->output_lost_ = true;  // the run that reads the output says so
    }
    return 0;
  }

  static int OnSendStat(char* /*status*/, int /*id*/, void* /*user*/) noexcept { return 0; }

  // ngspice asks to end the program: it is not ended, but the library takes
  // no more commands, and no later run is tried.
  static int OnControlledExit(int /*status*/, NG_BOOL /*unload*/, NG_BOOL /*quit*/, int /*id*/,
                              void* user) noexcept {
    auto* self = static_cast<NgspiceSimulator*>(user);
    self->broken_ = true;
    return 0;
  }

  // Called with `finished` false when the background thread starts and true
  // when it ends.
  static int OnBackgroundThread(NG_BOOL finished, int /*id*/, void* user) noexcept {
    auto* self = static_cast<NgspiceSimulator*>(user);
    try {
      const std::lock_guard lock(self->mutex_);
      self->thread_finished_ = finished;
      self->thread_started_ = true;
    } catch (...) {
      self->output_lost_ = true;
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

  enum class Background { kFinished, kPastDeadline, kNoThread };

  // Whether a thread can start now: ngspice does not say when its own could
  // not, so a thread of ours asks the system the same question.
  static Status ThreadCanStart() {
    pthread_t thread;
    const int code = pthread_create(
        &thread, nullptr, [](void*) noexcept -> void* { return nullptr; }, nullptr);
    if (code != 0) {
      std::string what = "the simulator's thread could not start: ";
      what += std::strerror(code);
      return Error{std::move(what)};
    }
    pthread_join(thread, nullptr);
    return {};
  }

  // Runs `command` on the background thread until it ends or the deadline
  // comes (the thread is halted then). A thread that has not told of its
  // start after a moment is looked into: when no thread can start, or when
  // it has still not started a while later, the reason comes back at once
  // in `why`.
  Background RunInBackground(const std::string& command, Clock::time_point deadline,
                             std::string* why) {
    {
      const std::lock_guard lock(mutex_);
      thread_finished_ = false;
      thread_started_ = false;
    }
    const Clock::time_point asked = Clock::now();
    Command("bg_" + command);
    // The end is told by the callback; the short waits cover a callback
    // that comes before ngspice clears its running flag.
    bool finished = false;
    bool looked = false;
    std::unique_lock lock(mutex_);
    while (true) {
      finished = thread_finished_ && !ngSpice_running();
      if (finished || Clock::now() >= deadline) {
        break;
      }
      if (!thread_started_ && Clock::now() >= asked + kStartWait) {
        Status can_start;
        if (!looked) {
          looked = true;
          lock.unlock();
          can_start = ThreadCanStart();
          lock.lock();
        }
        if (!thread_started_ && (!can_start || Clock::now() >= asked + kLongestStart)) {
          *why = can_start ? "the simulator's thread did not start" : can_start.error();
          return Background::kNoThread;
        }
      }
      thread_changed_.wait_until(lock, std::min(deadline, Clock::now() + kWaitSlice));
    }
    lock.unlock();
    if (!finished) {
      Command("bg_halt");
    }
    return finished ? Background::kFinished : Background::kPastDeadline;
  }

  bool RunStep(const SimulationStep& step, Clock::time_point deadline, double limit_s,
               CircuitRun& run) {
    if (!run.status) {
      return false;
    }
    const std::optional<std::string_view> analysis = AnalysisReading(step.command);
    const std::string before = CurrentPlot();
    bool in_time = true;
    if (kAnalysesInBackground && analysis && !RunsInForeground(step.command)) {
      std::string why;
      const Background ran = RunInBackground(step.command, deadline, &why);
      if (ran == Background::kNoThread) {
        Keep(TakeOutput(), run);
        run.status = Error{std::move(why)};
        return false;
      }
      in_time = ran == Background::kFinished;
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

  // ngspice 39's front end keeps about 0.2 KB of every command line it is
  // given (a control block) until it is told to let them go, which an
  // empty command does.
  void RemoveCircuit(bool loaded) {
    if (ngSpice_running()) {
      Command("bg_halt");
    }
    Command(loaded ? kRemoveCircuitAndPlots : kRemovePlots);
    ngSpice_Command(nullptr);  // and what the front end kept of every command line
    TakeOutput();
  }

  std::mutex mutex_;
  std::condition_variable thread_changed_;
  bool thread_finished_ = true;            // guarded by mutex_
  Output output_;                          // guarded by mutex_
  bool thread_started_ = false;            // guarded by mutex_
  std::atomic<bool> broken_ = false;       // set by OnControlledExit, on either thread
  std::atomic<bool> output_lost_ = false;  // a callback could not keep what it was sent
};

}  // namespace

Expected<Simulator*> ProcessSimulator() {
  static NgspiceSimulator* simulator = nullptr;
  static std::string init_error;
  static bool tried = false;
  if (!tried) {
    tried = true;
    // It lives as long as the process, as ngspice does, which may hold its
    // address even when the start failed half-way.
    auto* made = new NgspiceSimulator();
    if (const Status started = made->Initialise(); started) {
      simulator = made;
    } else {
      init_error = started.error();
    }
  }
  if (simulator == nullptr) return Error{init_error};
  return simulator;
}

}  // namespace vord::simulate
