// The thread pool as an object: the process keeps one behind the parallel_ routines, and
// tests build their own with injected platform routines to size them for any machine.
// Only tests ever destroy a pool; the process's workers end with the process.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "host/host_pool.h"
#include "host/host_pool_platform.h"

class HostPool {
 public:
  explicit HostPool(const HostThreadOps& ops);
  ~HostPool();
  HostPool(const HostPool&) = delete;
  HostPool& operator=(const HostPool&) = delete;

  int32_t size();
  // At most n threads (the caller counted) take part in any loop, and size() answers at most n;
  // 0 lifts the cap. For tests and benchmarks: the program never sets it.
  void set_cap(int32_t n);
  void run(int32_t count, ParallelRoutine routine, void* context);
  int32_t start(int32_t count, ParallelRoutine routine, void* context);
  int32_t busy();
  int32_t cancel();
  void finish();

  int32_t workers();          // worker threads running
  int32_t processors_seen();  // processor count read at the last posted job, 0 before any
  int32_t last_places();      // places given to the last posted job

 private:
  bool ensure_started();
  int32_t full_size();
  // min(wish, processors left beside the caller, workers, size - 1), at least 0; reads the
  // processor count afresh.
  int32_t places_for(int32_t wish, bool caller_runs_items);
  void post(int32_t count, ParallelRoutine routine, void* context, int32_t places);
  int32_t claim_and_run(ParallelRoutine routine, void* context, int32_t count);
  void await_async();
  void set_worker_priority(int32_t priority);
  void worker_main();
  void note_outstanding() { outstanding_.store(remaining_ + active_, std::memory_order_release); }

  HostThreadOps ops_;
  int32_t size_ = 0;           // 0 until first asked, then 1 to 32
  std::atomic<int32_t> cap_{0};  // 0 none
  bool started_ = false;
  std::vector<std::thread> threads_;
  std::vector<uintptr_t> tokens_;  // priority tokens of the workers
  int32_t processors_ = 0;
  int32_t last_places_ = 0;
  bool async_running_ = false;  // main thread only

  std::mutex lock_;
  std::condition_variable work_posted_;
  std::condition_variable job_done_;
  // The one job; every field but next_ changes under lock_.
  uint32_t generation_ = 0;
  ParallelRoutine routine_ = nullptr;
  void* context_ = nullptr;
  int32_t count_ = 0;
  std::atomic<int64_t> next_{0};  // next unclaimed index; may run past count_ by one per claimer
  int32_t remaining_ = 0;
  int32_t active_ = 0;
  int32_t open_places_ = 0;
  bool stopping_ = false;
  // Copies of generation_ and of remaining_ + active_, written under lock_, which let a
  // worker between jobs and a caller about to wait look without the lock for a moment
  // before they sleep: back-to-back loops then need no wake-up at all.
  std::atomic<uint32_t> generation_seen_{0};
  std::atomic<int32_t> outstanding_{0};
};
