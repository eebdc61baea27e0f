// The chrome's menu bar, caption, radio button and Status painters over a pack of the Modern pack
// writer holding the style roles and atlases, on frames showing the game's screen at scale 1 and
// 2 and a tag map of the test's own; the text helpers; where the window layers put a layer's
// picture. Goldens of every painter at both scales (QOR_WRITE_GOLDEN=1 writes them).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "modern/chrome/chrome_paint.h"
#include "modern/chrome/chrome_status.h"
#include "modern/chrome/chrome_style.h"
#include "modern/compose/compose_query.h"
#include "modern/layers/layers.h"
#include "pack_reader_fixture.h"
#include "support/chrome_tag_map.h"
#include "support/golden_png.h"
#include "support/test_paths.h"

namespace {

uint32_t paint_blend(uint32_t old, uint32_t colour, uint32_t k) {
  uint32_t out = 0;
  for (int32_t shift = 0; shift <= 16; shift += 8)
    out |= (((old >> shift & 0xFF) * (255 - k) + (colour >> shift & 0xFF) * k + 127) / 255) << shift;
  return out;
}

TextRun paint_run(int32_t x, int32_t y, int32_t font, const std::string& text) {
  TextRun r{};
  r.x = x;
  r.y = y;
  r.font = font;
  r.length = static_cast<int32_t>(std::min<size_t>(text.size(), 64));
  std::memcpy(r.text, text.data(), static_cast<size_t>(r.length));
  return r;
}

std::vector<uint32_t> paint_codes_of(const std::string& s) {
  std::vector<uint32_t> out;
  for (const char c : s) out.push_back(static_cast<uint8_t>(c));
  return out;
}

// A frame showing the 640 x 480 screen at scale s, the canvas over it.
struct PaintFrame {
  int32_t s;
  ViewMapping mapping;
  std::vector<uint32_t> pixels;
  ChromeCanvas canvas;
  explicit PaintFrame(int32_t scale)
      : s(scale),
        mapping{640 * scale, 480 * scale, 640, 480, 1, 1, 640 * scale, 480 * scale, 0, 0, scale, scale, 0, 0, 0},
        pixels(static_cast<size_t>(640 * scale) * static_cast<size_t>(480 * scale), 0),
        canvas(chrome_canvas_make(pixels.data(), 640 * scale, 480 * scale, &mapping)) {}
  uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(640 * s) + x]; }
  // The game rectangle r at this scale, for a golden.
  std::vector<uint32_t> crop(Rect r) const {
    std::vector<uint32_t> out;
    for (int32_t y = r.y0 * s; y < r.y1 * s; ++y)
      for (int32_t x = r.x0 * s; x < r.x1 * s; ++x) out.push_back(at(x, y));
    return out;
  }
  void expect_golden(const std::string& name, Rect r) const {
    const std::vector<uint32_t> part = crop(r);
    expect_golden_png(std::filesystem::path(QOR_SOURCE_DIR) / "tests/modern/golden" / (name + ".png"), part.data(),
                      (r.x1 - r.x0) * s, (r.y1 - r.y0) * s);
  }
};

struct ChromePaintTest : PackReaderTest {
  void SetUp() override {
    PackReaderTest::SetUp();
    chrome_test_tags().clear();
    chrome_tag_source = chrome_test_tag_at;
    std::memset(&chrome_scan_state, 0, sizeof chrome_scan_state);
    chrome_scan_state.menu_bar.open_item = -1;
    chrome_status_texts = ChromeStatusTexts{{}, 0, {-1, -1, -1}, 0, 0};
    load_style();
  }
  void TearDown() override {
    chrome_tag_source = compose_tag_at;
    std::memset(&chrome_scan_state, 0, sizeof chrome_scan_state);
    chrome_status_texts = ChromeStatusTexts{{}, 0, {-1, -1, -1}, 0, 0};
    pack_unload();
    chrome_style_load();
    PackReaderTest::TearDown();
  }
  void load_style(void (*change)(ModernPackStartup&) = nullptr) {
    ModernPackStartup style = modern_pack_paint_style();
    if (change != nullptr) change(style);
    ModernPackWriter w;
    w.add_startup(style);
    modern_pack_paint_assets(w);
    ASSERT_EQ(load_folder(w, "pack" + std::to_string(++loads)), "");
    ASSERT_EQ(chrome_style_load(), 1);
  }
  int32_t loads = 0;

