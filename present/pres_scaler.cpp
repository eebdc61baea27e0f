// The frame scaler. Rows that draw on the same source rows with the same weights as the row
// above, or in the sharp filter on source rows equal to those, are copied, so integer factors
// compute one row per magnified source row and a sharp fit of flat parts one row per run; the sharp
// filter's columns that draw on one or two source pixels use a two-weight form. In that form the
// scaler's own buffers keep each source row's horizontal pass unrounded, so client rows of one or
// two source rows round or blend those passes and a magnification filters every source row once;
// other rows that blend several source rows first sum each needed source column once into the
// row buffer. When at most half the columns draw on two source pixels (magnifications by 2 or
// more, and many below), only those columns are filtered and the rest repeat source pixels, or
// in a row of two source rows their vertical blend, put together with the filtered ones in one
// sweep. Those sums, passes, blends and joins are the vector path: eight columns at a time where
// the processor has AVX2, sixteen where it has AVX-512, in exact integers as the plain loops, so
// every path gives the same bytes. Where every share is a multiple of a large enough power of two
// (fits of 640 x 480 into 1920 x 1080 and 3840 x 2160 among them), the AVX-512 path instead sums
// each client pixel's four source channels in one byte dot product straight from the two source
// rows, a row in one sweep with nothing written between. Each frame is written top to bottom,
// borders with their rows.
#include "present/pres_scaler.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>

#include "host/host_api.h"
#include "present/pres_cpu.h"
#include "present/diag/speed_log.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QOR_SCALER_X86 1
#include <immintrin.h>
#endif

namespace {

template <typename T>
T* alloc(int64_t n) {
  return static_cast<T*>(host_calloc(static_cast<uint64_t>(n > 0 ? n : 1) * sizeof(T)));
}

// Vertical sums of the sharp filter: for source columns x0 .. x1 - 1, each plane takes the sum
// over the n rows of weight x channel, added to what it holds when add is set.
using AccumulateRows = void (*)(const uint32_t* const* rows, const uint32_t* weights, int32_t n, int32_t x0,
                                int32_t x1, bool add, uint32_t* red, uint32_t* green, uint32_t* blue);

void accumulate_plain(const uint32_t* const* rows, const uint32_t* weights, int32_t n, int32_t x0, int32_t x1, bool add,
                      uint32_t* red, uint32_t* green, uint32_t* blue) {
  for (int32_t x = x0; x < x1; ++x) {
    uint32_t r = add ? red[x] : 0, g = add ? green[x] : 0, b = add ? blue[x] : 0;
    for (int32_t k = 0; k < n; ++k) {
      const uint32_t p = rows[k][x], w = weights[k];
      r += w * ((p >> 16) & 0xFF);
      g += w * ((p >> 8) & 0xFF);
      b += w * (p & 0xFF);
    }
    red[x] = r;
    green[x] = g;
    blue[x] = b;
  }
}

// The two-column form: out[i] per channel from source pixels first[i] and second[i] of one row
// with the second's 16.16 share, or from the three planes of row-buffer sums.
using PairRow = void (*)(const uint32_t* line, int32_t width, const int32_t* first, const int32_t* second, const uint32_t* weight,
                         int32_t n, uint32_t* out);
using PairSums = void (*)(const uint32_t* red, const uint32_t* green, const uint32_t* blue, int32_t width, const int32_t* first,
                          const int32_t* second, const uint32_t* weight, int32_t n, uint32_t* out);

void pair_row_plain(const uint32_t* line, int32_t, const int32_t* first, const int32_t* second, const uint32_t* weight,
                    int32_t n, uint32_t* out) {
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t p1 = line[first[i]], p2 = line[second[i]], w = weight[i];
    uint32_t c[3];
    for (int k = 0; k < 3; ++k) {
      const int shift = 16 - 8 * k;
      c[k] = (((p1 >> shift) & 0xFF) * (65536 - w) + ((p2 >> shift) & 0xFF) * w + 32768) >> 16;
    }
    out[i] = (c[0] << 16) | (c[1] << 8) | c[2];
  }
}

void pair_sums_plain(const uint32_t* red, const uint32_t* green, const uint32_t* blue, int32_t, const int32_t* first,
                     const int32_t* second, const uint32_t* weight, int32_t n, uint32_t* out) {
  constexpr uint64_t kHalf = uint64_t{1} << 31;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t a = first[i], b = second[i];
    const uint64_t w = weight[i];
    const uint64_t r = ((65536 - w) * red[a] + w * red[b] + kHalf) >> 32;
    const uint64_t g = ((65536 - w) * green[a] + w * green[b] + kHalf) >> 32;
    const uint64_t bl = ((65536 - w) * blue[a] + w * blue[b] + kHalf) >> 32;
    out[i] = static_cast<uint32_t>((r << 16) | (g << 8) | bl);
  }
}

// The horizontal pass of one source row for the two-column form, kept unrounded: per plane,
// first x (65536 - weight) + second x weight, at most 255 x 65536.
using PairSpread = void (*)(const uint32_t* line, int32_t width, const int32_t* first, const int32_t* second,
                            const uint32_t* weight, int32_t n, uint32_t* red, uint32_t* green, uint32_t* blue);
// A client row from one or two of those rows: rounded alone, or blended by the rows' 16.16 shares.
using SpreadRound = void (*)(const uint32_t* red, const uint32_t* green, const uint32_t* blue, int32_t n, uint32_t* out);
using SpreadBlend = void (*)(const uint32_t* const* upper, const uint32_t* const* lower, uint32_t w_upper,
                             uint32_t w_lower, int32_t n, uint32_t* out);

void pair_spread_plain(const uint32_t* line, int32_t, const int32_t* first, const int32_t* second, const uint32_t* weight,
                       int32_t n, uint32_t* red, uint32_t* green, uint32_t* blue) {
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t p1 = line[first[i]], p2 = line[second[i]], w = weight[i];
    red[i] = ((p1 >> 16) & 0xFF) * (65536 - w) + ((p2 >> 16) & 0xFF) * w;
    green[i] = ((p1 >> 8) & 0xFF) * (65536 - w) + ((p2 >> 8) & 0xFF) * w;
    blue[i] = (p1 & 0xFF) * (65536 - w) + (p2 & 0xFF) * w;
  }
}

void spread_round_plain(const uint32_t* red, const uint32_t* green, const uint32_t* blue, int32_t n, uint32_t* out) {
  for (int32_t i = 0; i < n; ++i) {
    out[i] = ((red[i] + 32768) >> 16) << 16 | ((green[i] + 32768) >> 16) << 8 | (blue[i] + 32768) >> 16;
  }
}

void spread_blend_plain(const uint32_t* const* upper, const uint32_t* const* lower, uint32_t w_upper, uint32_t w_lower,
                        int32_t n, uint32_t* out) {
  constexpr uint64_t kHalf = uint64_t{1} << 31;
  for (int32_t i = 0; i < n; ++i) {
    uint32_t result = 0;
    for (int k = 0; k < 3; ++k) {
      const uint64_t c = (uint64_t{w_upper} * upper[k][i] + uint64_t{w_lower} * lower[k][i] + kHalf) >> 32;
      result |= static_cast<uint32_t>(c) << (16 - 8 * k);
    }
    out[i] = result;
  }
}

// The sparse pair form. A row of two source rows blends, for the columns of one source pixel,
// that pixel of the upper row with the one below by the lower row's 16.16 share; the shares add
// up to 65536, so this is the two-row sum rounded once.
using PairVertical = void (*)(const uint32_t* upper, const uint32_t* lower, uint32_t w_lower, int32_t n, uint32_t* out);
// Picture columns i0 .. i1 - 1 of a client row put together (out is column i0): columns with a
// place among the two-source columns take twos[place - k0], the others singles[source column].
// twos may be read up to 32 entries past the first taken, singles up to the source width.
using JoinRow = void (*)(const PresScaler* s, const uint32_t* singles, const uint32_t* twos, int32_t k0, int32_t i0,
                         int32_t i1, uint32_t* out);

void pair_vertical_plain(const uint32_t* upper, const uint32_t* lower, uint32_t w_lower, int32_t n, uint32_t* out) {
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t a = upper[i], b = lower[i];
    uint32_t result = 0;
    for (int k = 0; k < 3; ++k) {
      const int shift = 16 - 8 * k;
      const uint32_t c = (((a >> shift) & 0xFF) * (65536 - w_lower) + ((b >> shift) & 0xFF) * w_lower + 32768) >> 16;
      result |= c << shift;
    }
    out[i] = result;
  }
}

void join_row_plain(const PresScaler* s, const uint32_t* singles, const uint32_t* twos, int32_t k0, int32_t i0, int32_t i1,
                    uint32_t* out) {
  for (int32_t i = i0; i < i1; ++i) {
    const int32_t k = s->two_index[i];
    out[i - i0] = (k >= 0 ? twos[k - k0] : singles[s->pair_first[i]]) & 0x00FFFFFFu;
  }
}

// Picture columns i0 .. i1 - 1 of a client row in the tap form (out is column i0) from the upper and
// lower source row, with the row shares (in units of the tap form) upper | lower << 16.
// `ahead`: from a client pixel to the one of the next row to be written, whose lines the vector
// forms ask for as they go (0: none).
using TapRow = void (*)(const PresScaler* s, const uint32_t* upper, const uint32_t* lower, uint32_t shares, int32_t i0,
                        int32_t i1, uint32_t* out, ptrdiff_t ahead);

// Columns i0 .. i1 - 1 of the tap form one at a time (out is column i0): the same products and
// rounding as the vector forms, a row of one source row taken twice with the column shares alone.
void tap_columns(const PresScaler* s, const uint32_t* upper, const uint32_t* lower, uint32_t shares, int32_t i0,
                 int32_t i1, uint32_t* out) {
  const bool one = upper == lower;
  const int32_t shift = one ? s->tap_shift - (16 - s->tap_row_shift) + 1 : s->tap_shift;
  const uint32_t up = one ? 1 : shares & 0xFFFF, down = one ? 1 : shares >> 16;
  for (int32_t i = i0; i < i1; ++i) {
    const uint32_t w = s->tap_weight[i], f = w & 0xFF, c = (w >> 8) & 0xFF;
    const uint32_t pa = upper[s->pair_first[i]], pc = upper[s->pair_second[i]];
    const uint32_t qa = lower[s->pair_first[i]], qc = lower[s->pair_second[i]];
    uint32_t result = 0;
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t at = 8 * k;
      const uint32_t sum = (((pa >> at) & 0xFF) * f + ((pc >> at) & 0xFF) * c) * up +
                           (((qa >> at) & 0xFF) * f + ((qc >> at) & 0xFF) * c) * down;
      result |= ((sum + (shift > 0 ? 1u << (shift - 1) : 0u)) >> shift) << at;
    }
    out[i - i0] = result;
  }
}

