// The advisors scene in both editions over a fake game: the report stack with its nested dossier
// and overflow, the page shown at the game's copy, the waits closed with Escape, the intelligence
// list's nation keys and leaving click, and the fade after a dossier.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/game_globals.h"
#include "host/host_api.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_source.h"
#include "m68/dialogs/m68_advisors.h"
#include "m68_core_fixture.h"
#include "present/core_events.h"
#include "zoom/zoom_routines.h"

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

// Edition names of block 113: advance 5, improvement 1, unit type 5.
const std::vector<std::pair<uint32_t, std::string>>& advisors_names() {
  static const std::vector<std::pair<uint32_t, std::string>> t = {
      {600 + 22 * 5, "Bronze"}, {2328 + 30 * 1, "Palace"}, {3752 + 34 * 5, "Phalanx"}};
  return t;
}

// Both editions' programs with the page titles of block 84, the names and the portrait's model name.
EditionFiles advisors_files(bool atari) {
  const auto strings = [](auto& e) {
    for (const auto& [offset, text] : advisors_titles()) e.put_string(84, offset, text);
    for (const auto& [offset, text] : advisors_names()) e.put_string(113, offset, text);
    e.put_string(60, 546, "govt0a.pix");
    return e.all();
  };
  if (atari) {
    M68AtariEdition e;
    return strings(e);
  }
  M68AmigaEdition e;
  return strings(e);
}

class AdvisorsTest : public M68EditionTest {
 protected:
  M68FakeGame game;
  std::unique_ptr<M68OpenedSource> opened;
  M68AdvisorsModule* adv = nullptr;
  const M68ScreenHost saved_host = m68_screen_host;
  InputEvent out[16] = {};

