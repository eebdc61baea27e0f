// The highlight box's geometry and colours. The small map draws the world around the game's view,
// so the box is placed from the game's view frame and moved by where the layer's origin stands.
#include "zoom/layer/zoom_box.h"

#include <cstring>

#include "dos/dos_routines.h"
#include "host/host_api.h"
#include "present/core_events.h"
#include "present/pres_controller.h"
#include "present/pres_surface.h"
#include "zoom/layer/zoom_game.h"
#include "zoom/layer/zoom_layer.h"
#include "zoom/layer/zoom_layout.h"
#include "zoom/zoom_state.h"

namespace {

ZoomBoxState& box_state() { return zoom_state().box; }

}  // namespace

namespace {

// Rounds down for negative values too, where plain division rounds towards zero: -5 over 32 gives
// -(36 / 32) = -1. The divisor must be positive.
int64_t box_floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64_t box_ceil_div(int64_t a, int64_t b) { return -box_floor_div(-a, b); }

}  // namespace

// Turns the layer's view, in world pixels at 32 to a square, into a rectangle on the small map, at
// 1 or 2 pixels to a square. A return of 0 leaves out untouched.
int32_t zoom_box_compute(const ZoomSmallMap& map, Rect* out) {
  const ZoomLayerState& z = zoom_layer();
  const ZoomLayerMapping& m = z.mapping;
  if (zoom_level() == 0 || z.live == 0 || m.valid == 0 || (map.scale != 1 && map.scale != 2)) return 0;
  const int32_t s = map.scale, wrap = 80 * s;
  // The point where world column 0 and row 0 fall on the small map; it can lie outside the frame.
  const int32_t base_x = map.frame_left - map.view_left * s, base_y = map.frame_top - map.view_top * s;
  // The start rounds down and the end rounds up, so squares seen in part count: at scale 2, an
  // origin of 330 and a view 640 wide give 20 and 61.
  const int64_t x0 = box_floor_div(int64_t(m.origin_x) * s, 32), x1 = box_ceil_div((int64_t(m.origin_x) + m.view_w) * s, 32);
  const int64_t y0 = box_floor_div(int64_t(m.origin_y) * s, 32), y1 = box_ceil_div((int64_t(m.origin_y) + m.view_h) * s, 32);
  int64_t left = base_x, right = base_x + wrap;
  // A view wider than the world keeps the full turn of 80 squares set above. Rows do not wrap and
  // are cut to the 50 on the map instead.
  if (x1 - x0 <= wrap) left = base_x + x0, right = base_x + x1;
  if (left >= right) return 0;
  const int64_t top = base_y + (y0 > 0 ? y0 : 0), bottom = base_y + (y1 < 50 * s ? y1 : 50 * s);
  if (top >= bottom) return 0;
  *out = Rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right + 2),
              static_cast<int32_t>(bottom + 2)};
  return 1;
}

// Marks the box's one-pixel outline, with copies one world width to either side: with a wrap and a
// width of 160, a pixel at x 165 also lands on 5. The box may stick out of the plane on any side.
void zoom_box_mask(uint8_t* mask, int32_t width, int32_t height, const Rect& box, int32_t wrap) {
  std::memset(mask, 0, static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int32_t y = box.y0 > 0 ? box.y0 : 0; y < box.y1 && y < height; ++y) {
    const bool edge_row = y == box.y0 || y == box.y1 - 1;
    for (const int32_t shift : {-wrap, 0, wrap})
      for (int32_t x = box.x0; x < box.x1; ++x) {
        if (!edge_row && x != box.x0 && x != box.x1 - 1) continue;
        const int32_t at = x + shift;
        if (at >= 0 && at < width) mask[static_cast<size_t>(y) * width + at] = 1;
      }
  }
}

// Counts the colours on the part of the outline inside bounds and returns the most frequent, the
// lowest index on a tie, or -1 when no outline pixel is inside. Counting keeps a few overdrawn
// pixels from deciding. The bounds must lie within the pixels.
int32_t zoom_box_frame_colour(const uint8_t* pixels, int32_t pitch, const Rect& frame, const Rect& bounds) {
  uint32_t counts[256] = {};
  uint32_t total = 0;
  for (int32_t y = bounds.y0; y < bounds.y1; ++y)
    for (int32_t x = bounds.x0; x < bounds.x1; ++x) {
      if (x < frame.x0 || x >= frame.x1 || y < frame.y0 || y >= frame.y1) continue;
      if (x != frame.x0 && x != frame.x1 - 1 && y != frame.y0 && y != frame.y1 - 1) continue;
      ++counts[pixels[static_cast<size_t>(y) * pitch + x]];
      ++total;
    }
  if (total == 0) return -1;
  int32_t best = 0;
  for (int32_t i = 1; i < 256; ++i)
    if (counts[i] > counts[best]) best = i;
  return best;
}

