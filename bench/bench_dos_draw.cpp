// The DOS drawing primitives on whole pages, each beside memcpy of the bytes it writes: a page
// blit, the 320 x 200 to 640 x 400 doubling, 100 blits of 16 x 16 cells, a filled page, a
// dissolve step of 8,800 pixels, every frame of a 197-frame SPC sheet decoded, and 100
// transparent 16 x 16 pieces; the VGA style sheets cut from their five sources and the PC-98
// pieces cut from the synthetic set's four sheets, each beside memcpy of its source bytes.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "bench_beside_memcpy.h"
#include "dos/core/dos_engine.h"
#include "dos/draw/dos_base_pieces.h"
#include "dos/draw/dos_dissolve.h"
#include "dos/draw/dos_pixels.h"
#include "dos/draw/dos_primitives.h"
#include "dos/draw/dos_sheet.h"
#include "dos/draw/dos_style_sheets.h"
#include "formats/dos/dosfmt_pc98.h"
#include "formats/dos/dosfmt_picture.h"
#include "host/host_pinned.h"
#include "support/dos_edition.h"

namespace {

struct DrawBench {
  explicit DrawBench(int32_t index) : engine(new DosEngine) {
    dos_engine_init(engine.get(), index);
    dos_engine_reset_screens(engine.get());
    std::mt19937 rng(11);
    for (DosSurface& page : dos_front_screen(engine.get())->pages)
      for (int32_t i = 0; i < page.width * page.height; ++i) page.pixels[i] = static_cast<uint8_t>(rng());
  }
  ~DrawBench() {
    DosFrameState& f = engine->frame;
    dos_screen_free(engine.get(), &f.front);
    dos_screen_free(engine.get(), &f.back);
    pres_surface_free(&f.replica);
  }
  DosEngine* get() { return engine.get(); }
  DosPort* port(int32_t n) { return dos_screen_port(dos_front_screen(engine.get()), n); }
  std::unique_ptr<DosEngine> engine;
};

void BM_DosBlitPage(benchmark::State& state) {
  DrawBench b(0);
  std::vector<uint8_t> from(64000), to(64000);
  bench_beside_memcpy(state, to.data(), from.data(), to.size(),
                      [&] { dos_blit(b.get(), b.port(1), 0, 0, 320, 200, b.port(0), 0, 0); });
}
BENCHMARK(BM_DosBlitPage)->UseManualTime();

void BM_DosBlitDoubling(benchmark::State& state) {
  DrawBench low(0), high(2);
  std::vector<uint8_t> from(640 * 400), to(640 * 400);
  bench_beside_memcpy(state, to.data(), from.data(), to.size(),
                      [&] { dos_blit(high.get(), low.port(1), 0, 0, 320, 200, high.port(0), 0, 0); });
}
BENCHMARK(BM_DosBlitDoubling)->UseManualTime();

void BM_DosBlitCells(benchmark::State& state) {
  DrawBench b(0);
  std::vector<uint8_t> from(100 * 256), to(100 * 256);
  bench_beside_memcpy(state, to.data(), from.data(), to.size(), [&] {
    for (int32_t i = 0; i < 100; ++i)
      dos_blit(b.get(), b.port(2), (i % 20) * 16, (i / 20) * 16, 16, 16, b.port(0), (i * 37) % 300, (i * 13) % 180);
  });
}
BENCHMARK(BM_DosBlitCells)->UseManualTime();

void BM_DosFillPage(benchmark::State& state) {
  DrawBench b(1);
  std::vector<uint8_t> from(64000), to(64000);
  bench_beside_memcpy(state, to.data(), from.data(), to.size(),
                      [&] { dos_fill_rect(b.get(), b.port(0), 0, 0, 320, 200, 0x80); });
}
BENCHMARK(BM_DosFillPage)->UseManualTime();

void BM_DosDissolveStep(benchmark::State& state) {
  DrawBench b(0);
  DosScreen* screen = dos_front_screen(b.get());
  DosDissolve d{};
  std::vector<uint8_t> from(8800), to(8800);
  bench_beside_memcpy(state, to.data(), from.data(), to.size(), [&] {
    if (d.pixels_done >= 64000 || d.pixels_per_frame == 0) dos_dissolve_init(&d, 1, 1);
    dos_dissolve_step(&d, screen);
  });
}
BENCHMARK(BM_DosDissolveStep)->UseManualTime();

// The synthetic BASE2.SPC's shape: 197 frames of 16 x 16 with a transparent lattice.
void BM_DosSheetFrames(benchmark::State& state) {
  std::vector<SpcFrameSpec> frames(197);
  for (size_t f = 0; f < frames.size(); ++f) {
    frames[f].pixels.resize(256);
    for (int32_t i = 0; i < 256; ++i) frames[f].pixels[i] = (i % 16 + i / 16) % 5 ? static_cast<uint8_t>(1 + (f + i) % 15) : 0;
  }
  const Bytes file = pc98_spc_build(frames);
  DosSpriteSheet sheet{};
  if (dos_pc98_sheet_parse(file.data(), static_cast<uint32_t>(file.size()), &sheet) != kDosSheetSound) {
    state.SkipWithError("the sheet does not parse");
    return;
  }
  std::vector<uint8_t> canvas(640 * 400), from(197 * 256), to(197 * 256);
  bench_beside_memcpy(state, to.data(), from.data(), to.size(), [&] {
    for (int32_t n = 0; n < sheet.count; ++n)
      dos_pc98_draw_frame(&sheet, n, canvas.data(), 640, 640, 400, (n % 40) * 16, (n / 40) * 16);
  });
}
BENCHMARK(BM_DosSheetFrames)->UseManualTime();

void BM_DosPiecesTransparent(benchmark::State& state) {
  DrawBench b(0);
  std::vector<uint8_t> bytes(256);
  for (int32_t i = 0; i < 256; ++i) bytes[i] = i % 3 ? static_cast<uint8_t>(i) : 0;
  const DosPiece piece{16, 16, bytes.data(), 0, nullptr};
  std::vector<uint8_t> from(100 * 256), to(100 * 256);
  bench_beside_memcpy(state, to.data(), from.data(), to.size(), [&] {
    for (int32_t i = 0; i < 100; ++i) dos_draw_picture_clipped(b.get(), b.port(0), (i * 37) % 300, (i * 13) % 180, &piece);
  });
}
BENCHMARK(BM_DosPiecesTransparent)->UseManualTime();

void BM_DosStyleSheetsBuildVga(benchmark::State& state) {
  DrawBench b(0);
  Bytes pixels[kDosSheetSourceCount];
  DosPicture pictures[kDosSheetSourceCount]{};
  const DosPicture* sources[kDosSheetSourceCount];
  size_t bytes = 0;
  for (int32_t s = 0; s < kDosSheetSourceCount; ++s) {
    const uint16_t w = s == 4 ? 13 : 320, h = s == 4 ? 14 : 200;
    pixels[s] = dos_sheet_source_pixels(s, w, h);
    pictures[s].width = static_cast<int16_t>(w);
    pictures[s].height = static_cast<int16_t>(h);
    pictures[s].pixels = pixels[s].data();
    sources[s] = &pictures[s];
    bytes += pixels[s].size();
  }
  const uint16_t main_colours[8] = {15, 7, 4, 9, 5, 6, 14, 12}, second_colours[8] = {1, 8, 3, 13, 11, 2, 6, 5};
  std::vector<uint8_t> from(bytes), to(bytes);
  bench_beside_memcpy(state, to.data(), from.data(), to.size(), [&] {
    if (dos_style_sheets_build_vga(b.get(), sources, main_colours, second_colours, nullptr) != 0)
      state.SkipWithError("the sheets do not cut");
  });
  dos_style_sheets_reset(b.get());
}
BENCHMARK(BM_DosStyleSheetsBuildVga)->UseManualTime();

void BM_DosPc98PiecesCut(benchmark::State& state) {
  Pc98Edition edition = pc98_edition();
  PinnedTable table = pinned_table_for(nullptr, &edition);
  pinned_install(table.rows.data(), static_cast<uint32_t>(table.rows.size()));
  if (dos_pc98_load(pc98_edition_read, &edition, nullptr) != 1) {
    state.SkipWithError("the PC-98 set does not load");
    return;
  }
  DrawBench b(2);
  size_t bytes = 0;
  for (const char* name : {"BASE1.SPC", "BASE2.SPC", "ARMY1.SPC", "ARMY2.SPC"}) bytes += edition.files[name].size();
  std::vector<uint8_t> from(bytes), to(bytes);
  bench_beside_memcpy(state, to.data(), from.data(), to.size(), [&] {
    if (dos_base_pictures_cut(b.get(), nullptr) != 0) state.SkipWithError("the pieces do not cut");
  });
  dos_base_pictures_clear(b.get());
  dos_pc98_close();
  pinned_install(nullptr, 0);
}
BENCHMARK(BM_DosPc98PiecesCut)->UseManualTime();

}  // namespace
