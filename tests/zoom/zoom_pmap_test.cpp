// The map-surface provider over the recorder's bitmap cache and the fake game: which targets are
// map surfaces, the install and its rules, the rules' tests, the unexplained line, following
// another instance, and the native redraw of the game's watched map drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "formats/dos/dosfmt_data.h"
#include "game/game_globals.h"
#include "host/host_pinned.h"
#include "machine/vm.h"
#include "support/dos_edition.h"
#include "support/dos_engine_recorder.h"
#include "support/game_rules.h"
#include "support/host_double.h"
#include "support/zoom_fresh_state.h"
#include "support/zoom_layer_game.h"
#include "zoom/dos/zoom_dos_hooks.h"
#include "zoom/dos/zoom_dos_overlay.h"
#include "zoom/layer/zoom_layer.h"
#include "zoom/layer/zoom_layout.h"
#include "zoom/dos/zoom_dos_view.h"
#include "zoom/dos/zoom_pmap.h"
#include "zoom/zoom_state.h"

namespace {

// The first two are bitmap handles, the third a window's. 0x0042 is the 66 in the recorder's
// "remove 66 2" lines.
constexpr uint16_t kPmapTestMap = 0x0155, kPmapTestOther = 0x0166, kPmapTestWindow = 0x0042;
constexpr uint16_t kPmapTestMapDc = 0x0301, kPmapTestOtherDc = 0x0302, kPmapTestGrafDc = 0x0303;

// These three stand outside the fixture because the lambdas SetUp installs capture nothing and can
// reach only such state. SetUp must therefore reset them, or one test's values would leak into the
// next.
std::map<uint16_t, uint16_t> pmap_test_selected;  // device context -> selected bitmap
std::vector<std::string> pmap_test_lines;
int32_t pmap_test_current = 0;

// Sets up the smallest game in which the provider can be installed: two offscreen ports with their
// bitmaps selected, a map window and a 1:1 scale. Derived fixtures call this SetUp and then add
// surfaces, art or drawing routines.
class ZoomPmap : public ZoomFreshState, public ::testing::Test {
 protected:
  void SetUp() override {
    // The null routines are ones these plain tests have no use for; ZoomPmapExplain fills them in.
    // global_info answers 0, so no global block is found until that fixture replaces it.
    pmap_game() = PmapGame{
        .dc_bitmap =
            [](uint16_t dc) { return pmap_test_selected.count(dc) != 0 ? pmap_test_selected[dc] : uint16_t(0); },
        .virtual_time = [] { return uint64_t{1234}; },
        .global_info = [](uint16_t, uint32_t*, uint32_t*) { return int32_t{0}; },
        .dc_palette = nullptr,
        .read_block = nullptr,
        .black_index = nullptr,
        .brush_fill = nullptr};
    pmap_test_selected = {{kPmapTestMapDc, kPmapTestMap}, {kPmapTestOtherDc, kPmapTestOther}};
    pmap_test_lines.clear();
    pmap_test_current = 0;
    dos_routines.mux_current_index = [] { return pmap_test_current; };
    dos_routines.mux_set_current = [](int32_t n) { pmap_test_current = n; };
    dos_routines.mux_set_map_source = [](const DosMapSource*) {};
    dos_routines.mux_set_draw_hook = [](decltype(&zoom_hook_paint_unit_drawn)) {};
    const FarPtr map_port = gg::g_mapOffscreenPort.base(), other_port = gg::g_offscreenPort.base();
    // A port keeps its device context at byte 24 and its bitmap at byte 26. Both are set because a
    // bitmap counts as a map surface only while that context has it selected.
    game_.set16(map_port + 24, kPmapTestMapDc);
    game_.set16(map_port + 26, kPmapTestMap);
    game_.set16(other_port + 24, kPmapTestOtherDc);
    game_.set16(other_port + 26, kPmapTestOther);
    game_.set16(gg::g_mapWindowPort.base(), kPmapTestWindow);
    // The tile rule refuses other scales, so 1:1 is the starting point.
    game_.set16(gg::g_tileScaleNum.base(), 1);
    game_.set16(gg::g_tileScaleDen.base(), 1);
    // The install comes last, when the routines and globals above are in place. 0 installs without
    // the mirror, so only variant 0 can be made.
    ASSERT_EQ(pmap_install(0), 0);
  }
  static void log(void*, const char* line) { pmap_test_lines.emplace_back(line); }
  // Puts the arguments in the fake game first, because the event made afterwards carries no values
  // of its own here. The 1 marks the call's entry; an exit is made with 2.
  CallEvent call(uint16_t hook, std::vector<uint16_t> args) {
    game_.args = std::move(args);
    return game_.call(hook, 1);
  }
  const DosProbeRule& rule(uint16_t hook) {
    for (const DosProbeRule& r : recorder_.rules)
      if (r.code == hook) return r;
    // Static, so the returned reference stays valid after the function ends. A hook without a rule
    // gets this zeroed record.
    static const DosProbeRule none{};
    return none;
  }

