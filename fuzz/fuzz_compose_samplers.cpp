// Fuzzes the compositor's samplers over a Modern pack the input builds: images of any small size,
// assets with any scale (infinite and not-a-number ones too) and frames, sampled at positions and
// footprints derived as the picture layer derives them, with masks of the image's or another size,
// and the 16.16 cell sampler. Every sample must stay inside its image (ASan), convert no
// non-finite value (UBSan), and a memo hit must answer what the computation did.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_bytes.h"
#include "modern/compose/compose_fixed.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_sample.h"
#include "modern/compose/compose_state.h"
#include "tests/support/compose_fresh.h"
#include "tests/support/pack_fake.h"

namespace {

void compose_samplers_check(bool ok) {
  if (!ok) std::abort();
}

double take_double(FuzzBytes& in) {
  const uint64_t lo = in.take(4);
  return std::bit_cast<double>(uint64_t{in.take(4)} << 32 | lo);
}

// Image pixels per asset unit along an axis: the asset's scale, or the image over the asset's extent.
double per_unit(double scale, int32_t image_extent, int32_t asset_extent) {
  return scale > 0 ? scale : double(image_extent) / double(asset_extent > 0 ? asset_extent : 16);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool fresh = (compose_fresh(), true);
  (void)fresh;
  static uint32_t generation = 0;
  FuzzBytes in{data, size};
  PackFake pack;
  // Images freed between inputs may come back at the same address: the pack's generation moves.
  pack.image_generation = ++generation;

  const int32_t images = static_cast<int32_t>(in.take(1) % 4) + 1;
  std::vector<std::pair<int32_t, int32_t>> sizes;
  for (int32_t i = 0; i < images; ++i) {
    const int32_t w = static_cast<int32_t>(in.take(1) % 24) + 1, h = static_cast<int32_t>(in.take(1) % 24) + 1;
    uint32_t seed = in.take(4);
    pack.add_image(w, h, [&seed](int32_t, int32_t) { return seed = seed * 1664525u + 1013904223u; });
    sizes.emplace_back(w, h);
  }
  const int32_t assets = static_cast<int32_t>(in.take(1) % 4) + 1;
  for (int32_t a = 0; a < assets; ++a) {
    const int32_t image = static_cast<int32_t>(in.take(1) % (images + 1));  // one past the end: missing
    const int32_t index = pack.add_asset(1, image, 0, 0, static_cast<int32_t>(in.take(1) % 40),
                                         static_cast<int32_t>(in.take(1) % 40));
    pack.asset(index).scale_x = take_double(in);
    pack.asset(index).scale_y = take_double(in);
    const uint32_t frames = in.take(1) % 4;
    std::vector<int32_t> ids;
    std::vector<uint32_t> durations;
    for (uint32_t f = 0; f < frames; ++f) {
      ids.push_back(static_cast<int32_t>(in.take(1) % (images + 1)));
      durations.push_back(in.take(2));
    }
    pack.set_frames(index, ids, durations, static_cast<int32_t>(in.take(1) & 1), static_cast<int32_t>(in.take(1) & 1));
  }
  pack.install();
  compose_self().anim_clock = in.take(4);

  const uint32_t samples = in.take(1) % 16 + 1;
  for (uint32_t s = 0; s < samples && in.at < in.size; ++s) {
    const PackAsset& asset = pack.state()->assets[in.take(1) % static_cast<uint32_t>(assets)];
    PackImage first{}, second{};
    int32_t weight = 0;
    if (compose_asset_frames(&asset, static_cast<int32_t>(in.take(2)), &first, &second, &weight) != 0) continue;
    compose_samplers_check(weight >= 0 && weight <= 255);
    const double scale_x = take_double(in), scale_y = take_double(in);  // source pixels per output pixel
    const uint32_t units = in.take(1) % 130;
    const double ppu_x = per_unit(asset.scale_x, first.width, asset.w);
    const double ppu_y = per_unit(asset.scale_y, first.height, asset.h);
    const double x = (int32_t(in.take(1)) - 64 + in.take(2) / 65536.0 * units) * ppu_x;
    const double y = (int32_t(in.take(1)) - 64 + in.take(2) / 65536.0 * units) * ppu_y;
    const double foot_x = units * scale_x * ppu_x, foot_y = units * scale_y * ppu_y;
    compose_self().caches_off = static_cast<int32_t>(in.take(1) & 1);
    const uint32_t a = compose_sample_area(first.pixels, first.width, first.height, x, y, foot_x, foot_y);
    const uint32_t again = compose_sample_area(first.pixels, first.width, first.height, x, y, foot_x, foot_y);
    compose_samplers_check(a == again);

    // A mask of the image's size or of one the input chooses, with its box as the input says.
    const bool same = (in.take(1) & 1) != 0;
    const int32_t mw = same ? first.width : static_cast<int32_t>(in.take(1) % 24) + 1;
    const int32_t mh = same ? first.height : static_cast<int32_t>(in.take(1) % 24) + 1;
    std::vector<uint8_t> plane(static_cast<size_t>(mw) * mh);
    for (uint8_t& m : plane) m = static_cast<uint8_t>(in.take(1));
    const ComposeMask mask{plane.data(), mw, mh, static_cast<int32_t>(in.take(1) % 32) - 4,
                           static_cast<int32_t>(in.take(1) % 32) - 4, static_cast<int32_t>(in.take(1) % 32),
                           static_cast<int32_t>(in.take(1) % 32)};
    compose_sample_masked(first.pixels, first.width, first.height, &mask, x, y, foot_x, foot_y);
    compose_scale_step(compose_scale_levels(static_cast<int32_t>(in.take(2))), foot_x);

    // The 16.16 sampler on the square part of the image, at the coordinates its callers reach.
    const int32_t n = first.width < first.height ? first.width : first.height;
    const auto coordinate = [&in] { return static_cast<int32_t>(in.take(4) % (1u << 25)) - (1 << 24); };
    const int32_t cx = coordinate(), cy = coordinate();
    compose_cell_sample(first.pixels, n, cx, cy, static_cast<int32_t>(in.take(4) & 0x3FFFFFFF),
                        static_cast<int32_t>(in.take(4) & 0x3FFFFFFF));
  }
  compose_self().caches_off = 0;
  return 0;
}
