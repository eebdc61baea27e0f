// The input translator: one host keyboard or mouse message into zero or more game input events,
// or a host action instead. Shift, Ctrl and Alt wait in a short pending list until the next key
// shows whether they start a host chord; the system's made-up Shift-up before a keypad key waits
// too, so that NumLock does not break the chords. Each key and button keeps its down and up on
// one receiver, and a swallowed down swallows its up.
#include "host/host_translate.h"

#include "host/host_cp1252.h"
#include "host/host_ring.h"
#include "present/present_routines.h"
#include "zoom/zoom_routines.h"

namespace {
constexpr uint16_t kVkBack = 8, kVkTab = 9, kVkReturn = 13, kVkShift = 16, kVkControl = 17, kVkMenu = 18;
constexpr uint16_t kVkHome = 36, kVkInsert = 45, kVk0 = 48, kVkNumpad0 = 96, kVkAdd = 107, kVkSubtract = 109;
constexpr uint16_t kVkF4 = 115, kVkOemPlus = 187, kVkOemMinus = 189;

struct Pending {
  uint16_t vk;
  uint16_t scan;
  uint8_t consumed;   // took part in a host chord: the game never sees this modifier
  uint8_t swallowed;  // the active presentation took input itself when it was pressed
};

struct ButtonSlot {
  uint8_t state;  // 0 idle, 1 pressed on the game picture, 2 on the mapper's map, 3 on a mapper region
  int16_t region_x, region_y;
  int16_t last_x, last_y;
  uint8_t last_target;
  int32_t part;
  int32_t kind;  // graphics kind at the press
  int32_t area;  // popup area of the press, 0 outside them
  int32_t raw_x, raw_y;
  int32_t mapped_x, mapped_y;
};

struct Translator {
  Pending pending[3];
  int32_t pending_count;
  uint16_t held[256];       // scan + 1 of the delivered key-down
  uint8_t target[256];
  uint8_t recorded[256];
  uint16_t swallowed[256];  // scan + 1 of a swallowed key-down
  uint16_t chord_key;       // 0 none
  uint8_t deferred;
  HostKeyRecord deferred_key;
  ButtonSlot slots[2];
  int32_t active_button = -1;
  uint8_t swallowed_buttons;
  uint8_t last_buttons;
  int32_t last_x, last_y;
  uint8_t last_target;
  int32_t wheel_remainder;
};
Translator g_t{};
HostPointMapper g_mapper = nullptr;
uint32_t g_unmapped = 0;

void clear_header(InputBatch* b) {
  b->count = 0;
  b->action = kHostActionNone;
  b->steps = 0;
  b->anchored = 0;
  b->anchor_x = 0;
  b->anchor_y = 0;
  b->capture = 0;
}

void append(InputBatch* b, const InputEvent& e) {
  if (b->count < kInputBatchCapacity) b->events[b->count++] = e;
}

int32_t pending_index(uint16_t vk) {
  for (int32_t i = 0; i < g_t.pending_count; ++i) {
    if (g_t.pending[i].vk == vk) return i;
  }
  return -1;
}

void remove_pending(int32_t first, int32_t count) {
  for (int32_t i = first; i + count < g_t.pending_count; ++i) g_t.pending[i] = g_t.pending[i + count];
  g_t.pending_count -= count;
}

bool held(uint16_t vk) { return vk < 256 && g_t.held[vk] != 0; }
bool pending_or_held(uint16_t vk) { return pending_index(vk) >= 0 || held(vk); }
bool alt_involved(const HostKeyRecord& k) { return (k.mods & kHostModAlt) || pending_or_held(kVkMenu); }
bool ctrl_down(const HostKeyRecord& k) { return (k.mods & kHostModCtrl) || pending_or_held(kVkControl); }
bool shift_down(const HostKeyRecord& k) { return (k.mods & kHostModShift) || pending_or_held(kVkShift); }

void mark_swallowed(uint16_t vk, uint16_t scan) {
  if (vk < 256) g_t.swallowed[vk] = static_cast<uint16_t>(scan + 1);
}

// A key event by the emitting rule; false when it was swallowed instead.
bool emit_key(InputBatch* b, uint16_t kind, uint16_t vk, uint16_t scan, uint16_t character) {
  const bool known = vk < 256;
  if (kind == kInputKeyDown) {
    if (known && !g_t.recorded[vk] && (g_t.swallowed[vk] != 0 || present_routines.wants_input() != 0)) {
      mark_swallowed(vk, scan);
      return false;
    }
  } else if (known && g_t.swallowed[vk] != 0 && !g_t.recorded[vk]) {
    g_t.swallowed[vk] = 0;
    return false;
  }
  uint8_t target = present_routines.screen_kind();
  if (known) {
    if (g_t.recorded[vk]) {
      target = g_t.target[vk];
      if (kind == kInputKeyUp) g_t.recorded[vk] = 0;
    } else if (kind == kInputKeyDown) {
      g_t.recorded[vk] = 1;
      g_t.target[vk] = target;
    }
  }
  append(b, InputEvent{kind, vk, scan, character, 0, 0, 0, target, 0});
  return true;
}

void flush_entry(InputBatch* b, const Pending& e) {
  if (e.swallowed) mark_swallowed(e.vk, e.scan);
  if (emit_key(b, kInputKeyDown, e.vk, e.scan, 0)) g_t.held[e.vk] = static_cast<uint16_t>(e.scan + 1);
}

void flush_pending(InputBatch* b) {
  for (int32_t i = 0; i < g_t.pending_count; ++i) flush_entry(b, g_t.pending[i]);
  g_t.pending_count = 0;
}

void add_pending(const HostKeyRecord& k) {
  if (g_t.pending_count == 3 || pending_index(k.vk) >= 0) return;
  g_t.pending[g_t.pending_count++] =
      Pending{k.vk, k.scan, 0, static_cast<uint8_t>(present_routines.wants_input() != 0 ? 1 : 0)};
}

void key_up_path(InputBatch* b, const HostKeyRecord& k) {
  const uint16_t vk = k.vk;
  if (g_t.chord_key != 0 && vk == g_t.chord_key) {
    g_t.chord_key = 0;
    if (vk < 256) g_t.swallowed[vk] = 0;
    return;
  }
  const int32_t at = pending_index(vk);
  if (at >= 0) {
    const Pending entry = g_t.pending[at];
    if (entry.consumed) {
      remove_pending(at, 1);
      if (vk < 256) g_t.swallowed[vk] = 0;
      return;
    }
    for (int32_t i = 0; i < at; ++i) flush_entry(b, g_t.pending[i]);
    remove_pending(0, at + 1);
    if (entry.swallowed) mark_swallowed(vk, entry.scan);
    // A modifier tapped alone reaches the game as a down and an up.
    emit_key(b, kInputKeyDown, vk, entry.scan, 0);
  }
  emit_key(b, kInputKeyUp, vk, k.scan, 0);
  if (vk < 256) g_t.held[vk] = 0;
}

void release_deferred(InputBatch* b) {
  if (!g_t.deferred) return;
  g_t.deferred = 0;
  key_up_path(b, g_t.deferred_key);
}

int32_t chord_action(const HostKeyRecord& k) {
  if (held(k.vk) || alt_involved(k) || !ctrl_down(k) || !shift_down(k)) return kHostActionNone;
  switch (k.vk) {
    case kVkBack:
      return kHostActionNextStyle;
    case kVkAdd:
    case kVkOemPlus:
      return kHostActionZoomIn;
    case kVkSubtract:
    case kVkOemMinus:
      return kHostActionZoomOut;
    case kVkHome:
    case kVk0:
    case kVkNumpad0:
      return kHostActionZoomNormal;
    case kVkInsert:
      // Only the keypad's Insert: the editing block's carries the extended flag.
      return k.scan == 0x52 ? kHostActionZoomNormal : kHostActionNone;
    default:
      return kHostActionNone;
  }
}

void consume_pending(uint16_t only_vk) {
  for (int32_t i = 0; i < g_t.pending_count; ++i) {
    if (only_vk == 0 || g_t.pending[i].vk == only_vk) g_t.pending[i].consumed = 1;
  }
}

// ---- mouse

void made_up_releases(InputBatch* b, bool no_position_for_core) {
  uint8_t remaining = g_t.last_buttons;
  for (int32_t button = 0; button < 2; ++button) {
    const uint8_t bit = static_cast<uint8_t>(1u << button);
    if (!(g_t.last_buttons & bit)) continue;
    remaining = static_cast<uint8_t>(remaining & ~bit);
    const ButtonSlot& s = g_t.slots[button];
    InputEvent e{static_cast<uint16_t>(button == 0 ? kInputLeftUp : kInputRightUp), 0, 0, 1, 0, 0, remaining, 0, 0};
    if (s.state == 3) {
      e.x = s.region_x;
      e.y = s.region_y;
      e.target = 4;
    } else if (s.state != 0) {
      e.x = s.last_x;
      e.y = s.last_y;
      e.target = s.last_target;
    } else {
      e.x = static_cast<int16_t>(g_t.last_x);
      e.y = static_cast<int16_t>(g_t.last_y);
      e.target = g_t.last_target;
    }
    if (no_position_for_core && (e.target == 0 || e.target == 3)) {
      e.x = -1;
      e.y = -1;
    }
    append(b, e);
  }
}

// After made-up releases the game has had its ups: both slots go idle, so a later move follows
// no ended press, and the physical releases of the buttons that were down are dropped.
void end_presses() {
  g_t.slots[0].state = 0;
  g_t.slots[1].state = 0;
  g_t.active_button = -1;
  g_t.swallowed_buttons = static_cast<uint8_t>(g_t.swallowed_buttons | g_t.last_buttons);
  g_t.last_buttons = 0;
}

// A press or drag begun under one graphics style must not end under another with its down unmatched.
void release_on_kind_change(InputBatch* b) {
  const int32_t kind = present_routines.active_kind();
  bool changed = false;
  for (const ButtonSlot& s : g_t.slots) {
    if (s.state != 0 && s.kind != kind) changed = true;
  }
  if (!changed) return;
  made_up_releases(b, true);
  end_presses();
}

int32_t ask_mapper(int32_t x, int32_t y, HostMapperResult* r) {
  *r = HostMapperResult{-1, 0, 0, 0, 0};
  if (g_mapper == nullptr) return -1;
  g_mapper(x, y, r);
  return r->code;
}

void map_popup(int32_t x, int32_t y, int32_t area, int32_t* px, int32_t* py) {
  int32_t gx = x, gy = y;
  if (present_routines.popup_to_game(x, y, &gx, &gy, area) != 0) {
    *px = gx;
    *py = gy;
  } else {
    *px = x;
    *py = y;
  }
}

void convert_normally(int32_t* px, int32_t* py, uint8_t* target, int32_t part_wanted) {
  int32_t gx = *px, gy = *py, part = 0;
  present_routines.client_to_game_part(*px, *py, part_wanted, &gx, &gy, &part);
  *px = gx;
  *py = gy;
  *target = present_routines.screen_kind();
}
}  // namespace

