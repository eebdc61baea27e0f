// The new-game set-up played through the core with its scene table in force, over the Amiga edition
// the whole program's runs play on: a fake game opens the set-up's menus and name dialog as the
// game does (its controls, its selection, its polls), the player's keys go through the input
// translation, and every page the frame chooser shows is the set-up scene's own picture. The nation
// menu's first row is the game's second choice (the game's first is the custom nation): Return on it
// goes to the leader's name, Escape to the custom nation's name, each a page of the set-up scene.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/game_globals.h"
#include "m68/core/m68_call_sites.h"
#include "m68/dialogs/m68_dialog_replica.h"
#include "m68/scenes/m68_setup.h"
#include "m68_core_fixture.h"
#include "present/pres_controller.h"
#include "present/probe_tables.h"

namespace {

constexpr uint16_t kSetupRoadDialog = 0x40, kSetupRoadOk = 0x41, kSetupRoadBack = 0x42, kSetupRoadEdit = 0x43;
constexpr uint16_t kSetupRoadFirstControl = 0x50;
constexpr uint16_t kSetupRoadEnter = 13, kSetupRoadEscape = 27;

class M68SetupRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reader.files = m68_trial_amiga().all();
    saved_kind = pres_ctl.active_kind;
    pres_ctl.active_kind = edition()->traits->kind;
    m68_install_routines();
    m68_reset(edition());
    ASSERT_EQ(m68_init(edition(), M68Reader::read, &reader), 1) << m68_status_text(edition());
    call(kHookRunNewGameSetup, 1, kM68RetRunIntroAndTitleMenu020A);
    // The set-up's dialog, made once for all its pages (the remaining dialogs scene knows it by its template).
    dialog(false);
    message(m68_dialog_created(kSetupRoadDialog, 144));
  }
  void TearDown() override {
    m68_release(edition());
    *edition()->core = M68Core{};  // made again, unopened, on its next use
    m68_routines = M68Routines{};
    pres_ctl.active_kind = saved_kind;
  }
  static M68Edition* edition() { return m68_edition(kM68EditionAmiga); }
  void call(uint16_t hook, uint8_t phase, uint32_t site, uint16_t ax = 0) {
    game.ax = ax;
    const CallEvent e = m68_call(hook, phase, site, now);
    m68_on_call(edition(), &e);
  }
  void message(const WindowEvent& e) { m68_on_message(edition(), &e); }
  int32_t frame() {
    now += 100000;
    m68_frame_at(edition(), now);
    return m68_current_scene(edition());
  }
  // The set-up dialog's window and buttons, as the game keeps them from page to page; the further button
  // (102) is disabled on the first page.
  void dialog(bool back_enabled) {
    game.windows.clear();
    game.children.clear();
    game.window(kSetupRoadDialog, "DIALOG");
    game.window(kSetupRoadOk, "BUTTON", kSetupRoadDialog, 101);
    game.regions[kSetupRoadOk] = W16Rect{100, 300, 160, 320};
    game.window(kSetupRoadBack, "BUTTON", kSetupRoadDialog, 102, 1, back_enabled ? 1 : 0);
    game.regions[kSetupRoadBack] = W16Rect{200, 300, 260, 320};
    game.active = kSetupRoadDialog;
  }
  // A set-up menu of n choices in two columns (choice i at column i mod 2, row i / 2), open and polled once
  // with the game's selection on its first choice.
  void menu(int32_t n, bool back_enabled) {
    dialog(back_enabled);
    enter_menu();
    for (int32_t i = 0; i < n; ++i) {
      const auto h = static_cast<uint16_t>(kSetupRoadFirstControl + i);
      game.window(h, "QORMENUCHOICE", kSetupRoadDialog, static_cast<uint16_t>(500 + i));
      const auto x = static_cast<int16_t>(20 + 120 * (i % 2)), y = static_cast<int16_t>(40 + 12 * (i / 2));
      game.regions[h] = W16Rect{x, y, static_cast<int16_t>(x + 100), static_cast<int16_t>(y + 10)};
      message(m68_created(h, kSetupRoadDialog, static_cast<uint16_t>(500 + i)));
    }
    poll(0);
  }
  // MenuZ entered on the set-up dialog's port (its first word the dialog's window), no choice made yet.
  void enter_menu() {
    port_argument();
    call(kHookMenuZ, 1, kM68RetRunNewGameSetup0528);
  }
  void port_argument() {
    const FarPtr port = vm_far(0x3000, 0x0010);
    game.words[port] = kSetupRoadDialog;
    game.args[0] = vm_off(port);
    game.args[1] = vm_sel(port);
  }
  void poll(uint16_t selection) {
    game.words[gg::g_menuSelection.base()] = selection;
    call(kHookIsKeyPending, 1, kM68RetMenuZ0AA5);
  }
  // A key pressed and released on the presentation's picture; what reached the game.
  int32_t key(uint16_t vk) {
    InputEvent e{};
    e.kind = kInputKeyDown;
    e.vk = vk;
    e.character = static_cast<uint16_t>(0x8000 | vk);
    e.target = edition()->traits->screen_kind;
    InputEvent out[8] = {};
    int32_t n = m68_translate_input(edition(), &e, out, 8);
    e.kind = kInputKeyUp;
    e.character = 0;
    n += m68_translate_input(edition(), &e, out, 8);
    return n;
  }
  // The click the idle input writes on a game control: its centre, or (-1, -1) for none.
  std::pair<int32_t, int32_t> clicked() {
    InputEvent out[8] = {};
    const int32_t n = m68_poll_input(edition(), out, 8);
    if (n != 3 || out[1].kind != kInputLeftDown) return {-1, -1};
    return {out[1].x, out[1].y};
  }
  static std::pair<int32_t, int32_t> centre(const W16Rect& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // The scheduled choice clicked on its control, the game's selection moved there, then OK pressed.
  void answer(int32_t choice, uint16_t result) {
    const auto control = static_cast<uint16_t>(kSetupRoadFirstControl + choice);
    ASSERT_EQ(clicked(), centre(game.regions[control])) << "the click on the game's choice " << choice;
    poll(static_cast<uint16_t>(choice));
    ASSERT_EQ(frame(), 4);
    ASSERT_EQ(clicked(), centre(game.regions[kSetupRoadOk])) << "OK after the choice " << choice;
    call(kHookMenuZ, 2, kM68RetRunNewGameSetup0528, result);
  }
  // The name dialog as the game opens it: its edit control holding the name offered, all selected.
  void name_dialog(const char* offered) {
    dialog(true);
    port_argument();
    call(kHookRunTextInputDialog, 1, kM68RetRunNewGameSetup056F);
    game.window(kSetupRoadEdit, "EDIT", kSetupRoadDialog, 450);
    message(m68_created(kSetupRoadEdit, kSetupRoadDialog, 450));
    game.edit_window = kSetupRoadEdit;
    game.edit = W16EditInfo{};
    game.edit.length = static_cast<int16_t>(std::strlen(offered));
    std::memcpy(game.edit.text, offered, std::strlen(offered) + 1);
    game.edit.anchor = 0;
    game.edit.caret = game.edit.length;
    game.edit.focus = 1;
    message(m68_window_event(kWinEvEdit, kSetupRoadEdit, 2));
  }
  // The level and the number of nations answered with Return on their first rows: 7 nations, so the nation
  // menu has the custom nation and fourteen more.
  void to_the_nation_menu() {
    menu(5, false);
    ASSERT_EQ(frame(), 4) << "the level's page";
    ASSERT_EQ(key(kSetupRoadEnter), 0);
    answer(0, 0);
    menu(5, true);
    ASSERT_EQ(frame(), 4) << "the nations' page";
    ASSERT_EQ(key(kSetupRoadEnter), 0);
    answer(0, 0);
    menu(15, true);
    ASSERT_EQ(frame(), 4) << "the nation's page";
    ASSERT_EQ(phase().setup.setup_step, 2);
    ASSERT_NE(m68_scene_menu_list(edition()), nullptr);
  }
  const GamePhaseRecord& phase() { return m68_core(edition())->phase; }
  std::vector<uint8_t> page() {
    const M68Canvas* c = m68_scene_canvas(edition(), 4);
    return std::vector<uint8_t>(c->pixels, c->pixels + 320 * 200);
  }
  // Whether the shown picture is one of the presentation's own: a scene with a 320 x 200 canvas.
  bool own_picture() {
    const int32_t scene = frame();
    const M68Canvas* c = m68_scene_canvas(edition(), scene);
    return scene != 0 && c != nullptr && c->width == 320 && c->height == 200;
  }
  static size_t pixel(int32_t x, int32_t y) { return static_cast<size_t>(y * 320 + x); }
  // The pixels of the two pages that differ, outside the name field's box (158, 88, 161 x 33).
  static int32_t changed_outside_the_field(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int32_t n = 0;
    for (int32_t y = 0; y < 200; ++y)
      for (int32_t x = 0; x < 320; ++x)
        if ((x < 158 || y < 88 || y > 120) && a[pixel(x, y)] != b[pixel(x, y)]) ++n;
    return n;
  }

  M68FakeGame game;
  M68Reader reader;
  uint64_t now = 1000000;
  int32_t saved_kind = 0;
};

