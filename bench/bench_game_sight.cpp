// Cost of a unit's sight update through the 16-bit frames against the same walk on host arrays: a
// sea unit that sees two steps far, at sea among 120 foreign ships in stacks of five on the 24
// squares around it. The game's update asks the square queries of each neighbour, finds the stack
// there, wakes it through the call-through table and marks who sees whom; the host version walks
// the same rings and stacks in plain arrays. The counter x_host is the update's time over the
// host version's. Peace between the nations keeps the computer's targets out of the walk.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "game/game_globals.h"
#include "game/units/units_lifecycle.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm.h"
#include "w16/w16_imports.h"

namespace {

constexpr uint32_t kReturn = 0x11F00123;
constexpr uint16_t kX = 40, kY = 25, kNation = 2, kForeign = 3, kSeer = 19, kShip = 17;
constexpr uint16_t kStackSize = 5, kRingSquares = 24;
constexpr uint8_t kOccupied = 0x08, kNone = 255;
// The rings: 1-8 adjacent, north clockwise; 9-24 two steps away.
constexpr std::array<int8_t, 25> kDX = {0, 0,  1,  1,  1,  0,  -1, -1, -1, 0,  1,  2, 2,
                                        2, 1,  0,  -1, -2, -2, -2, -1, 2,  2,  -2, -2};
constexpr std::array<int8_t, 25> kDY = {0,  -1, -1, 0, 1, 1, 1, 0, -1, -2, -2, -1, 0,
                                        1,  2,  2,  2, 1, 0, -1, -2, -2, 2, 2,  -2};

struct HostUnit {
  uint8_t status, x, y, type, goto_x, seen_by, next;
};
struct HostWorld {
  std::array<uint8_t, 80 * 50> units_layer{};
  std::array<uint8_t, 80 * 50> visibility{};
  std::array<HostUnit, 8 * 128> units{};
};
HostWorld host;

void write_type(uint16_t type, int16_t domain, int16_t sight) {
  const uint32_t at = type * gg::g_unitTypes.element_bytes;
  vm_write16(gg_byte_addr(gg::g_unitTypes, at + 2), static_cast<uint16_t>(domain));
  vm_write16(gg_byte_addr(gg::g_unitTypes, at + 14), static_cast<uint16_t>(sight));
}

void place(uint16_t nation, uint16_t slot, uint16_t type, uint16_t x, uint16_t y, uint8_t next) {
  const UnitRecord u = unit_record(nation, slot);
  u.set_status(0);
  u.set_x(x);
  u.set_y(y);
  u.set_type(type);
  u.set_goto_x(kNone);
  u.set_seen_by(1u << nation);
  u.set_next_in_stack(next);
  host.units[nation * 128u + slot] = {0, static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(type),
                                      kNone, static_cast<uint8_t>(1u << nation), next};
}

// The world in emulated memory: every segment of the globals, an all-ocean map, the rings, two
// ship types, peace everywhere, the sea unit and the 120 ships round it.
void build_world() {
  vm_reset();
  for (const gg::Row& r : gg::kRows)
    if (!vm_selector_valid(r.global.segment)) vm_define_selector(r.global.segment, kDescData, nullptr, 0, 0x10000);
  units_install_callbacks();
  const FarPtr buffer = GlobalLock(GlobalAlloc(2, 64000));
  gg_write32(gg::g_lpScreenBuffer, 0, buffer);
  for (uint32_t c = 0; c < gg::g_terrainByMapColor.count; ++c) gg_write16(gg::g_terrainByMapColor, c, 10);
  for (uint32_t i = 0; i < kDX.size(); ++i) {
    gg_write16(gg::g_dirDX, i, static_cast<uint16_t>(kDX[i]));
    gg_write16(gg::g_dirDY, i, static_cast<uint16_t>(kDY[i]));
  }
  for (uint32_t i = 0; i < gg::g_diplomacyStatus.count; ++i) gg_write16(gg::g_diplomacyStatus, i, 0x02);
  gg_write16(gg::g_humanPlayer, 0, 1);
  gg_write16(gg::g_leaderMood, 0, 0xFFFF);
  write_type(kSeer, 2, 2);
  write_type(kShip, 2, 1);
  for (uint32_t i = 0; i < gg::g_units.count; ++i) {
    unit_record(i / 128, i % 128).set_type(kNone);
    host.units[i].type = kNone;
  }
  place(kNation, 0, kSeer, kX, kY, kNone);
  const auto mark = [&](uint16_t x, uint16_t y, uint8_t value) {
    vm_write8(vm_far_add(buffer, y * 320u + x + 160u), value);
    host.units_layer[x * 50u + y] = value;
  };
  mark(kX, kY, kOccupied | kNation);
  for (uint16_t square = 0; square < kRingSquares; ++square) {
    const auto x = static_cast<uint16_t>(kX + kDX[square + 1]), y = static_cast<uint16_t>(kY + kDY[square + 1]);
    for (uint16_t k = 0; k < kStackSize; ++k) {
      const auto slot = static_cast<uint16_t>(square * kStackSize + k);
      const auto next = static_cast<uint8_t>(square * kStackSize + (k + 1) % kStackSize);
      place(kForeign, slot, kShip, x, y, next);
    }
    mark(x, y, kOccupied | kForeign);
  }
}

// The host walk: the same rings, the unit found on each square by its table, its stack woken.
[[gnu::noinline]] uint32_t host_sight(uint16_t x, uint16_t y, uint16_t nation) {
  HostUnit& me = host.units[nation * 128u];
  const auto mask = static_cast<uint8_t>(1u << nation);
  uint32_t found = 0;
  for (uint32_t i = 1; i <= kRingSquares; ++i) {
    const int nx = (x + kDX[i] + 80) % 80, ny = y + kDY[i];
    if (ny < 0 || ny >= 50) continue;
    if (i > 8) host.visibility[nx * 50u + ny] |= mask;
    const uint8_t layer = host.units_layer[nx * 50u + ny];
    if (!(layer & kOccupied)) continue;
    const uint32_t f = layer & 7u;
    uint32_t v = 128;
    for (uint32_t slot = 0; slot < 128 && v == 128; ++slot) {
      const HostUnit& u = host.units[f * 128 + slot];
      if (u.type != kNone && u.x == nx && u.y == ny) v = slot;
    }
    if (v == 128 || f == nation) continue;
    HostUnit& them = host.units[f * 128 + v];
    them.seen_by |= mask;
    if (i <= 8) {
      me.seen_by |= static_cast<uint8_t>(1u << f);
      uint32_t cur = v;
      for (uint32_t calls = 1;; ++calls) {
        const uint8_t next = host.units[f * 128 + cur].next;
        host.units[f * 128 + cur].status &= ~1u;
        if (next == kNone || next == v || calls >= 10) break;
        cur = next;
      }
      them.goto_x = kNone;
      me.goto_x = kNone;
    }
    ++found;
  }
  return found;
}

void BM_UpdateUnitSightAndContacts(benchmark::State& state) {
  build_world();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    rt_call_caller_pops(UpdateUnitSightAndContacts, kReturn, kX, kY, kNation, uint16_t{0}, uint16_t{1});
  const auto n = static_cast<uint64_t>(state.iterations());
  const double game_ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                         static_cast<double>(n);
  const auto host_start = std::chrono::steady_clock::now();
  for (uint64_t i = 0; i < n; ++i) benchmark::DoNotOptimize(host_sight(kX, kY, kNation));
  const double host_ns =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - host_start).count() /
      static_cast<double>(n);
  state.counters["x_host"] = game_ns / host_ns;
}

BENCHMARK(BM_UpdateUnitSightAndContacts);

}  // namespace
