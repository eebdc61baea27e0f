// What the World reports scene draws on a report's page: the report code's texts at the edition's
// places, its lines, rectangles, fills, improvement icons, citizens and the historian's mini
// palace (ShowHistorianReport), the top five's city titles (ShowTopFiveCities), the power graph's
// lines (ShowPowerGraph), the world map (ShowWorldMap), the Hall of Fame (ShowHallOfFame), and the
// rating ranking's border and top (ShowQorvaniaRatingRanking).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dos/dos_routines.h"
#include "game/game_globals.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_source.h"
#include "m68/dialogs/m68_report_scenes.h"
#include "m68/dialogs/m68_scene_helpers.h"
#include "m68/dialogs/m68_world.h"
#include "present/pres_translit.h"
#include "present/probe_tables.h"

namespace {


// Turns the game's drawing calls into drawing on the current level's page. m68_world_draw_call
// sorts the calls by hook, phase and return address and hands them to routines that place them
// anew, while the Hall of Fame, the world map, the power graph's curves and the rating's top are
// drawn from the game's memory. Some calls rely on earlier ones through the level record: a city's
// text line sets the row and the text, the title then sets city and owner, and the icons need that
// city. Failed reads and unexpected values mostly clear valid, which hides the report.
M68WorldReport& wp_level(M68WorldModule* m) { return m->follow.levels[m->follow.depth]; }
M68Canvas* wp_page(M68WorldModule* m) { return &m->state.page[m->follow.depth]; }
int16_t wp_arg(const CallEvent* e, uint32_t n) { return static_cast<int16_t>(m68_game_reads.call_arg16(*e, n)); }
int16_t wp_i16(int32_t v) { return static_cast<int16_t>(v); }
// Does not stop the drawing in progress, so callers return where going on makes no sense. With
// valid at 0, m68_world_canvas returns null and later drawing calls are dropped until the report
// ends.
void wp_give_up(M68WorldModule* m) { wp_level(m).valid = 0; }
uint16_t wp_segment(const CallEvent* e) { return static_cast<uint16_t>(e->return_address >> 16); }
uint8_t wp_colour(const M68WorldModule* m, int32_t colour) { return m68_report_colour(&m->state.art, colour); }

void wp_fill(M68WorldModule* m, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour) {
  m68_canvas_fill(wp_page(m), wp_i16(x), wp_i16(y), wp_i16(w), wp_i16(h), colour);
}
void wp_piece(M68WorldModule* m, const M68Picture* sheet, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t x,
              int32_t y, uint32_t flags) {
  m68_canvas_blit_picture(wp_page(m), sheet, wp_i16(sx), wp_i16(sy), wp_i16(w), wp_i16(h), wp_i16(x), wp_i16(y), flags);
}

// Clears the flag on a failed read and does not set it, so several reads can share one flag that
// the caller starts at 1.
int16_t wp_word(const GameGlobal& g, uint32_t byte_offset, int32_t* ok) {
  int32_t read = 1;
  const int16_t v = static_cast<int16_t>(m68_game_reads.read16(g.base() + byte_offset, &read));
  if (read == 0) *ok = 0;
  return v;
}

// City records are 28 bytes each, 128 of them: offset 7 of city 3 is byte 91 of the table. A city
// outside 0 to 127 fails without a read.
bool wp_city_byte(int32_t city, uint32_t offset, uint8_t* out) {
  return city >= 0 && city <= 127 &&
         m68_game_reads.read_block(gg::g_cities.base() + static_cast<uint32_t>(28 * city) + offset, out, 1) == 1;
}

// The score's rows of figures are this much closer: by the game's row spacing.
int32_t wp_score_lift(int32_t spacing) { return spacing <= 8 ? 5 : spacing <= 10 ? 4 : 2; }

void wp_icon(M68WorldModule* m, const CallEvent* e) {
  M68WorldReport& r = wp_level(m);
  const int32_t d = wp_arg(e, 0);
  int32_t x = wp_arg(e, 1), y = wp_arg(e, 2);
  bool failed = false;
  if (r.kind == kM68WorldTopFive) {
    uint8_t size = 0;
    // Needs the city that wp_top_five_title recorded; an icon before the first title gives the
    // report up.
    if (r.city < 0 || !wp_city_byte(r.city, 7, &size)) {
      wp_give_up(m);
      return;
    }
    // The game's x is replaced: icons start behind the city's citizens, 19 apart. A city of size 8
    // puts them at 120, 139 and so on, and from size 20 the start stays at 216.
    x = (size * 8 < 160 ? size * 8 : 160) + 56 + 19 * r.icon_count;
    ++r.icon_count;
    // An icon that would run into the right edge is left out but still counted, and the report
    // stays valid.
    if (x >= 293) return;
  } else if (r.kind == kM68WorldWonders) {
    y += 2;
  } else if (r.kind == kM68WorldScore) {
    int32_t ok = 1;
    const int16_t spacing = wp_word(gg::g_scoreRowSpacing, 0, &ok);
    y -= wp_score_lift(spacing);
    failed = ok == 0;
  }
  if (!((d >= 1 && d <= 21) || (d >= 25 && d <= 45))) {
    wp_give_up(m);
    return;
  }
  // Closes the gap between the two ranges: 21 becomes 20, 25 becomes 21 and 45 becomes 41.
  const int32_t i = d < 25 ? d - 1 : d - 4;
  // The first 40 icons stand in columns of five on the sheet, the last two in a row below. For d =
  // 25, i is 21: column 4, row 1, so 237, 60.
  const int32_t sx = i < 40 ? 161 + 19 * (i / 5) : i == 40 ? 161 : 180, sy = i < 40 ? 50 + 10 * (i % 5) : 100;
  wp_piece(m, m->state.art.sp299, sx, sy, 18, 10, x, y, 0);
  if (failed) wp_give_up(m);
}

void wp_frame(M68WorldModule* m, const CallEvent* e) {
  int32_t dy = 0, h = 0;
  // Four callers' frames are drawn, with the offset and height fixed by caller; one keeps the
  // game's height. Frames from elsewhere are ignored.
  switch (e->return_address) {
    case 0x10800C99: dy = 1, h = 25; break;
    case 0x11880801: h = wp_arg(e, 3); break;
    case 0x11880D2D:
    case 0x118811D3: dy = 2, h = 15; break;
    default: return;
  }
  const int32_t x = wp_arg(e, 0), y = wp_arg(e, 1) + dy, w = wp_arg(e, 2), colour = wp_colour(m, wp_arg(e, 4));
  // The lines include both ends, so the outline covers w + 1 by h + 1 pixels.
  m68_world_draw_line(m, x, y, x + w, y, colour);
  m68_world_draw_line(m, x, y + h, x + w, y + h, colour);
  m68_world_draw_line(m, x, y, x, y + h, colour);
  m68_world_draw_line(m, x + w, y, x + w, y + h, colour);
}

void wp_citizen_icon(M68WorldModule* m, const CallEvent* e) {
  M68WorldReport& r = wp_level(m);
  const int32_t k = wp_arg(e, 0);
  int32_t ok = 1;
  const int16_t spacing = wp_word(gg::g_scoreRowSpacing, 0, &ok);
  if (ok == 0 || k < 0 || k > 8) {
    wp_give_up(m);
    return;
  }
  r.icon_x += 8;
  if (r.icon_x >= 293) {
    r.icon_y += spacing;
    // Bit 3 of y staggers the rows: with a spacing of 8 the rows at 34, 42 and 50 start at x 16,
    // 20 and 16.
    r.icon_x = (r.icon_y & 8) != 0 ? 20 : 16;
  }
  // Icons below y 160 are not drawn, yet the cursor has moved on for them.
  if (r.icon_y <= 160) wp_piece(m, m->state.art.sp257, 8 * k, 128, 8, 16, r.icon_x, r.icon_y, 2);
}

// Runs when the game has finished with the city, as the owner's colour is needed for the line that
// m68_world_replay_text kept. It also records the city for the improvement icons that follow.
void wp_top_five_title(M68WorldModule* m, const CallEvent* e) {
  M68WorldReport& r = wp_level(m);
  const int32_t city = wp_arg(e, 0);
  uint8_t owner = 0;
  if (city < 0 || city > 127 || !wp_city_byte(city, 11, &owner) || owner > 7) {
    wp_give_up(m);
    return;
  }
  r.city = city;
  r.owner = owner;
  // row_y was stored as the line's y less 3, so adding 3 puts the title at the game's own height.
  m68_world_draw_text(m, r.text, 160, r.row_y + 3, m->state.art.primary[owner], 1, 0, 1, 0);
}

void wp_palace(M68WorldModule* m, const CallEvent* e) {
  M68WorldReport& r = wp_level(m);
  // Both phases arrive here: the depth rises at entry and falls at exit, and tiles are taken as
  // the palace's while it is above 0.
  if (e->phase == 2) {
    if (r.palace_depth > 0) --r.palace_depth;
    return;
  }
  ++r.palace_depth;
  r.palace_x = wp_arg(e, 2);
  // Scales the height by 10/16, rounding up for positive values: 100 gives 1015 / 16 = 63.
  const int32_t y = (wp_arg(e, 3) * 10 + 15) / 16;
  r.palace_y = y - 9;
  // Keeps y + 4 between -1024 and 2048, the range m68_world_draw_line accepts.
  if (y < -1028 || y > 2044) {
    wp_give_up(m);
    return;
  }
  m68_world_draw_line(m, 123, y + 4, 196, y + 4, 2);
}

void wp_palace_tile(M68WorldModule* m, const CallEvent* e) {
  M68WorldReport& r = wp_level(m);
  const uint16_t tile = m68_game_reads.call_arg16(*e, 0);
  // The tile's place in the game's table of 60 shapes picks its picture, the first match winning.
  // A failed read ends the search with t at -1, which gives up below.
  int32_t t = -1;
  for (int32_t i = 0; i < 60 && t < 0; ++i) {
    int32_t ok = 1;
    const uint16_t w = m68_game_reads.read16(gg::g_miniPalaceShapes.base() + static_cast<uint32_t>(2 * i), &ok);
    if (ok == 0) break;
    if (w == tile) t = i;
  }
  const int32_t dx = wp_arg(e, 3) - r.palace_x;
  // The game's palace columns are 14 apart, so an offset that is no multiple of 14, or lies beyond
  // column 8, is not a palace tile.
  if (t < 0 || dx < 0 || dx % 14 != 0 || dx / 14 > 8) {
    wp_give_up(m);
    return;
  }
  // Columns shrink to 7 pixels: an offset of 28 is column 2, drawn at x 142. The sheet holds 20
  // shapes a row, so t = 25 comes from 195, 16.
  wp_piece(m, m->state.art.sp257, 160 + 7 * (t % 20), 16 * (t / 20), 7, 15, 128 + 7 * dx / 14, r.palace_y - 1, 2);
}

}  // namespace

