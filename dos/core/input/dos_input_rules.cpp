// The input-rule table compiled from its one source, the search, the classification of a key down
// and the value a rule acts on. The table is constant and shared; the press records it reads
// belong to the instance.
#include "dos/core/input/dos_input_rules.h"

#include <initializer_list>
#include <iterator>

#include "dos/core/dos_engine.h"
#include "dos/core/draw/dos_menu.h"
#include "dos/leader/dos_space.h"
#include "dos/menus/dos_boxes.h"
#include "dos/menus/dos_routing_answers.h"
#include "host/host_input.h"

namespace {

// The real step count is kept so that the table's check sees an element of too many steps.
constexpr DosPlanElement plan_element(uint8_t wait, int16_t argument, std::initializer_list<uint8_t> steps) {
  DosPlanElement e{wait, argument, static_cast<uint8_t>(steps.size()), {}};
  int32_t i = 0;
  for (uint8_t s : steps) {
    if (i < kDosPlanStepsMax) e.steps[i] = s;
    ++i;
  }
  return e;
}

#define DOS_PLAN(wait, argument, ...) plan_element(wait, argument, {__VA_ARGS__})
#define DOS_INPUT_RULE(row, id, kinds, states, classes, action, selection, centre, ...) \
  constexpr DosPlanElement kDosPlan##row[] = {__VA_ARGS__};
#include "dos/core/input/dos_input_rules.def"
#undef DOS_INPUT_RULE

#define DOS_INPUT_RULE(row, id, kinds, states, classes, action, selection, centre, ...) row,
constexpr int32_t kDosRuleRows[] = {
#include "dos/core/input/dos_input_rules.def"
};
#undef DOS_INPUT_RULE

constexpr bool rows_in_order() {
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(kDosRuleRows)); ++i)
    if (kDosRuleRows[i] != i) return false;
  return true;
}
static_assert(std::size(kDosRuleRows) == kDosInputRuleCount, "the input rules are 166 rows");
static_assert(rows_in_order(), "every row of the input rules stands at its own number");

}  // namespace

