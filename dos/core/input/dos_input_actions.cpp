// The rule dispatcher: the chosen rule's action writes what the core receives in place of the
// player's event and notes in the press record what became of the press; a rule carried out then
// moves the DOS highlight. A rule that cannot be carried out is counted and the event consumed.
#include "dos/core/input/dos_input_actions.h"

#include <algorithm>

#include "dos/core/dos_corewatch.h"
#include "dos/core/dos_engine.h"
#include "dos/core/draw/dos_click_point.h"
#include "dos/core/draw/dos_menu.h"
#include "dos/core/input/dos_input_context.h"
#include "dos/core/input/dos_input_route.h"
#include "dos/core/input/dos_input_rules.h"
#include "dos/city/dos_city.h"
#include "dos/leader/dos_leader.h"
#include "dos/menus/dos_routing_answers.h"
#include "dos/play/dos_title.h"
#include "dos/reports/dos_reports.h"
#include "formats/dos/dosfmt_data.h"

namespace {

// Turns one player event into the events the core receives instead. dos_rule_execute looks up the
// rule for the event's classes, runs its action and then dos_rule_select, so an action still sees
// the highlight as it was before. Actions write to out from index 0 and return the number of
// events, or -1 when they cannot be carried out. What became of the event goes into the press
// record, which may be null. Dialog, city and setup-list answers are translated into events by
// functions of their own.
constexpr int32_t kVkReturn = 13, kVkAlt = 18, kVkEscape = 27, kVkUp = 38, kVkDown = 40;
constexpr uint16_t kScanReturn = 28, kScanEscape = 1;
// The kinds whose arrow keys move a highlight: their auto-repeats re-run the rule.
constexpr uint64_t kRepeatKinds = 0x460F08;

bool is_press(const InputEvent* e) { return e->kind == kInputLeftDown || e->kind == kInputRightDown; }
bool is_key_down(const InputEvent* e) { return e->kind == kInputKeyDown; }

// Action 1 for a press: the core gets it at the centre the rule's mode finds; -1 with the problem.
int32_t pass_press(DosEngine* engine, const DosInputRule* rule, const InputEvent* e, const DosInputContext* context,
                   DosPressRecord* record, InputEvent* out, int32_t room, int32_t* problem) {
  *problem = kDosProblemAdapt;
  const int32_t mode = rule->centre_mode;
  if (e->target == 2) {
    if (mode != 6) return -1;
    int32_t extra = 0;
    out[0] = dos_input_pointer_copy(engine, e, &extra);
    if (record != nullptr) {
      record->state = 1;
      record->position_flag = 1;
      record->x = out[0].x;
      record->y = out[0].y;
    }
    return 1;
  }
  uint16_t window = 0;
  // Modes other than 1, 3 and 4 leave window at 0 and so fail below. Mode 1 falls back to the
  // intro dialog when the context has no target window.
  if (mode == 3 || mode == 4) {
    window = context->target_window;
  } else if (mode == 1) {
    window = context->target_window != 0 ? context->target_window : dos_title_state(engine)->intro_dialog;
  }
  int16_t x = 0, y = 0;
  if (window == 0 || !dos_click_point(engine, mode, window, e->x, e->y, &x, &y)) return -1;
  if (room < 2) {
    *problem = kDosProblemPend;
    return -1;
  }
  const uint16_t mask = dos_mask_modifiers(engine, e->buttons);
  // The move comes before the press and so goes out with bits 0 and 1 of the mask cleared; the
  // press is a copy of the event with its position replaced.
  out[0] = dos_event_make(kInputMouseMove, 0, 0, 0, x, y, static_cast<uint16_t>(mask & ~3u));
  out[1] = dos_input_copy(engine, e);
  out[1].x = x;
  out[1].y = y;
  if (record != nullptr) {
    record->state = 1;
    record->position_flag = 1;
    record->x = x;
    record->y = y;
  }
  return 2;
}

// A press goes to pass_press, whose problem is counted here. For other events with a record the
// setup list gets the first try; -1 from it means that it does not apply, and the event is copied
// through.
int32_t action_pass(DosEngine* engine, const DosInputRule* rule, const InputEvent* e, const DosInputContext* context,
                    DosPressRecord* record, InputEvent* out, int32_t room) {
  if (is_press(e)) {
    int32_t problem = 0;
    const int32_t n = pass_press(engine, rule, e, context, record, out, room, &problem);
    if (n < 0) dos_data_count(problem);
    return n;
  }
  if (record != nullptr) {
    const int32_t n = dos_setup_list_action(engine, e, 1, context, out, room);
    if (n >= 0) {
      record->state = 4;
      return n;
    }
  }
  out[0] = dos_input_copy(engine, e);
  if (record != nullptr) record->state = 1;
  return 1;
}

int32_t action_return(DosEngine* engine, const InputEvent* e, const DosInputContext* context, DosPressRecord* record,
                      InputEvent* out, int32_t room) {
  if (record != nullptr) {
    const int32_t n = dos_setup_list_action(engine, e, 3, context, out, room);
    if (n >= 0) {
      record->state = 4;
      return n;
    }
  }
  out[0] = dos_event_make(kInputKeyDown, kVkReturn, kScanReturn, 0x8000 | kVkReturn, 0, 0, 0);
  if (record != nullptr) {
    // The key's release reaches the core as Return's.
    record->state = 3;
    record->substitute_key = kVkReturn;
    record->substitute_scan = kScanReturn;
  }
  return 1;
}

// A failure of dos_city_action is raised to 0 at the end, so the event is consumed with state 4
// and counts as carried out. When pass is set, the copy of the event is made here and the state
// becomes 1.
int32_t action_city(DosEngine* engine, const InputEvent* e, uint64_t time, const DosInputContext* context,
                    DosPressRecord* record, InputEvent* out, int32_t room) {
  if (record == nullptr) return 0;
  int32_t re_evaluate = 0, pass = 0;
  const int32_t n = dos_city_action(engine, e, time, context, out, room, &re_evaluate, &pass);
  if (pass && room >= 1) {
    out[0] = dos_input_copy(engine, e);
    record->state = 1;
    return 1;
  }
  record->state = 4;
  if (re_evaluate && is_key_down(e)) record->re_evaluate = 1;
  return std::max(n, 0);
}

// -1 when the answer's plan failed.
int32_t action_dialog(DosEngine* engine, const DosInputRule* rule, const InputEvent* e, const DosEventClass* cls,
                      const DosInputContext* context, uint64_t time, DosPressRecord* record, InputEvent* out,
                      int32_t room) {
  DosDialogAnswer answer{};
  dos_rdlg_pass_event(engine, e, cls, context, &answer);
  int32_t passes = 0;
  const int32_t n = dos_rdlg_answer_plan(engine, &answer, rule, e, time, out, room, &passes);
  if (n < 0) return -1;
  if (record != nullptr) {
    // Type 7 has no plan and so gives no events; state 5 tells it apart from the other answers. A
    // failed plan has returned before this and leaves the record at state 2.
    record->state = answer.type == 7 ? 5 : 4;
    const int32_t vk = e->vk & 0xFF;
    if (is_key_down(e) && (vk == kVkUp || vk == kVkDown) && answer.type == 0) record->re_evaluate = 1;
  }
  return n;
}

// The second argument of dos_lexo_input tells the kind of input: 0 a key down, 1 a press, 2
// anything else. Answer 8, and answer 9 to a key down, are settled here; the rest go to
// dos_rdlg_answer_plan.
int32_t action_lexo(DosEngine* engine, const DosInputRule* rule, const InputEvent* e, const DosEventClass* cls,
                    uint64_t time, DosPressRecord* record, InputEvent* out, int32_t room) {
  DosDialogAnswer answer{};
  if (is_key_down(e))
    dos_lexo_input(engine, 0, e->vk & 0xFF, 0, e->x, e->y, time, &answer);
  else if (is_press(e))
    dos_lexo_input(engine, 1, 0, e->kind == kInputRightDown ? 1 : 0, e->x, e->y, time, &answer);
  else
    dos_lexo_input(engine, 2, 0, static_cast<int32_t>(cls->right_button), e->x, e->y, time, &answer);
  if (answer.type == 9 && is_key_down(e) && room >= 1) {
    out[0] = dos_input_copy(engine, e);
    if (record != nullptr) record->state = 1;
    return 1;
  }
  // The index closes the game's list with Escape, which only its window takes, and only while the
  // player is at it; the file dialog's own rule would refuse every list that is not a picker.
  if (answer.type == 8) {
    if (answer.handle == 0 || answer.handle != engine->input_core.active_window() || room < 1) {
      dos_data_count(kDosProblemAdapt);
      return -1;
    }
    // The window handle travels in the event's x as a signed 16-bit value: 40000 is carried as
    // -25536, with the same bits.
    out[0] = dos_event_make(kInputChar, 0, kScanEscape, kVkEscape, static_cast<int16_t>(answer.handle), 0, 1);
    if (record != nullptr) record->state = 4;
    return 1;
  }
  int32_t passes = 0;
  const int32_t n = dos_rdlg_answer_plan(engine, &answer, rule, e, time, out, room, &passes);
  if (n < 0) return -1;
  if (record != nullptr) record->state = 4;
  return n;
}

// The answer plans of the replica dialogs, by answer type 1 to 6.
#define DOS_PLAN(wait, argument, ...) DosPlanElement{wait, argument, 1, {__VA_ARGS__}}
// The first part waits for nothing, the five others for condition 8 or 7. Six parts are all that
// kDosPlanPartsMax allows. kAnswerFocus differs only in its last step, 17 in place of 2.
constexpr DosPlanElement kAnswerList[] = {DOS_PLAN(0, 0, 16), DOS_PLAN(8, 0, 16), DOS_PLAN(8, 0, 16),
                                          DOS_PLAN(8, 0, 16), DOS_PLAN(8, 0, 16), DOS_PLAN(7, -1, 2)};
constexpr DosPlanElement kAnswerFocus[] = {DOS_PLAN(0, 0, 16), DOS_PLAN(8, 0, 16), DOS_PLAN(8, 0, 16),
                                           DOS_PLAN(8, 0, 16), DOS_PLAN(8, 0, 16), DOS_PLAN(7, -1, 17)};
constexpr DosPlanElement kAnswerItem[] = {DOS_PLAN(0, 0, 4), DOS_PLAN(2, -1, 2)};
constexpr DosPlanElement kAnswerConfirm[] = {DOS_PLAN(0, 0, 2)};
constexpr DosPlanElement kAnswerChoice[] = {DOS_PLAN(0, 0, 18)};
constexpr DosPlanElement kAnswerChoiceConfirm[] = {DOS_PLAN(0, 0, 18), DOS_PLAN(6, -1, 2)};
#undef DOS_PLAN

struct AnswerPlan {
  const DosPlanElement* elements;
  int32_t count;
};
// Indexed by answer type; entry 0 only keeps the numbering, as dos_rdlg_answer_plan looks up 1 to
// 6. The counts are written by hand and must follow the arrays above.
constexpr AnswerPlan kAnswerPlans[7] = {{nullptr, 0},
                                        {kAnswerList, 6},
                                        {kAnswerFocus, 6},
                                        {kAnswerItem, 2},
                                        {kAnswerConfirm, 1},
                                        {kAnswerChoice, 1},
                                        {kAnswerChoiceConfirm, 2}};

}  // namespace

