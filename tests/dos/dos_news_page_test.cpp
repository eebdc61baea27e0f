// The newspaper's page, cabinet and discovery page as drawn: the masthead's colours and ornaments,
// the torn edge by serial, the overlays placed at the game's map window, the cabinet's captions,
// the discovery's text, cell and fade, the PC-98 page given back, and the goldens of each look.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dos/core/draw/dos_menu.h"
#include "dos/core/draw/dos_text_layer.h"
#include "dos/draw/dos_fade.h"
#include "dos/draw/dos_pc98_set.h"
#include "formats/dos/dosfmt_picture.h"
#include "present/probe_tables.h"
#include "tests/dos/dos_golden.h"
#include "tests/dos/dos_news_fixture.h"
#include "w16/gdi/w16_screen.h"

namespace {

// Indexed by the instance's style index, as start() takes it, and used in the golden files' names.
const char* const kNewsLooks[3] = {"vga", "ega", "pc98"};

// Adds what the drawing tests share: real map and dialog windows, the game's sequence of text
// calls, and two ways of turning the result into a picture. One composes the overlays over a host
// frame; the other reads the DOS front page.
class DosNewsLook : public DosNewsTest {
 protected:
  void TearDown() override {
    // Some tests resize the screen, so the usual size is restored for the next one whatever way
    // the test ended.
    w16_resize_screen(640, 480, 0);
    DosNewsTest::TearDown();
  }
  // The map window ("QOR") with its client at (x, y), named by g_mapWindowPort, and the covered
  // dialog window somewhere else.
  uint16_t map_window(int16_t x, int16_t y) {
    ClassSpec spec;
    spec.name = "QOR";
    register_class(spec);  // refused when this test has it already
    const uint16_t map = create("QOR", "", kWsPopup | kWsVisible, x, y, 300, 200);
    // The news module finds the map through this global, so creating the window alone would not be
    // enough. Writing 0 here later makes the overlays fall back to the dialog window.
    vm_write16(gg::g_mapWindowPort.base(), map);
    return map;
  }
  // Its corner, (90, 70), lies away from the map's, so a position read from the wrong window shows
  // up in the numbers.
  uint16_t dialog_window() { return create("STATIC", "", kWsPopup | kWsVisible, 90, 70, 400, 250); }
  // The newspaper's texts as the game draws them, then its page copied to the window.
  void texts_and_show(uint64_t time = 2000) {
    // The texts go in before the copy to the window, because that copy is the moment the page is
    // built and shown.
    draw_text(kHookDrawCenteredScreenText, kNewsAtTop, "THE QORVANIA HERALD");
    draw_text(kHookDrawCenteredScreenText, kNewsAtTitle, "NEWS");
    draw_text(kHookDrawScreenText, kNewsAtCorner, "5c");
    draw_text(kHookDrawScreenText, 0x1138053A, "Right");
    draw_text(kHookDrawScreenText, 0x11380565, "Left");
    draw_text(kHookDrawCenteredScreenText, kNewsAtCabinet, "THE NEW CABINET");
    call(kHookCopyPortToWindow, 1, kNewsAtShow, {}, time);
  }
  // Looks only in layer 2 and returns null when the item is absent. The pointer goes into the
  // frame's own list, so it is looked up afresh after every call that may place or remove items.
  const DosOverlayItem* item(uint16_t key) {
    for (int32_t i = 0; i < e()->frame.overlay_count; ++i)
      if (e()->frame.items[i].key == key && e()->frame.items[i].layer == 2) return &e()->frame.items[i];
    return nullptr;
  }
  // The layer-2 items over a grey host frame of 800 x 600, through the fixed colours.
  std::vector<uint32_t> host_frame() {
    constexpr int32_t kW = 800, kH = 600;
    std::vector<uint32_t> out(kW * kH, 0x406040);
    for (int32_t i = 0; i < e()->frame.overlay_count; ++i) {
      const DosOverlayItem& it = e()->frame.items[i];
      if (it.layer != 2 || it.surface == nullptr) continue;
      const DosSurface* s = it.surface;
      // A surface of scale 2 already holds doubled pixels and is copied one to one; others are
      // magnified by the item's scale. At scale 2, host offset 5 reads source column 5 / 2 = 2.
      const int32_t k = s->scale == 2 ? 1 : it.scale;
      for (int32_t y = 0; y < s->height * k; ++y)
        for (int32_t x = 0; x < s->width * k; ++x) {
          const int32_t hx = it.x + x, hy = it.y + y;
          const uint8_t c = s->pixels[(y / k) * s->pitch + x / k];
          // Colour 0 lets the host frame show through unless the item is marked opaque_zero. The
          // bounds test guards the write below, since an overlay may hang over an edge of the
          // frame.
          if (hx < 0 || hy < 0 || hx >= kW || hy >= kH || (c == 0 && !it.opaque_zero)) continue;
          out[hy * kW + hx] = dos_draw_test_rgb(c);
        }
    }
    return out;
  }
  // The fixed colours as the front palette, for the 256-colour replica screen's goldens.
  void test_palette() {
    DosPalette& p = dos_front_screen(e())->palette;
    for (int32_t i = 0; i < 256; ++i) {
      const uint32_t rgb = dos_draw_test_rgb(static_cast<uint8_t>(i));
      // The palette holds six bits for each component, so eight-bit values lose their low two
      // bits: 255 becomes 63.
      p.rgb[3 * i] = static_cast<uint8_t>((rgb >> 16 & 0xFF) >> 2);
      p.rgb[3 * i + 1] = static_cast<uint8_t>((rgb >> 8 & 0xFF) >> 2);
      p.rgb[3 * i + 2] = static_cast<uint8_t>((rgb & 0xFF) >> 2);
    }
  }
  void golden_page(const std::string& name) {
    const std::vector<uint32_t> p = dos_draw_screen_picture(dos_front_screen(e()));
    dos_expect_golden(p.data(), page()->width, page()->height, name);
  }
  // Counts the pixels that differ from the paper colour, so 0 means that nothing was drawn in the
  // box.
  static int32_t ink(const DosSurface* s, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t paper) {
    return w * h - dos_draw_count(s, x, y, w, h, paper);
  }
};


TEST_F(DosNewsLook, TheMastheadsColoursAndOrnamentsBySize) {
  // A title of 100 to 199 pixels in font 5: ornaments on a single-size port, none at double size.
  DosTestSurface probe(320, 100);
  // Widths are measured on a single-size port, because the 100 and 200 pixel limits and the
  // masthead's return value are in undoubled pixels.
  DosPort measure;
  dos_port_init(&measure, probe.get(), 0);
  measure.font = 5;
  std::string title = "M";
  while (dos_text_width(&measure, title.c_str()) < 100) title += "M";
  // Guards the setup: the title stops at the first width of 100 or more, and it must still be
  // below 200 to fall in the range that gets ornaments.
  ASSERT_LT(dos_text_width(&measure, title.c_str()), 200);
  std::string wide = title;
  while (dos_text_width(&measure, wide.c_str()) < 200) wide += "M";
  struct Case {
    bool dbl;
    const std::string* title;
    bool ornaments;
  };
  // The first two cases differ only in the title's width and the first and third only in the
  // port's size, so each condition for ornaments is tested alone.
  for (const Case& c : {Case{false, &title, true}, Case{false, &wide, false}, Case{true, &title, false}}) {
    const int32_t k = c.dbl ? 2 : 1;
    DosTestSurface surface(320 * k, 100 * k);
    // The scale is set before the port is made on the surface; k then turns every coordinate below
    // into the surface's own pixels.
    surface.get()->scale = static_cast<uint8_t>(k);
    DosPort port;
    dos_port_init(&port, surface.get(), 0);
    DosNewsPage page{};
    std::strcpy(page.title, c.title->c_str());
    std::strcpy(page.left_ornament, "<*>");
    std::strcpy(page.right_ornament, "{#}");
    uint32_t random = 0;
    const int32_t width = dos_news_draw_masthead(e(), &port, &page, nullptr, &random);
    // The width comes back undoubled even on the double-size port, equal to what the single-size
    // port measured.
    EXPECT_EQ(width, dos_text_width(&measure, c.title->c_str()));
    // Paper and rule are 15 and 0 on a single-size port but 31 and 16 on a double-size one, so the
    // paper colour passed to ink has to follow the case.
    const uint8_t paper = c.dbl ? 31 : 15, rule = c.dbl ? 16 : 0;
    const DosSurface* s = surface.get();
    EXPECT_EQ(dos_draw_pixel(s, 100 * k, 1), rule) << "the top rule";
    EXPECT_EQ(dos_draw_pixel(s, 100 * k, 35 * k), rule) << "the masthead's rule";
    EXPECT_EQ(dos_draw_pixel(s, 100 * k, 97 * k), rule) << "the page's foot";
    EXPECT_EQ(dos_draw_pixel(s, 100 * k, 60 * k), paper);
    EXPECT_EQ(dos_draw_pixel(s, 5 * k, 50 * k), paper);
    // The two boxes are the places of the left and right ornaments, 24 by 9 pixels at x 8 and x
    // 268 before doubling. They must stay bare paper when the title is too wide or the port is
    // doubled.
    EXPECT_EQ(ink(s, 8 * k, 11 * k, 24 * k, 9 * k, paper) > 0, c.ornaments) << c.dbl << " " << c.title->size();
    EXPECT_EQ(ink(s, 268 * k, 11 * k, 24 * k, 9 * k, paper) > 0, c.ornaments) << c.dbl << " " << c.title->size();
    EXPECT_EQ(port.font, 1) << "left with font 1";
  }
}

TEST_F(DosNewsLook, TheSameSerialTearsTheSameEdgeTheNextOneAnother) {
  const uint16_t dialog = dialog_window();
  std::vector<std::vector<uint8_t>> strips;
  // Two openings with the same argument and texts, so what differs between their edges comes from
  // the opening itself.
  for (int32_t n = 0; n < 2; ++n) {
    open_paper(0, dialog);
    texts_and_show();
    strips.push_back(pixels(&e()->news.strip_surface));
    EXPECT_GT(ink(&e()->news.strip_surface, 0, 0, 320, 11, 0), 0) << "the edge is drawn";
    // Building again within one opening must repeat the same pixels, or the edge would change
    // shape under the reader whenever the overlays are rebuilt.
    dos_news_build_overlays(e());
    EXPECT_EQ(pixels(&e()->news.strip_surface), strips.back()) << "drawn again alike";
    close_paper();
  }
  EXPECT_NE(strips[0], strips[1]);
}

TEST_F(DosNewsLook, OverTheMapTheOverlaysFollowTheMapWindow) {
  w16_resize_screen(800, 600, 0);
  const uint16_t map = map_window(200, 100);
  const uint16_t dialog = dialog_window();
  open_paper(0, dialog);
  texts_and_show();
  ASSERT_EQ(st().over_map, 1);
  ASSERT_NE(item(0xFF40), nullptr);
  // The map's client is at (200, 100), so the page lies 160 to the left of it and 16 above.
  EXPECT_EQ(item(0xFF40)->x, 40);
  EXPECT_EQ(item(0xFF40)->y, 84);
  // The page covers what is under it, colour 0 included, while the strip lets its colour 0
  // through, which is what makes the edge look torn.
  EXPECT_EQ(item(0xFF40)->opaque_zero, 1);
  ASSERT_NE(item(0xFF41), nullptr);
  EXPECT_EQ(item(0xFF41)->x, 40);
  EXPECT_EQ(item(0xFF41)->y, 84 + 198);
  EXPECT_EQ(item(0xFF41)->opaque_zero, 0);
  ASSERT_NE(item(0xFF42), nullptr);
  EXPECT_EQ(item(0xFF42)->x, 200);
  EXPECT_EQ(item(0xFF42)->y, 84 + 256);
  Rect boxes[4]{};
  // Page and strip share one box and the press overlay has the other. The first is 640 by 220: the
  // strip starts 198 below the page's top and its 11 rows are doubled, 198 + 22 = 220, so the box
  // ends at 84 + 220 = 304.
  ASSERT_EQ(dos_news_boxes(e(), boxes, 4), 2);
  EXPECT_EQ(boxes[0].x0, 40);
  EXPECT_EQ(boxes[0].y0, 84);
  EXPECT_EQ(boxes[0].x1, 680);
  EXPECT_EQ(boxes[0].y1, 304);
  EXPECT_EQ(boxes[1].x0, 200);
  EXPECT_EQ(boxes[1].x1 - boxes[1].x0, 2 * e()->news.press_surface.width);
  // The caller's capacity limits both the boxes written and the count returned.
  EXPECT_EQ(dos_news_boxes(e(), boxes, 1), 1);
  // The step's value tells the two ways of showing apart: 1 over the map, 0 on the DOS screen, as
  // the cabinet test expects.
  EXPECT_EQ(step("news_shown")->value, 1);

  // The covered window's DOS box when it shows.
  window(kWinEvShown, dialog);
  const DosCover* cover = nullptr;
  for (const DosCover& c : e()->covers.slots)
    if (c.in_use && !c.menu && c.key == dialog) cover = &c;
  ASSERT_NE(cover, nullptr);
  // The cover is placed at the dialog window's corner, not at the map's.
  EXPECT_EQ(cover->left, 90);
  EXPECT_EQ(cover->top, 70);
  dos_cover_clear(e());  // the covers' surface is the test's to give back

  // A second copy while shown draws nothing.
  news_steps().clear();
  // The generation changes when the surface is drawn, so an equal number afterwards shows that the
  // page was left alone.
  const uint32_t generation = static_cast<uint32_t>(e()->news.page_surface.generation);
  call(kHookCopyPortToWindow, 1, kNewsAtShow, {}, 2500);
  EXPECT_EQ(step("news_shown"), nullptr);
  EXPECT_EQ(static_cast<uint32_t>(e()->news.page_surface.generation), generation);

  // Without the map window the covered window places them, again on every invalidate.
  vm_write16(gg::g_mapWindowPort.base(), 0);
  // The overlays are placed anew on each invalidate, so clearing the map's handle takes effect
  // here, without another copy from the game.
  dos_engine_invalidate(e(), 800, 600, nullptr);
  EXPECT_EQ(item(0xFF40)->x, 90);
  EXPECT_EQ(item(0xFF40)->y, 70);
  vm_write16(gg::g_mapWindowPort.base(), map);

  // Hidden, they go; the next copy builds and places them again.
  window(kWinEvHidden, dialog);
  EXPECT_EQ(item(0xFF40), nullptr);
  EXPECT_EQ(dos_news_boxes(e(), boxes, 4), 0);
  EXPECT_EQ(st().shown, 0);
  dos_engine_invalidate(e(), 800, 600, nullptr);
  EXPECT_EQ(item(0xFF40), nullptr) << "not shown: not placed";
  // The map's handle is back in the global, so the overlays return to x 40 instead of the dialog's
  // 90.
  call(kHookCopyPortToWindow, 1, kNewsAtShow, {}, 3000);
  ASSERT_NE(item(0xFF40), nullptr);
  EXPECT_EQ(item(0xFF40)->x, 40);

  // A narrower screen clamps to its edge; the end takes every item away.
  w16_resize_screen(600, 300, 0);
  dos_engine_invalidate(e(), 600, 300, nullptr);
  // A box 640 wide does not fit in 600, so x stops at 0. Its height of 220 does fit in 300, and y
  // moves up from 84 to 300 - 220 = 80.
  EXPECT_EQ(item(0xFF40)->x, 0);
  EXPECT_EQ(item(0xFF40)->y, 80);
  close_paper();
  EXPECT_EQ(item(0xFF40), nullptr);
  EXPECT_EQ(item(0xFF41), nullptr);
  EXPECT_EQ(item(0xFF42), nullptr);
}

TEST_F(DosNewsLook, TheCabinetsAdvisorsAndCaptions) {
  // The argument word 0xFFFE is -2 as a signed 16-bit number. The call also comes from its own
  // site, so it is sent directly and not through open_paper.
  call(kHookShowNewspaper, 1, kNewsAtGovt, {0xFFFE}, 1000);
  window(kWinEvDialogCreated, 0x680, 148);
  texts_and_show();
  const DosSurface* s = page();
  EXPECT_EQ(dos_draw_pixel(s, 2, 110), 15) << "the band";
  // Neighbouring captions are staggered by six rows. In columns 0 to 79 there is ink from y 180,
  // while columns 80 to 159 must be bare down to y 185 and start at 186.
  EXPECT_GT(ink(s, 0, 180, 80, 6, 15), 0) << "caption 0 from y 180";
  EXPECT_EQ(ink(s, 80, 178, 80, 8, 15), 0) << "caption 1 from y 186";
  EXPECT_GT(ink(s, 80, 186, 80, 9, 15), 0);
  EXPECT_GT(ink(s, 20, 118, 40, 60, 15), 0) << "advisor 0";
  EXPECT_EQ(ink(s, 0, 36, 320, 60, 15) > 0, false) << "no torn edge on the cabinet and no body";
  EXPECT_EQ(step("news_shown")->value, 0);
}

TEST(DosNewsCell, CellsOfTheIconPages) {
  struct Case {
    int32_t p, cx, cy, ok;
    DosNewsCell cell;
  };
  // Nine cells lie on each picture, 111 columns and 69 rows apart from (1, 1). Position 13 is 9 +
  // 4: picture 53, middle column and row, at (1 + 111, 1 + 69) = (112, 70). The cell is then
  // centred: 174 - 110 / 2 = 119 and 87 - 68 / 2 = 53. Position 8 in the last column and row is
  // only 96 by 60. Centre 40 leaves no room for 110 columns, so 15 go from each side: sx 16, w 80.
  // Positions 72 and -1 are refused.
  const Case cases[] = {
      {8, 174, 96, 1, {52, 223, 139, 96, 60, 126, 66}},  {0, 174, 87, 1, {52, 1, 1, 110, 68, 119, 53}},
      {13, 174, 87, 1, {53, 112, 70, 110, 68, 119, 53}}, {71, 174, 96, 1, {59, 223, 139, 96, 60, 126, 66}},
      {0, 40, 96, 1, {52, 16, 1, 80, 68, 0, 62}},        {72, 174, 96, 0, {}},
      {-1, 174, 96, 0, {}},
  };
  for (const Case& c : cases) {
    DosNewsCell cell{};
    ASSERT_EQ(dos_news_icon_cell(c.p, c.cx, c.cy, &cell), c.ok) << c.p;
    // A refused position has no cell to compare.
    if (!c.ok) continue;
    EXPECT_EQ(cell.picture, c.cell.picture) << c.p;
    EXPECT_EQ(cell.sx, c.cell.sx) << c.p;
    EXPECT_EQ(cell.sy, c.cell.sy) << c.p;
    EXPECT_EQ(cell.w, c.cell.w) << c.p;
    EXPECT_EQ(cell.h, c.cell.h) << c.p;
    EXPECT_EQ(cell.dx, c.cell.dx) << c.p;
    EXPECT_EQ(cell.dy, c.cell.dy) << c.p;
  }
}

class DosNewsDiscovery : public DosNewsLook {
 protected:
  // Plays a discovery as the game does: the completed research first, then the dialog's opening.
  // The globals are filled before either call because the engine reads them while handling the
  // calls. Dialog 146 or 147 chooses the page's layout.
  void discover(uint16_t dialog, int16_t target, uint64_t time = 1000) {
    vm_write16(gg::g_researchTarget.base(), static_cast<uint16_t>(target));
    message("Roman know the art of Masonry.");
    discovery_pieces();
    call(kHookCompleteResearch, 1, 0x10000200, {1}, time);
    call(kHookGR_DialogOpen, 1, kNewsAtDiscovery, {dialog}, time);
  }
};

TEST_F(DosNewsDiscovery, TheTextBoxAndTheCellByDialog) {
  for (const uint16_t dialog : {uint16_t{146}, uint16_t{147}}) {
    start(0);
    discover(dialog, 8);
    // The engine words its own sentence from the names found in the game's message, \"Roman\" and
    // \"Masonry\", and does not show the message itself.
    EXPECT_STREQ(e()->news.discovery_text, "Roman sages find\nthe secret of Masonry!");
    const bool second = dialog == 147;
    const DosSurface* s = page();
    // The cell of position 8, centred at (174, 87) or (174, 96).
    const int32_t dy = second ? 57 : 66;
    for (int32_t r = 0; r < 60; r += 7)
      for (int32_t c = 0; c < 96; c += 5)
        ASSERT_EQ(dos_draw_pixel(s, 126 + c, dy + r), dos_band_picture_pixel(52, 223 + c, 139 + r)) << c << " " << r;
    // The page picture and the box over it, drawn as the DOS program placed them.
    DosScreen* front = dos_front_screen(e());
    // Copied first, because the expected picture is now built on the same page and overwrites what
    // the discovery drew.
    const std::vector<uint8_t> drawn = pixels(page());
    const DosPicture* picture = dos_data_picture(second ? 42 : 41);
    ASSERT_NE(picture, nullptr);
    dos_news_copy_picture(e(), page(), picture);
    // Rebuilds the expected page from the module's own two steps, with the position, colour and
    // text limits that belong to each dialog.
    dos_news_text_box(e(), front, dos_screen_port(front, 0), e()->news.discovery_text, second ? 1 : 6, 96,
                      second ? 25 : 1, 0, nullptr);
    for (int32_t y = 0; y < 200; ++y)
      for (int32_t x = 0; x < 320; ++x) {
        // The rebuilt page has no cell, and the cell's 96 by 60 pixels were checked above.
        if (x >= 126 && x < 222 && y >= dy && y < dy + 60) continue;
        ASSERT_EQ(drawn[y * 320 + x], dos_draw_pixel(page(), x, y)) << dialog << " (" << x << ", " << y << ")";
      }
    EXPECT_EQ(dos_draw_pixel(page(), 5, 190), dos_discovery_pixel(second ? 1 : 0, 5, 190));
  }
}

TEST_F(DosNewsDiscovery, WithoutTheDosSentenceTheGamesMessageIsWrappedInFontSix) {
  // A line feed wraps at 272 pixels, else at 200; each line ends in a line feed.
  const std::string words = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn";
  for (const std::string& text : {words, words + "\nend"}) {
    start(0);
    message(text);
    // Only the dialog's call is sent, without the completed research and the sentence pieces that
    // discover() provides, so the engine has to fall back on the game's message.
    call(kHookGR_DialogOpen, 1, kNewsAtDiscovery, {146}, 1000);
    const std::string got = e()->news.discovery_text;
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), '\n');
    DosPort port;
    dos_port_init(&port, page(), 0);
    // The lines have to be measured in the font they were wrapped for, or the limits would mean
    // nothing.
    port.font = 6;
    const int32_t limit = text.find('\n') != std::string::npos ? 272 : 200;
    size_t start_at = 0, lines = 0;
    // Walks the text one line feed at a time. Since each line ends in a line feed, no rest is left
    // over after the last one.
    for (size_t nl = got.find('\n'); nl != std::string::npos; nl = got.find('\n', start_at)) {
      const std::string line = got.substr(start_at, nl - start_at);
      EXPECT_LE(dos_text_width(&port, line.c_str()), limit) << line;
      start_at = nl + 1;
      ++lines;
    }
    EXPECT_GT(lines, 1u);
    std::string joined = got;
    // Turning line feeds into spaces makes the check independent of where the first line was
    // broken.
    for (char& ch : joined) ch = ch == '\n' ? ' ' : ch;
    EXPECT_EQ(joined.substr(0, 9), "aaaa bbbb");
  }
}

