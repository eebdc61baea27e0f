// The fast paths against the calls and frames they stand for. A whole computer game saved at turns
// 50, 100 and 200: once as it runs and once with a probe on MapDistance, which makes every distance
// of the searches a call again; once more with a stop address no function has, which makes every
// frame take its checked path, every leaf its whole epilogue and the nearest and unit-at-square
// searches read their tables through the record accessors. Every saved byte is the same. And
// single calls of the leaves: the bytes below SP, the registers, the trace mark and the shadow
// level they leave, with and without the leaf path, and the square queries against the same
// queries asking GetScreenBufferPixel by a call. And the callers whose square queries are answered
// on the host: what they leave and what the calls they make of other functions see.
#include <cstring>
#include <functional>
#include <set>
#include <tuple>

#include "game/ai/ai_diplomacy.h"
#include "game/ai/ai_objectives.h"
#include "game/ai/ai_orders.h"
#include "game/ai/ai_production.h"
#include "game/ai/ai_strategy.h"
#include "game/cities/cities_production.h"
#include "game/cities/cities_research.h"
#include "game/cities/cities_turn.h"
#include "game/map/map_screen_buffer.h"
#include "game/map/map_square_drawing.h"
#include "game/map/map_squares.h"
#include "game/units/units_goto.h"
#include "game/units/units_lifecycle.h"
#include "game/units/units_square_calls.h"
#include "game/units/units_utilities.h"
#include "game_computer_game_fixture.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "support/game_rules.h"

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

// What a caller of the square queries leaves, and what every call it makes of another function
// sees at entry and exit: the stack's bytes below SP, the registers, the trace mark, the shadow
// levels from the caller's own down and the low-water mark; then its result and the game's data.
struct FastPathsSeen {
  uint32_t callee, ret;
  uint8_t event;
  FastPathsCallState at;  // its registers hold the low-water mark
  bool operator==(const FastPathsSeen& o) const {
    return callee == o.callee && ret == o.ret && event == o.event && at == o.at;
  }
};
std::vector<FastPathsSeen> fast_paths_seen;
uint32_t fast_paths_base_sp = 0, fast_paths_base_depth = 0;

FastPathsCallState fast_paths_machine(uint32_t result) {
  FastPathsCallState st;
  st.below.resize(512);
  vm_read_bytes(vm_stack_ptr(fast_paths_base_sp - 512u), st.below.data(), 512);
  st.regs = vm_regs;
  st.mark = vm_trace_mark;
  st.depth = vm_shadow_depth;
  st.result = result;
  st.level = vm_shadow_frame(fast_paths_base_depth);
  st.next = vm_shadow_frame(fast_paths_base_depth + 1);
  // The levels three and four deep as well, where FindUnitAtTile's calls keep theirs.
  for (uint32_t k = 2; k < 5; ++k) {
    const ShadowFrame& f = vm_shadow_frame(fast_paths_base_depth + k);
    const auto* b = reinterpret_cast<const uint8_t*>(&f);
    st.below.insert(st.below.end(), b, b + sizeof f);
  }
  return st;
}

// Where two ends differ, for a failure's message.
std::string fast_paths_difference(const FastPathsCallState& a, const FastPathsCallState& b) {
  std::string out;
  for (size_t i = 0; i < a.below.size(); ++i)
    if (a.below[i] != b.below[i]) out += " byte " + std::to_string(i);
  const auto reg = [&](const char* name, uint16_t x, uint16_t y) {
    if (x != y) out += std::string(" ") + name + " " + std::to_string(x) + "/" + std::to_string(y);
  };
  reg("sp", a.regs.sp, b.regs.sp);
  reg("bp", a.regs.bp, b.regs.bp);
  reg("si", a.regs.si, b.regs.si);
  reg("di", a.regs.di, b.regs.di);
  reg("ax", a.regs.ax, b.regs.ax);
  reg("dx", a.regs.dx, b.regs.dx);
  reg("low water", a.regs.low_water, b.regs.low_water);
  if (std::memcmp(&a.regs, &b.regs, sizeof a.regs) != 0) out += " registers";
  if (a.mark != b.mark || a.depth != b.depth) out += " mark or depth";
  if (a.result != b.result) out += " result";
  if (std::memcmp(&a.level, &b.level, sizeof a.level) != 0 || std::memcmp(&a.next, &b.next, sizeof a.next) != 0)
    out += " levels";
  return out;
}

int32_t fast_paths_hear(uint16_t, uint8_t event, const FunctionRecord* record, uint32_t ret, uint16_t, uint16_t) {
  fast_paths_seen.push_back(FastPathsSeen{record->address, ret, event, fast_paths_machine(0)});
  return 0;
}

// Each of these callees heard through fast_paths_hear as it is entered and left (and no other): 0
// when the hooks are set.
int32_t fast_paths_listen(const std::vector<uint32_t>& keys) {
  const std::vector<uint8_t> flags(keys.size(), kVmHookOnEntry | kVmHookOnLeave);
  return vm_set_call_hooks(keys.data(), flags.data(), static_cast<uint32_t>(keys.size()), &fast_paths_hear);
}

// Every game global's bytes and the screen buffer's, to put the game back between two runs. Left
// out of what is compared: the rows the Windows layer's handles, blocks and messages reach (and a
// message text built from them), which a run that opens a dialog takes anew after the other run.
bool fast_paths_windows_row(const GameGlobal& g) {
  for (const GameGlobal* w : {&gg::g_messageText, &gg::g_dialogPortStack, &gg::g_hCurrentBrush, &gg::g_hCurrentPen, &gg::g_msg})
    if (w->segment == g.segment && w->offset == g.offset) return true;
  return false;
}
std::vector<uint8_t> fast_paths_game_bytes(bool compared = false) {
  std::vector<uint8_t> all;
  for (const gg::Row& r : gg::kRows) {
    if (r.alias || (compared && fast_paths_windows_row(r.global))) continue;
    const size_t at = all.size();
    all.resize(at + r.global.bytes());
    vm_read_bytes(gg_addr(r.global), all.data() + at, r.global.bytes());
  }
  const size_t at = all.size();
  all.resize(at + 64000);
  vm_read_bytes(gg_read32(gg::g_lpScreenBuffer), all.data() + at, 64000);
  // And DGROUP whole, where the runtime keeps its random state: put back, not compared.
  if (!compared) {
    all.resize(all.size() + 0x10000);
    vm_read_bytes(vm_far(kVmDataSelector, 0), all.data() + all.size() - 0x10000, 0x10000);
  }
  return all;
}
void fast_paths_put_game_bytes(const std::vector<uint8_t>& all) {
  size_t at = 0;
  vm_write_bytes(vm_far(kVmDataSelector, 0), all.data() + all.size() - 0x10000, 0x10000);
  for (const gg::Row& r : gg::kRows) {
    if (r.alias) continue;
    vm_write_bytes(gg_addr(r.global), all.data() + at, r.global.bytes());
    at += r.global.bytes();
  }
  vm_write_bytes(gg_read32(gg::g_lpScreenBuffer), all.data() + at, 64000);
}