  ZoomLayerGame game_;
  DosEngineRecorder recorder_;
};

// Kind 1 is a bitmap and kind 2 a window. The map's own bitmap gives code 1, the other offscreen
// bitmap 2 and the map window 3; 0 means the target is no map surface.
TEST_F(ZoomPmap, TheThreeMapTargetsAreRecognisedByKindHandleAndSelection) {
  EXPECT_EQ(pmap_surface_code_of(1, kPmapTestMap), 1);
  EXPECT_EQ(pmap_surface_code_of(1, kPmapTestOther), 2);
  EXPECT_EQ(pmap_surface_code_of(2, kPmapTestWindow), 3);
  EXPECT_EQ(pmap_surface_code_of(2, kPmapTestMap), 0) << "a window of the bitmap's handle";
  EXPECT_EQ(pmap_surface_code_of(1, kPmapTestWindow), 0);
  EXPECT_EQ(pmap_surface_code_of(1, 0x0777), 0);
  // Both the game's window and the id asked for are now 0. They are equal, so comparing them is
  // not enough and 0 has to be refused by itself.
  game_.set16(gg::g_mapWindowPort.base(), 0);
  EXPECT_EQ(pmap_surface_code_of(2, 0), 0) << "an id of 0 is never a map surface";
  // The map's bitmap no longer selected in its port's device context.
  pmap_test_selected[kPmapTestMapDc] = 0x0999;
  EXPECT_EQ(pmap_surface_code_of(1, kPmapTestMap), 0);
}

TEST_F(ZoomPmap, AMapSurfaceIsMadeAtLeastOnePixelAndCarriesItsCode) {
  // Kind, handle, variant, width, height. The width of 0 is raised to 1 and counted as unsized,
  // while the height of 12 is kept.
  DosSurface* s = recorder_.make(1, kPmapTestMap, 0, 0, 12);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->width, 1);
  EXPECT_EQ(s->height, 12);
  EXPECT_EQ(pmap_counters().unsized, 1u);
  DosBitmapClaim claim{};
  void* data = nullptr;
  // The provider is called directly to see the claim it fills in. Both sizes are above 0, so the
  // unsized counter must stay at 1.
  EXPECT_EQ(pmap_provider_make(2, kPmapTestWindow, 640, 400, 0, &claim, &data, nullptr), 1);
  EXPECT_EQ(claim.units, 2) << "the game's own pixels";
  EXPECT_EQ(claim.width, 640);
  EXPECT_EQ(pmap_counters().unsized, 1u);
  // A bitmap that is no map surface is declined with 0, which leaves it to other providers.
  EXPECT_EQ(pmap_provider_make(1, 0x0777, 10, 10, 0, &claim, &data, nullptr), 0);
  const auto* ops = dos_routines.current_ops();
  EXPECT_EQ(pmap_entry_code(ops->bitmap_find(ops->engine, 1, kPmapTestMap, 0)), 1);
  EXPECT_EQ(recorder_.make(1, kPmapTestMap, 1, 8, 8), nullptr) << "no mirror variant without the mirror checks";
  // An entry of another provider has no code.
  recorder_.picture(0x81000777, 4, 4);
  EXPECT_EQ(pmap_entry_code(ops->bitmap_find(ops->engine, 1, 0x0777, 0)), 0);
}

// The number after "add pmap" is a bit mask of variants: 1 is variant 0 alone, 3 is variants 0 and
// 1. The rules name both variants from the start, so adding the mirror later needs no new rules.
TEST_F(ZoomPmap, InstallHandsSixRulesAndTheMirrorAddsVariantOne) {
  EXPECT_EQ(recorder_.cache_calls, (std::vector<std::string>{"rules pmap 6", "add pmap 1"}));
  ASSERT_EQ(recorder_.rules.size(), 6u);
  // The first four are followed: each has a resolve routine that finds the surface it draws on.
  // The last two only mark that a call is running, so they need none.
  const uint16_t hooks[6] = {124, 125, 126, 221, 185, 36};
  for (int32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(recorder_.rules[i].code, hooks[i]);
    EXPECT_EQ(recorder_.rules[i].flags, i < 4 ? kDosRuleFollow : kDosRuleMark);
    EXPECT_EQ(recorder_.rules[i].variants, 3);
    EXPECT_EQ(recorder_.rules[i].resolve != nullptr, i < 4);
  }
  EXPECT_NE(recorder_.rules[0].end, nullptr) << "DrawMapTile's exit";
  // A value that no install would produce, to tell kept counters from cleared ones: the install
  // with the mirror keeps the 3, the one without sets it to 0.
  pmap_counters().squares = 3;
  recorder_.cache_calls.clear();
  EXPECT_EQ(pmap_install(1), 0);
  EXPECT_EQ(recorder_.cache_calls, (std::vector<std::string>{"add pmap 3"})) << "rules kept";
  EXPECT_EQ(pmap_counters().squares, 3u) << "counters kept";
  EXPECT_EQ(pmap_install(0), 0);
  EXPECT_EQ(pmap_counters().squares, 0u);
  recorder_.refuse_rules = 1;
  EXPECT_EQ(pmap_install(0), -1);
  // An install with the mirror hands no rules, as the calls above show, so here only the refusing
  // provider can make it fail.
  recorder_.refuse_rules = 0, recorder_.refuse_provider = 1;
  EXPECT_EQ(pmap_install(1), -1);
}

// Each refused case stands beside an accepted one that differs in a single value, so the limits
// are exact: row 49 passes and 50 does not, x 200 passes and 199 does not, y 8 passes and 7 does
// not.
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
    // A far pointer is stored low word first. The dialog pointer 0x12340000 has a low word of 0,
    // so a test of that half alone would miss the dialog.
    game_.set16(gg::g_currentDialogPort.base(), static_cast<int32_t>(c.dialog & 0xFFFF));
    game_.set16(gg::g_currentDialogPort.base() + 2, static_cast<int32_t>(c.dialog >> 16));
    uint8_t kind = 0;
    uint16_t id = 0;
    const CallEvent e = call(c.hook, c.args);
    EXPECT_EQ(rule(c.hook).resolve(&e, &kind, &id, nullptr), c.passes) << c.what;
    if (c.passes != 0) {
      // Kind and handle are packed into one number so that one comparison covers both: 1 * 0x10000
      // + 0x0155 = 0x10155.
      EXPECT_EQ(kind * 0x10000 + id, 0x10000 + kPmapTestMap) << c.what;
    }
  }
  // DrawMapTile draws into another port than the map's.
  game_.set16(gg::g_tileScaleNum.base(), 1);
  // The tile below has a valid row and a 1:1 scale, so the port is the only reason left to refuse
  // it.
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
  // The drawing port keeps its device context at byte 2. Nothing is selected in that context yet,
  // so the rule still refuses; selecting the map's bitmap two lines on is what turns the answer.
  game_.set16(graf + 2, kPmapTestGrafDc);
  EXPECT_EQ(rule(221).resolve(&e, &kind, &id, nullptr), 0);
  pmap_test_selected[kPmapTestGrafDc] = kPmapTestMap;
  EXPECT_EQ(rule(221).resolve(&e, &kind, &id, nullptr), 1);
  EXPECT_EQ(id, kPmapTestMap);
}

