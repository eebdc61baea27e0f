// The zoom layer's entries from the controller and its knowledge of the game's map view and map
// window: which part of the world the game shows, where its window lies and which parts of it
// are visible, and which unit blinks. Every other step of the layer runs from here, in one order.
#include <cstring>

#include "game/game_globals.h"
#include "present/diag/mirror_covers.h"
#include "present/diag/present_trace.h"
#include "present/diag/speed_log.h"
#include "present/probe.h"
#include "present/probe_tables.h"
#include "zoom/layer/zoom_game.h"
#include "zoom/layer/zoom_layer.h"
#include "zoom/world/zoom_world.h"
#include "zoom/zoom_routines.h"
#include "zoom/zoom_state.h"

namespace {

ZoomViewRoom& room() { return zoom_state().view; }

}  // namespace

namespace {

constexpr FarPtr kMapPort = gg::g_mapWindowPort.base();
constexpr FarPtr kOffscreenBitmap = gg::g_mapOffscreenPort.base() + 26;
// zoom_on_call compares this with the return address of a turn call, so that just the call made
// from this one place looks for the map port.
constexpr uint32_t kMainLoopReturn = 0x10080309;
constexpr uint64_t kDrawOpenLimitUs = 2000000;
constexpr uint32_t kStyleMinimised = 0x20000000;


int32_t view_level() { return zoom_level(); }

// Copies at most kZoomWindowRects rectangles. A region with more gets the count -1, which means
// that the list is incomplete; loops over the list then run zero times.
void copy_region(const W16Region& region, Rect* out, int32_t* count) {
  const int32_t n = region.count > kZoomWindowRects ? kZoomWindowRects : region.count;
  for (int32_t i = 0; i < n; ++i) {
    const W16Rect& r = region.rects[i];
    out[i] = Rect{r.left, r.top, r.right, r.bottom};
  }
  *count = region.count > kZoomWindowRects ? -1 : region.count;
}

// Edges are half-open, so rectangles that merely touch do not overlap: 0..10 and 10..20 share no
// pixel.
bool overlap(const Rect& a, const Rect& b) {
  return std::max(a.x0, b.x0) < std::min(a.x1, b.x1) && std::max(a.y0, b.y0) < std::min(a.y1, b.y1);
}

bool in_rects(int32_t x, int32_t y, const Rect* list, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (x >= list[i].x0 && x < list[i].x1 && y >= list[i].y0 && y < list[i].y1) return true;
  return false;
}

// Runs when a unit starts to blink or to move. The blink bookkeeping is done at every level and
// for every nation; the follow requests further down need a level above 0, a valid unit and the
// human player's nation.
void run_unit_steps(const CallEvent& e) {
  ZoomFollowState& f = room().follow;
  const int32_t nation = zoom_game().call_arg16(e, 0), slot = zoom_game().call_arg16(e, 1);
  // Kept before the blink branch overwrites it, because the test near the end asks whether the
  // active unit has changed.
  const int32_t previous = f.last_active_unit;
  const bool valid = nation <= 7 && slot < 128;
  const bool blink = e.hook == kHookBlinkActiveUnitUntilInput;
  if (blink) {
    zoom_follow_map_port();
    zoom_steps().blink_start(nation, slot);
    zoom_world_take(5);
    // Nation and slot make one number, 128 slots to a nation: nation 2, slot 5 gives 261. An
    // invalid pair is stored as -1.
    f.last_active_unit = valid ? nation * 128 + slot : -1;
    // A centring request still waiting for a view update is dropped here; one that an update has
    // already taken (2) stays.
    if (f.centre_request == 1) f.centre_request = 0;
  }
  int32_t ok = 1;
  if (view_level() <= 0 || !valid) return;
  const int32_t human = zoom_game_s16(gg::g_humanPlayer.base(), &ok);
  if (ok == 0 || nation != human) return;
  // Records are 12 bytes, and 128 of them make the 1536 bytes of a nation. Nation 2, slot 5 lies
  // 3072 + 60 = 3132 bytes in, with x and y in its bytes 1 and 2.
  const FarPtr unit = gg::g_units.base() + uint32_t(nation) * 1536 + uint32_t(slot) * 12;
  const int32_t x = zoom_game_u8(unit + 1, &ok), y = zoom_game_u8(unit + 2, &ok);
  if (ok == 0) {
    zoom_count_bad_read();
    return;
  }
  // The layer is refreshed and the older follow requests are worked off before new ones are added,
  // so that the new ones start from the present state.
  zoom_steps().refresh();
  zoom_follow_flush();
  if (e.hook == kHookAnimateUnitMove) {
    const uint32_t dir = zoom_game().call_arg16(e, 2);
    // The direction tables have their own flag, so a failed read there loses just the request for
    // the target square, not the one for the unit's own square.
    int32_t dok = 1;
    // The limit keeps the index inside the tables, which hold a 16-bit step for each direction.
    if (dir <= 8) {
      const int32_t dx = zoom_game_s16(gg::g_dirDX.base() + 2 * dir, &dok);
      const int32_t dy = zoom_game_s16(gg::g_dirDY.base() + 2 * dir, &dok);
      if (dok != 0) zoom_follow_request(1, x + dx, y + dy);
    }
  }
  if (blink && f.last_active_unit != previous) zoom_follow_request(2, x, y);
  zoom_follow_request(1, x, y);
}

// Any phase other than 1 leaves the square invalid, so it is known only from the start of a blink
// until the next call for that hook.
void note_blink(const CallEvent& e) {
  ZoomFollowState& f = room().follow;
  f.blink_valid = 0;
  if (e.phase != 1) return;
  const int32_t nation = zoom_game().call_arg16(e, 0), slot = zoom_game().call_arg16(e, 1);
  if (nation > 7 || slot >= 128) return;
  int32_t ok = 1;
  const int32_t human = zoom_game_s16(gg::g_humanPlayer.base(), &ok);
  const FarPtr unit = gg::g_units.base() + uint32_t(nation) * 1536 + uint32_t(slot) * 12;
  const int32_t x = zoom_game_u8(unit + 1, &ok), y = zoom_game_u8(unit + 2, &ok);
  // The world is 80 by 50 squares of 32 pixels, that is 2560 by 1600; a unit outside it has no
  // square to blink.
  if (ok == 0 || nation != human || x >= 80 || y >= 50) return;
  f.blink_valid = 1;
  f.blink_x = x;
  f.blink_y = y;
}

// Every such call cancels the earlier centring request, even when it makes no new one because the
// level is 0 or below, a read failed, the map is locked or the city screen shows it.
void on_set_map_view(const CallEvent& e) {
  ZoomFollowState& f = room().follow;
  f.centre_request = 0;
  if (view_level() <= 0) return;
  int32_t ok = 1;
  // The arguments arrive as 16-bit words and are signed, so a view that starts left of column 0
  // stays negative.
  const int32_t left = static_cast<int16_t>(zoom_game().call_arg16(e, 1));
  const int32_t top = static_cast<int16_t>(zoom_game().call_arg16(e, 2));
  const int32_t cols = zoom_game_s16(gg::g_mapViewCols.base(), &ok);
  const int32_t rows = zoom_game_s16(gg::g_mapViewRows.base(), &ok);
  const int32_t locked = zoom_game_s16(gg::g_mapWindowLocked.base(), &ok);
  const int32_t city = zoom_game_s16(gg::g_cityScreenMapMode.base(), &ok);
  if (ok == 0) {
    zoom_count_bad_read();
    return;
  }
  if (locked != 0 || city != 0) return;
  // The centre is the first column plus half the columns, rounded down: left 10 with 15 columns
  // gives 17. The rows work alike.
  f.centre_x = left + static_cast<int32_t>(zoom_div_floor(cols, 2));
  f.centre_y = top + static_cast<int32_t>(zoom_div_floor(rows, 2));
  // The value 1 means waiting. zoom_view_update copies the centre into the view and sets 2, so a
  // request is taken once.
  f.centre_request = 1;
}

// The refresh of the layer with its layout marked as needed for the duration, then the follow queue.
void refresh_and_flush() {
  // An active layer is refreshed at level 0 too. The flag gets its earlier value back afterwards,
  // so whatever the refresh does to it does not last.
  if (view_level() != 0 || zoom_layer().active != 0) {
    const int32_t kept = zoom_layer().layout_needed;
    zoom_layer().layout_needed = 1;
    zoom_steps().refresh();
    zoom_layer().layout_needed = kept;
  }
  zoom_follow_flush();
}

}  // namespace

