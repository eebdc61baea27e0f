// The glyph lookups: font slots filled from w16's fonts, face rules memoised per entry and slot,
// atlas cell tables (a cells file or a 16 x 16 grid) and one process-wide cache of host-rasterised
// font-file glyphs at their supersampled size.
#include "modern/pack/pack_glyphs.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "formats/json.h"
#include "host/host_api.h"
#include "host/host_pool.h"
#include "modern/compose/compose_lookup.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/pack/pack_chrome.h"
#include "modern/pack/pack_cursors.h"
#include "modern/pack/pack_reader.h"
#include "modern/pack/pack_regions.h"
#include "present/core_snapshot.h"
#include "w16/gdi/w16_tags.h"

namespace {

// Matches the six bits a tag carries for its slot, so a slot taken from a tag can index the slot
// table and the memo without a range check.
constexpr int32_t kGlyphSlots = 64;
constexpr uint32_t kGlyphStripe = 5;
// Applies to the supersampled side: at the default supersample of 4, a glyph may be up to 1024
// game pixels on a side.
constexpr int32_t kGlyphRasterSideLimit = 4096;

// One per glyph entry of the pack, in the same order. An atlas entry uses cells, a font-file entry
// uses font and font_size. Both share state, so a failed load is remembered as -1 and not tried
// again until the array is rebuilt.
struct AtlasState {
  int32_t state;  // 0 not prepared, 1 ready, -1 unusable
  GlyphCell* cells;
  uint8_t* font;
  uint64_t font_size;
};

// A place in an open-addressed table. The key is stored plus one because entry 0, slot 0,
// character 0 packs to 0, which would read as empty.
struct GlyphRaster {
  uint32_t key;  // glyph key + 1, 0 empty
  int32_t width, height;
  uint8_t* bitmap;  // null: its rasterisation failed
};

// Starts zeroed as a global, which the first calls rely on: no slot present, no atlas array, an
// empty raster table, no rasteriser. The font slots mirror the game and survive pack_glyph_free;
// atlases, memo and rasters belong to the loaded pack and do not.
struct GlyphStore {
  FontSlot slots[kGlyphSlots];
  std::atomic<uint32_t> glyph_generation, text_generation;
  AtlasState* atlases;
  int32_t atlas_count;
  uint8_t* face_memo;  // 64 per entry: 0 undecided, 1 not served, 2 served
  int32_t memo_count;
  // The glyph_generation the memo was built for; glyph_serves discards the memo when the two
  // differ.
  uint32_t memo_generation;
  GlyphRaster* rasters;
  uint32_t raster_capacity, raster_count;
  HostGlyphRasterizer rasterizer;
  void* rasterizer_context;
};
GlyphStore glyphs;

// A decimal integer with leading blanks and a sign, nothing after it.
bool glyph_face_number(const char* text, int64_t* out) {
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  // At least one digit is required, so an empty text or a lone sign is refused.
  if (*text < '0' || *text > '9') return false;
  int64_t n = 0;
  // Digits past 2^40 are still consumed but no longer added, so a long number cannot overflow. The
  // value left is far above any slot or 16-bit font id, so it matches nothing.
  for (; *text >= '0' && *text <= '9'; ++text)
    if (n < (int64_t{1} << 40)) n = n * 10 + (*text - '0');
  // Trailing text of any kind, blanks included, makes the number invalid.
  if (*text != 0) return false;
  *out = negative ? -n : n;
  return true;
}

// Zeroing the count as well as the pointer is what makes the next glyph_sync allocate fresh,
// unprepared states.
void glyph_atlases_free() {
  for (int32_t i = 0; i < glyphs.atlas_count; ++i) {
    host_free(glyphs.atlases[i].cells);
    host_free(glyphs.atlases[i].font);
  }
  host_free(glyphs.atlases);
  glyphs.atlases = nullptr;
  glyphs.atlas_count = 0;
}

// Gives each entry of the pack a zeroed AtlasState. Only the entry count is compared, so another
// pack with the same count is noticed only after pack_glyph_free has reset the count to 0.
void glyph_sync(const PackState* pack) {
  const int32_t n = pack != nullptr ? pack->glyph_font_count : 0;
  if (n == glyphs.atlas_count && (n == 0 || glyphs.atlases != nullptr)) return;
  glyph_atlases_free();
  glyphs.atlases = static_cast<AtlasState*>(host_calloc(uint64_t(n > 0 ? n : 1) * sizeof(AtlasState)));
  glyphs.atlas_count = n;
}

// Answers from a table of 64 bytes per entry, filled on first use. A changed generation discards
// the whole table, because a "qorfonts/" rule depends on which font a slot holds and so can change
// its answer when a slot is filled.
bool glyph_serves(const PackState* pack, int32_t entry, int32_t slot) {
  const uint32_t generation = glyphs.glyph_generation.load(std::memory_order_relaxed);
  if (glyphs.face_memo == nullptr || glyphs.memo_count != pack->glyph_font_count ||
      glyphs.memo_generation != generation) {
    host_free(glyphs.face_memo);
    glyphs.face_memo = static_cast<uint8_t*>(host_calloc(uint64_t(pack->glyph_font_count) * kGlyphSlots));
    glyphs.memo_count = pack->glyph_font_count;
    glyphs.memo_generation = generation;
  }
  // Entry 2, slot 5 is byte 2 * 64 + 5 = 133. Storing 1 for a refusal keeps it apart from 0, which
  // means not asked yet.
  uint8_t& memo = glyphs.face_memo[entry * kGlyphSlots + slot];
  if (memo == 0) memo = pack_glyph_face_serves(pack->glyph_fonts[entry].face, slot) != 0 ? 2 : 1;
  return memo == 2;
}

// The sums are made in 64 bits because the numbers come from a pack's file and x + w could
// overflow 32 bits.
bool glyph_cell_inside(const GlyphCell& c, const PackImage& image) {
  return c.x >= 0 && c.y >= 0 && int64_t{c.x} + c.w <= image.width && int64_t{c.y} + c.h <= image.height;
}

// Fills the zeroed cell table from JSON. Characters the file does not list keep w 0 and count as
// absent. A valid file without a "glyphs" list still makes the atlas ready, with no characters in
// it.
void glyph_read_cells(AtlasState* a, const PackGlyphFont& g, const PackImage& image) {
  uint8_t* bytes = nullptr;
  uint64_t length = 0;
  if (pack_file_read(g.cells, &bytes, &length) != 0) {
    a->state = -1;
    return;
  }
  JsonDocument doc{};
  const int32_t parsed = json_parse(&doc, reinterpret_cast<const char*>(bytes), length, nullptr, 0);
  host_free(bytes);
  if (parsed != 0) {
    pack_warn("glyphs: a cells file is not valid JSON (that atlas is not drawn)");
    a->state = -1;
    return;
  }
  const JsonNode* list = json_member(&doc, json_root(&doc), "glyphs");
  for (const JsonNode* e = list != nullptr ? json_first_child(&doc, list) : nullptr; e != nullptr;
       e = json_next(&doc, e)) {
    const int32_t character = pack_number_i32(json_member(&doc, e, "char"), -1);
    // An entry with no usable "char" gets -1 and is skipped here, before it could index the 256
    // cells.
    if (character < 0 || character > 255) continue;
    GlyphCell c{};
    c.x = pack_number_i32(json_member(&doc, e, "x"), 0);
    c.y = pack_number_i32(json_member(&doc, e, "y"), 0);
    c.w = pack_number_i32(json_member(&doc, e, "w"), 0);
    c.h = pack_number_i32(json_member(&doc, e, "h"), 0);
    c.cw = pack_number_i32(json_member(&doc, e, "cw"), 0);
    c.ch = pack_number_i32(json_member(&doc, e, "ch"), 0);
    c.own = pack_number(json_member(&doc, e, "own"), 0) != 0 ? 1 : 0;
    // A rectangle not wholly inside the picture is no character: sampling it would read outside.
    if (c.w <= 0 || c.h <= 0 || !glyph_cell_inside(c, image)) c.w = 0;
    // When a character is listed twice the later entry wins, even if its rectangle was rejected
    // and w is 0.
    a->cells[character] = c;
  }
  json_free(&doc);
  a->state = 1;
}

// Runs once per entry: any state other than 0 returns at once, so a failure is not repeated for
// each pixel. Font-file entries are left at state 0 for glyph_raster to load.
void glyph_prepare(const PackState* pack, int32_t entry) {
  AtlasState* a = &glyphs.atlases[entry];
  const PackGlyphFont& g = pack->glyph_fonts[entry];
  if (a->state != 0 || g.atlas < 0) return;
  a->cells = static_cast<GlyphCell*>(host_calloc(256 * sizeof(GlyphCell)));
  PackImage image{};
  if (pack_image(g.atlas, &image) != 0) {
    a->state = -1;
    return;
  }
  if (g.cells >= 0) {
    glyph_read_cells(a, g, image);
    return;
  }
  for (int32_t i = 0; i < 256; ++i) {
    GlyphCell& c = a->cells[i];
    // Multiplying before dividing spreads the remainder over the grid. A picture 100 wide has
    // cells 6 wide starting at 0, 6, 12 and so on up to 93, so the last one ends at 99, inside the
    // picture. Below 16 pixels the width becomes 0 and the grid has no characters. cw and ch stay
    // 0, which selects the game font's box.
    c.x = (i % 16) * image.width / 16;
    c.y = (i / 16) * image.height / 16;
    c.w = image.width / 16;
    c.h = image.height / 16;
  }
  a->state = 1;
}

// The atlas entry prepared, or null when it is not usable.
const AtlasState* glyph_ready(const PackState* pack, int32_t entry) {
  glyph_prepare(pack, entry);
  const AtlasState& a = glyphs.atlases[entry];
  return a.state == 1 ? &a : nullptr;
}

int32_t glyph_supersample(const PackGlyphFont& g) { return g.supersample < 1 ? 4 : g.supersample; }

// Keeps the table at most half full once another glyph is added, so a probe always reaches an
// empty place. 512 places hold up to 256 glyphs; the call after that doubles the table. Capacity
// must stay a power of two because positions are taken with a mask.
void glyph_raster_grow() {
  while (glyphs.raster_capacity < 2 * glyphs.raster_count + 2) {
    const uint32_t capacity = glyphs.raster_capacity == 0 ? 512 : glyphs.raster_capacity * 2;
    auto* table = static_cast<GlyphRaster*>(host_calloc(uint64_t{capacity} * sizeof(GlyphRaster)));
    for (uint32_t i = 0; i < glyphs.raster_capacity; ++i) {
      const GlyphRaster& r = glyphs.rasters[i];
      if (r.key == 0) continue;
      // Positions depend on the capacity, so each glyph is placed anew. Copying the record hands
      // its bitmap over to the new table, and only the old array is freed.
      uint32_t at = (r.key * 0x9E3779B1u) & (capacity - 1);
      while (table[at].key != 0) at = (at + 1) & (capacity - 1);
      table[at] = r;
    }
    host_free(glyphs.rasters);
    glyphs.rasters = table;
    glyphs.raster_capacity = capacity;
  }
}

// The coverage of one character of a font-file entry at w0 x h0 game pixels; null for none.
const GlyphRaster* glyph_raster(const PackState* pack, int32_t entry, int32_t slot, int32_t character, int32_t w0,
                                int32_t h0) {
  // Checked before anything is stored, so glyphs asked for before a rasteriser is set are not
  // recorded as failures.
  if (glyphs.rasterizer == nullptr) return nullptr;
  AtlasState* a = &glyphs.atlases[entry];
  const PackGlyphFont& g = pack->glyph_fonts[entry];
  // The font file is read for the first glyph needed from it and shared by all later ones; state
  // -1 stops further reads after a failure.
  if (a->font == nullptr && a->state == 0) a->state = pack_file_read(g.font_file, &a->font, &a->font_size) == 0 ? 1 : -1;
  if (a->font == nullptr) return nullptr;
  const int64_t s = glyph_supersample(g);
  const int64_t width = w0 * s, height = h0 * s;
  // The rasteriser takes sides of 1..4096; a larger supersample would allocate for nothing.
  if (width < 1 || height < 1 || width > kGlyphRasterSideLimit || height > kGlyphRasterSideLimit) return nullptr;
  // Must come before the probe, since growing moves the records and changes the mask.
  glyph_raster_grow();
  // Entry 1, slot 2, character 65 packs to 65536 + 512 + 65 = 66113 and is stored as 66114. The
  // size is not part of the key: a slot's metrics are written once, and pack_glyph_free drops the
  // rasters.
  const uint32_t stored = (static_cast<uint32_t>(entry) << 16 | static_cast<uint32_t>(slot) << 8 |
                           static_cast<uint32_t>(character)) + 1;
  const uint32_t mask = glyphs.raster_capacity - 1;
  uint32_t at = (stored * 0x9E3779B1u) & mask;
  while (glyphs.rasters[at].key != 0 && glyphs.rasters[at].key != stored) at = (at + 1) & mask;
  GlyphRaster& r = glyphs.rasters[at];
  // A record without a bitmap is a remembered failure, which keeps the rasteriser from being
  // called again for each pixel of that glyph.
  if (r.key == stored) return r.bitmap != nullptr ? &r : nullptr;
  r.key = stored;
  ++glyphs.raster_count;
  r.width = static_cast<int32_t>(width);
  r.height = static_cast<int32_t>(height);
  r.bitmap = static_cast<uint8_t*>(host_calloc(static_cast<uint64_t>(width * height)));
  // The ascent is scaled like the box, so the glyph sits on the same baseline as the game's own
  // font.
  const int32_t baseline = static_cast<int32_t>(s * glyphs.slots[slot].ascent);
  if (glyphs.rasterizer(glyphs.rasterizer_context, a->font, a->font_size, g.family, g.weight,
                        static_cast<uint8_t>(character), r.width, r.height, baseline, r.bitmap) != 0) {
    host_free(r.bitmap);
    r.bitmap = nullptr;
    return nullptr;
  }
  return &r;
}

// Averages a square of supersampled coverage around the point and returns it as the alpha of
// white, or returns -1 when there is no raster. The stripe is taken only when the compose runs on
// the pool, where several bands may add rasters.
int32_t glyph_font_pixel(const PackState* pack, int32_t entry, int32_t slot, int32_t character, int32_t w0,
                         int32_t h0, double x, double y, double f, uint32_t* out) {
  const bool locked = compose_self().on_pool != 0;
  if (locked) host_stripe_lock(kGlyphStripe);
  const GlyphRaster* r = glyph_raster(pack, entry, slot, character, w0, h0);
  if (locked) host_stripe_unlock(kGlyphStripe);
  if (r == nullptr) return -1;
  const int32_t s = glyph_supersample(pack->glyph_fonts[entry]);
  // The side of the averaged square in raster pixels, kept within 1..s so that at most one game
  // pixel is covered. With s 4, a footprint of 1 gives 4 and a footprint of 0.5 gives 2.
  int32_t n = static_cast<int32_t>(s * f + 0.5);
  int32_t half = 0;
  if (n < 1) {
    n = 1;
  } else {
    if (n > s) n = s;
    half = n / 2;
  }
  // With s 4, n 4 and x 2.5, the columns are 8 to 11, centred on raster position 10. Columns and
  // rows past an edge repeat the edge pixel.
  const int32_t x0 = static_cast<int32_t>(s * x) - half, y0 = static_cast<int32_t>(s * y) - half;
  // Cannot overflow: s is at most 4096 here, and 4096 * 4096 * 255 still fits in 32 bits.
  uint32_t sum = 0;
  for (int32_t j = 0; j < n; ++j) {
    const int32_t row = std::min(std::max(y0 + j, 0), r->height - 1);
    for (int32_t i = 0; i < n; ++i) {
      const int32_t col = std::min(std::max(x0 + i, 0), r->width - 1);
      sum += r->bitmap[static_cast<int64_t>(row) * r->width + col];
    }
  }
  *out = (sum / static_cast<uint32_t>(n * n)) << 24 | 0xFFFFFFu;
  return 1;
}

}  // namespace

