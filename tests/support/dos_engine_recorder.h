// A DosEngineOps whose answers a test sets, made the current instance's table while it lives: the
// open drop-down menus, the bitmap cache's counters, its pictures by key (found, their surfaces)
// and their dirty rectangles (taken and cleared).
// Header only.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "dos/dos_routines.h"

class DosEngineRecorder {
 public:
  DosEngineRecorder() {
    saved_ = dos_routines;
    current() = this;
    ops_.preskin_dropdowns = &DosEngineRecorder::dropdowns;
    ops_.bitmaps_stat = &DosEngineRecorder::stat;
    ops_.bitmap_find = &DosEngineRecorder::find;
    ops_.bitmap_surface = &DosEngineRecorder::surface;
    ops_.surface_take_dirty = &DosEngineRecorder::take_dirty;
    ops_.port_init = &DosEngineRecorder::port_init;
    ops_.surface_dirty = &DosEngineRecorder::surface_dirty;
    dos_routines.current_ops = &DosEngineRecorder::table;
  }
  ~DosEngineRecorder() {
    dos_routines = saved_;
    current() = nullptr;
  }
  DosEngineRecorder(const DosEngineRecorder&) = delete;
  DosEngineRecorder& operator=(const DosEngineRecorder&) = delete;

  std::vector<Rect> dropdown_rects;  // the menus open over the map
  int32_t counters[2] = {0, 0};      // the bitmap cache's two counters
  uint32_t dropdown_calls = 0;

  // A picture of the bitmap cache under its key ((kind | 0x80) << 24 | variant << 16 | handle),
  // zero-filled, with an empty dirty rectangle; its pixels stay where they are while it lives.
  DosSurface* picture(uint32_t key, int32_t width, int32_t height) {
    Picture& p = pictures_[key];
    p.pixels.assign(static_cast<size_t>(width) * height, 0);
    p.surface = DosSurface{};
    p.surface.pixels = p.pixels.data();
    p.surface.width = width;
    p.surface.height = height;
    p.surface.pitch = width;
    p.surface.generation = 1;
    return &p.surface;
  }
  void forget(uint32_t key) { pictures_.erase(key); }
  uint32_t finds = 0, dirty_takes = 0;
  // Each port set up (its scale) and each dirty rectangle handed on.
  std::vector<int32_t> port_scales;
  std::vector<Rect> dirtied;

 private:
  static DosEngineRecorder*& current() {
    static DosEngineRecorder* r = nullptr;
    return r;
  }
  static const DosEngineOps* table() { return &current()->ops_; }
  static int32_t dropdowns(DosEngine*, Rect* out, int32_t capacity) {
    DosEngineRecorder* r = current();
    ++r->dropdown_calls;
    int32_t n = 0;
    for (const Rect& rect : r->dropdown_rects) {
      if (n >= capacity) break;
      out[n++] = rect;
    }
    return n;
  }
  static int32_t stat(DosEngine*, int32_t which) { return which == 0 || which == 1 ? current()->counters[which] : 0; }
  // The entries handed out are the pictures themselves.
  struct Picture {
    DosSurface surface;
    std::vector<uint8_t> pixels;
  };
  static DosBitmapEntry* find(DosEngine*, uint8_t kind, uint16_t handle, uint32_t variant) {
    DosEngineRecorder* r = current();
    ++r->finds;
    auto it = r->pictures_.find(uint32_t(kind | 0x80) << 24 | (variant & 0xFF) << 16 | handle);
    return it != r->pictures_.end() ? reinterpret_cast<DosBitmapEntry*>(&it->second) : nullptr;
  }
  static DosSurface* surface(DosEngine*, const DosBitmapEntry* entry) {
    return &reinterpret_cast<Picture*>(const_cast<DosBitmapEntry*>(entry))->surface;
  }
  static Rect take_dirty(DosEngine*, DosSurface* s) {
    ++current()->dirty_takes;
    const Rect d = s->dirty;
    s->dirty = Rect{0, 0, 0, 0};
    return d;
  }

  static void port_init(DosEngine*, DosPort* port, DosSurface* surface, int32_t scale) {
    current()->port_scales.push_back(scale);
    *port = DosPort{};
    port->surface = surface;
    port->scale = static_cast<uint8_t>(scale);
  }
  static void surface_dirty(DosEngine*, DosSurface*, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    current()->dirtied.push_back(Rect{x0, y0, x1, y1});
  }

  std::map<uint32_t, Picture> pictures_;
  DosRoutines saved_;
  DosEngineOps ops_{};
};