const ZoomMapView* zoom_view() { return &room().view; }

// The pointer leads to the calling thread's own record, which that thread's next call overwrites;
// copy the record to keep it longer.
const ZoomView* zoom_view_record() {
  // Each reader gets its own record: the compositor's pool threads read it while the game runs on.
  thread_local ZoomView r;
  r = ZoomView{};
  const ZoomMapView& v = room().view;
  const ZoomMapWindow& w = room().window;
  r.exists = v.generation > 0 && v.width > 0 && v.height > 0 ? 1 : 0;
  r.origin_x = v.x, r.origin_y = v.y;
  r.width = v.width, r.height = v.height;
  r.window = v.window;
  r.serial = static_cast<uint32_t>(v.generation);
  r.viewer_mask_empty = v.viewer_mask_empty;
  r.centre_count = v.centre_count, r.centre_x = v.centre_x, r.centre_y = v.centre_y;
  // The picture is the map window's client area on the game's screen, where the window read is the view's.
  if (w.window != 0 && w.window == v.window) {
    r.picture_x = w.x, r.picture_y = w.y;
    r.picture_w = w.width, r.picture_h = w.height;
    // The list without the covering frameless windows is preferred when it was made. An incomplete
    // list, with count -1, yields no rectangles, and at most 16 are passed on.
    const Rect* list = w.own_flag != 0 ? w.own : w.visible;
    const int32_t count = w.own_flag != 0 ? w.own_count : w.visible_count;
    for (int32_t i = 0; i < count && r.visible_count < 16; ++i) {
      int32_t* out = r.visible[r.visible_count++];
      out[0] = list[i].x0, out[1] = list[i].y0, out[2] = list[i].x1, out[3] = list[i].y1;
    }
  }
  r.active = zoom_layer().active;
  const ZoomLayerMapping& m = zoom_layer().mapping;
  r.world_x = v.x, r.world_y = v.y;
  r.scale_x = r.scale_y = 1.0;
  if (zoom_layer().active != 0 && zoom_level() != 0 && m.valid != 0 && m.x_num > 0 && m.y_num > 0) {
    r.zoomed = 1;
    r.world_x = m.origin_x, r.world_y = m.origin_y;
    // The mapping holds world pixels per client pixel and the record wants the inverse: x_num 1
    // and x_den 2 give a scale of 2.0. The test above keeps the divisor over 0.
    r.scale_x = static_cast<double>(m.x_den) / static_cast<double>(m.x_num);
    r.scale_y = static_cast<double>(m.y_den) / static_cast<double>(m.y_num);
  }
  return &r;
}
const ZoomMapWindow* zoom_map_window() { return &room().window; }
ZoomFollowState* zoom_follow_state() { return &room().follow; }
int32_t zoom_installed() { return room().installed; }
uint32_t zoom_bad_reads() { return room().bad_read; }
void zoom_count_bad_read() { ++room().bad_read; }
Rect* zoom_pending_bitmap_rect() { return &room().pending_bitmap; }

