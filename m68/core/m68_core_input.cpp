// What the core gives the input translation: events prepared for a scene's input entry, the shown
// menu list and its highlight, and the marks of a skipped intro or Birth story.
#include "host/host_input.h"
#include "m68/core/m68_core.h"

namespace {

bool pointer_kind(uint16_t kind) { return kind >= kInputMouseMove && kind <= kInputRightUp; }
bool press(uint16_t kind) { return kind == kInputLeftDown || kind == kInputRightDown; }

}  // namespace

int32_t m68_scene_event(M68Edition* e, int32_t n, const InputEvent* in, InputEvent* out) {
  if (in == nullptr || out == nullptr) return 0;
  M68Core* c = m68_core(e);
  *out = *in;
  if (!pointer_kind(in->kind)) return 1;
  if (in->target == e->traits->screen_kind && n == c->scene) {
    M68Canvas* canvas = m68_scene_canvas(e, n);
    if (canvas == nullptr) return press(in->kind) ? 0 : 1;
    if (m68_canvas_point_to_local(canvas, &out->x, &out->y) != 0) return 1;
    if (!press(in->kind)) return 1;
    // The dialog replica takes a press beside its own box or list (it closes them).
    const M68Screen& replica = m68_screen(c, kM68SceneDialogReplica);
    const bool own = (replica.box_open != nullptr && replica.box_open(c->states[kM68SceneDialogReplica]) != 0) ||
                     (replica.list_open != nullptr && replica.list_open(c->states[kM68SceneDialogReplica]) != 0);
    return n == kM68SceneDialogReplica && own ? 1 : 0;
  }
  if (press(in->kind)) return 0;
  out->target = 0;
  out->character = 1;
  return 1;
}

M68MenuList* m68_scene_menu_list(M68Edition* e) {
  M68Core* c = m68_core(e);
  if (c->scene == kM68SceneTitleMenu) return &c->title_list;
  const M68Screen& setup = m68_screen(c, kM68SceneSetup);
  return c->scene == kM68SceneSetup && setup.menu_list != nullptr ? setup.menu_list(c->states[kM68SceneSetup])
                                                                  : nullptr;
}

void m68_list_highlight(M68Edition* e, int32_t item) {
  M68Core* c = m68_core(e);
  if (c->scene == kM68SceneTitleMenu) {
    c->title_highlight = item;
  } else if (c->scene == kM68SceneSetup) {
    ++c->phase.change_counter;
    c->phase.setup.setup_highlight = item;
  }
}

int32_t m68_list_current(M68Edition* e) {
  M68Core* c = m68_core(e);
  return c->scene == kM68SceneTitleMenu ? c->title_highlight : c->phase.setup.setup_highlight;
}

void m68_story_skip_mark(M68Edition* e) {
  M68Core* c = m68_core(e);
  if (c->scene == kM68SceneIntro) c->intro_skipped = 1;
  if (c->scene == kM68SceneBirth) c->birth_skipped = 1;
}

GamePhaseRecord* m68_phase_record(M68Edition* e) { return &m68_core(e)->phase; }
