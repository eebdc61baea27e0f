// PeekMessage, TranslateMessage and DispatchMessage over the one queue, the routing that decides
// which window a raw mouse message reaches and in which form, and the activation and cursor
// messages sent before a routed one is handed out. Every call of the game's loop passes here, so
// PeekMessage also pumps input, flushes the screen and, when idle, spends and paces virtual time.
#include "w16/user/w16_dispatch.h"

#include <algorithm>

#include "host/host_api.h"
#include "machine/vm_callthru.h"
#include "machine/vm_fault.h"
#include "machine/vm_memory.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_regs.h"
#include "present/present_routines.h"
#include "w16/gdi/w16_screen.h"
#include "w16/kernel/w16_clock.h"
#include "w16/user/w16_input.h"
#include "w16/user/w16_layout.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_paint.h"
#include "w16/user/w16_tree.h"
#include "w16/user/w16_user_defs.h"
#include "w16/user/w16_window.h"

namespace {

// The range runs from WM_NCMOUSEMOVE to the non-client middle double click, and serves to
// recognise mouse messages that have been turned into their frame form.
constexpr uint16_t kNcMouseFirst = 0x00A0;
constexpr uint16_t kNcMouseLast = 0x00A9;
// For example WM_LBUTTONDOWN, 0x201, becomes 0x201 - 0x160 = 0xA1, WM_NCLBUTTONDOWN.
constexpr uint16_t kNcOffset = 0x160;        // client mouse message - its non-client form
// Two less than the plain offset, because a double click is numbered two above its press: 0x201 -
// 0x15E = 0xA3.
constexpr uint16_t kNcDblClkOffset = 0x15E;  // a press - the non-client double click
constexpr uint16_t kMaActivateAndEat = 2;
constexpr uint16_t kMaNoActivateAndEat = 4;
constexpr uint32_t kDoubleClickMs = 500;
// The packed size of the 16-bit MSG: three words, two 4-byte values and two 2-byte coordinates, 6
// + 8 + 4 = 18.
constexpr uint32_t kMsgBytes = 18;

// The last button press that did not complete a double click.
struct DoubleClickRecord {
  uint16_t message;  // 0: none
  uint16_t window;
  uint16_t hit;      // the hit-test code of the press
  uint32_t time;     // message time in milliseconds
  int16_t x;
  int16_t y;
};

DoubleClickRecord g_double_click{};
// Lets a limited number of hits count in the trimmed border of a frameless window, where
// w16_window_from_point would otherwise look through it.
W16ForcedHit g_forced_hit{};
uint8_t g_routing_move = 0;  // the message being routed is WM_MOUSEMOVE: a forced hit is not used up

// The host's form of a message. Its fields may be padded by the compiler, so write_msg and
// read_msg convert to and from the packed 18 bytes instead of copying the struct.
struct Msg {
  uint16_t hwnd;
  uint16_t message;
  uint16_t wparam;
  uint32_t lparam;
  uint32_t time;
  int16_t x;
  int16_t y;
};

void write_msg(FarPtr to, const Msg& m) {
  uint8_t b[kMsgBytes];
  // Bytes are stored low first, and 4-byte values go as two words with the low word first,
  // whatever the host's own byte order.
  const auto put16 = [&b](uint32_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  put16(0, m.hwnd);
  put16(2, m.message);
  put16(4, m.wparam);
  put16(6, m.lparam & 0xFFFFu);
  put16(8, m.lparam >> 16);
  put16(10, m.time & 0xFFFFu);
  put16(12, m.time >> 16);
  put16(14, static_cast<uint16_t>(m.x));
  put16(16, static_cast<uint16_t>(m.y));
  vm_write_bytes(to, b, kMsgBytes);
}

Msg read_msg(FarPtr from) {
  uint8_t b[kMsgBytes];
  vm_read_bytes(from, b, kMsgBytes);
  const auto get16 = [&b](uint32_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); };
  return Msg{get16(0),
             get16(2),
             get16(4),
             static_cast<uint32_t>(get16(6)) | static_cast<uint32_t>(get16(8)) << 16,
             static_cast<uint32_t>(get16(10)) | static_cast<uint32_t>(get16(12)) << 16,
             static_cast<int16_t>(get16(14)),
             static_cast<int16_t>(get16(16))};
}

Msg msg_of(const W16QueuedMessage& e) { return Msg{e.hwnd, e.message, e.wparam, e.lparam, e.time, e.x, e.y}; }

// A message made now rather than taken from an entry: the current tick and mouse position.
Msg msg_now(uint16_t hwnd, uint16_t message, uint16_t wparam, uint32_t lparam) {
  return Msg{hwnd,
             message,
             wparam,
             lparam,
             w16_tick_count(),
             static_cast<int16_t>(w16_queue.mouse_x),
             static_cast<int16_t>(w16_queue.mouse_y)};
}

bool is_press(uint16_t message) {
  return message == kWmLButtonDown || message == kWmRButtonDown || message == kWmMButtonDown;
}

bool is_press_or_double(uint16_t message) {
  return is_press(message) || message == kWmLButtonDblClk || message == kWmRButtonDblClk ||
         message == kWmMButtonDblClk;
}

// A window in the middle of its destruction still has a record but counts as gone, so no further
// message is started for it.
bool alive(W16WindowRef ref) {
  const W16Window* w = w16_window_of(ref);
  return w != nullptr && !w->being_destroyed;
}

W16WindowRef ref_of(uint16_t handle) {
  const W16Window* w = w16_window_record(handle);
  return w != nullptr ? w16_window_ref(w) : W16WindowRef{0, 0};
}

int32_t filter_accepts(uint16_t filter_window, uint16_t message_window) {
  const W16TimerFilter filter = w16_queue.hooks.window_filter;
  // With the hook set, a filter on a window also takes messages for its descendants; without it
  // the handles must be equal.
  return filter != nullptr ? filter(filter_window, message_window) : filter_window == message_window;
}

// The key-state table follows each message taken out, not the host.
void follow_key_state(uint16_t message, uint16_t wparam) {
  uint8_t* keys = w16_queue.key_state;
  int32_t vk = -1;
  bool press = false;
  switch (message) {
    case kWmKeyDown:
    case kWmSysKeyDown: vk = wparam & 0xFF; press = true; break;
    case kWmLButtonDown:
    case kWmLButtonDblClk: vk = kVkLButton; press = true; break;
    case kWmRButtonDown:
    case kWmRButtonDblClk: vk = kVkRButton; press = true; break;
    case kWmKeyUp:
    case kWmSysKeyUp: vk = wparam & 0xFF; break;
    case kWmLButtonUp: vk = kVkLButton; break;
    case kWmRButtonUp: vk = kVkRButton; break;
    // Moves, characters and the middle button leave the table as it is.
    default: return;
  }
  if (press) {
    // The low bit toggles only when the key goes from up to down, so auto-repeat does not flip it.
    // From 0x00 a press gives 0x81, a repeat keeps 0x81, the release gives 0x01 and the next press
    // 0x80.
    if ((keys[vk] & 0x80) == 0) keys[vk] ^= 1;
    keys[vk] |= 0x80;
  } else {
    keys[vk] &= 0x7F;
  }
}

// Finds an entry by its routing number, because its index may have changed while a hook ran.
int32_t find_routing(uint16_t number) {
  for (uint32_t i = 0; i < w16_queue.count; ++i) {
    const W16QueuedMessage& e = w16_queue.entries[i];
    if (e.kind == kW16EntryRouting && e.routing == number) return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace

void w16_dispatch_reset() {
  g_double_click = DoubleClickRecord{};
  g_forced_hit = W16ForcedHit{};
  g_routing_move = 0;
  // PeekMessage and DispatchMessage reach routing, painting and window procedures only through
  // these hooks, so they must be installed before the game's loop starts.
  w16_set_queue_hooks(&w16_window_filter, &w16_next_paint_window, &w16_dispatch_to_window);
  w16_set_mouse_hooks(&w16_route_mouse, &w16_mouse_activate_check);
}

void w16_force_hit(uint16_t window, int16_t x, int16_t y, int32_t count) {
  // A new call replaces an earlier allowance together with whatever was left of its count.
  g_forced_hit = W16ForcedHit{window, x, y, count};
}

const W16ForcedHit& w16_forced_hit() { return g_forced_hit; }

// Sources are tried in a fixed order: the quit flag, the queue, WM_PAINT, then timers. Paints and
// timers are therefore made on demand, when no queued message fits. With nothing found, the call
// spends some virtual time and returns 0.
int16_t PeekMessage(FarPtr msg, uint16_t hwnd, uint16_t filter_min, uint16_t filter_max, uint16_t remove_flags) {
  const bool unfiltered = filter_min == 0 && filter_max == 0;
  const bool remove = (remove_flags & 1) != 0;
  const auto passes = [&](uint32_t message) {
    return unfiltered || (filter_min <= message && message <= filter_max);
  };
  W16Queue& q = w16_queue;
  // Taken before the pump, to be compared further down with the time noted at the last WM_PAINT.
  const uint64_t entry_us = w16_virtual_us();

  w16_input_pump(unfiltered ? kW16PumpNoInput : kW16PumpNoPace);
  // Changes of screen size, menus, skin and native windows are taken up only by an unfiltered
  // call; a filtered one leaves them for later.
  if (unfiltered) {
    w16_follow_host_screen_size();
    w16_apply_native_menus();
    w16_apply_skin();
    w16_update_native_windows();
  }
  w16_flush_screen(0);
  present_routines.frame_tick();

  // The quit flag goes ahead of messages already queued, but only for a caller that does not ask
  // for one window. Looking without removing leaves it set.
  if (q.quit && hwnd == 0 && passes(kWmQuit)) {
    write_msg(msg, msg_now(0, kWmQuit, q.quit_code, 0));
    if (remove) q.quit = 0;
    return 1;
  }

  // The index is advanced by hand, since an entry may be removed in place or the scan may start
  // again from 0.
  for (uint32_t i = 0; i < q.count;) {
    W16QueuedMessage& e = q.entries[i];
    // Such an entry belongs to an outer PeekMessage whose hook is still running. A nested loop
    // must pass over it, or the same mouse message would be routed twice.
    if (e.kind == kW16EntryRouting) {
      ++i;
      continue;
    }
    if (e.kind == kW16EntryRawMouse && q.hooks.route_mouse != nullptr) {
      const uint32_t m = e.message;
      // The final form is not known before routing, so each possible one is tested. A raw 0x201
      // may come out as 0x201, 0x0A1, 0x203 or 0x0A3. If none passes the filter, the entry stays
      // raw for a later call.
      const bool wanted = passes(m) || passes(m - kNcOffset) ||
                          (is_press(e.message) && (passes(m + 2) || passes(m - kNcDblClkOffset)));
      if (!wanted) {
        ++i;
        continue;
      }
      // The hook sends messages whose procedures may run loops of their own; the number finds
      // this entry again however the queue moved meanwhile.
      e.kind = kW16EntryRouting;
      // The counter works as a nesting depth, raised here and lowered after the hook, so entries
      // being routed at the same time in nested calls have different numbers.
      const uint16_t number = ++q.routing_counter;
      e.routing = number;
      // The hook works on a copy, because the reference e may no longer mean this entry once a
      // nested loop has changed the queue.
      W16QueuedMessage routed = e;
      const int32_t keep = q.hooks.route_mouse(&routed);
      const int32_t at = find_routing(number);
      --q.routing_counter;
      if (at < 0) vm_fault(kVmFaultUnsupported, 0, kW16RoutedMouseLostText);
      if (keep != 0) {
        routed.kind = kW16EntryRouted;
        q.entries[at] = routed;
      } else {
        w16_queue_remove(static_cast<uint32_t>(at));
      }
      // The scan starts over because the queue may have changed. A kept entry is then met as a
      // routed one and tested against the filter in its final form.
      i = 0;
      continue;
    }

    uint16_t target = e.hwnd;
    // Key messages are queued without a window and get one only now, so they follow the focus as
    // it is when they are taken out, not when the key was pressed.
    if (e.hwnd == 0 && e.message >= kWmKeyDown && e.message <= 0x0108) {
      target = w16_wm.focus != 0 ? w16_wm.focus : w16_wm.active;
    }
    if ((hwnd != 0 && !filter_accepts(hwnd, target)) || !passes(e.message)) {
      ++i;
      continue;
    }
    // Copied first, because the removal below may move other entries into this place.
    const W16QueuedMessage entry = e;
    Msg out = msg_of(entry);
    out.hwnd = target;
    // Keys typed while no window has the focus reach the active window as system keys.
    if (entry.hwnd == 0 && w16_wm.focus == 0 && target != 0 &&
        (out.message == kWmKeyDown || out.message == kWmKeyUp)) {
      // WM_KEYDOWN, 0x100, becomes WM_SYSKEYDOWN, 0x104, and WM_KEYUP, 0x101, becomes WM_SYSKEYUP,
      // 0x105.
      out.message = static_cast<uint16_t>(out.message + 4);
    }
    // A mere look leaves without activation, cursor messages or key-state changes; those belong to
    // the call that removes the message.
    if (!remove) {
      write_msg(msg, out);
      return 1;
    }
    // The entry leaves the queue before the hook runs, so a message loop started by an activation
    // handler cannot take it a second time.
    w16_queue_remove(i);
    if (entry.kind == kW16EntryRouted && q.hooks.deliver_mouse != nullptr) {
      W16QueuedMessage checked = entry;
      // A nonzero answer means the message was eaten or its window is gone. It is dropped, and the
      // search begins again in a queue that may have changed.
      if (q.hooks.deliver_mouse(&checked) != 0) {
        i = 0;
        continue;
      }
    }
    const bool non_client =
        entry.kind == kW16EntryRouted && out.message >= kNcMouseFirst && out.message <= kNcMouseLast;
    // A frame press is turned back into its client form, 0xA1 + 0x160 = 0x201, so that buttons
    // pressed on a caption also reach the key-state table.
    follow_key_state(non_client ? static_cast<uint16_t>(out.message + kNcOffset) : out.message, out.wparam);
    if (out.message == kWmKeyDown || out.message == kWmSysKeyDown) {
      // Remembered with its character so that TranslateMessage can recognise this very key press
      // later.
      q.last_key_down = W16LastKeyDown{out.hwnd, out.message, out.wparam, entry.character};
    }
    write_msg(msg, out);
    return 1;
  }

  if (passes(kWmPaint) && q.hooks.paint_source != nullptr) {
    const uint16_t window = q.hooks.paint_source(hwnd == 0, hwnd);
    if (window != 0) {
      if (remove) {
        // The same WM_PAINT again with no progress in between: a procedure that does not
        // validate would otherwise spin the game's loop without time passing.
        W16LastPaint& last = q.last_paint;
        // All three must match: the same window, no change in the window manager's generation, and
        // no virtual time passed since the last WM_PAINT was handed out.
        if (last.window == window && last.generation == w16_wm.generation && last.virtual_us == entry_us) {
          w16_advance_clock(kW16EmptyPollUs);
          w16_input_pump(unfiltered ? kW16PumpPace : (kW16PumpNoInput | kW16PumpPace));
        }
        // The time is read again here because the clock may just have been advanced.
        last = W16LastPaint{window, w16_wm.generation, w16_virtual_us()};
      }
      write_msg(msg, msg_now(window, kWmPaint, 0, 0));
      return 1;
    }
  }

  // Timers wait until the queue is completely empty. An entry that the filter refused, or one
  // still being routed by an outer call, holds them back too.
  if (q.count == 0 && passes(kWmTimer)) {
    W16TimerFire fired{};
    if (w16_take_timer(hwnd == 0, hwnd, &filter_accepts, &fired, remove ? 1 : 0) != 0) {
      // The timer procedure's address travels in lparam, where DispatchMessage looks for it.
      write_msg(msg, msg_now(fired.window, kWmTimer, fired.id, fired.procedure));
      return 1;
    }
  }

  // An empty poll costs virtual time; otherwise a game that loops until its clock moves would
  // never see it move.
  w16_advance_clock(kW16EmptyPollUs);
  w16_input_pump(unfiltered ? kW16PumpPace : (kW16PumpNoInput | kW16PumpPace));
  return 0;
}

int16_t TranslateMessage(FarPtr msg) {
  const Msg m = read_msg(msg);
  W16LastKeyDown& key = w16_queue.last_key_down;
  // The message must agree with the last key press taken out in number, window and key, so a stale
  // or altered MSG produces no character.
  if (key.character != 0 && m.message == key.message && m.hwnd == key.window && m.wparam == key.wparam) {
    W16QueuedMessage character{};
    character.hwnd = key.window;
    character.message = key.message == kWmSysKeyDown ? kWmSysChar : kWmChar;
    character.wparam = key.character & 0xFF;
    character.lparam = m.lparam;
    w16_queue_insert_posted(character);
    // Cleared so that translating the same message twice does not type the character twice.
    key.character = 0;
  }
  // The result tells only that this was a key message, whether or not a character was queued.
  return m.message == kWmKeyDown || m.message == kWmKeyUp || m.message == kWmSysKeyDown || m.message == kWmSysKeyUp;
}

uint32_t DispatchMessage(FarPtr msg) {
  const Msg m = read_msg(msg);
  // A timer with a procedure is called directly, so it works without a window too. The fourth
  // argument is the current tick count in place of lparam.
  if (m.message == kWmTimer && m.lparam != 0) {
    const uint32_t now = w16_tick_count();
    // Noted before the arguments are pushed: a Pascal procedure removes them itself, and the check
    // after the call compares against this value.
    const uint16_t sp = vm_regs.sp;
    rt_push_args_pascal(m.hwnd, kWmTimer, m.wparam, now);
    const uint32_t result = vm_call_timer_proc(m.lparam, kW16ReturnTimerProc, m.hwnd, kWmTimer, m.wparam, now);
    vm_check_popped(sp, m.lparam, kVmTimerProcNotPopped);
    // The procedure's 16-bit result is sign-extended, so 0xFFFF is returned as 0xFFFFFFFF.
    return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(result)));
  }
  if (m.hwnd == 0) return 0;
  const W16DispatchHook dispatch = w16_queue.hooks.dispatch;
  if (dispatch == nullptr) vm_fault(kVmFaultUnsupported, 0, kW16NoDispatchText);
  return static_cast<uint32_t>(dispatch(m.hwnd, m.message, m.wparam, m.lparam, m.time, m.x, m.y));
}

void PostQuitMessage(int16_t exit_code) {
  // Nothing is queued. PeekMessage makes the WM_QUIT from this flag, and a second call before that
  // only replaces the exit code.
  w16_queue.quit = 1;
  w16_queue.quit_code = static_cast<uint16_t>(exit_code);
}

void GetCursorPos(FarPtr point) {
  w16_input_pump(kW16PumpNoPace);
  vm_write16(point, w16_queue.mouse_x);
  vm_write16(vm_far_add(point, 2), w16_queue.mouse_y);
  // Each query costs a little virtual time, so a loop that only polls the mouse still moves the
  // clock.
  w16_advance_clock(50);
}

void GetKeyboardState(FarPtr state) {
  w16_input_pump(kW16PumpNoPace);
  // The table reflects messages already taken out, so a key whose press is still queued reads as
  // up.
  vm_write_bytes(state, w16_queue.key_state, sizeof w16_queue.key_state);
  w16_advance_clock(50);
}

void SetKeyboardState(FarPtr state) { vm_read_bytes(state, w16_queue.key_state, sizeof w16_queue.key_state); }

// Turns a raw screen-position message into one for a window, client or non-client, single or
// double. A result of 0 makes PeekMessage drop the entry, when no window is under the point or the
// target has gone.
int32_t w16_route_mouse(W16QueuedMessage* entry) {
  const int32_t x = entry->x, y = entry->y;
  uint16_t target = 0;
  int16_t hit = kHtClient;
  const W16Window* capture = w16_window_record(w16_wm.capture);
  if (capture != nullptr && !capture->being_destroyed) {
    // The capture window gets every mouse message in client form without a hit test, even when the
    // point lies outside it.
    target = w16_wm.capture;
  } else {
    g_routing_move = entry->message == kWmMouseMove;
    const uint16_t under = w16_window_from_point(x, y);
    g_routing_move = 0;
    if (under == 0) return 0;
    const uint16_t top = w16_top_level_of(under);
    const W16Window* top_record = w16_window_record(top);
    if (top_record != nullptr && top_record->disabled) {
      target = top;
      // A disabled top-level window takes the hit itself with the error code, so its children
      // never see the mouse.
      hit = kHtError;
    } else {
      target = under;
      const uint32_t point = static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16 | static_cast<uint16_t>(x);
      const W16WindowRef ref = ref_of(under);
      hit = static_cast<int16_t>(w16_send(under, kWmNcHitTest, 0, point));
      // The hit-test message ran the window's own code, which may have destroyed it.
      if (!alive(ref)) return 0;
    }
  }
  const W16Window* w = w16_window_record(target);
  if (w == nullptr || w->being_destroyed) return 0;

  uint16_t message = entry->message;
  if (is_press(message) && hit != kHtError) {
    DoubleClickRecord& d = g_double_click;
    // The second press must match in button, window and hit code, come within 500 ms and lie in a
    // 4 by 4 pixel area: after a press at x = 100, 98 to 101 is accepted. The unsigned time
    // difference stays right when the tick count wraps.
    const bool completes = d.message == message && d.window == target && d.hit == static_cast<uint16_t>(hit) &&
                           entry->time - d.time <= kDoubleClickMs && x >= d.x - 2 && x <= d.x + 1 &&
                           y >= d.y - 2 && y <= d.y + 1;
    if (completes) {
      // Forgetting the pair makes a third quick press the start of a new one instead of another
      // double click.
      d.message = 0;
      const W16Class* c = w16_class(w->class_index);
      // The client area takes double clicks only when its class asks for them; the frame always does.
      if (hit != kHtClient || (c != nullptr && (c->style & kCsDblClks) != 0)) {
        message = static_cast<uint16_t>(message + 2);
      }
    } else {
      d = DoubleClickRecord{message, target, static_cast<uint16_t>(hit), entry->time, static_cast<int16_t>(x),
                            static_cast<int16_t>(y)};
    }
  }
  if (hit == kHtClient) {
    // Client coordinates wrap into 16 bits, as a captured mouse may be left of or above the
    // window: x = 10 with a left edge of 15 gives 0xFFFB, which is -5 when read as signed.
    const uint16_t cx = static_cast<uint16_t>(x - w->client_rect.left);
    const uint16_t cy = static_cast<uint16_t>(y - w->client_rect.top);
    entry->lparam = static_cast<uint32_t>(cy) << 16 | cx;
  } else {
    // The frame form carries the hit code in wparam and keeps screen coordinates in lparam. The
    // error code for disabled windows takes this way as well.
    entry->wparam = static_cast<uint16_t>(hit);
    message = static_cast<uint16_t>(message - kNcOffset);
    entry->lparam = static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16 | static_cast<uint16_t>(x);
  }
  entry->message = message;
  entry->hwnd = target;
  // The field held the routing number until now. From here it carries the hit code, which
  // w16_mouse_activate_check reads when the message is removed.
  entry->routing = static_cast<uint16_t>(hit);
  return 1;
}

uint16_t w16_window_from_point(int32_t x, int32_t y) {
  const W16Window* desktop = w16_window_record(w16_wm.desktop);
  if (desktop == nullptr) return 0;
  // Top-level windows are tried in sibling order, and the first one that counts hides those after
  // it.
  for (uint16_t h = desktop->first_child; h != 0;) {
    const W16Window* w = w16_window_record(h);
    if (w == nullptr) break;
    const W16Rect& r = w->window_rect;
    if (w->visible && !w->being_destroyed && x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
      bool counts = true;
      if (w->frameless) {
        const W16Rect& in = w->frameless_insets;
        const int32_t left = r.left + in.left, top = r.top + in.top;
        // The maxima keep the area from turning inside out when the insets are larger than the
        // window; it is then empty.
        const int32_t right = std::max(r.right - in.right, left), bottom = std::max(r.bottom - in.bottom, top);
        if (x < left || x >= right || y < top || y >= bottom) {
          W16ForcedHit& f = g_forced_hit;
          // A forced hit allows two pixels either way around its point and is meant for this one
          // window only.
          counts = f.count > 0 && f.window == h && x >= f.x - 2 && x <= f.x + 2 && y >= f.y - 2 && y <= f.y + 2;
          // Moves do not use up the count, so the pointer can travel over the spot before the
          // press arrives.
          if (counts && !g_routing_move) --f.count;
        }
      }
      if (counts) return w16_child_from_point(h, x, y);
    }
    h = w->next_sibling;
  }
  return 0;
}

// Runs just before a routed message is handed to the game. A result of 1 swallows the message and
// 0 lets it through.
int32_t w16_mouse_activate_check(W16QueuedMessage* entry) {
  const uint16_t hwnd = entry->hwnd;
  // Frame messages are put back into client form, so that one test for presses covers both and the
  // messages sent below carry the ordinary number.
  const uint16_t message = entry->message >= kNcMouseFirst && entry->message <= kNcMouseLast
                               ? static_cast<uint16_t>(entry->message + kNcOffset)
                               : entry->message;
  const int16_t hit = static_cast<int16_t>(entry->routing);
  const uint32_t lparam = static_cast<uint32_t>(message) << 16 | static_cast<uint16_t>(hit);
  const W16WindowRef ref = ref_of(hwnd);
  if (!alive(ref)) return 1;
  if (hit == kHtError) {
    // Presses on a disabled window are answered by the cursor alone (DefWindowProc beeps).
    w16_send(hwnd, kWmSetCursor, hwnd, lparam);
    return 1;
  }
  // During a capture neither activation nor the cursor message applies.
  if (w16_wm.capture != 0) return alive(ref) ? 0 : 1;

  bool eaten = false;
  if (is_press_or_double(message)) {
    const uint16_t top = w16_top_level_of(hwnd);
    if (top != w16_wm.active) {
      const W16WindowRef top_ref = ref_of(top);
      // The window under the mouse is asked, with its top-level window as wparam, and its answer
      // decides separately about activation and about the press itself.
      const uint16_t answer = static_cast<uint16_t>(w16_send(hwnd, kWmMouseActivate, top, lparam));
      if ((answer == kMaActivate || answer == kMaActivateAndEat) && alive(top_ref)) {
        w16_raise_window(top);
        w16_activate_window(top);
      }
      // Eating does not depend on activation: both answers ending in EAT drop the press, though
      // only one of them activates the window.
      eaten = answer == kMaActivateAndEat || answer == kMaNoActivateAndEat;
      // Looked at again because the handlers just run may have captured the mouse, and then the
      // cursor message is left out.
      if (w16_wm.capture != 0) return eaten || !alive(ref) ? 1 : 0;
    }
  }
  if (alive(ref)) w16_send(hwnd, kWmSetCursor, hwnd, lparam);
  return eaten || !alive(ref) ? 1 : 0;
}

int32_t w16_window_filter(uint16_t filter_window, uint16_t message_window) {
  // A caller that filters on a dialog thus also receives the messages of its controls.
  return message_window == filter_window || w16_is_descendant(message_window, filter_window) ? 1 : 0;
}

int32_t w16_dispatch_to_window(uint16_t hwnd, uint16_t message, uint16_t wparam, uint32_t lparam, uint32_t, int16_t,
                               int16_t) {
  W16Window* w = w16_window_record(hwnd);
  if (w == nullptr) return 0;
  if (message != kWmPaint) return static_cast<int32_t>(w16_send(hwnd, message, wparam, lparam));
  const W16WindowRef ref = w16_window_ref(w);
  // Cleared before the send so that its value afterwards speaks only for this WM_PAINT.
  w->painted = 0;
  const auto result = static_cast<int32_t>(w16_send(hwnd, message, wparam, lparam));
  // A handler that neither called BeginPaint nor validated would be offered the same region on
  // every PeekMessage.
  w = w16_window_of(ref);
  // The window is looked up again first, since its handler may have destroyed it. An update region
  // that is still not empty without any painting is logged and then validated.
  if (w != nullptr && !w->painted && w->update_region != nullptr && !w16_region_is_empty(w->update_region)) {
    host_log(kW16PaintLeftRegionText);
    w16_validate_window(w);
  }
  return result;
}