  // The game window's bar: GAME, ORDERS (greyed), ADVISORS (open), WORLD, a narrow HELP without icon.
  static void set_bar() {
    ChromeMenuBar& bar = chrome_scan_state.menu_bar;
    bar.count = 5;
    bar.bar = Rect{0, 0, 400, 20};
    const char* texts[] = {"GAME", "ORDERS", "ADVISORS", "WORLD", "HELP"};
    const int32_t edges[] = {0, 70, 150, 250, 330, 400};
    for (int32_t i = 0; i < 5; ++i) {
      bar.items[i] = Rect{edges[i], 0, edges[i + 1], 20};
      std::strcpy(bar.texts[i], texts[i]);
    }
    bar.grey[1] = 1;
    bar.open_item = 2;
  }
};

TEST_F(ChromePaintTest, MenuBarLinesOpenItemIconsAndSeparators) {
  set_bar();
  for (const int32_t s : {1, 2}) {
    PaintFrame f(s);
    chrome_draw_menu_bar(&f.canvas, s);
    const int32_t bottom = 20 * s;
    // One row of each colour at s 1 and 2 (t = trunc(0.5 s + 0.5) is 1 for both).
    for (const int32_t x : {2, 100 * s, 399 * s}) {
      EXPECT_EQ(f.at(x, bottom - 1), kChromeBevelMiddle) << s << " " << x;
      EXPECT_EQ(f.at(x, bottom - 2), kChromeBevelDark) << s << " " << x;
      EXPECT_NE(f.at(x, bottom - 3), kChromeBevelDark) << s << " " << x;
    }
    // The bar's texture varies only downwards: column 2 holds the plain texture of each row.
    const int32_t row = 4 * s + 1;  // below the separators' quarter
    const uint32_t plain = f.at(2, bottom * 3 / 8);
    // The separator after GAME: its right edge's column, at s 2 one further left and the dark one right of it.
    const int32_t sep = 70 * s - 1 - (s >= 2 ? 1 : 0);
    EXPECT_EQ(f.at(sep, bottom * 3 / 8), paint_blend(plain, kChromeBevelMiddle, 220)) << s;
    if (s == 1) {
      EXPECT_EQ(f.at(sep + 1, bottom * 3 / 8), plain) << "no second separator column at s 1";
      EXPECT_EQ(f.at(sep - 1, bottom * 3 / 8), plain);
    } else {
      EXPECT_EQ(f.at(sep + 1, bottom * 3 / 8), paint_blend(plain, kChromeBevelDark, 200));
      EXPECT_EQ(f.at(sep + 2, bottom * 3 / 8), plain);
    }
    EXPECT_EQ(f.at(sep, row - 2 * s), f.at(2, row - 2 * s)) << "the separator starts a quarter down";
    // No separator after the last item.
    EXPECT_EQ(f.at(400 * s - 1, bottom * 3 / 8), plain);
    // The open item: highlight at 150 down to 2 rows above the bottom; the light underline only at
    // s 2 (rows trunc(s + 1.5) above the bottom down to 2 above it: none at s 1).
    const uint32_t under_plain = f.at(2, bottom - 3);
    EXPECT_EQ(f.at(150 * s + 1, bottom - 3), s == 1 ? paint_blend(under_plain, 0x3A3F42, 150) : kChromeBevelLight)
        << s;
    EXPECT_EQ(f.at(150 * s + 1, bottom - 4), paint_blend(f.at(2, bottom - 4), 0x3A3F42, 150)) << s;
    // The greyed item's icon (menu icon 1, solid green) at coverage 110, the others at 255.
    int32_t green = 0, greyed = 0;
    for (int32_t y = 0; y < bottom; ++y)
      for (int32_t x = 0; x < 400 * s; ++x) {
        green += f.at(x, y) == 0x00FF00u ? 1 : 0;
        greyed += x >= 70 * s && x < 150 * s && f.at(x, y) == paint_blend(f.at(2, y), 0x00FF00, 110) ? 1 : 0;
      }
    EXPECT_EQ(green, 0) << "icon 1 belongs to the greyed item";
    EXPECT_GT(greyed, 40 * s * s);
    // The red icon of GAME at 255 and the text in the menu colour; greyed text in its colour.
    bool red = false, text = false, grey_text = false;
    for (int32_t y = 0; y < bottom; ++y)
      for (int32_t x = 0; x < 150 * s; ++x) {
        red |= x < 70 * s && f.at(x, y) == 0xE04040u;
        text |= x < 70 * s && f.at(x, y) == 0xE5D6AAu;
        grey_text |= x >= 70 * s && f.at(x, y) == 0x7A7468u;
      }
    EXPECT_TRUE(red && text && grey_text) << s;
  }
}

