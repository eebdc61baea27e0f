// STAND-IN(game): AppendCityName until the cities' segment arrives.
#include "game/cities/cities_standins.h"

#include "game/game_globals.h"
#include "game/game_words.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"

uint32_t AppendCityName(uint32_t ret, uint16_t city) {
  return fr_framed(VM_FN(AppendCityName), ret, [&](uint16_t) {
    if (game_words::s16(city) < 0 || city >= gg::g_cities.count) return;
    const uint8_t index = vm_read8(vm_far_add(gg_addr(gg::g_cities, city), 22));
    rt16::rt_call_strcat(VM_FROM(AppendCityName), gg_addr(gg::g_messageText), gg_addr(gg::g_cityNames, index));
  });
}
