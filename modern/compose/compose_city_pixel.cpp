// City squares at pixel level. The game's own pixels of a city square are replaced as a whole: the
// square's terrain from the pack's cells, the placements over it, and inside the label box the
// glow and letters of the city's name. When the terrain is animated but the layers over it hide it
// whatever it shows, the pixel stays reusable.
#include "modern/compose/compose_city_pixel.h"

#include <algorithm>

#include "modern/compose/compose_cells.h"
#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_colour.h"
#include "modern/compose/compose_labels.h"
#include "modern/compose/compose_lookup.h"
#include "modern/compose/compose_memo.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_place_draw.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_tag.h"
#include "modern/compose/compose_terrain.h"
#include "modern/compose/compose_thread.h"
#include "modern/compose/compose_zoom_squares.h"
#include "modern/pack/pack_routines.h"

namespace {

// Bounds the distinct glyph origins kept for one pixel; the search around it stops once they are
// full.
constexpr int32_t kCityGlowOrigins = 6;
constexpr uint32_t kCityGlowShade = 0x1A1410u;  // (26, 20, 16)

// factor is the number of world pixels per game pixel: 1 through the zoom view, 32/24 in the city
// box. It scales the sampling footprint, and a value of exactly 1 also tells that the pixel did
// not come from the box.
struct CityWorld {
  int32_t wx, wy;
  uint32_t fx, fy;
  double factor;
};

// The world pixel a game pixel shows: through the zoom view first, then the city box.
bool city_world_of(int32_t x, int32_t y, uint32_t fx, uint32_t fy, CityWorld* w) {
  if (compose_screen_to_world(x, y, &w->wx, &w->wy) != 0) {
    w->fx = fx;
    w->fy = fy;
    w->factor = 1;
    return true;
  }
  if (compose_citybox_to_world(x, y, fx, fy, &w->wx, &w->wy, &w->fx, &w->fy) != 0) {
    w->factor = 32.0 / 24.0;
    return true;
  }
  return false;
}

// The box is widened by 2 pixels on each side, the same reach as the search in
// compose_city_label_glow, so a glow can spill past the label's edge. Pixels of the city screen's
// box never count as label pixels.
bool city_in_label_box(const CitySlot* s, const CityWorld& w, int32_t sx, int32_t sy) {
  return w.factor == 1 && s->box_shown != 0 && sx >= s->box_x0 - 2 && sx < s->box_x1 + 2 && sy >= s->box_y0 - 2 &&
         sy < s->box_y1 + 2;
}

// Packs the entry's three bytes with the first one highest, in the same 0xRRGGBB layout as the
// other colours here.
uint32_t city_palette(uint8_t index) {
  const uint8_t* p = &compose_self().mirror_palette[index * 3];
  return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}

// The picture lying on the pixel drawn over a colour; 0 when it draws nothing.
bool city_picture_over(const PackState* pack, uint32_t tag, const ComposePixel* c, bool plane1, uint32_t* colour) {
  if (compose_tag_kind(tag) != 1) return false;
  ComposeThreadState& st = compose_thread();
  // The plane flag is thread state shared with other routines, so it is put back straight after
  // the call, before the early return below can skip it.
  const int32_t saved = st.pixel_plane1;
  st.pixel_plane1 = plane1 ? 1 : 0;
  // The tint is cleared on a copy, which leaves the caller's pixel as it was for later layers.
  ComposePixel copy = *c;
  copy.tint = 0;
  int32_t drawn = 0, mode = 0;
  const uint32_t s = compose_tag_colour(pack, tag, &copy, &drawn, &mode);
  st.pixel_plane1 = saved;
  if (drawn == 0) return false;
  *colour = compose_blend(s, *colour, mode);
  return true;
}

}  // namespace

