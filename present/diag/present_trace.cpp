// The present trace's maps, its F, E and S lines and its opener.
#include "present/diag/present_trace.h"

#include <algorithm>

#include "host/host_api.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// Follows each change of the core frame's pixels to the window by copying per-pixel frame counts
// from stage to stage. present_trace_frame stamps the pixels that changed, the composed calls copy
// those stamps into the composed maps, present_trace_shown copies the composed maps into the shown
// ones, and present_trace_show compares shown with newest to count stale pixels. The calls have to
// follow that order for a change to be seen arriving. The first frame makes the maps; until then
// the composed and shown calls do nothing.
PresentTraceState present_trace_state{};

namespace {
PresentTraceState& g = present_trace_state;

constexpr int32_t kEnvUnits = 260;

double seconds_now() {
  const uint64_t now = host_clock_us();
  // The difference is unsigned, so a clock reading before the start would wrap to an enormous
  // time; it is written as 0 instead.
  return now > g.start_us ? static_cast<double>(now - g.start_us) / 1000000.0 : 0.0;
}

// The other functions take a null block as "no maps", a width of 0 stops the client mapping, and
// filled = 0 makes the next frame be taken whole, so the fields are cleared together.
void free_maps() {
  host_free(g.block);
  g.block = nullptr;
  g.copy = g.composed_flag = g.shown_flag = nullptr;
  g.generation = g.composed_generation = g.shown_generation = nullptr;
  g.width = g.height = 0;
  g.filled = 0;
}

// The six maps in one block that may fail to come: a diagnostic must never end the program,
// so the next frame simply tries again.
bool make_maps(int32_t width, int32_t height) {
  const uint64_t n = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  // A pixel needs 15 bytes: three 4-byte counts and three single bytes, so 320 x 200 takes 960000.
  // The counts come first in the block, which keeps them aligned for any pixel count.
  auto* block = static_cast<uint8_t*>(host_try_calloc(n * 15));
  if (block == nullptr) return false;
  g.block = block;
  g.generation = reinterpret_cast<uint32_t*>(block);
  g.composed_generation = g.generation + n;
  g.shown_generation = g.composed_generation + n;
  g.copy = reinterpret_cast<uint8_t*>(g.shown_generation + n);
  g.composed_flag = g.copy + n;
  g.shown_flag = g.composed_flag + n;
  g.width = width;
  g.height = height;
  return true;
}

// Cuts the rectangle to the maps' size, so the loops that index by it need no bounds test of their
// own; false when nothing is left.
bool clamp_to_frame(const Rect* r, Rect* out) {
  *out = r != nullptr ? *r : Rect{0, 0, g.width, g.height};
  host_rect_clip(out, g.width, g.height);
  return host_rect_empty(out) == 0;
}

// Copies the stamp of each pixel's last change, not the count of the frame being composed. A pixel
// last changed in frame 7 and composed during frame 9 keeps 7, and so does not look stale.
void take_composed(const Rect& r, uint8_t flag) {
  for (int32_t y = r.y0; y < r.y1; ++y) {
    const size_t row = static_cast<size_t>(y) * static_cast<size_t>(g.width);
    for (int32_t x = r.x0; x < r.x1; ++x) {
      g.composed_generation[row + x] = g.generation[row + x];
      g.composed_flag[row + x] = flag;
    }
  }
}

uint32_t max_plain(const uint32_t* p, size_t n) {
  uint32_t m = 0;
  for (size_t i = 0; i < n; ++i) m = std::max(m, p[i]);
  return m;
}

#if defined(__x86_64__)
// May run only after the processor check in max_generation. It takes eight counts a turn and
// leaves the tail to max_plain: of 19 counts, two turns cover 16 and max_plain the last 3.
__attribute__((target("sse4.1"))) uint32_t max_four_lanes(const uint32_t* p, size_t n) {
  __m128i m0 = _mm_setzero_si128(), m1 = _mm_setzero_si128();
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    // Unaligned loads are needed because the shown map starts 8 bytes per pixel into the block,
    // which need not be a multiple of 16.
    m0 = _mm_max_epu32(m0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    m1 = _mm_max_epu32(m1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 4)));
  }
  m0 = _mm_max_epu32(m0, m1);
  // Folds four lanes into lane 0. Lanes 3, 9, 4, 1 against their swapped halves give 4, 9, 4, 9,
  // and the neighbour swap below then brings 9 into lane 0.
  m0 = _mm_max_epu32(m0, _mm_shuffle_epi32(m0, _MM_SHUFFLE(1, 0, 3, 2)));
  m0 = _mm_max_epu32(m0, _mm_shuffle_epi32(m0, _MM_SHUFFLE(2, 3, 0, 1)));
  return std::max(static_cast<uint32_t>(_mm_cvtsi128_si32(m0)), max_plain(p + i, n - i));
}

