// The asset samplers every layer calls for every asset pixel it produces: the area sampler, which
// averages up to 4 x 4 bilinear samples over an output pixel's footprint and memoises them in a
// table shared by all threads, and the masked sampler, which leaves a mask's pixels out of the
// average. Also the reduced variant of a terrain cell for a footprint, and two roundings.
#pragma once
#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A mask plane with the bounding box [x0, x1) x [y0, y1) of its non-zero bytes (255 fully masked).
struct ComposeMask {
  const uint8_t* plane;
  int32_t width, height;
  int32_t x0, y0, x1, y1;
};

// One slot of the area sampler's memo. Pool threads read and store slots without a lock: every
// word is accessed atomically and the sequence word is odd while a store is under way, so a
// reader that saw it odd or changed takes a miss. A miss only recomputes the same colour, so
// every answer is the one the striped locks would give, without their traffic between cores.
struct SampleMemoEntry {
  uint32_t sequence;
  uint32_t stamp;   // pack image generation + 1 when stored; 0 in a slot never used
  uint32_t result;
  uint32_t unused;
  uint64_t key[5];  // the source pixel pointer (the image's identity), then x, y, step_x, step_y as bits
};
inline constexpr uint32_t kSampleMemoEntries = 1u << 20;

// Samples per axis of a footprint: 1 up to 1.5 and for a footprint that is not finite, 4 above 4,
// else rounded half up.
int32_t compose_sample_taps(double step);
// Bilinear at (x - 0.5, y - 0.5), coordinates clamped into the image, channels rounded.
uint32_t compose_sample_bilinear(const uint32_t* pixels, int32_t width, int32_t height, double x, double y);

// The bilinear sample in its two halves, for callers that meet one row or one column many times:
// an axis's two pixels and the second one's weight at a position (x - 0.5), clamped into 0 .. size
// - 1, and the colour between the four corners of two axes. compose_sample_bilinear is the one
// made of the other, so an axis kept for a row answers exactly as a sample taken afresh.
struct ComposeSampleAxis {
  int32_t a, b;
  double f;
};
inline ComposeSampleAxis compose_sample_axis(double u, int32_t size) {
  // A position far outside (or not a number) is first brought near the image: no finite answer changes.
  if (!(u >= -1.0)) u = -1.0;
  if (u > size) u = size;
  const double fl = std::floor(u);
  const int32_t i = static_cast<int32_t>(fl);
  // Raised to 0, then lowered to size - 1 (as std::clamp, written out for the checked build).
  const auto within = [size](int32_t v) {
    const int32_t above = v < 0 ? 0 : v;
    return size - 1 < above ? size - 1 : above;
  };
  return ComposeSampleAxis{within(i), within(i + 1), u - fl};
}

// The bilinear sample's channels in two lanes of two (blue with green, red with alpha), each
// channel interpolated along x, then along y, and rounded half up; every lane's operations are the
// scalar form's in its order, so that both give the same answer to the bit. In its halves for
// callers that meet one image row at one column axis again: the row's channels between the axis's
// two pixels, and the colour between two rows' channels.
#if defined(__SSE2__)
struct ComposeSampleLanes {
  __m128d low, high;
};
[[gnu::always_inline]] inline ComposeSampleLanes compose_sample_across(const uint32_t* row, ComposeSampleAxis cx) {
  // The bytes widened and converted two at a time, where the compiler converts them one by one.
  const __m128i zero = _mm_setzero_si128();
  const auto lanes = [zero](uint32_t p) {
    const __m128i c = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p)), zero), zero);
    return ComposeSampleLanes{_mm_cvtepi32_pd(c), _mm_cvtepi32_pd(_mm_shuffle_epi32(c, 0x0E))};
  };
  const ComposeSampleLanes a = lanes(row[cx.a]), b = lanes(row[cx.b]);
  const __m128d wgx = _mm_set1_pd(1 - cx.f), wfx = _mm_set1_pd(cx.f);
  return ComposeSampleLanes{_mm_add_pd(_mm_mul_pd(a.low, wgx), _mm_mul_pd(b.low, wfx)),
                            _mm_add_pd(_mm_mul_pd(a.high, wgx), _mm_mul_pd(b.high, wfx))};
}
[[gnu::always_inline]] inline uint32_t compose_sample_down(ComposeSampleLanes top, ComposeSampleLanes bottom,
                                                           ComposeSampleAxis cy) {
  const __m128d wgy = _mm_set1_pd(1 - cy.f), wfy = _mm_set1_pd(cy.f), half = _mm_set1_pd(0.5);
  const auto mix = [&](__m128d t, __m128d b) {
    return _mm_cvttpd_epi32(_mm_add_pd(_mm_add_pd(_mm_mul_pd(t, wgy), _mm_mul_pd(b, wfy)), half));
  };
  const __m128i low = mix(top.low, bottom.low), high = mix(top.high, bottom.high);
  // Every channel lies within 0 .. 255, so the narrowing packs keep it as it is.
  const __m128i zero = _mm_setzero_si128();
  const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(_mm_unpacklo_epi64(low, high), zero), zero);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
}
#else
struct ComposeSampleLanes {
  using Pair = double __attribute__((vector_size(16)));
  Pair low, high;
};
inline ComposeSampleLanes compose_sample_across(const uint32_t* row, ComposeSampleAxis cx) {
  using Pair = ComposeSampleLanes::Pair;
  const auto pair = [](uint32_t p, int32_t shift) {
    return Pair{double((p >> shift) & 255), double((p >> (shift + 8)) & 255)};
  };
  const uint32_t a = row[cx.a], b = row[cx.b];
  const double fx = cx.f, gx = 1 - cx.f;
  return ComposeSampleLanes{pair(a, 0) * gx + pair(b, 0) * fx, pair(a, 16) * gx + pair(b, 16) * fx};
}
inline uint32_t compose_sample_down(ComposeSampleLanes top, ComposeSampleLanes bottom, ComposeSampleAxis cy) {
  const double fy = cy.f, gy = 1 - cy.f;
  const auto v_low = top.low * gy + bottom.low * fy + 0.5, v_high = top.high * gy + bottom.high * fy + 0.5;
  return static_cast<uint32_t>(v_low[0]) | static_cast<uint32_t>(v_low[1]) << 8 |
         static_cast<uint32_t>(v_high[0]) << 16 | static_cast<uint32_t>(v_high[1]) << 24;
}
#endif