constexpr FunctionRecord kFastPathsScrub =
    vm_make_function_record(0x10400060, "FastPathsScrub", 0, 0, kVmFrameFar, 1, 0, 0, 0, {});

// The machine each of a test's two runs starts from: the game's bytes, the registers, the shadow
// levels below and the 512 bytes below SP as the other run found them (the bytes i * mul + add).
// What one run left: the calls heard, the machine at its end and the game's bytes.
struct FastPathsRun {
  std::vector<FastPathsSeen> seen;
  FastPathsCallState end;
  std::vector<uint8_t> game;
};
FastPathsRun fast_paths_run_end(uint32_t result) {
  return FastPathsRun{fast_paths_seen, fast_paths_machine(result), fast_paths_game_bytes(true)};
}

// A run with its queries answered on the host against the same run with every query a call: the same
// end and game, and the same calls heard, each seeing the same machine. False where the counts of
// calls heard differ.
bool fast_paths_runs_agree(const std::string& what, const FastPathsRun& host, const FastPathsRun& called) {
  EXPECT_TRUE(host.end == called.end) << what << fast_paths_difference(host.end, called.end);
  EXPECT_TRUE(host.game == called.game) << what;
  EXPECT_EQ(host.seen.size(), called.seen.size()) << what;
  for (size_t i = 0; i < std::min(host.seen.size(), called.seen.size()); ++i)
    EXPECT_TRUE(host.seen[i] == called.seen[i])
        << what << ", call " << i << " of " << computer_game_function_at(called.seen[i].callee)
        << fast_paths_difference(host.seen[i].at, called.seen[i].at);
  return host.seen.size() == called.seen.size();
}

void fast_paths_start_run(const std::vector<uint8_t>& game, const VmRegisters& start, uint32_t mul, uint32_t add) {
  fast_paths_put_game_bytes(game);
  vm_regs = start;
  vm_trace_mark = 0x10080040;
  for (uint32_t k = 0; k < 5; ++k) fr_enter(&kFastPathsScrub, 0x10080200 + k);
  for (uint32_t k = 0; k < 5; ++k) fr_leave(&kFastPathsScrub, vm_regs.bp);
  std::vector<uint8_t> fill(512);
  for (uint32_t i = 0; i < fill.size(); ++i) fill[i] = static_cast<uint8_t>(i * mul + add);
  vm_write_bytes(vm_stack_ptr(start.sp - 512u), fill.data(), 512);
  vm_regs = start;
  vm_trace_mark = 0x10080040;
}

// The callers of the square queries in a game under way, each call made twice from the same
// machine: once as it runs, the queries answered on the host, and once with a stop address no
// function has, every query a call. Both leave the same machine and game and show the same machine
// to every call they make of other functions (heard by probes on those). With a probe on a query
// itself, the queries are calls again: the probe hears them, and all ends as before.
TEST_F(ComputerGameTest, FastPathsSquareCallersLeaveWhatTheirCallsLeave) {
  new_game(9);
  for (int turn = 0; turn < 200; ++turn) ASSERT_TRUE(play_turn());
  const uint32_t from = 0x10080123;
  struct Caller {
    const char* name;
    std::function<uint32_t(uint16_t, uint16_t)> call;  // nation, slot
  };
  const auto unit = [](uint16_t n, uint16_t s) { return unit_record(n, s); };
  const auto actor = [&](uint16_t n, uint16_t s) {
    for (uint16_t k = 1; k < kGgNations; ++k) {
      const auto a = static_cast<uint16_t>((n + k + s) % kGgNations);
      for (uint16_t t = 0; t < kGgUnitSlots; ++t)
        if (unit(a, t).type() != kGgFreeSlot) {
          gg_write16(gg::g_humanPlayer, 0, s % 3 == 0 ? a : 0xFFFF);
          return std::pair{a, t};
        }
    }
    return std::pair{n, s};
  };
  const std::vector<Caller> callers = {
      {"FindPathDirection",
       [&](uint16_t n, uint16_t s) {
         // A target three columns and two rows off, and one across the seam from the first column.
         const UnitRecord u = unit(n, s);
         gg_write16(gg::g_pathTargetX, 0, static_cast<uint16_t>(s % 2 ? u.x() + 3 : u.x() < 4 ? 78 : u.x() - 4));
         gg_write16(gg::g_pathTargetY, 0, static_cast<uint16_t>(u.y() + 2));
         return rt_call_caller_pops(FindPathDirection, from, n, s, uint16_t{99});
       }},
      // At the square of the unit a unit of another nation stands on, so that the cities and units
      // round it are foreign; every third time that nation is the human's.
      {"UpdateUnitSightAndContacts",
       [&](uint16_t n, uint16_t s) {
         const auto [a, t] = actor(n, s);
         return rt_call_caller_pops(UpdateUnitSightAndContacts, from, uint16_t{unit(n, s).x()}, uint16_t{unit(n, s).y()},
                                    a, t, static_cast<uint16_t>(s & 1));
       }},
      {"CheckAdjacentForeignUnits",
       [&](uint16_t n, uint16_t s) {
         const auto [a, t] = actor(n, s);
         return rt_call_caller_pops(CheckAdjacentForeignUnits, from, a, uint16_t{unit(n, s).x()}, uint16_t{unit(n, s).y()});
       }},
      {"IsAdjacentToForeignUnit",
       [&](uint16_t n, uint16_t s) {
         const auto [a, t] = actor(n, s);
         return rt_call_caller_pops(IsAdjacentToForeignUnit, from, a, uint16_t{unit(n, s).x()}, uint16_t{unit(n, s).y()});
       }},
      {"ChooseAiUnitOrder", [&](uint16_t n, uint16_t s) { return rt_call_caller_pops(ChooseAiUnitOrder, from, n, s); }},
      // The city of the slot's number, when there is one.
      {"ReselectCityProduction",
       [&](uint16_t, uint16_t s) {
         return city_record(s).is_free() ? 0u : rt_call_caller_pops(ReselectCityProduction, from, s);
       }},
  };
  const std::vector<uint8_t> game = fast_paths_game_bytes();
  const VmRegisters start = vm_regs;
  fast_paths_base_sp = start.sp;
  fast_paths_base_depth = vm_shadow_depth;
  const auto run = [&](const Caller& c, uint16_t n, uint16_t s, uint32_t stop) {
    fast_paths_start_run(game, start, 7, 3);
    fast_paths_seen.clear();
    vm_stop_entry = stop;
    const uint32_t result = c.call(n, s);
    vm_stop_entry = 0;
    FastPathsRun r = fast_paths_run_end(result);
    vm_regs = start;
    return r;
  };
  const std::vector<uint32_t> others = {VM_FROM(AddAiObjective),   VM_FROM(ForEachUnitInStack), VM_FROM(FindCityAt),
                                        VM_FROM(RedrawMapSquare),  VM_FROM(SumStackStat),       VM_FROM(MapDistance),
                                        VM_FROM(HandleQorContact), VM_FROM(SyncKnownTileImprovements),
                                        VM_FROM(RestoreCityStoredUnits), VM_FROM(RandomBelow),
                                        VM_FROM(HasHut),           VM_FROM(IsSquareInForeignZOC),
                                        VM_FROM(FindBestDefenderInStack)};
  for (const bool query_watched : {false, true}) {
    std::vector<uint32_t> keys = others;
    if (query_watched) keys.push_back(VM_FROM(FindUnitAtTile));
    ASSERT_EQ(fast_paths_listen(keys), 0);
    {
      UnitsSquareCalls probe(from);
      EXPECT_EQ(probe.on_host(), !query_watched);
    }
    uint32_t compared = 0, heard = 0, heard_queries = 0;
    for (uint16_t n = 0; n < kGgNations; ++n)
      for (uint16_t s = 0; s < kGgUnitSlots; ++s) {
        if (unit(n, s).type() == kGgFreeSlot) continue;
        for (const Caller& c : callers) {
          const FastPathsRun host = run(c, n, s, 0);
          const FastPathsRun called = run(c, n, s, kFastPathsNoFunction);
          fast_paths_runs_agree(std::string(c.name) + " of unit " + std::to_string(n) + ":" + std::to_string(s), host,
                                called);
          heard += static_cast<uint32_t>(called.seen.size());
          for (const FastPathsSeen& e : host.seen) heard_queries += e.callee == VM_FROM(FindUnitAtTile);
          ++compared;
        }
        if (::testing::Test::HasFailure()) break;
      }
    EXPECT_GT(compared, 100u);
    EXPECT_GT(heard, 100u) << "the callers made few calls of other functions";
    if (query_watched) EXPECT_GT(heard_queries, 100u) << "a watched query is a call";
    else EXPECT_EQ(heard_queries, 0u);
  }
  vm_set_call_hooks(nullptr, nullptr, 0, nullptr);
  fast_paths_put_game_bytes(game);
}

