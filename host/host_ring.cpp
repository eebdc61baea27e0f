// The host event ring and what runs around it: delivery of a translated batch with its capture
// request and host action, the taking end for the Win16 layer's input pump, the pacing wait and
// the modal loop of a presentation's saved-game screen. The system's side (pump, waits, capture,
// the window's own services) sits behind host_ring_ops.
#include "host/host_ring.h"

#include "host/host_api.h"
#include "host/host_file_dialog.h"
#include "host/host_native_menu.h"
#include "host/host_pace.h"
#include "host/host_platform.h"
#include "host/host_translate.h"
#include "host/host_window.h"
#include "host/host_window_choice.h"
#include "host/native/nw_menu.h"
#include "host/native/nw_scroll.h"
#include "host/native/nw_table.h"
#include "present/present_routines.h"
#include "zoom/zoom_routines.h"

namespace {
// What the speed log follows a press by, kept beside its event while the log is open.
struct RingStamps {
  uint64_t queued;    // host clock when the ring took it
  uint64_t received;  // estimate of when the system got it
  uint64_t age;       // microseconds it waited in the system's queue; all ones when negative
  uint64_t origin;    // the host clock's pause total then
  bool stamped;       // false when the log was shut at the push: the others are stale
};

struct Ring {
  InputEvent slots[kHostRingSlots];
  RingStamps stamps[kHostRingSlots];
  int32_t read = 0;
  int32_t write = 0;
  uint32_t drops = 0;
};
Ring g_ring;

// The pump's sample for the speed log goes out at most once a second.
struct PumpSample {
  bool taken = false;
  uint64_t at = 0;
};
PumpSample g_sample;

// A game that reads the clock in a loop pops dozens of times a millisecond, and every pass over
// the system's queue is a call into the system (under Wine a round trip to its server): the queue
// is looked at again only once the counter has moved on by kHostPopPumpEveryUs. It is the raw
// counter, not the host clock, which stands still during a pause. Input waits at most that long
// more; the pacing wait still wakes on it at once.
struct PopPump {
  bool done = false;
  uint64_t at = 0;
};
PopPump g_pop_pump;

// The speed log's kind of a press: 1 a key, 2 a button; 0 for what it does not follow.
uint8_t press_kind(uint8_t event_kind) {
  if (event_kind == kInputKeyDown) return 1;
  if (event_kind == kInputLeftDown || event_kind == kInputRightDown) return 2;
  return 0;
}

void stamp(RingStamps& s) {
  const uint64_t now = host_clock_us();
  const int64_t age = host_ring_ops().message_age_us();
  s.queued = now;
  // A message older than a second says more about a stalled queue than about the press.
  s.received = age >= 0 && age < 1'000'000 && static_cast<uint64_t>(age) < now ? now - static_cast<uint64_t>(age) : now;
  s.age = age >= 0 ? static_cast<uint64_t>(age) : ~0ull;
  s.origin = host_clock_origin();
  s.stamped = true;
}

// The ring's oldest event; a press the game takes while the speed log is open starts its latency.
int32_t take_followed(InputEvent* out) {
  if (g_ring.read == g_ring.write) return 0;
  const RingStamps s = g_ring.stamps[g_ring.read];
  const int32_t taken = host_event_ring_take(out);
  const uint8_t kind = press_kind(out->kind);
  if (kind != 0 && s.stamped && present_routines.speed_log_on()) {
    present_routines.speed_log_input_begin(kind, s.received, s.queued, host_clock_us(), static_cast<int64_t>(s.age),
                                           s.origin);
  }
  return taken;
}

void take_capture(int32_t request) {
  if (request == 1 || request == 2) host_ring_ops().capture(request);
}

void carry_out(const InputBatch& batch) {
  switch (batch.action) {
    case kHostActionFullScreen:
      host_ring_ops().toggle_full_screen();
      host_settings_save_now();
      break;
    case kHostActionNextStyle:
      host_switch_style(-1);
      break;
    case kHostActionZoomIn:
    case kHostActionZoomOut:
    case kHostActionZoomNormal:
      if (zoom_routines.command(batch.action, batch.steps, batch.anchored, batch.anchor_x, batch.anchor_y) != 0) break;
      host_ring_ops().refresh_system_menu();
      if (host_notify_slots().map_zoom != nullptr) host_notify_slots().map_zoom(zoom_routines.level());
      break;
    case kHostActionExit:
      host_ring_ops().exit_request(1);
      break;
    default:
      break;
  }
}

// Events set aside by the saved-game screen's loop: those the screen did not take and the close
// request that ended it, pushed back for the game when the screen is gone.
struct SideList {
  InputEvent events[kHostRingSlots - 1];
  int32_t count = 0;
  void add(const InputEvent& e) {
    if (count < kHostRingSlots - 1) events[count++] = e;
  }
};
SideList g_side;
}  // namespace

void host_event_ring_push(const InputEvent& event) {
  const int32_t next = (g_ring.write + 1) % kHostRingSlots;
  const bool logged = present_routines.speed_log_on() != 0;
  if (next == g_ring.read) {
    if (g_ring.drops++ == 0) host_log("host input dropped: the event ring is full");
    const uint8_t kind = press_kind(event.kind);
    if (logged && kind != 0) present_routines.speed_log_input_dropped(kind, host_clock_us());
    return;
  }
  g_ring.slots[g_ring.write] = event;
  if (logged) {
    stamp(g_ring.stamps[g_ring.write]);
  } else {
    g_ring.stamps[g_ring.write].stamped = false;
  }
  g_ring.write = next;
}

