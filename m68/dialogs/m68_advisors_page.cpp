// What the advisors scene draws on a report's page: the report code's texts with the edition's
// names and places, its lines, the research bar and bulbs, unit sprites, portraits, citizens rows,
// improvement icons and the intelligence list's nation buttons.
#include <cstdio>
#include <cstring>

#include "game/game_globals.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_source.h"
#include "m68/dialogs/m68_advisors.h"
#include "m68/dialogs/m68_report_scenes.h"
#include "m68/dialogs/m68_scene_helpers.h"
#include "present/pres_translit.h"
#include "present/probe_tables.h"
#include "zoom/zoom_routines.h"

namespace {


// The record and the page canvas are both picked by follow.depth, so a dossier opened over the
// intelligence list gets its own figures and its own page. The depth has to be 0 or 1 here, as it
// indexes two-element arrays without a check.
M68AdvisorsReport& advp_level(M68AdvisorsModule* m) { return m->follow.levels[m->follow.depth]; }
M68Canvas* advp_page(M68AdvisorsModule* m) { return &m->state.page[m->follow.depth]; }
// Arguments are taken as 16-bit words and sign-extended, so a coordinate of 0xFFFF reads as -1 and
// not as 65535.
int16_t advp_arg(const CallEvent* e, uint32_t n) { return static_cast<int16_t>(m68_game_reads.call_arg16(*e, n)); }
int16_t advp_i16(int32_t v) { return static_cast<int16_t>(v); }
// Clears the flag and nothing else: drawing already on the page stays there, and the caller must
// still return by itself.
void advp_give_up(M68AdvisorsModule* m) { advp_level(m).valid = 0; }

bool advp_game_string(FarPtr at, char* out, int32_t size) { return m68_read_game_string_sized(at, out, size) != 0; }

int32_t advp_width(const M68AdvisorsModule* m, const char* text) {
  const M68Font* font = m68_source_font(m->state.art.source, 1);
  return font != nullptr ? m68_text_width(m->state.art.edition, font, text, static_cast<int32_t>(std::strlen(text))) : 0;
}

void advp_fill(M68AdvisorsModule* m, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour) {
  m68_canvas_fill(advp_page(m), advp_i16(x), advp_i16(y), advp_i16(w), advp_i16(h), colour);
}

// A piece of sp257 or sp299 onto the page; flags as m68_canvas_blit_picture takes them.
void advp_piece(M68AdvisorsModule* m, const M68Picture* sheet, int32_t sx, int32_t sy, int32_t w, int32_t h,
                int32_t x, int32_t y, uint32_t flags) {
  m68_canvas_blit_picture(advp_page(m), sheet, advp_i16(sx), advp_i16(sy), advp_i16(w), advp_i16(h), advp_i16(x),
                          advp_i16(y), flags);
}

// The 18 x 10 icon of an improvement from sp299, false for numbers without one.
bool advp_icon_source(int32_t d, int32_t* sx, int32_t* sy) {
  // Numbers 22 to 24 have no icon, so the rest are closed up into an index i of 0 to 41. The first
  // forty lie in columns of five, 19 pixels apart; the last two stand in a sixth row at y 100.
  // Number 25 gives i = 21, column 4, row 1, so the piece at 237, 60; number 44 gives i = 40, the
  // piece at 161, 100.
  if (!((d >= 1 && d <= 21) || (d >= 25 && d <= 45))) return false;
  const int32_t i = d < 25 ? d - 1 : d - 4;
  if (i < 40) {
    *sx = 161 + 19 * (i / 5);
    *sy = 50 + 10 * (i % 5);
  } else {
    *sx = i == 40 ? 161 : 180;
    *sy = 100;
  }
  return true;
}

void advp_draw_icon(M68AdvisorsModule* m, const CallEvent* e) {
  M68AdvisorsReport& r = advp_level(m);
  const int32_t d = advp_arg(e, 0);
  int32_t sx = 0, sy = 0;
  if (!advp_icon_source(d, &sx, &sy)) return;
  // The icons stand side by side after those of the five improvements the page always shows first.
  int32_t k = 0;
  // Improvement number d has bit d - 1, and the strict comparison keeps an icon from counting
  // itself. For d = 11 with bits 3 and 9 set, k is 2 and the icon goes to x = 212 + 36 = 248.
  for (const int32_t bit : {3, 4, 9, 10, 13})
    if (bit < d - 1 && (r.improvements >> bit & 1) != 0) ++k;
  advp_piece(m, m->state.art.sp299, sx, sy, 18, 10, 212 + 18 * k, r.row_y - 1, 0);
}

void advp_draw_line(M68AdvisorsModule* m, const CallEvent* e) {
  M68AdvisorsReport& r = advp_level(m);
  const int32_t x0 = advp_arg(e, 0), y0 = advp_arg(e, 1), x1 = advp_arg(e, 2);
  // Drawing calls are told apart by the address they return to. On the military and casualty pages
  // the separating line opens a new row: it sets row_count and row_y, which the unit sprite and
  // the texts placed at row_y rely on, so it has to be handled before them.
  const bool military = e->return_address == 0x10180708, casualties = e->return_address == 0x10180A4D;
  if (military || casualties) {
    ++r.row_count;
    r.row_y = y0 + (military ? 2 : 1);
    advp_fill(m, 36, y0, 319 - 36 + 1, 1, military ? 9 : 8);
    return;
  }
  // The ends may come in either order and both belong to the line, hence the + 1. The line is
  // drawn level at y0; the call's second y is not read.
  const int32_t left = x0 < x1 ? x0 : x1, right = x0 < x1 ? x1 : x0;
  advp_fill(m, left, y0, right - left + 1, 1, m68_advisors_colour(m, advp_arg(e, 4)));
}

void advp_research_bar(M68AdvisorsModule* m, const CallEvent* e) {
  M68AdvisorsReport& r = advp_level(m);
  const int32_t x = advp_arg(e, 2), width = advp_arg(e, 4);
  // The start of the bar and a count of zero are what the bulb calls build on, so this call must
  // come before them. A step or width out of range gives up the report before anything is drawn.
  r.bulb_x = x;
  r.bulb_count = 0;
  if (r.bulb_step < 1 || r.bulb_step > 64 || width < 8 || width > 304) {
    advp_give_up(m);
    return;
  }
  advp_fill(m, x, 25, width, 16, 9);
}

void advp_sprite(M68AdvisorsModule* m, const CallEvent* e) {
  M68AdvisorsReport& r = advp_level(m);
  const int32_t s = advp_arg(e, 0);
  if (e->return_address == 0x10180548) {
    // bulb_step is in eighths of a pixel, and multiplying before dividing keeps the rounding from
    // adding up: with a step of 20 the bulbs stand 0, 2, 5 and 7 pixels from bulb_x.
    advp_piece(m, m->state.art.sp257, 129, 41, 7, 7, r.bulb_count * r.bulb_step / 8 + r.bulb_x, 33, 2);
    ++r.bulb_count;
    return;
  }
  if (e->return_address != 0x10180732 && e->return_address != 0x10180A78) return;
  // The sprite number is 64 + 32 * nation + type, so 133 is nation 2, type 5. A number under 64
  // can still give nation 0 through truncating division, which is why s itself is tested below as
  // well.
  const int32_t nation = (s - 64) / 32, type = (s - 64) % 32;
  // Kept for the name call of the same row, which finds the unit's name by this type and not by
  // the game's text.
  r.unit_type = type;
  if (s < 64 || nation > 7 || type > 27) {
    advp_give_up(m);
    return;
  }
  // A unit of the type with no orders and standing alone.
  uint8_t unit[12] = {};
  unit[3] = static_cast<uint8_t>(type);
  unit[6] = unit[10] = 255;
  m68_map_art_draw_unit(&m->state.art, advp_page(m), zoom_routines.world_snapshot(), nation, unit,
                        r.row_count % 2 == 1 ? 2 : 18, r.row_y - 4);
}

void advp_text_out(M68AdvisorsModule* m, const char* text, int32_t x, int32_t y, int32_t colour, bool centred,
                   bool shadow, int32_t limit) {
  m68_advisors_draw_text(m, text, x, y, colour, centred ? 1 : 0, shadow ? 1 : 0, limit);
}

// "%s %s%s": the game's text up to its first blank, the edition's name, the text from its last comma.
bool advp_rebuild_trade_line(const char* text, const char* name, char* out, int32_t size) {
  // Cutting at the first blank and the last comma lets the replaced name hold blanks and commas of
  // its own. With the name "Templo", "a Temple, 40" becomes "a Templo, 40". A text without both
  // marks in that order, or a result that would be cut short, returns false.
  const char* blank = std::strchr(text, ' ');
  const char* comma = std::strrchr(text, ',');
  if (name == nullptr || blank == nullptr || comma == nullptr || blank >= comma) return false;
  return std::snprintf(out, static_cast<size_t>(size), "%.*s %s%s", static_cast<int>(blank - text), text, name,
                       comma) < size;
}

void advp_squeeze_blanks(char* text) {
  // Works in place, since the write position never passes the read position. A run of blanks
  // becomes one blank, also at the start: "  a   b" turns into " a b".
  char* to = text;
  for (const char* from = text; *from != 0; ++from)
    if (*from != ' ' || to == text || to[-1] != ' ') *to++ = *from;
  *to = 0;
}

}  // namespace

