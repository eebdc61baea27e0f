// The box content record's text layout on the synthetic edition's fonts (font 1: eight pixels a
// character): items with their ampersands, lines inserted above the items, wrapping by width,
// list texts, keyed-text files, advance names and the text capture.
#include "dos/menus/dos_menu_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dos_draw_fixture.h"
#include "w16/user/w16_observer_queries.h"

namespace {

// Feeds literal strings to the record, wrapping, list and lookup functions and compares the rows,
// counts and return values that come back. A record keeps its lines and its items in one array,
// lines first, so an inserted line moves the items down and both compete for the same 32 rows.
// Records come from menu_record_new or are filled from a message box, and menu_record_rows
// flattens them for comparison. The keyed-text, advance-name and capture cases need no record and
// check return codes and caller-owned buffers instead.
class DosMenuRecordText : public DosDrawTest {};

DosMenuRecord menu_record_new() {
  DosMenuRecord r;
  dos_menu_record_init(&r, 0x1234, 0x0302, 10, 20);
  return r;
}

// Items follow the lines directly in r.lines, so row line_count is item 0 and one loop reads both.
std::vector<std::string> menu_record_rows(const DosMenuRecord& r) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < r.line_count + r.item_count; ++i) out.emplace_back(r.lines[i]);
  return out;
}

// The buffer is filled with 'x' first, so a row left without its terminating zero would show up as
// stray letters. It has 32 rows, so capacity must not exceed 32. A result of zero gives an empty
// list.
std::vector<std::string> menu_record_wrap(const std::string& text, int32_t width, int32_t capacity = 32) {
  char lines[32][kDosMenuRecordText];
  std::memset(lines, 'x', sizeof lines);
  const int32_t n = dos_menu_wrap_line(text.data(), text.size(), 1, width, lines, capacity);
  std::vector<std::string> out;
  for (int32_t i = 0; i < n; ++i) out.emplace_back(lines[i]);
  return out;
}

TEST_F(DosMenuRecordText, InitKeepsKindAndSetsFontOne) {
  DosMenuRecord r = menu_record_new();
  EXPECT_EQ(r.key, 0x1234);
  // The kind is the low byte of 0x0302; the high byte, 3, does not end up in the font, which reads
  // 1.
  EXPECT_EQ(r.kind, 2);
  EXPECT_EQ(r.font, 1);
  EXPECT_EQ(r.x, 10);
  EXPECT_EQ(r.y, 20);
  EXPECT_EQ(r.selected, kDosMenuNoRow);
  EXPECT_EQ(r.line_count + r.item_count, 0);
}

TEST_F(DosMenuRecordText, ItemsDropSingleAmpersandsAndKeepDoubledOnes) {
  DosMenuRecord r = menu_record_new();
  // Four 16-bit words packed lowest first: rects[0][0] is 0x10 and rects[0][3] is 0x40. A null
  // rectangle, as for the second item, leaves zeros.
  const uint64_t rect = 0x0040'0030'0020'0010ull;
  EXPECT_EQ(dos_menu_add_item(&r, "&Save", 5, 0, 7, &rect, 3, 1), 0);
  EXPECT_EQ(dos_menu_add_item(&r, "Salt && Pepper", 14, 0, 8, nullptr, 4, 0), 1);
  // The length says 7 bytes, but the item text ends at the embedded zero after "Cut".
  EXPECT_EQ(dos_menu_add_item(&r, "Cut\0off", 7, 0, 9, nullptr, 5, 1), 2);
  EXPECT_EQ(menu_record_rows(r), (std::vector<std::string>{" Save", " Salt & Pepper", " Cut"}));
  EXPECT_EQ(r.ids[0], 7);
  EXPECT_EQ(r.indexes[1], 4);
  EXPECT_EQ(r.rects[0][0], 0x10);
  EXPECT_EQ(r.rects[0][3], 0x40);
  EXPECT_EQ(r.rects[1][2], 0);
  // Bit k belongs to item k: items 0 and 2 were added with the last argument 1, which gives 1 + 4
  // = 5.
  EXPECT_EQ(r.disabled_mask, 0x5u);
  const std::string long_text(300, 'w');
  EXPECT_EQ(dos_menu_add_item(&r, long_text.data(), long_text.size(), 0, 0, nullptr, 0, 0), 3);
  EXPECT_EQ(std::strlen(dos_menu_item_text(&r, 3)), 95u) << "a blank and 94 characters";
  // The argument after the length is 1 here, which turns on the conversion of accented letters;
  // the other items pass 0.
  EXPECT_EQ(dos_menu_add_item(&r, "\xC9t\xE9", 3, 1, 0, nullptr, 0, 0), 4);
  EXPECT_EQ(std::string(dos_menu_item_text(&r, 4)), " Ete") << "converted to ASCII";
}

