// The standard scroll bars of a window (WS_HSCROLL and WS_VSCROLL in its frame; scroll-bar
// controls are not supported): range and position, the redraw of one bar, the modal tracking of
// a click on a bar, and the two entry points through which the host shows the filled map
// window's bars as its own.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"
#include "w16/user/w16_snapshot.h"
#include "w16/user/w16_window.h"

inline constexpr uint16_t kWmHScroll = 0x0114;
inline constexpr uint16_t kWmVScroll = 0x0115;
inline constexpr uint16_t kSbLineUp = 0;
inline constexpr uint16_t kSbLineDown = 1;
inline constexpr uint16_t kSbPageUp = 2;
inline constexpr uint16_t kSbPageDown = 3;
inline constexpr uint16_t kSbThumbPosition = 4;
inline constexpr uint16_t kSbThumbTrack = 5;
inline constexpr uint16_t kSbEndScroll = 8;
inline constexpr const char* kW16ScrollCtlText = "scroll bars: SB_CTL is not implemented";

// The window of a bar (0 horizontal, 1 vertical), or null; SB_CTL (2) and SB_BOTH (3) stop the
// program.
W16Window* w16_scroll_bar_owner(uint16_t window, int32_t bar);

// SetScrollRange, SetScrollPos and GetScrollRange are the import rows' functions.

// Draws one bar of a shown window into what can be seen of its frame.
void w16_redraw_scroll_bar(uint16_t window, int32_t bar);

// The part of the bar under a screen point: 1 first arrow, 2 second arrow, 3 the shaft before
// the thumb, 4 after it, 5 the thumb, 0 none. Right and bottom edges lie outside.
int32_t w16_scroll_hit_test(const W16ScrollBarInfo& info, int32_t x, int32_t y);

// The tracking of a click on a bar; point: screen x in the low word, y in the high word.
void w16_scroll_track(uint16_t window, int32_t bar, uint32_t point);

// The filled map window's bar for the host: 1 with its range, position and page (the client
// height for the vertical bar, the width for the horizontal one), else 0.
int32_t w16_scroll_track_info(int32_t bar, int32_t* minimum, int32_t* maximum, int32_t* position, int32_t* page);
// Posts WM_HSCROLL or WM_VSCROLL with the code and position to the filled map window; 1 when
// posted, 0 when that window is gone, disabled, a tracking loop runs or it lacks the bar.
int32_t w16_scroll_repeat(int32_t bar, int32_t code, int32_t position);