TEST_F(DosNewsDiscovery, AnUnknownAdvanceOrAMissingTargetDrawsNoCell) {
  // -1 stands for no target, and 70 is an advance the engine has no cell for. Both must leave the
  // page drawn without its cell.
  for (const int16_t target : {int16_t{70}, int16_t{-1}}) {
    start(0);
    discover(146, target);
    // Row 100 crosses the place where the cell of dialog 146 would lie, x 126 to 221 and y 66 to
    // 125, so the bare page picture has to show there.
    for (int32_t x = 126; x < 222; x += 9)
      EXPECT_EQ(dos_draw_pixel(page(), x, 100), dos_discovery_pixel(0, x, 100)) << target << " " << x;
  }
}

TEST_F(DosNewsDiscovery, TheEgaCopiesFollowThePairRule) {
  start(1);
  discover(146, 8);
  for (const auto& [x, y] : {std::pair{5, 190}, std::pair{6, 190}, std::pair{300, 150}, std::pair{301, 150}}) {
    const uint8_t v = dos_discovery_pixel(0, x, y);
    const uint8_t pair = dos_discovery_pair(v);
    // A mapped colour becomes a checkerboard of two: the pair's high half where x + y is even, its
    // low half where it is odd. At (5, 190) the sum is 195 and the low half is used; at (6, 190)
    // it is 196 and the high half is used.
    EXPECT_EQ(dos_draw_pixel(page(), x, y), (x + y) % 2 == 0 ? pair >> 4 : pair & 15) << x << " " << y;
  }
  EXPECT_EQ(dos_draw_pixel(page(), 126, 66), dos_band_picture_pixel(52, 223, 139) & 15) << "outside the map: low bits";
  EXPECT_FALSE(dos_seq_running(&e()->news.player)) << "no fade in sixteen colours";

  // The pair map starts at its first colour.
  uint8_t pixels4[8] = {3, 4, 5, 6, 2, 3, 4, 0x15};
  DosPicture small{};
  small.width = 4;
  small.height = 2;
  small.pixels = pixels4;
  // The map covers colours 3 to 5, and its first entry belongs to colour 3, not to colour 0: 3
  // gives 0x12, 4 gives 0x34 and 5 gives 0x56.
  small.ega_map_seen = 1;
  small.ega_first = 3;
  small.ega_last = 5;
  small.ega_map[0] = 0x12;
  small.ega_map[1] = 0x34;
  small.ega_map[2] = 0x56;
  dos_news_copy_picture(e(), page(), &small);
  // Colour 3 at (0, 0) is on an even place and gives 1; 4 at (1, 0) is odd and gives 4; 5 at (2,
  // 0) is even and gives 5. Colours 6, 2 and 0x15 are outside the map and keep their low four
  // bits: 6, 2 and 5.
  const uint8_t want[8] = {1, 4, 5, 6, 2, 1, 4, 5};
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(dos_draw_pixel(page(), i % 4, i / 4), want[i]) << i;
  DosNewsCell cell{52, 1, 0, 3, 2, 10, 20};
  dos_news_draw_cell(e(), dos_screen_port(dos_front_screen(e()), 0), &small, &cell);
  // In a cell the parity is taken from the source position, not the page's. The first pixel comes
  // from (1, 0), an odd place, so colour 4 gives 4; its page position (10, 20) is even and would
  // have given 3.
  const uint8_t cells[6] = {4, 5, 6, 1, 4, 5};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(dos_draw_pixel(page(), 10 + i % 3, 20 + i / 3), cells[i]) << i;
}

