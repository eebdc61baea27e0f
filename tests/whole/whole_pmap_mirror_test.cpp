// The map-surface provider's mirror over the game's own map drawing: the tests' recorder stands for
// the DOS engine's bitmap cache and, as the engine does, runs the provider's rules around the
// watched calls (the game's own drawing into the target held back while one runs), hands every
// other drawing on the map's bitmap to the provider and replays what it leaves (the game's pixels
// of the drawn rectangle). After full, revealing and scrolled redraws of a view with cities and
// units the mirror equals the game's off-screen bitmap and no line is unexplained.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dos/draw/dos_bitmaps.h"
#include "game/map/map_window.h"
#include "game/tool_windows_fixture.h"
#include "present/core_snapshot.h"
#include "present/probe.h"
#include "support/dos_engine_recorder.h"
#include "support/fnt_writer.h"
#include "w16/gdi/w16_draw_record.h"
#include "whole/whole_map_fixture.h"
#include "w16/gdi/w16_font.h"
#include "zoom/dos/zoom_pmap.h"
#include "zoom/world/zoom_sprites.h"
#include "zoom/zoom_routines.h"

namespace {

class WholePmapMirror : public ToolWindowTest {
 protected:
  void SetUp() override {
    w16_font_start();
    ToolWindowTest::SetUp();
    zoom_install_routines();
    whole_map_island(world(), &make_font);
    // Nation 3's dark colour is index 10: its city's square takes the bevel from the game's bitmap.
    gg_write8(gg::g_qorDarkColor, 3, 10);
    view(2, 2);
    ASSERT_EQ(pmap_install(0), 0);
    ASSERT_EQ(pmap_install(1), 0);
    zoom_set_unexplained_log(&WholePmapMirror::take, this);
    bitmap_ = static_cast<uint16_t>(vm_read16(vm_far_add(gg_addr(gg::g_mapOffscreenPort), 26)));
    CoreBitmapInfo info{};
    ASSERT_EQ(core_bitmap_info(bitmap_, &info), 1);
    mirror_ = recorder_.make(1, bitmap_, 1, info.width, info.height);
    ASSERT_NE(mirror_, nullptr) << "the map's bitmap is a map surface";
    std::memcpy(mirror_->pixels, info.pixels, static_cast<size_t>(info.width) * info.height);
    ASSERT_GE(probe_add_listener(ProbeListener{&WholePmapMirror::on_window, &WholePmapMirror::on_call, this}), 0);
  }
  void TearDown() override {
    zoom_set_unexplained_log(nullptr, nullptr);
    pmap_counters() = PmapCounters{};
    zoom_sprites_free();
    zoom_routines = ZoomRoutines{};
    ToolWindowTest::TearDown();
  }
  static void take(void* self, const char* text) { static_cast<WholePmapMirror*>(self)->lines_.push_back(text); }
  DosBitmapEntry* entry_of(uint16_t bitmap) const {
    const DosEngineOps* ops = dos_routines.current_ops();
    return bitmap != 0 ? ops->bitmap_find(ops->engine, 1, bitmap, 1) : nullptr;
  }
  // The engine's part around the watched calls: a following rule redraws its target natively and
  // holds the game's drawing into it back until the call returns; a marking rule shows its call.
  static void on_call(void* self, const CallEvent& e) {
    auto* t = static_cast<WholePmapMirror*>(self);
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
    auto* t = static_cast<WholePmapMirror*>(self);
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
      t->replay(r->drawn);
    }
  }
  void replay(const W16Rect& d) {
    CoreBitmapInfo info{};
    if (core_bitmap_info(bitmap_, &info) == 0 || info.pixels == nullptr) return;
    for (int32_t y = std::max<int32_t>(d.top, 0); y < std::min<int32_t>(d.bottom, mirror_->height); ++y)
      for (int32_t x = std::max<int32_t>(d.left, 0); x < std::min<int32_t>(d.right, mirror_->width); ++x)
        mirror_->pixels[y * mirror_->pitch + x] = info.pixels[y * info.width + x];
  }
  // The mirror's pixels that differ from the game's bitmap, and the first of them.
  uint32_t differing(std::string* first) const {
    CoreBitmapInfo info{};
    if (core_bitmap_info(bitmap_, &info) == 0) return ~0u;
    uint32_t n = 0;
    for (int32_t y = 0; y < mirror_->height; ++y)
      for (int32_t x = 0; x < mirror_->width; ++x) {
        const uint8_t game = info.pixels[y * info.width + x], ours = mirror_->pixels[y * mirror_->pitch + x];
        if (game == ours) continue;
        if (n++ == 0)
          *first = std::to_string(x) + "," + std::to_string(y) + ": game " + std::to_string(game) + " ours " +
                   std::to_string(ours);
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
  int32_t active_hook_ = -1;
  DosBitmapEntry* active_entry_ = nullptr;
  uint32_t active_key_ = 0;
  uint32_t replays_ = 0;
  std::vector<std::string> lines_;
};

TEST_F(WholePmapMirror, TheMirrorFollowsTheGamesMapDrawingWithNothingUnexplained) {
  struct Step {
    const char* what;
    int32_t mode, scroll;
  };
  for (const Step s : {Step{"a full redraw", 0, 0}, Step{"a revealing redraw", 1, 0}, Step{"a scroll", -1, 1},
                       Step{"a scroll back", -1, -1}}) {
    if (s.mode >= 0) call_(RedrawMapWindow, VM_FN(RedrawMapWindow), Dword{gg_addr(gg::g_mapWindowPort)}, w(s.mode));
    else call_(ScrollMapHorizontal, VM_FN(ScrollMapHorizontal), w(s.scroll));
    std::string first;
    EXPECT_EQ(differing(&first), 0u) << s.what << ": " << first;
  }
  EXPECT_GT(pmap_counters().squares, 0u);
  EXPECT_GT(pmap_counters().bevels, 0u) << "nation 3's city";
  EXPECT_EQ(pmap_counters().unexplained, 0u);
  EXPECT_TRUE(lines_.empty()) << text();

  // The bevel alone: nation 3's city square (6, 4) at (128, 64) scribbled over on the mirror takes
  // back from the game's bitmap exactly the pixels that hang on colour 10, and only once.
  for (int32_t y = 64; y < 96; ++y) std::memset(mirror_->pixels + y * mirror_->pitch + 128, 0xEE, 32);
  pmap_check_bevel(6, 4, 128, 64);
  ASSERT_EQ(pmap_bevel_pending(), 1);
  pmap_apply_bevel();
  EXPECT_EQ(pmap_bevel_pending(), 0);
  std::string first;
  const uint32_t left = differing(&first);
  EXPECT_GT(left, 0u) << "the rest of the square stays";
  EXPECT_LT(left, 1024u) << "the bevel's pixels came back";
  pmap_check_bevel(5, 5, 96, 96);
  EXPECT_EQ(pmap_bevel_pending(), 0) << "nation 1's city has another colour";
}

}  // namespace
