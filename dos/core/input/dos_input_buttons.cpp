// Pointer buttons and characters on DOS screens: a press is judged by the rules and its record notes
// what became of it; the release reads and clears that record first, so it follows its own press
// even when the screen has changed in between, and the core never sees a release without its press.
#include <algorithm>

#include "dos/core/dos_engine.h"
#include "dos/core/draw/dos_menu.h"
#include "dos/core/input/dos_input_actions.h"
#include "dos/core/input/dos_input_context.h"
#include "dos/core/input/dos_input_route.h"
#include "dos/core/input/dos_input_rules.h"
#include "dos/core/input/dos_input_script.h"
#include "dos/leader/dos_space.h"
#include "dos/menus/dos_routing_answers.h"
#include "formats/dos/dosfmt_data.h"
#include "present/core_read.h"

namespace {

// The host writes 1 in a release's character word when it made the release itself.
constexpr uint16_t kHostMadeRelease = 1;

bool on_dos_screen(uint8_t target) { return target == 1 || target == 2; }

DosPressRecord& button_record(DosEngine* engine, uint16_t kind) {
  return kind == kInputLeftDown || kind == kInputLeftUp ? engine->input.left : engine->input.right;
}

// The release passes at the overlay's point; a core menu command the overlay names is opened again.
int32_t pass_release(DosEngine* engine, const InputEvent* event, InputEvent* out, int32_t room) {
  int32_t extra = 0;
  const InputEvent copy = dos_input_pointer_copy(engine, event, &extra);
  const int32_t n = dos_event_copy_one(&copy, out, room);
  if (extra != 0 && n == 1) {
    const int32_t m = dos_emit_menu_reopen(engine, out, 1, room, extra);
    if (m > 0) return m;
  }
  return n;
}

// A release after a press that a DOS menu held: on which row of what it lands.
DosEventClass held_release_class(DosEngine* engine, const InputEvent* event, const DosPressRecord& press,
                                 const DosInputContext* context) {
  DosEventClass cls = dos_event_class_start();
  cls.classes = EC_RELEASE_OUTSIDE;
  const bool own = event->target == press.target && event->character != kHostMadeRelease;
  const bool inside = event->kind == kInputLeftUp && own;
  int32_t item = -1;
  if (context->kind == CTX_LIST) {
    cls.right_button = event->kind == kInputRightUp ? 1 : 0;
    if (own) {
      dos_context_item_at(engine, context, event->x, event->y, &item);
      if (item >= 0) {
        cls.classes = EC_RELEASE;
        cls.value = item;
      } else {
        cls.classes = 0;
      }
    }
    return cls;
  }
  if (!inside || context->menu == nullptr) return cls;
  if (event->target == 1 && dos_context_custom_choosing(context)) {
    item = dos_context_map_row(context, dos_menu_row_at(context->menu, event->x, event->y, nullptr));
    if (item >= 0) {
      cls.classes = EC_RELEASE;
      cls.value = item;
    }
  } else if (event->target == 1 && dos_context_setup_list(context)) {
    dos_context_release_at(context, event, &cls);
  } else if (context->kind == CTX_TITLE || context->kind == CTX_MENU || context->kind == CTX_MSGBOX) {
    if (dos_context_item_at(engine, context, event->x, event->y, &item) >= 0 && item >= 0) {
      cls.classes = EC_RELEASE;
      cls.value = item;
    }
  }
  return cls;
}

}  // namespace

InputEvent dos_input_copy(const DosEngine* engine, const InputEvent* event) {
  InputEvent copy = *event;
  copy.buttons = dos_mask_modifiers(engine, event->buttons);
  copy.target = 0;
  return copy;
}

InputEvent dos_input_pointer_copy(DosEngine* engine, const InputEvent* event, int32_t* extra) {
  InputEvent copy = dos_input_copy(engine, event);
  *extra = 0;
  if (event->target != 2) return copy;
  int32_t kind = -1, pressed = 0;
  if (event->kind == kInputLeftDown) {
    kind = 1;
    pressed = 1;
  } else if (event->kind == kInputLeftUp) {
    kind = 2;
  } else if (event->kind == kInputMouseMove) {
    kind = 0;
    pressed = engine->input.left.active;
  }
  if (kind < 0) return copy;
  int16_t x = 0, y = 0;
  int32_t answer_extra = 0;
  if (dos_preskin_pointer(engine, kind, pressed, event->x, event->y, &x, &y, &answer_extra)) {
    copy.x = x;
    copy.y = y;
  }
  *extra = answer_extra;
  return copy;
}

