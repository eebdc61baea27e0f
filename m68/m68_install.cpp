// Fills the lower layers' table of the 68000-edition framework with what is built: the Amiga and
// Atari ST edition sources behind start-up's checks, the two presentations, their start-up, the
// controller's queries and the game phase tracker.
#include "m68/core/m68_core.h"
#include "m68/core/m68_phase.h"
#include "m68/core/m68_source.h"
#include "m68/m68_routines.h"
#include "m68/scenes/m68_map.h"
#include "host/host_api.h"

namespace {

// An edition number outside the two answers as an unavailable presentation.
M68Edition* edition(int32_t n) { return m68_edition(n); }

EditionSource* source_open(int32_t n, M68ReadRoutine read, void* user, char* reason, uint32_t reason_size) {
  M68Edition* e = edition(n);
  if (e == nullptr) return m68_unset_source_open(n, read, user, reason, reason_size);
  return m68_source_open(e, read, user, reason, reason_size);
}

const char* status_text(int32_t n) {
  M68Edition* e = edition(n);
  return e != nullptr ? m68_status_text(e) : m68_unset_status_text(n);
}
int32_t current_scene(int32_t n) { return edition(n) != nullptr ? m68_current_scene(edition(n)) : 0; }

// Start-up's form: 0 initialised, -1 with the status text saying why.
int32_t init(int32_t n, M68ReadRoutine read, void* source) {
  return edition(n) != nullptr && m68_init(edition(n), read, source) != 0 ? 0 : -1;
}
int32_t available(int32_t n, const char** message) {
  return edition(n) != nullptr ? m68_available(edition(n), message) : m68_unset_available(n, message);
}
// The map scene of an edition while it shows scene 5, else null.
M68MapModule* shown_map(int32_t n) {
  M68Edition* e = edition(n);
  return e != nullptr && m68_current_scene(e) == kM68SceneMap ? m68_map_module(e) : nullptr;
}
int32_t map_shown(int32_t n) { return shown_map(n) != nullptr ? 1 : 0; }
int32_t map_zoom(int32_t n, int32_t level, int32_t anchored, int32_t x, int32_t y, char* message) {
  if (message != nullptr) message[0] = 0;
  M68MapModule* m = shown_map(n);
  if (m == nullptr) return 0;
  m68_map_zoom(m, level, anchored, x, y);
  return 1;
}
int32_t map_point_in_view(int32_t n, int32_t x, int32_t y) { return m68_map_point_in_view(shown_map(n), x, y); }
int32_t panel_colours(int32_t n, uint32_t* out) { return m68_map_panel_colours(m68_map_module(edition(n)), out); }
// The caption's glyph mask: 1 where the label's text is.
int32_t render_label(int32_t n, const char* text, int32_t w, int32_t h, uint8_t* pixels, int32_t capacity, uint32_t,
                     int32_t* width_out) {
  if (width_out != nullptr) *width_out = 0;
  if (pixels == nullptr || w < 1 || h < 1 || w > 1024 || h > 64 || capacity < w * h) return 0;
  auto* picture = static_cast<uint32_t*>(host_calloc(static_cast<uint32_t>(4 * w * h)));
  const int32_t drawn = m68_render_label(m68_map_module(edition(n)), text, 1, 0, picture, w, h, width_out);
  if (drawn != 0)
    for (int32_t i = 0; i < w * h; ++i) pixels[i] = picture[i] != 0 ? 1 : 0;
  host_free(picture);
  return drawn;
}
const char* st_note() { return m68_st_status_text(m68_edition(kM68EditionAtariSt)); }

}  // namespace

void m68_install_routines() {
  M68Routines& r = m68_routines;
  r.source_open = source_open;
  r.m68_source_close = m68_source_close;
  r.m68_st_source_status = m68_st_source_status;
  r.presentation = m68_presentation;
  r.status_text = status_text;
  r.current_scene = current_scene;
  r.init = init;
  r.available = available;
  r.m68_st_status_text = st_note;
  r.phase_reset = m68_phase_reset;
  r.phase_on_call = m68_phase_on_call;
  r.phase_on_message = m68_phase_on_message;
  r.map_shown = map_shown;
  r.map_zoom = map_zoom;
  r.map_point_in_view = map_point_in_view;
  r.map_panel_colours = panel_colours;
  r.render_label = render_label;
}
