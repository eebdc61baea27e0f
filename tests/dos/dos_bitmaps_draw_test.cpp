// The game's drawing into cached windows and bitmaps: the resampling copy of a host bitmap onto a
// followed dialog, sources past their surface, raster operations left to the blit hooks, variants
// an overlay claims, changed bits, deferred blits, and the dialog shown as the top replica window
// on the VGA and PC-98 canvases against goldens a developer looked at.
#include <gtest/gtest.h>

#include <vector>

#include "dos_bitmaps_fixture.h"
#include "dos_draw_fixture.h"
#include "dos_golden.h"

namespace {

uint8_t dos_dr_pattern(int32_t x, int32_t y) { return static_cast<uint8_t>((x * 7 + y * 13) & 0xFF); }

int32_t dos_dr_back(int32_t v) { return (10 * (16 * v / 10) + 9) / 16; }

// The overlay rule of a deferring provider: resolves to its source bitmap, paints it at the end.
struct DosDrDeferrer {
  uint16_t source = 0;
  uint8_t colour = 5;
  int32_t ends = 0;
  static int32_t resolve(const CallEvent*, uint8_t* kind, uint16_t* handle, void* data) {
    *kind = 1;
    *handle = static_cast<DosDrDeferrer*>(data)->source;
    return 1;
  }
  static void end(const CallEvent*, DosBitmapEntry* entry, uint32_t, const DosOverlaySummary*, void* data) {
    DosDrDeferrer* d = static_cast<DosDrDeferrer*>(data);
    ++d->ends;
    for (int32_t y = 0; y < entry->own.height; ++y)
      for (int32_t x = 0; x < entry->own.width; ++x) dos_surface_set_pixel(&entry->own, x, y, d->colour);
  }
};

class DosBitmapsDrawTest : public DosBitmapsTest {
 protected:
  // A 512 x 320 bitmap with a plain entry painted with the pattern, and a followed dialog over
  // the centred area with its plain entry.
  void SetUp() override {
    DosBitmapsTest::SetUp();
    make_scene();
  }
  void make_scene() {
    bitmap_event(kCoreBitmapCreated, kSource, 512, 320);
    source = get(1, kSource, 0, 1);
    ASSERT_NE(source, nullptr);
    paint(source, dos_dr_pattern);
    dlg = dialog(130, 64, 80, 512, 320);
    target = get(2, dlg);
    ASSERT_NE(target, nullptr);
  }
  // The screen replay's kind of rule: following the source bitmap, holding its blits back.
  void defer_from_source(DosDrDeferrer* d) {
    d->source = kSource;
    const DosProbeRule rule{5, 0, kDosRuleFollow | kDosRuleDefer, 1, DosDrDeferrer::resolve, nullptr,
                            DosDrDeferrer::end, d};
    ASSERT_EQ(dos_bitmaps_set_rules(e_, "replay", &rule, 1), 0);
  }
  static constexpr uint16_t kSource = 0x0B01;
  DosBitmapEntry* source = nullptr;
  DosBitmapEntry* target = nullptr;
  uint16_t dlg = 0;
};

}  // namespace

TEST_F(DosBitmapsDrawTest, AHostBitmapBlittedOntoAFollowedDialogIsResampled) {
  draw(blit_from(kSource, 0, 0, 0, 0, 512, 320), dlg);
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 320; ++x)
      ASSERT_EQ(dos_surface_get_pixel(&target->own, x, y), dos_dr_pattern(dos_dr_back(x), dos_dr_back(y)))
          << x << ", " << y;
  EXPECT_TRUE(dos_bm_rect_is(target->own.dirty, 0, 0, 320, 200));
  EXPECT_EQ(dos_bitmaps_stat(e_, 0), 0);
  // A copy into a bitmap with no entry gives it a plain entry, as the source is in host units.
  bitmap_event(kCoreBitmapCreated, 0x0B02, 64, 32);
  draw(blit_from(kSource, 16, 16, 0, 0, 64, 32));
  ASSERT_EQ(find(1, 0x0B02), nullptr) << "a window blit names no bitmap";
  DrawRecord into = blit_from(kSource, 16, 16, 0, 0, 64, 32);
  into.on_screen = 0;
  into.bitmap = 0x0B02;
  draw(into);
  DosBitmapEntry* copy = find(1, 0x0B02);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(dos_surface_get_pixel(&copy->own, 0, 0), dos_dr_pattern(10, 10));
}

