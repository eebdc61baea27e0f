// The layer's copy of the game's map window: each damaged part taken from the map's off-screen
// bitmap (which holds the whole map even under other windows) and then from the screen where
// the window is visible, with the world rectangles the renderer must draw again. After a scroll
// only the 16 x 16 blocks whose picture differs from the old one moved along are drawn again.
#include <cstring>

#include "host/host_api.h"
#include "zoom/layer/zoom_game.h"
#include "zoom/layer/zoom_layer.h"
#include "zoom/zoom_state.h"

namespace {

// Once a frame zoom_capture_frame reads the map window again, gathers the damaged parts in window
// pixels, saves the old picture when there is a shown layer to compare it for, and lets copy_rect
// bring the copy up to date. It then records the view position the copy belongs to and turns the
// differences into world rectangles for the renderer. The queries answer from the same shared
// room, mostly against that recorded position, which can lag behind the view between a scroll and
// the next frame. Pixels and tag planes have one size and are replaced together when the window's
// size changes.
ZoomCopyRoom& room() { return zoom_state().copy; }

}  // namespace

namespace {

constexpr int32_t kBlock = 16;


// Grows a scratch buffer; its contents are not kept.
uint8_t* scratch(uint8_t** buffer, uint64_t* have, uint64_t need) {
  if (need > *have) {
    // The old block goes before the new one is made, so a pointer from an earlier call is dead
    // once the buffer grows. The saved picture and the block grid have a buffer each because
    // zoom_invalidate_changed_blocks uses both at once.
    host_free(*buffer);
    *buffer = static_cast<uint8_t*>(host_calloc(need));
    *have = need;
  }
  return *buffer;
}

// The planes are set to null as well as freed, since a null tags[0] is how the rest of the code
// knows that no tags are kept.
void free_tags() {
  for (uint32_t*& plane : room().copy.tags) {
    host_free(plane);
    plane = nullptr;
  }
}

// Rectangles that merely touch do not overlap: the right and bottom edges are exclusive.
bool rect_overlap(const Rect& a, const Rect& b) {
  return std::max(a.x0, b.x0) < std::min(a.x1, b.x1) && std::max(a.y0, b.y0) < std::min(a.y1, b.y1);
}

// The position the queries use: the copy's own once known, else the view's.
void copy_position(int32_t* x, int32_t* y) {
  const ZoomMapCopy& c = room().copy;
  *x = c.position_known != 0 ? c.position_x : zoom_view()->x;
  *y = c.position_known != 0 ? c.position_y : zoom_view()->y;
}

// Columns [from, to) of a row; the source's column is shifted by shift.
void copy_row_run(uint8_t* dst, const uint8_t* src, int32_t from, int32_t to, int32_t shift = 0) {
  // An empty or reversed run is skipped here, so callers can pass clipped bounds as they come; a
  // negative length would turn into a huge size_t. With shift 100, column 5 of the copy is read
  // from column 105 of the source.
  if (to > from) std::memcpy(dst + from, src + (from + shift), size_t(to - from));
}

// The rectangle is in window pixels and already clipped to the copy. The bitmap's picture is laid
// down first and the screen's goes over it, so covered parts keep what the bitmap holds. Tags come
// from the bitmap alone.
void copy_rect(Rect r, const uint8_t* screen, int32_t screen_w, int32_t screen_h, const CoreBitmapInfo* bitmap,
               const W16ChromeTag* const* bitmap_tags) {
  ZoomMapCopy& c = room().copy;
  const ZoomMapWindow& w = *zoom_map_window();
  if (bitmap != nullptr && bitmap->width > 0 && bitmap->height > 0) {
    const int32_t bw = bitmap->width, bh = bitmap->height;
    // Each side is stepped with its own row width, so a bitmap of another size can still be read;
    // the mismatch is counted, and pixels beyond the bitmap keep their old value.
    if (bw != c.width || bh != c.height) ++room().port_size;
    const int32_t right = std::min(r.x1, bw);
    for (int32_t y = r.y0; y < std::min(r.y1, bh); ++y) {
      copy_row_run(c.pixels + int64_t(y) * c.width, bitmap->pixels + int64_t(y) * bw, r.x0, right);
      if (c.tags[0] == nullptr || right <= r.x0) continue;
      for (int32_t p = 0; p < 2; ++p) {
        uint32_t* dst = c.tags[p] + int64_t(y) * c.width + r.x0;
        // A plane the bitmap lacks is cleared, or tags of the earlier picture would stay beside
        // the new pixels.
        if (bitmap_tags[p] != nullptr)
          std::memcpy(dst, bitmap_tags[p] + int64_t(y) * bw + r.x0, sizeof(uint32_t) * size_t(right - r.x0));
        else
          std::memset(dst, 0, sizeof(uint32_t) * size_t(right - r.x0));
      }
    }
  } else {
    ++room().port_size;
  }
  if (screen == nullptr) return;
  // An overflowed list has the count -1, so the loop does not run and the bitmap's picture stands
  // alone.
  const Rect* list = w.own_flag != 0 ? w.own : w.visible;
  const int32_t count = w.own_flag != 0 ? w.own_count : w.visible_count;
  const int32_t t = w.tracking != 0 ? w.tracking_thickness : 0;
  for (int32_t i = 0; i < count; ++i) {
    Rect part{std::max(list[i].x0 - w.x, r.x0), std::max(list[i].y0 - w.y, r.y0), std::min(list[i].x1 - w.x, r.x1),
              std::min(list[i].y1 - w.y, r.y1)};
    // The screen's edges in window pixels: with w.x = -20 the first column on the screen is window
    // column 20, and reading further left would leave the screen's row.
    part.x0 = std::max(part.x0, -w.x);
    part.y0 = std::max(part.y0, -w.y);
    part.x1 = std::min(part.x1, screen_w - w.x);
    part.y1 = std::min(part.y1, screen_h - w.y);
    if (host_rect_empty(&part)) continue;
    for (int32_t y = part.y0; y < part.y1; ++y) {
      uint8_t* dst = c.pixels + int64_t(y) * c.width;
      const uint8_t* src = screen + int64_t(y + w.y) * screen_w;
      const int32_t sy = y + w.y;
      // The outline's edges in window columns.
      const int32_t l = w.tracking_left - w.x, rr = w.tracking_right - w.x;
      // The tracking outline is drawn on the screen but is not part of the map, so its pixels are
      // left as the bitmap gave them. Rows above and below it are copied whole.
      if (t <= 0 || sy < w.tracking_top || sy >= w.tracking_bottom) {
        // The top and bottom bars span the outline's width, so on these rows everything from l to
        // rr is left out.
        copy_row_run(dst, src, part.x0, part.x1, w.x);
      } else if (sy < w.tracking_top + t || sy >= w.tracking_bottom - t) {
        copy_row_run(dst, src, part.x0, std::min(part.x1, l), w.x);
        copy_row_run(dst, src, std::max(part.x0, rr), part.x1, w.x);
      } else {
        // Between the bars just the two side edges are left out. With l = 10, rr = 50 and t = 3
        // the runs end at 10, cover 13 to 47 and start again at 50; in a very narrow outline the
        // middle run is empty.
        copy_row_run(dst, src, part.x0, std::min(part.x1, l), w.x);
        copy_row_run(dst, src, std::max(part.x0, l + t), std::min(part.x1, rr - t), w.x);
        copy_row_run(dst, src, std::max(part.x0, rr), part.x1, w.x);
      }
    }
  }
}

// Each saved row holds w pixels, then 4 * w bytes of plane 0 and 4 * w of plane 1. For w = 32 that
// is 288 bytes, with the planes at bytes 32 and 160. zoom_invalidate_changed_blocks relies on this
// layout.
void save_area(const Rect& a) {
  const ZoomMapCopy& c = room().copy;
  const int32_t w = a.x1 - a.x0;
  const uint64_t per_row = uint64_t(w) * (c.tags[0] != nullptr ? 9 : 1);
  uint8_t* s = scratch(&room().saved, &room().saved_bytes, per_row * uint64_t(a.y1 - a.y0));
  for (int32_t y = a.y0; y < a.y1; ++y, s += per_row) {
    std::memcpy(s, c.pixels + int64_t(y) * c.width + a.x0, size_t(w));
    if (c.tags[0] == nullptr) continue;
    std::memcpy(s + w, c.tags[0] + int64_t(y) * c.width + a.x0, 4 * size_t(w));
    std::memcpy(s + 5 * w, c.tags[1] + int64_t(y) * c.width + a.x0, 4 * size_t(w));
  }
}

void invalidate_at(const Rect& r, int32_t x, int32_t y) { zoom_invalidate_view_rect(r.x0 + x, r.y0 + y, r.x1 + x, r.y1 + y); }

void moved_step(int32_t cx, int32_t cy, int32_t vx, int32_t vy) {
  const ZoomMapCopy& c = room().copy;
  // The old x is moved by whole turns of the world to lie nearest the new one; otherwise a scroll
  // across the seam would look like a jump and the overlap would be missed.
  const int32_t ox = vx + zoom_wrap_x(cx - vx), oy = cy;
  const Rect old_r{ox, oy, ox + c.width, oy + c.height}, new_r{vx, vy, vx + c.width, vy + c.height};
  if (rect_overlap(old_r, new_r)) {
    // One rectangle less another leaves at most four pieces, so this array is large enough. They
    // are the strips the old view covered and the new one does not.
    Rect parts[4] = {old_r};
    const int32_t n = zoom_rects_subtract(parts, 1, 4, new_r);
    for (int32_t i = 0; i < n; ++i) zoom_invalidate_view_rect(parts[i].x0, parts[i].y0, parts[i].x1, parts[i].y1);
  } else {
    zoom_invalidate_view_rect(old_r.x0, old_r.y0, old_r.x1, old_r.y1);
  }
  zoom_invalidate_visible_pair(cx, cy, vx, vy);
}

}  // namespace

