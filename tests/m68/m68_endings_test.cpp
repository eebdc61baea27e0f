// The endings and newspaper scene in both editions over a fake game: king.txt's sections, the modes
// begun and ended by the game's calls, the About card and movie, the newspaper, the replay's squares
// and top line, the arrival, the destruction and the conquest on a test clock, and the waits
// answered with an Escape pair.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dos/dos_routines.h"
#include "game/game_globals.h"
#include "host/host_api.h"
#include "m68/core/m68_call_sites.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_source.h"
#include "m68/dialogs/m68_scene_helpers.h"
#include "m68/scenes/m68_endings.h"
#include "m68_core_fixture.h"
#include "m68_fixture.h"
#include "present/core_events.h"
#include "present/probe_tables.h"
#include "w16/gdi/w16_draw_record.h"

namespace {

constexpr uint16_t kEnTestWindow = 0x500, kEnTestMap = 0x300;
constexpr FarPtr kEnTestArgs = vm_far(0x1420, 0x1000);
constexpr FarPtr kEnTestWindowWord = vm_far(0x1420, 0x2000), kEnTestText = vm_far(0x1420, 0x3000),
                 kEnTestRect = vm_far(0x1420, 0x4000), kEnTestGraf = vm_far(0x1420, 0x5000);
constexpr uint64_t kTick = 20000;

int32_t en_test_kind = 2;
uint64_t en_test_now = 0;
int32_t en_test_scene = 16;

// The lines of a text file, for the section reader.
int32_t en_test_lines(const void* user, int32_t line, const uint8_t** start, uint32_t* length) {
  const auto* lines = static_cast<const std::vector<std::string>*>(user);
  if (line < 0 || line >= static_cast<int32_t>(lines->size())) return 0;
  *start = reinterpret_cast<const uint8_t*>((*lines)[static_cast<size_t>(line)].data());
  *length = static_cast<uint32_t>((*lines)[static_cast<size_t>(line)].size());
  return 1;
}

std::vector<std::string> en_split(const std::string& body) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at <= body.size()) {
    const size_t nl = body.find('\n', at);
    if (nl == std::string::npos) {
      if (at < body.size()) out.push_back(body.substr(at));
      break;
    }
    out.push_back(body.substr(at, nl - at));
    at = nl + 1;
  }
  return out;
}

const char kEnSubst[5][128] = {"Us", "Them", "99", "R1", "R2"};

// The section's lines, or {} when the reader refuses it.
std::vector<std::string> en_section(const std::string& body, const char* name) {
  static char lines[kM68EndingsLines][kM68EndingsLineBytes];
  const std::vector<std::string> file = en_split(body);
  const int32_t n = m68_endings_section_of(en_test_lines, &file, name, kEnSubst, lines);
  std::vector<std::string> out;
  for (int32_t i = 0; i < n; ++i) out.emplace_back(lines[i]);
  return out;
}

