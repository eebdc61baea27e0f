// The PC-98 set by name (the PC-98 style's pictures, sprite sheets and data files), the DOS
// picture each DOS screen's PC-98 picture stands for, and the 16-colour palettes of 4-bit levels
// with the 16-step fades of the PC-98 screens. Every failed lookup counts one engine note:
// "dos_closed" without the set, else "dos_file".
#pragma once
#include <cstdint>

struct DosEngine;
struct DosPalette;
struct DosPicture;
struct Pc98Picture;

inline constexpr int32_t kDosNoteFile = 2;
inline constexpr int32_t kDosNoteClosed = 6;
inline constexpr int32_t kDosPc98Levels = 48;  // 16 colours x 3 components

// Data and listed size of a file of the set that is not a picture; none (size 0) otherwise.
const uint8_t* dos_pc98_file(const char* name, uint32_t* size);
// The set's decoded picture of that name; none for another kind of file.
const Pc98Picture* dos_pc98_picture(const char* name);
// The PC-98 picture of a DOS file list's decoded picture (CUSTOM.PIC shows CHANGE.PIC).
const Pc98Picture* dos_pc98_picture_for(const DosPicture* picture);

// 4-bit level to 6-bit component ((level x 63 + 7) / 15) and back (the nearest level).
uint8_t dos_pc98_component(uint8_t level);
uint8_t dos_pc98_level(uint8_t component);
// Entries 0-15 from a picture's levels or a plain 48-byte level palette; the counters move.
void dos_pc98_palette_from16(DosEngine* engine, DosPalette* palette, const Pc98Picture* picture);
void dos_pc98_palette_from16b(DosEngine* engine, DosPalette* palette, const uint8_t levels[kDosPc98Levels]);
void dos_palette_to_pc98(const DosPalette* palette, uint8_t levels[kDosPc98Levels]);
// A fade's start: from the source (flag set) or from black, every accumulator 15.
void dos_copy_palette16(uint8_t levels[kDosPc98Levels], uint8_t accumulators[kDosPc98Levels],
                        const uint8_t source[kDosPc98Levels], int32_t from_source);
// One of its 16 steps toward (or, down, away from) the target levels.
void dos_pc98_palette_step(uint8_t levels[kDosPc98Levels], uint8_t accumulators[kDosPc98Levels],
                           const uint8_t target[kDosPc98Levels], int32_t down);
