// The Qorlexicon's names and alphabetical index: rows of the DOS tables read only where their size
// covers them, names folded for comparison, the index built by picking the next greater name on
// every pass, and a press on the page told apart by column and row.
#include <cstring>

#include "dos/reports/dos_lexo.h"

namespace {

struct LexoIndexTable {
  int32_t first, last;  // the indices a category's rows are addressed by
  int32_t row_bytes;
  int32_t name_width;
};
// Improvements start at 1, so number 1 sits at offset 0. The row sizes also cover the highest
// bytes the facts pages read: 21, 29, 33 and 16.
constexpr LexoIndexTable kLexoIndexTables[4] = {{0, 71, 22, 20}, {1, 45, 30, 24}, {0, 27, 34, 16}, {0, 23, 19, 12}};
// The indices listed in the index, by category.
constexpr int32_t kLexoIndexListed[5][2] = {{0, 66}, {1, 45}, {0, 27}, {0, 11}, {0, 20}};

constexpr int32_t kLexoIndexLeft = 10, kLexoIndexTop = 16, kLexoIndexRight = 300;

// Folds ASCII capitals only; other bytes compare by their value.
uint8_t lexo_index_fold(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c; }

// At most limit characters of a NUL-ended text; an absent text copies as empty.
void lexo_index_copy(const char* text, int32_t limit, char* out) {
  int32_t n = 0;
  for (; text && n < limit && text[n] != 0; ++n) out[n] = text[n];
  out[n] = 0;
}

// The entry's name as the index lists it (at most 31 characters); 0 when it has none.
int32_t lexo_index_name(const DosLexoContext* context, int32_t category, int32_t index, char* out) {
  if (category == 4) {
    if (index < 0 || index >= kDosLexoConcepts || !context->concepts[index]) return 0;
    lexo_index_copy(context->concepts[index], kDosLexoNameBytes - 1, out);
    return 1;
  }
  int32_t width = 0;
  const uint8_t* field = dos_lexo_name_field(context, category, index, &width);
  if (!field) return 0;
  int32_t n = 0;
  for (; n < width && n < kDosLexoNameBytes - 1 && field[n] != 0; ++n) out[n] = static_cast<char>(field[n]);
  out[n] = 0;
  return 1;
}

}  // namespace

// Gives the start of the entry's row, or null with a length of 0 when the number is out of range
// or the table does not cover the whole row. The field need not end in NUL, so readers stop at
// length too. Improvement 3 starts at byte 60 and needs a table of 90 bytes.
const uint8_t* dos_lexo_name_field(const DosLexoContext* context, int32_t category, int32_t index, int32_t* length) {
  if (length) *length = 0;
  if (!context || category < 0 || category > 3) return nullptr;
  const LexoIndexTable& t = kLexoIndexTables[category];
  if (index < t.first || index > t.last) return nullptr;
  const uint8_t* const rows[4] = {context->advances, context->improvements, context->units, context->terrain};
  const uint32_t sizes[4] = {context->advances_size, context->improvements_size, context->units_size,
                             context->terrain_size};
  const uint64_t at = static_cast<uint64_t>(index - t.first) * static_cast<uint64_t>(t.row_bytes);
  if (!rows[category] || at + static_cast<uint64_t>(t.row_bytes) > sizes[category]) return nullptr;
  if (length) *length = t.name_width;
  return rows[category] + at;
}

// The buffer is emptied first, so it holds a proper string even when this returns 0; longer names
// are cut to size - 1.
int32_t dos_lexo_entry_name(const DosLexoContext* context, int32_t category, int32_t index, char* buffer,
                            int32_t size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  if (!context) return 0;
  if (category == 4) {
    if (index < 0 || index >= kDosLexoConcepts || !context->concepts[index]) return 0;
    lexo_index_copy(context->concepts[index], size - 1, buffer);
    return 1;
  }
  int32_t width = 0;
  const uint8_t* field = dos_lexo_name_field(context, category, index, &width);
  if (!field) return 0;
  int32_t n = 0;
  for (; n < width && n < size - 1 && field[n] != 0; ++n) buffer[n] = static_cast<char>(field[n]);
  buffer[n] = 0;
  return 1;
}

