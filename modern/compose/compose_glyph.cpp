// Glyphs and their halos. A pack glyph is drawn at the output's resolution with antialiasing, so it
// covers pixels around the game's glyph pixels too: every pixel within the halo asks which game
// glyphs lie around it and samples each at its exact position, in the colour the game drew it in,
// over the colour behind the text.
#include "modern/compose/compose_glyph.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "host/host_api.h"
#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_city_pixel.h"
#include "modern/compose/compose_colour.h"
#include "modern/compose/compose_labels.h"
#include "modern/compose/compose_lookup.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_reuse.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_tag.h"
#include "modern/compose/compose_terrain_pixel.h"
#include "modern/compose/compose_thread.h"
#include "modern/pack/pack_routines.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QOR_GLYPH_X86 1
#include <emmintrin.h>
#endif

namespace {

constexpr uint32_t kGlyphPanelTag = 0x8000001Fu;  // the city window's panel colour 31 as a fill
constexpr uint32_t kGlyphSameGlyph = 0x01FFF800u;  // font and character

// The 5 x 5 neighbourhood in order of distance.
constexpr int8_t kGlyphNear[25][2] = {{0, 0},   {-1, 0}, {1, 0},  {0, -1},  {0, 1},  {-1, -1}, {1, -1},
                                      {-1, 1},  {1, 1},  {-2, 0}, {2, 0},   {0, -2}, {0, 2},   {-2, -1},
                                      {2, -1},  {-2, 1}, {2, 1},  {-1, -2}, {1, -2}, {-1, 2},  {1, 2},
                                      {-2, -2}, {2, -2}, {-2, 2}, {2, 2}};
// The background search: 32 offsets out to distance 3, then the eight directions at 4 to 8.
constexpr int8_t kGlyphSearchNear[32][2] = {
    {-1, 0}, {1, 0},   {0, -1}, {0, 1},  {-2, 0},  {2, 0},   {0, -2}, {0, 2}, {-1, -1}, {1, 1},   {1, -1},
    {-1, 1}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1},   {-1, -2}, {1, -2}, {-1, 2}, {1, 2},  {-3, 0},  {3, 0},
    {0, -3}, {0, 3},   {-2, -2}, {2, -2}, {-2, 2}, {2, 2},   {-3, -1}, {3, -1}, {-3, 1}, {3, 1}};
constexpr int8_t kGlyphDirections[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
constexpr int32_t kGlyphSearchOffsets = 32 + 5 * 8;

void glyph_search_offset(int32_t i, int32_t* dx, int32_t* dy) {
  if (i < 32) {
    *dx = kGlyphSearchNear[i][0];
    *dy = kGlyphSearchNear[i][1];
    return;
  }
  const int32_t distance = 4 + (i - 32) / 8, d = (i - 32) % 8;
  *dx = kGlyphDirections[d][0] * distance;
  *dy = kGlyphDirections[d][1] * distance;
}

bool glyph_inside(int32_t x, int32_t y) {
  ComposeRecord& rec = compose_self();
  return x >= 0 && y >= 0 && x < rec.mirror_width && y < rec.mirror_height;
}

uint32_t glyph_tag0(int32_t x, int32_t y) {
  ComposeRecord& rec = compose_self();
  return rec.mirror_tags != nullptr && glyph_inside(x, y) ? rec.mirror_tags[int64_t{y} * rec.mirror_width + x] : 0;
}

uint8_t glyph_index(int32_t x, int32_t y) {
  ComposeRecord& rec = compose_self();
  return rec.mirror_pixels[int64_t{y} * rec.mirror_width + x];
}

uint32_t glyph_palette(uint8_t index) {
  const uint8_t* p = &compose_self().mirror_palette[index * 3];
  return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}

bool glyph_is(uint32_t t) { return compose_tag_kind(t) == 3; }

// A glyph's font, character and origin in one word, from one of its pixels dx, dy off the pixel
// asked about: the origin's offset from that pixel takes 6 and 7 bits, biased to lie above 0.
constexpr uint32_t kGlyphNobody = 0xFFFFFFFFu;
constexpr int32_t kGlyphBiasX = 40, kGlyphBiasY = 70;
#ifndef QOR_GLYPH_X86
uint32_t glyph_identity(uint32_t t, int32_t dx, int32_t dy) {
  const uint32_t ox = static_cast<uint32_t>(dx - compose_tag_glyph_x(t) + kGlyphBiasX),
                 oy = static_cast<uint32_t>(dy - compose_tag_glyph_y(t) + kGlyphBiasY);
  return (t & kGlyphSameGlyph) >> 11 | ox << 14 | oy << 20;
}
#endif

// A bit for each of the 32 words equal to `id`.
uint32_t glyph_same_mask(const uint32_t* ids, uint32_t id) {
#ifdef QOR_GLYPH_X86
  const __m128i want = _mm_set1_epi32(static_cast<int32_t>(id));
  uint32_t mask = 0;
  for (int32_t k = 0; k < 32; k += 4) {
    const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(ids + k));
    mask |= static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(v, want)))) << k;
  }
  return mask;
#else
  uint32_t mask = 0;
  for (int32_t k = 0; k < 32; ++k) mask |= static_cast<uint32_t>(ids[k] == id) << k;
  return mask;
#endif
}

// The neighbourhood's offsets in a frame of width w, in the table's order: a thread's frames keep
// their width from one pixel to the next.
const int32_t* glyph_near_offsets(int32_t w) {
  thread_local int32_t offsets[25];
  thread_local int32_t offsets_w = -1;
  if (offsets_w != w) {
    for (int32_t i = 0; i < 25; ++i) offsets[i] = kGlyphNear[i][1] * w + kGlyphNear[i][0];
    offsets_w = w;
  }
  return offsets;
}

int32_t glyph_own(const PackState* pack, uint32_t tag) {
  return pack != nullptr && pack_routines.glyph_bind_fonts(pack, tag) != 0 ? 1 : 0;
}

}  // namespace

void compose_halo_rect_add(Rect r) { host_rect_union(&compose_self().halo_rect, r); }

void compose_halo_build(const PackState* pack, Rect r) {
  ComposeRecord& rec = compose_self();
  if (rec.glyph_mask == nullptr) return;
  host_rect_clip(&r, rec.glyph_mask_w, rec.glyph_mask_h);
  if (host_rect_empty(&r)) return;
  const int32_t w = rec.glyph_mask_w;
  for (int32_t y = r.y0; y < r.y1; ++y) std::memset(rec.glyph_mask + int64_t{y} * w + r.x0, 0, size_t(r.x1 - r.x0));
  if (rec.mirror_tags == nullptr) return;
  Rect grown{r.x0 - 2, r.y0 - 2, r.x1 + 2, r.y1 + 2};
  host_rect_clip(&grown, rec.mirror_width, rec.mirror_height);
  // A glyph's pixels lie side by side: the pack is asked again only where the font or character
  // changes, whether a glyph is drawn in its own colours being the same at every pixel of it.
  uint32_t last_glyph = 0xFFFFFFFFu;
  int32_t last_radius = 1;
  auto radius_of = [&](uint32_t t) {
    if ((t & kGlyphSameGlyph) != last_glyph) {
      last_glyph = t & kGlyphSameGlyph;
      last_radius = glyph_own(pack, t) != 0 ? 2 : 1;
    }
    return last_radius;
  };
  for (int32_t y = grown.y0; y < grown.y1; ++y) {
    const uint32_t* const tags = rec.mirror_tags + int64_t{y} * rec.mirror_width;
    for (int32_t x = grown.x0; x < grown.x1;) {
#ifdef QOR_GLYPH_X86
      // The mask is built before the bands, on one thread, and most of a frame holds no text: four
      // tags at a time are passed over where none is a glyph's.
      if (x + 4 <= grown.x1) {
        const __m128i kinds = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(tags + x)), 29);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(kinds, _mm_set1_epi32(3))) == 0) {
          x += 4;
          continue;
        }
      }