TEST(EndingsSection, ReadsSectionsByTheirWholeName) {
  struct Case {
    const char* what;
    std::string body;
    std::vector<std::string> lines;
  };
  const std::string long255(255, 'a'), long256(256, 'a');
  const std::string breaks23 = [] {
    std::string s;
    for (int i = 0; i < 23; ++i) s += "x^";
    return s + "y";
  }();
  const Case cases[] = {
      {"a header only starting with the name is skipped", "*SPACE2\nno\n\n*SPACE\nB^C\n", {"B", "C "}},
      {"a section ending in ^ has no empty last line", "*SPACE\nA^\nB^\n\n", {"A", "B"}},
      {"source lines join with a space", "*SPACE\nab\ncd\n*END\n", {"ab cd "}},
      {"the keys take the game's texts", "*SPACE\n$US, $THEM $BUCKS$RPLC1$RPLC2$X^\n", {"Us, Them 99R1R2$X"}},
      {"a line of 255 characters fits", "*SPACE\n" + long255 + "^\n", {long255}},
      {"a line of 256 characters fails", "*SPACE\n" + long256 + "^\n", {}},
      {"23 breaks give 24 lines", "*SPACE\n" + breaks23 + "\n", std::vector<std::string>(23, "x")},
      {"24 breaks fail", "*SPACE\n" + breaks23 + "^z\n", {}},
      {"a missing section fails", "*SPACE2\nA\n", {}},
      {"an empty section fails", "*SPACE\n\nA\n", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> want = c.lines;
    if (std::string(c.what) == "23 breaks give 24 lines") want.push_back("y ");
    EXPECT_EQ(en_section(c.body, "SPACE"), want) << c.what;
  }
}

TEST(EndingsSection, ReplaySquaresKeepToTheGameGrid) {
  struct Case {
    int32_t x0, y0, x1, y1, ok, x, y;
  };
  const Case cases[] = {{490, 304, 496, 310, 1, 316, 196}, {16, 22, 22, 28, 1, 0, 8}, {16, 16, 22, 22, 0, 0, 0},
                        {496, 22, 502, 28, 0, 0, 0},       {17, 22, 23, 28, 0, 0, 0}, {16, 22, 23, 28, 0, 0, 0},
                        {16, 310, 22, 316, 0, 0, 0},       {10, 22, 16, 28, 0, 0, 0}};
  for (const Case& c : cases) {
    int32_t x = 0, y = 0;
    EXPECT_EQ(m68_endings_square_place(c.x0, c.y0, c.x1, c.y1, &x, &y), c.ok) << c.x0 << "," << c.y0;
    if (c.ok != 0) EXPECT_EQ(x * 1000 + y, c.x * 1000 + c.y) << c.x0 << "," << c.y0;
  }
}

class EndingsTest : public M68EditionTest {
 protected:
  M68FakeGame game;
  std::unique_ptr<M68OpenedSource> opened;
  M68EndingsModule* en = nullptr;
  const M68ScreenHost saved_host = m68_screen_host;
  const DosRoutines saved_routines = dos_routines;
  InputEvent out[8] = {};

  void SetUp() override { open(m68_endings_edition(atari())); }
  void open(EditionFiles files) {
    close();
    en_test_kind = atari() ? 3 : 2;
    en_test_now = 1000000;
    en_test_scene = 16;
    m68_screen_host = M68ScreenHost{[] { return en_test_kind; }, [](const M68Edition*) { return en_test_now; },
                                      [](const M68Edition*) { return en_test_scene; }};
    dos_install_palace_routines();
    opened = std::make_unique<M68OpenedSource>(GetParam(), std::move(files));
    ASSERT_NE(opened->source, nullptr) << opened->message;
    if (atari()) m68_st_publish_palette(edition(), opened->source);
    en = static_cast<M68EndingsModule*>(host_calloc(sizeof(M68EndingsModule)));
    en->edition = edition();
    ASSERT_EQ(m68_endings_init(edition(), en, opened->source), 1);
    game.window(kEnTestMap, "MAP");
    game.window(kEnTestWindow, "DIALOG");
    game.active = kEnTestWindow;
    game.words[kEnTestWindowWord] = kEnTestWindow;
    for (uint32_t k = 0; k < 5; ++k)
      game.string(vm_far_add(gg::g_textSubstParams.base(), 32 * k), std::string("S") + std::to_string(k));
    game.string(gg::g_messageText.base(), "");
    game.words[gg::g_humanPlayer.base()] = 1;
    for (uint32_t n = 0; n < 8; ++n) game.words[vm_far_add(gg::g_playerQorId.base(), 2 * n)] = static_cast<uint16_t>(n);
  }
  void close() {
    if (en != nullptr) {
      m68_endings_release(en);
      host_free(en);
      en = nullptr;
    }
    if (opened != nullptr && atari()) m68_st_publish_palette(edition(), nullptr);
    opened.reset();
  }
  void TearDown() override {
    close();
    m68_screen_host = saved_host;
    dos_routines = saved_routines;
  }
  M68EndingsState& st() { return en->state; }
  M68EndingsScene& sc() { return en->scene; }
  const M68Picture* picture(const char* name) const { return m68_source_picture(opened->source, name); }
  static uint8_t px(const M68Canvas& c, int32_t x, int32_t y) { return c.pixels[y * c.width + x]; }
  static bool same(const M68Canvas& a, const M68Canvas& b) {
    return std::memcmp(a.pixels, b.pixels, static_cast<size_t>(a.width * a.height)) == 0;
  }
  static uint16_t lo(FarPtr p) { return static_cast<uint16_t>(p & 0xFFFF); }
  static uint16_t hi(FarPtr p) { return static_cast<uint16_t>(p >> 16); }

  void call(uint16_t hook, uint8_t phase, uint32_t ret, std::vector<uint16_t> args = {}, uint64_t us = 0) {
    game.args.clear();
    for (size_t i = 0; i < args.size(); ++i) game.args[static_cast<uint32_t>(i)] = args[i];
    CallEvent e{};
    e.hook = hook, e.phase = phase, e.return_address = ret, e.args = kEnTestArgs, e.virtual_us = us;
    m68_endings_on_call(en, &e, nullptr);
  }
  // A port copy to the screen's window.
  void copy_port(uint32_t ret, uint64_t us = 0) {
    call(kHookCopyPortToWindow, 2, ret, {0, 0, lo(kEnTestWindowWord), hi(kEnTestWindowWord)}, us);
  }
  void text_call(uint16_t hook, uint32_t ret, const std::string& text, uint64_t us = 0) {
    game.string(kEnTestText, text);
    call(hook, 1, ret, {lo(kEnTestText), hi(kEnTestText)}, us);
  }
  void destroyed(uint16_t handle) {
    const WindowEvent e = m68_window_event(kWinEvDestroyed, handle);
    m68_endings_on_message(en, &e);
  }
  M68Canvas* update(uint64_t us) {
    en_test_now = us;
    return m68_endings_update(en, us) != 0 ? m68_endings_canvas(en) : nullptr;
  }
  uint8_t tag() const { return atari() ? 6 : 5; }
  int32_t in(uint16_t kind, uint16_t vk = 0, int32_t capacity = 8) {
    std::memset(out, 0, sizeof out);
    InputEvent e{};
    e.kind = kind, e.vk = vk, e.target = tag();
    return m68_endings_input(en, &e, out, capacity);
  }
  void expect_escape(int32_t n) { m68_expect_escape(out, n); }
  void wait_at(uint32_t site) {
    call(kHookWaitForKeyOrClick, 1, site);
    call(kHookFlushInputEvents, 2, kM68RetWaitForKeyOrClick0C3D);
  }
  std::string golden(const char* what) const {
    return std::string("m68_endings_") + what + (atari() ? "_atarist.png" : "_amiga.png");
  }
  // The arrival begun for nation, its text loaded at us.
  void arrival(int32_t nation, uint64_t us) {
    call(kHookShowSpaceshipArrival, 1, 0, {static_cast<uint16_t>(nation)});
    copy_port(0x11D802F4);
    call(kHookGetIndCString, 1, 0x11D803E5, {}, us);
  }
  void destruction(uint64_t us) {
    call(kHookShowQorvaniaDestroyed, 1, 0);
    copy_port(0x11D80946);
    call(kHookGetIndCString, 1, 0x11D80A96, {}, us);
  }
};

TEST_P(EndingsTest, ModesFollowTheGamesCalls) {
  // A newspaper exit ends a running conquest, and a running arrival.
  call(kHookShowConquerorEnding, 1, 0);
  EXPECT_EQ(st().mode, 5);
  call(kHookPlayReplay, 1, 0);
  EXPECT_EQ(st().mode, 5) << "no replay begins during the conquest";
  call(kHookShowNewspaper, 2, 0);
  EXPECT_EQ(st().mode, 0);
  arrival(2, 0);
  EXPECT_EQ(st().mode, 2);
  call(kHookShowNewspaper, 2, 0);
  EXPECT_EQ(st().mode, 0);
  // A new entry replaces a mode; the About exit ends only its own.
  call(kHookShowAboutBox, 1, 0);
  EXPECT_EQ(st().mode, 6);
  call(kHookShowNewspaper, 1, 0, {0});
  EXPECT_EQ(st().mode, 1);
  call(kHookShowAboutBox, 2, 0);
  EXPECT_EQ(st().mode, 1);
  // The replay menu's entry begins the replay, over the newspaper, and its exit ends it.
  call(kHookRunReplayMenu, 1, 0);
  EXPECT_EQ(st().mode, 4);
  call(kHookRunReplayMenu, 2, 0);
  EXPECT_EQ(st().mode, 0);
}

TEST_P(EndingsTest, OnlyTheTimedEndingsWinOverOtherScenes) {
  call(kHookShowNewspaper, 1, 0, {0xFFFE});
  copy_port(0x11380608);
  EXPECT_NE(update(1000), nullptr);
  EXPECT_EQ(m68_endings_card_shown(en), 0);
  call(kHookShowAboutBox, 1, 0);
  copy_port(0x10B010DC);
  EXPECT_NE(update(1000), nullptr);
  EXPECT_EQ(m68_endings_card_shown(en), 0);
  game.words[gg::g_replayMode.base()] = 2;
  call(kHookPlayReplay, 1, 0);
  copy_port(0x11800514);
  EXPECT_NE(update(1000), nullptr);
  EXPECT_EQ(m68_endings_card_shown(en), 0);
  EXPECT_EQ(m68_endings_hides_pointer(en), 1);
  // The destruction keeps its shown flag when its window goes; the newspaper does not.
  destruction(0);
  copy_port(0x11D80946);
  EXPECT_EQ(m68_endings_card_shown(en), 1);
  destroyed(kEnTestWindow);
  EXPECT_EQ(st().shown, 1);
  EXPECT_EQ(update(0), nullptr) << "no window";
  call(kHookShowNewspaper, 1, 0, {0});
  copy_port(0x11380608);
  destroyed(kEnTestWindow);
  EXPECT_EQ(st().shown, 0);
}

TEST_P(EndingsTest, SubstitutionTextsAreReadWithinTheirOwnBytes) {
  destruction(0);
  EXPECT_EQ(st().line_count, 3);
  // Text 1 fills its 32 bytes without a NUL: the section is refused rather than read on.
  for (uint32_t i = 0; i < 32; ++i) game.bytes[vm_far_add(gg::g_textSubstParams.base(), 32 + i)] = 'z';
  game.string(vm_far_add(gg::g_textSubstParams.base(), 64), "S2");
  destruction(0);
  EXPECT_EQ(st().line_count, 0);
  EXPECT_EQ(st().ok, 0);
  game.string(vm_far_add(gg::g_textSubstParams.base(), 32), std::string(31, 'z'));
  destruction(0);
  EXPECT_EQ(st().line_count, 3);
  EXPECT_EQ(st().ok, 1);
}

TEST_P(EndingsTest, AboutCardAndMovie) {
  call(kHookShowAboutBox, 1, 0);
  const WindowEvent created = m68_dialog_created(kEnTestWindow, 129);
  m68_endings_on_message(en, &created);
  EXPECT_EQ(st().window, kEnTestWindow);
  ASSERT_NE(update(0), nullptr);
  m68_expect_golden(m68_canvas_surface(&sc().shown), golden("about").c_str());
  // A movie picture is read into the back canvas; the port copy swaps it in.
  m68_fill(&sc().back, 0, 0, 320, 200, 3);
  call(kHookGR_PicRead, 1, 0x10B00F45);
  EXPECT_TRUE(same(sc().back, sc().work));
  m68_fill(&sc().back, 0, 0, 10, 10, 9);
  copy_port(0x10B010DC);
  EXPECT_EQ(px(sc().shown, 0, 0), 9);
  EXPECT_EQ(px(sc().back, 0, 0), px(sc().shown, 20, 20)) << "the card went behind";
  // A movie text drawn to the work canvas is published; one with its top at 116 gives up.
  for (const auto& [top, ok] : {std::pair{115, 1}, std::pair{116, 0}}) {
    game.string(kEnTestText, "Hello");
    game.words[vm_far_add(kEnTestRect, 2)] = static_cast<uint16_t>(top);
    call(kHookDrawTextInRect, 1, 0x10B01280, {lo(kEnTestText), hi(kEnTestText), lo(kEnTestRect), hi(kEnTestRect), 0});
    EXPECT_EQ(st().ok, ok) << top;
  }
}

TEST_P(EndingsTest, NewspaperPage) {
  game.string(gg::g_messageText.base(), "News of the day");
  call(kHookShowNewspaper, 1, 0, {0});
  const M68Picture* figures = picture("sp257.pix");
  for (int32_t i = 0; i < 32; ++i) {
    game.ax = static_cast<uint16_t>(i % 3 == 0 ? 1 : 2);
    call(kHookRandomBelow, 2, 0x113801CD);
    if (i == 30) EXPECT_TRUE(m68_has_piece(sc().work, figures, 176, 128, 20, 9, 20, 100)) << "not redrawn yet";
  }
  for (int32_t i = 0; i < 16; ++i)
    EXPECT_TRUE(m68_has_piece(sc().work, figures, 176, 128, 20, 9, 20 * i, 100 - (i % 3 == 0 ? 1 : 0))) << i;
  // Communism's picture whatever the advances; another government's by the advance bit.
  game.words[vm_far_add(gg::g_qorKnownAdvances.base(), 12)] = 0x10;
  for (const auto& [government, name] : {std::pair{3, "govt3a.pix"}, std::pair{4, "govt2m.pix"}}) {
    game.words[vm_far_add(gg::g_government.base(), 2)] = static_cast<uint16_t>(government);
    call(kHookDrawAdvisorPortrait, 1, 0x11380250, {0, 0, 1});
    EXPECT_TRUE(m68_has_piece(sc().work, picture(name), 40, 0, 40, 60, 100, 118)) << name;
  }
  game.words[vm_far_add(gg::g_government.base(), 2)] = 1;
  call(kHookDrawAdvisorPortrait, 1, 0x11380250, {0, 0, 2});
  text_call(kHookDrawScreenText, 0x113802A8, "caption");
  text_call(kHookDrawTextInRect, 0x1138049B, "Times");
  text_call(kHookDrawScreenText, 0x113805C7, "Top line");
  // A text from another site of the newspaper is read, not drawn.
  M68TestCanvas before(edition(), 320, 200);
  m68_canvas_restore(before.get(), &sc().work);
  text_call(kHookDrawScreenText, 0x11380100, "elsewhere");
  EXPECT_TRUE(same(*before.get(), sc().work));
  EXPECT_EQ(st().ok, 1);
  copy_port(0x11380608);
  ASSERT_NE(update(0), nullptr);
  m68_expect_golden(m68_canvas_surface(&sc().shown), golden("newspaper").c_str());
  call(kHookDrawScreenText, 1, 0x11380100, {lo(kEnTestText + 0x800), hi(kEnTestText + 0x800)});
  EXPECT_EQ(st().ok, 0) << "an unreadable text gives up";
}

TEST_P(EndingsTest, NewspaperOfKindMinusTwoIsWhite) {
  call(kHookShowNewspaper, 1, 0, {0xFFFE});
  for (int32_t i = 0; i < 32; ++i) call(kHookRandomBelow, 2, 0x113801CD);
  copy_port(0x11380608);
  ASSERT_NE(update(0), nullptr);
  int32_t other = 0;
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 320; ++x) other += px(sc().shown, x, y) != 15 && y > 36 && y != 97 ? 1 : 0;
  EXPECT_EQ(other, 0) << "no figures, no menu";
}

