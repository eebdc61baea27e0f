/*
 * Keeps a drawn copy of the Status window and blits it into the frame while it stays usable.
 * chrome_status_draw compares a key, the window's rectangle and the recomposed area gathered by
 * modern_chrome_mark with chrome_status_cache. On a mismatch it runs the painter into the scratch
 * over the whole window, otherwise it only copies the clipped part. chrome_status_text_refresh
 * works apart from this, rereading texts and pictures under its own hash of the tags.
 * chrome_status_forget makes both start anew.
 */
#include "modern/chrome/chrome_status.h"

#include <algorithm>
#include <cstring>

#include "host/host_api.h"
#include "host/host_verify.h"
#include "modern/chrome/chrome_hash.h"
#include "modern/chrome/chrome_paint.h"
#include "modern/chrome/chrome_style.h"
#include "modern/layers/layers.h"
#include "present/diag/speed_log.h"

ChromeStatusTexts chrome_status_texts = {{}, 0, {-1, -1, -1}, 0, 0};
ChromeStatusCache chrome_status_cache = {};
void (*chrome_status_painter)(ChromeCanvas* c, const ChromeLayer* layer, double s) = chrome_draw_status;

namespace {

// Lies above the 24-bit colours, so a pixel still holding it after a drawing was not painted and
// status_copy leaves the frame alone there.
constexpr uint32_t kStatusNothing = 0xFF000000u;
constexpr int32_t kStatusTextGap = 16;
constexpr int32_t kStatusXLineTag = 10;

// Without an overlap the result is inverted: 0..10 met with 20..30 gives x0 20, x1 10. Callers
// test for empty before they use it as a range.
Rect status_meet(const Rect& a, const Rect& b) {
  return Rect{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}
bool status_same(const Rect& a, const Rect& b) { return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1; }

// Kind 5 sits in the top three bits and the element in the six below, so exactly the tags
// 0xB0000000 to 0xB27FFFFF pass.
bool status_popup_tag(uint32_t tag) {
  const uint32_t element = tag >> 23 & 0x3F;
  return (tag >> 29) == 5 && element >= 32 && element <= 36;
}

// A picture of n pixels in a buffer that only grows (freed and taken anew).
uint32_t* status_grow(uint32_t** buffer, int64_t* capacity, int64_t n) {
  // Growing loses the old contents, so callers fill the whole area they asked for after this call.
  if (n > *capacity) {
    host_free(*buffer);
    *buffer = static_cast<uint32_t*>(host_calloc(static_cast<uint64_t>(n) * 4));
    *capacity = n;
  }
  return *buffer;
}

uint64_t status_hash_i32s(uint64_t value, const int32_t* v, size_t n) { return chrome_fnv1a_wide(value, v, n * 4); }

// The layout field by field, so padding never reaches the key.
uint64_t status_hash_layout(uint64_t value, const LayerLayout& l) {
  const int32_t head[5] = {l.active, l.overflow, l.column_left, l.width, l.height};
  value = status_hash_i32s(value, head, 5);
  for (const LayerPart& p : l.parts) {
    const int32_t part[7] = {p.present, p.left, p.top, p.right, p.bottom, p.dx, p.dy};
    value = status_hash_i32s(value, part, 7);
  }
  const int32_t band[3] = {l.band_y, l.band_height, l.popup_count};
  value = status_hash_i32s(value, band, 3);
  // The count goes into the key as it is, but the loop is held to the array's size.
  const int32_t n = std::clamp(l.popup_count, 0, kLayersPopupMax);
  for (int32_t i = 0; i < n; ++i) {
    const LayerPopup& p = l.popups[i];
    // Two fields share the last entry: whole 1 with menu 2 gives 258.
    const int32_t popup[13] = {p.left, p.top,     p.right,   p.bottom,  p.part,  p.dx,   p.dy,
                               p.box,  p.skin.x0, p.skin.y0, p.skin.x1, p.skin.y1, p.whole * 256 + p.menu};
    value = status_hash_i32s(value, popup, 13);
  }
  return value;
}

// Points the canvas at a picture of the rectangle r (pitch its width) and draws the Status window
// there, the canvas's clip, dirty rectangle and scratch state put back afterwards; what the
// drawing covered comes back.
Rect status_draw_into(ChromeCanvas* c, const ChromeLayer* layer, double s, uint32_t* picture, const Rect& r,
                      int32_t scratch_on) {
  // Only the clip and the dirty rectangle are saved. overwrite, popup_seen and source_extent start
  // from zero and keep what the painter left, because chrome_status_draw reads them after the
  // return.
  const Rect clip = c->clip, dirty = c->dirty;
  c->scratch = picture;
  c->scratch_x = r.x0;
  c->scratch_y = r.y0;
  c->scratch_pitch = r.x1 - r.x0;
  c->scratch_on = scratch_on;
  c->overwrite = 0;
  c->popup_seen = 0;
  c->dirty = Rect{0, 0, 0, 0};
  c->source_extent = Rect{0, 0, 0, 0};
  c->clip = r;
  // Set to -1 before and after the painter, so no cover result carries over between this drawing
  // and the frame's own.
  c->cover_result = -1;
  chrome_status_painter(c, layer, s);
  const Rect drawn = c->dirty;
  c->scratch = nullptr;
  c->scratch_on = 0;
  c->clip = clip;
  c->dirty = dirty;
  c->cover_result = -1;
  return drawn;
}

// Whether what the compositor recomposed since the drawing leaves the scratch usable.
bool status_clean(const ChromeStatusCache& k) {
  // The cheap tests come first: nothing marked, or marks that miss the pixels the drawing read,
  // keep the scratch. Where they do overlap, a drawing that met a popup is refused outright, and
  // any other is refused only if a popup tag now stands in the overlap.
  if (host_rect_empty(&k.marked) != 0) return true;
  const Rect m = status_meet(k.marked, k.source_extent);
  if (host_rect_empty(&m) != 0) return true;
  if (k.popup_seen != 0) return false;
  for (int32_t y = m.y0; y < m.y1; ++y)
    for (int32_t x = m.x0; x < m.x1; ++x)
      if (status_popup_tag(chrome_tag_source(x, y))) return false;
  return true;
}

void status_copy(ChromeCanvas* c, const ChromeStatusCache& k, const Rect& v) {
  // v must lie inside k.cached, since both the row offset and the pitch are taken from it.
  const int32_t pitch = k.cached.x1 - k.cached.x0;
  for (int32_t y = v.y0; y < v.y1; ++y) {
    const uint32_t* from = k.scratch + static_cast<int64_t>(y - k.cached.y0) * pitch + (v.x0 - k.cached.x0);
    uint32_t* to = c->pixels + static_cast<int64_t>(y) * c->width;
    int32_t first = -1, last = -1;
    for (int32_t x = v.x0; x < v.x1; ++x) {
      const uint32_t p = from[x - v.x0];
      if (p >= 0x1000000u) continue;
      to[x] = p;
      if (first < 0) first = x;
      last = x;
    }
    // One span per row, gaps included: pixels copied at x 5 and 9 report 5 to 10. A row with
    // nothing drawn reports nothing.
    if (first >= 0) chrome_dirty_add(c, Rect{first, y, last + 1, y + 1});
  }
  // A copy of the full window also reports the dirty rectangle of the drawing that filled the
  // scratch, which need not match the copied spans.
  if (status_same(v, k.cached)) chrome_dirty_add(c, k.drawn);
}

// The direct drawing over the frame's own pixels beside the copy: the X line counts where they differ.
void status_verify(ChromeCanvas* c, const ChromeLayer* layer, double s, const Rect& v) {
  // k.verify must already hold the frame's pixels from before the copy. The painter draws over
  // them with scratch_on 0, and the result is compared with the frame after the copy.
  ChromeStatusCache& k = chrome_status_cache;
  status_draw_into(c, layer, s, k.verify, v, 0);
  const int32_t w = v.x1 - v.x0;
  uint64_t count = 0;
  int32_t fx = -1, fy = -1;
  for (int32_t y = v.y0; y < v.y1; ++y)
    for (int32_t x = v.x0; x < v.x1; ++x) {
      const uint32_t a = k.verify[static_cast<int64_t>(y - v.y0) * w + (x - v.x0)];
      const uint32_t b = c->pixels[static_cast<int64_t>(y) * c->width + x];
      // Only the 24 colour bits count; a difference in the top byte is ignored.
      if (((a ^ b) & 0xFFFFFFu) == 0) continue;
      if (count++ == 0) {
        fx = x;
        fy = y;
      }
    }
  const uint64_t area = static_cast<uint64_t>(w) * static_cast<uint64_t>(v.y1 - v.y0);
  speed_log_x_line(count, area, v.x0, v.y0, v.x1, v.y1, fx, fy, kStatusXLineTag);
}

}  // namespace

int32_t chrome_layers_metrics(ChromeLayersMetrics* out) {
  *out = ChromeLayersMetrics{};
  const LayerLayout* layout = compose_layers_object();
  const GameWindowSnapshot* snap = compose_window_snapshot();
  if (layout == nullptr || snap == nullptr) return 0;
  out->screen_width = snap->screen_width;
  out->screen_height = snap->screen_height;
  for (int32_t i = 0; i < 3; ++i) {
    out->present[i] = layout->parts[i].present;
    out->handle[i] = snap->windows[i].handle;
  }
  return 1;
}

// The union may also cover ground between two distant marks, which costs at most a needless check
// or redraw.
void modern_chrome_mark(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  host_rect_union(&chrome_status_cache.marked, Rect{left, top, right, bottom});
}

// With valid and direct both 0, the next draw refills the scratch whatever its key is.
void chrome_status_forget() {
  chrome_status_texts.key = 0;
  chrome_status_cache.valid = 0;
  chrome_status_cache.direct = 0;
  chrome_status_cache.key = 0;
}

// A hidden window keeps its last texts. Otherwise every client tag is hashed on each call, and the
// costlier reading runs only when the hash moved.
void chrome_status_text_refresh(const ChromeLayer* layer, int32_t visible) {
  if (visible == 0 || layer == nullptr) return;
  ChromeStatusTexts& t = chrome_status_texts;
  const Rect& r = layer->client;
  uint64_t key = kChromeFnvBasis;
  for (int32_t y = r.y0; y < r.y1; ++y)
    for (int32_t x = r.x0; x < r.x1; ++x) key = (key ^ chrome_tag_source(x, y)) * kChromeFnvPrime;
  // The corners are hashed too, so a window that moved with unchanged tags is read again at its
  // new place.
  const int32_t corners[4] = {r.x0, r.y0, r.x1, r.y1};
  key = chrome_fnv1a(key, corners, sizeof corners);
  const uint64_t pack = chrome_pack_identity();
  key = chrome_fnv1a(key, &pack, sizeof pack);
  if (key == t.key) return;
  t.key = key;
  t.count = chrome_read_text_runs(chrome_tag_callback, nullptr, r.x0, r.y0, r.x1, r.y1, kStatusTextGap, t.runs,
                                  kChromeStatusRuns);
  t.picture[0] = t.picture[1] = t.picture[2] = -1;
  int32_t missing = 3;
  // The scan ends once all three roles have a picture; a role without one makes it run through the
  // whole client area. The first match in row order wins.
  for (int32_t y = r.y0; y < r.y1 && missing > 0; ++y)
    for (int32_t x = r.x0; x < r.x1 && missing > 0; ++x) {
      const uint32_t tag = chrome_tag_source(x, y);
      if ((tag >> 29) != 1) continue;
      for (int32_t role = 0; role < 3; ++role) {
        if (t.picture[role] >= 0) continue;
        // The role doubles as the asset class, so roles 0 to 2 depend on the order of the first
        // three names in chrome_style.cpp.
        const PackAsset* a = chrome_asset_at_tag(tag, role);
        if (a == nullptr) continue;
        t.picture[role] = a->image;
        --missing;
      }
    }
}

// Extends the caller's key with the canvas size, the pack and the rectangles of all scanned
// layers, so another window moving also changes it. The layout and metrics join only on a layered
// canvas.
uint64_t chrome_status_key(const ChromeCanvas* c, uint64_t key, int32_t index) {
  const ChromeScanState& scan = chrome_scan_state;
  const int32_t head[4] = {c->width, c->height, index, scan.layer_count};
  key = chrome_fnv1a(key, head, sizeof head);
  const uint64_t pack = chrome_style.pack;
  key = chrome_fnv1a(key, &pack, sizeof pack);
  const int32_t n = std::clamp(scan.layer_count, 0, kChromeMaxLayers);
  for (int32_t i = 0; i < n; ++i) key = chrome_fnv1a(key, &scan.layers[i].window, sizeof(Rect));
  if (c->layered != 0) {
    const LayerLayout* layout = compose_layers_object();
    if (layout != nullptr) key = status_hash_layout(key, *layout);
    ChromeLayersMetrics metrics{};
    if (chrome_layers_metrics(&metrics) != 0) key = chrome_fnv1a_wide(key, &metrics, sizeof metrics);
  }
  return key;
}

void chrome_status_draw(ChromeCanvas* c, const ChromeLayer* layer, double s, uint64_t key, Rect frame_rect,
                        int32_t index) {
  ChromeStatusCache& k = chrome_status_cache;
  // The scratch is filled for the whole visible window even when the clip is smaller, so a later
  // draw with another clip can still copy from it.
  const Rect whole = status_meet(frame_rect, Rect{0, 0, c->width, c->height});
  const Rect v = status_meet(whole, c->clip);
  if (host_rect_empty(&v) != 0) return;
  const uint64_t kk = chrome_status_key(c, key, index);
  bool copy = false;
  if (k.valid != 0 && kk == k.key && status_same(whole, k.cached)) {
    copy = status_clean(k);
    // The marks have been judged by now and are dropped; if they spoiled the scratch, the refill
    // below replaces it.
    k.marked = Rect{0, 0, 0, 0};
  } else if (k.valid == 0 && k.direct != 0 && kk == k.key) {
    chrome_status_painter(c, layer, s);
    return;
  }
  if (!copy) {
    k.key = kk;
    k.direct = 0;
    k.valid = 0;
    const int64_t area = static_cast<int64_t>(whole.x1 - whole.x0) * (whole.y1 - whole.y0);
    uint32_t* scratch = status_grow(&k.scratch, &k.capacity, area);
    std::fill(scratch, scratch + area, kStatusNothing);
    // The canvas is put back; what the cover test met is still in its fields.
    k.drawn = status_draw_into(c, layer, s, scratch, whole, 1);
    k.source_extent = c->source_extent;
    k.popup_seen = c->popup_seen;
    k.valid = c->overwrite == 0 ? 1 : 0;
    k.cached = whole;
    k.marked = Rect{0, 0, 0, 0};
    // overwrite set by the painter means the scratch cannot stand in for the drawing. It is
    // painted again into the frame, and direct remembers that for this key.
    if (c->overwrite != 0) {
      k.direct = 1;
      chrome_status_painter(c, layer, s);
      return;
    }
  }
  const bool verify = host_modern_verify() != 0;
  if (verify) {
    const int32_t w = v.x1 - v.x0;
    uint32_t* check = status_grow(&k.verify, &k.verify_capacity, static_cast<int64_t>(w) * (v.y1 - v.y0));
    // These pixels must be saved before status_copy changes them, as status_verify needs the
    // untouched background.
    for (int32_t y = v.y0; y < v.y1; ++y)
      std::memcpy(check + static_cast<int64_t>(y - v.y0) * w, c->pixels + static_cast<int64_t>(y) * c->width + v.x0,
                  static_cast<size_t>(w) * 4);
  }
  status_copy(c, k, v);
  if (verify) status_verify(c, layer, s, v);
}
