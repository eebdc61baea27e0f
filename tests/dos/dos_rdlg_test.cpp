// Replica dialogs: which of the game's dialogs get a record and when, the purchase text the city's
// question arms, which window events rebuild a list replica, the production and list rows, the
// note's line count and the "rdlg" line.
#include "dos/menus/dos_rdlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dos/core/draw/dos_box.h"
#include "dos/core/draw/dos_text_layer.h"
#include "dos/draw/dos_pixels.h"
#include "dos/draw/dos_style_sheets.h"
#include "dos/menus/dos_boxes.h"
#include "dos/menus/dos_covers.h"
#include "dos/core/input/dos_input_actions.h"
#include "dos/core/input/dos_input_script.h"
#include "dos/dos_module_parts.h"
#include "dos/menus/dos_routing_answers.h"
#include "present/core_snapshot.h"
#include "support/fnt_writer.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_screen.h"
#include "dos_draw_fixture.h"
#include "dos_golden.h"
#include "dos_input_fixture.h"
#include "formats/dos/dosfmt_data.h"
#include "present/core_events.h"
#include "support/dos_edition.h"
#include "w16/user/w16_edit.h"
#include "w16/user/w16_listbox.h"
#include "w16/user/w16_tree.h"
#include "w16/user/w16_listbox.h"

