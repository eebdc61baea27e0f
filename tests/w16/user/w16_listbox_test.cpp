// The LISTBOX control: adding, inserting and deleting with the selection following; selection by
// message, mouse and keys with their notifications; the top item in one and several columns and
// the scroll bar that follows it; painting of the selected and focus items; the queries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/host_w16_hooks.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/user/w16_frame_geom.h"
#include "w16/user/w16_listbox.h"
#include "w16/user/w16_observer_queries.h"
#include "w16/user/w16_snapshot.h"
#include "w16/user/w16_winstate.h"
#include "w16_text_control_fixture.h"

namespace {

constexpr uint16_t kHScroll = 0x0114;
constexpr uint16_t kVScroll = 0x0115;

// Each test makes its own boxes through box(), drives them with messages and then compares three
// separate channels: the answer to the message, the notifications the parent logged, and the
// window events collected in present_. A change in behaviour may show in just one of them, so a
// test that checks an answer often checks the silence of the others too.
class W16ListBoxTest : public W16TextControlTest {
 protected:
  // Rows of 8 pixels: a box 32 high shows 4.
  uint16_t box(uint32_t style, const std::vector<std::string>& items = {}, int16_t width = 100, int16_t height = 32) {
    const uint16_t h = make("LISTBOX", style, 10, 10, width, height);
    for (const std::string& item : items) send(h, kW16LbAddString, 0, far_string(item));
    // Adding the items reports an event for each, so both logs are emptied here. What a test finds
    // afterwards comes from its own messages, not from the setup.
    clear_log();
    present_.window_events.clear();
    return h;
  }
  static std::vector<std::string> items(uint16_t h) {
    std::vector<std::string> out;
    // The null answer for the first index past the end stops the loop, so no count is asked for.
    // The text is copied into a std::string at once, before a later message can change the item.
    for (int32_t i = 0; const char* text = w16_listbox_item_text(h, i); ++i) out.push_back(text);
    return out;
  }
  // Answers arrive as unsigned 32-bit values, so an error of 0xFFFFFFFF reads as -1 here and can
  // be compared directly.
  static int32_t result(uint32_t r) { return static_cast<int32_t>(r); }
  static int32_t selection(uint16_t h) { return result(send(h, kW16LbGetCurSel)); }
  static int32_t top(uint16_t h) { return result(send(h, kW16LbGetTopIndex)); }
  // For an unsorted box, where the index of an item equals the number in its text. Sorting would
  // put "item10" before "item2".
  static std::vector<std::string> numbered(int32_t n) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < n; ++i) out.push_back("item" + std::to_string(i));
    return out;
  }
  // The list-box events as "kind value".
  std::vector<std::string> box_events() const {
    std::vector<std::string> out;
    for (const RecordedWindowEvent& e : events(14)) {
      // The value is narrowed to 16 signed bits so that "none" prints as -1. The kinds the tests
      // below meet are 1 with the index of an inserted item, 3 for a reset, 4 with the new
      // selection and 5 with the new top item.
      out.push_back(std::to_string(e.a) + " " + std::to_string(static_cast<int16_t>(e.b)));
    }
    return out;
  }
};

TEST_F(W16ListBoxTest, AddingSortsAndInsertingChecksTheIndex) {
  const uint16_t sorted = box(kW16LbsSort, {"B", "a", "C", "b"});
  EXPECT_EQ(items(sorted), (std::vector<std::string>{"a", "B", "b", "C"}));  // equal ones in order of adding
  // Letters fold to upper case, so "[" and "_" (between the upper and lower case letters) sort after them.
  const uint16_t marks = box(kW16LbsSort, {"_b", "b", "[a", "A"});
  // Folded to upper case, "b" compares as 0x42, below "[" (0x5B) and "_" (0x5F). Folding to lower
  // case would make it 0x62 and put both marks before it.
  EXPECT_EQ(items(marks), (std::vector<std::string>{"A", "b", "[a", "_b"}));

  const uint16_t h = box(0, {"x", "y"});
  struct Insert {
    int16_t index;
    int32_t answer;
  };
  // The cases share one box, so their order matters. It starts with two items: -1 appends at 2, 0
  // inserts in front, and 4 equals the count by then and appends as well. With five items 6 is
  // past the end, and -2 is refused although -1 is accepted.
  for (const Insert& c : {Insert{-1, 2}, Insert{0, 0}, Insert{4, 4}, Insert{6, -1}, Insert{-2, -1}}) {
    EXPECT_EQ(result(send(h, kW16LbInsertString, static_cast<uint16_t>(c.index), far_string("n"))), c.answer)
        << "at " << c.index;
  }
  EXPECT_EQ(items(h), (std::vector<std::string>{"n", "x", "y", "n", "n"}));
  // Three events for five messages: a refused insert reports nothing.
  EXPECT_EQ(box_events(), (std::vector<std::string>{"1 2", "1 0", "1 4"}));

  // A null string is an empty item; an item keeps at most 255 characters.
  EXPECT_EQ(result(send(h, kW16LbAddString, 0, 0)), 5);
  // The answer is the index of the new item, 6 after the empty one at 5, and not a sign that the
  // text was cut. The cut from 300 to 255 shows only in the length asked for below.
  EXPECT_EQ(result(send(h, kW16LbAddString, 0, far_string(std::string(300, 'k')))), 6);
  EXPECT_EQ(result(send(h, kW16LbGetTextLen, 5)), 0);
  EXPECT_EQ(result(send(h, kW16LbGetTextLen, 6)), 255);
}

