// The Hall of Fame screen (the game's ShowHallOfFame) of one DOS engine instance: the six entries
// read out of the game's g_hallOfFame and drawn at once when the title module starts the screen, in
// the 320 x 200 layout or, on a double-size port, the 640 x 400 one; the game's Hall of Fame window
// noted while it shows.
// The title module drives it (dos/reports/dos_reports.h declares what the rest of the engine asks).
#pragma once
#include <cstdint>

#include "dos/core/seq/dos_seq.h"

struct DosEngine;
struct DosPort;

inline constexpr int32_t kDosFameEntries = 6;
inline constexpr int32_t kDosFameLineBytes = 128;
inline constexpr int32_t kDosFameNameChars = 16;
inline constexpr uint32_t kDosFameTableBytes = 468;  // six records of 78 bytes

// One of the game's 78-byte entries as the screen uses it; a score of 0 or less is an empty entry.
struct DosFameEntry {
  int16_t score;
  int16_t difficulty;
  int16_t year;
  int16_t population;
  char leader[kDosFameNameChars + 1];
  char nation[kDosFameNameChars + 1];
};

struct DosFameState {
  uint8_t showing;
  uint8_t waits;      // started from the title menu: the screen waits for a key
  int16_t highlight;  // entry 0-5 drawn highlighted, -1 none
  uint16_t dialog;    // the game's Hall of Fame dialog while the screen shows, else 0
  DosFameEntry entries[kDosFameEntries];
  DosStepObserver observer;
  void* observer_data;
};

void dos_fame_reset(DosEngine* engine);
void dos_fame_set_observer(DosEngine* engine, DosStepObserver observer, void* data);

// 1 with the six entries converted, 0 when g_hallOfFame could not be read whole.
int32_t dos_fame_read_entries(DosFameEntry entries[kDosFameEntries]);
// The six records of the game's table as the screen keeps them.
void dos_fame_convert_entries(const uint8_t raw[kDosFameTableBytes], DosFameEntry entries[kDosFameEntries]);
// The lines of entry `index` (1 for an empty entry, else 3) as the port's font measures them: the
// first line cut after the nation name when it would not fit the screen. A difficulty outside 0-4
// counts one table problem.
int32_t dos_fame_entry_lines(const DosPort* port, const DosFameEntry* entry, int32_t index,
                             char lines[3][kDosFameLineBytes]);
// The two layouts: a 320 x 200 port, and the PC-98 page through its double-size port (scheme 1
// when the screen waits for a key, else 3).
void dos_fame_draw(DosEngine* engine, DosPort* port, const DosFameEntry entries[kDosFameEntries], int32_t highlight);
void dos_fame_draw_pc98(DosEngine* engine, DosPort* port, const DosFameEntry entries[kDosFameEntries],
                        int32_t highlight, int32_t waits);

// The row texts' appenders: each appends to the text of `length` bytes in a buffer of `capacity`,
// cuts what does not fit (the buffer keeps its NUL) and returns the new length. A number in
// decimal with "-" when negative; at most the first 16 characters of a name; entry n of a DOS
// table (nothing when it is missing).
int32_t dos_text_append_number(char* buffer, int32_t length, int32_t capacity, int32_t value);
int32_t dos_text_append_name(char* buffer, int32_t length, int32_t capacity, const char* name);
int32_t dos_text_append_table(char* buffer, int32_t length, int32_t capacity, int32_t table, uint32_t entry);
