// The world pictures of the reduced levels. Squares are compared by their whole look record, labels
// by square, name and extent, so that a frame repaints only what changed; past 512 squares the
// layer is redrawn whole instead of square by square.
#include "zoom/layer/zoom_ring.h"

#include <cstring>
#include <new>

#include "dos/dos_routines.h"
#include "formats/dos/dosfmt_data.h"
#include "modern/compose/compose_state.h"
#include "zoom/dos/zoom_dos_hooks.h"
#include "zoom/dos/zoom_dos_square.h"
#include "zoom/layer/zoom_layer.h"
#include "zoom/layer/zoom_layout.h"
#include "zoom/world/zoom_paint.h"
#include "zoom/world/zoom_sprites.h"
#include "zoom/world/zoom_world.h"
#include "zoom/zoom_state.h"

namespace {

ZoomRingDos& ring_dos() { return zoom_state().ring_dos; }

}  // namespace

namespace {

ZoomRingWindows& ring_win() { return zoom_state().ring_windows; }

}  // namespace

namespace {

// Out of 4000 squares; exactly 512 are still handed on one by one.
constexpr int32_t kRingInvalidateMost = 512;




// Rounds down for negative a too, with b above 0: -1 / 32 gives -1 and -33 / 32 gives -2. Labels
// near the left edge of the world have negative extents, which plain division would round towards
// 0.
int32_t ring_floor_div(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int32_t ring_wrap80(int32_t x) { return ((x % 80) + 80) % 80; }

// The columns a label's extent covers in the row under its city.
void ring_mark_columns(uint8_t* dirty, int32_t left, int32_t right, int32_t unit, int32_t row) {
  // The right edge is exclusive. An extent from -134 to 166 in units of 32 covers columns -5 to 5,
  // which wrap to 75 to 79 and 0 to 5. The limit of 80 columns stops a very wide label from going
  // round the world twice.
  if (row < 0 || row > 49 || right <= left) return;
  const int32_t first = ring_floor_div(left, unit), last = ring_floor_div(right - 1, unit);
  for (int32_t c = first; c <= last && c < first + 80; ++c) dirty[ring_wrap80(c) * 50 + row] = 1;
}

void ring_mark_win_label(const ZoomRingLabel& l) {
  // The label is drawn in the row below the city, so for a city in row 49 the row is 50 and
  // nothing is marked.
  ring_mark_columns(ring_win().dirty, l.left, l.right, 32, l.y + 1);
}

// A DOS label is marked in each row its measured extent touches. One that couldn't be measured has
// all edges 0 and is left out here.
void ring_mark_dos_label(const ZoomDosRingLabel& l) {
  if (l.bottom <= l.top) return;
  for (int32_t row = l.top / 16; row <= (l.bottom - 1) / 16; ++row)
    ring_mark_columns(ring_dos().dirty, l.left, l.right, 16, row);
}

template <typename Label>
const Label* ring_find(const Label* list, int32_t count, const Label& l) {
  // The name is part of the match, so a renamed city counts as one label gone and one new, and
  // both get marked.
  for (int32_t i = 0; i < count; ++i)
    if (list[i].x == l.x && list[i].y == l.y && std::strcmp(list[i].name, l.name) == 0) return &list[i];
  return nullptr;
}

// The labels that appeared, moved or went away, by their squares under either extent.
template <typename Label, typename Same, typename Mark>
void ring_compare_labels(const Label* now, int32_t count, const Label* before, int32_t before_count, Same same,
                         Mark mark) {
  // A label whose extent changed is marked under the new and the old extent: the first to draw it,
  // the second to wipe what it left behind.
  for (int32_t i = 0; i < count; ++i) {
    const Label* old = ring_find(before, before_count, now[i]);
    if (old != nullptr && same(*old, now[i])) continue;
    mark(now[i]);
    if (old != nullptr) mark(*old);
  }
  for (int32_t i = 0; i < before_count; ++i)
    if (ring_find(now, count, before[i]) == nullptr) mark(before[i]);
}

// Passes the repainted squares to the layer buffer, which holds its own sampled pixels and would
// otherwise keep showing the old ones.
void ring_hand_on(const uint8_t* dirty, int32_t painted, const char* whole_reason) {
  if (painted > kRingInvalidateMost) {
    zoom_request_whole(whole_reason);
    return;
  }
  for (int32_t x = 0; x < 80; ++x)
    for (int32_t y = 0; y < 50; ++y)
      if (dirty[x * 50 + y] != 0) zoom_square_mark_dirty(x, y);
}

// Repaints one square and then the parts of labels that cross it, since painting the square wiped
// them. Needs keys and labels of the current update. Labels are clipped to the square, so
// neighbours that weren't marked stay untouched.
void ring_win_paint_square(const WorldSnapshot* s, int32_t x, int32_t y) {
  ZoomRingWindows& r = ring_win();
  const int32_t px = x * 32, py = y * 32;
  const ZoomPort surface{r.picture, kZoomRingWidth, kZoomRingWidth, kZoomRingHeight};
  if (r.keys[x * 50 + y].hidden != 0) {
    for (int32_t row = 0; row < 32; ++row) {
      const size_t at = static_cast<size_t>(py + row) * kZoomRingWidth + px;
      std::memset(r.picture + at, 0, 32);
      // The tags are cleared with the pixels, or a hidden square would keep the tags of what was
      // painted there before.
      if (r.tags != nullptr) std::memset(r.tags + at, 0, 32 * sizeof(uint32_t));
    }
  } else {
    zoom_square_paint_at(s, x, y, surface, px, py);
  }
  const Rect clip{px, py, px + 32, py + 32};
  for (int32_t i = 0; i < r.label_count; ++i) {
    const ZoomRingLabel& l = r.labels[i];
    if (l.y + 1 != y) continue;
    // The world joins at its left and right edges. The label of a city at x = 79 can reach 2528 +
    // 166 = 2694; shifted by -2560 it ends at 134 and so also appears in columns 0 to 4.
    for (const int32_t shift : {-kZoomRingWidth, 0, kZoomRingWidth})
      if (l.left + shift < px + 32 && l.right + shift > px)
        zoom_city_name_label(l.name, l.x * 32 + shift, l.y * 32, surface, clip);
  }
}

}  // namespace

// The caller's array must have room for kZoomRingLabels entries; the scan stops when it is full,
// so cities in later squares then get no label. The fixed scan order gives the same list for the
// same world.
int32_t zoom_city_labels(const WorldSnapshot* s, ZoomRingLabel* out) {
  if (s->map_draw_mode != 0) return 0;
  int32_t n = 0;
  for (int32_t x = 0; x < 80; ++x)
    for (int32_t y = 0; y < 50; ++y) {
      if ((zoom_world_square_layers(s, x, y) & 1) == 0) continue;
      const int32_t city = zoom_world_city_at(s, x, y);
      if (city < 0) continue;
      const uint8_t* c = s->city_record(s, city);
      if (c[11] != s->human_player && c[8] == 0) continue;
      ZoomRingLabel& l = out[n];
      // Clearing the record first leaves the last name byte at 0 after the copy of at most 31
      // bytes, and makes a missing name an empty string.
      l = ZoomRingLabel{};
      l.x = static_cast<int16_t>(x), l.y = static_cast<int16_t>(y);
      // The name slot holds up to 32 bytes; one is kept for the end so that every later compare
      // and draw stops inside the label.
      const char* name = s->city_name(s, c[22]);
      if (name != nullptr) std::strncpy(l.name, name, sizeof l.name - 1);
      if (++n == kZoomRingLabels) return n;
    }
  return n;
}

// Works in a fixed order: read all squares, measure the labels, mark what differs from the last
// update, then paint. Label changes can mark squares already visited, so painting needs a pass of
// its own.
void zoom_ring_update() {
  ZoomRingWindows& r = ring_win();
  if (zoom_installed() == 0 || zoom_level() >= 0) return;
  ZoomStepCounters& k = zoom_step_counters();
  const uint64_t start = zoom_clock_us();
  bool changed = zoom_sprites_refresh() == 1;
  // The rebuild count also catches sprites rebuilt by another caller since the last update, which
  // the refresh above wouldn't report.
  if (zoom_sprites_rebuilds() != r.world_res) {
    r.world_res = zoom_sprites_rebuilds();
    changed = true;
  }
  const WorldCopy* copy = zoom_world_copy_record();
  if (!changed && r.started != 0 && copy->generation == r.generation) return;
  // Recorded before the allocation, so after a failure the next try waits for a new generation or
  // changed sprites instead of coming with each call.
  r.generation = copy->generation;
  r.started = 1;
  if (r.picture == nullptr) {
    r.picture = new (std::nothrow) uint8_t[static_cast<size_t>(kZoomRingWidth) * kZoomRingHeight]();
    r.built = 0;
    if (r.picture == nullptr) {
      ++k.map_no_memory;
      return;
    }
  }
  WorldSnapshot s;
  zoom_world_over(&s, copy);
  // New tags start at zero, and only painting fills them, so a fresh tag image forces a full
  // repaint. If its allocation fails, the picture is still updated without tags.
  bool tags_new = false;
  if (compose_pack_draws_map() == 0) {
    delete[] r.tags;
    r.tags = nullptr;
  } else if (r.tags == nullptr) {
    r.tags = new (std::nothrow) uint32_t[static_cast<size_t>(kZoomRingWidth) * kZoomRingHeight]();
    tags_new = r.tags != nullptr;
  }
  // Must come before the painting, and also after the tags were freed above, so that the paint
  // code doesn't keep the old pointer.
  zoom_paint_set_tagged_target(r.tags != nullptr ? r.picture : nullptr, r.tags);
  const bool full = changed || r.built == 0 || tags_new;

  for (int32_t x = 0; x < 80; ++x)
    for (int32_t y = 0; y < 50; ++y) {
      const int32_t i = x * 50 + y;
      zoom_world_square_summary(&s, x, y, &r.keys[i]);
      // Compares the record bytes with the last update's; a full repaint marks every square
      // whatever its record says.
      r.dirty[i] = full || std::memcmp(&r.keys[i], &r.previous_keys[i], sizeof r.keys[i]) != 0 ? 1 : 0;
    }

  r.label_count = zoom_city_labels(&s, r.labels);
  for (int32_t i = 0; i < r.label_count; ++i) {
    ZoomRingLabel& l = r.labels[i];
    // The text is centred in a box 300 wide that starts 134 left of the city's square, and the
    // extent covers both box and text. For x = 10 and w = 60, f = 320 and h = 120, giving 186 to
    // 486. For w = 320, h = -10 and the text sticks out on both sides: 176 to 498.
    const int32_t w = zoom_text_width(l.name), f = l.x * 32, h = (300 - w) / 2;
    l.left = (f < f + h ? f : f + h) - 134;
    l.right = f + 166 > f + h + w - 132 ? f + 166 : f + h + w - 132;
  }
  // Skipped on a full repaint, where every square is marked already.
  if (!full)
    ring_compare_labels(
        r.labels, r.label_count, r.previous_labels, r.previous_count,
        [](const ZoomRingLabel& a, const ZoomRingLabel& b) { return a.left == b.left && a.right == b.right; },
        ring_mark_win_label);

  // Saved after the comparison, as the base for the next update.
  std::memcpy(r.previous_keys, r.keys, sizeof r.keys);
  std::memcpy(r.previous_labels, r.labels, sizeof r.labels);
  r.previous_count = r.label_count;

  int32_t painted = 0;
  for (int32_t x = 0; x < 80; ++x)
    for (int32_t y = 0; y < 50; ++y)
      if (r.dirty[x * 50 + y] != 0) {
        ++painted;
        ring_win_paint_square(&s, x, y);
      }

  r.built = 1;
  const auto us = static_cast<uint32_t>(zoom_clock_since(start, zoom_clock_us()));
  k.world_us += us;
  if (us > k.world_max_us) k.world_max_us = us;
  ++k.world_updates;
  k.world_squares += static_cast<uint32_t>(painted);
  k.world_res = r.world_res;
  // The picture is kept up to date in any case, but the layer hears of it only while it shows this
  // art.
  if (zoom_art_kind() == kZoomArtWindows) ring_hand_on(r.dirty, painted, "zoom layer ring");
}

// Returns 0 both when nothing changed and when no surface could be had; in the second case built
// stays 0, so the next call tries again.
int32_t zoom_ring_dos_update(const WorldSnapshot* s, int32_t full) {
  ZoomRingDos& r = ring_dos();
  if (r.present == 0) {
    const DosEngineOps* ops = dos_routines.current_ops();
    if (ops == nullptr || ops->surface_alloc == nullptr) return 0;
    r.surface = DosSurface{};
    ops->surface_alloc(ops->engine, &r.surface, kZoomRingDosWidth, kZoomRingDosHeight, 0);
    if (r.surface.pixels == nullptr) return 0;
    r.present = 1;
    r.built = 0;
  }
  // A new surface has no earlier state to compare with, so every square is painted whatever the
  // caller asked for.
  if (r.built == 0) full = 1;

  for (int32_t x = 0; x < 80; ++x)
    for (int32_t y = 0; y < 50; ++y) {
      const int32_t i = x * 50 + y;
      zoom_square_describe(s, x, y, &r.keys[i]);
      r.dirty[i] = full != 0 || std::memcmp(&r.keys[i], &r.previous_keys[i], sizeof r.keys[i]) != 0 ? 1 : 0;
    }

  ZoomRingLabel names[kZoomRingLabels];
  r.label_count = zoom_city_labels(s, names);
  for (int32_t i = 0; i < r.label_count; ++i) {
    ZoomDosRingLabel& l = r.labels[i];
    l = ZoomDosRingLabel{};
    l.x = names[i].x, l.y = names[i].y;
    std::memcpy(l.name, names[i].name, sizeof l.name);
    Rect at{};
    // Called without a surface to get the extent alone. On failure the edges keep their zeros, and
    // the label is then neither marked nor painted.
    if (zoom_ring_label(l.name, l.x * 16, l.y * 16, nullptr, Rect{}, &at) != 0)
      l.left = at.x0, l.top = at.y0, l.right = at.x1, l.bottom = at.y1;
  }
  if (full == 0)
    ring_compare_labels(
        r.labels, r.label_count, r.previous_labels, r.previous_count,
        [](const ZoomDosRingLabel& a, const ZoomDosRingLabel& b) {
          return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
        },
        ring_mark_dos_label);

  // Copied after the label marks were added, so that ring_hand_on gets the complete set.
  std::memcpy(r.dirty_out, r.dirty, sizeof r.dirty);
  std::memcpy(r.previous_keys, r.keys, sizeof r.keys);
  std::memcpy(r.previous_labels, r.labels, sizeof r.labels);
  r.previous_count = r.label_count;

  int32_t painted = 0;
  DosSurface* surface = &r.surface;
  for (int32_t x = 0; x < 80; ++x)
    for (int32_t y = 0; y < 50; ++y) {
      if (r.dirty[x * 50 + y] == 0) continue;
      ++painted;
      const int32_t px = x * 16, py = y * 16;
      // The block is cleared first, which is all an unseen square gets below its labels. Rows step
      // by the surface's own pitch, which need not equal its width.
      for (int32_t row = 0; row < 16; ++row)
        std::memset(surface->pixels + static_cast<size_t>(py + row) * surface->pitch + px, 0, 16);
      const Rect block{px, py, px + 16, py + 16};
      if (r.keys[x * 50 + y].unseen == 0) zoom_ring_square(s, x, y, surface, px, py, block);
      for (int32_t i = 0; i < r.label_count; ++i) {
        const ZoomDosRingLabel& l = r.labels[i];
        if (l.right <= l.left || l.bottom <= l.top || l.top >= py + 16 || l.bottom <= py) continue;
        // The same three positions as in the other picture, here one DOS world width of 1280
        // apart, so labels run across the seam.
        for (const int32_t shift : {-kZoomRingDosWidth, 0, kZoomRingDosWidth}) {
          if (l.left + shift >= px + 16 || l.right + shift <= px) continue;
          Rect unused{};
          zoom_ring_label(l.name, l.x * 16 + shift, l.y * 16, surface, block, &unused);
        }
      }
    }
  r.built = 1;
  return painted;
}

// SNES art uses neither picture. The DOS picture also needs its data to be ready and is skipped
// while dos_data_status is not 0.
void zoom_ring_refresh_for(int32_t art) {
  if (art == kZoomArtSnes) return;
  if (art != kZoomArtDos) {
    zoom_ring_update();
    return;
  }
  ZoomRingDos& r = ring_dos();
  if (zoom_installed() == 0 || zoom_level() >= 0 || dos_data_status() != 0) return;
  const WorldCopy* copy = zoom_world_copy_record();
  // Tests built and not just the generation, so a failed allocation is tried again at the next
  // refresh even if the world hasn't changed.
  if (r.built != 0 && copy->generation == r.generation) return;
  ZoomStepCounters& k = zoom_step_counters();
  const uint64_t start = zoom_clock_us();
  r.generation = copy->generation;
  WorldSnapshot s;
  zoom_world_over(&s, copy);
  const int32_t painted = zoom_ring_dos_update(&s, 0);
  ++k.world_dos_updates;
  k.world_dos_squares += static_cast<uint32_t>(painted);
  k.world_dos_us += static_cast<uint32_t>(zoom_clock_since(start, zoom_clock_us()));
  if (zoom_art_kind() == kZoomArtDos) ring_hand_on(r.dirty_out, painted, "zoom layer ring dos");
}

void zoom_ring_refresh() { zoom_ring_refresh_for(zoom_art_kind()); }

// Tells whether a refresh has work to do without doing it, using the same conditions. Changed
// sprites don't show up here; zoom_ring_update looks for those itself.
int32_t zoom_ring_stale() {
  if (zoom_installed() == 0 || zoom_level() >= 0) return 0;
  const int32_t art = zoom_art_kind();
  if (art == kZoomArtSnes) return 0;
  const uint32_t generation = zoom_world_copy_record()->generation;
  if (art == kZoomArtDos) {
    if (dos_data_status() != 0) return 0;
    return ring_dos().built == 0 || ring_dos().generation != generation ? 1 : 0;
  }
  // Tests started where the DOS case tests built, so a picture that couldn't be allocated doesn't
  // count as stale until the world changes.
  return ring_win().started == 0 || ring_win().generation != generation ? 1 : 0;
}

void zoom_ring_free() {
  ZoomRingWindows& w = ring_win();
  // The paint code must let go of the picture and tags before they are deleted.
  zoom_paint_set_tagged_target(nullptr, nullptr);
  delete[] w.picture;
  delete[] w.tags;
  w.picture = nullptr, w.tags = nullptr;
  // With built at 0 the next update repaints everything, so the saved keys needn't be cleared.
  w.built = w.started = 0;
  w.label_count = w.previous_count = 0;
  w.world_res = 0;
  w.generation = 0;
  std::memset(w.dirty, 0, sizeof w.dirty);
  ZoomRingDos& d = ring_dos();
  if (d.present != 0) {
    const DosEngineOps* ops = dos_routines.current_ops();
    if (ops != nullptr && ops->surface_free != nullptr) ops->surface_free(ops->engine, &d.surface);
  }
  d.surface = DosSurface{};
  d.present = d.built = 0;
  d.generation = 0;
  d.label_count = d.previous_count = 0;
  std::memset(d.dirty, 0, sizeof d.dirty);
  std::memset(d.dirty_out, 0, sizeof d.dirty_out);
  zoom_sprites_free();
}

// Does not wrap: x must already be folded to 0 to 2559, as zoom_world_pixel does. Outside the
// world, or before the first painting, the result is 0.
uint8_t zoom_ring_pixel(int32_t x, int32_t y) {
  const ZoomRingWindows& r = ring_win();
  if (r.picture == nullptr || r.built == 0 || x < 0 || y < 0 || x >= kZoomRingWidth || y >= kZoomRingHeight) return 0;
  return r.picture[static_cast<size_t>(y) * kZoomRingWidth + x];
}

// Returns 0 as well while there is no tag image, so a caller can't tell that from a pixel without
// a tag.
uint32_t zoom_ring_tag(int32_t x, int32_t y) {
  const ZoomRingWindows& r = ring_win();
  if (r.picture == nullptr || r.tags == nullptr || r.built == 0 || x < 0 || y < 0 || x >= kZoomRingWidth ||
      y >= kZoomRingHeight)
    return 0;
  return r.tags[static_cast<size_t>(y) * kZoomRingWidth + x];
}

// Takes world pixels at 32 a square and halves them for the 16-pixel picture: (101, 7) reads (50,
// 3). The sign is tested on x and y themselves because -1 / 2 is 0 and would pass as column 0.
uint8_t zoom_ring_dos_pixel(int32_t x, int32_t y) {
  const ZoomRingDos& r = ring_dos();
  const int32_t hx = x / 2, hy = y / 2;
  if (r.present == 0 || r.built == 0 || r.surface.pixels == nullptr || x < 0 || y < 0 || hx >= r.surface.width ||
      hy >= r.surface.height)
    return 0;
  return r.surface.pixels[static_cast<size_t>(hy) * r.surface.pitch + hx];
}

// Null until the first complete painting, so an unfinished picture isn't handed out.
const uint8_t* zoom_ring_picture() { return ring_win().built != 0 ? ring_win().picture : nullptr; }
const uint32_t* zoom_ring_tags() { return ring_win().tags; }
const DosSurface* zoom_ring_dos_surface() { return ring_dos().present != 0 ? &ring_dos().surface : nullptr; }
const uint8_t* zoom_ring_dirty() { return ring_win().dirty; }
const uint8_t* zoom_ring_dos_dirty() { return ring_dos().dirty_out; }
// The list belongs to the ring state and is rewritten by the next update; the entries past count
// are leftovers.
const ZoomRingLabel* zoom_ring_labels(int32_t* count) {
  *count = ring_win().label_count;
  return ring_win().labels;
}
const ZoomDosRingLabel* zoom_ring_dos_labels(int32_t* count) {
  *count = ring_dos().label_count;
  return ring_dos().labels;
}