int32_t dos_rule_execute(DosEngine* engine, const InputEvent* e, const DosEventClass* cls,
                         const DosInputContext* context, uint64_t time, DosPressRecord* record, InputEvent* out,
                         int32_t room) {
  // Without a free entry the record stays untouched and no action runs. The actions rely on this
  // when they write out[0] unchecked.
  if (room < 1) return 0;
  const DosInputRule* rule = dos_rule_find(context, cls->classes);
  // No rule is treated as action 2, which has no case below: no events are written and the record
  // keeps state 2.
  const int32_t action = rule != nullptr ? rule->action : 2;
  if (record != nullptr) record->state = 2;
  int32_t n = 0;
  switch (action) {
    case 1: n = action_pass(engine, rule, e, context, record, out, room); break;
    case 3: n = action_return(engine, e, context, record, out, room); break;
    case 4: {
      int32_t passes = 0;
      n = dos_rule_run_plan(engine, rule, dos_rule_value(rule, cls, context), e, time, out, room, &passes);
      // A plan that hands the event on gives state 1, and for a key down also sets swallow;
      // otherwise the state is 4.
      if (n >= 0 && record != nullptr) {
        record->state = passes ? 1 : 4;
        if (passes && is_key_down(e)) record->swallow = 1;
      }
      break;
    }
    case 5:
      if (record != nullptr) record->state = 5;
      break;
    case 6: n = action_city(engine, e, time, context, record, out, room); break;
    case 7: n = action_dialog(engine, rule, e, cls, context, time, record, out, room); break;
    case 8: n = action_lexo(engine, rule, e, cls, time, record, out, room); break;
    default: break;
  }
  // A failed action consumes the event and selects nothing; its record keeps state 2.
  const bool carried_out = n >= 0;
  if (!carried_out) n = 0;
  if (rule != nullptr && record != nullptr && is_key_down(e) && (rule->kinds & kRepeatKinds) != 0 &&
      (rule->classes & (EC_UP | EC_DOWN | EC_EDGE)) != 0)
    record->re_evaluate = 1;
  // Must follow the action. With row 2 selected, Down makes dos_setup_list_action click the core's
  // item for row 3, and only then does selection 3 move the highlight to 3; the other way round
  // the click would aim at row 4.
  if (rule != nullptr && carried_out) dos_rule_select(engine, rule, cls, context, e, time);
  return std::min(n, room);
}

