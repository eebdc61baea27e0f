// The scanline effect. The conversion tables are built once for the process; a profile of few
// levels also gets, per level, every finished channel, so a pixel costs two look-ups instead of
// seven and three multiplications, eight pixels at once where the processor has AVX2, sixteen
// where it has AVX-512 (looking up only the pixels that differ from their left neighbour). Runs
// of equal pixels take the result of the pixel before, and a row equal in the source to one drawn
// at the same level takes that row's while the frame stays in the caches.
#include "present/pres_crt.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <atomic>
#include <mutex>

#include "host/host_api.h"
#include "present/pres_cpu.h"

#if defined(__SSE2__)
#define QOR_CRT_SSE2 1
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QOR_CRT_X86 1
#include <immintrin.h>
#endif

namespace {

struct CrtTables {
  uint16_t to_linear[256];
  uint8_t to_display[65536];
  uint32_t gain[256 * 256];
};

CrtTables* g_tables = nullptr;
std::once_flag g_tables_once;

void build_tables() {
  CrtTables* t = static_cast<CrtTables*>(host_calloc(sizeof(CrtTables)));
  for (int i = 0; i < 256; ++i) {
    const double v = std::floor(0.5 + 65535.0 * std::pow((i / 255.0 + 0.055) / 1.055, 2.4));
    t->to_linear[i] = static_cast<uint16_t>(std::clamp(v, 0.0, 65535.0));
  }
  for (int i = 0; i < 65536; ++i) {
    const double v = std::floor(0.5 + 255.0 * (std::pow(i / 65535.0, 1.0 / 2.4) * 1.055 - 0.055));
    t->to_display[i] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
  }
  for (int l = 0; l < 256; ++l) {
    const double level = l / 255.0;
    for (int j = 0; j < 256; ++j) {
      const double e = level * t->to_linear[j] / 65535.0;
      const double g =
          std::floor(0.5 + 65536.0 * level / (0.8170731707317073 + 0.18292682926829268 * std::max(e, std::ldexp(1.0, -24))));
      t->gain[l * 256 + j] = static_cast<uint32_t>(g);
    }
  }
  g_tables = t;
}

const CrtTables& tables() {
  std::call_once(g_tables_once, build_tables);
  return *g_tables;
}

constexpr double kPi = 3.14159265358979323846;
double bump(double t) { return 0.5 + 0.5 * std::cos(2.0 * kPi * std::min(t, 0.5)); }

// More distinct levels than this (profiles at uneven ratios) keep the full arithmetic; the tables
// would no longer stay in the cache.
constexpr int32_t kMaxShadeSlots = 4;

// From this many bytes of a rectangle on, the vector look-ups write it past the caches.
constexpr int64_t kPastCachesBytes = int64_t{4} << 20;

uint8_t shade_channel(const CrtTables& t, uint32_t gain, uint32_t channel) {
  return t.to_display[std::min<uint64_t>((uint64_t{t.to_linear[channel]} * gain) >> 16, 65535)];
}

// A level's table holds, for each brightest channel m, the channels 0 .. m only: every other
// channel of a pixel is at most its brightest. Row m starts at m (m + 1) / 2.
constexpr int32_t kShadeEntries = 256 * 257 / 2;
constexpr uint32_t shade_row_start(uint32_t m) { return m * (m + 1) / 2; }

void make_shades(CrtScanlines* c) {
  std::fill(std::begin(c->shade_slot), std::end(c->shade_slot), int16_t{-1});
  int32_t slots = 0;
  for (int32_t i = 0; i < std::max(c->view.out_h, 1); ++i) {
    int16_t& slot = c->shade_slot[c->profile[i]];
    if (slot >= 0) continue;
    if (slots == kMaxShadeSlots) {
      std::fill(std::begin(c->shade_slot), std::end(c->shade_slot), int16_t{-1});
      return;
    }
    slot = static_cast<int16_t>(slots++);
  }
  const CrtTables& t = tables();
  // Two entries past the last slot: the vector paths read each entry as a 32-bit word.
  c->shades = static_cast<uint16_t*>(host_calloc((static_cast<uint64_t>(slots) * kShadeEntries + 2) * sizeof(uint16_t)));
  uint8_t finished[256];
  for (int32_t l = 0; l < 256; ++l) {
    if (c->shade_slot[l] < 0) continue;
    uint16_t* table = c->shades + static_cast<ptrdiff_t>(c->shade_slot[l]) * kShadeEntries;
    for (uint32_t m = 0; m < 256; ++m) {
      const uint32_t g = t.gain[l * 256 + m];
      for (uint32_t ch = 0; ch <= m; ++ch) finished[ch] = shade_channel(t, g, ch);
      if (m == 0) finished[0] = 0;  // black stays black
      for (uint32_t ch = 0; ch <= m; ++ch) table[shade_row_start(m) + ch] = static_cast<uint16_t>(finished[ch] | finished[m] << 8);
    }
  }
}

// The finished pixel of p from a level's table.
inline uint32_t shade_pixel(const uint16_t* shades, uint32_t p) {
  const uint32_t cr = (p >> 16) & 0xFF, cg = (p >> 8) & 0xFF, cb = p & 0xFF;
  const uint16_t* m = shades + shade_row_start(std::max(cr, std::max(cg, cb)));
  return (uint32_t{static_cast<uint8_t>(m[cr])} << 16) | (uint32_t{static_cast<uint8_t>(m[cg])} << 8) |
         static_cast<uint8_t>(m[cb]);
}

// One row of a few-levels profile through its finished-channel table: `in` to `out`, n pixels.
// The plain form takes runs of equal pixels from the pixel before; the vector form looks up
// eight pixels at a time with no branch per pixel, which noise-like rows need.
// `ahead`: from a pixel to the one of the next row to be worked on, whose lines the vector forms
// ask for as they go (0: none). With `stream`, out is aligned to 64 bytes and the vector forms
// write it past the caches (see pres_crt_apply).
using ShadeRow = void (*)(const uint16_t* shades, const uint32_t* in, uint32_t* out, int32_t n, ptrdiff_t ahead,
                          bool stream);

void shade_row_plain(const uint16_t* shades, const uint32_t* in, uint32_t* out, int32_t n, ptrdiff_t, bool) {
  uint32_t last_in = ~in[0], last_out = 0;
  int32_t x = 0;
  while (x < n) {
    const int32_t end = std::min(x + 8, n);
#ifdef QOR_CRT_SSE2
    // Eight pixels of a run go at once.
    if (end - x == 8) {
      const __m128i want = _mm_set1_epi32(static_cast<int32_t>(last_in));
      const __m128i a = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x)), want);
      const __m128i b = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x + 4)), want);
      if (_mm_movemask_epi8(_mm_and_si128(a, b)) == 0xFFFF) {
        const __m128i result = _mm_set1_epi32(static_cast<int32_t>(last_out));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), result);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4), result);
        x = end;
        continue;
      }
    }
