// The host clock: the performance counter less every completed pause, frozen while paused.
// The main thread alone pauses and resumes; pool workers and the loader thread read, so the
// state sits behind a sequence lock of atomics and a reader never sees a torn update.
#include "host/host_api.h"
#include "host/host_platform.h"

#include <atomic>

namespace {
struct ClockState {
  std::atomic<uint32_t> seq{0};         // odd while the main thread is changing the fields
  std::atomic<int32_t> depth{0};        // pause depth, 0 when running
  std::atomic<uint64_t> frozen_us{0};   // counter when the outermost pause began
  std::atomic<uint64_t> origin_us{0};   // grows by the length of every completed pause
  std::atomic<uint32_t> pause_count{0};
  bool audio_stopped = false;           // main thread only
};
ClockState g_clock;

struct Snapshot {
  int32_t depth;
  uint64_t frozen_us;
  uint64_t origin_us;
};

Snapshot read_snapshot() {
  for (;;) {
    uint32_t before = g_clock.seq.load(std::memory_order_acquire);
    if (before & 1u) continue;
    Snapshot s{g_clock.depth.load(std::memory_order_relaxed), g_clock.frozen_us.load(std::memory_order_relaxed),
               g_clock.origin_us.load(std::memory_order_relaxed)};
    std::atomic_thread_fence(std::memory_order_acquire);
    if (g_clock.seq.load(std::memory_order_relaxed) == before) return s;
  }
}

void write_begin() {
  g_clock.seq.fetch_add(1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
}
void write_end() { g_clock.seq.fetch_add(1, std::memory_order_release); }
}  // namespace

uint64_t host_clock_us() {
  Snapshot s = read_snapshot();
  if (s.depth > 0) return s.frozen_us - s.origin_us;
  return host_platform().counter_us() - s.origin_us;
}

void host_pause() {
  int32_t depth = g_clock.depth.load(std::memory_order_relaxed);
  if (depth > 0) {
    write_begin();
    g_clock.depth.store(depth + 1, std::memory_order_relaxed);
    write_end();
    return;
  }
  uint64_t now = host_platform().counter_us();
  write_begin();
  g_clock.frozen_us.store(now, std::memory_order_relaxed);
  g_clock.depth.store(1, std::memory_order_relaxed);
  write_end();
  g_clock.pause_count.fetch_add(1, std::memory_order_relaxed);
  g_clock.audio_stopped = false;
  if (HostExitHooks& h = host_exit_hooks(); h.pause_audio) h.pause_audio(true, &g_clock.audio_stopped);
}

void host_resume() {
  int32_t depth = g_clock.depth.load(std::memory_order_relaxed);
  if (depth <= 0) return;
  if (depth > 1) {
    write_begin();
    g_clock.depth.store(depth - 1, std::memory_order_relaxed);
    write_end();
    return;
  }
  uint64_t now = host_platform().counter_us();
  uint64_t frozen = g_clock.frozen_us.load(std::memory_order_relaxed);
  write_begin();
  g_clock.origin_us.store(g_clock.origin_us.load(std::memory_order_relaxed) + (now - frozen),
                          std::memory_order_relaxed);
  g_clock.depth.store(0, std::memory_order_relaxed);
  write_end();
  if (g_clock.audio_stopped) {
    HostExitHooks& h = host_exit_hooks();
    bool ignored = false;
    if (h.pause_audio) h.pause_audio(false, &ignored);
    g_clock.audio_stopped = false;
  }
}

uint64_t host_clock_origin() {
  Snapshot s = read_snapshot();
  if (s.depth > 0) return s.origin_us + (host_platform().counter_us() - s.frozen_us);
  return s.origin_us;
}

uint32_t host_pause_count() { return g_clock.pause_count.load(std::memory_order_relaxed); }
