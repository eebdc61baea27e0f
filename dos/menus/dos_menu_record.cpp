// Laying texts into the box content record, and the DOS text helpers around it.
#include "dos/menus/dos_menu_record.h"

#include <algorithm>
#include <cstring>

#include "dos/core/draw/dos_text_layer.h"
#include "formats/dos/dosfmt_data.h"
#include "present/core_snapshot.h"
#include "present/pres_translit.h"
#include "w16/user/w16_observer_queries.h"

namespace {

constexpr int32_t kRowChars = kDosMenuRecordText - 1;
// An item row gives up one of the 95 characters to its leading blank, so 94 are left for the
// label.
constexpr int32_t kItemChars = kRowChars - 1;  // after the leading blank
constexpr int32_t kItemRead = 192;
constexpr int32_t kWideWrap = 272;
constexpr int32_t kNarrowWrap = 200;
constexpr size_t kConvertBytes = 4096;
constexpr size_t kPieceBytes = 512;
constexpr int32_t kAdvanceNames = 25;
constexpr uint32_t kAdvanceNameBytes = 22;

// Lines and items share the 32 rows of the record's list, so every check for room has to count
// both.
int32_t rows_used(const DosMenuRecord* r) { return r->line_count + r->item_count; }

// A bounded string length: it gives len when there is no zero in range, so callers may pass
// fixed-size fields that are filled to the last byte.
size_t until_zero(const char* text, size_t len) {
  const void* z = std::memchr(text, 0, len);
  return z ? static_cast<size_t>(static_cast<const char*>(z) - text) : len;
}

// Wraps a paragraph and inserts its lines while room is left; lines added.
int32_t insert_wrapped(DosMenuRecord* record, const char* text, size_t len, int32_t width) {
  // The room is taken before wrapping, so the wrap never yields more lines than can be inserted.
  // It is at most 32, which is also the size of the local array.
  const int32_t room = kDosMenuRecordRows - rows_used(record);
  if (room <= 0) return 0;
  char wrapped[kDosMenuRecordRows][kDosMenuRecordText];
  const int32_t n = dos_menu_wrap_line(text, len, record->font, width, wrapped, room);
  int32_t added = 0;
  for (int32_t i = 0; i < n; ++i) added += dos_menu_insert_line(record, wrapped[i], 0, std::strlen(wrapped[i]));
  return added;
}

}  // namespace

// Everything is zeroed first, so counts, masks and the show flags start at 0 and each row is an
// empty string. The low byte of kind_and_font becomes the kind.
void dos_menu_record_init(DosMenuRecord* record, int16_t key, int16_t kind_and_font, int16_t x, int16_t y) {
  std::memset(record, 0, sizeof *record);
  record->key = static_cast<uint16_t>(key);
  record->kind = static_cast<uint8_t>(kind_and_font & 0xFF);
  record->font = static_cast<uint8_t>((kind_and_font >> 8) & 0xFF);
  record->font = 1;
  record->x = x;
  record->y = y;
  // Zero is a valid item number, so "nothing selected" has to be set explicitly after the
  // clearing.
  record->selected = kDosMenuNoRow;
}

// Puts the line between the existing lines and the items, so lines can still be added once items
// exist. Trailing blanks are dropped and the text is cut at 95 bytes; an empty range still takes
// up a row, as a blank line.
int32_t dos_menu_insert_line(DosMenuRecord* record, const char* text, size_t start, size_t end) {
  if (rows_used(record) >= kDosMenuRecordRows) return 0;
  while (end > start && text[end - 1] == ' ') --end;
  const size_t n = std::min(end - std::min(start, end), static_cast<size_t>(kRowChars));
  const int32_t at = record->line_count;
  // The items' texts move down one row to free the row at line_count; the areas overlap, hence
  // memmove. Ids, rectangles and indexes are kept by item number, not by row, so they stay put.
  // The check for a free row above keeps the last moved row inside the list.
  std::memmove(record->lines[at + 1], record->lines[at], static_cast<size_t>(record->item_count) * kDosMenuRecordText);
  std::memset(record->lines[at], 0, kDosMenuRecordText);
  if (n > 0) std::memcpy(record->lines[at], text + start, n);
  ++record->line_count;
  return 1;
}

