// STAND-IN(game): the newspaper (segment 1138), until the story screens arrive.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// STAND-IN(game): the newspaper page (segment 1138); notes the city argument and the text of
// g_messageText as it was shown, shows nothing.
struct ScenesStandinNotes {
  std::vector<int16_t> newspapers;
  std::vector<std::string> newspaper_texts;
};
extern ScenesStandinNotes scenes_standin_notes;
uint32_t ShowNewspaper(uint32_t ret, uint16_t city);