#endif
      if (!glyph_is(tags[x])) {
        ++x;
        continue;
      }
      // A run of glyph pixels of one radius marks the union of their squares at once. Within a run
      // of two or more every pixel is its neighbour's neighbour; a pixel alone marks its neighbours
      // alone, its own byte put back as it was.
      const int32_t radius = radius_of(tags[x]);
      const int32_t start = x;
      for (++x; x < grown.x1 && glyph_is(tags[x]) && radius_of(tags[x]) == radius; ++x) {
      }
      const bool alone = x - start == 1;
      const bool self = alone && start >= r.x0 && start < r.x1 && y >= r.y0 && y < r.y1;
      uint8_t* const own = self ? rec.glyph_mask + int64_t{y} * w + start : nullptr;
      const uint8_t kept = self ? *own : 0;
      const int32_t x0 = std::max(start - radius, r.x0), x1 = std::min(x - 1 + radius, r.x1 - 1);
      if (x0 <= x1)
        for (int32_t my = std::max(y - radius, r.y0); my <= std::min(y + radius, r.y1 - 1); ++my)
          std::memset(rec.glyph_mask + int64_t{my} * w + x0, 1, size_t(x1 - x0 + 1));
      if (self) *own = kept;
    }
  }
}

const uint8_t* compose_text_mask(const PackState* pack) {
  ComposeRecord& rec = compose_self();
  const int32_t w = rec.mirror_width, h = rec.mirror_height;
  const bool same_size =
      rec.glyph_mask != nullptr && rec.glyph_mask_w == w && rec.glyph_mask_h == h;
  if (same_size && rec.glyph_mask_updates == rec.mirror_updates &&
      rec.glyph_mask_pack == pack && rec.text_mask_stale == 0)
    return rec.glyph_mask;
  if (same_size && rec.glyph_mask_pack == pack && rec.text_mask_stale == 0) {
    const Rect& q = rec.halo_rect;
    compose_halo_build(pack, Rect{q.x0 - 2, q.y0 - 2, q.x1 + 2, q.y1 + 2});
  } else if (same_size) {
    compose_halo_build(pack, Rect{0, 0, w, h});
  } else {
    host_free(rec.glyph_mask);
    rec.glyph_mask = static_cast<uint8_t*>(host_calloc(uint64_t(std::max(w, 0)) * std::max(h, 0) + 1));
    rec.glyph_mask_w = w;
    rec.glyph_mask_h = h;
    compose_halo_build(pack, Rect{0, 0, w, h});
  }
  rec.glyph_mask_updates = rec.mirror_updates;
  rec.glyph_mask_pack = pack;
  rec.halo_rect = Rect{0, 0, 0, 0};
  rec.text_mask_stale = 0;
  return rec.glyph_mask;
}

uint8_t compose_text_mask_at(int32_t x, int32_t y) {
  ComposeRecord& rec = compose_self();
  if (rec.glyph_mask == nullptr || x < 0 || y < 0 || x >= rec.glyph_mask_w || y >= rec.glyph_mask_h) return 0;
  return rec.glyph_mask[int64_t{y} * rec.glyph_mask_w + x];
}

void compose_text_mask_free() {
  ComposeRecord& rec = compose_self();
  host_free(rec.glyph_mask);
  rec.glyph_mask = nullptr;
  rec.glyph_mask_w = rec.glyph_mask_h = 0;
  rec.glyph_mask_updates = 0;
  rec.glyph_mask_pack = nullptr;
}

int32_t compose_glyph_step(const PackState* pack, const ComposePixel* c, uint32_t colour, uint32_t* out) {
  if (compose_glyph_clear(c->game_x, c->game_y) != 0) return 0;
  return compose_glyph_effects(pack, c, colour, static_cast<int32_t>(compose_tag_kind(glyph_tag0(c->game_x, c->game_y))),
                               out);
}

int32_t compose_glyph_clear(int32_t x, int32_t y) {
  const ComposeRecord& rec = compose_self();
  if (!glyph_inside(x, y)) return 1;
  if (rec.caches_off != 0) return 0;
  return rec.glyph_mask == nullptr || rec.glyph_mask_w != rec.mirror_width ||
                 rec.glyph_mask[int64_t{y} * rec.glyph_mask_w + x] == 0
             ? 1
             : 0;
}

int32_t compose_glyph_on_panel(int32_t x, int32_t y) {
  if (compose_self().mirror_tags == nullptr || compose_citywin_contains(x, y) == 0) return 0;
  bool panel = false;
  for (int32_t dy = -2; dy <= 2; ++dy)
    for (int32_t dx = -2; dx <= 2; ++dx) {
      if (!glyph_inside(x + dx, y + dy)) continue;
      const uint32_t t = glyph_tag0(x + dx, y + dy);
      if (glyph_is(t)) continue;
      if (compose_tag_kind(t) != 4) return 0;
      const uint32_t index = t & 0xFF;
      if (index != 0 && index != 31) return 0;
      if (index == 31) panel = true;
    }
  return panel ? 1 : 0;
}

namespace {

// The glyph each of the neighbourhood's 25 tags (and 7 words of 0 after them) shows, in ids, and a
// bit for each that shows one. Every game pixel near text makes a list, and a tag's identity is a
// few shifts of it: four are made at a time.
uint32_t glyph_identities(const uint32_t* tags, uint32_t* ids) {
#ifdef QOR_GLYPH_X86
  // The table's offsets biased as the identity biases them, in their places in it: the glyph's
  // place in the glyph is taken from them where it lies, no field falling below 0. The 7 words
  // after the table show no glyph whatever they hold.
  struct Biased {
    alignas(16) int32_t at[32]{};
  };
  static constexpr Biased kBiased = [] {
    Biased b;
    for (int32_t i = 0; i < 25; ++i)
      b.at[i] = (kGlyphNear[i][0] + kGlyphBiasX) << 14 | (kGlyphNear[i][1] + kGlyphBiasY) << 20;
    return b;
  }();
  const __m128i glyph_kind = _mm_set1_epi32(3), character = _mm_set1_epi32(static_cast<int32_t>(kGlyphSameGlyph));
  const __m128i x_bits = _mm_set1_epi32(31 << 6), y_bits = _mm_set1_epi32(63), nobody = _mm_set1_epi32(-1);
  uint32_t glyphs = 0;
  for (int32_t k = 0; k < 32; k += 4) {
    const __m128i t = _mm_load_si128(reinterpret_cast<const __m128i*>(tags + k));
    const __m128i is = _mm_cmpeq_epi32(_mm_srli_epi32(t, 29), glyph_kind);
    const __m128i place = _mm_add_epi32(_mm_slli_epi32(_mm_and_si128(t, x_bits), 8),
                                        _mm_slli_epi32(_mm_and_si128(t, y_bits), 20));
    const __m128i id = _mm_sub_epi32(
        _mm_add_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(kBiased.at + k)),
                      _mm_srli_epi32(_mm_and_si128(t, character), 11)),
        place);
    _mm_store_si128(reinterpret_cast<__m128i*>(ids + k), _mm_or_si128(id, _mm_xor_si128(is, nobody)));
    glyphs |= static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(is))) << k;
  }
  return glyphs;