TEST_F(DosMenuRecordText, ThirtyOneItemsRefuseMoreButALineStillInsertsAboveThem) {
  DosMenuRecord r = menu_record_new();
  for (int32_t k = 0; k < 31; ++k) {
    const std::string t = "I" + std::to_string(k);
    ASSERT_EQ(dos_menu_add_item(&r, t.data(), t.size(), 0, static_cast<int16_t>(k), nullptr, 0, 0), k);
  }
  // Items stop at 31 even though the record has 32 rows, which keeps one row free for a line above
  // them.
  EXPECT_EQ(dos_menu_add_item(&r, "more", 4, 0, 0, nullptr, 0, 0), -1);
  // Inserting at the top shifts all 31 items down a row, and the trailing blanks of the text are
  // dropped. Item texts are still found by item number, so item 0 remains " I0".
  EXPECT_EQ(dos_menu_insert_line(&r, "Title   ", 0, 8), 1);
  EXPECT_EQ(r.line_count, 1);
  EXPECT_STREQ(r.lines[0], "Title");
  EXPECT_STREQ(dos_menu_item_text(&r, 0), " I0");
  EXPECT_STREQ(dos_menu_item_text(&r, 30), " I30");
  EXPECT_EQ(dos_menu_insert_line(&r, "Full", 0, 4), 0) << "32 rows";
  EXPECT_EQ(dos_menu_text_layout(&r, "x", 1, 0), 0);

  DosMenuRecord s = menu_record_new();
  // The opposite order meets the row limit: 31 lines and one item fill the 32 rows, so the second
  // item is refused although the item count is just 1.
  for (int32_t i = 0; i < 31; ++i) ASSERT_EQ(dos_menu_insert_line(&s, "L", 0, 1), 1);
  EXPECT_EQ(dos_menu_add_item(&s, "last", 4, 0, 0, nullptr, 0, 0), 0) << "31 rows leave room for one item";
  EXPECT_EQ(dos_menu_add_item(&s, "past", 4, 0, 0, nullptr, 0, 0), -1);
}

TEST_F(DosMenuRecordText, WrapBreaksAtBlanksElseInsideAWord) {
  struct Case {
    std::string text;
    int32_t width;
    std::vector<std::string> lines;
  };
  // At eight pixels a character, width 24 holds 3 characters and 48 holds 6. At 48, "one tw" does
  // not end at a blank, so the row goes back to "one". Width 0 still puts one character on a row,
  // an empty text gives one empty row, and a text of blanks gives none. Leading blanks and
  // underscores are skipped.
  const Case cases[] = {
      {"a", 0, {"a"}},
      {"", 40, {""}},
      {"   ", 40, {}},
      {"abcdefgh", 24, {"abc", "def", "gh"}},          // over-long word breaks inside
      {"one two three", 56, {"one two", "three"}},     // the 8th character is the blank
      {"one two three", 48, {"one", "two", "three"}},  // back to the last blank
      {"  __lead  ", 80, {"lead"}},
      {"one two", 1000, {"one two"}},
  };
  for (const Case& c : cases) EXPECT_EQ(menu_record_wrap(c.text, c.width), c.lines) << c.text << " at " << c.width;
  // Two characters fit in 16 pixels, so four rows would be needed; wrapping stops at the capacity
  // and drops "cc" and "dd".
  EXPECT_EQ(menu_record_wrap("aa bb cc dd", 16, 2), (std::vector<std::string>{"aa", "bb"})) << "capacity";
  // The row's storage limits it as well as the width: 95 characters and the terminating zero.
  EXPECT_EQ(menu_record_wrap(std::string(200, 'z'), 100000)[0].size(), 95u);
}

