// The spaceship scene in both editions over a fake game: the replica of the game's drawing with its
// checks, the stars with their generator, pace and backlog, the click that input becomes, and the
// closing fade.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/game_globals.h"
#include "host/host_api.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_source.h"
#include "m68/scenes/m68_spaceship.h"
#include "m68_core_fixture.h"
#include "present/core_events.h"

namespace {

constexpr uint16_t kShipWindow = 0x400, kShipLaunch = 0x401;
constexpr FarPtr kShipPanelText = 0x14600000;
int32_t ship_kind = 2, ship_scene = 13;
int32_t ship_active_kind() { return ship_kind; }
int32_t ship_shown_scene(const M68Edition*) { return ship_scene; }

// Star positions of the game (port pixels) and what they come to on the canvas, with the generator
// after them; then after 120 steps.
constexpr uint8_t kStartX[20] = {3, 13, 23, 33, 43, 53, 63, 73, 83, 93, 103, 113, 123, 133, 143, 153, 163, 173, 183, 193};
constexpr uint8_t kStartY[20] = {13, 20, 28, 35, 43, 50, 58, 65, 73, 80, 88, 95, 103, 110, 118, 125, 133, 140, 148, 155};
constexpr uint32_t kStartSeed = 0x7BA12187;
constexpr uint8_t kAfterX[20] = {3, 133, 83, 93, 43, 173, 123, 133, 83, 213, 163, 173, 123, 14, 203, 213, 163, 54, 4, 14};
constexpr uint8_t kAfterY[20] = {97, 20, 28, 35, 68, 50, 58, 65, 85, 80, 88, 95, 139, 13, 118, 125, 112, 107, 37, 126};
constexpr uint32_t kAfterSeed = 0xE219F822;

class SpaceshipTest : public M68EditionTest {
 public:
  M68FakeGame game;
  std::unique_ptr<M68OpenedSource> opened;
  M68SpaceshipModule* ship = nullptr;
  const M68ScreenHost saved_host = m68_screen_host;
  InputEvent out[16] = {};

