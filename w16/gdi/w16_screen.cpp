// The screen surface and its frames. Drawing marks rectangles dirty; the flush turns what
// changed (dirty rectangles, a realized palette, animated palette entries) into one damage
// rectangle and the controller's damage notes, and hands the frame to the controller and the
// host. Sections: start-up; dirty tracking; damage and flush; resize; chrome tags.
#include "w16/gdi/w16_screen.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include "host/host_api.h"
#include "host/host_frame.h"
#include "machine/vm_memory.h"
#include "present/present_routines.h"
#include "w16/kernel/w16_clock.h"
#include "w16/gdi/w16_palette.h"
#include "w16/gdi/w16_tags.h"

uint32_t w16_flush_request_count = 0;

namespace {
constexpr size_t kStoreBytes = static_cast<size_t>(kW16ScreenMaxWidth) * kW16ScreenMaxHeight;

uint8_t g_pixels[kStoreBytes];
uint8_t g_palette[768];
int32_t g_width = kW16ScreenStartWidth;
int32_t g_height = kW16ScreenStartHeight;
uint32_t g_desktop_colour = 0;
W16ScreenFlushState fresh_state() {
  W16ScreenFlushState s{};
  s.pristine = 1;
  return s;
}
W16ScreenFlushState g_state = fresh_state();
W16TagBlock g_tags{};

W16Rect w16_screen_rect() { return W16Rect{0, 0, static_cast<int16_t>(g_width), static_cast<int16_t>(g_height)}; }
Rect rect32(const W16Rect& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

W16Rect union16(const W16Rect& a, const W16Rect& b) {
  return W16Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom)};
}

int64_t area(const W16Rect& r) { return int64_t{r.right - r.left} * (r.bottom - r.top); }

// Overlapping or sharing an edge.
bool touching(const W16Rect& a, const W16Rect& b) {
  return a.right >= b.left && b.right >= a.left && a.bottom >= b.top && b.bottom >= a.top;
}

// The screen rectangle clipped, false when nothing is left.
bool clip_to_screen(const W16Rect& rect, W16Rect* out) { return w16_intersect_rect(out, rect, w16_screen_rect()) != 0; }
}  // namespace

// ---- Start-up ------------------------------------------------------------------------------

void w16_palette_start() {
  std::memset(g_palette, 0, sizeof g_palette);
  uint8_t table[80];
  vm_read_bytes(kW16StaticColoursAddress, table, sizeof table);
  for (int32_t i = 0; i < 20; ++i) {
    const int32_t entry = i < 10 ? i : i + 236;
    std::memcpy(&g_palette[entry * 3], &table[i * 4], 3);  // the fourth byte is a flag, unused
  }
  g_width = kW16ScreenStartWidth;
  g_height = kW16ScreenStartHeight;
  std::memset(g_pixels, w16_color_to_index(0, g_desktop_colour), static_cast<size_t>(g_width) * g_height);

  w16_free_screen_tags();
  g_state = fresh_state();
  w16_retag_pristine_screen();

  w16_reset_realized_palette();
  // A changed palette and no frame yet: the first flush hands one out at once.
  g_state.palette_changed = 1;
}

uint8_t* w16_screen_pixels() { return g_pixels; }
uint8_t* w16_screen_palette() { return g_palette; }
int32_t w16_screen_width() { return g_width; }
int32_t w16_screen_height() { return g_height; }
W16ScreenFlushState& w16_screen_flush_state() { return g_state; }
uint32_t w16_desktop_colour() { return g_desktop_colour; }
void w16_set_desktop_colour(uint32_t colour) { g_desktop_colour = colour; }

// ---- Dirty tracking ------------------------------------------------------------------------

void w16_dirty_list_add(W16Rect* list, int32_t* count, const W16Rect& rect) {
  int32_t grown = -1;
  for (int32_t i = 0; i < *count; ++i) {
    if (touching(list[i], rect)) {
      grown = i;
      break;
    }
  }
  if (grown < 0) {
    if (*count < kW16DirtyListMax) {
      list[(*count)++] = rect;
      return;
    }
    int64_t best_growth = 0;
    for (int32_t i = 0; i < *count; ++i) {
      const int64_t growth = area(union16(list[i], rect)) - area(list[i]);
      if (grown < 0 || growth < best_growth) {
        grown = i;
        best_growth = growth;
      }
    }
  }
  list[grown] = union16(list[grown], rect);
  // The grown rectangle may now touch others: swallow them one at a time, rescanning each time.
  for (int32_t j = 0; j < *count;) {
    if (j == grown || !touching(list[grown], list[j])) {
      ++j;
      continue;
    }
    list[grown] = union16(list[grown], list[j]);
    const int32_t last = *count - 1;
    if (j != last) {
      list[j] = list[last];
      if (grown == last) grown = j;
    }
    --*count;
    j = 0;
  }
}

