// Which presented frames popup and tool scaling may work on, and the popup factor of the
// presentations that magnify their popups themselves through the layout.
#include "m68/m68_routines.h"
#include "modern/modern_routines.h"
#include "present/pres_controller.h"
#include "present/pres_layout.h"
#include "present/pres_ops.h"
#include "present/pres_siblings.h"
#include "present/pres_surface.h"

namespace {

// Decides from the active style's record whether the game's screen is being presented and by what
// factor a style magnifies its own popups. Both answers read the screen kind through this helper,
// where a missing slot counts as kind 0.
int32_t ps_screen_kind(const PresentationOps* ops) {
  return ops->screen_kind != nullptr ? ops->screen_kind(ops->context) : 0;
}

}  // namespace

int32_t pres_game_screen_presented() {
  const PresController& c = pres_ctl;
  const PresentationOps* ops = pres_ops(c.active_kind);
  if (ops == nullptr) return 0;
  if (ops->shows_game_windows) {
    return ops->follows_core_frames != nullptr && ops->follows_core_frames(ops->context) != 0 &&
                   ps_screen_kind(ops) == 0 && modern_routines.startup_active() == 0
               ? 1
               : 0;
  }
  if (ops->redraws_game_screen) {
    const int32_t kind = ps_screen_kind(ops);
    if (kind != 0 && kind != 2) return 0;
    const Surface* s = ops->surface != nullptr ? ops->surface(ops->context) : nullptr;
    const Surface& w = c.windows_surface;
    // Sizes must match exactly, and a windows surface without a size never matches, so an unset
    // one cannot pass as equal.
    return s != nullptr && w.width > 0 && w.height > 0 && s->width == w.width && s->height == w.height ? 1 : 0;
  }
  return 0;
}

int32_t pres_popup_factor() {
  const PresController& c = pres_ctl;
  if (c.popup_scale <= 1 || !pres_one_to_one_active() || pres_layers_on()) return 1;
  const PresentationOps* ops = pres_ops(c.active_kind);
  if (ops == nullptr) return 1;
  if (ops->own_popup_screen != 0) return ps_screen_kind(ops) == ops->own_popup_screen ? c.popup_scale : 1;
  // Reached only when the style names no popup screen of its own. A scene answer of 2, a picture
  // in the backdrop, leaves the factor at 1.
  if (ops->play_scene_rect != nullptr) {
    Rect scene{};
    return ops->play_scene_rect(ops->context, &scene) == 1 ? c.popup_scale : 1;
  }
  return 1;
}
