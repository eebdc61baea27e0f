// The desktop: its colour around the windows and popups, icon titles, icon pictures and the
// frame painter's answer for minimised windows.
#include <string>
#include <vector>

#include "w16_frame_fixture.h"

namespace {

// Checks what the desktop, icon and frame painters leave on the screen, reading both the palette
// index of a pixel and the tag naming the element drawn there. Pixels start as kMarker, so a
// marker that survives shows where a painter kept away. W16Desktop sets a teal desktop and builds
// minimised windows by writing their records directly. The desktop painter draws icon titles,
// whereas the icon picture comes from the window's own frame painter.
W16Rect rect(int32_t l, int32_t t, int32_t r, int32_t b) {
  return W16Rect{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b)};
}

constexpr uint32_t kTeal = 0x808000;  // RGB 0, 128, 128
// Screen pixels hold palette indexes, so they are compared with this and not with kTeal.
constexpr uint8_t kIndexTeal = 6;

class W16Desktop : public W16FrameTest {
 protected:
  void SetUp() override {
    W16FrameTest::SetUp();
    w16_set_desktop_colour(kTeal);
  }

  // A shown window made minimised onto the rectangle, as placing leaves one.
  W16Window* minimised(const std::string& title, const W16Rect& r) {
    // Created at normal size first; the style and both rectangles are then overwritten. Equal
    // window and client rectangles leave no room for a frame.
    W16Window* w = make_window(kWsOverlappedWindow, 300, 300, 100, 100, title);
    w->style |= kWsMinimize;
    w->window_rect = r;
    w->client_rect = r;
    return w;
  }
};

TEST_F(W16Desktop, FillsTheRectangleAroundWindowsAndPopups) {
  make_window(kWsPopup | kWsBorder, 100, 100, 200, 100);
  W16Window* hidden = make_window(kWsPopup | kWsBorder, 400, 300, 50, 50);
  // A hidden window must not keep the desktop out: the probe at (420, 320) lies inside it and
  // expects teal.
  hidden->visible = 0;
  w16_menu_overlays.count = 1;
  w16_menu_overlays.rects[0] = rect(10, 10, 50, 50);
  const uint32_t before = present_.delivered[kCoreEventDraw];
  w16_paint_desktop(rect(0, 0, 640, 480));

  // The probes sit on both sides of the edges, since right and bottom are exclusive. The window
  // spans x 100 to 299, so 299 is covered and 300 is desktop; the popup ends the same way between
  // 49 and 50.
  struct Probe {
    int32_t x, y;
    bool desktop;
  } probes[] = {{0, 0, true},     {99, 150, true},   {100, 100, false}, {299, 199, false}, {300, 150, true},
                {10, 10, false},  {49, 49, false},   {50, 49, true},    {420, 320, true},  {639, 479, true}};
  for (const Probe& p : probes) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    EXPECT_EQ(pixel(p.x, p.y), p.desktop ? kIndexTeal : kMarker);
    EXPECT_EQ(tag(p.x, p.y), p.desktop ? w16_chrome_tag_value(kW16ElementDesktop, p.x, p.y) : 0u);
  }
  EXPECT_GT(present_.delivered[kCoreEventDraw], before);
  EXPECT_EQ(present_.last_draw.kind, kDrawDesktop);
  EXPECT_EQ(present_.last_draw.dc, 0);
  EXPECT_EQ(present_.last_draw.args[2], 640);

  // Only the rectangle asked for.
  fill_screen(kMarker);
  // Reaches past the right edge of the 640 pixel screen and must be clipped there. Row 19 is the
  // last one painted.
  w16_paint_desktop(rect(600, 0, 700, 20));
  EXPECT_EQ(pixel(599, 0), kMarker);
  EXPECT_EQ(pixel(639, 19), kIndexTeal);
  EXPECT_EQ(pixel(639, 20), kMarker);
}

TEST_F(W16Desktop, IconTitlesCentredUnderTheIcon) {
  SKIP_WITHOUT_SYSTEM_FONT();
  struct Case {
    const char* text;
    int32_t active;
    int32_t skin;
    uint8_t fill;
    uint8_t ink;
  } cases[] = {
      {"Ab", 1, 0, kIndexNavy, kIndexWhite},
      {"Ab", 0, 0, kIndexWhite, kIndexBlack},
      {"Ab", 1, 1, kIndexBlack, kIndexWhite},
      {"A title much wider than any icon title may be", 0, 0, kIndexWhite, kIndexBlack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " active " << c.active << " skin " << c.skin);
    set_skin(c.skin);
    W16Window* w = minimised(c.text, rect(100, 300, 132, 332));
    w->active_look = static_cast<uint8_t>(c.active);
    const int32_t font = w16_frame_font();
    const int32_t text_width = w16_text_width(font, reinterpret_cast<const uint8_t*>(c.text),
                                              static_cast<int32_t>(std::strlen(c.text)));
    // Two pixels of margin on each side, capped at 128. The icon's centre is x 116, so a text 14
    // wide gives a title 18 wide, from 107 to 125. It starts at 334, two pixels below the icon.
    const int32_t width = std::min(text_width + 4, 128);
    const W16Rect expected = rect(116 - width / 2, 334, 116 - width / 2 + width, 336 + w16_font_height(font));
    W16Rect title;
    w16_icon_title_rect(w, w->window_rect, &title);
    EXPECT_TRUE(same_rect(title, expected));

    w16_paint_desktop(rect(0, 0, 640, 480));
    // Counts glyph pixels, because a title of bare fill would pass the colour check inside the
    // loop.
    int32_t ink = 0;
    for (int32_t y = title.top; y < title.bottom; ++y) {
      for (int32_t x = title.left; x < title.right; ++x) {
        const bool glyph = w16_tag_kind(tag(x, y)) == kW16TagKindGlyph;
        ink += glyph ? 1 : 0;
        ASSERT_EQ(pixel(x, y), glyph ? c.ink : c.fill) << x << "," << y;
      }
    }
    EXPECT_GT(ink, 10);
    EXPECT_EQ(tag(title.left, title.top),
              w16_chrome_tag_value(c.active ? kW16ElementIconTitleActive : kW16ElementIconTitleInactive, 0, 0));
    EXPECT_EQ(pixel(title.left - 1, title.top), kIndexTeal);
    EXPECT_EQ(pixel(title.right, title.bottom - 1), kIndexTeal);
    EXPECT_EQ(pixel(116, 316), kMarker);  // the icon itself is the window's to paint
    // Puts skin, windows and screen back, so that the next row does not find this title or icon.
    set_skin(0);
    DestroyWindow(w->handle);
    fill_screen(kMarker);
  }
}