// Decides which slots an entry's face text covers: "*" every slot, "system" slot 0, "chrome" slot
// 63, "face/7" slot 7, and "qorfonts/N" whichever filled slot holds the font with resource id N.
// Any other text serves nothing.
int32_t pack_glyph_face_serves(const char* face, int32_t slot) {
  if (std::strcmp(face, "*") == 0) return 1;
  if (std::strcmp(face, "system") == 0) return slot == 0 ? 1 : 0;
  if (std::strcmp(face, "chrome") == 0) return slot == 63 ? 1 : 0;
  int64_t n = 0;
  if (std::strncmp(face, "face/", 5) == 0) return glyph_face_number(face + 5, &n) && n == slot ? 1 : 0;
  if (std::strncmp(face, "qorfonts/", 9) == 0) {
    if (!glyph_face_number(face + 9, &n) || slot < 1 || slot >= kGlyphSlots) return 0;
    const FontSlot& s = glyphs.slots[slot];
    return s.present != 0 && s.resource_id == n ? 1 : 0;
  }
  return 0;
}

// Can be called repeatedly: filled slots are skipped, so each call adds just the fonts that have
// appeared since. Without glyph entries the loop does not run, but the regions are still rebuilt.
void pack_glyph_font_slots() {
  const PackState* pack = pack_get();
  if (pack == nullptr) return;
  for (int32_t n = 0; n < kGlyphSlots && pack->glyph_font_count > 0; ++n) {
    FontSlot& s = glyphs.slots[n];
    if (s.present != 0) continue;
    int32_t width = 0, height = 0, ascent = 0;
    uint16_t id = 0;
    if (core_font_glyph(static_cast<uint8_t>(n), 0, &width, &height, &ascent, &id) != 1) continue;
    s.height = height;
    s.ascent = ascent;
    s.resource_id = id;
    for (int32_t c = 0; c < 256; ++c) {
      int32_t w = 0, h = 0, a = 0;
      uint16_t r = 0;
      const int32_t found = core_font_glyph(static_cast<uint8_t>(n), static_cast<uint8_t>(c), &w, &h, &a, &r);
      // Widths are kept in one byte, so a width of 300 is stored as 0, meaning absent, instead of
      // being cut to 44.
      s.width[c] = found == 1 && w >= 1 && w <= 255 ? static_cast<uint8_t>(w) : 0;
    }
    // A newly filled slot can turn a "qorfonts/" refusal into a match, so the memoised answers
    // have to go.
    glyphs.glyph_generation.fetch_add(1, std::memory_order_relaxed);
    glyphs.text_generation.fetch_add(1, std::memory_order_relaxed);
    s.present = 1;
  }
  pack_regions_rebuild(pack);
}