TEST_F(DosBitmapsDrawTest, ACopyOntoADoubleSizeEntryWritesBlocks) {
  DosBmProvider& p = prov[0];
  p.claim = DosBitmapClaim{1, 20, 10, 2};
  ASSERT_EQ(add("city", &p), 0);
  const uint16_t hwnd = window(0, 0, 32, 16);
  DosBitmapEntry* big = get(2, hwnd);
  ASSERT_NE(big, nullptr);
  ASSERT_EQ(big->own.width, 40);
  dos_surface_take_dirty(&big->own);
  draw(blit_from(kSource, 32, 16, 0, 0, 32, 16), hwnd);
  EXPECT_TRUE(dos_bm_rect_is(big->own.dirty, 0, 0, 40, 20));
  for (int32_t y : {0, 9})
    for (int32_t x : {0, 7, 19}) {
      const uint8_t want = dos_dr_pattern(20 + (10 * (16 * x / 10) + 9) / 16, 10 + (10 * (16 * y / 10) + 9) / 16);
      for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(big->own.pixels[(2 * y + k / 2) * 40 + 2 * x + k % 2], want) << x << ", " << y << " #" << k;
    }
}

TEST_F(DosBitmapsDrawTest, ASourcePastItsSurfaceKeepsTheTargetsPixels) {
  paint(target, [](int32_t, int32_t) { return 77; });
  draw(blit_from(kSource, 400, 0, 0, 0, 512, 320), dlg);
  // Source host x 400 + dx is inside while below 512: dx < 112, that is DOS x below 70.
  for (int32_t x : {0, 69, 70, 200, 319}) {
    const uint8_t want = x < 70 ? dos_dr_pattern((10 * (400 + 16 * x / 10) + 9) / 16, 0) : 77;
    EXPECT_EQ(dos_surface_get_pixel(&target->own, x, 0), want) << x;
  }
  // A rectangle outside the entry, or an empty one, changes nothing.
  const int32_t generation = target->own.generation;
  draw(blit_from(kSource, 0, 0, 600, 0, 700, 20), dlg);
  draw(blit_from(kSource, 0, 0, 20, 20, 20, 40), dlg);
  EXPECT_EQ(target->own.generation, generation);
}

TEST_F(DosBitmapsDrawTest, OtherRasterOperationsAreLeftToTheBlitHooks) {
  DosBmProvider& p = prov[0];
  ASSERT_EQ(add("report", &p), 0);
  const uint16_t hwnd = window(0, 0, 64, 64);
  ASSERT_NE(get(2, hwnd), nullptr);
  p.take();
  for (int32_t answer : {0, 1}) {
    dos_data_reset_counters();
    cache()->unexplained[0] = 0;
    p.blit_answer = answer;
    draw(blit_from(kSource, 0, 0, 0, 0, 32, 32, kBmSrcAnd), hwnd);
    EXPECT_EQ(p.take(), std::vector<std::string>{"blit v0 from entry"}) << answer;
    EXPECT_EQ(dos_bitmaps_stat(e_, 0), answer ? 0 : 1) << answer;
    EXPECT_EQ(note(kBmNoteUnexplained), answer ? 0u : 1u);
  }
  // A plain copy with the hook declining is carried out by the cache.
  p.blit_answer = 0;
  paint(find(2, hwnd), [](int32_t, int32_t) { return 0; });
  draw(blit_from(kSource, 0, 0, 0, 0, 32, 32), hwnd);
  EXPECT_EQ(dos_surface_get_pixel(&find(2, hwnd)->own, 3, 3), dos_dr_pattern(dos_dr_back(3), dos_dr_back(3)));
  EXPECT_EQ(dos_bitmaps_stat(e_, 2), 0) << "only variants 0 and 1 are counted";
}

