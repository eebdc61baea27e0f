// STAND-IN(game): the newspaper (segment 1138) and the palace view (1158), until the story screens arrive.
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
  uint32_t palace_views_opened = 0, palace_views_closed = 0;
};
extern ScenesStandinNotes scenes_standin_notes;
uint32_t ShowNewspaper(uint32_t ret, uint16_t city);
// STAND-IN(game): the palace view (segment 1158); each opening and closing is counted, nothing is shown.
uint32_t OpenPalaceView(uint32_t ret, uint16_t sky);
uint32_t ClosePalaceView(uint32_t ret);
