// The palace picture built from the edition's castle pictures and block 91's placement table, the
// section and style choice screens over it, the layout read from the game and checked, and the
// reward's announcement from king.txt. The section rules are the DOS palace's, through its table.
#include <cstdio>
#include <cstring>

#include "game/game_globals.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_source.h"
#include "m68/scenes/m68_palace.h"

namespace {

// Turns a palace layout into pixels. The layout is read from the game's memory and checked, then
// the picture canvas is painted back to front: background, middle lower section, castle row, side
// lower sections. The finished picture is copied to the screen canvas, and the two choice screens
// start again from that copy, so a build has to succeed before either is drawn. Piece shapes,
// rectangles and edge kinds come from dos_routines, vertical offsets from the program block's
// table, pixels from the edition's pictures. The announcement text is a separate path that ends in
// the scene's text list.
constexpr int32_t kPalBlock = 91, kPalBlockMin = 85, kPalPromptAt = 104, kPalTitleAt = 140;
constexpr int32_t kPalTextBytes = 2047;
// The castle row steps by literal 48, 24 and 25 pixels, so a table with other header words is
// refused instead of being drawn out of place.
constexpr uint16_t kPalHeader[5] = {48, 24, 24, 25, 25};

// The edition is read from the picture canvas, so this works only after m68_palace_init has made
// it.
const M68Edition* pal_edition(const M68PalaceScene* sc) { return sc->picture.edition; }

void pal_take(M68Canvas* dst, M68Canvas* src) {
  m68_canvas_set_palette(dst, src->palette);
  m68_canvas_copy(dst, src, 0, 0, kM68ScreenWidth, kM68ScreenHeight, 0, 0);
}

// Block 91 when it holds the whole table: its bytes, else null.
const uint8_t* pal_table(const M68PalaceScene* sc) {
  // 85 bytes are five header words (10 bytes) and 75 signed offsets; a shorter block would let
  // pal_offset read past its end.
  uint32_t size = 0;
  const uint8_t* b = m68_source_program_block(sc->source, kPalBlock, &size);
  return b != nullptr && size >= static_cast<uint32_t>(kPalBlockMin) ? b : nullptr;
}
// The words are stored high byte first and n counts from 1, so word 2 is bytes 2 and 3.
int32_t pal_header_word(const uint8_t* table, int32_t n) {  // words 1 to 5
  return static_cast<int16_t>(table[2 * (n - 1)] << 8 | table[2 * (n - 1) + 1]);
}
// Index 0 to 74 selects bytes 10 to 84, each a signed vertical shift; an index outside the table
// means no shift, not a failure.
int32_t pal_offset(const uint8_t* table, int32_t index) {
  return index < 0 || index > 74 ? 0 : static_cast<int8_t>(table[10 + index]);
}

// What the pieces of one castle row share. codes holds up to two piece codes for each section, -1
// for an empty slot; once ok is false the remaining pieces draw nothing and the build fails.
struct PalRow {
  M68PalaceScene* sc;
  const M68PalaceLayout* layout;
  const uint8_t* table;
  int8_t codes[8][2];
  bool ok;
};

// Piece (j, slot) at x over base, placed while a section of level placing is drawn.
void pal_piece(PalRow& r, int32_t j, int32_t slot, int32_t x, int32_t base, int32_t placing) {
  // An empty slot is normal and leaves ok alone; a missing rectangle or picture clears it.
  const int32_t code = r.codes[j][slot];
  if (code < 0 || !r.ok) return;
  const int32_t style = r.layout->variant[j];
  DosPieceRect rect{};
  if (dos_routines.palace_piece_rect(code, style, style == 1 ? 1 : 0, &rect) == 0) {
    r.ok = false;
    return;
  }
  char name[24];
  // The picture follows the piece's own section level, while the vertical offset follows placing,
  // which is the neighbour's level when an end piece is drawn behind the section beside it.
  std::snprintf(name, sizeof name, "castle%d.pic", static_cast<int>(r.layout->level[j]));
  const int32_t y = base + placing + pal_offset(r.table, dos_routines.palace_piece_index(placing, style, code));
  if (m68_palace_blit_part(r.sc, &r.sc->picture, name, rect.x, rect.y, rect.w, rect.h, x, y, 2) == 0) r.ok = false;
}

// Walks sections 1 to 7 from left to right with x as the running edge. It relies on a valid
// layout, where the built sections form one unbroken run around 3, 4 and 5.
void pal_castle_row(PalRow& r) {
  const M68PalaceLayout& l = *r.layout;
  int32_t last = 0;
  for (int32_t i = 1; i <= 7; ++i)
    if (l.level[i] >= 0) last = i;
  // With section 2 built and section 1 not, x starts at 16 and the gap for section 1 brings
  // section 2 to 64. Without section 2 it starts at -8 and two gaps bring section 3 to 88.
  int32_t x = (l.level[2] >= 0 ? 16 : -8) + (l.variant[4] == 1 ? 1 : 0);
  int32_t left_end = 0;
  for (int32_t i = 1; i <= 7 && r.ok; ++i) {
    const int32_t level = l.level[i], style = l.variant[i];
    if (level < 0) {
      x += 48;
      continue;
    }
    switch (dos_routines.palace_edge_kind(&l, i)) {
      case 0:
        // Section 3 as the left end shows both its slots and takes 49 pixels; another left end
        // takes 25. In style 1 that other end is left out here and drawn after the loop, over its
        // neighbour.
        if (i == 3) pal_piece(r, i, 1, x + 25, 36, level);
        if (style != 1 || i == 3) pal_piece(r, i, 0, x, 36, level);
        x += i == 3 ? 49 : 25;
        left_end = i;
        break;
      case 1:
        // The end pieces of a neighbour in the same style go down first, at this section's level,
        // so that the section's own two pieces cover part of them.
        if (i == left_end + 1 && l.variant[left_end] == style) pal_piece(r, left_end, 0, x + 7, 34, level);
        if (i == last - 1 && l.variant[last] == style) pal_piece(r, last, 1, x + 7, 34, level);
        pal_piece(r, i, 0, x, 36, level);
        pal_piece(r, i, 1, x + 24, 36, level);
        x += 48;
        break;
      case 2:
        pal_piece(r, i, 0, style == 1 ? x - 3 : x - 2, 36, level);
        x += style == 1 ? 46 : 48;
        break;
      default:
        // Section 5 as the right end mirrors section 3 on the left: both slots, 24 + 25 = 49
        // pixels.
        if (i == 5) {
          pal_piece(r, i, 0, x, 36, level);
          x += 24;
        }
        // A style 1 end beside a higher section is lowered by the difference in levels plus one:
        // neighbour 3 and own level 1 give a base of 39 instead of 36.
        pal_piece(r, i, 1, style == 1 ? x - 3 : x - 2, style == 1 && l.level[i - 1] > level ? l.level[i - 1] - level + 37 : 36,
                  level);
        x += 25;
        break;
    }
  }
  // The postponed style 1 left end. For section 2 at level 1 beside section 3 at level 3, x is 60
  // and the base 2 + 36 = 38.
  if (r.ok && left_end != 0 && l.variant[left_end] == 1 && left_end != 3)
    pal_piece(r, left_end, 0, 48 * left_end - 36, l.level[left_end + 1] - l.level[left_end] + 36, l.level[left_end]);
}

// The narrow left lower section at level 3 (the Atari ST's) is two pixels narrower than the
// screen: the strip it leaves at x 312 is taken from the background (or the middle section) under it.
bool pal_narrow_left_strip(M68PalaceScene* sc, const M68PalaceLayout& l, const M68Picture* left) {
  const M68Picture* back = m68_source_picture(sc->source, "cback.pic");
  const M68Picture* middle = nullptr;
  // The loop below reads a background row for each row of the left section, hence the limit on its
  // height.
  if (back == nullptr || left->width != 318 || left->height > back->height) return false;
  if (l.level[10] > 0) {
    char name[16];
    std::snprintf(name, sizeof name, "cbacks%d.pic", static_cast<int>(l.level[10]));
    middle = m68_source_picture(sc->source, name);
    if (middle == nullptr || middle->width != 320) return false;
  }
  for (int32_t row = 0; row < left->height && row + 94 < kM68ScreenHeight; ++row) {
    const M68Picture* from = middle != nullptr && row < middle->height ? middle : back;
    m68_canvas_blit_picture(&sc->picture, from, 312, static_cast<int16_t>(row), 6, 1, 312, static_cast<int16_t>(row + 94),
                            2);
  }
  return true;
}

// Side 0 is section 9, side 1 section 11, and level 0 draws nothing. Even picture numbers are left
// and odd ones right: section 9 at level 3 takes cbrush4.pic, section 11 at level 2 cbrush3.pic.
bool pal_lower_sections(M68PalaceScene* sc, const M68PalaceLayout& l) {
  for (int32_t side = 0; side < 2; ++side) {
    const int32_t n = l.level[side == 0 ? 9 : 11];
    if (n == 0) continue;
    char name[24];
    std::snprintf(name, sizeof name, "cbrush%d.pic", static_cast<int>(side + 2 * (n - 1)));
    if (m68_palace_blit_whole(sc, &sc->picture, name, side == 0 ? 0 : 184, n == 1 ? 105 : 94, 2) == 0) return false;
    if (side == 0 && n == 3 && pal_edition(sc)->traits->palace_narrow_left_lower != 0 &&
        !pal_narrow_left_strip(sc, l, m68_source_picture(sc->source, name)))
      return false;
  }
  return true;
}

void pal_label(M68Canvas* c, const M68Font* font, const char* text, int32_t x, int32_t y, uint8_t shadow,
               uint8_t colour) {
  // The shadow, one pixel lower, goes first so that the coloured text lies over it.
  m68_canvas_draw_text(c, font, static_cast<int16_t>(x), static_cast<int16_t>(y + 1), text, 1, shadow, 0, 0);
  m68_canvas_draw_text(c, font, static_cast<int16_t>(x), static_cast<int16_t>(y), text, 1, colour, 0, 0);
}

}  // namespace