uint8_t m68_advisors_colour(const M68AdvisorsModule* module, int32_t colour) {
  return m68_report_colour(&module->state.art, colour);
}

const char* m68_advisors_name_text(const M68AdvisorsModule* module, int32_t list, int32_t index) {
  // The names sit in fixed-length records of one program string: 22 bytes for an advance, 30 for
  // an improvement, 34 for a unit. Advance 3 is at 600 + 66 = 666. An unknown list or an index out
  // of range leaves the offset at -1 and yields null, which callers must check.
  int32_t offset = -1;
  if (list == 130 && index >= 0 && index <= 71) offset = 600 + 22 * index;
  if (list == 131 && index >= 1 && index <= 45) offset = 2328 + 30 * index;
  if (list == 132 && index >= 0 && index <= 27) offset = 3752 + 34 * index;
  return offset >= 0 ? m68_source_program_string(module->state.art.source, 113, offset, nullptr) : nullptr;
}

int32_t m68_advisors_shorten(const M68AdvisorsModule* module, char* text, int32_t limit) {
  const M68Font* font = m68_source_font(module->state.art.source, 1);
  return font != nullptr ? m68_report_shorten(module->state.art.edition, font, text, limit) : 0;
}

void m68_advisors_draw_text(M68AdvisorsModule* module, const char* text, int32_t x, int32_t y, int32_t colour,
                            int32_t centred, int32_t shadow, int32_t limit) {
  const M68Font* font = m68_source_font(module->state.art.source, 1);
  if (font == nullptr || text == nullptr) {
    advp_give_up(module);
    return;
  }
  // Shortening changes the text, so it is done on a copy, which holds at most 511 characters.
  char line[512];
  std::snprintf(line, sizeof line, "%s", text);
  // Measured after shortening, so that both the centring and the pen's new place fit what is
  // really drawn.
  const int32_t width = m68_advisors_shorten(module, line, limit);
  const int32_t length = static_cast<int32_t>(std::strlen(line));
  if (centred != 0) x -= width / 2;
  M68Canvas* page = advp_page(module);
  if (shadow != 0) m68_canvas_draw_text(page, font, advp_i16(x), advp_i16(y + 1), line, length, 0, 0, 0);
  m68_canvas_draw_text(page, font, advp_i16(x), advp_i16(y), line, length, static_cast<uint8_t>(colour), 0, 0);
  M68AdvisorsReport& r = advp_level(module);
  r.pen_x = x + width;
  r.pen_y = y;
}

