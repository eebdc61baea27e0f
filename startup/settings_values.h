// Settings that name one of a fixed set of values: audio sources, the 24 sound-effect files,
// play styles and window presentations. The window choice's record and its operations are the
// host's (host/host_window_choice.h); the sound effects' names are the host's table too.
#pragma once
#include <cstdint>

#include "host/host_window_choice.h"

inline constexpr int32_t kAudioSourceCount = 10;
inline constexpr int32_t kSfxSlotCount = 24;

// "windows" .. "custom" for 0..9, else null.
const char* settings_audio_name(int32_t index);
// From the values of "audio_source" and "alt_sounds" (null when missing): the source's index,
// -1 for an unknown name; without "audio_source" 0 when "alt_sounds" is exactly "0", else 9.
int32_t settings_audio_from_keys(const char16_t* audio_source, const char16_t* alt_sounds);
// The index when both low bits of that source's state word are set, else 0.
int32_t settings_audio_available(int32_t index, const uint32_t* states);
// "airnuke.wav" .. "wintune.wav" for 0..23, else null.
const char* settings_sfx_name(int32_t slot);
// The slot of the file name after the last "/", ":" or "\" (upper-case letters match), or -1.
int32_t settings_sfx_index(const char* path);
const char* settings_play_style_name(int32_t index);
const char* settings_window_presentation_name(int32_t index);
// Fills the choice from the four keys' values (null when missing); the bits of present keys whose
// value could not be used: 1 "play_style", 2 "window_presentation", 4 "native_game_menu".
uint32_t settings_window_choice_from_keys(const char16_t* play_style, const char16_t* windowless,
                                          const char16_t* window_presentation, const char16_t* native_game_menu,
                                          Choice* out);

// The restored window of "window": exactly four decimal numbers "left,top,right,bottom" (each may
// have blanks and a sign before it, nothing may follow), each fitting 32 bits, with a width and a
// height of 100 to 32,768. 0 with the rectangle, or -1 (nothing written) for any other value.
int32_t settings_window_rect(const char16_t* value, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
// The layout screen of "layout_screen": exactly "WxH" read the same way, the width 640 to 2,726
// and the height 480 to 1,600. 0 with the size, or -1 (nothing written).
int32_t settings_layout_screen(const char16_t* value, int32_t* width, int32_t* height);
