// The palace's prompt box, section labels and variant boxes on page 0, from the data set's tables
// 56 and 57 and its CASTLE pictures and PC-98 castle sheets; goldens of the prompt with labels and
// of the variant boxes.
#include <gtest/gtest.h>

#include <cstring>

#include "dos/core/draw/dos_menu.h"
#include "dos/core/draw/dos_text_layer.h"
#include "dos/draw/dos_piece.h"
#include "tests/dos/dos_golden.h"
#include "tests/dos/dos_palace_fixture.h"

namespace {

// A piece's rectangle without its first 20 rows, which the box's digit covers.
DosPieceRect below_digit(DosPieceRect r) {
  // The bottom edge stays where it was: y 10 with height 50 becomes y 30 with height 40. Whoever
  // compares the rest must also add 20 to the target row, as the piece checks below do.
  r.y += 20;
  r.h -= 20;
  return r;
}

// Plays a data set without the table, with both a null pointer and a length of 0.
const uint8_t* palace_no_table(int32_t, uint32_t, uint32_t* length) {
  *length = 0;
  return nullptr;
}

TEST(DosPalacePromptLines, FourLinesAtMost) {
  // At most four lines come out, and the fourth keeps its remaining line breaks. A break at the
  // very end closes a line without opening another, so "a\nb\n" gives two, while an empty line in
  // the middle counts.
  struct Case {
    const char* text;
    std::vector<std::string> want;
  } cases[] = {{"a\nb\nc\nd\ne\nf\ng", {"a", "b", "c", "d\ne\nf\ng"}},
               {"a\nb\n", {"a", "b"}},
               {"one", {"one"}},
               {"\n", {""}},
               {"a\n\nb", {"a", "", "b"}}};
  for (const Case& c : cases) {
    char text[160];
    std::strcpy(text, c.text);
    char* lines[4]{};
    const int32_t n = dos_palace_prompt_lines(text, lines);
    ASSERT_EQ(n, static_cast<int32_t>(c.want.size())) << c.text;
    for (int32_t i = 0; i < n; ++i) EXPECT_EQ(lines[i], c.want[i]) << c.text;
  }
  // The place moves left from 100 by what the right edge has beyond 320: 380 is 60 too far and
  // gives 40. For 430 the result would be -10, so it stops at 0.
  EXPECT_EQ(dos_palace_prompt_x(380), 40);
  EXPECT_EQ(dos_palace_prompt_x(430), 0);
  EXPECT_EQ(dos_palace_prompt_x(320), 100) << "a box that fits stays";
}

class DosPalacePrompt : public DosPalaceTest {
 protected:
  // Page 0 takes what the module draws and page 3 the same picture drawn by hand. Both need the
  // same start colour, or pages_equal would fail on untouched pixels.
  void clear_pages(uint8_t colour) {
    for (int32_t n : {0, 3}) {
      DosSurface* s = page(n);
      std::memset(s->pixels, colour, static_cast<size_t>(s->pitch) * s->height);
    }
  }
  // Works on a copy, so choosing font 1 here does not alter the screen's own port.
  DosPort port_of(int32_t n) {
    DosPort port = *dos_screen_port(front(), n);
    port.font = 1;
    return port;
  }
  bool pages_equal() {
    return std::memcmp(page(0)->pixels, page(3)->pixels, static_cast<size_t>(page(0)->pitch) * page(0)->height) == 0;
  }
  // Counts what was really drawn. Without this check two pages left empty would pass as equal.
  int32_t changed(uint8_t colour) {
    int32_t n = 0;
    for (int32_t i = 0; i < page(0)->pitch * page(0)->height; ++i) n += page(0)->pixels[i] != colour ? 1 : 0;
    return n;
  }
};

TEST_F(DosPalacePrompt, BoxAtItsPlaceFromTable56) {
  for (int32_t index : {0, 2}) {
    begin(index);
    clear_pages(0);
    ASSERT_EQ(dos_palace_prompt(e(), front()), 1);
    char text[64];
    std::strcpy(text, kDosPalacePromptText);
    char* lines[4]{};
    const int32_t count = dos_palace_prompt_lines(text, lines);
    ASSERT_EQ(count, 2);
    DosPort port = port_of(3);
    DosMenu menu{};
    if (index == 2) menu.scheme = 13;
    // The expected place is (100, 32) with scheme 13 on PC-98 and (40, 16) in the other look.
    dos_menu_layout(e(), &menu, front(), &port, lines, count, index == 2 ? 100 : 40, index == 2 ? 32 : 16);
    dos_menu_draw(e(), front(), &port, &menu, lines);
    EXPECT_TRUE(pages_equal()) << index;
    EXPECT_GT(changed(0), 100) << index;
  }
  e()->palace_source.table_copy = palace_no_table;
  clear_pages(0);
  EXPECT_EQ(dos_palace_prompt(e(), front()), 0);
  EXPECT_EQ(changed(0), 0) << "nothing drawn without table 56";
}

// A PC-98 prompt too wide for its place is laid out again further left.
TEST_F(DosPalacePrompt, Pc98PromptLaidOutAgainWhenTooWide) {
  begin(2);
  // Static storage lets the lambda use the text without a capture, and keeps the returned pointer
  // valid after the call.
  static const char kLong[] = "Which part of the palace shall the builders raise?";
  e()->palace_source.table_copy = [](int32_t, uint32_t, uint32_t* length) {
    *length = sizeof kLong - 1;
    return reinterpret_cast<const uint8_t*>(kLong);
  };
  char text[64];
  std::strcpy(text, kLong);
  char* lines[4] = {text};
  DosPort port = port_of(3);
  DosMenu menu{};
  menu.scheme = 13;
  // This first layout only measures: its right edge, fed to dos_palace_prompt_x, gives the x of
  // the second one.
  dos_menu_layout(e(), &menu, front(), &port, lines, 1, 100, 32);
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  dos_menu_bounds(&menu, &left, &top, &right, &bottom);
  // If the text fitted, the prompt would stay at 100 and the second layout would go untested.
  ASSERT_GT(right, 320) << "the text must pass the edge";
  clear_pages(0);
  ASSERT_EQ(dos_palace_prompt(e(), front()), 1);
  // The menu is emptied before it is laid out again, so nothing of the first layout's measures
  // remains in it.
  menu = DosMenu{};
  menu.scheme = 13;
  dos_menu_layout(e(), &menu, front(), &port, lines, 1, dos_palace_prompt_x(right), 32);
  dos_menu_draw(e(), front(), &port, &menu, lines);
  EXPECT_TRUE(pages_equal());
}

TEST_F(DosPalacePrompt, LabelsByLook) {
  // On PC-98 the text picks the fixed place and the game's coordinates are ignored: "A" and "C"
  // both come in at (30, 170) but land at x 80 and 560. Texts without such a place, like "12" and
  // "D", are drawn with a shadow where the game put them.
  struct Case {
    int32_t index;
    const char* text;
    int32_t x, y;     // the game's place
    int32_t px, py;   // PC-98: the fixed place (-1: the shadow path)
  } cases[] = {{0, "3", 120, 80, -1, 0},  {1, "A", 40, 170, -1, 0},  {2, "7", 300, 70, 600, 140},
               {2, "A", 30, 170, 80, 320}, {2, "C", 30, 170, 560, 320}, {2, "12", 50, 60, -1, 0},
               {2, "D", 50, 60, -1, 0}};
  for (const Case& c : cases) {
    begin(c.index);
    clear_pages(5);
    dos_palace_draw_label(e(), front(), c.text, c.x, c.y);
    DosPort port = port_of(3);
    if (c.px >= 0) {
      // The fixed labels are drawn twice in the same colour, one pixel apart, which thickens the
      // strokes.
      dos_draw_text_half(e(), &port, c.text, c.px + 1, c.py, 0);
      dos_draw_text_half(e(), &port, c.text, c.px, c.py, 0);
    } else {
      dos_draw_text_shadow(e(), &port, c.text, c.x, c.y, 14);
    }
    EXPECT_TRUE(pages_equal()) << c.index << " " << c.text;
    EXPECT_GT(changed(5), 4) << c.index << " " << c.text;
  }
}

TEST_F(DosPalacePrompt, PreviewOfTheEndSections) {
  for (int32_t index : {0, 1}) {
    begin(index);
    const DosPalaceSections s = palace_sections({{4, 0}});
    // The preview takes page 1 as its ground, so an empty page 1 makes every pixel outside the
    // boxes 0.
    dos_surface_clear(page(1));
    ASSERT_EQ(dos_palace_preview(e(), front(), &s, 1), 1) << index;
    const uint8_t box = index == 0 ? 1 : 3;
    for (int32_t i = 1; i <= 3; ++i) {
      // Box i is measured from b, its hundred: b - 78 gives columns 22, 122 and 222.
      const int32_t v = i - 1, b = 100 * i;
      EXPECT_EQ(pixel(0, b - 78, 11), box) << index << " box " << i;
      // Section 1 unbuilt: CASTLE1, its left end alone at B - 64, row 1 + table 55's 15 + 5 v + 3.
      DosPieceRect r{};
      dos_palace_piece_rect(3, v, v == 1, &r);
      // The row comes from the sum modulo 4: for v 0, 1 and 2 the sums 18, 23 and 28 leave 2, 3
      // and 0, hence rows 23, 24 and 21. The last 20 makes up for the rows cut by below_digit.
      EXPECT_EQ(piece_misses(0, 1, below_digit(r), b - 64, 1 + (15 + 5 * v + 3) % 4 + 20), 0) << index << " " << i;
    }
    EXPECT_EQ(pixel(0, 302, 50), 9) << "the title band";
    EXPECT_EQ(pixel(0, 10, 150), 0) << "page 1 below";
    ASSERT_EQ(dos_palace_preview(e(), front(), &s, 7), 1);
    for (int32_t i = 1; i <= 3; ++i) {
      const int32_t v = i - 1, b = 100 * i;
      DosPieceRect r{};
      dos_palace_piece_rect(4, v, v == 1, &r);
      // The right end uses part 4, so the sums are 19, 24 and 29 and the rows 24, 21 and 22.
      // Variant 1 sits one pixel further left than the others, at 133 and not 134.
      EXPECT_EQ(piece_misses(0, 1, below_digit(r), b - (v == 1 ? 67 : 66), 1 + (15 + 5 * v + 4) % 4 + 20), 0)
          << index << " " << i;
    }
  }
}

TEST_F(DosPalacePrompt, PreviewLevelsAndRefusals) {
  DosPieceRect r{};
  dos_palace_piece_rect(0, 0, 0, &r);
  // The preview shows the level that would come next, held between 1 and 4: -1 and 0 both show
  // castle 1, 3 and 4 both castle 4.
  for (const auto& [level, castle] : {std::pair{-1, 1}, std::pair{0, 1}, std::pair{3, 4}, std::pair{4, 4}}) {
    const DosPalaceSections s = palace_sections({{4, level}});
    ASSERT_EQ(dos_palace_preview(e(), front(), &s, 4), 1);
    // Castle 1 gives 15 modulo 4 = 3 and row 24, castle 4 gives 60 modulo 4 = 0 and row 21.
    EXPECT_EQ(piece_misses(0, castle, below_digit(r), 36, 1 + (15 * castle) % 4 + 20), 0) << level;
  }
  const DosPalaceSections s = palace_sections();
  EXPECT_EQ(dos_palace_preview(e(), front(), &s, 0), 0);
  EXPECT_EQ(dos_palace_preview(e(), front(), &s, 8), 0);
  // A missing picture is noticed only after the boxes are drawn, so a result of 0 does not mean an
  // untouched page, unlike for the prompt without its table.
  e()->palace_source.picture = [](int32_t n) { return n == kDosPalaceCastle + 1 ? nullptr : dos_palace_default_picture(n); };
  EXPECT_EQ(dos_palace_preview(e(), front(), &s, 4), 0) << "no CASTLE1: empty boxes";
  EXPECT_EQ(pixel(0, 40, 50), 1);
}

TEST_F(DosPalacePrompt, Pc98PreviewBoxesAlike) {
  begin(2);
  world->human(0);
  world->qor_id(0, 2);  // set 2
  std::vector<uint8_t> level3;
  // Level 3 must come first, because its page is the one that level 2 is compared with.
  for (int32_t level : {3, 2}) {
    const DosPalaceSections s = palace_sections({{5, level}, {6, 0}});
    ASSERT_EQ(dos_palace_preview(e(), front(), &s, 5), 1);
    for (int32_t l = 1; l <= 3; ++l) {
      // The boxes repeat every 200 pixels here: columns 42, 242 and 442 for the ground, 100, 300
      // and 500 for the frame.
      EXPECT_EQ(page(0)->pixels[25 * page(0)->pitch + 200 * l - 158], 14) << "box " << l;
      EXPECT_EQ(page(0)->pixels[20 * page(0)->pitch + 200 * l - 100], 0) << "its frame";
    }
    std::vector<uint8_t> now(page(0)->pixels, page(0)->pixels + page(0)->pitch * page(0)->height);
    if (level == 3)
      level3 = now;
    else
      EXPECT_EQ(now, level3) << "a level-2 section shows the frames of t 3";
  }
  const int32_t pitch = page(0)->pitch;
  for (int32_t y = 60; y < 203; ++y)  // below the digits
    for (int32_t x = 0; x < 158; ++x) {
      EXPECT_EQ(page(0)->pixels[y * pitch + 41 + x], page(0)->pixels[y * pitch + 241 + x]) << "boxes 1 and 2 alike";
      // EXPECT_EQ does not stop a test, so the loop leaves at the first difference. Otherwise 143
      // rows of 158 pixels could report up to 22594 failures.
      if (page(0)->pixels[y * pitch + 41 + x] != page(0)->pixels[y * pitch + 241 + x]) return;
    }
}

TEST_F(DosPalacePrompt, GoldensOfThePromptAndThePreview) {
  const DosPalaceSections s = palace_sections({{3, 1}, {4, 2}, {5, 0}, {9, 1}, {10, 1}});
  ASSERT_EQ(dos_palace_draw(e(), front(), &s, 0), 1);
  // The palace is brought from page 1 to page 0 before the prompt and labels go on top. The
  // previews below need no such copy, as they fetch page 1 themselves.
  dos_blit(e(), dos_screen_port(front(), 1), 0, 0, 320, 200, dos_screen_port(front(), 0), 0, 0);
  dos_palace_prompt(e(), front());
  dos_palace_draw_label(e(), front(), "1", 20, 60);
  dos_palace_draw_label(e(), front(), "6", 260, 60);
  dos_palace_draw_label(e(), front(), "B", 150, 170);
  std::vector<uint32_t> picture = palace_picture(front(), 0);
  dos_expect_golden(picture.data(), 320, 200, "palace_prompt_vga.png");
  ASSERT_EQ(dos_palace_preview(e(), front(), &s, 3), 1);
  picture = palace_picture(front(), 0);
  dos_expect_golden(picture.data(), 320, 200, "palace_preview_vga.png");
  begin(2);
  world->human(0);
  world->qor_id(0, 0);
  ASSERT_EQ(dos_palace_draw(e(), front(), &s, 0), 1);
  ASSERT_EQ(dos_palace_preview(e(), front(), &s, 3), 1);
  picture = palace_picture(front(), 0);
  dos_expect_golden(picture.data(), 640, 400, "palace_preview_pc98.png");
}

}  // namespace