void host_key_input(const HostKeyRecord& k, InputBatch* b) {
  clear_header(b);
  const uint16_t vk = k.vk;
  if (k.down && !k.repeat && vk < 256 && !g_t.recorded[vk]) g_t.swallowed[vk] = 0;
  if (g_t.deferred) {
    // The system lifts Shift before a keypad key under NumLock; for the normal-zoom chord it stays down.
    if (k.down && !k.repeat && vk == kVkInsert && chord_action(k) == kHostActionZoomNormal) {
      g_t.deferred = 0;
    } else {
      release_deferred(b);
    }
  }
  if (!k.down) {
    if (k.synthetic && vk == kVkShift && pending_or_held(kVkShift) && ctrl_down(k) && !alt_involved(k)) {
      g_t.deferred = 1;
      g_t.deferred_key = k;
      return;
    }
    key_up_path(b, k);
    return;
  }
  if (g_t.chord_key != 0 && vk == g_t.chord_key) return;
  if (vk == kVkMenu && !held(kVkMenu)) {
    add_pending(k);
    return;
  }
  if ((vk == kVkShift || vk == kVkControl) && !held(vk) && !alt_involved(k)) {
    add_pending(k);
    return;
  }
  if ((vk == kVkReturn && (k.mods & kHostModAlt)) || (vk == kVkF4 && (k.mods & kHostModAlt) && !held(kVkF4))) {
    consume_pending(kVkMenu);
    g_t.chord_key = vk;
    if (!k.repeat) b->action = vk == kVkReturn ? kHostActionFullScreen : kHostActionExit;
    return;
  }
  const int32_t action = chord_action(k);
  if (action != kHostActionNone) {
    consume_pending(0);
    g_t.chord_key = vk;
    if (!k.repeat) {
      b->action = action;
      b->steps = 1;
    }
    return;
  }
  flush_pending(b);
  if (emit_key(b, kInputKeyDown, vk, k.scan, k.character) && vk < 256) g_t.held[vk] = static_cast<uint16_t>(k.scan + 1);
}