int32_t compose_city_square_sample(const PackState* pack, int32_t square, int32_t x, int32_t y, uint32_t fx,
                                   uint32_t fy, double footprint_x, double footprint_y, uint32_t* colour) {
  ComposeRecord& rec = compose_self();
  if (rec.squares_valid == 0 || rec.square_keys == nullptr || pack == nullptr || pack->terrain_sheet < 0) return 0;
  uint64_t next = kComposeNever;
  uint32_t c = 0;
  if (compose_terrain_sample(rec.square_keys[square], rec.square_terrain[square], fx / 65536.0 + x, fy / 65536.0 + y,
                             footprint_x, footprint_y, &c, &next) == 0)
    return 0;
  *colour = c & 0xFFFFFFu;
  // An animated sample only raises the thread's flag; whether that matters in the end is decided
  // in compose_city_pixel.
  if (next != kComposeNever) compose_thread().pixel_animated = 1;
  return 1;
}

int32_t compose_city_pixel(const PackState* pack, uint32_t tag, const ComposePixel* c, uint32_t* colour) {
  ComposeRecord& rec = compose_self();
  ComposeThreadState& st = compose_thread();
  // Kept from before the terrain is sampled, so that flags raised by the terrain can be told from
  // those already set for this pixel.
  const int32_t kept_animated = st.pixel_animated, kept_varying = st.pixel_time_varying;
  CityWorld w{};
  if (!city_world_of(c->game_x, c->game_y, c->fraction_x, c->fraction_y, &w)) return 0;
  int32_t sx = 0, sy = 0, square = 0;
  const CitySlot* slot = compose_city_slot_at(w.wx, w.wy, &sx, &sy, &square);
  if (slot == nullptr) return 0;
  const bool in_box = city_in_label_box(slot, w, sx, sy);
  const uint32_t kind = compose_tag_kind(tag);
  if (kind == 2 || kind == 5) return 0;  // left to the later layers
  // Tags of these kinds are taken over only within the label box, where the name has to be
  // redrawn; elsewhere the 0 leaves them to the caller.
  if ((kind == 1 || kind == 3) && !in_box) return 0;
  uint32_t terrain = 0;
  if (compose_city_square_sample(pack, square, sx, sy, w.fx, w.fy, c->scale_x * w.factor, c->scale_y * w.factor,
                                 &terrain) == 0)
    return 0;
  const int32_t terrain_animated = st.pixel_animated, terrain_varying = st.pixel_time_varying;
  // True only if the terrain itself raised a flag. The flags are then withdrawn until it is known
  // whether the terrain can be seen at all.
  const bool postponed = (terrain_animated != 0 && kept_animated == 0) || (terrain_varying != 0 && kept_varying == 0);
  if (postponed) {
    st.pixel_animated = kept_animated;
    st.pixel_time_varying = kept_varying;
  }
  // The layers over a base; the terrain shows through unless they hide any base alike.
  auto layers = [&](uint32_t base) {
    uint32_t out = base;
    compose_place_draw(pack, c, &out, -1, -1, nullptr);
    // For kind 1 the picture is named by the tag itself. For kind 3 the tag belongs to something
    // lying on top, so the picture beneath it is looked up in the auxiliary plane, where a missing
    // plane gives tag 0.
    if (kind == 1) city_picture_over(pack, tag, c, false, &out);
    if (kind == 3) {
      const uint32_t under =
          rec.mirror_tags_aux != nullptr
              ? rec.mirror_tags_aux[int64_t{c->game_y} * rec.mirror_width + c->game_x]
              : 0;
      city_picture_over(pack, under, c, true, &out);
    }
    return out;
  };
  uint32_t result = layers(terrain);
  if (postponed) {
    // Draws the layers over black and over white. Equal results mean the base adds nothing: an
    // opaque layer gives its own colour twice, while a half transparent one gives a dark and a
    // light result. Only in the second case do the terrain's flags come back, joined to any the
    // layers raised.
    const bool hidden = layers(0) == layers(0xFFFFFFu);
    if (!hidden) {
      st.pixel_animated |= terrain_animated;
      st.pixel_time_varying |= terrain_varying;
    }
  }
  // The glow comes last, over terrain and pictures alike, so that the name stays on top.
  if (in_box) result = compose_city_label_glow(pack, c, slot, sx, sy, result);
  *colour = result & 0xFFFFFFu;
  return 1;
}

