// The game's drawing into windows and bitmaps that have bitmap-cache entries: left to a running
// overlay that claims it, copied at DOS resolution between entries, handed to the entry's
// provider, or counted as unexplained; blits out of a deferring overlay's target held back in it.
// The resampling copy reads and writes the pixel rows itself, with the accessors' 2 x 2 rule.
#include <algorithm>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/draw/dos_bitmaps.h"
#include "formats/dos/dosfmt_data.h"
#include "host/host_api.h"
#include "present/core_events.h"
#include "present/core_snapshot.h"

namespace {

// Sends each drawing event to the cache entries of its target, once for variant 0 and once for
// variant 1. dos_bitmaps_draw_event finds the target, lets a waiting overlay bind to it and only
// then records the drawing, because recording sees bound overlays alone. Variants that no overlay
// claims go to the provider's draw or, for blits, through blit_handling to dos_bitmaps_blit. A
// blit held back in an overlay's summary comes back to dos_bitmaps_blit through
// dos_overlays_replay_deferred. The counters and the overlay stack live in the engine's
// DosBitmapCache.
constexpr int32_t kNoteUnexplained = 11;
constexpr int32_t kNoteResMismatch = 12;
// GDI's plain copy. With any other raster operation, a blit that no provider takes is counted
// instead of copied.
constexpr uint32_t kSrcCopy = 0xCC0020;

// Kind 0 means no target, so callers test the kind and not the handle.
struct Target {
  uint8_t kind;
  uint16_t handle;
};

DosBitmapCache* cache(DosEngine* e) { return &e->bitmaps; }

// A device context's selected bitmap, else its window; kind 0 for none.
Target resolve_dc(uint16_t dc) {
  CoreDcInfo info{};
  if (!core_dc_info(dc, &info)) return Target{0, 0};
  if (info.bitmap != 0) return Target{kDosBitmapKindBitmap, info.bitmap};
  if (info.window != 0) return Target{kDosBitmapKindWindow, info.window};
  return Target{0, 0};
}

// A blit keeps its source behind the four rectangle values: args[4] is the device context of a
// source on screen, args[5] the bitmap otherwise.
uint16_t source_dc(const DrawRecord* r) { return static_cast<uint16_t>(r->args[4]); }
uint16_t source_bitmap(const DrawRecord* r) { return static_cast<uint16_t>(r->args[5]); }

Target blit_source(const DrawRecord* r) {
  if (r->source_on_screen) return source_dc(r) != 0 ? resolve_dc(source_dc(r)) : Target{0, 0};
  return source_bitmap(r) != 0 ? Target{kDosBitmapKindBitmap, source_bitmap(r)} : Target{0, 0};
}

// The first active overlay that holds the source as its own (not held earlier).
DosProbeOverlay* source_overlay(DosBitmapCache* c, Target source) {
  for (int32_t i = 0; i < c->overlay_count; ++i) {
    DosProbeOverlay* o = &c->overlays[i];
    // The rule index is checked against the count first, since removing a provider's rules
    // shortens the table without touching the overlays.
    if (o->rule >= c->rule_count || !(c->rules[o->rule].rule.flags & kDosRuleFollow)) continue;
    if (!o->call.bound || o->call.held_earlier || o->call.target_lost) continue;
    if (o->call.kind == source.kind && o->call.handle == source.handle) return o;
  }
  return nullptr;
}

// Decides for each unclaimed variant whether the blit runs now or waits. It waits when its source
// is the target of a deferring overlay whose end callback is still to come: the callback finishes
// that entry first, and the replay then copies the finished picture.
void blit_handling(DosEngine* e, Target target, const DrawRecord* record, uint32_t claimed) {
  DosBitmapCache* c = cache(e);
  const Target source = blit_source(record);
  for (uint32_t v = 0; v < 2; ++v) {
    // The shift binds before the mask: claimed = 2 leaves variant 0 to be handled and skips
    // variant 1.
    if (claimed >> v & 1) continue;
    if (source.kind != 0) {
      DosProbeOverlay* o = source_overlay(c, source);
      if (o) {
        const DosProbeRule& r = c->rules[o->rule].rule;
        // All of these must hold, or the blit runs at once. That includes a full list, so no blit
        // is lost for want of room. One blit can take two places, one for each variant.
        if ((r.flags & kDosRuleDefer) && r.end && (r.variants >> v & 1) &&
            o->summary.deferred_count < kDosDeferredBlits) {
          DosDeferredBlit* d = &o->summary.deferred[o->summary.deferred_count++];
          d->record = *record;
          // The copied record outlives the event, so it does not carry the event's point array
          // along.
          d->record.points = nullptr;
          d->record.point_count = 0;
          d->kind = target.kind;
          d->handle = target.handle;
          d->variant = static_cast<uint8_t>(v);
          ++c->deferred_total;
          continue;
        }
      }
    }
    dos_bitmaps_blit(e, target.kind, target.handle, record, v);
  }
}

}  // namespace

// The right and bottom edges are exclusive: the scaled copy treats x1 <= x0 as empty.
Rect dos_draw_record_rect(const DrawRecord* r) { return Rect{r->args[0], r->args[1], r->args[2], r->args[3]}; }

