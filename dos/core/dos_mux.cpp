// The multiplexer: broadcasts with the current pointer on the instance being called, the shown
// instance's answers, the switch of the shown instance with its pending full damage and pointer.
#include "dos/core/dos_mux.h"

#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/dos_instance.h"
#include "dos/dos_routines.h"

namespace {

DosMux g_mux{1, 0, 0, nullptr, nullptr, 0, 0};

DosMux& mux() {
  if (g_mux.shown == nullptr) {
    g_mux.shown = dos_engine_ops(0);
    g_mux.current = dos_engine_ops(0);
  }
  return g_mux;
}

bool enabled(int32_t i) { return i >= 0 && i < kDosInstances && ((mux().enabled_mask >> i) & 1) != 0; }

const DosEntries* entries_of(const DosEngineOps* ops) { return ops->engine->entries; }

// Each enabled instance's entry in index order, the current pointer on it meanwhile.
template <typename F>
void broadcast_entry(F&& f) {
  DosMux& m = mux();
  for (int32_t i = 0; i < kDosInstances; ++i) {
    if (!enabled(i)) continue;
    m.current = dos_engine_ops(i);
    f(m.current->engine, entries_of(m.current));
    m.current = dos_engine_ops(m.current_index);
  }
}

const DosEntries* shown_entries() { return entries_of(mux().shown); }
DosEngine* shown_engine() { return mux().shown->engine; }

template <typename F>
void broadcast_op(F&& f) {
  for (int32_t i = 0; i < kDosInstances; ++i)
    if (enabled(i)) f(dos_engine_ops(i));
}

// One record over the three instances, so it needs no context: the mux answers for the shown one.
const PresentationOps kMuxRecord{
    .name = "dos",
    .available = [](void*, const char** reason) { return dos_mux_available(reason); },
    .reset = [](void*) { dos_mux_reset(); },
    .on_window_event = [](void*, const WindowEvent* event) { dos_mux_message(event); },
    .on_call = [](void*, const CallEvent* event) { dos_mux_call(event); },
    .invalidate = [](void*, const uint8_t* a, int32_t width, int32_t height, const uint8_t* b,
                     const Rect* rect) { dos_mux_invalidate(a, width, height, b, rect); },
    .frame = [](void*, uint64_t virtual_us) { dos_mux_frame(virtual_us); },
    .follows_core_frames = [](void*) { return dos_mux_follows_core_frames(); },
    .surface_with_damage = [](void*, Rect* damage) { return dos_mux_surface_with_damage(damage); },
    .surface = [](void*) { return dos_mux_surface(); },
    .pointer_image = [](void*, PointerImage* out, int32_t* changed) { return dos_mux_pointer_image(out, changed); },
    .picture = [](void*, uint8_t** pixels, int32_t* width, int32_t* height, uint8_t* palette) {
      return dos_mux_picture(pixels, width, height, palette);
    },
    .screen_kind = [](void*) { return dos_mux_screen_kind(); },
    .keep_native_aspect = [](void*) { return dos_mux_birth_running(); },
    .in_gameplay = [](void*) { return dos_mux_in_game(); },
    .context = nullptr,
    // The saved-game screen is the shown instance's picker: it takes the picker's commands, so no
    // saves_event; the instances' own input goes through the controller's input handlers.
    .saves_open = [](void*, int32_t state) {
      return mux().shown->saves_mode(mux().shown->engine) == state ? dos_mux_saves_open() : 0;
    },
    .saves_close = [](void*) { dos_mux_saves_close(); },
    .holds_input = [](void*) { return mux().shown->frame_held(mux().shown->engine); },
    .listens_when_hidden = 1,
    .draws_birth_sequence = 1,
    .shows_dos_instances = 1,
    .redraws_game_screen = 1,
    .own_popup_screen = kScreenDosWhole,
};

}  // namespace

const DosMux* dos_mux() { return &mux(); }
const PresentationOps* dos_mux_presentation() { return &kMuxRecord; }

void dos_mux_init() { g_mux = DosMux{1, 0, 0, dos_engine_ops(0), dos_engine_ops(0), 0, 0}; }

void dos_mux_set_engines(uint32_t mask, int32_t index) {
  DosMux& m = mux();
  m.enabled_mask = (mask & 6u) | 1u;
  if (!enabled(index)) index = 0;
  m.shown_index = m.current_index = index;
  m.shown = m.current = dos_engine_ops(index);
  m.damage_pending = m.pointer_pending = 0;
}

int32_t dos_mux_select(int32_t index) {
  DosMux& m = mux();
  if (!enabled(index) || index == m.shown_index) return 0;
  m.shown_index = index;
  m.shown = dos_engine_ops(index);
  m.damage_pending = m.pointer_pending = 1;
  return 1;
}

void dos_mux_set_current(int32_t index) {
  DosMux& m = mux();
  if (!enabled(index)) return;
  m.current_index = index;
  m.current = dos_engine_ops(index);
}

uint32_t dos_mux_enabled_mask() { return mux().enabled_mask; }
int32_t dos_mux_shown_index() { return mux().shown_index; }
int32_t dos_mux_current_index() { return mux().current_index; }
const DosEngineOps* dos_mux_shown_ops() { return mux().shown; }
const DosEngineOps* dos_mux_current_ops() { return mux().current; }

int32_t dos_mux_input_translate(const InputEvent* event, InputEvent* out, int32_t room) {
  const DosEngineOps* s = mux().shown;
  return s->input_translate(s->engine, event, out, room);
}

