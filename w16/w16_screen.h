// The screen surface: the one 8-bit store that window and screen DCs draw into, with its chrome
// tag planes. For now only the tag side exists, so that tagging can be switched and tested;
// the pixels, palette, dirty tracking and flush come with the surface itself.
#pragma once
#include <cstdint>

#include "w16/w16_draw_target.h"

struct W16TagBlock;

// Room of the pixel store, and so the entries of each screen tag plane.
inline constexpr int32_t kW16ScreenMaxWidth = 2726;
inline constexpr int32_t kW16ScreenMaxHeight = 1600;

int32_t w16_screen_width();
int32_t w16_screen_height();

// The screen's tag record (null while tagging is off) and its planes (null when not made yet).
W16TagBlock* w16_screen_tag_record();
uint32_t* w16_screen_tags();
uint32_t* w16_screen_tags_plane1();
void w16_free_screen_tags();
// Tags the whole screen as "desktop" from (0, 0) while nothing has been drawn on it.
void w16_retag_pristine_screen();
// A target made of the screen alone; tag pitch = pitch = the current width.
W16DrawTarget w16_screen_target();
