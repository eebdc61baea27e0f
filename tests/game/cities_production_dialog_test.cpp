// The human's production dialog through w16 with the player's input posted once the loop runs:
// the current production highlighted at the start, the keys, clicks and buttons that end it, the
// Qorlexicon's button, the advisor's widened dialog with its two boxes, a template that does not
// open, the presentations' hooks and watched call, and the dialog as the screen shows it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cities_production_fixture.h"
#include "w16/user/w16_control.h"
#include "w16/user/w16_listbox.h"
#include "w16/user/w16_paint.h"
#include "w16/user/w16_user_defs.h"
#include "w16/user/w16_winstate.h"

namespace {

// Each test calls the production choice as the game would and steers it from a probe listener that
// runs inside the watched calls. When the modal loop is entered, the listener notes the dialog's
// state, then takes the next entry of players, which posts messages for that loop to read. An
// earlier hook, on_open, runs as the dialog open returns, and when_painted runs once no window is
// left to paint. The tests then compare the returned code with what the listener gathered. Those
// records pile up over calls, so a test that chooses repeatedly clears the ones it compares.
constexpr uint32_t kCopyPortToWindow = 0x10D00854, kRunModalDialogLoop = 0x11701F84, kGrDialogOpen = 0x1098124F, kTextBoxSetup = 0x10682072,
                   kProductionShowQorlexiconEntry = 0x10200000;
// The other items appear below as bare numbers: 101 OK, 102 Cancel, 103 the Qorlexicon button and
// 106 the title.
constexpr uint16_t kListItem = 104;

// The human's city 0 knows no advance and is offered settlers, type 1 and the palace; it builds
// type 1. Its weights are those of the computer's test: MIL the settlers at 60, OTHER the palace.
class ProductionDialogTest : public ProductionTest {
 protected:
  using Player = std::function<void(uint16_t dialog)>;
  // Scratch offset of the city screen's record. It must stay clear of the title buffer at 0xC300,
  // because TearDown still reads the device context from it.
  static constexpr uint16_t kScreenRecord = 0xC640;

