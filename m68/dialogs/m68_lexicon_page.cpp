// The Qorlexicon's drawing side: the edition program's tables and strings gathered in the layout the
// DOS Qorlexicon's routines read, the index page, the entry pages with their frame, picture,
// caption, name, descriptive text and facts, the descriptive texts of the blurb files and their
// wrap.
#include <cstdio>
#include <cstring>

#include "m68/core/m68_source.h"
#include "m68/dialogs/m68_lexicon.h"
#include "m68/dialogs/m68_scene_helpers.h"
#include "zoom/zoom_routines.h"

namespace {

// Gathers the Qorlexicon's tables and strings from program blocks 113 and 69 and paints its index
// and entry pages with them. m68_lexicon_load_source must succeed first, since the drawing
// functions read the tables, strings and map art it puts into the state. For an entry page,
// m68_lexicon_draw_page gets the name from the DOS routines, turns it into a key for the blurb
// file, then paints frame, picture and caption, and ends with either the descriptive text or the
// list of facts. The index page arrives already laid out and is only painted here. Failures travel
// up as 0, or as -1 from the blurb search, and a page that fails late leaves the canvas partly
// painted.
constexpr uint32_t kLexBlock113Bytes = 4704, kLexBlock69Bytes = 1224, kLexSlotsBytes = 394;
// The program strings 21-92 of block 69, the same places in both editions.
constexpr int16_t kLexTextOffsets[kDosLexoTexts] = {
    394,  396,  426,  456,  462,  468,  472,  484,  508,  530,  544,  554,  572,  592,  604,  616,  630,  644,
    654,  668,  682,  684,  686,  696,  702,  712,  720,  722,  730,  732,  738,  752,  760,  770,  792,  806,
    820,  822,  832,  840,  850,  866,  876,  898,  906,  918,  936,  956,  972,  980,  982,  986,  988,  1006,
    1014, 1028, 1032, 1036, 1038, 1052, 1060, 1068, 1070, 1072, 1076, 1090, 1098, 1140, 1184, 1200, 1204, 1222};


void lex_text(M68Canvas* c, const M68Font* f, const char* text, int32_t x, int32_t y, int32_t colour) {
  if (text == nullptr) return;
  m68_canvas_draw_text(c, f, static_cast<int16_t>(x), static_cast<int16_t>(y), text,
                       static_cast<int32_t>(std::strlen(text)), static_cast<uint8_t>(colour), 0, 0);
}
int32_t lex_width(const M68Canvas* c, const M68Font* f, const char* text) {
  return text == nullptr ? 0 : m68_text_width(c->edition, f, text, static_cast<int32_t>(std::strlen(text)));
}
// Half the width is rounded down, so a 7 pixel text centred on 160 starts at 157 and ends at 163.
void lex_centred(M68Canvas* c, const M68Font* f, const char* text, int32_t x, int32_t y, int32_t colour) {
  lex_text(c, f, text, x - lex_width(c, f, text) / 2, y, colour);
}
void lex_piece(M68Canvas* c, const M68Picture* p, int32_t sx, int32_t sy, int32_t x, int32_t y) {
  m68_canvas_blit_picture(c, p, static_cast<int16_t>(sx), static_cast<int16_t>(sy), 8, 8, static_cast<int16_t>(x),
                          static_cast<int16_t>(y), 0);
}

// The frame is built of 8 x 8 tiles: four corners, then 23 tiles down each side and 38 along the
// top and bottom, which leaves 8 to 311 by 8 to 191 for the page.
void lex_frame(M68Canvas* c, const M68Picture* sp299) {
  lex_piece(c, sp299, 192, 120, 0, 0);
  lex_piece(c, sp299, 200, 120, 312, 0);
  lex_piece(c, sp299, 208, 120, 0, 192);
  lex_piece(c, sp299, 216, 120, 312, 192);
  for (int32_t y = 8; y <= 184; y += 8) {
    lex_piece(c, sp299, 216, 128, 0, y);
    lex_piece(c, sp299, 200, 128, 312, y);
  }
  for (int32_t x = 8; x <= 304; x += 8) {
    lex_piece(c, sp299, 192, 128, x, 0);
    lex_piece(c, sp299, 208, 128, x, 192);
  }
}

int32_t lex_caption_colour(int32_t category) {
  return category == 0 ? 12 : category == 1 ? 27 : category == 2 ? 13 : 7;
}
int32_t lex_text_colour(int32_t category) {
  return category == 0 ? 8 : category == 1 ? 26 : category == 2 ? 9 : 1;
}
// Maps the colour that the DOS facts builder gave a part to the one this edition draws. Category 2
// turns everything to 0, category 1 keeps only the distinction between 9 and the rest, and
// categories 3 and 4 pass the colour through.
int32_t lex_part_colour(int32_t category, int32_t colour) {
  switch (category) {
    case 0: return colour == 1 ? 8 : colour == 12 ? 7 : colour;
    case 1: return colour == 9 ? 6 : 17;
    case 2: return 0;
    default: return colour;
  }
}

// One entry picture's place: its file, palette and cell in the grid of its slot.
struct LexCell {
  char picture[16];
  const char* palette;  // null: the map art's sp256
  int32_t cell_x, source_y, width, height, step, centre_x, centre_y;
};
// Turns a slot number into a picture file and a cell of its grid; false for categories without
// such sheets. The quotient picks the sheet and the remainder the cell, row by row. Category 0,
// slot 13: sheet 13 / 9 + 1 = 2, cell 4, so column 1 and row 1 of iconpg2.pic at x 111, y 70.
// Every sheet of a category shares one palette.
bool lex_cell_of(int32_t category, int32_t slot, LexCell* cell) {
  *cell = LexCell{};
  if (category == 0) {
    const int32_t c = slot % 9;
    *cell = {{}, "iconpg1.pal", (c % 3) * 111, (c / 3) * 69 + 1, 110, 68, 111, 62, 42};
    std::snprintf(cell->picture, sizeof cell->picture, "iconpg%d.pic", slot / 9 + 1);
    return true;
  }
  if (category == 2) {
    // Two columns by three rows, with sheets lettered from a: slot 8 is cell 2 of iconpgb.pic, at
    // x 0, y 61.
    const int32_t c = slot % 6;
    *cell = {{}, "iconpga.pal", (c % 2) * 160, (c / 2) * 61, 158, 61, 159, 88, 42};
    std::snprintf(cell->picture, sizeof cell->picture, "iconpg%c.pic", 'a' + slot / 6);
    return true;
  }
  if (category == 3) {
    const int32_t c = slot % 6;
    *cell = {{}, nullptr, (c % 3) * 107, (c / 3) * 87 + 5, 106, 77, 107, 76, 46};
    std::snprintf(cell->picture, sizeof cell->picture, "iconpgt%d.pic", slot / 6 + 1);
    return true;
  }
  return false;
}

}  // namespace

