// The provenance observer: when one of the game's picture or tile functions returns, the tags of
// the 16-bit memory it just wrote are set to the origin of those pixels, so that w16's later blits
// carry that origin to the screen. Entries are captured on a small stack because the game nests
// these calls (a tile render inside a port draw) and some never report their exit.
#include <algorithm>
#include <cstring>
#include <vector>

#include "game/game_globals.h"
#include "modern/compose/compose_terrain.h"
#include "modern/pack/pack_prov.h"
#include "present/core_read.h"
#include "present/core_snapshot.h"
#include "present/probe.h"
#include "present/probe_tables.h"
#include "zoom/zoom_routines.h"

namespace {

// Bounds the calls that can be open at once. When a seventeenth arrives, obs_push drops the oldest
// record instead of refusing the new one.
constexpr int32_t kObsStackSize = 16;

// Everything a handler needs from the moment of entry. The return event hands obs_pop_and_run
// nothing but the hook, so arguments, far pointers and the scale and clip settings must be saved
// here.
struct ProvCallRecord {
  uint16_t hook;
  uint16_t args[8];
  uint32_t far_a, far_b;
  int16_t scale_num, scale_den;
  int16_t no_clip;
  int16_t is_16_colour;
};

struct ObsStack {
  ProvCallRecord records[kObsStackSize];
  int32_t depth;
};
ObsStack obs_stack;

// A game tile read to the host: its size and pixels and where the pixels live in 16-bit memory.
struct ObsTile {
  int32_t width = 0, height = 0;
  FarPtr pixels_at = 0;
  std::vector<uint8_t> pixels;
};

// Moves the offset alone and keeps the selector, so the result still names the same block.
FarPtr obs_far_add(FarPtr at, uint32_t bytes) { return vm_far(vm_sel(at), vm_off(at) + bytes); }
int16_t obs_word(FarPtr at, int32_t* ok) { return static_cast<int16_t>(core_read16(at, ok)); }

// Relies on the caller having checked that width and height are positive. A short read counts as
// failure, so no handler works on a half-filled tile.
bool obs_read_pixels(FarPtr at, ObsTile* tile) {
  const uint32_t n = static_cast<uint32_t>(tile->width) * static_cast<uint32_t>(tile->height);
  tile->pixels_at = at;
  tile->pixels.assign(n, 0);
  return core_read_block(at, tile->pixels.data(), n) == n;
}

// Through a handle: a block of more than 3 bytes holding a positive size and all its pixels.
bool obs_read_tile(uint16_t handle, ObsTile* tile) {
  uint32_t address = 0, size = 0;
  if (core_global_info(handle, &address, &size) == 0 || size <= 3) return false;
  int32_t ok = 1;
  tile->width = obs_word(address, &ok);
  tile->height = obs_word(obs_far_add(address, 2), &ok);
  if (ok == 0 || tile->width <= 0 || tile->height <= 0) return false;
  // The header is two words, width then height, and the pixels follow at byte 4. A 32 by 32 tile
  // therefore needs at least 1024 + 4 = 1028 bytes. The product is taken in 64 bits so that it
  // cannot wrap and pass the test.
  if (size < static_cast<uint64_t>(tile->width) * static_cast<uint64_t>(tile->height) + 4) return false;
  return obs_read_pixels(obs_far_add(address, 4), tile);
}

// Same layout as obs_read_tile but reached by a far pointer, so there is no block size to compare
// with; a bad address shows up through ok or through a short pixel read.
bool obs_read_tile_at(FarPtr at, ObsTile* tile) {
  int32_t ok = 1;
  tile->width = obs_word(at, &ok);
  tile->height = obs_word(obs_far_add(at, 2), &ok);
  if (ok == 0 || tile->width <= 0 || tile->height <= 0) return false;
  return obs_read_pixels(obs_far_add(at, 4), tile);
}

// The plane index of position p in a block at offset o: inside the 64 KiB segment unless linear.
uint32_t obs_index(uint32_t offset, uint32_t p, bool linear) {
  // With offset 0x1FFF0 and p 0x20, the linear result is 0x20010, while the wrapped one keeps the
  // high half and gives 0x10010.
  return linear ? offset + p : (offset & 0xFFFF0000u) | ((offset + p) & 0xFFFFu);
}

// One end of a copy: where its pixels sit in the tag planes. plane0 holds the tag of the visible
// pixel and plane1 the tag of what lies below it. One length bounds both planes, and either
// pointer may be null.
struct ObsSide {
  uint16_t selector = 0;
  uint32_t offset = 0;
  bool valid = false, linear = false;
  uint32_t* plane0 = nullptr;
  uint32_t* plane1 = nullptr;
  uint32_t length = 0;
};

// Looks the planes up with a third argument of 0, where the writers pass 1 once they have a tag to
// store. A null plane0 is thus a normal result, and it reads as "no tags".
void obs_side_open(ObsSide* side, FarPtr at, bool linear) {
  side->linear = linear;
  side->valid = prov_block_offset(at, &side->selector, &side->offset) == 0;
  if (!side->valid) return;
  side->plane0 = prov_tag_plane(side->selector, 0, 0, &side->length);
  uint32_t length1 = 0;
  side->plane1 = prov_tag_plane(side->selector, 1, 0, &length1);
  if (side->plane0 == nullptr) side->length = length1;
  // Later code checks an index against side->length alone, so a second plane of another length has
  // to be given up here.
  if (side->plane1 != nullptr && side->plane0 != nullptr && length1 != side->length) side->plane1 = nullptr;
}

// The context of one tag copy from a source block to a destination block.
struct ProvCopy {
  ObsSide source, dest;
  // Borrowed from the ObsTile given to obs_copy_open; that tile must outlive the copy and its
  // pixel vector must not be resized.
  const uint8_t* pixels = nullptr;
  uint32_t count = 0;
  int32_t transparent = 255;
  bool underlay = false;
  uint32_t writes = 0;
};

// The source is always indexed with segment wrap; the caller chooses for the destination.
// transparent is the colour whose pixels leave the destination alone, and underlay picks where the
// tag for plane1 comes from.
void obs_copy_open(ProvCopy* c, FarPtr from, FarPtr to, bool dest_linear, const ObsTile& tile, int32_t transparent,
                   bool underlay) {
  obs_side_open(&c->source, from, false);
  obs_side_open(&c->dest, to, dest_linear);
  c->pixels = tile.pixels.data();
  c->count = static_cast<uint32_t>(tile.pixels.size());
  c->transparent = transparent;
  c->underlay = underlay;
}

// With neither first plane present every tag read would be 0 and there would be no old tag to
// clear, so the callers can skip the whole walk.
bool obs_copy_has_tags(const ProvCopy& c) { return c.source.plane0 != nullptr || c.dest.plane0 != nullptr; }

void prov_copy_write(ProvCopy* c, uint32_t index, uint32_t tag, uint32_t below) {
  ObsSide& d = c->dest;
  if (!d.valid) return;
  // Storing "no origin" in a block that has no plane changes nothing, so no plane is asked for.
  // Once a plane exists, a 0 must be written, because it removes the stale tag of the pixel that
  // was overwritten.
  if (d.plane0 == nullptr && tag == 0 && below == 0) return;
  if (d.plane0 == nullptr) d.plane0 = prov_tag_plane(d.selector, 0, 1, &d.length);
  if (d.plane0 == nullptr || index >= d.length) return;
  // The second plane is asked for when the first non-zero underlying tag turns up. If that fails,
  // the visible tag is still written.
  if (d.plane1 == nullptr && below != 0) {
    uint32_t length1 = 0;
    d.plane1 = prov_tag_plane(d.selector, 1, 1, &length1);
  }
  d.plane0[index] = tag;
  if (d.plane1 != nullptr) d.plane1[index] = below;
  ++c->writes;
}

// Moves the tag of source pixel s to destination pixel d, both counted from the start of their
// blocks. force skips the bounds and transparency tests on s, so the caller must then know that s
// is meant to be copied whatever its colour.
void prov_copy_pixel_tag(ProvCopy* c, uint32_t d, uint32_t s, bool force) {
  if (!force && (s >= c->count || c->pixels[s] == c->transparent)) return;
  const ObsSide& src = c->source;
  const uint32_t si = obs_index(src.offset, s, src.linear);
  const uint32_t di = obs_index(c->dest.offset, d, c->dest.linear);
  // A source without a plane, or an index past its end, yields tag 0, which marks the destination
  // pixel as having no known origin.
  const uint32_t tag = src.plane0 != nullptr && si < src.length ? src.plane0[si] : 0;
  uint32_t below = 0;
  if (c->underlay) {
    const ObsSide& dst = c->dest;
    // The destination's present tag becomes the one below. It has to be read before
    // prov_copy_write replaces it.
    below = dst.plane0 != nullptr && di < dst.length ? dst.plane0[di] : 0;
  } else {
    below = src.plane1 != nullptr && si < src.length ? src.plane1[si] : 0;
  }
  prov_copy_write(c, di, tag, below);
}

// The game's scaled tile walk: row and column accumulators both start at num / 2; each source
// row emits a destination row (stride apart) whenever its accumulator passes den, each source
// column a pixel likewise.
template <typename SourceAt>
void obs_walk_accumulated(ProvCopy* c, int32_t rows, int32_t cols, int32_t num, int32_t den, uint32_t start,
                          uint32_t stride, bool force, SourceAt source_at) {
  // With num 3 and den 2 the accumulator starts at 1, and four source columns come out as 0, 0, 1,
  // 2, 2, 3. With num 1 and den 2 it starts at 0 and emits columns 1 and 3. The tags must follow
  // the same rounding as the pixels or they drift from them.
  int32_t acc_row = num / 2;
  uint32_t dest_row = start;
  for (int32_t r = 0; r < rows; ++r) {
    acc_row += num;
    // This loop ends only if den is above 0, so callers test the scale before they come here.
    while (acc_row >= den) {
      acc_row -= den;
      // The column accumulator restarts for each emitted row, so a source row that is emitted
      // twice gives two identical rows.
      int32_t acc_col = num / 2;
      uint32_t d = dest_row;
      for (int32_t k = 0; k < cols; ++k) {
        acc_col += num;
        while (acc_col >= den) {
          acc_col -= den;
          prov_copy_pixel_tag(c, d++, source_at(r, k), force);
        }
      }
      dest_row += stride;
    }
  }
}

// The scaled walk of the game's tile compositing: Bresenham-like accumulators on both axes.
void prov_walk_scaled(ProvCopy* c, int32_t w, int32_t h, int32_t t, bool scaled, bool pad, int16_t num, int16_t den) {
  if (w <= 0 || h <= 0) return;
  if (scaled && (num <= 0 || den <= 0)) return;
  // The scaled width is computed in 16-bit steps, product first and then the division. A width of
  // 28 at 3/4 gives 84 / 4 = 21; being odd, it gets one byte of padding when pad is set, and the
  // rows then lie 22 apart.
  const int32_t e = scaled ? static_cast<int16_t>(static_cast<int16_t>(w * num) / den) : w;
  const int32_t f = pad && (e & 1) != 0 ? 1 : 0;
  const bool force = t == 255;
  if (scaled) {
    obs_walk_accumulated(c, h, w, num, den, 0, static_cast<uint32_t>(e + f), force,
                         [w](int32_t r, int32_t k) { return static_cast<uint32_t>(r * w + k); });
    return;
  }
  if (force && f == 0) {
    for (uint32_t i = 0; i < static_cast<uint32_t>(w * h); ++i) prov_copy_pixel_tag(c, i, i, true);
    return;
  }
  uint32_t d = 0;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) prov_copy_pixel_tag(c, d++, static_cast<uint32_t>(y * w + x), false);
    // Steps over the padding byte at the end of the row, whose tag is left as it was.
    d += static_cast<uint32_t>(f);
  }
}