TEST_P(EndingsTest, ReplaySquaresAndTopLine) {
  game.words[gg::g_replayMode.base()] = 1;
  call(kHookRunReplayMenu, 1, 0);
  call(kHookPlayReplay, 1, 0);
  EXPECT_EQ(st().mode, 4);
  game.words[gg::g_graf.base()] = lo(kEnTestGraf);
  game.words[vm_far_add(gg::g_graf.base(), 2)] = hi(kEnTestGraf);
  game.words[vm_far_add(kEnTestGraf, 2)] = 0x77;
  game.bytes[vm_far_add(gg::g_egaToSystemColor.base(), 1)] = 40;
  game.bytes[vm_far_add(gg::g_egaToSystemColor.base(), 8)] = 41;
  auto square = [&](int16_t x0, int16_t y0) {
    DrawRecord r{};
    r.kind = kDrawFillRect, r.dc = 0x77;
    r.args[0] = x0, r.args[1] = y0, r.args[2] = static_cast<int16_t>(x0 + 6), r.args[3] = static_cast<int16_t>(y0 + 6);
    WindowEvent e{};
    e.kind = 21, e.draw = &r;
    m68_endings_on_message(en, &e);
  };
  call(kHookCreateBrushForColorIndex, 1, 0x11800470, {41});
  EXPECT_EQ(st().fill_colour, 8);
  square(490, 304);
  for (int32_t y = 196; y < 200; ++y)
    for (int32_t x = 316; x < 320; ++x) EXPECT_EQ(px(sc().work, x, y), 8);
  call(kHookCreateBrushForColorIndex, 1, 0x11800470, {40});
  square(16, 22);
  EXPECT_EQ(px(sc().work, 0, 8), 1);
  text_call(kHookDrawScreenText, 0x11800F3E, "Replay of the year 1000");
  copy_port(0x11800514);
  ASSERT_NE(update(0), nullptr);
  m68_expect_golden(m68_canvas_surface(&sc().shown), golden("replay").c_str());
  call(kHookCreateBrushForColorIndex, 1, 0x11800470, {40});
  square(16, 16);
  EXPECT_EQ(st().ok, 0) << "row 0 is off the grid";
  call(kHookCreateBrushForColorIndex, 1, 0x11800470, {40});
}

