// Code segment 1220, the text input dialog: inside a dialog the caller has opened, an optional
// prompt and a text field (the initial text selected, so typing replaces it), run until Return or
// item 101 confirms or item 102 leaves; the typed text (63 characters at most) reaches the caller's
// buffer only on confirmation. It shares MenuZ's state globals, so the two never run at once.
// TextInputSubclassWndProc pops its 10 bytes; the rest is the game-function convention (see
// game/map/map_screen_buffer.h). A rectangle passed by value is two 32-bit arguments: left and
// top (left in the low word), right and bottom.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// AX 1 when confirmed (text then holds the typed text), -1 when left with item 102 (text as it
// was). A null prompt makes no prompt window; a null backdrop paints light grey.
uint32_t RunTextInputDialog(uint32_t ret, FarPtr port, FarPtr prompt, FarPtr text, uint32_t prompt_left_top,
                            uint32_t prompt_right_bottom, uint32_t field_left_top, uint32_t field_right_bottom,
                            FarPtr backdrop);
// A command 101 or 102 that arrives once the field is gone changes nothing, so the typed text stays.
uint32_t TextInputSubclassWndProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);

// The procedure into the call-through table's slot.
void map_install_text_input_proc();
