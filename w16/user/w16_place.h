// Showing, hiding, minimising, maximising and placing windows: the messages a Win16 program
// expects around a change of visibility, show state or rectangle (WM_SHOWWINDOW,
// WM_GETMINMAXINFO, WM_SIZE, WM_MOVE), the repainting that keeps the screen right, fitting the
// top-level windows to a new screen size, and the check of the game's stored window positions.
// Every message may destroy the window: each step after one looks the window up again by handle
// and creation serial and stops when it is gone.
#pragma once
#include <cstdint>

#include "game/game_globals.h"
#include "w16/gdi/w16_region.h"
#include "w16/user/w16_window.h"

// The screen size the game's stored window positions belong to, as start-up read it from the
// settings (and as saving the positions records it); 0 x 0 while unknown.
struct W16LayoutScreen {
  int32_t width;
  int32_t height;
};
extern W16LayoutScreen w16_layout_screen;

// Where the game keeps its three main windows' rectangles: the main window, the small map and
// the status window, four i16 each (left, top, right, bottom); the last two of its 26 bytes are
// not ours.
inline constexpr uint16_t kW16PositionsSelector = gg::g_preferences.segment;
inline constexpr uint16_t kW16PositionsOffset = gg::g_preferences.offset;
inline constexpr int32_t kW16PositionsBytes = static_cast<int32_t>(gg::g_preferences.bytes());
inline constexpr int32_t kW16PositionsCount = 3;

// Minimised windows without a known place line up along the bottom of the screen, 64 apart.
inline constexpr int32_t kW16IconSlotPitch = 64;

// The window manager's reset: the stored positions are scaled again at the next check.
void w16_place_reset();

// Shows a hidden window with a show command (WM_SHOWWINDOW, the repaint, activation unless the
// command says not), and hides a shown one (the uncovered area repainted, focus and activation
// passed on).
void w16_reveal_window(W16Window* w, int16_t show);
void w16_hide_window(W16Window* w);
// Minimises (1), maximises (2) or restores (anything else) a top-level window.
void w16_set_show_state(uint16_t window, int32_t state);
// The visible popups an owner owns are hidden (0) when it is minimised; those hidden so come
// back (1) when it is not minimised any more.
void w16_show_owned_popups(uint16_t owner, int32_t show);

// Gives a window a new rectangle (screen coordinates). repaint: 0 none, 2 the window only, else
// the uncovered area as well; force_size sends WM_SIZE even without a change of the client size;
// old_icon_title repaints the desktop under the title of where a minimised window was.
void w16_place_window(uint16_t window, const W16Rect& rect, uint16_t size_type, int32_t force_size,
                      int32_t repaint, int32_t old_icon_title);
// Moves every descendant's rectangles and update regions.
void w16_shift_children(W16Window* w, int32_t dx, int32_t dy);

// WM_GETMINMAXINFO with the defaults for the screen: out receives ptMaxSize, ptMaxPosition,
// ptMinTrackSize and ptMaxTrackSize (x, y each) as answered; the defaults without a message when
// no scratch memory is left. The result: whether the window is still live.
int32_t w16_min_max_info(uint16_t window, int16_t out[8]);
// The same message, answering the two tracking sizes.
int32_t w16_min_max_track(uint16_t window, int32_t* min_x, int32_t* min_y, int32_t* max_x, int32_t* max_y);
// The maximised rectangle; 0 when the window vanished while it was asked.
int32_t w16_maximized_rect(uint16_t window, W16Rect* out);

// Re-places one visible top-level window after the screen changed from old_width x old_height
// to its present size; main_window lets a "QOR" window take the whole height right of the side
// column.
void w16_fit_window_to_screen(uint16_t window, int32_t old_width, int32_t old_height, int32_t main_window);
// A rectangle shifted back onto the screen from the right and bottom, then to 0 from the left and
// top, keeping its size, or cut there when may_shrink is set.
W16Rect w16_clamp_rect_to_screen(const W16Rect& rect, int32_t may_shrink);

// At every CreateWindow of a main window while the game's data segment is live: the stored
// positions are scaled once to the screen, and replaced as a whole by the defaults when one of
// them does not fit the screen or is too small.
void w16_check_window_positions();
// Moves the stored positions' edges that lay on the edges of the screen they were made for onto
// the present screen's.
void w16_scale_window_positions();