// The return value of a handler is dropped by obs_pop_and_run, so this counter is the trace that a
// bad event leaves.
bool obs_fail() {
  prov_count(kProvBadEvents);
  return false;
}

// ---- GR_PicRead: the picture's slot and its PIC tags over the port's pixel block
bool obs_pic_read(const ProvCallRecord& rec) {
  // A non-zero AX on return means there is no picture to tag here, and that is not counted as a
  // bad event.
  if (core_reg_ax() != 0) return true;
  int32_t ok = 1;
  const FarPtr port = rec.far_a;
  const int32_t width = obs_word(obs_far_add(port, 12), &ok);
  const int32_t height = obs_word(obs_far_add(port, 14), &ok);
  const int32_t row_bytes = obs_word(obs_far_add(port, 16), &ok);
  const uint16_t handle = core_read16(obs_far_add(port, 18), &ok);
  // Rows may be longer than the picture is wide but never shorter, since the copy below takes
  // width bytes from every row.
  if (ok == 0 || width <= 0 || height <= 0 || row_bytes < width || handle == 0) return obs_fail();
  uint32_t block = 0, size = 0;
  if (core_global_info(handle, &block, &size) == 0) return obs_fail();
  if (size < static_cast<uint64_t>(height) * static_cast<uint64_t>(row_bytes)) return obs_fail();
  const auto id = static_cast<int16_t>(rec.args[0]);
  const auto variant = static_cast<uint8_t>(rec.args[1] & 0xFF);
  const int32_t used = pack_prov_counters().slot_count;
  int32_t slot = -1;
  // A picture read again with the same id and variant reuses its slot, so tags already on other
  // blocks keep pointing at the right entry. A new one takes the next unused slot, or is dropped
  // when all are taken.
  for (int32_t s = 0; s < used && slot < 0; ++s) {
    const PackProvPicture* p = pack_prov_picture(s);
    if (p != nullptr && p->id == id && p->variant == variant) slot = s;
  }
  if (slot < 0) {
    if (used >= kProvSlotCount) {
      prov_count(kProvPicturesDropped);
      return true;
    }
    slot = used;
    prov_stamp(0);
  }
  const uint32_t whole = static_cast<uint32_t>(height) * static_cast<uint32_t>(row_bytes);
  std::vector<uint8_t> rows(whole, 0);
  if (core_read_block(block, rows.data(), whole) != whole) return obs_fail();
  std::vector<uint8_t> picture(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(&picture[static_cast<size_t>(y) * width], &rows[static_cast<size_t>(y) * row_bytes],
                static_cast<size_t>(width));
  // The stored picture is packed to width bytes per row, so its pixel (x, y) lies at y * width +
  // x, whereas the tags below follow the port's row_bytes spacing.
  pack_prov_set_picture(slot, id, variant, width, height, picture.data());
  uint16_t selector = 0;
  uint32_t offset = 0;
  if (prov_block_offset(block, &selector, &offset) != 0) return obs_fail();
  uint32_t length = 0, length1 = 0;
  uint32_t* plane0 = prov_tag_plane(selector, 0, 1, &length);
  // The second plane is not asked for here; if there is one, its entries are cleared, because a
  // freshly read picture has nothing below it.
  uint32_t* plane1 = prov_tag_plane(selector, 1, 0, &length1);
  if (plane1 != nullptr && length1 != length) plane1 = nullptr;
  if (plane0 != nullptr) {
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < row_bytes; ++x) {
        const uint64_t index = uint64_t{offset} + static_cast<uint64_t>(y) * row_bytes + x;
        if (index >= length) continue;
        // Padding bytes beyond the width, and pixels past column 2047 or row 1023, get tag 0
        // instead of a position, which also wipes whatever tag was there before.
        const bool inside = x < width && x <= 2047 && y < 1024;
        plane0[index] = inside ? prov_pic_tag(static_cast<uint32_t>(slot), x, y) : 0;
        if (plane1 != nullptr) plane1[index] = 0;
      }
  }
  prov_count(kProvPicturesTagged);
  return true;
}

