// The application set-up: the window classes with and without a previous instance, the metrics and
// brushes; the cursor cache; the menu groups in the map window's menu; placing a window port on the
// desktop; and the checkpoints that are nothing but frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/shell/shell_setup.h"
#include "gr_fixture.h"
#include "support/game_rules.h"
#include "support/ne_current_module.h"
#include "support/ne_user_resources.h"
#include "support/ne_writer.h"
#include "w16/user/w16_cursor.h"
#include "w16/user/w16_menu.h"

namespace {

constexpr uint16_t kSetupInstance = 0x1422;
constexpr uint16_t kRtMenu = 4;
constexpr FarPtr kWdwMapProc = 0x12080054, kWdwSmMapProc = 0x12100000, kWdwStatusProc = 0x12180000,
                 kQorDialogProc = 0x10981838;

// The map window's menu: every group with a command just outside it at each end.
std::vector<NeMenuItem> game_menu() {
  struct Range {
    uint16_t first, last;
    uint16_t flags;
  };
  const Range ranges[] = {{100, 116, 0}, {200, 209, 0}, {300, 317, 0}, {400, 407, 0},
                          {500, 507, 0}, {600, 607, 0}, {700, 710, 0}, {800, 804, kW16MfGrayed}};
  std::vector<NeMenuItem> bar;
  for (const Range& r : ranges) {
    std::vector<NeMenuItem> items;
    for (uint16_t id = r.first; id <= r.last; ++id) items.emplace_back(r.flags, id, "Item " + std::to_string(id));
    bar.emplace_back(kW16MfPopup, 0, "Group " + std::to_string(r.first), items);
  }
  return bar;
}

NePicture cursor_picture() {
  NePicture p;
  p.bits = 1;
  p.palette = {0x000000, 0xFFFFFF};
  return p;
}

class ShellSetupTest : public GrTest {
 protected:
  void SetUp() override {
    GrTest::SetUp();
    gg_set_word(gg::g_hInstance, kSetupInstance);
    for (uint32_t i = 0; i < gg::g_cursorCache.count; ++i) gg_write16(gg::g_cursorCache, i, 0);
    use_module({129, 130});
  }

  // The game's program as the current module: its icon and menu 128 and these cursors.
  static void use_module(const std::vector<uint16_t>& cursors) {
    NeWriter writer;
    ne_add_icon(writer, 128, 1, {NePicture{}});
    writer.add_resource(NeWriterId::of(kRtMenu), NeWriterId::of(128), ne_menu_resource(game_menu()));
    for (const uint16_t id : cursors) ne_add_cursor(writer, id, static_cast<uint16_t>(id + 100), 0, 0, cursor_picture());
    make_current_module(writer);
  }

  uint32_t init(uint16_t previous) {
    return call_(InitApplication, VM_FN(InitApplication), w(kSetupInstance), w(previous));
  }
  void set_cursor(uint16_t id) { call_(SetGameCursor, VM_FN(SetGameCursor), w(id)); }

  // The game's classes the window manager holds, by name.
  static std::vector<const W16Class*> game_classes() {
    std::vector<const W16Class*> out;
    for (int32_t i = 0; i < 256; ++i) {
      const W16Class* c = w16_class(i);
      if (c != nullptr && c->kind == kW16ClassGame) out.push_back(c);
    }
    return out;
  }