// Tries the entries in pack order. An entry that cannot supply the character passes the pixel on
// to the next; an atlas that has the character settles it, even where the answer is transparent or
// not served.
int32_t pack_glyph_pixel(const PackState* pack, uint32_t tag, double x, double y, double footprint, uint32_t* out) {
  if (pack == nullptr) return 0;
  glyph_sync(pack);
  // The slot is in bits 19 to 24 and the character in bits 11 to 18. A tag of 1705984 gives slot 3
  // and character 65.
  const int32_t slot = static_cast<int32_t>(tag >> 19 & 63), character = static_cast<int32_t>(tag >> 11 & 255);
  const FontSlot& fs = glyphs.slots[slot];
  const int32_t w0 = fs.present != 0 ? fs.width[character] : 0;
  const int32_t h0 = fs.present != 0 ? fs.height : 0;
  for (int32_t e = 0; e < pack->glyph_font_count; ++e) {
    if (!glyph_serves(pack, e, slot)) continue;
    const PackGlyphFont& g = pack->glyph_fonts[e];
    if (g.atlas >= 0) {
      const AtlasState* a = glyph_ready(pack, e);
      if (a == nullptr) continue;
      const GlyphCell& cell = a->cells[character];
      PackImage image{};
      if (cell.w <= 0 || pack_image(g.atlas, &image) != 0) continue;
      // The cell's own box wins; without one the game font's size is used, which is 0 while the
      // slot is unfilled.
      const int32_t cw = cell.cw > 0 ? cell.cw : w0;
      const int32_t ch = cell.ch > 0 ? cell.ch : h0;
      if (cw > 0 && ch > 0 && x >= 0 && x < cw && y >= 0 && y < ch) {
        // Maps the box onto the cell and keeps the sample centre half a pixel inside it, away from
        // the neighbouring characters. With cell.x 32, w 16 and cw 8, x 0 gives 32.5 instead of
        // 32, and x 7.9 gives 47.5 instead of 47.8.
        const double sx = std::clamp(cell.x + x * cell.w / cw, cell.x + 0.5, cell.x + cell.w - 0.5);
        const double sy = std::clamp(cell.y + y * cell.h / ch, cell.y + 0.5, cell.y + cell.h - 0.5);
        *out = compose_sample_text(image.pixels, image.width, image.height, sx, sy, footprint * cell.w / cw,
                                   footprint * cell.h / ch);
        return 1;
      }
      // Right of or below the box the pixel counts as served but clear, so a character narrower
      // than the game's does not let the old glyph show beside it. Negative positions fall through
      // to 0.
      if (x >= 0 && y >= 0 && cw > 0 && ch > 0) {
        *out = 0;
        return 1;
      }
      return 0;
    }
    if (g.font_file < 0 || w0 <= 0 || h0 <= 0) continue;
    if (x < 0 || y < 0 || x >= w0 || y >= h0) {
      *out = 0;
      return 1;
    }
    if (glyph_font_pixel(pack, e, slot, character, w0, h0, x, y, footprint, out) == 1) return 1;
  }
  return 0;
}