TEST_F(DosBitmapsDrawTest, OverlaysClaimingVariantZeroLeaveVariantOneToTheHooks) {
  DosBmProvider& p = prov[0];
  ASSERT_EQ(add("pmap", &p, 3), 0);
  const uint16_t hwnd = window(0, 0, 64, 64);
  ASSERT_NE(get(2, hwnd, 0), nullptr);
  ASSERT_NE(get(2, hwnd, 1), nullptr);
  p.take();
  draw(into_window(kDrawFillRect), hwnd);
  EXPECT_EQ(p.take(), (std::vector<std::string>{"draw 1 v0", "draw 1 v1"}));
  EXPECT_EQ(dos_bitmaps_stat(e_, 0) + dos_bitmaps_stat(e_, 1), 2) << "no hook answered";
  const DosProbeRule rule{5, 0, kDosRuleFollow, 1, nullptr, nullptr, nullptr, nullptr};
  ASSERT_EQ(dos_bitmaps_set_rules(e_, "pmap", &rule, 1), 0);
  call(5, 1, 0x100);
  p.draw_answer = 1;
  draw(into_window(kDrawTextOut), hwnd);
  EXPECT_EQ(p.take(), std::vector<std::string>{"draw 8 v1"});
  EXPECT_EQ(dos_bitmaps_stat(e_, 1), 1);
  // An overlay claiming both variants leaves nothing to anybody.
  const DosProbeRule both{5, 0, kDosRuleFollow, 3, nullptr, nullptr, nullptr, nullptr};
  ASSERT_EQ(dos_bitmaps_set_rules(e_, "pmap", &both, 1), 0);
  call(5, 1, 0x200);
  draw(into_window(kDrawBitBlt), hwnd);
  EXPECT_TRUE(p.log.empty());
}

TEST_F(DosBitmapsDrawTest, AChangedBitmapWithBothVariantsCountsTwo) {
  DosBmProvider& p = prov[0];
  ASSERT_EQ(add("pmap", &p, 3), 0);
  bitmap_event(kCoreBitmapCreated, 0x0B05, 16, 16);
  ASSERT_NE(get(1, 0x0B05, 0), nullptr);
  ASSERT_NE(get(1, 0x0B05, 1), nullptr);
  dos_data_reset_counters();
  bitmap_event(kCoreBitmapChanged, 0x0B05, 0, 0, W16Rect{0, 0, 4, 4});
  EXPECT_EQ(dos_bitmaps_stat(e_, 0), 1);
  EXPECT_EQ(dos_bitmaps_stat(e_, 1), 1);
  EXPECT_EQ(note(kBmNoteUnexplained), 2u);
  bitmap_event(kCoreBitmapDrawn, 0x0B05, 0, 0, W16Rect{0, 0, 4, 4});
  EXPECT_EQ(note(kBmNoteUnexplained), 2u) << "only bits set are unexplained";
  // A following overlay records the change and keeps its variant from the note.
  const DosProbeRule rule{5, 0, kDosRuleFollow, 1, nullptr, nullptr, nullptr, nullptr};
  ASSERT_EQ(dos_bitmaps_set_rules(e_, "pmap", &rule, 1), 0);
  call(5, 1, 0x100);
  bitmap_event(kCoreBitmapChanged, 0x0B05, 0, 0, W16Rect{1, 2, 3, 4});
  EXPECT_EQ(dos_bitmaps_stat(e_, 0), 1);
  EXPECT_EQ(dos_bitmaps_stat(e_, 1), 2);
  EXPECT_TRUE(dos_bm_rect_is(cache()->overlays[0].summary.drawn, 1, 2, 3, 4));
}