TEST_F(DosNewsDiscovery, ThePc98CellIsDoubledFromItsOwnIconPage) {
  start(2);
  discover(146, 8);
  const Pc98Picture* icons = dos_pc98_picture("ICONPG1.PIC");
  ASSERT_NE(icons, nullptr);
  const DosSurface* s = page();
  ASSERT_EQ(s->width, 640);
  for (int32_t r = 0; r < 120; r += 7)
    for (int32_t c = 0; c < 192; c += 5)
      ASSERT_EQ(dos_draw_pixel(s, 252 + c, 132 + r), icons->pixels[(278 + r) * 640 + 446 + c]) << c << " " << r;
  // The PC-98 look has no fade either, so the page stands at once.
  EXPECT_FALSE(dos_seq_running(&e()->news.player));
}

TEST_F(DosNewsDiscovery, TheVgaFadeRunsThirtyStepsAKeySkipsItAnEndAbandonsIt) {
  discover(146, 8, 1000);
  ASSERT_TRUE(dos_seq_running(&e()->news.player));
  const NewsStep* fade = step("fade");
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->mark, "R:0ADE:198C");
  EXPECT_EQ(fade->value, 30);
  // The player converts its own position into a frame time, so the test need not know how long a
  // step lasts. At 100 the fade still runs; at 182 it is over and reports its end.
  dos_engine_frame(e(), dos_seq_frame_time(&e()->news.player, 100));
  EXPECT_EQ(step("disc_faded"), nullptr);
  dos_engine_frame(e(), dos_seq_frame_time(&e()->news.player, 182));
  ASSERT_NE(step("disc_faded"), nullptr);
  EXPECT_EQ(step("disc_faded")->mark, "R:0ADE:1991");
  EXPECT_FALSE(dos_seq_running(&e()->news.player));

  start(0);
  discover(146, 8, 1000);
  dos_seq_finish(&e()->news.player, 2000);  // the sequencer's skip of a key
  EXPECT_NE(step("disc_faded"), nullptr) << "a key ends the wait";
  // 768 bytes are 256 colours of three components. A skipped fade has to jump to the target
  // palette and not stop at the colours it had reached.
  EXPECT_EQ(std::memcmp(dos_front_screen(e())->palette.rgb, e()->news.fade_target.rgb, 768), 0) << "at its end colours";

  start(0);
  discover(146, 8, 1000);
  window(kWinEvDialogCreated, 0x690, 146, 1500);
  // Destroying the dialog in the middle of the fade abandons it: the module is off at once, and
  // the step that marks a completed fade must not appear.
  window(kWinEvDestroyed, 0x690, 0, 2000);
  EXPECT_EQ(dos_news_state(e()), kDosNewsOff);
  EXPECT_EQ(step("disc_faded"), nullptr);
  EXPECT_NE(step("abandon"), nullptr);
}

