// Window events as w16's landed calls make them, delivered to a listener through the
// controller's routines: the record of each kind, FillRect's report after its pixels, events
// lost while a listener draws, and the clamping of Rect16.
#include <gtest/gtest.h>

#include <vector>

#include "present/core_events.h"
#include "present/core_reentry.h"
#include "present/present_routines.h"
#include "present/probe.h"
#include "w16/w16_drawing_fixture.h"

namespace {

struct Kept {
  WindowEvent event;
  DrawRecord draw;  // a copy: the record lives only during the dispatch
  uint8_t pixel;    // the memory bitmap's pixel (2, 2) as the listener saw it
};
std::vector<Kept> g_kept;
uint8_t* g_pixels = nullptr;

void keep(void*, const WindowEvent& e) {
  Kept k{e, e.kind == kCoreEventDraw ? *e.draw : DrawRecord{}, g_pixels ? g_pixels[2 * 8 + 2] : uint8_t{0}};
  g_kept.push_back(k);
}

class WindowEvents : public W16DrawingTest {
 protected:
  void SetUp() override {
    W16DrawingTest::SetUp();
    present_install_routines();
    probe_clear();
    g_kept.clear();
    g_pixels = nullptr;
    ASSERT_EQ(probe_add_listener(ProbeListener{keep, nullptr, nullptr}), 0);
  }
  void TearDown() override {
    probe_clear();
    core_reentry_flag = 0;
    g_pixels = nullptr;
    W16DrawingTest::TearDown();
  }
  const Kept* last_of(uint16_t kind) const {
    for (auto it = g_kept.rbegin(); it != g_kept.rend(); ++it)
      if (it->event.kind == kind) return &*it;
    return nullptr;
  }
};

TEST_F(WindowEvents, EachKindCarriesItsFields) {
  const uint16_t bitmap = CreateBitmap(8, 6, 1, 8, 0);
  ASSERT_NE(bitmap, 0);
  const Kept* created = last_of(kCoreEventBitmap);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->event.handle, 0);
  const WindowBitmapFields& b = created->event.bitmap;
  EXPECT_EQ(b.bitmap, bitmap);
  EXPECT_EQ(b.action, kCoreBitmapCreated);
  EXPECT_EQ(b.width, 8);
  EXPECT_EQ(b.height, 6);
  EXPECT_EQ(b.depth, 8);
  EXPECT_TRUE(same_rect(b.rect, W16Rect{0, 0, 8, 6}));
  EXPECT_EQ(b.dc, 0);

  const uint16_t dc = CreateCompatibleDC(0);
  SelectObject(dc, bitmap);
  g_pixels = w16_gdi_object(bitmap)->bitmap.pixels;
  const uint16_t white = GetStockObject(kW16WhiteBrush);
  g_kept.clear();
  ASSERT_EQ(FillRect(dc, far_rect(W16Rect{1, 1, 4, 3}), white), 1);
  const Kept* drawn = last_of(kCoreEventDraw);
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->event.handle, 0) << "a memory DC has no window";
  EXPECT_EQ(drawn->draw.kind, kDrawFillRect);
  EXPECT_EQ(drawn->draw.dc, dc);
  EXPECT_EQ(drawn->draw.on_screen, 0);
  EXPECT_EQ(drawn->draw.bitmap, bitmap);
  EXPECT_EQ(drawn->draw.brush, white);
  EXPECT_EQ(drawn->draw.draw_mode, 13);
  EXPECT_TRUE(same_rect(drawn->draw.drawn, W16Rect{1, 1, 4, 3}));
  EXPECT_EQ(drawn->pixel, 255) << "the event comes after the pixels";
  const Kept* into = last_of(kCoreEventBitmap);
  ASSERT_NE(into, nullptr);
  EXPECT_EQ(into->event.bitmap.action, kCoreBitmapDrawn);
  EXPECT_EQ(into->event.bitmap.dc, dc);
  EXPECT_GE(drawn->event.virtual_us, into->event.virtual_us);

  // Palettes: realize (25) then animate (24).
  const uint16_t pal = CreatePalette(logpalette({{1, 1, 1, 0}, {2, 2, 2, kW16PcReserved}, {3, 3, 3, kW16PcReserved}}));
  const Kept* made = last_of(kCoreEventCreatePalette);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->event.palette.palette, pal);
  EXPECT_EQ(made->event.palette.first, 0);
  EXPECT_EQ(made->event.palette.count, 3);
  const uint16_t screen_dc = GetDC(0);
  SelectPalette(screen_dc, pal, 0);
  ASSERT_EQ(RealizePalette(screen_dc), 3);
  const Kept* realized = last_of(kCoreEventRealizePalette);
  ASSERT_NE(realized, nullptr);
  EXPECT_EQ(realized->event.palette.palette, pal);
  EXPECT_EQ(realized->event.palette.first, 0);
  EXPECT_EQ(realized->event.palette.count, 3);
  EXPECT_EQ(realized->event.palette.dc, screen_dc);
  EXPECT_EQ(realized->event.palette.flag, 1);

  const FarPtr lppe = block(16);
  put_bytes(lppe, {90, 91, 92, 0, 93, 94, 95, 0});
  AnimatePalette(pal, 1, 2, lppe);
  const Kept* animated = last_of(kCoreEventAnimatePalette);
  ASSERT_NE(animated, nullptr);
  EXPECT_EQ(animated->event.handle, 0);
  EXPECT_EQ(animated->event.palette.palette, pal);
  EXPECT_EQ(animated->event.palette.first, 1);
  EXPECT_EQ(animated->event.palette.count, 2);
  EXPECT_EQ(animated->event.palette.dc, 0);
  EXPECT_EQ(animated->event.palette.flag, 1);
  EXPECT_EQ(probe_window_event_count(kCoreEventAnimatePalette), 1u);
}

