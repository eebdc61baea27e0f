// The area and masked samplers. Two threads may compute one memo entry at once and either store
// may win: both hold the same colour. Positions and footprints that are not finite (a pack scale of
// infinity or NaN) are clamped before any conversion to an integer.
#include "modern/compose/compose_sample.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <mutex>

#include "host/host_api.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/pack/pack_routines.h"

namespace {

// Makes the shared table on first use. The acquire load pairs with the release store below, so a
// thread that sees the pointer also sees the zeroed slots behind it, and later calls take no lock.
SampleMemoEntry* sample_memo() {
  ComposeRecord& rec = compose_self();
  SampleMemoEntry* memo = rec.sample_memo.load(std::memory_order_acquire);
  if (memo != nullptr) return memo;
  std::lock_guard<std::mutex> lk(rec.sample_memo_making);
  // Looked at again under the lock, since another thread may have made the table while this one
  // waited. The mutex already orders the two, so relaxed is enough.
  memo = rec.sample_memo.load(std::memory_order_relaxed);
  if (memo == nullptr) {
    memo = static_cast<SampleMemoEntry*>(host_calloc(sizeof(SampleMemoEntry) * uint64_t{kSampleMemoEntries}));
    rec.sample_memo.store(memo, std::memory_order_release);
  }
  return memo;
}

// The multiplier is odd, so multiplying by it modulo 2^64 maps no two states to one.
constexpr uint64_t kHashStart = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kHashPrime = 0xFF51AFD7ED558CCDull;

// Offset of tap j of n across a footprint; a single tap sits at the point whatever the footprint.
double tap_offset(int32_t j, int32_t n, double step) { return n == 1 ? 0.0 : ((j + 0.5) / n - 0.5) * step; }

// v within [lo, hi], as std::clamp gives it; written out because the checked build calls std::clamp out of line
// for every corner of every sample.
int32_t within(int32_t v, int32_t lo, int32_t hi) {
  const int32_t above = v < lo ? lo : v;
  return hi < above ? hi : above;
}

// v - 1 truncated for negative v, else v truncated; plus add, within [lo, hi]. A v far outside
// (or not a number) is first brought near the range, which changes no finite answer.
int32_t floor_below_within(double v, int32_t add, int32_t lo, int32_t hi) {
  // Written as a negated test so that NaN, which fails every comparison, also lands on lo - 2 and
  // never reaches the cast.
  if (!(v >= lo - 2.0)) v = lo - 2.0;
  if (v > hi + 2.0) v = hi + 2.0;
  // For a negative whole number this is one below the floor: -1.0 gives -2. The masked sampler
  // passes lo = 0 and add = 0 or 1, where both values end at 0.
  const int32_t f = v < 0 ? static_cast<int32_t>(v - 1) : static_cast<int32_t>(v);
  return within(f + add, lo, hi);
}

// Gives atomic access to a word of a plain struct, so slots can come from a zeroing allocation
// without constructors.
template <typename T>
std::atomic_ref<T> word(T& t) {
  return std::atomic_ref<T>(t);
}

// Truncates each value, so callers add 0.5 beforehand to round. Values must stay within 0 and
// below 256, or a channel would spill into the one above it.
uint32_t pack_argb(double a, double r, double g, double b) {
  return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
         static_cast<uint32_t>(b);
}

// The average of nx x ny bilinear taps across the footprint.
uint32_t area_taps(const uint32_t* pixels, int32_t width, int32_t height, double x, double y, double step_x,
                   double step_y, int32_t nx, int32_t ny) {
  // Four entries are enough because compose_sample_taps never answers more than 4.
  ComposeSampleAxis xs[4], ys[4];
  compose_sample_tap_axes(x, step_x, nx, width, xs);
  compose_sample_tap_axes(y, step_y, ny, height, ys);
  return compose_sample_tap_average(pixels, width, xs, nx, ys, ny);
}

}  // namespace

// Each tap sits in the middle of its equal share of the footprint: step 4 with 4 taps gives
// offsets -1.5, -0.5, 0.5 and 1.5. The 0.5 taken off turns a position into pixel index space,
// where pixel i has its centre at i + 0.5, so v = 3.5 meets pixel 3 with weight 1.
void compose_sample_tap_axes(double v, double step, int32_t taps, int32_t size, ComposeSampleAxis* axes) {
  for (int32_t i = 0; i < taps; ++i) axes[i] = compose_sample_axis(v + tap_offset(i, taps, step) - 0.5, size);
}

