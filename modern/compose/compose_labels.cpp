// City name labels. A label's bitmap spans 150 world pixels on each side of its square's centre and
// the 24 rows that start one square below the square's top; it is drawn again only when the name
// for its square changes. The game's screen is related to the world through the zoom view; where
// the game itself shows a name, that label is hidden for the compose.
#include "modern/compose/compose_labels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/host_api.h"
#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_colour.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_reuse.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_tag.h"
#include "modern/compose/compose_terrain.h"
#include "modern/compose/compose_terrain_pixel.h"
#include "modern/compose/compose_zoom_entries.h"
#include "modern/pack/pack_routines.h"
#include "zoom/zoom_routines.h"

namespace {

constexpr int32_t kLabelWorldWidth = 2560;
constexpr int32_t kLabelCentre = 134;  // bitmap column of the square's left edge: 150 - 16
constexpr int32_t kLabelSearch = 6;    // squares searched on each side

struct LabelColours {
  bool valid;
  ZoomLabelColours c;
};

// The snapshot's label colours, when the snapshot is valid and gives them.
LabelColours label_colours() {
  LabelColours out{};
  const WorldSnapshot* s = zoom_routines.world_copy();
  if (s == nullptr || s->generation == 0) return out;
  out.valid = zoom_routines.zoom_label_colours(s, &out.c) != 0;
  return out;
}

uint8_t label_text_colour(const ZoomLabelColours& c) { return c.map[static_cast<uint8_t>(c.text_index)]; }

// C++ division truncates towards zero, so both helpers correct negative values: label_mod(-32,
// 2560) is 2528, and label_floor_div(-1, 32) is -1 where a plain division gives 0. Points west of
// the map's seam depend on this.
int32_t label_mod(int32_t a, int32_t m) { return ((a % m) + m) % m; }
int32_t label_floor_div(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

uint32_t label_palette(uint8_t index) {
  const uint8_t* p = &compose_self().mirror_palette[index * 3];
  return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}

// The bitmap position of a world point for the label of a square.
void label_position(int32_t label, int32_t wx, int32_t wy, int32_t* bx, int32_t* by) {
  // A label index is its column times kComposeMapRows plus its row. The bitmap column is wrapped
  // so that a label at the seam continues on the other side: for column 79 and wx 10 the sum 10 -
  // 2528 + 134 = -2384 becomes 176. The column may exceed the bitmap's width and the row may be
  // negative, so callers check the bounds.
  const int32_t sx = label / kComposeMapRows, sy = label % kComposeMapRows;
  *bx = label_mod(wx - sx * 32 + kLabelCentre, kLabelWorldWidth);
  *by = wy - sy * 32 - 32;
}

bool label_drawable(int32_t label) {
  // A label built from an empty name keeps its allocation with a zero first byte, so a null test
  // alone would not be enough.
  const CityLabel* b = compose_self().labels[label];
  return b != nullptr && b->name[0] != 0;
}

}  // namespace

uint32_t compose_nation_label_colour(int32_t owner) {
  const LabelColours lc = label_colours();
  const uint8_t index = lc.valid ? lc.c.nation[owner & 7] : 0;
  // Noted even when the colours are not valid, since the result then follows palette entry 0.
  compose_note_palette_use(index);
  const uint32_t c = label_palette(index);
  const uint32_t e = compose_luminance(c);
  if (e >= 112) return c;
  // f is the share of white out of 255 that lifts the luminance to about 112. Black gives 28814 /
  // 255 = 112, so each channel becomes 112; at luminance 111 f is only 2. The early return above
  // also keeps this unsigned subtraction from going below zero.
  const uint32_t f = (28814 - 256 * e) / (255 - e);
  uint32_t out = 0;
  for (int32_t shift = 0; shift <= 16; shift += 8)
    out |= (((255 - f) * (c >> shift & 0xFF) + f * 255 + 127) / 255) << shift;
  return out;
}

void compose_label_bitmap_build(int32_t label, const char* name) {
  if (label < 0 || label >= kComposeMapSquares || name == nullptr) return;
  const LabelColours lc = label_colours();
  if (!lc.valid || zoom_routines.zoom_monochrome() != 0) return;
  CityLabel*& b = compose_self().labels[label];
  // At most 32 bytes are compared, as many as are kept, so a longer name with the same first 32
  // bytes counts as unchanged. An empty name goes on and clears the bitmap, after which
  // label_drawable refuses the label.
  if (b != nullptr && name[0] != 0 && std::strncmp(b->name, name, sizeof b->name) == 0) return;
  // b is a reference into the label table, so this fills the slot itself, and later names for the
  // square reuse the allocation.
  if (b == nullptr) b = static_cast<CityLabel*>(host_calloc(sizeof(CityLabel)));
  std::memset(b->name, 0, sizeof b->name);
  std::memcpy(b->name, name, strnlen(name, sizeof b->name));  // a longer name fills it: `zero` ends it
  b->zero = 0;
  const uint8_t text = label_text_colour(lc.c);
  // The fill has to be told apart from text and shadow, which compose_label_pixel recognises by
  // value. With text 20 and map[0] 21 it becomes 22.
  b->background = static_cast<uint8_t>(text + 1 == lc.c.map[0] ? text + 2 : text + 1);
  std::memset(b->pixels, b->background, sizeof b->pixels);
  std::memset(b->tags, 0, sizeof b->tags);
  std::memset(b->near, 0, sizeof b->near);
  // The painter takes a zero-terminated name; the kept one may fill all 32 bytes.
  char text_name[sizeof b->name + 1];
  std::memcpy(text_name, b->name, sizeof b->name);
  text_name[sizeof b->name] = 0;
  const ZoomPort port{b->pixels, kLabelWidth, kLabelWidth, kLabelRows};
  zoom_routines.zoom_label_text(text_name, 0, 0, &port, b->tags);
  for (int32_t y = 0; y < kLabelRows; ++y)
    for (int32_t x = 0; x < kLabelWidth; ++x) {
      // Marks the same 3 x 3 surroundings that compose_label_draw searches for glyphs, so a zero
      // in near lets the callers skip a pixel without looking at its neighbours' tags.
      if (compose_tag_kind(b->tags[y * kLabelWidth + x]) != 3) continue;
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
          const int32_t nx = x + dx, ny = y + dy;
          if (nx >= 0 && ny >= 0 && nx < kLabelWidth && ny < kLabelRows) b->near[ny * kLabelWidth + nx] = 1;
        }
    }
}