#endif
    for (; x < end; ++x) {
      const uint32_t p = in[x];
      if (p != last_in) {
        last_in = p;
        last_out = shade_pixel(shades, p);
      }
      out[x] = last_out;
    }
  }
}

#ifdef QOR_CRT_X86
// Pixels a stretch: a whole row of any usual client, so each sweep reads what the one before wrote
// long after it left the store buffer, and a row pays the fixed cost of the sweeps once.
constexpr int32_t kStretch = 4096;

// Per mask of eight lanes' new pixels: the lanes of the new pixels in order (packing them), and
// each lane's place among the results it spreads from (see shade_row_avx2).
struct LaneTables {
  uint8_t pack[256][8];
  uint8_t spread[256][8];
};

const LaneTables& lane_tables() {
  static const LaneTables t = [] {
    LaneTables l{};
    for (uint32_t m = 0; m < 256; ++m) {
      uint8_t k = 0, rank = 0;
      for (uint8_t j = 0; j < 8; ++j) {
        if ((m >> j) & 1u) l.pack[m][k++] = j;
        rank = static_cast<uint8_t>(rank + ((m >> j) & 1u));
        l.spread[m][j] = static_cast<uint8_t>(rank - (m & 1u));
      }
    }
    return l;
  }();
  return t;
}

