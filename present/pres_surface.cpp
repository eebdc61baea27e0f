// Rectangle arithmetic and the 32-bit surfaces of the presentations. The 8-bit conversion
// runs for every changed area of every core frame, so it goes through a 256-entry table of
// finished pixels built once per call; where the processor has AVX-512 byte permutes, 64 pixels
// at a time through per-channel byte tables held in registers, and where it has AVX2, four
// table entries to a vector register.
#include "present/pres_surface.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>

#include "host/host_api.h"
#include "present/pres_cpu.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QOR_BLIT_X86 1
#include <immintrin.h>
#endif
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

namespace {

// A block of rows: columns pixels each, strides in elements.
using BlitRows = void (*)(uint32_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride,
                          ptrdiff_t columns, int32_t rows, const uint32_t* lut);

void blit_rows_plain(uint32_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride,
                     ptrdiff_t columns, int32_t rows, const uint32_t* lut) {
  for (int32_t y = 0; y < rows; ++y, dst += dst_stride, src += src_stride) {
    // One table load and one store per pixel. Packing pixel pairs into 64-bit words instead
    // was twice as slow: the compiler moved every pair through vector registers to assemble it.
    for (ptrdiff_t x = 0; x < columns; ++x) dst[x] = lut[src[x]];
  }
}

#ifdef QOR_BLIT_X86
// Each channel is a 256-byte table in four registers; vpermi2b looks up 64 indices in one half
// (128 entries) of it, and the index's top bit picks the half. The three channel bytes are then
// interleaved with zeros into 0x00RRGGBB words, which the unpacks leave in 128-bit lane order.
// 128-bit lanes of a and b picked by Imm; the zero-masked form, whose plain twin makes GCC 12
// warn about its undefined pass-through operand.
template <int Imm>
__attribute__((target("avx512f"))) inline __m512i pick_lanes(__m512i a, __m512i b) {
  return _mm512_maskz_shuffle_i64x2(0xFF, a, b, Imm);
}

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void blit_rows_vbmi(
    uint32_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride, ptrdiff_t columns,
    int32_t rows, const uint32_t* lut) {
  alignas(64) uint8_t channel[3][256];
  for (int i = 0; i < 256; ++i) {
    channel[0][i] = static_cast<uint8_t>(lut[i]);
    channel[1][i] = static_cast<uint8_t>(lut[i] >> 8);
    channel[2][i] = static_cast<uint8_t>(lut[i] >> 16);
  }
  __m512i table[3][4];
  for (int c = 0; c < 3; ++c) {
    for (int q = 0; q < 4; ++q) table[c][q] = _mm512_load_si512(channel[c] + 64 * q);
  }
  const __m512i zero = _mm512_setzero_si512();
  for (int32_t y = 0; y < rows; ++y, dst += dst_stride, src += src_stride) {
    ptrdiff_t x = 0;
    for (; x + 64 <= columns; x += 64) {
      const __m512i index = _mm512_loadu_si512(src + x);
      const __mmask64 upper = _mm512_movepi8_mask(index);
      __m512i v[3];
      for (int c = 0; c < 3; ++c) {
        const __m512i lower_half = _mm512_permutex2var_epi8(table[c][0], index, table[c][1]);
        const __m512i upper_half = _mm512_permutex2var_epi8(table[c][2], index, table[c][3]);
        v[c] = _mm512_mask_blend_epi8(upper, lower_half, upper_half);
      }
      const __m512i bg_lo = _mm512_unpacklo_epi8(v[0], v[1]), bg_hi = _mm512_unpackhi_epi8(v[0], v[1]);
      const __m512i r_lo = _mm512_unpacklo_epi8(v[2], zero), r_hi = _mm512_unpackhi_epi8(v[2], zero);
      // Lane k of p0..p3 holds pixels 16k to 16k + 3, 16k + 4 to 16k + 7, and so on.
      const __m512i p0 = _mm512_unpacklo_epi16(bg_lo, r_lo), p1 = _mm512_unpackhi_epi16(bg_lo, r_lo);
      const __m512i p2 = _mm512_unpacklo_epi16(bg_hi, r_hi), p3 = _mm512_unpackhi_epi16(bg_hi, r_hi);
      const __m512i a = pick_lanes<0x44>(p0, p1), b = pick_lanes<0xEE>(p0, p1);
      const __m512i c = pick_lanes<0x44>(p2, p3), d = pick_lanes<0xEE>(p2, p3);
      _mm512_storeu_si512(dst + x, pick_lanes<0x88>(a, c));
      _mm512_storeu_si512(dst + x + 16, pick_lanes<0xDD>(a, c));
      _mm512_storeu_si512(dst + x + 32, pick_lanes<0x88>(b, d));
      _mm512_storeu_si512(dst + x + 48, pick_lanes<0xDD>(b, d));
    }
    for (; x < columns; ++x) dst[x] = lut[src[x]];
  }
}

// Four table entries inserted into a vector register at a time, from indexes taken out of 64-bit
// loads of the source: the loads of the table are what a pixel costs, and the gathers, which do
// the same loads, cost more on some processors than the loop's own.
__attribute__((target("avx2"))) inline __m128i four_entries(const uint32_t* lut, uint64_t i) {
  __m128i v = _mm_cvtsi32_si128(static_cast<int>(lut[i & 0xFF]));
  v = _mm_insert_epi32(v, static_cast<int>(lut[(i >> 8) & 0xFF]), 1);
  v = _mm_insert_epi32(v, static_cast<int>(lut[(i >> 16) & 0xFF]), 2);
  return _mm_insert_epi32(v, static_cast<int>(lut[(i >> 24) & 0xFF]), 3);
}

__attribute__((target("avx2"))) void blit_rows_avx2(uint32_t* dst, ptrdiff_t dst_stride, const uint8_t* src,
                                                    ptrdiff_t src_stride, ptrdiff_t columns, int32_t rows,
                                                    const uint32_t* lut) {
  for (int32_t y = 0; y < rows; ++y, dst += dst_stride, src += src_stride) {
    ptrdiff_t x = 0;
    for (; x + 16 <= columns; x += 16) {
      uint64_t i = 0, j = 0;
      std::memcpy(&i, src + x, 8);
      std::memcpy(&j, src + x + 8, 8);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), four_entries(lut, i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x + 4), four_entries(lut, i >> 32));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x + 8), four_entries(lut, j));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x + 12), four_entries(lut, j >> 32));
    }
    for (; x < columns; ++x) dst[x] = lut[src[x]];
  }
}

