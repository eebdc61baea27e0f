// Screen text on the machine and w16, with fonts of our own from fnt_writer: where a logical point
// lands (nowhere, the status window, a dialog, the map), the shadow's step by the font's ascent and
// its EGA colour, the width in logical units and centring, the pen-continuing text, the line, and
// texts longer than the routines' 255-character buffers.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "game/gr/gr_screen_text.h"
#include "game/gr/gr_toolbox.h"
#include "gr_fixture.h"
#include "support/fnt_writer.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_font.h"

namespace {

using namespace gr_port;

constexpr uint8_t kPaper = 7;
constexpr int16_t kPortWidth = 240, kPortHeight = 100;
// The EGA colours' game indices in these tests: static colours, so each pixel shows its own.
constexpr uint8_t kEga[16] = {5, 1, 2, 3, 4, 6, 8, 9, 246, 247, 248, 250, 252, 253, 251, 255};
constexpr uint16_t kRed = 4, kBlue = 1;

// 'X' inks one pixel at its top left corner, 'W' a row 80 wide, 'n' a row 25 wide.
FntDesc font_with_ascent(const std::string& face, int16_t ascent) {
  FntDesc d;
  d.face = face;
  d.pixel_height = 20;
  d.ascent = ascent;
  d.first = 32;
  d.last = 126;
  d.default_char = static_cast<uint8_t>('?' - 32);
  d.blank_width = 2;
  d.glyphs = {{'X', {1, {"#"}}}, {'W', {80, {std::string(80, '#')}}}, {'n', {25, {std::string(25, '#')}}}};
  return d;
}

// A pixel drawn on the paper: position and value.
using Ink = std::tuple<int32_t, int32_t, uint8_t>;

class GrScreenTextTest : public GrTest {
 protected:
  void SetUp() override {
    GrTest::SetUp();
    w16_font_start();
    static const std::vector<uint8_t> small = fnt_build(font_with_ascent("Asc17", 17));
    static const std::vector<uint8_t> large = fnt_build(font_with_ascent("Asc18", 18));
    ASSERT_EQ(w16_add_font_image(small.data(), static_cast<uint32_t>(small.size()), -1), 1);
    ASSERT_EQ(w16_add_font_image(large.data(), static_cast<uint32_t>(large.size()), -1), 1);
    for (uint32_t i = 0; i < 16; ++i) gg_write8(gg::g_egaToSystemColor, i, kEga[i]);
    gg_write32(gg::g_pScreenPort, 0, gg_addr(gg::g_screenPort));
    vm_write16(vm_far_add(gg_addr(gg::g_screenPort), 16), kScreenFontKind);
    use_font("Asc17");
    port_ = open_port(0xA000, kPortWidth, kPortHeight);
    call_(SetGrPort, VM_FN(SetGrPort), Dword{port_});
    paper(port_);
  }
  void TearDown() override {
    w16_font_start();
    GrTest::TearDown();
  }

  // The screen-text record names font kind 1, which SetQorFont makes game font 15.
  static constexpr uint16_t kScreenFontKind = 1, kScreenFont = 15;

  // The screen-text font (game font 1) becomes a font of the face.
  static void use_font(const std::string& face) {
    const FarPtr logfont = scratch(0xC800);
    for (uint32_t i = 0; i < kW16LogFontBytes; ++i) vm_write8(vm_far_add(logfont, i), 0);
    vm_write16(logfont, 20);
    vm_write_bytes(vm_far_add(logfont, 18), face.c_str(), static_cast<uint32_t>(face.size() + 1));
    gg_write16(gg::g_qorFonts, kScreenFont, CreateFontIndirect(logfont));
  }
  static void paper(FarPtr port) {
    for (int32_t y = 0; y < static_cast<int16_t>(port_word(port, kHeight)); ++y)
      for (int32_t x = 0; x < static_cast<int16_t>(port_word(port, kWidth)); ++x) set_bitmap_pixel(port, x, y, kPaper);
  }
  static std::vector<Ink> ink(FarPtr port) {
    std::vector<Ink> out;
    for (int32_t y = 0; y < static_cast<int16_t>(port_word(port, kHeight)); ++y)
      for (int32_t x = 0; x < static_cast<int16_t>(port_word(port, kWidth)); ++x)
        if (const uint8_t v = bitmap_pixel(port, x, y); v != kPaper) out.emplace_back(x, y, v);
    return out;
  }
  // Ink as runs: the first pixel, the run's length and its value, by row.
  static std::vector<Ink> first_and_count(FarPtr port) {
    std::vector<Ink> all = ink(port);
    if (all.empty()) return {};
    return {all.front(), {static_cast<int32_t>(all.size()), 0, std::get<2>(all.back())}};
  }
  FarPtr text(const std::string& s) { return put_text(0xC000, s); }