namespace {

// Return addresses the tests put in a call event. Hook 106 arms a note of kind 1 from the first
// and of kind 2 from the second; hook 229 arms a purchase question only from the third. A call
// from another address, such as 0x10E00900, arms nothing.
constexpr uint32_t kFromAdvice = 0x10E007E1, kFromError = 0x10E00842, kFromProcessCity = 0x10305CD4;

// Feeds the dialog module by hand: window events go straight to dos_rdlg_message and game calls
// straight to dos_rdlg_call, so the order in which a test raises them is the order the module
// sees. The outcome is read from the engine's rdlg state: its records, counters and texts.
class DosRdlgTest : public DosInputTest {
 protected:
  // ERROR.TXT holds a topic of three lines and one of a single line wider than a note.
  static void SetUpTestSuite() {
    DosEdition e = dos_edition_lettered();
    // The size of the file being replaced is handed to the builder with the new topics, and it
    // also decides whether the lines end in a carriage return and line feed.
    const size_t size = e.files["ERROR.TXT"].size();
    KeyedOptions options;
    options.crlf = size > 1000;
    e.files["ERROR.TXT"] = dos_keyed_build({{"*TOPIC1", {"Line 0 of topic 1.", "Line 1.", "Line 2."}},
                                            {"*WIDE", {std::string(60, 'w') + " and more words after it"}}},
                                           options, static_cast<uint32_t>(size));
    // Built once for the suite and owned by this static pointer. The suites derived from this
    // fixture inherit the pair of functions, so each builds its own data set and frees it again.
    data_ = new DosDrawData(e);
  }
  static void TearDownTestSuite() {
    delete data_;
    // Cleared so that no suite that follows can see the freed data set before its own is built.
    data_ = nullptr;
  }
  void SetUp() override {
    // A fatal failure here keeps googletest from running the test body, so no test goes on with a
    // data set that did not open.
    ASSERT_EQ(data_->opened(), 0);
    DosInputTest::SetUp();
    dos_rdlg_reset(engine);
  }
  void TearDown() override {
    // The replicas go first, then the boxes and covers, and the base fixture last: the reverse of
    // SetUp, where the base fixture comes up before the module is reset.
    dos_rdlg_reset(engine);
    dos_boxes_reset(engine);
    dos_cover_reset(engine);
    DosInputTest::TearDown();
  }
  // The last two arguments exclude each other: a created event carries template_id, every other
  // kind carries value. So event(kWinEvListBox, l, 0, 4) sends the value 4, and its third argument
  // goes nowhere.
  void event(uint16_t kind, uint16_t window, uint16_t template_id = 0, uint16_t value = 0) {
    WindowEvent ev{};
    ev.kind = kind;
    ev.handle = window;
    if (kind == kWinEvDialogCreated)
      ev.create.template_id = template_id;
    else
      ev.value.value = value;
    dos_rdlg_message(engine, &ev);
  }
  // A game call's entry with its argument words (a far pointer takes two).
  void call(uint16_t hook, uint32_t return_address, std::initializer_list<uint16_t> args = {}) {
    // The words go into a fresh block, two bytes apart in the order given: {3, 5} puts 3 at offset
    // 0 and 5 at offset 2. The event holds only the far pointer to them.
    const FarPtr frame = block(32);
    uint32_t i = 0;
    for (uint16_t a : args) vm_write16(vm_far_add(frame, 2 * i++), a);
    CallEvent ev{};
    ev.hook = hook;
    ev.phase = 1;
    ev.return_address = return_address;
    ev.args = frame;
    dos_rdlg_call(engine, &ev);
  }
  void show_text(uint32_t return_address, const std::string& text) {
    // The text's address is passed as two words, offset first and selector second, which is how a
    // far pointer lies in 16-bit memory.
    const FarPtr p = far_string(text);
    call(229, return_address, {static_cast<uint16_t>(p & 0xFFFF), static_cast<uint16_t>(p >> 16)});
  }
  uint16_t dialog() { return create("STATIC", "", kDosInPopup, 100, 100, 300, 200); }
  uint16_t list(uint16_t parent, uint16_t id, int32_t items) {
    // The number in an item's text is its index, so a row read back from a replica can be matched
    // with the item it came from.
    const uint16_t l = create("LISTBOX", "", kDosInChild, 10, 10, 200, 150, parent, id);
    for (int32_t i = 0; i < items; ++i) SendMessage(l, kW16LbAddString, 0, far_string("Item " + std::to_string(i)));
    return l;
  }
  // Null when the window has no replica. Otherwise the pointer leads into the state's own array of
  // records, so it outlives a rebuild, but the slot can go to another dialog once this one is
  // hidden or destroyed.
  DosReplicaDialog* record(uint16_t window) { return dos_rdlg_record(engine, window); }
  DosRdlgState& s() { return engine->rdlg; }
  static DosDrawData* data_;
};
DosDrawData* DosRdlgTest::data_ = nullptr;

// A template-135 dialog says nothing about who opened it, so the module relies on the hook-106
// call that comes just before. The steps here walk through that arming: no call, a call from
// elsewhere, the two accepted callers, use by one dialog, and a call made while another module is
// active.
TEST_F(DosRdlgTest, NotesNeedTheAdviceOrErrorCallAndTheCustomWorldModuleAway) {
  const uint16_t d = dialog();
  event(kWinEvDialogCreated, d, 135);
  EXPECT_EQ(record(d), nullptr) << "no note call before it";

  call(106, 0x10E00900);
  event(kWinEvDialogCreated, d, 135);
  EXPECT_EQ(record(d), nullptr) << "a note from another place";

  call(106, kFromError);
  event(kWinEvDialogCreated, d, 135);
  ASSERT_NE(record(d), nullptr);
  EXPECT_EQ(record(d)->kind, kDosRdlgNote);
  EXPECT_EQ(record(d)->note_kind, 2);
  EXPECT_EQ(s().note_handle, d);
  // Destroying the window must clear both the record and note_handle, or the next note would start
  // with a handle to a window that is gone.
  event(kWinEvDestroyed, d);
  EXPECT_EQ(record(d), nullptr);
  EXPECT_EQ(s().note_handle, 0);

  call(106, kFromAdvice);
  event(kWinEvDialogCreated, d, 131);  // another template in between does not consume it
  event(kWinEvDialogCreated, d, 135);
  ASSERT_NE(record(d), nullptr);
  EXPECT_EQ(record(d)->note_kind, 1);
  // The same window is created again without a new call, which shows that one call pays for one
  // note only.
  event(kWinEvDestroyed, d);
  event(kWinEvDialogCreated, d, 135);
  EXPECT_EQ(record(d), nullptr) << "the template-135 event disarmed it";

  // The state is back at 0 before the dialog arrives, so the missing record proves that the check
  // is made when the call comes in and not when the dialog is created.
  engine->custom.state = 1;
  call(106, kFromAdvice);
  engine->custom.state = 0;
  event(kWinEvDialogCreated, d, 135);
  EXPECT_EQ(record(d), nullptr) << "armed while the custom-world module was active";
}

// The question's text comes with a hook-229 call before the template-136 dialog exists. It is
// parsed and held in s().purchase until that dialog takes it, and a later call from another
// address throws it away.
TEST_F(DosRdlgTest, PurchaseQuestionsOnlyAfterTheCitysWellFormedText) {
  // Two lines, each ended by a return, and one more character. That last character picks the form:
  // "_" gives a question with choices (form 0), another such as "x" gives one without (form 1).
  const std::string good = "We can buy Temple: $60\rTreasury: $250\r_";
  const uint16_t d = dialog();
  show_text(kFromProcessCity, good);
  EXPECT_EQ(s().purchase.armed, 1);
  show_text(0x10300000, good);
  EXPECT_EQ(s().purchase.armed, 0) << "any other ShowTextDialog disarms";
  event(kWinEvDialogCreated, d, 136);
  EXPECT_EQ(record(d), nullptr);

  show_text(kFromProcessCity, good);
  event(kWinEvDialogCreated, d, 136);
  ASSERT_NE(record(d), nullptr);
  EXPECT_EQ(record(d)->kind, kDosRdlgPurchase);
  EXPECT_EQ(s().purchase.armed, 0) << "consumed by its dialog";
}

// Runs the parser alone on good and bad texts. The accepted shape is three words, a name, a colon,
// blank and "$", digits, a return, a second line with "$" and digits, a return, and one character
// that is neither zero nor a return.
TEST_F(DosRdlgTest, PurchaseTextParse) {
  struct Case {
    std::string text;
    int32_t armed;
    const char* name;
    const char* first;
    const char* second;
    uint8_t form;
  };
  // The refused rows each spoil one part of the first row. The digits have a limit too: eleven are
  // taken and twelve refuse the whole text. A refused text must leave name, first and second
  // empty.
  const Case cases[] = {
      {"We can buy Temple: $60\rTreasury: $250\r_", 1, "Temple", "60", "250", 0},
      {"We can buy Hanging Gardens: $60\rTreasury: $250\rx", 1, "Hanging Gardens", "60", "250", 1},
      {"Can buy Temple: $60\rTreasury: $250\r_", 0, "", "", "", 0},  // two words before the name
      {"We can buy Temple: $123456789012\rTreasury: $250\r_", 0, "", "", "", 0},
      {"We can buy Temple: $12345678901\rTreasury: $250\r_", 1, "Temple", "12345678901", "250", 0},
      {"We can buy Temple: $60\rTreasury: $250\r", 0, "", "", "", 0},    // a zero byte after the second return
      {"We can buy Temple: $60\rTreasury: $250\r\r", 0, "", "", "", 0},  // a return there
      {"We can buy Temple: $60\rTreasury: 250\r_", 0, "", "", "", 0},    // no "$" on the second line
      {"We can buy Temple: $6x\rTreasury: $250\r_", 0, "", "", "", 0},
      {"We can buy : $60\rTreasury: $250\r_", 0, "", "", "", 0},  // an empty name
      {"We can buy Temple: $\rTreasury: $250\r_", 0, "", "", "", 0},
      {"We can buy Temple $60\rTreasury: $250\r_", 0, "", "", "", 0},  // no mark
      {"We can buy Temple: $60 Treasury: $250", 0, "", "", "", 0},    // one line
  };
  for (const Case& c : cases) {
    DosRdlgPurchase p{};
    // Starts from a value the parser does not give, so a refused text passes only if the parser
    // itself writes 0.
    p.armed = 7;
    // The length counts the string's zero byte. For the text that ends at its second return, that
    // zero is then the character in the form's place, and the parser has to refuse it rather than
    // run out of text.
    EXPECT_EQ(dos_rdlg_parse_purchase(c.text.data(), c.text.size() + 1, &p), c.armed) << c.text;
    EXPECT_EQ(p.armed, c.armed) << c.text;
    EXPECT_STREQ(p.name, c.name) << c.text;
    EXPECT_STREQ(p.first, c.first) << c.text;
    EXPECT_STREQ(p.second, c.second) << c.text;
    EXPECT_EQ(p.form, c.form) << c.text;
  }
  // A name of 47 characters is taken, one of 48 is not.
  for (size_t n : {47u, 48u}) {
    // Here the length leaves out the zero byte, which is enough because the "_" after the second
    // return already lies inside it.
    const std::string t = "We can buy " + std::string(n, 'n') + ": $60\rT: $2\r_";
    DosRdlgPurchase p{};
    EXPECT_EQ(dos_rdlg_parse_purchase(t.data(), t.size(), &p), n == 47 ? 1 : 0) << n;
  }
}

// Four records are the limit. Creating d[0] twice uses one slot, d[1] to d[3] fill the other
// three, and the fifth dialog finds none: it gets no record, and problem 21 goes up by one.
TEST_F(DosRdlgTest, ASecondDialogForAHandleReplacesTheFirstAndAFifthIsCounted) {
  const uint16_t d[5] = {dialog(), dialog(), dialog(), dialog(), dialog()};
  event(kWinEvDialogCreated, d[0], 131);
  event(kWinEvDialogCreated, d[0], 137);
  ASSERT_NE(record(d[0]), nullptr);
  EXPECT_EQ(record(d[0])->kind, kDosRdlgTextEntry);
  EXPECT_EQ(s().counters.creates, 2u);
  int32_t used = 0;
  // A kind of 0 marks a free slot, so this counts the records in use: one, although two creations
  // were counted.
  for (const DosReplicaDialog& r : s().records) used += r.kind != 0;
  EXPECT_EQ(used, 1);

  for (int32_t i = 1; i < 4; ++i) event(kWinEvDialogCreated, d[i], 140);
  const uint32_t full = problem(21);
  event(kWinEvDialogCreated, d[4], 141);
  EXPECT_EQ(record(d[4]), nullptr);
  EXPECT_EQ(problem(21), full + 1);
  // Frees slot 2, the one d[2] took, so the next creation must land at index 2 and not behind the
  // others.
  event(kWinEvHidden, d[2]);
  EXPECT_EQ(record(d[2]), nullptr) << "hidden ends it too";
  event(kWinEvDialogCreated, d[4], 141);
  ASSERT_NE(record(d[4]), nullptr);
  EXPECT_EQ(record(d[4]) - s().records, 2) << "the first free slot";
  EXPECT_EQ(record(d[4])->owner, -1);
}

// Follows the build counter through a list's life: nothing on creation, 1 on the first show, still
// 1 after a second show and after list box events 4 and 5, then 2 after event 1 and 3 after a text
// event on the dialog.
TEST_F(DosRdlgTest, SelectionAndTopChangesDoNotRebuildAListReplicaAnInsertionDoes) {
  const uint16_t d = dialog();
  list(d, 103, 5);
  event(kWinEvDialogCreated, d, 131);
  ASSERT_NE(record(d), nullptr);
  EXPECT_EQ(s().counters.builds, 0u) << "not before it shows";
  event(kWinEvShown, d);
  EXPECT_EQ(s().counters.shows, 1u);
  EXPECT_EQ(s().counters.builds, 1u);
  EXPECT_EQ(record(d)->built, 1);
  EXPECT_EQ(record(d)->rows, 5);
  EXPECT_NE(dos_preskin_box_of(engine, d), nullptr);
  event(kWinEvShown, d);
  EXPECT_EQ(s().counters.shows, 1u) << "only the first show";
  // List box events carry the handle of the list box and not of the dialog, so the module has to
  // find the replica through this field.
  const uint16_t l = record(d)->list_control;
  event(kWinEvListBox, l, 0, 4);
  event(kWinEvListBox, l, 0, 5);
  EXPECT_EQ(s().counters.builds, 1u);
  event(kWinEvListBox, l, 0, 1);
  EXPECT_EQ(s().counters.builds, 2u);
  event(kWinEvText, d);
  EXPECT_EQ(s().counters.builds, 3u);
  // The replica's box must go with its window, or a picture of the dialog would stay on the screen
  // after the dialog closed.
  event(kWinEvDestroyed, d);
  EXPECT_EQ(dos_preskin_box_of(engine, d), nullptr);
}

// A production list is split into pages when three things hold: it has at least 30 items, the word
// at 0x12D84300 equals the owner given by call 144, and bit 0x10 of the city's status byte is
// clear. The cases fail these one at a time, and an unsplit list shows all its items.
TEST_F(DosRdlgTest, ProductionPagesOnlyForTheHumansCityFromThirtyItems) {
  struct Case {
    int32_t items;
    uint16_t human;
    uint8_t status;
    uint8_t page;
    int16_t rows;
  };
  // Three wonders lead the list: the first page holds them and the switch row.
  const Case cases[] = {{29, 3, 0, 0, 29}, {30, 3, 0, 1, 4}, {30, 3, 0x10, 0, 30}, {30, 2, 0, 0, 30}, {40, 3, 0, 1, 4}};
  // City 5's row starts 28 * 5 = 140 bytes into the table. Its byte 22 is set to 2 and "Rome" is
  // written 64 bytes into a second table; the title read back below, "Make in Rome?", ties the two
  // together.
  vm_write8(vm_far_add(0x142054FC, 28 * 5 + 22), 2);
  vm_write_bytes(0x12D804DA + 64, "Rome", 5);
  for (const Case& c : cases) {
    vm_write16(0x12D84300, c.human);
    vm_write8(vm_far_add(0x142054FC, 28 * 5 + 6), c.status);
    // The call names the owner (3) and the city (5) before the dialog exists. The record picks
    // both up, and the title and the paging test depend on them.
    call(144, 0, {3, 5});
    const uint16_t d = dialog();
    const uint16_t l = create("LISTBOX", "", kDosInChild, 10, 10, 200, 150, d, 104);
    for (int32_t i = 0; i < c.items; ++i)
      SendMessage(l, kW16LbAddString, 0, far_string((i < 3 ? "W:Wonder " : "Item ") + std::to_string(i)));
    event(kWinEvDialogCreated, d, 140);
    event(kWinEvShown, d);
    DosReplicaDialog* r = record(d);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->owner, 3);
    EXPECT_EQ(r->city, 5);
    EXPECT_EQ(r->total, c.items);
    // Counts the items at the head of the list that carry the "W:" mark. With paging on, the first
    // page is these three and the switch row, so it has 4 rows for 30 items and for 40.
    EXPECT_EQ(r->lead, 3);
    EXPECT_EQ(r->page, c.page) << c.items << " " << int{c.status};
    EXPECT_EQ(r->rows, c.rows) << c.items << " " << int{c.status};
    const DosMenuRecord& m = dos_preskin_box_of(engine, d)->content;
    EXPECT_STREQ(m.lines[0], "Make in Rome?");
    EXPECT_EQ(m.font, 2) << "twenty items or more";
    EXPECT_EQ(m.help_label, 1);
    EXPECT_EQ(m.x, 80);
    if (c.page != 0) {
      // A row's value is normally the index of its list item. The switch row has the value -2
      // instead, so choosing it cannot be taken for choosing an item.
      EXPECT_EQ(r->row_values[3], -2);
      EXPECT_STREQ(dos_menu_item_text(&m, 3), " More");
      // Sets the page by hand and marks the record dirty; the text event that follows makes the
      // module rebuild it.
      r->page = 2;  // the page switch
      r->dirty = 1;
      event(kWinEvText, d);
      // For 30 items, 27 are left after the three wonders, which makes 28 rows with the switch.
      // For 40 items, 37 are left but 30 are shown, which makes 31 rows.
      EXPECT_EQ(r->rows, std::min(c.items - 3, 30) + 1) << "at most 30 items and the switch";
      EXPECT_EQ(r->row_values[0], 3);
      EXPECT_STREQ(dos_menu_item_text(&m, r->rows - 1), " Back");
    }
    event(kWinEvDestroyed, d);
  }
}