TEST_F(W16ListBoxTest, TheSelectionFollowsInsertsAndDeletes) {
  const uint16_t h = box(0, {"a", "b", "c", "d"});
  EXPECT_EQ(selection(h), -1);
  EXPECT_EQ(result(send(h, kW16LbSetCurSel, 2)), 2);
  // The selection stays with the item "c", not with its index. An insert at or before it adds one,
  // a delete before it takes one away, and changes after it leave it alone: 2, 3, 4, 4, 3, 3,
  // until "c" itself is deleted and nothing is selected.
  send(h, kW16LbInsertString, 1, far_string("before"));
  EXPECT_EQ(selection(h), 3);
  send(h, kW16LbInsertString, 3, far_string("at"));  // at the selected item: it moves down
  EXPECT_EQ(selection(h), 4);
  send(h, kW16LbInsertString, 5, far_string("after"));
  EXPECT_EQ(selection(h), 4);
  // A delete answers with the number of items left, here 6 of 7, and not with an index.
  EXPECT_EQ(result(send(h, kW16LbDeleteString, 0)), 6);
  EXPECT_EQ(selection(h), 3);
  EXPECT_EQ(result(send(h, kW16LbDeleteString, 4)), 5);  // after the selection
  EXPECT_EQ(selection(h), 3);
  EXPECT_EQ(result(send(h, kW16LbDeleteString, 3)), 4);
  EXPECT_EQ(selection(h), -1);
  EXPECT_EQ(items(h), (std::vector<std::string>{"before", "b", "at", "d"}));
  // Four items are left, so 4 is the first index past the end. 0xFFFF does not mean "the last
  // item" here, unlike the -1 of an insert, which appends.
  EXPECT_EQ(result(send(h, kW16LbDeleteString, 4)), -1);
  EXPECT_EQ(result(send(h, kW16LbDeleteString, 0xFFFF)), -1);

  const uint16_t full = box(0, numbered(10));
  // Top 5 shows items 5 to 8, so selecting 7 needs no scrolling. The box then has both a selection
  // and a top to lose in the reset.
  send(full, kW16LbSetTopIndex, 5);
  send(full, kW16LbSetCurSel, 7);
  present_.window_events.clear();
  EXPECT_EQ(send(full, kW16LbResetContent), 0u);
  EXPECT_EQ(result(send(full, kW16LbGetCount)), 0);
  EXPECT_EQ(selection(full), -1);
  EXPECT_EQ(top(full), 0);
  // The reset reports itself once. The selection and the top return to their starting values
  // without events of kind 4 or 5, so whoever follows the events must take kind 3 to cover both.
  EXPECT_EQ(box_events(), std::vector<std::string>{"3 -1"});
}

TEST_F(W16ListBoxTest, SetCurSelReportsButNeverNotifies) {
  const uint16_t h = box(kW16LbsNotify, numbered(10));
  // Item 6 is below the four rows shown from 0, so the top moves just far enough: 6 - 4 + 1 = 3.
  // The selection is reported before the scrolling it causes.
  EXPECT_EQ(result(send(h, kW16LbSetCurSel, 6)), 6);
  EXPECT_EQ(top(h), 3);  // shown as the last of the four rows
  EXPECT_EQ(box_events(), (std::vector<std::string>{"4 6", "5 3"}));
  // 0xFFFF clears the selection and is answered with -1, the same value that 10 and 0xFFFE get as
  // bad indexes. The answer alone cannot tell the two apart.
  EXPECT_EQ(result(send(h, kW16LbSetCurSel, 0xFFFF)), -1);
  EXPECT_EQ(selection(h), -1);
  EXPECT_EQ(result(send(h, kW16LbSetCurSel, 10)), -1);
  EXPECT_EQ(result(send(h, kW16LbSetCurSel, 0xFFFE)), -1);
  EXPECT_EQ(selection(h), -1);
  // The box has kW16LbsNotify, so the silence comes from the selection being set by message and
  // not from a missing style.
  EXPECT_TRUE(notifications().empty());
}