#else
  uint32_t glyphs = 0;
  for (int32_t i = 0; i < 32; ++i) {
    const bool is = i < 25 && glyph_is(tags[i]);
    ids[i] = is ? glyph_identity(tags[i], kGlyphNear[i][0], kGlyphNear[i][1]) : kGlyphNobody;
    glyphs |= static_cast<uint32_t>(is) << i;
  }
  return glyphs;
#endif
}

// The candidates, with the glyph each pixel of the neighbourhood shows left in ids (32 words, in the
// table's order), read where a candidate's shadow test would read them again.
int32_t glyph_candidates(const PackState* pack, const ComposePixel* c, GlyphCandidate* out, uint32_t* ids) {
  const ComposeRecord& rec = compose_self();
  if (rec.mirror_tags == nullptr) return 0;
  // A panel lies only within a shown city window; the neighbourhood's tags are read without a bounds
  // check where it lies inside the frame.
  const bool panels = rec.city_window.shown != 0;
  const int32_t w = rec.mirror_width;
  const bool within = c->game_x >= 2 && c->game_y >= 2 && c->game_x < w - 2 && c->game_y < rec.mirror_height - 2;
  const uint32_t* centre = within ? rec.mirror_tags + int64_t{c->game_y} * w + c->game_x : nullptr;
  // The neighbourhood's tags first, with a bit for each glyph among them and the glyph each shows
  // (font, character and origin in one word, kGlyphNobody where none is), so that the loop below
  // visits each glyph once, at its first pixel in the table's order.
  alignas(16) uint32_t tags[32];
  std::fill(tags + 25, tags + 32, 0u);
  if (centre != nullptr) {
    const int32_t* const offsets = glyph_near_offsets(w);
    for (int32_t i = 0; i < 25; ++i) tags[i] = centre[offsets[i]];
  } else {
    for (int32_t i = 0; i < 25; ++i) {
      const int32_t x = c->game_x + kGlyphNear[i][0], y = c->game_y + kGlyphNear[i][1];
      tags[i] = glyph_inside(x, y) ? glyph_tag0(x, y) : 0;
    }
  }
  uint32_t glyphs = glyph_identities(tags, ids);
  int32_t n = 0;
  for (; glyphs != 0 && n < kGlyphCandidatesMax; glyphs &= glyphs - 1) {
    const int32_t i = std::countr_zero(glyphs);
    const int32_t x = c->game_x + kGlyphNear[i][0], y = c->game_y + kGlyphNear[i][1];
    const uint32_t t = tags[i];
    const int32_t ox = x - compose_tag_glyph_x(t), oy = y - compose_tag_glyph_y(t);
    if (panels) {
      // A pixel on a panel is passed over by itself, so the same glyph may still be taken further
      // out: each pixel is looked at.
      if (compose_glyph_on_panel(x, y) != 0) continue;
      bool seen = false;
      for (int32_t k = 0; k < n && !seen; ++k)
        seen = out[k].origin_x == ox && out[k].origin_y == oy &&
               (out[k].tag & kGlyphSameGlyph) == (t & kGlyphSameGlyph);
      if (seen) continue;
    } else {
      // The glyph's later pixels are seen already: whether it is drawn in its own colours is the same
      // at every pixel of it, so one passed over in the outer ring stays passed over there too.
      glyphs &= ~glyph_same_mask(ids, ids[i]) | (uint32_t{1} << i);
    }
    const int32_t own = glyph_own(pack, t);
    if (i >= 9 && own == 0) continue;
    out[n++] = GlyphCandidate{t, ox, oy, x, y, own, 0, 0};
  }
  return n;
}

// Whether the neighbourhood holds a pixel of the glyph `id` shows drawn from another origin.
bool glyph_other_origin(const uint32_t* ids, uint32_t id) {
#ifdef QOR_GLYPH_X86
  // Asked once for most game pixels of text: a word of the same font and character (an identity's
  // low 14 bits), neither the glyph's own nor nobody's, looked for in one pass over the words.
  const __m128i low = _mm_set1_epi32(0x3FFF), character = _mm_set1_epi32(static_cast<int32_t>(id & 0x3FFF));
  const __m128i same = _mm_set1_epi32(static_cast<int32_t>(id)), nobody = _mm_set1_epi32(-1);
  __m128i other = _mm_setzero_si128();
  for (int32_t k = 0; k < 32; k += 4) {
    const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(ids + k));
    const __m128i elsewhere = _mm_or_si128(_mm_cmpeq_epi32(v, same), _mm_cmpeq_epi32(v, nobody));
    other = _mm_or_si128(other, _mm_andnot_si128(elsewhere, _mm_cmpeq_epi32(_mm_and_si128(v, low), character)));
  }
  return _mm_movemask_epi8(other) != 0;
#else
  for (int32_t k = 0; k < 32; ++k)
    if (ids[k] != id && ids[k] != kGlyphNobody && (ids[k] & 0x3FFF) == (id & 0x3FFF)) return true;
  return false;
#endif
}

}  // namespace

int32_t compose_glyph_candidates(const PackState* pack, const ComposePixel* c, GlyphCandidate* out) {
  alignas(16) uint32_t ids[32];
  return glyph_candidates(pack, c, out, ids);
}

namespace {

// The first offset of the background search on a pixel inside the frame without a glyph tag (-1
// when there is none): the tags alone decide it.
int32_t glyph_search_end(int32_t gx, int32_t gy) {
  const ComposeRecord& rec = compose_self();
  const int32_t w = rec.mirror_width;
  if (rec.mirror_tags != nullptr && gx >= 8 && gy >= 8 && gx < w - 8 && gy < rec.mirror_height - 8) {
    // Every offset lies inside the frame: the tags are read at their offsets without a check.
    thread_local int32_t offsets[kGlyphSearchOffsets];
    thread_local int32_t offsets_w = -1;
    if (offsets_w != w) {
      for (int32_t i = 0; i < kGlyphSearchOffsets; ++i) {
        int32_t dx = 0, dy = 0;
        glyph_search_offset(i, &dx, &dy);
        offsets[i] = dy * w + dx;
      }
      offsets_w = w;
    }
    const uint32_t* const centre = rec.mirror_tags + int64_t{gy} * w + gx;
    for (int32_t i = 0; i < kGlyphSearchOffsets; ++i)
      if (!glyph_is(centre[offsets[i]])) return i;
    return -1;
  }
  for (int32_t i = 0; i < kGlyphSearchOffsets; ++i) {
    int32_t dx = 0, dy = 0;
    glyph_search_offset(i, &dx, &dy);
    if (glyph_inside(gx + dx, gy + dy) && !glyph_is(glyph_tag0(gx + dx, gy + dy))) return i;
  }
  return -1;
}

// The colour behind the text where the search ended at offset `end`.
uint32_t glyph_background_at(const PackState* pack, const ComposePixel* c, uint32_t colour, int32_t end,
                             int32_t* kind) {
  if (end >= 0) {
    int32_t dx = 0, dy = 0;
    glyph_search_offset(end, &dx, &dy);
    const int32_t x = c->game_x + dx, y = c->game_y + dy;
    const uint32_t t = glyph_tag0(x, y);
    const uint32_t k = compose_tag_kind(t);
    uint32_t city = 0;
    if ((t == 0 || k == 4) && compose_city_pixel_at(pack, x, y, c, &city) != 0) {
      *kind = 2;
      return city;
    }
    const uint8_t p = glyph_index(x, y);
    const uint32_t base = glyph_palette(p);
    ComposePixel moved = *c;
    moved.game_x = x;
    moved.game_y = y;
    moved.game_colour = base;
    moved.palette_index1 = p + 1;
    int32_t drawn = 0, mode = 0;
    const uint32_t asset = t != 0 ? compose_tagged_colour(pack, t, &moved, p, &drawn, &mode) : 0;
    *kind = static_cast<int32_t>(k);
    if (drawn != 0 && (mode == 1 || (mode == 0 && asset >> 24 == 255))) return asset & 0xFFFFFFu;
    if (drawn != 0 && mode == 0 && k == 1) {
      int32_t translucent = 0;
      const uint32_t beneath = compose_beneath_colour(pack, t, &moved, base, &translucent);
      if (translucent != 0) compose_note_palette_use(p);
      return compose_blend(asset, beneath, 0);
    }
    compose_note_palette_use(p);
    return drawn != 0 ? compose_blend(asset, base, mode) : base;
  }
  if (c->palette_index1 > 0) {
    compose_note_palette_use(c->palette_index1 - 1);
  } else {
    for (int32_t i = 0; i < 256; ++i) compose_note_palette_use(i);
  }
  *kind = 0;
  return colour;
}

}  // namespace