// Swapping twice restores the old order, so each table may go through here only once after it is
// copied. With records of 34 bytes and start 16, bytes 0 to 15 stay and the nine words from 16 to
// 33 are exchanged.
void m68_lexicon_swap_words(uint8_t* table, int32_t records, int32_t record_size, int32_t start) {
  if (table == nullptr || start < 0) return;
  for (int32_t r = 0; r < records; ++r) {
    uint8_t* row = table + r * record_size;
    for (int32_t o = start; o + 1 < record_size; o += 2) {
      const uint8_t t = row[o];
      row[o] = row[o + 1];
      row[o + 1] = t;
    }
  }
}

int32_t m68_lexicon_load_source(M68LexiconState* state, const EditionSource* source) {
  if (state == nullptr) return 0;
  state->source = nullptr;
  std::memset(&state->art, 0, sizeof state->art);
  // This also zeroes the fields of the context that are not filled below, among them human, which
  // the unit drawing reads later.
  std::memset(&state->texts, 0, sizeof state->texts);
  std::memset(state->improvements, 0, sizeof state->improvements);
  std::memset(state->units, 0, sizeof state->units);
  std::memset(state->terrain_rules, 0, sizeof state->terrain_rules);
  state->source = source;
  if (m68_map_art_load(&state->art, source) == 0) return 0;
  uint32_t size113 = 0, size69 = 0;
  const uint8_t* b113 = m68_source_program_block(source, 113, &size113);
  const uint8_t* b69 = m68_source_program_block(source, 69, &size69);
  // The sizes cover the furthest reads below: the units end at 3752 + 952 = 4704 in block 113, and
  // the last text starts at 1222 in block 69. A shorter block is refused before anything is copied
  // from it.
  if (b113 == nullptr || b69 == nullptr || size113 < kLexBlock113Bytes || size69 < kLexBlock69Bytes) return 0;
  DosLexoContext& t = state->texts;
  // The advances and the terrain table are used in place, so these pointers are good only as long
  // as the source keeps its block. The three tables with words to swap are copied into the state
  // instead, which leaves the block itself unchanged.
  t.advances = b113 + 600;
  t.advances_size = 1584;
  std::memcpy(state->improvements, b113 + 2358, sizeof state->improvements);
  m68_lexicon_swap_words(state->improvements, 45, 30, 24);
  t.improvements = state->improvements;
  t.improvements_size = sizeof state->improvements;
  std::memcpy(state->units, b113 + 3752, sizeof state->units);
  m68_lexicon_swap_words(state->units, 28, 34, 16);
  t.units = state->units;
  t.units_size = sizeof state->units;
  t.terrain = b113;
  t.terrain_size = 456;
  std::memcpy(state->terrain_rules, b113 + 456, sizeof state->terrain_rules);
  m68_lexicon_swap_words(state->terrain_rules, 12, 12, 0);
  t.terrain_rules = state->terrain_rules;
  t.terrain_rules_size = sizeof state->terrain_rules;
  for (int32_t k = 0; k < kDosLexoTexts; ++k) {
    t.texts[k] = m68_source_program_string(source, 69, kLexTextOffsets[k], nullptr);
    if (t.texts[k] == nullptr) return 0;
  }
  for (int32_t i = 0; i < kDosLexoConcepts; ++i) {
    const uint8_t* p = b69 + 200 + 4 * i;
    // The concept strings are reached through a table of big-endian 32-bit offsets, put together
    // byte by byte so that the host's byte order does not matter. Bytes 0, 0, 1, 44 give offset
    // 300.
    const uint32_t offset = static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                            static_cast<uint32_t>(p[2]) << 8 | p[3];
    if (offset >= size69) return 0;
    t.concepts[i] = m68_source_program_string(source, 69, static_cast<int32_t>(offset), nullptr);
    if (t.concepts[i] == nullptr) return 0;
  }
  return 1;
}

