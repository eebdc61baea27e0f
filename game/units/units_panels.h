// Code segment 1088's drawing of the status window's nation panels: the peace bar and mini palace,
// the population, year, research and warming icons and the treasury with the rates, and the
// population news; the palace picture of any nation; the year as text; the palace size a score
// earns. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// The population news's text dialog, the call site presentations watch.
inline constexpr uint32_t kPopulationNewsReturn = 0x10881A00;

// A game without a human player (-1) shows the frames, the year and the warming icon only.
uint32_t DrawStatusQorPanels(uint32_t ret);
// Into the current port at (x, y): the human's palace as built, another nation's grown from the
// world's seed and level; no nation (-1) has no palace, only the ground line.
uint32_t DrawMiniPalace(uint32_t ret, uint16_t nation, uint16_t level, uint16_t x, uint16_t y);
// |g_gameYear| and the era text for a negative or other year, appended to g_messageText.
uint32_t AppendGameYearText(uint32_t ret);
// AX the palace size: the steps k until 5 x (1 + ... + k) reaches the score, less one.
uint32_t GetPalaceSizeFromScore(uint32_t ret, uint16_t score);
