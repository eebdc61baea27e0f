// The thread pool behind parallel_for and parallel_start, the striped locks and the loader
// thread. Items are claimed with one atomic increment each; the pool lock guards only the
// job record, so no lock is held while an item runs. Workers are woken in the number a job
// can use, and a caller that must wait lifts them to above-normal priority meanwhile. Both
// look for a few tens of microseconds before sleeping, as compose loops come in bursts.
#include "host/host_pool.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <system_error>

#include "host/host_api.h"
#include "host/host_pool_impl.h"

namespace {

constexpr int32_t kMaxPoolSize = 32;
constexpr uint32_t kEnvBufferSize = 16;
// How long a worker between jobs, and a caller about to wait, look before they sleep.
constexpr std::chrono::microseconds kWorkerLook{50};
constexpr std::chrono::microseconds kCallerLook{50};

inline void poll_pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Polls until ready() or the time is up; the clock is read once every 32 polls.
template <typename Ready>
void look_for(Ready ready, std::chrono::microseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (uint32_t i = 1; !ready(); ++i) {
    poll_pause();
    if ((i & 31) == 0 && std::chrono::steady_clock::now() >= until) return;
  }
}

// The pool lock is held for a few instructions at a time; trying briefly before blocking
// keeps a crowd of waking workers from putting each other to sleep.
void take_lock(std::unique_lock<std::mutex>& lk) {
  for (int i = 0; i < 200; ++i) {
    if (lk.try_lock()) return;
    poll_pause();
  }
  lk.lock();
}

// The speed log installed above, or null while the slot holds its unset body.
ParallelSpeedLogRoutine installed_speed_log() {
  const ParallelSpeedLogRoutine log = host_pool_routines.speed_log;
  return log != host_pool_unset_speed_log ? log : nullptr;
}

// Leading blanks, an optional sign, then decimal digits up to the first other character; no
// digits give 0. The text is under 16 characters, so 64 bits cannot overflow.
int64_t parse_decimal(const char* text) {
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\v' || *text == '\f' || *text == '\r') ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  int64_t value = 0;
  while (*text >= '0' && *text <= '9') value = value * 10 + (*text++ - '0');
  return negative ? -value : value;
}

int32_t pool_size_from(const HostThreadOps& ops) {
  char value[kEnvBufferSize] = {};
  int32_t length = ops.read_env("QOR64_THREADS", value, kEnvBufferSize);
  int64_t candidate;
  // An empty value counts as unset, as the system reports an empty variable as absent.
  if (length > 0 && length < static_cast<int32_t>(kEnvBufferSize)) {
    candidate = parse_decimal(value);
  } else {
    candidate = int64_t{std::max(ops.processor_count(), 1)} - 1;
  }
  if (candidate <= 0) return 1;
  if (candidate > kMaxPoolSize) return kMaxPoolSize;
  return static_cast<int32_t>(candidate);
}

}  // namespace

HostPool::HostPool(const HostThreadOps& ops) : ops_(ops) {}

HostPool::~HostPool() {
  if (async_running_) await_async();
  {
    std::lock_guard<std::mutex> lk(lock_);
    stopping_ = true;
  }
  work_posted_.notify_all();
  for (std::thread& t : threads_) t.join();
  for (uintptr_t token : tokens_) {
    if (token != 0) ops_.thread_release(token);
  }
}

int32_t HostPool::full_size() {
  if (size_ == 0) size_ = pool_size_from(ops_);
  return size_;
}

int32_t HostPool::size() {
  const int32_t cap = cap_.load(std::memory_order_relaxed);
  return cap > 0 ? std::min(full_size(), cap) : full_size();
}

void HostPool::set_cap(int32_t n) { cap_.store(std::max(n, 0), std::memory_order_relaxed); }

int32_t HostPool::workers() { return static_cast<int32_t>(threads_.size()); }
int32_t HostPool::processors_seen() { return processors_; }
int32_t HostPool::last_places() { return last_places_; }

bool HostPool::ensure_started() {
  if (started_) return !threads_.empty();
  started_ = true;
  const int32_t wanted = full_size() - 1;
  for (int32_t i = 0; i < wanted; ++i) {
    try {
      threads_.emplace_back([this] { worker_main(); });
    } catch (const std::system_error&) {
      // A worker that cannot be created is skipped; the others carry the load.
    }
  }
  if (threads_.empty()) {
    size_ = 1;
    return false;
  }
  // Every worker hands over its priority token before the first job can want it.
  std::unique_lock<std::mutex> lk(lock_);
  job_done_.wait(lk, [this] { return tokens_.size() == threads_.size(); });
  return true;
}

int32_t HostPool::places_for(int32_t wish, bool caller_runs_items) {
  processors_ = std::max(ops_.processor_count(), 1);
  // A caller that runs items keeps a processor of its own. One that takes no item of a started
  // loop leaves the loop a worker even on a one-processor machine, which then shares the
  // processor with the caller rather than leaving the loop undone.
  const int32_t processors_free = caller_runs_items ? processors_ - 1 : std::max(processors_ - 1, 1);
  int32_t places = std::min({wish, processors_free, static_cast<int32_t>(threads_.size()), size() - 1});
  return std::max(places, 0);
}

