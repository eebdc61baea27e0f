// The small map world the native whole-program map tests draw: the map's font (game font 17, the
// labels' and the unit letters') with a glyph of its own per character, and an island with two
// cities in view, a stack of two units and a lone one.
#pragma once

#include <string>
#include <vector>

#include "game/game_globals.h"
#include "support/fnt_writer.h"
#include "support/game_world.h"

inline FntDesc whole_map_font() {
  FntDesc font;
  font.face = "Marks";
  font.pixel_height = 9;
  font.ascent = 8;
  font.average_width = font.maximum_width = 6;
  for (int32_t c = 33; c < 127; ++c) {
    std::vector<std::string> ink;
    for (int32_t r = 0; r < 7; ++r) {
      std::string row;
      for (int32_t b = 0; b < 5; ++b) row += ((c * 31 + r * 7 + b * 3) % 5) < 2 ? '#' : ' ';
      ink.push_back(row + " ");
    }
    font.glyphs.push_back({static_cast<uint8_t>(c), FntGlyph{6, ink}});
  }
  return font;
}

// The island at (4, 4) with the map font installed; the caller sets its view.
inline void whole_map_island(GameWorld& world, uint16_t (*make_font)(const FntDesc&)) {
  world.island({"5555", "5555", "55.."}, 4, 4);
  gg_write16(gg::g_qorFonts, 17, make_font(whole_map_font()));
  world.city(0, 5, 5, 1, 4);
  world.known(5, 5, 0x09);
  world.city(1, 6, 4, 3, 7).set_seen_size(2);
  world.known(6, 4, 0x01);
  world.unit(1, 0, 2, 4, 4).set_next_in_stack(1);  // a stack of two: its shadow
  world.unit(1, 1, 5, 4, 4).set_next_in_stack(0);
  world.unit(2, 0, 3, 7, 5);
  world.set_layer(kLayerUnits, 4, 4, 0x08 | 1);
  world.set_layer(kLayerUnits, 7, 5, 0x08 | 2);
}
