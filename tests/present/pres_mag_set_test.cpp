// The magnifier set of a frame (its popup centred on the first popup and kept in the frame, the
// rectangles it holds, its masks), its wait for the zoom layer, its taking effect, and the
// full-resolution caches' due rule and tile compare.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "diag_support.h"
#include "pres_fixture.h"
#include "present/compose/pres_passes.h"
#include "present/compose/pres_runner.h"
#include "present/diag/speed_log.h"
#include "present/diag/speed_log_state.h"
#include "present/pres_mag_set.h"
#include "present/pres_verify.h"

namespace {

// The game's own screen presented at 1:1, in play.
int32_t msf_yes(void*) { return 1; }
uint8_t msf_game_screen(void*) { return 0; }
Surface g_msf_surface{640, 480, nullptr, {}};
Surface* msf_surface(void*) { return &g_msf_surface; }
constexpr PresentationOps kMsfOps{.name = "game",
                                  .follows_core_frames = msf_yes,
                                  .surface = msf_surface,
                                  .screen_kind = msf_game_screen,
                                  .in_gameplay = msf_yes,
                                  .shows_game_windows = 1};

// What the compositor's rectangle slots answer.
std::vector<Rect> g_msf_popups;
std::vector<Rect> g_msf_covers;
Rect g_msf_tools[2];
// What the zoom layer answers: its rectangle, bits and generation.
Rect g_msf_zoom{0, 0, 0, 0};
int32_t g_msf_zoom_bits = 0;
int32_t g_msf_generation = 0;

class PresMagSet : public PresFixture {
 protected:
  void SetUp() override {
    host_frame(640, 480);
    pres_ctl.registry[kKindWindows] = &kMsfOps;
    pres_ctl.active_kind = kKindWindows;
    pres_ctl.one_to_one = 1;
    pres_ctl.popup_scale = 2;
    pres_ctl.tool_scale = 1;
    pres_ctl.own_clock = 1;
    pres_view_setup_int(&pres_ctl.view, 640, 480, 640, 480, 0, 1);
    pres_ctl.layout_ready = 1;
    pres_mag_sets_clear();
    pres_mag.popup_redraw = Rect{0, 0, 0, 0};
    pres_mag.settle_start = 0;
    pres_mag.zoom_mark = 0;
    pres_mag.scale_changed = 0;
    pres_mag.snapshot = PresMagSnapshot{};
    g_msf_popups.clear();
    g_msf_covers.clear();
    g_msf_tools[0] = g_msf_tools[1] = Rect{0, 0, 0, 0};
    g_msf_zoom = Rect{0, 0, 0, 0};
    g_msf_zoom_bits = 0;
    g_msf_generation = 0;
    modern_routines.compose_popup_rects = [](int32_t, Rect* wins, int32_t nw, Rect* menus, int32_t nm, int32_t* m) {
      int32_t n = 0;
      for (const Rect& r : g_msf_popups) {
        if (n < nw) wins[n++] = r;
      }
      *m = 0;
      for (const Rect& r : g_msf_covers) {
        if (*m < nm) menus[(*m)++] = r;
      }
      return n;
    };
    modern_routines.compose_tool_rects = [](Rect* out) {
      out[0] = g_msf_tools[0];
      out[1] = g_msf_tools[1];
      return 2;
    };
    zoom_routines.layer_rect_for = [](Rect* out, int32_t* generation) {
      if (generation != nullptr) *generation = g_msf_generation;
      if (g_msf_zoom_bits == 0) return 0;
      if (out != nullptr) *out = g_msf_zoom;
      return g_msf_zoom_bits;
    };
  }
  void TearDown() override {
    pres_surface_free(&g_msf_surface);
    g_msf_surface = Surface{640, 480, nullptr, {}};
    pres_ctl.registry[kKindWindows] = &pres_windows_ops;
    pres_ctl.popup_scale = 1;
    pres_ctl.tool_scale = 1;
    pres_ctl.one_to_one = 0;
    pres_mag_sets_clear();
    pres_mag_caches_free();
  }
  // The set the current snapshot gives.
  static MagnifierSet computed() {
    pres_mag_snapshot(0);
    MagnifierSet s{};
    pres_mag_set_compute(&s);
    return s;
  }

