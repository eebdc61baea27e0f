// The newspaper module's tests: a game world in the machine (support/game_world.h) under the w16
// window manager, so that the covered window and the map window are real w16 windows; the
// synthetic DOS data set open (its KING.TXT topics, tables 6, 25, 98-100 and DISCOVR pictures);
// one engine instance reset with every hook reported; a recording step observer; and scripted
// probe events through the engine's own entries. Call arguments lie in DGROUP at kNewsArgs, the
// texts the calls point to from kNewsTexts.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "dos/core/dos_engine.h"
#include "dos/core/dos_instance.h"
#include "dos/draw/dos_base_pieces.h"
#include "dos/draw/dos_style_sheets.h"
#include "dos/leader/dos_leader.h"
#include "dos/leader/dos_news.h"
#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_pc98.h"
#include "game/game_globals.h"
#include "present/core_events.h"
#include "present/probe_tables.h"
#include "support/dos_edition.h"
#include "support/game_world.h"
#include "tests/dos/dos_draw_fixture.h"
#include "tests/dos/dos_probe_events.h"
#include "w16/user/w16_user_fixture.h"

inline constexpr uint16_t kNewsArgs = 0xFC00, kNewsTexts = 0xFA00;
inline constexpr uint32_t kNewsAtDiscovery = 0x11702472, kNewsAtResearch = 0x117026A0, kNewsAtShow = 0x11380608,
                          kNewsAtTitle = 0x1138049B, kNewsAtTop = 0x113805C7, kNewsAtKing = 0x113805B2,
                          kNewsAtCabinet = 0x1138020F, kNewsAtCorner = 0x113804E3, kNewsAtGovt = 0x10E83363;

struct NewsStep {
  std::string name, mark;
  uint8_t id;
  uint64_t time;
  int32_t value;
};
inline std::vector<NewsStep>& news_steps() {
  static std::vector<NewsStep> steps;
  return steps;
}
inline void news_record_step(void*, const DosStepReport* r) {
  news_steps().push_back({r->name, r->mark, r->id, r->time, r->value});
}

class DosNewsTest : public W16UserTest {
 protected:
  // Six lettered fonts: the discovery page writes in font 6.
  static void SetUpTestSuite() { data_ = new DosDrawData(dos_edition_lettered(6)); }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }
  void SetUp() override {
    W16UserTest::SetUp();
    ASSERT_EQ(data_->opened(), 0) << dos_data_error_text();
    world = std::make_unique<GameWorld>();
    world->human(1);
    world->put_text(gg::g_qorAdjectives, 1, "Roman");
    start(0);
  }
  void TearDown() override {
    engine.reset();
    world.reset();
    if (pc98_open_) dos_pc98_close();
    pc98_open_ = false;
    W16UserTest::TearDown();
  }
  // A fresh instance of the style, reset, with the style sheets and the recording observer.
  void start(int32_t index) {
    if (index == 2 && !pc98_open_) {
      static Pc98Edition edition;
      edition = pc98_edition();
      ASSERT_EQ(dos_pc98_load(pc98_edition_read, &edition, nullptr), 1);
      pc98_open_ = true;
    }
    engine.reset();
    engine = std::make_unique<DosDrawEngine>(index);
    e()->probes = DosProbeQueries{dos_test_every_hook, dos_test_any_site};
    dos_engine_reset(e());
    dos_test_style_sheets(e(), index);
    dos_news_set_observer(e(), news_record_step, nullptr);
    news_steps().clear();
  }
  DosEngine* e() { return engine->get(); }
  DosNewsState& st() { return e()->news.state; }
  DosSurface* page() { return &dos_front_screen(e())->pages[0]; }

  void call(uint16_t hook, uint8_t phase, uint32_t at = 0, std::initializer_list<uint16_t> args = {},
            uint64_t time = 0) {
    dos_test_call(e(), kNewsArgs, hook, phase, at, args, time);
  }
  void window(uint16_t kind, uint16_t handle, uint16_t template_id = 0, uint64_t time = 0) {
    dos_test_window(e(), kind, handle, template_id, time);
  }
  void bitmap(uint16_t handle, uint8_t action) {
    WindowEvent w{};
    w.kind = 23;
    w.bitmap.bitmap = handle;
    w.bitmap.action = action;
    dos_engine_message(e(), &w);
  }
  // A game string in DGROUP, returned as its far pointer's two words.
  uint32_t text(const std::string& s) {
    const uint32_t at = vm_far(kVmDataSelector, static_cast<uint16_t>(kNewsTexts + texts_used_));
    vm_write_bytes(at, s.c_str(), static_cast<uint32_t>(s.size()) + 1);
    texts_used_ += static_cast<uint16_t>(s.size() + 1);
    return at;
  }
  static uint16_t lo(uint32_t far) { return static_cast<uint16_t>(far & 0xFFFF); }
  static uint16_t hi(uint32_t far) { return static_cast<uint16_t>(far >> 16); }
  // A drawing call of the game at the site with a text.
  void draw_text(uint16_t hook, uint32_t at, const std::string& s) {
    const uint32_t p = text(s);
    call(hook, 1, at, {lo(p), hi(p)});
  }
  void message(const std::string& s) {
    const uint32_t at = gg::g_messageText.base();
    vm_write_bytes(at, s.c_str(), static_cast<uint32_t>(s.size()) + 1);
  }
  static void game_string(const GameGlobal& g, const std::string& s) {
    vm_write_bytes(g.base(), s.c_str(), static_cast<uint32_t>(s.size()) + 1);
  }
  // The game's discovery pieces: A " know ", B " find ", C "the art of ", D ".".
  static void discovery_pieces() {
    game_string(gg::g_strDiscoveryKnows20, " know ");
    game_string(gg::g_strDiscoveryLacks20, " find ");
    game_string(gg::g_strDiscoveryMiddle, "the art of ");
    game_string(gg::g_strDiscoveryEnd, ".");
  }
  // The newspaper's start with its dialog made (template 148).
  void open_paper(int16_t argument, uint16_t dialog, uint32_t at = 0x10000100, uint64_t time = 1000) {
    call(kHookShowNewspaper, 1, at, {static_cast<uint16_t>(argument)}, time);
    window(kWinEvDialogCreated, dialog, 148, time);
  }
  void close_paper(uint64_t time = 5000) { call(kHookShowNewspaper, 2, 0x10000100, {}, time); }
  // A screen of the game's stack, kind 1, with its replica active.
  void replica_below(uint16_t id) {
    DosScreenStack& s = e()->screens;
    s.entries[s.count] = DosScreenEntry{};
    s.entries[s.count].definition = &kDosScreenDefTable[id - 1];
    ++s.count;
    dos_set_replica_active(e(), id, 1);
  }
  std::vector<std::string> step_names() const {
    std::vector<std::string> names;
    for (const NewsStep& s : news_steps())
      if (s.name.rfind("news", 0) == 0 || s.name.rfind("disc", 0) == 0) names.push_back(s.name);
    return names;
  }
  const NewsStep* step(const char* name) const {
    for (const NewsStep& s : news_steps())
      if (s.name == name) return &s;
    return nullptr;
  }
  std::vector<uint8_t> pixels(const DosSurface* s) const {
    return std::vector<uint8_t>(s->pixels, s->pixels + static_cast<size_t>(s->pitch) * s->height);
  }

  std::unique_ptr<GameWorld> world;
  std::unique_ptr<DosDrawEngine> engine;
  static inline DosDrawData* data_ = nullptr;
  bool pc98_open_ = false;
  uint16_t texts_used_ = 0;
};