const ZoomMapCopy* zoom_map_copy() { return &room().copy; }
uint32_t zoom_port_size_count() { return room().port_size; }
const uint32_t* zoom_copy_palette() { return room().packed; }

int32_t zoom_wrap_x(int32_t dx) {
  // The second modulo makes a negative remainder positive, and 64 bits keep the addition from
  // overflowing. For example 2528 gives 3808, then 1248, then -32; 1280 itself becomes -1280.
  const int64_t r = ((int64_t(dx) + 1280) % 2560 + 2560) % 2560 - 1280;
  return static_cast<int32_t>(r);
}

void zoom_copy_free() {
  host_free(room().copy.pixels);
  free_tags();
  host_free(room().saved);
  host_free(room().grid);
  // Clearing the whole room also drops the buffer sizes, the palette and the known position, so
  // the next capture with a map window starts from nothing.
  std::memset(&room(), 0, sizeof room());
}

// The answer is 1 just when planes were newly made. They hold nothing of the bitmap yet, so
// zoom_capture_frame then takes the whole window again.
int32_t zoom_copy_tags(int32_t wanted) {
  ZoomMapCopy& c = room().copy;
  if (wanted == 0) {
    free_tags();
    return 0;
  }
  if (c.tags[0] != nullptr || c.pixels == nullptr) return 0;
  const uint64_t words = uint64_t(c.width) * uint64_t(c.height);
  for (uint32_t*& plane : c.tags) plane = static_cast<uint32_t*>(host_calloc(4 * words));
  return 1;
}