uint16_t g_nested_dc = 0;
FarPtr g_nested_rect = 0;  // the whole 8 x 8 bitmap
void draw_while_handling(void*, const WindowEvent& e) {
  if (e.kind != kCoreEventDraw || g_nested_dc == 0) return;
  const uint16_t dc = g_nested_dc;
  g_nested_dc = 0;
  FillRect(dc, g_nested_rect, GetStockObject(kW16BlackBrush));
}

TEST_F(WindowEvents, AFillRectMadeByAListenerIsDropped) {
  const uint16_t bitmap = CreateBitmap(8, 8, 1, 8, 0);
  const uint16_t dc = CreateCompatibleDC(0);
  SelectObject(dc, bitmap);
  ASSERT_EQ(probe_add_listener(ProbeListener{draw_while_handling, nullptr, nullptr}), 0);
  g_nested_dc = dc;
  g_nested_rect = far_rect(W16Rect{0, 0, 8, 8});
  g_kept.clear();
  const uint32_t dropped = core_reentry_dropped;
  ASSERT_EQ(FillRect(dc, far_rect(W16Rect{0, 0, 2, 2}), GetStockObject(kW16WhiteBrush)), 1);
  EXPECT_EQ(g_nested_dc, 0) << "the listener drew";
  EXPECT_EQ(w16_gdi_object(bitmap)->bitmap.pixels[1 * 8 + 1], 0) << "black over the white: the listener drew";
  uint32_t draws = 0;
  for (const Kept& k : g_kept) draws += k.event.kind == kCoreEventDraw;
  EXPECT_EQ(draws, 1u);
  EXPECT_EQ(core_reentry_dropped, dropped + 2) << "the nested drawing and its bitmap event";
}

TEST(Rect16, ValuesAreClampedToSixteenBits) {
  Rect16 r;
  core_make_rect16(&r, -40000, 0, 40000, 10);
  EXPECT_EQ(r.left, -32768);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 32767);
  EXPECT_EQ(r.bottom, 10);
}

TEST(WindowEventEmitters, MovesAndSizesAreToldApart) {
  probe_clear();
  g_kept.clear();
  ASSERT_EQ(probe_add_listener(ProbeListener{keep, nullptr, nullptr}), 0);
  core_emit_move_event(0x20, Rect16{0, 0, 10, 10}, Rect16{5, 0, 15, 10});
  core_emit_move_event(0x20, Rect16{0, 0, 10, 10}, Rect16{0, 0, 12, 10});
  core_emit_menu_event(kWinEvMenuItem, 0x20, 0x40, 1, 50, nullptr);
  ASSERT_EQ(g_kept.size(), 3u);
  EXPECT_EQ(g_kept[0].event.move.moved, 1);
  EXPECT_EQ(g_kept[0].event.move.sized, 0);
  EXPECT_EQ(g_kept[1].event.move.moved, 0);
  EXPECT_EQ(g_kept[1].event.move.sized, 1);
  EXPECT_EQ(g_kept[2].event.menu.item, 50);
  EXPECT_EQ(g_kept[2].event.menu.rect.right, 0);
  EXPECT_EQ(probe_window_event_count(kWinEvMoved), 2u);
  probe_clear();
}

}  // namespace
