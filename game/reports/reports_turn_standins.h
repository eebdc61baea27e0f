// STAND-IN(game): the reports, the historian, the Hall of Fame and the replay that the game turn, the
// active-unit loop's commands and the end of a game call (segments 1018, 1080, 1180 and 1188), until
// those segments arrive. Each shows nothing and
// notes its call in units_standin_notes.turn_calls. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

uint32_t ShowPowerGraph(uint32_t ret);
uint32_t RunReplayMenu(uint32_t ret);
uint32_t ShowConquerorEnding(uint32_t ret);
uint32_t ShowHistorianReport(uint32_t ret);
uint32_t ShowQorvaniaRatingRanking(uint32_t ret, uint16_t rating, uint16_t score);
// Answers slot 0.
uint32_t InsertHallOfFameEntry(uint32_t ret, uint16_t arrived);
uint32_t SaveHallOfFame(uint32_t ret);

// The advisors' and the world's reports the active-unit loop's commands open.
uint32_t ShowWorldMap(uint32_t ret, uint16_t mode);
uint32_t ShowCityStatus(uint32_t ret, uint16_t nation);
uint32_t ShowMilitaryReport(uint32_t ret, uint16_t nation);
uint32_t ShowIntelligenceAdvisor(uint32_t ret);
uint32_t ShowAttitudeAdvisor(uint32_t ret, uint16_t nation);
uint32_t ShowTradeReport(uint32_t ret, uint16_t nation);
uint32_t ShowScienceReport(uint32_t ret, uint16_t nation);
uint32_t ShowWondersOfTheWorld(uint32_t ret);
uint32_t ShowTopFiveCities(uint32_t ret);