// Each square query of UnitsSquareCalls at squares on the map's edges and past them (the column
// wrapped either way, rows past the layers, the buffer's own end), at squares with units and at
// one whose units layer names units that are not there; then all of them in one run, flushed at
// once: the same answers, machine and game as the calls themselves.
TEST_F(ComputerGameTest, FastPathsSquareQueriesOnTheHostAnswerAsTheirCalls) {
  new_game(9);
  for (int turn = 0; turn < 60; ++turn) ASSERT_TRUE(play_turn());
  const uint32_t from = 0x10080123;
  struct Square {
    uint16_t x, y;
  };
  std::vector<Square> squares = {{0, 0},     {79, 49},   {80, 3},  {0xFFFF, 7}, {0xFFB0, 7}, {159, 20},
                                 {3, 50},    {3, 0xFFFF}, {320, 5}, {2, 199},    {2, 200},    {0x8000, 1}};
  for (uint16_t n = 0; n < kGgNations; ++n)
    for (uint16_t s = 0; s < kGgUnitSlots; s = static_cast<uint16_t>(s + 5))
      if (unit_record(n, s).type() != kGgFreeSlot) squares.push_back({unit_record(n, s).x(), unit_record(n, s).y()});
  // A square whose layer claims units of nation 3 where none stand.
  Square claimed{0, 0};
  for (uint16_t x = 0; x < kGgMapWidth && claimed.y == 0; ++x)
    if (rt_call_caller_pops(GetTileUnitQor, from, x, uint16_t{30}) == 0xFFFF) claimed = {x, 30};
  ASSERT_NE(claimed.y, 0);
  rt_call_caller_pops(SetScreenBufferPixel, from, static_cast<uint16_t>(claimed.x + 160), claimed.y, uint16_t{0x0B});
  squares.push_back(claimed);
  using Query = uint16_t (UnitsSquareCalls::*)(uint16_t, uint16_t);
  const std::vector<std::pair<const char*, Query>> queries = {
      {"wrap", nullptr},
      {"on_map", nullptr},
      {"terrain", &UnitsSquareCalls::terrain},
      {"improvements", &UnitsSquareCalls::improvements},
      {"body", &UnitsSquareCalls::body},
      {"owner", &UnitsSquareCalls::owner},
      {"unit_nation", &UnitsSquareCalls::unit_nation},
      {"unit_at", &UnitsSquareCalls::unit_at},
  };
  const auto ask = [&](UnitsSquareCalls& q, size_t k, Square s) -> uint32_t {
    if (k == 0) return q.wrap(s.x);
    if (k == 1) return q.on_map(s.x, s.y);
    return (q.*queries[k].second)(s.x, s.y);
  };
  const std::vector<uint8_t> game = fast_paths_game_bytes();
  const VmRegisters start = vm_regs;
  fast_paths_base_sp = start.sp;
  fast_paths_base_depth = vm_shadow_depth;
  // The queries of `asked` (query, square) in turn, flushed at the end.
  const auto run = [&](const std::vector<std::pair<size_t, Square>>& asked, uint32_t stop) {
    fast_paths_start_run(game, start, 5, 1);
    vm_stop_entry = stop;
    std::vector<uint32_t> answers;
    {
      UnitsSquareCalls q(from);
      EXPECT_EQ(q.on_host(), stop == 0);
      for (const auto& [k, s] : asked) answers.push_back(ask(q, k, s));
      q.flush();
    }
    vm_stop_entry = 0;
    std::pair r{fast_paths_machine(0), fast_paths_game_bytes(true)};
    vm_regs = start;
    return std::pair{answers, r};
  };
  std::vector<std::pair<size_t, Square>> all;
  for (size_t k = 0; k < queries.size(); ++k)
    for (const Square s : squares) {
      const std::vector<std::pair<size_t, Square>> one = {{k, s}};
      const auto host = run(one, 0), called = run(one, kFastPathsNoFunction);
      EXPECT_EQ(host.first, called.first) << queries[k].first << " at (" << s.x << ", " << s.y << ")";
      EXPECT_TRUE(host.second.first == called.second.first)
          << queries[k].first << " at (" << s.x << ", " << s.y << ")"
          << fast_paths_difference(host.second.first, called.second.first);
      EXPECT_TRUE(host.second.second == called.second.second) << queries[k].first << " at (" << s.x << ", " << s.y << ")";
      all.push_back({k, s});
    }
  // Interleaved, the last of each query at a different place in the run.
  std::vector<std::pair<size_t, Square>> mixed;
  for (size_t i = 0; i < all.size(); ++i) mixed.push_back(all[(i * 37) % all.size()]);
  const auto host = run(mixed, 0), called = run(mixed, kFastPathsNoFunction);
  EXPECT_EQ(host.first, called.first);
  EXPECT_TRUE(host.second.first == called.second.first) << fast_paths_difference(host.second.first, called.second.first);
  EXPECT_TRUE(host.second.second == called.second.second);
  fast_paths_put_game_bytes(game);
}

