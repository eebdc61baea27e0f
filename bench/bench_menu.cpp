// Opening and closing a 12-item popup below a menu-bar item (save, layout, drawing, restore), chrome
// tags on. The "ratio" counter is its time over that of two memcpy of the popup's saved rectangle
// (one to save, one to put back), timed right after in the same process.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_w16_world.h"
#include "host/host_files.h"
#include "machine/vm_blocks.h"
#include "machine/vm_memory.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_screen.h"
#include "w16/gdi/w16_tags.h"
#include "w16/kernel/w16_platform.h"
#include "w16/user/w16_menu.h"
#include "w16/user/w16_menu_track.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_popup.h"
#include "w16/user/w16_user_defs.h"
#include "w16/user/w16_window.h"
#include "w16/w16_stubs.h"

namespace {

void start() {
  static bool started = false;
  if (started) return;
  started = true;
  bench_w16_start({.colours = BenchColours::kStandard, .fonts = true, .vgasys = true, .classes = true});
  w16_register_class("B", 0, kW16ProcDefWindow, 0, kW16ClassGame);
}

// A bar of one popup holding twelve commands, in MENU resource bytes.
std::vector<uint8_t> twelve_item_menu() {
  std::vector<uint8_t> b(4, 0);
  auto put16 = [&b](uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto text = [&b](const std::string& s) {
    for (const char c : s) b.push_back(static_cast<uint8_t>(c));
    b.push_back(0);
  };
  put16(0x0090);
  text("&Game");
  for (int i = 0; i < 12; ++i) {
    put16(i == 11 ? 0x0080 : 0);
    put16(static_cast<uint16_t>(100 + i));
    text("Command number " + std::to_string(i) + "\tCtrl+" + std::to_string(i));
  }
  return b;
}

void BM_OpenAndCloseTwelveItemPopup(benchmark::State& state) {
  start();
  w16_set_chrome_tagging(1);
  const std::vector<uint8_t> bytes = twelve_item_menu();
  const uint16_t bar = w16_menu_parse(bytes.data(), static_cast<uint32_t>(bytes.size()), 4);
  const uint16_t window = w16_create_window_ex(0, "B", 0, 0, kWsOverlappedWindow | kWsVisible, 0, 0, 640, 480, 0,
                                               bar, 0x1422, 0);
  auto track = std::make_unique<W16MenuTrack>();
  std::memset(track.get(), 0, sizeof(W16MenuTrack));
  W16MenuTrack* t = track.get();
  t->owner = window;
  t->bar = W16Rect{0, 20, 640, 38};
  t->levels[0].menu = bar;
  t->levels[0].count = 1;
  t->levels[0].selection = 0;
  t->levels[0].items[0] = W16Rect{8, 20, 60, 38};
  for (int32_t i = 1; i < kW16MenuTrackLevels; ++i) t->levels[i].selection = -1;
  const auto open_close = [t] {
    w16_menu_open_popup(t, 0);
    w16_menu_close_popup(t);
  };
  for (auto _ : state) open_close();

  w16_menu_open_popup(t, 0);
  const W16Rect saved = t->levels[1].saved_rect;
  w16_menu_close_popup(t);
  const int32_t width = saved.right - saved.left;
  const int32_t height = saved.bottom - saved.top;
  std::vector<uint8_t> copy(static_cast<size_t>(width) * static_cast<size_t>(height));
  uint8_t* pixels = w16_screen_pixels();
  const int32_t pitch = w16_screen_width();
  const double copies = seconds_per_call([&] {
    for (int pass = 0; pass < 2; ++pass) {
      for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = pixels + static_cast<size_t>(saved.top + y) * pitch + saved.left;
        uint8_t* keep = copy.data() + static_cast<size_t>(y) * width;
        if (pass == 0) std::memcpy(keep, row, static_cast<size_t>(width));
        else std::memcpy(row, keep, static_cast<size_t>(width));
      }
    }
    benchmark::DoNotOptimize(copy.data());
  });
  const double popup = seconds_per_call(open_close);
  state.counters["ratio"] = popup / copies;
  state.counters["memcpy_us"] = copies * 1e6;
  DestroyWindow(window);
  w16_set_chrome_tagging(0);
}
BENCHMARK(BM_OpenAndCloseTwelveItemPopup)->Unit(benchmark::kMicrosecond);

}  // namespace
