// The briefing sheet: its text gathered from king.txt's "*INIT" section and the advances the
// player's nation knows, broken into lines as the editions broke them, and drawn over the border
// and portrait in font 1.
#include "m68/scenes/m68_briefing.h"

#include <cstring>

#include "game/game_globals.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_source.h"
#include "present/pres_translit.h"

namespace {

constexpr int32_t kNameBytes = 32, kNameOut = 128;
constexpr int32_t kAdvances = 71;
constexpr int32_t kWrapColumn = 81;   // a blank from the 81st character on ends the line
constexpr int32_t kLineWidth = 792;   // the editions' own limit, wider than the sheet
constexpr int16_t kTextX = 88, kTextY = 81, kLastY = 192;

// Appends to a caller's array of kM68BriefingTextBytes and keeps it NUL-ended. A refused add
// leaves the text as it was and clears ok, which no later add sets again, so callers can test it
// once at the end.
struct Buffer {
  char* bytes;
  int32_t length = 0;
  bool ok = true;
  void add(const char* s, int32_t n) {
    // Using >= keeps one byte free for the NUL written below.
    if (s == nullptr || n < 0 || length + n >= kM68BriefingTextBytes) {
      ok = false;
      return;
    }
    std::memcpy(bytes + length, s, static_cast<size_t>(n));
    length += n;
    bytes[length] = 0;
  }
  void add_string(const EditionSource* source, int32_t block, int32_t offset) {
    uint32_t n = 0;
    const char* s = m68_source_program_string(source, block, offset, &n);
    add(s, static_cast<int32_t>(n));
  }
};

bool starts(const uint8_t* line, uint32_t length, const char* what) {
  const size_t n = std::strlen(what);
  return length >= n && std::memcmp(line, what, n) == 0;
}

// The "*INIT" section, its names filled in, each line followed by a blank.
bool init_section(const EditionSource* source, const char* leader, const char* people, Buffer* b) {
  const uint8_t* line = nullptr;
  uint32_t length = 0;
  if (m68_source_text_line(source, "king.txt", 0, &line, &length) == 0) return false;
  int32_t n = 0;
  // The header must be exactly these five characters; a longer line that merely begins with them
  // is passed over.
  while (!(length == 5 && starts(line, length, "*INIT"))) {
    if (m68_source_text_line(source, "king.txt", ++n, &line, &length) == 0) return false;
  }
  // The section ends at the next line starting with '*', at an empty line or at the end of the
  // file. The length is tested before line[0] is read.
  while (m68_source_text_line(source, "king.txt", ++n, &line, &length) != 0 && length != 0 && line[0] != '*') {
    for (uint32_t i = 0; i < length && b->ok;) {
      if (starts(line + i, length - i, "$RPLC1")) {
        b->add(leader, static_cast<int32_t>(std::strlen(leader)));
        i += 6;
      } else if (starts(line + i, length - i, "$US")) {
        b->add(people, static_cast<int32_t>(std::strlen(people)));
        i += 3;
      } else {
        b->add(reinterpret_cast<const char*>(line + i), 1);
        ++i;
      }
    }
    // Joins the file's lines into running text without gluing their words together.
    b->add(" ", 1);
  }
  return b->ok;
}

// Works in two passes: '^' marks become forced breaks, then long lines are wrapped by character
// count. The marks go first because the count restarts at each newline.
bool line_breaks(Buffer* b) {
  for (int32_t i = 0; i < b->length; ++i) {
    if (b->bytes[i] != '^') continue;
    b->bytes[i] = ' ';
    if (i + 1 < b->length) {
      // The character after '^' is overwritten whatever it is, so marks come in pairs: "a^^b"
      // becomes "a", a blank, a newline and "b".
      b->bytes[i + 1] = '\n';
    } else {
      b->add("\n", 1);
    }
  }
  int32_t column = 0;
  for (int32_t i = 0; i < b->length; ++i) {
    if (b->bytes[i] == '\n') {
      column = 0;
      continue;
    }
    ++column;
    // In a run of blanks only the last one becomes the newline, so the next line doesn't start
    // with a blank. The column goes on counting until such a blank turns up.
    if (b->bytes[i] == ' ' && column >= kWrapColumn && (i + 1 == b->length || b->bytes[i + 1] != ' ')) {
      b->bytes[i] = '\n';
      column = 0;
    }
  }
  // Makes the advances, which are appended next, start on a line of their own.
  if (b->length == 0 || b->bytes[b->length - 1] != '\n') b->add("\n", 1);
  return b->ok;
}

bool advances(const EditionSource* source, int32_t nation, Buffer* b) {
  int32_t known = 0;
  for (int32_t n = 0; n < kAdvances && b->ok; ++n) {
    int32_t ok = 1;
    // Each nation has five 16-bit words, enough for 71 bits. Advance 37 of nation 2 is bit 5 of
    // word 2 * 5 + 2 = 12, at byte offset 24.
    const FarPtr word = gg::g_qorKnownAdvances.base() + static_cast<uint32_t>(2 * (nation * 5 + n / 16));
    const uint16_t bits = m68_game_reads.read16(word, &ok);
    if (ok == 0) return false;
    if ((bits >> (n % 16) & 1) == 0) continue;
    b->add_string(source, 113, 600 + 22 * n);
    b->add_string(source, 60, 200);
    // Added once, after the second known advance, and not again after later ones.
    if (++known == 2) b->add_string(source, 60, 204);
  }
  b->add_string(source, 60, 206);
  return b->ok;
}

int32_t game_value(FarPtr address, int32_t* ok) {
  return static_cast<int16_t>(m68_game_reads.read16(address, ok));
}

// Breaks at newlines and, where a line grows too wide, at its last blank. Lines that would start
// below kLastY are dropped.
void draw_text(M68Canvas* canvas, const M68Font* font, const char* text, int32_t length) {
  const M68Edition* e = canvas->edition;
  int16_t y = kTextY;
  int32_t start = 0;
  while (start < length && y <= kLastY) {
    int32_t width = 0, last_break = -1, end = start, next = length;
    for (; end < length; ++end) {
      const char c = text[end];
      if (c == '\n') {
        next = end + 1;
        break;
      }
      // Blanks are remembered as break points but not measured, so kLineWidth limits the summed
      // width of the other characters.
      if (c == ' ') {
        last_break = end;
        continue;
      }
      width += m68_text_width(e, font, &c, 1);
      if (width > kLineWidth) {
        if (last_break >= 0) {
          end = last_break;
          next = last_break + 1;
        } else {
          // A word with no blank before it is cut here, and the character that didn't fit starts
          // the next line.
          next = end;
        }
        break;
      }
    }
    m68_canvas_draw_text(canvas, font, kTextX, y, text + start, end - start, 0, 0, 0);
    y = static_cast<int16_t>(y + font->y_size);
    // Guarantees progress: if even the first character is too wide, next equals start and the loop
    // would otherwise never end.
    start = next > start ? next : start + 1;
  }
}

}  // namespace