TEST_F(ChromePaintTest, MenuBarTextSizeIsCommonAndIconsGiveWay) {
  // One wide item alone: the text at 0.34 e; its rightmost text column tells the size.
  ChromeMenuBar& bar = chrome_scan_state.menu_bar;
  auto text_extent = [](const PaintFrame& f, int32_t x0, int32_t x1) {
    int32_t left = x1, right = x0;
    for (int32_t y = 0; y < 20; ++y)
      for (int32_t x = x0; x < x1; ++x)
        if (f.at(x, y) == 0xE5D6AAu || (f.at(x, y) >> 16) > 0xC0) {
          left = std::min(left, x);
          right = std::max(right, x + 1);
        }
    return std::pair<int32_t, int32_t>(left, right);
  };
  bar.count = 2;
  bar.bar = Rect{0, 0, 400, 20};
  bar.items[0] = Rect{0, 0, 200, 20};
  bar.items[1] = Rect{200, 0, 400, 20};
  std::strcpy(bar.texts[0], "GAME");
  std::strcpy(bar.texts[1], "WORLD");
  PaintFrame wide(1);
  chrome_draw_menu_bar(&wide.canvas, 1);
  const auto [wl, wr] = text_extent(wide, 200, 400);
  // A narrow first item makes every text smaller, and its icon give way when both do not fit.
  bar.items[0] = Rect{0, 0, 30, 20};
  bar.items[1] = Rect{30, 0, 230, 20};
  PaintFrame narrow(1);
  chrome_draw_menu_bar(&narrow.canvas, 1);
  const auto [nl, nr] = text_extent(narrow, 30, 230);
  EXPECT_LT(nr - nl, wr - wl) << "the common size shrank";
  int32_t red = 0;
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 30; ++x) red += narrow.at(x, y) == 0xE04040u ? 1 : 0;
  EXPECT_EQ(red, 0) << "no room for GAME's icon";
  // The formulas: the width of "WORLD" at the common size f, the text after icon 3's 0.76 e.
  const double f_wide = 0.34 * 20;
  const std::vector<uint32_t> world = paint_codes_of("WORLD");
  const double w_wide = chrome_text_width(&chrome_style.caps, world.data(), 5, f_wide);
  const double left = 300 - (0.62 * 20 + 0.14 * 20 + w_wide) / 2 + 0.76 * 20;
  EXPECT_NEAR(wl, left, 1.0);
}

TEST_F(ChromePaintTest, CaptionTitlesAndTheirArea) {
  struct Case {
    const char* text;
    std::string title;
  };
  const Case cases[] = {
      {"&Game", "GAME"},
      {"Rock && Roll", "ROCK & ROLL"},
      {"caf\xE9 \xF7\xFF\tF1", "CAF\xC9 \xF7\xFF"},
      {"&&&x", "&X"},
      {"", ""},
  };
  for (const Case& c : cases) {
    uint32_t out[64];
    const int32_t n = chrome_caption_title(c.text, out, 64);
    EXPECT_EQ(std::vector<uint32_t>(out, out + n), paint_codes_of(c.title)) << c.text;
  }
  ChromeLayer layer{};
  layer.window = Rect{100, 100, 300, 200};
  layer.caption = Rect{101, 101, 299, 120};
  layer.system_box = Rect{101, 101, 119, 120};
  layer.maximize_box = Rect{281, 101, 299, 120};
  layer.minimize_box = Rect{263, 101, 281, 120};
  std::strcpy(layer.text, "&Status");
  for (const int32_t topmost : {1, 0}) {
    layer.topmost = topmost;
    PaintFrame f(1);
    chrome_draw_caption(&f.canvas, &layer);
    EXPECT_EQ(f.at(110, 110), 0u) << "the system box is left alone";
    EXPECT_EQ(f.at(270, 110), 0u) << "so is the minimize box";
    EXPECT_EQ(f.at(119, 119), kChromeBevelMiddle);
    EXPECT_EQ(f.at(262, 119), kChromeBevelMiddle);
    EXPECT_NE(f.at(120, 105), 0u);
    int32_t text = 0;
    for (int32_t y = 101; y < 120; ++y)
      for (int32_t x = 119; x < 263; ++x) text += f.at(x, y) == (topmost != 0 ? 0xE5D6AAu : 0xA89F8Cu) ? 1 : 0;
    EXPECT_GT(text, 20) << topmost;
    EXPECT_EQ(f.canvas.clip.x0, 0) << "the clip is restored";
    EXPECT_EQ(f.canvas.clip.x1, 640);
  }
  // A box across the caption's centre: its right edge lies right of it, so it ends the area.
  layer.system_box = layer.maximize_box = Rect{};
  layer.minimize_box = Rect{190, 101, 210, 120};
  PaintFrame across(1);
  chrome_draw_caption(&across.canvas, &layer);
  EXPECT_NE(across.at(150, 105), 0u);
  EXPECT_EQ(across.at(250, 105), 0u);
}