// Checks what a parsed purchase text becomes: a title, the name with its price and the treasury,
// and below them either two choices or a closing line.
TEST_F(DosRdlgTest, APurchaseQuestionsLinesAndChoices) {
  for (const char* form : {"_", "x"}) {
    const uint16_t d = dialog();
    show_text(kFromProcessCity, std::string("We can buy Temple: $60\rTreasury: $250\r") + form);
    event(kWinEvDialogCreated, d, 136);
    event(kWinEvShown, d);
    const DosReplicaDialog* r = record(d);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->built, 1);
    const DosMenuRecord& m = dos_preskin_box_of(engine, d)->content;
    ASSERT_GE(m.line_count, 3);
    EXPECT_STREQ(m.lines[0], "Buy?");
    EXPECT_STREQ(m.lines[1], "Temple for $60");
    EXPECT_STREQ(m.lines[2], "Gold $250");
    if (form[0] == '_') {
      EXPECT_EQ(r->rows, 2);
      ASSERT_EQ(m.item_count, 2);
      EXPECT_STREQ(dos_menu_item_text(&m, 0), " Yes");
      // The row values are answers and not positions: Yes stands first with the value 1, No second
      // with the value 0.
      EXPECT_EQ(r->row_values[0], 1);
      EXPECT_EQ(r->row_values[1], 0);
      EXPECT_EQ(m.selected, 0);
    } else {
      EXPECT_EQ(r->rows, 0);
      // Without choices nothing can be selected, so the selection is -1 and not the first row.
      EXPECT_EQ(r->selected, -1);
      EXPECT_EQ(m.item_count, 0);
      EXPECT_STREQ(m.lines[3], "Short.");
    }
    event(kWinEvDestroyed, d);
  }
}

TEST_F(DosRdlgTest, AListShowsTheRowsAroundItsSelection) {
  const uint16_t d = dialog();
  list(d, 103, 60);
  event(kWinEvDialogCreated, d, 131);
  // Set between creation and show, because the rows are picked when the first show builds the
  // replica.
  record(d)->selected = 40;
  event(kWinEvShown, d);
  const DosReplicaDialog* r = record(d);
  // A font 9 pixels high is counted as 8 per row. With 8-pixel rows, 192 / 8 = 24 rows fit, the
  // top is 40 - 24 + 1 = 17, and item 40 ends up in the last row, number 23.
  const int32_t h = dos_font_height(1) == 9 ? 8 : dos_font_height(1);
  ASSERT_GT(h, 0);
  const int32_t rows = std::min(192 / h, 31);
  EXPECT_EQ(r->rows, rows);
  EXPECT_EQ(r->top, 40 - rows + 1);
  EXPECT_EQ(r->row_values[rows - 1], 40);
  // The box counts its selection from the first row shown, while the record's selected field
  // counts from the start of the list.
  EXPECT_EQ(dos_preskin_box_of(engine, d)->content.selected, rows - 1);
}

// A text entry shows a window of cells onto the text, which scrolls so that the caret's cell stays
// in view. The caret sits after the last character, so a text of n characters needs n + 1 cells to
// be seen whole.
TEST_F(DosRdlgTest, ATextEntryShowsItsCellsAndTheCaretOnTheBlankAfterTheText) {
  struct Case {
    std::string text;
    uint16_t limit;
    int16_t cells;
    int16_t first;
  };
  // Twenty characters get 18 cells, so the first one shown is 20 - 18 + 1 = 3. Eleven characters
  // get 12 cells even with a limit of 11, because the caret needs the blank; a limit of 8 gives 8
  // cells, and a short text without a limit gets 12.
  const Case cases[] = {{std::string(20, 'a'), 0, 18, 3}, {"abc", 8, 8, 0}, {"abc", 0, 12, 0}, {std::string(11, 'b'), 11, 12, 0}};
  for (const Case& c : cases) {
    const uint16_t d = dialog();
    const uint16_t edit = create("EDIT", c.text, kDosInChild, 10, 10, 200, 20, d, 103);
    if (c.limit != 0) SendMessage(edit, kW16EmLimitText, c.limit, 0);
    // In the 16-bit message the low word is the start of the selection and the high word its end.
    // Both are the text's length, so nothing is marked and the caret stands at the end: "abc"
    // gives 0x00030003.
    SendMessage(edit, kW16EmSetSel, 0, static_cast<uint32_t>(c.text.size()) << 16 | c.text.size());
    event(kWinEvDialogCreated, d, 137);
    event(kWinEvShown, d);
    const DosReplicaDialog* r = record(d);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->built, 1) << c.text;
    EXPECT_EQ(r->edit.length, static_cast<int16_t>(c.text.size()));
    EXPECT_EQ(r->edit.visible, c.cells) << c.text << " limit " << c.limit;
    EXPECT_EQ(r->edit.caret, r->edit.length);
    EXPECT_EQ(r->edit.first, c.first) << c.text;
    // The caret's cell is the blank after the last character shown.
    const int32_t w = dos_glyph_width(1, 'a');
    EXPECT_EQ(r->caret_x, 90 + (r->edit.length - r->edit.first) * w) << c.text;
    EXPECT_EQ(r->caret_w, dos_glyph_width(1, ' '));
    EXPECT_EQ(r->surface.width, 161);
    EXPECT_EQ(r->surface.height, 33);
    EXPECT_EQ(r->layer, 2) << "over the dialog's window";
    EXPECT_EQ(dos_surface_get_pixel(&r->surface, 0, 0), 11) << "the frame";
    EXPECT_EQ(dos_surface_get_pixel(&r->surface, 1, 1), 15) << "the fill";
    if (c.limit == 8) dos_expect_golden(dos_draw_test_picture(&r->surface).data(), 161, 33, "rdlg_text_entry.png");
    event(kWinEvDestroyed, d);
  }
}

// A focus event names the window that gains the focus, here one without a replica, so the module
// cannot find the text entry by the event's handle and has to rebuild the ones that are shown. A
// move changes nothing in the picture and must not cost a build.
TEST_F(DosRdlgTest, AFocusChangeRebuildsEveryShownTextEntry) {
  const uint16_t d = dialog();
  create("EDIT", "Rome", kDosInChild, 10, 10, 200, 20, d, 103);
  event(kWinEvDialogCreated, d, 137);
  event(kWinEvShown, d);
  ASSERT_EQ(s().counters.builds, 1u);
  const uint16_t other = dialog();
  event(kWinEvFocus, other);
  EXPECT_EQ(s().counters.builds, 2u);
  event(kWinEvMoved, d);
  EXPECT_EQ(s().counters.builds, 2u);
}

// A stack replica gets its units from call 187, which names the nation, the first unit and the
// unit woken; the rest are found by following the links from unit to unit. The height is 16 per
// row plus 8, so 12 rows give 200 and one row gives 24.
TEST_F(DosRdlgTest, AStackListsAtMostTwelveUnitsAndOneUnitsBoxIs24High) {
  constexpr FarPtr kUnits = 0x142062FC;
  const auto unit = [&](int32_t nation, int32_t slot, uint8_t type, uint8_t next, uint8_t status = 0) {
    // A nation takes 1536 bytes and a unit 12: slot 10 of nation 2 lies 3072 + 120 = 3192 bytes
    // in. Byte 0 holds the status, byte 3 the type and byte 10 the next slot; byte 11 is 255 here,
    // and the home then reads "NONE".
    const FarPtr at = vm_far_add(kUnits, 1536 * nation + 12 * slot);
    for (uint32_t i = 0; i < 12; ++i) vm_write8(vm_far_add(at, i), 0);
    vm_write8(at, status);
    vm_write8(vm_far_add(at, 3), type);
    vm_write8(vm_far_add(at, 10), next);
    vm_write8(vm_far_add(at, 11), 255);
  };
  // Fifteen units in a ring: slot 24 points back to slot 10, so the walk meets no end mark and
  // must stop at its limit of 12. The single unit after it ends its chain with 0xFF and has status
  // bit 0x20, which shows as a veteran.
  for (int32_t i = 0; i < 15; ++i) unit(2, 10 + i, 1, static_cast<uint8_t>(i == 14 ? 10 : 11 + i));
  unit(1, 4, 2, 0xFF, 0x20);
  struct Case {
    uint16_t nation, first;
    int16_t rows;
    int32_t height;
  };
  for (const Case& c : {Case{2, 10, 12, 200}, Case{1, 4, 1, 24}}) {
    const uint16_t d = dialog();
    event(kWinEvDialogCreated, d, 141);
    event(kWinEvShown, d);
    call(187, 0x11C0334F, {c.nation, c.first, 7});
    const DosReplicaDialog* r = record(d);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(s().stack_woken, 7);
    EXPECT_EQ(r->unit_count, c.rows);
    ASSERT_EQ(r->built, 1);
    EXPECT_EQ(r->surface.height, c.height);
    EXPECT_EQ(r->surface.width, 123);
    EXPECT_EQ(r->box_y, 96 - 8 * c.rows);
    EXPECT_EQ(r->units[0].unit, c.first);
    EXPECT_STREQ(r->units[0].home, "NONE");
    dos_expect_golden(dos_draw_test_picture(&r->surface).data(), r->surface.width, r->surface.height,
                      "rdlg_stack_" + std::to_string(c.rows) + ".png");
    if (c.nation == 1) {
      EXPECT_EQ(r->units[0].veteran, 1);
      EXPECT_NE(std::strstr(r->units[0].name, " V"), nullptr);
    }
    event(kWinEvDestroyed, d);
  }
  EXPECT_EQ(s().counters.wakes, 2u);
}