// Works on a copy of at most 255 characters, so the caller's text is untouched. The centring uses
// the width left after the shortening.
void m68_lexicon_draw_name(M68Canvas* canvas, const M68Font* font, const char* text, int32_t x, int32_t y,
                           int32_t colour, int32_t centred, int32_t max_width) {
  if (canvas == nullptr || font == nullptr || text == nullptr) return;
  char copy[256];
  std::snprintf(copy, sizeof copy, "%s", text);
  int32_t length = static_cast<int32_t>(std::strlen(copy));
  if (max_width > 0) {
    while (length > 0 && lex_width(canvas, font, copy) > max_width) {
      // The character before the one cut off becomes the dot, unless a blank stands in front of
      // it, which avoids a dot alone after a space. "ABCDE" becomes "ABC.", then "AB."; "AB CD"
      // becomes "AB C" and only then "AB.". At length 2 a lone dot remains, and the next cut
      // leaves an empty text, which ends the loop.
      if (length == 2 || (length > 2 && copy[length - 3] != ' ')) copy[length - 2] = '.';
      copy[--length] = 0;
    }
  }
  if (centred != 0) x -= lex_width(canvas, font, copy) / 2;
  lex_text(canvas, font, copy, x, y, colour);
}

void m68_lexicon_draw_index(M68Canvas* canvas, const M68LexiconState* state, const DosLexoIndex* page,
                            int32_t cursor) {
  if (canvas == nullptr || state == nullptr || page == nullptr) return;
  const M68Font* font = m68_source_font(state->source, 1);
  const char* const* t = state->texts.texts;
  m68_fill(canvas, 0, 0, 320, 200, 14);
  m68_fill(canvas, 60, 2, 200, 9, 15);
  lex_centred(canvas, font, t[1], 161, 4, 0);
  lex_centred(canvas, font, t[2], 160, 3, 10);
  lex_text(canvas, font, t[3], 286, 4, 12);
  if (page->category == -1) lex_text(canvas, font, t[4], 8, 4, 12);
  m68_fill(canvas, 2, 14, 316, 184, 15);
  // The page's arrays hold kDosLexoSlots items, so a larger count is cut here; the cursor test
  // below relies on the same bound.
  const int32_t count = page->count < kDosLexoSlots ? page->count : kDosLexoSlots;
  for (int32_t i = 0; i < count; ++i)
    m68_lexicon_draw_name(canvas, font, page->name[i], page->x[i], page->y[i], 0, 0, page->column_width);
  // The chosen item is marked by recolouring the field's background 15 around the name, so this
  // must follow both the fill and the names. A cursor of -1 marks nothing.
  if (cursor >= 0 && cursor < count)
    m68_canvas_replace_colour(canvas, static_cast<int16_t>(page->x[cursor] - 2), static_cast<int16_t>(page->y[cursor] - 1),
                              static_cast<int16_t>(page->column_width - 2), 8, 15, 10);
}

