// Scene 8, the common dialogs: the game's research choice and its purchase, sale and launch
// questions, which it shows through ShowTextDialog and runs in its menu loop MenuZ. While one is up
// the scene shows a box in the edition's look over the picture that was on screen when it opened,
// with the edition's wording and the game's numbers and names, and answers the game by clicking the
// choice's control and then the dialog's button, each in its own poll. One source for both
// editions; each edition's core keeps its M68DialogsModule in states[kM68SceneCommonDialogs].
#pragma once
#include <cstdint>

#include "host/host_input.h"
#include "m68/core/m68_canvas.h"
#include "m68/core/m68_menu_list.h"
#include "machine/vm_memory.h"
#include "present/probe.h"

struct EditionSource;
struct WindowEvent;

inline constexpr int32_t kM68DialogsNone = 0, kM68DialogsResearch = 1, kM68DialogsPurchase = 2,
                         kM68DialogsSale = 3, kM68DialogsLaunch = 4;
inline constexpr int32_t kM68DialogsItems = 21;
inline constexpr uint64_t kM68AnswerDelayUs = 400000, kM68AnswerDeadlineUs = 5000000;

struct M68DialogsState {
  M68Canvas canvas;    // what the core shows while the scene is shown
  M68Canvas backdrop;  // the scene picture on screen when the dialog opened
  M68MenuList choices;
  const EditionSource* source;
  const M68Edition* edition;
};

// What the scene learns from the game, cleared by its reset.
struct M68DialogsTracker {
  int32_t kind;
  int32_t text_depth, dialog_depth;
  int32_t menu_depth, menu_begin_depth;
  int32_t ready, list_built;
  int32_t highlight;
  int32_t game_selection;
  uint16_t dialog_window;
  uint16_t choice_controls[kM68DialogsItems];
  uint8_t keys_down[256];
  int32_t buttons;
  int32_t pressed_item;
  int32_t scheduled_item;
  int32_t scheduled_control;
  int32_t choice_clicked;
  int32_t menu_polls;
  int32_t polls_at_click;
  FarPtr research_list;
  uint64_t due_from, due_until;
  int32_t item_map[kM68DialogsItems];
};

struct M68DialogsModule {
  M68DialogsState state;
  M68DialogsTracker track;
};

// The screen's entries (m68/core/m68_core.h), an M68DialogsModule their context.
int32_t m68_dialogs_init(M68Edition* edition, void* context, const EditionSource* source);
void m68_dialogs_release(void* context);
void m68_dialogs_reset(void* context);
// Draws the box while the followed dialog is up: 1 when drawn.
int32_t m68_dialogs_update(void* context, uint64_t now);
M68Canvas* m68_dialogs_canvas(void* context);
void m68_dialogs_on_message(void* context, const WindowEvent* event);
void m68_dialogs_on_call(void* context, const CallEvent* event, M68Canvas* backdrop);
int32_t m68_dialogs_wants_input(const void* context, const InputEvent* event);
// Moves the highlight and records the answer; never writes (0).
int32_t m68_dialogs_input(void* context, const InputEvent* event, InputEvent* out, int32_t capacity);
// The clicks of the pending answer: 0 or 3.
int32_t m68_dialogs_poll_input(void* context, InputEvent* out, int32_t capacity);

// The choices laid out for the followed dialog from the game's text at address: 1/0.
int32_t m68_dialogs_build_list(M68DialogsModule* module, FarPtr text_address);
// Kinds 2 to 4: the edition's text for the game's text (its choice count given) into text (2048
// bytes), its length out: 1 when the game text has the kind's shape.
int32_t m68_dialogs_parse_text(const M68DialogsModule* module, const char* game_text, int32_t choices, char* text,
                               int32_t* length);
int32_t m68_dialogs_append_string(const M68DialogsModule* module, char* text, int32_t* position, int32_t block,
                                  int32_t offset);
// The research advisor's picture for the human player's government, or null.
const M68Picture* m68_dialogs_portrait(const M68DialogsModule* module);
void m68_dialogs_schedule(M68DialogsModule* module, int32_t item, int32_t control, int32_t delayed);

// The 32 x 16 texture cell of "sp299.pix" at (288, 120) laid over w x h from (x + 1, y + 1).
void m68_dialogs_tile(M68Canvas* canvas, const M68Picture* sp299, int32_t x, int32_t y, int32_t w, int32_t h);

// The screen record the core drives (m68/core/m68_core.h), the module's state its context.
struct M68Screen;
extern const M68Screen kM68CommonDialogsScreen;