// Replays one text call of the game, with the return address deciding which line of which page it
// is. A case that returns has dealt with its line; one that breaks out of the switch reaches the
// give-up at the end. The game's text is read first, so an unreadable one gives the report up even
// where the edition's name would replace it.
void m68_advisors_replay_text(M68AdvisorsModule* module, const CallEvent* e) {
  M68AdvisorsReport& r = advp_level(module);
  char text[512];
  if (!advp_game_string(m68_game_reads.call_arg32(*e, 0), text, sizeof text)) {
    advp_give_up(module);
    return;
  }
  const bool at_pen = e->hook == kHookDrawTextAtPen;
  // A call at the pen carries no place, so it continues where the last drawn text ended, and its
  // colour is argument 2 instead of 4. Calls must therefore be replayed in the game's order.
  int32_t x = at_pen ? r.pen_x : advp_arg(e, 2), y = at_pen ? r.pen_y : advp_arg(e, 3);
  int32_t colour = m68_advisors_colour(module, advp_arg(e, at_pen ? 2 : 4));
  const bool centred = e->hook == kHookDrawCenteredShadowedScreenText || e->hook == kHookDrawCenteredScreenText;
  const bool shadow = e->hook == kHookDrawShadowedScreenText;
  const char* name = m68_advisors_name_text(module, r.name_list, r.name_index);
  switch (e->return_address) {
    case 0x10180234:  // the header's main line: the scene drew its own title
      return;
    case 0x101802D7:
    case 0x10180364:
      advp_text_out(module, text, 160, e->return_address == 0x101802D7 ? 10 : 18, 15, true, false, 0);
      return;
    case 0x101805CD: {  // the line on the research bar
      const char* lead = m68_source_program_string(module->state.art.source, 84, 58, nullptr);
      char line[512];
      if (lead == nullptr || name == nullptr ||
          std::snprintf(line, sizeof line, "%s%s", lead, name) >= static_cast<int>(sizeof line)) {
        advp_give_up(module);
        return;
      }
      const int32_t width = advp_width(module, line);
      // The line is drawn twice, first in colour 0 one pixel to the right and then in colour 15 on
      // top, so the order matters.
      advp_text_out(module, line, 161 - width / 2, 26, 0, false, false, 0);
      advp_text_out(module, line, 160 - width / 2, 26, 15, false, false, 0);
      return;
    }
    case 0x10180645:  // one advance of the list, three to a row
      if (name == nullptr) break;
      // Here row_count counts advances, not rows: entry 7 falls in column 1 of row 2, at x = 108
      // and y = 56.
      advp_text_out(module, name, 8 + 100 * (r.row_count % 3), 42 + 7 * (r.row_count / 3), colour, false, false, 0);
      ++r.row_count;
      return;
    case 0x1018074D:
    case 0x10180A95: {
      // The type comes from the sprite call of this row. A type outside 0 to 27 has no name and
      // ends in the give-up.
      const char* unit = m68_advisors_name_text(module, 132, r.unit_type);
      if (unit == nullptr) break;
      advp_text_out(module, unit, 36, r.row_y, colour, false, false, 0);
      return;
    }
    case 0x10180835: advp_text_out(module, text, 112, y, 11, false, false, 0); return;
    case 0x101808B5: advp_text_out(module, text, 168, y, 15, false, false, 0); return;
    case 0x10180935: advp_text_out(module, text, 232, y, 11, false, false, 0); return;
    case 0x10180B0A: advp_text_out(module, text, 104, y, 12, false, false, 0); return;
    case 0x10180D60: advp_text_out(module, r.city_name, 16, y, colour, false, false, 62); return;
    case 0x10180DA8: {
      const char* note = m68_source_program_string(module->state.art.source, 84, 176, nullptr);
      if (note == nullptr) break;
      advp_text_out(module, note, x, y, 10, centred, shadow, 0);
      return;
    }
    case 0x10180E93: {
      char figures[64];
      std::snprintf(figures, sizeof figures, " %d\\/%d$/%d~", r.luxury, r.tax, r.science);
      advp_text_out(module, figures, x, y, 10, centred, shadow, 0);
      return;
    }
    case 0x10180F60:
    case 0x1018104F: advp_text_out(module, text, x, y, 10, centred, shadow, 0); return;
    case 0x1018118F: {
      char line[512];
      if (!advp_rebuild_trade_line(text, name, line, sizeof line)) break;
      advp_text_out(module, line, x, y, colour, centred, shadow, 0);
      return;
    }
    case 0x10181E6C:
      // Sets the row's height for the citizens and improvement icons, which are placed from row_y
      // and not from their own calls' arguments.
      r.row_y = y;
      advp_text_out(module, text, 16, y, colour, centred, shadow, 0);
      return;
    case 0x1018200E:
      advp_squeeze_blanks(text);
      advp_text_out(module, text, 16, y, colour, centred, shadow, 0);
      return;
    case 0x101822F1:
    case 0x101823EE:
      if (name == nullptr) break;
      advp_text_out(module, name, 172, y, colour, centred, shadow, e->return_address == 0x101823EE ? 96 : 0);
      return;
    case 0x101824A8:
      // The byte is compared as signed, so 64 to 127 move the text to x 172 in colour 15, while
      // 128 and above count as negative and leave it where the game put it.
      if (static_cast<int8_t>(r.city_record[9]) >= 64) {
        x = 172;
        colour = 15;
      }
      advp_text_out(module, text, x, y, colour, centred, shadow, 0);
      return;
    case 0x10181D41:
      if (name == nullptr) break;
      advp_text_out(module, name, x, y, colour, centred, shadow, 0);
      return;
    default:
      advp_text_out(module, text, x, y, colour, centred, shadow, 0);
      return;
  }
  advp_give_up(module);  // a line whose edition name or string is missing
}

