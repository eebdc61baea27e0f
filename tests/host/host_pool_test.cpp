// The thread pool sized for chosen machines, its loops (every index once, on which
// threads), the asynchronous loop with cancel and finish, the speed-log accounting, the
// striped locks and the loader thread. Suites named Parallel/Concurrent also run under TSan.
#include "host/host_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/host_pool_impl.h"
#include "host/host_pool_platform.h"

namespace {

// The machine a test pool is built for, and what the pool did to thread priorities.
struct FakeMachine {
  std::optional<std::string> env;  // QOR64_THREADS, unset when empty optional
  std::atomic<int32_t> processors{8};
  std::atomic<uintptr_t> next_token{1000};
  std::mutex calls_lock;
  std::vector<std::pair<uintptr_t, int32_t>> priority_calls;
  std::vector<uintptr_t> released;

  std::vector<std::pair<uintptr_t, int32_t>> calls() {
    std::lock_guard<std::mutex> lk(calls_lock);
    return priority_calls;
  }
};
FakeMachine* g_machine = nullptr;

HostThreadOps fake_ops() {
  HostThreadOps ops{};
  ops.read_env = [](const char* name, char* buffer, uint32_t size) -> int32_t {
    if (std::strcmp(name, "QOR64_THREADS") != 0 || !g_machine->env) return -1;
    const std::string& v = *g_machine->env;
    if (v.size() < size) std::memcpy(buffer, v.c_str(), v.size() + 1);
    return static_cast<int32_t>(v.size());
  };
  ops.processor_count = [] { return g_machine->processors.load(); };
  ops.thread_self = [] { return g_machine->next_token.fetch_add(1); };
  ops.thread_priority = [](uintptr_t t, int32_t p) {
    std::lock_guard<std::mutex> lk(g_machine->calls_lock);
    g_machine->priority_calls.emplace_back(t, p);
  };
  ops.thread_release = [](uintptr_t t) {
    std::lock_guard<std::mutex> lk(g_machine->calls_lock);
    g_machine->released.push_back(t);
  };
  return ops;
}

class PoolFixture : public ::testing::Test {
 protected:
  PoolFixture() { g_machine = &machine; }
  ~PoolFixture() override {
    pool.reset();
    g_machine = nullptr;
  }
  HostPool& make_pool(std::optional<std::string> env, int32_t processors) {
    machine.env = std::move(env);
    machine.processors = processors;
    pool = std::make_unique<HostPool>(fake_ops());
    return *pool;
  }
  FakeMachine machine;
  std::unique_ptr<HostPool> pool;
};

// Counts how often each index ran and on which threads.
struct Tally {
  explicit Tally(int32_t n) : runs(static_cast<size_t>(n)) {}
  std::vector<std::atomic<int32_t>> runs;
  std::mutex lock;
  std::set<std::thread::id> threads;
  static void item(void* self, int32_t index) {
    auto* t = static_cast<Tally*>(self);
    t->runs[static_cast<size_t>(index)].fetch_add(1);
    std::lock_guard<std::mutex> lk(t->lock);
    t->threads.insert(std::this_thread::get_id());
  }
  bool each_once() const {
    return std::all_of(runs.begin(), runs.end(), [](const std::atomic<int32_t>& r) { return r.load() == 1; });
  }
};

// Items that block until the test opens the gate, counting how many have entered.
struct Gate {
  std::atomic<bool> open{false};
  std::atomic<int32_t> entered{0};
  std::atomic<int32_t> finished{0};
  static void item(void* self, int32_t) {
    auto* g = static_cast<Gate*>(self);
    g->entered.fetch_add(1);
    while (!g->open.load()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    g->finished.fetch_add(1);
  }
  void wait_entered(int32_t n) {
    while (entered.load() < n) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
};

using PoolSize = PoolFixture;

TEST_F(PoolSize, FromEnvironmentAndProcessors) {
  struct Case {
    std::optional<std::string> env;
    int32_t processors;
    int32_t size;
  };
  const Case cases[] = {
      {std::nullopt, 8, 7},           // processors - 1
      {std::nullopt, 4, 3},
      {std::nullopt, 1, 1},           // candidate 0
      {std::nullopt, 64, 32},
      {"", 8, 7},                     // empty counts as unset
      {"0", 8, 1},
      {"1", 8, 1},
      {"5", 8, 5},
      {"64", 8, 32},
      {"abc", 8, 1},                  // no digits
      {"  12x", 8, 12},               // blanks, then digits up to the first other character
      {"+3", 8, 3},
      {"-4", 8, 1},
      {"999999999999999", 8, 32},     // 15 characters: still read
      {"000000000000003", 8, 3},
      {"0000000000000003", 8, 7},     // 16 characters: ignored
      {"2                        ", 4, 3},
  };
  for (const Case& c : cases) {
    HostPool& p = make_pool(c.env, c.processors);
    EXPECT_EQ(p.size(), c.size) << "env " << (c.env ? "\"" + *c.env + "\"" : "unset") << ", " << c.processors
                                << " processors";
  }
}

TEST_F(PoolSize, FixedAfterTheFirstAnswer) {
  HostPool& p = make_pool("4", 8);
  EXPECT_EQ(p.size(), 4);
  machine.env = "9";
  EXPECT_EQ(p.size(), 4);
}

TEST(PoolProcess, WorkerCountIsStableAndInRange) {
  const int32_t n = worker_count();
  EXPECT_GE(n, 1);
  EXPECT_LE(n, 32);
  EXPECT_EQ(worker_count(), n);
}

using PoolParallel = PoolFixture;

TEST_F(PoolParallel, EveryIndexRunsExactlyOnce) {
  for (const char* env : {"2", "4", "8", "32"}) {
    HostPool& p = make_pool(env, 8);
    for (int32_t count : {2, 3, 7, 8, 9, 64, 1000, 100000}) {
      Tally tally(count);
      p.run(count, Tally::item, &tally);
      EXPECT_TRUE(tally.each_once()) << "size " << env << ", " << count << " items";
      EXPECT_LE(static_cast<int32_t>(tally.threads.size()), std::min(p.size(), 8)) << count << " items";
    }
    EXPECT_EQ(p.workers(), p.size() - 1);
  }
}

TEST_F(PoolParallel, PlacesBoundedByItemsProcessorsAndWorkers) {
  HostPool& big = make_pool("32", 4);
  Tally t100(100);
  big.run(100, Tally::item, &t100);
  EXPECT_EQ(big.workers(), 31);
  EXPECT_EQ(big.last_places(), 3);  // a 4-processor mask: at most 3 workers on one job
  EXPECT_EQ(big.processors_seen(), 4);
  EXPECT_LE(t100.threads.size(), 4u);

  HostPool& p = make_pool(std::nullopt, 8);
  Tally t3(3);
  p.run(3, Tally::item, &t3);
  EXPECT_EQ(p.last_places(), 2);  // count - 1: the caller takes part
  Tally t50(50);
  p.run(50, Tally::item, &t50);
  EXPECT_EQ(p.last_places(), 6);  // every worker of a 7-thread pool
  // The processor count is read afresh for each job.
  machine.processors = 3;
  Tally t20(20);
  p.run(20, Tally::item, &t20);
  EXPECT_EQ(p.last_places(), 2);
  EXPECT_EQ(p.processors_seen(), 3);
  EXPECT_TRUE(t3.each_once() && t50.each_once() && t20.each_once());
}

// A cap makes the pool answer and behave as one of that many threads, the caller counted; 0 lifts it.
TEST_F(PoolParallel, ACapBoundsTheSizeAndEveryLoopsThreads) {
  HostPool& p = make_pool("8", 16);
  p.set_cap(3);
  EXPECT_EQ(p.size(), 3);
  Tally t40(40);
  p.run(40, Tally::item, &t40);
  EXPECT_EQ(p.last_places(), 2);
  EXPECT_LE(t40.threads.size(), 3u);
  EXPECT_TRUE(t40.each_once());
  Gate started;
  started.open = true;
  ASSERT_EQ(p.start(40, Gate::item, &started), 0);
  EXPECT_EQ(p.last_places(), 2);
  p.finish();
  p.set_cap(1);
  EXPECT_EQ(p.size(), 1);
  EXPECT_EQ(p.start(40, Gate::item, &started), -1) << "a pool of one thread starts nothing";
  Tally serial(10);
  p.run(10, Tally::item, &serial);
  EXPECT_EQ(serial.threads.size(), 1u);
  p.set_cap(0);
  EXPECT_EQ(p.size(), 8);
  Tally t50(50);
  p.run(50, Tally::item, &t50);
  EXPECT_EQ(p.last_places(), 7) << "the workers made before the cap all take part again";
}

TEST_F(PoolParallel, SerialRunsStayOnTheCallerInOrder) {
  struct Order {
    std::vector<int32_t> seen;
    std::thread::id thread;
    bool same_thread = true;
    static void item(void* self, int32_t i) {
      auto* o = static_cast<Order*>(self);
      o->seen.push_back(i);
      o->same_thread = o->same_thread && std::this_thread::get_id() == o->thread;
    }
  };
  // Size 1, a single item, and a machine with one processor (no place for a worker).
  const std::pair<const char*, int32_t> machines[] = {{"1", 8}, {"8", 8}, {"8", 1}};
  for (const auto& [env, processors] : machines) {
    HostPool& p = make_pool(env, processors);
    const int32_t count = std::string(env) == "8" && processors == 8 ? 1 : 50;
    Order o;
    o.thread = std::this_thread::get_id();
    p.run(count, Order::item, &o);
    ASSERT_EQ(static_cast<int32_t>(o.seen.size()), count);
    EXPECT_TRUE(std::is_sorted(o.seen.begin(), o.seen.end()));
    EXPECT_TRUE(o.same_thread);
    if (std::string(env) == "1" || count == 1) {
      EXPECT_EQ(p.workers(), 0) << "the pool was not touched";
    }
  }
  // Nothing at all for an empty loop or a null routine.
  HostPool& p = make_pool("4", 8);
  Order o;
  p.run(0, Order::item, &o);
  p.run(-3, Order::item, &o);
  p.run(5, nullptr, &o);
  EXPECT_TRUE(o.seen.empty());
  EXPECT_EQ(p.workers(), 0);
}

TEST_F(PoolParallel, WaitingCallerRaisesWorkersAndRestoresThem) {
  HostPool& p = make_pool("3", 8);
  // Item 0 sleeps so that the caller, which usually claims it, or a worker, is still busy
  // while the other side waits; whatever the split, every raise is undone.
  struct Slow {
    static void item(void*, int32_t i) {
      if (i == 1) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  };
  for (int i = 0; i < 5; ++i) p.run(4, Slow::item, nullptr);
  std::map<uintptr_t, int32_t> last;
  for (const auto& [token, priority] : machine.calls()) last[token] = priority;
  for (const auto& [token, priority] : last) EXPECT_EQ(priority, kThreadNormal) << "worker " << token;
}

using PoolConcurrent = PoolFixture;

TEST_F(PoolConcurrent, StartedLoopCompletesAndIsAwaited) {
  HostPool& p = make_pool("4", 8);
  Tally tally(5000);
  ASSERT_EQ(p.start(5000, Tally::item, &tally), 0);
  EXPECT_EQ(p.last_places(), 3);  // every worker; the caller takes none
  p.finish();
  EXPECT_TRUE(tally.each_once());
  EXPECT_EQ(tally.threads.count(std::this_thread::get_id()), 0u);
  EXPECT_EQ(p.busy(), 0);
  EXPECT_EQ(p.cancel(), -1);  // collected

  // busy answers 1 while the items run and collects the loop once they are done.
  Gate gate;
  ASSERT_EQ(p.start(3, Gate::item, &gate), 0);
  gate.wait_entered(3);
  EXPECT_EQ(p.busy(), 1);
  gate.open = true;
  while (p.busy() == 1) std::this_thread::sleep_for(std::chrono::microseconds(200));
  EXPECT_EQ(gate.finished.load(), 3);
  EXPECT_EQ(p.cancel(), -1);
}

// The caller takes no item of a started loop: on a one-processor mask one worker takes them all
// (a loop of the caller's own still runs serially there), so a started loop is never refused for
// the machine's size, only for a pool without workers.
TEST_F(PoolConcurrent, StartedLoopOnOneProcessorTakesOneWorker) {
  HostPool& lonely = make_pool("4", 1);
  Tally started(300);
  ASSERT_EQ(lonely.start(300, Tally::item, &started), 0);
  EXPECT_EQ(lonely.last_places(), 1);
  lonely.finish();
  EXPECT_TRUE(started.each_once());
  EXPECT_EQ(started.threads.size(), 1u);
  EXPECT_EQ(started.threads.count(std::this_thread::get_id()), 0u);
  Tally serial(40);
  lonely.run(40, Tally::item, &serial);
  EXPECT_EQ(lonely.last_places(), 1);  // unchanged: the loop was not posted
  EXPECT_TRUE(serial.each_once());
  EXPECT_EQ(serial.threads.count(std::this_thread::get_id()), 1u);
  EXPECT_EQ(serial.threads.size(), 1u);
  // Two processors: still one worker for either kind of loop.
  machine.processors = 2;
  Tally two(300);
  ASSERT_EQ(lonely.start(300, Tally::item, &two), 0);
  EXPECT_EQ(lonely.last_places(), 1);
  lonely.finish();
  EXPECT_TRUE(two.each_once());
}

TEST_F(PoolConcurrent, StartRefusals) {
  Tally tally(10);
  HostPool& one = make_pool("1", 8);
  EXPECT_EQ(one.start(10, Tally::item, &tally), -1);
  HostPool& p = make_pool("4", 8);
  EXPECT_EQ(p.start(0, Tally::item, &tally), -1);
  EXPECT_EQ(p.start(10, nullptr, &tally), -1);
  EXPECT_EQ(p.busy(), 0);
  p.finish();  // nothing to wait for
  EXPECT_TRUE(std::all_of(tally.runs.begin(), tally.runs.end(), [](auto& r) { return r.load() == 0; }));
}

TEST_F(PoolConcurrent, CancelReturnsTheClaimedItemsAndFinishWaitsForThem) {
  HostPool& p = make_pool("4", 8);
  Gate gate;
  ASSERT_EQ(p.start(1000, Gate::item, &gate), 0);
  // Each of the three workers claims one item and blocks in it, so exactly three are claimed.
  gate.wait_entered(3);
  EXPECT_EQ(p.cancel(), 3);
  EXPECT_EQ(p.busy(), 1);
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gate.open = true;
  });
  p.finish();
  opener.join();
  EXPECT_EQ(gate.finished.load(), 3);
  EXPECT_EQ(gate.entered.load(), 3);
  EXPECT_EQ(p.busy(), 0);
  // Finishing lifted the workers while it waited and put them back after.
  const auto calls = machine.calls();
  const auto raised = std::count_if(calls.begin(), calls.end(), [](auto& c) { return c.second == kThreadAboveNormal; });
  EXPECT_EQ(raised, 3);
  ASSERT_EQ(calls.size(), 6u);
  for (size_t i = 3; i < 6; ++i) EXPECT_EQ(calls[i].second, kThreadNormal);

  // A cancel after every item was claimed gives the whole count.
  Tally tally(50);
  ASSERT_EQ(p.start(50, Tally::item, &tally), 0);
  while (p.busy() == 1) std::this_thread::sleep_for(std::chrono::microseconds(200));
  EXPECT_EQ(p.cancel(), -1);  // busy collected it
  ASSERT_EQ(p.start(50, Tally::item, &tally), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const int32_t claimed = p.cancel();
  p.finish();
  EXPECT_GE(claimed, 0);
  EXPECT_LE(claimed, 50);
  int32_t total = 0;
  for (auto& r : tally.runs) total += r.load();
  EXPECT_EQ(total, 50 + claimed);
}

TEST_F(PoolConcurrent, LoopWaitsForAnUncollectedStartedLoop) {
  HostPool& p = make_pool("4", 8);
  Gate gate;
  ASSERT_EQ(p.start(3, Gate::item, &gate), 0);
  gate.wait_entered(3);
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gate.open = true;
  });
  Tally tally(100);
  p.run(100, Tally::item, &tally);
  opener.join();
  EXPECT_EQ(gate.finished.load(), 3);  // done before the new loop was posted
  EXPECT_TRUE(tally.each_once());
  EXPECT_EQ(p.cancel(), -1);
}

// The speed-log reports of loops and waits.
struct Report {
  uint64_t take_us, wait_us;
  int32_t items, places, processors;
};
std::vector<Report> g_reports;
void record_report(uint64_t take, uint64_t wait, int32_t items, int32_t places, int32_t processors) {
  g_reports.push_back({take, wait, items, places, processors});
}

TEST_F(PoolParallel, SpeedLogReportsRunsAndJoins) {
  g_reports.clear();
  host_pool_routines = HostPoolRoutines{.speed_log = record_report};
  HostPool& p = make_pool("4", 6);
  Tally serial(1);
  p.run(1, Tally::item, &serial);
  Tally wide(200);
  p.run(200, Tally::item, &wide);
  Tally started(40);
  ASSERT_EQ(p.start(40, Tally::item, &started), 0);
  p.finish();
  p.finish();  // nothing running: no report
  host_pool_routines = HostPoolRoutines{};
  Tally quiet(10);
  p.run(10, Tally::item, &quiet);

  ASSERT_EQ(g_reports.size(), 3u);
  EXPECT_EQ(g_reports[0].items, 1);
  EXPECT_EQ(g_reports[0].places, 0);
  EXPECT_EQ(g_reports[0].processors, 0);  // no job posted yet
  EXPECT_EQ(g_reports[1].items, 200);
  EXPECT_EQ(g_reports[1].places, 3);
  EXPECT_EQ(g_reports[1].processors, 6);
  EXPECT_EQ(g_reports[2].take_us, 0u);
  EXPECT_EQ(g_reports[2].items, 0);
  EXPECT_EQ(g_reports[2].places, -1);
  EXPECT_EQ(g_reports[2].processors, 6);
}

TEST(PoolConcurrentLocks, StripesAndPackLockExclude) {
  // Keys 5 and 69 share stripe 5; 6 has its own. Plain counters: TSan sees any overlap.
  int64_t stripe5 = 0, stripe6 = 0, pack = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        const uint32_t key = (t & 1) ? 5u : 69u;
        host_stripe_lock(key);
        ++stripe5;
        host_stripe_unlock(key);
        host_stripe_lock(6u + 64u * static_cast<uint32_t>(t));
        ++stripe6;
        host_stripe_unlock(6u + 64u * static_cast<uint32_t>(t));
        host_pack_lock();
        ++pack;
        host_pack_unlock();
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(stripe5, 12000);
  EXPECT_EQ(stripe6, 12000);
  EXPECT_EQ(pack, 12000);
}

TEST(PoolConcurrentProcess, ProcessPoolRunsLoopsAndStartedLoops) {
  Tally tally(4096);
  parallel_for(4096, Tally::item, &tally);
  EXPECT_TRUE(tally.each_once());
  Tally started(512);
  if (parallel_start(512, Tally::item, &started) == 0) {
    parallel_finish();
  } else {
    // A one-thread pool refuses; the caller runs the items itself.
    parallel_for(512, Tally::item, &started);
  }
  EXPECT_TRUE(started.each_once());
  EXPECT_EQ(parallel_busy(), 0);
}

// The loader thread, with the priority routine of the process table watched.
class LoaderConcurrent : public ::testing::Test {
 protected:
  LoaderConcurrent() : saved_(host_thread_ops()) {
    g_machine = &machine;
    HostThreadOps ops = fake_ops();
    host_thread_ops() = ops;
  }
  ~LoaderConcurrent() override {
    host_loader_join();
    host_thread_ops() = saved_;
    g_machine = nullptr;
  }
  FakeMachine machine;

