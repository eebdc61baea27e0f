// The common dialogs scene in both editions over a fake game: the research choice scripted through
// CompleteResearch, ShowTextDialog, MenuZ and its key polls, the purchase, sale and launch
// questions' texts, the two clicks of an answer in separate polls, and the goldens of the boxes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/game_globals.h"
#include "host/host_api.h"
#include "m68/core/m68_call_sites.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_source.h"
#include "m68/dialogs/m68_common.h"
#include "m68/dialogs/m68_scene_helpers.h"
#include "m68_core_fixture.h"
#include "present/core_events.h"
#include "present/probe_tables.h"

namespace {

// Handle of the dialog window. Its controls get handles of 0x600 plus their id, so the two ranges
// stay apart.
constexpr uint16_t kCommonDialog = 0x500;
// Far pointers with the segment in the high word and the offset in the low word; open_dialog
// splits them that way into argument words. The word stored at kCommonWindowPtr is the dialog's
// handle.
constexpr FarPtr kCommonWindowPtr = 0x14200100, kCommonText = 0x14200200, kCommonArgs = 0x14300400;
// Return addresses of the four places that open a dialog. The tracker tells the questions apart by
// this address and not by their text, so an address one higher is already a different site.
constexpr uint32_t kCommonResearch = 0x117029F1, kCommonPurchase = 0x10305CD4, kCommonSale = 0x10306291,
                   kCommonLaunch = 0x10700F99;
// What the fake screen host reports. These live at namespace scope because the host lambdas in
// SetUp capture nothing; SetUp sets them again before each test.
int32_t common_kind = 2, common_scene = 8;
// Virtual time in microseconds. It moves only when a test adds to it, so delays can be checked to
// the last microsecond.
uint64_t common_clock = 0;

// The edition strings of the four kinds: the research question and names, the purchase, sale and
// launch wordings (their choices as the edition lists them), the title, hint and portrait name.
std::vector<M68ProgramString> common_strings() {
  // Each entry is a block, an offset in it and the text found there.
  std::vector<M68ProgramString> s = {
      {16, 338, "Science:\n"},      {16, 366, "Modern\n"},   {16, 378, "Ancient\n"},  {16, 388, "Pick:\n "},
      {39, 94, "RESEARCH"},         {39, 150, "F1 Help"},    {60, 546, "govt0a.pix"}, {19, 496, "Buy "},
      {19, 514, " $"},              {19, 518, "?\nHave $"}, {19, 532, "\n"},         {19, 534, "Riots!\n"},
      {19, 550, " Buy\n No\n"},     {19, 560, "Sell "},      {19, 586, " for "},      {19, 592, "?\n No\n Yes\n"},
      {94, 678, "Launch? "},        {94, 706, "%\n Wait\n Go\n"}};
  // Advance names sit 22 bytes apart from offset 600, so advance 3 is at 666. The last name
  // belongs to advance 70, and the list test relies on that limit: it expects 70 to be listed and
  // 71 to be refused.
  for (int32_t a = 0; a <= 70; ++a) s.push_back({113, static_cast<uint32_t>(600 + 22 * a), "Adv" + std::to_string(a)});
  return s;
}

// The Amiga's rows with font 1 seven rows high, for a research list of sixteen candidates.
std::vector<M68AmigaFile> common_short_font_rows() {
  // Works on a copy, so the shared table stays as it is for other tests. The caller must keep the
  // vector alive while the override points into it.
  std::vector<M68AmigaFile> rows(kM68AmigaList, kM68AmigaList + kM68AmigaFileCount);
  for (M68AmigaFile& r : rows)
    if (std::strcmp(r.name, "fonts/qor/1") == 0) r.height = 7;
  return rows;
}

// Runs the dialogs module against a fake game. A test plays the game's part with call, open_dialog
// and poll_keys, the player's part with in, and then collects the synthesized clicks with poll.
// SetUp leaves a dialog window with the buttons 101 and 102; tests add the choice controls from
// 500 upwards themselves.
class CommonTest : public M68EditionTest {
 protected:
  M68FakeGame game;
  std::unique_ptr<M68OpenedSource> opened;
  M68DialogsModule* m = nullptr;
  // Copied while the fixture is constructed, before SetUp replaces the global, so TearDown can put
  // the real host back.
  const M68ScreenHost saved_host = m68_screen_host;
  M68TestCanvas behind;
  InputEvent out[16] = {};

