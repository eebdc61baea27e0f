// The world-square placement cache: the slots of the four world copies, what a square's picture
// tags say it shows (one entry per placement, the lower of two overlapping instances first), its
// staleness after the zoom release, and the thread's gathered lists with and without overflow.
#include "modern/compose/compose_zoom_squares.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "modern/compose/compose_record.h"
#include "modern/compose/compose_services.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_tag.h"
#include "support/compose_fresh.h"
#include "support/pack_fake.h"

namespace {

constexpr int32_t kZsqSlot = 3, kZsqPic = 7;

// World pixels with picture tags, painted as the zoom layer's picture would be: later paints on top.
struct ZsqWorld {
  std::map<std::pair<int64_t, int64_t>, uint32_t> tags;
  int32_t reads = 0;
  void paint(int32_t slot, int32_t ax, int32_t ay, int32_t w, int32_t h, int64_t ox, int64_t oy) {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) tags[{ox + x, oy + y}] = compose_make_picture_tag(slot, ax + x, ay + y);
  }
  static int32_t read(void* context, int64_t x, int64_t y, uint32_t* tag, uint8_t* index) {
    auto* world = static_cast<ZsqWorld*>(context);
    ++world->reads;
    *index = 1;
    const auto it = world->tags.find({x, y});
    *tag = it == world->tags.end() ? 0 : it->second;
    return 1;
  }
  ComposeTagReader reader() { return ComposeTagReader{&ZsqWorld::read, this}; }
};

class ComposeZoomSquares : public ::testing::Test {
 protected:
  void SetUp() override {
    compose_fresh();
    pack.set_prov_picture(kZsqSlot, kZsqPic, 64, 64);
    unit = pack.add_asset(kZsqPic, pack.add_solid(16, 16, 0xFF112233u), 0, 0, 16, 16);
    flag = pack.add_asset(kZsqPic, pack.add_solid(8, 8, 0xFF445566u), 32, 0, 8, 8);
  }
  void TearDown() override { compose_fresh(); }
  PackFake pack;
  ZsqWorld world;
  int32_t unit = -1, flag = -1;
};

TEST_F(ComposeZoomSquares, EachColumnOfTheFourCopiesHasItsOwnSlot) {
  SquareRecord* base = compose_square_slot(0, 0);
  ASSERT_NE(base, nullptr);
  EXPECT_NE(compose_square_slot(-1, 0), compose_square_slot(79, 0)) << "-1 and 79 are different keys";
  EXPECT_EQ(compose_square_slot(79, 0), base + 79 * 50);
  EXPECT_EQ(compose_square_slot(80, 0), base + 4000) << "80 uses the copy after 0's";
  EXPECT_EQ(compose_square_slot(-1, 7), base + 3 * 4000 + 3950 + 7);
  EXPECT_EQ(compose_square_slot(320, 2), base + 2) << "four copies on, the first again";
}

TEST_F(ComposeZoomSquares, ASquareListsEachPlacementOnceWithItsOffset) {
  pack.install();
  world.paint(kZsqSlot, 0, 0, 16, 16, 32 * 5 + 4, 32 * 2 + 6);
  world.paint(kZsqSlot, 32, 0, 8, 8, 32 * 5 + 20, 32 * 2 + 20);
  const ComposeTagReader reader = world.reader();
  const SquareRecord* r = compose_square_record(pack.state(), 5, 2, &reader);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->count, 2);
  EXPECT_EQ(r->entries[0].asset, unit);
  EXPECT_EQ(r->entries[0].dx, 4);
  EXPECT_EQ(r->entries[0].dy, 6);
  EXPECT_EQ(r->entries[0].picture_slot, kZsqSlot);
  EXPECT_EQ(r->entries[1].asset, flag);
  EXPECT_EQ(r->entries[1].dx, 20);
  EXPECT_EQ(r->entries[1].dy, 20);
  EXPECT_EQ(r->column, 5);

  const int32_t reads = world.reads;
  EXPECT_EQ(compose_square_record(pack.state(), 5, 2, &reader), r);
  EXPECT_EQ(world.reads, reads) << "a valid record is not scanned again";
  EXPECT_EQ(compose_square_cached(5 + 80, 2), nullptr) << "the next copy's column is another key";

  pack.resolve_answer = 0;
  SquareRecord refused;
  compose_square_scan(pack.state(), 5, 2, &reader, &refused);
  EXPECT_EQ(refused.count, 0) << "a tag the recorder does not resolve shows nothing";
}

