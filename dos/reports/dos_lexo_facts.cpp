// The facts of a Qorlexicon entry page as a list of items: short lines made of the context's texts,
// names and numbers, unit pictures and improvement icons, each at its fixed place and colour. A
// line is cut at 71 characters; a full list drops what follows.
#include "dos/reports/dos_lexo.h"

namespace {

constexpr int32_t kLexoFactsLine = kDosLexoLineBytes;

// A line being built: pieces go in while it is shorter than 71 characters.
struct LexoFactsLine {
  char text[kLexoFactsLine] = {};
  int32_t length = 0;
  // A null piece adds nothing, so an absent text leaves no trace. The terminator is written on
  // each call, and the limit of one below the buffer size leaves room for it.
  void add(const char* piece) {
    for (; piece && *piece != 0 && length < kLexoFactsLine - 1; ++piece) text[length++] = *piece;
    text[length] = 0;
  }
  // For names in table rows, which may fill their field without a NUL, so the width ends the copy
  // as well.
  void add_field(const uint8_t* field, int32_t width) {
    for (int32_t i = 0; field && i < width && field[i] != 0 && length < kLexoFactsLine - 1; ++i)
      text[length++] = static_cast<char>(field[i]);
    text[length] = 0;
  }
  void number(int16_t value) {
    // Widened first so that -32768 can be negated.
    int32_t v = value;
    if (v < 0) {
      add("-");
      v = -v;
    }
    char digits[9];
    int32_t n = 0;
    // Digits come out lowest first and are reversed below: 120 is gathered as 0, 2, 1. The do loop
    // lets 0 print one digit.
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0 && n < 8);
    char out[9];
    for (int32_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
    out[n] = 0;
    add(out);
  }
};

// n is not checked and must lie within the context's texts; the result may be null, which
// LexoFactsLine::add accepts.
const char* lexo_facts_text(const DosLexoContext* context, int32_t n) { return context->texts[n]; }

void lexo_facts_item(DosLexoItemList* list, uint8_t kind, int32_t colour, int16_t x, int16_t y, int16_t argument,
                     const char* text) {
  if (list->count >= list->capacity) return;
  DosLexoItem& item = list->items[list->count++];
  // The reset also ends the text, because the copy below writes no terminator of its own and stops
  // after kLexoFactsLine - 1 characters.
  item = DosLexoItem{};
  item.kind = kind;
  item.colour = static_cast<uint8_t>(colour);
  item.x = x;
  item.y = y;
  item.argument = argument;
  for (int32_t i = 0; text && i < kLexoFactsLine - 1 && text[i] != 0; ++i) item.text[i] = text[i];
}

void lexo_facts_text_item(DosLexoItemList* list, int32_t colour, int32_t x, int32_t y, const LexoFactsLine& line,
                          uint8_t kind = 1) {
  lexo_facts_item(list, kind, colour, static_cast<int16_t>(x), static_cast<int16_t>(y), 0, line.text);
}

// A text item of one text of the context alone.
void lexo_facts_label(DosLexoItemList* list, const DosLexoContext* context, int32_t n, int32_t colour, int32_t x,
                      int32_t y) {
  LexoFactsLine line;
  line.add(lexo_facts_text(context, n));
  lexo_facts_text_item(list, colour, x, y, line);
}

// Signed, low byte first. Reads two bytes without a check, so row must come from lexo_facts_row or
// lexo_facts_rule, which return a row only when the table covers it whole.
int16_t lexo_facts_word(const uint8_t* row, int32_t at) {
  return static_cast<int16_t>(row[at] | row[at + 1] << 8);
}

// A name field sits at the start of its row, so the field's pointer serves as the row's pointer
// for the numbers behind it.
const uint8_t* lexo_facts_row(const DosLexoContext* context, int32_t category, int32_t index) {
  return dos_lexo_name_field(context, category, index, nullptr);
}

const uint8_t* lexo_facts_rule(const DosLexoContext* context, int32_t terrain) {
  const uint64_t at = static_cast<uint64_t>(terrain) * 12;
  if (!context->terrain_rules || terrain < 0 || at + 12 > context->terrain_rules_size) return nullptr;
  return context->terrain_rules + at;
}

// The append works on the raw buffer, so the new length has to be stored back or the next piece
// would overwrite the name.
void lexo_facts_add_advance(const DosLexoContext* context, LexoFactsLine& line, int32_t advance) {
  line.length = dos_lexo_append_advance(context, line.text, line.length, kLexoFactsLine, advance);
}

}  // namespace