TEST_P(EndingsTest, ReplayLineIsCutToFit) {
  const M68Font* font = m68_source_font(opened->source, 1);
  std::string text;
  while (m68_text_width(edition(), font, (text + "W").c_str(), static_cast<int32_t>(text.size()) + 1) <= 312)
    text += "W";
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
  EXPECT_EQ(m68_endings_fit_line(edition(), font, buffer), static_cast<int32_t>(text.size())) << "whole";
  std::snprintf(buffer, sizeof buffer, "%sWWWWW", text.c_str());
  const int32_t n = m68_endings_fit_line(edition(), font, buffer);
  EXPECT_LE(m68_text_width(edition(), font, buffer, n), 312);
  EXPECT_EQ(buffer[n - 1], '.');
  EXPECT_GT(m68_text_width(edition(), font, (std::string(buffer) + "W").c_str(), n + 1), 312 - 40);
}

TEST_P(EndingsTest, ArrivalOfAnotherShip) {
  arrival(2, 0);
  ASSERT_EQ(st().line_count, 3);
  update(800 * kTick);
  EXPECT_EQ(st().ship_x, 100);
  EXPECT_EQ(st().phase, 0);
  update(2559 * kTick);
  EXPECT_EQ(st().ship_x, 319);
  update(2700 * kTick);
  EXPECT_EQ(st().phase, 0) << "no text before the second picture";
  EXPECT_EQ(std::memcmp(sc().shown.palette, sc().back.palette, 96), 0) << "no fade for another's ship";
  copy_port(0x11D8067D, 3000 * kTick);
  update(3000 * kTick);
  EXPECT_EQ(st().phase, 1);
  EXPECT_EQ(st().line, 2) << "15 lines or fewer all at once";
  EXPECT_EQ(st().all_shown, 1);
  EXPECT_EQ(px(sc().shown, 280, 32), 0) << "no blink";
  EXPECT_EQ(m68_endings_card_shown(en), 1);
}

