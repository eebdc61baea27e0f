// Terrain cells painted from the sheet and the animations' frames, kept in two caches: the
// composer's own (keyed by the frames it used, so each combination of frames is its own cell) and
// the zoom layer's 1,024 slots, which blend an interpolated cell's two frames once. The terrain
// sampler keeps the last cell it used per thread, with a private copy of the cell's animated parts.
#include "modern/compose/compose_cells.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

#include "host/host_api.h"
#include "host/host_pool.h"
#include "host/host_verify.h"
#include "modern/compose/compose_anim.h"
#include "modern/compose/compose_change.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_sample.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_terrain.h"
#include "modern/compose/compose_terrain_kept.h"
#include "modern/pack/pack_routines.h"

// Turns a square's key and code into terrain pixels and then into a sampled colour.
// compose_terrain_cell paints the layer list, and its result is copied and blended by
// compose_scaled_image or borrowed by the per-thread slots that compose_terrain_sample reads.
// Borrowed pointers stay good only while terrain_cell_generation is unchanged, so whatever frees
// cells must raise it. A second path records which rectangles of a cell are animated, so that a
// sample whose pixels never change can report that it never expires. On the pool, stripe 0 guards
// the painted cells and stripe 1 the animated-cell table.
static_assert(sizeof(ComposeCellSlot) == 24);
static_assert(sizeof(AnimatedCellTable) == 528);

namespace {

// Held across lookup, painting and insertion, so two bands asking for the same cell don't both
// paint it into the table.
constexpr uint32_t kCellStripe = 0;

// A terrain table made on another pool thread raises it meanwhile.
int32_t change_generation() {
  // Relaxed order is enough because the number is only compared with stamps; no other data is read
  // on the strength of it.
  return std::atomic_ref<int32_t>(compose_self().change_generation).load(std::memory_order_relaxed);
}
constexpr uint32_t kAnimCellStripe = 1;

// The first animation (in manifest order) that lists the sheet cell, and the cell's place in its list.
const PackAnimatedCells* animation_of(const PackState* pack, const TerrainLayer& l, int32_t* position) {
  // Cells are stored flat as column, row pairs, so entry i sits at 2i and 2i + 1. The position is
  // written only on a match.
  for (int32_t a = 0; a < pack->animated_count; ++a) {
    const PackAnimatedCells& anim = pack->animated[a];
    for (int32_t i = 0; i < anim.cell_count; ++i) {
      if (anim.cells[2 * i] == l.column && anim.cells[2 * i + 1] == l.row) {
        *position = i;
        return &anim;
      }
    }
  }
  return nullptr;
}

// Quadrants run clockwise from the top left: 0 top left, 1 top right, 2 bottom right, 3 bottom
// left; a negative one means the whole cell. In a 32-pixel cell quadrant 2 covers 16 to 32 both
// ways. The ends are exclusive.
void region_of(const TerrainLayer& l, int32_t size, int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1) {
  if (l.quadrant < 0) {
    *x0 = *y0 = 0;
    *x1 = *y1 = size;
    return;
  }
  const int32_t half = size / 2;
  *y0 = l.quadrant <= 1 ? 0 : half;
  *x0 = l.quadrant == 0 || l.quadrant == 3 ? 0 : half;
  *x1 = *x0 + half;
  *y1 = *y0 + half;
}

// Lays s over d and forces the result opaque, so it suits only cells with an opaque ground. Adding
// 127 before the division rounds to nearest: 200 at alpha 128 over 100 gives (12700 + 25600 + 127)
// / 255 = 150.
uint32_t over(uint32_t d, uint32_t s) {
  const uint32_t a = s >> 24;
  uint32_t out = 0xFF000000u;
  for (int32_t shift = 0; shift <= 16; shift += 8) {
    const uint32_t dc = d >> shift & 0xFF, sc = s >> shift & 0xFF;
    out |= ((dc * (255 - a) + sc * a + 127) / 255) << shift;
  }
  return out;
}

// The frames shown now: the current one, the one it blends into and the weight; the next change.
int32_t frames_now(const PackAnimatedCells& a, int32_t* second, int32_t* weight, uint64_t* next_change) {
  ComposeRecord& rec = compose_self();
  *weight = 0;
  *next_change = kComposeNever;
  *second = a.frames[0];
  // Without durations or a second frame nothing ever changes: the first frame, weight 0 and
  // kComposeNever stand.
  if (a.duration_ms == nullptr || a.frame_count < 2) return a.frames[0];
  const PackFrames frames{a.frame_count, a.frames, a.duration_ms, a.interpolate, 0, a.ends_ms};
  const int64_t change = compose_anim_next_change(&frames, rec.anim_clock);
  // A negative answer means no coming change, and next_change keeps kComposeNever.
  if (change >= 0) *next_change = static_cast<uint64_t>(change);
  if (a.interpolate != 0) return pack_routines.frame_pair(&frames, rec.anim_clock, 0, second, weight);
  const int32_t first = pack_routines.frame_image(&frames, a.frames[0], rec.anim_clock, 0);
  *second = first;
  return first;
}

}  // namespace