void w16_mark_screen_dirty(const W16Rect& rect) {
  W16Rect c;
  if (!clip_to_screen(rect, &c)) return;
  g_state.pristine = 0;
  if (!g_state.dirty) g_state.dirty_count = 0;
  w16_dirty_list_add(g_state.dirty_list, &g_state.dirty_count, c);
  g_state.dirty_rect = g_state.dirty ? union16(g_state.dirty_rect, c) : c;
  g_state.dirty = 1;
  present_routines.emit_damage(c);
}

// ---- Damage and flush ----------------------------------------------------------------------

namespace {
// The animated entries as runs of neighbouring indexes, while they are few: AnimatePalette turns
// ranges of entries, so a frame's entries make one run or a handful, and a run is tested on a
// vector of pixels in three instructions where the table costs a load per pixel. The vector test
// only skips blocks without animated pixels; the table finds the pixel itself.
constexpr int32_t kMaxAnimatedRuns = 8;
struct AnimatedRuns {
  int32_t count;  // 0: the table alone (no runs, too many, or no vector scan)
  uint8_t first[kMaxAnimatedRuns];
  uint8_t last_offset[kMaxAnimatedRuns];  // run length less one
};
AnimatedRuns g_runs{};
bool g_vector_scan_wanted = true;

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QOR_SCREEN_X86 1
// A mask of the 32 pixels at p whose index lies in one of the runs.
__attribute__((target("avx2"))) inline uint32_t animated_mask32(const AnimatedRuns& r, const uint8_t* p) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  __m256i in = _mm256_setzero_si256();
  for (int32_t k = 0; k < r.count; ++k) {
    const __m256i d = _mm256_sub_epi8(v, _mm256_set1_epi8(static_cast<char>(r.first[k])));
    in = _mm256_or_si256(in, _mm256_cmpeq_epi8(_mm256_min_epu8(d, _mm256_set1_epi8(static_cast<char>(r.last_offset[k]))), d));
  }
  return static_cast<uint32_t>(_mm256_movemask_epi8(in));
}

// From x on, the first 64-pixel block before `to` that holds an animated pixel, or where whole
// blocks end.
__attribute__((target("avx2"))) int32_t skip_plain_blocks(const AnimatedRuns& r, const uint8_t* row, int32_t x,
                                                         int32_t to) {
  for (; x + 64 <= to; x += 64) {
    if ((animated_mask32(r, row + x) | animated_mask32(r, row + x + 32)) != 0) break;
  }
  return x;
}

// Backwards from `to`, the end of the first 32-pixel block at or after `from` that holds an
// animated pixel, or where whole blocks end.
__attribute__((target("avx2"))) int32_t skip_plain_blocks_back(const AnimatedRuns& r, const uint8_t* row,
                                                              int32_t from, int32_t to) {
  for (; to - 32 >= from; to -= 32) {
    if (animated_mask32(r, row + to - 32) != 0) break;
  }
  return to;
}
#endif

bool vector_scan() {
#ifdef QOR_SCREEN_X86
  static const bool has = __builtin_cpu_supports("avx2") != 0;
  return g_vector_scan_wanted && has;
#else
  return false;
#endif
}

void make_animated_runs() {
  g_runs.count = 0;
  if (!vector_scan()) return;
  const uint8_t* a = g_state.animated;
  for (int32_t i = 0; i < 256;) {
    if (!a[i]) {
      ++i;
      continue;
    }
    int32_t j = i;
    while (j + 1 < 256 && a[j + 1]) ++j;
    if (g_runs.count == kMaxAnimatedRuns) {
      g_runs.count = 0;
      return;
    }
    g_runs.first[g_runs.count] = static_cast<uint8_t>(i);
    g_runs.last_offset[g_runs.count] = static_cast<uint8_t>(j - i);
    ++g_runs.count;
    i = j + 1;
  }
}

// The first pixel in [from, to) whose index is animated, or to. Most rows hold none, so the
// scan tests eight pixels per branch, or with the runs 64.
int32_t first_animated(const uint8_t* row, int32_t from, int32_t to) {
  const uint8_t* a = g_state.animated;
  int32_t x = from;
#ifdef QOR_SCREEN_X86
  if (g_runs.count > 0) x = skip_plain_blocks(g_runs, row, x, to);
#endif
  for (; x + 8 <= to; x += 8) {
    const uint8_t* p = row + x;
    if ((a[p[0]] | a[p[1]] | a[p[2]] | a[p[3]] | a[p[4]] | a[p[5]] | a[p[6]] | a[p[7]]) != 0) break;
  }
  while (x < to && !a[row[x]]) ++x;
  return x;
}