  // Loads an edition and binds the module to it; tests call it again to swap the edition SetUp
  // chose. It returns void because the ASSERT macros need that. The module has to be allocated
  // first, and on the first call it is released before it was ever initialised, having only come
  // from host_calloc.
  void open(EditionFiles files) {
    opened = std::make_unique<M68OpenedSource>(GetParam(), std::move(files));
    ASSERT_NE(opened->source, nullptr) << opened->message;
    if (m != nullptr) m68_dialogs_release(m);
    ASSERT_EQ(m68_dialogs_init(edition(), m, opened->source), 1);
  }
  void SetUp() override {
    common_kind = atari() ? 3 : 2;
    common_scene = 8;
    common_clock = 1000000;
    m68_screen_host = M68ScreenHost{[] { return common_kind; }, [](const M68Edition*) { return common_clock; },
                                     [](const M68Edition*) { return common_scene; }};
    // Must come before open, which hands this memory to the module's release and init.
    m = static_cast<M68DialogsModule*>(host_calloc(sizeof(M68DialogsModule)));
    open(m68_edition_with_strings(atari(), common_strings()));
    m68_canvas_create(edition(), behind.get(), 320, 200);
    m68_canvas_fill(behind.get(), 0, 0, 320, 200, 4);
    game.words[gg::g_humanPlayer.base()] = 2;
    // Byte offset 4 is the word at index 2, matching the human player number set above.
    game.words[gg::g_government.base() + 4] = 1;
    game.words[gg::g_qorKnownAdvances.base() + 2 + 20] = 0;
    game.window(kCommonDialog, "DIALOG");
    game.active = kCommonDialog;
    game.words[kCommonWindowPtr] = kCommonDialog;
    for (uint16_t id : {101, 102}) control(id);
  }
  // The module is released before its memory is freed, while the opened source still exists, since
  // that member is destroyed only after TearDown. The host and the row override are globals and
  // would otherwise leak into the next test.
  void TearDown() override {
    m68_dialogs_release(m);
    host_free(m);
    m68_screen_host = saved_host;
    m68_amiga_list_override = {};
  }
  // Creates a control of the dialog, or just changes the enabled flag if it already exists, so
  // repeated calls are harmless. The rectangle encodes the id: control 501 spans x 501 to 511 and
  // y 20 to 30, so its centre is (506, 25), which is what expect_click_at checks.
  uint16_t control(uint16_t id, uint8_t enabled = 1) {
    const uint16_t h = static_cast<uint16_t>(0x600 + id);
    if (game.windows.count(h) != 0) {
      game.windows[h].enabled = enabled;
      return h;
    }
    game.window(h, "BUTTON", kCommonDialog, id, 1, enabled);
    game.regions[h] = W16Rect{static_cast<int16_t>(id), 20, static_cast<int16_t>(id + 10), 30};
    return h;
  }
  // Reports one game call to the module, stamped with the current virtual time. Phase 1 is the
  // entry and phase 2 the return. A null backdrop stands for a dialog over the game's own screen.
  void call(uint16_t hook, uint8_t phase, uint32_t ret, M68Canvas* backdrop = nullptr, FarPtr args = kCommonArgs) {
    CallEvent e{};
    e.hook = hook, e.phase = phase, e.return_address = ret, e.virtual_us = common_clock, e.args = args;
    m68_dialogs_on_call(m, &e, backdrop);
  }
  // The game opens the dialog of the site over the picture on screen and enters its menu loop.
  void open_dialog(uint32_t site, const std::string& text, M68Canvas* backdrop) {
    // The order matters: the entry of ShowTextDialog carries the site that decides the kind, and
    // the MenuZ entry then supplies the window and the text, as two words per pointer with the
    // offset first.
    game.string(kCommonText, text);
    call(kHookShowTextDialog, 1, site, backdrop);
    game.args = {{0, kCommonWindowPtr & 0xFFFF}, {1, kCommonWindowPtr >> 16}, {2, kCommonText & 0xFFFF},
                 {3, kCommonText >> 16}};
    call(kHookMenuZ, 1, kM68RetShowTextDialog0130);
  }
  // One round of the game's menu loop, with the item the game currently has selected. The second
  // click of an answer waits for such a round to show the chosen item.
  void poll_keys(int16_t selection) {
    game.words[gg::g_menuSelection.base()] = static_cast<uint16_t>(selection);
    call(kHookIsKeyPending, 1, kM68RetMenuZ0AA5);
  }
  // A research choice of the candidates, with their controls, polled once.
  void research(const std::vector<int32_t>& advances) {
    // The candidates are read from the stack frame of CompleteResearch, as words from 88 bytes
    // below its arguments: the first at 0x143003A8, the third at 0x143003AC. They are written
    // before the dialog opens, and the text gets one underscore per candidate because an
    // underscore marks a choice.
    call(kHookCompleteResearch, 1, 0, nullptr, kCommonArgs);
    for (size_t i = 0; i < advances.size(); ++i)
      game.words[m68_far_add(kCommonArgs, static_cast<uint16_t>(-88 + 2 * static_cast<int32_t>(i)))] =
          static_cast<uint16_t>(advances[i]);
    for (size_t i = 0; i < advances.size(); ++i) control(static_cast<uint16_t>(500 + i));
    open_dialog(kCommonResearch, "Which?" + std::string(advances.size(), '_'), behind.get());
    poll_keys(0);
  }
  // The character field stays zero, which matters for releases: a test sets it to 1 to mark one as
  // outside.
  InputEvent ev(uint16_t kind, uint16_t vk = 0, int16_t x = 0, int16_t y = 0) const {
    InputEvent e{};
    e.kind = kind, e.vk = vk, e.x = x, e.y = y, e.target = atari() ? 6 : 5;
    return e;
  }
  // Input must never produce events by itself; the clicks come out of poll.
  void in(const InputEvent& e) { EXPECT_EQ(m68_dialogs_input(m, &e, out, 16), 0); }
  int32_t poll() { return m68_dialogs_poll_input(m, out, 16); }
  // Reads whatever the last poll left in out, so assert that poll returned 3 before calling this.
  void expect_click_at(int32_t id) {
    EXPECT_EQ(out[0].kind, kInputMouseMove);
    EXPECT_EQ(out[1].kind, kInputLeftDown);
    EXPECT_EQ(out[2].kind, kInputLeftUp);
    EXPECT_EQ(out[1].x, id + 5) << "the centre of control " << id;
    EXPECT_EQ(out[1].y, 25);
  }
  const M68DialogsTracker& t() const { return m->track; }
  // The Amiga's goldens keep their first names; the Atari ST's carry its tag.
  std::string golden(const char* name) const { return std::string(name) + (atari() ? "_atarist.png" : ".png"); }
};

TEST_P(CommonTest, TheResearchChoiceScriptedThroughTheGamesCalls) {
  research({3, 7, 12});
  ASSERT_EQ(t().kind, kM68DialogsResearch);
  ASSERT_EQ(t().list_built, 1);
  ASSERT_EQ(t().ready, 1);
  ASSERT_EQ(m68_dialogs_update(m, 0), 1);
  const M68MenuList& l = m->state.choices;
  EXPECT_EQ(l.item_count, 3);
  EXPECT_EQ(std::string(l.text + l.lines[3].start, l.lines[3].length), " Adv3");
  EXPECT_EQ(l.height, 6 * 8 + 6 + 2) << "six lines, two more for the portrait's box";

  // Down and Enter choose the second candidate: its control after 400 ms, OK only after a new poll.
  in(ev(kInputKeyDown, 40));
  in(ev(kInputKeyUp, 40));
  in(ev(kInputKeyDown, 13));
  // Enter was pressed but not released yet; that open release is used at the end of this test.
  EXPECT_EQ(t().highlight, 1);
  EXPECT_EQ(poll(), 0) << "the player sees the highlight first";
  // One microsecond short of the 400 ms delay; the next step reaches it exactly, and the click is
  // then due.
  common_clock += 399999;
  EXPECT_EQ(poll(), 0);
  common_clock += 1;
  ASSERT_EQ(poll(), 3);
  expect_click_at(501);
  EXPECT_EQ(poll(), 0) << "never both clicks in one poll";
  poll_keys(0);
  EXPECT_EQ(poll(), 0) << "the game has not taken the choice";
  // The game now reports item 1, the one that was clicked, so OK may follow.
  poll_keys(1);
  ASSERT_EQ(poll(), 3);
  expect_click_at(101);
  EXPECT_EQ(poll(), 0);
  EXPECT_EQ(t().scheduled_item, -1);

  // The key's release after the dialog went is still the scene's.
  call(kHookMenuZ, 2, 0);
  // Calls return in reverse order of entry, and this return ends the tracking.
  call(kHookShowTextDialog, 2, 0);
  EXPECT_EQ(t().kind, kM68DialogsNone);
  EXPECT_EQ(m68_dialogs_update(m, 0), 0);
  InputEvent release = ev(kInputKeyUp, 13);
  EXPECT_EQ(m68_dialogs_wants_input(m, &release), 1);
  in(release);
  // The release is claimed once; after that the scene wants no more of it.
  EXPECT_EQ(m68_dialogs_wants_input(m, &release), 0);
}

TEST_P(CommonTest, AnAnswerNotCompletedIsDroppedAtFiveSeconds) {
  research({3, 7});
  in(ev(kInputKeyDown, 32));
  // Space chose item 0 at time zero of this count. The click goes out at 400000, and 4599999 more
  // reaches 4999999, one microsecond before the five second limit.
  common_clock += 400000;
  ASSERT_EQ(poll(), 3);
  // The selection is 1 while item 0 was clicked, so the OK click stays withheld.
  poll_keys(1);  // the game never takes the choice
  common_clock += 4599999;
  EXPECT_EQ(poll(), 0);
  EXPECT_EQ(t().scheduled_item, 0);
  common_clock += 1;
  EXPECT_EQ(poll(), 0);
  EXPECT_EQ(t().scheduled_item, -1) << "dropped at its deadline";
}

TEST_P(CommonTest, ADialogOverTheGamesOwnScreenAndOtherSitesAreNotFollowed) {
  game.words[gg::g_humanPlayer.base()] = 2;
  call(kHookShowTextDialog, 1, kCommonSale, nullptr);
  EXPECT_EQ(t().kind, kM68DialogsNone) << "no scene canvas: the game's own screen";
  call(kHookShowTextDialog, 1, 0x10306292, behind.get());
  EXPECT_EQ(t().kind, kM68DialogsNone);
  // Both entries are counted although neither dialog is followed, so nested returns can still be
  // matched.
  EXPECT_EQ(t().text_depth, 2);
}

TEST_P(CommonTest, ResearchListsTheGameCannotBeShownWith) {
  struct Case {
    std::vector<int32_t> advances;
    int32_t built;
  };
  // Sixteen candidates fit the box only in a font of seven rows.
  const std::vector<M68AmigaFile> rows = common_short_font_rows();
  m68_amiga_list_override = {rows.data(), static_cast<uint32_t>(rows.size())};
  // Generic because the Amiga and Atari ST edition builders are separate types.
  const auto strings = [](auto& e) {
    for (const M68ProgramString& s : common_strings()) e.put_string(s.block, s.offset, s.text);
    e.put_string(16, 338, "");
    e.put_string(16, 378, "");
    e.put_string(16, 388, " ");
    e.put_font(1, 7);
    return e.all();
  };
  if (atari()) {
    M68AtariEdition e;
    open(strings(e));
  } else {
    M68AmigaEdition e;
    open(strings(e));
  }
  // Sixteen is the most that fits, and repeated advances are accepted. One bad candidate, as in 5
  // and 71, refuses the whole list.
  const Case cases[] = {{std::vector<int32_t>(16, 5), 1}, {std::vector<int32_t>(17, 5), 0}, {{5, 71}, 0}, {{70}, 1}};
  for (const Case& c : cases) {
    m68_dialogs_reset(m);
    research(c.advances);
    EXPECT_EQ(t().list_built, c.built) << c.advances.size() << " candidates, the last " << c.advances.back();
    // Closes the dialog with both returns, so no call is left open when the next case starts.
    call(kHookMenuZ, 2, 0);
    call(kHookShowTextDialog, 2, 0);
  }
}

TEST_P(CommonTest, TheQuestionsTextsAsTheEditionWordsThem) {
  struct Case {
    int32_t kind;
    const char* game;
    int32_t choices;
    const char* edition;  // null: refused
  };
  // The refused rows each break one rule: a wrong number of choices, a non-digit or a seven-digit
  // amount, an empty name, text after the last choice, an underscore inside a name, a minus sign
  // within the number, or a text that does not belong to the kind. A leading minus is accepted for
  // the launch chance.
  const Case cases[] = {
      {kM68DialogsPurchase, "Cost to complete Temple: $40\rTreasury: $120\r_No_Yes", 2,
       "Buy Temple $40?\nHave $120\n Buy\n No\n"},
      {kM68DialogsPurchase, "Cost to complete Temple: $40\rTreasury: $120\rCIVIL DISORDER\r", 0,
       "Buy Temple $40?\nHave $120\nRiots!\n"},
      {kM68DialogsPurchase, "Cost to complete Temple: $40\rTreasury: $120\r", 0, "Buy Temple $40?\nHave $120\n"},
      {kM68DialogsPurchase, "Cost to complete Temple: $40\rTreasury: $120\r_Yes", 1, nullptr},
      {kM68DialogsPurchase, "Cost to complete Temple: $4x\rTreasury: $120\r", 0, nullptr},
      {kM68DialogsPurchase, "Cost to complete Temple: $1234567\rTreasury: $1\r", 0, nullptr},
      {kM68DialogsPurchase, "Cost to complete : $4\rTreasury: $1\r", 0, nullptr},
      {kM68DialogsSale, "Do you want to sell your Granary for 60$?_No_Yes", 2, "Sell Granary for 60?\n No\n Yes\n"},
      {kM68DialogsSale, "Do you want to sell your Granary for 60$?_No_Yes!", 2, nullptr},
      {kM68DialogsSale, "Do you want to sell your Gran_ary for 60$?_No_Yes", 3, nullptr},
      {kM68DialogsLaunch, "Confirm spaceship launch. (87% chance of success)_No Launch_Launch CONFIRMED!", 2,
       "Launch? 87%\n Wait\n Go\n"},
      {kM68DialogsLaunch, "Confirm spaceship launch. (-5% chance of success)_No Launch_Launch CONFIRMED!", 2,
       "Launch? -5%\n Wait\n Go\n"},
      {kM68DialogsLaunch, "Confirm spaceship launch. (8-7% chance of success)_No Launch_Launch CONFIRMED!", 2,
       nullptr},
      {kM68DialogsResearch, "Cost to complete Temple: $40\rTreasury: $120\r", 0, nullptr},
  };
  for (const Case& c : cases) {
    // Sets the kind directly, so the parser is tested without opening a dialog.
    m->track.kind = c.kind;
    char text[kM68TextBuffer];
    int32_t length = -1;
    const int32_t ok = m68_dialogs_parse_text(m, c.game, c.choices, text, &length);
    if (c.edition == nullptr) {
      EXPECT_EQ(ok, 0) << c.game;
    } else {
      ASSERT_EQ(ok, 1) << c.game;
      // Built from the returned length, so a wrong length fails the comparison too.
      EXPECT_EQ(std::string(text, static_cast<size_t>(length)), c.edition);
    }
  }
}

TEST_P(CommonTest, ThePurchaseQuestionAnswersInTheGamesOrder) {
  control(500);
  control(501);
  open_dialog(kCommonPurchase, "Cost to complete Temple: $40\rTreasury: $120\r_No_Yes", behind.get());
  poll_keys(0);
  ASSERT_EQ(t().ready, 1);
  EXPECT_EQ(t().item_map[0], 1) << "the edition's first item is the game's Yes";
  EXPECT_EQ(t().item_map[1], 0);
  // Escape picks the edition's item 1, its No. The map turns that into the game's item 0, hence
  // control 500 below, and the selection of 0 then confirms it. Comparing with the edition's index
  // instead would hold back OK.
  in(ev(kInputKeyDown, 27));
  EXPECT_EQ(t().highlight, 1);
  EXPECT_EQ(t().scheduled_item, 1);
  ASSERT_EQ(poll(), 3) << "Escape answers at once";
  expect_click_at(500);
  poll_keys(0);
  ASSERT_EQ(poll(), 3);
  expect_click_at(101);
}

TEST_P(CommonTest, AQuestionWithoutChoicesIsAnsweredByAnyKeyAtOnce) {
  // With no choice to click first, the single click goes straight to button 101, without a wait or
  // another round of the menu loop.
  open_dialog(kCommonPurchase, "Cost to complete Temple: $40\rTreasury: $120\rCIVIL DISORDER\r", behind.get());
  poll_keys(0);
  ASSERT_EQ(t().ready, 1);
  in(ev(kInputKeyDown, 16));
  EXPECT_EQ(t().scheduled_item, -1) << "Shift alone answers nothing";
  in(ev(kInputKeyDown, 'Q'));
  ASSERT_EQ(poll(), 3);
  expect_click_at(101);
}

TEST_P(CommonTest, PressesReleasesAndLetters) {
  control(500);
  control(501, 0);
  open_dialog(kCommonSale, "Do you want to sell your Granary for 60$?_No_Yes", behind.get());
  poll_keys(0);
  ASSERT_EQ(t().ready, 1);
  // Bit 1 stands for item 1. In the sale question both sides list No before Yes, so control 501 is
  // item 1 here.
  EXPECT_EQ(m->state.choices.disabled_items, 2u) << "a disabled game control disables its item";
  const M68MenuList& l = m->state.choices;
  // A point in the row of item 0, below the question line; rows are 8 pixels high, so y1 falls on
  // item 1.
  const int16_t x = static_cast<int16_t>(l.x + 10), y0 = static_cast<int16_t>(l.y + 13),
                y1 = static_cast<int16_t>(y0 + 8);
  // Pressed on one item, released on the disabled one: nothing chosen; an outside release neither.
  in(ev(kInputLeftDown, 0, x, y0));
  EXPECT_EQ(t().pressed_item, 0);
  InputEvent up = ev(kInputLeftUp, 0, x, y1);
  EXPECT_EQ(m68_dialogs_wants_input(m, &up), 1);
  in(up);
  EXPECT_EQ(t().scheduled_item, -1);
  in(ev(kInputLeftDown, 0, x, y0));
  up = ev(kInputLeftUp, 0, x, y0);
  up.character = 1;
  in(up);
  EXPECT_EQ(t().scheduled_item, -1) << "a release with the outside mark never chooses";
  in(ev(kInputLeftDown, 0, x, y0));
  in(ev(kInputLeftUp, 0, x, y0));
  EXPECT_EQ(t().scheduled_item, 0);
  EXPECT_EQ(t().due_from, common_clock + 400000);
  // Withdraws the answer by hand so that the letter key below meets no pending choice.
  m->track.scheduled_item = -1;
  // The letter search from the item after the highlight: "N" finds nothing past item 0.
  in(ev(kInputKeyDown, 'N'));
  EXPECT_EQ(t().highlight, 0);
}

TEST_P(CommonTest, GoldensOfTheFourBoxes) {
  // The Atari ST presentation publishes its source's palette, as its init does.
  const M68PublishedPalette published(edition(), atari() ? m68_st_source_palette(opened->source) : nullptr);
  struct Case {
    uint32_t site;
    const char* text;
    const char* golden;
  };
  const Case cases[] = {
      {kCommonPurchase, "Cost to complete Temple: $40\rTreasury: $120\r_No_Yes", "common_purchase"},
      {kCommonSale, "Do you want to sell your Granary for 60$?_No_Yes", "common_sale"},
      {kCommonLaunch, "Confirm spaceship launch. (87% chance of success)_No Launch_Launch CONFIRMED!",
       "common_launch"},
  };
  m68_canvas_set_palette(behind.get(), m68_test_palette().data());
  control(500);
  control(501);
  for (const Case& c : cases) {
    m68_dialogs_reset(m);
    open_dialog(c.site, c.text, behind.get());
    poll_keys(0);
    // Moves the highlight off its first item before drawing, so the three question goldens show it
    // on the second one.
    m->track.highlight = 1;
    ASSERT_EQ(m68_dialogs_update(m, 0), 1) << c.golden;
    m68_expect_golden(m68_canvas_surface(&m->state.canvas), golden(c.golden));
  }
  m68_dialogs_reset(m);
  // Drawn apart from the loop because this box needs candidates in the game's memory as well as a
  // text.
  research({3, 7, 12});
  ASSERT_EQ(m68_dialogs_update(m, 0), 1);
  m68_expect_golden(m68_canvas_surface(&m->state.canvas), golden("common_research"));
}

TEST_P(CommonTest, WithoutItsWordsTheEditionLeavesTheQuestionToTheGame) {
  std::vector<M68ProgramString> strings = common_strings();
  // Block 19 holds the purchase and sale wordings. The sale is still recognised by its site, but
  // no list is built and update reports nothing to show.
  std::erase_if(strings, [](const M68ProgramString& s) { return s.block == 19; });
  open(m68_edition_with_strings(atari(), strings));
  control(500);
  control(501);
  open_dialog(kCommonSale, "Do you want to sell your Granary for 60$?_No_Yes", behind.get());
  EXPECT_EQ(t().kind, kM68DialogsSale);
  EXPECT_EQ(t().list_built, 0);
  poll_keys(0);
  EXPECT_EQ(m68_dialogs_update(m, 0), 0);
}

// Each test runs once per edition, and GetParam selects the files that open loads.
INSTANTIATE_TEST_SUITE_P(Editions, CommonTest, ::testing::Values(kM68EditionAmiga, kM68EditionAtariSt),
                         m68_edition_name);

}  // namespace
