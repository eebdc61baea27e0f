// The EDIT control: a single-line, left-aligned field without scrolling whose text is the window
// text, never longer than 255 characters nor wider than the control. Its anchor, caret, limit and
// flags live in the control's W16ControlState; the presentations read it through w16_edit_info
// and w16_edit_caret (w16_observer_queries.h).
#pragma once
#include <cstdint>

// EM_ messages the control carries out; the rest of 0x400..0x41F stops the program.
inline constexpr uint16_t kW16EmGetSel = 0x0400;
inline constexpr uint16_t kW16EmSetSel = 0x0401;
inline constexpr uint16_t kW16EmGetModify = 0x0408;
inline constexpr uint16_t kW16EmSetModify = 0x0409;
inline constexpr uint16_t kW16EmReplaceSel = 0x0412;
inline constexpr uint16_t kW16EmLimitText = 0x0415;
inline constexpr uint16_t kW16EmLast = 0x041F;

// Notification codes of WM_COMMAND's high lParam word.
inline constexpr uint16_t kW16EnSetFocus = 0x0100;
inline constexpr uint16_t kW16EnKillFocus = 0x0200;
inline constexpr uint16_t kW16EnChange = 0x0300;
inline constexpr uint16_t kW16EnUpdate = 0x0400;
inline constexpr uint16_t kW16EnMaxText = 0x0501;

inline constexpr uint16_t kW16EditDefaultLimit = 30000;
inline constexpr const char* kW16EditMessageText = "EDIT message not implemented yet (phase 4)";

// Replaces the selection by count characters, cut to the limit, 255 characters and the visible
// width (EN_MAXTEXT when cut); 1 when the text changed.
int32_t w16_edit_replace_selection(uint16_t control, const uint8_t* chars, int32_t count);
// The character position whose left edge lies nearest to the client x, the first one on a tie.
int32_t w16_edit_hit_char(uint16_t control, int32_t x);
void w16_edit_paint(uint16_t control, uint16_t dc);
// Repaints through GetDC while the control lives and is visible.
void w16_edit_redraw(uint16_t control);