int32_t m68_palace_init(M68PalaceScene* scene, const EditionSource* source) {
  if (scene == nullptr) return 0;
  // The record is overwritten without freeing anything, so a scene that still owns canvases must
  // be released first. The zeroes are also what lets the release below run when only some canvases
  // were made.
  std::memset(scene, 0, sizeof *scene);
  scene->source = source;
  const M68Edition* e = m68_edition(m68_source_edition(source));
  bool ok = e != nullptr;
  for (M68Canvas* c : {&scene->screen, &scene->picture, &scene->previous})
    ok = ok && m68_canvas_create(e, c, kM68ScreenWidth, kM68ScreenHeight) != 0;
  if (!ok) m68_palace_release(scene);
  return ok ? 1 : 0;
}

void m68_palace_release(M68PalaceScene* scene) {
  if (scene == nullptr) return;
  for (M68Canvas* c : {&scene->screen, &scene->picture, &scene->previous}) m68_canvas_free(c);
  std::memset(scene, 0, sizeof *scene);
}

// Sections 0 and 8 are unused and must be -1. Sections 3 to 5 are always built, 1 needs 2 and 7
// needs 6, which keeps the castle row unbroken. A style is checked only where a castle section is
// built; the lower sections 9 to 11 run from 0 to 3.
int32_t m68_palace_layout_valid(const M68PalaceLayout* l) {
  if (l == nullptr || l->level[0] != -1 || l->level[8] != -1) return 0;
  for (int32_t i = 1; i <= 7; ++i) {
    if (l->level[i] < -1 || l->level[i] > 4) return 0;
    if (l->level[i] >= 0 && (l->variant[i] < 0 || l->variant[i] > 2)) return 0;
  }
  for (const int32_t i : {3, 4, 5})
    if (l->level[i] < 0) return 0;
  for (int32_t i = 9; i <= 11; ++i)
    if (l->level[i] < 0 || l->level[i] > 3) return 0;
  if (l->level[1] >= 0 && l->level[2] < 0) return 0;
  return l->level[7] >= 0 && l->level[6] < 0 ? 0 : 1;
}

