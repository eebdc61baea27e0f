// The zoom layer's Modern shading with a recorder in the compositor's place: the order of the
// steps and what each pixel keeps of them, the samplers, the pixel cache's transitions (palette,
// scroll, new zoom count, hold), the row jobs on the pool against one thread, and the verify
// mode's lines and events.
#include <algorithm>
#include <set>
#include <utility>

#include "host/host_pool.h"
#include "host/host_verify.h"
#include "support/compose_trace.h"
#include "support/zoom_modern_recorder.h"
#include "support/test_env.h"
#include "zoom/layer/zoom_verify.h"
#include "zoom/zoom_state.h"
#include "zoom_layer_scene.h"

namespace {

using Recorder = ZoomModernRecorder;

// The steps that answer in the order table's cases, and the overlays' result.
uint32_t g_zmt_answer = 0;
// Overlay result handed back as it stands, since the cases need the values 0 to 3 and one bit of
// the mask could not carry them.
int32_t g_zmt_overlay = 0;
// Rule that makes a step succeed when its own bit is set in g_zmt_answer. With bit(kZmsTerrain)
// alone, terrain returns 1 and the other steps return 0. The overlays step is tested first because
// its result is a number, not a yes or no.
int32_t zmt_rule(int32_t step, int64_t, int64_t) {
  if (step == kZmsOverlays) return g_zmt_overlay;
  return (g_zmt_answer >> step) & 1;
}
constexpr uint32_t bit(int32_t step) { return uint32_t(1) << step; }

// Fixture that puts the recorder over the zoom scene. Tests set Recorder::rule to decide which
// steps answer, draw, then read Recorder::calls, the target pixels and the cache. The recorder's
// fields are static, so code that wants only its own calls must clear them first, as shaded_by
// does.
class ZoomLayerModern : public ZoomLayerScene {
 public:
  // The recorder is created after the scene and released before it in TearDown, so it lives
  // strictly inside the scene's lifetime.
  void SetUp() override {
    ZoomLayerScene::SetUp();
    recorder = std::make_unique<Recorder>();
  }
  void TearDown() override {
    recorder.reset();
    ZoomLayerScene::TearDown();
  }
  // Takes frame coordinates. The cache is stored row by row from the corner of buffer_rect, so
  // that corner is subtracted first. A point outside buffer_rect would index outside the array,
  // and nothing here checks for it.
  uint8_t state_at(int32_t x, int32_t y) const {
    const ZoomModernCache& c = zoom_cache();
    const Rect& b = zoom_layer().buffer_rect;
    return c.states[size_t(y - b.y0) * size_t(c.width) + size_t(x - b.x0)];
  }
  // The frame pixels the next composition shades.
  std::set<std::pair<int32_t, int32_t>> shaded_by(Rect damage = Rect{0, 0, 0, 0}) {
    // Only the calls of this one composition may count, so the log is emptied and logging is
    // switched on just around compose.
    Recorder::calls.clear();
    Recorder::logging = true;
    compose(damage);
    Recorder::logging = false;
    std::set<std::pair<int32_t, int32_t>> out;
    // The overlays step is asked for every pixel that is shaded, whichever step gave the colour,
    // so its calls name the shaded pixels. A set drops duplicates: this result alone cannot show
    // that a pixel was shaded twice.
    for (const ZoomModernCall& c : Recorder::calls)
      if (c.step == kZmsOverlays) out.insert({c.x, c.y});
    return out;
  }
  std::unique_ptr<Recorder> recorder;
};

// Shades one pixel per case and compares the calls, kind, state and colour. In the step lists 1 is
// the tag pixel, 2 terrain, 3 objects, 4 the tag base, 5 the blend, 6 material, 7 overlays, 8 the
// plain test and 9 the terrain mark. A base alone is kept for kind 2, while for kind 1 the pixel
// falls through to the plain test and keeps its palette colour. Terrain is marked only when
// neither objects nor an overlay covers it.
TEST_F(ZoomLayerModern, EachPixelTriesTheStepsInOrderAndKeepsTheFirstAnswer) {
  lay(1);
  constexpr uint32_t kPlain = 0, kKind1 = 0x20000001, kKind2 = 0x40000002;
  const struct {
    const char* name;
    uint32_t answer, tag;
    int32_t overlay;
    uint8_t kind, state;
    std::vector<int32_t> steps;
    int32_t colour_step;  // 0: the palette pixel stays
  } cases[] = {
      {"tag pixel", bit(kZmsTagPixel), kKind1, 0, 1, 1, {1, 7}, kZmsTagPixel},
      {"terrain", bit(kZmsTerrain), kKind1, 0, 2, 1, {1, 2, 3, 7, 9}, kZmsTerrain},
      {"terrain and objects", bit(kZmsTerrain) | bit(kZmsObjects), kKind1, 0, 3, 1, {1, 2, 3, 7}, kZmsObjects},
      {"base and objects", bit(kZmsTagBase) | bit(kZmsObjects), kKind1, 0, 4, 1, {1, 2, 4, 3, 7}, kZmsObjects},
      {"blend without base", bit(kZmsTagBlend), kKind1, 0, 5, 2, {1, 2, 4, 5, 7}, kZmsTagBlend},
      {"blend over the base", bit(kZmsTagBase) | bit(kZmsTagBlend), kKind1, 0, 5, 1, {1, 2, 4, 3, 5, 7}, kZmsTagBlend},
      {"base of kind 2", bit(kZmsTagBase), kKind2, 0, 6, 1, {1, 2, 4, 3, 5, 7}, kZmsTagBase},
      {"base of kind 1 alone", bit(kZmsTagBase), kKind1, 0, 8, 2, {1, 2, 4, 3, 5, 8, 7}, 0},
      {"material", bit(kZmsPlainTest) | bit(kZmsMaterial), kPlain, 0, 7, 3, {1, 2, 8, 6, 7}, kZmsMaterial},
      {"plain test without material", bit(kZmsPlainTest), kPlain, 0, 8, 2, {1, 2, 8, 6, 7}, 0},
      {"nothing", 0, kPlain, 0, 8, 2, {1, 2, 8, 7}, 0},
      {"overlay 3 over a tag pixel", bit(kZmsTagPixel), kKind1, 3, 1, 3, {1, 7}, kZmsOverlays},
      {"overlay 2 over the palette pixel", 0, kPlain, 2, 1, 1, {1, 2, 8, 7}, kZmsOverlays},
      {"overlay 1 over terrain: not marked", bit(kZmsTerrain), kKind1, 1, 1, 1, {1, 2, 3, 7}, kZmsOverlays},
  };
  // One rule serves all the cases; the two globals it reads are rewritten at the top of each
  // round.
  Recorder::rule = zmt_rule;
  const int32_t x = 300, y = 200;
  uint32_t* row = target.data() + size_t(y) * 640;
  for (const auto& c : cases) {
    g_zmt_answer = c.answer;
    g_zmt_overlay = c.overlay;
    Recorder::marked_tag = c.tag;
    Recorder::calls.clear();
    Recorder::logging = true;
    // Stands for the palette pixel already in the frame. It must survive when no step answers, and
    // it is what a blend without a base is laid over.
    row[x] = 0x123456;
    // 0xEE is none of the expected states or kinds, so an output that is never written fails the
    // comparison.
    uint8_t state = 0xEE, kind = 0xEE;
    // The kinds pointer refers to a local of this loop round, so it is taken back right after the
    // draw; left set, it would dangle once the round ends.
    zoom_modern_set_kinds(&kind);
    zoom_modern_pixels(row, &state, y, x, x + 1, 640);
    zoom_modern_set_kinds(nullptr);
    Recorder::logging = false;
    EXPECT_EQ(Recorder::steps(), c.steps) << c.name;
    EXPECT_EQ(kind, c.kind) << c.name;
    EXPECT_EQ(state, c.state) << c.name;
    // The world point comes from the first call instead of being computed here; this test is about
    // order, and the mapping has a test of its own.
    const int64_t wx = Recorder::calls.front().wx, wy = Recorder::calls.front().wy;
    // The recorder's colours depend on the step and on a position. Material is asked by frame
    // pixel, so its colour is derived from x and y; the other steps' colours are derived from the
    // world point.
    const uint32_t want = c.colour_step == 0             ? 0x123456u
                          : c.colour_step == kZmsMaterial ? Recorder::colour_of(kZmsMaterial, x, y)
                                                          : Recorder::colour_of(c.colour_step, wx, wy);
    EXPECT_EQ(row[x], want) << c.name;
    for (const ZoomModernCall& call : Recorder::calls) {
      if (call.step == kZmsTagBlend) {
        // A blend has to receive the colour beneath it: the base's when the base step answered,
        // otherwise the palette pixel.
        EXPECT_EQ(call.under, (c.answer & bit(kZmsTagBase)) != 0 ? Recorder::colour_of(kZmsTagBase, wx, wy) : 0x123456u)
            << c.name;
      }
      // These three steps work in frame coordinates, so they must be given the pixel itself and
      // not its world point.
      if (call.step == kZmsMarkTerrain || call.step == kZmsOverlays || call.step == kZmsMaterial) {
        EXPECT_EQ(std::make_pair(call.x, call.y), std::make_pair(x, y)) << c.name;
      }
      if (call.step == kZmsTagPixel || call.step == kZmsTagBase) {
        EXPECT_EQ(call.tag, c.tag) << c.name;
      }
    }
  }
}

// The world position is the layer pixel's centre times 2/3, split into a whole pixel and a
// fraction in 1/65536. Column 30 gives 30.5 * 2/3 = 20.333, so pixel 20 and fraction 21845. Column
// 32 gives 21.667, so pixel 21 and 43690. Column 31 gives exactly 21.0, which is held at pixel 20
// with the largest fraction, 65535.
TEST_F(ZoomLayerModern, PixelsAreShadedAtTheirWorldPointWithTheCentreOffsetAndFiveBaseBytes) {
  lay(1);
  const ZoomLayerMapping& m = zoom_layer().mapping;
  ASSERT_EQ(m.x_num * 3, m.x_den * 2) << "level 1 shows two world pixels over three layer pixels";
  ASSERT_EQ(m.y_num * 3, m.y_den * 2);
  Recorder::rule = [](int32_t step, int64_t, int64_t) { return step == kZmsTerrain ? 1 : 0; };
  // Row 21 has its centre at 21.5 * 2/3 = 14.333, hence world row 14 and the fraction 21845
  // expected for every column below.
  const int32_t y = m.top + 21;
  uint32_t* row = target.data() + size_t(y) * 640;
  // Layer columns 30, 31, 32: world columns 20, 20, 21; the middle one's centre lies on the
  // world pixel's right edge and is kept inside it.
  const struct {
    int32_t column, world;
    uint32_t fx;
  } cases[] = {{30, 20, 21845}, {31, 20, 65535}, {32, 21, 43690}};
  for (const auto& c : cases) {
    const int32_t x = m.left + c.column;
    Recorder::calls.clear();
    Recorder::logging = true;
    zoom_modern_pixels(row, nullptr, y, x, x + 1, 640);
    Recorder::logging = false;
    // Call 0 is the tag pixel step, which this rule refuses, so terrain is the second call.
    const ZoomModernCall& call = Recorder::calls.at(1);
    ASSERT_EQ(call.step, kZmsTerrain);
    EXPECT_EQ(call.wx, m.origin_x + c.world) << c.column;
    EXPECT_EQ(call.wy, m.origin_y + 14);
    EXPECT_EQ(call.fx, c.fx) << c.column;
    EXPECT_EQ(call.fy, 21845u);
    const int32_t wx = static_cast<int32_t>(call.wx), wy = static_cast<int32_t>(call.wy);
    // Order of the bytes handed to terrain: the pixel itself, then its left, right, upper and
    // lower neighbours in the world, not in the layer.
    const int32_t want[5] = {scene_world(wx, wy), scene_world(wx - 1, wy), scene_world(wx + 1, wy),
                             scene_world(wx, wy - 1), scene_world(wx, wy + 1)};
    for (int32_t k = 0; k < 5; ++k) EXPECT_EQ(Recorder::last_bytes[k], want[k]) << c.column << " byte " << k;
  }
}

TEST_F(ZoomLayerModern, TheSamplersReadTheCopyTheRingAndTheSecondPlane) {
  lay(1);
  int32_t cx = 0, cy = 0;
  zoom_copy_origin(&cx, &cy);
  uint32_t tag = 7;
  uint8_t byte = 7;
  // World rows run from 0 to 1599. Rows do not wrap as columns do, so 1600 and -1 are refused.
  EXPECT_EQ(zoom_base_sample(nullptr, cx + 5, 1600, &tag, &byte), 0);
  EXPECT_EQ(zoom_base_sample(nullptr, cx + 5, -1, &tag, &byte), 0);
  Recorder::marked_tag = 0xABCD;
  ASSERT_EQ(zoom_base_sample(nullptr, cx + 5, cy + 6, &tag, &byte), 1);
  EXPECT_EQ(byte, scene_world(cx + 5, cy + 6));
  EXPECT_EQ(tag, 0xABCDu) << "inside the map's own rectangles the marked screen tag";
  // The world point's screen point is the map window's: its last column is still on the map.
  const int32_t last = cx + (kSceneClient.x1 - kSceneClient.x0) - 1;
  ASSERT_EQ(zoom_base_sample(nullptr, last, cy + 6, &tag, &byte), 1);
  EXPECT_EQ(tag, 0xABCDu) << "the window's last column";
  // Outside the copy the ring's bytes, the world's columns wrapping.
  const int32_t ox = cx - 700;
  ASSERT_EQ(zoom_copy_contains(ox, cy), 0);
  ASSERT_EQ(zoom_base_sample(nullptr, ox, cy, &tag, &byte), 1);
  // The world is 2560 columns wide. The sampler accepts a negative column, but the direct ring
  // read is given one already brought into range, as with -100 becoming 2460.
  EXPECT_EQ(byte, zoom_ring_pixel(ox < 0 ? ox + 2560 : ox, cy));
  uint8_t wrapped = 0;
  ASSERT_EQ(zoom_base_sample(nullptr, int64_t(ox) + 2560, cy, &tag, &wrapped), 1);
  EXPECT_EQ(wrapped, byte);
  Recorder::second_tag = 0x5151;
  // A value other than 0, so that the 0 expected below proves the second sampler wrote the byte.
  byte = 9;
  ASSERT_EQ(zoom_second_sample(nullptr, cx + 5, cy + 6, &tag, &byte), 1);
  EXPECT_EQ(tag, 0x5151u);
  EXPECT_EQ(byte, 0);
  EXPECT_EQ(zoom_second_sample(nullptr, ox, cy, &tag, &byte), 0) << "only inside the copy";
  EXPECT_EQ(zoom_second_sample(nullptr, cx + 5, 1600, &tag, &byte), 0);
}

// States by world column: 1 from the tag step, 2 (palette pixel) and 3 (material) on alternate
// frame pixels, 1 from terrain.
int32_t zmt_cache_rule(int32_t step, int64_t wx, int64_t) {
  // C++ gives a negative remainder for a negative column, so 4 is added and the remainder taken
  // again: column -1 gives 3, not -1. Remainder 0 is answered by the tag step and 3 by terrain,
  // while 1 and 2 pass on to the plain test and so to material.
  const int64_t k = ((wx % 4) + 4) % 4;
  if (step == kZmsTagPixel) return k == 0 ? 1 : 0;
  if (step == kZmsTerrain) return k == 3 ? 1 : 0;
  if (step == kZmsPlainTest) return 1;
  return 0;
}

// Starts each test from a cache filled by one whole composition, with shaded, palette and material
// pixels mixed in a known pattern.
class ZoomLayerModernCache : public ZoomLayerModern {
 public:
  void SetUp() override {
    ZoomLayerModern::SetUp();
    Recorder::rule = zmt_cache_rule;
    // Answers only where x + y is odd, so among the plain pixels material and palette alternate
    // like a chessboard. The choice depends on the frame pixel, not on the world point.
    zoom_modern_steps().material_pixel = [](int32_t x, int32_t y, uint32_t* out) {
      if (((x + y) & 1) == 0) return 0;
      *out = 0x777777;
      return 1;
    };
    // The rule and the material step must be in place before this first composition, as it fills
    // the cache from them. The damage it leaves is then taken, so a test sees only what it causes
    // itself.
    lay(1);
    compose();
    Rect damage{};
    zoom_take_damage(&damage);
  }
  // Returns a copy, because the next composition changes the cache in place and the tests compare
  // before with after.
  std::vector<uint8_t> states() const {
    const ZoomModernCache& c = zoom_cache();
    return std::vector<uint8_t>(c.states, c.states + size_t(c.width) * size_t(c.height));
  }
};

TEST_F(ZoomLayerModernCache, TheFirstCompositionShadesEveryPixelOnceAndTheNextReusesThem) {
  const Rect& b = zoom_layer().buffer_rect;
  // The count equals the area of the buffer. The set from shaded_by could not show this, since it
  // hides a pixel shaded twice.
  EXPECT_EQ(Recorder::shaded.load(), zoom_rect_area(b));
  const std::vector<uint8_t> s = states();
  for (uint8_t want : {kZoomCacheShaded, kZoomCachePalette, kZoomCacheMaterial})
    EXPECT_GT(std::count(s.begin(), s.end(), want), 1000) << int(want);
  EXPECT_EQ(std::count(s.begin(), s.end(), kZoomCacheNone), 0);
  EXPECT_TRUE(shaded_by(Rect{100, 100, 200, 200}).empty()) << "the damage is drawn from the cache";
  EXPECT_TRUE(scene_same(zoom_layer().reused, Rect{100, 100, 200, 200}));
  EXPECT_EQ(target[size_t(150) * 640 + 150], zoom_cache().colours[size_t(150 - b.y0) * size_t(b.x1 - b.x0) + size_t(150 - b.x0)]);
}

// The compositor is lent a pointer to the cache's colours. It has to be withdrawn, by telling it a
// null one, whenever the cache stops matching the frame and before the memory goes away.
TEST_F(ZoomLayerModernCache, TheCompositorKnowsTheCacheOnlyWhileItIsValidAndNeverAfterItIsFreed) {
  const ZoomModernCache& c = zoom_cache();
  const Rect& b = zoom_layer().buffer_rect;
  ASSERT_NE(c.colours, nullptr);
  EXPECT_EQ(Recorder::cache.colours, c.colours) << "told at the Modern composition";
  EXPECT_EQ((std::vector<int32_t>{Recorder::cache.width, Recorder::cache.height, Recorder::cache.left,
                                  Recorder::cache.top}),
            (std::vector<int32_t>{b.x1 - b.x0, b.y1 - b.y0, b.x0, b.y0}));
  // A plain draw leaves the cache behind what the frame shows: the compositor must not write into it.
  zoom_modern_steps().draws_map = [] { return int32_t{0}; };
  compose(Rect{100, 100, 120, 120});
  EXPECT_EQ(Recorder::cache.colours, nullptr);
  zoom_modern_steps().draws_map = [] { return int32_t{1}; };
  compose(Rect{100, 100, 120, 120});
  ASSERT_EQ(Recorder::cache.colours, c.colours) << "valid again";
  // Counting the notifications shows that freeing sends exactly one more; a null pointer alone
  // could be left over from an earlier one.
  const int32_t times = Recorder::cache.times;
  zoom_cache_free();
  EXPECT_EQ(Recorder::cache.times, times + 1);
  EXPECT_EQ(Recorder::cache.colours, nullptr) << "freed: told none first";
}

TEST_F(ZoomLayerModernCache, AViewMovedWithoutARedrawAskedForRedrawsWholeUnlessHeld) {
  ZoomLayerState& z = zoom_layer();
  // Moves the buffer's origin behind the layer's back, then clears the reason and the pending
  // area, so whatever appears in them afterwards comes from zoom_draw_rect.
  z.buffer_origin_x += 32;
  z.whole_reason = nullptr;
  z.pending = Rect{0, 0, 0, 0};
  z.held_now = 1;
  zoom_draw_rect(target.data(), 640, Rect{100, 100, 110, 110});
  EXPECT_EQ(z.whole_reason, nullptr) << "held: the old picture stays";
  z.held_now = 0;
  zoom_draw_rect(target.data(), 640, Rect{100, 100, 110, 110});
  EXPECT_STREQ(z.whole_reason, "zoom layer unmoved");
  EXPECT_TRUE(scene_same(z.pending, z.buffer_rect));
}

// A colour change concerns only pixels that show the palette directly. A pixel with the same index
// whose colour came from a step or from material keeps its cached colour and state.
TEST_F(ZoomLayerModernCache, APaletteChangeReshadesOnlyItsUnshadedPixels) {
  const std::vector<uint8_t> before = states();
  const uint8_t index = buffer_at(300, 300);
  set_colour(index, 0xABCDEF);
  frame(Rect{0, 0, 0, 0});
  const auto shaded = shaded_by();
  const ZoomLayerState& z = zoom_layer();
  std::set<std::pair<int32_t, int32_t>> want;
  for (int32_t y = z.buffer_rect.y0; y < z.buffer_rect.y1; ++y)
    for (int32_t x = z.buffer_rect.x0; x < z.buffer_rect.x1; ++x) {
      const uint8_t s = before[size_t(y - z.buffer_rect.y0) * size_t(z.buffer_w) + size_t(x - z.buffer_rect.x0)];
      if (buffer_at(x, y) == index && s == kZoomCachePalette) want.insert({x, y});
    }
  // Two empty sets would compare equal, so there must be at least one pixel to reshade.
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(shaded, want);
  const std::vector<uint8_t> after = states();
  for (size_t i = 0; i < after.size(); ++i)
    if (before[i] == kZoomCacheShaded || before[i] == kZoomCacheMaterial) {
      ASSERT_EQ(after[i], before[i]) << i;
    }
}

TEST_F(ZoomLayerModernCache, AScrollForgetsMaterialEverywhereAndTheExposedStripWidenedByTwoSquares) {
  const std::vector<uint8_t> before = states();
  const ZoomLayerState& z = zoom_layer();
  const Rect b = z.buffer_rect;
  const int64_t scrolls = int64_t(z.scrolls);
  // One square to the right, small enough for the scroll shortcut, which moves the cached pixels
  // along with the picture.
  view_at(11, 5);
  frame();
  const auto shaded = shaded_by();
  ASSERT_EQ(int64_t(z.scrolls), scrolls + 1) << "the move took the scroll shortcut";
  // A square is 32 world pixels, so 48 layer pixels at 3 to 2. The strip is 48 + 96 = 144 wide;
  // with a right edge at 560 it begins at column 416.
  const int32_t dx = 48, strip = dx + 96;  // one square of 48 layer pixels, widened by two
  std::set<std::pair<int32_t, int32_t>> want;
  for (int32_t y = b.y0; y < b.y1; ++y)
    for (int32_t x = b.x0; x < b.x1; ++x) {
      const bool exposed = x >= b.x1 - strip;
      // After the scroll, column x holds what was at x + 48, so the old state is looked up there:
      // column 80 takes that of column 128. Testing exposed first also keeps x + 48 inside the
      // row.
      const bool material =
          !exposed && before[size_t(y - b.y0) * size_t(z.buffer_w) + size_t(x + dx - b.x0)] == kZoomCacheMaterial;
      if (exposed || material) want.insert({x, y});
    }
  EXPECT_EQ(shaded.size(), want.size());
  EXPECT_EQ(shaded, want);
}

// A held composition must leave the cache alone whatever has changed meanwhile. Here both a new
// zoom count and an invalidated square arrive during the hold, and the clearing that follows
// covers the two together.
TEST_F(ZoomLayerModernCache, ANewZoomCountClearsAllExceptWhileHeldAndHeldInvalidationsWait) {
  ComposeTraceCapture trace;
  const Rect& b = zoom_layer().buffer_rect;
  // Held: the game moved on and its window does not show it yet.
  game.set16(gg::g_mapViewLeft.base(), 11);
  frame(Rect{0, 0, 0, 0});
  ASSERT_EQ(zoom_source_ready(), 0);
  Recorder::count = 2;
  const Rect square{b.x0 + 48, b.y0 + 48, b.x0 + 96, b.y0 + 96};
  // World pixels 32 to 64 from the origin are layer pixels 48 to 96, the same area as square.
  zoom_invalidate_world_at(zoom_layer().mapping.origin_x + 32, zoom_layer().mapping.origin_y + 32,
                           zoom_layer().mapping.origin_x + 64, zoom_layer().mapping.origin_y + 64, 0);
  EXPECT_TRUE(shaded_by(Rect{100, 100, 300, 300}).empty()) << "held: the cache stands";
  EXPECT_TRUE(trace.named("mm-clr").empty());
  EXPECT_EQ(state_at(square.x0, square.y0) != kZoomCacheNone, true) << "the invalidation waits";
  // The flag records that invalidations are waiting; without it the hold would lose them.
  EXPECT_EQ(zoom_cache().stale_pending, 1);
  // The game's window catches up: the next composition is not held and clears all.
  game.set16(gg::g_mapViewLeft.base(), 10);
  frame();
  ASSERT_NE(zoom_source_ready(), 0);
  const auto shaded = shaded_by(kSceneClient);
  EXPECT_EQ(trace.named("mm-clr"), (std::vector<std::string>{"mm-clr 1 1 2 0"}));
  EXPECT_EQ(int64_t(shaded.size()), zoom_rect_area(b));
  EXPECT_EQ(zoom_cache().stale_pending, 0);
}

// The zoom count stays the same here, so nothing is cleared as a whole and the waiting square
// shows up alone: 48 by 48, or 2304 pixels.
TEST_F(ZoomLayerModernCache, HeldInvalidationsAreAppliedAtTheNextCompositionNotHeld) {
  const Rect& b = zoom_layer().buffer_rect;
  game.set16(gg::g_mapViewLeft.base(), 11);
  frame(Rect{0, 0, 0, 0});
  ASSERT_EQ(zoom_source_ready(), 0);
  const ZoomLayerMapping& m = zoom_layer().mapping;
  zoom_invalidate_world_at(m.origin_x + 32, m.origin_y + 32, m.origin_x + 64, m.origin_y + 64, 0);
  EXPECT_TRUE(shaded_by().empty());
  game.set16(gg::g_mapViewLeft.base(), 10);
  frame(Rect{0, 0, 0, 0});
  ASSERT_NE(zoom_source_ready(), 0);
  const auto shaded = shaded_by();
  std::set<std::pair<int32_t, int32_t>> want;
  for (int32_t y = b.y0 + 48; y < b.y0 + 96; ++y)  // world pixels 32..64 at 3 layer pixels per 2
    for (int32_t x = b.x0 + 48; x < b.x0 + 96; ++x) want.insert({x, y});
  EXPECT_EQ(shaded, want);
}

// At every pool size the row jobs give the frame, the cache and the reused rows of one thread: the
// pool takes the job whenever it has a second thread, and runs it whatever the processors (on one,
// the caller runs every row itself).
TEST_F(ZoomLayerModern, RowJobsInParallelGiveTheFrameTheCacheAndTheReusedRowsOfOneThread) {
  Recorder::rule = zmt_cache_rule;
  // Lets the recorder grant jobs, so the pool is used as soon as it has two threads.
  Recorder::grant_job = 1;
  lay(1);
  compose();
  const Rect& b = zoom_layer().buffer_rect;
  struct Result {
    std::vector<uint32_t> frame, colours;
    std::vector<uint8_t> states;
    Rect reused;
    int32_t jobs, threads;
  };
  // Each run starts from the same partly forgotten cache. The forgotten length is (y * 7) % 400,
  // so it differs from row to row: row 40 loses 280 pixels and row 400 none. Rows in between stay
  // whole and come from the cache.
  const auto run = [&](int32_t threads) {
    parallel_set_cap(threads);
    // Half the cache forgotten so that the rows mix reused and shaded runs.
    for (int32_t y = b.y0; y < b.y1; y += 2) zoom_cache_forget(Rect{b.x0, y, b.x0 + (y * 7) % 400, y + 1});
    std::fill(target.begin(), target.end(), kSceneSentinel);
    const int32_t jobs = Recorder::jobs;
    // Emptied so that the rectangle returned is the work of this draw alone; the rows of all
    // threads must add up to the same one.
    zoom_layer().reused = Rect{0, 0, 0, 0};
    zoom_draw_rect(target.data(), 640, b);
    const ZoomModernCache& c = zoom_cache();
    const size_t n = size_t(c.width) * size_t(c.height);
    // Everything is copied out, because the next run overwrites the target and the cache.
    return Result{target,
                  std::vector<uint32_t>(c.colours, c.colours + n),
                  std::vector<uint8_t>(c.states, c.states + n),
                  zoom_layer().reused,
                  Recorder::jobs - jobs,
                  worker_count()};
  };
  // The single-threaded result is the reference. It must start no job and must have reused
  // something, or the comparison would not cover the reuse path.
  const Result one = run(1);
  EXPECT_EQ(one.jobs, 0);
  EXPECT_FALSE(host_rect_empty(&one.reused));
  for (const int32_t threads : {2, 3, 8}) {
    const Result pool = run(threads);
    // The process's pool may be smaller than the cap; a pool of one runs the rows inline.
    EXPECT_EQ(pool.jobs, pool.threads >= 2 ? 1 : 0) << threads;
    EXPECT_TRUE(one.frame == pool.frame) << threads;
    EXPECT_TRUE(one.colours == pool.colours) << threads;
    EXPECT_TRUE(one.states == pool.states) << threads;
    EXPECT_TRUE(scene_same(one.reused, pool.reused)) << threads;
  }
  // The cap is process-wide, so it is put back to 0 and later tests do not inherit the 8.
  parallel_set_cap(0);
}

// A row band reads the layer only through its job's record: with the layer's buffer, copy, world
// images, mapping and map window gone from the layer after the record was taken, the band draws
// what it drew and the samplers answer what they answered.
TEST_F(ZoomLayerModern, ARowJobDrawsFromItsJobRecordAlone) {
  Recorder::rule = zmt_cache_rule;
  lay(1);
  compose();
  Recorder::logging = true;
  Recorder::marked_tag = 0x2A2A, Recorder::second_tag = 0x3B3B;  // the screen's tags over the map
  const Rect& b = zoom_layer().buffer_rect;
  const Rect rows{b.x0, b.y0, b.x1, b.y0 + 6};
  // Draws the first six rows as one band on the calling thread. It forgets the same pixels each
  // time, so both calls have the same shading to do, and it uses a fresh output so nothing shows
  // through from the call before.
  const auto band = [&](const ZoomShadeView& view) {
    for (int32_t y = rows.y0; y < rows.y1; ++y) zoom_cache_forget(Rect{b.x0, y, b.x0 + 200 + y % 7, y + 1});
    std::vector<uint32_t> out(target.size(), kSceneSentinel);
    ZoomRowJobs jobs{};
    jobs.view = view;
    jobs.pixels = out.data();
    jobs.pitch = 640;
    jobs.rect = rows;
    jobs.palette = zoom_copy_palette();
    jobs.count = 1;
    Recorder::calls.clear();
    zoom_row_job(&jobs, 0);
    return out;
  };
  // The samplers the compositor's steps read the world through, over the copy and beyond it.
  const auto samples = [](const ZoomShadeView& v) {
    std::vector<uint64_t> out;
    for (int32_t i = 0; i < 64; ++i) {
      uint32_t tag = 0, second_tag = 0;
      uint8_t byte = 0, second_byte = 0;
      const int64_t x = 200 + 37 * i, y = 100 + 11 * i;
      void* const context = const_cast<ZoomShadeView*>(&v);
      const int32_t got = zoom_base_sample(context, x, y, &tag, &byte);
      const int32_t second = zoom_second_sample(context, x, y, &second_tag, &second_byte);
      // Packs the answers into one value: the tag in the upper 32 bits, the byte from bit 8, the
      // first sampler's result in bit 1 and the second's in bit 0. The second tag needs an entry
      // of its own.
      out.push_back(uint64_t(tag) << 32 | uint64_t(byte) << 8 | uint64_t(got) << 1 | uint64_t(second));
      out.push_back(second_tag);
    }
    return out;
  };
  // The record is taken while the layer is still intact; both bands and both rounds of samples use
  // this one copy.
  const ZoomShadeView view = zoom_shade_view();
  const std::vector<uint32_t> want = band(view);
  // Copied, because band clears the log when it runs again.
  const std::vector<ZoomModernCall> want_calls = Recorder::calls;
  const std::vector<uint64_t> want_samples = samples(view);
  ZoomState& s = zoom_state();
  const ZoomLayerState layer = s.layer;
  const ZoomMapCopy copy = s.copy.copy;
  uint8_t* const ring = s.ring_windows.picture;
  const ZoomMapWindow window = s.view.window;
  // Pointers are nulled and positions shifted, so a read that goes past the record either fails at
  // once or gives other pixels and tags.
  s.layer.buffer8 = nullptr, s.layer.buffer32 = nullptr, s.layer.mapping.valid = 0, s.layer.mapping.origin_x += 64;
  s.copy.copy.pixels = nullptr, s.ring_windows.picture = nullptr;
  s.view.window.x += 16, s.view.window.visible_count = 0, s.view.window.own_count = 0;
  Recorder::calls.clear();
  const std::vector<uint32_t> got = band(view);
  const std::vector<ZoomModernCall> got_calls = Recorder::calls;
  const std::vector<uint64_t> got_samples = samples(view);
  // Put back before the checks: a failing ASSERT leaves the test at once, and TearDown needs the
  // real pointers to release the scene.
  s.layer = layer, s.copy.copy = copy, s.ring_windows.picture = ring, s.view.window = window;
  EXPECT_TRUE(got == want);
  EXPECT_TRUE(got_samples == want_samples);
  ASSERT_EQ(got_calls.size(), want_calls.size());
  for (size_t i = 0; i < got_calls.size(); ++i)
    EXPECT_TRUE(got_calls[i].tag == want_calls[i].tag && got_calls[i].wx == want_calls[i].wx) << i;
  // Two untouched outputs would also be equal, so this makes sure the band drew.
  EXPECT_NE(want[size_t(rows.y0) * 640 + size_t(rows.x0)], kSceneSentinel);
}

// Both sides of the limit are tried: 256 * 255 = 65,280 pixels stay on one thread and 256 * 256 =
// 65,536 go to the pool. The 70,000 pixels in a single row are enough in number but cannot be
// divided into bands.
TEST_F(ZoomLayerModern, NoJobStartsBelow65536PixelsOrTwoRows) {
  Recorder::grant_job = 1;
  lay(1);
  compose();
  parallel_set_cap(4);
  // The process may have only one worker whatever the cap, and then even the large rectangle
  // starts no job.
  const bool pool = worker_count() >= 2;
  const int32_t before = Recorder::jobs;
  const Rect& b = zoom_layer().buffer_rect;
  zoom_draw_rect(target.data(), 640, Rect{b.x0, b.y0, b.x0 + 256, b.y0 + 255});
  EXPECT_EQ(Recorder::jobs - before, 0) << "65,280 pixels";
  EXPECT_EQ(zoom_rows_on_pool(target.data(), 640, Rect{0, 0, 70000, 1}, zoom_copy_palette()), 0) << "one row";
  zoom_draw_rect(target.data(), 640, Rect{b.x0, b.y0, b.x0 + 256, b.y0 + 256});
  EXPECT_EQ(Recorder::jobs - before, pool ? 1 : 0) << "65,536 pixels";
  parallel_set_cap(0);
}

}  // namespace

