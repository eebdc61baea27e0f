// The custom-world screen and its help page, driven through the title module by the game's calls:
// the states and their exits, the intro in the three instances, the question boxes from the data
// set's tables, the highlights that follow g_worldParams, the help page over the saved screen, the
// failed read, and the goldens.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dos/dos_module_parts.h"
#include "dos/draw/dos_pc98_set.h"
#include "dos/leader/dos_custom.h"
#include "dos/leader/dos_leader.h"
#include "dos/play/dos_title_module.h"
#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_pc98.h"
#include "support/dos_edition.h"
#include "tests/dos/dos_city_fixture.h"
#include "tests/dos/dos_golden.h"

namespace {

// Window handles the tests make up. Later notes use kHelpNote + 1 and + 2, so each note arrives as
// a new window and cannot be mistaken for one handled before.
constexpr uint16_t kCustomDialog = 0x600, kHelpNote = 0x700;

// A test picks an instance with look(), enters the screen with open(), moves time on with tick(),
// then reads the steps the observer recorded. The observer's list and the state record are checked
// side by side.
class DosCustomTest : public DosCityTest {
 protected:
  void SetUp() override {
    DosCityTest::SetUp();
    look(0);
  }
  // The flag is set only after a successful load, so a failed or unused PC-98 set is not closed
  // here.
  void TearDown() override {
    if (pc98_open_) dos_pc98_close();
    DosCityTest::TearDown();
  }
  // Starts the engine afresh in instance 0 (VGA), 1 (EGA) or 2 (PC-98). The observer, font and
  // answers are set after start(), and the step list is cleared last so that a test sees only its
  // own steps. A test that wants other answers must call params() after look().
  void look(int32_t index) {
    if (index == 2 && !pc98_open_) {
      // Static, because the loader is handed its address and the object must outlive this call.
      static Pc98Edition edition;
      edition = pc98_edition();
      // A failed ASSERT leaves only this helper, not the test that called it.
      ASSERT_EQ(dos_pc98_load(pc98_edition_read, &edition, nullptr), 1);
      pc98_open_ = true;
    }
    start(index);
    dos_custom_set_observer(e(), city_record_step, nullptr);
    dos_front_screen(e())->port->font = 1;
    params(0, 1, 2, 0);
    city_steps().clear();
  }
  DosCustomState& st() { return e()->custom; }
  DosTitleState& title() { return e()->title.record; }
  DosScreen* front() { return dos_front_screen(e()); }
  // Writes one answer word per question, in row order: the third argument is the answer to
  // question 2.
  static void params(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    const uint16_t v[4] = {a, b, c, d};
    for (uint32_t i = 0; i < 4; ++i) gg_write16(gg::g_worldParams, i, v[i]);
  }
  // The title menu's choice: CustomizeWorldDialog entered, its dialog (template 143) made.
  void open(uint64_t t = 1000) {
    // The order matters. Hook 118 opens the screen, the dialog is created between the entry and
    // the exit of hook 71, and that exit starts the intro on the dialog it finds.
    dos_title_set_state(e(), 2, t);
    call(118, 1, 0x11E00826, {}, t);
    call(71, 1, 0x11080290, {}, t);
    window(kWinEvDialogCreated, kCustomDialog, 143, t);
    call(71, 2, 0x11080290, {}, t);
  }
  // Any other game call at the time: the title module's advance and update.
  void tick(uint64_t t) { call(1, 1, 0x10000000, {}, t); }
  // Reads the running player, so it is only meaningful after open() has started an intro.
  uint64_t frame_time(uint32_t n) { return dos_seq_frame_time(&st().player, n); }
  // The screen's own steps, the sequencer's ("start", "fade", "end" ...) left out.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const CityStep& s : city_steps())
      if (s.name.rfind("custom", 0) == 0 || s.name.rfind("help", 0) == 0 || s.name == "pointer") out.push_back(s.name);
    return out;
  }
  std::vector<int32_t> values_of(const char* name) const {
    std::vector<int32_t> out;
    for (const CityStep& s : city_steps())
      if (s.name == name) out.push_back(s.value);
    return out;
  }
  // Returns a copy, so a page taken before a change can be compared with the page after it.
  std::vector<uint8_t> page0() const {
    const DosSurface& p = dos_front_screen(const_cast<DosCustomTest*>(this)->e())->pages[0];
    return std::vector<uint8_t>(p.pixels, p.pixels + p.pitch * p.height);
  }
  bool pc98_open_ = false;
};