void dos_bitmaps_draw_event(DosEngine* e, const WindowEvent* ev) {
  const DrawRecord* record = ev->draw;
  if (!record) return;
  Target target{0, 0};
  if (!record->on_screen) {
    if (record->bitmap == 0) return;
    target = Target{kDosBitmapKindBitmap, record->bitmap};
  } else {
    // The event's own window wins; the device context is looked up only when the event names none.
    target = ev->handle != 0 ? Target{kDosBitmapKindWindow, ev->handle} : resolve_dc(record->dc);
    if (target.kind == 0) return;
  }
  dos_overlays_bind_pending(e, target.kind, target.handle);
  const uint32_t claimed = dos_overlays_record(e, target.kind, target.handle, record);
  // With both variants claimed there is nothing left to draw, and no entry is asked for.
  if ((claimed & 3) == 3) return;
  if (record->kind == kDrawBitBlt) {
    blit_handling(e, target, record, claimed);
    return;
  }
  for (uint32_t v = 0; v < 2; ++v) {
    if (claimed >> v & 1) continue;
    DosBitmapEntry* entry = dos_bitmap_get(e, target.kind, target.handle, v, 0);
    if (!entry) continue;
    const DosBitmapProvider* p = dos_bitmap_provider(e, entry);
    // A nonzero result means the provider has drawn the record. A missing provider, a missing
    // callback or a zero result all end in the unexplained count, while a variant without an entry
    // is skipped uncounted.
    if (p && p->desc.draw && p->desc.draw(entry, record, p->data)) continue;
    dos_bitmaps_unexplained(e, target.kind, target.handle, record, v);
  }
}

// Describes changed bitmap bits as a blit without a source, so that overlays bound to the bitmap
// add the rectangle to their summary like any other drawing.
void dos_bitmaps_bits_event(DosEngine* e, const WindowEvent* ev) {
  DrawRecord record{};
  record.kind = kDrawBitBlt;
  record.bitmap = ev->bitmap.bitmap;
  record.args[0] = ev->bitmap.rect.left;
  record.args[1] = ev->bitmap.rect.top;
  record.args[2] = ev->bitmap.rect.right;
  record.args[3] = ev->bitmap.rect.bottom;
  dos_overlays_bind_pending(e, kDosBitmapKindBitmap, record.bitmap);
  const uint32_t claimed = dos_overlays_record(e, kDosBitmapKindBitmap, record.bitmap, &record);
  // Overlays have recorded the event whatever its action; only a change of the bits can count as
  // unexplained, and only for variants that already have an entry.
  if (ev->bitmap.action != kCoreBitmapChanged) return;
  for (uint32_t v = 0; v < 2; ++v)
    if (!(claimed >> v & 1) && dos_bitmap_find(e, kDosBitmapKindBitmap, record.bitmap, v))
      dos_bitmaps_unexplained(e, kDosBitmapKindBitmap, record.bitmap, &record, v);
}

// Offers the blit to the target's provider, then to the source's, then tries the plain copy, and
// counts it if none applies. The source may be null here, and a provider's blit callback is then
// handed that null.
void dos_bitmaps_blit(DosEngine* e, uint8_t kind, uint16_t handle, const DrawRecord* record, uint32_t variant) {
  const Target source = blit_source(record);
  DosBitmapEntry* src = source.kind != 0 ? dos_bitmap_get(e, source.kind, source.handle, variant, 0) : nullptr;
  DosBitmapEntry* dst = dos_bitmap_get(e, kind, handle, variant, src && src->units == 1 ? 1 : 0);
  if (!dst) return;
  // Making the target may have asked providers that freed the source: look it up again.
  if (src) src = dos_bitmap_find(e, source.kind, source.handle, variant);
  const DosBitmapProvider* tp = dos_bitmap_provider(e, dst);
  if (tp && tp->desc.blit && tp->desc.blit(dst, src, record, tp->data)) return;
  const DosBitmapProvider* sp = dos_bitmap_provider(e, src);
  // A provider that owns both entries has already declined above and is not asked a second time.
  if (sp && sp != tp && sp->desc.blit && sp->desc.blit(dst, src, record, sp->data)) return;
  if (record->rop_or_colour == kSrcCopy && src) {
    dos_bitmap_scaled_copy(e, dst, src, record);
  } else {
    dos_bitmaps_unexplained(e, kind, handle, record, variant);
  }
}

