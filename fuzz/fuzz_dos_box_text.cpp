// Fuzzes the box content record's text layout over random texts in the synthetic edition's fonts:
// the list-text parser, the paragraph wrap at random widths, the record's wrap, line layout and
// items, a dialog's rows and buttons, and the placement by a description's tag; no row runs past
// its 96 bytes and the record never holds more than 32 rows. Then the DOS program's own wordings over
// the same text as the game's (keyed, table, rates, research, discovery, sale): a source either
// builds a zero-ended text of its length with at most 31 zero-ended choices, or clears it all; and a
// message box's corner mapped into the field always lands on an even row. Last the replica dialogs'
// readers of the game's texts: the purchase question's parse and the note's line count.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "dos/menus/dos_box_text.h"
#include "dos/menus/dos_boxes.h"
#include "dos/menus/dos_descriptions.h"
#include "dos/menus/dos_menu_record.h"
#include "dos/menus/dos_rdlg.h"
#include "formats/dos/dosfmt_data.h"
#include "support/dos_edition.h"
#include "w16/user/w16_observer_queries.h"

namespace {

void dos_box_text_check(bool ok) {
  if (!ok) std::abort();
}

struct BoxTextData {
  BoxTextData() {
    source = std::make_unique<DosEditionSource>(dos_edition_lettered());
    source->pinned_table = pinned_table_for(&source->edition, nullptr);  // its own files, accepted quietly
    pinned_install(source->pinned_table.rows.data(), static_cast<uint32_t>(source->pinned_table.rows.size()));
    dos_box_text_check(dos_data_open() == 0);
  }
  ~BoxTextData() { dos_data_close(); }
  std::unique_ptr<DosEditionSource> source;
};

void check_row(const char* row) { dos_box_text_check(std::memchr(row, 0, kDosMenuRecordText) != nullptr); }

void box_text_check_record(const DosMenuRecord& r) {
  dos_box_text_check(r.line_count >= 0 && r.item_count >= 0 && r.item_count <= kDosMenuRecordItems);
  dos_box_text_check(r.line_count + r.item_count <= kDosMenuRecordRows);
  for (const auto& row : r.lines) check_row(row);
}

void check_built(int32_t built, const DosBoxText& t) {
  if (built == 0) {
    dos_box_text_check(t.length == 0 && t.choices == 0 && t.text[0] == 0);
    return;
  }
  dos_box_text_check(built == 1 && t.length >= 0 && t.length < kDosBoxTextBytes);
  dos_box_text_check(std::memchr(t.text, 0, sizeof t.text) != nullptr &&
                     std::strlen(t.text) == static_cast<size_t>(t.length));
  dos_box_text_check(t.choices >= 0 && t.choices <= kDosMenuRecordItems);
  for (int32_t i = 0; i < t.choices; ++i) check_row(t.choice[i]);
}

// The game's text's own sources over the text: its first bytes pick the tag and the choices.
void check_sources(const uint8_t* data, const std::vector<char>& text) {
  const char* t = text.empty() ? "" : text.data();
  const int32_t len = static_cast<int32_t>(text.size());
  // The choices: up to 21 pieces of the text cut at zero bytes, as the dialog's controls hold.
  std::vector<std::vector<char>> pieces;
  std::vector<char*> choices;
  size_t at = 0;
  while (at < text.size() && pieces.size() < 21) {
    size_t end = at;
    while (end < text.size() && text[end] != 0 && end - at < 127) ++end;
    pieces.emplace_back(text.begin() + static_cast<std::ptrdiff_t>(at), text.begin() + static_cast<std::ptrdiff_t>(end));
    pieces.back().push_back(0);
    at = end + 1;
  }
  for (auto& p : pieces) choices.push_back(p.data());
  const int32_t count = std::min<int32_t>(data[0] % 24, static_cast<int32_t>(choices.size()));
  DosBoxText out;
  int32_t lines = 0;
  check_built(dos_box_science_text(t, len, choices.data(), count, &out), out);
  check_built(dos_box_discovery_text(t, len, &out, &lines), out);
  dos_box_text_check(lines >= 0);
  check_built(dos_box_sale_text(t, len, choices.data(), count, &out), out);
  check_built(dos_box_rates_text(data[1] % 6, choices.data(), count, &out), out);
  check_built(dos_box_table_text(data[2] % 6, choices.data(), count, &out), out);
  DosTextCapture capture{};
  capture.state = 2;
  capture.file = static_cast<int16_t>(153 + data[1] % 4);
  std::memcpy(capture.key, t, std::min<size_t>(text.size(), sizeof capture.key - 1));
  for (int32_t p = 0; p < kDosCaptureParams; ++p)
    std::memcpy(capture.params[p], t, std::min<size_t>(text.size(), sizeof capture.params[p] - 1));
  check_built(dos_box_keyed_text(&capture, t, len, count, &out), out);
  // The note's keyed text at any capacity: its text always ends inside it.
  char topic[1024];
  const int32_t capacity = 1 + data[2] % static_cast<int32_t>(sizeof topic);
  const int32_t topic_lines = dos_keyed_topic_text(&capture, topic, capacity);
  dos_box_text_check(topic_lines >= -1);
  dos_box_text_check(std::memchr(topic, 0, static_cast<size_t>(capacity)) != nullptr);
  dos_box_text_check(dos_text_blank_count(t, len, 1 + data[1] % 3) <= len);

  // A message box anywhere over a desktop of any size.
  if (text.size() >= 8) {
    auto word = [&](size_t i) { return static_cast<int16_t>(static_cast<uint8_t>(t[i]) | static_cast<uint8_t>(t[i + 1]) << 8); };
    const W16Rect window{word(0), word(2), static_cast<int16_t>(word(0) + 100), static_cast<int16_t>(word(2) + 50)};
    const W16Rect desktop{0, 0, word(4), word(6)};
    int16_t x = 0, y = 0;
    dos_msgbox_position(&window, &desktop, &x, &y);
    dos_box_text_check((y & 1) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static BoxTextData set;
  if (size < 3 || size > 16384) return 0;
  const int32_t width = static_cast<int32_t>(data[0]) * 2 - 16;
  const int32_t font = 1 + data[1] % 3;
  const int32_t convert = data[2] & 1;
  // Each text is exactly its size, so a read past it is caught by the address checker.
  const std::vector<char> text(data + 3, data + size);
  const char* t = text.empty() ? "" : text.data();

  DosListText list;
  if (dos_menu_parse_list_text(t, text.size(), &list) != 0) dos_box_text_check(list.body[0] != 0);
  dos_box_text_check(list.entry_count <= kDosMenuRecordItems && list.body_length < kDosListBody);
  for (int32_t i = 0; i < list.entry_count; ++i) check_row(list.entries[i]);

  char lines[kDosMenuRecordRows][kDosMenuRecordText];
  const int32_t n = dos_menu_wrap_line(t, text.size(), font, width, lines, data[1] % 33);
  dos_box_text_check(n >= 0 && n <= data[1] % 33);
  for (int32_t i = 0; i < n; ++i) check_row(lines[i]);

  DosMenuRecord r;
  dos_menu_record_init(&r, 1, static_cast<int16_t>(font << 8), 0, 0);
  dos_menu_wrap_text(&r, t, text.size(), convert);
  box_text_check_record(r);
  const size_t half = text.size() / 2;
  dos_menu_add_item(&r, t, half, convert, 1, nullptr, 0, data[0] & 1);
  dos_menu_text_layout(&r, t + half, text.size() - half, convert);
  for (size_t at = 0; at + 8 <= text.size(); at += 8) dos_menu_add_item(&r, t + at, 8, convert, 2, nullptr, 0, 0);
  box_text_check_record(r);

  W16MsgBoxInfo box{};
  box.window = 1;
  box.line_count = static_cast<uint16_t>(data[0] % 30);
  size_t at = 0;
  for (int32_t i = 0; i < 24 && at < text.size(); ++i) {
    const size_t n = std::min<size_t>(text.size() - at, data[(i % 3)] % 170);
    std::memcpy(box.lines[i], t + at, std::min<size_t>(n, 159));
    at += n;
  }
  box.button_count = static_cast<uint16_t>(data[1] % 5);
  box.default_button = static_cast<uint16_t>(data[2] % 4);
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t c = 0; c < 8 && at < text.size(); ++c) box.buttons[i].label[c] = t[at++];
  DosMenuRecord d;
  dos_menu_record_from_dialog(&d, &box, nullptr, 0, 0);
  box_text_check_record(d);

  // The placement by a description's tag counts the carriage returns of its text.
  DosDialogDescription description{};
  std::memcpy(description.text, t, std::min(text.size(), sizeof description.text - 1));
  description.tag = static_cast<uint8_t>(data[0] & 1 ? 17 : 16);
  dos_preskin_place_by_tag(&description, &d, data[1] & 1 ? -1 : data[1] % 40);
  dos_box_text_check(d.x == 8 || d.x == 80);
  check_sources(data, text);

  // The purchase question's text: armed with a name, two amounts of digits and a form, or cleared.
  DosRdlgPurchase purchase;
  if (dos_rdlg_parse_purchase(t, text.size(), &purchase) != 0) {
    dos_box_text_check(purchase.armed == 1 && purchase.form <= 1 && purchase.name[0] != 0);
    dos_box_text_check(std::memchr(purchase.name, 0, sizeof purchase.name) != nullptr);
    for (const char* amount : {purchase.first, purchase.second}) {
      const size_t n = strnlen(amount, 12);
      dos_box_text_check(n >= 1 && n < 12 && std::strspn(amount, "0123456789") == n);
    }
  } else {
    dos_box_text_check(purchase.armed == 0 && purchase.name[0] == 0 && purchase.first[0] == 0);
  }
  // A note's line count stays on the screen whatever its words.
  const int32_t note_lines = dos_rdlg_note_lines(t, text.size());
  dos_box_text_check(note_lines >= 0 && note_lines <= kDosRdlgNoteLinesMax);
  return 0;
}
