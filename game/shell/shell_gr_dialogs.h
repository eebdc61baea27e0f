// Code segment 1098, the GR dialogs: opening a game dialog from its template with its numbers taken
// as pixels, the stack of open dialogs and their ports, the dialog and window procedures every game
// dialog uses, and text measured and drawn in the current port.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

inline constexpr uint16_t kDialogStackSlots = 10;
inline constexpr uint16_t kDialogPortBytes = 24;
inline constexpr uint16_t kDialogOk = 101, kDialogCancel = 102;

// Cuts the text in place to what fits the width in pixels, less a 4-pixel reserve, without
// trailing spaces and followed by "."; a text that fits is left alone.
uint32_t TruncateStringToWidth(uint32_t ret, FarPtr text, uint16_t width_px);
// Halves w16's pixels back into the template's numbers; source and destination may be one rectangle.
uint32_t PixelsToDialogUnits(uint32_t ret, FarPtr source, FarPtr destination);
uint32_t GetPortTextHeight(uint32_t ret);
// One unclipped line in the current font, centred vertically; flags & 0x0F: 1 centred, 2 left,
// 3 right (anything else draws nothing); flags & 0x30 a shadow, black with 0x20, else colour + 1.
uint32_t DrawTextInRect(uint32_t ret, FarPtr text, FarPtr rect, uint16_t flags, uint16_t colour);
// Opens dialog `id` (flags: 0x01 centre, 0x40 show), pushes its port, makes it current and stores it
// in *port_out. 0 in AL, or 1 when the dialog was not made (also when ten are open already).
uint32_t GR_DialogOpen(uint32_t ret, uint16_t id, uint16_t flags, FarPtr port_out);
uint32_t GR_DialogClose(uint32_t ret, FarPtr port);
// Callee-pops procedures of signature class 7: the dialog procedure of every game dialog and the
// window procedure of the class "QORDIALOG".
uint32_t DlgProc(uint32_t ret, uint16_t dialog, uint16_t msg, uint16_t wparam, uint32_t lparam);
uint32_t QorDialogProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);

// The mouse globals of a left-button message (1 for a press, 0 for a release), which the game's
// dialog procedures note instead of passing the message on.
bool dialog_is_button_message(uint16_t msg);
void dialog_note_mouse(uint16_t window, uint16_t msg, uint32_t lparam);

// Fills the dialog-procedure slots of game/game_routines.h, through which the call-through table's
// rows of this segment reach DlgProc, QorDialogProc and ListDialogSubclassProc.
void shell_install_dialog_procs();