// Walks the state numbers once through: 0 closed, 5 opened without its dialog, 1 intro, 2 question
// boxes, 4 dialog gone. State 3, the help page, has its own tests below.
TEST_F(DosCustomTest, TheStatesFollowTheTitleModuleAndTheGamesDialog) {
  struct Step {
    const char* what;
    uint8_t state;
    int8_t row;
    int32_t replicas;
  };
  std::vector<Step> seen;
  auto note = [&](const char* what) {
    // The two replicas are summed into one number, which is 2 while the screen is open and 0 once
    // it has closed.
    seen.push_back({what, st().state, st().row, dos_replica_active(e(), 6) + dos_replica_active(e(), 20)});
  };
  note("reset");
  dos_title_set_state(e(), 2, 500);
  call(118, 1, 0x11E00826, {}, 1000);
  note("entered");
  call(71, 1, 0x11080290, {}, 1000);
  window(kWinEvDialogCreated, kCustomDialog, 143, 1000);
  call(71, 2, 0x11080290, {}, 1000);
  note("started");
  tick(2000);
  note("intro over");
  // Four calls take the row from 0 to 4, one past the last question. The fifth finds no row to
  // leave and records no step.
  for (int32_t n = 0; n < 5; ++n) dos_custom_next(e(), 3000 + n);
  note("past the last");
  // Only the field is cleared. The screen notices at the next tick, reports custom_end with the
  // row it stood on, and keeps that row until the title module moves on.
  title().custom_dialog = 0;  // the game's dialog has gone
  tick(4000);
  note("dialog gone");
  dos_title_set_state(e(), 6, 5000);
  tick(5000);
  note("title moved on");
  const std::vector<Step> expected = {{"reset", 0, -1, 0},       {"entered", 5, -1, 2},  {"started", 1, 0, 2},
                                      {"intro over", 2, 0, 2},   {"past the last", 2, 4, 2}, {"dialog gone", 4, 4, 2},
                                      {"title moved on", 0, -1, 0}};
  // Must hold before the loop, which indexes both lists by the same number.
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].state, expected[i].state) << seen[i].what;
    EXPECT_EQ(seen[i].row, expected[i].row) << seen[i].what;
    EXPECT_EQ(seen[i].replicas, expected[i].replicas) << seen[i].what;
  }
  EXPECT_EQ(values_of("custom_next"), (std::vector<int32_t>{0, 1, 2, 3})) << "a fifth call answers 0";
  EXPECT_EQ(values_of("custom_end"), std::vector<int32_t>{4});
  // The abandon from any open state; a start on a dialog of another template does nothing.
  open(6000);
  // The screen is still in its intro here, so this covers an abandon before any box is drawn.
  dos_title_abandon(e(), 6100);
  EXPECT_EQ(st().state, 0);
  EXPECT_EQ(dos_replica_active(e(), 20), 0);
  dos_title_set_state(e(), 2, 7000);
  call(118, 1, 0x11E00826, {}, 7000);
  call(71, 1, 0x11080290, {}, 7000);
  // Template 144 instead of 143: the exit of hook 71 finds no dialog of this screen, and the state
  // stays 5.
  window(kWinEvDialogCreated, kCustomDialog, 144, 7000);
  call(71, 2, 0x11080290, {}, 7000);
  EXPECT_EQ(st().state, 5);
  // A new start over a running one counts a sequencing problem.
  title().custom_dialog = 0x610;
  // The counter is not tied to an engine and may already hold counts, so only its rise is
  // compared.
  const uint32_t before = dos_data_counter(22);
  dos_custom_start(e(), &title(), 8000);
  dos_custom_start(e(), &title(), 8100);
  EXPECT_EQ(dos_data_counter(22), before + 1);
  EXPECT_EQ(st().state, 1);
}

