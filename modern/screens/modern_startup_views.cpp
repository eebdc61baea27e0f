// The views' drawing. Every view has its least body here until the screens draw their own
// pictures: the canvas is filled black, which is what the startup shows while its art is
// prepared, so a view without its picture looks like the wait before it.
#include <algorithm>

#include "modern/screens/modern_startup.h"

// STAND-IN(modern): the intro, menu, Birth, setup, briefing, Customize World and Hall of Fame
// pictures.
void modern_startup_draw_view(int32_t view, uint32_t* pixels, const StartupPointer& pointer) {
  if (pixels == nullptr) return;
  if (view == kStartupViewSlots) {
    mstart_slots_screen(pixels, modern_startup_state().saves.screen, pointer.focus);
    return;
  }
  std::fill_n(pixels, static_cast<size_t>(kMstartWidth) * kMstartHeight, 0u);
}