// Width and height are read as well as written: the caller puts the cell's full size in first. For
// the third column of category 0, cell_x 222 and step 110 reach 332, so the width becomes 96 and
// the source spans 223 to 318.
void m68_lexicon_fit_cell(int32_t cell_x, int32_t step, int32_t source_y, int32_t centre_x, int32_t* source_x,
                          int32_t* width, int32_t* height) {
  *source_x = cell_x + 1;
  if (cell_x + step >= 320) *width = 318 - cell_x;
  // A picture wider than twice its centre would start left of the screen, so it loses the same
  // amount on both sides. Width 100 around centre 40 moves the source 10 to the right and leaves
  // 80.
  if (*width / 2 > centre_x) {
    *source_x += *width / 2 - centre_x;
    *width = 2 * centre_x;
  }
  // The third row of category 0 starts at 139 and would end at 207, so its height is cut from 68
  // to 60.
  if (source_y + *height >= 200) *height = 199 - source_y;
}

// Returns 1 also when an entry simply has no picture, because m68_lexicon_draw_page gives up the
// whole page on 0. The palette is set on the canvas along with the picture, so it changes the
// colours of everything else on the page too.
int32_t m68_lexicon_draw_picture(M68Canvas* canvas, const M68LexiconState* state, int32_t category, int32_t entry) {
  if (canvas == nullptr || state == nullptr) return 0;
  const EditionSource* source = state->source;
  if (category == 4) return 1;
  if (category == 1) {
    // Only entries 2 to 21 have a cell in the city sheet; the others succeed without a picture and
    // leave the canvas palette as it was.
    if (entry < 2 || entry > 21) return 1;
    const M68Picture* palette = m68_source_picture(source, "hill.pal");
    if (palette == nullptr) return 0;
    m68_canvas_set_palette(canvas, palette->palette);
    const M68Picture* city = m68_source_picture(source, "citypix2.pic");
    if (city == nullptr) return 0;
    // The sheet is numbered down its columns, four to a column: entry 7 is column 1, row 1, taken
    // from (51, 51). The extra pixel skips the cell's first line and column, which is why 49 of
    // its 50 pixels are copied.
    const int32_t column = (entry - 2) / 4, row = (entry - 2) % 4;
    if (city->width < column * 50 + 50 || city->height < row * 50 + 50) return 0;
    m68_canvas_blit_picture(canvas, city, static_cast<int16_t>(column * 50 + 1), static_cast<int16_t>(row * 50 + 1), 49,
                            49, 37, 17, 2);
    return 1;
  }
  uint32_t size69 = 0;
  const uint8_t* b69 = m68_source_program_block(source, 69, &size69);
  if (b69 == nullptr || size69 < kLexSlotsBytes) return 0;
  const int32_t first = category == 0 ? 284 : category == 2 ? 352 : 381;
  const int32_t slots = category == 0 ? 72 : category == 2 ? 28 : 12;
  int32_t slot = -1;
  // The table lists the entry for each slot, so it is searched backwards from entry to slot, and
  // the first match wins. Bytes are read as signed, so one of 128 or more is negative and cannot
  // match an ordinary entry.
  for (int32_t i = 0; i < slots && slot < 0; ++i)
    if (static_cast<int8_t>(b69[first + i]) == entry) slot = i;
  LexCell cell{};
  if (slot < 0 || !lex_cell_of(category, slot, &cell)) return 0;
  const M68Picture* palette = cell.palette != nullptr ? m68_source_picture(source, cell.palette) : state->art.sp256;
  const M68Picture* picture = m68_source_picture(source, cell.picture);
  if (palette == nullptr || picture == nullptr) return 0;
  m68_canvas_set_palette(canvas, palette->palette);
  int32_t sx = 0, w = cell.width, h = cell.height;
  m68_lexicon_fit_cell(cell.cell_x, cell.step, cell.source_y, cell.centre_x, &sx, &w, &h);
  const int32_t sy = cell.source_y;
  // The cell was cut for a 320 x 200 sheet, so it is checked again against the size the picture
  // really has before the copy.
  if (sx < 0 || sy < 0 || w <= 0 || h <= 0 || sx + w > picture->width || sy + h > picture->height) return 0;
  m68_canvas_blit_picture(canvas, picture, static_cast<int16_t>(sx), static_cast<int16_t>(sy), static_cast<int16_t>(w),
                          static_cast<int16_t>(h), static_cast<int16_t>(cell.centre_x - w / 2),
                          static_cast<int16_t>(cell.centre_y - h / 2), 0);
  return 1;
}