#ifdef QOR_SCALER_X86
// The source pixels of eight columns' pairs. When the eight draw on fewer than eight neighbouring
// source pixels, as in every magnification by more than 8/7, one load and two permutes replace
// the gathers, which cost a load per lane.
__attribute__((target("avx2"))) inline void fetch_pair(const int* base, int32_t width, const int32_t* first,
                                                       const int32_t* second, __m256i& p1, __m256i& p2) {
  const __m256i ia = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first));
  const __m256i ib = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(second));
  const int32_t lo = first[0];
  if (second[7] - lo < 8 && lo + 8 <= width) {
    const __m256i window = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + lo));
    const __m256i shift = _mm256_set1_epi32(lo);
    p1 = _mm256_permutevar8x32_epi32(window, _mm256_sub_epi32(ia, shift));
    p2 = _mm256_permutevar8x32_epi32(window, _mm256_sub_epi32(ib, shift));
    return;
  }
  if (second[7] - lo < 16 && lo + 16 <= width) {  // two windows, each lane from the one its offset falls in
    const __m256i w0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + lo));
    const __m256i w1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + lo + 8));
    const __m256i shift = _mm256_set1_epi32(lo), seven = _mm256_set1_epi32(7);
    const __m256i oa = _mm256_sub_epi32(ia, shift), ob = _mm256_sub_epi32(ib, shift);
    p1 = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(w0, oa), _mm256_permutevar8x32_epi32(w1, oa),
                            _mm256_cmpgt_epi32(oa, seven));
    p2 = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(w0, ob), _mm256_permutevar8x32_epi32(w1, ob),
                            _mm256_cmpgt_epi32(ob, seven));
    return;
  }
  p1 = _mm256_i32gather_epi32(base, ia, 4);
  p2 = _mm256_i32gather_epi32(base, ib, 4);
}

__attribute__((target("avx2"))) void pair_row_avx2(const uint32_t* line, int32_t width, const int32_t* first, const int32_t* second,
                                                   const uint32_t* weight, int32_t n, uint32_t* out) {
  const __m256i low = _mm256_set1_epi32(0xFF), one = _mm256_set1_epi32(65536), half = _mm256_set1_epi32(32768);
  const int* base = reinterpret_cast<const int*>(line);
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i p1, p2;
    fetch_pair(base, width, first + i, second + i, p1, p2);
    const __m256i w2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weight + i));
    const __m256i w1 = _mm256_sub_epi32(one, w2);
    __m256i result = _mm256_setzero_si256();
    for (int shift = 16; shift >= 0; shift -= 8) {
      const __m256i c1 = _mm256_and_si256(_mm256_srli_epi32(p1, shift), low);
      const __m256i c2 = _mm256_and_si256(_mm256_srli_epi32(p2, shift), low);
      const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(c1, w1), _mm256_mullo_epi32(c2, w2)), half);
      result = _mm256_or_si256(result, _mm256_slli_epi32(_mm256_srli_epi32(sum, 16), shift));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), result);
  }
  if (i < n) pair_row_plain(line, width, first + i, second + i, weight + i, n - i, out + i);
}

// (w1 x a + w2 x b + 2^31) >> 32 per 32-bit lane, with 64-bit products for the even and the odd lanes.
__attribute__((target("avx2"))) inline __m256i blend_sums(__m256i a, __m256i b, __m256i w1, __m256i w2) {
  const __m256i half = _mm256_set1_epi64x(int64_t{1} << 31);
  const __m256i even = _mm256_srli_epi64(
      _mm256_add_epi64(_mm256_add_epi64(_mm256_mul_epu32(a, w1), _mm256_mul_epu32(b, w2)), half), 32);
  const __m256i odd = _mm256_add_epi64(
      _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(a, 32), _mm256_srli_epi64(w1, 32)),
                       _mm256_mul_epu32(_mm256_srli_epi64(b, 32), _mm256_srli_epi64(w2, 32))),
      half);
  // The odd results sit in the high halves of their 64-bit lanes already.
  return _mm256_blend_epi32(even, odd, 0xAA);
}

__attribute__((target("avx2"))) void pair_sums_avx2(const uint32_t* red, const uint32_t* green, const uint32_t* blue,
                                                    int32_t width, const int32_t* first, const int32_t* second,
                                                    const uint32_t* weight, int32_t n, uint32_t* out) {
  const __m256i one = _mm256_set1_epi32(65536);
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i w2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weight + i));
    const __m256i w1 = _mm256_sub_epi32(one, w2);
    const uint32_t* planes[3] = {red, green, blue};
    __m256i result = _mm256_setzero_si256();
    for (int k = 0; k < 3; ++k) {
      __m256i a, b;
      fetch_pair(reinterpret_cast<const int*>(planes[k]), width, first + i, second + i, a, b);
      const __m256i c = blend_sums(a, b, w1, w2);
      result = _mm256_or_si256(result, _mm256_slli_epi32(c, 16 - 8 * k));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), result);
  }
  if (i < n) pair_sums_plain(red, green, blue, width, first + i, second + i, weight + i, n - i, out + i);
}

__attribute__((target("avx2"))) void accumulate_avx2(const uint32_t* const* rows, const uint32_t* weights, int32_t n,
                                                     int32_t x0, int32_t x1, bool add, uint32_t* red,
                                                     uint32_t* green, uint32_t* blue) {
  const __m256i low = _mm256_set1_epi32(0xFF);
  int32_t x = x0;
  for (; x + 8 <= x1; x += 8) {
    __m256i r = _mm256_setzero_si256(), g = r, b = r;
    if (add) {
      r = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(red + x));
      g = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(green + x));
      b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(blue + x));
    }
    for (int32_t k = 0; k < n; ++k) {
      const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + x));
      const __m256i w = _mm256_set1_epi32(static_cast<int32_t>(weights[k]));
      r = _mm256_add_epi32(r, _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(p, 16), low), w));
      g = _mm256_add_epi32(g, _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(p, 8), low), w));
      b = _mm256_add_epi32(b, _mm256_mullo_epi32(_mm256_and_si256(p, low), w));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(red + x), r);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(green + x), g);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(blue + x), b);
  }
  if (x < x1) accumulate_plain(rows, weights, n, x, x1, add, red, green, blue);
}

__attribute__((target("avx2"))) void pair_spread_avx2(const uint32_t* line, int32_t width, const int32_t* first,
                                                      const int32_t* second, const uint32_t* weight, int32_t n,
                                                      uint32_t* red, uint32_t* green, uint32_t* blue) {
  const __m256i low = _mm256_set1_epi32(0xFF), one = _mm256_set1_epi32(65536);
  const int* base = reinterpret_cast<const int*>(line);
  uint32_t* planes[3] = {red, green, blue};
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i p1, p2;
    fetch_pair(base, width, first + i, second + i, p1, p2);
    const __m256i w2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weight + i));
    const __m256i w1 = _mm256_sub_epi32(one, w2);
    for (int k = 0; k < 3; ++k) {
      const int shift = 16 - 8 * k;
      const __m256i c1 = _mm256_and_si256(_mm256_srli_epi32(p1, shift), low);
      const __m256i c2 = _mm256_and_si256(_mm256_srli_epi32(p2, shift), low);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(planes[k] + i),
                          _mm256_add_epi32(_mm256_mullo_epi32(c1, w1), _mm256_mullo_epi32(c2, w2)));
    }
  }
  if (i < n) pair_spread_plain(line, width, first + i, second + i, weight + i, n - i, red + i, green + i, blue + i);
}

__attribute__((target("avx2"))) void spread_round_avx2(const uint32_t* red, const uint32_t* green, const uint32_t* blue,
                                                       int32_t n, uint32_t* out) {
  const __m256i half = _mm256_set1_epi32(32768);
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i r =
        _mm256_srli_epi32(_mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(red + i)), half), 16);
    const __m256i g =
        _mm256_srli_epi32(_mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(green + i)), half), 16);
    const __m256i b =
        _mm256_srli_epi32(_mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(blue + i)), half), 16);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(r, 16), _mm256_slli_epi32(g, 8)), b));
  }
  if (i < n) spread_round_plain(red + i, green + i, blue + i, n - i, out + i);
}

__attribute__((target("avx2"))) void spread_blend_avx2(const uint32_t* const* upper, const uint32_t* const* lower,
                                                       uint32_t w_upper, uint32_t w_lower, int32_t n, uint32_t* out) {
  const __m256i w1 = _mm256_set1_epi32(static_cast<int32_t>(w_upper)), w2 = _mm256_set1_epi32(static_cast<int32_t>(w_lower));
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i result = _mm256_setzero_si256();
    for (int k = 0; k < 3; ++k) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper[k] + i));
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower[k] + i));
      result = _mm256_or_si256(result, _mm256_slli_epi32(blend_sums(a, b, w1, w2), 16 - 8 * k));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), result);
  }
  if (i < n) {
    const uint32_t* u[3] = {upper[0] + i, upper[1] + i, upper[2] + i};
    const uint32_t* l[3] = {lower[0] + i, lower[1] + i, lower[2] + i};
    spread_blend_plain(u, l, w_upper, w_lower, n - i, out + i);
  }
}


