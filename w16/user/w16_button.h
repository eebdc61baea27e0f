// The BUTTON control: push, default and owner-drawn buttons, their pressed, focus and tracking
// states, the click, and their painting in the classic look and in the window skin's.
#pragma once
#include <cstdint>

#include "w16/gdi/w16_draw_target.h"
#include "w16/user/w16_control.h"

inline constexpr uint32_t kW16BsPushButton = 0x00;
inline constexpr uint32_t kW16BsDefPushButton = 0x01;
inline constexpr uint32_t kW16BsOwnerDraw = 0x0B;

inline constexpr uint16_t kW16BmGetCheck = 0x0400;
inline constexpr uint16_t kW16BmSetCheck = 0x0401;
inline constexpr uint16_t kW16BmGetState = 0x0402;
inline constexpr uint16_t kW16BmSetState = 0x0403;
inline constexpr uint16_t kW16BmSetStyle = 0x0404;

// Owner-draw actions.
inline constexpr uint16_t kW16OdaDrawEntire = 1;
inline constexpr uint16_t kW16OdaSelect = 2;
inline constexpr uint16_t kW16OdaFocus = 4;

// The presentations' control event of a changed pressed look.
inline constexpr uint16_t kW16ControlEventPushed = 13;

uint32_t w16_button_proc(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);
// Paints the whole button into the DC (an owner-drawn one asks its parent with action 1).
void w16_button_paint(uint16_t button, uint16_t dc);
// WM_DRAWITEM to the parent with a DRAWITEMSTRUCT in scratch memory.
void w16_button_draw_item(uint16_t button, uint16_t dc, uint16_t action);
// Repaints a living, visible button through GetDC.
void w16_button_redraw(uint16_t button, uint16_t action);
// The skin look of a button w x h (the current element already set).
void w16_button_paint_skin(uint16_t button, const W16ControlState* state, const W16DrawTarget* target,
                           int32_t is_default, int32_t w, int32_t h, uint16_t dc, W16Rect* bounds, int32_t* flag);