int32_t dos_input_button_down(DosEngine* engine, const InputEvent* event, InputEvent* out, int32_t room) {
  if (room < 1) return 0;
  DosPressRecord& r = button_record(engine, event->kind);
  if (r.active && (r.state == 2 || r.state == 4 || r.state == 5)) return 0;
  const uint64_t time = core_virtual_time();
  dos_script_end(engine, 1, time);
  r = DosPressRecord{};
  r.active = 1;
  r.target = event->target;
  if (!on_dos_screen(event->target)) {
    r.state = 1;
    r.position_flag = 1;
    r.x = event->x;
    r.y = event->y;
    const InputEvent copy = dos_input_copy(engine, event);
    return dos_event_copy_one(&copy, out, room);
  }
  DosInputContext context;
  dos_input_context(engine, event->target, time, &context);
  const bool right = event->kind == kInputRightDown;
  DosEventClass cls = dos_event_class_start();
  cls.classes = right ? EC_RIGHT_PRESS : EC_PRESS;
  if (right) {
    if (dos_context_custom_choosing(&context)) cls.classes |= EC_HELP;
    if (context.kind == CTX_MENU) {
      cls.value = dos_preskin_list_control(engine, context.window);
      if (cls.value != 0) cls.classes |= EC_HELP;
    }
  }
  if (context.kind == CTX_PLAY) {
    const int32_t hit = dos_preskin_bar_hit(engine, event->x, event->y);
    if (hit == -2)
      cls.classes |= EC_DEAD;
    else if (hit != -1)
      cls.classes |= EC_BAR_TITLE;
  }
  if (context.kind == CTX_SPACE && context.launch_window != 0 && dos_space_in_corner(event->x, event->y))
    cls.classes |= EC_HOTKEY;
  return dos_rule_execute(engine, event, &cls, &context, time, &r, out, room);
}

int32_t dos_input_button_up(DosEngine* engine, const InputEvent* event, InputEvent* out, int32_t room) {
  if (room < 1) return 0;
  DosPressRecord& live = button_record(engine, event->kind);
  const DosPressRecord r = live;
  live = DosPressRecord{};
  if (!r.active || r.state == 0) {
    if (event->target == 1) {
      dos_data_count(kDosProblemPair);
      return 0;
    }
    return pass_release(engine, event, out, room);
  }
  if (r.state == 1 || r.state == 6) {
    if (event->target != 1 && event->target != 4) return pass_release(engine, event, out, room);
    // Over the replica screen or the zoom layer the release lands where the core got the press.
    if (!r.position_flag) {
      dos_data_count(kDosProblemPair);
      return 0;
    }
    InputEvent copy = dos_input_copy(engine, event);
    copy.x = r.x;
    copy.y = r.y;
    return dos_event_copy_one(&copy, out, room);
  }
  if (r.state != 5) return 0;
  const uint64_t time = core_virtual_time();
  DosInputContext context;
  dos_input_context(engine, r.target == 2 ? 2 : 1, time, &context);
  const DosEventClass cls = held_release_class(engine, event, r, &context);
  return dos_rule_execute(engine, event, &cls, &context, time, nullptr, out, room);
}

int32_t dos_input_char(DosEngine* engine, const InputEvent* event, InputEvent* out, int32_t room) {
  if (room < 1) return 0;
  const uint64_t time = core_virtual_time();
  dos_script_end(engine, 1, time);
  if (!on_dos_screen(event->target)) {
    const InputEvent copy = dos_input_copy(engine, event);
    return dos_event_copy_one(&copy, out, room);
  }
  DosInputContext context;
  dos_input_context(engine, event->target, time, &context);
  DosEventClass cls = dos_event_class_start();
  cls.classes = EC_CHAR;
  return dos_rule_execute(engine, event, &cls, &context, time, nullptr, out, room);
}

int32_t dos_city_closing_key(const InputEvent* event) {
  if (event->kind != kInputKeyDown || (event->character & 0x8000) == 0) return 0;
  const int32_t c = dos_lower_letter(event->character & 0xFF);
  return c == 13 || c == 27 || c == 'e' || c == 'q' ? 1 : 0;
}
