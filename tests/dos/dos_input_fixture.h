// The input routing's tests: one DOS engine on scripted screen modules over w16 windows the tests
// make and the core's menu in game memory, with the problem counters cleared; host events in
// through ops slots 1, 2 and 3, the core's events out as lists compared field by field.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <cstdint>
#include <ostream>
#include <vector>

#include "dos/core/dos_engine.h"
#include "dos/core/input/dos_input_actions.h"
#include "dos/core/input/dos_input_route.h"
#include "dos/core/input/dos_input_rules.h"
#include "dos/core/input/dos_input_script.h"
#include "dos_engine_fixture.h"
#include "formats/dos/dosfmt_data.h"
#include "host/host_input.h"
#include "machine/vm_memory.h"
#include "support/dos_modules_double.h"
#include "support/ne_writer.h"
#include "w16/user/w16_menu.h"
#include "w16/user/w16_user_defs.h"
#include "w16/user/w16_user_fixture.h"

inline bool operator==(const InputEvent& a, const InputEvent& b) {
  return a.kind == b.kind && a.vk == b.vk && a.scan == b.scan && a.character == b.character && a.x == b.x &&
         a.y == b.y && a.buttons == b.buttons && a.target == b.target && a.reserved == b.reserved;
}
inline void PrintTo(const InputEvent& e, std::ostream* o) {
  *o << "{kind " << e.kind << ", vk " << e.vk << ", scan " << e.scan << ", char 0x" << std::hex << e.character
     << std::dec << ", (" << e.x << ", " << e.y << "), mask " << e.buttons << ", target " << int{e.target} << "}";
}

// A host event: keys with their character word, pointer events with their point.
inline InputEvent dos_in_key(uint16_t kind, uint16_t vk, uint16_t character, uint8_t target, uint16_t scan = 0) {
  InputEvent e{};
  e.kind = kind;
  e.vk = vk;
  e.scan = scan;
  e.character = character;
  e.target = target;
  return e;
}
inline InputEvent dos_in_pointer(uint16_t kind, int32_t x, int32_t y, uint8_t target, uint16_t mask = 0) {
  InputEvent e{};
  e.kind = kind;
  e.x = static_cast<int16_t>(x);
  e.y = static_cast<int16_t>(y);
  e.buttons = mask;
  e.target = target;
  return e;
}
// The core's events of a click and of a key pressed and let go.
inline std::vector<InputEvent> dos_in_click(int32_t x, int32_t y) {
  const int16_t px = static_cast<int16_t>(x), py = static_cast<int16_t>(y);
  return {dos_event_make(kInputMouseMove, 0, 0, 0, px, py, 0), dos_event_make(kInputLeftDown, 0, 0, 0, px, py, 1),
          dos_event_make(kInputLeftUp, 0, 0, 0, px, py, 0)};
}
inline std::vector<InputEvent> dos_in_press(uint16_t vk, uint16_t scan, uint16_t character) {
  return {dos_event_make(kInputKeyDown, vk, scan, character, 0, 0, 0),
          dos_event_make(kInputKeyUp, vk, scan, 0, 0, 0, 0)};
}
inline std::vector<InputEvent> dos_in_join(std::vector<InputEvent> a, const std::vector<InputEvent>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A drop-down of level 1 at the host frame's corner, answering at its anchor (x, y) while the
// pointer only moves over it, whose row 1 stands for the command and the core item's rectangle.
inline DosBoxRecord& dos_in_dropdown(DosModulesDouble& modules, int32_t x, int32_t y, int16_t command,
                                     std::initializer_list<int16_t> rect) {
  DosBoxRecord& box = modules.box(kDosBoxDropDownKey + 1, 4, 2, dos_test_menu(3, -1));
  box.content.item_count = 3;
  box.content.ids[1] = command;
  std::copy(rect.begin(), rect.end(), box.content.rects[1]);
  box.anchor.anchor_x = x;
  box.anchor.anchor_y = y;
  return box;
}

inline constexpr uint32_t kDosInChild = kWsChild | kWsVisible;
inline constexpr uint32_t kDosInPopup = kWsPopup | kWsVisible;

class DosInputTest : public W16UserTest {
 protected:
  void SetUp() override {
    W16UserTest::SetUp();
    ASSERT_EQ(vm_define_selector(0x12D8, kDescScratch, nullptr, 0, 0x10000), 0);
    ASSERT_EQ(vm_define_selector(0x12B0, kDescScratch, nullptr, 0, 0x1000), 0);
    dos_data_reset_counters();
  }
  // Ops slot 1 with the room given.
  std::vector<InputEvent> route(const InputEvent& e, int32_t room = 16) {
    std::vector<InputEvent> out(static_cast<size_t>(room > 0 ? room : 1));
    const int32_t n = dos_input_translate(engine, &e, out.data(), room);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, room);
    out.resize(static_cast<size_t>(n < 0 ? 0 : n));
    return out;
  }
  // Ops slot 3 at the time.
  std::vector<InputEvent> pending(uint64_t time, int32_t room = 16) {
    std::vector<InputEvent> out(static_cast<size_t>(room > 0 ? room : 1));
    const int32_t n = dos_input_pending(engine, out.data(), room, time);
    out.resize(static_cast<size_t>(n < 0 ? 0 : n));
    return out;
  }
  // The core's current menu: its item windows, selection and disabled mask, read by the snapshot.
  void core_menu(const std::vector<uint16_t>& windows, int16_t selection, uint16_t disabled = 0) {
    vm_write16(0x12D844FE, static_cast<uint16_t>(windows.size()));
    vm_write16(0x12B0009C, static_cast<uint16_t>(selection));
    vm_write16(0x12D824DA, disabled);
    for (size_t i = 0; i < windows.size(); ++i) vm_write16(0x1420B3E8 + 2 * static_cast<uint32_t>(i), windows[i]);
  }
  uint32_t problem(int32_t n) const { return dos_data_counter(n); }
  // A shown main window whose menu bar holds the game's menu (Save, Options > Sound 110, Quit 115)
  // and the orders (Fortify 301).
  uint16_t menu_window() {
    const std::vector<uint8_t> bytes = ne_menu_resource({
        {kW16MfPopup, 0, "&Game", {{0, 101, "&Save"}, {kW16MfPopup, 0, "&Options", {{0, 110, "&Sound"}}},
                                   {0, 115, "&Quit"}}},
        {kW16MfPopup, 0, "&Orders", {{0, 301, "&Fortify"}}},
    });
    const uint16_t bar = w16_menu_parse(bytes.data(), static_cast<uint32_t>(bytes.size()), 4);
    EXPECT_NE(bar, 0);
    return create("STATIC", "Main", 0x00CF0000 | kWsVisible, 0, 0, 640, 480, 0, bar);
  }
  // The DOS intro running at the stage while the core plays its own intro.
  void intro(int32_t stage) {
    constexpr uint16_t kStepOfStage[] = {1, 6, 3};  // a credit scroll, the dissolve, the logo
    modules.intro_at_step(kStepOfStage[stage]);
    modules.title().state = 1;
  }

  DosTestEngine engine{0};
  DosModulesDouble modules{engine};
  DosModuleAnswers& a = modules.answers();
};