  // The base leaves city 0 and its defender with the computer, so both are handed to the human
  // here. The defender has to be replaced too, since the weights depend on who stands on the
  // square.
  void SetUp() override {
    ProductionTest::SetUp();
    current_ = this;
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &ProductionDialogTest::on_call, this}), 0);
    // The queue hooks are plain functions without a context argument, so paint_then_act finds the
    // fixture through current_, which is therefore set first.
    w16_set_queue_hooks(&w16_window_filter, &ProductionDialogTest::paint_then_act, &w16_dispatch_to_window);
    city_.set_owner(kHuman);
    remove_unit(kAi, 0);
    world().unit(kHuman, 0, 1, kX, kY);
    // The city screen under the dialog, which a Qorlexicon page repaints: a record of no window on
    // the screen's device context.
    const FarPtr screen = scratch(kScreenRecord);
    vm_write16(screen, 0);
    vm_write16(vm_far_add(screen, 2), GetDC(0));
    gg_write32(gg::g_cityScreenWindow, 0, screen);
  }
  // Gives back the device context taken in SetUp, reading its handle from the record while the
  // base fixture is still up.
  void TearDown() override {
    ReleaseDC(0, static_cast<uint16_t>(vm_read16(vm_far_add(scratch(kScreenRecord), 2))));
    current_ = nullptr;
    ProductionTest::TearDown();
  }

  static void on_call(void* context, const CallEvent& e) {
    auto* self = static_cast<ProductionDialogTest*>(context);
    const FarPtr args = vm_far(kVmDataSelector, e.args);
    // Taken on leaving, when the new dialog is the current port; a test can still resize the
    // window here before the loop starts.
    if (e.callee == kGrDialogOpen && e.phase == kVmHookEventLeave && self->on_open)
      self->on_open(window_of(gg_read32(gg::g_currentDialogPort)));
    // The arguments are a far pointer to the text and, 4 bytes on, one to the rectangle; both are
    // copied at once instead of keeping the pointers.
    if (e.callee == kTextBoxSetup && e.phase == kVmHookEventEntry) {
      const FarPtr r = vm_read32(vm_far_add(args, 4));
      self->boxes.push_back({read_text(vm_read32(args), 200), rect(r)});
    }
    if (e.callee == kProductionShowQorlexiconEntry) {
      // The page is refused (the dialog stack full), so it returns at once.
      if (e.phase == kVmHookEventEntry) {
        // The first word is the entry's number and the second its kind: the palace arrives as {1,
        // 1}, the settlers as {0, 2}.
        self->lexicon.push_back({static_cast<int16_t>(vm_read16(args)), static_cast<int16_t>(vm_read16(vm_far_add(args, 2)))});
        self->lexicon_returns.push_back(e.return_address);
        self->depth = gg_word(gg::g_dialogDepth);
        // The real depth is put back when the call leaves, so the production dialog underneath
        // still closes down to 0.
        gg_set_word(gg::g_dialogDepth, 10);
      } else {
        gg_set_word(gg::g_dialogDepth, self->depth);
      }
    }
    // Everything below happens once per entry into the loop, before it has read a message.
    if (e.callee != kRunModalDialogLoop || e.phase != kVmHookEventEntry) return;
    const uint16_t dialog = window_of(gg_read32(gg::g_currentDialogPort));
    const uint16_t list = GetDlgItem(dialog, kListItem);
    self->selected_at_loop.push_back(static_cast<int16_t>(SendMessage(list, kW16LbGetCurSel, 0, 0)));
    self->loop_returns.push_back(e.return_address);
    self->window_at_loop.push_back(window_rect(dialog));
    GetWindowText(GetDlgItem(dialog, 106), scratch(0xC300), 100);
    self->title = read_text(scratch(0xC300), 100);
    // Without input the loop would never end, so the failure is recorded and an Escape is posted
    // to let the test finish.
    if (self->players.empty()) {
      ADD_FAILURE() << "no input left";
      post(dialog, kWmChar, 27);
      return;
    }
    // Copied before the erase, which would otherwise destroy the function about to be called.
    const Player p = self->players.front();
    self->players.erase(self->players.begin());
    p(dialog);
  }
  // Stands in for the queue's search for a window to paint and passes its answer on unchanged. A
  // result of 0 means painting is finished; the callback is cleared before it runs, so it fires
  // only once.
  static uint16_t paint_then_act(int32_t all_windows, uint16_t filter_window) {
    const uint16_t window = w16_next_paint_window(all_windows, filter_window);
    if (window == 0 && current_ && current_->when_painted) std::exchange(current_->when_painted, nullptr)();
    return window;
  }
  static void post(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam = 0) {
    ASSERT_EQ(w16_queue_post(window, msg, wparam, lparam, 0, 0), 0);
  }
  // Goes through the queue like the keys, so a selection posted before Enter or a button is
  // handled first.
  static void select(uint16_t dialog, uint16_t row) { post(GetDlgItem(dialog, kListItem), kW16LbSetCurSel, row); }

  struct Box {
    std::string text;
    std::vector<int16_t> rect;
  };
  static inline ProductionDialogTest* current_ = nullptr;
  std::vector<Player> players;  // one per pass of the loop
  std::function<void(uint16_t)> on_open;
  std::function<void()> when_painted;
  std::vector<int16_t> selected_at_loop;
  std::vector<uint32_t> loop_returns;  // the menu's loops, each from the menu's own site
  std::vector<std::vector<int16_t>> window_at_loop;
  std::vector<Box> boxes;
  std::vector<std::vector<int16_t>> lexicon;
  std::vector<uint32_t> lexicon_returns;  // the 68000 looks know the production menu's page by its site
  uint16_t depth = 0;
  std::string title;  // the title item's text as the loop begins
};

