// The zoom layer's layout: the states that hide it and what each counts, the fall back from a level
// too small for the window, pausing against releasing, a rectangle list unchanged or changed under
// the same bounding box, a switch of art, the 68000 editions' own map scenes, and the answers to
// the controller (its rectangles beyond capacity, the buffer rectangle with its bits).
#include <cstring>

#include "present/pres_controller.h"
#include "zoom/zoom_state.h"
#include "zoom_layer_scene.h"

namespace {

using ZoomLayerLayout = ZoomLayerScene;

TEST_F(ZoomLayerLayout, ShownAtLevelOneOverTheWholeMapWindow) {
  lay(1);
  const ZoomLayerState& z = zoom_layer();
  ASSERT_EQ(zoom_layer_shown(), 1);
  EXPECT_EQ(z.rect_count, 1);
  EXPECT_TRUE(scene_same(z.rects[0], kSceneClient));
  EXPECT_TRUE(scene_same(z.buffer_rect, kSceneClient));
  ASSERT_NE(z.buffer8, nullptr);
  EXPECT_EQ(z.buffer32, nullptr);
  EXPECT_EQ(z.mapping.view_w, 320);  // 480 frame pixels at 3/2
  // 416 frame rows x 2 / 3 is 277.33 world rows; the mapping rounds up, so a last row seen only in
  // part still counts.
  EXPECT_EQ(z.mapping.view_h, 278);
  EXPECT_STREQ(z.whole_reason, "zoom layer shown");
  Rect damage{};
  EXPECT_EQ(zoom_take_damage(&damage), 1) << "a new buffer: the map window as the game drew it goes";
  EXPECT_TRUE(scene_same(damage, kSceneClient));
  EXPECT_EQ(zoom_take_damage(&damage), 0) << "taken";
}

TEST_F(ZoomLayerLayout, EachStateThatHidesTheLayerCountsItsCounter) {
  struct Case {
    const char* name;
    void (*spoil)(ZoomLayerScene* s);
    // A pointer to member, so that one loop can read a different counter for each case.
    uint32_t ZoomStepCounters::*counter;
  };
  const Case cases[] = {
      {"no frame", [](ZoomLayerScene* s) { s->frame_view.present = 0; }, &ZoomStepCounters::no_view},
      {"no map window", [](ZoomLayerScene* s) { s->game.set_port(0, kSceneClient); }, &ZoomStepCounters::no_view},
      {"window hidden", [](ZoomLayerScene* s) { s->game.windows[kSceneMap].info.shown = 0; },
       &ZoomStepCounters::no_view},
      {"nothing visible", [](ZoomLayerScene* s) { s->game.windows[kSceneMap].visible.clear(); },
       &ZoomStepCounters::no_view},
      {"region overflow",
       [](ZoomLayerScene* s) {
         auto& v = s->game.windows[kSceneMap].visible;
         v.clear();
         // 65 strips side by side, each one pixel wide, from x 80..81 up to 144..145: a region of
         // very many rectangles, not a large one.
         for (int32_t i = 0; i < 65; ++i) v.push_back(Rect{80 + i, 40, 81 + i, 456});
       },
       &ZoomStepCounters::rgn_overflow},
      {"size wait",
       [](ZoomLayerScene* s) { s->game.set_port(kSceneMap, Rect{80, 40, 500, 456}); },
       &ZoomStepCounters::size_wait},
  };
  for (const Case& c : cases) {
    // The framework sets the scene up once per test, so the loop rebuilds it by hand. A spoiled
    // window or region would otherwise carry over into the next case. The calls stay paired: the
    // framework's own TearDown ends the last round.
    TearDown();
    SetUp();
    lay(1);
    ASSERT_EQ(zoom_layer_shown(), 1) << c.name;
    // Read after the layer is shown, because laying it out may count too. The check below wants
    // exactly one more, so neither the two reads nor the layout step may count a state twice.
    const uint32_t before = zoom_step_counters().*c.counter;
    c.spoil(this);
    // The order matters: the window record and the view must hold the spoiled state before the
    // layout step judges them.
    zoom_map_window_read();
    zoom_view_update();
    relayout();
    EXPECT_EQ(zoom_layer_shown(), 0) << c.name;
    EXPECT_EQ(zoom_step_counters().*c.counter, before + 1) << c.name;
    EXPECT_EQ(zoom_layer().rect_count, 0) << c.name;
    Rect damage{};
    EXPECT_EQ(zoom_take_damage(&damage), 1) << c.name << ": the game's picture shows again";
    EXPECT_TRUE(scene_same(damage, kSceneClient)) << c.name;
    // Hiding empties the rectangle list but keeps the mapping; it becomes invalid only when the
    // level goes to 0.
    EXPECT_NE(zoom_layer().mapping.valid, 0) << c.name << ": a level is still set";
  }
}

TEST_F(ZoomLayerLayout, ALevelTooSmallForTheWindowFallsBackToNormalAndHides) {
  // The window shrinks to w x 416: at level 1 it shows ceil(w x 2 / 3) world pixels across.
  const struct {
    int32_t width;
    bool falls_back;
  } cases[] = {{144, false}, {143, false}, {142, true}, {120, true}};
  // 96 world pixels is the least that will do. 144 x 2 / 3 is 96 exactly and 143 gives 95.33,
  // rounded up to 96, so both stay; 142 gives 94.67, rounded up to 95, and falls back.
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    lay(1);
    ASSERT_EQ(zoom_layer_shown(), 1);
    game.map_window(kSceneMap, Rect{80, 40, 80 + c.width, 456});
    // The bitmap shrinks together with the window, so that the width alone decides the outcome.
    game.add_bitmap(kSceneBitmap, c.width, 416);
    view_at(10, 5);
    const uint32_t before = zoom_level_counters()->too_small;
    // Nobody asks for another level here: the frame step itself notices the width, sets level 0
    // and counts it once.
    frame();
    EXPECT_EQ(zoom_level(), c.falls_back ? 0 : 1) << c.width;
    EXPECT_EQ(zoom_level_counters()->too_small, before + (c.falls_back ? 1 : 0)) << c.width;
    EXPECT_EQ(zoom_layer_shown(), c.falls_back ? 0 : 1) << c.width;
    // The widths that stay at level 1 keep their mapping and buffer, so the checks for a released
    // layer are for the others.
    if (!c.falls_back) continue;
    EXPECT_EQ(zoom_layer().mapping.valid, 0);
    EXPECT_EQ(zoom_layer().buffer8, nullptr);
  }
}