// Zeroing the whole room makes the view's generation 0, which means that no view is known yet. The
// last unit becomes -1, since 0 would stand for nation 0, slot 0.
void zoom_view_clear() {
  std::memset(&room(), 0, sizeof room());
  room().installed = 1;
  room().follow.last_active_unit = -1;
}

// Copies the window's state into one shared record, which each call rewrites. The counts are
// passed on as they are, so a reader must expect -1.
const ZoomClipRecord* zoom_map_window_clip() {
  const ZoomMapWindow& w = room().window;
  ZoomClipRecord& c = room().clip;
  std::memset(&c, 0, sizeof c);
  c.count = w.visible_count;
  std::memcpy(c.rects, w.visible, sizeof c.rects);
  c.outline_shown = w.tracking;
  c.outline_left = w.tracking_left;
  c.outline_top = w.tracking_top;
  c.outline_right = w.tracking_right;
  c.outline_bottom = w.tracking_bottom;
  c.outline_thickness = w.tracking_thickness;
  c.alternate_in_force = w.uncovered_flag;
  c.alternate_count = w.uncovered_count;
  std::memcpy(c.alternate, w.uncovered, sizeof c.alternate);
  c.window = w.window;
  c.state[0] = w.shown;
  c.state[1] = w.minimised;
  c.window_x = w.x;
  c.window_y = w.y;
  c.window_w = w.width;
  c.window_h = w.height;
  return &c;
}