uint32_t compose_glyph_background(const PackState* pack, const ComposePixel* c, uint32_t colour, int32_t* kind) {
  return glyph_background_at(pack, c, colour, glyph_search_end(c->game_x, c->game_y), kind);
}

int32_t compose_glyph_is_shadow(const GlyphCandidate* g) {
  const ComposeRecord& rec = compose_self();
  if (rec.mirror_tags == nullptr) return 0;
  const uint32_t l = compose_luminance(g->colour);
  // A glyph tag of the same font and character, kind and all compared at once; the square's tags are
  // read without a bounds check where it lies inside the frame.
  const uint32_t same_mask = 0xE0000000u | kGlyphSameGlyph, same = 0x60000000u | (g->tag & kGlyphSameGlyph);
  const int32_t w = rec.mirror_width;
  const bool within =
      g->source_x >= 2 && g->source_y >= 2 && g->source_x < w - 2 && g->source_y < rec.mirror_height - 2;
  const uint32_t* centre = within ? rec.mirror_tags + int64_t{g->source_y} * w + g->source_x : nullptr;
  if (centre != nullptr) {
    // Only a pixel of the same glyph drawn from another origin can be the brighter copy: where the
    // square holds none, nothing below notes a palette entry or answers.
    // Without a branch per pixel: the origin's offset from the source is compared whole.
    const int32_t rx = g->origin_x - g->source_x, ry = g->origin_y - g->source_y;
#ifdef QOR_GLYPH_X86
    // Each line's five tags as the four from two to the left and the four to two to the right (the
    // middle three twice): asked of every glyph beside a pixel near text.
    const __m128i mask_v = _mm_set1_epi32(static_cast<int32_t>(same_mask)), same_v = _mm_set1_epi32(static_cast<int32_t>(same));
    const __m128i rx_v = _mm_set1_epi32(rx), ry_v = _mm_set1_epi32(ry);
    const __m128i x_bits = _mm_set1_epi32(31), y_bits = _mm_set1_epi32(63);
    const __m128i left = _mm_setr_epi32(-2, -1, 0, 1), right = _mm_setr_epi32(-1, 0, 1, 2);
    __m128i found = _mm_setzero_si128();
    auto other_of = [&](__m128i t, __m128i dx, __m128i dy) {
      const __m128i glyph = _mm_cmpeq_epi32(_mm_and_si128(t, mask_v), same_v);
      const __m128i ox = _mm_sub_epi32(dx, _mm_and_si128(_mm_srli_epi32(t, 6), x_bits));
      const __m128i oy = _mm_sub_epi32(dy, _mm_and_si128(t, y_bits));
      return _mm_andnot_si128(_mm_and_si128(_mm_cmpeq_epi32(ox, rx_v), _mm_cmpeq_epi32(oy, ry_v)), glyph);
    };
    for (int32_t dy = -2; dy <= 2; ++dy) {
      const uint32_t* line = centre + int64_t{dy} * w;
      const __m128i dy_v = _mm_set1_epi32(dy);
      found = _mm_or_si128(found, other_of(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line - 2)), left, dy_v));
      found = _mm_or_si128(found, other_of(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line - 1)), right, dy_v));
    }
    if (_mm_movemask_epi8(found) == 0) return 0;
#else
    uint32_t other = 0;
    for (int32_t dy = -2; dy <= 2; ++dy) {
      const uint32_t* line = centre + int64_t{dy} * w;
      for (int32_t dx = -2; dx <= 2; ++dx) {
        const uint32_t t = line[dx];
        other |= static_cast<uint32_t>((t & same_mask) == same) &
                 (static_cast<uint32_t>(dx - compose_tag_glyph_x(t) != rx) | static_cast<uint32_t>(dy - compose_tag_glyph_y(t) != ry));
      }
    }
    if (other == 0) return 0;
#endif
  }
  for (int32_t dy = -2; dy <= 2; ++dy)
    for (int32_t dx = -2; dx <= 2; ++dx) {
      const int32_t x = g->source_x + dx, y = g->source_y + dy;
      if (centre == nullptr && !glyph_inside(x, y)) continue;
      const uint32_t t = centre != nullptr ? centre[int64_t{dy} * w + dx] : glyph_tag0(x, y);
      if ((t & same_mask) != same) continue;
      const int32_t qx = x - compose_tag_glyph_x(t), qy = y - compose_tag_glyph_y(t);
      if (qx == g->origin_x && qy == g->origin_y) continue;
      if (qx - g->origin_x > 2 || g->origin_x - qx > 2 || qy - g->origin_y > 2 || g->origin_y - qy > 2) continue;
      const bool inner = dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1;
      if (!inner && (qx == g->origin_x || qy == g->origin_y)) continue;
      const uint8_t p = glyph_index(x, y);
      compose_note_palette_use(p);
      if (compose_luminance(glyph_palette(p)) > l) return 1;
    }
  return 0;
}