// FindPathDirection's window search on the host against the same search with every query a call,
// over every unit of a game under way: targets at the window's far corners and edges, across the
// seam, on and off the map's rows, on the unit's own square, with limits that end the search at
// once, stop it short or leave it the whole window. Then round a target on a painted islet of two
// squares, the second in each of the eight directions, the limit its step's cost: the search's
// last check is the target's own (from the second square, the direction last asked) or another's.
// The result, the machine the search leaves (the last call of each square query below SP), the
// cost grid, the queue and every other game byte.
TEST_F(ComputerGameTest, FastPathsWindowSearchAsksWhatItsCallsAsk) {
  new_game(9);
  for (int turn = 0; turn < 120; ++turn) ASSERT_TRUE(play_turn());
  const uint32_t from = 0x10080123;
  struct Target {
    int16_t dx, dy;
    uint16_t limit;
  };
  const std::vector<Target> targets = {{7, 7, 99},   {-7, -7, 99}, {7, -7, 99}, {-7, 6, 99}, {0, 0, 99},
                                       {5, -60, 99}, {-3, 40, 99}, {-75, 1, 99}, {75, -2, 99}, {2, 1, 0},
                                       {4, 3, 1},    {6, 0, 9},    {-6, 2, 127}, {1, 7, 200}};
  const std::vector<uint8_t> game = fast_paths_game_bytes();
  const VmRegisters start = vm_regs;
  fast_paths_base_sp = start.sp;
  fast_paths_base_depth = vm_shadow_depth;
  const auto run = [&](const std::vector<uint8_t>& from_game, uint16_t n, uint16_t s, const Target& t, uint32_t stop) {
    fast_paths_start_run(from_game, start, 11, 5);
    const UnitRecord u = unit_record(n, s);
    gg_write16(gg::g_pathTargetX, 0, static_cast<uint16_t>(u.x() + t.dx));
    gg_write16(gg::g_pathTargetY, 0, static_cast<uint16_t>(u.y() + t.dy));
    vm_stop_entry = stop;
    const uint32_t result = rt_call_caller_pops(FindPathDirection, from, n, s, t.limit);
    vm_stop_entry = 0;
    std::pair r{fast_paths_machine(result), fast_paths_game_bytes(true)};
    vm_regs = start;
    return r;
  };
  uint32_t compared = 0, found = 0;
  for (uint16_t n = 0; n < kGgNations; ++n)
    for (uint16_t s = 0; s < kGgUnitSlots; ++s) {
      if (unit_record(n, s).type() == kGgFreeSlot) continue;
      for (const Target& t : targets) {
        const auto host = run(game, n, s, t, 0), called = run(game, n, s, t, kFastPathsNoFunction);
        EXPECT_TRUE(host.first == called.first) << "unit " << n << ":" << s << " to " << t.dx << ", " << t.dy
                                                << " within " << t.limit << fast_paths_difference(host.first, called.first);
        EXPECT_TRUE(host.second == called.second) << "unit " << n << ":" << s << " to " << t.dx << ", " << t.dy;
        found += (host.first.result & 0xFFFFu) != 0xFFFFu;
        ++compared;
      }
      if (::testing::Test::HasFailure()) break;
    }
  EXPECT_GT(compared, 400u);
  EXPECT_GT(found, compared / 8) << "few searches found a step";
  EXPECT_LT(found, compared) << "every search found a step";

  // The islet four columns east of a land unit: ocean round it, no improvements, its two squares of
  // a terrain that costs one move.
  uint16_t n = 0, s = 0;
  while (unit_record(n, s).type() == kGgFreeSlot || GameRules::kUnitTypes[unit_record(n, s).type()].domain != 0 ||
         unit_record(n, s).x() < 3 || unit_record(n, s).x() > 70 || unit_record(n, s).y() < 3 ||
         unit_record(n, s).y() > 44)
    if (++s == kGgUnitSlots) {
      s = 0;
      ASSERT_LT(++n, kGgNations) << "no land unit away from the map's edges";
    }
  uint8_t plain = 0;
  while (plain == kGgTerrainOcean || GameRules::kTerrain[plain].move_cost != 1) ++plain;
  const auto paint = [&](int x, int y, uint8_t terrain) {
    rt_call_caller_pops(SetScreenBufferPixel, from, static_cast<uint16_t>(x), static_cast<uint16_t>(y),
                        uint16_t{GameRules::kTerrainColor[terrain]});
    for (const uint16_t row : {kLayerImprovementsLowRow, kLayerImprovementsHighRow})
      rt_call_caller_pops(SetScreenBufferPixel, from, static_cast<uint16_t>(x), static_cast<uint16_t>(y + row), uint16_t{0});
  };
  const int tx = unit_record(n, s).x() + 4, ty = unit_record(n, s).y();
  for (uint32_t d = 1; d <= 8; ++d) {
    fast_paths_put_game_bytes(game);
    for (int dx = -2; dx <= 2; ++dx)
      for (int dy = -2; dy <= 2; ++dy) paint(tx + dx, ty + dy, kGgTerrainOcean);
    paint(tx, ty, plain);
    paint(tx + GameRules::kDirDX[d], ty + GameRules::kDirDY[d], plain);
    const std::vector<uint8_t> islet = fast_paths_game_bytes();
    for (const uint16_t limit : {uint16_t{4}, uint16_t{7}}) {
      const Target t{4, 0, limit};
      const auto host = run(islet, n, s, t, 0), called = run(islet, n, s, t, kFastPathsNoFunction);
      EXPECT_TRUE(host.first == called.first)
          << "islet's second square " << d << " within " << limit << fast_paths_difference(host.first, called.first);
      EXPECT_TRUE(host.second == called.second) << "islet's second square " << d << " within " << limit;
    }
  }

  // A window of ocean with one winding path of the costliest land through it, far from the unit:
  // along it the costs climb to the last a signed byte holds, and past it.
  uint8_t steep = 0;
  while (steep == kGgTerrainOcean || GameRules::kTerrain[steep].move_cost != 3) ++steep;
  fast_paths_put_game_bytes(game);
  const int wx = std::clamp((unit_record(n, s).x() + 40) % 80, 8, 71), wy = 25;
  for (int dx = -7; dx <= 7; ++dx)
    for (int dy = -7; dy <= 7; ++dy) {
      // Rows two apart, joined at alternate ends.
      const bool row = (dy + 7) % 2 == 0 && std::abs(dx) <= 6;
      const bool join = (dy + 7) % 2 == 1 && dx == ((dy + 7) % 4 == 1 ? 6 : -6);
      paint(wx + dx, wy + dy, row || join ? steep : kGgTerrainOcean);
    }
  const std::vector<uint8_t> winding = fast_paths_game_bytes();
  const Target far{static_cast<int16_t>(wx - unit_record(n, s).x()), static_cast<int16_t>(wy - unit_record(n, s).y()), 200};
  const auto host = run(winding, n, s, far, 0), called = run(winding, n, s, far, kFastPathsNoFunction);
  EXPECT_TRUE(host.first == called.first) << "winding path" << fast_paths_difference(host.first, called.first);
  EXPECT_TRUE(host.second == called.second) << "winding path";
  // The cost grid as the second run left it.
  const std::vector<uint8_t> grid = [] {
    std::vector<uint8_t> g(256);
    vm_read_bytes(gg_addr(gg::g_pathCostGrid), g.data(), 256);
    return g;
  }();
  EXPECT_NE(std::find(grid.begin(), grid.end(), uint8_t{127}), grid.end()) << "no square cost the last signed byte";
  fast_paths_put_game_bytes(game);
}

