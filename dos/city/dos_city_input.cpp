// The city screen's answers to keys and presses and the cursors they open: the unit cursor, the
// sale cursor and the map cursor, their looks, leaving them, the redraw, the sale answer and the
// explored test. An answer is what the game is to get: nothing, a character, a click in its
// city window, or the end of its city screen.
#include <cstring>

#include "dos/city/dos_city_screen.h"
#include "dos/core/dos_engine.h"
#include "dos/core/draw/dos_box.h"
#include "dos/draw/dos_primitives.h"
#include "dos/dos_module_parts.h"

namespace {

constexpr Rect kInputClip{0, 0, 320, 200};
enum : int32_t {
  // Virtual key codes, not characters: the number 39 is the right arrow here, though as a
  // character it is an apostrophe.
  kInputEnter = 13, kInputEscape = 27, kInputSpace = 32, kInputPageUp = 33, kInputPageDown = 34, kInputEnd = 35,
  kInputHome = 36, kInputLeft = 37, kInputUp = 38, kInputRight = 39, kInputDown = 40
};

int32_t input_clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Copies the 16 x 16 square of page 0 at the page's scale into or out of the background.
void input_square(DosEngine* e, int32_t x, int32_t y, bool save) {
  DosSurface* page = &dos_front_screen(e)->pages[0];
  const int32_t s = dos_surface_scale(page);
  // At scale 2 the block is 32 x 32 bytes, so the background buffer must hold 256 times the square
  // of the largest scale.
  const int32_t block = 16 * s, px = x * s, py = y * s;
  if (px < 0 || px + block > page->width) return;
  uint8_t* background = e->city.visit.square_background;
  for (int32_t r = 0; r < block; ++r) {
    // Rows off the page are skipped but keep their place in the background, so saving and
    // restoring stay in step. A square that sticks out sideways is refused whole.
    if (py + r < 0 || py + r >= page->height) continue;
    uint8_t* row = page->pixels + (py + r) * page->pitch + px;
    if (save)
      std::memcpy(background + r * block, row, static_cast<size_t>(block));
    else
      std::memcpy(row, background + r * block, static_cast<size_t>(block));
  }
  if (!save) dos_surface_dirty(page, px, py, px + block, py + block);
}

// Writes only two fields; dos_city_key and dos_city_press have cleared the rest beforehand.
void input_answer(DosCityAnswer* a, int32_t kind, int32_t character = 0) {
  a->kind = static_cast<uint8_t>(kind);
  a->character = static_cast<uint8_t>(character);
}

void input_click(DosCityAnswer* a, int32_t x, int32_t y) {
  a->kind = 2;
  a->x = static_cast<int16_t>(x);
  a->y = static_cast<int16_t>(y);
}

// The radius entry of the offset: its position, -1 when none.
int32_t input_radius(const DosCityLayout& l, int32_t dx, int32_t dy) {
  for (int32_t i = 0; i < kDosCityRadius; ++i)
    if (l.radius_dx[i] == dx && l.radius_dy[i] == dy) return i;
  return -1;
}

// A map square's answer: its click when one of the 20 worked squares the owner has seen, else '#'.
void input_map_answer(DosEngine* e, int32_t dx, int32_t dy, DosCityAnswer* a) {
  const DosCityLayout& l = e->city.visit.layout;
  // The first 20 radius entries can be worked; a later entry, an offset outside the radius or an
  // unseen square all get '#'. The click uses the game window's 15 units a square: offset (1, -2)
  // becomes (185, 34).
  const int32_t i = input_radius(l, dx, dy);
  if (i >= 0 && i < 20 && dos_city_square_explored(e, l.x + dx, l.y + dy, l.owner))
    input_click(a, dx * 15 + 170, dy * 15 + 64);
  else
    input_answer(a, 1, '#');
}

// Units stand six to a row, 22.5 units apart. Multiplying before halving keeps the half: unit 2 is
// at 168 + 45 = 213, where halving first would give 212. Unit 7 is at (190, 136).
void input_unit_click(int32_t n, DosCityAnswer* a) { input_click(a, (n % 6) * 45 / 2 + 168, (n / 6) * 20 + 116); }

void input_page(DosEngine* e, uint64_t time) {
  DosCityVisit& v = e->city.visit;
  v.first_row = v.next_first_row;
  dos_city_redraw(e, time);
}

// Set the cursor or the square before calling this, since the frame at the end already works from
// them.
void input_open(DosEngine* e, char submode, uint64_t time) {
  DosCityVisit& v = e->city.visit;
  v.submode = submode;
  v.submode_phase = -1;
  v.submode_since = time;
  dos_city_frame(e, time);
}

void input_unit_key(DosEngine* e, int32_t key, uint64_t time, DosCityAnswer* a) {
  DosCityVisit& v = e->city.visit;
  const int32_t move = key == kInputUp ? -6 : key == kInputLeft ? -1 : key == kInputRight ? 1 : key == kInputDown ? 6 : 0;
  // Must come before the cursor moves: an even phase means the changed look is on screen, and its
  // undoing finds the place from v.cursor.
  if (v.submode_phase != -1 && (v.submode_phase & 1) == 0) dos_city_cursor_look(e, v.submode_phase + 1);
  v.submode_phase = -1;
  const int32_t count = v.layout.unit_count;
  // The cursor stops at the ends and does not wrap: from unit 4 of 5, Down asks for 10 and stays
  // at 4. With no units it is -1, which the Enter test below turns away.
  v.cursor = static_cast<int16_t>(count > 0 ? input_clamp(v.cursor + move, 0, count - 1) : -1);
  if (key == kInputEscape) {
    dos_city_leave_submode(e);
    dos_city_redraw(e, time);
    return;
  }
  // The cursor stays open after a choice, so several units can be clicked in one go; only Escape
  // leaves it.
  if ((key == kInputEnter || key == kInputSpace) && v.cursor >= 0 && v.cursor < count) input_unit_click(v.cursor, a);
  dos_city_frame(e, time);
}

void input_sale_key(DosEngine* e, int32_t key, uint64_t time, DosCityAnswer* a) {
  DosCityVisit& v = e->city.visit;
  const int32_t move = key == kInputUp ? -1 : key == kInputDown ? 1 : 0;
  dos_city_hide_cursor(e);
  v.cursor = static_cast<int16_t>(input_clamp(v.cursor + move, 0, v.layout.improvement_rows - 1));
  if (key == kInputEscape) {
    dos_city_leave_submode(e);
    input_answer(a, 3);
  } else if (key == kInputEnter || key == kInputSpace) {
    // Leaving undoes the highlight but keeps v.cursor, which the sale answer still needs.
    dos_city_leave_submode(e);
    dos_city_sale_answer(e, v.cursor, a);
  } else {
    dos_city_frame(e, time);
  }
}

void input_map_key(DosEngine* e, int32_t key, uint64_t time, DosCityAnswer* a) {
  DosCityVisit& v = e->city.visit;
  if (key == kInputEscape) {
    dos_city_leave_submode(e);
    input_answer(a, 1, '#');
    return;
  }
  if (key == kInputEnter || key == kInputSpace) {
    // Takes the frame off the square but leaves the submode open, so another square can be picked
    // next.
    dos_city_hide_cursor(e);
    input_map_answer(e, v.square_dx, v.square_dy, a);
    return;
  }
  int32_t mx = 0, my = 0;
  switch (key) {
    case kInputHome: mx = -1, my = -1; break;
    case kInputUp: my = -1; break;
    case kInputPageUp: mx = 1, my = -1; break;
    case kInputLeft: mx = -1; break;
    case kInputRight: mx = 1; break;
    case kInputEnd: mx = -1, my = 1; break;
    case kInputDown: my = 1; break;
    case kInputPageDown: mx = 1, my = 1; break;
    // Other keys return before anything has changed, so the cursor keeps its look and its timing.
    default: return;
  }
  const int32_t nx = v.square_dx + mx, ny = v.square_dy + my;
  const int32_t ax = nx < 0 ? -nx : nx, ay = ny < 0 ? -ny : ny;
  // Leaves the 5 x 5 block without its four corners, 21 squares: (2, 1) sums to 3 and is allowed,
  // (2, 2) sums to 4 and is not.
  if (ax > 2 || ay > 2 || ax + ay >= 4) return;
  if (!dos_city_square_explored(e, v.layout.x + nx, v.layout.y + ny, v.layout.owner)) return;
  // The saved background is put back at the old offsets, so this must run before they change.
  dos_city_hide_cursor(e);
  v.square_dx = static_cast<int16_t>(nx);
  v.square_dy = static_cast<int16_t>(ny);
  v.submode_since = time;
  dos_city_frame(e, time);
}

void input_plain_key(DosEngine* e, int32_t key, uint16_t character, uint64_t time, DosCityAnswer* a) {
  DosCityVisit& v = e->city.visit;
  // Number pad keys 1 to 9 without 5, by virtual key. 97 is also the character 'a', so this tests
  // key and not character.
  if (key >= 97 && key <= 105 && key != 101) {
    input_answer(a, 3);
    return;
  }
  // Without the 0x8000 mark there is no character; c is then 0 and falls to the default, which
  // ends the screen.
  const int32_t c = character & 0x8000 ? character & 0xFF : 0;
  switch (c) {
    // The capital passes an 'a' on to the game, while the small letter below opens the cursor
    // drawn here.
    case 'A': input_answer(a, 1, 'a'); return;
    case 'M':
      if (v.has_more)
        input_page(e, time);
      else
        input_answer(a, 3);
      return;
    case 'a': {
      const DosCitySnapshot& s = e->city.snapshot;
      v.cursor = 0;
      for (int32_t i = 0; i < v.layout.unit_count; ++i) {
        const int32_t k = v.layout.units[i];
        // Starts the cursor on the first listed unit whose first record byte has a bit of 0xCF
        // set, or on unit 0 when none has. The bound on k keeps 12 * k inside the owner's 128
        // records.
        if (k >= 0 && k < 128 && (s.units[12 * k] & 0xCF) != 0) {
          v.cursor = static_cast<int16_t>(i);
          break;
        }
      }
      input_open(e, 'a', time);
      return;
    }
    case 'b': case 'c': case 'h': case 'i': case 'm': input_answer(a, 1, c); return;
    case 'r': case 'v':
      v.fade_wanted = 1;
      input_answer(a, 1, c);
      return;
    case 'p':
      v.fade_wanted = 1;
      v.square_dx = v.square_dy = 0;
      input_open(e, 'p', time);
      return;
    case 's':
      // This status bit rules out a sale; dos_city_sale_answer and the press code test it as well.
      if (v.layout.status & 0x80) {
        input_answer(a, 3);
        return;
      }
      v.cursor = 0;
      input_open(e, 's', time);
      return;
    default:
      if (c >= '1' && c <= '9')
        input_answer(a, 1, c);
      else
        input_answer(a, 3);
  }
}

// Asked before each answer and again after it, since handling a key can change the visit.
bool input_live(const DosEngine* e) { return e->city.visit.active && e->city.visit.showing; }
bool input_foreign(const DosEngine* e) { return e->city.visit.layout.owner != e->city.visit.layout.human; }

}  // namespace