// In VGA, opening shows the picture at once. In the other two instances a fade comes first, and
// picture and pointer wait for its end.
TEST_F(DosCustomTest, TheIntroFadesOnlyInSixteenColoursAndAKeySkipsTheFade) {
  open();
  EXPECT_EQ(names(), (std::vector<std::string>{"custom", "custom_pic", "pointer"})) << "VGA: no fade";
  for (int32_t index : {1, 2}) {
    look(index);
    e()->seq.fade_buffer.used = 1;  // as the title's fades leave it
    open(1000);
    EXPECT_EQ(names(), (std::vector<std::string>{"custom"})) << index;
    EXPECT_EQ(values_of("fade").size(), 1u);
    // Frames 29 and 30 pin the boundary: at 29 the intro still runs, and at 30 a single update
    // shows the picture and draws box 0.
    tick(frame_time(29));
    EXPECT_EQ(st().state, 1);
    tick(frame_time(30));
    EXPECT_EQ(names().back(), "custom_box") << "the picture after 30 frames, then box 0";
    EXPECT_EQ(st().state, 2);
    EXPECT_EQ(values_of("custom_pic").size(), 1u);
    // Skipped: the picture at once.
    look(index);
    open(1000);
    // Finishing the player brings the picture and the pointer only. Box 0 waits for the next tick,
    // so "pointer" is the last step.
    dos_seq_finish(&st().player, 1500);
    EXPECT_EQ(names().back(), "pointer");
  }
  // The report counts the frames since the intro's start.
  look(0);
  open(1000);
  tick(2000);
  dos_custom_next(e(), frame_time(70));
  // Moving on records custom_next and then the box of the new row, so the report is the last step
  // but one.
  const CityStep& next = city_steps()[city_steps().size() - 2];
  EXPECT_EQ(next.name, "custom_next");
  EXPECT_EQ(next.count, 70u);
  EXPECT_EQ(next.kind, 3);
}

TEST_F(DosCustomTest, ThePc98ScreenShowsThePc98SetsPictureForCustomPic) {
  look(2);
  open();
  dos_seq_finish(&st().player, 1500);
  const Pc98Picture* picture = dos_pc98_picture("CHANGE.PIC");
  ASSERT_NE(picture, nullptr);
  const DosSurface& page = front()->pages[0];
  // The offsets below assume rows of 640 bytes, so the width is checked first.
  ASSERT_EQ(page.width, 640);
  // Compares the ten bottom rows: 390 * 640 = 249600, and 6400 bytes more end at 256000, the size
  // of the page.
  EXPECT_EQ(std::memcmp(page.pixels + 390 * 640, picture->pixels + 390 * 640, 10 * 640), 0);
  EXPECT_EQ(std::memcmp(page.pixels, picture->pixels, 300), 0) << "the top left, left of the boxes";
}

