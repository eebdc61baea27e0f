// Input routing and the saved-game screens of the presentations. A presentation that redraws the
// game in another edition's look moves the game's controls, so its own translator turns a click
// on its picture into one on the game's control; the routing picks that translator by the
// event's target, asking each style's record, never naming the style. The saved-game screens run
// inside the host's modal loop; key releases that a screen ate are queued and handed to the game
// afterwards, so no key stays down in the game.
#include "present/pres_route.h"

#include <cstring>

#include "dos/dos_routines.h"
#include "host/host_translate.h"
#include "modern/modern_routines.h"
#include "present/core_reentry.h"
#include "present/pres_advance.h"
#include "present/pres_controller.h"
#include "w16/kernel/w16_clock.h"
#include "zoom/zoom_routines.h"

namespace {

constexpr uint16_t kVkShift = 16;
constexpr uint16_t kVkCapsLock = 20;
constexpr uint16_t kVkAlt = 18;
constexpr uint16_t kVkEnter = 13;
constexpr uint16_t kVkEscape = 27;
constexpr uint16_t kVkSpace = 32;
constexpr uint16_t kVkPageUp = 33;
constexpr uint16_t kVkUp = 38;
constexpr uint16_t kVkDown = 40;
constexpr uint16_t kVkInsert = 45;
constexpr uint16_t kVkDelete = 46;
constexpr uint16_t kVkF1 = 112;
constexpr uint16_t kVkF12 = 123;
constexpr uint32_t kReentrySaves = 5;  // names the saved-game calls to the reentry diagnostics

struct RouteState {
  uint32_t unknown_targets = 0;
  const PresentationOps* screen = nullptr;  // the record whose saved-game screen is open
  int32_t screen_kind = 0;                  // the registry slot it was in force at
  int32_t alt = 0;
  uint8_t held[256] = {};
  InputEvent release[256] = {};  // the pending release of each virtual key
  uint8_t pending[256] = {};
  uint8_t order[256] = {};       // virtual keys in the order their releases were queued
  int32_t head = 0;
  int32_t count = 0;
};
RouteState rs;

bool key_event(const InputEvent& e) { return e.kind == kInputKeyDown || e.kind == kInputKeyUp; }
// A screen of the style's own; the DOS picker's takes the picker's commands instead.
bool native_screen() { return rs.screen != nullptr && rs.screen->saves_event != nullptr; }

// The registry in the order the styles answer for input: slot 0, the Windows style with the Modern
// startup's screens, answers last.
const PresentationOps* answering(int32_t turn) { return pres_ops((turn + 1) % kPresRegistrySize); }
const PresentationOps* installed_answering(int32_t turn) { return pres_installed_ops((turn + 1) % kPresRegistrySize); }

bool wants(const PresentationOps* r, const InputEvent& e) {
  return r != nullptr && r->wants_input != nullptr && r->wants_input(r->context, &e) != 0;
}
int32_t translate(const PresentationOps* r, const InputEvent& e, InputEvent* out, int32_t capacity) {
  return r->translate_input != nullptr ? r->translate_input(r->context, &e, out, capacity) : 0;
}

void queue_release(const InputEvent& e) {
  const uint8_t vk = static_cast<uint8_t>(e.vk);
  if (rs.pending[vk] != 0 || rs.count >= 256) return;
  rs.release[vk] = e;
  rs.release[vk].target = 0;
  rs.pending[vk] = 1;
  rs.order[(rs.head + rs.count) & 255] = vk;
  ++rs.count;
}

// The native screens' key tests: a key one of them holds.
bool screens_hold_key(const InputEvent& e) {
  for (int32_t turn = 0; turn < kPresRegistrySize; ++turn) {
    const PresentationOps* r = answering(turn);
    if (r != nullptr && r->saves_wants_key != nullptr && r->saves_wants_key(r->context, &e) != 0) return true;
  }
  return false;
}

int32_t through_copy(InputEvent* out, int32_t n, int32_t capacity) { return pres_input_copy(out, n, capacity); }

// The translator of the first registered presentation that wants input; -1 when none wants it.
int32_t wanting_translator(const InputEvent& e, InputEvent* out, int32_t capacity) {
  for (int32_t turn = 0; turn < kPresRegistrySize; ++turn) {
    const PresentationOps* r = answering(turn);
    if (wants(r, e)) return through_copy(out, translate(r, e, out, capacity), capacity);
  }
  return -1;
}

// The record whose pictures stamp the target, registered or not; null for none.
const PresentationOps* target_record(uint8_t target) {
  for (int32_t turn = 0; turn < kPresRegistrySize; ++turn) {
    const PresentationOps* r = installed_answering(turn);
    if (r != nullptr && r->input_target == target && r->translate_input != nullptr) return r;
  }
  return nullptr;
}

// The picker command of one event for the DOS engine's saved-game picker: 1 with it, 0 when the
// event gives none, -1 for a close request.
int32_t picker_command(const InputEvent& e, DosPickerCommand* c) {
  *c = DosPickerCommand{0, 0, 0, 0, -1, -1};
  switch (e.kind) {
    case kInputKeyUp:
      if (e.vk == kVkAlt) rs.alt = 0;
      return 0;
    case kInputClose:
      return -1;
    case kInputMouseMove:
    case kInputLeftDown:
    case kInputRightDown:
    case kInputLeftUp:
    case kInputRightUp: {
      if (e.kind == kInputMouseMove) {
        c->op = 9;
      } else if (e.kind == kInputLeftDown || e.kind == kInputRightDown) {
        c->op = 8;
        c->right = e.kind == kInputRightDown ? 1 : 0;
      } else {
        c->op = 10;
        const uint16_t other = e.kind == kInputLeftUp ? 2 : 1;
        c->other = (e.buttons & other) != 0 ? 1 : 0;
      }
      if (e.target == 1) {
        const bool halve = dos_routines.mux_saves_scale() == 2;
        c->x = halve ? e.x >> 1 : e.x;
        c->y = halve ? e.y >> 1 : e.y;
      }
      return 1;
    }
    case kInputKeyDown:
    case kInputChar:
      break;
    default:
      return 0;
  }
  const bool down = e.kind == kInputKeyDown;
  uint8_t ch = 0;
  if (!down) {
    ch = static_cast<uint8_t>(e.character);
  } else if ((e.character & 0x8000) != 0) {
    ch = static_cast<uint8_t>(e.character);
  }
  if (down && e.vk == kVkAlt) {
    rs.alt = 1;
    return 0;
  }
  if (down && e.vk >= kVkShift && e.vk <= kVkCapsLock) return 0;
  if (rs.alt != 0) {
    c->op = down && e.vk == 'H' ? 5 : down && e.vk == 'V' ? 6 : 7;
    return 1;
  }
  if (down && e.vk == kVkUp) {
    c->op = 1;
    return 1;
  }
  if (down && e.vk == kVkDown) {
    c->op = 2;
    return 1;
  }
  if (ch == 0 && down && (e.vk == kVkEnter || e.vk == kVkEscape || e.vk == kVkSpace)) ch = static_cast<uint8_t>(e.vk);
  if (ch != 0) {
    c->op = ch == kVkEnter || ch == kVkSpace ? 3 : ch == kVkEscape ? 4 : 7;
    c->character = c->op == 7 ? ch : 0;
    return 1;
  }
  if (down && ((e.vk >= kVkPageUp && e.vk <= 39) || e.vk == kVkInsert || e.vk == kVkDelete ||
               (e.vk >= kVkF1 && e.vk <= kVkF12))) {
    c->op = 7;
    return 1;
  }
  return 0;
}

int32_t feed(const InputEvent& e, char* name) {
  if (native_screen()) {
    if (e.kind == kInputClose) return -1;
    if (pres_startup_any_wants_input(&e) != 0 || pres_startup_wants_input(&e) != 0) return 0;
    return rs.screen->saves_event(rs.screen->context, &e, name);
  }
  DosPickerCommand command{};
  const int32_t made = picker_command(e, &command);
  if (made <= 0) return made;
  if (dos_routines.mux_saves_shown() == 0) return -1;
  const int32_t answer = dos_routines.mux_saves_input(&command, name);
  return answer == 1 ? 1 : answer == -1 ? -1 : 0;
}

int32_t finish() {
  PresController& c = pres_ctl;
  // The screen is the active presentation's own: no throttle may hold its frames back.
  for (uint64_t& t : c.last_frame_us) t = 0;
  pres_advance_now(w16_virtual_us());
  const PresentationOps* s = rs.screen;
  if (s == nullptr) return 2;
  // The screen goes on while its style stays in force; a switch away finishes it.
  if (s == pres_record_in_force() && (s->saves_stays == nullptr || s->saves_stays(s->context) != 0)) return 0;
  if (s->saves_close != nullptr) s->saves_close(s->context);
  return 2;
}

int32_t start(int32_t mode) {
  const int32_t wanted = mode == 0 ? 1 : 2;
  rs.screen = nullptr;
  rs.screen_kind = 0;
  rs.alt = 0;
  const PresentationOps* r = pres_record_in_force();
  if (r == nullptr || r->saves_open == nullptr) return 0;
  const int32_t started = r->saves_open(r->context, wanted);
  if (started != 0) {
    rs.screen = r;
    rs.screen_kind = pres_ctl.active_kind;
  }
  return started;
}

// Runs a saved-game call under the reentry flag; nothing happens while it is held.
template <class Call>
int32_t under_flag(Call call) {
  if (core_reentry_enter(kReentrySaves, 0) == 0) return 0;
  const int32_t result = call();
  core_reentry_leave();
  return result;
}

int32_t handler_wants(const InputEvent* e) { return dos_routines.mux_input_wanted(e); }
int32_t handler_translate(const InputEvent* e, InputEvent* out, int32_t capacity) {
  return dos_routines.mux_input_translate(e, out, capacity);
}
int32_t handler_pending(InputEvent* out, int32_t capacity, uint64_t virtual_us) {
  return dos_routines.mux_input_pending(out, capacity, virtual_us);
}
int32_t handler_region(const InputEvent* e, InputEvent* out, int32_t capacity) {
  return zoom_routines.ring_press(e, out, capacity);
}

}  // namespace

