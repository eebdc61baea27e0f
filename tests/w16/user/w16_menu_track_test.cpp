// The menu loop driven by scripted host input through the game's own message loop: Alt and
// mnemonic starts, keys inside the loop, mouse choices and dismissals, the end reports, the
// messages the game sees and the snapshot.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/host_w16_hooks.h"
#include "support/host_input_double.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_screen.h"
#include "w16/gdi/w16_tags.h"
#include "w16/gdi/w16_text.h"
#include "w16/user/w16_visrgn.h"
#include "w16/user/w16_frame_paint.h"
#include "w16/user/w16_input.h"
#include "w16/user/w16_layout.h"
#include "w16/user/w16_native_menu.h"
#include "w16/user/w16_menu_fixture.h"
#include "w16/user/w16_menu_track.h"
#include "w16/user/w16_paint.h"
#include "w16/user/w16_popup.h"
#include "w16/user/w16_snapshot.h"

namespace {

constexpr uint16_t kMenuTrackVkAlt = 0x12;
constexpr uint16_t kVkEsc = 0x1B;
constexpr uint16_t kVkF5 = 0x74;

// &File [&Open 101, &Save 102 grayed, separator, &Other 104], &Edit [Cu&t 201], &Help 300.
std::vector<NeMenuItem> game_bar() {
  return {{0, 0, "&File", {{0, 101, "&Open"}, {kW16MfGrayed, 102, "&Save"}, {0, 0, ""}, {0, 104, "&Other"}}},
          {0, 0, "&Edit", {{0, 201, "Cu&t"}}},
          {0, 300, "&Help"}};
}

class W16MenuTrackTest : public W16MenuFixture {
 protected:
  void SetUp() override {
    W16MenuFixture::SetUp();
    w16_input_reset(kW16TimingClassic);
    use_menus({{1, ne_menu_resource(game_bar())}});
    register_class({.name = "Main", .menu_name = 1});
    window_ = create("Main", "Game", kWsOverlappedWindow | kWsVisible, 20, 20, 400, 300);
    ASSERT_NE(GetMenu(window_), 0);
    W16Rect items[4];
    ASSERT_EQ(w16_menu_bar_rects(window_, &bar_, items, 4), 3);
    std::copy(items, items + 3, bar_items_);
    // The safety net: a loop the script fails to end is ended by taking the capture away.
    timeouts_ = 0;
    script(window_, [this](const LoggedMessage& m) -> std::optional<uint32_t> {
      if (m.msg == kWmTimer && ++timeouts_ > 200) ReleaseCapture();
      return std::nullopt;
    });
    SetTimer(window_, 1, 20, 0);
    clear_log();
  }
  void TearDown() override {
    if (HasFailure()) {
      for (const std::string& line : log_lines({window_})) std::printf("%s\n", line.c_str());
    }
    W16MenuFixture::TearDown();
  }

  // The game's loop: takes and dispatches messages until the queue and the host ring are empty.
  void run(const std::vector<InputEvent>& events) {
    for (const InputEvent& e : events) input_.ring.push_back(e);
    run_game_loop(input_);
    EXPECT_LE(timeouts_, 200) << "the menu loop did not end";
  }

  static std::vector<InputEvent> key(uint16_t vk, uint16_t scan, char c = 0) {
    const uint16_t character = c != 0 ? static_cast<uint16_t>(0x8000 | static_cast<uint8_t>(c)) : 0;
    return {input_key(kInputKeyDown, vk, scan, character), input_key(kInputKeyUp, vk, scan)};
  }
  static std::vector<InputEvent> alt(const std::vector<InputEvent>& inside = {}) {
    std::vector<InputEvent> out{input_key(kInputKeyDown, kMenuTrackVkAlt, 0x38)};
    out.insert(out.end(), inside.begin(), inside.end());
    out.push_back(input_key(kInputKeyUp, kMenuTrackVkAlt, 0x38));
    return out;
  }
  static std::vector<InputEvent> concat(std::vector<std::vector<InputEvent>> parts) {
    std::vector<InputEvent> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  }
  static std::vector<InputEvent> click(int32_t x, int32_t y) {
    return {input_mouse(kInputMouseMove, static_cast<int16_t>(x), static_cast<int16_t>(y)),
            input_mouse(kInputLeftDown, static_cast<int16_t>(x), static_cast<int16_t>(y), 1),
            input_mouse(kInputLeftUp, static_cast<int16_t>(x), static_cast<int16_t>(y), 0)};
  }