int32_t zoom_copy_contains(int32_t wx, int32_t wy) {
  const ZoomMapCopy& c = room().copy;
  const ZoomMapView& v = *zoom_view();
  // A copy of another size than the view answers for no point until a capture has caught up with
  // the resize.
  if (c.pixels == nullptr || c.width != v.width || c.height != v.height) return 0;
  int32_t x = 0, y = 0;
  copy_position(&x, &y);
  return wx >= x && wx < x + c.width && wy >= y && wy < y + c.height ? 1 : 0;
}

uint8_t zoom_copy_pixel(int32_t wx, int32_t wy) {
  int32_t x = 0, y = 0;
  copy_position(&x, &y);
  // There is no bounds check: the copy must exist and the point must lie inside it, which
  // zoom_copy_contains tells.
  return room().copy.pixels[int64_t(wy - y) * room().copy.width + (wx - x)];
}

uint32_t zoom_copy_tag(int32_t wx, int32_t wy, int32_t plane) {
  // Any plane number other than 0 means plane 1. Without planes the tag is 0, but with them the
  // point must lie inside the copy.
  const uint32_t* p = room().copy.tags[plane == 0 ? 0 : 1];
  if (p == nullptr) return 0;
  int32_t x = 0, y = 0;
  copy_position(&x, &y);
  return p[int64_t(wy - y) * room().copy.width + (wx - x)];
}

void zoom_copy_origin(int32_t* x, int32_t* y) { copy_position(x, y); }

