// The screen replay's tests: the bitmap cache's engine and windows with the lettered fonts of the
// synthetic DOS data set open, the game memory the replay reads (argument blocks, ports, the map's
// scroll, the tables of sprites, icons and colours), and read operations the test answers: the
// device contexts' targets, the fonts, the game palette, the top screen and the scripted flag.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dos/menus/dos_screen_replay.h"
#include "dos_bitmaps_fixture.h"
#include "dos_draw_fixture.h"
#include "game/game_globals.h"

inline constexpr uint16_t kRpDc = 0x0055;
inline constexpr uint16_t kRpBitmap = 0x0044;
inline constexpr uint32_t kRpArgs = 0x14208000u;
inline constexpr uint32_t kRpGraf = 0x1420A000u;
inline constexpr uint32_t kRpText = 0x1420B000u;
inline constexpr uint32_t kRpRect = 0x1420B800u;
inline constexpr uint32_t kRpPoint = 0x1420BC00u;
inline constexpr int32_t kRpNoteNearest = 31;
inline constexpr int32_t kRpNoteHolesFull = 21;

// What the read operations answer.
struct DosRpFakes {
  std::map<uint16_t, std::pair<uint8_t, uint16_t>> dcs;
  int32_t text_font = 1;
  int32_t port_font = 1;
  DosScreenDef top{};
  bool has_top = false;
  int32_t replica = 1;
  int32_t scripted = 0;
  uint16_t ax = 0;
  std::map<uint16_t, std::vector<uint8_t>> palette;
};
inline DosRpFakes& dos_rp_fakes() {
  static DosRpFakes f;
  return f;
}

inline DosReplayReadOps dos_rp_ops() {
  DosReplayReadOps ops{};
  ops.return_value = [] { return dos_rp_fakes().ax; };
  ops.dc_target = [](uint16_t dc, uint8_t* kind, uint16_t* id) -> int32_t {
    auto it = dos_rp_fakes().dcs.find(dc);
    if (it == dos_rp_fakes().dcs.end()) return 0;
    *kind = it->second.first;
    *id = it->second.second;
    return 1;
  };
  ops.text_font = [](DosEngine*, uint32_t) { return dos_rp_fakes().text_font; };
  ops.port_font = [](DosEngine*, uint32_t) { return dos_rp_fakes().port_font; };
  ops.palette_colour = [](uint16_t index, uint8_t rgb[3]) -> int32_t {
    auto it = dos_rp_fakes().palette.find(index);
    if (it == dos_rp_fakes().palette.end()) return 0;
    std::memcpy(rgb, it->second.data(), 3);
    return 1;
  };
  ops.top_screen = [](const DosEngine*) -> const DosScreenDef* {
    return dos_rp_fakes().has_top ? &dos_rp_fakes().top : nullptr;
  };
  ops.replica_active = [](const DosEngine*, int32_t) { return dos_rp_fakes().replica; };
  ops.scripted_open = [](const DosEngine*) { return dos_rp_fakes().scripted; };
  return ops;
}

class DosReplayTest : public DosBitmapsTest {
 protected:
  static void SetUpTestSuite() { data_ = new DosDrawData; }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }
  void SetUp() override {
    DosBitmapsTest::SetUp();
    ASSERT_EQ(data_->opened(), 0) << dos_data_error_text();
    arrange_game();
  }
  // The game's memory cleared, and the cache and replay as after a reset.
  void arrange_game() {
    dos_bitmaps_reset(e_);
    e_->news.state.state = kDosNewsOff;
    for (uint16_t selector : {uint16_t{0x1420}, uint16_t{0x1408}, uint16_t{0x1260}, uint16_t{0x12B0}})
      vm_define_selector(selector, kDescScratch, nullptr, 0, 0x10000);
    for (uint16_t selector : {uint16_t{0x1420}, uint16_t{0x1408}, uint16_t{0x1260}, uint16_t{0x12B0}})
      vm_write_bytes(vm_far(selector, 0), std::vector<uint8_t>(0x10000 - 16).data(), 0x10000 - 16);
    vm_write_bytes(kBmMemory, std::vector<uint8_t>(0x10000 - 16).data(), 0x10000 - 16);
    dos_rp_fakes() = DosRpFakes{};
    dos_rp_fakes().dcs[kRpDc] = {kDosBitmapKindBitmap, kRpBitmap};
    put_far(gg::g_graf.base(), kRpGraf);
    vm_write16(kRpGraf + 2, kRpDc);
    const DosReplayReadOps ops = dos_rp_ops();
    dos_replay_set_read_ops(e_, &ops);
    ASSERT_EQ(dos_replay_reset(e_), 0);
    dos_data_reset_counters();
  }

  static void put_far(uint32_t at, uint32_t value) { vm_write32(at, value); }
  static void put16(const GameGlobal& g, uint16_t value, uint32_t n = 0) {
    vm_write16(vm_far(g.segment, g.offset + 2 * n), value);
  }
  static void args(std::initializer_list<int32_t> words) {
    uint32_t at = kRpArgs;
    for (int32_t w : words) {
      vm_write16(at, static_cast<uint16_t>(w));
      at += 2;
    }
  }
  static uint32_t text(const std::string& t, uint32_t at = kRpText) {
    vm_write_bytes(at, t.c_str(), static_cast<uint32_t>(t.size()) + 1);
    return at;
  }
  static uint32_t rect(int16_t l, int16_t t, int16_t r, int16_t b, uint32_t at = kRpRect) {
    const int16_t v[4] = {l, t, r, b};
    for (int32_t i = 0; i < 4; ++i) vm_write16(at + 2u * i, static_cast<uint16_t>(v[i]));
    return at;
  }
  // A probed call's entry (replay, then cache) or exit (cache, then replay), as the engine runs them.
  void probe(uint16_t hook, uint8_t phase, uint32_t place) {
    CallEvent c = dos_test_call(hook, phase, place);
    c.args = kRpArgs;
    if (phase == 1) {
      dos_replay_call(e_, &c);
      dos_bitmaps_call(e_, &c);
    } else {
      dos_bitmaps_call(e_, &c);
      dos_replay_call(e_, &c);
    }
  }
  // A whole watched call that draws once into the target bitmap while it runs.
  void drawn_call(uint16_t hook, uint32_t place, bool game_draws = true) {
    probe(hook, 1, place);
    if (game_draws) draw(into_bitmap(kDrawFillRect, kRpBitmap));
    probe(hook, 2, place);
  }
  // The replay screen on top: a screen of kind 1, class 2, its replica active.
  static void replay_screen() {
    dos_rp_fakes().has_top = true;
    dos_rp_fakes().top = DosScreenDef{};
    dos_rp_fakes().top.id = 30;
    dos_rp_fakes().top.kind = 1;
    dos_rp_fakes().top.screen_class = 2;
  }
  DosBitmapEntry* target(uint8_t units, int32_t w, int32_t h) {
    return dos_bitmap_create(e_, kDosBitmapKindBitmap, kRpBitmap, 0, units, w, h, w, h, 0, nullptr);
  }
  DosReplayState* replay() { return &e_->replay; }
  const DosReplayCounters& counters() { return *dos_replay_counters(e_); }
  static uint8_t pixel(const DosBitmapEntry* entry, int32_t x, int32_t y) {
    return entry->own.pixels[y * entry->own.pitch + x];
  }

  static inline DosDrawData* data_ = nullptr;
};
