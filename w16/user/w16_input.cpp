// Input translation and the input pump: key downs and ups with their Win16 lParam bits, the
// numeric keypad under NumLock, characters, mouse kinds and the close request; and the pacing
// that keeps the virtual clock and the host clock in step (classic timing makes the host wait
// for the game, host timing also pulls the game forward).
#include "w16/user/w16_input.h"

#include "host/host_api.h"
#include "host/host_pace.h"
#include "machine/vm_regs.h"
#include "present/present_routines.h"
#include "w16/kernel/w16_clock.h"
#include "w16/user/w16_queue.h"
#include "w16/user/w16_user_defs.h"

namespace {

constexpr int32_t kBatch = 16;
// A mode-2 pump paces only when the game ran at most this many statements since the last one.
constexpr uint64_t kIdleSteps = 16;

struct InputState {
  int32_t timing;
  int64_t origin_us;   // host clock minus virtual clock
  uint64_t step_mark;  // vm_step_count at the previous mode-2 decision
  uint8_t host_down[256];
  uint16_t scan_vk[512];  // by the low 9 bits of the scan code: the virtual key + 1 its key down made
  uint32_t drops;
  uint64_t slept_us;
};

InputState g_input{};

// The keypad under NumLock, scan codes 0x47 to 0x53: virtual key and character; 0 leaves the
// key alone (minus and plus).
struct KeypadKey {
  uint16_t vk;
  char character;
};
constexpr KeypadKey kKeypad[] = {
    {0x67, '7'}, {0x68, '8'}, {0x69, '9'}, {0, 0},      {0x64, '4'}, {0x65, '5'}, {0x66, '6'},
    {0, 0},      {0x61, '1'}, {0x62, '2'}, {0x63, '3'}, {0x60, '0'}, {0x6E, '.'},
};

void key_down(InputEvent e) {
  const uint16_t scan9 = e.scan & 0x1FF;
  if (scan9 >= 0x47 && scan9 <= 0x53 && (w16_key_state(kVkNumLock) & 1) && !g_input.host_down[kVkShift] &&
      !g_input.host_down[kVkControl] && !g_input.host_down[kVkMenu]) {
    const KeypadKey& k = kKeypad[scan9 - 0x47];
    if (k.vk != 0) {
      e.vk = k.vk;
      e.character = static_cast<uint16_t>(0x8000 | static_cast<uint8_t>(k.character));
    }
  }
  if (scan9 != 0) g_input.scan_vk[scan9] = static_cast<uint16_t>((e.vk & 0xFF) + 1);
  uint32_t lparam = 1u | static_cast<uint32_t>(e.scan & 0xFF) << 16;
  if (e.scan & 0x100) lparam |= 0x01000000;
  if (g_input.host_down[e.vk & 0xFF]) lparam |= 0x40000000;  // auto-repeat
  int32_t result;
  if ((e.character & 0x8000) && (e.character & 0xFF) != 0) {
    result = w16_queue_post_char(0, kWmKeyDown, e.vk, lparam, e.character);
  } else {
    result = w16_queue_post(0, kWmKeyDown, e.vk, lparam, 0, 0);
  }
  w16_post_input(result, kWmKeyDown, e.vk, lparam, 0, 0, e.character);
  g_input.host_down[e.vk & 0xFF] = 1;
}

// A key up releases the virtual key its key down made, even when NumLock or Shift changed since.
void key_up(InputEvent e) {
  uint16_t& pressed = g_input.scan_vk[e.scan & 0x1FF];
  if (pressed != 0) {
    e.vk = static_cast<uint16_t>(pressed - 1);
    pressed = 0;
  }
  uint32_t lparam = 0xC0000001u | static_cast<uint32_t>(e.scan & 0xFF) << 16;
  if (e.scan & 0x100) lparam |= 0x01000000;
  w16_post_input(w16_queue_post(0, kWmKeyUp, e.vk, lparam, 0, 0), kWmKeyUp, e.vk, lparam, 0, 0, 0);
  g_input.host_down[e.vk & 0xFF] = 0;
}

void character(const InputEvent& e) {
  const uint32_t lparam = 1u | static_cast<uint32_t>(e.scan & 0xFF) << 16;
  const uint16_t wparam = e.character & 0xFF;
  uint16_t hwnd = 0;
  if (e.buttons == 1) {
    // A character meant for a dialog goes straight to it, or nowhere.
    hwnd = static_cast<uint16_t>(e.x);
    if (!w16_queue_window_facts.takes_direct_char(hwnd)) return;
  }
  w16_post_input(w16_queue_post(hwnd, kWmChar, wparam, lparam, 0, 0), kWmChar, wparam, lparam, 0, 0, 0);
}

void pass_on(const InputEvent* events, int32_t count) {
  if (count > kBatch) count = kBatch;
  for (int32_t i = 0; i < count; ++i) w16_input_event(events[i]);
}

void transfer() {
  InputEvent batch[kBatch];
  for (;;) {
    if (present_routines.reentry_enter(0, 0)) {
      const int32_t replayed = present_routines.input_take(batch, kBatch);
      present_routines.reentry_leave();
      if (replayed > 0) {
        pass_on(batch, replayed);
        continue;
      }
    }
    InputEvent event;
    if (!host_input_pop(&event)) break;
    int32_t remaining = 1;
    if (present_routines.reentry_enter(0, 0)) {
      remaining = present_routines.route_input(&event, batch, kBatch);
      present_routines.reentry_leave();
    } else {
      batch[0] = event;  // a presentation is running: the game gets the event as it came
    }
    pass_on(batch, remaining);
  }
  if (present_routines.reentry_enter(0, 0)) {
    const int32_t typed = present_routines.route_text(batch, kBatch);
    present_routines.reentry_leave();
    pass_on(batch, typed);
  }
}

}  // namespace