TEST_F(ComposeZoomSquares, OfTwoOverlappingInstancesTheOneBeneathComesFirst) {
  pack.install();
  struct Case {
    int32_t first_dx, second_dx;  // painted in this order: the second lies on top
  };
  for (const Case c : {Case{2, 9}, Case{9, 2}}) {
    compose_zoom_release();
    world.tags.clear();
    world.paint(kZsqSlot, 0, 0, 16, 16, 64 + c.first_dx, 3);
    world.paint(kZsqSlot, 0, 0, 16, 16, 64 + c.second_dx, 3);
    const ComposeTagReader reader = world.reader();
    const SquareRecord* r = compose_square_record(pack.state(), 2, 0, &reader);
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->count, 2) << c.first_dx;
    EXPECT_EQ(r->entries[0].dx, c.first_dx) << "beneath first";
    EXPECT_EQ(r->entries[1].dx, c.second_dx);
  }
}

TEST_F(ComposeZoomSquares, AfterTheZoomReleaseEveryRecordIsStale) {
  pack.install();
  world.paint(kZsqSlot, 0, 0, 16, 16, 8, 8);
  const ComposeTagReader reader = world.reader();
  ASSERT_NE(compose_square_record(pack.state(), 0, 0, &reader), nullptr);
  ASSERT_NE(compose_square_cached(0, 0), nullptr);
  const int32_t before = compose_self().zoom_generation;
  compose_zoom_release();
  EXPECT_EQ(compose_square_cached(0, 0), nullptr);
  EXPECT_EQ(compose_self().zoom_generation, before + 1);
  compose_self().zoom_generation = -1;
  compose_zoom_release();
  EXPECT_EQ(compose_self().zoom_generation, 1) << "0 is skipped";
  for (void (*release)() : {compose_reset, compose_invalidate}) {
    ASSERT_NE(compose_square_record(pack.state(), 0, 0, &reader), nullptr);
    release();
    EXPECT_EQ(compose_square_cached(0, 0), nullptr) << "the compositor's reset and invalidate release it too";
  }
}

TEST_F(ComposeZoomSquares, WithoutOverflowOneSquareIsGatheredWithAnyNine) {
  // A unit in the square left of (3, 1) and one in (3, 1) itself.
  world.paint(kZsqSlot, 0, 0, 16, 16, 2 * 32 + 4, 32 + 4);
  world.paint(kZsqSlot, 0, 0, 16, 16, 3 * 32 + 2, 32 + 2);
  const ComposeTagReader reader = world.reader();
  pack.install();
  const SquarePlacementList* own = compose_square_gather(pack.state(), 3, 1, &reader);
  ASSERT_EQ(own->count, 1);
  EXPECT_EQ(own->items[0].origin_x, 3 * 32 + 2);
  EXPECT_EQ(own->items[0].x1, 3 * 32 + 2 + 16);

  pack.asset(flag).overflow = 3;
  pack.install();
  compose_zoom_release();
  const SquarePlacementList* nine = compose_square_gather(pack.state(), 3, 1, &reader);
  ASSERT_EQ(nine->count, 2);
  EXPECT_EQ(nine->items[0].origin_x, 2 * 32 + 4) << "found first, equal layer and index";
  EXPECT_EQ(nine->items[0].origin_y, 32 + 4);
  for (int64_t c = 2; c <= 4; ++c)
    for (int32_t r = 0; r <= 2; ++r) EXPECT_NE(compose_square_cached(c, r), nullptr) << c << "," << r;
}

TEST_F(ComposeZoomSquares, GatheredPlacementsPaintByLayerThenIndex) {
  const int32_t low = pack.add_asset(kZsqPic, pack.add_solid(8, 8, 0xFF000001u), 48, 0, 8, 8);
  pack.asset(unit).layer = 2;
  pack.asset(low).overflow = 2;
  pack.install();
  world.paint(kZsqSlot, 0, 0, 16, 16, 32 + 1, 1);   // unit, layer 2
  world.paint(kZsqSlot, 48, 0, 8, 8, 32 + 20, 1);   // low, layer 0
  world.paint(kZsqSlot, 32, 0, 8, 8, 32 + 20, 20);  // flag, layer 0, lower index
  const ComposeTagReader reader = world.reader();
  const SquarePlacementList* list = compose_square_gather(pack.state(), 1, 0, &reader);
  ASSERT_EQ(list->count, 3);
  EXPECT_EQ(list->items[0].asset, flag);
  EXPECT_EQ(list->items[1].asset, low);
  EXPECT_EQ(list->items[1].x0, 32 + 20 - 2);
  EXPECT_EQ(list->items[1].y1, 1 + 8 + 2);
  EXPECT_EQ(list->items[2].asset, unit);
}