// The save surface takes the front page's size, so the PC-98 page comes back as the others do.
TEST_F(DosNewsLook, ThePc98PageComesBackAfterTheReplicaNewspaperAndTheDiscovery) {
  for (int32_t kind = 0; kind < 2; ++kind) {
    start(2);
    // A pattern with a period of 13 shows a page that came back shifted or only in part, which a
    // plain colour would hide.
    for (int32_t i = 0; i < page()->pitch * page()->height; ++i) page()->pixels[i] = static_cast<uint8_t>(i % 13);
    const std::vector<uint8_t> before = pixels(page());
    if (kind == 0) {
      // With the replica of screen 97 active below it, the paper is drawn on the DOS page itself,
      // so there is something to save and give back.
      replica_below(97);
      open_paper(0, 0x6A0);
      texts_and_show();
      // Makes sure the page was really overwritten; without this the final comparison would also
      // pass if nothing had been drawn.
      EXPECT_NE(pixels(page()), before);
      close_paper();
    } else {
      call(kHookGR_DialogOpen, 1, kNewsAtDiscovery, {146}, 1000);
      // Gives the discovery its window handle, by which the destruction below is recognised as its
      // end.
      window(kWinEvDialogCreated, 0x6A1, 146);
      EXPECT_NE(pixels(page()), before);
      window(kWinEvDestroyed, 0x6A1);
    }
    EXPECT_EQ(pixels(page()), before) << kind;
  }
}

