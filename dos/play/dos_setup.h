// The setup pages: the DOS program's new-game setup drawn over the game's own questions, one
// DosSetupModule per instance (DosEngine::setup). The pages follow the title module's record; the
// choice lists come from the DOS tables, the name entry mirrors the game's edit control, and the
// new-game text box stands for the game's template-151 dialog. Prefix dos_setup_ (the text box
// dos_init_text_).
#pragma once
#include <cstdint>

#include "dos/core/draw/dos_menu.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/draw/dos_fade.h"
#include "dos/dos_module_answers.h"
#include "machine/vm_memory.h"

struct DosEngine;
struct DosPort;
struct DosScreen;
struct W16EditInfo;
struct W16WindowInfo;
struct WindowEvent;

inline constexpr int32_t kDosSetupText = 32;
inline constexpr int32_t kDosSetupLines = 20;
inline constexpr int32_t kDosSetupListText = 640;
inline constexpr int32_t kDosSetupTracked = 8;
inline constexpr int32_t kDosInitText = 2048;

// One page; two records are the same page by dos_setup_same_page. Every field is a byte or
// bytes, so a record compares whole.
struct DosSetupPage {
  uint8_t form;  // 1 choice list, 2 choice made, 3 name entry
  uint8_t step;  // 0 difficulty, 1 competition, 2 tribe, 3 the custom tribe's name, 4 the leader's name
  int8_t difficulty, difficulty_row;
  int8_t opponents, competition_row;
  int8_t tribe_row;
  uint8_t no_back;
  char back_text[kDosSetupText];
  char first_item_text[kDosSetupText];
  uint8_t custom_tribe;
  char tribe_name[kDosSetupText];
};

struct DosSetupList {
  DosMenu menu;
  int32_t line_count;
  const char* lines[kDosSetupLines];  // into text; a list is never copied
  char text[kDosSetupListText];
  int8_t row_items[kDosSetupLines];  // the game's item number of each DOS row
  int32_t rows;
  int32_t items;  // rows, plus the custom tribe on step 2
  int32_t end_mark;
};

struct DosSetupControls {
  uint16_t list_control;  // the child with id 102
  uint8_t enabled;
  char text[kDosSetupText];
  char first_text[kDosSetupText];  // the child with id 500
};

// What is read of the game's edit control.
struct DosEditSnapshot {
  uint16_t caret;
  uint16_t limit;
  uint16_t length;
  char text[256];
};

struct DosSetupName {
  uint8_t valid;
  uint16_t edit_window;
  int32_t edit_events;
  int32_t blink_mark;
  char text[256];
  uint16_t caret;
  uint16_t limit;
  char display[768];
  int16_t display_length;
  int16_t caret_index;
  int16_t visible;
  int16_t first;
  int16_t drawn;
  int16_t caret_x, caret_width;
  uint8_t caret_shown;
  DosBlinkTimer blink;
};

// (step name, place mark, value, virtual time) with the data given with the routine.
using DosSetupReport = void (*)(void* data, const char* name, const char* place, int32_t value, uint64_t time);

// How the module reads the game; the core's snapshot readers unless replaced.
struct DosSetupReaders {
  uint16_t (*first_child)(uint16_t window);
  uint16_t (*next_sibling)(uint16_t window);
  int32_t (*window_info)(uint16_t window, W16WindowInfo* out);
  int32_t (*edit_info)(uint16_t edit, W16EditInfo* out);
  uint32_t (*read_block)(FarPtr address, void* buffer, uint32_t count);
};

// The player's nation as the text box reads it.
struct DosInitRecord {
  int16_t player;
  int16_t difficulty;
  char leader_name[32];
  char tribe_plural[32];
  uint16_t advances[5];
};

struct DosInitTextState {
  uint8_t showing;
  uint16_t shown_window;
  int32_t border_value;
  char text[kDosInitText];
};

struct DosSetupModule {
  DosScreen* screen;
  uint8_t active, shown, list_valid, live;
  uint8_t custom_tribe_chosen;
  char tribe_name_ascii[kDosSetupText];
  uint8_t diffs_loaded;
  DosSetupName name;
  DosSetupPage shown_page;
  DosSetupList list;
  int8_t kept_tribe_row;
  uint8_t form, step;
  int8_t requested_row;
  uint32_t seen_menu_count;
  int8_t difficulty, difficulty_row, opponents, competition_row, tribe_row;
  uint16_t controls_window;
  uint32_t controls_menu_count;
  uint8_t controls_read;
  DosSetupControls controls;
  uint16_t tracked[kDosSetupTracked];
  int32_t tracked_count;
  uint16_t intro_window;
  uint8_t markers[2];  // their addresses tell the two kinds of claimed windows apart
  DosSetupReport report;
  void* report_data;
  uint8_t readers_set;
  DosSetupReaders readers;
  DosInitTextState init;
};