void host_char_input(uint32_t unit, uint16_t scan, InputBatch* b) {
  clear_header(b);
  release_deferred(b);
  if (present_routines.wants_input() != 0) return;
  for (int32_t vk = 0; vk < 256; ++vk) {
    const uint16_t s = g_t.swallowed[vk];
    if (s != 0 && (scan == 0 || (scan & 0xFF) == ((s - 1) & 0xFF))) return;
  }
  const int32_t byte = host_char_to_cp1252(unit);
  if (byte < 0) {
    ++g_unmapped;
    return;
  }
  append(b, InputEvent{kInputChar, 0, scan, static_cast<uint16_t>(byte), 0, 0, 0, present_routines.screen_kind(), 0});
}

void host_mouse_event(int32_t kind, int32_t x, int32_t y, uint32_t buttons, InputBatch* b) {
  const int32_t button = (kind == kInputLeftDown || kind == kInputLeftUp) ? 0
                         : (kind == kInputRightDown || kind == kInputRightUp) ? 1
                                                                               : -1;
  const uint8_t bit = button >= 0 ? static_cast<uint8_t>(1u << button) : 0;
  clear_header(b);
  release_deferred(b);
  release_on_kind_change(b);

  const bool press = kind == kInputLeftDown || kind == kInputRightDown;
  const bool release = kind == kInputLeftUp || kind == kInputRightUp;
  int32_t px = x, py = y;
  uint8_t target = 0;
  int32_t picked = -1;
  uint16_t out_buttons = 0;
  if (press) {
    ButtonSlot& s = g_t.slots[button];
    g_t.swallowed_buttons = static_cast<uint8_t>(g_t.swallowed_buttons & ~bit);
    int32_t gx = x, gy = y;
    const int32_t area = present_routines.popup_to_game(x, y, &gx, &gy, 0);
    if (area == 0) {
      gx = x;
      gy = y;
    }
    s.area = area;
    s.raw_x = x;
    s.raw_y = y;
    s.mapped_x = gx;
    s.mapped_y = gy;
    s.state = 0;
    px = gx;
    py = gy;
    auto swallow = [&] {
      g_t.swallowed_buttons = static_cast<uint8_t>(g_t.swallowed_buttons | bit);
      b->capture = 1;
    };
    if (present_routines.wants_input() != 0) return swallow();
    HostMapperResult r;
    const int32_t code = ask_mapper(px, py, &r);
    if (code == 1) {
      px = r.map_x;
      py = r.map_y;
      target = 3;
      s.state = 2;
    } else if (code == 3 && button == 0) {
      px = r.region_x;
      py = r.region_y;
      s.region_x = r.region_x;
      s.region_y = r.region_y;
      target = 4;
      s.state = 3;
    } else if (code != 0 && code != -1) {
      return swallow();
    } else {
      int32_t part = 0;
      const int32_t hit = present_routines.client_to_game_part(px, py, -1, &gx, &gy, &part);
      target = present_routines.screen_kind();
      if (hit == 0) return swallow();
      px = gx;
      py = gy;
      s.state = 1;
      s.part = part;
    }
    if (g_t.slots[1 - button].state == 0) g_t.active_button = button;
    flush_pending(b);
    out_buttons = static_cast<uint16_t>(buttons & ~g_t.swallowed_buttons & 0xF);
    picked = button;
  } else {
    if (release && (g_t.swallowed_buttons & bit)) {
      g_t.swallowed_buttons = static_cast<uint8_t>(g_t.swallowed_buttons & ~bit);
      if (!(buttons & 3)) b->capture = 2;
      return;
    }
    if (release) {
      picked = button;
    } else if (g_t.active_button >= 0 && g_t.slots[g_t.active_button].state != 0) {
      picked = g_t.active_button;
    } else if (g_t.slots[0].state != 0) {
      picked = 0;
    } else if (g_t.slots[1].state != 0) {
      picked = 1;
    }
    const ButtonSlot* s = picked >= 0 && g_t.slots[picked].state != 0 ? &g_t.slots[picked] : nullptr;
    if (s == nullptr) {
      map_popup(x, y, 0, &px, &py);
    } else if (s->area != 0) {
      if (present_routines.mag_tracking() != 0) {
        // While a magnified window is dragged its output moves: keep the press's offset instead.
        px = x + (s->mapped_x - s->raw_x);
        py = y + (s->mapped_y - s->raw_y);
      } else {
        map_popup(x, y, s->area, &px, &py);
      }
    }
    if (s != nullptr && s->state == 3) {
      px = s->region_x;
      py = s->region_y;
      target = 4;
    } else if (s != nullptr && s->state == 2) {
      HostMapperResult r;
      if (ask_mapper(px, py, &r) != -1) {
        px = r.map_x;
        py = r.map_y;
        target = 3;
      } else {
        convert_normally(&px, &py, &target, -1);
      }
    } else if (s != nullptr) {
      convert_normally(&px, &py, &target, s->part);
    } else {
      HostMapperResult r;
      const int32_t code = ask_mapper(px, py, &r);
      if (code == 0 || code == -1) {
        convert_normally(&px, &py, &target, -1);
      } else if (release && (code == 3 || code == 4)) {
        if (!(buttons & 3)) b->capture = 2;
        return;
      } else {
        px = r.map_x;
        py = r.map_y;
        target = 3;
      }
    }
    if (release) {
      g_t.slots[button].state = 0;
      if (g_t.active_button == button) g_t.active_button = g_t.slots[1 - button].state != 0 ? 1 - button : -1;
    }
    uint32_t bits = buttons & ~static_cast<uint32_t>(g_t.swallowed_buttons);
    if (pending_index(kVkShift) >= 0) bits &= ~4u;
    if (pending_index(kVkControl) >= 0) bits &= ~8u;
    out_buttons = static_cast<uint16_t>(bits & 0xF);
  }
  g_t.last_x = px;
  g_t.last_y = py;
  g_t.last_target = target;
  if (picked >= 0 && g_t.slots[picked].state != 0) {
    ButtonSlot& s = g_t.slots[picked];
    s.last_x = static_cast<int16_t>(px);
    s.last_y = static_cast<int16_t>(py);
    s.last_target = target;
    s.kind = present_routines.active_kind();
  }
  g_t.last_buttons = static_cast<uint8_t>(out_buttons & 3);
  append(b, InputEvent{static_cast<uint16_t>(kind), 0, 0, 0, static_cast<int16_t>(px), static_cast<int16_t>(py),
                       out_buttons, target, 0});
  if (press) b->capture = 1;
  if (release && !(buttons & 3)) b->capture = 2;
}

