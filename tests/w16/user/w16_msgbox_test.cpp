// MessageBox over the real window manager, queue and input pump: the text's wrapping, the box's
// layout as the presentations read it, the keys and clicks that choose (or do not choose) a
// button, nesting from a timer, WM_QUIT, and what the box puts back: enabled windows and the
// focus, never onto a handle that was reused while it was open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/host_input_double.h"
#include "w16/gdi/w16_font.h"
#include "w16/user/w16_control.h"
#include "w16/w16_routines.h"
#include "w16/user/w16_input.h"
#include "w16/user/w16_msgbox.h"
#include "w16/user/w16_observer_queries.h"
#include "w16/user/w16_queue.h"
#include "w16/user/w16_snapshot.h"
#include "w16_frame_fixture.h"

namespace {

// The low four bits choose the set of buttons, the next four the icon and the 0x100 steps the
// default button, so one value from each group can be combined in the type.
constexpr uint16_t kMbOk = 0;
constexpr uint16_t kMbOkCancel = 1;
constexpr uint16_t kMbAbortRetryIgnore = 2;
constexpr uint16_t kMbYesNoCancel = 3;
constexpr uint16_t kMbYesNo = 4;
constexpr uint16_t kMbRetryCancel = 5;
constexpr uint16_t kMbDefButton2 = 0x100;
constexpr uint16_t kMbDefButton3 = 0x200;
constexpr uint16_t kMbIconQuestion = 0x20;
constexpr uint16_t kMbSystemModal = 0x1000;

// Both timers belong to the owner window and are told apart by wparam in its WM_TIMER handler.
constexpr uint16_t kTimerLook = 1;     // the test looks at the open box
constexpr uint16_t kTimerRescue = 99;  // ends a box that a broken test would leave open

InputEvent key(uint16_t vk) { return input_key(kInputKeyDown, vk, 0); }
InputEvent key_up(uint16_t vk) { return input_key(kInputKeyUp, vk, 0); }

// The newest "#MsgBox" window, or 0.
uint16_t open_box() {
  W16WindowRef tops[64];
  const int32_t n = w16_top_level_list(tops, 64);
  // The first match is returned, so a nested box is found ahead of the one it was opened over.
  for (int32_t i = 0; i < n; ++i) {
    if (w16_class_is(tops[i].handle, "#MsgBox")) return tops[i].handle;
  }
  return 0;
}

// MessageBox does not return until it is answered, so a test acts on it in one of two ways: with
// host input queued before the call, or with an action that a timer of the owner runs inside the
// box's own loop.
class W16MsgBoxTest : public W16FrameTest {
 protected:
  void SetUp() override {
    W16FrameTest::SetUp();
    input_.emplace();
    w16_queue_reset();
    w16_input_reset(kW16TimingClassic);
    owner_ = create("Frame", "Owner", kWsPopup | kWsCaption | kWsVisible, 10, 10, 200, 100);
    ASSERT_NE(owner_, 0);
    SetFocus(owner_);
    look_ = nullptr;
    // Sees the messages of all windows of the test. An empty result leaves a message to its normal
    // handling; only the owner's timers are taken here.
    user_doubles().any = [this](const LoggedMessage& m) -> std::optional<uint32_t> {
      if (m.window != owner_ || m.msg != kWmTimer) return std::nullopt;
      if (m.wparam == kTimerRescue) {
        ADD_FAILURE() << "a message box was left open";
        // Looks for a box again after each one destroyed, since boxes can be nested. A destroyed
        // box ends its loop, so a broken test fails instead of hanging.
        for (uint16_t box = open_box(); box != 0; box = open_box()) DestroyWindow(box);
      } else if (m.wparam == kTimerLook) {
        // Stopped before the action runs: the action may open another box, whose loop would
        // deliver this timer again. An action that wants a further look has to set the timer
        // itself.
        KillTimer(owner_, kTimerLook);
        // A copy: the action may set the next one.
        const std::function<void(uint16_t)> action = look_;
        if (action) action(open_box());
      }
      return 0u;
    };
    // Twenty seconds, far beyond the few milliseconds the tests use for their look at the box.
    SetTimer(owner_, kTimerRescue, 20000, 0);
  }
  void TearDown() override {
    // The handler holds a pointer to this fixture and must be gone before the fixture is.
    user_doubles().any = nullptr;
    input_.reset();
    W16FrameTest::TearDown();
  }

