// Rectangle arithmetic and the 32-bit surfaces of the presentations. The 8-bit conversion
// runs for every changed area of every core frame, so it goes through a 256-entry table of
// finished pixels built once per call.
#include "present/pres_surface.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "host/host_api.h"

namespace {

struct Interval {
  int32_t start;
  int32_t end;
};

// Work lists of up to 2 x count + 2 entries: on the stack for the usual handful of
// rectangles, from the host allocator beyond.
template <typename T>
class WorkList {
 public:
  explicit WorkList(uint64_t capacity) {
    if (capacity > kInline) heap_ = static_cast<T*>(host_calloc(capacity * sizeof(T)));
  }
  ~WorkList() { host_free(heap_); }
  WorkList(const WorkList&) = delete;
  WorkList& operator=(const WorkList&) = delete;
  T* data() { return heap_ ? heap_ : inline_; }

 private:
  static constexpr uint64_t kInline = 34;
  T inline_[kInline];
  T* heap_ = nullptr;
};

bool overlaps_horizontally(const Rect& r, const Rect& q) { return r.x0 < q.x1 && q.x0 < r.x1; }

}  // namespace

int32_t pres_rect_subtract(Rect r, const Rect* list, int32_t count, Rect* out) {
  *out = Rect{0, 0, 0, 0};
  if (host_rect_empty(&r)) return 1;
  if (count < 0 || list == nullptr) count = 0;
  const uint64_t capacity = 2 * static_cast<uint64_t>(count) + 2;

  WorkList<int32_t> edge_list(capacity);
  int32_t* edges = edge_list.data();
  size_t n_edges = 0;
  edges[n_edges++] = r.y0;
  edges[n_edges++] = r.y1;
  for (int32_t i = 0; i < count; ++i) {
    const Rect& q = list[i];
    if (host_rect_empty(&q) || !overlaps_horizontally(r, q) || !(r.y0 < q.y1 && q.y0 < r.y1)) continue;
    if (r.y0 < q.y0) edges[n_edges++] = q.y0;
    if (q.y1 < r.y1) edges[n_edges++] = q.y1;
  }
  std::sort(edges, edges + n_edges);

  WorkList<Interval> interval_list(capacity);
  Interval* intervals = interval_list.data();
  for (size_t e = 0; e + 1 < n_edges; ++e) {
    const int32_t a = edges[e];
    const int32_t b = edges[e + 1];
    if (a >= b) continue;
    size_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
      const Rect& q = list[i];
      if (host_rect_empty(&q) || q.y0 > a || q.y1 < b || !overlaps_horizontally(r, q)) continue;
      intervals[n++] = Interval{std::max(r.x0, q.x0), std::min(q.x1, r.x1)};
    }
    std::sort(intervals, intervals + n, [](const Interval& p, const Interval& q) { return p.start < q.start; });
    int32_t c = r.x0;
    for (size_t i = 0; i < n && c < r.x1; ++i) {
      if (c < intervals[i].start) host_rect_union(out, Rect{c, a, intervals[i].start, b});
      c = std::max(c, intervals[i].end);
    }
    if (c < r.x1) host_rect_union(out, Rect{c, a, r.x1, b});
  }
  return 1;
}

void pres_surface_create(Surface* s, int32_t width, int32_t height) {
  s->width = width > 0 ? width : 1;
  s->height = height > 0 ? height : 1;
  const uint64_t pixels = static_cast<uint64_t>(s->width) * static_cast<uint64_t>(s->height);
  s->pixels = static_cast<uint32_t*>(host_calloc(pixels * sizeof(uint32_t)));
  s->dirty = Rect{0, 0, s->width, s->height};
}

void pres_surface_free(Surface* s) {
  host_free(s->pixels);
  *s = Surface{0, 0, nullptr, Rect{0, 0, 0, 0}};
}

void pres_surface_mark_dirty(Surface* s, Rect r) {
  host_rect_clip(&r, s->width, s->height);
  if (!host_rect_empty(&r)) host_rect_union(&s->dirty, r);
}

void pres_surface_blit8(Surface* s, const uint8_t* source, int32_t stride_bytes, const uint8_t* palette, Rect r) {
  host_rect_clip(&r, s->width, s->height);
  if (host_rect_empty(&r)) return;
  uint32_t lut[256];
  for (int i = 0; i < 256; ++i) {
    lut[i] = (uint32_t{palette[3 * i]} << 16) | (uint32_t{palette[3 * i + 1]} << 8) | uint32_t{palette[3 * i + 2]};
  }
  const ptrdiff_t columns = r.x1 - r.x0;
  for (int32_t y = r.y0; y < r.y1; ++y) {
    const uint8_t* src = source + static_cast<ptrdiff_t>(y) * stride_bytes + r.x0;
    uint32_t* dst = s->pixels + static_cast<ptrdiff_t>(y) * s->width + r.x0;
    ptrdiff_t x = 0;
    // Eight source bytes per load and two pixels per store.
    for (; x + 8 <= columns; x += 8) {
      uint64_t bytes;
      std::memcpy(&bytes, src + x, 8);
      uint64_t pairs[4];
      for (int k = 0; k < 4; ++k) {
        const uint64_t lo = lut[(bytes >> (16 * k)) & 0xFF];
        const uint64_t hi = lut[(bytes >> (16 * k + 8)) & 0xFF];
        pairs[k] = lo | (hi << 32);
      }
      std::memcpy(dst + x, pairs, sizeof pairs);
    }
    for (; x < columns; ++x) dst[x] = lut[src[x]];
  }
  host_rect_union(&s->dirty, r);
}
