// The city screen's drawing: the snapshot of the game's memory read afresh at every drawing, the
// drawing's order on page 0 of the front screen, and what every panel shares (background,
// raised buttons, texts, the cost factor, the wonder tests).
#include <cstring>

#include "dos/city/dos_city_screen.h"
#include "dos/core/dos_engine.h"
#include "dos/core/draw/dos_box.h"
#include "dos/core/draw/dos_text_layer.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/draw/dos_piece.h"
#include "dos/draw/dos_primitives.h"
#include "game/game_globals.h"
#include "present/pres_translit.h"

namespace {

// Text table numbers for dos_city_append_text_row. In the title, rows 0 and 1 of kCityTablePop
// stand before and after the figure, and the rows of kCityTableFamePop go between and behind its
// digits. Row 0 of kCityTableNone replaces the name of a city number out of range.
constexpr int32_t kCityTableFamePop = 37;
constexpr int32_t kCityTablePop = 58;
constexpr int32_t kCityTableNone = 63;
constexpr int32_t kCityRowChars = 63;

// The cast gives the word its sign: bytes FF FF read as -1, not 65535.
int16_t city_le16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }
// Each byte is widened to unsigned before its shift, so a high byte of 0x80 or more does not run
// into the sign bit of an int.
uint32_t city_le32(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }

// Reads a span of the game's memory, counting a short read as a failure.
struct CityReader {
  DosEngine* e;
  // Only ever cleared, so one failed read anywhere is still seen at the end of
  // dos_city_read_snapshot, which then returns 0.
  bool ok = true;
  bool get(uint32_t address, void* buffer, uint32_t count) {
    const bool good = e->city.source.read != nullptr && e->city.source.read(address, buffer, count) == count;
    if (!good) ok = false;
    return good;
  }
  bool global(const GameGlobal& g, void* buffer) { return get(g.base(), buffer, g.bytes()); }
  // Does nothing after an earlier failure, leaving out as it was. The buffer sets the limit of 40
  // words, which the known advances use in full.
  void words(const GameGlobal& g, int16_t* out, uint32_t n) {
    if (!ok) return;
    uint8_t b[80]{};
    if (n > 40) return;
    if (!get(g.base(), b, 2 * n)) return;
    for (uint32_t i = 0; i < n; ++i) out[i] = city_le16(b + 2 * i);
  }
  // A word whose failed read stores 0.
  int16_t word(const GameGlobal& g) {
    uint8_t b[2]{};
    return get(g.base(), b, 2) ? city_le16(b) : 0;
  }
};

// out must already be terminated. capacity counts the terminator, so text that does not fit is cut
// and out stays a valid string: with capacity 8 and 5 characters present, 2 more go in.
void city_append(char* out, int32_t capacity, const char* text, int32_t length) {
  int32_t at = static_cast<int32_t>(std::strlen(out));
  for (int32_t i = 0; i < length && at < capacity - 1 && text[i] != 0; ++i) out[at++] = text[i];
  out[at] = 0;
}

}  // namespace

