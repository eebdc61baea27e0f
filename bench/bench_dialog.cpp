// CreateDialog and DestroyWindow of a template with 20 controls (a hidden "#32770" dialog with the
// DS_SETFONT font, the controls of a game class served by DefWindowProc). The "ratio" counter is
// that time over CreateWindow and DestroyWindow of the same 21 windows, timed right after in the
// same process: what reading the template, the font, the focus search and WM_INITDIALOG add.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_w16_world.h"
#include "host/host_platform.h"
#include "machine/vm_blocks.h"
#include "machine/vm_memory.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_screen.h"
#include "w16/kernel/w16_ne.h"
#include "w16/kernel/w16_platform.h"
#include "w16/user/w16_dialog.h"
#include "w16/user/w16_dlgmgr.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_window.h"
#include "w16/w16_adapters.h"

namespace {

constexpr int32_t kControls = 20;
std::vector<uint8_t> g_template;
NeModule g_module;

void put16(uint32_t v) {
  g_template.push_back(static_cast<uint8_t>(v));
  g_template.push_back(static_cast<uint8_t>(v >> 8));
}
void put_string(const std::string& s) {
  g_template.insert(g_template.end(), s.begin(), s.end());
  g_template.push_back(0);
}

void build_template() {
  const uint32_t style = kWsPopup | kWsCaption | kW16DsModalFrame | kW16DsSetFont;
  put16(style & 0xFFFF);
  put16(style >> 16);
  g_template.push_back(kControls);
  for (int16_t v : {10, 10, 200, 150}) put16(static_cast<uint16_t>(v));
  put_string("");  // menu
  put_string("");  // class: "#32770"
  put_string("Settings");
  put16(8);
  put_string("MS Sans Serif");
  for (int32_t i = 0; i < kControls; ++i) {
    for (int32_t v : {5 + 90 * (i % 2), 5 + 12 * (i / 2), 80, 10, 100 + i}) put16(static_cast<uint16_t>(v));
    const uint32_t control_style = kWsVisible | kW16WsTabStop;
    put16(control_style & 0xFFFF);
    put16(control_style >> 16);
    put_string("CTL");
    put_string("Control " + std::to_string(i));
    g_template.push_back(0);
  }
}

void start() {
  static bool started = false;
  if (started) return;
  started = true;
  // The creation line goes nowhere: the terminal's speed is not what is measured.
  host_platform().debug_output = [](const char*) {};
  bench_w16_start({.data_segment = true, .fonts = true, .classes = true});
  w16_register_class("CTL", 0, kW16ProcDefWindow, 0, kW16ClassGame);
  build_template();
  g_module.image = g_template.data();
  g_module.image_length = static_cast<uint32_t>(g_template.size());
  g_module.resource_count = 1;
  g_module.resources[0].type_id = kW16RtDialog;
  g_module.resources[0].name_id = 1;
  g_module.resources[0].length = static_cast<uint32_t>(g_template.size());
  ne_define_segments(&g_module);
}

void create_and_destroy_dialog() {
  const uint16_t dialog = CreateDialog(kW16GameInstance, 1, 0, 0);
  if (dialog == 0) std::abort();
  DestroyWindow(dialog);
}

// The same 21 windows made one by one, as a game would without a template.
void create_and_destroy_windows() {
  const uint16_t dialog = w16_create_window_ex(kWsExDlgModalFrame, "#32770", 0, 0, kWsPopup | kWsCaption, 16, 1,
                                               408, 323, 0, 0, kW16GameInstance, 0);
  for (int32_t i = 0; i < kControls; ++i) {
    w16_create_window_ex(0, "CTL", 0, 0, kWsChild | kWsVisible | kW16WsTabStop, static_cast<int16_t>(10 + 180 * (i % 2)),
                         static_cast<int16_t>(10 + 24 * (i / 2)), 160, 20, dialog, static_cast<uint16_t>(100 + i),
                         kW16GameInstance, 0);
  }
  DestroyWindow(dialog);
}

void BM_CreateDialog20Controls(benchmark::State& state) {
  start();
  for (auto _ : state) create_and_destroy_dialog();
  const double windows = seconds_per_call(create_and_destroy_windows);
  const double dialog = seconds_per_call(create_and_destroy_dialog);
  state.counters["ratio"] = dialog / windows;
  state.counters["windows_us"] = windows * 1e6;
}
BENCHMARK(BM_CreateDialog20Controls)->Unit(benchmark::kMicrosecond);

}  // namespace