void compose_wait_image_add(int32_t image) {
  ComposeThreadState& st = compose_thread();
  // The list holds distinct ids; once four are in it, a further one is dropped without notice.
  for (int32_t i = 0; i < st.wait_image_count; ++i)
    if (st.wait_images[i] == image) return;
  if (st.wait_image_count < 4) st.wait_images[st.wait_image_count++] = image;
}

// Blends two bytes per multiplication, each in its own 16-bit lane. The largest lane value is 255
// x 256 + 128 = 65408, so nothing carries into the neighbour as long as the weight stays within 0
// to 256. Bytes 100 and 200 at weight 64 give (19200 + 12800 + 128) >> 8 = 125.
uint32_t compose_frame_blend(uint32_t first, uint32_t second, int32_t weight) {
  const uint32_t w = static_cast<uint32_t>(weight), k = 256 - w;
  const uint32_t even = ((first & 0x00FF00FFu) * k + (second & 0x00FF00FFu) * w + 0x00800080u) >> 8 & 0x00FF00FFu;
  const uint32_t odd = ((first >> 8 & 0x00FF00FFu) * k + (second >> 8 & 0x00FF00FFu) * w + 0x00800080u) >> 8 & 0x00FF00FFu;
  return even | odd << 8;
}

// Frees every painted cell but keeps the table, zeroed so that probes stop at once. It must not
// run while pool bands still read cells.
void compose_cell_slots_free() {
  ComposeRecord& rec = compose_self();
  if (rec.cell_slots != nullptr) {
    for (int32_t i = 0; i < kComposeCellSlots; ++i) host_free(rec.cell_slots[i].pixels);
    std::memset(rec.cell_slots, 0, sizeof(ComposeCellSlot) * kComposeCellSlots);
  }
  // Per-thread terrain slots hold raw pointers into these cells; the new generation makes them
  // refill before the next read.
  rec.terrain_cell_generation += 1;
  rec.cell_slot_count = 0;
  rec.cell_slot_bytes = 0;
}

void compose_cell_slots_table_free() {
  ComposeRecord& rec = compose_self();
  // Only the array goes here. Pixels still listed in it would be lost, hence the need to empty it
  // first.
  host_free(rec.cell_slots);
  rec.cell_slots = nullptr;
}

void compose_cell_overflow_end() {
  ComposeRecord& rec = compose_self();
  if (rec.cell_overflow_count > 0) {
    for (int32_t i = 0; i < rec.cell_overflow_count; ++i) host_free(rec.cells_overflow[i]);
    rec.cell_overflow_count = 0;
    // Overflow cells may be held by terrain slots just as table cells are, so freeing them must
    // also outdate those slots.
    rec.terrain_cell_generation += 1;
  }
  // On the pool the table may grow past its usual limits because nothing is freed there; the
  // limits are applied here, once the bands are done.
  if (rec.cell_slot_count >= kComposeCellSlotsMax || rec.cell_slot_bytes > kComposeCellBytesMax)
    compose_cell_slots_free();
}