// The sixteen-pixel form's three sweeps eight pixels at a time, with tables in place of the
// instructions AVX2 lacks: the new pixels of a block are packed by a permute of the lanes its mask
// picks, and spread back by one of the places its mask gives. A block's lanes take the result
// before the block until its first new pixel, then the new pixels' results in turn: from the
// results' array at the one before the block when lane 0 holds no new pixel, else at the block's
// first, so eight entries hold every one it takes.
template <bool kStream>
__attribute__((target("avx2"))) void shade_row_avx2_to(const uint16_t* shades, const uint32_t* in, uint32_t* out,
                                                       int32_t n, ptrdiff_t ahead) {
  const LaneTables& lanes = lane_tables();
  const __m256i low = _mm256_set1_epi32(0xFF);
  const __m256i count_up = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const int* base = reinterpret_cast<const int*>(shades);
  alignas(32) uint32_t fresh[kStretch + 8];
  alignas(32) uint32_t shaded[kStretch + 24];  // [7]: the result before the stretch, then one per new pixel from [8]
  uint8_t masks[kStretch / 8];
  uint32_t last_out = 0;
  int32_t x = 0;
  while (n - x >= 8) {
    const int32_t blocks = std::min((n - x) / 8, kStretch / 8);
    int32_t count = 0;
    for (int32_t b = 0; b < blocks; ++b) {
      const uint32_t* at = in + x + 8 * b;
      if (ahead != 0 && (b & 1) == 0) __builtin_prefetch(at + ahead, 0, 2);
      const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
      // The row's first pixel is new whatever it holds.
      const __m256i left = at == in ? _mm256_blend_epi32(_mm256_permutevar8x32_epi32(p, _mm256_setr_epi32(0, 0, 1, 2, 3, 4, 5, 6)),
                                                         _mm256_set1_epi32(static_cast<int32_t>(~in[0])), 1)
                                    : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at - 1));
      const uint32_t m =
          static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(p, left)))) ^ 0xFFu;
      const __m256i pick = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(lanes.pack[m])));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(fresh + count), _mm256_permutevar8x32_epi32(p, pick));
      masks[b] = static_cast<uint8_t>(m);
      count += __builtin_popcount(m);
    }
    shaded[7] = last_out;
    for (int32_t k = 0; k < count; k += 8) {
      // Two look-ups a pixel: the two channels other than the brightest, whose own result comes
      // with the first in its entry's high byte.
      const __m256i used = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - k), count_up);
      const __m256i p = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(fresh + k)), used);
      const __m256i r = _mm256_and_si256(_mm256_srli_epi32(p, 16), low);
      const __m256i g = _mm256_and_si256(_mm256_srli_epi32(p, 8), low);
      const __m256i bl = _mm256_and_si256(p, low);
      const __m256i top = _mm256_max_epu32(r, _mm256_max_epu32(g, bl));
      const __m256i r_top = _mm256_cmpeq_epi32(r, top);
      const __m256i rg_top = _mm256_or_si256(r_top, _mm256_cmpeq_epi32(g, top));
      const __m256i row = _mm256_srli_epi32(_mm256_mullo_epi32(top, _mm256_add_epi32(top, _mm256_set1_epi32(1))), 1);
      const __m256i first = _mm256_blendv_epi8(r, g, r_top), second = _mm256_blendv_epi8(g, bl, rg_top);
      const __m256i zero = _mm256_setzero_si256();
      const __m256i s1 = _mm256_mask_i32gather_epi32(zero, base, _mm256_add_epi32(row, first), used, 2);
      const __m256i s2 = _mm256_mask_i32gather_epi32(zero, base, _mm256_add_epi32(row, second), used, 2);
      const __m256i v1 = _mm256_and_si256(s1, low), vt = _mm256_and_si256(_mm256_srli_epi32(s1, 8), low);
      const __m256i v2 = _mm256_and_si256(s2, low);
      // The brightest red: red's result is the top's, green's the first; green: red first, green
      // top; blue: red first, green second, blue top.
      const __m256i sr = _mm256_blendv_epi8(v1, vt, r_top);
      const __m256i sg = _mm256_blendv_epi8(_mm256_blendv_epi8(v2, vt, rg_top), v1, r_top);
      const __m256i sb = _mm256_blendv_epi8(vt, v2, rg_top);
      const __m256i result = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(sr, 16), _mm256_slli_epi32(sg, 8)), sb);
      _mm256_store_si256(reinterpret_cast<__m256i*>(shaded + 8 + k), result);
    }
    int32_t taken = 0;
    for (int32_t b = 0; b < blocks; ++b) {
      const uint32_t m = masks[b];
      uint32_t* to = out + x + 8 * b;
      if (!kStream && ahead != 0 && (b & 1) == 0) __builtin_prefetch(to + ahead, 1, 3);
      // A block without a new pixel is no case of its own: every lane takes place 0, the result
      // before. A branch on it, which rows of noise would mispredict, cost more than it saved.
      const __m256i results = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(shaded + taken + 7 + (m & 1u)));
      const __m256i place = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(lanes.spread[m])));
      const __m256i pixels = _mm256_permutevar8x32_epi32(results, place);
      if (kStream) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to), pixels);
      } else {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), pixels);
      }
      taken += __builtin_popcount(m);
    }
    last_out = shaded[taken + 7];
    x += 8 * blocks;
  }
  if (x < n) shade_row_plain(shades, in + x, out + x, n - x, 0, false);
}