void dos_rule_select(DosEngine* engine, const DosInputRule* rule, const DosEventClass* cls,
                     const DosInputContext* context, const InputEvent* e, uint64_t time) {
  const DosMenu* menu = context->menu;
  int32_t item = -1;
  switch (rule->selection) {
    case 1: dos_title_queue_key(engine, time, 0); break;
    case 2: dos_title_queue_key(engine, time, e->character & 0xFF); break;
    case 3:
      if (menu != nullptr)
        dos_context_select_item(engine, context, time, menu->selected + ((cls->classes & EC_UP) != 0 ? -1 : 1));
      break;
    case 4: dos_context_select_item(engine, context, time, cls->hotkey_row); break;
    case 5:
      // The position is looked up in the menu only when the event's target is the context's space;
      // a negative row means no item and leaves the highlight alone.
      if (menu != nullptr && context->space == e->target) {
        const int32_t row = dos_context_item_at(engine, context, e->x, e->y, &item);
        if (row >= 0) dos_context_select_item(engine, context, time, row);
      }
      break;
    case 6:
      dos_title_frame(engine, time);
      dos_custom_next(engine, time);
      break;
    default: break;
  }
}

// Sends the event on by its kind and clears the answer first, so a call that writes nothing reads
// as type 0. For events other than key downs and presses, the class value goes along only with
// EC_RELEASE, else -1.
void dos_rdlg_pass_event(DosEngine* engine, const InputEvent* e, const DosEventClass* cls,
                         const DosInputContext* context, DosDialogAnswer* answer) {
  *answer = DosDialogAnswer{};
  const int32_t layer = context->space == 2 ? 2 : 1;
  if (is_key_down(e))
    dos_rdlg_char(engine, layer, e->vk & 0xFF, e->character, dos_key_held(engine, kVkAlt), answer);
  else if (is_press(e))
    dos_rdlg_press(engine, layer, e->kind == kInputRightDown ? 1 : 0, e->x, e->y, answer);
  else
    dos_rdlg_key(engine, context->window, (cls->classes & EC_RELEASE) != 0 ? cls->value : -1,
                 static_cast<int32_t>(cls->right_button), answer);
}