namespace {

// A glyph's pictures (below) hold its samples at the positions of the glyph and the pixels around it.
constexpr int32_t kGlyphPictureReach = 2;   // the picture's positions start this far before the glyph
constexpr int32_t kGlyphPictureSide = 16;   // positions a side

// Where position (ix, iy) of a glyph lies in its pictures, -1 beyond them.
int32_t glyph_picture_at(int32_t ix, int32_t iy) {
  const int32_t px = ix + kGlyphPictureReach, py = iy + kGlyphPictureReach;
  return static_cast<uint32_t>(px) < uint32_t{kGlyphPictureSide} && static_cast<uint32_t>(py) < uint32_t{kGlyphPictureSide}
             ? py * kGlyphPictureSide + px
             : -1;
}

// What a game pixel's destination pixels ask of its neighbourhood depends on the game pixel (and its
// colour) alone, fixed while a compose runs, so a thread keeps it per game column for the other
// destination pixels of that game pixel and for the pixel's further calls: the glyphs around it with
// the ink each is drawn in before the ink rules, where the background search ended, whether the
// pixel lies on a panel, and the inks and drawing order for the colour behind last asked (the ink
// rules alone depend on it, and a game pixel's destination pixels mostly share it). The palette
// entries the list read are kept as their effect on the thread's palette note (the first entry,
// whether another followed, the groups), which is given to every pixel that takes the list.
// The thread's palette notes: set aside while a pixel's notes are made from none, and given back.
struct GlyphNotes {
  int32_t dep, entry;
  uint32_t groups;
};

void glyph_notes_set(ComposeThreadState& st, const GlyphNotes& notes) {
  st.pixel_palette_dep = notes.dep;
  st.pixel_palette_entry = notes.entry;
  st.pixel_palette_groups = notes.groups;
}

GlyphNotes glyph_notes_aside(ComposeThreadState& st) {
  const GlyphNotes kept{st.pixel_palette_dep, st.pixel_palette_entry, st.pixel_palette_groups};
  glyph_notes_set(st, GlyphNotes{0, -1, 0});
  return kept;
}

// The notes made since `kept` was set aside, which is given back.
GlyphNotes glyph_notes_back(ComposeThreadState& st, const GlyphNotes& kept) {
  const GlyphNotes made{st.pixel_palette_dep, st.pixel_palette_entry, st.pixel_palette_groups};
  glyph_notes_set(st, kept);
  return made;
}

struct GlyphMemoCandidate {
  uint32_t tag;
  int32_t origin_x, origin_y, source_x, source_y;
  uint32_t colour;
  uint8_t own, shadow;
  // Whether the memo's pixel is the glyph's pixel that tag names (its own sample may be known), and
  // where the pixel lies in the glyph's pictures (-1 beyond them): a destination pixel asks both.
  uint8_t at_tag;
  int16_t picture_at;
  uint32_t pictures;  // where the glyph's pictures are listed in the thread's pictures (glyph_pictures)
};
struct GlyphMemo {
  uint64_t pass, record;
  const PackState* pack;
  int32_t x, y;
  uint32_t game_colour;
  int32_t palette_index1;
  int8_t listed, searched, panel;  // panel: -1 not asked yet
  int32_t search_end;
  int8_t behind_state;  // 0 not asked, 1 the colour behind is `behind` at every destination pixel, 2 it is not
  uint8_t behind_entry;
  int32_t behind_kind;
  uint32_t behind;
  int32_t count;
  GlyphNotes notes;
  GlyphMemoCandidate list[kGlyphCandidatesMax];
  int32_t ordered;
  uint32_t ordered_behind;
  int32_t ordered_kind;
  uint8_t order[kGlyphCandidatesMax];
  uint32_t ink[kGlyphCandidatesMax];
  uint32_t pictures_epoch;  // the epoch of the thread's pictures the list's `pictures` name (0: none)
  uint32_t own_tag, own_epoch, own_pictures;  // the same for the glyph tag the pixel itself shows
  // The glyph tag whose further destination pixels take the lean way (0: none) and where its own
  // sample lies in its pictures.
  uint32_t lean_tag;
  int32_t lean_at;
  GlyphNotes lean_notes;  // the palette notes a pixel of the lean way makes from a state that noted none
};
// Indexed by game column: a thread's bands cover whole rows, so a column's entry is asked again by
// the row's next destination pixel and the next destination row before another game row takes it.
thread_local std::vector<GlyphMemo> glyph_memo_columns;

void glyph_memo_list(const PackState* pack, const ComposePixel* c, GlyphMemo* m) {
  ComposeThreadState& st = compose_thread();
  const GlyphNotes kept = glyph_notes_aside(st);
  GlyphCandidate list[kGlyphCandidatesMax];
  alignas(16) uint32_t ids[32];
  const int32_t n = glyph_candidates(pack, c, list, ids);
  m->count = n;
  for (int32_t i = 0; i < n; ++i) {
    GlyphCandidate& g = list[i];
    GlyphMemoCandidate& o = m->list[i];
    const bool self = g.source_x == c->game_x && g.source_y == c->game_y;
    o = GlyphMemoCandidate{g.tag,
                           g.origin_x,
                           g.origin_y,
                           g.source_x,
                           g.source_y,
                           0,
                           static_cast<uint8_t>(g.own),
                           0,
                           static_cast<uint8_t>(self),
                           static_cast<int16_t>(glyph_picture_at(c->game_x - g.origin_x, c->game_y - g.origin_y)),
                           0};
    if (g.own != 0) continue;
    uint8_t p = 0;
    if (self) {
      // The ink is the pixel's own game colour: it follows that entry as much as a neighbour's does.
      g.colour = c->game_colour;
      p = static_cast<uint8_t>(c->palette_index1 > 0 ? c->palette_index1 - 1 : 0);
      compose_note_palette_use(c->palette_index1 - 1);
    } else {
      p = glyph_index(g.source_x, g.source_y);
      compose_note_palette_use(p);
      g.colour = glyph_palette(p);
    }
    uint32_t nation = 0;
    if (compose_label_colour_at_screen(g.source_x, g.source_y, p, &nation) != 0) g.colour = nation;
    o.colour = g.colour;
    // The pixel's own glyph is a shadow only of a copy from another origin in the square around
    // the pixel, which the candidates read already: without one the test would find nothing.
    const bool alone = self && !glyph_other_origin(ids, ids[0]);
    o.shadow = !alone && compose_glyph_is_shadow(&g) != 0 ? 1 : 0;
  }
  m->notes = glyph_notes_back(st, kept);
  m->listed = 1;
  m->pictures_epoch = 0;
  m->ordered = 0;
}

// The list's palette notes given to the pixel as if they were made again: the first entry, then
// another entry of its group when a different one followed (or an entry out of range first), then
// the groups.
void glyph_memo_notes(const GlyphMemo& m) {
  if (m.notes.dep == 0) return;
  if (m.notes.entry < 0) {
    compose_note_palette_use(-1);
  } else {
    compose_note_palette_use(m.notes.entry);
    if (m.notes.dep == 2) compose_note_palette_use(m.notes.entry ^ 1);
  }
  compose_thread().pixel_palette_groups |= m.notes.groups;
}

void glyph_memo_start(const PackState* pack, const ComposePixel* c, uint64_t pass, uint64_t record, GlyphMemo* m) {
  m->pass = pass;
  m->record = record;
  m->pack = pack;
  m->x = c->game_x;
  m->y = c->game_y;
  m->game_colour = c->game_colour;
  m->palette_index1 = c->palette_index1;
  m->listed = m->searched = 0;
  m->behind_state = 0;
  m->panel = -1;
  m->own_epoch = 0;
  m->lean_tag = 0;
}

// The thread's entry for the game pixel, or `here` made empty outside a compose's pass.
inline __attribute__((always_inline)) GlyphMemo& glyph_memo_at(const PackState* pack, const ComposePixel* c,
                                                               GlyphMemo* here) {
  const uint64_t pass = compose_layer_pass();
  ComposeRecord& rec = compose_self();
  if (pass == 0 || c->game_x < 0 || c->game_x >= rec.mirror_width) {
    glyph_memo_start(pack, c, 0, 0, here);
    return *here;
  }
  if (glyph_memo_columns.size() < static_cast<size_t>(rec.mirror_width)) {
    glyph_memo_columns.resize(static_cast<size_t>(rec.mirror_width));
  }
  GlyphMemo& m = glyph_memo_columns[static_cast<size_t>(c->game_x)];
  if (m.pass != pass || m.record != rec.serial || m.pack != pack || m.x != c->game_x || m.y != c->game_y ||
      m.game_colour != c->game_colour || m.palette_index1 != c->palette_index1)
    glyph_memo_start(pack, c, pass, rec.serial, &m);
  return m;
}

int32_t glyph_memo_panel(GlyphMemo& m) {
  if (m.panel < 0) m.panel = static_cast<int8_t>(compose_glyph_on_panel(m.x, m.y));
  return m.panel;
}

int32_t glyph_memo_search_end(GlyphMemo& m) {
  if (m.searched == 0) {
    m.search_end = glyph_search_end(m.x, m.y);
    m.searched = 1;
  }
  return m.search_end;
}

// Whether the colour behind the memo's pixel is the same at each of its destination pixels: where the
// search ended on a pixel without a tag or on a fill, with no city square there and no text runs
// to ask for a fill, nothing is drawn there and the colour is that pixel's palette entry whatever
// the position.
void glyph_memo_behind(const PackState* pack, GlyphMemo& m) {
  const int32_t end = glyph_memo_search_end(m);
  m.behind_state = 2;
  if (end < 0) return;
  int32_t dx = 0, dy = 0;
  glyph_search_offset(end, &dx, &dy);
  const int32_t x = m.x + dx, y = m.y + dy;
  const uint32_t t = glyph_tag0(x, y);
  const uint32_t k = compose_tag_kind(t);
  if (t != 0 && (k != 4 || (pack != nullptr && pack->text_run_font_count > 0))) return;
  if (compose_city_square_near(x, y) != 0) return;
  m.behind_entry = glyph_index(x, y);
  m.behind = glyph_palette(m.behind_entry);
  m.behind_kind = static_cast<int32_t>(k);
  m.behind_state = 1;
}

// The inks of the list's glyphs over colour a of tag kind k and the order they are drawn in: darker
// first, in list order among equals, own-colour glyphs last (an insertion sort of at most eight).
void glyph_memo_order(const PackState* pack, GlyphMemo& m, uint32_t a, int32_t k) {
  int32_t keys[kGlyphCandidatesMax];
  for (int32_t i = 0; i < m.count; ++i) {
    const GlyphMemoCandidate& o = m.list[i];
    if (o.own != 0) {
      m.ink[i] = 0;
      keys[i] = 65536;
    } else {
      m.ink[i] = o.shadow != 0 ? compose_ink_grey(pack, o.colour, a, k) : compose_ink_colour(pack, o.colour, a, k);
      keys[i] = static_cast<int32_t>(compose_luminance(m.ink[i]));
    }
    int32_t j = i;
    for (; j > 0 && keys[m.order[j - 1]] > keys[i]; --j) m.order[j] = m.order[j - 1];
    m.order[j] = static_cast<uint8_t>(i);
  }
  m.ordered = 1;
  m.ordered_behind = a;
  m.ordered_kind = k;
}

// compose_mix_rgb and compose_colour_multiply, rounded alike, where the loop over a pixel's glyphs
// can have them inline.
#ifdef QOR_GLYPH_X86
// The channels side by side in 16-bit lanes: every sum lies below 65536, and a sum's quotient by 255
// is its product with 0x8081 shifted down by 23 throughout that range.
inline __m128i glyph_lanes(uint32_t v) {
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int32_t>(v)), _mm_setzero_si128());
}
inline uint32_t glyph_rounded(__m128i products) {
  const __m128i sums = _mm_add_epi16(products, _mm_set1_epi16(127));
  const __m128i q = _mm_srli_epi16(_mm_mulhi_epu16(sums, _mm_set1_epi16(static_cast<int16_t>(0x8081))), 7);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(q, q))) & 0xFFFFFFu;
}
#endif

