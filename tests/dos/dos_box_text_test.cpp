// The DOS program's own wordings of the game's questions: each text source on the data set's
// tables, their failures that leave the game's text, and the box builds that take them (a keyed
// topic matching the dialog's choices, the key's hash and a keyed box waiting for its choices).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dos/menus/dos_box_text.h"
#include "dos/menus/dos_boxes.h"
#include "dos/menus/dos_descriptions.h"
#include "dos/menus/dos_routing_answers.h"
#include "dos_draw_fixture.h"
#include "dos_golden.h"
#include "dos_input_fixture.h"
#include "game/game_globals.h"

namespace {

// The data set with KING.TXT holding the keyed question and the revolution's topic.
DosEdition box_text_edition() {
  // The base edition's KING.TXT is measured before it is replaced, because its size picks the line
  // ending (above 1000 bytes gives CR LF) and is handed to the builder as the last argument.
  DosEdition e = dos_draw_edition();
  const size_t size = e.files["KING.TXT"].size();
  KeyedOptions options;
  options.crlf = size > 1000;
  // In a topic a caret starts a new line: one blank after it makes a body line and two make a
  // choice. *ASK thus has the body "Trade with $THEM?" and "Now", and the choices Gladly and
  // Never. *LONG has no caret, so its breaks come from wrapping alone.
  e.files["KING.TXT"] = dos_keyed_build({{"*ASK", {"Trade with $THEM?^ Now^  Gladly^  Never"}},
                                         {"*TOPIC1", {"The people revolt.^  Yield^  Resist"}},
                                         {"*LONG", {std::string(85, 'a') + "  b " + std::string(78, 'c') + " d"}}},
                                        options, static_cast<uint32_t>(size));
  return e;
}

// The fixture has the same name as the global struct it tests. Inside it and the tests the plain
// name means the fixture, so the struct has to be written ::DosBoxText.
class DosBoxText : public DosInputTest {
 protected:
  // The data set is built once and shared by the tests of this suite, so a test must not change
  // it.
  static void SetUpTestSuite() { data_ = new DosDrawData(box_text_edition()); }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }
  void SetUp() override {
    DosInputTest::SetUp();
    // A failed open stops the test here, before its body runs, and prints the data layer's own
    // error text.
    ASSERT_EQ(data_->opened(), 0) << dos_data_error_text();
  }
  void TearDown() override {
    // The boxes are reset while the engine is still there, before the base class takes it down.
    dos_boxes_reset(engine);
    DosInputTest::TearDown();
  }
  static inline DosDrawData* data_ = nullptr;

  // Copies the filled choices into strings, so that the expectations compare characters and the
  // count together.
  static std::vector<std::string> choices_of(const ::DosBoxText& t) {
    return std::vector<std::string>(t.choice, t.choice + t.choices);
  }
  // The newest description, made by a MenuZ of the text and bound to the window.
  DosDialogDescription& described(const std::string& text, uint16_t window) {
    // The dialog is entered at (40, 30), which is the position a box gets when nothing else places
    // it; the leader screen test relies on the 40.
    dos_menu_dialog_enter(engine, 40, 30, text.data(), text.size(), -1);
    DosDescriptionState& s = engine->descriptions;
    // The newest description is the last one counted. The reference points into the engine's own
    // array, so a test's changes to it are what the next build reads.
    DosDialogDescription& d = s.descriptions[s.count - 1];
    d.window = window;
    d.bound = 1;
    // Tests that depend on the template overwrite this value, with 0 for the keyed dialog and 142
    // for the leader's.
    d.template_id = 136;
    // Asks for a build. The flag is back at 0 once dos_description_build_box has handled it, so a
    // test that wants another build has to set it again.
    d.rebuild = 1;
    return d;
  }
  // What a refused text must look like: no length, no choices and an empty string, not just a
  // return of 0.
  static bool cleared(const ::DosBoxText& t) { return t.length == 0 && t.choices == 0 && t.text[0] == 0; }
  static DosTextCapture asked(const char* key) {
    DosTextCapture c{};
    // State 2 is a capture that can be used; the tests set 1 to see it refused.
    c.state = 2;
    c.file = 155;
    // The capture starts zeroed and the copy stops one byte short of the field, so the key stays
    // terminated. It is given without the star that marks the topic in the file.
    std::strncpy(c.key, key, sizeof c.key - 1);
    // Parameter 1 is what replaces $THEM, so *ASK reads "Trade with Cairo?".
    std::strcpy(c.params[1], "Cairo");
    return c;
  }
};

