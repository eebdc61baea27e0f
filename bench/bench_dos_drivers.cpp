// The DOS driver runner against real time: each synthetic driver (tests/support/dos_driver_writer.h) holds the
// opening theme's note while one second at 44,100 Hz is rendered per iteration, so the "realtime" counter is how
// many seconds of sound one second of work makes (its ratio to real time). The MPU-401's bytes go nowhere: the
// MT-32 behind it is the library's cost, not the runner's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "sound/x86/snd_dos_driver.h"
#include "support/dos_driver_writer.h"

namespace bench_dos_drivers {

void BM_DosDriverHeldNote(benchmark::State& state) {
  const int32_t kind = static_cast<int32_t>(state.range(0));
  const std::vector<uint8_t> image = dos_driver_image(kind);
  auto d = std::make_unique<DosSoundDriver>();
  if (snd_dos_load_mz(d.get(), image.data(), static_cast<uint32_t>(image.size()), kind, 44100) != 0) {
    state.SkipWithError("the driver did not load");
    return;
  }
  snd_dos_command_slot(d.get(), 3);
  std::vector<int16_t> out(441);
  for (auto _ : state) {
    for (int32_t buffer = 0; buffer < 100; ++buffer) snd_dos_render_slot(d.get(), out.data(), 441);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["realtime"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  snd_dos_unload(d.get());
}
BENCHMARK(BM_DosDriverHeldNote)->DenseRange(1, 5)->ArgName("kind")->Unit(benchmark::kMillisecond);

}  // namespace bench_dos_drivers