TEST_F(ZoomPmap, TheUnexplainedLineNamesTheLastCallAndStopsAfterTwoThousand) {
  // Without a log routine the line is dropped, and it does not come out later when a routine is
  // set.
  pmap_log_unexplained("dos-draw", 1, 1, 0, 0, 8, 8);
  EXPECT_TRUE(pmap_test_lines.empty()) << "no log routine";
  zoom_set_unexplained_log(&ZoomPmap::log, nullptr);
  pmap_log_unexplained("dos-draw", 1, 1, 0, 2, 8, 9);
  ASSERT_EQ(pmap_test_lines.size(), 1u);
  EXPECT_EQ(pmap_test_lines[0], "unexplained dos-draw virtual_us 1234 surface P op 1 rect 0 2 8 9 after - enter");
  // The provider remembers the last hooked call and whether it was entered or left. Until now
  // there was none, which the first line shows as "-".
  CallEvent exit = game_.call(124, 2);
  pmap_on_call(exit);
  pmap_log_unexplained("copy", 3, 7, -1, 0, 1, 1);
  EXPECT_EQ(pmap_test_lines[1], "unexplained copy virtual_us 1234 surface Wn op 7 rect -1 0 1 1 after DrawMapTile exit");
  // Two lines are already written, so 1,998 of these come through and the last two are dropped.
  for (int32_t i = 0; i < 2000; ++i) pmap_log_unexplained("tile", 2, 0, 0, 0, 32, 32);
  EXPECT_EQ(pmap_test_lines.size(), 2000u) << "the 2,001st line is dropped";
  // Setting the routine starts the count of lines anew, even when it is the same routine.
  zoom_set_unexplained_log(&ZoomPmap::log, nullptr);
  pmap_log_unexplained("tile", 2, 0, 0, 0, 32, 32);
  EXPECT_EQ(pmap_test_lines.size(), 2001u) << "a new routine writes again";
  EXPECT_EQ(pmap_test_lines.back().substr(0, 40), "unexplained tile virtual_us 1234 surface");
}

TEST_F(ZoomPmap, FollowingAnotherInstanceMovesTheProviderAndFollowingTheSameDoesNothing) {
  // An active overlay is put in by hand, so the test can see that following the same instance
  // leaves it and following another takes it away.
  zoom_dos_overlay_record() = ZoomDosOverlayRecord{1, kPmapTestWindow, 8, 8};
  recorder_.cache_calls.clear();
  pmap_follow_instance(0);
  EXPECT_TRUE(recorder_.cache_calls.empty());
  EXPECT_TRUE(recorder_.overlay_removes.empty());
  EXPECT_EQ(recorder_.dirtied.size(), 0u) << "not even a repaint";
  // There must be a DOS-art surface, or the repaint after the switch would have nothing to mark.
  recorder_.make(1, kPmapTestMap, 0, 64, 32);
  // The provider leaves the old instance before rules and provider go to the new one, and the
  // overlay is removed as well. The rules are handed over again in full, unlike in an install that
  // only adds the mirror.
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
  // The order matters: dos_data_open reads through the pinned table, so that table is installed
  // first, and the map surface can be made only after the base SetUp has installed the provider.
  void SetUp() override {
    source_.pinned_table = pinned_table_for(&source_.edition, nullptr);
    pinned_install(source_.pinned_table.rows.data(), static_cast<uint32_t>(source_.pinned_table.rows.size()));
    ASSERT_EQ(dos_data_open(), 0) << dos_data_error_text();
    // Unit sprites start at 64 with 32 to a nation, as the tests below show with 64 for nation 0
    // and 128 for nation 2, so 320 pictures reach the end of nation 7.
    for (int32_t i = 0; i < 320; ++i) recorder_.sheet_picture(10, i, 16, 16);
    ZoomPmap::SetUp();
    // 96 x 64 pixels is three squares across and two down.
    map_ = recorder_.make(1, kPmapTestMap, 0, 96, 64);
    ASSERT_NE(map_, nullptr);
    entry_ = dos_routines.current_ops()->bitmap_find(nullptr, 1, kPmapTestMap, 0);
  }
  void TearDown() override { dos_data_close(); }
  // The client area is four 16-bit words in a row: left, top, right, bottom. A unit whose square
  // lies outside it is not drawn.
  void bounds(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const int32_t b[4] = {left, top, right, bottom};
    for (int32_t i = 0; i < 4; ++i) game_.set16(gg::g_mapClientBounds.base() + 2 * i, b[i]);
  }
  // Keeps only the picture draws from the recorder's calls. Each reads sheet.picture and then the
  // position in DOS pixels, which is half the surface position.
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
  // Nation 0, unit 0, x, y. The smallest position the rule accepts, (200, 8), comes out at the
  // surface's (0, 0).
  CallEvent e = call(126, {0, 0, 200, 8});
  pmap_draw_unit_at(&e, entry_, 0, nullptr);
  EXPECT_EQ(pmap_counters().dos_unit_draws, 1u);
  // DOS art sits on whole DOS pixels: a surface pixel is half of one.
  EXPECT_EQ(pictures(), (std::vector<std::string>{"pic 10.64 0,0"})) << "DrawUnitAt at (200, 8)";

  // DrawUnit folds the column: view left 1 shows column 0 at screen column 79 (scrolled to 32).
  bounds(0, 0, 96, 64);
  // Column 0 less the view's 1 is -1, folded by 80 to 79. 79 * 32 = 2528, less the 2496 pixels
  // scrolled, leaves x 32, or 16 in DOS pixels. The shadow is one DOS pixel further right and
  // down.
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
  // Nations run from 0 to 7; 8 must be turned away before it is used as an index.
  e = call(125, {8, 0});
  pmap_draw_unit(&e, entry_, 0, nullptr);
  EXPECT_EQ(pmap_counters().dos_unit_draws, 2u) << "nation 8";
}

