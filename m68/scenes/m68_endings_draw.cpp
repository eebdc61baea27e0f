// The endings scene's screens that follow the game's own drawing step by step: the About card and
// the movie over it, the newspaper page with its texts, government pictures and menu, and the
// replay's territory squares and top line.
#include <cstdio>
#include <cstring>

#include "game/game_globals.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_menu_list.h"
#include "m68/core/m68_source.h"
#include "m68/dialogs/m68_scene_helpers.h"
#include "m68/scenes/m68_endings.h"
#include "w16/gdi/w16_draw_record.h"

namespace {

// Our own card: the program's name and a neutral line under it.
constexpr const char* kEdTitle = "QOR64";
constexpr const char* kEdCredits[2] = {"A presentation of the running game", "in the colours of its edition"};

// The game draws the pieces of the page with the same kind of call, so m68_endings_newspaper_text
// tells them apart by the address each call returns to, not by the text.
constexpr uint32_t kEdRetPaperHead = 0x1138020F, kEdRetCaption = 0x113802A8, kEdRetMasthead = 0x1138049B,
                   kEdRetCornerLeft = 0x113804E3, kEdRetCornerRight = 0x113804F8, kEdRetDateRight = 0x1138053A,
                   kEdRetDateLeft = 0x11380565, kEdRetTopLine = 0x113805C7;
// These play the same part for the colour calls that m68_endings_replay_colour follows.
constexpr uint32_t kEdRetReplayStart = 0x11800470, kEdRetTerritoryGrey = 0x118012E0,
                   kEdRetTerritoryNation = 0x1180127A;
// The top line is drawn from x 4, so 312 pixels leave the same margin of 4 at the right of a 320
// pixel screen.
constexpr int32_t kEdLineWidth = 312;

const M68Font* ed_font(const M68EndingsModule* m, int32_t n) { return m68_source_font(m->scene.art.source, n); }

// A negative length measures up to the NUL; the word wrap passes a length of its own to measure
// part of a longer text.
int32_t ed_width(const M68EndingsModule* m, int32_t font, const char* text, int32_t length = -1) {
  return m68_text_width(m->edition, ed_font(m, font), text,
                        length < 0 ? static_cast<int32_t>(std::strlen(text)) : length);
}

void ed_text(const M68EndingsModule* m, M68Canvas* c, int32_t font, int32_t x, int32_t y, const char* text,
             int32_t colour, int32_t length = -1) {
  m68_canvas_draw_text(c, ed_font(m, font), static_cast<int16_t>(x), static_cast<int16_t>(y), text,
                       length < 0 ? static_cast<int32_t>(std::strlen(text)) : length, static_cast<uint8_t>(colour), 0,
                       0);
}

// Without the sp256 picture the canvas keeps the palette it already has, and ok is not touched.
void ed_take_map_palette(M68EndingsModule* m, M68Canvas* c) {
  if (m->scene.art.sp256 != nullptr) m68_canvas_set_palette(c, m->scene.art.sp256->palette);
}

// The game text at argument 0 into the text buffer; ok cleared when it cannot be read.
bool ed_read_text(M68EndingsModule* m, const CallEvent* e) {
  const FarPtr at = m68_game_reads.call_arg32(*e, 0);
  if (m68_endings_read_string(at, m->state.text, kM68EndingsText) != 0) return true;
  m->state.ok = 0;
  return false;
}

// A program string with its length: 0 unless it holds 1-511 characters.
const char* ed_program_string(const M68EndingsModule* m, int32_t block, int32_t offset, uint32_t* length) {
  const char* s = m68_source_program_string(m->scene.art.source, block, offset, length);
  // The lower bound keeps length - 1 from wrapping round in the caption's copy, the upper one
  // keeps that copy and its NUL inside the 512 byte text buffer.
  return s != nullptr && *length >= 1 && *length < kM68EndingsText ? s : nullptr;
}

}  // namespace

void m68_endings_blit(M68EndingsModule* m, M68Canvas* canvas, const char* name, int32_t sx, int32_t sy, int32_t w,
                      int32_t h, int32_t x, int32_t y, uint32_t flags) {
  // A failed blit does not stop the caller: the rest of the picture is still drawn and the failure
  // stays behind in ok.
  if (m68_palace_blit_part(&m->scene.palace, canvas, name, sx, sy, w, h, x, y, flags) == 0) m->state.ok = 0;
}

