// STAND-IN(game): TruncateStringToWidth of the GR dialogs' segment, which the game's texts call,
// StepActiveSequence of the sequence player, which the long loops call through
// UpdateActiveAnimation, and the converted-picture cache the picture reader calls, with the least bodies that work until those segments arrive. Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>
#include <vector>

#include "machine/vm_memory.h"

// STAND-IN(game): keeps the text as it is; the width asked for is noted for tests.
uint32_t TruncateStringToWidth(uint32_t ret, FarPtr text, uint16_t width_px);
extern int16_t gr_standin_last_truncate_width;

// STAND-IN(game): no sequence player plays yet, so there is nothing to step.
uint32_t StepActiveSequence(uint32_t ret);

// STAND-IN(game): answers gr_standin_notes.cached (0: no cache file) once, with its header.
uint32_t ReadConvertedPictureFile(uint32_t ret, uint16_t picture_id, FarPtr header);
// STAND-IN(game): writes no file; the picture id is noted.
uint32_t WriteConvertedPictureFile(uint32_t ret, uint16_t picture_id, uint16_t width, uint16_t height,
                                   uint16_t pixels);

struct GrStandinNotes {
  std::vector<int16_t> written;  // WriteConvertedPictureFile's picture ids in order
  uint16_t cached = 0;           // the pixel block the next cache read gives, 0 for none
  int16_t cached_width = 0, cached_height = 0;  // and its header's size
};
extern GrStandinNotes gr_standin_notes;
