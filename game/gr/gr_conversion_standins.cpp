// STAND-IN(game): PumpArtworkConversionMessages until the artwork conversion's segment brings it.
#include "game/gr/gr_conversion_standins.h"

#include "game/game_globals.h"
#include "machine/runtime/rt_call.h"

uint32_t gr_standin_conversion_pumps = 0;

uint32_t PumpArtworkConversionMessages(uint32_t, FarPtr) {
  ++gr_standin_conversion_pumps;
  return rt_set_ax(static_cast<int16_t>(gg_word(gg::g_dialogResult)) == -1 ? 1 : 0);
}