__attribute__((target("avx2"))) void pair_vertical_avx2(const uint32_t* upper, const uint32_t* lower, uint32_t w_lower,
                                                        int32_t n, uint32_t* out) {
  const __m256i low = _mm256_set1_epi32(0xFF), half = _mm256_set1_epi32(32768);
  const __m256i w = _mm256_set1_epi32(static_cast<int32_t>(w_lower));
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower + i));
    __m256i result = _mm256_setzero_si256();
    for (int shift = 16; shift >= 0; shift -= 8) {
      const __m256i ca = _mm256_and_si256(_mm256_srli_epi32(a, shift), low);
      const __m256i cb = _mm256_and_si256(_mm256_srli_epi32(b, shift), low);
      const __m256i sum =
          _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(ca, 16), _mm256_mullo_epi32(_mm256_sub_epi32(cb, ca), w)), half);
      result = _mm256_or_si256(result, _mm256_slli_epi32(_mm256_srli_epi32(sum, 16), shift));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), result);
  }
  if (i < n) pair_vertical_plain(upper + i, lower + i, w_lower, n - i, out + i);
}

// Eight columns from an eight-entry window of each array, where the singles they take lie within
// eight entries of the first.
__attribute__((target("avx2"))) void join_row_avx2(const PresScaler* s, const uint32_t* singles, const uint32_t* twos,
                                                   int32_t k0, int32_t i0, int32_t i1, uint32_t* out) {
  const __m256i mask = _mm256_set1_epi32(0x00FFFFFF), none = _mm256_set1_epi32(-1);
  const int32_t* first = s->pair_first;
  const int32_t width = s->view.src_w;
  int32_t i = i0;
  for (; i + 8 <= i1; i += 8) {
    const int32_t lo = first[i];
    if (first[i + 7] - lo >= 8 || lo + 8 > width) {
      join_row_plain(s, singles, twos, k0, i, i + 8, out + (i - i0));
      continue;
    }
    const int32_t before = s->two_before[i];
    const __m256i f = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + i)), _mm256_set1_epi32(lo));
    const __m256i k = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s->two_index + i));
    const __m256i kt = _mm256_sub_epi32(k, _mm256_set1_epi32(before));
    const __m256i ws = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(singles + lo));
    const __m256i wt = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(twos + (before - k0)));
    const __m256i picked = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(ws, f), _mm256_permutevar8x32_epi32(wt, kt),
                                              _mm256_cmpgt_epi32(k, none));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + (i - i0)), _mm256_and_si256(picked, mask));
  }
  if (i < i1) join_row_plain(s, singles, twos, k0, i, i1, out + (i - i0));
}

// The tap form four columns to a 128-bit lane: each lane's columns draw on four neighbouring
// source pixels, whose sixteen bytes a byte shuffle picks from. One shuffle of a row's window
// gives each column its two source pixels' blue and green, and one multiply-add of byte pairs
// their two sums in sixteen bits; red takes a second shuffle. A row of two source rows adds the
// lower row's sums to the upper's, each row's column shares weighed by its row share. The sums
// are the sixteen-column form's, and a row of one source row rounds its sums once by the column
// shares' bits, which is that form's rounding of the row taken twice. Columns cut from their
// lane by i0 or i1 take tap_columns; a window running past the source row reads only its part.
// Four source pixels from `at`, of which the first `room` lie inside the row (the others read as
// zero and have no share).
__attribute__((target("avx2"))) inline __m128i tap_window(const uint32_t* at, int32_t room) {
  if (room >= 4) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i lanes = _mm_cmpgt_epi32(_mm_set1_epi32(room), _mm_setr_epi32(0, 1, 2, 3));
  return _mm_maskload_epi32(reinterpret_cast<const int*>(at), lanes);
}

// What every group of eight columns of a row takes, held apart from the scaler so that the
// stores of the row leave it in registers.
struct TapLanes {
  const int32_t* first;
  const uint32_t* weight;
  const uint8_t* blue_green;
  int32_t width;
  __m256i round, up_share, down_share, pack, red_from, red_add;
};

// The window pair of columns i .. i + 7 (four source pixels from each lane's first), read whole
// unless kChecked, where a window may run past the source row.
template <bool kChecked>
__attribute__((target("avx2"))) inline __m256i tap_windows(const TapLanes& k, const uint32_t* line, int32_t i) {
  const int32_t a = k.first[i], b = k.first[i + 4];
  const __m128i low = kChecked ? tap_window(line + a, k.width - a) : _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + a));
  const __m128i high = kChecked ? tap_window(line + b, k.width - b) : _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + b));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// Eight client pixels from columns i .. i + 7. A row of two source rows weighs each row's column
// shares by its row share, so every channel's four products sum in two byte multiply-adds and one
// addition, in sixteen bits: the shares' products sum to 1 << tap_shift, at most 64, so no sum
// passes 255 x 64, below 1 << 14.
template <bool kOneRow, bool kRound, bool kChecked>
__attribute__((target("avx2"))) inline __m256i tap_group(const TapLanes& k, const uint32_t* upper, const uint32_t* lower,
                                                        int32_t i) {
  const __m256i up = tap_windows<kChecked>(k, upper, i);
  const __m256i weights = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(k.weight + i));
  const __m256i pick_bg = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(k.blue_green + 4 * static_cast<ptrdiff_t>(i)));
  // Red's controls are blue's moved up a column's half, plus two, and picking nothing below: two
  // operations cost less than a third stream of the row's tables through the cache.
  const __m256i pick_r = _mm256_add_epi8(_mm256_shuffle_epi8(pick_bg, k.red_from), k.red_add);
  __m256i bg, red;
  if (kOneRow) {
    bg = _mm256_maddubs_epi16(_mm256_shuffle_epi8(up, pick_bg), weights);
    red = _mm256_maddubs_epi16(_mm256_shuffle_epi8(up, pick_r), weights);
  } else {
    const __m256i down = tap_windows<kChecked>(k, lower, i);
    const __m256i w_up = _mm256_mullo_epi16(weights, k.up_share), w_down = _mm256_mullo_epi16(weights, k.down_share);
    bg = _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_shuffle_epi8(up, pick_bg), w_up),
                          _mm256_maddubs_epi16(_mm256_shuffle_epi8(down, pick_bg), w_down));
    red = _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_shuffle_epi8(up, pick_r), w_up),
                           _mm256_maddubs_epi16(_mm256_shuffle_epi8(down, pick_r), w_down));
  }
  // Rounding by the shift is a multiplication by 1 << (15 - shift) keeping the rounded high bits,
  // exact for every sum below 1 << 15; with no shift (one source row, every column share whole) the
  // sums are the channels. Red's sums sit in the upper sixteen bits of each column, its place in
  // the pixel; the lower sixteen are sums of nothing and stay zero.
  if (kRound) {
    bg = _mm256_mulhrs_epi16(bg, k.round);
    red = _mm256_mulhrs_epi16(red, k.round);
  }
  return _mm256_or_si256(_mm256_shuffle_epi8(bg, k.pack), red);
}

template <bool kOneRow, bool kRound>
__attribute__((target("avx2"))) void tap_lanes_avx2(const PresScaler* s, const uint32_t* upper, const uint32_t* lower,
                                                    uint32_t shares, int32_t i0, int32_t i1, uint32_t* out,
                                                    ptrdiff_t ahead) {
  const int32_t shift = kOneRow ? s->tap_shift - (16 - s->tap_row_shift) : s->tap_shift;
  TapLanes k;
  k.first = s->pair_first;
  k.weight = s->tap_weight;
  k.blue_green = s->tap_lane_index;
  k.width = s->view.src_w;
  k.round = _mm256_set1_epi16(static_cast<int16_t>(kRound ? 1 << (15 - shift) : 0));
  k.up_share = _mm256_set1_epi16(static_cast<int16_t>(shares & 0xFFFF));
  k.down_share = _mm256_set1_epi16(static_cast<int16_t>(shares >> 16));
  // Blue and green from bytes 0 and 2 of each 32-bit lane (the controls count within 128 bits).
  k.pack = _mm256_add_epi8(_mm256_set1_epi32(static_cast<int32_t>(0x80800200u)),
                           _mm256_setr_epi32(0, 0x0404, 0x0808, 0x0C0C, 0, 0x0404, 0x0808, 0x0C0C));
  // Per column: nothing, nothing, blue's first and second byte (0x80 stays above 0x7F when added).
  k.red_from = _mm256_add_epi8(_mm256_set1_epi32(static_cast<int32_t>(0x01008080u)),
                               _mm256_setr_epi32(0, 0x04040000, 0x08080000, 0x0C0C0000, 0, 0x04040000, 0x08080000,
                                                 0x0C0C0000));
  k.red_add = _mm256_set1_epi32(static_cast<int32_t>(0x02028080u));
  int32_t i = std::min(i1, (i0 + 3) & ~3);
  tap_columns(s, upper, lower, shares, i0, i, out);
  // first[] never falls, so the groups whose windows lie inside the source rows come first; only
  // the last few can run past the rows' end.
  int32_t groups = i + 8 <= i1 ? (i1 - i) / 8 : 0, whole = groups;
  while (whole > 0 && k.first[i + 8 * (whole - 1) + 4] + 4 > k.width) --whole;
  uint32_t* at = out + (i - i0);
  for (int32_t g = 0; g < whole; ++g, i += 8, at += 8) {
    if (ahead != 0 && (g & 1) == 0) __builtin_prefetch(at + ahead, 1, 3);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), tap_group<kOneRow, kRound, false>(k, upper, lower, i));
  }
  for (int32_t g = whole; g < groups; ++g, i += 8, at += 8) {
    if (ahead != 0) __builtin_prefetch(at + ahead, 1, 3);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), tap_group<kOneRow, kRound, true>(k, upper, lower, i));
  }
  tap_columns(s, upper, lower, shares, i, i1, at);
}

__attribute__((target("avx2"))) void tap_row_avx2(const PresScaler* s, const uint32_t* upper, const uint32_t* lower,
                                                  uint32_t shares, int32_t i0, int32_t i1, uint32_t* out,
                                                  ptrdiff_t ahead) {
  // Two source rows always leave a shift: their shares are below 65536.
  if (upper != lower) {
    tap_lanes_avx2<false, true>(s, upper, lower, shares, i0, i1, out, ahead);
  } else {
    (s->tap_shift > 16 - s->tap_row_shift ? tap_lanes_avx2<true, true> : tap_lanes_avx2<true, false>)(
        s, upper, lower, shares, i0, i1, out, ahead);
  }
}