  // MessageBox with the host events queued first; a null caption when none is given.
  int16_t run(uint16_t type, const std::string& text, std::vector<InputEvent> events,
              std::optional<std::string> caption = "Caption") {
    // Queued before the call, because control does not come back here while the box is open.
    for (const InputEvent& e : events) input_->ring.push_back(e);
    return MessageBox(owner_, far_string(text), caption ? far_string(*caption) : 0, type);
  }

  // Runs the action on the open box a few milliseconds into its loop.
  void look_at_box(std::function<void(uint16_t)> action) {
    // The action may refer to the caller's locals as long as the caller then runs the box to its
    // end in the same scope.
    look_ = std::move(action);
    SetTimer(owner_, kTimerLook, 5, 0);
  }

  // Measured with the font the box itself uses, so the expected widths follow the font and are not
  // fixed numbers.
  static int32_t width_of(const std::string& s) {
    return w16_text_width(w16_system_font(), reinterpret_cast<const uint8_t*>(s.data()), static_cast<int32_t>(s.size()));
  }

  std::optional<HostInputDouble> input_;
  uint16_t owner_ = 0;
  std::function<void(uint16_t)> look_;
};

// ---- wrapping

TEST_F(W16MsgBoxTest, AWordWiderThanTheBoxIsCutAtTheLongestPrefixThatFits) {
  SKIP_WITHOUT_SYSTEM_FONT();
  // One letter more than fits into 1000 pixels: with a W of 11 pixels, 1000 / 11 + 1 = 91 letters,
  // or 1001 pixels.
  const std::string word(1000 / width_of("W") + 1, 'W');
  ASSERT_GT(width_of(word), 1000);
  W16MsgBox box{};
  const int32_t widest = w16_msgbox_wrap_text(&box, word.c_str());
  std::string joined;
  for (int32_t i = 0; i < box.line_count; ++i) {
    const std::string line = box.lines[i];
    joined += line;
    EXPECT_LE(width_of(line), kW16MsgBoxWrapWidth);
    if (i + 1 < box.line_count) {
      // One more letter would no longer fit, which proves the cut is at the longest prefix and not
      // merely at one that fits. The last line is the remainder and may be short.
      EXPECT_GT(width_of(line + "W"), kW16MsgBoxWrapWidth) << "line " << i;
    }
  }
  // The cut adds and loses nothing: no hyphen, no dropped letter.
  EXPECT_EQ(joined, word);
  // The first line is full, and with a single repeated letter no later line can be wider.
  EXPECT_EQ(widest, width_of(box.lines[0]));
}

TEST_F(W16MsgBoxTest, LinesBreakAtSpacesAndLineFeeds) {
  SKIP_WITHOUT_SYSTEM_FONT();
  // Words that fill the width twice over, a CR LF, an empty line, a final piece.
  std::string words;
  while (width_of(words + "word ") <= kW16MsgBoxWrapWidth) words += "word ";
  // The space at which the line breaks belongs to neither line, so the expected text lacks the
  // trailing one.
  const std::string first_line = words.substr(0, words.size() - 1);
  W16MsgBox box{};
  // CR LF ends the line once, with no CR left in the text. The LF straight after it makes the
  // empty third line.
  w16_msgbox_wrap_text(&box, (words + "tail   next\r\n\nend").c_str());
  ASSERT_EQ(box.line_count, 4);
  EXPECT_EQ(std::string(box.lines[0]), first_line);
  EXPECT_EQ(std::string(box.lines[1]), "tail   next");  // spaces inside a line stay
  EXPECT_EQ(std::string(box.lines[2]), "");
  EXPECT_EQ(std::string(box.lines[3]), "end");
}

TEST_F(W16MsgBoxTest, ThirtyLinesShowTwentyFourButAllCountForTheWidth) {
  SKIP_WITHOUT_SYSTEM_FONT();
  std::string text;
  // Twenty-nine short lines plus the wide one make thirty. Only 24 are kept, yet the returned
  // width is that of the thirtieth.
  for (int32_t i = 0; i < 29; ++i) text += "x\n";
  text += "the widest line comes last";
  W16MsgBox box{};
  EXPECT_EQ(w16_msgbox_wrap_text(&box, text.c_str()), width_of("the widest line comes last"));
  EXPECT_EQ(box.line_count, 24);

  W16MsgBoxInfo info{};
  W16Rect outer{};
  // The box is gone once run() returns, so its data and rectangle are copied out while it is open.
  // The Esc at the end of the action is what lets run() return.
  look_at_box([&](uint16_t b) {
    EXPECT_EQ(w16_msgbox_info(b, &info), 1);
    outer = w16_window_record(b)->window_rect;
    input_->ring.push_back(key(0x1B));
  });
  EXPECT_EQ(run(kMbOk, text, {}), 1);
  EXPECT_EQ(info.line_count, 24);
  EXPECT_EQ(std::string(info.lines[23]), "x");
  // The box: the text width + 32 across, 24 lines + 48 + a 28-pixel button down, with a dialog
  // frame of four pixels and the caption around it, centred on the screen.
  const int32_t f = w16_font_height(w16_system_font());
  // 32 pixels of margin for the text, then four pixels of frame on either side.
  const int32_t width = width_of("the widest line comes last") + 32 + 8;
  // The last two terms are the frame at top and bottom and the 19 pixels of the caption.
  const int32_t height = 24 * f + 48 + 28 + 8 + 19;
  EXPECT_EQ(outer.right - outer.left, width);
  EXPECT_EQ(outer.bottom - outer.top, height);
  EXPECT_EQ(outer.left, (w16_screen_width() - width) / 2);
  EXPECT_EQ(outer.top, (w16_screen_height() - height) / 2);
}

// ---- choosing

TEST_F(W16MsgBoxTest, KeysChooseByTheRulesOfTheButtonSet) {
  const struct {
    const char* what;
    uint16_t type;
    std::vector<InputEvent> events;
    int16_t result;
  } cases[] = {
      {"Esc on OK", kMbOk, {key(0x1B)}, 1},
      {"Esc with Cancel", kMbYesNoCancel, {key(0x1B)}, 2},
      {"Esc on Yes/No chooses nothing", kMbYesNo, {key(0x1B), input_char('n')}, 7},
      {"y on Yes/No", kMbYesNo, {input_char('y')}, 6},
      {"o on OK/Cancel does nothing", kMbOkCancel, {input_char('o'), key(0x1B)}, 2},
      {"the last matching mnemonic", kMbAbortRetryIgnore, {input_char('I')}, 5},
      {"DEFBUTTON3 of two buttons is the first", kMbOkCancel | kMbDefButton3, {key(0x0D)}, 1},
      {"DEFBUTTON2", kMbOkCancel | kMbDefButton2, {key(0x0D)}, 2},
      {"right moves on", kMbAbortRetryIgnore, {key(0x27), key(0x0D)}, 4},
      {"tab wraps around", kMbYesNo, {key(0x09), key(0x09), key(0x0D)}, 6},
      {"left wraps back", kMbRetryCancel, {key(0x25), key(0x0D)}, 2},
      {"shift+tab goes back", kMbAbortRetryIgnore, {key(0x10), key(0x09), key_up(0x10), key(0x0D)}, 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.type, "Question?", c.events), c.result) << c.what;
    EXPECT_EQ(open_box(), 0) << c.what;
    // Events a box did not consume would otherwise answer the next case's box.
    input_->ring.clear();
  }
}