const uint32_t* compose_terrain_cell(uint32_t key, int32_t code, int32_t step, int32_t frame, int32_t* size_out,
                                     uint64_t* next_out, int32_t* weight_out) {
  ComposeRecord& rec = compose_self();
  *next_out = kComposeNever;
  *weight_out = 0;
  const PackState* pack = pack_routines.get();
  // This return and the later failing ones give null; the caller must not use the size then.
  if (pack == nullptr || pack->terrain_sheet < 0) return nullptr;
  const int32_t sheet = pack->terrain_sheet;
  const int32_t size = pack->terrain_cell >> step;
  *size_out = size;
  // The hash collects the step and the frame used by each animated layer. It is part of the cell's
  // identity, so a new frame gives a new cell and the old one stays usable until the cache is
  // emptied.
  uint32_t hash = static_cast<uint32_t>(step) * 7919u;
  TerrainLayer layers[kComposeLayersMax];
  const int32_t n = compose_overlay_layers(key, code, layers);
  struct Source {
    int32_t image;
    const PackAnimatedCells* anim;
    int32_t position;
  } sources[kComposeLayersMax];
  bool first_animated = true;
  for (int32_t i = 0; i < n; ++i) {
    sources[i] = Source{sheet, nullptr, -1};
    // A key with its top bit set is never animated; its layers come straight from the sheet.
    if (pack->animated_count <= 0 || static_cast<int32_t>(key) < 0) continue;
    int32_t position = -1;
    const PackAnimatedCells* a = animation_of(pack, layers[i], &position);
    if (a == nullptr) continue;
    int32_t weight = 0, used = -1, image = sheet;
    uint64_t change = kComposeNever;
    if (a->frame_count > 0) {
      int32_t second = -1;
      const int32_t first = frames_now(*a, &second, &weight, &change);
      // The second frame is used only where there is something to blend. With weight 0, frame 1
      // yields the same cell as frame 0.
      used = frame == 1 && weight != 0 ? second : first;
      image = used;
    }
    // A frame still on its way is drawn as the sheet's cell until it arrives, and moved up the queue.
    if (image != sheet && host_modern_verify() == 0 && pack_routines.image_reduced(image) != 0) {
      compose_wait_image_add(image);
      image = sheet;
      weight = 0;
      used = -2;
    }
    // One weight serves the whole cell, and it is the first animated layer's. The next change, by
    // contrast, is the earliest over all animated layers.
    if (first_animated) *weight_out = weight;
    first_animated = false;
    hash = hash * 31u + static_cast<uint32_t>(used + 1);
    *next_out = std::min(*next_out, change);
    sources[i] = Source{image, a, position};
  }

  const bool pool = rec.on_pool != 0;
  if (pool) host_stripe_lock(kCellStripe);
  if (rec.cell_slots == nullptr)
    rec.cell_slots = static_cast<ComposeCellSlot*>(host_calloc(sizeof(ComposeCellSlot) * kComposeCellSlots));
  const uint32_t h = key * 0x9E3779B1u ^ static_cast<uint32_t>(code) * 40503u ^ hash * 97u;
  int32_t fill = -1;
  // Linear probing from the home slot. Cells are never removed singly, only all together, so the
  // first free slot proves the cell is absent and is also where it goes.
  for (int32_t j = 0; j < kComposeCellSlots; ++j) {
    ComposeCellSlot& s = rec.cell_slots[(h + static_cast<uint32_t>(j)) & (kComposeCellSlots - 1)];
    if (s.in_use == 0) {
      fill = static_cast<int32_t>((h + static_cast<uint32_t>(j)) & (kComposeCellSlots - 1));
      break;
    }
    if (s.key == static_cast<int32_t>(key) && s.code == static_cast<int16_t>(code) &&
        s.frame_hash == static_cast<int32_t>(hash) && s.step == step) {
      // The pointer outlives the lock because on the pool cells are freed only after the bands
      // have ended.
      const uint32_t* pixels = s.pixels;
      if (pool) host_stripe_unlock(kCellStripe);
      return pixels;
    }
  }
  const uint64_t bytes = uint64_t{4} * static_cast<uint64_t>(size) * static_cast<uint64_t>(size);
  if (pool) {
    // Nothing may be freed under running bands: a cell without room waits in the overflow list.
    if (rec.cell_slot_count >= kComposeCellSlots - 1) fill = -1;
  } else if (fill < 0 || rec.cell_slot_count >= kComposeCellSlotsMax ||
             rec.cell_slot_bytes + bytes > kComposeCellBytesMax) {
    compose_cell_slots_free();
    // The table is now empty, so the home slot is certainly free.
    fill = static_cast<int32_t>(h & (kComposeCellSlots - 1));
  }

  uint32_t* pixels = static_cast<uint32_t*>(host_calloc(bytes));
  // Codes below 64 are painted over opaque black. From 64 up the cell starts transparent and keeps
  // the layers' own alpha.
  const uint32_t ground = code < 64 ? 0xFF000000u : 0;
  for (int64_t i = 0; i < int64_t{size} * size; ++i) pixels[i] = ground;
  for (int32_t i = 0; i < n; ++i) {
    const TerrainLayer& l = layers[i];
    int32_t x0, y0, x1, y1;
    region_of(l, size, &x0, &y0, &x1, &y1);
    PackImage source{};
    int32_t cx = 0, cy = 0;
    bool found = false;
    const Source& s = sources[i];
    // image_scaled answers 0 on success. Any failure here falls through to the sheet's picture of
    // the cell.
    if (s.anim != nullptr && s.image != sheet && pack_routines.image_scaled(s.image, step, &source) == 0 &&
        source.pixels != nullptr) {
      // A packed frame without a column count has no place for the cell: the sheet's is drawn.
      if (s.anim->packed == 0) {
        // An unpacked frame is laid out like the sheet, so the layer's own column and row apply.
        cx = l.column * size;
        cy = l.row * size;
        found = true;
      } else if (s.anim->columns > 0) {
        // A packed frame holds just the listed cells, row by row. Position 7 with 3 columns lies
        // in column 1, row 2.
        cx = s.position % s.anim->columns * size;
        cy = s.position / s.anim->columns * size;
        found = true;
      }
      // A frame too small to contain the cell is treated as missing, which keeps the copy below
      // inside the image.
      found = found && source.width >= cx + size && source.height >= cy + size;
    }
    if (!found) {
      // If the sheet itself can't be had, the unfinished cell is dropped and nothing is cached, so
      // a later request tries again.
      if (pack_routines.image_scaled(sheet, step, &source) != 0 || source.pixels == nullptr) {
        host_free(pixels);
        if (pool) host_stripe_unlock(kCellStripe);
        return nullptr;
      }
      cx = l.column * size;
      cy = l.row * size;
    }
    // A place outside the sheet skips just this layer; whatever lies below it stays.
    if (source.width < cx + size || source.height < cy + size) continue;
    for (int32_t y = y0; y < y1; ++y) {
      // Source and cell share x and y, so a quadrant layer copies the same quadrant of its source
      // cell.
      const uint32_t* from = source.pixels + int64_t{cy + y} * source.width + cx;
      uint32_t* to = pixels + int64_t{y} * size;
      for (int32_t x = x0; x < x1; ++x) {
        const uint32_t c = from[x], a = c >> 24;
        // From code 64 up even transparent pixels are copied, so a later layer replaces an earlier
        // one rather than blending with it.
        if (a == 255 || code >= 64) to[x] = c;
        else if (a != 0) to[x] = over(to[x], c);
      }
    }
  }

  if (fill >= 0) {
    rec.cell_slots[fill] = ComposeCellSlot{static_cast<int32_t>(key),  static_cast<int16_t>(code), 1,
                                           static_cast<uint8_t>(step), static_cast<int32_t>(hash), pixels};
    rec.cell_slot_count += 1;
    rec.cell_slot_bytes += bytes;
  } else if (rec.cell_overflow_count < kComposeCellOverflow) {
    // Overflow cells aren't searched by the lookup; the list exists so that
    // compose_cell_overflow_end can free them.
    rec.cells_overflow[rec.cell_overflow_count++] = pixels;
  } else {
    // With the overflow full too, nobody would own the pixels, so the caller gets null.
    host_free(pixels);
    pixels = nullptr;
  }
  if (pool) host_stripe_unlock(kCellStripe);
  return pixels;
}