void m68_endings_centred(M68EndingsModule* m, M68Canvas* canvas, int32_t font, const char* text, int32_t y,
                         int32_t colour) {
  // 160 is the middle of the 320 pixel screen: a text 101 pixels wide starts at 160 - 50 = 110.
  ed_text(m, canvas, font, 160 - ed_width(m, font, text) / 2, y, text, colour);
}

void m68_endings_about_card(M68EndingsModule* m, M68Canvas* target) {
  ed_take_map_palette(m, target);
  m68_fill(target, 0, 0, kM68ScreenWidth, kM68ScreenHeight, 0);
  // The backdrop is one 32 x 16 piece repeated ten times across. The last row is cut to what is
  // left of the screen: with a height of 200 the row at y 192 is 8 high.
  for (int32_t y = 0; y < kM68ScreenHeight; y += 16) {
    const int32_t h = kM68ScreenHeight - y < 16 ? kM68ScreenHeight - y : 16;
    for (int32_t x = 0; x <= 288; x += 32) m68_endings_blit(m, target, "sp299.pix", 288, 120, 32, h, x, y, 0);
  }
  m68_framed_box(target, 6, 28, 305, 136, 1);
  // The dark copy goes first and one row lower, so that the light one drawn next covers it and
  // leaves only a shadow.
  m68_endings_centred(m, target, 4, kEdTitle, 8, 0);
  m68_endings_centred(m, target, 4, kEdTitle, 7, 15);
  m68_endings_centred(m, target, 2, kEdCredits[0], 178, 0);
  m68_endings_centred(m, target, 2, kEdCredits[1], 188, 0);
}

void m68_endings_movie_text(M68EndingsModule* m, const CallEvent* e) {
  int32_t ok = 1;
  // Arguments are counted in 16-bit words: the text pointer takes 0 and 1, the rectangle's pointer
  // 2 and 3, the format 4. The top is the rectangle's second word, at offset 2.
  const FarPtr rect = m68_game_reads.call_arg32(*e, 2);
  const uint16_t top = m68_game_reads.read16(m68_far_add(rect, 2), &ok);
  const uint16_t format = m68_game_reads.call_arg16(*e, 4);
  // Text with 0x800 set and 0x200 clear is meant for the next picture, so it goes into the back
  // canvas and is not published; any other text goes onto the work canvas and is shown at once.
  M68Canvas* target = (format & 0x800u) != 0 && (format & 0x200u) == 0 ? &m->scene.back : &m->scene.work;
  // The top is unsigned, so a negative one such as -1 reads as 65535 and fails the test against
  // 115 too. Nothing has been drawn yet when this returns.
  if (ok == 0 || m68_endings_read_string(m68_game_reads.call_arg32(*e, 0), m->state.text, kM68EndingsText) == 0 ||
      top > 115) {
    m->state.ok = 0;
    return;
  }
  // A text of at most 284 pixels, the wrap width below, fits on one line in font 1; a wider one is
  // set in font 2.
  const int32_t font = ed_width(m, 1, m->state.text) < 285 ? 1 : 2;
  m68_endings_wrap_text(m, target, m->state.text, font, 18, top + 34, 284, 0, 2);
  if (target == &m->scene.work) m68_endings_publish(m);
}

// Greedy wrapping: each line takes as many characters as fit in width, breaks at its last space or
// at a newline, and is centred in the width. Text left over after limit lines is dropped without
// clearing ok.
void m68_endings_wrap_text(M68EndingsModule* m, M68Canvas* canvas, const char* text, int32_t font, int32_t x,
                           int32_t y, int32_t width, int32_t colour, int32_t limit) {
  const M68Font* f = ed_font(m, font);
  const int32_t length = static_cast<int32_t>(std::strlen(text));
  const int32_t line_height = f != nullptr ? f->y_size : 0;
  int32_t pos = 0;
  for (int32_t line = 0; pos < length && line < limit; ++line) {
    int32_t i = pos, space = -1, end = length;
    for (; i < length; ++i) {
      if (text[i] == '\n') {
        end = i;
        break;
      }
      // The width is tested before the space is noted, so a space that would itself overflow is
      // not taken as the break. A word with no space before it is cut at the first character that
      // does not fit.
      if (ed_width(m, font, text + pos, i - pos + 1) > width) {
        end = space > pos ? space : i;
        break;
      }
      if (text[i] == ' ') space = i;
    }
    // At least one character is taken per line. Without this a text that begins with a newline, or
    // a character wider than the whole width, would leave pos where it is and use up the lines
    // with nothing.
    if (end <= pos) end = pos + 1;
    if (end - pos > kM68EndingsText - 1) {
      m->state.ok = 0;
      return;
    }
    const int32_t w = ed_width(m, font, text + pos, end - pos);
    ed_text(m, canvas, font, x + width / 2 - w / 2, y + line_height * line, text + pos, colour, end - pos);
    // The blanks and line ends at the break are skipped, so they neither shift the next line's
    // centring nor make empty lines: "A", two newlines and "B" give two lines.
    pos = end;
    while (pos < length && (text[pos] == ' ' || text[pos] == '\r' || text[pos] == '\n')) ++pos;
  }
}

