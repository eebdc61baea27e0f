// Engine records for the DOS engine core's tests: one instance of a style on the heap,
// its screens, bitmaps and boxes freed when the test ends, and a few fillers for surfaces and palettes.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "dos/core/dos_engine.h"
#include "dos/menus/dos_boxes.h"
#include "present/pres_surface.h"
#include "present/probe.h"

class DosTestEngine {
 public:
  explicit DosTestEngine(int32_t index) : engine_(new DosEngine) { dos_engine_init(engine_.get(), index); }
  ~DosTestEngine() {
    dos_boxes_reset(engine_.get());  // the boxes the descriptions built
    dos_bitmaps_free(engine_.get());
    dos_style_sheets_reset(engine_.get());
    dos_base_pictures_clear(engine_.get());
    dos_pointer_reset(engine_.get());
    DosFrameState& f = engine_->frame;
    if (f.initialised) {
      dos_screen_free(engine_.get(), &f.front);
      dos_screen_free(engine_.get(), &f.back);
    }
    pres_surface_free(&f.replica);
    pres_surface_free(&f.composite);
    dos_elements_free(engine_.get());
    dos_aplay_free(engine_.get());
    dos_lexo_free(engine_.get());
    dos_news_free(engine_.get());
    dos_space_free(engine_.get());
    dos_engine_release_count_hook(engine_.get());
  }
  DosTestEngine(const DosTestEngine&) = delete;
  DosTestEngine& operator=(const DosTestEngine&) = delete;
  DosEngine* get() { return engine_.get(); }
  DosEngine* operator->() { return engine_.get(); }
  operator DosEngine*() { return engine_.get(); }

 private:
  std::unique_ptr<DosEngine> engine_;
};

// A surface the test owns, freed at its end.
class DosTestSurface {
 public:
  DosTestSurface(int32_t width, int32_t height, int32_t page = 0) { dos_surface_alloc(&s_, width, height, page); }
  ~DosTestSurface() { dos_surface_free(&s_); }
  DosTestSurface(const DosTestSurface&) = delete;
  DosTestSurface& operator=(const DosTestSurface&) = delete;
  DosSurface* get() { return &s_; }
  DosSurface* operator->() { return &s_; }
  operator DosSurface*() { return &s_; }

 private:
  DosSurface s_{};
};

// A 32-bit host picture the test owns.
class DosTestHost {
 public:
  DosTestHost(int32_t width, int32_t height, uint32_t seed) {
    pres_surface_create(&s_, width, height);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        s_.pixels[y * width + x] = ((x * 3 + seed) & 0xFF) << 16 | ((y * 5 + seed) & 0xFF) << 8 | ((x ^ y) & 0xFF);
    s_.dirty = Rect{0, 0, 0, 0};
  }
  ~DosTestHost() { pres_surface_free(&s_); }
  DosTestHost(const DosTestHost&) = delete;
  DosTestHost& operator=(const DosTestHost&) = delete;
  Surface* get() { return &s_; }
  Surface* operator->() { return &s_; }
  operator Surface*() { return &s_; }

 private:
  Surface s_{};
};

// Neighbouring colours far apart, so that a picture shows every index; the counter moved on.
inline void dos_test_ramp_palette(DosPalette* p) {
  for (int32_t i = 0; i < 256; ++i) {
    p->rgb[3 * i] = static_cast<uint8_t>((i * 37) & 63);
    p->rgb[3 * i + 1] = static_cast<uint8_t>((i * 11 + 20) & 63);
    p->rgb[3 * i + 2] = static_cast<uint8_t>((i * 23 + 40) & 63);
  }
  ++p->changes;
}

// A 320 x 200 page of blocks bw x bh, block (c, r) in colour first + r x per_row + c, all marked changed.
inline void dos_test_block_page(DosSurface* page, int32_t bw, int32_t bh, int32_t first, int32_t per_row) {
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 320; ++x) page->pixels[y * page->pitch + x] = static_cast<uint8_t>(first + (y / bh) * per_row + x / bw);
  dos_surface_dirty(page, 0, 0, 320, 200);
}

// Fills w x h pixels at (x, y) of the surface with colour and records the change.
inline void dos_test_fill(DosSurface* s, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour) {
  for (int32_t r = y; r < y + h; ++r) std::memset(s->pixels + r * s->pitch + x, colour, static_cast<size_t>(w));
  dos_surface_dirty(s, x, y, x + w, y + h);
}

// A visible item of the surface at (x, y).
inline DosOverlayItem dos_test_item(uint16_t key, uint8_t layer, DosSurface* surface, int32_t x, int32_t y,
                                    uint8_t scale = 1) {
  DosOverlayItem item{};
  item.key = key;
  item.layer = layer;
  item.surface = surface;
  item.x = x;
  item.y = y;
  item.scale = scale;
  item.visible = 1;
  return item;
}

// A game-call probe as the probes hand it over.
inline CallEvent dos_test_call(uint16_t hook, uint8_t phase, uint32_t return_address = 0, int16_t site = -1,
                               uint64_t time = 0) {
  CallEvent e{};
  e.hook = hook;
  e.phase = phase;
  e.return_address = return_address;
  e.site = site;
  e.virtual_us = time;
  return e;
}

inline bool operator==(const Rect& a, const Rect& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}
inline std::ostream& operator<<(std::ostream& o, const Rect& r) {
  return o << "{" << r.x0 << ", " << r.y0 << ", " << r.x1 << ", " << r.y1 << "}";
}