int32_t dos_lexo_topic(int32_t kind, int32_t index, int32_t* category, int32_t* topic) {
  if (kind < 1 || kind > 5) return 0;
  if (category) *category = kind - 1;
  // The game counts improvements from 0, the DOS tables from 1.
  if (topic) *topic = kind == 2 ? index + 1 : index;
  return 1;
}

// Returns a negative, zero or positive number. The end of a string counts as byte 0, so a name
// sorts before its own longer forms, and null counts as empty.
int32_t dos_name_compare(const char* a, const char* b) {
  const auto* p = reinterpret_cast<const uint8_t*>(a ? a : "");
  const auto* q = reinterpret_cast<const uint8_t*>(b ? b : "");
  for (;; ++p, ++q) {
    const int32_t d = lexo_index_fold(*p) - lexo_index_fold(*q);
    if (d != 0 || *p == 0) return d;
  }
}

namespace {

// The index's rows in the DOS looks (0) and the PC-98 look (1): their height, the last row's y and
// how many a column holds.
struct LexoIndexRows {
  int32_t height, last_y, per_column;
};
// Counted from the top at 16, the 26th row of height 7 is at 191 and the 22nd of height 8 at 184;
// one more would pass last_y. per_column must be kept in step, as dos_lexo_index_hit relies on it.
constexpr LexoIndexRows kLexoIndexRows[2] = {{7, 192, 26}, {8, 187, 22}};

}  // namespace

// Each pass looks for the smallest name still greater than the previous one, so no sorting storage
// is needed. Names equal after folding appear once, under the lowest category and number.
void dos_lexo_build_index(const DosLexoContext* context, int32_t category, int32_t start, int32_t pc98,
                          DosLexoIndex* index) {
  if (!index) return;
  *index = DosLexoIndex{};
  index->category = static_cast<int8_t>(category);
  index->start = static_cast<int16_t>(start);
  index->pc98 = pc98 ? 1 : 0;
  // Columns start at 10, 110 and 210 when 100 wide, or at 10 and 160 when 150 wide; the next start
  // would be 310, which ends the loop.
  index->column_width = static_cast<int16_t>(category > 0 ? 150 : 100);
  const int32_t row_height = kLexoIndexRows[index->pc98].height;
  const int32_t last_row = kLexoIndexRows[index->pc98].last_y;
  const int32_t first = index->start;
  int32_t x = kLexoIndexLeft, y = kLexoIndexTop, n = 0;
  char previous[kDosLexoNameBytes];
  // Acts as the lower bound: names not greater than text 0 are left out, and so are empty names.
  lexo_index_copy(context ? context->texts[0] : nullptr, kDosLexoNameBytes - 1, previous);
  while (x < kLexoIndexRight) {
    char best[kDosLexoNameBytes];
    // Without text 5 the first candidate of a pass bounds the rest of it.
    bool bounded = context && context->texts[5];
    lexo_index_copy(bounded ? context->texts[5] : nullptr, kDosLexoNameBytes - 1, best);
    int32_t best_category = -1, best_entry = -1;
    for (int32_t c = 0; context && c < 5; ++c) {
      if (category != -1 && category != c) continue;
      for (int32_t j = kLexoIndexListed[c][0]; j <= kLexoIndexListed[c][1]; ++j) {
        char name[kDosLexoNameBytes];
        if (!lexo_index_name(context, c, j, name)) continue;
        if (dos_name_compare(name, previous) <= 0) continue;
        if (bounded && dos_name_compare(name, best) >= 0) continue;
        std::memcpy(best, name, sizeof best);
        bounded = true;
        best_category = c;
        best_entry = j;
      }
    }
    if (best_category < 0) break;
    // Names before start are still searched out and counted but take no place, so a later page
    // repeats the earlier passes.
    if (n >= first) {
      const int32_t slot = n - first;
      if (slot < kDosLexoSlots) {
        index->entry[slot] = static_cast<int16_t>(best_entry);
        index->entry_category[slot] = static_cast<int8_t>(best_category);
        index->x[slot] = static_cast<int16_t>(x);
        index->y[slot] = static_cast<int16_t>(y);
        std::memcpy(index->name[slot], best, kDosLexoNameBytes);
        index->count = static_cast<int16_t>(slot + 1);
      }
      y += row_height;
      if (y > last_row) {
        x += index->column_width;
        y = kLexoIndexTop;
      }
    }
    ++n;
    std::memcpy(previous, best, sizeof previous);
    if (n >= kDosLexoMaxNames) break;
  }
  index->total = static_cast<int16_t>(n);
  // Set when the columns ran out. total then counts the names passed up to there, not those still
  // to come.
  index->more = x >= kLexoIndexRight ? 1 : 0;
}