// Lines are scanned in two stages: first for the key as a whole line, then for the text that
// follows it, whose lines are joined with blanks in out. The first 512 bytes are skipped, so a
// file of exactly 512 bytes gives 0 and a shorter one -1. The caller's out must have room for
// kM68LexiconBlurbBytes.
int32_t m68_lexicon_find_blurb_in(const uint8_t* file, uint32_t size, const char* key, char* out) {
  if (out == nullptr) return -1;
  out[0] = 0;
  if (file == nullptr || key == nullptr || size < 512) return -1;
  const size_t key_length = std::strlen(key);
  int32_t found = 0, begun = 0, position = 0;
  uint32_t at = 512;
  while (at < size) {
    uint32_t end = at;
    while (end < size && file[end] != '\n') ++end;
    uint32_t length = end - at;
    // The carriage return is dropped only in front of a real line end, so headings and text
    // compare the same with either kind of line ending.
    if (length > 0 && end < size && file[end - 1] == '\r') --length;
    const char* line = reinterpret_cast<const char*>(file + at);
    at = end + 1;
    if (found == 0) {
      // A heading must have exactly the key's length, so a trailing blank in the file prevents a
      // match. The copy is needed because the line in the file has no terminating zero.
      if (length == key_length && key_length < 128) {
        char copy[128];
        std::memcpy(copy, line, length);
        copy[length] = 0;
        if (dos_routines.name_compare(copy, key) == 0) found = 1;
      }
      continue;
    }
    // Headings directly after the matched one are passed over, so several entries can share one
    // text; the first heading after some text ends it. An empty line counts as text here.
    if (length > 0 && line[0] == '*') {
      if (begun != 0) break;
      continue;
    }
    // The 1 is for the joining blank; the strict bound keeps one more byte for the terminating
    // zero, whose index is at most 4095.
    if (position + static_cast<int32_t>(length) + 1 >= kM68LexiconBlurbBytes) {
      out[0] = 0;
      return -1;
    }
    std::memcpy(out + position, line, length);
    position += static_cast<int32_t>(length);
    out[position++] = ' ';
    out[position] = 0;
    begun = 1;
  }
  return found;
}

// Empties out before anything can fail, so after -1 or 0 the caller holds an empty text and not
// the previous entry's.
int32_t m68_lexicon_find_blurb(const M68LexiconState* state, int32_t category, const char* key, char* out) {
  if (out != nullptr) out[0] = 0;
  if (state == nullptr || category < 0 || category > 4) return -1;
  char name[16];
  std::snprintf(name, sizeof name, "blurb%d.txt", category);
  uint32_t size = 0;
  const uint8_t* file = m68_source_text(state->source, name, &size);
  return m68_lexicon_find_blurb_in(file, size, key, out);
}