// Runs the table texts by tag, with a choice list that fits and lists that don't. The function
// must accept the whole list or refuse it whole.
TEST_F(DosBoxText, RatesAndTablesTakeTheChoicesNumbersOrFail) {
  struct Case {
    int32_t tag;
    std::vector<const char*> choices;
    const char* text;  // null: no text
    std::vector<std::string> rows;
  };
  // For tags 3 and 4 the numbers are picked out of the game's choices and set into the DOS row:
  // "10% tax, 50% lux" and the bare "20 30" both yield two numbers. Tags 1 and 2 replace the
  // choices outright, so there the count must agree. Tag 2 reads *TOPIC1, whose caret becomes a
  // blank and a line feed; tag 5 has no text.
  const Case cases[] = {
      {3, {"10% tax, 50% lux", "20 30"}, "Set rates:\n", {"10 tax 50 lux", "20 tax 30 lux"}},
      {4, {"1 2"}, "Rates B:\n", {"1 / 2 sci"}},
      {3, {"10% tax, 50% lux", "all of it 5"}, nullptr, {}},  // a choice with one number fails all
      {1, {"Go on", "Leave"}, "Quit the game?\n", {"Keep playing", "Quit"}},
      {1, {"Go on", "Leave", "Save"}, nullptr, {}},  // one choice more than the DOS text
      {1, {"Go on"}, nullptr, {}},                   // and one fewer
      {2, {"Give in", "Fight"}, "The people revolt. \n", {"Yield", "Resist"}},
      {5, {"One"}, nullptr, {}},
  };
  for (const Case& c : cases) {
    ::DosBoxText t;
    // Filled with non-zero bytes so that a cleared result proves the function wrote it, and
    // leftovers can't pass for an empty text.
    std::memset(&t, 0x55, sizeof t);
    // The function takes an array of char pointers, as the game passes its choices, hence the cast
    // away from const.
    std::vector<char*> ptrs;
    for (const char* s : c.choices) ptrs.push_back(const_cast<char*>(s));
    const int32_t got = dos_box_table_text(c.tag, ptrs.data(), static_cast<int32_t>(ptrs.size()), &t);
    SCOPED_TRACE(c.tag);
    if (c.text == nullptr) {
      EXPECT_EQ(got, 0);
      EXPECT_TRUE(cleared(t));
      continue;
    }
    // From here the case has a text; a refusal ends the test, since the fields below would hold
    // nothing to compare.
    ASSERT_EQ(got, 1);
    EXPECT_STREQ(t.text, c.text);
    // The length leaves out the terminating zero.
    EXPECT_EQ(t.length, static_cast<int32_t>(std::strlen(c.text)));
    EXPECT_EQ(choices_of(t), c.rows);
  }
}

