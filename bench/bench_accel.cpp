// TranslateAccelerator on a key that misses a full 64-entry table (every entry compared), as a
// ratio to TranslateMessage of the same WM_KEYDOWN, which the game's message loop calls next.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench_w16_world.h"
#include "machine/vm_blocks.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_screen.h"
#include "w16/kernel/w16_clock.h"
#include "w16/kernel/w16_ne.h"
#include "w16/kernel/w16_platform.h"
#include "w16/user/w16_accel.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_queue.h"
#include "w16/user/w16_user_defs.h"
#include "w16/user/w16_window.h"

namespace {

constexpr uint16_t kVkF12 = 0x7B;

NeModule g_module;
std::vector<uint8_t> g_image;

// A window, a 64-entry table of Ctrl+digit and letter keys, and a WM_KEYDOWN of F12 for it.
FarPtr start(uint16_t* accelerators) {
  bench_w16_start({.colours = BenchColours::kWhiteLast, .data_segment = true, .reset_clock = true});
  w16_queue_reset();
  w16_register_standard_classes();
  w16_register_class("Bench", 0, kW16ProcDefWindow, 0, kW16ClassGame);
  const uint16_t window =
      w16_create_window_ex(0, "Bench", 0, 0, kWsPopup | kWsCaption, 0, 0, 200, 150, 0, 0, kW16GameInstance, 0);
  g_image.clear();
  for (uint8_t i = 0; i < kW16AccelEntryMax; ++i) {
    const uint8_t flags = static_cast<uint8_t>(kW16AccelVirtKey | kW16AccelControl | (i == 63 ? kW16AccelLast : 0));
    g_image.insert(g_image.end(), {flags, static_cast<uint8_t>(0x30 + i), 0, i, 1});
  }
  g_module = NeModule{};
  g_module.image = g_image.data();
  g_module.image_length = static_cast<uint32_t>(g_image.size());
  g_module.resource_count = 1;
  g_module.resources[0] = NeResource{9, 1, {}, {}, 0, g_module.image_length, 0x30};
  ne_define_segments(&g_module);
  *accelerators = LoadAccelerators(kW16GameInstance, 1);
  const FarPtr msg = vm_far(kVmDataSelector, 0x0100);
  vm_write16(msg, window);
  vm_write16(vm_far_add(msg, 2), kWmKeyDown);
  vm_write16(vm_far_add(msg, 4), kVkF12);
  return msg;
}

double translate_message_ns(FarPtr msg) {
  constexpr int32_t kCalls = 200000;
  const auto t0 = std::chrono::steady_clock::now();
  for (int32_t i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(TranslateMessage(msg));
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(t1 - t0).count() / kCalls;
}

void BM_TranslateAcceleratorMiss64(benchmark::State& state) {
  uint16_t accelerators = 0;
  const FarPtr msg = start(&accelerators);
  const uint16_t window = static_cast<uint16_t>(vm_read16(msg));
  const double message_ns = translate_message_ns(msg);
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(TranslateAccelerator(window, accelerators, msg));
  const auto t1 = std::chrono::steady_clock::now();
  const double accel_ns =
      std::chrono::duration<double, std::nano>(t1 - t0).count() / static_cast<double>(state.iterations());
  state.counters["x_TranslateMessage"] = accel_ns / message_ns;
}
BENCHMARK(BM_TranslateAcceleratorMiss64);

}  // namespace
