// Ops slots 1 and 2 and the key and move handlers: every key's press record says what the core was
// told of its press, so its repeats and its release follow the press wherever the pointer has gone
// since, and a press that began outside the DOS screens passes on its release too.
#include "dos/core/input/dos_input_route.h"

#include <algorithm>

#include "dos/core/dos_corewatch.h"
#include "dos/core/dos_engine.h"
#include "dos/core/input/dos_input_actions.h"
#include "dos/core/input/dos_input_context.h"
#include "dos/core/input/dos_input_rules.h"
#include "dos/core/input/dos_input_script.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/menus/dos_routing_answers.h"
#include "dos/play/dos_title.h"
#include "present/core_read.h"

namespace {

constexpr int32_t kVkControl = 17, kVkAlt = 18, kVkEscape = 27, kVkUp = 38, kVkDown = 40;
constexpr uint16_t kScanEscape = 1;

bool passed_state(uint8_t state) { return state == 0 || state == 1 || state == 6; }
bool taken_state(uint8_t state) { return state >= 2 && state <= 5; }
bool on_dos_screen(uint8_t target) { return target == 1 || target == 2; }
// The engine owns the rest of this press: it consumed, replaced, acted on or holds it.
bool engine_owns(const DosPressRecord& r) { return r.active && (r.swallow || taken_state(r.state)); }

DosPressRecord& key_record(DosEngine* engine, uint16_t vk) { return engine->input.keys[vk & 0xFF]; }
DosPressRecord& button_record(DosEngine* engine, uint16_t kind) {
  return kind == kInputLeftDown || kind == kInputLeftUp ? engine->input.left : engine->input.right;
}
DosPressRecord* held_button(DosEngine* engine) {
  if (engine->input.left.active) return &engine->input.left;
  if (engine->input.right.active) return &engine->input.right;
  return nullptr;
}

int32_t pass_copy(const DosEngine* engine, const InputEvent* event, InputEvent* out, int32_t room) {
  const InputEvent copy = dos_input_copy(engine, event);
  return dos_event_copy_one(&copy, out, room);
}

void observe_user(DosEngine* engine) { dos_script_end(engine, 1, core_virtual_time()); }

// A button held by a DOS menu drags its highlight.
void drag_highlight(DosEngine* engine, const InputEvent* event) {
  const uint64_t time = core_virtual_time();
  DosInputContext context;
  dos_input_context(engine, event->target, time, &context);
  int32_t item = -1;
  if (context.kind == CTX_LIST) {
    dos_context_select_item(engine, &context, time, dos_context_item_at(engine, &context, event->x, event->y, &item));
    return;
  }
  const bool rows = context.kind == CTX_TITLE || context.kind == CTX_MENU || context.kind == CTX_MSGBOX ||
                    dos_context_setup_list(&context);
  if (!rows || context.menu == nullptr) return;
  const int32_t row = dos_context_item_at(engine, &context, event->x, event->y, &item);
  if (row < 0) return;
  if (context.kind == CTX_MENU || context.kind == CTX_MSGBOX)
    dos_preskin_set_item_state(engine, context.window, row);
  else if (context.kind == CTX_TITLE)
    dos_title_pick_row(engine, time, row);
  else
    dos_title_key(engine, time, row);
}

}  // namespace

int32_t dos_input_translate(DosEngine* engine, const InputEvent* event, InputEvent* out, int32_t room) {
  if (room < 1) return 0;
  InputEvent e = *event;
  // The PC-98 pages are 640 x 400: its points come in at double size, halved down (also below 0).
  if (e.target == 1 && dos_screen_scale(engine) == 2) {
    e.x = static_cast<int16_t>(e.x >> 1);
    e.y = static_cast<int16_t>(e.y >> 1);
  }
  int32_t n = 0;
  switch (e.kind) {
    case kInputKeyDown: n = dos_key_down(engine, &e, out, room); break;
    case kInputKeyUp: n = dos_key_up(engine, &e, out, room); break;
    case kInputChar: n = dos_input_char(engine, &e, out, room); break;
    case kInputLeftDown:
    case kInputRightDown: n = dos_input_button_down(engine, &e, out, room); break;
    case kInputLeftUp:
    case kInputRightUp: n = dos_input_button_up(engine, &e, out, room); break;
    case kInputMouseMove: n = dos_pointer_move(engine, &e, out, room); break;
    default: n = pass_copy(engine, &e, out, room); break;
  }
  return std::clamp(n, 0, room);
}

int32_t dos_key_down(DosEngine* engine, const InputEvent* event, InputEvent* out, int32_t room) {
  DosPressRecord& r = key_record(engine, event->vk);
  if (r.active) {
    if (r.swallow) return 0;
    if (r.re_evaluate && event->target == r.target && on_dos_screen(event->target))
      return dos_key_repeat_rule(engine, event, &r, out, room);
    return passed_state(r.state) ? pass_copy(engine, event, out, room) : 0;
  }
  const uint64_t time = core_virtual_time();
  const int32_t vk = event->vk & 0xFF;
  // A modifier on the replica screen is not yet an act: Alt+letter still belongs to the plan.
  if (!(event->target == 1 && dos_is_modifier_key(vk))) dos_script_end(engine, 1, time);
  ++engine->input.serial;
  r = DosPressRecord{};
  r.active = 1;
  r.target = event->target;
  if (vk == kVkEscape && !dos_key_held(engine, kVkAlt) && !dos_key_held(engine, kVkControl) && room >= 1) {
    if (const uint16_t dialog = dos_find_file_dialog(); dialog != 0) {
      out[0] = dos_event_make(kInputChar, 0, kScanEscape, kVkEscape, static_cast<int16_t>(dialog), 0, 1);
      r.state = 1;
      r.swallow = 1;
      return 1;
    }
  }
  if (on_dos_screen(event->target)) {
    DosInputContext context;
    dos_input_context(engine, event->target, time, &context);
    DosEventClass cls = dos_event_class_start();
    dos_classify_key(engine, event, &context, &cls);
    return dos_rule_execute(engine, event, &cls, &context, time, &r, out, room);
  }
  r.state = 1;
  return pass_copy(engine, event, out, room);
}

