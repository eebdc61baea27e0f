// The city screen's page: the heading, the city map, the units, the improvements list, food storage
// and production, the resources, the citizens, the INFO, HAPPY and MAP panels, and the blinking
// overlays the per-frame step draws over a copy of the page.
#include <cstring>

#include "host/host_util.h"
#include "m68/core/m68_source.h"
#include "m68/scenes/m68_city.h"
#include "zoom/zoom_routines.h"

namespace {

// The values are cells of the icon grid that cd_icon reads, four to a row. Cell 2 has no name
// here: cd_map and cd_resources reach it through their loop index, for the third yield and for
// trade, so cells 0 to 2 must stay in the order food, shield, trade.
constexpr int32_t kCdFood = 0, kCdShield = 1, kCdCoin = 3, kCdScience = 4, kCdUnhappy = 5,
                  kCdLuxury = 6;

int16_t cd16(int32_t v) { return static_cast<int16_t>(v); }
int32_t cd_clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Borrowed pointers bundled for the helpers below. The pen owns nothing and is built afresh in
// each public function, so it must not outlive that call.
struct CdPen {
  M68Canvas* page;
  const M68MapArt* art;
  const M68Font* font;
  const WorldSnapshot* snapshot;
  const M68CityData* data;
};

void cd_fill(const CdPen& p, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour) {
  m68_canvas_fill(p.page, cd16(x), cd16(y), cd16(w), cd16(h), static_cast<uint8_t>(colour));
}
void cd_replace(const CdPen& p, int32_t x, int32_t y, int32_t w, int32_t h, int32_t from, int32_t to) {
  m68_canvas_replace_colour(p.page, cd16(x), cd16(y), cd16(w), cd16(h), static_cast<uint8_t>(from),
                            static_cast<uint8_t>(to));
}
// Resource icon k of sp257, colour 0 transparent.
void cd_icon(const CdPen& p, int32_t k, int32_t x, int32_t y) {
  // Icons are 7 x 7 on an 8 pixel pitch. For k = 5 the column is 1 and the row is 1, so the source
  // corner is (137, 41).
  m68_canvas_blit_picture(p.page, p.art->sp257, cd16(129 + 8 * (k % 4)), cd16(33 + 8 * (k / 4)), 7, 7, cd16(x),
                          cd16(y), 2);
}
int32_t cd_width(const CdPen& p, const char* text) {
  return m68_text_width(p.art->edition, p.font, text, static_cast<int32_t>(std::strlen(text)));
}
void cd_text(const CdPen& p, const char* text, int32_t x, int32_t y, int32_t colour) {
  m68_canvas_draw_text(p.page, p.font, cd16(x), cd16(y), text, static_cast<int32_t>(std::strlen(text)),
                       static_cast<uint8_t>(colour), 0, 0);
}
void cd_centred(const CdPen& p, const char* text, int32_t x, int32_t y, int32_t colour) {
  cd_text(p, text, x - cd_width(p, text) / 2, y, colour);
}
// A copy of text cut from its end until it is at most limit pixels wide.
void cd_shorten(const CdPen& p, const char* text, char* out, size_t size, int32_t limit) {
  std::memset(out, 0, size);
  host_copy_text(out, size, text);
  // The width is measured again after each byte dropped. When nothing fits, n reaches 0 and an
  // empty string is left.
  for (size_t n = std::strlen(out); n > 0 && cd_width(p, out) > limit; --n) out[n - 1] = 0;
}

// Covers the area with the 16 x 16 tile at (208, 100) of sp299, cutting the last column and row to
// what remains. A width of 81 takes five full tiles and one a single pixel wide.
void cd_texture(const CdPen& p, int32_t x, int32_t y, int32_t w, int32_t h) {
  for (int32_t j = 0; j < h; j += 16)
    for (int32_t i = 0; i < w; i += 16)
      m68_canvas_blit_picture(p.page, p.art->sp299, 208, 100, cd16(w - i < 16 ? w - i : 16),
                              cd16(h - j < 16 ? h - j : 16), cd16(x + i), cd16(y + j), 0);
}
// Both corners are inclusive, which is why the lengths add 1, while cd_fill and cd_texture take a
// width and a height.
void cd_frame(const CdPen& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour) {
  cd_fill(p, x0, y0, x1 - x0 + 1, 1, colour);
  cd_fill(p, x0, y1, x1 - x0 + 1, 1, colour);
  cd_fill(p, x0, y0, 1, y1 - y0 + 1, colour);
  cd_fill(p, x1, y0, 1, y1 - y0 + 1, colour);
}
void cd_button(const CdPen& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const char* label, int32_t c) {
  cd_fill(p, x0, y0, x1 - x0, y1 - y0, c);
  // Edge colours are derived from the fill. For c = 9 the light edge is 7, the dark edge is 1 and
  // the label, c ^ 8, is also 1. The dark edges are drawn last, so they own the two corners they
  // share with the light ones.
  const int32_t light = c < 8 ? c + 8 : 7, dark = c >= 8 ? c - 8 : 8;
  cd_fill(p, x0, y0, x1 - x0 + 1, 1, light);
  cd_fill(p, x0, y0, 1, y1 - y0 + 1, light);
  cd_fill(p, x0, y1, x1 - x0 + 1, 1, dark);
  cd_fill(p, x1, y0, 1, y1 - y0 + 1, dark);
  cd_text(p, label, (x0 + x1) / 2 - cd_width(p, label) / 2 + 1, (y0 + y1) / 2 - 2, c ^ 8);
}
// The flat buttons: a fill of w x 8, light top and left in colour 7, dark bottom and right, the label centred.
void cd_flat_button(const CdPen& p, int32_t x, int32_t y, int32_t w, int32_t fill, int32_t dark, const char* label,
                    int32_t label_x) {
  cd_fill(p, x, y, w, 8, fill);
  cd_fill(p, x, y, w + 1, 1, 7);
  cd_fill(p, x, y, 1, 9, 7);
  cd_fill(p, x, y + 8, w + 1, 1, dark);
  cd_fill(p, x + w, y, 1, 9, dark);
  cd_centred(p, label, label_x, y + 2, dark);
}
void cd_building_icon(const CdPen& p, int32_t number, int32_t x, int32_t y) {
  // Numbers 22 to 24 have no icon here, so the later numbers close the gap: 21 gives d = 20 and 25
  // gives d = 21. Icons run five to a column, so number 25 is column 4, row 1, at (237, 60).
  if (number < 1 || number > 46 || (number >= 22 && number <= 24)) return;
  const int32_t d = number <= 21 ? number - 1 : number - 4;
  const int32_t sx = d < 40 ? 161 + 19 * (d / 5) : 161 + 19 * (d & 1), sy = d < 40 ? 50 + 10 * (d % 5) : 100;
  m68_canvas_blit_picture(p.page, p.art->sp299, cd16(sx), cd16(sy), 18, 10, cd16(x), cd16(y), 0);
}
// A unit record of a kind that is going nowhere and stacks with nothing.
void cd_kind_unit(const CdPen& p, int32_t kind, int32_t x, int32_t y) {
  uint8_t unit[12] = {};
  unit[3] = static_cast<uint8_t>(kind);
  unit[6] = unit[10] = 255;
  m68_map_art_draw_unit(p.art, p.page, p.snapshot, p.data->owner, unit, x, y);
}

// Draws one row of figures from left to right: happy, content, unhappy, then specialists. Content
// is what is left of the size after the other three groups, and a negative remainder simply draws
// no figure. The lambda captures x by reference, so it follows the loops as they advance.
void cd_citizens(const CdPen& p, int32_t x, int32_t y, int32_t width, int32_t happy, int32_t unhappy,
                 int32_t overflow) {
  const M68CityData& d = *p.data;
  // Figures close up as the city grows: at width 192, size 10 gives 19, held to 7, and size 30
  // gives 6. The size test avoids a division by zero.
  const int32_t step = d.size >= 1 ? cd_clamp(width / d.size, 0, 7) : 7;
  auto figure = [&](int32_t strip) {
    m68_canvas_blit_picture(p.page, p.art->sp257, cd16(strip), 128, 8, 16, cd16(x), cd16(y), 2);
  };
  for (int32_t j = 0; j < happy; ++j, x += step) figure(8 * (j & 1));
  const int32_t content = d.size - d.specialists - happy - unhappy;
  for (int32_t j = 0; j < content; ++j, x += step) figure(16 + 8 * (j & 1));
  if (content > 0) x += 2;
  for (int32_t j = 0; j < unhappy; ++j, x += step) {
    figure(32 + 8 * (j & 1));
    // The recoloured area is wider than the 8 pixel figure, but the next figure is not drawn yet,
    // so that one keeps its own colours unless it counts as overflow too.
    if (j < overflow) cd_replace(p, x, y, 12, 14, 5, 12);
  }
  x += 4;
  for (int32_t j = 0; j < d.specialists; ++j, x += step) {
    // Kinds are packed two bits each, lowest first, with room for eight. From the ninth specialist
    // on, kind 1 is used. A value of 0x24 gives kinds 0, 1 and 2 for the first three figures.
    const int32_t kind = j < 8 ? d.specialist_kinds >> (2 * j) & 3 : 1;
    figure(40 + 8 * kind);
  }
}

// Draws the 21 squares around the city, with the city's own square at (160, 56).
// m68_city_draw_overlays and the clicks in the input code use the same 16 pixel grid, so a change
// to the origin must be made in all of them.
void cd_map(const CdPen& p) {
  const M68CityData& d = *p.data;
  const WorldSnapshot* s = p.snapshot;
  cd_texture(p, 127, 23, 81, 81);
  cd_frame(p, 127, 23, 208, 104, 1);
  for (int32_t k = 0; k < 21; ++k) {
    const int32_t dx = d.radius_dx[k], dy = d.radius_dy[k], sy = d.y + dy;
    // The map wraps from east to west but not from north to south. Rows off the map are skipped,
    // while for d.x = 0 and dx = -2 the column becomes 78.
    if (sy < 0 || sy > 49) continue;
    const int32_t sx = (d.x + 80 + dx) % 80, px = 160 + 16 * dx, py = 56 + 16 * dy;
    if (d.owner != d.viewer && s->reveal_all == 0 && (s->seen_byte(s, sx * 50 + sy) >> d.owner & 1) == 0) continue;
    m68_map_art_draw_square(p.art, p.page, s, sx, sy, px, py);
    int32_t nation = -1;
    const int32_t unit = zoom_routines.zoom_world_unit_at(s, sx, sy, &nation);
    if (unit >= 0 && nation != d.owner)
      m68_map_art_draw_unit_at(p.art, p.page, s, nation, unit, px, py);
    else if (d.other_cities[(dx + 2) * 5 + dy + 2] != 0)
      cd_frame(p, px, py, px + 15, py + 15, 12);
    if ((d.worked >> k & 1) == 0) continue;
    // A worked square is drawn a second time so that the yield icons lie on bare terrain, not on
    // the unit or frame just drawn there.
    m68_map_art_draw_square(p.art, p.page, s, sx, sy, px, py);
    const int32_t total = d.square_yields[k][0] + d.square_yields[k][1] + d.square_yields[k][2];
    // The spacing sets how many icons fit before the wrap at a >= 8. Spacing 8 puts two in a row
    // (0, 8), 5 puts three (0, 5, 10) and 3 puts four (0, 3, 6, 9), so two rows hold 4, 6 or 8
    // icons.
    const int32_t spacing = total <= 4 ? 8 : total <= 6 ? 5 : 3;
    int32_t a = 0, b = 0;
    for (int32_t kind = 0; kind < 3; ++kind)
      for (int32_t i = 0; i < d.square_yields[k][kind]; ++i) {
        cd_icon(p, kind, px + 1 + a, py + 1 + b);
        if (a < 8) {
          a += spacing;
        } else {
          a = 0;
          b += 8;
        }
      }
    if (total == 0) cd_icon(p, kCdUnhappy, px + 5, py + 5);
  }
}

void cd_happy(const CdPen& p) {
  const M68CityData& d = *p.data;
  int32_t y = 116;
  for (int32_t r = 0; r < 5; ++r) {
    const int16_t* row = d.rows[r];
    // A skipped row leaves y alone, so the rows below move up. Row 4 is left out when its happy
    // minus unhappy equals that of row 3: 5 - 3 against 4 - 2 shows nothing new.
    if ((r == 1 && row[0] == 0) || (r == 2 && (d.improvements & (1u << 3 | 1u << 10 | 1u << 13)) == 0) ||
        (r == 4 && row[0] - row[1] == d.rows[3][0] - d.rows[3][1]))
      continue;
    if (r == 2)
      for (int32_t k = 0; k < d.content_count; ++k) cd_building_icon(p, d.content_buildings[k], 208 - 16 * k, y);
    if (r == 3) {
      for (int32_t k = 0; k < d.martial_count; ++k) cd_kind_unit(p, d.martial_kinds[k], 208 - 2 * k, y - 1);
      for (int32_t k = 0; k < d.military_unhappy; ++k) cd_icon(p, kCdUnhappy, 208 - 2 * k, y + 4);
    }
    cd_citizens(p, 100, y, 92, row[0], row[1], row[2]);
    if (r == 1) cd_icon(p, kCdLuxury, 208, y + 4);
    if (r == 4) cd_text(p, "WONDERS", 190, y + 5, 15);
    cd_fill(p, 100, y + 14, 123, 1, 1);
    y += 16;
  }
}

// Draws the supported units in the left box whatever the panel, and the units present in the city
// only in panel mode 0. The HAPPY and MAP panels fill that same box with their own content.
void cd_units(const CdPen& p) {
  const M68CityData& d = *p.data;
  int32_t cx = 8, cy = 69;
  for (int32_t i = 0; i < d.supported_count; ++i) {
    const M68CityUnit& u = d.supported[i];
    for (int32_t j = 0; j < u.food_mark; ++j) cd_icon(p, kCdFood, cx + 2 * j, cy + 12);
    if (u.shield_mark != 0) cd_icon(p, kCdShield, cx + 8, cy + 12);
    for (int32_t j = 0; j < u.unhappy_mark; ++j) cd_icon(p, kCdUnhappy, cx + 2 * j, cy + 12);
    cd_kind_unit(p, u.record[3], cx, cy);
    cx += 16;
    if (cx >= 112) {
      cx = 8;
      // Seven units fit in a row, at x 8 to 104. The rows then go to y 69, 85, 77 and back to 69,
      // so a long list overlaps itself instead of running out of the box.
      cy = cy + 16 <= 85 ? cy + 16 : cy - 8;
    }
  }
  if (d.panel_mode != 0) return;
  for (int32_t k = 0; k < d.present_count; ++k) {
    const int32_t x = 100 + 18 * (k % 6), y = 116 + 16 * (k / 6);
    m68_map_art_draw_unit(p.art, p.page, p.snapshot, d.owner, d.present[k].record, x, y);
    cd_text(p, d.present[k].home_name, x, y + 15, 0);
  }
}

// Repaints the whole improvements panel, background included, which lets m68_city_redraw_buildings
// call it alone after a scroll. It shows up to 14 entries starting at list_first.
void cd_buildings(const CdPen& p) {
  const M68CityData& d = *p.data;
  cd_texture(p, 211, 1, 106, 96);
  cd_frame(p, 211, 1, 317, 97, 1);
  int32_t e = d.list_first;
  for (int32_t n = 0; e < d.list_count && n < 14; ++n, ++e) {
    const M68CityBuilding& b = d.list[e];
    const int32_t y = 2 + 6 * n;
    if (b.wonder == 0) cd_icon(p, kCdCoin, 309, y + 1);
    char name[64];
    // The limit of 56 ends the name at x 309, where the coin begins. Wonders have no coin and may
    // use 63.
    cd_shorten(p, b.name, name, sizeof name, b.wonder != 0 ? 63 : 56);
    cd_text(p, name, 253, y + 2, 15);
    // Icons are 10 pixels high but the rows only 6 apart, so they alternate between two columns.
    // In one column they are then 12 apart and do not touch.
    cd_building_icon(p, b.number, n % 2 == 0 ? 233 : 213, y - 2);
  }
  // The icon of row 0 starts at y 0 and covers a piece of the panel's top edge. These two fills
  // restore the black line above the frame and the frame itself.
  cd_fill(p, 231, 0, 20, 1, 0);
  cd_fill(p, 231, 1, 20, 1, 1);
  // After the loop e is the first entry not drawn, so the button appears just when the list goes
  // on past this page.
  if (e < d.list_count) cd_flat_button(p, 287, 88, 28, 9, 1, "MORE", 302);
  cd_replace(p, 309, 2, 8, 96, 14, 12);
}

// Divides by size and box_scale, so neither may be 0. m68_city_draw turns away sizes below 1
// before it gets here.
void cd_storage(const CdPen& p) {
  const M68CityData& d = *p.data;
  const int32_t k = d.box_scale, cost = d.production_cost;
  const int32_t c = cd_clamp(80 / d.size, 1, 8);
  // e sets how many shields share a row, e * k of them. It starts from the stock, by hundreds
  // rounded up; a stock of 0 still gives 1, because -1 / 100 is 0. It is then raised to a tenth of
  // the cost, rounded up and held to 99, if that is at least as large.
  int32_t e = (d.shield_stock - 1) / 100 + 1;
  const int32_t b = (cost - 1) / 10 + 1;
  if (b >= e) e = (cost - 1) / 10 > 98 ? 99 : b;
  // With k = 10, cost 40 and stock 25, e is 4, w is 86 and h is 72. That is ten rows of 40
  // shields, 400 in all, the cost times k.
  const int32_t w = (8 * e - 8) / e - 80 % k + 80, h = (cost - 1) / e * 8;
  // Food.
  cd_fill(p, 2, 106, 91, 80 / k * k + 12, 1);
  cd_text(p, "Food Storage", 8, 108, 15);
  cd_texture(p, 3, 115, c * d.size + 9, 82 - 80 % k);
  if (d.half_box != 0) cd_fill(p, 5, 155, d.size * c + 5, 1, 1);
  // Icons stop at a full box of (size + 1) * k. They lie size + 1 to a row in k rows: with size 4
  // and k = 10, icon 7 is column 2 of row 1, at (20, 124).
  const int32_t food = d.food_stock < (d.size + 1) * k ? d.food_stock : (d.size + 1) * k;
  for (int32_t i = 0; i < food; ++i)
    cd_icon(p, kCdFood, 4 + c * (i % (d.size + 1)), 116 + 80 / k * (i / (d.size + 1)));
  // Production.
  cd_fill(p, 230, 99, w + 3, h + 27, 1);
  if (d.owner == d.viewer) {
    cd_button(p, 231, 106, 263, 114, d.auto_flag != 0 ? "AUTO." : "CHANGE", 9);
    cd_flat_button(p, 294, 106, 17, 9, 1, "BUY", 303);
  }
  // A production of 0 or more is a unit kind and is drawn as a unit. A negative one has no unit
  // picture and is shown by name.
  if (d.production >= 0) {
    cd_kind_unit(p, d.production, 264, 100);
  } else {
    char name[96];
    cd_shorten(p, d.production_name, name, sizeof name, 86);
    cd_centred(p, name, 274, 100, 15);
  }
  cd_texture(p, 231, 116, w + 1, h + 9);
  // Shields in a row may be less than a whole icon apart. With e = 4 and k = 10 the offset is i *
  // 8 / 4, so they stand 2 pixels apart and a new row starts at shield 40.
  for (int32_t i = 0; i < d.shield_stock; ++i)
    cd_icon(p, kCdShield, 232 + i % (e * k) * (80 / k) / e, 117 + 8 * (i / (e * k)));
}

// Spacing for n icons in 116 pixels. The + 1 allows n = 0, which gives 8; 20 icons give 5, and
// long rows stop at 1.
int32_t cd_step(int32_t n) { return cd_clamp(116 / (n + 1), 1, 8); }

void cd_resources(const CdPen& p) {
  const M68CityData& d = *p.data;
  cd_texture(p, 2, 23, 122, 42);
  cd_frame(p, 2, 23, 124, 65, 1);
  cd_fill(p, 2, 23, 122, 9, 1);
  cd_text(p, "City Resources", 8, 25, 15);
  const int32_t counts[3] = {d.food_total, d.shield_total, d.trade};
  for (int32_t r = 0; r < 3; ++r) {
    // When food falls short, the spacing is taken from the upkeep, so that the missing icons added
    // below line up with the produced ones at the same step.
    const int32_t m = r == 0 && d.food_upkeep > d.food_total ? d.food_upkeep : counts[r];
    const int32_t step = cd_step(m);
    int32_t x = 4;
    for (int32_t i = 0; i < counts[r]; ++i) {
      // The gaps split a row by use: food eaten from surplus, shields for support from the rest,
      // and trade kept from trade lost.
      if (r == 0 && i == d.food_upkeep) x += 4;
      if (r == 1 && d.shield_support != 0 && i == d.shield_support) x += 4;
      if (r == 2 && i == d.trade - d.corruption) x += 2;
      cd_icon(p, r, x, 33 + 8 * r);
      x += step;
    }
  }
  // t and u count half pixels, halved when drawn, for finer spacing. With no corruption, luxury 4,
  // tax 10 and science 12, t is 224 / 28 = 8, or 4 pixels an icon. The + 2 prevents a division by
  // zero.
  const int32_t t = cd_clamp(224 / (d.corruption + d.luxury + d.tax + d.science + 2), 1, 16);
  int32_t u = 8;
  const int32_t split[3][2] = {{kCdLuxury, d.luxury}, {kCdCoin, d.tax}, {kCdScience, d.science}};
  for (int32_t g = 0; g < 3; ++g) {
    for (int32_t i = 0; i < split[g][1]; ++i, u += t) cd_icon(p, split[g][0], u / 2, 57);
    if (g < 2 && split[g][1] > 0) u += 8;
  }
  if (d.food_upkeep > d.food_total) {
    const int32_t s = cd_step(d.food_upkeep);
    for (int32_t j = d.food_total; j < d.food_upkeep; ++j) cd_icon(p, kCdFood, 8 + s * j, 33);
    // The missing icons are drawn first and then have colour 15 turned to 0, which sets them apart
    // from the food really produced.
    cd_replace(p, 8 + s * d.food_total, 33, (d.food_upkeep - d.food_total) * s + 4, 8, 15, 0);
  }
  if (d.shield_support > d.shield_total) {
    const int32_t s = cd_step(d.shield_total);
    for (int32_t j = d.shield_total; j < d.shield_support; ++j) cd_icon(p, kCdShield, 8 + s * j, 41);
    cd_replace(p, 8 + s * d.shield_total, 41, (d.shield_support - d.shield_total) * s, 8, 15, 0);
  }
  if (d.corruption != 0) {
    const int32_t s = cd_step(d.trade);
    // The 6 is the row's start at 4 plus the gap of 2 inserted before the lost trade, so the
    // recolouring begins at the first lost icon.
    cd_replace(p, 6 + s * (d.trade - d.corruption), 49, d.corruption * s + 2, 8, 15, 0);
  }
}

void cd_dot(const CdPen& p, int32_t x, int32_t y, int32_t colour) { cd_fill(p, x, y, 2, 2, colour); }

// Draws the world in 120 x 75 pixels, two map squares to three pixels each way, turned so that the
// capital's column is in the middle: i = 40 gives x = capital_x, drawn at 161.
void cd_world(const CdPen& p) {
  const M68CityData& d = *p.data;
  const WorldSnapshot* s = p.snapshot;
  static constexpr int32_t kOff[2][2][2] = {{{0, -1}, {0, 1}}, {{2, 0}, {1, 2}}};  // [i & 1][j & 1]
  cd_fill(p, 101, 117, 120, 75, 0);
  for (int32_t i = 0; i < 80; ++i)
    for (int32_t j = 0; j < 50; ++j) {
      const int32_t x = (d.capital_x + 40 + i) % 80;
      if (x < 0) continue;
      // The seen bytes are stored column by column, 50 to a column, with one bit for each nation.
      // The terrain lookup takes x and j separately.
      if (s->reveal_all == 0 && (s->seen_byte(s, x * 50 + j) >> d.viewer & 1) == 0) continue;
      const int32_t* o = kOff[i & 1][j & 1];
      cd_dot(p, 101 + 3 * (i / 2) + o[0], 118 + 3 * (j / 2) + o[1],
             zoom_routines.zoom_world_terrain(s, x, j) == 10 ? 1 : 2);
    }
  // Drawn after the dots because those of row 0 in even columns start at y 117, on the frame's top
  // line.
  cd_frame(p, 100, 117, 221, 192, 9);
  auto mark = [&](int32_t sx, int32_t sy, int32_t colour) {
    // The 120 is the 40 that centres the capital plus a full turn of 80, which keeps the remainder
    // positive when sx is west of the capital. sx = capital_x gives 161, as in the loop above.
    cd_dot(p, 101 + ((sx - d.capital_x + 120) % 80) * 3 / 2, 118 + sy * 3 / 2, colour);
  };
  for (int32_t i = 0; i < d.supported_count; ++i)
    if (d.supported[i].record[1] < 80 && d.supported[i].record[2] < 50)
      mark(d.supported[i].record[1], d.supported[i].record[2], 7);
  for (int32_t r = 0; r < 3; ++r)
    if (d.partner_x[r] >= 0) mark(d.partner_x[r], d.partner_y[r], 10);
  // The city is marked last, so its dot stays visible over units and partners at the same place.
  mark(d.x, d.y, 15);
}

CdPen cd_pen(M68Canvas* page, const M68MapArt* art, const WorldSnapshot* s, const M68CityData* d) {
  return CdPen{page, art, m68_source_font(art->source, 2), s, d};
}

}  // namespace

