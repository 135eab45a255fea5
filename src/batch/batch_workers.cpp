#include "batch/batch_workers.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vord::batch {

namespace {

// A message: its length as 8 bytes, little-endian, then its bytes. A
// result's first byte says whether the worker goes on or ends after it.
constexpr std::size_t kLengthBytes = 8;
constexpr char kCarryOn = 'K';
constexpr char kReplaceMe = 'R';

std::string Frame(const std::string& text) {
  std::string framed(kLengthBytes, '\0');
  std::uint64_t length = text.size();
  for (std::size_t i = 0; i < kLengthBytes; ++i) {
    framed[i] = static_cast<char>(length & 0xFFU);
    length >>= 8U;
  }
  return framed + text;
}

// The length of a framed message in `bytes`, or nothing while it is short.
std::optional<std::size_t> FramedLength(const std::string& bytes) {
  if (bytes.size() < kLengthBytes) {
    return std::nullopt;
  }
  std::uint64_t length = 0;
  for (std::size_t i = kLengthBytes; i-- > 0;) {
    length = (length << 8U) | static_cast<unsigned char>(bytes[i]);
  }
  if (bytes.size() - kLengthBytes < length) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(length);
}

// Writes all of `bytes`; false when the other end is gone.
bool SendAll(int socket, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads one framed message; nothing at the end of the stream.
std::optional<std::string> ReceiveMessage(int socket) {
  std::string bytes;
  char buffer[65536];
  while (true) {
    if (const std::optional<std::size_t> length = FramedLength(bytes)) {
      return bytes.substr(kLengthBytes, *length);
    }
    const ssize_t n = recv(socket, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return std::nullopt;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

// A worker's whole life: jobs in, results out, until the pool closes.
[[noreturn]] void WorkerMain(int socket, const WorkerPool::Work& work) {
  while (const std::optional<std::string> job = ReceiveMessage(socket)) {
    bool replace_me = false;
    std::string result = work(*job, &replace_me);
    result.insert(result.begin(), replace_me ? kReplaceMe : kCarryOn);
    if (!SendAll(socket, Frame(result)) || replace_me) {
      break;
    }
  }
  _exit(0);  // nothing of the parent's (buffers, destructors) runs here
}

}  // namespace

WorkerPool::WorkerPool(int workers, Work work, Lost lost, std::chrono::seconds job_limit,
                       int jobs_per_worker)
    : work_(std::move(work)),
      lost_(std::move(lost)),
      job_limit_(job_limit),
      jobs_per_worker_(std::max(jobs_per_worker, 1)) {
  workers_.resize(static_cast<std::size_t>(std::max(workers, 1)));
  for (Worker& worker : workers_) {
    Start(worker);
  }
}

WorkerPool::~WorkerPool() {
  for (Worker& worker : workers_) {
    Stop(worker, false);
  }
}

void WorkerPool::Start(Worker& worker) {
  int sockets[2] = {-1, -1};
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
    return;  // this worker stays missing; jobs go to the others or are lost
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
  close(sockets[1]);
  if (pid < 0) {
    close(sockets[0]);
    return;
  }
  worker.pid = pid;
  worker.socket = sockets[0];
  worker.busy = false;
  worker.received.clear();
  worker.jobs_done = 0;
}

void WorkerPool::Stop(Worker& worker, bool kill_first) {
  if (worker.socket >= 0) {
    close(worker.socket);
    worker.socket = -1;
  }
  if (worker.pid > 0) {
    if (kill_first) {
      kill(worker.pid, SIGKILL);
    }
    while (waitpid(worker.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    worker.pid = -1;
  }
}

void WorkerPool::Finish(Worker& worker, std::string result) {
  results_[worker.job - first_] = std::move(result);
  worker.busy = false;
  worker.text.clear();
  worker.received.clear();
}

void WorkerPool::Submit(std::string job) {
  results_.emplace_back();
  const std::uint64_t sequence = next_++;
  while (true) {
    for (Worker& worker : workers_) {
      if (worker.busy || worker.socket < 0) {
        continue;
      }
      worker.busy = true;
      worker.job = sequence;
      worker.text = job;
      worker.deadline = std::chrono::steady_clock::now() + job_limit_;
      if (!SendAll(worker.socket, Frame(job))) {
        // The worker ended between jobs (it asked to be replaced): a fresh
        // one takes the job.
        Stop(worker, true);
        Start(worker);
        worker.busy = true;
        worker.job = sequence;
        worker.text = job;
        worker.deadline = std::chrono::steady_clock::now() + job_limit_;
        if (worker.socket < 0 || !SendAll(worker.socket, Frame(job))) {
          Stop(worker, true);
          Finish(worker, lost_(job, "its worker process ended"));
          Start(worker);
        }
      }
      return;
    }
    const bool any = std::any_of(workers_.begin(), workers_.end(),
                                 [](const Worker& w) { return w.socket >= 0; });
    if (!any) {
      results_.back() = lost_(job, "no worker process could be started");
      return;
    }
    WaitForOne();
  }
}

void WorkerPool::SubmitReady(std::string result) {
  results_.emplace_back(std::move(result));
  ++next_;
}

void WorkerPool::WaitForOne() {
  std::vector<pollfd> polled;
  std::vector<Worker*> owners;
  auto soonest = std::chrono::steady_clock::time_point::max();
  for (Worker& worker : workers_) {
    if (worker.busy && worker.socket >= 0) {
      polled.push_back({worker.socket, POLLIN, 0});
      owners.push_back(&worker);
      soonest = std::min(soonest, worker.deadline);
    }
  }
  if (polled.empty()) {
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  const auto wait_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(soonest - now).count() + 1;
  const int ready =
      poll(polled.data(), polled.size(), static_cast<int>(std::max<long long>(wait_ms, 0)));
  if (ready < 0 && errno != EINTR) {
    return;
  }
  for (std::size_t i = 0; i < polled.size(); ++i) {
    Worker& worker = *owners[i];
    if ((polled[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      char buffer[65536];
      const ssize_t n = recv(worker.socket, buffer, sizeof buffer, 0);
      if (n > 0) {
        worker.received.append(buffer, static_cast<std::size_t>(n));
        if (const std::optional<std::size_t> length = FramedLength(worker.received)) {
          const bool replace = *length > 0 && worker.received[kLengthBytes] == kReplaceMe;
          Finish(worker, worker.received.substr(kLengthBytes + 1, *length > 0 ? *length - 1 : 0));
          if (++worker.jobs_done >= jobs_per_worker_ || replace) {
            Stop(worker, false);  // it sees the end of its stream and exits
            Start(worker);
          }
        }
        continue;
      }
      if (n < 0 && errno == EINTR) {
        continue;
      }
      const std::string job = worker.text;
      Stop(worker, true);
      Finish(worker, lost_(job, "its worker process ended"));
      Start(worker);
      continue;
    }
    if (std::chrono::steady_clock::now() >= worker.deadline) {
      const std::string job = worker.text;
      Stop(worker, true);
      Finish(worker, lost_(job, "its worker process ran past the time limit of " +
                                    std::to_string(job_limit_.count()) + " s"));
      Start(worker);
    }
  }
}

std::optional<std::string> WorkerPool::Next(bool wait) {
  while (!results_.empty()) {
    if (results_.front()) {
      std::string result = std::move(*results_.front());
      results_.pop_front();
      ++first_;
      return result;
    }
    if (!wait) {
      // Take in what has arrived without blocking.
      bool any_busy = false;
      for (const Worker& worker : workers_) {
        any_busy = any_busy || worker.busy;
      }
      if (!any_busy) {
        return std::nullopt;
      }
      std::vector<pollfd> polled;
      for (const Worker& worker : workers_) {
        if (worker.busy && worker.socket >= 0) {
          polled.push_back({worker.socket, POLLIN, 0});
        }
      }
      if (poll(polled.data(), polled.size(), 0) <= 0) {
        return std::nullopt;
      }
    }
    WaitForOne();
  }
  return std::nullopt;
}

}  // namespace vord::batch
