// The setup pages, their choice lists, the name entry and the new-game text box on the synthetic DOS
// data set, and the leader and spaceship screens' default sources.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dos/core/draw/dos_text_layer.h"
#include "dos/play/dos_default_sources.h"
#include "dos/play/dos_setup.h"
#include "dos/play/dos_title.h"
#include "dos_draw_fixture.h"
#include "dos_golden.h"
#include "formats/dos/dosfmt_pc98.h"
#include "game/game_globals.h"
#include "present/core_snapshot.h"
#include "w16/user/w16_observer_queries.h"
#include "formats/dos/dosfmt_data.h"
#include "present/core_events.h"
#include "present/core_read.h"
#include "support/machine_fixture.h"
#include "dos_seq_fixture.h"

namespace {

// One call of the report callback. The strings are copied, so an entry can be checked after the
// pointers passed to the callback are gone.
struct SetupReport {
  std::string name, place;
  int32_t value;
};

// Reached through a plain function pointer: data is the vector given to dos_setup_set_report,
// which must outlive the engine's use of it. The last argument is dropped, so tests can't compare
// it.
void record_report(void* data, const char* name, const char* place, int32_t value, uint64_t) {
  static_cast<std::vector<SetupReport>*>(data)->push_back({name, place, value});
}

// A title record on the setup with the game's menu up on the step and its highlighted item.
DosTitleState setup_menu(uint8_t step, int8_t row) {
  DosTitleState t{};
  t.state = 8;
  t.in_menu = t.menu_polling = 1;
  t.menu_kind = 2;
  t.menu_row = row;
  t.setup_kind = step;
  t.setup_choice_flag = 1;
  return t;
}

// The game's answer to its menu on the step: the result and one more menu counted.
void answer(DosTitleState* t, uint8_t step, int32_t result) {
  // The result is stored as one byte, so -1 goes in as 255 and still has to count as a negative
  // answer. The raised count is what marks a new answer, even if step and result repeat the last
  // one.
  t->setup_menu_kind = step;
  t->setup_menu_result = static_cast<uint8_t>(result);
  t->setup_menu_count += 1;
  t->in_menu = 0;
}

// The setup pages draw in font 7: the lettered edition with eight fonts.
class DosSetupTest : public DosDrawTest {
 protected:
  static void SetUpTestSuite() { data_ = new DosDrawData(dos_edition_lettered(8)); }
  void SetUp() override {
    DosDrawTest::SetUp();
    dos_setup_reset(engine);
    dos_setup_set_report(engine, record_report, &reports);
  }
  DosSetupModule& m() { return engine->setup; }
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (int32_t i = 0; i < m().list.line_count; ++i) out.emplace_back(m().list.lines[i]);
    return out;
  }
  DosDrawEngine engine{0};
  std::vector<SetupReport> reports;
};

TEST_F(DosSetupTest, AnswersFollowTheGamesMenus) {
  // In the expected columns -1 means the choice was not made.
  struct Case {
    uint8_t step;
    int32_t result;
    int8_t difficulty, opponents, competition_row, tribe_row;
    uint8_t form;
  };
  // Result 7 on step 0 lies past the five difficulties and is held to 4. On step 1, results 5 and
  // 6 both give 2 opponents while competition_row keeps the raw result; result 0 gives 6. On step
  // 2 the game's item 0 is the custom tribe, so result 4 is row 3.
  const Case cases[] = {{0, 7, 4, -1, -1, -1, 2}, {0, 2, 2, -1, -1, -1, 2},  {1, 5, -1, 2, 5, -1, 2},
                        {1, 6, -1, 2, 6, -1, 2},  {1, 0, -1, 6, 0, -1, 2},   {1, -1, -1, -1, -1, -1, 1},
                        {2, 4, -1, -1, -1, 3, 2}};
  for (const Case& c : cases) {
    // Each case begins afresh on step 0, which puts the choices back to -1. Otherwise the
    // difficulty set by one case would still be there in the next. The step stored with the
    // answer, not the one the menu came up on, decides which choice is set.
    DosTitleState t = setup_menu(0, 0);
    dos_setup_begin(engine, &t, 0);
    answer(&t, c.step, c.result);
    dos_setup_event(engine, &t, 10, 1);
    EXPECT_EQ(m().difficulty, c.difficulty) << int(c.step) << " " << c.result;
    EXPECT_EQ(m().difficulty_row, c.difficulty);
    EXPECT_EQ(m().opponents, c.opponents);
    EXPECT_EQ(m().competition_row, c.competition_row);
    EXPECT_EQ(m().tribe_row, c.tribe_row);
    EXPECT_EQ(dos_setup_form(engine), c.form) << "a negative answer leaves the list up";
  }
}

