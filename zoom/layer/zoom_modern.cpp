// Modern shading of the zoom layer. Shading a pixel costs many compositor queries, so its colour
// is kept until the world under it changes; a pixel's look depends on its neighbours, which is why
// a scroll forgets the exposed strips widened by two squares rather than just the strips.
#include "zoom/layer/zoom_modern.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/host_pool.h"
#include "modern/compose/compose_query.h"
#include "modern/compose/compose_zoom_art.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_zoom_entries.h"
#include "modern/compose/compose_zoom_map.h"
#include "present/diag/present_trace.h"
#include "zoom/layer/zoom_layer.h"
#include "zoom/layer/zoom_layout.h"
#include "zoom/layer/zoom_ring.h"
#include "zoom/zoom_state.h"

namespace {

// Shades layer pixels through the compositor and keeps each colour with a state byte, where 0
// means it must be shaded again. zoom_cache_prepare must succeed before rows are drawn;
// zoom_cached_row_in then copies kept runs and sends the rest through zoom_modern_pixels_in, and
// zoom_rows_on_pool spreads large rectangles over workers. These read one ZoomShadeView, a
// snapshot of mapping, buffer, map copy and ring. The cache, the step table and the row jobs live
// in the room returned here.
ZoomModernRoom& zm_room() { return zoom_state().modern; }

}  // namespace

namespace {


// Smaller rectangles are left to the calling thread; 256 x 256 pixels is the smallest square that
// goes to the pool.
constexpr int32_t kZmPoolPixels = 65536;

// The world wraps horizontally at 2560, so column -1 becomes 2559. The second modulo is needed
// because C++ remainders keep the sign of the dividend.
int32_t zm_fold(int64_t x) { return static_cast<int32_t>(((x % 2560) + 2560) % 2560); }

// The world coordinate and the pixel centre's offset inside its world pixel (1/65536) of layer
// offset i along an axis of num / den world pixels per layer pixel.
void zm_axis(int64_t i, int64_t num, int64_t den, int32_t origin, int32_t* world, uint32_t* sub) {
  const int64_t w = zoom_div_floor(i * num, den);
  // The half added is the pixel's centre. With num / den = 1/3 and i = 4, the centre lies at 4.5 /
  // 3 = 1.5, giving world pixel 1 and offset 32768. Zoomed out, the centre can pass the end of the
  // pixel: at ratio 2 and i = 0 it reaches 65536, which the clamp cuts to 65535.
  const int64_t f = ((i * 65536 + 32768) * num - den * w * 65536) / den;
  *world = static_cast<int32_t>(w + origin);
  *sub = static_cast<uint32_t>(std::clamp<int64_t>(f, 0, 65535));
}

bool zm_copy_contains(const ZoomShadeView& v, int32_t wx, int32_t wy) {
  return v.copy_valid != 0 && wx >= v.copy_x && wx < v.copy_x + v.copy_w && wy >= v.copy_y && wy < v.copy_y + v.copy_h;
}
// Meaningful only after zm_copy_contains has accepted the point; there is no bounds check here.
int64_t zm_copy_at(const ZoomShadeView& v, int32_t wx, int32_t wy) {
  return int64_t(wy - v.copy_y) * v.copy_w + (wx - v.copy_x);
}
bool zm_ring_inside(int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < kZoomRingWidth && y < kZoomRingHeight; }
size_t zm_ring_at(int32_t x, int32_t y) { return static_cast<size_t>(y) * kZoomRingWidth + x; }

// The screen point lies on the layer: in the map window's own list, else in its visible region.
bool zm_on_layer(const ZoomShadeView& v, int32_t x, int32_t y) {
  for (int32_t i = 0; i < v.layer_count; ++i) {
    const Rect& r = v.layer_rects[i];
    if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) return true;
  }
  return false;
}

// The base byte at a world pixel: the map window copy's, else the ring's inside the world rows.
uint8_t zm_base_byte(const ZoomShadeView& v, int64_t x, int64_t y) {
  // Rows do not wrap, so anything above or below the world reads as byte 0.
  if (y < 0 || y > 1599) return 0;
  const auto wx = static_cast<int32_t>(x), wy = static_cast<int32_t>(y);
  // The map copy is tested with the unfolded column because its origin may lie in another copy of
  // the world; only the ring lookup folds.
  if (zm_copy_contains(v, wx, wy)) return v.copy_pixels[zm_copy_at(v, wx, wy)];
  const int32_t rx = zm_fold(x);
  return v.ring_picture != nullptr && zm_ring_inside(rx, wy) ? v.ring_picture[zm_ring_at(rx, wy)] : 0;
}