// Units of a nation in the game's table, each pointing to the next.
void rdlg_test_unit(int32_t nation, int32_t slot, uint8_t type, uint8_t next, uint8_t status = 0) {
  const FarPtr at = vm_far_add(0x142062FC, 1536 * nation + 12 * slot);
  for (uint32_t i = 0; i < 12; ++i) vm_write8(vm_far_add(at, i), 0);
  vm_write8(at, status);
  vm_write8(vm_far_add(at, 3), type);
  vm_write8(vm_far_add(at, 10), next);
  vm_write8(vm_far_add(at, 11), 255);
}

// One recorded call of the draw hook. The clip is copied because the hook gets it by pointer; the
// surface is kept as a pointer, since the test only compares its address.
struct RdlgHookCall {
  int32_t nation, unit, x, y;
  DosSurface* surface;
  Rect clip;
};
// Global because the hook is handed no pointer of the caller's own through which to reach the
// test. The test clears it before use.
std::vector<RdlgHookCall> g_rdlg_hook_calls;
void rdlg_test_hook(int32_t nation, int32_t unit, DosSurface* surface, int32_t x, int32_t y, const Rect* clip) {
  g_rdlg_hook_calls.push_back({nation, unit, x, y, surface, *clip});
}

std::vector<std::pair<int32_t, int32_t>> g_rdlg_pictures;
const uint8_t* rdlg_test_text(int32_t table, uint32_t entry, uint32_t* length) {
  static const char kHomeless[] = "Homeless\nsecond line", kVeteran[] = "*";
  // Only entry 0 of tables 63 and 89 has a text; another entry gives null and a length of 0. The
  // length does not count the closing zero, and the line break lets the test see that just the
  // first line is used.
  const char* t = table == 63 && entry == 0 ? kHomeless : table == 89 && entry == 0 ? kVeteran : nullptr;
  *length = t != nullptr ? static_cast<uint32_t>(std::strlen(t)) : 0;
  return reinterpret_cast<const uint8_t*>(t);
}
const uint8_t* rdlg_test_table(int32_t table, uint32_t* size) {
  static uint8_t rows[34 * 3] = {};
  // Row 2 of 34-byte rows starts at byte 68. The 21 characters are copied without a closing zero;
  // the rest of the row is already zero because the array is static.
  std::memcpy(rows + 34 * 2, "Twelve chars and more", 21);
  *size = table == 91 ? sizeof rows : 0;
  return table == 91 ? rows : nullptr;
}
const DosPiece* rdlg_test_picture(DosEngine*, int32_t kind, int32_t index) {
  // Notes what was asked for and then gives no picture, so the test also shows that a stack is
  // built without one.
  g_rdlg_pictures.emplace_back(kind, index);
  return nullptr;
}

// With a hook set, the module calls it once per unit with places counted from the box's own
// corner. The three rows lie at y 5, 21 and 37, and the clip is the whole surface, 123 by 16 * 3 +
// 8 = 56.
TEST_F(DosRdlgTest, TheStacksPicturesGoThroughTheDrawHookInTheBoxsOwnCoordinates) {
  for (int32_t i = 0; i < 3; ++i) rdlg_test_unit(3, 20 + i, 2, static_cast<uint8_t>(i == 2 ? 0xFF : 21 + i));
  g_rdlg_hook_calls.clear();
  dos_rdlg_set_draw_hook(engine, rdlg_test_hook);
  dos_rdlg_reset(engine);  // the hook stays
  const uint16_t d = dialog();
  event(kWinEvDialogCreated, d, 141);
  event(kWinEvShown, d);
  call(187, 0x11C0334F, {3, 20, 0});
  DosReplicaDialog* r = record(d);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->built, 1);
  ASSERT_EQ(g_rdlg_hook_calls.size(), 3u);
  for (int32_t i = 0; i < 3; ++i) {
    const RdlgHookCall& c = g_rdlg_hook_calls[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(c.nation, 3);
    EXPECT_EQ(c.unit, 20 + i);
    EXPECT_EQ(c.surface, &r->surface);
    EXPECT_EQ(c.x, 6) << "106 less the box's left";
    EXPECT_EQ(c.y, 16 * i + 5) << "the row's y less the box's top";
    EXPECT_EQ(c.clip.x0, 0);
    EXPECT_EQ(c.clip.y0, 0);
    EXPECT_EQ(c.clip.x1, 123);
    EXPECT_EQ(c.clip.y1, 56);
  }
  event(kWinEvDestroyed, d);
  // A reset keeps the hook, as this test relies on above, so it has to be taken out by name.
  dos_rdlg_set_draw_hook(engine, nullptr);
}

TEST_F(DosRdlgTest, TheProvidersGiveTheStacksTextsTablesAndPicturesAndNullPutsTheDefaultsBack) {
  rdlg_test_unit(1, 4, 2, 0xFF, 0x20);
  // Puts up a new stack each time, since the texts are read while it is built, and copies its
  // first row before the window goes, because the record ends with it. Without a record it returns
  // an empty row.
  const auto stack = [&]() {
    const uint16_t d = dialog();
    event(kWinEvDialogCreated, d, 141);
    event(kWinEvShown, d);
    call(187, 0, {1, 4});
    const DosReplicaDialog* r = record(d);
    const DosStackRow row = r != nullptr ? r->units[0] : DosStackRow{};
    event(kWinEvDestroyed, d);
    return row;
  };
  const DosStackRow plain = stack();
  EXPECT_STREQ(plain.home, "NONE") << "the data set's own text";
  g_rdlg_pictures.clear();
  const DosRdlgProviders ours{rdlg_test_text, rdlg_test_table, rdlg_test_picture};
  dos_rdlg_set_providers(engine, &ours);
  const DosStackRow provided = stack();
  EXPECT_STREQ(provided.home, "Homeless") << "the first line of the provided text";
  EXPECT_STREQ(provided.name, "Twelve chars*") << "12 characters of type 2's row and the veteran mark";
  ASSERT_EQ(g_rdlg_pictures.size(), 1u);
  // The index asked for is 32 for each nation, plus 64, plus the type: nation 1 and type 2 give
  // 98.
  EXPECT_EQ(g_rdlg_pictures[0], std::make_pair(10, 1 * 32 + 64 + 2));
  const DosRdlgProviders text_only{rdlg_test_text, nullptr, nullptr};
  dos_rdlg_set_providers(engine, &text_only);
  const DosStackRow mixed = stack();
  EXPECT_STREQ(mixed.home, "Homeless");
  EXPECT_STREQ(plain.name, "Kukuni V");
  // The providers fall back one by one: the name is the default table's, as in "Kukuni V", and the
  // mark after it comes from the provided text. The picture count staying at 1 shows that the
  // earlier picture routine is no longer called.
  EXPECT_STREQ(mixed.name, "Kukuni*") << "a null table routine is the default, the text routine ours";
  EXPECT_EQ(g_rdlg_pictures.size(), 1u);
  dos_rdlg_set_providers(engine, nullptr);
  EXPECT_STREQ(stack().home, "NONE");
}