// Draws one row in the order happy, content, unhappy, specialists. The size must be at least 1,
// since it is divided by; m68_advisors_draw_call checks this first.
void m68_advisors_draw_people(M68AdvisorsModule* module) {
  M68AdvisorsReport& r = advp_level(module);
  const M68Picture* sheet = module->state.art.sp257;
  // Figures stand 7 pixels apart until the row would outgrow 124 pixels, then closer: size 17
  // still gives 7, size 18 gives 6, size 31 gives 4.
  const int32_t spacing = 124 / r.size < 7 ? 124 / r.size : 7;
  // The content citizens are the remainder: size 10 with 3 happy, 2 unhappy and 1 specialist
  // leaves 4. A negative remainder draws none.
  const int32_t content = r.size - r.happy - r.unhappy - r.specialists;
  const int32_t y = r.row_y - 3;
  int32_t x = 80 + (r.row_phase & 7);
  for (int32_t i = 0; i < r.happy; ++i, x += spacing) advp_piece(module, sheet, i % 2 == 0 ? 0 : 8, 128, 8, 16, x, y, 2);
  for (int32_t i = 0; i < content; ++i, x += spacing) advp_piece(module, sheet, i % 2 == 0 ? 16 : 24, 128, 8, 16, x, y, 2);
  if (content > 0) x += 2;
  for (int32_t i = 0; i < r.unhappy; ++i, x += spacing) {
    advp_piece(module, sheet, i % 2 == 0 ? 32 : 40, 128, 8, 16, x, y, 2);
    // Recoloured straight after its own drawing, before the next figure is placed, so that figures
    // drawn later keep their colours.
    if (i < r.unhappy_marked) m68_canvas_replace_colour(advp_page(module), advp_i16(x), advp_i16(y), 12, 14, 5, 12);
  }
  x += 4;
  for (int32_t j = 0; j < r.specialists; ++j, x += spacing) {
    // Each kind takes two bits, lowest first, so the 16 bits cover eight specialists and further
    // ones count as kind 1. The value 0x39 gives kinds 1, 2 and 3, taken from x 48, 56 and 64 of
    // the sheet.
    const int32_t k = j < 8 ? (r.specialist_kinds >> (2 * j)) & 3 : 1;
    advp_piece(module, sheet, 40 + 8 * k, 128, 8, 16, x, y, 2);
  }
  // Moves the next row's start by 4 pixels; the mask above keeps that shift under 8, so rows
  // starting from phase 0 alternate between x 80 and 84.
  r.row_phase += 4;
  // Clears the strip for five icons of 18 pixels each. The icon calls must follow, or this fill
  // would cover them.
  advp_fill(module, 212, r.row_y - 1, 90, 10, 11);
}