// Inside the map copy, a point the layer covers gets its tag from the compositor by screen
// position, and a point it does not cover gets the copy's stored tag. Outside the copy the ring's
// tags answer, and 0 stands for no tag.
uint32_t zm_world_tag(const ZoomShadeView& v, int32_t x, int32_t y) {
  if (zm_copy_contains(v, x, y)) {
    const int32_t sx = v.window_x + x - v.copy_x, sy = v.window_y + y - v.copy_y;
    if (zm_on_layer(v, sx, sy)) return v.steps->tag_at_marked(sx, sy);
    return v.copy_tags[0] != nullptr ? v.copy_tags[0][zm_copy_at(v, x, y)] : 0;
  }
  if (uint32_t(y) > 1599) return 0;
  const int32_t rx = zm_fold(x);
  const bool tagged = v.ring_picture != nullptr && v.ring_tags != nullptr && zm_ring_inside(rx, y);
  return tagged ? v.ring_tags[zm_ring_at(rx, y)] : 0;
}

int32_t zm_base_sample(const ZoomShadeView& v, int64_t x, int64_t y, uint32_t* tag, uint8_t* byte) {
  // The unsigned cast rejects negative rows along with those past 1599. On a 0 result tag and byte
  // are left unwritten.
  if (uint64_t(y) >= 1600) return 0;
  *tag = zm_world_tag(v, static_cast<int32_t>(x), static_cast<int32_t>(y));
  *byte = zm_base_byte(v, x, y);
  return 1;
}

// The second tag layer exists only within the map copy, so there is no fallback to the ring, and
// the byte is reported as 0.
int32_t zm_second_sample(const ZoomShadeView& v, int64_t x, int64_t y, uint32_t* tag, uint8_t* byte) {
  const auto wx = static_cast<int32_t>(x), wy = static_cast<int32_t>(y);
  if (uint64_t(y) >= 1600 || !zm_copy_contains(v, wx, wy)) return 0;
  const int32_t sx = v.window_x + wx - v.copy_x, sy = v.window_y + wy - v.copy_y;
  if (zm_on_layer(v, sx, sy))
    *tag = v.steps->tag_at_zoom(sx, sy);
  else
    *tag = v.copy_tags[1] != nullptr ? v.copy_tags[1][zm_copy_at(v, wx, wy)] : 0;
  *byte = 0;
  return 1;
}

// The cache is indexed with the buffer's geometry, so after a resize it must not be used until
// zoom_cache_prepare has rebuilt it.
bool zm_cache_fits() {
  const ZoomModernCache& c = zm_room().cache;
  const ZoomLayerState& z = zoom_layer();
  return c.states != nullptr && c.width == z.buffer_w && c.height == z.buffer_h && z.buffer_w > 0 && z.buffer_h > 0;
}

// The rectangle (frame pixels) clipped to the cache, relative to the buffer's top-left.
bool zm_cache_clip(const Rect& r, Rect* out) {
  const ZoomModernCache& c = zm_room().cache;
  const Rect& b = zoom_layer().buffer_rect;
  const Rect rel{r.x0 - b.x0, r.y0 - b.y0, r.x1 - b.x0, r.y1 - b.y0};
  return zoom_rect_intersect(rel, Rect{0, 0, c.width, c.height}, out) != 0;
}

// The rectangle must already be clipped by zm_cache_clip, as the rows are cleared without further
// checks.
void zm_forget_rel(const Rect& rel) {
  ZoomModernCache& c = zm_room().cache;
  for (int32_t y = rel.y0; y < rel.y1; ++y)
    std::memset(c.states + int64_t(y) * c.width + rel.x0, 0, size_t(rel.x1 - rel.x0));
}

uint32_t zm_tag_pixel_default(int32_t x, int32_t y) { return compose_tag0_at_zoom(x, y); }
void zm_mark_terrain_default(int32_t x, int32_t y, int32_t pitch, int32_t frame_h) {
  compose_zoom_map_note(x, y, pitch, frame_h);
}

}  // namespace