void dos_lexo_build_index_vga(const DosLexoContext* context, int32_t category, int32_t start, DosLexoIndex* index) {
  dos_lexo_build_index(context, category, start, 0, index);
}

// Returns 1 with a slot for a listed name, 0 for a press on nothing, and 2 or 3 without a slot: 2
// above the list in the first column, 3 elsewhere above it or whenever right is set.
int32_t dos_lexo_index_hit(const DosLexoIndex* index, int32_t right, int32_t x, int32_t y, int32_t* slot) {
  if (slot) *slot = -1;
  if (right) return 3;
  if (!index) return 0;
  const int32_t width = index->column_width > 0 ? index->column_width : 1;
  const int32_t column = (x - kLexoIndexLeft) / width;
  if (y < kLexoIndexTop) return column == 0 ? 2 : 3;
  const LexoIndexRows& look = kLexoIndexRows[index->pc98 ? 1 : 0];
  const int32_t rows = look.per_column;
  // A press below a column's last row counts on into the next column, as the DOS program's did.
  const int32_t row = (y - kLexoIndexTop) / look.height;
  // With columns 100 wide and rows 7 high, a press at 115, 30 is column 1, row 2 and so slot 28.
  const int32_t position = row + column * rows;
  if (position < 0 || position >= index->count) return 0;
  if (slot) *slot = position;
  return 1;
}

int32_t dos_lexo_next_page_start(const DosLexoIndex* index) {
  if (!index || !index->more) return 0;
  return index->start + (index->pc98 ? index->count : kDosLexoSlots);
}

// section_ends holds running ends and section_ids the category plus 1. With ends 72 and 117,
// improvement 1 becomes index 0 of the second section, position 72. A result of -1 means not found
// or past count.
int32_t dos_lexo_find_entry(int32_t category, int32_t index, const int16_t* section_ids, const int16_t* section_ends,
                            int32_t count) {
  if (!section_ids || !section_ends || category > 4) return -1;
  if (category == 1) --index;
  if (index < 0) return -1;
  for (int32_t i = 0; i < 5; ++i) {
    const int32_t base = i == 0 ? 0 : section_ends[i - 1];
    if (i > 0 && base >= count) return -1;
    if (section_ids[i] == category + 1) {
      const int32_t position = base + index;
      return position < section_ends[i] && position < count ? position : -1;
    }
  }
  return -1;
}

int32_t dos_lexo_heading_text(int32_t category, int32_t topic) {
  switch (category) {
    case 0: return 8;
    case 1: return topic >= 25 ? 12 : 11;
    case 2: return 15;
    case 3: return 18;
    case 4: return 19;
    default: return -1;
  }
}

int32_t dos_lexo_icon_pos(int32_t improvement, int32_t* x, int32_t* y) {
  if (improvement >= 22 && improvement <= 24) return 0;
  // Closes the gap left by 22 to 24: improvement 21 gives 20 and 25 gives 21.
  const int32_t c = improvement < 25 ? improvement - 1 : improvement - 4;
  if (c < 0) return 0;
  // The first 40 run down columns of five, the last two stand side by side at y 100: improvement
  // 25 lands at 237, 60 and 45 at 180, 100.
  const int32_t ix = c < 40 ? 161 + 19 * (c / 5) : 161 + 19 * (c % 2);
  const int32_t iy = c < 40 ? 50 + 10 * (c % 5) : 100;
  if (x) *x = ix;
  if (y) *y = iy;
  return 1;
}