// ---- the cell cache of the zoom layer's passes

const TerrainCellEntry* compose_scaled_image(uint32_t key, int32_t code, int32_t step) {
  ComposeRecord& rec = compose_self();
  if (rec.cells_cache == nullptr)
    rec.cells_cache =
        static_cast<TerrainCellEntry*>(host_calloc(sizeof(TerrainCellEntry) * kComposeCellCache));
  const uint32_t h = key * 0x9E3779B1u ^ static_cast<uint32_t>(code) * 0x9E37u ^ static_cast<uint32_t>(step) * 0x1EEFu;
  TerrainCellEntry* e = nullptr;
  for (int32_t i = 0; i < kComposeCellCache && e == nullptr; ++i) {
    TerrainCellEntry& s = rec.cells_cache[(h + static_cast<uint32_t>(i)) & (kComposeCellCache - 1)];
    if (s.in_use == 0) {
      // The limit applies only to new cells; those already in the cache are met earlier in the
      // probe.
      if (rec.cell_cache_count >= kComposeCellCacheMax) return nullptr;
      s.in_use = 1;
      s.key = static_cast<int32_t>(key);
      s.code = static_cast<int16_t>(code);
      s.step = static_cast<uint8_t>(step);
      // One generation behind, so the check below sees the new entry as not yet painted.
      s.generation = rec.cell_generation - 1;
      rec.cell_cache_count += 1;
      e = &s;
    } else if (s.key == static_cast<int32_t>(key) && s.code == static_cast<int16_t>(code) && s.step == step) {
      e = &s;
    }
  }
  if (e == nullptr) return nullptr;
  if (e->generation == rec.cell_generation) return e->pixels != nullptr ? e : nullptr;
  e->generation = rec.cell_generation;
  int32_t size = 0, weight = 0;
  uint64_t change = kComposeNever;
  const uint32_t* first = compose_terrain_cell(key, code, step, 0, &size, &change, &weight);
  if (first == nullptr) return nullptr;
  const uint64_t n = static_cast<uint64_t>(size) * static_cast<uint64_t>(size);
  // The buffer is kept between generations and replaced only when too small. Capacity counts
  // pixels, not bytes.
  if (e->capacity < n) {
    host_free(e->pixels);
    e->pixels = static_cast<uint32_t*>(host_calloc(n * 4));
    e->capacity = n;
  }
  // Copied before the second frame is requested, since that request may empty the composer's cache
  // and free this cell.
  std::memcpy(e->pixels, first, n * 4);
  e->size = size;
  e->next_change = change;
  if (weight != 0) {
    int32_t size2 = 0, weight2 = 0;
    uint64_t change2 = kComposeNever;
    const uint32_t* second = compose_terrain_cell(key, code, step, 1, &size2, &change2, &weight2);
    if (second != nullptr && size2 == size) {
      // Blending equal pixels gives the same pixel back, (c x 256 + 128) >> 8 = c, so skipping
      // them changes nothing.
      for (uint64_t i = 0; i < n; ++i)
        if (e->pixels[i] != second[i]) e->pixels[i] = compose_frame_blend(e->pixels[i], second[i], weight);
    }
  }
  return e;
}