TEST_F(W16ListBoxTest, ClicksAndDoubleClicksNotifyWithLbsNotify) {
  const uint16_t h = box(kW16LbsNotify, {"a", "b", "c"});
  send(h, kWmLButtonDown, 0, point(5, 9));  // item 1
  send(h, kWmLButtonUp, 0, point(5, 9));
  EXPECT_EQ(selection(h), 1);
  // The first click also takes the focus, and that is announced before the selection changes.
  EXPECT_EQ(codes(), (std::vector<uint16_t>{kW16LbnSetFocus, kW16LbnSelChange}));
  EXPECT_EQ(notifications().back(), (Notification{7, h, kW16LbnSelChange}));
  clear_log();
  send(h, kWmLButtonDown, 0, point(5, 9));  // the selected item again
  send(h, kWmLButtonUp, 0, point(5, 9));
  // The box has the focus and item 1 is selected already, so a second click changes nothing and
  // has nothing to announce.
  EXPECT_TRUE(codes().empty());

  send(h, kWmLButtonDblClk, 0, point(5, 17));  // item 2
  // Item 2 was not selected, so the double click first selects it and says so, then reports
  // itself. On an item that is selected already, as below, the first code is missing.
  EXPECT_EQ(codes(), (std::vector<uint16_t>{kW16LbnSelChange, kW16LbnDblClk}));
  clear_log();
  send(h, kWmLButtonDblClk, 0, point(5, 17));
  EXPECT_EQ(codes(), std::vector<uint16_t>{kW16LbnDblClk});
  clear_log();
  // 25 / 8 is row 3, which is visible but has no item. Neither code is sent and the selection
  // stays on 2 instead of being cleared.
  send(h, kWmLButtonDblClk, 0, point(5, 25));  // below the last item
  EXPECT_TRUE(codes().empty());
  EXPECT_EQ(selection(h), 2);

  const uint16_t quiet = box(0, {"a", "b"});
  send(quiet, kWmLButtonDown, 0, point(5, 9));
  send(quiet, kWmLButtonDblClk, 0, point(5, 1));
  EXPECT_EQ(selection(quiet), 0);
  // The focus is still in the first box, so that one reports the loss and the new box the gain.
  // The clicks that moved the selection in the box without kW16LbsNotify add no code.
  EXPECT_EQ(codes(), (std::vector<uint16_t>{kW16LbnKillFocus, kW16LbnSetFocus}));  // focus codes always
}

TEST_F(W16ListBoxTest, DraggingSelectsTheItemUnderThePointerClampedToTheBox) {
  const uint16_t h = box(0, numbered(10));
  send(h, kWmLButtonDown, 0, point(5, 1));
  EXPECT_EQ(w16_wm.capture, h);
  // The row is the client y divided by the row height: 12 / 8 = 1.
  send(h, kWmMouseMove, 0, point(5, 12));
  EXPECT_EQ(selection(h), 1);
  send(h, kWmMouseMove, 0, point(500, 300));  // below the box: the last visible row
  EXPECT_EQ(selection(h), 3);
  // Dragging below the box does not scroll it, so the clamp is to row 3 of the items already
  // shown.
  EXPECT_EQ(top(h), 0);
  send(h, kWmMouseMove, 0, point(-50, -40));
  EXPECT_EQ(selection(h), 0);
  send(h, kWmLButtonUp, 0, point(5, 1));
  EXPECT_EQ(w16_wm.capture, 0);
  // Row 2 is under the pointer, but the button is up and the capture released, so the move must
  // not select it.
  send(h, kWmMouseMove, 0, point(5, 20));
  EXPECT_EQ(selection(h), 0);

  const uint16_t short_box = box(0, {"a", "b"});
  // Here the clamp is to the items and not to the box: y 31 is row 3, while the last item is in
  // row 1.
  send(short_box, kWmLButtonDown, 0, point(5, 1));
  send(short_box, kWmMouseMove, 0, point(5, 31));
  EXPECT_EQ(selection(short_box), 1);  // past the items: the last one
}