// Writes the advance's name at position and returns the new end. An advance outside 0 to 71, such
// as -1 for none, adds nothing but the terminator. Position is first forced into 0 to size - 1 so
// that the terminator has a place.
int32_t dos_lexo_append_advance(const DosLexoContext* context, char* line, int32_t position, int32_t size,
                                int32_t advance) {
  if (!line || size <= 0) return position;
  if (position < 0) position = 0;
  if (position >= size) position = size - 1;
  int32_t width = 0;
  const uint8_t* field = advance >= 0 && advance <= 71 ? dos_lexo_name_field(context, 0, advance, &width) : nullptr;
  for (int32_t i = 0; field && i < width && field[i] != 0 && position + 1 < size; ++i)
    line[position++] = static_cast<char>(field[i]);
  line[position] = 0;
  return position;
}

// Adds the prerequisites, the advances that need this one, the units and improvements whose rows
// name it, and last the line chosen by the context's source. The lists are found by scanning the
// tables for rows that refer back to this advance.
void dos_lexo_advance_items(const DosLexoContext* context, int32_t advance, int16_t y, int16_t x, int32_t colour,
                            DosLexoItemList* list) {
  if (!context || !list) return;
  LexoFactsLine needs_line;
  const uint8_t* row = advance >= 0 && advance <= 71 ? lexo_facts_row(context, 0, advance) : nullptr;
  if (row) {
    // Bytes 20 and 21 of a row hold the two prerequisites as signed numbers, 0xFF reading as -1
    // for none.
    const int8_t p1 = static_cast<int8_t>(row[20]), p2 = static_cast<int8_t>(row[21]);
    if (p1 != -1) {
      needs_line.add(lexo_facts_text(context, 22));
      lexo_facts_add_advance(context, needs_line, p1);
    }
    if (p2 != -1) {
      needs_line.add(lexo_facts_text(context, 23));
      lexo_facts_add_advance(context, needs_line, p2);
    }
  }
  lexo_facts_text_item(list, 1, 32, y + 8, needs_line);
  lexo_facts_label(list, context, 24, 1, 32, y + 24);
  int16_t cur = static_cast<int16_t>(y + 32);
  for (int32_t i = 0; i <= 71; ++i) {
    const uint8_t* other = lexo_facts_row(context, 0, i);
    if (!other) continue;
    // Named as its first prerequisite (the other told with texts 25 and 26), then as its second
    // (texts 27 and 28): an advance named as both is listed twice.
    for (int32_t side = 0; side < 2; ++side) {
      // On side 0 byte 20 is compared and byte 21 told, on side 1 the other way round. A row with
      // 5 and 9 shows up under 5 told with 9, and under 9 told with 5.
      const int8_t mine = static_cast<int8_t>(other[20 + side]), theirs = static_cast<int8_t>(other[21 - side]);
      if (mine != advance) continue;
      LexoFactsLine line;
      lexo_facts_add_advance(context, line, i);
      if (theirs != -1) {
        line.add(lexo_facts_text(context, 25 + 2 * side));
        lexo_facts_add_advance(context, line, theirs);
        line.add(lexo_facts_text(context, 26 + 2 * side));
      }
      lexo_facts_text_item(list, 9, 40, cur, line);
      cur = static_cast<int16_t>(cur + 8);
    }
  }
  cur = static_cast<int16_t>(cur + 4);
  for (int32_t j = 0; j <= 27; ++j) {
    const uint8_t* unit = lexo_facts_row(context, 2, j);
    if (!unit || lexo_facts_word(unit, 32) != advance) continue;
    // Unit 5 for human 2 asks for picture 64 + 64 + 5 = 133. The picture stands 4 above the text
    // line, and the step to the next entry is 12 rather than 8.
    lexo_facts_item(list, 3, 0, 40, static_cast<int16_t>(cur - 4), static_cast<int16_t>(64 + 32 * context->human + j),
                    nullptr);
    LexoFactsLine line;
    line.add_field(unit, 16);
    line.add(lexo_facts_text(context, 29));
    lexo_facts_text_item(list, 12, 60, cur, line);
    cur = static_cast<int16_t>(cur + 12);
  }
  for (int32_t k = 1; k <= 45; ++k) {
    const uint8_t* improvement = lexo_facts_row(context, 1, k);
    if (!improvement || lexo_facts_word(improvement, 28) != advance) continue;
    lexo_facts_item(list, 4, 0, 40, static_cast<int16_t>(cur - 2), static_cast<int16_t>(k), nullptr);
    LexoFactsLine line;
    line.add_field(improvement, 24);
    // Numbers from 25 up take the other text, the same split dos_lexo_heading_text makes.
    line.add(lexo_facts_text(context, k >= 25 ? 31 : 30));
    lexo_facts_text_item(list, 2, 60, cur, line);
    cur = static_cast<int16_t>(cur + 12);
  }
  // The 36 is the starting 32 plus the gap of 4 added above, so both must change together. With y
  // = 80 and nothing listed, cur is 116 and the label goes to 104, where text 24 was put.
  // dos_lexo_draw_facts passes the colour of the ground for it.
  if (cur == static_cast<int16_t>(y + 36)) {
    // Nothing follows from it: text 32 goes over the text-24 line, in the caller's colour.
    lexo_facts_label(list, context, 32, colour, 32, cur - 12);
  }
  LexoFactsLine source;
  // A source of -1 leaves the line empty. Numbers outside 1 to 7 that reach the last branch get
  // its two texts without a name.
  if (context->source == -2) {
    source.add(lexo_facts_text(context, 33));
  } else if (context->source == 0) {
    source.add(lexo_facts_text(context, 34));
  } else if (context->source != -1) {
    source.add(lexo_facts_text(context, 35));
    if (context->source >= 1 && context->source <= 7) source.add(context->source_name);
    source.add(lexo_facts_text(context, 36));
  }
  lexo_facts_text_item(list, 7, x, 48, source, 2);
}

