// Painting the whole frame of a 640 x 480 overlapped window (border, caption with its three boxes,
// menu bar, both scroll bars and the size box) in the classic look (arg 0) and with the skin
// (arg 1), chrome tags on. The "ratio" counter is the frame's time over that of a FillRect of
// the window rectangle on a screen DC, timed right after in the same process.
#include <benchmark/benchmark.h>

#include <fstream>
#include <vector>

#include "bench_w16_world.h"
#include "host/host_files.h"
#include "machine/vm_blocks.h"
#include "machine/vm_memory.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_region.h"
#include "w16/gdi/w16_screen.h"
#include "w16/gdi/w16_tags.h"
#include "w16/kernel/w16_platform.h"
#include "w16/user/w16_frame_paint.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_user_defs.h"
#include "w16/user/w16_window.h"
#include "w16/w16_adapters.h"
#include "w16/w16_stubs.h"

namespace {

void start() {
  static bool started = false;
  if (started) return;
  started = true;
  bench_w16_start({.colours = BenchColours::kStandard, .fonts = true, .vgasys = true, .classes = true});
  w16_register_class("B", 0, kW16ProcDefWindow, 0, kW16ClassGame);
}

// The screen layout's skin switch: the request, then applying it.
void set_skin(int64_t on) {
  w16_set_skin(static_cast<int32_t>(on));
  w16_apply_skin();
}

void BM_PaintWholeFrame640x480(benchmark::State& state) {
  start();
  w16_set_chrome_tagging(1);
  set_skin(state.range(0));
  const uint16_t window =
      w16_create_window_ex(0, "B", 0, 0, kWsOverlappedWindow | kWsVScroll | kWsHScroll | kWsVisible, 0, 0,
                           640, 480, 0, 0x2222, 0x1422, 0);
  W16Window* w = w16_window_record(window);
  w16_set_window_text_raw(w, "Frame");
  w->scroll_max[0] = w->scroll_max[1] = 100;
  w->scroll_pos[0] = w->scroll_pos[1] = 40;
  w->active_look = 1;
  for (auto _ : state) w16_paint_frame(w);

  const uint16_t screen = GetDC(0);
  const FarPtr rect = vm_far(vm_alloc_block(8, 0, nullptr), 0);
  w16_write_far_rect(rect, w->window_rect);
  const uint16_t brush = CreateSolidBrush(0xC0C0C0);
  const double fill = seconds_per_call([&] { FillRect(screen, rect, brush); });
  const double frame = seconds_per_call([&] { w16_paint_frame(w); });
  state.counters["ratio"] = frame / fill;
  state.counters["fillrect_us"] = fill * 1e6;
  ReleaseDC(0, screen);
  DeleteObject(brush);
  DestroyWindow(window);
  set_skin(0);
  w16_set_chrome_tagging(0);
}
BENCHMARK(BM_PaintWholeFrame640x480)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
