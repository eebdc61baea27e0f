// Following the window layers, and the shared routines: the plane-0 tag read, the recolour query
// of world-square assets and the region shift with wrap.
#include "modern/compose/compose_track.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/host_api.h"
#include "modern/compose/compose_fixed.h"
#include "modern/compose/compose_grid.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_query.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_reuse.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_steady.h"
#include "modern/compose/compose_thread.h"
#include "modern/pack/pack_routines.h"
#include "present/diag/present_trace.h"
#include "present/pres_surface.h"

namespace {

// Compares the window layout with the one last seen, finds the colour a world-square picture is
// recoloured to, and moves rectangular parts of arrays. compose_layers_changed answers 1 for a
// change that concerns everything and otherwise only marks moved popups as pending;
// compose_layer_frames_forget drops what is kept under the popups of a layout. The recolour query
// caches its answers per thread. The shifts work in place, and wrapping ones also need the scratch
// row that compose_shift_scratch provides beforehand.
bool same_rect(const Rect& a, const Rect& b) { return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1; }

bool same_part(const LayerPart& a, const LayerPart& b) {
  return a.present == b.present && a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom &&
         a.dx == b.dx && a.dy == b.dy;
}

// What the popups' forget depends on: where a popup is, from which part and with which skin.
bool same_popup_place(const LayerPopup& a, const LayerPopup& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom && a.part == b.part &&
         a.dx == b.dx && a.dy == b.dy && a.box == b.box && same_rect(a.skin, b.skin);
}

bool same_popup(const LayerPopup& a, const LayerPopup& b) {
  return same_popup_place(a, b) && a.whole == b.whole && a.menu == b.menu;
}

// The layout without its popups: what every record depends on.
bool same_frame(const LayerLayout& a, const LayerLayout& b) {
  // Two inactive layouts, or any that overflowed, never count as the same frame, even when their
  // fields agree.
  if (!(a.active && b.active && !a.overflow && !b.overflow)) return false;
  if (a.column_left != b.column_left || a.width != b.width || a.height != b.height || a.band_y != b.band_y ||
      a.band_height != b.band_height) {
    return false;
  }
  for (int32_t p = 0; p < 4; ++p) {
    if (!same_part(a.parts[p], b.parts[p])) return false;
  }
  return true;
}

bool same_layout(const LayerLayout& a, const LayerLayout& b) {
  // Equal bytes settle the common case. Differing bytes prove nothing, since they may lie in popup
  // slots beyond popup_count, so the fields are compared next.
  if (std::memcmp(&a, &b, sizeof(LayerLayout)) == 0) return true;
  if (a.active != b.active || a.overflow != b.overflow || a.column_left != b.column_left || a.width != b.width ||
      a.height != b.height || a.band_y != b.band_y || a.band_height != b.band_height ||
      a.popup_count != b.popup_count) {
    return false;
  }
  for (int32_t p = 0; p < 4; ++p) {
    if (!same_part(a.parts[p], b.parts[p])) return false;
  }
  for (int32_t k = 0; k < std::min(a.popup_count, kLayersPopupMax); ++k) {
    if (!same_popup(a.popups[k], b.popups[k])) return false;
  }
  return true;
}

// True when every byte of the element is alike, so that memset can write it whatever its size; a
// one-byte element always qualifies.
bool fill_is_bytes(const uint8_t* fill, int32_t size) {
  for (int32_t i = 1; i < size; ++i) {
    if (fill[i] != fill[0]) return false;
  }
  return true;
}

void fill_elements(uint8_t* at, int64_t count, const uint8_t* fill, int32_t size) {
  if (count <= 0) return;
  if (fill_is_bytes(fill, size)) {
    std::memset(at, fill[0], static_cast<size_t>(count * size));
    return;
  }
  for (int64_t i = 0; i < count; ++i) std::memcpy(at + i * size, fill, static_cast<size_t>(size));
}

// The weights add up to 256, so the shift by 8 keeps the result within 0 to 255, with white giving
// 255.
uint32_t track_luminance(uint32_t c) { return (77 * (c >> 16 & 255) + 150 * (c >> 8 & 255) + 29 * (c & 255)) >> 8; }

uint32_t mirror_colour(uint8_t index) {
  const uint8_t* p = compose_self().mirror_palette + 3 * index;
  return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}

// 0 refused, else 1 (first table or the picture's own pixel) or 2 (the second table).
int32_t resolve(uint32_t tag, uint8_t index) {
  int32_t mode = 0;
  if (pack_routines.prov_resolve(tag, index, &mode) == 0) return 0;
  return mode == 2 ? 2 : 1;
}

}  // namespace

