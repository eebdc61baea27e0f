// The city screen's panels redrawn once as the screen mode redraws them: the title with its people
// row, the list of wonders and buildings, the 25 map cells, the small world map, the overlay laid
// over the screen port and the copy to the window with its three buttons, over a fully seen world
// with a size-20 city of every building. Counter: x_blits, the pass's time over three 512 x 320
// BitBlts of w16 measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_report_ratio.h"
#include "game/cities/cities_panels.h"
#include "game/cities/cities_screen.h"
#include "game/cities_fixture.h"
#include "game/gr/gr_palette.h"
#include "game/map/map_tiles.h"

namespace {

// The tests' cities fixture, set up once as a test would be.
class CityPanelsBench : public CitiesTest {
 public:
  void TestBody() override {}
  void up() {
    SetUp();
    call_(InitGodPalette, VM_FN(InitGodPalette));
    screen_dc_ = realize_game_colours();
    for (const FarPtr port : {screen(), overlay()})
      call_(GR_PortOpen, VM_FN(GR_PortOpen), Dword{port}, Dword{rect_at(0xC000, 0, 0, 512, 320)}, w(0), Dword{0});
    give_pixels(overlay(), [](int32_t x, int32_t y) { return static_cast<uint8_t>((x + y) % 5 == 0 ? 60 : 245); });
    gg_write32(gg::g_pScreenPort, 0, gg_addr(gg::g_screenPort));
    for (uint32_t i = 0; i < 9; ++i) gg_write16(gg::g_citizenShapes, i, figure());
    for (uint32_t i = 0; i < 42; ++i) gg_write16(gg::g_improvementIcons, i, figure());
    gg_write16(gg::g_mapSprites, 11, figure());
    world().see_all(kHuman);
    const CityRecord c = world().city(0, 30, 20, kHuman, 20);
    c.set_improvements(0x1FFFFFu);
    for (uint32_t wonder = 1; wonder <= 5; ++wonder) gg_write16(gg::g_wonderCities, wonder, 0);
    gg_set_word(gg::g_currentCity, 0);
    gg_set_word(gg::g_mapViewLeft, 28);
    gg_set_word(gg::g_mapViewTop, 18);
    gg_write16(gg::g_capitalX, kHuman, 30);
    const FarPtr record = scratch(0xC640);
    vm_write16(record, 0);
    vm_write16(vm_far_add(record, 2), screen_dc_);
    gg_write32(gg::g_cityScreenWindow, 0, record);
    call_(SetGrPort, VM_FN(SetGrPort), Dword{screen()});
  }
  void down() {
    for (const FarPtr port : {screen(), overlay()}) call_(GR_PortClose, VM_FN(GR_PortClose), Dword{port});
    ReleaseDC(0, screen_dc_);
    TearDown();
  }
  uint32_t draw() {
    call_(DrawCityScreenTitle, VM_FN(DrawCityScreenTitle), w(0), w(0));
    const FarPtr first = scratch(0xC500), count = scratch(0xC502), table = scratch(0xC510);
    vm_write16(first, 0);
    call_(DrawCityImprovementList, VM_FN(DrawCityImprovementList), w(0), Dword{first}, Dword{count}, Dword{table});
    for (uint16_t b = 0; b < 5; ++b)
      for (uint16_t a = 0; a < 5; ++a) call_(DrawCityMapTile, VM_FN(DrawCityMapTile), w(28 + a), w(18 + b), w(0));
    call_(DrawCityWorldMapPanel, VM_FN(DrawCityWorldMapPanel));
    call_(Superimpose, VM_FN(Superimpose), Dword{overlay()}, Dword{screen()}, Dword{rect_at(0xC700, 0, 0, 512, 320)});
    return call_(RefreshCityScreenWindow, VM_FN(RefreshCityScreenWindow));
  }
  // Three whole-port BitBlts from the screen port's device context to the screen's.
  double blits_ns(uint64_t iterations) {
    const uint16_t source = static_cast<uint16_t>(vm_read16(vm_far_add(screen(), gr_port::kDc)));
    const auto start = std::chrono::steady_clock::now();
    for (uint64_t i = 0; i < iterations; ++i)
      for (int k = 0; k < 3; ++k) benchmark::DoNotOptimize(BitBlt(screen_dc_, 0, 0, 512, 320, source, 0, 0, 0x00CC0020));
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
           static_cast<double>(iterations);
  }

 private:
  static FarPtr screen() { return gg_addr(gg::g_cityScreenPort); }
  static FarPtr overlay() { return gg_addr(gg::g_cityOverlayPort); }
  uint16_t figure() {
    const auto tile = static_cast<uint16_t>(call_(TileNew, VM_FN(TileNew), w(12), w(12), w(0)));
    call_(FillTileRect, VM_FN(FillTileRect), w(tile), w(2), w(2), w(10), w(10), w(70));
    return tile;
  }
  uint16_t screen_dc_ = 0;
};

void BM_CityScreenPanels(benchmark::State& state) {
  CityPanelsBench bench;
  bench_draw_ratio(state, bench, "x_blits", [&](uint64_t n) { return bench.blits_ns(n); });
}

}  // namespace

BENCHMARK(BM_CityScreenPanels)->Unit(benchmark::kMillisecond);