TEST_F(DosMenuRecordText, WrapTextWidthFollowsItsBreaks) {
  // 30 characters: one line at 272 pixels (34 characters), two at 200 (25).
  const std::string thirty = "aaaa bbbb cccc dddd eeee ffff.";
  DosMenuRecord plain = menu_record_new();
  // Without a break in the text the narrow width applies: 30 characters are 240 pixels, more than
  // 200, so the last word moves to a second row.
  EXPECT_EQ(dos_menu_wrap_text(&plain, thirty.data(), thirty.size(), 0), 2);
  EXPECT_EQ(menu_record_rows(plain), (std::vector<std::string>{"aaaa bbbb cccc dddd eeee", "ffff."}));
  // Either break character selects the wide width for the text, and 240 pixels then fit in 272.
  for (const std::string& lead : {std::string("^"), std::string("\n")}) {
    DosMenuRecord wide = menu_record_new();
    const std::string text = "Top" + lead + thirty;
    EXPECT_EQ(dos_menu_wrap_text(&wide, text.data(), text.size(), 0), 2) << lead;
    EXPECT_EQ(menu_record_rows(wide), (std::vector<std::string>{"Top", thirty})) << lead;
  }
  DosMenuRecord breaks = menu_record_new();
  const std::string text = "a\r\nb^ c\rd\0e";
  // A carriage return with its line feed counts as one break, so no empty row appears between "a"
  // and "b". A caret and a lone carriage return break too, and the blank after the caret is
  // dropped.
  EXPECT_EQ(dos_menu_wrap_text(&breaks, text.data(), text.size(), 0), 4);
  EXPECT_EQ(menu_record_rows(breaks), (std::vector<std::string>{"a", "b", "c", "d"}));
  DosMenuRecord converted = menu_record_new();
  // Conversion can lengthen a text: one byte becomes "AE", so six input bytes do not bound the
  // output.
  EXPECT_EQ(dos_menu_wrap_text(&converted, "\xC6on\r\nx", 6, 1), 2);
  EXPECT_EQ(menu_record_rows(converted), (std::vector<std::string>{"AEon", "x"}));
}

TEST_F(DosMenuRecordText, TextLayoutSplitsAtLineFeedsAndWrapsWide) {
  DosMenuRecord r = menu_record_new();
  EXPECT_EQ(dos_menu_add_item(&r, "Go", 2, 0, 1, nullptr, 0, 0), 0);
  // This paragraph has 39 characters. The first seven words take 34, exactly 272 pixels, so only
  // "hhhh" moves to the next row.
  const std::string forty = "aaaa bbbb cccc dddd eeee ffff gggg hhhh";
  const std::string text = "First\r\n" + forty + "\nx^y";
  // The result counts the four lines added, not the item already there, which stays below them.
  // Here a caret is ordinary text, unlike in dos_menu_wrap_text.
  EXPECT_EQ(dos_menu_text_layout(&r, text.data(), text.size(), 0), 4);
  EXPECT_EQ(menu_record_rows(r), (std::vector<std::string>{"First", "aaaa bbbb cccc dddd eeee ffff gggg", "hhhh",
                                                            "x^y", " Go"}));
}

