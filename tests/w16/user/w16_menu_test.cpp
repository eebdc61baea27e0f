// Menu records: the MENU resource reader and its limits, class menus living and dying with their
// window, the lookups by command and position, CheckMenuItem, EnableMenuItem, ModifyMenu and the
// system menu by window state.
#include <string>
#include <vector>

#include "support/machine_fixture.h"
#include "w16/user/w16_menu_fixture.h"

namespace {

class W16Menus : public W16MenuFixture {};

std::vector<NeMenuItem> commands(int32_t n, uint16_t first = 100) {
  std::vector<NeMenuItem> items;
  for (int32_t i = 0; i < n; ++i) items.push_back({0, static_cast<uint16_t>(first + i), "Item " + std::to_string(i)});
  return items;
}

// File [Open 101, separator, More [Deep 201, Deeper 202]], Help 300.
std::vector<NeMenuItem> nested_bar() {
  return {{0, 0, "&File", {{0, 101, "&Open\tCtrl+O"}, {0, 0, ""}, {0, 0, "&More", {{0, 201, "Deep"}, {0, 202, "Deeper"}}}}},
          {0, 300, "&Help"}};
}

}  // namespace

TEST_F(W16Menus, ResourceReaderLimits) {
  const uint16_t full = load(commands(48));
  ASSERT_NE(full, 0);
  EXPECT_EQ(w16_menu_item_count(full), 48);
  EXPECT_EQ(w16_menu_item_id(full, 47), 147);
  EXPECT_EQ(load(commands(49)), 0) << "the 49th item fails the read";

  const std::string long_text(70, 'x');
  const uint16_t cut = load({{0, 1, long_text}, {0, 2, "Next"}});
  ASSERT_NE(cut, 0);
  EXPECT_EQ(std::string(w16_menu_item_text_at(cut, 0, kW16MfByPosition)), long_text.substr(0, 63));
  EXPECT_EQ(w16_menu_item_id(cut, 1), 2);
  EXPECT_STREQ(w16_menu_item_text_at(cut, 1, kW16MfByPosition), "Next");

  const uint16_t mixed = load({{0, 0, ""}, {0, 0, "", {{0, 5, "In"}}}, {0, 0, "Zero"}});
  ASSERT_NE(mixed, 0);
  EXPECT_EQ(w16_menu_item_flags(mixed, 0, kW16MfByPosition), kW16MfSeparator);
  EXPECT_EQ(w16_menu_item_flags(mixed, 1, kW16MfByPosition), kW16MfPopup) << "an empty popup text is no separator";
  EXPECT_EQ(w16_menu_item_flags(mixed, 2, kW16MfByPosition), 0) << "a text makes an item of id 0";

  // Damaged lists: no MF_END, an id cut short, a text without its NUL, nesting past 8 levels.
  std::vector<uint8_t> bytes = ne_menu_resource(commands(2));
  bytes[4 + 2 + 2 + 7] = 0x00;  // the second item's flags lose MF_END
  EXPECT_EQ(w16_menu_parse(bytes.data(), static_cast<uint32_t>(bytes.size()), 4), 0);
  bytes = ne_menu_resource(commands(1));
  EXPECT_EQ(w16_menu_parse(bytes.data(), 7, 4), 0);
  EXPECT_EQ(w16_menu_parse(bytes.data(), static_cast<uint32_t>(bytes.size()) - 1, 4), 0);
  std::vector<NeMenuItem> deep = {{0, 1, "Leaf"}};
  for (int32_t level = 0; level < 8; ++level) deep = {{0, 0, "Down", deep}};
  EXPECT_NE(load(deep), 0) << "eight levels below the bar";
  deep = {{0, 0, "Down", deep}};
  EXPECT_EQ(load(deep), 0) << "nine levels below the bar";
}

TEST_F(W16Menus, AWindowGetsItsClassMenuAndDestroyFreesTheTree) {
  use_menus({{7, ne_menu_resource(nested_bar())}});
  register_class({.name = "Main", .menu_name = 7});
  const uint32_t serial = w16_menu_serial();
  const uint16_t window = create("Main", "Game", kWsOverlappedWindow | kWsVisible, 0, 0, 300, 200);
  const uint16_t bar = GetMenu(window);
  ASSERT_NE(bar, 0);
  EXPECT_EQ((bar - 0x2000) % 2, 0);
  EXPECT_NE(bar, window);
  EXPECT_GT(w16_menu_serial(), serial);
  EXPECT_EQ(w16_menu_item_count(bar), 2);
  const auto file = static_cast<uint16_t>(w16_menu_item_id(bar, 0));
  const auto more = static_cast<uint16_t>(w16_menu_item_id(file, 2));
  EXPECT_EQ(w16_menu_item_count(file), 3);
  EXPECT_EQ(w16_menu_item_count(more), 2);

  W16Rect rect{};
  W16Rect items[4];
  EXPECT_EQ(w16_menu_bar_rects(window, &rect, items, 4), 2) << "the frame lays out the bar's items";

  DestroyWindow(window);
  EXPECT_EQ(w16_menu_item_count(bar), -1);
  EXPECT_EQ(w16_menu_item_count(file), -1);
  EXPECT_EQ(w16_menu_item_count(more), -1);
}