// Runs the note once at normal size and once with the front screen doubled. Three lines give 6 * 3
// + 11 = 29 rows; the doubled screen draws a surface of twice the size, and both come out as 418
// by 58 on the host.
TEST_F(DosRdlgTest, AThreeLineNoteIs29High) {
  for (int32_t twice : {0, 1}) {
    dos_frame_ready(engine);
    dos_screen_set_double(dos_front_screen(engine), twice);
    const uint16_t d = dialog();
    call(106, kFromAdvice);
    event(kWinEvDialogCreated, d, 135);
    event(kWinEvShown, d);
    // Showing the note does not build it. Its words arrive later, when call 43 finds them in the
    // game's buffer at 0x12D824FA.
    EXPECT_EQ(record(d)->built, 0) << "no text yet";
    vm_write_bytes(0x12D824FA, "One\r\nTwo\rThree", 15);
    call(43, 0);
    const DosReplicaDialog* r = record(d);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->built, 1);
    // A return with a line feed and a lone return both become a single line break, so the first
    // does not leave an empty line.
    EXPECT_STREQ(s().note_text, "One\nTwo\nThree");
    EXPECT_EQ(r->surface.height, 29 * (twice + 1));
    EXPECT_EQ(r->surface.width, 209 * (twice + 1));
    EXPECT_EQ(dos_surface_get_pixel(&r->surface, 0, 0), twice ? 22 : 10) << "the advice frame";
    dos_expect_golden(dos_draw_test_picture(&r->surface).data(), r->surface.width, r->surface.height,
                      twice ? "rdlg_note_pc98.png" : "rdlg_note.png");
    EXPECT_EQ(s().counters.notes, static_cast<uint32_t>(twice + 1));
    EXPECT_EQ(s().counters.note_w, 418) << "host pixels either way";
    EXPECT_EQ(s().counters.note_h, 58);
    Rect boxes[8];
    const int32_t n = dos_preskin_boxes_flags(engine, boxes, nullptr, 8);
    ASSERT_GE(n, 1);
    EXPECT_EQ(boxes[n - 1].x0, r->host_x) << "the note among the boxes on the host frame";
    EXPECT_EQ(boxes[n - 1].y1 - boxes[n - 1].y0, 58);
    EXPECT_EQ(s().counters.note_paired, 0u);
    event(kWinEvDestroyed, d);
    dos_screen_set_double(dos_front_screen(engine), 0);
  }
}

// The game's own sentence, longer than a line of the box: every word lands inside the box, in as
// many rows as the box was made for, and nothing is drawn past the surface.
TEST_F(DosRdlgTest, ALongGameMessageWrapsInsideTheNoteBox) {
  const std::string words = "Advice FIRSTCITY: the first turns of a new world are the ones that count.";
  // Taken before the note is built, because the check below is on the change and not on the
  // counter's own value.
  const uint32_t oob = dos_data_counter(kDosNoteOob);
  const uint16_t d = dialog();
  call(106, kFromAdvice);
  event(kWinEvDialogCreated, d, 135);
  event(kWinEvShown, d);
  vm_write_bytes(0x12D824FA, words.c_str(), static_cast<uint32_t>(words.size() + 1));
  call(43, 0);
  const DosReplicaDialog* r = record(d);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->built, 1);
  const int32_t lines = dos_rdlg_note_lines(words.c_str(), words.size());
  EXPECT_EQ(lines, 3) << "wrapped at the box's width, not past it";
  EXPECT_EQ(r->surface.height, 6 * lines + 11);
  EXPECT_EQ(dos_data_counter(kDosNoteOob), oob) << "a pixel of the text fell outside the note";
  // The text's ink (colour 15) stays left of the box's right edge, less its margin, in every row.
  int32_t rightmost = -1;
  for (int32_t y = 9; y < r->surface.height - 1; ++y)
    for (int32_t x = 0; x < r->surface.width; ++x)
      if (dos_surface_get_pixel(&r->surface, x, y) == 15) rightmost = std::max(rightmost, x);
  // Guards the next check: if no text had been drawn, rightmost would still be -1 and would pass
  // as being left of the edge.
  EXPECT_GT(rightmost, 100);
  EXPECT_LE(rightmost, 264 - 56 - 8);
  event(kWinEvDestroyed, d);
}

// Call 191 names a tag and a key between the show and the words. When the key is a topic of
// ERROR.TXT, the note shows that topic instead of the game's words and is counted as paired. The
// key comes without the star that the topic's heading has in the file.
TEST_F(DosRdlgTest, ANoteWithAKeyedDosTextIsPairedAndTakesTheTopicsLines) {
  ASSERT_EQ(vm_define_selector(0x13C8, kDescScratch, nullptr, 0, 0x100), 0);  // g_textSubstParams
  vm_write_bytes(0x13C80000 + 32, "Cairo", 6);
  struct Case {
    const char* key;
    const char* starts;
    int32_t lines;
  };
  // The topic's own line count, even where a line runs wider than the note.
  const Case cases[] = {{"TOPIC1", "Line 0 of topic 1.", 3}, {"WIDE", "wwwwwwww", 1}};
  uint32_t notes = 0;
  for (const Case& c : cases) {
    const uint16_t d = dialog();
    call(106, kFromError);
    event(kWinEvDialogCreated, d, 135);
    event(kWinEvShown, d);
    const FarPtr tag = far_string("ERR"), key = far_string(c.key);
    // Two far pointers make four words, tag before key, each with its offset before its selector.
    call(191, 0, {static_cast<uint16_t>(tag & 0xFFFF), static_cast<uint16_t>(tag >> 16),
                  static_cast<uint16_t>(key & 0xFFFF), static_cast<uint16_t>(key >> 16)});
    vm_write_bytes(0x12D824FA, "The game's own words", 21);
    call(43, 0);
    const DosReplicaDialog* r = record(d);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->built, 1);
    EXPECT_EQ(std::string(s().note_text).rfind(c.starts, 0), 0u) << s().note_text;
    // Three topic lines give 29 rows and the single wide one gives 6 + 11 = 17.
    EXPECT_EQ(r->surface.height, 6 * c.lines + 11) << c.key;
    EXPECT_EQ(dos_surface_get_pixel(&r->surface, 0, 0), 12) << "the error frame";
    EXPECT_EQ(s().counters.notes, ++notes);
    EXPECT_EQ(s().counters.note_paired, notes);
    event(kWinEvDestroyed, d);
  }
  // Sixty such letters alone would wrap to more than one line, so the 17 rows above can only come
  // from the topic's own line count.
  EXPECT_GT(dos_rdlg_note_lines(std::string(60, 'w').c_str(), 60), 1) << "wider than the note";
}

// ---- input

// The game's list font (g_qorFonts + 32): an 8-pixel font of our own, out of the font table again after.
class ListFont {
 public:
  ListFont() {
    // Static, so the font's bytes stay in place however long the font table refers to them.
    static const std::vector<uint8_t> fnt = fnt_build(FntDesc{});
    w16_add_font_image(fnt.data(), static_cast<uint32_t>(fnt.size()), 0);
    W16GdiObject* object = nullptr;
    handle_ = w16_gdi_alloc(kW16ObjFont, &object);
    // The font just added is the last in the table, so its index is the count less one. The handle
    // is then written to the word where the game keeps its list font.
    if (object != nullptr) object->font.font_index = w16_font_count() - 1;
    vm_write16(0x142054A4, handle_);
  }
  ~ListFont() {
    w16_gdi_free(handle_);
    w16_font_start();
  }
  int32_t height() const {
    CoreFontInfo font{};
    return core_font_info(handle_, &font) ? font.height : 0;
  }

 private:
  uint16_t handle_ = 0;
};

// Adds ready-made replicas and two ways to send input, by key and by press, each returning the
// module's answer. The answer's type tells what happened and its value names the row, item or
// choice.
class DosRdlgInput : public DosRdlgTest {
 protected:
  void SetUp() override {
    DosRdlgTest::SetUp();
    ASSERT_EQ(vm_define_selector(0x13B8, kDescScratch, nullptr, 0, 0x100), 0);
  }
  // A shown replica of the template over an active dialog whose list has the items (the first
  // `wonders` of them carry the production marker).
  DosReplicaDialog* replica(uint16_t template_id, int32_t items, int32_t wonders = 0, uint16_t list_id = 0) {
    const uint16_t d = dialog();
    if (items > 0) {
      // With no items there is no list box at all, which is what a purchase question needs.
      const uint16_t l = create("LISTBOX", "", kDosInChild, 10, 10, 200, 150, d, list_id);
      for (int32_t i = 0; i < items; ++i)
        SendMessage(l, kW16LbAddString, 0, far_string((i < wonders ? "W:" : "") + std::string(1, 'a' + i % 26)));
    }
    // The dialog is made the active window before its events, so that the replica already belongs
    // to the active dialog when the input arrives.
    w16_activate_window(d);
    event(kWinEvDialogCreated, d, template_id);
    event(kWinEvShown, d);
    DosReplicaDialog* r = record(d);
    EXPECT_NE(r, nullptr);
    EXPECT_EQ(r != nullptr ? r->built : 0, 1);
    return r;
  }
  DosDialogAnswer key(const DosReplicaDialog* r, int32_t vk, uint16_t chars = 0, int32_t alt = 0) {
    DosDialogAnswer a{};
    // A value no test expects, so that a type of 0 can only have been written by the module as its
    // "no answer".
    a.type = 99;
    dos_rdlg_char(engine, r->layer, vk, chars, alt, &a);
    return a;
  }
  DosDialogAnswer press(const DosReplicaDialog* r, int32_t dos_x, int32_t dos_y, int32_t right = 0) {
    int32_t x = dos_x, y = dos_y;
    // The tests give places in DOS pixels. On layer 2 the module expects host pixels, two for each
    // DOS pixel from the box's corner: 50 to the right of box_x becomes host_x + 100. On layer 1
    // they pass unchanged.
    if (r->layer == 2) {
      x = r->host_x + 2 * (dos_x - r->box_x);
      y = r->host_y + 2 * (dos_y - r->box_y);
    }
    DosDialogAnswer a{};
    dos_rdlg_press(engine, r->layer, right, x, y, &a);
    return a;
  }
};