// Picks the least squared distance to pure white over 256 palette entries; the earlier index wins
// a tie.
uint8_t zoom_nearest_white(const uint32_t* palette) {
  int64_t best = -1;
  uint8_t index = 0;
  for (int32_t i = 0; i < 256; ++i) {
    const int64_t r = 255 - int64_t(palette[i] >> 16 & 0xFF), g = 255 - int64_t(palette[i] >> 8 & 0xFF),
                  b = 255 - int64_t(palette[i] & 0xFF);
    const int64_t d = r * r + g * g + b * b;
    if (best < 0 || d < best) best = d, index = static_cast<uint8_t>(i);
  }
  return index;
}

// ---- the planes, the watching of the game's drawing and the patch into the picture

namespace {

constexpr int32_t kBoxPlaneLimit = 4096;
constexpr int32_t kBoxCovers = 12;
// Bits of the flags plane: the first says that image holds what the game drew at a pixel, the
// second that the game's frame lies there. With both set, the frame can be hidden.
constexpr uint8_t kBoxHasImage = 1, kBoxFramePixel = 2;


void box_free_planes() {
  ZoomBoxState& b = box_state();
  for (uint8_t** plane : {&b.image, &b.flags, &b.mask, &b.latest}) {
    host_free(*plane);
    *plane = nullptr;
  }
  b.width = b.height = b.screen_w = b.screen_h = 0;
}

// When the read fails, the stats keep the values of the last good one.
int32_t box_snapshot() {
  ZoomBoxState& b = box_state();
  b.valid = zoom_small_map_read(&b.map);
  if (b.valid != 0) {
    const ZoomSmallMap& m = b.map;
    const int32_t s = m.scale == 1 ? 1 : 2;
    ZoomBoxStats& t = b.stats;
    t.frame[0] = m.frame_left, t.frame[1] = m.frame_top, t.frame[2] = m.frame_right, t.frame[3] = m.frame_bottom;
    t.image_x = m.frame_left - m.view_left * s;
    t.image_y = m.frame_top - m.view_top * s;
    t.scale = m.scale;
  }
  return b.valid;
}

// Planes are reused while the size stays the same. A new size starts with cleared flags, so the
// image and frame pixels learnt so far are forgotten until the game draws again.
int32_t box_buffers(int32_t w, int32_t h) {
  ZoomBoxState& b = box_state();
  if (b.image != nullptr && b.width == w && b.height == h) return 1;
  box_free_planes();
  if (w <= 0 || h <= 0 || w > kBoxPlaneLimit || h > kBoxPlaneLimit) return 0;
  const uint64_t n = uint64_t(w) * uint64_t(h);
  b.image = static_cast<uint8_t*>(host_calloc(n));
  b.flags = static_cast<uint8_t*>(host_calloc(n));
  b.mask = static_cast<uint8_t*>(host_calloc(n));
  b.latest = static_cast<uint8_t*>(host_calloc(n));
  b.width = w, b.height = h;
  return 1;
}

// The part of r (small-map client pixels) inside the planes whose screen position lies on a
// screen of sw x sh.
Rect box_clip_to_screen(Rect r, int32_t sw, int32_t sh) {
  const ZoomBoxState& b = box_state();
  // Screen position is plane position plus client_x, so the screen is shifted back by that much:
  // with client_x -10, plane columns before 10 are dropped.
  const int32_t cx = b.map.client_x, cy = b.map.client_y;
  Rect out{};
  zoom_rect_intersect(r, Rect{0, 0, b.width, b.height}, &out);
  zoom_rect_intersect(out, Rect{-cx, -cy, sw - cx, sh - cy}, &out);
  return out;
}

// The rectangle must come from box_clip_to_screen, as nothing is checked here. The screen size
// noted at the end is what box_draw compares with the picture.
void box_copy_screen(const uint8_t* screen, int32_t sw, int32_t sh, const Rect& r) {
  ZoomBoxState& b = box_state();
  const int32_t cx = b.map.client_x, cy = b.map.client_y;
  for (int32_t y = r.y0; y < r.y1; ++y)
    std::memcpy(b.latest + size_t(y) * size_t(b.width) + size_t(r.x0),
                screen + size_t(y + cy) * size_t(sw) + size_t(r.x0 + cx), size_t(r.x1 - r.x0));
  b.screen_w = sw, b.screen_h = sh;
}

bool box_on_outline(const Rect& f, int32_t x, int32_t y) {
  return x >= f.x0 && x < f.x1 && y >= f.y0 && y < f.y1 && (x == f.x0 || x == f.x1 - 1 || y == f.y0 || y == f.y1 - 1);
}

// Repaints the visible small map from the latest plane and adds the box if wanted. If not, the
// same pass wipes an earlier box and brings back the game's own frame.
void box_draw(bool wanted, const Rect& box) {
  ZoomBoxState& b = box_state();
  ZoomBoxStats& t = b.stats;
  Surface* picture = pres_windows_frame();
  if (picture == nullptr || picture->pixels == nullptr || picture->width != b.screen_w ||
      picture->height != b.screen_h) {
    ++t.no_screen;
    return;
  }
  Rect covers[kBoxCovers];
  const int32_t cover_count = zoom_map_window_covers(covers, kBoxCovers);
  const uint32_t* palette = zoom_copy_palette();
  const uint8_t colour = b.colour_learned != 0 ? b.colour : zoom_nearest_white(palette);
  t.ink = t.hidden = 0;
  if (wanted) zoom_box_mask(b.mask, b.width, b.height, box, b.map.scale == 1 ? 80 : 160);
  const ZoomSmallMap& m = b.map;
  const Rect client{m.client_x, m.client_y, m.client_x + m.width, m.client_y + m.height};
  const Rect screen{0, 0, b.screen_w, b.screen_h};
  const int32_t n = m.visible_count < kZoomSmallMapRects ? m.visible_count : kZoomSmallMapRects;
  for (int32_t i = 0; i < n; ++i) {
    Rect r{};
    if (zoom_rect_intersect(m.visible[i], client, &r) == 0 || zoom_rect_intersect(r, screen, &r) == 0) continue;
    for (int32_t y = r.y0; y < r.y1; ++y)
      for (int32_t x = r.x0; x < r.x1; ++x) {
        const size_t at = size_t(y - m.client_y) * size_t(b.width) + size_t(x - m.client_x);
        uint8_t c = b.latest[at];
        bool covered = false;
        for (int32_t k = 0; k < cover_count && !covered; ++k) covered = zoom_rect_contains(covers[k], x, y) != 0;
        // Pixels under a covering window keep what the screen shows, so the box does not come
        // through it.
        if (wanted && !covered) {
          // The box wins. Otherwise a pixel of the game's frame gives way to the image beneath it;
          // where that image has not been seen, the frame stays and is counted as unknown.
          if (b.mask[at] != 0) {
            c = colour;
            ++t.ink;
          } else if (b.flags[at] == (kBoxHasImage | kBoxFramePixel)) {
            c = b.image[at];
            ++t.hidden;
          } else if (b.flags[at] == kBoxFramePixel) {
            ++t.unknown;
          }
        }
        picture->pixels[size_t(y) * size_t(picture->width) + size_t(x)] = palette[c];
      }
  }
  Rect patched{};
  if (zoom_rect_intersect(client, screen, &patched) != 0) {
    host_rect_union(&picture->dirty, patched);
    dos_routines.mux_invalidate_rect(&patched);
    zoom_add_damage(patched);
  }
  ++t.patches;
  b.drawn = wanted ? 1 : 0;
}

void box_update(bool force) {
  ZoomBoxState& b = box_state();
  const ZoomSmallMap& m = b.map;
  Rect box{};
  const bool exists = b.valid != 0 && zoom_box_compute(m, &box) != 0;
  // The routine gets the box without the 2 pixels that zoom_box_compute adds at the right and
  // bottom. It is called before the early returns, so it hears of the box even when nothing is
  // painted.
  if (exists && m.shown != 0)
    dos_routines.mux_set_zoom(1, box.x0, box.y0, box.x1 - 2, box.y1 - 2);
  else
    dos_routines.mux_set_zoom(0, 0, 0, 0, 0);
  const int32_t level = zoom_level();
  // Level 0 stops here only when no box is in the picture; one still drawn has to be taken off
  // first.
  if ((level == 0 && b.drawn == 0) || b.valid == 0 || m.width <= 0 || m.height <= 0 ||
      box_buffers(m.width, m.height) == 0)
    return;
  const bool wanted = m.shown != 0 && exists;
  if (!wanted && b.drawn == 0) return;
  // Without force, a repaint needs a box that appeared, vanished or moved, or a new level or
  // client position.
  if (!force && wanted == (b.drawn != 0) && level == b.last_level && m.client_x == b.last_x &&
      m.client_y == b.last_y && (!wanted || zoom_rect_equal(box, b.last_box) != 0))
    return;
  box_draw(wanted, box);
  b.last_x = m.client_x, b.last_y = m.client_y, b.last_level = level, b.last_box = box;
  if (wanted) b.stats.box[0] = box.x0, b.stats.box[1] = box.y0, b.stats.box[2] = box.x1, b.stats.box[3] = box.y1;
}

}  // namespace