TEST_F(ZoomPmapRedraw, ASquareIsCountedAndMarkedOnEachVariant) {
  // Square (0, 0) drawn at x 32, y 0. The same entry is passed both times: the variant argument
  // alone decides whether the DOS counter or the mirror's goes up.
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
  // The images are taken only while this flag is set; the last check clears it and gets 0.
  game_.set16(gg::g_autoFlushToWindow.base(), 1);
  bounds(0, 0, 96, 64);
  // The surface is filled with 7 so that a row read from inside it differs from the 0 given for a
  // row outside.
  for (int32_t i = 0; i < 96 * 64; ++i) map_->pixels[i] = 7;
  struct Case {
    int32_t scroll_y, y, first_inside_row;
  };
  // A unit 16 rows above the top, and one whose square reaches 2 rows below the bottom.
  for (const Case c : {Case{16, -16, 16}, Case{-34, 34, 0}}) {
    // Scrolling down by 16 puts row 0 at y -16, so its first 16 rows lie above the surface and the
    // first image byte is 0. Scrolling by -34 puts it at 34; the square ends at 66, two rows past
    // the surface's 64, but its first row is inside and reads 7.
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
  // A value the call would not leave behind by itself, to show that a refusal clears the field and
  // does not just return.
  im.valid = 9;
  EXPECT_EQ(pmap_unit_square_images(0, 0, &im), 0);
  EXPECT_EQ(im.valid, 0);
  game_.set16(gg::g_currentDialogPort.base(), 0);
  game_.set16(gg::g_autoFlushToWindow.base(), 0);
  EXPECT_EQ(pmap_unit_square_images(0, 0, &im), 0);
}

// The repaint after another instance is followed, over a small game world in the machine: the
// viewer's known squares in DOS art, with their units; every other square black, as the game's own
// map redraw leaves it; the city screen's map knows every square.
TEST_F(ZoomPmapRedraw, TheWholeRepaintBlacksOutTheSquaresTheViewerDoesNotKnow) {
  HostDouble host;
  vm_reset();
  // The global writes below go into this data segment of 64 KB, so it has to exist before the
  // first of them.
  ASSERT_EQ(vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, 0x10000), 0);
  {
    // The inner block ends the life of these rules before the last vm_reset takes the machine's
    // memory away.
    GameRules rules;
    for (const GameGlobal* g : {&gg::g_tileVisibility, &gg::g_mapViewerQorMask, &gg::g_cityScreenMapMode})
      rules.claim(*g);
    rules.install();
    // The table is laid out by column, 50 rows to each: square (1, 0) gets bit 2 and square (2, 1)
    // gets bit 4. Counted as x + 3y these are squares 1 and 5, so mask 2 shows 1, mask 4 shows 5
    // and mask 6 shows both.
    gg_write8(gg::g_tileVisibility, 1 * 50 + 0, 2);
    gg_write8(gg::g_tileVisibility, 2 * 50 + 1, 4);
    gg_write16(gg::g_mapViewerQorMask, 0, 2);
    game_.set_view(0, 0, 0, 0, 3, 2);
    struct Case {
      uint16_t mask, city_map;
      std::vector<int32_t> known;  // the squares in DOS art, by index x + 3y
    };
    for (const Case& c : {Case{2, 0, {1}}, Case{4, 0, {5}}, Case{6, 0, {1, 5}}, Case{0, 0, {}},
                          Case{0, 1, {0, 1, 2, 3, 4, 5}}}) {
      gg_write16(gg::g_mapViewerQorMask, 0, c.mask);
      gg_write16(gg::g_cityScreenMapMode, 0, c.city_map);
      // Filled with 7, so a square the repaint leaves alone is neither black nor counted as drawn.
      std::memset(map_->pixels, 7, static_cast<size_t>(map_->pitch) * map_->height);
      zoom_dos_paint_counters() = PaintCounters{};
      pmap_rebuild_dos();
      EXPECT_EQ(zoom_dos_paint_counters().dos_drawn_squares, c.known.size()) << c.mask << " " << c.city_map;
      for (int32_t square = 0; square < 6; ++square) {
        const bool known = std::find(c.known.begin(), c.known.end(), square) != c.known.end();
        int32_t black = 0;
        for (int32_t y = 0; y < 32; ++y)
          for (int32_t x = 0; x < 32; ++x)
            black += map_->pixels[(32 * (square / 3) + y) * map_->pitch + 32 * (square % 3) + x] == 0 ? 1 : 0;
        // A known square must have no black pixel at all and an unknown one all 1,024, so a
        // half-painted square fails either way.
        EXPECT_EQ(black, known ? 0 : 32 * 32) << "square " << square << ", mask " << c.mask << " " << c.city_map;
      }
    }
    // Rows off the map are black too: above the first row, scrolled half a square up,
    gg_write16(gg::g_mapViewerQorMask, 0, 2);
    // The city screen's map knows every square, so black found below can come only from rows that
    // are off the map.
    gg_write16(gg::g_cityScreenMapMode, 0, 1);
    // The top row is -1 and half of it is scrolled away, so its lower 16 pixels fill y 0..15 and
    // row 0 starts at y 16.
    game_.set_view(0, 0, -1, 16, 3, 2);
    std::memset(map_->pixels, 7, static_cast<size_t>(map_->pitch) * map_->height);
    pmap_rebuild_dos();
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 96; ++x) ASSERT_EQ(map_->pixels[y * map_->pitch + x], 0) << x << "," << y;
    // and below the last row.
    game_.set_view(0, 0, 49, 0, 3, 2);
    std::memset(map_->pixels, 7, static_cast<size_t>(map_->pitch) * map_->height);
    pmap_rebuild_dos();
    for (int32_t y = 32; y < 64; ++y)
      for (int32_t x = 0; x < 96; ++x) ASSERT_EQ(map_->pixels[y * map_->pitch + x], 0) << x << "," << y;
  }
  vm_reset();
}

// Explaining plain drawing: brushes 1 (black) and 2 (red); tiles are global blocks of the fake game.
std::map<uint16_t, std::vector<uint8_t>> pmap_test_blocks;