// Goes through both pages by keyboard. Eleven marked items and the switch make 12 rows; the second
// page holds the other 29 items and starts at item 11, so its answers are the row plus 11.
TEST_F(DosRdlgInput, KeysOnAProductionReplica) {
  vm_write16(0x12D84300, 3);
  vm_write8(vm_far_add(0x142054FC, 28 * 5 + 6), 0);
  call(144, 0, {3, 5});
  DosReplicaDialog* r = replica(140, 40, 11, 104);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->rows, 12);
  for (int32_t i = 0; i < 20; ++i) key(r, 40);
  EXPECT_EQ(r->selected, 11) << "Down stops at the last row";
  key(r, 38);
  EXPECT_EQ(r->selected, 10);
  DosDialogAnswer a = key(r, 72, 0, 1);
  EXPECT_EQ(a.type, 2) << "Alt+H";
  EXPECT_EQ(a.value, 10);
  EXPECT_EQ(a.handle, r->handle);
  a = key(r, 13, 0, 1);
  EXPECT_EQ(a.type, 0) << "Alt with another key";
  key(r, 40);
  a = key(r, 13);
  EXPECT_EQ(a.type, 0) << "the page switch answers nothing";
  // Enter on the switch row turns the page inside the replica and puts the selection back on row
  // 0; the game hears nothing of it.
  EXPECT_EQ(r->page, 2);
  EXPECT_EQ(s().counters.pages, 1u);
  EXPECT_EQ(r->selected, 0);
  a = key(r, 32);
  EXPECT_EQ(a.type, 1);
  EXPECT_EQ(a.value, 11) << "the first item of the second page";
  a = key(r, 27);
  EXPECT_EQ(a.type, 8);
  EXPECT_EQ(s().counters.escapes, 1u);
  // Every key sent is counted, whether it is answered or not: the 20 Downs, then Up, Alt+H,
  // Alt+Enter, Down, Enter, Space and Escape.
  EXPECT_EQ(s().counters.keys, 27u);
  // A chosen row.
  dos_rdlg_key(engine, r->handle, 2, 0, &a);
  EXPECT_EQ(a.type, 1);
  // Row 2 of the second page is item 11 + 2 = 13.
  EXPECT_EQ(a.value, 13);
  EXPECT_EQ(r->selected, 2);
  dos_rdlg_key(engine, r->handle, 40, 0, &a);
  EXPECT_EQ(a.type, 8) << "past the rows";
  EXPECT_EQ(s().counters.choices, 2u);
}

// The selection here is an item and the view scrolls to follow it: 50 Downs stop at item 39 with
// the top at 40 - rows. The items are lettered a to z and over again, so "a" stands at 0 and 26.
TEST_F(DosRdlgInput, KeysOnAListReplicaScrollToTheLastItemAndLettersDoNotWrap) {
  DosReplicaDialog* r = replica(131, 40, 0, 103);
  ASSERT_NE(r, nullptr);
  const int32_t rows = r->rows;
  ASSERT_LT(rows, 40);
  for (int32_t i = 0; i < 50; ++i) key(r, 40);
  EXPECT_EQ(r->selected, 39);
  EXPECT_EQ(r->top, 40 - rows);
  DosDialogAnswer a = key(r, 13);
  EXPECT_EQ(a.type, 1);
  EXPECT_EQ(a.value, 39);
  // Both items that start with "a" lie above the selection at 39, so a search that runs only
  // downwards finds nothing and leaves it.
  key(r, 'A', 0x8000 | 'a');
  EXPECT_EQ(r->selected, 39) << "no wrap to the top";
  for (int32_t i = 0; i < 39; ++i) key(r, 38);
  EXPECT_EQ(r->selected, 0);
  EXPECT_EQ(r->top, 0);
  key(r, 'C', 0x8000 | 'C');
  EXPECT_EQ(r->selected, 2) << "either case";
  // A press off the rows clears the selection, scrolls to the top and answers 7.
  for (int32_t i = 0; i < 30; ++i) key(r, 40);
  a = press(r, 0, 199);
  EXPECT_EQ(a.type, 7);
  EXPECT_EQ(r->selected, -1);
  EXPECT_EQ(r->top, 0);
}

// Escape answers No and Enter the selected first choice, Yes. In the form without choices, any key
// or press closes the question with type 4.
TEST_F(DosRdlgInput, PurchaseEscapeAndAnyKeyWithoutChoices) {
  show_text(kFromProcessCity, "We can buy Temple: $60\rTreasury: $250\r_");
  DosReplicaDialog* r = replica(136, 0);
  ASSERT_NE(r, nullptr);
  DosDialogAnswer a = key(r, 27);
  EXPECT_EQ(a.type, 3);
  EXPECT_EQ(a.value, 0);
  a = key(r, 13);
  EXPECT_EQ(a.type, 3);
  EXPECT_EQ(a.value, 1) << "the first choice";
  event(kWinEvDestroyed, r->handle);
  show_text(kFromProcessCity, "We can buy Temple: $60\rTreasury: $250\rx");
  r = replica(136, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(key(r, 'Q', 0x8000 | 'q').type, 4);
  EXPECT_EQ(press(r, 0, 0).type, 4);
}

TEST_F(DosRdlgInput, PressesOnTheUnitList) {
  constexpr FarPtr kUnits = 0x142062FC;
  for (int32_t i = 0; i < 3; ++i) {
    const FarPtr at = vm_far_add(kUnits, 1536 * 2 + 12 * (20 + i));
    vm_write8(vm_far_add(at, 3), 1);
    vm_write8(vm_far_add(at, 10), static_cast<uint8_t>(i == 2 ? 0xFF : 21 + i));
    vm_write8(vm_far_add(at, 11), 255);
  }
  // This word bounds the rows that a press may answer with: at 8 the three units are all in range,
  // at 0 even the first is not.
  vm_write16(0x13B8000A, 8);
  for (uint16_t first : {uint16_t{20}, uint16_t{22}}) {
    const uint16_t d = dialog();
    w16_activate_window(d);
    event(kWinEvDialogCreated, d, 141);
    event(kWinEvShown, d);
    call(187, 0x11C0334F, {2, first, 5});
    DosReplicaDialog* r = record(d);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->built, 1);
    // The first row's place follows from the centred box: 96 - 24 + 5 = 77 for three units, 96 - 8
    // + 5 = 93 for one.
    const int32_t n = r->unit_count, row0 = 96 - 8 * n + 5;
    struct Case {
      int32_t x, y, right;
      uint8_t type;
      int16_t value;
    };
    const bool one = n == 1;
    // The cases sit on both sides of each edge: x from 101 to 219 hits and 100 and 220 miss; 15
    // lines above row0 still hits the first row and 16 misses. A hit is type 5 in a stack and 6
    // for a lone unit; a miss or the right button is type 4.
    const Case cases[] = {
        {100, row0, 0, 4, 0},          {220, row0, 0, 4, 0},
        {101, row0, 0, uint8_t(one ? 6 : 5), 0}, {219, row0 + 15, 0, uint8_t(one ? 6 : 5), 0},
        {150, row0 - 15, 0, uint8_t(one ? 6 : 5), 0}, {150, row0 - 16, 0, 4, 0},
        {150, row0, 1, 4, 0},
    };
    for (const Case& c : cases) {
      const DosDialogAnswer a = press(r, c.x, c.y, c.right);
      EXPECT_EQ(a.type, c.type) << n << " units at " << c.x << ", " << c.y;
      EXPECT_EQ(a.value, c.value) << c.x << ", " << c.y;
    }
    if (!one) {
      EXPECT_EQ(press(r, 150, row0 + 16 * 2).value, 2);
      EXPECT_EQ(press(r, 150, row0 + 16 * 3).type, 4) << "below the last row";
    }
    EXPECT_EQ(s().stack_woken, -1) << "a chosen unit forgets the woken one";
    event(kWinEvDestroyed, d);
  }
  // A row past the game's own rows: no answer, counted.
  vm_write16(0x13B8000A, 0);
  const uint16_t d = dialog();
  w16_activate_window(d);
  event(kWinEvDialogCreated, d, 141);
  event(kWinEvShown, d);
  call(187, 0, {2, 20, 0});
  // The press lands on a visible row, so only the bound of 0 can refuse it; the refusal raises
  // problem 25 by one.
  const uint32_t adapt = problem(25);
  EXPECT_EQ(press(record(d), 150, 96 - 24 + 5).type, 0);
  EXPECT_EQ(problem(25), adapt + 1);
}