int32_t m68_palace_read_layout(M68PalaceLayout* out) {
  if (out == nullptr) return 0;
  bool all = true;
  // A failed read does not stop the loop, so the caller gets all 24 words even when the answer is
  // 0.
  for (uint32_t i = 0; i < kDosPalaceSections; ++i) {
    int32_t ok_level = 1, ok_variant = 1;
    out->level[i] = static_cast<int16_t>(m68_game_reads.read16(gg::g_palaceSectionLevel.base() + 2 * i, &ok_level));
    out->variant[i] = static_cast<int16_t>(m68_game_reads.read16(gg::g_palaceSectionVariant.base() + 2 * i, &ok_variant));
    all = all && ok_level != 0 && ok_variant != 0;
  }
  return all && m68_palace_layout_valid(out) != 0 ? 1 : 0;
}

int32_t m68_palace_check_layout(M68PalaceScene* scene, const M68PalaceLayout* layout, int32_t unhappy) {
  if (scene == nullptr || layout == nullptr || m68_palace_layout_valid(layout) == 0) return 0;
  // The build does not check levels and styles itself, so a layout just read from the game belongs
  // here first.
  return m68_palace_build(scene, layout, unhappy);
}

int32_t m68_palace_blit_whole(M68PalaceScene* scene, M68Canvas* canvas, const char* name, int32_t x, int32_t y,
                              uint32_t flags) {
  const M68Picture* p = scene != nullptr ? m68_source_picture(scene->source, name) : nullptr;
  if (p == nullptr || p->pixels == nullptr || p->width == 0 || p->height == 0) return 0;
  m68_canvas_blit_picture(canvas, p, 0, 0, static_cast<int16_t>(p->width), static_cast<int16_t>(p->height),
                          static_cast<int16_t>(x), static_cast<int16_t>(y), flags);
  return 1;
}