// Cuts one rectangle out of a list, in place, and returns the new count. It returns -1 and leaves
// the list untouched when the room runs out; capacity is limited to the scratch array's size.
int32_t zoom_rects_subtract(Rect* list, int32_t count, int32_t capacity, Rect cut) {
  Rect scratch[kZoomOwnRects];
  if (capacity > kZoomOwnRects) capacity = kZoomOwnRects;
  int32_t n = 0;
  for (int32_t i = 0; i < count; ++i) {
    const Rect r = list[i];
    // A cut rectangle can leave four pieces, so four free places are required before each one,
    // even if fewer are used: with capacity 8 and 5 written, the next rectangle fails.
    if (capacity < n + 4) return -1;
    if (!overlap(r, cut)) {
      scratch[n++] = r;
      continue;
    }
    const int32_t top = std::max(r.y0, cut.y0), bottom = std::min(r.y1, cut.y1);
    const int32_t left = std::max(r.x0, cut.x0), right = std::min(r.x1, cut.x1);
    // Above and below take the full width, left and right just the cut's height, so the pieces do
    // not overlap. Cutting (4,4)-(6,6) from (0,0)-(10,10) leaves (0,0)-(10,4), (0,6)-(10,10),
    // (0,4)-(4,6) and (6,4)-(10,6). A fully covered rectangle leaves nothing.
    const Rect pieces[4] = {{r.x0, r.y0, r.x1, top}, {r.x0, bottom, r.x1, r.y1}, {r.x0, top, left, bottom},
                            {right, top, r.x1, bottom}};
    for (const Rect& p : pieces)
      if (!host_rect_empty(&p)) scratch[n++] = p;
  }
  std::memcpy(list, scratch, sizeof(Rect) * size_t(n));
  return n;
}