int32_t dos_city_square_explored(DosEngine* e, int32_t x, int32_t y, int32_t nation) {
  const DosCityModule& m = e->city;
  if (!m.map_set || m.map.map_explored == nullptr || nation < 0 || nation > 7) return 0;
  // One bit per nation: for nation 3 the byte is tested with 0x08.
  return m.map.map_explored(x, y) >> nation & 1;
}

// Even phases draw the changed look, odd ones undo it. Calls must alternate: a second even phase
// on the map cursor would save the frame itself as background, and the square could not be
// restored.
void dos_city_cursor_look(DosEngine* e, int32_t phase) {
  DosCityModule& m = e->city;
  DosCityVisit& v = m.visit;
  dos_city_bind_ports(e);
  const bool plain = (phase & 1) != 0;
  if (v.submode == 'a' && v.layout.unit_count >= 1) {
    // Six units to a row, 18 apart and 16 down: cursor 7 is at (118, 132). The even phase blanks
    // the unit with panel pattern, the odd one paints it again.
    const int32_t x = 100 + 18 * (v.cursor % 6), y = 116 + 16 * (v.cursor / 6);
    if (!plain)
      dos_city_panel_fill(e, x, y, 16, 16);
    else if (v.cursor >= 0 && v.cursor < v.layout.unit_count && m.map_set && m.map.map_paint_unit != nullptr)
      m.map.map_paint_unit(v.layout.owner, v.layout.units[v.cursor], dos_front_screen(e), x, y, &kInputClip);
  } else if (v.submode == 's' && v.layout.improvement_rows > 0) {
    // The two colours change places between phases, so one undoes the other. Wonder rows come
    // first in the list: with 2 of them, cursor 1 is the fourth row, at y = 21.
    dos_port_recolour(e, &m.city_port, 252, 6 * (v.layout.wonder_rows + v.cursor) + 3, 56, 7, plain ? 1 : 9,
                      plain ? 9 : 1);
  } else if (v.submode == 'p') {
    const int32_t x = 160 + 16 * v.square_dx, y = 56 + 16 * v.square_dy;
    if (!plain) {
      input_square(e, x, y, true);
      dos_frame_box(e, &m.city_port, x, y, 15, 15, 15);
    } else {
      input_square(e, x, y, false);
    }
  }
}