int32_t m68_palace_blit_part(M68PalaceScene* scene, M68Canvas* canvas, const char* name, int32_t sx, int32_t sy,
                             int32_t w, int32_t h, int32_t x, int32_t y, uint32_t flags) {
  const M68Picture* p = scene != nullptr ? m68_source_picture(scene->source, name) : nullptr;
  // The rectangle is checked at full width before the casts to 16 bits below; one that ends
  // exactly at the picture's edge is accepted.
  if (p == nullptr || p->pixels == nullptr || sx < 0 || sy < 0 || w < 1 || h < 1 || sx + w > p->width ||
      sy + h > p->height)
    return 0;
  const auto c = [](int32_t v) { return static_cast<int16_t>(v); };
  m68_canvas_blit_picture(canvas, p, c(sx), c(sy), c(w), c(h), c(x), c(y), flags);
  return 1;
}

int32_t m68_palace_build(M68PalaceScene* scene, const M68PalaceLayout* layout, int32_t unhappy) {
  if (scene == nullptr || layout == nullptr || scene->picture.pixels == nullptr) return 0;
  const uint8_t* table = pal_table(scene);
  const M68Picture* back = m68_source_picture(scene->source, "cback.pic");
  if (table == nullptr || back == nullptr || back->width != kM68ScreenWidth || back->height != kM68ScreenHeight)
    return 0;
  m68_canvas_set_palette(&scene->picture, back->palette);
  m68_palace_blit_whole(scene, &scene->picture, "cback.pic", 0, 0, 0);
  // The middle lower section goes under the castle row, the two side ones over it; level 0 has no
  // picture.
  if (layout->level[10] > 0) {
    char name[16];
    std::snprintf(name, sizeof name, "cbacks%d.pic", static_cast<int>(layout->level[10]));
    if (m68_palace_blit_whole(scene, &scene->picture, name, 0, 135, 2) == 0) return 0;
  }
  PalRow row{scene, layout, table, {}, true};
  // Unbuilt sections keep -1 in both slots, which pal_piece passes over.
  std::memset(row.codes, -1, sizeof row.codes);
  for (int32_t i = 1; i <= 7; ++i)
    if (layout->level[i] >= 0) dos_routines.palace_piece_shape(layout, i, 1, row.codes[i]);
  for (int32_t n = 1; n <= 5; ++n)
    if (pal_header_word(table, n) != kPalHeader[n - 1]) return 0;
  pal_castle_row(row);
  if (!row.ok || !pal_lower_sections(scene, *layout)) return 0;
  // An unhappy palace has the same pixels and only takes its colours from sad.pix.
  if (unhappy != 0) {
    const M68Picture* sad = m68_source_picture(scene->source, "sad.pix");
    if (sad == nullptr) return 0;
    m68_canvas_set_palette(&scene->picture, sad->palette);
  }
  // The screen canvas changes only here, so a failed build leaves on it what was shown before.
  pal_take(&scene->screen, &scene->picture);
  return 1;
}