void compose_cell_cache_free() {
  ComposeRecord& rec = compose_self();
  if (rec.cells_cache != nullptr) {
    for (int32_t i = 0; i < kComposeCellCache; ++i) host_free(rec.cells_cache[i].pixels);
    host_free(rec.cells_cache);
    rec.cells_cache = nullptr;
  }
  rec.cell_cache_count = 0;
}

// The array must have room for kComposeCellCache keys. Only the keys are saved, not the pixels.
void compose_cell_cache_save(ComposeCellKey* keys, int32_t* count) {
  ComposeRecord& rec = compose_self();
  for (int32_t i = 0; i < kComposeCellCache; ++i) {
    const TerrainCellEntry* e = rec.cells_cache != nullptr ? &rec.cells_cache[i] : nullptr;
    keys[i] = e != nullptr ? ComposeCellKey{e->key, e->code, e->step, e->in_use, e->generation} : ComposeCellKey{};
  }
  *count = rec.cell_cache_count;
}

// Pixels, sizes and capacities stay with their slots. A slot restored as free keeps its buffer,
// which the next cell claiming it reuses.
void compose_cell_cache_restore(const ComposeCellKey* keys, int32_t count) {
  ComposeRecord& rec = compose_self();
  if (rec.cells_cache != nullptr) {
    for (int32_t i = 0; i < kComposeCellCache; ++i) {
      TerrainCellEntry& e = rec.cells_cache[i];
      e.key = keys[i].key;
      e.code = keys[i].code;
      e.step = keys[i].step;
      e.in_use = keys[i].in_use;
      e.generation = keys[i].generation;
    }
  }
  rec.cell_cache_count = count;
}

// Raising the generation makes all entries stale, so animated cells are fetched again. Trimming
// beforehand drops cells that may no longer be in view.
void compose_cell_cache_tick() {
  ComposeRecord& rec = compose_self();
  if (rec.cell_cache_count >= kComposeCellCacheTrim) compose_cell_cache_free();
  rec.cell_generation += 1;
}

// ---- the animated-cell table