TEST_F(W16Desktop, ActivationRepaintsTheIconTitleOfAShownMinimisedWindow) {
  SKIP_WITHOUT_SYSTEM_FONT();
  W16Window* w = minimised("Ab", rect(100, 300, 132, 332));
  W16Rect title;
  w16_icon_title_rect(w, w->window_rect, &title);
  // The title's corner is fill: the text starts 2 pixels in and 1 down.
  for (const uint16_t active : {1, 0, 1}) {
    SCOPED_TRACE(testing::Message() << "active " << active);
    // Wiped on each pass, so the colours read below come from this activation and not from the one
    // before.
    fill_screen(kMarker);
    EXPECT_EQ(DefWindowProc(w->handle, kWmNcActivate, active, 0), 1u);
    EXPECT_EQ(pixel(title.left, title.top), active != 0 ? kIndexNavy : kIndexWhite);
    EXPECT_EQ(tag(title.left, title.top),
              w16_chrome_tag_value(active != 0 ? kW16ElementIconTitleActive : kW16ElementIconTitleInactive, 0, 0));
    EXPECT_EQ(pixel(title.left - 1, title.top), kMarker) << "only the title is repainted";
  }
  // Hidden, it has no title on the desktop to repaint.
  w->visible = 0;
  fill_screen(kMarker);
  DefWindowProc(w->handle, kWmNcActivate, 0, 0);
  EXPECT_EQ(pixel(title.left, title.top), kMarker);
}

TEST_F(W16Desktop, IconPixelsByMaskAndColour) {
  W16Region screen;
  w16_region_set_rect(&screen, rect(0, 0, 640, 480));
  // Both arrays have rows of 32 entries, although only a 2 by 2 corner is drawn. Indexes 32 and 33
  // are therefore the second row of the picture.
  uint32_t colours[32 * 32] = {};
  uint8_t mask[32 * 32] = {};
  mask[0] = 1;                  // transparent black: the desktop shows
  mask[1] = 1;                  // transparent colour: the desktop inverted
  colours[1] = 0xFFFFFF;
  colours[32] = 0x000080;       // opaque red
  colours[33] = 0;              // opaque black
  // Sets the origin that tags are counted from, which makes the pixel at (41, 51) part (1, 1) of
  // the icon.
  w16_set_chrome_part(kW16ElementIcon, rect(40, 50, 0, 0));
  w16_draw_icon_image(&screen, 40, 50, colours, mask, 2, 2);
  EXPECT_EQ(pixel(40, 50), kMarker);
  // Inverted from the desktop colour, 6 to 249, and not from the marker that was on the screen.
  EXPECT_EQ(pixel(41, 50), static_cast<uint8_t>(~kIndexTeal));
  EXPECT_EQ(pixel(40, 51), 1);
  EXPECT_EQ(pixel(41, 51), kIndexBlack);
  EXPECT_EQ(pixel(42, 50), kMarker);
  EXPECT_EQ(tag(41, 51), w16_chrome_tag_value(kW16ElementIcon, 1, 1));
  // A fully transparent pixel keeps its old tag as well as its old colour.
  EXPECT_EQ(tag(40, 50), 0u);
}

TEST_F(W16Desktop, MinimisedWindowsPaintTheirClassIconOnly) {
  W16Window* w = minimised("Ab", rect(100, 300, 132, 332));
  w16_paint_frame(w);
  EXPECT_EQ(pixel(100, 300), kMarker);  // no class icon: nothing at all

  w16_class(w->class_index)->icon = 0x1234;
  w16_paint_frame(w);
  // The area read starts one pixel outside the icon, so entry 1 is the icon's top row, with an
  // untouched pixel at either end.
  EXPECT_EQ(colour_rows(rect(99, 299, 133, 333))[1], "." + std::string(32, '?') + ".");
  EXPECT_EQ(pixel(131, 331), kIndexTeal);
  EXPECT_EQ(tag(131, 331), w16_chrome_tag_value(kW16ElementIcon, 31, 31));
  // The title would begin on this row; painting the frame must leave it alone.
  EXPECT_EQ(pixel(116, 334), kMarker);
}

}  // namespace
