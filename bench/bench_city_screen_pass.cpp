// The city screen's full redraw as ProcessCity's screen mode makes it after every action: the city
// map and its squares, the frames, the happiness and support steps with their panels, the
// buildings, production, food and resource boxes, the title, the overlay laid over the screen port
// and the copy to the window. One call opens the screen, makes eight passes (the input goes back
// to the first restart point seven times) and closes it. Counter: x_blits, the call's time over
// eight times three 512 x 320 BitBlts of w16 measured in the same run, so about one pass's cost in
// three whole-port copies. BM_CityScreenKeyLatency: the key 'i' (the units panel, a recompute from
// the square totals) from its posting to the copy of the redrawn screen to the window, eight keys a
// call; counter x_copy, that time over one whole-port CopyPortToWindow of the same calls.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench_report_ratio.h"
#include "game/cities/cities_turn.h"
#include "game/gr/gr_ports.h"
#include "game/shell_dialog_fixture.h"

namespace {

constexpr uint32_t kPasses = 8;

// The tests' GR dialogs fixture with the map's pieces and the city screen's icons, a human size-12
// city on grassland with units in it and a map window, set up once as a test would be.
class CityScreenPassBench : public ShellDialogTest {
 public:
  void TestBody() override {}
  void up() {
    SetUp();
    GameRules::install_terrain_pieces();
    GameRules::install_city_screen_pieces();
    screen_dc_ = realize_game_colours();
    for (uint32_t slot = 0; slot < gg::g_qorFonts.count; ++slot) gg_write16(gg::g_qorFonts, slot, font_);
    gg_write32(gg::g_pScreenPort, 0, gg_addr(gg::g_screenPort));
    gg_set_word(gg::g_gameRuleFlags, 15);
    for (uint32_t w = 0; w < gg::g_wonderCities.count; ++w) gg_write16(gg::g_wonderCities, w, 0xFFFF);
    world().human(kHuman);
    world().island(std::vector<std::string>(9, "222222222"), 26, 16);
    world().see_all(kHuman);
    world().city(0, 30, 20, kHuman, 12).set_shields(40);
    for (uint16_t slot = 0; slot < 8; ++slot) world().unit(kHuman, slot, static_cast<uint16_t>(slot % 4), 30, 20).set_home_city(0);
    map_ = CreateWindow(register_map_window_class(), scratch(0xC0A0), 0, 0, 0, 64, 64, 0, 0, 0, 0);
    vm_write16(gg_addr(gg::g_mapWindowPort), map_);
  }
  void down() {
    vm_write16(gg_addr(gg::g_mapWindowPort), 0);
    DestroyWindow(map_);
    ReleaseDC(0, screen_dc_);
    TearDown();
  }
  uint32_t draw() {
    city_input_.keys(std::string(kPasses - 1, '#').c_str());
    return call_(ProcessCity, VM_FN(ProcessCity), w(0), w(1));
  }
  // The screen opened once a key: eight 'i' keys, then Escape. The time from each key's posting to
  // the next copy of the screen to the window, and the time of those copies, are summed.
  void keys() {
    city_input_.on_post = [this] { posted_ = std::chrono::steady_clock::now(); };
    city_input_.keys(std::string(kPasses, 'i').c_str());
    call_(ProcessCity, VM_FN(ProcessCity), w(0), w(1));
    city_input_.on_post = nullptr;
  }
  void listen() { probe_add_listener(ProbeListener{nullptr, &CityScreenPassBench::on_copy, this}); }
  double key_ns() const { return latency_ns_ / static_cast<double>(keys_); }
  double copy_ns() const { return copy_ns_ / static_cast<double>(copies_); }
  // kPasses times three whole-screen BitBlts from a port's device context to the screen's.
  double blits_ns(uint64_t iterations) {
    const FarPtr port = scratch(0xC800);
    call_(GR_PortOpen, VM_FN(GR_PortOpen), Dword{port}, Dword{rect_at(0xC000, 0, 0, 512, 320)}, w(0), Dword{0});
    const uint16_t source = static_cast<uint16_t>(vm_read16(vm_far_add(port, gr_port::kDc)));
    const auto start = std::chrono::steady_clock::now();
    for (uint64_t i = 0; i < iterations; ++i)
      for (uint32_t k = 0; k < 3 * kPasses; ++k)
        benchmark::DoNotOptimize(BitBlt(screen_dc_, 0, 0, 512, 320, source, 0, 0, 0x00CC0020));
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                      static_cast<double>(iterations);
    call_(GR_PortClose, VM_FN(GR_PortClose), Dword{port});
    return ns;
  }

 private:
  static constexpr uint16_t kHuman = 1;
  static constexpr uint32_t kCopyPortToWindow = 0x10D00854;
  static void on_copy(void* context, const CallEvent& e) {
    auto* self = static_cast<CityScreenPassBench*>(context);
    if (e.callee != kCopyPortToWindow) return;
    const auto now = std::chrono::steady_clock::now();
    if (e.phase == kVmHookEventEntry) {
      self->copy_start_ = now;
      return;
    }
    self->copy_ns_ += std::chrono::duration<double, std::nano>(now - self->copy_start_).count();
    ++self->copies_;
    if (self->posted_ == std::chrono::steady_clock::time_point{}) return;
    self->latency_ns_ += std::chrono::duration<double, std::nano>(now - self->posted_).count();
    ++self->keys_;
    self->posted_ = {};
  }
  uint16_t screen_dc_ = 0, map_ = 0;
  std::chrono::steady_clock::time_point posted_{}, copy_start_{};
  double latency_ns_ = 0, copy_ns_ = 0;
  uint64_t keys_ = 0, copies_ = 0;
};

void BM_CityScreenPass(benchmark::State& state) {
  CityScreenPassBench bench;
  bench_draw_ratio(state, bench, "x_blits", [&](uint64_t n) { return bench.blits_ns(n); });
}

void BM_CityScreenKeyLatency(benchmark::State& state) {
  CityScreenPassBench bench;
  bench.up();
  bench.listen();
  bench.keys();
  for (auto _ : state) bench.keys();
  state.counters["x_copy"] = bench.key_ns() / bench.copy_ns();
  bench.down();
}

}  // namespace

BENCHMARK(BM_CityScreenPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CityScreenKeyLatency)->Unit(benchmark::kMillisecond);
