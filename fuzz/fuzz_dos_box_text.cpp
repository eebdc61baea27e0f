// Fuzzes the box content record's text layout over random texts in the synthetic edition's fonts:
// the list-text parser, the paragraph wrap at random widths, the record's wrap, line layout and
// items, a dialog's rows and buttons, and the placement by a description's tag; no row runs past
// its 96 bytes and the record never holds more than 32 rows.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "dos/menus/dos_descriptions.h"
#include "dos/menus/dos_menu_record.h"
#include "formats/dos/dos_data.h"
#include "support/dos_edition.h"
#include "w16/user/w16_observer_queries.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

struct BoxTextData {
  BoxTextData() {
    source = std::make_unique<DosEditionSource>(dos_edition_lettered());
    source->pinned_table = pinned_table_for(&source->edition, nullptr);  // its own files, accepted quietly
    pinned_install(source->pinned_table.rows.data(), static_cast<uint32_t>(source->pinned_table.rows.size()));
    check(dos_data_open() == 0);
  }
  ~BoxTextData() { dos_data_close(); }
  std::unique_ptr<DosEditionSource> source;
};

void check_row(const char* row) { check(std::memchr(row, 0, kDosMenuRecordText) != nullptr); }

void check_record(const DosMenuRecord& r) {
  check(r.line_count >= 0 && r.item_count >= 0 && r.item_count <= kDosMenuRecordItems);
  check(r.line_count + r.item_count <= kDosMenuRecordRows);
  for (const auto& row : r.lines) check_row(row);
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
  if (dos_menu_parse_list_text(t, text.size(), &list) != 0) check(list.body[0] != 0);
  check(list.entry_count <= kDosMenuRecordItems && list.body_length < kDosListBody);
  for (int32_t i = 0; i < list.entry_count; ++i) check_row(list.entries[i]);

  char lines[kDosMenuRecordRows][kDosMenuRecordText];
  const int32_t n = dos_menu_wrap_line(t, text.size(), font, width, lines, data[1] % 33);
  check(n >= 0 && n <= data[1] % 33);
  for (int32_t i = 0; i < n; ++i) check_row(lines[i]);

  DosMenuRecord r;
  dos_menu_record_init(&r, 1, static_cast<int16_t>(font << 8), 0, 0);
  dos_menu_wrap_text(&r, t, text.size(), convert);
  check_record(r);
  const size_t half = text.size() / 2;
  dos_menu_add_item(&r, t, half, convert, 1, nullptr, 0, data[0] & 1);
  dos_menu_text_layout(&r, t + half, text.size() - half, convert);
  for (size_t at = 0; at + 8 <= text.size(); at += 8) dos_menu_add_item(&r, t + at, 8, convert, 2, nullptr, 0, 0);
  check_record(r);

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
  check_record(d);

  // The placement by a description's tag counts the carriage returns of its text.
  DosDialogDescription description{};
  std::memcpy(description.text, t, std::min(text.size(), sizeof description.text - 1));
  description.tag = static_cast<uint8_t>(data[0] & 1 ? 17 : 16);
  dos_preskin_place_by_tag(&description, &d, data[1] & 1 ? -1 : data[1] % 40);
  check(d.x == 8 || d.x == 80);
  return 0;
}
