// Painting the non-client frame straight onto the screen surface: the fill and text primitives
// that tag every pixel with its chrome element and report what they drew, the classic pieces
// (border, caption and its boxes, menu bar, scroll bars, size box), the scroll-bar layout and the
// menu-bar item layout. The skin's pieces are in w16_skin.h, the desktop's in w16_desktop.h.
#pragma once
#include <cstdint>

#include "w16/gdi/w16_region.h"
#include "w16/gdi/w16_tags.h"
#include "w16/user/w16_frame_geom.h"
#include "w16/user/w16_frame_state.h"
#include "w16/user/w16_window.h"

// The colours of the classic look, as COLORREF values.
inline constexpr uint32_t kW16ColourBlack = 0x000000;
inline constexpr uint32_t kW16ColourWhite = 0xFFFFFF;
inline constexpr uint32_t kW16ColourLightGrey = 0xC0C0C0;
inline constexpr uint32_t kW16ColourDarkGrey = 0x808080;
inline constexpr uint32_t kW16ColourNavy = 0x800000;

// Chrome elements, numbered as w16_chrome_element_name names them.
enum W16ChromeElement : uint32_t {
  kW16ElementNone = 0,
  kW16ElementFrameActive = 2,
  kW16ElementFrameInactive,
  kW16ElementCaptionActive,
  kW16ElementCaptionInactive,
  kW16ElementSysBox,
  kW16ElementSysBoxOpen,
  kW16ElementMinBox,
  kW16ElementMinBoxPressed,
  kW16ElementMaxBox,
  kW16ElementMaxBoxPressed,
  kW16ElementRestoreBox,
  kW16ElementRestoreBoxPressed,
  kW16ElementMenuBar,
  kW16ElementMenuBarHilite,
  kW16ElementVScrollTrack,
  kW16ElementVScrollUp,
  kW16ElementVScrollUpPressed,
  kW16ElementVScrollDown,
  kW16ElementVScrollDownPressed,
  kW16ElementVScrollThumb,
  kW16ElementHScrollTrack,
  kW16ElementHScrollLeft,
  kW16ElementHScrollLeftPressed,
  kW16ElementHScrollRight,
  kW16ElementHScrollRightPressed,
  kW16ElementHScrollThumb,
  kW16ElementSizeBox,
  kW16ElementIcon,
  kW16ElementIconTitleActive,
  kW16ElementIconTitleInactive,
};

// Keeps the chrome element and origin of the scope and puts them back at its end, so that a
// piece drawn inside another leaves the outer one's tagging as it found it.
class W16ChromeScope {
 public:
  W16ChromeScope()
      : element_(w16_frame_state.chrome_element), x_(w16_frame_state.chrome_x), y_(w16_frame_state.chrome_y) {}
  ~W16ChromeScope() {
    w16_frame_state.chrome_element = element_;
    w16_frame_state.chrome_x = x_;
    w16_frame_state.chrome_y = y_;
  }
  W16ChromeScope(const W16ChromeScope&) = delete;
  W16ChromeScope& operator=(const W16ChromeScope&) = delete;

 private:
  uint32_t element_;
  int32_t x_;
  int32_t y_;
};
// Sets the element and takes the rectangle's top-left corner as its origin.
void w16_set_chrome_part(uint32_t element, const W16Rect& origin);

// One scroll bar's parts in screen coordinates; empty (zero) parts are absent.
struct W16ScrollBarLayout {
  W16Rect bar;
  W16Rect first_arrow;   // up or left
  W16Rect second_arrow;  // down or right
  W16Rect track;         // between the arrows; empty when shorter than a thumb
  W16Rect thumb;
  int32_t vertical;
};
// One arrow of a bar as both looks draw it: its scroll-bar part (1 first, 2 second), its released
// element (the pressed one follows it) and its direction (0 up, 1 down, 2 left, 3 right).
struct W16ScrollArrow {
  const W16Rect* rect;
  int32_t part;
  uint32_t element;
  int32_t direction;
};
inline void w16_scroll_bar_arrows(const W16ScrollBarLayout& l, W16ScrollArrow out[2]) {
  const bool vertical = l.vertical != 0;
  out[0] = {&l.first_arrow, 1, vertical ? kW16ElementVScrollUp : kW16ElementHScrollLeft, vertical ? 0 : 2};
  out[1] = {&l.second_arrow, 2, vertical ? kW16ElementVScrollDown : kW16ElementHScrollRight, vertical ? 1 : 3};
}
inline constexpr int32_t kW16ScrollArrowLength = 15;
inline constexpr int32_t kW16ScrollThumbLength = 16;
inline constexpr int32_t kW16MenuBarItemMax = 48;
inline constexpr int32_t kW16MenuTextMax = 63;
inline constexpr uint16_t kW16MfGrayed = 0x0001;
inline constexpr uint32_t kW16MfByPosition = 0x0400;

