// Text drawing: glyph pixels and their tags, opaque and transparent backgrounds, TextOut's
// alignment and current-position modes, the 512-character cut, and DrawText's lines, prefix
// underlines, CALCRECT, alignment and clipping. The small test font (4 pixels tall, ascent 3)
// draws in white (255, '#') on black (0, '.') over a screen filled with 7 ('?').
#include "w16/w16_drawing_fixture.h"

namespace {

class W16TextTest : public W16DrawingTest {
 protected:
  void SetUp() override {
    W16DrawingTest::SetUp();
    font_ = add_font(small_spec());
    dc_ = GetDC(0);
    select_font(dc_, "Small", 4);
    SetTextColor(dc_, 0xFFFFFF);
    SetBkColor(dc_, 0x000000);
    clear_screen(7);
  }

  int16_t text_out(int16_t x, int16_t y, const std::string& s) {
    return TextOut(dc_, x, y, far_text(s), static_cast<int16_t>(s.size()));
  }
  int16_t draw_text(const std::string& s, W16Rect rect, uint16_t format, W16Rect* out = nullptr) {
    const FarPtr r = far_rect(rect);
    const int16_t result = DrawText(dc_, far_text(s), static_cast<int16_t>(s.size()), r, format);
    if (out != nullptr) w16_read_far_rect(r, out);
    return result;
  }
  const DrawRecord& last() const { return present_.last_draw; }