TEST_F(DosBitmapsDrawTest, DeferredBlitsRunAfterTheirEndCallback) {
  DosDrDeferrer d;
  defer_from_source(&d);
  paint(target, [](int32_t, int32_t) { return 0; });
  call(5, 1, 0x100);
  draw(blit_from(kSource, 0, 0, 0, 0, 512, 320), dlg);
  EXPECT_EQ(dos_surface_get_pixel(&target->own, 10, 10), 0) << "held back";
  EXPECT_EQ(dos_bitmaps_total(e_), 1u);
  call(5, 2, 0x100);
  EXPECT_EQ(d.ends, 1);
  EXPECT_EQ(dos_surface_get_pixel(&target->own, 10, 10), 5) << "copied after the provider drew its version";

  // The source lost meanwhile: the held blits are dropped.
  paint(target, [](int32_t, int32_t) { return 0; });
  call(5, 1, 0x200);
  draw(blit_from(kSource, 0, 0, 0, 0, 512, 320), dlg);
  bitmap_event(kCoreBitmapDeleted, kSource);
  EXPECT_EQ(note(kBmNoteDetached), 1u);
  call(5, 2, 0x200);
  EXPECT_EQ(d.ends, 1);
  EXPECT_EQ(dos_surface_get_pixel(&target->own, 10, 10), 0);
}

TEST_F(DosBitmapsDrawTest, ANinthBlitToDeferRunsAtOnce) {
  DosDrDeferrer d;
  defer_from_source(&d);
  paint(target, [](int32_t, int32_t) { return 200; });
  call(5, 1, 0x100);
  for (int16_t i = 0; i < 9; ++i) draw(blit_from(kSource, 0, 0, 16 * i, 0, 16 * i + 16, 16), dlg);
  EXPECT_EQ(cache()->overlays[0].summary.deferred_count, 8);
  EXPECT_EQ(dos_bitmaps_total(e_), 8u);
  EXPECT_EQ(dos_surface_get_pixel(&target->own, 0, 0), 200);
  EXPECT_EQ(dos_surface_get_pixel(&target->own, 80, 0), dos_dr_pattern(0, 0)) << "the ninth ran at once";
  call(5, 2, 0x100);
  EXPECT_EQ(dos_surface_get_pixel(&target->own, 0, 0), 5);
  EXPECT_EQ(dos_surface_get_pixel(&target->own, 80, 0), dos_dr_pattern(0, 0)) << "and is not replayed";
  EXPECT_EQ(dos_surface_get_pixel(&target->own, 95, 0), 200) << "nothing past the nine";
}

TEST_F(DosBitmapsDrawTest, AFollowedDialogFilledByCopiesShownOnTheVgaAndPc98Canvases) {
  DosTestEngine pc98(2);
  const char* const names[2] = {"bitmaps_top_vga.png", "bitmaps_top_pc98.png"};
  DosEngine* engines[2] = {engine, pc98};
  for (int32_t i = 0; i < 2; ++i) {
    use(engines[i]);
    // Colours of the plain palette: a frame of bands, a small dialog on a full-screen one.
    bitmap_event(kCoreBitmapCreated, kSource, 512, 320);
    source = get(1, kSource, 0, 1);
    ASSERT_NE(source, nullptr);
    paint(source, [](int32_t x, int32_t y) { return ((x / 20 + y / 25) % 8) + (x % 40 < 2 || y % 25 < 2 ? 8 : 0); });
    const uint16_t small = dialog(148, 160, 144, 320, 192);
    DosBitmapEntry* box = get(2, small);
    ASSERT_NE(box, nullptr);
    draw(blit_from(kSource, 0, 0, 0, 0, 160, 96), small);
    draw(blit_from(kSource, 256, 160, 160, 96, 320, 192), small);
    DosSurface* page = &dos_front_screen(e_)->pages[0];
    std::fill(page->pixels, page->pixels + page->pitch * page->height, uint8_t{1});
    dos_bitmaps_set_top(e_, small);
    // A copy after it is shown reaches the page through the sync.
    draw(blit_from(kSource, 100, 0, 160, 0, 320, 16), small);
    EXPECT_EQ(note(kBmNoteOffPage), 0u);
    const std::vector<uint32_t> picture = dos_draw_test_picture(page);
    dos_expect_golden(picture.data(), page->width, page->height, names[i]);
    dos_bitmaps_set_top(e_, 0);
    window_event(kWinEvDestroyed, small);
  }
  use(engine);
}
