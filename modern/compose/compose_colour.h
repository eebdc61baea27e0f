// The small colour routines every layer shares: a layer result laid over a colour by its blend
// mode, a weighted mix of two colours and the faded look. Colours are 0x00RRGGBB, samples ARGB.
#pragma once
#include <cstdint>

// Blend modes of a layer result.
inline constexpr int32_t kComposeBlendNormal = 0;
inline constexpr int32_t kComposeBlendOpaque = 1;
inline constexpr int32_t kComposeBlendAdd = 2;
inline constexpr int32_t kComposeBlendMultiply = 3;

uint32_t compose_blend(uint32_t sample, uint32_t colour, int32_t mode);
// compose_blend of count samples of one mode over their colours, into out.
void compose_blend_span(const uint32_t* samples, const uint32_t* colours, uint32_t* out, int32_t count, int32_t mode);
// Chooses the AVX2 span blend (when the processor has it) or the plain loop; returns whether the
// vector path is now in use. Tests and benchmarks switch to compare them.
bool compose_blend_select_accelerated(bool wanted);
// Each channel (b x weight + a x (255 - weight) + 127) / 255.
uint32_t compose_mix_rgb(uint32_t a, uint32_t b, int32_t weight);
// The washed-out look; the top byte is kept.
uint32_t compose_fade(uint32_t colour);
// (77 R + 150 G + 29 B) >> 8 of 0xRRGGBB, the brightness every comparison of the compositor uses.
inline uint32_t compose_luminance(uint32_t c) {
  return (77 * (c >> 16 & 0xFF) + 150 * (c >> 8 & 0xFF) + 29 * (c & 0xFF)) >> 8;
}
// Per channel (a x b + 127) / 255; the top byte is 0.
uint32_t compose_colour_multiply(uint32_t a, uint32_t b);
