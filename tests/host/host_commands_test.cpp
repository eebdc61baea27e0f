// The host commands over a fake controller, zoom layer, sound output, host interface and window:
// what each id calls and tells and when it saves the settings; the system menu's items and
// states; the exit state and the exit request.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "host/host_commands.h"
#include "host/host_exit.h"
#include "host/host_interface.h"
#include "host/host_ring.h"
#include "host/host_sfx.h"
#include "host/host_window.h"
#include "host/host_window_choice.h"
#include "present/present_routines.h"
#include "sound/sound_routines.h"
#include "support/host_double.h"
#include "zoom/zoom_routines.h"

namespace {

// The neighbours' state and a log of every call they receive, one "name args" entry each.
struct World {
  std::vector<std::string> log;
  int32_t mode = 1, filter = 1, aspect = 2;
  int32_t crt = 0, one_to_one = 0, one_to_one_active = 0;
  int32_t dos_available = 1, dos_refuses = 0, kind = 0;
  int32_t zoom_level = 0, zoom_takes = 0, zoom_in_blocked = 0;
  int32_t source = 0, source9_bits = 3;
  int32_t fullscreen = 0;
  int32_t confirm_answer = 0;  // what the exit confirmation answers: 1 exit
};
World* g_world = nullptr;
World& w() { return *g_world; }

void note(const std::string& s) { w().log.push_back(s); }
std::string num(int32_t v) { return std::to_string(v); }

class Commands : public ::testing::Test {
 protected:
  void SetUp() override {
    g_world = &world;
    host_set_wheel_zoom(1);
    PresentRoutines p;
    p.get_scaling = [](int32_t* m, int32_t* f, int32_t* a) {
      *m = w().mode;
      *f = w().filter;
      *a = w().aspect;
    };
    p.set_scaling = [](int32_t m, int32_t f, uint32_t a) { note("scaling " + num(m) + " " + num(f) + " " + num(a)); };
    p.crt_scanlines = [] { return w().crt; };
    p.set_crt_scanlines = [](int32_t f) { return note("crt " + num(f)), f; };
    p.one_to_one = [] { return w().one_to_one; };
    p.one_to_one_active = [] { return w().one_to_one_active; };
    p.set_one_to_one = [](int32_t f) { return note("one_to_one " + num(f)), f; };
    p.set_popup_scale = [](int32_t n) { return note("popup " + num(n)), n; };
    p.set_tool_scale = [](int32_t n) { return note("tool " + num(n)), n; };
    p.dos_available = [] { return w().dos_available; };
    p.select_dos_instance = [](int32_t i) { return note("dos " + num(i)), w().dos_refuses != 0 ? -1 : 0; };
    p.kind_in_force = [] { return w().kind; };

    ZoomRoutines z;
    z.level = [] { return w().zoom_level; };
    z.in_blocked = [] { return w().zoom_in_blocked; };
    z.command = [](int32_t a, int32_t s, int32_t an, int32_t x, int32_t y) {
      note("zoom " + num(a) + " " + num(s) + " " + num(an) + " " + num(x) + " " + num(y));
      return w().zoom_takes;
    };
    zoom_routines = z;

    SoundRoutines so;
    so.snd_source_availability = [](int32_t s) { return s == 9 ? w().source9_bits : 3; };
    so.snd_select_source = [](int32_t s) { return note("source " + num(s)), s; };
    sound_routines = so;

    p.present_w16_screen = [] { note("present"); };
    p.choose_kind = [](int32_t k) { return note("choose " + num(k)), 1; };  // in force already
    p.set_native_windows = [](int32_t f) { return note("native_windows " + num(f)), f; };
    present_routines = p;

    HostCommandOps c;
    c.is_fullscreen = [] { return w().fullscreen; };
    c.show_about = [] { note("about"); };
    c.confirm_exit = [] { return note("confirm"), w().confirm_answer; };
    c.open_options = [] { note("options"); };
    host_command_ops = c;

    host_interface_clear();
    host_shell_ops.repaint = [] { note("invalidate"); };
    host_shell_ops.rebuild_cursor = [] { note("cursor"); };
    host_on_aspect([](int32_t v) { note("tell aspect " + num(v)); });
    host_on_gameplay_aspect([](int32_t v) { note("tell gameplay_aspect " + num(v)); });
    host_on_dos_style([](int32_t v) { note("tell dos_style " + num(v)); });
    host_on_map_zoom([](int32_t v) { note("tell map_zoom " + num(v)); });
    host_on_wheel_zoom([](int32_t v) { note("tell wheel_zoom " + num(v)); });
    host_on_scanlines([](int32_t v) { note("tell scanlines " + num(v)); });
    host_on_one_to_one([](int32_t v) { note("tell one_to_one " + num(v)); });
    host_on_popup_scale([](int32_t v) { note("tell popup_scale " + num(v)); });
    host_on_tool_scale([](int32_t v) { note("tell tool_scale " + num(v)); });
    host_on_audio_source([](int32_t v) { note("tell audio_source " + num(v)); });
    host_on_windowless([](int32_t v, int32_t style) { note("tell windowless " + num(v) + " " + num(style)); });
    host_on_locate_dos([] { note("locate_dos depth " + num(host_modal_depth()) + " paused " + num(host_clock_paused())); });
    host_on_locate_amiga(
        [] { note("locate_amiga depth " + num(host_modal_depth()) + " paused " + num(host_clock_paused())); });
    CustomGraphicsOps custom{};
    custom.mod_command = [](int32_t cmd, int32_t i, void* owner) {
      note("custom " + num(cmd) + " " + num(i) + (owner == host_window_handle() ? " window" : " ?"));
      return 1;
    };
    host_set_custom_graphics_ops(&custom);
    static const uint8_t kSound[4] = {1, 2, 3, 4};
    host_set_sfx(5, kSound, 4);
    host_sfx_routines.source_in_force = [] { return w().source; };
    host_window_choice_clear();
    host_set_window_choice(Choice{0, 0, 0}, 0);

    host_ring_ops().toggle_full_screen = [] { note("fullscreen"); };
    host_ring_ops().refresh_system_menu = [] { note("menu"); };
    host_ring_ops().exit_request = [](int32_t k) { note("exit_request " + num(k)); };
    host_on_settings_save([] { note("save"); });
  }
  void TearDown() override {
    host_window_choice_clear();
    present_routines = PresentRoutines{};
    zoom_routines = ZoomRoutines{};
    sound_routines = SoundRoutines{};
    host_sfx_routines = HostSfxRoutines{};
    host_shell_ops = HostShellOps{};
    host_command_ops = HostCommandOps{};
    host_ring_ops() = host_ring_ops_default();
    host_interface_clear();
    g_world = nullptr;
  }

