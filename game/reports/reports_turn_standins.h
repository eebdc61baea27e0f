// STAND-IN(game): the reports, the historian and the Hall of Fame that the game turn, the active-unit
// loop's commands and the end of a game call (segments 1080 and 1188), until those segments arrive. Each
// shows nothing and
// notes its call in units_standin_notes.turn_calls. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

uint32_t ShowPowerGraph(uint32_t ret);
uint32_t ShowHistorianReport(uint32_t ret);
uint32_t ShowQorvaniaRatingRanking(uint32_t ret, uint16_t rating, uint16_t score);
// Answers slot 0.
uint32_t InsertHallOfFameEntry(uint32_t ret, uint16_t arrived);
uint32_t SaveHallOfFame(uint32_t ret);

