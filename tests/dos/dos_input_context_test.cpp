// The input context on scripted screen modules: which screen decides when several show, the core
// states the title and setup screens give, the point and release queries, and the core list point.
#include <gtest/gtest.h>

#include <cstring>

#include "dos/core/draw/dos_menu.h"
#include "dos/core/input/dos_input_context.h"
#include "dos/core/input/dos_input_rules.h"
#include "dos/play/dos_title.h"
#include "dos_engine_fixture.h"
#include "host/host_input.h"
#include "support/dos_modules_double.h"

namespace {


class DosInputContextTest : public ::testing::Test {
 protected:
  DosInputContext build(int32_t space = 1) {
    DosInputContext c;
    std::memset(&c, 0x5A, sizeof c);
    dos_input_context(engine, space, 1000, &c);
    return c;
  }
  DosTestEngine engine{0};
  DosModulesDouble modules{engine};
  DosModuleAnswers& a = modules.answers();
};

TEST_F(DosInputContextTest, NothingShowingGivesNoneOrPass) {
  DosInputContext c = build(1);
  EXPECT_EQ(c.kind, CTX_NONE);
  EXPECT_EQ(c.core_state, CORE_WAIT);
  EXPECT_EQ(c.menu, nullptr);
  EXPECT_EQ(c.space, 1);
  EXPECT_EQ(c.item_map, nullptr);
  c = build(2);
  EXPECT_EQ(c.kind, CTX_PASS);
  EXPECT_EQ(c.core_state, CORE_WAIT);
  EXPECT_EQ(c.space, 2);
  EXPECT_EQ(build(0).space, 1) << "any space but 2 is the replica screen";
}

TEST_F(DosInputContextTest, TheIntroComesBeforeEveryOtherScreen) {
  modules.box(0x55, 1, 1, dos_test_menu(3, 0));
  dos_test_lexo_index(engine, 0x77);
  a.dialog_type[1] = 1;
  engine->news.state.state = kDosNewsPaper;
  engine->news.state.window = 0x44;
  modules.title().state = 1;
  // The intro player's steps: the two credit scrolls, the logo, the dissolve, the title.
  const struct {
    uint16_t step;
    uint64_t kind;
  } cases[] = {{1, CTX_INTRO_PAN}, {2, CTX_INTRO_PAN}, {3, CTX_INTRO}, {6, CTX_INTRO_DISSOLVE}, {7, CTX_INTRO}};
  for (const auto& k : cases) {
    modules.intro_at_step(k.step);
    const DosInputContext c = build();
    EXPECT_EQ(c.kind, k.kind) << k.step;
    EXPECT_EQ(c.core_state, CORE_INTRO) << "title state 1";
  }
  DosSequencePlayer& intro = modules.intro_at_step(1);
  intro.key_count = 1;
  EXPECT_EQ(build().kind, CTX_INTRO) << "a queued key ends the pan";
  intro.key_count = 0;
  modules.title_module().intro_active = 0;
  EXPECT_EQ(build().kind, CTX_LEXO) << "the intro replica down: the game's own intro takes the keys";
  modules.intro_at_step(1).state = 0;
  EXPECT_EQ(build().kind, CTX_LEXO) << "an intro player that has stopped";
}

TEST_F(DosInputContextTest, ALayerOneDialogWinsOverTheNewspaperABoxAndLaterScreens) {
  DosMenu box = dos_test_menu(3, 0);
  // The list dialog's box on the host frame, the menu box in front on the DOS screen.
  DosMenu* list = &modules.box(0x66, 3, 2, dos_test_menu(5, 1)).menu;
  modules.box(0x55, 1, 1, box);
  engine->news.state.state = kDosNewsPaper;  // a newspaper in the replica screen
  engine->news.state.window = 0x44;
  modules.city_showing();
  modules.title_menu_state(1);
  modules.title_menu(&box);
  struct Case {
    uint8_t type;
    uint64_t kind;
    DosMenu* menu;
  };
  const Case cases[] = {{1, CTX_LIST, list}, {4, CTX_LIST, nullptr}, {3, CTX_TEXT, nullptr}, {6, CTX_NOTE, nullptr}};
  for (const Case& k : cases) {
    a.dialog_type[1] = k.type;
    a.dialog_window[1] = 0x66;
    a.dialog_ready[1] = 1;
    const DosInputContext c = build();
    EXPECT_EQ(c.kind, k.kind) << int{k.type};
    EXPECT_EQ(c.menu, k.menu) << int{k.type};
    EXPECT_EQ(c.window, 0x66) << int{k.type};
    EXPECT_EQ(c.core_state, CORE_READY) << int{k.type};
  }
  a.dialog_ready[1] = 0;
  EXPECT_EQ(build().core_state, CORE_WAIT);
  a.dialog_type[1] = 0;
  DosInputContext c = build();
  EXPECT_EQ(c.kind, CTX_WAIT);
  EXPECT_EQ(c.target_window, 0x44);
  engine->news.state.state = kDosNewsOff;
  c = build();
  EXPECT_EQ(c.kind, CTX_MENU);
  EXPECT_EQ(c.window, 0x55);
  EXPECT_EQ(c.core_state, CORE_WAIT);
  modules.title() = dos_title_in_menu(0, 3, 0, 0x55);
  EXPECT_EQ(build().core_state, CORE_READY) << "the core's menu ready on the box's window";
  engine->descriptions.advisor.state = 1;
  engine->descriptions.advisor.window = 0x55;
  EXPECT_EQ(build().core_state, CORE_BAR_TRACKING);
}

TEST_F(DosInputContextTest, InTheOverlayAnOpenCoreMenuWinsOverADialogAndADialogOverABox) {
  // The drop-down first, so that the dialog box on the host frame is the newer.
  const DosMenu& drop = modules.box(0xFF12, 4, 2, dos_test_menu(6, 2)).menu;
  modules.core().menu_bar_open = 1;
  a.dialog_type[2] = 2;
  a.dialog_window[2] = 0x70;
  DosBoxRecord& record = modules.box(0x80, 1, 2, dos_test_menu(2, 0));
  modules.box(0x81, 1, 1, dos_test_menu(4, 0));  // newer, but on the DOS screen
  DosInputContext c = build(2);
  EXPECT_EQ(c.kind, CTX_MENUBAR);
  EXPECT_EQ(c.menu, &drop);
  EXPECT_EQ(c.window, 0xFF12) << "the drop-down's key";
  modules.core().menu_bar_open = 0;
  c = build(2);
  EXPECT_EQ(c.kind, CTX_LIST);
  EXPECT_EQ(c.window, 0x70);
  a.dialog_type[2] = 0;
  c = build(2);
  EXPECT_EQ(c.kind, CTX_MENU);
  EXPECT_EQ(c.menu, &record.menu);
  EXPECT_EQ(c.window, 0x80);
  record.content.kind = 2;
  EXPECT_EQ(build(2).kind, CTX_MSGBOX);
  record.content.kind = 3;
  EXPECT_EQ(build(2).kind, CTX_PASS) << "a box of another kind";
  record.in_use = 0;
  modules.bar(0x90, 0, 0, 640, 20);
  EXPECT_EQ(build(2).kind, CTX_PASS) << "the bar's window is not the active one";
  modules.core().active_window = 0x90;
  EXPECT_EQ(build(2).kind, CTX_PLAY);
}

TEST_F(DosInputContextTest, TheTitleMenuNeedsItsRecordOnlyWhileWaiting) {
  modules.title_menu_state(2);
  DosInputContext c = build();
  EXPECT_EQ(c.kind, CTX_TITLE_CHOSEN);
  DosMenu rows = dos_test_menu(4, 1);
  modules.title_menu(&rows);
  modules.title_menu_state(1);
  modules.title() = dos_title_in_menu(9, 1, 1, 0);
  c = build();
  EXPECT_EQ(c.kind, CTX_TITLE);
  EXPECT_EQ(c.menu, dos_title_menu_record(engine));
  EXPECT_EQ(c.core_state, CORE_READY);
  modules.title_menu_state(3);
  EXPECT_EQ(build().kind, CTX_TITLE_HOLD);
}

TEST_F(DosInputContextTest, SetupListsTellWhetherTheCoresSelectionIsOnTheList) {
  DosMenu list = dos_test_menu(3, 0);
  const int8_t map012[] = {0, 1, 2};
  const int8_t map013[] = {0, 1, 3};
  dos_test_setup_list(engine, list, map012, 3, 7, 2);
  modules.title() = dos_title_in_menu(8, 2, 3, 0x21, 2);
  DosInputContext c = build();
  EXPECT_EQ(c.kind, CTX_SETUP_TRIBE);
  EXPECT_EQ(c.core_state, CORE_READY);
  EXPECT_EQ(c.core_off_list, 1);
  EXPECT_EQ(c.ring_size, 7);
  EXPECT_EQ(c.item_count, 3);
  dos_test_setup_list(engine, list, map013, 3, 7, 2);
  EXPECT_EQ(build().core_off_list, 0);
  modules.title().menu_kind = 3;
  c = build();
  EXPECT_EQ(c.core_state, CORE_WAIT) << "the core's menu is no setup menu";
  EXPECT_EQ(c.core_off_list, 0);
  modules.title() = dos_title_in_menu(7, 2, 3, 0x21, 2);
  dos_test_setup_list(engine, list, map012, 3, 7, 2);
  EXPECT_EQ(build().core_state, CORE_INTRO) << "the story state whatever the core's menu says";
  dos_test_setup_list(engine, list, map012, 3, 7, 0);
  EXPECT_EQ(build().kind, CTX_SETUP_DIFFICULTY);
  dos_test_setup_list(engine, list, map012, 3, 7, 1);
  EXPECT_EQ(build().kind, CTX_SETUP_COMPETITION);
  dos_test_setup_list(engine, list, nullptr, 0, 0, 1);
  EXPECT_EQ(build().kind, CTX_SETUP_RESULT);
  engine->setup.shown_page.form = 3;
  EXPECT_EQ(build().kind, CTX_TEXT);
  engine->setup.active = 0;
  modules.title_module().keys_enabled = 1;
  EXPECT_EQ(build().kind, CTX_BIRTH);
}

TEST_F(DosInputContextTest, ReleasesOffTheDifficultyListFallOnThePortraits) {
  DosMenu list = dos_test_menu(3, 0);
  list.disabled_mask = 0x2;
  const int8_t map[] = {4, 5, -1};
  DosInputContext c{};
  c.kind = CTX_SETUP_DIFFICULTY;
  c.menu = &list;
  c.item_map = map;
  c.item_count = 3;
  struct Case {
    int16_t x, y;
    uint32_t classes;
    int32_t value;
  };
  const Case cases[] = {
      {134, 11, EC_PORTRAIT, 0},   {134, 47, EC_PORTRAIT, 1}, {134, 500, EC_PORTRAIT, 4},
      {135, 47, EC_RELEASE_OUTSIDE, -1},
      {150, static_cast<int16_t>(dos_test_menu_row_y(0)), EC_RELEASE, 4},
      {150, static_cast<int16_t>(dos_test_menu_row_y(1)), EC_RELEASE_DISABLED, -1},
      {150, static_cast<int16_t>(dos_test_menu_row_y(2)), EC_RELEASE_OUTSIDE, -1},  // a row without a core item
  };
  for (const Case& k : cases) {
    DosEventClass out = dos_event_class_start();
    out.classes = EC_RELEASE_OUTSIDE;
    const InputEvent e = dos_event_make(kInputLeftUp, 0, 0, 0, k.x, k.y, 0);
    dos_context_release_at(&c, &e, &out);
    EXPECT_EQ(out.classes, k.classes) << k.x << "," << k.y;
    EXPECT_EQ(out.value, k.value) << k.x << "," << k.y;
  }
  c.kind = CTX_SETUP_TRIBE;
  DosEventClass out = dos_event_class_start();
  const InputEvent left = dos_event_make(kInputLeftUp, 0, 0, 0, 134, 11, 0);
  dos_context_release_at(&c, &left, &out);
  EXPECT_EQ(out.classes, 0u) << "only the first question has portraits";
  const InputEvent on_disabled = dos_event_make(kInputLeftUp, 0, 0, 0, 150, static_cast<int16_t>(dos_test_menu_row_y(1)), 0);
  dos_context_release_plain(&c, &on_disabled, &out);
  EXPECT_EQ(out.classes, EC_RELEASE) << "the plain form does not test for disabled rows";
  EXPECT_EQ(out.value, 5);
}

TEST_F(DosInputContextTest, ItemsUnderAPoint) {
  DosMenu list = dos_test_menu(4, 0);
  list.disabled_mask = 0x1;
  const int8_t map[] = {7, 8};
  DosInputContext c{};
  c.kind = CTX_TITLE;
  c.menu = &list;
  int32_t item = 0;
  EXPECT_EQ(dos_context_item_at(engine, &c, 150, dos_test_menu_row_y(0), &item), -1) << "a disabled row";
  EXPECT_EQ(item, -1);
  EXPECT_EQ(dos_context_item_at(engine, &c, 150, dos_test_menu_row_y(3), &item), 3);
  EXPECT_EQ(item, 3) << "without a map the row is the item";
  c.kind = CTX_SETUP_COMPETITION;
  c.item_map = map;
  c.item_count = 2;
  EXPECT_EQ(dos_context_item_at(engine, &c, 150, dos_test_menu_row_y(1), &item), 1);
  EXPECT_EQ(item, 8);
  EXPECT_EQ(dos_context_item_at(engine, &c, 150, dos_test_menu_row_y(2), &item), 2) << "a row past the map";
  EXPECT_EQ(item, -1);
  c.kind = CTX_CITY;
  EXPECT_EQ(dos_context_item_at(engine, &c, 150, dos_test_menu_row_y(1), &item), -1);

  // A DOS box answers only for the context's own window and an enabled row.
  c = DosInputContext{};
  c.kind = CTX_MSGBOX;
  c.window = 0x31;
  c.space = 2;
  DosBoxRecord& box = modules.box(0x31, 2, 2, dos_test_menu(3, 0), 40, 20);
  box.content.ids[1] = 0x2001;
  box.content.indexes[1] = 6;
  const int32_t hx = 40 + 2 * 150, hy = 20 + 2 * dos_test_menu_row_y(1);  // row 1 on the host frame
  EXPECT_EQ(dos_context_item_at(engine, &c, hx, hy, &item), 1);
  EXPECT_EQ(item, 0x2001) << "a message box's row is its control";
  c.kind = CTX_MENU;
  EXPECT_EQ(dos_context_item_at(engine, &c, hx, hy, &item), 1);
  EXPECT_EQ(item, 6);
  box.content.disabled_mask = 2;
  EXPECT_EQ(dos_context_item_at(engine, &c, hx, hy, &item), -1);
  box.content.disabled_mask = 0;
  c.window = 0x32;
  EXPECT_EQ(dos_context_item_at(engine, &c, hx, hy, &item), -1) << "another window's box";
  c.window = 0x31;
  c.space = 1;
  EXPECT_EQ(dos_context_item_at(engine, &c, 150, dos_test_menu_row_y(1), &item), -1) << "the box is on the other layer";
}

TEST_F(DosInputContextTest, NoCoreListPointWhileACoreWindowHasTheFocus) {
  modules.title() = dos_title_in_menu(9, 2, 0, 0x21);
  modules.core().focus_window = 0x30;
  int16_t x = 0, y = 0;
  int32_t edge = 0;
  EXPECT_EQ(dos_context_core_list_point(engine, &x, &y, &edge), 0);
  modules.core().focus_window = 0;
  EXPECT_EQ(dos_context_core_list_point(engine, &x, &y, &edge), 0) << "the menu window has no children here";
}

TEST_F(DosInputContextTest, SelectingGoesToTheModuleOfTheScreenInFront) {
  a.dialog_window[1] = 0x41;
  const DosMenu rows = dos_test_menu(4, 0);
  modules.title_menu(&rows);
  modules.title_menu_state(1);
  struct Case {
    uint64_t kind;
    int32_t by;
    uint16_t window;
  };
  const Case cases[] = {{CTX_LIST, 1, 0x41}, {CTX_MENU, 2, 0x41},  {CTX_MENUBAR, 2, 0x41}, {CTX_MSGBOX, 2, 0x41},
                        {CTX_SETUP_DIFFICULTY, 3, 0}, {CTX_SETUP_TRIBE, 3, 0}, {CTX_TITLE, 4, 0}, {CTX_NONE, 4, 0}};
  // By 2: the DOS box of the window takes the row.
  DosBoxRecord& box = modules.box(0x41, 1, 1, dos_test_menu(4, 0));
  for (const Case& k : cases) {
    a.selected_by = 0;
    a.selected_item = 2;
    a.selected_window = 0;
    dos_preskin_select_row(engine, 0x41, 0);
    modules.title_module().title_menu.current_row = 0;
    const int8_t map[4] = {0, 1, 2, 3};
    const uint8_t state = modules.title().state;
    if (k.by == 3) {
      modules.title().state = 7;
      dos_test_setup_list(engine, dos_test_menu(4, 0), map, 4, 4);
    }
    DosInputContext c{};
    c.kind = k.kind;
    c.window = 0x41;
    dos_context_select_item(engine, &c, 5000, 2);
    EXPECT_EQ(box.menu.selected, k.by == 2 ? 2 : 0) << k.kind;
    if (k.by == 2) continue;
    if (k.by == 3) {
      EXPECT_EQ(engine->setup.list.menu.selected, 2) << "the setup list's row is picked";
      engine->setup.active = 0;
      modules.title().state = state;
      continue;
    }
    EXPECT_EQ(a.selected_by, k.by) << k.kind;
    EXPECT_EQ(a.selected_window, k.window) << k.kind;
    EXPECT_EQ(a.selected_item, 2) << k.kind;
    if (k.kind == CTX_TITLE || k.kind == CTX_NONE)
      EXPECT_EQ(modules.title_module().title_menu.current_row, 2) << "the DOS title row is picked";
  }
}

TEST(DosCoreMenu, DisabledItemsAreTheFirstSixteen) {
  DosCoreMenu m{};
  m.disabled = 0x8001;
  EXPECT_EQ(dos_core_menu_item_disabled(&m, 0), 1);
  EXPECT_EQ(dos_core_menu_item_disabled(&m, 15), 1);
  EXPECT_EQ(dos_core_menu_item_disabled(&m, 1), 0);
  EXPECT_EQ(dos_core_menu_item_disabled(&m, 16), 0);
  EXPECT_EQ(dos_core_menu_item_disabled(&m, -1), 0);
}

}  // namespace