// The last animated pixel in [from, to), which holds at least one.
int32_t last_animated(const uint8_t* row, int32_t from, int32_t to) {
#ifdef QOR_SCREEN_X86
  if (g_runs.count > 0) to = skip_plain_blocks_back(g_runs, row, from, to);
#endif
  int32_t x = to - 1;
  while (x > from && !g_state.animated[row[x]]) --x;
  return x;
}

// Widens box by the first to one past the last animated pixel of row y in columns [from, to).
void palette_damage_span(Rect* box, const uint8_t* row, int32_t y, int32_t from, int32_t to) {
  const int32_t first = first_animated(row, from, to);
  if (first == to) return;
  host_rect_extend(box, first, y, last_animated(row, first, to) + 1, y + 1);
}

// Shares one row's animated span [from, to) out to the layers that cover the row and, for
// the columns no layer covers, to the outside box. order lists the layers by left edge.
void palette_damage_row(const uint8_t* row, int32_t y, int32_t from, int32_t to, const int32_t* order) {
  const int32_t n = g_state.layer_count;
  for (int32_t i = 0; i < n; ++i) {
    const Rect& l = g_state.layer_rects[i];
    if (y < l.y0 || y >= l.y1) continue;
    const int32_t a = std::max(from, l.x0), b = std::min(to, l.x1);
    if (a < b) palette_damage_span(&g_state.layer_boxes[i], row, y, a, b);
  }
  int32_t cursor = from;
  for (int32_t k = 0; k < n && cursor < to; ++k) {
    const Rect& l = g_state.layer_rects[order[k]];
    if (y < l.y0 || y >= l.y1 || l.x0 >= l.x1) continue;
    if (l.x0 > cursor) palette_damage_span(&g_state.outside_box, row, y, cursor, std::min(l.x0, to));
    cursor = std::max(cursor, l.x1);
  }
  if (cursor < to) palette_damage_span(&g_state.outside_box, row, y, cursor, to);
}

void send_damage_lists() {
  // A realized palette repaints everything; the lists would say nothing more.
  if (g_state.palette_changed && !g_state.palette_animated) return;
  Rect list[kW16DirtyListMax];
  const int32_t n = g_state.dirty ? g_state.dirty_count : 0;
  for (int32_t i = 0; i < n; ++i) list[i] = rect32(g_state.dirty_list[i]);
  present_routines.note_screen_damage(list, n, g_state.palette_changed);
  if (g_state.palette_changed && g_state.layer_count > 0) {
    present_routines.note_palette_damage(g_state.layer_rects, g_state.layer_boxes, g_state.layer_count,
                                         &g_state.outside_box);
  }
}

void hand_to_controller(const Rect& damage) {
  if (!present_routines.reentry_enter(0, 0)) return;
  send_damage_lists();
  present_routines.core_frame(g_pixels, g_width, g_height, g_palette, &damage);
  present_routines.reentry_leave();
}
}  // namespace

Rect w16_screen_damage() {
  g_state.layer_count = 0;
  Rect damage = g_state.dirty ? rect32(g_state.dirty_rect) : Rect{0, 0, 0, 0};
  if (!g_state.palette_changed) return damage;
  if (!g_state.palette_animated) return Rect{0, 0, g_width, g_height};

  const int32_t n = present_routines.layer_rects(g_state.layer_rects, kW16LayerRectMax);
  // A controller answering more than it was given room for is held to the room.
  g_state.layer_count = n > 0 ? std::min(n, kW16LayerRectMax) : 0;
  int32_t order[kW16LayerRectMax];
  for (int32_t i = 0; i < g_state.layer_count; ++i) {
    host_rect_clip(&g_state.layer_rects[i], g_width, g_height);
    g_state.layer_boxes[i] = Rect{0, 0, 0, 0};
    order[i] = i;
  }
  g_state.outside_box = Rect{0, 0, 0, 0};
  make_animated_runs();
  std::stable_sort(order, order + g_state.layer_count,
                   [](int32_t a, int32_t b) { return g_state.layer_rects[a].x0 < g_state.layer_rects[b].x0; });

  for (int32_t y = 0; y < g_height; ++y) {
    const uint8_t* row = g_pixels + static_cast<size_t>(y) * g_width;
    const int32_t first = first_animated(row, 0, g_width);
    if (first == g_width) continue;
    const int32_t last = last_animated(row, first, g_width);
    host_rect_extend(&damage, first, y, last + 1, y + 1);
    if (g_state.layer_count > 0) palette_damage_row(row, y, first, last + 1, order);
  }
  return damage;
}