uint32_t glyph_over(uint32_t a, uint32_t c, uint32_t s) {
#ifdef QOR_GLYPH_X86
  const __m128i over = _mm_mullo_epi16(glyph_lanes(c), _mm_set1_epi16(static_cast<int16_t>(s)));
  const __m128i under = _mm_mullo_epi16(glyph_lanes(a), _mm_set1_epi16(static_cast<int16_t>(255 - s)));
  return glyph_rounded(_mm_add_epi16(over, under));
#else
  return compose_mix_rgb(a, c, static_cast<int32_t>(s)) & 0xFFFFFFu;
#endif
}

uint32_t glyph_multiply(uint32_t a, uint32_t b) {
#ifdef QOR_GLYPH_X86
  return glyph_rounded(_mm_mullo_epi16(glyph_lanes(a), glyph_lanes(b)));
#else
  return compose_colour_multiply(a, b);
#endif
}

// A glyph's samples at the phases of the destination grid: the pack answers a sample by the glyph's
// font and character, the position in it and the scale alone, and every destination pixel of one
// phase over a copy of the glyph asks the positions every other copy's pixels of that phase ask, so
// within a pass a thread asks each once and keeps the answers in a small picture per glyph and phase
// (the glyph and the pixels around it), filled as they are asked. Positions beyond the picture, and
// phases beyond the first few of an axis, are asked afresh.
constexpr int32_t kGlyphPhasesMax = 4;      // fractions of an axis kept
constexpr int32_t kGlyphPhases = kGlyphPhasesMax * kGlyphPhasesMax;
constexpr int32_t kGlyphBlocksMax = 1024;   // a thread's pictures at most
constexpr int32_t kGlyphKeys = 1 << 14;     // font and character
// An entry not asked yet holds this value; one asked whose sample is this value too is told apart by
// its known bit, which is read only then.
constexpr uint32_t kGlyphUnasked = 0x00FACADEu;
struct GlyphBlock {
  uint32_t sample[kGlyphPictureSide * kGlyphPictureSide];  // 0 where the pack served none
  uint64_t known[kGlyphPictureSide * kGlyphPictureSide / 64];
  uint64_t served[kGlyphPictureSide * kGlyphPictureSide / 64];
};
struct GlyphOfEpoch {
  uint32_t epoch = 0, first = 0;  // the epoch it was last listed in and where its slots start
};
struct GlyphPictures {
  // What the pictures were asked under: a new pass, record, pack or scale starts a new epoch, which
  // no kept picture answers for.
  uint64_t pass = 0, record = 0;
  const PackState* pack = nullptr;
  double scale = 0;
  uint32_t epoch = 0;
  uint32_t fractions_x[kGlyphPhasesMax]{}, fractions_y[kGlyphPhasesMax]{};
  int32_t count_x = 0, count_y = 0;
  std::vector<GlyphOfEpoch> glyphs;  // by glyph key
  std::vector<int32_t> slots;        // kGlyphPhases a glyph: its block + 1, 0 none yet
  std::vector<GlyphBlock> blocks;
  int32_t block_count = 0;
};
thread_local GlyphPictures glyph_pictures;

// The phase of a pixel's destination grid, fixed for the pixel's asks.
struct GlyphPhase {
  int32_t index;  // -1: nothing is kept (outside a compose's pass, or a phase beyond those kept)
  uint32_t epoch;
  const PackState* pack;
  const ComposePixel* pixel;
};

int32_t glyph_phase_of(uint32_t* fractions, int32_t* count, uint32_t f) {
  for (int32_t i = 0; i < *count; ++i)
    if (fractions[i] == f) return i;
  if (*count == kGlyphPhasesMax) return -1;
  fractions[*count] = f;
  return (*count)++;
}

GlyphPhase glyph_phase_new(const PackState* pack, const ComposePixel* c, uint64_t pass, uint64_t record) {
  GlyphPictures& g = glyph_pictures;
  if (g.pass != pass || g.record != record || g.pack != pack || g.scale != c->scale_x || g.epoch == 0) {
    g.pass = pass;
    g.record = record;
    g.pack = pack;
    g.scale = c->scale_x;
    if (++g.epoch == 0) {
      // The epochs wrapped: the glyphs' marks of the oldest ones might be taken for the new one.
      std::fill(g.glyphs.begin(), g.glyphs.end(), GlyphOfEpoch{});
      g.epoch = 1;
    }
    g.count_x = g.count_y = 0;
    g.slots.clear();
    g.block_count = 0;
  }
  const int32_t jx = glyph_phase_of(g.fractions_x, &g.count_x, c->fraction_x);
  const int32_t jy = glyph_phase_of(g.fractions_y, &g.count_y, c->fraction_y);
  return GlyphPhase{jx >= 0 && jy >= 0 ? jy * kGlyphPhasesMax + jx : -1, g.epoch, pack, c};
}