// The shading loop calls these pointers without testing them, so a table put in place of this one
// must fill them too.
ZoomModernSteps zoom_modern_steps_defaults() {
  ZoomModernSteps s{};
  s.tag_pixel = compose_zoom_entry_city;
  s.terrain_pixel = compose_zoom_entry_terrain;
  s.objects = compose_zoom_entry_assets;
  s.tag_base = compose_zoom_entry_pixel;
  s.tag_blend = compose_zoom_entry_tag;
  s.material_pixel = compose_zoom_background;
  s.overlays = compose_zoom_entry_labels;
  s.plain_test = compose_zoom_background_tag;
  s.mark_terrain = zm_mark_terrain_default;
  s.clear_records = compose_zoom_map_clear;
  s.tag_at_marked = zm_tag_pixel_default;
  s.tag_at_zoom = compose_tag_at_zoom;
  s.draws_map = compose_pack_draws_map;
  s.zoom_count = compose_zoom_count;
  s.prepare = compose_zoom_prepare;
  s.job_start = compose_zoom_job_start;
  s.job_end = compose_zoom_job_end;
  s.art_redraw = compose_zoom_art_redraw;
  s.set_cache = compose_zoom_picture_set;
  return s;
}

const ZoomModernCache& zoom_cache() { return zm_room().cache; }

int32_t zoom_cache_valid() { return zm_room().cache.states != nullptr && zm_room().cache.valid != 0 ? 1 : 0; }

// The order matters: the compositor is told to drop the colours before they are freed. Resetting
// the record also zeroes the sizes, so zm_cache_fits fails until the next prepare.
void zoom_cache_free() {
  ZoomModernCache& c = zm_room().cache;
  // The compositor writes square art through into the colours it was told of: never freed ones.
  if (zm_room().told != nullptr && zm_room().told == c.colours) {
    zoom_modern_steps().set_cache(nullptr, 0, 0, 0, 0);
    zm_room().told = nullptr;
  }
  std::free(c.colours);
  std::free(c.states);
  std::free(c.stale);
  c = ZoomModernCache{};
}

void zoom_cache_release() { zoom_cache_free(); }

// Passes the colours with the buffer's position, or null while the cache is invalid or of another
// size. The pointer is remembered so that zoom_cache_free knows whether it has to be withdrawn.
void zoom_cache_tell() {
  const ZoomModernCache& c = zm_room().cache;
  const ZoomLayerState& z = zoom_layer();
  uint32_t* colours = zm_cache_fits() && c.valid != 0 ? c.colours : nullptr;
  zoom_modern_steps().set_cache(colours, c.width, c.height, z.buffer_rect.x0, z.buffer_rect.y0);
  zm_room().told = colours;
}

// Keeps the memory; the next zoom_cache_prepare of the same size clears the states instead of
// allocating again.
void zoom_cache_invalidate() { zm_room().cache.valid = 0; }

int32_t zoom_cache_prepare() {
  ZoomModernCache& c = zm_room().cache;
  const ZoomLayerState& z = zoom_layer();
  const uint32_t count = zoom_modern_steps().zoom_count();
  if (c.states != nullptr && c.width == z.buffer_w && c.height == z.buffer_h) {
    // While the picture is held, old colours stay in use even though the compositor's count has
    // moved on. The stored count is not updated here, so once the hold ends the mismatch clears
    // the cache.
    if (c.valid != 0 && (z.held_now != 0 || c.count == count)) return 1;
    if (present_trace_on() != 0)
      present_trace_event("mm-clr", c.valid, static_cast<int32_t>(c.count), static_cast<int32_t>(count), 0);
    std::memset(c.states, 0, size_t(c.width) * size_t(c.height));
  } else {
    zoom_cache_free();
    if (z.buffer_w <= 0 || z.buffer_h <= 0) return 0;
    const size_t n = size_t(z.buffer_w) * size_t(z.buffer_h);
    // The colours may start uninitialised because a colour is read only where its state is set,
    // and the states start at zero.
    c.colours = static_cast<uint32_t*>(std::malloc(n * sizeof(uint32_t)));
    c.states = static_cast<uint8_t*>(std::calloc(n, 1));
    if (c.colours == nullptr || c.states == nullptr) {
      zoom_cache_free();
      return 0;
    }
    c.width = z.buffer_w;
    c.height = z.buffer_h;
  }
  c.count = count;
  c.valid = 1;
  return 1;
}

