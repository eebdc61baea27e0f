// Action plans: the runner that writes a plan's first part now and hands the rest to the script,
// the eighteen steps that each turn into clicks on the core's own controls or key presses, and the
// emitters and menu paths they are made of. A part is built whole or not at all.
#include <algorithm>

#include "dos/core/dos_corewatch.h"
#include "dos/core/dos_engine.h"
#include "dos/core/draw/dos_click_point.h"
#include "dos/core/input/dos_input_actions.h"
#include "dos/core/input/dos_input_context.h"
#include "dos/core/input/dos_input_route.h"
#include "dos/core/input/dos_input_rules.h"
#include "dos/core/input/dos_input_script.h"
#include "dos/menus/dos_routing_answers.h"
#include "dos/play/dos_title.h"
#include "formats/dos/dosfmt_data.h"
#include "present/core_read.h"
#include "present/core_snapshot.h"
#include "w16/user/w16_observer_queries.h"

namespace {

constexpr uint16_t kPlanVkReturn = 13, kPlanVkControl = 17, kPlanVkAlt = 18, kPlanVkSpace = 32, kPlanVkLeft = 37;
constexpr uint16_t kScanReturn = 28, kScanControl = 29, kScanAlt = 56, kScanSpace = 57, kScanLeft = 0x14B;
constexpr uint16_t kCharPresent = 0x8000;
// The custom-world dialog's value buttons and its confirming button.
constexpr uint16_t kCustomValueControl = 803, kCustomDoneControl = 102;

constexpr uint8_t kLetterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                      0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

bool is_lower_letter(int32_t c) { return c >= 'a' && c <= 'z'; }

int32_t emit(InputEvent* out, int32_t i, const InputEvent& e) {
  out[i] = e;
  return i + 1;
}

// A click at the core window's point of the kind, or -1 when it shows none.
int32_t click_window(DosEngine* engine, InputEvent* out, int32_t i, int32_t room, int32_t kind, uint16_t window) {
  int16_t x = 0, y = 0;
  if (window == 0 || !dos_click_point(engine, kind, window, 0, 0, &x, &y)) return -1;
  return dos_emit_click(out, i, room, x, y);
}

// Step 3: the core menu item v chosen by its letter, when that letter reaches v from the selection.
int32_t step_letter(DosEngine* engine, const DosCoreMenu& menu, int32_t v, InputEvent* out, int32_t i, int32_t room) {
  if (v < 0 || v >= menu.count || menu.item_windows[v] == 0 || dos_core_menu_item_disabled(&menu, v)) return -1;
  const int32_t letter = dos_lower_letter(menu.letters[v]);
  if (!is_lower_letter(letter)) return -1;
  // The core moves to the next item with the letter after its selection, coming round to it last.
  const int32_t start = menu.selection >= 0 && menu.selection < menu.count ? menu.selection + 1 : 0;
  int32_t first = -1;
  for (int32_t k = 0; k < menu.count && first < 0; ++k) {
    const int32_t j = (start + k) % menu.count;
    if (menu.item_windows[j] == 0 || dos_core_menu_item_disabled(&menu, j)) continue;
    if (dos_lower_letter(menu.letters[j]) == letter) first = j;
  }
  if (first != v) return -1;
  int16_t lx = 0, ly = 0;
  int32_t edge = 0;
  if (!dos_context_core_list_point(engine, &lx, &ly, &edge))
    return dos_emit_key_press(out, i, room, static_cast<uint16_t>(letter - 'a' + 'A'), dos_scan_code(letter),
                              static_cast<uint16_t>(kCharPresent | menu.letters[v]));
  return click_window(engine, out, i, room, 2, menu.item_windows[v]);
}

int32_t step_script_items(DosEngine* engine, int32_t v, InputEvent* out, int32_t i, int32_t room) {
  DosScriptItem items[kDosScriptItemsMax];
  const int32_t max = std::clamp(room - i, 0, kDosScriptItemsMax);
  const int32_t n = dos_rdlg_script_items(engine, v, items, max);
  if (n < 0 || n > kDosScriptItemsMax || n > max) return -1;
  for (int32_t k = 0; k < n && i >= 0; ++k)
    i = items[k].pointer ? dos_emit_click(out, i, room, items[k].x, items[k].y)
                         : dos_emit_key_press(out, i, room, items[k].key, items[k].scan, 0);
  return i;
}

int32_t step_focus_item(DosEngine* engine, InputEvent* out, int32_t i, int32_t room) {
  int16_t x = 0, y = 0;
  int32_t command = 0;
  const int32_t answer = dos_preskin_focus_item(engine, &x, &y, &command);
  if (answer == 2) return dos_emit_alt_press(out, i, room);
  if (answer != 1) return i;
  if (i + 2 > room) return -1;
  i = emit(out, i, dos_event_make(kInputLeftDown, 0, 0, 0, x, y, 1));
  i = emit(out, i, dos_event_make(kInputLeftUp, 0, 0, 0, x, y, 0));
  if (command != 0) {
    const int32_t m = dos_emit_menu_reopen(engine, out, i, room, command);
    if (m > 0) i = m;
  }
  return i;
}

int32_t run_step(DosEngine* engine, const DosPlanStep& step, const DosCoreMenu& menu, InputEvent* out, int32_t i,
                 int32_t room) {
  const int32_t v = step.value;
  int16_t x = 0, y = 0;
  int32_t edge = 0;
  switch (step.code) {
    case 1: {
      if (i + 1 > room) return -1;
      InputEvent e = step.event;
      e.buttons = dos_mask_modifiers(engine, e.buttons);
      e.target = 0;
      return emit(out, i, e);
    }
    case 2:
      if (dos_context_core_list_point(engine, &x, &y, &edge)) return dos_emit_click(out, i, room, x, y);
      return dos_emit_key_press(out, i, room, kPlanVkReturn, kScanReturn, kCharPresent | kPlanVkReturn);
    case 3: return step_letter(engine, menu, v, out, i, room);
    case 4:
      if (v < 0 || v >= menu.count) return -1;
      return click_window(engine, out, i, room, 2, menu.item_windows[v]);
    case 5: return click_window(engine, out, i, room, 1, dos_title_state(engine)->intro_dialog);
    case 6: return click_window(engine, out, i, room, 2, dos_setup_current(engine));
    case 7: return dos_emit_key_press(out, i, room, kPlanVkSpace, kScanSpace, kCharPresent | kPlanVkSpace);
    case 8: return dos_emit_key_press(out, i, room, kPlanVkLeft, kScanLeft, 0);
    case 9:
      if (v < 0 || v > 15) return -1;
      return click_window(engine, out, i, room, 2,
                          dos_custom_control(engine, static_cast<uint16_t>(kCustomValueControl + v)));
    case 10: return click_window(engine, out, i, room, 2, dos_custom_control(engine, kCustomDoneControl));
    case 11: return dos_emit_ctrl_char(out, i, room, v);
    case 12: return dos_emit_menu_path(engine, out, i, room, v);
    case 13:
      if (v < 1) return -1;
      return click_window(engine, out, i, room, 2, static_cast<uint16_t>(v));
    case 14: return step_focus_item(engine, out, i, room);
    case 15: return dos_emit_alt_press(out, i, room);
    case 16: return step_script_items(engine, v, out, i, room);
    case 17:
      if (!dos_rdlg_focus_centre(engine, &x, &y)) return -1;
      return dos_emit_click(out, i, room, x, y);
    case 18:
      if (!dos_rdlg_choice_box_pos(engine, v, &x, &y)) return -1;
      return dos_emit_click(out, i, room, x, y);
    default: return -1;
  }
}

// The letters of the path to the command when there are lo to 4 of them, each a to z; else 0.
int32_t path_letters(DosEngine* engine, int32_t command, int32_t lo, uint8_t* letters) {
  const int32_t n = dos_preskin_accelerators(engine, command, letters, 4);
  if (n < lo || n > 4) return 0;
  for (int32_t k = 0; k < n; ++k)
    if (!is_lower_letter(letters[k])) return 0;
  return n;
}

int32_t emit_letter(InputEvent* out, int32_t i, int32_t room, uint8_t letter) {
  return dos_emit_key_press(out, i, room, static_cast<uint16_t>(letter - 'a' + 'A'), dos_scan_code(letter),
                            static_cast<uint16_t>(kCharPresent | letter));
}

}  // namespace

