// The message queue: posting with the Alt latch and mouse-key flags, mouse-move merging,
// posted messages ahead of input, and the diagnostic snapshot. Fixed arrays, no allocation.
#include "w16/user/w16_queue.h"

#include <algorithm>
#include <cstring>

#include "w16/user/w16_user_defs.h"

W16Queue w16_queue{};

namespace {

constexpr uint32_t kLparamContext = 0x20000000;  // bit 29: Alt was down

bool is_mouse(uint16_t message) { return message >= kWmMouseMove && message <= kWmMButtonDblClk; }

// Step 1: Alt, or any key while the latch is set, makes a system key; with Control down the
// latch still follows Alt but the message stays plain.
void apply_alt_latch(uint16_t* message, uint16_t wparam, uint32_t* lparam) {
  if (*message != kWmKeyDown && *message != kWmKeyUp) return;
  const uint8_t old_latch = w16_queue.alt_latch;
  if (wparam == kVkMenu) w16_queue.alt_latch = *message == kWmKeyDown ? 1 : 0;
  if (w16_queue.mouse_keys & kMkControl) return;
  if (old_latch || wparam == kVkMenu || wparam == kVkF10) *message = static_cast<uint16_t>(*message + 4);
  if (old_latch || wparam == kVkMenu) *lparam |= kLparamContext;
}

void apply_mouse_keys(uint16_t message, uint16_t wparam) {
  uint8_t set = 0, clear = 0;
  switch (message) {
    case kWmKeyDown:
    case kWmSysKeyDown:
      set = wparam == kVkShift ? kMkShift : wparam == kVkControl ? kMkControl : 0;
      break;
    case kWmKeyUp:
    case kWmSysKeyUp:
      clear = wparam == kVkShift ? kMkShift : wparam == kVkControl ? kMkControl : 0;
      break;
    case kWmLButtonDown:
    case kWmLButtonDblClk: set = kMkLButton; break;
    case kWmLButtonUp: clear = kMkLButton; break;
    case kWmRButtonDown:
    case kWmRButtonDblClk: set = kMkRButton; break;
    case kWmRButtonUp: clear = kMkRButton; break;
    case kWmMButtonDown:
    case kWmMButtonDblClk: set = kMkMButton; break;
    case kWmMButtonUp: clear = kMkMButton; break;
    default: break;
  }
  w16_queue.mouse_keys = static_cast<uint8_t>((w16_queue.mouse_keys | set) & ~clear);
}

// A burst of moves costs one entry: a raw move replaces a raw or routed move at the end, an
// addressed move replaces an addressed move to the same window.
bool merges_with_last(uint16_t hwnd, uint8_t kind) {
  if (w16_queue.count == 0) return false;
  const W16QueuedMessage& last = w16_queue.entries[w16_queue.count - 1];
  if (kind == kW16EntryRawMouse) {
    return (last.kind == kW16EntryRawMouse && last.message == kWmMouseMove) ||
           (last.kind == kW16EntryRouted && (last.message == kWmMouseMove || last.message == kWmNcMouseMove));
  }
  return last.kind == kW16EntryPlain && last.message == kWmMouseMove && last.hwnd == hwnd;
}

void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* p, uint32_t v) {
  put16(p, static_cast<uint16_t>(v));
  put16(p + 2, static_cast<uint16_t>(v >> 16));
}

}  // namespace

void w16_queue_reset() {
  const W16QueueHooks hooks = w16_queue.hooks;
  w16_queue = W16Queue{};
  w16_queue.hooks = hooks;
}

void w16_set_queue_hooks(W16TimerFilter window_filter, W16PaintSource paint_source, W16DispatchHook dispatch) {
  w16_queue.hooks.window_filter = window_filter;
  w16_queue.hooks.paint_source = paint_source;
  w16_queue.hooks.dispatch = dispatch;
}

void w16_set_mouse_hooks(W16MouseHook route, W16MouseHook deliver) {
  w16_queue.hooks.route_mouse = route;
  w16_queue.hooks.deliver_mouse = deliver;
}

int32_t w16_queue_post(uint16_t hwnd, uint16_t message, uint16_t wparam, uint32_t lparam, int16_t x, int16_t y) {
  apply_alt_latch(&message, wparam, &lparam);
  apply_mouse_keys(message, wparam);
  uint8_t kind = kW16EntryPlain;
  if (is_mouse(message)) {
    w16_queue.mouse_x = static_cast<uint16_t>(x);
    w16_queue.mouse_y = static_cast<uint16_t>(y);
    if (hwnd == 0) {
      lparam = static_cast<uint32_t>(w16_queue.mouse_y) << 16 | w16_queue.mouse_x;
      wparam = w16_queue.mouse_keys;
      kind = kW16EntryRawMouse;
    }
  }
  W16QueuedMessage* slot;
  if (message == kWmMouseMove && merges_with_last(hwnd, kind)) {
    slot = &w16_queue.entries[w16_queue.count - 1];
  } else {
    if (w16_queue.count >= kW16QueueCapacity) return -1;
    slot = &w16_queue.entries[w16_queue.count++];
  }
  *slot = W16QueuedMessage{hwnd,
                           message,
                           wparam,
                           lparam,
                           w16_tick_count(),
                           static_cast<int16_t>(w16_queue.mouse_x),
                           static_cast<int16_t>(w16_queue.mouse_y),
                           0,
                           0,
                           kind,
                           0};
  return 0;
}