// Adds the mirror, variant 1, beside the DOS-art surface, and the routines that read tiles,
// brushes and palettes. Tests call the provider's draw and blit routines through desc() and look
// at the pixels, the counters and the logged lines.
class ZoomPmapExplain : public ZoomPmapRedraw {
 protected:
  void SetUp() override {
    ZoomPmapRedraw::SetUp();
    pmap_game().black_index = [](uint16_t) { return uint8_t{0}; };
    // Writes an 8 x 8 pattern, 64 bytes of one colour: 0 for brush 1 and 4 for every other brush.
    pmap_game().brush_fill = [](uint8_t* p, uint16_t brush, uint16_t, uint32_t, uint32_t) {
      std::memset(p, brush == 1 ? 0 : 4, 64);
      return int32_t{1};
    };
    pmap_game().dc_palette = [](uint16_t) { return uint16_t{0}; };
    // The address is the handle in the high word and 0 in the low one, so read_block can get the
    // handle back with a shift of 16. An unknown handle answers 0, as a freed block would.
    pmap_game().global_info = [](uint16_t h, uint32_t* address, uint32_t* size) {
      auto it = pmap_test_blocks.find(h);
      if (it == pmap_test_blocks.end()) return int32_t{0};
      *address = uint32_t{h} << 16;
      *size = static_cast<uint32_t>(it->second.size());
      return int32_t{1};
    };
    // Gives at most the bytes the block has and returns how many. The low word of the address is
    // not looked at, so a read starts at the beginning of the block.
    pmap_game().read_block = [](FarPtr a, uint8_t* out, uint32_t n) {
      const std::vector<uint8_t>& b = pmap_test_blocks[static_cast<uint16_t>(a >> 16)];
      const uint32_t got = n < b.size() ? n : static_cast<uint32_t>(b.size());
      std::memcpy(out, b.data(), got);
      return got;
    };
    pmap_test_blocks.clear();
    zoom_set_unexplained_log(&ZoomPmap::log, nullptr);
    // The base SetUp installed variant 0 only. The mirror must be added before the next line,
    // which would otherwise get no surface.
    ASSERT_EQ(pmap_install(1), 0);
    mirror_ = recorder_.make(1, kPmapTestMap, 1, 96, 64);
    ASSERT_NE(mirror_, nullptr);
    mirror_entry_ = dos_routines.current_ops()->bitmap_find(nullptr, 1, kPmapTestMap, 1);
  }
  // Builds a record on the map's bitmap whose drawn rectangle and first four arguments agree. The
  // raster operation is a plain copy unless the test changes it.
  DrawRecord record(uint16_t kind, Rect r) {
    DrawRecord d{};
    d.kind = kind;
    d.bitmap = kPmapTestMap;
    d.drawn = W16Rect{int16_t(r.x0), int16_t(r.y0), int16_t(r.x1), int16_t(r.y1)};
    d.args[0] = int16_t(r.x0), d.args[1] = int16_t(r.y0), d.args[2] = int16_t(r.x1), d.args[3] = int16_t(r.y1);
    d.rop_or_colour = 0xCC0020;
    return d;
  }
  // A DrawTile call on the map's offscreen port.
  CallEvent tile(uint16_t handle, int32_t x, int32_t y, int32_t transparent) {
    const FarPtr port = gg::g_mapOffscreenPort.base();
    return call(167, {handle, uint16_t(port & 0xFFFF), uint16_t(port >> 16), uint16_t(x), uint16_t(y),
                      uint16_t(transparent)});
  }
  // A tile block is width and height as two low-byte-first words, then one byte for each pixel.
  // resize fills only the bytes it adds, so the four header bytes stay as written.
  static std::vector<uint8_t> tile_block(int32_t w, int32_t h, uint8_t fill) {
    std::vector<uint8_t> b{uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8)};
    b.resize(4 + size_t(w) * h, fill);
    return b;
  }
  const DosBitmapProviderDesc& desc() { return recorder_.providers["pmap"]; }

  DosSurface* mirror_ = nullptr;
  DosBitmapEntry* mirror_entry_ = nullptr;
};

TEST_F(ZoomPmapExplain, FillsAndCopiesAreExplainedOrLeftToTheReplay) {
  for (int32_t i = 0; i < 96 * 64; ++i) map_->pixels[i] = 9;
  // The right and bottom edges are not painted: (2, 3) turns black, while (6, 3) and (2, 5) keep
  // their 9.
  DrawRecord black = record(kDrawFillRect, Rect{2, 3, 6, 5});
  black.brush = 1;
  // An answer of 1 says the provider has carried the draw out itself; 0 leaves it to the replay.
  EXPECT_EQ(desc().draw(entry_, &black, nullptr), 1);
  EXPECT_EQ(map_->pixels[3 * 96 + 2], 0);
  EXPECT_EQ(map_->pixels[3 * 96 + 6], 9);
  EXPECT_EQ(map_->pixels[5 * 96 + 2], 9);
  EXPECT_EQ(pmap_counters().dos_fills, 1u);
  DrawRecord red = black;
  red.brush = 2;
  EXPECT_EQ(desc().draw(entry_, &red, nullptr), 0);
  ASSERT_EQ(pmap_test_lines.size(), 1u);
  EXPECT_EQ(pmap_test_lines[0].substr(0, 20), "unexplained dos-draw");
  EXPECT_EQ(pmap_counters().dos_unexplained, 1u);
  // Left and right are both 4, so there is nothing to paint. That counts as explained, though no
  // pixel changes.
  DrawRecord nothing = record(kDrawFillRect, Rect{4, 4, 4, 9});
  EXPECT_EQ(desc().draw(entry_, &nothing, nullptr), 1);
  EXPECT_EQ(pmap_counters().dos_nothing, 1u);

  // On the mirror: a plain copy from a map surface is carried out; another raster operation is not.
  DrawRecord inverted = record(kDrawBitBlt, Rect{0, 0, 8, 8});
  // An inverting copy needs the old destination pixels as well, so it is not one of the plain
  // copies the mirror carries out.
  inverted.rop_or_colour = 0x660046;
  EXPECT_EQ(desc().blit(mirror_entry_, mirror_entry_, &inverted, nullptr), 0);
  EXPECT_NE(pmap_test_lines.back().find("unexplained copy"), std::string::npos);
  EXPECT_EQ(pmap_counters().replays, 1u);
  // From one of the game's sprite bitmaps: its pixels are copied and the copy is still replayed.
  ZoomLayerGame::Bitmap& sprite = game_.add_bitmap(0x0AAA, 8, 8);
  sprite.pixels.assign(64, 5);
  DrawRecord from_sprite = record(kDrawBitBlt, Rect{10, 10, 18, 18});
  // Argument 5 names the source bitmap. The second parameter of blit is null because that bitmap
  // has no entry in the cache.
  from_sprite.args[5] = 0x0AAA;
  EXPECT_EQ(desc().blit(mirror_entry_, nullptr, &from_sprite, nullptr), 0);
  EXPECT_EQ(mirror_->pixels[10 * 96 + 10], 5) << "the sprite's (0, 0)";
  EXPECT_EQ(mirror_->pixels[17 * 96 + 17], 5);
  EXPECT_EQ(mirror_->pixels[18 * 96 + 18], 0);
  EXPECT_EQ(pmap_counters().copies, 0u);
  // From the map surface itself, a plain copy is explained.
  DrawRecord within = record(kDrawBitBlt, Rect{40, 0, 48, 8});
  // The source is the spot where the sprite's pixels were just put, which is why the copy brings a
  // 5. This step depends on the one before it.
  within.source_x = 10, within.source_y = 10;
  EXPECT_EQ(desc().blit(mirror_entry_, mirror_entry_, &within, nullptr), 1);
  EXPECT_EQ(mirror_->pixels[40], 5);
  EXPECT_EQ(pmap_counters().copies, 1u);
  EXPECT_EQ(pmap_counters().replays, 2u);
}