// Starts from the visible rectangles and cuts out the shown frameless windows that come before the
// map's top-level window among the desktop's children. It needs the window handle and the visible
// list to be filled in already.
void zoom_map_window_own_rects() {
  ZoomMapWindow& w = room().window;
  w.own_flag = 1;
  w.own_count = w.visible_count < 0 ? kZoomWindowRects : w.visible_count;
  std::memcpy(w.own, w.visible, sizeof(Rect) * size_t(w.own_count));
  // An incomplete visible list makes this one incomplete too; the count -1 also stops the cutting
  // below.
  if (w.visible_count < 0) w.own_count = -1;
  const uint16_t desktop = zoom_game().desktop_window();
  uint16_t top = w.window;
  W16WindowInfo info;
  // Climbs to the window directly under the desktop. The step limit ends the walk if the parent
  // links should form a loop, as the limit of 4096 does for the siblings.
  for (int32_t step = 0; step < 64; ++step) {
    if (zoom_game().window_info(top, &info) == 0) break;
    if (info.parent == 0 || info.parent == desktop) break;
    top = info.parent;
  }
  int32_t windows = 0;
  uint16_t first = 0;
  Rect first_rect{0, 0, 0, 0};
  uint16_t h = zoom_game().first_child(desktop);
  for (int32_t seen = 0; h != 0 && h != top && seen < 4096; ++seen, h = zoom_game().next_sibling(h)) {
    if (zoom_game().window_info(h, &info) == 0 || info.shown == 0 || info.frameless == 0) continue;
    const Rect cut{info.window_rect.left, info.window_rect.top, info.window_rect.right, info.window_rect.bottom};
    if (w.own_count > 0) w.own_count = zoom_rects_subtract(w.own, w.own_count, kZoomOwnRects, cut);
    // Counted even when nothing is left to cut, because the trace reports the number of windows
    // and the first one.
    if (windows++ == 0) {
      first = h;
      first_rect = cut;
    }
  }
  if (present_trace_on() == 0) return;
  auto& t = room().traced;
  // Traces only a result that differs from the last one traced, so repeated reads of an unchanged
  // window add no events.
  if (t.valid != 0 && t.visible == w.visible_count && t.own == w.own_count && t.windows == windows &&
      t.first == first && std::memcmp(&t.first_rect, &first_rect, sizeof first_rect) == 0)
    return;
  t = {1, w.visible_count, w.own_count, windows, first, first_rect};
  present_trace_event("m46-own", w.visible_count, w.own_count, windows, first);
  present_trace_event("m46-cut", first_rect.x0, first_rect.y0, first_rect.x1, first_rect.y1);
}

void zoom_map_window_read() {
  int32_t ok = 1;
  const uint16_t handle = zoom_game_u16(kMapPort, &ok);
  ZoomMapWindow& w = room().window;
  // Cleared before anything is checked, so a missing, unreadable or foreign window leaves a record
  // with handle 0 and no rectangles.
  std::memset(&w, 0, sizeof w);
  W16WindowInfo info;
  if (ok == 0 || handle == 0 || zoom_game().window_info(handle, &info) == 0 ||
      !zoom_game_is_map_class(info.class_name))
    return;
  w.window = handle;
  w.shown = info.shown;
  w.minimised = (info.style & kStyleMinimised) != 0 ? 1 : 0;
  w.x = info.client_rect.left;
  w.y = info.client_rect.top;
  w.width = info.client_rect.right - info.client_rect.left;
  w.height = info.client_rect.bottom - info.client_rect.top;
  W16Region& region = room().region;
  int32_t rx = 0, ry = 0;
  if (zoom_game().window_region(handle, &rx, &ry, &region) >= 0) {
    copy_region(region, w.visible, &w.visible_count);
    zoom_map_window_own_rects();
  }
  uint16_t held[12];
  int32_t n = zoom_game().held_windows(held, 12);
  // The count is brought into the array's range before it is passed on, whatever the call
  // returned.
  if (n < 0) n = 0;
  if (n > 12) n = 12;
  if (zoom_game().client_rects(handle, held, n, &rx, &ry, &region) >= 0) {
    w.uncovered_flag = 1;
    copy_region(region, w.uncovered, &w.uncovered_count);
  }
  Rect16 outline{};
  int32_t thickness = 0;
  if (zoom_game().tracking_rect(&outline, &thickness) != 0) {
    w.tracking = 1;
    w.tracking_left = outline.left;
    w.tracking_top = outline.top;
    w.tracking_right = outline.right;
    w.tracking_bottom = outline.bottom;
    w.tracking_thickness = thickness;
  }
  // A separate flag is used and not tested: a failed read of the bitmap handle does not undo the
  // rest of the record.
  int32_t bok = 1;
  w.bitmap = zoom_game_u16(kOffscreenBitmap, &bok);
}