void zoom_cache_forget(const Rect& frame_rect) {
  if (zm_room().cache.states == nullptr) return;
  Rect rel{};
  if (zm_cache_clip(frame_rect, &rel)) zm_forget_rel(rel);
}

void zoom_cache_clear_states() {
  ZoomModernCache& c = zm_room().cache;
  if (c.states != nullptr) std::memset(c.states, 0, size_t(c.width) * size_t(c.height));
}

void zoom_cache_forget_state(uint8_t state) {
  ZoomModernCache& c = zm_room().cache;
  if (c.states == nullptr) return;
  const size_t n = size_t(c.width) * size_t(c.height);
  for (size_t i = 0; i < n; ++i)
    if (c.states[i] == state) c.states[i] = kZoomCacheNone;
}

void zoom_cache_mark_stale(const Rect& frame_rect) {
  ZoomModernCache& c = zm_room().cache;
  if (c.states == nullptr || c.valid == 0) return;
  Rect rel{};
  if (!zm_cache_clip(frame_rect, &rel)) return;
  // With a complete picture on show and the source not ready, forgetting now would make pixels be
  // shaded from a source that cannot serve them. They are only marked, and
  // zoom_cache_apply_pending forgets them later.
  const bool held = zoom_layer().composed_complete != 0 && zoom_source_ready() == 0;
  if (!held) {
    zm_forget_rel(rel);
    return;
  }
  if (c.stale == nullptr) c.stale = static_cast<uint8_t*>(std::calloc(size_t(c.width) * size_t(c.height), 1));
  // Without memory for the marks the pixels are forgotten at once, so that an outdated colour is
  // not kept.
  if (c.stale == nullptr) {
    zm_forget_rel(rel);
    return;
  }
  for (int32_t y = rel.y0; y < rel.y1; ++y) std::memset(c.stale + int64_t(y) * c.width + rel.x0, 1, size_t(rel.x1 - rel.x0));
  c.stale_pending = 1;
}

void zoom_cache_apply_pending() {
  ZoomModernCache& c = zm_room().cache;
  const size_t n = size_t(c.width) * size_t(c.height);
  // A pending full clear makes the single marks redundant, yet the marks are still wiped below;
  // left standing, they would be applied again with the next stale rectangle.
  if (c.clear_pending != 0) {
    zoom_cache_clear_states();
  } else if (c.stale_pending != 0 && c.stale != nullptr && c.states != nullptr) {
    for (size_t i = 0; i < n; ++i)
      if (c.stale[i] != 0) c.states[i] = kZoomCacheNone;
  }
  if (c.stale_pending != 0 && c.stale != nullptr) std::memset(c.stale, 0, n);
  c.clear_pending = c.stale_pending = 0;
}

// Returns null unless size, validity and the compositor's count all match, so a caller cannot
// mistake outdated states for current ones.
uint8_t* zoom_cache_current_states() {
  const ZoomModernCache& c = zm_room().cache;
  if (c.valid == 0 || !zm_cache_fits() || c.count != zoom_modern_steps().zoom_count()) return nullptr;
  return c.states;
}

// Pixel (x, y) takes over the entry at (x + dx, y + dy). Exposed strips keep their old entries, so
// the caller has to forget them. A shift with no overlap clears the states altogether.
void zoom_cache_shift(int32_t dx, int32_t dy) {
  ZoomModernCache& c = zm_room().cache;
  if (!zm_cache_fits()) return;
  const int32_t w = c.width, h = c.height;
  // The columns whose source lies inside the cache: at width 100, dx = 10 gives 0 to 90 and dx =
  // -10 gives 10 to 100.
  const int32_t x0 = std::max(0, -dx), x1 = std::min(w, w - dx), span = x1 - x0;
  if (span <= 0 || (dy < 0 ? -dy : dy) >= h) {
    zoom_cache_clear_states();
    return;
  }
  const auto row = [&](int32_t y) {
    const int32_t sy = y + dy;
    if (sy < 0 || sy >= h) return;
    std::memmove(c.colours + int64_t(y) * w + x0, c.colours + int64_t(sy) * w + x0 + dx, size_t(span) * 4);
    std::memmove(c.states + int64_t(y) * w + x0, c.states + int64_t(sy) * w + x0 + dx, size_t(span));
  };
  // Rows go in the order that reads each source row before it is overwritten: top down when
  // sources lie below, bottom up when they lie above. Overlap within a row is left to memmove.
  if (dy >= 0) {
    for (int32_t y = 0; y < h; ++y) row(y);
  } else {
    for (int32_t y = h - 1; y >= 0; --y) row(y);
  }
  // Material colours are looked up by frame position, not world position, so they are wrong once
  // moved.
  zoom_cache_forget_state(kZoomCacheMaterial);
}

