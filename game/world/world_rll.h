// Code segment 10F8: the RLL run-length code of saved games and converted pictures, in place on
// the caller's buffer through a work block. Packets: control byte c >= 0x80 copies the next
// c - 0x80 bytes, c < 0x80 repeats the next byte c times. Game-function convention (see
// game/map/map_screen_buffer.h); the caller pops the arguments.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// The result RLLEncode and RLLDecode give when they change nothing (AX 0xFFF4).
inline constexpr uint16_t kRllNoMemory = 0xFFF4;

// Replaces the *length bytes at buffer by their encoding and *length by its length: 0, or -12
// (after the game's message, nothing changed) when no work block can be had or the buffer's
// global block cannot hold the encoding.
uint32_t RLLEncode(uint32_t ret, FarPtr buffer, FarPtr length);
// Replaces the count encoded bytes at buffer by what they stand for, at most *capacity bytes,
// and *capacity by the number written: 0, or -12 (after the game's message) without a work block.
uint32_t RLLDecode(uint32_t ret, FarPtr buffer, uint32_t count, FarPtr capacity);
// Bytes from p to the end of its global block (or of its segment when it lies in no block); 0 past
// the end.
uint32_t world_room_behind(FarPtr p);