TEST_F(DosSetupTest, TheCustomTribeKeepsTheTribeListAndItsRowUnderTheNameEntry) {
  DosTitleState t = setup_menu(2, 3);
  t.menu_item_count = 9;  // the custom tribe and two tribes for each of 4 nations: 3 opponents
  dos_setup_begin(engine, &t, 0);
  dos_setup_event(engine, &t, 10, 1);
  ASSERT_EQ(dos_setup_form(engine), 1);
  EXPECT_EQ(m().opponents, 3);
  EXPECT_EQ(m().list.menu.selected, 2) << "the game's item 3 is DOS row 2";
  // Result 0 is the custom tribe, which has no row in the DOS list. The highlight therefore stays
  // where it was, on item 3, and that row is the one kept.
  answer(&t, 2, 0);
  dos_setup_event(engine, &t, 20, 1);
  EXPECT_EQ(dos_setup_form(engine), 1) << "no choice-made page for the custom tribe";
  EXPECT_EQ(m().kept_tribe_row, 2);
  EXPECT_EQ(m().custom_tribe_chosen, 1);
  // The name entry appears only at the next event, once the input is active and the step has moved
  // to 3; the answer alone left form 1 up.
  t.text_input_active = 1;
  t.setup_kind = 3;
  dos_setup_event(engine, &t, 30, 1);
  EXPECT_EQ(dos_setup_form(engine), 3);
  EXPECT_EQ(dos_setup_step(engine), 3);
  EXPECT_EQ(m().shown_page.custom_tribe, 1);
  EXPECT_EQ(m().list.menu.selected, 2) << "the tribe list under the entry keeps the row of the choice";
  EXPECT_EQ(reports.back().name, "setup_name");
  EXPECT_EQ(reports.back().value, 3 * 256 + 1);
}

TEST_F(DosSetupTest, TheSamePageWithAnotherRowOnlyMovesTheHighlight) {
  DosTitleState t = setup_menu(0, 1);
  dos_setup_begin(engine, &t, 0);
  dos_setup_event(engine, &t, 10, 1);
  ASSERT_EQ(reports.back().name, "setup_row");
  // Emptied so that the size check below proves that the second event sent the row report alone,
  // with no page report beside it.
  reports.clear();
  t.menu_row = 3;
  dos_setup_event(engine, &t, 20, 1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].name, "setup_row");
  EXPECT_EQ(reports[0].value, 3);
  EXPECT_EQ(dos_setup_pick_row(engine, 1, 30), 0) << "the game's own menu is live";
  // What counts as the same page depends on form and step: form 2 compares the value chosen on its
  // step, while form 1 ignores it, because a list looks the same whatever was chosen before.
  DosSetupPage a{}, b{};
  a.form = b.form = 2;
  a.step = b.step = 1;
  a.opponents = 3;
  EXPECT_EQ(dos_setup_same_page(&a, &b), 0) << "the choice made of step 1 compares the opponents";
  a.form = b.form = 1;
  EXPECT_EQ(dos_setup_same_page(&a, &b), 1) << "the step-1 list does not";
  a.step = b.step = 0;
  a.difficulty = 2;
  EXPECT_EQ(dos_setup_same_page(&a, &b), 1);
  a.form = b.form = 2;
  EXPECT_EQ(dos_setup_same_page(&a, &b), 0);
  a = b = DosSetupPage{};
  a.form = b.form = 3;
  // Both names are empty strings here, and the differing byte lies beyond the terminator. A
  // comparison that stopped at the first zero would call the pages equal.
  a.tribe_name[31] = 'x';
  EXPECT_EQ(dos_setup_same_page(&a, &b), 0) << "name entries compare their whole texts";
}

