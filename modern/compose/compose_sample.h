// The asset samplers every layer calls for every asset pixel it produces: the area sampler, which
// averages up to 4 x 4 bilinear samples over an output pixel's footprint and memoises them in a
// table shared by all threads, and the masked sampler, which leaves a mask's pixels out of the
// average. Also the reduced variant of a terrain cell for a footprint, and two roundings.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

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
