// The DOS program's own wordings of the game's questions, looked for before a box shows the game's
// text: a keyed DOS text, the fixed questions of its tables, the rates, the research choice, the
// discovery and the sale, each recognised from the numbers and names in the game's text.
#include "dos/menus/dos_box_text.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "dos/core/draw/dos_text_layer.h"
#include "formats/dos/dosfmt_data.h"
#include "present/pres_translit.h"

namespace {

// Builds box texts by finding a DOS template, either a keyed topic or a row of a string table, and
// splicing in the numbers and names of the game's message. The keyed, quit, revolution and sale
// questions are assembled in a work buffer and go through box_text_split, which parts the body
// from the choices and checks their count. The rates, science and discovery texts are written
// straight into the DosBoxText. Copies of variable length mostly go through box_text_append, which
// does the bounds check. A builder clears its output first and clears it again when it gives up
// after writing part of it, so a result of 0 comes with an empty text. Nothing is kept between
// calls.
constexpr int32_t kBoxTextImprRecords = 64, kBoxTextRates = 70, kBoxTextQuit = 71, kBoxTextRevSection = 72;
constexpr int32_t kBoxTextScience = 93, kBoxTextSale = 103;
constexpr int32_t kBoxTextKingFile = 155;
constexpr uint32_t kBoxTextTopic = 1024, kBoxTextWork = 1280;
constexpr int32_t kBoxTextImprRow = 30, kBoxTextImprNames = 23;
constexpr size_t kBoxTextWrapColumn = 80;

// Row n of a DOS string table with its length (to its zero), or null.
const char* box_text_entry(int32_t table, int32_t n, size_t* len) {
  uint32_t size = 0;
  const auto* p = reinterpret_cast<const char*>(dos_data_table_copy(table, static_cast<uint32_t>(n), &size));
  if (p == nullptr) {
    *len = 0;
    return nullptr;
  }
  // A row that fills its size without a zero ends at size, so callers have to carry the length
  // along and not call strlen on the pointer.
  size_t k = 0;
  while (k < size && p[k] != 0) ++k;
  *len = k;
  return p;
}

// Gives the index of the first line feed, or the whole length when there is none: "Ab\ncd" gives
// 2, "Ab" gives 2 as well. Callers that want to step past the line feed add 1 and cap the sum at
// the length.
size_t box_text_first_line(const char* s, size_t len) {
  const void* lf = std::memchr(s, '\n', len);
  return lf ? static_cast<size_t>(static_cast<const char*>(lf) - s) : len;
}

// Wipes a half-built text and returns false, which turns into 0 in the functions that return an
// int32_t, so a failing step can return this call directly.
bool box_text_fail(DosBoxText* out) {
  std::memset(out, 0, sizeof *out);
  return false;
}

// Appends s[0, n) to buf (of capacity cap with its zero); false when it does not fit.
bool box_text_append(char* buf, size_t cap, size_t* pos, const char* s, size_t n) {
  // The extra 1 keeps room for the zero: with a capacity of 10 and 6 characters held, 3 more fit
  // and 4 do not. On failure neither the buffer nor the position changes, so what was there stays
  // terminated.
  if (*pos + n + 1 > cap) return false;
  std::memcpy(buf + *pos, s, n);
  *pos += n;
  buf[*pos] = 0;
  return true;
}

// The game's text to ASCII with its carriage returns and line feeds kept, at most cap - 1
// characters; a piece that does not fit ends it.
size_t box_text_convert(const char* text, int32_t len, char* buf, int32_t cap) {
  size_t pos = 0;
  buf[0] = 0;
  for (int32_t i = 0; i < len && text[i] != 0; ++i) {
    const uint8_t c = static_cast<uint8_t>(text[i]);
    // Carriage returns and line feeds bypass the character conversion because
    // dos_box_discovery_text finds the ends of the game's lines by them.
    const char* piece = c == '\r' ? "\r" : c == '\n' ? "\n" : pres_char_to_ascii(c);
    if (!box_text_append(buf, static_cast<size_t>(cap), &pos, piece, std::strlen(piece))) break;
  }
  return pos;
}

// Cuts the text back to just after its last line feed.
void box_text_cut_after_last_break(char* buf, size_t* len) {
  while (*len > 0 && buf[*len - 1] != '\n') --*len;
  // A text without any line feed ends up empty, with a length of 0.
  buf[*len] = 0;
}

// A "^" becomes a blank and the character after it a line break; a blank past column 80 of its
// line becomes one unless another blank follows.
void box_text_wrap(char* buf, size_t len) {
  // Each rewrite swaps one character for another, so the length stays the same and callers go on
  // using the one they had.
  size_t column = 0;
  for (size_t i = 0; i < len; ++i) {
    if (buf[i] == '^') {
      buf[i] = ' ';
      // The character after the "^" is overwritten and lost: "a^bc" becomes "a", a blank, a line
      // feed and "c". A "^" at the very end just becomes a blank.
      if (i + 1 < len) buf[++i] = '\n';
      column = 0;
      continue;
    }
    // The column is the number of characters before this one on its line, so the earliest blank
    // that can break has 81 before it. Words are not cut, and a line runs on until its next blank.
    // In a run of blanks the last one breaks, so the new line does not start with a blank.
    if (buf[i] == ' ' && column > kBoxTextWrapColumn && !(i + 1 < len && buf[i + 1] == ' ')) buf[i] = '\n';
    column = buf[i] == '\n' ? 0 : column + 1;
  }
}

// The list text split into the box text; it must give exactly `choices` choice lines.
bool box_text_split(const char* text, size_t len, int32_t choices, DosBoxText* out) {
  DosListText list;
  // A different number of choice lines rejects the whole text, because the rows of the box have to
  // match the game's choices one for one.
  if (!dos_menu_parse_list_text(text, len, &list) || list.entry_count != choices) return box_text_fail(out);
  std::memset(out, 0, sizeof *out);
  // The copy brings no zero of its own; the cleared bytes behind it end the text.
  std::memcpy(out->text, list.body, static_cast<size_t>(list.body_length));
  out->length = list.body_length;
  out->choices = list.entry_count;
  // Copies the whole entry array whatever the count, so the entries of DosListText must not grow
  // larger than the choice array here.
  std::memcpy(out->choice, list.entries, sizeof list.entries);
  return true;
}

// A DOS text topic (less than 1024 bytes) copied into buf; its length, or -1.
int32_t box_text_topic(int32_t file, const char* key, char* buf) {
  const uint8_t* body = nullptr;
  uint32_t size = 0;
  // The limit leaves room for the zero: 1023 bytes are accepted and the zero goes to index 1023.
  // The caller's buffer must hold at least kBoxTextTopic bytes.
  if (dos_data_text_topic(file, key, &body, &size) < 0 || body == nullptr || size >= kBoxTextTopic) return -1;
  std::memcpy(buf, body, size);
  buf[size] = 0;
  // Measured again after the copy, so a zero inside the topic shortens the result.
  return static_cast<int32_t>(std::strlen(buf));
}

// Compares the line with the name at the start of each 30-byte record, for the first 23 records.
// The match is exact, including case and length, and a name without a zero counts as 30
// characters. A missing table gives false, and a short one is read as far as its complete records
// go.
bool box_text_is_improvement(const char* line, size_t len) {
  uint32_t size = 0;
  const auto* rows = reinterpret_cast<const char*>(dos_data_table(kBoxTextImprRecords, &size));
  for (int32_t r = 0; rows != nullptr && r < kBoxTextImprNames && (r + 1) * kBoxTextImprRow <= static_cast<int32_t>(size); ++r) {
    const char* name = rows + r * kBoxTextImprRow;
    size_t n = 0;
    while (n < static_cast<size_t>(kBoxTextImprRow) && name[n] != 0) ++n;
    if (n == len && std::memcmp(name, line, n) == 0) return true;
  }
  return false;
}

// Folds the case of the letters A to Z and leaves other bytes alone. An empty tail matches any
// text, so the caller has to rule that out first.
bool box_text_ends_with_nocase(const char* s, size_t len, const char* tail, size_t n) {
  if (n > len) return false;
  for (size_t i = 0; i < n; ++i) {
    char a = s[len - n + i], b = tail[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// The capture's topic, "*" and its key, with the placeholders filled from its parameters, into
// work (kBoxTextWork bytes); the topic's result code (its line count), or -1.
int32_t box_text_keyed_fill(const DosTextCapture* capture, char* work) {
  if (capture == nullptr || capture->state != 2 || capture->file < 0) return -1;
  // Two bytes more than the longest key: one for the star in front, one for the zero.
  char key[kDosCaptureKey + 2] = "*";
  size_t k = 0;
  while (k < static_cast<size_t>(kDosCaptureKey) && capture->key[k] != 0) ++k;
  std::memcpy(key + 1, capture->key, k);
  key[k + 1] = 0;
  const uint8_t* body = nullptr;
  uint32_t size = 0;
  const int32_t lines = dos_data_text_topic(capture->file, key, &body, &size);
  // A topic with its zero takes at most 1024 of the 1280 bytes in work, which leaves at least 256
  // for the placeholders to grow when they are filled.
  if (lines < 0 || body == nullptr || size >= kBoxTextTopic) return -1;
  std::memcpy(work, body, size);
  work[size] = 0;
  char params[kDosCaptureParams][kDosMenuRecordText];
  for (int32_t p = 0; p < kDosCaptureParams; ++p) {
    size_t n = 0;
    while (n < static_cast<size_t>(kDosCaptureParam) && capture->params[p][n] != 0) ++n;
    // The converter writes into the row and its return value is the place of the zero. Its
    // capacity argument is one below the row size so that the zero still fits.
    params[p][pres_text_to_ascii(capture->params[p], static_cast<int32_t>(n), params[p], kDosMenuRecordText - 1)] = 0;
  }
  // These are pointers into params, which therefore has to live until the expansion is done. Five
  // are passed, so kDosCaptureParams must not fall below five.
  const DosMessageTexts texts{params[0], params[1], params[2], params[3], params[4]};
  dos_expand_message(work, kBoxTextWork, &texts);
  return lines;
}

}  // namespace

int32_t dos_keyed_topic_text(const DosTextCapture* capture, char* out, int32_t capacity) {
  if (out == nullptr || capacity <= 0) return -1;
  // Written before anything can fail, so a caller with a usable buffer finds an empty string next
  // to a result of -1.
  out[0] = 0;
  char work[kBoxTextWork];
  const int32_t lines = box_text_keyed_fill(capture, work);
  const size_t len = lines < 0 ? 0 : std::strlen(work);
  // A length equal to the capacity is refused too, since the zero needs a byte.
  if (lines < 0 || len >= static_cast<size_t>(capacity)) return -1;
  std::memcpy(out, work, len + 1);
  return lines;
}

int32_t dos_box_keyed_text(const DosTextCapture* capture, const char* rest, int32_t rest_len, int32_t choices,
                           DosBoxText* out) {
  std::memset(out, 0, sizeof *out);
  if (choices >= 32) return 0;
  char work[kBoxTextWork];
  if (box_text_keyed_fill(capture, work) < 0) return 0;
  size_t len = std::strlen(work);
  // Wrapped before the rest is added, so the game's own lines keep their breaks and a "^" in them
  // stays as it is.
  box_text_wrap(work, len);
  int32_t n = 0;
  while (rest != nullptr && n < rest_len && rest[n] != 0) ++n;
  if (n > 0) {
    // Without this break the first line of the rest would run on from the last line of the topic.
    // The output is still clear at this point, so a plain 0 is enough.
    if ((len == 0 || work[len - 1] != '\n') && !box_text_append(work, kBoxTextWork, &len, "\n", 1)) return 0;
    for (int32_t i = 0; i < n; ++i) {
      const uint8_t c = static_cast<uint8_t>(rest[i]);
      // A pair of carriage return and line feed gives one break, as the carriage return has
      // already produced it: "a\r\nb" becomes "a\nb". Either one alone gives a break as well.
      if (c == '\n' && i > 0 && rest[i - 1] == '\r') continue;
      const char* piece = c == '\r' || c == '\n' ? "\n" : pres_char_to_ascii(c);
      if (!box_text_append(work, kBoxTextWork, &len, piece, std::strlen(piece))) return box_text_fail(out);
    }
  }
  return box_text_split(work, len, choices, out);
}

int32_t dos_box_rates_text(int32_t base, char* const choice_texts[], int32_t choices, DosBoxText* out) {
  std::memset(out, 0, sizeof *out);
  if (choices < 0 || choices > kDosMenuRecordItems) return 0;
  size_t len0 = 0, len1 = 0, len2 = 0;
  const char* e0 = box_text_entry(kBoxTextRates, base, &len0);
  const char* e1 = box_text_entry(kBoxTextRates, base + 1, &len1);
  const char* e2 = box_text_entry(kBoxTextRates, base + 2, &len2);
  if (e0 == nullptr || e1 == nullptr || e2 == nullptr) return 0;
  // Keeps the heading's line feed; a row without one is taken whole, because the sum is capped at
  // its length.
  const size_t head = std::min(box_text_first_line(e0, len0) + 1, len0);
  std::memcpy(out->text, e0, head);
  out->length = static_cast<int32_t>(head);
  const size_t tail = box_text_first_line(e2, len2);
  for (int32_t i = 0; i < choices; ++i) {
    const char* s = choice_texts[i];
    const size_t n = s ? std::strlen(s) : 0;
    // Finds the first two runs of digits and ignores what surrounds them: "x 30, y 70" gives "30"
    // and "70". The row then reads "30", table row base + 1, "70" and the first line of row base +
    // 2.
    size_t a = 0;
    while (a < n && (s[a] < '0' || s[a] > '9')) ++a;
    size_t a_end = a;
    while (a_end < n && s[a_end] >= '0' && s[a_end] <= '9') ++a_end;
    size_t b = a_end;
    while (b < n && (s[b] < '0' || s[b] > '9')) ++b;
    size_t b_end = b;
    while (b_end < n && s[b_end] >= '0' && s[b_end] <= '9') ++b_end;
    // One choice with fewer than two numbers, a null one included, gives up the whole box, not
    // just its own row.
    if (a == a_end || b == b_end) return box_text_fail(out);
    char* row = out->choice[i];
    size_t pos = 0;
    if (!box_text_append(row, kDosMenuRecordText, &pos, s + a, a_end - a) ||
        !box_text_append(row, kDosMenuRecordText, &pos, e1, len1) ||
        !box_text_append(row, kDosMenuRecordText, &pos, s + b, b_end - b) ||
        !box_text_append(row, kDosMenuRecordText, &pos, e2, tail))
      return box_text_fail(out);
  }
  out->choices = choices;
  return 1;
}

int32_t dos_box_table_text(int32_t tag, char* const choice_texts[], int32_t choices, DosBoxText* out) {
  std::memset(out, 0, sizeof *out);
  // Tag 3 reads table rows 0 to 2 and tag 4 rows 3 to 5.
  if (tag == 3 || tag == 4) return dos_box_rates_text(tag == 3 ? 0 : 3, choice_texts, choices, out);
  char work[kBoxTextWork];
  size_t len = 0;
  if (tag == 1) {
    const char* e = box_text_entry(kBoxTextQuit, 0, &len);
    if (e == nullptr || len >= kBoxTextWork) return 0;
    // No zero is added on this path; box_text_split goes by the length.
    std::memcpy(work, e, len);
  } else if (tag == 2) {
    size_t n = 0;
    const char* e = box_text_entry(kBoxTextRevSection, 0, &n);
    // The row is itself the topic's key; 15 characters and a zero fill the 16 bytes below.
    if (e == nullptr || n < 1 || n > 15) return 0;
    char key[16];
    std::memcpy(key, e, n);
    key[n] = 0;
    const int32_t got = box_text_topic(kBoxTextKingFile, key, work);
    if (got < 0) return 0;
    len = static_cast<size_t>(got);
    box_text_wrap(work, len);
  } else {
    return 0;
  }
  return box_text_split(work, len, choices, out);
}

int32_t dos_box_science_text(const char* text, int32_t len, char* const choice_texts[], int32_t choices,
                             DosBoxText* out) {
  std::memset(out, 0, sizeof *out);
  if (choices < 1 || choices > kDosMenuRecordItems) return 0;
  char game[kDosBoxTextBytes + 1];
  box_text_convert(text, len, game, sizeof game);
  const char* chosen = nullptr;
  size_t chosen_len = 0;
  // Entry 6 is tried before entry 7, and the first whose opening line occurs anywhere in the
  // game's text wins.
  for (int32_t e = 6; e <= 7 && chosen == nullptr; ++e) {
    size_t n = 0;
    const char* s = box_text_entry(kBoxTextScience, e, &n);
    if (s == nullptr) continue;
    const size_t first = box_text_first_line(s, n);
    char line[kDosMenuRecordText * 2];
    // An empty line would be found in any text and so choose its entry wrongly.
    if (first == 0 || first >= sizeof line) continue;
    std::memcpy(line, s, first);
    line[first] = 0;
    if (std::strstr(game, line) != nullptr) chosen = s, chosen_len = n;
  }
  if (chosen == nullptr) return 0;
  size_t n5 = 0, n8 = 0;
  const char* e5 = box_text_entry(kBoxTextScience, 5, &n5);
  const char* e8 = box_text_entry(kBoxTextScience, 8, &n8);
  if (e5 == nullptr || e8 == nullptr) return 0;
  size_t pos = 0;
  if (!box_text_append(out->text, sizeof out->text, &pos, e5, n5) ||
      !box_text_append(out->text, sizeof out->text, &pos, chosen, chosen_len) ||
      !box_text_append(out->text, sizeof out->text, &pos, e8, n8))
    return box_text_fail(out);
  // Drops whatever follows the last line feed of the joined entries, so the body ends with a
  // complete line.
  box_text_cut_after_last_break(out->text, &pos);
  out->length = static_cast<int32_t>(pos);
  for (int32_t i = 0; i < choices; ++i) {
    const char* c = choice_texts[i];
    char converted[kDosMenuRecordText];
    const size_t n = c ? box_text_convert(c, static_cast<int32_t>(std::strlen(c)), converted, sizeof converted) : 0;
    size_t at = 0;
    // A null or empty choice, or a name that cannot be appended, gives up the whole box, including
    // rows already filled.
    if (n == 0 || !dos_menu_append_advance(out->choice[i], sizeof out->choice[i], &at, converted, n))
      return box_text_fail(out);
  }
  out->choices = choices;
  return 1;
}

int32_t dos_box_discovery_text(const char* text, int32_t len, DosBoxText* out, int32_t* out_lines) {
  std::memset(out, 0, sizeof *out);
  if (out_lines) *out_lines = 0;
  char game[kDosBoxTextBytes + 1];
  const size_t glen = box_text_convert(text, len, game, sizeof game);
  size_t n0 = 0, n1 = 0, n2 = 0, n3 = 0, n4 = 0;
  const char* e0 = box_text_entry(kBoxTextScience, 0, &n0);
  const char* e1 = box_text_entry(kBoxTextScience, 1, &n1);
  const char* e2 = box_text_entry(kBoxTextScience, 2, &n2);
  const char* e3 = box_text_entry(kBoxTextScience, 3, &n3);
  const char* e4 = box_text_entry(kBoxTextScience, 4, &n4);
  if (!e0 || !e1 || !e2 || !e3 || !e4) return 0;
  // P: entry 0's second line, its line feeds as blanks.
  const size_t p_at = std::min(box_text_first_line(e0, n0) + 1, n0);
  const size_t p_len = n0 - p_at;
  // The phrase has to fit the 64 bytes below. It gets no zero and is compared by length.
  if (p_len >= 64) return 0;
  char p[64];
  for (size_t i = 0; i < p_len; ++i) p[i] = e0[p_at + i] == '\n' ? ' ' : e0[p_at + i];
  const size_t e1_first = box_text_first_line(e1, n1), e2_first = box_text_first_line(e2, n2);
  // Empty endings would match any text and make the checks below meaningless.
  if (e1_first == 0 || e2_first == 0) return 0;
  if (glen < p_len || std::memcmp(game, p, p_len) != 0) return 0;
  const char* cr = static_cast<const char*>(std::memchr(game, '\r', glen));
  size_t name_end = 0;
  if (cr != nullptr) {
    const size_t at = static_cast<size_t>(cr - game);
    // With further lines, the first one must end in a blank and entry 2's first line. If that
    // ending has 7 characters and the carriage return is at 20, the blank is at 12 and the name
    // ends there. The length test comes before the index so that the subtraction cannot wrap.
    if (!box_text_ends_with_nocase(game, at, e2, e2_first) || at < e2_first + 1 || game[at - e2_first - 1] != ' ')
      return 0;
    name_end = at - e2_first - 1;
  } else {
    // Without a carriage return the whole text must end in entry 1's first line, matched with its
    // case, and the name stops where that begins.
    if (glen < e1_first || std::memcmp(game + glen - e1_first, e1, e1_first) != 0) return 0;
    name_end = glen - e1_first;
  }
  // Opening and ending may overlap in a short text; the unsigned name length below would then wrap
  // to a huge value.
  if (name_end < p_len) return 0;
  size_t pos = 0;
  char* t = out->text;
  const size_t cap = sizeof out->text;
  if (!box_text_append(t, cap, &pos, e0, n0) ||
      !dos_menu_append_advance(t, cap, &pos, game + p_len, name_end - p_len) ||
      !box_text_append(t, cap, &pos, e1, n1))
    return box_text_fail(out);
  int32_t lines = 0;
  bool improvement = false;
  // Without a carriage return this starts at the end, so the loop does not run and the line count
  // stays 0.
  size_t at = cr != nullptr ? static_cast<size_t>(cr - game) + 1 : glen;
  if (at < glen && game[at] == '\n') ++at;
  while (at < glen) {
    size_t end = at;
    while (end < glen && game[end] != '\r' && game[end] != '\n') ++end;
    size_t a = at, b = end;
    while (a < b && game[a] == ' ') ++a;
    while (b > a && game[b - 1] == ' ') --b;
    // A line that is empty or all blanks ends the list, even if text follows.
    if (a == b) break;
    // Once a line names an improvement the flag stays set, and the lines after it take entry 4
    // without another lookup.
    improvement = improvement || box_text_is_improvement(game + a, b - a);
    // Entry 2 goes in once, ahead of the first listed line, so a discovery with nothing listed
    // does not carry it.
    if ((lines == 0 && !box_text_append(t, cap, &pos, e2, n2)) || !box_text_append(t, cap, &pos, game + a, b - a) ||
        !box_text_append(t, cap, &pos, improvement ? e4 : e3, improvement ? n4 : n3))
      return box_text_fail(out);
    ++lines;
    at = end;
    if (at < glen && game[at] == '\r') ++at;
    if (at < glen && game[at] == '\n') ++at;
  }
  box_text_cut_after_last_break(t, &pos);
  if (pos == 0) return box_text_fail(out);
  out->length = static_cast<int32_t>(pos);
  if (out_lines) *out_lines = lines;
  return 1;
}

int32_t dos_box_sale_text(const char* text, int32_t len, char* const choice_texts[], int32_t choices,
                          DosBoxText* out) {
  (void)choice_texts;
  std::memset(out, 0, sizeof *out);
  if (choices != 2 || text == nullptr) return 0;
  size_t n = 0;
  while (n < static_cast<size_t>(std::max(len, 0)) && text[n] != 0) ++n;
  size_t at = 0;
  // Steps over six words by counting blanks and stops just after the sixth: in "a b c d e f Name
  // for 60$" it stops at index 12, the "N".
  for (int32_t spaces = 0; at < n && spaces < 6; ++at) spaces += text[at] == ' ';
  const std::string_view s(text, n);
  const size_t for_at = s.find(" for ", at);
  if (at >= n || for_at == std::string_view::npos) return 0;
  // Five is the length of " for ". At least one digit must follow, and a "$" right after the
  // digits, or the text is not taken for a sale.
  size_t d = for_at + 5, d_end = d;
  while (d_end < n && text[d_end] >= '0' && text[d_end] <= '9') ++d_end;
  if (d_end == d || d_end >= n || text[d_end] != '$') return 0;
  size_t n0 = 0, n1 = 0, n2 = 0;
  const char* e0 = box_text_entry(kBoxTextSale, 0, &n0);
  const char* e1 = box_text_entry(kBoxTextSale, 1, &n1);
  const char* e2 = box_text_entry(kBoxTextSale, 2, &n2);
  if (!e0 || !e1 || !e2) return 0;
  char work[kDosBoxTextBytes];
  char name[kDosBoxTextBytes];
  const size_t name_len = box_text_convert(text + at, static_cast<int32_t>(for_at - at), name, sizeof name);
  size_t pos = 0;
  // The output is still clear while work is being filled, so failures here need no box_text_fail.
  if (!box_text_append(work, sizeof work, &pos, e0, n0) || !box_text_append(work, sizeof work, &pos, name, name_len) ||
      !box_text_append(work, sizeof work, &pos, e1, n1) ||
      !box_text_append(work, sizeof work, &pos, text + d, d_end - d) ||
      !box_text_append(work, sizeof work, &pos, e2, n2))
    return 0;
  return box_text_split(work, pos, 2, out);
}

int32_t dos_text_blank_count(const char* text, int32_t len, int32_t font) {
  const DosFont* f = dos_data_font(font);
  const int32_t rows = f ? f->rows_a + f->rows_b : 0;
  int32_t count = 0;
  for (int32_t i = 0; text != nullptr && i < len && text[i] != 0; ++i) {
    const uint8_t c = static_cast<uint8_t>(text[i]);
    // Without a font no character is examined, and the count is 0.
    if (c == ' ' || c == '\n' || c == '\r' || f == nullptr || c < f->first || c > f->last) continue;
    const int32_t width = dos_data_char_width(font, c);
    if (width < 1) continue;
    // Glyph rows are left-aligned in 16 bits, so the mask keeps the top bits: a width of 5 gives
    // 0xF800. Widths of 16 and more take the whole row and avoid a negative shift.
    const uint16_t mask = static_cast<uint16_t>(width >= 16 ? 0xFFFF : 0xFFFF << (16 - width));
    bool empty = true;
    for (int32_t r = 0; r < rows && empty; ++r) empty = (dos_data_glyph_row(font, c, r) & mask) == 0;
    count += empty;
  }
  return count;
}

int32_t dos_box_key_hash(const char* key, size_t capacity) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < capacity && key[i] != 0; ++i) {
    h ^= static_cast<uint8_t>(key[i]);
    h *= 16777619u;
  }
  // Clearing the top bit keeps the result from being negative. An empty key gives 18652613, the
  // start value without that bit.
  return static_cast<int32_t>(h & 0x7FFFFFFF);
}