// Collects pointers and values once so that a row or job need not look them up per pixel. The
// buffers are borrowed, so the view must not outlive a resize or release of any of them.
ZoomShadeView zoom_shade_view() {
  ZoomShadeView v{};
  const ZoomLayerState& z = zoom_layer();
  v.mapping = z.mapping;
  v.buffer_rect = z.buffer_rect;
  v.buffer_w = z.buffer_w;
  v.buffer8 = z.buffer8;
  v.buffer32 = z.buffer32;
  ZoomModernRoom& m = zm_room();
  v.cache_colours = m.cache.colours;
  v.cache_states = m.cache.states;
  v.cache_width = m.cache.width;
  v.steps = &m.steps;
  v.kinds = m.kinds;
  const ZoomMapCopy& c = zoom_state().copy.copy;
  const ZoomMapView& view = *zoom_view();
  // A copy whose size differs from the game's present view cannot be matched to world coordinates
  // and is ignored; the ring then answers instead.
  v.copy_valid = c.pixels != nullptr && c.width == view.width && c.height == view.height ? 1 : 0;
  v.copy_pixels = c.pixels;
  v.copy_tags[0] = c.tags[0], v.copy_tags[1] = c.tags[1];
  zoom_copy_origin(&v.copy_x, &v.copy_y);
  v.copy_w = c.width, v.copy_h = c.height;
  const ZoomRingWindows& r = zoom_state().ring_windows;
  v.ring_picture = r.built != 0 ? r.picture : nullptr;
  v.ring_tags = r.tags;
  const ZoomMapWindow& w = *zoom_map_window();
  v.window_x = w.x, v.window_y = w.y;
  // The window's own list takes precedence if its flag is set; otherwise the visible region
  // decides what counts as on the layer.
  v.layer_rects = w.own_flag != 0 ? w.own : w.visible;
  v.layer_count = w.own_flag != 0 ? w.own_count : w.visible_count;
  return v;
}

uint32_t zoom_world_tag(int32_t x, int32_t y) { return zm_world_tag(zoom_shade_view(), x, y); }

int32_t zoom_base_sample(void* context, int64_t x, int64_t y, uint32_t* tag, uint8_t* byte) {
  // The shading loop passes its view as context; without one, a fresh view is built for the single
  // lookup, which is costly per pixel.
  if (context != nullptr) return zm_base_sample(*static_cast<const ZoomShadeView*>(context), x, y, tag, byte);
  return zm_base_sample(zoom_shade_view(), x, y, tag, byte);
}

int32_t zoom_second_sample(void* context, int64_t x, int64_t y, uint32_t* tag, uint8_t* byte) {
  if (context != nullptr) return zm_second_sample(*static_cast<const ZoomShadeView*>(context), x, y, tag, byte);
  return zm_second_sample(zoom_shade_view(), x, y, tag, byte);
}

// The array receives one byte per shaded pixel, counted from the start of the span; null switches
// the recording off.
void zoom_modern_set_kinds(uint8_t* kinds) { zm_room().kinds = kinds; }

void zoom_modern_pixels(uint32_t* row, uint8_t* states, int32_t y, int32_t x0, int32_t x1, int32_t pitch) {
  zoom_modern_pixels_in(zoom_shade_view(), row, states, y, x0, x1, pitch);
}

