// Code segment 10F0, the name entry dialog: a prompt, an edit field holding the proposed text and
// the accept (101) and cancel (102) commands, with Enter and Escape for them. PromptCityName asks
// for a city's name; RunTextEntryDialog runs dialog 137 with its own loop over the dialog's
// messages; NameDialogWndProc is the dialog window's procedure while it runs (grey background, the
// commands recorded). The text travels in g_messageText. NameDialogWndProc pops its 10 bytes; the
// rest is the game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// AX non-zero when a name was accepted (then the city has it), 0 when cancelled.
uint32_t PromptCityName(uint32_t ret, uint16_t city);
// prompt: string of list 151; the accepted text is cut to max_length characters. AX 1 accepted, or
// the dialog could not be opened (g_messageText then keeps the proposal); 0 cancelled.
uint32_t RunTextEntryDialog(uint32_t ret, uint16_t prompt, uint16_t max_length);
uint32_t NameDialogWndProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);

// The procedure into the call-through table's slot.
void map_install_name_dialog_proc();