// Draws the full page back to front. The boxes are laid down before cd_units and the panels, which
// draw into them. Nothing is drawn if an argument checked here is missing or the size is below 1.
void m68_city_draw(M68Canvas* page, const M68MapArt* art, const WorldSnapshot* s, const M68CityData* d) {
  if (page == nullptr || page->pixels == nullptr || art == nullptr || art->sp257 == nullptr || s == nullptr ||
      d == nullptr || d->size < 1)
    return;
  const CdPen p = cd_pen(page, art, s, d);
  m68_canvas_set_palette(page, art->sp256->palette);
  cd_fill(p, 0, 0, 320, 200, 0);
  cd_texture(p, 2, 1, 206, 20);
  cd_frame(p, 2, 1, 208, 21, 1);
  char heading[128];
  cd_shorten(p, d->heading, heading, sizeof heading, 202);
  cd_centred(p, heading, 104, 2, 15);
  cd_map(p);
  cd_texture(p, 2, 67, 122, 37);
  cd_frame(p, 2, 67, 124, 104, 1);
  cd_texture(p, 95, 106, 132, 91);
  cd_frame(p, 95, 106, 227, 197, 1);
  static constexpr struct {
    const char* label;
    int32_t x0, x1;
  } kTabs[4] = {{"INFO", 95, 128}, {"HAPPY", 129, 160}, {"MAP", 161, 193}, {"VIEW", 194, 226}};
  for (const auto& t : kTabs) cd_button(p, t.x0, 106, t.x1, 114, t.label, 9);
  // The tab of the open panel has its fill turned from 9 to 15. Tabs lie about 33 pixels apart:
  // mode 1 starts at 129.
  cd_replace(p, 96 + 33 * d->panel_mode, 107, 32, 7, 9, 15);
  if (d->panel_mode == 2) cd_world(p);
  if (d->panel_mode == 1) cd_happy(p);
  cd_units(p);
  cd_buildings(p);
  cd_storage(p);
  cd_resources(p);
  // This strip covers the lower part of the heading box, from y 8 down, so the citizens come after
  // the heading, whose text starts at y 2.
  cd_texture(p, 8, 8, 200, 13);
  cd_citizens(p, 8, 8, 192, d->happy, d->unhappy, d->overflow);
  if (d->panel_mode == 0) {
    for (int32_t r = 0; r < 3; ++r) cd_text(p, d->trade_texts[r], 98, 179 + 6 * r, 10);
    // Spacing shrinks as pollution grows: 25 gives 4 pixels and 50 gives 2. Alternate icons sit
    // one pixel lower.
    const int32_t step = d->pollution <= 0 ? 8 : cd_clamp(100 / (d->pollution < 99 ? d->pollution : 99), 1, 8);
    for (int32_t j = 0; j < d->pollution && j < 400; ++j)
      m68_map_art_draw_icon(art, page, 3, 98 + step * j, 161 + (j & 1));
  }
  if (d->owner == d->viewer) {
    cd_flat_button(p, 284, 190, 32, 12, 4, "EXIT", 301);
    cd_flat_button(p, 231, 190, 41, 9, 1, "RENAME", 252);
  }
}