// Works in DOS pixels of the target: each one is converted to the record's coordinates, offset
// into the source and converted to a DOS pixel there. Differing units are counted, but the copy
// still goes ahead.
void dos_bitmap_scaled_copy(DosEngine*, DosBitmapEntry* t, DosBitmapEntry* s, const DrawRecord* record) {
  const Rect dest = dos_draw_record_rect(record);
  if (dest.x1 <= dest.x0 || dest.y1 <= dest.y0) return;
  if (s->units != t->units) dos_data_count(kNoteResMismatch);
  DosSurface* ts = t->surface;
  const DosSurface* ss = s->surface;
  const int32_t tg = dos_surface_scale(ts), sg = dos_surface_scale(ss);
  Rect r{};
  dos_rect_to_dos(&r, t->units, dest.x0, dest.y0, dest.x1, dest.y1);
  // Width and height are divided by the scale because r is in DOS pixels; after the clip, the
  // loops below index the target's rows without further checks.
  host_rect_clip(&r, ts->width / tg, ts->height / tg);
  if (host_rect_empty(&r)) return;
  const int32_t w = r.x1 - r.x0, h = r.y1 - r.y0;
  const int32_t sw = ss->width / sg, sh = ss->height / sg;
  // A source column depends on the target column alone (a row likewise): -1 when it lies outside.
  int32_t* column = static_cast<int32_t*>(host_calloc(static_cast<uint64_t>(w) * sizeof(int32_t)));
  for (int32_t x = r.x0; x < r.x1; ++x) {
    // Converting back can land before the edge of the destination. With dest.x0 = 11 and a column
    // that converts to 10, dx becomes 0 and not -1, so reading starts at source_x.
    const int32_t dx = std::max(0, dos_coord_from_dos(t->units, x) - dest.x0);
    const int32_t sx = dos_coord_to_dos(s->units, record->source_x + dx);
    // Holds the byte offset in the row, already scaled: sx = 7 at scale 2 gives 14, the left pixel
    // of its pair.
    column[x - r.x0] = sx >= 0 && sx < sw ? sx * sg : -1;
  }
  // Every colour is read before any is written, so that a copy within one surface reads old pixels.
  uint8_t* buffer = static_cast<uint8_t*>(host_calloc(static_cast<uint64_t>(w) * static_cast<uint64_t>(h)));
  for (int32_t y = r.y0; y < r.y1; ++y) {
    const int32_t dy = std::max(0, dos_coord_from_dos(t->units, y) - dest.y0);
    const int32_t sy = dos_coord_to_dos(s->units, record->source_y + dy);
    const uint8_t* own = ts->pixels + static_cast<size_t>(y * tg) * static_cast<size_t>(ts->pitch);
    uint8_t* out = buffer + static_cast<size_t>(y - r.y0) * static_cast<size_t>(w);
    // Rows outside the source take the target's own pixels into the buffer, so the second pass can
    // write the whole rectangle without testing again.
    if (sy < 0 || sy >= sh) {
      for (int32_t x = r.x0; x < r.x1; ++x) out[x - r.x0] = own[x * tg];
      continue;
    }
    const uint8_t* from = ss->pixels + static_cast<size_t>(sy * sg) * static_cast<size_t>(ss->pitch);
    for (int32_t x = r.x0; x < r.x1; ++x) {
      const int32_t sx = column[x - r.x0];
      out[x - r.x0] = sx >= 0 ? from[sx] : own[x * tg];
    }
  }
  for (int32_t y = r.y0; y < r.y1; ++y) {
    const uint8_t* in = buffer + static_cast<size_t>(y - r.y0) * static_cast<size_t>(w);
    for (int32_t row = 0; row < tg; ++row) {
      uint8_t* to = ts->pixels + static_cast<size_t>(y * tg + row) * static_cast<size_t>(ts->pitch);
      if (tg == 1) {
        std::memcpy(to + r.x0, in, static_cast<size_t>(w));
      } else {
        // At scale 2, DOS column 5 fills bytes 10 and 11, and the row loop repeats that for both
        // surface rows.
        for (int32_t x = r.x0; x < r.x1; ++x) to[2 * x] = to[2 * x + 1] = in[x - r.x0];
      }
    }
  }
  host_free(column);
  host_free(buffer);
  // The dirty rectangle is in surface pixels, hence the scale.
  dos_surface_dirty(ts, r.x0 * tg, r.y0 * tg, r.x1 * tg, r.y1 * tg);
}

void dos_bitmaps_unexplained(DosEngine* e, uint8_t, uint16_t, const DrawRecord*, uint32_t variant) {
  dos_data_count(kNoteUnexplained);
  ++cache(e)->unexplained[variant & 1];
}

// Runs the blits in the order they were held back. They go straight to dos_bitmaps_blit, past
// blit_handling, so they are neither recorded by overlays nor deferred again. When the overlay's
// target is lost they are dropped, because that target was their source.
void dos_overlays_replay_deferred(DosEngine* e, const DosProbeOverlay* overlay) {
  if (overlay->call.target_lost) return;
  for (int32_t i = 0; i < overlay->summary.deferred_count; ++i) {
    const DosDeferredBlit& d = overlay->summary.deferred[i];
    dos_bitmaps_blit(e, d.kind, d.handle, &d.record, d.variant);
  }
}

int32_t dos_bitmaps_stat(DosEngine* e, int32_t which) {
  return which == 0 || which == 1 ? static_cast<int32_t>(cache(e)->unexplained[which]) : 0;
}

// Counts held-back variants: one blit deferred for both adds 2.
uint32_t dos_bitmaps_total(DosEngine* e) { return cache(e)->deferred_total; }
