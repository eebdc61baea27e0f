// What the graphics-mod files of start-up share among themselves: boxes under the program's
// caption, entry paths and kinds, text conversions and the loading of this run's pack.
#pragma once
#include <cstdint>
#include <string>

#include "startup/startup_mods.h"

namespace mods_detail {
// The caption of every box, as UTF-16.
const char16_t* caption();
int32_t box(void* owner, const std::u16string& text, uint32_t flags);
// A code page 1252 sentence in a box.
int32_t box_cp1252(void* owner, const char* text, uint32_t flags);
// The entry's UTF-8 path as a UTF-16 path (relative to the program's folder); 0 or -1.
int32_t entry_path(int32_t index, char16_t out[260]);
// Equal with ASCII case ignored.
bool equal_nocase(const char16_t* a, const char16_t* b);
// The path relative to the program's folder when it lies inside it, else as it is.
std::u16string relative_to_program(const char16_t* path);
// The mod kinds of entry index (0 out of range).
int32_t entry_kinds(int32_t index);
// A UTF-8 text as UTF-16 in out (units with its zero); 0, or -1 with out emptied.
int32_t utf8_to_u16(const char* text, char16_t* out, uint32_t units);
void set_u16(char16_t* out, uint32_t units, const char16_t* text);
// The system code page form of a path for the compositor; 0 or -1.
int32_t ansi_path(const char16_t* path, char out[1040]);
// Gives entry index of list a copy of the UTF-8 path; 0 or -1.
int32_t set_entry_path(ModList* list, int32_t index, const char* path);
// Loads run_pack into the compositor when it may be: 1 loaded, 0 not.
int32_t load_run_pack();
// The identity of GameData's Modern pack and its UTF-8 path relative to the program's folder:
// 1, or 0 when there is none or it cannot be read as a Modern pack (identity left freed).
int32_t read_gamedata_pack(ModIdentity* identity, char relative[780]);
}  // namespace mods_detail
