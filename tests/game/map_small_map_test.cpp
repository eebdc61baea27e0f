// The small overview map: the scale and title from the client width, the view frame and its
// outline, what is drawn as known or unknown, the copy over the world's seam, clicks moving the
// main view, one square plotted across the seam, closing and opening, and a picture of the
// window over the synthetic world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/world/world_customize.h"
#include "golden_port.h"
#include "tool_windows_fixture.h"

namespace {

class SmallMapTest : public ToolWindowTest {
 protected:
  std::string title() const {
    const FarPtr text = scratch(0xC200);
    GetWindowText(small_window(), text, 32);
    return read_text(text);
  }
  // A click on the small map as the window procedure records it, then acted on by the poll.
  void click(int16_t x, int16_t y) {
    SendMessage(small_window(), kWmLButtonDown, 1, static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16 | static_cast<uint16_t>(x));
    call_(PollMouseClick, VM_FN(PollMouseClick));
  }
};

TEST_F(SmallMapTest, TheScaleAndTitleFollowTheClientWidth) {
  struct Case {
    int16_t width, height, scale;
    const char* title;
  };
  for (const Case& c : {Case{80, 70, 1, GameRules::kSmMapTitleScale1}, Case{81, 70, 2, GameRules::kSmMapTitleScale2},
                        Case{160, 100, 2, GameRules::kSmMapTitleScale2}}) {
    resize_client(small_window(), c.width, c.height);
    EXPECT_EQ(gg_word(gg::g_smMapScale), c.scale) << c.width;
    EXPECT_EQ(title(), c.title) << c.width;
    EXPECT_EQ(rect(vm_far_add(small_data(), kDataClient)), (std::vector<int16_t>{0, 0, c.width, c.height}));
    EXPECT_EQ(rect(vm_far_add(small_port(), 10)), (std::vector<int16_t>{0, 0, c.width, c.height}));
  }
}

TEST_F(SmallMapTest, TheFrameIsCentredAndWithAdvance8FollowsTheViewsRow) {
  struct Case {
    bool advance;
    int16_t top, frame_top;
  };
  for (const Case& c : {Case{false, 7, 40}, Case{true, 7, 14}, Case{true, 45, 80}, Case{true, -3, 0}}) {
    knows_advance_8(c.advance);
    view(10, c.top);
    draw_small_map();
    EXPECT_EQ(frame(), (std::vector<int16_t>{65, c.frame_top, 95, static_cast<int16_t>(c.frame_top + 20)})) << c.top;
    // The outline is two pixels larger: 32 x 22 from the frame's corner.
    for (const auto& [x, y] : {std::pair{65, 0}, {96, 0}, {65, 21}, {80, 21}, {96, 10}})
      if (c.frame_top + y < 100) {
        EXPECT_EQ(screen_at(small_window(), x, c.frame_top + y), kWhiteEga) << c.top << ": " << x << ", " << y;
      }
    EXPECT_NE(screen_at(small_window(), 95, c.frame_top + 10), kWhiteEga) << "the frame's own right edge is inside";
    EXPECT_EQ(static_cast<int16_t>(vm_read16(vm_far_add(small_data(), kDataViewTop))), c.top);
  }
  knows_advance_8(true);
  resize_client(small_window(), 160, 90);  // not 50 rows high: centred again
  view(10, 7);
  draw_small_map();
  EXPECT_EQ(frame()[1], 35);
}

TEST_F(SmallMapTest, OnlyTheViewersKnowledgeAndTheHumansKnownCitiesAreDrawn) {
  world().island({"5555", "5555"}, 20, 10);
  for (uint16_t y = 10; y < 12; ++y) {
    gg_write8(gg::g_tileVisibility, 22u * 50 + y, 1u << 2);  // only nation 2 knows column 22
    gg_write8(gg::g_tileVisibility, 23u * 50 + y, 0);
  }
  world().city(0, 20, 10, 1);                      // the human's
  world().city(1, 21, 10, 2).set_seen_size(0);     // a computer city never seen
  world().city(2, 21, 11, 3).set_seen_size(4);     // one the human has seen
  world().city(3, 22, 11, 2).set_seen_size(4);     // on a square the viewer does not know
  view(15, 5);
  draw_small_map();
  // The world's corner: frame (65, 40) less the view's corner (15, 5) at scale 2.
  const auto at = [&](int32_t x, int32_t y) { return screen_at(small_window(), 35 + 2 * x, 30 + 2 * y); };
  EXPECT_EQ(at(20, 10), light(1));
  EXPECT_EQ(at(21, 10), kLand) << "not seen: not drawn";
  EXPECT_EQ(at(21, 11), light(3));
  EXPECT_EQ(at(22, 11), light(2)) << "a city the human has seen shows on an unknown square";
  EXPECT_EQ(at(22, 10), kUnknown) << "seen only by another nation";
  EXPECT_EQ(at(23, 10), kUnknown);
  EXPECT_EQ(at(20, 11), kLand);
  EXPECT_EQ(at(30, 20), kOcean);
  EXPECT_EQ(screen_at(small_window(), 35 + 41, 30 + 21), light(1)) << "a city fills its 2 x 2 block";
}

TEST_F(SmallMapTest, TheImageIsCopiedAgainAcrossTheSeam) {
  std::vector<std::string> rows(kMapHeight, std::string(kMapWidth, '.'));
  for (const size_t y : {0u, 1u}) rows[y][0] = rows[y][79] = '5';
  world().map(rows);
  struct Case {
    int16_t left;
    int32_t world_0, world_79;  // the pixel columns of world columns 0 and 79
  };
  // View 75: the image starts at 65 - 150 = -85, so column 75 is at 65 and the second copy, 160
  // further, puts column 0 at 75. View 0: column 0 at 65 (66 clear of the
  // outline) and the copy 160 to the left; view 40:
  // the image at -15, so column 0 shows only in the copy, at 145.
  for (const Case& c : {Case{75, 75, 73}, Case{0, 66, 63}, Case{40, 145, 143}}) {
    view(c.left, 0);
    draw_small_map();
    for (const int32_t x : {c.world_0, c.world_79}) {
      EXPECT_EQ(screen_at(small_window(), x, 42), kLand) << c.left << " at " << x;
      EXPECT_EQ(screen_at(small_window(), x, 44), kOcean) << c.left << " at " << x;
    }
  }
  // Scale 1: the copy is 80 pixels over.
  resize_client(small_window(), 80, 50);
  view(75, 0);
  draw_small_map();
  EXPECT_EQ(frame()[0], 32);
  EXPECT_EQ(screen_at(small_window(), 32 + 5, 21), kLand) << "column 0 lies 5 to the right of the frame's corner";
}

TEST_F(SmallMapTest, AClickMovesTheViewByItsDistanceInSquaresOfTheScale) {
  struct Case {
    int16_t width, height, dx, dy, left, top;
  };
  // The frame's centre is (80, 50) at scale 2 and (39, 25) at scale 1.
  for (const Case& c : {Case{160, 100, 10, 0, 15, 20}, Case{160, 100, -9, 4, 6, 22}, Case{80, 50, 10, 0, 20, 20},
                        Case{80, 50, -3, -5, 7, 15}}) {
    resize_client(small_window(), c.width, c.height);
    view(10, 20);
    draw_small_map();
    const std::vector<int16_t> f = frame();
    click(static_cast<int16_t>((f[0] + f[2]) / 2 + c.dx), static_cast<int16_t>((f[1] + f[3]) / 2 + c.dy));
    EXPECT_EQ(static_cast<int16_t>(gg_word(gg::g_mapViewLeft)), c.left) << c.width << ": " << c.dx << ", " << c.dy;
    EXPECT_EQ(static_cast<int16_t>(gg_word(gg::g_mapViewTop)), c.top) << c.width << ": " << c.dx << ", " << c.dy;
    EXPECT_EQ(gg_word(gg::g_mouseClickButton), 0) << "the click is used up";
    EXPECT_EQ(static_cast<int16_t>(vm_read16(vm_far_add(small_data(), kDataViewLeft))), c.left) << "redrawn";
  }
  // Hidden, a click moves nothing; a click in another window is not the small map's.
  view(10, 20);
  call_(ToggleSmMapWindow, VM_FN(ToggleSmMapWindow));
  call_(CenterMapOnSmMapClick, VM_FN(CenterMapOnSmMapClick), Dword{small_port()}, w(0), w(0));
  EXPECT_EQ(gg_word(gg::g_mapViewLeft), 10);
  call_(ToggleSmMapWindow, VM_FN(ToggleSmMapWindow));
  gg_set_word(gg::g_mouseHwnd, status_window());
  call_(PollMouseClick, VM_FN(PollMouseClick));
  EXPECT_EQ(gg_word(gg::g_mapViewLeft), 10);
  EXPECT_EQ(gg_word(gg::g_mouseHwnd), status_window());
}

TEST_F(SmallMapTest, APlottedSquareWrapsIntoTheWorldsWidth) {
  struct Case {
    int16_t view_left, x;
    int32_t at;
  };
  // Frame left 65: with the view at 79, square 1 first falls at -91 and moves to 69; with the view
  // at 0, square 79 falls at 223 and moves to 63.
  for (const Case& c : {Case{79, 1, 69}, Case{0, 79, 63}, Case{10, 12, 69}}) {
    view(c.view_left, 0);
    draw_small_map();
    ASSERT_EQ(frame()[0], 65);
    call_(PlotSmMapSquare, VM_FN(PlotSmMapSquare), w(static_cast<uint16_t>(c.x)), w(1), w(0x3377));
    for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}})
      EXPECT_EQ(screen_at(small_window(), c.at + dx, 42 + dy), 0x77) << c.view_left << " " << c.x;
    EXPECT_NE(screen_at(small_window(), c.at + 2, 42), 0x77) << "two pixels wide";
  }
  // Scale 1, frame left 32: square 47 of a view at 0 ends exactly at the world's width and stays.
  resize_client(small_window(), 80, 70);
  view(0, 0);
  draw_small_map();
  ASSERT_EQ(frame()[0], 32);
  call_(PlotSmMapSquare, VM_FN(PlotSmMapSquare), w(47), w(1), w(0x66));
  EXPECT_EQ(screen_at(small_window(), 79, frame()[1] + 1), 0x66);
  EXPECT_NE(screen_at(small_window(), 79, frame()[1] + 2), 0x66) << "one pixel at scale 1";
}

