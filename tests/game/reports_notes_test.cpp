// The notes on w16 with the synthetic edition's template 135: which kinds show under which options,
// years and movers, the dialog sized to its text and placed at the top, Enter closing it through
// OK, a picture of each kind, the watched open and a failed one; the key-word fix-up; and the
// settler advice on small worlds.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/reports/reports_notes.h"
#include "game/units/units_standins.h"
#include "game/world/world_new_game.h"
#include "return_sites.h"
#include "shell_dialog_fixture.h"
#include "support/rsc_writer.h"
#include "w16/user/w16_paint.h"
#include "w16/user/w16_user_defs.h"

namespace {

constexpr uint32_t kGrDialogOpen = 0x1098124F;
// Each text is put at this same offset, so a new name replaces the one before it, and just one can
// be in use at a time.
constexpr uint16_t kNameAt = 0xC800;

// A note runs its own message loop, so the call_ that shows it returns after the dialog has
// closed. The player's part therefore runs from inside that loop: when no paint is pending,
// paint_then_act fires when_idle_, which by default measures and pictures the open note and posts
// Enter. Tests then check the seen_ fields, the picture and the recorded return addresses once the
// call is back.
class NoteTest : public ShellDialogTest {
 protected:
  void SetUp() override {
    ShellDialogTest::SetUp();
    // The queue hook is a plain function without a context argument, so it finds the running test
    // through this pointer. The probe listener is handed its object and doesn't need it.
    current_ = this;
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &NoteTest::on_call, this}), 0);
    w16_set_queue_hooks(&w16_window_filter, &NoteTest::paint_then_act, &w16_dispatch_to_window);
    // The colours of a 16-colour display, without a colour table.
    gg_set_word(gg::g_is16ColorDisplay, 1);
    call_(InitGameColorTables, VM_FN(InitGameColorTables));
    // The tests pass the bare name, such as HoW, while the resource is called HLP_HoW. Each kind
    // of note has its own prefix here, so a note of the wrong kind would not find its text.
    open_resources({rsc_text(1, "HLP_HoW", "HoW HoW\rXoXo oHo WWW HoW XXX oo"),
                    rsc_text(2, "ADV_HoX", "HHH XXX Command-o WWW ooo HHH XXX"),
                    rsc_text(3, "ERR_XoX", "XoX\r\rWoW")});
    // This action fires once. A test that shows several notes must set it again before each one,
    // or the next note gets no Enter.
    when_idle_ = [this] { look_and_press_enter(); };
  }
  void TearDown() override {
    // Cleared before the base class tears down, so a hook called during that time finds no test to
    // act on.
    current_ = nullptr;
    ShellDialogTest::TearDown();
  }

  static void on_call(void* context, const CallEvent& event) {
    auto* self = static_cast<NoteTest*>(context);
    // Phase 1 is the entry to the call. Counting just that phase gives one record for each open,
    // including an open that fails.
    if (event.callee == kGrDialogOpen && event.phase == 1) self->open_returns_.push_back(event.return_address);
    if (event.phase == 1) self->entries_.emplace_back(event.callee, event.return_address);
  }
  // The window manager's paints, then, when none is left, what the player does.
  static uint16_t paint_then_act(int32_t all_windows, uint16_t filter_window) {
    const uint16_t window = w16_next_paint_window(all_windows, filter_window);
    // The action is taken out before it runs, so it can't start a second time from the loop it is
    // in. It may also store a follow-up in when_idle_ while running, because the lambda being
    // executed lives in the temporary and not in the field.
    if (window == 0 && current_ != nullptr && current_->when_idle_) std::exchange(current_->when_idle_, nullptr)();
    return window;
  }
  // The open note as the player sees it, then Enter.
  void look_and_press_enter() {
    // The rectangles and the picture must be taken before Enter is posted, since they belong to a
    // window that is gone once the loop handles the key.
    const uint16_t dialog = window_of(gg_read32(gg::g_currentDialogPort));
    seen_window_ = window_rect(dialog);
    seen_ok_ = item_rect(dialog, 101);
    seen_text_ = item_rect(dialog, 102);
    picture_ = window_picture(dialog, &width_, &height_);
    ASSERT_EQ(w16_queue_post(dialog, kWmChar, 13, 0, 0, 0), 0);
  }
  // The template's own window and items, before a note sizes them.
  void template_layout() {
    // Opens template 135 directly, without the note code, to get the sizes that the note's own
    // layout is measured against.
    const FarPtr port = opened(135);
    const uint16_t dialog = window_of(port);
    plain_window_ = window_rect(dialog);
    plain_ok_ = item_rect(dialog, 101);
    plain_text_ = item_rect(dialog, 102);
    close(port);
  }
  FarPtr name(const std::string& n) { return put_text(kNameAt, n); }
  // Looks for the entry into ShowTextNoteDialog in the trace. The table of cases expects false
  // right after cases that gave true, so it relies on the trace covering the latest call_ alone.
  bool shown() const {
    const std::vector<std::string> t = call_.trace();
    return std::find(t.begin(), t.end(), "ShowTextNoteDialog>") != t.end();
  }

  static inline NoteTest* current_ = nullptr;
  std::function<void()> when_idle_;
  std::vector<uint32_t> open_returns_;
  std::vector<std::pair<uint32_t, uint32_t>> entries_;  // every watched entry: callee and return address
  // Rectangles are left, top, right, bottom. The seen_ ones come from an open note, the plain_
  // ones from the untouched template.
  std::vector<int16_t> seen_window_, seen_ok_, seen_text_, plain_window_, plain_ok_, plain_text_;
  std::vector<uint32_t> picture_;
  int32_t width_ = 0, height_ = 0;
};