TEST_F(W16MsgBoxTest, AClickOnAButtonChoosesIt) {
  look_at_box([&](uint16_t b) {
    W16MsgBoxInfo info{};
    ASSERT_EQ(w16_msgbox_info(b, &info), 1);
    // The button's place is known only while the box is open, so the click is aimed from inside
    // the action. Index 1 of Yes/No is No, hence the result 7.
    const W16Rect r = w16_window_record(info.buttons[1].window)->window_rect;
    const int16_t x = static_cast<int16_t>((r.left + r.right) / 2);
    const int16_t y = static_cast<int16_t>((r.top + r.bottom) / 2);
    input_->ring.push_back(input_mouse(kInputMouseMove, x, y));
    input_->ring.push_back(input_mouse(kInputLeftDown, x, y, 1));
    input_->ring.push_back(input_mouse(kInputLeftUp, x, y));
  });
  EXPECT_EQ(run(kMbYesNo, "Sure?", {}), 7);
}

TEST_F(W16MsgBoxTest, TheOpenBoxAsThePresentationsSeeIt) {
  SKIP_WITHOUT_SYSTEM_FONT();
  const int32_t f = w16_font_height(w16_system_font());
  // With an icon the text starts at 16 + 32 + 16 = 64, and its single line is centred on the
  // 32-pixel icon: a font 16 high gives (32 - 16) / 2 + 16 = 24. The second case has icon bits
  // that stand for no icon, so the text moves to the 16-pixel margins, and its null caption
  // becomes "Error".
  const struct {
    uint16_t type;
    std::optional<std::string> caption;
    uint16_t icon;
    uint16_t text_x;
    uint16_t text_y;
    const char* title;
    InputEvent answer;
  } cases[] = {
      {kMbYesNo | kMbIconQuestion, "Caption", 0x20, 64, static_cast<uint16_t>((32 - f) / 2 + 16), "Caption", input_char('n')},
      {kMbOk | 0x50, std::nullopt, 0, 16, 16, "Error", key(0x1B)},
  };
  for (const auto& c : cases) {
    W16MsgBoxInfo info{};
    std::u16string title;
    look_at_box([&](uint16_t b) {
      EXPECT_EQ(w16_msgbox_info(b, &info), 1);
      title = w16_window_text(b);
      input_->ring.push_back(c.answer);
    });
    run(c.type, "One line", {}, c.caption);
    EXPECT_EQ(info.icon, c.icon);
    EXPECT_EQ(info.text_x, c.text_x);
    EXPECT_EQ(info.text_y, c.text_y);
    EXPECT_EQ(info.line_count, 1);
    EXPECT_EQ(std::string(info.lines[0]), "One line");
    // The expected title is plain ASCII, so widening it character by character gives the same
    // UTF-16 text.
    EXPECT_EQ(title, std::u16string(c.title, c.title + std::strlen(c.title)));
  }
  // The last box's buttons.
  W16MsgBoxInfo info{};
  look_at_box([&](uint16_t b) {
    EXPECT_EQ(w16_msgbox_info(b, &info), 1);
    // Checked while the box is open: the focus is on the default button, not on the box.
    EXPECT_EQ(w16_wm.focus, info.buttons[info.default_button].window);
    input_->ring.push_back(key(0x1B));
  });
  run(kMbYesNoCancel | kMbDefButton2, "Three", {});
  ASSERT_EQ(info.button_count, 3);
  // The index counts from 0, so the second button is 1.
  EXPECT_EQ(info.default_button, 1);
  EXPECT_EQ(std::string(info.buttons[0].label), "Yes");
  EXPECT_EQ(std::string(info.buttons[1].label), "No");
  EXPECT_EQ(std::string(info.buttons[2].label), "Cancel");
  EXPECT_EQ(info.buttons[2].id, 2);
  W16ButtonInfo button{};
  // The default button carries the default style; the buttons are gone with the box.
  EXPECT_EQ(w16_button_info(info.buttons[1].window, &button), 0);
  EXPECT_EQ(w16_msgbox_info(info.window, &info), 0);
  // The query also answers 0 for a live window that is not a message box.
  EXPECT_EQ(w16_msgbox_info(owner_, &info), 0);
}