const PresInputHandlers& pres_input_handlers_default() {
  static const PresInputHandlers handlers{handler_wants, handler_translate, handler_pending, handler_region};
  return handlers;
}

PresInputHandlers& pres_input_handlers() {
  static PresInputHandlers handlers = pres_input_handlers_default();
  return handlers;
}

// ---- routing ------------------------------------------------------------------------------------

int32_t pres_input_copy(InputEvent* out, int32_t n, int32_t capacity) {
  if (n < 0) n = 0;
  if (n > capacity) n = capacity < 0 ? 0 : capacity;
  for (int32_t i = 0; i < n; ++i) {
    if (out[i].kind == kInputKeyDown || out[i].kind == kInputLeftDown) dos_routines.mux_title_tick();
  }
  return n;
}

int32_t pres_route_input(const InputEvent* event, InputEvent* out, int32_t capacity) {
  if (capacity < 1) return 0;
  const InputEvent& e = *event;
  modern_routines.startup_note_input(&e);
  pres_note_input(&e);
  if (pres_startup_any_wants_input(&e) != 0) return 0;
  if (const int32_t n = wanting_translator(e, out, capacity); n >= 0) return n;
  const PresInputHandlers& h = pres_input_handlers();
  if (pres_dos_registered() != 0 && e.target != 1 && e.target != 2 && h.wants(&e) != 0) {
    return through_copy(out, h.translate(&e, out, capacity), capacity);
  }
  switch (e.target) {
    case 0:
    case 3:
      out[0] = e;
      return through_copy(out, 1, capacity);
    case 1:
    case 2:
      return through_copy(out, h.translate(&e, out, capacity), capacity);
    case 4:
      return through_copy(out, h.region(&e, out, capacity), capacity);
    default:
      if (const PresentationOps* r = target_record(e.target); r != nullptr) {
        return through_copy(out, translate(r, e, out, capacity), capacity);
      }
      ++rs.unknown_targets;
      return 0;
  }
}

