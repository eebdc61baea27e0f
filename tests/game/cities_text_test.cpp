// The city text and input utilities: a city's name appended to the message (city -1's text, a
// free record's name, the result where the name begins, the message's 1,024 bytes and a damaged
// name cell bounding the append), and the wait for a key or a click through w16's queue (input
// waiting before the call dropped, characters returned, other keys dispatched, a click in the open
// game dialog stored in logical units).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cities_fixture.h"
#include "w16/user/w16_user_defs.h"

namespace {

class CitiesTextTest : public CitiesTest {
 protected:
  FarPtr append(int16_t city) {
    return call_(AppendCityName, VM_FN(AppendCityName), w(city));
  }
};

TEST_F(CitiesTextTest, AppendCityNameAddsTheNameBehindTheMessage) {
  world().city(5, 10, 10, 2).set_name_index(17);
  world().city(6, 12, 10, 2).set_name_index(40);
  city_record(6).set_status(kGgFreeSlot);  // a free record keeps its name index
  struct Case {
    int16_t city;
    std::string before, after;
  };
  for (const Case& c : {Case{-1, "ab", std::string("ab") + GameRules::kNoCity},
                        {5, "In ", "In " + GameRules::city_name(17)},
                        {6, "", GameRules::city_name(40)}}) {
    set_message(c.before);
    const FarPtr at = append(c.city);
    EXPECT_EQ(message(), c.after) << c.city;
    EXPECT_EQ(at, gg_addr(gg::g_messageText, static_cast<uint32_t>(c.before.size()))) << c.city << ": where it begins";
    EXPECT_EQ(vm_regs.dx, at >> 16);
  }
  EXPECT_TRUE(call_.trace().empty()) << "not watched";
}

TEST_F(CitiesTextTest, AppendCityNameStaysInsideTheMessageAndTheNameCell) {
  world().city(5, 10, 10, 2).set_name_index(17);  // 7 characters
  world().city(6, 12, 10, 2).set_name_index(40);
  const FarPtr behind = gg_addr(gg::g_clockTimerId);  // 12D8:28FA, then g_monochromeMode at 28FC
  struct Case {
    int16_t city;
    uint32_t already;
    uint32_t length;  // of the message after
  };
  for (const Case& c : {Case{5, 1020, 1023}, {5, 1016, 1023}, {5, 1015, 1022}, {5, 1023, 1023}, {-1, 1020, 1023}}) {
    vm_fill_far(behind, 0x5A, 6);
    set_message(std::string(c.already, 'm'));
    const FarPtr at = append(c.city);
    const std::string text = message();
    EXPECT_EQ(text.size(), c.length) << c.already;
    EXPECT_EQ(at, gg_addr(gg::g_messageText, c.already)) << c.already;
    EXPECT_EQ(read_bytes(behind, 6), std::string(6, 0x5A)) << c.already << ": written past the message";
    EXPECT_EQ(vm_read8(vm_far(0x12D8, 0x28FC)), 0x5Au);
  }
  // A message without a NUL in its 1,024 bytes is cut to 1,023 and takes nothing more.
  vm_fill_far(behind, 0x5A, 6);
  vm_fill_far(gg_addr(gg::g_messageText), 'm', 1024);
  append(5);
  EXPECT_EQ(message(), std::string(1023, 'm'));
  EXPECT_EQ(read_bytes(behind, 6), std::string(6, 0x5A));

  // A name cell that a damaged saved game left without its NUL gives its first 31 characters.
  vm_fill_far(gg_addr(gg::g_cityNames, 40), 'x', 32);
  vm_fill_far(gg_addr(gg::g_cityNames, 41), 'y', 32);
  set_message("<");
  append(6);
  EXPECT_EQ(message(), "<" + std::string(31, 'x'));
}

// The map window and a second window that plays the open game dialog, with the map window's
// procedure as the class's, so dispatched messages are seen.
class CitiesWaitTest : public CitiesTest {
 protected:
  static constexpr uint16_t kInstance = 0x1422;
  static constexpr uint16_t kVkLeft = 0x25;
  static constexpr uint16_t kSentinel = 77;

