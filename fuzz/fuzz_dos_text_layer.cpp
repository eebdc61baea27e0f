// Fuzzes the DOS text layer's in-place operations over random texts and sizes in the synthetic
// edition's fonts: shortening never leaves a text wider than asked (or writes past it), the
// column wrap and the placeholder fill never write past the size, and the wrapped drawing puts
// the buffer back as it was.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "dos/core/dos_engine.h"
#include "dos/core/draw/dos_text_layer.h"
#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_files.h"
#include "present/pres_surface.h"
#include "support/dos_edition.h"

namespace {

void dos_text_layer_check(bool ok) {
  if (!ok) std::abort();
}

struct TextLayer {
  TextLayer() : engine(new DosEngine) {
    source = std::make_unique<DosEditionSource>(dos_edition_lettered());
    source->pinned_table = pinned_table_for(&source->edition, nullptr);  // its own files, accepted quietly
    pinned_install(source->pinned_table.rows.data(), static_cast<uint32_t>(source->pinned_table.rows.size()));
    dos_text_layer_check(dos_data_open() == 0);
    dos_engine_init(engine.get(), 0);
    dos_engine_reset_screens(engine.get());
  }
  ~TextLayer() {
    DosFrameState& f = engine->frame;
    dos_screen_free(engine.get(), &f.front);
    dos_screen_free(engine.get(), &f.back);
    pres_surface_free(&f.replica);
    pres_surface_free(&f.composite);
    dos_data_close();
  }
  std::unique_ptr<DosEditionSource> source;
  std::unique_ptr<DosEngine> engine;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TextLayer layer;
  if (size < 4 || size > 8192) return 0;
  const int32_t width = static_cast<int16_t>(data[0] | data[1] << 8);
  const int32_t columns = data[2] % 48;
  const uint32_t room = data[3];
  DosPort* port = dos_screen_port(dos_front_screen(layer.engine.get()), 0);
  port->font = static_cast<uint16_t>(1 + data[3] % 3);
  const uint8_t* text = data + 4;
  const size_t n = size - 4;

  // Each buffer is exactly its size, so a write past it is caught by the address checker.
  std::vector<char> fit(text, text + n);
  fit.push_back(0);
  dos_fit_text(port, fit.data(), width);
  dos_text_layer_check(fit[0] == 0 || dos_text_width(port, fit.data()) <= width);

  const uint32_t wrap_size = static_cast<uint32_t>(std::strlen(reinterpret_cast<const char*>(fit.data()))) + room;
  std::vector<char> wrap(wrap_size + 1, 0);
  std::memcpy(wrap.data(), text, std::min<size_t>(n, wrap_size));
  wrap[wrap_size] = 0;
  std::unique_ptr<char[]> exact(new char[wrap_size + 1]);
  std::memcpy(exact.get(), wrap.data(), wrap_size + 1);
  dos_wrap_text_columns(exact.get(), wrap_size + 1, columns);
  dos_text_layer_check(std::strlen(exact.get()) <= wrap_size);

  std::vector<char> drawn(text, text + n);
  drawn.push_back(0);
  const std::vector<char> kept = drawn;
  dos_draw_wrapped_text(layer.engine.get(), port, drawn.data(), columns, data[2] % 320, data[0] % 200, 15);
  dos_text_layer_check(drawn == kept);

  const DosMessageTexts texts{"$US", "$THEMx", "", nullptr, "$RPLC2$RPLC2"};
  std::unique_ptr<char[]> message(new char[wrap_size + 1]);
  std::memcpy(message.get(), wrap.data(), wrap_size + 1);
  dos_expand_message(message.get(), wrap_size + 1, (data[1] & 1) != 0 ? &texts : nullptr);
  dos_text_layer_check(std::strlen(message.get()) <= wrap_size);
  return 0;
}
