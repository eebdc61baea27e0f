// Move and size tracking (mouse drag, Esc, the minimum size, keyboard sizing, the host's hook for
// a frameless window), the XOR outline, caption-box presses, the window commands and the four
// rectangle functions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/host_w16_hooks.h"
#include "w16/gdi/w16_screen.h"
#include "w16/user/w16_movesize.h"
#include "w16/user/w16_observer_queries.h"
#include "w16/user/w16_snapshot.h"
#include "w16/w16_imports.h"
#include "w16_tracking_fixture.h"

namespace {

constexpr uint16_t kVkReturn = 0x0D;
constexpr uint16_t kVkEscape = 0x1B;
constexpr uint16_t kVkUp = 0x26;
constexpr uint16_t kVkRight = 0x27;
constexpr uint16_t kVkDown = 0x28;

// Rectangles are compared as "left,top,right,bottom" text, so a failed expectation prints all four
// coordinates.
std::string movesize_str(const W16Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}
// Packs a position the way lparam carries it, x in the low word and y in the high word. The cast
// of x to 16 bits keeps a negative x from spreading its sign into y: point(-8, 30) is 0x001EFFF8.
uint32_t point(int32_t x, int32_t y) { return static_cast<uint16_t>(x) | static_cast<uint32_t>(y) << 16; }

// One call of the host hook. The rectangles are turned into text during the call, so nothing here
// refers to the hook's pointers afterwards.
struct HookCall {
  uint16_t window;
  int32_t phase;
  std::string start;
  std::string current;
};
// Global because the hook is a plain function and has no fixture to write to. SetUp empties it, so
// a test sees its own calls only.
std::vector<HookCall> g_hook_calls;
void record_hook(uint16_t window, int32_t phase, const int16_t* s, const int16_t* c) {
  g_hook_calls.push_back({window, phase, movesize_str(W16Rect{s[0], s[1], s[2], s[3]}), movesize_str(W16Rect{c[0], c[1], c[2], c[3]})});
}

class W16MoveSizeTest : public W16TrackingTest {
 protected:
  void SetUp() override {
    W16TrackingTest::SetUp();
    // window() creates its windows from this class, so the class has to exist before a test body
    // runs.
    ASSERT_NE(register_class({.name = "Win"}), 0);
    g_hook_calls.clear();
  }
  void TearDown() override {
    // Takes record_hook out again, so a later test does not run with a hook it never installed.
    w16_host_hooks = W16HostHooks{};
    W16TrackingTest::TearDown();
  }
  // A shown, sizable popup with a caption at (50, 50), 200 x 150.
  uint16_t window(uint32_t style = kWsPopup | kWsCaption | kWsThickFrame | kWsSysMenu | kWsMinimizeBox |
                                   kWsMaximizeBox) {
    // With the default position the rectangle is 50,50,250,200; right and bottom are exclusive.
    // The expectations below are worked out from these numbers.
    const uint16_t h = create("Win", "", style | kWsVisible, 50, 50, 200, 150);
    EXPECT_NE(h, 0);
    // Creating a window leaves entries in the log; dropping them lets a test count just what it
    // causes.
    clear_log();
    return h;
  }
  // Returns a copy, so a rectangle taken before a command stays as it was when the window moves.
  static W16Rect rect_of(uint16_t h) { return w16_window_record(h)->window_rect; }
  // The outline as the observers see it, each time the loop asked for input.
  std::vector<std::string> watch_outline() {
    // The callback captures nothing and reaches the record through this static pointer. It is set
    // anew on each call because every test has its own fixture object, and so its own seen_.
    static std::vector<std::string>* s_seen = nullptr;
    seen_.clear();
    s_seen = &seen_;
    s_on_pop = [] {
      W16Rect r;
      int32_t kind = -1;
      const std::string now = w16_tracking_rect(&r, &kind) != 0 ? movesize_str(r) + " kind " + std::to_string(kind) : "none";
      // Repeats in a row are dropped, so seen_ lists the changes of the outline and does not
      // depend on how often the loop asked for input.
      if (s_seen->empty() || s_seen->back() != now) s_seen->push_back(now);
    };
    return {};
  }
  std::vector<std::string> seen_;
};

// The outline follows the pointer by its distance from the press at (100, 60): (120, 70) is
// +20,+10 and gives 70,60,270,210; (130, 90) is +30,+30 and gives 80,80,280,230. The window itself
// ends at the last outline.
TEST_F(W16MoveSizeTest, DraggingTheCaptionMovesTheWindowOnReleaseWithTheOutlineMeanwhile) {
  const uint16_t w = window();
  press(100, 60);
  watch_outline();
  const uint32_t t0 = now_ms();
  // The input is scheduled ahead with a time for each event, because the command below runs the
  // whole drag before it returns.
  at(t0 + kStepMs, input_mouse(kInputMouseMove, 120, 70, 1));
  at(t0 + 2 * kStepMs, input_mouse(kInputMouseMove, 130, 90, 1));
  at(t0 + 3 * kStepMs, input_mouse(kInputLeftUp, 130, 90));
  // The low four bits of a move or size command say where it was started; 2 is the caption.
  w16_window_command(w, kScMove + 2, point(100, 60));
  EXPECT_EQ(movesize_str(rect_of(w)), "80,80,280,230");
  EXPECT_EQ(seen_, (std::vector<std::string>{"50,50,250,200 kind 3", "70,60,270,210 kind 3",
                                             "80,80,280,230 kind 3"}));
  W16Rect r;
  int32_t kind = -1;
  // After the drag nothing may linger: no outline for the observers, no mouse capture and no
  // active tracking.
  EXPECT_EQ(w16_tracking_rect(&r, &kind), 0);
  EXPECT_EQ(w16_wm.capture, 0);
  EXPECT_EQ(w16_tracking_active(), 0);
  // Two reports bracket the drag: the first has c at 1 and the rectangle from before the move, the
  // second has c at 0.
  const std::vector<RecordedWindowEvent> reports = events(20);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].c, 1u);
  EXPECT_EQ(movesize_str(reports[0].old_rect), "50,50,250,200");
  EXPECT_EQ(reports[1].c, 0u);
}