// Undoes a changed look if one is showing, then notes that none is, so a second call does nothing.
// Call it before changing the cursor, the square or the submode.
void dos_city_hide_cursor(DosEngine* e) {
  DosCityVisit& v = e->city.visit;
  if (v.submode != 0 && v.submode_phase != -1 && (v.submode_phase & 1) == 0) dos_city_cursor_look(e, v.submode_phase + 1);
  v.submode_phase = -1;
}

void dos_city_leave_submode(DosEngine* e) {
  // The submode chooses which look is undone, so it may be cleared only afterwards.
  dos_city_hide_cursor(e);
  e->city.visit.submode = 0;
}

void dos_city_redraw(DosEngine* e, uint64_t time) {
  if (!input_live(e)) return;
  dos_city_hide_cursor(e);
  dos_city_draw(e, time);
}

void dos_city_sale_answer(DosEngine* e, int32_t n, DosCityAnswer* a) {
  const DosCityModule& m = e->city;
  const DosCityVisit& v = m.visit;
  const DosCitySnapshot& s = m.snapshot;
  if (v.layout.status & 0x80) return;
  int32_t seen = 0, target = -1;
  // Finds the n-th owned improvement from the first listed row on; a negative first_row starts at
  // bit 0.
  for (int32_t b = v.first_row < 0 ? 0 : v.first_row; b < 24; ++b)
    if (s.improvements >> b & 1) {
      if (seen++ == n) {
        target = b;
        break;
      }
    }
  if (target < 0 || n < 0) return;
  // The line in the game's own list, which puts the city's wonders before the improvements and
  // starts at the top. With one wonder, bits 1, 4 and 7 set and bit 7 chosen, it is 3.
  int32_t line = 0;
  for (int32_t w = 1; w <= 21; ++w) line += s.wonder_cities[w] == v.city;
  for (int32_t b = 0; b < target; ++b) line += s.improvements >> b & 1;
  if (s.list_at_top == 1 && line < 12) input_click(a, 260, (15 * line + 7) / 2);
}

