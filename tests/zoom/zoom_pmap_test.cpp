// The map-surface provider over the recorder's bitmap cache and the fake game: which targets are
// map surfaces, the install and its rules, the rules' tests, the unexplained line, following
// another instance, and the native redraw of the game's watched map drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/dos/dos_data.h"
#include "game/game_globals.h"
#include "host/host_pinned.h"
#include "support/dos_edition.h"
#include "support/dos_engine_recorder.h"
#include "support/zoom_layer_game.h"
#include "zoom/dos/zoom_dos_hooks.h"
#include "zoom/dos/zoom_dos_view.h"
#include "zoom/dos/zoom_pmap.h"

namespace {

constexpr uint16_t kPmapTestMap = 0x0155, kPmapTestOther = 0x0166, kPmapTestWindow = 0x0042;
constexpr uint16_t kPmapTestMapDc = 0x0301, kPmapTestOtherDc = 0x0302, kPmapTestGrafDc = 0x0303;

std::map<uint16_t, uint16_t> pmap_test_selected;  // device context -> selected bitmap
std::vector<std::string> pmap_test_lines;
int32_t pmap_test_current = 0;

class ZoomPmap : public ::testing::Test {
 protected:
  void SetUp() override {
    pmap_game = PmapGame{[](uint16_t dc) { return pmap_test_selected.count(dc) != 0 ? pmap_test_selected[dc] : uint16_t(0); },
                         [] { return uint64_t{1234}; },
                         [](uint16_t, uint32_t*, uint32_t*) { return int32_t{0}; }};
    pmap_test_selected = {{kPmapTestMapDc, kPmapTestMap}, {kPmapTestOtherDc, kPmapTestOther}};
    pmap_test_lines.clear();
    pmap_test_current = 0;
    dos_routines.mux_current_index = [] { return pmap_test_current; };
    dos_routines.mux_set_current = [](int32_t n) { pmap_test_current = n; };
    dos_routines.mux_set_map_source = [](const DosMapSource*) {};
    dos_routines.mux_set_draw_hook = [](decltype(&zoom_hook_paint_unit_drawn)) {};
    const FarPtr map_port = gg::g_mapOffscreenPort.base(), other_port = gg::g_offscreenPort.base();
    game_.set16(map_port + 24, kPmapTestMapDc);
    game_.set16(map_port + 26, kPmapTestMap);
    game_.set16(other_port + 24, kPmapTestOtherDc);
    game_.set16(other_port + 26, kPmapTestOther);
    game_.set16(gg::g_mapWindowPort.base(), kPmapTestWindow);
    game_.set16(gg::g_tileScaleNum.base(), 1);
    game_.set16(gg::g_tileScaleDen.base(), 1);
    ASSERT_EQ(pmap_install(0), 0);
  }
  void TearDown() override {
    zoom_set_unexplained_log(nullptr, nullptr);
    pmap_game = pmap_game_defaults();
    pmap_counters() = PmapCounters{};
    zoom_dos_paint_counters() = PaintCounters{};
  }
  static void log(void*, const char* line) { pmap_test_lines.emplace_back(line); }
  CallEvent call(uint16_t hook, std::vector<uint16_t> args) {
    game_.args = std::move(args);
    return game_.call(hook, 1);
  }
  const DosProbeRule& rule(uint16_t hook) {
    for (const DosProbeRule& r : recorder_.rules)
      if (r.code == hook) return r;
    static const DosProbeRule none{};
    return none;
  }

