// The synthetic edition as the game's shell reads it: qor.exe loaded as the program, its shell
// texts and window-class names at their globals, its menu with the command groups the shell
// enables and grays together, its accelerators, icon and cursors, and qorfonts.fon with the game's
// faces in file order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_globals.h"
#include "machine/vm.h"
#include "machine/vm_memory.h"
#include "support/edition_windows.h"
#include "support/edition_writer.h"
#include "support/game_rules.h"
#include "support/host_double.h"
#include "w16/gdi/w16_font.h"
#include "w16/kernel/w16_ne.h"
#include "w16/user/w16_cursor.h"
#include "w16/user/w16_menu.h"
#include "w16/user/w16_window.h"

namespace {

class GameEditionShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vm_reset();
    exe_ = edition_windows_exe();
    ASSERT_EQ(ne_load(&module_, exe_.data(), static_cast<uint32_t>(exe_.size())), 0);
    ASSERT_EQ(ne_define_segments(&module_), 0);
  }
  void TearDown() override { vm_reset(); }

  std::string text_at(FarPtr at) {
    std::string s;
    for (uint8_t c; (c = vm_read8(at)) != 0 && s.size() < 256; at = vm_far_add(at, 1)) s += static_cast<char>(c);
    return s;
  }
  const uint8_t* resource(uint16_t type, uint16_t id, uint32_t* length) {
    const NeResource* r = ne_find_resource(&module_, type, id);
    if (r == nullptr) return nullptr;
    *length = r->length;
    return ne_resource_data(&module_, r);
  }

  HostDouble host_;
  std::vector<uint8_t> exe_;
  NeModule module_{};
};

TEST_F(GameEditionShellTest, TheClassNamesAreTheOnesTheWindowManagerKnows) {
  // The main class through its far pointer, which must lead into the loaded data segment.
  EXPECT_EQ(text_at(gg_read32(gg::g_lpszMainWndClass)), "QOR");
  EXPECT_EQ(text_at(gg::g_strWdwSmMapClass.base()), "WdwSmMap");
  EXPECT_EQ(text_at(gg::g_strWdwStatusClass.base()), "WdwStatus");
  EXPECT_EQ(text_at(gg::g_strQorDialogClass.base()), "QORDIALOG");
  // Start-up publishes the two texts only when each ends inside its reader's bound.
  EXPECT_LT(text_at(gg::g_strAlreadyRunning.base()).size(), 64u);
  EXPECT_LT(text_at(gg::g_strAlreadyRunningCaption.base()).size(), 32u);
}

TEST_F(GameEditionShellTest, TheMenuHoldsEachCommandGroupWholeUnderItsOwnPopup) {
  w16_register_standard_classes();
  w16_menu_reset();
  uint16_t bar = 0;
  w16_load_menu(0, kEditionMenuId, &bar);
  ASSERT_NE(bar, 0u);
  const W16Menu* menu = w16_menu_record(bar);
  ASSERT_EQ(menu->count, 8);
  // The commands of groups 101, 201, ... 801: the ranges EnableMenuGroup walks, and the orders
  // menu's last two items past its range of the third.
  constexpr uint16_t kLast[8] = {115, 208, 318, 406, 506, 606, 709, 803};
  for (int32_t g = 0; g < 8; ++g) {
    const uint16_t first = static_cast<uint16_t>(100 * (g + 1) + 1);
    SCOPED_TRACE(first);
    EXPECT_STREQ(menu->items[g].text, kEditionMenuGroups[static_cast<size_t>(g)].title);
    const W16Menu* popup = w16_menu_record(menu->items[g].id);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->count, kLast[g] - first + 1);
    for (int32_t i = 0; i < popup->count; ++i) EXPECT_EQ(popup->items[i].id, first + i);
  }
  EXPECT_STREQ(w16_menu_record(menu->items[0].id)->items[14].text, "E&xit\tCtrl+Q");
  w16_menu_destroy(bar);
}

TEST_F(GameEditionShellTest, TheAcceleratorsIconAndTwentyCursorsAreResources) {
  uint32_t length = 0;
  const uint8_t* table = resource(9, kEditionAcceleratorsId, &length);
  ASSERT_NE(table, nullptr);
  uint32_t entries = 1;
  while (entries * 5 <= length && (table[5 * (entries - 1)] & 0x80) == 0) ++entries;
  EXPECT_EQ(entries, edition_accelerators().size()) << "the end mark";
  // Loaded as the shell loads them: each picture is one the window manager reads.
  w16_cursor_reset();
  const uint16_t icon = LoadIcon(1, kEditionIconId);
  ASSERT_NE(icon, 0u);
  std::vector<uint32_t> colours(64 * 64);
  std::vector<uint8_t> mask(64 * 64);
  int32_t width = 0, height = 0;
  EXPECT_EQ(w16_icon_image(icon, colours.data(), mask.data(), &width, &height), 1);
  EXPECT_EQ(width, 32);
  std::vector<uint16_t> cursors;
  for (uint16_t id = 128; id <= 148; ++id) cursors.push_back(LoadCursor(1, id));
  for (size_t i = 0; i + 1 < cursors.size(); ++i) EXPECT_NE(cursors[i], 0u) << 128 + i;
  EXPECT_EQ(cursors.back(), 0u) << "no cursor 148";
  w16_cursor_reset();
}

TEST_F(GameEditionShellTest, TheFontFileHoldsTheGamesFacesInOrder) {
  const std::vector<uint8_t> fon = edition_windows().at(text_at(gg::g_strFontFileName.base()));
  w16_font_start();
  const int32_t before = w16_font_count();
  ASSERT_EQ(w16_add_ne_fonts(fon.data(), static_cast<uint32_t>(fon.size()), 0), 21);
  const std::string prefix = text_at(gg::g_strQorFontPrefix.base());
  int16_t last_body_height = 0;
  for (int32_t i = 0; i < 21; ++i) {
    const W16Font* f = w16_font_record(before + i);
    ASSERT_NE(f, nullptr);
    const std::string face = f->face;
    SCOPED_TRACE(face);
    EXPECT_EQ(face.substr(0, 3), prefix);
    EXPECT_EQ(face.substr(3, 4), i < 14 ? "Show" : "Text");
    for (int32_t j = 0; j < i; ++j) EXPECT_NE(face, w16_font_record(before + j)->face);
    if (i >= 14) {
      EXPECT_GT(f->pixel_height, last_body_height);
      last_body_height = f->pixel_height;
    }
  }
  w16_font_start();
}

}  // namespace
