// The replay: the years of the turns, its own city table and the nearest-city search, the territory
// drawn on the 512 x 320 port and copied to the window, the text file's bytes, the player's lines per
// mode with the slot switch of a destroyed nation and its stop, the log taken as outside input, and
// the menu's ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gr/gr_ports.h"
#include "game/reports/reports_replay.h"
#include "game/world/world_file_spec.h"
#include "golden_port.h"
#include "gr_fixture.h"
#include "support/game_rules.h"
#include "w16/gdi/w16_screen.h"

namespace {

constexpr uint8_t kOceanColour = 40, kLandColour = 41, kCityColour = 42, kSlot1CityColour = 43, kMarker = 44;
constexpr uint8_t kLight = 50;  // slot s claims in kLight + s
constexpr uint16_t kNone = 0xFFFF;

class ReplayTest : public GrTest {
 protected:
  void SetUp() override {
    GrTest::SetUp();
    for (uint32_t i = 0; i < 16; ++i) gg_write8(gg::g_egaToSystemColor, i, 10 + i);
    gg_write8(gg::g_egaToSystemColor, 1, kOceanColour);
    gg_write8(gg::g_egaToSystemColor, 8, kLandColour);
    gg_write8(gg::g_egaToSystemColor, 15, kCityColour);
    gg_write8(gg::g_egaToSystemColor, 7, kSlot1CityColour);
    for (uint32_t s = 0; s < 8; ++s) gg_write8(gg::g_qorLightColor, s, kLight + s);
    for (uint32_t i = 10; i < 246; ++i) {
      const uint8_t rgb[3] = {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 13)};
      for (uint32_t k = 0; k < 3; ++k) w16_screen_palette()[3 * i + k] = rgb[k];
    }
    for (uint32_t i = 0; i < 128; ++i) gg_write16(gg::g_replayCityOwner, i, kNone);
  }

  // The replay port and a 512 x 320 port standing for the window (its record is the window port).
  void open_ports() {
    call_(GR_PortOpen, VM_FN(GR_PortOpen), Dword{gg_addr(gg::g_replayPort)}, Dword{rect_at(0xC000, 0, 0, 512, 320)},
          w(0), Dword{0});
    window_ = open_port(0xC100, 512, 320);
    gg_write32(gg::g_replayWindow, 0, vm_far_add(window_, gr_port::kRecord));
    call_(SetGrPort, VM_FN(SetGrPort), Dword{gg_addr(gg::g_replayPort)});
    fill(gg_addr(gg::g_replayPort), kMarker);
  }
  static void fill(FarPtr port, uint8_t v) {
    for (int32_t y = 0; y < 320; ++y)
      for (int32_t x = 0; x < 512; ++x) set_bitmap_pixel(port, x, y, v);
  }
  // The colour of map square x, y in the port (its middle pixel).
  static uint8_t square(FarPtr port, int32_t x, int32_t y) { return bitmap_pixel(port, 16 + 6 * x + 3, 16 + 6 * y + 3); }
  uint8_t shown(int32_t x, int32_t y) const { return square(window_, x, y); }
  static uint8_t drawn(int32_t x, int32_t y) { return square(gg_addr(gg::g_replayPort), x, y); }

  static std::vector<std::string> land(uint32_t columns = 80) {
    return std::vector<std::string>(50, std::string(columns, '2'));
  }
  void add_city(uint16_t owner, uint16_t x, uint16_t y) {
    call_(AddReplayCity, VM_FN(AddReplayCity), w(owner), w(x), w(y));
  }
  void redraw(uint16_t x, uint16_t y) { call_(RedrawReplayTerritory, VM_FN(RedrawReplayTerritory), w(x), w(y)); }

  FarPtr window_ = 0;
};

