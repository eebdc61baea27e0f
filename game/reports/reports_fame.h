// Code segment 1080, the end of a game: the Hall of Fame (six entries in g_hallOfFame, best first, and
// their 468-byte file), the rating screen with its rising rank titles, and the top five cities.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// A HallOfFameEntry's fields: signed words, then the two NUL-terminated names of 32 bytes.
namespace fame_entry {
inline constexpr uint32_t kScore = 0, kDifficulty = 2, kSetting = 4, kYear = 6, kWonderPoints = 8,
                          kCitizenPoints = 10, kPopulation = 12, kLeader = 14, kNation = 46;
inline constexpr uint32_t kNameBytes = 32, kBytes = 78, kEntries = 6;
}  // namespace fame_entry

// Every entry's score -1 (empty); nothing else changes.
uint32_t ClearHallOfFame(uint32_t ret);
// The cleared table, then as much of the file as there is; every name read ends by its 32nd byte.
uint32_t LoadHallOfFame(uint32_t ret);
// The whole table to the file through a partial file that replaces it; a failure leaves the old file.
uint32_t SaveHallOfFame(uint32_t ret);
// AX the slot the game just finished takes (after any entry of an equal key); shows the table.
uint32_t InsertHallOfFameEntry(uint32_t ret, uint16_t unused);
// Five entries over picture 5600 until a key or click: AX 0, or 1 when the dialog cannot open.
uint32_t ShowHallOfFame(uint32_t ret, uint16_t highlight);
// The rating of a non-zero score, or the fallback rank without one; a rank below 0 shows nothing.
uint32_t ShowQorvaniaRatingRanking(uint32_t ret, uint16_t fallback_rank, uint16_t score);
// The five best cities of all nations by size and mood, 10 a wonder, on the report screen.
uint32_t ShowTopFiveCities(uint32_t ret);