TEST_F(DosCustomTest, TheBoxesComeOneByOneFromTheQuestionTables) {
  open();
  tick(2000);
  struct Case {
    int32_t lines;
    std::vector<uint8_t> choices;
    const char* last_line;
  };
  // A choice is numbered 4 * question + answer, so question 2 has 8, 9 and 10. The line count
  // includes the question's own text as well as the answers.
  const Case cases[] = {
      {4, {0, 1, 2}, "_Large"},
      {6, {4, 5, 6}, ""},  // seven lines show six; the fourth answer has no number
      {4, {8, 9, 10}, "_Wet"},  // the piece without its LF is lost
      {4, {12, 13, 14}, "_5 billion"},
  };
  for (int32_t r = 0; r < 4; ++r) {
    // Boxes stay drawn as the row moves on: at row 2, boxes 0 to 2 are drawn and box 3 is not.
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(st().rows[k].drawn, k <= r ? 1 : 0) << r << " " << k;
    const DosCustomRow& row = st().rows[r];
    EXPECT_EQ(row.box.left, 200);
    EXPECT_EQ(row.box.top, 50 * r + 1);
    EXPECT_EQ(row.line_count, cases[r].lines) << r;
    EXPECT_EQ(std::vector<uint8_t>(row.choices, row.choices + row.choice_count), cases[r].choices) << r;
    EXPECT_STREQ(row.lines[row.line_count - 1], cases[r].last_line) << r;
    // Starts at -1 so that a count left unwritten would show.
    int32_t count = -1;
    ASSERT_EQ(dos_custom_row_choices(e(), &count), row.choices);
    EXPECT_EQ(count, row.choice_count);
    EXPECT_EQ(dos_custom_row_record(e()), &st().rows[r].box);
    EXPECT_EQ(dos_custom_value(e()), 0);
    // Answers 1 on the last question too, since the row still moves from 3 to 4. Only a call made
    // at row 4 answers 0.
    EXPECT_EQ(dos_custom_next(e(), 3000), 1);
  }
  EXPECT_EQ(dos_custom_row_record(e()), nullptr) << "row 4 has no box";
  EXPECT_EQ(dos_custom_next(e(), 3100), 0);
  EXPECT_EQ(values_of("custom_box"), (std::vector<int32_t>{0, 1, 2, 3}));
  std::vector<std::string> marks;
  for (const CityStep& s : city_steps())
    if (s.name == "custom_box") marks.push_back(s.mark);
  // The marks are the far addresses of the question texts, 0x5D bytes apart: 0x064F + 0x5D =
  // 0x06AC.
  EXPECT_EQ(marks, (std::vector<std::string>{"R:01A8:064F", "R:01A8:06AC", "R:01A8:0709", "R:01A8:0766"}));
  // The question table's text split as the box takes it: six lines at most, 160 bytes at most.
  DosCustomRow row{};
  // The first two lines take 101 + 59 = 160 bytes with their line ends, exactly the limit. The
  // third would make 163 and is dropped whole, and with it the only answer, so no choice is left.
  const std::string long_text = std::string(100, 'a') + "\n" + std::string(58, 'b') + "\n_c\n";
  dos_custom_split(&row, 1, reinterpret_cast<const uint8_t*>(long_text.data()), static_cast<uint32_t>(long_text.size()));
  EXPECT_EQ(row.line_count, 2) << "160 bytes fit, the third line would pass them";
  EXPECT_EQ(row.choice_count, 0);
}

TEST_F(DosCustomTest, TheHighlightsFollowTheGamesAnswers) {
  params(0, 1, 1, 2);
  open();
  tick(2000);
  // Moves to the last question, so that the box of question 2 is already drawn when its answer
  // changes.
  for (int32_t n = 0; n < 3; ++n) dos_custom_next(e(), 2100);
  EXPECT_EQ(st().rows[2].box.selected, 1) << "answer 1 of question 2: the second item";
  city_steps().clear();
  tick(2200);
  EXPECT_TRUE(values_of("custom_sel").empty()) << "nothing moved";
  // Answer 3 has no item among the three shown, so the highlight goes out, yet the change is still
  // reported as 4 * 2 + 3 = 11.
  params(0, 1, 3, 2);
  tick(2300);
  EXPECT_EQ(st().rows[2].box.selected, -1);
  EXPECT_EQ(values_of("custom_sel"), std::vector<int32_t>{11});
  // Two answers change between updates. One tick reports both in row order: 4 * 0 + 2 = 2, then 4
  // * 2 + 1 = 9. The 11 is left from the tick before.
  params(2, 1, 1, 2);
  tick(2400);
  EXPECT_EQ(values_of("custom_sel"), (std::vector<int32_t>{11, 2, 9}));
  EXPECT_EQ(st().rows[0].box.selected, 2);
  EXPECT_EQ(st().rows[2].box.selected, 1);
}

// The longest key is 23 characters, prefix included: 1 + 22 fits and 1 + 23 is refused. A refusal
// leaves an empty string in the buffer, and spaces, hyphens and underscores pass unchanged.
TEST_F(DosCustomTest, TheHelpKeyIsThePrefixAndTheTopicInCapitals) {
  struct Case {
    const char* prefix;
    const char* name;
    int32_t result;
    const char* key;
  };
  const Case cases[] = {{"*TOP", "ic1", 1, "*TOPIC1"},
                        {"*", "land mass-z_", 1, "*LAND MASS-Z_"},
                        {"*", "abcdefghijklmnopqrstuv", 1, "*ABCDEFGHIJKLMNOPQRSTUV"},  // 23 characters
                        {"*", "abcdefghijklmnopqrstuvw", 0, ""}};
  for (const Case& c : cases) {
    char key[kDosCustomKeyBytes];
    EXPECT_EQ(dos_custom_help_key(reinterpret_cast<const uint8_t*>(c.prefix), static_cast<uint32_t>(std::strlen(c.prefix)),
                                  reinterpret_cast<const uint8_t*>(c.name), static_cast<uint32_t>(std::strlen(c.name)),
                                  key),
              c.result)
        << c.name;
    EXPECT_STREQ(key, c.key);
  }
}