// These three sources get the game's finished sentence and must find the building, goal or advance
// inside it. The refused sentences differ from the accepted ones in one detail, which shows what
// the recognition depends on.
TEST_F(DosBoxText, SaleScienceAndDiscoveryRecogniseTheGamesText) {
  ::DosBoxText t;
  char yes[] = "Yes", no[] = "No";
  char* two[] = {yes, no};
  // The building's name begins after the sixth blank, and the price is the number that ends in the
  // dollar sign: "Grain Store" and "80$" are carried into the DOS sentence.
  const std::string sale = "Do you wish to sell your Grain Store for 80$ gold?";
  ASSERT_EQ(dos_box_sale_text(sale.data(), static_cast<int32_t>(sale.size()), two, 2, &t), 1);
  EXPECT_STREQ(t.text, "Sell the Grain Store for 80$?\n");
  EXPECT_EQ(choices_of(t), (std::vector<std::string>{"Sell", "Keep"}));
  // The same sentence without the dollar sign has no price to find and is refused.
  const std::string no_dollar = "Do you wish to sell your Grain Store for 80 gold?";
  EXPECT_EQ(dos_box_sale_text(no_dollar.data(), static_cast<int32_t>(no_dollar.size()), two, 2, &t), 0);
  // The sentence is fine here, but one choice can't be matched to Sell and Keep.
  EXPECT_EQ(dos_box_sale_text(sale.data(), static_cast<int32_t>(sale.size()), two, 1, &t), 0);
  // This text has the dollar sign but only five blanks, one fewer than stand before the name in
  // the accepted sentence.
  const std::string five_blanks = "Sell your Grain Store for 80$?";
  EXPECT_EQ(dos_box_sale_text(five_blanks.data(), static_cast<int32_t>(five_blanks.size()), two, 2, &t), 0);

  char masonry[] = "Masonry", sea[] = "Learn Sea Writing", empty[] = "";
  // A leading "Learn " is dropped from a goal, so the second becomes "Sea Writing", while
  // "Masonry" is taken as it is.
  char* goals[] = {masonry, sea};
  // The known phrase may stand anywhere in the game's text; here "Next goal" follows other words.
  const std::string pick = "Your advisors: Next goal, please";
  ASSERT_EQ(dos_box_science_text(pick.data(), static_cast<int32_t>(pick.size()), goals, 2, &t), 1);
  EXPECT_STREQ(t.text, "Advisor:\nNext goal\nChoose one.\n") << "cut after its last line feed";
  EXPECT_EQ(choices_of(t), (std::vector<std::string>{"Masonry", "Sea Writing"}));
  // Holds both known phrases, so the result shows which table entry is tried first. The place of
  // the phrase in the sentence doesn't decide it.
  const std::string first = "Pick a goal or Next goal";
  ASSERT_EQ(dos_box_science_text(first.data(), static_cast<int32_t>(first.size()), goals, 2, &t), 1);
  EXPECT_STREQ(t.text, "Advisor:\nPick a goal\nChoose one.\n") << "entry 6 before entry 7";
  const std::string other = "Choose a goal";
  EXPECT_EQ(dos_box_science_text(other.data(), static_cast<int32_t>(other.size()), goals, 2, &t), 0);
  // One empty goal refuses the whole list, even though the text itself is recognised.
  char* blank[] = {masonry, empty};
  EXPECT_EQ(dos_box_science_text(pick.data(), static_cast<int32_t>(pick.size()), blank, 2, &t), 0);

  struct Case {
    const char* game;
    const char* text;  // null: not recognised
    int32_t lines;
  };
  // The long case shows the rules together. " IT GIVES:" matches in capitals too, the blanks
  // around I3 are trimmed, and I3 and Wall gain "(built)" while Gate doesn't. The empty line ends
  // the list, so Moat is left out and the count is 3.
  const Case discoveries[] = {
      {"We now know Masonry!", "NEWS:\nWe now know Masonry!\n", 0},
      {"We now know Sea Writing IT GIVES:\r\nGate\r\n  I3 \r\nWall\r\n\r\nMoat\r\n",
       "NEWS:\nWe now know Sea Writing!\nIt gives:\nGate\nI3 (built)\nWall (built)\n", 3},
      {"We now know Masonry", nullptr, 0},                 // neither a carriage return nor "!"
      {"We now know Masonry gives:\r\nGate", nullptr, 0},  // not " It gives:" before it
      {"They know Masonry!", nullptr, 0},
  };
  for (const Case& c : discoveries) {
    // Starts at a value no case expects, so the 0 of a refused text must have been written by the
    // call.
    int32_t lines = -7;
    const int32_t got = dos_box_discovery_text(c.game, static_cast<int32_t>(std::strlen(c.game)), &t, &lines);
    SCOPED_TRACE(c.game);
    ASSERT_EQ(got, c.text ? 1 : 0);
    if (c.text) EXPECT_STREQ(t.text, c.text);
    if (!c.text) EXPECT_TRUE(cleared(t));
    EXPECT_EQ(lines, c.lines);
  }
}