TEST_F(DosSetupTest, ListsMapDosRowsToTheGamesItems) {
  DosSetupPage page{};
  // Only the tribe list depends on this: 3 opponents and the player make 4 nations with two tribes
  // each, hence 8 rows.
  page.opponents = 3;
  DosSetupList list;
  ASSERT_EQ(dos_setup_build_list(&list, 0, &page), 1);
  EXPECT_EQ(list.rows, 5);
  EXPECT_EQ(list.row_items[4], 4);
  ASSERT_EQ(dos_setup_build_list(&list, 1, &page), 1);
  EXPECT_EQ(std::string(list.lines[1]), " 7 Qors");
  EXPECT_EQ(list.row_items[2], 2);
  ASSERT_EQ(dos_setup_build_list(&list, 2, &page), 1);
  EXPECT_EQ(list.rows, 8);
  // One item more than there are rows, for the custom tribe. Each row is shifted by one against
  // the game's items: row 0 is item 1 and row 7 is item 8.
  EXPECT_EQ(list.items, 9);
  EXPECT_EQ(list.row_items[0], 1);
  EXPECT_EQ(list.row_items[7], 8);
  // The second column starts at tribe 9, not at tribe 5. With 4 nations, rows 0 to 3 are tribes 1
  // to 4 and rows 4 to 7 are tribes 9 to 12, so row 5 below is tribe 10.
  const char* want[] = {"Pick your tribe:", " Tribe1", " Tribe2", " Tribe3", " Tribe4",
                        " Tribe9", " Tribe10", " Tribe11", " Tribe12"};
  ASSERT_EQ(list.line_count, 9);
  for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(std::string(list.lines[i]), want[i]);
  char name[kDosSetupText + 8];
  dos_setup_tribe_name(5, 3, name);
  EXPECT_STREQ(name, "10folk");
  dos_setup_tribe_name(3, 3, name);
  EXPECT_STREQ(name, "4folk") << "the first column ends at the opponents' row";
  dos_setup_tribe_name(7, 3, name);
  EXPECT_STREQ(name, "Tribe12s") << "no plural: the name and SETUP_PLURAL";
  // The buffer still holds the previous name, so this also shows that a row of -1 writes an empty
  // string instead of leaving the text alone.
  dos_setup_tribe_name(-1, 3, name);
  EXPECT_STREQ(name, "");
}

TEST_F(DosSetupTest, WindowsAreClaimedWithTheirMarkers) {
  WindowEvent w{};
  w.kind = 2;
  // Handles go up by two in this order: 0x2102 is template 144, which is tracked, and 0x2106 is
  // template 135, which is not.
  const uint16_t templates[] = {143, 144, 151, 135, 150};
  for (uint16_t i = 0; i < 5; ++i) {
    w.handle = static_cast<uint16_t>(0x2100 + 2 * i);
    w.create.template_id = templates[i];
    dos_setup_message(engine, &w);
  }
  EXPECT_EQ(m().tracked_count, 3) << "135 only while the custom world runs; 150 never";
  DosBitmapClaim claim{};
  void* data = nullptr;
  EXPECT_EQ(dos_setup_provider(2, 0x2102, 640, 480, 0, &claim, &data, engine.get()), 1);
  // The claim is five eighths of the window's size: 640 becomes 400 and 480 becomes 300.
  EXPECT_EQ(claim.width, 400);
  EXPECT_EQ(claim.height, 300);
  EXPECT_EQ(data, &m().markers[0]);
  EXPECT_EQ(dos_setup_provider(2, 0x2102, 640, 480, 1, &claim, &data, engine.get()), 0) << "variant 0 only";
  EXPECT_EQ(dos_setup_provider(2, 0x2106, 640, 480, 0, &claim, &data, engine.get()), 0);
  // A kind 1 event for a tracked handle removes it, so the count goes from 3 to 2 before the next
  // loop.
  w.kind = 1;
  w.handle = 0x2102;
  dos_setup_message(engine, &w);
  EXPECT_EQ(dos_setup_provider(2, 0x2102, 640, 480, 0, &claim, &data, engine.get()), 0)
      << "a recreated handle is dropped";
  w.kind = 2;
  w.create.template_id = 144;
  const uint32_t seq = dos_data_counter(22);
  // Seven more windows on top of the 2 left would make 9. The first six fill the table to its 8
  // places, and the last one raises counter 22 instead.
  for (uint16_t i = 0; i < 7; ++i) {
    w.handle = static_cast<uint16_t>(0x2200 + 2 * i);
    dos_setup_message(engine, &w);
  }
  EXPECT_EQ(m().tracked_count, 8);
  EXPECT_EQ(dos_data_counter(22), seq + 1) << "the ninth is not tracked";
  DosBitmapEntry entry{};
  entry.provider_data = &m().markers[0];
  EXPECT_EQ(dos_setup_skip_drawing(&entry, nullptr, engine.get()), 1);
  entry.provider_data = &m().markers[1];
  EXPECT_EQ(dos_setup_skip_drawing(&entry, nullptr, engine.get()), 1) << "title state not 9";
  // The drawing check reads the state from the engine's own title record, since no record is
  // passed to it.
  engine->title.record.state = 9;
  EXPECT_EQ(dos_setup_skip_drawing(&entry, nullptr, engine.get()), 0);
  EXPECT_EQ(dos_setup_skip_copy(nullptr, &entry, nullptr, engine.get()), 0) << "no target";
}