// The box as it is drawn: the dialog frame it was sized for around the client that step 6 computes, the
// buttons centred in it.
TEST_F(W16MsgBoxTest, ATwoButtonBoxHasTheDialogFrameItWasSizedFor) {
  SKIP_WITHOUT_SYSTEM_FONT();
  const std::string text = "Do you want to save this game?";
  // The low word is the width of a dialog unit base and the high word its height. Button sizes are
  // derived from them, as a dialog would do it.
  const uint32_t units = GetDialogBaseUnits();
  const int32_t button_width = 10 * static_cast<int32_t>(units & 0xFFFF);
  const int32_t button_height = static_cast<int32_t>(units >> 16) * 14 / 8;
  const int32_t client_width = std::max((button_width + 8) * 2 + 24, width_of(text) + 80);
  const int32_t client_height = 32 + 32 + 16 + button_height;  // one line beside the icon counts 32
  // The text decides this width: 208 pixels + 80, more than the two buttons need. These two checks
  // stop the test early when the font differs, before the fixed numbers and the stored picture
  // below are compared.
  ASSERT_EQ(client_width, 288);
  // 32 for the text beside the icon, 32 + 16 of spacing, and a button of 16 * 14 / 8 = 28.
  ASSERT_EQ(client_height, 108);
  W16Rect window{}, client{};
  std::vector<W16Rect> buttons;
  std::string drawn;
  look_at_box([&](uint16_t b) {
    W16MsgBoxInfo info{};
    ASSERT_EQ(w16_msgbox_info(b, &info), 1);
    // Paints at once instead of waiting for the loop to get to it. The box goes first and its
    // buttons after it, and the picture is taken only when both are drawn.
    UpdateWindow(b);
    for (int32_t k = 0; k < info.button_count; ++k) {
      UpdateWindow(info.buttons[k].window);
      buttons.push_back(w16_window_record(info.buttons[k].window)->window_rect);
    }
    window = w16_window_record(b)->window_rect;
    client = w16_window_record(b)->client_rect;
    drawn = picture(window);
    input_->ring.push_back(input_char('n'));
  });
  EXPECT_EQ(run(kMbYesNo | kMbIconQuestion, text, {}), 7);
  EXPECT_EQ(client.right - client.left, 288);
  EXPECT_EQ(client.bottom - client.top, 108);
  EXPECT_EQ(client.left - window.left, 4);
  EXPECT_EQ(window.right - client.right, 4);
  EXPECT_EQ(window.bottom - client.bottom, 4);
  // The frame's four pixels, then the caption's 19.
  EXPECT_EQ(client.top - window.top, 4 + 19);
  // (640 - 296) / 2 = 172 on a screen 640 pixels wide.
  EXPECT_EQ(window.left, (640 - (288 + 8)) / 2);
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0].left - client.left, client.right - buttons[1].right) << "the buttons are centred";
  expect_golden("msgbox_yesno_question.txt", drawn);
}

