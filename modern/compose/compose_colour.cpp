// Blend, mix and fade, channel by channel with the compositor's rounding.
#include "modern/compose/compose_colour.h"

#include <algorithm>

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
    case kComposeBlendAdd:
      return per_channel([&](int32_t s) {
        return std::min<uint32_t>(255, channel(colour, s) + (channel(sample, s) * a + 127) / 255);
      });
    case kComposeBlendMultiply:
      return per_channel([&](int32_t s) {
        // (s - 255) x a + 65025 is never negative, so the division truncates as unsigned.
        const uint32_t m = static_cast<uint32_t>((static_cast<int32_t>(channel(sample, s)) - 255) *
                                                     static_cast<int32_t>(a) + 65025) / 255;
        return (m * channel(colour, s) + 127) / 255;
      });
    default:
      if (a == 255) return sample & 0xFFFFFFu;
      return per_channel([&](int32_t s) {
        return (channel(colour, s) * (255 - a) + channel(sample, s) * a + 127) / 255;
      });
  }
}

uint32_t compose_mix_rgb(uint32_t a, uint32_t b, int32_t weight) {
  const uint32_t w = static_cast<uint32_t>(weight);
  return per_channel([&](int32_t s) { return (channel(b, s) * w + channel(a, s) * (255 - w) + 127) / 255; });
}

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