int32_t compose_city_square_near(int32_t x, int32_t y) {
  const ComposeRecord& rec = compose_self();
  if (rec.city_slots == nullptr || rec.city_count == 0) return 0;
  CityWorld w{};
  // 0x8000 is half a pixel in 16.16, so the question is asked for the pixel's centre.
  if (!city_world_of(x, y, 0x8000, 0x8000, &w)) return 0;
  int32_t sx = 0, sy = 0, square = 0;
  return compose_city_slot_at(w.wx, w.wy, &sx, &sy, &square) != nullptr ? 1 : 0;
}

int32_t compose_city_pixel_at(const PackState* pack, int32_t x, int32_t y, const ComposePixel* c, uint32_t* colour) {
  // Without cities no pixel shows one: where it lies in the world is not worth asking the zoom layer.
  const ComposeRecord& rec = compose_self();
  if (rec.city_slots == nullptr || rec.city_count == 0) return 0;
  // The caller's fraction is only valid for its own pixel; a neighbour is sampled at its centre.
  const bool own = x == c->game_x && y == c->game_y;
  const uint32_t fx = own ? c->fraction_x : 0x8000, fy = own ? c->fraction_y : 0x8000;
  CityWorld w{};
  if (!city_world_of(x, y, fx, fy, &w)) return 0;
  int32_t sx = 0, sy = 0, square = 0;
  if (compose_city_slot_at(w.wx, w.wy, &sx, &sy, &square) == nullptr) return 0;
  uint32_t out = 0;
  if (compose_city_square_sample(pack, square, sx, sy, w.fx, w.fy, c->scale_x * w.factor, c->scale_y * w.factor,
                                 &out) == 0)
    return 0;
  ComposeThreadState& st = compose_thread();
  // Drawing the placements writes results about the pixel at (x, y) into the thread's state. They
  // are saved here and restored after the draw, or they would be taken for results of the pixel
  // being composed. An animated flag raised by the terrain sample is kept on purpose of neither
  // list: it is not among the saved values.
  const int32_t places = st.pixel_places_drawn, overlay = st.pixel_overlay_pending;
  const uint32_t sample = st.pixel_place_sample, overlay_colour = st.pixel_overlay_colour;
  const int32_t blend = st.pixel_place_blend, animated = st.pixel_place_animated;
  const ComposeRecolour recolour = st.pixel_recolour;
  ComposePixel moved = *c;
  moved.game_x = x;
  moved.game_y = y;
  moved.fraction_x = fx;
  moved.fraction_y = fy;
  compose_place_draw(pack, &moved, &out, -1, -1, nullptr);
  st.pixel_places_drawn = places;
  st.pixel_overlay_pending = overlay;
  st.pixel_place_sample = sample;
  st.pixel_overlay_colour = overlay_colour;
  st.pixel_place_blend = blend;
  st.pixel_place_animated = animated;
  st.pixel_recolour = recolour;
  *colour = out & 0xFFFFFFu;
  return 1;
}