// Walks the entries as pack_glyph_pixel does, so the flag comes from the atlas that supplies the
// character. A font-file entry has no such flag and ends the search with 0.
int32_t pack_glyph_cell_own(const PackState* pack, uint32_t tag) {
  if (pack == nullptr) return 0;
  glyph_sync(pack);
  const int32_t slot = static_cast<int32_t>(tag >> 19 & 63), character = static_cast<int32_t>(tag >> 11 & 255);
  for (int32_t e = 0; e < pack->glyph_font_count; ++e) {
    if (!glyph_serves(pack, e, slot)) continue;
    const PackGlyphFont& g = pack->glyph_fonts[e];
    if (g.atlas >= 0) {
      const AtlasState* a = glyph_ready(pack, e);
      PackImage image{};
      if (a != nullptr && a->cells[character].w > 0 && pack_image(g.atlas, &image) == 0) return a->cells[character].own;
      continue;
    }
    if (g.font_file >= 0) return 0;
  }
  return 0;
}

// The pointer refers into the atlas table and is good only until the states are rebuilt or freed.
// A ready atlas returns a cell even for an absent character, so check w.
const GlyphCell* pack_glyph_cell(const PackState* pack, int32_t entry, int32_t character) {
  if (pack == nullptr || entry < 0 || entry >= pack->glyph_font_count || character < 0 || character > 255) return nullptr;
  glyph_sync(pack);
  const AtlasState* a = glyph_ready(pack, entry);
  return a != nullptr ? &a->cells[character] : nullptr;
}