  ZoomLayerGame game_;
  DosEngineRecorder recorder_;
};

TEST_F(ZoomPmap, TheThreeMapTargetsAreRecognisedByKindHandleAndSelection) {
  EXPECT_EQ(pmap_surface_code_of(1, kPmapTestMap), 1);
  EXPECT_EQ(pmap_surface_code_of(1, kPmapTestOther), 2);
  EXPECT_EQ(pmap_surface_code_of(2, kPmapTestWindow), 3);
  EXPECT_EQ(pmap_surface_code_of(2, kPmapTestMap), 0) << "a window of the bitmap's handle";
  EXPECT_EQ(pmap_surface_code_of(1, kPmapTestWindow), 0);
  EXPECT_EQ(pmap_surface_code_of(1, 0x0777), 0);
  game_.set16(gg::g_mapWindowPort.base(), 0);
  EXPECT_EQ(pmap_surface_code_of(2, 0), 0) << "an id of 0 is never a map surface";
  // The map's bitmap no longer selected in its port's device context.
  pmap_test_selected[kPmapTestMapDc] = 0x0999;
  EXPECT_EQ(pmap_surface_code_of(1, kPmapTestMap), 0);
}

TEST_F(ZoomPmap, AMapSurfaceIsMadeAtLeastOnePixelAndCarriesItsCode) {
  DosSurface* s = recorder_.make(1, kPmapTestMap, 0, 0, 12);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->width, 1);
  EXPECT_EQ(s->height, 12);
  EXPECT_EQ(pmap_counters().unsized, 1u);
  DosBitmapClaim claim{};
  void* data = nullptr;
  EXPECT_EQ(pmap_provider_make(2, kPmapTestWindow, 640, 400, 0, &claim, &data, nullptr), 1);
  EXPECT_EQ(claim.units, 2) << "the game's own pixels";
  EXPECT_EQ(claim.width, 640);
  EXPECT_EQ(pmap_counters().unsized, 1u);
  EXPECT_EQ(pmap_provider_make(1, 0x0777, 10, 10, 0, &claim, &data, nullptr), 0);
  const auto* ops = dos_routines.current_ops();
  EXPECT_EQ(pmap_entry_code(ops->bitmap_find(ops->engine, 1, kPmapTestMap, 0)), 1);
  EXPECT_EQ(recorder_.make(1, kPmapTestMap, 1, 8, 8), nullptr) << "no mirror variant without the mirror checks";
  // An entry of another provider has no code.
  recorder_.picture(0x81000777, 4, 4);
  EXPECT_EQ(pmap_entry_code(ops->bitmap_find(ops->engine, 1, 0x0777, 0)), 0);
}

TEST_F(ZoomPmap, InstallHandsSixRulesAndTheMirrorAddsVariantOne) {
  EXPECT_EQ(recorder_.cache_calls, (std::vector<std::string>{"rules pmap 6", "add pmap 1"}));
  ASSERT_EQ(recorder_.rules.size(), 6u);
  const uint16_t hooks[6] = {124, 125, 126, 221, 185, 36};
  for (int32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(recorder_.rules[i].code, hooks[i]);
    EXPECT_EQ(recorder_.rules[i].flags, i < 4 ? kDosRuleFollow : kDosRuleMark);
    EXPECT_EQ(recorder_.rules[i].variants, 3);
    EXPECT_EQ(recorder_.rules[i].resolve != nullptr, i < 4);
  }
  EXPECT_NE(recorder_.rules[0].end, nullptr) << "DrawMapTile's exit";
  pmap_counters().squares = 3;
  recorder_.cache_calls.clear();
  EXPECT_EQ(pmap_install(1), 0);
  EXPECT_EQ(recorder_.cache_calls, (std::vector<std::string>{"add pmap 3"})) << "rules kept";
  EXPECT_EQ(pmap_counters().squares, 3u) << "counters kept";
  EXPECT_EQ(pmap_install(0), 0);
  EXPECT_EQ(pmap_counters().squares, 0u);
  recorder_.refuse_rules = 1;
  EXPECT_EQ(pmap_install(0), -1);
  recorder_.refuse_rules = 0, recorder_.refuse_provider = 1;
  EXPECT_EQ(pmap_install(1), -1);
}