  int32_t font_ = 0;
  uint16_t dc_ = 0;
};

TEST_F(W16TextTest, GlyphsDrawOpaqueOrTransparent) {
  ASSERT_EQ(text_out(1, 1, "AB"), 1);
  const std::vector<std::string> opaque = {
      "???????",
      "?.#.##?",
      "?#.##.?",
      "?#####?",
      "?#.###?",
      "???????",
  };
  EXPECT_EQ(screen_rows(0, 0, 7, 6), opaque);
  EXPECT_TRUE(same_rect(last().drawn, W16Rect{1, 1, 6, 5}));
  EXPECT_EQ(last().kind, 8);

  clear_screen(7);
  SetBkMode(dc_, 1);
  text_out(1, 1, "AB");
  const std::vector<std::string> transparent = {
      "???????",
      "??#?##?",
      "?#?##??",
      "?#####?",
      "?#?###?",
      "???????",
  };
  EXPECT_EQ(screen_rows(0, 0, 7, 6), transparent);
}

TEST_F(W16TextTest, GlyphPixelsCarryGlyphTagsAndTheBackgroundItsColour) {
  w16_set_chrome_tagging(1);
  const uint32_t under = w16_chrome_tag_value(3, 1, 1);
  w16_fill_screen_tags(W16Rect{0, 0, 20, 10}, under);
  const uint8_t id = w16_font_id(font_);
  ASSERT_EQ(id, 1);
  text_out(1, 1, "A");
  EXPECT_EQ(screen_tag(2, 1), 0x60000000u | 1u << 19 | uint32_t('A') << 11 | 1u << 6 | 0u);
  EXPECT_EQ(screen_tag(3, 4), 0x60000000u | 1u << 19 | uint32_t('A') << 11 | 2u << 6 | 3u);
  EXPECT_EQ(screen_tag(1, 1), 0x80000000u);  // the background, opaque black
  EXPECT_EQ(screen_tag(0, 1), under);

  SetBkMode(dc_, 1);
  text_out(10, 1, "x");  // the paper of a transparent glyph keeps its tags
  EXPECT_EQ(screen_tag(10, 1), under);
  EXPECT_EQ(screen_tag(10, 2), w16_glyph_tag(1, 'x', 0, 1));
  // A default character is tagged as the character drawn.
  text_out(14, 1, "\x7F");
  EXPECT_EQ(screen_tag(15, 2), w16_glyph_tag(1, '?', 1, 1));
  // Columns from 32 on carry no glyph tag.
  text_out(0, 6, "W");
  EXPECT_EQ(screen_tag(31, 6), w16_glyph_tag(1, 'W', 31, 0));
  EXPECT_EQ(screen_tag(32, 6), 0u);
}

TEST_F(W16TextTest, TextOutAlignsToTheReferencePoint) {
  struct Case {
    uint16_t align;
    W16Rect rect;  // "AB" is 5 wide, 4 tall, ascent 3
  };
  const Case cases[] = {
      {0, {100, 50, 105, 54}},
      {kW16TaRight, {95, 50, 100, 54}},
      {kW16TaCenter, {98, 50, 103, 54}},
      {kW16TaBottom, {100, 46, 105, 50}},
      {kW16TaBaseline, {100, 47, 105, 51}},
      {kW16TaRight | kW16TaBaseline, {95, 47, 100, 51}},
      {kW16TaCenter | kW16TaBottom, {98, 46, 103, 50}},
  };
  for (const Case& c : cases) {
    SetTextAlign(dc_, c.align);
    text_out(100, 50, "AB");
    EXPECT_TRUE(same_rect(W16Rect{last().args[0], last().args[1], last().args[2], last().args[3]}, c.rect))
        << c.align;
    EXPECT_TRUE(same_rect(last().drawn, c.rect)) << c.align;
    EXPECT_EQ(last().args[4], 100);
    EXPECT_EQ(last().args[5], 50);
    EXPECT_EQ(last().count, 2);
  }
}

TEST_F(W16TextTest, UpdateCpDrawsAtTheCurrentPositionAndMovesIt) {
  struct Case {
    uint16_t align;
    int16_t left;    // where "AB" lands with the position at (10, 20)
    int16_t new_x;   // the position afterwards
  };
  const Case cases[] = {
      {kW16TaUpdateCp, 10, 15},
      {kW16TaUpdateCp | kW16TaRight, 5, 5},
      {kW16TaUpdateCp | kW16TaCenter, 8, 10},
  };
  for (const Case& c : cases) {
    MoveTo(dc_, 10, 20);
    SetTextAlign(dc_, c.align);
    text_out(300, 300, "AB");
    EXPECT_EQ(last().args[0], c.left) << c.align;
    EXPECT_EQ(last().args[4], 10);  // the reference point is the old position
    EXPECT_EQ(last().args[5], 20);
    EXPECT_EQ(MoveTo(dc_, 0, 0), static_cast<uint32_t>(c.new_x) | 20u << 16) << c.align;
  }
}

TEST_F(W16TextTest, CountsAreCutTo512AndNegativeOnesDrawNothing) {
  const std::string many(600, 'B');
  EXPECT_EQ(text_out(0, 0, many), 1);
  EXPECT_EQ(last().count, 512);
  EXPECT_EQ(last().args[2] - last().args[0], 1024);
  EXPECT_EQ(text_out(32000, 0, many), 1);
  EXPECT_EQ(last().args[2], 32767) << "the text's rectangle is clamped to 16 bits";
  EXPECT_EQ(GetTextExtent(dc_, far_text(many), 600), 4u << 16 | 1024u);
  EXPECT_EQ(GetTextExtent(dc_, far_text("AB"), 2), 4u << 16 | 5u);
  EXPECT_EQ(GetTextExtent(dc_, far_text("AB"), -1), 4u << 16);
  EXPECT_EQ(GetTextExtent(0x3FFE, far_text("AB"), 2), 0u);

  clear_screen(7);
  EXPECT_EQ(TextOut(dc_, 0, 0, far_text("AB"), -3), 1);
  EXPECT_EQ(last().count, 0);
  EXPECT_EQ(last().drawn.right, 0);
  EXPECT_EQ(screen_rows(0, 0, 5, 4), std::vector<std::string>(4, "?????"));
  EXPECT_EQ(TextOut(0x3FFE, 0, 0, far_text("AB"), 2), 0);

  // The DrawText engine cuts too, for the controls that hand it their texts directly.
  const W16DrawTarget t = w16_screen_target();
  std::string pairs;
  for (int i = 0; i < 600; ++i) pairs += "B\n";
  struct Case {
    const std::string* text;
    int32_t lines;
    int32_t widest;
  };
  const Case cases[] = {{&many, 1, 1024}, {&pairs, 256, 2}};
  for (const Case& c : cases) {
    int32_t widest = 0, flag = 0;
    W16Rect drawn{};
    EXPECT_EQ(w16_draw_text_formatted(&t, font_, reinterpret_cast<const uint8_t*>(c.text->data()),
                                      static_cast<int32_t>(c.text->size()), W16Rect{0, 0, 100, 100}, kW16DtCalcRect,
                                      1, 255, 0, &widest, &drawn, &flag),
              c.lines);
    EXPECT_EQ(widest, c.widest);
  }
}

TEST_F(W16TextTest, DrawTextSplitsLinesAtBreaksFollowedByText) {
  EXPECT_EQ(draw_text("Open\r\nSave\n", W16Rect{0, 0, 100, 100}, 0), 8);
  EXPECT_EQ(draw_text("A\n\rB", W16Rect{0, 0, 100, 100}, 0), 12);  // LF then CR: two breaks
  clear_screen(7);
  EXPECT_EQ(draw_text("A\r\nB", W16Rect{2, 1, 100, 100}, 0), 8);
  const std::vector<std::string> two_lines = {
      ".#.",
      "#.#",
      "###",
      "#.#",
      "##?",
      "#.?",
      "##?",
      "##?",
  };
  EXPECT_EQ(screen_rows(2, 1, 3, 8), two_lines);
  EXPECT_EQ(last().kind, 9);
  EXPECT_EQ(last().args[4], 2);
  EXPECT_EQ(last().count, 4);
  // A single line takes the breaks as glyphs (outside the font: its default character).
  clear_screen(7);
  EXPECT_EQ(draw_text("A\rB", W16Rect{0, 0, 100, 100}, kW16DtSingleLine), 4);
  EXPECT_EQ(screen_rows(3, 0, 2, 4), (std::vector<std::string>{"##", ".#", "..", "#."}));
}

TEST_F(W16TextTest, PrefixAmpersandsUnderlineTheirCharacter) {
  // "E" is a blank glyph 2 wide; the x after it gets a line at the baseline row (top + 3).
  draw_text("E&xit", W16Rect{0, 0, 100, 100}, 0);
  EXPECT_EQ(screen_rows(2, 0, 3, 4), (std::vector<std::string>{"...", "#.#", ".#.", "###"}));
  clear_screen(7);
  draw_text("A&&B", W16Rect{0, 0, 100, 100}, 0);  // one ampersand, nothing underlined
  EXPECT_EQ(screen_rows(3, 0, 4, 4), (std::vector<std::string>{"#.##", ".##.", "#.##", ".###"}));
  clear_screen(7);
  draw_text("E&x", W16Rect{0, 0, 100, 100}, kW16DtNoPrefix);  // the ampersand is a glyph
  EXPECT_EQ(screen_rows(2, 0, 5, 4), (std::vector<std::string>{"#....", ".##.#", "#..#.", ".##.#"}));

  uint8_t out[16];
  int32_t underline = 0;
  struct Case {
    const char* in;
    const char* out;
    int32_t underline;
  };
  const Case cases[] = {
      {"&File", "File", 0}, {"Sa&ve &As", "Save As", 5}, {"A&&B", "A&B", -1}, {"End&", "End", -1},
      {"&&&x", "&x", 1},    {"&", "", -1},
  };
  for (const Case& c : cases) {
    const int32_t n = w16_strip_prefix(reinterpret_cast<const uint8_t*>(c.in), int32_t(std::strlen(c.in)), out,
                                       &underline);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size_t(n)), c.out) << c.in;
    EXPECT_EQ(underline, c.underline) << c.in;
  }
}