// ---- RenderTileFromKey: the tile record of the square's look and its TILE tags
struct ObsOcean {
  uint8_t rows[4000];
  bool kept;
};
ObsOcean obs_ocean;

// Turns the world rows into one flag per cell, 1 where the cell's colour maps to terrain 10, and
// passes them on only when the rows have changed. kept starts false, so the first call always goes
// through.
void obs_refresh_ocean(const WorldSnapshot* s) {
  uint8_t rows[4000];
  zoom_routines.zoom_world_rows(rows);
  if (obs_ocean.kept && std::memcmp(rows, obs_ocean.rows, sizeof rows) == 0) return;
  std::memcpy(obs_ocean.rows, rows, sizeof rows);
  obs_ocean.kept = true;
  uint8_t flags[4000];
  for (int32_t i = 0; i < 4000; ++i)
    flags[i] = s->terrain_by_colour != nullptr && s->terrain_by_colour[rows[i]] == 10 ? 1 : 0;
  compose_world_changed(flags);
}

// The snapshot the plain mask is painted from: the square shows no known improvement.
const WorldSnapshot* obs_plain_base;
uint8_t obs_plain_map_byte(const WorldSnapshot*, int32_t x, int32_t y) {
  // Reads in this rectangle answer 0, which hides the improvements from the key builder; all other
  // reads go to the real snapshot, passed as itself so that its own callback is the one that runs.
  if (x >= 80 && x <= 159 && y >= 100 && y <= 199) return 0;
  return obs_plain_base->map_byte(obs_plain_base, x, y);
}

