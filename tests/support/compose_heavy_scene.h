// A screen of every heavy kind at once for the compositor's tests: the placement scene's tiles
// everywhere, a block of recorded squares of the animated-terrain scene at the top left (so that
// pictures beside it find terrain beneath them), and text: lines of game glyphs over a panel fill
// at the right and one line over the placements, each glyph one the pack redraws with antialiasing.
// Header-only, like compose_scene.h.
#pragma once
#include <cstdint>

#include "modern/compose/compose_tag.h"
#include "support/compose_place_scene.h"
#include "support/compose_scene.h"
#include "support/compose_terrain_scene.h"
#include "support/pack_fake.h"

// Lines of 7 x 9 glyphs of font 1, characters 'A' on, from (x, y) every 12 rows and 8 columns.
inline void compose_heavy_scene_lines(ComposeScene& scene, int32_t x, int32_t y, int32_t lines, int32_t per_line,
                                      int32_t salt) {
  for (int32_t l = 0; l < lines; ++l)
    for (int32_t c = 0; c < per_line; ++c)
      scene.glyph(1, 'A' + (l * 7 + c + salt) % 26, x + 8 * c, y + 12 * l, 7, 9, uint8_t(200 + (l + salt) % 3));
}

struct ComposeHeavyScene {
  uint32_t records[2];  // the terrain scene's animated and still squares
};

// The terrain block and the text, redrawn over the same pixels for each salt (which square is
// animated, which characters): a screen unlike another salt's with the same pack.
inline void compose_heavy_scene_draw(ComposeScene& scene, const ComposeHeavyScene& s, int32_t salt) {
  const int32_t w = scene.width(), h = scene.height();
  for (int32_t y = 0; y + 32 <= h / 2; y += 32)
    for (int32_t x = 0; x + 32 <= w / 2; x += 32) scene.record(s.records[(x / 32 + y / 32 + salt) % 2], x, y, 40);
  const Rect panel{w / 2 + 10, h / 2 - 20, w, h};
  scene.fill(panel, 7);
  compose_heavy_scene_lines(scene, panel.x0 + 6, panel.y0 + 6, (panel.y1 - panel.y0 - 12) / 12,
                            (panel.x1 - panel.x0 - 12) / 8, salt);
  compose_heavy_scene_lines(scene, 10, h / 2 + 4, 1, (w / 2 - 20) / 8, salt);
}

// The pack (installed) and the screen at salt 0 (not yet handed to the mirror).
inline ComposeHeavyScene compose_heavy_scene(PackFake& pack, ComposeScene& scene) {
  compose_terrain_scene(pack, scene);
  const ComposeHeavyScene s{{compose_tag_record(scene.tags()[0]), compose_tag_record(scene.tags()[32])}};
  compose_place_scene(pack, scene);
  for (int32_t ch = 'A'; ch <= 'Z'; ++ch) pack.add_glyph(1, static_cast<uint32_t>(ch), 0xFFFFFFFFu);
  pack.glyph_shape = [](uint32_t tag, double x, double y, double) {
    const int32_t a =
        (static_cast<int32_t>(x * 31) ^ static_cast<int32_t>(y * 17) ^ static_cast<int32_t>(tag >> 11)) & 255;
    return static_cast<uint32_t>(a) << 24 | 0xFFFFFFu;
  };
  pack.install();
  compose_heavy_scene_draw(scene, s, 0);
  return s;
}
