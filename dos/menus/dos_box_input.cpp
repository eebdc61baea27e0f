// What the input routing asks of the boxes of the game's dialogs: the focused row moved into a
// box and its descriptions, and the advisor's Enter, which the game's menu of the advisor's dialog
// waits for while its box stays up.
#include "dos/core/dos_engine.h"
#include "dos/core/dos_instance.h"
#include "dos/menus/dos_boxes.h"
#include "dos/menus/dos_descriptions.h"
#include "dos/menus/dos_routing_answers.h"
#include "dos/play/dos_title.h"

namespace {

constexpr uint8_t kInputKindHeld = 3;
constexpr uint16_t kInputEnterKey = 13, kInputEnterScan = 0x1C, kInputEnterChar = 0x800D;

}  // namespace

int32_t dos_preskin_is_tracking(const DosEngine* engine, uint16_t window) {
  const DosAdvisorHold& a = engine->descriptions.advisor;
  return window != 0 && window == a.window && (a.state == 1 || a.state == 2) ? 1 : 0;
}

int32_t dos_preskin_set_item_state(DosEngine* engine, uint16_t window, int32_t row) {
  DosBoxRecord* box = dos_preskin_box_of(engine, window);
  if (box == nullptr || box->content.kind == kInputKindHeld || box->content.kind < 1 || box->content.kind > 4)
    return 0;
  if (row < -1 || row >= box->menu.item_count) row = -1;
  dos_preskin_select_row(engine, window, row);
  DosDescriptionState& s = engine->descriptions;
  for (int32_t i = 0; i < s.count; ++i)
    if (s.descriptions[i].window == window)
      s.descriptions[i].row = row < 0 ? kDosMenuNoRow : static_cast<uint8_t>(row);
  return 1;
}

int32_t dos_preskin_input_pending(DosEngine* engine, InputEvent* out, int32_t room) {
  DosAdvisorHold& a = engine->descriptions.advisor;
  if (a.state != 1 || out == nullptr || room < 2 || !dos_is_shown_instance(engine)) return 0;
  const DosTitleState* t = dos_title_state(engine);
  if (t == nullptr || !t->in_menu || !t->menu_polling || t->menu_owner != a.window) return 0;
  out[0] = InputEvent{kInputKeyDown, kInputEnterKey, kInputEnterScan, kInputEnterChar, 0, 0, 0, 0, 0};
  out[1] = InputEvent{kInputKeyUp, kInputEnterKey, kInputEnterScan, 0, 0, 0, 0, 0, 0};
  ++a.posted;
  a.state = 2;
  return 2;
}
