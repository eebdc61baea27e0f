// The letters that choose a DOS menu or a command through the core's menu bar: the title's own
// letter, the popups on the way, and what a shared or grayed letter does to the path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/menus/dos_bar.h"
#include "dos/menus/dos_routing_answers.h"
#include "dos_engine_fixture.h"
#include "support/ne_writer.h"
#include "w16/user/w16_frame_paint.h"
#include "w16/user/w16_menu.h"
#include "w16/user/w16_user_fixture.h"

namespace {

class DosBarKeys : public W16UserTest {
 protected:
  // The menu is laid out for the clashes: World and Window share w, Fortify and Fight share f,
  // Music is grayed, and Help is a command standing directly on the bar.
  uint16_t main_window() {
    const std::vector<uint8_t> bytes = ne_menu_resource({
        {kW16MfPopup, 0, "&Game",
         {{0, 101, "&Save"},
          {kW16MfPopup, 0, "&Options", {{0, 110, "&Sound"}, {kW16MfGrayed, 111, "&Music"}}},
          {kW16MfSeparator, 0, ""},
          {0, 102, "&Quit"}}},
        {kW16MfPopup, 0, "&Orders", {{0, 301, "&Fortify"}, {0, 302, "&Fight"}}},
        {kW16MfPopup, 0, "&World", {{0, 401, "&Map"}}},
        {kW16MfPopup, 0, "&Window", {{0, 501, "&Close"}}},
        {0, 120, "&Help"},
    });
    bar = w16_menu_parse(bytes.data(), static_cast<uint32_t>(bytes.size()), 4);
    EXPECT_NE(bar, 0);
    return create("STATIC", "Main", 0x00CF0000 | kWsVisible, 0, 0, 640, 480, 0, bar);
  }
  // An error and an empty answer both come back as "". The capacity must not exceed the 8 bytes of
  // out.
  std::string letters(int32_t what, int32_t capacity = 4) {
    uint8_t out[8] = {};
    const int32_t n = dos_preskin_accelerators(engine, what, out, capacity);
    return std::string(reinterpret_cast<const char*>(out), static_cast<size_t>(n < 0 ? 0 : n));
  }
  DosTestEngine engine{0};
  uint16_t bar = 0;
};

TEST_F(DosBarKeys, TheLettersReachADosMenuOrACommandUnlessOneIsSharedOrGrayed) {
  EXPECT_EQ(letters(1), "") << "no window with a menu";
  EXPECT_EQ(dos_preskin_main_window(), 0);
  // Made before the main window, so the search has to pass over a visible window that has no menu.
  create("STATIC", "", kWsPopup | kWsVisible, 0, 0, 100, 100);  // shown, but without a menu
  const uint16_t window = main_window();
  ASSERT_NE(window, 0);
  EXPECT_EQ(dos_preskin_main_window(), window);
  struct Case {
    int32_t what, capacity;
    const char* want;
  };
  // Small numbers name a DOS menu, the large ones a command. Command 110 needs g, o and s for
  // Game, Options and Sound: three bytes just hold them, and two give nothing at all, never a part
  // of the path.
  const Case cases[] = {{1, 4, "g"},   {3, 4, "o"},   {4, 4, "w"}, {5, 4, ""} /* Window shares World's w */,
                        {2, 4, ""},    {110, 4, "gos"}, {110, 3, "gos"}, {110, 2, ""} /* no room */,
                        {111, 4, ""} /* grayed */,      {102, 4, "gq"},  {301, 4, ""} /* Fortify, Fight */,
                        {401, 4, "wm"}, {501, 4, ""},   {120, 4, ""} /* not in a popup */, {101, 0, ""}};
  for (const Case& c : cases) EXPECT_EQ(letters(c.what, c.capacity), c.want) << c.what << " " << c.capacity;
}

TEST_F(DosBarKeys, APopupsFirstCommandSkipsSeparatorsAndPopups) {
  ASSERT_NE(main_window(), 0);
  uint16_t flags = 0, game = 0, options = 0;
  char text[16];
  ASSERT_EQ(w16_menu_item_info(bar, 0, &flags, &game, text, sizeof text), 1);
  // The second item of Game is its Options popup; both handles are needed below.
  ASSERT_EQ(w16_menu_item_info(game, 1, &flags, &options, text, sizeof text), 1);
  EXPECT_EQ(dos_menu_first_command(game), 101);
  EXPECT_EQ(dos_menu_first_command(options), 110);
  EXPECT_EQ(dos_menu_first_command(0), 0);
  // The letter is checked against the item's neighbours in the same menu: World at position 2
  // meets Window at 3.
  EXPECT_EQ(dos_menu_letter_unique(bar, 2, 'w'), 0);
  EXPECT_EQ(dos_menu_letter_unique(bar, 0, 'g'), 1);
  char path[4] = {};
  // The last argument is the nesting level. At 5 the search gives up before looking, while from 1
  // it writes the two letters from Game down.
  EXPECT_EQ(dos_menu_key_path(game, 110, path, 0, 4, 5), 0) << "too deep";
  EXPECT_EQ(dos_menu_key_path(game, 110, path, 0, 4, 1), 2);
  EXPECT_EQ(std::string(path, 2), "os");
}

}  // namespace