  // A window of the class, its port word 0 at the given scratch place.
  static FarPtr window_port(uint16_t offset, const char* class_name, int16_t x, int16_t y, int16_t width,
                            int16_t height) {
    const FarPtr name = scratch(0xC100);
    vm_write_bytes(name, class_name, static_cast<uint32_t>(std::string(class_name).size() + 1));
    const uint16_t window = CreateWindow(name, 0, kWsPopup, x, y, width, height, 0, 0, kSetupInstance, 0);
    EXPECT_NE(window, 0) << class_name;
    const FarPtr port = scratch(offset);
    for (uint32_t i = 0; i < 24; i += 2) vm_write16(vm_far_add(port, i), 0);
    vm_write16(port, window);
    return port;
  }
  static std::vector<int16_t> window_rect(FarPtr port) {
    const FarPtr r = scratch(0xC180);
    GetWindowRect(static_cast<uint16_t>(vm_read16(port)), r);
    return rect(r);
  }
};

TEST_F(ShellSetupTest, APreviousInstanceLeavesOutOnlyTheMainClass) {
  struct Expected {
    const char* name;
    uint16_t style;
    FarPtr proc;
    uint16_t window_extra;
    bool icon;
    bool background;
    uint32_t menu;
  };
  const Expected main_class{GameRules::kMainWndClass, 0x002B, kWdwMapProc, 0, true, true, 128};
  const std::vector<Expected> others = {{GameRules::kWdwSmMapClass, 0x0028, kWdwSmMapProc, 0, false, true, 0},
                                        {GameRules::kWdwStatusClass, 0x002B, kWdwStatusProc, 0, false, true, 0},
                                        {GameRules::kQorDialogClass, 0x0028, kQorDialogProc, 30, false, false, 0},
                                        // The control classes, registered by RegisterRandomControlClasses.
                                        {GameRules::kRadioClass, 0x000B, 0x105806AB, 20, false, false, 0},
                                        {GameRules::kStaticClass, 0x0003, 0x1058081A, 20, false, false, 0},
                                        {GameRules::kUserClass, 0x0003, 0x10580921, 20, false, false, 0},
                                        {GameRules::kRegionClass, 0x0003, 0x105809F6, 20, false, false, 0}};
  for (const uint16_t previous : {uint16_t{0}, kSetupInstance}) {
    SCOPED_TRACE(previous);
    w16_register_standard_classes();
    EXPECT_EQ(init(previous), 0u);
    std::vector<Expected> expected = others;
    if (previous == 0) expected.insert(expected.begin(), main_class);
    const std::vector<const W16Class*> classes = game_classes();
    ASSERT_EQ(classes.size(), expected.size());
    for (size_t i = 0; i < classes.size(); ++i) {
      const W16Class& c = *classes[i];
      const Expected& e = expected[i];
      EXPECT_STREQ(c.name, e.name);
      EXPECT_EQ(c.style, e.style) << e.name;
      EXPECT_EQ(c.window_proc, e.proc) << e.name;
      EXPECT_EQ(c.window_extra, e.window_extra) << e.name;
      EXPECT_EQ(c.class_extra, 0) << e.name;
      EXPECT_EQ(c.instance, kSetupInstance) << e.name;
      EXPECT_EQ(c.icon != 0, e.icon) << e.name;
      EXPECT_EQ(c.cursor, 0) << e.name;
      EXPECT_EQ(c.background, e.background ? GetStockObject(4) : 0) << e.name;
      EXPECT_EQ(c.menu_name, e.menu) << e.name;
    }
  }
}

TEST_F(ShellSetupTest, TheClassesWindowsAnswerThroughTheirProcedures) {
  init(0);
  for (const char* name : {GameRules::kMainWndClass, GameRules::kWdwSmMapClass, GameRules::kWdwStatusClass,
                           GameRules::kQorDialogClass}) {
    const FarPtr port = window_port(0xC200, name, 10, 10, 120, 80);
    const auto window = static_cast<uint16_t>(vm_read16(port));
    const FarPtr text = scratch(0xC140);
    vm_write_bytes(text, "Title", 6);
    SendMessage(window, kWmSetText, 0, text);
    char back[16] = {};
    GetWindowText(window, scratch(0xC150), sizeof back);
    vm_read_string(scratch(0xC150), back, sizeof back);
    EXPECT_STREQ(back, "Title") << name << ": the default procedure kept the text";
  }
  EXPECT_NE(std::count(map_standin_notes.map_proc_messages.begin(), map_standin_notes.map_proc_messages.end(),
                       kWmSetText),
            0)
      << "the main class's row reaches the map window's procedure";
}

TEST_F(ShellSetupTest, BrushesMetricsAndTheMessageTimer) {
  struct Metric {
    const GameGlobal* global;
    int16_t index;
    int16_t factor;
  };
  const Metric metrics[] = {{&gg::g_twiceMenuHeight, 15, 2}, {&gg::g_cursorHeight, 14, 1}, {&gg::g_cxFrame, 32, 1},
                            {&gg::g_cyFrame, 33, 1},         {&gg::g_captionHeight, 4, 1}, {&gg::g_dlgFrameWidth, 7, 1},
                            {&gg::g_dlgFrameHeight, 8, 1}};
  for (const Metric& m : metrics) gg_set_word(*m.global, 0xBEEF);
  gg_set_word(gg::g_soundEnabled, 1);
  gg_set_word(gg::g_monochromeMode, 1);
  gg_set_word(gg::g_messageTimerId, 0);

  init(0);
  for (const Metric& m : metrics)
    EXPECT_EQ(static_cast<int16_t>(gg_word(*m.global)), m.factor * GetSystemMetrics(m.index)) << m.global->name;
  const uint32_t units = GetDialogBaseUnits();
  EXPECT_EQ(gg_word(gg::g_dialogBaseUnitX), units & 0xFFFFu);
  EXPECT_EQ(gg_word(gg::g_dialogBaseUnitY), units >> 16);
  EXPECT_EQ(gg_word(gg::g_soundEnabled), 0);
  EXPECT_EQ(gg_word(gg::g_monochromeMode), 0);

  const std::pair<const GameGlobal*, uint32_t> brushes[] = {
      {&gg::g_hGrayBrush, 0xC0C0C0}, {&gg::g_hWhiteBrush, 0xFFFFFF}, {&gg::g_hBlackBrush, 0x000000}};
  for (const auto& [global, colour] : brushes) {
    const W16GdiObject* o = w16_gdi_object(gg_word(*global));
    ASSERT_NE(o, nullptr) << global->name;
    EXPECT_EQ(o->stock, 0) << global->name;
    EXPECT_EQ(o->brush.colour, colour) << global->name;
  }
  EXPECT_EQ(gg_word(gg::g_hEraseBrush), gg_word(gg::g_hBlackBrush));

  // A timer of window 0 without procedure, every 16 ms.
  const W16Timer* timer = w16_find_timer(0, gg_word(gg::g_messageTimerId));
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->procedure, 0u);
  EXPECT_EQ(timer->period_ticks, w16_ms_to_ticks(16));
}

