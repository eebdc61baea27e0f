// The two presentation records ("amiga", "atarist"): one set of slots forwarding to the core with
// the edition's record as their context, and the slots the controller reads of the shown scene.
#include <cstring>

#include "m68/core/m68_core.h"
#include "m68/core/m68_input.h"
#include "m68/core/m68_transitions.h"
#include "m68/scenes/m68_map.h"
#include "m68/scenes/m68_saves.h"
#include "present/pres_controller.h"

namespace {

// The slots, one set for both editions: the context is the edition's record.
M68Edition* m68_pres_edition_of(void* context) { return static_cast<M68Edition*>(context); }

int32_t m68_pres_available(void* context, const char** reason) {
  return m68_available(m68_pres_edition_of(context), reason);
}
void m68_pres_reset(void* context) { m68_reset(m68_pres_edition_of(context)); }
void m68_pres_on_window_event(void* context, const WindowEvent* event) {
  m68_on_message(m68_pres_edition_of(context), event);
}
void m68_pres_on_call(void* context, const CallEvent* event) { m68_on_call(m68_pres_edition_of(context), event); }
void m68_pres_invalidate(void* context, const uint8_t*, int32_t, int32_t, const uint8_t*, const Rect* damage) {
  m68_invalidate(m68_pres_edition_of(context), damage);
}
void m68_pres_frame(void* context, uint64_t virtual_us) { m68_frame(m68_pres_edition_of(context), virtual_us); }
int32_t m68_pres_follows_core_frames(void*) { return 0; }
Surface* m68_pres_surface_with_damage(void* context, Rect* damage) {
  return m68_surface_dirty(m68_pres_edition_of(context), damage);
}
Surface* m68_pres_surface(void* context) { return m68_surface(m68_pres_edition_of(context)); }
int32_t m68_pres_pointer_image(void* context, PointerImage* out, int32_t* changed) {
  return m68_pointer_image(m68_pres_edition_of(context), out, changed);
}
int32_t m68_pres_picture(void* context, uint8_t** pixels, int32_t* width, int32_t* height, uint8_t* palette) {
  return m68_picture(m68_pres_edition_of(context), pixels, width, height, palette);
}
uint8_t m68_pres_screen_kind(void* context) { return m68_scene_kind(m68_pres_edition_of(context)); }
int32_t m68_pres_in_gameplay(void* context) { return m68_in_play(m68_pres_edition_of(context)); }
int32_t m68_pres_wants_input(void* context, const InputEvent* event) {
  return m68_wants_input(m68_pres_edition_of(context), event);
}
int32_t m68_pres_translate_input(void* context, const InputEvent* event, InputEvent* out, int32_t capacity) {
  return m68_translate_input(m68_pres_edition_of(context), event, out, capacity);
}
int32_t m68_pres_poll_input(void* context, InputEvent* out, int32_t capacity) {
  return m68_poll_input(m68_pres_edition_of(context), out, capacity);
}
// The saved-game scene is reached by the edition's number, its place among the records.
int32_t m68_pres_number(void* context) {
  return static_cast<int32_t>(m68_pres_edition_of(context) - m68_edition(kM68EditionAmiga));
}
int32_t m68_pres_saves_open(void* context, int32_t state) {
  return m68_saves_state_of(m68_pres_number(context)) == state ? m68_saves_start_of(m68_pres_number(context)) : 0;
}
int32_t m68_pres_saves_event(void* context, const InputEvent* event, char* name) {
  return m68_saves_event_of(m68_pres_number(context), event, name);
}
int32_t m68_pres_saves_wants_key(void* context, const InputEvent* event) {
  return m68_saves_wants_key_of(m68_pres_number(context), event);
}
void m68_pres_saves_close(void* context) { m68_saves_finish_of(m68_pres_number(context)); }
int32_t m68_pres_holds_input(void* context) { return m68_window_scene_shown(m68_pres_edition_of(context)); }
int32_t m68_pres_own_screen_shown(void* context) { return m68_scene_full_screen(m68_pres_edition_of(context)); }
// What the window mode and the magnifiers ask of the scene in play.
int32_t m68_pres_play_scene(void* context) {
  M68Edition* e = m68_pres_edition_of(context);
  return m68_in_play(e) ? m68_current_scene(e) : 0;
}
int32_t m68_pres_play_scene_rect(void* context, Rect* out) {
  M68Edition* e = m68_pres_edition_of(context);
  return m68_in_play(e) ? m68_scene_rect(e, out) : 0;
}
int32_t m68_pres_play_panel_rects(void* context, Rect* out) {
  M68Edition* e = m68_pres_edition_of(context);
  if (!m68_in_play(e)) return 0;
  m68_map_panel_rects(e, out);
  return 1;
}
int32_t m68_pres_panel_colours(void* context, uint32_t* colours) {
  return m68_map_panel_colours(m68_map_module(m68_pres_edition_of(context)), colours);
}

// idle_turn: the controller polls the Atari ST's idle input before the Amiga's; caption_style: the
// look of the window mode's panel captions.
PresentationOps m68_pres_record(const char* name, M68Edition* edition, uint8_t idle_turn, uint8_t caption_style) {
  return PresentationOps{
      .name = name,
      .available = m68_pres_available,
      .reset = m68_pres_reset,
      .on_window_event = m68_pres_on_window_event,
      .on_call = m68_pres_on_call,
      .invalidate = m68_pres_invalidate,
      .frame = m68_pres_frame,
      .follows_core_frames = m68_pres_follows_core_frames,
      .surface_with_damage = m68_pres_surface_with_damage,
      .surface = m68_pres_surface,
      .pointer_image = m68_pres_pointer_image,
      .picture = m68_pres_picture,
      .screen_kind = m68_pres_screen_kind,
      .keep_native_aspect = nullptr,
      .in_gameplay = m68_pres_in_gameplay,
      .context = edition,
      .input_target = edition->traits->screen_kind,
      .idle_turn = idle_turn,
      .wants_input = m68_pres_wants_input,
      .translate_input = m68_pres_translate_input,
      .poll_input = m68_pres_poll_input,
      .saves_open = m68_pres_saves_open,
      .saves_event = m68_pres_saves_event,
      .saves_wants_key = m68_pres_saves_wants_key,
      .saves_close = m68_pres_saves_close,
      .saves_stays = nullptr,
      .holds_input = m68_pres_holds_input,
      .own_screen_shown = m68_pres_own_screen_shown,
      .scene_in_window = 1,
      .caption_style = caption_style,
      .play_scene = m68_pres_play_scene,
      .play_scene_rect = m68_pres_play_scene_rect,
      .play_panel_rects = m68_pres_play_panel_rects,
      .panel_colours = m68_pres_panel_colours,
  };
}

const PresentationOps kAmigaOps = m68_pres_record("amiga", m68_edition(kM68EditionAmiga), 2, 1);
const PresentationOps kAtariStOps = m68_pres_record("atarist", m68_edition(kM68EditionAtariSt), 1, 2);

// A canvas that can be shown: it has pixels.
M68Canvas* shown_canvas(M68Edition* e) {
  M68Canvas* canvas = m68_scene_canvas(e, m68_core(e)->scene);
  return canvas != nullptr && canvas->pixels != nullptr ? canvas : nullptr;
}

}  // namespace