TEST_F(DosSetupTest, TheNameFieldMirrorsTheEditControlsTextInCells) {
  struct Case {
    int32_t step;
    std::string text;
    uint16_t caret, limit;
    int16_t visible, first, caret_index;
  };
  const std::string twenty(20, 'a');
  // An empty field shows 11 cells on step 3 and 13 on step 4, and a limit of 8 narrows it to 8.
  // Thirteen characters get 14 cells, leaving one for the caret behind them. With twenty, 17 cells
  // starting at 4 put caret index 20 in the last cell, 4 + 16. The byte DF takes two cells, so
  // caret 3 becomes index 4. Its literal is split because the hex escape would otherwise take in
  // the b.
  const Case cases[] = {{3, "", 0, 0, 11, 0, 0},           {4, "", 0, 0, 13, 0, 0},
                        {4, "", 0, 8, 8, 0, 0},            {4, std::string(13, 'b'), 13, 13, 14, 0, 13},
                        {4, twenty, 20, 0, 17, 4, 20},     {4, "a\xDF" "b", 3, 0, 13, 0, 4}};
  for (const Case& c : cases) {
    dos_setup_name_clear(&m().name);
    std::strcpy(m().name.text, c.text.c_str());
    m().name.caret = c.caret;
    m().name.limit = c.limit;
    dos_setup_field_layout(engine, c.step);
    EXPECT_EQ(m().name.visible, c.visible) << c.text.size();
    EXPECT_EQ(m().name.first, c.first) << c.text.size();
    EXPECT_EQ(m().name.caret_index, c.caret_index) << c.text.size();
  }
  m().name.caret = 0;
  dos_setup_field_layout(engine, 4);
  EXPECT_EQ(m().name.first, 0) << "the caret at the start scrolls back";
}

TEST_F(DosSetupTest, TheTextBoxListsTheKnownAdvances) {
  DosInitRecord r{};
  r.player = 1;
  std::strcpy(r.leader_name, "Ana");
  std::strcpy(r.tribe_plural, "Zeds");
  // Each word holds 16 advances, lowest bit first, so bit b of word w is advance 16 * w + b: word
  // 2, bit 8 gives 40 and word 4, bit 7 gives 71.
  r.advances[0] = 1 << 3 | 1 << 10;
  r.advances[2] = 1 << 8;  // 40
  ASSERT_EQ(dos_init_text_build(engine, &r), 1);
  const std::string n3 = dos_lexo_name(0, 3), n10 = dos_lexo_name(0, 10), n40 = dos_lexo_name(0, 40);
  const std::string text = m().init.text;
  // Everything up to and including "know" is cut off, because the list of advances starts right
  // after it.
  const std::string opening = text.substr(0, text.find("know") + 4);
  EXPECT_EQ(opening.rfind("Hail Ana of the Zeds!", 0), 0u) << "$US and $RPLC1 filled, the others empty";
  const std::string lines = text.substr(opening.size());
  // The 18 is the length of the separators: 2 for the first comma and space, 3 for the one with
  // the line break after the second name, and 13 for the closing text.
  EXPECT_EQ(lines.substr(lines.size() - (n3.size() + n10.size() + n40.size() + 18)),
            n3 + ", " + n10 + ", \n" + n40 + ",  and roads.");
  r.advances[0] = r.advances[2] = 0;
  r.advances[4] = 1 << 7;  // 71
  dos_init_text_build(engine, &r);
  EXPECT_EQ(std::string(m().init.text), text.substr(0, text.size() - (n3.size() + n10.size() + n40.size() + 18)) +
                                            " and roads.")
      << "advance 71 is never listed";
}

