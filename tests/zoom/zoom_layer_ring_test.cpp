// The world pictures of the reduced levels over seeded worlds: each square of the Windows picture
// is what the square painter draws of it alone; a change repaints exactly the squares whose look or
// label changed, labels wrapping across the map's edge; past 512 squares the layer is redrawn
// whole; nothing is built at the other levels; a 32-byte name stays terminated.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "formats/dos/dosfmt_data.h"
#include "host/host_pinned.h"
#include "support/dos_edition.h"
#include "support/compose_fresh.h"
#include "support/dos_engine_recorder.h"
#include "support/pack_fake.h"
#include "support/zoom_world_copy.h"
#include "zoom/dos/zoom_dos_hooks.h"
#include "zoom/dos/zoom_dos_square.h"
#include "zoom/layer/zoom_ring.h"
#include "zoom/world/zoom_paint.h"
#include "zoom/zoom_state.h"
#include "zoom_layer_scene.h"

namespace {

using RingSquares = std::set<std::pair<int32_t, int32_t>>;

class ZoomRing : public ZoomLayerScene {
 protected:
  void SetUp() override {
    ZoomLayerScene::SetUp();
    ZoomWorldCopySeed::fill(155);
  }
  // The squares a dirty-flag array (index x * 50 + y) marks.
  static RingSquares marked(const uint8_t* flags) {
    RingSquares out;
    for (int32_t x = 0; x < 80; ++x)
      for (int32_t y = 0; y < 50; ++y)
        if (flags[x * 50 + y] != 0) out.insert({x, y});
    return out;
  }
  static RingSquares dirty() { return marked(zoom_ring_dirty()); }
  // The squares of the row under (x, y) a label of no measured width covers: five either side.
  static RingSquares label_row(int32_t x, int32_t y) {
    RingSquares out;
    for (int32_t c = x - 5; c <= x + 5; ++c) out.insert({(c + 80) % 80, y + 1});
    return out;
  }
};

TEST_F(ZoomRing, EverySquareIsThePainterOfItAloneAndAChangeRepaintsOnlyIt) {
  ZoomWorldCopySeed::add_city(0, 20, 10, 0, "Aram");
  ZoomWorldCopySeed::next();
  lay(-1);
  zoom_ring_update();
  const uint8_t* picture = zoom_ring_picture();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(dirty().size(), 4000u);
  WorldSnapshot s;
  zoom_world_over(&s, zoom_world_copy_record());
  std::vector<uint8_t> alone(32 * 32);
  const ZoomPort port{alone.data(), 32, 32, 32};
  for (int32_t x = 0; x < 80; ++x)
    for (int32_t y = 0; y < 50; ++y) {
      std::fill(alone.begin(), alone.end(), 0);
      zoom_square_paint_at(&s, x, y, port, 0, 0);
      for (int32_t r = 0; r < 32; ++r)
        ASSERT_EQ(std::memcmp(picture + (y * 32 + r) * 2560 + x * 32, alone.data() + r * 32, 32), 0)
            << x << "," << y << " row " << r;
    }

  // The city's size seen is its square's look alone.
  zoom_world_copy_record()->cities[7] = 9;
  ZoomWorldCopySeed::next();
  zoom_ring_update();
  EXPECT_EQ(dirty(), (RingSquares{{20, 10}}));
  // Nothing changed: nothing repainted.
  const uint32_t updates = zoom_step_counters().world_updates;
  zoom_ring_update();
  EXPECT_EQ(zoom_step_counters().world_updates, updates);
}

TEST_F(ZoomRing, RenamedCitiesRepaintTheirLabelRowsAcrossTheEdgeAndNotBelowTheMap) {
  const struct {
    int32_t x, y;
    RingSquares squares;
  } cases[] = {{30, 20, label_row(30, 20)}, {0, 7, label_row(0, 7)}, {79, 7, label_row(79, 7)}, {40, 49, {}}};
  lay(-1);
  for (const auto& c : cases) {
    ZoomWorldCopySeed::fill(7);
    ZoomWorldCopySeed::add_city(3, c.x, c.y, 0, "Old");
    ZoomWorldCopySeed::next();
    zoom_ring_update();
    ZoomWorldCopySeed::rename(3, "Newer");
    ZoomWorldCopySeed::next();
    zoom_ring_update();
    EXPECT_EQ(dirty(), c.squares) << c.x << "," << c.y;
    int32_t n = 0;
    const ZoomRingLabel* l = zoom_ring_labels(&n);
    ASSERT_EQ(n, 1);
    EXPECT_STREQ(l[0].name, "Newer");
  }
  // A city gone takes its label's squares with it.
  ZoomWorldCopySeed::fill(7);
  ZoomWorldCopySeed::add_city(3, 79, 7, 0, "Old");
  ZoomWorldCopySeed::next();
  zoom_ring_update();
  zoom_world_copy_record()->cities[3 * 28 + 6] = 255;
  ZoomWorldCopySeed::next();
  zoom_ring_update();
  RingSquares expected = label_row(79, 7);
  expected.insert({79, 7});
  EXPECT_EQ(dirty(), expected);
}

TEST_F(ZoomRing, PastFiveHundredAndTwelveSquaresTheLayerIsRedrawnWhole) {
  // Over a world the viewer has not seen, a square revealed apart from the others changes its own
  // look only.
  std::memset(zoom_world_copy_record()->seen, 0, sizeof zoom_world_copy_record()->seen);
  ZoomWorldCopySeed::next();
  lay(-1);
  compose();
  const auto reveal = [](int32_t count, uint8_t value) {
    WorldCopy& w = *zoom_world_copy_record();
    for (int32_t i = 0; i < count; ++i) w.seen[((i % 40 * 2 + 16) % 80) * 50 + i / 40 * 2 + 10 + 1] = value;
    ZoomWorldCopySeed::next();
  };
  const struct {
    int32_t squares, whole;
  } cases[] = {{512, 0}, {513, 1}, {1, 0}};
  for (const auto& c : cases) {
    reveal(c.squares, 1);
    zoom_layer().whole_pending = 0;
    zoom_layer().reason = nullptr;
    zoom_layer().pending = Rect{0, 0, 0, 0};
    zoom_ring_update();
    EXPECT_EQ(static_cast<int32_t>(dirty().size()), c.squares);
    EXPECT_EQ(zoom_layer().whole_pending, c.whole) << c.squares;
    if (c.whole != 0) EXPECT_STREQ(zoom_layer().reason, "zoom layer ring");
    else EXPECT_EQ(host_rect_empty(&zoom_layer().pending), 0) << c.squares;
    reveal(c.squares, 0);
    zoom_ring_update();
  }
}

TEST_F(ZoomRing, NothingIsBuiltAtLevelZeroAndAFreedRingAnswersZero) {
  zoom_ring_update();
  EXPECT_EQ(zoom_ring_picture(), nullptr);
  EXPECT_EQ(zoom_ring_stale(), 0);
  lay(-1);  // its frame builds the picture
  EXPECT_NE(zoom_ring_picture(), nullptr);
  EXPECT_EQ(zoom_ring_stale(), 0);
  ZoomWorldCopySeed::next();
  EXPECT_EQ(zoom_ring_stale(), 1);
  zoom_ring_free();
  EXPECT_EQ(zoom_ring_picture(), nullptr);
  EXPECT_EQ(zoom_ring_pixel(5, 5), 0);
  EXPECT_EQ(zoom_ring_tag(5, 5), 0u);
  EXPECT_EQ(zoom_ring_stale(), 1);
}

TEST_F(ZoomRing, TheTagImageLivesWhileThePackDrawsMapSquaresAndItsFirstAppearanceRepaintsAll) {
  lay(-1);
  EXPECT_EQ(zoom_ring_tags(), nullptr);
  PackFake pack;
  compose_fresh();
  ASSERT_EQ(compose_arm_provenance(), 0);
  pack.add_asset(40, pack.add_image(32, 32, [](int32_t, int32_t) { return 0xFF000000u; }));
  pack.install();
  ASSERT_EQ(compose_load_pack("pack"), 0);
  compose_set_enabled(1);
  ASSERT_EQ(compose_pack_draws_map(), 1);
  ZoomWorldCopySeed::next();
  zoom_ring_update();
  EXPECT_NE(zoom_ring_tags(), nullptr);
  EXPECT_EQ(dirty().size(), 4000u);
  compose_fresh();
  ZoomWorldCopySeed::next();
  zoom_ring_update();
  EXPECT_EQ(zoom_ring_tags(), nullptr);
  EXPECT_EQ(dirty().size(), 0u);
  EXPECT_EQ(zoom_ring_tag(10, 10), 0u);
}

TEST_F(ZoomRing, AThirtyTwoCharacterNameIsKeptTerminated) {
  ZoomWorldCopySeed::add_city(1, 10, 10, 0, std::string(32, 'Q'));
  ZoomWorldCopySeed::add_city(2, 12, 10, 0, "Short");
  WorldSnapshot s;
  zoom_world_over(&s, zoom_world_copy_record());
  ZoomRingLabel labels[kZoomRingLabels];
  std::memset(labels, 0x7F, sizeof labels);
  ASSERT_EQ(zoom_city_labels(&s, labels), 2);
  EXPECT_EQ(std::strlen(labels[0].name), 31u);
  EXPECT_EQ(labels[0].name[31], 0);
  EXPECT_STREQ(labels[1].name, "Short");
  // A city neither the viewer's nor seen, and any draw mode but 0, give no label.
  zoom_world_copy_record()->cities[2 * 28 + 8] = 0;
  zoom_world_copy_record()->cities[2 * 28 + 11] = 3;
  zoom_world_over(&s, zoom_world_copy_record());
  EXPECT_EQ(zoom_city_labels(&s, labels), 1);
  zoom_world_copy_record()->words[2] = 1;
  zoom_world_over(&s, zoom_world_copy_record());
  EXPECT_EQ(zoom_city_labels(&s, labels), 0);
}

// The DOS picture over the recorder of the DOS painters, the DOS data open.
class ZoomRingDos : public ZoomRing {
 protected:
  void SetUp() override {
    ZoomRing::SetUp();
    source_.pinned_table = pinned_table_for(&source_.edition, nullptr);
    pinned_install(source_.pinned_table.rows.data(), static_cast<uint32_t>(source_.pinned_table.rows.size()));
    ASSERT_EQ(dos_data_open(), 0) << dos_data_error_text();
    zoom_layer().forced_art = kZoomArtDos;
  }
  void TearDown() override {
    zoom_ring_free();
    dos_data_close();
    ZoomRing::TearDown();
  }
  static RingSquares dos_dirty() { return marked(zoom_ring_dos_dirty()); }
  DosEngineRecorder recorder_;
  DosEditionSource source_{dos_edition()};
};

TEST_F(ZoomRingDos, ASurfaceOfTheInstanceRepaintedByDescriptionAndLabelsAcrossTheEdge) {
  ZoomWorldCopySeed::add_city(0, 0, 12, 0, "Ab");
  ZoomWorldCopySeed::next();
  lay(-1);  // its frame builds the DOS picture
  const DosSurface* surface = zoom_ring_dos_surface();
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(recorder_.surface_allocs, 1u);
  EXPECT_EQ(surface->width, 1280);
  EXPECT_EQ(surface->height, 800);
  EXPECT_EQ(dos_dirty().size(), 4000u);
  int32_t n = 0;
  const ZoomDosRingLabel* l = zoom_ring_dos_labels(&n);
  ASSERT_EQ(n, 1);
  // Under the square, 8 pixels to its left: over the map's left edge.
  EXPECT_TRUE(scene_same(Rect{l[0].left, l[0].top, l[0].right, l[0].bottom}, Rect{-8, 208, 0, 216}));

  // The city's size seen changes its description alone.
  zoom_world_copy_record()->cities[7] = 8;
  ZoomWorldCopySeed::next();
  zoom_ring_refresh();
  EXPECT_EQ(dos_dirty(), (RingSquares{{0, 12}}));

  // A longer name: the squares under the old label (column 79) and the new one (79 to 1).
  ZoomWorldCopySeed::rename(0, "Abcdefghi");
  ZoomWorldCopySeed::next();
  zoom_ring_refresh();
  EXPECT_EQ(dos_dirty(), (RingSquares{{79, 13}, {0, 13}, {1, 13}}));
  l = zoom_ring_dos_labels(&n);
  EXPECT_EQ(l[0].right, -8 + 9 * 4);
  // And back: the old label's squares are repainted with the new one's, the name drawn at the
  // right edge too (the square at column 79 shows its first pixels).
  const uint32_t labels = zoom_dos_paint_counters().ring_labels;
  ZoomWorldCopySeed::rename(0, "Ab");
  ZoomWorldCopySeed::next();
  zoom_ring_refresh();
  EXPECT_EQ(dos_dirty(), (RingSquares{{79, 13}, {0, 13}, {1, 13}}));
  // Wholly left of column 0: drawn only in the square at column 79, moved by 1280.
  EXPECT_EQ(zoom_dos_paint_counters().ring_labels - labels, 1u);
  // The same name measured narrower: its old extent's squares too.
  ZoomWorldCopySeed::rename(0, "Abcdefghi");
  ZoomWorldCopySeed::next();
  zoom_ring_refresh();
  recorder_.char_width = 2;
  ZoomWorldCopySeed::next();
  zoom_ring_refresh();
  EXPECT_EQ(dos_dirty(), (RingSquares{{79, 13}, {0, 13}, {1, 13}}));
  recorder_.char_width = 4;
  EXPECT_EQ(recorder_.surface_allocs, 1u);

  // Unusable DOS data: the picture keeps what it has and nothing is painted.
  dos_data_close();
  const uint32_t updates = zoom_step_counters().world_dos_updates;
  ZoomWorldCopySeed::next();
  zoom_ring_refresh();
  EXPECT_EQ(zoom_step_counters().world_dos_updates, updates);
  EXPECT_EQ(zoom_ring_stale(), 0);
  zoom_ring_free();
  EXPECT_EQ(recorder_.surface_frees, 1u);
  EXPECT_EQ(zoom_ring_dos_surface(), nullptr);
}

}  // namespace