  // Menu events as "kind level item" lines.
  std::vector<std::string> menu_events() const {
    std::vector<std::string> out;
    for (const RecordedWindowEvent& e : present_.window_events) {
      if (e.kind < 16 || e.kind > 19) continue;
      out.push_back(std::to_string(e.kind) + " " + std::to_string(e.b) + " " +
                    std::to_string(static_cast<int16_t>(e.c)));
    }
    return out;
  }
  std::vector<LoggedMessage> sent(uint16_t msg) const {
    std::vector<LoggedMessage> out;
    for (const LoggedMessage& m : user_doubles().log) {
      if (m.msg == msg && m.window == window_) out.push_back(m);
    }
    return out;
  }
  // The middle of item i of the first popup below bar item b (no system box counted).
  W16Rect popup_item(int32_t b, int32_t i) const {
    const int32_t h = w16_font_height(w16_frame_font()) + 2;
    const int32_t top = bar_.bottom - 1 + 1 + h * i;
    return w16_make_rect(bar_items_[b].left + 1, top, bar_items_[b].left + 30, top + h);
  }
  static int32_t mid_x(const W16Rect& r) { return (r.left + r.right) / 2; }
  static int32_t mid_y(const W16Rect& r) { return (r.top + r.bottom) / 2; }

  HostInputDouble input_;
  uint16_t window_ = 0;
  W16Rect bar_{};
  W16Rect bar_items_[3]{};
  int32_t timeouts_ = 0;
};

}  // namespace

TEST_F(W16MenuTrackTest, KeyboardStarts) {
  struct Case {
    const char* what;
    std::vector<InputEvent> input;
    std::vector<std::string> events;
    int32_t beeps;
  };
  const std::vector<Case> cases = {
      // Item 1 is File: item 0 is the system box.
      {"an Alt tap highlights without opening", concat({alt(), key(kVkEsc, 1)}),
       {"16 0 1", "18 0 1", "16 0 0"}, 0},
      {"Alt, F5, Alt opens nothing", alt(key(kVkF5, 0x3F)), {}, 0},
      {"Alt+F opens File on its first item", concat({alt(key('F', 0x21, 'f')), key(kVkEsc, 1), key(kVkEsc, 1)}),
       {"16 0 1", "18 0 1", "17 1 -1", "18 1 0", "19 1 -1", "16 0 0"}, 0},
      {"Alt+Q beeps and the early end still reports twice", alt(key('Q', 0x10, 'q')), {"16 0 1", "16 0 0"}, 1},
      {"mnemonics cycle without executing",
       concat({alt(key('F', 0x21, 'f')), key('O', 0x18, 'o'), key('O', 0x18, 'o'), key(kVkEsc, 1), key(kVkEsc, 1)}),
       {"16 0 1", "18 0 1", "17 1 -1", "18 1 0", "18 1 3", "18 1 0", "19 1 -1", "16 0 0"}, 0},
      {"Down on the bar opens with the first item, Up with the last",
       concat({alt(), key(0x28, 0x50), key(kVkEsc, 1), key(0x26, 0x48), key(kVkEsc, 1), key(kVkEsc, 1)}),
       {"16 0 1", "18 0 1", "17 1 -1", "18 1 0", "19 1 -1", "17 1 -1", "18 1 3", "19 1 -1", "16 0 0"}, 0},
  };
  for (const Case& c : cases) {
    present_.window_events.clear();
    clear_log();
    run(c.input);
    EXPECT_EQ(menu_events(), c.events) << c.what;
    EXPECT_EQ(events(30).size(), static_cast<size_t>(c.beeps)) << c.what;
    EXPECT_TRUE(sent(kWmCommand).empty()) << c.what;
    EXPECT_EQ(w16_tracking_active(), 0) << c.what;
  }
}

