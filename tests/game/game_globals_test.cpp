// The globals table: accessors land on the game's own addresses, records' fields on their bytes, and
// the table's rules refuse rows out of order, overlapping or outside their segment.
#include <gtest/gtest.h>

#include "game/game_globals.h"
#include "support/machine_fixture.h"

namespace {

class GameGlobalsTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    for (uint16_t sel : {0x12D8, 0x13E8}) ASSERT_EQ(vm_define_selector(sel, kDescData, nullptr, 0, 0x10000), 0);
  }
};

TEST_F(GameGlobalsTest, RecordFieldsLandOnTheirBytes) {
  // Unit 5 of nation 3 and unit 127 of nation 7: 1420:62FC + n x 1536 + u x 12.
  struct UnitCase {
    uint32_t nation, slot;
  };
  for (const UnitCase c : {UnitCase{3, 5}, UnitCase{7, 127}, UnitCase{0, 0}}) {
    const uint16_t at = static_cast<uint16_t>(0x62FC + c.nation * 1536 + c.slot * 12);
    const UnitRecord u = unit_record(c.nation, c.slot);
    EXPECT_EQ(u.at, vm_far(0x1420, at));
    u.set_status(0x21);
    u.set_x(79);
    u.set_y(49);
    u.set_type(26);
    u.set_next_in_stack(9);
    u.set_home_city(255);
    EXPECT_EQ(vm_read8(vm_far(0x1420, at + 0)), 0x21u);
    EXPECT_EQ(vm_read8(vm_far(0x1420, at + 1)), 79u);
    EXPECT_EQ(vm_read8(vm_far(0x1420, at + 2)), 49u);
    EXPECT_EQ(vm_read8(vm_far(0x1420, at + 3)), 26u);
    EXPECT_EQ(vm_read8(vm_far(0x1420, at + 10)), 9u);
    EXPECT_EQ(vm_read8(vm_far(0x1420, at + 11)), 255u);
  }

  // City 127: 1420:54FC + c x 28, its words and doublewords little-endian.
  const uint16_t at = 0x54FC + 127 * 28;
  const CityRecord c = city_record(127);
  c.set_improvements(0x80000001u);
  c.set_x(12);
  c.set_y(34);
  c.set_status(0x42);
  c.set_owner(6);
  c.set_food(0xFFFE);
  c.set_shields(0x1234);
  c.set_worked_squares(0x00100003u);
  c.set_name_index(200);
  c.set_trade_city(2, 17);
  c.set_stored_unit(1, 0x45);
  const uint8_t expected[28] = {0x01, 0x00, 0x00, 0x80, 12, 34, 0x42, 0, 0, 0, 0, 6, 0xFE, 0xFF,
                                0x34, 0x12, 0x03, 0x00, 0x10, 0x00, 0, 0, 200, 0, 0, 17, 0, 0x45};
  for (uint32_t k = 0; k < 28; ++k) EXPECT_EQ(vm_read8(vm_far(0x1420, at + k)), expected[k]) << "byte " << k;
  EXPECT_EQ(c.worked_squares(), 0x00100003u);
  EXPECT_EQ(c.food(), 0xFFFE);
}

TEST_F(GameGlobalsTest, TablesIndexByElement) {
  // The visibility byte of square (x, y) lies at 13E8:000A + x x 50 + y.
  gg_write8(gg::g_tileVisibility, 79 * 50 + 49, 0x81);
  EXPECT_EQ(vm_read8(vm_far(0x13E8, 0x000A + 79 * 50 + 49)), 0x81u);
  gg_write8(gg::g_tileVisibility, 0, 0x02);
  EXPECT_EQ(vm_read8(vm_far(0x13E8, 0x000A)), 0x02u);

  // Word tables: nation 7's treasury, nation 2's count of unit type 27.
  gg_write16(gg::g_treasury, 7, 30000);
  EXPECT_EQ(vm_read16(vm_far(0x12D8, 0x4444 + 14)), 30000u);
  gg_write16(gg::g_activeUnits, 2 * 28 + 27, 0xABCD);
  EXPECT_EQ(vm_read16(vm_far(0x12D8, 0x412E + 2 * 56 + 27 * 2)), 0xABCDu);

  // An alias names bytes of its row: nation 0's nuclear units are column 25 of g_activeUnits.
  gg_write16(gg::g_activeUnits, 25, 3);
  EXPECT_EQ(gg_word(gg::g_activeNuclearUnits), 3);
  EXPECT_EQ(gg::g_activeNuclearUnits.base(), vm_far(0x12D8, 0x4160));
  gg_write8(gg::g_uiColors, 15, 0x77);
  EXPECT_EQ(gg_read8(gg::g_monoDrawColor), 0x77);
  EXPECT_EQ(gg::g_monoDrawColor.base(), vm_far(0x12D8, 0x45FD));

  // A far pointer is a doubleword element.
  gg_write32(gg::g_lpScreenBuffer, 0, 0x14300000u);
  EXPECT_EQ(vm_read16(vm_far(0x1420, 0xB394)), 0x0000u);
  EXPECT_EQ(vm_read16(vm_far(0x1420, 0xB396)), 0x1430u);
}