// Fills lines greedily by summing glyph widths. Empty text gives one blank line, which keeps blank
// paragraphs visible, while text of only blanks or underscores gives none. Each line written is
// zero-terminated.
int32_t dos_menu_wrap_line(const char* text, size_t len, int32_t font, int32_t width, char lines[][kDosMenuRecordText],
                           int32_t capacity) {
  if (capacity <= 0) return 0;
  if (len == 0) {
    std::memset(lines[0], 0, kDosMenuRecordText);
    return 1;
  }
  int32_t count = 0;
  size_t pos = 0;
  while (count < capacity) {
    while (pos < len && (text[pos] == ' ' || text[pos] == '_')) ++pos;
    if (pos >= len) break;
    const size_t start = pos;
    size_t stop = len;
    int32_t sum = 0;
    for (size_t i = start; i < len; ++i) {
      sum += dos_glyph_width(font, static_cast<uint8_t>(text[i]));
      // The first character of a line is accepted even when it is wider than the width; otherwise
      // the position would not advance and the loop would write empty lines up to the capacity.
      if (sum <= width || i == start) continue;
      stop = i;
      // An overflow on a blank breaks right there. Inside a word the break goes back to the last
      // blank of the line, and a word that fills the whole line is split before the character that
      // overflowed. With "one two" overflowing at the "w", the line is "one" and the next starts
      // at "two".
      if (text[i] != ' ') {
        for (size_t b = i - 1; b > start; --b)
          if (text[b] == ' ') {
            stop = b;
            break;
          }
      }
      break;
    }
    size_t end = stop;
    while (end > start && text[end - 1] == ' ') --end;
    const size_t n = std::min(end - start, static_cast<size_t>(kRowChars));
    std::memset(lines[count], 0, kDosMenuRecordText);
    std::memcpy(lines[count], text + start, n);
    ++count;
    // The next line continues at the break itself; the blank there is skipped at the top of the
    // loop.
    pos = stop;
  }
  return count;
}

// Converts first, then splits into paragraphs and wraps each one. It stops quietly when the 32
// rows are full, so the return value can be less than the text needs.
int32_t dos_menu_wrap_text(DosMenuRecord* record, const char* text, size_t len, int32_t convert) {
  char converted[kConvertBytes];
  if (convert) {
    size_t out = 0;
    for (size_t i = 0; i < len && text[i] != 0; ++i) {
      const char piece[2] = {text[i], 0};
      // Line breaks bypass the conversion because the paragraph split below depends on them.
      const char* p = text[i] == '\r' || text[i] == '\n' ? piece : pres_char_to_ascii(static_cast<uint8_t>(text[i]));
      const size_t n = std::strlen(p);
      // Text that would fill the buffer is cut before the character that does not fit, so a
      // replacement of several characters is never left half copied. The buffer gets no zero; from
      // here on the length bounds it.
      if (out + n >= kConvertBytes) break;
      std::memcpy(converted + out, p, n);
      out += n;
    }
    text = converted;
    len = out;
  }
  if (kDosMenuRecordRows - rows_used(record) <= 0) return 0;
  len = until_zero(text, len);
  // The width is chosen once for the whole text: a single line feed or "^" anywhere makes every
  // paragraph wide. Carriage returns split paragraphs too but leave the text narrow.
  const bool wide = std::memchr(text, '\n', len) != nullptr || std::memchr(text, '^', len) != nullptr;
  const int32_t width = wide ? kWideWrap : kNarrowWrap;
  int32_t added = 0;
  size_t start = 0;
  while (start < len && rows_used(record) < kDosMenuRecordRows) {
    size_t end = start;
    while (end < len && text[end] != '\n' && text[end] != '\r' && text[end] != '^') ++end;
    added += insert_wrapped(record, text + start, end - start, width);
    if (end >= len) break;
    size_t next = end + 1;
    // "\r\n" and "^ " count as one break. Two line feeds are two breaks with an empty paragraph
    // between them, so "a\n\nb" gives the lines "a", "" and "b". A break at the very end adds no
    // blank line.
    const bool pair = next < len && ((text[end] == '\r' && text[next] == '\n') || (text[end] == '^' && text[next] == ' '));
    if (pair) ++next;
    start = next;
  }
  return added;
}