TEST_P(EndingsTest, ArrivalTextWaitsForTheApproach) {
  arrival(3, 0);
  copy_port(0x11D8067D, 1000 * kTick);
  update(2559 * kTick);
  EXPECT_EQ(st().phase, 0);
  update(2560 * kTick);
  EXPECT_EQ(st().phase, 1) << "the second picture came first";
}

TEST_P(EndingsTest, UpperShelfHeadsComeFromTheSecondRow) {
  call(kHookShowConquerorEnding, 1, 0);
  st().slots[7] = 8;
  st().slots[0] = 3;
  st().phase = 2;
  m68_endings_cabinet_draw(en);
  EXPECT_EQ(st().ok, 1);
  EXPECT_TRUE(m68_has_piece(sc().work, picture("slam1.pix"), 29, 167, 27, 33, 8, 7));
  EXPECT_TRUE(m68_has_piece(sc().work, picture("slam1.pix"), 85, 133, 27, 33, 8, 49));
}

TEST_P(EndingsTest, ArrivalOfTheHumansShip) {
  arrival(1, 0);
  ASSERT_EQ(st().line_count, 18);
  update(1200 * kTick);
  m68_expect_golden(m68_canvas_surface(&sc().shown), golden("arrival").c_str());
  const int32_t level = m68_palette_top_level(edition(), sc().back.palette);
  EXPECT_EQ(level == 0, atari());
  update((2560 + static_cast<uint64_t>(level)) * kTick);
  if (!atari()) EXPECT_NE(std::memcmp(sc().shown.palette, sc().back.palette, 96), 0) << "the fade";
  copy_port(0x11D8067D, 2000 * kTick);
  const uint64_t start = (2560 + 2 * static_cast<uint64_t>(level)) * kTick;
  update(start);
  EXPECT_EQ(st().phase, 1);
  EXPECT_EQ(st().line, 15);
  EXPECT_EQ(px(sc().shown, 280, 32), atari() ? 15 : 31);
  update(start + 80 * kTick);
  EXPECT_EQ(px(sc().shown, 280, 32), 0);
  update(start + 160 * kTick);
  EXPECT_EQ(st().line, 16);
  EXPECT_EQ(st().all_shown, 0);
  EXPECT_EQ(in(kInputKeyDown, 'A'), 0);
  EXPECT_EQ(st().arrival_escape, 0) << "a press before the last line is forgotten";
  in(kInputKeyUp, 'A');
  update(start + 480 * kTick);
  EXPECT_EQ(st().line, 17);
  EXPECT_EQ(st().all_shown, 1);
  EXPECT_EQ(st().blink, 0);
  wait_at(0x11D80821);
  EXPECT_EQ(in(kInputLeftDown), 0);
  EXPECT_EQ(st().arrival_escape, 1);
  expect_escape(m68_endings_poll_input(en, out, 8));
  EXPECT_EQ(m68_endings_poll_input(en, out, 8), 0);
}

