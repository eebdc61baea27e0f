// Device contexts: the pool of 2048 W16Dc records behind handles 0x3000 + 2n, the targets that
// drawing calls build from them, and what a drawing call reports afterwards. Memory and screen
// DCs are complete here; window DCs ask the window manager, through w16_window_routines, for
// their window's client origin and visible region. The Win16 DC functions are declared in
// w16_adapters.h.
#pragma once
#include <cstdint>

#include "w16/gdi/w16_draw_record.h"
#include "w16/gdi/w16_draw_target.h"
#include "w16/gdi/w16_region.h"

inline constexpr int32_t kW16DcCapacity = 2048;
inline constexpr const char* kW16DcExhaustedText = "w16: DC pool exhausted";

// What DCs need of the window manager, which fills the table when it starts. Until then every
// slot answers as if no window existed: GetDC of a window gives 0, no window has an own DC, a
// window DC's clip is empty and nothing is told of palette changes.
inline int32_t w16_unset_window_exists(uint16_t) { return 0; }
inline uint16_t w16_unset_own_dc(uint16_t) { return 0; }
inline int32_t w16_unset_client_region(uint16_t, int32_t*, int32_t*, W16Region*) { return -1; }
inline void w16_unset_broadcast_palette_changed(uint16_t) {}
inline uint32_t w16_unset_window_serial(uint16_t) { return 0; }

struct W16WindowRoutines {
  int32_t (*window_exists)(uint16_t window) = w16_unset_window_exists;  // 1 for a live window
  uint16_t (*own_dc)(uint16_t window) = w16_unset_own_dc;  // the window's own DC (CS_OWNDC), else 0
  // The client area's origin on the screen and its visible region; 0, or -1 for a dead window.
  int32_t (*client_region)(uint16_t window, int32_t* x, int32_t* y, W16Region* region) = w16_unset_client_region;
  // WM_PALETTECHANGED (wParam = window) to every top-level window.
  void (*broadcast_palette_changed)(uint16_t window) = w16_unset_broadcast_palette_changed;
  // The creation serial of a live window, else 0: a window DC draws only while its window's
  // serial is the one it was made for, never into a later window that reuses the handle.
  uint32_t (*window_serial)(uint16_t window) = w16_unset_window_serial;
};
inline W16WindowRoutines w16_window_routines;  // the table in force

// What GetDeviceCaps tells of the screen's colours. The screen is always the 8-bit one; a test
// may describe another display (16 colours: 1 bit, 4 planes, no palette, 16 colours) to the game.
struct W16DisplayCaps {
  int16_t bits_pixel = 8;
  int16_t planes = 1;
  int16_t num_colors = 20;
  int16_t raster_caps = 0x3F99;  // RC_PALETTE among them
};
inline W16DisplayCaps w16_display_caps;  // w16_dc_start puts back the 8-bit screen's

// Ends every DC, sets up the handle table and puts back the screen's own caps.
void w16_dc_start();
// A new DC of the kind with the defaults, or 0 after logging kW16DcExhaustedText.
uint16_t w16_alloc_dc(uint8_t kind, W16Dc** out);
// Frees a DC (a memory DC's own bitmap with it); invalid handles are ignored.
void w16_free_dc(uint16_t dc);
// A new DC for the window (kind 2), or a screen DC (kind 3) for window 0.
uint16_t w16_get_window_dc(uint16_t window, int32_t persistent);
// The record of a live DC, else null.
W16Dc* w16_dc_record(uint16_t dc);
// Fills a target from the DC; 0, or -1 for an invalid DC or a memory DC without its bitmap.
int32_t w16_dc_target(uint16_t dc, W16DrawTarget* target);
// After drawing: marks the screen dirty, or reports a memory DC's bitmap as drawn into.
// The rectangle is in store coordinates; a null or empty one does nothing.
void w16_note_drawn_rect(const W16DrawTarget* target, const W16Rect* rect);
// Clears the record, then fills kind, DC, the target's on-screen flag (1 without a target), the
// bitmap of a memory DC, the drawn rectangle and the DC's colours, modes and objects.
void w16_describe_dc(DrawRecord* record, uint16_t kind, uint16_t dc, const W16DrawTarget* target,
                     const W16Rect* drawn);
// The end of every drawing call: notes what it drew (null: nothing) as above, then starts its
// report with w16_describe_dc.
void w16_note_and_describe(DrawRecord* record, uint16_t kind, uint16_t dc, const W16DrawTarget* target,
                           const W16Rect* drawn);
// 1 when a live DC has the handle selected as pen, brush, font, bitmap or palette.
int32_t w16_object_selected(uint16_t handle);
// Forgets a bitmap that is being deleted as any memory DC's own bitmap.
void w16_forget_own_bitmap(uint16_t bitmap);
// Grows a left, top, right, bottom accumulator by a rectangle; the first call (flag 0) sets it.
void w16_rect_accumulate(W16Rect* accumulator, int32_t* flag, int32_t x, int32_t y, int32_t width, int32_t height);
// Live DCs.
int32_t w16_dc_live_count();