TEST_F(DosSetupTest, TwoShowingsTakeSuccessiveBorders) {
  // The remaining readers stay null. A block read that returns 0 bytes stands for memory that
  // can't be read, and the text box must still come up.
  DosSetupReaders readers{};
  readers.read_block = [](FarPtr, void*, uint32_t) -> uint32_t { return 0; };
  readers.first_child = [](uint16_t) -> uint16_t { return 0; };
  dos_setup_set_readers(engine, &readers);
  DosTitleState t = setup_menu(0, 0);
  dos_setup_begin(engine, &t, 0);
  ASSERT_EQ(dos_setup_active(engine), 1);
  // A nonzero handle here, with the menu down, is what moves the setup from its pages to the text
  // box.
  t.setup_dialog_2 = 0x2300;
  t.in_menu = 0;
  const uint32_t seq = dos_data_counter(22);
  dos_setup_event(engine, &t, 10, 1);
  EXPECT_EQ(dos_init_text_showing(engine), 1);
  EXPECT_EQ(dos_init_text_window(engine), 0x2300);
  EXPECT_EQ(dos_data_counter(22), seq + 1) << "unreadable memory";
  EXPECT_EQ(dos_setup_active(engine), 0) << "the pages close";
  EXPECT_EQ(dos_setup_choice_list(engine, 1), nullptr);
  EXPECT_EQ(reports.back().name, "init_text");
  EXPECT_EQ(reports.back().value, 0);
  // The handle has to drop to 0 and be seen by an event to end the first showing; the next handle
  // then counts as a second one and its report carries 1 instead of 0.
  t.setup_dialog_2 = 0;
  dos_setup_event(engine, &t, 20, 1);
  EXPECT_EQ(dos_init_text_showing(engine), 0);
  t.setup_dialog_2 = 0x2302;
  dos_setup_event(engine, &t, 30, 1);
  EXPECT_EQ(reports.back().value, 1);
  dos_setup_set_readers(engine, nullptr);
}

TEST_F(DosSetupTest, DefaultSourcesAskTheUsableDataSet) {
  const uint32_t file = dos_data_counter(2);
  // Text and length start with values that must not survive: with the data set open, a failed
  // lookup clears both and returns -1.
  const uint8_t* text = reinterpret_cast<const uint8_t*>("x");
  uint32_t length = 7;
  EXPECT_EQ(dos_space_default_topic(40, "*INIT", &text, &length), -1);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(dos_space_default_picture(155), nullptr);
  EXPECT_EQ(dos_leader_default_picture(163), nullptr);
  // One count for each of the three failed lookups: the topic and the two pictures.
  EXPECT_EQ(dos_data_counter(2), file + 3);
  EXPECT_NE(dos_space_default_picture(40), nullptr);
  EXPECT_EQ(dos_space_default_read(0x12900166, nullptr, 0), 0u);
}

// The game's edit control as the tests type into it.
struct TypedName {
  // The reader is a plain function pointer with no user data, so the typed text has to be static.
  // It lasts from one test to the next, and a test must set both text and caret before an event.
  static inline char text[64] = {};
  static inline int16_t caret = 0;
  static int32_t read(uint16_t, W16EditInfo* out) {
    *out = W16EditInfo{};
    std::strcpy(out->text, text);
    out->length = static_cast<int16_t>(std::strlen(text));
    out->caret = caret;
    return 1;
  }
};

