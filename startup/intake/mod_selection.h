// The graphics-mod state as the rest of start-up reads it: one record for the whole program,
// zero at start. Only the fields the save of the host's state uses are declared so far; the
// graphics-mod code completes the record.
#pragma once
#include <cstdint>

struct ModSelectionState {
  int32_t custom_on;        // the Custom graphics style is in use
  int32_t style_touched;    // the mod code set the style this run: the next save writes "graphics"
  int32_t style_from_mods;  // set while the mod code switches the style, so the callback keeps Custom on
};

inline ModSelectionState mod_selection{};
