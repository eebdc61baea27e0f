// The synthetic edition as the game's shell reads it: qor.exe loaded as the program, its shell
// texts and window-class names at their globals, its menu with the command groups the shell
// enables and grays together, its accelerators, icon and cursors, and qorfonts.fon with the game's
// faces in file order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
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


// A glyph of a loaded font as rows of '#' (ink) and '.' (paper), read back from the font's image.
std::vector<std::string> edition_shell_glyph_rows(const W16Font* f, char c) {
  const W16Glyph g = w16_glyph_entry(f, w16_map_char(f, static_cast<uint8_t>(c)));
  std::vector<std::string> rows(static_cast<size_t>(f->pixel_height), std::string(static_cast<size_t>(g.width), '.'));
  for (int32_t y = 0; y < f->pixel_height; ++y)
    for (int32_t x = 0; x < g.width; ++x) {
      const uint8_t bits = f->data[g.offset + static_cast<uint32_t>((x / 8) * f->pixel_height + y)];
      if ((bits & (0x80 >> (x % 8))) != 0) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
    }
  return rows;
}

TEST_F(GameEditionShellTest, EveryFaceDrawsThePrintableCharactersApartOnItsBaseline) {
  const std::vector<uint8_t> fon = edition_windows().at(text_at(gg::g_strFontFileName.base()));
  w16_font_start();
  const int32_t before = w16_font_count();
  ASSERT_EQ(w16_add_ne_fonts(fon.data(), static_cast<uint32_t>(fon.size()), 0), 21);
  const std::vector<EditionFontFace> faces = edition_font_faces();
  ASSERT_EQ(faces.size(), 21u);
  for (int32_t i = 0; i < 21; ++i) {
    const W16Font* f = w16_font_record(before + i);
    ASSERT_NE(f, nullptr);
    SCOPED_TRACE(f->face);
    const int16_t height = faces[static_cast<size_t>(i)].pixel_height;
    EXPECT_EQ(f->pixel_height, height);
    EXPECT_EQ(f->ascent, height - height / 4);
    std::set<std::vector<std::string>> seen;
    int32_t widest = 0;
    size_t first_gap = 0;
    for (int c = 32; c <= 126; ++c) {
      const std::vector<std::string> rows = edition_shell_glyph_rows(f, static_cast<char>(c));
      const std::string ch(1, static_cast<char>(c));
      EXPECT_TRUE(seen.insert(rows).second) << "'" << ch << "' looks like another character";
      int32_t top = -1, bottom = -1;
      for (int32_t y = 0; y < f->pixel_height; ++y)
        if (rows[static_cast<size_t>(y)].find('#') != std::string::npos) {
          if (top < 0) top = y;
          bottom = y;
        }
      EXPECT_EQ(top < 0, c == ' ') << "'" << ch << "'";
      // As wide as its ink and the same blank gap after it in every character, so that words keep
      // their letters close.
      if (c != ' ') {
        const auto column_inked = [&rows](size_t x) {
          return std::any_of(rows.begin(), rows.end(), [x](const std::string& row) { return row[x] == '#'; });
        };
        size_t gap = 0;
        while (gap < rows[0].size() && !column_inked(rows[0].size() - 1 - gap)) ++gap;
        if (c == '!') first_gap = gap;
        EXPECT_TRUE(column_inked(0)) << "'" << ch << "'";
        EXPECT_EQ(gap, first_gap) << "'" << ch << "'";
      }
      // Capitals and digits stand on the baseline; the letters with tails hang below it.
      if (std::isupper(c) || std::isdigit(c)) {
        EXPECT_EQ(bottom, f->ascent - 1) << "'" << ch << "'";
      }
      if (std::string("gjpqy").find(static_cast<char>(c)) != std::string::npos) {
        EXPECT_GE(bottom, f->ascent) << "'" << ch << "'";
      }
      widest = std::max<int32_t>(widest, static_cast<int32_t>(rows[0].size()));
    }
    EXPECT_EQ(f->maximum_width, widest);
    EXPECT_GE(first_gap, 1u);
    EXPECT_LT(edition_shell_glyph_rows(f, 'i')[0].size(), edition_shell_glyph_rows(f, 'M')[0].size()) << "proportional";
  }
  // The dialogs' 10-pixel face draws the letters as designed, two rows of leading above the
  // capitals; the 16-pixel face at twice that, its tails down to its last row, two bitmap strips wide.
  const std::vector<std::string> a10 = {"......", "......", ".###..", "#...#.", "#...#.",
                                        "#####.", "#...#.", "#...#.", "......", "......"};
  EXPECT_EQ(edition_shell_glyph_rows(w16_font_record(before + 16), 'A'), a10);
  const std::vector<std::string> g16 = {
      "............", "............", "............", "............", "..########..", "..########..",
      "##......##..", "##......##..", "##......##..", "##......##..", "..########..", "..########..",
      "........##..", "........##..", "..######....", "..######...."};
  EXPECT_EQ(edition_shell_glyph_rows(w16_font_record(before + 19), 'g'), g16);
  w16_font_start();
}

}  // namespace
