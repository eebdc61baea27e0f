// The input context's two builders, read in a fixed order from the screen modules and the core
// so that the first screen that holds decides, and the small queries the routing makes of it.
#include "dos/core/input/dos_input_context.h"

#include <algorithm>
#include <cstring>

#include "dos/city/dos_city.h"
#include "dos/core/dos_engine.h"
#include "dos/core/draw/dos_click_point.h"
#include "dos/core/draw/dos_menu.h"
#include "dos/core/input/dos_input_rules.h"
#include "dos/leader/dos_arrive.h"
#include "dos/leader/dos_leader.h"
#include "dos/menus/dos_boxes.h"
#include "dos/menus/dos_routing_answers.h"
#include "dos/play/dos_title.h"
#include "dos/reports/dos_reports.h"
#include "host/host_input.h"
#include "present/core_read.h"
#include "present/core_snapshot.h"
#include "w16/user/w16_observer_queries.h"

namespace {

constexpr FarPtr kMenuItemCount = 0x12D844FE;    // g_menuItemCount
constexpr FarPtr kMenuSelection = 0x12B0009C;    // g_menuSelection
constexpr FarPtr kMenuDisabledMask = 0x12D824DA; // g_menuDisabledMask
constexpr FarPtr kMenuItemWindows = 0x1420B3E8;  // g_menuItemWindows
constexpr uint16_t kSetupListControl = 101;

bool title_ready_on(const DosTitleState* t, uint8_t kind) {
  return t->in_menu && t->menu_polling && t->menu_kind == kind && t->menu_row >= 0;
}

// The core state of a DOS box with a menu over a core window.
uint8_t box_core_state(const DosEngine* engine, uint16_t window) {
  const DosTitleState* t = dos_title_state(engine);
  uint8_t state = t->in_menu && t->menu_polling && t->menu_owner == window && t->menu_row >= 0 ? CORE_READY
                                                                                                      : CORE_WAIT;
  if (dos_preskin_is_tracking(engine, window)) state = CORE_BAR_TRACKING;
  return state;
}

void setup_page(DosEngine* engine, const DosTitleState* t, DosInputContext* c) {
  const int32_t setup_state = dos_setup_step(engine);
  if (dos_setup_form(engine) == 3) {
    c->kind = CTX_TEXT;
    c->core_state = t->state == 8 && t->text_input_active && t->setup_kind == setup_state &&
                            t->text_control != 0 && t->text_control_focused
                        ? CORE_READY
                        : CORE_WAIT;
    return;
  }
  DosMenu* menu = dos_setup_choice_list(engine, 1);
  int32_t length = 0, core_items = 0;
  const int8_t* map = dos_setup_row_items(engine, &length, &core_items);
  if (menu == nullptr || map == nullptr) {
    c->kind = CTX_SETUP_RESULT;
    return;
  }
  c->kind = setup_state == 0 ? CTX_SETUP_DIFFICULTY : setup_state == 1 ? CTX_SETUP_COMPETITION : CTX_SETUP_TRIBE;
  c->menu = menu;
  c->item_map = map;
  c->item_count = static_cast<int16_t>(std::min(length, 20));
  c->ring_size = static_cast<int16_t>(core_items);
  if (t->state == 7) {
    c->core_state = CORE_INTRO;
  } else if (title_ready_on(t, 2) && t->setup_kind == setup_state) {
    c->core_state = CORE_READY;
    c->core_off_list = 1;
    for (int32_t i = 0; i < c->item_count; ++i)
      if (map[i] == t->menu_row) c->core_off_list = 0;
  } else {
    c->core_state = CORE_WAIT;
  }
}

void custom_world(DosEngine* engine, const DosTitleState* t, DosInputContext* c) {
  const int32_t state = dos_custom_state(engine);
  if (state == 1) {
    c->kind = CTX_CUSTOM_FADE;
  } else if (state == 3 || (state == 2 && dos_custom_value(engine) != 0)) {
    c->kind = CTX_HELP;
  } else {
    const int32_t row = dos_custom_row(engine);
    c->kind = row == 3 ? CTX_CUSTOM_CHOOSE_LAST : CTX_CUSTOM_CHOOSE;
    c->custom_row = static_cast<uint8_t>(row);
    c->menu = dos_custom_row_record(engine);
    if (c->menu != nullptr) {
      int32_t length = 0;
      c->item_map = dos_custom_row_text(engine, &length);
      c->item_count = static_cast<int16_t>(length);
    }
    c->core_state = c->menu != nullptr && t->state == 4 && t->custom_dialog != 0 && dos_custom_value(engine) == 0
                        ? CORE_READY
                        : CORE_WAIT;
  }
}

// The screens of the replica space after the intro, the Qorlexicon and the layer-1 dialog.
void replica_screens(DosEngine* engine, const DosTitleState* t, DosInputContext* c) {
  uint16_t window = 0;
  if (dos_news_waiting(engine)) {
    c->kind = CTX_WAIT;
    c->target_window = dos_news_window(engine);
  } else if (DosMenu* menu = dos_preskin_focus_box(engine, &window)) {
    c->kind = CTX_MENU;
    c->menu = menu;
    c->window = window;
    c->core_state = box_core_state(engine, window);
  } else if (dos_fame_showing(engine)) {
    c->kind = CTX_FAME;
    c->target_window = static_cast<uint16_t>(dos_fame_value(engine));
  } else if (dos_report_showing(engine)) {
    c->kind = dos_report_normal(engine) && dos_report_closing(engine) ? CTX_REPORT_INFO : CTX_REPORT;
    c->target_window = static_cast<uint16_t>(dos_report_kind(engine));
  } else if (dos_palace_showing(engine)) {
    c->kind = CTX_PALACE;
    c->target_window = dos_palace_window(engine);
    const int32_t phase = dos_palace_phase(engine);
    c->core_state = phase == 1 ? CORE_READY : phase == 2 ? CORE_INTRO : CORE_WAIT;
  } else if (dos_cityview_showing(engine)) {
    c->kind = CTX_WAIT;
    c->target_window = dos_cityview_current(engine);
  } else if (dos_city_showing(engine)) {
    c->kind = CTX_CITY;
    c->target_window = dos_city_current(engine);
  } else if (dos_space_showing(engine)) {
    c->kind = CTX_SPACE;
    c->target_window = dos_space_screen_window(engine);
    c->launch_window = dos_space_launch_control(engine);
    c->core_state = dos_space_view_only(engine) ? CORE_READY : CORE_WAIT;
  } else if (dos_arrive_active(engine)) {
    c->kind = CTX_WAIT;
    c->target_window = dos_arrive_window(engine);
  } else if (const int32_t custom = dos_custom_state(engine); custom == 1 || custom == 2 || custom == 3) {
    custom_world(engine, t, c);
  } else if (const int32_t menu_state = dos_title_menu_state(engine); menu_state >= 1 && menu_state <= 3) {
    c->kind = menu_state == 1 ? CTX_TITLE : menu_state == 2 ? CTX_TITLE_CHOSEN : CTX_TITLE_HOLD;
    if (menu_state != 3) c->menu = dos_title_menu_record(engine);
  } else if (dos_title_waiting(engine)) {
    c->kind = CTX_SETUP_FADE;
  } else if (dos_init_text_showing(engine)) {
    c->kind = CTX_WAIT;
    c->target_window = static_cast<uint16_t>(dos_init_text_window(engine));
  } else if (dos_setup_active(engine)) {
    setup_page(engine, t, c);
  } else if (dos_title_enabled(engine) && t->state == 7) {
    c->kind = CTX_BIRTH;
  }
}

}  // namespace