void m68_world_draw_text(M68WorldModule* module, const char* text, int32_t x, int32_t y, int32_t colour,
                         int32_t centred, int32_t shadow, int32_t font_number, int32_t limit) {
  const M68Font* font = m68_source_font(module->state.art.source, font_number);
  // The length is limited before the copy into line, so the copy is not cut short.
  if (font == nullptr || text == nullptr || std::strlen(text) >= 512) {
    wp_give_up(module);
    return;
  }
  char line[512];
  std::snprintf(line, sizeof line, "%s", text);
  // Shortens the local copy in place. The width returned is used for centring, so a shortened text
  // is centred by what remains of it.
  const int32_t width = m68_report_shorten(module->state.art.edition, font, line, limit);
  const int32_t length = static_cast<int32_t>(std::strlen(line));
  if (centred != 0) x -= width / 2;
  M68Canvas* page = wp_page(module);
  // The shadow goes down first, one pixel lower in colour 0, so that the text lies over it.
  if (shadow != 0) m68_canvas_draw_text(page, font, wp_i16(x), wp_i16(y + 1), line, length, 0, 0, 0);
  m68_canvas_draw_text(page, font, wp_i16(x), wp_i16(y), line, length, static_cast<uint8_t>(colour), 0, 0);
}

void m68_world_draw_line(M68WorldModule* module, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t colour) {
  // The range keeps the coordinates within 16 bits for wp_fill and bounds the number of steps in
  // the loop below.
  for (const int32_t v : {x0, y0, x1, y1})
    if (v < -1024 || v > 2048) {
      wp_give_up(module);
      return;
    }
  const int32_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  // Integer line stepping: error weighs the x distance against the y distance, and a step may move
  // in x, y or both. From 0,0 to 3,1 it draws 0,0, 1,0, 2,1 and 3,1.
  int32_t error = dx - dy;
  for (;;) {
    wp_fill(module, x0, y0, 1, 1, static_cast<uint8_t>(colour));
    if (x0 == x1 && y0 == y1) return;
    const int32_t twice = 2 * error;
    if (twice >= -dy) error -= dy, x0 += sx;
    if (twice <= dx) error += dx, y0 += sy;
  }
}

