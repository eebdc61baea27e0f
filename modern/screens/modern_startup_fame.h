// The Modern startup's Hall of Fame: the game's table of six leaders read out of its memory while
// its Hall of Fame dialog is up (the game's ShowHallOfFame), and the picture of it on the 1280 x 800
// canvas.
#pragma once
#include <cstdint>

inline constexpr int32_t kFameEntries = 6;
inline constexpr int32_t kFameEntryBytes = 78;
inline constexpr int32_t kFameTableBytes = kFameEntries * kFameEntryBytes;
inline constexpr int32_t kFameNameCodes = 32;

struct FameEntry {
  int32_t score;
  int32_t difficulty;
  int32_t year;
  int32_t population;
  uint32_t leader[kFameNameCodes];
  uint32_t nation[kFameNameCodes];  // the plural name
  uint64_t leader_length;
  uint64_t nation_length;
};

// Reads the game's table into the startup's entries: none when the whole table cannot be read.
void mstart_fame_read();
// The same from bytes already read: count is how many came back.
void mstart_fame_take(const uint8_t* bytes, uint32_t count);
// The two lines of an entry (at most capacity code points each); 0 when the entry is not shown.
int32_t mstart_fame_lines(const FameEntry& entry, uint32_t* first, uint64_t* first_length, uint32_t* second,
                          uint64_t* second_length, uint64_t capacity);
void mstart_fame_screen(uint32_t* canvas, const FameEntry* entries, int32_t count);
