// The city screen's tests: a game world in the machine (support/game_world.h), the synthetic DOS
// data set open, one engine instance reset with every hook reported, the map source over the
// world's layers, a recording step observer, and scripted probe events through the engine's own
// entries. The call arguments lie in DGROUP at kCityArgs, the GR port records at kCityPort*.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "dos/city/dos_city_screen.h"
#include "dos/core/dos_engine.h"
#include "dos/core/dos_instance.h"
#include "dos/core/dos_screen_stack.h"
#include "dos/draw/dos_style_sheets.h"
#include "formats/dos/dosfmt_data.h"
#include "game/game_globals.h"
#include "present/core_events.h"
#include "present/probe.h"
#include "present/probe_tables.h"
#include "support/dos_test_map_source.h"
#include "support/game_world.h"
#include "support/machine_fixture.h"
#include "tests/dos/dos_draw_fixture.h"
#include "tests/dos/dos_probe_events.h"

inline constexpr uint16_t kCityArgs = 0xFC00;
inline constexpr uint16_t kCityPort1 = 0xFD00, kCityPort2 = 0xFD40, kCityPortTile = 0xFD80;
inline constexpr uint32_t kCityAtDialog = 0x103000F8, kCityAtPort1 = 0x103001A0, kCityAtPort2 = 0x103001C8;

struct CityStep {
  std::string name, mark;
  uint8_t kind;
  uint32_t count;
  uint64_t time;
  int32_t value;
};

inline std::vector<CityStep>& city_steps() {
  static std::vector<CityStep> steps;
  return steps;
}
inline void city_record_step(void*, const DosStepReport* r) {
  city_steps().push_back({r->name, r->mark, r->id, r->frame, r->time, r->value});
}
inline uint16_t city_every_hook(uint16_t hook) { return dos_test_every_hook(hook); }
inline int16_t city_any_site(uint16_t hook, uint32_t return_address) { return dos_test_any_site(hook, return_address); }

class DosCityTest : public MachineTest {
 protected:
  static void SetUpTestSuite() { data_ = new DosDrawData; }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(data_->opened(), 0) << dos_data_error_text();
    world = std::make_unique<GameWorld>();
    map = std::make_unique<DosTestMapSource>(*world);
    start(0);
  }
  void TearDown() override {
    engine.reset();
    map.reset();
    world.reset();
    MachineTest::TearDown();
  }
  // A fresh instance of the style, reset, with the map source and the recording observer.
  void start(int32_t index) {
    engine.reset();
    engine = std::make_unique<DosDrawEngine>(index);
    e()->probes = DosProbeQueries{city_every_hook, city_any_site};
    dos_engine_reset(e());
    dos_test_style_sheets(e(), index);
    dos_city_set_observer(e(), city_record_step, nullptr);
    dos_city_set_map_source(e(), map->table());
    city_steps().clear();
  }
  DosEngine* e() { return engine->get(); }
  DosCityVisit& visit() { return e()->city.visit; }
  DosSurface* page() { return &dos_front_screen(e())->pages[0]; }

  void call(uint16_t hook, uint8_t phase, uint32_t at = 0, std::initializer_list<uint16_t> args = {},
            uint64_t time = 0) {
    dos_test_call(e(), kCityArgs, hook, phase, at, args, time);
  }
  void window(uint16_t kind, uint16_t handle, uint16_t template_id = 0, uint64_t time = 0) {
    dos_test_window(e(), kind, handle, template_id, time);
  }
  void bitmap_created(uint16_t handle, uint64_t time = 0) {
    WindowEvent w{};
    w.kind = 23;
    w.virtual_us = time;
    w.bitmap.bitmap = handle;
    w.bitmap.action = 1;
    dos_engine_message(e(), &w);
  }
  // A GR port record whose bitmap handle (word 26) is the one given.
  static uint32_t port_record(uint16_t at, uint16_t bitmap) {
    vm_write16(vm_far(kVmDataSelector, at + 26), bitmap);
    return vm_far(kVmDataSelector, at);
  }
  static uint16_t lo(uint32_t far) { return static_cast<uint16_t>(far & 0xFFFF); }
  static uint16_t hi(uint32_t far) { return static_cast<uint16_t>(far >> 16); }

  // The city and its visit: ProcessCity entered for it, its dialog opened, created and shown.
  void open_visit(uint16_t city, uint16_t window_handle = 0x300, uint64_t time = 1000) {
    call(kHookProcessCity, 1, 0x10000010, {city, 1}, time);
    call(kHookGR_DialogOpen, 1, kCityAtDialog, {}, time);
    window(kWinEvDialogCreated, window_handle, 148, time);
    call(kHookGR_DialogOpen, 2, kCityAtDialog, {}, time);
  }
  std::vector<std::string> step_names() const {
    std::vector<std::string> names;
    for (const CityStep& s : city_steps()) names.push_back(s.name);
    return names;
  }

  std::unique_ptr<GameWorld> world;
  std::unique_ptr<DosTestMapSource> map;
  std::unique_ptr<DosDrawEngine> engine;
  static inline DosDrawData* data_ = nullptr;
};
