// The mod code's default routines for the intake's mod files (startup/intake).
#include "startup/intake/intake_mods.h"
#include "startup/startup_mods.h"

namespace {

int32_t refuse(char* msg, uint32_t msg_size) {
  // STAND-IN(startup/intake): intake_read_mod, intake_load_mod and intake_import_mod replace this
  if (msg != nullptr && msg_size != 0) msg[0] = 0;
  return -1;
}
int32_t no_read_mod(const char16_t*, ModIdentity*, char* msg, uint32_t msg_size) { return refuse(msg, msg_size); }
int32_t no_load_mod(const char16_t*, ModSet*, char* msg, uint32_t msg_size) { return refuse(msg, msg_size); }
int32_t no_import_mod(const char16_t*, const char16_t*, const ModIdentity*, char16_t copy[260], char16_t list[260],
                      int32_t* copied, char* msg, uint32_t msg_size) {
  copy[0] = list[0] = 0;
  *copied = 0;
  return refuse(msg, msg_size);
}
int32_t no_write_list(const char16_t*, const ModList*) {
  // STAND-IN(startup/intake): intake_write_mod_list replaces this
  return -1;
}
int32_t no_migrate(const char16_t*, SettingsStore*, ModList*) {
  // STAND-IN(startup/intake): intake_migrate_graphics_mod replaces this
  return 0;
}

}  // namespace

void mod_services_intake(ModServices* services) {
  services->read_mod = no_read_mod;
  services->load_mod = no_load_mod;
  services->import_mod = no_import_mod;
  services->write_mod_list = no_write_list;
  services->migrate_graphics_mod = no_migrate;
  services->mod_path = intake_mod_path;
  services->find_modern_pack = intake_find_modern_pack;
}