// ---- loops, nesting, ends

TEST_F(W16MsgBoxTest, ABoxOpenedFromATimerNestsInsideTheOpenOne) {
  int16_t inner = 0;
  int32_t chain = 0;
  // This action runs inside the outer box's loop. It replaces look_ for the inner box while it is
  // itself running, which works because the timer handler calls a copy.
  look_at_box([&](uint16_t outer_box) {
    // The inner box's own look sees two open boxes.
    look_ = [&, outer_box](uint16_t inner_box) {
      W16MsgBoxInfo info{};
      // Each query gives 1 for an open box, so 2 means the outer one is still alive beneath the
      // inner one.
      chain = w16_msgbox_info(outer_box, &info) + w16_msgbox_info(inner_box, &info);
      EXPECT_NE(inner_box, outer_box);
      input_->ring.push_back(key(0x1B));
    };
    // The handler stopped the timer before calling this action, so it has to be set again for the
    // inner box.
    SetTimer(owner_, kTimerLook, 5, 0);
    inner = MessageBox(owner_, far_string("inner"), 0, kMbOk);
    // Queued only after the inner box has returned; earlier, the inner loop would have taken the
    // key meant for the outer box.
    input_->ring.push_back(input_char('y'));
  });
  EXPECT_EQ(run(kMbYesNo, "outer", {}), 6);
  EXPECT_EQ(inner, 1);
  EXPECT_EQ(chain, 2);
  EXPECT_EQ(open_box(), 0);
}