// Returns 1 only when every read succeeded and the owner and the human player are in 0 to 7. On 0
// the snapshot may be partly overwritten, so a caller must not draw from it.
int32_t dos_city_read_snapshot(DosEngine* e, DosCitySnapshot* s, int32_t city) {
  if (city < 0 || city >= kDosCityCount) return 0;
  CityReader r{e};
  if (!r.global(gg::g_cities, s->cities)) return 0;
  const uint8_t* c = s->cities[city].bytes;
  s->city = city;
  // Points into the snapshot's own copy of the cities, so it lives as long as s and changes with
  // the next read into it.
  s->record = c;
  s->improvements = city_le32(c);
  s->x = c[4];
  s->y = c[5];
  s->status = c[6];
  s->size = static_cast<int8_t>(c[7]);
  s->production = static_cast<int8_t>(c[9]);
  s->owner = static_cast<int8_t>(c[11]);
  s->food_stock = city_le16(c + 12);
  s->shield_stock = city_le16(c + 14);
  s->worked_squares = city_le32(c + 16);
  // The top six bits of the word hold the specialists and the low 26 the squares: 0x0C000000 gives
  // 3. The shift is signed, so a set bit 31 makes the count negative.
  s->specialists = static_cast<int32_t>(s->worked_squares) >> 26;
  s->specialist_types = static_cast<uint16_t>(city_le16(c + 20));
  // Tested on the unsigned byte, so 0xFF fails as well as 8. This must come before the owner is
  // used to find the units below.
  if (c[11] > 7 || s->status == 255) return 0;
  s->human = r.word(gg::g_humanPlayer);
  if (r.ok) {
    // Describes only the owner's part of the units: 1,536 bytes, 128 records of 12. Owner 2 starts
    // 3,072 bytes in.
    const GameGlobal units{"g_units", gg::g_units.segment,
                           static_cast<uint16_t>(gg::g_units.offset + s->owner * 1536), 1, 1536};
    if (r.ok) r.global(units, s->units);
    if (r.ok) r.global(gg::g_unitTypes, s->unit_types);
    if (r.ok) r.global(gg::g_improvementTypes, s->improvement_types);
    r.words(gg::g_government, s->government, 8);
    r.words(gg::g_qorCityCount, s->qor_city_count, 8);
    r.words(gg::g_taxRate, s->tax_rate, 8);
    r.words(gg::g_scienceRate, s->science_rate, 8);
    r.words(gg::g_qorUnitCount, s->qor_unit_count, 8);
    r.words(gg::g_capitalX, s->capital_x, 8);
    r.words(gg::g_qorRank, s->qor_rank, 8);
    r.words(gg::g_wonderCities, s->wonder_cities, 22);
    r.words(gg::g_wonderObsoleteAdvance, s->wonder_obsolete, 22);
    r.words(gg::g_cityRadiusDX, s->radius_dx, kDosCityRadius);
    r.words(gg::g_cityRadiusDY, s->radius_dy, kDosCityRadius);
    // 40 words are five for each of 8 nations, read in one go across the rows; dos_city_knows
    // picks them apart again.
    r.words(gg::g_qorKnownAdvances, reinterpret_cast<int16_t*>(s->known_advances), 40);
  }
  s->difficulty = r.word(gg::g_difficultyLevel);
  s->rule_flags = r.word(gg::g_gameRuleFlags);
  s->spaceship_flags = r.word(gg::g_spaceshipFlags);
  s->year = r.word(gg::g_gameYear);
  // The current city's figures: one block of 54 bytes from g_unhappyOverflow on.
  uint8_t block[54]{};
  // One read for the whole block, so the figures belong together. Each value is found by its
  // offset from g_unhappyOverflow, so a global added here must lie fully inside the 54 bytes.
  if (r.ok && r.get(gg::g_unhappyOverflow.base(), block, sizeof block)) {
    const auto at = [&block](const GameGlobal& g) { return city_le16(block + (g.offset - gg::g_unhappyOverflow.offset)); };
    s->unhappy_overflow = at(gg::g_unhappyOverflow);
    s->units_away = at(gg::g_cityMilitaryUnitsAway);
    s->current_city = at(gg::g_currentCity);
    s->pollution_pop_factor = at(gg::g_cityPopPollutionFactor);
    s->pollution_divisor = at(gg::g_cityShieldPollutionDivisor);
    s->settlers_supported = at(gg::g_citySupportedSettlers);
    s->shield_support = at(gg::g_cityShieldSupport);
    s->corruption = at(gg::g_cityCorruption);
    s->tax = at(gg::g_cityTax);
    s->food = at(gg::g_cityYields);
    s->shields = at(gg::g_cityShieldTotal);
    s->trade = at(gg::g_cityTrade);
    s->luxury = at(gg::g_cityLuxury);
    s->happy = at(gg::g_cityHappyCount);
    s->unhappy = at(gg::g_cityUnhappyCount);
    s->science = at(gg::g_cityScience);
  }
  s->info_mode = r.word(gg::g_cityInfoPanelMode);
  s->list_at_top = r.word(gg::g_cityScrollUpDisabled);
  return r.ok && s->human >= 0 && s->human <= 7 ? 1 : 0;
}

