// Scroll bars: range and position with the bar shown and hidden, GetScrollRange, SB_CTL, the
// tracking loop (arrow repeats on virtual time, the thumb drag, page repeats stopping at the
// thumb, WM_QUIT) and the host's view of the filled map window's bars.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/vm_fault.h"
#include "support/machine_fixture.h"
#include "w16/user/w16_layout.h"
#include "w16/user/w16_scroll.h"
#include "w16/w16_imports.h"
#include "w16_tracking_fixture.h"

namespace {

// Checks scroll bars on a small popup of fixed geometry, first through direct calls that read the
// window record back, then through the tracking loop. For the loop, a test presses the button,
// schedules later input with at() and calls w16_scroll_track, which returns once a release, a quit
// or the window's destruction ends it. The input must therefore be scheduled before the call. The
// messages the window received are then compared as (code, time) or (code, lParam) pairs. The last
// test uses the host's calls, which put scroll messages into the queue.
std::string str(const W16Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// A shown bordered popup at (10, 10) whose vertical bar has a 116-pixel shaft (27..143).
class W16ScrollTest : public W16TrackingTest {
 protected:
  void SetUp() override {
    W16TrackingTest::SetUp();
    ASSERT_NE(register_class({.name = "Bar"}), 0);
  }
  // Clears the log after creation, so that what a test reads back starts with its own messages.
  uint16_t bar_window(uint32_t more = 0) {
    const uint16_t h = create("Bar", "", kWsPopup | kWsBorder | kWsVScroll | kWsVisible | more, 10, 10, 100, 150);
    EXPECT_NE(h, 0);
    clear_log();
    return h;
  }
  // Dereferences without a check, so the handle must belong to a live window. The result is a
  // reference to the record itself, and later reads show later changes.
  static W16Window& rec(uint16_t h) { return *w16_window_record(h); }
  // x is cut to 16 bits so that a negative one cannot spill into y's half. (100, 150) gives
  // 0x00960064.
  static uint32_t point(int32_t x, int32_t y) { return static_cast<uint16_t>(x) | static_cast<uint32_t>(y) << 16; }
  // (code, ms since t0).
  std::vector<std::pair<uint16_t, uint32_t>> timeline(uint32_t t0) const {
    std::vector<std::pair<uint16_t, uint32_t>> out;
    // The subtraction is unsigned: a message from before t0 would show up as a huge time, not a
    // negative one.
    for (const TimedMessage& m : received({kWmVScroll})) out.emplace_back(m.wparam, m.ms - t0);
    return out;
  }
  std::vector<std::pair<uint16_t, uint16_t>> scrolls() const {  // (code, lParam)
    std::vector<std::pair<uint16_t, uint16_t>> out;
    for (const TimedMessage& m : received({kWmVScroll})) out.emplace_back(m.wparam, static_cast<uint16_t>(m.lparam));
    return out;
  }
};

TEST_F(W16ScrollTest, AnEmptyRangeHidesTheBarAndAWiderOneShowsItAgain) {
  const uint16_t w = bar_window();
  // Taken while the bar is shown. Hiding it must add the bar's 16 pixels to this edge, and showing
  // it again must bring the edge back.
  const int16_t client_right = rec(w).client_rect.right;
  SetScrollRange(w, 1, 5, 5, 1);
  EXPECT_EQ(rec(w).style & kWsVScroll, 0u);
  EXPECT_EQ(rec(w).client_rect.right, client_right + 16) << "the client area takes the bar's place";
  EXPECT_EQ(rec(w).scroll_pos[1], 5) << "the position moved into the range";
  EXPECT_EQ(SetScrollPos(w, 1, 3, 1), 0) << "a hidden bar keeps no position";
  SetScrollRange(w, 1, 0, 10, 1);
  EXPECT_NE(rec(w).style & kWsVScroll, 0u);
  EXPECT_EQ(rec(w).client_rect.right, client_right);
  // Still 5: the 3 offered while the bar was hidden was not stored, and 5 lies within 0..10.
  EXPECT_EQ(rec(w).scroll_pos[1], 5);

  // Positions clamp to the maximum first, then to the minimum; the previous one is answered.
  EXPECT_EQ(SetScrollPos(w, 1, 50, 0), 5);
  EXPECT_EQ(rec(w).scroll_pos[1], 10);
  // -4 is below the maximum of 10 and stays as it is, then the minimum lifts it to 0.
  EXPECT_EQ(SetScrollPos(w, 1, -4, 0), 10);
  EXPECT_EQ(rec(w).scroll_pos[1], 0);
  SetScrollRange(w, 1, 20, 10, 0);  // reversed: down to 10, then up to 20
  // The position was 0, so the maximum of 10 leaves it alone and the minimum of 20 lifts it. The
  // other order would end at 10.
  EXPECT_EQ(rec(w).scroll_pos[1], 20);
  EXPECT_EQ(SetScrollPos(0x2FFE, 1, 3, 1), 0) << "unknown window";

  const FarPtr lo = block(4);
  const FarPtr hi = vm_far_add(lo, 2);
  GetScrollRange(w, 1, lo, hi);
  // The reversed range comes back as it was set, 20 and 10, not sorted.
  EXPECT_EQ(static_cast<int16_t>(vm_read16(lo)), 20);
  EXPECT_EQ(static_cast<int16_t>(vm_read16(hi)), 10);
  GetScrollRange(w, 0, lo, 0);  // no horizontal bar; the null pointer is skipped
  EXPECT_EQ(vm_read16(lo), 0u);
  // Left over from the call before, which shows that the null pointer caused no write here.
  EXPECT_EQ(static_cast<int16_t>(vm_read16(hi)), 10);
}

TEST_F(W16ScrollTest, ScrollBarControlsStopTheProgram) {
  const uint16_t w = bar_window();
  const FarPtr lo = block(4);
  for (int16_t bar : {2, 3}) {
    // The unary plus turns the lambdas into function pointers of one type, which the braced list
    // needs for auto to deduce it. That is also why they share a parameter list, though two of
    // them do not use p.
    const auto calls = {+[](uint16_t h, int16_t b, FarPtr p) { SetScrollRange(h, b, 0, 10, 1); },
                        +[](uint16_t h, int16_t b, FarPtr p) { SetScrollPos(h, b, 1, 1); },
                        +[](uint16_t h, int16_t b, FarPtr p) { GetScrollRange(h, b, p, p); }};
    for (auto call : calls) {
      // Capturing the fault lets the loop go on to the remaining calls.
      const CapturedFault f = capture_fault([&] { call(w, bar, lo); });
      EXPECT_EQ(f.kind, kVmFaultUnsupported);
      EXPECT_EQ(f.message, kW16ScrollCtlText);
    }
  }
}

TEST_F(W16ScrollTest, HitTestTakesArrowsThenTheThumbAndSplitsTheShaftAtIt) {
  const uint16_t w = bar_window();
  SetScrollPos(w, 1, 50, 0);
  W16ScrollBarInfo info;
  ASSERT_EQ(w16_scroll_bar_info(w, 1, &info), 1);
  // The thumb is 16 pixels high in a shaft of 116, which leaves 100 to travel. Position 50 of 100
  // puts its top at 27 + 50 = 77.
  ASSERT_EQ(str(info.thumb), "94,77,109,93");
  // Parts are 1 and 2 for the arrows, 3 and 4 for the shaft before and after the thumb, 5 for the
  // thumb and 0 for none. Ends are exclusive: y = 92 is still thumb and 93 is shaft. The rows at
  // 26 and 143, between arrow and shaft, belong to no part.
  const struct {
    int32_t x, y, part;
  } cases[] = {{94, 11, 1}, {108, 25, 1}, {100, 26, 0}, {100, 27, 3}, {100, 76, 3}, {100, 77, 5},
               {100, 92, 5}, {100, 93, 4}, {100, 142, 4}, {100, 143, 0}, {100, 144, 2}, {109, 150, 0}};
  for (const auto& c : cases) EXPECT_EQ(w16_scroll_hit_test(info, c.x, c.y), c.part) << c.x << "," << c.y;
}

// Repeats are due 400 ms after the press, then 100 ms after each other; each comes at the first
// tick count at or after its due time (the count moves in steps of about 55 ms).
TEST_F(W16ScrollTest, AHeldArrowRepeatsAt400MsThenEvery100Ms) {
  const uint16_t w = bar_window();
  watch(w);
  press(100, 150);
  const uint32_t t0 = now_ms();
  // The release has to be scheduled first, because the tracking call does not return while the
  // button is held.
  at(t0 + 700, input_mouse(kInputLeftUp, 100, 150));
  w16_scroll_track(w, 1, point(100, 150));
  const std::vector<std::pair<uint16_t, uint32_t>> got = timeline(t0);
  // Four repeats and the end. With ticks at multiples of 55 ms the repeats come at 0, 440, 550 and
  // 660, and the next would be due at 760, after the release at 700.
  ASSERT_EQ(got.size(), 5u);
  uint32_t due = 0;
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(got[i].first, kSbLineDown);
    EXPECT_GE(got[i].second, due) << i;
    EXPECT_LT(got[i].second, due + 55) << i;
    // The next due time counts from when the message really came, not from when it was due, so the
    // delay of one tick carries over into the next.
    due = got[i].second + (i == 0 ? 400 : 100);
  }
  EXPECT_EQ(got[4].first, kSbEndScroll);
  EXPECT_GE(got[4].second, 700u);
  // The loop must give back the mouse capture, the tracking flag and its scroll window, or later
  // input would still be treated as part of a scroll.
  EXPECT_EQ(w16_wm.capture, 0);
  EXPECT_EQ(w16_tracking_active(), 0);
  EXPECT_EQ(w16_frame_state.scroll_window, 0);
}

TEST_F(W16ScrollTest, AnArrowShowsPressedAndRepeatsOnlyWhileThePointerIsOverIt) {
  const uint16_t w = bar_window();
  std::vector<int32_t> pressed_at_scroll;
  watch(w, [&](const LoggedMessage& m) -> std::optional<uint32_t> {
    // Reads the pressed part while the message is being handled, since after the loop it is
    // already cleared.
    if (m.msg == kWmVScroll) pressed_at_scroll.push_back(w16_frame_state.scroll_part);
    return std::nullopt;
  });
  press(100, 15);
  const uint32_t t0 = now_ms();
  at(t0 + 100, input_mouse(kInputMouseMove, 60, 15, 1));   // off the arrow: released, no repeats
  at(t0 + 800, input_mouse(kInputMouseMove, 100, 16, 1));  // back: pressed, repeating again
  at(t0 + 1000, input_mouse(kInputLeftUp, 100, 16));
  w16_scroll_track(w, 1, point(100, 15));
  const std::vector<std::pair<uint16_t, uint32_t>> got = timeline(t0);
  // One at the press, two after the return and the end. Two fit into the 200 ms between return and
  // release, so coming back does not start another 400 ms wait.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], (std::pair<uint16_t, uint32_t>{kSbLineUp, 0}));
  EXPECT_EQ(got[1].first, kSbLineUp);
  EXPECT_GE(got[1].second, 800u) << "nothing while the pointer was away";
  EXPECT_EQ(got[2].first, kSbLineUp);
  EXPECT_EQ(got[3].first, kSbEndScroll);
  // Part 1, the up arrow, is pressed during the three line messages and already released when the
  // end message arrives.
  EXPECT_EQ(pressed_at_scroll, (std::vector<int32_t>{1, 1, 1, 0}));
}

TEST_F(W16ScrollTest, DraggingTheThumbSendsOneTrackPerPixelThenPositionAndEnd) {
  const uint16_t w = bar_window();
  watch(w);
  press(100, 32);  // 5 pixels into the thumb at the shaft's start
  const uint32_t t0 = now_ms();
  // The thumb can travel 100 pixels, so with a range of 0..100 a pixel is one position. Moves 101
  // to 110 go past the end, leave the position at 100 and must add no message.
  for (int32_t i = 1; i <= 110; ++i) {
    // The moves are spaced in time because raw moves waiting next to each other in the queue merge
    // into one, which would skip positions.
    at(t0 + kStepMs * i, input_mouse(kInputMouseMove, 100, static_cast<int16_t>(32 + i), 1));
  }
  at(t0 + kStepMs * 111, input_mouse(kInputLeftUp, 100, 150));
  w16_scroll_track(w, 1, point(100, 32));
  std::vector<std::pair<uint16_t, uint16_t>> want;
  for (uint16_t p = 1; p <= 100; ++p) want.emplace_back(kSbThumbTrack, p);
  want.emplace_back(kSbThumbPosition, 100);
  want.emplace_back(kSbEndScroll, 0);
  EXPECT_EQ(scrolls(), want);
  // -1 stands for no drag. 0 could not, as it is a valid distance from the thumb's top.
  EXPECT_EQ(w16_frame_state.scroll_drag_offset, -1);
  EXPECT_EQ(rec(w).scroll_pos[1], 0) << "the position is the game's to set";
}

// A range of 3 over the 100 pixels the thumb travels: the drawn offset is cut, the dragged
// position is the nearest one.
TEST_F(W16ScrollTest, TheThumbsOffsetIsCutAndADraggedPositionRounded) {
  const uint16_t w = bar_window();
  SetScrollRange(w, 1, 0, 3, 0);
  SetScrollPos(w, 1, 2, 0);
  W16ScrollBarInfo info;
  ASSERT_EQ(w16_scroll_bar_info(w, 1, &info), 1);
  EXPECT_EQ(info.thumb.top, 27 + 66);  // 2 x 100 / 3
  // Puts the thumb back at the top of the shaft, where the presses below expect it. The window
  // does not act on the messages, so the position stays 0 from case to case.
  SetScrollPos(w, 1, 0, 0);
  watch(w);
  const struct {
    int16_t offset;
    uint16_t position;  // 0: none sent
  } cases[] = {{16, 0}, {17, 1}, {49, 1}, {50, 2}, {83, 2}, {84, 3}};
  // The position is offset x 3 / 100, rounded: 16 gives 0.48 and so 0, 17 gives 0.51 and so 1, 50
  // gives 1.5 and so 2, 83 gives 2.49 and so 2.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.offset);
    press(100, 32);  // 5 pixels into the thumb at the shaft's start
    // Without this the list would still hold the messages of the case before.
    times_.clear();
    const uint32_t t0 = now_ms();
    const auto y = static_cast<int16_t>(32 + c.offset);
    at(t0 + kStepMs, input_mouse(kInputMouseMove, 100, y, 1));
    at(t0 + 2 * kStepMs, input_mouse(kInputLeftUp, 100, y));
    w16_scroll_track(w, 1, point(100, 32));
    std::vector<std::pair<uint16_t, uint16_t>> want;
    // A track message is sent when the position changes. At 0 there is none, but the position and
    // end messages still follow the release.
    if (c.position != 0) want.emplace_back(kSbThumbTrack, c.position);
    want.emplace_back(kSbThumbPosition, c.position);
    want.emplace_back(kSbEndScroll, 0);
    EXPECT_EQ(scrolls(), want);
  }
}