int32_t zoom_copy_current() {
  const ZoomMapCopy& c = room().copy;
  const ZoomMapView& v = *zoom_view();
  if (c.pixels == nullptr || c.width != v.width || c.height != v.height || c.settled == 0) return 0;
  // A copy whose position is not yet known is not held to the view's position. The settled test
  // above still rejects a picture taken while the game's drawing was open.
  return c.position_known == 0 || (c.position_x == v.x && c.position_y == v.y) ? 1 : 0;
}

int32_t zoom_point_in_view(int32_t wx, int32_t wy) {
  const ZoomMapView& v = *zoom_view();
  const ZoomMapCopy& c = room().copy;
  if (c.pixels == nullptr || c.width != v.width || c.height != v.height) return 0;
  // This asks the view's present position, where zoom_copy_contains asks the copy's; the two
  // differ after a scroll until the next capture.
  return wx >= v.x && wx < v.x + v.width && wy >= v.y && wy < v.y + v.height ? 1 : 0;
}

int32_t zoom_map_window_copy(uint16_t window, ZoomSnesSquare* out) {
  const ZoomMapWindow& w = *zoom_map_window();
  const ZoomMapCopy& c = room().copy;
  // The copy must have the window's present size, or its rows would not fit the rectangle given
  // with them. On 0 the caller's record is left alone.
  if (zoom_installed() == 0 || window == 0 || window != w.window || w.width <= 0 || w.height <= 0 ||
      c.pixels == nullptr || c.width != w.width || c.height != w.height)
    return 0;
  *out = ZoomSnesSquare{w.x, w.y, w.width, w.height, c.pixels, room().packed};
  return 1;
}

int32_t zoom_take_changed_rect(Rect* out) {
  if (host_rect_empty(&room().changed)) return 0;
  *out = room().changed;
  // Taking the rectangle empties it, so each change is handed out once; until then captures keep
  // adding to it, in screen pixels.
  room().changed = Rect{0, 0, 0, 0};
  return 1;
}

void zoom_invalidate_view_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // The edges go out by 4 pixels, then to a whole square, then one square more. A span from 100 to
  // 200 becomes 64 to 256. Floor and ceiling division keep this outward for negative positions
  // too.
  const auto fx = [](int64_t v) { return static_cast<int32_t>(32 * (zoom_div_floor(v - 4, 32) - 1)); };
  const auto cx = [](int64_t v) { return static_cast<int32_t>(32 * (zoom_div_ceil(v + 4, 32) + 1)); };
  zoom_steps().invalidate_world(fx(x0), fx(y0), cx(x1), cx(y1));
}

void zoom_invalidate_visible_pair(int32_t old_x, int32_t old_y, int32_t new_x, int32_t new_y) {
  const ZoomMapCopy& c = room().copy;
  const ZoomMapWindow& w = *zoom_map_window();
  // Starting from the whole window and cutting away each visible rectangle leaves the parts under
  // other windows. Those are redrawn at both the old and the new position.
  Rect list[kZoomWindowRects] = {{0, 0, c.width, c.height}};
  int32_t n = 1;
  const Rect* visible = w.own_flag != 0 ? w.own : w.visible;
  const int32_t count = w.own_flag != 0 ? w.own_count : w.visible_count;
  for (int32_t i = 0; i < count && n > 0; ++i) {
    const Rect cut{visible[i].x0 - w.x, visible[i].y0 - w.y, visible[i].x1 - w.x, visible[i].y1 - w.y};
    n = zoom_rects_subtract(list, n, kZoomWindowRects, cut);
    // Too many pieces to hold: the whole window is taken instead, which draws too much but misses
    // nothing. A visible count of -1 ends the same way, as nothing is cut.
    if (n < 0) {
      list[0] = Rect{0, 0, c.width, c.height};
      n = 1;
      break;
    }
  }
  for (int32_t i = 0; i < n; ++i) {
    invalidate_at(list[i], new_x, new_y);
    invalidate_at(list[i], old_x, old_y);
  }
}