// GCC 12 takes the undefined inputs inside the AVX-512 intrinsics for uninitialised values.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// The AVX-512 forms: sixteen columns at a time, the same exact integers. A pass of one source
// row forms first x 65536 + (second - first) x weight, which is the two-product sum with one
// multiplication: the difference is signed, the total never is.
__attribute__((target("avx512f"))) inline void fetch_pair_512(const int* base, int32_t width, const int32_t* first,
                                                              const int32_t* second, __m512i& p1, __m512i& p2) {
  const __m512i ia = _mm512_loadu_si512(first);
  const __m512i ib = _mm512_loadu_si512(second);
  const int32_t lo = first[0], span = second[15] - lo;
  if (span < 16 && lo + 16 <= width) {
    const __m512i window = _mm512_loadu_si512(base + lo);
    const __m512i shift = _mm512_set1_epi32(lo);
    p1 = _mm512_permutexvar_epi32(_mm512_sub_epi32(ia, shift), window);
    p2 = _mm512_permutexvar_epi32(_mm512_sub_epi32(ib, shift), window);
    return;
  }
  if (span < 32 && lo + 32 <= width) {
    const __m512i w0 = _mm512_loadu_si512(base + lo), w1 = _mm512_loadu_si512(base + lo + 16);
    const __m512i shift = _mm512_set1_epi32(lo);
    p1 = _mm512_permutex2var_epi32(w0, _mm512_sub_epi32(ia, shift), w1);
    p2 = _mm512_permutex2var_epi32(w0, _mm512_sub_epi32(ib, shift), w1);
    return;
  }
  p1 = _mm512_i32gather_epi32(ia, base, 4);
  p2 = _mm512_i32gather_epi32(ib, base, 4);
}

__attribute__((target("avx512f"))) void pair_spread_512(const uint32_t* line, int32_t width, const int32_t* first,
                                                        const int32_t* second, const uint32_t* weight, int32_t n,
                                                        uint32_t* red, uint32_t* green, uint32_t* blue) {
  const __m512i low = _mm512_set1_epi32(0xFF);
  const int* base = reinterpret_cast<const int*>(line);
  uint32_t* planes[3] = {red, green, blue};
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    __m512i p1, p2;
    fetch_pair_512(base, width, first + i, second + i, p1, p2);
    const __m512i w2 = _mm512_loadu_si512(weight + i);
    for (int k = 0; k < 3; ++k) {
      const unsigned shift = static_cast<unsigned>(16 - 8 * k);
      const __m512i c1 = _mm512_and_si512(_mm512_srli_epi32(p1, shift), low);
      const __m512i c2 = _mm512_and_si512(_mm512_srli_epi32(p2, shift), low);
      _mm512_storeu_si512(planes[k] + i,
                          _mm512_add_epi32(_mm512_slli_epi32(c1, 16), _mm512_mullo_epi32(_mm512_sub_epi32(c2, c1), w2)));
    }
  }
  if (i < n) pair_spread_plain(line, width, first + i, second + i, weight + i, n - i, red + i, green + i, blue + i);
}

__attribute__((target("avx512f"))) void spread_round_512(const uint32_t* red, const uint32_t* green, const uint32_t* blue,
                                                         int32_t n, uint32_t* out) {
  const __m512i half = _mm512_set1_epi32(32768);
  const __m512i high = _mm512_set1_epi32(static_cast<int32_t>(0xFFFF0000u));
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    // Red's rounded value is the top half as it stands; green's and blue's shift down.
    const __m512i r = _mm512_and_si512(_mm512_add_epi32(_mm512_loadu_si512(red + i), half), high);
    const __m512i g = _mm512_srli_epi32(_mm512_add_epi32(_mm512_loadu_si512(green + i), half), 16);
    const __m512i b = _mm512_srli_epi32(_mm512_add_epi32(_mm512_loadu_si512(blue + i), half), 16);
    _mm512_storeu_si512(out + i, _mm512_or_si512(_mm512_or_si512(r, _mm512_slli_epi32(g, 8)), b));
  }
  if (i < n) spread_round_plain(red + i, green + i, blue + i, n - i, out + i);
}

// (w1 x a + w2 x b + 2^31) >> 32 per 32-bit lane, as blend_sums.
__attribute__((target("avx512f"))) inline __m512i blend_sums_512(__m512i a, __m512i b, __m512i w1, __m512i w2) {
  const __m512i half = _mm512_set1_epi64(int64_t{1} << 31);
  const __m512i even = _mm512_srli_epi64(
      _mm512_add_epi64(_mm512_add_epi64(_mm512_mul_epu32(a, w1), _mm512_mul_epu32(b, w2)), half), 32);
  const __m512i odd = _mm512_add_epi64(
      _mm512_add_epi64(_mm512_mul_epu32(_mm512_srli_epi64(a, 32), w1), _mm512_mul_epu32(_mm512_srli_epi64(b, 32), w2)),
      half);
  return _mm512_mask_blend_epi32(0xAAAA, even, odd);
}

__attribute__((target("avx512f"))) void spread_blend_512(const uint32_t* const* upper, const uint32_t* const* lower,
                                                         uint32_t w_upper, uint32_t w_lower, int32_t n, uint32_t* out) {
  // Both weights are the same in every lane, so the odd lanes need no shift of theirs.
  const __m512i w1 = _mm512_set1_epi32(static_cast<int32_t>(w_upper)), w2 = _mm512_set1_epi32(static_cast<int32_t>(w_lower));
  int32_t i = 0;
  for (; i + 16 <= n; i += 16) {
    __m512i result = _mm512_setzero_si512();
    for (int k = 0; k < 3; ++k) {
      const __m512i a = _mm512_loadu_si512(upper[k] + i);
      const __m512i b = _mm512_loadu_si512(lower[k] + i);
      result = _mm512_or_si512(result, _mm512_slli_epi32(blend_sums_512(a, b, w1, w2), static_cast<unsigned>(16 - 8 * k)));
    }
    _mm512_storeu_si512(out + i, result);
  }
  if (i < n) {
    const uint32_t* u[3] = {upper[0] + i, upper[1] + i, upper[2] + i};
    const uint32_t* l[3] = {lower[0] + i, lower[1] + i, lower[2] + i};
    spread_blend_plain(u, l, w_upper, w_lower, n - i, out + i);
  }
}

// Whole chunks of sixteen from the first column, the last one too: out has room for sixteen past
// n, and the join reads these chunks as they were stored (a load straddling two recent stores
// waits for them to reach the cache).
__attribute__((target("avx512f"))) void pair_vertical_512(const uint32_t* upper, const uint32_t* lower, uint32_t w_lower,
                                                          int32_t n, uint32_t* out) {
  const __m512i low = _mm512_set1_epi32(0xFF), half = _mm512_set1_epi32(32768);
  const __m512i w = _mm512_set1_epi32(static_cast<int32_t>(w_lower));
  for (int32_t i = 0; i < n; i += 16) {
    const __mmask16 valid = n - i >= 16 ? __mmask16(0xFFFF) : static_cast<__mmask16>((1u << (n - i)) - 1u);
    const __m512i a = _mm512_maskz_loadu_epi32(valid, upper + i);
    const __m512i b = _mm512_maskz_loadu_epi32(valid, lower + i);
    __m512i result = _mm512_setzero_si512();
    for (int k = 0; k < 3; ++k) {
      const unsigned shift = static_cast<unsigned>(16 - 8 * k);
      const __m512i ca = _mm512_and_si512(_mm512_srli_epi32(a, shift), low);
      const __m512i cb = _mm512_and_si512(_mm512_srli_epi32(b, shift), low);
      const __m512i sum =
          _mm512_add_epi32(_mm512_add_epi32(_mm512_slli_epi32(ca, 16), _mm512_mullo_epi32(_mm512_sub_epi32(cb, ca), w)), half);
      result = _mm512_or_si512(result, _mm512_slli_epi32(_mm512_srli_epi32(sum, 16), shift));
    }
    _mm512_storeu_si512(out + i, result);
  }
}

// Sixteen columns through one two-table permute of the block's prepared offsets; the blocks cut
// by i0 and i1 store only their own columns.
__attribute__((target("avx512f"))) void join_row_512(const PresScaler* s, const uint32_t* singles, const uint32_t* twos,
                                                     int32_t k0, int32_t i0, int32_t i1, uint32_t* out) {
  const __m512i mask = _mm512_set1_epi32(0x00FFFFFF);
  const int32_t width = s->view.src_w;
  uint32_t* base = out - i0;  // column 0's place; only columns i0 .. i1 - 1 are stored
  for (int32_t b = i0 / 16; b * 16 < i1; ++b) {
    const int32_t c0 = std::max(i0, b * 16), c1 = std::min(i1, b * 16 + 16);
    const int32_t* block = s->join_block + 3 * b;
    if (block[2] == 0) {
      join_row_plain(s, singles, twos, k0, c0, c1, base + c0);
      continue;
    }
    const int32_t lo = block[0], room = width - lo;
    const __m512i ws = room >= 16 ? _mm512_loadu_si512(singles + lo)
                                  : _mm512_maskz_loadu_epi32(static_cast<__mmask16>((1u << room) - 1u), singles + lo);
    const __m512i wt = _mm512_loadu_si512(twos + (block[1] - k0));
    const __m512i picked = _mm512_permutex2var_epi32(ws, _mm512_loadu_si512(s->join_offset + 16 * b), wt);
    if (c1 - c0 == 16) {
      _mm512_storeu_si512(base + c0, _mm512_and_si512(picked, mask));
    } else {
      const __mmask16 lanes = static_cast<__mmask16>(((1u << (c1 - b * 16)) - 1u) & ~((1u << (c0 - b * 16)) - 1u));
      _mm512_mask_storeu_epi32(base + b * 16, lanes, _mm512_and_si512(picked, mask));
    }
  }
}

// Sixteen columns a block: one byte permute per channel picks each column's four source channels
// from the upper and lower rows' windows, and one four-byte dot product with the column and row
// shares sums them; the shares are exact, so this is the same sum the other forms round.
struct TapConstants {
  __m512i half, rows, pick;
};