// Starts from the game's own position, colour and style, then lets the return address change them
// for the smaller page. The text is read first, so an unreadable string gives the report up even
// where the line would not be drawn.
void m68_world_replay_text(M68WorldModule* module, const CallEvent* e) {
  M68WorldReport& r = wp_level(module);
  char text[512];
  if (m68_read_game_string_sized(m68_game_reads.call_arg32(*e, 0), text, sizeof text) == 0) {
    wp_give_up(module);
    return;
  }
  int32_t x = wp_arg(e, 2), y = wp_arg(e, 3), colour = wp_colour(module, wp_arg(e, 4)), font = 1, limit = 0;
  bool centred = e->hook == kHookDrawCenteredShadowedScreenText || e->hook == kHookDrawCenteredScreenText;
  bool shadow = e->hook == kHookDrawShadowedScreenText || e->hook == kHookDrawCenteredShadowedScreenText;
  const char* shown = text;
  switch (e->return_address) {
    case 0x10180234:  // the report header's main line
      return;
    case 0x101802D7:
    case 0x10180364:
      // The two lower header lines get fixed heights and lose their shadow.
      y = e->return_address == 0x101802D7 ? 10 : 18;
      shadow = false;
      break;
    case 0x11880C16:
    case 0x11880D94:
    case 0x10800AFC:
    case 0x118809C8:
      x = e->return_address == 0x10800AFC ? 80 : 100;
      centred = false;
      break;
    case 0x11880D6F:  // a wonder's line: the whole text kept at its shortening
      shown = r.text;
      centred = shadow = false;
      // The kept text is longer than the game's shortened one, so m68_world_draw_text shortens it
      // again to 270.
      limit = 270;
      break;
    case 0x10800BE2:  // a city's line: drawn with the city's title at ProcessCity
      ++r.row_count;
      // Starts a new city: the row is placed from this line and the icon count returns to 0 for
      // the city's own icons. The drawing waits because the owner is not known yet.
      r.row_y = y - 3;
      r.icon_count = 0;
      std::snprintf(r.text, sizeof r.text, "%s", text);
      return;
    case 0x104016C9: y -= 2; break;
    case 0x1040161B: x -= 4, y -= 2, colour = 11; break;
    case 0x104017E4:
    case 0x10401990:
    case 0x10401A8E: y -= 4; break;
    case 0x1188245A: {
      const M68Font* f = m68_source_font(module->state.art.source, 1);
      // Sets the text against the right side so that it ends at 318: a width of 50 starts at 268.
      x = 318 - (f != nullptr ? m68_text_width(module->state.art.edition, f, text, static_cast<int32_t>(std::strlen(text))) : 0);
      centred = false;
      break;
    }
    case 0x118808C7: font = 2; break;
    default: break;
  }
  // Comes after the switch, so the rating's font replaces the one chosen there and its shift is
  // added to y.
  if (r.kind == kM68WorldRating) {
    font = 7;
    if (e->return_address == 0x10800956) {
      y += 14;
      // Remembers the player's own row, which wld_follow highlights when the game starts to wait.
      r.row_y = y;
    } else {
      y -= 4;
    }
  }
  m68_world_draw_text(module, shown, x, y, colour, centred ? 1 : 0, shadow ? 1 : 0, font, limit);
}