int32_t dos_key_repeat_rule(DosEngine* engine, const InputEvent* event, DosPressRecord* record, InputEvent* out,
                            int32_t room) {
  const uint64_t time = core_virtual_time();
  DosInputContext context;
  dos_input_context(engine, event->target, time, &context);
  DosEventClass cls = dos_event_class_start();
  dos_classify_key(engine, event, &context, &cls);
  const DosInputRule* rule = dos_rule_find(&context, cls.classes);
  if (rule == nullptr) return 0;
  const int32_t vk = event->vk & 0xFF;
  if (rule->action == 6) {
    int32_t re_evaluate = 0, pass = 0;
    return std::max(dos_city_action(engine, event, time, &context, out, room, &re_evaluate, &pass), 0);
  }
  if (rule->action == 7 && (vk == kVkUp || vk == kVkDown)) {
    DosDialogAnswer answer{};
    dos_rdlg_pass_event(engine, event, &cls, &context, &answer);
  } else if (rule->selection == 3 && (cls.classes & (EC_UP | EC_DOWN)) != 0) {
    dos_rule_select(engine, rule, &cls, &context, event, time);
  }
  if (record->state == 1 && rule->action == 1) return pass_copy(engine, event, out, room);
  return 0;
}

int32_t dos_key_up(DosEngine* engine, const InputEvent* event, InputEvent* out, int32_t room) {
  DosPressRecord& live = key_record(engine, event->vk);
  const DosPressRecord r = live;
  live = DosPressRecord{};
  if (r.active && r.state == 3) {
    const InputEvent release = dos_event_make(kInputKeyUp, r.substitute_key, r.substitute_scan, 0, 0, 0, 0);
    return dos_event_copy_one(&release, out, room);
  }
  if (r.active && (r.state == 2 || r.state == 4 || r.state == 5)) return 0;
  return pass_copy(engine, event, out, room);
}

int32_t dos_pointer_move(DosEngine* engine, const InputEvent* event, InputEvent* out, int32_t room) {
  const DosPressRecord* held = held_button(engine);
  if (held == nullptr || passed_state(held->state)) {
    // The core never sees the pointer move over the replica screen.
    if (event->target == 1) return 0;
    int32_t extra = 0;
    const InputEvent copy = dos_input_pointer_copy(engine, event, &extra);
    return dos_event_copy_one(&copy, out, room);
  }
  if (held->state == 5 && event->target == held->target && on_dos_screen(event->target))
    drag_highlight(engine, event);
  return 0;
}

int32_t dos_input_wanted(DosEngine* engine, const InputEvent* event) {
  switch (event->kind) {
    case kInputKeyDown: {
      DosPressRecord& r = key_record(engine, event->vk);
      if (r.active) return engine_owns(r) ? 1 : 0;
      observe_user(engine);
      r = DosPressRecord{};
      r.active = 1;
      r.state = 6;
      r.target = event->target;
      return 0;
    }
    case kInputKeyUp:
    case kInputLeftUp:
    case kInputRightUp: {
      DosPressRecord& r = event->kind == kInputKeyUp ? key_record(engine, event->vk) : button_record(engine, event->kind);
      if (engine_owns(r)) return 1;
      r = DosPressRecord{};
      return 0;
    }
    case kInputChar: observe_user(engine); return 0;
    case kInputMouseMove: {
      DosPressRecord* r = held_button(engine);
      if (r == nullptr) return 0;
      if (r->swallow) return 1;
      if (r->state == 6 && r->position_flag && event->target != 4) {
        r->x = event->x;
        r->y = event->y;
      }
      return taken_state(r->state) ? 1 : 0;
    }
    case kInputLeftDown:
    case kInputRightDown: {
      DosPressRecord& r = button_record(engine, event->kind);
      if (engine_owns(r)) return 1;
      observe_user(engine);
      r = DosPressRecord{};
      r.active = 1;
      r.state = 6;
      r.target = event->target;
      if (event->target != 4) {
        r.position_flag = 1;
        r.x = event->x;
        r.y = event->y;
      }
      return 0;
    }
    default: return 0;
  }
}

void dos_input_reset(DosEngine* engine) { engine->input = DosInputState{}; }

uint32_t dos_input_serial(const DosEngine* engine) { return engine->input.serial; }

int32_t dos_input_key_held(const DosEngine* engine, int32_t key) {
  key &= 0xFF;
  const DosPressRecord& own = engine->input.keys[key];
  if (own.active && (own.state == 1 || own.state == 6)) return 1;
  for (const DosPressRecord& r : engine->input.keys)
    if (r.active && r.state == 3 && r.substitute_key == key) return 1;
  return 0;
}

int32_t dos_input_events_blocked(const DosEngine* engine, const InputEvent* events, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (events[i].kind == kInputKeyDown && dos_input_key_held(engine, events[i].vk)) return 1;
  return 0;
}

int32_t dos_press_record_busy(const DosPressRecord* r) {
  return r->active && (r->swallow || !passed_state(r->state)) ? 1 : 0;
}