// Paints the same square without improvements and compares it with the tile. mask is 1 where the
// pixels agree and 0 where something was drawn over the plain terrain. It walks 1024 pixels, so
// the caller must have a 32 by 32 tile already stored in the record.
void obs_plain_mask(PackProvRecord* r, const WorldSnapshot* s, uint32_t key, int32_t terrain, int32_t x, int32_t y) {
  WorldSnapshot plain = *s;
  obs_plain_base = s;
  plain.map_byte = obs_plain_map_byte;
  zoom_routines.zoom_square_build();
  uint32_t terrain_key = zoom_routines.zoom_world_terrain_key(&plain, x, y);
  uint8_t picture[1024] = {};
  zoom_routines.zoom_square_quarters(terrain_key, terrain, picture);
  // The top bit is taken over from the real key after the quarters have been painted, so it is
  // part of the stored value but not of the key used for painting.
  terrain_key |= key & 0x80000000u;
  r->value = terrain_key;
  for (int32_t i = 0; i < 1024; ++i) r->mask[i] = r->pixels[i] == picture[i] ? 1 : 0;
  r->mask_flag = 1;
  obs_plain_base = nullptr;
}

bool obs_render_tile(const ProvCallRecord& rec) {
  const int32_t x = static_cast<int16_t>(rec.args[3]);
  const int32_t y = static_cast<int16_t>(rec.args[4]);
  const WorldSnapshot* s = zoom_routines.world_snapshot();
  // Without a snapshot, or while the terrain routine is still its placeholder, terrain stays -1,
  // and that rules out both the water branch and the plain mask.
  const bool offered = s != nullptr && zoom_routines.zoom_world_terrain != zoom_unset_world_terrain;
  const int32_t terrain = offered ? zoom_routines.zoom_world_terrain(s, x, y) : -1;
  ObsTile tile;
  // The size limit keeps the copies into the record's pixels to at most 1024 bytes.
  if (!obs_read_tile(rec.args[0], &tile) || tile.width > 32 || tile.height > 32) return obs_fail();
  // The key arrives as two words, low word first: args[2] 0x4020 and args[1] 0x0003 make
  // 0x40200003, which passes the second water test below.
  uint32_t key = static_cast<uint32_t>(rec.args[2]) << 16 | rec.args[1];
  if (terrain == 10 && (compose_is_plain_water(key) || (key & 0x40200000u) == 0x40200000u)) {
    // The ocean flags must be current before the variant is chosen on the next line, since the new
    // key decides which record is found.
    obs_refresh_ocean(s);
    key = compose_water_mark_variant(key, x, y);
  }
  int32_t is_new = 0;
  const uint32_t id = prov_find_or_add(key, terrain, &is_new);
  PackProvRecord* r = prov_record_mut(id);
  const size_t n = tile.pixels.size();
  if (r == nullptr) {
    prov_count(kProvTilesRefused);
  } else {
    const bool differs = is_new != 0 || r->width != tile.width || r->height != tile.height ||
                         std::memcmp(r->pixels, tile.pixels.data(), n) != 0;
    if (differs) prov_stamp(is_new);
    r->width = static_cast<int16_t>(tile.width);
    r->height = static_cast<int16_t>(tile.height);
    std::memcpy(r->pixels, tile.pixels.data(), n);
    // Must follow the pixel copy, as the mask is compared with r->pixels. It is made once, for a
    // new record, and terrain >= 0 also guarantees that s is not null.
    if (is_new != 0 && tile.width == 32 && tile.height == 32 && terrain >= 0) obs_plain_mask(r, s, key, terrain, x, y);
  }
  ObsSide side;
  side.valid = prov_block_offset(tile.pixels_at, &side.selector, &side.offset) == 0;
  PackProvElement old[16];
  uint8_t old_count = 0;
  if (r != nullptr) {
    // The element list is rebuilt by the tag loop, so the old one is set aside and the count
    // reset; the comparison after the loop then tells whether anything changed.
    old_count = r->element_count;
    std::memcpy(old, r->elements, sizeof old);
    r->element_count = 0;
  }
  if (side.valid) {
    side.plane0 = prov_tag_plane(side.selector, 0, id != 0 ? 1 : 0, &side.length);
    uint32_t length1 = 0;
    side.plane1 = prov_tag_plane(side.selector, 1, 0, &length1);
    if (side.plane1 != nullptr && (side.plane0 == nullptr || length1 != side.length)) side.plane1 = nullptr;
  }
  const bool masked = r != nullptr && r->mask_flag != 0 && tile.width == 32 && tile.height == 32;
  if (side.plane0 != nullptr) {
    for (int32_t ty = 0; ty < tile.height; ++ty)
      for (int32_t tx = 0; tx < tile.width; ++tx) {
        const uint32_t p = static_cast<uint32_t>(ty * tile.width + tx);
        const uint32_t index = obs_index(side.offset, p, false);
        if (index >= side.length) continue;
        // A pixel that differs from the plain terrain and still carries a picture tag keeps it,
        // and the record notes the reference instead. Overwriting it would lose which picture the
        // improvement came from.
        if (masked && r->mask[p] == 0 && prov_tag_kind(side.plane0[index]) == kProvKindPicture) {
          prov_record_add_ref(r, side.plane0[index], tx, ty);
          continue;
        }
        // With id 0 the loop clears the tags, so an earlier tile's origin does not survive in a
        // reused buffer.
        side.plane0[index] = id != 0 ? prov_tile_tag(id, tx & 31, ty & 31) : 0;
        if (side.plane1 != nullptr) side.plane1[index] = 0;
      }
  }
  // The count is compared first, so the memcmp covers old_count entries only when both lists have
  // that many.
  if (r != nullptr && (old_count != r->element_count ||
                       std::memcmp(old, r->elements, sizeof(PackProvElement) * old_count) != 0))
    prov_stamp(is_new);
  prov_count(kProvTilesRendered);
  return true;
}

