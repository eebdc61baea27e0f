// The box content record the menu-bar and box module fills and lays out: its key, kind and font,
// position, text lines followed by its choosable items in one list of 32 rows, each item's command
// id, core rectangle and index, and the disabled, checked and selected state; with the routines
// that lay texts into it and the DOS text helpers around them (keyed texts, list texts, advance
// names, the text capture of a keyed message).
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int32_t kDosMenuRecordRows = 32;   // text lines and items together
inline constexpr int32_t kDosMenuRecordItems = 31;
inline constexpr int32_t kDosMenuRecordText = 96;   // bytes of a row, its zero included
inline constexpr uint8_t kDosMenuNoRow = 255;

struct DosMenuRecord {
  uint16_t key;
  uint8_t kind;
  uint8_t font;
  int16_t x;
  int16_t y;
  int16_t line_count;  // text lines, rows 0 to line_count - 1
  int16_t item_count;  // items, the rows after the lines
  char lines[kDosMenuRecordRows][kDosMenuRecordText];
  int16_t ids[kDosMenuRecordRows];       // by item number
  int16_t rects[kDosMenuRecordRows][4];  // by item number: left, top, right, bottom of the core's control
  int16_t indexes[kDosMenuRecordRows];   // by item number
  uint32_t disabled_mask;                // bit n = item n
  uint32_t checked_mask;
  uint8_t selected;  // focused item, kDosMenuNoRow none
  // How a box shows the content.
  uint8_t free_position;  // the box keeps its position as given
  uint8_t short_rows;     // rows of 8 whatever the font
  uint8_t help_label;     // the help footer
  uint8_t title_style;
  int16_t min_width;      // a layer-2 box's least width, 0 none
};

// The row of item k.
inline const char* dos_menu_item_text(const DosMenuRecord* record, int32_t k) {
  return record->lines[record->line_count + k];
}

void dos_menu_record_init(DosMenuRecord* record, int16_t key, int16_t kind_and_font, int16_t x, int16_t y);
// Lines added: paragraphs (line feed, carriage return or "^") wrapped with the record's font at 272
// pixels when the text holds a line feed or "^", else 200; convert turns game text into ASCII first.
int32_t dos_menu_wrap_text(DosMenuRecord* record, const char* text, size_t len, int32_t convert);
// Lines added: each line-feed piece wrapped at 272 pixels.
int32_t dos_menu_text_layout(DosMenuRecord* record, const char* text, size_t len, int32_t convert);
// The new item's number, or -1 when the record is full. "&&" keeps one "&", a single "&" is
// dropped; the item row is a blank and the text. rect packs left, top, right, bottom as four
// 16-bit fields from the low end; null keeps the rectangle 0.
int32_t dos_menu_add_item(DosMenuRecord* record, const char* text, size_t len, int32_t convert, int16_t id,
                          const uint64_t* rect, int16_t index, int32_t disabled);
// 1, or 0 when the 32 rows are taken: text[start, end) becomes the line after the last line.
int32_t dos_menu_insert_line(DosMenuRecord* record, const char* text, size_t start, size_t end);
// Lines written (at most capacity) of one paragraph wrapped at width pixels of the font.
int32_t dos_menu_wrap_line(const char* text, size_t len, int32_t font, int32_t width, char lines[][kDosMenuRecordText],
                           int32_t capacity);

inline constexpr int32_t kDosListBody = 511;  // 510 characters and the zero
struct DosListText {
  char body[kDosListBody];
  int32_t body_length;
  int32_t entry_count;
  char entries[kDosMenuRecordItems][kDosMenuRecordText];
};
struct W16MsgBoxInfo;
// A core dialog's box content: its text rows joined and wrapped, then its shown buttons as items
// (rects[i] packs button i's rectangle like dos_menu_add_item's), the default button selected.
void dos_menu_record_from_dialog(DosMenuRecord* record, const W16MsgBoxInfo* dialog, const uint64_t* rects, int16_t x,
                                 int16_t y);

// 1 when the body is not empty; 0 on an empty body, more than 31 entries, an over-long body or a
// body line after the first entry.
int32_t dos_menu_parse_list_text(const char* text, size_t len, DosListText* out);
// The ADVANCE_NAMES row (22 bytes) named by the whole text, or else the longest name ending the text
// right after a blank, with the name's length; null when none.
const char* dos_advance_name_lookup(const char* text, int32_t len, int32_t* name_len);
// 1 appended (the advance's own name when the text is one or ends in one after a blank, else the
// text), 0 without room for it and the zero.
int32_t dos_menu_append_advance(char* out, size_t capacity, size_t* pos, const char* text, size_t len);
// The DOS file number of a keyed text's section tag, or -1.
int32_t dos_keyed_text_file(const char* tag);

inline constexpr int32_t kDosCaptureKey = 24;
inline constexpr int32_t kDosCaptureParams = 5;
inline constexpr int32_t kDosCaptureParam = 32;
struct DosTextCapture {
  uint8_t state;  // 0 none, 1 key loaded, 2 texts substituted
  int16_t file;   // keyed text file, -1 none
  char key[kDosCaptureKey];
  char params[kDosCaptureParams][kDosCaptureParam];
};
void dos_text_capture_begin(DosTextCapture* capture, const char* tag, const char* key);
void dos_text_capture_substitute(DosTextCapture* capture, const char params[kDosCaptureParams][kDosCaptureParam]);
