// Layout, view and display settings: the settings that decide where the presented picture
// stands in the host frame, the host frame itself with the copies composition writes into, the
// rules that make and check the layout, the sizes the host gives the game's screen, the
// controller reset, and the Modern pointer and scene questions the layout asks.
#pragma once
#include <cstdint>

#include "present/pres_view.h"
#include "present/pres_surface.h"

// The controller reset at host-window creation; the settings keep their values.
void pres_init();
// The host's client-sized frame (null or a size below 1: none).
void pres_set_host_frame(uint32_t* pixels, int32_t width, int32_t height);
void pres_set_scaling(int32_t mode, int32_t filter, uint32_t aspect_bits);
void pres_get_scaling(int32_t* mode, int32_t* filter, int32_t* aspect_bits);
int32_t pres_set_one_to_one(int32_t flag);
int32_t pres_one_to_one();
// The 1:1 setting is on and the layout is held or the presentation is in gameplay.
int32_t pres_one_to_one_active();
int32_t pres_set_crt_scanlines(int32_t flag);
int32_t pres_crt_scanlines();
void pres_set_monitor_size(int32_t width, int32_t height);
int32_t pres_set_popup_scale(int32_t n);
int32_t pres_popup_scale();
int32_t pres_set_tool_scale(int32_t n);
int32_t pres_tool_scale();
int32_t pres_tool_factor();
int32_t pres_set_native_windows(int32_t flag);
int32_t pres_native_windows();
int32_t pres_layers_on();
int32_t pres_set_chrome_image(const uint8_t* image, uint32_t size);
void pres_set_window_mode_68k(int32_t flag);
int32_t pres_68k_window_mode();
int32_t pres_window_mode_68k_laid();
// The layout's view (made now when possible), null without one.
const ViewMapping* pres_view();
void pres_pointer_scale(int32_t* fx, int32_t* fy);
int32_t pres_client_to_game(int32_t x, int32_t y, int32_t* gx, int32_t* gy);
int32_t pres_client_to_game_part(int32_t x, int32_t y, int32_t part_wanted, int32_t* gx, int32_t* gy, int32_t* part);
void pres_zoom_view_setup(ViewMapping* out, int32_t client_w, int32_t client_h, int32_t src_w, int32_t src_h);
// The size of the game's screen when the host first takes its layout, and now.
int32_t pres_hold_game(int32_t max_w, int32_t max_h, int32_t* w, int32_t* h);
int32_t pres_hold_game_end(int32_t max_w, int32_t max_h, int32_t* w, int32_t* h);
uint32_t pres_layout_generation();

// 2 while 1:1 applies, else the scale mode.
int32_t pres_view_mode();
// The aspect flags for a presented picture of w x h.
uint32_t pres_aspect_rule(int32_t w, int32_t h);
// The view of a source in a client with the mode and aspect flags, by the layout's rules.
void pres_view_for(ViewMapping* out, int32_t src_w, int32_t src_h, int32_t client_w, int32_t client_h, int32_t mode,
                   uint32_t aspect);
// The presented surface of the active presentation.
Surface* pres_presented_surface();
// 1 and the layout made for the host frame, or 0 (layout not ready) without one.
int32_t pres_make_layout();
// 1 when the layout changed for the surface and a relayout is due.
int32_t pres_layout_check(const Surface* s);
// 0 while the layout is held back for the native window's new size, else 1.
int32_t pres_layout_usable();
// Sets the scanline profile up again when its view or parameters changed: 1 when it did.
int32_t pres_scanline_profile_update();

// The Modern pack's cursor handed to the host: 1, else 0.
int32_t pres_modern_pointer();
int32_t pres_full_screen_scene();
void pres_one_to_one_zoom_reset();
