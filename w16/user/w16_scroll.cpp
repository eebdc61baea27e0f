// Scroll bars: the Win16 range and position functions, one bar's redraw, the tracking loop of a
// click on a bar with its repeats on virtual time, and the host's view of the filled map
// window's bars. The bar's geometry is the frame painter's; only the state lives here.
#include "w16/user/w16_scroll.h"

#include <algorithm>

#include "machine/vm_fault.h"
#include "w16/kernel/w16_clock.h"
#include "w16/kernel/w16_platform.h"
#include "w16/user/w16_frame_paint.h"
#include "w16/user/w16_layout.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_movesize.h"
#include "w16/user/w16_place.h"
#include "w16/user/w16_queue_api.h"
#include "w16/user/w16_tree.h"
#include "w16/user/w16_visrgn.h"
#include "w16/w16_imports.h"
#include "w16/w16_stubs.h"

namespace {

// Counted on w16_tick_count from the first scroll message; a click released sooner scrolls one
// step, and held clicks then go on at the shorter interval.
constexpr uint32_t kFirstRepeatMs = 400;
constexpr uint32_t kNextRepeatMs = 100;

// The style bit itself records whether a bar is shown: SetScrollRange sets and clears it, and
// bar_shown reads it.
uint32_t bar_style(int32_t bar) { return bar == 1 ? kWsVScroll : kWsHScroll; }
bool bar_shown(const W16Window* w, int32_t bar) { return (w->style & bar_style(bar)) != 0; }

bool inside(const W16Rect& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// First down to the maximum, then up to the minimum: a reversed range ends at the minimum.
int16_t clamp_position(int32_t position, int32_t minimum, int32_t maximum) {
  // std::clamp requires ordered bounds, which a program need not pass. With minimum 10, maximum 0
  // and position 5 the inner step gives 0 and the outer one 10.
  return static_cast<int16_t>(std::max(std::min(position, maximum), minimum));
}

}  // namespace

W16Window* w16_scroll_bar_owner(uint16_t window, int32_t bar) {
  if (bar == 2 || bar == 3) vm_fault(kVmFaultUnsupported, static_cast<uint32_t>(bar), kW16ScrollCtlText);
  // Callers index the scroll arrays with bar directly, so other values must end here as null.
  if (bar != 0 && bar != 1) return nullptr;
  return w16_window_record(window);
}

void SetScrollRange(uint16_t window, int16_t bar, int16_t min_pos, int16_t max_pos, int16_t redraw) {
  W16Window* w = w16_scroll_bar_owner(window, bar);
  if (w == nullptr) return;
  w->scroll_min[bar] = min_pos;
  w->scroll_max[bar] = max_pos;
  // The old position is pulled into the new range at once, so a later redraw or query does not
  // meet a position outside it.
  w->scroll_pos[bar] = clamp_position(w->scroll_pos[bar], min_pos, max_pos);
  // Equal ends mean there is nothing to scroll, which hides the bar; 0 to 0 removes it, 0 to 1
  // brings it back.
  const bool show = min_pos != max_pos;
  if (show != bar_shown(w, bar)) {
    w->style = show ? w->style | bar_style(bar) : w->style & ~bar_style(bar);
    const uint16_t size_type = (w->style & kWsMaximize) != 0 ? kSizeMaximized : kSizeRestored;
    // Showing or hiding a bar changes the room left for the client area, so the window is placed
    // again at its unchanged rectangle. This path ignores the redraw argument.
    w16_place_window(window, w->window_rect, size_type, 0, 1, 0);
    return;
  }
  if (redraw != 0 && show) w16_redraw_scroll_bar(window, bar);
}

int16_t SetScrollPos(uint16_t window, int16_t bar, int16_t pos, int16_t redraw) {
  W16Window* w = w16_scroll_bar_owner(window, bar);
  // A hidden bar keeps its stored position. The 0 returned here cannot be told from a true
  // previous position of 0.
  if (w == nullptr || !bar_shown(w, bar)) return 0;
  const int16_t previous = w->scroll_pos[bar];
  w->scroll_pos[bar] = clamp_position(pos, w->scroll_min[bar], w->scroll_max[bar]);
  if (redraw != 0) w16_redraw_scroll_bar(window, bar);
  return previous;
}

void GetScrollRange(uint16_t window, int16_t bar, FarPtr min_pos, FarPtr max_pos) {
  const W16Window* w = w16_scroll_bar_owner(window, bar);
  // A hidden bar reports 0 to 0 even though its record still holds a range. A null output pointer
  // is skipped, so a caller may ask for one end alone.
  const bool known = w != nullptr && bar_shown(w, bar);
  if (min_pos != 0) vm_write16(min_pos, known ? static_cast<uint16_t>(w->scroll_min[bar]) : 0);
  if (max_pos != 0) vm_write16(max_pos, known ? static_cast<uint16_t>(w->scroll_max[bar]) : 0);
}

void w16_redraw_scroll_bar(uint16_t window, int32_t bar) {
  const W16Window* w = w16_window_record(window);
  if (w == nullptr || !w16_window_visible(w)) return;
  W16Region n;
  w16_compute_visible_region(w, w->window_rect, 1, &n);
  // Taking the client rectangle away leaves only the frame, so redrawing the bar cannot overwrite
  // what the program painted.
  w16_region_subtract_rect(&n, w->client_rect);
  W16FrameLayout frame;
  w16_frame_layout(w, &frame);
  w16_draw_scroll_bar(w, &n, frame, bar);
}

int32_t w16_scroll_hit_test(const W16ScrollBarInfo& info, int32_t x, int32_t y) {
  if (inside(info.first_arrow, x, y)) return 1;
  if (inside(info.second_arrow, x, y)) return 2;
  if (!inside(info.track, x, y)) return 0;
  if (inside(info.thumb, x, y)) return 5;
  // With a vertical thumb from 40 to 57, y = 39 is before it and y = 57 is after it, since the
  // bottom edge is outside.
  const bool before = info.vertical != 0 ? y < info.thumb.top : x < info.thumb.left;
  return before ? 3 : 4;
}

// Runs its own message loop until the button is released, the capture is lost, the window dies or
// a quit arrives. Arrows and shaft send one step at once and then repeat; the thumb sends
// positions as it moves.
void w16_scroll_track(uint16_t window, int32_t bar, uint32_t point) {
  W16ScrollBarInfo info;
  if (w16_scroll_bar_info(window, bar, &info) == 0) return;
  // Each half is sign-extended, so 0xFFFF is -1 and a point left of or above the screen origin
  // stays negative.
  int32_t px = static_cast<int16_t>(point & 0xFFFF);
  int32_t py = static_cast<int16_t>(point >> 16);
  const int32_t part = w16_scroll_hit_test(info, px, py);
  // The part is tested first because a successful w16_tracking_enter must be paired with the leave
  // at the end; both early returns come before the capture is taken.
  if (part == 0 || w16_tracking_enter() == 0) return;
  // Any message sent or dispatched below can destroy the window, so later steps ask this reference
  // again instead of keeping a record pointer.
  const W16WindowRef ref = w16_window_ref(w16_window_record(window));
  SetCapture(window);
  const uint16_t message = bar == 1 ? kWmVScroll : kWmHScroll;
  const bool vertical = info.vertical != 0;
  const bool dragging = part == 5;
  const int32_t shaft_start = vertical ? info.track.top : info.track.left;
  // The pixels the thumb's leading edge can move; zero or less when the shaft is no longer than
  // the thumb.
  const int32_t travel = (vertical ? info.track.bottom : info.track.right) - shaft_start - kW16ScrollThumbLength;
  int32_t grab = 0;
  // Starting from the current position means a thumb that is clicked but not moved sends no track
  // message, and the closing thumb position repeats the old value.
  int32_t last_sent = info.position;
  uint16_t code = 0;
  uint32_t due = 0;
  bool arrow_pressed = part <= 2;
  if (dragging) {
    const int32_t thumb_start = vertical ? info.thumb.top : info.thumb.left;
    // Where the pointer holds the thumb. Subtracting it on each move keeps the thumb from jumping
    // to the pointer.
    grab = (vertical ? py : px) - thumb_start;
    w16_set_pressed_scroll_part(window, bar, 0, thumb_start - shaft_start);
  } else {
    // Parts 1 to 4 become codes 0 to 3: part 4, the shaft after the thumb, gives kSbPageDown.
    code = static_cast<uint16_t>(part - 1);
    if (arrow_pressed) w16_set_pressed_scroll_part(window, bar, part, -1);
    w16_send(window, message, code, 0);
    // Read after the send returns, so time spent in the handler does not use up the delay.
    due = w16_tick_count() + kFirstRepeatMs;
  }

  const uint32_t mark = w16_scratch_mark();
  // If this fails the loop is skipped, but the closing messages and cleanup still run.
  const FarPtr msg = w16_scratch_alloc(18);
  while (msg != 0 && w16_window_of(ref) != nullptr) {
    W16LoopMessage m;
    if (w16_loop_peek(msg, &m) != 0) {
      if (m.message == kWmQuit) {
        // The quit was taken from the queue here, so it is posted again for the program's own
        // message loop.
        PostQuitMessage(static_cast<int16_t>(m.wparam));
        break;
      }
      if (!m.mouse) {
        if (m.message == kWmKeyDown || m.message == kWmSysKeyDown) TranslateMessage(msg);
        DispatchMessage(msg);
      } else {
        px = m.x;
        py = m.y;
        // The release leaves before the drag code, so the final position is that of the last move
        // handled.
        if (m.message == kWmLButtonUp) break;
        if (m.message == kWmMouseMove && dragging) {
          // The inner maximum keeps the bounds ordered when the shaft is shorter than the thumb.
          const int32_t offset = std::clamp((vertical ? py : px) - shaft_start - grab, 0, std::max(travel, 0));
          w16_set_pressed_scroll_part(window, bar, 0, offset);
          const int32_t range = info.maximum - info.minimum;
          // Half of travel is added to round to the nearest position: range 10, travel 64 and
          // offset 23 give (230 + 32) / 64 = 4.
          const int32_t position =
              travel > 0 && range > 0 ? info.minimum + (range * offset + travel / 2) / travel : info.minimum;
          if (position != last_sent) {
            last_sent = position;
            // The cast leaves the high word zero, so position -1 travels as 0x0000FFFF.
            w16_send(window, message, kSbThumbTrack, static_cast<uint16_t>(position));
          }
        } else if (m.message == kWmMouseMove && part <= 2) {
          W16ScrollBarInfo now;
          // The layout is read anew because a handler may have moved or hidden the bar; the arrow
          // looks pressed only while the pointer is over it.
          const bool over = w16_scroll_bar_info(window, bar, &now) != 0 &&
                            inside(part == 1 ? now.first_arrow : now.second_arrow, px, py);
          if (over != arrow_pressed) {
            arrow_pressed = over;
            w16_set_pressed_scroll_part(window, bar, over ? part : 0, -1);
          }
        }
      }
      if (w16_window_of(ref) == nullptr || w16_capture_lost(window, 0) != 0) break;
    } else if (w16_capture_lost(window, 1) != 0) {
      break;
    }
    if (!dragging && w16_tick_count() >= due) {
      W16ScrollBarInfo now;
      // Repeats pause while the pointer is off the starting part. Paging therefore stops once the
      // thumb reaches the pointer, as the hit test then no longer returns the same part.
      if (w16_scroll_bar_info(window, bar, &now) != 0 && w16_scroll_hit_test(now, px, py) == part) {
        w16_send(window, message, code, 0);
      }
      due = w16_tick_count() + kNextRepeatMs;
    }
  }
  w16_scratch_release(mark);

  if (dragging && w16_window_of(ref) != nullptr) {
    w16_send(window, message, kSbThumbPosition, static_cast<uint16_t>(last_sent));
  }
  // Asked again because the thumb message just sent may have destroyed the window.
  if (w16_window_of(ref) != nullptr) {
    w16_set_pressed_scroll_part(window, bar, 0, -1);
    w16_send(window, message, kSbEndScroll, 0);
  }
  // Cleared directly as well, since the setter above is skipped when the window is gone and stale
  // state would name a dead handle.
  w16_frame_state.scroll_window = 0;
  w16_frame_state.scroll_part = 0;
  w16_frame_state.scroll_drag_offset = -1;
  // Capture that has passed to another window is left with it.
  if (w16_window_of(ref) != nullptr && w16_wm.capture == window) ReleaseCapture();
  w16_tracking_leave();
}

int32_t w16_scroll_track_info(int32_t bar, int32_t* minimum, int32_t* maximum, int32_t* position, int32_t* page) {
  const W16Window* w = w16_filled_map_record();
  if (w == nullptr || (bar != 0 && bar != 1) || !bar_shown(w, bar)) return 0;
  *minimum = w->scroll_min[bar];
  *maximum = w->scroll_max[bar];
  *position = w->scroll_pos[bar];
  *page = bar == 1 ? w->client_rect.bottom - w->client_rect.top : w->client_rect.right - w->client_rect.left;
  return 1;
}

int32_t w16_scroll_repeat(int32_t bar, int32_t code, int32_t position) {
  const W16Window* w = w16_filled_map_record();
  if (w == nullptr || (bar != 0 && bar != 1) || (w->style & kWsDisabled) != 0 || w->disabled != 0 ||
      w16_tracking_active() != 0 || !bar_shown(w, bar)) {
    return 0;
  }
  const uint16_t message = bar == 1 ? kWmVScroll : kWmHScroll;
  // A full queue makes the post return -1, which the host also sees as 0.
  return w16_post_message(w->handle, message, static_cast<uint16_t>(code), static_cast<uint16_t>(position)) == 0 ? 1
                                                                                                              : 0;
}