// With one source row the row shares are left out: that row stands as upper and lower, so each
// sum is twice the row's own and the shift one more than the columns' bits.
template <bool kOneRow>
__attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vnni"))) inline __m512i tap_block(
    const TapConstants& k, const uint8_t* index, const uint32_t* weight, __m512i upper, __m512i lower) {
  __m512i weights = _mm512_loadu_si512(weight);
  if (kOneRow) {
    // Loads are what a block waits on: one, not one folded into each dot product.
    __asm__("" : "+v"(weights));
  } else {
    weights = _mm512_mullo_epi16(weights, k.rows);
  }
  // Green and red are the bytes after blue: two additions cost less than two more loads.
  const __m512i blue_at = _mm512_loadu_si512(index);
  const __m512i green_at = _mm512_add_epi8(blue_at, _mm512_set1_epi8(1));
  const __m512i red_at = _mm512_add_epi8(blue_at, _mm512_set1_epi8(2));
  const __m512i blue = _mm512_dpbusd_epi32(k.half, _mm512_permutex2var_epi8(upper, blue_at, lower), weights);
  const __m512i green =
      _mm512_dpbusd_epi32(k.half, _mm512_permutex2var_epi8(upper, green_at, lower), weights);
  const __m512i red =
      _mm512_dpbusd_epi32(k.half, _mm512_permutex2var_epi8(upper, red_at, lower), weights);
  // Each sum is below 256 << shift, so its channel is the eight bits from the shift up: one
  // multishift per channel moves them into that channel's byte, the top byte stays clear.
  const __m512i blue_only = _mm512_maskz_multishift_epi64_epi8(0x1111111111111111ull, k.pick, blue);
  const __m512i with_green = _mm512_mask_multishift_epi64_epi8(blue_only, 0x2222222222222222ull, k.pick, green);
  return _mm512_mask_multishift_epi64_epi8(with_green, 0x4444444444444444ull, k.pick, red);
}

// Sixteen source pixels from `at`, or eight when every block draws on eight at most: half the load.
template <bool kNarrow>
__attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vnni"))) inline __m512i tap_window(const uint32_t* at) {
  if (kNarrow) return _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)));
  return _mm512_loadu_si512(at);
}

template <bool kOneRow, bool kNarrow>
__attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vnni"))) void tap_row_blocks(const PresScaler* s,
                                                                                      const uint32_t* upper,
                                                                                      const uint32_t* lower,
                                                                                      uint32_t shares, int32_t i0,
                                                                                      int32_t i1, uint32_t* out,
                                                                                      ptrdiff_t ahead) {
  const int32_t width = s->view.src_w;
  const int32_t shift = kOneRow ? s->tap_shift - (16 - s->tap_row_shift) + 1 : s->tap_shift;
  const uint64_t at = static_cast<uint64_t>(shift);
  const TapConstants k{_mm512_set1_epi32(shift > 0 ? 1 << (shift - 1) : 0),
                       _mm512_set1_epi32(static_cast<int32_t>(shares)),
                       _mm512_set1_epi64(static_cast<int64_t>(0x0101010100000000ull * (32 + at) + 0x01010101ull * at))};
  const int32_t* first = s->pair_first;
  const uint8_t* index = s->tap_index;
  const uint32_t* weight = s->tap_weight;
  uint32_t* base = out - i0;  // column 0's place; only columns i0 .. i1 - 1 are stored
  // The whole blocks with their windows inside the rows, in a loop that asks nothing else; then
  // the blocks cut by i0 or i1 or near the rows' ends.
  const int32_t whole0 = (i0 + 15) / 16, whole1 = std::max(whole0, std::min(i1 / 16, s->tap_whole));
  for (int32_t b = whole0; b < whole1; ++b) {
    const int32_t lo = first[16 * b];
    const __m512i up = tap_window<kNarrow>(upper + lo), down = kOneRow ? up : tap_window<kNarrow>(lower + lo);
    if (ahead != 0) __builtin_prefetch(base + 16 * b + ahead, 1, 3);
    _mm512_storeu_si512(base + 16 * b, tap_block<kOneRow>(k, index + 64 * static_cast<ptrdiff_t>(b),
                                                          weight + 16 * static_cast<ptrdiff_t>(b), up, down));
  }
  for (int32_t b = i0 / 16; b < (i1 + 15) / 16; ++b) {
    if (b == whole0) {
      b = whole1;
      if (b * 16 >= i1) break;
    }
    const int32_t c0 = b * 16, lo = first[c0];
    const int32_t room = width - lo;
    const __mmask16 inside = room >= 16 ? __mmask16(0xFFFF) : static_cast<__mmask16>((1u << room) - 1u);
    const __m512i pixel =
        tap_block<kOneRow>(k, index + 64 * static_cast<ptrdiff_t>(b), weight + 16 * static_cast<ptrdiff_t>(b),
                           _mm512_maskz_loadu_epi32(inside, upper + lo), _mm512_maskz_loadu_epi32(inside, lower + lo));
    const int32_t from = std::max(i0, c0) - c0, to = std::min(i1, c0 + 16) - c0;
    _mm512_mask_storeu_epi32(base + c0, static_cast<__mmask16>(((1u << to) - 1u) & ~((1u << from) - 1u)), pixel);
  }
}

// A row of one source row comes as that row twice with the whole row share.
__attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vnni"))) void tap_row_512(const PresScaler* s,
                                                                                   const uint32_t* upper,
                                                                                   const uint32_t* lower,
                                                                                   uint32_t shares, int32_t i0,
                                                                                   int32_t i1, uint32_t* out,
                                                                                   ptrdiff_t ahead) {
  const bool one = upper == lower;
  if (s->tap_narrow) {
    (one ? tap_row_blocks<true, true> : tap_row_blocks<false, true>)(s, upper, lower, shares, i0, i1, out, ahead);
  } else {
    (one ? tap_row_blocks<true, false> : tap_row_blocks<false, false>)(s, upper, lower, shares, i0, i1, out, ahead);
  }
}

#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif

struct SumRoutines {
  AccumulateRows accumulate;
  PairRow pair_row;
  PairSums pair_sums;
  PairSpread pair_spread;
  SpreadRound spread_round;
  SpreadBlend spread_blend;
  PairVertical pair_vertical;
  JoinRow join_row;
  TapRow tap_row;  // null: rows of the tap form take the pair forms
  bool tap_lanes;  // the tap form four columns to a lane (tap_lane_index), else sixteen (tap_index)
};
constexpr SumRoutines kPlainSums{accumulate_plain,   pair_row_plain,     pair_sums_plain,     pair_spread_plain,
                                 spread_round_plain, spread_blend_plain, pair_vertical_plain, join_row_plain,
                                 nullptr,            false};
#ifdef QOR_SCALER_X86
constexpr SumRoutines kVectorSums{accumulate_avx2,   pair_row_avx2,     pair_sums_avx2,     pair_spread_avx2,
                                  spread_round_avx2, spread_blend_avx2, pair_vertical_avx2, join_row_avx2,
                                  tap_row_avx2,      true};
// The magnifications' passes, blends and joins are what a frame spends its time on; the rest
// keep the eight-column form.
constexpr SumRoutines kWideSums{accumulate_avx2,  pair_row_avx2,    pair_sums_avx2,    pair_spread_512,
                                spread_round_512, spread_blend_512, pair_vertical_512, join_row_512,
                                tap_row_512,      false};
#endif

// AVX-512 F, BW and VBMI with the byte dot products.
bool has_avx512_vnni() {
#ifdef QOR_SCALER_X86
  unsigned ebx = 0, ecx = 0;
  return pres_cpu_has_avx512_vbmi() && pres_cpu_detail::leaf7_with_state(0xE6u, &ebx, &ecx) && ((ecx >> 11) & 1u) != 0;
#else
  return false;
#endif
}

const SumRoutines* sums_of_path(int32_t path) {
#ifdef QOR_SCALER_X86
  if (path >= kScalerAvx512 && has_avx512_vnni()) return &kWideSums;
  if (path >= kScalerAvx2 && pres_cpu_has_avx2()) return &kVectorSums;
#else
  (void)path;
#endif
  return &kPlainSums;
}

const SumRoutines* best_sums() { return sums_of_path(kScalerAvx512); }

std::atomic<const SumRoutines*> g_sums{nullptr};

const SumRoutines& sums_in_force() {
  const SumRoutines* a = g_sums.load(std::memory_order_relaxed);
  if (a == nullptr) {
    a = best_sums();
    g_sums.store(a, std::memory_order_relaxed);
  }
  return *a;
}

// Whole blocks of f copies of source pixels c, c + 1, ... from client column x while a whole block
// fits before x1; returns the column after the last block. Two and four copies go four source
// pixels at a time through SSE2, which every x86-64 processor has.
int32_t replicate_blocks(const uint32_t* line, int32_t c, uint32_t* out, int32_t x, int32_t x1, int32_t f) {
#ifdef QOR_SCALER_X86
  const __m128i mask = _mm_set1_epi32(0x00FFFFFF);
  if (f == 2) {
    for (; x + 8 <= x1; x += 8, c += 4) {
      const __m128i p = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + c)), mask);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_unpacklo_epi32(p, p));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4), _mm_unpackhi_epi32(p, p));
    }
  } else if (f == 4) {
    for (; x + 16 <= x1; x += 16, c += 4) {
      const __m128i p = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line + c)), mask);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_shuffle_epi32(p, 0x00));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4), _mm_shuffle_epi32(p, 0x55));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 8), _mm_shuffle_epi32(p, 0xAA));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 12), _mm_shuffle_epi32(p, 0xFF));
    }
  }
#endif
  for (; x + f <= x1; x += f, ++c) {
    const uint32_t p = line[c] & 0x00FFFFFFu;
    for (int32_t i = 0; i < f; ++i) out[x + i] = p;
  }
  return x;
}