TEST_F(ZoomLayerLayout, APauseKeepsTheBuffersAndLevelZeroFreesThem) {
  lay(1);
  Rect damage{};
  // Takes the damage of the first showing, so that the damage found after the pause can only come
  // from the pause.
  zoom_take_damage(&damage);
  const uint8_t* buffer = zoom_layer().buffer8;
  ASSERT_NE(buffer, nullptr);
  zoom_layer().forced_art = kZoomArtDos;  // its live view never gets ready here
  const uint32_t waits = zoom_step_counters().dos_wait;
  relayout();
  EXPECT_EQ(zoom_layer_shown(), 0);
  EXPECT_EQ(zoom_step_counters().dos_wait, waits + 1);
  EXPECT_EQ(zoom_layer().buffer8, buffer) << "paused, not released";
  EXPECT_NE(zoom_layer().mapping.valid, 0);
  // This tells a pause from the hiding states, which leave no rectangles.
  EXPECT_GT(zoom_layer().rect_count, 0);
  EXPECT_EQ(zoom_take_damage(&damage), 1) << "the game's picture shows while the layer waits";
  EXPECT_TRUE(scene_same(damage, kSceneClient));

  // Only level 0 gives the memory up. The buffer, the mapping with its column table and the mark
  // of a complete composition go together, so nothing is left that speaks of a freed buffer.
  ASSERT_EQ(zoom_set_level(0, 0, 0, 0, nullptr), 0);
  relayout();
  EXPECT_EQ(zoom_layer().buffer8, nullptr);
  EXPECT_EQ(zoom_layer().mapping.valid, 0);
  EXPECT_EQ(zoom_layer().mapping.columns, nullptr);
  EXPECT_EQ(zoom_layer().composed_complete, 0);
}

TEST_F(ZoomLayerLayout, AnUnchangedListLeavesBufferGenerationAndDamage) {
  lay_composed(1);
  const uint8_t* buffer = zoom_layer().buffer8;
  const int32_t generation = zoom_layer().layout_generation;
  const uint64_t relayouts = zoom_layer().relayouts;
  relayout();
  EXPECT_EQ(zoom_layer().buffer8, buffer);
  EXPECT_EQ(zoom_layer().layout_generation, generation);
  EXPECT_EQ(zoom_layer().relayouts, relayouts);
  // No damage and nothing pending: a layout step that runs again over the same rectangles must not
  // cause a redraw, or a still picture would be composed afresh each time.
  EXPECT_EQ(zoom_layer().damage_set, 0);
  EXPECT_TRUE(host_rect_empty(&zoom_layer().pending));
}

TEST_F(ZoomLayerLayout, SwitchingTheArtRedrawsWholeAsShown) {
  lay(1);
  compose();
  zoom_layer().forced_art = kZoomArtDos;
  relayout();
  ASSERT_EQ(zoom_layer_shown(), 0);
  // Cleared so that the reason found below must have been written by the second showing; the first
  // one left the same text.
  zoom_layer().whole_reason = nullptr;
  zoom_layer().forced_art = kZoomArtWindows;
  const int32_t generation = zoom_layer().layout_generation;
  relayout();
  EXPECT_EQ(zoom_layer_shown(), 1);
  EXPECT_STREQ(zoom_layer().whole_reason, "zoom layer shown");
  EXPECT_TRUE(scene_same(zoom_layer().pending, zoom_layer().buffer_rect));
  EXPECT_GT(zoom_layer().layout_generation, generation);
  // The composition made before the switch no longer counts, although it covered the whole layer.
  EXPECT_EQ(zoom_layer().composed_complete, 0);
}

