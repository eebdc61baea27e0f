// Blend, mix and fade, channel by channel with the compositor's rounding.
#include "modern/compose/compose_colour.h"

#include <algorithm>
#include <atomic>

#include "present/pres_cpu.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Lays ARGB samples over 0x00RRGGBB colours and offers the related mix, fade and multiply, in
// integer arithmetic on one channel at a time. compose_blend defines the result for a pixel.
// compose_blend_span gives the same result for a run of pixels through a routine that
// colour_span_best picks on first use and g_colour_span keeps for later calls. The AVX2 routine
// takes eight pixels per step and hands the rest to the plain loop, so a change to a blend formula
// has to be made in both.
#define QOR_COLOUR_X86 1
#include <immintrin.h>
#endif

namespace {

uint32_t channel(uint32_t c, int32_t shift) { return (c >> shift) & 0xFFu; }

template <typename F>
uint32_t per_channel(F f) {
  return f(16) << 16 | f(8) << 8 | f(0);
}

}  // namespace

uint32_t compose_blend(uint32_t sample, uint32_t colour, int32_t mode) {
  const uint32_t a = sample >> 24;
  switch (mode) {
    case kComposeBlendOpaque:
      return sample & 0xFFFFFFu;
    // The sum is capped at 255, so a channel can't carry into its neighbour. Colour 200 with
    // sample 100 at alpha 128 adds (12800 + 127) / 255 = 50 and gives 250.
    case kComposeBlendAdd:
      return per_channel([&](int32_t s) {
        return std::min<uint32_t>(255, channel(colour, s) + (channel(sample, s) * a + 127) / 255);
      });
    // Alpha fades the factor towards 255, which leaves the colour alone: at alpha 0 m is 255 and
    // the channel comes back unchanged, at alpha 255 m is the sample itself.
    case kComposeBlendMultiply:
      return per_channel([&](int32_t s) {
        // (s - 255) x a + 65025 is never negative, so the division truncates as unsigned.
        const uint32_t m = static_cast<uint32_t>((static_cast<int32_t>(channel(sample, s)) - 255) *
                                                     static_cast<int32_t>(a) + 65025) / 255;
        return (m * channel(colour, s) + 127) / 255;
      });
    default:
      // A shortcut only: at alpha 255 the formula below also gives the sample back.
      if (a == 255) return sample & 0xFFFFFFu;
      return per_channel([&](int32_t s) {
        return (channel(colour, s) * (255 - a) + channel(sample, s) * a + 127) / 255;
      });
  }
}

// The weight must lie in 0 to 255, since 255 - w is unsigned. 0 gives a and 255 gives b.
uint32_t compose_mix_rgb(uint32_t a, uint32_t b, int32_t weight) {
  const uint32_t w = static_cast<uint32_t>(weight);
  return per_channel([&](int32_t s) { return (channel(b, s) * w + channel(a, s) * (255 - w) + 127) / 255; });
}

// Each channel is pulled towards the brightness l by 216 parts in 256, then darkened by 190 / 256.
// White has l = 255, stays 255 after the pull and ends at (255 x 190 + 128) >> 8 = 189.
uint32_t compose_fade(uint32_t colour) {
  const uint32_t l = (77 * channel(colour, 16) + 150 * channel(colour, 8) + 29 * channel(colour, 0)) >> 8;
  return (colour & 0xFF000000u) |
         per_channel([&](int32_t s) { return (((216 * l + 40 * channel(colour, s)) >> 8) * 190 + 128) >> 8; });
}

uint32_t compose_colour_multiply(uint32_t a, uint32_t b) {
  uint32_t out = 0;
  for (int32_t shift = 0; shift <= 16; shift += 8) out |= (((a >> shift & 0xFF) * (b >> shift & 0xFF) + 127) / 255) << shift;
  return out;
}

namespace {

void colour_span_plain(const uint32_t* samples, const uint32_t* colours, uint32_t* out, int32_t count, int32_t mode) {
  for (int32_t i = 0; i < count; ++i) out[i] = compose_blend(samples[i], colours[i], mode);
}

#ifdef QOR_COLOUR_X86
// v / 255 for every 16-bit v up to 65534, the largest sum below being 65152.
__attribute__((target("avx2"))) inline __m256i colour_div255(__m256i v) {
  // Adding 1 and v >> 8 before the shift stands in for the division: 65152 + 1 + 254 = 65407 still
  // fits the word and gives 255, as 65152 / 255 does.
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(v, _mm256_set1_epi16(1)), _mm256_srli_epi16(v, 8)), 8);
}