// On entry row must already hold the plain colours, since a pixel no step claims keeps its own and
// some steps blend over it. The row is indexed by frame x, but states and kinds by x - x0.
void zoom_modern_pixels_in(const ZoomShadeView& v, uint32_t* row, uint8_t* states, int32_t y, int32_t x0, int32_t x1,
                           int32_t pitch) {
  const ZoomLayerMapping& m = v.mapping;
  const ZoomModernSteps& st = *v.steps;
  if (m.valid == 0 || m.x_den <= 0 || m.y_den <= 0) return;
  const int32_t frame_h = m.view.client_h;
  int32_t wy = 0;
  uint32_t fy = 0;
  zm_axis(int64_t(y) - m.top, m.y_num, m.y_den, m.origin_y, &wy, &fy);
  const double scale = double(m.x_num) / double(m.x_den);
  // Earlier terrain records of this span are dropped before shading, because mark_terrain below
  // adds only those that still hold.
  st.clear_records(y, x0, x1, pitch, frame_h);
  void* const view = const_cast<ZoomShadeView*>(&v);
  const ComposeTagReader base{zoom_base_sample, view};
  const ComposeTagReader second{zoom_second_sample, view};
  for (int32_t x = x0; x < x1; ++x) {
    int32_t wx = 0;
    uint32_t fx = 0;
    zm_axis(int64_t(x) - m.left, m.x_num, m.x_den, m.origin_x, &wx, &fx);
    // The order is fixed for terrain_pixel: centre, left, right, above, below.
    const int32_t bytes[5] = {zm_base_byte(v, wx, wy), zm_base_byte(v, int64_t(wx) - 1, wy),
                              zm_base_byte(v, int64_t(wx) + 1, wy), zm_base_byte(v, wx, int64_t(wy) - 1),
                              zm_base_byte(v, wx, int64_t(wy) + 1)};
    const auto centre = static_cast<uint8_t>(bytes[0]);
    const uint32_t tag = zm_world_tag(v, wx, wy);
    uint32_t colour = row[x];
    uint8_t kind = 8, state = kZoomCachePalette;
    uint32_t c = 0;
    // The steps are tried in order and the first to claim the pixel wins: the tag's own picture,
    // then terrain with objects over it, then the tagged base and its blends, and last the
    // material.
    if (st.tag_pixel(tag, centre, wx, wy, fx, fy, scale, &base, &c) != 0) {
      colour = c, kind = 1, state = kZoomCacheShaded;
    } else if (st.terrain_pixel(wx, wy, fx, fy, scale, bytes, &c) != 0) {
      uint32_t o = 0;
      if (st.objects(wx, wy, fx, fy, scale, &base, c, &o) != 0)
        colour = o, kind = 3;
      else
        colour = c, kind = 2;
      state = kZoomCacheShaded;
    } else {
      bool done = false;
      if (tag != 0) {
        uint32_t b = 0, o = 0;
        const bool based = st.tag_base(tag, wx, wy, fx, fy, scale, &base, &second, &b) != 0;
        if (based && st.objects(wx, wy, fx, fy, scale, &base, b, &o) != 0) {
          colour = o, kind = 4, state = kZoomCacheShaded, done = true;
        } else if (st.tag_blend(tag, centre, wx, wy, &base, fx, fy, scale, based ? b : row[x], &o) != 0) {
          // Without a shaded base the blend lies over the palette colour already in the row, so
          // the result still depends on the palette and keeps the palette state.
          colour = o, kind = 5, state = based ? kZoomCacheShaded : kZoomCachePalette, done = true;
        } else if (based && (tag >> 29) == 2) {
          // A shaded base with nothing over it is used alone only if the tag's top three bits
          // equal 2, that is from 0x40000000 to 0x5FFFFFFF; other tags go on to the material test.
          colour = b, kind = 6, state = kZoomCacheShaded, done = true;
        }
      }
      if (!done && st.plain_test(tag, centre) != 0 && st.material_pixel(x, y, &c) != 0)
        colour = c, kind = 7, state = kZoomCacheMaterial;
    }
    // Overlays are offered whatever step set the colour. A result of 3 or 2 also changes the
    // state, while another nonzero result leaves the state of the colour underneath.
    const int32_t painted = st.overlays(wx, wy, fx, fy, scale, x, y, &base, &colour);
    if (painted != 0) {
      kind = 1;
      if (painted == 3) state = kZoomCacheMaterial;
      if (painted == 2) state = kZoomCacheShaded;
    } else if (kind == 2) {
      // Only bare terrain is recorded; pixels with an object or overlay on them are left out.
      st.mark_terrain(x, y, pitch, frame_h);
    }
    row[x] = colour;
    if (states != nullptr) states[x - x0] = state;
    if (v.kinds != nullptr) v.kinds[x - x0] = kind;
  }
}

void zoom_cached_row(uint32_t* pixels, int32_t pitch, int32_t y, int32_t x0, int32_t x1, const uint32_t* palette,
                     Rect* reused) {
  zoom_cached_row_in(zoom_shade_view(), pixels, pitch, y, x0, x1, palette, reused);
}

