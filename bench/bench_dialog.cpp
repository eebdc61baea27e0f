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
BenchTemplate g_template;
NeModule g_module;

void build_template() {
  const uint32_t style = kWsPopup | kWsCaption | kW16DsModalFrame | kW16DsSetFont;
  g_template.put16(style & 0xFFFF);
  g_template.put16(style >> 16);
  g_template.bytes.push_back(kControls);
  for (int16_t v : {10, 10, 200, 150}) g_template.put16(static_cast<uint16_t>(v));
  g_template.put_string("");  // menu
  g_template.put_string("");  // class: "#32770"
  g_template.put_string("Settings");
  g_template.put16(8);
  g_template.put_string("MS Sans Serif");
  for (int32_t i = 0; i < kControls; ++i) {
    for (int32_t v : {5 + 90 * (i % 2), 5 + 12 * (i / 2), 80, 10, 100 + i}) g_template.put16(static_cast<uint16_t>(v));
    const uint32_t control_style = kWsVisible | kW16WsTabStop;
    g_template.put16(control_style & 0xFFFF);
    g_template.put16(control_style >> 16);
    g_template.put_string("CTL");
    g_template.put_string("Control " + std::to_string(i));
    g_template.bytes.push_back(0);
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
  bench_define_dialog_module(&g_module, g_template.bytes, 1);
}

void create_and_destroy_dialog() { bench_create_and_destroy_dialog(1); }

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