void pack_glyph_preload(const PackState* pack) {
  // Band workers only read the chrome choices: they are made here, on the compositor's thread.
  if (pack != nullptr) pack_chrome_resolve(pack);
  if (pack == nullptr || pack->glyph_font_count <= 0) return;
  glyph_sync(pack);
  for (int32_t e = 0; e < pack->glyph_font_count; ++e) {
    // Called for its side effect: every answer is in the memo before band workers start, so they
    // need not write it.
    for (int32_t slot = 0; slot < kGlyphSlots; ++slot) glyph_serves(pack, e, slot);
    glyph_prepare(pack, e);
  }
}

// Drops what was derived from the pack and keeps the font slots, which describe the game's fonts.
// The bitmaps have to be freed before the table that points to them.
void pack_glyph_free() {
  glyph_atlases_free();
  for (uint32_t i = 0; i < glyphs.raster_capacity; ++i) host_free(glyphs.rasters[i].bitmap);
  host_free(glyphs.rasters);
  glyphs.rasters = nullptr;
  glyphs.raster_capacity = glyphs.raster_count = 0;
  host_free(glyphs.face_memo);
  glyphs.face_memo = nullptr;
  glyphs.memo_count = 0;
  pack_regions_free();
  pack_cursor_forget();
  pack_chrome_forget();
  glyphs.glyph_generation.fetch_add(1, std::memory_order_relaxed);
}