int32_t m68_advisors_draw_portrait(M68AdvisorsModule* module, int32_t portrait) {
  // The reads share this flag, and it is tested before their values are used. A 0 returned from
  // here makes the caller give the report up.
  int32_t ok = 1;
  const int16_t nation = static_cast<int16_t>(m68_game_reads.read16(gg::g_humanPlayer.base(), &ok));
  if (ok == 0 || nation < 1 || nation > 7 || portrait < 0 || portrait > 3) return 0;
  const int16_t government =
      static_cast<int16_t>(m68_game_reads.read16(gg::g_government.base() + static_cast<uint32_t>(2 * nation), &ok));
  // Each nation has five 16-bit words, and this is the second of them: for nation 2 it is word 11,
  // at byte 22.
  const uint16_t known =
      m68_game_reads.read16(gg::g_qorKnownAdvances.base() + static_cast<uint32_t>(2 * (5 * nation + 1)), &ok);
  const char* pattern = m68_source_program_string(module->state.art.source, 60, 546, nullptr);
  if (ok == 0 || government < 0 || government > 5 || pattern == nullptr) return 0;
  const size_t length = std::strlen(pattern);
  // Characters 4 and 5 are overwritten below, so at least six are needed; 23 is the most that fits
  // the buffer with its final zero.
  if (length < 6 || length > 23) return 0;
  char name[24];
  std::memcpy(name, pattern, length + 1);
  // Governments 0 and 1 give '0', 2 gives '1', 4 and 5 give '2', and 3 keeps its own digit.
  // Government 3 also takes the letter 'a' whatever advances are known.
  name[4] = static_cast<char>('0' + (government == 3 ? 3 : government / 2));
  name[5] = government != 3 && (known & 0x10) != 0 ? 'm' : 'a';
  const M68Picture* picture = m68_source_picture(module->state.art.source, name);
  // Four portraits of 40 by 60 stand side by side, so a smaller picture could not supply them all.
  if (picture == nullptr || picture->width < 160 || picture->height < 60) return 0;
  advp_piece(module, picture, 40 * portrait, 0, 40, 60, 278, 2, 0);
  return 1;
}