TEST_F(W16MenuTrackTest, KeyboardChoicePostsTheCommandAfterTheClosingSelect) {
  run(concat({alt(key('F', 0x21, 'f')), key(0x28, 0x50), key(0x28, 0x50), key(0x0D, 0x1C)}));
  // Down skips the separator after the grayed Save: Open -> Save -> Other.
  std::vector<std::string> order;
  for (const LoggedMessage& m : user_doubles().log) {
    if (m.window != window_) continue;
    if (m.msg == kWmInitMenu || m.msg == kWmInitMenuPopup || m.msg == kWmMenuSelect || m.msg == kWmCommand) {
      char line[48];
      std::snprintf(line, sizeof line, "%03X %u %08X", m.msg, m.msg == kWmInitMenu || m.msg == kWmInitMenuPopup
                                                                   ? 0u
                                                                   : m.wparam,
                    m.msg == kWmMenuSelect ? m.lparam & 0xFFFF : m.lparam);
      order.push_back(line);
    }
  }
  const std::vector<std::string> expected = {
      "116 0 00000000",      // WM_INITMENU
      "11F 0 00000090",      // File selected (a popup: MF_POPUP | MF_HILITE), wParam its popup handle
      "117 0 00000000",      // WM_INITMENUPOPUP of File at position 0
      "11F 101 00000080",    // Open
      "11F 102 00000081",    // Save, grayed
      "11F 104 00000080",    // Other
      "11F 0 0000FFFF",      // the closing select
      "111 104 00000000",    // WM_COMMAND
  };
  ASSERT_EQ(order.size(), expected.size());
  for (size_t i = 0; i < order.size(); ++i) {
    if (i == 1) continue;  // the popup handle is not fixed
    EXPECT_EQ(order[i], expected[i]) << i;
  }
  EXPECT_EQ(sent(kWmCommand).size(), 1u);
}

TEST_F(W16MenuTrackTest, MouseChoicesAndDismissals) {
  const W16Rect file = bar_items_[0];
  const W16Rect help = bar_items_[2];
  struct Case {
    const char* what;
    std::vector<InputEvent> input;
    std::vector<uint16_t> commands;
    bool open_at_end_of_clicks;  // the keys that follow go to the loop, not the window
  };
  const W16Rect open_item = popup_item(0, 0);
  const W16Rect save_item = popup_item(0, 1);
  const int32_t separator_y = popup_item(0, 2).top + 4;  // a separator row is 8 pixels high
  // Pressed on File, dragged over Open (highlighted) onto the separator below Save, released there;
  // F5, which the loop ignores, keeps the two moves from merging into one.
  const auto held = [](uint16_t kind, int32_t x, int32_t y, uint16_t buttons) {
    return input_mouse(kind, static_cast<int16_t>(x), static_cast<int16_t>(y), buttons);
  };
  const std::vector<InputEvent> drag_to_separator = concat(
      {{held(kInputMouseMove, mid_x(file), mid_y(file), 0), held(kInputLeftDown, mid_x(file), mid_y(file), 1),
        held(kInputMouseMove, mid_x(open_item), mid_y(open_item), 1)},
       key(kVkF5, 0x3F),
       {held(kInputMouseMove, mid_x(open_item), separator_y, 1),
        held(kInputLeftUp, mid_x(open_item), separator_y, 0)}});
  const std::vector<Case> cases = {
      {"a click on the open bar item closes", concat({click(mid_x(file), mid_y(file)), click(mid_x(file), mid_y(file))}),
       {}, false},
      {"a click outside closes without a command", concat({click(mid_x(file), mid_y(file)), click(300, 280)}), {}, false},
      {"a click on an item chooses it", concat({click(mid_x(file), mid_y(file)), click(mid_x(open_item), mid_y(open_item))}),
       {101}, false},
      {"a release on a grayed item keeps the menu",
       concat({click(mid_x(file), mid_y(file)), click(mid_x(save_item), mid_y(save_item)), key(kVkEsc, 1),
               key(kVkEsc, 1)}),
       {}, true},
      {"a plain bar item is chosen on release", click(mid_x(help), mid_y(help)), {300}, false},
      {"a release on a separator ends the menu without a command", drag_to_separator, {}, false},
  };
  for (const Case& c : cases) {
    present_.window_events.clear();
    clear_log();
    run(c.input);
    std::vector<uint16_t> commands;
    for (const LoggedMessage& m : sent(kWmCommand)) commands.push_back(m.wparam);
    EXPECT_EQ(commands, c.commands) << c.what;
    const std::vector<std::string> ev = menu_events();
    ASSERT_FALSE(ev.empty()) << c.what;
    EXPECT_EQ(ev.front(), "16 0 1") << c.what;
    EXPECT_EQ(ev.back(), "16 0 0") << c.what;
    if (c.open_at_end_of_clicks) {
      EXPECT_TRUE(sent(kWmKeyDown).empty()) << c.what << ": the loop took the keys";
    }
    EXPECT_EQ(w16_tracking_active(), 0) << c.what;
  }
}