  void SetUp() override {
    ship_kind = atari() ? 3 : 2;
    ship_scene = 13;
    EditionFiles files;
    if (atari()) {
      files = M68AtariEdition().all();
    } else {
      M68AmigaEdition e;
      e.put_string(94, 670, "Launch");
      files = e.all();
    }
    opened = std::make_unique<M68OpenedSource>(GetParam(), files);
    ASSERT_NE(opened->source, nullptr) << opened->message;
    if (atari()) m68_st_publish_palette(edition(), opened->source);
    m68_screen_host = M68ScreenHost{ship_active_kind, saved_host.clock_now, ship_shown_scene};
    ship = static_cast<M68SpaceshipModule*>(host_calloc(sizeof(M68SpaceshipModule)));
    ASSERT_EQ(m68_spaceship_init(edition(), ship, opened->source), 1);
    for (uint32_t i = 0; i < 10; ++i) game.words[gg::g_spaceshipPartTiles.base() + 2 * i] = static_cast<uint16_t>(0x50 + i);
    for (uint32_t j = 0; j < 20; ++j) {
      game.words[gg::g_starX.base() + 2 * j] = static_cast<uint16_t>(16 * j + 5);
      game.words[gg::g_starY.base() + 2 * j] = static_cast<uint16_t>(20 + 12 * j);
    }
    game.words[gg::g_spaceshipFlags.base()] = 0;
    game.string(kShipPanelText, "Mass: 42");
    game.window(kShipWindow, "DIALOG");
    game.windows[kShipWindow].client_rect = W16Rect{40, 30, 552, 350};
    game.regions[kShipWindow] = W16Rect{40, 30, 552, 350};
    game.active = kShipWindow;
  }
  void TearDown() override {
    m68_spaceship_release(ship);
    host_free(ship);
    if (atari()) m68_st_publish_palette(edition(), nullptr);
    m68_screen_host = saved_host;
  }
  M68SpaceshipTracker& t() { return ship->track; }
  void call(uint16_t hook, uint8_t phase, uint32_t ret, std::vector<uint16_t> args = {}, uint64_t us = 0) {
    game.args.clear();
    for (size_t i = 0; i < args.size(); ++i) game.args[static_cast<uint32_t>(i)] = args[i];
    CallEvent e{};
    e.hook = hook, e.phase = phase, e.return_address = ret, e.virtual_us = us;
    m68_spaceship_on_call(ship, &e, nullptr);
  }
  static uint16_t port_off() { return static_cast<uint16_t>(gg::g_spaceshipPort.base()); }
  static uint16_t port_seg() { return static_cast<uint16_t>(gg::g_spaceshipPort.base() >> 16); }
  // The game opens the screen and begins the ship of nation n.
  void begin(uint16_t nation = 2, int16_t display = 0) {
    call(47, 1, 0);
    const WindowEvent created = m68_dialog_created(kShipWindow, 148);
    m68_spaceship_on_message(ship, &created);
    call(49, 1, 0, {nation, static_cast<uint16_t>(display)});
  }
  void tile(uint16_t part, uint16_t x, uint16_t y, uint32_t ret = 0x1070055E) {
    call(167, 1, ret, {static_cast<uint16_t>(0x50 + part), port_off(), port_seg(), x, y});
  }
  void text(uint16_t hook, uint16_t x, uint16_t y, uint16_t colour = 0) {
    call(hook, 1, 0x10700100, {static_cast<uint16_t>(kShipPanelText), static_cast<uint16_t>(kShipPanelText >> 16), x, y, colour});
  }
  // A whole picture as the game draws it.
  void draw_ship() {
    call(204, 1, 0x10700413);
    call(204, 1, 0x1070075C);
    tile(0, 0, 20);
    tile(3, 48, 44);
    tile(7, 336, 284);
    tile(5, 0, 0, 0x10700716);
    call(233, 1, 0x1070068A, {24, 68, 48, 24});
    text(103, 160, 1);
    text(98, 242, 16, 4);
    text(98, 242, 128);
  }
  void copy() { call(93, 2, 0x10700DC2, {port_off(), port_seg()}); }
  void pump() {
    game.words[0x14700000] = 0;
    call(50, 1, 0x10700E48, {0, 0, 0x0000, 0x1470});
  }
  InputEvent key(uint16_t kind, uint16_t vk, uint16_t character) const {
    InputEvent e{};
    e.kind = kind, e.vk = vk, e.character = character, e.target = atari() ? 6 : 5;
    return e;
  }
  InputEvent press(int32_t x, int32_t y) const {
    InputEvent e{};
    e.kind = kInputLeftDown, e.x = static_cast<int16_t>(x), e.y = static_cast<int16_t>(y), e.buttons = 1;
    e.target = atari() ? 6 : 5;
    return e;
  }
  int32_t in(const InputEvent& e) { return m68_spaceship_input(ship, &e, out, 16); }
  int32_t update(uint64_t now) { return m68_spaceship_update(ship, now); }
};

TEST_P(SpaceshipTest, ACallOfAnUnexpectedShapeKeepsTheSceneHidden) {
  struct Case {
    const char* what;
    void (*step)(SpaceshipTest*);
  };
  const Case cases[] = {
      {"nothing wrong", [](SpaceshipTest*) {}},
      {"nation 8", [](SpaceshipTest* s) { s->call(49, 1, 0, {8, 0}); }},
      {"a part off the grid", [](SpaceshipTest* s) { s->tile(1, 25, 20); }},
      {"a part beyond x 336", [](SpaceshipTest* s) { s->tile(1, 360, 20); }},
      {"a part beyond y 284", [](SpaceshipTest* s) { s->tile(1, 24, 308); }},
      {"a row off the grid", [](SpaceshipTest* s) { s->tile(1, 24, 30); }},
      {"a second-place part other than 5", [](SpaceshipTest* s) { s->tile(4, 0, 0, 0x10700716); }},
      {"a tile of no part", [](SpaceshipTest* s) { s->call(167, 1, 0x1070055E, {0x99, port_off(), port_seg(), 0, 20}); }},
      {"another port", [](SpaceshipTest* s) { s->call(167, 1, 0x1070055E, {0x51, 0, 0x1234, 0, 20}); }},
      {"a frame of 36", [](SpaceshipTest* s) { s->call(233, 1, 0x1070068A, {24, 20, 36, 24}); }},
      {"text at y 12", [](SpaceshipTest* s) { s->text(98, 242, 12); }},
      {"text at y 136", [](SpaceshipTest* s) { s->text(98, 242, 136); }},
      {"text at x 200", [](SpaceshipTest* s) { s->text(98, 200, 16); }},
      {"a title not centred", [](SpaceshipTest* s) { s->text(98, 160, 1); }},
      {"a title at y 2", [](SpaceshipTest* s) { s->text(103, 160, 2); }},
  };
  for (const Case& c : cases) {
    m68_spaceship_reset(ship);
    begin();
    draw_ship();
    c.step(this);
    copy();
    const bool fine = std::strcmp(c.what, "nothing wrong") == 0;
    EXPECT_EQ(update(1000000), fine ? 1 : 0) << c.what;
    EXPECT_EQ(t().picture_ready, fine ? 1 : 0) << c.what;
  }
  // Panel lines at y 16 to 128 in steps of 8 are the panel's.
  m68_spaceship_reset(ship);
  begin();
  for (uint16_t y = 16; y <= 128; y += 8) text(98, 242, y);
  copy();
  EXPECT_EQ(update(1000000), 1);
  // Another window active, or the window gone: hidden.
  game.active = 0x999;
  EXPECT_EQ(update(1000000), 0);
  game.active = kShipWindow;
  const WindowEvent destroyed = m68_window_event(kWinEvDestroyed, kShipWindow);
  m68_spaceship_on_message(ship, &destroyed);
  EXPECT_EQ(update(1000000), 0);
}

TEST_P(SpaceshipTest, TheStarsFromTheirSeedAtTheNationsPace) {
  begin(2);
  draw_ship();
  copy();
  ASSERT_EQ(t().stars_valid, 1);
  EXPECT_EQ(std::vector<uint8_t>(t().star_x, t().star_x + 20), std::vector<uint8_t>(kStartX, kStartX + 20));
  EXPECT_EQ(std::vector<uint8_t>(t().star_y, t().star_y + 20), std::vector<uint8_t>(kStartY, kStartY + 20));
  EXPECT_EQ(t().seed, kStartSeed);
  ASSERT_EQ(update(1000000), 1);
  EXPECT_EQ(t().next_step, 1000000u);
  EXPECT_EQ(update(1000000 + 79999), 1);
  EXPECT_EQ(t().steps, 0u) << "80 ms without the nation's bit";
  update(1000000 + 80000);
  EXPECT_EQ(t().steps, 1u);
  game.words[gg::g_spaceshipFlags.base()] = 1 << 2;
  update(1000000 + 120000);
  EXPECT_EQ(t().steps, 2u) << "40 ms with it";
  // 120 steps in all, from frames of 0.4 s.
  uint64_t now = 1000000 + 120000;
  while (t().steps < 120) update(now += 40000);
  EXPECT_EQ(std::vector<uint8_t>(t().star_x, t().star_x + 20), std::vector<uint8_t>(kAfterX, kAfterX + 20));
  EXPECT_EQ(std::vector<uint8_t>(t().star_y, t().star_y + 20), std::vector<uint8_t>(kAfterY, kAfterY + 20));
  EXPECT_EQ(t().seed, kAfterSeed);
  // A pause of 33 periods: 32 steps, then on from the time of the frame.
  const uint32_t steps = t().steps;
  const uint64_t from = t().next_step;
  update(from + 33 * 40000);
  EXPECT_EQ(t().steps, steps + 32);
  EXPECT_EQ(t().next_step, from + 33 * 40000);
  update(from + 34 * 40000 - 1);
  EXPECT_EQ(t().steps, steps + 32);
  update(from + 34 * 40000);
  EXPECT_EQ(t().steps, steps + 33);

  // Stars are drawn on colour 0 only.
  M68Canvas* shown = &ship->state.shown;
  M68Canvas* drawing = &ship->state.drawing;
  for (int32_t j = 0; j < 20; ++j) {
    const int32_t at = 320 * t().star_y[j] + t().star_x[j];
    const uint8_t under = drawing->pixels[at];
    EXPECT_EQ(shown->pixels[at], under != 0 ? under : (j % 4 == 0 ? 7 : j % 4 == 1 ? 3 : 8)) << j;
  }
  // Stars out of range leave the picture without them.
  m68_spaceship_reset(ship);
  game.words[gg::g_starY.base() + 2 * 7] = 400;
  begin(2);
  copy();
  EXPECT_EQ(t().stars_valid, 0);
  EXPECT_EQ(update(1000000), 1);
}

TEST_P(SpaceshipTest, AKeyOrClickClicksTheWindowAndLaunchPressesTheButton) {
  game.window(kShipLaunch, "BUTTON", kShipWindow, 999);
  game.regions[kShipLaunch] = W16Rect{400, 300, 500, 340};
  begin(2);
  draw_ship();
  copy();
  ASSERT_EQ(t().button, kShipLaunch);
  if (atari()) {
    EXPECT_EQ(update(1000000), 0) << "no launch label in the Atari ST's block 94: the game's own screen";
    return;
  }
  ASSERT_EQ(update(1000000), 1);
  EXPECT_EQ(in(key(kInputKeyDown, 'X', 0x8000 | 'x')), 0) << "the game does not wait yet";
  in(key(kInputKeyUp, 'X', 0));
  pump();
  struct Case {
    InputEvent e;
    int32_t x, y;
  };
  const Case cases[] = {
      {key(kInputKeyDown, 'X', 0x8000 | 'x'), 72, 62},
      {key(kInputKeyDown, 'L', 0x8000 | 'L'), 72, 62},
      {key(kInputKeyDown, 'L', 0x8000 | 'l'), 450, 320},
      {press(250, 195), 450, 320},
      {press(242, 195), 72, 62},
      {press(300, 189), 72, 62},
  };
  for (const Case& c : cases) {
    t().click_sent = 0;
    ASSERT_EQ(in(c.e), 3) << c.e.kind << " " << c.e.character;
    EXPECT_EQ(out[0].kind, kInputMouseMove);
    EXPECT_EQ(out[1].kind, kInputLeftDown);
    EXPECT_EQ(out[1].x, c.x);
    EXPECT_EQ(out[1].y, c.y);
    EXPECT_EQ(out[2].kind, kInputLeftUp);
    EXPECT_EQ(in(c.e.kind == kInputKeyDown ? key(kInputKeyUp, c.e.vk, 0) : InputEvent{.kind = kInputLeftUp}), 0);
  }
  t().click_sent = 0;
  EXPECT_EQ(in(key(kInputKeyDown, 16, 0)), 0) << "Shift";
  EXPECT_EQ(in(key(kInputKeyDown, 'A', 0x8000 | 'a')), 3);
  EXPECT_EQ(in(key(kInputKeyDown, 'B', 0x8000 | 'b')), 0) << "once";
  const InputEvent release = key(kInputKeyUp, 'A', 0);
  EXPECT_EQ(m68_spaceship_wants_input(ship, &release), 1);
  // The pump's answer ends the wait.
  game.words[0x14700000] = 1;
  call(50, 2, 0x10700E48, {0, 0, 0x0000, 0x1470});
  EXPECT_EQ(t().waiting, 0);
  // A ship shown for a time takes input but sends nothing.
  m68_spaceship_reset(ship);
  begin(2, 3);
  copy();
  pump();
  ASSERT_EQ(update(1000000), 1);
  EXPECT_EQ(in(key(kInputKeyDown, 'C', 0x8000 | 'c')), 0);
  EXPECT_EQ(t().keys_down[int{'C'}], 1);
}

TEST_P(SpaceshipTest, TheClosingFade) {
  begin(2);
  draw_ship();
  copy();
  ASSERT_EQ(update(1000000), 1);
  call(48, 1, 0, {}, 2000000);
  ASSERT_EQ(t().closing, 1);
  EXPECT_EQ(t().close_window, kShipWindow);
  EXPECT_EQ(ship->state.shown.pixels[320 * 100 + 100], 0);
  if (atari()) {
    EXPECT_EQ(update(2000000), 0) << "no fade";
    EXPECT_EQ(t().closing, 0);
    return;
  }
  EXPECT_EQ(update(2040000), 1);
  const uint8_t* from = ship->state.art.sp256->palette;
  int32_t darker = 0;
  for (int32_t i = 0; i < 96; ++i) darker += ship->state.shown.palette[i] < from[i] ? 1 : 0;
  EXPECT_GT(darker, 0) << "fading";
  uint64_t now = 2040000;
  int32_t frames = 0;
  while (update(now += 20000) == 1) ++frames;
  EXPECT_LE(frames, 30);
  EXPECT_EQ(t().closing, 0);
  // A close while another window is active has no fade.
  m68_spaceship_reset(ship);
  begin(2);
  copy();
  game.active = 0x999;
  call(48, 1, 0);
  EXPECT_EQ(t().closing, 0);
}

TEST_P(SpaceshipTest, TheShipWithItsStarsGolden) {
  begin(2);
  draw_ship();
  copy();
  ASSERT_EQ(update(1000000), 1);
  update(1000000 + 40 * 80000);
  const uint8_t band = ship->state.art.primary[2];
  M68Canvas* d = &ship->state.drawing;
  for (const auto& [x, y] : {std::pair{5, 4}, std::pair{300, 100}, std::pair{0, 100}, std::pair{100, 199}})
    EXPECT_EQ(d->pixels[320 * y + x], band) << x << "," << y;
  EXPECT_EQ(d->pixels[320 * 100 + 1], 0);
  m68_expect_golden(m68_canvas_surface(&ship->state.shown), std::string("m68_spaceship_") + (atari() ? "atarist" : "amiga") + ".png");
}

INSTANTIATE_TEST_SUITE_P(Editions, SpaceshipTest, ::testing::Values(kM68EditionAmiga, kM68EditionAtariSt),
                         m68_edition_name);

}  // namespace