int32_t pres_route_text(InputEvent* out, int32_t capacity) {
  if (out == nullptr || capacity < 1) return 0;
  int32_t n = pres_input_take(out, capacity);
  auto add = [&](int32_t produced) { n += through_copy(out + n, produced, capacity - n); };
  // The registered styles' idle input in rising idle turn (a stable order: equal turns keep the
  // registry's).
  const PresentationOps* polled[kPresRegistrySize];
  int32_t count = 0;
  for (int32_t kind = 0; kind < kPresRegistrySize; ++kind) {
    const PresentationOps* r = pres_ops(kind);
    if (r == nullptr || r->poll_input == nullptr) continue;
    int32_t at = count++;
    for (; at > 0 && polled[at - 1]->idle_turn > r->idle_turn; --at) polled[at] = polled[at - 1];
    polled[at] = r;
  }
  for (int32_t i = 0; i < count && n < capacity; ++i) {
    add(polled[i]->poll_input(polled[i]->context, out + n, capacity - n));
  }
  if (n < capacity) {
    // The DOS instance's own input goes to the game without telling its title screens.
    int32_t typed = pres_input_handlers().pending(out + n, capacity - n, w16_virtual_us());
    if (typed < 0) typed = 0;
    if (typed > capacity - n) typed = capacity - n;
    n += typed;
  }
  return n;
}