// ---- ReplaceTileColor and FillTileRect: MATERIAL tags
bool obs_replace_colour(const ProvCallRecord& rec) {
  ObsTile tile;
  if (!obs_read_tile(rec.args[0], &tile)) return obs_fail();
  const auto colour = static_cast<uint8_t>(rec.args[2] & 0xFF);
  ObsSide side;
  obs_side_open(&side, tile.pixels_at, false);
  if (!side.valid) return obs_fail();
  for (uint32_t p = 0; p < tile.pixels.size(); ++p) {
    if (tile.pixels[p] != colour) continue;
    const uint32_t index = obs_index(side.offset, p, false);
    // A missing plane means that nothing is tagged yet, so the pixel goes on to the next line,
    // where the plane is asked for at the first match.
    if (side.plane0 != nullptr && (index >= side.length || side.plane0[index] != 0)) continue;
    if (side.plane0 == nullptr) side.plane0 = prov_tag_plane(side.selector, 0, 1, &side.length);
    if (side.plane0 == nullptr || index >= side.length) continue;
    side.plane0[index] = prov_material_tag(colour);
    if (side.plane1 != nullptr) side.plane1[index] = 0;
  }
  prov_count(kProvReplacesApplied);
  return true;
}

bool obs_fill_rect(const ProvCallRecord& rec) {
  ObsTile tile;
  if (!obs_read_tile(rec.args[0], &tile)) return obs_fail();
  const int32_t left = static_cast<int16_t>(rec.args[1]), top = static_cast<int16_t>(rec.args[2]);
  const int32_t right = static_cast<int16_t>(rec.args[3]), bottom = static_cast<int16_t>(rec.args[4]);
  const uint32_t tag = prov_material_tag(rec.args[5] & 0xFF);
  ObsSide side;
  obs_side_open(&side, tile.pixels_at, false);
  if (!side.valid) return obs_fail();
  // Right and bottom are exclusive: left 2 and right 5 tag columns 2, 3 and 4. Unlike the colour
  // replacement, a fill overwrites existing tags, because the old pixels are gone.
  for (int32_t y = top; y < bottom; ++y)
    for (int32_t x = left; x < right; ++x) {
      const auto p = static_cast<uint32_t>(y * tile.width + x);
      const uint32_t index = obs_index(side.offset, p, false);
      if (side.plane0 == nullptr) side.plane0 = prov_tag_plane(side.selector, 0, 1, &side.length);
      if (side.plane0 == nullptr || index >= side.length) continue;
      side.plane0[index] = tag;
      if (side.plane1 != nullptr) side.plane1[index] = 0;
    }
  prov_count(kProvFills);
  return true;
}