// Reads all of the view's values first and stores them only if every read succeeded, so the view
// does not mix old and new. Each success raises the generation, by which others tell that a view
// exists.
void zoom_view_update() {
  ZoomMapView& v = room().view;
  ZoomFollowState& f = room().follow;
  int32_t ok = 1;
  const int32_t locked = zoom_game_s16(gg::g_mapWindowLocked.base(), &ok);
  const int32_t city = zoom_game_s16(gg::g_cityScreenMapMode.base(), &ok);
  // While the map is locked or serves the city screen, the last view is kept and a waiting
  // centring request is dropped. A failed read goes on to the common failure exit instead.
  if (ok != 0 && (locked != 0 || city != 0)) {
    if (f.centre_request == 1) f.centre_request = 0;
    return;
  }
  const int32_t left = zoom_game_s16(gg::g_mapViewLeft.base(), &ok);
  const int32_t scroll_x = zoom_game_s16(gg::g_mapScrollX.base(), &ok);
  const int32_t top = zoom_game_s16(gg::g_mapViewTop.base(), &ok);
  const int32_t scroll_y = zoom_game_s16(gg::g_mapScrollY.base(), &ok);
  const int32_t cols = zoom_game_s16(gg::g_mapViewCols.base(), &ok);
  const int32_t rows = zoom_game_s16(gg::g_mapViewRows.base(), &ok);
  const uint16_t window = zoom_game_u16(kMapPort, &ok);
  const int32_t cl = zoom_game_s16(kMapPort + 10, &ok), ct = zoom_game_s16(kMapPort + 12, &ok);
  const int32_t cr = zoom_game_s16(kMapPort + 14, &ok), cb = zoom_game_s16(kMapPort + 16, &ok);
  uint8_t empty = 0;
  // This can keep the mark but not set it: it stays while the window is the same and the mask
  // still reads 0. zoom_follow_map_port is what sets it.
  if (v.viewer_mask_empty != 0 && window == v.window)
    empty = zoom_game_s16(gg::g_mapViewerQorMask.base(), &ok) == 0 ? 1 : 0;
  if (ok == 0) {
    zoom_count_bad_read();
    return;
  }
  // Squares are 32 pixels wide and the scroll adds to them: left 10 with scroll 5 gives 325.
  v.x = 32 * left + scroll_x;
  v.y = 32 * top + scroll_y;
  v.width = cr - cl;
  v.height = cb - ct;
  v.columns = cols;
  v.rows = rows;
  v.window = window;
  v.viewer_mask_empty = empty;
  ++v.generation;
  if (f.centre_request == 1) {
    ++v.centre_count;
    v.centre_x = f.centre_x;
    v.centre_y = f.centre_y;
    f.centre_request = 2;
  }
  // Raises the flag when the level is not 0 and keeps one already raised, so an update does not
  // cancel a layout someone else asked for.
  zoom_layer().layout_needed = zoom_layer().layout_needed != 0 || view_level() != 0 ? 1 : 0;
}