void host_wheel_input(int32_t x, int32_t y, int32_t delta, InputBatch* b) {
  clear_header(b);
  release_deferred(b);
  int32_t px = x, py = y;
  map_popup(x, y, 0, &px, &py);
  if (zoom_routines.point_on_map(px, py) == 0) {
    g_t.wheel_remainder = 0;
    return;
  }
  g_t.wheel_remainder += delta;
  const int32_t n = g_t.wheel_remainder / 120;
  if (n == 0) return;
  g_t.wheel_remainder %= 120;
  b->anchored = 1;
  b->action = n > 0 ? kHostActionZoomIn : kHostActionZoomOut;
  b->steps = n > 0 ? n : -n;
  b->anchor_x = px;
  b->anchor_y = py;
}

void host_wheel_reset() { g_t.wheel_remainder = 0; }

void host_release_all_keys(InputBatch* b) {
  clear_header(b);
  release_deferred(b);
  for (int32_t i = 0; i < g_t.pending_count; ++i) {
    if (g_t.pending[i].swallowed) mark_swallowed(g_t.pending[i].vk, g_t.pending[i].scan);
  }
  g_t.pending_count = 0;
  g_t.chord_key = 0;
  // The game sees Alt+Tab, as it would when the user switched away, before every key lets go.
  if (held(kVkMenu) && !held(kVkTab)) {
    if (emit_key(b, kInputKeyDown, kVkTab, 15, 0)) g_t.held[kVkTab] = 16;
  }
  for (uint16_t vk = 0; vk < 256; ++vk) {
    if (g_t.held[vk] == 0) continue;
    emit_key(b, kInputKeyUp, vk, static_cast<uint16_t>(g_t.held[vk] - 1), 0);
    g_t.held[vk] = 0;
  }
}