// Follows one keyed topic through filling, line breaks and the choice count, then the captures
// that can't be used, the wrapping of long lines and the key's hash.
TEST_F(DosBoxText, KeyedTextFillsWrapsAndTakesTheRest) {
  ::DosBoxText t;
  const DosTextCapture ask = asked("ASK");
  // The 2 is the number of choices the dialog shows. It must equal the topic's two choices, or the
  // DOS wording is dropped and the result cleared, as the calls with 3 and 1 show.
  ASSERT_EQ(dos_box_keyed_text(&ask, "", 0, 2, &t), 1);
  EXPECT_STREQ(t.text, "Trade with Cairo? \nNow \n") << "a caret and the blank after it break";
  EXPECT_EQ(choices_of(t), (std::vector<std::string>{"Gladly", "Never"}));
  EXPECT_EQ(dos_box_keyed_text(&ask, "", 0, 3, &t), 0) << "one choice more";
  EXPECT_TRUE(cleared(t));
  EXPECT_EQ(dos_box_keyed_text(&ask, "", 0, 1, &t), 0) << "one choice fewer";
  // The length passed with it is 8: a blank, five letters, CR and LF. The line counts as a further
  // choice, so a dialog with three choices now matches.
  const char rest[] = " Later\r\n";
  ASSERT_EQ(dos_box_keyed_text(&ask, rest, 8, 3, &t), 1) << "the game's rest after the topic";
  EXPECT_EQ(choices_of(t), (std::vector<std::string>{"Gladly", "Never", "Later"}));
  // The same capture in state 1 is refused although its key and parameters are good.
  DosTextCapture half = ask;
  half.state = 1;
  EXPECT_EQ(dos_box_keyed_text(&half, "", 0, 2, &t), 0);
  const DosTextCapture missing = asked("NONE");
  EXPECT_EQ(dos_box_keyed_text(&missing, "", 0, 2, &t), 0);

  // A long line breaks at the first single blank past column 80.
  const DosTextCapture long_line = asked("LONG");
  // Of the two blanks after the 85 letters, the first stays and the second becomes the break. The
  // next line has "b", a blank and 78 letters, 80 columns in all, so the blank before "d" isn't
  // past column 80 and the line stays whole.
  ASSERT_EQ(dos_box_keyed_text(&long_line, "", 0, 0, &t), 1);
  EXPECT_EQ(std::string(t.text), std::string(85, 'a') + " \nb " + std::string(78, 'c') + " d\n");

  // The hash is 32-bit FNV-1a with the top bit masked off, so it is never negative. An empty key
  // gives the masked start value, 18652613.
  EXPECT_EQ(dos_box_key_hash("", 4), 2166136261 & 0x7FFFFFFF);
  EXPECT_EQ(dos_box_key_hash("a", 4), static_cast<int32_t>(0xE40C292Cu & 0x7FFFFFFF));
  // With a capacity of 2 the "c" isn't read, so "abc" hashes like "ab"; a key that fills its field
  // needs no terminating zero.
  EXPECT_EQ(dos_box_key_hash("abc", 2), dos_box_key_hash("ab", 8)) << "no further than its capacity";
}

