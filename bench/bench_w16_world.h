// The Win16 layer as the platform starts it, for the benchmarks that draw or dispatch: the
// static-colour table the palette start reads, the scratch selector, and as asked the data segment,
// the fonts (vgasys.fon from fonts-wine as the system font when installed) and the standard classes.
#pragma once
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "host/host_files.h"
#include "machine/vm_blocks.h"
#include "machine/vm_memory.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_screen.h"
#include "w16/kernel/w16_clock.h"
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