TEST_F(ZoomPmap, TheRulesTestsRefuseWhatTheyCannotRedraw) {
  struct Case {
    const char* what;
    uint16_t hook;
    std::vector<uint16_t> args;
    int32_t scale_num;
    uint32_t dialog;
    int32_t passes;
  };
  const Case cases[] = {
      {"tile at row 49", 124, {3, 49, 0, 0}, 1, 0, 1},
      {"tile at row 50", 124, {3, 50, 0, 0}, 1, 0, 0},
      {"tile at scale 2:1", 124, {3, 4, 0, 0}, 2, 0, 0},
      {"unit", 125, {1, 2}, 1, 0, 1},
      {"unit under a dialog", 125, {1, 2}, 1, 0x12340000, 0},
      {"unit at (200, 8)", 126, {1, 2, 200, 8}, 1, 0, 1},
      {"unit at (199, 8)", 126, {1, 2, 199, 8}, 1, 0, 0},
      {"unit at (200, 7)", 126, {1, 2, 200, 7}, 1, 0, 0},
      {"unit at (200, 8) under a dialog", 126, {1, 2, 200, 8}, 1, 0x12340000, 0},
  };
  for (const Case& c : cases) {
    game_.set16(gg::g_tileScaleNum.base(), c.scale_num);
    game_.set16(gg::g_currentDialogPort.base(), static_cast<int32_t>(c.dialog & 0xFFFF));
    game_.set16(gg::g_currentDialogPort.base() + 2, static_cast<int32_t>(c.dialog >> 16));
    uint8_t kind = 0;
    uint16_t id = 0;
    const CallEvent e = call(c.hook, c.args);
    EXPECT_EQ(rule(c.hook).resolve(&e, &kind, &id, nullptr), c.passes) << c.what;
    if (c.passes != 0) EXPECT_EQ(kind * 0x10000 + id, 0x10000 + kPmapTestMap) << c.what;
  }
  // DrawMapTile draws into another port than the map's.
  game_.set16(gg::g_tileScaleNum.base(), 1);
  game_.set16(gg::g_currentGrPort.base(), static_cast<int32_t>(gg::g_offscreenPort.base() & 0xFFFF));
  game_.set16(gg::g_currentGrPort.base() + 2, static_cast<int32_t>(gg::g_offscreenPort.base() >> 16));
  uint8_t kind = 0;
  uint16_t id = 0;
  CallEvent e = call(124, {3, 4, 0, 0});
  EXPECT_EQ(rule(124).resolve(&e, &kind, &id, nullptr), 0);

  // City labels: the drawing port's device context must have the map's bitmap selected.
  e = call(221, {});
  EXPECT_EQ(rule(221).resolve(&e, &kind, &id, nullptr), 0) << "no drawing port";
  const FarPtr graf = 0x13000010;
  game_.set16(gg::g_graf.base(), 0x0010);
  game_.set16(gg::g_graf.base() + 2, 0x1300);
  game_.set16(graf + 2, kPmapTestGrafDc);
  EXPECT_EQ(rule(221).resolve(&e, &kind, &id, nullptr), 0);
  pmap_test_selected[kPmapTestGrafDc] = kPmapTestMap;
  EXPECT_EQ(rule(221).resolve(&e, &kind, &id, nullptr), 1);
  EXPECT_EQ(id, kPmapTestMap);
}

TEST_F(ZoomPmap, TheUnexplainedLineNamesTheLastCallAndStopsAfterTwoThousand) {
  pmap_log_unexplained("dos-draw", 1, 1, 0, 0, 8, 8);
  EXPECT_TRUE(pmap_test_lines.empty()) << "no log routine";
  zoom_set_unexplained_log(&ZoomPmap::log, nullptr);
  pmap_log_unexplained("dos-draw", 1, 1, 0, 2, 8, 9);
  ASSERT_EQ(pmap_test_lines.size(), 1u);
  EXPECT_EQ(pmap_test_lines[0], "unexplained dos-draw virtual_us 1234 surface P op 1 rect 0 2 8 9 after - enter");
  CallEvent exit = game_.call(124, 2);
  pmap_on_call(exit);
  pmap_log_unexplained("copy", 3, 7, -1, 0, 1, 1);
  EXPECT_EQ(pmap_test_lines[1], "unexplained copy virtual_us 1234 surface Wn op 7 rect -1 0 1 1 after DrawMapTile exit");
  for (int32_t i = 0; i < 2000; ++i) pmap_log_unexplained("tile", 2, 0, 0, 0, 32, 32);
  EXPECT_EQ(pmap_test_lines.size(), 2000u) << "the 2,001st line is dropped";
  zoom_set_unexplained_log(&ZoomPmap::log, nullptr);
  pmap_log_unexplained("tile", 2, 0, 0, 0, 32, 32);
  EXPECT_EQ(pmap_test_lines.size(), 2001u) << "a new routine writes again";
  EXPECT_EQ(pmap_test_lines.back().substr(0, 40), "unexplained tile virtual_us 1234 surface");
}