TEST_P(EndingsTest, ArrivalAtThePalace) {
  // Sections 3-5 and 9-11 built at level 0, the others not: the game's palace as the second picture.
  for (uint32_t i = 0; i < 12; ++i) {
    const bool built = (i >= 3 && i <= 5) || i >= 9;
    game.words[vm_far_add(gg::g_palaceSectionLevel.base(), 2 * i)] = built ? 0 : 0xFFFF;
    game.words[vm_far_add(gg::g_palaceSectionVariant.base(), 2 * i)] = 0;
  }
  arrival(1, 0);
  call(135, 2, 0x11D806BB);  // another function returning there brings no palace
  EXPECT_EQ(st().second_ready, 0);
  game.active = kEnTestMap;
  call(134, 2, 0x11D806BB, {}, 3000 * kTick);
  EXPECT_EQ(st().ok, 1);
  EXPECT_EQ(st().second_ready, 1);
  EXPECT_EQ(st().window, kEnTestMap) << "the palace view's window";
  EXPECT_EQ(st().previous_window, 0);
  EXPECT_TRUE(same(sc().second, sc().palace.screen));
  // A palace the game's layout cannot give fails the arrival's screen.
  game.active = kEnTestWindow;
  arrival(1, 0);
  game.words[vm_far_add(gg::g_palaceSectionLevel.base(), 6)] = 9;
  call(134, 2, 0x11D806BB, {}, 3000 * kTick);
  EXPECT_EQ(st().ok, 0);
}