int32_t m68_briefing_game_name(FarPtr address, char* out) {
  if (out == nullptr) return 0;
  char raw[kNameBytes];
  if (m68_game_reads.read_block(address, raw, kNameBytes) < static_cast<uint32_t>(kNameBytes)) return 0;
  // A name that fills all 32 bytes has no NUL, hence the bounded length.
  const int32_t length = static_cast<int32_t>(strnlen(raw, kNameBytes));
  const int32_t n = pres_text_to_ascii(raw, length, out, kNameOut);
  out[n] = 0;
  return 1;
}

// Frames a 320 x 200 sheet with 8 x 8 tiles: four corners, then 23 tiles down each side and 38
// along the top and bottom, which stop short of the corners.
void m68_briefing_border(M68Canvas* canvas, const M68Picture* pieces) {
  auto piece = [&](int16_t sx, int16_t sy, int32_t x, int32_t y) {
    m68_canvas_blit_picture(canvas, pieces, sx, sy, 8, 8, static_cast<int16_t>(x), static_cast<int16_t>(y), 0);
  };
  piece(192, 120, 0, 0);
  piece(200, 120, 312, 0);
  piece(208, 120, 0, 192);
  piece(216, 120, 312, 192);
  for (int32_t y = 8; y <= 184; y += 8) {
    piece(216, 128, 0, y);
    piece(200, 128, 312, y);
  }
  for (int32_t x = 8; x <= 304; x += 8) {
    piece(192, 128, x, 0);
    piece(208, 128, x, 192);
  }
}