// ---- OverlayTile, CompositeTileToBuffer, DrawTileToPortPixels: tags follow the pixels
int32_t obs_transparent(uint16_t word, const ObsTile& tile) {
  const int32_t t = word & 0xFF;
  return t == 0 ? tile.pixels[0] : t;
}

bool obs_overlay(const ProvCallRecord& rec) {
  ObsTile source, dest;
  if (!obs_read_tile(rec.args[0], &source) || !obs_read_tile(rec.args[1], &dest)) return obs_fail();
  const int32_t x = static_cast<int16_t>(rec.args[2]), y = static_cast<int16_t>(rec.args[3]);
  ProvCopy c;
  // underlay is true here alone: the tag that the overlay covers moves to the destination's second
  // plane instead of being lost.
  obs_copy_open(&c, source.pixels_at, dest.pixels_at, false, source, obs_transparent(rec.args[4], source), true);
  if (source.width == dest.width && source.height == dest.height && x == 0 && y == 0) {
    for (uint32_t i = 0; i < c.count; ++i) prov_copy_pixel_tag(&c, i, i, false);
  } else {
    // The overlay is cut at the right and bottom edges of the destination. For a source 32 wide
    // placed at x 20 on a tile 32 wide, 12 columns remain.
    const int32_t rows = std::min(source.height, dest.height - y);
    const int32_t cols = std::min(source.width, dest.width - x);
    for (int32_t i = 0; i < rows; ++i)
      for (int32_t k = 0; k < cols; ++k)
        prov_copy_pixel_tag(&c, static_cast<uint32_t>((y + i) * dest.width + x + k),
                            static_cast<uint32_t>(i * source.width + k), false);
  }
  prov_count(kProvTileOverlays);
  return true;
}