// Must see every layout in turn, as each call with the layers on replaces the remembered one.
// While they are off the old layout stays, which does no harm because switching on already answers
// 1.
int32_t compose_layers_changed(int32_t on) {
  ComposeRecord& rec = compose_self();
  int32_t changed = on != rec.layers_seen_on ? 1 : 0;
  rec.layers_seen_on = on;
  if (on == 0) return changed;
  const LayerLayout& l = *compose_layers_object();
  // Without a map origin both halves hold INT32_MIN, so two calls in a row without one compare
  // equal, while gaining or losing it counts as a change.
  int32_t origin[2] = {INT32_MIN, INT32_MIN};
  if (compose_map_layer_origin(&origin[0], &origin[1]) == 0) origin[0] = origin[1] = INT32_MIN;
  if (origin[0] != rec.layers_seen_origin[0] || origin[1] != rec.layers_seen_origin[1]) {
    if (rec.trace_on != 0) present_trace_event("wlm", 0, 1, l.popup_count, rec.layers_seen.popup_count);
    changed = 1;
  } else if (!same_layout(l, rec.layers_seen)) {
    if (!same_frame(l, rec.layers_seen)) {
      if (rec.trace_on != 0) present_trace_event("wlm", 0, 0, l.popup_count, rec.layers_seen.popup_count);
      changed = 1;
    } else if (changed == 0) {
      // Only the popups differ. A popup that moved, appeared or vanished is left pending and does
      // not change the answer; a difference in whole or menu alone has no effect here.
      bool same = l.popup_count == rec.layers_seen.popup_count;
      for (int32_t k = 0; same && k < std::min(l.popup_count, kLayersPopupMax); ++k) {
        same = same_popup_place(l.popups[k], rec.layers_seen.popups[k]);
      }
      if (!same) {
        // Kept from the first change only: with further moves while frames_pending is set,
        // layers_seen_prev still holds the layout from before all of them.
        if (rec.frames_pending == 0) rec.layers_seen_prev = rec.layers_seen;
        rec.frames_pending = 1;
        if (rec.trace_on != 0) present_trace_event("wlf", l.popup_count, rec.layers_seen.popup_count, 0, 0);
      }
    }
  }
  rec.layers_seen = l;
  rec.layers_seen_origin[0] = origin[0];
  rec.layers_seen_origin[1] = origin[1];
  return changed;
}

void compose_layer_frames_forget(int32_t out_w, int32_t out_h, const ViewMapping* view, const Surface* surface,
                                 const LayerLayout* copy) {
  ComposeRecord& rec = compose_self();
  // The slots are indexed with the same i as the reuse words, which is right only when they were
  // laid out for this output size.
  const bool slots = rec.sample_slots != nullptr && rec.sample_width == out_w && rec.sample_height == out_h;
  for (int32_t k = 0; k < std::min(copy->popup_count, kLayersPopupMax); ++k) {
    const LayerPopup& p = copy->popups[k];
    const Rect r = layers_rect_move(layers_popup_source(p), p.dx, p.dy);
    if (host_rect_empty(&r)) continue;
    if (rec.grid != nullptr) compose_grid_mark(r, kGridStale, 0);
    // The popup's rectangle is in game pixels, while the words below are kept per output pixel, so
    // it goes through the view first. The loops do not clip and rely on o lying within the output.
    Rect o{};
    compose_view_rect_out(out_w, out_h, view, surface, &r, &o);
    if (rec.reuse_word != nullptr) {
      for (int32_t y = o.y0; y < o.y1; ++y) {
        for (int32_t x = o.x0; x < o.x1; ++x) {
          const int64_t i = static_cast<int64_t>(y) * out_w + x;
          rec.reuse_word[i] = 0;
          if (slots) rec.sample_slots[i] = 0;
        }
      }
    }
    if (rec.trace_on != 0) present_trace_event("wlfr", r.x0, r.y0, r.x1, r.y1);
  }
}

uint32_t compose_chrome_tag_kind(int32_t x, int32_t y) { return compose_tag_at(x, y); }