// Every tap counts equally, and alpha is averaged like the colours without weighting them. Each
// tap is already rounded to bytes by compose_sample_corners, so a result is rounded twice; taking
// the taps in another form could change the last bit.
uint32_t compose_sample_tap_average(const uint32_t* pixels, int32_t width, const ComposeSampleAxis* xs, int32_t nx,
                                    const ComposeSampleAxis* ys, int32_t ny) {
  double sum[4] = {0, 0, 0, 0};
  for (int32_t i = 0; i < ny; ++i)
    for (int32_t j = 0; j < nx; ++j) {
      const uint32_t c = compose_sample_corners(pixels, width, xs[j], ys[i]);
      for (int32_t k = 0; k < 4; ++k) sum[k] += (c >> (24 - 8 * k)) & 255;
    }
  const double n = nx * ny;
  return pack_argb(sum[0] / n + 0.5, sum[1] / n + 0.5, sum[2] / n + 0.5, sum[3] / n + 0.5);
}

int32_t compose_sample_taps(double step) {
  // The finite test comes first so that infinity gives one tap rather than four. Examples: 1.5
  // gives 1, 1.6 gives 2, 2.5 gives 3.
  if (!std::isfinite(step) || step <= 1.5) return 1;
  if (step > 4) return 4;
  return static_cast<int32_t>(step + 0.5);
}

uint32_t compose_sample_bilinear_scalar(const uint32_t* pixels, int32_t width, int32_t height, double x, double y) {
  const ComposeSampleAxis cx = compose_sample_axis(x - 0.5, width);
  const ComposeSampleAxis cy = compose_sample_axis(y - 0.5, height);
  // Row times width is taken in 64 bits so that a large image cannot overflow the index. At an
  // edge both indices of an axis clamp to one pixel: x = 0 gives u = -0.5 and columns 0 and 0, so
  // the edge colour repeats.
  const uint32_t p[4] = {pixels[int64_t{cy.a} * width + cx.a], pixels[int64_t{cy.a} * width + cx.b],
                         pixels[int64_t{cy.b} * width + cx.a], pixels[int64_t{cy.b} * width + cx.b]};
  uint32_t out = 0;
  for (int32_t shift = 0; shift < 32; shift += 8) {
    const double c00 = (p[0] >> shift) & 255, c01 = (p[1] >> shift) & 255;
    const double c10 = (p[2] >> shift) & 255, c11 = (p[3] >> shift) & 255;
    const double top = c00 * (1 - cx.f) + c01 * cx.f;
    const double bottom = c10 * (1 - cx.f) + c11 * cx.f;
    out |= static_cast<uint32_t>(top * (1 - cy.f) + bottom * cy.f + 0.5) << shift;
  }
  return out;
}

uint32_t compose_sample_bilinear(const uint32_t* pixels, int32_t width, int32_t height, double x, double y) {
  return compose_sample_corners(pixels, width, compose_sample_axis(x - 0.5, width), compose_sample_axis(y - 0.5, height));
}

uint64_t compose_sample_memo_hash(const uint32_t* pixels, double x, double y, double step_x, double step_y) {
  uint64_t h = (reinterpret_cast<uintptr_t>(pixels) ^ kHashStart) * kHashPrime;
  // Multiplication carries bits only upwards, while round doubles such as 3.5 differ only in their
  // high bits. Folding the high half down before each step, and once more at the end, brings those
  // differences into the low 20 bits that choose the slot.
  for (double v : {x, y, step_x, step_y}) h = (h ^ (h >> 32) ^ std::bit_cast<uint64_t>(v)) * kHashPrime;
  return h ^ (h >> 32);
}

// Looks without making the table. The mask works as a modulo because the number of slots is a
// power of two.
SampleMemoEntry* compose_sample_memo_slot(uint64_t hash) {
  SampleMemoEntry* memo = compose_self().sample_memo.load(std::memory_order_acquire);
  return memo != nullptr ? &memo[hash & (kSampleMemoEntries - 1)] : nullptr;
}

// The exchange detaches the table before it is freed, so a later area sample makes a new one.
// Samplers hold bare slot pointers, so none may be running during this call.
void compose_sample_memo_free() { host_free(compose_self().sample_memo.exchange(nullptr)); }

void compose_sample_memo_key(const uint32_t* pixels, double x, double y, double step_x, double step_y,
                             uint64_t key[5]) {
  key[0] = reinterpret_cast<uintptr_t>(pixels);
  // Positions are compared as bits, not as numbers: 0.0 and -0.0 are different keys, which costs
  // at most a recomputation.
  key[1] = std::bit_cast<uint64_t>(x);
  key[2] = std::bit_cast<uint64_t>(y);
  key[3] = std::bit_cast<uint64_t>(step_x);
  key[4] = std::bit_cast<uint64_t>(step_y);
}