// Unlike dos_menu_wrap_text, only line feeds split here: a "^" stays in the text, and a carriage
// return is removed only right before a line feed or at the end. Each piece is cut to the 512-byte
// buffer before wrapping.
int32_t dos_menu_text_layout(DosMenuRecord* record, const char* text, size_t len, int32_t convert) {
  len = until_zero(text, len);
  int32_t added = 0;
  size_t start = 0;
  while (start < len && rows_used(record) < kDosMenuRecordRows) {
    const void* lf = std::memchr(text + start, '\n', len - start);
    const size_t end = lf ? static_cast<size_t>(static_cast<const char*>(lf) - text) : len;
    size_t piece_end = end;
    if (piece_end > start && text[piece_end - 1] == '\r') --piece_end;
    char piece[kPieceBytes];
    size_t n = piece_end - start;
    if (convert) {
      n = static_cast<size_t>(pres_text_to_ascii(text + start, static_cast<int32_t>(std::min(n, kConvertBytes)), piece,
                                                 static_cast<int32_t>(kPieceBytes)));
    } else {
      n = std::min(n, kPieceBytes - 1);
      std::memcpy(piece, text + start, n);
    }
    added += insert_wrapped(record, piece, n, kWideWrap);
    start = end + 1;
  }
  return added;
}

int32_t dos_menu_add_item(DosMenuRecord* record, const char* text, size_t len, int32_t convert, int16_t id,
                          const uint64_t* rect, int16_t index, int32_t disabled) {
  // Fails on 32 used rows or on 31 items, before anything is written, so a refused item leaves the
  // record unchanged.
  if (rows_used(record) > kDosMenuRecordItems || record->item_count >= kDosMenuRecordItems) return -1;
  const size_t n = std::min(until_zero(text, len), static_cast<size_t>(kItemRead));
  char plain[kItemRead];
  size_t m = 0;
  for (size_t i = 0; i < n; ++i) {
    if (text[i] == '&') {
      // The second "&" is consumed together with the first, so "Save && &Quit" becomes "Save &
      // Quit". An "&" at the very end is dropped.
      if (i + 1 < n && text[i + 1] == '&') plain[m++] = '&', ++i;
      continue;
    }
    plain[m++] = text[i];
  }
  // The count is raised first, but the row is reckoned from the old count k, which puts the new
  // item right after the last one.
  const int32_t k = record->item_count++;
  char* row = record->lines[record->line_count + k];
  std::memset(row, 0, kDosMenuRecordText);
  row[0] = ' ';
  if (convert) {
    pres_text_to_ascii(plain, static_cast<int32_t>(m), row + 1, kItemChars + 1);
  } else {
    std::memcpy(row + 1, plain, std::min(m, static_cast<size_t>(kItemChars)));
  }
  record->ids[k] = id;
  std::memset(record->rects[k], 0, sizeof record->rects[k]);
  if (rect)
    for (int32_t f = 0; f < 4; ++f) record->rects[k][f] = static_cast<int16_t>((*rect >> (16 * f)) & 0xFFFF);
  record->indexes[k] = index;
  if (disabled) record->disabled_mask |= 1u << k;
  return k;
}