TEST_F(W16MsgBoxTest, QuitEndsTheLoopAndIsPostedAgain) {
  // Posted before the box opens, so its loop meets the quit with no key pressed.
  PostQuitMessage(7);
  // The answer is 2, Cancel, although Yes/No has no such button.
  EXPECT_EQ(run(kMbYesNo, "Quit?", {}), 2);
  EXPECT_EQ(open_box(), 0);
  // The box consumed the quit to end its own loop. It has to be pending again with the same code,
  // or the program's main loop would never see it.
  EXPECT_EQ(w16_queue.quit, 1);
  EXPECT_EQ(w16_queue.quit_code, 7);
}

TEST_F(W16MsgBoxTest, ABoxDestroyedFromOutsideAnswersCancel) {
  look_at_box([](uint16_t b) { DestroyWindow(b); });
  EXPECT_EQ(run(kMbYesNo, "Gone?", {}), 2);
  // Even without a button being chosen, the owner is enabled again.
  EXPECT_EQ(IsWindowEnabled(owner_), 1);
}

// Four windows for four fates: other lives through the box, doomed dies and its handle is reused,
// hidden is not shown, and field holds the focus and dies too.
TEST_F(W16MsgBoxTest, WindowsAreEnabledAndFocusedAgainOnlyWhenTheyAreTheSameWindows) {
  const uint16_t other = create("Frame", "", kWsPopup | kWsVisible, 300, 10, 50, 50);
  const uint16_t doomed = create("Frame", "", kWsPopup | kWsVisible, 300, 100, 50, 50);
  const uint16_t hidden = create("Frame", "", kWsPopup, 300, 200, 50, 50);
  const uint16_t field = create("Frame", "", kWsChild | kWsVisible, 5, 5, 20, 20, owner_);
  SetFocus(field);
  ASSERT_EQ(w16_wm.focus, field);

  uint16_t reused_popup = 0;
  uint16_t reused_child = 0;
  look_at_box([&](uint16_t) {
    // The system modal box disables the shown top-level windows, not just its owner.
    EXPECT_EQ(IsWindowEnabled(owner_), 0);
    EXPECT_EQ(IsWindowEnabled(other), 0);
    EXPECT_EQ(IsWindowEnabled(doomed), 0);
    EXPECT_EQ(IsWindowEnabled(hidden), 1);  // not shown: left alone
    // Both remembered windows die and their handles come back for new windows.
    DestroyWindow(doomed);
    DestroyWindow(field);
    std::vector<uint16_t> held;
    // Takes free handles until doomed's own comes up, so that the next window created gets field's
    // handle. Freeing doomed then gives that handle to the new popup, and the other handles go
    // back last. The two assertions after the run confirm that the reuse really happened.
    for (uint16_t h = w16_window_handle_alloc(); h != 0 && h != doomed; h = w16_window_handle_alloc()) held.push_back(h);
    reused_child = create("Frame", "", kWsChild, 0, 0, 10, 10, other);
    w16_window_handle_free(doomed);
    // Created disabled on purpose: a box that remembered bare handles would enable it on closing,
    // and the check below would notice.
    reused_popup = create("Frame", "", kWsPopup | kWsDisabled, 300, 100, 50, 50);
    for (uint16_t h : held) w16_window_handle_free(h);
    input_->ring.push_back(key(0x1B));
  });
  EXPECT_EQ(run(kMbOk | kMbSystemModal, "Modal", {}), 1);
  ASSERT_EQ(reused_popup, doomed);
  ASSERT_EQ(reused_child, field);
  EXPECT_EQ(IsWindowEnabled(owner_), 1);
  EXPECT_EQ(IsWindowEnabled(other), 1);
  EXPECT_EQ(IsWindowEnabled(reused_popup), 0);  // disabled by its creator, not by the box
  EXPECT_EQ(w16_wm.focus, owner_);               // the active window, not the handle's new owner
}