// Here the topic comes out as one string with parameters filled in, and the return value is its
// number of body lines in the file, or -1 on failure.
TEST_F(DosBoxText, AKeyedTopicTextIsFilledUnwrappedAndGivesTheTopicsLines) {
  const DosTextCapture ask = asked("ASK");
  char out[64];
  EXPECT_EQ(dos_keyed_topic_text(&ask, out, sizeof out), 1) << "the topic's one body line";
  EXPECT_STREQ(out, "Trade with Cairo?^ Now^  Gladly^  Never ") << "filled, the carets kept";
  const DosTextCapture long_line = asked("LONG");
  char wide[200];
  EXPECT_EQ(dos_keyed_topic_text(&long_line, wide, sizeof wide), 1);
  EXPECT_EQ(std::string(wide), std::string(85, 'a') + "  b " + std::string(78, 'c') + " d ") << "no line breaks";
  // The text is 170 characters: 85, the four of "  b ", 78 and the three of " d ". With its zero
  // it needs 171 bytes, so 170 is refused and 171 is just enough.
  EXPECT_EQ(dos_keyed_topic_text(&long_line, wide, 170), -1) << "one byte short of the text and its zero";
  EXPECT_EQ(dos_keyed_topic_text(&long_line, wide, 171), 1);
  DosTextCapture half = ask;
  half.state = 1;
  DosTextCapture no_file = ask;
  no_file.file = -1;
  const DosTextCapture missing = asked("NONE");
  // Three ways to fail: a capture in state 1, no file, and a key the file doesn't have.
  const DosTextCapture* refused[] = {&half, &no_file, &missing};
  for (const DosTextCapture* c : refused) {
    // Old content is put in before each call, so the empty string afterwards shows that a failure
    // clears the buffer and leaves no earlier text behind.
    std::strcpy(out, "old");
    EXPECT_EQ(dos_keyed_topic_text(c, out, sizeof out), -1);
    EXPECT_STREQ(out, "");
  }
}

// Takes the keyed text through a real dialog: child buttons supply the choices, and the
// description build decides between the DOS wording and the game's.
TEST_F(DosBoxText, AKeyedMenuDialogTakesTheDosWordingWhileTheChoicesMatch) {
  const uint16_t d = create("STATIC", "", kDosInPopup, 100, 100, 300, 200);
  const uint16_t yes = create("BUTTON", "Yes", kDosInChild, 10, 50, 80, 20, d, 500);
  const uint16_t no = create("BUTTON", "No", kDosInChild, 10, 80, 80, 20, d, 501);
  const std::string text = "Trade with Cairo?";
  DosDialogDescription& desc = described(text, d);
  // The capture covers the whole text, so nothing of the game's text is left after the topic.
  desc.captured_length = static_cast<uint16_t>(text.size());
  desc.capture = asked("ASK");
  desc.template_id = 0;  // a dialog whose box stays on the DOS screen rather than following its window
  dos_description_build_box(engine, &desc);
  const DosBoxRecord* box = dos_preskin_box_of(engine, d);
  ASSERT_NE(box, nullptr);
  // The blanks that the keyed text leaves before its line feeds are gone once the lines are in the
  // box.
  ASSERT_EQ(box->content.line_count, 2);
  EXPECT_STREQ(box->content.lines[0], "Trade with Cairo?");
  EXPECT_STREQ(box->content.lines[1], "Now");
  ASSERT_EQ(box->content.item_count, 2);
  // A menu item's text carries a leading blank, so the choice "Gladly" is stored as " Gladly".
  EXPECT_STREQ(dos_menu_item_text(&box->content, 0), " Gladly");
  EXPECT_STREQ(dos_menu_item_text(&box->content, 1), " Never");
  // 1 records that the DOS wording was taken; the last part of this test sees 2 for the game's
  // own.
  EXPECT_EQ(desc.match_kind, 1);
  EXPECT_EQ(desc.item_count, 2);
  EXPECT_EQ(desc.key_hash, dos_box_key_hash("ASK", 8));
  const std::vector<uint32_t> keyed = dos_draw_test_picture(&box->surface);
  dos_expect_golden(keyed.data(), box->surface.width, box->surface.height, "box_keyed_dialog.png");

  // The choices gone, the keyed box waits as it was.
  DestroyWindow(yes);
  DestroyWindow(no);
  desc.rebuild = 1;
  dos_description_build_box(engine, &desc);
  // The request counts as handled even though the box keeps its old content, so it isn't left
  // pending.
  EXPECT_EQ(desc.rebuild, 0);
  box = dos_preskin_box_of(engine, d);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->content.item_count, 2);

  // One choice more than the topic's: the game's text and choices.
  const uint16_t d3 = create("STATIC", "", kDosInPopup, 100, 100, 300, 200);
  // The buttons may share one place, since what matters here is that there are three of them.
  for (uint16_t id = 500; id < 503; ++id) create("BUTTON", "Ok", kDosInChild, 10, 50, 80, 20, d3, id);
  // No dialog is entered again, so the newest description is still the one used above. It keeps
  // its text and capture and is only bound to the second window.
  DosDialogDescription& three = engine->descriptions.descriptions[engine->descriptions.count - 1];
  three.window = d3;
  // Clears the 1 left by the first build, so the 2 expected below must come from this one.
  three.match_kind = 0;
  three.rebuild = 1;
  dos_description_build_box(engine, &three);
  box = dos_preskin_box_of(engine, d3);
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->content.line_count, 1);
  EXPECT_STREQ(box->content.lines[0], "Trade with Cairo?");
  ASSERT_EQ(box->content.item_count, 3);
  EXPECT_STREQ(dos_menu_item_text(&box->content, 0), " Ok");
  EXPECT_EQ(three.match_kind, 2);
}