TEST_F(DosNewsDiscovery, GoldensOfEachLook) {
  for (int32_t look = 0; look < 3; ++look) {
    const std::string name = kNewsLooks[look];
    // Over the map: the host frame with the page, the strip and the press box.
    start(look);
    w16_resize_screen(800, 600, 0);
    map_window(200, 100);
    open_paper(0, dialog_window());
    message("Roman scholars argue in the streets.");
    // The body is written into the page's state after the opening and before the copy that draws
    // it.
    std::strcpy(st().page.body, "ROMANS BUILD A GREAT WALL. The Emperor is pleased with the work.");
    texts_and_show();
    std::vector<uint32_t> host = host_frame();
    dos_expect_golden(host.data(), 800, 600, "news_map_" + name + ".png");
    close_paper();
    // The screen returns to its usual size before the DOS page pictures, and before the next look
    // begins.
    w16_resize_screen(640, 480, 0);
    // In the replica screen over the city screen.
    start(look);
    replica_below(97);
    open_paper(0, 0x6B0);
    std::strcpy(st().page.body, "ROMANS BUILD A GREAT WALL. The Emperor is pleased with the work.");
    texts_and_show();
    // The fixed colours are put in after the drawing, so the golden does not depend on the palette
    // the engine loaded. The discovery below leaves this out and is compared in the colours its
    // fade arrives at.
    test_palette();
    golden_page("news_replica_" + name + ".png");
    close_paper();
    // The cabinet.
    start(look);
    call(kHookShowNewspaper, 1, kNewsAtGovt, {0xFFFE}, 1000);
    window(kWinEvDialogCreated, 0x6B1, 148);
    texts_and_show();
    test_palette();
    golden_page("news_cabinet_" + name + ".png");
    close_paper();
    // The discovery, its fade run to the end.
    start(look);
    discover(147, 8);
    // A time far beyond the fade's end, so the picture is taken in the final colours and not in
    // the middle of a step.
    dos_engine_frame(e(), 1000000);
    golden_page("news_discovery_" + name + ".png");
  }
}

}  // namespace
