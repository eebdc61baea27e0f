// The scanline effect. The tables are built once for the process; each apply costs four table
// look-ups and three multiplications per pixel, and a pixel equal to its left neighbour takes
// that neighbour's result.
#include "present/pres_crt.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <mutex>

#include "host/host_api.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QOR_CRT_X86 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace {

struct CrtTables {
  uint16_t to_linear[256];
  uint8_t to_display[65536];
  uint32_t gain[256 * 256];  // also what a 4-byte read at the last to_display entries runs into
  uint32_t to_linear_wide[256];  // to_linear as 32-bit entries, for gathers
};

CrtTables* g_tables = nullptr;
std::once_flag g_tables_once;

void build_tables() {
  CrtTables* t = static_cast<CrtTables*>(host_calloc(sizeof(CrtTables)));
  for (int i = 0; i < 256; ++i) {
    const double v = std::floor(0.5 + 65535.0 * std::pow((i / 255.0 + 0.055) / 1.055, 2.4));
    t->to_linear[i] = static_cast<uint16_t>(std::clamp(v, 0.0, 65535.0));
    t->to_linear_wide[i] = t->to_linear[i];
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

// One row's pixels inside the picture, all on one level's gains.
using ShadeRow = void (*)(const CrtTables& t, const uint32_t* gains, const uint32_t* in, uint32_t* out, int32_t n);

void shade_plain(const CrtTables& t, const uint32_t* gains, const uint32_t* in, uint32_t* out, int32_t n) {
  uint32_t last_in = 0, last_out = 0;
  bool have_last = false;
  for (int32_t x = 0; x < n; ++x) {
    const uint32_t p = in[x];
    if (have_last && p == last_in) {
      out[x] = last_out;
      continue;
    }
    const uint32_t cr = (p >> 16) & 0xFF, cg = (p >> 8) & 0xFF, cb = p & 0xFF;
    const uint64_t g = gains[std::max(cr, std::max(cg, cb))];
    auto shade = [&](uint32_t ch) -> uint32_t {
      return t.to_display[std::min<uint64_t>((t.to_linear[ch] * g) >> 16, 65535)];
    };
    const uint32_t result = (shade(cr) << 16) | (shade(cg) << 8) | shade(cb);
    out[x] = result;
    last_in = p;
    last_out = result;
    have_last = true;
  }
}

#ifdef QOR_CRT_X86
// (linear x gain) >> 16, at most 65535, per 32-bit lane; the products need 33 bits.
__attribute__((target("avx2"))) inline __m256i scaled(__m256i linear, __m256i gain) {
  const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(linear, gain), 16);
  const __m256i odd = _mm256_slli_epi64(
      _mm256_srli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(linear, 32), _mm256_srli_epi64(gain, 32)), 16), 32);
  // Even results may carry a 17th bit into the odd half: keep 32 bits of each before the minimum.
  const __m256i joined = _mm256_blend_epi32(_mm256_and_si256(even, _mm256_set1_epi64x(0xFFFFFFFF)), odd, 0xAA);
  return _mm256_min_epu32(joined, _mm256_set1_epi32(65535));
}

__attribute__((target("avx2"))) void shade_avx2(const CrtTables& t, const uint32_t* gains, const uint32_t* in,
                                                uint32_t* out, int32_t n) {
  const __m256i low = _mm256_set1_epi32(0xFF);
  const int* linear = reinterpret_cast<const int*>(t.to_linear_wide);
  const int* gain = reinterpret_cast<const int*>(gains);
  const int* display = reinterpret_cast<const int*>(t.to_display);
  int32_t x = 0;
  for (; x + 8 <= n; x += 8) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
    const __m256i r = _mm256_and_si256(_mm256_srli_epi32(p, 16), low);
    const __m256i g = _mm256_and_si256(_mm256_srli_epi32(p, 8), low);
    const __m256i b = _mm256_and_si256(p, low);
    const __m256i k = _mm256_i32gather_epi32(gain, _mm256_max_epu32(r, _mm256_max_epu32(g, b)), 4);
    __m256i result = _mm256_setzero_si256();
    const __m256i channels[3] = {r, g, b};
    for (int c = 0; c < 3; ++c) {
      const __m256i lin = _mm256_i32gather_epi32(linear, channels[c], 4);
      // A 4-byte read at each display byte, of which the low byte is the entry.
      const __m256i d = _mm256_and_si256(_mm256_i32gather_epi32(display, scaled(lin, k), 1), low);
      result = _mm256_or_si256(result, _mm256_slli_epi32(d, 16 - 8 * c));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), result);
  }
  if (x < n) shade_plain(t, gains, in + x, out + x, n - x);
}

bool processor_has_avx2() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || ((ecx >> 27) & 1u) == 0) return false;
  unsigned xcr0_lo = 0, xcr0_hi = 0;
  __asm__("xgetbv" : "=a"(xcr0_lo), "=d"(xcr0_hi) : "c"(0));
  if ((xcr0_lo & 0x6u) != 0x6u) return false;
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  return ((ebx >> 5) & 1u) != 0;
}
#endif

ShadeRow best_shade() {
#ifdef QOR_CRT_X86
  if (processor_has_avx2()) return shade_avx2;
#endif
  return shade_plain;
}

std::atomic<ShadeRow> g_shade{nullptr};

}  // namespace

bool pres_crt_select_accelerated(bool wanted) {
  const ShadeRow r = wanted ? best_shade() : shade_plain;
  g_shade.store(r, std::memory_order_relaxed);
  return r != shade_plain;
}

void pres_crt_tables(const uint16_t** to_linear, const uint8_t** to_display, const uint32_t** gain) {
  const CrtTables& t = tables();
  *to_linear = t.to_linear;
  *to_display = t.to_display;
  *gain = t.gain;
}

void pres_crt_free(CrtScanlines* c) {
  host_free(c->profile);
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
  for (int32_t y = u.y0; y < u.y1; ++y) {
    const uint32_t* in = src + static_cast<ptrdiff_t>(y) * w;
    uint32_t* out = dst + static_cast<ptrdiff_t>(y) * w;
    const int32_t pr = y - v.out_y;
    if (pr < 0 || pr >= v.out_h || px0 >= px1) {
      std::memcpy(out + u.x0, in + u.x0, sizeof(uint32_t) * static_cast<size_t>(u.x1 - u.x0));
      continue;
    }
    std::memcpy(out + u.x0, in + u.x0, sizeof(uint32_t) * static_cast<size_t>(px0 - u.x0));
    std::memcpy(out + px1, in + px1, sizeof(uint32_t) * static_cast<size_t>(u.x1 - px1));
    ShadeRow shade = g_shade.load(std::memory_order_relaxed);
    if (shade == nullptr) {
      shade = best_shade();
      g_shade.store(shade, std::memory_order_relaxed);
    }
    shade(t, t.gain + 256 * c->profile[pr], in + px0, out + px0, px1 - px0);
  }
}
