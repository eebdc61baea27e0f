// The chrome's window scan over a w16 window tree of ours (a "QOR" main window with a menu bar,
// a dialog of radio buttons) with a pack loaded: layers innermost first, the radio buttons'
// columns, labels, hover and focus, the menu bar's names and its open title while the game's menu
// loop runs, and the scan's limits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "modern/chrome/chrome_scan.h"
#include "modern/pack/pack_reader.h"
#include "support/game_rules.h"
#include "support/host_input_double.h"
#include "support/modern_pack_writer.h"
#include "w16/user/w16_input.h"
#include "w16/user/w16_menu.h"
#include "w16/user/w16_menu_fixture.h"
#include "w16/user/w16_menu_track.h"
#include "w16/user/w16_queue.h"
#include "w16/user/w16_user_fixture.h"
#include "w16/user/w16_winstate.h"

namespace {

// Empty scan records and an empty pack loaded from the folder: the scan runs only with a pack.
void chrome_scan_test_start(const ModernPackTempDir& dir) {
  std::memset(&chrome_scan_state, 0, sizeof chrome_scan_state);
  ModernPackWriter().set_manifest("{}").write_folder(dir.path);
  const char* message = nullptr;
  ASSERT_EQ(pack_load(dir.path.string().c_str(), &message), 0) << message;
}

class ChromeScan : public W16UserTest {
 protected:
  void SetUp() override {
    W16UserTest::SetUp();
    chrome_scan_test_start(dir);
    register_class({.name = "QOR"});
    register_class({.name = "RanDoMRadio", .window_extra = 2});
    register_class({.name = "RANDOMRADIO"});
    register_class({.name = "RandomRadioX"});
  }
  void TearDown() override {
    pack_unload();
    w16_queue_reset();
    W16UserTest::TearDown();
  }
  // A menu of items (flags, id, text); popups name menus made before.
  static uint16_t menu(const std::vector<W16MenuItem>& items) {
    W16Menu* m = w16_menu_alloc();
    for (const W16MenuItem& item : items) m->items[m->count++] = item;
    return m->handle;
  }
  static W16MenuItem item(uint16_t flags, uint16_t id, const char* text) {
    W16MenuItem i{flags, id, {}};
    std::strncpy(i.text, text, sizeof i.text - 1);
    return i;
  }
  static uint16_t popup(uint16_t first_id) {
    return menu({item(0x0800, 0, ""), item(0x0010, menu({item(0, 1, "x")}), "sub"), item(0, first_id, "first")});
  }
  ModernPackTempDir dir{"chrome-scan"};
};

TEST_F(ChromeScan, MenuBarTakesNamesByCommandAndUpperCasesTheRest) {
  // An empty "QOR" window first: passed over for the next one with items.
  const uint16_t bare = create("QOR", "Bare", kWsOverlappedWindow | kWsVisible, 0, 0, 100, 100, 0, menu({}));
  ASSERT_NE(bare, 0);
  const uint16_t bar = menu({item(0x0010, popup(250), "&File\tAlt+F"), item(0x0010, popup(612), "&Help"),
                             item(0x0010, popup(199), "a&&b"), item(0x0001, 700, "gr\xE9y"), item(0x0002, 701, "off")});
  const uint16_t main = create("QOR", "Main", kWsOverlappedWindow | kWsVisible, 0, 0, 640, 480, 0, bar);
  ASSERT_NE(main, 0);
  chrome_window_scan();
  const ChromeMenuBar& m = chrome_scan_state.menu_bar;
  ASSERT_EQ(m.count, 5);
  struct Want {
    const char* text;
    int32_t grey;
  };
  const Want want[] = {{"FILE", 0}, {"QORLEXICON", 0}, {"GAME", 0}, {"GR\xC9Y", 1}, {"OFF", 1}};
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_STREQ(m.texts[i], want[i].text) << i;
    EXPECT_EQ(m.grey[i], want[i].grey) << i;
    EXPECT_LT(m.items[i].x0, m.items[i].x1) << i;
  }
  EXPECT_EQ(m.open_item, -1);
  EXPECT_GT(m.bar.x1, m.bar.x0);
  // Popups of quotient 2 keep the text; the layers hold both windows, each its own top level.
  EXPECT_EQ(chrome_scan_state.layer_count, 2);
  EXPECT_EQ(chrome_scan_state.layers[0].topmost + chrome_scan_state.layers[1].topmost, 1);
}

