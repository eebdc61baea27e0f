// The play screens: the saved-game picker reads and unpacks up to ten saves at each opening (the
// run-length decoding of a packed 107,194-byte image), and the play screen reads and draws the whole
// small map at every DrawSmTiles; each timed beside memcpy of as many bytes (x_memcpy). The Birth
// story played whole frame by frame on the VGA instance (argument 0) and the PC-98 one (2), beside
// memcpy of one page a frame (64,000 or 256,000 bytes).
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
#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_pc98.h"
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
  const int32_t instance = static_cast<int32_t>(state.range(0));
  if (instance == 2 && dos_pc98_load(pc98_edition_read, const_cast<Pc98Edition*>(&pc98_edition()), nullptr) != 1) {
    state.SkipWithError("the synthetic PC-98 set did not load");
    dos_data_close();
    return;
  }
  std::unique_ptr<DosEngine> engine(new DosEngine);
  dos_engine_init(engine.get(), instance);
  dos_engine_reset_screens(engine.get());
  DosBirthData data{1, 0};  // the world is ready: the story plays its lines and closes
  DosSequencePlayer player{};
  const size_t page_bytes = instance == 2 ? 256000 : 64000;
  std::vector<uint8_t> from(page_bytes), to(page_bytes);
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
  if (instance == 2) dos_pc98_close();
  dos_data_close();
  pinned_install(nullptr, 0);
}
BENCHMARK(BM_DosBirthWholeStory)->Arg(0)->Arg(2)->UseManualTime();

}  // namespace

#include "dos/core/dos_engine.h"
#include "dos/play/dos_play_overlays.h"

namespace {

constexpr uint32_t kBenchMapBlock = 0x2F000000u;

// The game's memory as a pattern: every read succeeds, the small map's window data says shown.
uint32_t bench_play_read(uint32_t address, uint8_t* buffer, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) buffer[i] = static_cast<uint8_t>((address + i) * 7u >> 2);
  if (address == kBenchMapBlock + 44 && n > 0) buffer[0] = 1;
  return n;
}
int32_t bench_play_place(DosEngine*, uint16_t, DosWindowPlacement* out) {
  *out = DosWindowPlacement{};
  out->shown = 1;
  out->width = 160;
  out->height = 100;
  out->visible_count = 1;
  out->visible[0] = Rect{0, 0, 160, 100};
  return 1;
}
int32_t bench_play_block(uint16_t, uint32_t* address, uint32_t* size) {
  *address = kBenchMapBlock;
  *size = 64;
  return 1;
}
uint16_t bench_play_word(int32_t, uint32_t row) { return static_cast<uint16_t>(40 + row); }

// The exit of DrawSmTiles: the whole small map read (visibility, terrain row by row, the colour
// table and the cities: about 12 KB) and drawn, beside memcpy of those 12 KB.
void BM_DosSmallMapReadAndDraw(benchmark::State& state) {
  auto engine = std::make_unique<DosEngine>();
  DosEngine* e = engine.get();
  dos_engine_init(e, 0);
  DosAplayReaders readers{bench_play_read, bench_play_place, bench_play_block, nullptr};
  dos_aplay_set_readers(e, &readers);
  dos_aplay_set_data_sources(e, nullptr, nullptr, bench_play_word);
  dos_aplay_reset(e);
  constexpr size_t kRead = 4000 + 4000 + 512 + 3584;
  std::vector<uint8_t> from(kRead, 1), to(kRead);
  const uint32_t before = dos_aplay_counters(e)[kAplaySmDraws];
  bench_beside_memcpy(state, to.data(), from.data(), kRead, [&] { dos_aplay_read_small_map(e); });
  if (dos_aplay_counters(e)[kAplaySmDraws] == before) state.SkipWithError("the small map was not read");
  dos_aplay_free(e);
  dos_bitmaps_free(e);
}
BENCHMARK(BM_DosSmallMapReadAndDraw)->UseManualTime();

}  // namespace