// ---- the pages (dos_setup.cpp)
int32_t dos_setup_same_page(const DosSetupPage* a, const DosSetupPage* b);
void dos_setup_reset(DosEngine* engine);
void dos_setup_message(DosEngine* engine, const WindowEvent* event);
void dos_setup_begin(DosEngine* engine, const DosTitleState* state, uint64_t time);
void dos_setup_start(DosEngine* engine, DosScreen* screen, int32_t step, int32_t row, uint64_t time);
void dos_setup_event(DosEngine* engine, const DosTitleState* state, uint64_t time, int32_t phase);
void dos_setup_sync(DosEngine* engine, const DosTitleState* state, uint64_t time, int32_t phase);
void dos_setup_show(DosEngine* engine, const DosSetupPage* page, int32_t row, uint64_t time);
void dos_setup_end(DosEngine* engine);
void dos_setup_clear(DosEngine* engine);
void dos_setup_set_report(DosEngine* engine, DosSetupReport report, void* data);
// Null restores the core's readers.
void dos_setup_set_readers(DosEngine* engine, const DosSetupReaders* readers);
int32_t dos_setup_pick_row(DosEngine* engine, int32_t row, uint64_t time);
uint16_t dos_setup_list_control(const DosEngine* engine);
// The bitmap provider "setup".
int32_t dos_setup_provider(uint8_t kind, uint16_t handle, int32_t host_width, int32_t host_height, uint32_t variant,
                           DosBitmapClaim* out, void** out_data, void* data);
int32_t dos_setup_skip_drawing(DosBitmapEntry* entry, const DrawRecord* record, void* data);
int32_t dos_setup_skip_copy(DosBitmapEntry* target, DosBitmapEntry* source, const DrawRecord* record, void* data);
// The module's report, when a callback is set.
void dos_setup_note(DosEngine* engine, const char* name, const char* place, int32_t value, uint64_t time);
const DosSetupReaders* dos_setup_readers(const DosEngine* engine);

// ---- drawing and lists (dos_setup_draw.cpp)
int32_t dos_setup_draw(DosEngine* engine, const DosSetupPage* page, int32_t row);
int32_t dos_setup_build_list(DosSetupList* list, int32_t step, const DosSetupPage* page);
int32_t dos_setup_draw_list(DosEngine* engine, DosScreen* screen, DosSetupList* list, int32_t step,
                            const DosSetupPage* page, int32_t row);
// 1 when DIFFS.PIC is in page 1 (already or now); force loads it whatever diffs_loaded says.
int32_t dos_setup_load_diffs(DosEngine* engine, DosScreen* screen, int32_t force = 0);
void dos_setup_draw_portrait(DosEngine* engine, DosScreen* screen, int32_t d, int32_t x, int32_t y);
void dos_setup_restore_panel(DosEngine* engine, DosScreen* screen);
DosScreen* dos_setup_screen(DosEngine* engine);
// The tribe name the choice made of step 2 shows for the DOS row, empty when none.
void dos_setup_tribe_name(int32_t tribe_row, int32_t opponents, char out[kDosSetupText + 8]);

// ---- the name entry (dos_setup_name.cpp)
void dos_setup_name_update(DosEngine* engine, const DosTitleState* state, const DosSetupPage* page, uint64_t time,
                           int32_t phase);
void dos_setup_field_layout(DosEngine* engine, int32_t step);
void dos_setup_name_box(DosEngine* engine, DosPort* port, int32_t step);
void dos_setup_field_frame(DosEngine* engine, DosPort* port, int32_t cells);
void dos_setup_field_draw(DosEngine* engine, DosPort* port);
void dos_setup_caret(DosEngine* engine, int32_t on);
void dos_setup_name_clear(DosSetupName* name);

// ---- the new-game text box (dos_init_text.cpp)
int32_t dos_init_text_update(DosEngine* engine, const DosTitleState* state, uint64_t time, int32_t phase);
void dos_init_text_hide(DosEngine* engine);
void dos_init_text_reset(DosEngine* engine);
// 1 when the 16-bit reads succeeded.
int32_t dos_init_text_read(DosEngine* engine, DosInitRecord* out);
// Builds the module's text; 1 when the opening topic was found.
int32_t dos_init_text_build(DosEngine* engine, const DosInitRecord* record);
void dos_init_text_draw(DosEngine* engine, const DosInitRecord* record);
