// An animated-terrain scene for the compositor's tests: a terrain sheet of 16-pixel cells whose
// cell (column 2, row 0) is animated through two frames of 100 ms with different gradients, and a
// screen covered with recorded map squares, alternately of that animated land and of a still one.
#pragma once
#include <cstdint>

#include "modern/pack/pack_routines.h"
#include "support/compose_scene.h"
#include "support/pack_fake.h"

inline constexpr uint32_t kTerrainSceneAnimated = 2u << 24;  // land code 0, variant column 2
inline constexpr uint32_t kTerrainSceneStill = 3u << 24;

// Along x only, one step a pixel, rising in every channel: the compose's sampler and the
// replay's fixed-point one round such a gradient alike at any point.
inline uint32_t compose_terrain_scene_gradient(int32_t x, int32_t, int32_t frame) {
  return 0xFF000000u | uint32_t(x + 40 * frame) << 16 | uint32_t(60 + 20 * frame + x) << 8 | uint32_t(20 + x);
}

// The records of the scene's two squares.
struct ComposeTerrainSceneRecords {
  uint32_t animated, still;
};

// Fills the pack (then installs it) and draws the squares; the scene still has to be framed.
inline ComposeTerrainSceneRecords compose_terrain_scene(PackFake& pack, ComposeScene& scene) {
  pack.add_terrain_sheet(16, 16, 15, [](int32_t c, int32_t r, int32_t, int32_t) {
    return PackFake::terrain_cell_colour(c, r);
  });
  int32_t frames[2];
  for (int32_t f = 0; f < 2; ++f) {
    frames[f] = pack.add_image(256, 240, [f](int32_t x, int32_t y) {
      if (x >= 32 && x < 48 && y < 16) return compose_terrain_scene_gradient(x - 32, y, f);
      return PackFake::terrain_cell_colour(x / 16, y / 16);
    });
  }
  pack.add_animated({frames[0], frames[1]}, {2, 0});
  pack.set_animated_timing({100, 100});
  uint32_t ids[2];
  const uint32_t keys[2] = {kTerrainSceneAnimated, kTerrainSceneStill};
  for (int32_t i = 0; i < 2; ++i) {
    PackProvRecord r{};
    r.first_key = keys[i] | 1u;
    r.second_key = 0;
    r.width = r.height = 32;
    r.value = keys[i];
    for (uint8_t& m : r.mask) m = 1;
    ids[i] = pack.add_prov_record(r);
  }
  pack.install();
  for (int32_t y = 0; y < scene.height(); y += 32)
    for (int32_t x = 0; x < scene.width(); x += 32) scene.record(ids[(x / 32 + y / 32) % 2], x, y, 40);
  return ComposeTerrainSceneRecords{ids[0], ids[1]};
}