 private:
  HostThreadOps saved_;
};

TEST_F(LoaderConcurrent, SecondStartRefusedUntilJoined) {
  std::atomic<int32_t> runs{0};
  auto routine = [](void* data) { static_cast<std::atomic<int32_t>*>(data)->fetch_add(1); };
  EXPECT_EQ(host_start_loader_thread(nullptr, &runs), -1);
  ASSERT_EQ(host_start_loader_thread(routine, &runs), 0);
  while (runs.load() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  // The first loader has ended, but it is still held until joined.
  EXPECT_EQ(host_start_loader_thread(routine, &runs), -1);
  host_loader_join();
  EXPECT_EQ(runs.load(), 1);
  host_loader_join();  // nothing held
  ASSERT_EQ(host_start_loader_thread(routine, &runs), 0);
  host_loader_join();
  EXPECT_EQ(runs.load(), 2);
  const auto calls = machine.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].second, kThreadBelowNormal);
  EXPECT_EQ(calls[1].second, kThreadBelowNormal);
  EXPECT_NE(calls[0].first, calls[1].first);
  EXPECT_EQ(machine.released.size(), 2u);
}

TEST_F(LoaderConcurrent, PriorityChangesOnlyWhenHeldAndDifferent) {
  std::atomic<bool> stop{false};
  auto routine = [](void* data) {
    while (!static_cast<std::atomic<bool>*>(data)->load()) host_sleep_short();
  };
  host_loader_priority(1);  // no thread: nothing
  ASSERT_EQ(host_start_loader_thread(routine, &stop), 0);
  host_loader_priority(0);  // already below normal
  host_loader_priority(1);
  host_loader_priority(1);
  host_loader_priority(0);
  stop = true;
  host_loader_join();
  host_loader_priority(1);  // forgotten: nothing
  std::vector<int32_t> levels;
  for (const auto& c : machine.calls()) levels.push_back(c.second);
  EXPECT_EQ(levels, (std::vector<int32_t>{kThreadBelowNormal, kThreadNormal, kThreadBelowNormal}));
}

}  // namespace