// First the mapping from host window to DOS field, then the table of remembered positions, and
// last a build in which the two sources of a position compete.
TEST_F(DosBoxText, AMessageBoxMapsIntoTheFieldFramedAndARememberedPositionWins) {
  struct Case {
    W16Rect window, desktop;
    int16_t x, y;
  };
  // Positions count from the desktop's corner: in the third case 258 - 8 = 250 and 270 - 30 = 240,
  // the same as the first case and so the same result. The last case shows that a window outside
  // the field gets negative values and isn't clamped.
  const Case cases[] = {
      {{250, 240, 550, 360}, {0, 0, 800, 600}, 66, 62},   // centred: mid field, 63 made even
      {{250, 241, 550, 361}, {0, 0, 800, 600}, 66, 62},
      {{258, 270, 558, 390}, {8, 30, 808, 630}, 66, 62},  // the client area's corner counts
      {{144, 142, 444, 262}, {0, 0, 800, 600}, 0, 0},
      {{0, 0, 300, 120}, {0, 0, 800, 600}, -90, -88},     // left of and above the field
  };
  for (const Case& c : cases) {
    // Starts at 1 because the expected values are all even, so an output left unwritten would
    // show.
    int16_t x = 1, y = 1;
    dos_msgbox_position(&c.window, &c.desktop, &x, &y);
    EXPECT_EQ(x, c.x) << c.window.left << "," << c.window.top;
    EXPECT_EQ(y, c.y) << c.window.left << "," << c.window.top;
  }

  // Remembered positions: updated in their slot, cleared by -32768, eight at most.
  int16_t x = 0, y = 0;
  // Window 0 isn't stored, so it can't take up a slot.
  dos_preskin_remember_position(engine, 0, 5, 5);
  EXPECT_EQ(dos_box_position_of(engine, 0, &x, &y), 0);
  // Clearing a window that has no position must not use a slot either, or the eight windows below
  // would not all fit.
  dos_preskin_remember_position(engine, 7, kDosBoxPositionClear, 0);
  for (uint16_t w = 1; w <= 9; ++w) dos_preskin_remember_position(engine, w, static_cast<int16_t>(w), 3);
  EXPECT_EQ(dos_box_position_of(engine, 9, &x, &y), 0) << "no free slot";
  // With the table full, a window that already has a slot can still be updated.
  dos_preskin_remember_position(engine, 2, 21, 33);
  ASSERT_EQ(dos_box_position_of(engine, 2, &x, &y), 1);
  EXPECT_EQ(x, 21);
  EXPECT_EQ(y, 33);
  dos_preskin_remember_position(engine, 2, kDosBoxPositionClear, 0);
  EXPECT_EQ(dos_box_position_of(engine, 2, &x, &y), 0);
  // Window 9 was turned away earlier, so this clear finds nothing. The next call then takes the
  // slot that window 2 gave up.
  dos_preskin_remember_position(engine, 9, kDosBoxPositionClear, 0);
  dos_preskin_remember_position(engine, 9, 9, 9);
  EXPECT_EQ(dos_box_position_of(engine, 9, &x, &y), 1) << "the freed slot taken";
  EXPECT_EQ(dos_box_position_of(engine, 8, &x, &y), 1);

  // A menu dialog's box takes its window's remembered position over the given one.
  const uint16_t d = create("STATIC", "", kDosInPopup, 100, 100, 300, 200);
  create("BUTTON", "Fine", kDosInChild, 10, 50, 80, 20, d, 500);
  DosDialogDescription& desc = described("Rome grows.", d);
  desc.position_given = 1;
  desc.x = 60;
  desc.y = 12;
  // The table is full again after window 9 went in, so window 3 has to make room for the dialog.
  dos_preskin_remember_position(engine, 3, kDosBoxPositionClear, 0);
  dos_preskin_remember_position(engine, d, 101, 51);
  dos_description_build_box(engine, &desc);
  const DosBoxRecord* box = dos_preskin_box_of(engine, d);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->content.x, 101);
  EXPECT_EQ(box->content.y, 51) << "odd: a remembered position is kept as it is";
}

