// The computer game's checker, shared by the game's tests, the whole program's and the benchmark:
// the world's invariants after a turn, read through the globals table (every live unit on the map,
// in its square's units byte and stack ring and in its nation's counts; no square with units of two
// nations; every city's owner, size and square in range and its square a city; every treasury
// within its cap); the items of the saved-game image as the game holds them; what a game has seen.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "game/game_globals.h"

class GameChecker {
 public:
  // A nation's start (the set-up, or a nation coming into play later) clears its unit counts after
  // its first unit is made: from then on every unit made or lost is counted, so the units the table
  // leaves out stay as many as the start left. Called after each start.
  void count_start(uint16_t n);
  void count_starts() {
    for (uint16_t n = 0; n < kGgNations; ++n) count_start(n);
  }
  // The first invariant the world breaks, or "".
  std::string broken_invariant() const;

 private:
  int32_t uncounted_[kGgNations][kGgUnitTypes] = {};
};

// Every item of the saved-game image over the bytes its row moves (loading clears the spaceship's
// launched bit, which is left out), the turn, and the map layers.
struct GameImageItem {
  std::string name;
  std::vector<uint8_t> bytes;
};
std::vector<GameImageItem> game_image_items();
// Where two images differ: each item whose bytes differ, with the first byte that does (an item
// missing from one side, or shorter, differs at the byte where it ends).
struct GameImageDifference {
  std::string item;
  uint32_t byte;
};
std::vector<GameImageDifference> game_image_differences(const std::vector<GameImageItem>& expected,
                                                        const std::vector<GameImageItem>& actual);
// Every item of the image, the turn and the map layers overwritten with a pattern, so that an item a
// load leaves out shows.
void game_scramble_image_items();

// What a game has seen: the turns, the most cities and units at once, the pairs of nations at war.
struct GameSeen {
  uint32_t turns = 0, most_cities = 0, most_units = 0;
  std::set<uint32_t> wars;  // pairs a * 8 + b, a < b
};
void game_look(GameSeen& seen);