TEST_F(W16ScrollTest, PageRepeatsStopOnceTheThumbReachesThePointer) {
  const uint16_t w = bar_window();
  watch(w, [w](const LoggedMessage& m) -> std::optional<uint32_t> {
    // Plays the program's part by moving the position 20 per page. The thumb covers 47..63, then
    // 67..83, then 87..103, which holds the pointer at y = 100, so the third page is the last
    // although the button stays down for 1500 ms.
    if (m.msg == kWmVScroll && m.wparam == kSbPageDown) SetScrollPos(w, 1, rec(w).scroll_pos[1] + 20, 1);
    return std::nullopt;
  });
  press(100, 100);
  at(now_ms() + 1500, input_mouse(kInputLeftUp, 100, 100));
  w16_scroll_track(w, 1, point(100, 100));
  EXPECT_EQ(scrolls(), (std::vector<std::pair<uint16_t, uint16_t>>{
                           {kSbPageDown, 0}, {kSbPageDown, 0}, {kSbPageDown, 0}, {kSbEndScroll, 0}}));
  EXPECT_EQ(rec(w).scroll_pos[1], 60);
}

TEST_F(W16ScrollTest, TheLoopEndsOnQuitPostingItAgainAndRefusesASecondLoop) {
  const uint16_t w = bar_window();
  watch(w);
  press(100, 150);
  ASSERT_EQ(w16_tracking_enter(), 1);
  // With the flag already taken, the call must return without sending a message or clearing the
  // other loop's flag.
  w16_scroll_track(w, 1, point(100, 150));
  EXPECT_TRUE(received({kWmVScroll}).empty()) << "another loop holds the flag";
  w16_tracking_leave();

  // The quit is waiting before the loop starts, yet the press still gets its first line message,
  // and the end message closes the scroll.
  PostQuitMessage(4);
  w16_scroll_track(w, 1, point(100, 150));
  EXPECT_EQ(scrolls(), (std::vector<std::pair<uint16_t, uint16_t>>{{kSbLineDown, 0}, {kSbEndScroll, 0}}));
  const FarPtr msg = vm_far(kVmDataSelector, 0x0100);
  // The quit the loop met must be there for the program's own message loop, with its exit code 4
  // in wParam at offset 4. The final 1 removes it from the queue.
  ASSERT_EQ(PeekMessage(msg, 0, 0, 0, 1), 1);
  EXPECT_EQ(vm_read16(vm_far_add(msg, 2)), kWmQuit);
  EXPECT_EQ(vm_read16(vm_far_add(msg, 4)), 4u);
  EXPECT_EQ(w16_tracking_active(), 0);
}

