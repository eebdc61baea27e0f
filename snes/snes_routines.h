// What the lower layers call of the SNES machine and its main screens. The SNES subsystem fills
// it once at start-up; until then every slot holds its least working body: no "snes"
// presentation, the status text that its files have not been located, no screen of its own.
#pragma once
#include <cstdint>

struct PresentationOps;

// STAND-IN(snes): the SNES machine and its presentation fill these.
inline const PresentationOps* snes_unset_presentation() { return nullptr; }
inline const char* snes_unset_status_text() { return "The SNES files have not been located."; }
inline int32_t snes_unset_own_screen_shown() { return 0; }

struct SnesRoutines {
  // The "snes" presentation record, or null when there is none.
  const PresentationOps* (*presentation)() = snes_unset_presentation;
  // Why the presentation cannot be used.
  const char* (*status_text)() = snes_unset_status_text;
  // 1 while a screen state other than 0 and 5 (play) is shown.
  int32_t (*own_screen_shown)() = snes_unset_own_screen_shown;
};
inline SnesRoutines snes_routines;  // the table in force