TEST_F(ShellSetupTest, ACursorIsLoadedOnceAndSetEachTime) {
  set_cursor(129);
  const uint16_t arrow = gg_read16(gg::g_cursorCache, 1);
  ASSERT_NE(arrow, 0);
  EXPECT_EQ(w16_cursor_handle(), arrow);
  EXPECT_EQ(call_.trace(), (std::vector<std::string>{"SetGameCursor>"})) << "the probes see the entry";

  // The window manager forgets its cursors; the game's cache does not ask again, and sets.
  w16_cursor_reset();
  set_cursor(129);
  EXPECT_EQ(w16_cursor_handle(), arrow);
  int32_t loaded = -1;
  w16_cursor_table(&loaded);
  EXPECT_EQ(loaded, 0) << "no second load";

  set_cursor(130);
  EXPECT_NE(gg_read16(gg::g_cursorCache, 2), 0);
  EXPECT_NE(gg_read16(gg::g_cursorCache, 2), arrow);
  EXPECT_EQ(w16_cursor_handle(), gg_read16(gg::g_cursorCache, 2));
}

TEST_F(ShellSetupTest, AMissingCursorLeavesTheCursorAndIsAskedForAgain) {
  set_cursor(129);
  const uint16_t shown = w16_cursor_handle();
  set_cursor(140);
  EXPECT_EQ(gg_read16(gg::g_cursorCache, 12), 0);
  EXPECT_EQ(w16_cursor_handle(), shown);

  use_module({129, 140});
  set_cursor(140);
  EXPECT_NE(gg_read16(gg::g_cursorCache, 12), 0);
  EXPECT_EQ(w16_cursor_handle(), gg_read16(gg::g_cursorCache, 12));
}