inline uint32_t compose_sample_corners(const uint32_t* pixels, int32_t width, ComposeSampleAxis cx,
                                       ComposeSampleAxis cy) {
  return compose_sample_down(compose_sample_across(pixels + int64_t{cy.a} * width, cx),
                             compose_sample_across(pixels + int64_t{cy.b} * width, cx), cy);
}

// An area sample in its parts, for callers that keep one axis's taps for a row: the axes of the
// taps along one axis of a footprint of step at v (taps of compose_sample_taps(step)), and the
// average of the bilinear samples at every pair of two axes' taps, rows outer, channels summed in
// f64 and rounded half up. compose_sample_area is made of them.
void compose_sample_tap_axes(double v, double step, int32_t taps, int32_t size, ComposeSampleAxis* axes);
uint32_t compose_sample_tap_average(const uint32_t* pixels, int32_t width, const ComposeSampleAxis* xs, int32_t nx,
                                    const ComposeSampleAxis* ys, int32_t ny);

// The same one channel at a time: the reference the four-lane form above answers exactly as.
uint32_t compose_sample_bilinear_scalar(const uint32_t* pixels, int32_t width, int32_t height, double x, double y);
uint32_t compose_sample_area(const uint32_t* pixels, int32_t width, int32_t height, double x, double y, double step_x,
                             double step_y);
uint32_t compose_sample_masked(const uint32_t* pixels, int32_t width, int32_t height, const ComposeMask* mask,
                               double x, double y, double step_x, double step_y);
// The memo's hash of a key (its slot is h & 0xFFFFF) and the slot itself (null before first use).
uint64_t compose_sample_memo_hash(const uint32_t* pixels, double x, double y, double step_x, double step_y);
SampleMemoEntry* compose_sample_memo_slot(uint64_t hash);
void compose_sample_memo_key(const uint32_t* pixels, double x, double y, double step_x, double step_y,
                             uint64_t key[5]);
// 1 with the stored colour when the slot holds the key at the stamp, else 0.
int32_t compose_sample_memo_read(SampleMemoEntry* slot, const uint64_t key[5], uint32_t stamp, uint32_t* result);
// Overwrites the slot; a store that meets another under way is left out (that one wins).
void compose_sample_memo_write(SampleMemoEntry* slot, const uint64_t key[5], uint32_t stamp, uint32_t result);
void compose_sample_memo_free();

int32_t compose_scale_levels(int32_t cell_size);
// The reduced variant for a footprint of the full cell's pixels per output pixel.
int32_t compose_scale_step(int32_t levels, double footprint);
double compose_ceil(double v);
double compose_floor(double v);

// compose_sample's own variables in the compositor's record (compose_record.h).
struct ComposeSampleOwn {
  // Made by whichever band first needs it: pool threads may meet there, so it is made once under a
  // lock and published with release order.
  std::atomic<SampleMemoEntry*> sample_memo{nullptr};
  std::mutex sample_memo_making{};
};
