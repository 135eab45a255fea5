// Jobs run in worker processes, one library state per process (libngspice
// is not thread-safe), results handed back in the order the jobs came.
// Workers are forked from the calling process, so they share what it had
// loaded before; the caller must not have started a simulator itself.
// Jobs and results travel as framed fields (batch_worker_frame.h): no byte of
// a field can break a message.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vord::batch {

class WorkerPool {
 public:
  using Fields = std::vector<std::string>;
  // Runs in a worker: a job's fields in, its result's fields out; setting
  // `replace_me` ends the worker after this result, for a fresh one. An
  // exception thrown here loses the job, with its message as the reason.
  using Work = std::function<Fields(const Fields& job, bool* replace_me)>;
  // Runs in the caller: the result of a job whose worker was lost (it ended,
  // ran past `job_limit`, sent a broken message or could not be started);
  // `why` is a sentence without a final stop, such as "the worker designing
  // this line ended by signal 9 (Killed)".
  using Lost = std::function<Fields(const Fields& job, const std::string& why)>;

  // Each worker is replaced by a fresh one after `jobs_per_worker` jobs, which
  // bounds what a library that keeps memory between jobs can gather. At most
  // `window` results wait behind the oldest unfinished job (0: 16 a worker);
  // a submission past that waits for the oldest job.
  WorkerPool(int workers, Work work, Lost lost, std::chrono::milliseconds job_limit,
             int jobs_per_worker, std::size_t window = 0);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues a job; waits for a free worker when every one is busy, and for the
  // oldest job when the window is full.
  void Submit(Fields job);
  // Queues a result that needs no worker, to come out in its turn; waits for
  // the oldest job when the window is full.
  void SubmitReady(Fields result);
  // The oldest job's result once it is there; waits for it when `wait`.
  // Nothing when no job is queued (or, without `wait`, the oldest is not done).
  std::optional<Fields> Next(bool wait);

 private:
  struct Worker {
    pid_t pid = -1;
    int socket = -1;
    bool busy = false;
    std::uint64_t job = 0;  // sequence number of the job it runs
    Fields fields;          // that job's fields
    std::string received;   // bytes of the result so far
    int jobs_done = 0;      // since it started
    std::chrono::steady_clock::time_point deadline{};
  };

  // False when no worker could be made; `start_error_` says why.
  bool Start(Worker& worker);
  // Ends the worker (killing it first when `kill_first`); its wait status.
  int Stop(Worker& worker, bool kill_first);
  void Finish(Worker& worker, Fields result);
  // The job of `worker` is lost: the worker is ended and replaced.
  void Lose(Worker& worker, const std::string& why, bool kill_first);
  // Hands `job` (number `sequence`) to an idle worker; false when none is idle.
  bool Dispatch(std::uint64_t sequence, const Fields& job);
  void Receive(Worker& worker);
  // Waits until some busy worker finishes (or is lost).
  void WaitForOne();
  // Waits while `window_` results wait behind the oldest unfinished job.
  void WaitForRoom();
  [[nodiscard]] std::string LimitText() const;

  Work work_;
  Lost lost_;
  std::chrono::milliseconds job_limit_;
  int jobs_per_worker_ = 0;
  std::size_t window_ = 0;
  std::vector<Worker> workers_;
  std::deque<std::optional<Fields>> results_;  // from sequence number `first_`
  std::uint64_t first_ = 0;
  std::uint64_t next_ = 0;
  std::string start_error_;  // why the last worker could not be made
};

}  // namespace vord::batch
