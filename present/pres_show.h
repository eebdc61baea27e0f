// Show and present: the last step of every path that composes into the host frame. A composed
// rectangle is brought up to date in the host frame (magnified areas, CRT scanlines, the copy
// from the host copy), handed to the host window, counted and traced. Also the whole-frame
// relayout and show, which surface is presented now, and the mouse pointer, which follows the
// active presentation. Main thread only.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "present/pres_surface.h"

struct PackCursorImage;

// Why the host is presenting; pres_present_reason answers it while the host's present runs.
inline constexpr int32_t kPresentNone = 0;
inline constexpr int32_t kPresentCoreFrame = 1;
inline constexpr int32_t kPresentAdvance = 2;
inline constexpr int32_t kPresentRelayout = 3;

// Shows one rectangle of the host frame (client coordinates) composed from s.
void pres_show(int32_t reason, const Rect* r, const Surface* s);
// Makes the layout again and shows the whole presented surface.
void pres_relayout_show();
Surface* pres_presented_surface_ref();
// The active presentation's surface with its damage, through the window layers, after the
// overlay list was handed to them.
Surface* pres_presented_with_damage(Rect* damage);
int32_t pres_present_reason();
// 1 when a composed frame waits to be shown.
int32_t pres_frame_pending();
// The buffer composition writes to: the scanline frame, else the host copy, else the host frame.
uint32_t* pres_host_target();
// The host pointer from the presentation's image, the pack's cursor, the game's cursor or the arrow.
void pres_pointer_update();
// w16's SetCursor: the game's cursor resource (null: none), its size and id.
void pres_cursor_changed(const uint8_t* image, uint32_t size, uint16_t id);
// The same with the kind of the core's current cursor already read.
void pres_cursor_note(const uint8_t* image, uint32_t size, uint16_t id, int32_t kind);
// 1 with the last game cursor of kind 129 (size above 4).
int32_t pres_special_cursor(const uint8_t** image, uint32_t* size);
// 1 when the Modern pack supplies the special cursor's image (the record cleared first).
int32_t pres_special_cursor_image(PackCursorImage* out);
// 1 when the window layers must be presented.
int32_t pres_layers_present_due();