  void SetUp() override {
    CitiesTest::SetUp();
    const FarPtr name = register_map_window_class();
    map_ = CreateWindow(name, 0, 0, 0, 0, 200, 100, 0, 0, kInstance, 0);
    dialog_ = CreateWindow(name, 0, 0, 0, 0, 100, 50, 0, 0, kInstance, 0);
    ASSERT_NE(map_, 0);
    ASSERT_NE(dialog_, 0);
    vm_write16(scratch(0xC100), dialog_);  // the dialog record: its first word the window
  }
  void TearDown() override {
    vm_reset_far_code();
    CitiesTest::TearDown();
  }

  struct Post {
    bool to_dialog;
    uint16_t message, wparam;
    uint32_t lparam;
  };
  void post(const Post& p) {
    ASSERT_EQ(w16_queue_post(p.to_dialog ? dialog_ : map_, p.message, p.wparam, p.lparam,
                             static_cast<int16_t>(p.lparam), static_cast<int16_t>(p.lparam >> 16)),
              0);
  }

  uint16_t map_ = 0, dialog_ = 0;
};

TEST_F(CitiesWaitTest, AKeyOrAClickEndsTheWaitAndInputFromBeforeDoesNot) {
  const auto at = [](uint16_t x, uint16_t y) { return static_cast<uint32_t>(y) << 16 | x; };
  struct Case {
    const char* what;
    bool dialog_open;
    std::vector<Post> before, after;  // waiting at the call, and arriving once the wait has begun
    uint16_t result;
    int16_t button, x, y;  // the click globals after
    bool dispatched_key;   // the map window saw a key-down
  };
  const Case cases[] = {
      {"input waiting before is dropped", true,
       {{false, kWmChar, 'q', 0}, {true, kWmLButtonDown, 1, at(16, 16)}, {false, kWmKeyDown, kVkLeft, 0}},
       {{false, kWmChar, 'z', 0}}, 'z', kSentinel, kSentinel, kSentinel, false},
      {"a character", false, {}, {{false, kWmChar, 'k', 0}}, 'k', kSentinel, kSentinel, kSentinel, false},
      {"an arrow key is dispatched", false, {}, {{false, kWmKeyDown, kVkLeft, 0}, {false, kWmChar, 'a', 0}}, 'a',
       kSentinel, kSentinel, kSentinel, true},
      {"a click in the dialog", true, {}, {{true, kWmLButtonDown, 1, at(160, 80)}}, 1, 1, 100, 50, false},
      {"a click at the dialog's far corner", true, {}, {{true, kWmLButtonDown, 1, at(639, 479)}}, 1, 1, 399, 299, false},
      {"a click in another window", true, {}, {{false, kWmLButtonDown, 1, at(160, 80)}}, 1, kSentinel, kSentinel,
       kSentinel, false},
      {"a click with no dialog open", false, {}, {{true, kWmLButtonDown, 1, at(160, 80)}}, 1, kSentinel, kSentinel,
       kSentinel, false},
  };
  for (const Case& c : cases) {
    w16_queue_reset();
    map_standin_notes = MapStandinNotes{};
    flush_sites.clear();
    cursors.clear();
    for (const GameGlobal* g : {&gg::g_mouseClickButton, &gg::g_clickX, &gg::g_clickY}) gg_set_word(*g, kSentinel);
    gg_write32(gg::g_currentDialogPort, 0, c.dialog_open ? scratch(0xC100) : 0);
    for (const Post& p : c.before) post(p);
    after_flush = [&] {
      for (const Post& p : c.after) post(p);
    };
    EXPECT_EQ(call_(WaitForKeyOrClick, VM_FN(WaitForKeyOrClick)), c.result) << c.what;
    EXPECT_EQ(s16(gg_word(gg::g_mouseClickButton)), c.button) << c.what;
    EXPECT_EQ(s16(gg_word(gg::g_clickX)), c.x) << c.what;
    EXPECT_EQ(s16(gg_word(gg::g_clickY)), c.y) << c.what;
    const std::vector<uint16_t>& seen = map_standin_notes.map_proc_messages;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), kWmKeyDown), c.dispatched_key ? 1 : 0) << c.what;
    EXPECT_EQ(flush_sites, std::vector<std::string>{"FlushInputEvents@1038:0C38"}) << c.what;
    EXPECT_EQ(cursors, std::vector<int16_t>{129}) << c.what;
    EXPECT_EQ(call_.trace(), (std::vector<std::string>{"WaitForKeyOrClick>", "SetGameCursor>", "FlushInputEvents<",
                                                        "WaitForKeyOrClick<"}))
        << c.what;
  }
  after_flush = nullptr;
}

}  // namespace
