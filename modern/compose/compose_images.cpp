// The image step of every controller tick. It runs on the main thread between composes.
#include "modern/compose/compose_images.h"

#include "host/host_api.h"
#include "modern/compose/compose_change.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_thread.h"
#include "modern/pack/pack_routines.h"
#include "zoom/zoom_routines.h"

// Keeps a short list of awaited images without duplicates and decides on each tick whether images
// that became ready call for a redraw. compose_images_want fills the list and, once it is full,
// only raises the overflow flag; compose_images reads both from the shared record, requests the
// redraw and answers 1 when a repaint is due.
void compose_images_want(int32_t image) {
  ComposeImagesWanted& w = compose_self().images_wanted;
  for (int32_t i = 0; i < w.count; ++i)
    if (w.images[i] == image) return;
  if (w.count < kComposeWantedImages) {
    w.images[w.count++] = image;
  } else {
    w.overflow = 1;
  }
}

int32_t compose_images() {
  ComposeRecord& rec = compose_self();
  compose_change_tables_retry_due(1);
  if (rec.change_built_count != 0) {
    rec.change_built_count = 0;
    zoom_routines.zoom_verify_hold(12);
  }
  const bool built = rec.change_images_changed != 0;
  rec.change_images_changed = 0;
  // new_images() stands first so that the || cannot skip the call when built is already true.
  const bool fresh = pack_routines.new_images() != 0 || built;
  const bool on = compose_is_on() != 0;
  bool redraw = false;
  if (fresh && on) {
    rec.repaint_wanted = 1;
    compose_request_full("images");
    compose_thread().pixel_anim_cached = 0;
    redraw = true;
  }
  ComposeImagesWanted& w = rec.images_wanted;
  if (w.count > 0 || w.overflow != 0) {
    bool arrived = false, loading = false;
    for (int32_t i = 0; i < w.count; ++i) {
      if (pack_routines.image_reduced(w.images[i]) == 0) arrived = true;
      else loading = true;
    }
    const uint64_t now = host_clock_us();
    // While some awaited images still load, redraws for those that arrived are spaced by
    // kComposeImagesRedrawGapUs; once none is loading, the gap no longer applies.
    if (!redraw && (arrived || (w.overflow != 0 && fresh)) &&
        (!loading || now - rec.images_redraw_us > kComposeImagesRedrawGapUs))
      redraw = true;
    if (redraw) rec.images_redraw_us = now;
  }
  if (redraw && on) {
    rec.epoch += 1;
    w.count = 0;
    w.overflow = 0;
    zoom_routines.zoom_set_reason("zoom layer images");
    zoom_routines.zoom_request_redraw(0);
  }
  // repaint_wanted stays set until the mirror is valid and composing is on, so an early request is
  // kept for a later tick.
  if (rec.repaint_wanted != 0 && rec.mirror_valid != 0 && on) {
    rec.repaint_wanted = 0;
    return 1;
  }
  return 0;
}