int32_t compose_square_recolour(const PackAsset* asset, uint32_t key, uint32_t tag, const ComposeRecolourSource* src,
                                uint32_t* colour, int32_t* second) {
  const int32_t ax = asset->x, ay = asset->y, aw = asset->w, ah = asset->h;
  const uint32_t slot_of_tag = tag >> 21 & 0xFF;
  const int32_t tx = static_cast<int32_t>(tag >> 10 & 0x7FF), ty = static_cast<int32_t>(tag & 0x3FF);
  // The tag holds the picture position in hand, so stepping back by it gives the world point of
  // the asset's corner: world_x 500 with tx 120 and ax 100 gives ox 480. Every pixel of one drawn
  // picture thus shares one cache key.
  const int64_t ox = src->world_x - (tx - ax), oy = src->world_y - (ty - ay);
  const uint32_t f = key * 0x9E3779B1u ^ static_cast<uint32_t>(ox) * 0x9E37u ^ static_cast<uint32_t>(oy) * 97u;
  ComposeRecolourEntry& e = compose_thread().recolour_cache[((f >> 11) ^ f) & (kComposeRecolourSlots - 1)];
  if (e.valid != 0 && e.key == key && e.origin_x == ox && e.origin_y == oy) {
    uint32_t t = 0;
    uint8_t index = 0;
    // A cached answer counts only if the world pixel it came from still has the same tag and index
    // and still resolves. The colour itself is read from the mirror's palette again, so a palette
    // change shows at once.
    if (src->pixel(src->context, e.found_x, e.found_y, &t, &index) != 0 && t == e.found_tag &&
        index == e.found_index && resolve(t, index) != 0) {
      *colour = mirror_colour(index);
      *second = e.second;
      return 1;
    }
  }
  // Invalid until the search succeeds, so neither a failed search nor a fallback answer is ever
  // served from the cache.
  e.valid = 0;
  if (ah > 0) {
    bool taken = false;
    int32_t flag = 0;
    uint32_t best = 0, best_lum = 0;
    for (int32_t i = 0; i < ah; ++i) {
      for (int32_t j = 0; j < aw; ++j) {
        uint32_t t = 0;
        uint8_t index = 0;
        if (src->pixel(src->context, ox + j, oy + i, &t, &index) == 0) continue;
        // The pixel must show this very spot of the same picture; where something else was drawn
        // over it, it says nothing about the recolour.
        if ((t >> 29) != 1 || (t >> 21 & 0xFF) != slot_of_tag || static_cast<int32_t>(t >> 10 & 0x7FF) != ax + j ||
            static_cast<int32_t>(t & 0x3FF) != ay + i) {
          continue;
        }
        const int32_t r = resolve(t, index);
        if (r == 0) continue;
        // Any pixel resolved through the second table sets the flag for the whole picture, even if
        // the brightest pixel came from the first.
        if (r == 2) flag = 1;
        const uint32_t c = mirror_colour(index);
        // The brightest pixel wins, and on equal luminance the first in row order. The entry is
        // rewritten with it, and its second field is filled in after the search.
        if (!taken || track_luminance(c) > best_lum) {
          taken = true;
          best = c;
          best_lum = track_luminance(c);
          e = ComposeRecolourEntry{key, ox, oy, ox + j, oy + i, t, index, 0, 1};
        }
      }
    }
    if (taken) {
      e.second = flag;
      *colour = best;
      *second = flag;
      return 1;
    }
  }
  if (src->fallback_kind != 0) {
    *colour = src->fallback_colour;
    *second = src->fallback_kind == 2 ? 1 : 0;
    return 1;
  }
  // Nothing found and no fallback: colour and second are left unwritten.
  return 0;
}

// Moves the rectangle's contents by dx, dy and writes the fill element where nothing moved in. The
// stride counts elements, not bytes. A shift as wide as the rectangle or as high leaves only fill.
void compose_array_shift(void* array, int32_t size, int64_t stride, int32_t x, int32_t y, int32_t width,
                         int32_t height, int32_t dx, int32_t dy, const void* fill) {
  if (array == nullptr || width <= 0 || height <= 0) return;
  auto* base = static_cast<uint8_t*>(array);
  const auto* f = static_cast<const uint8_t*>(fill);
  const int32_t s = std::abs(dx);
  for (int32_t k = 0; k < height; ++k) {
    // Moving down, the rows go from the bottom up, so each source row is read before it is
    // overwritten: with height 4 and dy 1, row 3 takes row 2, then 2 takes 1, 1 takes 0, and row 0
    // is filled.
    const int32_t m = dy <= 0 ? k : height - 1 - k;
    uint8_t* row = base + ((static_cast<int64_t>(y) + m) * stride + x) * size;
    const int32_t from = m - dy;
    if (from < 0 || from >= height || s >= width) {
      fill_elements(row, width, f, size);
      continue;
    }
    const uint8_t* src = base + ((static_cast<int64_t>(y) + from) * stride + x) * size;
    if (dx >= 0) {
      // With dy 0 source and destination share a row, so the copy must tolerate overlap, and the
      // fill has to come after it.
      std::memmove(row + int64_t{s} * size, src, static_cast<size_t>(int64_t{width - s} * size));
      fill_elements(row, s, f, size);
    } else {
      std::memmove(row, src + int64_t{s} * size, static_cast<size_t>(int64_t{width - s} * size));
      fill_elements(row + int64_t{width - s} * size, s, f, size);
    }
  }
}