int32_t dos_mux_input_wanted(const InputEvent* event) {
  const DosEngineOps* s = mux().shown;
  return s->input_wanted(s->engine, event);
}

int32_t dos_mux_input_pending(InputEvent* out, int32_t room, uint64_t virtual_us) {
  const DosEngineOps* s = mux().shown;
  return s->input_pending(s->engine, out, room, virtual_us);
}

int32_t dos_mux_birth_state(uint8_t* out32) {
  const DosEngineOps* s = mux().shown;
  return s->birth_state(s->engine, out32);
}

const char* dos_mux_birth_step_name(int32_t kind) {
  const DosEngineOps* s = mux().shown;
  return s->birth_step_name(s->engine, kind);
}

void dos_mux_title_tick() {
  broadcast_op([](const DosEngineOps* o) { o->title_count_press(o->engine); });
}

void dos_mux_title_enable(int32_t flag) {
  broadcast_op([flag](const DosEngineOps* o) { o->title_set_enabled(o->engine, flag); });
}

void dos_mux_saves_close() {
  broadcast_op([](const DosEngineOps* o) { o->saves_close(o->engine); });
}

int32_t dos_mux_saves_open() {
  int32_t result = 0;
  const DosEngineOps* shown = mux().shown;
  broadcast_op([&](const DosEngineOps* o) {
    const int32_t r = o->saves_open(o->engine);
    if (o == shown) result = r;
  });
  return result;
}

int32_t dos_mux_saves_input(const DosPickerCommand* command, char* out13) {
  int32_t result = 0;
  char kept[13]{};
  const DosEngineOps* shown = mux().shown;
  broadcast_op([&](const DosEngineOps* o) {
    char scratch[13]{};
    const int32_t r = o->saves_input(o->engine, command, o == shown ? kept : scratch);
    if (o == shown) result = r;
  });
  if (out13 && result == 1) std::memcpy(out13, kept, sizeof kept);
  return result;
}

void dos_mux_set_zoom(int32_t on, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  broadcast_op([&](const DosEngineOps* o) { o->aplay_set_zoom(o->engine, on, left, top, right, bottom); });
}

void dos_mux_invalidate_rect(const Rect* rect) {
  broadcast_op([rect](const DosEngineOps* o) {
    const Rect copy = *rect;
    o->invalidate_rect(o->engine, &copy);
  });
}

void dos_mux_set_draw_hook(DosMapDrawHook hook) {
  broadcast_op([hook](const DosEngineOps* o) { o->rdlg_set_draw_hook(o->engine, hook); });
}

void dos_mux_set_map_source(const DosMapSource* source) {
  broadcast_op([source](const DosEngineOps* o) { o->city_set_map_source(o->engine, source); });
}

int32_t dos_mux_available(const char** reason) {
  const DosEngineOps* o = dos_engine_ops(0);
  return entries_of(o)->available(o->engine, reason);
}

void dos_mux_reset() {
  broadcast_entry([](DosEngine* e, const DosEntries* r) { r->reset(e); });
  mux().damage_pending = mux().pointer_pending = 0;
}

void dos_mux_message(const WindowEvent* event) {
  broadcast_entry([event](DosEngine* e, const DosEntries* r) { r->message(e, event); });
}

void dos_mux_call(const CallEvent* event) {
  broadcast_entry([event](DosEngine* e, const DosEntries* r) { r->call(e, event); });
}

void dos_mux_invalidate(const uint8_t* a, int32_t width, int32_t height, const uint8_t* b, const Rect* rect) {
  broadcast_entry([&](DosEngine* e, const DosEntries* r) {
    Rect copy = rect ? *rect : Rect{0, 0, 0, 0};
    r->invalidate(e, a, width, height, b, &copy);
  });
}

void dos_mux_frame(uint64_t virtual_us) {
  broadcast_entry([virtual_us](DosEngine* e, const DosEntries* r) { r->frame(e, virtual_us); });
}

int32_t dos_mux_follows_core_frames() { return shown_entries()->follows_core_frames(shown_engine()); }

Surface* dos_mux_surface_with_damage(Rect* damage) {
  DosMux& m = mux();
  Surface* s = entries_of(m.shown)->surface_with_damage(m.shown->engine, damage);
  if (m.damage_pending && s != nullptr) {
    if (damage) *damage = Rect{0, 0, s->width, s->height};
    m.damage_pending = 0;
  }
  return s;
}

Surface* dos_mux_surface() { return shown_entries()->surface(shown_engine()); }

int32_t dos_mux_pointer_image(PointerImage* out, int32_t* changed) {
  DosMux& m = mux();
  const int32_t result = entries_of(m.shown)->pointer_image(m.shown->engine, out, changed);
  if (m.pointer_pending) {
    if (changed) *changed = 1;
    m.pointer_pending = 0;
  }
  return result;
}

int32_t dos_mux_picture(uint8_t** pixels, int32_t* width, int32_t* height, uint8_t* palette) {
  return shown_entries()->picture(shown_engine(), pixels, width, height, palette);
}

uint8_t dos_mux_screen_kind() { return shown_entries()->screen_kind(shown_engine()); }

int32_t dos_mux_birth_running() {
  const DosEntries* r = shown_entries();
  return r->birth_running ? r->birth_running(shown_engine()) : 0;
}

int32_t dos_mux_in_game() {
  const DosEntries* r = shown_entries();
  return r->in_game ? r->in_game(shown_engine()) : 0;
}
