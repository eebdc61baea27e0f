// The menu bar's contents: titles by x, drop-downs by command, each drop-down built from the
// synthetic edition's menu tables, the Orders drop-down by unit and square, the game facts read
// from a sketch of the game's memory, and the bar's surface against a golden.
#include "dos/core/draw/dos_menu_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dos/menus/dos_menu_record.h"
#include "dos_draw_fixture.h"
#include "dos_golden.h"

namespace {

class DosMenuBar : public DosDrawTest {
 protected:
  DosDrawEngine vga{0};
};

std::vector<int16_t> dos_bar_ids(const DosMenuRecord& r) { return std::vector<int16_t>(r.ids, r.ids + r.item_count); }

TEST_F(DosMenuBar, TitlesAndCommands) {
  struct Case {
    int32_t x, title;
  };
  for (const Case& c : {Case{-3, 0}, Case{59, 0}, Case{60, 1}, Case{119, 1}, Case{120, 2}, Case{183, 2}, Case{184, 3},
                        Case{239, 3}, Case{240, 4}, Case{1000, 4}})
    EXPECT_EQ(dos_menu_title_at(c.x), c.title) << c.x;
  EXPECT_EQ(dos_menu_of_command(105), 5);
  EXPECT_EQ(dos_menu_of_command(106), 0);
  EXPECT_EQ(dos_menu_of_command(250), -1);
  EXPECT_EQ(dos_menu_of_command(318), 1);
  EXPECT_EQ(dos_menu_of_command(606), 4);
  EXPECT_EQ(dos_menu_of_command(-101), -1);
}

TEST_F(DosMenuBar, GameDropDownDisablesItsFifthItemOnTurnZero) {
  DosMenuInfo info{};
  info.first_turn = 1;
  DosMenuRecord record{};
  EXPECT_EQ(dos_build_dropdown(vga, 0, &info, &record), 9);
  EXPECT_EQ(record.x, 16);
  EXPECT_EQ(record.y, 8);
  EXPECT_EQ(record.disabled_mask, 0x10u);
  EXPECT_STREQ(dos_menu_item_text(&record, 4), " Save");
  EXPECT_STREQ(dos_menu_item_text(&record, 6), " ");  // the empty line is an item
  EXPECT_EQ(dos_bar_ids(record),
            (std::vector<int16_t>{102, 103, 104, static_cast<int16_t>(0x8069), 101, 113, 0, 114, 115}));
  info.first_turn = 0;
  info.replay_ready = 1;
  DosMenuRecord later{};
  EXPECT_EQ(dos_build_dropdown(vga, 0, &info, &later), 10);
  EXPECT_EQ(later.disabled_mask, 0u);
  EXPECT_STREQ(dos_menu_item_text(&later, 9), " Replay");
  EXPECT_EQ(later.ids[9], 0);
}

TEST_F(DosMenuBar, OtherDropDowns) {
  DosMenuInfo info{};
  info.options_checked = 0xA5;
  DosMenuRecord options{};
  EXPECT_EQ(dos_build_dropdown(vga, 5, &info, &options), 8);
  EXPECT_EQ(options.line_count, 1);
  EXPECT_STREQ(options.lines[0], "Options");
  EXPECT_EQ(options.checked_mask, 0xA5u);
  EXPECT_EQ(options.y, 16);
  EXPECT_EQ(dos_bar_ids(options), (std::vector<int16_t>{105, 106, 107, 108, 109, 110, 111, 112}));
  DosMenuRecord world{};
  EXPECT_EQ(dos_build_dropdown(vga, 3, &info, &world), 6);
  EXPECT_EQ(world.disabled_mask, 0x20u);
  EXPECT_EQ(world.ids[5], 506);
  info.spaceships = 1;
  DosMenuRecord ships{};
  dos_build_dropdown(vga, 3, &info, &ships);
  EXPECT_EQ(ships.disabled_mask, 0u);
  DosMenuRecord none{};
  EXPECT_EQ(dos_build_dropdown(vga, 6, &info, &none), -1);
  EXPECT_EQ(dos_build_dropdown(vga, 1, &info, &none), 0);  // no unit: no Orders
  EXPECT_EQ(none.x, 72);
}

// The Orders drop-down as the list of its items' command ids.
std::vector<int16_t> dos_bar_orders(DosEngine* engine, const DosMenuInfo& info, uint32_t* disabled = nullptr) {
  DosMenuRecord record{};
  DosMenuInfo with = info;
  with.has_unit = 1;
  EXPECT_GE(dos_build_dropdown(engine, 1, &with, &record), 0);
  if (disabled) *disabled = record.disabled_mask;
  return dos_bar_ids(record);
}

TEST_F(DosMenuBar, OrdersBySquareAndUnit) {
  DosMenuInfo settler{};
  settler.rule_i = 3;
  settler.rule_m = -2;
  settler.knows_45 = 1;
  EXPECT_EQ(dos_bar_orders(vga, settler), (std::vector<int16_t>{301, 302, 303, 304, 305, 307, 308, 309, 310, 0, 318}));
  DosMenuRecord record{};
  DosMenuInfo with = settler;
  with.has_unit = 1;
  dos_build_dropdown(vga, 1, &with, &record);
  EXPECT_STREQ(dos_menu_item_text(&record, 3), " Change to Lake");  // map colour 3 names terrain 8
  EXPECT_STREQ(dos_menu_item_text(&record, 4), " Mine");

  DosMenuInfo roads = settler;  // road and rail built, no advance 49: no "r"
  roads.improvements = 0x08 | 0x10;
  const std::vector<int16_t> no_r = dos_bar_orders(vga, roads);
  EXPECT_EQ(std::count(no_r.begin(), no_r.end(), 303), 0);
  EXPECT_EQ(no_r.back(), 318);
  roads.improvements = 0x08;  // a road: "r" builds the rail only with advance 49
  const std::vector<int16_t> road = dos_bar_orders(vga, roads);
  EXPECT_EQ(std::count(road.begin(), road.end(), 303), 0);
  roads.knows_49 = 1;
  const std::vector<int16_t> rail = dos_bar_orders(vga, roads);
  EXPECT_EQ(std::count(rail.begin(), rail.end(), 303), 1);
  EXPECT_EQ(std::count(rail.begin(), rail.end(), 311), 1);  // an improvement to pillage

  DosMenuInfo bare = settler;  // terrain without an "i" rule
  bare.rule_i = -1;
  const std::vector<int16_t> no_i = dos_bar_orders(vga, bare);
  EXPECT_EQ(std::count(no_i.begin(), no_i.end(), 304), 0);

  DosMenuInfo ask = settler;  // rule -2: the item waits for the game's own item
  ask.rule_i = -2;
  uint32_t disabled = 0;
  dos_bar_orders(vga, ask, &disabled);
  EXPECT_EQ(disabled, 0x8u);
  ask.item_i_allowed = 1;
  ask.knows_45 = 0;
  dos_bar_orders(vga, ask, &disabled);
  EXPECT_EQ(disabled, 0x20u);  // the fort item instead

  DosMenuInfo ship{};
  ship.unit_type = 20;
  ship.unit_domain = 2;
  EXPECT_EQ(dos_bar_orders(vga, ship), (std::vector<int16_t>{301, 308, 309, 310, 0, 318}));
  ship.unit_next = 4;
  ship.unit_role = 5;
  EXPECT_EQ(dos_bar_orders(vga, ship), (std::vector<int16_t>{301, 308, 309, 310, 313, 0, 318}));
}

// A sketch of the game's memory: bytes by far address, everything else unreadable.
std::map<uint32_t, uint8_t> g_dos_bar_memory;
uint32_t dos_bar_read(uint32_t address, void* buffer, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t at = (address & 0xFFFF0000u) | ((address + i) & 0xFFFFu);
    auto found = g_dos_bar_memory.find(at);
    if (found == g_dos_bar_memory.end()) return i;
    static_cast<uint8_t*>(buffer)[i] = found->second;
  }
  return n;
}
void dos_bar_poke(uint32_t address, const std::vector<uint8_t>& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i)
    g_dos_bar_memory[(address & 0xFFFF0000u) | ((address + i) & 0xFFFFu)] = bytes[i];
}
void dos_bar_poke16(uint32_t address, uint16_t v) {
  dos_bar_poke(address, {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
}

// Nation 2's unit 5, a settler at (12, 20) on map colour 3 (terrain 4), road on the square.
void dos_bar_world() {
  g_dos_bar_memory.clear();
  dos_bar_poke16(0x12D842FE, 7);       // turn
  dos_bar_poke16(0x12D000B6, 0x0300);  // replay ready, a spaceship
  dos_bar_poke16(0x14202E9A, 0);       // orders not grayed
  dos_bar_poke(0x142062FC + 2 * 1536 + 5 * 12, {0, 12, 20, 0, 0, 0, 0, 0, 0, 0, 9, 0});
  std::vector<uint8_t> type(22, 0);
  type[2] = 0;
  type[18] = 5;
  dos_bar_poke(0x14201A38, type);
  dos_bar_poke(0x1420B394, {0x00, 0x00, 0x00, 0x30});  // the map buffer at 3000:0000
  dos_bar_poke(0x30000000 + 320 * 20 + 12, {3});
  dos_bar_poke(0x30000000 + 32000 + 320 * 20 + 12, {0x08});
  dos_bar_poke(0x30000000 + 48000 + 320 * 20 + 12, {0x4});
  dos_bar_poke16(0x12D80000 + 2 * 3, 4);
  dos_bar_poke16(0x12D83F0E + 20 + 2 * 3, 1u << (49 & 15));  // advance 49
  dos_bar_poke16(0x12D83F0E + 20 + 2 * 2, 0);                // not 45
  dos_bar_poke(0x12B80000 + 12 * 4, {0xFE, 0xFF, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0});
}

TEST_F(DosMenuBar, ReadUnitInfoFromTheGamesMemory) {
  dos_bar_world();
  DosMenuInfo info{};
  EXPECT_EQ(dos_read_unit_info(&info, dos_bar_read, 2, 5), 1);
  EXPECT_EQ(info.has_unit, 1);
  EXPECT_EQ(info.first_turn, 0);
  EXPECT_EQ(info.replay_ready, 1);
  EXPECT_EQ(info.spaceships, 1);
  EXPECT_EQ(info.improvements, 0x48);
  EXPECT_EQ(info.unit_role, 5);
  EXPECT_EQ(info.unit_next, 9);
  EXPECT_EQ(info.knows_49, 1);
  EXPECT_EQ(info.knows_45, 0);
  EXPECT_EQ(info.rule_i, -2);
  EXPECT_EQ(info.rule_m, 6);

  dos_bar_poke16(0x14202E9A, 1);  // the game grays its Orders menu: no unit, no items
  EXPECT_EQ(dos_read_unit_info(&info, dos_bar_read, 2, 5), 1);
  EXPECT_EQ(info.has_unit, 0);
  EXPECT_EQ(info.rule_i, -1);
  DosMenuRecord record{};
  EXPECT_EQ(dos_build_dropdown(vga, 1, &info, &record), 0);

  dos_bar_poke16(0x14202E9A, 0);
  g_dos_bar_memory.erase(0x12B80000 + 12 * 4 + 4);  // a short read keeps what was read
  EXPECT_EQ(dos_read_unit_info(&info, dos_bar_read, 2, 5), 0);
  EXPECT_EQ(info.has_unit, 0);
  EXPECT_EQ(info.knows_49, 1);
  EXPECT_EQ(dos_read_unit_info(&info, dos_bar_read, 8, 5), 1);  // no such nation: no unit
  EXPECT_EQ(info.has_unit, 0);
  EXPECT_EQ(dos_read_unit_info(&info, nullptr, 2, 5), 0);
}

TEST_F(DosMenuBar, TextBuilderRefusesARowThatDoesNotFit) {
  DosTextBuilder builder{};
  dos_text_builder_clear(&builder);
  for (int32_t i = 0; i < 40; ++i) dos_text_builder_append(&builder, 45, 0);  // 45 bytes a time
  EXPECT_EQ(builder.ok, 0);
  EXPECT_EQ(builder.length, 45u * 11);
  EXPECT_EQ(std::strlen(builder.text), builder.length);
  dos_text_builder_clear(&builder);
  dos_text_builder_append(&builder, 50, 19);  // no such row
  EXPECT_EQ(builder.ok, 0);
  dos_text_builder_clear(&builder);
  dos_text_builder_append_terrain(&builder, 0);
  dos_text_builder_append_terrain(&builder, 15);  // no name for this colour
  dos_text_builder_append_terrain(&builder, -1);
  EXPECT_STREQ(builder.text, "Moor");
  EXPECT_EQ(builder.ok, 1);
}

TEST_F(DosMenuBar, BarSurfaceGolden) {
  DosTestSurface bar(1, 1);
  EXPECT_EQ(dos_bar_surface_prepare(vga, bar, 0, 480), -1);
  ASSERT_EQ(dos_bar_surface_prepare(vga, bar, 639, 21), 0);
  EXPECT_EQ(bar->width, 320);
  EXPECT_EQ(bar->height, 11);
  EXPECT_EQ(bar->screen_colours, 1);
  EXPECT_EQ(bar->dirty.x1, 320);
  const std::vector<uint32_t> picture = dos_draw_test_picture(bar);
  dos_expect_golden(picture.data(), 320, 11, "menu_bar.png");
}

}  // namespace
