#include "batch/batch_workers.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <thread>

#include "batch/batch_worker_frame.h"

namespace vord::batch {

namespace {

constexpr std::size_t kReceiveBytes = 65536;
constexpr std::size_t kResultsWindowPerWorker = 16;
// How long a worker told to end (its stream closed) has before it is killed.
constexpr std::chrono::milliseconds kEndGrace{1000};
constexpr std::chrono::milliseconds kEndPoll{1};
// A worker's exit status when its job's message is broken.
constexpr int kBrokenJobStatus = 3;
constexpr std::string_view kThisLinesWorker = "the worker designing this line ";

using Clock = std::chrono::steady_clock;

// Writes all of `bytes` (blocking: a worker's side); false when the other end
// is gone.
bool SendAll(int socket, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes all of `bytes` by `deadline` (the pool's side, which must not hang on
// a worker that stopped); false when the other end is gone or too late.
bool SendBy(int socket, const std::string& bytes, Clock::time_point deadline) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n =
        send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd polled{socket, POLLOUT, 0};
    if (poll(&polled, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
  }
  return true;
}

// A worker's whole life: jobs in, results out, until its stream ends.
[[noreturn]] void WorkerMain(int socket, const WorkerPool::Work& work) {
  std::string bytes;
  char buffer[kReceiveBytes];
  while (true) {
    FrameScan scan = ScanFrame(bytes);
    while (scan.state == FrameScan::State::kShort) {
      const ssize_t n = recv(socket, buffer, sizeof buffer, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) _exit(0);  // nothing of the parent's (buffers, destructors) runs here
      bytes.append(buffer, static_cast<std::size_t>(n));
      scan = ScanFrame(bytes);
    }
    if (scan.state == FrameScan::State::kBroken || scan.frame.kind != FrameKind::kJob) {
      _exit(kBrokenJobStatus);
    }
    bytes.erase(0, scan.used);
    bool replace_me = false;
    Frame result;
    try {
      result.fields = work(scan.frame.fields, &replace_me);
      result.kind = replace_me ? FrameKind::kLastResult : FrameKind::kResult;
    } catch (const std::exception& failure) {
      result = {.kind = FrameKind::kFailure, .fields = {failure.what()}};
    } catch (...) {
      result = {.kind = FrameKind::kFailure, .fields = {"an unknown exception"}};
    }
    std::optional<std::string> framed = EncodeFrame(result);
    if (!framed) {
      result = {.kind = FrameKind::kFailure,
                .fields = {"its result passed the bound of " +
                           std::to_string(kMaxFramePayloadBytes) + " bytes"}};
      framed = EncodeFrame(result);
    }
    if (!SendAll(socket, *framed) || result.kind != FrameKind::kResult) break;
  }
  _exit(0);
}

// How a worker ended, from its wait status: "ended by signal 9 (Killed)".
std::string EndText(int status) {
  if (WIFSIGNALED(status)) {
    const int signal_number = WTERMSIG(status);
    return "ended by signal " + std::to_string(signal_number) + " (" + strsignal(signal_number) +
           ")";
  }
  if (WIFEXITED(status)) {
    return "ended with exit status " + std::to_string(WEXITSTATUS(status));
  }
  return "ended";
}

}  // namespace

WorkerPool::WorkerPool(int workers, Work work, Lost lost, std::chrono::milliseconds job_limit,
                       int jobs_per_worker, std::size_t window)
    : work_(std::move(work)),
      lost_(std::move(lost)),
      job_limit_(job_limit),
      jobs_per_worker_(std::max(jobs_per_worker, 1)) {
  workers_.resize(static_cast<std::size_t>(std::max(workers, 1)));
  window_ = window > 0 ? window : kResultsWindowPerWorker * workers_.size();
  for (Worker& worker : workers_) {
    Start(worker);
  }
}

WorkerPool::~WorkerPool() {
  // An idle worker ends when its stream does; a busy one's job is not wanted.
  for (Worker& worker : workers_) {
    if (worker.socket >= 0) close(worker.socket);
    worker.socket = -1;
    if (worker.busy && worker.pid > 0) kill(worker.pid, SIGKILL);
  }
  for (Worker& worker : workers_) {
    Stop(worker, false);
  }
}

bool WorkerPool::Start(Worker& worker) {
  worker = Worker{};
  int sockets[2] = {-1, -1};
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
    start_error_ = std::string("socketpair: ") + std::strerror(errno);
    return false;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(sockets[0]);
    for (const Worker& other : workers_) {
      if (other.socket >= 0) {
        close(other.socket);  // so that each worker sees the end of its own stream only
      }
    }
    WorkerMain(sockets[1], work_);
  }
  const int fork_error = errno;
  close(sockets[1]);
  if (pid < 0) {
    close(sockets[0]);
    start_error_ = std::string("fork: ") + std::strerror(fork_error);
    return false;
  }
  worker.pid = pid;
  worker.socket = sockets[0];
  return true;
}

int WorkerPool::Stop(Worker& worker, bool kill_first) {
  if (worker.socket >= 0) {
    close(worker.socket);
    worker.socket = -1;
  }
  int status = 0;
  if (worker.pid > 0) {
    if (kill_first) kill(worker.pid, SIGKILL);
    // One told to end by its stream's end has a moment for it, then is killed
    // (a stopped process never reads that end).
    const auto give_up = Clock::now() + kEndGrace;
    while (true) {
      const pid_t ended = waitpid(worker.pid, &status, kill_first ? 0 : WNOHANG);
      if (ended == worker.pid || (ended < 0 && errno != EINTR)) break;
      if (ended == 0) {
        if (Clock::now() >= give_up) {
          kill(worker.pid, SIGKILL);
          kill_first = true;
        } else {
          std::this_thread::sleep_for(kEndPoll);
        }
      }
    }
    worker.pid = -1;
  }
  return status;
}

void WorkerPool::Finish(Worker& worker, Fields result) {
  results_[worker.job - first_] = std::move(result);
  worker.busy = false;
  worker.fields.clear();
  worker.received.clear();
}

void WorkerPool::Lose(Worker& worker, const std::string& why, bool kill_first) {
  const Fields job = worker.fields;
  Stop(worker, kill_first);
  Finish(worker, lost_(job, why));
  Start(worker);
}

std::string WorkerPool::LimitText() const {
  const long long ms = job_limit_.count();
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

bool WorkerPool::Dispatch(std::uint64_t sequence, const Fields& job) {
  for (Worker& worker : workers_) {
    if (worker.busy || worker.socket < 0) continue;
    const std::optional<std::string> framed = EncodeFrame({.kind = FrameKind::kJob, .fields = job});
    if (!framed) {
      results_[sequence - first_] =
          lost_(job, "its job passed the bound of " + std::to_string(kMaxFramePayloadBytes) +
                         " bytes for a worker's message");
      return true;
    }
    auto hand_over = [&] {
      worker.busy = true;
      worker.job = sequence;
      worker.fields = job;
      worker.deadline = Clock::now() + job_limit_;
      return SendBy(worker.socket, *framed, worker.deadline);
    };
    if (hand_over()) return true;
    // The worker ended while idle (or stopped with its stream full): a fresh
    // one takes the job.
    Stop(worker, true);
    if (!Start(worker)) {
      worker.job = sequence;
      Finish(worker, lost_(job, "no worker process could be started (" + start_error_ + ")"));
      return true;
    }
    if (!hand_over())
      Lose(worker, std::string(kThisLinesWorker) + "ended before it took the line", true);
    return true;
  }
  return false;
}

void WorkerPool::WaitForRoom() {
  while (true) {
    const auto oldest = std::find_if(results_.begin(), results_.end(),
                                     [](const std::optional<Fields>& r) { return !r; });
    if (oldest == results_.end() ||
        static_cast<std::size_t>(results_.end() - oldest) - 1 < window_) {
      return;
    }
    WaitForOne();
  }
}

void WorkerPool::Submit(Fields job) {
  WaitForRoom();
  const std::uint64_t sequence = next_++;
  results_.emplace_back();
  while (!Dispatch(sequence, job)) {
    bool any = false;
    for (Worker& worker : workers_) {
      if (worker.socket < 0 && !worker.busy) Start(worker);
      any = any || worker.socket >= 0;
    }
    if (!any) {
      results_[sequence - first_] =
          lost_(job, "no worker process could be started (" + start_error_ + ")");
      return;
    }
    if (std::any_of(workers_.begin(), workers_.end(),
                    [](const Worker& w) { return !w.busy && w.socket >= 0; })) {
      continue;
    }
    WaitForOne();
  }
}

void WorkerPool::SubmitReady(Fields result) {
  WaitForRoom();
  results_.emplace_back(std::move(result));
  ++next_;
}

void WorkerPool::Receive(Worker& worker) {
  char buffer[kReceiveBytes];
  const ssize_t n = recv(worker.socket, buffer, sizeof buffer, MSG_DONTWAIT);
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
  if (n <= 0) {
    // Its stream ended with the job unanswered: the process is ending, and
    // its status says how.
    const Fields job = worker.fields;
    const int status = Stop(worker, true);
    Finish(worker, lost_(job, std::string(kThisLinesWorker) + EndText(status)));
    Start(worker);
    return;
  }
  worker.received.append(buffer, static_cast<std::size_t>(n));
  const FrameScan scan = ScanFrame(worker.received);
  switch (scan.state) {
    case FrameScan::State::kShort:
      return;
    case FrameScan::State::kBroken:
      Lose(worker, std::string(kThisLinesWorker) + "sent a broken message: " + scan.why, true);
      return;
    case FrameScan::State::kFrame:
      break;
  }
  if (scan.used != worker.received.size()) {
    Lose(worker, std::string(kThisLinesWorker) + "sent a broken message: bytes after its answer",
         true);
    return;
  }
  switch (scan.frame.kind) {
    case FrameKind::kJob:
      Lose(worker, std::string(kThisLinesWorker) + "sent a broken message: a job for an answer",
           true);
      return;
    case FrameKind::kFailure:
      Lose(worker,
           std::string(kThisLinesWorker) +
               "failed: " + (scan.frame.fields.empty() ? std::string() : scan.frame.fields.front()),
           false);
      return;
    case FrameKind::kResult:
    case FrameKind::kLastResult:
      break;
  }
  Finish(worker, scan.frame.fields);
  if (++worker.jobs_done >= jobs_per_worker_ || scan.frame.kind == FrameKind::kLastResult) {
    Stop(worker, false);  // it sees the end of its stream and exits
    Start(worker);
  }
}

void WorkerPool::WaitForOne() {
  std::vector<pollfd> polled;
  std::vector<Worker*> owners;
  auto soonest = Clock::time_point::max();
  for (Worker& worker : workers_) {
    if (worker.busy && worker.socket >= 0) {
      polled.push_back({worker.socket, POLLIN, 0});
      owners.push_back(&worker);
      soonest = std::min(soonest, worker.deadline);
    }
  }
  if (polled.empty()) return;
  const auto wait_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(soonest - Clock::now()).count() + 1;
  const int ready =
      poll(polled.data(), polled.size(), static_cast<int>(std::max<long long>(wait_ms, 0)));
  if (ready < 0 && errno != EINTR) return;
  for (std::size_t i = 0; i < polled.size(); ++i) {
    Worker& worker = *owners[i];
    if (ready > 0 && (polled[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      Receive(worker);
      continue;
    }
    if (Clock::now() < worker.deadline) continue;
    // Past its time: a stopped worker says so before it is killed; one that
    // ended meanwhile says how.
    int status = 0;
    const pid_t seen = waitpid(worker.pid, &status, WNOHANG | WUNTRACED);
    std::string why = std::string(kThisLinesWorker);
    if (seen == worker.pid && WIFSTOPPED(status)) {
      const int signal_number = WSTOPSIG(status);
      why += "was stopped by signal " + std::to_string(signal_number) + " (" +
             strsignal(signal_number) + ") past the time limit of " + LimitText();
    } else if (seen == worker.pid) {
      worker.pid = -1;  // already waited for
      why += EndText(status);
    } else {
      why += "ran past the time limit of " + LimitText();
    }
    Lose(worker, why, true);
  }
}

std::optional<WorkerPool::Fields> WorkerPool::Next(bool wait) {
  while (!results_.empty()) {
    if (results_.front()) {
      Fields result = std::move(*results_.front());
      results_.pop_front();
      ++first_;
      return result;
    }
    if (!wait) {
      // Take in what has arrived without blocking.
      std::vector<pollfd> polled;
      for (const Worker& worker : workers_) {
        if (worker.busy && worker.socket >= 0) polled.push_back({worker.socket, POLLIN, 0});
      }
      if (polled.empty() || poll(polled.data(), polled.size(), 0) <= 0) return std::nullopt;
    }
    WaitForOne();
  }
  return std::nullopt;
}

}  // namespace vord::batch