TEST_F(DosCustomTest, TheHelpPageCoversTheScreenWhileTheNoteIsOpen) {
  for (int32_t index : {0, 2}) {
    look(index);
    open();
    dos_seq_finish(&st().player, 1500);
    tick(2000);
    const std::vector<uint8_t> before = page0();
    // A dialog of template 135 is the help note. The page appears within this event, without
    // waiting for a tick.
    window(kWinEvDialogCreated, kHelpNote, 135, 2100);
    EXPECT_EQ(st().state, 3) << index;
    EXPECT_EQ(dos_custom_busy(e()), 1);
    EXPECT_EQ(dos_title_busy(e()), 1) << "the title module is busy while the help page shows";
    EXPECT_EQ(dos_custom_help_window(e()), kHelpNote);
    EXPECT_STREQ(st().help_key, "*TOPIC1");
    // One byte per pixel: 640 * 400 for PC-98 and 320 * 200 for VGA.
    EXPECT_EQ(st().saved_bytes, index == 2 ? 256000 : 64000);
    EXPECT_EQ(std::memcmp(st().saved_page, before.data(), before.size()), 0);
    EXPECT_NE(page0(), before);
    // The same spot at both sizes: pixel (2, 2) on the PC-98 page and (1, 1) on the VGA page.
    EXPECT_EQ(page0()[index == 2 ? 640 * 2 + 2 : 320 + 1], 2) << "the help page's green";
    window(kWinEvDestroyed, kHelpNote, 0, 2200);
    EXPECT_EQ(st().state, 2);
    EXPECT_EQ(dos_custom_busy(e()), 0);
    EXPECT_EQ(dos_custom_help_window(e()), 0);
    EXPECT_EQ(page0(), before) << "the screen with its box comes back";
    const std::vector<std::string> n = names();
    ASSERT_GE(n.size(), 2u);
    EXPECT_EQ(n[n.size() - 2], "help_end");
    EXPECT_EQ(n.back(), "custom_box");
  }
  // Closing on the fourth question puts the row back to the third and redraws its box; the
  // third question's topic is missing: "help_none" once for its note, the screen stays.
  look(0);
  open();
  tick(2000);
  dos_custom_next(e(), 2100);
  dos_custom_next(e(), 2100);
  const std::vector<uint8_t> third = page0();
  window(kWinEvDialogCreated, kHelpNote, 135, 2200);
  // Two updates with the note still open show that the missing topic is not reported again.
  tick(2300);
  tick(2400);
  EXPECT_EQ(values_of("help_none"), std::vector<int32_t>{2});
  EXPECT_EQ(st().state, 2);
  EXPECT_EQ(page0(), third);
  window(kWinEvDestroyed, kHelpNote, 0, 2500);
  dos_custom_next(e(), 2600);
  window(kWinEvDialogCreated, kHelpNote + 1, 135, 2700);
  EXPECT_EQ(values_of("help"), std::vector<int32_t>{3});
  // Cleared so that the lists below hold only what closing the note does.
  city_steps().clear();
  window(kWinEvDestroyed, kHelpNote + 1, 0, 2800);
  EXPECT_EQ(st().row, 2);
  EXPECT_EQ(names(), (std::vector<std::string>{"help_end", "custom_box"}));
  EXPECT_EQ(values_of("custom_box"), std::vector<int32_t>{2});
  // The title module moving on while the page shows closes the screen without restoring it.
  dos_custom_next(e(), 2900);
  window(kWinEvDialogCreated, kHelpNote + 2, 135, 3000);
  ASSERT_EQ(st().state, 3);
  const std::vector<uint8_t> help = page0();
  dos_title_set_state(e(), 8, 3100);
  tick(3100);
  EXPECT_EQ(st().state, 0);
  EXPECT_EQ(page0(), help);
}

