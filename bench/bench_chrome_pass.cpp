// The chrome pass over a 1920 x 1080 frame showing the game's 640 x 480 screen at 2.25, with a
// menu bar, two captioned windows, the Status window and the small map, timed beside memcpy of the
// frame's bytes (x_memcpy): once over a frame where nothing changed (the Status window copied from
// its scratch, the rest drawn where the pass rectangle lies), and once as the first pass after a
// resize (every element drawn whole, the Status scratch filled anew), the output's position
// moving by one pixel every iteration.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_beside_memcpy.h"
#include "modern/chrome/chrome_pass.h"
#include "modern/chrome/chrome_style.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/pack/pack_reader.h"
#include "present/pres_surface.h"
#include "tests/support/modern_pack_writer.h"
#include "w16/gdi/w16_tags.h"

namespace {

struct ChromeBenchScene {
  ModernPackTempDir dir{"bench_chrome_pass"};
  std::vector<uint32_t> game = std::vector<uint32_t>(640 * 480, 0);
  Surface surface{640, 480, nullptr, Rect{0, 0, 0, 0}};
  const char* error = nullptr;

  static void layer(const char* cls, Rect window, Rect client, Rect caption, const char* text) {
    ChromeScanState& s = chrome_scan_state;
    ChromeLayer& l = s.layers[s.layer_count++];
    l = ChromeLayer{};
    l.window = window;
    l.client = client;
    l.caption = caption;
    std::strncpy(l.class_name, cls, sizeof l.class_name - 1);
    std::strncpy(l.text, text, sizeof l.text - 1);
    l.top_level = 1;
  }

  ChromeBenchScene() {
    std::vector<ModernPackTextGlyph> glyphs;
    for (uint32_t ch = 'A'; ch <= 'Z'; ++ch) glyphs.push_back({ch, 8, 12, 0, 4, 10});
    std::vector<uint32_t> art(64 * 64);
    for (size_t i = 0; i < art.size(); ++i) art[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    ModernPackWriter w;
    w.set_manifest(
         R"({"startup":{"images":[{"role":"style/menubar","file":"a.png"},{"role":"style/sidebar","file":"a.png"},)"
         R"({"role":"style/corner","file":"a.png"}],"fonts":[{"px":90,"file":"f.png","cells":"f.json"},)"
         R"({"px":92,"file":"f.png","cells":"f.json"}]}})")
        .add("a.png", modern_pack_png(64, 64, art))
        .add_text_atlas("f.png", "f.json", modern_pack_text_atlas(90, 20, 16, glyphs));
    w.write_folder(dir.path / "pack");
    pack_reader_install();  // the compositor asks the pack table whether a pack is loaded
    if (pack_load((dir.path / "pack").string().c_str(), &error) != 0) return;
    error = nullptr;
    compose_self().modern_on = 1;
    compose_self().prov_armed = 1;
    w16_set_chrome_tagging(1);
    compose_self().mirror_width = 640;
    compose_self().mirror_height = 480;
    if (chrome_style_load() != 1) {
      error = "the style did not load";
      return;
    }
    surface.pixels = game.data();
    std::memset(&chrome_scan_state, 0, sizeof chrome_scan_state);
    chrome_scan_state.generation = 1;
    layer("WdwStatus", Rect{0, 300, 160, 480}, Rect{2, 321, 158, 478}, Rect{2, 302, 158, 321}, "Status");
    layer("WdwSmMap", Rect{0, 200, 160, 300}, Rect{2, 221, 158, 298}, Rect{2, 202, 158, 221}, "World");
    layer("Other", Rect{200, 120, 520, 360}, Rect{202, 141, 518, 358}, Rect{202, 122, 518, 141}, "Advisor");
    layer("QOR", Rect{0, 0, 640, 480}, Rect{0, 20, 640, 480}, Rect{0, 0, 0, 0}, "Qorvania");
    ChromeMenuBar& bar = chrome_scan_state.menu_bar;
    bar.count = 6;
    bar.bar = Rect{0, 0, 640, 20};
    const char* names[6] = {"GAME", "ORDERS", "ADVISORS", "WORLD", "QORLEXICON", "HELP"};
    for (int32_t i = 0; i < 6; ++i) {
      bar.items[i] = Rect{i * 90, 0, i * 90 + 90, 20};
      std::strncpy(bar.texts[i], names[i], sizeof bar.texts[i] - 1);
    }
    bar.open_item = -1;
  }
  ~ChromeBenchScene() {
    std::memset(&chrome_scan_state, 0, sizeof chrome_scan_state);
    compose_self().mirror_width = compose_self().mirror_height = 0;
    compose_self().modern_on = 0;
    w16_set_chrome_tagging(0);
    pack_unload();
    chrome_style_load();
  }
};

void BM_ChromePassUnchanged(benchmark::State& state) {
  ChromeBenchScene scene;
  if (scene.error != nullptr) {
    state.SkipWithError(scene.error);
    return;
  }
  const ViewMapping view{1920, 1080, 640, 480, 1, 1, 1440, 1080, 240, 0, 0, 0, 1, 1, 0};
  std::vector<uint32_t> frame(1920 * 1080), source(1920 * 1080, 0x203040);
  Rect first{0, 0, 1920, 1080};
  chrome_pass(&scene.surface, frame.data(), 1920, 1080, &view, &first);  // the keys and the scratch
  bench_beside_memcpy(state, frame.data(), source.data(), frame.size() * 4, [&] {
    Rect r{0, 0, 1920, 1080};
    chrome_pass(&scene.surface, frame.data(), 1920, 1080, &view, &r);
  });
}
BENCHMARK(BM_ChromePassUnchanged)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ChromePassAfterResize(benchmark::State& state) {
  ChromeBenchScene scene;
  if (scene.error != nullptr) {
    state.SkipWithError(scene.error);
    return;
  }
  ViewMapping view{1920, 1080, 640, 480, 1, 1, 1440, 1080, 240, 0, 0, 0, 1, 1, 0};
  std::vector<uint32_t> frame(1920 * 1080), source(1920 * 1080, 0x203040);
  bench_beside_memcpy(state, frame.data(), source.data(), frame.size() * 4, [&] {
    view.out_x = view.out_x == 240 ? 241 : 240;  // a new output: every key moves
    Rect r{0, 0, 1920, 1080};
    chrome_pass(&scene.surface, frame.data(), 1920, 1080, &view, &r);
  });
}
BENCHMARK(BM_ChromePassAfterResize)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
