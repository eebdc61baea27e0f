// The replay: the years of the turns, its own city table and the nearest-city search, the territory
// drawn on the 512 x 320 port and copied to the window, the text file's bytes, the player's lines per
// mode with the slot switch of a destroyed nation and its stop, the log taken as outside input, and
// the menu's ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "game/gr/gr_ports.h"
#include "game/reports/reports_replay.h"
#include "game/shell/shell_main.h"
#include "game/world/world_customize.h"
#include "game/world/world_file_spec.h"
#include "golden_port.h"
#include "machine/vm_frame.h"
#include "gr_fixture.h"
#include "present/probe.h"
#include "reports_replay_fixture.h"
#include "support/game_rules.h"
#include "support/rsc_writer.h"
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
    // The game's palette, as the screen shows it too.
    const uint16_t block = GlobalAlloc(0x42, 4 + 4 * 236);
    const FarPtr p = GlobalLock(block);
    for (uint32_t i = 10; i < 246; ++i) {
      const uint8_t rgb[3] = {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 13)};
      for (uint32_t k = 0; k < 3; ++k) {
        w16_screen_palette()[3 * i + k] = rgb[k];
        vm_write8(vm_far_add(p, 4 + 4 * (i - 10) + k), rgb[k]);
      }
    }
    GlobalUnlock(block);
    gg_write16(gg::g_hGodLogPalette, 0, block);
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

