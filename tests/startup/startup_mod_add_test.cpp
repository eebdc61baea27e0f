// Adding a graphics mod from the card, using a listed Modern pack, giving it up, and the Modern
// pack and mod-kit set-up at start.
#include <gtest/gtest.h>

#include "startup_mods_fixture.h"

namespace {

class ModAddTest : public ModTest {
 protected:
  // Sets up the state of a run that merged Mod-a at its start: the file, its list entry, the
  // current set and the merged path. No entry is selected here, so a test can let the selection
  // differ from what was merged.
  void merged_a() {
    add_mod(at_program(u"GameData\\Mod-a.zip"), {"qordata1.rsc"});
    list("GameData\\Mod-a.zip", {"qordata1.rsc"});
    ModSet set;
    fake_mod_set(&set, {"qordata1.rsc"});
    options_routines.mod_set_current(&set);
    mod_selection.mod_merged = 1;
    mod_selection.merged_kinds = 1;
    startup_u16_copy(mod_selection.merged_mod_path, 260, at_program(u"GameData\\Mod-a.zip").c_str());
  }
  // ASSERT_EQ returns from this helper alone, so the calling test carries on after a wrong box
  // count. It does keep boxes[0] from being read when no box was recorded.
  void only_box(const std::string& text, uint32_t flags) {
    ASSERT_EQ(world.boxes.size(), 1u) << box_texts();
    EXPECT_EQ(utf8_of(world.boxes[0].text), text);
    EXPECT_EQ(world.boxes[0].flags, flags);
  }
};

TEST_F(ModAddTest, AModAlreadyListedIsChosenNotAdded) {
  add_mod(at_program(u"GameData\\Mod-a.zip"), {"qordata1.rsc"});
  list("GameData\\Mod-a.zip", {"qordata1.rsc"});
  // The chosen ZIP has another path and name than the listed one but the same content, so the
  // match cannot come from the path.
  add_mod(u"D:\\mods\\a.zip", {"qordata1.rsc"});
  world.chosen = u"D:\\mods\\a.zip";
  EXPECT_EQ(startup_mod_command(0, 0, nullptr), 0);
  EXPECT_EQ(world.dialog_titles, std::vector<std::u16string>{u"Add a graphics mod: its ZIP file or any file in its folder "
                                                             u"(a Modern pack: its ZIP or manifest.json)"});
  // Nothing is copied and the count stays at 1, yet the list is written once, with the existing
  // entry now selected.
  EXPECT_EQ(world.imports, 0);
  EXPECT_EQ(mod_selection.mods.count, 1);
  EXPECT_EQ(mod_selection.mods.selected, 0);
  EXPECT_EQ(world.list_writes, 1);
  only_box("This mod is already in the list as Mod-a.zip. That entry is chosen. Choose the Custom card, then restart "
           "qor64 to see it.",
           kModBoxInformation);
}

TEST_F(ModAddTest, AModWhoseListedCopyIsGoneIsCopiedAgainIntoTheSameEntry) {
  list("GameData\\Mod-a.zip", {"qordata1.rsc"});  // its file is gone
  list("D:\\other", {"ships.pic"}, 9);
  add_mod(u"D:\\mods\\a", {"qordata1.rsc"});
  world.chosen = u"D:\\mods\\a";
  // The import answers with a new name. Entry 0 takes that path in place of its lost one, so the
  // count stays at 2 and the unrelated entry is untouched.
  world.import_list_path = u"GameData\\Mod-a (2).zip";
  EXPECT_EQ(startup_add_mod(nullptr), 0);
  EXPECT_EQ(world.imports, 1);
  ASSERT_EQ(mod_selection.mods.count, 2);
  EXPECT_STREQ(mod_selection.mods.entries[0].path, "GameData\\Mod-a (2).zip");
  EXPECT_EQ(mod_selection.mods.selected, 0);
  only_box("QorWin: qordata1.rsc. It was copied into the GameData folder as Mod-a (2).zip. Choose the Custom card, "
           "then restart qor64 to see it.",
           kModBoxInformation);
}

TEST_F(ModAddTest, AnotherClassicModUnderCustomNeedsARestart) {
  merged_a();
  // Mod-a is both merged and selected at first. Adding Mod-b moves the selection to entry 1 while
  // the merged files remain those of Mod-a.
  mod_selection.mods.selected = 0;
  mod_selection.custom_on = 1;
  add_mod(u"D:\\b.zip", {"qordata2.rsc", "ships.pic"}, 7);
  world.chosen = u"D:\\b.zip";
  world.import_list_path = u"GameData\\Mod-b.zip";
  options_routines.mod_notes_set("kept");
  EXPECT_EQ(startup_add_mod(nullptr), 1);
  EXPECT_EQ(mod_selection.mods.selected, 1);
  EXPECT_EQ(mod_selection.custom_on, 1);
  // A classic mod cannot be switched in during the run, so no style is applied and the box asks
  // for a restart.
  EXPECT_TRUE(world.styles.empty());
  EXPECT_STREQ(options_routines.mod_notes(), "kept");  // the scratch load's notes do not stay
  only_box("QorWin: qordata2.rsc. QorDOS: ships.pic. It was copied into the GameData folder as Mod-b.zip. Restart "
           "qor64 to see it.",
           kModBoxInformation);
  // The one merged at start is still what is in force.
  EXPECT_EQ(startup_mod_in_force(0), 1);
  // Selected and in force are separate: entry 1 is the selected one here, but it was not merged at
  // start.
  EXPECT_EQ(startup_mod_in_force(1), 0);
}

TEST_F(ModAddTest, APackAddedWhileThisRunsPackIsShownIsUsedAtOnce) {
  // This is a run whose own pack is shown: the compositor is prepared and pack_state is 1. Adding
  // a pack moves pack_state to 2, the state for the selected entry's pack.
  startup_u16_copy(mod_selection.run_pack, 260, u"C:\\packs\\run.zip");
  mod_selection.compose_ready = 1;
  mod_selection.pack_state = 1;
  world.kind = 5;
  add_mod(u"D:\\pack\\manifest.json", {"manifest.json", "a.png"});
  world.chosen = u"D:\\pack\\manifest.json";
  world.import_list_path = u"GameData\\Qor-Modern.zip";
  // With no copy made, the box says the pack "is" in GameData instead of "was copied".
  world.import_copied = 0;
  EXPECT_EQ(startup_mod_command(0, 0, nullptr), 1);  // card index: after this run's pack
  EXPECT_EQ(mod_selection.custom_on, 1);
  EXPECT_EQ(mod_selection.style_touched, 1);
  EXPECT_EQ(mod_selection.pack_state, 2);
  // The list holds a path relative to the program, and the compositor is given the full path built
  // from it.
  EXPECT_EQ(world.loads, std::vector<std::string>{"C:\\Games\\qor64\\GameData\\Qor-Modern.zip"});
  EXPECT_EQ(world.styles, std::vector<int32_t>{5});
  EXPECT_EQ(setting("graphics"), "custom");
  only_box("A Modern pack. It is Qor-Modern.zip in the GameData folder. The Custom card shows it now.",
           kModBoxInformation);
}

TEST_F(ModAddTest, APackWithoutAPreparedCompositorWaitsForARestart) {
  // Custom is on but compose_ready was not set, so the pack cannot be loaded in this run. The
  // entry is added, nothing reaches the compositor, and the entry's state is 4.
  mod_selection.custom_on = 1;
  add_mod(u"D:\\pack.zip", {"manifest.json", "a.png"});
  world.chosen = u"D:\\pack.zip";
  world.import_list_path = u"GameData\\Qor-Modern.zip";
  EXPECT_EQ(startup_add_mod(nullptr), 0);
  EXPECT_EQ(startup_mod_in_force(0), 0);
  EXPECT_EQ(startup_mod_entry_state(0), 4);
  EXPECT_EQ(startup_custom_state(), 1 + 4);
  EXPECT_TRUE(world.loads.empty());
  only_box("A Modern pack. It was copied into the GameData folder as Qor-Modern.zip. Restart qor64 to see it.",
           kModBoxInformation);
}

TEST_F(ModAddTest, FailuresAreToldAndChangeNothing) {
  struct Case {
    const char* name;
    const char16_t* chosen;
    // A "-" makes the copy fail without a sentence of its own; the add then shows a general one.
    const char* import_error;  // "" the copy works
    bool no_location, fail_write;
    const char* box;
    uint32_t flags;
  } cases[] = {
      {"cancelled", u"", "", false, false, "", 0},
      {"unreadable, with its sentence", u"D:\\missing", "", false, false, "The graphics mod D:\\missing cannot be found.",
       kModBoxWarning},
      {"the copy fails", u"D:\\a.zip", "The mod could not be copied into GameData in C:\\Games\\qor64 (the disk may be "
       "full).", false, false, "The mod could not be copied into GameData in C:\\Games\\qor64 (the disk may be full).",
       kModBoxWarning},
      {"the copy fails without a sentence", u"D:\\a.zip", "-", false, false, "The graphics mod's name is too long.",
       kModBoxWarning},
      {"a pack without its manifest", u"D:\\pack.zip", "", true, false, "The Modern pack's manifest.json cannot be found.",
       kModBoxWarning},
      {"the list cannot be saved", u"D:\\a.zip", "", false, true, "The list of graphics mods could not be saved.",
       kModBoxError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh world. Calling TearDown before SetUp keeps the pairs balanced,
    // because the framework has already run the first SetUp and will run the last TearDown.
    TearDown();
    SetUp();
    // One unrelated entry with nothing selected is the starting point, so a count of 1 and a
    // selection of -1 afterwards prove the list was left alone.
    list("D:\\kept", {"ships.pic"}, 9);
    add_mod(u"D:\\a.zip", {"qordata1.rsc"});
    add_mod(u"D:\\pack.zip", {"manifest.json"});
    world.chosen = c.chosen;
    world.import_list_path = u"GameData\\Mod-a.zip";
    world.import_error = c.import_error;
    world.no_pack_location = c.no_location;
    // The copy works in this case and the write of the list fails. The new entry must still not
    // appear in memory, so the list is taken over only after a successful write.
    world.fail_list_write = c.fail_write;
    EXPECT_EQ(startup_add_mod(nullptr), -1);
    EXPECT_EQ(mod_selection.mods.count, 1);
    EXPECT_EQ(mod_selection.mods.selected, -1);
    // An empty choice is a cancelled dialog: it answers -1 like the failures, but shows no box.
    if (c.box[0] == 0) {
      EXPECT_TRUE(world.boxes.empty());
    } else {
      only_box(c.box, c.flags);
    }
  }
}

TEST_F(ModAddTest, UsingTheSelectedPackAndGivingItUp) {
  struct Case {
    const char* name;
    const char16_t* entry;  // the selected entry's path, relative to the program
    bool no_location;
    // Refusing one path lets a case fail the selected pack while the run's own pack still loads,
    // which is how the fallback is reached.
    const char* refuse;     // the compositor refuses this path
    bool run_pack;
    int32_t result, pack_state;
    const char* status;
    std::vector<std::string> loads;
    std::vector<int32_t> enabled;
  } cases[] = {
      {"loaded", u"GameData\\Qor-Modern.zip", false, "", false, 0, 2, "",
       {"C:\\Games\\qor64\\GameData\\Qor-Modern.zip"}, {}},
      {"refused: its reason, and the compositor emptied", u"GameData\\Qor-Modern.zip", false,
       "C:\\Games\\qor64\\GameData\\Qor-Modern.zip", false, -1, 0,
       "The Modern pack cannot be used: the manifest is damaged", {"C:\\Games\\qor64\\GameData\\Qor-Modern.zip", "-"}, {0}},
      {"refused: this run's pack comes back", u"GameData\\Qor-Modern.zip", false,
       "C:\\Games\\qor64\\GameData\\Qor-Modern.zip", true, -1, 1,
       "The Modern pack cannot be used: the manifest is damaged",
       {"C:\\Games\\qor64\\GameData\\Qor-Modern.zip", "C:\\packs\\run.zip"}, {}},
      {"a path the system cannot pass on", u"GameData\\Qor-Mod\u00e9rn.zip", false, "", false, -1, 0,
       "The Modern pack cannot be used: The pack's path has characters this system cannot pass on (and no short name).",
       {"-"}, {0}},
      {"no manifest.json", u"GameData\\Qor-Modern.zip", true, "", false, -1, 0, "Its manifest.json cannot be found.",
       {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    add_mod(at_program(c.entry), {"manifest.json"});
    list(utf8_of(c.entry), {"manifest.json"});
    mod_selection.mods.selected = 0;
    // The compositor counts as prepared in all these cases, so the results depend on the pack and
    // its path alone.
    mod_selection.compose_ready = 1;
    world.no_pack_location = c.no_location;
    world.refused_load = c.refuse;
    if (c.run_pack) startup_u16_copy(mod_selection.run_pack, 260, u"C:\\packs\\run.zip");
    EXPECT_EQ(startup_use_mod_pack(), c.result);
    // The state is 2 when the selected pack is held, 1 when the run's own pack came back after a
    // refusal, and 0 when no pack is held.
    EXPECT_EQ(mod_selection.pack_state, c.pack_state);
    EXPECT_EQ(utf8_of(mod_selection.status_text), c.status);
    // A "-" in the log is the compositor being emptied. The path that cannot be passed on logs
    // only "-", since it is never offered, and a pack without its manifest logs nothing because it
    // fails before the compositor is touched.
    EXPECT_EQ(world.loads, c.loads);
    EXPECT_EQ(world.enabled, c.enabled);
    EXPECT_EQ(startup_mod_in_force(0), c.result == 0 ? 1 : 0);
    if (c.result == 0) {
      // Again: already held, nothing loaded twice.
      EXPECT_EQ(startup_use_mod_pack(), 0);
      EXPECT_EQ(world.loads.size(), 1u);
    }
  }
}

TEST_F(ModAddTest, PreparingTheModernGraphicsAtStart) {
  struct Case {
    const char* name;
    const char16_t* pack_arg;
    // -1 stands for no graphics option on the command line; 5 is what the "--graphics modern" case
    // passes.
    int32_t graphics;
    const char16_t* kit_arg;
    const char* kit_setting;  // null none
    bool gamedata_pack, listed_pending;
    uint64_t memory;
    const char* refuse;
    // After.
    int32_t prepared, pack_state, refused, kit_console;
    const char* run_pack;
    const char* kit;
    uint64_t budget;
  } cases[] = {
      {"nothing to prepare for", u"", -1, u"", nullptr, false, false, 64, "", 0, 0, 0, 0, "", "", 0},
      {"--modern-pack", u"D:\\p.zip", -1, u"", nullptr, false, false, 64, "", 1, 1, 0, 0, "D:\\p.zip", "", 16},
      {"a pack in GameData alone prepares, but loads nothing", u"", -1, u"", nullptr, true, false, 64, "", 1, 0, 0, 0,
       "", "", 16},
      {"--graphics modern takes the pack of GameData", u"", 5, u"", nullptr, true, false, 64, "", 1, 1, 0, 0,
       "C:\\Games\\qor64\\GameData\\qor-modern.zip", "", 16},
      {"--mod-kit", u"", -1, u"D:\\kit", nullptr, false, false, 3, "", 1, 0, 0, 1, "", "D:\\kit", 0},
      {"the remembered kit", u"", -1, u"", "E:\\kit", false, false, 0, "", 1, 0, 0, 0, "", "E:\\kit", 0},
      {"a refused run pack", u"D:\\p.zip", -1, u"", nullptr, false, false, 64, "D:\\p.zip", 1, 0, 1, 0, "D:\\p.zip", "",
       16},
      {"the selected pack first", u"D:\\p.zip", -1, u"", nullptr, false, true, 64, "", 1, 2, 0, 0, "D:\\p.zip", "", 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (c.gamedata_pack) world.gamedata_pack = at_program(u"GameData\\qor-modern.zip");
    // The pending entry is selected and is loaded ahead of the pack from the command line. That
    // one is still kept in run_pack, and pack_state ends at 2 instead of 1.
    if (c.listed_pending) {
      add_mod(u"D:\\listed", {"manifest.json"});
      list("D:\\listed", {"manifest.json"});
      mod_selection.mods.selected = 0;
      mod_selection.pack_pending = 1;
    }
    // The remembered kit comes from the settings, so the file is written and loaded before the
    // preparation runs. It fills kit_folder just as --mod-kit does, but leaves kit_console at 0.
    if (c.kit_setting != nullptr) {
      dir.write("qor64.cfg", std::string("mod_kit=") + c.kit_setting + "\n");
      settings_load(&settings_store(), dir.u16().c_str());
    }
    world.memory = c.memory;
    world.refused_load = c.refuse;
    CommandLineOptions options{};
    options.graphics = c.graphics;
    startup_u16_copy(options.modern_pack, 260, c.pack_arg);
    startup_u16_copy(options.mod_kit, 260, c.kit_arg);
    startup_prepare_modern(&options);
    // A pack or a kit is reason enough to prepare the compositor. A pack found in GameData
    // prepares it without being loaded, so pack_state stays 0 until something asks for it.
    EXPECT_EQ(world.prepared, c.prepared);
    EXPECT_EQ(mod_selection.compose_ready, c.prepared);
    EXPECT_EQ(mod_selection.pack_state, c.pack_state);
    // A refused run pack is flagged, but the compositor stays prepared and run_pack keeps its
    // path.
    EXPECT_EQ(mod_selection.run_pack_refused, c.refused);
    EXPECT_EQ(mod_selection.kit_console, c.kit_console);
    EXPECT_EQ(utf8_of(mod_selection.run_pack), c.run_pack);
    EXPECT_EQ(utf8_of(mod_selection.kit_folder), c.kit);
    // Memory of 64 gives a budget of 16 once something is prepared, while 3 and 0 give a budget of
    // 0. The first case has 64 as well but prepares nothing, so its budget is never set.
    EXPECT_EQ(world.budget, c.budget);
  }
}

TEST_F(ModAddTest, CommittingAListAndTheUtf8Box) {
  list("D:\\a", {"ships.pic"});
  dir.write("qor64.cfg", "graphics_mod=D:\\a\r\n");
  settings_load(&settings_store(), dir.u16().c_str());
  ModList copy{};
  // The edit is made on a copy, so the live list keeps its entry until the commit succeeds.
  options_routines.mod_list_copy(&copy, &mod_selection.mods);
  options_routines.mod_list_remove(&copy, 0);
  world.fail_list_write = true;
  // A failed write leaves the live list, the setting and the copy as they were, which is why the
  // same copy can be committed again below.
  EXPECT_EQ(startup_commit_mod_list(&copy), -1);
  EXPECT_EQ(mod_selection.mods.count, 1);
  EXPECT_EQ(setting("graphics_mod"), "D:\\a");
  world.fail_list_write = false;
  EXPECT_EQ(startup_commit_mod_list(&copy), 0);
  EXPECT_EQ(mod_selection.mods.count, 0);
  // On success the live list takes over the copy's entries and the copy is emptied, so the two
  // never own the same memory.
  EXPECT_EQ(copy.entries, nullptr);
  EXPECT_EQ(setting("graphics_mod"), "-");  // in memory: the next commit writes it
  EXPECT_EQ(dir.read("qor64.cfg"), "graphics_mod=D:\\a\r\n");

  startup_show_utf8_message(nullptr, "Caf\xc3\xa9 mod", kModBoxInformation);
  // The byte C3 opens a two-byte UTF-8 sequence and nothing follows it. Text that cannot be
  // converted is replaced by a general sentence, and the caller's flags are kept.
  startup_show_utf8_message(nullptr, "bad \xc3", kModBoxWarning);
  ASSERT_EQ(world.boxes.size(), 2u);
  EXPECT_EQ(world.boxes[0].text, u"Caf\u00e9 mod");
  EXPECT_EQ(world.boxes[1].text, u"The graphics mod could not be opened.");
  EXPECT_EQ(world.boxes[1].flags, kModBoxWarning);
}

}  // namespace