int32_t dos_rdlg_answer_plan(DosEngine* engine, const DosDialogAnswer* answer, const DosInputRule* rule,
                             const InputEvent* e, uint64_t time, InputEvent* out, int32_t room, int32_t* passes) {
  *passes = 0;
  // The test guards the table lookup. Types without a plan, such as 0 and 7, reach the final
  // return: no events, but no failure either.
  if (answer->type >= 1 && answer->type <= 6) {
    const AnswerPlan& plan = kAnswerPlans[answer->type];
    return dos_plan_run(engine, rule, plan.elements, plan.count, answer->value, e, time, out, room, passes);
  }
  if (answer->type == 8) {
    const uint16_t dialog = dos_find_file_dialog();
    if (dialog != 0 && dialog == answer->handle && room >= 1) {
      out[0] = dos_event_make(kInputChar, 0, kScanEscape, kVkEscape, static_cast<int16_t>(dialog), 0, 1);
      return 1;
    }
    dos_data_count(kDosProblemAdapt);
    return -1;
  }
  return 0;
}

int32_t dos_city_action(DosEngine* engine, const InputEvent* e, uint64_t time, const DosInputContext* context,
                        InputEvent* out, int32_t room, int32_t* re_evaluate, int32_t* pass) {
  *re_evaluate = 0;
  *pass = 0;
  DosCityAnswer answer{};
  const bool alt = dos_key_held(engine, kVkAlt) != 0;
  if (is_press(e)) {
    dos_city_press(engine, e->kind == kInputRightDown ? 1 : 0, e->x, e->y, time, &answer);
  } else {
    const int32_t vk = e->vk & 0xFF;
    // With Alt held, any other key is passed with character 0, so an Alt combination does not
    // arrive as a typed character.
    dos_city_key(engine, vk, alt && vk != kVkAlt ? 0 : e->character, time, &answer);
    *re_evaluate = answer.submode_open;
  }
  return dos_city_answer_input(engine, &answer, e, context, out, room, pass);
}