void dos_city_key(DosEngine* e, int32_t key, uint16_t character, uint64_t time, DosCityAnswer* a) {
  *a = DosCityAnswer{};
  if (!input_live(e)) return;
  if (input_foreign(e)) {
    input_answer(a, 3);
  } else {
    switch (e->city.visit.submode) {
      case 'a': input_unit_key(e, key & 0xFF, time, a); break;
      case 's': input_sale_key(e, key & 0xFF, time, a); break;
      case 'p': input_map_key(e, key & 0xFF, time, a); break;
      default: input_plain_key(e, key & 0xFF, character, time, a); break;
    }
  }
  // Worked out after the handler, which may have opened or left a cursor.
  a->submode_open = input_live(e) && e->city.visit.submode != 0 ? 1 : 0;
}

void dos_city_press(DosEngine* e, int32_t right, int32_t x, int32_t y, uint64_t time, DosCityAnswer* a) {
  *a = DosCityAnswer{};
  if (!input_live(e)) return;
  DosCityVisit& v = e->city.visit;
  if (input_foreign(e)) {
    input_answer(a, 3);
    return;
  }
  // While a cursor is open, the mouse gives no answer and the keys must finish it.
  if (v.submode != 0) return;
  const bool change = x >= 230 && x <= 269 && y >= 106 && y <= 116;
  if (right) {
    input_answer(a, change ? 1 : 3, change ? 'a' : 0);
    return;
  }
  if (y >= 106 && y <= 116) {
    if (x >= 296) return input_answer(a, 1, 'b');
    if (change) return input_answer(a, 1, 'c');
    if (x >= 96 && x <= 223) {
      static constexpr char kTabs[4] = {'i', 'h', 'm', 'v'};
      // Four tabs of 32 pixels: x = 160 gives 2, 'm', and the last x, 223, gives 3.
      const int32_t t = (x - 96) / 32;
      if (t == 3) v.fade_wanted = 1;
      return input_answer(a, 1, kTabs[t]);
    }
  }
  if (x >= 231 && x <= 269 && y > 190) {
    v.fade_wanted = 1;
    return input_answer(a, 1, 'r');
  }
  // Comes before the sale test because the two areas overlap from x = 300 on, at y 89 to 93.
  if (x >= 288 && y >= 89 && y <= 95 && v.has_more) return input_page(e, time);
  if (x >= 300 && y < 94 && v.first_row < 24) {
    // Rows are 6 high from y = 2: with one wonder row, y = 15 gives 13 / 6 - 1 = 1. A press on a
    // wonder gives a negative n, which matches no improvement and goes on to the tests below.
    const int32_t n = (y - 2) / 6 - v.layout.wonder_rows;
    int32_t seen = 0;
    bool found = false;
    for (int32_t b = v.first_row < 0 ? 0 : v.first_row; b < 24 && !found; ++b)
      if (e->city.snapshot.improvements >> b & 1) found = seen++ == n;
    if (found && (v.layout.status & 0x80) == 0) return dos_city_sale_answer(e, n, a);
  }
  const DosCityLayout& l = v.layout;
  if (x < 200 && y < 20) {
    if (l.size < 5) return input_click(a, 10, 10);
    int32_t k = -1;
    // The specialists are the last citizens of the row. With size 8, 2 specialists and spacing 8,
    // x = 72 gives 7 - 8 + 2 = 1 and so the character '2'. A spacing of 0 is kept away from the
    // division.
    if (l.citizen_spacing > 0) k = (x - 16) / l.citizen_spacing - l.size + l.specialists;
    if (l.citizen_spacing > 0 && k >= 0 && k < l.specialists && k < 9) return input_answer(a, 1, '1' + k);
    return input_answer(a, 1, '#');
  }
  if (x >= 100 && y >= 116) {
    const int32_t n = ((x - 100) >> 4) + ((y - 116) >> 4) * 6;
    // A press past the last unit falls through; with y at 116 or more it is below the map, so it
    // ends the screen.
    if (n < l.unit_count) return input_unit_click(n, a);
  }
  if (y - 24 < 0 || y - 24 > 79) return input_answer(a, 3);
  // Same grid as the map cursor, whose centre square starts at (160, 56): x = 180, y = 30 gives
  // offset (1, -2). Offsets far to the side match no radius entry and get '#'.
  input_map_answer(e, (x >> 4) - 10, ((y - 24) >> 4) - 2, a);
}