  // The presented surface (as the advance's redraw finds it too) with one 200 x 100 popup over a filled host copy,
  // the last input 100 ms ago: every change is due.
  Surface& one_popup_due() {
    pres_surface_create(&g_msf_surface, 640, 480);
    g_msf_popups = {Rect{220, 190, 420, 290}};
    std::fill(pres_ctl.host_copy, pres_ctl.host_copy + 640 * 480, 0x00111111u);
    pres_mag_snapshot(0);
    at(5000000);
    pres_ctl.last_input_us = 4900000;
    return g_msf_surface;
  }

  // The popup at `shown` in force, then a pass begun while the popup is at `at_begin`.
  static void pass_begun(const Rect& shown, const Rect& at_begin) {
    const Rect none{0, 0, 0, 0};
    g_msf_popups = {shown};
    pres_mag_snapshot(0);
    pres_show(kPresentCoreFrame, &none, &g_msf_surface);
    ASSERT_TRUE(rect_is(pres_mag_set.popup_rects[0], shown));
    g_msf_popups = {at_begin};
    pres_pass = PresPass{};
    const Rect damage{0, 0, 640, 16};
    pres_pass_add_pending(&damage);
    ASSERT_GT(pres_pass_begin(&g_msf_surface), 0);
  }

  FakeCompositor comp_;
  FakeZoom zoom_;
};

Rect output(const Magnifier& m) { return Rect{m.mag_x0, m.mag_y0, m.mag_x1, m.mag_y1}; }

TEST_F(PresMagSet, APopupIsMagnifiedAboutItsCentreInsideTheFrame) {
  struct Case {
    const char* what;
    Rect popup;
    int32_t scale;
    int32_t factor;
    Rect out;
    int32_t seen;
  };
  const Case cases[] = {
      {"200 x 100 in the middle", {220, 190, 420, 290}, 2, 2, {120, 140, 520, 340}, 1},
      {"at the corner: kept in the frame", {500, 400, 600, 460}, 2, 2, {440, 360, 640, 480}, 1},
      {"scale 1 magnifies nothing", {220, 190, 420, 290}, 1, 1, {0, 0, 0, 0}, 0},
      {"too large to double: seen, not held", {0, 0, 400, 300}, 2, 1, {0, 0, 0, 0}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    pres_ctl.popup_scale = k.scale;
    g_msf_popups = {k.popup};
    const MagnifierSet s = computed();
    EXPECT_EQ(s.popup.factor, k.factor);
    if (k.factor > 1) {
      EXPECT_TRUE(rect_is(output(s.popup), k.out));
      EXPECT_EQ(s.popups_seen, 1);
      ASSERT_EQ(s.popup_rect_count, 1);
      EXPECT_TRUE(rect_is(s.popup_rects[0], k.popup));
    } else {
      EXPECT_EQ(s.popups_seen, k.seen);
      EXPECT_EQ(s.popup_rect_count, 0);
    }
  }
}

TEST_F(PresMagSet, ThirtyPopupsCountAllHoldTwentyFourAndTheFirstAnchors) {
  // The window layers give them (the snapshot of w16's windows holds 24).
  for (int32_t i = 0; i < 30; ++i) g_msf_popups.push_back(Rect{10 + i, 10 + i, 20 + i, 20 + i});
  // One cover over the magnified output, one far from it.
  g_msf_covers = {Rect{30, 30, 40, 40}, Rect{600, 400, 620, 420}};
  comp_.layers_on = 1;
  modern_routines.compose_layers_popup_rects = [](Rect* wins, int32_t nw, Rect* menus, int32_t nm, int32_t* m) {
    return modern_routines.compose_popup_rects(0, wins, nw, menus, nm, m);
  };
  MagnifierSet s{};
  pres_mag_set_compute(&s);
  EXPECT_EQ(s.popups_seen, 30);
  EXPECT_EQ(s.popup_rect_count, 24);
  EXPECT_TRUE(rect_is(s.popup_rects[23], Rect{33, 33, 43, 43}));
  ASSERT_EQ(s.popup.factor, 2);
  // The union (10, 10, 49, 49) about the first popup's centre (15, 15): 15 - 2 x 5 = 5.
  EXPECT_TRUE(rect_is(output(s.popup), Rect{5, 5, 83, 83}));
  pres_mag_snapshot(0);
  EXPECT_EQ(pres_mag.snapshot.popup_count, 0) << "no snapshot while the layers are on";
  ASSERT_EQ(s.mask_count, 1) << "only the cover over an output is a mask";
  EXPECT_TRUE(rect_is(s.masks[0], Rect{30, 30, 40, 40}));

  MagnifierSet other = s;
  EXPECT_EQ(pres_mag_set_differs(&s, &other), 0);
  other.popup_rects[23].x1 += 1;
  EXPECT_EQ(pres_mag_set_differs(&s, &other), 1) << "a popup rectangle differs";
  other = s;
  other.masks[0].y0 -= 1;
  EXPECT_EQ(pres_mag_set_differs(&s, &other), 1) << "a mask differs";
}

TEST_F(PresMagSet, AChangeOverTheZoomLayerWaitsAtMost300MsUnlessTheLayerMovedUnderANewPopupHoldingTheOld) {
  g_msf_popups = {Rect{220, 190, 420, 290}};
  const MagnifierSet first = computed();
  pres_mag_apply(&first);
  g_msf_popups = {Rect{200, 180, 440, 300}};  // holds the first
  const MagnifierSet grown = computed();
  g_msf_zoom = Rect{0, 0, 400, 400};

  // The zoom layer did not move (or has damage waiting): the change waits under the own clock.
  g_msf_zoom_bits = 1;
  at(1000000);
  EXPECT_EQ(pres_mag_settle(&grown), -1);
  at(1299999);
  EXPECT_EQ(pres_mag_settle(&grown), -1);
  at(1300000);
  EXPECT_EQ(pres_mag_settle(&grown), 0) << "waited 300 ms";

  // The layer moved, nothing waits in it, the new popup holds the old: at once.
  pres_mag.settle_start = 0;
  g_msf_generation = 7;
  g_msf_zoom_bits = 1 | 2;
  EXPECT_EQ(pres_mag_settle(&grown), 1);
  // A new popup that does not hold the old waits unless the layer was drawn at its generation.
  g_msf_popups = {Rect{230, 200, 400, 280}};
  const MagnifierSet shrunk = computed();
  EXPECT_EQ(pres_mag_settle(&shrunk), -1);
  g_msf_zoom_bits = 1 | 2 | 4;
  EXPECT_EQ(pres_mag_settle(&shrunk), 1);

  // Away from the zoom layer, or after a scale change, nothing waits.
  g_msf_zoom = Rect{600, 0, 640, 40};
  g_msf_zoom_bits = 1;
  EXPECT_EQ(pres_mag_settle(&shrunk), 0);
  g_msf_zoom = Rect{0, 0, 400, 400};
  pres_mag_mark_changed();
  EXPECT_EQ(pres_mag_settle(&shrunk), 0);
  // The same popup: no wait, and the zoom mark follows the layer.
  EXPECT_EQ(pres_mag_settle(&first), 0);
  EXPECT_EQ(pres_mag.zoom_mark, 7);
  EXPECT_EQ(pres_mag.scale_changed, 0);
}

TEST_F(PresMagSet, ApplyRedrawsOldAndNewOutputsAndKeepsAnUnchangedToolsCache) {
  pres_ctl.tool_scale = 2;
  g_msf_tools[0] = Rect{0, 0, 100, 60};
  g_msf_tools[1] = Rect{0, 300, 100, 360};
  g_msf_popups = {Rect{220, 190, 420, 290}};
  const MagnifierSet first = computed();
  ASSERT_EQ(first.tools.a.factor, 2);
  pres_mag_apply(&first);
  pres_mag.popup_redraw = Rect{0, 0, 0, 0};
  for (PresMagCache& c : pres_mag.caches) {
    ASSERT_EQ(pres_mag_cache_size(&c, 640, 480), 1);
    c.valid.store(1);
    c.pending = Rect{1, 1, 2, 2};
  }
  g_msf_popups = {Rect{240, 200, 400, 280}};
  g_msf_zoom_bits = 1;
  g_msf_generation = 3;
  const MagnifierSet next = computed();
  pres_mag_apply(&next);

  Rect both = output(first.popup);
  host_rect_union(&both, output(next.popup));
  host_rect_union(&both, output(first.tools.a));
  host_rect_union(&both, output(first.tools.b));
  EXPECT_TRUE(rect_is(pres_mag.popup_redraw, both));
  EXPECT_EQ(pres_mag.caches[kPresMagCachePopup].valid.load(), 0);
  EXPECT_TRUE(host_rect_empty(&pres_mag.caches[kPresMagCachePopup].pending));
  EXPECT_EQ(pres_mag.caches[kPresMagCacheToolA].valid.load(), 1) << "its magnifier stayed";
  EXPECT_EQ(pres_mag.caches[kPresMagCacheToolB].valid.load(), 1);
  EXPECT_EQ(pres_mag_set_differs(&pres_mag_set, &next), 0);
  EXPECT_EQ(pres_mag.zoom_mark, 3);
}

TEST_F(PresMagSet, AShowDrawsThePopupMagnifiedFromTheHostCopyAndPresentsWhatChanged) {
  g_msf_popups = {Rect{220, 190, 420, 290}};
  g_msf_covers = {Rect{130, 150, 140, 160}};  // a window over the magnified output
  uint32_t* copy = pres_ctl.host_copy;
  ASSERT_NE(copy, nullptr);
  std::fill(copy, copy + 640 * 480, 0x00111111u);
  copy[200 * 640 + 300] = 0x00FF0000;
  copy[155 * 640 + 135] = 0x0000FF00;
  pres_mag_snapshot(0);
  presents_.presents.clear();
  const Rect r{300, 200, 301, 201};
  pres_show(kPresentCoreFrame, &r, &g_msf_surface);
  ASSERT_EQ(pres_mag_set.popup.factor, 2) << "the show applied the set";
  // The output (120, 140, 520, 340) shows source (300, 200) as the 2 x 2 block at (280, 160).
  for (int32_t y : {160, 161})
    for (int32_t x : {280, 281}) EXPECT_EQ(host_[static_cast<size_t>(y) * 640 + x], 0x00FF0000u) << x << "," << y;
  EXPECT_EQ(host_[160 * 640 + 282], 0x00111111u);
  EXPECT_EQ(host_[155 * 640 + 135], 0x0000FF00u) << "the mask stays unmagnified";
  ASSERT_EQ(presents_.presents.size(), 1u);
  EXPECT_TRUE(rect_is(presents_.presents[0].rect, Rect{120, 140, 520, 340})) << "the new output whole";

  // Once in force, a change shows only where it lands magnified.
  copy[200 * 640 + 300] = 0x000000FF;
  pres_show(kPresentCoreFrame, &r, &g_msf_surface);
  ASSERT_EQ(presents_.presents.size(), 2u);
  EXPECT_TRUE(rect_is(presents_.presents[1].rect, Rect{280, 160, 282, 162}));
  EXPECT_EQ(host_[161 * 640 + 281], 0x000000FFu);

  // The popup closes: the old output is redrawn 1:1 and the set is off again.
  g_msf_popups.clear();
  pres_mag_snapshot(0);
  const Rect none{0, 0, 0, 0};
  pres_show(kPresentCoreFrame, &none, &g_msf_surface);
  EXPECT_EQ(pres_mag_set.popup.factor, 1);
  ASSERT_EQ(presents_.presents.size(), 3u);
  EXPECT_TRUE(rect_is(presents_.presents[2].rect, Rect{120, 140, 520, 340}));
  EXPECT_EQ(host_[161 * 640 + 281], 0x00111111u);

  // Both scales at 1 and nothing magnified: the advance's redraw shows nothing.
  pres_ctl.popup_scale = 1;
  pres_mag_redraw();
  EXPECT_EQ(presents_.presents.size(), 3u);

  // A change of host frame forgets the set and what was to be redrawn of it.
  pres_mag.popup_redraw = Rect{1, 2, 3, 4};
  pres_set_host_frame(nullptr, 0, 0);
  EXPECT_TRUE(host_rect_empty(&pres_mag.popup_redraw));
}

TEST_F(PresMagSet, ToolWindowsAreDrawnThroughTheirOwnMagnifiersAndTheRestOneToOne) {
  pres_ctl.popup_scale = 1;
  pres_ctl.tool_scale = 2;
  g_msf_tools[0] = Rect{0, 0, 100, 60};
  g_msf_tools[1] = Rect{0, 300, 100, 360};
  uint32_t* copy = pres_ctl.host_copy;
  std::fill(copy, copy + 640 * 480, 0x00111111u);
  copy[10 * 640 + 10] = 0x00FF0000;    // in the World Map window
  copy[310 * 640 + 10] = 0x0000FF00;   // in the Status window
  copy[450 * 640 + 600] = 0x000000FF;  // outside both
  pres_mag_snapshot(0);
  const Rect none{0, 0, 0, 0};
  pres_show(kPresentCoreFrame, &none, &g_msf_surface);
  const MagnifierSet& set = pres_mag_set;
  ASSERT_EQ(set.tools.a.factor, 2);
  ASSERT_EQ(set.tools.b.factor, 2);
  struct Probe {
    const Magnifier* m;
    Rect source;
    uint32_t colour;
  };
  for (const Probe& p : {Probe{&set.tools.a, {10, 10, 11, 11}, 0x00FF0000u},
                         Probe{&set.tools.b, {10, 310, 11, 311}, 0x0000FF00u}}) {
    Rect o{};
    pres_mag_rect_out(p.m, &p.source, &o);
    ASSERT_EQ(o.x1 - o.x0, 2);
    EXPECT_EQ(host_[static_cast<size_t>(o.y1 - 1) * 640 + (o.x1 - 1)], p.colour) << o.x0 << "," << o.y0;
  }
  // A change in the World Map window shows where its magnifier puts it.
  copy[20 * 640 + 30] = 0x00FFFF00;
  const Rect changed{30, 20, 31, 21};
  Rect o{};
  pres_mag_rect_out(&set.tools.a, &changed, &o);
  pres_show(kPresentCoreFrame, &changed, &g_msf_surface);
  EXPECT_EQ(host_[static_cast<size_t>(o.y0) * 640 + o.x0], 0x00FFFF00u);
  Rect shown = changed;
  host_rect_union(&shown, o);
  EXPECT_TRUE(rect_is(presents_.presents.back().rect, shown));
  const Rect far{600, 450, 601, 451};
  pres_show(kPresentCoreFrame, &far, &g_msf_surface);
  EXPECT_EQ(host_[450 * 640 + 600], 0x000000FFu) << "copied as it is";
  EXPECT_TRUE(rect_is(presents_.presents.back().rect, far));
}

// A pass's pixels are composed for the frame it began with, so the show that ends it brings that frame's set, not
// the newest one nor the one in force; a show while the pass still runs keeps the current set.
TEST_F(PresMagSet, TheShowThatEndsAPassAppliesTheSetItsBeginComputed) {
  const Rect a{220, 190, 420, 290}, b{100, 100, 200, 150}, c{300, 300, 400, 350};
  const Rect none{0, 0, 0, 0};
  ASSERT_NO_FATAL_FAILURE(pass_begun(a, b));
  EXPECT_EQ(pres_mag_pass_set_kept, 1);
  g_msf_popups = {c};
  pres_mag_snapshot(0);
  pres_show(kPresentAdvance, &none, &g_msf_surface);
  EXPECT_TRUE(rect_is(pres_mag_set.popup_rects[0], a)) << "the pass runs: the set stays";

  pres_pass.count = pres_pass.next = 0;
  pres_runner.showing_pass = 1;
  pres_show(kPresentAdvance, &none, &g_msf_surface);
  EXPECT_TRUE(rect_is(pres_mag_set.popup_rects[0], b)) << "the pass's own set";
  EXPECT_EQ(pres_mag_pass_set_kept, 0);
  pres_runner.showing_pass = 0;
  pres_host_damage_clear();
  pres_show(kPresentAdvance, &none, &g_msf_surface);
  EXPECT_TRUE(rect_is(pres_mag_set.popup_rects[0], c)) << "idle again: the newest";
  pres_runner.showing_pass = 1;
  pres_show(kPresentAdvance, &none, &g_msf_surface);
  EXPECT_TRUE(rect_is(pres_mag_set.popup_rects[0], c)) << "a pass's set is applied once";
  pres_pass = PresPass{};
  pres_runner = PresRunner{};
}

// A set applied at once while a pass runs (the zoom layer moved under a popup that grew) is what that pass's end
// shows: the set its begin computed is replaced, not brought back.
TEST_F(PresMagSet, ASetAppliedWhileAPassRunsIsThePassesSetFromThenOn) {
  const Rect a{220, 190, 420, 290}, b{100, 100, 200, 150}, grown{200, 180, 440, 300};
  const Rect none{0, 0, 0, 0};
  ASSERT_NO_FATAL_FAILURE(pass_begun(a, b));
  g_msf_popups = {grown};
  pres_mag_snapshot(0);
  g_msf_zoom = Rect{0, 0, 400, 400};
  g_msf_generation = 7;
  g_msf_zoom_bits = 1 | 2;
  pres_show(kPresentAdvance, &none, &g_msf_surface);
  ASSERT_TRUE(rect_is(pres_mag_set.popup_rects[0], grown)) << "applied at once";
  g_msf_zoom_bits = 0;
  pres_pass.count = pres_pass.next = 0;
  pres_runner.showing_pass = 1;
  pres_show(kPresentAdvance, &none, &g_msf_surface);
  EXPECT_TRUE(rect_is(pres_mag_set.popup_rects[0], grown));
  pres_pass = PresPass{};
  pres_runner = PresRunner{};
}

// The compositor's compose through a magnified view, marking what it drew.
std::vector<Rect> g_msf_recomposed;
std::vector<Rect> g_msf_chrome;
constexpr uint32_t kMsfComposed = 0x00ABCDEF;

TEST_F(PresMagSet, TheModernStyleRecomposesAMagnifiedPopupAtFullResolutionWhenDue) {
  comp_.on = 1;
  g_msf_recomposed.clear();
  g_msf_chrome.clear();
  modern_routines.compose_frame_mode = [](const Surface*, uint32_t* target, int32_t w, int32_t, const ViewMapping* v,
                                          const Rect* r, int32_t mode) {
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(v->factor_x, 2) << "through the magnified view";
    g_msf_recomposed.push_back(*r);
    for (int32_t y = r->y0; y < r->y1; ++y)
      for (int32_t x = r->x0; x < r->x1; ++x) target[static_cast<size_t>(y) * w + x] = kMsfComposed;
  };
  modern_routines.chrome_draw_popup = [](const Surface*, uint32_t*, int32_t, int32_t, const ViewMapping*,
                                         const Rect* r) { g_msf_chrome.push_back(*r); };
  Surface& presented = one_popup_due();
  uint32_t* copy = pres_ctl.host_copy;

  const Rect none{0, 0, 0, 0};
  pres_show(kPresentCoreFrame, &none, &presented);
  const Rect out{120, 140, 520, 340};
  ASSERT_EQ(g_msf_recomposed.size(), 1u);
  EXPECT_TRUE(rect_is(g_msf_recomposed[0], out)) << "the whole output at once";
  ASSERT_EQ(g_msf_chrome.size(), 1u);
  EXPECT_EQ(pres_mag.caches[kPresMagCachePopup].valid.load(), 1);
  EXPECT_EQ(host_[200 * 640 + 300], kMsfComposed) << "the recomposed pixels, not the enlarged ones";
  EXPECT_NE(host_[100 * 640 + 100], kMsfComposed) << "nothing outside the output";

  // One changed source pixel: its tile's run alone, mapped through the magnifier.
  copy[200 * 640 + 300] = 0x00FF0000;
  const Rect one{300, 200, 301, 201};
  pres_show(kPresentCoreFrame, &one, &presented);
  ASSERT_EQ(g_msf_recomposed.size(), 2u);
  EXPECT_TRUE(rect_is(g_msf_recomposed[1], Rect{280, 160, 282, 162}));

  // No input for long and a recompose just now: the next change waits in the cache until due.
  pres_ctl.last_input_us = 1000000;
  copy[250 * 640 + 350] = 0x00FF0000;
  const Rect two{350, 250, 351, 251};
  pres_show(kPresentCoreFrame, &two, &presented);
  EXPECT_EQ(g_msf_recomposed.size(), 2u) << "not due";
  EXPECT_TRUE(rect_is(pres_mag.caches[kPresMagCachePopup].pending, Rect{350, 250, 351, 251}));
  at(5100000);
  const size_t shown = presents_.presents.size();
  pres_mag_redraw();
  EXPECT_EQ(g_msf_recomposed.size(), 2u) << "100 ms on: still not due";
  EXPECT_EQ(presents_.presents.size(), shown) << "nothing to show for it";
  at(5150000);
  pres_mag_redraw();
  ASSERT_EQ(g_msf_recomposed.size(), 3u) << "150 ms on";
  EXPECT_TRUE(rect_is(g_msf_recomposed[2], Rect{380, 260, 382, 262}));
  EXPECT_TRUE(host_rect_empty(&pres_mag.caches[kPresMagCachePopup].pending));
  pres_ctl.last_input_us = 0;
}

// The full mode's compose of a magnified area: the ordinary one's colour, or another at one point.
std::vector<Rect> g_msf_full;
int32_t g_msf_full_x = -1, g_msf_full_y = -1;

TEST_F(PresMagSet, UnderTheVerifyModeARecomposedAreaIsComparedWithTheFullMode) {
  comp_.on = 1;
  speed_log_close();
  speed_log_state = SpeedLogState{};
  DiagFile log;
  ASSERT_EQ(speed_log_open(log.open(1), "verify"), 0);
  pres_verify.verify = 1;
  g_msf_recomposed.clear();
  g_msf_full.clear();
  g_msf_full_x = g_msf_full_y = -1;
  modern_routines.compose_frame_mode = [](const Surface*, uint32_t* target, int32_t w, int32_t, const ViewMapping* v,
                                          const Rect* r, int32_t mode) {
    EXPECT_EQ(v->factor_x, 2) << "both modes through the magnified view";
    (mode == 0 ? g_msf_recomposed : g_msf_full).push_back(*r);
    for (int32_t y = r->y0; y < r->y1; ++y) {
      for (int32_t x = r->x0; x < r->x1; ++x) {
        const bool odd = mode == 1 && x == g_msf_full_x && y == g_msf_full_y;
        // The bits above the colour are not compared.
        target[static_cast<size_t>(y) * w + x] = odd ? 0x00FEDCBA : mode == 1 ? 0xFF000000 | kMsfComposed : kMsfComposed;
      }
    }
  };
  Surface& presented = one_popup_due();
  uint32_t* copy = pres_ctl.host_copy;

  const Rect none{0, 0, 0, 0};
  pres_show(kPresentCoreFrame, &none, &presented);
  ASSERT_EQ(g_msf_full.size(), 1u);
  EXPECT_TRUE(rect_is(g_msf_full[0], g_msf_recomposed[0])) << "the same rectangle";
  // A changed pixel, and the full mode composing one point of its run otherwise.
  g_msf_full_x = 281;
  g_msf_full_y = 161;
  copy[200 * 640 + 300] = 0x00FF0000;
  const Rect one{300, 200, 301, 201};
  pres_show(kPresentCoreFrame, &one, &presented);
  ASSERT_EQ(g_msf_full.size(), 2u);
  pres_verify.verify = 0;
  copy[210 * 640 + 300] = 0x00FF0000;
  const Rect off{300, 210, 301, 211};
  pres_show(kPresentCoreFrame, &off, &presented);
  EXPECT_EQ(g_msf_recomposed.size(), 3u);
  EXPECT_EQ(g_msf_full.size(), 2u) << "off: no second compose";

  const auto x = diag_x_lines(log.text());
  ASSERT_EQ(x.size(), 2u);
  EXPECT_EQ(x[0], (std::vector<long long>{0, 400 * 200, 120, 140, 520, 340, -1, -1, 18}));
  EXPECT_EQ(x[1], (std::vector<long long>{1, 4, 280, 160, 282, 162, 281, 161, 18}));
  speed_log_close();
  speed_log_state = SpeedLogState{};
  pres_ctl.last_input_us = 0;
}

TEST_F(PresMagSet, WithoutInputA40MsRecomposeRepeatsAtMostEvery240Ms) {
  PresMagCache& c = pres_mag.caches[kPresMagCachePopup];
  c.last_us = 10000000;
  c.took_us = 40000;
  pres_ctl.last_input_us = 9000000;
  struct Case {
    int32_t own_clock;
    uint64_t now;
    int32_t due;
  };
  const Case cases[] = {
      {1, 10239999, 0}, {1, 10240000, 1},  // 6 x 40 ms
      {0, 10000001, 1},                    // without the own clock, always
  };
  for (const Case& k : cases) {
    pres_ctl.own_clock = k.own_clock;
    EXPECT_EQ(pres_mag_cache_due(&c, k.now), k.due) << k.now;
  }
  pres_ctl.own_clock = 1;
  c.took_us = 10000;
  EXPECT_EQ(pres_mag_cache_due(&c, 10149999), 0) << "at least 150 ms";
  EXPECT_EQ(pres_mag_cache_due(&c, 10150000), 1);
  pres_ctl.last_input_us = 10000000;
  EXPECT_EQ(pres_mag_cache_due(&c, 10000100), 1) << "input under 600 ms old";
  pres_ctl.last_input_us = 0;
}

TEST_F(PresMagSet, AChangeAtATileCornerMarksFourTilesInTwoRuns) {
  PresMagCache& c = pres_mag.caches[kPresMagCachePopup];
  ASSERT_EQ(pres_mag_cache_size(&c, 64, 48), 1);
  EXPECT_EQ(c.valid.load(), 0);
  std::vector<uint32_t> frame(64 * 48, 0);
  // 17 x 17 pixels from (15, 15): columns and rows 15 to 31 reach two tiles each way.
  for (int32_t y = 15; y < 32; ++y)
    for (int32_t x = 15; x < 32; ++x) frame[static_cast<size_t>(y) * 64 + x] = 0x00112233;
  Rect runs[kPresMagRunsMax];
  const Rect all{0, 0, 64, 48};
  ASSERT_EQ(pres_mag_cache_runs(&c, frame.data(), &all, runs, kPresMagRunsMax), 2);
  EXPECT_TRUE(rect_is(runs[0], Rect{0, 0, 32, 16}));
  EXPECT_TRUE(rect_is(runs[1], Rect{0, 16, 32, 32}));
  const Rect part{8, 20, 64, 48};
  ASSERT_EQ(pres_mag_cache_runs(&c, frame.data(), &part, runs, kPresMagRunsMax), 1) << "clipped to the area";
  EXPECT_TRUE(rect_is(runs[0], Rect{8, 20, 32, 32}));

  // Past the capacity the runs join the last, which then reaches their bounding box.
  frame[40 * 64 + 60] = 1;
  ASSERT_EQ(pres_mag_cache_runs(&c, frame.data(), &all, runs, 1), 1);
  EXPECT_TRUE(rect_is(runs[0], Rect{0, 0, 64, 48}));
  ASSERT_EQ(pres_mag_cache_size(&c, 32, 32), 1);
  EXPECT_EQ(c.width, 32);
}

}  // namespace
