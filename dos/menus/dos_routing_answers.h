// The menu bar's, drop-downs' and replica dialogs' answers the input routing asks. The replica dialogs'
// (dos_rdlg_*) are their module's while it has a replica, else the instance's DosModuleAnswers ("nothing shows").
#pragma once
#include <cstdint>

struct DosEngine;

// The list control (id 102) of the window's menu box built for the list dialog (template 145) while it
// is shown and enabled, else 0 (dos_boxes.cpp).
uint16_t dos_preskin_list_control(const DosEngine* engine, uint16_t window);
// 1 while a DOS drop-down menu shows on the host frame.
int32_t dos_preskin_menu_open(const DosEngine* engine);

struct DosMenu;

// The deepest drop-down's menu with its box key (0xFF10 + level), or null and 0.
DosMenu* dos_preskin_focus_menu(const DosEngine* engine, uint16_t* item_id);
// 1 when the window is the advisor's dialog while its Enter is due or sent (dos_box_input.cpp).
int32_t dos_preskin_is_tracking(const DosEngine* engine, uint16_t window);
// 1 when the DOS menu bar is shown, with its core window.
int32_t dos_preskin_bar_on(const DosEngine* engine, uint16_t* window);
// The type of the replica dialog on layer 1 or 2 (0 none, 3 text, 6 note, 1, 2, 4, 5 lists), its core
// window and whether the core takes input on it now.
int32_t dos_rdlg_layer_info(const DosEngine* engine, int32_t layer, uint16_t* window, int32_t* ready);
// 1 with the replica dialog's row and item under the point, 0 when none.
int32_t dos_rdlg_point(const DosEngine* engine, int32_t layer, uint16_t window, int32_t x, int32_t y, int32_t* row,
                       int32_t* item);
// Moves the highlight of the DOS box of that core window to the row (-1 or out of range: none) and
// into the descriptions bound to it; 0 without a box or for a held box (dos_box_input.cpp).
int32_t dos_preskin_set_item_state(DosEngine* engine, uint16_t window, int32_t row);
// Selects item n of the replica dialog of a core window; 0 when the dialog is unknown.
int32_t dos_rdlg_select(DosEngine* engine, uint16_t window, int32_t item);

struct DosDialogAnswer;
struct DosScriptItem;
struct DosScriptProbe;
struct InputEvent;

// The input operations of the DOS menu bar, boxes and replica dialogs the routing calls. The
// stand-ins among them note their calls in the instance's DosModuleAnswers and answer from it.
// The DOS menu title under a host point: -1 outside the bar, -2 Orders without a usable unit, else 0 to 4.
int32_t dos_preskin_bar_hit(DosEngine* engine, int32_t x, int32_t y);
// A pointer event of the overlay (kind 0 move, 1 press, 2 release): 0 not on the bar or a drop-down,
// 1 click the core at the point, 2 swallow it, 3 click the neutral point; with the game option
// (105 to 112) the click chooses, whose drop-down opens again after it (0 none).
int32_t dos_preskin_pointer(DosEngine* engine, int32_t kind, int32_t pressed, int32_t x, int32_t y, int16_t* out_x,
                            int16_t* out_y, int32_t* extra);
// The lower-case mnemonic letters of the core menu bar's path to the command (below 100: to the
// top-level menu of the commands numbered command x 100 and up), at most capacity; their number.
int32_t dos_preskin_accelerators(DosEngine* engine, int32_t command, uint8_t* out, int32_t capacity);
// Keeps the drop-downs up after a choice closed the core's menu, from the last event's time, which
// it returns.
uint64_t dos_preskin_hold_start(DosEngine* engine);
// The focused row of the deepest drop-down: 1 with its core item's centre and the game option it
// chooses (0 none), 0 a row that cannot be chosen, 2 no drop-down, focus or core item.
int32_t dos_preskin_focus_item(DosEngine* engine, int16_t* x, int16_t* y, int32_t* command);
// The advisor's Enter, press and release, once on the shown instance while the game's menu of the
// advisor's dialog polls for keys and there is room for both; the events written (dos_box_input.cpp).
int32_t dos_preskin_input_pending(DosEngine* engine, InputEvent* out, int32_t room);
// One input to the replica dialog, its answer written: a key, a press, a release or other input.
void dos_rdlg_char(DosEngine* engine, int32_t layer, int32_t key, uint16_t character, int32_t alt_held,
                   DosDialogAnswer* answer);
void dos_rdlg_press(DosEngine* engine, int32_t layer, int32_t right, int32_t x, int32_t y, DosDialogAnswer* answer);
void dos_rdlg_key(DosEngine* engine, uint16_t window, int32_t value, int32_t right_button, DosDialogAnswer* answer);
// The core dialog's controls as script items, at most max; their number.
int32_t dos_rdlg_script_items(DosEngine* engine, int32_t kind, DosScriptItem* out, int32_t max);
// Mask bits 6, 7 and 8, the dialogs' current value, and the open list dialog's row and whether it is
// as noted last.
void dos_rdlg_script_probe(const DosEngine* engine, DosScriptProbe* probe);
// 1 with the centre of the replica dialog's focused control.
int32_t dos_rdlg_focus_centre(DosEngine* engine, int16_t* x, int16_t* y);
// 1 with the point where the shown choice box places the row over its core window.
int32_t dos_rdlg_choice_box_pos(DosEngine* engine, int32_t row, int16_t* x, int16_t* y);