// Rows 0, 1 and 2 are the settlers, type 1 and the palace, returned as 0, 1 and -1: a unit gives
// its type, an improvement its negated number. Escape and Cancel give 1, the city's production,
// although the highlight has moved to the palace.
TEST_F(ProductionDialogTest, TheKeysClicksAndButtonsThatEndTheList) {
  struct Case {
    const char* what;
    Player player;
    int16_t result;
  } cases[] = {
      {"Enter on the current production", [](uint16_t d) { post(d, kWmChar, 13); }, 1},
      {"Enter on the palace", [](uint16_t d) { select(d, 2); post(d, kWmChar, 13); }, -1},
      {"OK on the settlers", [](uint16_t d) { select(d, 0); post(d, kW16WmCommand, 101); }, 0},
      {"a double click on the settlers",
       [](uint16_t d) {
         // The position packs y in the high word and x in the low one; (5, 5) lies in the first
         // row, the settlers.
         post(GetDlgItem(d, kListItem), kWmLButtonDblClk, 1, 5u << 16 | 5u);
       },
       0},
      {"Escape after choosing the palace", [](uint16_t d) { select(d, 2); post(d, kWmChar, 27); }, 1},
      {"Cancel after choosing the palace", [](uint16_t d) { select(d, 2); post(d, kW16WmCommand, 102); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    players = {c.player};
    selected_at_loop.clear();
    EXPECT_EQ(choose(kHuman), c.result);
    // One element means a single pass of the loop. Row 1 also follows the case that returned -1,
    // so the choice is returned without being stored in the city.
    EXPECT_EQ(selected_at_loop, std::vector<int16_t>{1}) << "the current production's line";
    EXPECT_EQ(gg_word(gg::g_dialogDepth), 0) << "closed";
    EXPECT_EQ(vm_read16(vm_far_add(gg_addr(gg::g_screenPort), 16)), 1u) << "the screen port's font";
  }
  // boxes is not cleared between the cases, so this covers them all.
  EXPECT_TRUE(boxes.empty()) << "no advice without the option";
  EXPECT_EQ(title, "Build:" + GameRules::city_name(0) + GameRules::kProductionTitleTail) << "its own text, the message";
}

TEST_F(ProductionDialogTest, TheQorlexiconButtonShowsTheSelectedEntryAndTheListGoesOn) {
  players = {[](uint16_t d) { select(d, 2); post(d, kW16WmCommand, 103); },
             [](uint16_t d) { select(d, 0); post(d, kW16WmCommand, 103); },
             [](uint16_t d) { post(d, kWmChar, 13); }};
  forget_entries();
  // The third pass posts only Enter, so the 0 comes from the row selected in the second pass.
  EXPECT_EQ(choose(kHuman), 0);
  EXPECT_EQ(lexicon, (std::vector<std::vector<int16_t>>{{1, 1}, {0, 2}})) << "the palace's page, then the settlers'";
  EXPECT_EQ(lexicon_returns, (std::vector<uint32_t>{0x11701C69, 0x11701C69}));
  ASSERT_FALSE(loop_returns.empty());
  // The expected vector takes its length from the actual one: each return address is checked, not
  // the number of passes. The assertion before it keeps an empty list from passing.
  EXPECT_EQ(loop_returns, std::vector<uint32_t>(loop_returns.size(), 0x11701C27));
  uint32_t refreshes = 0;
  // Only the port's offset, the low word of its far address, is compared; copies from other ports
  // are not counted.
  for (const Entry& e : entries_)
    if (e.callee == kCopyPortToWindow && static_cast<uint16_t>(e.words[0]) == (gg_addr(gg::g_cityScreenPort) & 0xFFFFu))
      ++refreshes;
  EXPECT_EQ(refreshes, 2u) << "the city screen repainted after each page";
  EXPECT_EQ(selected_at_loop, (std::vector<int16_t>{1, 2, 0})) << "the selection kept between passes";
}

// Calls the window procedure directly on an opened dialog, with no loop running; g_dialogResult
// shows whether a message would end one.
TEST_F(ProductionDialogTest, TheSubclassEndsTheLoopOnItsControlsOnly) {
  const FarPtr port = opened(140);
  const uint16_t dialog = window_of(port);
  struct Case {
    const char* what;
    uint16_t msg, wparam;
    // For a command from the list the high word is the notification: 2, a double click, counts as
    // OK, while 1 leaves the result at 0.
    uint32_t lparam;
    uint32_t answer;
    int16_t result;
  } cases[] = {
      {"Enter", kWmChar, 13, 0, 1, 101},
      {"Escape", kWmChar, 27, 0, 1, 102},
      {"another character", kWmChar, 'a', 0, 0, 0},
      {"OK", kW16WmCommand, 101, 0, 1, 101},
      {"Cancel", kW16WmCommand, 102, 0, 1, 102},
      {"the Qorlexicon", kW16WmCommand, 103, 0, 1, 103},
      {"a double click in the list", kW16WmCommand, kListItem, 2u << 16, 1, 101},
      {"another notification of the list", kW16WmCommand, kListItem, 1u << 16, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The result outlives a call, so a leftover 101 would hide a message that sets nothing.
    gg_set_word(gg::g_dialogResult, 0);
    const uint32_t answer = call_.operator()<PushOrder::kFirstFirst>(
        ModalDialogSubclassProc, VM_FN(ModalDialogSubclassProc), w(dialog), w(c.msg), w(c.wparam), Dword{c.lparam});
    // An answer of 0 in the table means it is not compared; those cases are judged by the result
    // alone.
    if (c.answer != 0) {
      EXPECT_EQ(answer, c.answer);
    }
    EXPECT_EQ(static_cast<int16_t>(gg_word(gg::g_dialogResult)), c.result);
  }
  close(port);
}

// With the advice option the dialog widens by 512 - W when 312 < W, else by 200, and shows MIL's
// box in its upper half and OTHER's in its lower.
TEST_F(ProductionDialogTest, TheAdvisorWidensTheDialogAndShowsBothKinds) {
  gg_set_word(gg::g_gameOptions, 1);
  struct Case {
    const char* what;
    int16_t width;  // 0: the template's
    int16_t widened;
  } cases[] = {{"the template's 400", 0, 512}, {"300", 300, 500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    window_at_loop.clear();
    int16_t width = 0, height = 0;
    // Measures the dialog before it is widened. It refers to this case's locals, so it is replaced
    // for each case and dropped after the loop.
    on_open = [&](uint16_t d) {
      const FarPtr port = gg_read32(gg::g_currentDialogPort);
      std::vector<int16_t> r = window_rect(d);
      if (c.width != 0) {
        MoveWindow(d, r[0], r[1], c.width, static_cast<int16_t>(r[3] - r[1]), 0);
        // The port keeps its own copy of the window's rectangle at byte 10, which has to follow
        // the move.
        GetWindowRect(d, vm_far_add(port, 10));
        r = window_rect(d);
      }
      width = static_cast<int16_t>(r[2] - r[0]);
      height = static_cast<int16_t>(r[3] - r[1]);
    };
    players = {[](uint16_t d) { post(d, kWmChar, 13); }};
    EXPECT_EQ(choose(kHuman), 1);
    ASSERT_EQ(window_at_loop.size(), 1u);
    const std::vector<int16_t>& r = window_at_loop[0];
    EXPECT_EQ(r[2] - r[0], c.widened);
    EXPECT_EQ(r[3] - r[1], height);
    // From 400 to 512 this is 112, so the boxes run from 402 to 500; from 300 to 500 it is 200,
    // and they run from 302 to 488.
    const int16_t extra = static_cast<int16_t>(c.widened - width);
    ASSERT_EQ(boxes.size(), 2u);
    // The fixture's text is the key followed by "$3 HWX", so this also shows the entry's name put
    // in for $3.
    EXPECT_EQ(boxes[0].text, "[35D3]MIL <U0> HWX");
    EXPECT_EQ(boxes[0].rect, (std::vector<int16_t>{static_cast<int16_t>(width + 2), 12,
                                                   static_cast<int16_t>(width + extra - 12),
                                                   static_cast<int16_t>(height / 2 - 5)}));
    EXPECT_EQ(boxes[1].text, "[35EB]OTH <I1> HWX");
    EXPECT_EQ(boxes[1].rect, (std::vector<int16_t>{static_cast<int16_t>(width + 2), static_cast<int16_t>(height / 2 + 5),
                                                   static_cast<int16_t>(width + extra - 12),
                                                   static_cast<int16_t>(height - 12)}));
  }
  // After a Qorlexicon page both boxes are drawn again with their second texts.
  on_open = nullptr;
  boxes.clear();
  players = {[](uint16_t d) { post(d, kW16WmCommand, 103); }, [](uint16_t d) { post(d, kWmChar, 13); }};
  EXPECT_EQ(choose(kHuman), 1);
  // Two boxes from the opening and two from the redraw after the page.
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[2].text, "[3603]MLA <U0> HWX");
  EXPECT_EQ(boxes[3].text, "[361B]OTA <I1> HWX");
}

TEST_F(ProductionDialogTest, ATemplateThatDoesNotOpenKeepsTheProduction) {
  // A full dialog stack makes the open fail; the choice then answers 99, not the production's own
  // code as Escape does.
  gg_set_word(gg::g_dialogDepth, 10);
  EXPECT_EQ(choose(kHuman), 99);
  gg_set_word(gg::g_dialogDepth, 0);
  const std::vector<std::string> trace = call_.trace();
  ASSERT_GE(trace.size(), 2u);
  // The open's return is directly followed by the choice's own, so no watched call, such as the
  // loop, comes between.
  EXPECT_EQ(trace[trace.size() - 2], "GR_DialogOpen<") << "nothing after the refused open";
  EXPECT_EQ(trace.back(), "ChooseCityProduction<");
  EXPECT_EQ(gg_word(gg::g_dialogDepth), 0);
}

TEST_F(ProductionDialogTest, TheHooksAndTheWatchedOpen) {
  players = {[](uint16_t d) { post(d, kWmChar, 13); }};
  choose(kHuman);
  std::vector<std::string> watched;
  std::vector<std::string> sites;
  for (const CallEvent& e : call_.events()) {
    const std::string name = kProbeHooks[e.hook].name;
    if (name == "ChooseCityProduction" || name == "RunModalDialogLoop")
      watched.push_back(name + (e.phase == kVmHookEventEntry ? ">" : "<"));
    // A negative site marks a call that did not come from a watched call site, so it has no label
    // to look up.
    if (e.site >= 0 && e.phase == kVmHookEventEntry) sites.push_back(kProbeCallSites[e.site].label);
  }
  EXPECT_EQ(watched, (std::vector<std::string>{"ChooseCityProduction>", "RunModalDialogLoop>", "RunModalDialogLoop<",
                                               "ChooseCityProduction<"}));
  EXPECT_NE(std::find(sites.begin(), sites.end(), "GR_DialogOpen@1170:0651"), sites.end());
}

TEST_F(ProductionDialogTest, TheWidenedDialogAsTheScreenShowsIt) {
  gg_set_word(gg::g_gameOptions, 1);
  std::vector<uint32_t> picture;
  int32_t width = 0, height = 0;
  players = {[&](uint16_t d) {
    // Enter is posted only after the picture is taken, since the dialog must stay open until then.
    // The window is captured by value because the player has returned by the time this runs.
    when_painted = [&, d] {
      picture = window_picture(d, &width, &height);
      post(d, kWmChar, 13);
    };
  }};
  EXPECT_EQ(choose(kHuman), 1);
  // The template's 400 plus 112; it would still be 0 had no picture been taken.
  ASSERT_EQ(width, 512);
  expect_golden("production_dialog.png", picture, width, height);
}

}  // namespace
