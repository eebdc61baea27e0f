// The PC-98 edition's SPC sprite sheets: numbered frames of 4-plane 16-colour rows at the PC-98
// screen's full resolution. A sheet is checked once by dos_pc98_sheet_parse; only a parsed sheet
// gives frame sizes or draws, so the drawing itself trusts the data it walks.
#pragma once
#include <cstdint>

struct DosSurface;

struct DosSpriteSheet {
  const uint8_t* data;  // none unless parsed
  uint32_t length;
  uint16_t count;   // frame count, kept also when the sheet failed
  uint8_t parsed;   // 1: every frame and row lies inside the data
};

inline constexpr int32_t kDosSheetSound = 0;
inline constexpr int32_t kDosSheetShort = 1;
inline constexpr int32_t kDosSheetEmpty = 5;

// 0 with the record filled, 1 when a table, frame or row runs past the data, 5 for no frames or a
// frame of width or height 0.
int32_t dos_pc98_sheet_parse(const uint8_t* data, uint32_t length, DosSpriteSheet* sheet);
// Width and height of frame n; both 0 for a sheet not parsed or n past its frames.
void dos_pc98_frame_size(const DosSpriteSheet* sheet, int32_t n, int32_t* width, int32_t* height);
// Frame n with its top-left at (x, y) into rows of pitch bytes, clipped to clip_w x clip_h; colours
// 1-15 as they are, 0 transparent.
void dos_pc98_draw_frame(const DosSpriteSheet* sheet, int32_t n, uint8_t* buffer, int32_t pitch, int32_t clip_w,
                         int32_t clip_h, int32_t x, int32_t y);
// Frame n onto the surface (surface pixels, no doubling) with the covered part marked; a missing
// sheet or frame counts "dos_file" and draws nothing. Always 0.
int32_t dos_surface_draw_sprite(DosSurface* surface, const DosSpriteSheet* sheet, int32_t n, int32_t x, int32_t y);