TEST_F(GameGlobalsTest, WrongIndexOrWidthStopsTheMachine) {
  struct Case {
    const char* what;
    void (*call)();
    const char* message;
  };
  const Case cases[] = {
      {"index past the table", [] { gg_read16(gg::g_treasury, 8); }, "game global g_treasury has no element 8"},
      {"unit slot 128", [] { unit_record(0, 128); }, "game global g_units has no element 128"},
      {"nation 8", [] { unit_record(8, 0); }, "game global g_units has no element 1024"},
      {"byte past a record table", [] { gg_byte_addr(gg::g_cities, 3584); },
       "game global g_cities has no element 3584"},
      {"word read of a byte table", [] { gg_read16(gg::g_tileVisibility, 0); },
       "game global g_tileVisibility is not read 2 bytes at a time"},
  };
  for (const Case& c : cases) {
    const CapturedFault f = capture_fault(c.call);
    EXPECT_EQ(f.kind, kVmFaultUnsupported) << c.what;
    EXPECT_EQ(f.message, c.message) << c.what;
  }
  // The last element and the last byte are still in reach.
  EXPECT_EQ(gg_addr(gg::g_treasury, 7), vm_far(0x12D8, 0x4452));
  EXPECT_EQ(gg_byte_addr(gg::g_cities, 3583), vm_far(0x1420, 0x54FC + 3583));
}

TEST(GameGlobalsTable, RulesRefuseBadRows) {
  using gg::Row;
  constexpr GameGlobal a{"a", 0x12D8, 0x0100, 2, 8};    // 0100-010F
  constexpr GameGlobal b{"b", 0x12D8, 0x0110, 1, 4};    // right behind a
  constexpr GameGlobal b_over{"b", 0x12D8, 0x010F, 1, 4};
  constexpr GameGlobal c{"c", 0x1420, 0x0000, 4, 1};    // a later segment
  constexpr GameGlobal early{"e", 0x12A8, 0x0000, 2, 1};
  constexpr GameGlobal in_a{"i", 0x12D8, 0x010E, 2, 1};  // a's last word
  constexpr GameGlobal past_a{"p", 0x12D8, 0x010F, 2, 1};
  constexpr GameGlobal past_segment{"s", 0x1420, 0xFFFF, 2, 1};
  constexpr GameGlobal empty{"z", 0x1420, 0x0010, 2, 0};
  struct Case {
    const char* what;
    std::vector<Row> rows;
    uint32_t bad;  // index + 1, or 0
  };
  const Case cases[] = {
      {"in order, touching", {{a, false, a}, {b, false, b}, {c, false, c}}, 0},
      {"alias inside its row", {{a, false, a}, {in_a, true, a}, {b, false, b}}, 0},
      {"overlapping by a byte", {{a, false, a}, {b_over, false, b_over}}, 2},
      {"segment out of order", {{a, false, a}, {early, false, early}}, 2},
      {"offset out of order", {{b, false, b}, {a, false, a}}, 2},
      {"alias past its row", {{a, false, a}, {past_a, true, a}}, 2},
      {"alias in another segment", {{a, false, a}, {c, true, a}}, 2},
      {"past the segment's end", {{past_segment, false, past_segment}}, 1},
      {"no elements", {{empty, false, empty}}, 1},
  };
  for (const Case& k : cases)
    EXPECT_EQ(gg_first_bad_row(k.rows.data(), static_cast<uint32_t>(k.rows.size())), k.bad) << k.what;
  EXPECT_EQ(gg_first_bad_row(gg::kRows, gg::kRowCount), 0u);
}

}  // namespace