TEST_F(SmallMapTest, ClosingHidesAndTheMenuShowsAgain) {
  view(10, 20);
  SendMessage(small_window(), kWmClose, 0, 0);
  ASSERT_NE(w16_window_record(small_window()), nullptr) << "not destroyed";
  EXPECT_EQ(w16_window_record(small_window())->visible, 0);
  EXPECT_EQ(vm_read8(vm_far_add(small_data(), kDataShown)), 0u);
  // Hidden, nothing is drawn: the view kept stays the last one drawn.
  view(30, 20);
  draw_small_map();
  call_(RedrawSmMapIfViewMoved, VM_FN(RedrawSmMapIfViewMoved));
  EXPECT_NE(vm_read16(vm_far_add(small_data(), kDataViewLeft)), 30u);
  call_(ToggleSmMapWindow, VM_FN(ToggleSmMapWindow));
  EXPECT_NE(w16_window_record(small_window())->visible, 0);
  call_(RedrawSmMapIfViewMoved, VM_FN(RedrawSmMapIfViewMoved));
  EXPECT_EQ(vm_read16(vm_far_add(small_data(), kDataViewLeft)), 30u) << "the view had moved: drawn";
  call_(RedrawSmMapIfViewMoved, VM_FN(RedrawSmMapIfViewMoved));
  const std::vector<std::string> t = call_.trace();
  EXPECT_EQ(std::count(t.begin(), t.end(), "DrawSmTiles>"), 0) << "the view had not moved";
}

