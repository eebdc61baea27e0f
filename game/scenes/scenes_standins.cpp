// STAND-IN(game): RunIntroAndTitleMenu until the intro and title menu arrive.
#include "game/scenes/scenes_standins.h"

#include "machine/vm_frame.h"

uint32_t RunIntroAndTitleMenu(uint32_t ret) {
  return fr_framed(VM_FN(RunIntroAndTitleMenu), ret, [](uint16_t) {});
}