void host_release_buttons(InputBatch* b) {
  clear_header(b);
  release_deferred(b);
  g_t.swallowed_buttons = 0;
  made_up_releases(b, false);
  end_presses();
}

void host_close_input(InputBatch* b) {
  clear_header(b);
  release_deferred(b);
  append(b, InputEvent{kInputClose, 0, 0, 0, 0, 0, 0, present_routines.screen_kind(), 0});
}

int32_t host_fake_shift_test(uint16_t vk, uint32_t key_data, int32_t check) {
  if (key_data & (1u << 25)) return 1;
  if (check == 0 || vk != kVkShift) return 0;
  HostQueuedKey next{};
  if (host_translate_ops().peek_key(&next) == 0) return 0;
  if (next.message != kHostWmKeyDown && next.message != kHostWmKeyUp && next.message != kHostWmSysKeyDown &&
      next.message != kHostWmSysKeyUp) {
    return 0;
  }
  const uint32_t scan = (next.key_data >> 16) & 0x1FF;
  switch (scan) {
    case 71: case 72: case 73: case 75: case 76: case 77: case 79: case 80: case 81: case 82: case 83:
      break;
    default:
      return 0;
  }
  return next.time == host_translate_ops().message_time() ? 1 : 0;
}

int32_t host_key_held(int32_t vk) { return vk >= 0 && vk < 256 && g_t.held[vk] != 0 ? 1 : 0; }