#define DOS_INPUT_RULE(row, id, kinds, states, classes, action, selection, centre, ...)               \
  {id, kinds, states, classes, action, selection, centre, kDosPlan##row,                              \
   static_cast<int32_t>(std::size(kDosPlan##row))},
constexpr DosInputRule kDosInputRules[kDosInputRuleCount] = {
#include "dos/core/input/dos_input_rules.def"
};
#undef DOS_INPUT_RULE
#undef DOS_PLAN

namespace {

constexpr bool plans_fit() {
  for (const DosInputRule& r : kDosInputRules) {
    if (r.plan_length < 1 || r.plan_length > kDosPlanElementsMax) return false;
    for (int32_t i = 0; i < r.plan_length; ++i)
      if (r.plan[i].step_count > kDosPlanStepsMax) return false;
  }
  return true;
}
static_assert(plans_fit(), "a plan holds 1 to 6 elements of at most 4 steps");

constexpr int32_t kVkBack = 8, kInputRulesVkReturn = 13, kInputRulesVkShift = 16, kInputRulesVkControl = 17, kVkAlt = 18, kInputRulesVkEscape = 27;
constexpr int32_t kInputRulesVkSpace = 32, kInputRulesVkLeft = 37, kVkUp = 38, kInputRulesVkRight = 39, kVkDown = 40, kVkInsert = 45;
constexpr int32_t kInputRulesVkDelete = 46, kVkF1 = 112, kInputRulesVkF10 = 121;

bool is_custom_choosing(const DosInputContext* c) { return (c->kind & kDosCtxCustomChoosing) != 0; }

// Step 3: with Alt held the letters name the game's menus, unless Ctrl is held too.
void classify_alt(const DosEngine* engine, int32_t vk, const DosInputContext* context, DosEventClass* out) {
  out->classes |= EC_ALT;
  if (is_custom_choosing(context) && vk == 'H') out->classes |= EC_HELP;
  if (context->kind == CTX_MENU && vk == 'H') {
    out->value = dos_preskin_list_control(engine, context->window);
    if (out->value != 0) out->classes |= EC_HELP;
  }
  if (dos_key_held(engine, kInputRulesVkControl)) return;
  auto letter = [&](uint32_t bit, int32_t value) {
    out->classes |= bit;
    out->value = value;
  };
  switch (vk) {
    case 'V': letter(EC_SOUND, 109); break;
    case 'G': letter(EC_GAME_MENU, 1); break;
    case 'O':
      if (dos_preskin_menu_open(engine))
        letter(EC_GAME_MENU, 3);
      else
        out->classes |= EC_DEAD;
      break;
    case 'A': letter(EC_GAME_MENU, 4); break;
    case 'W': letter(EC_GAME_MENU, 5); break;
    case 'C': letter(EC_GAME_MENU, 6); break;
    case 'Q': letter(EC_QUIT, 115); break;
    default: break;
  }
}

// Step 10: Up, Down and the row letters on a screen with a menu.
void classify_rows(int32_t vk, int32_t ch, const DosInputContext* context, DosEventClass* out) {
  const DosMenu* menu = context->menu;
  const bool up = vk == kVkUp, down = vk == kVkDown;
  if (context->kind == CTX_TITLE && menu != nullptr && menu->selected < 0) {
    if (up) out->classes |= EC_UP;
    if (down) out->classes |= EC_DOWN;
    return;
  }
  if (menu == nullptr) return;
  const int32_t row = menu->selected;
  const int32_t target = row + (up ? -1 : 1);
  const uint32_t move = up ? EC_UP : EC_DOWN;
  if ((up || down) && is_custom_choosing(context)) {
    out->classes |= row >= 0 && target >= 0 && target <= 2 ? move : EC_EDGE;
    return;
  }
  if ((up || down) && context->item_map != nullptr && context->core_off_list) {
    const int32_t item = target >= 0 && target < menu->item_count ? dos_context_map_row(context, target) : -1;
    if (item >= 0) {
      out->classes |= EC_BAR_MOVE;
      out->value = item;
    } else {
      out->classes |= EC_EDGE;
    }
    return;
  }
  if ((up || down) && context->item_map != nullptr) {
    const int32_t ring = context->ring_size;
    const int32_t current = dos_context_map_row(context, row);
    const int32_t next = target >= 0 && target < menu->item_count ? dos_context_map_row(context, target) : -1;
    const bool moves = row >= 0 && current >= 0 && ring > 0 && next >= 0 &&
                       next == (current + (up ? ring - 1 : 1)) % ring;
    out->classes |= moves ? move : EC_EDGE;
    return;
  }
  if (up) {
    out->classes |= row > 0 ? EC_UP : EC_EDGE;
  } else if (down) {
    out->classes |= row < menu->item_count - 1 ? EC_DOWN : EC_EDGE;
  } else if (ch >= 0) {
    out->hotkey_row = dos_menu_next_with_key(menu, row, ch);
    if (out->hotkey_row >= 0 && (context->item_map == nullptr || dos_context_map_row(context, out->hotkey_row) >= 0))
      out->classes |= EC_HOTKEY;
  }
}

}  // namespace

int32_t dos_key_held(const DosEngine* engine, int32_t vk) { return engine->input.keys[vk & 0xFF].active != 0; }

DosEventClass dos_event_class_start() { return DosEventClass{0, -1, -1, -1, 0}; }

const DosInputRule* dos_rule_find(const DosInputContext* context, uint32_t classes) {
  for (const DosInputRule& r : kDosInputRules)
    if ((r.kinds & context->kind) != 0 && (r.core_states & context->core_state) != 0 && (r.classes & classes) != 0)
      return &r;
  return nullptr;
}

void dos_classify_key(DosEngine* engine, const InputEvent* event, const DosInputContext* context,
                      DosEventClass* out) {
  const int32_t vk = event->vk & 0xFF;
  const int32_t ch = (event->character & 0x8000) != 0 ? event->character & 0xFF : -1;
  const DosMenu* menu = context->menu;
  out->classes = EC_KEY;
  if (dos_is_modifier_key(vk)) {
    out->classes = EC_KEY | EC_MODIFIER;
    if (vk == kVkAlt && event->target == 2 && (context->kind == CTX_PLAY || context->kind == CTX_MENUBAR))
      out->classes |= EC_DEAD;
  }
  if (vk != kVkAlt && dos_key_held(engine, kVkAlt)) {
    classify_alt(engine, vk, context, out);
    return;
  }
  if (context->kind == CTX_SPACE && context->launch_window != 0 && dos_space_is_launch_key(ch))
    out->classes |= EC_HOTKEY;
  if (vk >= kVkF1 && vk <= kInputRulesVkF10 && !dos_key_held(engine, kInputRulesVkControl) && !dos_key_held(engine, kInputRulesVkShift)) {
    out->classes |= EC_FKEY;
    out->value = vk == kInputRulesVkF10 ? '0' : vk - 63;
  }
  if (context->kind == CTX_TEXT) {
    if (vk == kVkInsert)
      out->classes |= EC_INSERT;
    else if (vk == kVkBack || vk == kInputRulesVkLeft || vk == kInputRulesVkRight || vk == kInputRulesVkDelete || (ch >= 32 && ch != 127))
      out->classes |= EC_EDIT;
  }
  switch (dos_lower_letter(ch)) {
    case 'n': out->shortcut = 0; break;
    case 'l': out->shortcut = 1; break;
    case 'e': out->shortcut = 2; break;
    case 'c': out->shortcut = 3; break;
    default: break;
  }
  if (out->shortcut >= 0) out->classes |= EC_SHORTCUT;
  if (vk == kInputRulesVkEscape) {
    out->classes |= EC_ESCAPE;
    if (context->kind == CTX_MENU && context->window != 0) {
      out->value = dos_preskin_box_escape(engine, dos_preskin_box_by_key(engine, context->window));
      if (out->value >= 0) out->classes |= EC_ESCAPE_ROW;
    }
  } else if (vk == kInputRulesVkReturn || vk == kInputRulesVkSpace) {
    if (!(context->kind == CTX_TITLE && menu != nullptr && menu->selected < 0))
      out->classes |= vk == kInputRulesVkReturn ? EC_RETURN : EC_SPACE;
  } else {
    classify_rows(vk, ch, context, out);
    if (menu == nullptr) return;
  }
  if (menu != nullptr && context->item_map != nullptr && context->core_off_list &&
      (out->classes & (EC_RETURN | EC_SPACE)) != 0 && menu->selected >= 0 &&
      dos_context_map_row(context, menu->selected) >= 0)
    out->classes |= EC_BAR_CHOOSE;
}

int32_t dos_rule_value(const DosInputRule* rule, const DosEventClass* event, const DosInputContext* context) {
  const uint32_t hit = event->classes & rule->classes;
  const DosMenu* menu = context->menu;
  if ((rule->kinds & context->kind & CTX_SPACE) != 0)
    return (hit & EC_HOTKEY) != 0 ? context->launch_window : context->target_window;
  if ((hit & (EC_HELP | EC_FKEY | EC_SOUND | EC_GAME_MENU | EC_QUIT)) != 0) {
    if ((hit & EC_HELP) != 0 && is_custom_choosing(context)) return context->custom_row * 4 + 3;
    return event->value;
  }
  if (is_custom_choosing(context) && menu != nullptr && (hit & (EC_UP | EC_DOWN)) != 0)
    return dos_context_map_row(context, menu->selected + ((event->classes & EC_UP) != 0 ? -1 : 1));
  if ((hit & EC_SHORTCUT) != 0) return event->shortcut;
  if ((hit & EC_HOTKEY) != 0) return dos_context_map_row(context, event->hotkey_row);
  if ((hit & (EC_RELEASE | EC_PORTRAIT | EC_BAR_MOVE | EC_ESCAPE_ROW)) != 0) return event->value;
  if ((hit & (EC_ESCAPE | EC_RELEASE_OUTSIDE)) != 0) return 0;
  return menu != nullptr ? dos_context_map_row(context, menu->selected) : -1;
}

uint16_t dos_mask_modifiers(const DosEngine* engine, uint16_t mask) {
  const DosPressRecord& shift = engine->input.keys[kInputRulesVkShift];
  const DosPressRecord& ctrl = engine->input.keys[kInputRulesVkControl];
  if (shift.active && shift.state == 2) mask &= ~0x4;
  if (ctrl.active && ctrl.state == 2) mask &= ~0x8;
  return mask;
}

int32_t dos_lower_letter(int32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

int32_t dos_context_map_row(const DosInputContext* context, int32_t row) {
  if (row < 0) return -1;
  if (context->item_map == nullptr) return row;
  return row < context->item_count ? context->item_map[row] : -1;
}

InputEvent dos_event_make(uint16_t kind, uint16_t key, uint16_t scan, uint16_t character, int16_t x, int16_t y,
                          uint16_t mask) {
  return InputEvent{kind, key, scan, character, x, y, mask, 0, 0};
}

int32_t dos_is_modifier_key(int32_t vk) {
  return vk == 16 || vk == 17 || vk == 18 || vk == 20 || vk == 144 || vk == 145 ? 1 : 0;
}

int32_t dos_event_copy_one(const InputEvent* event, InputEvent* out, int32_t room) {
  if (room < 1) return 0;
  *out = *event;
  return 1;
}