void compose_labels_free() {
  for (CityLabel*& b : compose_self().labels) {
    host_free(b);
    // A null slot makes the readers pass over the label and lets compose_label_bitmap_build
    // allocate it again.
    b = nullptr;
  }
}

int32_t compose_screen_to_world(int32_t x, int32_t y, int32_t* wx, int32_t* wy) {
  const ZoomView* z = zoom_routines.zoom_view();
  if (z == nullptr || z->exists == 0 || z->suspended != 0) return 0;
  if (x < z->picture_x || y < z->picture_y || x >= z->picture_x + z->picture_w || y >= z->picture_y + z->picture_h)
    return 0;
  if (zoom_routines.zoom_point_in_layer(x, y) == 0) return 0;
  // With origin_x 500 and picture_x 10, screen column 110 is world column 600. The value is not
  // wrapped at the seam; the label functions do that. The outputs are written only on success.
  const int32_t px = z->origin_x + x - z->picture_x, py = z->origin_y + y - z->picture_y;
  if (zoom_routines.zoom_point_in_view(px, py) == 0) return 0;
  *wx = px;
  *wy = py;
  return 1;
}

int32_t compose_label_row_has(int32_t wy) {
  ComposeRecord& rec = compose_self();
  if (rec.city_slots == nullptr || rec.city_count == 0) return 0;
  const int32_t r = wy - 32;
  // A label lies one square below its city's row, hence the 32: wy 100 gives r 68 and row 2. The
  // test for r >= 0 must come first, as -1 / 32 is 0 and would ask row 0.
  return r >= 0 && r < 1600 && rec.city_rows[r / 32] != 0 ? 1 : 0;
}

