// A core frame of the whole program presented whole once in the windows style (its picture blitted
// and taken with its damage) and once in each DOS style (its shown DOS page changed whole, as a
// scroll of its map view changes it, the instance told of the core frame, stepped to the frame's
// time, its surface taken with its damage), one after the other so that the four share every
// moment's load. The controller's scaling into the host window is left out: it depends on the
// window's size, not on the style. The DOS styles' benchmarks in the whole program share it.
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "dos/core/dos_engine.h"
#include "dos/core/dos_instance.h"
#include "dos/core/dos_mux.h"
#include "dos/core/dos_ops.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_pixels.h"
#include "dos/play/dos_title_module.h"
#include "present/pres_controller.h"
#include "w16/user/w16_queue.h"

// The frames presented and the seconds each style took for them.
struct BenchDosPresented {
  int64_t frames = 0;
  double windows_s = 0, dos_s[kDosInstances] = {};
  bool blank = false;  // a style presented no picture
};

inline double bench_dos_seconds_since(std::chrono::steady_clock::time_point& t) {
  benchmark::ClobberMemory();
  const auto now = std::chrono::steady_clock::now();
  const double s = std::chrono::duration<double>(now - t).count();
  t = now;
  return s;
}

// One frame of each style at now, the windows one first; the seconds of the four.
inline double bench_dos_present_frame(const uint8_t* pixels, const uint8_t* palette, int32_t width, int32_t height,
                                      uint64_t now, BenchDosPresented* p) {
  auto t = std::chrono::steady_clock::now();
  const auto start = t;
  Rect d{0, 0, width, height};
  pres_windows_blit(pixels, width, height, palette, &d);
  Rect taken{};
  if (pres_windows_ops.surface_with_damage(pres_windows_ops.context, &taken) == nullptr) p->blank = true;
  p->windows_s += bench_dos_seconds_since(t);
  for (int32_t i = 0; i < kDosInstances; ++i) {
    DosEngine* e = dos_instance(i);
    const DosEntries* dos = e->entries;
    DosScreen* front = dos_front_screen(e);
    DosSurface* page = &front->pages[front->shown_page < kDosPages ? front->shown_page : 0];
    dos_dirty_flush(page, Rect{0, 0, page->width, page->height});
    d = Rect{0, 0, width, height};
    dos->invalidate(e, pixels, width, height, palette, &d);
    dos->frame(e, now);
    if (dos->surface_with_damage(e, &taken) == nullptr) p->blank = true;
    p->dos_s[i] += bench_dos_seconds_since(t);
  }
  ++p->frames;
  return std::chrono::duration<double>(t - start).count();
}

// Each style's presented frames per second (<prefix>windows_fps, vga_fps, ega_fps, pc98_fps) and
// each DOS style's frame time over the windows style's (<prefix>vga_x_windows, ...).
inline void bench_dos_presented_counters(benchmark::State& state, const BenchDosPresented& p,
                                         const std::string& prefix = "") {
  static const char* const kFps[kDosInstances] = {"vga_fps", "ega_fps", "pc98_fps"};
  static const char* const kRatio[kDosInstances] = {"vga_x_windows", "ega_x_windows", "pc98_x_windows"};
  const auto frames = static_cast<double>(p.frames);
  state.counters[prefix + "windows_fps"] = p.windows_s > 0 ? frames / p.windows_s : 0;
  for (int32_t i = 0; i < kDosInstances; ++i) {
    state.counters[prefix + kFps[i]] = p.dos_s[i] > 0 ? frames / p.dos_s[i] : 0;
    state.counters[prefix + kRatio[i]] = p.windows_s > 0 ? p.dos_s[i] / p.windows_s : 0;
  }
}

// The VGA instance's intro and Birth, each cut by a key as it begins, as a player cuts them: what the
// benchmarks measure comes after both.
struct BenchDosOpenings {
  bool intro_cut = false, birth_cut = false;
};
inline void bench_dos_cut_openings(BenchDosOpenings& openings) {
  constexpr uint16_t kKeyDown = 0x0100, kSpace = 0x20;
  const DosEngine* vga = dos_instance(0);
  if (!openings.intro_cut && dos_title_intro_active(vga)) {
    w16_queue_post(0, kKeyDown, kSpace, 0, 0, 0);
    openings.intro_cut = true;
  }
  if (!openings.birth_cut && dos_title_birth_active(vga)) {
    w16_queue_post(0, kKeyDown, kSpace, 0, 0, 0);
    openings.birth_cut = true;
  }
}
