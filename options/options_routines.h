// What the lower layers call of the Options window and the graphics mods. The options subsystem
// fills it once at start-up; until then every slot holds its least working body (no mod).
#pragma once
#include <cstdint>

inline const uint8_t* options_unset_mod_dos_replacement(int32_t dos_file_index, uint32_t* size) {
  // STAND-IN(options): the current graphics mod's DOS replacements replace this
  if (size) *size = 0;
  return nullptr;
}
inline void options_unset_mod_note_add(const char* first, const char* second, const char* third) {
  // STAND-IN(options): the mod notes text of the Options window replaces this
}

inline void options_unset_kit_set_screen_source(const uint8_t*, int32_t, int32_t, const uint8_t*) {
  // STAND-IN(options): the mod kit's screen source replaces this
}

struct OptionsRoutines {
  // The mod's replacement for a DOS file (owned by the mod engine), or null with size 0.
  const uint8_t* (*mod_dos_replacement)(int32_t dos_file_index, uint32_t* size) = options_unset_mod_dos_replacement;
  // Joins the non-null pieces into one note for the Options window.
  void (*mod_note_add)(const char* first, const char* second, const char* third) = options_unset_mod_note_add;
  // Each core frame (8-bit pixels, size, 256 RGB triples) for the mod kit.
  void (*kit_set_screen_source)(const uint8_t* pixels, int32_t width, int32_t height,
                                const uint8_t* palette) = options_unset_kit_set_screen_source;
};
inline OptionsRoutines options_routines;  // the table in force
