// The contact save: the machine set up for a load as the saved-game fuzzer sets up its own
// (game_machine_install_play, the advisors' portraits), the world builder over it.
#include "support/game_contact_save.h"

#include <algorithm>
#include <cstdlib>

#include "game/ai/ai_diplomacy.h"
#include "game/game_globals.h"
#include "game/world/world_file_spec.h"
#include "game/world/world_resources.h"
#include "game/world/world_saved_game.h"
#include "machine/runtime/rt_call.h"
#include "support/game_checked_hook.h"
#include "support/game_checker.h"
#include "support/game_machine.h"
#include "support/game_world.h"
#include "support/host_files_memory.h"
#include "w16/w16_imports.h"

namespace {

constexpr uint32_t kContactReturn = 0x10080123;  // the turn loop's call in WinMain
constexpr uint16_t kContactMilitia = 1;           // a land unit of the synthetic rules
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
  if (!game_machine_install_play()) return contact_fail(error, "no segments");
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
  // Two squares out from the city, over a free land square between: the human's units (in the city or
  // beside it) would otherwise meet the stranger as the load resumes the human's turn, before its end.
  const CityRecord city = city_record(made.city);
  const auto free_land = [&](int32_t x, int32_t y, uint16_t* sx, uint16_t* sy) {
    if (y < 0 || y >= kMapHeight) return false;
    *sx = static_cast<uint16_t>((x + kMapWidth) % kMapWidth), *sy = static_cast<uint16_t>(y);
    const bool held = (world.layer(kLayerUnits, *sx, *sy) & 0x08u) != 0 ||
                      (world.layer(kLayerImprovementsLow, *sx, *sy) & 0x01u) != 0;
    return !world.sea(*sx, *sy) && !held;
  };
  const auto near_human = [&](uint16_t x, uint16_t y) {
    for (uint16_t u = 0; u < kGgUnitSlots; ++u) {
      const UnitRecord r = unit_record(made.human, u);
      if (r.type() == kGgFreeSlot) continue;
      const int32_t dx = std::abs(r.x() - x), dy = std::abs(r.y() - y);
      if (std::min(dx, kMapWidth - dx) <= 1 && dy <= 1) return true;
    }
    return false;
  };
  found = false;
  for (const auto& d : kContactAround) {
    uint16_t mx = 0, my = 0;
    if (!free_land(city.x() + d[0], city.y() + d[1], &mx, &my)) continue;
    if (free_land(city.x() + 2 * d[0], city.y() + 2 * d[1], &made.x, &made.y) && !near_human(made.x, made.y)) {
      found = true;
      break;
    }
  }
  if (!found) return contact_fail(error, "no free land two squares from the city");
  uint16_t slot = 0;
  while (slot < kGgUnitSlots - 1 && unit_record(made.nation, slot).type() != kGgFreeSlot) ++slot;
  world.unit(made.nation, slot, kContactMilitia, made.x, made.y);
  GameWorld::no_contact(made.human, made.nation);

  if (call(QorSaveGame, "C:\\QOR\\CONTACT.SAV") != 1) return contact_fail(error, "the game was not saved");
  made.save = files.contents("CONTACT.SAV");
  made.snapshot = game_checked_snapshot(game_image_items());
  GlobalFree(spec_block);
  *out = std::move(made);
  return true;
}
