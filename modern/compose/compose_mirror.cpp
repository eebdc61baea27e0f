// The screen mirror: the copy of the game's screen, tag planes and palette every compositor layer
// reads, its update at each core frame and the decision it makes from what changed. Whole rows are
// compared as blocks first; only changed rows are walked pixel by pixel to tell a recolour, a text
// change, a chrome change or anything else, and only the changed span of each changed row is copied.
#include "modern/compose/compose_mirror.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/host_api.h"
#include "modern/compose/compose_chrome.h"
#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_covers.h"
#include "modern/compose/compose_forget.h"
#include "modern/compose/compose_query.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_reuse.h"
#include "modern/compose/compose_ring.h"
#include "modern/compose/compose_scroll.h"
#include "modern/compose/compose_services.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_tag.h"
#include "modern/compose/compose_text.h"
#include "modern/pack/pack_routines.h"
#include "present/core_snapshot.h"
#include "present/diag/present_trace.h"
#include "zoom/zoom_routines.h"

// Returns the mirror to its unallocated state: with the pixel plane null and both sizes 0, the
// next update takes its reallocation branch and the bounds checks of the queries answer 0. The
// counters restart at 0 as well, so a change count read later can be lower than one read before.
// The epoch is left as it stands.
void compose_mirror_release() {
  ComposeRecord& rec = compose_self();
  host_free(rec.mirror_pixels);
  host_free(rec.mirror_tags);
  host_free(rec.mirror_tags_aux);
  rec.mirror_pixels = nullptr;
  rec.mirror_tags = nullptr;
  rec.mirror_tags_aux = nullptr;
  rec.mirror_width = rec.mirror_height = 0;
  std::memset(rec.mirror_palette, 0, sizeof rec.mirror_palette);
  rec.mirror_valid = 0;
  rec.mirror_updates = 0;
  rec.changes = 0;
  rec.mirror_missed = 0;
  rec.repaint_wanted = 0;
  rec.layout_dirty = 0;
  rec.halo_rect = Rect{0, 0, 0, 0};
  compose_chrome_cells_free();
}