uint16_t dos_scan_code(int32_t c) {
  c = dos_lower_letter(c);
  if (is_lower_letter(c)) return kLetterScans[c - 'a'];
  if (c == '0') return 0x0B;
  if (c >= '1' && c <= '9') return static_cast<uint16_t>(c - '1' + 2);
  return 0;
}

int32_t dos_emit_click(InputEvent* out, int32_t i, int32_t room, int32_t x, int32_t y) {
  if (i < 0 || i + 3 > room) return -1;
  const int16_t px = static_cast<int16_t>(x), py = static_cast<int16_t>(y);
  i = emit(out, i, dos_event_make(kInputMouseMove, 0, 0, 0, px, py, 0));
  i = emit(out, i, dos_event_make(kInputLeftDown, 0, 0, 0, px, py, 1));
  return emit(out, i, dos_event_make(kInputLeftUp, 0, 0, 0, px, py, 0));
}

int32_t dos_emit_key_press(InputEvent* out, int32_t i, int32_t room, uint16_t key, uint16_t scan, uint16_t character) {
  if (i < 0 || i + 2 > room) return -1;
  i = emit(out, i, dos_event_make(kInputKeyDown, key, scan, character, 0, 0, 0));
  return emit(out, i, dos_event_make(kInputKeyUp, key, scan, 0, 0, 0, 0));
}