// What the mirror asks w16 to draw: each request kept with its text; a match answers the colour's
// low byte, a fill or frame paints its rectangle within the clip in 4 (brush 1: 0).
struct PmapTestGdi {
  // A copy of the request as it was asked. The letters are kept apart in text, since the request's
  // own pointer may not outlive the call.
  CoreGdiOp op;
  std::string text;
};
std::vector<PmapTestGdi> pmap_test_gdi;
// When not 0, a request is still recorded but then answered with -1 and draws nothing.
int32_t pmap_test_gdi_refuse = 0;

// Stands in for the drawing routine. It answers 1 when something lies inside the clip, 0 when
// nothing does and -1 when told to refuse. Colour matches are answered first and not kept, so the
// last recorded request is the draw itself.
int32_t pmap_test_gdi_draw(const CoreGdiSurface* s, CoreGdiOp* q) {
  if (q->op == kCoreGdiMatch) {
    q->result = static_cast<int32_t>(q->match_color & 0xFF);
    return 1;
  }
  pmap_test_gdi.push_back(PmapTestGdi{*q, std::string(reinterpret_cast<const char*>(q->text), q->text != nullptr ? q->text_length : 0)});
  if (pmap_test_gdi_refuse != 0) return -1;
  const int32_t x0 = std::max(q->rect.left, q->clip.left), x1 = std::min(q->rect.right, q->clip.right);
  const int32_t y0 = std::max(q->rect.top, q->clip.top), y1 = std::min(q->rect.bottom, q->clip.bottom);
  if (x0 >= x1 || y0 >= y1) return 0;
  if (q->op == kCoreGdiFill || q->op == kCoreGdiFrame)
    for (int32_t y = y0; y < y1; ++y) std::memset(s->pixels + y * s->stride + x0, q->brush == 1 ? 0 : 4, size_t(x1 - x0));
  q->drawn = Rect16{int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1)};
  return 1;
}

TEST_F(ZoomPmapExplain, FillsFramesAndTextsAreDrawnOnTheMirrorBeforeTheReplay) {
  pmap_game().gdi_draw = &pmap_test_gdi_draw;
  pmap_test_gdi.clear();
  pmap_test_gdi_refuse = 0;
  pmap_test_lines.clear();
  struct Case {
    const char* what;
    uint16_t kind, brush;
    int32_t answer, op;
  };
  // The fill reaches past the surface's right edge: the destination rectangle clips it.
  const Case cases[] = {
      {"black fill: explained", kDrawFillRect, 1, 1, kCoreGdiFill},
      {"red fill: drawn, then replayed", kDrawFillRect, 2, 0, kCoreGdiFill},
      {"frame: drawn, then replayed", kDrawFrameRect, 2, 0, kCoreGdiFrame},
  };
  // The rectangle runs from 90 to 100 on a surface 96 wide. The request keeps the full rectangle
  // and carries a clip that ends at 96, so brush and frame keep their true position while column
  // 95 is the last one written.
  for (const Case& c : cases) {
    std::memset(mirror_->pixels, 9, 96 * 64);
    recorder_.dirtied.clear();
    DrawRecord r = record(c.kind, Rect{90, 2, 100, 6});
    r.brush = c.brush;
    r.text_colour = 0x00112233, r.bk_colour = 0x00445566;
    EXPECT_EQ(desc().draw(mirror_entry_, &r, nullptr), c.answer) << c.what;
    ASSERT_FALSE(pmap_test_gdi.empty()) << c.what;
    const CoreGdiOp& q = pmap_test_gdi.back().op;
    EXPECT_EQ(q.op, c.op) << c.what;
    EXPECT_EQ(std::vector<int32_t>({q.rect.left, q.rect.right, q.clip.left, q.clip.right}),
              std::vector<int32_t>({90, 100, 90, 96}))
        << c.what;
    EXPECT_EQ(q.brush, c.brush);
    EXPECT_EQ(q.pattern_fg, 0x00112233u);
    EXPECT_EQ(q.pattern_bg, 0x00445566u);
    EXPECT_EQ(mirror_->pixels[2 * 96 + 95], c.brush == 1 ? 0 : 4) << c.what;
    ASSERT_EQ(recorder_.dirtied.size(), 1u) << c.what;
    EXPECT_EQ(recorder_.dirtied[0].x1, 96) << c.what;
  }
  EXPECT_EQ(pmap_counters().fills, 1u);
  // The red fill and the frame are drawn and still replayed; only the black fill is settled. Each
  // replay also writes a line, hence the two lines below.
  EXPECT_EQ(pmap_counters().replays, 2u);
  EXPECT_EQ(pmap_counters().clipped, 2u) << "the two fills reach outside";
  ASSERT_EQ(pmap_test_lines.size(), 2u);
  EXPECT_EQ(pmap_test_lines[0].substr(0, 16), "unexplained draw");

  // TextOut: the text read from the game, drawn at its reference point with the matched colours,
  // opaque in background mode 2; then replayed.
  pmap_test_blocks[0x0900] = {'R', 'o', 'm', 'e', '!'};
  DrawRecord t = record(kDrawTextOut, Rect{4, 4, 40, 14});
  t.args[4] = 5, t.args[5] = 6;
  // The far address is handle 0x0900 with offset 0. The count of 4 stops before the fifth byte, so
  // the exclamation mark must not appear.
  t.string = 0x09000000, t.count = 4;
  t.text_colour = 0x00000007, t.bk_colour = 0x00000003, t.bk_mode = 2;
  t.font = 0x0123, t.text_align = 24;
  EXPECT_EQ(desc().draw(mirror_entry_, &t, nullptr), 0);
  const PmapTestGdi& g = pmap_test_gdi.back();
  EXPECT_EQ(g.op.op, kCoreGdiText);
  EXPECT_EQ(g.text, "Rome");
  // Two values in one comparison: x 5 and y 6 give 506, and below that text colour 7 and
  // background 3 give 703.
  EXPECT_EQ(g.op.x1 * 100 + g.op.y1, 506);
  EXPECT_EQ(g.op.color * 100 + g.op.bk_index, 703);
  EXPECT_EQ(g.op.opaque, 1);
  EXPECT_EQ(g.op.font, 0x0123);
  EXPECT_EQ(g.op.align, 24);
  // DrawText with its format, transparent in mode 1.
  DrawRecord dt = t;
  dt.kind = kDrawText, dt.bk_mode = 1, dt.format = 0x25;
  EXPECT_EQ(desc().draw(mirror_entry_, &dt, nullptr), 0);
  EXPECT_EQ(pmap_test_gdi.back().op.op, kCoreGdiDrawText);
  EXPECT_EQ(pmap_test_gdi.back().op.format, 0x25);
  EXPECT_EQ(pmap_test_gdi.back().op.opaque, 0);
  EXPECT_EQ(pmap_counters().replays, 4u);
  // A refused draw is still a replay; a kind drawn no other way is only replayed.
  pmap_test_gdi_refuse = 1;
  EXPECT_EQ(desc().draw(mirror_entry_, &t, nullptr), 0);
  // LineTo must ask for no drawing, so the number of requests is noted first. The replays go from
  // 4 to 6: the refused text and this line.
  const size_t asked = pmap_test_gdi.size();
  DrawRecord line = record(kDrawLineTo, Rect{0, 0, 8, 8});
  EXPECT_EQ(desc().draw(mirror_entry_, &line, nullptr), 0);
  EXPECT_EQ(pmap_test_gdi.size(), asked);
  EXPECT_EQ(pmap_counters().replays, 6u);
}