namespace {

// Runs of neighbouring changed rows kept apart for the covers scan; with a ninth run the whole row
// span of U is noted instead.
constexpr int32_t kChangedRangesMax = 8;
// Tags are compared as plain numbers against these limits: the smallest value above this one,
// 0xA0000000, has 5 in its top three bits, and the smallest above the next, 0xC0000000, has 6. A
// tag of 0 is below both.
constexpr uint32_t kTagAboveColour = 0x9FFFFFFF;  // chrome and the kinds above it
constexpr uint32_t kTagAboveChrome = 0xBFFFFFFF;  // the kinds 6 and 7

// An absent plane reads as all zero, which is also what copy_rows stores for it, so both sides of
// a comparison agree.
uint32_t at(const uint32_t* plane, int64_t i) { return plane != nullptr ? plane[i] : 0; }

// A changed row's pixels from its first to its last changed one.
struct MirrorSpan {
  // Screen coordinates, x1 exclusive.
  int32_t y, x0, x1;
};

// Edges may touch, as the ends are exclusive. An empty a can pass as well, so in_text_rect turns
// empty rectangles away first.
bool inside(const Rect& a, const Rect& b) { return a.x0 >= b.x0 && a.y0 >= b.y0 && a.x1 <= b.x1 && a.y1 <= b.y1; }

// Counts first and n in tags, not bytes, hence the factor 4. When now is null the mirror has to be
// zero over the whole span to count as equal; before must not be null.
bool plane_span_equal(const uint32_t* now, const uint32_t* before, int64_t first, int32_t n) {
  if (now != nullptr) return std::memcmp(now + first, before + first, static_cast<size_t>(n) * 4) == 0;
  for (int32_t i = 0; i < n; ++i)
    if (before[first + i] != 0) return false;
  return true;
}

// The part of a row of n pixels from first between its first and its last pixel whose colour or
// tags differ from the mirror's: the chrome comparison passes over equal pixels without a trace,
// and after a scroll shift a row differs only in its exposed strip. The equal stretches are passed
// over in blocks, which a row of the map window's width is almost wholly.
constexpr int32_t kChangedBlock = 16;

// lo and hi are offsets from first, hi exclusive. With n = 100 and changes at 37 and 52, a goes 0,
// 16, 32 by blocks and then singly to 37; b goes 100, 84, 68 by blocks and then singly to 53,
// giving 37 and 53. A row without a change would give n and n, an empty span.
void changed_span(const uint8_t* s, const uint32_t* t0, const uint32_t* t1, int64_t first, int32_t n, int32_t* lo,
                  int32_t* hi) {
  const ComposeRecord& rec = compose_self();
  const auto differs = [&](int64_t k) {
    return s[k] != rec.mirror_pixels[k] || at(t0, k) != rec.mirror_tags[k] || at(t1, k) != rec.mirror_tags_aux[k];
  };
  // Reads kChangedBlock pixels from k on, so the loops below call it only while at least that many
  // remain between a and b; otherwise it would read past the row's part.
  const auto block_same = [&](int64_t k) {
    return std::memcmp(s + k, rec.mirror_pixels + k, kChangedBlock) == 0 &&
           plane_span_equal(t0, rec.mirror_tags, k, kChangedBlock) &&
           plane_span_equal(t1, rec.mirror_tags_aux, k, kChangedBlock);
  };
  int32_t a = 0, b = n;
  while (b - a >= kChangedBlock && block_same(first + a)) a += kChangedBlock;
  while (a < b && !differs(first + a)) ++a;
  while (b - a >= kChangedBlock && block_same(first + b - kChangedBlock)) b -= kChangedBlock;
  while (b > a && !differs(first + b - 1)) --b;
  *lo = a;
  *hi = b;
}

// The recorded text rectangle at a rectangle's top-left corner, when the rectangle lies inside it.
bool in_text_rect(const Rect& r, int32_t* index, Rect* rect) {
  // The lookup goes by the top-left corner alone, so an empty rectangle has to be refused before
  // it. A rectangle that starts in a text region but reaches out of it fails at the last test. The
  // outputs are meaningful only when the answer is true.
  if (host_rect_empty(&r)) return false;
  *index = pack_routines.text_region_at(r.x0, r.y0);
  if (*index < 0 || pack_routines.text_region_rect(*index, rect) == 0) return false;
  return inside(r, *rect);
}

// Takes an index that in_text_rect has accepted. Callers use it to keep kTextMargin for this
// region where other text regions get kTextLineMargin.
bool main_window(int32_t index) { return std::strcmp(pack_routines.text_region_text(index), kTextMainWindow) == 0; }

// w is the row stride of the screen and of the mirror alike, so the mirror must already have the
// screen's size. r must be clipped to the screen, as nothing is checked here.
void copy_rows(const uint8_t* s, const uint32_t* t0, const uint32_t* t1, int32_t w, Rect r) {
  ComposeRecord& rec = compose_self();
  const int32_t n = r.x1 - r.x0;
  for (int32_t y = r.y0; y < r.y1; ++y) {
    const int64_t first = static_cast<int64_t>(y) * w + r.x0;
    std::memcpy(rec.mirror_pixels + first, s + first, static_cast<size_t>(n));
    if (t0 != nullptr) {
      std::memcpy(rec.mirror_tags + first, t0 + first, static_cast<size_t>(n) * 4);
    } else {
      // Zeros rather than the old tags: if these stayed, plane_span_equal would report the row as
      // changed again at every later frame without this plane.
      std::memset(rec.mirror_tags + first, 0, static_cast<size_t>(n) * 4);
    }
    if (t1 != nullptr) {
      std::memcpy(rec.mirror_tags_aux + first, t1 + first, static_cast<size_t>(n) * 4);
    } else {
      std::memset(rec.mirror_tags_aux + first, 0, static_cast<size_t>(n) * 4);
    }
  }
}

// The last resort of an update, when no smaller region can be named: it raises the epoch, asks for
// a full compose and has the zoom layer redraw.
void request_mirror_full() {
  compose_self().epoch += 1;
  compose_request_full("mirror");
  zoom_routines.zoom_set_reason("zoom layer mirror");
  zoom_routines.zoom_request_redraw(0);
}

// The game's state the layers need besides the screen, taken at every frame intake.
void take_game_state(bool intake) {
  pack_routines.glyph_font_slots();
  if (intake) {
    compose_text_rects_intake();
  } else {
    pack_routines.text_rects_take(nullptr, 0);
  }
  pack_routines.menu_bar();
  compose_cityscreen_read();
  compose_ring_update();
}

}  // namespace

