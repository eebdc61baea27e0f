// The title menu redrawn whole, as the startup does when the pointer moves onto another item: the
// backdrop copied, six items (one highlighted, one under the pointer) and the OK button, timed beside
// memcpy of the 1280 x 800 canvas (x_memcpy). The art comes from the pack writer's startup section.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_beside_memcpy.h"
#include "modern/pack/pack_reader.h"
#include "modern/screens/modern_startup_art.h"
#include "modern/screens/modern_startup_menu.h"
#include "support/modern_pack_writer.h"
#include "support/test_files.h"

namespace {

bool bench_menu_prepare(std::string* why) {
  const std::filesystem::path dir = test_temp_path("qor_bench_startup_menu");
  std::filesystem::remove_all(dir);
  ModernPackWriter w;
  w.add_startup(modern_pack_startup());
  w.write_folder(dir);
  const char* message = nullptr;
  if (pack_load(dir.string().c_str(), &message) != 0) {
    *why = message != nullptr ? message : "the pack did not load";
    return false;
  }
  int32_t r = 0;
  while (r == 0) r = art_prepare_step();
  if (r != 1) *why = startup_art.message;
  return r == 1;
}

void BM_StartupTitleMenuHover(benchmark::State& state) {
  std::string why;
  if (!bench_menu_prepare(&why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  std::vector<uint32_t> canvas(static_cast<size_t>(kMstartWidth) * kMstartHeight);
  const Rect hovered = mstart_menu_item_rect(3);
  const StartupPointer pointer{hovered.x0 + 40, hovered.y0 + 10, -1, 0, 0, 1};
  bench_beside_memcpy(state, canvas.data(), startup_art.backdrop, canvas.size() * 4,
                      [&] { mstart_title_menu(canvas.data(), 1, &pointer); });
  art_release();
  pack_unload();
}
BENCHMARK(BM_StartupTitleMenuHover)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