void m68_endings_newspaper_page(M68EndingsModule* m) {
  M68EndingsScene& sc = m->scene;
  M68EndingsState& st = m->state;
  // Each call rebuilds the page from the base picture, so anything newspaper_text or the
  // government pictures put on the work canvas before is gone.
  m68_canvas_restore(&sc.work, &sc.back);
  // Kind -2 is a wholly white page; the other kinds keep the base picture below row 100 and get
  // the ragged edge instead.
  if (st.kind == -2) m68_fill(&sc.work, 0, 0, kM68ScreenWidth, kM68ScreenHeight, 15);
  m68_fill(&sc.work, 0, 0, 320, 100, 15);
  m68_fill(&sc.work, 1, 1, 318, 1, 0);
  m68_fill(&sc.work, 0, 35, 320, 1, 0);
  m68_fill(&sc.work, 0, 97, 320, 1, 0);
  m68_fill(&sc.work, 1, 1, 1, 35, 0);
  m68_fill(&sc.work, 318, 1, 1, 35, 0);
  // Sixteen pieces of 20 pixels span the 320. Their heights come from random_bits in the state, so
  // a page drawn again has the same edge.
  if (st.kind != -2)
    for (int32_t i = 0; i < 16; ++i) m68_endings_blit(m, &sc.work, "sp257.pix", 176, 128, 20, 9, 20 * i, 100 - st.random_bits[i], 2);
  m68_endings_wrap_text(m, &sc.work, st.message, 4, 16, 40, 288, 0, 3);
}

void m68_endings_newspaper_text(M68EndingsModule* m, const CallEvent* e) {
  if (!ed_read_text(m, e)) return;
  M68EndingsState& st = m->state;
  M68Canvas* work = &m->scene.work;
  switch (e->return_address) {
    // This whitens rows 100 to 199, so it has to come before the captions and the government
    // pictures, which lie in those rows.
    case kEdRetPaperHead:
      m68_fill(work, 0, 100, 320, 100, 15);
      m68_endings_centred(m, work, 6, st.text, 102, 0);
      break;
    case kEdRetCaption: {
      // The caption shown is the program's own string, 18 bytes per column (column 2 is at 40 + 36
      // = 76); it replaces the game text just read. A column outside 0-3 clears ok.
      const int32_t c = st.column;
      uint32_t length = 0;
      const char* s = c >= 0 && c <= 3 ? ed_program_string(m, 39, 40 + 18 * c, &length) : nullptr;
      if (s == nullptr) {
        st.ok = 0;
        return;
      }
      // The string's last byte is left out and a NUL put in its place; a length of 1 thus gives an
      // empty caption.
      std::memcpy(st.text, s, length - 1);
      st.text[length - 1] = '\0';
      // Columns are 80 pixels wide, so column 2 is centred on 200. Odd columns sit 6 rows lower,
      // which keeps long neighbouring captions from running into each other on one row.
      ed_text(m, work, 2, 80 * c + 40 - ed_width(m, 2, st.text) / 2, (c & 1) != 0 ? 186 : 180, st.text, 0);
      break;
    }
    case kEdRetMasthead:
      // The two side strings are drawn only when the title leaves them room: one 199 pixels wide
      // runs from 61 to 259, clear of the right string at 268. A missing side string is left out
      // without clearing ok.
      if (ed_width(m, 5, st.text) < 200) {
        uint32_t l1 = 0, l2 = 0;
        const char* left = m68_source_program_string(m->scene.art.source, 103, 52, &l1);
        const char* right = m68_source_program_string(m->scene.art.source, 103, 56, &l2);
        if (left != nullptr) ed_text(m, work, 5, 8, 11, left, 0, static_cast<int32_t>(l1));
        if (right != nullptr) ed_text(m, work, 5, 268, 11, right, 0, static_cast<int32_t>(l2));
      }
      m68_endings_centred(m, work, 5, st.text, 11, 0);
      break;
    case kEdRetCornerLeft: ed_text(m, work, 3, 6, 3, st.text, 0); break;
    case kEdRetCornerRight: ed_text(m, work, 3, 272, 3, st.text, 0); break;
    case kEdRetDateRight: ed_text(m, work, 1, 272, 28, st.text, 0); break;
    case kEdRetDateLeft: ed_text(m, work, 1, 8, 28, st.text, 0); break;
    case kEdRetTopLine: m68_endings_centred(m, work, 2, st.text, 3, 0); break;
    // A text from any other call is read but not drawn.
    default: break;
  }
}