namespace {

// One place per hash, with no probing: squares that collide replace each other. The mask needs a
// slot count that is a power of two.
uint32_t anim_cell_slot(uint32_t key, int32_t code, int32_t step) {
  return (static_cast<uint32_t>(code) * 55u ^ key * static_cast<uint32_t>(-79) ^
          static_cast<uint32_t>(step) * static_cast<uint32_t>(-17)) & (kComposeAnimCellSlots - 1);
}

// The stamp is the change generation plus one, so a zeroed slot doesn't pass for key 0, code 0,
// step 0 while the generation is still 0.
bool anim_cell_current(const AnimatedCellTable& t, uint32_t key, int32_t code, int32_t step) {
  return t.key == static_cast<int32_t>(key) && t.code == static_cast<int16_t>(code) && t.step == step &&
         t.stamp == change_generation() + 1;
}

// The record made afresh. Change tables take stripe 1 themselves on the pool, so this runs unlocked.
void anim_cell_build(const PackState* pack, uint32_t key, int32_t code, int32_t step, int32_t size,
                     AnimatedCellTable* out) {
  *out = AnimatedCellTable{};
  out->key = static_cast<int32_t>(key);
  out->code = static_cast<int16_t>(code);
  out->step = static_cast<uint8_t>(step);
  if (compose_self().change_tables_off != 0) {
    // A count of 255 is a mark, not a number of entries: nothing is known to be still, and
    // compose_anim_cell_static answers 0 for the whole cell.
    out->count = 255;
    return;
  }
  TerrainLayer layers[kComposeLayersMax];
  const int32_t n = compose_overlay_layers(key, code, layers);
  for (int32_t i = 0; i < n; ++i) {
    int32_t position = -1;
    const PackAnimatedCells* a = animation_of(pack, layers[i], &position);
    if (a == nullptr) continue;
    if (a->frame_count > 1)
      for (int32_t f = 0; f < a->frame_count; ++f)
        if (a->frames[f] == pack->terrain_sheet) {
          out->count = 255;
          return;
        }
    // Without columns there is no place to look up, and the divisions below would be by zero.
    if (a->packed != 0 && a->columns <= 0) {
      out->count = 255;
      return;
    }
    ComposeAnimCellEntry e{};
    region_of(layers[i], size, &e.x0, &e.y0, &e.x1, &e.y1);
    const int32_t column = a->packed != 0 ? position % a->columns : layers[i].column;
    const int32_t row = a->packed != 0 ? position / a->columns : layers[i].row;
    // Offsets of the cell within the frame image. The region stays in cell pixels, and the two are
    // added when the table is asked.
    e.offset_x = size * column;
    e.offset_y = size * row;
    e.table = compose_change_table(a->frames, a->frame_count, step, 1);
    // A table too small for the cell leaves no entry, in line with the composer, which draws the
    // unchanging sheet cell when a frame is too small. A null table is kept, as "unknown".
    if (e.table != nullptr && (e.table->width < e.offset_x + size || e.table->height < e.offset_y + size)) continue;
    out->entries[out->count++] = e;
  }
}

// A copy of the square's record, made on a miss; false without a pack, sheet or animations.
bool anim_cell_fetch(uint32_t key, int32_t code, int32_t step, int32_t size, AnimatedCellTable* copy,
                     AnimatedCellTable** shared) {
  ComposeRecord& rec = compose_self();
  const PackState* pack = pack_routines.get();
  if (pack == nullptr || pack->terrain_sheet < 0 || pack->animated_count <= 0 || static_cast<int32_t>(key) < 0)
    return false;
  const bool pool = rec.on_pool != 0;
  const uint32_t slot = anim_cell_slot(key, code, step);
  if (pool) host_stripe_lock(kAnimCellStripe);
  if (rec.cells_animated == nullptr)
    rec.cells_animated =
        static_cast<AnimatedCellTable*>(host_calloc(sizeof(AnimatedCellTable) * kComposeAnimCellSlots));
  bool hit = anim_cell_current(rec.cells_animated[slot], key, code, step);
  // Copied under the lock, so another thread replacing the slot can't leave the caller with a mix
  // of two records.
  if (hit && copy != nullptr) *copy = rec.cells_animated[slot];
  if (pool) host_stripe_unlock(kAnimCellStripe);
  if (!hit) {
    // The change tables are fetched before the table's lock is taken; under it the record is only copied in.
    AnimatedCellTable made;
    anim_cell_build(pack, key, code, step, size, &made);
    if (pool) host_stripe_lock(kAnimCellStripe);
    // Read after the build, because a change table made meanwhile raises the generation and an
    // earlier reading would outdate the record at once.
    made.stamp = change_generation() + 1;
    rec.cells_animated[slot] = made;
    if (copy != nullptr) *copy = made;
    if (pool) host_stripe_unlock(kAnimCellStripe);
  }
  if (shared != nullptr) *shared = &rec.cells_animated[slot];
  return true;
}

}  // namespace

// The pointer leads into the table itself: a later square that hashes to the same slot overwrites
// the record, and compose_anim_cells_free ends it.
AnimatedCellTable* compose_anim_cell_table(uint32_t key, int32_t code, int32_t step, int32_t size) {
  AnimatedCellTable* shared = nullptr;
  return anim_cell_fetch(key, code, step, size, nullptr, &shared) ? shared : nullptr;
}

// Answers 1 only when no pixel the footprint could touch changes between frames; any doubt gives
// 0. Position and steps are in cell pixels.
int32_t compose_anim_cell_static(const AnimatedCellTable* t, int32_t size, double x, double y, double step_x,
                                 double step_y) {
  if (t->count == 255) return 0;
  // Half the footprint plus two pixels of margin for the sampler's reach.
  const double ex = step_x / 2 + 2, ey = step_y / 2 + 2;
  constexpr double kReach = 1'000'000.0;
  // Keeps the casts to int32_t below in range. Written as a negated test so that a NaN, which
  // fails every comparison, also ends here.
  if (!(x - ex >= -kReach && x + ex <= kReach && y - ey >= -kReach && y + ey <= kReach)) return 0;
  if (t->count == 0) return 1;
  // The range is widened outwards and cut to the cell. With size 64, x 20 and step 4, ex is 4 and
  // the columns are 15 to 25. Off the edge at least one column remains, so the border pixel is
  // still checked.
  const int32_t fx0 = std::clamp(static_cast<int32_t>(std::trunc(x - ex)) - 1, 0, size - 1);
  const int32_t fx1 = std::max(fx0 + 1, std::min(size, static_cast<int32_t>(std::trunc(x + ex)) + 2));
  const int32_t fy0 = std::clamp(static_cast<int32_t>(std::trunc(y - ey)) - 1, 0, size - 1);
  const int32_t fy1 = std::max(fy0 + 1, std::min(size, static_cast<int32_t>(std::trunc(y + ey)) + 2));
  for (int32_t i = 0; i < t->count; ++i) {
    const ComposeAnimCellEntry& e = t->entries[i];
    const int32_t x0 = std::max(fx0, e.x0), x1 = std::min(fx1, e.x1);
    const int32_t y0 = std::max(fy0, e.y0), y1 = std::min(fy1, e.y1);
    if (x0 >= x1 || y0 >= y1) continue;
    // Without a table it is unknown which pixels change, so an overlap alone counts as change.
    if (e.table == nullptr) return 0;
    if (compose_change_table_count(e.table, x0 + e.offset_x, y0 + e.offset_y, x1 + e.offset_x, y1 + e.offset_y) != 0)
      return 0;
  }
  return 1;
}