void m68_world_draw_people(M68WorldModule* module, int32_t city, int32_t y, int32_t specialists) {
  int32_t ok = 1;
  uint8_t size = 0, low = 0, high = 0;
  const int16_t current = wp_word(gg::g_currentCity, 0, &ok);
  const int32_t happy = wp_word(gg::g_cityHappyCount, 0, &ok), unhappy = wp_word(gg::g_cityUnhappyCount, 0, &ok);
  const int32_t marked = wp_word(gg::g_unhappyOverflow, 0, &ok);
  // The happy and unhappy counts belong to the game's current city, so they are used only if that
  // is the city asked for. Groups that add up to more than the city's size are refused, which
  // keeps content from going negative.
  if (ok == 0 || current != city || !wp_city_byte(city, 7, &size) || !wp_city_byte(city, 20, &low) ||
      !wp_city_byte(city, 21, &high) || size < 1 || specialists < 0 || happy < 0 || unhappy < 0 ||
      specialists + happy + unhappy > size) {
    wp_give_up(module);
    return;
  }
  const uint16_t kinds = static_cast<uint16_t>(low | high << 8);
  // A row wider than 250 pixels is squeezed: size 35 keeps 7 pixels each, while size 40 would need
  // 280 and gets 6.
  const int32_t spacing = size * 7 > 250 ? 250 / size : 7;
  // The content citizens are what is left: size 10 with 3 happy, 2 unhappy and 1 specialist leaves
  // 4.
  const int32_t content = size - happy - unhappy - specialists;
  const M68Picture* sheet = module->state.art.sp257;
  int32_t x = 48;
  // Neighbours alternate between two pictures of their group, here and in the two loops below.
  for (int32_t i = 0; i < happy; ++i, x += spacing) wp_piece(module, sheet, i % 2 == 0 ? 0 : 8, 128, 8, 16, x, y, 2);
  for (int32_t i = 0; i < content; ++i, x += spacing) wp_piece(module, sheet, i % 2 == 0 ? 16 : 24, 128, 8, 16, x, y, 2);
  if (content > 0) x += 2;
  for (int32_t i = 0; i < unhappy; ++i, x += spacing) {
    wp_piece(module, sheet, i % 2 == 0 ? 32 : 40, 128, 8, 16, x, y, 2);
    // The first of the unhappy, as many as the overflow count says, are marked by turning colour 5
    // into 12.
    if (i < marked) m68_canvas_replace_colour(wp_page(module), wp_i16(x), wp_i16(y), 12, 14, 5, 12);
  }
  x += 4;
  // Each specialist has two bits, the first in the lowest. With kinds = 9 the first is 1 and the
  // second 2, taken from sheet x 48 and 56. The 16 bits hold eight specialists, so later ones are
  // drawn as kind 1.
  for (int32_t j = 0; j < specialists; ++j, x += spacing)
    wp_piece(module, sheet, 40 + 8 * (j < 8 ? (kinds >> (2 * j)) & 3 : 1), 128, 8, 16, x, y, 2);
}