uint32_t max_generation(const uint32_t* p, size_t n) {
  static const bool lanes = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse4.1") != 0;
  }();
  return lanes ? max_four_lanes(p, n) : max_plain(p, n);
}
#else
uint32_t max_generation(const uint32_t* p, size_t n) { return max_plain(p, n); }
#endif

const char* kind_name(int32_t kind) {
  static const char* const kNames[] = {"core", "view", "pass", "part", "resp", "tick", "paint"};
  return kind >= kTraceCore && kind <= kTracePaint ? kNames[kind - 1] : "?";
}
}  // namespace

int32_t present_trace_on() { return g.on; }

void present_trace_open_environment() {
  char16_t path[kEnvUnits];
  const int32_t length = host_env_text(u"QOR64_PRESENT_TRACE", path, kEnvUnits);
  std::FILE* stream = length >= 1 && length < kEnvUnits ? host_open_text(path, 0) : nullptr;
  present_trace_open(stream);
}

int32_t present_trace_open(std::FILE* stream) {
  // This comes before the null test, so a call without a stream also ends a running trace.
  if (g.on) present_trace_close();
  if (stream == nullptr) return -1;
  g.file = stream;
  g.start_us = host_clock_us();
  g.on = 1;
  std::fprintf(g.file, "# qor64 present trace (MODERN-25 A1); t = 0 at host %llu us\n",
               static_cast<unsigned long long>(g.start_us));
  std::fprintf(g.file,
               "# S t src c=l,t,r,b L=ox,oy,sw,sh,cwxch mod gen cls stale mixed maxfg | F t gen l,t,r,b changed | "
               "E t text a b c d\n");
  return 0;
}

void present_trace_close() {
  if (!g.on) return;
  // The trace owns the stream from opening on and closes it here.
  std::fclose(g.file);
  g.file = nullptr;
  g.on = 0;
  free_maps();
}

void present_trace_event(const char* name, int32_t a, int32_t b, int32_t c, int32_t d) {
  if (!g.on || name == nullptr) return;
  std::fprintf(g.file, "E %.6f %s %d %d %d %d\n", seconds_now(), name, a, b, c, d);
}

void present_trace_frame(uint32_t count, const uint8_t* pixels, int32_t width, int32_t height, const Rect* damage) {
  if (!g.on || pixels == nullptr || damage == nullptr) return;
  // Rows are indexed by the width, so maps of another size cannot be carried over; a new size
  // starts with empty ones.
  if (g.block == nullptr || width != g.width || height != g.height) {
    free_maps();
    if (width < 1 || height < 1) return;
    if (!make_maps(width, height)) return;
    std::fprintf(g.file, "E %.6f frame %d %d 0 0\n", seconds_now(), width, height);
  }
  Rect r{0, 0, width, height};
  if (g.filled) {
    r = *damage;
    host_rect_clip(&r, width, height);
  }
  uint32_t changed = 0;
  for (int32_t y = r.y0; y < r.y1; ++y) {
    const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int32_t x = r.x0; x < r.x1; ++x) {
      // On the first frame the copy is still zeroed, and without the filled test pixels of index 0
      // would pass as unchanged and never get a stamp. Later, pixels that were redrawn with the
      // same value keep their old count.
      if (g.filled && g.copy[row + x] == pixels[row + x]) continue;
      g.copy[row + x] = pixels[row + x];
      g.generation[row + x] = count;
      ++changed;
    }
  }
  g.filled = 1;
  if (host_rect_empty(&r)) return;
  std::fprintf(g.file, "F %.6f %u %d,%d,%d,%d %u\n", seconds_now(), count, r.x0, r.y0, r.x1, r.y1, changed);
}

void present_trace_composed(const ViewMapping* view, const Rect* frame_rect, uint32_t, int32_t flag) {
  Rect r;
  // The view is only tested for null and the count is not used: the stamps come from the
  // generation map.
  if (!g.on || view == nullptr || g.block == nullptr || !clamp_to_frame(frame_rect, &r)) return;
  take_composed(r, flag != 0 ? 1 : 0);
}

void present_trace_composed_client(const ViewMapping* view, const Rect* client_rect, uint32_t) {
  Rect r;
  if (!g.on || view == nullptr || client_rect == nullptr || g.block == nullptr) return;
  if (present_trace_client_to_frame(view, client_rect, &r)) take_composed(r, 0);
}

void present_trace_shown(const ViewMapping* view, const Rect* client_rect) {
  Rect r;
  if (!g.on || view == nullptr || client_rect == nullptr || g.block == nullptr) return;
  if (!present_trace_client_to_frame(view, client_rect, &r)) return;
  const size_t w = static_cast<size_t>(r.x1 - r.x0);
  for (int32_t y = r.y0; y < r.y1; ++y) {
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(g.width) + static_cast<size_t>(r.x0);
    // Takes the composed stamps, not the newest ones, so a change that was not composed before
    // this show stays behind and is counted as stale.
    std::copy_n(g.composed_generation + at, w, g.shown_generation + at);
    std::copy_n(g.composed_flag + at, w, g.shown_flag + at);
  }
}