void compose_anim_cells_free() {
  ComposeRecord& rec = compose_self();
  host_free(rec.cells_animated);
  rec.cells_animated = nullptr;
}

// ---- the terrain sampler

namespace {

// Neighbouring pixels of a view ask with the same footprint: the last answer is kept per thread.
struct TerrainStepMemo {
  int32_t cell;
  int32_t step;
  uint64_t step_x, step_y;
  bool known;
};
thread_local TerrainStepMemo terrain_step_memo{};

}  // namespace

int32_t compose_terrain_step(int32_t cell, double step_x, double step_y) {
  TerrainStepMemo& m = terrain_step_memo;
  // Comparing bits is an exact test; a value that merely compares equal, such as -0 with 0, costs
  // one recalculation.
  const uint64_t bx = std::bit_cast<uint64_t>(step_x), by = std::bit_cast<uint64_t>(step_y);
  if (m.known && m.cell == cell && m.step_x == bx && m.step_y == by) return m.step;
  // A square is 32 game pixels wide, so this is the footprint's longer side in full-size cell
  // pixels: a 128-pixel cell with a step of 2 gives 8.
  const int32_t step = compose_scale_step(compose_scale_levels(cell), cell * std::max(step_x, step_y) / 32);
  m = TerrainStepMemo{cell, step, bx, by, true};
  return step;
}

namespace {

// Squares of a few terrains take turns along a row: a thread keeps the slots of the last four, so
// that a square of the terrain met two squares back finds its cell pictures still at hand.
constexpr int32_t kTerrainSlots = 4;
struct TerrainSlots {
  ComposeTerrainSlot slots[kTerrainSlots]{};
  int32_t last = 0;  // the slot answered last
  int32_t next = 0;  // the slot filled next
};
// On the heap: the thread-locals of a pool thread stay small.
thread_local std::unique_ptr<TerrainSlots> terrain_slots;

}  // namespace