TEST_F(ComposeZoomSquares, WorldXMinusOneIsColumnMinusOne) {
  pack.asset(unit).overflow = 1;
  pack.install();
  world.paint(kZsqSlot, 0, 0, 16, 16, -16, 40);
  const ComposeTagReader reader = world.reader();
  const SquarePlacementList* list = compose_square_gather(pack.state(), -1, 1, &reader);
  ASSERT_EQ(list->count, 1);
  EXPECT_EQ(list->items[0].origin_x, -16);
  EXPECT_EQ(list->items[0].origin_y, 40);
  EXPECT_NE(compose_square_cached(-1, 1), nullptr);
  EXPECT_EQ(compose_square_cached(79, 1), nullptr) << "the other copy stays apart";
  const SquarePlacementList* top = compose_square_gather(pack.state(), -1, 0, &reader);
  EXPECT_EQ(top->count, 1) << "row -1 skipped, row 1 still gathered";
}

}  // namespace

namespace {

// The assets of world squares painted over a world point.
class ComposeSquareAssets : public ComposeZoomSquares {
 protected:
  uint32_t at(int64_t x, int64_t y, uint32_t under = 0x000000u, int32_t* drawn = nullptr) {
    const ComposeTagReader reader = world.reader();
    uint32_t out = 0xDEADBEEFu;
    const int32_t d = compose_square_assets_colour(x, y, 0, 0, 1.0, &reader, under, &out);
    if (drawn != nullptr) *drawn = d;
    return d != 0 ? out : under;
  }
};

TEST_F(ComposeSquareAssets, WithoutOverflowOnlyThePointsOwnSquareIsSearched) {
  pack.install();
  // A unit from square 2 reaching 4 pixels into square 3, whose picture shows no tag there.
  world.paint(kZsqSlot, 0, 0, 16, 16, 2 * 32 + 20, 8);
  for (int32_t x = 96; x < 100; ++x)
    for (int32_t y = 8; y < 24; ++y) world.tags.erase({x, y});
  int32_t drawn = -1;
  EXPECT_EQ(at(2 * 32 + 25, 10, 0x010101u, &drawn), 0x112233u);
  EXPECT_EQ(drawn, 1);
  at(3 * 32 + 1, 10, 0x010101u, &drawn);
  EXPECT_EQ(drawn, 0) << "reaches into square 3 from square 2: not found";
  pack.asset(flag).overflow = 1;
  pack.install();
  compose_zoom_release();
  EXPECT_EQ(at(3 * 32 + 1, 10, 0x010101u, &drawn), 0x112233u) << "with overflow the neighbours are searched";
}

TEST_F(ComposeSquareAssets, EqualLayersPaintInIndexOrderWhateverOrderTheyWereFound) {
  const int32_t later = pack.add_asset(kZsqPic, pack.add_solid(16, 16, 0xFF00FF00u), 0, 16, 16, 16);
  pack.install();
  world.paint(kZsqSlot, 0, 16, 16, 16, 32 + 0, 0);   // found first, higher index
  world.paint(kZsqSlot, 0, 0, 16, 16, 32 + 4, 12);   // the unit, found later, lower index
  ASSERT_GT(later, unit);
  EXPECT_EQ(at(32 + 6, 14), 0x00FF00u) << "the higher index lies on top";
  pack.asset(later).layer = -1;
  pack.install();
  compose_zoom_release();
  EXPECT_EQ(at(32 + 6, 14), 0x112233u) << "a lower layer lies beneath";
}

TEST_F(ComposeSquareAssets, ASeventeenthCandidateIsIgnored) {
  const int32_t dot = pack.add_asset(kZsqPic, pack.add_solid(1, 1, 0xFF0000FFu), 60, 0, 1, 1);
  const int32_t last = pack.add_asset(kZsqPic, pack.add_solid(1, 1, 0xFFFF0000u), 62, 0, 1, 1);
  pack.asset(dot).overflow = 40;
  pack.asset(last).overflow = 40;
  pack.install();
  for (int32_t i = 0; i < 16; ++i) world.paint(kZsqSlot, 60, 0, 1, 1, 32 + i, 32 + 2 * i);
  world.paint(kZsqSlot, 62, 0, 1, 1, 64 + 3, 40);
  EXPECT_EQ(at(60, 50), 0x0000FFu) << "the 16 of square (1, 1) fill the candidates first";
  world.tags.erase({32 + 15, 32 + 30});
  compose_zoom_release();
  EXPECT_EQ(at(60, 50), 0xFF0000u) << "with 15 the one of square (2, 1) is painted on top";
}

TEST_F(ComposeSquareAssets, WorldXMinusOneBelongsToColumnMinusOne) {
  pack.install();
  world.paint(kZsqSlot, 0, 0, 16, 16, -16, 40);
  int32_t drawn = -1;
  EXPECT_EQ(at(-1, 45, 0, &drawn), 0x112233u);
  EXPECT_EQ(drawn, 1);
  at(2559, 45, 0, &drawn);
  EXPECT_EQ(drawn, 0) << "column 79 is another copy of the world";
}

}  // namespace