// Takes the advance from the word at byte 28, the cost from byte 24 and the upkeep from byte 26. A
// number outside 1 to 45 adds no lines.
void dos_lexo_improvement_items(const DosLexoContext* context, int32_t improvement, int16_t y, DosLexoItemList* list) {
  if (!context || !list) return;
  const uint8_t* row = lexo_facts_row(context, 1, improvement);
  if (!row) return;
  LexoFactsLine needs;
  needs.add(lexo_facts_text(context, 37));
  lexo_facts_add_advance(context, needs, lexo_facts_word(row, 28));
  lexo_facts_text_item(list, 9, 12, y, needs);
  LexoFactsLine cost;
  cost.add(lexo_facts_text(context, 38));
  // The table holds tens: a stored 12 is printed as 120.
  cost.number(static_cast<int16_t>(lexo_facts_word(row, 24) * 10));
  cost.add(lexo_facts_text(context, 39));
  lexo_facts_text_item(list, 9, 12, y + 8, cost);
  LexoFactsLine upkeep;
  upkeep.add(lexo_facts_text(context, 40));
  upkeep.number(lexo_facts_word(row, 26));
  lexo_facts_text_item(list, 12, 12, y + 16, upkeep);
}

void dos_lexo_unit_items(const DosLexoContext* context, int32_t unit, int16_t y, DosLexoItemList* list) {
  if (!context || !list) return;
  const uint8_t* row = lexo_facts_row(context, 2, unit);
  if (!row) return;
  LexoFactsLine needs;
  needs.add(lexo_facts_text(context, 41));
  lexo_facts_add_advance(context, needs, lexo_facts_word(row, 32));
  if (unit == 25) needs.add(lexo_facts_text(context, 42));
  lexo_facts_text_item(list, 9, 100, y, needs);
  LexoFactsLine cost;
  cost.add(lexo_facts_text(context, 43));
  cost.number(static_cast<int16_t>(lexo_facts_word(row, 24) * 10));
  cost.add(lexo_facts_text(context, 44));
  lexo_facts_text_item(list, 9, 100, y + 8, cost);
  static constexpr struct {
    int32_t text, at, colour;
  } kValues[3] = {{45, 20, 12}, {46, 22, 12}, {47, 16, 0}};
  for (int32_t i = 0; i < 3; ++i) {
    LexoFactsLine line;
    line.add(lexo_facts_text(context, kValues[i].text));
    line.number(lexo_facts_word(row, kValues[i].at));
    lexo_facts_text_item(list, kValues[i].colour, 100, y + 16 + 8 * i, line);
  }
}