// The planner sends nothing. It returns the keys and clicks that would select an item, and keeps
// the selection and top it expects in pick_selected and pick_top. The list stays at item 0 between
// the calls, so each plan starts from the same place.
TEST_F(DosRdlgInput, ThePlannerReachesAListItemByKeysAndClicks) {
  ListFont list_font;
  const int32_t h = list_font.height();
  ASSERT_GT(h, 0);
  const uint16_t d = dialog();
  const uint16_t l = create("LISTBOX", "", kDosInChild, 10, 20, 200, 10 * h, d, 103);
  for (int32_t i = 0; i < 100; ++i) SendMessage(l, kW16LbAddString, 0, far_string("Item " + std::to_string(i)));
  w16_activate_window(d);
  event(kWinEvDialogCreated, d, 131);
  event(kWinEvShown, d);
  W16WindowInfo info{};
  ASSERT_TRUE(core_window_info(l, &info));
  const int32_t x = (info.client_rect.left + info.client_rect.right) / 2, y0 = info.client_rect.top;
  // The middle of a row, so that a click is not on the border between two items.
  const auto row_y = [&](int32_t row) { return y0 + row * h + h / 2; };
  DosScriptItem steps[16];
  SendMessage(l, kW16LbSetCurSel, 0, 0);
  EXPECT_EQ(dos_rdlg_script_items(engine, 0, steps, 16), 0) << "already selected";

  // Unfocused: the last visible row first, then End, then the target.
  ASSERT_EQ(dos_rdlg_script_items(engine, 95, steps, 16), 3);
  EXPECT_EQ(steps[0].pointer, 1);
  EXPECT_EQ(steps[0].x, x);
  EXPECT_EQ(steps[0].y, row_y(9));
  EXPECT_EQ(steps[1].pointer, 0);
  EXPECT_EQ(steps[1].key, 0x23);
  EXPECT_EQ(steps[1].scan, 0x14F);
  EXPECT_EQ(steps[2].pointer, 1);
  EXPECT_EQ(steps[2].y, row_y(5)) << "item 95 with item 90 on top";
  // End puts the selection on item 99 and the last ten items in view, 90 to 99, so item 95 is in
  // row 5.
  EXPECT_EQ(s().pick_selected, 95);
  EXPECT_EQ(s().pick_top, 90);
  // The plan needs a click for the focus, End and the target. With room for two steps it is
  // refused as a whole rather than cut short.
  EXPECT_EQ(dos_rdlg_script_items(engine, 95, steps, 2), -1) << "the focusing click costs 3";
  EXPECT_EQ(s().counters.refused, 1u);
  EXPECT_EQ(dos_rdlg_script_items(engine, 100, steps, 16), -1) << "out of range";

  // Focused: End and a click; Page Down towards the middle; Home back near the start.
  SetFocus(l);
  ASSERT_EQ(dos_rdlg_script_items(engine, 95, steps, 16), 2);
  EXPECT_EQ(steps[0].key, 0x23);
  EXPECT_EQ(steps[1].y, row_y(5));
  // Pages of nine from 0: 9, 18, 27, 36, which shows 27 to 36 with 30 in it.
  ASSERT_EQ(dos_rdlg_script_items(engine, 30, steps, 16), 5);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(steps[i].scan, 0x151) << "Page Down " << i;
  EXPECT_EQ(steps[4].y, row_y(3));
  EXPECT_EQ(s().pick_selected, 30);
  EXPECT_EQ(s().pick_top, 27);
  // The four plans that succeeded count, including the one that needed no steps because the item
  // was already selected; the two refused ones do not.
  EXPECT_EQ(s().counters.picks, 4u);

  // The probe matches once the game's list shows the predicted selection and top.
  DosScriptProbe probe{};
  dos_rdlg_script_probe(engine, &probe);
  // These bits say that the list part of the probe is filled in, so the list fields below can be
  // relied on.
  EXPECT_EQ(probe.mask & 0x1C0, 0x1C0u);
  EXPECT_EQ(probe.list_up, 1);
  EXPECT_EQ(probe.list_row, 0);
  EXPECT_EQ(probe.list_unchanged, 0);
  SendMessage(l, kW16LbSetCurSel, 30, 0);
  // Sent after the selection, which may scroll the list by itself, so that the top ends at exactly
  // the 27 that was predicted.
  SendMessage(l, kW16LbSetTopIndex, 27, 0);
  dos_rdlg_script_probe(engine, &probe);
  EXPECT_EQ(probe.list_row, 30);
  EXPECT_EQ(probe.list_unchanged, 1);
  EXPECT_EQ(probe.dialog_value, -1) << "no woken unit";
  event(kWinEvDestroyed, d);
  EXPECT_EQ(s().pick_valid, 0) << "the record's list went with it";
}

// The Qorlexicon's list under the DOS index: the plan takes the list box's own geometry, one column
// for the game's list (three columns wide, without the multi-column style), pages of whole columns
// for a list with the style.
TEST_F(DosRdlgInput, ThePlannerTakesTheIndexListsGeometryFromTheListBox) {
  ListFont list_font;
  const int32_t h = list_font.height();
  ASSERT_GT(h, 0);
  struct Case {
    const char* what;
    uint32_t style;
    int32_t target;
    int32_t page_downs;
    int32_t column, row;  // where the click lands: the column (-1 the list's middle) and the row shown
    int32_t top;
  };
  const Case cases[] = {
      // Pages of nine from 0: 9, 18, 27, 36, 45, which shows 36 to 45 with 40 in it.
      {"one column", 0, 40, 5, -1, 4, 36},
      // Pages of thirty (ten rows, three columns of 100): Page Down to 30 shows 10-39, to 60 shows 40-69.
      {"three columns", kW16LbsMultiColumn, 45, 2, 0, 5, 40},
  };
  // Static, because find_listbox below takes a lambda without captures, and such a lambda can
  // still name a static variable.
  static uint16_t index_list = 0;
  for (const Case& c : cases) {
    const uint16_t d = dialog();
    index_list = create("LISTBOX", "", kDosInChild | c.style, 0, 20, 300, 10 * h, d, 7);
    // Columns of 100 in a window 300 wide make three, and ten rows in each make a page of 30
    // items.
    if (c.style & kW16LbsMultiColumn) SendMessage(index_list, kW16LbSetColumnWidth, 100, 0);
    for (int32_t i = 0; i < 100; ++i)
      SendMessage(index_list, kW16LbAddString, 0, far_string("Topic " + std::to_string(i)));
    w16_activate_window(d);
    SetFocus(index_list);
    SendMessage(index_list, kW16LbSetCurSel, 0, 0);
    engine->lexo.state.section_active = 1;
    engine->lexo.state.list_window = d;
    engine->lexo.readers.find_listbox = [](uint16_t) { return index_list; };
    W16WindowInfo info{};
    ASSERT_TRUE(core_window_info(index_list, &info));
    DosScriptItem steps[16];
    // The key steps and one click at the end; no focusing click is needed, since the list already
    // has the focus.
    ASSERT_EQ(dos_rdlg_script_items(engine, c.target, steps, 16), c.page_downs + 1) << c.what;
    for (int32_t i = 0; i < c.page_downs; ++i) EXPECT_EQ(steps[i].scan, 0x151) << c.what << " Page Down " << i;
    const DosScriptItem& click = steps[c.page_downs];
    EXPECT_EQ(click.pointer, 1) << c.what;
    EXPECT_EQ(click.x, c.column < 0 ? (info.client_rect.left + info.client_rect.right) / 2
                                    : info.client_rect.left + 100 * c.column + 50)
        << c.what;
    EXPECT_EQ(click.y, info.client_rect.top + c.row * h + h / 2) << c.what;
    EXPECT_EQ(s().pick_selected, c.target) << c.what;
    EXPECT_EQ(s().pick_top, c.top) << c.what;
    // Scrolled as the plan expects, the list box itself finds the target under the click.
    SendMessage(index_list, kW16LbSetTopIndex, static_cast<uint16_t>(c.top), 0);
    EXPECT_EQ(w16_listbox_hit(index_list, click.x - info.client_rect.left, click.y - info.client_rect.top, 0), c.target)
        << c.what;
    // Switched off before the window goes, so that the planner does not look for a list in a
    // dialog that no longer exists.
    engine->lexo.state.section_active = 0;
    event(kWinEvDestroyed, d);
  }
}

TEST(DosRdlgStats, AFreshLineHas21KeysAtZero) {
  DosTestEngine e{0};
  dos_rdlg_reset(e);
  EXPECT_STREQ(dos_rdlg_stats(e),
               "rdlg creates 0 shows 0 builds 0 on_a 0 empty 0 keys 0 presses 0 choices 0 picks 0 escapes 0 refused 0 "
               "pages 0 wakes 0 notes 0 note_paired 0 note_ax 0 note_ay 0 note_w 0 note_h 0 note_cx 0 note_cy 0");
  e->rdlg.counters.note_ax = -3;
  // The signed place is printed as an unsigned 32-bit number, so -3 comes out as 4294967296 - 3.
  EXPECT_NE(std::strstr(dos_rdlg_stats(e), " note_ax 4294967293 "), nullptr);
  // Fills the counters from creates to note_paired with the longest number they can print, by
  // stepping from one to the next in memory. It depends on them lying side by side in that order
  // as 32-bit words.
  for (uint32_t* c = &e->rdlg.counters.creates; c <= &e->rdlg.counters.note_paired; ++c) *c = 4294967295u;
  EXPECT_LE(std::strlen(dos_rdlg_stats(e)), 383u);
}

TEST_F(DosRdlgTest, LinesWrapAtBlanksAndALongWordBreaksWhereItStopsFitting) {
  const int32_t w = dos_glyph_width(2, 'x');
  ASSERT_GT(w, 0);
  // Measured from the font instead of written down, so that the counts below hold for whatever
  // width its letters have.
  const int32_t fit = kDosRdlgNoteColumns * 8 / w;  // characters of one line
  const auto count = [](const std::string& t) { return dos_rdlg_note_lines(t.data(), t.size()); };
  EXPECT_EQ(count("One\nTwo\nThree"), 3);
  // The "^" ends a line just as a line break does.
  EXPECT_EQ(count("One^Two"), 2);
  EXPECT_EQ(count(""), 0);
  EXPECT_EQ(count(std::string(fit, 'x')), 1);
  EXPECT_EQ(count(std::string(fit + 1, 'x')), 2) << "the word breaks, it does not run to the step limit";
  EXPECT_EQ(count(std::string(3 * fit, 'x')), 3);
  EXPECT_EQ(count("ab " + std::string(fit, 'x')), 2) << "back to the blank";
  // The lines are "ab", then as many letters as fit, then the five left over.
  EXPECT_EQ(count("ab " + std::string(fit + 5, 'x')), 3) << "the blank used once, then the word breaks";
  // Very long texts stop at the limit, both for a single endless word and for empty lines.
  EXPECT_EQ(count(std::string(100000, 'x')), kDosRdlgNoteLinesMax);
  EXPECT_EQ(count(std::string(100, '\n')), kDosRdlgNoteLinesMax);
}

}  // namespace

