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
  bool stream_stopped = false;          // this pause stopped the audio stream (main thread only)
  bool effects_stopped = false;         // this pause stopped the sound-effect device
};
ClockState g_clock;

// All accesses are sequentially consistent: pauses are rare, and the total order makes the
// sequence check sound without fences (which ThreadSanitizer cannot follow).
struct Snapshot {
  int32_t depth;
  uint64_t frozen_us;
  uint64_t origin_us;
  uint64_t counter_us;  // read inside the same window, so the clock is never torn across a pause
};

Snapshot read_snapshot() {
  for (;;) {
    uint32_t before = g_clock.seq.load();
    if (before & 1u) continue;
    Snapshot s{g_clock.depth.load(), g_clock.frozen_us.load(), g_clock.origin_us.load(),
               host_platform().counter_us()};
    if (g_clock.seq.load() == before) return s;
  }
}

void write_begin() { g_clock.seq.fetch_add(1); }
void write_end() { g_clock.seq.fetch_add(1); }
}  // namespace

uint64_t host_clock_us() {
  Snapshot s = read_snapshot();
  if (s.depth > 0) return s.frozen_us - s.origin_us;
  return s.counter_us - s.origin_us;
}

void host_pause() {
  write_begin();
  int32_t depth = g_clock.depth.load();
  g_clock.depth.store(depth + 1);
  if (depth == 0) g_clock.frozen_us.store(host_platform().counter_us());
  write_end();
  if (depth != 0) return;
  g_clock.pause_count.fetch_add(1);
  g_clock.stream_stopped = host_hook_routines.pause_stream();
  g_clock.effects_stopped = host_hook_routines.pause_effects();
}

void host_resume() {
  int32_t depth = g_clock.depth.load();
  if (depth <= 0) return;
  write_begin();
  g_clock.depth.store(depth - 1);
  if (depth == 1) {
    uint64_t now = host_platform().counter_us();
    g_clock.origin_us.store(g_clock.origin_us.load() + (now - g_clock.frozen_us.load()));
  }
  write_end();
  if (depth != 1) return;
  // Only what this pause stopped starts again: an output the host had paused itself stays so.
  if (g_clock.stream_stopped) host_hook_routines.resume_stream();
  if (g_clock.effects_stopped) host_hook_routines.resume_effects();
  g_clock.stream_stopped = false;
  g_clock.effects_stopped = false;
}

uint64_t host_clock_origin() {
  Snapshot s = read_snapshot();
  if (s.depth > 0) return s.origin_us + (s.counter_us - s.frozen_us);
  return s.origin_us;
}

uint32_t host_pause_count() { return g_clock.pause_count.load(); }

int32_t host_clock_paused() { return g_clock.depth.load() > 0 ? 1 : 0; }