TEST_F(W16TextTest, CalcRectMeasuresWithoutDrawing) {
  const uint32_t events = delivered(kCoreEventDraw);
  W16Rect out{};
  // Line widths 40 ("W") and 55 ("W" and five 3-wide A's).
  EXPECT_EQ(draw_text("W\r\nWAAAAA", W16Rect{10, 20, 11, 21}, kW16DtCalcRect, &out), 8);
  EXPECT_TRUE(same_rect(out, W16Rect{10, 20, 65, 28}));
  EXPECT_EQ(delivered(kCoreEventDraw), events);
  EXPECT_EQ(screen_rows(0, 0, 80, 40), std::vector<std::string>(40, std::string(80, '?')));
  EXPECT_EQ(draw_text("&&", W16Rect{0, 0, 0, 0}, kW16DtCalcRect | kW16DtSingleLine, &out), 4);
  EXPECT_TRUE(same_rect(out, W16Rect{0, 0, 2, 4}));
}

TEST_F(W16TextTest, DrawTextAlignsAndClipsToItsRectangle) {
  struct Case {
    uint16_t format;
    int16_t left;  // where "AB" (5 wide) lands in (0, 0, 20, 20)
    int16_t top;
  };
  const Case cases[] = {
      {0, 0, 0},
      {kW16DtCenter, 7, 0},
      {kW16DtRight, 15, 0},
      {kW16DtSingleLine | kW16DtVCenter, 0, 8},
      {kW16DtSingleLine | kW16DtBottom, 0, 16},
      {kW16DtVCenter | kW16DtBottom, 0, 0},  // without DT_SINGLELINE they do nothing
      {kW16DtSingleLine | kW16DtCenter | kW16DtBottom, 7, 16},
  };
  for (const Case& c : cases) {
    draw_text("AB", W16Rect{0, 0, 20, 20}, c.format);
    EXPECT_EQ(last().drawn.left, c.left) << c.format;
    EXPECT_EQ(last().drawn.top, c.top) << c.format;
  }
  // Centring an odd leftover, and a rectangle shorter than the line: the halving rounds towards zero.
  for (auto [bottom, top] : {std::pair{21, 8}, {1, -1}}) {
    draw_text("AB", W16Rect{0, 0, 20, static_cast<int16_t>(bottom)}, kW16DtSingleLine | kW16DtVCenter | kW16DtNoClip);
    EXPECT_EQ(last().drawn.top, top) << "bottom " << bottom;
  }

  // Word breaks are not made: one long line, cut at the rectangle.
  clear_screen(7);
  EXPECT_EQ(draw_text("WW", W16Rect{0, 0, 50, 10}, 0x10), 4);
  EXPECT_EQ(screen_rows(48, 0, 4, 1), (std::vector<std::string>{"##??"}));
  EXPECT_TRUE(same_rect(last().drawn, W16Rect{0, 0, 80, 4}));  // every cell, clipped or not
  clear_screen(7);
  draw_text("WW", W16Rect{0, 0, 50, 10}, kW16DtNoClip);
  EXPECT_EQ(screen_rows(48, 0, 4, 1), (std::vector<std::string>{"####"}));

  // On a window, the rectangle is in client coordinates and the visible region still holds.
  add_window(0x2002, 100, 50, {W16Rect{100, 50, 130, 60}});
  const uint16_t window_dc = GetDC(0x2002);
  select_font(window_dc, "Small", 4);
  SetTextColor(window_dc, 0xFFFFFF);
  clear_screen(7);
  DrawText(window_dc, far_text("WW"), 2, far_rect(W16Rect{0, 0, 200, 10}), kW16DtNoClip);
  EXPECT_EQ(screen_rows(128, 50, 4, 1), (std::vector<std::string>{"##??"}));
  EXPECT_EQ(screen_rows(98, 50, 4, 1), (std::vector<std::string>{"??##"}));
}

}  // namespace