TEST_F(W16MenuTrackTest, SystemMenuCloseCarriesThePointFromTheMouseOnly) {
  W16Rect box{};
  int32_t dialog_frame = 0;
  ASSERT_EQ(w16_system_box_rect(window_, &box, &dialog_frame), 1);
  // Alt+Space opens the system menu; C chooses Close: no point from the keyboard.
  run(concat({alt(key(' ', 0x39, ' ')), key('C', 0x2E, 'c')}));
  std::vector<LoggedMessage> commands = sent(kWmSysCommand);
  ASSERT_FALSE(commands.empty());
  EXPECT_EQ(commands.back().wparam, kScClose);
  EXPECT_EQ(commands.back().lparam, 0u);
}

TEST_F(W16MenuTrackTest, SnapshotWhileRunningAndZeroAfter) {
  W16MenuState seen{};
  int32_t answered = -1;
  int32_t ticks = 0;
  script(window_, [&](const LoggedMessage& m) -> std::optional<uint32_t> {
    if (m.msg == kWmTimer && ++ticks == 2) {
      answered = w16_menu_state(&seen);
      ReleaseCapture();  // losing the capture ends the loop
    }
    return std::nullopt;
  });
  run(alt(key('F', 0x21, 'f')));
  ASSERT_EQ(answered, 1);
  EXPECT_EQ(seen.owner, window_);
  EXPECT_EQ(seen.open_count, 1);
  EXPECT_EQ(seen.levels[0].selection, 1);
  EXPECT_EQ(seen.levels[0].level_rect.top, bar_.top);
  EXPECT_EQ(seen.levels[1].selection, 0);
  EXPECT_EQ(seen.levels[1].count, 4);
  EXPECT_EQ(seen.levels[1].selected_rect.top, seen.levels[1].level_rect.top + 1);
  EXPECT_EQ(seen.levels[2].menu, 0);
  W16MenuState after{};
  after.owner = 1;
  EXPECT_EQ(w16_menu_state(&after), 0);
  EXPECT_EQ(after.owner, 0);
  EXPECT_EQ(w16_tracking_active(), 0);
}

TEST_F(W16MenuTrackTest, APaintDuringTrackingSparesTheOpenPopup) {
  // The game paints its whole client black; the File popup hangs over that client.
  int32_t paints = 0;
  int32_t ticks = 0;
  int32_t tracking_at_check = -1;
  W16Rect popup{};
  std::vector<uint8_t> before, after;
  uint8_t outside_after = 5;
  const auto popup_pixels = [&] {
    std::vector<uint8_t> out;
    for (int32_t y = popup.top; y < popup.bottom; ++y) {
      const uint8_t* row = w16_screen_pixels() + y * w16_screen_width();
      out.insert(out.end(), row + popup.left, row + popup.right);
    }
    return out;
  };
  const W16Rect client = w16_window_record(window_)->client_rect;
  const int32_t outside_x = client.right - 5, outside_y = client.bottom - 5;  // far from the popup
  script(window_, [&](const LoggedMessage& m) -> std::optional<uint32_t> {
    if (m.msg == kWmPaint) {
      ++paints;
      const FarPtr ps = block(32);
      const FarPtr whole = block(8);
      w16_write_far_rect(whole, W16Rect{0, 0, 1000, 1000});
      const uint16_t dc = BeginPaint(window_, ps);
      FillRect(dc, whole, w16_stock_handle(kW16BlackBrush));
      EndPaint(window_, ps);
      return 0;
    }
    if (m.msg != kWmTimer) return std::nullopt;
    ++ticks;
    if (ticks == 2) {
      W16MenuState state{};
      if (w16_menu_state(&state) == 1 && state.open_count == 1) popup = state.levels[1].level_rect;
      before = popup_pixels();
      w16_screen_pixels()[outside_y * w16_screen_width() + outside_x] = 5;
      paints = 0;
      InvalidateRect(window_, 0, 1);
    } else if (ticks == 4) {
      W16MenuState state{};
      tracking_at_check = w16_menu_state(&state);
      after = popup_pixels();
      outside_after = w16_screen_pixels()[outside_y * w16_screen_width() + outside_x];
      ReleaseCapture();
    }
    return std::nullopt;
  });
  run(alt(key('F', 0x21, 'f')));
  ASSERT_GT(popup.right, popup.left) << "the popup never opened";
  ASSERT_LT(popup.top, client.bottom);
  EXPECT_EQ(tracking_at_check, 1);
  EXPECT_GE(paints, 1) << "the paint was not served inside the loop";
  EXPECT_NE(outside_after, 5) << "the paint drew nothing";
  EXPECT_TRUE(before == after) << "the paint drew over the open popup";
}