// The rectangle is in window pixels and dx, dy is how far the view moved, so what is now at column
// m stood at column m + dx before. The blocks are counted from the window's corner, not from the
// rectangle's.
void zoom_invalidate_changed_blocks(Rect a, int32_t dx, int32_t dy, int32_t new_x, int32_t new_y,
                                    const uint8_t* saved) {
  const ZoomMapCopy& c = room().copy;
  const int32_t gw = (c.width + kBlock - 1) / kBlock, gh = (c.height + kBlock - 1) / kBlock;
  uint8_t* grid = scratch(&room().grid, &room().grid_bytes, uint64_t(gw) * uint64_t(gh));
  std::memset(grid, 0, size_t(gw) * size_t(gh));
  const int32_t aw = a.x1 - a.x0;
  const bool tags = c.tags[0] != nullptr;
  const uint64_t per_row = uint64_t(aw) * (tags ? 9 : 1);
  for (int32_t i = a.y0; i < a.y1; ++i) {
    const int32_t from = i + dy;
    // A row that was not in the saved area has nothing to be compared with, so its blocks count as
    // changed; without a saved picture this holds for the whole area.
    const uint8_t* s = saved != nullptr && from >= a.y0 && from < a.y1 ? saved + per_row * uint64_t(from - a.y0)
                                                                       : nullptr;
    const uint8_t* now = c.pixels + int64_t(i) * c.width;
    uint8_t* marks = grid + int64_t(i / kBlock) * gw;
    for (int32_t m = a.x0; m < a.x1;) {
      // A run ends at the block's edge or the area's: from column 10 the first run is 10 to 16,
      // the next 16 to 32.
      const int32_t v = std::min((m / kBlock + 1) * kBlock, a.x1);
      uint8_t& mark = marks[m / kBlock];
      // One differing row is enough, so a marked block is not compared again.
      if (mark == 0) {
        const int32_t at = m + dx - a.x0;  // the saved column, in the area
        bool differ = s == nullptr || m + dx < a.x0 || a.x1 < v + dx ||
                      std::memcmp(s + at, now + m, size_t(v - m)) != 0;
        // Equal pixels can still carry other tags. Past the pixels, plane p starts at aw + 4 * aw
        // * p; with aw = 32 and at = 8 plane 1 is read from byte 192.
        if (!differ && tags)
          for (int32_t p = 0; p < 2 && !differ; ++p)
            differ = std::memcmp(s + aw + int64_t(p) * 4 * aw + 4 * int64_t(at), c.tags[p] + int64_t(i) * c.width + m,
                                 4 * size_t(v - m)) != 0;
        if (differ) mark = 1;
      }
      m = v;
    }
  }
  for (int32_t row = 0; row < gh; ++row) {
    const uint8_t* marks = grid + int64_t(row) * gw;
    for (int32_t j0 = 0; j0 < gw;) {
      if (marks[j0] == 0) {
        ++j0;
        continue;
      }
      // Neighbouring marked blocks of a grid row go out as one rectangle, which saves calls to the
      // renderer.
      int32_t j1 = j0;
      while (j1 < gw && marks[j1] != 0) ++j1;
      const Rect r{std::max(kBlock * j0, a.x0), std::max(kBlock * row, a.y0),
                   std::min({kBlock * j1, c.width, a.x1}), std::min({kBlock * row + kBlock, c.height, a.y1})};
      if (!host_rect_empty(&r)) invalidate_at(r, new_x, new_y);
      j0 = j1;
    }
  }
}