// A focus change has to reach both the box and its description, or the two would disagree about
// the chosen row.
TEST_F(DosBoxText, TheFocusedRowGoesIntoTheBoxAndItsDescriptionsButNotIntoAHeldBox) {
  const uint16_t d = create("STATIC", "", kDosInPopup, 100, 100, 300, 200);
  create("BUTTON", "Fine", kDosInChild, 10, 50, 80, 20, d, 500);
  create("BUTTON", "Stay", kDosInChild, 10, 80, 80, 20, d, 501);
  DosDialogDescription& desc = described("Rome grows.", d);
  dos_description_build_box(engine, &desc);
  DosBoxRecord* box = dos_preskin_box_of(engine, d);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(dos_preskin_set_item_state(engine, d, 1), 1);
  EXPECT_EQ(box->menu.selected, 1);
  EXPECT_EQ(desc.row, 1);
  // The box has rows 0 and 1. Row 2 is still accepted with a return of 1, but it removes the focus
  // from both places.
  EXPECT_EQ(dos_preskin_set_item_state(engine, d, 2), 1) << "out of range: no focus";
  EXPECT_EQ(box->menu.selected, -1);
  EXPECT_EQ(desc.row, kDosMenuNoRow);
  EXPECT_EQ(dos_preskin_set_item_state(engine, 0x7777, 0), 0) << "no box";
  // Kind 3 makes the box held: the call is refused and the description keeps the row it had.
  box->content.kind = 3;
  EXPECT_EQ(dos_preskin_set_item_state(engine, d, 0), 0) << "held";
  EXPECT_EQ(desc.row, kDosMenuNoRow);
}

// A message box has no description here; its dialog record is turned into a menu record and built
// directly.
TEST_F(DosBoxText, AMessageBoxsRowsAndButtonsAsADosBox) {
  W16MsgBoxInfo dialog{};
  dialog.window = 0x4D;
  dialog.line_count = 2;
  std::strcpy(dialog.lines[0], "Your treasury is empty.");
  std::strcpy(dialog.lines[1], "Sell a building?");
  dialog.button_count = 2;
  dialog.default_button = 1;
  // 6 and 7 are the Windows results for Yes and No, and the ampersand marks the access key.
  dialog.buttons[0] = W16MsgBoxButton{6, 0, "&Yes"};
  dialog.buttons[1] = W16MsgBoxButton{7, 0, "&No"};
  // The same rectangles as the first mapping case above, so the box is placed at (66, 62).
  const W16Rect window{250, 240, 550, 360}, desktop{0, 0, 800, 600};
  int16_t x = 0, y = 0;
  dos_msgbox_position(&window, &desktop, &x, &y);
  DosMenuRecord r;
  dos_menu_record_from_dialog(&r, &dialog, nullptr, x, y);
  dos_preskin_build_box(engine, &r, 0, 0, 0, 0);
  // The box is found under the dialog's window number, which became its key.
  const DosBoxRecord* box = dos_preskin_box_of(engine, 0x4D);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->content.kind, 2);
  EXPECT_EQ(box->content.selected, 1) << "the default button";
  const std::vector<uint32_t> picture = dos_draw_test_picture(&box->surface);
  dos_expect_golden(picture.data(), box->surface.width, box->surface.height, "box_message.png");
}