// Mostly a phase of the epoch in force, found among the few fractions of each axis.
inline GlyphPhase glyph_phase(const PackState* pack, const ComposePixel* c) {
  const uint64_t pass = compose_layer_pass();
  if (pass == 0) return GlyphPhase{-1, 0, pack, c};
  const GlyphPictures& g = glyph_pictures;
  const uint64_t record = compose_self().serial;
  if (g.pass == pass && g.record == record && g.pack == pack && g.scale == c->scale_x && g.epoch != 0) {
    int32_t jx = 0, jy = 0;
    while (jx < g.count_x && g.fractions_x[jx] != c->fraction_x) ++jx;
    while (jy < g.count_y && g.fractions_y[jy] != c->fraction_y) ++jy;
    if (jx < g.count_x && jy < g.count_y) return GlyphPhase{jy * kGlyphPhasesMax + jx, g.epoch, pack, c};
  }
  return glyph_phase_new(pack, c, pass, record);
}

int32_t glyph_ask(const GlyphPhase& p, uint32_t tag, int32_t ix, int32_t iy, uint32_t* out) {
  const ComposePixel* c = p.pixel;
  return pack_routines.text_runs(p.pack, tag, ix + c->fraction_x / 65536.0, iy + c->fraction_y / 65536.0, c->scale_x,
                                 out);
}

// Where the glyph of `tag` lists its pictures in the epoch in force, listed now if it is new to it.
uint32_t glyph_pictures_of(uint32_t tag) {
  GlyphPictures& g = glyph_pictures;
  if (g.glyphs.empty()) g.glyphs.resize(kGlyphKeys);
  GlyphOfEpoch& glyph = g.glyphs[(tag & kGlyphSameGlyph) >> 11];
  if (glyph.epoch != g.epoch) {
    glyph.epoch = g.epoch;
    glyph.first = static_cast<uint32_t>(g.slots.size());
    g.slots.resize(g.slots.size() + kGlyphPhases, 0);
  }
  return glyph.first;
}

// A new picture in the slot, null where no more are kept.
GlyphBlock* glyph_block_new(int32_t& slot) {
  GlyphPictures& g = glyph_pictures;
  if (g.block_count == kGlyphBlocksMax) return nullptr;
  if (g.block_count == static_cast<int32_t>(g.blocks.size())) g.blocks.resize(g.blocks.size() + 64);
  GlyphBlock& fresh = g.blocks[static_cast<size_t>(g.block_count)];
  std::fill(std::begin(fresh.sample), std::end(fresh.sample), kGlyphUnasked);
  std::memset(fresh.known, 0, sizeof fresh.known);
  slot = ++g.block_count;
  return &fresh;
}

// The glyph's picture at the phase from where the glyph lists its pictures, made now if it is new;
// null where no more are kept.
inline GlyphBlock* glyph_block_at(const GlyphPhase& p, uint32_t pictures) {
  GlyphPictures& g = glyph_pictures;
  int32_t& slot = g.slots[pictures + static_cast<uint32_t>(p.index)];
  return slot != 0 ? &g.blocks[static_cast<size_t>(slot - 1)] : glyph_block_new(slot);
}

// Whether (ix, iy) lies within the pictures kept for the phase, and its index there.
// A phase found before another pass, record, pack or scale took the pictures names none of theirs.
bool glyph_phase_kept(const GlyphPhase& p) { return p.index >= 0 && p.epoch == glyph_pictures.epoch; }

bool glyph_kept_at(const GlyphPhase& p, int32_t ix, int32_t iy, int32_t* at) {
  if (!glyph_phase_kept(p)) return false;
  *at = glyph_picture_at(ix, iy);
  return *at >= 0;
}

// The block's sample at `at` asked of the pack, or found asked already.
uint32_t glyph_block_ask(const GlyphPhase& p, GlyphBlock& b, int32_t at, uint32_t tag, int32_t ix, int32_t iy) {
  const uint64_t bit = uint64_t{1} << (at & 63);
  if ((b.known[at >> 6] & bit) != 0) return b.sample[at];
  uint32_t sample = 0;
  const int32_t served = glyph_ask(p, tag, ix, iy, &sample);
  if (served == 0) sample = 0;
  b.sample[at] = sample;
  b.served[at >> 6] = served != 0 ? b.served[at >> 6] | bit : b.served[at >> 6] & ~bit;
  b.known[at >> 6] |= bit;
  return sample;
}

// The block's sample at `at`, asked of the pack the first time.
inline uint32_t glyph_block_sample(const GlyphPhase& p, GlyphBlock& b, int32_t at, uint32_t tag, int32_t ix,
                                   int32_t iy) {
  const uint32_t kept = b.sample[at];
  return kept != kGlyphUnasked ? kept : glyph_block_ask(p, b, at, tag, ix, iy);
}

// The pack's sample of the memo's glyph `at` at (ix, iy) + the phase's fractions, 0 where it serves
// none: what the glyphs over a pixel take, where a sample not served draws as one of no coverage.
// (ix, iy) is the memo's pixel in the glyph, which the list found in its pictures already.
inline __attribute__((always_inline)) uint32_t glyph_coverage(const GlyphPhase& p, GlyphMemo& m, int32_t candidate,
                                                              int32_t ix, int32_t iy) {
  const uint32_t tag = m.list[candidate].tag;
  const int32_t at = m.list[candidate].picture_at;
  if (at >= 0 && glyph_phase_kept(p)) {
    if (m.pictures_epoch != p.epoch) {
      for (int32_t i = 0; i < m.count; ++i) m.list[i].pictures = glyph_pictures_of(m.list[i].tag);
      m.pictures_epoch = p.epoch;
    }
    GlyphBlock* b = glyph_block_at(p, m.list[candidate].pictures);
    if (b != nullptr) return glyph_block_sample(p, *b, at, tag, ix, iy);
  }
  uint32_t sample = 0;
  return glyph_ask(p, tag, ix, iy, &sample) != 0 ? sample : 0;
}

// The pack's sample of the glyph tag the memo's pixel shows, at its place in the glyph + the phase's
// fractions, and whether the pack served it (its answer).
int32_t glyph_own_sample(const GlyphPhase& p, GlyphMemo& m, uint32_t tag, uint32_t* out) {
  const int32_t ix = compose_tag_glyph_x(tag), iy = compose_tag_glyph_y(tag);
  int32_t at = 0;
  if (glyph_kept_at(p, ix, iy, &at)) {
    if (m.own_epoch != p.epoch || m.own_tag != tag) {
      m.own_pictures = glyph_pictures_of(tag);
      m.own_tag = tag;
      m.own_epoch = p.epoch;
    }
    GlyphBlock* b = glyph_block_at(p, m.own_pictures);
    if (b != nullptr) {
      *out = glyph_block_sample(p, *b, at, tag, ix, iy);
      return (b->served[at >> 6] & uint64_t{1} << (at & 63)) != 0 ? 1 : 0;
    }
  }
  return glyph_ask(p, tag, ix, iy, out);
}

// `known` is the sample the pixel's own glyph tag gave at the pixel, asked for already (0 when none
// was): the same question is not asked twice. The pixel's phase, found for that ask, is found once.
struct GlyphKnown {
  uint32_t tag = 0, sample = 0;
  GlyphPhase phase{-2, 0, nullptr, nullptr};  // index -2: not found yet
};