TEST_P(EndingsTest, DestructionLines) {
  destruction(0);
  ASSERT_EQ(st().line, 0);
  update(199 * kTick);
  EXPECT_EQ(st().line, 0);
  update(200 * kTick);
  EXPECT_EQ(st().line, 1);
  update(400 * kTick);
  EXPECT_EQ(st().line, 2);
  m68_expect_golden(m68_canvas_surface(&sc().shown), golden("destruction").c_str());
  const uint64_t held = atari() ? 1200 : 900;
  update((held - 1) * kTick);
  EXPECT_EQ(st().all_lines_shown, 0);
  update(held * kTick);
  EXPECT_EQ(st().all_lines_shown, 1);
  // The game left after the last line: the mode ends.
  call(kHookShowQorvaniaDestroyed, 2, 0);
  EXPECT_EQ(st().mode, 0);
}

TEST_P(EndingsTest, DestructionBangLinesAndHurry) {
  open(m68_endings_edition(atari(), "*ARCH\nA!^B^C!^D\n\n"));
  destruction(0);
  EXPECT_EQ(st().line, 1) << "a line ending ! is replaced in the same frame";
  // A mouse press neither hurries nor answers; a key does both, the answer after the last hold.
  EXPECT_EQ(in(kInputLeftDown), 0);
  EXPECT_EQ(st().hurry + st().destruction_escape, 0);
  EXPECT_EQ(in(kInputKeyDown, 'K'), 0);
  EXPECT_EQ(st().hurry, 1);
  call(kHookIsKeyPending, 1, 0x11D80C13);
  EXPECT_EQ(m68_endings_poll_input(en, out, 8), 0) << "lines still to come";
  update(200 * kTick);
  EXPECT_EQ(st().line, 3);
  const uint64_t held = atari() ? 800 : 500;
  update((held - 1) * kTick);
  EXPECT_EQ(st().all_lines_shown, 0);
  update(held * kTick);
  EXPECT_EQ(st().all_lines_shown, 1);
  EXPECT_EQ(m68_endings_poll_input(en, out, 1), 0) << "no room";
  EXPECT_EQ(st().destruction_escape, 1);
  expect_escape(m68_endings_poll_input(en, out, 8));
}