#endif

BlitRows blit_of_path(int32_t path) {
#ifdef QOR_BLIT_X86
  if (path >= kBlitAvx512 && pres_cpu_has_avx512_vbmi()) return blit_rows_vbmi;
  if (path >= kBlitAvx2 && pres_cpu_has_avx2()) return blit_rows_avx2;
#else
  (void)path;
#endif
  return blit_rows_plain;
}

BlitRows best_blit() { return blit_of_path(kBlitAvx512); }

std::atomic<BlitRows> g_blit{nullptr};

}  // namespace

bool pres_blit8_select_accelerated(bool wanted) { return pres_blit8_select_path(wanted ? kBlitAvx512 : kBlitPlain) != kBlitPlain; }

int32_t pres_blit8_select_path(int32_t widest) {
  const BlitRows r = blit_of_path(widest);
  g_blit.store(r, std::memory_order_relaxed);
#ifdef QOR_BLIT_X86
  if (r == blit_rows_vbmi) return kBlitAvx512;
  if (r == blit_rows_avx2) return kBlitAvx2;
#endif
  return kBlitPlain;
}

void pres_surface_blit8(Surface* s, const uint8_t* source, int32_t stride_bytes, const uint8_t* palette, Rect r) {
  host_rect_clip(&r, s->width, s->height);
  if (host_rect_empty(&r)) return;
  uint32_t lut[256];
  for (int i = 0; i < 256; ++i) {
    lut[i] = (uint32_t{palette[3 * i]} << 16) | (uint32_t{palette[3 * i + 1]} << 8) | uint32_t{palette[3 * i + 2]};
  }
  BlitRows rows = g_blit.load(std::memory_order_relaxed);
  if (rows == nullptr) {
    rows = best_blit();
    g_blit.store(rows, std::memory_order_relaxed);
  }
  rows(s->pixels + static_cast<ptrdiff_t>(r.y0) * s->width + r.x0, s->width,
       source + static_cast<ptrdiff_t>(r.y0) * stride_bytes + r.x0, stride_bytes, r.x1 - r.x0, r.y1 - r.y0, lut);
  host_rect_union(&s->dirty, r);
}