// Needed before anything draws through city_port. dos_city_cursor_look calls it too, since cursors
// are drawn between whole drawings.
void dos_city_bind_ports(DosEngine* e) {
  DosScreen* front = dos_front_screen(e);
  dos_port_init(&e->city.city_port, &front->pages[0], dos_front_scale(e));
  e->city.icon_port = dos_screen_port(front, 2);
}

void dos_city_panel_fill(DosEngine* e, int32_t x, int32_t y, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return;
  DosCityModule& m = e->city;
  // Without VGA or without the icon screen there is no pattern to copy, and the panel becomes flat
  // colour 9.
  if (!dos_front_screen(e)->vga || m.icon_port == nullptr) {
    dos_fill_rect(e, &m.city_port, x, y, w, h, 9);
    return;
  }
  // Repeats a 16 x 16 pattern and cuts the last column and row to fit. The title panel of 206 x 20
  // takes 12 full tiles and one 14 wide across, and rows of 16 and 4 down.
  for (int32_t ty = 0; ty < h; ty += 16)
    for (int32_t tx = 0; tx < w; tx += 16)
      dos_blit(e, m.icon_port, 208, 100, w - tx < 16 ? w - tx : 16, h - ty < 16 ? h - ty : 16, &m.city_port, x + tx,
               y + ty);
}

void dos_city_panel(DosEngine* e, int32_t x, int32_t y, int32_t w, int32_t h) {
  dos_city_panel_fill(e, x, y, w, h);
  dos_frame_box(e, &e->city.city_port, x, y, w, h, 1);
}

void dos_city_button(DosEngine* e, int32_t x, int32_t y, int32_t w, int32_t face, int32_t dark, int32_t table,
                     int32_t row) {
  DosPort* p = &e->city.city_port;
  dos_fill_rect(e, p, x, y, w, 8, face);
  // The light top and left lines go first, then the dark ones. The bottom line starts at x + 1 to
  // leave the lower left corner light, while the right line turns the upper right corner dark.
  dos_draw_line(e, p, x, y, x + w, y, 7);
  dos_draw_line(e, p, x, y, x, y + 8, 7);
  dos_draw_line(e, p, x + 1, y + 8, x + w, y + 8, dark);
  dos_draw_line(e, p, x + w, y, x + w, y + 8, dark);
  char caption[kDosCityText] = "";
  dos_city_append_text_row(e, caption, sizeof caption, table, row);
  dos_draw_text_centred(e, p, caption, x + w / 2 + 1, y + 2, static_cast<uint16_t>(dark));
}