// ---- popups, driven on a loop record of their own

namespace {

class W16PopupTest : public W16MenuTrackTest {
 protected:
  void SetUp() override {
    W16MenuTrackTest::SetUp();
    // Plain [Short 1, A much longer text 2], Keys [&Go\tCtrl+G 3, Stop\tF12 4], Nest [&Sub [Leaf 5]].
    menu_ = load({{0, 0, "Plain", {{0, 1, "Short"}, {0, 2, "A much longer text"}}},
                  {0, 0, "Keys", {{0, 3, "&Go\tCtrl+G"}, {0, 4, "Stop\tF12"}}},
                  {0, 0, "Nest", {{0, 0, "&Sub", {{0, 5, "Leaf"}}}, {0, 6, "Six"}}}});
    ASSERT_NE(menu_, 0);
    track_ = std::make_unique<W16MenuTrack>();
    std::memset(track_.get(), 0, sizeof(W16MenuTrack));
    track_->owner = window_;
    for (W16MenuTrackLevel& l : track_->levels) l.selection = -1;
    track_->levels[0].menu = menu_;
    track_->levels[0].count = 3;
  }
  void TearDown() override {
    while (track_->open > 0) w16_menu_close_popup(track_.get());
    W16MenuTrackTest::TearDown();
  }
  // Places bar item b at the rectangle and opens its popup.
  const W16MenuTrackLevel& open_bar(int32_t b, const W16Rect& item, const W16Rect& bar) {
    track_->bar = bar;
    track_->levels[0].items[b] = item;
    track_->levels[0].selection = b;
    w16_menu_open_popup(track_.get(), 0);
    return track_->levels[track_->open];
  }
  static int32_t text_width(const char* text) {
    return w16_text_width(w16_frame_font(), reinterpret_cast<const uint8_t*>(text), static_cast<int32_t>(std::strlen(text)));
  }
  static std::vector<uint8_t> screen() {
    const uint8_t* p = w16_screen_pixels();
    return std::vector<uint8_t>(p, p + w16_screen_width() * w16_screen_height());
  }
  static std::vector<uint32_t> tags() {
    const uint32_t* p = w16_screen_tags();
    return p != nullptr ? std::vector<uint32_t>(p, p + w16_screen_width() * w16_screen_height()) : std::vector<uint32_t>{};
  }

  uint16_t menu_ = 0;
  std::unique_ptr<W16MenuTrack> track_;
};

}  // namespace