TEST_F(ZoomPmap, FollowingAnotherInstanceMovesTheProviderAndFollowingTheSameDoesNothing) {
  zoom_dos_overlay_record() = ZoomDosOverlayRecord{1, kPmapTestWindow, 8, 8};
  recorder_.cache_calls.clear();
  pmap_follow_instance(0);
  EXPECT_TRUE(recorder_.cache_calls.empty());
  EXPECT_TRUE(recorder_.overlay_removes.empty());
  EXPECT_EQ(recorder_.dirtied.size(), 0u) << "not even a repaint";
  recorder_.make(1, kPmapTestMap, 0, 64, 32);
  pmap_follow_instance(2);
  EXPECT_EQ(pmap_test_current, 2);
  EXPECT_EQ(recorder_.overlay_removes, (std::vector<std::string>{"remove 66 2"}));
  EXPECT_EQ(recorder_.cache_calls, (std::vector<std::string>{"remove pmap", "rules pmap 6", "add pmap 1"}));
  EXPECT_EQ(zoom_dos_overlay_record().active, 0);
  ASSERT_FALSE(recorder_.dirtied.empty()) << "the DOS-art map is painted whole";
  const Rect d = recorder_.dirtied.front();
  EXPECT_EQ(std::vector<int32_t>({d.x0, d.y0, d.x1, d.y1}), std::vector<int32_t>({0, 0, 64, 32}));
}

// The redraw over the DOS data set's art; the live world is empty: unit 0 of nation 0 is a
// type-0 unit on square (0, 0).
class ZoomPmapRedraw : public ZoomPmap {
 protected:
  void SetUp() override {
    source_.pinned_table = pinned_table_for(&source_.edition, nullptr);
    pinned_install(source_.pinned_table.rows.data(), static_cast<uint32_t>(source_.pinned_table.rows.size()));
    ASSERT_EQ(dos_data_open(), 0) << dos_data_error_text();
    for (int32_t i = 0; i < 320; ++i) recorder_.sheet_picture(10, i, 16, 16);
    ZoomPmap::SetUp();
    map_ = recorder_.make(1, kPmapTestMap, 0, 96, 64);
    ASSERT_NE(map_, nullptr);
    entry_ = dos_routines.current_ops()->bitmap_find(nullptr, 1, kPmapTestMap, 0);
  }
  void TearDown() override {
    ZoomPmap::TearDown();
    dos_data_close();
  }
  void bounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const int32_t b[4] = {left, top, right, bottom};
    for (int32_t i = 0; i < 4; ++i) game_.set16(gg::g_mapClientBounds.base() + 2 * i, b[i]);
  }
  std::vector<std::string> pictures() const {
    std::vector<std::string> out;
    for (const std::string& c : recorder_.calls)
      if (c.rfind("pic ", 0) == 0) out.push_back(c);
    return out;
  }

  DosEditionSource source_{dos_edition()};
  DosSurface* map_ = nullptr;
  DosBitmapEntry* entry_ = nullptr;
};