__attribute__((target("avx2"))) void shade_row_avx2(const uint16_t* shades, const uint32_t* in, uint32_t* out, int32_t n,
                                                    ptrdiff_t ahead, bool stream) {
  (stream ? shade_row_avx2_to<true> : shade_row_avx2_to<false>)(shades, in, out, n, ahead);
}

#if !defined(__clang__)
// GCC 12 takes the undefined inputs inside the AVX-512 intrinsics for uninitialised values.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
template <bool kStream>
__attribute__((target("avx512f"))) inline void store_512(uint32_t* at, __m512i pixels) {
  if (kStream) {
    _mm512_stream_si512(reinterpret_cast<__m512i*>(at), pixels);
  } else {
    _mm512_storeu_si512(at, pixels);
  }
}

// Sixteen pixels at a time in three sweeps over stretches of a row: the pixels that differ from
// their left neighbour are packed together, looked up by gathers with every lane in use, and
// spread back, each pixel taking the result of the nearest new one at or left of it. A scaled
// picture repeats most pixels, so the look-ups cost a fraction of the row whatever the pixels
// are, and no sweep branches on them.
template <bool kStream>
__attribute__((target("avx512f,avx512vpopcntdq"))) void shade_row_512_to(const uint16_t* shades, const uint32_t* in,
                                                                          uint32_t* out, int32_t n, ptrdiff_t ahead) {
  const __m512i low = _mm512_set1_epi32(0xFF), zero = _mm512_setzero_si512();
  // Lane j keeps the mask bits of lanes 0 .. j: from the block's first new pixel on, its count of
  // new pixels less one is its place among the block's results.
  const __m512i upto = _mm512_set_epi32(0xFFFF, 0x7FFF, 0x3FFF, 0x1FFF, 0xFFF, 0x7FF, 0x3FF, 0x1FF, 0xFF, 0x7F, 0x3F,
                                        0x1F, 0xF, 0x7, 0x3, 0x1);
  const __m512i one = _mm512_set1_epi32(1);
  const int* base = reinterpret_cast<const int*>(shades);
  alignas(64) uint32_t fresh[kStretch + 16];
  alignas(64) uint32_t shaded[kStretch + 48];  // [15]: the result before the stretch, then one per new pixel from [16]
  uint16_t masks[kStretch / 16];
  __m512i before_in = _mm512_set1_epi32(static_cast<int32_t>(~in[0]));
  uint32_t last_out = 0;
  int32_t x = 0;
  while (n - x >= 16) {
    const int32_t blocks = std::min((n - x) / 16, kStretch / 16);
    int32_t count = 0;
    for (int32_t b = 0; b < blocks; ++b) {
      if (ahead != 0) __builtin_prefetch(in + x + 16 * b + ahead, 0, 2);
      const __m512i p = _mm512_loadu_si512(in + x + 16 * b);
      const __mmask16 m = _mm512_cmpneq_epi32_mask(p, _mm512_alignr_epi32(p, before_in, 15));
      before_in = p;
      _mm512_storeu_si512(fresh + count, _mm512_maskz_compress_epi32(m, p));
      masks[b] = m;
      count += __builtin_popcount(m);
    }
    shaded[15] = last_out;
    for (int32_t k = 0; k < count; k += 16) {
      // Two look-ups a pixel, as in the eight-pixel form.
      const __mmask16 used = count - k >= 16 ? __mmask16(0xFFFF) : static_cast<__mmask16>((1u << (count - k)) - 1u);
      const __m512i p = _mm512_maskz_loadu_epi32(used, fresh + k);
      const __m512i r = _mm512_and_si512(_mm512_srli_epi32(p, 16), low);
      const __m512i g = _mm512_and_si512(_mm512_srli_epi32(p, 8), low);
      const __m512i bl = _mm512_and_si512(p, low);
      const __m512i top = _mm512_max_epu32(r, _mm512_max_epu32(g, bl));
      const __mmask16 r_top = _mm512_cmpeq_epi32_mask(r, top);
      const __mmask16 rg_top = static_cast<__mmask16>(r_top | _mm512_cmpeq_epi32_mask(g, top));
      const __m512i row = _mm512_srli_epi32(_mm512_mullo_epi32(top, _mm512_add_epi32(top, one)), 1);
      const __m512i first = _mm512_mask_mov_epi32(r, r_top, g), second = _mm512_mask_mov_epi32(g, rg_top, bl);
      const __m512i s1 = _mm512_mask_i32gather_epi32(zero, used, _mm512_add_epi32(row, first), base, 2);
      const __m512i s2 = _mm512_mask_i32gather_epi32(zero, used, _mm512_add_epi32(row, second), base, 2);
      const __m512i v1 = _mm512_and_si512(s1, low), vt = _mm512_and_si512(_mm512_srli_epi32(s1, 8), low);
      const __m512i v2 = _mm512_and_si512(s2, low);
      const __m512i sr = _mm512_mask_mov_epi32(v1, r_top, vt);
      const __m512i sg = _mm512_mask_mov_epi32(_mm512_mask_mov_epi32(v2, rg_top, vt), r_top, v1);
      const __m512i sb = _mm512_mask_mov_epi32(vt, rg_top, v2);
      const __m512i result = _mm512_or_si512(_mm512_or_si512(_mm512_slli_epi32(sr, 16), _mm512_slli_epi32(sg, 8)), sb);
      _mm512_store_si512(shaded + 16 + k, result);
    }
    int32_t taken = 0;
    for (int32_t b = 0; b < blocks; ++b) {
      const __mmask16 m = masks[b];
      if (!kStream && ahead != 0) __builtin_prefetch(out + x + 16 * b + ahead, 1, 3);
      if (m == 0) {  // most blocks of a scaled picture: the result before, throughout
        store_512<kStream>(out + x + 16 * b, _mm512_set1_epi32(static_cast<int32_t>(shaded[taken + 15])));
        continue;
      }
      // Lanes from the block's first new pixel on take theirs; those before it, the result before.
      const __m512i at = _mm512_sub_epi32(_mm512_popcnt_epi32(_mm512_and_si512(_mm512_set1_epi32(m), upto)), one);
      const __mmask16 from_first = static_cast<__mmask16>(-(m & -m));
      store_512<kStream>(out + x + 16 * b,
                          _mm512_mask_permutexvar_epi32(_mm512_set1_epi32(static_cast<int32_t>(shaded[taken + 15])), from_first,
                                                        at, _mm512_loadu_si512(shaded + taken + 16)));
      taken += __builtin_popcount(m);
    }
    last_out = shaded[taken + 15];
    x += 16 * blocks;
  }
  if (x < n) shade_row_plain(shades, in + x, out + x, n - x, 0, false);
}

