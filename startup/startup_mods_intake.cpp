// The mod code's default routines for the intake's mod files (startup/intake).
#include "startup/intake/intake_mods.h"
#include "startup/startup_mods.h"

void mod_services_intake(ModServices* services) {
  services->read_mod = intake_read_mod;
  services->load_mod = intake_load_mod;
  services->import_mod = intake_import_mod;
  services->write_mod_list = intake_write_mod_list;
  services->migrate_graphics_mod = intake_migrate_graphics_mod;
  services->mod_path = intake_mod_path;
  services->find_modern_pack = intake_find_modern_pack;
}