TEST_F(ReplayTest, TurnsBecomeYearsInTheirFiveSpans) {
  const std::vector<std::pair<int16_t, int16_t>> cases = {{0, -4000},  {200, 0},    {250, 1000}, {251, 1010},
                                                          {300, 1500}, {301, 1505}, {350, 1750}, {351, 1752},
                                                          {400, 1850}, {401, 1851}, {1000, 2450}};
  for (const auto& [turn, year] : cases) {
    EXPECT_EQ(static_cast<int16_t>(call_(TurnToYear, VM_FN(TurnToYear), w(turn))), year) << turn;
  }
}

// A freed slot keeps its square and is the first one an owner change on that square finds; a full
// table keeps no more cities and a square without an entry changes nothing.
TEST_F(ReplayTest, TheCityTableReusesFreedSlotsAndDropsWhenFull) {
  add_city(2, 10, 10);
  call_(SetReplayCityOwnerAt, VM_FN(SetReplayCityOwnerAt), w(-1), w(10), w(10));
  EXPECT_EQ(gg_read16(gg::g_replayCityOwner, 0), kNone);
  EXPECT_EQ(gg_read16(gg::g_replayCityX, 0), 10);
  EXPECT_EQ(gg_read16(gg::g_replayCityY, 0), 10);
  add_city(3, 30, 30);  // takes the freed slot 0
  add_city(4, 10, 10);  // slot 1, on the square slot 0 had
  EXPECT_EQ(gg_read16(gg::g_replayCityX, 0), 30);
  call_(SetReplayCityOwnerAt, VM_FN(SetReplayCityOwnerAt), w(-1), w(30), w(30));
  add_city(5, 10, 10);  // slot 0 again: now two entries on 10, 10
  call_(SetReplayCityOwnerAt, VM_FN(SetReplayCityOwnerAt), w(6), w(10), w(10));
  EXPECT_EQ(gg_read16(gg::g_replayCityOwner, 0), 6);
  EXPECT_EQ(gg_read16(gg::g_replayCityOwner, 1), 4);
  call_(SetReplayCityOwnerAt, VM_FN(SetReplayCityOwnerAt), w(7), w(11), w(10));
  EXPECT_EQ(gg_read16(gg::g_replayCityOwner, 0), 6);
  EXPECT_EQ(gg_read16(gg::g_replayCityOwner, 1), 4);

  for (uint16_t i = 2; i < 128; ++i) add_city(1, i % 80, i / 80);
  add_city(3, 70, 40);
  for (uint32_t i = 0; i < 128; ++i) EXPECT_FALSE(gg_read16(gg::g_replayCityX, i) == 70 && gg_read16(gg::g_replayCityY, i) == 40);
}

TEST_F(ReplayTest, TheNearestCityIsTheLowestSlotAtTheLeastDistance) {
  EXPECT_EQ(call_(FindNearestReplayCity, VM_FN(FindNearestReplayCity), w(5), w(5)) & 0xFFFF, 0u);
  EXPECT_EQ(gg_word(gg::g_replayNearestCityDist), 999);
  add_city(1, 78, 20);
  add_city(2, 3, 22);  // across the wrap: 5 columns and 2 rows from 78, 20
  add_city(3, 10, 20);
  call_(SetReplayCityOwnerAt, VM_FN(SetReplayCityOwnerAt), w(-1), w(10), w(20));
  EXPECT_EQ(call_(FindNearestReplayCity, VM_FN(FindNearestReplayCity), w(0), w(21)) & 0xFFFF, 0u);  // 2 + 0 and 3 + 0
  EXPECT_EQ(gg_word(gg::g_replayNearestCityDist), 2);
  EXPECT_EQ(call_(FindNearestReplayCity, VM_FN(FindNearestReplayCity), w(1), w(20)) & 0xFFFF, 0u);  // a tie at 3 + 0 and 2 + 1
  EXPECT_EQ(gg_word(gg::g_replayNearestCityDist), 3);
  EXPECT_EQ(call_(FindNearestReplayCity, VM_FN(FindNearestReplayCity), w(9), w(20)) & 0xFFFF, 1u);  // the freed one counts not
}

