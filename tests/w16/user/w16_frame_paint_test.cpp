// The classic frame painter: whole-frame goldens, borders, pressed caption boxes, arrows, titles,
// clipping by windows and popups above, the scroll-bar layout, menu texts and the primitives'
// tags and reports.
#include <string>
#include <vector>

#include "w16/user/w16_snapshot.h"
#include "w16_frame_fixture.h"

namespace {

// Paints frames, their parts and the drawing primitives onto a screen filled with the marker, then
// reads back pixel colours, element tags and draw reports. A typical test makes a window, sets its
// look on the record or a pressed part in the shared w16_frame_state, paints, and compares with a
// golden file or a table in the code. Making a window refills the screen with the marker, so state
// is set and painting done after that, and a '.' in a picture means the painter left that pixel
// alone. The frame state, skin and popup list are global, so tests that loop undo their changes
// before the next pass, and the fixture resets them around each test.
W16Rect frame_rect(int32_t l, int32_t t, int32_t r, int32_t b) {
  return W16Rect{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b)};
}

// Gives the primitives a region of one rectangle covering the screen, for tests where clipping by
// windows should play no part.
W16Region whole_screen() {
  W16Region g;
  w16_region_set_rect(&g, frame_rect(0, 0, w16_screen_width(), w16_screen_height()));
  return g;
}

class W16FramePaint : public W16FrameTest {};

TEST_F(W16FramePaint, OverlappedWindowActiveAndInactiveGoldens) {
  SKIP_WITHOUT_SYSTEM_FONT();
  for (const auto& [active, name] : {std::pair{1, "frame_overlapped_active.txt"},
                                     std::pair{0, "frame_overlapped_inactive.txt"}}) {
    SCOPED_TRACE(name);
    W16Window* w = make_window(kWsOverlappedWindow, 10, 10, 300, 200, "Frame test");
    // The look is forced on the record, so the picture does not depend on which window is really
    // active.
    w->active_look = static_cast<uint8_t>(active);
    w16_paint_frame(w);
    // A mismatch ends only the helper, since a fatal assertion returns from the function it stands
    // in. The window is still destroyed and the second look still compared.
    expect_golden(name, picture(w->window_rect));
    DestroyWindow(w->handle);
  }
}

TEST_F(W16FramePaint, BorderBandsFromOutsideIn) {
  struct Case {
    uint32_t style;
    int32_t skin;
    int32_t active;
    const char* column;  // the top border down into the client area, in the window's middle
  } cases[] = {
      {kWsPopup | kWsDlgFrame, 0, 1, "KNNK."},
      {kWsPopup | kWsDlgFrame, 0, 0, "KWWK."},
      {kWsPopup | kWsDlgFrame, 1, 1, "KWKK."},
      {kWsPopup | kWsThickFrame, 0, 1, "KLK.."},
      {kWsPopup | kWsThickFrame, 1, 1, "KWK.."},
      {kWsPopup | kWsBorder, 0, 1, "K...."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.style << " skin " << c.skin << " active " << c.active);
    W16Window* w = make_window(c.style, 40, 40, 60, 50);
    set_skin(c.skin);
    w->active_look = static_cast<uint8_t>(c.active);
    w16_paint_frame(w);
    std::string down, across;
    // Reads five pixels inwards from the top edge at x 70 and from the left edge at y 65, both
    // clear of the corners. One string serves for both because the border has the same bands on
    // each side. The last '.' shows that painting the frame stops at the client area: "KNNK." is a
    // border of 4 and then an untouched pixel.
    for (int32_t i = 0; i < 5; ++i) {
      down += colour_letter(pixel(70, 40 + i));
      across += colour_letter(pixel(40 + i, 65));
    }
    EXPECT_EQ(down, c.column);
    EXPECT_EQ(across, c.column);
    // The element follows the active look alone; the skin changes the colours of the bands but not
    // the tag.
    EXPECT_EQ(element_at(70, 40), c.active ? kW16ElementFrameActive : kW16ElementFrameInactive);
    set_skin(0);
    DestroyWindow(w->handle);
  }
}