// Measures one character at a time and remembers the last blank, then draws a line once the limit
// is passed. The width counts units of 8 pixels: 37 gives 296, which from x 12 ends at 308, inside
// the frame. The result may lie beyond 192, and text that no longer fits is dropped.
int32_t m68_lexicon_draw_wrapped(M68Canvas* canvas, const M68Font* font, const char* text, int32_t width, int32_t x,
                                 int32_t y, int32_t colour) {
  if (canvas == nullptr || font == nullptr || text == nullptr || text[0] == 0) return y;
  const int32_t limit = width * 8, line_height = font->y_size;
  int32_t start = 0, sum = 0, brk = -1, i = 0;
  auto draw = [&](int32_t from, int32_t to) {
    m68_canvas_draw_text(canvas, font, static_cast<int16_t>(x), static_cast<int16_t>(y), text + from, to - from,
                         static_cast<uint8_t>(colour), 0, 0);
  };
  while (text[i] != 0 && y <= 192) {
    const char c = text[i];
    int32_t end = -1, next = -1;
    if (c == '\n' || c == '^') {
      end = i;
      // A caret ends the line like a newline but also swallows the character after it, unless the
      // text ends there.
      next = c == '^' && text[i + 1] != 0 ? i + 2 : i + 1;
    } else {
      // The blank is noted before its own width is added, so a line whose words fill the limit
      // exactly still breaks at the blank that overflows. With 8 pixel characters and limit 40,
      // "AAA BBB" overflows at the second B and is drawn as "AAA" and "BBB".
      if (c == ' ') brk = i;
      sum += m68_text_width(canvas->edition, font, &text[i], 1);
      if (sum > limit) {
        if (brk >= start) {
          end = brk;
          next = brk + 1;
        } else {
          // A word longer than the line is cut before the character that overflowed. If one
          // character alone is too wide it is drawn anyway, because otherwise next would equal
          // start and the loop would never advance.
          end = i > start ? i : i + 1;
          next = end;
        }
      }
    }
    if (end < 0) {
      ++i;
      continue;
    }
    draw(start, end);
    y += line_height;
    // Scanning resumes at the start of the new line, so the characters already read past the break
    // are measured again for that line.
    start = i = next;
    sum = 0;
    brk = -1;
  }
  if (text[start] != 0 && y <= 192) {
    draw(start, static_cast<int32_t>(start + std::strlen(text + start)));
    return y + line_height;
  }
  return y;
}

// The map's unit drawing expects a unit record and a world, so a stand-alone record with just the
// type and two bytes of 255 is made up, with a world that knows only the human player.
void m68_lexicon_draw_unit(M68Canvas* canvas, const M68LexiconState* state, int32_t nation, int32_t type, int32_t x,
                           int32_t y) {
  if (state == nullptr || type < 0 || type > 27) return;
  WorldSnapshot view{};
  view.human_player = state->texts.human;
  uint8_t unit[12] = {};
  unit[3] = static_cast<uint8_t>(type);
  unit[6] = unit[10] = 255;
  m68_map_art_draw_unit(&state->art, canvas, &view, nation, unit, x, y);
}