bool obs_composite(const ProvCallRecord& rec) {
  ObsTile source;
  if (!obs_read_tile_at(rec.far_a, &source)) return obs_fail();
  ProvCopy c;
  const int32_t t = obs_transparent(rec.args[4], source);
  // The destination is a bare pixel buffer without a size header, so the far pointer is used as it
  // is. The two far pointers fill argument words 0 to 3, which is why the flags start at word 4.
  obs_copy_open(&c, source.pixels_at, rec.far_b, false, source, t, false);
  if (obs_copy_has_tags(c))
    prov_walk_scaled(&c, source.width, source.height, t, rec.args[5] != 0, rec.args[6] == 1, rec.scale_num,
                     rec.scale_den);
  prov_count(kProvComposites);
  return true;
}

// One axis of a port draw's clipping: a negative start cuts the source's first lines, the port's
// end cuts the rest unless tiles are drawn unclipped; false when nothing is left.
bool obs_clip(int32_t* at, int32_t* count, int32_t* first, int32_t limit, bool no_clip) {
  if (*at < 0) {
    *count += *at;
    *first = -*at;
    *at = 0;
  }
  if (*count <= 0) return false;
  if (!no_clip && *at + *count > limit) *count = limit - *at;
  return true;
}

bool obs_port_draw(const ProvCallRecord& rec) {
  int32_t ok = 1;
  const FarPtr port = rec.far_b;
  const int32_t width = obs_word(obs_far_add(port, 12), &ok);
  const int32_t height = obs_word(obs_far_add(port, 14), &ok);
  const int32_t row_bytes = obs_word(obs_far_add(port, 16), &ok);
  const int32_t origin_x = obs_word(obs_far_add(port, 4), &ok);
  const int32_t origin_y = obs_word(obs_far_add(port, 6), &ok);
  const uint16_t handle = core_read16(obs_far_add(port, 18), &ok);
  ObsTile tile;
  if (ok == 0 || !obs_read_tile(rec.args[0], &tile)) return obs_fail();
  uint32_t block = 0, size = 0;
  if (core_global_info(handle, &block, &size) == 0) return obs_fail();
  const int32_t argument = rec.args[5] & 0xFF;
  // On a 16-colour display the transparent colour is 26 whatever was passed, except that 255 still
  // means "copy every pixel". The test for 0 comes afterwards, so it applies only to an argument
  // that was kept.
  int32_t t = rec.is_16_colour == 1 && argument != 255 ? 26 : argument;
  if (t == 0) t = tile.pixels[0];
  int32_t x = static_cast<int16_t>(rec.args[3]), y = static_cast<int16_t>(rec.args[4]);
  if (y >= height || x >= width) return true;
  int32_t rows = tile.height, cols = tile.width, first_row = 0, first_col = 0;
  if (!obs_clip(&y, &rows, &first_row, height, rec.no_clip != 0)) return true;
  if (!obs_clip(&x, &cols, &first_col, width, rec.no_clip != 0)) return true;
  // Port origin and clipped position combine into one index: with origin 0, 0 and 640 bytes per
  // row, x 10 and y 2 give 1290. A port block may exceed 64 KiB, so its side is opened as linear.
  const auto start = static_cast<uint32_t>(origin_x + x + row_bytes * (origin_y + y));
  ProvCopy c;
  obs_copy_open(&c, tile.pixels_at, block, true, tile, t, false);
  if (!obs_copy_has_tags(c)) {
    prov_count(kProvPortDraws);
    return true;
  }
  const bool force = t == 255;
  // Adds the lines cut off at the top and left, so that the first visible pixel takes the tag of
  // the source pixel really drawn there.
  auto source_at = [&](int32_t r, int32_t k) {
    return static_cast<uint32_t>((first_row + r) * tile.width + first_col + k);
  };
  const int32_t num = rec.scale_num, den = rec.scale_den;
  // Equal scale words, even 0 and 0, mean a one-to-one copy, so this test comes before the check
  // for positive values.
  if (num == den) {
    for (int32_t r = 0; r < rows; ++r)
      for (int32_t k = 0; k < cols; ++k)
        prov_copy_pixel_tag(&c, start + static_cast<uint32_t>(r * row_bytes + k), source_at(r, k), force);
  } else {
    if (num <= 0 || den <= 0) return obs_fail();
    obs_walk_accumulated(&c, rows, cols, num, den, start, static_cast<uint32_t>(row_bytes), force, source_at);
  }
  prov_count(kProvPortDraws);
  return true;
}

// ---- PlotSmMapSquare and DrawSmTiles: what the small map drew untagged is its colour
void obs_small_map() {
  const uint16_t window = core_read16(gg::g_worldMapWindowPort.base());
  int32_t x = 0, y = 0;
  static W16Region region;
  if (core_window_region(window, &x, &y, &region) != 0) return;
  for (int32_t i = 0; i < region.count; ++i) prov_clear_screen_tags(region.rects[i]);
}