TEST_F(NoteTest, EachKindShowsOnlyWhenItsTestHolds) {
  struct Case {
    const char* what;
    int kind;  // 0 help, 1 advice, 2 error
    uint16_t options;
    int16_t year, active, human;
    bool shown;
  };
  // Advice needs bit 0 of the options and a year below zero: 0x53 has that bit among others and
  // passes, 0x10 lacks it and fails, and year 0 fails where -1 passes. An error needs the active
  // mover to equal the human one, so 3 and 3 show it while 2 and 3 don't. Help passes with no
  // options and in a positive year.
  const Case cases[] = {
      {"help, always", 0, 0, 100, 0, 1, true},
      {"advice with the option, year -1", 1, 1, -1, 0, 1, true},
      {"advice in year 0", 1, 1, 0, 0, 1, false},
      {"advice without the option", 1, 0x10, -1, 0, 1, false},
      {"advice with other options too", 1, 0x53, -4000, 0, 1, true},
      {"error for the human mover", 2, 0, 0, 3, 3, true},
      {"error for another mover", 2, 0, 0, 2, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gg_set_word(gg::g_gameOptions, c.options);
    gg_set_word(gg::g_gameYear, static_cast<uint16_t>(c.year));
    gg_set_word(gg::g_activeQor, static_cast<uint16_t>(c.active));
    gg_set_word(gg::g_humanPlayer, static_cast<uint16_t>(c.human));
    // Starts at 1 so that the help note's reset to 0 can be seen.
    gg_set_word(gg::g_dialogHelpRequested, 1);
    // Set afresh for each case. A case that shows nothing leaves its action unused, and the next
    // round replaces it.
    when_idle_ = [this] { look_and_press_enter(); };
    if (c.kind == 0) call_(ShowHelpNote, VM_FN(ShowHelpNote), Dword{name("HoW")});
    if (c.kind == 1) call_(ShowInstantAdvice, VM_FN(ShowInstantAdvice), Dword{name("HoX")});
    if (c.kind == 2) call_(ShowErrorNote, VM_FN(ShowErrorNote), Dword{name("XoX")});
    EXPECT_EQ(shown(), c.shown);
    EXPECT_EQ(gg_read32(gg::g_currentDialogPort), 0u) << "no note is left open";
    if (c.kind == 0) {
      EXPECT_EQ(gg_word(gg::g_dialogHelpRequested), 0);
    }
  }
}

// Return as the keyboard brings it, the key-down and its release: the shown note's OK, its first tab
// stop and default button, has the focus, and the dialog manager presses it.
TEST_F(NoteTest, AReturnFromTheKeyboardClosesTheNote) {
  // Tells a note closed by the keys from one closed by the fallback. If the two key messages don't
  // end the loop, the next idle moment sets this and posts the character, so the test fails
  // instead of waiting forever.
  bool rescued = false;
  when_idle_ = [this, &rescued] {
    // The last-but-one argument is the Windows key data: repeat count 1 and scan code 0x1C. The
    // release adds the two top bits, for a key that was down and is now going up.
    ASSERT_EQ(w16_queue_post_char(0, kWmKeyDown, kVkReturn, 0x001C0001, 13), 0);
    ASSERT_EQ(w16_queue_post_char(0, kWmKeyUp, kVkReturn, 0xC01C0001, 0), 0);
    // Still open once the keys are taken: the character the loop looks for ends it.
    when_idle_ = [this, &rescued] {
      rescued = true;
      look_and_press_enter();
    };
  };
  call_(ShowHelpNote, VM_FN(ShowHelpNote), Dword{name("HoW")});
  EXPECT_TRUE(shown());
  EXPECT_FALSE(rescued) << "the keyboard's Return did not close the note";
}

TEST_F(NoteTest, TheNoteGrowsToItsTextAndSitsAtTheTop) {
  template_layout();
  call_(ShowHelpNote, VM_FN(ShowHelpNote), Dword{name("HoW")});
  // Stops here if the note never opened, as the checks below index into the rectangle.
  ASSERT_FALSE(seen_window_.empty());
  // Two lines: the second (96 pixels) fits the area's 160.
  const int16_t growth = static_cast<int16_t>(plain_text_[1] + 2 * kFontHeight - plain_text_[3]);
  // Only the bottom edge moves. With a text area from 10 to 30 and a font height of 16, say, the
  // bottom becomes 10 + 32 = 42 and the growth is 12. The window's height and the OK button's top
  // and bottom must shift by that same amount.
  EXPECT_EQ(seen_text_, (std::vector<int16_t>{plain_text_[0], plain_text_[1], plain_text_[2],
                                              static_cast<int16_t>(plain_text_[1] + 2 * kFontHeight)}));
  const int16_t width = static_cast<int16_t>(plain_window_[2] - plain_window_[0]);
  const int16_t height = static_cast<int16_t>(plain_window_[3] - plain_window_[1] + growth);
  EXPECT_EQ(seen_window_[1], 40) << "the top at 40";
  EXPECT_EQ(seen_window_[3] - seen_window_[1], height);
  EXPECT_EQ(seen_window_[0], (w16_screen_width() - width) / 2) << "centred across";
  // The button moves down with the text and keeps its size and its place across.
  EXPECT_EQ(seen_ok_, (std::vector<int16_t>{plain_ok_[0], static_cast<int16_t>(plain_ok_[1] + growth), plain_ok_[2],
                                            static_cast<int16_t>(plain_ok_[3] + growth)}));
  EXPECT_NE(gg_word(gg::g_dialogResult), 0) << "Enter pressed OK";
}

TEST_F(NoteTest, TheWatchedOpenReturnsBehindItsCallSite) {
  call_(ShowHelpNote, VM_FN(ShowHelpNote), Dword{name("HoW")});
  // Comparing the whole list also proves that one note opens one dialog.
  EXPECT_EQ(open_returns_, std::vector<uint32_t>{0x10E003C7u});
}

// The looks that redraw the notes tell the three kinds apart, and see the note drawn and waiting, by where
// these calls return to.
TEST_F(NoteTest, EachKindCallsTheNoteAndItsDrawingFromTheirOwnSites) {
  // One setting serves all three kinds: the advice bit is on, the year is negative, and the active
  // mover is the human.
  gg_set_word(gg::g_gameOptions, 1);
  gg_set_word(gg::g_gameYear, static_cast<uint16_t>(-1));
  gg_set_word(gg::g_activeQor, 1);
  gg_set_word(gg::g_humanPlayer, 1);
  const struct {
    const char* what;
    std::function<void()> show;
    uint32_t note;
  } cases[] = {
      {"help", [this] { call_(ShowHelpNote, VM_FN(ShowHelpNote), Dword{name("HoW")}); }, 0x10E00048},
      {"advice", [this] { call_(ShowInstantAdvice, VM_FN(ShowInstantAdvice), Dword{name("HoX")}); }, 0x10E007E1},
      {"error", [this] { call_(ShowErrorNote, VM_FN(ShowErrorNote), Dword{name("XoX")}); }, 0x10E00842},
  };
  for (const auto& c : cases) {
    // All three kinds share the return address of TextBoxDrawAndClose, so an entry left from an
    // earlier kind would satisfy the check for a later one.
    entries_.clear();
    when_idle_ = [this] { look_and_press_enter(); };
    c.show();
    const auto called = [&](uint32_t callee, uint32_t ret) {
      return std::find(entries_.begin(), entries_.end(), std::pair{callee, ret}) != entries_.end();
    };
    EXPECT_TRUE(called(VM_FROM(ShowTextNoteDialog), c.note)) << c.what;
    EXPECT_TRUE(called(VM_FROM(TextBoxDrawAndClose), 0x10E00655u)) << c.what;
  }
}

TEST_F(NoteTest, EachKindMakesItsPicture) {
  gg_set_word(gg::g_gameOptions, 1);
  gg_set_word(gg::g_gameYear, static_cast<uint16_t>(-100));
  gg_set_word(gg::g_activeQor, 1);
  gg_set_word(gg::g_humanPlayer, 1);
  struct Kind {
    const char* golden;
    std::function<void()> show;
  };
  const Kind kinds[] = {
      {"note_help.png", [this] { call_(ShowHelpNote, VM_FN(ShowHelpNote), Dword{name("HoW")}); }},
      {"note_advice.png", [this] { call_(ShowInstantAdvice, VM_FN(ShowInstantAdvice), Dword{name("HoX")}); }},
      {"note_error.png", [this] { call_(ShowErrorNote, VM_FN(ShowErrorNote), Dword{name("XoX")}); }},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.golden);
    // Without this, a note that failed to show would be compared using the previous kind's
    // picture.
    picture_.clear();
    when_idle_ = [this] { look_and_press_enter(); };
    k.show();
    ASSERT_FALSE(picture_.empty());
    expect_golden(k.golden, picture_, width_, height_);
  }
}

