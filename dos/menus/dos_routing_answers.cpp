// The replica dialogs' answers and input operations the routing asks: the module's (dos_rdlg_input.cpp)
// whenever it has a replica for the layer or window (the planner: a list to plan on; the probe always).
// Without one they answer from the answers record the routing's tests install, or "nothing shows" in
// a running program (there is no replica to answer for).
#include "dos/menus/dos_routing_answers.h"

#include <algorithm>

#include "dos/core/dos_engine.h"
#include "dos/core/input/dos_input_actions.h"
#include "dos/core/input/dos_input_script.h"
#include "dos/menus/dos_rdlg.h"

int32_t dos_rdlg_layer_info(const DosEngine* engine, int32_t layer, uint16_t* window, int32_t* ready) {
  const int32_t kind = dos_rdlg_layer_kind(const_cast<DosEngine*>(engine), layer, window, ready);
  if (kind != 0) return kind;
  *window = 0;
  *ready = 0;
  if (layer != 1 && layer != 2) return 0;
  const DosModuleAnswers& a = dos_module_answers_of(engine->answers);
  if (a.dialog_type[layer] == 0) return 0;
  *window = a.dialog_window[layer];
  *ready = a.dialog_ready[layer];
  return a.dialog_type[layer];
}

int32_t dos_rdlg_point(const DosEngine* engine, int32_t layer, uint16_t window, int32_t x, int32_t y, int32_t* row,
                       int32_t* item) {
  DosEngine* e = const_cast<DosEngine*>(engine);
  if (dos_rdlg_record(e, window) != nullptr) return dos_rdlg_row_at(e, layer, window, x, y, row, item);
  const DosModuleAnswers& a = dos_module_answers_of(engine->answers);
  *row = -1;
  *item = -1;
  if ((layer != 1 && layer != 2) || a.dialog_type[layer] == 0 || window != a.dialog_window[layer] ||
      a.dialog_row < 0)
    return 0;
  *row = a.dialog_row;
  *item = a.dialog_item;
  return 1;
}

int32_t dos_rdlg_select(DosEngine* engine, uint16_t window, int32_t item) {
  if (DosReplicaDialog* r = dos_rdlg_record(engine, window)) {
    if (r->kind != kDosRdlgProduction && r->kind != kDosRdlgList && r->kind != kDosRdlgPurchase) return 0;
    // The item is the row's value; a list replica selects by it, the others by their row.
    int32_t row = item;
    for (int32_t i = 0; r->kind != kDosRdlgList && i < r->rows; ++i)
      if (r->row_values[i] == item) row = i;
    dos_rdlg_select_row(engine, r, row);
    return 1;
  }
  DosModuleAnswers* a = engine->answers;
  const bool known = a != nullptr && window != 0 && (window == a->dialog_window[1] || window == a->dialog_window[2]);
  if (!known) return 0;
  a->selected_by = 1;
  a->selected_window = window;
  a->selected_item = item;
  return 1;
}

void dos_rdlg_char(DosEngine* engine, int32_t layer, int32_t key, uint16_t character, int32_t alt_held,
                   DosDialogAnswer* answer) {
  if (dos_rdlg_of_layer(engine, layer) != nullptr) return dos_rdlg_handle_key(engine, layer, key, character, alt_held, answer);
  dos_module_note(engine->answers, "dos_rdlg_char", layer, key, character, alt_held);
  *answer = dos_module_answers_of(engine->answers).dialog_answer;
}

void dos_rdlg_press(DosEngine* engine, int32_t layer, int32_t right, int32_t x, int32_t y, DosDialogAnswer* answer) {
  if (dos_rdlg_of_layer(engine, layer == 2 ? 2 : 1) != nullptr) return dos_rdlg_press_replica(engine, layer, right, x, y, answer);
  dos_module_note(engine->answers, "dos_rdlg_press", layer, right, x, y);
  *answer = dos_module_answers_of(engine->answers).dialog_answer;
}

void dos_rdlg_key(DosEngine* engine, uint16_t window, int32_t value, int32_t right_button, DosDialogAnswer* answer) {
  if (dos_rdlg_record(engine, window) != nullptr) return dos_rdlg_choose_row(engine, window, value, right_button, answer);
  dos_module_note(engine->answers, "dos_rdlg_key", window, value, right_button);
  *answer = dos_module_answers_of(engine->answers).dialog_answer;
}

int32_t dos_rdlg_script_items(DosEngine* engine, int32_t kind, DosScriptItem* out, int32_t max) {
  if (dos_rdlg_plan_list_control(engine) != 0) return dos_rdlg_plan_list(engine, kind, out, max);
  dos_module_note(engine->answers, "dos_rdlg_script_items", kind, max);
  const DosModuleAnswers& a = dos_module_answers_of(engine->answers);
  const int32_t n = std::clamp(std::min(a.script_item_count, max), 0, kDosScriptItemsMax);
  std::copy(a.script_items, a.script_items + n, out);
  // A count past what fits is told as it is, so the caller sees that the dialog has more.
  return a.script_item_count > max ? a.script_item_count : n;
}

void dos_rdlg_script_probe(const DosEngine* engine, DosScriptProbe* probe) {
  dos_rdlg_plan_probe(const_cast<DosEngine*>(engine), probe);
}

int32_t dos_rdlg_focus_centre(DosEngine* engine, int16_t* x, int16_t* y) {
  if (dos_rdlg_production_centre(engine, x, y)) return 1;
  const DosModuleAnswers& a = dos_module_answers_of(engine->answers);
  dos_module_note(engine->answers, "dos_rdlg_focus_centre");
  if (!a.focus_centre_known) return 0;
  *x = a.focus_centre_x;
  *y = a.focus_centre_y;
  return 1;
}

int32_t dos_rdlg_choice_box_pos(DosEngine* engine, int32_t row, int16_t* x, int16_t* y) {
  if (dos_rdlg_unit_row_point(engine, row, x, y)) return 1;
  const DosModuleAnswers& a = dos_module_answers_of(engine->answers);
  dos_module_note(engine->answers, "dos_rdlg_choice_box_pos", row);
  if (!a.choice_box_known) return 0;
  *x = a.choice_box_x;
  *y = a.choice_box_y;
  return 1;
}