// The note cuts the fade short. Picture, pointer and box 0 must come before the help page, because
// the page saves the screen beneath it and restores that when the note closes.
TEST_F(DosCustomTest, AHelpNoteDuringTheIntroShowsBoxZeroAndTheHelpPageInOneUpdate) {
  look(1);
  open();
  ASSERT_EQ(st().state, 1);
  city_steps().clear();
  window(kWinEvDialogCreated, kHelpNote, 135, 1200);
  EXPECT_EQ(st().state, 3);
  EXPECT_EQ(st().rows[0].drawn, 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"custom_pic", "pointer", "custom_box", "help"}));
  // A note while only opened, or after the dialog has gone, is not taken.
  dos_custom_abandon(e(), 1300);
  dos_custom_open(e());
  // In state 5 there is no running screen to cover, so the window is not remembered as a help
  // note.
  window(kWinEvDialogCreated, kHelpNote + 1, 135, 1400);
  EXPECT_EQ(st().help_dialog, 0);
}

TEST_F(DosCustomTest, GoldensOfFourBoxesAndTheHelpPage) {
  const char* names[] = {"custom_vga.png", "custom_ega.png", "custom_pc98.png"};
  for (int32_t index = 0; index < 3; ++index) {
    look(index);
    // Comes after look(), which sets its own answers.
    params(2, 0, 1, 1);
    open();
    dos_seq_finish(&st().player, 1500);
    tick(2000);
    // Three moves reach the last question, so all four boxes are on the page.
    for (int32_t n = 0; n < 3; ++n) dos_custom_next(e(), 2100);
    const DosSurface& page = front()->pages[0];
    const int32_t w = page.width, h = page.height;
    // Room for two screens side by side: the boxes on the left, the help page on the right.
    std::vector<uint32_t> all(static_cast<size_t>(w * 2 * h));
    auto panel = [&](int32_t n) {
      const std::vector<uint32_t> pic = dos_draw_screen_picture(front());
      // A row of the joint picture is 2 * w wide. With w = 320, pixel (5, 1) of panel 1 lands at
      // 640 + 5 + 320 = 965.
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) all[static_cast<size_t>(y * w * 2 + x + n * w)] = pic[static_cast<size_t>(y * w + x)];
    };
    panel(0);
    window(kWinEvDialogCreated, kHelpNote, 135, 2200);
    ASSERT_EQ(st().state, 3);
    panel(1);
    dos_expect_golden(all.data(), w * 2, h, names[index]);
  }
}

// No machine: g_worldParams cannot be read.
class DosCustomUnread : public DosDrawTest {};

// An answer that could not be read is held as -1, which matches no item, so no highlight appears.
// The failure is counted per start, not per frame or call.
TEST_F(DosCustomUnread, AFailedReadCountsOncePerStartAndHighlightsNothing) {
  DosDrawEngine engine(0);
  dos_engine_reset(engine.get());
  // A title record made by hand takes the place of the title module. Its dialog field stays set
  // throughout, and the screen is still in state 2 after the end calls.
  DosTitleState title{};
  title.state = 4;
  title.custom_dialog = kCustomDialog;
  const uint32_t before = dos_data_counter(22);
  for (int32_t start = 1; start <= 2; ++start) {
    dos_custom_open(engine.get());
    dos_custom_start(engine.get(), &title, 1000);
    dos_custom_frame(engine.get(), 2000);
    for (int32_t n = 0; n < 3; ++n) dos_custom_end(engine.get(), &title, 3000 + n, 1);
    EXPECT_EQ(dos_data_counter(22), before + start);
    EXPECT_EQ(engine->custom.state, 2);
    EXPECT_EQ(engine->custom.values[1], -1);
    EXPECT_EQ(engine->custom.rows[0].box.selected, -1);
    // A start over a running screen raises the same counter 22, so the screen is closed before the
    // next round to keep the rise at one per start.
    dos_custom_abandon(engine.get(), 4000);
  }
}

}  // namespace