TEST_F(ChromePaintTest, RadioButtonStatesAndBackgrounds) {
  struct Case {
    const char* name;
    int32_t checked, hover, focus;
    uint32_t border, inside;
  };
  const Case cases[] = {
      {"checked and focused", 1, 0, 1, 0xA78D58, 0x2D7775},
      {"checked", 1, 1, 0, 0x2D7775, 0x2D7775},
      {"hovered", 0, 1, 0, 0x2D3738, 0x2D3738},
      {"focused", 0, 0, 1, 0xA78D58, 0x212528},
  };
  for (const int32_t s : {1, 2})
    for (const Case& c : cases) {
      ChromeRadio radio{};
      radio.hit = Rect{100, 100, 200, 116};
      radio.enabled = 1;
      radio.checked = c.checked;
      radio.hover = c.hover;
      radio.focus = c.focus;
      std::strcpy(radio.label, "Earth");
      PaintFrame f(s);
      chrome_draw_radio(&f.canvas, &radio, s);
      const int32_t inset = s == 1 ? 1 : 2;  // max(1, trunc(s + 0.5))
      EXPECT_EQ(f.at(100 * s, 100 * s), c.border) << c.name << " " << s;
      EXPECT_EQ(f.at(100 * s + inset - 1, 108 * s), c.border) << c.name << " " << s;
      EXPECT_EQ(f.at(100 * s + inset, 101 * s + 1), c.inside) << c.name << " " << s;
      EXPECT_EQ(f.at(200 * s - 1 - inset, 108 * s), c.inside) << c.name << " " << s;
      EXPECT_EQ(f.at(200 * s, 108 * s), 0u);
    }

  // Plain: the material under the top row (found within 16 columns from the right), else palette
  // index 32's material, else the plain fill.
  ChromeRadio radio{};
  radio.hit = Rect{100, 100, 200, 116};
  radio.enabled = 0;
  std::strcpy(radio.label, "Earth");
  const uint32_t material7 = 4u << 29 | 7;
  struct Plain {
    const char* name;
    int32_t tag_x;  // -1 none
    uint32_t first;  // the pixel at (100, 100)
  };
  const Plain plains[] = {
      {"material 7 at the right edge", 199, 0x703070},
      {"material 7 16 columns in", 184, 0x703070},
      {"material 7 17 columns in", 183, 0},
      {"no material tag", -1, 0},
  };
  for (const Plain& p : plains) {
    chrome_test_tags().clear();
    if (p.tag_x >= 0) chrome_test_tags()[{p.tag_x, 100}] = material7;
    PaintFrame f(1);
    chrome_draw_radio(&f.canvas, &radio, 1);
    if (p.first != 0) {
      EXPECT_EQ(f.at(100, 100), p.first) << p.name;
    } else {  // palette 32's brown texture, through its halved variant at s 1
      EXPECT_EQ(f.at(100, 100) >> 16, 0x56u) << p.name;
    }
  }
  chrome_test_tags().clear();
  // Material 7's texture is 4 x 4 in 2 x 2 squares, column trunc(x x 1) mod 4: x 102 starts the other colour.
  chrome_test_tags()[{199, 100}] = material7;
  PaintFrame tex(1);
  chrome_draw_radio(&tex.canvas, &radio, 1);
  EXPECT_EQ(tex.at(101, 100), 0x703070u);
  EXPECT_EQ(tex.at(102, 100), 0x502050u);
  // Palette 32's 8 x 8 texture at 4 texture pixels per game pixel: diagonal bands of 2 a quarter pixel each.
  chrome_test_tags().clear();
  PaintFrame m32(2);
  chrome_draw_radio(&m32.canvas, &radio, 2);
  EXPECT_EQ(m32.at(200, 200), 0x5A4630u);
  EXPECT_EQ(m32.at(201, 200), 0x4A3824u);
  // The label in the disabled colour; none when the room is under a pixel.
  int32_t off = 0;
  for (int32_t y = 100; y < 116; ++y)
    for (int32_t x = 100; x < 200; ++x) off += tex.at(x, y) == 0x686C68u ? 1 : 0;
  EXPECT_GT(off, 10);
  radio.hit = Rect{100, 100, 110, 116};  // 10 wide, 24/40 of 16 is 9.6: room 0.4
  radio.enabled = 1;
  PaintFrame narrow(1);
  chrome_draw_radio(&narrow.canvas, &radio, 1);
  for (int32_t y = 100; y < 116; ++y)
    for (int32_t x = 100; x < 110; ++x) EXPECT_NE(narrow.at(x, y), 0xEEE8D5u);
}