// Inline where a pixel's glyphs are drawn over the colour behind it, the call of most pixels.
// `noted`: the list's palette notes are given to the pixel already.
inline __attribute__((always_inline)) int32_t glyph_effects_inline(const PackState* pack, const ComposePixel* c,
                                                                  GlyphMemo& m, uint32_t a, int32_t k,
                                                                  const GlyphKnown& known, uint32_t* out,
                                                                  bool noted = false) {
  if (m.listed == 0) glyph_memo_list(pack, c, &m);
  const int32_t n = m.count;
  if (n == 0) {
    *out = a;
    return 0;
  }
  if (!noted) glyph_memo_notes(m);
  if (m.ordered == 0 || m.ordered_behind != a || m.ordered_kind != k) glyph_memo_order(pack, m, a, k);
  GlyphPhase phase = known.phase;
  int32_t drew = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t at = m.order[i];
    const GlyphMemoCandidate& g = m.list[at];
    uint32_t sample = 0;
    const bool asked = known.tag != 0 && g.tag == known.tag && g.at_tag != 0;
    if (asked) {
      sample = known.sample;
    } else {
      if (phase.index == -2) phase = glyph_phase(pack, c);
      sample = glyph_coverage(phase, m, at, c->game_x - g.origin_x, c->game_y - g.origin_y);
    }
    const uint32_t s = sample >> 24;
    if (s == 0) continue;
    // A white sample takes the ink as it is and a whole coverage the colour as it is: both are what
    // the rounded sums give there, and most of a glyph's samples are one or the other.
    const uint32_t rgb = sample & 0xFFFFFFu;
    const uint32_t colour = g.own != 0 ? rgb : rgb == 0xFFFFFFu ? m.ink[at] & 0xFFFFFFu : glyph_multiply(sample, m.ink[at]);
    a = s == 255 ? colour : glyph_over(a, colour, s);
    drew = 1;
  }
  *out = a;
  return drew;
}

int32_t glyph_effects(const PackState* pack, const ComposePixel* c, GlyphMemo& m, uint32_t a, int32_t k,
                      const GlyphKnown& known, uint32_t* out) {
  return glyph_effects_inline(pack, c, m, a, k, known, out);
}

}  // namespace

int32_t compose_glyph_effects(const PackState* pack, const ComposePixel* c, uint32_t a, int32_t k, uint32_t* out) {
  GlyphMemo here;
  return glyph_effects_inline(pack, c, glyph_memo_at(pack, c, &here), a, k, GlyphKnown{}, out);
}

namespace {

// A further destination pixel of a game pixel whose colour behind is its palette entry, off any
// panel, with its own sample in a picture of the epoch that sample was first found in: what the
// general way asks of the pictures, phases and memo is found already, and only the phase's fractions
// and the picture's entry are looked up. False where the general way must run.
inline __attribute__((always_inline)) bool glyph_pixel_lean(const PackState* pack, uint32_t tag, const ComposePixel* c,
                                                           GlyphMemo& m, uint32_t* colour) {
  const GlyphPictures& g = glyph_pictures;
  // An epoch names the pass, record, pack and scale its pictures were asked under; the memo's pass,
  // record and pack are the pixel's.
  if (m.lean_tag != tag || m.own_tag != tag || m.own_epoch != g.epoch || g.scale != c->scale_x) return false;
  int32_t jx = 0, jy = 0;
  while (jx < g.count_x && g.fractions_x[jx] != c->fraction_x) ++jx;
  while (jy < g.count_y && g.fractions_y[jy] != c->fraction_y) ++jy;
  if (jx == g.count_x || jy == g.count_y) return false;
  const int32_t index = jy * kGlyphPhasesMax + jx;
  const int32_t slot = g.slots[m.own_pictures + static_cast<uint32_t>(index)];
  if (slot == 0) return false;
  const GlyphBlock& b = g.blocks[static_cast<size_t>(slot - 1)];
  const int32_t at = m.lean_at;
  const uint32_t sample = b.sample[at];
  if (sample == kGlyphUnasked || (b.served[at >> 6] >> (at & 63) & 1) == 0) return false;
  // Most pixels come here with nothing noted: the notes they make are those found once.
  ComposeThreadState& st = compose_thread();
  const bool fresh = st.pixel_palette_dep == 0 && st.pixel_palette_groups == 0;
  if (fresh) {
    glyph_notes_set(st, m.lean_notes);
  } else {
    compose_note_palette_use(m.behind_entry);
  }
  const GlyphKnown known{tag, sample, GlyphPhase{index, g.epoch, pack, c}};
  glyph_effects_inline(pack, c, m, m.behind, m.behind_kind, known, colour, fresh);
  return true;
}

}  // namespace

int32_t compose_glyph_pixel(const PackState* pack, uint32_t tag, const ComposePixel* c, uint32_t* colour) {
  if (pack == nullptr) return 0;
  GlyphMemo here;
  GlyphMemo& m = glyph_memo_at(pack, c, &here);
  if (glyph_pixel_lean(pack, tag, c, m, colour)) return 1;
  uint32_t sample = 0;
  const GlyphPhase phase = glyph_phase(pack, c);
  if (glyph_own_sample(phase, m, tag, &sample) == 0) return 0;
  const GlyphKnown known{tag, sample, phase};
  if (glyph_memo_panel(m) != 0) {
    ComposePixel copy = *c;
    copy.tint = 0;
    int32_t drawn = 0, mode = 0;
    const uint32_t m_colour = compose_tag_colour(pack, kGlyphPanelTag, &copy, &drawn, &mode);
    if (drawn == 0) return 0;
    const uint32_t under = compose_blend(m_colour, c->game_colour, mode);
    glyph_effects(pack, c, m, under, 4, known, colour);
    return 1;
  }
  if (m.behind_state == 0) glyph_memo_behind(pack, m);
  if (m.behind_state == 1) {
    // A palette entry behind the text leaves the pixel as still as it was.
    compose_note_palette_use(m.behind_entry);
    glyph_effects(pack, c, m, m.behind, m.behind_kind, known, colour);
    int32_t at = 0;
    if (m.pass != 0 && m.own_tag == tag && m.own_epoch == phase.epoch && phase.epoch == glyph_pictures.epoch &&
        glyph_kept_at(phase, compose_tag_glyph_x(tag), compose_tag_glyph_y(tag), &at)) {
      m.lean_tag = tag;
      m.lean_at = at;
      // The notes the lean way makes, made here from a state that noted none.
      ComposeThreadState& st = compose_thread();
      const GlyphNotes kept = glyph_notes_aside(st);
      compose_note_palette_use(m.behind_entry);
      if (m.count > 0) glyph_memo_notes(m);
      m.lean_notes = glyph_notes_back(st, kept);
    }
    return 1;
  }
  ComposeThreadState& st = compose_thread();
  const int32_t animated = st.pixel_animated, varying = st.pixel_time_varying;
  int32_t kind = 0;
  const uint32_t behind = glyph_background_at(pack, c, c->game_colour, glyph_memo_search_end(m), &kind);
  const int32_t found_animated = st.pixel_animated, found_varying = st.pixel_time_varying;
  if ((found_animated != animated || found_varying != varying) && kind != 4 && kind != 5) {
    st.pixel_animated = animated;
    st.pixel_time_varying = varying;
    uint32_t over_black = 0, over_white = 0;
    glyph_effects(pack, c, m, 0, kind, known, &over_black);
    glyph_effects(pack, c, m, 0xFFFFFFu, kind, known, &over_white);
    // The glyphs cover the pixel whatever lies behind: it stays reusable.
    if (over_black == over_white) {
      *colour = over_black;
      return 1;
    }
    st.pixel_animated = found_animated;
    st.pixel_time_varying = found_varying;
  }
  glyph_effects(pack, c, m, behind, kind, known, colour);
  return 1;
}