TEST_P(EndingsTest, ConquestCabinet) {
  call(kHookShowConquerorEnding, 1, 0);
  copy_port(0x11801764 - 0x100);
  const int32_t want[9] = {0, 6, 1, 5, 2, 4, 3, 7, 13};
  for (int32_t i = 0; i < 9; ++i) {
    game.words[vm_far_add(gg::g_playerQorId.base(), 2)] = static_cast<uint16_t>(i);
    call(kHookShowConqueredQorLeader, 1, 0, {1});
    EXPECT_EQ(st().records[i].slot, want[i]) << i;
    EXPECT_EQ(st().records[i].leader, i);
    if (i > 0) {
      call(kHookShowConqueredQorLeader, 2, 0);
      continue;
    }
    // The first leader's steps on the test clock.
    const uint64_t t0 = 10000 * kTick;
    copy_port(0x11801CB8, t0);
    EXPECT_EQ(st().sequence_step, atari() ? 3 : 1) << "the Atari ST's fades take no time";
    const int32_t out_ticks = 2 * m68_palette_top_level(edition(), sc().back.palette);
    update(t0 + static_cast<uint64_t>(out_ticks) * kTick);
    EXPECT_GE(st().sequence_step, 2);
    const int32_t in_ticks = 4 * m68_palette_top_level(edition(), sc().second.palette);
    update(t0 + static_cast<uint64_t>(out_ticks + in_ticks) * kTick);
    EXPECT_EQ(st().sequence_step, 3);
    text_call(kHookDrawCenteredShadowedScreenText, 0x11801E31, "Leader one");
    text_call(kHookDrawCenteredShadowedScreenText, 0x11801E86, "conquered");
    copy_port(0x11801EBB, t0 + 100 * kTick);
    update(t0 + static_cast<uint64_t>(out_ticks + in_ticks + 239) * kTick);
    EXPECT_EQ(st().sequence_step, 3) << "240 ticks first";
    const uint64_t t3 = t0 + static_cast<uint64_t>(out_ticks + in_ticks + 240) * kTick;
    update(t3);
    EXPECT_EQ(st().sequence_step, 4);
    EXPECT_STREQ(st().caption[0], "Leader one");
    m68_expect_golden(m68_canvas_surface(&sc().shown), golden("cabinet").c_str());
    // The step began 4.8 s after the last one (240 ticks): the head joins 60 ticks on.
    update(t3 + 59 * kTick);
    EXPECT_EQ(st().sequence_step, 4);
    update(t3 + 60 * kTick);
    EXPECT_EQ(st().sequence_step, 5);
    EXPECT_EQ(st().phase, 2);
    update(t3 + 60 * kTick + 20000000);
    EXPECT_EQ(st().sequence_step, 0);
    EXPECT_EQ(st().animated, 1);
    EXPECT_TRUE(m68_has_piece(sc().shown, picture("slam1.pix"), 1, 133, 27, 33, 8, 49)) << "the head joined";
    call(kHookShowConqueredQorLeader, 2, 0);
  }
}

TEST_P(EndingsTest, ConquestWithoutLeadersClosesWithItsCaptions) {
  call(kHookShowConquerorEnding, 1, 0);
  text_call(kHookDrawCenteredShadowedScreenText, 0x118016D9, "The end");
  text_call(kHookDrawCenteredShadowedScreenText, 0x11801722, "of the story");
  EXPECT_EQ(in(kInputKeyDown, 'Q'), 0);
  copy_port(0x11801764);
  EXPECT_EQ(st().final_drawn, 1);
  EXPECT_EQ(st().leader, -1);
  EXPECT_STREQ(st().caption[1], "of the story");
  // A press after the closing screen is answered at the game's wait.
  in(kInputKeyUp, 'Q');
  EXPECT_EQ(in(kInputKeyDown, 'Q'), 0);
  EXPECT_EQ(st().conquest_escape, 1);
  EXPECT_EQ(m68_endings_poll_input(en, out, 8), 0) << "not waiting yet";
  wait_at(0x118017B5);
  expect_escape(m68_endings_poll_input(en, out, 8));
  en_test_kind = 0;
  EXPECT_EQ(m68_endings_poll_input(en, out, 8), 0);
}

TEST_P(EndingsTest, WaitsTakeOneEscapePair) {
  call(kHookShowAboutBox, 1, 0);
  copy_port(0x10B010DC);
  wait_at(0x101000A6);
  EXPECT_EQ(in(kInputKeyDown, 16), 0) << "Shift alone";
  EXPECT_EQ(in(kInputKeyDown, 'A', 1), 0) << "no room";
  EXPECT_EQ(st().wait_pending, 1);
  EXPECT_EQ(in(kInputKeyDown, 'A'), 0) << "a repeat is eaten";
  expect_escape(in(kInputKeyDown, 'B'));
  EXPECT_EQ(in(kInputKeyDown, 'C'), 0) << "one pair per wait";
  InputEvent key_up{};
  key_up.kind = kInputKeyUp, key_up.vk = 'C';
  EXPECT_EQ(m68_endings_wants_input(en, &key_up), 1);
  // The replay: a press while the game does not wait is eaten, its release claimed.
  game.words[gg::g_replayMode.base()] = 1;
  call(kHookPlayReplay, 1, 0);
  copy_port(0x11800514);
  EXPECT_EQ(in(kInputLeftDown), 0);
  InputEvent up{};
  up.kind = kInputLeftUp;
  EXPECT_EQ(m68_endings_wants_input(en, &up), 1);
  EXPECT_EQ(m68_endings_input(en, &up, out, 8), 0);
  EXPECT_EQ(m68_endings_wants_input(en, &up), 0);
  call(kHookIsKeyPending, 1, 0x11800DED);
  expect_escape(in(kInputRightDown));
}

INSTANTIATE_TEST_SUITE_P(BothEditions, EndingsTest, ::testing::Values(kM68EditionAmiga, kM68EditionAtariSt),
                         m68_edition_name);

}  // namespace
