// The Custom graphics card: what its slots show with and without this run's pack, its commands,
// and the next-style command the host offers it first.
#include <gtest/gtest.h>

#include "startup_mods_fixture.h"

namespace {

class CustomCardTest : public ModTest {
 protected:
  // Mod-a.zip (classic, Windows files) and Qor-Modern.zip (a pack), both in GameData.
  void two_entries() {
    add_mod(at_program(u"GameData\\Mod-a.zip"), {"qordata1.rsc"});
    add_mod(at_program(u"GameData\\Qor-Modern.zip"), {"manifest.json", "a.png"}, 2);
    list("GameData\\Mod-a.zip", {"qordata1.rsc"});
    list("GameData\\Qor-Modern.zip", {"manifest.json", "a.png"}, 2);
  }
  // Mod-a.zip merged at start, as the start-up step leaves it.
  void merge_classic(uint32_t kinds = 1) {
    ModSet set;
    fake_mod_set(&set, {"qordata1.rsc"});
    options_routines.mod_set_current(&set);
    mod_selection.mod_merged = 1;
    mod_selection.merged_kinds = kinds;
    startup_u16_copy(mod_selection.merged_mod_path, 260, at_program(u"GameData\\Mod-a.zip").c_str());
  }
  void this_runs_pack(bool usable = true) {
    startup_u16_copy(mod_selection.run_pack, 260, u"C:\\packs\\run.zip");
    mod_selection.compose_ready = 1;
    mod_selection.run_pack_refused = usable ? 0 : 1;
    mod_selection.pack_state = usable ? 1 : 0;
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (int32_t i = 0; i < startup_mod_count(); ++i) out.push_back(utf8_of(startup_mod_name(i)));
    return out;
  }
};

TEST_F(CustomCardTest, TheListWithAndWithoutThisRunsPack) {
  two_entries();
  EXPECT_EQ(names(), (std::vector<std::string>{"Mod-a.zip", "Qor-Modern.zip"}));
  EXPECT_EQ(utf8_of(startup_mod_name(2)), "");
  EXPECT_EQ(utf8_of(startup_mod_name(-1)), "");
  EXPECT_EQ(startup_mod_selected(), -1);
  EXPECT_EQ(startup_pack_state(), 0);
  mod_selection.mods.selected = 1;
  EXPECT_EQ(startup_mod_selected(), 1);

  // Two entries and this run's pack make three; card indices move up by one.
  this_runs_pack();
  EXPECT_EQ(names(), (std::vector<std::string>{"Modern (this run's pack)", "Mod-a.zip", "Qor-Modern.zip"}));
  EXPECT_EQ(startup_mod_selected(), 2);
  mod_selection.mods.selected = -1;
  EXPECT_EQ(startup_mod_selected(), 0);  // the pack entry stands for no selection
}

TEST_F(CustomCardTest, StateBits) {
  two_entries();
  this_runs_pack();
  merge_classic();
  // The pack entry: 16 this run's pack, 8 in force, 4 a Modern pack; refused it loses 8.
  EXPECT_EQ(startup_mod_entry_state(0), 28);
  EXPECT_EQ(startup_pack_state(), 1);
  // The list: kinds plus 8 in force (the classic mod merged at start, the pack with a compositor).
  EXPECT_EQ(startup_mod_entry_state(1), 1 + 8);
  EXPECT_EQ(startup_mod_entry_state(2), 4 + 8);
  EXPECT_EQ(startup_mod_entry_state(3), 0);
  EXPECT_EQ(startup_custom_state(), 16);  // nothing selected; a Windows mod merged
  mod_selection.custom_on = 1;
  mod_selection.mods.selected = 0;
  EXPECT_EQ(startup_custom_state(), 1 + 2 + 16);

  mod_selection.run_pack_refused = 1;
  EXPECT_EQ(startup_mod_entry_state(0), 20);
  EXPECT_EQ(startup_pack_state(), 8);
  mod_selection.compose_ready = 0;  // a pack entry needs the compositor prepared at start
  EXPECT_EQ(startup_mod_entry_state(2), 4);
  mod_selection.mods.selected = 1;
  EXPECT_EQ(startup_custom_state(), 1 + 4 + 16);
  std::snprintf(mod_selection.refused_entry, sizeof mod_selection.refused_entry, "GameData\\Qor-Modern.zip");
  EXPECT_EQ(startup_custom_state(), 1 + 8 + 16);
  mod_selection.merged_kinds = 2;
  EXPECT_EQ(startup_custom_state(), 1 + 8 + 32);
  options_routines.mod_set_current(nullptr);  // merged, but no set current any more
  EXPECT_EQ(startup_custom_state(), 1 + 8);
  EXPECT_EQ(startup_mod_entry_state(1), 1);
}

TEST_F(CustomCardTest, CardIndexZeroDeselectsAndLeavesForThisRunsPack) {
  two_entries();
  this_runs_pack();
  mod_selection.mods.selected = 1;  // Mod-a.zip
  mod_selection.custom_on = 1;
  EXPECT_EQ(startup_mod_command(2, 0, nullptr), 1);
  EXPECT_EQ(mod_selection.mods.selected, -1);
  EXPECT_EQ(world.list_writes, 1);
  EXPECT_EQ(mod_selection.custom_on, 0);
  EXPECT_EQ(world.styles, std::vector<int32_t>{5});
  EXPECT_EQ(startup_mod_selected(), 0);
  // With nothing selected the pack entry cannot be chosen again, and out of range is refused.
  EXPECT_EQ(startup_mod_command(2, 0, nullptr), 0);
  EXPECT_EQ(startup_mod_command(2, 3, nullptr), 0);
  EXPECT_EQ(world.list_writes, 1);
}

TEST_F(CustomCardTest, Commands) {
  struct Case {
    const char* name;
    int32_t command, card_index;
    bool run_pack, custom_on, merged, fail_write;
    int32_t selected;  // mods index before
    int32_t result;
    int32_t custom_after, selected_after, count_after;
    std::vector<int32_t> styles;
    const char* box;  // "" none
  };
  const Case cases[] = {
      {"add, cancelled", 0, 0, false, false, false, false, -1, -1, 0, -1, 2, {}, ""},
      {"remove the selected classic entry under Custom", 1, 0, false, true, true, false, 0, 1, 0, -1, 1, {0}, ""},
      {"remove another entry", 1, 1, false, true, true, false, 0, 1, 1, 0, 1, {}, ""},
      {"remove the selected entry beside this run's pack", 1, 1, true, true, true, false, 0, 1, 0, -1, 1, {5}, ""},
      {"remove: the pack entry is no list entry", 1, 0, true, true, true, false, 0, 0, 1, 0, 2, {}, ""},
      {"remove: past the list", 1, 2, false, false, false, false, -1, 0, 0, -1, 2, {}, ""},
      {"remove: the list cannot be saved", 1, 0, false, true, true, true, 0, 0, 1, 0, 2, {},
       "The list of graphics mods could not be saved."},
      {"select: the list cannot be saved", 2, 1, false, false, false, true, -1, 0, 0, -1, 2, {},
       "The list of graphics mods could not be saved."},
      {"select under Custom applies it", 2, 0, false, true, true, false, 1, 1, 1, 0, 2, {0}, ""},
      {"use now: nothing selected", 3, 0, false, false, false, false, -1, 0, 0, -1, 2, {}, ""},
      {"use now: the merged classic mod", 3, 0, false, false, true, false, 0, 1, 1, 0, 2, {0}, ""},
      {"use now: nothing selected beside this run's pack", 3, 0, true, true, false, false, -1, 1, 0, -1, 2, {5}, ""},
      {"leave Custom when it is off", 4, 0, false, false, false, false, 0, 0, 0, 0, 2, {}, ""},
      {"leave Custom", 4, 0, false, true, true, false, 0, 1, 0, 0, 2, {}, ""},
      {"no such command", 7, 0, false, true, true, false, 0, 0, 1, 0, 2, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    two_entries();
    if (c.run_pack) this_runs_pack();
    if (c.merged) merge_classic();
    mod_selection.custom_on = c.custom_on ? 1 : 0;
    mod_selection.mods.selected = c.selected;
    world.fail_list_write = c.fail_write;
    EXPECT_EQ(startup_mod_command(c.command, c.card_index, nullptr), c.result);
    EXPECT_EQ(mod_selection.custom_on, c.custom_after);
    EXPECT_EQ(mod_selection.mods.selected, c.selected_after);
    EXPECT_EQ(mod_selection.mods.count, c.count_after);
    EXPECT_EQ(world.styles, c.styles);
    ASSERT_EQ(world.boxes.size(), c.box[0] != 0 ? 1u : 0u);
    if (c.box[0] != 0) {
      EXPECT_EQ(utf8_of(world.boxes[0].text), c.box);
      EXPECT_EQ(world.boxes[0].flags, kModBoxError);
    }
  }
}

TEST_F(CustomCardTest, UseNowRefusesTheRefusedEntry) {
  two_entries();
  mod_selection.mods.selected = 0;
  std::snprintf(mod_selection.refused_entry, sizeof mod_selection.refused_entry, "GameData\\Mod-a.zip");
  EXPECT_EQ(startup_mod_command(3, 0, nullptr), 0);
  EXPECT_EQ(mod_selection.custom_on, 0);
}

TEST_F(CustomCardTest, TheKitCommandsChooseAFolderWhenNoneIsRemembered) {
  for (int32_t command : {5, 6}) {
    EXPECT_EQ(startup_mod_command(command, 0, nullptr), 0);  // the browser was cancelled
  }
  EXPECT_EQ(world.dialog_titles,
            (std::vector<std::u16string>(2, u"Choose an empty folder for the Modern mod kit (Make New Folder makes one).")));
}

TEST_F(CustomCardTest, NextStyleGoesThroughTheDosInstancesFirst) {
  world.kind = 1;
  world.registered = 0x1f;
  world.dos_enabled = 0x3;  // VGA and EGA
  EXPECT_EQ(startup_next_style(), 1);
  EXPECT_EQ(world.dos_selected, std::vector<int32_t>{1});
  EXPECT_TRUE(world.styles.empty());
  EXPECT_EQ(pending_settings.dos_style, 1);
  EXPECT_EQ(setting("dos_graphics"), "ega");

  // From EGA nothing further is enabled: the next kind, Amiga.
  EXPECT_EQ(startup_next_style(), 1);
  EXPECT_EQ(world.styles, std::vector<int32_t>{2});
  EXPECT_EQ(setting("graphics"), "amiga");
}

TEST_F(CustomCardTest, NextStyleKinds) {
  struct Case {
    const char* name;
    int32_t kind;  // in force
    uint32_t registered;
    bool run_pack;
    int32_t selected;
    uint32_t merged;  // the kinds of a classic mod merged at start, 0 none
    int32_t result;
    std::vector<int32_t> styles;
    int32_t custom_after;
  };
  const Case cases[] = {
      {"windows to DOS", 0, 0x1f, false, -1, 0, 1, {1}, 0},
      {"past kinds not registered", 0, 0x11, false, -1, 0, 1, {4}, 0},
      {"snes wraps to windows", 4, 0x1f, false, -1, 0, 1, {0}, 0},
      {"this run's pack shown alone: the host cycles", 5, 0x1f, true, -1, 0, 0, {}, 0},
      {"snes to this run's pack beside a merged mod", 4, 0x1f, true, -1, 1, 1, {5}, 0},
      {"snes to the selected pack: Custom", 4, 0x1f, false, 1, 0, 1, {5}, 1},
      {"DOS of a merged DOS mod is Custom", 0, 0x1f, false, -1, 2, 1, {1}, 1},
      {"windows of a merged Windows mod is Custom", 4, 0x1f, false, -1, 1, 1, {0}, 1},
      {"nothing possible", 5, 0x00, false, -1, 0, 1, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    two_entries();
    world.kind = c.kind;
    world.registered = c.registered;
    world.dos_enabled = 0x1;
    mod_selection.compose_ready = 1;
    if (c.run_pack) this_runs_pack();
    mod_selection.mods.selected = c.selected;
    if (c.merged != 0) merge_classic(c.merged);
    EXPECT_EQ(startup_next_style(), c.result);
    EXPECT_EQ(world.styles, c.styles);
    EXPECT_EQ(mod_selection.custom_on, c.custom_after);
    EXPECT_EQ(mod_selection.style_from_mods, 0);
  }
}

TEST_F(CustomCardTest, SelectingTheListsModernPack) {
  struct Case {
    const char* name;
    bool listed;        // the pack of GameData is listed (after Mod-a.zip)
    int32_t selected;
    bool gamedata_pack, fail_write;
    int32_t result, selected_after, count_after, writes;
  } cases[] = {
      {"already selected", true, 1, true, false, 1, 1, 2, 0},
      {"listed: selected and stored", true, 0, true, false, 1, 1, 2, 1},
      {"listed, the list cannot be stored: selected for this run", true, -1, true, true, 1, 1, 2, 1},
      {"not listed: added from GameData and selected", false, 0, true, false, 1, 1, 2, 1},
      {"not listed, the list cannot be stored", false, 0, true, true, 0, 0, 1, 1},
      {"no pack anywhere", false, 0, false, false, 0, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    add_mod(at_program(u"GameData\\Mod-a.zip"), {"qordata1.rsc"});
    list("GameData\\Mod-a.zip", {"qordata1.rsc"});
    if (c.listed) list("GameData\\Qor-Modern.zip", {"manifest.json", "a.png"}, 2);
    if (c.gamedata_pack) {
      world.gamedata_pack = at_program(u"GameData\\Qor-Modern.zip");
      add_mod(world.gamedata_pack, {"manifest.json", "a.png"}, 2);
    }
    mod_selection.mods.selected = c.selected;
    world.fail_list_write = c.fail_write;
    EXPECT_EQ(startup_select_pack_entry(), c.result);
    EXPECT_EQ(mod_selection.mods.selected, c.selected_after);
    EXPECT_EQ(mod_selection.mods.count, c.count_after);
    EXPECT_EQ(world.list_writes, c.writes);
    if (c.count_after == 2) {
      EXPECT_STREQ(mod_selection.mods.entries[1].path, "GameData\\Qor-Modern.zip");
    }
  }
}

}  // namespace