int32_t host_event_ring_take(InputEvent* out) {
  if (g_ring.read == g_ring.write) return 0;
  *out = g_ring.slots[g_ring.read];
  g_ring.read = (g_ring.read + 1) % kHostRingSlots;
  return 1;
}

int32_t host_event_ring_count() { return (g_ring.write - g_ring.read + kHostRingSlots) % kHostRingSlots; }
uint32_t host_event_ring_drops() { return g_ring.drops; }

void host_event_ring_reset() {
  g_ring.read = 0;
  g_ring.write = 0;
  g_ring.drops = 0;
  g_sample = PumpSample{};
  g_pop_pump = PopPump{};
}

namespace {
// The native game menu and the host's native scroll bars follow w16 before each pass.
void native_refresh() {
  nw_menu_sync();
  nw_scroll_sync();
}
}  // namespace

void host_deliver_input(const InputBatch* batch) {
  for (int32_t i = 0; i < batch->count; ++i) host_event_ring_push(batch->events[i]);
  take_capture(batch->capture);
  carry_out(*batch);
}

int32_t host_event_ring_pop(InputEvent* out) {
  native_refresh();
  const uint64_t now = host_platform().counter_us();
  if (!g_pop_pump.done || now - g_pop_pump.at >= kHostPopPumpEveryUs) {
    g_pop_pump = PopPump{true, now};
    pump_host_messages();
  }
  host_window_choice_upkeep();
  return take_followed(out);
}

void host_pace_wait(uint64_t target_us) {
  for (;;) {
    const uint64_t now = host_clock_us();
    if (now + 500 >= target_us || host_event_ring_count() > 0 || host_clock_paused()) return;
    const int32_t timed_out = host_ring_ops().wait(target_us - now);
    if (present_routines.speed_log_on()) {
      const uint64_t after = host_clock_us();
      present_routines.speed_log_add_wait(after > now ? after - now : 0);
      present_routines.speed_log_poll_mark(after, 1);
    }
    // A wait that ended on its time was not woken by the queue: what came at that very moment
    // the game's next pump takes, as it takes what comes a moment later. Each pass is a round
    // trip to the system's server, in an idle game's loop a thousand a second.
    if (timed_out == 0) pump_host_messages();
  }
}

void host_ring_install() {
  host_input_routines.pop = host_event_ring_pop;
  host_pace_routines.wait = host_pace_wait;
}

void host_exit_request_least(int32_t) {
  if (host_modal_depth() == 0) host_exit(0);
}

void pump_host_messages() {
  if (present_routines.speed_log_on()) {
    const uint64_t now = host_clock_us();
    present_routines.speed_log_poll_mark(now, 0);
    if (!g_sample.taken || now > g_sample.at + 999'999) {
      g_sample.taken = true;
      g_sample.at = now;
      present_routines.speed_log_sample(now, host_ring_ops().thread_cpu_us(), host_back_buffer.width,
                                        host_back_buffer.height);
    }
  }
  // A failed native-window mode gives native windows back to the window choice.
  if (nw_take_failed()) host_withdraw_native_windows();
  // The system's menu loop takes the queue itself: input taken here would never reach the menu.
  if (host_native_menu_open()) return;
  host_ring_ops().pump();
}
uint64_t host_qpc_us() { return host_ring_ops().qpc_us(); }

int32_t host_file_screen_loop(int32_t mode, char* name_out) {
  if (present_routines.startup_start(mode) == 0) return -1;
  host_modal_enter();
  if (present_routines.startup_is_native() == 0) {
    // The DOS engine's screen reads the keyboard itself: the game must not keep keys down meanwhile.
    static InputBatch batch;
    host_release_all_keys(&batch);
    host_deliver_input(&batch);
  }
  g_side.count = 0;
  InputEvent e;
  while (host_event_ring_take(&e)) {
    if (present_routines.startup_prefilter(&e) == 0) g_side.add(e);
  }
  present_routines.startup_hold_keys();

  int32_t result = 0;
  for (;;) {
    if (present_routines.startup_finish() == 2) {
      result = -1;
      break;
    }
    native_refresh();
    pump_host_messages();
    host_window_choice_upkeep();
    if (!take_followed(&e)) {
      host_ring_ops().wait_ms(16);
      if (present_routines.speed_log_on()) present_routines.speed_log_poll_mark(host_clock_us(), 1);
      continue;
    }
    if (e.kind == kInputClose) {
      g_side.add(e);
      result = 0;
      break;
    }
    const int32_t fed = present_routines.startup_feed(&e, name_out);
    if (fed == 1) {
      name_out[12] = 0;
      // A name chosen on the screen counts as confirmed: the replace question after it must not ask.
      if (mode != 0) host_remember_saved_name(name_out);
      result = 1;
      break;
    }
    if (fed == -1) {
      result = 0;
      break;
    }
  }

  present_routines.startup_finish();
  const int32_t native = present_routines.startup_is_native();
  while (host_event_ring_take(&e)) {
    if (native != 0 && e.kind == kInputKeyUp) present_routines.startup_prefilter(&e);
  }
  present_routines.startup_end();
  // Whatever ending the screen queued belongs to the screen too: the game never sees it.
  while (host_event_ring_take(&e)) {
  }
  for (int32_t i = 0; i < g_side.count; ++i) host_event_ring_push(g_side.events[i]);
  g_side.count = 0;
  host_modal_leave();
  return result;
}

HostRingOps& host_ring_ops() {
  static HostRingOps ops = host_ring_ops_default();
  return ops;
}

namespace {
void* g_window = nullptr;
}
void host_input_attach_window(void* window) { g_window = window; }
void* host_input_window() { return g_window; }