// Gets a first view from the map port without waiting for a redraw, and does nothing once a view
// exists. The window must be a shown, enabled, not minimised map window.
void zoom_follow_map_port() {
  if (room().view.generation != 0) return;
  int32_t ok = 1;
  const uint16_t window = zoom_game_u16(kMapPort, &ok);
  const int32_t cl = zoom_game_s16(kMapPort + 10, &ok), ct = zoom_game_s16(kMapPort + 12, &ok);
  const int32_t cr = zoom_game_s16(kMapPort + 14, &ok), cb = zoom_game_s16(kMapPort + 16, &ok);
  if (ok == 0 || cl >= cr || ct >= cb) return;
  W16WindowInfo info;
  if (zoom_game().window_info(window, &info) == 0 || !zoom_game_is_map_class(info.class_name) || info.shown == 0 ||
      info.enabled == 0 || (info.style & kStyleMinimised) != 0 ||
      info.client_rect.right - info.client_rect.left != cr - cl ||
      info.client_rect.bottom - info.client_rect.top != cb - ct)
    return;
  const int32_t cols = zoom_game_s16(gg::g_mapViewCols.base(), &ok);
  const int32_t rows = zoom_game_s16(gg::g_mapViewRows.base(), &ok);
  const int32_t mask = zoom_game_s16(gg::g_mapViewerQorMask.base(), &ok);
  if (ok == 0 || cols <= 0 || rows <= 0) return;
  zoom_view_update();
  // Set after the update, which by itself can only carry the mark over. If the update stored
  // nothing, the generation is still 0 and the mark stays off.
  if (room().view.generation > 0) room().view.viewer_mask_empty = mask == 0 ? 1 : 0;
}

// Returns 1 while the game's view position differs from the stored one, that is, after the game
// has moved its view and before zoom_view_update has taken the move. After two seconds it returns
// 0, so that nobody waits forever.
int32_t zoom_view_draw_open() {
  const ZoomMapView& v = room().view;
  int32_t ok = 1;
  const int32_t locked = zoom_game_s16(gg::g_mapWindowLocked.base(), &ok);
  const int32_t city = zoom_game_s16(gg::g_cityScreenMapMode.base(), &ok);
  const int32_t left = zoom_game_s16(gg::g_mapViewLeft.base(), &ok);
  const int32_t scroll_x = zoom_game_s16(gg::g_mapScrollX.base(), &ok);
  const int32_t top = zoom_game_s16(gg::g_mapViewTop.base(), &ok);
  const int32_t scroll_y = zoom_game_s16(gg::g_mapScrollY.base(), &ok);
  if (v.generation == 0 || ok == 0 || locked != 0 || city != 0 ||
      (32 * left + scroll_x == v.x && 32 * top + scroll_y == v.y)) {
    room().open = 0;
    return 0;
  }
  const uint64_t now = zoom_clock_us();
  // The start time is taken once per open period; a later call measures from it, and matching
  // positions close the period and so reset the clock.
  if (room().open == 0) {
    room().open = 1;
    room().logged = 0;
    room().open_start_us = now;
  }
  if (zoom_clock_since(room().open_start_us, now) < kDrawOpenLimitUs) return 1;
  if (room().logged == 0 && speed_log_on() != 0) speed_log_event("zoom layer view draw open 2 s");
  // Set even with the speed log off, so switching the log on later in the same period adds no late
  // line.
  room().logged = 1;
  return 0;
}

int32_t zoom_map_window_covers(Rect* out, int32_t n) { return mirror_set_rects(zoom_map_window_clip(), out, n); }

int32_t zoom_point_in_visible(int32_t x, int32_t y) {
  const ZoomMapWindow& w = room().window;
  return in_rects(x, y, w.visible, w.visible_count) ? 1 : 0;
}

// Uses the list without the covering frameless windows when it was made, else the visible one.
// With an incomplete list (-1) no point counts as inside.
int32_t zoom_point_in_layer(int32_t x, int32_t y) {
  const ZoomMapWindow& w = room().window;
  if (w.own_flag == 0) return zoom_point_in_visible(x, y);
  return in_rects(x, y, w.own, w.own_count) ? 1 : 0;
}

// The coordinates are written even when no blink is known; they mean something only if the result
// is not 0.
int32_t zoom_blink_square(int32_t* x, int32_t* y) {
  *x = room().follow.blink_x;
  *y = room().follow.blink_y;
  return room().follow.blink_valid;
}

