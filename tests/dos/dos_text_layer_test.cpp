// The text layer on the DOS canvases in the synthetic lettered fonts: clipping at both edges,
// colour codes, the shadow and the centred box, the text_flags table, and the shortening,
// wrapping and placeholder operations whose results are the worked numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dos/core/draw/dos_text_layer.h"
#include "dos/draw/dos_primitives.h"
#include "dos_draw_fixture.h"
#include "dos_golden.h"

namespace {

class DosText : public DosDrawTest {
 protected:
  DosDrawEngine vga{0};
};

// The columns x0..x0 + n - 1 of row y, one character a pixel ('.' for colour 0).
std::string dos_text_row(const DosSurface* s, int32_t x0, int32_t n, int32_t y) {
  std::string row;
  for (int32_t x = x0; x < x0 + n; ++x) row += dos_draw_pixel(s, x, y) == 0 ? '.' : '#';
  return row;
}

TEST_F(DosText, LeftEdgeDrawsFromTheSixthColumnAndCountsThePenFromThere) {
  DosPort* port = vga.port();
  port->font = 1;
  DosTestSurface reference(320, 200);
  DosPort ref;
  dos_port_init(&ref, reference, 1);
  ref.font = 1;
  EXPECT_EQ(dos_draw_text_plain(vga, &ref, "WMW", 0, 10, 15), 24);
  EXPECT_EQ(dos_draw_text_plain(vga, port, "WMW", -5, 10, 15), 3 + 16);
  for (int32_t y = 10; y < 18; ++y) EXPECT_EQ(dos_text_row(port->surface, 0, 19, y), dos_text_row(reference, 5, 19, y));
}

TEST_F(DosText, EdgesCutTheTextAndAnswerThePen) {
  DosPort* port = vga.port();
  port->font = 1;
  port->clip_right = 99;
  EXPECT_EQ(dos_draw_text_plain(vga, port, "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", 2, 0, 15), 100);
  EXPECT_EQ(dos_draw_count(port->surface, 100, 0, 220, 8, 15), 0);
  EXPECT_EQ(dos_draw_text_plain(vga, port, "MM", 150, 20, 15), 150);
  EXPECT_EQ(dos_draw_text_plain(vga, port, "MM", -40, 20, 15), 0);
  EXPECT_EQ(dos_draw_count(port->surface, 0, 20, 320, 8, 15), 0);
}

TEST_F(DosText, ColourCodeStaysInThePortAndShadowLeavesItsColour) {
  DosPort* port = vga.port();
  port->font = 1;
  dos_draw_text_plain(vga, port, "M\x8CM", 0, 0, 15);
  EXPECT_EQ(port->colour & 0xFF, 12);
  EXPECT_GT(dos_draw_count(port->surface, 0, 0, 8, 8, 15), 0);
  EXPECT_GT(dos_draw_count(port->surface, 8, 0, 8, 8, 12), 0);
  EXPECT_EQ(dos_draw_count(port->surface, 8, 0, 8, 8, 15), 0);

  port->colour = 0x20C;  // the raster-operation bits survive a colour code
  port->text_flags = 0;
  dos_draw_text(vga, port, 0, 40, "\x9D");
  EXPECT_EQ(port->colour, 0x21D);

  EXPECT_EQ(dos_draw_text_shadow(vga, port, "M", 0, 100, 15), 8);
  EXPECT_EQ(port->colour, 15);
  EXPECT_EQ(port->text_flags, 1);
  // The shadow is one row below, not to the right: the bottom row below the letter is colour 0
  // only where the letter's last row has ink.
  EXPECT_EQ(dos_draw_pixel(port->surface, 0, 100), 15);
}

TEST_F(DosText, CentredBoxPlacesAnOddWidthOnePixelRightOfTheFloor) {
  DosPort* port = vga.port();
  port->font = 2;
  const char* text = "iii";  // proportional: 3 x (6 + 1) = 21, odd
  ASSERT_EQ(dos_text_width(port, text), 21);
  DosTestSurface plain(320, 200);
  DosPort ref;
  dos_port_init(&ref, plain, 1);
  ref.font = 2;
  dos_draw_text_plain(vga, &ref, text, (320 - 21) / 2 + 1, 20, 15);
  dos_draw_text_centred_box(vga, port, text, 320, 40, 15);
  EXPECT_EQ(std::memcmp(port->surface->pixels, plain->pixels, 320 * 200), 0);
  EXPECT_EQ(port->origin_x, 0);  // the caller's port is not moved
  EXPECT_EQ(port->text_flags, 1);
}

// text_flags: whether blank columns take the background, and whether the extra row is drawn.
struct DosTextFlagsCase {
  int32_t instance;
  uint16_t flags;
  bool opaque;
  bool extra_row;
};

TEST_F(DosText, TextFlagsTableOnEgaMappedAndOtherScreens) {
  static constexpr DosTextFlagsCase kCases[] = {
      {1, 0, false, false}, {1, 1, true, true}, {1, 3, true, true}, {1, 2, true, false},
      {0, 0, false, false}, {0, 1, true, true}, {0, 3, false, true}, {0, 2, false, false},
  };
  for (const DosTextFlagsCase& c : kCases) {
    DosDrawEngine engine(c.instance);
    ASSERT_EQ(dos_surface_ega_screen(engine, engine.port()->surface) != nullptr, c.instance == 1);
    DosPort* port = engine.port();
    port->font = 3;  // seven rows and one extra
    port->text_flags = c.flags;
    port->colour = 14;
    port->background = 9;
    // Draw a glyph's ink over colour 5 in the extra row, so a transparent cell shows 5.
    dos_fill_rect(engine, port, 0, 0, 16, 8, 5);
    port->background = 9;
    dos_draw_text(engine, port, 0, 0, "  ");
    SCOPED_TRACE(testing::Message() << "instance " << c.instance << " flags " << c.flags);
    EXPECT_EQ(dos_draw_pixel(port->surface, 3, 3), c.opaque ? 9 : 5);
    // The extra row is drawn opaque only: a transparent cell never changes it.
    EXPECT_EQ(dos_draw_pixel(port->surface, 3, 7), c.opaque && c.extra_row ? 9 : 5);
  }
}

TEST_F(DosText, FitShortensEightLettersToFortyEightInTwoPasses) {
  DosPort* port = vga.port();
  port->font = 1;
  char one[16] = "ABCDEFGH";
  dos_fit_text(port, one, 56);  // one pass: seven characters fit
  EXPECT_STREQ(one, "ABCDEF.");
  char two[16] = "ABCDEFGH";
  dos_fit_text(port, two, 48);
  EXPECT_STREQ(two, "ABCDE.");
  char none[8] = "AB";
  dos_fit_text(port, none, 4);
  EXPECT_STREQ(none, "");
  char spaced[16] = "AB CD";  // before a space the "." is not written
  dos_fit_text(port, spaced, 32);
  EXPECT_STREQ(spaced, "AB C");
}

TEST_F(DosText, WrapColumnsBreaksFourWordsOnlyAtTheThirdSpace) {
  char text[32] = "aaaa bbbb cccc dddd";
  dos_wrap_text_columns(text, sizeof text, 10);
  EXPECT_STREQ(text, "aaaa bbbb cccc\ndddd\n");
  char caret[16] = "ab^cd";
  dos_wrap_text_columns(caret, sizeof caret, 10);
  EXPECT_STREQ(caret, "ab \nd\n");
  char last[8] = "ab^";  // the newline stays in the text
  dos_wrap_text_columns(last, sizeof last, 10);
  EXPECT_STREQ(last, "ab \n");
  char tight[6] = "abcde";  // no room for a newline: size - 1 is never passed
  dos_wrap_text_columns(tight, sizeof tight, 2);
  EXPECT_STREQ(tight, "abcde");
}

TEST_F(DosText, WrappedTextAtRow190DrawsOneLineAndAnswers198) {
  DosPort* port = vga.port();
  port->font = 1;
  char text[] = "aaaa bbbb cccc";
  EXPECT_EQ(dos_draw_wrapped_text(vga, port, text, 5, 0, 190, 15), 198);
  EXPECT_STREQ(text, "aaaa bbbb cccc");  // put back after each line
  EXPECT_GT(dos_draw_count(port->surface, 0, 190, 40, 8, 15), 0);
  EXPECT_EQ(dos_draw_count(port->surface, 40, 190, 200, 8, 15), 0);

  char three[] = "ab cd^xef";
  EXPECT_EQ(dos_draw_wrapped_text(vga, port, three, 40, 0, 0, 15), 16);  // the "x" after "^" is not drawn
}

TEST_F(DosText, OverLongWordEndsAtTheLastCharacterThatFits) {
  DosPort* port = vga.port();
  port->font = 1;
  char word[] = "abcdefghijkl";  // 96 columns against a limit of 40
  EXPECT_EQ(dos_draw_wrapped_text(vga, port, word, 5, 0, 0, 15), 24);
  // Each line holds new text: the rows of lines 1 and 2 differ from line 0.
  DosTestSurface expected(320, 200);
  DosPort ref;
  dos_port_init(&ref, expected, 1);
  ref.font = 1;
  dos_draw_text_plain(vga, &ref, "abcde", 0, 0, 15);
  dos_draw_text_plain(vga, &ref, "fghij", 0, 8, 15);
  dos_draw_text_plain(vga, &ref, "kl", 0, 16, 15);
  EXPECT_EQ(std::memcmp(port->surface->pixels, expected->pixels, 320 * 200), 0);
  // A limit below one character still moves on one character a line.
  char narrow[] = "abc";
  EXPECT_EQ(dos_draw_wrapped_text(vga, port, narrow, 0, 0, 40, 15), 64);
}

TEST_F(DosText, ExpandFillsPlaceholdersInOrderWithinTheSize) {
  char text[64] = "$US pay $BUCKS to $THEM, $US!";
  const DosMessageTexts texts{"We", "them", "10", nullptr, nullptr};
  dos_expand_message(text, sizeof text, &texts);
  EXPECT_STREQ(text, "We pay 10 to them, We!");
  char empty[32] = "a$RPLC1b$RPLC2c$US";
  dos_expand_message(empty, sizeof empty, nullptr);
  EXPECT_STREQ(empty, "abc");
  char tight[19] = "$US and $US";
  const DosMessageTexts wide{"Nations", nullptr, nullptr, nullptr, nullptr};
  dos_expand_message(tight, sizeof tight, &wide);
  EXPECT_STREQ(tight, "Nations and $US");
  char self[40] = "$US";
  const DosMessageTexts again{"x$US", nullptr, nullptr, nullptr, nullptr};
  dos_expand_message(self, sizeof self, &again);
  EXPECT_EQ(std::string(self), std::string(36, 'x') + "$US");
}

TEST_F(DosText, WrapStepsAreBoundedAsLoopCap) {
  DosPort* port = vga.port();
  port->font = 1;
  std::string long_text(1100000, 'i');
  for (size_t i = 1; i < long_text.size(); i += 2) long_text[i] = ' ';
  const uint32_t before = dos_data_counter(8);
  // Every line holds a few letters and the rows run out first: no cap.
  dos_draw_wrapped_text(vga, port, long_text.data(), 1, 0, 0, 15);
  EXPECT_EQ(dos_data_counter(8), before);
  // A text wider than no limit at all: past the bound the walk stops and counts once.
  std::string flat(1100000, ' ');
  dos_draw_wrapped_text(vga, port, flat.data(), 1 << 20, 0, 0, 15);
  EXPECT_EQ(dos_data_counter(8), before + 1);
}

TEST_F(DosText, WrappedMessageGolden) {
  DosPort* port = vga.port();
  dos_fill_rect(vga, port, 0, 0, 320, 200, 1);
  port->font = 1;
  char text[200] = "Greetings, $US. The $THEM send \x8E" "300 gold\x8F and ask for peace.^Do you accept?";
  const DosMessageTexts texts{"Consul", "Elders", nullptr, nullptr, nullptr};
  dos_expand_message(text, sizeof text, &texts);
  EXPECT_EQ(dos_draw_wrapped_text(vga, port, text, 20, 8, 8, 15), 8 + 5 * 8);
  port->font = 2;
  dos_draw_text_shadow(vga, port, "Proportional, height 9", 8, 80, 11);
  dos_draw_text_centred(vga, port, "centred", 160, 100, 14);
  const std::vector<uint32_t> picture = dos_draw_test_picture(port->surface);
  dos_expect_golden(picture.data(), 320, 200, "text_wrapped_vga.png");
}

}  // namespace