// Four pixels' channels as 16-bit words (s samples, c colours) of one mode; the alpha words come out
// as anything and are masked by the caller.
__attribute__((target("avx2"))) inline __m256i colour_words(__m256i s, __m256i c, int32_t mode) {
  // Copies each pixel's alpha, the highest of its four words, over all four, so one multiply
  // weights every channel.
  const __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
  const __m256i full = _mm256_set1_epi16(255), half = _mm256_set1_epi16(127);
  if (mode == kComposeBlendAdd)
    return _mm256_add_epi16(c, colour_div255(_mm256_add_epi16(_mm256_mullo_epi16(s, a), half)));
  if (mode == kComposeBlendMultiply) {
    // 65025 doesn't fit a signed word, but the arithmetic wraps at 16 bits and a x (255 - s) is at
    // most 65025, so the difference is right when read as unsigned.
    const __m256i m = colour_div255(
        _mm256_sub_epi16(_mm256_set1_epi16(static_cast<int16_t>(65025)), _mm256_mullo_epi16(a, _mm256_sub_epi16(full, s))));
    return colour_div255(_mm256_add_epi16(_mm256_mullo_epi16(m, c), half));
  }
  // Normal: at alpha 255 the sum is 255 x the sample, which the division gives back exactly.
  const __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(c, _mm256_sub_epi16(full, a)), _mm256_mullo_epi16(s, a));
  return colour_div255(_mm256_add_epi16(sum, half));
}

__attribute__((target("avx2"))) void colour_span_avx2(const uint32_t* samples, const uint32_t* colours, uint32_t* out,
                                                     int32_t count, int32_t mode) {
  const __m256i rgb = _mm256_set1_epi32(0x00FFFFFF), zero = _mm256_setzero_si256();
  int32_t i = 0;
  if (mode == kComposeBlendOpaque) {
    for (; i + 8 <= count; i += 8) {
      const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + i));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_and_si256(s, rgb));
    }
  } else {
    // Unknown modes become normal, matching the default case of compose_blend.
    const int32_t m = mode == kComposeBlendAdd || mode == kComposeBlendMultiply ? mode : kComposeBlendNormal;
    for (; i + 8 <= count; i += 8) {
      const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(samples + i));
      const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colours + i));
      // Unpacking and packing both work within 128-bit halves, so the pixels come back in their
      // first order.
      const __m256i lo = colour_words(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(c, zero), m);
      const __m256i hi = colour_words(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(c, zero), m);
      // Added channels above 255 saturate in the packing, which is the cap.
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_and_si256(_mm256_packus_epi16(lo, hi), rgb));
    }
  }
  // The last 0 to 7 pixels, or the whole span when it is shorter than eight.
  colour_span_plain(samples + i, colours + i, out + i, count - i, mode);
}
#endif

using ColourSpanRoutine = void (*)(const uint32_t*, const uint32_t*, uint32_t*, int32_t, int32_t);

ColourSpanRoutine colour_span_best() {
#ifdef QOR_COLOUR_X86
  if (pres_cpu_has_avx2()) return colour_span_avx2;
#endif
  return colour_span_plain;
}

// Null until the first span or an explicit choice. Threads that find it null together work out the
// same routine, so relaxed order is enough.
std::atomic<ColourSpanRoutine> g_colour_span{nullptr};

}  // namespace

void compose_blend_span(const uint32_t* samples, const uint32_t* colours, uint32_t* out, int32_t count, int32_t mode) {
  ColourSpanRoutine r = g_colour_span.load(std::memory_order_relaxed);
  if (r == nullptr) {
    r = colour_span_best();
    g_colour_span.store(r, std::memory_order_relaxed);
  }
  r(samples, colours, out, count, mode);
}

// Also returns false when the vector path is wanted but the processor lacks AVX2. The choice
// applies to later span calls.
bool compose_blend_select_accelerated(bool wanted) {
  const ColourSpanRoutine r = wanted ? colour_span_best() : colour_span_plain;
  g_colour_span.store(r, std::memory_order_relaxed);
  return r != colour_span_plain;
}