// Must list the same hooks as the switch in obs_pop_and_run; a hook missing here is never
// recorded, and its handler would never run.
bool obs_watched(uint16_t hook) {
  switch (hook) {
    case kHookGR_PicRead:
    case kHookRenderTileFromKey:
    case kHookReplaceTileColor:
    case kHookFillTileRect:
    case kHookOverlayTile:
    case kHookCompositeTileToBuffer:
    case kHookDrawTileToPortPixels: return true;
    default: return false;
  }
}

void obs_push(const CallEvent& event) {
  if (event.hook == kHookReplaceTileColor) {
    prov_note_replace(static_cast<uint8_t>(core_call_arg16(event, 1)), static_cast<uint8_t>(core_call_arg16(event, 2)));
    prov_count(kProvReplacesNoted);
  }
  ProvCallRecord rec{};
  rec.hook = event.hook;
  // Takes eight words whatever the function's real argument count; each handler reads just the
  // ones that belong to its hook. A far pointer covers two of them, so in a port draw x and y are
  // words 3 and 4.
  for (uint32_t k = 0; k < 8; ++k) rec.args[k] = core_call_arg16(event, k);
  if (event.hook == kHookGR_PicRead) rec.far_a = core_call_farptr(event, 2);
  if (event.hook == kHookCompositeTileToBuffer) {
    rec.far_a = core_call_farptr(event, 0);
    rec.far_b = core_call_farptr(event, 2);
  }
  if (event.hook == kHookDrawTileToPortPixels) rec.far_b = core_call_farptr(event, 1);
  // The scale and clip settings are globals that may be different by the time the call returns, so
  // the values at entry are kept.
  rec.scale_num = static_cast<int16_t>(core_read16(gg::g_tileScaleNum.base()));
  rec.scale_den = static_cast<int16_t>(core_read16(gg::g_tileScaleDen.base()));
  rec.no_clip = static_cast<int16_t>(core_read16(gg::g_tileDrawNoClip.base()));
  rec.is_16_colour = static_cast<int16_t>(core_read16(gg::g_is16ColorDisplay.base()));
  if (obs_stack.depth == kObsStackSize) {
    // Shifts the records down by one and loses the oldest. If that call does return later,
    // obs_pop_and_run finds no match for it, or takes a newer record of the same hook.
    std::memmove(&obs_stack.records[0], &obs_stack.records[1], sizeof(ProvCallRecord) * (kObsStackSize - 1));
    --obs_stack.depth;
  }
  obs_stack.records[obs_stack.depth++] = rec;
}

void obs_pop_and_run(uint16_t hook) {
  // Searches from the top for the newest record of this hook. If a port draw returns while a tile
  // render still lies above it, the render never reported its exit and is discarded together with
  // the draw.
  int32_t at = obs_stack.depth - 1;
  while (at >= 0 && obs_stack.records[at].hook != hook) --at;
  if (at < 0) return;
  // Copied by value before the depth is lowered, so the handler does not depend on a stack slot
  // that is already free.
  const ProvCallRecord rec = obs_stack.records[at];
  obs_stack.depth = at;
  switch (hook) {
    case kHookGR_PicRead: obs_pic_read(rec); break;
    case kHookRenderTileFromKey: obs_render_tile(rec); break;
    case kHookReplaceTileColor: obs_replace_colour(rec); break;
    case kHookFillTileRect: obs_fill_rect(rec); break;
    case kHookOverlayTile: obs_overlay(rec); break;
    case kHookCompositeTileToBuffer: obs_composite(rec); break;
    case kHookDrawTileToPortPixels: obs_port_draw(rec); break;
    default: break;
  }
}

}  // namespace

void pack_prov_observe(const CallEvent& event) {
  if (prov_tagging_on() == 0) return;
  // The small map needs no arguments from entry, so these two hooks bypass the stack and act on
  // return alone.
  if (event.hook == kHookPlotSmMapSquare || event.hook == kHookDrawSmTiles) {
    if (event.phase == 2) obs_small_map();
    return;
  }
  if (!obs_watched(event.hook)) return;
  // Phase 1 is the entry and phase 2 the return. Handlers run on return because the pixels they
  // tag have been written only by then.
  if (event.phase == 1) obs_push(event);
  if (event.phase == 2) obs_pop_and_run(event.hook);
}

// Counts the calls recorded at entry and not yet matched by a return, including any that will
// never report one.
int32_t pack_prov_observe_depth() { return obs_stack.depth; }
