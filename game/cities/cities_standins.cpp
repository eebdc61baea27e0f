// STAND-IN(game): DrawCityMapTile until the city screen's panels bring it; it keeps a note of each
// call instead of drawing.
#include "game/cities/cities_standins.h"

#include "game/game_words.h"
#include "machine/vm_frame.h"

CitiesStandinNotes cities_standin_notes;

uint32_t DrawCityMapTile(uint32_t ret, uint16_t x, uint16_t y, uint16_t mode) {
  return fr_framed(VM_FN(DrawCityMapTile), ret, [&](uint16_t) {
    using game_words::s16;
    cities_standin_notes.map_tiles.push_back({s16(x), s16(y), s16(mode)});
  });
}