// Compares the damage d with the mirror, copies what differs and picks the smallest repaint that
// covers it, trying in turn: classified pixels only, a change within one text rectangle, tracked
// text, the chrome comparison, and a full compose. A nonzero shifted means that the mirror was
// scrolled beforehand; the first three are then off. The mirror must hold the previous frame until
// the copy, because every comparison reads it as the old state.
void compose_mirror_update(const uint8_t* s, int32_t w, int32_t h, Rect d, int32_t shifted) {
  ComposeRecord& rec = compose_self();
  const bool trace = rec.trace_on != 0;
  const uint64_t t_start = trace ? host_clock_us() : 0;
  const uint32_t* t0 = compose_screen_tags();
  const uint32_t* t1 = compose_screen_tags_plane1();
  // True while every changed row so far has passed the pixel classification. The first row that
  // fails clears it for the rest of the update.
  bool classify = shifted == 0;
  bool text_on = shifted == 0;
  // The strongest kind of change among the unclassified rows: 1 has neither text nor chrome, 2 has
  // text, 0 has chrome or a kind above it. Once 0 it stays 0, and it starts there after a scroll
  // shift, which rules the text rectangle branch out.
  int32_t level = shifted == 0 ? 1 : 0;
  ComposeChromeList list;
  list.count = 0;
  bool changed = false;

  if (w != rec.mirror_width || h != rec.mirror_height ||
      rec.mirror_pixels == nullptr) {
    // Set before any row is compared, since a new screen that is zero throughout differs from the
    // zeroed planes in no row and still needs its full compose.
    changed = true;
    classify = text_on = false;
    level = 0;
    // A negative count means that there is no chrome list at all, unlike 0, which is a list with
    // nothing found. It skips the chrome comparison and, with the other modes off too, leads to
    // request_mirror_full.
    list.count = -1;
    if (trace) {
      present_trace_event("mrr", rec.mirror_width, rec.mirror_height, w, h);
      present_trace_event("mrr-e", rec.mirror_valid, static_cast<int32_t>(rec.epoch), 0, 0);
    }
    host_free(rec.mirror_pixels);
    host_free(rec.mirror_tags);
    host_free(rec.mirror_tags_aux);
    rec.mirror_width = w;
    rec.mirror_height = h;
    compose_covers_invalidate();
    const uint64_t n = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    // The planes start zeroed because the rows below are compared with them at once: a row that is
    // zero on the screen is skipped and yet mirrored correctly.
    rec.mirror_pixels = static_cast<uint8_t*>(host_calloc(n));
    rec.mirror_tags = static_cast<uint32_t*>(host_calloc(n * 4));
    rec.mirror_tags_aux = static_cast<uint32_t*>(host_calloc(n * 4));
    compose_chrome_cells_reset(w, h);
    // The caller's damage may cover only a part, but nothing of the new planes has been filled
    // yet.
    d = Rect{0, 0, w, h};
  }
  host_rect_clip(&d, w, h);

  // This list lives in the record and is reused, so it must be emptied before each comparison or
  // regions of an earlier update would be merged again.
  ForgetRegionList& pending = rec.mirror_update_regions;
  pending.count = 0;
  ComposeTextTracker tracker{};
  tracker.active = text_on ? 1 : 0;
  const ComposeChromeFrames frames{
      s, t0, t1, rec.mirror_pixels, rec.mirror_tags, rec.mirror_tags_aux, w, h};
  // U joins the rows that failed classification or came after one that did, over the full damage
  // width. P joins the classified pixels only, including those of the failing row that lie before
  // its failing pixel.
  Rect u{0, 0, 0, 0}, p{0, 0, 0, 0};
  Rect recoloured{0, 0, 0, 0};  // rows only recoloured: copied with U
  uint32_t classes = 0;
  // Rows whose chrome comparison is put off while level is 1, the end exclusive. Unchanged rows
  // between changed ones fall into the range too.
  int32_t deferred_first = 0, deferred_end = 0;
  Rect ranges[kChangedRangesMax];
  int32_t range_count = 0;
  bool ranges_overflowed = false;
  const int32_t n = d.x1 - d.x0;

  // Needs the clipped d, as it reads n pixels from first in all three planes.
  auto row_differs = [&](int64_t first) {
    return std::memcmp(s + first, rec.mirror_pixels + first, static_cast<size_t>(n)) != 0 ||
           !plane_span_equal(t0, rec.mirror_tags, first, n) ||
           !plane_span_equal(t1, rec.mirror_tags_aux, first, n);
  };
  auto diff_deferred = [&] {
    if (deferred_end > deferred_first) {
      compose_chrome_diff_rows(&list, &pending, &frames, d, deferred_first, deferred_end);
    }
    deferred_first = deferred_end = 0;
  };

  // The changed pixels for the covers scan's repeat: per row from its first to its last changed
  // column, rows in a run joined.
  std::vector<MirrorSpan> changed_spans;
  // Rows 10 and 11 with changed columns 5 to 20 and 8 to 40 become one area, columns 5 to 40 and
  // rows 10 to 12, ends exclusive. When the array is full, later rows are joined to the last area,
  // which may then cover unchanged pixels but leaves no change out.
  Rect changed_areas[kCoversChangesMax];
  int32_t changed_area_count = 0;
  // a and b: the row's first and last + 1 changed pixels, which the chrome comparison takes too.
  auto note_changed_row = [&](int64_t first, int32_t y, int32_t* a, int32_t* b) {
    changed_span(s, t0, t1, first, n, a, b);
    const Rect row{d.x0 + *a, y, d.x0 + *b, y + 1};
    Rect* last = changed_area_count > 0 ? &changed_areas[changed_area_count - 1] : nullptr;
    if (last != nullptr && (last->y1 == y || changed_area_count == kCoversChangesMax)) {
      host_rect_union(last, row);
    } else {
      changed_areas[changed_area_count++] = row;
    }
  };

  for (int32_t y = d.y0; y < d.y1 && n > 0; ++y) {
    const int64_t first = static_cast<int64_t>(y) * w + d.x0;
    if (!row_differs(first)) continue;
    int32_t lo = 0, hi = n;
    note_changed_row(first, y, &lo, &hi);
    changed_spans.push_back(MirrorSpan{y, d.x0 + lo, d.x0 + hi});
    // A row passes when each changed pixel either keeps its tags, with none of kinds 6 and 7, or
    // changes between tags of kinds 1 and 2 and zero. Passing rows skip the chrome and text work
    // below.
    if (classify) {
      bool ended = false;
      int32_t first_x = n, last_x = -1;  // the classified pixels of the row, united into P once
      for (int32_t i = 0; i < n && !ended; ++i) {
        const int64_t k = first + i;
        const uint32_t n0 = at(t0, k), n1 = at(t1, k), o0 = rec.mirror_tags[k],
                       o1 = rec.mirror_tags_aux[k];
        if (s[k] == rec.mirror_pixels[k] && n0 == o0 && n1 == o1) continue;
        // Class 1 is text that changed its colour alone, class 2 any other accepted change. The
        // classes are ORed over all rows, so a final value of exactly 1 means recoloured text and
        // nothing else.
        uint32_t cls = 2;
        if (n0 == o0 && n1 == o1) {
          if (n0 > kTagAboveChrome || n1 > kTagAboveChrome) {
            ended = true;
            break;
          }
          cls = compose_tag_kind(n0) == 3 && (n1 == 0 || compose_tag_kind(n1) == 3) ? 1 : 2;
        } else {
          for (const uint32_t t : {n0, n1, o0, o1})
            if (t != 0 && compose_tag_kind(t) != 1 && compose_tag_kind(t) != 2) ended = true;
          if (ended) break;
        }
        classes |= cls;
        first_x = std::min(first_x, i);
        last_x = i;
      }
      // Runs for a failing row too, so the pixels accepted before the failure stay in P.
      if (last_x >= 0) host_rect_extend(&p, d.x0 + first_x, y, d.x0 + last_x + 1, y + 1);
      if (!ended) {
        host_rect_extend(&recoloured, d.x0, y, d.x1, y + 1);
        changed = true;
        continue;
      }
      // The failing row is not skipped: it goes on through the steps below, as does every changed
      // row after it.
      classify = false;
    }
    if (list.count >= 0) {
      // While no text or chrome has turned up, the change may still prove to lie within one text
      // rectangle, and then the comparison is not needed. This tests the level from before the
      // current row, so the row that raises or clears it is still deferred and goes into the flush
      // below.
      if (level == 1) {
        if (deferred_end == deferred_first) deferred_first = y;
        deferred_end = y + 1;
      } else {
        compose_chrome_diff_row(&list, &pending, &frames, d.x0 + lo, y, first + lo, hi - lo);
      }
    }
    // One pixel with a tag of kind 5 or above, old or new, settles the row at 0 and ends the walk.
    // Otherwise text makes the row 2, and a later row of level 1 does not lower that.
    if (level != 0) {
      int32_t row_level = 1;
      for (int32_t i = 0; i < n; ++i) {
        const int64_t k = first + i;
        const uint32_t n0 = at(t0, k), n1 = at(t1, k), o0 = rec.mirror_tags[k],
                       o1 = rec.mirror_tags_aux[k];
        if (s[k] == rec.mirror_pixels[k] && n0 == o0 && n1 == o1) continue;
        if (n0 > kTagAboveColour || n1 > kTagAboveColour || o0 > kTagAboveColour || o1 > kTagAboveColour) {
          row_level = 0;
          break;
        }
        if (compose_tag_kind(n0) == 3 || compose_tag_kind(n1) == 3 || compose_tag_kind(o0) == 3 ||
            compose_tag_kind(o1) >= 3) {
          row_level = 2;
        }
      }
      level = row_level == 0 ? 0 : std::max(level, row_level);
    }
    // Must follow the level step and precede the next row: from here on rows are compared one at a
    // time, and the deferred ones have to enter the list before them.
    if (deferred_end > deferred_first && level != 1) diff_deferred();
    if (text_on && tracker.active != 0) compose_text_track_row(&tracker, d.x0, y, first, n, s, t0, t1);
    // U takes the full damage width, not the changed span, so the text rectangle test below passes
    // only when all the damage columns lie in the rectangle.
    host_rect_extend(&u, d.x0, y, d.x1, y + 1);
    if (range_count > 0 && ranges[range_count - 1].y1 == y) {
      ranges[range_count - 1].y1 = y + 1;
    } else if (range_count < kChangedRangesMax) {
      ranges[range_count++] = Rect{d.x0, y, d.x1, y + 1};
    } else {
      ranges_overflowed = true;
    }
    changed = true;
  }

  // Rows are left here only if level is still 1, as any other value has flushed them in the loop.
  // If U lies in a text rectangle, the decision below takes the text branch, which does not use
  // the chrome list, so the comparison is dropped.
  if (deferred_end > deferred_first) {
    int32_t index = -1;
    Rect rect{};
    if (level != 0 && in_text_rect(u, &index, &rect)) {
      if (trace) present_trace_event("mr-ekw", deferred_first, deferred_end, 0, 0);
      deferred_first = deferred_end = 0;
    } else {
      diff_deferred();
    }
  }
  const uint64_t t_rows = trace ? host_clock_us() : 0;

  ComposeChromeSize old_sizes[kChromeInstancesMax], new_sizes[kChromeInstancesMax];
  // Taken before the copy, while the mirror still holds the previous frame; the new sizes are
  // taken after it, and compose_chrome_prune gets both.
  if (!classify && list.count > 0 && rec.mirror_valid != 0) compose_chrome_extents(&list, old_sizes);
  const uint64_t t_extents = trace ? host_clock_us() : 0;

  if (!host_rect_empty(&u)) {
    compose_chrome_mark_cells(d.x0, u.y0, d.x1, u.y1);
    pack_routines.chrome_mark(d.x0, u.y0, d.x1, u.y1);
  }
  // Every row of U and of the recoloured rows that differs has its span listed, and its pixels
  // outside it are the mirror's already: the spans alone are copied (after a scroll shift, the
  // exposed strip's columns of the whole window's rows).
  for (const MirrorSpan& c : changed_spans) copy_rows(s, t0, t1, w, Rect{c.x0, c.y, c.x1, c.y + 1});
  const uint64_t t_copy = trace ? host_clock_us() : 0;

  if (changed) {
    rec.mirror_updates += 1;
    if (list.count < 0) {
      rec.text_mask_stale = 1;
    } else if (!host_rect_empty(&u)) {
      host_rect_union(&rec.halo_rect, Rect{d.x0, u.y0, d.x1, u.y1});
    }
    rec.changes += 1;
    // A row taken as only recoloured can still have moved a picture's tags or changed the colours a
    // placement's recolour is measured from.
    if (!host_rect_empty(&recoloured)) compose_covers_note_rows(recoloured.y0, recoloured.y1);
    // Without overflow the runs are noted one by one, so the unchanged rows between them are left
    // out.
    if (range_count == 0 || ranges_overflowed) {
      compose_covers_note_rows(u.y0, u.y1);
    } else {
      for (int32_t i = 0; i < range_count; ++i) compose_covers_note_rows(ranges[i].y0, ranges[i].y1);
    }
    for (int32_t i = 0; i < changed_area_count; ++i) compose_covers_mark_changed(changed_areas[i]);
    // 1 is the stronger mark, set by compose_sync or by a changed palette entry flagged in
    // palette_unsafe, and must not be weakened to 2 by an ordinary change.
    rec.layout_dirty = rec.layout_dirty == 1 ? 1 : 2;

    int32_t index = -1;
    Rect rect{};
    // Every changed row was classified, so P holds the whole change. Recoloured text in a
    // rectangle other than the main window's is widened to the rectangle's columns: P from 40 to
    // 60 in a rectangle from 10 to 200 becomes 10 to 200, with its rows kept.
    if (classify) {
      int32_t margin = kTextMargin;
      if (classes == 1 && in_text_rect(p, &index, &rect) && !main_window(index)) {
        p.x0 = rect.x0, p.x1 = rect.x1;
        margin = kTextLineMargin;
      }
      compose_region_add(&rec.regions, p, margin);
      rec.regions_pending = 1;
    } else if ((level == 1 || level == 2) && in_text_rect(u, &index, &rect)) {
      Rect r = u;
      int32_t margin = kTextMargin;
      // With text among the changes the region takes the rectangle's whole width, in the main
      // window too; only the margin differs there. At level 1 the region stays as U.
      if (level == 2) {
        r.x0 = rect.x0, r.x1 = rect.x1;
        if (!main_window(index)) margin = kTextLineMargin;
      }
      compose_region_add(&rec.regions, r, margin);
      rec.regions_pending = 1;
      if (trace) present_trace_event("mr-win", u.x0, u.y0, u.x1, u.y1);
    } else if (text_on && tracker.active != 0 && compose_text_track_flush(&tracker) != 0) {
      rec.regions_pending = 1;
      if (trace) present_trace_event("mr-wc", tracker.count, tracker.pixels, 0, 0);
    } else if (list.count >= 0 && rec.mirror_valid != 0) {
      // The count before pruning, kept for the trace, which shows it beside the count that
      // remains.
      const int32_t found = list.count;
      // The rows classified before the first failure are not in U and were never compared for
      // chrome, so P is added separately.
      compose_region_add(&rec.regions, p, kTextMargin);
      compose_region_merge(&rec.regions, &pending);
      if (list.count > 0) {
        compose_chrome_bounds(&list, new_sizes);
        compose_chrome_prune(&list, old_sizes, new_sizes);
        compose_chrome_damage(&list);
      }
      rec.regions_pending = 1;
      if (trace) present_trace_event("mr-ek", list.count, pending.count, found, u.y1 - u.y0);
    } else {
      // Reached with a new screen size, or when the mirror was not valid yet and no text branch
      // took the change.
      request_mirror_full();
    }
  }
  if (trace) {
    const uint64_t t_end = host_clock_us();
    present_trace_event("mr-t", static_cast<int32_t>(t_rows - t_start), static_cast<int32_t>(t_extents - t_rows),
                        static_cast<int32_t>(t_copy - t_extents), static_cast<int32_t>(t_end - t_copy));
  }
}