bool w16_screen_select_vector_scan(bool wanted) {
  g_vector_scan_wanted = wanted;
  return vector_scan();
}

void w16_flush_screen(int32_t force) {
  ++w16_flush_request_count;
  if (!g_state.dirty && !g_state.palette_changed) return;
  const uint64_t now = w16_virtual_us();
  if (!force && g_state.presented_once && now - g_state.last_flush_us < kW16FrameIntervalUs) return;
  const Rect damage = w16_screen_damage();
  hand_to_controller(damage);
  // The host sees every frame, also one the busy controller missed.
  host_frame_done(g_pixels, g_width, g_height, g_palette, damage.x0, damage.y0, damage.x1, damage.y1);
  g_state.last_flush_us = now;
  g_state.dirty = 0;
  g_state.palette_changed = 0;
  g_state.presented_once = 1;
}

void w16_present_screen() {
  if (!g_state.presented_once || (!g_state.dirty && !g_state.palette_changed)) return;
  hand_to_controller(w16_screen_damage());
}

// ---- Resize --------------------------------------------------------------------------------

namespace {
// Re-pitches a store of rows in place from old_w x old_h to w x h, keeping the shared top-left
// part; the new area gets fill.
template <typename T>
void repitch(T* store, int32_t old_w, int32_t old_h, int32_t w, int32_t h, T fill) {
  const int32_t rows = std::min(old_h, h);
  if (w > old_w) {
    // Rows move to higher addresses: from the last row up, so none is overwritten unread.
    for (int32_t y = rows - 1; y >= 0; --y) {
      T* to = store + static_cast<size_t>(y) * w;
      std::memmove(to, store + static_cast<size_t>(y) * old_w, sizeof(T) * static_cast<size_t>(old_w));
      std::fill(to + old_w, to + w, fill);
    }
  } else {
    for (int32_t y = 0; y < rows; ++y) {
      std::memmove(store + static_cast<size_t>(y) * w, store + static_cast<size_t>(y) * old_w,
                   sizeof(T) * static_cast<size_t>(w));
    }
  }
  if (h > old_h) std::fill(store + static_cast<size_t>(old_h) * w, store + static_cast<size_t>(h) * w, fill);
}
}  // namespace

void w16_resize_screen(int32_t width, int32_t height, uint8_t fill_index) {
  if (width < 1 || width > kW16ScreenMaxWidth || height < 1 || height > kW16ScreenMaxHeight) return;
  const int32_t old_w = g_width, old_h = g_height;
  repitch<uint8_t>(g_pixels, old_w, old_h, width, height, fill_index);
  if (g_tags.plane0 != nullptr) repitch<uint32_t>(g_tags.plane0, old_w, old_h, width, height, 0);
  if (g_tags.plane1 != nullptr) repitch<uint32_t>(g_tags.plane1, old_w, old_h, width, height, 0);
  g_width = width;
  g_height = height;

  if (w16_chrome_tagging_on() && fill_index == w16_color_to_index(0, g_desktop_colour)) {
    const int16_t rows = static_cast<int16_t>(std::min(old_h, height));
    if (width > old_w) {
      w16_tag_screen_rect(W16Rect{static_cast<int16_t>(old_w), 0, static_cast<int16_t>(width), rows},
                          kW16ElementDesktop, 0, 0);
    }
    if (height > old_h) {
      w16_tag_screen_rect(W16Rect{0, static_cast<int16_t>(old_h), static_cast<int16_t>(width),
                                  static_cast<int16_t>(height)},
                          kW16ElementDesktop, 0, 0);
    }
  }
  // The window manager reports the resize itself (WindowEvent 31), so no damage event here.
  g_state.dirty_rect = w16_screen_rect();
  g_state.dirty_list[0] = g_state.dirty_rect;
  g_state.dirty_count = 1;
  g_state.dirty = 1;
}

// ---- Chrome tags ---------------------------------------------------------------------------

W16TagBlock* w16_screen_tag_record() {
  if (!w16_chrome_tagging_on()) return nullptr;
  g_tags.entries = static_cast<uint32_t>(kStoreBytes);
  return &g_tags;
}