// Splits the row into runs that are wholly kept or wholly missing, so with pixels 2 and 3 of five
// kept, two are shaded, two copied and one shaded. The cache must have been prepared, as its
// pointers are used unchecked. The palette is needed only when there is no 32-bit buffer.
void zoom_cached_row_in(const ZoomShadeView& v, uint32_t* pixels, int32_t pitch, int32_t y, int32_t x0, int32_t x1,
                        const uint32_t* palette, Rect* reused) {
  const Rect& b = v.buffer_rect;
  uint32_t* out = pixels + int64_t(y) * pitch;
  // The cache's and the buffer's rows start at the buffer's left edge.
  const int64_t row = int64_t(y - b.y0) * v.cache_width;
  uint8_t* states = v.cache_states + row;
  uint32_t* colours = v.cache_colours + row;
  bool any = false;
  for (int32_t i = x0; i < x1;) {
    const bool cached = states[i - b.x0] != 0;
    int32_t j = i + 1;
    while (j < x1 && (states[j - b.x0] != 0) == cached) ++j;
    const size_t n = size_t(j - i);
    if (cached) {
      std::memcpy(out + i, colours + (i - b.x0), n * 4);
      any = true;
    } else {
      const int64_t from = int64_t(y - b.y0) * v.buffer_w + (i - b.x0);
      if (v.buffer32 != nullptr) {
        std::memcpy(out + i, v.buffer32 + from, n * 4);
      } else {
        for (int32_t x = i; x < j; ++x) out[x] = palette[v.buffer8[from + (x - i)]];
      }
      // The plain colours above must be in place first because shading reads them. Storing follows
      // shading, so the cache keeps finished colours.
      zoom_modern_pixels_in(v, out, states + (i - b.x0), y, i, j, pitch);
      std::memcpy(colours + (i - b.x0), out + i, n * 4);
    }
    i = j;
  }
  // The whole span is reported even if only part of it was reused.
  if (any && reused != nullptr) host_rect_union(reused, Rect{x0, y, x1, y + 1});
}

void zoom_row_job(void* context, int32_t job) {
  ZoomRowJobs& jobs = *static_cast<ZoomRowJobs*>(context);
  const Rect& r = jobs.rect;
  const int64_t rows = r.y1 - r.y0;
  // Multiplying before dividing makes neighbouring jobs meet without gap or overlap: ten rows in
  // four jobs give 0-2, 2-5, 5-7 and 7-10, the end excluded.
  const auto first = static_cast<int32_t>(r.y0 + rows * job / jobs.count);
  const auto last = static_cast<int32_t>(r.y0 + rows * (job + 1) / jobs.count);
  Rect& result = jobs.results[job];
  // The job record is reused between calls, so the old result must go. Each job writes its own
  // slot, which needs no lock.
  result = Rect{0, 0, 0, 0};
  for (int32_t y = first; y < last; ++y)
    zoom_cached_row_in(jobs.view, jobs.pixels, jobs.pitch, y, r.x0, r.x1, jobs.palette, &result);
}

// A result of 0 means nothing was drawn and the caller must draw the rows itself; 1 means all rows
// are done.
int32_t zoom_rows_on_pool(uint32_t* pixels, int32_t pitch, const Rect& rect, const uint32_t* palette) {
  const int32_t workers = worker_count();
  const int32_t rows = rect.y1 - rect.y0;
  if (workers < 2 || zoom_rect_area(rect) < kZmPoolPixels || rows < 2) return 0;
  // Asked last, because a successful job_start has to be matched by job_end.
  if (zoom_modern_steps().job_start(pitch, zoom_layer().mapping.view.client_h) == 0) return 0;
  ZoomRowJobs& jobs = zm_room().row_jobs;
  jobs.view = zoom_shade_view();
  jobs.pixels = pixels;
  jobs.pitch = pitch;
  jobs.rect = rect;
  jobs.palette = palette;
  // Two jobs per worker even out rows of unequal cost, limited by the result slots and the row
  // count so that no job is empty.
  jobs.count = std::min({2 * workers, kZoomRowJobs, rows});
  parallel_for(jobs.count, zoom_row_job, &jobs);
  zoom_modern_steps().job_end();
  // The results are merged only after parallel_for, on the calling thread, so the workers never
  // write the layer's shared rectangle.
  for (int32_t j = 0; j < jobs.count; ++j) host_rect_union(&zoom_layer().reused, jobs.results[j]);
  return 1;
}
