// The drawing kit the Modern startup screens share: interface colours, panels and frames, buttons
// and list items with their states, pictures fitted into rectangles, leader heads and tribe
// portraits cut from their sheets, brightness, the title's shimmer and backdrop, and the motion
// materials that colour-cycle chosen pixels of the startup pictures. Everything draws into the
// 1280 x 800 canvas of 0x00RRGGBB pixels (the atlas text's canvas) and clips to it. The kit keeps no
// state: the prepared pictures it reads are handed in by the caller.
#pragma once
#include <cstdint>

#include "host/host_rect.h"

inline constexpr int32_t kMstartWidth = 1280;
inline constexpr int32_t kMstartHeight = 800;

// Interface colours (0xRRGGBB).
inline constexpr uint32_t kMstartText = 0xEEE8D5;
inline constexpr uint32_t kMstartGold = 0xA78D58;      // panel borders, enabled buttons, focused highlights, labels
inline constexpr uint32_t kMstartGrey = 0x686C68;      // disabled buttons and their text, "(Empty)"
inline constexpr uint32_t kMstartPressed = 0x7FCEC2;   // the pressed button's border, caret, Birth captions
inline constexpr uint32_t kMstartSelected = 0x2D7775;  // selected item, button pressed with the pointer inside
inline constexpr uint32_t kMstartOver = 0x2D3738;      // pointer-over fill, item border
inline constexpr uint32_t kMstartFill = 0x212528;      // item and button fill
inline constexpr uint32_t kMstartNameBox = 0x131517;   // name box fill

// A prepared picture: width x height 32-bit pixels, rows top to bottom. Empty when pixels is null
// or a side is not positive.
struct StartupPicture {
  int32_t width;
  int32_t height;
  uint32_t* pixels;
};

// What the orchestration tells the screens of the pointer: (-1, -1) when the host window has no
// focus; the hover item is the pressed item while it is under the pointer, else -1; the pressed
// button is 0 none, 1 the title menu's OK, 2 "Go Back", 3 "OK".
struct StartupPointer {
  int32_t x, y;
  int32_t hover_item;
  int32_t pressed_button;
  int32_t pressed_inside;
  int32_t focus;
};

// One region of a startup picture that moves: its rectangle in thousandths of the canvas (right
// and bottom exclusive), how slowly its wave travels, how many phases it has, which pixels belong
// (a colour class 0..5) and how far each channel swings.
struct MotionRegion {
  uint16_t left, top, right, bottom;
  uint8_t speed;
  uint8_t period;
  uint8_t colour_class;
  int8_t red, green, blue;
};

struct MotionEntry {
  uint32_t index;  // canvas pixel, y x 1280 + x
  uint32_t base;   // 0xRRGGBB as the picture holds it
  uint8_t region;
  uint8_t phase;
  uint8_t strength;
};

// The moving pixels of one picture; owned entries, freed by mstart_motion_free.
struct MotionMaterial {
  MotionEntry* entries;
  uint32_t count;
  int32_t picture;  // 0..7, the Birth picture whose regions it moves
  int32_t region_count;
  int32_t ready;
};

inline constexpr int32_t kMotionPictures = 8;
inline constexpr int32_t kMotionLeastEntries = 32;

// Bilinear sample with clamped edges, and the two per-channel blends by t / 255.
uint32_t art_sample(const StartupPicture& picture, double x, double y);
uint32_t art_lerp_colour(uint32_t a, uint32_t b, int32_t t);
uint32_t art_blend_rgb(uint32_t a, uint32_t b, int32_t t);

// Shapes. mstart_line: a vertical run at x from y0 to y1 (exclusive), or when y0 = y1 a horizontal
// run at y0 from x to x1 (exclusive).
void mstart_box(uint32_t* canvas, Rect r, uint32_t fill, uint32_t border);
void mstart_outline(uint32_t* canvas, Rect r, uint32_t colour);
void mstart_line(uint32_t* canvas, int32_t x, int32_t y0, int32_t x1, int32_t y1, uint32_t colour);

// The dimmed menu background inside r with a gold border; the tint table repeated over r with a
// gold border.
void mstart_panel(uint32_t* canvas, const StartupPicture& dimmed, Rect r);
void mstart_frame(uint32_t* canvas, const StartupPicture& tint, Rect r);

// Pictures. mstart_framed_picture frames the left of a page and fits the whole picture into it
// when the picture is not empty.
void mstart_fit_picture(uint32_t* canvas, const StartupPicture& picture, Rect source, Rect destination);
void mstart_framed_picture(uint32_t* canvas, const StartupPicture& tint, const StartupPicture& picture);
Rect mstart_head_rect(int32_t difficulty);   // empty outside 0..4
Rect mstart_portrait_rect(int32_t tribe);    // an unknown tribe takes the last portrait
void mstart_head(uint32_t* canvas, const StartupPicture& sheet, int32_t difficulty, Rect destination);
void mstart_portrait(uint32_t* canvas, const StartupPicture& sheet, int32_t tribe, Rect destination, int32_t crop);

// Texts, buttons and items. The heading takes startup atlas 1, or atlas 2 when the art measured a
// setup prompt that does not fit (prompt state 2). A button's kind is 1 the title menu's OK,
// 2 "Go Back", 3 "OK"; with no pointer record no pointer state shows.
void mstart_page_title(uint32_t* canvas, const char* text, int32_t prompt_state);
Rect mstart_button_rect(int32_t kind);  // empty for other kinds
void mstart_button(uint32_t* canvas, int32_t kind, const char* text, int32_t enabled, const StartupPointer* pointer);
void mstart_item(uint32_t* canvas, Rect r, const char* text, int32_t highlighted, int32_t pointer_over,
                 int32_t pressed, int32_t focused_highlight, int32_t small);

// Whole-canvas pictures: a copy at level / 40 of the brightness (0..40); the title composited with
// its shimmer, y_shift rows down (-23 in use) and only its columns below width; the title backdrop
// (the menu background, the title at 8283 ms, and the panel under the menu).
void mstart_brightness(uint32_t* canvas, const StartupPicture& picture, int32_t level);
void mstart_title_shimmer(uint32_t* canvas, const StartupPicture& title, int32_t y_shift, int32_t width,
                          uint32_t time_ms);
void mstart_title_backdrop(uint32_t* canvas, const StartupPicture& menu_background, const StartupPicture& title,
                           const StartupPicture& dimmed);

// Motion materials. The regions of Birth picture n (0..7; null and count 0 outside); whether a
// 0xRRGGBB colour belongs to a colour class. Build from a 1280 x 800 picture (the panorama flag
// keeps region 0 only) -> 0, or -1 with nothing kept; draw at a time and brightness -> 0 or -1.
const MotionRegion* mstart_motion_regions(int32_t picture, int32_t* count);
int32_t mstart_colour_class(int32_t colour_class, uint32_t rgb);
int32_t mstart_motion_build(const uint32_t* pixels, int32_t picture, int32_t panorama, MotionMaterial* material);
int32_t mstart_motion_draw(const MotionMaterial* material, uint32_t time_ms, int32_t brightness, uint32_t* canvas);
void mstart_motion_free(MotionMaterial* material);
