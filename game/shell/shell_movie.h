// Code segment 10B0: the sequence player, which plays movies (timed scripts of picture, text, fill,
// palette, dissolve and scroll commands) in a game window from two off-screen GR ports; the movie
// script interpreter AdvanceMovie; the dissolves; and the exact reverse lookup of a game-palette
// colour. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// The SequencePlayer record (166 bytes, from NewPtr).
namespace sequence_player {
inline constexpr uint32_t kWindowPort = 0, kClientRect = 4, kOffsetX = 12, kOffsetY = 14, kScript = 16,
                          kEntryCount = 20, kPosition = 22, kStartTick = 26, kEndTime = 30, kPalette = 34,
                          kFrontPort = 36, kBackPort = 98, kBusy = 160, kCallback = 162, kBytes = 166;
}  // namespace sequence_player

// A script entry (30 bytes; a script is an array of them).
namespace movie_entry {
inline constexpr uint32_t kKind = 0, kRect = 2, kStartTime = 10, kEndTime = 14, kParam1 = 18, kParam2 = 20,
                          kParam3 = 22, kParam4 = 24, kState = 26, kBytes = 30;
}  // namespace movie_entry

// The DissolveState record (1,948 bytes, from NewPtr).
namespace dissolve_state {
inline constexpr uint32_t kKind = 0, kKeyColor = 2, kPaintColor = 3, kStartTime = 4, kDuration = 8, kRect = 12,
                          kSourcePort = 20, kDestPort = 24, kRowOffset = 28, kOrder = 988, kBytes = 1948;
inline constexpr int32_t kMaxRows = 480, kMaxDuration = 480;
}  // namespace dissolve_state

inline constexpr int16_t kSequenceNoMemory = -12;
// The text command's string index that stands for the game's version text.
inline constexpr int16_t kMovieVersionText = 9191;

// 0, or kSequenceNoMemory (then nothing is done, the out pointer and the active player unchanged).
uint32_t CreateSequencePlayer(uint32_t ret, FarPtr window_port, uint32_t tick_offset, uint16_t count, FarPtr script,
                              FarPtr callback, FarPtr player_out);
// A null player only clears the active one.
uint32_t DestroySequencePlayer(uint32_t ret, FarPtr player);
uint32_t SeekSequence(uint32_t ret, FarPtr player, uint32_t time);
uint32_t SkipSequenceToEnd(uint32_t ret, FarPtr player);
uint32_t RedrawSequenceWindow(uint32_t ret, FarPtr player);
uint32_t StepActiveSequence(uint32_t ret);
uint32_t GetActiveSequence(uint32_t ret);
// 1 once the movie has finished, else 0.
uint32_t AdvanceMovie(uint32_t ret, FarPtr player);

// A rectangle over 480 rows, a duration of 0 or over 480, or no memory make no state: 0 is stored
// through state_out.
uint32_t CreateDissolveState(uint32_t ret, uint16_t kind, uint16_t key_color, uint16_t paint_color, uint32_t start_tick,
                             uint32_t end_tick, FarPtr rect, FarPtr source_port, FarPtr destination_port,
                             FarPtr state_out);
uint32_t DissolveStep(uint32_t ret, FarPtr state, uint32_t tick);
uint32_t FreeDissolveState(uint32_t ret, FarPtr state);
// The screen colour index (10 to 245) of the first game-palette entry of exactly the colour
// 0x00BBGGRR, or 0.
uint32_t FindGodPaletteIndexForRGB(uint32_t ret, uint32_t colour);