int32_t dos_core_menu_bar_open() {
  W16MenuState state;
  return core_menu_state(&state) != 0 && state.open_count > 0 ? 1 : 0;
}

void dos_input_context(DosEngine* engine, int32_t space, uint64_t time, DosInputContext* context) {
  *context = DosInputContext{};
  if (space == 2) {
    dos_context_overlay(engine, time, context);
    context->space = 2;
  } else {
    dos_context_replica(engine, time, context);
    context->space = 1;
  }
}

void dos_context_replica(DosEngine* engine, uint64_t time, DosInputContext* c) {
  dos_title_frame(engine, time);
  const DosTitleState* t = dos_title_state(engine);
  c->kind = CTX_NONE;
  c->menu = nullptr;
  c->core_state = t->state == 1 ? CORE_INTRO : title_ready_on(t, 1) ? CORE_READY : CORE_WAIT;
  const DosSequencePlayer* intro = dos_title_player(engine);
  uint16_t topic = 0;
  if (dos_title_menu_up(engine) && intro != nullptr && dos_seq_running(intro)) {
    const int32_t stage = dos_intro_stage(engine, intro);
    c->kind = stage == 1 ? CTX_INTRO_DISSOLVE : stage == 0 ? CTX_INTRO_PAN : CTX_INTRO;
  } else if (const int32_t r = dos_lexo_current(engine, &topic); r != 0) {
    c->kind = CTX_LEXO;
    c->window = topic;
    c->core_state = r == 1 ? CORE_READY : r == 3 || r == 4 ? CORE_INTRO : CORE_WAIT;
  } else if (!dos_context_dialog_layer(engine, 1, c)) {
    replica_screens(engine, t, c);
  }
  if (c->kind == CTX_TITLE && c->menu == nullptr) c->kind = CTX_NONE;
}