__attribute__((target("avx512f,avx512vpopcntdq"))) void shade_row_512(const uint16_t* shades, const uint32_t* in,
                                                                       uint32_t* out, int32_t n, ptrdiff_t ahead,
                                                                       bool stream) {
  (stream ? shade_row_512_to<true> : shade_row_512_to<false>)(shades, in, out, n, ahead);
}
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#endif

// Pixels copied unchanged into the frame; with `stream`, past the caches from the first 64-byte
// line on, as the shaded ones are.
void copy_unchanged(const uint32_t* from, uint32_t* to, int32_t n, bool stream) {
#ifdef QOR_CRT_SSE2
  if (stream) {
    const int32_t head = std::min(n, static_cast<int32_t>((64 - (reinterpret_cast<uintptr_t>(to) & 63)) % 64 / 4));
    std::memcpy(to, from, sizeof(uint32_t) * static_cast<size_t>(head));
    int32_t x = head;
    for (; n - x >= 16; x += 16) {
      for (int32_t k = 0; k < 16; k += 4) {
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + x + k), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x + k)));
      }
    }
    std::memcpy(to + x, from + x, sizeof(uint32_t) * static_cast<size_t>(n - x));
    return;
  }
#else
  (void)stream;
#endif
  std::memcpy(to, from, sizeof(uint32_t) * static_cast<size_t>(n));
}

