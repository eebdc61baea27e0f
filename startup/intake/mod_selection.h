// The graphics-mod state: one record for the whole program, zero at start. The start-up mod step,
// the Custom graphics card and the mod kit work on it; the save of the host's state reads
// custom_on and style_touched. Main thread only.
#pragma once
#include <cstdint>

#include "options/options_routines.h"

struct ModSelectionState {
  ModList mods;                       // graphics-mods.cfg, with its selected index (-1 none)
  char16_t run_pack[260];             // this run's Modern pack; empty when none
  int32_t custom_on;                  // the Custom graphics style is in use
  int32_t style_touched;              // the mod code set the style this run: the next save writes "graphics"
  int32_t pack_state;                 // the compositor holds 0 no pack, 1 run_pack, 2 the selected entry's pack
  char16_t entry_pack_location[260];  // the selected entry's pack while pack_state is 2
  char refused_entry[780];            // UTF-8 path of the list entry that could not be used this run
  char16_t status_text[512];          // the last status text shown on the card
  int32_t compose_ready;              // the compositor was prepared at start: packs can be loaded
  int32_t run_pack_refused;           // run_pack was refused or given up
  int32_t mod_merged;                 // a classic mod of the list was merged at start
  char16_t merged_mod_path[260];      // the classic mod merged at start
  uint32_t merged_kinds;              // 1 Windows resource files, 2 DOS pictures or palettes
  int32_t pack_pending;               // the selected Modern pack is loaded once the compositor is up
  int32_t custom_unavailable;         // Custom was wanted at start but no entry is selected
  int32_t style_from_mods;            // set while the mod code switches the style, so the callback keeps Custom on
  char16_t kit_folder[260];           // the mod kit's folder (--mod-kit or "mod_kit")
  int32_t kit_console;                // --mod-kit was given: kit reports go to standard error
};

inline ModSelectionState mod_selection{};

// The places the mod code works in beside the state: filled by start-up before the mod step.
struct ModPlaces {
  char16_t program_folder[260];  // the folder holding the program
  char16_t gamedata[260];        // its GameData folder (it may not exist yet)
};
inline ModPlaces mod_places{};
