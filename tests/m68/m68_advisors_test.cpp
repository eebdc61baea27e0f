// The advisors scene in both editions over a fake game: the report stack with its nested dossier
// and overflow, the page shown at the game's copy, the waits closed with Escape, the intelligence
// list's nation keys and leaving click, and the fade after a dossier.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/game_globals.h"
#include "host/host_api.h"
#include "m68/core/m68_source.h"
#include "m68/dialogs/m68_advisors.h"
#include "m68_core_fixture.h"
#include "present/core_events.h"

namespace {

constexpr uint16_t kAdvisorsReport = 0x300;
int32_t advisors_kind = 2, advisors_scene = 12;
uint64_t advisors_clock = 0;
int32_t advisors_active_kind() { return advisors_kind; }
uint64_t advisors_now(const M68Edition*) { return advisors_clock; }
int32_t advisors_shown_scene(const M68Edition*) { return advisors_scene; }

// Titles of block 84 at the kinds' offsets, each its own text.
const std::vector<std::pair<uint32_t, std::string>>& advisors_titles() {
  static const std::vector<std::pair<uint32_t, std::string>> t = {
      {42, "SCIENCE"}, {72, "MILITARY"}, {120, "LOSSES"}, {284, "SPIES"}, {384, "DOSSIER"}};
  return t;
}

// The Atari ST program's copies hold no block 84: its pages have no title.
EditionFiles advisors_files(bool atari) {
  if (atari) return M68AtariEdition().all();
  M68AmigaEdition e;
  for (const auto& [offset, text] : advisors_titles()) e.put_string(84, offset, text);
  return e.all();
}

class AdvisorsTest : public M68EditionTest {
 protected:
  M68FakeGame game;
  std::unique_ptr<M68OpenedSource> opened;
  M68AdvisorsModule* adv = nullptr;
  const M68AdvisorsHost saved_host = m68_advisors_host;
  InputEvent out[16] = {};