void host_input_state_reset() { g_t = Translator{}; }

void host_set_point_mapper(HostPointMapper routine) { g_mapper = routine; }
uint32_t host_unmapped_chars() { return g_unmapped; }

// ---- one message each, translated and delivered

void host_key_down(uint32_t message, uint64_t wparam, int64_t lparam) {
  const uint32_t data = static_cast<uint32_t>(lparam);
  HostKeyRecord k{};
  k.down = 1;
  k.repeat = static_cast<uint8_t>((data >> 30) & 1);
  k.vk = static_cast<uint16_t>(wparam & 0xFFFF);
  k.scan = static_cast<uint16_t>((data >> 16) & 0x1FF);
  k.synthetic = static_cast<uint8_t>((data >> 25) & 1);
  if (message == kHostWmSysKeyDown && ((data >> 29) & 1)) k.mods |= kHostModAlt;
  if (host_translate_ops().key_down_now(kVkControl) != 0) k.mods |= kHostModCtrl;
  if (host_translate_ops().key_down_now(kVkShift) != 0) k.mods |= kHostModShift;
  const int32_t unit = host_translate_ops().take_char(message, wparam, lparam);
  if (unit >= 0) {
    const int32_t byte = host_char_to_cp1252(static_cast<uint32_t>(unit));
    if (byte >= 0) {
      k.character = static_cast<uint16_t>(0x8000 | byte);
    } else {
      ++g_unmapped;
    }
  }
  InputBatch batch;
  host_key_input(k, &batch);
  host_deliver_input(&batch);
}

void host_key_up(uint64_t wparam, int64_t lparam) {
  const uint32_t data = static_cast<uint32_t>(lparam);
  HostKeyRecord k{};
  k.vk = static_cast<uint16_t>(wparam & 0xFFFF);
  k.scan = static_cast<uint16_t>((data >> 16) & 0x1FF);
  k.synthetic = static_cast<uint8_t>(host_fake_shift_test(k.vk, data, 1));
  InputBatch batch;
  host_key_input(k, &batch);
  host_deliver_input(&batch);
}

void host_char_message(uint64_t wparam, int64_t lparam) {
  InputBatch batch;
  host_char_input(static_cast<uint32_t>(wparam & 0xFFFF), static_cast<uint16_t>((static_cast<uint32_t>(lparam) >> 16) & 0x1FF),
                  &batch);
  host_deliver_input(&batch);
}

void host_mouse_input(uint32_t message, uint32_t flags, uint32_t packed_point) {
  int32_t kind = kInputRightUp;
  switch (message) {
    case kHostWmMouseMove:
      kind = kInputMouseMove;
      break;
    case kHostWmLButtonDown:
      kind = kInputLeftDown;
      break;
    case kHostWmLButtonUp:
      kind = kInputLeftUp;
      break;
    case kHostWmRButtonDown:
      kind = kInputRightDown;
      break;
    default:
      break;
  }
  const int32_t x = static_cast<int16_t>(packed_point & 0xFFFF);
  const int32_t y = static_cast<int16_t>(packed_point >> 16);
  InputBatch batch;
  host_mouse_event(kind, x, y, flags, &batch);
  host_deliver_input(&batch);
}

void host_wheel_message(int32_t x, int32_t y, int32_t delta) {
  if (host_wheel_zoom() == 0) {
    host_wheel_reset();
    return;
  }
  InputBatch batch;
  host_wheel_input(x, y, delta, &batch);
  host_deliver_input(&batch);
}

void host_focus_lost() {
  InputBatch batch;
  host_release_all_keys(&batch);
  host_deliver_input(&batch);
}

void host_capture_lost() {
  InputBatch batch;
  host_release_buttons(&batch);
  host_deliver_input(&batch);
}

HostTranslateOps& host_translate_ops() {
  static HostTranslateOps ops = host_translate_ops_default();
  return ops;
}