// Answers zoom queries that came while the mirror was invalid and got 0 for want of it: the raised
// epoch and the redraw make the zoom layer ask again. Call it after mirror_valid is set, or the
// repeated queries would miss once more. Clearing the flag first makes a second call do nothing.
void compose_mirror_report_miss() {
  ComposeRecord& rec = compose_self();
  if (rec.mirror_missed == 0) return;
  rec.mirror_missed = 0;
  rec.epoch += 1;
  if (rec.trace_on != 0) {
    present_trace_event("mrval", static_cast<int32_t>(rec.epoch), rec.mirror_width, rec.mirror_height, 0);
  }
  zoom_routines.zoom_set_reason("zoom layer mirror valid");
  zoom_routines.zoom_request_redraw(0);
}

// The intake of a core frame. A null damage means the whole screen, and a null palette leaves the
// mirrored one as it is. The palette holds 256 entries of three bytes, so entry 10 is at bytes 30
// to 32.
void compose_mirror_check(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette,
                          const Rect* damage) {
  ComposeRecord& rec = compose_self();
  if (compose_is_on() == 0 || pixels == nullptr || width <= 0 || height <= 0) return;
  // Comes before anything below shifts, reallocates or overwrites the mirror's planes.
  compose_finish_pending();
  if (rec.mirror_valid != 0) {
    const int32_t shifted = compose_scroll_shift(pixels, width, height, Rect{0, 0, width, height});
    compose_mirror_update(pixels, width, height, damage != nullptr ? *damage : Rect{0, 0, width, height}, shifted);
  } else {
    // The damage is ignored here, since it cannot vouch for the rest of a mirror that is not
    // valid. The valid flag is set only afterwards, which keeps the update from taking its chrome
    // branch against stale planes.
    compose_mirror_update(pixels, width, height, Rect{0, 0, width, height}, 0);
    rec.mirror_valid = 1;
    rec.repaint_wanted = 1;
    compose_mirror_report_miss();
  }
  if (palette != nullptr && std::memcmp(palette, rec.mirror_palette, sizeof rec.mirror_palette) != 0) {
    for (int32_t e = 0; e < 256; ++e) {
      if (std::memcmp(palette + 3 * e, rec.mirror_palette + 3 * e, 3) == 0) continue;
      // The flags are only set here, never cleared, so changes of several frames add up until they
      // are consumed.
      rec.palette_changed[e] = 1;
      if (rec.palette_unsafe[e] != 0) {
        rec.layout_dirty = 1;
        rec.full_reason_code = 4;
      }
    }
    // After the loop, which needs the old entries to tell which ones changed.
    std::memcpy(rec.mirror_palette, palette, sizeof rec.mirror_palette);
    // Counted apart from the pixel change, so a frame that changes both raises the count by 2.
    rec.changes += 1;
    rec.palette_dirty = 1;
  }
  take_game_state(true);
  const ZoomView* z = zoom_routines.zoom_view();
  rec.synced_origin[0] = z != nullptr ? z->origin_x : 0;
  rec.synced_origin[1] = z != nullptr ? z->origin_y : 0;
  rec.ahead_tick = 0;
  // Tells a real origin of 0, 0 from the zeros stored when there is no view.
  rec.synced_view = z != nullptr && z->exists != 0 ? 1 : 0;
}