// A rectangle from 32-bit edges (the painters compute in 32 bits; screen edges fit 16).
inline W16Rect w16_make_rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return W16Rect{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                 static_cast<int16_t>(bottom)};
}
// Reports a piece drawn straight onto the screen: the piece, then the whole rectangle in the
// argument words.
void w16_report_screen_draw(uint16_t kind, const W16Rect& drawn, const W16Rect& whole);

// The fill primitive: every rectangle of the region cut to the rectangle gets the palette index,
// the current element's tags (the fallback tag when no element is set), dirty marking and a
// drawing report of kind 11 (the cut piece, then the rectangle in the argument words).
void w16_fill_screen_region(const W16Region* region, const W16Rect& rect, uint8_t index, uint32_t fallback_tag);
// The same with the colour tag of the index as fallback.
void w16_fill_screen_colour(const W16Region* region, const W16Rect& rect, uint8_t index);
// The text primitive: the run in the frame font at (x, y) in the index, transparent, clipped to
// the region and the clip rectangle; reported as kind 11 when something was drawn. The advance.
int32_t w16_draw_screen_text(const W16Region* region, const W16Rect& clip, int32_t x, int32_t y, const char* text,
                             int32_t length, uint8_t index);
// A menu text: up to a tab, at most 63 characters, without its "&" marks; the marked character
// underlined in the classic look.
void w16_draw_menu_text(const W16Region* region, const W16Rect& clip, int32_t x, int32_t y, const char* text,
                        uint8_t index);
// Tags the region's part of the rectangle with the current element, when tagging is on and one is set.
void w16_tag_region_rect(const W16Region* region, const W16Rect& rect);
// The four strips of the width along the inside of the rectangle's edges: top, bottom, left, right.
void w16_fill_frame_band(const W16Region* region, const W16Rect& rect, int32_t width, uint8_t index);

// The font the frame painter writes with: the system font, the built-in font with the skin.
int32_t w16_frame_font();
// The palette index of a COLORREF of the frame colours.
uint8_t w16_frame_index(uint32_t colour);

void w16_draw_raised_box(const W16Region* region, const W16Rect& rect);
// Glyphs of the caption boxes.
inline constexpr int32_t kW16GlyphUp = 0;
inline constexpr int32_t kW16GlyphDown = 1;
inline constexpr int32_t kW16GlyphRestore = 2;
void w16_draw_caption_box(const W16Region* region, const W16Rect& rect, int32_t pressed, int32_t glyph);
// A 4-row black triangle centred in the rectangle: direction 0 up, 1 down, 2 left, 3 right.
void w16_draw_arrow(const W16Region* region, const W16Rect& rect, int32_t direction);
void w16_draw_caption(const W16Window* w, const W16Region* region, const W16FrameLayout& frame, uint32_t colour,
                      int32_t active);
void w16_draw_menu_bar(const W16Window* w, const W16Region* region, const W16Rect& bar);
// Bar 1 vertical, 0 horizontal; nothing when the window has no such bar.
void w16_draw_scroll_bar(const W16Window* w, const W16Region* region, const W16FrameLayout& frame, int32_t bar);
void w16_scroll_bar_layout(const W16Window* w, const W16FrameLayout& frame, int32_t bar, W16ScrollBarLayout* out);
// 1 while the scroll-bar tracking holds this window's bar with the part (1 first arrow, 2 second) pressed.
int32_t w16_scroll_part_pressed(const W16Window* w, int32_t bar, int32_t part);
// The bar's black lines: along its outer edge and beside each arrow, on the track's side.
void w16_scroll_bar_lines(const W16Region* region, const W16ScrollBarLayout& layout);
// Where a caption's title may go: from the system box (or the caption's left) to the leftmost
// caption box (or the caption's right), above the caption's bottom line.
W16Rect w16_caption_title_span(const W16FrameLayout& frame);

// The default WM_NCPAINT: the whole frame, clipped to what can be seen of it.
void w16_paint_frame(W16Window* w);
// The same for a live handle.
void w16_draw_frame(uint16_t window);

// The menu bar's items laid out from the bar's left edge in the frame font; the number laid out.
int32_t w16_menu_bar_items(const W16Window* w, const W16Rect& bar, W16Rect* items, int32_t capacity);
// 0 (bar zeroed) unless the window is live, shown and has a menu bar; else the bar and its items.
int32_t w16_menu_bar_rects(uint16_t window, W16Rect* bar, W16Rect* items, int32_t capacity);