void m68_endings_government_picture(M68EndingsModule* m, int32_t c) {
  M68EndingsState& st = m->state;
  int32_t ok = 1;
  const int32_t human = m68_read16_ok(gg::g_humanPlayer.base(), &ok);
  if (ok == 0 || human < 1 || human > 7 || c < 0 || c > 3) {
    st.ok = 0;
    return;
  }
  // The governments are 16-bit words indexed by nation, hence the offset of 2 * human.
  const int32_t g = m68_read16_ok(m68_far_add(gg::g_government.base(), static_cast<uint16_t>(2 * human)), &ok);
  if (ok == 0 || g < 0 || g > 5) {
    st.ok = 0;
    return;
  }
  // Government 3 has a single picture, govt3a. The others share one per pair through g / 2 (0 and
  // 1 give 0, 2 gives 1, 4 and 5 give 2) and choose the letter by a known advance.
  int32_t number = 3;
  char letter = 'a';
  if (g != 3) {
    number = g / 2;
    // Each nation has 10 bytes here and the second word holds the bit: nation 3 reads at offset
    // 32. Government 5 with bit 0x10 set gives "govt2m.pix".
    const int32_t word =
        m68_read16_ok(m68_far_add(gg::g_qorKnownAdvances.base(), static_cast<uint16_t>(10 * human + 2)), &ok);
    if (ok == 0) {
      st.ok = 0;
      return;
    }
    letter = (word & 0x10) != 0 ? 'm' : 'a';
  }
  char name[16];
  std::snprintf(name, sizeof name, "govt%d%c.pix", static_cast<int>(number), letter);
  // Each picture file holds four 40 pixel parts, one per column. Column 1 takes x 40 to 79 and
  // lands at 100 to 139, centred on 120 like its caption.
  m68_endings_blit(m, &m->scene.work, name, 40 * c, 0, 40, 60, 80 * c + 20, 118, 0);
}

void m68_endings_newspaper_menu(M68EndingsModule* m) {
  uint32_t length = 0;
  const char* s = m68_source_program_string(m->scene.art.source, 103, 114, &length);
  // The list is built anew for this one drawing; the module's state keeps nothing of it.
  M68MenuList list{};
  if (s == nullptr || length == 0 ||
      m68_title_init(m->edition, &list, ed_font(m, 1), s, static_cast<int32_t>(length), 80, 128) == 0) {
    m->state.ok = 0;
    return;
  }
  m68_title_draw(&m->scene.work, &list, -1);
}

