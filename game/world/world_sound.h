// Code segments 1150 and 1148: the game's sound effects by number, played without waiting through
// the Win16 sndPlaySound, and the empty trace routine many game functions call with a text.
// Game-function convention (see game/map/map_screen_buffer.h); the caller pops the arguments.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// The bit of g_gameOptions that turns the sound effects on.
inline constexpr uint16_t kSoundOptionBit = 0x10;

// Plays effect number (after the fold of g_soundIdRemap) or, for 0 and 1, stops the sound; the
// second argument is not read.
uint32_t PlaySoundEffect(uint32_t ret, uint16_t number, uint16_t unused);
// The file name of code (number + 128) into buffer (16 bytes), empty when the code has none.
uint32_t GetSoundEffectFileName(uint32_t ret, FarPtr buffer, uint16_t code);
// sndPlaySound(name, asynchronous); its AX.
uint32_t PlayWaveFileAsync(uint32_t ret, FarPtr name);
// Does nothing.
uint32_t DebugTraceFunction(uint32_t ret, FarPtr text);
