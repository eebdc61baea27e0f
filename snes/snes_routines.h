// What the lower layers call of the SNES machine and its main screens. The SNES subsystem fills
// it once at start-up; until then every slot holds its least working body: no "snes"
// presentation, the status text that its files have not been located. Input and the saved-game
// screen go through the presentation record.
#pragma once
#include <cstdint>

struct PresentationOps;

// STAND-IN(snes): the SNES machine and its presentation fill these.
inline const PresentationOps* snes_unset_presentation() { return nullptr; }
inline const char* snes_unset_status_text() { return "The SNES files have not been located."; }
inline int32_t snes_unset_zero() { return 0; }

// ---- start-up's ROM: until the SNES machine exists an image is not taken.
// STAND-IN(snes): the SNES machine's ROM loader fills these.
inline void snes_unset_load_rom(const uint8_t*, uint32_t) {}
inline int32_t snes_unset_available(const char** message) {
  if (message != nullptr) *message = snes_unset_status_text();
  return 0;
}

// STAND-IN(snes): no picture of its own for any window.
inline int32_t snes_unset_play_panel_rects(uint16_t, int32_t*, int32_t*, int32_t*, int32_t*, const uint32_t**) {
  return 0;
}

struct SnesRoutines {
  // The "snes" presentation record, or null when there is none.
  const PresentationOps* (*presentation)() = snes_unset_presentation;
  // Why the presentation cannot be used.
  const char* (*status_text)() = snes_unset_status_text;

  // ---- start-up: the cartridge image after its identity check (ROM graphics, palettes, tables),
  // whether it is loaded, and whether the "snes" presentation can be used (1 once loaded).
  void (*snes_load_rom)(const uint8_t* image, uint32_t size) = snes_unset_load_rom;
  int32_t (*snes_rom_loaded)() = snes_unset_zero;
  int32_t (*snes_available)(const char** message) = snes_unset_available;
  // 1 with the position (screen coordinates), size and 32-bit pixels of the picture it holds for a window.
  int32_t (*snes_play_panel_rects)(uint16_t window, int32_t* x, int32_t* y, int32_t* width, int32_t* height,
                                   const uint32_t** pixels) = snes_unset_play_panel_rects;
};
inline SnesRoutines snes_routines;  // the table in force
