// What the presentations read of the window manager: the window snapshot and the tree walks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "w16/user/w16_frame_geom.h"
#include "w16/user/w16_observer_queries.h"
#include "w16_user_fixture.h"

namespace {

class W16ObserverQueries : public W16UserTest {};

TEST_F(W16ObserverQueries, SnapshotOfAFramedWindowAndAChild) {
  ASSERT_NE(register_class({.name = "Map"}), 0);
  const std::string title(200, 'T');
  const uint16_t main = create("Map", title, kWsOverlappedWindow | kWsVisible, 10, 20, 300, 200, 0, 0x3456);
  const uint16_t child = create("Map", "c", kWsChild | kWsVisible, 5, 5, 40, 30, main, 77);
  ASSERT_NE(main, 0);
  ASSERT_NE(child, 0);

  W16WindowInfo info;
  ASSERT_EQ(w16_window_info(main, &info), 1);
  EXPECT_EQ(info.hwnd, main);
  EXPECT_STREQ(info.class_name, "Map");
  EXPECT_EQ(info.style, kWsOverlappedWindow | kWsVisible);
  EXPECT_EQ(info.parent, w16_desktop_window());
  EXPECT_EQ(info.menu, 0x3456);
  EXPECT_EQ(std::strlen(info.text), 127u) << "the snapshot keeps 127 characters of the text";
  EXPECT_EQ(info.visible, 1);
  EXPECT_EQ(info.shown, 1);
  EXPECT_EQ(info.enabled, 1);
  EXPECT_EQ(info.serial, w16_window_record(main)->serial);
  W16FrameLayout layout;
  w16_frame_layout(w16_window_record(main), &layout);
  ASSERT_FALSE(w16_rect_is_empty(layout.caption));
  EXPECT_EQ(info.content_rect.left, layout.inner.left);
  EXPECT_EQ(info.content_rect.top, layout.caption.bottom) << "the content starts under the caption";
  EXPECT_EQ(info.content_rect.bottom, layout.inner.bottom);
  EXPECT_EQ(std::memcmp(&info.frame_rects[1], &layout.caption, sizeof(W16Rect)), 0);
  EXPECT_EQ(std::memcmp(&info.frame_rects[4], &layout.maximize_box, sizeof(W16Rect)), 0);

  ASSERT_EQ(w16_window_info(child, &info), 1);
  EXPECT_EQ(info.id, 77);
  EXPECT_EQ(info.menu, 0) << "a child has no menu, whatever its id";
  EXPECT_EQ(info.parent, main);
  EXPECT_EQ(std::memcmp(&info.content_rect, &info.frame_rects[0], sizeof(W16Rect)), 0) << "no caption";

  w16_window_record(main)->visible = 0;
  w16_window_record(child)->disabled = 1;
  ASSERT_EQ(w16_window_info(child, &info), 1);
  EXPECT_EQ(info.visible, 1);
  EXPECT_EQ(info.shown, 0) << "a child of a hidden window is not shown";
  EXPECT_EQ(info.enabled, 0);

  std::memset(&info, 0x55, sizeof info);
  EXPECT_EQ(w16_window_info(0x2FFE, &info), 0);
  EXPECT_EQ(info.hwnd, 0);
  EXPECT_EQ(info.text[0], '\0');

  // A class name past the record's 39 characters is kept cut, and the snapshot shows the cut name.
  const std::string long_name(45, 'K');
  ASSERT_NE(register_class({.name = long_name.c_str()}), 0);
  const uint16_t other = create(long_name.substr(0, 39), "o", kWsChild | kWsVisible, 0, 0, 10, 10, main, 78);
  ASSERT_NE(other, 0);
  ASSERT_EQ(w16_window_info(other, &info), 1);
  EXPECT_EQ(std::string(info.class_name), long_name.substr(0, 39));
}

// The place of a window is its snapshot's parent, shown flag and rectangles, shown or not, moved or not.
TEST_F(W16ObserverQueries, ThePlaceIsTheSnapshotsParentShownAndRectangles) {
  ASSERT_NE(register_class({.name = "Map"}), 0);
  const uint16_t main = create("Map", "m", kWsOverlappedWindow | kWsVisible, 10, 20, 300, 200);
  const uint16_t child = create("Map", "c", kWsChild | kWsVisible, 5, 7, 40, 30, main, 77);
  const uint16_t hidden = create("Map", "h", kWsPopup, 30, 40, 50, 60);
  ASSERT_NE(main, 0);
  ASSERT_NE(child, 0);
  ASSERT_NE(hidden, 0);
  auto same = [](uint16_t window) {
    W16WindowInfo info;
    W16WindowPlace place;
    std::memset(&place, 0x55, sizeof place);
    const int32_t found = w16_window_info(window, &info);
    EXPECT_EQ(w16_window_place(window, &place), found) << window;
    EXPECT_EQ(place.parent, info.parent) << window;
    EXPECT_EQ(place.shown, info.shown) << window;
    EXPECT_EQ(std::memcmp(&place.window_rect, &info.window_rect, sizeof(W16Rect)), 0) << window;
    EXPECT_EQ(std::memcmp(&place.client_rect, &info.client_rect, sizeof(W16Rect)), 0) << window;
  };
  for (const uint16_t window : {main, child, hidden, uint16_t{0x2FFE}}) same(window);
  W16WindowPlace place;
  ASSERT_EQ(w16_window_place(child, &place), 1);
  EXPECT_EQ(place.parent, main);
  EXPECT_EQ(place.shown, 1);
  EXPECT_LT(place.client_rect.left, place.client_rect.right);
  ASSERT_EQ(w16_window_place(hidden, &place), 1);
  EXPECT_EQ(place.shown, 0);
  EXPECT_EQ(place.parent, w16_desktop_window());
  w16_window_record(main)->visible = 0;
  ASSERT_EQ(w16_window_place(child, &place), 1);
  EXPECT_EQ(place.shown, 0) << "a child of a hidden window is not shown";
  same(child);
  ASSERT_EQ(w16_window_place(0x2FFE, &place), 0);
  EXPECT_EQ(place.parent, 0);
  EXPECT_EQ(place.window_rect.right, 0) << "a bad handle's place is zeroed";
}

TEST_F(W16ObserverQueries, TreeWalksFollowTheStackingOrder) {
  ASSERT_NE(register_class({.name = "W"}), 0);
  const uint16_t lower = create("W", "", kWsPopup | kWsVisible, 0, 0, 50, 50);
  const uint16_t upper = create("W", "", kWsPopup | kWsVisible, 0, 0, 50, 50);
  const uint16_t a = create("W", "", kWsChild, 0, 0, 5, 5, upper);
  const uint16_t b = create("W", "", kWsChild, 0, 0, 5, 5, upper);
  EXPECT_EQ(w16_first_child(w16_desktop_window()), upper);
  EXPECT_EQ(w16_next_sibling(upper), lower);
  EXPECT_EQ(w16_next_sibling(lower), 0);
  EXPECT_EQ(w16_first_child(upper), a) << "children are created at the bottom";
  EXPECT_EQ(w16_next_sibling(a), b);
  EXPECT_EQ(w16_active_window(), upper);
  EXPECT_EQ(w16_first_child(0x2FFE) | w16_next_sibling(0x2FFE), 0);
}

}  // namespace