int32_t dos_emit_alt_press(InputEvent* out, int32_t i, int32_t room) {
  return dos_emit_key_press(out, i, room, kPlanVkAlt, kScanAlt, 0);
}

int32_t dos_emit_ctrl_char(InputEvent* out, int32_t i, int32_t room, int32_t c) {
  const bool digit = c >= '0' && c <= '9', letter = c >= 'A' && c <= 'Z';
  if (!digit && !letter) return -1;
  if (i < 0 || i + 4 > room) return -1;
  const uint16_t key = static_cast<uint16_t>(c), scan = dos_scan_code(c);
  i = emit(out, i, dos_event_make(kInputKeyDown, kPlanVkControl, kScanControl, 0, 0, 0, 0));
  i = emit(out, i, dos_event_make(kInputKeyDown, key, scan, 0, 0, 0, 0));
  i = emit(out, i, dos_event_make(kInputKeyUp, key, scan, 0, 0, 0, 0));
  return emit(out, i, dos_event_make(kInputKeyUp, kPlanVkControl, kScanControl, 0, 0, 0, 0));
}

int32_t dos_emit_menu_path(DosEngine* engine, InputEvent* out, int32_t i, int32_t room, int32_t command) {
  uint8_t letters[4];
  const int32_t n = path_letters(engine, command, 1, letters);
  if (n == 0 || i < 0) return -1;
  const bool held = dos_input_key_held(engine, kPlanVkAlt) != 0;
  if (i + 2 * n + (held ? 0 : 2) > room) return -1;
  if (!held) i = emit(out, i, dos_event_make(kInputKeyDown, kPlanVkAlt, kScanAlt, 0, 0, 0, 0));
  i = emit_letter(out, i, room, letters[0]);
  if (!held) i = emit(out, i, dos_event_make(kInputKeyUp, kPlanVkAlt, kScanAlt, 0, 0, 0, 0));
  for (int32_t k = 1; k < n; ++k) i = emit_letter(out, i, room, letters[k]);
  return i;
}