namespace {

void zmt_verify(bool on) {
  if (on)
    test_setenv("QOR64_MODERN_VERIFY", "1");
  else
    test_unsetenv("QOR64_MODERN_VERIFY");
  // Changing the variable is not enough: the host keeps the mode it read, so it has to read it
  // again.
  host_modern_verify_read();
}

// The X lines of one code as written: "0 400 10 10 30 30 -1 -1 2".
std::vector<std::string> zmt_x_lines(const ComposeXLineCapture& log, int32_t code) {
  std::vector<std::string> out;
  for (const ComposeXLine& x : log.lines(code)) {
    // Order of the parts: the pixels found, the pixels compared, the rectangle, the first pixel
    // found (-1 -1 when there is none) and the code.
    std::string line = std::to_string(x.count) + " " + std::to_string(x.total);
    for (const int v : x.v) line += " " + std::to_string(v);
    out.push_back(line + " " + std::to_string(x.kind));
  }
  return out;
}

// Runs the cache tests' rule with the verify mode on and captures the lines it writes. The mode is
// switched on before the base set-up and off after the base teardown, so it covers the layer's
// whole life.
class ZoomLayerVerify : public ZoomLayerModern {
 public:
  void SetUp() override {
    zmt_verify(true);
    ZoomLayerModern::SetUp();
    Recorder::rule = zmt_cache_rule;
    log = std::make_unique<ComposeXLineCapture>();
  }
  void TearDown() override {
    log.reset();
    ZoomLayerModern::TearDown();
    zmt_verify(false);
  }
  // A shaded pixel of the area and its cache colour made wrong.
  std::pair<int32_t, int32_t> break_cache(const Rect& area) {
    // Looks through the area row by row and spoils the first shaded pixel, leaving its state as it
    // was, so the next composition takes the wrong colour for a good one. Returns -1, -1 if the
    // area has no shaded pixel, which callers must check before using the point.
    const ZoomModernCache& c = zoom_cache();
    const Rect& b = zoom_layer().buffer_rect;
    for (int32_t y = area.y0; y < area.y1; ++y)
      for (int32_t x = area.x0; x < area.x1; ++x) {
        const size_t at = size_t(y - b.y0) * size_t(c.width) + size_t(x - b.x0);
        if (c.states[at] != kZoomCacheShaded) continue;
        const_cast<uint32_t*>(c.colours)[at] = 0x00DEAD;
        return {x, y};
      }
    return {-1, -1};
  }
  std::unique_ptr<ComposeXLineCapture> log;
};

TEST_F(ZoomLayerVerify, ACorrectCompositionReportsNoDifferenceOverWhatItCompared) {
  lay(1);
  compose();
  // The whole buffer was compared: 480 * 416 = 199,680 pixels, none different.
  EXPECT_EQ(zmt_x_lines(*log, 2), (std::vector<std::string>{"0 199680 80 40 560 456 -1 -1 2"}));
  EXPECT_EQ(zmt_x_lines(*log, 13), (std::vector<std::string>{"0 199680 80 40 560 456 -1 -1 13"}))
      << "every redrawn pixel had its source";
  EXPECT_EQ(Recorder::detached_redraws, 1);
  compose(Rect{100, 100, 120, 110});
  EXPECT_EQ(zmt_x_lines(*log, 2).back(), "0 200 100 100 120 110 -1 -1 2");
}

TEST_F(ZoomLayerVerify, TheCoverageCheckCountsRedrawnPixelsWithoutASourceNotThoseOfTheWorldPictures) {
  lay(1);
  // The game moved its view and its window does not show it yet: the copy is not current, and the
  // first composition (nothing to hold on to) redraws from it all the same.
  game.set16(gg::g_mapViewLeft.base(), 11);
  frame(Rect{0, 0, 0, 0});
  ASSERT_EQ(zoom_source_ready(), 0);
  compose();
  EXPECT_EQ(zmt_x_lines(*log, 13), (std::vector<std::string>{"199680 199680 80 40 560 456 80 40 13"}));
  EXPECT_EQ(zoom_verify_missing_total(), 199680u);
  // The window catches up: what is redrawn now has its source.
  game.set16(gg::g_mapViewLeft.base(), 10);
  frame(Rect{0, 0, 0, 0});
  ASSERT_NE(zoom_source_ready(), 0);
  // Cached pixels are not redrawn and so would not be counted; forgetting these 20 * 10 pixels
  // gives the check its 200.
  zoom_cache_forget(Rect{100, 100, 120, 110});
  compose(Rect{100, 100, 120, 110});
  EXPECT_EQ(zmt_x_lines(*log, 13).back(), "0 200 100 100 120 110 -1 -1 13");
  // The total adds up over compositions, so an unchanged value means nothing new was missing.
  EXPECT_EQ(zoom_verify_missing_total(), 199680u);
  // Reduced, the world around the game's view comes from the world pictures: not missing.
  lay(-1);
  compose();
  const std::vector<std::string> reduced = zmt_x_lines(*log, 13);
  ASSERT_FALSE(reduced.empty());
  // Only the start is compared, which fixes the counts and leaves the rest of the line open.
  EXPECT_EQ(reduced.back().rfind("0 199680 ", 0), 0u) << reduced.back();
  EXPECT_EQ(zoom_verify_missing_total(), 199680u);
}

TEST_F(ZoomLayerVerify, AClipChangeVerifiesEveryRectangleWithCode14) {
  lay(1);
  compose();
  const Rect half{80, 40, 320, 456};
  // The clip is the left half only, yet the line expected below covers the full buffer, so the
  // check after a clip change is not limited to the clip.
  zoom_clip_change(zoom_frame_view(), &half, 1, &kSceneClient, 1);
  compose();
  EXPECT_EQ(zmt_x_lines(*log, 14), (std::vector<std::string>{"0 199680 80 40 560 456 -1 -1 14"}));
  compose();
  EXPECT_EQ(zmt_x_lines(*log, 14).size(), 1u) << "once";
}

TEST_F(ZoomLayerVerify, ACacheBrokenOnPurposeIsFoundAtItsFirstPixel) {
  ComposeTraceCapture trace;
  lay(1);
  compose();
  const Rect area{290, 190, 310, 210};
  const auto [x, y] = break_cache(area);
  ASSERT_GE(x, 0);
  compose(area);
  // One wrong pixel among 20 * 20 = 400. As it is the only one, the first difference reported must
  // be the pixel break_cache returned.
  const std::string want = "1 400 290 190 310 210 " + std::to_string(x) + " " + std::to_string(y) + " 2";
  EXPECT_EQ(zmt_x_lines(*log, 2).back(), want);
  const std::vector<std::string> mmv = trace.named("mmv");
  ASSERT_EQ(mmv.size(), 1u);
  EXPECT_EQ(target[size_t(y) * 640 + size_t(x)], 0xDEADu) << "the frame shows the broken colour";
  // 57005 is 0xDEAD in decimal, the colour the frame showed.
  EXPECT_EQ(mmv[0].rfind("mmv " + std::to_string(x) + " " + std::to_string(y) + " 57005 ", 0), 0u) << mmv[0];
  EXPECT_EQ(trace.named("mmv-k"), (std::vector<std::string>{"mmv-k 0 1 0 0"}));
  ASSERT_EQ(trace.named("mmv-e").size(), 1u);
  EXPECT_EQ(trace.named("mmv-v").size(), 1u);
}

TEST_F(ZoomLayerVerify, WithoutTheVerifyModeNoLinesNoEventsAndTheSamePixels) {
  ComposeTraceCapture trace;
  lay(1);
  compose();
  const Rect area{290, 190, 310, 210};
  break_cache(area);
  compose(area);
  // Kept from the verified draw, with the broken colour in it. The check must report the
  // difference without repairing the frame, so the draw without the mode has to give the same
  // pixels.
  const std::vector<uint32_t> verified = target;
  zmt_verify(false);
  // The verified draws have already written lines and events, so the test compares counts instead
  // of expecting none.
  const size_t lines = log->lines().size();
  const size_t events = trace.named("mmv").size();
  std::fill(target.begin(), target.end(), kSceneSentinel);
  compose(Rect{0, 0, 640, 480});
  compose(area);
  EXPECT_EQ(log->lines().size(), lines);
  EXPECT_EQ(trace.named("mmv").size(), events);
  for (int32_t py = area.y0; py < area.y1; ++py)
    for (int32_t px = area.x0; px < area.x1; ++px)
      ASSERT_EQ(target[size_t(py) * 640 + size_t(px)], verified[size_t(py) * 640 + size_t(px)]) << px << "," << py;
}

}  // namespace