void HostPool::post(int32_t count, ParallelRoutine routine, void* context, int32_t places) {
  std::unique_lock<std::mutex> lk(lock_, std::defer_lock);
  take_lock(lk);
  // Workers of the previous job may still be on their way out.
  job_done_.wait(lk, [this] { return active_ == 0; });
  ++generation_;
  routine_ = routine;
  context_ = context;
  count_ = count;
  next_.store(0);
  remaining_ = count;
  open_places_ = places;
  last_places_ = places;
  note_outstanding();
  generation_seen_.store(generation_, std::memory_order_release);
  // Woken workers need the lock at once, so it is released before they are woken.
  lk.unlock();
  if (places >= static_cast<int32_t>(threads_.size())) {
    work_posted_.notify_all();
  } else {
    for (int32_t i = 0; i < places; ++i) work_posted_.notify_one();
  }
}

int32_t HostPool::claim_and_run(ParallelRoutine routine, void* context, int32_t count) {
  int32_t done = 0;
  for (;;) {
    int64_t index = next_.fetch_add(1);
    if (index >= count) break;
    routine(context, static_cast<int32_t>(index));
    ++done;
  }
  return done;
}

void HostPool::worker_main() {
  const uintptr_t token = ops_.thread_self();
  std::unique_lock<std::mutex> lk(lock_);
  tokens_.push_back(token);
  job_done_.notify_all();
  uint32_t seen = 0;
  for (;;) {
    if (generation_ == seen && !stopping_) {
      lk.unlock();
      look_for([&] { return generation_seen_.load(std::memory_order_acquire) != seen; }, kWorkerLook);
      take_lock(lk);
    }
    work_posted_.wait(lk, [&] { return generation_ != seen || stopping_; });
    if (stopping_) return;
    const uint32_t generation = generation_;
    // A worker woken too late for an open place simply waits for the next job.
    if (open_places_ > 0) {
      --open_places_;
      ++active_;
      note_outstanding();
      ParallelRoutine routine = routine_;
      void* context = context_;
      int32_t count = count_;
      lk.unlock();
      int32_t done = claim_and_run(routine, context, count);
      take_lock(lk);
      remaining_ -= done;
      --active_;
      note_outstanding();
      if (remaining_ == 0 && active_ == 0) job_done_.notify_all();
    }
    seen = generation;
  }
}

void HostPool::set_worker_priority(int32_t priority) {
  for (uintptr_t token : tokens_) {
    if (token != 0) ops_.thread_priority(token, priority);
  }
}

void HostPool::await_async() {
  std::unique_lock<std::mutex> lk(lock_);
  set_worker_priority(kThreadAboveNormal);
  job_done_.wait(lk, [this] { return remaining_ == 0 && active_ == 0; });
  lk.unlock();
  set_worker_priority(kThreadNormal);
  async_running_ = false;
}

void HostPool::run(int32_t count, ParallelRoutine routine, void* context) {
  if (count <= 0 || routine == nullptr) return;
  const ParallelSpeedLogRoutine log = installed_speed_log();
  const uint64_t call_start = log ? host_clock_us() : 0;
  if (async_running_) await_async();

  if (count > 1 && size() > 1 && ensure_started()) {
    const int32_t places = places_for(count - 1, true);
    if (places > 0) {
      post(count, routine, context, places);
      const uint64_t take_start = log ? host_clock_us() : 0;
      const int32_t done = claim_and_run(routine, context, count);
      const uint64_t take = log ? host_clock_us() - take_start : 0;
      {
        std::unique_lock<std::mutex> lk(lock_, std::defer_lock);
        take_lock(lk);
        remaining_ -= done;
        note_outstanding();
        if (remaining_ > 0 || active_ > 0) {
          // Workers are usually a moment from done; look before going to sleep.
          lk.unlock();
          look_for([&] { return outstanding_.load(std::memory_order_acquire) == 0; }, kCallerLook);
          lk.lock();
        }
        if (remaining_ > 0 || active_ > 0) {
          set_worker_priority(kThreadAboveNormal);
          job_done_.wait(lk, [this] { return remaining_ == 0 && active_ == 0; });
          lk.unlock();
          set_worker_priority(kThreadNormal);
        }
      }
      if (log) log(take, host_clock_us() - call_start - take, count, places, processors_);
      return;
    }
  }

  const uint64_t take_start = log ? host_clock_us() : 0;
  for (int32_t i = 0; i < count; ++i) routine(context, i);
  if (log) {
    const uint64_t now = host_clock_us();
    log(now - take_start, take_start - call_start, count, 0, processors_);
  }
}