// Learns from the game's drawing what the small map's image is and where its frame lies. It paints
// nothing itself; the picture changes in box_update.
void zoom_box_on_draw(const WindowEvent& e) {
  if (e.kind != kCoreEventDraw || e.draw == nullptr || e.draw->on_screen == 0) return;
  const uint16_t window = zoom_small_map_window();
  if (window == 0 || e.handle != window) return;
  ZoomBoxState& b = box_state();
  if (box_snapshot() == 0 || box_buffers(b.map.width, b.map.height) == 0) return;
  int32_t sw = 0, sh = 0;
  const uint8_t* screen = zoom_game().screen(&sw, &sh);
  if (screen == nullptr) return;
  const DrawRecord& d = *e.draw;
  const int32_t cx = b.map.client_x, cy = b.map.client_y;
  const Rect bounds = box_clip_to_screen(
      Rect{d.drawn.left - cx, d.drawn.top - cy, d.drawn.right - cx, d.drawn.bottom - cy}, sw, sh);
  if (host_rect_empty(&bounds) != 0) return;
  box_copy_screen(screen, sw, sh, bounds);
  const size_t pitch = size_t(b.width);
  // Anything but a frame rectangle counts as image. The flags are overwritten, not merged, since
  // the new drawing has replaced any frame pixel there.
  if (d.kind != kDrawFrameRect) {
    for (int32_t y = bounds.y0; y < bounds.y1; ++y) {
      const size_t row = size_t(y) * pitch + size_t(bounds.x0), n = size_t(bounds.x1 - bounds.x0);
      std::memcpy(b.image + row, b.latest + row, n);
      std::memset(b.flags + row, kBoxHasImage, n);
    }
    ++b.stats.drawings;
    return;
  }
  // The frame's colour is the one most of its outline shows; the game's image stays under it.
  const Rect frame{d.args[0], d.args[1], d.args[2], d.args[3]};
  const int32_t colour = zoom_box_frame_colour(b.latest, b.width, frame, bounds);
  if (colour < 0) return;
  // Only outline pixels that show the frame's colour are marked, so those overdrawn in another
  // colour are left alone.
  for (int32_t y = bounds.y0; y < bounds.y1; ++y)
    for (int32_t x = bounds.x0; x < bounds.x1; ++x) {
      const size_t at = size_t(y) * pitch + size_t(x);
      if (box_on_outline(frame, x, y) && b.latest[at] == colour) b.flags[at] |= kBoxFramePixel;
    }
  ++b.stats.frames;
  b.colour = static_cast<uint8_t>(colour);
  b.colour_learned = 1;
}

