// The saved-game picker reads and unpacks up to ten saves at each opening: the run-length decoding
// of a packed 107,194-byte image, timed beside memcpy of as many bytes (x_memcpy). The Birth story
// played whole on the VGA instance frame by frame, beside memcpy of one 64,000-byte page a frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_beside_memcpy.h"
#include "dos/core/dos_engine.h"
#include "dos/core/seq/dos_seq.h"
#include "dos/play/dos_birth.h"
#include "dos/play/dos_saves.h"
#include "formats/dos/dos_data.h"
#include "present/pres_surface.h"
#include "support/dos_edition.h"
#include "support/dos_saves_folder.h"

namespace {

void BM_DosSaveUnpack(benchmark::State& state) {
  DosSaveFields fields;
  fields.nation = 2;
  fields.leader = "BENCHMARK";
  const std::vector<uint8_t> image = dos_save_image(fields, 0xFFFE);
  const std::vector<uint8_t> packed = dos_save_pack(image);
  std::vector<uint8_t> out(kDosSaveUnpackBytes);
  bench_beside_memcpy(state, out.data(), image.data(), image.size(), [&] {
    benchmark::DoNotOptimize(dos_save_unpack(packed.data(), packed.size(), out.data(), out.size()));
  });
  if (dos_save_unpack(packed.data(), packed.size(), out.data(), out.size()) != kDosSaveUnpackBytes)
    state.SkipWithError("the image did not unpack whole");
}
BENCHMARK(BM_DosSaveUnpack)->UseManualTime();

void BM_DosBirthWholeStory(benchmark::State& state) {
  DosEditionSource source(dos_edition_lettered());
  source.pinned_table = pinned_table_for(&source.edition, nullptr);
  pinned_install(source.pinned_table.rows.data(), static_cast<uint32_t>(source.pinned_table.rows.size()));
  if (dos_data_open() != 0) {
    state.SkipWithError("the synthetic DOS edition did not open");
    return;
  }
  std::unique_ptr<DosEngine> engine(new DosEngine);
  dos_engine_init(engine.get(), 0);
  dos_engine_reset_screens(engine.get());
  DosBirthData data{1, 0};  // the world is ready: the story plays its lines and closes
  DosSequencePlayer player{};
  std::vector<uint8_t> from(64000), to(64000);
  double story_s = 0, copy_s = 0;
  uint32_t frames = 0;
  for (auto _ : state) {
    dos_birth_player_init(engine.get(), &player, dos_front_screen(engine.get()), nullptr, &data);
    const auto t0 = std::chrono::steady_clock::now();
    dos_birth_start(&player, 0);
    uint32_t f = 0;
    while (dos_seq_running(&player) && f < 20000) dos_seq_advance(&player, dos_seq_frame_time(&player, ++f));
    const auto t1 = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < f; ++i) {
      std::memcpy(to.data(), from.data(), to.size());
      benchmark::DoNotOptimize(to.data());
      benchmark::ClobberMemory();
    }
    const auto t2 = std::chrono::steady_clock::now();
    frames = f;
    story_s += std::chrono::duration<double>(t1 - t0).count();
    copy_s += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.counters["x_memcpy"] = copy_s > 0 ? story_s / copy_s : 0;
  state.counters["frames"] = frames;
  if (!dos_birth_finished(&player)) state.SkipWithError("the story did not reach its setup");
  DosFrameState& fs = engine->frame;
  dos_screen_free(engine.get(), &fs.front);
  dos_screen_free(engine.get(), &fs.back);
  pres_surface_free(&fs.replica);
  pres_surface_free(&fs.composite);
  dos_data_close();
  pinned_install(nullptr, 0);
}
BENCHMARK(BM_DosBirthWholeStory)->UseManualTime();

}  // namespace