TEST_F(W16FramePaint, PressedCaptionBoxesAndOpenSystemMenu) {
  W16Window* w = make_window(kWsOverlappedWindow | kWsMaximize, 10, 10, 300, 200);
  // The test needs known coordinates whatever place a maximised window was given, so the rectangle
  // is overwritten. The client rectangle derives from it and must be recomputed to stay in step.
  w->window_rect = frame_rect(10, 10, 310, 210);
  w16_default_client_rect(w, &w->client_rect);
  W16FrameLayout f;
  w16_frame_layout(w, &f);
  ASSERT_TRUE(same_rect(f.maximize_box, frame_rect(289, 13, 307, 31)));
  ASSERT_TRUE(same_rect(f.minimize_box, frame_rect(271, 13, 289, 31)));

  // A box is drawn pressed when this handle names the window being painted and caption_box picks
  // the box: 2 is the maximise box, 1 the minimise box. As the window is maximised, box 2 shows
  // the restore picture, an up arrow over a down arrow.
  w16_frame_state.caption_box_window = w->handle;
  w16_frame_state.caption_box = 2;
  w16_paint_frame(w);
  const std::vector<std::string> restore = {
      "KDDDDDDDDDDDDDDDDD", "KDLLLLLLLLLLLLLLLL", "KDLLLLLLLLLLLLLLLL", "KDLLLLLLLLLLLLLLLL",
      "KDLLLLLLLLKLLLLLLL", "KDLLLLLLLKKKLLLLLL", "KDLLLLLLKKKKKLLLLL", "KDLLLLLLLLLLLLLLLL",
      "KDLLLLLLLLLLLLLLLL", "KDLLLLLLLLLLLLLLLL", "KDLLLLLLLLLLLLLLLL", "KDLLLLLLLLLLLLLLLL",
      "KDLLLLLLLLLLLLLLLL", "KDLLLLLLKKKKKLLLLL", "KDLLLLLLLKKKLLLLLL", "KDLLLLLLLLKLLLLLLL",
      "KDLLLLLLLLLLLLLLLL", "KDLLLLLLLLLLLLLLLL",
  };
  EXPECT_EQ(colour_rows(f.maximize_box), restore);
  EXPECT_EQ(tag_rows(f.maximize_box), std::vector<std::string>(18, std::string(18, 'R')));
  // A chrome tag holds the element and the pixel's offset from that element's top-left corner: 306
  // - 289 and 30 - 13 are both 17, the last pixel of an 18 by 18 box.
  EXPECT_EQ(tag(306, 30), w16_chrome_tag_value(kW16ElementRestoreBoxPressed, 17, 17));
  // Pressing one box must leave the other with its normal element.
  EXPECT_EQ(element_at(280, 20), kW16ElementMinBox);

  // Only the state changes here; the repaint has to draw the minimise box pressed and also bring
  // the restore box back to normal, which the element check at (300, 20) confirms.
  w16_frame_state.caption_box = 1;
  w16_paint_frame(w);
  const std::vector<std::string> minimise = {
      "KDDDDDDDDDDDDDDDDD", "KDLLLLLLLLLLLLLLLL", "KDLLLLLLLLLLLLLLLL", "KDLLLLLLLLLLLLLLLL",
      "KDLLLLLLLLLLLLLLLL", "KDLLLLLLLLLLLLLLLL", "KDLLLLLLLLLLLLLLLL", "KDLLLLLLLLLLLLLLLL",
      "KDLLLLLKKKKKKKLLLL", "KDLLLLLLKKKKKLLLLL", "KDLLLLLLLKKKLLLLLL", "KDLLLLLLLLKLLLLLLL",
      "KDLLLLLLLLLLLLLLLL", "KDLLLLLLLLLLLLLLLL", "KDLLLLLLLLLLLLLLLL", "KDLLLLLLLLLLLLLLLL",
      "KDLLLLLLLLLLLLLLLL", "KDLLLLLLLLLLLLLLLL",
  };
  EXPECT_EQ(colour_rows(f.minimize_box), minimise);
  EXPECT_EQ(tag_rows(f.minimize_box), std::vector<std::string>(18, std::string(18, 'N')));
  EXPECT_EQ(element_at(300, 20), kW16ElementRestoreBox);

  // The pixel is sampled before and after, because the open system menu shows as a change of the
  // box's background from light grey to navy. Column 30 is the box's last one and is black, a
  // dividing line and not part of that background.
  EXPECT_EQ(pixel(14, 14), kIndexLightGrey);
  w16_frame_state.system_box_window = w->handle;
  w16_paint_frame(w);
  EXPECT_EQ(pixel(14, 14), kIndexNavy);
  EXPECT_EQ(pixel(30, 14), kIndexBlack);
  EXPECT_EQ(tag(30, 30), w16_chrome_tag_value(kW16ElementSysBoxOpen, 17, 17));
}