int32_t dos_emit_menu_reopen(DosEngine* engine, InputEvent* out, int32_t i, int32_t room, int32_t command) {
  uint8_t letters[4];
  const int32_t n = path_letters(engine, command, 2, letters);
  if (n == 0 || i < 0 || i + 2 * n > room) return -1;
  i = emit(out, i, dos_event_make(kInputKeyDown, kPlanVkAlt, kScanAlt, 0, 0, 0, 0));
  i = emit_letter(out, i, room, letters[0]);
  i = emit(out, i, dos_event_make(kInputKeyUp, kPlanVkAlt, kScanAlt, 0, 0, 0, 0));
  for (int32_t k = 1; k < n - 1; ++k) i = emit_letter(out, i, room, letters[k]);
  dos_preskin_hold_start(engine);
  return i;
}

int32_t dos_plan_part_events(DosEngine* engine, const DosPlanPart* part, InputEvent* out, int32_t room) {
  if (part->step_count > kDosPlanPartSteps) return -1;
  DosCoreMenu menu{};
  bool snapshot = false;
  int32_t i = 0;
  for (int32_t k = 0; k < part->step_count; ++k) {
    const DosPlanStep& step = part->steps[k];
    if ((step.code == 3 || step.code == 4) && !snapshot) {
      if (!dos_core_menu_snapshot(&menu)) return -1;
      snapshot = true;
    }
    i = run_step(engine, step, menu, out, i, room);
    if (i < 0) return -1;
  }
  return i;
}

int32_t dos_plan_run(DosEngine* engine, const DosInputRule* rule, const DosPlanElement* elements, int32_t count,
                     int32_t value, const InputEvent* event, uint64_t time, InputEvent* out, int32_t room,
                     int32_t* passes) {
  *passes = 0;
  if (elements == nullptr || count < 1) return 0;
  if (count > kDosPlanPartsMax) {
    dos_data_count(kDosProblemAdapt);
    return -1;
  }
  DosPlanPart parts[kDosPlanPartsMax] = {};
  for (int32_t p = 0; p < count; ++p) {
    const DosPlanElement& e = elements[p];
    if (e.step_count > kDosPlanPartSteps) {
      dos_data_count(kDosProblemAdapt);
      return -1;
    }
    parts[p].wait = e.wait;
    parts[p].wait_argument = static_cast<int16_t>(e.wait_argument == -1 ? value : e.wait_argument);
    parts[p].step_count = e.step_count;
    for (int32_t k = 0; k < e.step_count; ++k) {
      parts[p].steps[k].code = e.steps[k];
      parts[p].steps[k].value = static_cast<int16_t>(value);
      if (e.steps[k] == 1) {
        parts[p].steps[k].event = *event;
        *passes = 1;
      }
    }
  }
  InputEvent now[kDosPlanBuffer];
  int32_t n = 0, first = 0;
  if (parts[0].wait == 0) {
    n = dos_plan_part_events(engine, &parts[0], now, kDosPlanBuffer);
    if (n < 0) {
      dos_data_count(kDosProblemAdapt);
      return -1;
    }
    if (n > kDosPlanPartEventsMax || n > room) {
      dos_data_count(kDosProblemPend);
      return -1;
    }
    first = 1;
  }
  if (first < count) {
    const int32_t id = rule != nullptr ? static_cast<int32_t>(rule - kDosInputRules) : 0;
    if (!dos_script_start(engine, parts + first, count - first, id, time)) {
      dos_data_count(kDosProblemPend);
      return -1;
    }
  }
  std::copy(now, now + n, out);
  return n;
}

int32_t dos_rule_run_plan(DosEngine* engine, const DosInputRule* rule, int32_t value, const InputEvent* event,
                          uint64_t time, InputEvent* out, int32_t room, int32_t* passes) {
  return dos_plan_run(engine, rule, rule->plan, rule->plan_length, value, event, time, out, room, passes);
}