// Fills an invalid mirror from the core's current screen without waiting for a frame. If the core
// has no screen yet it returns with the mirror still invalid, and a later call tries again.
void compose_sync() {
  ComposeRecord& rec = compose_self();
  if (compose_is_on() == 0 || rec.mirror_valid != 0) return;
  compose_finish_pending();
  int32_t w = 0, h = 0;
  const uint8_t* screen = core_screen(&w, &h);
  if (screen == nullptr || w <= 0 || h <= 0) return;
  compose_mirror_update(screen, w, h, Rect{0, 0, w, h}, 0);
  const uint8_t* palette = core_screen_palette();
  // Copied without marking single entries as changed; the full compose requested below covers them
  // all.
  if (palette != nullptr) std::memcpy(rec.mirror_palette, palette, sizeof rec.mirror_palette);
  rec.layout_dirty = 1;
  rec.full_reason_code = 5;
  compose_request_full("sync");
  rec.mirror_valid = 1;
  rec.repaint_wanted = 1;
  compose_mirror_report_miss();
  take_game_state(false);
}

// ---- the queries

void compose_tag_map_size(int32_t* width, int32_t* height) {
  // Both are 0 before the first update and after a release.
  ComposeRecord& rec = compose_self();
  *width = rec.mirror_width;
  *height = rec.mirror_height;
}