// Acquire loads of the words keep the second look at the sequence after them; the store's release
// stores carry its opening of the sequence to whoever reads a word it wrote.
int32_t compose_sample_memo_read(SampleMemoEntry* slot, const uint64_t key[5], uint32_t stamp, uint32_t* result) {
  // An odd sequence means a store is under way. If it is even, say 6, and a writer starts
  // meanwhile, the second look finds 7 or more and the mixed words are dropped as a miss. The
  // result is written only on a hit.
  const uint32_t before = word(slot->sequence).load(std::memory_order_acquire);
  if ((before & 1) != 0) return 0;
  bool same = word(slot->stamp).load(std::memory_order_acquire) == stamp;
  for (int32_t i = 0; i < 5 && same; ++i) same = word(slot->key[i]).load(std::memory_order_acquire) == key[i];
  const uint32_t r = word(slot->result).load(std::memory_order_acquire);
  if (!same || word(slot->sequence).load(std::memory_order_relaxed) != before) return 0;
  *result = r;
  return 1;
}

void compose_sample_memo_write(SampleMemoEntry* slot, const uint64_t key[5], uint32_t stamp, uint32_t result) {
  uint32_t s = word(slot->sequence).load(std::memory_order_relaxed);
  // Moving the sequence from even to odd claims the slot. A thread that finds it odd, or loses the
  // exchange, leaves without waiting, as the memo is only a shortcut.
  if ((s & 1) != 0 || !word(slot->sequence).compare_exchange_strong(s, s + 1, std::memory_order_acquire)) return;
  for (int32_t i = 0; i < 5; ++i) word(slot->key[i]).store(key[i], std::memory_order_release);
  word(slot->result).store(result, std::memory_order_release);
  word(slot->stamp).store(stamp, std::memory_order_release);
  // Even again and two higher than before, so a reader that began before this store sees a changed
  // number. This must stay the last store.
  word(slot->sequence).store(s + 2, std::memory_order_release);
}

// The key holds the pixel pointer but not width or height, so one pointer must stand for one image
// size within a generation. Tap counts need no place in it, as they follow from the steps.
uint32_t compose_sample_area(const uint32_t* pixels, int32_t width, int32_t height, double x, double y, double step_x,
                             double step_y) {
  const int32_t nx = compose_sample_taps(step_x);
  const int32_t ny = compose_sample_taps(step_y);
  // A single tap reads only four pixels, so it goes past the memo.
  if (nx == 1 && ny == 1) return compose_sample_bilinear(pixels, width, height, x, y);
  const uint64_t h = compose_sample_memo_hash(pixels, x, y, step_x, step_y);
  SampleMemoEntry* slot = &sample_memo()[h & (kSampleMemoEntries - 1)];
  const bool caches = compose_self().caches_off == 0;
  // A new image generation makes every older entry a miss without clearing the table, also when a
  // new image lies at an old address. The 1 added keeps generation 0 apart from a slot never used.
  const uint32_t stamp = pack_routines.image_generation() + 1;
  uint64_t key[5];
  compose_sample_memo_key(pixels, x, y, step_x, step_y, key);
  uint32_t result = 0;
  if (caches && compose_sample_memo_read(slot, key, stamp, &result) != 0) return result;
  result = area_taps(pixels, width, height, x, y, step_x, step_y, nx, ny);
  if (caches) compose_sample_memo_write(slot, key, stamp, result);
  return result;
}