TEST_F(M68SetupRoadTest, ReturnOnTheFirstNationsRowChoosesTheGamesSecondAndShowsTheLeadersNamePage) {
  to_the_nation_menu();
  const std::vector<uint8_t> nation_page = page();
  EXPECT_EQ(phase().setup.setup_highlight, 0) << "the first row highlighted: the game's selection is its custom nation";
  ASSERT_EQ(key(kSetupRoadEnter), 0);
  answer(1, 1);
  EXPECT_EQ(phase().setup.step2_answer, 1);
  EXPECT_TRUE(own_picture()) << "the menu gone, the name dialog not made yet: the page's snapshot stays";
  name_dialog("Adv81");
  ASSERT_EQ(frame(), 4) << "the leader's name page";
  EXPECT_EQ(phase().setup.setup_step, 4);
  EXPECT_EQ(m68_scene_menu_list(edition()), nullptr);
  const std::vector<uint8_t> name_page = page();
  int32_t stack = 0;
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 150; ++x) stack += name_page[pixel(x, y)] != nation_page[pixel(x, y)];
  EXPECT_GT(stack, 0) << "the caption over the portraits";
  EXPECT_LT(stack, 150 * 200 / 10) << "the portraits' stack as on the nation's page";
  EXPECT_EQ(name_page[pixel(300, 10)], 0) << "the right part black";
  EXPECT_EQ(name_page[pixel(158, 88)], 11) << "the name field's outline";
  EXPECT_EQ(name_page[pixel(168, 105)], 11) << "the offered name selected";
}

