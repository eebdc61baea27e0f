// The palace screen in both editions: the picture placed from the castle pieces and block 91's
// table, the layout's checks, the Atari ST's strip, the section and style choice screens, the
// announcement from king.txt, and the scene following the game's palace reward and view over a
// fake game with the keys and clicks it answers the game's waits with.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dos/dos_routines.h"
#include "game/game_globals.h"
#include "host/host_api.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_source.h"
#include "m68/scenes/m68_palace.h"
#include "m68_core_fixture.h"
#include "m68_fixture.h"
#include "present/core_events.h"

namespace {

constexpr uint16_t kPalTestPalace = 0x500, kPalTestStart = 0x300, kPalTestAnnouncement = 0x600,
                   kPalTestButton = 0x601;
constexpr FarPtr kPalTestArgs = vm_far(0x1420, 0x1000);
constexpr FarPtr kPalTestWindowWord = vm_far(0x1420, 0x2000);

int32_t pal_test_kind = 2;
uint64_t pal_test_now = 0;

// Sections 3, 4 and 5 at level 0 in style 0, the lower ones at 0.
M68PalaceLayout pal_core_layout() {
  M68PalaceLayout l{};
  for (int32_t i = 0; i < 12; ++i) l.level[i] = -1, l.variant[i] = 0;
  l.level[3] = l.level[4] = l.level[5] = 0;
  l.level[9] = l.level[10] = l.level[11] = 0;
  return l;
}

M68PalaceLayout pal_full_layout() {
  M68PalaceLayout l = pal_core_layout();
  for (int32_t i = 1; i <= 7; ++i) l.level[i] = static_cast<int16_t>(i % 3);
  return l;
}

class PalaceTest : public M68EditionTest {
 protected:
  M68FakeGame game;
  std::unique_ptr<M68OpenedSource> opened;
  M68PalaceModule* pal = nullptr;
  const M68ScreenHost saved_host = m68_screen_host;
  const DosRoutines saved_routines = dos_routines;
  InputEvent out[16] = {};

  void SetUp() override { open(m68_palace_edition(atari())); }
  void open(EditionFiles files) {
    close();
    pal_test_kind = atari() ? 3 : 2;
    pal_test_now = 1000000;
    m68_screen_host = M68ScreenHost{[] { return pal_test_kind; }, [](const M68Edition*) { return pal_test_now; },
                                   saved_host.current_scene};
    dos_install_palace_routines();
    opened = std::make_unique<M68OpenedSource>(GetParam(), std::move(files));
    ASSERT_NE(opened->source, nullptr) << opened->message;
    if (atari()) m68_st_publish_palette(edition(), opened->source);
    pal = static_cast<M68PalaceModule*>(host_calloc(sizeof(M68PalaceModule)));
    ASSERT_EQ(m68_palace_module_init(edition(), pal, opened->source), 1);
    game.window(kPalTestStart, "MAP");
    game.window(kPalTestPalace, "DIALOG");
    game.window(kPalTestAnnouncement, "DIALOG");
    game.window(kPalTestButton, "BUTTON", kPalTestAnnouncement, 101);
    game.regions[kPalTestButton] = W16Rect{100, 200, 160, 220};
    game.active = kPalTestStart;
    put_layout(pal_core_layout());
    game.words[gg::g_gameOptions.base()] = 0;
  }
  void close() {
    if (pal != nullptr) {
      m68_palace_module_release(pal);
      host_free(pal);
      pal = nullptr;
    }
    if (opened != nullptr && atari()) m68_st_publish_palette(edition(), nullptr);
    opened.reset();
  }
  void TearDown() override {
    close();
    m68_screen_host = saved_host;
    dos_routines = saved_routines;
  }
  M68PalaceState& st() { return pal->state; }
  M68PalaceScene& sc() { return pal->scene; }
  void put_layout(const M68PalaceLayout& l) {
    for (uint32_t i = 0; i < 12; ++i) {
      game.words[gg::g_palaceSectionLevel.base() + 2 * i] = static_cast<uint16_t>(l.level[i]);
      game.words[gg::g_palaceSectionVariant.base() + 2 * i] = static_cast<uint16_t>(l.variant[i]);
    }
  }
  const M68Picture* picture(const char* name) const { return m68_source_picture(opened->source, name); }
  bool has_piece(const M68Canvas& c, const char* name, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx,
                 int32_t dy) const {
    return m68_has_piece(c, picture(name), sx, sy, w, h, dx, dy);
  }
  static uint8_t px(const M68Canvas& c, int32_t x, int32_t y) { return c.pixels[y * c.width + x]; }
  // Pixels of the rectangle that differ between two canvases.
  static int32_t differing(const M68Canvas& a, const M68Canvas& b, int32_t x0, int32_t y0, int32_t w, int32_t h) {
    int32_t n = 0;
    for (int32_t y = y0; y < y0 + h; ++y)
      for (int32_t x = x0; x < x0 + w; ++x) n += px(a, x, y) != px(b, x, y) ? 1 : 0;
    return n;
  }

