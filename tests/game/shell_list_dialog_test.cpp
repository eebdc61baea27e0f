// The list dialog scripted through the w16 queue: each run posts its messages when the dialog has
// opened (the probes' exit of GR_DialogOpen) and from the choice callback, as a player's clicks and
// keys would arrive. Choices and cancels with the highlighted row written back, empty strings left
// out, the three-column list with its callback that only a cancel ends, the repaint from the
// snapshot, and the string-list routines that feed and label the list.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/shell/shell_list_dialog.h"
#include "machine/vm_callthru.h"
#include "shell_dialog_fixture.h"
#include "support/rsc_writer.h"
#include "w16/user/w16_control.h"
#include "w16/user/w16_listbox.h"
#include "w16/user/w16_paint.h"
#include "w16/user/w16_user_defs.h"
#include "w16/user/w16_winstate.h"

namespace {

constexpr uint32_t kListGrDialogOpen = 0x1098124F;
constexpr FarPtr kCallback = 0xFF200000;
constexpr uint16_t kListItem = 103;

class ShellListDialogTest : public ShellDialogTest {
 protected:
  struct Choice {
    uint16_t row;
    std::string text;
    bool list_shown;
  };
  using Script = std::function<void(uint16_t dialog)>;

  void SetUp() override {
    ShellDialogTest::SetUp();
    current_ = this;
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &ShellListDialogTest::on_call, this}), 0);
    VmFarCodeFn native{};
    native.list_callback = &ShellListDialogTest::callback;
    ASSERT_EQ(vm_register_far_code(kCallback, kVmClassListCallback, 10, "ListCallback", native), 0);
    w16_set_queue_hooks(&w16_window_filter, &ShellListDialogTest::paint_then_act, &w16_dispatch_to_window);
  }
  void TearDown() override {
    vm_reset_far_code();
    current_ = nullptr;
    ShellDialogTest::TearDown();
  }

  static void on_call(void* context, const CallEvent& event) {
    auto* self = static_cast<ShellListDialogTest*>(context);
    if (event.callee != kListGrDialogOpen) return;
    if (event.phase == 1) self->open_sites_.push_back(event.site);
    if (event.phase == 2 && self->on_open_) self->on_open_(window_of(gg_read32(gg::g_currentDialogPort)));
  }
  static bool list_shown(uint16_t dialog) {
    return (w16_window_record(GetDlgItem(dialog, kListItem))->style & kWsVisible) != 0;
  }
  static uint32_t callback(uint32_t, uint32_t port, uint16_t row, uint32_t text) {
    ShellListDialogTest* self = current_;
    self->choices_.push_back(Choice{row, read_text(text), list_shown(window_of(port))});
    if (self->on_choice_) self->on_choice_(window_of(port));
    return 0;
  }

  static void post(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam = 0) {
    ASSERT_EQ(w16_queue_post(window, msg, wparam, lparam, 0, 0), 0);
  }
  static void double_click_row(uint16_t dialog, int16_t row) {
    // Rows are the font's 10 pixels high.
    post(GetDlgItem(dialog, kListItem), kWmLButtonDblClk, 1, static_cast<uint32_t>(row * 10 + 5) << 16 | 5u);
  }
  static void click_row(uint16_t dialog, int16_t row) {
    const uint32_t at = static_cast<uint32_t>(row * 10 + 5) << 16 | 5u;
    post(GetDlgItem(dialog, kListItem), kWmLButtonDown, 1, at);
    post(GetDlgItem(dialog, kListItem), kWmLButtonUp, 0, at);
  }
  static void highlight_row(uint16_t dialog, uint16_t row) {
    post(GetDlgItem(dialog, kListItem), kW16LbSetCurSel, row);
  }

  // The strings as a table of far pointers; empty texts stay in the table.
  FarPtr table(const std::vector<std::string>& strings) {
    const FarPtr t = scratch(0xC500);
    uint16_t at = 0xC600;
    for (uint32_t i = 0; i < strings.size(); ++i) {
      vm_write32(vm_far_add(t, 4 * i), put_text(at, strings[i]));
      at = static_cast<uint16_t>(at + strings[i].size() + 1);
    }
    return t;
  }
  uint16_t run(uint16_t id, uint16_t frame, const std::vector<std::string>& strings, uint16_t selected,
               FarPtr callback = 0) {
    const FarPtr selection = scratch(0xC4F0);
    vm_write16(selection, selected);
    const FarPtr t = table(strings);
    return static_cast<uint16_t>(call_(RunListBoxDialog, VM_FN(RunListBoxDialog), w(id), w(frame),
                                       w(static_cast<int32_t>(strings.size())), Dword{t}, w(0), Dword{selection},
                                       Dword{callback}));
  }
  static uint16_t selection() { return static_cast<uint16_t>(vm_read16(scratch(0xC4F0))); }

  // The window manager's paint source, and then, once no window is left to paint, the action the
  // test has waiting: a player who acts when the screen has settled.
  static uint16_t paint_then_act(int32_t all_windows, uint16_t filter_window) {
    const uint16_t window = w16_next_paint_window(all_windows, filter_window);
    if (window == 0 && current_->when_painted_) std::exchange(current_->when_painted_, nullptr)();
    return window;
  }

  static inline ShellListDialogTest* current_ = nullptr;
  std::function<void()> when_painted_;
  Script on_open_, on_choice_;
  std::vector<Choice> choices_;
  std::vector<int16_t> open_sites_;
};

