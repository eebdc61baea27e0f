// The demographics report: ShowDemographicsReport over 128 cities of seven nations on a world of
// 4,000 land squares owned in turn by every nation, the closing wait answered at once. Counter:
// x_copy, the report's time over one CopyPortToWindow of the whole 512 x 320 report port measured
// in the same run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "game/reports/reports_history.h"
#include "bench_report_ratio.h"
#include "game/reports_fixture.h"

namespace {

// The tests' report fixture, set up once as a test would be.
class DemographicsBench : public ReportsTest {
 public:
  using ReportsTest::report_copy_ns;
  void TestBody() override {}
  void up() {
    SetUp();
    world().map(std::vector<std::string>(50, std::string(80, '+')));
    for (uint16_t y = 0; y < 50; ++y)
      for (uint16_t x = 0; x < 80; ++x) world().set_layer(kLayerUnits, x, y, static_cast<uint8_t>(1 + (x + y) % 7));
    uint16_t city = 0;
    for (uint16_t y = 1; y < 50 && city < 128; y += 3)
      for (uint16_t x = 1; x < 80 && city < 128; x += 5, ++city)
        world().city(city, x, y, static_cast<uint16_t>(1 + city % 7), static_cast<uint8_t>(1 + city % 12));
    world().alive(0xFF);
  }
  void down() { TearDown(); }
  uint32_t draw() { return call_(ShowDemographicsReport, VM_FN(ShowDemographicsReport), w(kHuman)); }
};

void BM_ShowDemographicsReport(benchmark::State& state) {
  DemographicsBench bench;
  bench_report_ratio(state, bench);
}

}  // namespace

BENCHMARK(BM_ShowDemographicsReport)->Unit(benchmark::kMillisecond);
