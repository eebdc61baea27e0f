// The fast paths against the calls and frames they stand for. A whole computer game saved at turns
// 50, 100 and 200: once as it runs and once with a probe on MapDistance, which makes every distance
// of the searches a call again; once more with a stop address no function has, which makes every
// frame take its checked path, every leaf its whole epilogue and the nearest and unit-at-square
// searches read their tables through the record accessors. Every saved byte is the same. And
// single calls of the leaves: the bytes below SP, the registers, the trace mark and the shadow
// level they leave, with and without the leaf path, and the square queries against the same
// queries asking GetScreenBufferPixel by a call.
#include <cstring>
#include <functional>
#include <set>
#include <tuple>

#include "game/cities/cities_research.h"
#include "game/map/map_screen_buffer.h"
#include "game/map/map_squares.h"
#include "game/units/units_goto.h"
#include "game/units/units_utilities.h"
#include "game_computer_game_fixture.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

namespace {

constexpr uint32_t kFastPathsNoFunction = 0x7FFF0000;  // a stop address nothing enters

TEST_F(ComputerGameTest, FastPathsSearchesSaveTheSameGameAsTheirCalls) {
  const std::set<uint32_t> kept = {50, 100, 200};
  new_game(9);
  ASSERT_TRUE(units_distances_unwatched());
  const std::map<uint32_t, Bytes> fast = play(200, kept);
  restart();
  call_.also_watch(VM_FROM(MapDistance), "MapDistance", kVmHookOnLeave);
  new_game(9);
  ASSERT_FALSE(units_distances_unwatched()) << "a watched distance is always called";
  const std::map<uint32_t, Bytes> called = play(200, kept);
  ASSERT_EQ(fast.size(), kept.size());
  ASSERT_EQ(called.size(), kept.size());
  for (const uint32_t turn : kept) EXPECT_TRUE(fast.at(turn) == called.at(turn)) << "turn " << turn;

  restart();
  new_game(9);
  vm_stop_entry = kFastPathsNoFunction;
  ASSERT_FALSE(units_distances_unwatched());
  const std::map<uint32_t, Bytes> checked = play(200, kept);
  vm_stop_entry = 0;
  ASSERT_EQ(checked.size(), kept.size());
  for (const uint32_t turn : kept) EXPECT_TRUE(fast.at(turn) == checked.at(turn)) << "turn " << turn << " checked";
}

// The searches read their table's rows on the host and skip the candidates too many rows off while
// the distances are unwatched: the same slot and the same g_nearestDistance as the accessors' path
// measuring every candidate, over every nation, with a unit excluded or none, at squares on and
// off the map (byte coordinates and wider) and after slots were freed.
TEST_F(ComputerGameTest, FastPathsNearestSearchesFindWhatTheAccessorsFind) {
  new_game(9);
  for (int turn = 0; turn < 60; ++turn) ASSERT_TRUE(play_turn());  // cities founded, units built
  const uint32_t from = 0x10080123;
  const auto searched = [&](const std::function<uint32_t()>& search, uint32_t stop) {
    vm_stop_entry = stop;
    const uint32_t slot = search() & 0xFFFFu;
    vm_stop_entry = 0;
    return std::pair{slot, uint32_t{gg_read16(gg::g_nearestDistance)}};
  };
  struct Square {
    uint16_t x, y;
  };
  const CityRecord city = city_record(0);
  std::vector<Square> squares = {{city.x(), city.y()}, {79, 49}, {80, 3}, {250, 255}, {3, 0xFFFF}, {0x8000, 20}};
  for (uint16_t y = 0; y < kGgMapHeight; y += 5)
    for (uint16_t x = 0; x < kGgMapWidth; x += 7) squares.push_back({x, y});
  uint32_t found = 0;
  for (int round = 0; round < 2; ++round) {
    for (const Square s : squares) {
      const auto cities = [&] { return rt_call_caller_pops(FindNearestCity, from, s.x, s.y); };
      const auto fast = searched(cities, 0);
      EXPECT_EQ(fast, searched(cities, kFastPathsNoFunction)) << "city at (" << s.x << ", " << s.y << ")";
      found += fast.first != 0xFFFF;
      for (uint16_t nation = 0; nation < kGgNations; ++nation)
        for (const uint16_t excluded : {uint16_t{0xFFFF}, uint16_t{0}, uint16_t{3}}) {
          const auto units = [&] { return rt_call_caller_pops(FindNearestUnitOfQor, from, nation, excluded, s.x, s.y); };
          const auto near = searched(units, 0);
          EXPECT_EQ(near, searched(units, kFastPathsNoFunction))
              << "nation " << nation << " without " << excluded << " at (" << s.x << ", " << s.y << ")";
          found += near.first != 0xFFFF;
        }
    }
    // Free the first city and every nation's first slots: the searches skip them alike.
    city_record(0).set_status(kGgFreeSlot);
    for (uint16_t nation = 0; nation < kGgNations; ++nation)
      for (uint16_t slot = 0; slot < 4; ++slot) unit_record(nation, slot).set_type(kGgFreeSlot);
  }
  EXPECT_GT(found, 0u) << "the searches found nothing to compare";
}

struct FastPathsCallState {
  std::vector<uint8_t> below;  // 256 bytes below SP
  VmRegisters regs;
  uint32_t mark, depth, result;
  ShadowFrame level, next;  // the levels the call and a call it made left at the depth and one deeper
  bool operator==(const FastPathsCallState& o) const {
    return below == o.below && std::memcmp(&regs, &o.regs, sizeof regs) == 0 && mark == o.mark &&
           depth == o.depth && result == o.result && std::memcmp(&level, &o.level, sizeof level) == 0 &&
           std::memcmp(&next, &o.next, sizeof next) == 0;
  }
};

// GetTerrainType and GetTileUnitQor as the 16-bit program ran them: the screen buffer's byte asked
// of GetScreenBufferPixel by a call.
uint32_t fast_paths_terrain_by_call(uint32_t ret, uint16_t x, uint16_t y) {
  return fr_framed_leaf(VM_FN(GetTerrainType), ret, [&](uint16_t) {
    const uint32_t colour = rt_call_caller_pops(GetScreenBufferPixel, VM_FROM(GetTerrainType), x, y) & 0xFFu;
    return rt_set_ax(vm_read16(vm_far_add(gg_addr(gg::g_terrainByMapColor), 2u * colour)));
  });
}
uint32_t fast_paths_unit_nation_by_call(uint32_t ret, uint16_t x, uint16_t y) {
  return fr_framed_leaf(VM_FN(GetTileUnitQor), ret, [&](uint16_t) {
    const uint32_t b = rt_call_caller_pops(GetScreenBufferPixel, VM_FROM(GetTileUnitQor), uint16_t(x + 160u), y) & 0xFFu;
    return rt_set_ax((b & 8u) ? (b & 7u) : 0xFFFFu);
  });
}

TEST_F(ComputerGameTest, FastPathsLeavesLeaveWhatTheirWholeFramesLeave) {
  new_game(9);
  ASSERT_TRUE(play_turn());
  const uint32_t from = 0x10080123;
  // Each leaf at a land square with a city near, a sea square, an edge and one off the map.
  struct Square {
    uint16_t x, y;
  };
  const CityRecord city = city_record(0);
  const std::vector<Square> squares = {{city.x(), city.y()}, {0, 0}, {79, 49}, {80, 3}, {3, 0xFFFF}};
  const std::vector<std::pair<const char*, std::function<uint32_t(Square)>>> leaves = {
      {"GetScreenBufferPixel", [&](Square s) { return rt_call_caller_pops(GetScreenBufferPixel, from, s.x, s.y); }},
      {"GetTerrainType", [&](Square s) { return rt_call_caller_pops(GetTerrainType, from, s.x, s.y); }},
      {"GetTileUnitQor", [&](Square s) { return rt_call_caller_pops(GetTileUnitQor, from, s.x, s.y); }},
      {"GetTileOwner", [&](Square s) { return rt_call_caller_pops(GetTileOwner, from, s.x, s.y); }},
      {"GetBodyId", [&](Square s) { return rt_call_caller_pops(GetBodyId, from, s.x, s.y); }},
      {"GetTileImprovements", [&](Square s) { return rt_call_caller_pops(GetTileImprovements, from, s.x, s.y); }},
      {"GetKnownTileImprovements",
       [&](Square s) { return rt_call_caller_pops(GetKnownTileImprovements, from, s.x, s.y); }},
      {"TileHasRoad", [&](Square s) { return rt_call_caller_pops(TileHasRoad, from, s.x, s.y); }},
      {"GetBodySize", [&](Square s) { return rt_call_caller_pops(GetBodySize, from, s.x, s.y); }},
      {"HasHut", [&](Square s) { return rt_call_caller_pops(HasHut, from, uint16_t{2}, s.x, s.y); }},
      {"MapDistance", [&](Square s) { return rt_call_caller_pops(MapDistance, from, s.x, uint16_t{40}, s.y, uint16_t{7}); }},
      {"WrapMapX", [&](Square s) { return rt_call_caller_pops(WrapMapX, from, s.x); }},
      {"IsOnMap", [&](Square s) { return rt_call_caller_pops(IsOnMap, from, s.x, s.y); }},
      {"PlayerKnowsAdvance", [&](Square s) { return rt_call_caller_pops(PlayerKnowsAdvance, from, uint16_t{1}, s.x); }},
  };
  const auto run = [&](const std::function<uint32_t(Square)>& leaf, Square s, uint32_t stop) {
    const VmRegisters start = vm_regs;
    std::vector<uint8_t> fill(256);
    for (uint32_t i = 0; i < fill.size(); ++i) fill[i] = static_cast<uint8_t>(i * 3 + 1);
    vm_write_bytes(vm_stack_ptr(vm_regs.sp - 256u), fill.data(), 256);
    vm_trace_mark = 0x10080040;
    vm_stop_entry = stop;
    FastPathsCallState st;
    st.result = leaf(s);
    vm_stop_entry = 0;
    st.below.resize(256);
    vm_read_bytes(vm_stack_ptr(start.sp - 256u), st.below.data(), 256);
    st.regs = vm_regs;
    st.mark = vm_trace_mark;
    st.depth = vm_shadow_depth;
    st.level = vm_shadow_frame(vm_shadow_depth);
    st.next = vm_shadow_frame(vm_shadow_depth + 1);
    vm_regs = start;
    return st;
  };
  for (const auto& [name, leaf] : leaves)
    for (const Square s : squares) {
      const FastPathsCallState whole = run(leaf, s, kFastPathsNoFunction);
      const FastPathsCallState fast = run(leaf, s, 0);
      EXPECT_TRUE(fast == whole) << name << " at (" << s.x << ", " << s.y << ")";
    }
  // The square queries build their screen-buffer call into themselves: the same as the queries
  // calling GetScreenBufferPixel, on either path.
  const std::vector<std::tuple<const char*, std::function<uint32_t(Square)>, std::function<uint32_t(Square)>>> built = {
      {"GetTerrainType", leaves[1].second,
       [&](Square s) { return rt_call_caller_pops(fast_paths_terrain_by_call, from, s.x, s.y); }},
      {"GetTileUnitQor", leaves[2].second,
       [&](Square s) { return rt_call_caller_pops(fast_paths_unit_nation_by_call, from, s.x, s.y); }},
  };
  for (const auto& [name, query, by_call] : built)
    for (const Square s : squares)
      for (const uint32_t stop : {uint32_t{0}, kFastPathsNoFunction})
        EXPECT_TRUE(run(query, s, stop) == run(by_call, s, stop))
            << name << " at (" << s.x << ", " << s.y << "), stop " << stop;

  // The square queries of screen-buffer bytes work their frames out on the host while nothing
  // watches them. A probe on the screen buffer's byte, then on a query itself, makes them calls
  // again, which the probe hears: the same stack bytes, registers and levels as unwatched.
  const std::vector<std::pair<const char*, std::function<uint32_t(Square)>>> queries = {
      leaves[1], leaves[2], leaves[3], leaves[4], leaves[5], leaves[6]};
  std::vector<FastPathsCallState> unwatched;
  for (const auto& [name, query] : queries)
    for (const Square s : squares) unwatched.push_back(run(query, s, 0));
  const auto heard = [&](uint32_t callee) {
    uint32_t n = 0;
    for (const CallEvent& e : call_.events()) n += e.callee == callee;
    return n;
  };
  const uint8_t both = kVmHookOnEntry | kVmHookOnLeave;
  call_.also_watch(VM_FROM(GetScreenBufferPixel), "GetScreenBufferPixel", both);
  for (const uint32_t watched : {VM_FROM(GetScreenBufferPixel), VM_FROM(GetTerrainType)}) {
    if (watched == VM_FROM(GetTerrainType)) call_.also_watch(watched, "GetTerrainType", both);
    size_t i = 0;
    for (const auto& [name, query] : queries)
      for (const Square s : squares) {
        call_.clear();
        EXPECT_TRUE(run(query, s, 0) == unwatched[i++]) << name << " at (" << s.x << ", " << s.y << ")";
        const uint32_t bytes = std::string(name).find("Improvements") != std::string::npos ? 2 : 1;
        EXPECT_EQ(heard(VM_FROM(GetScreenBufferPixel)), 2u * bytes) << name << ": the byte's calls are heard again";
        if (watched == VM_FROM(GetTerrainType) && name == std::string("GetTerrainType"))
          EXPECT_EQ(heard(VM_FROM(GetTerrainType)), 2u);
      }
  }
}

// At the stack segment's bottom the queries' 16 bytes do not fit below SP: the host path leaves
// them to the calls, whose pushes wrap SP round the segment, and both end alike, or fault alike
// where a far return address read back straddles the segment's end.
TEST_F(ComputerGameTest, FastPathsSquareQueriesNearTheStackBottomMakeTheirCalls) {
  new_game(9);
  ASSERT_EQ(vm_descriptor(kVmDataSelector)->limit, 0xFFFFu) << "the wrapped pushes land at the segment's top";
  const VmRegisters start = vm_regs;
  const uint32_t depth = vm_shadow_depth;
  std::vector<uint8_t> dgroup(0x10000);
  vm_read_bytes(vm_stack_ptr(0), dgroup.data(), 0x10000);
  // The segment's first and last 64 bytes: what the frames and the wrapped pushes write.
  const auto ends_of_segment = [] {
    std::vector<uint8_t> b(128);
    vm_read_bytes(vm_stack_ptr(0), b.data(), 64);
    vm_read_bytes(vm_stack_ptr(0xFFC0), b.data() + 64, 64);
    return b;
  };
  uint32_t faults = 0;
  for (const uint16_t sp : {uint16_t{0x0014}, uint16_t{0x0012}, uint16_t{0x0010}, uint16_t{0x0004}}) {
    std::vector<std::pair<FastPathsCallState, std::string>> ends;
    for (const uint32_t stop : {uint32_t{0}, kFastPathsNoFunction}) {
      vm_write_bytes(vm_stack_ptr(0), dgroup.data(), 0x10000);
      vm_regs = start;
      vm_regs.sp = sp;
      vm_shadow_depth = depth;
      vm_stop_entry = stop;
      FastPathsCallState st;
      st.result = 0;
      std::string fault;
      try {
        st.result = rt_call_caller_pops(GetTerrainType, 0x10080123, uint16_t{5}, uint16_t{7});
      } catch (const HostExit&) {
        const CapturedFault& f = machine_fixture_detail::last_fault();
        fault = f.message + " at " + std::to_string(f.address);
      }
      vm_stop_entry = 0;
      st.below = ends_of_segment();
      st.regs = vm_regs;
      st.mark = vm_trace_mark;
      st.depth = vm_shadow_depth;
      st.level = vm_shadow_frame(depth);
      st.next = vm_shadow_frame(depth + 1);
      ends.emplace_back(st, fault);
    }
    EXPECT_TRUE(ends[0].first == ends[1].first) << "SP " << sp;
    EXPECT_EQ(ends[0].second, ends[1].second) << "SP " << sp;
    if (ends[0].second.empty()) EXPECT_EQ(ends[0].first.regs.sp, sp);
    faults += !ends[0].second.empty();
  }
  EXPECT_GT(faults, 0u) << "no case read a return address across the segment's end";
  EXPECT_LT(faults, 4u);
  vm_shadow_depth = depth;
  vm_write_bytes(vm_stack_ptr(0), dgroup.data(), 0x10000);
  vm_regs = start;
}

}  // namespace