// AVX-512 F with the per-lane bit counts.
bool has_avx512_popcount() {
#ifdef QOR_CRT_X86
  unsigned ebx = 0, ecx = 0;
  return pres_cpu_detail::leaf7_with_state(0xE6u, &ebx, &ecx) && ((ebx >> 16) & 1u) != 0 && ((ecx >> 14) & 1u) != 0;
#else
  return false;
#endif
}

ShadeRow shade_row_of_path(int32_t path) {
#ifdef QOR_CRT_X86
  if (path >= kCrtAvx512 && has_avx512_popcount()) return shade_row_512;
  if (path >= kCrtAvx2 && pres_cpu_has_avx2()) return shade_row_avx2;
#else
  (void)path;
#endif
  return shade_row_plain;
}

ShadeRow best_shade_row() { return shade_row_of_path(kCrtAvx512); }

std::atomic<ShadeRow> g_shade_row{nullptr};

ShadeRow shade_row_in_force() {
  ShadeRow f = g_shade_row.load(std::memory_order_relaxed);
  if (f == nullptr) {
    f = best_shade_row();
    g_shade_row.store(f, std::memory_order_relaxed);
  }
  return f;
}

// Asks for the lines of the next row to read and to write while this one is worked on: a frame
// is larger than the caches, and the look-ups leave the loads and stores too few to keep enough
// of its lines on their way. The lines come into the second-level cache (locality 2), as the
// vector look-ups' own requests do: asked into the first, they took the places of the loads the
// row itself waits for, measured 3 to 9 % slower.
void prefetch_next_row(const uint32_t* in, const uint32_t* out, int32_t n) {
  const char* p = reinterpret_cast<const char*>(in);
  const char* q = reinterpret_cast<const char*>(out);
  for (int32_t i = 0; i < n * 4; i += 64) {
    __builtin_prefetch(p + i, 0, 2);
    __builtin_prefetch(q + i, 1, 2);
  }
}

}  // namespace

void pres_crt_tables(const uint16_t** to_linear, const uint8_t** to_display, const uint32_t** gain) {
  const CrtTables& t = tables();
  *to_linear = t.to_linear;
  *to_display = t.to_display;
  *gain = t.gain;
}

void pres_crt_free(CrtScanlines* c) {
  host_free(c->profile);
  host_free(c->shades);
  *c = CrtScanlines{};
}

