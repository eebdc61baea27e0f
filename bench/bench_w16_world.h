// The Win16 layer as the platform starts it, for the benchmarks that draw or dispatch: the
// static-colour table the palette start reads, the scratch selector, and as asked the data segment,
// the fonts (vgasys.fon from fonts-wine as the system font when installed) and the standard classes;
// and a dialog template's bytes made the current module's one dialog resource.
#pragma once
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/host_files.h"
#include "machine/vm_blocks.h"
#include "machine/vm_memory.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_screen.h"
#include "w16/kernel/w16_clock.h"
#include "w16/kernel/w16_ne.h"
#include "w16/w16_imports.h"
#include "w16/kernel/w16_platform.h"
#include "w16/user/w16_window.h"

enum class BenchColours {
  kBlack,       // all twenty static colours black
  kWhiteLast,   // black but the last, white
  kGreyRamp,    // a red ramp 0, 12, 24, ... with the last white
  kStandard,    // the twenty colours of the standard system palette
};

struct BenchW16Start {
  BenchColours colours = BenchColours::kBlack;
  bool data_segment = false;   // the program's data segment (64 KiB) at its selector
  bool scratch = true;         // w16's scratch selector
  bool fonts = false;          // the font subsystem
  bool vgasys = false;         // with fonts-wine's vgasys.fon (when installed) as the system font
  bool reset_clock = false;    // the virtual clock back to 0 before the palette starts
  bool classes = false;        // the standard window classes
};

inline void bench_w16_start(const BenchW16Start& o) {
  static std::vector<uint8_t> vgasys;
  vm_reset();
  if (o.data_segment) vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, 0x10000);
  uint8_t table[0x66 + 80] = {};
  uint8_t* rgb = table + 0x66;
  if (o.colours == BenchColours::kStandard) {
    const uint8_t standard[20][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                                     {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                                     {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
                                     {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                                     {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    for (int i = 0; i < 20; ++i) {
      for (int c = 0; c < 3; ++c) rgb[4 * i + c] = standard[i][c];
    }
  } else {
    if (o.colours == BenchColours::kGreyRamp) {
      for (int i = 0; i < 20; ++i) rgb[4 * i] = static_cast<uint8_t>(i * 12);
    }
    if (o.colours != BenchColours::kBlack) rgb[4 * 19] = rgb[4 * 19 + 1] = rgb[4 * 19 + 2] = 255;
  }
  vm_define_selector(0x12D0, kDescData, table, sizeof table, 0x1000);
  if (o.scratch) vm_define_selector(kW16ScratchSelector, kDescScratch, nullptr, 0, kW16ScratchBytes);
  if (o.vgasys && vgasys.empty()) {
    std::ifstream in("/usr/share/wine/fonts/vgasys.fon", std::ios::binary);
    vgasys.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (o.vgasys && !vgasys.empty()) {
    host_file_routines.vgasys_font = [](uint32_t* size) -> const uint8_t* {
      *size = static_cast<uint32_t>(vgasys.size());
      return vgasys.data();
    };
  }
  if (o.reset_clock) w16_clock_reset(0);
  w16_palette_start();
  if (o.fonts) w16_font_start();
  w16_gdi_start();
  w16_dc_start();
  if (o.classes) w16_register_standard_classes();
}

// The mean time of one call over 200, for a benchmark that reports one operation as a multiple of
// another (a ratio counter) rather than timing it through the framework.
template <typename F>
double seconds_per_call(F&& call) {
  constexpr int32_t kCalls = 200;
  const auto begin = std::chrono::steady_clock::now();
  for (int32_t i = 0; i < kCalls; ++i) call();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / kCalls;
}

// A dialog template's bytes, written word by word and string by string.
struct BenchTemplate {
  std::vector<uint8_t> bytes;
  void put16(uint32_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
  }
  void put_string(const std::string& s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    bytes.push_back(0);
  }
};

// The module whose one resource is the template as RT_DIALOG (5) of that id, made current; both
// must outlive the benchmark.
inline void bench_define_dialog_module(NeModule* module, const std::vector<uint8_t>& bytes, uint16_t id) {
  module->image = bytes.data();
  module->image_length = static_cast<uint32_t>(bytes.size());
  module->resource_count = 1;
  module->resources[0].type_id = 5;
  module->resources[0].name_id = id;
  module->resources[0].length = static_cast<uint32_t>(bytes.size());
  ne_define_segments(module);
}

// CreateDialog and DestroyWindow of the current module's template of that id: the yardstick of
// the dialog benchmarks.
inline void bench_create_and_destroy_dialog(uint16_t id) {
  const uint16_t dialog = CreateDialog(kW16GameInstance, id, 0, 0);
  if (dialog == 0) std::abort();
  DestroyWindow(dialog);
}
