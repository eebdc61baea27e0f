// The virtual clock, the timer-chip tick arithmetic, GetTickCount and the 16 timers. Nothing
// here reads the host's time: the game's time moves only through w16_advance_clock.
#include "w16/kernel/w16_clock.h"

#include "present/present_routines.h"
#include "w16/gdi/w16_screen.h"
#include "w16/user/w16_input.h"

namespace {

constexpr uint64_t kPitHz = 1193182;
constexpr uint64_t kPitUsPerTickScaled = 65536000000ull;  // 65,536 x 1,000,000

struct ClockState {
  uint64_t us;
  uint32_t tick_offset_ms;
  uint16_t next_auto_id;
  W16Timer timers[kW16TimerCount];
};

ClockState g_clock{0, 0, 2, {}};

// Moves in steps of one tick, about 54.9 ms: 1 tick gives 54, 2 give 109, 3 give 164. Scaling the
// whole count at once keeps the rounding from adding up.
uint32_t tick_count_of(uint64_t us) {
  const uint64_t ticks = static_cast<uint32_t>(w16_us_to_ticks(us));
  return static_cast<uint32_t>(ticks * 54925u / 1000u) + g_clock.tick_offset_ms;
}

W16Timer* find_active(uint16_t window, uint16_t id) {
  for (W16Timer& t : g_clock.timers) {
    if (t.active && t.window == window && t.id == id) return &t;
  }
  return nullptr;
}

}  // namespace

uint64_t w16_virtual_us() { return g_clock.us; }

// The count first reaches 1 at 54,926 us. The product fits in 64 bits up to about 1.5e13 us,
// roughly 178 days of virtual time.
uint64_t w16_us_to_ticks(uint64_t us) { return us * kPitHz / kPitUsPerTickScaled; }

// Rounds up, so 54 ms is 1 tick and 55 ms is 2. The floor of 1 for 0 ms matters because
// w16_advance_clock divides by the period.
uint32_t w16_ms_to_ticks(uint16_t ms) {
  const uint64_t ticks = (static_cast<uint64_t>(ms) * kPitHz + 65535999u) / 65536000u;
  return ticks == 0 ? 1u : static_cast<uint32_t>(ticks);
}

uint32_t w16_sixtieths_to_ms(uint16_t sixtieths) { return (static_cast<uint32_t>(sixtieths) * 1000u + 59u) / 60u; }

void w16_advance_clock(uint64_t us) {
  const uint32_t old_ticks = static_cast<uint32_t>(w16_us_to_ticks(g_clock.us));
  g_clock.us += us;
  const uint32_t now = static_cast<uint32_t>(w16_us_to_ticks(g_clock.us));
  // SetTimer puts due ticks after the current one, so no timer can fall due while the tick stands
  // still.
  if (now == old_ticks) return;
  for (W16Timer& t : g_clock.timers) {
    if (!t.active || t.due_tick > now) continue;
    t.fired = 1;
    // The next due tick stays on the timer's own grid: the first grid point after now.
    t.due_tick = now + t.period_ticks - (now - t.due_tick) % t.period_ticks;
  }
}

uint32_t w16_tick_count() { return tick_count_of(g_clock.us); }
uint32_t w16_ticks_now() { return static_cast<uint32_t>(w16_us_to_ticks(g_clock.us)); }
uint32_t w16_tick_base() { return g_clock.tick_offset_ms; }

uint32_t w16_active_timer_count() {
  uint32_t n = 0;
  for (const W16Timer& t : g_clock.timers) n += t.active ? 1u : 0u;
  return n;
}

uint32_t GetTickCount() {
  w16_input_pump(2);
  w16_flush_screen(0);
  present_routines.frame_tick();
  // Read before the 50 us are added, so this call's cost shows only in later values. That cost
  // lets a loop that polls GetTickCount see time move.
  const uint32_t value = w16_tick_count();
  w16_advance_clock(50);
  return value;
}

uint16_t SetTimer(uint16_t window, uint16_t id, uint16_t elapse_ms, FarPtr timer_proc) {
  W16Timer* t = window != 0 ? find_active(window, id) : nullptr;
  if (t == nullptr) {
    for (W16Timer& e : g_clock.timers) {
      if (!e.active) {
        t = &e;
        break;
      }
    }
    if (t == nullptr) return 0;
    // KillTimer leaves the flag as it was on a freed entry, so without this a new timer could fire
    // at once. A timer set again under the same pair keeps a pending fire.
    t->fired = 0;
    if (window == 0) {
      id = g_clock.next_auto_id;
      // Automatic ids are even and go from 0xFFFE back to 2, so 0 stays the failure result.
      g_clock.next_auto_id = g_clock.next_auto_id == 0xFFFE ? 2 : static_cast<uint16_t>(g_clock.next_auto_id + 2);
    }
  }
  t->active = 1;
  t->window = window;
  t->id = id;
  t->procedure = timer_proc;
  t->period_ticks = w16_ms_to_ticks(elapse_ms);
  t->due_tick = w16_ticks_now() + t->period_ticks;
  return id;
}

int16_t KillTimer(uint16_t window, uint16_t id) {
  W16Timer* t = find_active(window, id);
  if (t == nullptr) return 0;
  t->active = 0;
  return 1;
}

const W16Timer* w16_find_timer(uint16_t window, uint16_t id) { return find_active(window, id); }

int32_t w16_take_timer(int32_t any_window, uint16_t window_argument, W16TimerFilter filter, W16TimerFire* out,
                       int32_t remove) {
  // Table order decides between several fired timers, not which one fell due first.
  for (W16Timer& t : g_clock.timers) {
    if (!t.active || !t.fired) continue;
    if (!any_window && (filter == nullptr || !filter(window_argument, t.window))) continue;
    if (out) *out = W16TimerFire{t.window, t.id, t.procedure};
    if (remove) t.fired = 0;
    return 1;
  }
  return 0;
}

void w16_kill_window_timers(uint16_t window) {
  if (window == 0) return;
  for (W16Timer& t : g_clock.timers) {
    if (t.active && t.window == window) t.active = 0;
  }
}

void w16_clock_reset(uint32_t tick_offset_ms) {
  g_clock = ClockState{};
  g_clock.tick_offset_ms = tick_offset_ms;
  // ClockState{} alone would leave 0 here, and SetTimer would hand that out as an id.
  g_clock.next_auto_id = 2;
}

uint32_t w16_clock_save(uint8_t* buffer, uint32_t length) {
  uint32_t pos = 0;
  auto put = [&](uint64_t value, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; ++i, ++pos) {
      if (pos < length) buffer[pos] = static_cast<uint8_t>(value >> (8 * i));
    }
  };
  put(g_clock.us, 8);
  put(g_clock.tick_offset_ms, 4);
  put(g_clock.next_auto_id, 4);
  for (const W16Timer& t : g_clock.timers) {
    put(t.active, 1);
    put(t.fired, 1);
    put(t.window, 2);
    // From here on a freed entry's fields go out as 0; its window and fired flag go out as they
    // stand.
    put(t.active ? t.id : 0u, 4);
    put(t.active ? t.procedure : 0u, 4);
    put(t.active ? t.period_ticks : 0u, 4);
    put(t.active ? t.due_tick : 0u, 4);
  }
  return pos < length ? pos : length;
}
