// The screen buffer's bounded byte access and the map square routines over a small world: edges,
// the units layer and its repair, the improvement nibbles on the human's and a computer's turn,
// the city search and its dialog, the special-resource and hut patterns.
#include <gtest/gtest.h>

#include <vector>

#include "game/map/map_screen_buffer.h"
#include "game/map/map_squares.h"
#include "game/units/units_goto.h"
#include "game_function_test.h"

namespace {

class GameMapTest : public GameFunctionTest {
 protected:
  uint8_t layer(MapLayer l, uint16_t x, uint16_t y) { return world().layer(l, x, y); }
  uint32_t improvements(uint16_t x, uint16_t y) {
    return call_(GetTileImprovements, VM_FN(GetTileImprovements), w(x), w(y));
  }
  std::vector<uint8_t> whole_buffer() {
    std::vector<uint8_t> bytes(kScreenBufferBytes);
    vm_read_bytes(world().screen_buffer(), bytes.data(), kScreenBufferBytes);
    return bytes;
  }
};

TEST_F(GameMapTest, ScreenBufferReadsInsideAndZeroOutside) {
  world().set_layer({0, 0}, 0, 0, 0x11);
  vm_write8(vm_far_add(world().screen_buffer(), 63999), 0xAB);
  struct Case {
    int32_t x, y;
    uint16_t expected;
  };
  for (const Case& c : {Case{0, 0, 0x11}, Case{319, 199, 0xAB}, Case{320, 0, 0}, Case{0, 200, 0}, Case{-1, 0, 0},
                        Case{0, -1, 0}})
    EXPECT_EQ(call_(GetScreenBufferPixel, VM_FN(GetScreenBufferPixel), w(c.x), w(c.y)), c.expected)
        << "(" << c.x << ", " << c.y << ")";
}

TEST_F(GameMapTest, ScreenBufferWritesTheLowByteInsideAndNothingOutside) {
  call_(SetScreenBufferPixel, VM_FN(SetScreenBufferPixel), w(319), w(199), w(0x1234));
  EXPECT_EQ(vm_read8(vm_far_add(world().screen_buffer(), 63999)), 0x34u);
  const std::vector<uint8_t> before = whole_buffer();
  for (const auto& [x, y] : {std::pair{0, 200}, {320, 0}, {-1, 0}, {0, -1}})
    call_(SetScreenBufferPixel, VM_FN(SetScreenBufferPixel), w(x), w(y), w(0x77));
  EXPECT_EQ(whole_buffer(), before) << "a write outside the buffer changed it";
}

// The queries keep the screen buffer's host bytes between calls: a pointer moved to another block, a
// block too small to keep whole and the buffer's block freed under its pointer are each seen at the
// next query, which answers or faults as the calls do.
TEST_F(GameMapTest, SquareQueriesFollowTheScreenBuffersPointerAndBlock) {
  world().island({"3"}, 5, 7);
  const uint32_t at = 7u * 320 + 5;
  const auto terrain = [&] { return call_(GetTerrainType, VM_FN(GetTerrainType), w(5), w(7)); };
  const auto owner = [&] { return call_(GetTileOwner, VM_FN(GetTileOwner), w(5), w(7)); };
  ASSERT_EQ(terrain(), 3u);
  const FarPtr first = world().screen_buffer();
  const uint16_t other_block = GlobalAlloc(0x42, kScreenBufferBytes);
  const FarPtr other = GlobalLock(other_block);
  vm_write8(vm_far_add(other, at), vm_read8(vm_far_add(first, at + 20 * 320)));  // a sea square's colour
  vm_write8(vm_far_add(other, at + 160), 0x0D);
  const FarPtr small = GlobalLock(GlobalAlloc(0x42, at + 161));
  vm_write8(vm_far_add(small, at), vm_read8(vm_far_add(first, at)));
  vm_write8(vm_far_add(small, at + 160), 0x0B);
  struct Case {
    FarPtr buffer;
    uint32_t terrain, owner;
  };
  for (const Case& c : {Case{other, kTerrainOcean, 5}, Case{small, 3, 3}, Case{first, 3, 0}, Case{other, kTerrainOcean, 5}}) {
    gg_write32(gg::g_lpScreenBuffer, 0, c.buffer);
    EXPECT_EQ(terrain(), c.terrain) << std::hex << c.buffer;
    EXPECT_EQ(owner(), c.owner) << std::hex << c.buffer;
  }
  GlobalUnlock(other_block);
  ASSERT_EQ(GlobalFree(other_block), 0);
  EXPECT_EQ(capture_fault(terrain).kind, kVmFaultInvalidSelector);
  gg_write32(gg::g_lpScreenBuffer, 0, first);
  EXPECT_EQ(terrain(), 3u);
}

// The terrain table is read as its segment's descriptor says at each query, on a square past the
// buffer too (its colour 0): a table cut short after the queries kept it faults as the calls do, at
// every query after the first fault as well, inside the buffer and past it.
TEST_F(GameMapTest, TerrainQueriesReadTheTableAsItsDescriptorNowSays) {
  world().island({"3"}, 5, 7);
  const auto terrain = [&](uint16_t x) { return call_(GetTerrainType, VM_FN(GetTerrainType), w(x), w(7)); };
  ASSERT_EQ(terrain(5), 3u);
  ASSERT_EQ(terrain(400), kTerrainOcean) << "colour 0 past the buffer";
  const uint16_t table = gg::g_terrainByMapColor.segment;
  DescriptorEntry& d = vm_descriptor_table[table >> 3];
  const uint32_t limit = d.limit;
  d.limit = 0;  // one byte: word 0 no longer lies in it
  vm_descriptor_seal(d, table);
  for (const uint16_t x : {400, 5, 400, 5})
    EXPECT_EQ(capture_fault([&] { return terrain(x); }).kind, kVmFaultLimit) << x;
  d.limit = limit;
  vm_descriptor_seal(d, table);
  EXPECT_EQ(terrain(5), 3u);
}

TEST_F(GameMapTest, IsOnMapTestsTheUnwrappedRangeUnsigned) {
  struct Case {
    int32_t x, y;
    uint16_t on;
  };
  for (const Case& c : {Case{-1, 10, 0}, Case{80, 0, 0}, Case{79, 49, 1}, Case{0, 0, 1}, Case{0, 50, 0},
                        Case{5, -1, 0}})
    EXPECT_EQ(call_(IsOnMap, VM_FN(IsOnMap), w(c.x), w(c.y)), c.on) << "(" << c.x << ", " << c.y << ")";
}

TEST_F(GameMapTest, WrapMapXBringsOneMapWidthBack) {
  for (const auto& [x, wrapped] : {std::pair{-1, 79}, {80, 0}, {79, 79}, {0, 0}, {-80, 0}, {159, 79}})
    EXPECT_EQ(s16(call_(WrapMapX, VM_FN(WrapMapX), w(x))), wrapped) << x;
}

TEST_F(GameMapTest, TerrainAndBodiesComeFromTheirLayers) {
  world().island({"012", ".3."}, 10, 20);
  EXPECT_EQ(call_(GetTerrainType, VM_FN(GetTerrainType), w(11), w(20)), 1u);
  EXPECT_EQ(call_(GetTerrainType, VM_FN(GetTerrainType), w(11), w(21)), 3u);
  EXPECT_EQ(call_(GetTerrainType, VM_FN(GetTerrainType), w(11), w(22)), kTerrainOcean);
  // Land asks the land half of g_bodySizes, ocean the half at 64 + id (land and ocean bodies are
  // numbered apart, so the first of each shares id 1).
  const uint8_t land = layer(kLayerBody, 10, 20), sea = layer(kLayerBody, 0, 0);
  ASSERT_EQ(land, sea);
  EXPECT_EQ(call_(GetBodyId, VM_FN(GetBodyId), w(12), w(20)), land);
  gg_write16(gg::g_bodySizes, land, 4);
  gg_write16(gg::g_bodySizes, 64u + sea, 3996);
  EXPECT_EQ(call_(GetBodySize, VM_FN(GetBodySize), w(11), w(21)), 4u);
  EXPECT_EQ(call_(GetBodySize, VM_FN(GetBodySize), w(0), w(0)), 3996u);
}

TEST_F(GameMapTest, UnitsLayerKeepsTheNationWhenTheSquareEmpties) {
  world().island({"00"}, 30, 30);
  world().unit(3, 5, 0, 30, 30);
  world().unit(3, 9, 0, 30, 30);
  EXPECT_EQ(call_(GetTileUnitQor, VM_FN(GetTileUnitQor), w(30), w(30)), 3u);
  EXPECT_EQ(call_(FindUnitAtTile, VM_FN(FindUnitAtTile), w(30), w(30)), 5u) << "the lowest slot on the square";
  EXPECT_EQ(gg_read16(gg::g_foundUnitQor), 3u);
  EXPECT_EQ(gg_read16(gg::g_foundUnitQor2), 3u);

  // Both leave: the first is unlinked from the ring, the last clears the occupied bit only.
  call_(RemoveUnitFromTile, VM_FN(RemoveUnitFromTile), w(3), w(9), w(30), w(30));
  EXPECT_EQ(unit_record(3, 9).next_in_stack(), 255u);
  EXPECT_EQ(unit_record(3, 5).next_in_stack(), 255u);
  EXPECT_EQ(layer(kLayerUnits, 30, 30), 0x0Bu) << "a unit still stands there";
  call_(RemoveUnitFromTile, VM_FN(RemoveUnitFromTile), w(3), w(5), w(30), w(30));
  EXPECT_EQ(s16(call_(GetTileUnitQor, VM_FN(GetTileUnitQor), w(30), w(30))), -1);
  EXPECT_EQ(call_(GetTileOwner, VM_FN(GetTileOwner), w(30), w(30)), 3u);

  // Back again: the unit joins the ring of the one already there and the byte is nation + 8.
  unit_record(3, 9).set_x(31);
  world().set_layer(kLayerUnits, 31, 30, 0x0B);
  call_(AddUnitToTile, VM_FN(AddUnitToTile), w(3), w(5), w(31), w(30));
  EXPECT_EQ(unit_record(3, 9).next_in_stack(), 5u);
  EXPECT_EQ(unit_record(3, 5).next_in_stack(), 9u);
  EXPECT_EQ(layer(kLayerUnits, 31, 30), 0x0Bu);
}

// The row search on the host against a plain walk of the records, over rows whose other bytes spell
// the square one byte early or late or on every other word, free slots that kept the square, and every slot's place in a
// group of four rows, the last four included.
TEST(GameMapUnitRows, TheLowestStandingSlotOnTheSquareWhereverItLies) {
  constexpr uint32_t kRow = 12, kRows = 128;
  const auto plain = [](const std::vector<uint8_t>& rows, uint16_t x, uint16_t y) {
    for (uint16_t s = 0; s < kRows; ++s) {
      const uint8_t* r = rows.data() + s * kRow;
      if (r[3] != 0xFF && r[1] == x && r[2] == y) return s;
    }
    return uint16_t{0xFFFF};
  };
  // Decoys in every second row: its bytes one early and one late spell (5, 7), as do its last byte
  // and the next row's first; it stands on (7, 5).
  std::vector<uint8_t> decoys(kRows * kRow, 0xFF);
  for (uint32_t s = 0; s < kRows; s += 2) {
    uint8_t* r = decoys.data() + s * kRow;
    r[0] = 5, r[1] = 7, r[2] = 5, r[3] = 7;
    r[kRow - 1] = 5, r[kRow] = 7;
  }
  // Decoys in every row that spell (5, 7) on every word a load sees but the square's own; they stand
  // on (7, 5), so a match kept on a word that is no row's square is caught.
  std::vector<uint8_t> words(kRows * kRow, 0xFF);
  for (uint32_t s = 0; s < kRows; ++s) {
    uint8_t* r = words.data() + s * kRow;
    r[1] = 7, r[2] = 5;
    for (uint32_t b = 3; b + 1 < kRow; b += 2) r[b] = 5, r[b + 1] = 7;
    if (s + 1 < kRows) r[kRow - 1] = 5, r[kRow] = 7;
  }
  for (const std::vector<uint8_t>* kind : {&decoys, &words}) {
    EXPECT_EQ(map_unit_slot_at(kind->data(), 5, 7), 0xFFFFu) << "no record stands on the square";
    for (uint16_t slot = 0; slot < kRows; ++slot) {
      std::vector<uint8_t> rows = *kind;
      // A free slot earlier in the same group of four keeps the square it left.
      if (slot % 4 != 0) rows[(slot - 1) * kRow + 1] = 5, rows[(slot - 1) * kRow + 2] = 7, rows[(slot - 1) * kRow + 3] = 0xFF;
      uint8_t* r = rows.data() + slot * kRow;
      r[1] = 5, r[2] = 7, r[3] = 4;
      // A later unit on the same square never wins.
      if (slot + 1 < kRows) rows[(slot + 1) * kRow + 1] = 5, rows[(slot + 1) * kRow + 2] = 7, rows[(slot + 1) * kRow + 3] = 0;
      ASSERT_EQ(map_unit_slot_at(rows.data(), 5, 7), slot) << (kind == &words ? "every word a decoy" : "decoys");
      ASSERT_EQ(map_unit_slot_at(rows.data(), 5, 7), plain(rows, 5, 7));
      EXPECT_EQ(map_unit_slot_at(rows.data(), 7, 5), plain(rows, 7, 5)) << slot;
      EXPECT_EQ(map_unit_slot_at(rows.data(), 5 + 256, 7), 0xFFFFu) << "past a byte is no record's square";
      EXPECT_EQ(map_unit_slot_at(rows.data(), 5, 7 + 256), 0xFFFFu);
    }
  }
}

TEST_F(GameMapTest, OwnerAndOccupiedBitsAreSetAsTheLayerSays) {
  world().set_layer(kLayerUnits, 4, 4, 0x0A);  // occupied by nation 2
  call_(SetTileOwner, VM_FN(SetTileOwner), w(5), w(4), w(4));
  EXPECT_EQ(layer(kLayerUnits, 4, 4), 0x0Du) << "nation plus the old occupied bit";
  world().set_layer(kLayerUnits, 6, 4, 0xF6);
  call_(MarkTileOccupied, VM_FN(MarkTileOccupied), w(6), w(4));
  EXPECT_EQ(layer(kLayerUnits, 6, 4), 0x0Eu) << "the nation bits kept, the rest cleared, bit 3 set";
}

TEST_F(GameMapTest, AStaleUnitsByteIsRepairedAndReportsNoUnit) {
  world().set_layer(kLayerUnits, 7, 8, 0x0C);  // nation 4 claims the square, but none stands there
  gg_write16(gg::g_foundUnitQor, 0, 6);
  EXPECT_EQ(s16(call_(FindUnitAtTile, VM_FN(FindUnitAtTile), w(7), w(8))), -1);
  EXPECT_EQ(layer(kLayerUnits, 7, 8), 0u) << "occupied bit and nation cleared";
  EXPECT_EQ(gg_read16(gg::g_foundUnitQor), 6u) << "only a found unit sets the nation";
  // A free slot at the square does not count either.
  world().unit(4, 0, 0, 7, 8);
  unit_record(4, 0).set_type(255);
  EXPECT_EQ(s16(call_(FindUnitAtTile, VM_FN(FindUnitAtTile), w(7), w(8))), -1);
}

TEST_F(GameMapTest, ImprovementBitsOnTheHumansAndAComputersTurn) {
  struct Case {
    uint16_t bits;
    uint8_t low_before, high_before;
    bool humans_turn;
    uint8_t low, high;
  };
  // Railroad (0x10) stored as 1 in the high layer; the road bit of 0x18 is ignored.
  const Case cases[] = {
      {0x18, 0x02, 0x00, true, 0x02, 0x01},  {0x18, 0x02, 0x00, false, 0x02, 0x01},
      {0x00, 0x0F, 0x07, true, 0x00, 0x00},  {0x00, 0x0F, 0x07, false, 0x00, 0x00},
      {0x05, 0x02, 0x04, true, 0x07, 0x04},  {0x05, 0x02, 0x04, false, 0x07, 0x04},
  };
  world().human(2);
  for (const Case& c : cases) {
    world().improve(9, 9, static_cast<uint8_t>(c.low_before | c.high_before << 4));
    world().known(9, 9, 0x20);
    world().active(c.humans_turn ? 2 : 5);
    call_(SetTileImprovementBits, VM_FN(SetTileImprovementBits), w(c.bits), w(9), w(9));
    const std::string label = "bits " + std::to_string(c.bits) + (c.humans_turn ? " human" : " computer");
    EXPECT_EQ(layer(kLayerImprovementsLow, 9, 9), c.low) << label;
    EXPECT_EQ(layer(kLayerImprovementsHigh, 9, 9), c.high) << label;
    const uint32_t known = call_(GetKnownTileImprovements, VM_FN(GetKnownTileImprovements), w(9), w(9));
    EXPECT_EQ(known, c.humans_turn ? c.low + 16u * c.high : 0x20u) << label;
  }
  EXPECT_EQ(improvements(9, 9), 0x47u);
  EXPECT_EQ(call_(TileHasRoad, VM_FN(TileHasRoad), w(9), w(9)), 0u);
  world().improve(9, 9, 0x4A);
  EXPECT_EQ(call_(TileHasRoad, VM_FN(TileHasRoad), w(9), w(9)), 8u);
}

TEST_F(GameMapTest, ClearingTakesBothNibblesAndLeavesTheKnownCopy) {
  world().improve(3, 3, 0x3B);  // railroad, fortress, road, irrigation, city
  world().known(3, 3, 0x3B);
  world().human(1);
  world().active(1);
  call_(ClearTileImprovementBits, VM_FN(ClearTileImprovementBits), w(0x18), w(3), w(3));
  EXPECT_EQ(improvements(3, 3), 0x23u) << "road and railroad cleared in one call";
  EXPECT_EQ(call_(GetKnownTileImprovements, VM_FN(GetKnownTileImprovements), w(3), w(3)), 0x3Bu);
  call_(SyncKnownTileImprovements, VM_FN(SyncKnownTileImprovements), w(3), w(3));
  EXPECT_EQ(call_(GetKnownTileImprovements, VM_FN(GetKnownTileImprovements), w(3), w(3)), 0x23u);
}

TEST_F(GameMapTest, CityAtNamesTheSquaresUnitNationOrShowsTheError) {
  world().island({"00"}, 40, 10);
  world().city(7, 41, 10, 2);
  world().unit(5, 0, 0, 41, 10);  // the units layer, not the owner, gives the nation
  EXPECT_EQ(call_(CityAt, VM_FN(CityAt), w(41), w(10)), 7u);
  EXPECT_EQ(gg_read16(gg::g_foundUnitQor), 5u);
  EXPECT_EQ(gg_read16(gg::g_foundUnitQor2), 5u);
  EXPECT_EQ(text_dialogs_.size(), 0u);

  EXPECT_EQ(s16(call_(CityAt, VM_FN(CityAt), w(40), w(10))), -1);
  EXPECT_EQ(text_dialogs_.size(), 1u);
  EXPECT_EQ(text_dialogs_.back().text, 0x14202E8Cu);
  EXPECT_EQ(text_dialogs_.back().copy, GameRules::kCityAtError);
  EXPECT_EQ(text_dialogs_.back().x, 100);
  EXPECT_EQ(text_dialogs_.back().y, 80);
}

TEST_F(GameMapTest, SignOfSignedWords) {
  for (const auto& [v, sign] : {std::pair{5, 1}, {0, 0}, {-1, -1}, {-32768, -1}, {32767, 1}})
    EXPECT_EQ(s16(call_(Sign, VM_FN(Sign), w(v))), sign) << v;
}

TEST_F(GameMapTest, SpecialResourcesOnePerBlockOutsideTheEdgeRows) {
  world().seed(0x40);  // seed AND 15 = 0
  // Block x 0-3, y 0-3 would have (0, 0), but rows 0 and 1 hold none; block y 4-7 has (2, 7).
  for (uint16_t y = 0; y < 8; ++y)
    for (uint16_t x = 0; x < 4; ++x) {
      const bool expected = x == 2 && y == 7;
      EXPECT_EQ(call_(HasSpecialResource, VM_FN(HasSpecialResource), w(0), w(x), w(y)), expected ? 1u : 0u)
          << "(" << x << ", " << y << ")";
    }
  // Every whole block between rows 2 and 47 holds exactly one; rows 0, 1, 48, 49 none.
  world().seed(12345);
  for (uint16_t by = 0; by < 50; by += 4)
    for (uint16_t bx = 0; bx < 80; bx += 4) {
      uint32_t in_rows = 0, edge = 0;
      for (uint16_t y = by; y < by + 4 && y < 50; ++y)
        for (uint16_t x = bx; x < bx + 4; ++x)
          if (call_(HasSpecialResource, VM_FN(HasSpecialResource), w(1), w(x), w(y)))
            ++(y >= 2 && y <= 47 ? in_rows : edge);
      EXPECT_EQ(edge, 0u);
      if (by >= 4 && by + 3 <= 47) {
        EXPECT_EQ(in_rows, 1u) << "block (" << bx << ", " << by << ")";
      }
    }
}

TEST_F(GameMapTest, HutsFollowTheirPatternAwayFromEnteredSquaresCitiesAndOcean) {
  world().seed(0x40);
  // With seed 0x40 the hut pattern of the block x 0-3, y 4-7 is 11 + 8 + 64 AND 31 = 19: none
  // there; the block x 4-7, y 4-7 gives 13 + 11 + 64 + 8 AND 31 = 0: its square (4, 4).
  EXPECT_EQ(call_(HasHut, VM_FN(HasHut), w(0), w(4), w(4)), 1u);
  for (uint16_t y = 4; y < 8; ++y)
    for (uint16_t x = 0; x < 8; ++x)
      if (!(x == 4 && y == 4)) {
        EXPECT_EQ(call_(HasHut, VM_FN(HasHut), w(0), w(x), w(y)), 0u) << "(" << x << ", " << y << ")";
      }
  EXPECT_EQ(call_(HasHut, VM_FN(HasHut), w(kTerrainOcean), w(4), w(4)), 0u) << "never on ocean";
  EXPECT_EQ(call_(HasSpecialResource, VM_FN(HasSpecialResource), w(0), w(4), w(4)), 0u);
  world().see(0, 4, 4);  // the barbarians' bit: the hut is gone
  EXPECT_EQ(call_(HasHut, VM_FN(HasHut), w(0), w(4), w(4)), 0u);
  gg_write8(gg::g_tileVisibility, 4 * 50 + 4, 0xFE);
  EXPECT_EQ(call_(HasHut, VM_FN(HasHut), w(0), w(4), w(4)), 1u) << "other nations' bits do not matter";
  world().improve(4, 4, 0x01);
  EXPECT_EQ(call_(HasHut, VM_FN(HasHut), w(0), w(4), w(4)), 0u) << "no hut under a city";
}

TEST_F(GameMapTest, SquareQueriesAreNotWatched) {
  world().island({"00"}, 2, 2);
  world().city(0, 2, 2, 1);  // a city there, so CityAt shows no error (the text dialog is watched)
  world().unit(1, 0, 0, 2, 2);
  call_(FindUnitAtTile, VM_FN(FindUnitAtTile), w(2), w(2));
  call_(CityAt, VM_FN(CityAt), w(2), w(2));
  EXPECT_TRUE(call_.trace().empty());
}

}  // namespace
