// The Birth's script shape, apart from the rest of the rule set so that tests of the presentation
// take it without the game's globals.
#include "support/game_rules.h"

std::vector<GameRules::MovieEntry> GameRules::birth_shape(int32_t first_frame) {
  std::vector<MovieEntry> entries = {{2, {0, 0, 0, 0}, first_frame, first_frame, {129, 0, 5, 0}},
                                     {5, {0, 0, 0, 0}, first_frame, first_frame, {8, 18, 0, 0}}};
  int16_t caption = 1;
  for (int16_t s = 0; s < 8; ++s) {
    const int32_t b = first_frame + 60 * s;
    entries.push_back({6, {0, 0, 0, 0}, b, b, {static_cast<int16_t>(128 + s), 0, 0, 0}});
    entries.push_back({9, {0, 0, 0, 0}, b + 1, b + 1, {0, 32, 1, 0}});
    entries.push_back({3, {0, 0, 0, 0}, b + 1, b + 9, {8, 0, 32, 0}});
    for (int32_t i = 0; i < (s < 4 ? 6 : 5); ++i, ++caption)
      entries.push_back({7, {16, 84, 496, 124}, b + 10 + 7 * i, b + 15 + 7 * i,
                         {139, caption, static_cast<int16_t>(caption % 2 == 0 ? 0x11 : 0x01), 200}});
    entries.push_back({4, {0, 0, 0, 0}, b + 51, b + 59, {8, 0, 32, 0}});
  }
  return entries;
}