TEST_F(W16MoveSizeTest, EscapeLeavesTheWindowWhereItWas) {
  const uint16_t w = window();
  press(100, 60);
  const uint32_t t0 = now_ms();
  // This move alone would carry the window to 100,80,300,230, so the unchanged rectangle below
  // shows that Esc discards a move already made.
  at(t0 + kStepMs, input_mouse(kInputMouseMove, 150, 90, 1));
  at(t0 + 2 * kStepMs, input_key(kInputKeyDown, kVkEscape, 0x01));
  w16_window_command(w, kScMove + 2, point(100, 60));
  EXPECT_EQ(movesize_str(rect_of(w)), "50,50,250,200");
  EXPECT_EQ(w16_wm.capture, 0);
}

TEST_F(W16MoveSizeTest, SizingFromACornerStopsAtTheMinimumTrackingSize) {
  const uint16_t w = window();
  int32_t min_w = 0, min_h = 0, max_w = 0, max_h = 0;
  // The minimum is asked of the window instead of being written here as a number, so the test
  // holds whatever the frame and caption sizes make it.
  ASSERT_EQ(w16_window_min_max(w, &min_w, &min_h, &max_w, &max_h), 1);
  // The last pixel inside the bottom right corner, since 250 and 200 are already outside.
  press(249, 199);
  watch_outline();
  const uint32_t t0 = now_ms();
  // Dragging to (0, 0) asks for a right edge of 250 - 249 = 1, left of the window's own left edge
  // at 50. The size has to stop at the minimum with the top left corner still at 50,50.
  at(t0 + kStepMs, input_mouse(kInputMouseMove, 0, 0, 1));
  at(t0 + 2 * kStepMs, input_mouse(kInputLeftUp, 0, 0));
  // Size code 8 is the bottom right corner, so only right and bottom move.
  w16_window_command(w, kScSize + 8, point(249, 199));
  const std::string smallest =
      movesize_str(W16Rect{50, 50, static_cast<int16_t>(50 + min_w), static_cast<int16_t>(50 + min_h)});
  EXPECT_EQ(seen_.back(), smallest + " kind 3") << "the outline stops at the minimum too";
  EXPECT_EQ(movesize_str(rect_of(w)), smallest);
}