void zoom_capture_frame(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette,
                        const Rect* damage) {
  // The controller keeps no damage override and no damage list: the frame's one rectangle stands.
  const Rect frame_damage = damage != nullptr ? *damage : Rect{0, 0, 0, 0};
  zoom_steps().ring_refresh();
  // The window must be read before anything below uses its place, size or visible parts.
  zoom_map_window_read();
  zoom_steps().mirror_check_frame(pixels, width, height, damage);
  zoom_steps().blink_redraw();
  zoom_steps().dos_overlay_sync();
  zoom_steps().dos_refresh();
  // The palette is packed again only when it differs, and colours 255, 128, 0 become 0xFF8000. The
  // copy holds palette indices, so the pixels need no new capture for this.
  if (palette != nullptr && std::memcmp(palette, room().palette, sizeof room().palette) != 0) {
    std::memcpy(room().palette, palette, sizeof room().palette);
    for (int32_t i = 0; i < 256; ++i)
      room().packed[i] = uint32_t(palette[3 * i]) << 16 | uint32_t(palette[3 * i + 1]) << 8 | palette[3 * i + 2];
    if (zoom_layer().art == kZoomArtWindows) zoom_steps().request_redraw(1);
  }
  // A request already made is kept, and at any level but 0 every frame asks for a new layout.
  zoom_layer().layout_needed = zoom_layer().layout_needed != 0 || zoom_level() != 0 ? 1 : 0;
  zoom_steps().box_on_frame(damage);
  const ZoomMapWindow& w = *zoom_map_window();
  ZoomMapCopy& c = room().copy;
  if (w.window == 0 || w.width <= 0 || w.height <= 0) return;
  Rect* pending = zoom_pending_bitmap_rect();
  // A new size means new buffers and no known position, and the whole window becomes pending,
  // because damage alone would leave the rest unfilled.
  if (c.pixels == nullptr || c.width != w.width || c.height != w.height) {
    host_free(c.pixels);
    free_tags();
    c.pixels = static_cast<uint8_t*>(host_calloc(uint64_t(w.width) * uint64_t(w.height)));
    c.width = w.width;
    c.height = w.height;
    c.position_known = 0;
    *pending = Rect{0, 0, w.width, w.height};
  }
  // This comes after the resize since the planes are made in the copy's size.
  if (zoom_copy_tags(zoom_game().chrome_tagging_on()) != 0) *pending = Rect{0, 0, w.width, w.height};
  Rect list[9];
  int32_t n = 0;
  Rect all{0, 0, 0, 0};
  // Clips to the copy before adding, so the pending rectangle that stands for everything shrinks
  // to the window, and empty parts do not enter the list.
  auto take = [&](Rect r) {
    host_rect_clip(&r, c.width, c.height);
    if (host_rect_empty(&r)) return;
    list[n++] = r;
    host_rect_union(&all, r);
  };
  take(Rect{frame_damage.x0 - w.x, frame_damage.y0 - w.y, frame_damage.x1 - w.x, frame_damage.y1 - w.y});
  take(*pending);
  *pending = Rect{0, 0, 0, 0};
  const int32_t open = zoom_view_draw_open();
  const ZoomMapView& v = *zoom_view();
  int32_t cx = 0, cy = 0;
  // The old position must be read before it is overwritten below. While it is unknown the view's
  // own is returned, so a fresh copy does not count as moved.
  copy_position(&cx, &cy);
  const bool moved = cx != v.x || cy != v.y;
  if (host_rect_empty(&all) && !moved) {
    // Even without damage the flag is renewed, or a copy taken during drawing would stay unsettled
    // after the drawing ended.
    c.settled = open == 0 ? 1 : 0;
    return;
  }
  // After a scroll each block can differ from its old place, so the whole window is compared
  // although just the listed parts are copied.
  const Rect area = moved ? Rect{0, 0, c.width, c.height} : all;
  const bool windows_art = v.generation > 0 && zoom_layer().art == kZoomArtWindows;
  const bool saved = windows_art && zoom_layer().active != 0 && zoom_level() != 0;
  // The old picture has to be saved before copy_rect writes over it.
  if (saved) save_area(area);
  CoreBitmapInfo info{};
  const W16ChromeTag* tags[2] = {nullptr, nullptr};
  // Only an 8-bit bitmap can be read as palette indices; for any other, copy_rect gets null and
  // takes the screen alone.
  const bool have_bitmap = w.bitmap != 0 && zoom_game().bitmap_info(w.bitmap, &info) != 0 && info.depth == 8 &&
                           info.pixels != nullptr;
  if (have_bitmap && c.tags[0] != nullptr) zoom_game().bitmap_pixels8(w.bitmap, &tags[0], &tags[1]);
  for (int32_t i = 0; i < n; ++i) copy_rect(list[i], pixels, width, height, have_bitmap ? &info : nullptr, tags);
  c.settled = open == 0 ? 1 : 0;
  c.position_x = v.x;
  c.position_y = v.y;
  c.position_known = 1;
  if (windows_art) {
    if (saved) {
      // The x distance is wrapped, so a step from 2540 to 12 counts as 32 to the right. Without a
      // scroll both distances are 0 and the area is compared in place.
      zoom_invalidate_changed_blocks(area, zoom_wrap_x(v.x - cx), v.y - cy, v.x, v.y, room().saved);
      if (moved) moved_step(cx, cy, v.x, v.y);
    } else if (moved) {
      // With no saved picture there is nothing to compare, so the whole window is drawn again at
      // its new place.
      invalidate_at(area, v.x, v.y);
      moved_step(cx, cy, v.x, v.y);
    } else {
      for (int32_t i = 0; i < n; ++i) invalidate_at(list[i], v.x, v.y);
    }
  }
  // Kept for zoom_take_changed_rect whatever art is in use; a scroll without damage adds nothing.
  if (!host_rect_empty(&all))
    host_rect_union(&room().changed, Rect{all.x0 + w.x, all.y0 + w.y, all.x1 + w.x, all.y1 + w.y});
}