// Takes a new snapshot and copies the whole small map from the screen before updating, so the
// repaint does not work from old pixels.
void zoom_box_on_frame(const Rect* damage) {
  ZoomBoxState& b = box_state();
  if (box_snapshot() == 0) return;
  const ZoomSmallMap& m = b.map;
  if (box_buffers(m.width, m.height) != 0) {
    int32_t sw = 0, sh = 0;
    const uint8_t* screen = zoom_game().screen(&sw, &sh);
    const Rect all = box_clip_to_screen(Rect{0, 0, m.width, m.height}, sw, sh);
    if (screen != nullptr && host_rect_empty(&all) == 0) box_copy_screen(screen, sw, sh, all);
  }
  Rect hit{};
  bool force = false;
  // Damage that touches the small map forces a repaint even if the box has not moved, since the
  // box may have been painted over.
  if (damage != nullptr) {
    constexpr int32_t kBoxDamageLimit = 1048576;
    // Brings each edge into a fixed range before the comparison: -5 becomes 0 and 2000000 becomes
    // 1048576.
    const auto clamp = [](int32_t v) { return v < 0 ? 0 : v > kBoxDamageLimit ? kBoxDamageLimit : v; };
    const Rect d{clamp(damage->x0), clamp(damage->y0), clamp(damage->x1), clamp(damage->y1)};
    force = zoom_rect_intersect(d, Rect{m.client_x, m.client_y, m.client_x + m.width, m.client_y + m.height},
                                &hit) != 0;
  }
  box_update(force);
}

// Works from the snapshot already held, without reading the small map again.
void zoom_box_refresh() { box_update(false); }

// Combines the last snapshot with the layer's present mapping. A null out just asks whether there
// is a box.
int32_t zoom_box_rect(Rect* out) {
  Rect box{};
  if (box_state().valid == 0 || zoom_box_compute(box_state().map, &box) == 0) return 0;
  if (out != nullptr) *out = box;
  return 1;
}

const ZoomBoxStats& zoom_box_stats() { return box_state().stats; }

// The planes are freed first, because resetting the state drops the pointers to them. The learnt
// colour goes too, so the nearest white serves until the next frame is seen.
void zoom_box_release() {
  box_free_planes();
  box_state() = ZoomBoxState{};
}
