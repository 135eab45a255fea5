// Jobs run in worker processes, one library state per process (libngspice
// is not thread-safe), results handed back in the order the jobs came.
// Workers are forked from the calling process, so they share what it had
// loaded before; the caller must not have started a simulator itself.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vord::batch {

class WorkerPool {
 public:
  // Runs in a worker: a job's text in, its result's text out; setting
  // `replace_me` ends the worker after this result, for a fresh one.
  using Work = std::function<std::string(const std::string& job, bool* replace_me)>;
  // The result of a job whose worker ended or ran past `job_limit`.
  using Lost = std::function<std::string(const std::string& job, const std::string& why)>;

  // Each worker is replaced by a fresh one after `jobs_per_worker` jobs, which
  // bounds what a library that keeps memory between jobs can gather.
  WorkerPool(int workers, Work work, Lost lost, std::chrono::seconds job_limit,
             int jobs_per_worker);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues a job; waits for a free worker when every one is busy.
  void Submit(std::string job);
  // Queues a result that needs no worker, to come out in its turn.
  void SubmitReady(std::string result);
  // The oldest job's result once it is there; waits for it when `wait`.
  // Nothing when no job is queued (or, without `wait`, the oldest is not done).
  std::optional<std::string> Next(bool wait);

 private:
  struct Worker {
    pid_t pid = -1;
    int socket = -1;
    bool busy = false;
    std::uint64_t job = 0;  // sequence number of the job it runs
    std::string text;       // that job's text
    std::string received;   // bytes of the result so far
    int jobs_done = 0;      // since it started
    std::chrono::steady_clock::time_point deadline{};
  };

  void Start(Worker& worker);
  void Stop(Worker& worker, bool kill_first);
  void Finish(Worker& worker, std::string result);
  // Waits until some busy worker finishes (or is lost).
  void WaitForOne();

  Work work_;
  Lost lost_;
  std::chrono::seconds job_limit_;
  int jobs_per_worker_ = 0;
  std::vector<Worker> workers_;
  std::deque<std::optional<std::string>> results_;  // from sequence number `first_`
  std::uint64_t first_ = 0;
  std::uint64_t next_ = 0;
};

}  // namespace vord::batch