// The callers that answer runs of PlayerKnowsAdvance on the host and call only a run's last
// question: the wonders' obsolescence tests and a city's production listing, each call made twice
// from the same machine (as it runs, and with a stop address, every question a call), with the
// wonders' ending advances known as played, by no nation, by the first, a middle and the last nation
// asked, and by all. Both runs leave the same machine and game and show the same machine to the
// calls of other functions the listing makes between its questions. With a probe on the leaf its
// questions are calls again, which the probe hears alike.
TEST_F(ComputerGameTest, FastPathsAdvanceQuestionsLeaveWhatTheirCallsLeave) {
  new_game(9);
  for (int turn = 0; turn < 120; ++turn) ASSERT_TRUE(play_turn());
  const uint32_t from = 0x10080123;
  constexpr uint16_t kWonders = 21, kAsPlayed = 0xFFFF, kAll = 8;
  const std::vector<uint8_t> played = fast_paths_game_bytes();
  const VmRegisters start = vm_regs;
  fast_paths_base_sp = start.sp;
  fast_paths_base_depth = vm_shadow_depth;
  std::vector<uint16_t> cities;
  for (uint16_t city = 0; city < gg::g_cities.count; ++city)
    if (!city_record(city).is_free()) cities.push_back(city);
  ASSERT_GT(cities.size(), 10u);
  // Who knows each wonder's ending advance: a nation alone, none (0), or as played; all (8), where
  // every nation knows every advance and the listings reach every rule. But as played every wonder
  // stands in a city.
  const auto knowledge = [&](uint16_t knower) {
    fast_paths_put_game_bytes(played);
    if (knower == kAsPlayed) return fast_paths_game_bytes();
    if (knower == kAll)
      for (uint32_t i = kKnownAdvanceRowWords; i < kGgNations * kKnownAdvanceRowWords; ++i)
        gg_write16(gg::g_qorKnownAdvances, i, 0xFFFF);
    for (uint16_t w = 1; w <= kWonders; ++w) {
      gg_write16(gg::g_wonderCities, w, cities[(w * 7u) % cities.size()]);
      const auto a = static_cast<int16_t>(gg_read16(gg::g_wonderObsoleteAdvance, w));
      if (a < 0 || a >= kRepeatableAdvance) continue;
      for (uint16_t n = 1; n < kGgNations; ++n) {
        const uint32_t word = n * kKnownAdvanceRowWords + static_cast<uint32_t>(a) / 16u;
        const uint16_t b = static_cast<uint16_t>(1u << (a % 16));
        const bool knows = knower == kAll || knower == n;
        gg_write16(gg::g_qorKnownAdvances, word, static_cast<uint16_t>(knows ? gg_read16(gg::g_qorKnownAdvances, word) | b
                                                                            : gg_read16(gg::g_qorKnownAdvances, word) & ~b));
      }
    }
    return fast_paths_game_bytes();
  };
  const auto run = [&](const std::vector<uint8_t>& game, const std::function<uint32_t()>& call, uint32_t stop) {
    fast_paths_start_run(game, start, 5, 11);
    fast_paths_seen.clear();
    vm_stop_entry = stop;
    const uint32_t result = call();
    vm_stop_entry = 0;
    FastPathsRun r = fast_paths_run_end(result);
    vm_regs = start;
    return r;
  };
  const std::vector<uint32_t> others = {VM_FROM(QorHasActiveWonder), VM_FROM(GetBodyId), VM_FROM(ProcessCity),
                                        VM_FROM(CountStackUnitsWithRole), VM_FROM(FindUnitAtTile)};
  for (const bool leaf_watched : {false, true}) {
    std::vector<uint32_t> keys = others;
    if (leaf_watched) keys.push_back(VM_FROM(PlayerKnowsAdvance));
    ASSERT_EQ(fast_paths_listen(keys), 0);
    EXPECT_EQ(player_knows_advance_unwatched(), !leaf_watched);
    uint32_t compared = 0, answered = 0, heard_leaves = 0, heard_others = 0;
    for (const uint16_t knower : {kAsPlayed, uint16_t{0}, uint16_t{1}, uint16_t{4}, uint16_t{7}, kAll}) {
      const std::vector<uint8_t> game = knowledge(knower);
      std::vector<std::pair<std::string, std::function<uint32_t()>>> calls;
      for (uint16_t w = 1; w <= kWonders; ++w) {
        calls.emplace_back("GetActiveWonderCity " + std::to_string(w),
                           [=] { return rt_call_caller_pops(GetActiveWonderCity, from, w); });
        for (const uint16_t n : {uint16_t{0}, uint16_t{3}, uint16_t{7}})
          calls.emplace_back("QorHasActiveWonder " + std::to_string(n) + " " + std::to_string(w),
                             [=] { return rt_call_caller_pops(QorHasActiveWonder, from, n, w); });
      }
      for (size_t k = 0; k < cities.size(); k += 3) {
        const uint16_t city = cities[k], owner = city_record(city).owner();
        calls.emplace_back("ChooseCityProduction " + std::to_string(city),
                           [=] { return rt_call_caller_pops(ChooseCityProduction, from, owner, city); });

      }
      for (const auto& [name, call] : calls) {
        const FastPathsRun host = run(game, call, 0);
        const FastPathsRun called = run(game, call, kFastPathsNoFunction);
        ASSERT_TRUE(fast_paths_runs_agree(name + ", knower " + std::to_string(knower), host, called));
        for (const FastPathsSeen& e : host.seen) {
          heard_leaves += e.callee == VM_FROM(PlayerKnowsAdvance);
          heard_others += e.callee != VM_FROM(PlayerKnowsAdvance);
        }
        answered += (host.end.result & 0xFFFFu) != 0xFFFFu && (host.end.result & 0xFFFFu) != 0;
        ++compared;
      }
      if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(compared, 500u);
    EXPECT_GT(answered, 50u) << "the wonders and listings answered little to compare";
    EXPECT_GT(heard_others, 100u) << "the listings made few calls of other functions";
    if (leaf_watched) EXPECT_GT(heard_leaves, 1000u) << "a watched leaf is a call";
    else EXPECT_EQ(heard_leaves, 0u);
  }
  vm_set_call_hooks(nullptr, nullptr, 0, nullptr);
  fast_paths_put_game_bytes(played);
}

// The survey's sending of units to objectives asks each objective's body of the map, mostly with
// no other call between: made twice for every nation on a game under way, as it runs and with a
// stop address, it leaves the same machine and game and shows the same machine to every distance,
// contact test and deletion it calls; with a probe on GetBodyId the bodies are calls again.
TEST_F(ComputerGameTest, FastPathsSurveyAsksTheBodiesItsCallsAsk) {
  new_game(9);
  for (int turn = 0; turn < 120; ++turn) ASSERT_TRUE(play_turn());
  const uint32_t from = 0x10080123;
  // Every advance known, so that the older units are obsolete and some are disbanded.
  for (uint32_t i = kKnownAdvanceRowWords; i < kGgNations * kKnownAdvanceRowWords; ++i)
    gg_write16(gg::g_qorKnownAdvances, i, 0xFFFF);
  const std::vector<uint8_t> game = fast_paths_game_bytes();
  const VmRegisters start = vm_regs;
  fast_paths_base_sp = start.sp;
  fast_paths_base_depth = vm_shadow_depth;
  const auto run = [&](uint16_t nation, uint16_t turn, uint32_t stop) {
    fast_paths_start_run(game, start, 3, 5);
    gg_write16(gg::g_gameTurn, 0, turn);  // which slots may be disbanded
    fast_paths_seen.clear();
    vm_stop_entry = stop;
    const uint32_t result = rt_call_caller_pops(AIAnalyzeQorStrategy, from, nation);
    vm_stop_entry = 0;
    const FastPathsRun r = fast_paths_run_end(result);
    vm_regs = start;
    return r;
  };
  const uint16_t played_turn = gg_read16(gg::g_gameTurn);
  for (const bool bodies_watched : {false, true}) {
    std::vector<uint32_t> keys = {VM_FROM(MapDistance), VM_FROM(DeleteUnit), VM_FROM(CheckAdjacentForeignUnits)};
    if (bodies_watched) keys.push_back(VM_FROM(GetBodyId));
    ASSERT_EQ(fast_paths_listen(keys), 0);
    uint32_t heard_bodies = 0, heard_deletions = 0, heard = 0;
    for (uint16_t nation = 1; nation < kGgNations; ++nation)
      for (uint16_t t = 0; t < 16; ++t) {
        const uint16_t turn = static_cast<uint16_t>(played_turn + t);
        const FastPathsRun host = run(nation, turn, 0);
        const FastPathsRun called = run(nation, turn, kFastPathsNoFunction);
        ASSERT_TRUE(fast_paths_runs_agree("nation " + std::to_string(nation) + " turn " + std::to_string(turn), host,
                                          called));
        for (const FastPathsSeen& e : host.seen) {
          heard_bodies += e.callee == VM_FROM(GetBodyId);
          heard_deletions += e.callee == VM_FROM(DeleteUnit);
        }
        heard += static_cast<uint32_t>(host.seen.size());
      }
    EXPECT_GT(heard, 1000u) << "the survey made few calls to compare";
    EXPECT_GT(heard_deletions, 0u) << "no unit was disbanded";
    if (bodies_watched) EXPECT_GT(heard_bodies, 1000u) << "a watched body is a call";
    else EXPECT_EQ(heard_bodies, 0u);
  }
  vm_set_call_hooks(nullptr, nullptr, 0, nullptr);
  fast_paths_put_game_bytes(game);
}

// The happy and unhappy counts held within a city's size and workers, ClampInt's answers worked
// out on the host but for the last call: the same counts, overflow, machine and game as every
// clamp a call, over counts below, within and past the size, overflows that raise the unhappy or
// give way to them, and no workers at all. With a probe on ClampInt every clamp is heard.
TEST_F(ComputerGameTest, FastPathsHappinessClampsAsItsCallsClamp) {
  new_game(9);
  for (int turn = 0; turn < 60; ++turn) ASSERT_TRUE(play_turn());
  uint16_t city = 0;
  while (city_record(city).is_free()) ++city;
  const uint32_t from = 0x10080123;
  const std::vector<uint8_t> game = fast_paths_game_bytes();
  const VmRegisters start = vm_regs;
  fast_paths_base_sp = start.sp;
  fast_paths_base_depth = vm_shadow_depth;
  struct Counts {
    int16_t happy, unhappy, overflow;
    uint8_t size;
    uint16_t specialists;
  };
  const std::vector<Counts> cases = {
      {0, 0, 0, 5, 0},    {2, 1, 0, 5, 0},   {7, 2, 0, 5, 1},  {-3, 9, 0, 4, 0},  {3, 3, 4, 6, 2},
      {1, 0, 6, 8, 3},    {5, 5, 2, 5, 5},   {4, 4, 0, 3, 9},  {9, 9, 9, 12, 0},  {0, 2, 7, 1, 0},
  };
  const auto run = [&](const Counts& k, uint32_t stop) {
    fast_paths_start_run(game, start, 7, 1);
    city_record(city).set_size(k.size);
    gg_write16(gg::g_cityHappyCount, 0, static_cast<uint16_t>(k.happy));
    gg_write16(gg::g_cityUnhappyCount, 0, static_cast<uint16_t>(k.unhappy));
    gg_write16(gg::g_unhappyOverflow, 0, static_cast<uint16_t>(k.overflow));
    fast_paths_seen.clear();
    vm_stop_entry = stop;
    const uint32_t result = rt_call_caller_pops(NormalizeCityHappiness, from, city, k.specialists);
    vm_stop_entry = 0;
    const FastPathsRun r = fast_paths_run_end(result);
    vm_regs = start;
    return r;
  };
  for (const bool watched : {false, true}) {
    // The caller heard as it is entered and left, and the leaf besides when watched.
    std::vector<uint32_t> keys = {VM_FROM(NormalizeCityHappiness)};
    if (watched) keys.push_back(VM_FROM(ClampInt));
    ASSERT_EQ(fast_paths_listen(keys), 0);
    EXPECT_EQ(units_clamp_unwatched(), !watched);
    uint32_t heard = 0;
    for (const Counts& k : cases) {
      const FastPathsRun host = run(k, 0);
      const FastPathsRun called = run(k, kFastPathsNoFunction);
      const std::string what = "counts " + std::to_string(k.happy) + " " + std::to_string(k.unhappy) + " " +
                               std::to_string(k.overflow) + " size " + std::to_string(k.size);
      ASSERT_TRUE(fast_paths_runs_agree(what, host, called));
      for (const FastPathsSeen& e : host.seen) heard += e.callee == VM_FROM(ClampInt);
    }
    if (watched) EXPECT_GT(heard, 40u) << "a watched clamp is a call";
    else EXPECT_EQ(heard, 0u);
  }
  vm_set_call_hooks(nullptr, nullptr, 0, nullptr);
  fast_paths_put_game_bytes(game);
}

// Runs of square queries laid down at once, in orders where the last calls of WrapMapX and IsOnMap
// are followed by other queries' or by each other's, and those of the queries of one screen-buffer
// byte by one another's or by wider queries: the same machine and game as the queries made as
// calls, from a stack whose bytes no earlier call wrote.
TEST_F(ComputerGameTest, FastPathsSquareRunsLeaveWhatTheirCallsLeave) {
  new_game(9);
  for (int turn = 0; turn < 30; ++turn) ASSERT_TRUE(play_turn());
  const uint32_t from = 0x10080123;
  const std::vector<uint8_t> game = fast_paths_game_bytes();
  const VmRegisters start = vm_regs;
  fast_paths_base_sp = start.sp;
  fast_paths_base_depth = vm_shadow_depth;
  using C = UnitsSquareCalls::Callee;
  const uint16_t ux = unit_record(1, 0).x(), uy = unit_record(1, 0).y();
  const auto ask = [&](UnitsSquareCalls& q, C c, uint16_t k) {
    const auto x = static_cast<uint16_t>(ux + k), y = static_cast<uint16_t>(uy + k % 2);
    switch (c) {
      case UnitsSquareCalls::kWrap: return q.wrap(static_cast<uint16_t>(x + 79));
      case UnitsSquareCalls::kOnMap: return uint16_t{q.on_map(x, y)};
      case UnitsSquareCalls::kTerrain: return q.terrain(x, y);
      case UnitsSquareCalls::kImprovements: return q.improvements(x, y);
      case UnitsSquareCalls::kBody: return q.body(x, y);
      case UnitsSquareCalls::kOwner: return q.owner(x, y);
      case UnitsSquareCalls::kUnitNation: return q.unit_nation(x, y);
      default: return q.unit_at(ux, uy);
    }
  };
  const std::vector<std::vector<C>> runs = {
      {UnitsSquareCalls::kOnMap, UnitsSquareCalls::kWrap},
      {UnitsSquareCalls::kWrap, UnitsSquareCalls::kOnMap},
      {UnitsSquareCalls::kWrap, UnitsSquareCalls::kTerrain},
      {UnitsSquareCalls::kOnMap, UnitsSquareCalls::kImprovements},
      {UnitsSquareCalls::kTerrain, UnitsSquareCalls::kOnMap},
      {UnitsSquareCalls::kWrap, UnitsSquareCalls::kOnMap, UnitsSquareCalls::kUnitNation},
      {UnitsSquareCalls::kOnMap, UnitsSquareCalls::kWrap, UnitsSquareCalls::kBody, UnitsSquareCalls::kWrap},
      {UnitsSquareCalls::kUnitAt, UnitsSquareCalls::kOnMap, UnitsSquareCalls::kWrap},
      {UnitsSquareCalls::kOwner, UnitsSquareCalls::kWrap, UnitsSquareCalls::kOnMap, UnitsSquareCalls::kWrap},
      // Queries of one screen-buffer byte after one another, and beside those of more.
      {UnitsSquareCalls::kTerrain, UnitsSquareCalls::kUnitNation},
      {UnitsSquareCalls::kBody, UnitsSquareCalls::kOwner, UnitsSquareCalls::kTerrain},
      {UnitsSquareCalls::kTerrain, UnitsSquareCalls::kImprovements},
      {UnitsSquareCalls::kImprovements, UnitsSquareCalls::kTerrain, UnitsSquareCalls::kWrap},
      {UnitsSquareCalls::kUnitNation, UnitsSquareCalls::kUnitAt},
      {UnitsSquareCalls::kUnitAt, UnitsSquareCalls::kBody, UnitsSquareCalls::kOnMap},
      {UnitsSquareCalls::kTerrain, UnitsSquareCalls::kOwner, UnitsSquareCalls::kImprovements, UnitsSquareCalls::kBody},
  };
  for (size_t r = 0; r < runs.size(); ++r) {
    std::pair<FastPathsCallState, std::vector<uint8_t>> ends[2];
    std::vector<uint16_t> answers[2];
    for (const uint32_t stop : {uint32_t{0}, kFastPathsNoFunction}) {
      fast_paths_start_run(game, start, 13, 7);
      vm_stop_entry = stop;
      {
        UnitsSquareCalls q(from);
        EXPECT_EQ(q.on_host(), stop == 0);
        for (uint16_t k = 0; k < runs[r].size(); ++k) answers[stop != 0].push_back(ask(q, runs[r][k], k));
        q.flush();
      }
      vm_stop_entry = 0;
      ends[stop != 0] = {fast_paths_machine(vm_regs.ax), fast_paths_game_bytes(true)};
      vm_regs = start;
    }
    EXPECT_EQ(answers[0], answers[1]) << "run " << r;
    EXPECT_TRUE(ends[0].first == ends[1].first) << "run " << r << fast_paths_difference(ends[0].first, ends[1].first);
    EXPECT_TRUE(ends[0].second == ends[1].second) << "run " << r;
  }
  fast_paths_put_game_bytes(game);
}

// A square's yield of each kind at squares on the map, on its edges and past them: IsOnMap's call
// left out on the map while nothing watches it, and HasSpecialResource's where GetTileImprovements
// is called next, the same yields, machine and game as with every query a call, heard alike by a
// probe on a later call; with a probe on either leaf, or on the call that writes again what it
// leaves, or with the map holding no improvements, that leaf is called at every square it is asked.
TEST_F(ComputerGameTest, FastPathsSquareYieldsAskWhatTheirCallsAsk) {
  new_game(9);
  for (int turn = 0; turn < 60; ++turn) ASSERT_TRUE(play_turn());
  uint16_t city = 0;
  while (city_record(city).is_free()) ++city;
  gg_write16(gg::g_currentCity, 0, city);
  gg_write16(gg::g_cityOwner, 0, city_record(city).owner());
  const uint32_t from = 0x10080123;
  const std::vector<uint8_t> game = fast_paths_game_bytes();
  const VmRegisters start = vm_regs;
  fast_paths_base_sp = start.sp;
  fast_paths_base_depth = vm_shadow_depth;
  struct Square {
    uint16_t x, y;
  };
  std::vector<Square> squares = {{0, 0}, {79, 49}, {80, 3}, {3, 50}, {0xFFFF, 7}, {city_record(city).x(), city_record(city).y()}};
  for (uint16_t y = 1; y < kGgMapHeight; y += 6)
    for (uint16_t x = 2; x < kGgMapWidth; x += 9) squares.push_back({x, y});
  uint32_t on_map = 0;
  for (const Square s : squares) on_map += s.x < kGgMapWidth && s.y < kGgMapHeight;
  struct Watch {
    const char* name;
    uint32_t probe;   // a second probe besides the one on GetActiveWonderCity, or 0
    uint16_t rules;   // g_gameRuleFlags for both runs
    bool on_map_calls, special_calls;  // whether each call is heard at every square it is asked
  };
  const uint16_t rules = gg_read16(gg::g_gameRuleFlags);
  ASSERT_NE(rules & 2u, 0u) << "the map holds no improvements";
  const std::vector<Watch> watches = {
      {"nothing", 0, rules, false, false},
      {"IsOnMap", VM_FROM(IsOnMap), rules, true, false},
      {"HasSpecialResource", VM_FROM(HasSpecialResource), rules, false, true},
      {"GetTileImprovements", VM_FROM(GetTileImprovements), rules, false, false},
      {"HasSpecialResource, no improvements", VM_FROM(HasSpecialResource), static_cast<uint16_t>(rules & ~2u), false, true},
      {"no improvements", 0, static_cast<uint16_t>(rules & ~2u), false, false},
  };
  for (const Watch& w : watches) {
    std::vector<uint32_t> keys = {VM_FROM(GetActiveWonderCity)};
    if (w.probe != 0) keys.push_back(w.probe);
    ASSERT_EQ(fast_paths_listen(keys), 0);
    gg_write16(gg::g_gameRuleFlags, 0, w.rules);
    const std::vector<uint8_t> watched_game = fast_paths_game_bytes();
    const auto run = [&](Square s, uint16_t kind, uint32_t stop) {
      fast_paths_start_run(watched_game, start, 9, 3);
      fast_paths_seen.clear();
      vm_stop_entry = stop;
      const uint32_t result = rt_call_caller_pops(GetSquareYield, from, s.x, s.y, kind);
      vm_stop_entry = 0;
      const FastPathsRun r = fast_paths_run_end(result);
      vm_regs = start;
      return r;
    };
    uint32_t heard_on_map = 0, heard_special = 0, heard_wonder = 0, yielded = 0;
    for (const Square s : squares)
      for (uint16_t kind = 0; kind < 3; ++kind) {
        const FastPathsRun host = run(s, kind, 0);
        const FastPathsRun called = run(s, kind, kFastPathsNoFunction);
        const std::string what = std::string(w.name) + ": kind " + std::to_string(kind) + " at (" +
                                 std::to_string(s.x) + ", " + std::to_string(s.y) + ")";
        ASSERT_TRUE(fast_paths_runs_agree(what, host, called));
        for (const FastPathsSeen& e : host.seen) {
          heard_on_map += e.callee == VM_FROM(IsOnMap);
          heard_special += e.callee == VM_FROM(HasSpecialResource);
          heard_wonder += e.callee == VM_FROM(GetActiveWonderCity);
        }
        yielded += (host.end.result & 0xFFFFu) != 0;
      }
    EXPECT_GT(yielded, 40u) << w.name << ": few squares yielded anything";
    EXPECT_GT(heard_wonder, 20u) << w.name << ": the probe after the queries heard too little";
    EXPECT_EQ(heard_on_map, w.on_map_calls ? 2u * 3u * squares.size() : 0u) << w.name;
    EXPECT_EQ(heard_special, w.special_calls ? 2u * 3u * on_map : 0u) << w.name;
  }
  vm_set_call_hooks(nullptr, nullptr, 0, nullptr);
  fast_paths_put_game_bytes(game);
}
