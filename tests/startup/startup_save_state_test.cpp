// The save of the host's state with doubles of the host and the controller: what an untouched
// run rewrites, what each host routine adds, the status the host is told, the layout-screen
// hook and the rules of the initial style, DOS sub-style and aspect.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "startup/intake/mod_selection.h"
#include "startup/startup_save_state.h"
#include "startup_fixture.h"

namespace {

// The three fields of the graphics-mod state that the save reads.
ModSelectionState mods_state(int32_t custom_on, int32_t style_touched, int32_t style_from_mods) {
  // Value-initialised first, so the fields of the state that this helper does not name are zero in
  // each test row.
  ModSelectionState s{};
  s.custom_on = custom_on;
  s.style_touched = style_touched;
  s.style_from_mods = style_from_mods;
  return s;
}

// The host and controller as a save sees them.
struct HostState {
  // These defaults decide what an otherwise idle save writes: they come out as scale_mode=fit and
  // filter=nearest, replacing the scale_mode=integer of kUserFile.
  int32_t mode = 1, filter = 0, aspect = 1;
  int32_t kind = 0;
  int32_t dos_instance = 0;
  int32_t fullscreen = 0;
  std::u16string panels;  // empty: none
  bool placement = true;
  // Left, top, right, bottom and the maximized flag, written in this order: the defaults become
  // window=10,20,650,500 and maximized=0.
  int32_t rect[5] = {10, 20, 650, 500, 0};
  std::vector<int32_t> statuses;
};
// The lambdas in doubles() capture nothing, so they reach the fixture's HostState through this
// pointer. It must be set before any save runs with the doubles.
HostState* host_state = nullptr;

SaveStateServices doubles() {
  // The lambdas are matched by position, so their order has to follow the members of
  // SaveStateServices. The three parameterless ones look alike, and swapping them would show up
  // just as wrong values.
  return SaveStateServices{
      [](int32_t* m, int32_t* f, int32_t* a) {
        *m = host_state->mode;
        *f = host_state->filter;
        *a = host_state->aspect;
      },
      [] { return host_state->kind; },
      [] { return host_state->dos_instance; },
      [] { return host_state->fullscreen; },
      [](char16_t* out, uint32_t units) {
        const std::u16string& t = host_state->panels;
        // Empty and too long both answer 0 and leave the buffer alone. The comparison keeps a unit
        // for the terminating zero: the nine units of "10,20,0;-" need a buffer of ten.
        if (t.empty() || t.size() >= units) return 0;
        t.copy(out, t.size());
        out[t.size()] = 0;
        return 1;
      },
      [](int32_t* l, int32_t* t, int32_t* r, int32_t* b, int32_t* m) {
        // With 0 the outputs stay unset, so a save must not use them; it then writes neither the
        // window nor the maximized key.
        if (!host_state->placement) return 0;
        *l = host_state->rect[0];
        *t = host_state->rect[1];
        *r = host_state->rect[2];
        *b = host_state->rect[3];
        *m = host_state->rect[4];
        return 1;
      },
      [](int32_t status) { host_state->statuses.push_back(status); },
  };
}

// Each test gets its own host and folder, but the services, pending settings, mod selection and
// settings store are globals, which SetUp and TearDown therefore reset by hand.
struct SaveStateTest : ::testing::Test {
  SystemOpsGuard guard;
  TempFolder dir;
  HostState host;

  void SetUp() override {
    host_state = &host;
    save_state_services() = doubles();
    // Noted values survive a save, so without this reset one test's values would be written by the
    // next.
    pending_settings = kPendingUnset;
    mod_selection = ModSelectionState{};
  }
  void TearDown() override {
    // The default services return before host_state becomes null, so no double is left installed
    // that would follow a null pointer.
    save_state_services() = save_state_services_default();
    pending_settings = kPendingUnset;
    mod_selection = ModSelectionState{};
    // Loading without a folder detaches the global store from this test's temporary folder.
    settings_load(&settings_store(), nullptr);
    host_state = nullptr;
  }
  void load(const std::string& bytes) {
    // The file has to exist before the load. The same folder then receives the saves, which is why
    // file() can read them back.
    dir.write("qor64.cfg", bytes);
    settings_load(&settings_store(), dir.u16().c_str());
  }
  std::string file() const { return dir.read("qor64.cfg"); }
};

// Mixes a comment and keys that an idle save keeps with one it rewrites in place (scale_mode) and
// two it drops (aspect and aspect_320x200).
constexpr const char* kUserFile =
    "# my settings\r\n"
    "graphics=amiga\r\n"
    "aspect=1\r\n"
    "map_zoom=1\r\n"
    "aspect_320x200=0\r\n"
    "scale_mode=integer\r\n"
    "wheel_zoom=0\r\n"
    "play_style=windowless\r\n";

}  // namespace