TEST_F(ChromePaintTest, RadioLabelShrinksToItsRoom) {
  ChromeRadio radio{};
  radio.hit = Rect{100, 100, 160, 120};
  radio.enabled = 1;
  radio.checked = 1;
  std::strcpy(radio.label, "Very long label");
  PaintFrame f(1);
  chrome_draw_radio(&f.canvas, &radio, 1);
  int32_t left = 640, right = 0;
  for (int32_t y = 100; y < 120; ++y)
    for (int32_t x = 100; x < 160; ++x)
      if (f.at(x, y) != 0x2D7775u && f.at(x, y) != kChromeBevelMiddle) {
        left = std::min(left, x);
        right = std::max(right, x + 1);
      }
  // x = left + 14/40 of 20 = 107; the room 60 - 12 = 48 ends at 155.
  EXPECT_EQ(left, 107);
  EXPECT_LE(right, 156);
  EXPECT_GE(right, 150);
}

// The Status window of the tests: client 450..640 x 20..300 at game scale.
ChromeLayer paint_status_layer() {
  ChromeLayer l{};
  l.window = Rect{448, 0, 640, 302};
  l.client = Rect{450, 20, 640, 300};
  std::strcpy(l.class_name, "WdwStatus");
  return l;
}

void paint_status_lines(const std::vector<TextRun>& runs) {
  chrome_status_texts.count = static_cast<int32_t>(runs.size());
  for (size_t i = 0; i < runs.size(); ++i) chrome_status_texts.runs[i] = runs[i];
}

// A year line, a treasury and research line, a line with a "$" in font 0 (citizens and warming),
// the extra line given, then the active unit's lines; the research and warming pictures.
void paint_status_full(const std::string& extra, int32_t extra_font, const std::string& last) {
  std::vector<TextRun> runs = {paint_run(460, 30, 1, "4000 BC"), paint_run(460, 40, 1, "100$ 5.0.5"),
                               paint_run(460, 50, extra_font, extra), paint_run(460, 150, 1, "Phalanx (Veteran)"),
                               paint_run(460, 160, 1, "Moves: 1")};
  if (!last.empty()) runs.push_back(paint_run(460, 170, 1, last));
  paint_status_lines(runs);
  chrome_status_texts.picture[1] = PackReaderTest::file_of(kModernPaintResearch);
  chrome_status_texts.picture[2] = PackReaderTest::file_of(kModernPaintWarming);
}

TEST_F(ChromePaintTest, StatusUnitLineAndInfoBox) {
  // The unit type of a line; a unit name running on into letters names none.
  struct Unit {
    const char* text;
    int32_t type;
  };
  const Unit units[] = {{"Phalanx (Veteran)", 2}, {"Phalanx", 2},   {"Phalanxes", -1}, {"Phalanx(V)", 2},
                        {"  Mech. Inf. x", 12},   {"Caravan", 27}, {"phalanx", -1},   {"Sail", 17}};
  for (const Unit& u : units) {
    const TextRun run = paint_run(0, 0, 1, u.text);
    EXPECT_EQ(chrome_status_unit_type(&run), u.type) << u.text;
  }

  const int32_t unit_file = file_of(kModernPaintUnit);
  chrome_status_texts.picture[0] = unit_file;
  const ChromeLayer layer = paint_status_layer();
  struct Case {
    const char* name;
    std::vector<TextRun> runs;
    uint32_t unit_centre;
    int32_t info_bottom;  // game rows below the client top
  };
  const std::vector<Case> cases = {
      {"Phalanx and more", {paint_run(460, 150, 1, "Phalanx (Veteran)"), paint_run(460, 160, 1, "Moves: 1")}, 0xE07020,
       72},
      {"Phalanxes", {paint_run(460, 150, 1, "Phalanxes"), paint_run(460, 160, 1, "Moves: 1")}, 0x8090A0, 72},
      {"a unit name in font 0", {paint_run(460, 150, 0, "Phalanx")}, 0x8090A0, 72},
      {"three special lines",
       {paint_run(460, 30, 1, "4000 BC"), paint_run(460, 40, 1, "100$ 5.0.5"), paint_run(460, 50, 0, "$3 #2"),
        paint_run(460, 150, 1, "Phalanx")},
       0xE07020, 88},
  };
  for (const Case& c : cases) {
    paint_status_lines(c.runs);
    PaintFrame f(1);
    chrome_draw_status(&f.canvas, &layer, 1);
    // u 4, w 16, o 24: the info box from 20 + 32 to 20 + 16 + 24 + L x 16, its outer dark band last.
    EXPECT_EQ(f.at(545, 20 + c.info_bottom - 1), kChromeBevelDark) << c.name;
    EXPECT_EQ(f.at(545, 20 + c.info_bottom - 2), kChromeBevelMiddle) << c.name;
    EXPECT_EQ(f.at(454, 20 + 32), kChromeBevelLight) << c.name;
    // The unit box: 30 % of 182 = 54 wide, 59 high, at (462, info bottom + 4 + 8); the picture
    // inset by 2 fills it.
    const int32_t top = 20 + c.info_bottom + 12;
    EXPECT_EQ(f.at(462 + 27, top + 29), c.unit_centre) << c.name;
    EXPECT_EQ(f.at(462, top), kChromeBevelLight) << c.name;
  }
}