TEST_F(ChromeScan, TextRulesForMenusAndLabels) {
  struct Case {
    const char* in;
    const char* menu;
    const char* label;
  };
  const Case cases[] = {
      {"&File\tAlt+F", "FILE", "File"},
      {"A&&B", "A&B", "A&B"},
      {"  spaced out  ", "  SPACED OUT  ", "spaced out"},
      {"\xE0\xF7\xFE\xFF", "\xC0\xF7\xDE\xFF", "\xE0\xF7\xFE\xFF"},
      {"abcdefghijklmnopqrstuvwxyz0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", "abcdefghijklmnopqrstuvwxyz0123456789"},
  };
  for (const Case& c : cases) {
    char menu_out[32], label_out[64];
    chrome_menu_text_upper(c.in, menu_out, 32);
    chrome_label_text(c.in, label_out, 64);
    EXPECT_STREQ(menu_out, c.menu) << c.in;
    EXPECT_STREQ(label_out, c.label) << c.in;
  }
  char small[4] = "xyz";
  chrome_menu_text_upper("abc", small, 0);
  EXPECT_STREQ(small, "xyz");
  EXPECT_EQ(chrome_menu_name(250), nullptr);
  EXPECT_STREQ(chrome_menu_name(612), "QORLEXICON");
  EXPECT_STREQ(chrome_menu_name(199), "GAME");
}

// The tests' edition names the game's radio-button class as the player's program does, so that the
// chrome paints the radio buttons of its menus and dialogs in the whole program's runs.
TEST_F(ChromeScan, TheTestEditionsRadioButtonsAreRecorded) {
  const uint16_t dialog = create("QOR", "Menu", kWsPopup | kWsVisible, 100, 100, 300, 200, 0, 0);
  const uint16_t choice = create(GameRules::kRadioClass, "New", kWsChild | kWsVisible, 10, 10, 80, 20, dialog, 500);
  ASSERT_NE(choice, 0) << GameRules::kRadioClass;
  chrome_window_scan();
  ASSERT_EQ(chrome_scan_state.radio_count, 1);
  EXPECT_EQ(chrome_scan_state.radios[0].handle, choice);
}

TEST_F(ChromeScan, RadioButtonsShareTheirColumnAndFollowThePointer) {
  const uint16_t dialog = create("QOR", "Dialog", kWsPopup | kWsVisible, 100, 100, 300, 200, 0, 0);
  ASSERT_NE(dialog, 0);
  const uint16_t a = create("RanDoMRadio", "  &Easy ", kWsChild | kWsVisible, 10, 10, 80, 20, dialog, 1);
  const uint16_t b = create("RanDoMRadio", "Hard", kWsChild | kWsVisible, 10, 40, 120, 20, dialog, 2);
  const uint16_t caps = create("RANDOMRADIO", "Caps", kWsChild | kWsVisible, 150, 10, 40, 20, dialog, 3);
  const uint16_t longer = create("RandomRadioX", "Longer", kWsChild | kWsVisible, 150, 40, 40, 20, dialog, 4);
  ASSERT_NE(a, 0);
  ASSERT_NE(b, 0);
  ASSERT_NE(caps, 0);
  ASSERT_NE(longer, 0);
  SetWindowWord(b, 0, 1);
  chrome_window_scan();
  const ChromeScanState& s = chrome_scan_state;
  ASSERT_EQ(s.radio_count, 3);  // the class in capitals counts, one letter more does not
  EXPECT_EQ(s.layer_count, 5);
  EXPECT_EQ(s.handles[s.layer_count - 1], dialog) << "children before their parent";
  EXPECT_STREQ(s.radios[0].label, "Easy");
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(s.radios[i].hit.x1 - s.radios[i].hit.x0, 120) << i;
    EXPECT_EQ(s.radios[i].parent_layer, s.layer_count - 1) << i;
  }
  EXPECT_EQ(s.radios[2].hit.x1 - s.radios[2].hit.x0, 40);
  EXPECT_EQ(s.radios[0].checked, 0);
  EXPECT_EQ(s.radios[1].checked, 1);
  EXPECT_EQ(chrome_layer_at(115, 115), s.radios[0].own_layer);
  EXPECT_EQ(chrome_layer_at(395, 115), s.layer_count - 1);
  EXPECT_EQ(chrome_layer_at(500, 400), -1);

  // The pointer moves from one radio button onto the other: one change, then none.
  EXPECT_EQ(chrome_any_radio_changed(), 0);
  w16_queue_post(dialog, 0x0200, 0, 0, 115, 145);
  EXPECT_EQ(chrome_any_radio_changed(), 1);
  EXPECT_EQ(s.radios[1].hover, 1);
  EXPECT_EQ(chrome_any_radio_changed(), 0);
  w16_queue_post(dialog, 0x0200, 0, 0, 115, 115);
  EXPECT_EQ(chrome_any_radio_changed(), 1);
  EXPECT_EQ(s.radios[0].hover, 1);
  EXPECT_EQ(s.radios[1].hover, 0);
  EXPECT_EQ(chrome_any_radio_changed(), 0);
  SetFocus(b);
  EXPECT_EQ(chrome_any_radio_changed(), 1);
  EXPECT_EQ(s.radios[1].focus, 1);
  // A disabled button under the pointer is not hovered.
  EnableWindow(a, 0);
  chrome_window_scan();
  EXPECT_EQ(s.radios[0].hover, 0);
}