uint32_t compose_sample_masked(const uint32_t* pixels, int32_t width, int32_t height, const ComposeMask* mask,
                               double x, double y, double step_x, double step_y) {
  const int32_t nx = compose_sample_taps(step_x);
  const int32_t ny = compose_sample_taps(step_y);
  // The outermost pixels that the taps can touch: the first tap's left corner and the last tap's
  // right one. With x = 10 and step 2 the taps sit at 9.5 and 10.5, touching columns 9 to 11.
  int32_t x_first = floor_below_within(x + tap_offset(0, nx, step_x) - 0.5, 0, 0, width - 1);
  int32_t x_last = floor_below_within(x + tap_offset(nx - 1, nx, step_x) - 0.5, 1, 0, width - 1);
  int32_t y_first = floor_below_within(y + tap_offset(0, ny, step_y) - 0.5, 0, 0, height - 1);
  int32_t y_last = floor_below_within(y + tap_offset(ny - 1, ny, step_y) - 0.5, 1, 0, height - 1);
  const bool same_size = mask->width == width && mask->height == height;
  if (!same_size) {
    // Scaled with the same integer division as mask_at, so this range covers every mask column
    // looked up below. For an image 200 wide and a mask 100 wide, columns 9 to 11 become 4 to 5.
    x_first = static_cast<int32_t>(int64_t{x_first} * mask->width / width);
    x_last = static_cast<int32_t>(int64_t{x_last} * mask->width / width);
    y_first = static_cast<int32_t>(int64_t{y_first} * mask->height / height);
    y_last = static_cast<int32_t>(int64_t{y_last} * mask->height / height);
  }
  // A footprint clear of the mask's box cannot meet a masked pixel, so the memoised sampler
  // answers.
  if (x_last < mask->x0 || x_first >= mask->x1 || y_last < mask->y0 || y_first >= mask->y1) {
    return compose_sample_area(pixels, width, height, x, y, step_x, step_y);
  }
  const auto mask_at = [&](int32_t cx, int32_t cy) -> uint32_t {
    if (same_size) return mask->plane[int64_t{cy} * width + cx];
    return mask->plane[(int64_t{cy} * mask->height / height) * mask->width + int64_t{cx} * mask->width / width];
  };
  double sum[4] = {0, 0, 0, 0};
  double total = 0;
  uint32_t any = 0;
  for (int32_t i = 0; i < ny; ++i) {
    const ComposeSampleAxis cy = compose_sample_axis(y + tap_offset(i, ny, step_y) - 0.5, height);
    for (int32_t j = 0; j < nx; ++j) {
      const ComposeSampleAxis cx = compose_sample_axis(x + tap_offset(j, nx, step_x) - 0.5, width);
      const int32_t xs[4] = {cx.a, cx.b, cx.a, cx.b};
      const int32_t ys[4] = {cy.a, cy.a, cy.b, cy.b};
      // The bilinear weights of the four corners, which sum to 1 for each tap.
      const double ws[4] = {(1 - cx.f) * (1 - cy.f), cx.f * (1 - cy.f), (1 - cx.f) * cy.f, cx.f * cy.f};
      for (int32_t k = 0; k < 4; ++k) {
        const uint32_t m = mask_at(xs[k], ys[k]);
        any |= m;
        // The mask takes its share of the weight: 255 removes the pixel, 51 leaves 0.8 of it.
        const double w = ws[k] * (255 - m) / 255;
        const uint32_t c = pixels[int64_t{ys[k]} * width + xs[k]];
        for (int32_t ch = 0; ch < 4; ++ch) sum[ch] += ((c >> (24 - 8 * ch)) & 255) * w;
        total += w;
      }
    }
  }
  // The box was touched but no masked pixel was. Going through the plain sampler gives the same
  // colour, to the bit, as footprints outside the box, so no edge shows where the box begins.
  if (any == 0) return compose_sample_area(pixels, width, height, x, y, step_x, step_y);
  // A masked footprint loses opacity in proportion to the masked share.
  const double alpha = sum[0] / (nx * ny) + 0.5;
  // With no weight left the division below would be by zero; alpha is then 0 as well.
  if (!(total > 0)) return pack_argb(alpha, 0, 0, 0);
  // Colours are divided by the remaining weight and alpha by the tap count, so masked pixels thin
  // the result without darkening it. One tap half masked over opaque red 200 gives alpha 128 and
  // red still 200. The cap keeps the added 0.5 and float error from passing 255.
  const auto channel = [&](int32_t ch) { return std::min(sum[ch] / total + 0.5, 255.0); };
  return pack_argb(alpha, channel(1), channel(2), channel(3));
}

// Counts how often the cell halves evenly while staying at least 4 pixels, at most 11 times: 64
// gives 4 (down to 4 pixels), 100 gives 2 (25 is odd).
int32_t compose_scale_levels(int32_t cell_size) {
  int32_t level = 0;
  while (level < 11 && cell_size % (1 << (level + 1)) == 0 && (cell_size >> (level + 1)) >= 4) ++level;
  return level;
}

// Halves the footprint until it is below 2 or the levels run out: 5 becomes 2.5, then 1.25, which
// is step 2. NaN gives step 0 and infinity the last level.
int32_t compose_scale_step(int32_t levels, double footprint) {
  int32_t step = 0;
  while (step < levels && footprint >= 2) {
    footprint /= 2;
    ++step;
  }
  return step;
}

// Truncation goes towards zero, so only a positive fraction needs raising: 2.3 gives 3, -2.3 gives
// -2. NaN comes back as NaN.
double compose_ceil(double v) {
  const double t = std::trunc(v);
  return v > t ? t + 1 : t;
}

// The mirror case: only a negative fraction needs lowering, so -2.3 gives -3 and 2.3 gives 2.
double compose_floor(double v) {
  const double t = std::trunc(v);
  return v < t ? t - 1 : t;
}
