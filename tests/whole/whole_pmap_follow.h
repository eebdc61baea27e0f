// The map-surface provider's mirror as the DOS engine keeps it, over the game's own map drawing: the
// tests' recorder stands for the engine's bitmap cache and, as the engine does, runs the provider's
// rules around the watched calls (the game's own drawing into the target held back while one runs),
// hands every other drawing on the map's bitmap to the provider and replays what it leaves (the
// game's pixels of the drawn rectangle). Its probe listener is the engine's part; each mirror follows
// its bitmap from the moment it is attached.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dos/draw/dos_bitmaps.h"
#include "present/core_snapshot.h"
#include "present/probe.h"
#include "support/dos_engine_recorder.h"
#include "w16/gdi/w16_draw_record.h"
#include "zoom/dos/zoom_pmap.h"

class PmapFollower {
 public:
  // A mirror of the game's bitmap, its pixels as they are now; false when it is no map surface. The
  // first one attached is mirror_.
  bool attach(uint16_t bitmap) {
    CoreBitmapInfo info{};
    if (core_bitmap_info(bitmap, &info) != 1 || info.pixels == nullptr) return false;
    DosSurface* s = recorder_.make(1, bitmap, 1, info.width, info.height);
    if (s == nullptr) return false;
    std::memcpy(s->pixels, info.pixels, static_cast<size_t>(info.width) * info.height);
    mirrors_.push_back({bitmap, s});
    if (mirror_ == nullptr) bitmap_ = bitmap, mirror_ = s;
    return true;
  }
  bool attached() const { return mirror_ != nullptr; }
  ProbeListener listener() { return ProbeListener{&PmapFollower::on_window, &PmapFollower::on_call, this}; }
  static void take(void* self, const char* text) { static_cast<PmapFollower*>(self)->lines_.push_back(text); }

  // The mirrors' pixels that differ from the game's bitmaps, and the first of them (~0 when a bitmap is gone).
  uint32_t differing(std::string* first) const {
    uint32_t n = 0;
    for (const auto& [bitmap, mirror] : mirrors_) {
      CoreBitmapInfo info{};
      if (core_bitmap_info(bitmap, &info) == 0 || info.pixels == nullptr) return ~0u;
      for (int32_t y = 0; y < mirror->height; ++y)
        for (int32_t x = 0; x < mirror->width; ++x) {
          const uint8_t game = info.pixels[y * info.width + x], ours = mirror->pixels[y * mirror->pitch + x];
          if (game == ours) continue;
          if (n++ == 0)
            *first = "bitmap " + std::to_string(bitmap) + " at " + std::to_string(x) + "," + std::to_string(y) +
                     ": game " + std::to_string(game) + " ours " + std::to_string(ours);
        }
    }
    return n;
  }
  std::string text() const {
    std::string s;
    for (const std::string& line : lines_) s += line + "\n";
    return s;
  }

  DosEngineRecorder recorder_;
  uint16_t bitmap_ = 0;
  DosSurface* mirror_ = nullptr;
  std::vector<std::pair<uint16_t, DosSurface*>> mirrors_;
  uint32_t replays_ = 0;
  std::vector<std::string> lines_;

 private:
  DosBitmapEntry* entry_of(uint16_t bitmap) const {
    const DosEngineOps* ops = dos_routines.current_ops();
    return bitmap != 0 ? ops->bitmap_find(ops->engine, 1, bitmap, 1) : nullptr;
  }
  // A following rule redraws its target natively and holds the game's drawing into it back until the
  // call returns; a marking rule shows its call.
  static void on_call(void* self, const CallEvent& e) {
    auto* t = static_cast<PmapFollower*>(self);
    pmap_on_call(e);
    for (const DosProbeRule& r : t->recorder_.rules) {
      if (r.code != e.hook) continue;
      if (r.flags == kDosRuleMark) {
        if (e.phase == 1) t->recorder_.overlay_calls[e.hook] = DosOverlayCall{e, 0, 0, 0, 0, 0};
        else t->recorder_.overlay_calls.erase(e.hook);
        continue;
      }
      if (e.phase == 1 && t->active_hook_ < 0) {
        uint8_t kind = 0;
        uint16_t id = 0;
        DosBitmapEntry* entry = r.resolve(&e, &kind, &id, nullptr) != 0 ? t->entry_of(id) : nullptr;
        if (entry == nullptr) continue;
        t->active_hook_ = e.hook, t->active_entry_ = entry, t->active_key_ = uint32_t{kind} << 16 | id;
        t->recorder_.overlay_bits[t->active_key_] |= 2;
        r.begin(&e, entry, 1, nullptr);
      } else if (e.phase == 2 && t->active_hook_ == e.hook) {
        if (r.end != nullptr) r.end(&e, t->active_entry_, 1, nullptr, nullptr);
        t->recorder_.overlay_bits[t->active_key_] &= ~2u;
        t->active_hook_ = -1;
      }
    }
  }
  // Plain drawing on the map's bitmap to the provider; what it leaves is replayed.
  static void on_window(void* self, const WindowEvent& e) {
    auto* t = static_cast<PmapFollower*>(self);
    if (e.kind == kCoreEventBitmap) {
      pmap_on_window_event(e);
      return;
    }
    if (e.kind != kCoreEventDraw || e.draw == nullptr) return;
    const DrawRecord* r = e.draw;
    DosBitmapEntry* entry = t->entry_of(r->bitmap);
    if (entry == nullptr || (t->recorder_.overlay_bits[uint32_t{1} << 16 | r->bitmap] & 2) != 0) return;
    const DosBitmapProviderDesc& desc = t->recorder_.providers["pmap"];
    const int32_t done = r->kind == kDrawBitBlt
                             ? desc.blit(entry, t->entry_of(static_cast<uint16_t>(r->args[5])), r, nullptr)
                             : desc.draw(entry, r, nullptr);
    if (done == 0) {
      ++t->replays_;
      t->replay(r->bitmap, r->drawn);
    }
  }
  void replay(uint16_t bitmap, const W16Rect& d) {
    CoreBitmapInfo info{};
    if (core_bitmap_info(bitmap, &info) == 0 || info.pixels == nullptr) return;
    for (const auto& [followed, mirror] : mirrors_) {
      if (followed != bitmap) continue;
      for (int32_t y = std::max<int32_t>(d.top, 0); y < std::min<int32_t>(d.bottom, mirror->height); ++y)
        for (int32_t x = std::max<int32_t>(d.left, 0); x < std::min<int32_t>(d.right, mirror->width); ++x)
          mirror->pixels[y * mirror->pitch + x] = info.pixels[y * info.width + x];
    }
  }

  int32_t active_hook_ = -1;
  DosBitmapEntry* active_entry_ = nullptr;
  uint32_t active_key_ = 0;
};
