// What the menu bar's contents need of the DOS menus subsystem: the drop-down record the menu-bar
// module fills. The bodies are the least working ones
// (STAND-IN(dos), listed in dos/README.md) until the menus subsystem brings its own.
#pragma once
#include <cstdint>

inline constexpr int32_t kDosMenuRecordItems = 31;
inline constexpr int32_t kDosMenuRecordText = 64;  // bytes kept of a line, its zero included
inline constexpr int32_t kDosMenuRecordTitles = 8;

// STAND-IN(dos): the drop-down record as far as the menu bar writes and reads it, with the texts kept.
struct DosMenuRecord {
  int16_t x;
  int16_t y;
  int16_t item_count;
  uint32_t disabled_mask;  // bit n = item n
  uint32_t checked_mask;
  int16_t ids[kDosMenuRecordItems];  // command id of each item
  int16_t title_count;
  char titles[kDosMenuRecordTitles][kDosMenuRecordText];
  char items[kDosMenuRecordItems][kDosMenuRecordText];
};

// STAND-IN(dos): adds an item with the text (cut to the kept length) and no id or flags; its number,
// or -1 when the record holds 31 items already.
int32_t dos_menu_add_item(DosMenuRecord* record, const char* text, int32_t length, int32_t id, int32_t flags,
                          const void* extra, int32_t position, int32_t style);
// STAND-IN(dos): keeps a title line (the first eight); 0, or -1 when there is no room.
int32_t dos_menu_text_layout(DosMenuRecord* record, const char* text, int32_t length, int32_t style);
