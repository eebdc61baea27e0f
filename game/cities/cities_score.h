// Code segment 1040, the score: a nation's score counted, and shown on a full-screen report when
// asked. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// The score of the nation (show 0: counted only, nothing drawn; else the report screen with a
// figure per citizen, the wonders, the points lines and the bar, closed on a key or click). AX
// the score, or 0 when the end-of-game notice is shown instead.
uint32_t ShowQorvaniaScore(uint32_t ret, uint16_t nation, uint16_t show);
// The next citizen figure's place on the score screen (a row holds 35), and the figure drawn
// there unless its row lies past logical y 160.
uint32_t DrawScoreCitizenIcon(uint32_t ret, uint16_t figure);