int32_t compose_label_at_world(int32_t wx, int32_t wy) {
  ComposeRecord& rec = compose_self();
  if (rec.city_slots == nullptr || rec.city_count == 0 || wy < 32 || wy >= 1632) return -1;
  const int32_t r = (wy - 32) / 32, c = label_floor_div(wx, 32);
  int32_t best = -1, best_o = 0;
  for (int32_t i = -kLabelSearch; i <= kLabelSearch; ++i) {
    // Only the table index is wrapped. The distance below uses the unwrapped column c + i, so a
    // city across the seam is measured as the near neighbour it is.
    const int32_t index = label_mod(c + i, kComposeMapColumns) * kComposeMapRows + r;
    const CitySlot& s = rec.city_slots[index];
    if ((s.owner & 0x80) != 0 || s.name_width <= 0) continue;
    // m counts from the top of the city's square and lies between 32 and 63, the same measure as
    // name_y. The tests allow one more row above and below the name and two more pixels at each
    // side.
    const int32_t m = wy - r * 32;
    if (m < s.name_y - 1 || m > s.name_y + s.name_height) continue;
    const int32_t o = std::abs(wx - (c + i) * 32 - 16);
    if (o > s.name_width / 2 + 2) continue;
    // Where names overlap, the one whose centre is nearest wins; at equal distance the western one
    // stays, since the search runs from west to east.
    if (best < 0 || o < best_o) {
      best = index;
      best_o = o;
    }
  }
  return best;
}

int32_t compose_label_owner_at_world(int32_t wx, int32_t wy) {
  const int32_t label = compose_label_at_world(wx, wy);
  return label < 0 ? -1 : compose_self().city_slots[label].owner;
}

int32_t compose_is_label_colour(int32_t index) {
  const LabelColours lc = label_colours();
  if (!lc.valid || lc.c.text_index == lc.c.transparent) return 0;
  // Both the text index itself and the index it maps to count as label text.
  return index == lc.c.text_index || index == label_text_colour(lc.c) ? 1 : 0;
}

int32_t compose_label_colour_at_screen(int32_t x, int32_t y, int32_t index, uint32_t* colour) {
  // No point lies on a label without cities: the world's label colours are not worth asking for.
  const ComposeRecord& rec = compose_self();
  if (rec.city_slots == nullptr || rec.city_count == 0) return 0;
  if (compose_is_label_colour(index) == 0) return 0;
  int32_t wx = 0, wy = 0;
  if (compose_screen_to_world(x, y, &wx, &wy) == 0) return 0;
  const int32_t owner = compose_label_owner_at_world(wx, wy);
  if (owner < 0) return 0;
  *colour = compose_nation_label_colour(owner);
  return 1;
}