uint32_t pack_text_generation() { return glyphs.text_generation.load(std::memory_order_relaxed); }
uint32_t pack_glyph_generation() { return glyphs.glyph_generation.load(std::memory_order_relaxed); }
void pack_glyph_generation_bump() { glyphs.glyph_generation.fetch_add(1, std::memory_order_relaxed); }

// The value for an unfilled slot lies outside the 16-bit resource ids, so it cannot be mistaken
// for a font.
uint32_t pack_glyph_slot_font_id(int32_t slot) {
  if (slot < 0 || slot >= kGlyphSlots || glyphs.slots[slot].present == 0) return 0xFFFFFFFFu;
  return glyphs.slots[slot].resource_id;
}

const FontSlot* pack_glyph_slot(int32_t slot) {
  return slot >= 0 && slot < kGlyphSlots ? &glyphs.slots[slot] : nullptr;
}

// Rasters already stored stay as they are, recorded failures included.
void pack_set_glyph_rasterizer(HostGlyphRasterizer routine, void* context) {
  glyphs.rasterizer = routine;
  glyphs.rasterizer_context = context;
}

void pack_glyph_raster_stats(uint32_t* count, uint32_t* capacity) {
  *count = glyphs.raster_count;
  *capacity = glyphs.raster_capacity;
}