TEST_F(ChromePaintTest, StatusIconsBandsAndScale) {
  paint_status_full("$3", 0, "");
  chrome_status_texts.runs[5] = chrome_status_texts.runs[4];
  chrome_status_texts.runs[4] = chrome_status_texts.runs[3];
  chrome_status_texts.runs[3] = chrome_status_texts.runs[2];
  chrome_status_texts.runs[2] = paint_run(460, 45, 0, "Peace");
  chrome_status_texts.count = 6;
  const ChromeLayer layer = paint_status_layer();
  for (const int32_t s : {1, 2}) {
    PaintFrame f(s);
    chrome_draw_status(&f.canvas, &layer, s);
    const int32_t u = 4 * s, w = 16 * s, o = 24 * s, b = 1;  // trunc(s / 1.5) at s 2
    const int32_t x0 = 450 * s, y0 = 20 * s, x1 = 640 * s;
    // The water band with its bevel.
    EXPECT_EQ(f.at(x0 + u, y0 + u), kChromeBevelLight) << s;
    EXPECT_EQ(f.at(x1 - u - 1, y0 + u + o - 1), kChromeBevelDark) << s;
    const uint32_t water = f.at(x0 + u + 2 * b + 2, y0 + u + 2 * b + 2);
    EXPECT_TRUE(water == 0x1E4A78u || water == 0x2C6090u) << s << " " << std::hex << water;
    // Line 0 the hourglass, line 1 the coins and the research icon at 42 % of the inner width,
    // line 2 (a "$" in font 0) the citizen icon and the warming icon at the right edge.
    const int32_t info_top = y0 + 2 * u + o, k = static_cast<int32_t>(0.86 * w);
    const int32_t icon_x = x0 + 2 * u;
    auto line_top = [&](int32_t n) { return info_top + u + n * w + static_cast<int32_t>(0.07 * w); };
    EXPECT_EQ(f.at(icon_x + k / 2, line_top(0) + 1), 0xE8C040u) << s;
    EXPECT_EQ(f.at(icon_x + k / 2, line_top(1) + k / 2), 0xF0D020u) << s;
    const int32_t research_x = x0 + u + static_cast<int32_t>(0.42 * (x1 - x0 - 2 * u));
    EXPECT_EQ(f.at(research_x + k / 2, line_top(1) + k / 2), 0x60B0FFu) << s;
    EXPECT_NE(f.at(research_x - 1, line_top(1) + k / 2) >> 16, 0x60u) << s;
    EXPECT_EQ(f.at(research_x + 1, line_top(1) + k / 2), 0x60B0FFu) << s;
    EXPECT_EQ(f.at(icon_x + k / 2, line_top(2) + k * 3 / 4), 0xF0A0C0u) << s;
    EXPECT_EQ(f.at(x1 - 2 * u - k / 2, line_top(2) + k / 2), 0xFF5030u) << s;
    // "Peace" is no special line: three lines, the box's bottom band after them.
    EXPECT_EQ(f.at(x0 + 50 * s, info_top + 2 * u + 3 * w - 1), kChromeBevelDark) << s;
    // The unit lines in the Status text colour.
    int32_t text = 0;
    for (int32_t y = 0; y < 480 * s; ++y)
      for (int32_t x = x0; x < x1; ++x) text += f.at(x, y) == 0xECE4CDu ? 1 : 0;
    EXPECT_GT(text, 50 * s * s) << s;
  }
  // The canvas's extra status rows make the panel taller: the lower box's bottom band moves down.
  PaintFrame tall(1);
  tall.canvas.extension = 40;
  chrome_draw_status(&tall.canvas, &layer, 1);
  EXPECT_EQ(tall.at(545, 335), kChromeBevelDark);
  PaintFrame plain(1);
  chrome_draw_status(&plain.canvas, &layer, 1);
  EXPECT_EQ(plain.at(545, 295), kChromeBevelDark);
  EXPECT_NE(plain.at(545, 335), kChromeBevelDark);
}