// The screen kind is asked through a plain function pointer, which can't carry a captured value,
// so the case's value lies in a static that the function reads.
struct ZoomLayerLayoutScreen {
  static inline uint8_t kind = 0;
};
uint8_t layout_screen_kind(void*) { return ZoomLayerLayoutScreen::kind; }

TEST_F(ZoomLayerLayout, TheAmigaAndAtariStMapScenesHideTheLayer) {
  const struct {
    int32_t kind;
    uint8_t screen;
    bool hidden;
  } cases[] = {{kKindAmiga, 5, true}, {kKindAtarist, 6, true}, {kKindAmiga, 6, false}, {kKindAtarist, 5, false}};
  // Screens 5 and 6 are each tried under both kinds: 5 hides the layer only for the Amiga and 6
  // only for the Atari ST, so neither number may be tested without the kind.
  for (const auto& c : cases) {
    TearDown();
    SetUp();
    lay(1);
    PresentationOps ops{};
    ops.screen_kind = layout_screen_kind;
    ZoomLayerLayoutScreen::kind = c.screen;
    // The registry outlives this round but the ops are a local of it, so the old entry must go
    // back before the round ends or the registry would point at a dead object.
    const PresentationOps* kept = pres_ctl.registry[c.kind];
    const int32_t kept_kind = pres_ctl.active_kind;
    pres_ctl.registry[c.kind] = &ops;
    pres_ctl.active_kind = c.kind;
    // No art is forced, which is also the value after a reset, so the active kind set above has
    // its say.
    zoom_layer().forced_art = -1;
    relayout();
    // Copied before the registry is put back. The layer is inactive in all four cases, so only the
    // rectangle count tells hiding from waiting.
    const int32_t shown = zoom_layer().active, count = zoom_layer().rect_count;
    pres_ctl.registry[c.kind] = kept;
    pres_ctl.active_kind = kept_kind;
    EXPECT_EQ(shown, 0) << c.kind << " " << int(c.screen);
    // Hidden drops the rectangles; otherwise the layer only waits for the presented layout.
    EXPECT_EQ(count == 0, c.hidden) << c.kind << " " << int(c.screen);
  }
}

TEST_F(ZoomLayerLayout, TheRectangleForTheDiagnosticsAndItsBits) {
  lay(1);
  Rect r{};
  // The damage is taken first, because bit 2 stands only while no damage waits. Bit 4 joins once
  // the layer is composed.
  zoom_take_damage(&r);
  int32_t generation = -1;
  EXPECT_EQ(zoom_layer_rect_for(&r, &generation), 1 | 2) << "not composed yet";
  EXPECT_EQ(generation, zoom_layer().layout_generation);
  EXPECT_TRUE(scene_same(r, kSceneClient));
  compose();
  EXPECT_EQ(zoom_layer_rect_for(&r, &generation), 1 | 2 | 4);
  // This square lies outside the layer, which starts at (80, 40), yet any waiting damage clears
  // bit 2.
  zoom_add_damage(Rect{0, 0, 10, 10});
  EXPECT_EQ(zoom_layer_rect_for(&r, &generation), 1 | 4);
  zoom_layer().art = kZoomArtDos;
  EXPECT_EQ(zoom_layer_rect_for(&r, &generation), 0) << "DOS art";
  EXPECT_EQ(zoom_layer_rects(640, 480, &r, 1), 0) << "DOS art";
}

TEST_F(ZoomLayerLayout, TheRectsKeepTheLargestBeyondCapacity) {
  // Three visible parts: 40 x 416, 200 x 416 and 100 x 416.
  game.windows[kSceneMap].visible = {Rect{80, 40, 120, 456}, Rect{160, 40, 360, 456}, Rect{400, 40, 500, 456}};
  zoom_map_window_read();
  lay(1);
  ASSERT_EQ(zoom_layer().rect_count, 3);
  Rect out[3]{};
  // With room for two, the list holds widths 40 and 200 when the 100 arrives; it takes the place
  // of the 40 in slot 0. The answer is therefore not in the list's order once something was
  // replaced.
  ASSERT_EQ(zoom_layer_rects(640, 480, out, 2), 2);
  EXPECT_TRUE(scene_same(out[0], (Rect{400, 40, 500, 456}))) << "the smallest was replaced";
  EXPECT_TRUE(scene_same(out[1], (Rect{160, 40, 360, 456})));
  EXPECT_EQ(zoom_layer_rects(640, 480, out, 3), 3);
  EXPECT_TRUE(scene_same(out[0], (Rect{80, 40, 120, 456}))) << "in order while there is room";
  EXPECT_EQ(zoom_layer_rects(641, 480, out, 3), 0) << "another frame size";
  Rect largest{};
  ASSERT_EQ(zoom_largest_rect(640, 480, &largest), 1);
  EXPECT_TRUE(scene_same(largest, (Rect{160, 40, 360, 456})));
  // The buffer spans the bounding box, so it also covers the gaps at x 120..160 and 360..400 that
  // belong to no rectangle.
  EXPECT_TRUE(scene_same(zoom_layer().buffer_rect, (Rect{80, 40, 500, 456})));
}

}  // namespace