TEST_F(ZoomPmapExplain, TilesOnTheMirrorKeepTheirTransparency) {
  struct Case {
    const char* what;
    int32_t width, sixteen, argument;
    uint8_t fill;
    uint8_t expect;
  };
  // Width, 16-colour flag, the call's transparency argument, the tile's colour and the pixel
  // expected. The mirror starts at 3, so a 3 means the tile's colour was left out.
  const Case cases[] = {
      {"odd width with 255: colour 255 left out", 31, 0, 255, 255, 3},
      {"even width with 255: written", 32, 0, 255, 255, 255},
      {"colour 7 transparent", 32, 0, 7, 7, 3},
      {"16 colours: 26 transparent, 7 written", 32, 1, 7, 7, 7},
      {"16 colours: 26 left out", 32, 1, 7, 26, 3},
  };
  for (const Case& c : cases) {
    std::memset(mirror_->pixels, 3, 96 * 64);
    game_.set16(gg::g_is16ColorDisplay.base(), c.sixteen);
    pmap_test_blocks[0x0777] = tile_block(c.width, 4, c.fill);
    pmap_on_call(tile(0x0777, 1, 1, c.argument));
    EXPECT_EQ(mirror_->pixels[1 * 96 + 1], c.expect) << c.what;
  }
  // All five tiles were drawn with no rule running. Each is counted and logged, even those that
  // left no pixel.
  EXPECT_EQ(pmap_counters().tiles_outside, 5u);
  EXPECT_EQ(pmap_counters().unexplained, 5u);
  // The copy of the tile just drawn is the game moving it: explained whatever its source.
  DrawRecord move = record(kDrawBitBlt, Rect{1, 1, 33, 5});
  move.rop_or_colour = 0x660046;
  EXPECT_EQ(desc().blit(mirror_entry_, nullptr, &move, nullptr), 1);
  EXPECT_EQ(desc().blit(mirror_entry_, nullptr, &move, nullptr), 0) << "the mark is used once";
}

TEST_F(ZoomPmapExplain, DosTilesTakeTheFightersSpriteAndRuleRedrawsAreNotLogged) {
  // The sprite table holds one 16-bit handle for each sprite, so entry 70 is 140 bytes in. A tile
  // with that handle is drawn as picture 70, at x 32 / 2 = 16.
  game_.set16(gg::g_mapSprites.base() + 2 * 70, 0x0444);
  pmap_test_lines.clear();
  pmap_on_call(tile(0x0444, 32, 0, 0));
  EXPECT_EQ(pictures().back(), "pic 10.70 16,0");
  EXPECT_EQ(pmap_counters().dos_tiles_outside, 1u);
  // A unit tile not among the map sprites: during a combat the fighter's (nation 2, unit 3: type 0).
  DosOverlayCall combat{};
  // The running combat call is found through the overlay of hook 36. Its arguments lie at this
  // address in the fake game: nation 2, then unit 3.
  combat.event.args = 0x14200100;
  game_.args_at[combat.event.args] = {2, 3};
  recorder_.overlay_calls[36] = combat;
  pmap_on_call(tile(0x0555, 0, 0, 0));
  EXPECT_EQ(pictures().back(), "pic 10.128 0,0") << "nation 2's type-0 sprite";
  EXPECT_EQ(pmap_counters().dos_tile_ctx, 1u);
  EXPECT_EQ(pmap_counters().dos_tiles, 1u);
  // With no combat running, the same handle can no longer be tied to a sprite, so it is counted as
  // unknown and logged.
  recorder_.overlay_calls.clear();
  const size_t lines = pmap_test_lines.size();
  pmap_on_call(tile(0x0555, 0, 0, 0));
  EXPECT_EQ(pmap_counters().dos_tile_unknown, 1u);
  EXPECT_EQ(pmap_test_lines.size(), lines + 1);
  EXPECT_NE(pmap_test_lines.back().find("unexplained dos-tile"), std::string::npos);

  // A bitmap write: logged on both variants, not while a rule redraws the DOS-art one.
  WindowEvent bits{};
  bits.kind = kCoreEventBitmap;
  bits.bitmap.bitmap = kPmapTestMap;
  bits.bitmap.action = kCoreBitmapChanged;
  pmap_test_lines.clear();
  pmap_on_window_event(bits);
  EXPECT_EQ(pmap_test_lines.size(), 2u);
  // The key is kind 1 in the high word and the bitmap's handle in the low one. With it set only
  // the mirror's line is added: 2 + 1 = 3.
  recorder_.overlay_bits[1 << 16 | kPmapTestMap] = 1;
  pmap_on_window_event(bits);
  EXPECT_EQ(pmap_test_lines.size(), 3u);
  EXPECT_NE(pmap_test_lines.back().find("unexplained bits"), std::string::npos);
  EXPECT_EQ(pmap_counters().dos_bits, 1u);
  EXPECT_EQ(pmap_counters().bits, 2u);
}