TEST_F(W16ListBoxTest, KeysMoveTheSelectionWithinTheItems) {
  constexpr uint16_t kPrior = 0x21, kNext = 0x22, kEnd = 0x23, kHome = 0x24, kLeft = 0x25, kUp = 0x26,
                     kRight = 0x27, kDown = 0x28;
  struct Case {
    const char* name;
    uint32_t style;
    int32_t from;  // -1: no selection
    uint16_t key;
    int32_t to;
  };
  // 10 items in rows of 4; the multi-column box (column width 40 in 100 pixels) shows 2 columns.
  const Case cases[] = {
      {"next page", 0, 0, kNext, 3},
      {"previous page", 0, 9, kPrior, 6},
      {"previous page clamped", 0, 2, kPrior, 0},
      {"end", 0, 0, kEnd, 9},
      {"home", 0, 5, kHome, 0},
      {"up at the top", 0, 0, kUp, 0},
      {"down at the end", 0, 9, kDown, 9},
      {"left in one column", 0, 5, kLeft, 4},
      {"no selection: item 0", 0, -1, kEnd, 0},
      {"other key", 0, 5, 0x41, 5},
      {"multi-column right", kW16LbsMultiColumn, 1, kRight, 5},
      {"multi-column left clamped", kW16LbsMultiColumn, 1, kLeft, 0},
      {"multi-column next page", kW16LbsMultiColumn, 1, kNext, 9},
      {"multi-column previous page", kW16LbsMultiColumn, 9, kPrior, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint16_t h = box(c.style, numbered(10));
    // Sent to both kinds of box. The one-column cases still move by their rows, so the width has
    // no effect on them.
    send(h, kW16LbSetColumnWidth, 40);
    if (c.from >= 0) send(h, kW16LbSetCurSel, static_cast<uint16_t>(c.from));
    send(h, kWmKeyDown, c.key);
    EXPECT_EQ(selection(h), c.to);
    DestroyWindow(h);
  }
  const uint16_t empty = box(0);
  // With no items even the rule "no selection: item 0" must not apply, or the box would select an
  // item it does not have.
  send(empty, kWmKeyDown, kEnd);
  EXPECT_EQ(selection(empty), -1);
}

TEST_F(W16ListBoxTest, TypingSelectsTheNextItemStartingWithTheLetter) {
  const uint16_t h = box(kW16LbsNotify, {"Apple", "", "banana", "Berry", "cherry"});
  send(h, kW16LbSetCurSel, 2);
  // The search starts after the selected item and goes round the end. From 2 it finds "Berry" at
  // 3; from 3 it passes "cherry", "Apple" and the empty item and comes back to "banana" at 2. Case
  // does not matter on either side.
  send(h, kWmChar, 'b');
  EXPECT_EQ(selection(h), 3);
  send(h, kWmChar, 'B');
  EXPECT_EQ(selection(h), 2);  // wrapped around
  send(h, kWmChar, 'a');
  EXPECT_EQ(selection(h), 0);
  // Neither character starts an item, so the selection stays and no code is sent: five characters
  // typed give three notifications.
  send(h, kWmChar, 'z');
  send(h, kWmChar, 127);
  EXPECT_EQ(selection(h), 0);
  EXPECT_EQ(codes(), (std::vector<uint16_t>{kW16LbnSelChange, kW16LbnSelChange, kW16LbnSelChange}));
  EXPECT_EQ(send(h, 0x0087), 0x81u);
}

TEST_F(W16ListBoxTest, ScrollMessagesMoveTheTopWithinItsRange) {
  struct Case {
    const char* name;
    uint32_t style;
    uint16_t msg;
    uint16_t code;
    uint16_t position;
    int32_t from;
    int32_t top;
  };
  // One column: 10 items, 4 rows, largest top 6. Several: 12 items, 4 rows, 2 columns, largest top 4.
  const Case cases[] = {
      {"line down", 0, kVScroll, 1, 0, 0, 1},
      {"line up at the top", 0, kVScroll, 0, 0, 0, 0},
      {"page down", 0, kVScroll, 3, 0, 0, 4},
      {"page down clamped", 0, kVScroll, 3, 0, 4, 6},
      {"page up", 0, kVScroll, 2, 0, 6, 2},
      {"bottom", 0, kVScroll, 7, 0, 0, 6},
      {"top", 0, kVScroll, 6, 0, 5, 0},
      {"thumb", 0, kVScroll, 5, 3, 0, 3},
      {"thumb position", 0, kVScroll, 4, 9, 0, 6},
      {"end scroll ignored", 0, kVScroll, 8, 0, 2, 2},
      {"wrong direction", 0, kHScroll, 1, 0, 0, 0},
      {"columns: line down", kW16LbsMultiColumn, kHScroll, 1, 0, 0, 4},
      {"columns: page down", kW16LbsMultiColumn, kHScroll, 3, 0, 0, 4},
      {"columns: thumb", kW16LbsMultiColumn, kHScroll, 5, 1, 0, 4},
      {"columns: line up", kW16LbsMultiColumn, kHScroll, 0, 0, 4, 0},
      {"columns: wrong direction", kW16LbsMultiColumn, kVScroll, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool multi = (c.style & kW16LbsMultiColumn) != 0;
    const uint16_t h = box(c.style, numbered(multi ? 12 : 10));
    send(h, kW16LbSetColumnWidth, 50);
    send(h, kW16LbSetTopIndex, static_cast<uint16_t>(c.from));
    // Setting the starting top reports an event of its own, which must not count in the check
    // below.
    present_.window_events.clear();
    send(h, c.msg, c.code, c.position);
    EXPECT_EQ(top(h), c.top);
    // A scroll message that leaves the top where it was reports nothing, while setting the top
    // index by message reports even an unchanged one.
    EXPECT_EQ(box_events().size(), c.top != c.from ? 1u : 0u);
    DestroyWindow(h);
  }
}

TEST_F(W16ListBoxTest, TopIndexAndItemRectanglesFollowTheColumns) {
  const uint16_t h = box(kW16LbsMultiColumn, numbered(12));
  send(h, kW16LbSetColumnWidth, 50);
  EXPECT_EQ(send(h, kW16LbSetTopIndex, 5), 0u);
  EXPECT_EQ(top(h), 4);  // a multiple of the rows
  EXPECT_EQ(box_events(), std::vector<std::string>{"5 4"});
  EXPECT_EQ(send(h, kW16LbSetTopIndex, 4), 0u);  // reported also when unchanged
  EXPECT_EQ(box_events().size(), 2u);
  EXPECT_EQ(result(send(h, kW16LbSetTopIndex, 12)), -1);

  const FarPtr rect = block(8);
  // With item 4 on top, item 9 is in the second column shown, row 1: x from 50 to 100, y from 8 to
  // 16.
  EXPECT_EQ(send(h, kW16LbGetItemRect, 9, rect), 1u);
  W16Rect r{};
  w16_read_far_rect(rect, &r);
  EXPECT_TRUE(same_rect(r, W16Rect{50, 8, 100, 16}));
  // Item 1 is in column 0 and the top column is 1, so its left edge is (0 - 1) * 50 = -50. The
  // columns must be subtracted after the division: (1 - 4) / 4 is 0 in C++ and would place the
  // item inside the box.
  EXPECT_EQ(send(h, kW16LbGetItemRect, 1, rect), 1u);  // left of the top column
  w16_read_far_rect(rect, &r);
  EXPECT_TRUE(same_rect(r, W16Rect{-50, 8, 0, 16}));
  EXPECT_EQ(result(send(h, kW16LbGetItemRect, 0xFFFF, rect)), -1);
  EXPECT_EQ(result(send(h, kW16LbGetItemRect, 1, 0)), -1);

  // Clicks hit by column; the column right of the last whole one still counts.
  EXPECT_EQ(w16_listbox_hit(h, 60, 10, 0), 9);
  // y 40 is below the 32 pixels of the box. With a last argument of 0 that is a miss; with 1 the
  // point is moved to the last row, and the answer is 4 + 3 = 7. This is the clamping that
  // dragging shows.
  EXPECT_EQ(w16_listbox_hit(h, 5, 40, 0), -1);
  EXPECT_EQ(w16_listbox_hit(h, 5, 40, 1), 7);

  const uint16_t single = box(0, numbered(10));
  send(single, kW16LbSetTopIndex, 3);
  // In one column the rectangle is as wide as the client area, and the row counts from the top
  // item: (5 - 3) * 8 = 16.
  EXPECT_EQ(send(single, kW16LbGetItemRect, 5, rect), 1u);
  w16_read_far_rect(rect, &r);
  EXPECT_TRUE(same_rect(r, W16Rect{0, 16, 100, 24}));
}

TEST_F(W16ListBoxTest, TextMessagesCopyTheItem) {
  const uint16_t h = box(0, {"first", "second"});
  const FarPtr buffer = block(16);
  // "first" and its NUL fill bytes 0 to 5, so byte 6 is the first one the copy must leave alone.
  vm_write8(vm_far_add(buffer, 6), 0x55);
  EXPECT_EQ(result(send(h, kW16LbGetText, 0, buffer)), 5);
  char text[16] = {};
  vm_read_string(buffer, text, sizeof text);
  EXPECT_STREQ(text, "first");
  EXPECT_EQ(vm_read8(vm_far_add(buffer, 6)), 0x55);  // the NUL and nothing more
  // Without a buffer the message still answers with the length, 6 for "second", instead of an
  // error.
  EXPECT_EQ(result(send(h, kW16LbGetText, 1, 0)), 6);
  EXPECT_EQ(result(send(h, kW16LbGetText, 2, buffer)), -1);
  EXPECT_EQ(result(send(h, kW16LbGetTextLen, 1)), 6);
  EXPECT_EQ(result(send(h, kW16LbGetTextLen, 0xFFFF)), -1);
}

TEST_F(W16ListBoxTest, The4097thItemIsRefused) {
  const uint16_t h = box(0);
  const FarPtr text = far_string("i");
  // One far string serves all the items. ASSERT ends the test at the first wrong index, where
  // EXPECT would repeat the failure for thousands of items.
  for (int32_t i = 0; i < kW16ListBoxMaxItems; ++i) ASSERT_EQ(result(send(h, kW16LbAddString, 0, text)), i);
  present_.window_events.clear();
  EXPECT_EQ(result(send(h, kW16LbAddString, 0, text)), kW16LbErrSpace);
  // Index 0 is valid, so the refusal comes from the number of items. The answer is kW16LbErrSpace
  // for both messages, and the count and the events show that nothing was added.
  EXPECT_EQ(result(send(h, kW16LbInsertString, 0, text)), kW16LbErrSpace);
  EXPECT_EQ(result(send(h, kW16LbGetCount)), kW16ListBoxMaxItems);
  EXPECT_TRUE(box_events().empty());
}

TEST_F(W16ListBoxTest, AnUnknownListBoxMessageStopsTheProgram) {
  const uint16_t h = box(0);
  // The fault carries the message number as its address, so the report names the message. 0x042F
  // is the last number tested that stops the program; 0x0430, right after it, is answered with 0.
  for (uint16_t msg : {uint16_t{0x0400}, uint16_t{0x0406}, uint16_t{0x042F}}) {
    const CapturedFault f = capture_fault([&] { send(h, msg); });
    EXPECT_EQ(f.kind, 8);
    EXPECT_EQ(f.address, msg);
    EXPECT_EQ(f.message, kW16ListBoxMessageText);
  }
  EXPECT_EQ(send(h, 0x0430), 0u);
}

TEST_F(W16ListBoxTest, NewItemsAreTracedInHexadecimal) {
  // Static, because the hook below captures nothing and can reach only variables that outlive the
  // call. For the same reason the lines are cleared first: a second run in the same process would
  // find the old ones.
  static std::vector<std::string> lines;
  lines.clear();
  w16_host_hooks.nw_trace = [](const char* name, uint32_t a, uint32_t b, const char* text) {
    lines.push_back(std::string(name) + " " + std::to_string(a) + " " + std::to_string(b) + " " + (text ? text : ""));
  };
  const uint16_t h = box(kW16LbsSort, {"b"});
  send(h, kW16LbAddString, 0, far_string("A\xE9"));
  // The hooks are put back before the first ASSERT, which returns from the test when it fails and
  // would otherwise leave the hook set for the tests that follow.
  w16_host_hooks = W16HostHooks{};
  ASSERT_EQ(lines.size(), 2u);
  // Two hexadecimal digits for each byte: "A" is 41 and the byte above ASCII is E9, so the line is
  // plain ASCII whatever the item contains. The number before the text is the handle of the box.
  EXPECT_EQ(lines[1], "lbitem 0 " + std::to_string(h) + " 41E9");
}

TEST_F(W16ListBoxTest, ABoxDestroyedByItsParentIsLeftAlone) {
  const uint16_t h = box(kW16LbsNotify, {"a", "b"});
  // The parent destroys the box while the box is still handling the double click that caused the
  // notification. The code is in the high half of lparam.
  script(parent_, [h](const LoggedMessage& m) -> std::optional<uint32_t> {
    if (m.msg == kWmCommandMsg && (m.lparam >> 16) == kW16LbnSelChange) DestroyWindow(h);
    return std::nullopt;
  });
  send(h, kWmLButtonDblClk, 0, point(5, 9));
  EXPECT_EQ(w16_is_window(h), 0);
  // The record is gone as well, so after each notification the control must look again whether its
  // window exists before it uses the record or sends the next code.
  EXPECT_EQ(w16_listbox_record(h), nullptr);
  // Losing the focus in its destruction is the last it says: no LBN_DBLCLK.
  EXPECT_EQ(codes(), (std::vector<uint16_t>{kW16LbnSetFocus, kW16LbnSelChange, kW16LbnKillFocus}));

  // One destroyed while it asks for its colours paints nothing more.
  const uint16_t other = box(0, {"a"});
  script(parent_, [other](const LoggedMessage& m) -> std::optional<uint32_t> {
    if (m.msg == kWmCtlColor) DestroyWindow(other);
    return std::nullopt;
  });
  // The colour question goes to the parent in the middle of painting, so the same care is needed
  // there: the window can be gone when the answer comes back.
  w16_listbox_redraw(other);
  EXPECT_EQ(w16_is_window(other), 0);
}

TEST_F(W16ListBoxTest, QueriesAnswerForLivingListBoxes) {
  const uint16_t h = box(0, {"a", "b", "c"});
  send(h, kW16LbSetCurSel, 1);
  int32_t count = 0, sel = 0, first = 0;
  EXPECT_EQ(w16_listbox_info(h, &count, &sel, &first), 1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(sel, 1);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(w16_listbox_item_height(h), kGlyphHeight);
  EXPECT_STREQ(w16_listbox_item_text(h, 2), "c");
  EXPECT_EQ(w16_listbox_item_text(h, 3), nullptr);
  EXPECT_EQ(w16_listbox_item_text(h, -1), nullptr);

  // One handle is a real window of another class, the other is no list box either. The results
  // still hold 3 and 1 from the query above, so the checks show that a failed query overwrites
  // them with 0, -1 and 0 and does not leave them as they were.
  for (uint16_t bad : {parent_, uint16_t{0x1000}}) {
    EXPECT_EQ(w16_listbox_info(bad, &count, &sel, &first), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(sel, -1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(w16_listbox_item_height(bad), 0);
    EXPECT_EQ(w16_listbox_item_text(bad, 0), nullptr);
  }
  DestroyWindow(h);
  EXPECT_EQ(w16_listbox_info(h, &count, &sel, &first), 0);
}

TEST_F(W16ListBoxTest, TheScrollBarIsShownAndHiddenAsTheItemsNeedIt) {
  const uint16_t h = box(kWsVScroll, numbered(3));
  // The style bit given at creation asks for a bar when needed. The bit in the window's style
  // tells whether it is shown now, so it goes and comes with the items.
  EXPECT_EQ(w16_window_style(h) & kWsVScroll, 0u);  // three items fit in four rows
  for (const std::string& item : numbered(3)) send(h, kW16LbAddString, 0, far_string(item));
  EXPECT_NE(w16_window_style(h) & kWsVScroll, 0u);
  const W16Window* w = w16_window_record(h);
  // Index 1 is the vertical bar and 0 the horizontal one. The maximum is the largest top item, 6 -
  // 4 = 2. The record is read again after further messages, so it must stay in place while the
  // window lives.
  EXPECT_EQ(w->scroll_max[1], 2);  // six items, four rows
  send(h, kW16LbSetTopIndex, 2);
  EXPECT_EQ(w->scroll_pos[1], 2);
  send(h, kW16LbResetContent);
  EXPECT_EQ(w16_window_style(h) & kWsVScroll, 0u);

  const uint16_t columns = box(kW16LbsMultiColumn | kWsHScroll, {});
  send(columns, kW16LbSetColumnWidth, 50);
  for (const std::string& item : numbered(12)) send(columns, kW16LbAddString, 0, far_string(item));
  const W16Window* c = w16_window_record(columns);
  ASSERT_NE(w16_window_style(columns) & kWsHScroll, 0u);
  // The bar takes rows away: the range follows the rows left.
  const int32_t rows = w16_listbox_rows(columns);
  EXPECT_EQ(c->scroll_min[0], 0);
  // The items divided by the rows and rounded up give the columns, less the two of 50 pixels that
  // fit in 100. With 4 rows that would be 3 - 2 = 1, with 2 rows 6 - 2 = 4.
  EXPECT_EQ(c->scroll_max[0], (12 + rows - 1) / rows - 2);
  send(columns, kHScroll, 1);
  // One step is a whole column, so the top moves by the number of rows while the bar's position
  // moves by 1.
  EXPECT_EQ(top(columns), rows);
  EXPECT_EQ(c->scroll_pos[0], 1);
}

TEST_F(W16ListBoxTest, TwelveItemsInFourRowsAndTwoColumnsScrollByAColumn) {
  // Items of a 10-pixel font: five rows without the bar, four above it.
  static const std::vector<uint8_t> image = [] {
    FntDesc d = font_desc();
    d.face = "Tall";
    d.pixel_height = 10;
    d.ascent = 9;
    return fnt_build(d);
  }();
  ASSERT_EQ(w16_add_font_image(image.data(), static_cast<uint32_t>(image.size()), -1), 1);
  // The first byte is the low byte of the height and offset 18 is the face name in a 16-bit
  // LOGFONT. The other bytes are zero, which also ends the name, as the four letters are copied
  // without a NUL.
  uint8_t logfont[kW16LogFontBytes] = {10};
  std::memcpy(logfont + 18, "Tall", 4);
  const FarPtr lf = block(kW16LogFontBytes);
  vm_write_bytes(lf, logfont, sizeof logfont);
  const uint16_t font = CreateFontIndirect(lf);

  const uint16_t h = box(kW16LbsMultiColumn | kWsHScroll, {}, 100, 56);
  send(h, kWmSetFont, font, 1);
  send(h, kW16LbSetColumnWidth, 50);
  for (const std::string& item : numbered(12)) send(h, kW16LbAddString, 0, far_string(item));
  EXPECT_EQ(w16_listbox_item_height(h), 10);
  // Five rows would also need three columns and give the same scroll maximum of 1. The row count
  // here and the top of 4 below are what show that the bar's height was taken off.
  ASSERT_EQ(w16_listbox_rows(h), 4);
  ASSERT_EQ(w16_listbox_columns(h), 2);
  const W16Window* w = w16_window_record(h);
  EXPECT_NE(w->style & kWsHScroll, 0u);
  EXPECT_EQ(w->scroll_min[0], 0);
  EXPECT_EQ(w->scroll_max[0], 1);
  send(h, kHScroll, 1);
  EXPECT_EQ(top(h), 4);
  EXPECT_EQ(w->scroll_pos[0], 1);
}

// Adds nothing to the fixture; the painting tests get a suite name of their own and can be run by
// it.
class W16ListBoxPaint : public W16ListBoxTest {};

TEST_F(W16ListBoxPaint, TheSelectedItemIsNavyWithWhiteTextAndTheFocusItemIsFramed) {
  // At (10, 10): item i covers screen rows 10 + 8i .. 17 + 8i; text starts 2 pixels in.
  const uint16_t h = box(0, {"I", "I", "I"}, 40, 32);
  send(h, kW16LbSetCurSel, 1);
  EXPECT_EQ(pixel(20, 12), kIndexWhite);
  EXPECT_EQ(pixel(12, 12), kIndexBlack);  // ink of item 0
  EXPECT_EQ(pixel(20, 20), kIndexNavy);
  EXPECT_EQ(element_at(20, 20), kW16ElementListBoxHilite);
  EXPECT_EQ(pixel(12, 21), kIndexWhite);  // ink of the selected item
  // y 38 is 28 pixels into the box, row 3, where there is no item; y 44 is past its last row, 41,
  // and must keep the marker.
  EXPECT_EQ(pixel(20, 38), kIndexWhite);  // below the items: the parent's white brush
  EXPECT_EQ(pixel(20, 44), kMarker);

  // The focus frame: every second pixel of the selected item's border, in white.
  SetFocus(h);
  EXPECT_EQ(pixel(10, 18), kIndexWhite);
  EXPECT_EQ(pixel(11, 18), kIndexNavy);
  EXPECT_EQ(pixel(48, 18), kIndexWhite);
  // On the right edge, one pixel below the corner. 48 + 18 and 49 + 19 are both even, yet the
  // first is white and this one navy, so the pattern is not a checkerboard over the coordinates.
  EXPECT_EQ(pixel(49, 19), kIndexNavy);
  EXPECT_EQ(element_at(11, 18), kW16ElementListBoxHilite);
  EXPECT_EQ(w16_tag_kind(tag(13, 18)), kW16TagKindGlyph);  // the glyph keeps its tag

  // Without a selection the top item gets a black frame tagged listbox.focus.
  send(h, kW16LbSetCurSel, 0xFFFF);
  EXPECT_EQ(pixel(10, 10), kIndexBlack);
  EXPECT_EQ(pixel(11, 10), kIndexWhite);
  // Item 1 was navy here before: clearing the selection must repaint its row and not just draw the
  // new frame.
  EXPECT_EQ(pixel(20, 20), kIndexWhite);
  // This pixel is one of the gaps and stays white, but it is tagged like the drawn ones: the tag
  // covers the whole border. Inside it, at (20, 13), there is no tag, and where the border crosses
  // a glyph the glyph's tag wins.
  EXPECT_EQ(element_at(11, 10), kW16ElementListBoxFocus);
  EXPECT_EQ(element_at(49, 13), kW16ElementListBoxFocus);
  EXPECT_EQ(element_at(20, 13), 0u);
  EXPECT_EQ(w16_tag_kind(tag(13, 10)), kW16TagKindGlyph);

  // A disabled box draws its text dark grey.
  EnableWindow(h, 0);
  // The same ink pixel of item 0 was black above. No redraw is asked for here, so changing the
  // enabled state must repaint the box by itself.
  EXPECT_EQ(pixel(12, 12), kIndexDarkGrey);
}

TEST_F(W16ListBoxPaint, APartlyVisibleColumnIsDrawnToo) {
  // Columns of 40 in 100 pixels: the third shows its first 20 pixels, its text from client x 82.
  const uint16_t h = box(kW16LbsMultiColumn, std::vector<std::string>(12, "I"), 100, 32);
  send(h, kW16LbSetColumnWidth, 40);
  // 92 is the box at 10, two columns of 40 and the 2 pixels before the text. y 12 is in row 0 and
  // y 36 in row 3, so the cut column is filled from top to bottom.
  EXPECT_EQ(pixel(92, 12), kIndexBlack);
  EXPECT_EQ(pixel(92, 36), kIndexBlack);
  EXPECT_EQ(pixel(110, 12), kMarker);  // clipped to the box
  send(h, kW16LbSetTopIndex, 4);
  // From top 4 the items 4 to 11 fill columns 0 and 1. The third column must be cleared, or the
  // ink drawn there before would remain.
  EXPECT_EQ(pixel(92, 12), kIndexWhite);  // the last items fill two columns only
  EXPECT_EQ(pixel(52, 12), kIndexBlack);
}

}  // namespace