// The first arrow on an axis only picks an edge. Right picks the right edge, and two more take it
// from 250 to 258 and 266. Down picks the bottom edge, and two Ups take it from 200 to 192 and
// 184. Return accepts the result.
TEST_F(W16MoveSizeTest, KeyboardSizingPicksTheEdgeFirstThenStepsByEight) {
  const uint16_t w = window();
  watch_outline();
  const uint32_t t0 = now_ms();
  const uint16_t keys[][2] = {{kVkRight, 0x4D}, {kVkRight, 0x4D}, {kVkRight, 0x4D}, {kVkDown, 0x50},
                               {kVkUp, 0x48},    {kVkUp, 0x48},    {kVkReturn, 0x1C}};
  uint32_t when = t0;
  for (const auto& k : keys) {
    when += kStepMs;
    at(when, input_key(kInputKeyDown, k[0], k[1]));
    // The release comes one millisecond after its press, ahead of the next key, so the events are
    // scheduled in rising time order.
    at(when + 1, input_key(kInputKeyUp, k[0], k[1]));
  }
  // No size code in the low bits and no mouse press: this is what starts the sizing by keyboard.
  w16_window_command(w, kScSize, 0);
  EXPECT_EQ(movesize_str(rect_of(w)), "50,50,266,184") << "right +16; the bottom picked by the down arrow, then -16";
  // Seven keys give only five entries, because picking an edge and pressing Return leave the
  // rectangle as it is.
  EXPECT_EQ(seen_, (std::vector<std::string>{"50,50,250,200 kind 3", "50,50,258,200 kind 3",
                                             "50,50,266,200 kind 3", "50,50,266,192 kind 3",
                                             "50,50,266,184 kind 3"}));
}

