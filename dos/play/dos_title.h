// The title, intro and setup screens' answers the input routing asks. The title and intro ones are the
// title module's; the setup pages' and the new-game text box's are the setup module's (dos_setup.h).
#pragma once
#include <cstdint>

#include "dos/dos_module_answers.h"

struct DosEngine;
struct DosMenu;
struct DosSequencePlayer;

// Advances the title module's sequence players to the time (nothing to advance yet).
void dos_title_frame(DosEngine* engine, uint64_t time);
const DosTitleState* dos_title_state(const DosEngine* engine);
// 1 while the intro and title replica is up.
int32_t dos_title_menu_up(const DosEngine* engine);
// The intro and title player.
DosSequencePlayer* dos_title_player(DosEngine* engine);
// 0 the pan, 1 the dissolve, other values the stages between; 0 for no player.
int32_t dos_intro_stage(const DosEngine* engine, const DosSequencePlayer* player);
// 0 not up, 1 waiting for a choice, 2 chosen, 3 hold.
int32_t dos_title_menu_state(const DosEngine* engine);
// The title menu's rows while in state 1 or 2, else null.
DosMenu* dos_title_menu_record(const DosEngine* engine);
// 1 while the Birth waits for a key before the setup pages (dos_title_birth_waiting).
int32_t dos_title_waiting(const DosEngine* engine);
int32_t dos_title_enabled(const DosEngine* engine);
int32_t dos_init_text_showing(const DosEngine* engine);
// The game's dialog the text box stands for while it shows, else 0.
int32_t dos_init_text_window(const DosEngine* engine);
int32_t dos_setup_active(const DosEngine* engine);
// The shown page's form (3 the name page) while a setup page is up, else 0; the step is its question.
int32_t dos_setup_form(const DosEngine* engine);
int32_t dos_setup_step(const DosEngine* engine);
// The game's setup window (the title record's menu owner) while a page is up, else 0.
uint16_t dos_setup_current(const DosEngine* engine);
// With which = 1, the shown list page's menu (form 1 with a valid list), else null.
DosMenu* dos_setup_choice_list(const DosEngine* engine, int32_t which);
// Advances the title module and moves the setup list's highlight to the row; 1 when it moved.
int32_t dos_title_key(DosEngine* engine, uint64_t time, int32_t row);
// Selects row n of the DOS title menu; 0 when the menu is not up.
int32_t dos_title_pick_row(DosEngine* engine, uint64_t time, int32_t row);
// The list's row table (the core's item of each DOS row, at most 20) and the core's item count of the
// page, or null with both 0.
const int8_t* dos_setup_row_items(const DosEngine* engine, int32_t* length, int32_t* core_items);

struct InputEvent;

// The title module's input operations the routing calls, each noting its call in the instance's
// DosModuleAnswers. Queues a key on the running intro or title player.
void dos_title_queue_key(DosEngine* engine, uint64_t time, int32_t key);
// The key events of the title menu's ready choice, written once; their number.
int32_t dos_title_input(DosEngine* engine, InputEvent* out, int32_t room, uint64_t time);
// Advances the title module and draws its title box when one is pending.
void dos_title_box(DosEngine* engine, uint64_t time);