TEST_F(W16PopupTest, WidthsAndPlacesAtTheScreenEdges) {
  const int32_t h = w16_font_height(w16_frame_font()) + 2;
  const W16MenuTrackLevel& plain = open_bar(0, w16_make_rect(10, 0, 50, 20), w16_make_rect(0, 0, 640, 20));
  EXPECT_EQ(plain.rect.right - plain.rect.left, text_width("A much longer text") + 34);
  EXPECT_EQ(plain.rect.bottom - plain.rect.top, 2 + 2 * h);
  EXPECT_EQ(plain.rect.left, 10);
  EXPECT_EQ(plain.rect.top, 19) << "one pixel over the bar's bottom";
  EXPECT_EQ(plain.items[1].top, plain.rect.top + 1 + h);
  EXPECT_EQ(w16_menu_overlays.count, 3);
  w16_menu_close_popup(track_.get());
  EXPECT_EQ(w16_menu_overlays.count, 0);

  const W16MenuTrackLevel& keys = open_bar(1, w16_make_rect(620, 0, 640, 20), w16_make_rect(0, 0, 640, 20));
  const int32_t width = text_width("Stop") + 34 + text_width("Ctrl+G") + 16;
  EXPECT_EQ(keys.rect.right - keys.rect.left, width);
  EXPECT_EQ(keys.rect.right, 640 - 2) << "kept two pixels inside the right edge";
  w16_menu_close_popup(track_.get());

  const W16MenuTrackLevel& low = open_bar(0, w16_make_rect(10, 460, 50, 478), w16_make_rect(0, 460, 640, 478));
  EXPECT_EQ(low.rect.bottom, 480 - 2) << "moved up";

  w16_menu_close_popup(track_.get());
  const W16MenuTrackLevel& nest = open_bar(2, w16_make_rect(600, 0, 630, 20), w16_make_rect(0, 0, 640, 20));
  const W16Rect first = nest.rect;
  track_->levels[1].selection = 0;
  w16_menu_open_popup(track_.get(), 1);
  ASSERT_EQ(track_->open, 2);
  const W16MenuTrackLevel& sub = track_->levels[2];
  EXPECT_EQ(sub.rect.right, first.left) << "no room on the right: opened to the left of its parent";
  EXPECT_EQ(sub.rect.top, first.top + 1 - 1);
  EXPECT_EQ(sub.selection, 0);
  EXPECT_EQ(w16_menu_overlays.count, 6);
}

TEST_F(W16PopupTest, ClosingRestoresEachLevelsScreenAndRedrawsTheOneBelow) {
  w16_set_chrome_tagging(1);
  const std::vector<uint8_t> before = screen();
  const std::vector<uint32_t> tags_before = tags();
  open_bar(2, w16_make_rect(560, 0, 600, 20), w16_make_rect(0, 0, 640, 20));
  track_->levels[1].selection = 0;
  w16_menu_redraw_item(track_.get(), 1, 0);
  const std::vector<uint8_t> first = screen();
  const std::vector<uint32_t> tags_first = tags();
  EXPECT_NE(first, before);
  w16_menu_open_popup(track_.get(), 0);
  ASSERT_EQ(track_->open, 2);
  // Level 2 covers level 1's left edge: the restore and the redraw give level 1 back whole.
  W16Rect cut{};
  ASSERT_TRUE(w16_intersect_rect(&cut, track_->levels[2].rect, w16_make_rect(track_->levels[1].rect.left - 2, 0,
                                                                               640, 480)));
  w16_menu_close_popup(track_.get());
  EXPECT_EQ(screen(), first);
  EXPECT_EQ(tags(), tags_first);
  w16_menu_close_popup(track_.get());
  EXPECT_EQ(screen(), before);
  // The tag plane is made at the first tagged drawing: before it, every pixel was untagged.
  EXPECT_EQ(tags(), tags_before.empty() ? std::vector<uint32_t>(tags().size(), 0) : tags_before);
  w16_set_chrome_tagging(0);
}

TEST_F(W16PopupTest, ARestoreAfterTheScreenShrankStaysInsideIt) {
  open_bar(0, w16_make_rect(560, 440, 600, 460), w16_make_rect(0, 440, 640, 460));
  ASSERT_EQ(track_->open, 1);
  w16_resize_screen(320, 240, 0);
  uint8_t* store = w16_screen_pixels();
  const size_t used = 320 * 240;
  const size_t room = static_cast<size_t>(kW16ScreenMaxWidth) * kW16ScreenMaxHeight;
  std::memset(store + used, 0x5A, room - used);
  w16_menu_close_popup(track_.get());
  EXPECT_EQ(std::count(store + used, store + room, 0x5A), static_cast<std::ptrdiff_t>(room - used));
}