int32_t HostPool::start(int32_t count, ParallelRoutine routine, void* context) {
  if (count <= 0 || routine == nullptr || size() <= 1 || !ensure_started()) return -1;
  if (async_running_) await_async();
  const int32_t places = places_for(count, false);
  if (places <= 0) return -1;
  post(count, routine, context, places);
  async_running_ = true;
  return 0;
}

int32_t HostPool::busy() {
  if (!async_running_) return 0;
  std::lock_guard<std::mutex> lk(lock_);
  if (remaining_ > 0 || active_ > 0) return 1;
  async_running_ = false;
  return 0;
}

int32_t HostPool::cancel() {
  if (!async_running_) return -1;
  // count_ changes only on this thread, in post.
  const int64_t claimed = std::min<int64_t>(next_.exchange(count_), count_);
  std::lock_guard<std::mutex> lk(lock_);
  remaining_ -= static_cast<int32_t>(count_ - claimed);
  note_outstanding();
  if (remaining_ == 0 && active_ == 0) job_done_.notify_all();
  return static_cast<int32_t>(claimed);
}

void HostPool::finish() {
  if (!async_running_) return;
  const ParallelSpeedLogRoutine log = installed_speed_log();
  const uint64_t wait_start = log ? host_clock_us() : 0;
  await_async();
  if (log) log(0, host_clock_us() - wait_start, 0, -1, processors_);
}

// ---------------------------------------------------------------------------------------
// The process's pool, striped locks and loader thread.

namespace {

HostPool& process_pool() {
  // Never destroyed: the workers end with the process.
  static HostPool* pool = new HostPool(host_thread_ops());
  return *pool;
}

struct alignas(64) Stripe {
  std::mutex lock;
};
Stripe g_stripes[64];
std::mutex g_pack_lock;

struct Loader {
  std::mutex handle_lock;  // the handle, its token and raised
  std::thread thread;
  bool held = false;
  uintptr_t token = 0;
  bool raised = false;
};
Loader g_loader;

}  // namespace

int32_t worker_count() { return process_pool().size(); }
void parallel_set_cap(int32_t n) { process_pool().set_cap(n); }
void parallel_for(int32_t count, ParallelRoutine routine, void* context) {
  process_pool().run(count, routine, context);
}
int32_t parallel_start(int32_t count, ParallelRoutine routine, void* context) {
  return process_pool().start(count, routine, context);
}
int32_t parallel_busy() { return process_pool().busy(); }
int32_t parallel_cancel() { return process_pool().cancel(); }
void parallel_finish() { process_pool().finish(); }

void host_stripe_lock(uint32_t key) { g_stripes[key & 63].lock.lock(); }
void host_stripe_unlock(uint32_t key) { g_stripes[key & 63].lock.unlock(); }
void host_pack_lock() { g_pack_lock.lock(); }
void host_pack_unlock() { g_pack_lock.unlock(); }

int32_t host_start_loader_thread(LoaderRoutine routine, void* data) {
  std::lock_guard<std::mutex> lk(g_loader.handle_lock);
  if (g_loader.held || routine == nullptr) return -1;
  const HostThreadOps& ops = host_thread_ops();
  std::promise<uintptr_t> token;
  std::future<uintptr_t> token_ready = token.get_future();
  g_loader.raised = false;
  try {
    g_loader.thread = std::thread([routine, data, &token, self = ops.thread_self] {
      token.set_value(self());
      routine(data);
    });
  } catch (const std::system_error&) {
    return -1;
  }
  g_loader.held = true;
  g_loader.token = token_ready.get();
  if (g_loader.token != 0) ops.thread_priority(g_loader.token, kThreadBelowNormal);
  return 0;
}

void host_loader_join() {
  // Only the main thread starts and joins, so held is stable here; the loader itself may
  // take the handle lock to change its priority, so the wait happens outside it.
  if (!g_loader.held) return;
  g_loader.thread.join();
  std::lock_guard<std::mutex> lk(g_loader.handle_lock);
  if (g_loader.token != 0) host_thread_ops().thread_release(g_loader.token);
  g_loader.token = 0;
  g_loader.held = false;
}

void host_loader_priority(int32_t raise) {
  const bool wanted = raise != 0;
  std::lock_guard<std::mutex> lk(g_loader.handle_lock);
  if (!g_loader.held || wanted == g_loader.raised) return;
  g_loader.raised = wanted;
  if (g_loader.token != 0) host_thread_ops().thread_priority(g_loader.token, wanted ? kThreadNormal : kThreadBelowNormal);
}

uintptr_t host_thread_start(LoaderRoutine routine, void* data) {
  if (routine == nullptr) return 0;
  try {
    return reinterpret_cast<uintptr_t>(new std::thread(routine, data));
  } catch (const std::system_error&) {
    return 0;
  }
}

void host_thread_join(uintptr_t thread) {
  if (thread == 0) return;
  auto* t = reinterpret_cast<std::thread*>(thread);
  t->join();
  delete t;
}

void host_sleep_short() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

HostThreadOps& host_thread_ops() {
  static HostThreadOps ops = host_thread_ops_default();
  return ops;
}