uint32_t compose_city_label_glow(const PackState* pack, const ComposePixel* c, const CitySlot* slot, int32_t sx,
                                 int32_t sy, uint32_t colour) {
  ComposeRecord& rec = compose_self();
  struct Origin {
    int32_t x, y;
    uint32_t tag;
  } origins[kCityGlowOrigins];
  int32_t n = 0;
  // Looks through the 5 x 5 mirror pixels around this one for dark text pixels inside the label
  // box and notes the origin of each glyph they belong to.
  for (int32_t dy = -2; dy <= 2 && n < kCityGlowOrigins; ++dy)
    for (int32_t dx = -2; dx <= 2 && n < kCityGlowOrigins; ++dx) {
      const int32_t x = c->game_x + dx, y = c->game_y + dy;
      if (x < 0 || y < 0 || x >= rec.mirror_width || y >= rec.mirror_height || rec.mirror_tags == nullptr) continue;
      const int64_t at = int64_t{y} * rec.mirror_width + x;
      const uint32_t t = rec.mirror_tags[at];
      if (compose_tag_kind(t) < 3) continue;
      const int32_t qx = sx + dx, qy = sy + dy;
      if (qx < slot->box_x0 || qx >= slot->box_x1 || qy < slot->box_y0 || qy >= slot->box_y1) continue;
      if (compose_luminance(city_palette(rec.mirror_pixels[at])) > 64) continue;
      // Pixels of one glyph share an origin: x = 110 at glyph column 4 and x = 111 at column 5
      // both give 106. The test for duplicates therefore keeps one entry per glyph.
      const int32_t ox = x - compose_tag_glyph_x(t), oy = y - compose_tag_glyph_y(t);
      bool seen = false;
      for (int32_t i = 0; i < n && !seen; ++i) seen = origins[i].x == ox && origins[i].y == oy;
      if (!seen) origins[n++] = Origin{ox, oy, t};
    }
  uint32_t h = 0, g = 0;
  // Samples each glyph at the pixel and its eight neighbours. The centre's strongest top byte goes
  // to h, the letter itself, and the neighbours' to g, the glow around it.
  for (int32_t i = 0; i < n; ++i)
    for (int32_t dy = -1; dy <= 1; ++dy)
      for (int32_t dx = -1; dx <= 1; ++dx) {
        uint32_t sample = 0;
        if (pack_routines.text_runs(pack, origins[i].tag, c->game_x + dx - origins[i].x + c->fraction_x / 65536.0,
                                    c->game_y + dy - origins[i].y + c->fraction_y / 65536.0, c->scale_x,
                                    &sample) == 0)
          continue;
        uint32_t& best = dx == 0 && dy == 0 ? h : g;
        best = std::max(best, sample >> 24);
      }
  if (g == 0 && h == 0) return colour;
  // Limits the shadow to 220: g = 255 gives 220 and g = 128 gives 110. The letter is mixed in
  // after the shadow, since the other order would darken it.
  const int32_t t = static_cast<int32_t>(g * 220 / 255);
  const uint32_t shadow = compose_mix_rgb(colour, kCityGlowShade, t);
  return compose_mix_rgb(shadow, compose_nation_label_colour(slot->owner), static_cast<int32_t>(h));
}

int32_t compose_city_over(int32_t wx, int32_t wy, int32_t a, int32_t b, double step, ComposeCityRoutine routine,
                          uint32_t* colour) {
  if (routine == nullptr || compose_self().city_count == 0 ||
      compose_city_slot_at(wx, wy, nullptr, nullptr, nullptr) == nullptr)
    return 0;
  ComposeThreadState& st = compose_thread();
  // The flag is set only while the routine runs and then returned to its former value, not to 0,
  // so nested calls keep the outer setting.
  const int32_t saved = st.pixel_zoom_city;
  st.pixel_zoom_city = 1;
  uint32_t c = 0;
  const int32_t answered = routine(wx, wy, a, b, step, &c);
  st.pixel_zoom_city = saved;
  if (answered == 0) return 0;
  *colour = c & 0xFFFFFFu;
  return 1;
}

void compose_city_prepare(const PackState* pack, int64_t column, int32_t row, const ComposeTagReader* reader) {
  if (pack == nullptr || reader == nullptr || row < 0 || row >= 50) return;
  // The column may lie outside the map, since the slot lookup wraps it; the gather below receives
  // it unwrapped. Squares without a city are passed over.
  if (compose_city_slot_at(static_cast<int32_t>(column * 32), row * 32, nullptr, nullptr, nullptr) == nullptr) return;
  compose_square_gather(pack, column, row, reader);
}