TEST_F(DosSetupTest, TheNameTypedOnStep3ShowsOnStep4AndTheCaretBlinksWithTheTyping) {
  // Only the edit control's reader is replaced; the order must follow the members of
  // DosSetupReaders.
  DosSetupReaders readers{core_first_child, core_next_sibling, core_window_info, TypedName::read, core_read_block};
  dos_setup_set_readers(engine, &readers);
  DosTitleState t = setup_menu(2, 1);
  t.menu_item_count = 9;
  dos_setup_begin(engine, &t, 0);
  dos_setup_event(engine, &t, 10, 1);
  answer(&t, 2, 0);
  t.text_input_active = 1;
  t.setup_kind = 3;
  t.text_control = 0x2400;
  std::strcpy(TypedName::text, "Q");
  TypedName::caret = 1;
  dos_setup_event(engine, &t, 20, 1);
  ASSERT_EQ(dos_setup_form(engine), 3);
  EXPECT_EQ(m().name.caret_shown, 1) << "the blink's first half";
  std::strcpy(TypedName::text, "Qx");
  TypedName::caret = 2;
  // The event count is raised together with the new text, and the event time is earlier than the
  // time of the update that picks it up.
  t.text_control_events = 1;
  t.text_control_event_time = 190000;  // 14 frames after the page's blink began: its second half
  reports.clear();
  dos_setup_event(engine, &t, 200000, 1);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].name, "setup_field");
  EXPECT_EQ(reports[0].value, 2);
  EXPECT_EQ(m().name.caret_shown, 1) << "the typing restarted the blink";
  // The caret stands after two cells counted from x 168, each as wide as a Q, although the second
  // one holds an x.
  EXPECT_EQ(m().name.caret_x, 168 + 2 * dos_glyph_width(7, 'Q'));
  EXPECT_STREQ(m().tribe_name_ascii, "Qx");
  t.setup_kind = 4;
  // The control is emptied for the leader's name, so the tribe name checked below can only come
  // from what was kept on step 3.
  std::strcpy(TypedName::text, "");
  TypedName::caret = 0;
  t.text_control_events = 2;
  dos_setup_event(engine, &t, 700000, 1);
  EXPECT_EQ(dos_setup_step(engine), 4);
  EXPECT_EQ(m().shown_page.custom_tribe, 1);
  EXPECT_STREQ(m().shown_page.tribe_name, "Qx");
  EXPECT_EQ(m().name.visible, 13);
  t.text_input_active = 0;
  dos_setup_event(engine, &t, 710000, 1);
  EXPECT_EQ(m().name.caret_shown, 0) << "the input has stopped";
  dos_setup_set_readers(engine, nullptr);
}

TEST_F(DosSetupTest, RowsArePickedOnlyWhileTheGamesMenuIsNotLive) {
  DosTitleState t = setup_menu(0, 1);
  dos_setup_begin(engine, &t, 0);
  // The menu goes down without an answer being counted: the list stays up but is no longer live,
  // which is when a row may be picked.
  t.in_menu = 0;
  dos_setup_event(engine, &t, 10, 1);
  ASSERT_EQ(m().live, 0);
  reports.clear();
  EXPECT_EQ(dos_setup_pick_row(engine, 3, 20), 1);
  EXPECT_EQ(dos_setup_pick_row(engine, 3, 20), 0) << "already there";
  EXPECT_EQ(dos_setup_pick_row(engine, 5, 20), 0) << "five rows";
  EXPECT_EQ(m().list.menu.selected, 3);
  // Three picks but one report: the refused ones, for the same row and for row 5 of rows 0 to 4,
  // send nothing.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].name, "setup_row");
  int32_t rows = 0, items = 0;
  ASSERT_NE(dos_setup_row_items(engine, &rows, &items), nullptr);
  EXPECT_EQ(rows, 5);
  EXPECT_EQ(items, 5);
}

TEST_F(DosSetupTest, TheIntroDialogAndTheHallOfFameAreClaimedWithTheSecondMarker) {
  engine->title.intro_dialog_opening = 1;
  WindowEvent w{};
  w.kind = 2;
  w.handle = 0x2500;
  w.create.template_id = 148;
  dos_setup_message(engine, &w);
  DosBitmapClaim claim{};
  void* data = nullptr;
  ASSERT_EQ(dos_setup_provider(2, 0x2500, 16, 16, 0, &claim, &data, engine.get()), 1);
  EXPECT_EQ(data, &m().markers[1]);
  EXPECT_EQ(claim.width, 10);
  // No window event is sent for this handle; the provider finds it through the hall of fame's own
  // state.
  engine->fame.showing = 1;
  engine->fame.dialog = 0x2502;
  ASSERT_EQ(dos_setup_provider(2, 0x2502, 16, 16, 0, &claim, &data, engine.get()), 1);
  EXPECT_EQ(data, &m().markers[1]);
  w.kind = 3;
  dos_setup_message(engine, &w);
  EXPECT_EQ(m().intro_window, 0);
}

