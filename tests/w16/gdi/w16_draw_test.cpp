// Lines, rectangles, polygons and pixels: the line's end-point rule and its thick blocks (held
// against a block-by-block reference, and a huge pen cut to the target), frames, the triangle
// and star goldens under ALTERNATE and WINDING, coordinates whose edge arithmetic passes 32
// bits, pattern brushes aligned to each window, tags, pixels and the refusals.
#include <random>

#include "w16/w16_drawing_fixture.h"

namespace {

class W16DrawTest : public W16DrawingTest {
 protected:
  void SetUp() override {
    W16DrawingTest::SetUp();
    dc_ = GetDC(0);
    white_pen_ = CreatePen(0, 1, 0xFFFFFF);
    SelectObject(dc_, white_pen_);
  }
  const DrawRecord& last() const { return present_.last_draw; }
  static std::vector<std::string> rows_of(std::vector<std::string> rows) { return rows; }

  uint16_t dc_ = 0;
  uint16_t white_pen_ = 0;
};

TEST_F(W16DrawTest, LinesLeaveTheirEndPointUndrawn) {
  MoveTo(dc_, 0, 0);
  ASSERT_EQ(LineTo(dc_, 3, 1), 1);
  EXPECT_EQ(screen_rows(0, 0, 5, 3), rows_of({"##...", "..#..", "....."}));
  EXPECT_EQ(last().kind, 3);
  const int16_t args[6] = {0, 0, 3, 1, 3, 1};
  EXPECT_EQ(std::memcmp(last().args, args, sizeof args), 0);
  EXPECT_TRUE(same_rect(last().drawn, W16Rect{0, 0, 3, 2}));
  EXPECT_EQ(MoveTo(dc_, 0, 0), 3u | 1u << 16);

  // A pen of width 3 draws 3 x 3 blocks whose top-left corners follow the line.
  clear_screen();
  SelectObject(dc_, CreatePen(0, 3, 0xFFFFFF));
  MoveTo(dc_, 0, 0);
  LineTo(dc_, 3, 1);
  EXPECT_EQ(screen_rows(0, 0, 6, 5), rows_of({"####..", "#####.", "#####.", "..###.", "......"}));
  EXPECT_TRUE(same_rect(last().drawn, W16Rect{0, 0, 5, 4}));

  // To the current position: nothing drawn, the event still sent.
  const uint32_t events = delivered(kCoreEventDraw);
  clear_screen();
  EXPECT_EQ(LineTo(dc_, 3, 1), 1);
  EXPECT_EQ(delivered(kCoreEventDraw), events + 1);
  EXPECT_EQ(last().drawn.right, 0);
  EXPECT_EQ(screen_rows(0, 0, 6, 5), std::vector<std::string>(5, "......"));
  // A null pen draws nothing but moves.
  SelectObject(dc_, GetStockObject(kW16NullPen));
  LineTo(dc_, 9, 9);
  EXPECT_EQ(MoveTo(dc_, 0, 0), 9u | 9u << 16);
  EXPECT_EQ(LineTo(0x3FFE, 1, 1), 0);
}

// The rule as written: per step a width x width block, each pixel tested on its own. The
// corners come from the closed form of the walk (step i of n moves the minor coordinate
// ceil((i * minor - n / 2) / n) times), not from stepping it, so the walk is checked too.
void reference_line(std::vector<uint8_t>& screen, int32_t width_px, int32_t height_px, const W16Region& clip,
                    int32_t ox, int32_t oy, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t pen,
                    W16Rect* drawn, int32_t* flag) {
  const int64_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  const bool steep = dx < dy;
  const int64_t n = steep ? dy : dx, minor = steep ? dx : dy;
  for (int64_t i = 0; i < n; ++i) {
    const int64_t moved = (i * minor + n - 1 - n / 2) / n;
    const int32_t x = x0 + sx * static_cast<int32_t>(steep ? moved : i);
    const int32_t y = y0 + sy * static_cast<int32_t>(steep ? i : moved);
    for (int32_t j = 0; j < pen; ++j) {
      for (int32_t k = 0; k < pen; ++k) {
        const int32_t px = ox + x + k, py = oy + y + j;
        if (px < 0 || py < 0 || px >= width_px || py >= height_px || !w16_region_contains(&clip, px, py)) continue;
        screen[size_t(py) * size_t(width_px) + size_t(px)] = 255;
        w16_rect_accumulate(drawn, flag, px, py, 1, 1);
      }
    }
  }
}

TEST_F(W16DrawTest, ThickLinesCoverWhatTheirBlocksCover) {
  add_window(0x2002, 37, 21, {W16Rect{40, 30, 200, 120}, W16Rect{250, 60, 300, 400}, W16Rect{0, 450, 640, 480}});
  const uint16_t window_dc = GetDC(0x2002);
  W16DrawTarget t;
  ASSERT_EQ(w16_dc_target(window_dc, &t), 0);
  std::mt19937 random(12345);
  std::uniform_int_distribution<int32_t> coordinate(-150, 650);
  const int32_t pens[] = {1, 2, 3, 5, 9, 40};
  for (int32_t round = 0; round < 240; ++round) {
    const int32_t pen = pens[round % 6];
    const int16_t x0 = int16_t(coordinate(random)), y0 = int16_t(coordinate(random) - 100);
    const int16_t x1 = int16_t(coordinate(random)), y1 = int16_t(coordinate(random) - 100);
    clear_screen();
    std::vector<uint8_t> expected(w16_screen_pixels(), w16_screen_pixels() + 640 * 480);
    W16Rect expected_drawn{};
    int32_t flag = 0;
    reference_line(expected, 640, 480, t.clip, t.origin_x, t.origin_y, x0, y0, x1, y1, pen, &expected_drawn, &flag);
    const uint16_t pen_object = CreatePen(0, int16_t(pen), 0xFFFFFF);
    SelectObject(window_dc, pen_object);
    MoveTo(window_dc, x0, y0);
    LineTo(window_dc, x1, y1);
    SelectObject(window_dc, white_pen_);
    DeleteObject(pen_object);
    ASSERT_EQ(std::memcmp(expected.data(), w16_screen_pixels(), expected.size()), 0)
        << "pen " << pen << " from (" << x0 << ", " << y0 << ") to (" << x1 << ", " << y1 << ")";
    EXPECT_EQ(last().drawn.right != 0, flag != 0);
    if (flag) {
      EXPECT_TRUE(same_rect(last().drawn, expected_drawn)) << round;
    }
  }
}

TEST_F(W16DrawTest, AHugePenIsCutToTheTarget) {
  w16_set_chrome_tagging(1);
  SelectObject(dc_, CreatePen(0, 32767, 0xFFFFFF));
  MoveTo(dc_, -30000, -30000);
  ASSERT_EQ(LineTo(dc_, 30000, 20000), 1);
  const uint8_t* pixels = w16_screen_pixels();
  EXPECT_EQ(std::count(pixels, pixels + 640 * 480, 255), 640 * 480);
  EXPECT_TRUE(same_rect(last().drawn, W16Rect{0, 0, 640, 480}));
  EXPECT_EQ(screen_tag(639, 479), w16_colour_index_tag(255));
  // The far end of a long thick line still reaches back onto the screen.
  clear_screen();
  SelectObject(dc_, CreatePen(0, 1000, 0xFFFFFF));
  MoveTo(dc_, 32000, 500);
  LineTo(dc_, -32000, 500);  // corners run left along y = 500; the blocks reach up to y = 1499
  EXPECT_EQ(screen_at(0, 479), 0);
  MoveTo(dc_, 32000, -600);
  LineTo(dc_, -32000, -600);  // corners at y = -600: blocks cover y -600..399
  EXPECT_EQ(screen_at(0, 399), 255);
  EXPECT_EQ(screen_at(639, 0), 255);
  EXPECT_EQ(screen_at(0, 400), 0);
}

TEST_F(W16DrawTest, FramesAndFillsUseTheBrushInsideTheRectangle) {
  const uint16_t white = GetStockObject(kW16WhiteBrush);
  EXPECT_EQ(FrameRect(dc_, far_rect(W16Rect{10, 10, 11, 11}), white), 1);
  EXPECT_EQ(screen_rows(9, 9, 3, 3), rows_of({"...", ".#.", "..."}));
  EXPECT_EQ(last().kind, 2);
  EXPECT_EQ(last().brush, white);
  FrameRect(dc_, far_rect(W16Rect{2, 2, 7, 5}), white);
  EXPECT_EQ(screen_rows(1, 1, 7, 5), rows_of({".......", ".#####.", ".#...#.", ".#####.", "......."}));
  EXPECT_TRUE(same_rect(last().drawn, W16Rect{2, 2, 7, 5}));
  EXPECT_EQ(FrameRect(dc_, far_rect(W16Rect{5, 5, 5, 9}), white), 1);  // empty: nothing
  EXPECT_EQ(last().drawn.right, 0);

  clear_screen();
  w16_set_chrome_tagging(1);
  w16_fill_screen_tags(W16Rect{0, 0, 10, 10}, w16_chrome_tag_value(4, 0, 0));
  EXPECT_EQ(FillRect(dc_, far_rect(W16Rect{1, 1, 4, 3}), white), 1);
  EXPECT_EQ(screen_rows(0, 0, 5, 4), rows_of({".....", ".###.", ".###.", "....."}));
  EXPECT_EQ(screen_tag(1, 1), w16_colour_index_tag(255));
  EXPECT_EQ(screen_tag(0, 0), w16_chrome_tag_value(4, 0, 0));
  EXPECT_EQ(last().kind, 1);
  EXPECT_EQ(last().args[2], 4);

  // A null brush draws nothing but reports; a handle that is not a brush is refused.
  const uint32_t events = delivered(kCoreEventDraw);
  EXPECT_EQ(FillRect(dc_, far_rect(W16Rect{0, 0, 9, 9}), GetStockObject(kW16NullBrush)), 1);
  EXPECT_EQ(delivered(kCoreEventDraw), events + 1);
  EXPECT_EQ(last().drawn.right, 0);
  EXPECT_EQ(FillRect(dc_, far_rect(W16Rect{0, 0, 9, 9}), white_pen_), 0);
  EXPECT_EQ(FillRect(0x3FFE, far_rect(W16Rect{0, 0, 9, 9}), white), 0);
  EXPECT_EQ(delivered(kCoreEventDraw), events + 1);
}

TEST_F(W16DrawTest, PatternBrushesStartAtEachWindowsOrigin) {
  const FarPtr bits = block(2);
  vm_write8(bits, 255);
  const uint16_t bitmap = CreateBitmap(2, 1, 1, 8, bits);
  const uint16_t brush = CreatePatternBrush(bitmap);
  add_window(0x2002, 0, 0, {W16Rect{0, 0, 50, 10}});
  add_window(0x2004, 101, 0, {W16Rect{101, 0, 150, 10}});
  for (uint16_t window : {uint16_t{0x2002}, uint16_t{0x2004}}) {
    EXPECT_EQ(FillRect(GetDC(window), far_rect(W16Rect{0, 0, 5, 1}), brush), 1);
  }
  EXPECT_EQ(screen_rows(0, 0, 6, 1), rows_of({"#.#.#."}));
  EXPECT_EQ(screen_rows(101, 0, 6, 1), rows_of({"#.#.#."}));
}

// A pattern fill against the per-pixel rule: pixel (x, y) takes the pattern's byte
// ((y - origin y) & 7) * 8 + ((x - origin x) & 7), for rectangles narrower and wider than the
// pattern, starting at every phase, and origins on both sides of the store's edge.
TEST_F(W16DrawTest, PatternFillsTakeEveryPixelFromItsOwnPatternByte) {
  W16FillPattern pattern{};
  pattern.kind = kW16FillPattern;
  for (uint8_t i = 0; i < 64; ++i) pattern.pattern[i] = static_cast<uint8_t>(i + 1);
  constexpr int32_t kSide = 48;
  struct Case {
    W16Rect rect;
    int32_t origin_x, origin_y;
  };
  for (const Case& c : {Case{{0, 0, 1, 1}, 0, 0}, Case{{3, 2, 9, 8}, 0, 0}, Case{{5, 1, 13, 3}, 2, 7},
                        Case{{7, 0, 16, 2}, -3, -11}, Case{{1, 4, 18, 6}, 9, 1}, Case{{0, 0, kSide, kSide}, 13, -5},
                        Case{{11, 9, 11 + 31, 10}, 4, 3}}) {
    SCOPED_TRACE(testing::Message() << c.rect.left << ", " << c.rect.top << " origin " << c.origin_x << ", "
                                    << c.origin_y);
    std::vector<uint8_t> store(kSide * kSide, 0xEE);
    W16DrawTarget t{};
    t.pixels = store.data();
    t.width = t.height = t.pitch = kSide;
    t.origin_x = c.origin_x;
    t.origin_y = c.origin_y;
    w16_fill_pattern_rect(&t, &pattern, c.rect);
    for (int32_t y = 0; y < kSide; ++y)
      for (int32_t x = 0; x < kSide; ++x) {
        const bool inside = x >= c.rect.left && x < c.rect.right && y >= c.rect.top && y < c.rect.bottom;
        const uint8_t want = inside ? pattern.pattern[((y - c.origin_y) & 7) * 8 + ((x - c.origin_x) & 7)] : 0xEE;
        ASSERT_EQ(store[y * kSide + x], want) << x << ", " << y;
      }
  }
}

TEST_F(W16DrawTest, TriangleFillsUpToItsRightEdgeAndThePenAddsTheOutline) {
  SelectObject(dc_, GetStockObject(kW16NullPen));
  const FarPtr triangle = far_points({{0, 0}, {10, 0}, {0, 10}});
  ASSERT_EQ(Polygon(dc_, triangle, 3), 1);
  EXPECT_EQ(screen_rows(0, 0, 11, 11), rows_of({
                                             "#########..",
                                             "########...",
                                             "#######....",
                                             "######.....",
                                             "#####......",
                                             "####.......",
                                             "###........",
                                             "##.........",
                                             "#..........",
                                             "...........",
                                             "...........",
                                         }));
  EXPECT_EQ(last().kind, 5);
  EXPECT_EQ(last().point_count, 3);

  clear_screen();
  SelectObject(dc_, white_pen_);
  SelectObject(dc_, GetStockObject(kW16LtGrayBrush));  // index 7, shown as '?'
  Polygon(dc_, triangle, 3);
  EXPECT_EQ(screen_rows(0, 0, 11, 11), rows_of({
                                             "###########",
                                             "#???????.#.",
                                             "#??????.#..",
                                             "#?????.#...",
                                             "#????.#....",
                                             "#???.#.....",
                                             "#??.#......",
                                             "#?.#.......",
                                             "#.#........",
                                             "##.........",
                                             "#..........",
                                         }));
  EXPECT_TRUE(same_rect(last().drawn, W16Rect{0, 0, 11, 11}));
}

TEST_F(W16DrawTest, AStarsCentreIsFilledOnlyUnderWinding) {
  SelectObject(dc_, GetStockObject(kW16NullPen));
  const FarPtr star = far_points({{50, 10}, {74, 82}, {12, 38}, {88, 38}, {26, 82}});
  struct Case {
    int16_t mode;
    uint8_t centre;
  };
  for (const Case c : {Case{1, 0}, Case{2, 255}}) {
    clear_screen();
    SetPolyFillMode(dc_, c.mode);
    ASSERT_EQ(Polygon(dc_, star, 5), 1);
    EXPECT_EQ(screen_at(50, 50), c.centre) << c.mode;
    EXPECT_EQ(screen_at(50, 20), 255) << c.mode;  // the top point
    EXPECT_EQ(screen_at(20, 40), 255) << c.mode;  // the left point
    EXPECT_EQ(screen_at(50, 80), 0) << c.mode;    // between the two lower points
  }
}

TEST_F(W16DrawTest, PolygonEdgesOverFullSixteenBitCoordinatesStayExact) {
  SelectObject(dc_, GetStockObject(kW16NullPen));
  // The long edge is the diagonal x = y: each row is filled from x = y to the right.
  ASSERT_EQ(Polygon(dc_, far_points({{-32768, -32768}, {32767, -32768}, {32767, 32767}}), 3), 1);
  for (int32_t y = 0; y < 480; ++y) {
    ASSERT_EQ(screen_at(y, y), 255) << y;
    if (y > 0) {
      ASSERT_EQ(screen_at(y - 1, y), 0) << y;
    }
    ASSERT_EQ(screen_at(639, y), 255) << y;
  }
}

TEST_F(W16DrawTest, PolygonAndPolylineCountsAndEvents) {
  std::vector<std::pair<int16_t, int16_t>> many(65, {1, 1});
  EXPECT_EQ(Polygon(dc_, far_points(many), 65), 0);
  EXPECT_EQ(log_lines(host_, kW16PolygonTooManyText), 1u);
  EXPECT_EQ(Polygon(dc_, far_points({{1, 1}}), 1), 0);
  EXPECT_EQ(log_lines(host_, kW16PolygonTooManyText), 1u);
  EXPECT_EQ(Polygon(0x3FFE, far_points({{1, 1}, {2, 2}}), 2), 0);

  MoveTo(dc_, 7, 7);
  ASSERT_EQ(Polyline(dc_, far_points({{0, 0}, {4, 0}, {4, 3}}), 3), 1);
  EXPECT_EQ(screen_rows(0, 0, 6, 4), rows_of({"#####.", "....#.", "....#.", "......"}));
  EXPECT_EQ(MoveTo(dc_, 0, 0), 7u | 7u << 16);  // the position stays
  EXPECT_EQ(last().kind, 4);
  EXPECT_EQ(last().point_count, 3);
  EXPECT_EQ(Polyline(dc_, far_points({{0, 0}}), 1), 0);

  std::vector<std::pair<int16_t, int16_t>> long_line;
  for (int16_t i = 0; i < 300; ++i) long_line.push_back({i, 20});
  ASSERT_EQ(Polyline(dc_, far_points(long_line), 300), 1);
  EXPECT_EQ(last().point_count, kW16PolylineEventMaxPoints);
  EXPECT_EQ(screen_at(298, 20), 255);
  EXPECT_EQ(screen_at(299, 20), 0);
}

TEST_F(W16DrawTest, PixelsInsideTheClipAreSetAndRead) {
  add_window(0x2002, 100, 50, {W16Rect{100, 50, 120, 60}});
  const uint16_t window_dc = GetDC(0x2002);
  w16_set_chrome_tagging(1);
  EXPECT_EQ(SetPixel(window_dc, 3, 4, 0x0000FF), 0x0000FFu);  // red, a static colour
  EXPECT_EQ(screen_at(103, 54), 249);
  EXPECT_EQ(screen_tag(103, 54), w16_colour_index_tag(249));
  EXPECT_TRUE(same_rect(last().drawn, W16Rect{103, 54, 104, 55}));
  EXPECT_EQ(last().args[4], 3);
  EXPECT_EQ(last().rop_or_colour, 0x0000FFu);
  const uint32_t nearest = SetPixel(window_dc, 1, 1, 0x123456);  // the nearest static colour
  EXPECT_EQ(nearest, w16_index_rgb(screen_at(101, 51)));
  EXPECT_EQ(GetPixel(window_dc, 3, 4), 0x0000FFu);
  // Outside the visible region: refused, nothing changes.
  EXPECT_EQ(SetPixel(window_dc, 30, 4, 0xFFFFFF), 0xFFFFFFFFu);
  EXPECT_EQ(screen_at(130, 54), 0);
  EXPECT_EQ(GetPixel(window_dc, 30, 4), 0xFFFFFFFFu);
  EXPECT_EQ(GetPixel(window_dc, -200, 4), 0xFFFFFFFFu);

  // A monochrome store: 0 or 1, results 0 or white, no tags.
  const uint16_t mem = CreateCompatibleDC(0);
  EXPECT_EQ(SetPixel(mem, 0, 0, 0xFFFFFF), 0xFFFFFFu);
  EXPECT_EQ(GetPixel(mem, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(SetPixel(mem, 0, 0, 0x101010), 0u);
  EXPECT_EQ(GetPixel(mem, 0, 0), 0u);
  EXPECT_EQ(SetPixel(mem, 1, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(SetPixel(0x3FFE, 0, 0, 0), 0xFFFFFFFFu);
}

}  // namespace
