// Device contexts: defaults and the small state functions with their refusals, the release and
// delete rules per kind, own DCs, the targets of memory, screen and window DCs, what a drawing
// call reports afterwards, GetDeviceCaps and pool exhaustion.
#include "w16/w16_graphics_fixture.h"

namespace {

// Nothing is added to the fixture, but the tests rely on starting with an empty DC pool: one
// expects its first handle to be exactly 0x3000, another expects the live count to return to 0.
class W16DcTest : public W16GraphicsTest {};

// A window manager of one window (0x2002) whose client area lies at (100, 50) with the visible
// region given; window 0x2004 exists but has no visible region.
struct FakeWindows {
  // The installed lambdas capture nothing, so the state they read has to be static. It therefore
  // outlives a test, and a test that sets it must clear it again.
  static inline uint16_t own = 0;
  static inline W16Region visible{};
  static void install() {
    w16_window_routines.window_exists = [](uint16_t w) -> int32_t { return w == 0x2002 || w == 0x2004; };
    w16_window_routines.own_dc = [](uint16_t w) -> uint16_t { return w == 0x2002 ? own : 0; };
    w16_window_routines.client_region = [](uint16_t w, int32_t* x, int32_t* y, W16Region* r) -> int32_t {
      // 0x2004 takes this branch: it exists, yet has no region to give. The DC code turns that -1
      // into an empty clip, not into a failure.
      if (w != 0x2002) return -1;
      *x = 100;
      *y = 50;
      w16_region_copy(r, &visible);
      return 0;
    };
  }
};

TEST_F(W16DcTest, NewDcDefaultsAndStateFunctions) {
  const uint16_t dc = GetDC(0);
  ASSERT_EQ(dc, 0x3000);
  const W16Dc* d = w16_dc_record(dc);
  EXPECT_EQ(d->kind, kW16DcScreen);
  // These defaults are stock objects, whose handles run as 0x0E00 + 2 * index: black pen 7 gives
  // 0x0E0E, white brush 0 gives 0x0E00, system font 13 gives 0x0E1A and default palette 15 gives
  // 0x0E1E.
  EXPECT_EQ(d->pen, 0x0E0E);
  EXPECT_EQ(d->brush, 0x0E00);
  EXPECT_EQ(d->font, 0x0E1A);
  EXPECT_EQ(d->palette, 0x0E1E);
  EXPECT_EQ(GetTextColor(dc), 0x000000u);
  EXPECT_EQ(GetBkColor(dc), 0xFFFFFFu);
  EXPECT_EQ(GetBkMode(dc), 2);

  // The setters return the previous value, and 0 means refusal. Mode 3 is out of range and must
  // leave the stored 2 untouched.
  EXPECT_EQ(SetBkMode(dc, 3), 0);
  EXPECT_EQ(GetBkMode(dc), 2);
  EXPECT_EQ(SetBkMode(dc, 1), 2);
  EXPECT_EQ(SetBkMode(dc, 2), 1);
  EXPECT_EQ(SetPolyFillMode(dc, 0), 0);
  EXPECT_EQ(SetPolyFillMode(dc, 2), 1);
  EXPECT_EQ(SetTextAlign(dc, 0x18), 0);
  EXPECT_EQ(SetTextAlign(dc, 0xFFFF), 0x18);
  EXPECT_EQ(SetBkColor(dc, 0x02123456), 0xFFFFFFu);
  EXPECT_EQ(GetBkColor(dc), 0x02123456u) << "stored as given";
  EXPECT_EQ(SetTextColor(dc, 0x0000FF), 0u);
  EXPECT_EQ(MoveTo(dc, 10, 20), 0u);
  // The result is the previous position, y in the high word and x in the low: (10, 20) gives
  // 0x0014000A. The next call checks that x = -1 stays within its word as 0xFFFF and does not
  // spill into y.
  EXPECT_EQ(MoveTo(dc, -1, 3), 0x0014000Au);
  EXPECT_EQ(MoveTo(dc, 0, 0), 0x0003FFFFu);

  // A handle that is not a live DC.
  for (uint16_t bad : {uint16_t{0}, uint16_t{0x3001}, uint16_t{0x3002}, uint16_t{0x4000}}) {
    EXPECT_EQ(GetBkColor(bad), 0u);
    // The colour setters report failure as 0x80000000 because 0 is a valid previous colour, black.
    EXPECT_EQ(SetBkColor(bad, 1), 0x80000000u);
    EXPECT_EQ(SetTextColor(bad, 1), 0x80000000u);
    EXPECT_EQ(SetBkMode(bad, 1), 0);
    EXPECT_EQ(SetTextAlign(bad, 1), 0);
    EXPECT_EQ(MoveTo(bad, 1, 1), 0u);
    EXPECT_EQ(GetDeviceCaps(bad, 12), 0);
    EXPECT_EQ(ReleaseDC(0, bad), 0);
    EXPECT_EQ(DeleteDC(bad), 0);
  }
}

TEST_F(W16DcTest, ReleaseAndDeleteFollowTheKind) {
  const uint16_t mem = CreateCompatibleDC(0);
  const uint16_t screen = GetDC(0);
  EXPECT_EQ(ReleaseDC(0, mem), 0);
  EXPECT_NE(w16_dc_record(mem), nullptr);
  EXPECT_EQ(DeleteDC(screen), 0);
  EXPECT_NE(w16_dc_record(screen), nullptr);
  // The DC came from GetDC(0), yet releasing it under 0x2002 succeeds: the window argument need
  // not match.
  EXPECT_EQ(ReleaseDC(0x2002, screen), 1);
  EXPECT_EQ(w16_dc_record(screen), nullptr);

  // Read before DeleteDC, since the DC's record can no longer be looked up afterwards.
  const uint16_t own_bitmap = w16_dc_record(mem)->own_bitmap;
  const uint32_t objects = w16_gdi_live_count();
  EXPECT_EQ(DeleteDC(mem), 1);
  EXPECT_EQ(w16_gdi_object(own_bitmap), nullptr) << "the DC's 1 x 1 bitmap goes with it";
  EXPECT_EQ(w16_gdi_live_count(), objects - 1);
  EXPECT_EQ(CreateCompatibleDC(0x3FFE), 0) << "a nonzero DC that is not live";
  EXPECT_EQ(w16_dc_live_count(), 0);
}

TEST_F(W16DcTest, GetDcOfWindowsAndTheirOwnDc) {
  EXPECT_EQ(GetDC(0x2002), 0) << "no window manager: no window exists";
  FakeWindows::install();
  EXPECT_EQ(GetDC(0x2006), 0);
  // The second argument makes the DC persistent. GetDC then hands out this same handle on every
  // call instead of taking a new one from the pool.
  FakeWindows::own = w16_get_window_dc(0x2002, 1);
  EXPECT_EQ(GetDC(0x2002), FakeWindows::own);
  EXPECT_EQ(GetDC(0x2002), FakeWindows::own);
  // Release reports success for an own DC but does not free it.
  EXPECT_EQ(ReleaseDC(0x2002, FakeWindows::own), 1);
  EXPECT_NE(w16_dc_record(FakeWindows::own), nullptr) << "persistent";
  // own_dc answers 0 for this window, so GetDC makes an ordinary, non-persistent DC.
  const uint16_t other = GetDC(0x2004);
  EXPECT_EQ(w16_dc_record(other)->kind, kW16DcWindow);
  EXPECT_EQ(w16_dc_record(other)->window, 0x2004);
  EXPECT_EQ(w16_dc_record(other)->persistent, 0);
  EXPECT_EQ(DeleteDC(other), 0);
  FakeWindows::own = 0;
}

TEST_F(W16DcTest, TargetsOfMemoryScreenAndWindowDcs) {
  W16DrawTarget t{};
  const uint16_t mem = CreateCompatibleDC(0);
  ASSERT_EQ(w16_dc_target(mem, &t), 0);
  EXPECT_EQ(t.width, 1);
  EXPECT_EQ(t.height, 1);
  EXPECT_EQ(t.monochrome, 1);
  EXPECT_EQ(t.on_screen, 0);
  EXPECT_EQ(t.dc, w16_dc_record(mem));

  w16_set_chrome_tagging(1);
  const uint16_t bm = CreateBitmap(24, 10, 1, 8, 0);
  // SelectObject returns the handle it replaces, here the 1 x 1 monochrome bitmap the DC was
  // created with.
  EXPECT_EQ(SelectObject(mem, bm), w16_dc_record(mem)->own_bitmap);
  ASSERT_EQ(w16_dc_target(mem, &t), 0);
  EXPECT_EQ(t.pixels, w16_gdi_object(bm)->bitmap.pixels);
  EXPECT_EQ(t.pitch, 24);
  EXPECT_EQ(t.monochrome, 0);
  EXPECT_EQ(t.tags, &w16_gdi_object(bm)->bitmap.tags);
  EXPECT_EQ(t.tag_pitch, 24);
  ASSERT_EQ(t.clip.count, 1);
  EXPECT_TRUE(same_rect(t.clip.rects[0], W16Rect{0, 0, 24, 10}));

  ASSERT_EQ(w16_dc_target(GetDC(0), &t), 0);
  EXPECT_EQ(t.pixels, w16_screen_pixels());
  EXPECT_EQ(t.on_screen, 1);
  EXPECT_EQ(t.tags, w16_screen_tag_record());
  EXPECT_TRUE(same_rect(t.clip.rects[0], W16Rect{0, 0, 640, 480}));

  // Window DC: origin and visible region from the window manager, the paint clip intersected,
  // everything cut to the screen.
  FakeWindows::install();
  // The region is static and rectangles are added to what it holds, so it is emptied first.
  w16_region_clear(&FakeWindows::visible);
  w16_region_add_rect(&FakeWindows::visible, W16Rect{100, 50, 300, 150});
  // Reaches past the right and bottom of the 640 x 480 screen on purpose; the target's clip must
  // end at 640 and 480.
  w16_region_add_rect(&FakeWindows::visible, W16Rect{600, 400, 700, 500});
  const uint16_t win = GetDC(0x2002);
  ASSERT_EQ(w16_dc_target(win, &t), 0);
  EXPECT_EQ(t.origin_x, 100);
  EXPECT_EQ(t.origin_y, 50);
  ASSERT_EQ(t.clip.count, 2);
  EXPECT_TRUE(same_rect(t.clip.rects[1], W16Rect{600, 400, 640, 480}));
  W16Dc* d = w16_dc_record(win);
  d->clip_region = static_cast<W16Region*>(host_calloc(sizeof(W16Region)));
  // The clip region is in screen coordinates, not relative to the window's origin. Cut with (100,
  // 50, 300, 150) it leaves (100, 50, 150, 100), and the rectangle at 600 drops out, which takes
  // the count from 2 to 1.
  w16_region_set_rect(d->clip_region, W16Rect{0, 0, 150, 100});
  ASSERT_EQ(w16_dc_target(win, &t), 0);
  EXPECT_EQ(t.clip.count, 2) << "the clip region counts only while the paint clip is in force";
  d->paint_clip = 1;
  ASSERT_EQ(w16_dc_target(win, &t), 0);
  ASSERT_EQ(t.clip.count, 1);
  EXPECT_TRUE(same_rect(t.clip.rects[0], W16Rect{100, 50, 150, 100}));

  // No visible region: success with an empty clip.
  ASSERT_EQ(w16_dc_target(GetDC(0x2004), &t), 0);
  EXPECT_EQ(t.clip.count, 0);

  // A memory DC whose bitmap vanished, and a dead DC, fail.
  w16_dc_record(mem)->bitmap = 0x7FFE;
  EXPECT_EQ(w16_dc_target(mem, &t), -1);
  EXPECT_EQ(w16_dc_target(0x3FFE, &t), -1);
}

TEST_F(W16DcTest, DrawnRectanglesAndDrawRecords) {
  present_first_frame();
  W16DrawTarget t{};
  const uint16_t screen = GetDC(0);
  SetTextColor(screen, 0x00FF00);
  SetBkMode(screen, 1);
  ASSERT_EQ(w16_dc_target(screen, &t), 0);
  const W16Rect drawn{5, 6, 7, 8};
  w16_note_drawn_rect(&t, &drawn);
  EXPECT_TRUE(same_rect(w16_screen_flush_state().dirty_rect, drawn));
  const W16Rect empty{5, 6, 5, 8};
  // Counted after the real rectangle was noted, so that only the empty and the null one are
  // measured.
  const uint32_t damage_events = delivered(kCoreEventDamage);
  w16_note_drawn_rect(&t, &empty);
  w16_note_drawn_rect(&t, nullptr);
  EXPECT_EQ(delivered(kCoreEventDamage), damage_events);

  DrawRecord r{};
  w16_describe_dc(&r, kDrawFillRect, screen, &t, &drawn);
  EXPECT_EQ(r.kind, 1);
  EXPECT_EQ(r.on_screen, 1);
  EXPECT_EQ(r.text_colour, 0x00FF00u);
  EXPECT_EQ(r.bk_mode, 1);
  EXPECT_EQ(r.pen, 0x0E0E);
  EXPECT_EQ(r.draw_mode, 13);
  EXPECT_TRUE(same_rect(r.drawn, drawn));

  const uint16_t mem = CreateCompatibleDC(screen);
  const uint16_t bm = CreateBitmap(8, 4, 1, 8, 0);
  SelectObject(mem, bm);
  ASSERT_EQ(w16_dc_target(mem, &t), 0);
  w16_note_drawn_rect(&t, &drawn);
  // The count of 2 also shows that the 1 x 1 bitmap made by CreateCompatibleDC sends no event of
  // its own.
  EXPECT_EQ(delivered(kCoreEventBitmap), 2u);  // created, then drawn into
  EXPECT_EQ(present_.last_bitmap.kind, kCoreBitmapDrawn);
  EXPECT_EQ(present_.last_bitmap.bitmap, bm);
  EXPECT_EQ(present_.last_bitmap.dc, mem);
  // The record still holds the screen's description, so on_screen must be actively set back to 0.
  w16_describe_dc(&r, kDrawBitBlt, mem, &t, nullptr);
  EXPECT_EQ(r.on_screen, 0);
  EXPECT_EQ(r.bitmap, bm);
  w16_describe_dc(&r, kDrawDesktop, 0, nullptr, nullptr);
  EXPECT_EQ(r.on_screen, 1) << "no target: on screen";

  W16Rect acc{};
  int32_t flag = 0;
  // Arguments are x, y, width, height. The flag, still 0, marks the rectangle as empty, so its
  // zeros do not pull the union to the origin. (10, 10, 15, 15) joined with (2, 12, 3, 22) gives
  // (2, 10, 15, 22).
  w16_rect_accumulate(&acc, &flag, 10, 10, 5, 5);
  w16_rect_accumulate(&acc, &flag, 2, 12, 1, 10);
  EXPECT_TRUE(same_rect(acc, W16Rect{2, 10, 15, 22}));
}

TEST_F(W16DcTest, DeviceCapsTable) {
  const uint16_t dc = GetDC(0);
  // Pairs of index and expected value. The last three indices, 1, 20 and 110, have no entry and
  // must give 0, the same answer as a dead DC.
  const std::vector<std::pair<int16_t, int16_t>> caps = {
      {0, 0x030A}, {2, 1},   {4, 208},     {6, 156},   {8, 640},  {10, 480}, {12, 8},  {14, 1},  {16, -1},
      {18, -1},    {24, 20}, {30, 0x0022}, {32, 8},    {34, 0x2004}, {36, 1}, {38, 0x3F99}, {40, 36}, {42, 36},
      {44, 51},    {88, 96}, {90, 96},     {104, 256}, {106, 20}, {108, 18}, {1, 0},    {20, 0},  {110, 0}};
  for (const auto& [index, value] : caps) EXPECT_EQ(GetDeviceCaps(dc, index), value) << index;
}

TEST_F(W16DcTest, ThePoolHoldsTwoThousandFortyEightDcs) {
  for (int32_t i = 0; i < kW16DcCapacity; ++i) ASSERT_NE(GetDC(0), 0) << i;
  EXPECT_EQ(GetDC(0), 0);
  // Memory DCs come from the same pool as screen DCs, and each of the two refusals logs its own
  // line.
  EXPECT_EQ(CreateCompatibleDC(0), 0);
  EXPECT_EQ(log_lines(host_, kW16DcExhaustedText), 2u);
  const uint32_t objects = w16_gdi_live_count();
  ReleaseDC(0, 0x3010);
  // With a single slot free, the new DC must take exactly the handle just released. Its 1 x 1
  // bitmap accounts for the one extra object.
  EXPECT_EQ(CreateCompatibleDC(0), 0x3010);
  EXPECT_EQ(w16_gdi_live_count(), objects + 1);
}

}  // namespace

namespace {

TEST_F(W16DcTest, AdaptersLeaveTheResultInDxAndAx) {
  const uint16_t dc = GetDC(0);
  MoveTo(dc, 10, -20);
  vm_regs.sp = 0xC000;
  // The packed result is the earlier position (10, -20): -20 is 0xFFEC in the high word, which
  // goes to DX, and 10 in the low word goes to AX.
  EXPECT_EQ(MoveTo_adapter(0x10080123, dc, 1, 2), 0xFFEC000Au);
  EXPECT_EQ(vm_regs.ax, 10);
  EXPECT_EQ(vm_regs.dx, 0xFFEC);
  // The adapter pops the arguments itself, as Pascal calls do: three 16-bit words, 6 bytes.
  EXPECT_EQ(vm_regs.sp, 0xC000 + 6);
  EXPECT_EQ(GetStockObject_adapter(0x10080123, 13), 0x0E1A);
  EXPECT_EQ(vm_regs.ax, 0x0E1A);
}

}  // namespace