  std::string run(uint32_t id) {
    world.log.clear();
    EXPECT_EQ(host_command(id), 1) << std::hex << id;
    std::string joined;
    for (const std::string& s : world.log) joined += (joined.empty() ? "" : "|") + s;
    return joined;
  }

  HostDouble host;
  World world;
};

// Every command id from one state: fit mode, sharp filter, the gameplay aspect bit set, no
// scanlines, no 1:1, the Windows style, zoom level 0, wheel zoom on, custom sounds present.
TEST_F(Commands, EachIdCallsItsRoutinesTellsAndSavesAsItsRowSays) {
  struct Row {
    uint32_t id;
    const char* calls;
  };
  const Row rows[] = {
      {0x1010, "scaling 0 1 2|cursor|invalidate|menu|save"},
      {0x1020, "scaling 1 1 2|cursor|invalidate|menu|save"},
      {0x1040, "scaling 1 0 2|cursor|invalidate|menu|save"},
      {0x1050, "scaling 1 1 2|cursor|invalidate|menu|save"},
      {0x1060, "scaling 1 1 3|cursor|invalidate|menu|tell aspect 1|save"},
      {0x1120, "scaling 1 1 0|cursor|invalidate|menu|tell gameplay_aspect 0|save"},
      {0x1070, "fullscreen|save"},
      {0x1080, "about"},
      {0x1090, "present|choose 0"},
      {0x1160, "present|choose 2"},
      {0x1190, "present|choose 3"},
      {0x11C0, "present|choose 4"},
      {0x11D0, "present|choose 5"},
      {0x1100, "present|choose -1"},
      {0x10A0, "dos 0|tell dos_style 0|present|choose 1"},
      {0x11A0, "dos 1|tell dos_style 1|present|choose 1"},
      {0x11B0, "dos 2|tell dos_style 2|present|choose 1"},
      {0x10B0, "locate_dos depth 1 paused 1|menu"},
      {0x1170, "locate_amiga depth 1 paused 1"},
      {0x10C0, "zoom 4 1 0 0 0|menu|tell map_zoom 0"},
      {0x10D0, "zoom 5 1 0 0 0|menu|tell map_zoom 0"},
      {0x10E0, "zoom 3 1 0 0 0|menu|tell map_zoom 0"},
      {0x10F0, "menu|tell wheel_zoom 0"},
      {0x1130, "crt 1|menu|tell scanlines 1|save"},
      {0x1140, "source 9|tell audio_source 9|save"},
      {0x1150, "one_to_one 1|cursor|invalidate|menu|tell one_to_one 1|save"},
      {0x1180, "options"},
      {0x11E0, "popup 1|invalidate|tell popup_scale 1|save"},
      {0x11F0, "popup 2|invalidate|tell popup_scale 2|save"},
      {0x1200, "popup 3|invalidate|tell popup_scale 3|save"},
      {0x1210, "tool 1|invalidate|tell tool_scale 1|save"},
      {0x1220, "tool 2|invalidate|tell tool_scale 2|save"},
      {0x1230, "tool 3|invalidate|tell tool_scale 3|save"},
      {0x1240, "custom 6 -1 window"},
      {0xF060, "exit_request 0"},
  };
  for (const Row& row : rows) {
    host_set_wheel_zoom(1);
    EXPECT_EQ(run(row.id), row.calls) << std::hex << row.id;
    EXPECT_EQ(host_modal_depth(), 0);
    EXPECT_EQ(host_clock_paused(), 0);
  }
}

// The branches a row does not show: a refused DOS instance beeps and stops; the DOS kind already
// in force only refreshes; no DOS graphics go straight to the DOS style; a zoom the layer takes
// itself is done; the wheel and the play style switch back; the custom sounds switch back to the
// game's and do nothing without a custom sound or while source 9 is not usable; no mod kit, no call.
TEST_F(Commands, BranchesOfDosZoomSoundsWheelAndModKit) {
  world.dos_refuses = 1;
  EXPECT_EQ(run(0x11A0), "dos 1");
  EXPECT_EQ(host.beeps, 1);
  world.dos_refuses = 0;
  world.kind = 1;
  EXPECT_EQ(run(0x11B0), "dos 2|tell dos_style 2|menu");
  world.dos_available = 0;
  EXPECT_EQ(run(0x10A0), "present|choose 1");

  world.zoom_takes = 1;
  EXPECT_EQ(run(0x10E0), "zoom 3 1 0 0 0");
  world.zoom_takes = 0;
  world.zoom_level = -1;
  EXPECT_EQ(run(0x10C0), "zoom 4 1 0 0 0|menu|tell map_zoom -1");

  host_set_wheel_zoom(0);
  EXPECT_EQ(run(0x10F0), "menu|tell wheel_zoom 1");
  EXPECT_EQ(host_wheel_zoom(), 1);
  // Windowless play and back, keeping the rest of the choice; the window choice tells and saves.
  EXPECT_NE(run(0x1110).find("native_windows 1"), std::string::npos);
  EXPECT_EQ(host_window_choice().requested.play_style, 1);
  EXPECT_NE(std::find(world.log.begin(), world.log.end(), "tell windowless 1 1"), world.log.end());
  EXPECT_NE(run(0x1110).find("native_windows 0"), std::string::npos);
  EXPECT_EQ(host_window_choice().requested.play_style, 0);

  world.source = 9;
  EXPECT_EQ(run(0x1140), "source 0|tell audio_source 0|save");
  world.source = 0;
  world.source9_bits = 1;
  EXPECT_EQ(run(0x1140), "");
  world.source9_bits = 3;
  host_set_sfx(5, nullptr, 0);
  EXPECT_EQ(run(0x1140), "");

  host_set_custom_graphics_ops(nullptr);
  EXPECT_EQ(run(0x1240), "");
}

// With nothing registered every host command is still handled; anything else goes to the system.
TEST(CommandsUnset, HostIdsAnswerOneOthersZero) {
  HostDouble host;
  host_ring_ops().exit_request = [](int32_t) {};  // the least exit body would end the run
  for (uint32_t id = 0x1010; id <= 0x1240; id += 0x10) {
    EXPECT_EQ(host_command(id), id == 0x1030 ? 0 : 1) << std::hex << id;
  }
  EXPECT_EQ(host_command(0xF060), 1);
  for (uint32_t id : {0u, 0x1000u, 0x1250u, 0x1011u, 0xF020u, 0xF100u}) EXPECT_EQ(host_command(id), 0) << std::hex << id;
  EXPECT_EQ(host_modal_depth(), 0);
  host_ring_ops() = host_ring_ops_default();
  host_window_choice_clear();
  host_interface_clear();
}

TEST_F(Commands, SystemMenuItemsInOrderWithCloseLast) {
  HostMenuItem items[kHostMenuItemsMax];
  const int32_t with_kit = host_system_menu_items(1, items, kHostMenuItemsMax);
  std::vector<uint32_t> ids;
  for (int32_t i = 0; i < with_kit; ++i) ids.push_back(items[i].id);
  EXPECT_EQ(ids, (std::vector<uint32_t>{0x1070, 0, 0x1180, 0x1240, 0, 0x10C0, 0x10D0, 0x10E0, 0, 0x1080, 0, 0xF060}));
  EXPECT_EQ(std::u16string(items[0].text), u"&Full screen\tAlt+Enter");
  EXPECT_EQ(std::u16string(items[6].text), u"Normal &zoom\tCtrl+Shift+0, Home");
  EXPECT_EQ(std::u16string(items[11].text), u"&Close\tAlt+F4");
  const int32_t without = host_system_menu_items(0, items, kHostMenuItemsMax);
  EXPECT_EQ(without, with_kit - 1);
  EXPECT_EQ(items[3].id, 0u);
  EXPECT_EQ(host_system_menu_items(0, items, 2), 2);
}

// Zoom out greys at the lowest level: -2, or 0 while 1:1 applies; zoom in as the layer says.
TEST_F(Commands, SystemMenuStateChecksAndGreys) {
  struct Row {
    int32_t level, one_to_one, blocked, fullscreen;
    HostMenuState want;
  };
  const Row rows[] = {
      {0, 0, 0, 0, {0, 1, 0, 0}},  {-1, 0, 0, 1, {1, 0, 0, 0}}, {-2, 0, 0, 0, {0, 0, 1, 0}},
      {0, 1, 0, 0, {0, 1, 1, 0}},  {1, 1, 0, 0, {0, 0, 0, 0}},  {2, 0, 1, 0, {0, 0, 0, 1}},
  };
  for (const Row& r : rows) {
    world.zoom_level = r.level;
    world.one_to_one_active = r.one_to_one;
    world.zoom_in_blocked = r.blocked;
    world.fullscreen = r.fullscreen;
    const HostMenuState s = host_system_menu_state();
    EXPECT_EQ(s.full_screen_checked, r.want.full_screen_checked) << r.level << " " << r.one_to_one;
    EXPECT_EQ(s.normal_zoom_checked, r.want.normal_zoom_checked) << r.level << " " << r.one_to_one;
    EXPECT_EQ(s.zoom_out_greyed, r.want.zoom_out_greyed) << r.level << " " << r.one_to_one;
    EXPECT_EQ(s.zoom_in_greyed, r.want.zoom_in_greyed) << r.level << " " << r.one_to_one;
  }
}

// Exit: a host dialog open ignores every kind; before the game's main window the run ends at
// once with 0; in a game only a confirmed request ends it; kinds above 2 are ignored.
TEST_F(Commands, ExitStateAndRequest) {
  world.log.clear();
  EXPECT_EQ(host_exit_state(), 0);
  try {
    host_exit_request(2);
    FAIL() << "no exit";
  } catch (const HostExit& e) {
    EXPECT_EQ(e.code, 0);
  }
  EXPECT_TRUE(world.log.empty());

  host_set_game_in_progress(1);
  EXPECT_EQ(host_exit_state(), 1);
  world.confirm_answer = 0;  // Cancel
  for (int32_t kind : {0, 1, 2}) host_exit_request(kind);
  EXPECT_EQ(world.log, (std::vector<std::string>{"confirm", "confirm", "confirm"}));
  host_exit_request(3);
  host_exit_request(-1);
  EXPECT_EQ(world.log.size(), 3u);

  host_modal_enter();
  EXPECT_EQ(host_exit_state(), 2);
  world.confirm_answer = 1;
  host_exit_request(1);
  host_set_game_in_progress(0);
  host_exit_request(0);
  host_modal_leave();
  EXPECT_EQ(world.log.size(), 3u);

  host_set_game_in_progress(1);
  try {
    host_exit_request(1);
    FAIL() << "no exit";
  } catch (const HostExit& e) {
    EXPECT_EQ(e.code, 0);
  }
  EXPECT_EQ(world.log.back(), "confirm");
}

}  // namespace