void pres_crt_setup(CrtScanlines* c, const ViewMapping* m, int32_t width_param, int32_t lines, int32_t rows) {
  pres_crt_free(c);
  tables();
  c->view = *m;
  c->width_param = std::max(width_param, 1);
  c->lines = std::max(lines, 1);
  c->rows = rows < 1 ? m->out_h : rows;
  const int64_t r = c->rows, l = c->lines;
  // 2.25 or more rows per scanline, or 1.4 up to 1.75, draw real profiles; other ratios
  // alternate between centre and gap rows, which keeps them from beating.
  c->alternate = (4 * r >= 9 * l || (5 * r >= 7 * l && 4 * r < 7 * l)) ? 0 : 1;
  const int32_t n = std::max(m->out_h, 1);
  c->profile = static_cast<uint8_t*>(host_calloc(static_cast<uint64_t>(n)));
  for (int32_t i = 0; i < n; ++i) {
    double d;
    if (c->alternate) {
      d = (i % 2 == 0) ? 0.0 : 0.5;
    } else {
      const double centre = static_cast<double>(c->lines) * (i + 0.5) / c->rows;
      d = std::fabs(centre - (std::floor(centre) + 0.5));
    }
    const double level = std::floor(0.5 + 255.0 * std::min(1.0, bump((1.0 - d) * 0.65) + bump(d * 0.65)));
    c->profile[i] = static_cast<uint8_t>(level);
  }
  make_shades(c);
  c->prepared = 1;
}

void pres_crt_clip(const CrtScanlines* c, const Rect* r, Rect* out) {
  Rect u = *r;
  if (c->prepared) host_rect_clip(&u, c->view.client_w, c->view.client_h);
  if (!c->prepared || host_rect_empty(&u)) u = Rect{0, 0, 0, 0};
  *out = u;
}

int32_t pres_crt_level_at(const CrtScanlines* c, int32_t row) {
  if (!c->prepared || row < 0 || row >= c->view.out_h) return -1;
  return c->profile[row];
}

