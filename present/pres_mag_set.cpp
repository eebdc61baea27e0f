// The magnifier set of a frame, its settling against the zoom layer and its taking effect, the
// popup and tool snapshot, and the full-resolution caches' upkeep, due rule and tile compare.
#include "present/pres_mag_set.h"

#include <algorithm>
#include <cstring>

#include "host/host_api.h"
#include "m68/m68_routines.h"
#include "modern/modern_routines.h"
#include "present/core_reentry.h"
#include "present/core_snapshot.h"
#include "present/diag/present_trace.h"
#include "present/diag/speed_log.h"
#include "present/pres_controller.h"
#include "present/pres_layout.h"
#include "present/pres_siblings.h"
#include "zoom/zoom_routines.h"

// Works out which parts of the picture are magnified, popups as one group and up to two tool
// areas, and keeps the caches that go with them. pres_mag_set_compute builds a candidate set,
// pres_mag_settle compares its popup with the one in force and with the zoom layer, and
// pres_mag_apply makes the set current and collects the area to redraw. The rectangles come from
// the layers, from a snapshot of the game screen or from the presentation. The caches keep a copy
// of their source, so that later changes can be found tile by tile.
PresMagState pres_mag{};

namespace {

constexpr uint64_t kMsSnapshotUs = 8000;
constexpr uint64_t kMsSettleUs = 300000;
constexpr uint64_t kMsInputRecentUs = 600000;
constexpr uint64_t kMsRecomposeGapUs = 150000;
constexpr uint64_t kMsRecomposeTimes = 6;
constexpr int32_t kMsToolsExtendBit = 256;
// Has to be at least kPresMagPopupsMax, because the snapshot's popups are copied into an array of
// this length.
constexpr int32_t kMsPopupsConsidered = 32;

bool ms_host_frame() {
  const PresController& c = pres_ctl;
  return c.host_pixels != nullptr && c.host_w > 0 && c.host_h > 0;
}

bool ms_scaled() { return pres_ctl.popup_scale > 1 || pres_ctl.tool_scale > 1; }

bool ms_same(const Rect& a, const Rect& b) { return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1; }

// Right and bottom edges are exclusive, so 0..10 and 10..20 only touch and do not meet. An empty
// rectangle meets nothing.
bool ms_meets(const Rect& a, const Rect& b) {
  return !host_rect_empty(&a) && !host_rect_empty(&b) && a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

bool ms_contains(const Rect& outer, const Rect& inner) {
  return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

Rect ms_source(const Magnifier& m) { return Rect{m.src_x0, m.src_y0, m.src_x1, m.src_y1}; }
Rect ms_output(const Magnifier& m) { return Rect{m.mag_x0, m.mag_y0, m.mag_x1, m.mag_y1}; }

// Factor 1 stands for off; the code below treats a magnifier as active only above 1.
Magnifier ms_off() {
  Magnifier m{};
  m.factor = 1;
  return m;
}


// A game-screen rectangle mapped outward into the client.
Rect ms_client(const Rect& r) {
  Rect out{0, 0, 0, 0};
  if (host_rect_empty(&r)) return out;
  // Uses the layout's view, so a layout has to be ready before any rectangle is mapped.
  pres_view_map_rect_out(&pres_ctl.view, &r, &out);
  return out;
}

void ms_snapshot_clear() { pres_mag.snapshot = PresMagSnapshot{}; }

// Asks only for the kinds of rectangle whose scale is above 1 and leaves the others empty.
void ms_snapshot_take() {
  PresMagSnapshot& s = pres_mag.snapshot;
  const PresController& c = pres_ctl;
  s.popup_count = 0;
  s.cover_count = 0;
  if (c.popup_scale > 1) {
    int32_t covers = 0;
    const int32_t n = modern_routines.compose_popup_rects(c.active_kind, s.popups, kPresMagPopupsMax, s.covers,
                                                          kPresMagCoversMax, &covers);
    // The counts come from another module and later bound copies and loops over fixed arrays,
    // hence the clamps.
    s.popup_count = std::clamp(n, 0, kPresMagPopupsMax);
    s.cover_count = std::clamp(covers, 0, kPresMagCoversMax);
  }
  s.tools[0] = s.tools[1] = Rect{0, 0, 0, 0};
  if (c.tool_scale > 1) modern_routines.compose_tool_rects(s.tools);
  Rect16 tracked{};
  int32_t kind = 0;
  // Only the yes or no is kept; the rectangle and kind are there because the call fills them in.
  s.tracking = core_tracking_rect(&tracked, &kind) != 0 ? 1 : 0;
}

// Runs past the capacity join the last one, which then reaches their bounding box.
void ms_run_add(Rect* runs, int32_t* n, int32_t capacity, const Rect& r) {
  if (capacity <= 0) return;
  if (*n < capacity) {
    runs[(*n)++] = r;
    return;
  }
  // The grown run may take in unchanged tiles, but no changed tile is lost.
  host_rect_union(&runs[capacity - 1], r);
}

void ms_invalidate_if(PresMagCache* c, bool changed) {
  if (changed) pres_mag_cache_invalidate(c);
}

}  // namespace

// ---- the set

void pres_mag_set_compute(MagnifierSet* set) {
  const PresController& c = pres_ctl;
  *set = MagnifierSet{};
  // The set is complete and switched off from here on, so an early return hands back a valid
  // result that makes earlier magnifiers go away once it is applied.
  set->popup = ms_off();
  set->tools.a = ms_off();
  set->tools.b = ms_off();
  if (!ms_scaled() || !ms_host_frame() || !c.layout_ready || !pres_one_to_one_active()) return;

  const bool layers = modern_routines.compose_layers_on() != 0;
  const bool game_screen = pres_game_screen_presented() != 0;
  const PresentationOps* shown = pres_record_in_force();

  // Tool rectangles (game screen), b perhaps reaching down to the frame's bottom.
  Rect tools[2] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
  bool b_to_bottom = false;
  if (c.tool_scale > 1) {
    if (layers) {
      // The layers say through a bit of the answer whether the second rectangle runs to the
      // bottom; the presentation's own panels below always do.
      b_to_bottom = (modern_routines.compose_layers_tool_rects(tools) & kMsToolsExtendBit) != 0;
    } else if (game_screen) {
      tools[0] = pres_mag.snapshot.tools[0];
      tools[1] = pres_mag.snapshot.tools[1];
    } else if (shown != nullptr && shown->play_panel_rects != nullptr && !pres_68k_window_mode() &&
               shown->play_panel_rects(shown->context, tools)) {
      b_to_bottom = true;
    }
  }

  // Popup rectangles and covers; the layers may give more popups than the set holds, and all of
  // them count as seen.
  Rect popups[kMsPopupsConsidered];
  Rect covers[kPresMagCoversMax];
  int32_t popup_count = 0, cover_count = 0;
  if (layers) {
    popup_count = modern_routines.compose_layers_popup_rects(popups, kMsPopupsConsidered, covers,
                                                             kPresMagCoversMax, &cover_count);
  } else if (game_screen) {
    const PresMagSnapshot& s = pres_mag.snapshot;
    popup_count = s.popup_count;
    std::copy(s.popups, s.popups + s.popup_count, popups);
    cover_count = s.cover_count;
    std::copy(s.covers, s.covers + s.cover_count, covers);
  } else if (shown != nullptr && shown->play_scene_rect != nullptr) {
    Rect scene{};
    // Only the answer 2 makes the scene a popup; any other leaves the list empty.
    if (shown->play_scene_rect(shown->context, &scene) == 2) {
      popups[0] = scene;
      popup_count = 1;
    }
  }
  popup_count = std::clamp(popup_count, 0, kMsPopupsConsidered);
  cover_count = std::clamp(cover_count, 0, kPresMagCoversMax);

  Rect joined{0, 0, 0, 0};
  int32_t ax = 0, ay = 0;
  if (c.popup_scale > 1) {
    for (int32_t i = 0; i < popup_count; ++i) {
      const Rect r = ms_client(popups[i]);
      if (host_rect_empty(&r)) continue;
      // The first popup that isn't empty gives the anchor, its centre: 100..300 gives 200. The
      // later ones widen the joined area but don't move the anchor.
      if (set->popups_seen++ == 0) {
        ax = r.x0 + (r.x1 - r.x0) / 2;
        ay = r.y0 + (r.y1 - r.y0) / 2;
      }
      host_rect_union(&joined, r);
      // Only the stored list is capped. The popups past the cap still count as seen and are part
      // of the joined area.
      if (set->popup_rect_count < kPresMagPopupsMax) set->popup_rects[set->popup_rect_count++] = r;
    }
  }
  pres_mag_setup(&set->popup, set->popups_seen > 0 ? &joined : nullptr, ax, ay, c.host_w, c.host_h, c.popup_scale);
  // Without a popup magnifier the list is dropped, so popups that move unmagnified don't make two
  // sets differ.
  if (set->popup.factor <= 1) set->popup_rect_count = 0;

  if (c.tool_scale > 1 && (!host_rect_empty(&tools[0]) || !host_rect_empty(&tools[1]))) {
    const Rect a = ms_client(tools[0]);
    Rect b = ms_client(tools[1]);
    // Done after the mapping, because the frame's bottom is a client coordinate.
    if (b_to_bottom && !host_rect_empty(&b) && b.y1 < c.host_h) b.y1 = c.host_h;
    pres_mag_pair_setup(&set->tools, &a, &b, c.host_w, c.host_h, c.tool_scale);
  }

  const Magnifier* active[3] = {&set->popup, &set->tools.a, &set->tools.b};
  bool any = false;
  for (const Magnifier* m : active) any = any || m->factor > 1;
  if (!any) return;
  for (int32_t i = 0; i < cover_count && set->mask_count < kPresMaskMax; ++i) {
    const Rect r = ms_client(covers[i]);
    bool over = false;
    // A cover is kept as a mask only if it meets the output of an active magnifier; elsewhere
    // there is nothing to hold back.
    for (const Magnifier* m : active) over = over || (m->factor > 1 && ms_meets(r, ms_output(*m)));
    if (over) set->masks[set->mask_count++] = r;
  }
}

int32_t pres_mag_set_differs(const MagnifierSet* a, const MagnifierSet* b) {
  if (pres_mag_differs(&a->popup, &b->popup) || pres_mag_differs(&a->tools.a, &b->tools.a) ||
      pres_mag_differs(&a->tools.b, &b->tools.b)) {
    return 1;
  }
  // The counts are compared before the loops, so that an index taken from one set is valid in the
  // other.
  if (a->mask_count != b->mask_count || a->popup_rect_count != b->popup_rect_count) return 1;
  for (int32_t i = 0; i < a->mask_count; ++i) {
    if (!ms_same(a->masks[i], b->masks[i])) return 1;
  }
  for (int32_t i = 0; i < a->popup_rect_count; ++i) {
    if (!ms_same(a->popup_rects[i], b->popup_rects[i])) return 1;
  }
  return 0;
}

// Answers 1 when the zoom layer has moved on in a way that suits the new popup, -1 while it is
// worth waiting for that, and 0 when there is nothing to wait for or the wait is over.
int32_t pres_mag_settle(const MagnifierSet* next) {
  PresMagState& st = pres_mag;
  const Magnifier& now = pres_mag_set.popup;
  Rect zoom{0, 0, 0, 0};
  int32_t generation = 0;
  const int32_t answer = zoom_routines.layer_rect_for(&zoom, &generation);
  if (!pres_mag_differs(&next->popup, &now)) {
    // While the popup stays the same the mark follows the layer's generation, so a later change is
    // measured from the last quiet moment.
    st.zoom_mark = generation;
    st.settle_start = 0;
    st.scale_changed = 0;
    return 0;
  }
  if (answer == 0 || st.scale_changed) return 0;
  // Joins the old and new source areas; a zoom layer that touches neither has no part in the
  // change.
  Rect d{0, 0, 0, 0};
  if (next->popup.factor > 1) host_rect_union(&d, ms_source(next->popup));
  if (now.factor > 1) host_rect_union(&d, ms_source(now));
  if (!ms_meets(d, zoom)) return 0;
  if (generation != st.zoom_mark && (answer & 2) != 0) {
    // A newer layer is accepted when no popup was magnified before, when the new source area
    // contains the old one, or when the layer's answer carries its bit 4.
    if (now.factor < 2 || (next->popup.factor > 1 && ms_contains(ms_source(next->popup), ms_source(now))) ||
        (answer & 4) != 0) {
      return 1;
    }
  }
  if (pres_ctl.own_clock) {
    const uint64_t t = host_clock_us();
    if (st.settle_start == 0) st.settle_start = t == 0 ? 1 : t;
    // A wait that starts at 1000000 answers -1 up to 1299999 and 0 from 1300000 on, so a layer
    // that never comes can't block the popup for good.
    return t - st.settle_start < kMsSettleUs ? -1 : 0;
  }
  return 0;
}

void pres_mag_apply(const MagnifierSet* next) {
  PresMagState& st = pres_mag;
  MagnifierSet& cur = pres_mag_set;
  const Magnifier* olds[3] = {&cur.popup, &cur.tools.a, &cur.tools.b};
  const Magnifier* news[3] = {&next->popup, &next->tools.a, &next->tools.b};
  for (int32_t i = 0; i < 3; ++i) {
    // The old output is added as well as the new one, so that the place a magnifier leaves is
    // drawn again.
    if (olds[i]->factor > 1) host_rect_union(&st.popup_redraw, ms_output(*olds[i]));
    if (news[i]->factor > 1) host_rect_union(&st.popup_redraw, ms_output(*news[i]));
    // The popup's cache goes with every new set; a tool's only with its own magnifier.
    ms_invalidate_if(&st.caches[i], i == kPresMagCachePopup || pres_mag_differs(olds[i], news[i]));
  }
  // Has to come after the loop: olds points into cur, and copying earlier would make each old
  // magnifier equal to its new one.
  cur = *next;
  int32_t generation = 0;
  // Only the generation is wanted here; it becomes the mark that pres_mag_settle measures the next
  // change against.
  zoom_routines.layer_rect_for(nullptr, &generation);
  st.zoom_mark = generation;
  st.settle_start = 0;
  st.scale_changed = 0;

  const bool tools = cur.tools.a.factor > 1 || cur.tools.b.factor > 1;
  if (speed_log_on()) {
    speed_log_pop(cur.popup.factor, cur.popup_rect_count, ms_source(cur.popup), ms_output(cur.popup));
    if (tools) {
      speed_log_pop(-1, cur.tools.a.factor, ms_source(cur.tools.a), ms_output(cur.tools.a));
      speed_log_pop(-2, cur.tools.b.factor, ms_source(cur.tools.b), ms_output(cur.tools.b));
    }
  }
  if (present_trace_on()) {
    present_trace_event("pop", cur.popup.factor, cur.popup.mag_x0, cur.popup.mag_y0, cur.popups_seen);
    if (tools) {
      present_trace_event("tool", cur.tools.a.factor, cur.tools.a.mag_x1, cur.tools.b.factor, cur.tools.b.mag_y1);
    }
  }
}

// Lets the next popup change through without a wait. pres_mag_apply clears the mark, and so does a
// settle that finds the popup unchanged.
void pres_mag_mark_changed() { pres_mag.scale_changed = 1; }

// ---- the snapshot

void pres_mag_snapshot(int32_t limited) {
  PresMagSnapshot& s = pres_mag.snapshot;
  // With layers on the rectangles are asked for directly, so a snapshot is kept only for the game
  // screen in 1:1; anything else clears it so that no old rectangles remain.
  if (!ms_scaled() || !ms_host_frame() || !pres_one_to_one_active() || pres_layers_on() ||
      !pres_game_screen_presented()) {
    ms_snapshot_clear();
    return;
  }
  const uint64_t now = host_clock_us();
  // A limited call within 8 ms keeps the last snapshot: taken at 20000, it stands until 27999. A
  // time of 0 means none was taken, which is why a clock reading of 0 is stored as 1.
  if (limited && s.taken_us != 0 && now - s.taken_us < kMsSnapshotUs) return;
  s.taken_us = now == 0 ? 1 : now;
  ms_snapshot_take();
}

void pres_mag_snapshot_now() {
  // Cleared first, so that if the guard can't be entered below, the next limited call takes a
  // snapshot instead of being turned away.
  pres_mag.snapshot.taken_us = 0;
  // A guard that is already held is used as it is; entering and leaving here would end the
  // caller's hold.
  if (core_reentry_held()) {
    pres_mag_snapshot(0);
    return;
  }
  if (!core_reentry_enter(0, 0)) return;
  pres_mag_snapshot(0);
  core_reentry_leave();
}

// ---- the full-resolution caches

void pres_mag_cache_invalidate(PresMagCache* c) {
  // The buffers stay allocated; only their contents stop counting, and the pending area goes with
  // them.
  c->valid.store(0, std::memory_order_release);
  c->pending = Rect{0, 0, 0, 0};
}

int32_t pres_mag_cache_size(PresMagCache* c, int32_t width, int32_t height) {
  // A matching size returns at once and leaves the contents valid. Any other size, 0 x 0 included,
  // frees both buffers and invalidates the cache.
  if (c->pixels != nullptr && c->source != nullptr && c->width == width && c->height == height) return 1;
  host_free(c->pixels);
  host_free(c->source);
  c->pixels = c->source = nullptr;
  c->width = c->height = 0;
  pres_mag_cache_invalidate(c);
  if (width <= 0 || height <= 0) return 0;
  const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * sizeof(uint32_t);
  c->pixels = static_cast<uint32_t*>(host_calloc(bytes));
  c->source = static_cast<uint32_t*>(host_calloc(bytes));
  // The cache has both buffers or none. The size is stored only after success, so a failed call
  // leaves 0 x 0 and the next one tries again.
  if (c->pixels == nullptr || c->source == nullptr) {
    host_free(c->pixels);
    host_free(c->source);
    c->pixels = c->source = nullptr;
    return 0;
  }
  c->width = width;
  c->height = height;
  return 1;
}

void pres_mag_caches_free() {
  for (PresMagCache& c : pres_mag.caches) {
    // A size of 0 x 0 is the way to free the buffers.
    pres_mag_cache_size(&c, 0, 0);
    pres_scaler_reset(&c.scaler);
    c.last_us = c.took_us = 0;
  }
}

void pres_mag_state_clear() {
  PresMagState& st = pres_mag;
  pres_mag_caches_free();
  for (PresMagCache& c : st.caches) {
    c.view = ViewMapping{};
    pres_mag_cache_invalidate(&c);
  }
  st.popup_redraw = Rect{0, 0, 0, 0};
  st.settle_start = 0;
  st.zoom_mark = 0;
  st.scale_changed = 0;
  st.snapshot = PresMagSnapshot{};
}

// Always due without the own clock and within 600 ms of the last input. Otherwise the gap has to
// reach both limits.
int32_t pres_mag_cache_due(const PresMagCache* c, uint64_t now_us) {
  const PresController& ctl = pres_ctl;
  if (!ctl.own_clock) return 1;
  if (ctl.last_input_us != 0 && now_us - ctl.last_input_us < kMsInputRecentUs) return 1;
  const uint64_t since = now_us - c->last_us;
  // The second limit grows with the cost: a recompose that took 40 ms waits 240 ms, while one that
  // took 10 ms falls under the 150 ms minimum.
  return since >= kMsRecomposeGapUs && since >= kMsRecomposeTimes * c->took_us ? 1 : 0;
}

// Compares the new source with the cache's copy and returns the changed parts as rectangles. Both
// are read with the cache's width as stride, so the caller's source must have the same width.
int32_t pres_mag_cache_runs(const PresMagCache* c, const uint32_t* source, const Rect* s, Rect* runs,
                            int32_t capacity) {
  Rect area = *s;
  host_rect_clip(&area, c->width, c->height);
  if (host_rect_empty(&area) || c->source == nullptr || source == nullptr) return 0;
  const int64_t stride = c->width;
  int32_t n = 0;
  // Tiles lie on a fixed grid and are trimmed to the area. If a tile were 16 pixels, an area
  // starting at 20 would begin with the tile at 16 and compare from 20 on.
  for (int32_t ty = area.y0 / kPresMagTile * kPresMagTile; ty < area.y1; ty += kPresMagTile) {
    const int32_t y0 = std::max(ty, area.y0), y1 = std::min(ty + kPresMagTile, area.y1);
    int32_t run_x0 = -1, run_x1 = -1;
    for (int32_t tx = area.x0 / kPresMagTile * kPresMagTile; tx < area.x1; tx += kPresMagTile) {
      const int32_t x0 = std::max(tx, area.x0), x1 = std::min(tx + kPresMagTile, area.x1);
      const size_t span = static_cast<size_t>(x1 - x0) * sizeof(uint32_t);
      bool changed = false;
      // Stops at the first row that differs, so an unchanged tile costs the most.
      for (int32_t y = y0; y < y1 && !changed; ++y) {
        const int64_t i = int64_t{y} * stride + x0;
        changed = std::memcmp(c->source + i, source + i, span) != 0;
      }
      if (changed) {
        // Changed neighbours in a tile row grow into one run, which an unchanged tile closes.
        if (run_x0 < 0) run_x0 = x0;
        run_x1 = x1;
        continue;
      }
      if (run_x0 >= 0) ms_run_add(runs, &n, capacity, Rect{run_x0, y0, run_x1, y1});
      run_x0 = -1;
    }
    // Closes a run that reaches the right edge, where no unchanged tile follows to do it.
    if (run_x0 >= 0) ms_run_add(runs, &n, capacity, Rect{run_x0, y0, run_x1, y1});
  }
  return n;
}
