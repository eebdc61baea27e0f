// The pack's chrome and glyph pixels beside the area sampler of one picture: a frame's worth of
// output pixels over a caption redrawn from a nine-slice chrome image, and over a run of game
// glyphs redrawn from a grid atlas on 1 and all of the pool's threads. Each pixel lookup is timed
// against compose_sample_area over the same picture and footprints in the same iteration; the
// counter x_sample is the lookup's time over the sampler's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "host/host_pool.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_sample.h"
#include "modern/compose/compose_state.h"
#include "modern/pack/pack_chrome.h"
#include "modern/pack/pack_glyphs.h"
#include "modern/pack/pack_reader.h"
#include "tests/support/fnt_writer.h"
#include "tests/support/modern_pack_writer.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_tags.h"

namespace {

constexpr int32_t kOutWidth = 1920, kOutHeight = 64, kBands = 64;

struct PixelsBench {
  const PackState* pack;
  PackImage picture;
  uint32_t tag;
  int32_t game_width, game_height;  // the element or glyph box the output covers
  bool glyph;
  std::vector<uint32_t> out;
};

// One band of output rows, by the pack's lookup or by the sampler over the picture.
template <bool kSampler>
void pixels_band(void* context, int32_t band) {
  auto* b = static_cast<PixelsBench*>(context);
  const double fx = double(b->game_width) / kOutWidth, fy = double(b->game_height) / kOutHeight;
  const double kx = double(b->picture.width) / b->game_width, ky = double(b->picture.height) / b->game_height;
  for (int32_t y = kOutHeight * band / kBands; y < kOutHeight * (band + 1) / kBands; ++y)
    for (int32_t x = 0; x < kOutWidth; ++x) {
      const double gx = (x + 0.5) * fx, gy = (y + 0.5) * fy;
      uint32_t colour = 0;
      if constexpr (kSampler) {
        colour = compose_sample_area(b->picture.pixels, b->picture.width, b->picture.height, gx * kx, gy * ky, fx * kx,
                                     fy * ky);
      } else if (b->glyph) {
        pack_glyph_pixel(b->pack, b->tag, gx, gy, fx, &colour);
      } else {
        const auto ix = static_cast<int32_t>(gx), iy = static_cast<int32_t>(gy);
        int32_t drawn = 0, blend = 0;
        colour = pack_chrome_pixel(b->pack, w16_chrome_tag_value(4, ix, iy), ix, iy,
                                   static_cast<uint32_t>((gx - ix) * 65536), static_cast<uint32_t>((gy - iy) * 65536), fx,
                                   fy, x, y, &drawn, &blend);
      }
      b->out[static_cast<size_t>(y) * kOutWidth + x] = colour;
    }
}

double pixels_seconds(PixelsBench* b, bool sampler, int32_t places) {
  const auto start = std::chrono::steady_clock::now();
  compose_self().on_pool = places > 1 ? 1 : 0;
  parallel_for(kBands, sampler ? pixels_band<true> : pixels_band<false>, b);
  compose_self().on_pool = 0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void pixels_run(benchmark::State& state, PixelsBench* b) {
  parallel_set_cap(static_cast<int32_t>(state.range(0)));
  const int32_t places = worker_count();
  double lookup = 0, sampler = 0;
  for (auto _ : state) {
    const double t = pixels_seconds(b, false, places);
    lookup += t;
    sampler += pixels_seconds(b, true, places);
    state.SetIterationTime(t);
  }
  state.counters["threads"] = places;
  state.counters["x_sample"] = sampler > 0 ? lookup / sampler : 0;
  parallel_set_cap(0);
}

std::vector<uint8_t> pixels_picture(int32_t w, int32_t h) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (int32_t i = 0; i < w * h; ++i)
    px[static_cast<size_t>(i)] = 0xFF000000u | static_cast<uint32_t>(i % w * 5) << 16 | static_cast<uint32_t>(i / w * 3);
  return modern_pack_png(w, h, px);
}

// Argument: threads (0: all). A 200 x 18 caption on the tag map, its image 64 x 64 sliced by 8.
void BM_ChromePixel(benchmark::State& state) {
  ModernPackTempDir dir("bench_pack_pixels_chrome");
  ModernPackWriter w;
  w.add("c.png", pixels_picture(64, 64));
  w.set_manifest(R"({"chrome":[{"element":"caption.active","file":"c.png","slice":[8,8,8,8]}]})");
  w.write_folder(dir.path / "pack");
  pack_reader_install();
  const char* message = nullptr;
  if (pack_load((dir.path / "pack").string().c_str(), &message) != 0) {
    state.SkipWithError(message);
    return;
  }
  std::vector<uint32_t> tags(200 * 18);
  for (int32_t i = 0; i < 200 * 18; ++i) tags[static_cast<size_t>(i)] = w16_chrome_tag_value(4, i % 200, i / 200);
  compose_self().mirror_tags = tags.data();
  compose_self().mirror_width = 200;
  compose_self().mirror_height = 18;
  PixelsBench b{pack_get(), {}, 0, 200, 18, false, std::vector<uint32_t>(size_t{kOutWidth} * kOutHeight)};
  pack_glyph_preload(b.pack);
  if (pack_image(0, &b.picture) == 0 && b.picture.pixels != nullptr) pixels_run(state, &b);
  compose_self().mirror_tags = nullptr;
  compose_self().mirror_width = compose_self().mirror_height = 0;
  pack_glyph_free();
  pack_unload();
}
BENCHMARK(BM_ChromePixel)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

// Argument: threads (0: all). Character 'A' of a font of our own (8 high, 6 wide) from a 512 x 512 grid atlas.
void BM_GlyphPixel(benchmark::State& state) {
  // w16 keeps reading the font's image: it lives as long as the process.
  static std::vector<uint8_t> font_image;
  if (font_image.empty()) {
    FntDesc d;
    d.pixel_height = 8;
    d.ascent = 7;
    d.glyphs = {{65, FntGlyph{6, {"..##..", ".#..#."}}}};
    font_image = fon_build({fnt_build(d)}, {9});
    w16_add_ne_fonts(font_image.data(), static_cast<uint32_t>(font_image.size()), -1);
  }
  ModernPackTempDir dir("bench_pack_pixels_glyph");
  ModernPackWriter w;
  w.add("a.png", pixels_picture(512, 512));
  w.set_manifest(R"({"glyphs":[{"face":"*","atlas":"a.png"}]})");
  w.write_folder(dir.path / "pack");
  pack_reader_install();
  const char* message = nullptr;
  if (pack_load((dir.path / "pack").string().c_str(), &message) != 0) {
    state.SkipWithError(message);
    return;
  }
  pack_glyph_font_slots();
  int32_t slot = -1;
  for (int32_t n = 0; n < 64 && slot < 0; ++n)
    if (pack_glyph_slot_font_id(n) == 9) slot = n;
  PixelsBench b{pack_get(), {}, 0x60000000u | static_cast<uint32_t>(slot) << 19 | 65u << 11, 6, 8, true,
                std::vector<uint32_t>(size_t{kOutWidth} * kOutHeight)};
  pack_glyph_preload(b.pack);
  if (slot < 0) {
    state.SkipWithError("the font fills no slot");
  } else if (pack_image(0, &b.picture) == 0 && b.picture.pixels != nullptr) {
    pixels_run(state, &b);
  }
  pack_glyph_free();
  pack_unload();
}
BENCHMARK(BM_GlyphPixel)->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