  void SetUp() override {
    advisors_kind = atari() ? 3 : 2;
    advisors_scene = 12;
    advisors_clock = 0;
    m68_screen_host = M68ScreenHost{advisors_active_kind, advisors_now, advisors_shown_scene};
    opened = std::make_unique<M68OpenedSource>(GetParam(), advisors_files(atari()));
    ASSERT_NE(opened->source, nullptr) << opened->message;
    adv = static_cast<M68AdvisorsModule*>(host_calloc(sizeof(M68AdvisorsModule)));
    ASSERT_EQ(m68_advisors_init(edition(), adv, opened->source), 1);
    game.words[gg::g_humanPlayer.base()] = 2;
    game.window(kAdvisorsReport, "DIALOG");
    game.windows[kAdvisorsReport].client_rect = W16Rect{100, 50, 420, 250};
    game.regions[kAdvisorsReport] = W16Rect{100, 50, 420, 250};
    game.active = kAdvisorsReport;
  }
  void TearDown() override {
    m68_advisors_release(adv);
    host_free(adv);
    m68_screen_host = saved_host;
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

// The page's drawing: a report begun with its page open, as after the report header.
class AdvisorsPageTest : public AdvisorsTest {
 protected:
  void begin(uint16_t hook) {
    m68_advisors_reset(adv);
    call(hook, 1, 0, {2});
    level(0).page_open = 1;
  }
  const M68Canvas& page() { return adv->state.page[0]; }
  uint8_t at(int32_t x, int32_t y) { return adv->state.page[0].pixels[y * 320 + x]; }
  // Every non-zero pixel of the sheet's piece at (sx, sy) stands at (x, y) of the page.
  void expect_piece(const M68Picture* sheet, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t x, int32_t y) {
    int32_t seen = 0;
    for (int32_t r = 0; r < h; ++r)
      for (int32_t c = 0; c < w; ++c) {
        const uint8_t want = sheet->pixels[(sy + r) * sheet->width + sx + c];
        if (want == 0) continue;
        ++seen;
        ASSERT_EQ(at(x + c, y + r), want) << x + c << "," << y + r;
      }
    EXPECT_GT(seen, 0);
  }
  void put_text(FarPtr at, const std::string& text) {
    for (size_t i = 0; i <= text.size(); ++i)
      game.bytes[at + static_cast<uint32_t>(i)] = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
  }
  int32_t width(const std::string& text) {
    char t[512];
    std::snprintf(t, sizeof t, "%s", text.c_str());
    return m68_advisors_shorten(adv, t, 0);
  }
  // A text call of the report code at a return address, the string at 1500:0100.
  void text_call(uint16_t hook, uint32_t ret, const std::string& text, int16_t x, int16_t y, uint16_t colour) {
    put_text(vm_far(0x1500, 0x100), text);
    call(hook, 1, ret, {0x100, 0x1500, static_cast<uint16_t>(x), static_cast<uint16_t>(y), colour});
  }
};

TEST_P(AdvisorsPageTest, TheResearchBarItsBulbsAndTheUnitSprites) {
  begin(8);
  struct Bar {
    int16_t step, width;
    int32_t valid;
  };
  for (const Bar& b : {Bar{0, 200, 0}, Bar{65, 200, 0}, Bar{64, 305, 0}, Bar{64, 7, 0}, Bar{1, 8, 1}, Bar{8, 200, 1}}) {
    level(0).valid = level(0).page_open = 1;
    game.ax = static_cast<uint16_t>(b.step);
    call(189, 2, 0x101804A9);
    call(204, 1, 0x1018051A, {0, 0, 40, 0, static_cast<uint16_t>(b.width)});
    EXPECT_EQ(level(0).valid, b.valid) << b.step << " " << b.width;
  }
  EXPECT_EQ(at(40, 25), 9);
  EXPECT_EQ(at(239, 40), 9);
  EXPECT_EQ(at(240, 25), 0);
  EXPECT_EQ(at(40, 41), 0);
  call(190, 1, 0x10180548, {0});
  call(190, 1, 0x10180548, {0});
  EXPECT_EQ(level(0).bulb_count, 2);
  expect_piece(adv->state.art.sp257, 129, 41, 7, 7, 40 + 1, 33);  // the second bulb, 8 eighths on
  // Sprites 64 + 32 x nation + type.
  begin(9);
  level(0).row_y = 60;
  for (const auto& [s, valid] : {std::pair{63, 0}, std::pair{64 + 32 * 8, 0}, std::pair{64 + 32 * 2 + 5, 1}}) {
    level(0).valid = 1;
    call(190, 1, 0x10180732, {static_cast<uint16_t>(s)});
    EXPECT_EQ(level(0).valid, valid) << s;
  }
  EXPECT_EQ(level(0).unit_type, 5);
  M68TestCanvas want(edition(), 320, 200);
  uint8_t unit[12] = {0, 0, 0, 5, 0, 0, 255, 0, 0, 0, 255, 0};
  m68_map_art_draw_unit(&adv->state.art, want.get(), zoom_routines.world_snapshot(), 2, unit, 18, 56);
  for (int32_t y = 50; y < 80; ++y)
    for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(at(x, y), want.at(x, y)) << x << "," << y;
}

TEST_P(AdvisorsPageTest, TheResearchBarsLineIsTheLeadAndTheAdvanceOrThePageIsGivenUp) {
  const auto bar_line = [&] {
    begin(8);
    level(0).name_list = 130, level(0).name_index = 5;
    text_call(98, 0x101805CD, "x", 0, 0, 15);
  };
  const auto expect_line = [&](const std::string& line) {
    EXPECT_EQ(level(0).valid, 1);
    EXPECT_EQ(level(0).pen_x, 160 - width(line) / 2 + width(line)) << line;
    EXPECT_EQ(level(0).pen_y, 26);
  };
  // The fixture's programs name no lead: the Amiga's zeroed hunk reads as an empty one, the Atari ST's map has no row.
  bar_line();
  if (atari()) {
    EXPECT_EQ(level(0).valid, 0) << "no lead";
  } else {
    expect_line("Bronze");
  }
  // The editions the whole program plays on: the Atari ST's gives the lead at the place its map names.
  m68_advisors_release(adv);
  opened = std::make_unique<M68OpenedSource>(GetParam(), atari() ? m68_trial_atari().all() : m68_trial_amiga().all());
  ASSERT_NE(opened->source, nullptr) << opened->message;
  ASSERT_EQ(m68_advisors_init(edition(), adv, opened->source), 1);
  bar_line();
  expect_line(std::string(atari() ? "RESEARCH: " : "") + "Adv05");
}

TEST_P(AdvisorsPageTest, ImprovementIconsAndTheNationButtons) {
  begin(16);
  level(0).row_y = 60;
  level(0).improvements = 1u << 3 | 1u << 4 | 1u << 13 | 1u << 20;
  const std::vector<uint8_t> before(page().pixels, page().pixels + 64000);
  for (const uint16_t d : {0, 22, 23, 24, 46}) call(26, 1, 0x10181F10, {d});
  EXPECT_EQ(std::vector<uint8_t>(page().pixels, page().pixels + 64000), before) << "no icon for these";
  call(26, 1, 0x10181F10, {41});  // icon 37: column 7, row 2; three of the first five improvements before it
  EXPECT_EQ(level(0).valid, 1);
  const M68Picture* sp299 = adv->state.art.sp299;
  for (int32_t r = 0; r < 10; ++r)
    for (int32_t c = 0; c < 18; ++c)
      ASSERT_EQ(at(212 + 18 * 3 + c, 59 + r), sp299->pixels[(70 + r) * sp299->width + 161 + 19 * 7 + c]);
  call(26, 1, 0x10181F10, {5});  // icon 4, column 0 and row 4: only bit 3 lies below bit 4
  EXPECT_EQ(at(212 + 18, 59), sp299->pixels[90 * sp299->width + 161]);

  // The intelligence list's buttons: rows at 44 + 24 n, from x 281 to 318.
  begin(12);
  put_text(vm_far(0x1500, 0x200), "Nord");
  const uint16_t top = 44 + 24 * 2, bottom = top + 20;
  call(27, 1, 0x101815FE, {281, top, 318, bottom, 0x200, 0x1500, 3});
  ASSERT_EQ(level(0).valid, 1);
  EXPECT_EQ(level(0).nation_rows, 1 << 2);
  EXPECT_EQ(at(283, top + 3), 3);
  EXPECT_EQ(at(300, top), 11) << "light top edge";
  EXPECT_EQ(at(281, top + 10), 11);
  EXPECT_EQ(at(300, bottom), 8) << "dark bottom edge";
  EXPECT_EQ(at(318, top + 10), 8);
  for (const auto& box : {std::vector<uint16_t>{281, 45, 318, 65}, std::vector<uint16_t>{281, 44, 317, 64},
                          std::vector<uint16_t>{280, 44, 318, 64}, std::vector<uint16_t>{281, 44 + 24 * 7, 318, 220}}) {
    level(0).valid = 1;
    call(27, 1, 0x101815FE, {box[0], box[1], box[2], box[3], 0x200, 0x1500, 3});
    EXPECT_EQ(level(0).valid, 0) << box[0] << " " << box[1] << " " << box[2];
  }
}

TEST_P(AdvisorsPageTest, TextsAtTheirPlacesWithTheEditionsNames) {
  begin(9);
  // Shortening: each new last character becomes "." unless a blank stands before it.
  char cut[64] = "ABCDEFGHIJ";
  const int32_t limit = width("ABCDEFGHI");
  EXPECT_LE(m68_advisors_shorten(adv, cut, limit), limit);
  EXPECT_EQ(cut[std::strlen(cut) - 1], '.');
  EXPECT_EQ(std::string(cut).substr(0, 8), "ABCDEFGH");
  char blank[64] = "ABCDEFG HI";
  m68_advisors_shorten(adv, blank, width("ABCDEFG H"));
  EXPECT_STREQ(blank, "ABCDEFG H");

  text_call(98, 0x10180777, "HELLO", 30, 40, 7);  // any other line: as the game drew it
  EXPECT_EQ(level(0).pen_x, 30 + width("HELLO"));
  EXPECT_EQ(level(0).pen_y, 40);
  text_call(103, 0x10180777, "HELLO", 100, 40, 7);
  EXPECT_EQ(level(0).pen_x, 100 - width("HELLO") / 2 + width("HELLO"));
  text_call(98, 0x101802D7, "SUB", 3, 99, 7);  // the header's second line
  EXPECT_EQ(level(0).pen_x, 160 - width("SUB") / 2 + width("SUB"));
  EXPECT_EQ(level(0).pen_y, 10);
  text_call(98, 0x10180234, "MAIN", 3, 99, 7);
  EXPECT_EQ(level(0).pen_y, 10) << "the header's main line is not drawn";
  // The unit's name is the edition's.
  level(0).unit_type = 5, level(0).row_y = 70;
  text_call(98, 0x1018074D, "GAMENAME", 50, 50, 7);
  EXPECT_EQ(level(0).pen_x, 36 + width("Phalanx"));
  EXPECT_EQ(level(0).pen_y, 70);
  text_call(98, 0x10180835, "12", 50, 50, 7);
  EXPECT_EQ(level(0).pen_x, 112 + width("12"));
  level(0).unit_type = 28;
  text_call(98, 0x1018074D, "GAMENAME", 50, 50, 7);
  EXPECT_EQ(level(0).valid, 0) << "no edition name";

  // Trade: the figures line and the rebuilt line with the edition's name.
  begin(11);
  level(0).luxury = 1, level(0).tax = 22, level(0).science = 3;
  text_call(98, 0x10180E93, "x", 40, 60, 7);
  EXPECT_EQ(level(0).pen_x, 40 + width(" 1\\/22$/3~"));
  level(0).name_list = 131, level(0).name_index = 1;
  text_call(98, 0x1018118F, "Road to Aldmoor, 12", 20, 70, 7);
  EXPECT_EQ(level(0).pen_x, 20 + width("Road Palace, 12"));
  EXPECT_EQ(level(0).valid, 1);
  text_call(98, 0x1018118F, "Road,Aldmoor 12", 20, 70, 7);
  EXPECT_EQ(level(0).valid, 0) << "the first blank after the last comma";
  begin(16);
  text_call(98, 0x10181E6C, "Aldmoor", 40, 88, 7);
  EXPECT_EQ(level(0).row_y, 88);
  EXPECT_EQ(level(0).pen_x, 16 + width("Aldmoor"));
  text_call(98, 0x1018200E, "A    B  C", 40, 96, 7);
  EXPECT_EQ(level(0).pen_x, 16 + width("A B C"));
}

TEST_P(AdvisorsPageTest, ACitizensRowAndThePortrait) {
  begin(16);
  M68AdvisorsReport& r = level(0);
  r.size = 4, r.happy = 1, r.unhappy = 1, r.specialists = 1, r.specialist_kinds = 2, r.row_y = 60;
  call(25, 1, 0x10181EA0);
  ASSERT_EQ(r.valid, 1);
  const M68Picture* sp257 = adv->state.art.sp257;
  // Seven pixels apart: each piece's last column lies under the next one.
  expect_piece(sp257, 0, 128, 7, 16, 80, 57);           // happy
  expect_piece(sp257, 16, 128, 7, 16, 87, 57);          // content
  expect_piece(sp257, 56, 128, 8, 16, 96 + 7 + 4, 57);  // the specialist of kind 2
  EXPECT_EQ(r.row_phase, 4);
  EXPECT_EQ(at(212, 59), 11);
  EXPECT_EQ(at(301, 68), 11);
  r.size = 0;
  call(25, 1, 0x10181EA0);
  EXPECT_EQ(r.valid, 0);

  // The portrait picture by government and era.
  begin(8);
  game.words[gg::g_government.base() + 2 * 2] = 4;
  game.words[gg::g_qorKnownAdvances.base() + 2 * (5 * 2 + 1)] = 0x10;
  ASSERT_EQ(m68_advisors_draw_portrait(adv, 1), 1);
  const M68Picture* picture = m68_source_picture(opened->source, "govt2m.pix");
  ASSERT_NE(picture, nullptr);
  for (int32_t y = 0; y < 60; ++y)
    for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(at(278 + x, 2 + y), picture->pixels[y * picture->width + 40 + x]);
  game.words[gg::g_government.base() + 2 * 2] = 6;
  EXPECT_EQ(m68_advisors_draw_portrait(adv, 1), 0);
  game.words[gg::g_government.base() + 2 * 2] = 3;
  ASSERT_EQ(m68_advisors_draw_portrait(adv, 0), 1);
  const M68Picture* anarchy = m68_source_picture(opened->source, "govt3a.pix");
  EXPECT_EQ(at(278, 2), anarchy->pixels[0]);
}

TEST_P(AdvisorsPageTest, GoldensOfTheScienceAndMilitaryPages) {
  // The Atari ST presentation publishes its source's palette, as its init does.
  const M68PublishedPalette published(edition(), atari() ? m68_st_source_palette(opened->source) : nullptr);
  game.words[gg::g_government.base() + 2 * 2] = 2;
  game.words[gg::g_qorKnownAdvances.base() + 2 * (5 * 2 + 1)] = 0;
  // Science: the header, the research bar with five bulbs, three advances of the list, the portrait.
  call(8, 1, 0, {2});
  report_dialog();
  call(6, 1, 0x10180000);
  text_call(98, 0x101802D7, "Turn 40", 0, 0, 15);
  game.ax = 12;
  call(189, 2, 0x101804A9);
  call(204, 1, 0x1018051A, {0, 0, 40, 0, 240});
  for (int32_t i = 0; i < 5; ++i) call(190, 1, 0x10180548, {0});
  level(0).name_list = 130, level(0).name_index = 5;
  for (int32_t i = 0; i < 3; ++i) text_call(98, 0x10180645, "x", 0, 0, 14);
  call(18, 1, 0x101804F7);
  show();
  ASSERT_EQ(level(0).valid, 1);
  m68_expect_golden(m68_canvas_surface(&adv->state.shown[0]), "m68_advisors_science_" + edition_tag() + ".png");
  call(8, 2, 0);
  // Military: two rows with their units, names and figures, then the casualty page's frame.
  call(9, 1, 0, {2});
  report_dialog();
  call(6, 1, 0x10180000);
  for (int32_t row = 0; row < 2; ++row) {
    call(95, 1, 0x10180708, {0, static_cast<uint16_t>(40 + 16 * row), 0, 0, 0});
    call(190, 1, 0x10180732, {static_cast<uint16_t>(64 + 32 * 2 + 5)});
    text_call(98, 0x1018074D, "x", 0, 0, 15);
    text_call(98, 0x10180835, "1/1/1", 0, static_cast<int16_t>(42 + 16 * row), 11);
    text_call(98, 0x101808B5, "3", 0, static_cast<int16_t>(42 + 16 * row), 15);
  }
  show();
  ASSERT_EQ(level(0).valid, 1);
  m68_expect_golden(m68_canvas_surface(&adv->state.shown[0]), "m68_advisors_military_" + edition_tag() + ".png");
}

TEST_P(AdvisorsPageTest, GoldensOfTheCasualtiesIntelligenceAndDossierPages) {
  // The Atari ST presentation publishes its source's palette, as its init does.
  const M68PublishedPalette published(edition(), atari() ? m68_st_source_palette(opened->source) : nullptr);
  game.words[gg::g_government.base() + 2 * 2] = 2;
  game.words[gg::g_qorKnownAdvances.base() + 2 * (5 * 2 + 1)] = 0;
  // Casualties: the military report's second page, three rows of losses 7 pixels apart inside the
  // frame, their units at alternating places.
  call(9, 1, 0, {2});
  report_dialog();
  call(10, 1, 0x10180000);
  call(6, 1, 0x10180000);
  for (int32_t row = 0; row < 3; ++row) {
    call(95, 1, 0x10180A4D, {0, static_cast<uint16_t>(27 + 7 * row), 0, 0, 0});
    call(190, 1, 0x10180A78, {static_cast<uint16_t>(64 + 32 * (row + 1) + 5)});
    text_call(98, 0x10180A95, "x", 0, 0, 15);
    text_call(98, 0x10180B0A, std::to_string(2 + row), 0, static_cast<int16_t>(28 + 7 * row), 12);
  }
  show(0x101809A2);
  ASSERT_EQ(level(0).valid, 1);
  m68_expect_golden(m68_canvas_surface(&adv->state.shown[0]), "m68_advisors_casualties_" + edition_tag() + ".png");
  call(9, 2, 0);
  // The intelligence list: a line per nation met, with a button in each row that has a dossier.
  call(12, 1, 0);
  report_dialog();
  call(6, 1, 0x10180000);
  const char* kNations[3] = {"Norse", "Lydians", "Danes"};
  for (int32_t n = 0; n < 3; ++n) {
    const uint16_t top = static_cast<uint16_t>(44 + 24 * n);
    text_call(98, 0x10181500, kNations[n], 16, static_cast<int16_t>(top + 6), static_cast<uint16_t>(17 + n));
    put_text(vm_far(0x1500, 0x200), std::to_string(n + 1));
    if (n != 1) call(27, 1, 0x101815FE, {281, top, 318, static_cast<uint16_t>(top + 20), 0x200, 0x1500,
                                         static_cast<uint16_t>(1 + n)});
  }
  show(0x1018163E);
  ASSERT_EQ(level(0).valid, 1);
  m68_expect_golden(m68_canvas_surface(&adv->state.shown[0]), "m68_advisors_intelligence_" + edition_tag() + ".png");
  // A dossier from the list: its lines, the advance the nation studies by its edition name.
  call(14, 1, 0, {3}, &adv->state.shown[0]);
  call(6, 1, 0x10180000);
  text_call(103, 0x10181C00, "Lydians", 160, 30, 19);
  text_call(98, 0x10181C10, "Government: Monarchy", 20, 50, 15);
  text_call(98, 0x10181C20, "Studying:", 20, 60, 15);
  call(213, 1, 0x10181D30, {130, 5});
  text_call(98, 0x10181D41, "x", 90, 60, 14);
  show();
  ASSERT_EQ(level(1).valid, 1);
  m68_expect_golden(m68_canvas_surface(&adv->state.shown[1]), "m68_advisors_dossier_" + edition_tag() + ".png");
}

INSTANTIATE_TEST_SUITE_P(Editions, AdvisorsPageTest, ::testing::Values(kM68EditionAmiga, kM68EditionAtariSt),
                         m68_edition_name);

INSTANTIATE_TEST_SUITE_P(Editions, AdvisorsTest, ::testing::Values(kM68EditionAmiga, kM68EditionAtariSt),
                         m68_edition_name);

}  // namespace
