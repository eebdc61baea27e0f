// Text rectangle intake, the row tracker that attributes changed pixels to recorded text
// rectangles, and its flush into forget regions (a line's full width with a small margin where
// only text changed in another window than the main one).
#include "modern/compose/compose_text.h"

#include <algorithm>
#include <cstring>

#include "modern/compose/compose_forget.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_tag.h"
#include "modern/pack/pack_routines.h"

namespace {

// Turns text changes into forget regions in two ways. compose_text_rects_intake adds the
// rectangles the pack hands over, clipped to the mirror, or requests a full recompose when the
// count comes back negative. The other way runs through a caller's tracker: compose_text_track_row
// gathers changed pixels per recorded rectangle, and compose_text_track_flush then adds one region
// for each. The tracker must start active; once a row call clears that, later rows are ignored and
// the flush answers 0.
uint32_t at(const uint32_t* plane, int64_t i) { return plane != nullptr ? plane[i] : 0; }

bool inside(const Rect& a, const Rect& b) { return a.x0 >= b.x0 && a.y0 >= b.y0 && a.x1 <= b.x1 && a.y1 <= b.y1; }

bool main_window(int32_t index) { return std::strcmp(pack_routines.text_region_text(index), kTextMainWindow) == 0; }

}  // namespace

void compose_text_rects_intake() {
  ComposeRecord& rec = compose_self();
  Rect rects[kTextIntakeMax];
  const int32_t n = pack_routines.text_rects_take(rects, kTextIntakeMax);
  if (n < 0) {
    compose_request_full("windows");
    rec.full_reason_code = 2;
    rec.layout_dirty = 1;
    return;
  }
  if (n == 0) return;
  for (int32_t i = 0; i < n; ++i) {
    Rect r = rects[i];
    host_rect_clip(&r, rec.mirror_width, rec.mirror_height);
    compose_region_add(&rec.regions, r, kTextMargin);
  }
  rec.regions_pending = 1;
  rec.full_reason_code = 3;
  rec.layout_dirty = 1;
}

void compose_text_track_row(ComposeTextTracker* tr, int32_t x, int32_t y, int64_t start, int32_t count,
                            const uint8_t* pixels, const uint32_t* tags, const uint32_t* tags1) {
  ComposeRecord& rec = compose_self();
  for (int32_t i = 0; i < count && tr->active != 0; ++i) {
    const int64_t k = start + i;
    const uint32_t n0 = at(tags, k), n1 = at(tags1, k);
    const uint32_t o0 = at(rec.mirror_tags, k), o1 = at(rec.mirror_tags_aux, k);
    if (pixels[k] == rec.mirror_pixels[k] && n0 == o0 && n1 == o1) continue;
    // Changed pixel 16,385 ends the tracking for good, so the flush adds nothing and answers 0. A
    // ninth distinct rectangle does the same below.
    if (++tr->pixels > kTextPixelsMax) {
      tr->active = 0;
      return;
    }
    const int32_t index = pack_routines.text_region_at(x + i, y);
    int32_t e = 0;
    while (e < tr->count && tr->regions[e].index != index) ++e;
    if (e == tr->count) {
      if (tr->count == kTextRegionsMax) {
        tr->active = 0;
        return;
      }
      tr->regions[tr->count++] = ComposeTextRegion{index, Rect{0, 0, 0, 0}, 1, 0, 1};
    }
    ComposeTextRegion& g = tr->regions[e];
    host_rect_extend(&g.changed, x + i, y, x + i + 1, y + 1);
    const uint32_t k_n0 = compose_tag_kind(n0), k_n1 = compose_tag_kind(n1);
    const uint32_t k_o0 = compose_tag_kind(o0), k_o1 = compose_tag_kind(o1);
    if (n0 == o0 && n1 == o1) {
      if (k_n0 >= 6 || k_n1 >= 6) {
        g.plain = 0;
      } else {
        // Same tags but another pixel: bit 1 needs a kind 3 tag on plane 0 with plane 1 empty or
        // also kind 3; anything else sets bit 2.
        g.bits |= k_n0 == 3 && (n1 == 0 || k_n1 == 3) ? 1 : 2;
      }
    } else if (std::max({k_n0, k_n1, k_o0, k_o1}) >= 3) {
      g.plain = 0;
    } else {
      g.bits |= 2;
    }
    if (std::max({k_n0, k_n1, k_o0, k_o1}) < 5) {
      // State 0 is final: once a kind of 5 or more has taken part, later glyph pixels cannot raise
      // the region to 2.
      if ((k_n0 == 3 || k_n1 == 3 || k_o0 == 3 || k_o1 == 3 || k_o1 == 4) && g.state != 0) g.state = 2;
    } else {
      g.state = 0;
    }
  }
}

int32_t compose_text_track_flush(ComposeTextTracker* tr) {
  ComposeRecord& self = compose_self();
  if (tr->active == 0 || tr->count == 0) return 0;
  // The regions are collected first and added only after every one has passed, so a return of 0
  // leaves the record's regions untouched.
  ForgetRegion out[kTextRegionsMax];
  for (int32_t i = 0; i < tr->count; ++i) {
    const ComposeTextRegion& g = tr->regions[i];
    Rect f = g.changed;
    int32_t margin = kTextMargin;
    Rect rec{0, 0, 0, 0};
    const bool recorded = pack_routines.text_region_rect(g.index, &rec) != 0;
    if (recorded) host_rect_clip(&rec, self.mirror_width, self.mirror_height);
    if (g.plain == 0) {
      if (!recorded || g.state == 0 || !inside(g.changed, rec)) return 0;
      // Only the columns widen to the recorded rectangle; the rows stay those that changed.
      f.x0 = rec.x0, f.x1 = rec.x1;
      if (g.state == 2 && !main_window(g.index)) margin = kTextLineMargin;
    } else if (g.bits == 1 && recorded && !main_window(g.index)) {
      // Only glyph pixels changed: a change at x 150 to 160 in a rectangle spanning 100 to 300
      // becomes 100 to 300 with margin 8 instead of 128.
      f.x0 = rec.x0, f.x1 = rec.x1;
      margin = kTextLineMargin;
    }
    out[i] = ForgetRegion{f.x0, f.y0, f.x1, f.y1, margin};
  }
  for (int32_t i = 0; i < tr->count; ++i)
    compose_region_add(&self.regions, Rect{out[i].x0, out[i].y0, out[i].x1, out[i].y1}, out[i].margin);
  return 1;
}