TEST_F(ChromePaintTest, StatusWithoutWaterOrLaurel) {
  load_style([](ModernPackStartup& s) {
    s.drop_image("style/water");
    s.drop_image("style/laurel");
  });
  const ChromeLayer layer = paint_status_layer();
  PaintFrame f(1);
  chrome_draw_status(&f.canvas, &layer, 1);
  // The band shows the sidebar's checks at scale 1 from the band's corner.
  const uint32_t band = f.at(460, 30);
  EXPECT_TRUE(band == 0x2A3A30u || band == 0x34463Au) << std::hex << band;
  for (int32_t y = 150; y < 300; ++y)
    for (int32_t x = 450; x < 640; ++x) ASSERT_NE(f.at(x, y), 0x3C9040u);
}

TEST_F(ChromePaintTest, TextHelpers) {
  struct Codes {
    int32_t font;
    const char* text;
    int32_t first, end;
    std::string want;
  };
  const Codes codes[] = {
      {1, "  $12 # x ", 0, 64, "12  x"},
      {0, "  $12 # x ", 0, 64, "$12 # x"},
      {1, "Gold 100$ 5", 0, 8, "Gold 100"},
      {1, "Gold 100$ 5", 9, 11, "5"},
      {0, "\x80uro", 0, 4, "\xE2\x82\xAC"},  // code page 1252: 0x80 is the euro sign
      {0, "abc", -3, 2, "ab"},
  };
  for (const Codes& c : codes) {
    const TextRun run = paint_run(0, 0, c.font, c.text);
    uint32_t out[64];
    const int32_t n = chrome_run_codes(&run, c.first, c.end, out, 64);
    std::vector<uint32_t> want = paint_codes_of(c.want);
    if (c.want == "\xE2\x82\xAC") want = {0x20AC, 'u', 'r', 'o'};
    EXPECT_EQ(std::vector<uint32_t>(out, out + n), want) << c.text;
  }
  uint32_t two[2];
  EXPECT_EQ(chrome_cp1252_codes("abc", 3, two, 2), 2);
  struct Year {
    const char* text;
    int32_t year;
  };
  for (const Year& y : {Year{"4000 BC", 1}, Year{"1AD", 0}, Year{"12AD", 1}, Year{"ABC", 0}, Year{"1000 bc", 0},
                        Year{"Turn BCx", 0}}) {
    const TextRun run = paint_run(0, 0, 0, y.text);
    EXPECT_EQ(chrome_is_year_text(&run), y.year) << y.text;
  }
  const TextRun gold = paint_run(0, 0, 0, "12$");
  EXPECT_EQ(chrome_has_char(&gold, '$'), 1);
  EXPECT_EQ(chrome_has_char(&gold, '#'), 0);
  EXPECT_EQ(chrome_text_equal_nocase("WdwStatus", "wdwSTATUS"), 1);
  EXPECT_EQ(chrome_text_equal_nocase("WdwStatus", "WdwStatu"), 0);
  EXPECT_EQ(chrome_text_equal_nocase("\xC9", "\xE9"), 0) << "ASCII case only";
  for (const auto& [ch, letter] : std::vector<std::pair<uint8_t, int32_t>>{
           {'A', 1}, {'z', 1}, {'@', 0}, {'[', 0}, {0xC0, 1}, {0xD7, 0}, {0xF7, 0}, {0xFF, 1}, {0xBF, 0}})
    EXPECT_EQ(chrome_is_letter(ch), letter) << int(ch);
  EXPECT_EQ(chrome_cmp_row_col(5, 1, 1, 2), -1);
  EXPECT_EQ(chrome_cmp_row_col(1, 2, 5, 1), 1);
  EXPECT_EQ(chrome_cmp_row_col(1, 2, 5, 2), -1);
  EXPECT_EQ(chrome_cmp_row_col(5, 2, 5, 2), 0);
}