void m68_advisors_draw_nation_box(M68AdvisorsModule* module, const CallEvent* e) {
  M68AdvisorsReport& r = advp_level(module);
  const int32_t x0 = advp_arg(e, 0), y0 = advp_arg(e, 1), x1 = advp_arg(e, 2), y1 = advp_arg(e, 3);
  // Buttons are 24 rows apart from y 44, so y0 = 92 is row 2 and y0 = 188 is row 6, the last one
  // accepted. Any other place, or an unreadable label, gives the report up before the row's bit is
  // set.
  const int32_t n = (y0 - 44) / 24;
  char label[512];
  if (x0 != 281 || x1 != 318 || y0 < 44 || (y0 - 44) % 24 != 0 || n > 6 ||
      !advp_game_string(m68_game_reads.call_arg32(*e, 4), label, sizeof label)) {
    advp_give_up(module);
    return;
  }
  r.nation_rows = static_cast<uint8_t>(r.nation_rows | 1 << n);
  const uint8_t c = m68_advisors_colour(module, advp_arg(e, 6));
  // Colours below 8 are lit by their partner 8 higher and shaded with 8; the others are lit with 7
  // and shaded by their partner 8 lower. Colour 4 gets edges 12 and 8, colour 12 gets 7 and 4.
  const uint8_t light = c < 8 ? static_cast<uint8_t>(c + 8) : 7, dark = c < 8 ? 8 : static_cast<uint8_t>(c - 8);
  const int32_t h = y1 - y0;
  advp_fill(module, 281, y0, 37, h, c);
  advp_fill(module, 281, y0, 38, 1, light);
  advp_fill(module, 281, y0, 1, h + 1, light);
  // The dark edges come after the light ones and so own the corners where the two meet.
  advp_fill(module, 281, y1, 38, 1, dark);
  advp_fill(module, 318, y0, 1, h + 1, dark);
  // The label takes the colour that differs from the button in bit 3, 12 on 4 or 4 on 12, and is
  // centred here by its measured width.
  m68_advisors_draw_text(module, label, 300 - advp_width(module, label) / 2, (y0 + y1) / 2 - 2, c ^ 8, 0, 0, 0);
}

void m68_advisors_draw_call(M68AdvisorsModule* module, const CallEvent* e) {
  M68AdvisorsReport& r = advp_level(module);
  switch (e->hook) {
    case kHookDrawTextAtPen:
    case kHookDrawScreenText:
    case kHookDrawShadowedScreenText:
    case kHookDrawCenteredShadowedScreenText:
    case kHookDrawCenteredScreenText:
      m68_advisors_replay_text(module, e);
      return;
    case kHookDrawScreenLine:
      advp_draw_line(module, e);
      return;
    case kHookFillRectLogical:
      // Fills, portraits, citizens rows, icons and boxes count only from the known places in the
      // report code; from elsewhere they are passed over and the report stays valid.
      if (e->return_address == 0x1018051A) advp_research_bar(module, e);
      return;
    case kHookDrawMapSprite:
      advp_sprite(module, e);
      return;
    case kHookDrawAdvisorPortrait: {
      const int32_t p = e->return_address == 0x101804F7   ? 3
                        : e->return_address == 0x10180962 ? 0
                        : e->return_address == 0x10180C52 ? 1
                                                          : -1;
      if (p >= 0 && m68_advisors_draw_portrait(module, p) == 0) advp_give_up(module);
      return;
    }
    case kHookDrawCityPeopleRow:
      if (e->return_address != 0x10181EA0) return;
      if (r.size < 1) {
        advp_give_up(module);
        return;
      }
      m68_advisors_draw_people(module);
      return;
    case kHookDrawImprovementIconLogical:
      if (e->return_address == 0x10181F10) advp_draw_icon(module, e);
      return;
    case kHookDrawBeveledLabelBox:
      if (e->return_address == 0x101815FE) m68_advisors_draw_nation_box(module, e);
      return;
    default:
      return;
  }
}