int32_t dos_city_answer_input(DosEngine* engine, const DosCityAnswer* answer, const InputEvent* e,
                              const DosInputContext* context, InputEvent* out, int32_t room, int32_t* pass) {
  *pass = 0;
  switch (answer->kind) {
    case 1: {
      const int32_t c = answer->character;
      // Only a to z, 1 to 9 and # are accepted; capitals and 0 are refused and counted. An
      // accepted character goes out with bit 15 set: 'a', 0x61, becomes 0x8061.
      if (!((c >= 'a' && c <= 'z') || (c >= '1' && c <= '9') || c == '#')) {
        dos_data_count(kDosProblemAdapt);
        return -1;
      }
      if (room < 1) return -1;
      out[0] = dos_event_make(kInputChar, 0, 0, static_cast<uint16_t>(0x8000 | c), 0, 0, 0);
      return 1;
    }
    case 2: {
      int16_t x = 0, y = 0;
      if (context->target_window == 0 ||
          !dos_click_point(engine, 4, context->target_window, answer->x, answer->y, &x, &y)) {
        dos_data_count(kDosProblemAdapt);
        return -1;
      }
      return dos_emit_click(out, 0, room, x, y);
    }
    case 3:
      // A closing key goes on as itself: pass is set, 0 is returned, and action_city writes the
      // copy. With Alt held, or for other input, the core gets Escape instead.
      if (is_key_down(e) && dos_key_held(engine, kVkAlt) == 0 && dos_city_closing_key(e)) {
        *pass = 1;
        return 0;
      }
      return dos_emit_key_press(out, 0, room, kVkEscape, kScanEscape, 0x8000 | kVkEscape);
    default: return -1;
  }
}

// Return, or any key under action 3, becomes a click on the list point; Up and Down under action 1
// become the longer sequence below. If the click finds the room short, its -1 also sends the
// caller to its own default.
int32_t dos_setup_list_action(DosEngine* engine, const InputEvent* e, int32_t action, const DosInputContext* context,
                              InputEvent* out, int32_t room) {
  if (!is_key_down(e) || !dos_context_setup_list(context) || context->core_state != CORE_READY ||
      context->menu == nullptr)
    return -1;
  int16_t x = 0, y = 0;
  int32_t edge_x = 0;
  if (!dos_context_core_list_point(engine, &x, &y, &edge_x)) return -1;
  const int32_t vk = e->vk & 0xFF;
  if (action == 3 || (action == 1 && vk == kVkReturn)) return dos_emit_click(out, 0, room, x, y);
  // Four entries are kept for the drag, so with room 7 the part below may write 3 events.
  if (action != 1 || (vk != kVkUp && vk != kVkDown) || room < 7) return -1;
  // A click on the core's item next to the current one, then a drag off the list that lets the core
  // take the list's new selection without choosing it.
  DosPlanPart part{};
  part.step_count = 1;
  part.steps[0].code = 4;
  // The neighbour is counted in DOS menu rows and then mapped to the core's row: with row 2
  // selected, Up maps row 1.
  part.steps[0].value = static_cast<int16_t>(
      dos_context_map_row(context, context->menu->selected + (vk == kVkUp ? -1 : 1)));
  const int32_t n = dos_plan_part_events(engine, &part, out, room - 4);
  if (n < 0) return -1;
  out[n] = dos_event_make(kInputMouseMove, 0, 0, 0, x, y, 0);
  out[n + 1] = dos_event_make(kInputLeftDown, 0, 0, 0, x, y, 1);
  out[n + 2] = dos_event_make(kInputMouseMove, 0, 0, 0, static_cast<int16_t>(edge_x), y, 0);
  out[n + 3] = dos_event_make(kInputLeftUp, 0, 0, 0, static_cast<int16_t>(edge_x), y, 0);
  return n + 4;
}
