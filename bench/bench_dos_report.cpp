// The report's copy hook: a whole 512 x 320 host-unit bitmap copied into the report window, pixel by
// pixel through the unit mapping and onto the front screen, beside memcpy of its 320 x 200 DOS
// rectangle (x_memcpy: 64,000 bytes).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench_beside_memcpy.h"
#include "dos/core/dos_engine.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/reports/dos_report.h"
#include "dos/dos_module_parts.h"
#include "support/dos_modules_double.h"

namespace {

struct ReportBench {
  ReportBench() : engine(new DosEngine) {
    dos_engine_init(engine.get(), 0);
    dos_engine_reset_screens(engine.get());
    dos_report_reset(engine.get());
  }
  ~ReportBench() {
    dos_bitmaps_free(engine.get());
    DosFrameState& f = engine->frame;
    dos_screen_free(engine.get(), &f.front);
    dos_screen_free(engine.get(), &f.back);
    pres_surface_free(&f.replica);
  }
  std::unique_ptr<DosEngine> engine;
};

void BM_DosReportCopy(benchmark::State& state) {
  ReportBench b;
  DosEngine* e = b.engine.get();
  e->report.state.kind = dos_report_kind_of(9);
  e->report.state.shown = 1;
  DosTestBitmapEntry window(&e->report.window_marker, 320, 200);
  DosTestBitmapEntry source(nullptr, 320, 200);
  for (int32_t i = 0; i < 64000; ++i) source.entry.own.pixels[i] = static_cast<uint8_t>(i * 7);
  DrawRecord blit{};
  blit.kind = kDrawBitBlt;
  blit.rop_or_colour = 0xCC0020;
  blit.args[2] = 512;
  blit.args[3] = 320;
  const int32_t slot = dos_bitmaps_provider_slot(e, "report", 0);
  const DosBitmapProvider& p = e->bitmaps.providers[slot];
  std::vector<uint8_t> to(64000);
  bench_beside_memcpy(state, to.data(), source.entry.own.pixels, to.size(),
                      [&] { p.desc.blit(&window.entry, &source.entry, &blit, p.data); });
}
BENCHMARK(BM_DosReportCopy)->UseManualTime();

}  // namespace