int32_t pres_input_take(InputEvent* out, int32_t capacity) {
  if (out == nullptr || capacity <= 0) return 0;
  int32_t n = 0;
  while (rs.count > 0 && n < capacity) {
    const uint8_t vk = rs.order[rs.head];
    rs.head = (rs.head + 1) & 255;
    --rs.count;
    if (rs.pending[vk] == 0) continue;
    out[n++] = rs.release[vk];
    rs.pending[vk] = 0;
  }
  return n;
}

// The input handlers are the DOS instances' own: they take input only while a registered style shows them.
int32_t pres_dos_registered() { return pres_registered_with(&PresentationOps::shows_dos_instances); }

uint32_t pres_unknown_targets() { return rs.unknown_targets; }

// ---- the saved-game screens ---------------------------------------------------------------------

int32_t pres_startup_start(int32_t mode) {
  return under_flag([mode] { return start(mode); });
}

int32_t pres_startup_is_native() { return native_screen() ? 1 : 0; }

void pres_startup_hold_keys() {
  if (!native_screen()) return;
  for (int32_t vk = 0; vk < 256; ++vk)
    if (host_key_held(vk) != 0) rs.held[vk] = 1;
}

int32_t pres_startup_prefilter(const InputEvent* event) {
  return under_flag([event] {
    const InputEvent& e = *event;
    if (!native_screen() || (!key_event(e) && e.kind != kInputChar)) return 0;
    if (e.kind == kInputKeyUp && pres_startup_any_wants_input(&e) == 0 && pres_startup_wants_input(&e) == 0) {
      queue_release(e);
    }
    return 1;
  });
}

int32_t pres_startup_feed(const InputEvent* event, char* name) {
  return under_flag([event, name] { return feed(*event, name); });
}

int32_t pres_startup_finish() {
  return under_flag([] { return finish(); });
}

void pres_startup_end() {
  under_flag([] {
    // Every style's screen closes, those of styles that could not run too.
    for (int32_t turn = 0; turn < kPresRegistrySize; ++turn) {
      const PresentationOps* r = installed_answering(turn);
      if (r != nullptr && r->saves_close != nullptr) r->saves_close(r->context);
    }
    rs.screen = nullptr;
    rs.screen_kind = 0;
    rs.alt = 0;
    return 0;
  });
}

int32_t pres_startup_any_wants_input(const InputEvent* event) {
  const InputEvent& e = *event;
  const uint8_t vk = static_cast<uint8_t>(e.vk);
  if (key_event(e) && rs.held[vk] != 0) {
    // A key held since the screen started: its repeats are eaten, and its release reaches the
    // game later unless a screen takes it.
    if (e.kind == kInputKeyUp) {
      rs.held[vk] = 0;
      if (pres_startup_wants_input(&e) == 0 && !screens_hold_key(e)) queue_release(e);
    }
    return 1;
  }
  return screens_hold_key(e) ? 1 : 0;
}

int32_t pres_startup_wants_input(const InputEvent* event) {
  const InputEvent& e = *event;
  if (!key_event(e)) return 0;
  bool wanting[kPresRegistrySize] = {};
  bool any = false;
  for (int32_t turn = 0; turn < kPresRegistrySize; ++turn) {
    wanting[turn] = wants(answering(turn), e);
    any = any || wanting[turn];
  }
  if (e.kind == kInputKeyUp) {
    // A release a screen translates into the same key's release still has to reach the game.
    for (int32_t turn = 0; turn < kPresRegistrySize; ++turn) {
      if (!wanting[turn]) continue;
      InputEvent got{};
      const int32_t produced = translate(answering(turn), e, &got, 1);
      if (produced >= 1 && got.kind == kInputKeyUp && got.vk == e.vk && got.scan == e.scan && got.target == 0) {
        queue_release(got);
      }
    }
  }
  return any ? 1 : 0;
}

// The style whose screen is open, by kind (0 none); the Windows style's screen is the Modern look's.
int32_t pres_startup_screen() {
  if (rs.screen == nullptr) return 0;
  return rs.screen_kind == kKindWindows ? kKindModern : rs.screen_kind;
}

void pres_startup_reset() {
  const uint32_t unknown = rs.unknown_targets;
  rs = RouteState{};
  rs.unknown_targets = unknown;
}
