// The saves module of every DOS engine instance: the saved-game services every presentation's list
// shares (the free save name, the ten newest, a saved game's summary; they keep no state, and the
// other looks reach them through dos_routines), and the instance's own saved-game picker that
// stands in for the game's file dialogs in the DOS styles.
#pragma once
#include <cstdint>

#include "dos/core/draw/dos_menu.h"
#include "dos/draw/dos_palette.h"
#include "dos/dos_module_parts.h"
#include "dos/dos_routines.h"

struct DosEngine;

inline constexpr int32_t kDosSavesListing = 1024;        // entries of the host's listing
inline constexpr uint32_t kDosSaveReadBytes = 262144;     // a saved game is read whole into this
inline constexpr uint32_t kDosSavesPageBytes = 256000;   // the largest front page the picker keeps

// "QORVA" + n + ".SAV" for the first n of 0-999 that no entry names (A-Z folded): 1 with it in
// out (13 bytes), or 0 with out empty. A null list takes QORVA0.SAV at once.
int32_t dos_save_free_name(const HostFileEntry* list, int32_t count, char* out);
// The ten newest entries, newest first, equal times by name (folded, then exact); their number.
int32_t dos_sort_saves(const HostFileEntry* list, int32_t count, HostFileEntry* out);
// 1 with a valid summary (nation 0-7, difficulty 0-4) of a stored or packed image, else 0 with what
// could be read. A file of any length but 101,856 needs the unpack buffer, of 107,194 bytes.
int32_t dos_save_summary(const uint8_t* file, uint64_t length, uint8_t* unpack, DosSaveSummary* out);
// The game's run-length decoding into out, never past capacity: the unpacked length.
uint64_t dos_save_unpack(const uint8_t* packed, uint64_t length, uint8_t* out, uint64_t capacity);
// 1 when two names are the same with the letters A-Z folded.
int32_t dos_save_same_name(const char* a, const char* b);
// The picker's line for a slot: a readable summary, else the file name, else the empty slot.
void dos_save_line(const DosSaveSummary* summary, const char* name, char* line, int32_t size);

// ---- the picker of one instance
struct DosSavesSlot {
  char name[13];
  uint8_t readable;
  char line[64];
};

// How the picker lists and reads files; null: the host's.
struct DosSavesFiles {
  int32_t (*list)(const char* extension, HostFileEntry* out, int32_t capacity);
  int32_t (*read)(const char* name, void* buffer, uint32_t buffer_size, uint32_t* size_out);
};

struct DosSavesState {
  uint8_t mode;         // 0 off, 1 load, 2 save
  uint8_t drawn;
  uint8_t showing;      // takes input
  uint8_t pressed;      // a button went down since the opening
  uint8_t page_saved;
  uint16_t screen;      // the core screen whose replica the picker is: 4 load, 29 save
  int32_t border;       // the "border" counter drawn at the save list's announcement
  DosMenu menu;
  const char* texts[11];  // the heading, then the ten slot lines
  DosSavesSlot slots[kDosSavesListed];
  char free_name[13];
  char heading[64];
  char last[13];        // the name last chosen; kept across openings
  int16_t sites[2];     // the watched call sites, -1 unresolved
  // Kept by the reset: the saved page and its length, the listing, the overrides.
  uint32_t page_bytes;
  uint8_t page[kDosSavesPageBytes];
  DosPalette palette;
  HostFileEntry files[kDosSavesListing];
  DosSavesFiles overrides;
};

// The engine parts (dos_saves_reset, dos_saves_call) and operations slots 22-26 (dos_saves_close, _input,
// _showing, _open, _mode) are declared with the other modules' in dos/dos_module_parts.h.
// 2 while the shown picker's pictures are double size (points are halved), else 1.
int32_t dos_saves_scale(DosEngine* engine);
void dos_saves_set_files(DosEngine* engine, const DosSavesFiles* files);