uint32_t channel(uint32_t p, int shift) { return (p >> shift) & 0xFF; }
uint32_t pack(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

// Whether picture row r draws on the same source rows with the same weights as row r - 1.
bool row_repeats(const PresScaler* s, int32_t r) {
  const ViewMapping& v = s->view;
  if (!v.fit) return r / v.factor_y == (r - 1) / v.factor_y;
  if (!v.sharp) return s->y_map[r] == s->y_map[r - 1];
  const AreaTable& t = s->y_table;
  const int32_t a0 = t.starts[r - 1], a1 = t.starts[r], b1 = t.starts[r + 1];
  if (a1 - a0 != b1 - a1) return false;
  for (int32_t i = 0; i < a1 - a0; ++i) {
    if (t.index[a0 + i] != t.index[a1 + i] || t.weight[a0 + i] != t.weight[a1 + i]) return false;
  }
  return true;
}

// The horizontal passes of the last two source rows taken, one slot per row parity, so a
// magnification that blends each source row into the rows around it filters it only once.
struct SpreadCache {
  uint32_t* planes;  // two slots of three planes (red, green, blue) of `stride` columns
  int32_t stride;
  int32_t row[2];    // the source row in each slot, -1 for none
};

// The pass of source row j over pairs first .. first + n - 1 (the same span for every row of one
// cache).
void spread_planes(SpreadCache* cache, const PresScaler* s, const SumRoutines& sums, const uint32_t* src, int32_t j,
                   const int32_t* first, const int32_t* second, const uint32_t* weight, int32_t n,
                   const uint32_t* planes[3]) {
  const int32_t slot = j & 1;
  uint32_t* red = cache->planes + static_cast<ptrdiff_t>(slot) * 3 * cache->stride;
  uint32_t* green = red + cache->stride;
  uint32_t* blue = green + cache->stride;
  if (cache->row[slot] != j) {
    sums.pair_spread(src + static_cast<ptrdiff_t>(j) * s->view.src_w, s->view.src_w, first, second, weight, n, red,
                     green, blue);
    cache->row[slot] = j;
  }
  planes[0] = red;
  planes[1] = green;
  planes[2] = blue;
}

// Entries of the joined buffer before its filtered columns: the source width, sixteen more that a
// vector pass may write past its end, rounded to sixteen so the two parts' chunks never straddle.
int32_t singles_room(int32_t src_w) { return (src_w + 31) & ~15; }

// A row of one or two source rows in the sparse pair form: the two-source columns from the
// cached passes into the joined buffer, then every column from there or from the source pixels.
void sparse_row(const PresScaler* s, const SumRoutines& sums, SpreadCache* cache, const uint32_t* src, int32_t e0,
                int32_t e1, int32_t i0, int32_t i1, uint32_t* out) {
  const ViewMapping& v = s->view;
  const AreaTable& yt = s->y_table;
  const int32_t k0 = s->two_before[i0], k1 = s->two_before[i1];
  uint32_t* twos = s->joined + singles_room(v.src_w);
  const uint32_t* upper[3];
  const uint32_t* upper_line = src + static_cast<ptrdiff_t>(yt.index[e0]) * v.src_w;
  if (k1 > k0) spread_planes(cache, s, sums, src, yt.index[e0], s->two_first + k0, s->two_second + k0, s->two_weight + k0, k1 - k0, upper);
  if (e1 - e0 == 1) {
    if (k1 > k0) sums.spread_round(upper[0], upper[1], upper[2], k1 - k0, twos);
    sums.join_row(s, upper_line, twos, k0, i0, i1, out);
    return;
  }
  const uint32_t* lower_line = src + static_cast<ptrdiff_t>(yt.index[e0 + 1]) * v.src_w;
  if (k1 > k0) {
    const uint32_t* lower[3];
    spread_planes(cache, s, sums, src, yt.index[e0 + 1], s->two_first + k0, s->two_second + k0, s->two_weight + k0, k1 - k0, lower);
    sums.spread_blend(upper, lower, yt.weight[e0], yt.weight[e0 + 1], k1 - k0, twos);
  }
  // The vertical blends of the source pixels the one-source columns repeat, from a multiple of
  // sixteen as the join reads them.
  const int32_t c0 = s->pair_first[i0] & ~15, c1 = s->pair_first[i1 - 1] + 1;
  sums.pair_vertical(upper_line + c0, lower_line + c0, yt.weight[e0 + 1], c1 - c0, s->joined + c0);
  sums.join_row(s, s->joined, twos, k0, i0, i1, out);
}

// One client row y, columns x0 .. x1 - 1, all inside the picture. With a cache, rows of the
// two-column form drawing on one or two source rows come from those rows' horizontal passes.
void row_step(const PresScaler* s, const uint32_t* src, uint32_t* out, int32_t y, int32_t x0, int32_t x1,
              uint32_t* buffer, SpreadCache* cache, ptrdiff_t ahead) {
  const ViewMapping& v = s->view;
  const int32_t r = y - v.out_y;
  if (!v.fit) {
    const uint32_t* line = src + static_cast<ptrdiff_t>(r / v.factor_y) * v.src_w;
    const int32_t f = v.factor_x;
    int32_t x = x0;
    int32_t c = (x - v.out_x) / f, left = f - (x - v.out_x) % f;
    if (left != f) {  // the rest of a block cut by the left edge
      const uint32_t p = line[c++] & 0x00FFFFFFu;
      const int32_t n = std::min(left, x1 - x);
      for (int32_t i = 0; i < n; ++i) out[x + i] = p;
      x += n;
    }
    x = replicate_blocks(line, c, out, x, x1, f);
    c = (x - v.out_x) / f;
    for (; x < x1; ++x) out[x] = line[c] & 0x00FFFFFFu;  // a block cut by the right edge
    return;
  }
  if (!v.sharp) {
    const uint32_t* line = src + static_cast<ptrdiff_t>(s->y_map[r]) * v.src_w;
    for (int32_t x = x0; x < x1; ++x) out[x] = line[s->x_map[x - v.out_x]] & 0x00FFFFFFu;
    return;
  }
  const AreaTable& yt = s->y_table;
  const AreaTable& xt = s->x_table;
  const int32_t e0 = yt.starts[r], e1 = yt.starts[r + 1];
  const SumRoutines& sums = sums_in_force();
  if (sums.tap_row != nullptr && (sums.tap_lanes ? s->tap_lane_index : s->tap_index) != nullptr) {
    const uint32_t* upper = src + static_cast<ptrdiff_t>(yt.index[e0]) * v.src_w;
    const bool two = e1 - e0 == 2;
    const uint32_t* lower = two ? src + static_cast<ptrdiff_t>(yt.index[e0 + 1]) * v.src_w : upper;
    const uint32_t shares = (yt.weight[e0] >> s->tap_row_shift) | (two ? (yt.weight[e0 + 1] >> s->tap_row_shift) << 16 : 0);
    sums.tap_row(s, upper, lower, shares, x0 - v.out_x, x1 - v.out_x, out + x0, ahead);
    return;
  }
  if (cache != nullptr && e1 - e0 <= 2 && s->sparse) {
    sparse_row(s, sums, cache, src, e0, e1, x0 - v.out_x, x1 - v.out_x, out + x0);
    return;
  }
  if (cache != nullptr && e1 - e0 <= 2) {
    const int32_t i0 = x0 - v.out_x;
    const uint32_t* upper[3];
    spread_planes(cache, s, sums, src, yt.index[e0], s->pair_first + i0, s->pair_second + i0, s->pair_weight + i0,
                  x1 - x0, upper);
    if (e1 - e0 == 1) {
      sums.spread_round(upper[0], upper[1], upper[2], x1 - x0, out + x0);
      return;
    }
    const uint32_t* lower[3];
    spread_planes(cache, s, sums, src, yt.index[e0 + 1], s->pair_first + i0, s->pair_second + i0, s->pair_weight + i0,
                  x1 - x0, lower);
    sums.spread_blend(upper, lower, yt.weight[e0], yt.weight[e0 + 1], x1 - x0, out + x0);
    return;
  }
  if (e1 - e0 == 1) {
    const uint32_t* line = src + static_cast<ptrdiff_t>(yt.index[e0]) * v.src_w;
    if (s->pair_first != nullptr) {
      const int32_t i0 = x0 - v.out_x;
      sums.pair_row(line, v.src_w, s->pair_first + i0, s->pair_second + i0, s->pair_weight + i0, x1 - x0, out + x0);
      return;
    }
    for (int32_t x = x0; x < x1; ++x) {
      const int32_t i = x - v.out_x;
      uint32_t c[3] = {0, 0, 0};
      for (int32_t e = xt.starts[i]; e < xt.starts[i + 1]; ++e) {
        const uint32_t p = line[xt.index[e]], w = xt.weight[e];
        c[0] += channel(p, 16) * w;
        c[1] += channel(p, 8) * w;
        c[2] += channel(p, 0) * w;
      }
      out[x] = pack((c[0] + 32768) >> 16, (c[1] + 32768) >> 16, (c[2] + 32768) >> 16);
    }
    return;
  }
  // Several source rows: sum the needed source columns once, then blend across.
  const int32_t n = e1 - e0;
  const uint32_t* rows[64];
  uint32_t weights[64];
  uint32_t* red = buffer;
  uint32_t* green = buffer + v.src_w;
  uint32_t* blue = buffer + 2 * static_cast<ptrdiff_t>(v.src_w);
  const int32_t first = xt.index[xt.starts[x0 - v.out_x]];
  const int32_t last = xt.index[xt.starts[x1 - v.out_x] - 1];
  AccumulateRows accumulate = sums.accumulate;
  // A source far taller than the client can blend more rows than fit at once; the sums are
  // exact integers, so adding them in groups changes nothing.
  for (int32_t done = 0; done < n; done += 64) {
    const int32_t m = std::min(64, n - done);
    for (int32_t k = 0; k < m; ++k) {
      rows[k] = src + static_cast<ptrdiff_t>(yt.index[e0 + done + k]) * v.src_w;
      weights[k] = yt.weight[e0 + done + k];
    }
    accumulate(rows, weights, m, first, last + 1, done > 0, red, green, blue);
  }
  constexpr uint64_t kHalf = uint64_t{1} << 31;
  if (s->pair_first != nullptr) {
    const int32_t i0 = x0 - v.out_x;
    sums.pair_sums(red, green, blue, v.src_w, s->pair_first + i0, s->pair_second + i0, s->pair_weight + i0, x1 - x0, out + x0);
    return;
  }
  for (int32_t x = x0; x < x1; ++x) {
    const int32_t i = x - v.out_x;
    uint64_t c[3];
    if (xt.starts[i + 1] - xt.starts[i] == 1) {
      const int32_t a = xt.index[xt.starts[i]];
      c[0] = (red[a] + 32768u) >> 16;
      c[1] = (green[a] + 32768u) >> 16;
      c[2] = (blue[a] + 32768u) >> 16;
    } else {
      c[0] = c[1] = c[2] = 0;
      for (int32_t e = xt.starts[i]; e < xt.starts[i + 1]; ++e) {
        const uint64_t w = xt.weight[e];
        c[0] += w * red[xt.index[e]];
        c[1] += w * green[xt.index[e]];
        c[2] += w * blue[xt.index[e]];
      }
      for (uint64_t& k : c) k = (k + kHalf) >> 32;
    }
    out[x] = pack(static_cast<uint32_t>(c[0]), static_cast<uint32_t>(c[1]), static_cast<uint32_t>(c[2]));
  }
}

void fill_span(uint32_t* p, int32_t n, uint32_t colour) {
  if (colour == 0) {
    std::memset(p, 0, sizeof(uint32_t) * static_cast<size_t>(n > 0 ? n : 0));
    return;
  }
  for (int32_t i = 0; i < n; ++i) p[i] = colour;
}

// Asks for the lines of the next client row ahead of writing it: a row costs little to compute
// next to the wait for lines of a frame too large for the caches, so their fetches overlap the
// work on the row before.
void prefetch_row_for_writing(const uint32_t* row, int32_t n) {
  const char* p = reinterpret_cast<const char*>(row);
  for (int32_t i = 0; i < n * 4; i += 64) __builtin_prefetch(p + i, 1, 3);
}

// What a picture row's pixels are made of, for rows of one rectangle: the run ids of its source
// rows and the upper one's share. Rows of equal keys are equal pixel for pixel there: the sums are
// exact and rounded once, so a row blending two equal source rows is the one-row result whatever
// the shares.
struct RowKey {
  int32_t upper, lower;  // lower -1 with one source row; upper below -1: a key no other row has
  uint32_t share;
  bool operator==(const RowKey& o) const { return upper == o.upper && lower == o.lower && share == o.share; }
};

RowKey row_key(const PresScaler* s, int32_t r) {
  const ViewMapping& v = s->view;
  const int32_t* ids = s->row_ids;
  if (!v.fit) return RowKey{ids[r / v.factor_y], -1, 0};
  if (!v.sharp) return RowKey{ids[s->y_map[r]], -1, 0};
  const AreaTable& t = s->y_table;
  const int32_t e0 = t.starts[r], e1 = t.starts[r + 1];
  const int32_t first = ids[t.index[e0]];
  bool alike = true;
  for (int32_t e = e0 + 1; e < e1; ++e) alike = alike && ids[t.index[e]] == first;
  if (alike) return RowKey{first, -1, 0};
  if (e1 - e0 == 2) return RowKey{first, ids[t.index[e0 + 1]], t.weight[e0]};
  return RowKey{-2 - r, -1, 0};
}

// The first and last source pixel client positions p0 .. p1 - 1 of an axis draw on.
void source_span(const PresScaler* s, bool rows, int32_t p0, int32_t p1, int32_t* first, int32_t* last) {
  const ViewMapping& v = s->view;
  const int32_t i0 = p0 - (rows ? v.out_y : v.out_x), i1 = p1 - 1 - (rows ? v.out_y : v.out_x);
  if (!v.fit) {
    const int32_t f = rows ? v.factor_y : v.factor_x;
    *first = i0 / f;
    *last = i1 / f;
  } else if (!v.sharp) {
    const int32_t* map = rows ? s->y_map : s->x_map;
    *first = map[i0];
    *last = map[i1];
  } else {
    const AreaTable& t = rows ? s->y_table : s->x_table;
    *first = t.index[t.starts[i0]];
    *last = t.index[t.starts[i1 + 1] - 1];
  }
}

// For the source rows the client rectangle draws on, the first row of the run of rows equal to
// it over the columns the rectangle draws on.
void mark_row_runs(const PresScaler* s, const uint32_t* src, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  int32_t c0 = 0, c1 = 0, j0 = 0, j1 = 0;
  source_span(s, false, x0, x1, &c0, &c1);
  source_span(s, true, y0, y1, &j0, &j1);
  const size_t bytes = sizeof(uint32_t) * static_cast<size_t>(c1 - c0 + 1);
  const int32_t w = s->view.src_w;
  s->row_ids[j0] = j0;
  for (int32_t j = j0 + 1; j <= j1; ++j) {
    const uint32_t* line = src + static_cast<ptrdiff_t>(j) * w + c0;
    s->row_ids[j] = std::memcmp(line, line - w, bytes) == 0 ? s->row_ids[j - 1] : j;
  }
}

// Returns the rows the row step computed. With `sides`, each row's columns left and right of
// x0 .. x1 - 1 take the fill colour as the row is drawn, so a frame is written in one sweep.
// The scaler's own buffers (no caller's) also hold the horizontal passes of the two-column form.
// With `keyed`, the source rows' runs are marked, and a row of the same key as the one above is a
// copy of it too.
int32_t scale_block(const PresScaler* s, const uint32_t* src, uint32_t* dst, int32_t x0, int32_t x1, int32_t y0,
                    int32_t y1, uint32_t* buffer, bool sides, bool keyed) {
  const int32_t cw = s->view.client_w;
  int32_t drawn = 0;
  SpreadCache spread{s->spread, s->view.out_w, {-1, -1}};
  SpreadCache* cache = buffer == s->row_buffer && s->spread != nullptr ? &spread : nullptr;
  RowKey above{};
  const SumRoutines& sums = sums_in_force();
  const bool taps = s->view.fit && s->view.sharp && sums.tap_row != nullptr &&
                    (sums.tap_lanes ? s->tap_lane_index : s->tap_index) != nullptr;
  for (int32_t y = y0; y < y1; ++y) {
    uint32_t* out = dst + static_cast<ptrdiff_t>(y) * cw;
    bool repeats = y > y0 && row_repeats(s, y - s->view.out_y);
    if (keyed) {
      const RowKey key = row_key(s, y - s->view.out_y);
      repeats = repeats || (y > y0 && key == above);
      above = key;
    }
    // The tap form asks for the next row's lines as it goes: in one burst at the row's start,
    // the requests of a row outnumber what the processor keeps on their way.
    const bool streamed = taps && !repeats;
    if (y + 1 < y1 && !streamed) prefetch_row_for_writing(out + cw + (sides ? 0 : x0), sides ? cw : x1 - x0);
    if (sides) {
      fill_span(out, x0, s->view.fill);
      fill_span(out + x1, cw - x1, s->view.fill);
    }
    if (repeats) {
      std::memcpy(out + x0, out - cw + x0, sizeof(uint32_t) * static_cast<size_t>(x1 - x0));
    } else {
      row_step(s, src, out, y, x0, x1, buffer, cache, streamed && y + 1 < y1 ? cw : 0);
      ++drawn;
    }
  }
  return drawn;
}

// The low zero bits every nonzero share of the table has in common, 16 at most.
int32_t share_zero_bits(const AreaTable& t) {
  uint32_t bits = 65536;
  for (int32_t e = 0; e < t.starts[t.count]; ++e) bits |= t.weight[e];
  return __builtin_ctz(bits);
}

// The tap form's tables, when the pair form's mapping allows it.
void prepare_taps(PresScaler* s) {
  const ViewMapping& v = s->view;
  const AreaTable& yt = s->y_table;
  for (int32_t r = 0; r < yt.count; ++r) {
    if (yt.starts[r + 1] - yt.starts[r] > 2) return;
  }
  const int32_t column_bits = 16 - share_zero_bits(s->x_table), row_bits = 16 - share_zero_bits(yt);
  // Four products of at most 1 << (column_bits + row_bits) each must stay signed bytes.
  if (column_bits + row_bits > 6) return;
  const int32_t blocks = (v.out_w + 15) / 16;
  for (int32_t b = 0; b < blocks; ++b) {
    const int32_t last = std::min(v.out_w, 16 * b + 16) - 1;
    if (s->pair_second[last] - s->pair_first[16 * b] >= 16) return;
  }
  s->tap_shift = column_bits + row_bits;
  s->tap_narrow = 1;
  for (int32_t b = 0; b < blocks; ++b) {
    const int32_t last = std::min(v.out_w, 16 * b + 16) - 1;
    if (s->pair_second[last] - s->pair_first[16 * b] >= 8) s->tap_narrow = 0;
  }
  // first[] never falls, so the blocks whose windows lie inside the source rows come first.
  while (s->tap_whole < blocks && s->pair_first[16 * s->tap_whole] + 16 <= v.src_w) ++s->tap_whole;
  s->tap_row_shift = 16 - row_bits;
  s->tap_index = alloc<uint8_t>(64 * int64_t{blocks});
  s->tap_weight = alloc<uint32_t>(16 * int64_t{blocks});
  const int32_t column_shift = 16 - column_bits;
  const uint32_t whole = 1u << column_bits;
  for (int32_t i = 0; i < v.out_w; ++i) {
    const int32_t lo = s->pair_first[i & ~15];
    const uint8_t a = static_cast<uint8_t>(4 * (s->pair_first[i] - lo)), c = static_cast<uint8_t>(4 * (s->pair_second[i] - lo));
    uint8_t* at = s->tap_index + 4 * static_cast<ptrdiff_t>(i);
    at[0] = a;
    at[1] = c;
    at[2] = static_cast<uint8_t>(64 + a);
    at[3] = static_cast<uint8_t>(64 + c);
    const uint32_t second = s->pair_weight[i] >> column_shift, first = whole - second;
    s->tap_weight[i] = first | second << 8 | first << 16 | second << 24;
  }
  // The four-column lanes, when each lane's columns draw on four neighbouring source pixels: per
  // column the byte controls of a shuffle picking its two source pixels' blue and green (red's, two
  // bytes on, the vector form derives from these).
  for (int32_t g = 0; g < v.out_w; g += 4) {
    if (s->pair_second[std::min(v.out_w, g + 4) - 1] - s->pair_first[g] >= 4) return;
  }
  s->tap_lane_index = alloc<uint8_t>(4 * int64_t{v.out_w});
  for (int32_t i = 0; i < v.out_w; ++i) {
    const int32_t lo = s->pair_first[i & ~3];
    const uint8_t a = static_cast<uint8_t>(4 * (s->pair_first[i] - lo)), c = static_cast<uint8_t>(4 * (s->pair_second[i] - lo));
    const uint8_t bytes[4] = {a, c, static_cast<uint8_t>(a + 1), static_cast<uint8_t>(c + 1)};
    std::memcpy(s->tap_lane_index + 4 * static_cast<ptrdiff_t>(i), bytes, 4);
  }
}

}  // namespace