namespace {
// Outside the mirror the answer is 0, the same as for an untagged pixel, so a caller cannot tell
// the two apart.
uint32_t mirror_plane_at(const uint32_t* plane, int32_t x, int32_t y) {
  ComposeRecord& rec = compose_self();
  if (plane == nullptr || x < 0 || y < 0 || x >= rec.mirror_width || y >= rec.mirror_height) return 0;
  return plane[static_cast<int64_t>(y) * rec.mirror_width + x];
}
// Refuses an invalid mirror even where old planes exist, and records the miss for
// compose_mirror_report_miss. A position out of range is not a miss.
uint32_t zoom_plane_at(const uint32_t* plane, int32_t x, int32_t y) {
  ComposeRecord& rec = compose_self();
  if (rec.mirror_valid == 0) {
    rec.mirror_missed = 1;
    return 0;
  }
  return mirror_plane_at(plane, x, y);
}
}  // namespace

// Reads the first plane without asking whether the mirror is valid, and records no miss.
uint32_t compose_tag_at(int32_t x, int32_t y) { return mirror_plane_at(compose_self().mirror_tags, x, y); }
uint32_t compose_tag0_at_zoom(int32_t x, int32_t y) { return zoom_plane_at(compose_self().mirror_tags, x, y); }
// Reads the second plane, unlike compose_tag_at; the first plane's counterpart for the zoom layer
// is compose_tag0_at_zoom.
uint32_t compose_tag_at_zoom(int32_t x, int32_t y) { return zoom_plane_at(compose_self().mirror_tags_aux, x, y); }

// The palette index at a position. 0 is also a real index, so it does not by itself mean out of
// range.
uint8_t compose_game_pixel(int32_t x, int32_t y) {
  ComposeRecord& rec = compose_self();
  if (rec.mirror_pixels == nullptr || x < 0 || y < 0 || x >= rec.mirror_width || y >= rec.mirror_height) {
    return 0;
  }
  return rec.mirror_pixels[static_cast<int64_t>(y) * rec.mirror_width + x];
}

// Rises once per update that found a change, not once per frame; a change of the palette alone
// raises only the count below.
uint32_t compose_mirror_update_count() { return compose_self().mirror_updates; }
uint32_t compose_change_count() { return compose_self().changes; }