int32_t m68_palace_draw_sections(M68PalaceScene* scene, const M68PalaceLayout* layout) {
  if (scene == nullptr || layout == nullptr) return 0;
  pal_take(&scene->screen, &scene->picture);
  uint32_t length = 0;
  const char* prompt = m68_source_program_string(scene->source, kPalBlock, kPalPromptAt, &length);
  const M68Font* font = m68_source_font(scene->source, 1);
  M68MenuList& list = scene->prompt_list;
  // The prompt has to be plain text: a line taken as a selectable item, or a width over 277, fails
  // the screen.
  if (prompt == nullptr ||
      m68_title_init(pal_edition(scene), &list, font, prompt, static_cast<int32_t>(length), 40, 16) == 0 ||
      list.item_count != 0 || list.width > 277)
    return 0;
  m68_title_draw(&scene->screen, &list, -1);
  // Only sections that can be extended get their digit, from x 12 for section 1 to x 300 for
  // section 7.
  for (int32_t i = 1; i <= 7; ++i) {
    if (dos_routines.palace_can_extend(layout, i) == 0) continue;
    const char digit[2] = {static_cast<char>('0' + i), 0};
    pal_label(&scene->screen, font, digit, 48 * i - 36, 144, 0, 14);
  }
  // Letters A, B and C stand at x 40, 160 and 280, each only where a raise is possible.
  for (int32_t j = 0; j < 3; ++j) {
    if (dos_routines.palace_can_raise(layout, j) == 0) continue;
    const char letter[2] = {static_cast<char>('A' + j), 0};
    pal_label(&scene->screen, font, letter, 120 * j + 40, 160, 0, 14);
  }
  return 1;
}

int32_t m68_palace_draw_styles(M68PalaceScene* scene, const M68PalaceLayout* layout, int32_t s) {
  if (scene == nullptr || layout == nullptr || s < 1 || s > 7) return 0;
  const uint8_t* table = pal_table(scene);
  uint32_t length = 0;
  const char* title = m68_source_program_string(scene->source, kPalBlock, kPalTitleAt, &length);
  if (table == nullptr || title == nullptr) return 0;
  // The preview shows the level the section would reach: 1 when not built, 3 for a section at
  // level 2, and 4 when it is already at 4.
  const int32_t preview = layout->level[s] < 0 ? 1 : (layout->level[s] + 1 < 4 ? layout->level[s] + 1 : 4);
  int8_t codes[2] = {-1, -1};
  dos_routines.palace_piece_shape(layout, s, 0, codes);
  const int32_t kind = dos_routines.palace_edge_kind(layout, s);
  M68Canvas* c = &scene->screen;
  pal_take(c, &scene->picture);
  m68_canvas_fill(c, 16, 2, 288, 102, 9);
  const M68Font* font = m68_source_font(scene->source, 1);
  const int32_t w = m68_text_width(pal_edition(scene), font, title, static_cast<int32_t>(length));
  m68_canvas_draw_text(c, font, static_cast<int16_t>(160 - w / 2), 3, title, static_cast<int32_t>(length), 15, 0, 0);
  char name[16];
  std::snprintf(name, sizeof name, "castle%d.pic", static_cast<int>(preview));
  const int32_t w2 = pal_header_word(table, 2), w4 = pal_header_word(table, 4);
  bool ok = true;
  // One panel for each style, 80 pixels wide at x 20, 120 and 220; the digit is the style plus
  // one.
  for (int32_t b = 1; b <= 3 && ok; ++b) {
    const int32_t style = b - 1;
    const auto piece = [&](int32_t slot, int32_t part, int32_t x) {
      if (!ok || codes[slot] < 0) return;
      DosPieceRect rect{};
      if (dos_routines.palace_piece_rect(codes[slot], style, style == 1 ? 1 : 0, &rect) == 0) {
        ok = false;
        return;
      }
      // The rectangle comes from the piece's code, but the height comes from the part number the
      // caller passes, so all three styles are placed by the same parts.
      const int32_t y = 1 + pal_offset(table, dos_routines.palace_piece_index(preview, style, part));
      if (m68_palace_blit_part(scene, c, name, rect.x, rect.y, rect.w, rect.h, x, y, 2) == 0) ok = false;
    };
    m68_canvas_fill(c, static_cast<int16_t>(100 * b - 80), 10, 80, 92, 1);
    const int32_t x0 = 100 * b - 64;
    switch (kind) {
      case 0:
        // Section 1 shows just its slot 0 as a left end, as section 7 shows just its slot 1 as a
        // right end.
        if (s != 1) piece(1, 1, x0 + w4);
        piece(0, 3, x0);
        break;
      case 1:
        piece(0, 1, x0);
        piece(1, 2, x0 + w2);
        break;
      case 2:
        piece(0, 0, x0);
        break;
      default: {
        int32_t e = 100 * b;
        if (s != 7) {
          piece(0, 1, x0);
          e = 100 * b + w2;
        }
        // In the first panel this slot lands at 100 + 24 - 67 + 1 = 58 with w2 at 24, and for
        // section 7 at 34. Panel 2, style 1, goes without the extra pixel.
        piece(1, 4, e - 67 + (b != 2 ? 1 : 0));
        break;
      }
    }
    const char digit[2] = {static_cast<char>('0' + b), 0};
    pal_label(c, font, digit, 100 * b - 44, 12, 0, 15);
  }
  return ok ? 1 : 0;
}