// Each case breaks one condition for tracking: the window is maximised, has no sizing border, is
// minimised, or the size code lies past 8, the last of the edges and corners.
TEST_F(W16MoveSizeTest, CommandsThatDoNotApplyStartNoTracking) {
  const struct {
    const char* what;
    uint32_t style;
    uint16_t command;
  } cases[] = {
      {"move maximised", kWsPopup | kWsCaption | kWsThickFrame | kWsMaximize, kScMove + 2},
      {"size without a sizing border", kWsPopup | kWsCaption, kScSize + 8},
      {"size minimised", kWsPopup | kWsCaption | kWsThickFrame | kWsMinimize, kScSize + 8},
      {"size code 9", kWsPopup | kWsCaption | kWsThickFrame, kScSize + 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const uint16_t w = window(c.style);
    // Creating the window may report events of its own; they must not count as a start of
    // tracking.
    present_.window_events.clear();
    const W16Rect before = rect_of(w);
    // Called directly, with the command split into its base and its low four bits. No input is
    // scheduled, so the call has to return by itself.
    w16_track_move_size(w, c.command & 0xFFF0, c.command & 0x000F, point(100, 60));
    EXPECT_TRUE(events(20).empty());
    EXPECT_EQ(w16_wm.capture, 0);
    EXPECT_EQ(movesize_str(rect_of(w)), movesize_str(before));
    DestroyWindow(w);
  }
  const uint16_t parent = window();
  const uint16_t child = create("Win", "", kWsChild | kWsCaption | kWsVisible, 0, 0, 50, 50, parent);
  w16_track_move_size(child, kScMove, 2, point(10, 60));
  EXPECT_TRUE(events(20).empty()) << "child windows are not tracked";
}

TEST_F(W16MoveSizeTest, AFramelessWindowIsTrackedThroughTheHostHook) {
  const uint16_t w = window();
  w16_host_hooks.track_native_window = record_hook;
  press(100, 60);
  // The flag on the window's record is what sends the tracking to the hook in place of the
  // outline.
  w16_window_record(w)->frameless = 1;  // after the press: PeekMessage's layout step would clear it
  const uint32_t t0 = now_ms();
  at(t0 + kStepMs, input_mouse(kInputMouseMove, 110, 65, 1));
  at(t0 + 2 * kStepMs, input_mouse(kInputLeftUp, 110, 65));
  w16_window_command(w, kScMove + 2, point(100, 60));
  // Phase 1 comes at the start with the unmoved rectangle and again after the move of +10,+5.
  // Phase 0 ends it, with the starting rectangle still in start and the final one in current.
  ASSERT_EQ(g_hook_calls.size(), 3u);
  EXPECT_EQ(g_hook_calls[0].phase, 1);
  EXPECT_EQ(g_hook_calls[0].current, "50,50,250,200");
  EXPECT_EQ(g_hook_calls[1].phase, 1);
  EXPECT_EQ(g_hook_calls[1].current, "60,55,260,205");
  EXPECT_EQ(g_hook_calls[2].phase, 0);
  EXPECT_EQ(g_hook_calls[2].start, "50,50,250,200");
  EXPECT_EQ(g_hook_calls[2].current, "60,55,260,205");
  EXPECT_EQ(movesize_str(rect_of(w)), "60,55,260,205");

  g_hook_calls.clear();
  w16_window_record(w)->frameless = 0;  // a framed window keeps the outline though the hook is there
  W16Rect r;
  int32_t kind = 0;
  press(100, 60);
  watch_outline();
  // Released where it was pressed, so the window stays at 60,55,260,205, where the first half left
  // it.
  at(now_ms() + kStepMs, input_mouse(kInputLeftUp, 100, 60));
  w16_window_command(w, kScMove + 2, point(100, 60));
  EXPECT_TRUE(g_hook_calls.empty());
  EXPECT_EQ(seen_.front(), "60,55,260,205 kind 3");
  EXPECT_EQ(w16_tracking_rect(&r, &kind), 0);
}

// Every other pixel of a 3-pixel band, inverted; a second call puts the screen back.
TEST_F(W16MoveSizeTest, TheOutlineInvertsAThreePixelCheckeredBand) {
  uint8_t* pixels = w16_screen_pixels();
  const int32_t pitch = w16_screen_width();
  // 0x0F inverts to 0xF0, so a touched pixel differs from an untouched one in every bit.
  std::memset(pixels, 0x0F, static_cast<size_t>(pitch) * w16_screen_height());
  const auto rows = [&](int32_t left, int32_t top, int32_t right, int32_t bottom) {
    std::vector<std::string> out;
    for (int32_t y = top; y < bottom; ++y) {
      std::string row;
      // A dot is an untouched pixel and X a fully inverted one. Any other value shows as '?', so a
      // partial change cannot pass for either.
      for (int32_t x = left; x < right; ++x) row += pixels[y * pitch + x] == 0x0F ? '.' : pixels[y * pitch + x] == 0xF0 ? 'X' : '?';
      out.push_back(row);
    }
    return out;
  };
  const uint32_t draws = present_.delivered[kCoreEventDraw];
  // Ten pixels wide and nine high. Three pixels of band on each side leave columns 5 to 8 and rows
  // 5 to 7 untouched, which is the hole in the picture. Inside the band the inverted pixels are
  // those where x + y is even.
  w16_xor_outline(W16Rect{2, 2, 12, 11});
  EXPECT_EQ(rows(1, 1, 13, 12), (std::vector<std::string>{
                                    "............",  //
                                    ".X.X.X.X.X..",  //
                                    "..X.X.X.X.X.",  //
                                    ".X.X.X.X.X..",  //
                                    "..X.....X.X.",  //
                                    ".X.X.....X..",  //
                                    "..X.....X.X.",  //
                                    ".X.X.X.X.X..",  //
                                    "..X.X.X.X.X.",  //
                                    ".X.X.X.X.X..",  //
                                    "............",  //
                                }));
  // The whole outline reaches the presentation as one draw event, not one for each side.
  EXPECT_EQ(present_.delivered[kCoreEventDraw], draws + 1);
  W16Rect r;
  int32_t kind = 0;
  ASSERT_EQ(w16_tracking_rect(&r, &kind), 1);
  EXPECT_EQ(kind, 3);
  // Inverting the same pixels again turns 0xF0 back into 0x0F, and the observers are told of no
  // outline any more. Drawing and removing must therefore use the same rectangle.
  w16_xor_outline(W16Rect{2, 2, 12, 11});
  EXPECT_EQ(w16_tracking_rect(&r, &kind), 0);
  for (const std::string& row : rows(0, 0, 14, 13)) EXPECT_EQ(row, std::string(14, '.'));

  // Cut to the screen at its corner.
  const int32_t w = w16_screen_width(), h = w16_screen_height();
  // Starts two pixels inside the bottom right corner of the screen and reaches five past it, so
  // only a 2 x 2 piece may be written.
  w16_xor_outline(W16Rect{static_cast<int16_t>(w - 2), static_cast<int16_t>(h - 2), static_cast<int16_t>(w + 5),
                          static_cast<int16_t>(h + 5)});
  EXPECT_EQ(rows(w - 2, h - 2, w, h), (std::vector<std::string>{"X.", ".X"}));
  // This last outline was drawn once and not taken off by a second call, so the tracking state is
  // cleared by hand.
  w16_tracking_reset();
}

TEST_F(W16MoveSizeTest, ACaptionBoxActsOnlyWhenReleasedOverIt) {
  const uint16_t w = window();
  W16Rect max_box;
  ASSERT_EQ(w16_caption_box_rect(w, 2, &max_box), 1);
  const int16_t mx = static_cast<int16_t>(max_box.left + 5), my = static_cast<int16_t>(max_box.top + 5);
  std::vector<int32_t> pressed_seen;
  watch(w, [&](const LoggedMessage& m) -> std::optional<uint32_t> {
    // Answering the command here keeps the window from being maximised or minimised, so its boxes
    // stay in place for the cases that follow.
    if (m.msg == kWmSysCommand) return 0;  // seen, not carried out
    return std::nullopt;
  });
  press(mx, my);
  // Samples which box is drawn pressed each time the loop asks for input. It refers to locals of
  // this test, and the cases below drop it before they begin.
  s_on_pop = [&] {
    pressed_seen.push_back(w16_frame_state.caption_box_window == w ? w16_frame_state.caption_box : 0);
  };
  at(now_ms() + kStepMs, input_mouse(kInputMouseMove, 10, 10, 1));
  at(now_ms() + 2 * kStepMs, input_mouse(kInputLeftUp, 10, 10));
  w16_track_caption_box(w, 2, point(mx, my));
  EXPECT_TRUE(received({kWmSysCommand}).empty()) << "released outside";
  // The box is pressed at first and comes up once the pointer has left it, before the release.
  EXPECT_EQ(pressed_seen.front(), 2);
  EXPECT_EQ(pressed_seen.back(), 0);
  EXPECT_EQ(w16_frame_state.caption_box_window, 0);

  const struct {
    int32_t box;
    uint32_t extra_style;
    uint16_t command;
  } cases[] = {{2, 0, kScMaximize}, {2, kWsMaximize, kScRestore}, {1, 0, kScMinimize}};
  for (const auto& c : cases) {
    times_.clear();
    s_on_pop = nullptr;
    // Only the style bit is switched, without moving the window: box 2 sends the maximise command
    // or, on a maximised window, the restore command.
    w16_window_record(w)->style = (w16_window_record(w)->style & ~kWsMaximize) | c.extra_style;
    W16Rect box;
    ASSERT_EQ(w16_caption_box_rect(w, c.box, &box), 1);
    const int16_t x = static_cast<int16_t>(box.left + 4), y = static_cast<int16_t>(box.top + 4);
    press(x, y);
    // One pixel beside the press but still inside the box, so the release need not hit the same
    // point.
    at(now_ms() + kStepMs, input_mouse(kInputLeftUp, static_cast<int16_t>(x + 1), y));
    w16_track_caption_box(w, c.box, point(x, y));
    const std::vector<TimedMessage> got = received({kWmSysCommand});
    ASSERT_EQ(got.size(), 1u) << c.box;
    EXPECT_EQ(got[0].wparam, c.command);
  }
  times_.clear();
  w16_track_caption_box(w, 1, point(0, 0));
  EXPECT_EQ(w16_wm.capture, 0) << "a press outside the box starts nothing";
}

TEST_F(W16MoveSizeTest, WindowCommands) {
  const uint16_t w = window();
  watch(w, [](const LoggedMessage& m) -> std::optional<uint32_t> {
    if (m.msg == kWmClose) return 0;  // kept open
    return std::nullopt;
  });
  w16_window_command(w, kScClose, 0);
  ASSERT_EQ(received({kWmClose}).size(), 1u);
  w16_window_command(w, 0xF0A0, 0);
  // The close command is compared whole, low bits included, unlike the minimise command below,
  // which still works with 3 added.
  w16_window_command(w, kScClose + 1, 0);
  EXPECT_EQ(received({kWmClose}).size(), 1u) << "only SC_CLOSE itself closes";
  w16_window_command(w, kScMinimize + 3, 0);
  EXPECT_NE(w16_window_record(w)->style & kWsMinimize, 0u);
  w16_window_command(w, kScRestore, 0);
  EXPECT_EQ(w16_window_record(w)->style & kWsMinimize, 0u);
  w16_window_command(w, kScMaximize, 0);
  EXPECT_NE(w16_window_record(w)->style & kWsMaximize, 0u);
}

// What every tracking loop reads: non-client mouse messages as the client ones.
TEST_F(W16MoveSizeTest, LoopsReadNonClientMouseMessagesAsClientOnes) {
  const uint16_t w = window();
  const FarPtr msg = vm_far(kVmDataSelector, 0x0200);
  W16LoopMessage m{};
  const struct {
    uint16_t posted, read;
    bool mouse;
  } cases[] = {{0x00A0, kWmMouseMove, true}, {0x00A2, kWmLButtonUp, true}, {0x00A9, 0x0209, true},
               {0x00AA, 0x00AA, false},      {kWmMouseMove, kWmMouseMove, true}, {kWmKeyDown, kWmKeyDown, false}};
  for (const auto& c : cases) {
    ASSERT_EQ(w16_queue_post(w, c.posted, 3, 0x00400030, 123, 45), 0);
    ASSERT_EQ(w16_loop_peek(msg, &m), 1);
    EXPECT_EQ(m.message, c.read) << c.posted;
    EXPECT_EQ(m.mouse != 0, c.mouse) << c.posted;
    // Only the message number is translated; wparam and lparam arrive as they were posted.
    EXPECT_EQ(m.wparam, 3);
    EXPECT_EQ(m.lparam, 0x00400030u);
  }
}

TEST_F(W16MoveSizeTest, RectangleFunctions) {
  // Four 16-bit fields in guest memory: left, top, right and bottom at offsets 0, 2, 4 and 6.
  const FarPtr r = block(8);
  SetRect(r, 10, 20, 30, 40);
  const auto rect = [&] {
    return movesize_str(W16Rect{static_cast<int16_t>(vm_read16(r)), static_cast<int16_t>(vm_read16(vm_far_add(r, 2))),
                       static_cast<int16_t>(vm_read16(vm_far_add(r, 4))),
                       static_cast<int16_t>(vm_read16(vm_far_add(r, 6)))});
  };
  EXPECT_EQ(rect(), "10,20,30,40");
  const struct {
    // Left and top belong to the rectangle, right and bottom do not: (10, 20) and (29, 39) are
    // inside, x = 30 and y = 40 are outside.
    int16_t x, y, in;
  } points[] = {{10, 20, 1}, {29, 39, 1}, {30, 25, 0}, {15, 40, 0}, {9, 25, 0}, {15, 19, 0}};
  for (const auto& p : points) EXPECT_EQ(PtInRect(r, point(p.x, p.y)), p.in) << p.x << "," << p.y;
  // Negative amounts shrink both sides: 10 + 2 and 30 - 2 across, 20 + 3 and 40 - 3 down.
  InflateRect(r, -2, -3);
  EXPECT_EQ(rect(), "12,23,28,37");
  OffsetRect(r, -20, 5);
  EXPECT_EQ(rect(), "-8,28,8,42");
  // The low word is 0xFFF8. Read without its sign it would be 65528, far to the right of the edge
  // at 8.
  EXPECT_EQ(PtInRect(r, point(-8, 30)), 1) << "negative coordinates in the low word";
  SetRect(r, 32767, 0, 32767, 0);
  OffsetRect(r, 1, 0);
  EXPECT_EQ(rect(), "-32768,0,-32768,0") << "16-bit wrap";
}

}  // namespace
