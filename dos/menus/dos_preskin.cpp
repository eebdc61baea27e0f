// STAND-IN(dos): the replica dialogs' answers and input operations, read from the instance's answers
// record until their module lands.
#include "dos/menus/dos_preskin.h"

#include <algorithm>

#include "dos/core/dos_engine.h"
#include "dos/core/input/dos_input_script.h"

int32_t dos_rdlg_layer_info(const DosEngine* engine, int32_t layer, uint16_t* window, int32_t* ready) {
  *window = 0;
  *ready = 0;
  if (layer != 1 && layer != 2) return 0;
  const DosModuleAnswers& a = engine->answers;
  if (a.dialog_type[layer] == 0) return 0;
  *window = a.dialog_window[layer];
  *ready = a.dialog_ready[layer];
  return a.dialog_type[layer];
}

int32_t dos_rdlg_point(const DosEngine* engine, int32_t layer, uint16_t window, int32_t, int32_t, int32_t* row,
                       int32_t* item) {
  const DosModuleAnswers& a = engine->answers;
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
  DosModuleAnswers& a = engine->answers;
  const bool known = window != 0 && (window == a.dialog_window[1] || window == a.dialog_window[2]);
  if (!known) return 0;
  a.selected_by = 1;
  a.selected_window = window;
  a.selected_item = item;
  return 1;
}

void dos_rdlg_char(DosEngine* engine, int32_t layer, int32_t key, uint16_t character, int32_t alt_held,
                   DosDialogAnswer* answer) {
  dos_module_note(&engine->answers, "dos_rdlg_char", layer, key, character, alt_held);
  *answer = engine->answers.dialog_answer;
}

void dos_rdlg_press(DosEngine* engine, int32_t layer, int32_t right, int32_t x, int32_t y, DosDialogAnswer* answer) {
  dos_module_note(&engine->answers, "dos_rdlg_press", layer, right, x, y);
  *answer = engine->answers.dialog_answer;
}

void dos_rdlg_key(DosEngine* engine, uint16_t window, int32_t value, int32_t right_button, DosDialogAnswer* answer) {
  dos_module_note(&engine->answers, "dos_rdlg_key", window, value, right_button);
  *answer = engine->answers.dialog_answer;
}

int32_t dos_rdlg_script_items(DosEngine* engine, int32_t kind, DosScriptItem* out, int32_t max) {
  DosModuleAnswers& a = engine->answers;
  dos_module_note(&a, "dos_rdlg_script_items", kind, max);
  const int32_t n = std::clamp(std::min(a.script_item_count, max), 0, kDosScriptItemsMax);
  std::copy(a.script_items, a.script_items + n, out);
  // A count past what fits is told as it is, so the caller sees that the dialog has more.
  return a.script_item_count > max ? a.script_item_count : n;
}

void dos_rdlg_script_probe(const DosEngine* engine, DosScriptProbe* probe) {
  const DosModuleAnswers& a = engine->answers;
  probe->mask |= 0x1C0;
  probe->dialog_value = a.dialog_value;
  probe->list_up = a.list_up;
  if (a.list_up) {
    probe->list_row = a.list_row;
    probe->list_unchanged = a.list_unchanged;
  }
}

int32_t dos_rdlg_focus_centre(DosEngine* engine, int16_t* x, int16_t* y) {
  const DosModuleAnswers& a = engine->answers;
  dos_module_note(&engine->answers, "dos_rdlg_focus_centre");
  if (!a.focus_centre_known) return 0;
  *x = a.focus_centre_x;
  *y = a.focus_centre_y;
  return 1;
}

int32_t dos_rdlg_choice_box_pos(DosEngine* engine, int32_t row, int16_t* x, int16_t* y) {
  const DosModuleAnswers& a = engine->answers;
  dos_module_note(&engine->answers, "dos_rdlg_choice_box_pos", row);
  if (!a.choice_box_known) return 0;
  *x = a.choice_box_x;
  *y = a.choice_box_y;
  return 1;
}