// ---- the native branch: the host's menu loop stands in as a hook that runs the keep-alive step

namespace {

struct NativeScript {
  int32_t calls = 0;
  int32_t mouse = -1;
  uint16_t key = 0;
  uint16_t answer = 0;
  bool quit_inside = false;
  std::vector<int32_t> steps;
};
NativeScript& native() {
  static NativeScript s;
  return s;
}

uint16_t native_loop(int32_t mouse, uint16_t key) {
  NativeScript& s = native();
  ++s.calls;
  s.mouse = mouse;
  s.key = key;
  s.steps.push_back(w16_menu_loop_step());
  if (!s.quit_inside) return s.answer;
  // Time passes inside the host's menu (each empty step costs a millisecond) while the mouse moves.
  HostInputDouble::current()->ring.push_back(input_mouse(kInputMouseMove, 50, 50));
  for (int32_t i = 0; i < 200 && s.steps.back() == 1; ++i) s.steps.push_back(w16_menu_loop_step());
  PostQuitMessage(3);
  s.steps.push_back(w16_menu_loop_step());
  return s.answer;
}

class W16NativeMenuTest : public W16MenuTrackTest {
 protected:
  void SetUp() override {
    W16MenuTrackTest::SetUp();
    native() = NativeScript{};
    w16_host_hooks.native_menu_loop = native_loop;
    w16_request_native_menus(1);
    w16_apply_native_menus();
    ASSERT_EQ(w16_native_menus_active(), 1);
  }
  void TearDown() override {
    w16_host_hooks = W16HostHooks{};
    W16MenuTrackTest::TearDown();
  }
};

}  // namespace

TEST_F(W16NativeMenuTest, AltSpaceStaysWithTheDrawnSystemMenu) {
  run(concat({alt(key(' ', 0x39, ' ')), key(kVkEsc, 1), key(kVkEsc, 1)}));
  EXPECT_EQ(native().calls, 0);
  EXPECT_FALSE(menu_events().empty());
  run(alt(key('F', 0x21, 'f')));
  EXPECT_EQ(native().calls, 1);
  EXPECT_EQ(native().mouse, 0);
  EXPECT_EQ(native().key, 'f');
  EXPECT_EQ(w16_tracking_active(), 0);
}

TEST_F(W16NativeMenuTest, TheChosenCommandIsPostedOnlyWhileStillEnabled) {
  native().answer = 101;
  run(alt());
  ASSERT_EQ(sent(kWmCommand).size(), 1u);
  EXPECT_EQ(sent(kWmCommand)[0].wparam, 101);
  EXPECT_EQ(sent(kWmInitMenuPopup).size(), 0u) << "the host's loop sends no popup messages";

  clear_log();
  script(window_, [this](const LoggedMessage& m) -> std::optional<uint32_t> {
    if (m.msg == kWmInitMenu) EnableMenuItem(GetMenu(window_), 101, kW16MfGrayed);
    return std::nullopt;
  });
  run(alt());
  EXPECT_EQ(native().calls, 2);
  EXPECT_TRUE(sent(kWmCommand).empty());
  EXPECT_EQ(sent(kWmMenuSelect).size(), 1u);
}

TEST_F(W16NativeMenuTest, KeepAliveStepServesTimersAndHandsQuitBack) {
  native().quit_inside = true;
  run(alt());
  ASSERT_GE(native().steps.size(), 40u) << native().steps.size() << " " << native().steps[1];
  EXPECT_EQ(native().steps.front(), 1);
  EXPECT_EQ(native().steps.back(), 0) << "WM_QUIT closes the host's menu";
  EXPECT_FALSE(sent(kWmTimer).empty()) << "the game's timer fired inside the host's menu";
  EXPECT_TRUE(sent(kWmMouseMove).empty());
  const FarPtr msg = block(18);
  ASSERT_EQ(PeekMessage(msg, 0, 0, 0, 1), 1);
  EXPECT_EQ(vm_read16(vm_far_add(msg, 2)), kWmQuit) << "posted again for the game's loop";
  EXPECT_EQ(vm_read16(vm_far_add(msg, 4)), 3);
  EXPECT_EQ(w16_menu_loop_step(), 0) << "no host menu open";
}