uint32_t* w16_screen_tags() { return w16_chrome_tagging_on() ? g_tags.plane0 : nullptr; }
uint32_t* w16_screen_tags_plane1() { return w16_chrome_tagging_on() ? g_tags.plane1 : nullptr; }

void w16_free_screen_tags() { w16_free_tag_planes(&g_tags); }

W16DrawTarget w16_screen_target() {
  W16DrawTarget t{};
  t.pixels = g_pixels;
  t.width = g_width;
  t.height = g_height;
  t.pitch = g_width;
  t.tags = w16_screen_tag_record();
  t.tag_pitch = g_width;
  w16_region_set_rect(&t.clip, w16_screen_rect());
  t.on_screen = 1;
  return t;
}

void w16_tag_screen_rect(const W16Rect& rect, uint32_t element, int32_t origin_x, int32_t origin_y) {
  W16Rect c;
  if (!w16_chrome_tagging_on() || !clip_to_screen(rect, &c)) return;
  const W16DrawTarget t = w16_screen_target();
  w16_tag_chrome_rect(&t, c, element, origin_x, origin_y);
}

void w16_fill_screen_tags(const W16Rect& rect, uint32_t value) {
  W16Rect c;
  if (!w16_chrome_tagging_on() || !clip_to_screen(rect, &c)) return;
  const W16DrawTarget t = w16_screen_target();
  w16_fill_chrome_tags_rect(&t, c, value);
}

void w16_colour_tag_screen_rect(const W16Rect& rect) {
  W16Rect c;
  if (!w16_chrome_tagging_on() || !clip_to_screen(rect, &c)) return;
  uint32_t* p0 = w16_tag_plane0(w16_screen_tag_record());
  for (int32_t y = c.top; y < c.bottom; ++y) {
    const size_t row = static_cast<size_t>(y) * g_width;
    for (int32_t x = c.left; x < c.right; ++x) {
      if (p0[row + x] == 0) p0[row + x] = w16_colour_index_tag(g_pixels[row + x]);
    }
  }
}

uint32_t* w16_save_screen_tags(const W16Rect& rect) {
  if (w16_rect_is_empty(rect) || !w16_chrome_tagging_on()) return nullptr;
  if (g_tags.plane0 == nullptr && g_tags.plane1 == nullptr) return nullptr;
  const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  uint32_t* buffer = static_cast<uint32_t*>(host_calloc(uint64_t{2} * w * h * sizeof(uint32_t)));
  // Rows and columns outside the screen stay zero.
  W16Rect c;
  if (!clip_to_screen(rect, &c)) return buffer;
  const uint32_t* planes[2] = {g_tags.plane0, g_tags.plane1};
  for (int32_t y = c.top; y < c.bottom; ++y) {
    uint32_t* out = buffer + static_cast<size_t>(y - rect.top) * 2 * w + (c.left - rect.left);
    for (int32_t p = 0; p < 2; ++p) {
      if (planes[p] == nullptr) continue;
      std::memcpy(out + static_cast<size_t>(p) * w, planes[p] + static_cast<size_t>(y) * g_width + c.left,
                  sizeof(uint32_t) * static_cast<size_t>(c.right - c.left));
    }
  }
  return buffer;
}

void w16_restore_screen_tags(const uint32_t* buffer, const W16Rect& saved_rect, const W16Rect& rect) {
  W16Rect inside, c;
  if (!w16_chrome_tagging_on() || !w16_intersect_rect(&inside, rect, saved_rect) || !clip_to_screen(inside, &c)) {
    return;
  }
  const int32_t w = saved_rect.right - saved_rect.left;
  uint32_t* planes[2] = {g_tags.plane0, g_tags.plane1};
  const size_t n = static_cast<size_t>(c.right - c.left);
  for (int32_t y = c.top; y < c.bottom; ++y) {
    const size_t at = static_cast<size_t>(y) * g_width + c.left;
    const uint32_t* from = buffer ? buffer + static_cast<size_t>(y - saved_rect.top) * 2 * w + (c.left - saved_rect.left)
                                  : nullptr;
    for (int32_t p = 0; p < 2; ++p) {
      if (planes[p] == nullptr) continue;
      if (from != nullptr) {
        std::memcpy(planes[p] + at, from + static_cast<size_t>(p) * w, sizeof(uint32_t) * n);
      } else {
        std::fill(planes[p] + at, planes[p] + at + n, 0u);
      }
    }
  }
}

void w16_retag_pristine_screen() {
  if (g_state.pristine) w16_tag_screen_rect(w16_screen_rect(), kW16ElementDesktop, 0, 0);
}