TEST_F(ChromeScan, LimitsAndNoPack) {
  // 65 shown windows: a top-level window with 64 children; the outer window is the one left out.
  const uint16_t top = create("QOR", "Top", kWsPopup | kWsVisible, 0, 0, 640, 480, 0, 0);
  for (int32_t i = 0; i < 64; ++i)
    ASSERT_NE(create("STATIC", "c", kWsChild | kWsVisible, static_cast<int16_t>(i * 2), 0, 2, 2, top,
                     static_cast<uint16_t>(i + 1)), 0);
  chrome_window_scan();
  EXPECT_EQ(chrome_scan_state.layer_count, 64);
  for (int32_t i = 0; i < 64; ++i) EXPECT_NE(chrome_scan_state.handles[i], top);
  const uint32_t generation = chrome_scan_state.generation;

  // Records are zeroed before they are filled: bytes no field sets stay 0 under what an earlier scan left.
  std::memset(&chrome_scan_state.layers, 0xAA, sizeof chrome_scan_state.layers);
  std::memset(&chrome_scan_state.menu_bar, 0xAA, sizeof chrome_scan_state.menu_bar);
  chrome_window_scan();
  ChromeLayer fresh;
  std::memcpy(&fresh, &chrome_scan_state.layers[0], sizeof fresh);
  const auto* tail = reinterpret_cast<const uint8_t*>(&fresh.top_level) + sizeof fresh.top_level;
  const auto* end = reinterpret_cast<const uint8_t*>(&fresh) + sizeof fresh;
  for (const uint8_t* p = tail; p < end; ++p) EXPECT_EQ(*p, 0);
  EXPECT_EQ(fresh.class_name[39], 0);
  EXPECT_EQ(chrome_scan_state.menu_bar.texts[11][31], 0);
  EXPECT_EQ(chrome_scan_state.menu_bar.open_item, -1);
  EXPECT_EQ(chrome_scan_state.generation, generation + 1);
  const uint32_t scanned = chrome_scan_state.generation;

  // Without a pack nothing is touched.
  pack_unload();
  chrome_scan_state.layer_count = 7;
  chrome_window_scan();
  EXPECT_EQ(chrome_scan_state.layer_count, 7);
  EXPECT_EQ(chrome_scan_state.generation, scanned);
  EXPECT_EQ(chrome_any_radio_changed(), 0);
}

// The open item while the game's menu loop runs: Alt+E highlights and opens the second title.
class ChromeScanMenuLoop : public W16MenuFixture {
 protected:
  void SetUp() override {
    W16MenuFixture::SetUp();
    chrome_scan_test_start(dir);
    w16_input_reset(kW16TimingClassic);
    use_menus({{1, ne_menu_resource({{0, 0, "&File", {{0, 101, "&Open"}}}, {0, 0, "&Edit", {{0, 201, "Cu&t"}}},
                                     {0, 300, "&Help"}})}});
    register_class({.name = "QOR", .menu_name = 1});
  }
  void TearDown() override {
    pack_unload();
    W16MenuFixture::TearDown();
  }
  ModernPackTempDir dir{"chrome-scan-menu"};
  HostInputDouble input_;
};

TEST_F(ChromeScanMenuLoop, TheHighlightedTitleIsTheOpenItem) {
  const uint16_t window = create("QOR", "Game", kWsOverlappedWindow | kWsVisible, 20, 20, 400, 300);
  ASSERT_NE(window, 0);
  int32_t ticks = 0, open_during = -2;
  script(window, [&](const LoggedMessage& m) -> std::optional<uint32_t> {
    if (m.msg == kWmTimer && ++ticks == 2) {
      chrome_window_scan();
      open_during = chrome_scan_state.menu_bar.open_item;
      ReleaseCapture();
    }
    if (m.msg == kWmTimer && ticks > 200) ReleaseCapture();
    return std::nullopt;
  });
  SetTimer(window, 1, 20, 0);
  chrome_window_scan();
  EXPECT_EQ(chrome_scan_state.menu_bar.count, 3);
  EXPECT_EQ(chrome_scan_state.menu_bar.open_item, -1);
  for (const InputEvent& e : {input_key(kInputKeyDown, 0x12, 0x38), input_key(kInputKeyDown, 'E', 0x12, 0x8000 | 'e'),
                              input_key(kInputKeyUp, 'E', 0x12), input_key(kInputKeyUp, 0x12, 0x38)})
    input_.ring.push_back(e);
  run_game_loop(input_);
  EXPECT_EQ(open_during, 1);
  chrome_window_scan();
  EXPECT_EQ(chrome_scan_state.menu_bar.open_item, -1) << "the loop has ended";
}

}  // namespace
