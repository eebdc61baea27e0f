// What the host, the native game windows, w16 and the zoom layer ask the controller about what is
// presented where, and what w16 reports for each frame: its drawn rectangles and its popup
// rectangles. Main thread only.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "present/pres_magnifier.h"

// 0 windows, 1 dos, 2 amiga, 3 atarist, 4 snes, 5 modern: the pending choice, else the active
// one; 5 when the windows kind is in force while the Modern setting in force is on and the
// compositor is ready.
int32_t pres_kind_in_force();
// The scale mode (0 integer, 1 fit), the filter (0 nearest, 1 sharp) and the aspect bits.
void pres_get_scaling(int32_t* mode, int32_t* filter, int32_t* aspect_bits);
// The DOS engine instance in use: the pending one when set, else the one shown (0 VGA, 1 EGA, 2 PC-98).
int32_t pres_dos_instance();

// Whether a client point lies on a click region of the game's screen.
int32_t pres_point_hits_region(int32_t x, int32_t y);
// A client point through a magnifier: 0, or 1 popup, 2 tool A, 3 tool B; which 0 tries them all
// (points inside their outputs only), 2 tool A, 3 tool B, any other the popup.
int32_t pres_popup_to_game(int32_t x, int32_t y, int32_t* gx, int32_t* gy, int32_t which);
// 1 counts a hold of the magnifier mapping up, 0 down (not below 0).
void pres_popup_hold(int32_t flag);
int32_t pres_mag_tracking();
// 1 and the rectangle replaced by its output when it lies inside an active magnifier's source.
int32_t pres_rect_in_scaled_popup(Rect* r);
const Magnifier* pres_mag_current();
// 1 while a w16 window holds the mouse capture.
int32_t pres_core_has_capture();
// 1 when the presentation takes host input itself.
int32_t pres_wants_input();
// w16's drawn rectangles for the coming frame: at most 8 kept; exact when its list covers all it drew.
void pres_set_frame_parts(const Rect* rects, int32_t count, int32_t exact);
// w16's layer rectangles, the box drawn inside each and the rectangle outside all; a missing
// list or a count outside 0..12 marks them unusable (-1).
void pres_set_popup_parts(const Rect* layer_rects, const Rect* layer_boxes, int32_t count, const Rect* further);
// The window layers' client rectangles (at most capacity), or -1 when they do not present the frame.
int32_t pres_layer_client_rects(Rect* out, int32_t capacity);
int32_t pres_frame_parts_get(Rect* out, int32_t capacity);
int32_t pres_frame_parts_union(Rect* out);
// The presented picture for a native panel at P (client coordinates) into its pixels.
int32_t pres_render_panel(int32_t index, const Rect* panel, uint32_t* pixels);
int32_t pres_window_mode_68k_canvas_ref(int32_t* width, int32_t* height);