void pack_glyphs_install() {
  PackRoutines& r = pack_routines;
  // Adapts pack_glyph_pixel to the table: out may be null here, and it is set to 0 when no entry
  // serves the pixel.
  r.text_runs = [](const PackState* pack, uint32_t tag, double x, double y, double scale, uint32_t* out) {
    uint32_t colour = 0;
    const int32_t served = pack_glyph_pixel(pack, tag, x, y, scale, &colour);
    if (out != nullptr) *out = served != 0 ? colour : 0;
    return served;
  };
  r.glyph_bind_fonts = [](const PackState* pack, uint32_t tag) {
    return static_cast<uint32_t>(pack_glyph_cell_own(pack, tag));
  };
  r.glyphs_prepare = pack_glyph_preload;
  r.glyph_font_slots = pack_glyph_font_slots;
  r.glyph_free = pack_glyph_free;
  r.text_generation = [] { return static_cast<int32_t>(pack_text_generation()); };
  r.text_region_at = pack_region_at;
  r.text_region_rect = pack_region_rect;
  r.text_region_text = pack_region_class;
  r.text_rects_take = pack_region_damage_take;
  r.text_run = [](uint32_t tag, int32_t x, int32_t y, uint32_t fraction_x, uint32_t fraction_y, double scale_x,
                  double scale_y, int32_t out_x, int32_t out_y, int32_t* drawn, int32_t* mode) {
    return pack_chrome_pixel(pack_get(), tag, x, y, fraction_x, fraction_y, scale_x, scale_y, out_x, out_y, drawn, mode);
  };
  // Also asked for pixels that are no chrome at all: only chrome tags name an element.
  r.text_run_scaled = [](const PackState* pack, uint32_t tag, int32_t x, int32_t y, double scale_x, double scale_y,
                         int32_t out_x, int32_t out_y, int32_t* drawn, int32_t* mode) {
    if (w16_tag_kind(tag) != kW16TagKindChrome) {
      if (drawn != nullptr) *drawn = 0;
      if (mode != nullptr) *mode = 0;
      return 0u;
    }
    return pack_chrome_pixel(pack, tag, x, y, 0, 0, scale_x, scale_y, out_x, out_y, drawn, mode);
  };
}