void m68_world_draw_call(M68WorldModule* module, const CallEvent* e) {
  M68WorldReport& r = wp_level(module);
  const bool entry = e->phase == 1;
  // Handled before the entry test below because the title is drawn at the exit of this call.
  if (e->hook == kHookProcessCity) {
    if (!entry && e->return_address == 0x10800BED) wp_top_five_title(module, e);
    return;
  }
  if (e->hook == kHookDrawMiniPalace && r.kind == kM68WorldHistorian) {
    wp_palace(module, e);
    return;
  }
  // The palace needed its exit too; from here on the entry of a call is enough, as its arguments
  // are known by then.
  if (!entry) return;
  if (e->hook == kHookDrawTile) {
    if (r.palace_depth > 0) wp_palace_tile(module, e);
    return;
  }
  // The map and the Hall of Fame were drawn whole when their report began, so the game's own
  // drawing must not go over them.
  if (r.page_open == 0 || r.kind == kM68WorldMap || r.kind == kM68WorldHallOfFame) return;
  const uint16_t segment = wp_segment(e);
  switch (e->hook) {
    case kHookDrawScreenText:
    case kHookDrawShadowedScreenText:
    case kHookDrawCenteredShadowedScreenText:
    case kHookDrawCenteredScreenText:
      // Texts count when they come from one of the four segments with report code; other texts
      // drawn meanwhile are not the page's.
      if (segment == 0x1018 || segment == 0x1040 || segment == 0x1080 || segment == 0x1188)
        m68_world_replay_text(module, e);
      return;
    case kHookFillRectLogical:
      if (r.kind == kM68WorldScore && (e->return_address == 0x10401AE9 || e->return_address == 0x10401B34))
        wp_fill(module, wp_arg(e, 2), wp_arg(e, 3), wp_arg(e, 4), wp_arg(e, 5), wp_colour(module, wp_arg(e, 6)));
      return;
    case kHookDrawScreenLine:
      if (segment != 0x1188) return;
      // This line is made to end at y 192, the base line from which m68_world_draw_power_graph
      // measures, and drawn in colour 0.
      if (r.kind == kM68WorldPowerGraph && e->return_address == 0x11880844) {
        m68_world_draw_line(module, wp_arg(e, 0), wp_arg(e, 1), wp_arg(e, 2), 192, 0);
      } else {
        m68_world_draw_line(module, wp_arg(e, 0), wp_arg(e, 1), wp_arg(e, 2), wp_arg(e, 3), wp_colour(module, wp_arg(e, 4)));
      }
      return;
    case kHookFrameRectLogical:
      wp_frame(module, e);
      return;
    case kHookDrawImprovementIconLogical:
      wp_icon(module, e);
      return;
    case kHookDrawCityPeopleRow:
      if (r.kind == kM68WorldTopFive && e->return_address == 0x10800C5F)
        m68_world_draw_people(module, wp_arg(e, 0), r.row_y + 10, wp_arg(e, 3));
      return;
    case kHookDrawScoreCitizenIcon:
      if (r.kind == kM68WorldScore) wp_citizen_icon(module, e);
      return;
    default:
      return;
  }
}