int32_t w16_queue_post_char(uint16_t hwnd, uint16_t message, uint16_t wparam, uint32_t lparam, uint16_t character) {
  if (w16_queue_post(hwnd, message, wparam, lparam, 0, 0) != 0) return -1;
  W16QueuedMessage& entry = w16_queue.entries[w16_queue.count - 1];
  if (entry.message == kWmKeyDown || entry.message == kWmSysKeyDown) {
    entry.character = static_cast<uint16_t>(0x8000 | character);
  }
  return 0;
}

void w16_queue_insert_posted(const W16QueuedMessage& entry) {
  if (w16_queue.count >= kW16QueueCapacity) return;
  uint32_t at = 0;
  while (at < w16_queue.count && w16_queue.entries[at].posted) ++at;
  std::copy_backward(w16_queue.entries + at, w16_queue.entries + w16_queue.count,
                     w16_queue.entries + w16_queue.count + 1);
  w16_queue.entries[at] = W16QueuedMessage{entry.hwnd,
                                           entry.message,
                                           entry.wparam,
                                           entry.lparam,
                                           w16_tick_count(),
                                           static_cast<int16_t>(w16_queue.mouse_x),
                                           static_cast<int16_t>(w16_queue.mouse_y),
                                           0,
                                           1,
                                           kW16EntryPlain,
                                           0};
  ++w16_queue.count;
}

int32_t w16_post_message(uint16_t hwnd, uint16_t message, uint16_t wparam, uint32_t lparam) {
  if (w16_queue.count >= kW16QueueCapacity) return -1;
  W16QueuedMessage entry{};
  entry.hwnd = hwnd;
  entry.message = message;
  entry.wparam = wparam;
  entry.lparam = lparam;
  w16_queue_insert_posted(entry);
  return 0;
}

void w16_queue_remove(uint32_t index) {
  if (index >= w16_queue.count) return;
  std::copy(w16_queue.entries + index + 1, w16_queue.entries + w16_queue.count, w16_queue.entries + index);
  --w16_queue.count;
}

uint8_t w16_key_state(uint16_t vk) { return w16_queue.key_state[vk & 0xFF]; }

void w16_mouse_pos(uint16_t* x, uint16_t* y) {
  *x = w16_queue.mouse_x;
  *y = w16_queue.mouse_y;
}

uint8_t w16_mouse_key_flags() { return w16_queue.mouse_keys; }

uint32_t w16_queue_snapshot(uint8_t* buffer, uint32_t length) {
  uint8_t full[kW16QueueSnapshotHeader + 256 + kW16QueueSnapshotEntry * kW16QueueCapacity] = {};
  const W16LastKeyDown& key = w16_queue.last_key_down;
  full[0] = w16_queue.quit;
  full[1] = w16_queue.mouse_keys;
  put16(full + 2, w16_queue.quit_code);
  put16(full + 4, w16_queue.mouse_x);
  put16(full + 6, w16_queue.mouse_y);
  put16(full + 8, static_cast<uint16_t>(w16_queue.count));
  put16(full + 10, key.window);
  put16(full + 12, key.wparam);
  full[14] = static_cast<uint8_t>(key.character);
  full[15] = static_cast<uint8_t>((key.character != 0 ? 0x80 : 0) | (w16_queue.alt_latch ? 0x40 : 0) |
                                  (key.message == kWmSysKeyDown ? 0x04 : 0));
  std::memcpy(full + kW16QueueSnapshotHeader, w16_queue.key_state, 256);
  uint8_t* p = full + kW16QueueSnapshotHeader + 256;
  for (uint32_t i = 0; i < w16_queue.count; ++i, p += kW16QueueSnapshotEntry) {
    const W16QueuedMessage& e = w16_queue.entries[i];
    put16(p, e.hwnd);
    put16(p + 2, e.message);
    put16(p + 4, e.wparam);
    put32(p + 6, e.lparam);
    put32(p + 10, e.time);
    put16(p + 14, static_cast<uint16_t>(e.x));
    put16(p + 16, static_cast<uint16_t>(e.y));
    p[18] = static_cast<uint8_t>(e.kind == kW16EntryRouted ? e.routing : e.character);
    p[19] = static_cast<uint8_t>((e.character != 0 ? 0x80 : 0) | (e.posted ? 0x01 : 0) |
                                 (e.kind == kW16EntryRawMouse ? 0x02 : 0) | (e.kind == kW16EntryRouted ? 0x04 : 0) |
                                 (e.kind == kW16EntryRouting ? 0x08 : 0));
  }
  const uint32_t written = std::min(length, static_cast<uint32_t>(p - full));
  if (buffer != nullptr && written > 0) std::memcpy(buffer, full, written);
  return buffer != nullptr ? written : 0;
}
