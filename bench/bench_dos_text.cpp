// The DOS text layer drawing 100 lines of 40 characters on the 320 x 200 canvas, pixel by pixel
// through the one plot, beside memcpy of the canvas (64,000 bytes).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_beside_memcpy.h"
#include "dos/core/dos_engine.h"
#include "dos/core/draw/dos_text_layer.h"
#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_files.h"
#include "present/pres_surface.h"
#include "support/dos_edition.h"

namespace {

// Swaps a generated font into the synthetic edition, opens that edition as the DOS data, then
// times text drawn through a port of the engine's front screen.
void BM_DosTextHundredLines(benchmark::State& state) {
  DosEdition edition = dos_edition();
  const DosFileEntry fonts = dos_file_entry(2);
  edition.files[fonts.name] = dos_fonts_build({dos_font_lettered(7, 1, 8, 0)}, fonts.size);
  DosEditionSource source(std::move(edition));
  // Built from source.edition because the local edition was moved from on the line above.
  source.pinned_table = pinned_table_for(&source.edition, nullptr);  // its own files, accepted quietly
  pinned_install(source.pinned_table.rows.data(), static_cast<uint32_t>(source.pinned_table.rows.size()));
  if (dos_data_open() != 0) {
    state.SkipWithError("the synthetic DOS edition did not open");
    return;
  }
  std::unique_ptr<DosEngine> engine(new DosEngine);
  dos_engine_init(engine.get(), 0);
  dos_engine_reset_screens(engine.get());
  DosScreen* front = dos_front_screen(engine.get());
  DosPort* port = dos_screen_port(front, 0);
  port->font = 1;
  std::string line;
  // 7 and 58 share no factor, so the forty characters all differ, within 'A' to 'z': i = 9 gives
  // 63 % 58 = 5, an 'F'.
  for (int32_t i = 0; i < 40; ++i) line += static_cast<char>('A' + (i * 7) % 58);
  // Only the memcpy side uses these buffers; the text goes to the engine's own screen.
  std::vector<uint8_t> from(64000), to(64000);
  bench_beside_memcpy(state, to.data(), from.data(), to.size(), [&] {
    // x cycles from -2 to 2, so some lines start left of the canvas; y steps by 2 up to 198.
    for (int32_t i = 0; i < 100; ++i) dos_draw_text_plain(engine.get(), port, line.c_str(), (i % 5) - 2, i * 2, 15);
  });
  // f refers into the engine, so these frees must come before it is destroyed at return.
  DosFrameState& f = engine->frame;
  dos_screen_free(engine.get(), &f.front);
  dos_screen_free(engine.get(), &f.back);
  pres_surface_free(&f.replica);
  pres_surface_free(&f.composite);
  dos_data_close();
}
BENCHMARK(BM_DosTextHundredLines)->UseManualTime();

}  // namespace
