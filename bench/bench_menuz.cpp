// MenuZ's set-up and first paint of a titled menu of 16 choices in two columns, ended by OK as soon
// as nothing is left to paint, in a dialog made from a three-item template; the counter x_CreateDialog
// is that time (the dialog's creation taken off) over CreateDialog and DestroyWindow of the same
// template, both measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench_w16_world.h"
#include "game/game_globals.h"
#include "game/map/map_controls.h"
#include "game/map/map_menuz.h"
#include "game/shell/shell_dialogs.h"
#include "host/host_platform.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_memory.h"
#include "w16/kernel/w16_ne.h"
#include "w16/user/w16_control.h"
#include "w16/user/w16_dialog.h"
#include "w16/user/w16_dispatch.h"
#include "w16/user/w16_paint.h"
#include "w16/user/w16_queue.h"
#include "w16/user/w16_user_defs.h"
#include "w16/user/w16_window.h"
#include "w16/w16_imports.h"

namespace {

constexpr uint32_t kReturn = 0x11E00729;  // a statement of a game routine that shows a menu
constexpr uint16_t kPort = 0xC000, kText = 0xC100;
BenchTemplate g_template;
NeModule g_module;
bool g_ended = false;
uint16_t g_dialog = 0;

// The text dialog's three items: OK, the text area and the choice slot.
void build_template() {
  const uint32_t style = kWsPopup | kWsCaption;
  g_template.put16(style & 0xFFFF);
  g_template.put16(style >> 16);
  g_template.bytes.push_back(3);
  for (int16_t v : {0, 0, 200, 90}) g_template.put16(static_cast<uint16_t>(v));
  g_template.put_string("");
  g_template.put_string("");
  g_template.put_string("");
  struct Item {
    int16_t x, y, cx, cy;
    uint16_t id;
    uint8_t class_byte;
  };
  for (const Item& i : {Item{70, 60, 60, 20, 101, 0x80}, {8, 8, 184, 16, 103, 0x82}, {8, 30, 60, 12, 104, 0x82}}) {
    for (const int32_t v : {int32_t{i.x}, int32_t{i.y}, int32_t{i.cx}, int32_t{i.cy}, int32_t{i.id}})
      g_template.put16(static_cast<uint16_t>(v));
    const uint32_t item_style = kWsChild | kWsVisible;
    g_template.put16(item_style & 0xFFFF);
    g_template.put16(item_style >> 16);
    g_template.bytes.push_back(i.class_byte);
    g_template.put_string("");
    g_template.bytes.push_back(0);
  }
}

void write_text(const GameGlobal& g, const char* text) {
  vm_write_bytes(gg_addr(g), text, static_cast<uint32_t>(std::string(text).size() + 1));
}

void start() {
  static bool started = false;
  if (started) return;
  started = true;
  host_platform().debug_output = [](const char*) {};
  bench_w16_start({.data_segment = true, .fonts = true, .classes = true});
  for (const gg::Row& r : gg::kRows)
    if (r.global.segment != kVmDataSelector && r.global.segment != 0x12D0)
      vm_define_selector(r.global.segment, kDescData, nullptr, 0, 0x10000);
  build_template();
  bench_define_dialog_module(&g_module, g_template.bytes, 136);

  map_install_routines();
  gg_set_word(gg::g_hInstance, kW16GameInstance);
  write_text(gg::g_szRandomRadioClass, "BenchRadio");
  write_text(gg::g_szRandomStaticClass, "BenchStatic");
  write_text(gg::g_szRandomUserClass, "RandomUser");
  write_text(gg::g_szRegionClass, "Region");
  write_text(gg::g_strMenuChoiceClass, "BenchRadio");
  write_text(gg::g_strMenuTitleClass, "BenchStatic");
  rt_call_caller_pops(RegisterRandomControlClasses, kReturn);
  const uint16_t font = GetStockObject(13);
  gg_write16(gg::g_qorFonts, 0, font);
  gg_write16(gg::g_qorFonts, 16, font);
  gg_set_word(gg::g_hGrayBrush, CreateSolidBrush(0xC0C0C0));
  gg_set_word(gg::g_leaderMood, 0xFFFF);
  std::string text = "Choose";
  for (int i = 0; i < 16; ++i) text += "_Choice " + std::to_string(i);
  vm_write_bytes(vm_far(kVmDataSelector, kText), text.c_str(), static_cast<uint32_t>(text.size() + 1));
  // Once the menu has painted everything, OK.
  w16_set_queue_hooks(
      &w16_window_filter,
      [](int32_t all, uint16_t filter) -> uint16_t {
        const uint16_t w = w16_next_paint_window(all, filter);
        if (w == 0 && !g_ended && gg_word(gg::g_menuActive) == 1) {
          g_ended = true;
          w16_queue_post(g_dialog, kW16WmCommand, 101, 0, 0, 0);
        }
        return w;
      },
      &w16_dispatch_to_window);
}

void options() {
  const std::pair<const GameGlobal*, uint16_t> defaults[] = {
      {&gg::g_menuFontId, 216},     {&gg::g_menuInitialSelection, 0xFFFF}, {&gg::g_messagePicture, 0xFFFF},
      {&gg::g_menuColumns, 1},      {&gg::g_menuMinTitleWidth, 150}};
  for (const auto& [g, v] : defaults) gg_set_word(*g, v);
}

void create_and_destroy_dialog() { bench_create_and_destroy_dialog(136); }

void run_menu() {
  options();
  g_dialog = CreateDialog(kW16GameInstance, 136, 0, 0);
  if (g_dialog == 0) std::abort();
  const FarPtr port = vm_far(kVmDataSelector, kPort);
  vm_write16(port, g_dialog);
  vm_write16(vm_far_add(port, 2), GetDC(g_dialog));
  rt_call_caller_pops(SetCurrentPort, kReturn, port);  // as the dialog's opening leaves it
  g_ended = false;
  rt_call_caller_pops(MenuZ, kReturn, port, vm_far(kVmDataSelector, kText), uint16_t{0}, uint16_t{0}, uint16_t{4},
                      uint16_t{1}, FarPtr{0});
  ReleaseDC(g_dialog, static_cast<uint16_t>(vm_read16(vm_far_add(port, 2))));
  DestroyWindow(g_dialog);
}

void BM_MenuZSixteenChoices(benchmark::State& state) {
  start();
  for (auto _ : state) run_menu();
  const double menu = seconds_per_call(run_menu);
  const double dialog = seconds_per_call(create_and_destroy_dialog);
  if (gg_word(gg::g_menuItemCount) != 16 || gg_word(gg::g_menuColumns) != 1) state.SkipWithError("not the menu asked for");
  state.counters["x_CreateDialog"] = (menu - dialog) / dialog;
  state.counters["dialog_us"] = dialog * 1e6;
}
BENCHMARK(BM_MenuZSixteenChoices)->Unit(benchmark::kMicrosecond);

}  // namespace