namespace {

// A line of the Hall of Fame: left out when the font is missing or the line too long.
void wp_fame_text(M68WorldModule* m, const char* text, int32_t x, int32_t y, uint8_t colour, bool centred) {
  const M68Font* font = m68_source_font(m->state.art.source, 1);
  if (font == nullptr || text == nullptr) return;
  const int32_t length = static_cast<int32_t>(std::strlen(text));
  if (length >= 512) return;
  if (centred) x -= m68_text_width(m->state.art.edition, font, text, length) / 2;
  m68_canvas_draw_text(wp_page(m), font, wp_i16(x), wp_i16(y), text, length, colour, 0, 0);
}

int32_t wp_text_width(const M68WorldModule* m, const char* text) {
  const M68Font* font = m68_source_font(m->state.art.source, 1);
  return font != nullptr ? m68_text_width(m->state.art.edition, font, text, static_cast<int32_t>(std::strlen(text))) : 0;
}

// A name of the entry: up to its first NUL, at most 16 characters, in the editions' ASCII.
void wp_fame_name(const uint8_t* raw, char* out, int32_t size) {
  int32_t n = 0;
  while (n < 16 && raw[n] != 0) ++n;
  pres_text_to_ascii(reinterpret_cast<const char*>(raw), n, out, size);
}

int16_t wp_le16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

}  // namespace

int32_t m68_world_fame_lines(const M68WorldModule* module, const uint8_t* e, int32_t index, char (*lines)[1024]) {
  static constexpr int32_t kTitles[5] = {0, 6, 12, 20, 26}, kSuffixes[5] = {168, 180, 192, 202, 210};
  const EditionSource* source = module->state.art.source;
  // The entry's numbers are little-endian words at fixed offsets. The difficulty is checked before
  // it indexes the two tables of five.
  const int16_t score = wp_le16(e), difficulty = wp_le16(e + 2), year = wp_le16(e + 6), population = wp_le16(e + 12);
  if (difficulty < 0 || difficulty > 4) return 0;
  const char* title = m68_source_program_string(source, 52, kTitles[difficulty], nullptr);
  if (title == nullptr) return 0;
  char leader[64], people[64], tail[64];
  wp_fame_name(e + 14, leader, sizeof leader);
  wp_fame_name(e + 46, people, sizeof people);
  std::snprintf(lines[0], 1024, "%d. %s, %s of the %s", index + 1, leader, title, people);
  // A negative year is written without its sign: -1500 gives " to 1500 BC.".
  std::snprintf(tail, sizeof tail, " to %d %s", year < 0 ? -year : year, year < 0 ? "BC." : "AD.");
  // The year is added only if the whole line, starting at x 8, ends before 320 and stays below the
  // 512 characters wp_fame_text accepts; otherwise the line goes without it.
  if (8 + wp_text_width(module, lines[0]) + wp_text_width(module, tail) < 320 &&
      std::strlen(lines[0]) + std::strlen(tail) < 512)
    std::strncat(lines[0], tail, 1024 - std::strlen(lines[0]) - 1);
  char count[32];
  // The population counts ten thousands: 45 becomes 450,000 and 1234 becomes 12,340,000, the lower
  // two digits padded so that 1205 gives 12,050,000.
  if (population < 100) {
    std::snprintf(count, sizeof count, "%d0,000", population);
  } else {
    std::snprintf(count, sizeof count, "%d,%02d0,000", population / 100, population % 100);
  }
  const char* suffix = m68_source_program_string(source, 52, kSuffixes[difficulty], nullptr);
  lines[1][0] = 0;
  if (suffix != nullptr) std::snprintf(lines[1], 1024, "Population: %s, Score: %d%s", count, score, suffix);
  // Multiplied before dividing to keep the fraction: a score of 500 at difficulty 2 gives 1500 /
  // 50 = 30%.
  std::snprintf(lines[2], 1024, "    --- QORVANIA RATING: %d%% ---", score * (difficulty + 1) / 50);
  return 1;
}