void m68_city_redraw_buildings(M68Canvas* page, const M68MapArt* art, const M68CityData* data) {
  if (page == nullptr || page->pixels == nullptr || art == nullptr || art->sp299 == nullptr || data == nullptr) return;
  cd_buildings(cd_pen(page, art, zoom_routines.world_snapshot(), data));
}

// Draws over a copy of the page and restores nothing, so the caller must start from a fresh copy
// for an overlay to vanish. A phase of 1 shows the overlay and other values leave it out, which
// makes the blink.
void m68_city_draw_overlays(M68Canvas* screen, const M68MapArt* art, const M68CityData* d, int32_t mode,
                            int32_t cursor, int32_t selection_phase, int32_t production_phase) {
  if (screen == nullptr || art == nullptr || d == nullptr || art->sp299 == nullptr) return;
  const CdPen p = cd_pen(screen, art, zoom_routines.world_snapshot(), d);
  if (d->blocked != 0 && production_phase == 1) cd_replace(p, 231, 106, 32, 8, 9, 14);
  if (selection_phase != 1) return;
  // In mode 'a' the unit under the cursor is covered with background, so it seems to blink. The
  // grid is the one cd_units uses.
  if (mode == 'a') cd_texture(p, 100 + 18 * (cursor % 6), 116 + 16 * (cursor / 6), 16, 16);
  if (mode == 's') cd_replace(p, 252, 3 + 6 * (cursor - d->list_first), 56, 7, 1, 9);
  // The cursor counts along the 5 x 5 grid row by row. Cursor 12 frames (160, 56) to (175, 71),
  // the city's own square.
  if (mode == 'p') cd_frame(p, 128 + 16 * (cursor % 5), 24 + 16 * (cursor / 5), 143 + 16 * (cursor % 5),
                            39 + 16 * (cursor / 5), 15);
}