// The slot belongs to the calling thread and stays valid until that thread's later calls refill
// it, or until the composer frees its cells.
ComposeTerrainSlot* compose_terrain_slot(uint32_t key, int32_t code, double step_x, double step_y, int32_t* refilled) {
  ComposeRecord& rec = compose_self();
  *refilled = 0;
  const PackState* pack = pack_routines.get();
  if (pack == nullptr || pack->terrain_sheet < 0) return nullptr;
  const int32_t step = compose_terrain_step(pack->terrain_cell, step_x, step_y);
  ComposeThreadState& st = compose_thread();
  if (terrain_slots == nullptr) terrain_slots = std::make_unique<TerrainSlots>();
  TerrainSlots& all = *terrain_slots;
  const int32_t generation = change_generation();
  // Everything the slot's pictures depend on. The generation and the serial guard the borrowed
  // pixel pointers; the clock forces a refill whenever animation time moves.
  auto current = [&](const ComposeTerrainSlot& s) {
    return s.valid != 0 && s.key == key && s.code == code && s.step == step && s.clock == rec.anim_clock &&
           s.composer_generation == rec.terrain_cell_generation && s.pack == pack &&
           s.change_generation == generation && s.record_serial == rec.serial;
  };
  int32_t at = all.last;
  if (!current(all.slots[at])) {
    at = -1;
    for (int32_t i = 0; i < kTerrainSlots && at < 0; ++i)
      if (current(all.slots[i])) at = i;
  }
  // Another slot than the last answer holds other pictures than the last sample named.
  if (at >= 0 && at != all.last) *refilled = 1;
  const bool found = at >= 0;
  if (!found) {
    // Slots are refilled in turn, whatever their last use.
    at = all.next;
    all.next = (all.next + 1) % kTerrainSlots;
  }
  all.last = at;
  ComposeTerrainSlot& s = all.slots[at];
  if (!found) {
    *refilled = 1;
    // Cleared first, so a slot whose painting fails below isn't taken for current later.
    s.valid = 0;
    // The composer lists the images it had to do without; they are the slot's, added to the thread's below.
    int32_t saved[4];
    const int32_t saved_count = st.wait_image_count;
    const int32_t saved_varying = st.pixel_time_varying;
    std::copy(st.wait_images, st.wait_images + 4, saved);
    const uint32_t* first = nullptr;
    const uint32_t* second = nullptr;
    int32_t size = 0, weight = 0;
    uint64_t change = kComposeNever;
    // Off the pool, asking for the second frame may empty the cache and free the first. The
    // generation reveals that, and a second round repaints both into the emptied cache.
    for (int32_t attempt = 0; attempt < 2; ++attempt) {
      const uint32_t generation = rec.terrain_cell_generation;
      // Starting from an empty list leaves just this cell's waited images in it, for the slot to
      // keep.
      st.wait_image_count = 0;
      first = compose_terrain_cell(key, code, step, 0, &size, &change, &weight);
      second = nullptr;
      if (first != nullptr && weight != 0) {
        int32_t size2 = 0, weight2 = 0;
        uint64_t change2 = kComposeNever;
        second = compose_terrain_cell(key, code, step, 1, &size2, &change2, &weight2);
      }
      if (first == nullptr || rec.terrain_cell_generation == generation) break;
    }
    // Painting the cell reads the animation clock, which marks the thread's pixel as changing over time:
    // the pixel that happened to fill the slot would lose its reuse record where every other sample
    // of the cell keeps one. A sample's own dependence on the clock is its next change alone.
    st.pixel_time_varying = saved_varying;
    s.waiting_count = st.wait_image_count;
    std::copy(st.wait_images, st.wait_images + 4, s.waiting);
    st.wait_image_count = saved_count;
    std::copy(saved, saved + 4, st.wait_images);
    if (first == nullptr) return nullptr;
    // If the second frame can't be had, the first is shown alone.
    if (second == nullptr) weight = 0;
    s.key = key;
    s.code = code;
    s.step = step;
    s.clock = rec.anim_clock;
    s.pack = pack;
    s.frames[0] = first;
    s.frames[1] = second;
    s.size = size;
    s.weight = weight;
    s.next_change = change;
    // A cell that never changes needs no record: its next change is already kComposeNever.
    s.has_cells = change != kComposeNever && anim_cell_fetch(key, code, step, size, &s.cells, nullptr) ? 1 : 0;
    s.composer_generation = rec.terrain_cell_generation;
    // Read again, since fetching the animated parts can raise it; the value from the top would
    // make this slot stale at once.
    s.change_generation = change_generation();
    s.record_serial = rec.serial;
    s.valid = 1;
  }
  // Done on hits as well: each caller's list must name the images its colour lacks, not only the
  // list of the one that filled the slot.
  for (int32_t i = 0; i < s.waiting_count; ++i) compose_wait_image_add(s.waiting[i]);
  return &s;
}

uint32_t compose_terrain_slot_sample(const ComposeTerrainSlot& s, double x, double y, double step_x, double step_y,
                                     int32_t* still) {
  // Cell pixels per game pixel: a 64-pixel cell has scale 2, so x = 10 samples at 20.
  const double scale = s.size / 32.0;
  uint32_t c = compose_sample_area(s.frames[0], s.size, s.size, x * scale, y * scale, step_x * scale, step_y * scale);
  // Here the two sampled colours are blended, not the cells, so the slot can borrow both frames
  // without a buffer of its own.
  if (s.weight != 0) {
    const uint32_t c2 =
        compose_sample_area(s.frames[1], s.size, s.size, x * scale, y * scale, step_x * scale, step_y * scale);
    if (c2 != c) c = compose_frame_blend(c, c2, s.weight);
  }
  *still = s.has_cells != 0 &&
           compose_anim_cell_static(&s.cells, s.size, x * scale, y * scale, step_x * scale, step_y * scale) != 0;
  return c;
}

// A sample over still pixels reports kComposeNever even when other parts of its cell are animated.
int32_t compose_terrain_sample(uint32_t key, int32_t code, double x, double y, double step_x, double step_y,
                               uint32_t* colour, uint64_t* next_change) {
  int32_t refilled = 0;
  const ComposeTerrainSlot* s = compose_terrain_slot(key, code, step_x, step_y, &refilled);
  if (s == nullptr) return 0;
  uint32_t c = 0;
  int32_t still = 0;
  ComposeTerrainKeptPlace place{};
  // An earlier answer for the same place is tried first. On a miss, place carries what
  // compose_terrain_keep needs to store the new one.
  if (compose_terrain_kept(*s, refilled, x, y, step_x, step_y, &c, &still, &place) == 0) {
    c = compose_terrain_slot_sample(*s, x, y, step_x, step_y, &still);
    compose_terrain_keep(place, c, still);
  }
  *colour = c;
  *next_change = still != 0 ? kComposeNever : s->next_change;
  return 1;
}
