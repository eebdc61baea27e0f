// STAND-IN(game): the AI's per-turn government and diplomacy until segment 1168 brings it.
#include "game/ai/ai_turn_standins.h"

#include "game/game_words.h"
#include "game/units/units_standins.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

using game_words::s16;

uint32_t ProcessQorGovernmentAndDiplomacy(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(ProcessQorGovernmentAndDiplomacy), ret,
                   [&](uint16_t) { note_turn_call("ProcessQorGovernmentAndDiplomacy", {s16(nation)}); });
}