// An audience with nation 1, whose tribe 5 has the leader code 2 (dialog kind 3).
uint32_t box_text_audience(uint32_t address, void* buffer, int32_t n) {
  // Stands in for reading the game's memory: it answers three addresses with a 16-bit word and
  // returns the bytes read. Other addresses and other sizes return 0, so a mood of 0 differs from
  // a failed read.
  int16_t word = 0;
  if (address == gg::g_leaderMood.base()) word = 0;
  else if (address == gg::g_leaderQor.base()) word = 1;
  else if (address == gg::g_playerQorId.base() + 2) word = 5;
  else return 0;
  if (n != 2) return 0;
  std::memcpy(buffer, &word, 2);
  return 2;
}
// Offset 5 is the tribe that box_text_audience gives for nation 1, so the two fakes have to be
// changed together.
uint8_t box_text_leader_code(int32_t table, uint32_t offset) { return table == 78 && offset == 5 ? 2 : 0; }

TEST_F(DosBoxText, OverTheLeaderScreenTheLeadersFontInRowsOfEightAndItsDialogInTheSlot) {
  DosModuleAnswers noted{};  // where the leader box's note lands
  dos_module_answers_clear(&noted);
  engine->answers = &noted;
  const uint16_t d = create("STATIC", "", kDosInPopup, 100, 100, 300, 200);
  create("BUTTON", "Peace", kDosInChild, 10, 50, 80, 20, d, 500);
  create("BUTTON", "War", kDosInChild, 10, 80, 80, 20, d, 501);
  // The readers are kept so that they can be put back at the end of the test.
  const DosLeaderReaders saved = engine->leader.readers;
  engine->leader.readers.read = box_text_audience;
  engine->leader.readers.table_byte = box_text_leader_code;
  // Makes this dialog's window the leader screen's, which the build checks to choose font and
  // place.
  engine->leader.window = d;
  DosDialogDescription& desc = described("We meet again.", d);
  desc.template_id = 142;
  dos_description_build_box(engine, &desc);
  const DosBoxRecord* box = dos_preskin_box_of(engine, d);
  ASSERT_NE(box, nullptr);
  // The leader's template ignores the (40, 30) given at entry and takes the fixed slot.
  EXPECT_EQ(box->content.x, 36);
  EXPECT_EQ(box->content.y, 139);
  EXPECT_EQ(box->content.font, 3);
  EXPECT_EQ(box->content.short_rows, 1);
  EXPECT_EQ(box->content.free_position, 1);
  EXPECT_EQ(box->menu.fixed_rows, 1) << "rows of 8";
  // The note must be the last call recorded, so this also checks that something was recorded
  // before the list is indexed.
  ASSERT_GE(noted.call_count, 1);
  EXPECT_STREQ(noted.calls[noted.call_count - 1].routine, "dos_leader_note_box");
  EXPECT_EQ(noted.calls[noted.call_count - 1].args[3], 2) << "its two items";

  // Another template keeps its position though over the slot's window, still in the leader's font.
  const uint16_t other = create("STATIC", "", kDosInPopup, 100, 100, 300, 200);
  create("BUTTON", "Fine", kDosInChild, 10, 50, 80, 20, other, 500);
  engine->leader.window = other;
  DosDialogDescription& plain = described("Fine.", other);
  dos_description_build_box(engine, &plain);
  box = dos_preskin_box_of(engine, other);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->content.x, 40);
  EXPECT_EQ(box->content.free_position, 0);
  EXPECT_EQ(box->content.font, 3);
  engine->leader.readers = saved;
  engine->leader.window = 0;
  // The recorder is a local of this test, so the engine must drop its pointer before the teardown
  // uses the engine again.
  engine->answers = nullptr;
}

}  // namespace