// Starts the record afresh, keyed by the dialog's window. The core's rows are joined back into
// paragraphs so that they can be wrapped anew with the DOS font.
void dos_menu_record_from_dialog(DosMenuRecord* record, const W16MsgBoxInfo* dialog, const uint64_t* rects, int16_t x,
                                 int16_t y) {
  constexpr int32_t kRows = 24, kRowBytes = 160, kKind = 2;
  dos_menu_record_init(record, static_cast<int16_t>(dialog->window), kKind, x, y);
  // Room for 24 rows of 160 bytes, each with one separator; the row count is capped to match.
  char joined[kRows * (kRowBytes + 1)];
  size_t n = 0;
  const int32_t rows = std::min<int32_t>(dialog->line_count, kRows);
  size_t previous = 0;
  for (int32_t i = 0; i < rows; ++i) {
    const char* row = dialog->lines[i];
    const size_t len = until_zero(row, kRowBytes);
    // A row continues the paragraph after a blank, unless it is empty, is indented or follows an
    // empty row; then a carriage return starts a new one. The rows "Hello", "there", "" and "Bye"
    // join to "Hello there\r\rBye", which wraps to "Hello there", a blank line and "Bye". A
    // carriage return, unlike a line feed, does not switch the wrap to the wide width.
    if (i > 0) joined[n++] = len == 0 || row[0] == ' ' || previous == 0 ? '\r' : ' ';
    std::memcpy(joined + n, row, len);
    n += len;
    previous = len;
  }
  dos_menu_wrap_text(record, joined, n, 1);
  const int32_t buttons = std::min<int32_t>(dialog->button_count, 3);
  for (int32_t i = 0; i < buttons; ++i) {
    const W16MsgBoxButton& b = dialog->buttons[i];
    W16WindowInfo info;
    // Only a button known to be hidden is left out; one without a window, or whose window cannot
    // be queried, is kept.
    if (b.window != 0 && core_window_info(b.window, &info) == 1 && !info.visible) continue;
    const int32_t k = dos_menu_add_item(record, b.label, until_zero(b.label, sizeof b.label), 1,
                                        static_cast<int16_t>(b.id), rects ? &rects[i] : nullptr,
                                        static_cast<int16_t>(i), 0);
    // Item numbers and button numbers part once a hidden button is skipped: with button 0 hidden
    // and button 1 the default, item 0 is selected and its index is 1. If the default button
    // itself is skipped, nothing is selected.
    if (k >= 0 && i == dialog->default_button) record->selected = static_cast<uint8_t>(k);
  }
}

// Body lines come first, then entries marked by a leading blank or underscore, which is removed.
// "Pick one\r\n Yes\n_No" gives the body "Pick one\n" and the entries "Yes" and "No". On a return
// of 0 the output may be partly filled.
int32_t dos_menu_parse_list_text(const char* text, size_t len, DosListText* out) {
  std::memset(out, 0, sizeof *out);
  len = until_zero(text, len);
  size_t start = 0;
  while (start < len) {
    const void* lf = std::memchr(text + start, '\n', len - start);
    const size_t end = lf ? static_cast<size_t>(static_cast<const char*>(lf) - text) : len;
    size_t stop = end;
    if (stop > start && text[stop - 1] == '\r') --stop;
    if (stop > start && (text[start] == ' ' || text[start] == '_')) {
      if (out->entry_count >= kDosMenuRecordItems) return 0;
      size_t e = stop;
      while (e > start + 1 && text[e - 1] == ' ') --e;
      std::memcpy(out->entries[out->entry_count++], text + start + 1,
                  std::min(e - (start + 1), static_cast<size_t>(kRowChars)));
    } else {
      // An empty line counts as a body line, so a blank line after the first entry also makes the
      // parse fail.
      if (out->entry_count > 0) return 0;
      const size_t n = stop - start;
      // Counts the line, its line feed and the closing zero, so the body holds at most 510
      // characters.
      if (out->body_length + n + 1 > kDosListBody - 1) return 0;
      std::memcpy(out->body + out->body_length, text + start, n);
      out->body_length += static_cast<int32_t>(n);
      out->body[out->body_length++] = '\n';
    }
    start = end + 1;
  }
  out->body[out->body_length] = 0;
  return out->body_length > 0 ? 1 : 0;
}

