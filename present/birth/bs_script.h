// The Birth script as the replica holds it: the check that a script has the Birth's shape (eight
// scenes swapped in, faded in and out, 44 captions in order), the table of frames it records, and
// the mapping of the DOS engine's own Birth progress onto a frame of the script.
#pragma once
#include <cstdint>

#include "dos/dos_routines.h"  // DosBirthState, the engine's report

struct BirthScriptItem {
  int16_t kind = 0;  // 2 LoadClut, 3 FadeIn, 4 FadeOut, 5 SetFont, 6 LoadPicture, 7 Text, 9 SwapAndShow
  int16_t left = 0, top = 0, right = 0, bottom = 0;  // right or bottom 0: the movie's own rectangle
  int32_t start_frame = 0;
  int32_t end_frame = 0;  // last frame at which the item is active
  int16_t param1 = 0, param2 = 0, param3 = 0, param4 = 0;
};

enum BirthItemKind : int16_t {
  kBsLoadClut = 2, kBsFadeIn = 3, kBsFadeOut = 4, kBsSetFont = 5, kBsLoadPicture = 6, kBsText = 7,
  kBsSwapAndShow = 9,
};

// Entries of BirthPositions (172 values): 1-8 the swaps, 9 + 4s the FadeIn of scene s (start, end,
// steps, frames per step), 49 + 4m FadeOut m, 81 + k and 126 + k caption k's start and end, 171 the
// script's last frame + 1.
inline constexpr int32_t kBsPositions = 172;
inline constexpr int32_t kBsSwapAt = 0, kBsFadeInAt = 9, kBsFadeOutAt = 49, kBsCaptionStartAt = 81,
                         kBsCaptionEndAt = 126, kBsLastFrameAt = 171;
inline constexpr int32_t kBsCaptions = 44, kBsScenes = 8;

// The DOS engine's 32-byte report of its Birth sequence (five 32-bit fields in this order, the rest
// unused) read back; kind 0 "none", 1 "pre", 2 "fade_out", 3 "fade_in", 4 "pic", 5 "text",
// 6 "clear", 7 "building", 8 "post_fade", 9 "setup", 10 "abandoned".
DosBirthState bs_dos_state_from_record(const uint8_t record[32]);
enum DosBirthKind : int32_t {
  kBsDosNone = 0, kBsDosPre = 1, kBsDosFadeOut = 2, kBsDosFadeIn = 3, kBsDosPic = 4, kBsDosText = 5,
  kBsDosClear = 6, kBsDosBuilding = 7, kBsDosPostFade = 8, kBsDosSetup = 9, kBsDosAbandoned = 10,
};

// One item of the game's 30-byte little-endian record (bytes 26-29 unused).
inline constexpr int32_t kBsItemRecordBytes = 30;
BirthScriptItem bs_item_from_record(const uint8_t* record);

// Clears positions and checks the script: 0 with message empty, or -1 with the reason.
int32_t bs_check_script(const BirthScriptItem* items, int32_t count, int32_t positions[kBsPositions],
                        const char** message);
// The script frame the DOS engine's progress stands for, never below frame.
int32_t bs_scene_item(const int32_t positions[kBsPositions], const DosBirthState& dos, int32_t frame);