void dos_context_overlay(DosEngine* engine, uint64_t time, DosInputContext* c) {
  dos_title_frame(engine, time);
  c->kind = CTX_PASS;
  c->core_state = CORE_WAIT;
  if (engine->input_core.menu_bar_open()) {
    uint16_t item = 0;
    c->kind = CTX_MENUBAR;
    c->menu = dos_preskin_focus_menu(engine, &item);
    c->window = item;
    return;
  }
  if (dos_context_dialog_layer(engine, 2, c)) return;
  int32_t box_kind = 0;
  if (const uint16_t window = dos_preskin_window_at_layer(engine, 2, &box_kind);
      window != 0 && (box_kind == 1 || box_kind == 2)) {
    // A box without a menu leaves the event to the core.
    if (DosMenu* menu = dos_preskin_menu_of(engine, window)) {
      c->menu = menu;
      c->window = window;
      if (box_kind == 1) {
        c->kind = CTX_MENU;
        c->core_state = box_core_state(engine, window);
      } else {
        c->kind = CTX_MSGBOX;
      }
    }
    return;
  }
  uint16_t bar_window = 0;
  if (dos_preskin_bar_on(engine, &bar_window) && bar_window != 0 && bar_window == engine->input_core.active_window())
    c->kind = CTX_PLAY;
}

int32_t dos_context_dialog_layer(DosEngine* engine, int32_t layer, DosInputContext* c) {
  uint16_t window = 0;
  int32_t ready = 0;
  const int32_t type = dos_rdlg_layer_info(engine, layer, &window, &ready);
  if (type == 0) return 0;
  c->window = window;
  if (type == 3) {
    c->kind = CTX_TEXT;
    c->menu = nullptr;
  } else {
    c->kind = type == 6 ? CTX_NOTE : CTX_LIST;
    c->menu = type == 4 || type == 6 ? nullptr : dos_preskin_menu_of(engine, window);
  }
  c->core_state = ready ? CORE_READY : CORE_WAIT;
  return 1;
}

int32_t dos_context_item_at(DosEngine* engine, const DosInputContext* c, int32_t x, int32_t y, int32_t* item) {
  *item = -1;
  const int32_t layer = c->space == 2 ? 2 : 1;
  if (c->kind == CTX_LIST) {
    int32_t row = -1;
    if (!dos_rdlg_point(engine, layer, c->window, x, y, &row, item)) {
      *item = -1;
      return -1;
    }
    return row;
  }
  if (c->kind == CTX_MENU || c->kind == CTX_MSGBOX) {
    DosBoxHit hit{};
    if (!dos_preskin_item_at(engine, layer, x, y, &hit) || hit.key != c->window || hit.row < 0 || hit.disabled)
      return -1;
    *item = c->kind == CTX_MSGBOX ? hit.value : hit.index;
    return hit.row;
  }
  if ((c->kind == CTX_TITLE || (c->kind & kDosCtxSetupLists) != 0) && c->menu != nullptr) {
    int32_t disabled = 0;
    const int32_t row = dos_menu_row_at(c->menu, x, y, &disabled);
    if (row < 0 || disabled) return -1;
    *item = dos_context_map_row(c, row);
    return row;
  }
  return -1;
}