int32_t m68_world_draw_hall_of_fame(M68WorldModule* module, int32_t highlighted) {
  uint8_t fame[468];
  // The table is six entries of 78 bytes. A short read refuses the page, as part of an entry could
  // not be told from a real one.
  if (m68_game_reads.read_block(gg::g_hallOfFame.base(), fame, sizeof fame) != sizeof fame) return 0;
  const EditionSource* source = module->state.art.source;
  wp_fame_text(module, m68_source_program_string(source, 52, 74, nullptr), 160, 16, 0, true);
  wp_fame_text(module, m68_source_program_string(source, 52, 88, nullptr), 160, 24, 0, true);
  m68_world_draw_line(module, 80, 32, 240, 32, 14);
  int32_t y = 40;
  for (int32_t entry = 0; entry < 6; ++entry) {
    // Five of the six entries have room. Normally the sixth is left out; when it is the
    // highlighted one it takes the fifth's place, still numbered 6.
    if ((entry == 4 && highlighted == 5) || (entry == 5 && highlighted != 5)) continue;
    const uint8_t* e = fame + 78 * entry;
    // A score of 0 or less marks an empty entry, which gets one line but the same 26 pixels of
    // height.
    if (wp_le16(e) <= 0) {
      wp_fame_text(module, m68_source_program_string(source, 52, 102, nullptr), 8, y, 0, false);
    } else {
      char lines[3][1024];
      const int32_t n = m68_world_fame_lines(module, e, entry, lines);
      if (n == 0) return 0;
      wp_fame_text(module, lines[0], 8, y, 0, false);
      if (lines[1][0] != 0) wp_fame_text(module, lines[1], 20, y + 8, 7, false);
      wp_fame_text(module, lines[2], 20, y + 16, 12, false);
    }
    // Done after the texts: background colour 15 turns to 14, while the lines in 0, 7 and 12 keep
    // their colours.
    if (entry == highlighted) m68_canvas_replace_colour(wp_page(module), 4, wp_i16(y - 2), 296, 26, 15, 14);
    y += 26;
  }
  return 1;
}

void m68_world_draw_border(M68WorldModule* module) {
  const M68Picture* sp299 = module->state.art.sp299;
  wp_piece(module, sp299, 192, 120, 8, 8, 0, 0, 0);
  wp_piece(module, sp299, 200, 120, 8, 8, 312, 0, 0);
  wp_piece(module, sp299, 208, 120, 8, 8, 0, 192, 0);
  wp_piece(module, sp299, 216, 120, 8, 8, 312, 192, 0);
  // The edges fill the space between the 8-pixel corners: 23 pieces down each side and 38 along
  // the top and bottom.
  for (int32_t y = 8; y <= 184; y += 8) {
    wp_piece(module, sp299, 216, 128, 8, 8, 0, y, 0);
    wp_piece(module, sp299, 200, 128, 8, 8, 312, y, 0);
  }
  for (int32_t x = 8; x <= 304; x += 8) {
    wp_piece(module, sp299, 192, 128, 8, 8, x, 0, 0);
    wp_piece(module, sp299, 208, 128, 8, 8, x, 192, 0);
  }
}