int32_t m68_briefing_text(const EditionSource* source, char* text) {
  int32_t ok_nation = 1, ok_level = 1;  // a reader only reports failure
  const int32_t nation = game_value(gg::g_humanPlayer.base(), &ok_nation);
  const int32_t level = game_value(gg::g_difficultyLevel.base(), &ok_level);
  // Checked before use because nation indexes both name tables and the advance words.
  if (ok_nation == 0 || ok_level == 0 || nation < 1 || nation > 7 || level > 4) return 0;
  char leader[kNameOut], people[kNameOut];
  if (m68_briefing_game_name(gg::g_leaderNames.base() + static_cast<uint32_t>(kNameBytes * nation), leader) == 0 ||
      m68_briefing_game_name(gg::g_qorPluralNames.base() + static_cast<uint32_t>(kNameBytes * nation), people) == 0) {
    return 0;
  }
  Buffer b{text};
  text[0] = 0;
  // The order matters: the advances come after line_breaks, so they are neither wrapped by column
  // nor searched for '^', and only draw_text's width limit breaks them. A failure can leave
  // partial text behind.
  if (!init_section(source, leader, people, &b) || !line_breaks(&b) || !advances(source, nation, &b)) return 0;
  return 1;
}

int32_t m68_briefing_draw(M68Canvas* canvas, const EditionSource* source) {
  if (canvas == nullptr || canvas->pixels == nullptr || source == nullptr) return 0;
  const M68Picture* diffs = m68_source_picture(source, "diffs.pix");
  const M68Picture* pieces = m68_source_picture(source, "sp299.pix");
  const M68Picture* palette = m68_source_picture(source, "sp257.pix");
  const M68Font* font = m68_source_font(source, 1);
  int32_t ok = 1;
  const int32_t level = game_value(gg::g_difficultyLevel.base(), &ok);
  if (diffs == nullptr || pieces == nullptr || palette == nullptr || font == nullptr || ok == 0) return 0;
  static char text[kM68BriefingTextBytes];  // one briefing at a time, on the main thread
  // Comes before the first drawing call, so a failure leaves the canvas untouched.
  if (m68_briefing_text(source, text) == 0) return 0;
  m68_canvas_set_palette(canvas, palette->palette);
  m68_canvas_fill(canvas, 0, 0, static_cast<int16_t>(canvas->width), static_cast<int16_t>(canvas->height), 15);
  m68_briefing_border(canvas, pieces);
  // The portraits stand in two staggered columns, odd levels at x 80 and even ones at 21, each 35
  // rows below the level before: level 2 is taken from (21, 76), level 3 from (80, 111).
  m68_canvas_blit_picture(canvas, diffs, level % 2 == 1 ? 80 : 21, static_cast<int16_t>(6 + 35 * level), 53, 47, 134,
                          20, 0);
  draw_text(canvas, font, text, static_cast<int32_t>(std::strlen(text)));
  return 1;
}

// ---- the briefing's screen, scene 6: the sheet in the core's own canvas, no state of its own

int32_t m68_briefing_draw_screen(M68Edition* edition, void*, const M68SetupBlock*) {
  M68Core* c = m68_core(edition);
  return m68_briefing_draw(&c->briefing_canvas, c->source);
}

// Brought up by the game's GR_DialogOpen of the briefing dialog (template 151).
constexpr M68Screen kM68BriefingScreen = {
    .name = "briefing canvas",
    .draw = m68_briefing_draw_screen,
};