void compose_region_shift_note(const void* array) {
  const ComposeRecord& rec = compose_self();
  // Records moved spoil the steady rows (and so do sample records moved into them); a moved frame or
  // mirror is tested against as it is at the next compose.
  if (array == rec.reuse_word || array == rec.reuse_colour || array == rec.reuse_groups || array == rec.sample_slots)
    compose_steady_drop();
}

void compose_region_shift(void* array, int32_t size, int64_t stride, int32_t x, int32_t y, int32_t width,
                          int32_t height, int32_t dx, int32_t dy, int32_t wrap, const void* fill) {
  // The piece routine leaves the steady rows alone, so a caller that goes straight to it has to
  // give this note itself.
  compose_region_shift_note(array);
  compose_region_shift_piece(array, size, stride, x, y, width, height, dx, dy, wrap, fill);
}

void compose_region_shift_piece(void* array, int32_t size, int64_t stride, int32_t x, int32_t y, int32_t width,
                                int32_t height, int32_t dx, int32_t dy, int32_t wrap, const void* fill) {
  ComposeRecord& rec = compose_self();
  const int32_t s = std::abs(dx);
  // The number of columns that leave on one side and come back on the other in a world wrap
  // columns round. Width 100, wrap 110 and a shift of 30 give 30 + 100 - 110 = 20; the 10 columns
  // the rectangle does not show come in first. A shift no larger than that gap brings nothing
  // back.
  const int32_t l = wrap > 0 && width < wrap && s < width && wrap - width < s ? s + width - wrap : 0;
  if (array == nullptr || width <= 0 || height <= 0) return;
  const uint64_t row_bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(size);
  // Without a large enough scratch row the wrapped columns are not carried over but filled like
  // any other uncovered ones.
  if (l <= 0 || rec.track_shift_buffer == nullptr || rec.track_shift_buffer_size < row_bytes) {
    compose_array_shift(array, size, stride, x, y, width, height, dx, dy, fill);
    return;
  }
  auto* base = static_cast<uint8_t*>(array);
  const auto* f = static_cast<const uint8_t*>(fill);
  uint8_t* scratch = rec.track_shift_buffer;
  const int64_t e = size;
  for (int32_t k = 0; k < height; ++k) {
    const int32_t m = dy <= 0 ? k : height - 1 - k;
    uint8_t* row = base + ((static_cast<int64_t>(y) + m) * stride + x) * e;
    const int32_t from = m - dy;
    if (from < 0 || from >= height) {
      fill_elements(row, width, f, size);
      continue;
    }
    // The whole source row is set aside first, because its two ends land on opposite sides and,
    // with dy 0, it is the row being written.
    std::memcpy(scratch, base + ((static_cast<int64_t>(y) + from) * stride + x) * e, row_bytes);
    if (dx < 0) {
      // For the 100 of 110 example with dx -30: columns 30 to 99 move to 0 to 69, old columns 0 to
      // 19 return at 80 to 99, and the 10 between, from the unseen gap, are filled.
      std::memcpy(row, scratch + s * e, static_cast<size_t>((width - s) * e));
      std::memcpy(row + (width - l) * e, scratch, static_cast<size_t>(l * e));
      fill_elements(row + (width - s) * e, wrap - width, f, size);
    } else {
      // The mirror case, dx 30: columns 0 to 69 move to 30 to 99, old columns 80 to 99 return at 0
      // to 19, and 20 to 29 are filled.
      std::memcpy(row + s * e, scratch, static_cast<size_t>((width - s) * e));
      std::memcpy(row, scratch + (wrap - s) * e, static_cast<size_t>(l * e));
      fill_elements(row + l * e, s - l, f, size);
    }
  }
}

// Makes the scratch row at least n bytes long, to be called with width * size before a wrapping
// shift. It only grows and loses its contents when it does. Asking for 0 bytes while there is no
// buffer answers 0.
int32_t compose_shift_scratch(uint64_t n) {
  ComposeRecord& rec = compose_self();
  if (rec.track_shift_buffer_size >= n) return rec.track_shift_buffer != nullptr ? 1 : 0;
  host_free(rec.track_shift_buffer);
  rec.track_shift_buffer = static_cast<uint8_t*>(host_calloc(n));
  rec.track_shift_buffer_size = n;
  return 1;
}

void compose_shift_scratch_free() {
  ComposeRecord& rec = compose_self();
  host_free(rec.track_shift_buffer);
  rec.track_shift_buffer = nullptr;
  // The size must go to 0 with the pointer, or the next compose_shift_scratch would take the freed
  // buffer for large enough and allocate none.
  rec.track_shift_buffer_size = 0;
}