TEST_F(DosMenuRecordText, DialogRowsJoinByBlankOrCarriageReturnAndTheDefaultButtonIsSelected) {
  W16MsgBoxInfo box{};
  box.window = 0x345;
  // An empty row stays as a separator and the row after it starts afresh. A row with a leading
  // blank also starts a new line and loses that blank; other rows are joined to the one before
  // with a blank.
  const char* rows[] = {"The city", "grows.", "", "Next", " indented", "end"};
  box.line_count = 6;
  for (int32_t i = 0; i < 6; ++i) std::strcpy(box.lines[i], rows[i]);
  box.button_count = 2;
  box.buttons[0] = W16MsgBoxButton{1, 0, "&OK"};
  box.buttons[1] = W16MsgBoxButton{2, 0, "Cancel"};
  box.default_button = 1;
  const uint64_t rects[2] = {0x0014'0050'000A'0010ull, 0x0014'00A0'000A'0060ull};
  DosMenuRecord r;
  // The record is not initialised beforehand, so the call has to set the fields read below itself.
  dos_menu_record_from_dialog(&r, &box, rects, 30, 40);
  EXPECT_EQ(r.key, 0x345);
  EXPECT_EQ(r.kind, 2);
  EXPECT_EQ(r.font, 1);
  EXPECT_EQ(r.x, 30);
  EXPECT_EQ(r.y, 40);
  EXPECT_EQ(menu_record_rows(r),
            (std::vector<std::string>{"The city grows.", "", "Next", "indented end", " OK", " Cancel"}));
  // The default button is a zero-based position, not an id: 1 selects "Cancel", whose id is 2.
  EXPECT_EQ(r.selected, 1);
  EXPECT_EQ(r.ids[1], 2);
  EXPECT_EQ(r.rects[1][0], 0x60);
  EXPECT_EQ(r.indexes[1], 1);
  box.default_button = 3;
  dos_menu_record_from_dialog(&r, &box, rects, 30, 40);
  EXPECT_EQ(r.selected, kDosMenuNoRow) << "no such button";
}

TEST_F(DosMenuRecordText, ListTextTakesEntriesAfterTheBody) {
  DosListText list;
  // A leading blank or underscore marks an entry; that mark and trailing blanks are removed. Body
  // lines keep their line feeds but lose carriage returns.
  const std::string good = "Pick one\r\nof these\n Alpha  \n_Beta\n";
  EXPECT_EQ(dos_menu_parse_list_text(good.data(), good.size(), &list), 1);
  EXPECT_STREQ(list.body, "Pick one\nof these\n");
  ASSERT_EQ(list.entry_count, 2);
  EXPECT_STREQ(list.entries[0], "Alpha");
  EXPECT_STREQ(list.entries[1], "Beta");
  // Entries need a body before them, and no body line may follow once entries have begun; both
  // texts are refused.
  const std::string first_item = " Alpha\nBody";
  EXPECT_EQ(dos_menu_parse_list_text(first_item.data(), first_item.size(), &list), 0);
  const std::string after = "Body\n Alpha\nMore";
  EXPECT_EQ(dos_menu_parse_list_text(after.data(), after.size(), &list), 0);
  std::string many = "Body\n";
  for (int32_t i = 0; i < 32; ++i) many += " e\n";
  EXPECT_EQ(dos_menu_parse_list_text(many.data(), many.size(), &list), 0);
  const std::string long_body = std::string(509, 'b');
  EXPECT_EQ(dos_menu_parse_list_text(long_body.data(), long_body.size(), &list), 1) << "510 with its line feed";
  // One character more makes 511 with the line feed, and the text is refused rather than cut.
  const std::string too_long = std::string(510, 'b');
  EXPECT_EQ(dos_menu_parse_list_text(too_long.data(), too_long.size(), &list), 0);
}

TEST_F(DosMenuRecordText, KeyedTextFilesByTag) {
  EXPECT_EQ(dos_keyed_text_file("KNG"), 155);
  EXPECT_EQ(dos_keyed_text_file("ERR"), 153);
  EXPECT_EQ(dos_keyed_text_file("HLP"), 154);
  EXPECT_EQ(dos_keyed_text_file("MAK"), 156);
  // The tag must match in full and in case; a prefix such as "HL" or a longer "HLPX" finds
  // nothing.
  for (const char* other : {"HLQ", "hlp", "HL", "HLPX", ""}) EXPECT_EQ(dos_keyed_text_file(other), -1) << other;
  EXPECT_EQ(dos_keyed_text_file(nullptr), -1);
}

