// The program's own installs: after the start path's (the lower layers' tables, then the install every program
// shares), every routine-table slot still holding its least body is listed, and each must be a row of the short
// list below with its reason. A slot that leaves the defaults must leave the list too, so the list stays true.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "game/game_install.h"
#include "host/host_api.h"
#include "host/host_data_source.h"
#include "host/host_files.h"
#include "host/host_native_menu.h"
#include "host/host_sfx.h"
#include "present/pres_controller.h"
#include "routine_slots.h"
#include "startup/startup_layers.h"
#include "w16/w16_routines.h"
#include "zoom/layer/zoom_steps.h"
#include "zoom/zoom_state.h"

namespace {

// Why a slot may keep its least body: the service it waits for is not designed yet (or the default is the body).
const std::map<std::string, std::string>& whole_installs_allowed() {
  static const std::map<std::string, std::string> rows = {
      // The compositor's services that are named but not designed yet.
      {"modern_routines.compose_set_shifted", "the job planner's shift flag: not designed yet"},
      {"modern_routines.compose_layers_frame_rect", "the window layers' frame rectangle: not designed yet"},
      {"modern_routines.compose_layers_part_rects", "the window layers' part rectangles: not designed yet"},
      {"modern_routines.compose_view_mismatch", "the compositor's view check: not designed yet"},
      {"modern_routines.compose_layer_surface_ok", "the window layers' surface check: not designed yet"},
      {"modern_routines.chrome_draw_popup", "the chrome's popup painter: not designed yet"},
      {"modern_routines.chrome_draw_tool", "the chrome's tool-window painter: not designed yet"},
      {"modern_routines.pack_manifest_walk", "the default is the manifest walk itself; there is no other body"},
      {"options_routines.kit_set_screen_source", "the mod kit's screen source: the kit is not designed yet"},
      // The SNES look: its machine and presentation are not designed yet.
      {"snes_routines.presentation", "the SNES look: not designed yet"},
      {"snes_routines.status_text", "the SNES look: not designed yet"},
      {"snes_routines.snes_load_rom", "the SNES look's ROM loader: not designed yet"},
      {"snes_routines.snes_rom_loaded", "the SNES look's ROM loader: not designed yet"},
      {"snes_routines.snes_available", "the SNES look's ROM loader: not designed yet"},
      {"snes_routines.snes_play_panel_rects", "the SNES look's window pictures: not designed yet"},
  };
  return rows;
}

// Every table the installs write, as it was before, put back after the test.
struct WholeInstallsKept {
#define QOR_KEEP_TABLE(Struct, table) Struct table##_kept = table;
  QOR_ROUTINE_TABLES(QOR_KEEP_TABLE)
#undef QOR_KEEP_TABLE
  HostFileRoutines files = host_file_routines;
  HostDataRoutines data = host_data_routines;
  HostHookRoutines hooks = host_hook_routines;
  HostModRoutines mods = host_mod_routines;
  PresHostSlots slots = pres_host_slots;
  HostNativeMenuRoutines menu = host_native_menu_routines;
  HostSfxRoutines sfx = host_sfx_routines;
  ZoomSteps saved_steps = zoom_steps();  // the zoom install hands the layer its map provider too
  void restore() const {
#define QOR_PUT_TABLE(Struct, table) table = table##_kept;
    QOR_ROUTINE_TABLES(QOR_PUT_TABLE)
#undef QOR_PUT_TABLE
    host_file_routines = files;
    host_data_routines = data;
    host_hook_routines = hooks;
    host_mod_routines = mods;
    pres_host_slots = slots;
    host_native_menu_routines = menu;
    host_sfx_routines = sfx;
    zoom_steps() = saved_steps;
  }
};

TEST(WholeInstalls, EverySlotLeftAtItsDefaultWaitsForAServiceNotDesignedYet) {
  const WholeInstallsKept kept;
#define QOR_CLEAR_TABLE(Struct, table) table = Struct{};
  QOR_ROUTINE_TABLES(QOR_CLEAR_TABLE)
#undef QOR_CLEAR_TABLE
  // As the entry runs them: the lower layers' tables, then the program's own install through the start-up table,
  // and w16's own, which the start-up sequence's platform start makes.
  startup_install_layers();
  startup_routines.install_upper_layers = game_install_upper_layers;
  startup_routines.install_upper_layers();
  w16_install_routines();
  std::vector<std::string> defaults;
#define QOR_NOTE_DEFAULT(Struct, table, slot) \
  if (table.slot == Struct{}.slot) defaults.push_back(#table "." #slot);
  QOR_ROUTINE_SLOTS(QOR_NOTE_DEFAULT)
#undef QOR_NOTE_DEFAULT
  kept.restore();

  size_t slots = 0;
#define QOR_COUNT_SLOT(Struct, table, slot) ++slots;
  QOR_ROUTINE_SLOTS(QOR_COUNT_SLOT)
#undef QOR_COUNT_SLOT
  EXPECT_GT(slots, 500u) << "the headers' slots were not all found";
  std::string unexplained;
  for (const std::string& slot : defaults)
    if (whole_installs_allowed().count(slot) == 0) unexplained += "\n  " + slot;
  EXPECT_TRUE(unexplained.empty()) << "left at the least body by the program's install:" << unexplained;
  std::string filled;
  for (const auto& [slot, reason] : whole_installs_allowed())
    if (std::find(defaults.begin(), defaults.end(), slot) == defaults.end()) filled += "\n  " + slot;
  EXPECT_TRUE(filled.empty()) << "installed now, so no longer a row of the list:" << filled;
}

}  // namespace
