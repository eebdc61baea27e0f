// Code segment 1220, the game's menu engine and text dialog: SplitMenuText splits a menu text at
// its "_" separators into a title and up to 24 choices, MenuZ lays a dialog out around them (a
// picture or advisor portrait at the left, the word-wrapped title, the choices as the game's radio
// buttons in one or more columns), runs its own message loop until item 101 or 102 ends it and
// resets its one-call options; ShowTextDialog opens, runs and closes such a dialog for a text, and
// RepaintMainWindows has the three game windows repaint after it. MenuZSubclassWndProc pops its 10
// bytes; the rest is the game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// Splits text in place; lines receives the choices' far pointers, *max_width the widest choice
// (g_menuMinTitleWidth when the title is not empty, at least); AX the number of choices, 0 to 24.
uint32_t SplitMenuText(uint32_t ret, FarPtr text, FarPtr lines, FarPtr max_width);
// AX the selected choice. The text is copied, at most 511 characters of it, and left as it was.
uint32_t MenuZ(uint32_t ret, FarPtr port, FarPtr text, uint16_t x, uint16_t y, uint16_t colour,
               uint16_t size_to_content, FarPtr backdrop);
uint32_t MenuZSubclassWndProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);
// Template 145 when g_dialogMenuMode is set, else 136, centred whatever x and y are; AX MenuZ's
// result, 0 when the dialog could not be opened (then nothing is shown and the options stay).
uint32_t ShowTextDialog(uint32_t ret, FarPtr text, uint16_t x, uint16_t y);
uint32_t RepaintMainWindows(uint32_t ret);

// What the game's dialog procedures do alike when they paint: BeginPaint with transparent text in
// the dialogs' dark grey (the DC returned), and the background: the backdrop port's picture from its
// top-left corner when g_dialogBackdropPort names one, else the paint rectangle filled with brush.
uint16_t map_begin_dialog_paint(uint16_t window, FarPtr paint);
void map_paint_dialog_background(uint16_t dc, FarPtr paint, uint16_t brush);
// A control's colours in the name and text input dialogs (transparent dark grey text on light grey);
// the brush WM_CTLCOLOR answers.
uint16_t map_colour_dialog_control(uint16_t dc);

// The map room's procedures and comparator into the call-through table's slots: the control
// classes', MenuZ's subclass procedure, the name and text input dialogs' and the name comparator.
void map_install_routines();