  void SetUp() override {
    advisors_kind = atari() ? 3 : 2;
    advisors_scene = 12;
    advisors_clock = 0;
    m68_advisors_host = M68AdvisorsHost{advisors_active_kind, advisors_now, advisors_shown_scene};
    opened = std::make_unique<M68OpenedSource>(GetParam(), advisors_files(atari()));
    ASSERT_NE(opened->source, nullptr) << opened->message;
    adv = static_cast<M68AdvisorsModule*>(host_calloc(sizeof(M68AdvisorsModule)));
    ASSERT_EQ(m68_advisors_init(adv, opened->source), 1);
    game.words[gg::g_humanPlayer.base()] = 2;
    game.window(kAdvisorsReport, "DIALOG");
    game.windows[kAdvisorsReport].client_rect = W16Rect{100, 50, 420, 250};
    game.regions[kAdvisorsReport] = W16Rect{100, 50, 420, 250};
    game.active = kAdvisorsReport;
  }
  void TearDown() override {
    m68_advisors_release(adv);
    host_free(adv);
    m68_advisors_host = saved_host;
  }
  M68AdvisorsFollow& f() { return adv->follow; }
  M68AdvisorsReport& level(int32_t n) { return adv->follow.levels[n]; }
  void call(uint16_t hook, uint8_t phase, uint32_t ret, std::vector<uint16_t> args = {},
            M68Canvas* backdrop = nullptr) {
    game.args.clear();
    for (size_t i = 0; i < args.size(); ++i) game.args[static_cast<uint32_t>(i)] = args[i];
    CallEvent e{};
    e.hook = hook, e.phase = phase, e.return_address = ret, e.virtual_us = advisors_clock;
    m68_advisors_on_call(adv, &e, backdrop);
  }
  void report_dialog() {
    WindowEvent e{};
    e.kind = kWinEvDialogCreated;
    e.handle = kAdvisorsReport;
    e.create.template_id = 148;
    m68_advisors_on_message(adv, &e);
  }
  // The game copies its finished page to the screen, then waits and flushes its input.
  void show(uint32_t ret = 0x101803BE) { call(93, 2, ret, {0x0000, 0x1238}); }
  void wait() {
    call(30, 1, 0x101803C6);
    call(212, 2, 0x10380C3D);
  }
  InputEvent key(uint16_t kind, uint16_t vk) const {
    InputEvent e{};
    e.kind = kind, e.vk = vk, e.target = atari() ? 6 : 5;
    return e;
  }
  InputEvent press(int32_t x, int32_t y) const {
    InputEvent e{};
    e.kind = kInputLeftDown, e.x = static_cast<int16_t>(x), e.y = static_cast<int16_t>(y), e.buttons = 1;
    e.target = atari() ? 6 : 5;
    return e;
  }
  int32_t in(const InputEvent& e) { return m68_advisors_input(adv, &e, out, 16); }
  void expect_key_pair(uint16_t vk, uint16_t scan) {
    EXPECT_EQ(out[0].kind, kInputKeyDown);
    EXPECT_EQ(out[0].vk, vk);
    EXPECT_EQ(out[0].scan, scan);
    EXPECT_EQ(out[0].character, 0x8000 | vk);
    EXPECT_EQ(out[0].target, 0);
    EXPECT_EQ(out[1].kind, kInputKeyUp);
    EXPECT_EQ(out[1].vk, vk);
    EXPECT_EQ(out[1].character, 0);
  }
};

TEST_P(AdvisorsTest, TheReportStackWithItsNestedDossierAndOverflow) {
  M68TestCanvas backdrop(edition(), 320, 200);
  m68_canvas_fill(backdrop.get(), 0, 0, 320, 200, 5);
  call(12, 1, 0, {}, backdrop.get());  // the intelligence list: the human player's nation
  EXPECT_EQ(f().active, 1);
  EXPECT_EQ(level(0).kind, kM68AdvisorsIntelligence);
  EXPECT_EQ(level(0).nation, 2);
  EXPECT_EQ(level(0).valid, 1);
  EXPECT_EQ(level(0).shown_flag, 1);
  EXPECT_EQ(level(0).start_window, kAdvisorsReport);
  EXPECT_EQ(adv->state.shown[0].pixels[12345], 5);
  ASSERT_NE(m68_advisors_canvas(adv), nullptr);
  // A dossier opened from the list starts from a copy of the list's picture.
  m68_canvas_fill(&adv->state.shown[0], 0, 0, 320, 200, 6);
  call(14, 1, 0, {4}, &adv->state.shown[0]);
  EXPECT_EQ(f().depth, 1);
  EXPECT_EQ(level(1).kind, kM68AdvisorsDossier);
  EXPECT_EQ(level(1).nation, 4);
  EXPECT_EQ(adv->state.shown[1].pixels[12345], 6);
  EXPECT_EQ(m68_advisors_canvas(adv), &adv->state.shown[1]);
  // A third report is only counted: the levels stay and nothing else is followed meanwhile.
  call(9, 1, 0, {1});
  EXPECT_EQ(f().overflow, 1);
  EXPECT_EQ(level(1).kind, kM68AdvisorsDossier);
  EXPECT_EQ(m68_advisors_canvas(adv), nullptr);
  call(10, 1, 0x10180000);
  EXPECT_EQ(level(1).kind, kM68AdvisorsDossier);
  call(9, 2, 0);
  EXPECT_EQ(f().overflow, 0);
  EXPECT_EQ(f().depth, 1);
  // The dossier returns into the list.
  call(14, 2, 0x1018170C);
  EXPECT_EQ(f().depth, 0);
  EXPECT_EQ(level(0).dossier_returned, 1);
  EXPECT_EQ(level(1).kind, 0);
  call(13, 2, 0);
  EXPECT_EQ(f().active, 1) << "another hook's exit leaves the level";
  call(12, 2, 0);
  EXPECT_EQ(f().active, 0);

  // A nation outside 0-7, or a human player that cannot be read, is followed but never shown.
  call(9, 1, 0, {8}, backdrop.get());
  EXPECT_EQ(f().active, 1);
  EXPECT_EQ(level(0).valid, 0);
  EXPECT_EQ(m68_advisors_canvas(adv), nullptr);
  call(9, 2, 0);
  game.words.erase(gg::g_humanPlayer.base());
  call(12, 1, 0, {}, backdrop.get());
  EXPECT_EQ(level(0).nation, -1);
  EXPECT_EQ(m68_advisors_canvas(adv), nullptr);
}

TEST_P(AdvisorsTest, TheHeaderBeginsThePageWithItsBackgroundAndTitle) {
  for (const auto& [hook, background] : {std::pair{8, 1}, std::pair{12, 1}}) {
    call(static_cast<uint16_t>(hook), 1, 0, {2});
    level(0).in_wait = level(0).awaiting_input = level(0).row_count = 1;
    call(6, 1, 0x10180000);
    if (atari()) {
      EXPECT_EQ(level(0).valid, 0) << "no title, no page";
      call(static_cast<uint16_t>(hook), 2, 0);
      continue;
    }
    ASSERT_EQ(level(0).valid, 1);
    EXPECT_EQ(level(0).page_open, 1);
    EXPECT_EQ(level(0).in_wait + level(0).awaiting_input + level(0).row_count, 0);
    const M68Canvas& page = adv->state.page[0];
    EXPECT_EQ(page.pixels[199 * 320], background);
    int32_t left = 320, right = -1;
    for (int32_t y = 2; y < 12; ++y)
      for (int32_t x = 0; x < 320; ++x)
        if (page.pixels[y * 320 + x] == 15) left = std::min(left, x), right = std::max(right, x);
    ASSERT_GE(right, left) << "the title in colour 15";
    EXPECT_LE(std::abs((left + right + 1) / 2 - 160), 4) << "centred on 160";
    EXPECT_GT(level(0).pen_x, right);
    EXPECT_EQ(level(0).pen_y, 2);
    call(static_cast<uint16_t>(hook), 2, 0);
  }
}

TEST_P(AdvisorsTest, APageIsShownAtTheGamesCopyAndItsWaitClosesWithEscape) {
  call(8, 1, 0, {2});
  report_dialog();
  EXPECT_EQ(level(0).report_window, kAdvisorsReport);
  EXPECT_EQ(m68_advisors_canvas(adv), nullptr) << "nothing to show yet";
  m68_canvas_fill(&adv->state.page[0], 0, 0, 320, 200, 1);
  show(0x10180001);
  EXPECT_EQ(level(0).shown_flag, 0) << "a copy elsewhere";
  show();
  ASSERT_EQ(m68_advisors_canvas(adv), &adv->state.shown[0]);
  EXPECT_EQ(adv->state.shown[0].pixels[199 * 320], 1);
  EXPECT_EQ(level(0).page_open, 0);
  // Before the game flushes its input in the wait nothing is written; the press is still taken.
  EXPECT_EQ(in(key(kInputKeyDown, 'A')), 0);
  EXPECT_EQ(in(key(kInputKeyUp, 'A')), 0);
  call(30, 1, 0x101803C6);
  EXPECT_EQ(level(0).in_wait, 1);
  EXPECT_EQ(in(key(kInputKeyDown, 'A')), 0);
  call(212, 2, 0x10380C3D);
  EXPECT_EQ(level(0).awaiting_input, 1);
  EXPECT_EQ(in(key(kInputKeyDown, 'A')), 0) << "the key is still held";
  const InputEvent up = key(kInputKeyUp, 'A');
  EXPECT_EQ(m68_advisors_wants_input(adv, &up), 1);
  EXPECT_EQ(in(up), 0);
  EXPECT_EQ(m68_advisors_wants_input(adv, &up), 0);
  EXPECT_EQ(in(key(kInputKeyDown, 16)), 0) << "Shift";
  InputEvent other = key(kInputKeyDown, 'B');
  other.target = 0;
  EXPECT_EQ(in(other), 0) << "not made over the scene";
  advisors_scene = 5;
  EXPECT_EQ(in(key(kInputKeyDown, 'C')), 0) << "another scene is shown";
  advisors_scene = 12;
  ASSERT_EQ(in(key(kInputKeyDown, 'D')), 2);
  expect_key_pair(27, 1);
  EXPECT_EQ(level(0).input_sent, 1);
  EXPECT_EQ(in(press(10, 10)), 0) << "once a wait";
  EXPECT_EQ(f().buttons, 1);
  const InputEvent release{kInputLeftUp, 0, 0, 0, 10, 10, 0, 0, 0};
  EXPECT_EQ(m68_advisors_wants_input(adv, &release), 1);
  in(release);
  EXPECT_EQ(f().buttons, 0);
  call(30, 2, 0x101803C6);
  EXPECT_EQ(level(0).in_wait, 0);
  // The report window's end leaves nothing to show.
  WindowEvent gone{};
  gone.kind = kWinEvDestroyed;
  gone.handle = kAdvisorsReport;
  m68_advisors_on_message(adv, &gone);
  EXPECT_EQ(level(0).report_window, 0);
  EXPECT_EQ(m68_advisors_canvas(adv), nullptr);
}

TEST_P(AdvisorsTest, TheIntelligenceListTakesANationKeyOrButtonElseTheLeavingClick) {
  call(12, 1, 0);
  report_dialog();
  level(0).nation_rows = 1 << 3;  // the button of row 3 was drawn
  show(0x1018163E);
  ASSERT_EQ(level(0).awaiting_input, 1) << "the list's own loop";
  ASSERT_EQ(in(key(kInputKeyDown, '4')), 2);
  expect_key_pair('4', 5);
  in(key(kInputKeyUp, '4'));
  show(0x1018163E);
  ASSERT_EQ(in(press(290, 28 + 24 * 3 + 20)), 2) << "row 3's button, at its bottom";
  expect_key_pair('4', 5);
  show(0x1018163E);
  // Row 2 has no button: the click that leaves the list, 32 pixels into the window's client area.
  ASSERT_EQ(in(press(290, 28 + 24 * 2)), 3);
  EXPECT_EQ(out[0].kind, kInputMouseMove);
  EXPECT_EQ(out[1].kind, kInputLeftDown);
  EXPECT_EQ(out[2].kind, kInputLeftUp);
  EXPECT_EQ(out[1].x, 132);
  EXPECT_EQ(out[1].y, 82);
  EXPECT_EQ(level(0).leave_clicked, 1);
  in(InputEvent{kInputLeftUp, 0, 0, 0, 0, 0, 0, 0, 0});
  show(0x1018163E);
  level(0).nation_rows = 0;
  ASSERT_EQ(in(key(kInputKeyDown, '4')), 3) << "no button in row 3";
  in(key(kInputKeyUp, '4'));
  // A window that does not show the point gets nothing.
  show(0x1018163E);
  game.regions[kAdvisorsReport] = W16Rect{200, 50, 420, 250};
  EXPECT_EQ(in(key(kInputKeyDown, '9')), 0);
  EXPECT_EQ(level(0).input_sent, 0);
}

TEST_P(AdvisorsTest, LeavingTheListAfterADossierFadesOnTheAmigaOnly) {
  call(12, 1, 0);
  report_dialog();
  show(0x1018163E);
  call(14, 1, 0, {3});
  call(14, 2, 0x1018170C);
  ASSERT_EQ(level(0).dossier_returned, 1);
  show();
  wait();
  // In the wait after a dossier a key only marks the leaving.
  EXPECT_EQ(in(key(kInputKeyDown, 'Q')), 0);
  EXPECT_EQ(level(0).leave_clicked, 1);
  std::vector<uint8_t> palette(adv->state.shown[0].palette, adv->state.shown[0].palette + 768);
  palette[3] = 255;  // colour 1 at the top level: the fade takes all 15 levels
  m68_canvas_set_palette(&adv->state.shown[0], palette.data());
  palette.assign(adv->state.shown[0].palette, adv->state.shown[0].palette + 768);
  if (atari()) {
    ASSERT_EQ(m68_advisors_poll_input(adv, out, 16), 2) << "at once";
    expect_key_pair(27, 1);
    EXPECT_EQ(level(0).fade_state, 0);
    return;
  }
  advisors_clock = 1000000;
  EXPECT_EQ(m68_advisors_poll_input(adv, out, 16), 0);
  EXPECT_EQ(level(0).fade_state, 1);
  m68_advisors_update(adv, 1000000 + 29 * 20000);
  EXPECT_EQ(level(0).fade_state, 1) << "15 levels of two ticks";
  EXPECT_EQ(m68_advisors_poll_input(adv, out, 16), 0);
  m68_advisors_update(adv, 1000000 + 30 * 20000);
  EXPECT_EQ(level(0).fade_state, 2);
  for (int32_t i = 0; i < 96; ++i) EXPECT_EQ(adv->state.shown[0].palette[i], 0) << i;
  ASSERT_EQ(m68_advisors_poll_input(adv, out, 16), 2);
  expect_key_pair(27, 1);
  EXPECT_EQ(level(0).fade_state, 3);
  // The game's window left the active place: the fade is undone.
  game.active = 0;
  m68_advisors_update(adv, 1000000 + 40 * 20000);
  EXPECT_EQ(level(0).fade_state, 0);
  EXPECT_EQ(std::vector<uint8_t>(adv->state.shown[0].palette, adv->state.shown[0].palette + 768), palette);
}

TEST_P(AdvisorsTest, AProcessedCityThatCannotBeReadGivesTheReportUp) {
  call(11, 1, 0, {2});
  ASSERT_EQ(level(0).valid, 1);
  call(21, 2, 0x10180D25, {7});
  EXPECT_EQ(level(0).valid, 0);
  // A city the game reads whole is taken with its figures.
  call(11, 2, 0);
  call(11, 1, 0, {2});
  const FarPtr city = gg::g_cities.base() + 28 * 7;
  for (uint32_t i = 0; i < 28; ++i) game.bytes[city + i] = 0;
  game.bytes[city + 7] = 6;    // size
  game.bytes[city + 11] = 2;   // owner
  game.bytes[city + 22] = 3;   // name
  const FarPtr name = gg::g_cityNames.base() + 32 * 3;
  for (uint32_t i = 0; i < 32; ++i) game.bytes[name + i] = i < 4 ? static_cast<uint8_t>("Elm"[i % 4]) : 0;
  for (const GameGlobal* g : {&gg::g_citySpecialistCount, &gg::g_cityHappyCount, &gg::g_cityUnhappyCount,
                              &gg::g_unhappyOverflow, &gg::g_cityLuxury, &gg::g_cityTax, &gg::g_cityScience})
    game.words[g->base()] = 1;
  game.words[gg::g_currentCity.base()] = 7;
  call(21, 2, 0x10180D25, {7});
  EXPECT_EQ(level(0).valid, 1);
  EXPECT_EQ(level(0).city, 7);
  EXPECT_EQ(level(0).size, 6);
  EXPECT_STREQ(level(0).city_name, "Elm");
  game.words[gg::g_currentCity.base()] = 8;
  call(21, 2, 0x10181E35, {7});
  EXPECT_EQ(level(0).valid, 0) << "not the game's current city";
}

INSTANTIATE_TEST_SUITE_P(Editions, AdvisorsTest, ::testing::Values(kM68EditionAmiga, kM68EditionAtariSt),
                         m68_edition_name);

}  // namespace