  void call(uint16_t hook, uint8_t phase, uint32_t ret, std::vector<uint16_t> args = {}) {
    game.args.clear();
    for (size_t i = 0; i < args.size(); ++i) game.args[static_cast<uint32_t>(i)] = args[i];
    CallEvent e{};
    e.hook = hook, e.phase = phase, e.return_address = ret, e.args = kPalTestArgs;
    m68_palace_on_call(pal, &e, nullptr);
  }
  void message(uint16_t kind, uint16_t handle, uint16_t template_id = 0) {
    WindowEvent e = m68_dialog_created(handle, template_id);
    e.kind = kind;
    m68_palace_on_message(pal, &e);
  }
  uint8_t tag() const { return atari() ? 6 : 5; }
  int32_t in(uint16_t kind, uint16_t vk = 0, int16_t x = 0, int16_t y = 0, uint16_t character = 0) {
    std::memset(out, 0, sizeof out);
    InputEvent e{};
    e.kind = kind, e.vk = vk, e.x = x, e.y = y, e.character = character, e.target = tag();
    return m68_palace_input(pal, &e, out, 16);
  }
  int32_t key(char c) { return in(kInputKeyDown, static_cast<uint16_t>(c >= 'a' && c <= 'z' ? c - 32 : c), 0, 0,
                                  static_cast<uint16_t>(0x8000 | c)); }
  // A press (its events in out) and its release.
  int32_t click(int16_t x, int16_t y) {
    const int32_t n = in(kInputLeftDown, 0, x, y);
    InputEvent up{}, scratch[4];
    up.kind = kInputLeftUp, up.x = x, up.y = y, up.target = tag();
    EXPECT_EQ(m68_palace_input(pal, &up, scratch, 4), 0);
    return n;
  }
  int32_t poll() {
    std::memset(out, 0, sizeof out);
    return m68_palace_poll_input(pal, out, 16);
  }
  void expect_key(int32_t n, uint16_t vk, uint16_t scan, uint16_t character) {
    ASSERT_EQ(n, 2);
    EXPECT_EQ(out[0].kind, kInputKeyDown);
    EXPECT_EQ(out[0].vk, vk);
    EXPECT_EQ(out[0].scan, scan);
    EXPECT_EQ(out[0].character, 0x8000 | character);
    EXPECT_EQ(out[1].kind, kInputKeyUp);
    EXPECT_EQ(out[1].vk, vk);
    EXPECT_EQ(out[1].character, 0);
  }

