// The start-up mod step: the command line, the "graphics" setting and the list against the state
// it leaves for the card, the merge and the settings.
#include <gtest/gtest.h>

#include "startup_mods_fixture.h"
#include "startup/startup_entry.h"

namespace {

// Runs startup_apply_graphics_mod against the fixture's fake mod engine and checks the state it
// leaves. Each run follows one order: register mods with add_mod, build mod_selection.mods with
// list, set the selection, call store_list, fill CommandLineOptions, then call the step.
// store_list matters because the fake migration empties mod_selection.mods and refills it from
// world.file, so an entry not stored is lost to the step. Results are read from mod_selection, the
// current mod set, the settings store and the world's counters. Fatal texts collect in g_fatal,
// which the fixture does not reset.
std::vector<std::string> g_fatal;
void record_fatal(const char* text) { g_fatal.push_back(text); }

class ModStepTest : public ModTest {};

TEST_F(ModStepTest, CommandLineSettingAndListAgainstTheState) {
  // The classic entry is listed first, so it is index 0 and a pack is index 1. The gone pack is
  // listed but never registered as a mod; the unlisted one is registered but absent from the list,
  // so the step has to append it.
  enum ListKind { kClassicAndPack, kClassicOnly, kClassicAndGonePack, kClassicAndUnlistedPack, kEmpty };
  struct Case {
    const char* name;
    int32_t graphics;         // --graphics, -1 not given
    const char16_t* mod_arg;  // --graphics-mod
    const char16_t* pack_arg; // --modern-pack
    const char* setting;      // "graphics", null absent
    ListKind list;
    // An index into the list, -1 for none. selected_after uses the same numbering, so a row going
    // from -1 to 1 had the pack chosen for it.
    int32_t selected;
    int32_t wanted;           // the initial style is Custom
    int32_t migrated;
    // What the step leaves.
    int32_t custom_on, touched, unavailable, pending, merged, kinds;
    // Whether a merged set is current. It can be true while merged is 0: the --graphics-mod row
    // merges a mod that is no list entry.
    bool current;
    int32_t selected_after;
    // "-" means the key is absent, as the fixture's setting() reports it.
    const char* setting_after;
    // Counts writes of the mod list, not of the settings: "modern" with no pack changes the
    // setting to windows and still expects 0.
    int32_t writes;
  };
  const Case cases[] = {
      {"Custom with a classic entry merges it", -1, u"", u"", "custom", kClassicAndPack, 0, 1, 0,
       1, 1, 0, 0, 1, 1, true, 0, "custom", 0},
      {"Custom with the pack entry loads it later", -1, u"", u"", "custom", kClassicAndPack, 1, 1, 0,
       1, 1, 0, 1, 0, 0, false, 1, "custom", 0},
      {"Custom with nothing selected takes the listed pack", -1, u"", u"", "custom", kClassicAndPack, -1, 1, 0,
       1, 1, 0, 1, 0, 0, false, 1, "custom", 1},
      {"Custom with no pack anywhere falls back to windows", -1, u"", u"", "custom", kClassicOnly, -1, 1, 0,
       0, 0, 0, 0, 0, 0, false, -1, "windows", 0},
      {"windows leaves the selection unused", -1, u"", u"", "windows", kClassicAndPack, 0, 0, 0,
       0, 0, 0, 0, 0, 0, false, 0, "windows", 0},
      {"--graphics-mod merges that mod without Custom", -1, u"C:\\mods\\dos", u"", "custom", kClassicAndPack, 0, 1, 0,
       0, 0, 0, 0, 0, 0, true, 0, "custom", 0},
      {"--graphics modern drops the selection for this run", 5, u"", u"", "custom", kClassicAndPack, 0, 0, 0,
       0, 0, 0, 0, 0, 0, false, -1, "custom", 0},
      {"\"modern\" with a listed pack selects it and becomes custom", -1, u"", u"", "modern", kClassicAndPack, -1, 0, 0,
       1, 1, 0, 1, 0, 0, false, 1, "custom", 1},
      {"\"modern\" with no pack becomes windows", -1, u"", u"", "modern", kClassicOnly, -1, 0, 0,
       0, 0, 0, 0, 0, 0, false, -1, "windows", 0},
      {"--graphics custom with nothing selected: unavailable", 6, u"", u"", "custom", kClassicAndPack, -1, 1, 0,
       0, 0, 1, 0, 0, 0, false, -1, "custom", 0},
      {"--modern-pack with nothing selected: unavailable", -1, u"", u"C:\\p.zip", "custom", kClassicAndPack, -1, 1, 0,
       0, 0, 1, 0, 0, 0, false, -1, "custom", 0},
      {"a migrated key applies to windows", -1, u"", u"", "windows", kEmpty, -1, 0, 1,
       1, 1, 0, 0, 1, 1, true, 0, "windows", 1},
      {"a migrated key applies to the DOS styles", -1, u"", u"", "dos-ega", kEmpty, -1, 0, 1,
       1, 1, 0, 0, 1, 1, true, 0, "dos-ega", 1},
      {"a migrated key applies without a setting", -1, u"", u"", nullptr, kEmpty, -1, 0, 1,
       1, 1, 0, 0, 1, 1, true, 0, "-", 1},
      {"a migrated key does not apply to amiga", -1, u"", u"", "amiga", kEmpty, -1, 0, 1,
       0, 0, 0, 0, 0, 0, false, 0, "amiga", 0},
      {"a migrated key does not apply under --graphics", 0, u"", u"", "windows", kEmpty, -1, 0, 1,
       0, 0, 0, 0, 0, 0, false, 0, "windows", 0},
      {"a gone pack entry moves to the pack of GameData", -1, u"", u"", "custom", kClassicAndGonePack, 1, 1, 0,
       1, 1, 0, 1, 0, 0, false, 1, "custom", 1},
      {"\"modern\" lists the unlisted pack of GameData", -1, u"", u"", "modern", kClassicAndUnlistedPack, -1, 0, 0,
       1, 1, 0, 1, 0, 0, false, 1, "custom", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // gtest has already run SetUp once, so each case first tears down the previous world, which
    // frees its lists, and builds a new one. The last world is left for gtest's own TearDown.
    TearDown();
    SetUp();
    add_mod(at_program(u"GameData\\Mod-classic.zip"), {"qordata1.rsc"});
    add_mod(at_program(u"GameData\\Qor-Modern.zip"), {"manifest.json", "a.png"}, 2);
    add_mod(u"C:\\mods\\dos", {"ships.pic"}, 3);
    add_mod(u"C:\\old\\mod", {"qordata0.rsc"}, 4);
    // find_modern_pack answers from gamedata_pack, not from the registered mods. For the other
    // list kinds it finds nothing although Qor-Modern.zip is registered, which is why Custom with
    // just the classic entry falls back to windows.
    if (c.list == kClassicAndGonePack || c.list == kClassicAndUnlistedPack) {
      add_mod(at_program(u"GameData\\qor-modern"), {"manifest.json", "b.png"}, 5);
      world.gamedata_pack = at_program(u"GameData\\qor-modern");
    }
    if (c.list != kEmpty) list("GameData\\Mod-classic.zip", {"qordata1.rsc"});
    if (c.list == kClassicAndPack) list("GameData\\Qor-Modern.zip", {"manifest.json", "a.png"}, 2);
    if (c.list == kClassicAndGonePack) list("C:\\old\\pack", {"manifest.json", "c.png"}, 6);
    // Must come before store_list: the step sees the selection through the stored copy.
    mod_selection.mods.selected = c.selected;
    store_list();
    // With 1 the fake migration adds an entry for migrated_path and selects index 0. The migrated
    // rows therefore use an empty list, where index 0 is that new entry.
    world.migrated = c.migrated;
    world.migrated_path = "C:\\old\\mod";
    dir.write("qor64.cfg", c.setting != nullptr ? std::string("graphics=") + c.setting + "\r\n" : "");
    // SetUp has already loaded an empty qor64.cfg, so the store has to be loaded again to see the
    // line just written.
    settings_load(&settings_store(), dir.u16().c_str());
    CommandLineOptions options{};
    // -1 has to be set explicitly where the option is not given: 0 is a real style, and the row
    // that passes 0 expects the migrated key not to apply.
    options.graphics = c.graphics;
    options.dos_style = -1;
    startup_u16_copy(options.graphics_mod, 260, c.mod_arg);
    startup_u16_copy(options.modern_pack, 260, c.pack_arg);
    g_fatal.clear();

    startup_apply_graphics_mod(&options, c.wanted, record_fatal);

    const ModSelectionState& s = mod_selection;
    // Even the rows that end as unavailable raise no fatal text; they report through
    // custom_unavailable.
    EXPECT_TRUE(g_fatal.empty());
    EXPECT_EQ(s.custom_on, c.custom_on);
    EXPECT_EQ(s.style_touched, c.touched);
    EXPECT_EQ(s.custom_unavailable, c.unavailable);
    EXPECT_EQ(s.pack_pending, c.pending);
    EXPECT_EQ(s.mod_merged, c.merged);
    EXPECT_EQ(s.merged_kinds, uint32_t(c.kinds));
    EXPECT_EQ(options_routines.mod_current_set() != nullptr, c.current);
    EXPECT_EQ(s.mods.selected, c.selected_after);
    EXPECT_EQ(setting("graphics"), c.setting_after);
    EXPECT_EQ(world.list_writes, c.writes);
    EXPECT_EQ(s.refused_entry[0], 0);
    // Both kinds end at index 1, by replacing the path of the gone entry or by appending one. The
    // finder answers an absolute path, but the list holds it relative to the program folder.
    if (c.list == kClassicAndGonePack || c.list == kClassicAndUnlistedPack) {
      EXPECT_STREQ(s.mods.entries[s.mods.selected].path, "GameData\\qor-modern");
    }
  }
}

TEST_F(ModStepTest, WhatWasMergedAndWhere) {
  add_mod(at_program(u"GameData\\Mod-both.zip"), {"qordata1.rsc", "ships.pic", "qordata3.rsc"});
  list("GameData\\Mod-both.zip", {"qordata1.rsc", "ships.pic", "qordata3.rsc"});
  mod_selection.mods.selected = 0;
  store_list();
  CommandLineOptions options{};
  options.graphics = -1;
  startup_apply_graphics_mod(&options, 1, record_fatal);
  // The kinds are bits, not a file count: qordata files alone give 1 in the table above, and
  // adding ships.pic makes it 3. The set itself holds three files.
  EXPECT_EQ(mod_selection.merged_kinds, 3u);
  // The entry is listed relative to the program folder, while the merged path is the full one.
  EXPECT_EQ(std::u16string(mod_selection.merged_mod_path), at_program(u"GameData\\Mod-both.zip"));
  EXPECT_EQ(options_routines.mod_current_set()->count, 3);
  EXPECT_EQ(startup_mod_in_force(0), 1);

  // The command line's mod: merged, but no list entry is in force and the kinds stay empty.
  TearDown();
  SetUp();
  add_mod(u"D:\\dos mod", {"ships.pic"});
  // This entry holds the same file name as the command line's mod, so the checks below show that a
  // matching name does not put it in force.
  list("GameData\\Mod-x.zip", {"ships.pic"});
  store_list();
  options = CommandLineOptions{};
  options.graphics = -1;
  startup_u16_copy(options.graphics_mod, 260, u"D:\\dos mod");
  startup_apply_graphics_mod(&options, 0, record_fatal);
  EXPECT_EQ(std::u16string(mod_selection.merged_mod_path), u"D:\\dos mod");
  EXPECT_EQ(mod_selection.mod_merged, 0);
  EXPECT_EQ(startup_mod_in_force(0), 0);
}

TEST_F(ModStepTest, AModThatWillNotLoad) {
  struct Case {
    const char* name;
    const char* error;  // "-": an empty sentence
    bool from_command_line;
    const char* told;   // the fatal text, or the card's status
  } cases[] = {
      {"--graphics-mod with its sentence", "The graphics mod D:\\bad cannot be read.", true,
       "The graphics mod D:\\bad cannot be read."},
      {"--graphics-mod without one", "-", true, "The graphics mod could not be opened."},
      {"the list's entry with its sentence", "This folder or ZIP holds no graphics mod.", false,
       "This folder or ZIP holds no graphics mod."},
      {"the list's entry without one", "-", false, "It could not be opened."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    g_fatal.clear();
    // Any non-empty load_error makes the fake load fail, and "-" is turned into an empty message.
    // An empty string here would let the mod load, hence the marker.
    add_mod(u"D:\\bad", {"qordata1.rsc"}, 1, c.error);
    CommandLineOptions options{};
    options.graphics = -1;
    if (c.from_command_line) {
      startup_u16_copy(options.graphics_mod, 260, u"D:\\bad");
    } else {
      list("D:\\bad", {"qordata1.rsc"});
      mod_selection.mods.selected = 0;
      store_list();
    }
    startup_apply_graphics_mod(&options, c.from_command_line ? 0 : 1, record_fatal);
    // record_fatal returns to the step, so this also checks that nothing is made current after a
    // fatal text.
    EXPECT_EQ(options_routines.mod_current_set(), nullptr);
    EXPECT_EQ(mod_selection.mod_merged, 0);
    if (c.from_command_line) {
      ASSERT_EQ(g_fatal.size(), 1u);
      EXPECT_EQ(g_fatal[0], c.told);
    } else {
      // A bad list entry does not stop the start: it is named in refused_entry and explained in
      // the card's status text.
      EXPECT_TRUE(g_fatal.empty());
      EXPECT_STREQ(mod_selection.refused_entry, "D:\\bad");
      EXPECT_EQ(utf8_of(mod_selection.status_text), c.told);
      EXPECT_EQ(startup_mod_in_force(0), 0);
      EXPECT_EQ(startup_custom_state(), 1 + 8);  // on, the selection refused
    }
  }
}

TEST_F(ModStepTest, FatalShowsTheSentenceAndEndsWithTwo) {
  // The host double throws HostExit where the process would end, so the exit code can be checked
  // and the test goes on to the report.
  try {
    startup_fatal("The graphics mod D:\\bad cannot be read.");
    FAIL() << "startup_fatal came back";
  } catch (const HostExit& e) {
    EXPECT_EQ(e.code, 2);
  }
  ASSERT_EQ(host.reports.size(), 1u);
  EXPECT_EQ(host.reports[0], "Tam Orrin's Qorvania 64bit|The graphics mod D:\\bad cannot be read.");
}

TEST_F(ModStepTest, AnEntryListedWithoutItsFilesIsIdentifiedFirst) {
  // A pack listed with no files: its identity is read and stored, then it waits for the compositor.
  add_mod(u"D:\\pack", {"manifest.json", "a.png"});
  // No files are given, so the stored identity has a count of 0 and does not show that this is a
  // pack.
  list("D:\\pack");
  mod_selection.mods.selected = 0;
  store_list();
  CommandLineOptions options{};
  options.graphics = -1;
  startup_apply_graphics_mod(&options, 1, record_fatal);
  EXPECT_EQ(world.list_writes, 1);
  // manifest.json and a.png, read from the mod itself.
  EXPECT_EQ(mod_selection.mods.entries[0].identity.count, 2u);
  EXPECT_EQ(mod_selection.pack_pending, 1);

  // When the list cannot be written the old list stays, and the entry counts as classic.
  TearDown();
  SetUp();
  add_mod(u"D:\\pack", {"manifest.json", "a.png"});
  list("D:\\pack");
  mod_selection.mods.selected = 0;
  store_list();
  world.fail_list_write = true;
  // Reading the identity ignores load_error, so identification still succeeds and the failed write
  // is what keeps the old list. The error makes the classic merge that follows fail visibly;
  // without it the fake would load these files.
  world.mods[u"D:\\pack"].load_error = "This folder or ZIP holds no graphics mod.";
  options = CommandLineOptions{};
  options.graphics = -1;
  startup_apply_graphics_mod(&options, 1, record_fatal);
  EXPECT_EQ(mod_selection.mods.entries[0].identity.count, 0u);
  EXPECT_EQ(mod_selection.pack_pending, 0);
  EXPECT_STREQ(mod_selection.refused_entry, "D:\\pack");  // merging it as a classic mod fails
}

}  // namespace