// The 68000 looks take the note's text as it is given to the note's box, by that call's own site.
TEST_F(NoteTest, TheNotesTextGoesToItsBoxFromItsOwnSite) {
  ReturnSites boxes;
  boxes.listen(VM_FROM(TextBoxSetup));
  call_(ShowHelpNote, VM_FN(ShowHelpNote), Dword{name("HoW")});
  EXPECT_EQ(boxes.returns, std::vector<uint32_t>{0x10E0049Cu});
}

TEST_F(NoteTest, AFailedOpenShowsNothingAndKeepsTheMessage) {
  // A module with a name but no template makes the open fail. The attempt is still recorded, the
  // message buffer must keep its earlier text, and no port may be left behind.
  NeWriter empty;
  empty.module_name = "QOR";
  make_current_module(empty);
  vm_write_bytes(gg_addr(gg::g_messageText), "kept", 5);
  call_(ShowHelpNote, VM_FN(ShowHelpNote), Dword{name("HoW")});
  EXPECT_EQ(read_text(gg_addr(gg::g_messageText)), "kept");
  EXPECT_EQ(open_returns_, std::vector<uint32_t>{0x10E003C7u});
  EXPECT_EQ(gg_read32(gg::g_currentDialogPort), 0u);
}

// ---- the key words ----