void pres_crt_apply(const CrtScanlines* c, const uint32_t* src, uint32_t* dst, const Rect* r) {
  Rect u{};
  pres_crt_clip(c, r, &u);
  if (host_rect_empty(&u)) return;
  const CrtTables& t = tables();
  const ViewMapping& v = c->view;
  const int32_t w = v.client_w;
  const int32_t px0 = std::max(u.x0, v.out_x), px1 = std::min(u.x1, v.out_x + v.out_w);
  const size_t span_bytes = sizeof(uint32_t) * static_cast<size_t>(std::max(px1 - px0, 0));
  // The last row drawn at each level: a scaled picture repeats its rows, and a row equal in the
  // source to one drawn at the same level takes that row's result. Not when the frame is written
  // past the caches: that row would come back from memory, after its writes, slower than shading
  // the row again from the caches.
  int32_t last_row[256];
  std::fill(std::begin(last_row), std::end(last_row), -1);
  const ShadeRow shade_row = shade_row_in_force();
  const bool vector = shade_row != shade_row_plain;
  // Rectangles larger than the caches are written past them: their lines would only push out what
  // the next steps read, and lines written whole need no reading first. Smaller ones stay in the
  // caches for the present that follows.
  const bool past_caches = vector && int64_t{u.x1 - u.x0} * (u.y1 - u.y0) * 4 >= kPastCachesBytes;
  for (int32_t y = u.y0; y < u.y1; ++y) {
    const uint32_t* in = src + static_cast<ptrdiff_t>(y) * w;
    uint32_t* out = dst + static_cast<ptrdiff_t>(y) * w;
    const bool more = y + 1 < u.y1;
    const int32_t pr = y - v.out_y;
    if (pr < 0 || pr >= v.out_h || px0 >= px1) {
      if (more) prefetch_next_row(in + w + u.x0, out + w + u.x0, u.x1 - u.x0);
      copy_unchanged(in + u.x0, out + u.x0, u.x1 - u.x0, past_caches);
      continue;
    }
    copy_unchanged(in + u.x0, out + u.x0, px0 - u.x0, past_caches);
    copy_unchanged(in + px1, out + px1, u.x1 - px1, past_caches);
    const uint8_t level = c->profile[pr];
    const int32_t before = last_row[level];
    last_row[level] = y;
    const int16_t slot = c->shade_slot[level];
    // The vector look-ups ask for the next row's lines as they go, line by line: in one
    // burst at the row's start, the requests of a row outnumber what the processor keeps on their
    // way, and the row waits for them.
    const bool paced = slot >= 0 && vector;
    if (before >= 0 && !past_caches && std::memcmp(in + px0, src + static_cast<ptrdiff_t>(before) * w + px0, span_bytes) == 0) {
      if (more) prefetch_next_row(in + w + u.x0, out + w + u.x0, u.x1 - u.x0);
      std::memcpy(out + px0, dst + static_cast<ptrdiff_t>(before) * w + px0, span_bytes);
      continue;
    }
    if (more && !paced) prefetch_next_row(in + w + u.x0, out + w + u.x0, u.x1 - u.x0);
    // The columns beside the picture are not the look-ups' to ask for: the next row's copies of
    // them would wait on memory.
    if (more && paced) {
      prefetch_next_row(in + w + u.x0, out + w + u.x0, px0 - u.x0);
      prefetch_next_row(in + w + px1, out + w + px1, u.x1 - px1);
    }
    if (slot >= 0) {
      const uint16_t* shades = c->shades + static_cast<ptrdiff_t>(slot) * kShadeEntries;
      // Written past the caches from the first pixel on a 64-byte line, the ones before it alone.
      const int32_t head =
          past_caches ? std::min(px1 - px0, static_cast<int32_t>((64 - (reinterpret_cast<uintptr_t>(out + px0) & 63)) % 64 / 4))
                      : 0;
      if (head > 0) shade_row_plain(shades, in + px0, out + px0, head, 0, false);
      if (px0 + head < px1) shade_row(shades, in + px0 + head, out + px0 + head, px1 - px0 - head, more ? w : 0, past_caches);
      continue;
    }
    const uint32_t* gains = t.gain + 256 * level;
    uint32_t last_in = 0, last_out = 0;
    bool have_last = false;
    for (int32_t x = px0; x < px1; ++x) {
      const uint32_t p = in[x];
      if (have_last && p == last_in) {
        out[x] = last_out;
        continue;
      }
      const uint32_t cr = (p >> 16) & 0xFF, cg = (p >> 8) & 0xFF, cb = p & 0xFF;
      // The curves have no linear toe, so black is 55 in linear light and a full row's gain
      // would lift it to 1: black stays black, as a dark screen must.
      if ((cr | cg | cb) == 0) {
        out[x] = 0;
        last_in = p;
        last_out = 0;
        have_last = true;
        continue;
      }
      const uint32_t g = gains[std::max(cr, std::max(cg, cb))];
      const uint32_t result = (uint32_t{shade_channel(t, g, cr)} << 16) | (uint32_t{shade_channel(t, g, cg)} << 8) |
                              shade_channel(t, g, cb);
      out[x] = result;
      last_in = p;
      last_out = result;
      have_last = true;
    }
  }
#ifdef QOR_CRT_X86
  // Writes past the caches are ordered with no other: the frame is whole before anyone reads it.
  if (past_caches) _mm_sfence();
#endif
}

bool pres_crt_select_accelerated(bool wanted) { return pres_crt_select_path(wanted ? kCrtAvx512 : kCrtPlain) != kCrtPlain; }

int32_t pres_crt_select_path(int32_t widest) {
  const ShadeRow f = shade_row_of_path(widest);
  g_shade_row.store(f, std::memory_order_relaxed);
#ifdef QOR_CRT_X86
  if (f == shade_row_512) return kCrtAvx512;
  if (f == shade_row_avx2) return kCrtAvx2;
#endif
  return kCrtPlain;
}