TEST_F(SaveStateTest, UntouchedRunRewritesOnlyWhatTheHostAlwaysReports) {
  load(kUserFile);
  settings_save_all();
  EXPECT_EQ(host.statuses, std::vector<int32_t>{0});
  // Rewritten keys hold their old position, while filter, fullscreen, window and maximized, which
  // the file lacked, are appended.
  EXPECT_EQ(file(),
            "# my settings\r\n"
            "graphics=amiga\r\n"
            "map_zoom=1\r\n"
            "scale_mode=fit\r\n"
            "wheel_zoom=0\r\n"
            "play_style=windowless\r\n"
            "filter=nearest\r\n"
            "fullscreen=0\r\n"
            "window=10,20,650,500\r\n"
            "maximized=0\r\n");
  // Nothing is cleared after a save: the next one writes the same.
  const std::string first = file();
  settings_save_all();
  EXPECT_EQ(file(), first);
}

TEST_F(SaveStateTest, HostRoutinesNoteValuesForTheNextSave) {
  load("");
  host.placement = false;
  host.fullscreen = 1;
  host.panels = u"10,20,0;-";
  // The on/off routines return the value they took, with nonzero made 1: 5 returns 1 and is saved
  // as aspect_4_3=1.
  EXPECT_EQ(startup_on_aspect(5), 1);
  EXPECT_EQ(startup_on_gameplay_aspect(0), 0);
  EXPECT_EQ(startup_on_scanlines(1), 1);
  EXPECT_EQ(startup_on_one_to_one(0), 0);
  EXPECT_EQ(startup_on_windowless(2), 1);
  EXPECT_EQ(startup_on_native_menu(1), 1);
  // Values are normalised on their way to the file: popup scale 3 stays 3, tool scale 7 becomes 1,
  // and audio source 9 becomes "custom" together with alt_sounds=1.
  startup_on_popup_scale(3);
  startup_on_tool_scale(7);
  startup_on_audio_source(9);
  startup_on_window_presentation(1);
  EXPECT_TRUE(host.statuses.empty());  // these wait for the host's next save
  startup_on_map_zoom(-2);              // ... which this one makes
  startup_on_wheel_zoom(3);
  // One status for each of the two zoom calls. The second save adds wheel_zoom, with 3 written as
  // 1, so that key stands last.
  ASSERT_EQ(host.statuses, (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(file(),
            "scale_mode=fit\r\n"
            "filter=nearest\r\n"
            "aspect_4_3=1\r\n"
            "aspect_play_4_3=0\r\n"
            "audio_source=custom\r\n"
            "alt_sounds=1\r\n"
            "crt_scanlines=1\r\n"
            "one_to_one=0\r\n"
            "popup_scale=3\r\n"
            "tool_scale=1\r\n"
            "fullscreen=1\r\n"
            "map_zoom=-2\r\n"
            "play_style=windowless\r\n"
            "windowless=1\r\n"
            "window_presentation=system75\r\n"
            "native_game_menu=1\r\n"
            "native_panels=10,20,0;-\r\n"
            "wheel_zoom=1\r\n");  // new keys go to the end, in the order of the saves
}

TEST_F(SaveStateTest, GraphicsKeyFollowsTheStyleAndTheDosInstance) {
  struct Case {
    const char* name;
    void (*act)();
    int32_t dos_instance, kind;
    ModSelectionState mods;
    const char* graphics;      // null: not written
    const char* dos_graphics;  // null: not written
  };
  // With dos_instance 0, choosing a sub-style writes dos_graphics=vga, but choosing just the DOS
  // style leaves that key out; with instance 1 both routes write "ega".
  const Case cases[] = {
      {"EGA sub-style", [] { startup_on_dos_style(1); }, 1, 0, {}, "dos-ega", "ega"},
      {"PC-98 sub-style", [] { startup_on_dos_style(2); }, 2, 0, {}, "dos-pc98", "pc98"},
      {"sub-style out of range", [] { startup_on_dos_style(7); }, 0, 0, {}, "dos", "vga"},
      {"DOS style on VGA", [] { startup_on_style(1); }, 0, 0, {}, "dos", nullptr},
      {"DOS style on EGA", [] { startup_on_style(1); }, 1, 0, {}, "dos-ega", "ega"},
      {"modern", [] { startup_on_style(5); }, 0, 0, {}, "modern", nullptr},
      {"custom number without Custom on", [] { startup_on_style(6); }, 0, 0, {}, "windows", nullptr},
      {"style chosen outside the mods ends Custom", [] { startup_on_style(2); }, 0, 0, mods_state(1, 0, 0), "amiga", nullptr},
      {"style switched by the mods keeps Custom", [] { startup_on_style(0); }, 0, 0, mods_state(1, 0, 1), "custom", nullptr},
      {"touched by the mods: the kind in force", [] { settings_save_all(); }, 2, 1, mods_state(0, 1, 0), "dos-pc98", nullptr},
      {"nothing noted", [] { settings_save_all(); }, 1, 3, {}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both globals carry over from the previous row, so they are set again before the act;
    // otherwise "nothing noted" would still see an earlier style.
    pending_settings = kPendingUnset;
    mod_selection = c.mods;
    host.dos_instance = c.dos_instance;
    host.kind = c.kind;
    load("");
    // No save call follows, so the style routines themselves have to bring the keys into the
    // store.
    c.act();
    const char16_t* g = settings_lookup(&settings_store(), "graphics");
    const char16_t* d = settings_lookup(&settings_store(), "dos_graphics");
    // "-" stands for an absent key, which keeps a null pointer out of the string constructor.
    EXPECT_EQ(g ? std::u16string(g) : u"-", c.graphics ? ascii16(c.graphics) : u"-");
    EXPECT_EQ(d ? std::u16string(d) : u"-", c.dos_graphics ? ascii16(c.dos_graphics) : u"-");
  }
}

TEST_F(SaveStateTest, FailuresReportStatusAndChangeNothing) {
  // A refused set: nothing is written, the store stays.
  load(kUserFile);
  // The line break makes the panels value unacceptable. The zoom noted along with it is held back
  // too, so map_zoom stays 1.
  host.panels = u"bad\npanel";
  startup_on_map_zoom(2);
  EXPECT_EQ(host.statuses.back(), 1);
  EXPECT_EQ(file(), kUserFile);
  EXPECT_TRUE(settings_is(&settings_store(), "map_zoom", "1"));

  // A file too large to read is never overwritten.
  host.panels.clear();
  // One byte over the limit, the smallest size that must be refused.
  const std::string big(kSettingsMaxFileBytes + 1, '#');
  load(big);
  settings_save_all();
  EXPECT_EQ(host.statuses.back(), 1);
  EXPECT_EQ(file(), big);
  // Also shows that the refused save left no second file behind in the folder.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"qor64.cfg"});

  // No settings folder: kept in memory only.
  settings_load(&settings_store(), nullptr);
  startup_on_map_zoom(-1);
  // Status 2 differs from the failure status 1: the new value did reach the store.
  EXPECT_EQ(host.statuses.back(), 2);
  EXPECT_TRUE(settings_is(&settings_store(), "map_zoom", "-1"));
}

TEST_F(SaveStateTest, LayoutScreenIsRewrittenOnlyWhenItChanges) {
  load("layout_screen=1024x768\r\n");
  startup_system().create_new_file = [](const char16_t*, int32_t*) -> intptr_t { return -1; };  // any save fails
  // Answering 0 while file creation is made to fail shows that an unchanged size causes no save.
  EXPECT_EQ(startup_save_layout_screen(1024, 768), 0);
  // A failed save puts the old value back. That is what lets the same size be tried again below
  // instead of being taken as unchanged.
  EXPECT_EQ(startup_save_layout_screen(1280, 960), -1);
  EXPECT_TRUE(settings_is(&settings_store(), "layout_screen", "1024x768"));
  startup_system() = startup_system_default();
  EXPECT_EQ(startup_save_layout_screen(1280, 960), 0);
  EXPECT_EQ(file(), "layout_screen=1280x960\r\n");
  settings_load(&settings_store(), nullptr);
  EXPECT_EQ(startup_save_layout_screen(800, 600), 1);
}

TEST(StartupInitialStyle, CommandLineThenTheSettings) {
  // -1 means that the option was not given, because 0 is a valid choice for it.
  CommandLineOptions none{};
  none.graphics = -1;
  none.dos_style = -1;
  none.aspect = -1;
  auto store = std::make_unique<SettingsStore>();
  settings_load(store.get(), nullptr);
  // Reloading empties the shared store, so each call leaves at most one key in it and replaces
  // what an earlier call set up.
  auto with = [&](const char* key, const char16_t* value) {
    settings_load(store.get(), nullptr);
    if (key) settings_set(store.get(), key, value);
    return store.get();
  };
  // Style: --graphics first, then the key.
  const std::pair<const char16_t*, int32_t> styles[] = {
      {u"custom", 6}, {u"modern", 5}, {u"snes", 4},      {u"atarist", 3}, {u"amiga", 2},
      {u"dos", 1},    {u"dos-ega", 1}, {u"dos-pc98", 1}, {u"Amiga", 0},   {u"windows", 0}};
  for (const auto& [value, style] : styles) EXPECT_EQ(startup_initial_style(&none, with("graphics", value)), style);
  EXPECT_EQ(startup_initial_style(&none, with(nullptr, nullptr)), 0);
  CommandLineOptions given = none;
  given.graphics = 3;
  EXPECT_EQ(startup_initial_style(&given, with("graphics", u"dos")), 3);

  // DOS sub-style: --graphics's sub-style, then "graphics", then "dos_graphics".
  struct Sub {
    const char16_t *graphics, *dos_graphics;
    int32_t sub;
  };
  // A DOS name in "graphics" settles the matter, so "dos" with "ega" gives 0. "amiga" says nothing
  // about DOS, so there "dos_graphics" decides and gives 1.
  const Sub subs[] = {{u"dos-ega", u"pc98", 1}, {u"dos-pc98", nullptr, 2}, {u"dos", u"ega", 0},
                      {u"amiga", u"ega", 1},    {nullptr, u"pc98", 2},     {nullptr, u"vga", 0},
                      {nullptr, u"EGA", 0},     {nullptr, nullptr, 0}};
  for (const Sub& s : subs) {
    settings_load(store.get(), nullptr);
    if (s.graphics) settings_set(store.get(), "graphics", s.graphics);
    if (s.dos_graphics) settings_set(store.get(), "dos_graphics", s.dos_graphics);
    EXPECT_EQ(startup_initial_dos_style(&none, store.get()), s.sub);
  }
  // 0 must win over the setting's 1, so "given" has to be tested against -1 and not against zero.
  given.dos_style = 0;
  EXPECT_EQ(startup_initial_dos_style(&given, with("graphics", u"dos-ega")), 0);

  // Aspect: --aspect, else bit 0 unless "aspect_4_3" is "0", bit 1 when "aspect_play_4_3" is "1".
  EXPECT_EQ(startup_initial_aspect(&none, nullptr), 1);
  EXPECT_EQ(startup_initial_aspect(&none, with(nullptr, nullptr)), 1);
  EXPECT_EQ(startup_initial_aspect(&none, with("aspect_4_3", u"0")), 0);
  EXPECT_EQ(startup_initial_aspect(&none, with("aspect_4_3", u"no")), 1);
  // Bit 0 is on by default and bit 1 is added: 1 + 2 = 3.
  EXPECT_EQ(startup_initial_aspect(&none, with("aspect_play_4_3", u"1")), 3);
  given.aspect = 2;
  EXPECT_EQ(startup_initial_aspect(&given, with("aspect_4_3", u"0")), 2);
}
