// STAND-IN(game): DrawCityMapTile until the city screen's panels bring it, and ProcessCity,
// CaptureCity and ShowCityScreen until the city turn, capture and city screen arrive; each keeps a
// note of its calls instead of acting.
#include "game/cities/cities_standins.h"

#include "game/game_globals.h"
#include "game/game_words.h"
#include "machine/vm_frame.h"

CitiesStandinNotes cities_standin_notes;

uint32_t DrawCityMapTile(uint32_t ret, uint16_t x, uint16_t y, uint16_t mode) {
  return fr_framed(VM_FN(DrawCityMapTile), ret, [&](uint16_t) {
    using game_words::s16;
    cities_standin_notes.map_tiles.push_back({s16(x), s16(y), s16(mode)});
  });
}

uint32_t ProcessCity(uint32_t ret, uint16_t city, uint16_t mode) {
  return fr_framed(VM_FN(ProcessCity), ret, [&](uint16_t) {
    using game_words::s16;
    cities_standin_notes.processed.push_back({s16(city), s16(mode)});
    if (city >= gg::g_cities.count) return;
    gg_set_word(gg::g_cityHappyCount, static_cast<uint16_t>(cities_standin_notes.happy[city]));
    gg_set_word(gg::g_cityUnhappyCount, static_cast<uint16_t>(cities_standin_notes.unhappy[city]));
  });
}

uint32_t CaptureCity(uint32_t ret, uint16_t new_owner, uint16_t city, uint16_t flag) {
  return fr_framed(VM_FN(CaptureCity), ret, [&](uint16_t) {
    using game_words::s16;
    cities_standin_notes.captures.push_back({s16(new_owner), s16(city), s16(flag), s16(gg_word(gg::g_gameOptions)),
                                             s16(gg_word(gg::g_cityDefectionInProgress))});
    if (city < gg::g_cities.count) city_record(city).set_owner(new_owner);
  });
}

uint32_t ShowCityScreen(uint32_t ret, uint16_t word, uint16_t city) {
  return fr_framed(VM_FN(ShowCityScreen), ret, [&](uint16_t) {
    using game_words::s16;
    cities_standin_notes.screens.push_back({s16(word), s16(city)});
  });
}