// First half of a pair: the colour the game chooses is turned into ours and kept with the drawing
// context it is for, and m68_endings_replay_square paints with it when the fill itself arrives.
void m68_endings_replay_colour(M68EndingsModule* m, const CallEvent* e) {
  M68EndingsState& st = m->state;
  // Cleared before anything is recognised, so a call that matches no colour cannot leave the
  // previous one waiting. -1 stands for no colour.
  st.fill_pending = 0;
  st.fill_colour = -1;
  const uint8_t b = static_cast<uint8_t>(m68_game_reads.call_arg16(*e, 0) & 0xFF);
  int32_t ok = 1;
  auto ega = [&](int32_t i) { return m68_read8_and(m68_far_add(gg::g_egaToSystemColor.base(), static_cast<uint16_t>(i)), &ok); };
  switch (e->return_address) {
    case kEdRetReplayStart:
      if (b == ega(1)) st.fill_colour = 1;
      else if (b == ega(8)) st.fill_colour = 8;
      break;
    case kEdRetTerritoryGrey: st.fill_colour = 8; break;
    case kEdRetTerritoryNation:
      if (m68_read16_ok(gg::g_replayNearestCityDist.base(), &ok) != 0) {
        // The search stops at the first match, so if two entries held the same colour the lower
        // index would win.
        for (int32_t i = 0; i < 8 && st.fill_colour < 0; ++i)
          if (b == m68_read8_and(m68_far_add(gg::g_qorLightColor.base(), static_cast<uint16_t>(i)), &ok))
            st.fill_colour = m->scene.art.primary[i];
      } else if (b == ega(7)) {
        st.fill_colour = 7;
      } else if (b == ega(15)) {
        st.fill_colour = 15;
      }
      break;
    default: return;
  }
  const uint32_t graf = m68_read32_and(gg::g_graf.base(), &ok);
  const uint16_t dc = m68_game_reads.read16(m68_far_add(graf, 2), &ok);
  st.watched_dc = dc;
  // Every part is needed: good reads, a colour that was recognised and a context that is not 0.
  // Otherwise ok is cleared and no fill is awaited.
  if (ok != 0 && st.fill_colour >= 0 && dc != 0) st.fill_pending = 1;
  else st.ok = 0;
}

int32_t m68_endings_square_place(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t* x, int32_t* y) {
  // The game's squares are 6 x 6 on a grid that starts at 16, 16. The tests against 16 are needed
  // beside the remainders, since x0 = 10 also gives a remainder of 0.
  if (x1 - x0 != 6 || y1 - y0 != 6 || (x0 - 16) % 6 != 0 || (y0 - 16) % 6 != 0 || x0 < 16 || y0 < 16) return 0;
  const int32_t cx = (x0 - 16) / 6, cy = (y0 - 16) / 6;
  // Column 79 ends at x 319 and row 48 at y 199. Row 0 would fall on the top line, row 1 starts at
  // y 8 just under it. Example: 28, 22 to 34, 28 is column 2, row 1 and goes to 8, 8.
  if (cx > 79 || cy < 1 || cy > 48) return 0;
  *x = 4 * cx;
  *y = 4 * cy + 4;
  return 1;
}

void m68_endings_replay_square(M68EndingsModule* m, const WindowEvent* e) {
  M68EndingsState& st = m->state;
  const DrawRecord* r = e->draw;
  // Draws of another kind or in another context are passed over and leave the colour waiting for
  // its own fill.
  if (r == nullptr || r->kind != kDrawFillRect || r->dc != st.watched_dc) return;
  // The colour serves one fill only, even when that fill turns out to be off the grid and clears
  // ok.
  st.fill_pending = 0;
  int32_t x = 0, y = 0;
  if (m68_endings_square_place(r->args[0], r->args[1], r->args[2], r->args[3], &x, &y) == 0) {
    st.ok = 0;
    return;
  }
  m68_fill(&m->scene.work, x, y, 4, 4, st.fill_colour);
}

int32_t m68_endings_fit_line(const M68Edition* edition, const M68Font* font, char* text) {
  int32_t n = static_cast<int32_t>(std::strlen(text));
  while (n > 0 && m68_text_width(edition, font, text, n) > kEdLineWidth) {
    // Each pass drops the last character and turns the new last one into a dot: "Abcdef" becomes
    // "Abcd.", then "Abc.". No dot is put straight after a space, so "ab cd" becomes "ab c".
    if (n >= 3 && text[n - 3] != ' ') text[n - 2] = '.';
    text[--n] = '\0';
  }
  return n;
}

void m68_endings_replay_line(M68EndingsModule* m, const CallEvent* e) {
  if (!ed_read_text(m, e)) return;
  m68_endings_fit_line(m->edition, ed_font(m, 1), m->state.text);
  // Only rows 0 to 7 are cleared; the squares begin at row 8, so a new line never wipes the map.
  m68_fill(&m->scene.work, 0, 0, 320, 8, 15);
  ed_text(m, &m->scene.work, 1, 4, 1, m->state.text, 0);
}