// The nearest live slot measured on the host but for the last one, against every distance called
// (a stop address that no function has): the same slot, distance, registers and stack bytes.
TEST_F(ReplayTest, TheNearestCitysHostDistancesLeaveWhatTheirCallsLeave) {
  const auto searches = [&] {
    // Both ways start from the same stack below SP and the same low-water mark.
    for (uint16_t i = 1; i <= 256; ++i) vm_write8(vm_stack_ptr(vm_regs.sp - i), 0);
    vm_regs.low_water = vm_regs.sp;
    std::vector<std::vector<uint32_t>> all;
    for (uint16_t y = 0; y < 50; y += 3)
      for (uint16_t x = 0; x < 80; x += 3) {
        std::vector<uint32_t> seen = {call_(FindNearestReplayCity, VM_FN(FindNearestReplayCity), w(x), w(y)),
                                      gg_word(gg::g_replayNearestCityDist), vm_regs.sp, vm_regs.bp, vm_regs.ax,
                                      vm_regs.cx, vm_regs.dx, vm_regs.low_water};
        for (uint16_t i = 1; i <= 64; ++i) seen.push_back(vm_read8(vm_stack_ptr(vm_regs.sp - i)));
        all.push_back(seen);
      }
    return all;
  };
  // The host's answers are kept per square while the live cities stay where they are: each step
  // searches twice (the second from what the first kept) and compares both with the calls.
  const auto both_ways = [&](const char* what) {
    const auto fast = searches();
    const auto again = searches();
    vm_stop_entry = 0xFFFFFFFFu;
    const auto called = searches();
    vm_stop_entry = 0;
    EXPECT_TRUE(fast == called) << what;
    EXPECT_TRUE(again == called) << what << ", searched again";
  };
  for (uint16_t i = 0; i < 60; ++i) add_city(1 + i % 7, (i * 37) % 80, (i * 13) % 50);
  call_(SetReplayCityOwnerAt, VM_FN(SetReplayCityOwnerAt), w(-1), w((59 * 37) % 80), w((59 * 13) % 50));
  call_(SetReplayCityOwnerAt, VM_FN(SetReplayCityOwnerAt), w(-1), w(37), w(13));
  both_ways("60 founded, two lost");
  call_(SetReplayCityOwnerAt, VM_FN(SetReplayCityOwnerAt), w(3), w(74), w(26));
  both_ways("a capture");
  call_(SetReplayCityOwnerAt, VM_FN(SetReplayCityOwnerAt), w(-1), w(0), w(0));
  both_ways("the first slot lost");
  add_city(2, 41, 24);
  both_ways("a city founded in a freed slot");
  add_city(4, 40, 26);
  add_city(5, 39, 24);
  add_city(6, 41, 26);
  both_ways("three founded at once, in a freed slot and above the last");
  add_city(7, 40, 25);
  both_ways("one founded above the last, on a tie with its neighbours");
  add_city(1, 42, 28);
  add_city(1, 42, 33);
  call_(SetReplayCityOwnerAt, VM_FN(SetReplayCityOwnerAt), w(-1), w(74), w(26));
  both_ways("slot 2 lost");
  add_city(1, 42, 26);
  both_ways("a low slot founded as near to a searched square as the city it had");
  gg_write16(gg::g_replayCityX, 5, 7);
  both_ways("a live city moved");
  gg_write16(gg::g_replayCityY, 1, 44);
  gg_write16(gg::g_replayCityOwner, 1, 0xFFFF);
  gg_write16(gg::g_replayCityY, 1, 45);
  both_ways("a lost city's square changed");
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

// The player's fixture: the texts as marks, string lists 130 to 149 as names of their entries, a
// human in slot 1 with names of its own, and the lines as ShowReplayLine leaves them.
class ReplayPlayerTest : public ReplayTest {
 protected:
  void SetUp() override {
    ReplayTest::SetUp();
    put_replay_texts();
    reopen_resources(replay_name_lists());
    world().map(land());
    world().human(1);
    gg_write16(gg::g_altQorSetMask, 0, 1u << 3);  // slot 3 began with nation 11
    for (uint16_t s = 0; s < 8; ++s) gg_write16(gg::g_playerQorId, s, s == 3 ? 11u : s);
    world().put_text(gg::g_qorPluralNames, 1, "Hum");
    world().put_text(gg::g_qorAdjectives, 1, "Humish");
    for (uint16_t s = 2; s < 8; ++s) {
      world().put_text(gg::g_qorPluralNames, s, "Kept" + std::to_string(s));
      world().put_text(gg::g_qorAdjectives, s, "KeptAdj" + std::to_string(s));
    }
    for (uint32_t k = 0; k < 256; ++k) {  // no name has a site until a test gives it one
      gg_write8(gg::g_cityNameSiteX, k, 0xFF);
      gg_write8(gg::g_cityNameSiteY, k, 0xFF);
    }
    world().put_text(gg::g_cityNames, 5, "Ur");
    world().put_text(gg::g_cityNames, 6, "Kish");
    gg_write32(gg::g_pScreenPort, 0, gg_addr(gg::g_screenPort));
    open_ports();
    ASSERT_NE(SetTimer(0, 0, 5, VM_FROM(TimerProc)), 0);  // the game's tick counts the pauses down
    ASSERT_GE(probe_add_listener(ProbeListener{nullptr, &ReplayPlayerTest::on_call, this}), 0);
  }
  static void on_call(void* context, const CallEvent& e) {
    auto* self = static_cast<ReplayPlayerTest*>(context);
    if (e.callee == VM_FROM(ShowReplayLine) && e.phase == 2 && gg_word(gg::g_replayMode) != 4) {
      self->lines_.push_back(read_text(gg_addr(gg::g_messageText)));
      if (--self->key_after_ == 0) gg_set_word(self->click_ ? gg::g_mouseButtonDown : gg::g_keyQueueCount, 1);
    }
    // A pause shows as the virtual time between two stop tests: "~5" for five ticks or so.
    if (e.callee == VM_FROM(PollMouseClick) && e.phase == 1) {
      const uint64_t now = w16_virtual_us();
      if (now - self->last_poll_us_ >= 4 * 54'925) self->lines_.push_back("~5");
      self->last_poll_us_ = now;
    }
  }
  static void log(const std::vector<std::vector<uint8_t>>& records, int32_t length = -1) {
    put_replay_log(records, length);
  }
  std::vector<std::string> play(uint16_t mode) {
    lines_.clear();
    last_poll_us_ = w16_virtual_us();
    gg_set_word(gg::g_replayMode, mode);
    call_(PlayReplay, VM_FN(PlayReplay));
    return lines_;
  }
  // Every record type once; turn 200 is the year 0, turn 10 the year 3800 before it.
  static std::vector<std::vector<uint8_t>> every_type() {
    return {{1, 10, 2, 5, 30, 20},  {1, 200, 1, 6, 40, 20}, {2, 201, 0x23}, {3, 202, 0x21},
            {5, 203, 1, 4},         {6, 204, 2, 7},         {8, 205, 4, 2}, {10, 206, 3, 3},
            {10, 207, 3, 9},        {11, 208, 3, 1, 44},    {12, 209, 0x12, 0, 0, 0x30},
            {13, 210, 3, 1},        {9, 211, 3, 6, 40, 20}, {1, 212, 255, 5, 30, 20},
            {0, 213},               {4, 214},               {7, 215}, {14, 216}, {15, 217}};
  }

  // The replay text file opened as the menu opens it, and its bytes once closed.
  void open_file() {
    const FarPtr spec = gg_addr(gg::g_replayFile);
    call_(MakeFileSpec, VM_FN(MakeFileSpec), Dword{put_text(kTextArea, "REPLAY.TXT")}, Dword{spec});
    ASSERT_EQ(call_(OpenFileSpec, VM_FN(OpenFileSpec), Dword{spec}, w(kFileSpecReadWriteCreate),
                    Dword{gg_addr(gg::g_replayFileHandle)}), 0u);
  }
  std::string file_bytes() {
    call_(CloseFileSpec, VM_FN(CloseFileSpec), Dword{gg_addr(gg::g_replayFile)});
    const std::vector<uint8_t>& b = files_.contents("REPLAY.TXT");
    return {b.begin(), b.end()};
  }

  std::vector<std::string> lines_;
  int32_t key_after_ = -1;  // a key (or with click_ a click) arrives after that many lines
  bool click_ = false;
  uint64_t last_poll_us_ = 0;  // lines until a key is pressed; never when negative
};

// Mode 3 shows every line but the ranking and no pause; the human's lines in capitals with their
// year; slot 3 is nation 11 from the start, and once destroyed its slot names nation 3.
TEST_F(ReplayPlayerTest, EveryLineOfEveryTypeInModeThree) {
  log(every_type());
  open_file();
  EXPECT_EQ(play(3), (std::vector<std::string>{
                         "3800 BC: Pl2 found Ur\n",
                         "0 AD: HUM FOUND KISH\n",
                         "20 AD: Pl2 war Pl11\n",
                         "40 AD: Pl2 peace Hum\n",
                         "60 AD: HUM LEARN ADV4\n",
                         "80 AD: Pl2 build unit7\n",
                         "100 AD: Pl4 rule gov2\n",
                         "120 AD: Pl11 wd old imp27\n",
                         "140 AD: Pl11 wd imp33\n",
                         "160 AD: HUM #3 POP 3.000.000.\n",
                         "200 AD: Adj11 gone to Hum\n",
                         "220 AD: Pl3 take Kish\n",
                         "240 AD: Ur falls\n",
                     }));

}

// The file: the 50 map rows of 81 bytes ending in CR only, then the lines ending in LF only; the
// nations and the human's names are as before the replay.
TEST_F(ReplayPlayerTest, ModeThreeWritesTheMapThenTheLinesAndPutsTheSlotsBack) {
  log({{1, 10, 2, 5, 30, 20}, {12, 209, 0x12, 0, 0, 0x30}, {13, 210, 3, 1}, {5, 203, 1, 4}});
  open_file();
  call_(WriteReplayMapText, VM_FN(WriteReplayMapText));
  play(3);
  const std::string bytes = file_bytes();
  ASSERT_EQ(bytes.size(), 4050u + 22 + 26 + 22);
  for (uint32_t y = 0; y < 50; ++y) {
    EXPECT_EQ(bytes.substr(81 * y, 81), std::string(80, '.') + "\r") << y;
  }
  EXPECT_EQ(bytes.substr(4050), "3800 BC: Pl2 found Ur\n200 AD: Adj11 gone to Hum\n60 AD: HUM LEARN ADV4\n");
  for (uint16_t s = 0; s < 8; ++s) EXPECT_EQ(gg_read16(gg::g_playerQorId, s), s == 3 ? 11u : s) << s;
  EXPECT_EQ(world().text(gg::g_qorPluralNames, 1), "Hum");
  EXPECT_EQ(world().text(gg::g_qorAdjectives, 1), "Humish");
  EXPECT_EQ(world().text(gg::g_qorPluralNames, 3), "Pl11");
  EXPECT_EQ(world().text(gg::g_qorPluralNames, 2), "Pl2");
}

// Mode 1: the city lines alone, each with its pause of 5; mode 2: every line but the ranking's wait
// case, a pause after every record, also after the ones that show nothing.
TEST_F(ReplayPlayerTest, ModeOneShowsCitiesWithPausesModeTwoEverything) {
  log({{1, 10, 2, 5, 30, 20}, {5, 203, 1, 4}, {0, 213}, {9, 211, 3, 6, 30, 20}, {13, 210, 2, 1}, {1, 212, 2, 6, 50, 20}});
  EXPECT_EQ(play(1), (std::vector<std::string>{"3800 BC: Pl2 found Ur", "~5", "220 AD: Pl11 take Kish", "~5",
                                               "240 AD: Pl10 found Kish", "~5"}));
  EXPECT_EQ(play(2), (std::vector<std::string>{"3800 BC: Pl2 found Ur", "~5", "60 AD: HUM LEARN ADV4", "~5", "~5",
                                               "220 AD: Pl11 take Kish", "~5", "200 AD: Adj2 gone to Hum", "~5",
                                               "240 AD: Pl10 found Kish", "~5"}));
  EXPECT_EQ(play(4), (std::vector<std::string>{}));
}

// A key or a click stops the replay after the record it came with; the switched slot is put back
// all the same.
TEST_F(ReplayPlayerTest, AKeyOrAClickStopsTheReplayAndTheNamesComeBack) {
  for (const bool click : {false, true}) {
    SCOPED_TRACE(click ? "click" : "key");
    log({{13, 210, 2, 1}, {1, 10, 2, 5, 30, 20}, {1, 11, 2, 6, 40, 20}});
    click_ = click;
    key_after_ = 2;
    EXPECT_EQ(play(2), (std::vector<std::string>{"200 AD: Adj2 gone to Hum", "~5", "3800 BC: Pl10 found Ur", "~5"}));
    EXPECT_EQ(gg_read16(gg::g_playerQorId, 2), 2u);
    EXPECT_EQ(world().text(gg::g_qorPluralNames, 2), "Pl2");
    EXPECT_EQ(world().text(gg::g_qorAdjectives, 2), "Adj2");
    gg_set_word(gg::g_keyQueueCount, 0);
    gg_set_word(gg::g_mouseButtonDown, 0);
  }
}

// The log is outside input: only records wholly inside the used bytes (at most 4,096) are read, and a
// record naming a slot above 7 is passed over, so its type 13 flips nothing outside the slot table.
TEST_F(ReplayPlayerTest, TheLogIsReadOnlyWhereItHoldsWholeRecordsOfKnownSlots) {
  struct Case {
    const char* what;
    std::vector<std::vector<uint8_t>> records;
    int32_t length;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"a record cut by the length", {{1, 10, 2, 5, 30, 20}, {1, 11, 2, 6, 40, 20}}, 11, {"3800 BC: Pl2 found Ur"}},
      {"a negative length", {{1, 10, 2, 5, 30, 20}}, 0xFFFE, {}},
      {"an owner above 7", {{1, 10, 9, 5, 30, 20}, {9, 10, 8, 5, 30, 20}, {5, 10, 12, 1}}, -1, {}},
      {"a destroyed slot above 7", {{13, 10, 200, 1}, {13, 10, 1, 8}, {2, 10, 0x92}}, -1, {}},
      {"the destroyed city's owner", {{9, 10, 255, 6, 40, 20}}, -1, {"3800 BC: Kish falls"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log(c.records, c.length);
    const uint16_t after = gg_read16(gg::g_replayLogLength);
    EXPECT_EQ(play(3 - 1).size() - std::count(lines_.begin(), lines_.end(), "~5"), c.lines.size());
    std::vector<std::string> shown;
    for (const std::string& l : lines_)
      if (l != "~5") shown.push_back(l);
    EXPECT_EQ(shown, c.lines);
    EXPECT_EQ(gg_read16(gg::g_replayLogLength), after);
  }
  // A length past the saved 4,096 bytes: the record at 4,094 would need bytes 4,096 to 4,099.
  for (uint32_t i = 0; i < 4160; ++i) gg_write8(gg::g_replayLog, i, 0);
  const uint8_t city[6] = {0x10, 10, 2, 5, 30, 20};
  for (uint32_t i = 0; i < 6; ++i) gg_write8(gg::g_replayLog, 4094 + i - 6, city[i]);
  for (uint32_t i = 0; i < 6; ++i) gg_write8(gg::g_replayLog, 4094 + i, city[i]);
  gg_set_word(gg::g_replayLogLength, 4160);
  std::vector<std::string> shown;
  for (const std::string& l : play(3 - 1))
    if (l != "~5") shown.push_back(l);
  EXPECT_EQ(shown, (std::vector<std::string>{"3800 BC: Pl2 found Ur"}));
}

// The map rows: sea blank, land a dot, a name's site its marker ("*" with a city, "+" without) and
// the name after it, cut at column 79; a site on the sea unmarked.
TEST_F(ReplayPlayerTest, TheMapRowsMarkTheNameSites) {
  std::vector<std::string> rows = land();
  rows[4] = std::string(40, '.') + std::string(40, '2');
  world().map(rows);
  const std::vector<std::tuple<uint32_t, uint8_t, uint8_t>> sites = {{5, 42, 4}, {6, 77, 4}, {7, 79, 4}, {8, 10, 4}, {9, 50, 4}};
  for (const auto& [k, x, y] : sites) {
    gg_write8(gg::g_cityNameSiteX, k, x);
    gg_write8(gg::g_cityNameSiteY, k, y);
  }
  world().put_text(gg::g_cityNames, 7, "Lagash");
  world().put_text(gg::g_cityNames, 8, "Sea");
  world().put_text(gg::g_cityNames, 9, "Nippur");
  world().improve(42, 4, 1);
  world().improve(79, 4, 1);
  open_file();
  call_(WriteReplayMapText, VM_FN(WriteReplayMapText));
  const std::string bytes = file_bytes();
  ASSERT_EQ(bytes.size(), 4050u);
  std::string row4 = std::string(40, ' ') + std::string(40, '.');
  row4.replace(42, 3, "*Ur");
  row4.replace(50, 7, "+Nippur");
  row4.replace(77, 3, "+K*");  // the site in column 79 overwrites the name before it
  EXPECT_EQ(bytes.substr(81 * 4, 81), row4 + "\r");
  EXPECT_EQ(bytes.substr(81 * 3, 81), std::string(80, '.') + "\r");
}

// With the flag that forces the silent replay and no window to be had (no dialog template), the menu
// ends at once instead of choosing mode 4 for ever and playing into no window.
TEST_F(ReplayPlayerTest, TheMenuEndsWhenItsWindowCannotBeOpened) {
  log({{1, 10, 2, 5, 30, 20}});
  gg_set_word(gg::g_forceSilentReplay, 1);
  call_(RunReplayMenu, VM_FN(RunReplayMenu));
  EXPECT_EQ(gg_word(gg::g_replayMode), 0u);
  EXPECT_EQ(gg_read16(gg::g_replayCityOwner, 0), kNone);  // nothing was played
}

}  // namespace