TEST_F(W16Menus, LoadFailuresStopWithTheirMessages) {
  use_menus({{8, ne_menu_resource(commands(49))}, {9, {0, 0, 0, 0, 0}}});
  struct Case {
    uint32_t name;
    const char* message;
  };
  const Case cases[] = {
      {8, kW16MenuUnreadableText},
      {9, kW16MenuNoResourceText},  // five bytes are too few
      {10, kW16MenuNoResourceText},
      {0x00120034, kW16MenuByStringText},
  };
  for (const Case& c : cases) {
    uint16_t handle = 0;
    const CapturedFault f = capture_fault([&] { w16_load_menu(0, c.name, &handle); });
    EXPECT_EQ(f.kind, kVmFaultUnsupported) << c.name;
    EXPECT_EQ(f.message, c.message) << c.name;
  }
  w16_menu_reset();
  for (int32_t i = 0; i < kW16MenuMax; ++i) ASSERT_NE(w16_menu_alloc(), nullptr);
  EXPECT_EQ(capture_fault([] { w16_menu_alloc(); }).message, kW16MenuTooManyText);
}

TEST_F(W16Menus, CheckAndEnableFindCommandsTwoLevelsDown) {
  const uint16_t bar = load(nested_bar());
  ASSERT_NE(bar, 0);
  const uint32_t serial = w16_menu_serial();
  EXPECT_EQ(CheckMenuItem(bar, 201, kW16MfChecked), 0);
  EXPECT_EQ(w16_menu_serial(), serial + 1);
  EXPECT_EQ(CheckMenuItem(bar, 201, kW16MfChecked), 8);
  EXPECT_EQ(w16_menu_serial(), serial + 1) << "no change, no bump";
  EXPECT_EQ(w16_menu_item_flags(bar, 201, 0), kW16MfChecked);

  // By position only the given menu is looked at: position 0 of the bar is the File popup item.
  EXPECT_EQ(CheckMenuItem(bar, 0, kW16MfByPosition | kW16MfChecked), 0);
  EXPECT_EQ(w16_menu_item_flags(bar, 0, kW16MfByPosition), kW16MfPopup | kW16MfChecked);
  EXPECT_EQ(CheckMenuItem(bar, 2, kW16MfByPosition), -1);
  EXPECT_EQ(CheckMenuItem(bar, 999, kW16MfChecked), -1);

  EXPECT_EQ(EnableMenuItem(bar, 202, kW16MfGrayed), 0);
  EXPECT_EQ(EnableMenuItem(bar, 202, kW16MfDisabled), 1);
  EXPECT_EQ(w16_menu_command_state(bar, 202), kW16MfDisabled);
  EXPECT_EQ(w16_menu_command_state(bar, 101), 0);
  EXPECT_EQ(w16_menu_command_state(bar, 0), -1) << "separators never match";

  uint16_t popup = 0xFFFF;
  int32_t position = -1;
  ASSERT_EQ(w16_menu_command_popup(bar, 201, &popup, &position), 1);
  EXPECT_EQ(popup, w16_menu_item_id(bar, 0));
  EXPECT_EQ(position, 0);
  ASSERT_EQ(w16_menu_command_popup(bar, 300, &popup, &position), 1);
  EXPECT_EQ(popup, 0);
  EXPECT_EQ(position, 1);
  EXPECT_EQ(w16_menu_command_popup(bar, 555, &popup, &position), 0);

  // A popup item naming its own menu: the search gives up below depth 8 instead of looping.
  const auto file = static_cast<uint16_t>(w16_menu_item_id(bar, 0));
  ASSERT_EQ(ModifyMenu(file, 1, kW16MfByPosition | kW16MfPopup, file, 0), 1);
  EXPECT_EQ(CheckMenuItem(bar, 999, 0), -1);
}

