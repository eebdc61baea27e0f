// qor64.exe's own source: the routine tables of the layers above start-up that the product fills.
// Only the program's target compiles it, so the libraries and their tests never carry it; another
// executable built from the same libraries brings its own source of this kind instead.
#include "game/ai/ai_spaceship.h"
#include "game/cities/cities_production.h"
#include "game/cities/cities_screen.h"
#include "game/gr/gr_colour_match.h"
#include "game/map/map_menuz.h"
#include "game/map/map_standins.h"
#include "game/reports/reports_lexicon.h"
#include "game/scenes/scenes_intro.h"
#include "game/shell/shell_gr_dialogs.h"
#include "game/shell/shell_main.h"
#include "game/shell/shell_prefs.h"
#include "game/world/world_customize.h"
#include "game/units/units_lifecycle.h"
#include "options/options_routines.h"
#include "startup/startup_routines.h"

namespace {

void install_upper_layers() {
  options_install_routines();
  units_install_callbacks();
  shell_install_routines();
  shell_install_callbacks();
  map_install_window_procs();
  map_install_routines();
  world_install_window_procs();
  shell_install_dialog_procs();
  cities_install_dialog_procs();
  cities_install_screen_procs();
  ai_install_spaceship_procs();
  gr_install_callbacks();
  scenes_install_callbacks();
  reports_install_callbacks();
}

// Runs among the program's static initialisers, before wWinMain reads the table.
[[maybe_unused]] const bool g_installed =
    (startup_routines = StartupRoutines{.install_upper_layers = install_upper_layers}, true);

}  // namespace