const PresentationOps* m68_presentation(int32_t edition) {
  if (edition == kM68EditionAmiga) return &kAmigaOps;
  if (edition == kM68EditionAtariSt) return &kAtariStOps;
  return nullptr;
}

int32_t m68_available(M68Edition* e, const char** reason) {
  M68Core* c = m68_core(e);
  if (reason != nullptr) *reason = c->status_text;
  return c->source != nullptr ? 1 : 0;
}

void m68_invalidate(M68Edition* e, const Rect* damage) {
  M68Core* c = m68_core(e);
  if (damage == nullptr) return;
  host_rect_union(&c->pending_damage, *damage);
}

Surface* m68_surface(M68Edition* e) {
  M68Canvas* canvas = shown_canvas(e);
  if (canvas != nullptr) {
    if (Surface* s = m68_canvas_surface(canvas)) return s;
  }
  return pres_windows_frame();
}

Surface* m68_surface_dirty(M68Edition* e, Rect* out) {
  M68Core* c = m68_core(e);
  Rect damage{0, 0, 0, 0};
  Surface* s = nullptr;
  M68Canvas* canvas = shown_canvas(e);
  if (canvas != nullptr) s = m68_canvas_surface_damage(canvas, &damage);
  if (s == nullptr) {
    // No picture of the scene's own: the game's screen and what the controller reported of it.
    s = pres_windows_frame();
    damage = c->pending_damage;
    c->pending_damage = Rect{0, 0, 0, 0};
  }
  if (c->scene_changed != 0 && s != nullptr) {
    damage = Rect{0, 0, s->width, s->height};
    c->scene_changed = 0;
  }
  if (out != nullptr) *out = damage;
  return s;
}

int32_t m68_picture(M68Edition* e, uint8_t** pixels, int32_t* width, int32_t* height, uint8_t* palette) {
  M68Canvas* canvas = shown_canvas(e);
  if (canvas == nullptr) return 0;
  const uint8_t* p = nullptr;
  const uint8_t* colours = nullptr;
  int32_t w = 0, h = 0;
  if (m68_canvas_pixels(canvas, &p, &w, &h, &colours) == 0) return 0;
  if (pixels != nullptr) *pixels = const_cast<uint8_t*>(p);
  if (width != nullptr) *width = w;
  if (height != nullptr) *height = h;
  if (palette != nullptr && colours != nullptr) std::memcpy(palette, colours, 768);
  return 1;
}

int32_t m68_pointer_image(M68Edition* e, PointerImage* out, int32_t* changed) {
  M68Core* c = m68_core(e);
  if (changed != nullptr) *changed = 0;
  if (shown_canvas(e) == nullptr) return 0;
  M68PointerOut pointer{};
  if (m68_pointer_get(e, &c->pointer, &pointer, changed) == 0) return 0;
  if (out != nullptr) {
    *out = PointerImage{const_cast<uint32_t*>(pointer.pixels), pointer.width, pointer.height, pointer.hot_x,
                        pointer.hot_y};
  }
  return 1;
}

uint8_t m68_scene_kind(M68Edition* e) { return m68_core(e)->scene != kM68SceneGame ? e->traits->screen_kind : 0; }
int32_t m68_in_play(M68Edition* e) { return m68_core(e)->phase.phase == 5 ? 1 : 0; }