TEST_F(W16FramePaint, ArrowsAreOneThreeFiveAndSevenPixelsWide) {
  const W16Region screen = whole_screen();
  // The directions are 0 up, 1 down, 2 left and 3 right. An arrow is 7 pixels across and 4 deep,
  // and 4 cannot be centred in 9, so in each direction 2 empty lines come before it and 3 after,
  // counted from the top or left.
  const std::vector<std::string> expected[4] = {
      {".........", ".........", "....K....", "...KKK...", "..KKKKK..", ".KKKKKKK.", ".........", ".........",
       "........."},
      {".........", ".........", ".KKKKKKK.", "..KKKKK..", "...KKK...", "....K....", ".........", ".........",
       "........."},
      {".........", ".....K...", "....KK...", "...KKK...", "..KKKK...", "...KKK...", "....KK...", ".....K...",
       "........."},
      {".........", "..K......", "..KK.....", "..KKK....", "..KKKK...", "..KKK....", "..KK.....", "..K......",
       "........."},
  };
  for (int32_t direction = 0; direction < 4; ++direction) {
    SCOPED_TRACE(direction);
    // All four arrows go into the same square, so the previous one must be wiped first.
    fill_screen(kMarker);
    w16_draw_arrow(&screen, frame_rect(100, 50, 109, 59), direction);
    EXPECT_EQ(colour_rows(frame_rect(100, 50, 109, 59)), expected[direction]);
  }
}