void dos_context_release_at(const DosInputContext* c, const InputEvent* event, DosEventClass* out) {
  int32_t disabled = 0;
  const int32_t row = c->menu != nullptr ? dos_menu_row_at(c->menu, event->x, event->y, &disabled) : -1;
  if (row >= 0) {
    if (disabled) {
      out->classes = EC_RELEASE_DISABLED;
      return;
    }
    const int32_t item = dos_context_map_row(c, row);
    if (item >= 0) {
      out->classes = EC_RELEASE;
      out->value = item;
      return;
    }
  }
  if (c->kind == CTX_SETUP_DIFFICULTY && event->x < 135) {
    // The portraits stand in a column left of the list, one every 35 units from y 12.
    out->classes = EC_PORTRAIT;
    out->value = std::clamp((event->y - 12) / 35, 0, 4);
  }
}

void dos_context_release_plain(const DosInputContext* c, const InputEvent* event, DosEventClass* out) {
  const int32_t row = c->menu != nullptr ? dos_menu_row_at(c->menu, event->x, event->y, nullptr) : -1;
  const int32_t item = dos_context_map_row(c, row);
  if (item >= 0) {
    out->classes = EC_RELEASE;
    out->value = item;
  }
}

void dos_context_select_item(DosEngine* engine, const DosInputContext* c, uint64_t time, int32_t item) {
  if (c->kind == CTX_LIST)
    dos_rdlg_select(engine, c->window, item);
  else if (c->kind == CTX_MENU || c->kind == CTX_MENUBAR || c->kind == CTX_MSGBOX)
    dos_preskin_set_item_state(engine, c->window, item);
  else if ((c->kind & kDosCtxSetupLists) != 0)
    dos_title_key(engine, time, item);
  else
    dos_title_pick_row(engine, time, item);
}

int32_t dos_context_core_list_point(DosEngine* engine, int16_t* x, int16_t* y, int32_t* edge_x) {
  const DosTitleState* t = dos_title_state(engine);
  if (engine->input_core.focus_window() != 0) return 0;
  if (!t->in_menu || !t->menu_polling || t->menu_kind != 2 || t->menu_owner == 0) return 0;
  for (uint16_t child = core_first_child(t->menu_owner); child != 0; child = core_next_sibling(child)) {
    W16WindowInfo info;
    if (!core_window_info(child, &info) || info.id != kSetupListControl) continue;
    if (!info.shown || !info.enabled || !dos_click_point(engine, 2, child, 0, 0, x, y)) return 0;
    *edge_x = info.window_rect.left > 0 ? info.window_rect.left - 1 : info.window_rect.right;
    return 1;
  }
  return 0;
}

int32_t dos_core_menu_snapshot(DosCoreMenu* menu) {
  *menu = DosCoreMenu{};
  int32_t ok_count = 0, ok_selection = 0, ok_mask = 0;
  const int16_t count = static_cast<int16_t>(core_read16(kMenuItemCount, &ok_count));
  menu->selection = static_cast<int16_t>(core_read16(kMenuSelection, &ok_selection));
  menu->disabled = core_read16(kMenuDisabledMask, &ok_mask);
  if (!ok_count || !ok_selection || !ok_mask || count <= 0) return 0;
  menu->count = std::min<int32_t>(count, kDosCoreMenuItems);
  for (int32_t i = 0; i < menu->count; ++i) {
    int32_t ok = 0;
    menu->item_windows[i] = core_read16(kMenuItemWindows + 2u * i, &ok);
    if (!ok) return 0;
    W16WindowInfo info;
    if (menu->item_windows[i] != 0 && core_window_info(menu->item_windows[i], &info))
      menu->letters[i] = static_cast<uint8_t>(info.text[0]);
  }
  return 1;
}

int32_t dos_core_menu_item_disabled(const DosCoreMenu* menu, int32_t i) {
  return i >= 0 && i < 16 && (menu->disabled >> i & 1) != 0 ? 1 : 0;
}

int32_t dos_context_custom_choosing(const DosInputContext* c) { return (c->kind & kDosCtxCustomChoosing) != 0; }
int32_t dos_context_setup_list(const DosInputContext* c) { return (c->kind & kDosCtxSetupLists) != 0; }
int32_t dos_title_core_menu_ready(const DosEngine* engine) { return title_ready_on(dos_title_state(engine), 1); }