TEST_F(DosMenuRecordText, AdvanceNamesExactOrAfterABlank) {
  struct Case {
    const char* text;
    const char* out;
  };
  // A name counts when it is the whole text or its end after a blank, and the longer one wins:
  // "Old Sea Writing" gives "Sea Writing", not "Writing". Text without a match is appended
  // unchanged.
  const Case cases[] = {{"Writing", "Writing"},           {"Old Sea Writing", "Sea Writing"},
                        {"Lore Writing", "Writing"},      {"LoreWriting", "LoreWriting"},
                        {"writing", "writing"},           {"Masonry Works", "Masonry Works"}};
  for (const Case& c : cases) {
    char out[32] = "> ";
    // Appending starts behind the "> " already in the buffer, and pos must end on the new
    // terminating zero.
    size_t pos = 2;
    EXPECT_EQ(dos_menu_append_advance(out, sizeof out, &pos, c.text, std::strlen(c.text)), 1);
    EXPECT_EQ(std::string(out), std::string("> ") + c.out) << c.text;
    EXPECT_EQ(pos, std::strlen(out));
  }
  int32_t name_len = 0;
  const char* row = dos_advance_name_lookup("Old Sea Writing", 15, &name_len);
  ASSERT_NE(row, nullptr);
  // The row is read by name_len, so it need not end right after the name.
  EXPECT_EQ(std::string(row, static_cast<size_t>(name_len)), "Sea Writing");
  EXPECT_EQ(dos_advance_name_lookup("SeaWriting", 10, &name_len), nullptr);
  char small[9] = "";
  size_t pos = 0;
  EXPECT_EQ(dos_menu_append_advance(small, sizeof small, &pos, "Masonry", 7), 1) << "7 and the zero fit in 9";
  // A second name would need 7 + 7 + 1 = 15 bytes; the call refuses it whole and leaves both text
  // and pos alone.
  EXPECT_EQ(dos_menu_append_advance(small, sizeof small, &pos, "Writing", 7), 0);
  EXPECT_STREQ(small, "Masonry");
  EXPECT_EQ(pos, 7u);
}

TEST_F(DosMenuRecordText, CaptureLoadsSubstitutesAndEndsOnASecondSubstitution) {
  DosTextCapture c;
  dos_text_capture_begin(&c, "HLP", "CITY");
  EXPECT_EQ(c.state, 1);
  EXPECT_EQ(c.file, 154);
  EXPECT_STREQ(c.key, "CITY");
  char params[kDosCaptureParams][kDosCaptureParam];
  // No parameter but the first has a terminating zero, so the copy has to cut and terminate the
  // text itself.
  std::memset(params, 'p', sizeof params);
  std::memcpy(params[0], "Rome", 5);
  dos_text_capture_substitute(&c, params);
  EXPECT_EQ(c.state, 2);
  EXPECT_STREQ(c.params[0], "Rome");
  EXPECT_EQ(std::strlen(c.params[1]), 31u) << "cut at 31";
  // The first substitution moves state 1 to 2, the second ends the capture at 0, and a further one
  // leaves it at 0 until the next begin.
  dos_text_capture_substitute(&c, params);
  EXPECT_EQ(c.state, 0);
  dos_text_capture_substitute(&c, params);
  EXPECT_EQ(c.state, 0);
  // A begin restarts a finished capture at state 1 even when the key is unusable; the file of -1
  // is what tells the two apart.
  dos_text_capture_begin(&c, "HLP", "");
  EXPECT_EQ(c.state, 1);
  EXPECT_EQ(c.file, -1) << "no key";
  dos_text_capture_begin(&c, "HLP", "ABCDEFGHIJKLMNOPQRSTUVWX");
  EXPECT_EQ(c.file, -1) << "24 characters";
}

}  // namespace
