// The DOS program's own wordings of the game's questions: a box text built from a keyed DOS text or
// from the DOS program's tables around the numbers and names found in the game's text, for the box
// builds to show instead of the game's own wording. Each source gives 1 with the text and its
// choice lines, else 0 with the text cleared, and the next source or the game's text is used.
#pragma once
#include <cstdint>

#include "dos/menus/dos_menu_record.h"

inline constexpr int32_t kDosBoxTextBytes = 512;
struct DosBoxText {
  char text[kDosBoxTextBytes];  // lines separated by line feeds
  int32_t length;
  int32_t choices;
  char choice[kDosMenuRecordItems][kDosMenuRecordText];
};

// The keyed DOS text of a complete capture, its placeholders filled, wrapped, the game's rest after
// it; split into body and choice lines, which must number as many as expected.
int32_t dos_box_keyed_text(const DosTextCapture* capture, const char* rest, int32_t rest_len, int32_t choices,
                           DosBoxText* out);
// The keyed DOS text of a complete capture with its placeholders filled, unwrapped, into out; the
// topic's result code (its line count), -1 when the capture is not complete, has no file, the topic
// is missing or the text does not fit below capacity.
int32_t dos_keyed_topic_text(const DosTextCapture* capture, char* out, int32_t capacity);
// The fixed questions by the call place's tag: 1 the quit question, 2 the revolution's KING.TXT
// topic, 3 and 4 the rates (from rows 0 and 3).
int32_t dos_box_table_text(int32_t tag, char* const choice_texts[], int32_t choices, DosBoxText* out);
// The rates question from BOX_RATES rows base to base + 2: each choice's two numbers between them.
int32_t dos_box_rates_text(int32_t base, char* const choice_texts[], int32_t choices, DosBoxText* out);
// The research choice: the SCIENCE_TEXTS heading the game's text matches, the choices as the DOS
// program names those advances.
int32_t dos_box_science_text(const char* text, int32_t len, char* const choice_texts[], int32_t choices,
                             DosBoxText* out);
// The advisor's discovery: the advance's DOS name and the game's further lines, each marked as an
// improvement or not; out_lines gets the lines listed.
int32_t dos_box_discovery_text(const char* text, int32_t len, DosBoxText* out, int32_t* out_lines);
// The sale question: the building's name and price from the game's text in SALE_TEXTS' words,
// with exactly two choices.
int32_t dos_box_sale_text(const char* text, int32_t len, char* const choice_texts[], int32_t choices,
                          DosBoxText* out);
// Characters of the text (to its end or a zero) that draw nothing in the font: a width of at least
// 1 and empty glyph rows; blanks, line feeds, carriage returns and unmeasurable ones do not count.
int32_t dos_text_blank_count(const char* text, int32_t len, int32_t font);
// 31-bit FNV-1a of a zero-terminated key of at most capacity bytes.
int32_t dos_box_key_hash(const char* key, size_t capacity);
