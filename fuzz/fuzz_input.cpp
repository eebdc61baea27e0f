// Fuzzes input translation, the pump and message retrieval: random InputEvent streams go through
// the host ring and the pump into the queue, between clock moves, posts, snapshots, entries taken
// out again and PeekMessage calls (some followed by TranslateMessage and DispatchMessage) over
// three top-level windows. After every step the queue must keep its shape: at most 120 entries,
// posted ones first, raw mouse input unaddressed with its position in lParam, nothing left
// half-routed, a snapshot of exactly the bytes asked; a message taken passes the filter asked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <vector>

#include "host/host_input.h"
#include "host/host_pace.h"
#include "host/host_platform.h"
#include "machine/vm_blocks.h"
#include "machine/vm_regs.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_screen.h"
#include "w16/kernel/w16_clock.h"
#include "w16/kernel/w16_platform.h"
#include "w16/user/w16_input.h"
#include "w16/user/w16_menu_track.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_queue.h"
#include "w16/user/w16_window.h"
#include "w16/w16_adapters.h"

#include "fuzz_bytes.h"

namespace {

using Input = FuzzBytes;

uint64_t g_host_us = 0;
std::deque<InputEvent> g_ring;
uint16_t g_active = 0;
uint16_t g_dialog = 0;

void input_check(bool ok) {
  if (!ok) std::abort();
}

void install_input_once() {
  static bool done = false;
  if (done) return;
  done = true;
  HostPlatformOps& ops = host_platform();
  ops.counter_us = [] { return g_host_us; };
  ops.debug_output = [](const char*) {};
  host_input_routines.pop = [](InputEvent* out) -> int32_t {
    if (g_ring.empty()) {
      // The stream is over, but a modal loop it started (moving, sizing, a menu, a scroll bar)
      // waits for a release or an Escape the stream never sent: feed it those until it ends. The
      // pump drains the ring until it reads empty, so each drain gets the four once and then an
      // empty ring; the loop's next pump gets them again.
      static uint32_t fed = 0;
      if (!w16_tracking_active() || fed == 4) {
        fed = 0;
        return 0;
      }
      const InputEvent ends[] = {{.kind = kInputLeftUp}, {.kind = kInputRightUp},
                                 {.kind = kInputKeyDown, .vk = 0x1B, .scan = 0x01},
                                 {.kind = kInputKeyUp, .vk = 0x1B, .scan = 0x01}};
      *out = ends[fed++];
      return 1;
    }
    *out = g_ring.front();
    g_ring.pop_front();
    return 1;
  };
  host_pace_routines.wait = [](uint64_t target_us) {
    if (target_us > g_host_us) g_host_us = target_us;
  };
  w16_queue_window_facts.active_window = [] { return g_active; };
  w16_queue_window_facts.takes_direct_char = [](uint16_t dialog) -> int32_t { return dialog == g_dialog; };
  // The machine and the graphics the window manager draws on, once.
  vm_reset();
  vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, 0x10000);
  uint8_t colours[0x66 + 80] = {};
  vm_define_selector(0x12D0, kDescData, colours, sizeof colours, 0x1000);
  vm_define_selector(kW16ScratchSelector, kDescScratch, nullptr, 0, kW16ScratchBytes);
  w16_palette_start();
  w16_gdi_start();
  w16_dc_start();
}

// Three overlapping captioned popups; the setup byte may disable the middle one, give the class
// double clicks and hand the first one the capture.
void make_windows(uint32_t setup) {
  w16_register_standard_classes();
  w16_register_class("Fuzz", setup & 0x20 ? 0x0008 : 0, kW16ProcDefWindow, 0, kW16ClassGame);
  for (int16_t i = 0; i < 3; ++i) {
    const uint16_t hwnd = w16_create_window_ex(0, "Fuzz", 0, 0, kWsPopup | kWsCaption | kWsThickFrame,
                                               static_cast<int16_t>(40 + 90 * i), static_cast<int16_t>(30 + 60 * i),
                                               240, 180, 0, 0, kW16GameInstance, 0);
    W16Window* w = w16_window_record(hwnd);
    if (w == nullptr) continue;
    w->visible = 1;
    if (i == 1 && (setup & 0x10)) w->disabled = 1;
    if (i == 0 && (setup & 0x40)) w16_wm.capture = hwnd;
  }
}

