// The contact save: the machine set up as the saved-game fuzzer sets up its own for a load (no
// module, the game's callbacks and routines, the advisors' portraits), the world builder over it.
#include "support/game_contact_save.h"

#include "game/ai/ai_diplomacy.h"
#include "game/game_globals.h"
#include "game/gr/gr_colour_match.h"
#include "game/map/map_menuz.h"
#include "game/map/map_standins.h"
#include "game/shell/shell_gr_dialogs.h"
#include "game/shell/shell_main.h"
#include "game/shell/shell_prefs.h"
#include "game/units/units_lifecycle.h"
#include "game/world/world_file_spec.h"
#include "game/world/world_resources.h"
#include "game/world/world_saved_game.h"
#include "machine/runtime/rt_call.h"
#include "support/game_checked_hook.h"
#include "support/game_checker.h"
#include "support/game_machine.h"
#include "support/game_world.h"
#include "support/host_files_memory.h"
#include "w16/kernel/w16_ne.h"
#include "w16/w16_imports.h"

namespace {

constexpr uint32_t kContactReturn = 0x10080123;  // the turn loop's call in WinMain
constexpr uint8_t kContactFortified = 0x08;
constexpr uint16_t kContactMilitia = 1;           // a land unit of the synthetic rules
constexpr uint16_t kContactShields = 250;         // more than any unit of the rules costs
constexpr int8_t kContactAround[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

FarPtr contact_spec(uint16_t block, const char* path) {
  const FarPtr spec = GlobalLock(block);
  for (uint32_t i = 0; i < file_spec::kBytes; ++i) vm_write8(vm_far_add(spec, i), 0);
  const uint32_t length = static_cast<uint32_t>(std::char_traits<char>::length(path));
  vm_write16(vm_far_add(spec, file_spec::kPathLength), static_cast<uint16_t>(length));
  vm_write_bytes(vm_far_add(spec, file_spec::kPath), path, length + 1);
  return spec;
}

bool contact_fail(std::string* error, const std::string& why) {
  if (error != nullptr) *error = why;
  return false;
}

}  // namespace

bool game_contact_save(const std::vector<uint8_t>& saved, GameContactSave* out, std::string* error) {
  game_machine_start();
  static NeModule no_module{};  // a text dialog finds no template and shows nothing
  if (ne_define_segments(&no_module) != 0) return contact_fail(error, "no segments");
  units_install_callbacks();
  map_install_window_procs();
  map_install_routines();
  shell_install_dialog_procs();
  shell_install_routines();
  shell_install_callbacks();
  gr_install_callbacks();
  GameWorld world;
  HostFilesMemory files;
  files.put("SEEDED.SAV", saved);
  if (game_machine_open_portraits(files, kContactReturn) != 0) return contact_fail(error, "no portraits");
  const uint16_t spec_block = GlobalAlloc(0x42, file_spec::kBytes);
  if (spec_block == 0) return contact_fail(error, "no room for a file spec");
  const auto call = [&](uint32_t (*routine)(uint32_t, FarPtr), const char* path) {
    return rt_call_caller_pops(routine, kContactReturn, contact_spec(spec_block, path)) & 0xFFFFu;
  };
  if (call(QorLoadGame, "C:\\QOR\\SEEDED.SAV") != 1) return contact_fail(error, "the saved game did not load");

  GameContactSave made;
  made.human = gg_word(gg::g_humanPlayer);
  if (made.human >= kGgNations) return contact_fail(error, "no human nation");
  bool found = false;
  for (uint16_t c = 0; c < gg::g_cities.count && !found; ++c) {
    const CityRecord city = city_record(c);
    if (!city.is_free() && city.owner() == made.human) made.city = c, found = true;
  }
  if (!found) return contact_fail(error, "the human has no city");
  const uint16_t alive = gg_word(gg::g_aliveQorsMask);
  found = false;
  for (uint16_t n = 1; n < kGgNations && !found; ++n) {
    const bool met = (gg_read16(gg::g_diplomacyStatus, made.human * kGgNations + n) & kDiploContact) != 0;
    if (n != made.human && (alive >> n & 1u) != 0 && !met) made.nation = n, found = true;
  }
  if (!found) return contact_fail(error, "no computer nation left to meet");
  const CityRecord city = city_record(made.city);
  found = false;
  for (const auto& d : kContactAround) {
    const int32_t x = (city.x() + d[0] + kMapWidth) % kMapWidth, y = city.y() + d[1];
    if (y < 0 || y >= kMapHeight) continue;
    const auto sx = static_cast<uint16_t>(x), sy = static_cast<uint16_t>(y);
    const bool held = (world.layer(kLayerUnits, sx, sy) & 0x08u) != 0 ||
                      (world.layer(kLayerImprovementsLow, sx, sy) & 0x01u) != 0;
    if (!world.sea(sx, sy) && !held) made.x = sx, made.y = sy, found = true;
    if (found) break;
  }
  if (!found) return contact_fail(error, "no free land beside the city");
  uint16_t slot = 0;
  while (slot < kGgUnitSlots - 1 && unit_record(made.nation, slot).type() != kGgFreeSlot) ++slot;
  const UnitRecord stranger = world.unit(made.nation, slot, kContactMilitia, made.x, made.y);
  stranger.set_status(kContactFortified);
  GameWorld::no_contact(made.human, made.nation);
  city.set_shields(kContactShields);

  if (call(QorSaveGame, "C:\\QOR\\CONTACT.SAV") != 1) return contact_fail(error, "the game was not saved");
  made.save = files.contents("CONTACT.SAV");
  made.snapshot = game_checked_snapshot(game_image_items());
  GlobalFree(spec_block);
  *out = std::move(made);
  return true;
}
