// The world map report's drawing: ShowWorldMap over a fully seen 80 x 50 world of land with a city
// of some nation on every fourth square of every fourth row and a unit on every other square
// between, each marked, the closing wait answered at once. Counter: x_copy, the report's time over
// one CopyPortToWindow of the whole 512 x 320 report port measured in the same run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_report_ratio.h"
#include "game/reports_fixture.h"

namespace {

// The tests' report fixture, set up once as a test would be.
class WorldMapBench : public ReportsTest {
 public:
  using ReportsTest::report_copy_ns;
  void TestBody() override {}
  void up() {
    SetUp();
    vm_write16(gg_addr(gg::g_mapWindowPort), 0x3333);
    world().map(std::vector<std::string>(50, std::string(80, '+')));
    uint16_t city = 0;
    for (uint16_t y = 1; y < 50 && city < 128; y += 4)
      for (uint16_t x = 1; x < 80 && city < 128; x += 4, ++city) {
        const CityRecord c = world().city(city, x, y, static_cast<uint16_t>(1 + city % 7), 3);
        c.set_seen_size(3);
        own_square(c);
      }
    uint16_t slot[8] = {};
    for (uint16_t y = 3; y < 50; y += 4)
      for (uint16_t x = 3; x < 80; x += 2) {
        const auto nation = static_cast<uint16_t>(1 + (x + y) % 7);
        if (slot[nation] >= 127) continue;
        const UnitRecord u = world().unit(nation, slot[nation]++, 0, x, y);
        u.set_seen_by(0xFF);
      }
    world().see_all(kHuman);
    set_word(gg::g_capitalX, kHuman, 1);
  }
  void down() { TearDown(); }
  uint32_t draw() { return call_(ShowWorldMap, VM_FN(ShowWorldMap), w(1)); }
};

void BM_ShowWorldMap(benchmark::State& state) {
  WorldMapBench bench;
  bench_report_ratio(state, bench);
}

}  // namespace

BENCHMARK(BM_ShowWorldMap)->Unit(benchmark::kMillisecond);