TEST_F(DosSetupTest, ADifficultyOutsideTheFiveDrawsNoPortrait) {
  DosInitRecord r{};
  r.difficulty = -1;
  dos_init_text_draw(engine, &r);
  const DosSurface* page = &dos_front_screen(engine)->pages[0];
  // In this data set the portrait of difficulty d is filled with colour 100 + 10 * d, so
  // difficulty 2 is looked for as 120. The area has 53 * 47 = 2491 pixels, of which more than 2000
  // must match.
  for (int32_t d = 0; d < 5; ++d)
    EXPECT_EQ(dos_draw_count(page, 134, 20, 53, 47, static_cast<uint8_t>(100 + 10 * d)), 0);
  r.difficulty = 2;
  dos_init_text_draw(engine, &r);
  EXPECT_GT(dos_draw_count(page, 134, 20, 53, 47, 120), 2000);
}

TEST_F(DosSetupTest, TheTitleModuleForwardsTheReportsAsKind2) {
  std::vector<DosSeqRecorded> seen;
  dos_title_reset(engine);
  // The observer has to be in place before dos_setup_begin, because the first page is reported
  // from within that call.
  dos_set_step_observer(engine, dos_seq_record, &seen);
  DosTitleState t = setup_menu(0, 0);
  dos_setup_begin(engine, &t, 0);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0].name, "setup_page");
  EXPECT_EQ(seen[0].mark, "O5:003A");
  EXPECT_EQ(seen[0].id, 2);
  EXPECT_EQ(seen[0].value, 0);
}

class DosSetupMemory : public MachineTest {};

TEST_F(DosSetupMemory, TheReadersReadTheGameWhateverTheDataSet) {
  // The selector gives the star table memory to be read from. The check for 40 bytes further down
  // makes sure that the readers don't agree merely by both returning 0.
  ASSERT_EQ(vm_define_selector(vm_sel(gg::g_starX.base()), kDescData, nullptr, 0, 0x10000), 0);
  ASSERT_NE(dos_data_status(), 0) << "no DOS data set here";
  uint8_t stars[40];
  const uint32_t want = core_read_block(gg::g_starX.base(), stars, 40);
  EXPECT_EQ(dos_leader_default_read(gg::g_starX.base(), stars, 40), want);
  EXPECT_EQ(dos_space_default_read(gg::g_starX.base(), stars, 40), want);
  EXPECT_EQ(want, 40u);
  EXPECT_EQ(dos_space_default_read(gg::g_starX.base(), stars, 0), 0u);
}

TEST(DosSetupClosed, WithoutTheDataSetNothingIsAskedAndNoListIsBuilt) {
  dos_data_close();
  // Taken after the close, so that the checks below count only what the calls in this test add.
  const uint32_t file = dos_data_counter(2), table = dos_data_counter(3);
  const uint8_t* text = reinterpret_cast<const uint8_t*>("x");
  uint32_t length = 7;
  EXPECT_EQ(dos_space_default_topic(155, "*INIT", &text, &length), -1);
  // Unlike a failed lookup with the data set open, which clears text and length, this one returns
  // before touching them.
  EXPECT_EQ(length, 7u) << "the caller's text stays";
  EXPECT_EQ(dos_space_default_picture(40), nullptr);
  EXPECT_EQ(dos_leader_default_picture(40), nullptr);
  EXPECT_EQ(dos_data_counter(2), file);
  DosDrawEngine engine(0);
  std::vector<SetupReport> reports;
  dos_setup_reset(engine);
  dos_setup_set_report(engine, record_report, &reports);
  DosTitleState t = setup_menu(0, 0);
  dos_setup_begin(engine, &t, 0);
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports[0].name, "setup_page");
  EXPECT_EQ(reports[0].value, -1);
  EXPECT_GE(dos_data_counter(3), table + 1);
  EXPECT_EQ(dos_setup_choice_list(engine, 1), nullptr);
  EXPECT_EQ(dos_setup_pick_row(engine, 1, 5), 0);
}

}  // namespace