// The mirror checks and the map surface provider see every call first, whatever its hook or phase.
// The switch then takes world snapshots and view updates in the phase that each hook needs.
void zoom_on_call(const CallEvent& e) {
  if (room().installed == 0) return;
  zoom_steps().mirror_on_call(e);
  zoom_steps().pmap_on_call(e);
  // Stands outside the switch because it must see the other phases too, in which it clears the
  // square.
  if (e.hook == kHookBlinkActiveUnitUntilInput) note_blink(e);
  switch (e.hook) {
    case kHookProcessGameTurn:
      if (e.phase != 1) return;
      zoom_world_take(4);
      if (e.return_address == kMainLoopReturn) zoom_follow_map_port();
      return;
    case kHookSetMapViewAndRedraw:
      if (e.phase == 1) on_set_map_view(e);
      return;
    case kHookUpdateUnitSightAndContacts:
      if (e.phase == 2) zoom_world_take(2);
      return;
    case kHookDeleteUnit:
      if (e.phase == 2) zoom_world_take(3);
      return;
    case kHookRedrawMapRect:
      if (e.phase != 2) return;
      zoom_steps().blink_note_redraw(e);
      // Redraws into other ports tell nothing of the map window's view, so they stop at the blink
      // note.
      if (zoom_game().call_farptr(e, 0) == kMapPort) {
        zoom_world_take(1);
        zoom_view_update();
      }
      return;
    case kHookDrawTilesToPort: {
      if (e.phase != 2) return;
      zoom_steps().blink_note_redraw(e);
      if (zoom_game().call_farptr(e, 3) != gg::g_mapOffscreenPort.base()) return;
      int32_t ok = 1;
      const int32_t city = zoom_game_s16(gg::g_cityScreenMapMode.base(), &ok);
      // The city screen's map is drawn through the same offscreen port and must not be taken for
      // the map view.
      if (ok == 0 || city != 0) return;
      zoom_world_take(1);
      zoom_view_update();
      return;
    }
    case kHookBlinkActiveUnitUntilInput:
    case kHookAnimateUnitMove:
      if (e.phase == 1) run_unit_steps(e);
      return;
    default:
      return;
  }
}

// Collects the changed part of the map's offscreen bitmap, which zoom_pending_bitmap_rect hands
// out. A drawn rectangle is added to the pending one; any other action, or an empty rectangle,
// marks the whole bitmap, as the area is then unknown.
void zoom_on_window_event(const WindowEvent& e) {
  if (room().installed == 0) return;
  zoom_steps().pmap_on_window_event(e);
  zoom_steps().box_on_draw(e);
  if (e.kind != 23) return;
  int32_t ok = 1;
  const uint16_t bitmap = zoom_game_u16(kOffscreenBitmap, &ok);
  if (ok == 0 || bitmap == 0 || bitmap != e.bitmap.bitmap) return;
  const Rect r{e.bitmap.rect.left, e.bitmap.rect.top, e.bitmap.rect.right, e.bitmap.rect.bottom};
  if (e.bitmap.action == kCoreBitmapDrawn && !host_rect_empty(&r))
    host_rect_union(&room().pending_bitmap, r);
  else
    room().pending_bitmap = Rect{0, 0, 0x7FFF, 0x7FFF};
}

// The frame is captured before the refresh, so that the layer is laid out and drawn from the new
// picture and not from the last one.
void zoom_take_core_frame(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette,
                          const Rect* damage) {
  if (room().installed == 0) return;
  zoom_capture_frame(pixels, width, height, palette, damage);
  zoom_steps().compose_minimap();
  refresh_and_flush();
}

// The pass without a new frame: the steps that may change the picture run before the refresh, so
// one refresh takes in all of them. The DOS view is refreshed only when the blink step reports 1.
void zoom_sync() {
  if (room().installed == 0) return;
  if (zoom_steps().blink_redraw() == 1) zoom_steps().dos_refresh();
  zoom_steps().ring_refresh();
  zoom_steps().compose_minimap();
  refresh_and_flush();
}
