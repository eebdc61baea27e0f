// Move and size tracking with the XOR outline or the host's hook, caption-box presses and the
// window commands. Each loop runs on the game's own PeekMessage, holds the one tracking flag and
// the capture, and ends when its window dies or loses the capture.
#include "w16/user/w16_movesize.h"

#include <algorithm>

#include "host/host_w16_hooks.h"
#include "present/present_routines.h"
#include "w16/gdi/w16_draw_record.h"
#include "w16/gdi/w16_screen.h"
#include "w16/kernel/w16_platform.h"
#include "w16/user/w16_frame_paint.h"
#include "w16/user/w16_layout.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_observer_queries.h"
#include "w16/user/w16_snapshot.h"
#include "w16/user/w16_user_defs.h"
#include "w16/user/w16_window.h"
#include "w16/w16_imports.h"
#include "w16/w16_stubs.h"

namespace {

constexpr uint16_t kPmRemove = 1;
constexpr int32_t kKeyStep = 8;
constexpr int32_t kOutlineBand = 3;
constexpr uint16_t kMenuEventTracking = 20;
constexpr uint8_t kTrackingKind = 3;
// The size codes 0-8 of SC_SIZE (0: keyboard, no edge yet) as edge bits.
constexpr int32_t kEdgesOfCode[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};

// What the last w16_xor_outline call left behind: whether the outline is on the screen and the
// rectangle it was drawn with. Erasing needs that exact rectangle, because a second inversion
// restores only the pixels the first one touched.
struct Outline {
  bool shown = false;
  W16Rect rect{};
};
Outline g_outline;

bool is_keyboard_message(uint16_t m) { return m >= kWmKeyDown && m <= 0x0108; }

// The right and bottom edges lie outside: a box from 10 to 28 holds x = 27 but not x = 28.
bool holds_point(const W16Rect& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

bool same_rect(const W16Rect& a, const W16Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The item is 1 when a tracking begins and 0 when it ends; the rectangle is the start one first
// and the last tracked one after.
void emit_tracking(uint16_t window, int16_t item, const W16Rect& rect) {
  present_routines.emit_menu(kMenuEventTracking, window, 0, 0, item, &rect);
}

// How the tracking is shown: through the host for a frameless window while it has the hook,
// else by the outline.
class TrackingShow {
 public:
  // The choice between host and outline is made once here, so begin, change and end of one
  // tracking go the same way even if the window's style or the hook changes meanwhile.
  TrackingShow(uint16_t window, const W16Rect& start)
      : window_(window),
        start_(start),
        host_(w16_host_hooks.track_native_window != host_w16_unset_track && w16_window_frameless(window) != 0) {}
  void begin(const W16Rect& current) { show(1, current); }
  // The host only needs the new rectangle. The outline must first be inverted at its old place and
  // then at the new one, which also leaves g_outline shown with the new rectangle.
  void change(const W16Rect& old, const W16Rect& current) {
    if (host_) {
      show(1, current);
      return;
    }
    w16_xor_outline(old);
    w16_xor_outline(current);
  }
  // Erases the rectangle that was really drawn, not current: on the closing message the loop
  // updates current without redrawing, so the two may differ. Nothing is inverted if hide already
  // took the outline off.
  void end(const W16Rect& current) {
    if (host_) {
      show(0, current);
    } else if (g_outline.shown) {
      w16_xor_outline(g_outline.rect);
    }
  }
  // Around a message handed on: the outline off the screen while the game may draw.
  void hide() {
    if (!host_ && g_outline.shown) w16_xor_outline(g_outline.rect);
  }
  void again(const W16Rect& current) {
    if (!host_ && !g_outline.shown) w16_xor_outline(current);
  }

 private:
  // Phase 1 means tracking goes on and 0 that it has ended; the start rectangle goes along with
  // each call.
  void show(int32_t phase, const W16Rect& current) {
    if (!host_) {
      w16_xor_outline(current);
      return;
    }
    const int16_t s[4] = {start_.left, start_.top, start_.right, start_.bottom};
    const int16_t c[4] = {current.left, current.top, current.right, current.bottom};
    host_track_native_window(window_, phase, s, c);
  }
  uint16_t window_;
  W16Rect start_;
  bool host_;
};

}  // namespace

// The MSG is read at its Win16 offsets: message at 2, wparam at 4, lparam at 6, the screen point
// at 14 and 16. Only the copy in out gets the mapped message number; the MSG in memory keeps its
// own, so a later DispatchMessage hands on the message as it came.
int32_t w16_loop_peek(FarPtr msg, W16LoopMessage* out) {
  if (PeekMessage(msg, 0, 0, 0, kPmRemove) == 0) return 0;
  uint16_t message = static_cast<uint16_t>(vm_read16(vm_far_add(msg, 2)));
  if (message >= kWmNcMouseMove && message <= kWmNcMouseMove + 9) message = message - kWmNcMouseMove + kWmMouseMove;
  out->message = message;
  out->wparam = static_cast<uint16_t>(vm_read16(vm_far_add(msg, 4)));
  out->lparam = vm_read32(vm_far_add(msg, 6));
  out->x = static_cast<int16_t>(vm_read16(vm_far_add(msg, 14)));
  out->y = static_cast<int16_t>(vm_read16(vm_far_add(msg, 16)));
  out->mouse = message >= kWmMouseMove && message <= kWmMButtonDblClk ? 1 : 0;
  return 1;
}

// ---- window commands ---------------------------------------------------------------------------

void w16_window_command(uint16_t window, uint16_t wparam, uint32_t lparam) {
  // The low four bits of a size or move command carry the edge code: 0xF002 is a size command with
  // code 2. Size, move, minimise and maximise are matched without those bits, close and restore
  // below on the full value.
  const uint16_t command = wparam & 0xFFF0;
  switch (command) {
    case kScSize:
    case kScMove: w16_track_move_size(window, command, wparam & 0x000F, lparam); return;
    case kScMinimize: ShowWindow(window, kSwMinimize); return;
    case kScMaximize: ShowWindow(window, kSwShowMaximized); return;
    default: break;
  }
  if (wparam == kScClose) {
    w16_send(window, kWmClose, 0, 0);
  } else if (wparam == kScRestore) {
    ShowWindow(window, kSwRestore);
  }
}

// ---- move and size -----------------------------------------------------------------------------

W16Rect w16_tracking_new_rect(const W16Rect& s, int32_t edges, int32_t dx, int32_t dy, int32_t min_width,
                              int32_t min_height, int32_t max_width, int32_t max_height) {
  // Tested first because 15 also contains each single edge bit. A move keeps the size and ignores
  // the limits.
  if (edges == kW16EdgesMove) return w16_make_rect(s.left + dx, s.top + dy, s.right + dx, s.bottom + dy);
  // The minimum is checked first, so it wins if the limits cross; w16_track_move_size raises the
  // maximum to at least the minimum beforehand.
  const auto limit = [](int32_t size, int32_t minimum, int32_t maximum) {
    return size < minimum ? minimum : std::min(size, maximum);
  };
  int32_t left = s.left, top = s.top, right = s.right, bottom = s.bottom;
  const int32_t width = s.right - s.left, height = s.bottom - s.top;
  // The opposite edge is the anchor and the size is what gets limited, so a window at its minimum
  // stops instead of being pushed along. With left 100, right 300, a minimum of 120 and dx 150,
  // the width 50 becomes 120 and left becomes 180.
  if ((edges & kW16EdgeLeft) != 0) left = right - limit(width - dx, min_width, max_width);
  if ((edges & kW16EdgeRight) != 0) right = left + limit(width + dx, min_width, max_width);
  if ((edges & kW16EdgeTop) != 0) top = bottom - limit(height - dy, min_height, max_height);
  if ((edges & kW16EdgeBottom) != 0) bottom = top + limit(height + dy, min_height, max_height);
  return w16_make_rect(left, top, right, bottom);
}

// Toggles the shown flag before clipping, so the state stays in step even when the rectangle lies
// wholly off the screen. Calls must come in pairs with the same rectangle.
void w16_xor_outline(const W16Rect& r) {
  g_outline.shown = !g_outline.shown;
  g_outline.rect = r;
  const W16Rect screen = w16_make_rect(0, 0, w16_screen_width(), w16_screen_height());
  W16Rect part;
  if (!w16_intersect_rect(&part, r, screen)) return;
  uint8_t* pixels = w16_screen_pixels();
  const int32_t pitch = w16_screen_width();
  for (int32_t y = part.top; y < part.bottom; ++y) {
    // The band is measured from the unclipped rectangle, so an edge beyond the screen is not drawn
    // along the screen border instead.
    const bool across = y < r.top + kOutlineBand || y >= r.bottom - kOutlineBand;
    for (int32_t x = part.left; x < part.right; ++x) {
      if (!across && x >= r.left + kOutlineBand && x < r.right - kOutlineBand) {
        // The loop's own ++x then lands on the first column of the right band: with left 10 and
        // right 50, x jumps from 13 to 46 and goes on at 47.
        x = r.right - kOutlineBand - 1;  // past the inside of this row
        continue;
      }
      // The pattern hangs on screen coordinates, not on the rectangle's corner, so the same
      // rectangle meets the same pixels again when it is erased.
      if (((x + y) & 1) != 0) continue;
      uint8_t& p = pixels[static_cast<size_t>(y) * pitch + x];
      p = static_cast<uint8_t>(~p);
    }
  }
  w16_mark_screen_dirty(part);
  w16_report_screen_draw(kDrawFrame, part, r);
}

void w16_tracking_reset() { g_outline = Outline{}; }

// A tracking shown through the host does not set the shown flag, so it is answered here with 0 and
// an empty rectangle.
int32_t w16_tracking_rect(W16Rect* out, int32_t* kind) {
  if (!g_outline.shown) {
    *out = W16Rect{};
    *kind = 0;
    return 0;
  }
  *out = g_outline.rect;
  *kind = kTrackingKind;
  return 1;
}

// All checks that can refuse come before w16_tracking_enter; after it, every way out of the loop
// runs through the common end that gives back scratch memory, capture and flag. The window itself
// stays where it is until the closing MoveWindow.
void w16_track_move_size(uint16_t window, uint16_t command, int32_t code, uint32_t point) {
  const W16Window* w = w16_window_record(window);
  if (w == nullptr || (w->style & kWsChild) != 0 || w16_rect_is_empty(w->window_rect)) return;
  int32_t edges = kW16EdgesMove;
  int32_t min_w = 0, min_h = 0, max_w = 0, max_h = 0;
  if (command == kScMove) {
    if ((w->style & kWsMaximize) != 0) return;
  } else {
    if ((w->style & kWsThickFrame) == 0 || (w->style & (kWsMinimize | kWsMaximize)) != 0 || code < 0 || code > 8) {
      return;
    }
    // Code 4 gives 5, the left and top edges; code 8 gives 10, right and bottom. Code 0 gives no
    // edge, so the rectangle stays at start until an arrow key picks one.
    edges = kEdgesOfCode[code];
    if (w16_window_min_max(window, &min_w, &min_h, &max_w, &max_h) == 0) return;
    max_w = std::max(max_w, min_w);
    max_h = std::max(max_h, min_h);
  }
  if (w16_tracking_enter() == 0) return;
  w = w16_window_record(window);
  // The window is followed by this reference instead of the bare handle, since messages handed on
  // may destroy it.
  const W16WindowRef ref = w16_window_ref(w);
  SetCapture(window);
  const W16Rect start = w->window_rect;
  W16Rect current = start;
  const bool by_mouse = code != 0;
  // The halves are taken as signed, since a point can lie left of or above the screen: 0xFFF6 is
  // -10.
  const int32_t start_x = static_cast<int16_t>(point & 0xFFFF);
  const int32_t start_y = static_cast<int16_t>(point >> 16);
  TrackingShow show(window, start);
  show.begin(current);
  emit_tracking(window, 1, current);

  // Mouse and key offsets are kept apart: each mouse move replaces its pair with the distance from
  // the starting point, while arrow keys add up, and both count in the result.
  int32_t mouse_dx = 0, mouse_dy = 0, key_dx = 0, key_dy = 0;
  bool accepted = false;
  const uint32_t mark = w16_scratch_mark();
  const FarPtr msg = w16_scratch_alloc(18);
  while (msg != 0 && w16_window_of(ref) != nullptr) {
    W16LoopMessage m;
    if (w16_loop_peek(msg, &m) == 0) {
      if (w16_capture_lost(window, by_mouse ? 1 : 0) != 0) {
        // A mouse tracking that loses the capture keeps the rectangle reached so far, a keyboard
        // one is given up.
        accepted = by_mouse;
        break;
      }
      continue;
    }
    bool done = false;
    if (m.message == kWmQuit) {
      // The peek removed the quit message, so it is posted again for the game's own loop. The
      // window is not moved.
      PostQuitMessage(static_cast<int16_t>(m.wparam));
      break;
    }
    if (m.message == kWmKeyDown || m.message == kWmSysKeyDown) {
      const uint16_t vk = m.wparam;
      if (vk == kVkReturn) {
        accepted = done = true;
      } else if (vk == kVkEscape) {
        done = true;
      } else if (vk >= kVkLeft && vk <= kVkDown) {
        const bool horizontal = vk == kVkLeft || vk == kVkRight;
        const int32_t step = vk == kVkLeft || vk == kVkUp ? -kKeyStep : kKeyStep;
        const int32_t axis = horizontal ? kW16EdgeLeft | kW16EdgeRight : kW16EdgeTop | kW16EdgeBottom;
        // In a keyboard sizing the first arrow on an axis only picks the edge; the next ones move
        // it by 8 pixels. Left, Left turns dx to -8 with the left edge chosen, so the window grows
        // by 8 to the left. At most one edge per axis is set, so the bits cannot reach the move
        // value 15.
        if (!by_mouse && command == kScSize && (edges & axis) == 0) {
          edges |= vk == kVkLeft ? kW16EdgeLeft : vk == kVkRight ? kW16EdgeRight : vk == kVkUp ? kW16EdgeTop
                                                                                                : kW16EdgeBottom;
        } else if (horizontal) {
          key_dx += step;
        } else {
          key_dy += step;
        }
      }
    } else if (is_keyboard_message(m.message)) {
      // Other keys do nothing while tracking.
    } else if (!m.mouse) {
      // The outline must be off while the game handles the message: if the game painted over it,
      // the next inversion would leave dots behind instead of erasing them.
      show.hide();
      DispatchMessage(msg);
      // The outline is already hidden here, so the end has nothing to erase.
      if (w16_window_of(ref) == nullptr) break;
      show.again(current);
      if (w16_capture_lost(window, 0) != 0) {
        accepted = by_mouse;
        done = true;
      }
    } else if (!by_mouse) {
      // Without a button held from the start, a press of the left button accepts and pointer
      // movement changes nothing.
      if (m.message == kWmLButtonDown || m.message == kWmLButtonDblClk) accepted = done = true;
    } else if (m.message == kWmLButtonUp) {
      accepted = done = true;
    } else if (m.message == kWmMouseMove) {
      mouse_dx = m.x - start_x;
      mouse_dy = m.y - start_y;
    }
    // Worked out from start each time, not from current, so limits and rounding do not build up
    // and the edge follows the pointer back.
    const W16Rect next =
        w16_tracking_new_rect(start, edges, mouse_dx + key_dx, mouse_dy + key_dy, min_w, min_h, max_w, max_h);
    if (done) {
      current = next;
      break;
    }
    if (!same_rect(next, current)) {
      show.change(current, next);
      current = next;
    }
  }
  w16_scratch_release(mark);

  show.end(current);
  emit_tracking(window, 0, current);
  // Released only if this window still holds it; another window may have taken the capture
  // meanwhile.
  if (w16_window_of(ref) != nullptr && w16_wm.capture == window) ReleaseCapture();
  g_outline.shown = false;
  // Given back before MoveWindow, whose messages run game code that may want to start a tracking
  // of its own.
  w16_tracking_leave();
  if (accepted && w16_window_of(ref) != nullptr && !same_rect(current, start)) {
    MoveWindow(window, current.left, current.top, static_cast<int16_t>(current.right - current.left),
               static_cast<int16_t>(current.bottom - current.top), 1);
  }
}

// ---- caption boxes -----------------------------------------------------------------------------

void w16_track_caption_box(uint16_t window, int32_t box, uint32_t point) {
  W16Rect r;
  // The box rectangle is read once, in screen coordinates, and used for the whole press.
  if (w16_caption_box_rect(window, box, &r) == 0) return;
  if (!holds_point(r, static_cast<int16_t>(point & 0xFFFF), static_cast<int16_t>(point >> 16))) return;
  if (w16_tracking_enter() == 0) return;
  const W16WindowRef ref = w16_window_ref(w16_window_record(window));
  SetCapture(window);
  w16_set_pressed_caption_box(window, box, 1);
  // True from the start because the press itself was inside the box.
  bool in_box = true;
  bool quit = false;
  uint32_t at = point;
  const uint32_t mark = w16_scratch_mark();
  const FarPtr msg = w16_scratch_alloc(18);
  while (msg != 0 && w16_window_of(ref) != nullptr) {
    W16LoopMessage m;
    if (w16_loop_peek(msg, &m) == 0) {
      if (w16_capture_lost(window, 1) != 0) break;
      continue;
    }
    if (m.message == kWmQuit) {
      PostQuitMessage(static_cast<int16_t>(m.wparam));
      quit = true;
      break;
    }
    if (m.mouse) {
      const bool over = holds_point(r, m.x, m.y);
      if (m.message == kWmLButtonUp) {
        in_box = over;
        // The release point is packed like the incoming one, x low and y high; the casts to
        // unsigned keep a negative x from spilling into y.
        at = static_cast<uint16_t>(m.x) | static_cast<uint32_t>(static_cast<uint16_t>(m.y)) << 16;
        break;
      }
      // Repainted only when the pointer crosses the box edge, not on each move.
      if (m.message == kWmMouseMove && over != in_box) {
        in_box = over;
        w16_set_pressed_caption_box(window, box, over ? 1 : 0);
      }
      continue;
    }
    // Unlike in a move or size, keys go on to the game here and so need their character messages
    // made.
    if (m.message == kWmKeyDown || m.message == kWmSysKeyDown) TranslateMessage(msg);
    DispatchMessage(msg);
    if (w16_capture_lost(window, 0) != 0) break;
  }
  w16_scratch_release(mark);

  w16_set_pressed_caption_box(window, box, 0);
  if (w16_window_of(ref) != nullptr && w16_wm.capture == window) ReleaseCapture();
  w16_tracking_leave();
  const W16Window* w = w16_window_of(ref);
  if (quit || !in_box || w == nullptr) return;
  // The maximise box of a maximised window restores it. The command is sent as WM_SYSCOMMAND, so
  // the window's own procedure sees it and can act on it first.
  const uint16_t command = box == 1 ? kScMinimize : (w->style & kWsMaximize) != 0 ? kScRestore : kScMaximize;
  w16_send(window, kWmSysCommand, command, at);
}