TEST_F(ZoomPmapRedraw, TheOverlayFollowsTheMapWindowAndItsRectangles) {
  game_.map_window(kPmapTestWindow, Rect{10, 20, 74, 84});
  zoom_map_window_read();
  recorder_.make(2, kPmapTestWindow, 0, 64, 64);
  zoom_dos_overlay_sync();
  ASSERT_EQ(recorder_.overlay_adds.size(), 1u);
  const DosOverlayItem& item = recorder_.overlay_adds[0];
  EXPECT_EQ(item.key, kPmapTestWindow);
  EXPECT_EQ(item.layer, 2);
  // x and y in one number: 10 * 1000 + 20 = 10020, the window's corner on the screen.
  EXPECT_EQ(item.x * 1000 + item.y, 10020);
  EXPECT_EQ(item.show_count, 1);
  zoom_dos_overlay_sync();
  EXPECT_EQ(recorder_.overlay_adds.size(), 1u) << "an unchanged window adds nothing";
  game_.map_window(kPmapTestWindow, Rect{11, 20, 75, 84});
  zoom_map_window_read();
  zoom_dos_overlay_sync();
  EXPECT_EQ(recorder_.overlay_adds.size(), 2u) << "a one-pixel move replaces the item";
  EXPECT_EQ(zoom_dos_paint_counters().dos_elem_sets, 2u);

  // 33 visible rectangles: no overlay, counted each frame.
  std::vector<Rect>& visible = game_.windows[kPmapTestWindow].visible;
  visible.clear();
  // Strips one pixel wide and high. The uncovered list gets the same 33, so both lists describe
  // one window.
  for (int32_t i = 0; i < 33; ++i) visible.push_back(Rect{11 + i, 20, 12 + i, 21});
  game_.windows[kPmapTestWindow].uncovered = visible;
  zoom_map_window_read();
  zoom_dos_overlay_sync();
  zoom_dos_overlay_sync();
  // The sync runs twice and counts the overflow twice, but the overlay is removed once: on the
  // second run it is already gone. The earlier move caused no removal, since the new item took the
  // old one's place.
  EXPECT_EQ(zoom_dos_paint_counters().dos_clip_over, 2u);
  EXPECT_EQ(recorder_.overlay_adds.size(), 2u);
  EXPECT_EQ(recorder_.overlay_removes, (std::vector<std::string>{"remove 66 2"}));
  EXPECT_EQ(zoom_dos_overlay_record().active, 0);
}

TEST_F(ZoomPmapRedraw, TheCompositionReadsTheLiveViewOnlyAtTheViewsSize) {
  game_.set_view(2, 5, 1, 3, 3, 2);  // the view's world origin (69, 35)
  // The port is made 6 x 3, and the live view below must have just this size to be used.
  game_.set_port(kPmapTestWindow, Rect{0, 0, 6, 3});
  zoom_view_update();
  EXPECT_EQ(zoom_dos_grid_ready(), 0) << "no live view";
  ASSERT_EQ(zoom_dos_view_alloc(6, 3), 1);
  EXPECT_EQ(zoom_dos_grid_ready(), 0) << "not filled yet";
  std::vector<uint8_t> back(6 * 3);
  // Each pixel holds its own index, 6 * y + x, so a value tells where it was read: (5, 2) gives 17
  // and (4, 1) gives 10.
  for (size_t i = 0; i < back.size(); ++i) back[i] = uint8_t(i);
  DosSurface s{};
  s.pixels = back.data(), s.width = 6, s.height = 3, s.pitch = 6, s.generation = 1;
  ZoomMapWindow request{};
  request.width = 6, request.height = 3;
  zoom_dos_view_fill(request, nullptr, &s);
  EXPECT_EQ(zoom_dos_grid_ready(), 1);
  EXPECT_EQ(zoom_grid_at(69, 35), 0);
  EXPECT_EQ(zoom_grid_at(69 + 5, 35 + 2), 17);
  EXPECT_EQ(zoom_grid_at(69 + 4, 35 + 1), 10);
  // One pixel wider than the live view. Its contents are still there, but the size no longer
  // agrees, so the grid is not ready.
  game_.set_port(kPmapTestWindow, Rect{0, 0, 7, 3});
  zoom_view_update();
  EXPECT_EQ(zoom_dos_grid_ready(), 0) << "the view grew";
  zoom_dos_view_free();
}

TEST_F(ZoomPmapRedraw, TheLiveViewGoesAtLevelZeroAndThePaletteConvertsOncePerChange) {
  ASSERT_EQ(zoom_dos_view_alloc(8, 8), 1);
  game_.map_window(kPmapTestWindow, Rect{10, 20, 74, 84});
  zoom_map_window_read();
  zoom_dos_refresh();
  EXPECT_EQ(zoom_dos_live_view().pixels, nullptr) << "level 0";

  zoom_dos_palette_clear();
  // Colour 5 has its red, green and blue at bytes 15, 16 and 17; they are packed with red highest,
  // as 0x123456.
  recorder_.palette_rgb[3 * 5] = 0x12, recorder_.palette_rgb[3 * 5 + 1] = 0x34, recorder_.palette_rgb[3 * 5 + 2] = 0x56;
  // The conversion count is a running total that other work may already have raised, so the test
  // compares against this starting value.
  const uint32_t before = zoom_dos_palette_conversions();
  uint32_t generation = 0;
  EXPECT_EQ(zoom_dos_palette(&generation)[5], 0x123456u);
  EXPECT_EQ(zoom_palette_for(kZoomArtDos)[5], 0x123456u) << "the layer draws DOS art in the engine's colours";
  zoom_dos_palette(&generation);
  EXPECT_EQ(generation, 1u);
  EXPECT_EQ(zoom_dos_palette_conversions(), before + 1) << "unchanged: converted once";
  // A new generation alone makes the palette convert again, although the colours are the same as
  // before.
  recorder_.palette_generation = 2;
  zoom_dos_palette(&generation);
  EXPECT_EQ(zoom_dos_palette_conversions(), before + 2);
}

}  // namespace