TEST_F(M68SetupRoadTest, BetweenTwoMenusTheLastPageStaysOverTheSetUpDialog) {
  menu(5, false);
  ASSERT_EQ(frame(), 4);
  const std::vector<uint8_t> level_page = page();
  ASSERT_EQ(key(kSetupRoadEnter), 0);
  answer(0, 0);
  // The game between its menus: its set-up dialog active with its prompt and buttons, no menu in it. The
  // framework shows it itself, over the last page: the remaining dialogs scene, told so, draws no replica of it.
  ASSERT_EQ(frame(), 20);
  const M68Canvas* shown = m68_scene_canvas(edition(), 20);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(std::memcmp(shown->pixels, level_page.data(), level_page.size()), 0) << "the level's page";
  const auto* remaining = static_cast<const M68ReplicaModule*>(m68_core(edition())->states[18]);
  ASSERT_NE(remaining, nullptr);
  EXPECT_EQ(remaining->state.shown_window, kSetupRoadDialog);
  // The next menu entered, its choices not made yet.
  dialog(true);
  enter_menu();
  ASSERT_EQ(frame(), 20);
  EXPECT_EQ(std::memcmp(m68_scene_canvas(edition(), 20)->pixels, level_page.data(), level_page.size()), 0);
  EXPECT_EQ(remaining->state.shown_window, kSetupRoadDialog);
  menu(5, true);
  EXPECT_EQ(frame(), 4) << "the nations' page";
}

TEST_F(M68SetupRoadTest, EscapeOnTheNationMenuChoosesTheCustomNationAndShowsItsNamePage) {
  to_the_nation_menu();
  const std::vector<uint8_t> nation_page = page();
  ASSERT_EQ(key(kSetupRoadEscape), 0);
  answer(0, 0);
  EXPECT_EQ(phase().step2_zero, 1);
  EXPECT_TRUE(own_picture()) << "the menu gone, the name dialog not made yet: the page's snapshot stays";
  name_dialog("Adv118");
  ASSERT_EQ(frame(), 4) << "the custom nation's name page";
  EXPECT_EQ(phase().setup.setup_step, 3);
  EXPECT_EQ(m68_scene_menu_list(edition()), nullptr) << "the nation menu stays under the field but takes no pointer";
  const std::vector<uint8_t> name_page = page();
  EXPECT_EQ(changed_outside_the_field(name_page, nation_page), 0) << "the nation's page behind the field";
  EXPECT_EQ(name_page[pixel(158, 88)], 11) << "the name field's outline";
  EXPECT_EQ(name_page[pixel(168, 105)], 11) << "the offered name selected";
}

}  // namespace
