// The zoom layer's questions to the game answered by present's core readers and w16.
#include "zoom/layer/zoom_game.h"

#include "dos/dos_routines.h"
#include "present/core_read.h"
#include "w16/gdi/w16_tags.h"
#include "zoom/zoom_state.h"

namespace {

// The default table sends each question of the layer to a core reader, and the typed reads below
// go through whichever table is in force, so a replaced table changes them as well. The status
// flag is sticky: several reads can share one and be checked once at the end.
uint16_t game_read16(FarPtr a, int32_t* ok) { return core_read16(a, ok); }
uint8_t game_read8(FarPtr a, int32_t* ok) { return core_read8(a, ok); }
int32_t game_held_windows(uint16_t* handles, int32_t n) { return dos_routines.dos_preskin_held_windows(handles, n); }

}  // namespace

ZoomGame zoom_game_defaults() {
  // The entries are matched by position, so they must stay in the order of ZoomGame's fields.
  return ZoomGame{game_read16,        game_read8,       core_call_arg16,      core_call_farptr,  core_window_info,
                  core_window_region, core_client_rects, core_tracking_rect,  core_desktop_window, core_first_child,
                  core_next_sibling,  core_bitmap_info, core_bitmap_pixels8,  w16_chrome_tagging_on,
                  game_held_windows,  core_capture_window, core_global_info, core_screen};
}


namespace {

// A failed read gives 0 and clears *all_ok, which earlier reads may have cleared already.
template <class T>
T game_read(T (*read)(FarPtr, int32_t*), FarPtr address, int32_t* all_ok) {
  int32_t ok = 1;
  const T v = read(address, &ok);
  if (ok != 0) return v;
  *all_ok = 0;
  return 0;
}

}  // namespace

uint16_t zoom_game_u16(FarPtr address, int32_t* all_ok) { return game_read(zoom_game().read16, address, all_ok); }
// The bits are kept, so 0xFFFF reads as -1.
int16_t zoom_game_s16(FarPtr address, int32_t* all_ok) { return static_cast<int16_t>(zoom_game_u16(address, all_ok)); }
uint8_t zoom_game_u8(FarPtr address, int32_t* all_ok) { return game_read(zoom_game().read8, address, all_ok); }

bool zoom_game_is_map_class(const char* c) {
  auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; };
  // The checks run from left to right, so a shorter name stops at its terminating zero, and a
  // longer one fails at the fourth character.
  return lower(c[0]) == 'q' && lower(c[1]) == 'o' && lower(c[2]) == 'r' && c[3] == 0;
}