namespace {

// The pages of one new game on each instance's canvas: the difficulty list, the competition answered,
// the tribe list, the tribe answered, the leader's name being typed and the text box.
class DosSetupGolden : public DosDrawTest {
 protected:
  static void SetUpTestSuite() {
    data_ = new DosDrawData(dos_edition_lettered(8));
    // The result is kept and asserted in the test itself, so a failed load stops the test before
    // any canvas is drawn.
    pc98_loaded_ = dos_pc98_load(pc98_edition_read, const_cast<Pc98Edition*>(&pc98_edition()), nullptr);
  }
  static void TearDownTestSuite() {
    // This static function hides the one of the base class, which therefore has to be called by
    // name for its own teardown to run.
    dos_pc98_close();
    DosDrawTest::TearDownTestSuite();
  }
  static void snap(DosEngine* e, const std::string& name) {
    const DosScreen* s = dos_front_screen(e);
    dos_expect_golden(dos_draw_shown_picture(s).data(), s->pages[0].width, s->pages[0].height, name);
  }
  static inline int32_t pc98_loaded_ = 0;
};

int32_t golden_edit(uint16_t, W16EditInfo* out) {
  *out = W16EditInfo{};
  std::strcpy(out->text, "Ana");
  out->length = 3;
  out->caret = 3;
  out->limit = 13;
  return 1;
}

uint32_t golden_read(FarPtr address, void* buffer, uint32_t count) {
  // Player 1 at difficulty 1, named "Ana" of the "Zeds", knowing advances 0, 1 and 2.
  std::memset(buffer, 0, count);
  uint8_t* b = static_cast<uint8_t*>(buffer);
  // Only reads that start exactly at one of these addresses get data; anything else reads as zeros
  // and still reports full success. The offsets lead to player 1: 32 bytes for each name and 10
  // bytes, five words, of known advances.
  if (address == gg::g_humanPlayer.base() || address == gg::g_difficultyLevel.base()) {
    b[0] = 1;
  } else if (address == gg::g_leaderNames.base() + 32) {
    std::strcpy(reinterpret_cast<char*>(b), "Ana");
  } else if (address == gg::g_qorPluralNames.base() + 32) {
    std::strcpy(reinterpret_cast<char*>(b), "Zeds");
  } else if (address == gg::g_qorKnownAdvances.base() + 10) {
    b[0] = 7;
  }
  return count;
}

TEST_F(DosSetupGolden, TheSetupPagesAndTheTextBoxOnEachCanvas) {
  ASSERT_EQ(pc98_loaded_, 1);
  const char* const kInstances[3] = {"vga", "ega", "pc98"};
  for (int32_t i = 0; i < 3; ++i) {
    DosDrawEngine engine(i);
    dos_setup_reset(engine);
    DosSetupReaders readers{core_first_child, core_next_sibling, core_window_info, golden_edit, golden_read};
    dos_setup_set_readers(engine, &readers);
    const std::string prefix = std::string("setup_") + kInstances[i] + "_";
    DosTitleState t = setup_menu(0, 1);
    dos_setup_begin(engine, &t, 0);
    dos_setup_event(engine, &t, 10, 1);
    snap(engine, prefix + "difficulty.png");
    answer(&t, 0, 1);
    t = DosTitleState{t};
    dos_setup_event(engine, &t, 20, 1);
    answer(&t, 1, 3);
    dos_setup_event(engine, &t, 30, 1);
    snap(engine, prefix + "competition_made.png");
    // setup_menu starts a new record with its count at 0. The count is carried over so that the
    // change of step isn't taken for another answer; only the later call to answer raises it.
    const uint64_t count = t.setup_menu_count;
    t = setup_menu(2, 6);
    t.setup_menu_count = count;
    t.menu_item_count = 9;
    dos_setup_event(engine, &t, 40, 1);
    snap(engine, prefix + "tribe.png");
    answer(&t, 2, 6);
    dos_setup_event(engine, &t, 50, 1);
    snap(engine, prefix + "tribe_made.png");
    t.text_input_active = 1;
    // After a listed tribe the entry opens directly on step 4, for the leader's name, with no
    // tribe name typed on step 3.
    t.setup_kind = 4;
    t.text_control = 0x2400;
    t.text_control_events = 1;
    dos_setup_event(engine, &t, 60, 1);
    ASSERT_EQ(dos_setup_form(engine), 3);
    snap(engine, prefix + "name.png");
    // The input ends in the same event that brings the dialog's handle, so the name entry gives
    // way to the text box in one step.
    t.text_input_active = 0;
    t.setup_dialog_2 = 0x2402;
    dos_setup_event(engine, &t, 70, 1);
    ASSERT_EQ(dos_init_text_showing(engine), 1);
    snap(engine, prefix + "init_text.png");
  }
}

}  // namespace
