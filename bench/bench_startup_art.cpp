// The startup art prepared on one thread from a section of full-size pictures: the longest single
// art_prepare_step (what the game waits for at one advance), as a ratio to a memcpy of 1280 x 800 pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/host_pool.h"
#include "modern/pack/pack_reader.h"
#include "modern/screens/modern_startup_art.h"
#include "support/modern_pack_writer.h"
#include "support/test_files.h"

namespace {

// Pictures of the sizes a pack ships, with some texture so that decoding and motion do real work.
std::vector<uint32_t> bench_art_picture(int32_t w, int32_t h, uint32_t base) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (size_t k = 0; k < px.size(); ++k) px[k] = 0xFF000000u | base | static_cast<uint32_t>(k * 2654435761u >> 27);
  return px;
}

const std::filesystem::path& bench_art_pack() {
  static const std::filesystem::path dir = [] {
    ModernPackStartup s = modern_pack_startup();
    for (int32_t n = 1; n <= 8; ++n)
      s.set_image("birth-0" + std::to_string(n), 1280, 800, bench_art_picture(1280, 800, 0x909090));
    for (const char* role : {"menu-background", "title", "briefing-frame", "fame"})
      s.set_image(role, 1280, 800, bench_art_picture(1280, 800, 0x406080));
    s.set_image("difficulty", 1500, 1000, bench_art_picture(1500, 1000, 0x307050));
    s.set_image("portraits", 1536, 1024, bench_art_picture(1536, 1024, 0x605040));
    s.set_image("intro-panorama", 2000, 800, bench_art_picture(2000, 800, 0x803080));
    ModernPackWriter w;
    w.add_startup(s);
    const std::filesystem::path d = test_temp_path("qor_bench_startup_art");
    std::filesystem::remove_all(d);
    w.write_folder(d);
    return d;
  }();
  return dir;
}

void BM_StartupArtLongestStep(benchmark::State& state) {
  const std::string path = bench_art_pack().string();
  std::vector<uint32_t> from(1280u * 800u, 0x123456), to(1280u * 800u);
  parallel_set_cap(1);
  double longest_s = 0, memcpy_s = 0;
  for (auto _ : state) {
    const char* message = nullptr;
    if (pack_load(path.c_str(), &message) != 0) {
      state.SkipWithError(message);
      break;
    }
    double longest = 0;
    int32_t r = 0;
    while (r == 0) {
      const int32_t phase = startup_art.phase;
      const auto t0 = std::chrono::steady_clock::now();
      r = art_prepare_step();
      const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      if (took > longest) {
        longest = took;
        // Which step it was: the phase it began in, and the kind of the last job it ran (-1 a phase routine).
        state.counters["longest_phase"] = phase;
        state.counters["longest_kind"] = phase == startup_art.phase && art_prep.jobs != nullptr && art_prep.cursor > 0
                                             ? art_prep.jobs[art_prep.cursor - 1].kind
                                             : -1;
      }
    }
    if (r != 1) state.SkipWithError(startup_art.message);
    art_release();
    pack_unload();
    // The yardstick's best of five: the first copy also pays for touching the pages.
    double copy = 1e9;
    for (int32_t k = 0; k < 5; ++k) {
      const auto t0 = std::chrono::steady_clock::now();
      std::memcpy(to.data(), from.data(), to.size() * 4);
      benchmark::DoNotOptimize(to.data());
      benchmark::ClobberMemory();
      copy = std::min(copy, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    memcpy_s += copy;
    longest_s += longest;
    state.SetIterationTime(longest);
  }
  parallel_set_cap(0);
  state.counters["x_memcpy"] = memcpy_s > 0 ? longest_s / memcpy_s : 0;
}
BENCHMARK(BM_StartupArtLongestStep)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