void compose_label_occlusion() {
  ComposeRecord& rec = compose_self();
  // Cleared before the early return, so without cities, mirror tags or a usable view no label is
  // hidden and labels_active stays 0, which makes compose_label_lookup answer 0 at once.
  std::memset(rec.label_hidden, 0, sizeof rec.label_hidden);
  rec.labels_active = 0;
  const ZoomView* z = zoom_routines.zoom_view();
  if (rec.city_slots == nullptr || rec.city_count == 0 || rec.mirror_tags == nullptr || z == nullptr ||
      z->exists == 0 || z->suspended != 0)
    return;
  for (int32_t label = 0; label < kComposeMapSquares; ++label) {
    const CitySlot& s = rec.city_slots[label];
    if ((s.owner & 0x80) != 0 || s.name_width <= 0) continue;
    const int32_t sx = label / kComposeMapRows, sy = label % kComposeMapRows;
    const int32_t x0 = sx * 32 + 16 - s.name_width / 2, x1 = sx * 32 + 16 + s.name_width / 2;
    bool shown = false;
    for (int32_t copy = -1; copy <= 1 && !shown; ++copy) {
      for (int32_t wy = sy * 32 + s.name_y; wy < sy * 32 + s.name_y + s.name_height && !shown; ++wy) {
        // The label is tried one world width to either side as well, because the view may reach
        // across the seam. For column 0 and a name 60 wide the span -14 to 46 is also tried as
        // 2546 to 2606.
        for (int32_t wx = x0 + copy * kLabelWorldWidth; wx <= x1 + copy * kLabelWorldWidth && !shown; ++wx) {
          if (wx < z->origin_x || wy < z->origin_y || wx >= z->origin_x + z->width || wy >= z->origin_y + z->height)
            continue;
          const int32_t x = z->picture_x + wx - z->origin_x, y = z->picture_y + wy - z->origin_y;
          if (x < 0 || y < 0 || x >= rec.mirror_width || y >= rec.mirror_height) continue;
          const int64_t at = int64_t{y} * rec.mirror_width + x;
          // One glyph pixel in a label colour is enough to hide the whole label. Both tests are
          // needed, as other text on the screen carries glyph tags too.
          if (compose_tag_kind(rec.mirror_tags[at]) == 3 && compose_is_label_colour(rec.mirror_pixels[at]) != 0)
            shown = true;
        }
      }
    }
    if (shown) rec.label_hidden[label] = 1;
  }
  for (int32_t label = 0; label < kComposeMapSquares && rec.labels_active == 0; ++label) {
    const CitySlot& s = rec.city_slots[label];
    // Only labels that already have a bitmap count, so bitmaps must be built before this pass for
    // it to switch the lookup on.
    if ((s.owner & 0x80) == 0 && s.name_width > 0 && rec.label_hidden[label] == 0 && rec.labels[label] != nullptr)
      rec.labels_active = 1;
  }
}

int32_t compose_label_lookup(int32_t x, int32_t y, uint32_t tag, int32_t* label, int32_t* bx, int32_t* by) {
  ComposeRecord& rec = compose_self();
  const uint32_t kind = compose_tag_kind(tag);
  // Only pixels tagged as a picture or a record can be covered by a label; the game's own glyphs,
  // kind 3, are left alone.
  if (rec.labels_active == 0 || (kind != 1 && kind != 2)) return 0;
  int32_t wx = 0, wy = 0;
  if (compose_screen_to_world(x, y, &wx, &wy) == 0 || compose_label_row_has(wy) == 0) return 0;
  const int32_t l = compose_label_at_world(wx, wy);
  if (l < 0 || rec.label_hidden[l] != 0 || !label_drawable(l)) return 0;
  int32_t px = 0, py = 0;
  label_position(l, wx, wy, &px, &py);
  if (px < 0 || px >= kLabelWidth || py < 0 || py >= kLabelRows) return 0;
  // The hit above came from the name's measured box with a margin. This narrows it to pixels that
  // a glyph touches or borders, and the outputs are set only after it passes.
  if (rec.labels[l]->near[py * kLabelWidth + px] == 0) return 0;
  *label = l;
  *bx = px;
  *by = py;
  return 1;
}