TEST_F(SmallMapTest, AScaleOfZeroIsTheMachinesDivideFault) {
  gg_set_word(gg::g_smMapScale, 0);
  const CapturedFault f = capture_fault([&] { draw_small_map(); });
  EXPECT_EQ(f.kind, kVmFaultDivide);
}

TEST_F(SmallMapTest, TheSmallMapOverTheSyntheticWorldMakesTheGoldenPicture) {
  const std::vector<std::string> sketch = {"..........5555555.........", ".......5555+555555........",
                                           "......55522555115555......", ".....5553355555555555.....",
                                           "......555555555555........", "........555555.....0000...",
                                           "..........55.......0000...", "....................00....",
                                           "......44444...............", "......4444444.............",
                                           ".......44444.............."};
  std::vector<std::string> rows(kMapHeight, std::string(kMapWidth, '.'));
  for (size_t y = 0; y < sketch.size(); ++y) rows[4 + y].replace(4, sketch[y].size(), sketch[y]);
  for (size_t y = 30; y < 33; ++y) rows[y].replace(70, 5, "55555");
  for (size_t y = 0; y < 50; ++y) rows[y][79] = y % 7 == 0 ? '5' : '.';
  world().map(rows);
  world().city(0, 12, 6, 1);
  world().city(1, 14, 12, 2).set_seen_size(3);
  world().city(2, 72, 31, 3).set_seen_size(0);
  for (uint16_t x = 40; x < 80; ++x)
    for (uint16_t y = 0; y < 50; ++y)
      if (x > 60 || y > 35) gg_write8(gg::g_tileVisibility, x * 50u + y, 0);
  view(70, 20);
  draw_small_map();
  // The client area as the screen shows it.
  const W16Rect& c = w16_window_record(small_window())->client_rect;
  std::vector<uint8_t> pixels;
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 160; ++x) pixels.push_back(w16_screen_pixels()[(c.top + y) * w16_screen_width() + c.left + x]);
  expect_golden_pixels(pixels.data(), 160, 100, "small_map.png");
}

}  // namespace
