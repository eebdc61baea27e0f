// STAND-IN(game): the advice notes, text boxes, fonts and advisor portraits that the reports'
// segments bring (ShowInstantAdvice, TextBoxSetup, TextBoxDraw, SetTextFontSizeColor,
// DrawAdvisorPortrait). Until then they note what they were asked and do the least that lets the
// dialogs that use them work. Game-function convention (see game/map/map_screen_buffer.h); a far
// pointer is one 32-bit argument.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/vm_memory.h"

struct ReportsStandinNotes {
  std::vector<std::string> advice;  // the names of the advice asked for, in order
  std::vector<std::array<int16_t, 3>> portraits;  // DrawAdvisorPortrait's advisor, x and y
  std::vector<std::string> text_boxes;  // TextBoxSetup's texts
};
extern ReportsStandinNotes reports_standin_notes;

// STAND-IN(game): notes the advice's name; shows nothing.
uint32_t ShowInstantAdvice(uint32_t ret, FarPtr name);
// STAND-IN(game): breaks the text into lines at spaces to the rectangle's width in the current
// port's font (a carriage return ends a line), moves the rectangle's bottom to top + lines x the
// font's height and writes the move into *grow; AX a global block of the lines for TextBoxDraw.
uint32_t TextBoxSetup(uint32_t ret, FarPtr text, FarPtr rect, FarPtr grow);
// STAND-IN(game): the lines left-aligned from the rectangle's top in the current port, transparent;
// the alignment is not read.
uint32_t TextBoxDraw(uint32_t ret, uint16_t handle, uint16_t alignment);
// STAND-IN(game): for font 216 the game's font index by size (10 -> 14, 12 -> 15, 14 -> 16, 18 -> 17,
// 24 -> 18, 30 -> 19, 36 -> 20); g_qorFonts of the current index selected into the current port and
// the colour made its foreground.
uint32_t SetTextFontSizeColor(uint32_t ret, uint16_t font, uint16_t size, uint16_t style, uint16_t colour);
// STAND-IN(game): notes the advisor and the place; draws nothing.
uint32_t DrawAdvisorPortrait(uint32_t ret, FarPtr port, uint16_t advisor, uint16_t x, uint16_t y);
// STAND-IN(game): the Hall of Fame (segment 1080) that the title menu shows: reads and shows nothing.
uint32_t LoadHallOfFame(uint32_t ret);
uint32_t ShowHallOfFame(uint32_t ret, uint16_t highlight);