  FarPtr port_ = 0;
};

TEST_F(GrScreenTextTest, ALogicalPointLandsInItsWindowOrNowhere) {
  const FarPtr map_port = gg_addr(gg::g_mapOffscreenPort);
  call_(GR_PortOpen, VM_FN(GR_PortOpen), Dword{map_port}, Dword{rect_at(0xC100, 0, 0, 100, 100)}, w(0), Dword{0});
  call_(SetGrPort, VM_FN(SetGrPort), Dword{port_});
  gg_write16(gg::g_mapScrollX, 0, 4);
  gg_write16(gg::g_mapScrollY, 0, 6);
  struct Case {
    int16_t x, y;
    bool dialog;
    bool on_map;
    std::vector<Ink> want;
  };
  const uint8_t red = kEga[kRed];
  const Case cases[] = {
      {250, 4, false, false, {}},                 // the map's side above its top
      {-1, 50, false, false, {}},                 // left of everything
      {100, 50, false, false, {{100, 50, red}}},  // the status window: unchanged
      {199, 0, false, false, {{199, 0, red}}},
      {100, 50, true, false, {{160, 80, red}}},   // a dialog: x 1.6
      {3, 3, true, false, {{4, 4, red}}},         // 4.8, truncated
      {250, 20, false, true, {{96, 18, red}}},    // the map: 2x - 400 - 4, 2y - 16 - 6
  };
  for (const Case& c : cases) {
    paper(port_);
    paper(map_port);
    gg_write32(gg::g_currentDialogPort, 0, c.dialog ? scratch(0xB000) : 0);
    call_(DrawScreenText, VM_FN(DrawScreenText), Dword{text("X")}, w(c.x), w(c.y), w(kRed));
    EXPECT_EQ(ink(c.on_map ? map_port : port_), c.want) << c.x << ", " << c.y << (c.dialog ? " in a dialog" : "");
    EXPECT_EQ(ink(c.on_map ? port_ : map_port), std::vector<Ink>{}) << c.x << ", " << c.y;
    call_(SetGrPort, VM_FN(SetGrPort), Dword{port_});
  }
  gg_write32(gg::g_currentDialogPort, 0, 0);
}

TEST_F(GrScreenTextTest, TheShadowStepsRightFromAscentEighteenInItsOwnColour) {
  const uint8_t red = kEga[kRed], blue = kEga[kBlue], black = kEga[0];
  struct Case {
    const char* face;
    bool shadow_right;
  };
  for (const Case c : {Case{"Asc17", false}, Case{"Asc18", true}}) {
    use_font(c.face);
    const int32_t sx = c.shadow_right ? 101 : 100;
    paper(port_);
    call_(DrawScreenTextWithShadow, VM_FN(DrawScreenTextWithShadow), Dword{text("X")}, w(100), w(50), w(kRed),
          w(kBlue));
    EXPECT_EQ(ink(port_), (std::vector<Ink>{{100, 50, red}, {sx, 51, blue}})) << c.face;
    // The shadowed forms use EGA colour 0's index, centred or not ("X" measures 0 units: no move).
    paper(port_);
    call_(DrawShadowedScreenText, VM_FN(DrawShadowedScreenText), Dword{text("X")}, w(100), w(50), w(kRed));
    EXPECT_EQ(ink(port_), (std::vector<Ink>{{100, 50, red}, {sx, 51, black}})) << c.face;
    paper(port_);
    call_(DrawCenteredShadowedScreenText, VM_FN(DrawCenteredShadowedScreenText), Dword{text("X")}, w(100), w(50),
          w(kRed));
    EXPECT_EQ(ink(port_), (std::vector<Ink>{{100, 50, red}, {sx, 51, black}})) << c.face;
  }
  // The text is drawn after its shadow: where they meet, the text's colour stays.
  use_font("Asc17");
  paper(port_);
  call_(DrawScreenTextWithShadow, VM_FN(DrawScreenTextWithShadow), Dword{text("W")}, w(10), w(50), w(kRed), w(kBlue));
  EXPECT_EQ(bitmap_pixel(port_, 10, 50), red);
  EXPECT_EQ(bitmap_pixel(port_, 10, 51), blue);
  call_(DrawScreenTextWithShadow, VM_FN(DrawScreenTextWithShadow), Dword{text("X")}, w(250), w(4), w(kRed), w(kBlue));
  EXPECT_EQ(ink(port_).size(), 160u) << "a point in no window draws nothing";
  EXPECT_EQ(w16_object_selected(gg_read16(gg::g_qorFonts, kScreenFont)), 0) << "the DC's font is selected back";
}

TEST_F(GrScreenTextTest, WidthsAreLogicalUnitsAndCentringStartsHalfOfThemLeft) {
  struct Case {
    const char* text;
    int16_t units;  // pixels x 10 / 16, truncated
    int16_t start;  // centred on 160
    int32_t pixels;
  };
  const Case cases[] = {
      {"W", 50, 135, 80},
      {"n", 15, 153, 25},  // 250 / 16 = 15.6
      {"", 0, 160, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s16(call_(GetScreenTextWidth, VM_FN(GetScreenTextWidth), Dword{text(c.text)})), c.units) << c.text;
    paper(port_);
    call_(DrawCenteredScreenText, VM_FN(DrawCenteredScreenText), Dword{text(c.text)}, w(160), w(20), w(kRed));
    const std::vector<Ink> drawn = ink(port_);
    ASSERT_EQ(drawn.size(), static_cast<size_t>(c.pixels)) << c.text;
    if (c.pixels > 0) {
      EXPECT_EQ(drawn.front(), (Ink{c.start, 20, kEga[kRed]})) << c.text;
    }
    paper(port_);
    call_(DrawCenteredScreenTextWithShadow, VM_FN(DrawCenteredScreenTextWithShadow), Dword{text(c.text)}, w(160),
          w(20), w(kRed), w(kBlue));
    if (c.pixels > 0) {
      EXPECT_EQ(ink(port_).front(), (Ink{c.start, 20, kEga[kRed]})) << c.text;
    }
  }
  // Inside a dialog the text is measured in logical units first, then mapped: 100 - 7 = 93, x 1.6.
  gg_write32(gg::g_currentDialogPort, 0, scratch(0xB000));
  paper(port_);
  call_(DrawCenteredScreenText, VM_FN(DrawCenteredScreenText), Dword{text("n")}, w(100), w(20), w(kRed));
  gg_write32(gg::g_currentDialogPort, 0, 0);
  EXPECT_EQ(ink(port_).front(), (Ink{148, 32, kEga[kRed]}));
  EXPECT_EQ(w16_object_selected(gg_read16(gg::g_qorFonts, kScreenFont)), 0) << "the DC's font is selected back";
}

TEST_F(GrScreenTextTest, TextsAtThePenContinueWhereTheLastEnded) {
  const uint16_t dc = port_word(port_, kDc);
  gg_write16(gg::g_currentFontIndex, 0, kScreenFont);  // the routines at the pen take the current font
  MoveTo(dc, 10, 5);
  call_(DrawTextAtPen, VM_FN(DrawTextAtPen), Dword{text("XX")}, w(kRed));
  call_(DrawTextAtPen, VM_FN(DrawTextAtPen), Dword{text("X")}, w(kBlue));
  EXPECT_EQ(ink(port_), (std::vector<Ink>{{10, 5, kEga[kRed]}, {11, 5, kEga[kRed]}, {12, 5, kEga[kBlue]}}));
  call_(DrawTextAtPortXY, VM_FN(DrawTextAtPortXY), Dword{text("X")}, w(30), w(7), w(kBlue));
  call_(DrawTextAtPen, VM_FN(DrawTextAtPen), Dword{text("X")}, w(kRed));
  EXPECT_EQ(bitmap_pixel(port_, 30, 7), kEga[kBlue]);
  EXPECT_EQ(bitmap_pixel(port_, 31, 7), kEga[kRed]) << "the text at a place leaves the pen after itself";
  EXPECT_EQ(w16_object_selected(gg_read16(gg::g_qorFonts, kScreenFont)), 0) << "each routine selects the DC's font back";
}

TEST_F(GrScreenTextTest, TextsLongerThanTheirBufferAreCutAt255Characters) {
  // 300 one-pixel characters from x -250: the 255 kept end at x 4; a 256th would show at x 5.
  const std::string long_text(300, 'X');
  call_(DrawTextAtPortXY, VM_FN(DrawTextAtPortXY), Dword{text(long_text)}, w(-250), w(3), w(kRed));
  EXPECT_EQ(first_and_count(port_), (std::vector<Ink>{{0, 3, kEga[kRed]}, {5, 0, kEga[kRed]}}));
  // In a dialog x -156 is pixel -249: six characters and their shadows show.
  paper(port_);
  gg_write32(gg::g_currentDialogPort, 0, scratch(0xB000));
  call_(DrawScreenTextWithShadow, VM_FN(DrawScreenTextWithShadow), Dword{text(long_text)}, w(-156), w(3), w(kRed),
        w(kBlue));
  gg_write32(gg::g_currentDialogPort, 0, 0);
  EXPECT_EQ(ink(port_).size(), 12u);
  EXPECT_EQ(s16(call_(GetScreenTextWidth, VM_FN(GetScreenTextWidth), Dword{text(long_text)})), 0)
      << "255 characters make a count byte the measuring takes as -1";
  EXPECT_EQ(read_bytes(text(long_text), 4), "XXXX");
}

TEST_F(GrScreenTextTest, ScreenLinesFillOneLogicalUnitThroughTheScreenPort) {
  call_(DrawScreenLine, VM_FN(DrawScreenLine), w(10), w(20), w(14), w(20), w(kRed));
  const std::vector<Ink> line = ink(port_);
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(line.front(), (Ink{10, 20, kEga[kRed]}));
  EXPECT_EQ(line.size(), 8u) << "5 units wide, x 1.6 in the status window, one row";
  paper(port_);
  call_(DrawScreenLine, VM_FN(DrawScreenLine), w(10), w(20), w(14), w(22), w(kRed));
  EXPECT_TRUE(ink(port_).empty()) << "a slanted line draws nothing";
}

}  // namespace
