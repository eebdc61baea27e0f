// Covers: copies of core-screen pixels kept on top of the host frame over a rectangle, so that what
// lay there stays visible while the core shows (or takes away) its own window or popup there. One
// cover surface of the core screen's size holds them all; the cover overlay shows it inside the
// covers' rectangles; closing covers become keep rectangles where the core's own screen shows.
#pragma once
#include <cstdint>

#include "dos/core/surface/dos_frame.h"

struct DosEngine;

inline constexpr int32_t kDosCoverSlots = 12;
inline constexpr uint16_t kDosCoverKey = 0xFF20;

struct DosCover {
  uint8_t in_use;
  uint8_t closing;
  uint8_t menu;      // 1 a menu cover, 0 a window cover
  uint16_t key;      // menu level or window handle
  int16_t sub_key;   // popup menu handle, or the caller's value
  int16_t left;      // host pixels, right and bottom exclusive
  int16_t top;
  int16_t right;
  int16_t bottom;
};

struct DosCoverState {
  DosCover slots[kDosCoverSlots];
  DosSurface surface;  // the core screen's size, scale 1
  uint8_t palette[768];
  uint32_t palette_changes;
  DosOverlayItem sent;  // the last cover overlay item handed to the overlay list
  uint8_t sent_listed;
  uint32_t keep_generation;
  uint32_t drawn;
  uint32_t refused;
  uint32_t closes;
  uint32_t released;
  uint32_t kept;
  // Where the menu bar lies while it shows (host pixels), kept by the menu-bar module.
  uint8_t bar_shown;
  Rect bar;
};

// 0, or -1 on an empty rectangle, no pixels or no free slot. rect and source_rect are left, top,
// right, bottom; pixels hold source_rect's rows at pitch.
int32_t dos_box_draw(DosEngine* engine, int32_t menu, uint16_t key, int16_t sub_key, const int16_t rect[4],
                       const uint8_t* pixels, int32_t pitch, const int16_t source_rect[4], int32_t screen_w,
                       int32_t screen_h);
// Hides the core's popup of that level under its DOS drop-down: the pixels the popup took from the
// core screen where the core kept them, else the fallback rectangle (left, top, right, bottom) with
// its 2-pixel shadow, left transparent. The same popup's open cover stays; another one's closes. 0,
// or -1 as for dos_box_draw.
int32_t dos_preskin_cover_menu(DosEngine* engine, int32_t level, uint16_t menu, const int16_t fallback[4]);
struct W16WindowInfo;
// Keeps what the core screen shows under the window (a message box, a text dialog) on top of the
// host frame while the core takes it away. 0, or -1 as for dos_box_draw or without a core screen.
int32_t dos_preskin_cover_window(DosEngine* engine, const W16WindowInfo* window);
// A null palette or the one in use changes nothing.
void dos_box_set_palette(DosEngine* engine, const uint8_t palette[768]);
void dos_cover_send(DosEngine* engine);
void dos_cover_keep_rects(DosEngine* engine);
// Marks closing the open covers of that kind and key (and sub-key unless it is 0).
void dos_cover_release(DosEngine* engine, int32_t menu, uint16_t key, int16_t sub_key);
void dos_cover_clear(DosEngine* engine);
// The clear, then the counters, the palette and its change count, and the bar's rectangle too.
void dos_cover_reset(DosEngine* engine);
// The covers in use whose closing byte equals closing (all with a negative one), at most count.
int32_t dos_preskin_cover_rects(const DosEngine* engine, Rect* out, int32_t count, int32_t closing);
uint32_t dos_preskin_keep_generation(const DosEngine* engine);
// A screen corner under neither the shown bar nor an open menu cover; (0, h - 1) when all are.
void dos_cover_free_corner(const DosEngine* engine, int16_t* x, int16_t* y);