void m68_world_draw_rating_top(M68WorldModule* module) {
  int32_t ok = 1;
  const int16_t nation = wp_word(gg::g_humanPlayer, 0, &ok);
  if (ok == 0 || nation < 1 || nation > 7) {
    wp_give_up(module);
    return;
  }
  const int16_t government = wp_word(gg::g_government, static_cast<uint32_t>(2 * nation), &ok);
  // Each nation has five words in this table and the second is read: for nation 2 that is word 11,
  // byte 22.
  const int16_t known = wp_word(gg::g_qorKnownAdvances, static_cast<uint32_t>(2 * (5 * nation + 1)), &ok);
  if (ok == 0 || government < 0 || government > 5) {
    wp_give_up(module);
    return;
  }
  char name[16];
  // Governments 0 and 1 share picture 0, 2 uses 1, 4 and 5 share 2, and 3 has its own, always with
  // an a. Bit 0x10 of the known advances picks m for the others, so government 5 with it gives
  // govt2m.pic.
  std::snprintf(name, sizeof name, "govt%d%c.pic", government == 3 ? 3 : government / 2,
                government != 3 && (known & 0x10) != 0 ? 'm' : 'a');
  const M68Picture* picture = m68_source_picture(module->state.art.source, name);
  if (picture == nullptr) {
    wp_give_up(module);
    return;
  }
  wp_piece(module, picture, 40, 0, 40, 60, 10, 10, 0);
  wp_piece(module, picture, 80, 0, 40, 60, 270, 10, 0);
  // Five pieces of 32 cover x 80 to 239, the second row cut to 11 so that the panel ends at y 30.
  for (int32_t x = 80; x <= 208; x += 32) {
    wp_piece(module, module->state.art.sp299, 288, 120, 32, 16, x, 4, 0);
    wp_piece(module, module->state.art.sp299, 288, 120, 32, 11, x, 20, 0);
  }
  // The edges come after the panel's pieces, which would otherwise cover them: colour 11 at the
  // top and left, 8 at the bottom and right.
  wp_fill(module, 80, 4, 160, 1, 11);
  wp_fill(module, 80, 4, 1, 27, 11);
  wp_fill(module, 80, 30, 160, 1, 8);
  wp_fill(module, 239, 4, 1, 27, 8);
}

uint32_t m68_world_read_block(uint32_t address, void* buffer, uint32_t count) {
  return m68_game_reads.read_block(address, buffer, count);
}

void m68_world_draw_power_graph(M68WorldModule* module) {
  DosPowerGraph graph;
  if (dos_routines.read_power_graph(&graph, m68_world_read_block, nullptr) == 0) {
    wp_give_up(module);
    return;
  }
  const int32_t m = dos_routines.graph_max(&graph);
  for (int32_t n = 1; n <= 7; ++n) {
    if (dos_routines.graph_nation_shown(&graph, n) == 0) continue;
    // Each curve starts on the base line, so its first stroke rises straight up at x 4 to the
    // first sample.
    int32_t x = 4, y = 192;
    for (int32_t j = 0; j < graph.sample_count && j < 150; ++j) {
      // Samples lie eight to a step, one per nation. A value equal to m lands at y 12, half of it
      // at 102 and 0 on the base line; 150 steps of 2 pixels end at x 302.
      const int32_t to_x = 4 + 2 * j, to_y = 192 - graph.samples[8 * j + n] * 180 / m;
      m68_world_draw_line(module, x, y, to_x, to_y, module->state.art.primary[n]);
      x = to_x, y = to_y;
    }
  }
}

int32_t m68_world_draw_world_map(M68WorldModule* module) {
  DosWorldMap& map = module->state.world_map;
  if (dos_routines.read_world_map(&map, m68_world_read_block, nullptr) == 0) return 0;
  // Must follow the read, which fills the map record: the edition's colours then replace the ones
  // in it before the cells are worked out.
  std::memcpy(map.nation_colour, module->state.art.primary, sizeof map.nation_colour);
  int16_t x_origin = 0, y_shift = 0;
  dos_routines.world_view_origin(&map, &x_origin, &y_shift);
  for (int32_t y = 0; y < 50; ++y)
    for (int32_t x = 0; x < 80; ++x) {
      DosWorldMapCell cell;
      dos_routines.world_map_cell(&map, x_origin, y_shift, x, y, &cell);
      // Cells that are not visible keep the page's background, colour 0 for this report.
      if (cell.visible == 0) continue;
      // A negative swatch position means the cell has no terrain piece, though a mark may still be
      // drawn.
      if (cell.swatch_x >= 0 && cell.swatch_y >= 0)
        wp_piece(module, module->state.art.sp299, cell.swatch_x, cell.swatch_y, 4, 4, cell.px, cell.py, 0);
      if (cell.mark == 1) {
        wp_fill(module, cell.px, cell.py, 4, 4, cell.mark_colour);
      } else if (cell.mark == 2) {
        // A mark of 2 is a 3 by 3 square over a shadow one pixel right and down, so the shadow
        // must be filled first.
        wp_fill(module, cell.px + 1, cell.py + 1, 3, 3, 0);
        wp_fill(module, cell.px, cell.py, 3, 3, cell.mark_colour);
      }
    }
  return 1;
}