TEST_F(ChromePaintTest, LayerImagePositions) {
  compose_layers_reset();
  LayersState& st = layers_state();
  st.snapshot.screen_width = 640;
  st.snapshot.screen_height = 480;
  st.snapshot.windows[0] = LayersWindowRecord{1, 0x20, Rect{0, 20, 400, 480}, Rect{0, 20, 400, 480}, 0, {}};
  st.snapshot.windows[2] = LayersWindowRecord{1, 0x30, Rect{450, 0, 640, 300}, Rect{450, 20, 640, 300}, 0, {}};
  st.current.active = 1;
  st.current.parts[0] = LayerPart{1, 0, 20, 400, 480, 190, 0};
  st.current.parts[2] = LayerPart{1, 450, 20, 640, 300, -450, 20};
  st.current.popup_count = 2;
  st.current.popups[0] = LayerPopup{100, 100, 300, 300, 0, 10, 11, 0, {}, 0, 0};
  st.current.popups[1] = LayerPopup{150, 150, 250, 250, 0, 20, 21, 0, {}, 0, 0};
  ChromeLayer layer{};
  int32_t x = -9, y = -9, slot = -9;
  struct Case {
    const char* name;
    uint16_t top_level;
    Rect window;
    int32_t result, x, y, slot;
  };
  const Case cases[] = {
      {"the map window's slot", 0x20, Rect{0, 0, 10, 10}, 1, 190, 0, 0},
      {"the Status window's slot", 0x30, Rect{0, 0, 10, 10}, 1, -450, 20, 2},
      {"the last placed rectangle holding the centre", 0x99, Rect{190, 190, 210, 210}, 1, 20, 21, -1},
      {"the first one when only it holds it", 0x99, Rect{100, 100, 130, 120}, 1, 10, 11, -1},
      {"a centre on a right edge", 0x99, Rect{290, 100, 310, 120}, 0, 0, 0, -1},
      {"nothing holds it", 0x99, Rect{500, 400, 510, 410}, 0, 0, 0, -1},
  };
  for (const Case& c : cases) {
    layer.top_level = c.top_level;
    layer.window = c.window;
    EXPECT_EQ(chrome_layer_image_pos(&layer, 1, &x, &y, &slot), c.result) << c.name;
    EXPECT_EQ(x, c.x) << c.name;
    EXPECT_EQ(y, c.y) << c.name;
    EXPECT_EQ(slot, c.slot) << c.name;
  }
  // A hidden slot: 0, even though a placed rectangle holds the centre.
  st.current.parts[2].present = 0;
  layer.top_level = 0x30;
  layer.window = Rect{190, 190, 210, 210};
  EXPECT_EQ(chrome_layer_image_pos(&layer, 1, &x, &y, &slot), 0);
  EXPECT_EQ(chrome_layer_image_pos(&layer, 0, &x, &y, &slot), 1);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(slot, -1);
  compose_layers_reset();
}

TEST_F(ChromePaintTest, Goldens) {
  set_bar();
  ChromeLayer caption{};
  caption.window = Rect{100, 60, 340, 160};
  caption.caption = Rect{101, 61, 339, 80};
  caption.system_box = Rect{101, 61, 119, 80};
  caption.maximize_box = Rect{321, 61, 339, 80};
  caption.topmost = 1;
  std::strcpy(caption.text, "&City of R\xF6ma && Hills");
  ChromeLayer other = caption;
  other.window = Rect{100, 90, 340, 190};
  other.caption = Rect{101, 91, 339, 110};
  other.system_box = Rect{101, 91, 119, 110};
  other.maximize_box = other.minimize_box = Rect{};
  other.topmost = 0;
  std::strcpy(other.text, "Advisors\tF3");

  // Radio buttons in a column: checked and focused, checked, hovered, focused, plain over material
  // 7, plain over palette 32's material, disabled.
  ChromeRadio radios[7] = {};
  const char* labels[] = {"Earth", "Water", "Fire", "Air", "Stone", "Sand", "Ice (closed)"};
  for (int32_t i = 0; i < 7; ++i) {
    radios[i].hit = Rect{100, 210 + 18 * i, 200, 226 + 18 * i};
    radios[i].enabled = i == 6 ? 0 : 1;
    std::strcpy(radios[i].label, labels[i]);
  }
  radios[0].checked = radios[0].focus = 1;
  radios[1].checked = 1;
  radios[2].hover = 1;
  radios[3].focus = 1;
  chrome_test_tags()[{199, 210 + 18 * 4}] = 4u << 29 | 7;

  paint_status_full("$3 #2", 0, "Hills");
  const ChromeLayer status = paint_status_layer();

  for (const int32_t s : {1, 2}) {
    PaintFrame f(s);
    chrome_draw_menu_bar(&f.canvas, s);
    chrome_draw_caption(&f.canvas, &caption);
    chrome_draw_caption(&f.canvas, &other);
    for (const ChromeRadio& r : radios) chrome_draw_radio(&f.canvas, &r, s);
    chrome_draw_status(&f.canvas, &status, s);
    const std::string at = "_s" + std::to_string(s);
    f.expect_golden("chrome_paint_menu_bar" + at, Rect{0, 0, 400, 20});
    f.expect_golden("chrome_paint_captions" + at, Rect{100, 60, 340, 110});
    f.expect_golden("chrome_paint_radios" + at, Rect{96, 206, 204, 338});
    f.expect_golden("chrome_paint_status" + at, Rect{450, 20, 640, 300});
  }
}

}  // namespace