TEST_F(ZoomPmapRedraw, UnitsLandWhereTheGameDrawsThem) {
  CallEvent e = call(126, {0, 0, 200, 8});
  pmap_draw_unit_at(&e, entry_, 0, nullptr);
  EXPECT_EQ(pmap_counters().dos_unit_draws, 1u);
  // DOS art sits on whole DOS pixels: a surface pixel is half of one.
  EXPECT_EQ(pictures(), (std::vector<std::string>{"pic 10.64 0,0"})) << "DrawUnitAt at (200, 8)";

  // DrawUnit folds the column: view left 1 shows column 0 at screen column 79 (scrolled to 32).
  bounds(0, 0, 96, 64);
  game_.set_view(1, 79 * 32 - 32, 0, 0, 80, 2);
  recorder_.calls.clear();
  e = call(125, {0, 0});
  pmap_draw_unit(&e, entry_, 0, nullptr);
  EXPECT_EQ(pmap_counters().dos_unit_draws, 2u);
  EXPECT_EQ(pictures(), (std::vector<std::string>{"pic 10.64 17,1", "pic 10.64 16,0"})) << "its shadow, then it";
  // Outside the client area nothing is drawn.
  bounds(0, 0, 31, 64);
  e = call(125, {0, 0});
  pmap_draw_unit(&e, entry_, 0, nullptr);
  EXPECT_EQ(pmap_counters().dos_unit_draws, 2u);
  e = call(125, {8, 0});
  pmap_draw_unit(&e, entry_, 0, nullptr);
  EXPECT_EQ(pmap_counters().dos_unit_draws, 2u) << "nation 8";
}

TEST_F(ZoomPmapRedraw, ASquareIsCountedAndMarkedOnEachVariant) {
  CallEvent e = call(124, {0, 0, 32, 0});
  pmap_draw_map_tile(&e, entry_, 0, nullptr);
  EXPECT_EQ(pmap_counters().dos_squares, 1u);
  EXPECT_EQ(pmap_counters().squares, 0u);
  recorder_.dirtied.clear();
  pmap_draw_map_tile(&e, entry_, 1, nullptr);
  EXPECT_EQ(pmap_counters().squares, 1u);
  ASSERT_EQ(recorder_.dirtied.size(), 1u);
  const Rect d = recorder_.dirtied[0];
  EXPECT_EQ(std::vector<int32_t>({d.x0, d.y0, d.x1, d.y1}), std::vector<int32_t>({32, 0, 64, 32}));
}

TEST_F(ZoomPmapRedraw, TheUnitImagesStayInsideTheSurfaceAtItsEdges) {
  game_.set16(gg::g_autoFlushToWindow.base(), 1);
  bounds(0, 0, 96, 64);
  for (int32_t i = 0; i < 96 * 64; ++i) map_->pixels[i] = 7;
  struct Case {
    int32_t scroll_y, y, first_inside_row;
  };
  // A unit 16 rows above the top, and one whose square reaches 2 rows below the bottom.
  for (const Case c : {Case{16, -16, 16}, Case{-34, 34, 0}}) {
    game_.set_view(0, 0, 0, c.scroll_y, 3, 2);
    UnitSquareImages im{};
    ASSERT_EQ(pmap_unit_square_images(0, 0, &im), 1) << c.y;
    EXPECT_EQ(im.valid, 1);
    EXPECT_EQ(im.y, c.y);
    EXPECT_EQ(im.without_unit[0], c.first_inside_row == 0 ? 7 : 0) << "rows outside the surface read 0";
  }
  // Under a dialog's port no images are taken.
  game_.set16(gg::g_currentDialogPort.base(), 0x10);
  UnitSquareImages im{};
  im.valid = 9;
  EXPECT_EQ(pmap_unit_square_images(0, 0, &im), 0);
  EXPECT_EQ(im.valid, 0);
  game_.set16(gg::g_currentDialogPort.base(), 0);
  game_.set16(gg::g_autoFlushToWindow.base(), 0);
  EXPECT_EQ(pmap_unit_square_images(0, 0, &im), 0);
}

}  // namespace