int32_t m68_palace_wrap_text(char* text, int32_t length, int32_t capacity) {
  if (text == nullptr || length < 0 || length > capacity) return -1;
  int32_t since_break = 0;
  for (int32_t i = 0; i < length; ++i) {
    if (text[i] == '^') {
      // The mark and the character after it become a space and a break, so the length stays the
      // same; a mark at the very end has no second character to use.
      if (i + 1 >= length) return -1;
      text[i] = ' ';
      text[++i] = '\n';
      since_break = 0;
    } else if (text[i] == '\n') {
      since_break = 0;
    } else if (text[i] == ' ' && since_break > 80 && (i + 1 >= length || text[i + 1] != ' ')) {
      // The break falls on the first space after more than 80 characters, or on the last of a run
      // of spaces, so the next line does not begin with one. Words are not split.
      text[i] = '\n';
      since_break = 0;
    } else {
      ++since_break;
    }
  }
  if (length > 0 && text[length - 1] != '\n') {
    if (length + 1 > capacity) return -1;
    text[length++] = '\n';
  }
  return length;
}

int32_t m68_palace_load_text(M68PalaceScene* scene) {
  if (scene == nullptr || scene->picture.pixels == nullptr) return 0;
  const uint8_t* line = nullptr;
  uint32_t size = 0;
  int32_t n = 0;
  for (;; ++n) {
    // Running out of lines before the heading is found ends the search with a failure.
    if (m68_source_text_line(scene->source, "king.txt", n, &line, &size) == 0) return 0;
    if (size == 7 && std::memcmp(line, "*PALACE", 7) == 0) break;
  }
  static char text[kPalTextBytes + 1];  // 2 KB: off the stack of the probe listeners
  int32_t length = 0, gathered = 0;
  // Starts on the line after the heading and stops at the next line beginning with "*" or at the
  // end of the text. An empty line adds just the joining space, which also gives a closing "^" its
  // second character.
  while (m68_source_text_line(scene->source, "king.txt", ++n, &line, &size) != 0 && !(size != 0 && line[0] == '*')) {
    // The sum is made in 64 bits so that a huge line size cannot wrap round and pass the test.
    if (static_cast<int64_t>(length) + size + 1 > kPalTextBytes) return 0;
    std::memcpy(text + length, line, size);
    length += static_cast<int32_t>(size);
    text[length++] = ' ';
    ++gathered;
  }
  if (gathered == 0) return 0;
  length = m68_palace_wrap_text(text, length, kPalTextBytes);
  if (length < 0) return 0;
  M68MenuList& list = scene->text_list;
  if (m68_title_init(pal_edition(scene), &list, m68_source_font(scene->source, 1), text, length, 20, 16) == 0)
    return 0;
  // The announcement must be plain text without items and fit 297 by 181 pixels, or it counts as
  // not loaded.
  return list.item_count == 0 && list.width <= 297 && list.height <= 181 ? 1 : 0;
}
