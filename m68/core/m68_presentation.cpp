// The two presentation records ("amiga", "atarist"): one set of slots forwarding to the core with
// the edition's record, and the slots the controller reads of the shown scene.
#include <cstring>

#include "m68/core/m68_core.h"
#include "m68/core/m68_transitions.h"
#include "present/pres_controller.h"

namespace {

template <int32_t N>
struct Slots {
  static M68Edition* e() { return m68_edition(N); }
  static int32_t available(const char** reason) { return m68_available(e(), reason); }
  static void reset() { m68_reset(e()); }
  static void on_window_event(const WindowEvent* event) { m68_on_message(e(), event); }
  static void on_call(const CallEvent* event) { m68_on_call(e(), event); }
  static void invalidate(const uint8_t*, int32_t, int32_t, const uint8_t*, const Rect* damage) {
    m68_invalidate(e(), damage);
  }
  static void frame(uint64_t virtual_us) { m68_frame(e(), virtual_us); }
  static int32_t follows_core_frames() { return 0; }
  static Surface* surface_with_damage(Rect* damage) { return m68_surface_dirty(e(), damage); }
  static Surface* surface() { return m68_surface(e()); }
  static int32_t pointer_image(PointerImage* out, int32_t* changed) { return m68_pointer_image(e(), out, changed); }
  static int32_t picture(uint8_t** pixels, int32_t* width, int32_t* height, uint8_t* palette) {
    return m68_picture(e(), pixels, width, height, palette);
  }
  static uint8_t screen_kind() { return m68_scene_kind(e()); }
  static int32_t in_gameplay() { return m68_in_play(e()); }
  static constexpr PresentationOps ops(const char* name) {
    return PresentationOps{
        .name = name,
        .available = available,
        .reset = reset,
        .on_window_event = on_window_event,
        .on_call = on_call,
        .invalidate = invalidate,
        .frame = frame,
        .follows_core_frames = follows_core_frames,
        .surface_with_damage = surface_with_damage,
        .surface = surface,
        .pointer_image = pointer_image,
        .picture = picture,
        .screen_kind = screen_kind,
        .keep_native_aspect = nullptr,
        .in_gameplay = in_gameplay,
    };
  }
};

const PresentationOps kAmigaOps = Slots<kM68EditionAmiga>::ops("amiga");
const PresentationOps kAtariStOps = Slots<kM68EditionAtariSt>::ops("atarist");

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
