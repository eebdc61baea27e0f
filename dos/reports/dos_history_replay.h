// The game's history replay as the DOS edition drew it: the events of the replay log, the world
// map and the replay's city table read through the caller's reader, the map, the land around a
// city in its owner's colour, the event's text line, and the comparison of the game's replay menu
// with the DOS menu text. No state.
#pragma once
#include <cstdint>

#include "dos/dos_routines.h"

struct DosEngine;
struct DosPort;

// One event of the replay log; the argument bytes only for types 1 and 9.
struct DosReplayEvent {
  uint8_t type;   // 0-15
  uint16_t turn;  // 12 bits
  uint8_t args[4];
};

inline constexpr int32_t kDosReplayWidth = 80, kDosReplayHeight = 50, kDosReplayCities = 128;
// Square (x, y) at 80 y + x of each half.
struct DosReplayMap {
  uint8_t water[kDosReplayHeight * kDosReplayWidth];  // 1: ocean
  uint8_t body[kDosReplayHeight * kDosReplayWidth];
};
struct DosReplayCities {
  int16_t owner[kDosReplayCities];  // -1: a free slot
  int16_t y[kDosReplayCities];
  int16_t x[kDosReplayCities];
};

// The position of the next event, or 0xFFFF when none starts at the position.
uint16_t dos_report_replay_event(const uint8_t* log, int32_t length, int32_t position, DosReplayEvent* out);
int32_t dos_report_replay_read_map(DosReplayMap* map, DosMemoryReader reader);
// Count bytes of one 320-byte row of the game's map buffer, wrapping inside its segment; 1 or 0.
int32_t dos_core_read_map_row(DosMemoryReader reader, uint32_t buffer, int32_t row, uint8_t* out, uint32_t count);
// The base map; the number of land squares drawn.
int32_t dos_report_replay_draw_map(DosEngine* engine, const DosReplayMap* map, DosPort* port);
int32_t dos_report_replay_read_cities(DosReplayCities* cities, DosMemoryReader reader);
// The distance on the wrapping map: the larger difference plus half the smaller.
int16_t dos_map_distance(int32_t x1, int32_t x2, int32_t y1, int32_t y2);
// The nearest city's slot (the lower on a tie) or -1; the distance (999 without one) out.
int32_t dos_report_replay_nearest_city(const DosReplayCities* cities, int32_t x, int32_t y, int16_t* distance);
// The land around square (x, y) in the colours of its nearest cities' owners; the squares drawn.
int32_t dos_report_replay_draw_territory(DosEngine* engine, const DosReplayMap* map, const DosReplayCities* cities,
                                         const uint8_t* nation_colours, int32_t x, int32_t y, DosPort* port);
// An event's text across the top of the screen, in capitals when asked.
void dos_report_replay_line(DosEngine* engine, DosPort* port, const char* text, int32_t upper);
// 1 when the game's "_"-joined menu and the DOS menu text (one item a line) list the same items.
int32_t dos_menu_text_matches(const char* game_text, const char* menu_text, int32_t menu_length);
