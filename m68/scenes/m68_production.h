// Scene 9, the production menu: the game's choice of what a city builds (ChooseCityProduction's
// modal dialog with its list box) shown as the edition's framed menu over the picture that was on
// screen, in the edition's names, paged when long. The player's choice is carried out on the
// game's own dialog: its list box brought to the choice with arrow keys, one per list notification,
// then the dialog's button pressed. One source for both editions; each edition's core keeps its
// M68ProductionModule in states[kM68SceneProduction].
#pragma once
#include <cstdint>

#include "host/host_input.h"
#include "m68/core/m68_canvas.h"
#include "m68/core/m68_menu_list.h"
#include "present/probe.h"

struct EditionSource;
struct WindowEvent;

inline constexpr int32_t kM68ProductionItems = 72;
inline constexpr int32_t kM68ProductionPage = 28;  // improvements and wonders a page

struct M68ProductionScene {
  M68Canvas shown;
  M68Canvas backdrop;
  M68MenuList list;
  const EditionSource* source;
  char heading[128];
  char items[kM68ProductionItems][192];
  int16_t values[kM68ProductionItems];
  int16_t line_items[32];  // -1 the more line
};

struct M68ProductionState {
  int32_t nesting, ready, have_backdrop;
  uint32_t city, nation;
  int32_t item_count, unit_count, page, highlight;
  uint32_t buttons_held;
  int32_t pressed_line, target, action, stage;
  uint32_t value_list;
  int32_t notices, notices_seen;
  uint32_t prefix_length;
  int16_t dialog, list_box;
  uint8_t key_held[256];
  uint64_t not_before, deadline;
};

struct M68ProductionModule {
  M68ProductionScene scene;
  M68ProductionState state;
  const M68Edition* edition;
};

// The screen's entries (m68/core/m68_core.h), an M68ProductionModule their context.
int32_t m68_production_init(M68Edition* edition, void* context, const EditionSource* source);
void m68_production_release(void* context);
void m68_production_reset(void* context);
void m68_production_on_call(void* context, const CallEvent* event, M68Canvas* canvas);
void m68_production_on_message(void* context, const WindowEvent* event);
int32_t m68_production_visible(const M68ProductionModule* module);
int32_t m68_production_update(void* context, uint64_t now);
M68Canvas* m68_production_canvas(void* context);
// The menu from the game's list box and codes, and a page of it laid out: 1, or 0 (not shown).
int32_t m68_production_build(M68ProductionModule* module);
int32_t m68_production_layout(M68ProductionModule* module, int32_t page);
void m68_production_schedule(M68ProductionModule* module, int32_t action, int32_t delayed);
int32_t m68_production_input(void* context, const InputEvent* event, InputEvent* out, int32_t capacity);
int32_t m68_production_poll_input(void* context, InputEvent* out, int32_t capacity);
int32_t m68_production_wants_input(const void* context, const InputEvent* event);
// A click on a control of the game's dialog (the list box at its client corner + (2, 1)): 3, or 0.
int32_t m68_production_click_control(uint16_t control, int32_t is_list_box, InputEvent* out, int32_t capacity);

// The screen record the core drives (m68/core/m68_core.h), the module's state its context.
struct M68Screen;
extern const M68Screen kM68ProductionScreen;