void dos_city_append_number(char* out, int32_t capacity, int32_t n) {
  char digits[16];
  int32_t count = 0;
  // The magnitude is taken in unsigned arithmetic, so the lowest int32_t gives 2147483648 without
  // overflow.
  uint32_t v = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  // Digits come out last first and are turned round below. The body runs at least once, so 0 still
  // prints a digit.
  do {
    digits[count++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0 && count < 10);
  char text[16];
  int32_t at = 0;
  if (n < 0) text[at++] = '-';
  while (count > 0) text[at++] = digits[--count];
  city_append(out, capacity, text, at);
}

void dos_city_append_text_row(DosEngine* e, char* out, int32_t capacity, int32_t table, int32_t row) {
  const DosCitySource& s = e->city.source;
  uint32_t length = 0;
  // The length, not a terminator, bounds the row's text. A missing source or row leaves out
  // unchanged, so the caller's string must already be valid.
  const uint8_t* text = s.table_copy != nullptr ? s.table_copy(table, static_cast<uint32_t>(row), &length) : nullptr;
  if (text == nullptr) return;
  const int32_t n = length < kCityRowChars ? static_cast<int32_t>(length) : kCityRowChars;
  city_append(out, capacity, reinterpret_cast<const char*>(text), n);
}

void dos_city_name(DosEngine* e, const DosCitySnapshot* snapshot, int32_t city, char* out, int32_t capacity) {
  if (capacity <= 0) return;
  // Set before any exit, so a failed read of the name gives an empty string rather than old text.
  out[0] = 0;
  // The unsigned compare also catches negative numbers such as -1.
  if (static_cast<uint32_t>(city) >= kDosCityCount) {
    dos_city_append_text_row(e, out, capacity, kCityTableNone, 0);
    return;
  }
  const uint32_t index = snapshot->cities[city].bytes[22];
  char name[33]{};
  // Byte 22 of the city record picks a 32-byte name. The offset wraps within its 16 bits, so no
  // carry reaches the segment.
  const FarPtr at = vm_far(gg::g_cityNames.segment, (gg::g_cityNames.offset + 32 * index) & 0xFFFF);
  if (e->city.source.read == nullptr || e->city.source.read(at, name, 32) != 32) return;
  pres_text_to_ascii(name, static_cast<int32_t>(std::strlen(name)), out, capacity);
}

void dos_city_title(DosEngine* e, const DosCitySnapshot* s, char* out, int32_t capacity) {
  dos_city_name(e, s, s->city, out, capacity);
  // Capitals are made before the table rows are added, so only the city's name changes and the
  // rows keep their own case.
  for (char* c = out; *c != 0; ++c)
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
  dos_city_append_text_row(e, out, capacity, kCityTablePop, 0);
  // The sum of 1 to size, printed in two parts. Size 14 gives 105: 1, row 0, then row 1 because
  // the rest is below 10, then 5 and row 2. Size 5 gives 15 and skips the first part; a size below
  // 1 gives 0.
  const int32_t t = s->size < 1 ? 0 : s->size * (s->size + 1) / 2;
  if (t >= 100) {
    dos_city_append_number(out, capacity, t / 100);
    dos_city_append_text_row(e, out, capacity, kCityTableFamePop, 0);
    if (t % 100 < 10) dos_city_append_text_row(e, out, capacity, kCityTableFamePop, 1);
  }
  dos_city_append_number(out, capacity, t % 100);
  dos_city_append_text_row(e, out, capacity, kCityTableFamePop, 2);
  dos_city_append_text_row(e, out, capacity, kCityTablePop, 1);
}

// 10 for the human player's own city. Elsewhere it falls by 2 per difficulty level: level 4 gives
// 8, or 6 when the year is not negative and the human's g_qorRank entry is 7. It never drops below
// 1.
int32_t dos_city_cost_factor(const DosCitySnapshot* s) {
  if (s->owner == s->human) return 10;
  int32_t f = 16 - 2 * s->difficulty;
  if (s->year >= 0 && s->qor_rank[s->human & 7] == 7 && s->difficulty > 1) f = 14 - 2 * s->difficulty;
  return f < 1 ? 1 : f;
}

int32_t dos_city_knows(const DosCitySnapshot* s, int32_t nation, int32_t advance) {
  // -1 stands for no advance needed, so every nation has it; other numbers outside 0 to 70 are
  // known to nobody.
  if (advance == -1) return 1;
  if (advance < 0 || advance > 70 || nation < 0 || nation > 7) return 0;
  // 16 advances to a word: advance 35 is bit 3 of word 2.
  return s->known_advances[nation][advance / 16] >> (advance % 16) & 1;
}

int32_t dos_city_wonder_city(const DosCitySnapshot* s, int32_t w) {
  if (w < 0 || w > 21) return -1;
  // A wonder is void once any of nations 1 to 7 knows its obsoleting advance, whoever owns it.
  // Nation 0 is not asked.
  for (int32_t n = 1; n <= 7; ++n)
    if (dos_city_knows(s, n, s->wonder_obsolete[w])) return -1;
  return s->wonder_cities[w];
}

int32_t dos_city_wonder_active(const DosCitySnapshot* s, int32_t nation, int32_t w) {
  const int32_t c = dos_city_wonder_city(s, w);
  // The city number comes from the game's memory, so it is checked against the table before its
  // owner is looked up.
  return c >= 0 && c < kDosCityCount && static_cast<int8_t>(s->cities[c].bytes[11]) == nation ? 1 : 0;
}

void dos_city_note_improvements(DosEngine* e, uint32_t improvements) {
  DosCityVisit& v = e->city.visit;
  // The stored value is 2 plus bit 7 of the improvements at the last drawing. 0x80 stores 3; if
  // the next drawing finds the bit gone, a fade is wanted and 2 is stored. A value of 0 or 2 never
  // asks for one.
  if ((v.previous_improvements & 3) == 3 && (improvements & 0x80) == 0) v.fade_wanted = 1;
  v.previous_improvements = static_cast<uint8_t>(2 + (improvements >> 7 & 1));
}

void dos_city_arm_blink(DosEngine* e, int32_t blocked, int32_t owner, int32_t human, uint64_t time) {
  DosCityVisit& v = e->city.visit;
  if (blocked && owner == human) {
    // The start time is taken only when the blink is first armed, so redrawing does not restart
    // its rhythm. The phase goes back to -1 each time, because the drawing has just painted over
    // the button.
    if (!v.button_blink_armed) {
      v.button_blink_since = time;
      v.button_blink_armed = 1;
    }
    v.button_phase = -1;
  } else {
    v.button_blink_armed = 0;
  }
}

void dos_city_draw(DosEngine* e, uint64_t time) {
  DosCityModule& m = e->city;
  DosCitySnapshot* s = &m.snapshot;
  // A failed read leaves before anything is painted, so the page keeps its last picture.
  if (!dos_city_read_snapshot(e, s, m.visit.city)) return;
  dos_city_bind_ports(e);
  // Keys and presses are judged by this copy, so they match the city as it was last drawn and need
  // no new read of the game's memory.
  DosCityLayout& l = m.visit.layout;
  l.size = s->size;
  l.specialists = s->specialists;
  l.status = s->status;
  l.owner = s->owner;
  l.human = s->human;
  l.x = s->x;
  l.y = s->y;
  std::memcpy(l.radius_dx, s->radius_dx, sizeof l.radius_dx);
  std::memcpy(l.radius_dy, s->radius_dy, sizeof l.radius_dy);
  // The page is about to be painted over, so no cursor look remains on it and none may be undone
  // later.
  m.visit.submode_phase = -1;
  dos_fill_rect(e, &m.city_port, 0, 0, 320, 200, 0);
  dos_city_panel(e, 2, 1, 206, 20);
  char title[kDosCityText] = "";
  dos_city_title(e, s, title, sizeof title);
  dos_draw_text_centred(e, &m.city_port, title, 104, 2, 15);
  dos_city_draw_map(e, s);
  dos_city_draw_worked(e, s);
  m.blocked = static_cast<uint8_t>(dos_city_draw_panels(e, s));
  // Both calls compare with what the previous drawing left in the visit; the blink also needs the
  // blocked flag the panels have just returned.
  dos_city_note_improvements(e, s->improvements);
  dos_city_arm_blink(e, m.blocked, s->owner, s->human, time);
  m.visit.drawn = 1;
  dos_mark_screen_dirty(e);
  dos_city_report(e, "city_draw", "R:0D12:0483", time, 0);
  dos_city_frame(e, time);
}
