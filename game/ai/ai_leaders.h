// Code segment 1160, the leaders: the leader screen (a foreign leader in his court, his face and
// attendants cut from his portrait and the court picture), its speeches and its animation, and the
// court style the advisors share. Game-function convention (see game/map/map_screen_buffer.h); a
// far pointer is one 32-bit argument.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// The court picture of the nation's government (400 + style); 0 for a slot outside the eight
// nations (a game without a human yet).
uint32_t GetCourtStyle(uint32_t ret, uint16_t nation);
// TileExtract of the rectangle given in 320 x 200 units (x scaled by 133 / 100, y by 16 / 10).
uint32_t ExtractScaledTile(uint32_t ret, FarPtr port, uint16_t x, uint16_t y, uint16_t width, uint16_t height);
// Into the open leader dialog: the court with its attendants and the leader's body, the face and
// attendant frames cut. Nothing is shown when the portrait or the court picture cannot be read.
uint32_t LoadLeaderScreen(uint32_t ret, uint16_t nation);
uint32_t CloseLeaderScreen(uint32_t ret);
// The speech with its choices over the court; AX the chosen line. The two words are not read.
uint32_t ShowLeaderMessage(uint32_t ret, FarPtr text, uint16_t x, uint16_t y);
// One step of the face and attendants, at most every 10 ticks; MenuZ's timer calls it.
uint32_t AnimateLeaderPortrait(uint32_t ret);
// Each frame -1 for none. Nothing is drawn while the animation is disabled or no screen is loaded.
uint32_t DrawLeaderAnimationFrame(uint32_t ret, uint16_t upper, uint16_t lower, uint16_t attendant);

// Whether the human receives nation n's emissary (x -1: the map is not moved), and the leader screen
// with his greeting when he does: AX 0 received, -1 refused, 1 a diplomat's visit. Within an
// audience the first answer is given again without asking.
uint32_t RequestLeaderAudience(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y);
uint32_t EndLeaderAudience(uint32_t ret);
// The greeting in g_messageText.
uint32_t BuildEmissaryGreeting(uint32_t ret, uint16_t nation);
uint32_t ShowTreatySpeech(uint32_t ret, uint16_t nation);
// Peace with the human; at difficulty 0 the nation's units beside the human's cities go.
uint32_t SignPeaceTreaty(uint32_t ret, uint16_t nation);

// For tests of the speeches' callers that show no dialog: when set, it answers in place of the
// speech's menu (the text as shown), and the rest of ShowLeaderMessage runs as it stands.
extern int16_t (*ai_leader_menu_answer)(FarPtr text);