TEST_F(W16FramePaint, TitleIsCentredAndCutToItsSpan) {
  SKIP_WITHOUT_SYSTEM_FONT();
  struct Case {
    // The narrow window is 94 wide inside its border, and three boxes of 18 leave at most 40
    // pixels between them, far too few for 24 letters.
    int16_t width;
    const char* title;
  } cases[] = {{300, "Ab"}, {100, "MMMMMMMMMMMMMMMMMMMMMMMM"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    W16Window* w = make_window(kWsOverlappedWindow, 10, 10, c.width, 100, c.title);
    w->active_look = 1;
    w16_paint_frame(w);
    W16FrameLayout f;
    w16_frame_layout(w, &f);
    const W16Rect span = w16_caption_title_span(f);
    // The start values lie outside the screen so that the first glyph pixel replaces both. If no
    // text is drawn they remain, and the gap check or the right-edge check below then fails, so a
    // missing title cannot pass.
    int32_t ink_left = 10000, ink_right = -1, ink_outside = 0;
    // The whole window is searched, not just the caption, so that a glyph pixel straying anywhere
    // in it is counted as outside.
    for (int32_t y = w->window_rect.top; y < w->window_rect.bottom; ++y) {
      for (int32_t x = w->window_rect.left; x < w->window_rect.right; ++x) {
        if (w16_tag_kind(tag(x, y)) != kW16TagKindGlyph) continue;
        const bool inside = x >= span.left && x < span.right && y >= span.top && y < span.bottom;
        ink_outside += inside ? 0 : 1;
        ink_left = std::min(ink_left, x);
        ink_right = std::max(ink_right, x);
      }
    }
    EXPECT_EQ(ink_outside, 0);
    const auto length = static_cast<int32_t>(std::strlen(c.title));
    const int32_t text_width = w16_text_width(w16_system_font(), reinterpret_cast<const uint8_t*>(c.title), length);
    // The branch is chosen by the measured width and not by the case, so the expectations hold for
    // the font's actual metrics.
    if (text_width < span.right - span.left) {
      // Centred: the ink starts in the first glyph's cell and the gaps either side differ by at most a cell.
      const int32_t x = span.left + (span.right - span.left - text_width) / 2;
      EXPECT_GE(ink_left, x);
      EXPECT_LT(ink_right, x + text_width);
      EXPECT_LE(std::abs((ink_left - span.left) - (span.right - 1 - ink_right)), 8);
    } else {
      EXPECT_GE(ink_right, span.right - 4);  // cut at the span, not shortened
      // Had the long title run on into the minimise box, this pixel could carry a glyph tag, for
      // which element_at returns 0.
      EXPECT_EQ(element_at(f.minimize_box.left + 5, f.minimize_box.top + 1), kW16ElementMinBox);
    }
    DestroyWindow(w->handle);
  }
}

TEST_F(W16FramePaint, PartsUnderAWindowAboveOrAPopupStayUntouched) {
  W16Window* below = make_window(kWsOverlappedWindow, 10, 10, 300, 200);
  // The handle is kept and the record looked up again before painting, so nothing depends on the
  // first pointer outliving the creation of a second window.
  const uint16_t below_handle = below->handle;
  make_window(kWsPopup | kWsBorder, 100, 0, 100, 60);
  w16_menu_overlays.count = 1;
  w16_menu_overlays.rects[0] = frame_rect(20, 100, 40, 150);  // a popup over the left border
  fill_screen(kMarker);
  w16_paint_frame(w16_window_record(below_handle));
  // The upper window starts at row 0 but the painted one at row 10, so only their overlap is
  // checked. It takes in the top border and the caption, which the painter would otherwise fill.
  // The fatal assertion stops at the first wrong pixel and spares thousands of messages.
  for (int32_t y = 10; y < 60; ++y) {
    for (int32_t x = 100; x < 200; ++x) ASSERT_EQ(pixel(x, y), kMarker) << x << "," << y;
  }
  for (int32_t y = 100; y < 150; ++y) {
    for (int32_t x = 20; x < 40; ++x) ASSERT_EQ(pixel(x, y), kMarker) << x << "," << y;
  }
  EXPECT_EQ(pixel(10, 99), kIndexBlack);   // the border just above the popup
  EXPECT_EQ(pixel(99, 20), kIndexWhite);   // the inactive caption beside the window above
  EXPECT_EQ(tag(20, 100), 0u);
}

TEST_F(W16FramePaint, ScrollBarLayout) {
  struct Case {
    const char* name;
    int16_t height;  // the bar runs the client height, the window's less 2
    int16_t minimum, maximum, position, drag;
    int32_t track_length;  // 0: no track and no thumb
    int32_t thumb_offset;
  } cases[] = {
      {"a 15-pixel track has no thumb", 49, 0, 100, 50, -1, 0, 0},
      {"a 16-pixel track is all thumb", 50, 0, 100, 50, -1, 16, 0},
      {"range 0..0 puts the thumb at the track start", 100, 0, 0, 0, -1, 66, 0},
      {"the position maps onto the room", 100, 0, 100, 50, -1, 66, 25},
      {"a position below the range is not clamped", 100, 10, 20, 0, -1, 66, -50},
      {"a drag offset inside the room", 100, 0, 100, 50, 7, 66, 7},
      {"a drag offset past the room is held", 100, 0, 100, 50, 80, 66, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    W16Window* w = make_window(kWsPopup | kWsBorder | kWsVScroll, 20, 30, 80, c.height);
    // Index 1 of the scroll arrays is the vertical bar and 0 the horizontal one, the same
    // numbering as scroll_bar and the layout call's argument.
    w->scroll_min[1] = c.minimum;
    w->scroll_max[1] = c.maximum;
    w->scroll_pos[1] = c.position;
    // The drag offset counts only for the window and bar named in the state, so cases without a
    // drag name no window and the thumb follows the position.
    w16_frame_state.scroll_window = c.drag >= 0 ? w->handle : 0;
    w16_frame_state.scroll_bar = 1;
    w16_frame_state.scroll_drag_offset = c.drag;
    W16FrameLayout f;
    w16_frame_layout(w, &f);
    W16ScrollBarLayout l;
    w16_scroll_bar_layout(w, f, 1, &l);
    const int32_t top = 31, bottom = 30 + c.height - 1;
    EXPECT_TRUE(same_rect(l.bar, frame_rect(83, top, 99, bottom)));
    // The bar is 16 wide but its arrows only 15: column 83 is the line between the bar and the
    // client area.
    EXPECT_TRUE(same_rect(l.first_arrow, frame_rect(84, top, 99, top + 15)));
    EXPECT_TRUE(same_rect(l.second_arrow, frame_rect(84, bottom - 15, 99, bottom)));
    EXPECT_EQ(l.vertical, 1);
    if (c.track_length == 0) {
      // A track shorter than the 16-pixel thumb is dropped together with it, while the arrows keep
      // their places.
      EXPECT_TRUE(w16_rect_is_empty(l.track));
      EXPECT_TRUE(w16_rect_is_empty(l.thumb));
    } else {
      EXPECT_TRUE(same_rect(l.track, frame_rect(84, top + 16, 99, top + 16 + c.track_length)));
      EXPECT_TRUE(same_rect(l.thumb, frame_rect(84, top + 16 + c.thumb_offset, 99, top + 32 + c.thumb_offset)));
    }
    W16ScrollBarLayout none;
    // The window has no horizontal bar, so asking for bar 0 must give empty rectangles and not
    // leave the structure unset.
    w16_scroll_bar_layout(w, f, 0, &none);
    EXPECT_TRUE(w16_rect_is_empty(none.bar) && w16_rect_is_empty(none.first_arrow) && w16_rect_is_empty(none.thumb));
    // Clears the handle from the shared state before its window is destroyed, so that no later
    // window can match it.
    w16_frame_state_reset();
    DestroyWindow(w->handle);
  }
}

TEST_F(W16FramePaint, ScrollBarsAndSizeBoxGolden) {
  W16Window* w = make_window(kWsPopup | kWsBorder | kWsVScroll | kWsHScroll, 20, 20, 120, 90);
  // The horizontal thumb stands at the end of its range and the vertical one at the start, so one
  // picture covers both extremes.
  w->scroll_max[0] = 100;
  w->scroll_pos[0] = 100;
  w->scroll_max[1] = 100;
  w->scroll_pos[1] = 0;
  w16_frame_state.scroll_window = w->handle;
  w16_frame_state.scroll_bar = 1;
  w16_frame_state.scroll_part = 2;
  w16_frame_state.scroll_drag_offset = -1;
  w16_paint_frame(w);
  expect_golden("frame_scroll_bars.txt", picture(w->window_rect));
  // The arrow's own origin lies one column right of the client edge, past the dividing line. The
  // size box has no such line and starts exactly at the client area's bottom-right corner.
  EXPECT_EQ(tag(w->client_rect.right + 1, w->client_rect.top),
            w16_chrome_tag_value(kW16ElementVScrollUp, 0, 0));
  EXPECT_EQ(tag(w->client_rect.right, w->client_rect.bottom), w16_chrome_tag_value(kW16ElementSizeBox, 0, 0));
}

TEST_F(W16FramePaint, MenuBarIsDrawnEmptyUntilMenusExist) {
  // Created directly because make_window takes no menu argument; the screen therefore has to be
  // refilled by hand below.
  const uint16_t h = create("Frame", "", kWsOverlappedWindow | kWsVisible, 10, 10, 300, 200, 0, 0x2222);
  W16Window* w = w16_window_record(h);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->client_rect.top, 50);
  fill_screen(kMarker);
  w16_paint_frame(w);
  // The bar is 307 - 13 = 294 wide and 50 - 32 = 18 high: 17 white rows and a black line at the
  // bottom.
  std::vector<std::string> bar_rows(17, std::string(294, 'W'));
  bar_rows.push_back(std::string(294, 'K'));
  EXPECT_EQ(colour_rows(frame_rect(13, 32, 307, 50)), bar_rows);
  EXPECT_EQ(tag(20, 40), w16_chrome_tag_value(kW16ElementMenuBar, 7, 8));
  W16Rect bar, items[4];
  EXPECT_EQ(w16_menu_bar_rects(h, &bar, items, 4), 0);
  EXPECT_TRUE(same_rect(bar, frame_rect(13, 32, 307, 50)));
  // The bar variable still holds the rectangle from the call before, so finding it empty proves
  // that the function clears it when it has no bar to report.
  EXPECT_EQ(w16_menu_bar_rects(0x2FFE, &bar, items, 4), 0);
  EXPECT_TRUE(w16_rect_is_empty(bar));
}

TEST_F(W16FramePaint, MenuTextMarksItsMnemonic) {
  SKIP_WITHOUT_SYSTEM_FONT();
  const W16Region screen = whole_screen();
  const W16Rect clip = frame_rect(0, 0, 640, 480);
  // A doubled & draws one & and marks nothing, and a tab ends the drawn text. In "&&&File" the
  // first two make a literal & and the third marks the F. The last case has the same text with the
  // skin on, where no line is drawn.
  struct Case {
    const char* text;
    const char* plain;        // what must be drawn: the text without its marks
    const char* before_mark;  // the text in front of the marked character
    const char* marked;       // the marked character, "" for no line
    int32_t skin;
  } cases[] = {
      {"&File", "File", "", "F", 0},
      {"A&&B", "A&B", "", "", 0},
      {"&File\tCtrl+F", "File", "", "F", 0},
      {"Fi&le", "File", "Fi", "l", 0},
      {"&&&File", "&File", "&", "F", 0},
      {"&File", "File", "", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " skin " << c.skin);
    set_skin(c.skin);
    fill_screen(kMarker);
    // Asked for after the skin is set, so that the widths below are measured in the font current
    // for this pass.
    const int32_t font = w16_frame_font();
    const auto width_of = [&](const char* t) {
      return w16_text_width(font, reinterpret_cast<const uint8_t*>(t), static_cast<int32_t>(std::strlen(t)));
    };
    w16_draw_menu_text(&screen, clip, 20, 20, c.text, kIndexBlack);
    // Draws the bare text 180 rows lower as the reference. The expected rows are these pixels plus
    // the line, so the test needs no stored picture of the font.
    w16_draw_screen_text(&screen, clip, 20, 200, c.plain, static_cast<int32_t>(std::strlen(c.plain)), kIndexBlack);
    const int32_t height = w16_font_height(font);
    const int32_t line_row = w16_font_ascent(font) + 1;
    // For "Fi&le" the line runs from 20 plus the width of "Fi" for the width of "l". An empty
    // marked text makes both ends equal, so no column is expected to be underlined.
    const int32_t mark_left = 20 + width_of(c.before_mark);
    const int32_t mark_right = mark_left + width_of(c.marked);
    // Goes two rows past the font height so that a line drawn too low is noticed as well.
    for (int32_t dy = 0; dy < height + 2; ++dy) {
      std::string drawn, expected;
      for (int32_t x = 20; x < 120; ++x) {
        drawn += colour_letter(pixel(x, 20 + dy));
        expected += dy == line_row && x >= mark_left && x < mark_right ? 'K' : colour_letter(pixel(x, 200 + dy));
      }
      EXPECT_EQ(drawn, expected) << "row " << dy;
    }
    set_skin(0);
  }
}

// The primitives handed to the controls and popups take COLORREFs and the element set from outside.
TEST_F(W16FramePaint, ControlPrimitivesMatchTheirColourAndTagTheSetElement) {
  // Two squares of 10 with a gap of 10 between them, so a fill from x 5 to 25 must come out as two
  // pieces, 5 to 10 and 20 to 25.
  W16Region g;
  w16_region_clear(&g);
  w16_region_add_rect(&g, frame_rect(0, 0, 10, 10));
  w16_region_add_rect(&g, frame_rect(20, 0, 30, 10));
  const int32_t origin[2] = {1, 2};
  w16_set_chrome_element(kW16ElementMenuBarHilite, origin);
  w16_skin_fill_rect(&g, 5, 4, 25, 6, kW16ColourDarkGrey);
  EXPECT_EQ(colour_rows(frame_rect(4, 4, 26, 5))[0], ".DDDDD..........DDDDD.");
  // The offset counts from the origin set above and not from the filled rectangle: 5 - 1 and 4 - 2
  // give (4, 2).
  EXPECT_EQ(tag(5, 4), w16_chrome_tag_value(kW16ElementMenuBarHilite, 4, 2));
  EXPECT_EQ(tag(15, 4), 0u) << "outside the region";

  const uint32_t draws = present_.delivered[kCoreEventDraw];
  // The first rectangle has no width, the second no height.
  w16_skin_fill_rect(&g, 5, 4, 5, 6, kW16ColourWhite);
  w16_skin_fill_rect(&g, 5, 6, 25, 6, kW16ColourWhite);
  EXPECT_EQ(present_.delivered[kCoreEventDraw], draws) << "an empty rectangle draws nothing";
  w16_set_chrome_element(kW16ElementNone, nullptr);

  // The skip comes this late because the fill checks above need no font and should run without it.
  SKIP_WITHOUT_SYSTEM_FONT();
  const W16Region screen = whole_screen();
  const W16Rect clip = frame_rect(0, 0, 640, 480);
  // The same text is drawn once by COLORREF and once by palette index; equal advances and rows
  // show that the colour was matched to the right index.
  const int32_t advance = w16_skin_screen_text(&screen, clip, 20, 100, "File", 4, kW16ColourNavy);
  EXPECT_EQ(advance, w16_draw_screen_text(&screen, clip, 20, 200, "File", 4, kIndexNavy));
  w16_skin_menu_text(&screen, clip, 20, 300, "&File", kW16ColourNavy);
  const int32_t font = w16_frame_font();
  const int32_t height = w16_font_height(font);
  const int32_t f_width = w16_text_width(font, reinterpret_cast<const uint8_t*>("F"), 1);
  for (int32_t dy = 0; dy < height + 2; ++dy) {
    const std::string expected = colour_rows(frame_rect(20, 200 + dy, 120, 201 + dy))[0];
    EXPECT_EQ(colour_rows(frame_rect(20, 100 + dy, 120, 101 + dy))[0], expected) << "row " << dy;
    std::string underlined = expected;
    // The menu text starts with its marked letter, so the line replaces the first f_width letters
    // of the reference row just below the ascent.
    if (dy == w16_font_ascent(font) + 1) underlined.replace(0, f_width, std::string(f_width, 'N'));
    EXPECT_EQ(colour_rows(frame_rect(20, 300 + dy, 120, 301 + dy))[0], underlined) << "row " << dy;
  }
}

TEST_F(W16FramePaint, FillTagsWithTheElementOrTheFallbackAndReportsEachPiece) {
  W16Region g;
  w16_region_clear(&g);
  w16_region_add_rect(&g, frame_rect(0, 0, 10, 10));
  w16_region_add_rect(&g, frame_rect(20, 0, 30, 10));
  const uint32_t before = present_.delivered[kCoreEventDraw];

  // Only the top-left corner matters for the tags, as the origin of the offsets: pixel (9, 5) gets
  // (7, 2).
  w16_set_chrome_part(kW16ElementSizeBox, frame_rect(2, 3, 0, 0));
  w16_fill_screen_colour(&g, frame_rect(5, 4, 25, 6), kIndexDarkGrey);
  // One report per visible piece. Each gives the clipped piece as drawn, while its args keep the
  // rectangle asked for, hence 5 and 25 beside a last piece of 20 to 25.
  EXPECT_EQ(present_.delivered[kCoreEventDraw] - before, 2u);
  EXPECT_EQ(present_.last_draw.kind, kDrawFrame);
  EXPECT_EQ(present_.last_draw.dc, 0);
  EXPECT_TRUE(same_rect(present_.last_draw.drawn, frame_rect(20, 4, 25, 6)));
  EXPECT_EQ(present_.last_draw.args[0], 5);
  EXPECT_EQ(present_.last_draw.args[2], 25);
  EXPECT_EQ(pixel(9, 5), kIndexDarkGrey);
  EXPECT_EQ(pixel(15, 5), kMarker);
  EXPECT_EQ(tag(9, 5), w16_chrome_tag_value(kW16ElementSizeBox, 7, 2));

  // With no element set, a fill tags its pixels with the colour index instead, so they do not stay
  // untagged.
  w16_frame_state.chrome_element = kW16ElementNone;
  w16_fill_screen_colour(&g, frame_rect(0, 8, 30, 9), kIndexNavy);
  EXPECT_EQ(tag(25, 8), w16_colour_index_tag(kIndexNavy));

  // Tagging alone changes no pixel and reports nothing.
  w16_set_chrome_part(kW16ElementIcon, frame_rect(0, 0, 0, 0));
  const uint32_t reports = present_.delivered[kCoreEventDraw];
  w16_tag_region_rect(&g, frame_rect(0, 0, 30, 2));
  EXPECT_EQ(present_.delivered[kCoreEventDraw], reports);
  EXPECT_EQ(element_at(25, 1), kW16ElementIcon);
  EXPECT_EQ(pixel(25, 1), kMarker);
  EXPECT_EQ(tag(15, 1), 0u);
}

TEST_F(W16FramePaint, PaintingKeepsTheChromeStateAndSkipsHiddenWindows) {
  W16Window* w = make_window(kWsOverlappedWindow | kWsVScroll | kWsHScroll, 10, 10, 200, 150, "x");
  // Three different values, so that one lost or swapped by the painter shows. Painting sets its
  // own elements on the way and must put the caller's back.
  w16_frame_state.chrome_element = 45;
  w16_frame_state.chrome_x = 7;
  w16_frame_state.chrome_y = 9;
  w->frame_repaint_due = 1;
  w16_paint_frame(w);
  EXPECT_EQ(w16_frame_state.chrome_element, 45u);
  EXPECT_EQ(w16_frame_state.chrome_x, 7);
  EXPECT_EQ(w16_frame_state.chrome_y, 9);
  EXPECT_EQ(w->frame_repaint_due, 0);

  fill_screen(kMarker);
  // The flag is cleared on the record alone, so no hide message can paint or change other state
  // first.
  w->visible = 0;
  w->frame_repaint_due = 1;
  const uint32_t before = present_.delivered[kCoreEventDraw];
  w16_paint_frame(w);
  w16_draw_frame(w->handle);
  w16_draw_frame(0x2FFE);
  EXPECT_EQ(present_.delivered[kCoreEventDraw], before);
  EXPECT_EQ(pixel(10, 10), kMarker);
  // A skipped paint must leave the flag set, since the repaint is still owed.
  EXPECT_EQ(w->frame_repaint_due, 1);
}

TEST_F(W16FramePaint, NcActivatePaintsTheCaptionInItsLook) {
  W16Window* w = make_window(kWsOverlappedWindow, 10, 10, 200, 150);
  SendMessage(w->handle, kWmNcActivate, 1, 0);
  // The point lies in the caption between the boxes, and the window has no title, so no glyph can
  // cover the background being tested.
  EXPECT_EQ(pixel(100, 20), kIndexNavy);
  EXPECT_EQ(element_at(100, 20), kW16ElementCaptionActive);
  SendMessage(w->handle, kWmNcActivate, 0, 0);
  EXPECT_EQ(pixel(100, 20), kIndexWhite);
  EXPECT_EQ(element_at(100, 20), kW16ElementCaptionInactive);
  // Wipes what the activation messages painted, so the black corner can come only from the paint
  // message.
  fill_screen(kMarker);
  SendMessage(w->handle, kWmNcPaint, 1, 0);
  EXPECT_EQ(pixel(10, 10), kIndexBlack);
}

}  // namespace
