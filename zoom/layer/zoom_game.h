// The zoom layer's questions to the running game: its memory and w16's windows and bitmaps, one
// routine each. They answer through present's core readers; the layer's tests put a fake game of
// their own in their place (tests/support/zoom_layer_game.h).
#pragma once
#include <cstdint>

#include "present/core_snapshot.h"

struct CallEvent;

struct ZoomGame {
  uint16_t (*read16)(FarPtr address, int32_t* ok);
  uint8_t (*read8)(FarPtr address, int32_t* ok);
  uint16_t (*call_arg16)(const CallEvent& event, uint32_t slot);
  FarPtr (*call_farptr)(const CallEvent& event, uint32_t slot);
  int32_t (*window_info)(uint16_t window, W16WindowInfo* out);
  int32_t (*window_region)(uint16_t window, int32_t* x, int32_t* y, W16Region* out);
  int32_t (*client_rects)(uint16_t window, const uint16_t* windows, int32_t count, int32_t* x, int32_t* y,
                          W16Region* out);
  int32_t (*tracking_rect)(Rect16* out, int32_t* thickness);
  uint16_t (*desktop_window)();
  uint16_t (*first_child)(uint16_t window);
  uint16_t (*next_sibling)(uint16_t window);
  int32_t (*bitmap_info)(uint16_t bitmap, CoreBitmapInfo* out);
  int32_t (*bitmap_pixels8)(uint16_t bitmap, const W16ChromeTag** plane0, const W16ChromeTag** plane1);
  int32_t (*chrome_tagging_on)();
  // The windows whose boxes the shown DOS engine instance holds open.
  int32_t (*held_windows)(uint16_t* handles, int32_t n);
  // The window holding the mouse capture (0 none) and a global block's linear address and size.
  uint16_t (*capture_window)();
  int32_t (*global_info)(uint16_t handle, uint32_t* address, uint32_t* size);
  // The game's 8-bit screen (rows of width), null when there is none.
  const uint8_t* (*screen)(int32_t* width, int32_t* height);
};

// The routines in force; zoom_game_defaults puts present's core readers back.
ZoomGame zoom_game_defaults();

// Reads through zoom_game(): a failed read clears *all_ok and gives 0.
int16_t zoom_game_s16(FarPtr address, int32_t* all_ok);
uint16_t zoom_game_u16(FarPtr address, int32_t* all_ok);
uint8_t zoom_game_u8(FarPtr address, int32_t* all_ok);
// Class "QOR", the game's map window class, compared without regard to case.
bool zoom_game_is_map_class(const char* class_name);