TEST_F(W16Menus, ModifyMenuRewritesOneItem) {
  const uint16_t bar = load(nested_bar());
  const auto file = static_cast<uint16_t>(w16_menu_item_id(bar, 0));
  uint32_t serial = w16_menu_serial();
  ASSERT_EQ(ModifyMenu(file, 101, kW16MfSeparator, 77, far_string("ignored")), 1);
  EXPECT_EQ(w16_menu_serial(), serial + 1);
  uint16_t flags = 0;
  uint16_t id = 0;
  char text[8] = "x";
  ASSERT_EQ(w16_menu_item_info(file, 0, &flags, &id, text, sizeof text), 1);
  EXPECT_EQ(flags, kW16MfSeparator);
  EXPECT_EQ(id, 77);
  EXPECT_STREQ(text, "");

  ASSERT_EQ(ModifyMenu(bar, 1, kW16MfByPosition | kW16MfGrayed, 301, 0), 1);
  ASSERT_EQ(w16_menu_item_info(bar, 1, &flags, &id, text, sizeof text), 1);
  EXPECT_EQ(flags, kW16MfGrayed) << "MF_BYPOSITION is not kept";
  EXPECT_EQ(id, 301);
  EXPECT_STREQ(text, "");

  ASSERT_EQ(ModifyMenu(bar, 301, 0, 302, far_string(std::string(80, 'y'))), 1);
  EXPECT_EQ(std::string(w16_menu_item_text_at(bar, 302, 0)), std::string(63, 'y'));
  ASSERT_EQ(w16_menu_item_info(bar, 1, &flags, &id, text, sizeof text), 1);
  EXPECT_STREQ(text, "yyyyyyy") << "the caller's buffer size is kept";

  serial = w16_menu_serial();
  EXPECT_EQ(ModifyMenu(bar, 999, 0, 1, 0), 0);
  EXPECT_EQ(w16_menu_serial(), serial);
  EXPECT_EQ(capture_fault([&] { ModifyMenu(bar, 302, 0x0004, 1, 0); }).message, kW16MenuBitmapText);
}

TEST_F(W16Menus, SystemMenuByWindowState) {
  struct Case {
    const char* what;
    uint32_t style;
    int32_t dialog_frame;
    std::vector<std::string> rows;  // "text/grayed", "-" for a separator
  };
  const Case cases[] = {
      {"normal overlapped", kWsOverlappedWindow, 0,
       {"&Restore/1", "&Move/0", "&Size/0", "Mi&nimize/0", "Ma&ximize/0", "-", "&Close\tAlt+F4/0", "-",
        "S&witch To...\tCtrl+Esc/0"}},
      {"maximised", kWsOverlappedWindow | kWsMaximize, 0,
       {"&Restore/0", "&Move/1", "&Size/1", "Mi&nimize/0", "Ma&ximize/1", "-", "&Close\tAlt+F4/0", "-",
        "S&witch To...\tCtrl+Esc/0"}},
      {"minimised, no boxes", kWsCaption | kWsSysMenu | kWsMinimize, 0,
       {"&Restore/0", "&Move/0", "&Size/1", "Mi&nimize/1", "Ma&ximize/1", "-", "&Close\tAlt+F4/0", "-",
        "S&witch To...\tCtrl+Esc/0"}},
      {"dialog frame", kWsDlgFrame | kWsSysMenu, 1, {"&Move/0", "&Close\tAlt+F4/0"}},
      {"dialog frame with a minimise box", kWsDlgFrame | kWsSysMenu | kWsMinimizeBox, 1,
       {"&Restore/1", "&Move/0", "&Size/1", "Mi&nimize/0", "Ma&ximize/1", "-", "&Close\tAlt+F4/0", "-",
        "S&witch To...\tCtrl+Esc/0"}},
  };
  uint16_t first = 0;
  for (const Case& c : cases) {
    const uint16_t menu = w16_system_menu(c.style, c.dialog_frame);
    if (first == 0) first = menu;
    EXPECT_EQ(menu, first) << "one record serves every window";
    std::vector<std::string> rows;
    for (int32_t i = 0; i < w16_menu_item_count(menu); ++i) {
      const int32_t flags = w16_menu_item_flags(menu, i, kW16MfByPosition);
      rows.push_back((flags & kW16MfSeparator) != 0
                         ? "-"
                         : std::string(w16_menu_item_text_at(menu, i, kW16MfByPosition)) + "/" +
                               std::to_string(flags & kW16MfGrayed));
    }
    EXPECT_EQ(rows, c.rows) << c.what;
  }
}
