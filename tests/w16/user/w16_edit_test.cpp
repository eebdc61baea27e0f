// The EDIT control: typing within the limit, 255 characters and the visible width; keys, mouse
// and EM_ messages on the selection; the order of notifications and repaint; painting of the
// own border, the selection and the caret; the queries of the presentations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "w16/user/w16_edit.h"
#include "w16/user/w16_observer_queries.h"
#include "w16/user/w16_snapshot.h"
#include "w16/user/w16_winstate.h"
#include "w16_text_control_fixture.h"

namespace {

// Characters and keys go straight to the control with send(), without a message queue. The results
// are read back in two ways: through the EM_ messages a program would use, and through
// w16_edit_info, which also tells the anchor from the caret.
class W16Edit : public W16TextControlTest {
 protected:
  void type(uint16_t edit, const std::string& chars) {
    // The cast keeps characters from 128 up positive; a signed char would be sign-extended, and
    // 0x80 would arrive as 0xFF80 in wParam.
    for (char c : chars) send(edit, kWmChar, static_cast<uint8_t>(c));
  }
  static std::pair<int32_t, int32_t> selection(uint16_t edit) {
    // EM_GETSEL packs the start into the low word and the end into the high word, smaller position
    // first. Which end is the caret is lost, so tests that need it use info().
    const uint32_t r = send(edit, kW16EmGetSel);
    return {static_cast<int32_t>(r & 0xFFFF), static_cast<int32_t>(r >> 16)};
  }
  static W16EditInfo info(uint16_t edit) {
    // Zeroed first, so that a failed query still returns defined values after the reported
    // failure.
    W16EditInfo i{};
    EXPECT_EQ(w16_edit_info(edit, &i), 1);
    return i;
  }
  // Counts the notifications logged since the last clear_log(), so a caller has to clear right
  // before the step it wants to measure.
  int32_t count_code(uint16_t code) const {
    int32_t n = 0;
    for (uint16_t c : codes()) n += c == code ? 1 : 0;
    return n;
  }
};

TEST_F(W16Edit, TypingIsCutAtTheLimitThe255CharactersAndTheWidth) {
  struct Case {
    const char* name;
    int16_t width;
    int32_t limit;  // -1: not set
    std::string preset;
    uint32_t select;  // EM_SETSEL lParam after the preset
    std::string typed;
    std::string expected;
    int32_t max_texts;
  };
  // Longer than the 255 characters a control keeps, so the last case also checks that WM_SETTEXT
  // cuts the preset.
  const std::string long_text(300, 'a');
  const Case cases[] = {
      // 22 pixels leave 20 for text: five characters of 4.
      {"width", 22, -1, "", 0, "abcdef", "abcde", 1},
      {"full field", 22, -1, "abcde", point(5, 5), "x", "abcde", 1},
      // Deleting b frees 4 pixels, too few for the 8 of W: the selection goes all the same.
      {"full field with a selection", 22, -1, "abcde", point(1, 2), "W", "acde", 1},
      {"limit 5", 400, 5, "", 0, "abcdef", "abcde", 1},
      {"limit 0 means none", 400, 0, "", 0, "abcdef", "abcdef", 0},
      {"255 characters", 2000, -1, long_text, point(255, 255), "b", std::string(255, 'a'), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint16_t edit = make("EDIT", 0, 10, 10, c.width, 12);
    if (!c.preset.empty()) send(edit, kWmSetText, 0, far_string(c.preset));
    if (c.select != 0) send(edit, kW16EmSetSel, 0, c.select);
    // The limit is set after the preset, and -1 sends nothing, so the control keeps its initial
    // limit.
    if (c.limit >= 0) send(edit, kW16EmLimitText, static_cast<uint16_t>(c.limit));
    // Drops what the preset and the selection logged. The count below then covers typing alone: in
    // the first case a to e fit and only f is refused, which gives one EN_MAXTEXT.
    clear_log();
    type(edit, c.typed);
    EXPECT_EQ(window_text(edit), c.expected);
    EXPECT_EQ(count_code(kW16EnMaxText), c.max_texts);
    DestroyWindow(edit);
  }
  const uint16_t edit = make("EDIT", 0, 10, 10, 100, 12);
  send(edit, kW16EmLimitText, 0);
  // No limit is kept as 0xFFFF and not as the 0 that was sent.
  EXPECT_EQ(info(edit).limit, 0xFFFF);
}

TEST_F(W16Edit, AChangeSendsUpdateThenRepaintsThenSendsChange) {
  const uint16_t edit = make("EDIT", 0, 10, 10, 100, 12);
  // Reduces the log to what the parent received, in order. The control asks its parent for colours
  // when it paints, so WM_CTLCOLOR marks the repaint between the two notifications. The
  // notification code is the high word of the WM_COMMAND lParam.
  const auto sequence = [&] {
    std::vector<std::string> out;
    for (const LoggedMessage& m : user_doubles().log) {
      if (m.window != parent_) continue;
      if (m.msg == kWmCommandMsg) out.push_back("command " + std::to_string(m.lparam >> 16));
      if (m.msg == kWmCtlColor) out.push_back("ctlcolor");
    }
    return out;
  };
  const std::vector<std::string> expected = {"command " + std::to_string(kW16EnUpdate), "ctlcolor",
                                             "command " + std::to_string(kW16EnChange)};
  // Creating the control may have recorded events already, and exactly one is expected from the
  // typed character.
  present_.window_events.clear();
  type(edit, "a");
  EXPECT_EQ(sequence(), expected);
  EXPECT_EQ(send(edit, kW16EmGetModify), 1u);
  ASSERT_EQ(events(15).size(), 1u);
  EXPECT_EQ(events(15)[0].a, 1u);  // the text changed

  clear_log();
  // Setting the text from the program gives the same sequence as typing, but it clears the
  // modified flag and puts the selection back to 0.
  EXPECT_EQ(send(edit, kWmSetText, 0, far_string("xyz")), 1u);
  EXPECT_EQ(sequence(), expected);
  EXPECT_EQ(send(edit, kW16EmGetModify), 0u);
  EXPECT_EQ(selection(edit), std::make_pair(0, 0));
  EXPECT_EQ(notifications()[0], (Notification{7, edit, kW16EnUpdate}));
}

TEST_F(W16Edit, KeysAndSelectionMessagesMoveAnchorAndCaret) {
  constexpr uint16_t kBack = 8, kEnd = 0x23, kHome = 0x24, kLeft = 0x25, kRight = 0x27, kDel = 0x2E;
  // A step is one message, sent with Shift up or down. Several steps in a case act on the same
  // control, so END followed by shift+LEFT goes from 0 to 11 and then extends back to 10.
  struct Step {
    uint16_t msg;
    uint16_t wparam;
    uint32_t lparam = 0;
    bool shift = false;
  };
  struct Case {
    const char* name;
    uint32_t start_sel;  // EM_SETSEL lParam: anchor low, caret high
    std::vector<Step> steps;
    std::string text;
    int32_t anchor;
    int32_t caret;
  };
  // The text has 11 characters, and positions beyond that end up at 11. A plain movement brings
  // anchor and caret together, a movement with Shift leaves the anchor where it was, and deleting
  // or typing over a selection leaves both at the end of what was inserted, or at its start if
  // nothing was.
  const Case cases[] = {
      {"EM_SETSEL -1 keeps the caret", point(2, 5), {{kW16EmSetSel, 0, point(-1, 0)}}, "hello world", 5, 5},
      {"EM_SETSEL to 0x7FFF selects to the end", 0, {{kW16EmSetSel, 0, point(2, 0x7FFF)}}, "hello world", 2, 11},
      {"EM_SETSEL beyond the end", 0, {{kW16EmSetSel, 0, point(40, -3)}}, "hello world", 11, 11},
      {"shift+HOME selects back to the start", point(5, 5), {{kWmKeyDown, kHome, 0, true}}, "hello world", 5, 0},
      {"LEFT at 0 only drops the selection", point(3, 0), {{kWmKeyDown, kLeft}}, "hello world", 0, 0},
      {"END and shift+LEFT", point(0, 0), {{kWmKeyDown, kEnd}, {kWmKeyDown, kLeft, 0, true}}, "hello world", 11, 10},
      {"RIGHT stops at the end", point(11, 11), {{kWmKeyDown, kRight}}, "hello world", 11, 11},
      {"UP, DOWN and INSERT do nothing", point(1, 4), {{kWmKeyDown, 0x26}, {kWmKeyDown, 0x28}, {kWmKeyDown, 0x2D}},
       "hello world", 1, 4},
      {"DEL at the end", point(11, 11), {{kWmKeyDown, kDel}}, "hello world", 11, 11},
      {"DEL inside", point(5, 5), {{kWmKeyDown, kDel}}, "helloworld", 5, 5},
      {"DEL of a selection", point(0, 6), {{kWmKeyDown, kDel}}, "world", 0, 0},
      {"backspace at 0", point(0, 0), {{kWmChar, kBack}}, "hello world", 0, 0},
      {"backspace inside", point(5, 5), {{kWmChar, kBack}}, "hell world", 4, 4},
      {"backspace of a selection", point(6, 11), {{kWmChar, kBack}}, "hello ", 6, 6},
      {"127 and control characters are ignored", point(0, 0), {{kWmChar, 127}, {kWmChar, 31}, {kWmChar, 13}},
       "hello world", 0, 0},
      {"128 to 255 are typed", point(0, 0), {{kWmChar, 128}, {kWmChar, 255}}, "\x80\xFFhello world", 2, 2},
      {"a character replaces the selection", point(6, 11), {{kWmChar, 'W'}}, "hello W", 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint16_t edit = make("EDIT", 0, 10, 10, 300, 12, "hello world");
    send(edit, kW16EmSetSel, 0, c.start_sel);
    for (const Step& s : c.steps) {
      // Set for every step, because the control reads the key state and not the message to learn
      // whether Shift is down.
      set_shift(s.shift);
      send(edit, s.msg, s.wparam, s.lparam);
    }
    set_shift(false);
    EXPECT_EQ(window_text(edit), c.text);
    const W16EditInfo i = info(edit);
    EXPECT_EQ(i.anchor, c.anchor);
    EXPECT_EQ(i.caret, c.caret);
    // The order differs between the two queries: after shift+HOME the anchor is 5 and the caret 0,
    // while EM_GETSEL reports 0 and 5.
    EXPECT_EQ(selection(edit), std::make_pair(std::min(c.anchor, c.caret), std::max(c.anchor, c.caret)));
    DestroyWindow(edit);
  }
}

TEST_F(W16Edit, NothingChangedSendsNothing) {
  const uint16_t edit = make("EDIT", 0, 10, 10, 300, 12, "abc");
  send(edit, kW16EmSetSel, 0, point(3, 3));
  clear_log();
  send(edit, kWmKeyDown, 0x2E);  // DEL at the end
  send(edit, kW16EmSetSel, 0, point(0, 0));
  clear_log();
  send(edit, kWmChar, 8);  // backspace at 0
  send(edit, kWmChar, 127);
  EXPECT_TRUE(notifications().empty());
  // The modified flag covers all the steps of this test, the DEL before the last clear_log()
  // included: any of them counting as a change would have left it set.
  EXPECT_EQ(send(edit, kW16EmGetModify), 0u);
}

TEST_F(W16Edit, TheMouseSetsTheCaretNearestItsPointAndDragsASelection) {
  // Left edges of the positions at client x 1, 5, 9, 13, ... without a border.
  const uint16_t edit = make("EDIT", 0, 10, 10, 200, 12, "hello big world");
  struct Hit {
    int32_t x;
    int32_t position;
  };
  // The nearest edge wins and a tie goes to the left: x 3 lies midway between 1 and 5 and gives
  // position 0, while x 4 gives 1. Points outside the text give the first position or the last,
  // here 15.
  for (const Hit& h : {Hit{-20, 0}, Hit{2, 0}, Hit{3, 0}, Hit{4, 1}, Hit{7, 1}, Hit{8, 2}, Hit{500, 15}}) {
    EXPECT_EQ(w16_edit_hit_char(edit, h.x), h.position) << "x " << h.x;
  }

  present_.window_events.clear();
  // x 9 is the left edge of position 2, which becomes the anchor of the drag. The press also takes
  // the focus and captures the mouse, so that the drag can go on outside the control.
  send(edit, kWmLButtonDown, 0, point(9, 4));
  ASSERT_FALSE(events(15).empty());
  EXPECT_EQ(events(15).back().a, 2u);  // the selection changed
  EXPECT_EQ(w16_wm.focus, edit);
  EXPECT_EQ(w16_wm.capture, edit);
  // x 21 is 1 + 5 * 4, so the caret moves to 5 while the anchor stays at 2.
  send(edit, kWmMouseMove, 0, point(21, 4));
  send(edit, kWmLButtonUp, 0, point(21, 4));
  EXPECT_EQ(w16_wm.capture, 0);
  W16EditInfo i{};
  w16_edit_info(edit, &i);
  EXPECT_EQ(i.anchor, 2);
  EXPECT_EQ(i.caret, 5);
  send(edit, kWmMouseMove, 0, point(40, 4));  // not tracking any more
  EXPECT_EQ(selection(edit), std::make_pair(2, 5));

  set_shift(true);
  // With Shift down, a click extends from the old anchor: x 33 is position 8, and the selection
  // grows from 2..5 to 2..8.
  send(edit, kWmLButtonDown, 0, point(33, 4));
  send(edit, kWmLButtonUp, 0, point(33, 4));
  set_shift(false);
  EXPECT_EQ(selection(edit), std::make_pair(2, 8));

  // A double-click on "big" selects it without the spaces around it.
  send(edit, kWmLButtonDblClk, 0, point(1 + 7 * kGlyphWidth, 4));
  EXPECT_EQ(selection(edit), std::make_pair(6, 9));
}

TEST_F(W16Edit, FocusChangesNotifyAndLosingItEndsADrag) {
  const uint16_t edit = make("EDIT", 0, 10, 10, 200, 12, "abc");
  // x 5 is position 1. The button is not released, so the control is still tracking when the focus
  // goes away.
  send(edit, kWmLButtonDown, 0, point(5, 4));
  EXPECT_EQ(codes(), std::vector<uint16_t>{kW16EnSetFocus});
  EXPECT_EQ(w16_wm.capture, edit);
  clear_log();
  SetFocus(parent_);
  EXPECT_EQ(w16_wm.capture, 0);
  EXPECT_EQ(codes(), std::vector<uint16_t>{kW16EnKillFocus});
  // x 13 would be position 3. The selection staying at 1 shows that the drag ended together with
  // the capture.
  send(edit, kWmMouseMove, 0, point(13, 4));
  EXPECT_EQ(selection(edit), std::make_pair(1, 1));
  EXPECT_EQ(send(edit, 0x0087), 0x89u);
}

TEST_F(W16Edit, SetTextKeeps255CharactersAndClearsModified) {
  const uint16_t edit = make("EDIT", 0, 10, 10, 200, 12);
  type(edit, "ab");
  EXPECT_EQ(send(edit, kW16EmGetModify), 1u);
  send(edit, kWmSetText, 0, far_string(std::string(300, 'q')));
  const W16EditInfo i = info(edit);
  EXPECT_EQ(i.length, 255);
  EXPECT_EQ(std::string(i.text), std::string(255, 'q'));
  EXPECT_EQ(i.caret, 0);
  EXPECT_EQ(i.modified, 0);
  // Sets the flag without touching the text, which a program may do to mark the content itself.
  send(edit, kW16EmSetModify, 1);
  EXPECT_EQ(send(edit, kW16EmGetModify), 1u);
  // A null text pointer empties the control.
  send(edit, kWmSetText, 0, 0);
  EXPECT_EQ(window_text(edit), "");

  // EM_REPLACESEL goes through the same rules as typing.
  send(edit, kWmSetText, 0, far_string("hello"));
  // Positions 1 to 4 are "ell"; replacing them with "ipp" gives "hippo" and leaves the caret at 1
  // + 3 = 4.
  send(edit, kW16EmSetSel, 0, point(1, 4));
  EXPECT_EQ(send(edit, kW16EmReplaceSel, 0, far_string("ipp")), 0u);
  EXPECT_EQ(window_text(edit), "hippo");
  EXPECT_EQ(selection(edit), std::make_pair(4, 4));
  // The limit cuts an insertion to what fits, with the caret after the part inserted.
  send(edit, kW16EmLimitText, 6);
  // Removing the "i" leaves four characters, so the limit of 6 has room for two of the four new
  // ones. Only "wx" goes in, the caret ends at 1 + 2 = 3, and the whole insertion sends EN_MAXTEXT
  // once.
  send(edit, kW16EmSetSel, 0, point(1, 2));
  clear_log();
  send(edit, kW16EmReplaceSel, 0, far_string("wxyz"));
  EXPECT_EQ(window_text(edit), "hwxppo");
  EXPECT_EQ(selection(edit), std::make_pair(3, 3));
  EXPECT_EQ(count_code(kW16EnMaxText), 1);
}

TEST_F(W16Edit, ATextReplacedBehindTheControlHoldsAnchorAndCaretInside) {
  const uint16_t edit = make("EDIT", 0, 10, 10, 200, 12, "hello world");
  send(edit, kW16EmSetSel, 0, point(3, 11));
  // The text changes without the control seeing WM_SETTEXT, so its stored positions 3 and 11 now
  // lie past the end. Both must be brought back to the new length 2 before they are used, or
  // reading and typing would go beyond the text.
  w16_set_window_text_direct(edit, u"hi");
  EXPECT_EQ(selection(edit), std::make_pair(2, 2));
  W16EditInfo i{};
  w16_edit_info(edit, &i);
  EXPECT_EQ(i.anchor, 2);
  EXPECT_EQ(i.caret, 2);
  type(edit, "x");
  EXPECT_EQ(window_text(edit), "hix");

  // A subclass procedure leaving WM_SETTEXT to DefWindowProc does the same.
  send(edit, kW16EmSetSel, 0, point(0, 3));
  DefWindowProc(edit, kWmSetText, 0, far_string("z"));
  // The selection was 0 to 3 and the text is now one character long, so DEL has to work with 0 to
  // 1 and removes just the "z".
  send(edit, kWmKeyDown, 0x2E);
  EXPECT_EQ(window_text(edit), "");
}

TEST_F(W16Edit, TheParentMayCancelAnInsertionDuringMaxText) {
  const uint16_t edit = make("EDIT", 0, 10, 10, 22, 12, "abcd");
  send(edit, kW16EmSetSel, 0, point(4, 4));
  script(parent_, [edit](const LoggedMessage& m) -> std::optional<uint32_t> {
    // The parent changes the control while the control is still handling a character. What was
    // worked out before the notification no longer holds afterwards: the empty field would have
    // room for y, yet y must stay out.
    if (m.msg == kWmCommandMsg && (m.lparam >> 16) == kW16EnMaxText) SendMessage(edit, kWmSetText, 0, 0);
    return std::nullopt;
  });
  type(edit, "xy");  // x fits, y does not: the parent empties the field and y is not typed
  EXPECT_EQ(window_text(edit), "");

  send(edit, kWmSetText, 0, far_string("abcde"));
  send(edit, kW16EmSetSel, 0, point(5, 5));
  script(parent_, [edit](const LoggedMessage& m) -> std::optional<uint32_t> {
    // Here the control is destroyed during its own notification, so after EN_MAXTEXT it has to
    // find out whether its window still exists before touching it.
    if (m.msg == kWmCommandMsg && (m.lparam >> 16) == kW16EnMaxText) DestroyWindow(edit);
    return std::nullopt;
  });
  type(edit, "z");
  EXPECT_EQ(w16_is_window(edit), 0);
}

TEST_F(W16Edit, AnUnknownEditMessageStopsTheProgram) {
  const uint16_t edit = make("EDIT", 0, 10, 10, 100, 12);
  // One message near the start and the last of the range the control claims for itself. A message
  // in that range that it does not handle stops the program with a fault instead of quietly
  // answering 0.
  for (uint16_t msg : {uint16_t{0x0402}, uint16_t{0x041F}}) {
    const CapturedFault f = capture_fault([&] { send(edit, msg); });
    EXPECT_EQ(f.kind, 8);
    EXPECT_EQ(f.address, 0u);
    EXPECT_EQ(f.message, kW16EditMessageText);
  }
  EXPECT_EQ(send(edit, 0x0420), 0u);  // outside the range: DefWindowProc
}

// These tests read the painted screen, so their coordinates are screen pixels: the position of the
// control plus the client offset.
class W16EditPaint : public W16Edit {
 protected:
  // The first column of the control's row y that shows the black ink of 'I'.
  int32_t first_ink(int32_t left, int32_t right, int32_t y) const {
    for (int32_t x = left; x < right; ++x) {
      if (pixel(x, y) == kIndexBlack) return x;
    }
    // No ink in the row gives -1, which cannot equal a column a test expects.
    return -1;
  }
};

TEST_F(W16EditPaint, AnOwnBorderIsDrawnTaggedAndMovesTheTextRight) {
  // At (10, 10), 40 x 12: the text's 8 rows start at y 12.
  const uint16_t plain = make("EDIT", 0, 10, 10, 40, 12, "I");
  const uint16_t framed = make("EDIT", kWsBorder, 10, 30, 40, 12, "I");
  // Whatever painting is still pending is done first, so that the two redraws below are the last
  // to draw here.
  UpdateWindow(parent_);
  w16_edit_redraw(plain);
  w16_edit_redraw(framed);
  // The control takes WS_BORDER out of its window style and remembers it in own_border, because it
  // draws the frame itself inside its client area.
  EXPECT_EQ(w16_window_style(framed) & kWsBorder, 0u);
  EXPECT_EQ(info(framed).own_border, 1);
  EXPECT_EQ(info(plain).own_border, 0);
  EXPECT_EQ(first_ink(10, 50, 14), 11);
  // The search starts at 11 because column 10 is the black frame. The text begins one pixel in
  // from the left edge, and the frame adds one more: 11 without it, 12 with it.
  EXPECT_EQ(first_ink(11, 50, 34), 12);
  // All four corners and a point on three of the sides. A control of 40 x 12 at (10, 30) ends at
  // column 49 and row 41, both still part of the frame.
  for (const auto& [x, y] : {std::pair{10, 30}, {49, 30}, {10, 41}, {49, 41}, {30, 30}, {10, 35}, {49, 36}}) {
    EXPECT_EQ(pixel(x, y), kIndexBlack) << x << "," << y;
    EXPECT_EQ(element_at(x, y), kW16ElementEditFrame) << x << "," << y;
  }
  // The pixel diagonally inside the corner is white, so the frame is one pixel thick.
  EXPECT_EQ(pixel(11, 31), kIndexWhite);
  EXPECT_EQ(pixel(10, 10), kIndexWhite);  // no frame without the style
}

TEST_F(W16EditPaint, SelectionAndCaretShowOnlyWithTheFocus) {
  const uint16_t edit = make("EDIT", 0, 10, 10, 40, 12, "Ia");
  send(edit, kW16EmSetSel, 0, point(0, 1));
  // The first character's cell at client (1..4, 2..9); the caret at client x 5.
  w16_edit_redraw(edit);
  EXPECT_EQ(pixel(13, 14), kIndexWhite);
  EXPECT_EQ(pixel(15, 14), kIndexWhite);
  EXPECT_EQ(pixel(11, 14), kIndexBlack);

  // From here on nothing calls w16_edit_redraw: gaining or losing the focus and being disabled
  // must each repaint the control at once.
  SetFocus(edit);
  EXPECT_EQ(pixel(11, 14), kIndexWhite);  // white ink of the selection
  EXPECT_EQ(pixel(13, 14), kIndexNavy);   // on navy
  EXPECT_EQ(pixel(15, 14), kIndexBlack);  // the caret inverts the white background
  // The text rows start at y 12, so a caret as high as the control would have darkened this pixel.
  EXPECT_EQ(pixel(15, 11), kIndexWhite);  // only as high as the font
  EXPECT_EQ(pixel(17, 14), kIndexWhite);
  EXPECT_EQ(present_.last_draw.kind, 10);

  SetFocus(parent_);
  EXPECT_EQ(pixel(13, 14), kIndexWhite);
  EXPECT_EQ(pixel(15, 14), kIndexWhite);
  const W16EditInfo i = info(edit);  // the snapshot still has the selection
  EXPECT_EQ(i.anchor, 0);
  EXPECT_EQ(i.caret, 1);

  EnableWindow(edit, 0);
  EXPECT_EQ(pixel(11, 14), kIndexDarkGrey);
}

TEST_F(W16Edit, QueriesAnswerOnlyForLivingEditControls) {
  const uint16_t edit = make("EDIT", kWsBorder, 10, 10, 40, 12, "abc");
  int16_t x = -1, y = -1;
  ASSERT_EQ(w16_edit_caret(edit, 2, &x, &y), 1);
  // The frame and the margin put the text at client x 2, and two glyphs further is the edge of
  // position 2. The y value points to the middle of the glyph row.
  EXPECT_EQ(x, 2 + 2 * kGlyphWidth);
  EXPECT_EQ(y, 2 + kGlyphHeight / 2);
  ASSERT_EQ(w16_edit_caret(edit, 99, &x, &y), 1);  // past the text: its end
  EXPECT_EQ(x, 2 + 3 * kGlyphWidth);
  EXPECT_EQ(w16_edit_caret(edit, 2, nullptr, &y), 0);

  const uint16_t narrow = make("EDIT", 0, 10, 30, 6, 12, "abc");
  // In a control 6 pixels wide, position 2 would lie at 1 + 2 * 4 = 9, so there is no visible
  // caret point to report.
  EXPECT_EQ(w16_edit_caret(narrow, 2, &x, &y), 0);  // outside the client area

  W16EditInfo i{};
  // A leftover value shows that a refused query clears the structure instead of leaving old data
  // for the caller to read.
  i.length = 99;
  EXPECT_EQ(w16_edit_info(parent_, &i), 0);
  EXPECT_EQ(i.length, 0);
  DestroyWindow(edit);
  EXPECT_EQ(w16_edit_info(edit, &i), 0);
  EXPECT_EQ(w16_edit_caret(edit, 0, &x, &y), 0);
  EXPECT_EQ(w16_edit_info(0x1000, &i), 0);
}

}  // namespace