// One PeekMessage: a window filter, a range, PM_REMOVE or not, and for a message taken out
// TranslateMessage and DispatchMessage as the game's loop does.
void input_peek(Input& in) {
  const uint32_t window = in.take(1);
  const uint16_t hwnd = window & 4 ? static_cast<uint16_t>(0x2000 + 2 * (window & 3)) : 0;
  uint16_t min = 0, max = 0;
  switch (in.take(1) % 5) {
    case 1: min = kWmMouseMove, max = kWmMButtonDblClk; break;
    case 2: min = kWmKeyDown, max = 0x0108; break;
    case 3: min = max = kWmTimer; break;
    case 4: min = static_cast<uint16_t>(in.take(2)), max = static_cast<uint16_t>(in.take(2)); break;
    default: break;
  }
  const uint32_t flags = in.take(1);
  const FarPtr msg = vm_far(kVmDataSelector, 0x0100);
  const int16_t got = PeekMessage(msg, hwnd, min, max, static_cast<uint16_t>(flags & 1));
  input_check(w16_queue.routing_counter == 0);
  if (got == 0) return;
  input_check(got == 1);
  const uint16_t message = static_cast<uint16_t>(vm_read16(vm_far_add(msg, 2)));
  input_check((min == 0 && max == 0) || (min <= message && message <= max));
  if ((flags & 3) == 3) {
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
}

void check_queue() {
  input_check(w16_queue.count <= kW16QueueCapacity);
  bool input_seen = false;
  for (uint32_t i = 0; i < w16_queue.count; ++i) {
    const W16QueuedMessage& e = w16_queue.entries[i];
    input_check(!(e.posted && input_seen));
    input_seen = input_seen || !e.posted;
    input_check(e.kind <= kW16EntryRouted);
    if (e.kind == kW16EntryRawMouse) {
      input_check(e.hwnd == 0 && e.message >= kWmMouseMove && e.message <= kWmMButtonDblClk);
      input_check(e.lparam == (static_cast<uint32_t>(static_cast<uint16_t>(e.y)) << 16 | static_cast<uint16_t>(e.x)));
    }
    if (e.character != 0)
      input_check((e.character & 0x8000) && (e.message == kWmKeyDown || e.message == kWmSysKeyDown));
  }
  input_check((w16_mouse_key_flags() & ~0x1F) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  install_input_once();
  Input in{data, size};
  g_host_us = 1000000;
  g_ring.clear();
  vm_step_count = 0;
  w16_clock_reset(0);
  w16_queue_reset();
  const uint32_t setup = in.take(1);
  make_windows(setup);
  w16_input_reset(setup & 1 ? kW16TimingHost : kW16TimingClassic);
  w16_queue.key_state[0x90] = (setup >> 1) & 1;
  g_active = setup & 4 ? 0x2002 : 0;
  g_dialog = setup & 8 ? 0x2004 : 0;

  uint64_t slept = 0;
  std::vector<uint8_t> snapshot(16 + 256 + 20 * kW16QueueCapacity + 8);
  while (in.at < in.size) {
    const uint32_t op = in.take(1);
    switch (op % 9) {
      case 0:
      case 1:
      case 2: {
        InputEvent e{};
        e.kind = static_cast<uint16_t>(in.take(1) % 11);
        e.vk = static_cast<uint16_t>(in.take(1));
        e.scan = static_cast<uint16_t>(in.take(2));
        e.character = static_cast<uint16_t>(in.take(2));
        e.x = static_cast<int16_t>(in.take(2));
        e.y = static_cast<int16_t>(in.take(2));
        e.buttons = static_cast<uint16_t>(in.take(1) & 3);
        g_ring.push_back(e);
        break;
      }
      case 3: w16_input_pump(in.take(1) & 0x13); break;
      case 4:
        w16_advance_clock(in.take(2));
        g_host_us += in.take(2);
        vm_step_count += in.take(1) % 40;
        break;
      case 5:
        if (w16_queue.count > 0) w16_queue_remove(in.take(1) % w16_queue.count);
        break;
      case 6: {
        const uint32_t before = w16_queue.count;
        const int32_t result = w16_post_message(0x2000 + 2 * (in.take(1) & 7), 0x0400, 0, in.take(2));
        input_check(result == (before < kW16QueueCapacity ? 0 : -1));
        input_check(w16_queue.count == before + (result == 0 ? 1u : 0u));
        break;
      }
      case 8: input_peek(in); break;
      default: {
        const uint32_t length = in.take(2) % static_cast<uint32_t>(snapshot.size());
        const uint32_t whole = 16 + 256 + 20 * w16_queue.count;
        input_check(w16_queue_snapshot(snapshot.data(), length) == (length < whole ? length : whole));
        break;
      }
    }
    check_queue();
    input_check(w16_input_clock_total() >= slept);
    slept = w16_input_clock_total();
  }
  w16_input_pump(0);
  check_queue();
  input_check(g_ring.empty());
  w16_input_reset(0);
  return 0;
}