// Around a city at 40, 25: claimed land out to distance 5 on its own body, the city square white
// (grey for slot 1), the far body unclaimed however close; columns 35 to 44 and rows 20 to 29 are
// redrawn and copied, nothing else.
TEST_F(ReplayTest, TheTerritoryIsTheNearestCitysLandWithinFive) {
  std::vector<std::string> rows = land();
  for (std::string& r : rows) r[0] = r[43] = '.';  // columns 0 and 43 are sea: 44 to 79 another body
  world().map(rows);
  open_ports();
  gg_set_word(gg::g_replayMode, 2);
  add_city(3, 40, 25);
  redraw(40, 25);
  EXPECT_EQ(drawn(40, 25), kCityColour);
  EXPECT_EQ(drawn(35, 25), kLight + 3);  // distance 5
  EXPECT_EQ(drawn(40, 20), kLight + 3);
  EXPECT_EQ(drawn(42, 25), kLight + 3);
  EXPECT_EQ(drawn(44, 25), kLandColour);  // distance 4, another body
  EXPECT_EQ(drawn(43, 25), kMarker);      // the sea is skipped
  EXPECT_EQ(drawn(34, 25), kMarker);      // column x - 6 is not in the area
  EXPECT_EQ(drawn(45, 25), kMarker);      // nor column x + 5
  EXPECT_EQ(drawn(40, 19), kMarker);
  EXPECT_EQ(drawn(40, 30), kMarker);
  EXPECT_EQ(shown(35, 25), kLight + 3);
  EXPECT_EQ(shown(34, 25), 0);

  // Distance 6 (a corner of the area, 5 + 5 / 2 = 7; 5 columns and 2 rows: 6) is not claimed.
  EXPECT_EQ(drawn(35, 23), kLandColour);
  EXPECT_EQ(drawn(35, 24), kLight + 3);

  add_city(1, 38, 25);
  redraw(38, 25);
  EXPECT_EQ(drawn(38, 25), kSlot1CityColour);
  EXPECT_EQ(drawn(37, 25), kLight + 1);  // nearer to slot 1's city
  EXPECT_EQ(drawn(39, 25), kLight + 3);  // as near to both: the lower slot
  EXPECT_EQ(drawn(40, 25), kCityColour);
}

TEST_F(ReplayTest, TheAreaIsCutAtTheMapsEdgesAndKeepsRowOne) {
  world().map(land());
  open_ports();
  gg_set_word(gg::g_replayMode, 1);
  add_city(2, 2, 3);
  redraw(2, 3);
  add_city(4, 78, 40);
  redraw(78, 40);
  EXPECT_EQ(drawn(0, 3), kLight + 2);
  EXPECT_EQ(drawn(6, 3), kLight + 2);
  EXPECT_EQ(drawn(7, 3), kMarker);
  EXPECT_EQ(drawn(79, 3), kMarker);  // no wrap to the far side
  EXPECT_EQ(drawn(2, 2), kLight + 2);
  EXPECT_EQ(drawn(2, 1), kMarker);   // row 1 is never redrawn
  EXPECT_EQ(drawn(73, 40), kLight + 4);
  EXPECT_EQ(drawn(79, 40), kLight + 4);
  EXPECT_EQ(drawn(72, 40), kMarker);
  EXPECT_EQ(drawn(0, 40), kMarker);
}

// In monochrome the squares are copied to the window but not filled; in mode 4 nothing happens.
TEST_F(ReplayTest, MonochromeCopiesWithoutFillingAndSilentDrawsNothing) {
  world().map(land());
  open_ports();
  add_city(2, 40, 25);
  gg_set_word(gg::g_monochromeMode, 1);
  gg_set_word(gg::g_replayMode, 2);
  redraw(40, 25);
  EXPECT_EQ(drawn(40, 25), kMarker);
  EXPECT_EQ(shown(40, 25), kMarker);
  EXPECT_EQ(shown(35, 20), kMarker);
  EXPECT_EQ(shown(34, 20), 0);
  gg_set_word(gg::g_monochromeMode, 0);
  gg_set_word(gg::g_replayMode, 4);
  redraw(40, 25);
  EXPECT_EQ(drawn(40, 25), kMarker);
}

}  // namespace
