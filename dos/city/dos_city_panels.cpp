// The city screen's panels around the map: the citizens rows, the resources, the food storage,
// the happiness steps of the information pane, the units pane and the units in the city, the
// improvements list with its paging, the production box, the pane's trade routes, pollution and
// world inset, and the bottom buttons with the production-blocked test. Counts read from the
// game stay signed 16-bit; a figure that would make a divisor of 0 or less counts as 1.
#include <cstring>

#include "dos/city/dos_city_screen.h"
#include "dos/core/dos_engine.h"
#include "dos/core/draw/dos_box.h"
#include "dos/core/draw/dos_text_layer.h"
#include "dos/draw/dos_base_pieces.h"
#include "dos/draw/dos_piece.h"
#include "dos/draw/dos_primitives.h"

namespace {

// Tabs and rows are text tables read through dos_city_append_text_row; the other three are byte
// tables fetched from source.table, which may be missing or short.
constexpr int32_t kPanelTabs = 59;
constexpr int32_t kPanelRows = 60;
constexpr int32_t kPanelMapDx = 61;
constexpr int32_t kPanelMapDy = 62;
constexpr int32_t kPanelRecords = 64;
constexpr Rect kPanelClip{0, 0, 320, 200};

int32_t panel_clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
int32_t panel_min(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t panel_max(int32_t a, int32_t b) { return a > b ? a : b; }
// n div d with a divisor of 0 or less counted as 1.
int32_t panel_div(int32_t n, int32_t d) { return n / (d < 1 ? 1 : d); }
int16_t panel_word(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

// A picture the source can't supply is skipped without a sign, and the caller's cursor still moves
// on.
void panel_piece(DosEngine* e, int32_t kind, int32_t index, int32_t x, int32_t y) {
  DosCityModule& m = e->city;
  const DosPiece* piece = m.source.picture != nullptr ? m.source.picture(e, kind, index) : nullptr;
  if (piece != nullptr) dos_draw_picture_clipped(e, &m.city_port, x, y, piece);
}

void panel_row_text(DosEngine* e, int32_t table, int32_t row, int32_t x, int32_t y, uint16_t colour) {
  char text[kDosCityText] = "";
  dos_city_append_text_row(e, text, sizeof text, table, row);
  dos_draw_text_plain(e, &e->city.city_port, text, x, y, colour);
}

// Neither lookup checks its index. Callers keep k within 0 to 127 and the type within 0 to 27,
// since a type byte of 255 marks an empty unit slot.
const uint8_t* panel_unit(const DosCitySnapshot* s, int32_t k) { return s->units + 12 * k; }
const uint8_t* panel_type(const DosCitySnapshot* s, int32_t t) { return s->unit_types + 22 * t; }

void panel_upper(char* text) {
  for (char* c = text; *c != 0; ++c)
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
}

// The settling every happiness step ends with.
struct PanelMood {
  // h is happy, u unhappy, x the unhappiness beyond the city's size, n the size and w the citizens
  // who are not specialists. Steps change h and u freely, even below 0, and then call settle.
  int16_t h = 0, u = 0, x = 0, n = 0, w = 0;
  void settle() {
    // Overflow refills u before anything else, so it absorbs part of a later reduction. With u = 4
    // and x = 2, taking 3 away leaves u = 1, and this loop makes that u = 2, x = 1.
    while (x != 0 && x > u) {
      ++u;
      --x;
    }
    u = static_cast<int16_t>(panel_clamp(u, 0, n));
    // Too many moods for the citizens: each round drops one unhappy and one happy, or one overflow
    // in place of the happy. With w = 5, h = 3, u = 4, x = 0 one round gives 2 + 3. It ends only
    // because w is never negative, as h and u stop at 0.
    while (panel_min(w, 99) < h + u) {
      u = static_cast<int16_t>(panel_min(panel_max(u - 1, 0), n));
      if (x != 0)
        --x;
      else
        h = static_cast<int16_t>(panel_min(panel_max(h - 1, 0), n));
    }
  }
  void clamp_happy() { h = static_cast<int16_t>(panel_clamp(h, 0, n)); }
};

}  // namespace

// Puts the human's capital at column 40 of 80 and wraps the rest around it, at 3 pixels for 2
// columns. With the capital at 70, column 5 has d = -65, so c = 55 and the result is 101 + 82 =
// 183.
int32_t dos_city_inset_x(const DosCitySnapshot* s, int32_t x) {
  const int32_t d = x - s->capital_x[s->human & 7];
  const int32_t c = d + 40 < 0 ? d + 120 : d + 40 < 80 ? d + 40 : d - 40;
  return 101 + c * 3 / 2;
}

void dos_city_inset_dot(DosEngine* e, const DosCitySnapshot* s, int32_t x, int32_t y, int32_t colour) {
  dos_fill_rect(e, &e->city.city_port, dos_city_inset_x(s, x), 118 + y * 3 / 2, 2, 2, colour);
}

// Draws happy, content, unhappy and specialists from left to right with small gaps, and returns
// the spacing so that the top row can record it. Content is whatever the other three leave of the
// size; a negative remainder draws none.
int32_t dos_city_draw_citizens(DosEngine* e, const DosCitySnapshot* s, int32_t x, int32_t y, int32_t width,
                               int32_t happy, int32_t unhappy, int32_t overflow) {
  const int32_t size = s->size;
  // 7 pixels each until the row would be too wide: 40 citizens in 192 pixels get 192 / 40 = 4.
  // Size 0 never reaches the division.
  const int32_t spacing = size > 0 && 7 * size > width ? width / size : 7;
  const int32_t content = size - s->specialists - happy - unhappy;
  int32_t at = x;
  for (int32_t i = 0; i < happy; ++i, at += spacing) panel_piece(e, 11, i % 2, at, y);
  at += 2;
  for (int32_t i = 0; i < content; ++i, at += spacing) panel_piece(e, 11, 2 + i % 2, at, y);
  if (content > 0) at += 2;
  for (int32_t j = 0; j < unhappy; ++j, at += spacing) {
    panel_piece(e, 11, 4 + j % 2, at, y);
    // The first overflow faces are recoloured to stand out from the ordinary unhappy ones.
    if (j < overflow) dos_port_recolour(e, &e->city.city_port, at, y, 12, 14, 5, 12);
  }
  at += 4;
  for (int32_t j = 0; j < s->specialists; ++j, at += spacing) {
    // Two bits per specialist: a value of 6 makes the first type 2 and the second type 1. From the
    // ninth on the type is taken as 1.
    const int32_t type = j < 8 ? s->specialist_types >> (2 * j) & 3 : 1;
    panel_piece(e, 11, 5 + type, at, y);
  }
  return spacing;
}

void dos_city_draw_top_row(DosEngine* e, const DosCitySnapshot* s) {
  dos_city_panel_fill(e, 8, 8, 200, 13);
  // The spacing changes with the city's size, so it is kept in the layout beside what was drawn.
  e->city.visit.layout.citizen_spacing =
      dos_city_draw_citizens(e, s, 8, 8, 192, s->happy, s->unhappy, s->unhappy_overflow);
}

void dos_city_draw_resources(DosEngine* e, const DosCitySnapshot* s) {
  DosPort* p = &e->city.city_port;
  const int32_t settler_food = s->settlers_supported * (s->government[s->owner & 7] > 1 ? 2 : 1);
  // The food eaten: 2 per citizen plus 1 per settlers unit, or 2 under a government above 1.
  const int32_t c = settler_food + 2 * s->size;
  dos_city_panel(e, 2, 23, 122, 42);
  dos_fill_rect(e, p, 2, 23, 122, 9, 1);
  panel_row_text(e, kPanelRows, 5, 8, 25, 15);
  // Spreads the longer of supply and need over 116 pixels. Food 20 against a need of 16 gives 116
  // / 21 = 5, and the loop leaves a gap of 4 where the surplus begins.
  const int32_t food_step = panel_clamp(panel_div(116, panel_min(panel_max(s->food, c), 999) + 1), 1, 8);
  for (int32_t i = 0, at = 4; i < s->food && i < 999; ++i, at += food_step) {
    if (i == c) at += 4;
    panel_piece(e, 10, 8, at, 33);
  }
  const int32_t shield_step = panel_clamp(panel_div(116, s->shields + 1), 1, 8);
  for (int32_t i = 0, at = 4; i < s->shields && i < 999; ++i, at += shield_step) {
    if (s->shield_support != 0 && i == s->shield_support) at += 4;
    panel_piece(e, 10, 9, at, 41);
  }
  const int32_t trade_step = panel_clamp(panel_div(116, s->trade + 1), 1, 8);
  for (int32_t i = 0, at = 4; i < s->trade && i < 999; ++i, at += trade_step) {
    if (i == s->trade - s->corruption) at += 2;
    panel_piece(e, 10, 10, at, 49);
  }
  // Positions here are in half pixels so that an uneven spacing still fits. Figures summing to 30
  // give 224 / 32 = 7, and h runs 8, 15, 22, which draws at 4, 7, 11.
  const int32_t q = panel_clamp(panel_div(224, s->science + s->corruption + s->tax + s->luxury + 2), 1, 16);
  int32_t h = 8;
  for (int32_t i = 0; i < s->luxury; ++i, h += q) panel_piece(e, 10, 14, h / 2, 57);
  if (s->luxury != 0) h += 8;
  for (int32_t i = 0; i < s->tax; ++i, h += q) panel_piece(e, 10, 11, h / 2, 57);
  if (s->tax != 0) h += 8;
  for (int32_t i = 0; i < s->science; ++i, h += q) panel_piece(e, 10, 12, h / 2, 57);
  // The shortage is drawn as the missing icons and then recoloured. The 8 in place of 4 continues
  // the row after the same gap of 4.
  if (s->food < c) {
    const int32_t g = panel_clamp(panel_div(116, c + 1), 1, 8);
    for (int32_t m = s->food; m < c; ++m) panel_piece(e, 10, 8, 8 + g * m, 33);
    dos_port_recolour(e, p, 8 + g * s->food, 33, (c - s->food) * g + 4, 8, 15, 0);
  }
  if (s->shields < s->shield_support) {
    const int32_t g = shield_step;
    for (int32_t m = s->shields; m < s->shield_support; ++m) panel_piece(e, 10, 9, 8 + g * m, 41);
    if ((s->shield_support - s->shields) * g > 0)
      dos_port_recolour(e, p, 8 + g * s->shields, 41, (s->shield_support - s->shields) * g, 8, 15, 0);
  }
  // The strip starts at 6, not 4, because the trade loop moved the corrupted icons 2 pixels on.
  if (s->corruption != 0 && trade_step * s->corruption + 2 > 0)
    dos_port_recolour(e, p, 6 + trade_step * (s->trade - s->corruption), 49, trade_step * s->corruption + 2, 8, 15,
                      0);
}

void dos_city_draw_food_box(DosEngine* e, const DosCitySnapshot* s) {
  DosPort* p = &e->city.city_port;
  const int32_t a = dos_city_cost_factor(s);
  // The box has a rows of q pixels, and its height shrinks by the remainder r so that the rows
  // fill it exactly.
  const int32_t q = 80 / a, r = 80 % a;
  const int32_t c = s->size <= 0 ? 8 : panel_clamp(80 / s->size, 1, 8);
  dos_fill_rect(e, p, 2, 106, 91, q * a + 12, 1);
  panel_row_text(e, kPanelRows, 4, 8, 108, 15);
  dos_city_panel_fill(e, 3, 115, c * s->size + 9, 82 - r);
  // Improvement bit 2 adds a line halfway down the store.
  if (s->improvements & 4) dos_draw_line(e, p, 5, 155, c * s->size + 9, 155, 1);
  // A full box is size + 1 icons by a rows. Size 4 and a = 10 hold 50; icon 12 lands in column 2,
  // row 2, at x = 4 + 16 and y = 116 + 16. Stock beyond that is not drawn.
  const int32_t per_row = s->size + 1;
  const int32_t count = panel_clamp(s->food_stock, 0, panel_max(per_row * a, 0));
  for (int32_t i = 0; i < count && per_row > 0; ++i)
    panel_piece(e, 10, 8, 4 + c * (i % per_row), 116 + q * (i / per_row));
}

// Works the moods out in five steps, each settled before the next because the later ones start
// from its result. The figures stay local: s->happy and s->unhappy, which the top row shows, are
// not changed. draw governs only the painting.
void dos_city_draw_happiness(DosEngine* e, const DosCitySnapshot* s, int32_t draw) {
  DosCityModule& m = e->city;
  DosPort* p = &m.city_port;
  const int32_t owner = s->owner;
  PanelMood mood;
  mood.n = static_cast<int16_t>(s->size);
  mood.w = static_cast<int16_t>(panel_max(0, s->size - s->specialists));
  int32_t y = 116;
  // y moves only when a row is painted, so steps that add no row leave no blank space.
  const auto row = [&] {
    if (!draw) return;
    dos_city_draw_citizens(e, s, 100, y, 92, mood.h, mood.u, mood.x);
    dos_draw_line(e, p, 100, y + 14, 222, y + 14, 1);
    y += 16;
  };
  // 1. The base.
  int32_t u = s->size - 3;
  if (owner == s->human) {
    // More cities mean more unhappiness, and the city's number staggers where it starts.
    // Government 1 and difficulty 2 give c = 2 * 5 = 10; city 14 of size 6 among 16 cities gets 6
    // + 2 - 6 + (4 + 16 - 10) / 10 = 3.
    int32_t c = (s->government[owner & 7] / 2 + 2) * (7 - s->difficulty);
    // Difficulty 7 would otherwise divide by 0.
    if (c == 0) c = 1;
    u = s->size + s->difficulty - 6 + (s->city % c + s->qor_city_count[owner & 7] - c) / c;
  }
  mood.u = static_cast<int16_t>(panel_min(mood.n, u));
  // What exceeds the size is carried as overflow: size 4 with u = 6 gives 4 unhappy and 2 over.
  mood.x = static_cast<int16_t>(panel_max(0, u - mood.n));
  mood.h = static_cast<int16_t>(panel_min(mood.n, 0));
  mood.settle();
  row();
  // 2. Luxury.
  mood.h = static_cast<int16_t>(s->luxury / 2);
  mood.clamp_happy();
  mood.settle();
  if (mood.h != 0) {
    const int32_t at = y;
    if (draw) {
      dos_city_draw_citizens(e, s, 100, at, 92, mood.h, mood.u, mood.x);
      panel_piece(e, 10, 14, 208, at + 4);
      dos_draw_line(e, p, 100, at + 14, 222, at + 14, 1);
      y += 16;
    }
  }
  // 3. Buildings.
  int32_t icon = 208;
  const uint32_t b = s->improvements;
  // Owner 0 is kept away from the knowledge lookups.
  const bool known_owner = owner >= 1 && owner <= 7;
  if (b >> 13 & 1) {
    mood.u = static_cast<int16_t>(mood.u - 3);
    if (draw) dos_city_improvement_picture(e, 14, icon, y);
    icon -= 16;
  }
  // The building counts only if its owner knows advance 29, though its bit alone is enough for the
  // row painted below.
  if (known_owner && dos_city_knows(s, owner, 29) && (b >> 10 & 1)) {
    mood.u = static_cast<int16_t>(mood.u - (dos_city_wonder_active(s, owner, 9) ? 6 : 4));
    if (draw) dos_city_improvement_picture(e, 11, icon, y);
    icon -= 16;
  }
  if (b >> 3 & 1) {
    const bool mysticism = known_owner && dos_city_knows(s, owner, 26);
    mood.u = static_cast<int16_t>(mood.u - (mysticism ? 2 : known_owner && dos_city_knows(s, owner, 25) ? 1 : 0));
    // Wonder 6 doubles the effect: 2 + 2 with advance 26, 1 + 1 with only advance 25.
    if (dos_city_wonder_active(s, owner, 6)) mood.u = static_cast<int16_t>(mood.u - (mysticism ? 2 : 1));
    if (draw) dos_city_improvement_picture(e, 4, icon, y);
  }
  // u can be below 0 here; settling brings it back into range.
  mood.clamp_happy();
  mood.settle();
  if (b & (1u << 3 | 1u << 10 | 1u << 13)) row();
  // 4. Units.
  const int32_t government = s->government[owner & 7];
  // Below government 4 units in the city calm it; from 4 up units away from it upset it.
  if (government < 4) {
    int32_t count = 0;
    if (m.map_set && m.map.map_unit_at != nullptr) {
      int32_t nation = -1;
      const int32_t first = m.map.map_unit_at(s->x, s->y, &nation);
      int32_t k = first;
      int32_t cursor = 208;
      // Follows the square's unit chain through byte 10. It stops at a negative link, on returning
      // to the first unit or after 31 units, so a damaged chain can't loop forever.
      for (int32_t looked = 0; k >= 0 && k < 128 && looked < 31; ++looked) {
        const int32_t type = panel_unit(s, k)[3];
        if (type <= 27 && panel_word(panel_type(s, type) + 8) != 0) {
          ++count;
          if (draw && count <= 3) {
            panel_piece(e, 10, 64 + 32 * owner + type, cursor, y - 1);
            cursor -= 2;
          }
        }
        k = static_cast<int8_t>(panel_unit(s, k)[10]);
        if (k == first) break;
      }
    }
    // The record's two unit slots count too, with the type in the low 6 bits and 255 for an empty
    // slot.
    if (mood.u != 0)
      for (int32_t i = 26; i <= 27; ++i) {
        const int32_t t = s->record[i];
        if (t != 255 && (t & 63) < 28 && panel_word(panel_type(s, t & 63) + 8) != 0) ++count;
      }
    // At most three units calm the city, one citizen each, and never more than are unhappy.
    count = panel_clamp(count, 0, 3);
    mood.u = static_cast<int16_t>(mood.u - panel_min(count, mood.u));
  } else {
    // Unhappy citizens per unit away: 1, or 2 under government 5, less 1 with wonder 16. Three
    // units under government 5 with the wonder add 3.
    int32_t k = (government == 5 ? 2 : 1) - (dos_city_wonder_active(s, owner, 16) ? 1 : 0);
    if (k != 0) {
      mood.u = static_cast<int16_t>(mood.u + s->units_away * k);
      if (draw)
        for (int32_t i = 0, at = 208; i < s->units_away * k; ++i, at -= 2) panel_piece(e, 10, 13, at, y + 4);
    }
  }
  mood.clamp_happy();
  mood.settle();
  row();
  // 5. Wonders.
  const int32_t before = mood.h - mood.u;
  if (dos_city_wonder_active(s, owner, 2)) ++mood.h;
  if (dos_city_wonder_active(s, owner, 21)) ++mood.h;
  // Overflow still flows back when settled: x = 2 leaves one unhappy.
  if (dos_city_wonder_city(s, 11) == s->city) mood.u = 0;
  if (dos_city_wonder_active(s, owner, 13) && m.map_set && m.map.map_continent != nullptr) {
    const int32_t c = s->wonder_cities[13];
    if (c >= 0 && c < kDosCityCount &&
        m.map.map_continent(s->cities[c].bytes[4], s->cities[c].bytes[5]) == m.map.map_continent(s->x, s->y))
      mood.u = static_cast<int16_t>(mood.u - 2);
  }
  mood.clamp_happy();
  mood.settle();
  if (draw && mood.h - mood.u != before) {
    dos_city_draw_citizens(e, s, 100, y, 92, mood.h, mood.u, mood.x);
    panel_row_text(e, kPanelTabs, 4, 190, y + 5, 15);
    dos_draw_line(e, p, 100, y + 14, 222, y + 14, 1);
  }
}

// Pictures are numbered from 1, one more than the record dos_city_improvement_name takes:
// improvement bit b is picture b + 1, wonder w is w + 24.
void dos_city_improvement_picture(DosEngine* e, int32_t a, int32_t x, int32_t y) {
  DosCityModule& m = e->city;
  // If the base picture is missing, the icon sheet below serves instead.
  if (dos_double_front(e)) {
    const DosPiece* piece = dos_base_picture(e, a);
    if (piece != nullptr) {
      dos_draw_picture_clipped(e, &m.city_port, x, y, piece);
      return;
    }
  }
  if (a < 1 || a > 45 || (a >= 22 && a <= 24) || m.icon_port == nullptr) return;
  // Closes the gap left by 22 to 24, which have no icon. The sheet runs in columns of five, with
  // the last two icons in a row beneath. Picture 25 is b = 21, at column 4, row 1: 237, 60.
  const int32_t b = a <= 24 ? a - 1 : a - 4;
  const int32_t bx = b < 40 ? 161 + 19 * (b / 5) : 161 + 19 * (b % 2);
  const int32_t by = b < 40 ? 50 + 10 * (b % 5) : 100;
  dos_blit(e, m.icon_port, bx, by, 18, 10, &m.city_port, x, y);
}

// Leaves out terminated whenever capacity is above 0, and empty if the table is missing or too
// short to hold the whole 30-byte record.
void dos_city_improvement_name(DosEngine* e, int32_t record, char* out, int32_t capacity) {
  if (capacity <= 0) return;
  out[0] = 0;
  uint32_t size = 0;
  const uint8_t* t = e->city.source.table != nullptr ? e->city.source.table(kPanelRecords, &size) : nullptr;
  if (t == nullptr || record < 0 || size < 30u * static_cast<uint32_t>(record + 1)) return;
  int32_t n = 0;
  for (const uint8_t* r = t + 30 * record; n < 24 && n < capacity - 1 && r[n] != 0; ++n) out[n] = static_cast<char>(r[n]);
  out[n] = 0;
}

void dos_city_draw_info_pane(DosEngine* e, const DosCitySnapshot* s) {
  DosCityModule& m = e->city;
  DosPort* p = &m.city_port;
  dos_city_panel(e, 2, 67, 122, 37);
  dos_city_panel(e, 95, 106, 132, 91);
  static constexpr int32_t kX[4] = {95, 129, 161, 194}, kW[4] = {33, 31, 32, 32};
  for (int32_t t = 0; t < 4; ++t) dos_city_button(e, kX[t], 106, kW[t], 9, 1, kPanelTabs, t);
  // Marks the open tab. Modes other than 2 end just below, and their contents come from the
  // happiness, units and extras routines.
  if (s->info_mode >= 0 && s->info_mode <= 3) dos_port_recolour(e, p, 96 + 33 * s->info_mode, 107, 32, 7, 9, 15);
  if (s->info_mode != 2) return;
  uint32_t dx_size = 0, dy_size = 0;
  const uint8_t* dx = m.source.table != nullptr ? m.source.table(kPanelMapDx, &dx_size) : nullptr;
  const uint8_t* dy = dx != nullptr && dx_size >= 4 && m.source.table != nullptr
                          ? m.source.table(kPanelMapDy, &dy_size)
                          : nullptr;
  dos_fill_rect(e, p, 101, 117, 120, 75, 0);
  if (dx != nullptr && dy != nullptr && dy_size >= 4 && m.map_set && m.map.map_explored != nullptr) {
    const int32_t human = s->human & 7;
    for (int32_t i = 0; i < 50; ++i)
      for (int32_t j = 0; j < 80; ++j) {
        // The same centring on the capital as dos_city_inset_x, so the dots drawn later fall on
        // their squares.
        int32_t x = s->capital_x[human] + j - 40;
        if (x < 0) x += 80;
        if (x >= 80) x -= 80;
        if ((m.map.map_explored(x, i) >> human & 1) == 0) continue;
        // Each 2 x 2 block of squares shares 3 x 3 pixels, and the tables nudge each of the four.
        // Column 5, row 3 starts from 107, 121 and uses entry 3.
        const int32_t k = j % 2 + 2 * (i % 2);
        const int32_t terrain = m.map.map_terrain != nullptr ? m.map.map_terrain(x, i) : -1;
        dos_fill_rect(e, p, 101 + 3 * (j / 2) + static_cast<int8_t>(dx[k]), 118 + 3 * (i / 2) + static_cast<int8_t>(dy[k]),
                      2, 2, terrain == 10 ? 1 : 2);
      }
  }
  dos_frame_box(e, p, 100, 117, 121, 75, 9);
}

// One pass does two jobs: units whose home is this city go to the units pane with their upkeep,
// and in mode 0 units standing here go to the information pane and into the layout.
void dos_city_draw_units(DosEngine* e, const DosCitySnapshot* s) {
  DosCityModule& m = e->city;
  DosCityLayout& l = m.visit.layout;
  const int32_t owner = s->owner;
  const int32_t government = s->government[owner & 7];
  int32_t ux = 8, uy = 69, lx = 100, ly = 116;
  // i counts supported units, starting with the record's two slots, and j those that cost a
  // shield. With size 3 and one slot filled, the third unit drawn makes i = 4 and is the first
  // marked.
  int32_t i = (s->record[26] != 255) + (s->record[27] != 255);
  int32_t j = panel_max(0, i - s->size);
  l.unit_count = 0;
  for (int32_t k = 0; k < 128; ++k) {
    const uint8_t* unit = panel_unit(s, k);
    const int32_t type = unit[3];
    if (type == 255) continue;
    if (static_cast<int8_t>(unit[11]) == s->city) {
      if (type < 26) {
        ++i;
        if (i > s->size || (government >= 2 && (s->rule_flags & 2))) ++j;
        if (j > 0) panel_piece(e, 10, 9, ux + 8, uy + 12);
        if (type == 0) {
          panel_piece(e, 10, 8, ux, uy + 12);
          if (government >= 2) panel_piece(e, 10, 8, ux + 2, uy + 12);
        } else if (government >= 4) {
          // The same figure per unit as in the happiness steps. Types whose word at 2 is 1 are
          // marked even at home.
          const int32_t mark = (government == 5 ? 2 : 1) - (dos_city_wonder_active(s, owner, 16) ? 1 : 0);
          const uint8_t* t = panel_type(s, type);
          if (mark != 0 && panel_word(t + 8) != 0 &&
              (panel_word(t + 2) == 1 || unit[1] != s->x || unit[2] != s->y)) {
            panel_piece(e, 10, 13, ux, uy + 12);
            if (mark == 2) panel_piece(e, 10, 13, ux + 2, uy + 12);
          }
        }
      }
      if (type <= 27) panel_piece(e, 10, 64 + 32 * owner + type, ux, uy);
      if (s->info_mode == 2) dos_city_inset_dot(e, s, unit[1], unit[2], 7);
      ux += 16;
      // Seven units to a row, then y goes 69, 85, 77 and back to 69, so a long list overlaps
      // inside the panel.
      if (ux >= 112) {
        ux = 8;
        uy = uy + 16 > 85 ? uy - 8 : uy + 16;
      }
    }
    if (s->info_mode == 0 && l.unit_count < kDosCityLayoutUnits && unit[1] == s->x && unit[2] == s->y) {
      if (m.map_set && m.map.map_paint_unit != nullptr)
        m.map.map_paint_unit(owner, k, dos_front_screen(e), lx, ly, &kPanelClip);
      char name[kDosCityText] = "";
      dos_city_name(e, s, static_cast<int8_t>(unit[11]), name, sizeof name);
      // Cuts the name to three letters and a full stop; the second byte copied is the terminator.
      if (std::strlen(name) >= 3) std::memcpy(name + 3, ".", 2);
      dos_draw_text_plain(e, &m.city_port, name, lx, ly + 15, 0);
      // The layout keeps the units in drawing order, six to a row, so a place in the grid leads
      // back to its unit.
      l.units[l.unit_count++] = static_cast<int16_t>(k);
      if (l.unit_count % 6 == 0) {
        lx = 100;
        ly += 16;
      } else {
        lx += 18;
      }
    }
  }
}

void dos_city_draw_improvements(DosEngine* e, const DosCitySnapshot* s) {
  DosCityModule& m = e->city;
  DosCityVisit& v = m.visit;
  DosPort* p = &m.city_port;
  dos_city_panel(e, 211, 1, 106, 96);
  v.layout.wonder_rows = 0;
  v.layout.improvement_rows = 0;
  int32_t y = 2, n = 2;
  char name[kDosCityText];
  // Wonders appear only on the first page and share n with the improvements, which leaves them
  // fewer rows.
  if (v.first_row == 0)
    for (int32_t w = 1; w <= 21; ++w) {
      if (s->wonder_cities[w] != s->city) continue;
      dos_city_improvement_name(e, 23 + w, name, sizeof name);
      panel_upper(name);
      dos_fit_text(p, name, 63);
      dos_draw_text_plain(e, p, name, 253, y + 2, 15);
      dos_city_improvement_picture(e, w + 24, n % 2 ? 213 : 233, y - 2);
      y += 6;
      ++n;
      ++v.layout.wonder_rows;
    }
  v.next_first_row = 0;
  for (int32_t b = v.first_row < 0 ? 0 : v.first_row; b < 24; ++b) {
    if ((s->improvements >> b & 1) == 0) continue;
    // n starts at 2, so a page holds 14 rows. The first improvement left over starts the next
    // page; if none is left, next_first_row stays 0. has_more is only ever raised here.
    if (n >= 16) {
      v.has_more = 1;
      v.next_first_row = static_cast<int16_t>(b);
      break;
    }
    ++v.layout.improvement_rows;
    panel_piece(e, 10, 11, 309, y + 1);
    dos_city_improvement_name(e, b, name, sizeof name);
    dos_fit_text(p, name, 56);
    panel_upper(name);
    dos_draw_text_plain(e, p, name, 253, y + 2, 15);
    dos_city_improvement_picture(e, b + 1, n % 2 ? 213 : 233, y - 2);
    y += 6;
    ++n;
  }
  // The first picture is drawn at y 0 and covers the panel's top edge, which these lines put back.
  dos_draw_line(e, p, 231, 0, 250, 0, 0);
  dos_draw_line(e, p, 231, 1, 250, 1, 1);
  if (v.has_more) dos_city_button(e, 287, 88, 28, 9, 1, kPanelRows, 0);
  dos_port_recolour(e, p, 309, 2, 8, 96, 14, 12);
}

void dos_city_draw_production(DosEngine* e, const DosCitySnapshot* s) {
  DosPort* p = &e->city.city_port;
  const int32_t a = dos_city_cost_factor(s);
  const int32_t pr = s->production;
  int32_t cost = 0;
  if (pr >= 0 && pr <= 27)
    cost = panel_word(panel_type(s, pr) + 12);
  else if (pr < 0 && -pr < 46)
    cost = panel_word(s->improvement_types + 6 * -pr);
  // A negative stock and cost would leave f at 0: it stays within 1..99.
  const int32_t f = panel_clamp(panel_max((s->shield_stock - 1) / 100, (cost - 1) / 10) + 1, 1, 99);
  // f squeezes the shields so that the box holds cost * a of them. Cost 20 with no stock gives f =
  // 2; with a = 10 a row takes 20 shields 4 pixels apart, and hy = 72 allows ten rows, 200 in all.
  const int32_t wx = (8 * f - 8) / f - 80 % a;
  const int32_t hy = 8 * ((cost - 1) / f);
  dos_fill_rect(e, p, 230, 99, wx + 83, hy + 27, 1);
  if (s->owner == s->human) {
    dos_city_button(e, 231, 106, 32, 9, 1, kPanelRows, s->status & 0x10 ? 1 : 2);
    dos_city_button(e, 294, 106, 17, 9, 1, kPanelRows, 3);
  }
  if (pr >= 0) {
    panel_piece(e, 10, 64 + 32 * s->owner + pr, 264, 100);
  } else {
    char name[kDosCityText];
    dos_city_improvement_name(e, -pr - 1, name, sizeof name);
    dos_fit_text(p, name, 86);
    dos_draw_text_centred(e, p, name, 274, 100, 15);
  }
  dos_city_panel_fill(e, 231, 116, wx + 81, hy + 9);
  const int32_t row = f * a;
  for (int32_t i = 0; i < s->shield_stock && i < 2000; ++i)
    panel_piece(e, 10, 9, 232 + ((i % row) * (80 / a)) / f, 117 + 8 * (i / row));
}

// Tells whether the item can't be built: an improvement the city already has, a part whose owner's
// spaceship flag is set, a unit once the owner has 127, or a wonder some city holds.
int32_t dos_city_production_blocked(const DosCitySnapshot* s) {
  const int32_t pr = s->production;
  if (pr >= -21 && pr <= -1) return s->improvements >> (-pr - 1) & 1;
  if (pr >= -24 && pr <= -22) return s->spaceship_flags >> (s->owner & 7) & 1;
  if (pr >= 0) return s->qor_unit_count[s->owner & 7] >= 127 ? 1 : 0;
  // Only -25 to -45 get this far, so the wonder index runs from 1 to 21; the order of the tests
  // keeps it in range.
  if (pr >= -45) return s->wonder_cities[-pr - 24] != -1 ? 1 : 0;
  return 0;
}

int32_t dos_city_draw_buttons(DosEngine* e, const DosCitySnapshot* s) {
  // Another nation's city gets no buttons and reports 0, blocked or not.
  if (s->owner != s->human) return 0;
  dos_city_button(e, 284, 190, 32, 12, 4, kPanelRows, 8);
  dos_city_button(e, 231, 190, 41, 9, 1, kPanelRows, 9);
  return dos_city_production_blocked(s);
}

void dos_city_draw_pane_extras(DosEngine* e, const DosCitySnapshot* s) {
  DosPort* p = &e->city.city_port;
  for (int32_t r = 0; r < 3; ++r) {
    const int32_t c = s->record[23 + r];
    // A number beyond the city table means an empty route.
    if (c >= kDosCityCount) continue;
    const uint8_t* other = s->cities[c].bytes;
    char text[kDosCityText] = "";
    dos_city_name(e, s, c, text, sizeof text);
    dos_city_append_text_row(e, text, sizeof text, kPanelRows, 6);
    // Bytes of 12 and 16 give 32: a route of 4, or 2 when both cities have one owner.
    const int32_t sum = static_cast<int8_t>(other[10]) + static_cast<int8_t>(s->record[10]) + 4;
    dos_city_append_number(text, sizeof text, static_cast<int8_t>(other[11]) == s->owner ? sum / 16 : sum / 8);
    dos_city_append_text_row(e, text, sizeof text, kPanelRows, 7);
    if (s->info_mode == 2) dos_city_inset_dot(e, s, other[4], other[5], 10);
    if (s->info_mode == 0) dos_draw_text_plain(e, p, text, 98, 179 + 6 * r, 10);
  }
  // Drawn after the unit and route dots, so the city's own stays on top.
  if (s->info_mode == 2) dos_city_inset_dot(e, s, s->x, s->y, 15);
  if (s->info_mode == 0 && s->pollution_divisor != 0) {
    // With divisor 1 and factor 1, 30 shields and size 8 give 30 + 2 - 20 = 12 icons. A result of
    // 0 or less draws none, and the inner clamp below keeps it from becoming a divisor.
    const int32_t n = s->shields / s->pollution_divisor + s->pollution_pop_factor * s->size / 4 - 20;
    const int32_t step = panel_clamp(100 / panel_clamp(n, 1, 99), 1, 8);
    for (int32_t i = 0; i < n && i < 400; ++i) panel_piece(e, 6, 0, 98 + step * i, 161 + i % 2);
  }
}

// The order matters: the information pane lays the panels that the happiness, units and extras
// routines draw on, and the production box must be there before the buttons go over its lower
// part. The result is the production-blocked flag.
int32_t dos_city_draw_panels(DosEngine* e, const DosCitySnapshot* s) {
  dos_city_draw_info_pane(e, s);
  dos_city_draw_happiness(e, s, s->info_mode == 1);
  dos_city_draw_units(e, s);
  dos_city_draw_improvements(e, s);
  dos_city_draw_production(e, s);
  dos_city_draw_food_box(e, s);
  dos_city_draw_resources(e, s);
  dos_city_draw_top_row(e, s);
  dos_city_draw_pane_extras(e, s);
  return dos_city_draw_buttons(e, s);
}