void w16_input_reset(int32_t timing) {
  const uint64_t slept_us = g_input.slept_us;  // the speed log's total runs for the whole run
  g_input = InputState{};
  g_input.slept_us = slept_us;
  g_input.timing = timing;
  g_input.origin_us = static_cast<int64_t>(host_clock_us()) - static_cast<int64_t>(w16_virtual_us());
  g_input.step_mark = vm_step_count;
}

void w16_input_event(const InputEvent& event) {
  static constexpr uint16_t kMouseMessages[] = {kWmMouseMove, kWmLButtonDown, kWmLButtonUp, kWmRButtonDown,
                                                kWmRButtonUp};
  switch (event.kind) {
    case kInputKeyDown: key_down(event); break;
    case kInputKeyUp: key_up(event); break;
    case kInputChar: character(event); break;
    case kInputMouseMove:
    case kInputLeftDown:
    case kInputLeftUp:
    case kInputRightDown:
    case kInputRightUp: {
      const uint16_t message = kMouseMessages[event.kind - kInputMouseMove];
      w16_post_input(w16_queue_post(0, message, event.buttons, 0, event.x, event.y), message, event.buttons, 0,
                     event.x, event.y, 0);
      break;
    }
    case kInputClose: {
      const uint16_t active = w16_queue_window_facts.active_window();
      if (active == 0) break;
      w16_post_input(w16_post_message(active, kWmSysCommand, kScClose, 0), kWmSysCommand, kScClose, 0, 0, 0, 0);
      break;
    }
    default: break;
  }
}

void w16_post_input(int32_t result, uint16_t, uint16_t, uint32_t, int16_t, int16_t, uint16_t) {
  if (result >= 0) return;
  if (g_input.drops++ == 0) host_log(kW16InputDroppedText);
}

void w16_input_pump(uint32_t mode) {
  if (g_input.timing == 0) return;
  if (!(mode & kW16PumpNoInput)) transfer();
  uint32_t pacing = mode & ~kW16PumpNoInput;
  if (pacing == kW16PumpPaceWhenIdle) {
    pacing = vm_step_count - g_input.step_mark <= kIdleSteps ? kW16PumpPace : kW16PumpNoPace;
    g_input.step_mark = vm_step_count;
  }
  int64_t host = static_cast<int64_t>(host_clock_us()) - g_input.origin_us;
  int64_t virtual_us = static_cast<int64_t>(w16_virtual_us());
  if (pacing != kW16PumpPace && virtual_us > host) {
    // Not pacing: the host reference catches up, so nothing is slept for this time later.
    g_input.origin_us -= virtual_us - host;
    host = virtual_us;
  }
  if (g_input.timing == kW16TimingHost && host > virtual_us) {
    w16_advance_clock(static_cast<uint64_t>(host - virtual_us));
    virtual_us = host;
  }
  if (pacing == kW16PumpPace && virtual_us > host) {
    g_input.slept_us += static_cast<uint64_t>(virtual_us - host);
    host_pace(static_cast<uint64_t>(g_input.origin_us + virtual_us));
  }
}

uint64_t w16_input_clock_total() { return g_input.slept_us; }
uint32_t w16_input_drop_count() { return g_input.drops; }