// Describes a terrain and its partner row 12 further on, such as 3 with 15, then closes with lines
// taken from the base row. Nothing is added unless both the base row and the rule exist.
void dos_lexo_terrain_items(const DosLexoContext* context, int32_t terrain, int16_t y, DosLexoItemList* list) {
  if (!context || !list) return;
  const uint8_t* base = lexo_facts_row(context, 3, terrain);
  const uint8_t* rule = lexo_facts_rule(context, terrain);
  if (!base || !rule) return;
  const int16_t r1 = lexo_facts_word(rule, 0), r2 = lexo_facts_word(rule, 4);
  const int32_t t = terrain;
  int16_t cur = y;
  for (int32_t r = t; r <= t + 12; r += 12) {
    // The partner is left out when byte 14 of the base row is 2; the partner's own byte is not
    // asked.
    if (r != t && static_cast<int8_t>(base[14]) == 2) continue;
    const uint8_t* row = lexo_facts_row(context, 3, r);
    if (!row) continue;
    LexoFactsLine name;
    name.add_field(row, 12);
    lexo_facts_text_item(list, 1, 12, cur, name);
    cur = static_cast<int16_t>(cur + 8);
    const int16_t f = static_cast<int8_t>(row[14]);
    // A line that does not apply takes no room, as cur moves on only with an item. A zero still
    // gets its line when the rule word is below -1, since that rule adds a second number.
    if (f != 0 || r1 < -1) {
      LexoFactsLine line;
      line.add(lexo_facts_text(context, 48));
      line.number(f);
      if (f >= 3) line.add(lexo_facts_text(context, 49));
      if (r1 < -1) {
        line.add(lexo_facts_text(context, 50));
        // Rule words below -1 carry an increase of -r1 - 1: with f = 1 and r1 = -2 the second
        // number is 2, with r1 = -3 it is 3.
        line.number(static_cast<int16_t>(f - r1 - 1));
        if (f >= 2) line.add(lexo_facts_text(context, 51));
        line.add(lexo_facts_text(context, 52));
      }
      line.add(lexo_facts_text(context, 53));
      lexo_facts_text_item(list, 9, 16, cur, line);
      cur = static_cast<int16_t>(cur + 8);
    }
    const int16_t s = static_cast<int8_t>(row[15]);
    if (s != 0 || r2 < -1) {
      LexoFactsLine line;
      line.add(lexo_facts_text(context, 54));
      if (t == 2 || t == 11) line.add(lexo_facts_text(context, 55));
      line.number(s);
      if (r2 < -1) {
        const int16_t extra = static_cast<int16_t>(s - r2 - 1);
        line.add(lexo_facts_text(context, 56));
        line.number(extra);
        if (extra >= 3) line.add(lexo_facts_text(context, 57));
        line.add(lexo_facts_text(context, 58));
      }
      line.add(lexo_facts_text(context, 59));
      lexo_facts_text_item(list, 9, 16, cur, line);
      cur = static_cast<int16_t>(cur + 8);
    }
    const int16_t d = static_cast<int8_t>(row[16]);
    // Terrains 0 to 2 get this line even at zero, with d + 1 as a second number.
    if (d != 0 || t <= 2) {
      LexoFactsLine line;
      line.add(lexo_facts_text(context, 60));
      line.number(d);
      if (d != 0) {
        line.add(lexo_facts_text(context, 61));
        if (d >= 3) line.add(lexo_facts_text(context, 62));
      }
      if (t <= 2) {
        line.add(lexo_facts_text(context, 63));
        line.number(static_cast<int16_t>(d + 1));
        line.add(lexo_facts_text(context, 64));
      }
      lexo_facts_text_item(list, 9, 16, cur, line);
      cur = static_cast<int16_t>(cur + 8);
    }
    // Compares the row, not the terrain, so terrain 7 gets this text once and its partner row 19
    // does not.
    if (r == 7) {
      lexo_facts_label(list, context, 65, 9, 16, cur);
      cur = static_cast<int16_t>(cur + 8);
    }
    cur = static_cast<int16_t>(cur + 4);
  }
  lexo_facts_label(list, context, 66, 9, 16, cur);
  lexo_facts_label(list, context, 67, 9, 16, cur + 8);
  LexoFactsLine first;
  first.add(lexo_facts_text(context, 68));
  first.number(static_cast<int8_t>(base[12]));
  first.add(lexo_facts_text(context, 69));
  lexo_facts_text_item(list, 12, 12, cur + 20, first);
  LexoFactsLine second;
  second.add(lexo_facts_text(context, 70));
  // A stored 2 prints as 0, 3 as 50 and 1 as -50.
  second.number(static_cast<int16_t>(static_cast<int8_t>(base[13]) * 50 - 100));
  second.add(lexo_facts_text(context, 71));
  lexo_facts_text_item(list, 12, 12, cur + 28, second);
}

// Returns how many items were filled in. Category 4 and unknown ones have no facts and give 0, as
// does a missing context or item array.
int32_t dos_lexo_build_facts(const DosLexoContext* context, int32_t category, int32_t topic, int32_t y, int32_t x,
                             int32_t colour, DosLexoItem* items, int32_t capacity) {
  if (!context || !items || capacity <= 0) return 0;
  DosLexoItemList list{items, capacity, 0};
  const auto y16 = static_cast<int16_t>(y), x16 = static_cast<int16_t>(x);
  switch (category) {
    case 0: dos_lexo_advance_items(context, topic, y16, x16, colour, &list); break;
    case 1: dos_lexo_improvement_items(context, topic, y16, &list); break;
    case 2: dos_lexo_unit_items(context, topic, y16, &list); break;
    case 3: dos_lexo_terrain_items(context, topic, y16, &list); break;
    default: break;
  }
  return list.count;
}