void pres_scale_tables(AreaTable* t, int32_t a, int32_t b, int32_t c, int32_t d) {
  pres_scaler_free(t);
  if (a < 1 || b < 1 || d < 1) return;
  // At most ceil(a / b) + 1 source pixels per position.
  const int64_t per = int64_t{a} / b + 2;
  t->count = d;
  t->starts = alloc<int32_t>(int64_t{d} + 1);
  t->index = alloc<int32_t>(per * d);
  t->weight = alloc<uint32_t>(per * d);
  int32_t n = 0;
  for (int32_t p = 0; p < d; ++p) {
    const int64_t i = int64_t{c} + p;
    t->starts[p] = n;
    const int64_t lo = int64_t{a} * i, hi = int64_t{a} * (i + 1);
    const int64_t j0 = lo / b, j1 = (hi + b - 1) / b;
    uint32_t sum = 0;
    int32_t largest = -1;
    for (int64_t j = j0; j < j1; ++j) {
      const int64_t overlap = std::min(int64_t{b} * (j + 1), hi) - std::max(int64_t{b} * j, lo);
      if (overlap <= 0) continue;
      const uint32_t w = static_cast<uint32_t>((overlap * 65536 + a / 2) / a);
      t->index[n] = static_cast<int32_t>(j);
      t->weight[n] = w;
      sum += w;
      if (largest < 0 || w > t->weight[largest]) largest = n;
      ++n;
    }
    if (largest >= 0) t->weight[largest] += 65536u - sum;
  }
  t->starts[d] = n;
}