// Maps with 64-bit products and rounds outwards, so a partly covered frame pixel is included. With
// a 320 wide source drawn 960 wide at 0, client 100 to 200 gives left 32000 / 960 = 33 and right
// 64959 / 960 = 67, exclusive.
int32_t present_trace_client_to_frame(const ViewMapping* view, const Rect* c, Rect* out) {
  *out = Rect{0, 0, 0, 0};
  const int64_t sw = view->out_w, sh = view->out_h;
  if (sw <= 0 || sh <= 0 || g.width <= 0) return 0;
  const int64_t srcw = view->src_w, srch = view->src_h, ox = view->out_x, oy = view->out_y;
  // Truncating division: the far edges move out to the next whole pixel right of and below
  // the origin.
  const int64_t left = std::max<int64_t>(0, srcw * (c->x0 - ox) / sw);
  const int64_t top = std::max<int64_t>(0, srch * (c->y0 - oy) / sh);
  const int64_t right = std::min<int64_t>(g.width, (srcw * (c->x1 - ox) + sw - 1) / sw);
  const int64_t bottom = std::min<int64_t>(g.height, (srch * (c->y1 - oy) + sh - 1) / sh);
  if (left >= right || top >= bottom) return 0;
  *out = Rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
              static_cast<int32_t>(bottom)};
  return 1;
}

void present_trace_show(const ViewMapping* view, const Rect* c, int32_t kind, int32_t mod, uint32_t count) {
  if (!g.on || view == nullptr || c == nullptr) return;
  uint32_t cls = 0, stale = 0, mixed = 0, maxfg = 0;
  Rect box{0, 0, 0, 0};
  if (g.block != nullptr) {
    const size_t n = static_cast<size_t>(g.width) * static_cast<size_t>(g.height);
    // Needed before the rows are walked, because mixed is judged against it. A pixel changed at 8
    // but shown at 5 is stale; it is also mixed if the newest shown count is 9, but not if that is
    // 7.
    maxfg = max_generation(g.shown_generation, n);
    const size_t w = static_cast<size_t>(g.width);
    for (int32_t y = 0; y < g.height; ++y) {
      const size_t row = static_cast<size_t>(y) * w;
      const uint32_t* gen = g.generation + row;
      const uint32_t* shown = g.shown_generation + row;
      // Counted without branches first; only a row with stale pixels is searched for its ends.
      uint32_t row_stale = 0, row_mixed = 0;
      for (size_t x = 0; x < w; ++x) {
        const uint32_t s = shown[x] < gen[x] ? 1u : 0u;
        row_stale += s;
        // The window already shows a frame at least as new as this pixel's change, yet not here.
        row_mixed += s & (gen[x] <= maxfg ? 1u : 0u);
      }
      if (mod) {
        const uint8_t* flag = g.shown_flag + row;
        for (size_t x = 0; x < w; ++x) cls += flag[x] == 1 ? 1u : 0u;
      }
      // The two searches below have no bounds test; they end only because the row is known to hold
      // a stale pixel.
      if (row_stale == 0) continue;
      size_t first = 0, last = w - 1;
      while (shown[first] >= gen[first]) ++first;
      while (shown[last] >= gen[last]) --last;
      // Rows come in rising order and stale is added to afterwards, so this sets the top once, at
      // the first stale row.
      if (stale == 0) box = Rect{static_cast<int32_t>(first), y, static_cast<int32_t>(last) + 1, y + 1};
      box.x0 = std::min(box.x0, static_cast<int32_t>(first));
      box.x1 = std::max(box.x1, static_cast<int32_t>(last) + 1);
      box.y1 = y + 1;
      stale += row_stale;
      mixed += row_mixed;
    }
  }
  std::fprintf(g.file,
               "S %.6f %s c=%d,%d,%d,%d L=%d,%d,%d,%d,%dx%d mod=%d gen=%u cls=%u stale=%u mixed=%u maxfg=%u "
               "sb=%d,%d,%d,%d\n",
               seconds_now(), kind_name(kind), c->x0, c->y0, c->x1, c->y1, view->out_x, view->out_y, view->out_w,
               view->out_h, view->client_w, view->client_h, mod != 0 ? 1 : 0, count, cls, stale, mixed, maxfg, box.x0,
               box.y0, box.x1, box.y1);
  // F and E lines are not flushed when written; this pushes them out together with the S line.
  std::fflush(g.file);
  g.shows_traced += 1;
}