class KeyWordTest : public GameFunctionTest {};

// Both words are eight characters long, so the replacement happens in place and the text behind it
// never moves.
TEST_F(KeyWordTest, WholeKeyWordsMetByTheScanAreReplaced) {
  struct Case {
    const char* what;
    std::string text, after;
  };
  // Built by length, because a NUL inside a plain string literal would end the text there when it
  // is turned into a std::string.
  const std::string nul(1, '\0');
  // These fix what the scan misses as well as what it finds. In "CommaCommand-" the match on
  // "Comma" breaks at the second C, and the word beginning at that C is passed over, while the
  // later separate one is replaced. A word directly behind a replaced one is also left alone, and
  // nothing beyond the NUL changes.
  const Case cases[] = {
      {"one word", "Press Command-K now", "Press Control-K now"},
      {"two adjacent", "Command-Command-X", "Control-Command-X"},
      {"one at the very end, stale bytes behind", "at the end Command-" + nul + "Command-",
       "at the end Control-" + nul + "Command-"},
      {"a partial match reaching the NUL", "xComm" + nul + "and-Command-", "xComm" + nul + "and-Command-"},
      {"one inside a partial match", "CommaCommand- Command-", "CommaCommand- Control-"},
      {"none", "no key here", "no key here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FarPtr text = gg_addr(gg::g_messageText);
    // Clearing the whole buffer ends each text with a NUL and removes what the previous case left.
    std::vector<uint8_t> zero(gg::g_messageText.bytes(), 0);
    vm_write_bytes(text, zero.data(), static_cast<uint32_t>(zero.size()));
    vm_write_bytes(text, c.text.data(), static_cast<uint32_t>(c.text.size()));
    call_(ReplaceCommandWithControl, VM_FN(ReplaceCommandWithControl));
    // Read by the expected length and not up to the NUL, so the stale bytes behind the terminator
    // are compared too.
    std::string got(c.after.size(), '\0');
    for (uint32_t i = 0; i < got.size(); ++i) got[i] = static_cast<char>(vm_read8(vm_far_add(text, i)));
    EXPECT_EQ(got, c.after);
  }
}

TEST_F(KeyWordTest, AKeyWordFillingTheBufferToItsLastByteStopsThere) {
  const FarPtr text = gg_addr(gg::g_messageText);
  const uint32_t n = gg::g_messageText.bytes();
  // The buffer holds no NUL at all, so only its size can stop the scan. The filler is the key
  // word's own first letter, which keeps starting matches that fail.
  std::vector<uint8_t> bytes(n, 'C');
  const std::string key = "Command-";
  std::copy(key.begin(), key.end(), bytes.end() - 8);
  vm_write_bytes(text, bytes.data(), n);
  call_(ReplaceCommandWithControl, VM_FN(ReplaceCommandWithControl));
  EXPECT_EQ(read_text(vm_far_add(text, n - 8), 8), "Control-");
}

// ---- the settler advice ----

class SettlerAdviceTest : public GameFunctionTest {
 protected:
  void SetUp() override {
    GameFunctionTest::SetUp();
    // These notes are global, so they are reset lest one test's settings reach the next.
    units_standin_notes = UnitsStandinNotes{};
    build_world();
  }
  void build_world() {
    // Grassland at x 10 to 19, hills at 20 to 29, plains at 30 to 39 (rows 10 to 29); the edges in
    // grassland rows too.
    std::vector<std::string> rows(50, std::string(80, '.'));
    // Each row adds up to the map's 80 columns: four strips of 10 and 40 more. The digits are
    // terrain codes: 2 grassland, 4 hills, 1 plains.
    for (uint32_t y = 10; y < 30; ++y)
      rows[y] = std::string(10, '.') + std::string(10, '2') + std::string(10, '4') + std::string(10, '1') + std::string(40, '.');
    for (uint32_t y = 40; y < 43; ++y) rows[y] = std::string(80, '2');
    world().map(rows);
    world().human(1);
  }
  // The site values lie in the layer that starts 80 columns along. That is why a neighbour one
  // step past either edge falls into the layer beside it.
  void site(uint16_t x, uint16_t y, uint8_t v) { world().set_layer(MapLayer{80, 0}, x, y, v); }
  std::vector<std::string> advise(uint16_t nation = 1, uint16_t unit = 0) {
    advice_.clear();
    call_(GiveSettlerAdvice, VM_FN(GiveSettlerAdvice), w(nation), w(unit));
    return advice_;
  }
};

using Names = std::vector<std::string>;

TEST_F(SettlerAdviceTest, ACitySiteAtItsBestGetsTheCityAdvice) {
  world().unit(1, 0, 0, 12, 12);
  struct Case {
    const char* what;
    uint8_t here, neighbour;
    Names advice;
  };
  // A site needs at least 10 and no better neighbour; an equal one doesn't matter. The poor site
  // has a neighbour of 0, so its own 9 is what silences the advice.
  const Case cases[] = {
      {"the best site", 12, 12, {"BUILDCITY"}},
      {"a neighbour better", 12, 13, {}},
      {"a poor site", 9, 0, {}},
      {"the least good site", 10, 10, {"BUILDCITY"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (uint16_t x = 11; x <= 13; ++x)
      for (uint16_t y = 11; y <= 13; ++y) site(x, y, c.here);
    // Written after the loop, which also covers this square.
    site(13, 11, c.neighbour);  // north-east
    EXPECT_EQ(advise(), c.advice);
  }
}

TEST_F(SettlerAdviceTest, EdgeSquaresCompareWithTheNextLayersColumns) {
  struct Case {
    const char* what;
    uint16_t x;
    MapLayer layer;  // where the neighbour beyond the edge is read
    uint16_t column;
    uint8_t value;
    Names advice;
  };
  // The site is worth 20. Left of column 0 is overall column 79, in the terrain layer; right of
  // column 79 is column 160, the first of the units layer. There 5 loses to 20, while 200 beats
  // it, so the byte is compared as unsigned: as a signed one it would be -56.
  const Case cases[] = {
      {"left edge, low byte in column 79", 0, kLayerTerrain, 79, 5, {"BUILDCITY"}},
      {"left edge, high byte in column 79", 0, kLayerTerrain, 79, 200, {}},
      {"right edge, low byte in the units layer", 79, kLayerUnits, 0, 0, {"BUILDCITY"}},
      {"right edge, high byte in the units layer", 79, kLayerUnits, 0, 200, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameWorld& wd = world();
    // All real neighbours are set to 0, so the byte beyond the edge alone decides.
    for (uint16_t x = 0; x < 80; ++x)
      for (uint16_t y = 40; y <= 42; ++y) site(x, y, 0);
    site(c.x, 41, 20);
    wd.unit(1, 1, 0, c.x, 41);
    wd.set_layer(c.layer, c.column, 41, c.value);
    EXPECT_EQ(advise(1, 1), c.advice);
    // Frees the slot, as the next case puts its settlers into the same one.
    call_(DeleteUnit, VM_FN(DeleteUnit), w(1), w(1));
  }
}

TEST_F(SettlerAdviceTest, NextToItsOwnCityASettlerHearsWhatToBuild) {
  struct Case {
    const char* what;
    uint16_t x, city_x, owner;
    uint8_t improvements;
    bool water;
    int8_t hills_move;
    uint16_t settlers;
    Names advice;
  };
  // The improvement bits are 0x02 irrigation, 0x04 mine and 0x08 road. For hills, move 2 gives
  // mining alone, move 1 gives mining and then the road, and with the mine already there just the
  // road remains. On plains, irrigation comes first and the road is advised only when irrigation
  // isn't possible or is already done.
  const Case cases[] = {
      {"hills: mining", 22, 23, 1, 0, false, 2, 1, {"MINING"}},
      {"hills of move 1: mining then road", 22, 23, 1, 0, false, 1, 1, {"MINING", "ROAD"}},
      {"hills mined already, move 1: road", 22, 23, 1, 0x04, false, 1, 1, {"ROAD"}},
      {"plains with water: irrigation only", 32, 33, 1, 0, true, 2, 1, {"IRRIGATE"}},
      {"plains without water: road", 32, 33, 1, 0, false, 2, 1, {"ROAD"}},
      {"plains irrigated, with water: road", 32, 33, 1, 0x02, true, 2, 1, {"ROAD"}},
      {"plains with a road", 32, 33, 1, 0x08, false, 2, 1, {}},
      {"two settlers: no road", 32, 33, 1, 0, false, 2, 2, {}},
      {"city two squares away", 32, 34, 1, 0, true, 2, 1, {}},
      {"another nation's city", 32, 33, 2, 0, true, 2, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each case, so no city or improvement carries over. It starts blank, so the
    // map has to be built again.
    world_.emplace();
    build_world();
    world().city(0, c.city_x, 15, c.owner);
    world().unit(1, 0, 0, c.x, 15);
    world().improve(c.x, 15, c.improvements);
    // Zero is below the 10 a city site needs, which keeps the city advice out of these results.
    for (uint16_t x = 10; x < 40; ++x)
      for (uint16_t y = 10; y < 30; ++y) site(x, y, 0);
    vm_write8(gg_addr(gg::g_terrainTypes, 4), static_cast<uint8_t>(c.hills_move));
    // The counts lie 28 bytes apart per nation, so this is nation 1's first word, for unit type 0.
    // It is written after the unit is placed, so the case's number stands, and two settlers need
    // no second unit on the map.
    gg_write16(gg::g_activeUnits, 28 * 1, c.settlers);
    if (c.water) world().improve(c.x, 14, 0x02);  // irrigated land north of the settlers
    EXPECT_EQ(advise(), c.advice);
    if (!c.advice.empty()) {
      EXPECT_EQ(read_text(gg_addr(gg::g_textSubstParams, 0)), GameRules::city_name(0)) << "the city named";
    }
  }
}

TEST_F(SettlerAdviceTest, UnitsBeyondTheTableGetNothing) {
  world().unit(1, 0, 0, 12, 12);
  // Unit 0 stands on a square worth far more than the 10 a city site needs. Index 128 is the first
  // one past the table, and 0xFFFF is -1 as a signed word, so both ends of the range are tried.
  site(12, 12, 50);
  EXPECT_EQ(advise(1, 128), Names{});
  EXPECT_EQ(advise(1, 0xFFFF), Names{});
}

}  // namespace