void pres_scaler_free(AreaTable* t) {
  host_free(t->starts);
  host_free(t->index);
  host_free(t->weight);
  *t = AreaTable{};
}

void pres_scaler_reset(PresScaler* s) {
  host_free(s->x_map);
  host_free(s->y_map);
  pres_scaler_free(&s->x_table);
  pres_scaler_free(&s->y_table);
  host_free(s->row_buffer);
  host_free(s->pair_first);
  host_free(s->pair_second);
  host_free(s->pair_weight);
  host_free(s->spread);
  host_free(s->two_first);
  host_free(s->two_second);
  host_free(s->two_weight);
  host_free(s->two_before);
  host_free(s->two_index);
  host_free(s->joined);
  host_free(s->join_block);
  host_free(s->join_offset);
  host_free(s->tap_index);
  host_free(s->tap_weight);
  host_free(s->tap_lane_index);
  host_free(s->row_ids);
  *s = PresScaler{};
}

void pres_scaler_prepare(PresScaler* s, const ViewMapping* m) {
  if (s->prepared && pres_view_equal(&s->view, m)) return;
  pres_scaler_reset(s);
  s->view = *m;
  s->prepared = 1;
  const ViewMapping& v = s->view;
  s->row_ids = alloc<int32_t>(v.src_h);
  if (!v.fit) return;
  if (!v.sharp) {
    s->x_map = alloc<int32_t>(v.out_w);
    s->y_map = alloc<int32_t>(v.out_h);
    for (int32_t i = 0; i < v.out_w; ++i) s->x_map[i] = static_cast<int32_t>(int64_t{v.src_w} * i / v.out_w);
    for (int32_t j = 0; j < v.out_h; ++j) s->y_map[j] = static_cast<int32_t>(int64_t{v.src_h} * j / v.out_h);
    return;
  }
  pres_scale_tables(&s->x_table, v.src_w, v.out_w, 0, v.out_w);
  pres_scale_tables(&s->y_table, v.src_h, v.out_h, 0, v.out_h);
  s->row_buffer = alloc<uint32_t>(3 * int64_t{v.src_w});
  const AreaTable& xt = s->x_table;
  for (int32_t i = 0; i < xt.count; ++i) {
    if (xt.starts[i + 1] - xt.starts[i] > 2) return;
  }
  s->pair_first = alloc<int32_t>(v.out_w);
  s->pair_second = alloc<int32_t>(v.out_w);
  s->pair_weight = alloc<uint32_t>(v.out_w);
  s->spread = alloc<uint32_t>(6 * int64_t{v.out_w});
  for (int32_t i = 0; i < xt.count; ++i) {
    const int32_t e = xt.starts[i];
    const bool two = xt.starts[i + 1] - e == 2;
    s->pair_first[i] = xt.index[e];
    s->pair_second[i] = two ? xt.index[e + 1] : xt.index[e];
    s->pair_weight[i] = two ? xt.weight[e + 1] : 0;
  }
  prepare_taps(s);
  int32_t twos = 0;
  for (int32_t i = 0; i < xt.count; ++i) twos += s->pair_weight[i] != 0 ? 1 : 0;
  // Beyond half the columns the join costs more than filtering every column saves.
  if (2 * int64_t{twos} > v.out_w) return;
  s->sparse = 1;
  s->two_count = twos;
  s->two_first = alloc<int32_t>(twos);
  s->two_second = alloc<int32_t>(twos);
  s->two_weight = alloc<uint32_t>(twos);
  s->two_before = alloc<int32_t>(int64_t{v.out_w} + 1);
  s->two_index = alloc<int32_t>(v.out_w);
  s->joined = alloc<uint32_t>(int64_t{singles_room(v.src_w)} + twos + 48);
  int32_t k = 0;
  for (int32_t i = 0; i < v.out_w; ++i) {
    s->two_before[i] = k;
    s->two_index[i] = -1;
    if (s->pair_weight[i] == 0) continue;
    s->two_index[i] = k;
    s->two_first[k] = s->pair_first[i];
    s->two_second[k] = s->pair_second[i];
    s->two_weight[k] = s->pair_weight[i];
    ++k;
  }
  s->two_before[v.out_w] = k;
  const int32_t blocks = (v.out_w + 15) / 16;
  s->join_block = alloc<int32_t>(3 * int64_t{blocks});
  s->join_offset = alloc<int32_t>(16 * int64_t{blocks});
  for (int32_t b = 0; b < blocks; ++b) {
    const int32_t c0 = 16 * b, c1 = std::min(v.out_w, c0 + 16);
    const int32_t lo = s->pair_first[c0];
    s->join_block[3 * b] = lo;
    s->join_block[3 * b + 1] = s->two_before[c0];
    s->join_block[3 * b + 2] = s->pair_first[c1 - 1] - lo < 16 ? 1 : 0;
    for (int32_t i = c0; i < c1; ++i) {
      const int32_t two = s->two_index[i];
      s->join_offset[i] = two >= 0 ? 16 + two - s->two_before[c0] : std::min(s->pair_first[i] - lo, 15);
    }
  }
}

void pres_scale_frame(PresScaler* s, const uint32_t* src, uint32_t* dst, const Rect* src_rect, Rect* out) {
  if (!s->prepared) {
    *out = Rect{0, 0, 0, 0};
    return;
  }
  const ViewMapping& v = s->view;
  const Rect whole{0, 0, v.src_w, v.src_h};
  Rect d{};
  pres_view_map_rect_out(&v, src_rect != nullptr ? src_rect : &whole, &d);
  const bool empty = host_rect_empty(&d) != 0;
  const int32_t cw = v.client_w;
  // Rows above the picture, the picture with its sides, rows below: top to bottom.
  if (src_rect == nullptr) {
    for (int32_t y = 0; y < (empty ? v.client_h : d.y0); ++y) fill_span(dst + static_cast<ptrdiff_t>(y) * cw, cw, v.fill);
  }
  if (!empty) {
    // Integer and nearest rows cost about what their copies do.
    const bool keyed = v.fit && v.sharp;
    if (keyed) mark_row_runs(s, src, d.x0, d.x1, d.y0, d.y1);
    s->rows_drawn += static_cast<uint64_t>(
        scale_block(s, src, dst, d.x0, d.x1, d.y0, d.y1, s->row_buffer, src_rect == nullptr, keyed));
    if (src_rect == nullptr) {
      for (int32_t y = d.y1; y < v.client_h; ++y) fill_span(dst + static_cast<ptrdiff_t>(y) * cw, cw, v.fill);
    }
  }
  *out = src_rect != nullptr ? d : Rect{0, 0, v.client_w, v.client_h};
}

void pres_scale_frame_timed(PresScaler* s, const uint32_t* src, uint32_t* dst, const Rect* src_rect, Rect* out) {
  if (!speed_log_on()) {
    pres_scale_frame(s, src, dst, src_rect, out);
    return;
  }
  const uint64_t start = host_clock_us();
  pres_scale_frame(s, src, dst, src_rect, out);
  speed_log_section(kSpeedScale, start);
}

void pres_scale_row(PresScaler* s, const uint32_t* src, uint32_t* dst, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                    uint32_t* row_buffer) {
  if (!s->prepared || x0 >= x1 || y0 >= y1) return;
  // Bands on other threads share the scaler: no marks of source rows.
  scale_block(s, src, dst, x0, x1, y0, y1, row_buffer != nullptr ? row_buffer : s->row_buffer, false, false);
}

bool pres_scaler_select_accelerated(bool wanted) { return pres_scaler_select_path(wanted ? kScalerAvx512 : kScalerPlain) != kScalerPlain; }

int32_t pres_scaler_select_path(int32_t widest) {
  const SumRoutines* a = sums_of_path(widest);
  g_sums.store(a, std::memory_order_relaxed);
#ifdef QOR_SCALER_X86
  if (a == &kWideSums) return kScalerAvx512;
  if (a == &kVectorSums) return kScalerAvx2;
#endif
  return kScalerPlain;
}