TEST_F(ShellSetupTest, CursorZeroOnlyAsksForTheArrow) {
  set_cursor(129);
  const uint16_t shown = w16_cursor_handle();
  set_cursor(0);
  EXPECT_EQ(w16_cursor_handle(), shown);
  int32_t count = 0;
  const W16CursorEntry* table = w16_cursor_table(&count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(table[1].instance, 0);
  EXPECT_EQ(table[1].id, 0x7F00);
  for (uint32_t i = 0; i < gg::g_cursorCache.count; ++i)
    EXPECT_EQ(gg_read16(gg::g_cursorCache, i), i == 1 ? shown : 0) << i;
}

TEST_F(ShellSetupTest, AMenuGroupIsEnabledOrGrayedAsAWhole) {
  init(0);
  const FarPtr map = window_port(0xC200, GameRules::kMainWndClass, 0, 0, 300, 200);
  vm_write16(gg_addr(gg::g_mapWindowPort), static_cast<uint16_t>(vm_read16(map)));
  const uint16_t menu = GetMenu(static_cast<uint16_t>(vm_read16(map)));
  ASSERT_NE(menu, 0) << "the class's menu 128";
  auto grayed = [&] {
    std::set<uint16_t> out;
    for (uint16_t id = 100; id <= 804; ++id)
      if (const int32_t state = w16_menu_command_state(menu, id); state > 0) out.insert(id);
    return out;
  };
  auto range = [](uint16_t first, uint16_t last) {
    std::set<uint16_t> out;
    for (uint16_t id = first; id <= last; ++id) out.insert(id);
    return out;
  };
  auto both = [](std::set<uint16_t> a, const std::set<uint16_t>& b) {
    a.insert(b.begin(), b.end());
    return a;
  };
  struct Case {
    uint16_t group, enable;
    std::set<uint16_t> grayed;
  };
  const Case cases[] = {
      {301, 0, both(range(301, 316), range(800, 804))},
      {801, 1, both(range(301, 316), {800, 804})},
      {801, 0x0100, both(range(301, 316), range(800, 804))},  // only the low byte counts
      {101, 0, both(both(range(101, 115), range(301, 316)), range(800, 804))},
      {101, 1, both(range(301, 316), range(800, 804))},
      {701, 0, both(both(range(301, 316), range(701, 709)), range(800, 804))},
  };
  for (const Case& c : cases) {
    call_(EnableMenuGroup, VM_FN(EnableMenuGroup), w(c.group), w(c.enable));
    EXPECT_EQ(grayed(), c.grayed) << c.group << ", " << c.enable;
  }
}

TEST_F(ShellSetupTest, MovingAPortCentresOnAZeroAxisAndMayReachPastTheDesktop) {
  init(0);
  const std::vector<int16_t> desktop = [] {
    const FarPtr r = scratch(0xC1C0);
    GetWindowRect(GetDesktopWindow(), r);
    return rect(r);
  }();
  ASSERT_EQ(desktop, (std::vector<int16_t>{0, 0, 640, 480}));
  struct Case {
    uint16_t x, y;
    std::vector<int16_t> placed;
  };
  // A window of 201 x 101: centring halves 439 and 379 with the remainder dropped.
  const Case cases[] = {
      {0, 40, {219, 40, 420, 141}},
      {10, 0, {10, 189, 211, 290}},
      {10, 20, {10, 20, 211, 121}},
      {500, 420, {500, 420, 701, 521}},  // past the desktop's right and bottom
      {0, 0, {219, 189, 420, 290}},
  };
  const FarPtr port = window_port(0xC200, GameRules::kWdwStatusClass, 5, 5, 201, 101);
  for (const Case& c : cases) {
    call_(MoveWindowPortTo, VM_FN(MoveWindowPortTo), Dword{port}, w(c.x), w(c.y));
    EXPECT_EQ(window_rect(port), c.placed) << c.x << ", " << c.y;
    EXPECT_EQ(rect(vm_far_add(port, 10)), c.placed) << c.x << ", " << c.y << ": the port follows";
  }
}

TEST_F(ShellSetupTest, CentringAPortUpdatesItsRectangle) {
  init(0);
  struct Case {
    int16_t width, height;
    std::vector<int16_t> placed;
  };
  const Case cases[] = {
      {201, 101, {219, 189, 420, 290}},
      {1001, 20, {-181, 230, 820, 250}},  // wider than the desktop: the halving rounds down
  };
  for (const Case& c : cases) {
    const FarPtr port = window_port(0xC200, GameRules::kWdwSmMapClass, 7, 9, c.width, c.height);
    call_(CenterWindowPortOnScreen, VM_FN(CenterWindowPortOnScreen), Dword{port});
    EXPECT_EQ(window_rect(port), c.placed) << c.width;
    EXPECT_EQ(rect(vm_far_add(port, 10)), c.placed) << c.width;
  }
}

TEST_F(ShellSetupTest, CheckpointsAreFramesWithTheirStatements) {
  std::vector<uint32_t> marks;
  static std::vector<uint32_t>* s_marks = nullptr;
  s_marks = &marks;
  vm_set_statement_callback([](uint32_t statement) { s_marks->push_back(statement); });
  struct Case {
    const char* name;
    std::function<void()> call;
    std::vector<uint32_t> statements;
  };
  const Case cases[] = {
      {"DebugCheckpointBegin_016A", [&] { call_(DebugCheckpointBegin_016A, VM_FN(DebugCheckpointBegin_016A)); }, {}},
      {"DebugCheckpointEnd_0178",
       [&] { call_(DebugCheckpointEnd_0178, VM_FN(DebugCheckpointEnd_0178), w(1), w(2), w(3)); },
       {0x10980178}},
      {"DebugCheckpointBegin_0186", [&] { call_(DebugCheckpointBegin_0186, VM_FN(DebugCheckpointBegin_0186)); }, {}},
      {"DebugCheckpointEnd_0194",
       [&] { call_(DebugCheckpointEnd_0194, VM_FN(DebugCheckpointEnd_0194), w(1), w(2), w(3), w(4)); },
       {0x10980194}},
      {"DebugTraceLabel_01A2", [&] { call_(DebugTraceLabel_01A2, VM_FN(DebugTraceLabel_01A2), w(0x10), w(0x1420)); },
       {0x109801A2}},
      {"UpdateActiveAnimation", [&] { call_(UpdateActiveAnimation, VM_FN(UpdateActiveAnimation)); }, {0x10980157}},
  };
  for (const Case& c : cases) {
    marks.clear();
    const uint64_t steps = vm_step_count;
    const uint32_t mark = vm_trace_mark;
    c.call();
    EXPECT_EQ(marks, c.statements) << c.name;
    EXPECT_EQ(vm_step_count - steps, c.statements.size()) << c.name;
    EXPECT_EQ(vm_trace_mark, mark) << c.name << ": the caller's mark comes back";
  }
  vm_set_statement_callback(nullptr);
  EXPECT_EQ(call_.trace(), (std::vector<std::string>{"UpdateActiveAnimation>", "StepActiveSequence>", "StepActiveSequence<"}))
      << "the probes see the step and the sequence step it makes";
}

}  // namespace