// ---- the replicas as the player sees them: composed over the DOS screen (the canvas) and over
// the game's frame, where each follows its dialog's window (the darker rectangle)

namespace {

void rdlg_test_palette(DosPalette* p) {
  for (int32_t i = 0; i < 256; ++i) {
    const uint32_t c = dos_draw_test_rgb(static_cast<uint8_t>(i));
    // The palette takes 6 bits per colour part, so the 8-bit values lose their two low bits: 255
    // becomes 63.
    p->rgb[3 * i] = static_cast<uint8_t>((c >> 16 & 0xFF) >> 2);
    p->rgb[3 * i + 1] = static_cast<uint8_t>((c >> 8 & 0xFF) >> 2);
    p->rgb[3 * i + 2] = static_cast<uint8_t>((c & 0xFF) >> 2);
  }
  // Counts the change, by which users of the palette can tell that its colours are new.
  ++p->changes;
}

}  // namespace

// Renders whole frames with a replica on them and compares them with stored pictures. It uses the
// VGA style sheets, and the same made-up colours go into the front and back screens' palettes and
// the game's own.
class DosRdlgComposed : public DosRdlgTest {
 protected:
  void SetUp() override {
    DosRdlgTest::SetUp();
    DosBinding binding{};
    uint16_t main_colours[8]{}, second_colours[8]{};
    ASSERT_EQ(dos_data_bind(&binding, main_colours, second_colours), 0);
    ASSERT_EQ(dos_style_sheets_build_vga(engine, binding.pictures, main_colours, second_colours, nullptr), 0);
  }
  // Builds one replica of the kind over a fresh dialog window; its window.
  uint16_t build(int32_t kind) {
    const uint16_t d = dialog();
    // Most kinds leave the switch and are shown by the line after it. The stack and the note
    // return early: their contents come from a call made after the show, so they raise that event
    // themselves.
    switch (kind) {
      case kDosRdlgProduction: {
        vm_write8(vm_far_add(0x142054FC, 28 * 5 + 22), 2);
        vm_write_bytes(0x12D804DA + 64, "Rome", 5);
        vm_write16(0x12D84300, 3);
        vm_write8(vm_far_add(0x142054FC, 28 * 5 + 6), 0);
        call(144, 0, {3, 5});
        const uint16_t l = create("LISTBOX", "", kDosInChild, 10, 10, 200, 150, d, 104);
        for (int32_t i = 0; i < 30; ++i)
          SendMessage(l, kW16LbAddString, 0, far_string((i < 3 ? "W:Wonder " : "Item ") + std::to_string(i)));
        event(kWinEvDialogCreated, d, 140);
        break;
      }
      case kDosRdlgList:
        create("STATIC", "Which city?", kDosInChild, 10, 0, 200, 10, d, 106);
        list(d, 103, 60);
        event(kWinEvDialogCreated, d, 131);
        // Chosen before the show, so that the picture holds a scrolled list and not its first
        // rows.
        record(d)->selected = 40;
        break;
      case kDosRdlgTextEntry: {
        const uint16_t edit = create("EDIT", "Rome", kDosInChild, 10, 10, 200, 20, d, 103);
        SendMessage(edit, kW16EmLimitText, 8, 0);
        SendMessage(edit, kW16EmSetSel, 0, 4u << 16 | 4u);
        event(kWinEvDialogCreated, d, 137);
        break;
      }
      case kDosRdlgStack:
        for (int32_t i = 0; i < 3; ++i)
          rdlg_test_unit(2, 30 + i, static_cast<uint8_t>(i), static_cast<uint8_t>(i == 2 ? 0xFF : 31 + i),
                         i == 1 ? 0x20 : 0);
        event(kWinEvDialogCreated, d, 141);
        event(kWinEvShown, d);
        call(187, 0x11C0334F, {2, 30, 0});
        return d;
      case kDosRdlgPurchase:
        show_text(kFromProcessCity, "We can buy Temple: $60\rTreasury: $250\r_");
        event(kWinEvDialogCreated, d, 136);
        break;
      case kDosRdlgNote:
        call(106, kFromError);
        event(kWinEvDialogCreated, d, 135);
        event(kWinEvShown, d);
        vm_write_bytes(0x12D824FA, "Your treasury is empty.\r\nThe temple stays unbuilt.", 51);
        call(43, 0);
        return d;
      default: break;
    }
    event(kWinEvShown, d);
    return d;
  }
  // The frame the player sees with the replica of the kind up: the canvas, or the host frame.
  void expect_composed(int32_t kind, bool canvas, bool twice, const std::string& name) {
    // The screens are reset first, so that the size and the palettes set after it are not lost.
    dos_engine_reset_screens(engine);
    dos_screen_set_double(dos_front_screen(engine), twice ? 1 : 0);
    rdlg_test_palette(&dos_front_screen(engine)->palette);
    rdlg_test_palette(&dos_back_screen(engine)->palette);
    // The boxes' background is the dialog texture of the back screen's sprite page; the covers
    // show the game's screen in its own palette.
    dos_screen_build_ega_map(engine, dos_back_screen(engine));
    // This palette takes full 8-bit colour parts, unlike the DOS palettes above.
    uint8_t* core_palette = w16_screen_palette();
    for (int32_t i = 0; i < 256; ++i) {
      const uint32_t c = dos_draw_test_rgb(static_cast<uint8_t>(i));
      core_palette[3 * i] = static_cast<uint8_t>(c >> 16);
      core_palette[3 * i + 1] = static_cast<uint8_t>(c >> 8);
      core_palette[3 * i + 2] = static_cast<uint8_t>(c);
    }
    // Holding the replica gives present mode 1, where the DOS canvas fills the frame; otherwise
    // marking the screen dirty leads to mode 2, where the game's frame is shown.
    if (canvas) {
      dos_hold_replica(engine, 1);
    } else {
      dos_hold_replica(engine, 0);
      dos_mark_screen_dirty(engine);
    }
    ASSERT_EQ(dos_present_mode(engine), canvas ? 1 : 2) << name;
    // Built only after the mode is settled, because the replica's layer follows from it: 1 on the
    // canvas, 2 over the host frame.
    const uint16_t d = build(kind);
    const DosReplicaDialog* r = record(d);
    ASSERT_NE(r, nullptr) << name;
    ASSERT_EQ(r->built, 1) << name;
    EXPECT_EQ(r->layer, canvas ? 1 : 2) << name;
    if (kind == kDosRdlgList && dos_font_height(1) >= 8 && dos_font_height(1) <= 9)
      EXPECT_EQ(r->rows, canvas ? 23 - 1 : 24 - 1) << "184 or 192 rows of 8, less the title";
    Surface host{};
    pres_surface_create(&host, 640, 480);
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 640; ++x)
        host.pixels[y * 640 + x] = x >= 100 && x < 400 && y >= 100 && y < 300 ? 0x505060u : 0x909090u;
    Rect damage{};
    const Surface* shown = dos_compose_frame(engine, &host, &damage, 1);
    ASSERT_NE(shown, nullptr) << name;
    EXPECT_EQ(shown->width, canvas ? 320 * (twice ? 2 : 1) : 640) << name;
    dos_expect_golden(shown->pixels, shown->width, shown->height, name);
    // Everything is put back here, because one test runs this function many times on the same
    // engine.
    event(kWinEvDestroyed, d);
    pres_surface_free(&host);
    dos_hold_replica(engine, 0);
    dos_screen_set_double(dos_front_screen(engine), 0);
  }
};

TEST_F(DosRdlgComposed, GoldenTheSixReplicasOnTheCanvasAndTheHostFrame) {
  // Indexed by the replica's kind, so the order must follow the kinds from production to note. The
  // first name stays empty because 0 is not a kind.
  const char* names[7] = {"", "production", "list", "text_entry", "stack", "purchase", "note"};
  for (int32_t kind = kDosRdlgProduction; kind <= kDosRdlgNote; ++kind)
    for (bool canvas : {true, false})
      expect_composed(kind, canvas, false,
                      std::string("rdlg_") + names[kind] + (canvas ? "_canvas" : "_host") + ".png");
}

TEST_F(DosRdlgComposed, GoldenTheStackAndTheNoteOnPc98) {
  // The stack and the note are run again with the front screen doubled, which makes the canvas 640
  // wide; their pictures have names of their own.
  for (int32_t kind : {static_cast<int32_t>(kDosRdlgStack), static_cast<int32_t>(kDosRdlgNote)})
    for (bool canvas : {true, false})
      expect_composed(kind, canvas, true,
                      std::string(kind == kDosRdlgStack ? "rdlg_stack" : "rdlg_note") + (canvas ? "_canvas" : "_host") +
                          "_pc98.png");
}