// Compares each table row with the end of the text. The result points into the table, and a name
// filling all 22 bytes has no zero after it, so callers need the returned length.
const char* dos_advance_name_lookup(const char* text, int32_t length, int32_t* name_len) {
  const size_t len = until_zero(text, static_cast<size_t>(std::max(length, 0)));
  const char* found = nullptr;
  size_t found_len = 0;
  uint32_t size = 0;
  const uint8_t* names = dos_data_table(kAdvanceNames, &size);
  size_t best = 0;
  for (uint32_t at = 0; names && at + kAdvanceNameBytes <= size; at += kAdvanceNameBytes) {
    const char* name = reinterpret_cast<const char*>(names + at);
    const size_t n = until_zero(name, kAdvanceNameBytes);
    if (n == 0 || n > len || std::memcmp(text + len - n, name, n) != 0) continue;
    // A match of the whole text ends the search, whatever was found before. Otherwise the longest
    // name wins: where both "B" and "A B" are rows, "get A B" gives "A B".
    if (n == len) {
      found = name, found_len = n;
      break;
    }
    if (text[len - n - 1] == ' ' && n > best) best = n, found = name, found_len = n;
  }
  if (name_len) *name_len = static_cast<int32_t>(found_len);
  return found;
}

int32_t dos_menu_append_advance(char* out, size_t capacity, size_t* pos, const char* text, size_t len) {
  len = until_zero(text, len);
  int32_t name_len = 0;
  const char* found = dos_advance_name_lookup(text, static_cast<int32_t>(std::min<size_t>(len, 0x7FFFFFFF)), &name_len);
  const size_t found_len = found ? static_cast<size_t>(name_len) : len;
  if (!found) found = text;
  // The zero needs room too but is not counted in the position, so the next append overwrites it.
  // On failure neither the buffer nor the position changes.
  if (*pos > capacity || capacity - *pos < found_len + 1) return 0;
  std::memcpy(out + *pos, found, found_len);
  *pos += found_len;
  out[*pos] = 0;
  return 1;
}

int32_t dos_keyed_text_file(const char* tag) {
  struct File {
    const char* tag;
    int32_t file;
  };
  static constexpr File kFiles[] = {{"KNG", 155}, {"ERR", 153}, {"HLP", 154}, {"MAK", 156}};
  if (!tag) return -1;
  for (const File& f : kFiles)
    if (std::strcmp(tag, f.tag) == 0) return f.file;
  return -1;
}

// The state becomes 1 even when the key is null, empty or longer than 23 characters; such a
// capture has an empty key and file -1.
void dos_text_capture_begin(DosTextCapture* capture, const char* tag, const char* key) {
  std::memset(capture, 0, sizeof *capture);
  capture->state = 1;
  capture->file = -1;
  const size_t n = key ? until_zero(key, kDosCaptureKey + 1) : 0;
  if (n >= 1 && n <= kDosCaptureKey - 1) {
    std::memcpy(capture->key, key, n);
    capture->file = static_cast<int16_t>(dos_keyed_text_file(tag));
  }
}

void dos_text_capture_substitute(DosTextCapture* capture, const char params[kDosCaptureParams][kDosCaptureParam]) {
  // A capture serves a single substitution: the first takes the parameters and moves it from 1 to
  // 2, a second one drops it to 0. From 0 only a new dos_text_capture_begin starts it again.
  if (capture->state == 2) {
    capture->state = 0;
    return;
  }
  if (capture->state != 1) return;
  for (int32_t p = 0; p < kDosCaptureParams; ++p) {
    // At most 31 characters are taken, so the cleared last byte always ends the parameter.
    const size_t n = until_zero(params[p], kDosCaptureParam - 1);
    std::memset(capture->params[p], 0, kDosCaptureParam);
    std::memcpy(capture->params[p], params[p], n);
  }
  capture->state = 2;
}
