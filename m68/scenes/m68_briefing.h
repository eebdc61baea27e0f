// The briefing picture (scene 6): one bordered sheet with the difficulty's portrait and the
// edition's briefing text from king.txt, the leader's and people's names filled in and the player's
// known advances listed. Drawn once into the core's briefing canvas when the game's briefing is up.
#pragma once
#include <cstdint>

#include "formats/amiga_rsc.h"
#include "m68/core/m68_canvas.h"
#include "machine/vm_memory.h"

struct EditionSource;

inline constexpr int32_t kM68BriefingTextBytes = 2048;  // with its terminating zero

// 1 when drawn; 0 for a missing picture, font, text section, string or game value, a nation outside
// 1-7, a difficulty above 4, or a text that reaches 2048 bytes.
int32_t m68_briefing_draw(M68Canvas* canvas, const EditionSource* source);
// The 32-byte game name at the address (up to its first zero, else whole) in the edition's
// characters, into 128 bytes; 0 when fewer than 32 bytes can be read.
int32_t m68_briefing_game_name(FarPtr address, char* out);
void m68_briefing_border(M68Canvas* canvas, const M68Picture* pieces);
// The text as laid out before drawing (for the draw and its tests): 1, or 0 as the draw fails.
int32_t m68_briefing_text(const EditionSource* source, char* buffer);

// The screen's draw entry (m68/core/m68_core.h): the sheet into the edition's core's briefing
// canvas from its source. The screen keeps no state, so the sheet's drawing takes both as
// arguments and this entry finds them.
struct M68SetupBlock;
int32_t m68_briefing_draw_screen(M68Edition* edition, void* context, const M68SetupBlock* block);

// The screen record the core drives (m68/core/m68_core.h).
struct M68Screen;
extern const M68Screen kM68BriefingScreen;