TEST_F(W16MsgBoxTest, AnOwnerThatWasDisabledStaysDisabled) {
  // Disabled before the box opens, so the box must not treat it as one of the windows it has to
  // enable again.
  EnableWindow(owner_, 0);
  EXPECT_EQ(run(kMbOk, "x", {key(0x1B)}), 1);
  EXPECT_EQ(IsWindowEnabled(owner_), 0);
}

}  // namespace

namespace {

TEST_F(W16MsgBoxTest, TheIconSquareAndTheTextArePainted) {
  SKIP_WITHOUT_SYSTEM_FONT();
  // Palette indexes, as read back from the screen by pixel().
  constexpr uint8_t kRed = 249, kYellow = 251, kBlue = 252;
  // For each icon type, the colour that fills the square and the colour of the character drawn in
  // it.
  const struct {
    uint16_t icon;
    uint8_t fill;
    uint8_t character;
  } cases[] = {
      {0x10, kRed, kIndexWhite},
      {0x20, kIndexWhite, kIndexBlack},
      {0x30, kYellow, kIndexBlack},
      {0x40, kIndexWhite, kBlue},
  };
  for (const auto& c : cases) {
    std::vector<std::string> rows;
    int32_t character_pixels = 0;
    int32_t text_pixels = 0;
    look_at_box([&](uint16_t b) {
      UpdateWindow(b);
      const W16Rect& client = w16_window_record(b)->client_rect;
      // Turns client coordinates into screen ones, so the positions below match the box's layout
      // wherever it is centred.
      const auto at = [&](int32_t x, int32_t y) { return pixel(client.left + x, client.top + y); };
      // The icon's square spans 16 to 47 in both directions with a black edge; (17, 17) is the
      // first pixel of the filling.
      EXPECT_EQ(at(16, 16), kIndexBlack);
      EXPECT_EQ(at(47, 47), kIndexBlack);
      EXPECT_EQ(at(17, 17), c.fill);
      // Only the inside is counted. With the edge included, the black characters would be found
      // even if none were drawn.
      for (int32_t y = 17; y < 47; ++y) {
        for (int32_t x = 17; x < 47; ++x) character_pixels += at(x, y) == c.character;
      }
      W16MsgBoxInfo info{};
      ASSERT_EQ(w16_msgbox_info(b, &info), 1);
      for (int32_t y = info.text_y; y < info.text_y + w16_font_height(w16_system_font()); ++y) {
        // A 60-pixel strip from the start of the text is enough to show that something was written
        // there.
        for (int32_t x = info.text_x; x < info.text_x + 60; ++x) text_pixels += at(x, y) == kIndexBlack;
      }
      input_->ring.push_back(key(0x1B));
    });
    EXPECT_EQ(run(kMbOk | c.icon, "Look here", {}), 1);
    EXPECT_GT(character_pixels, 0) << c.icon;
    EXPECT_GT(text_pixels, 0) << c.icon;
  }
}

TEST_F(W16MsgBoxTest, TheRuntimesErrorBoxIsTheRealOne) {
  // The table of routines is global, so the whole of it is kept and put back at the end for the
  // tests that follow.
  const W16Routines saved = w16_routines;
  w16_install_routines();
  std::u16string title;
  look_at_box([&](uint16_t b) {
    title = w16_window_text(b);
    input_->ring.push_back(key(0x1B));
  });
  // The runtime's style: system modal with the hand icon.
  EXPECT_EQ(w16_routines.message_box(0x10000123, far_string("Out of memory"), far_string("QOR.EXE"), 0x1010), 1u);
  // The routine takes the text before the caption, and the second of the two strings is what ends
  // up as the title.
  EXPECT_EQ(title, u"QOR.EXE");
  w16_routines = saved;
}

}  // namespace