uint32_t compose_label_draw(const PackState* pack, int32_t label, int32_t bx, int32_t by, uint32_t sub_x,
                            uint32_t sub_y, double scale, uint32_t colour) {
  ComposeRecord& rec = compose_self();
  const CityLabel* b = label >= 0 && label < kComposeMapSquares ? rec.labels[label] : nullptr;
  if (b == nullptr || pack == nullptr || pack->glyph_font_count <= 0) return colour;
  const LabelColours lc = label_colours();
  const uint8_t text = lc.valid ? label_text_colour(lc.c) : 0;
  struct Candidate {
    uint32_t tag;
    int32_t ox, oy;
    uint32_t colour;
  };
  // The pixel itself comes first, then its neighbours, since the pack's glyph shapes may reach
  // beyond the game's pixels.
  static constexpr int32_t kOrder[9][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  Candidate list[9];
  int32_t n = 0;
  for (const auto& d : kOrder) {
    const int32_t x = bx + d[0], y = by + d[1];
    if (x < 0 || y < 0 || x >= kLabelWidth || y >= kLabelRows) continue;
    const uint32_t t = b->tags[y * kLabelWidth + x];
    if (compose_tag_kind(t) != 3) continue;
    const int32_t ox = x - compose_tag_glyph_x(t), oy = y - compose_tag_glyph_y(t);
    bool seen = false;
    // Several of the nine pixels usually belong to one glyph. It is listed once, by its origin and
    // the masked tag bits, since drawing it twice would blend its translucent edges twice.
    for (int32_t i = 0; i < n && !seen; ++i)
      seen = list[i].ox == ox && list[i].oy == oy && (list[i].tag & 0x01FFF800u) == (t & 0x01FFF800u);
    if (seen) continue;
    const uint32_t c = b->pixels[y * kLabelWidth + x] == text
                           ? compose_nation_label_colour(
                                 rec.city_slots != nullptr ? rec.city_slots[label].owner : 0)
                           : 0;
    list[n++] = Candidate{t, ox, oy, c};
  }
  // Darker colours are drawn first, so the black shadow stays beneath the text; the stable sort
  // keeps the search order between equal ones.
  std::stable_sort(list, list + n, [](const Candidate& a, const Candidate& c) {
    return compose_luminance(a.colour) < compose_luminance(c.colour);
  });
  uint32_t f = colour;
  for (int32_t i = 0; i < n; ++i) {
    uint32_t sample = 0;
    // The position is taken within the glyph and includes the fraction of the game pixel: bx 40,
    // origin 37 and sub_x 32768 give 3.5.
    if (pack_routines.text_runs(pack, list[i].tag, bx - list[i].ox + sub_x / 65536.0, by - list[i].oy + sub_y / 65536.0,
                                scale, &sample) == 0)
      continue;
    const uint32_t s = sample >> 24;
    if (s == 0) continue;
    const uint32_t c = compose_colour_multiply(list[i].colour, sample);
    f = compose_mix_rgb(f, c, static_cast<int32_t>(s));
  }
  return f;
}

int32_t compose_label_pixel(int32_t wx, int32_t wy, int32_t label, uint32_t* colour) {
  ComposeRecord& rec = compose_self();
  if (label < 0 || label >= kComposeMapSquares || rec.labels[label] == nullptr) return 0;
  int32_t bx = 0, by = 0;
  label_position(label, wx, wy, &bx, &by);
  // bx needs no test for negative values, because label_position wraps it into 0 to 2559.
  if (bx >= kLabelWidth || by < 0 || by >= kLabelRows) return 0;
  const LabelColours lc = label_colours();
  if (!lc.valid) return 0;
  const uint8_t p = rec.labels[label]->pixels[by * kLabelWidth + bx];
  if (p == label_text_colour(lc.c)) {
    *colour = compose_nation_label_colour(rec.city_slots != nullptr ? rec.city_slots[label].owner : 0);
    return 1;
  }
  if (p == lc.c.map[0]) {
    *colour = 0;
    return 1;
  }
  return 0;
}

int32_t compose_zoom_labels(int64_t x, int64_t y, uint32_t fx, uint32_t fy, double scale, int32_t out_x,
                            int32_t out_y, const ComposeTagReader* reader, uint32_t* colour) {
  ComposeRecord& rec = compose_self();
  const PackState* pack = pack_routines.get();
  if (compose_is_on() == 0 || pack == nullptr || pack->glyph_font_count <= 0) return 0;
  if (pack->asset_count <= 0 && (pack->terrain_sheet < 0 || rec.squares_valid == 0)) return 0;
  const LabelColours lc = label_colours();
  if (!lc.valid || zoom_routines.zoom_monochrome() != 0) return 0;
  if (y < 32 || y >= 1632 || compose_label_row_has(static_cast<int32_t>(y)) == 0) return 0;
  const int32_t r = static_cast<int32_t>(y - 32) / 32, m = static_cast<int32_t>(y - 32) % 32;
  // The label fills the first 24 of the 32 rows, so the last 8 rows of the square never show one.
  if (m >= kLabelRows) return 0;
  const int64_t c = compose_floor_div(x, 32);
  if (rec.city_label_cover[r * kComposeMapColumns + static_cast<int32_t>(((c % 80) + 80) % 80)] == 0) return 0;
  const uint8_t text = label_text_colour(lc.c), shadow = lc.c.map[0];
  struct Found {
    int32_t label, bx;
  } found[2 * kLabelSearch + 1];
  int32_t n = 0;
  bool ink = false;  // a text or shadow pixel of some label lies here
  for (int32_t i = -kLabelSearch; i <= kLabelSearch; ++i) {
    const int64_t column = c + i;
    const int32_t label = static_cast<int32_t>(((column % 80) + 80) % 80) * kComposeMapRows + r;
    const CitySlot& s = rec.city_slots[label];
    if ((s.owner & 0x80) != 0 || s.name_width <= 0 || !label_drawable(label)) continue;
    // The column is not wrapped here, so x - column * 32 is the true offset. For x 100 and column
    // 2 this is 100 - 64 + 134 = 170. At six squares to either side the offset falls outside the
    // 300 columns, so the search misses no label.
    const int64_t bx = x - column * 32 + kLabelCentre;
    if (bx < 0 || bx >= kLabelWidth) continue;
    const int32_t at = m * kLabelWidth + static_cast<int32_t>(bx);
    if (rec.labels[label]->near[at] == 0) continue;
    const uint8_t p = rec.labels[label]->pixels[at];
    // Ink means the label's own bitmap has text or shadow here, not just a glyph close by. Only
    // then may what lies beneath be composed afresh.
    if (p == text || p == shadow) ink = true;
    found[n++] = Found{label, static_cast<int32_t>(bx)};
  }
  if (n == 0) return 0;
  uint32_t base = *colour;
  int32_t result = 1;
  // The text and its shadow stand on what the label hides: the window background where the square
  // showed nothing of its own, else the square's terrain with its assets.
  if (ink && compose_city_slot_at(static_cast<int32_t>(x), static_cast<int32_t>(y), nullptr, nullptr, nullptr) ==
                 nullptr) {
    uint32_t tag = 0;
    uint8_t pixel = 0;
    // Reads the bottom row of the square, for y 100 row 127. It lies below the label's 24 rows, so
    // the tag found there is not the label's own.
    const bool read = reader != nullptr && reader->pixel != nullptr &&
                      reader->pixel(reader->context, x, compose_floor_div(y, 32) * 32 + 31, &tag, &pixel) != 0;
    if (read && compose_zoom_background_tag(tag, pixel) != 0) {
      if (compose_zoom_background(out_x, out_y, &base) == 0) base = label_palette(0);
      result = 3;
    } else if (y < 1600 && compose_zoom_square_terrain(pack, x, y, fx, fy, scale, &base) != 0) {
      // The assets are blended over the terrain just composed, so base is both input and output;
      // without a reader the bare terrain remains.
      if (reader != nullptr) compose_zoom_assets(x, y, fx, fy, scale, reader, base, &base);
      result = 2;
    }
  }
  uint32_t f = base;
  // Each label is drawn over the result of the one before, from west to east.
  for (int32_t i = 0; i < n; ++i) f = compose_label_draw(pack, found[i].label, found[i].bx, m, fx, fy, scale, f);
  // Beside the ink, an unchanged colour means that no glyph reached this point and the caller's
  // pixel stands. On ink the result is kept even when no glyph adds to it, because base may
  // already have replaced the game's text or shadow.
  if (!ink && f == *colour) return 0;
  *colour = f;
  return result;
}