TEST_F(W16ScrollTest, AWindowDestroyedDuringTheLoopEndsItWithoutFurtherMessages) {
  const uint16_t w = bar_window();
  watch(w, [](const LoggedMessage& m) -> std::optional<uint32_t> {
    // Destroys the window from inside its own handler, while the loop is still in the middle of
    // sending. No release is scheduled, so the loop has to notice the loss itself, and no end
    // message may go to the dead window.
    if (m.msg == kWmVScroll && m.wparam == kSbLineDown) DestroyWindow(m.window);
    return std::nullopt;
  });
  press(100, 150);
  w16_scroll_track(w, 1, point(100, 150));
  EXPECT_EQ(scrolls(), (std::vector<std::pair<uint16_t, uint16_t>>{{kSbLineDown, 0}}));
  EXPECT_EQ(w16_tracking_active(), 0);
  EXPECT_EQ(w16_frame_state.scroll_window, 0);
}

// The host's bars of the filled map window.
TEST_F(W16ScrollTest, TheHostReadsAndScrollsTheFilledMapWindowOnly) {
  ASSERT_NE(register_class({.name = "QOR"}), 0);
  const uint16_t map = create("QOR", "", kWsPopup | kWsVScroll | kWsHScroll | kWsVisible, 0, 0, 300, 200);
  int32_t lo = 0, hi = 0, pos = 0, page = 0;
  EXPECT_EQ(w16_scroll_track_info(1, &lo, &hi, &pos, &page), 0) << "nothing fills the screen yet";
  EXPECT_EQ(w16_scroll_repeat(1, kSbLineDown, 0), 0);
  // The switch alone is not enough to rely on here: the update that follows picks the window, and
  // the host calls answer for it from then on.
  w16_set_map_fill(1);
  w16_update_map_fill();
  ASSERT_EQ(w16_filled_map_window(), map);
  SetScrollRange(map, 1, 2, 40, 0);
  SetScrollPos(map, 1, 7, 0);
  ASSERT_EQ(w16_scroll_track_info(1, &lo, &hi, &pos, &page), 1);
  EXPECT_EQ(lo, 2);
  EXPECT_EQ(hi, 40);
  EXPECT_EQ(pos, 7);
  // A page is the client area's extent along the bar: its height for the vertical bar, its width
  // for the horizontal one.
  EXPECT_EQ(page, rec(map).client_rect.bottom - rec(map).client_rect.top);
  ASSERT_EQ(w16_scroll_track_info(0, &lo, &hi, &pos, &page), 1);
  EXPECT_EQ(page, rec(map).client_rect.right - rec(map).client_rect.left);

  // Empties the queue so that the counts below cover nothing but the host's repeats.
  w16_queue_reset();
  EXPECT_EQ(w16_scroll_repeat(1, kSbPageUp, 9), 1);
  // The repeat is queued, not sent straight to the window, and its last argument arrives unchanged
  // as lParam.
  ASSERT_EQ(w16_queue.count, 1u);
  EXPECT_EQ(w16_queue.entries[0].message, kWmVScroll);
  EXPECT_EQ(w16_queue.entries[0].wparam, kSbPageUp);
  EXPECT_EQ(w16_queue.entries[0].lparam, 9u);

  ASSERT_EQ(w16_tracking_enter(), 1);
  EXPECT_EQ(w16_scroll_repeat(1, kSbLineDown, 0), 0) << "a tracking loop runs";
  w16_tracking_leave();
  rec(map).disabled = 1;
  EXPECT_EQ(w16_scroll_repeat(1, kSbLineDown, 0), 0) << "disabled";
  rec(map).disabled = 0;
  // Equal ends hide the horizontal bar, and the host then gets no answer for it while the vertical
  // one remains.
  SetScrollRange(map, 0, 3, 3, 0);
  EXPECT_EQ(w16_scroll_track_info(0, &lo, &hi, &pos, &page), 0) << "the bar is hidden";
  EXPECT_EQ(w16_scroll_repeat(0, kSbLineDown, 0), 0);
  DestroyWindow(map);
  EXPECT_EQ(w16_scroll_track_info(1, &lo, &hi, &pos, &page), 0);
  EXPECT_EQ(w16_scroll_repeat(1, kSbLineDown, 0), 0);
  // Still the one message from the accepted repeat: the refused calls queued nothing.
  EXPECT_EQ(w16_queue.count, 1u);
  // The switch is global and would otherwise stay on for later tests.
  w16_set_map_fill(0);
}

}  // namespace