const std::vector<std::string> kStrings = {"Delta", "", "Alpha", "Charlie"};

TEST_F(ShellListDialogTest, ChoicesAndCancelsWriteTheHighlightedRow) {
  struct Case {
    const char* what;
    std::function<void(uint16_t)> player;
    uint16_t result;
  } cases[] = {
      {"the OK button", [](uint16_t d) { highlight_row(d, 1); post(d, kW16WmCommand, 101); }, 101},
      {"Enter", [](uint16_t d) { highlight_row(d, 1); post(d, kWmChar, 13); }, 101},
      {"a double-click", [](uint16_t d) { double_click_row(d, 1); }, 101},
      {"clicks, which only highlight, then OK",
       [](uint16_t d) {
         click_row(d, 0);
         click_row(d, 1);
         post(d, kW16WmCommand, 101);
       },
       101},
      {"the Cancel button", [](uint16_t d) { highlight_row(d, 1); post(d, kW16WmCommand, 102); }, 0},
      {"Escape", [](uint16_t d) { highlight_row(d, 1); post(d, kWmChar, 27); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint16_t list = 0;
    on_open_ = [&](uint16_t d) {
      list = GetDlgItem(d, kListItem);
      c.player(d);
    };
    gg_write32(gg::g_graf, 0, scratch(0xC4E0));
    EXPECT_EQ(run(201, 0, kStrings, 2), c.result);
    EXPECT_EQ(selection(), 1);
    EXPECT_FALSE(w16_is_window(list)) << "the list goes with the dialog";
    EXPECT_EQ(gg_word(gg::g_dialogDepth), 0);
    EXPECT_EQ(gg_word(gg::g_listDialogSnapshotValid), 0);
    EXPECT_EQ(gg_read32(gg::g_graf), scratch(0xC4E0)) << "the caller's port is current again";
  }
  EXPECT_EQ(open_sites_, std::vector<int16_t>(6, 12)) << "the list's open is the call the presentations watch";
}

TEST_F(ShellListDialogTest, EmptyStringsAreLeftOutAndTheRowsAfterThemMoveUp) {
  on_open_ = [](uint16_t d) { double_click_row(d, 1); };
  on_choice_ = [](uint16_t) {};
  EXPECT_EQ(run(201, 0, kStrings, 0, kCallback), 101);
  ASSERT_EQ(choices_.size(), 1u);
  EXPECT_EQ(choices_[0].row, 1);
  EXPECT_EQ(choices_[0].text, "Alpha");
  EXPECT_FALSE(choices_[0].list_shown);
}

// A row longer than the list's 63 characters is cut to them as it goes into the list, and the chosen
// row's text to the 31 of the callback's buffer; neither copy reaches past its buffer into the
// frame's snapshot port, which the dialog still closes cleanly.
TEST_F(ShellListDialogTest, ALongRowIsCutToTheListsBufferAndTheChoiceToTheCallbacks) {
  std::string longest;
  for (int i = 0; i < 70; ++i) longest += static_cast<char>('A' + i % 26);
  std::string listed;
  on_open_ = [](uint16_t d) { double_click_row(d, 0); };
  on_choice_ = [&](uint16_t d) {
    const FarPtr at = scratch(0xC300);
    SendMessage(GetDlgItem(d, kListItem), kW16LbGetText, 0, at);
    listed = read_text(at, 300);
  };
  EXPECT_EQ(run(201, 0, {longest}, 0, kCallback), 101);
  EXPECT_EQ(listed, longest.substr(0, 63));
  ASSERT_EQ(choices_.size(), 1u);
  EXPECT_EQ(choices_[0].text, longest.substr(0, 31));
  EXPECT_EQ(gg_word(gg::g_dialogDepth), 0);
  EXPECT_EQ(gg_word(gg::g_listDialogSnapshotValid), 0);
}

TEST_F(ShellListDialogTest, ThreeColumnsCallBackForEachChoiceUntilACancel) {
  gg_set_word(gg::g_listDialogMultiColumn, 1);
  on_open_ = [](uint16_t d) { post(d, kW16WmCommand, kListItem, uint32_t{kW16LbnDblClk} << 16); };
  // Each next step comes once the screen has settled after the callback, when the list must be back.
  std::vector<bool> shown_after;
  on_choice_ = [&](uint16_t d) {
    const size_t n = choices_.size();
    when_painted_ = [d, n, &shown_after] {
      shown_after.push_back(list_shown(d));
      if (n == 1) double_click_row(d, 0);
      if (n == 2) post(d, kW16WmCommand, 101);  // OK does not end the three-column list
      if (n == 3) post(d, kWmChar, 27);
    };
  };
  EXPECT_EQ(run(148, 1, kStrings, 2, kCallback), 0);
  EXPECT_EQ(shown_after, std::vector<bool>(3, true)) << "shown again after each call";
  // The list sorts: Alpha, Charlie, Delta.
  ASSERT_EQ(choices_.size(), 3u);
  const std::pair<uint16_t, std::string> expected[] = {{2, "Delta"}, {0, "Alpha"}, {0, "Alpha"}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(choices_[i].row, expected[i].first);
    EXPECT_EQ(choices_[i].text, expected[i].second);
    EXPECT_FALSE(choices_[i].list_shown) << "hidden during the call";
  }
  EXPECT_EQ(selection(), 0);
  EXPECT_EQ(gg_word(gg::g_listDialogMultiColumn), 0) << "a one-call request";
}

TEST_F(ShellListDialogTest, AFailedOpenReturnsAtOnceAndKeepsTheRequest) {
  gg_set_word(gg::g_listDialogMultiColumn, 1);
  EXPECT_EQ(run(999, 0, kStrings, 0), 1);
  EXPECT_EQ(gg_word(gg::g_listDialogMultiColumn), 1);
  EXPECT_EQ(call_.trace(), (std::vector<std::string>{"RunListBoxDialog>", "GR_DialogOpen>", "SetGameCursor>",
                                                    "GR_DialogOpen<", "RunListBoxDialog<"}));
}

// While the list runs the dialog repaints from its snapshot: what was drawn over it goes, the frame
// and the list's box come back.
TEST_F(ShellListDialogTest, TheDialogRepaintsFromItsSnapshot) {
  gg_set_word(gg::g_listDialogMultiColumn, 1);
  gg_set_word(gg::g_hEraseBrush, CreateSolidBrush(0x000080));
  std::vector<uint32_t> picture;
  int32_t width = 0, height = 0, scribbled_left = 0;
  on_open_ = [](uint16_t d) { post(d, kW16WmCommand, kListItem, uint32_t{kW16LbnDblClk} << 16); };
  on_choice_ = [&](uint16_t d) {
    const W16Rect& c = w16_window_record(d)->client_rect;
    uint8_t* row = w16_screen_pixels() + (c.top + 300) * w16_screen_width() + c.left;
    if (choices_.size() == 1) {
      // Scribbled over and due for a paint; the next choice comes once the paints are done.
      std::fill(row, row + 100, uint8_t{99});
      InvalidateRect(d, 0, 0);
      when_painted_ = [d] { post(d, kW16WmCommand, kListItem, uint32_t{kW16LbnDblClk} << 16); };
    } else {
      scribbled_left = static_cast<int32_t>(std::count(row, row + 100, uint8_t{99}));
      picture = window_picture(d, &width, &height);
      post(d, kWmChar, 27);
    }
  };
  run(148, 1, {"Alpha", "Bravo", "Charlie"}, 1, kCallback);
  ASSERT_EQ(choices_.size(), 2u);
  ASSERT_EQ(width, 514);
  ASSERT_EQ(height, 322);
  EXPECT_EQ(scribbled_left, 0);

  expect_golden("list_dialog.png", picture, width, height);
}

// The subclass on its own: Enter, Escape, OK, Cancel and a double-click on the list decide; the
// buttons' presses and releases are noted and go no further; everything else reaches the dialog's
// own procedures (a WM_CHAR 'a' and the list's other notifications decide nothing).
TEST_F(ShellListDialogTest, TheSubclassDecidesNotesTheMouseAndPassesTheRestOn) {
  const FarPtr port = opened(201);
  const uint16_t dialog = window_of(port);
  struct Case {
    const char* what;
    uint16_t msg, wparam;
    uint32_t lparam;
    uint32_t answer;
    int16_t result;  // g_dialogResult after, from 0
    int16_t mouse_x, down;  // -1: no note
  } cases[] = {
      {"Enter", kWmChar, 13, 0, 0, 1, -1, 0},
      {"Escape", kWmChar, 27, 0, 0, -1, -1, 0},
      {"another character", kWmChar, 'a', 0, 0, 0, -1, 0},
      {"OK", kW16WmCommand, 101, 0, 1, 1, -1, 0},
      {"Cancel", kW16WmCommand, 102, 0, 1, -1, -1, 0},
      {"a double-click on the list", kW16WmCommand, kListItem, uint32_t{kW16LbnDblClk} << 16, 1, 1, -1, 0},
      {"the list's selection change", kW16WmCommand, kListItem, 1u << 16, 0, 0, -1, 0},
      {"a press", kWmLButtonDown, 1, 9u << 16 | 33u, 0, 0, 33, 1},
      {"a release", kWmLButtonUp, 0, 8u << 16 | 34u, 0, 0, 34, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gg_set_word(gg::g_dialogResult, 0);
    gg_set_word(gg::g_mouseX, 0xFFFF);
    gg_set_word(gg::g_mouseAnyButtonDown, 7);
    EXPECT_EQ(call_.operator()<PushOrder::kFirstFirst>(ListDialogSubclassProc, VM_FN(ListDialogSubclassProc),
                                                       w(dialog), w(c.msg), w(c.wparam), Dword{c.lparam}),
              c.answer);
    EXPECT_EQ(static_cast<int16_t>(gg_word(gg::g_dialogResult)), c.result);
    EXPECT_EQ(static_cast<int16_t>(gg_word(gg::g_mouseX)), c.mouse_x);
    if (c.mouse_x >= 0) {
      EXPECT_EQ(gg_word(gg::g_mouseY), c.lparam >> 16);
      EXPECT_EQ(gg_word(gg::g_mouseHwnd), dialog);
      EXPECT_EQ(gg_word(gg::g_mouseAnyButtonDown), c.down);
      EXPECT_EQ(gg_word(gg::g_mouseButtonDown), c.down);
    } else {
      EXPECT_EQ(gg_word(gg::g_mouseAnyButtonDown), 7);
    }
  }
  close(port);
}

TEST_F(ShellListDialogTest, LoadIndStringRangeStopsAtTheFirstEmptyString) {
  open_resources({rsc_string_list(310, {"one", "two", "three", "four", "five", "six", "", "eight", "nine"})});
  const FarPtr text_cursor = scratch(0xC4C0), table_cursor = scratch(0xC4C4), counter = scratch(0xC4C8);
  const FarPtr texts = scratch(0xC600), slots = scratch(0xC500);
  vm_write32(text_cursor, texts);
  vm_write32(table_cursor, slots);
  vm_write16(counter, 0);
  call_(LoadIndStringRange, VM_FN(LoadIndStringRange), w(310), w(1), w(50), Dword{text_cursor}, Dword{table_cursor},
        Dword{counter});
  EXPECT_EQ(vm_read16(counter), 6u);
  const std::vector<std::string> six = {"one", "two", "three", "four", "five", "six"};
  FarPtr at = texts;
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(vm_read32(vm_far_add(slots, 4 * i)), at) << i;
    EXPECT_EQ(read_text(at), six[i]);
    at = vm_far_add(at, static_cast<uint32_t>(six[i].size() + 1));
  }
  EXPECT_EQ(vm_read32(text_cursor), at) << "past the last string and its zero";
  EXPECT_EQ(vm_read32(table_cursor), vm_far_add(slots, 24));
}

TEST_F(ShellListDialogTest, DrawIndStringInRectDrawsTheListsString) {
  open_resources({rsc_string_list(311, {"o", "W"})});
  const FarPtr port = opened(200, 0x40);
  settle();
  const uint16_t dialog = window_of(port);
  const uint8_t paper = screen_at(dialog, 0, 0);
  call_(DrawIndStringInRect, VM_FN(DrawIndStringInRect), w(311), w(2), Dword{rect_at(0xC200, 10, 20, 50, 40)}, w(3),
        w(3));
  std::string row;
  for (int32_t x = 43; x < 52; ++x) row += screen_at(dialog, x, 25) == 3 ? '#' : screen_at(dialog, x, 25) == paper ? '.' : '?';
  EXPECT_EQ(row, "..#####..");
  close(port);
}

}  // namespace