  // The reward up to its announcement's text box on screen.
  void announce() {
    while (st().improvement_depth > 0) call(133, 2, 0x10000000);
    call(133, 1, 0x10000000);
    call(229, 1, 0x1158004A);
    game.words[kPalTestWindowWord] = kPalTestAnnouncement;
    call(230, 1, 0x12200130, {static_cast<uint16_t>(kPalTestWindowWord & 0xFFFF),
                              static_cast<uint16_t>(kPalTestWindowWord >> 16)});
    game.active = kPalTestAnnouncement;
    call(203, 1, 0x12200AA5);
  }
  void end_announcement() {
    call(230, 2, 0x12200130);
    message(kWinEvDestroyed, kPalTestAnnouncement);
    call(229, 2, 0x1158004A);
    game.active = kPalTestStart;
  }
  // A view opened from the call site with the palace window made.
  void open_view(uint32_t site, std::vector<uint16_t> args = {}) {
    call(134, 1, site, std::move(args));
    message(kWinEvDialogCreated, kPalTestPalace, 148);
    game.active = kPalTestPalace;
    call(134, 2, site);
  }
  void wait(uint32_t site) {
    call(30, 1, site);
    call(212, 2, 0x10380C3D);
  }
  // The reward's section choice waiting for the player.
  void section_choice() {
    announce();
    end_announcement();
    open_view(0x11580054);
    wait(0x11580266);
  }
  // Its end with the game's answer: the key in AX and the click globals.
  void end_section_choice(uint16_t ax, int16_t button = 0, int16_t x = 0, int16_t y = 0) {
    game.ax = ax;
    game.words[gg::g_mouseClickButton.base()] = static_cast<uint16_t>(button);
    game.words[gg::g_clickX.base()] = static_cast<uint16_t>(x);
    game.words[gg::g_clickY.base()] = static_cast<uint16_t>(y);
    call(30, 2, 0x11580266);
  }
};

// ---- the picture

TEST_P(PalaceTest, ALayoutIsCheckedBeforeItIsBuilt) {
  struct Case {
    const char* what;
    int32_t section, level, variant, valid;
  };
  const Case cases[] = {
      {"the core alone", 0, -1, 0, 1},
      {"section 1 without 2", 1, 0, 0, 0},
      {"section 7 without 6", 7, 2, 0, 0},
      {"a lower section at -1", 10, -1, 0, 0},
      {"a lower section at 4", 9, 4, 0, 0},
      {"a lower section at 3", 11, 3, 0, 1},
      {"section 0 built", 0, 0, 0, 0},
      {"section 8 built", 8, 0, 0, 0},
      {"section 4 not built", 4, -1, 0, 0},
      {"section 5 at level 5", 5, 5, 0, 0},
      {"a built section in style 3", 3, 1, 3, 0},
      {"a section not built in style 3", 6, -1, 3, 1},
  };
  for (const Case& c : cases) {
    M68PalaceLayout l = pal_core_layout();
    l.level[c.section] = static_cast<int16_t>(c.level);
    l.variant[c.section] = static_cast<int16_t>(c.variant);
    EXPECT_EQ(m68_palace_check_layout(&sc(), &l, 0), c.valid) << c.what;
    put_layout(l);
    M68PalaceLayout read{};
    EXPECT_EQ(m68_palace_read_layout(&read), c.valid) << c.what;
    EXPECT_EQ(std::memcmp(&read, &l, sizeof l), 0) << c.what;
  }
  // A word the game cannot give fails the read, the others kept.
  game.words.erase(gg::g_palaceSectionVariant.base() + 22);
  M68PalaceLayout read{};
  EXPECT_EQ(m68_palace_read_layout(&read), 0);
  EXPECT_EQ(read.level[4], 0);
  EXPECT_EQ(m68_palace_check_layout(nullptr, &read, 0), 0);
  EXPECT_EQ(m68_palace_check_layout(&sc(), nullptr, 0), 0);
}

TEST_P(PalaceTest, TheCastleRowStartsWhereTheLeftWingEnds) {
  M68PalaceLayout l = pal_core_layout();
  ASSERT_EQ(m68_palace_build(&sc(), &l, 0), 1);
  // Section 3 is the left end: its end piece (shape 3, 28 wide at 103) at x 88, its inner piece
  // (shape 2 at level 0, 24 wide at 78) at 113, partly under the end piece and section 4's. The
  // piece index is shape + 5 style + 15 level.
  const int32_t y3 = 36 + 0 + m68_palace_offset(3), y2 = 36 + 0 + m68_palace_offset(2);
  EXPECT_TRUE(has_piece(sc().picture, "castle0.pic", 103, 1, 28, 99, 88, y3));
  EXPECT_TRUE(has_piece(sc().picture, "castle0.pic", 78 + 3, 1, 19, 99, 113 + 3, y2));
  EXPECT_FALSE(has_piece(sc().picture, "castle0.pic", 103, 1, 28, 99, 89, y3));
  // The screen canvas holds the same.
  EXPECT_EQ(differing(sc().screen, sc().picture, 0, 0, 320, 200), 0);

  // With section 2 the row starts at 16: section 2 is the left end, section 3 inner from 89.
  l.level[2] = 1;
  ASSERT_EQ(m68_palace_build(&sc(), &l, 0), 1);
  EXPECT_TRUE(has_piece(sc().picture, "castle0.pic", 53, 1, 24, 99, 89, 36 + 0 + m68_palace_offset(1)));
}

TEST_P(PalaceTest, SectionFourInStyleOneMovesTheWingsTowardsIt) {
  M68PalaceLayout l = pal_full_layout();
  ASSERT_EQ(m68_palace_build(&sc(), &l, 0), 1);
  M68TestCanvas before(edition(), 320, 200);
  m68_canvas_copy(before.get(), &sc().picture, 0, 0, 320, 200, 0, 0);
  l.variant[4] = 1;
  ASSERT_EQ(m68_palace_build(&sc(), &l, 0), 1);
  const M68Picture* back = picture("cback.pic");
  ASSERT_NE(back, nullptr);
  const auto castle = [back](const M68Canvas& c, int32_t x, int32_t y) {
    return px(c, x, y) != back->pixels[y * 320 + x];
  };
  // Sections 1 to 3 lie left of section 4's piece (from 135), sections 5 to 7 right of it (to 186).
  int32_t compared = 0;
  for (int32_t y = 0; y < 200; ++y) {
    for (int32_t x = 0; x < 133; ++x) {
      if (castle(before.c, x, y)) EXPECT_EQ(px(sc().picture, x + 1, y), px(before.c, x, y)) << x << "," << y;
      if (castle(sc().picture, x + 1, y)) EXPECT_EQ(px(sc().picture, x + 1, y), px(before.c, x, y)) << x << "," << y;
      compared += castle(before.c, x, y) ? 1 : 0;
    }
    for (int32_t x = 189; x < 320; ++x) {
      if (castle(before.c, x, y)) EXPECT_EQ(px(sc().picture, x - 1, y), px(before.c, x, y)) << x << "," << y;
      compared += castle(before.c, x, y) ? 1 : 0;
    }
  }
  EXPECT_GT(compared, 1000);
}

TEST_P(PalaceTest, ARightEndInStyleOneBelowItsNeighbourIsDrawnLower) {
  M68PalaceLayout l = pal_core_layout();
  l.variant[5] = 1;
  // Section 5 is the right end: its inner piece at 185, x then 209, its end piece (shape 4, wide:
  // 35 at 196, 101) at 206; piece index 4 + 5 = 9.
  for (const int32_t neighbour : {0, 2}) {
    l.level[4] = static_cast<int16_t>(neighbour);
    ASSERT_EQ(m68_palace_build(&sc(), &l, 0), 1);
    const int32_t base = neighbour > 0 ? neighbour - 0 + 37 : 36;
    EXPECT_TRUE(has_piece(sc().picture, "castle0.pic", 196, 101, 35, 99, 206, base + m68_palace_offset(9)))
        << neighbour;
  }
  EXPECT_FALSE(has_piece(sc().picture, "castle0.pic", 196, 101, 35, 99, 206, 36 + m68_palace_offset(9)));
}

TEST_P(PalaceTest, TheLowerSectionsAndTheUnhappyPalette) {
  M68PalaceLayout l = pal_core_layout();
  ASSERT_EQ(m68_palace_build(&sc(), &l, 0), 1);
  // At level 0 nothing is drawn below the castle: the rows under it are the background's.
  const M68Picture* back = picture("cback.pic");
  for (int32_t y = 142; y < 200; ++y)
    for (int32_t x = 0; x < 320; ++x) ASSERT_EQ(px(sc().picture, x, y), back->pixels[y * 320 + x]) << x << "," << y;

  // The middle section at 0,135 under the castle's pieces; the left and right ones over both.
  const M68Picture* middle = picture("cbacks2.pic");
  ASSERT_NE(middle, nullptr);
  l.level[10] = 2;
  ASSERT_EQ(m68_palace_build(&sc(), &l, 0), 1);
  EXPECT_TRUE(has_piece(sc().picture, "cbacks2.pic", 0, 7, 320, middle->height - 7, 0, 142));
  l.level[9] = 1, l.level[11] = 2;
  ASSERT_EQ(m68_palace_build(&sc(), &l, 0), 1);
  const M68Picture* left = picture("cbrush0.pic");
  const M68Picture* right = picture("cbrush3.pic");
  ASSERT_TRUE(left != nullptr && right != nullptr);
  EXPECT_TRUE(has_piece(sc().picture, "cbrush0.pic", 0, 0, left->width < 184 ? left->width : 184, left->height, 0, 105));
  EXPECT_TRUE(has_piece(sc().picture, "cbrush3.pic", 0, 0, right->width, right->height, 184, 94));

  // Unhappy: the palette of sad.pix, not one pixel else.
  M68TestCanvas happy(edition(), 320, 200);
  m68_canvas_copy(happy.get(), &sc().picture, 0, 0, 320, 200, 0, 0);
  ASSERT_EQ(m68_palace_check_layout(&sc(), &l, 1), 1);
  EXPECT_EQ(differing(happy.c, sc().picture, 0, 0, 320, 200), 0);
  if (!atari()) {
    EXPECT_EQ(std::memcmp(sc().picture.palette, picture("sad.pix")->palette, 768), 0);
    EXPECT_EQ(std::memcmp(sc().screen.palette, picture("sad.pix")->palette, 768), 0);
  }
}

TEST_P(PalaceTest, TheAtariStFillsTheStripTheLeftSectionLeaves) {
  const M68Picture* back = picture("cback.pic");
  for (const int32_t middle_level : {0, 1}) {
    M68PalaceLayout l = pal_core_layout();
    l.level[9] = 3, l.level[10] = static_cast<int16_t>(middle_level);
    ASSERT_EQ(m68_palace_build(&sc(), &l, 0), 1);
    const M68Picture* left = picture("cbrush4.pic");
    const M68Picture* middle = middle_level > 0 ? picture("cbacks1.pic") : nullptr;
    int32_t differs = 0;
    for (int32_t r = 0; r < left->height && r + 94 < 200; ++r) {
      const M68Picture* from = middle != nullptr && r < middle->height ? middle : back;
      for (int32_t x = 312; x < 318; ++x) {
        const uint8_t v = from->pixels[r * from->width + x];
        if (v == 0) continue;
        differs += px(sc().picture, x, r + 94) != v ? 1 : 0;
      }
    }
    if (atari()) {
      EXPECT_EQ(left->width, 318);
      EXPECT_EQ(differs, 0) << middle_level;
    } else {
      EXPECT_GT(differs, 0) << middle_level;  // the Amiga's left section is narrower and leaves it be
    }
  }
}

TEST_P(PalaceTest, AMissingTableOrPictureFailsTheBuild) {
  M68PalaceLayout l = pal_core_layout();
  AmigaBytes table = m68_palace_block91();
  table[7] = 26;  // word 4
  EditionFiles files;
  if (atari()) {
    M68AtariEdition e;
    e.put_block(91, 0, table);
    files = e.all();
  } else {
    M68AmigaEdition e;
    e.put(91, 0, table);
    files = e.all();
  }
  open(std::move(files));
  EXPECT_EQ(m68_palace_build(&sc(), &l, 0), 0);
  EXPECT_EQ(m68_palace_blit_part(&sc(), &sc().picture, "castle0.pic", 300, 0, 21, 1, 0, 0, 2), 0);
  EXPECT_EQ(m68_palace_blit_part(&sc(), &sc().picture, "castle0.pic", -1, 0, 1, 1, 0, 0, 2), 0);
  EXPECT_EQ(m68_palace_blit_part(&sc(), &sc().picture, "castle0.pic", 0, 0, 320, 0, 0, 0, 2), 0);
  EXPECT_EQ(m68_palace_blit_part(&sc(), &sc().picture, "castle0.pic", 0, 0, 320, 200, 0, 0, 2), 1);
  EXPECT_EQ(m68_palace_blit_whole(&sc(), &sc().picture, "castle9.pic", 0, 0, 2), 0);
}

// ---- the choice screens

TEST_P(PalaceTest, TheSectionScreenLabelsWhatCanBeImproved) {
  M68PalaceLayout l = pal_core_layout();
  l.level[6] = 1;
  l.level[11] = 3;  // raised as far as it goes
  ASSERT_EQ(m68_palace_build(&sc(), &l, 0), 1);
  ASSERT_EQ(m68_palace_draw_sections(&sc(), &l), 1);
  EXPECT_EQ(sc().prompt_list.x, 40);
  EXPECT_EQ(sc().prompt_list.y, 16);
  for (int32_t i = 1; i <= 7; ++i) {
    const bool offered = dos_routines.palace_can_extend(&l, i) != 0;
    EXPECT_EQ(differing(sc().screen, sc().picture, 48 * i - 36, 144, 8, 10) > 0, offered) << i;
  }
  EXPECT_EQ(dos_routines.palace_can_extend(&l, 1), 0);
  for (int32_t j = 0; j < 3; ++j)
    EXPECT_EQ(differing(sc().screen, sc().picture, 120 * j + 40, 160, 8, 10) > 0, j != 2) << j;
  m68_expect_golden(m68_canvas_surface(&sc().screen), "m68_palace_sections_" + edition_tag() + ".png");

  // A prompt wider than 277 pixels is refused, so is one with a choice item.
  for (const char* prompt : {"Which part of the palace shall the masons build for you this time?\n", " Which?\n"}) {
    M68AmigaEdition amiga;
    M68AtariEdition st;
    amiga.put(91, 0, m68_palace_block91());
    st.put_block(91, 0, m68_palace_block91());
    amiga.put_string(91, 104, prompt);
    st.put_string(91, 104, prompt);
    open(atari() ? st.all() : amiga.all());
    ASSERT_EQ(m68_palace_build(&sc(), &l, 0), 1);
    EXPECT_EQ(m68_palace_draw_sections(&sc(), &l), 0) << prompt;
  }
}

TEST_P(PalaceTest, TheStyleScreenShowsThreeBoxes) {
  M68PalaceLayout l = pal_core_layout();
  l.level[2] = 0;
  ASSERT_EQ(m68_palace_build(&sc(), &l, 0), 1);
  EXPECT_EQ(m68_palace_draw_styles(&sc(), &l, 0), 0);
  EXPECT_EQ(m68_palace_draw_styles(&sc(), &l, 8), 0);
  // Section 1 offered as the new left end: its end piece (shape 3) alone in each box, at level 1.
  ASSERT_EQ(m68_palace_draw_styles(&sc(), &l, 1), 1);
  for (int32_t b = 1; b <= 3; ++b) {
    const int32_t style = b - 1, x0 = 100 * b - 64;
    const int32_t sx = style == 1 ? 160 : (style & 1) * 160 + 103, w = style == 1 ? 35 : 28;
    const int32_t sy = style == 1 ? 101 : ((style & 2) != 0 ? 101 : 1);
    // (Its top rows lie partly under the box's digit.)
    const int32_t y = 1 + m68_palace_offset(3 + 5 * style + 15);
    EXPECT_TRUE(has_piece(sc().screen, "castle1.pic", sx, sy + 22, w, 99 - 22, x0, y + 22)) << b;
    // Nothing right of it: the box's colour 1 up to its edge.
    for (int32_t y = 10; y < 102; ++y)
      for (int32_t x = 100 * b - 28; x < 100 * b; ++x) ASSERT_EQ(px(sc().screen, x, y), 1) << b << ":" << x << "," << y;
  }
  // The panel of colour 9 around the boxes.
  EXPECT_EQ(px(sc().screen, 16, 103), 9);
  EXPECT_EQ(px(sc().screen, 303, 103), 9);
  EXPECT_EQ(px(sc().screen, 15, 103), px(sc().picture, 15, 103));

  // Section 5 as the right end: its inner piece (shape 1) at the box's x0, its end piece (shape 4)
  // 24 - 67 from the box's right edge, one further right in boxes 1 and 3; both at level 1.
  ASSERT_EQ(m68_palace_draw_styles(&sc(), &l, 5), 1);
  for (int32_t b = 1; b <= 3; ++b) {
    const int32_t style = b - 1, a = (style & 1) * 160, top = (style & 2) != 0 ? 101 : 1;
    const int32_t inner_y = 1 + m68_palace_offset(1 + 5 * style + 15), end_y = 1 + m68_palace_offset(4 + 5 * style + 15);
    const int32_t end_x = 100 * b + 24 - 67 + (b != 2 ? 1 : 0);
    EXPECT_TRUE(has_piece(sc().screen, "castle1.pic", a + 53, top + 22, 19, 99 - 22, 100 * b - 64, inner_y + 22)) << b;
    if (style == 1) {
      EXPECT_TRUE(has_piece(sc().screen, "castle1.pic", 196, 101 + 22, 35, 99 - 22, end_x, end_y + 22)) << b;
    } else {
      EXPECT_TRUE(has_piece(sc().screen, "castle1.pic", a + 132, top + 22, 27, 99 - 22, end_x, end_y + 22)) << b;
    }
  }
  m68_expect_golden(m68_canvas_surface(&sc().screen), "m68_palace_styles_" + edition_tag() + ".png");
}

TEST_P(PalaceTest, TheKeysTheGameIsSent) {
  struct Case {
    int32_t character;
    uint16_t vk, scan;
  };
  const Case cases[] = {{'1', '1', 2}, {'4', '4', 5}, {'7', '7', 8}, {'a', 'A', 30}, {'b', 'B', 48},
                        {'c', 'C', 46}, {27, 27, 1},  {'8', '8', 0}, {'x', 'X', 0}};
  for (const Case& c : cases) {
    std::memset(out, 0, sizeof out);
    expect_key(m68_palace_key_events(c.character, out, 2), c.vk, c.scan, static_cast<uint16_t>(c.character));
  }
  EXPECT_EQ(m68_palace_key_events('1', out, 1), 0);
}

TEST_P(PalaceTest, ThePalaceGolden) {
  M68PalaceLayout l = pal_full_layout();
  l.variant[2] = 1, l.variant[6] = 2, l.level[9] = 3, l.level[10] = 1, l.level[11] = 2;
  ASSERT_EQ(m68_palace_build(&sc(), &l, 0), 1);
  m68_expect_golden(m68_canvas_surface(&sc().screen), atari() ? "m68_palace_atarist.png" : "m68_palace_amiga.png");
}

// ---- the announcement

TEST_P(PalaceTest, TheAnnouncementTextIsWrappedAsTheEditionBreaksIt) {
  struct Case {
    std::string in, out;
  };
  const std::string long_words = std::string(79, 'a') + " bb cc";
  const Case cases[] = {
      {"Your people^ rejoice ", "Your people \nrejoice \n"},
      {"Done.\n", "Done.\n"},
      // Past 80 characters since the last break, the next space breaks (but not before another space).
      {long_words, std::string(79, 'a') + " bb\ncc\n"},
      {std::string(81, 'a') + "  b", std::string(81, 'a') + " \nb\n"},
      {std::string(80, 'a') + " b", std::string(80, 'a') + " b\n"},
      {std::string(81, 'a') + " b", std::string(81, 'a') + "\nb\n"},
      {"a^" + std::string(85, 'b') + " c", "a \n" + std::string(84, 'b') + "\nc\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    char text[256];
    std::memcpy(text, c.in.data(), c.in.size());
    const int32_t n = m68_palace_wrap_text(text, static_cast<int32_t>(c.in.size()), 255);
    ASSERT_GE(n, 0) << c.in;
    EXPECT_EQ(std::string(text, static_cast<size_t>(n)), c.out) << c.in;
  }
  char end[4] = {'a', '^'};
  EXPECT_EQ(m68_palace_wrap_text(end, 2, 3), -1);
  char full[3] = {'a', 'b'};
  EXPECT_EQ(m68_palace_wrap_text(full, 2, 2), -1);  // no room for the final break
}

TEST_P(PalaceTest, TheAnnouncementComesFromThePalaceSection) {
  ASSERT_EQ(m68_palace_load_text(&sc()), 1);
  ASSERT_EQ(sc().text_list.line_count, 2);
  EXPECT_EQ(sc().text_list.x, 20);
  EXPECT_EQ(sc().text_list.y, 16);
  EXPECT_EQ(std::string(sc().text_list.text + sc().text_list.lines[0].start, sc().text_list.lines[0].length),
            "Your people wish to honour you ");
  EXPECT_EQ(std::string(sc().text_list.text + sc().text_list.lines[1].start, sc().text_list.lines[1].length),
            "with a new palace. Choose what to build. ");
  struct Case {
    const char* what;
    std::string king;
    int32_t loads;
  };
  std::string many;
  for (int32_t i = 0; i < 30; ++i) many += std::string(70, 'a') + "\n";
  const Case cases[] = {
      {"no section", "*INIT\nHello\n*END\n", 0},
      {"a longer name", "*PALACES\nHello\n", 0},
      {"nothing in it", "*PALACE\n*END\n", 0},
      {"a blank line gathered", "*PALACE\nShort\n\n*END\n", 1},
      {"a blank first line starts a choice item", "*PALACE\n\nShort\n*END\n", 0},
      {"a \"^\" at its end", "*PALACE\nHello^\n*END\n", 1},
      {"too wide a line", "*PALACE\n" + std::string(70, 'W') + "\n", 0},
      {"more than 2047 bytes", "*PALACE\n" + many + "*END\n", 0},
  };
  for (const Case& c : cases) {
    open(m68_palace_edition(atari(), c.king));
    EXPECT_EQ(m68_palace_load_text(&sc()), c.loads) << c.what;
  }
}

// ---- the scene

TEST_P(PalaceTest, TheAnnouncementClicksItsButtonOnce) {
  announce();
  ASSERT_EQ(st().ready, 1);
  EXPECT_EQ(st().stage, 1);
  EXPECT_EQ(st().announcement_window, kPalTestAnnouncement);
  EXPECT_EQ(st().announcement_drawn, 1);
  EXPECT_EQ(m68_palace_active(pal), 1);
  EXPECT_EQ(m68_palace_hides_pointer(pal), 0);
  // Any key clicks control 101 at its centre, once.
  ASSERT_EQ(key('x'), 3);
  EXPECT_EQ(out[0].kind, kInputMouseMove);
  EXPECT_EQ(out[0].x, 130);
  EXPECT_EQ(out[0].y, 210);
  EXPECT_EQ(out[1].kind, kInputLeftDown);
  EXPECT_EQ(out[1].buttons, 1);
  EXPECT_EQ(out[2].kind, kInputLeftUp);
  EXPECT_EQ(click(5, 5), 0);
  // The game's other presentation in front, or an event for another screen: nothing.
  in(kInputKeyUp, 'X');
  st().input_sent = 0;
  pal_test_kind = 9;
  EXPECT_EQ(key('x'), 0);
  pal_test_kind = atari() ? 3 : 2;
  in(kInputKeyUp, 'X');
  EXPECT_EQ(click(400, 5), 0);  // outside the scene
  EXPECT_EQ(click(5, 5), 3);
  // The dialog's window going away ends the box; the dialog's end shows the palace again.
  message(kWinEvDestroyed, kPalTestAnnouncement);
  EXPECT_EQ(m68_palace_active(pal), 0);
  call(229, 2, 0x1158004A);
  EXPECT_EQ(st().stage, 0);
  EXPECT_EQ(st().announcement, 0);
  EXPECT_EQ(differing(sc().screen, sc().picture, 0, 0, 320, 200), 0);
  // Before the game's window exists, the palace shows over the window the reward began in.
  game.active = kPalTestStart;
  EXPECT_EQ(m68_palace_active(pal), 1);
  EXPECT_EQ(m68_palace_hides_pointer(pal), 1);
}

TEST_P(PalaceTest, TheAnnouncementWithoutItsWindowIsNotFollowed) {
  call(133, 1, 0x10000000);
  call(229, 1, 0x1158004A);
  game.words[kPalTestWindowWord] = 0;
  call(230, 1, 0x12200130, {static_cast<uint16_t>(kPalTestWindowWord & 0xFFFF),
                            static_cast<uint16_t>(kPalTestWindowWord >> 16)});
  EXPECT_EQ(st().ready, 0);
  EXPECT_EQ(m68_palace_active(pal), 0);
  // A king.txt without its section: the reward is not followed at all.
  open(m68_palace_edition(atari(), "*INIT\nHello\n"));
  call(133, 1, 0x10000000);
  EXPECT_EQ(st().shown, 1);
  EXPECT_EQ(st().ready, 0);
}

TEST_P(PalaceTest, SectionClicksAndKeysBecomeTheGamesKeys) {
  M68PalaceLayout l = pal_core_layout();
  l.level[6] = 4;   // refused: at the top
  l.level[11] = 3;  // refused: lower sections go to 3
  put_layout(l);
  section_choice();
  ASSERT_EQ(st().ready, 1);
  ASSERT_EQ(st().stage, 2);
  ASSERT_EQ(m68_palace_active(pal), 1);
  struct Case {
    int16_t x, y;
    char key;  // 0: nothing sent
  };
  const Case clicks[] = {
      {0, 153, '1'},   {35, 153, '1'},  {36, 153, '2'},  {130, 0, '3'},  {131, 153, '3'}, {132, 153, '4'},
      {227, 153, '5'}, {228, 153, 0},   {276, 153, '7'}, {319, 153, '7'}, {0, 154, 'a'},  {106, 199, 'a'}, {107, 154, 'b'},
      {213, 154, 'b'}, {214, 154, 0},   {319, 199, 0},
  };
  for (const Case& c : clicks) {
    st().input_sent = 0;
    const int32_t n = click(c.x, c.y);
    if (c.key == 0) {
      EXPECT_EQ(n, 0) << c.x << "," << c.y;
      continue;
    }
    const uint16_t scan = c.key == 'a' ? 30 : c.key == 'b' ? 48 : static_cast<uint16_t>(c.key - '1' + 2);
    expect_key(n, static_cast<uint16_t>(c.key >= 'a' ? c.key - 32 : c.key), scan, static_cast<uint16_t>(c.key));
  }
  // "8", "9", "d" and a refused section send nothing; "B" is taken as "b".
  for (const char k : {'8', '9', 'd', '6', 'c', '0'}) {
    st().input_sent = 0;
    EXPECT_EQ(key(k), 0) << k;
    in(kInputKeyUp, static_cast<uint16_t>(k >= 'a' ? k - 32 : k));
  }
  st().input_sent = 0;
  expect_key(in(kInputKeyDown, 'B', 0, 0, 0x8000 | 'B'), 'B', 48, 'b');
  in(kInputKeyUp, 'B');
  // A held key sends one press: its repeats and its release stay with the scene.
  st().input_sent = 0;
  const InputEvent down{kInputKeyDown, '2', 0, 0x8000 | '2', 0, 0, 0, tag(), 0};
  expect_key(in(kInputKeyDown, '2', 0, 0, 0x8000 | '2'), '2', 3, '2');
  st().input_sent = 0;
  EXPECT_EQ(m68_palace_wants_input(pal, &down), 1);
  EXPECT_EQ(key('2'), 0);
  const InputEvent up{kInputKeyUp, '2', 0, 0, 0, 0, 0, tag(), 0};
  EXPECT_EQ(m68_palace_wants_input(pal, &up), 1);
  EXPECT_EQ(in(kInputKeyUp, '2'), 0);
  EXPECT_EQ(m68_palace_wants_input(pal, &up), 0);
  // One answer per wait.
  expect_key(key('3'), '3', 4, '3');
  in(kInputKeyUp, '3');
  EXPECT_EQ(key('4'), 0);
  in(kInputKeyUp, '4');
  // Shift, Control, Alt, Caps Lock and Num Lock never answer.
  st().input_sent = 0;
  for (const uint16_t vk : {0x10, 0x11, 0x12, 0x14, 0x90}) {
    EXPECT_EQ(in(kInputKeyDown, vk), 0) << vk;
    in(kInputKeyUp, vk);
  }
}

TEST_P(PalaceTest, NothingIsSentBeforeTheWaitFlushedItsInput) {
  announce();
  end_announcement();
  open_view(0x11580054);
  call(30, 1, 0x11580266);
  EXPECT_EQ(key('3'), 0);
  in(kInputKeyUp, '3');
  call(212, 2, 0x10380C3D);
  expect_key(key('3'), '3', 4, '3');
}

TEST_P(PalaceTest, TheWholeRewardWithTheDissolve) {
  if (atari()) {
    call(133, 1, 0x10000000);  // no choice screens on the Atari ST: the game's own show
  } else {
    section_choice();
    // The game takes "3" (the key in AX, no click): section 3 is chosen, its styles offered.
    end_section_choice('3');
    EXPECT_EQ(st().chosen_section, 3);
    EXPECT_EQ(st().stage, 0);
    wait(0x11580838);
    ASSERT_EQ(st().ready, 1);
    EXPECT_EQ(st().stage, 3);
    // Only "1" to "3" choose a style.
    for (const char k : {'4', '0', 'a'}) {
      EXPECT_EQ(key(k), 0) << k;
      in(kInputKeyUp, static_cast<uint16_t>(k >= 'a' ? k - 32 : k));
    }
    expect_key(click(250, 40), '3', 4, '3');
    in(kInputKeyUp, '3');
    call(30, 2, 0x11580838);
  }
  // The improved palace with the dissolve option: the old palace stays until the game drew its view.
  M68TestCanvas old(edition(), 320, 200);
  m68_canvas_copy(old.get(), &sc().picture, 0, 0, 320, 200, 0, 0);
  M68PalaceLayout l = pal_core_layout();
  l.level[3] = 1;
  put_layout(l);
  game.words[gg::g_gameOptions.base()] = 8;
  game.active = kPalTestStart;
  call(134, 1, 0x115808A5);
  message(kWinEvDialogCreated, kPalTestPalace, 148);
  game.active = kPalTestPalace;
  EXPECT_EQ(st().dissolve_pending, 1);
  EXPECT_EQ(differing(sc().screen, old.c, 0, 0, 320, 200), 0);
  EXPECT_GT(differing(sc().picture, old.c, 0, 0, 320, 200), 0);
  call(30, 1, 0x115808B4);
  call(212, 2, 0x10380C3D);
  EXPECT_EQ(differing(sc().screen, old.c, 0, 0, 320, 200), 0);  // the wait leaves the old one up
  EXPECT_EQ(click(5, 5), 0);                                      // and a click meanwhile is eaten
  EXPECT_EQ(st().fade_running, 0);
  pal_test_now = 2000000;
  call(93, 2, 0x11581227);
  EXPECT_EQ(st().dissolve_running, 1);
  EXPECT_EQ(click(5, 5), 0);
  EXPECT_EQ(st().fade_running, 0);
  for (uint64_t t = 2000000; t < 12000000 && st().dissolve_running != 0; t += 20000) m68_palace_update(pal, t);
  EXPECT_EQ(st().dissolve_running, 0);
  // Every pixel but pixel 0 is the new palace's; pixel 0 stays as the old palace had it.
  EXPECT_EQ(std::memcmp(sc().screen.pixels + 1, sc().picture.pixels + 1, 320 * 200 - 1), 0);
  EXPECT_EQ(sc().screen.pixels[0], old.c.pixels[0]);
  EXPECT_EQ(m68_palace_hides_pointer(pal), 1);
  // The final view: the click is eaten and starts the fade; the Escape follows it.
  pal_test_now = 20000000;
  EXPECT_EQ(click(5, 5), 0);
  EXPECT_EQ(st().fade_running, 1);
  EXPECT_EQ(click(5, 5), 0);
  int32_t n = 0;
  uint64_t t = 20000000;
  for (; t < 22000000 && n == 0; t += 20000) {
    m68_palace_update(pal, t);
    n = poll();
  }
  expect_key(n, 27, 1, 27);
  if (atari()) {
    EXPECT_EQ(t, 20020000u);
  } else {
    // One level every 2 ticks: gone black after 2 ticks a level of the brightest colour.
    EXPECT_GT(t, 20040000u);
    for (int32_t i = 0; i < 96; ++i) EXPECT_EQ(sc().screen.palette[i], 0) << i;
  }
  EXPECT_EQ(poll(), 0);
  call(30, 2, 0x115808B4);
  call(134, 2, 0x115808A5);
  call(133, 2, 0x10000000);
  EXPECT_EQ(st().shown, 0);
  EXPECT_EQ(m68_palace_active(pal), 0);
}

TEST_P(PalaceTest, WithoutTheOptionTheImprovedPalaceShowsAtOnce) {
  call(133, 1, 0x10000000);
  // The view before the choice never dissolves, whatever the option.
  game.words[gg::g_gameOptions.base()] = 8;
  open_view(0x11580054);
  ASSERT_EQ(st().ready, 1);
  EXPECT_EQ(st().dissolve_pending, 0);
  EXPECT_EQ(differing(sc().screen, sc().picture, 0, 0, 320, 200), 0);
  game.words[gg::g_gameOptions.base()] = 0;
  M68PalaceLayout l = pal_core_layout();
  l.level[4] = 2;
  put_layout(l);
  open_view(0x115808A5);
  ASSERT_EQ(st().ready, 1);
  EXPECT_EQ(st().dissolve_pending, 0);
  EXPECT_EQ(differing(sc().screen, sc().picture, 0, 0, 320, 200), 0);
  // A failed read of the options: the view is not followed.
  game.words.erase(gg::g_gameOptions.base());
  open_view(0x115808A5);
  EXPECT_EQ(st().ready, 0);
  // Nor is a view during which no palace window was made.
  game.words[gg::g_gameOptions.base()] = 0;
  call(134, 1, 0x115808A5);
  call(134, 2, 0x115808A5);
  EXPECT_EQ(st().ready, 0);
}

TEST_P(PalaceTest, TheStatusWindowsViewFadesWithThePointerShown) {
  open_view(0x1218022A, {1});  // a first argument other than 0: not this view
  EXPECT_EQ(st().shown, 0);
  open_view(0x1218022A, {0});
  ASSERT_EQ(st().ready, 1);
  wait(0x12180230);
  EXPECT_EQ(st().stage, 4);
  EXPECT_EQ(m68_palace_active(pal), 1);
  EXPECT_EQ(m68_palace_hides_pointer(pal), 0);
  EXPECT_EQ(key('q'), 0);
  EXPECT_EQ(st().fade_running, 1);
  // Another window in front drops the fade: the palette back, no Escape.
  m68_palace_update(pal, 1100000);
  game.active = kPalTestStart;
  m68_palace_update(pal, 1200000);
  EXPECT_EQ(st().fade_running, 0);
  EXPECT_EQ(std::memcmp(sc().screen.palette, sc().picture.palette, 768), 0);
  EXPECT_EQ(poll(), 0);
  // Again, and this time the presentation changes before the Escape goes.
  game.active = kPalTestPalace;
  in(kInputKeyUp, 'Q');
  EXPECT_EQ(key('q'), 0);
  // The Atari ST's fade ends at once: the Escape waits for the next poll.
  m68_palace_update(pal, 1000000);
  EXPECT_EQ(st().escape_pending, atari() ? 1 : 0);
  for (uint64_t t = 1000000; t < 3000000 && st().escape_pending == 0; t += 20000) m68_palace_update(pal, t);
  ASSERT_EQ(st().escape_pending, 1);
  pal_test_kind = 9;
  EXPECT_EQ(poll(), 0);
  EXPECT_EQ(st().escape_pending, 0);
  pal_test_kind = atari() ? 3 : 2;
  // The palace window's end closes the view.
  message(kWinEvDestroyed, kPalTestPalace);
  EXPECT_EQ(st().shown, 0);
}

TEST_P(PalaceTest, ANestedRewardLeavesTheSceneInactive) {
  call(133, 1, 0x10000000);
  ASSERT_EQ(m68_palace_active(pal), 1);
  call(133, 1, 0x10000000);
  EXPECT_EQ(m68_palace_active(pal), 0);
  call(134, 1, 0x11580054);  // not followed at depth 2
  EXPECT_EQ(st().opening_view, 0);
  call(133, 2, 0x10000000);
  EXPECT_EQ(m68_palace_active(pal), 1);
  call(133, 2, 0x10000000);
  call(133, 2, 0x10000000);
  EXPECT_EQ(st().improvement_depth, 0);
  EXPECT_EQ(m68_palace_active(pal), 0);
}

TEST_P(PalaceTest, AnUnreadableClickLeavesNoSectionChosen) {
  section_choice();
  game.words.erase(gg::g_clickX.base());
  game.ax = '3';
  call(30, 2, 0x11580266);
  EXPECT_EQ(st().chosen_section, -1);
  wait(0x11580838);
  EXPECT_EQ(st().ready, 0);
  EXPECT_EQ(m68_palace_active(pal), 0);
  // A click the game took: its place picks the section, the first one that can be built towards.
  section_choice();
  end_section_choice(0, 1, 20, 100);
  EXPECT_EQ(st().chosen_section, 3);
  section_choice();
  end_section_choice(0, 1, 120, 170);
  EXPECT_EQ(st().chosen_section, 10);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Editions, PalaceTest, ::testing::Values(kM68EditionAmiga, kM68EditionAtariSt),
                         m68_edition_name);