int32_t m68_lexicon_draw_page(M68Canvas* canvas, M68LexiconState* state, int32_t category, int32_t entry,
                              int32_t from_production, int32_t texts_option, int32_t page, int32_t* text_found) {
  if (text_found != nullptr) *text_found = 0;
  if (canvas == nullptr || state == nullptr) return 0;
  char name[kDosLexoNameBytes];
  if (dos_routines.lexo_entry_name(&state->texts, category, entry, name, sizeof name) == 0) return 0;
  // Only a to z are raised, in place, so the name is both searched for and drawn in capitals.
  for (char* c = name; *c != 0; ++c)
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
  char key[kDosLexoNameBytes + 2];
  std::snprintf(key, sizeof key, "*%s", name);
  // This buffer is shared by all calls and used again for the second text below, so the first text
  // must be drawn or abandoned before that lookup.
  static char text[kM68LexiconBlurbBytes];
  int32_t found = 0;
  if (texts_option != 0) {
    // The lookup comes before any painting, so a missing blurb file leaves the canvas as it was.
    found = m68_lexicon_find_blurb(state, category, key, text);
    if (found < 0) return 0;
  }
  if (text_found != nullptr) *text_found = found;
  const int32_t background = category == 1 ? 31 : 15;
  m68_fill(canvas, 0, 0, 320, 200, background);
  const M68Picture* sp299 = state->art.sp299;
  lex_frame(canvas, sp299);
  int32_t centre = 160;
  if (from_production == 0) {
    if (m68_lexicon_draw_picture(canvas, state, category, entry) == 0) return 0;
    // The caption and name move right to clear the picture: to 204, or 224 beside the wider
    // pictures of category 2. Without a picture column they stay at 160, as they do on a page
    // opened from production.
    centre = category == 4 || (category == 1 && entry > 24) ? 160 : category == 2 ? 224 : 204;
  }
  const M68Font* f7 = m68_source_font(state->source, 7);
  const M68Font* f6 = m68_source_font(state->source, 6);
  const int32_t rows = dos_routines.lexo_heading_text(category, entry);
  if (rows >= 0 && rows < kDosLexoTexts) lex_centred(canvas, f7, state->texts.texts[rows], centre, 36, lex_caption_colour(category));
  lex_centred(canvas, f6, name, centre, 20, 0);
  if (category == 2 && from_production == 0) m68_lexicon_draw_unit(canvas, state, 1, entry, 216, 48);
  // The text fills page 0 alone. An entry without text, or with texts switched off, goes straight
  // on to the facts even on page 0.
  if (page == 0 && found != 0) {
    m68_lexicon_draw_wrapped(canvas, f7, text, 37, 12, 76, lex_text_colour(category));
    return 1;
  }
  int32_t y = 76;
  if (category >= 1 && category <= 4) {
    char second[kDosLexoNameBytes + 3];
    std::snprintf(second, sizeof second, "%s2", key);
    // The key with a 2 added, such as "*NAME2", holds a short text shown above the facts, and it
    // is looked up whatever texts_option says. Not finding it is no failure: the text is empty,
    // the wrap returns 76 and the facts start at 84. A missing file does fail the page.
    if (m68_lexicon_find_blurb(state, category, second, text) < 0) return 0;
    y = m68_lexicon_draw_wrapped(canvas, f7, text, 36, 12, 76, lex_text_colour(category)) + 8;
  }
  static DosLexoItem parts[kM68LexiconPartRoom];
  const int32_t count =
      dos_routines.lexo_build_facts(&state->texts, category, entry, y, centre, background, parts, kM68LexiconPartRoom);
  for (int32_t k = 0; k < count && k < kM68LexiconPartRoom; ++k) {
    const DosLexoItem& p = parts[k];
    const int32_t colour = lex_part_colour(category, p.colour);
    if (p.kind == 3) {
      // The argument carries the unit type in a code from 64 up that repeats every 32, so 70 and
      // 102 both give type 6.
      m68_lexicon_draw_unit(canvas, state, state->texts.human, (p.argument - 64) % 32, p.x, p.y);
    } else if (p.kind == 4) {
      int32_t sx = 0, sy = 0;
      // An argument without an icon skips just that part, while an icon outside the loaded sheet
      // fails the whole page.
      if (dos_routines.lexo_icon_pos(p.argument, &sx, &sy) == 0) continue;
      if (sp299 == nullptr || sx < 0 || sy < 0 || sx + 18 > sp299->width || sy + 10 > sp299->height) return 0;
      m68_canvas_blit_picture(canvas, sp299, static_cast<int16_t>(sx), static_cast<int16_t>(sy), 18, 10, p.x, p.y, 0);
    } else if (p.kind == 2) {
      lex_centred(canvas, f7, p.text, p.x, p.y, colour);
    } else {
      lex_text(canvas, f7, p.text, p.x, p.y, colour);
    }
  }
  return 1;
}
