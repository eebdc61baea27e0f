// Fuzzes the saved-game loader: the input is a saved file, loaded through QorLoadGame over the
// files in memory, beside a resource file with the advisor portraits a good load reads. A load that
// answers 1 leaves every table index the game trusts inside its table and every stack ring closed,
// and the game it loaded then plays one turn with every nation the computer's: a loaded game whose
// turn never ends (the run's time limit), stops the program with a fault (an index past its table, a
// divide error) or reaches outside a block is a finding, as the loader refuses every value the game
// could not play. One that answers -1 leaves every saved byte and the map as they were; nothing may
// read or write outside a block or the file (ASan watches every host byte).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/game_globals.h"
#include "game/gr/gr_colour_match.h"
#include "game/map/map_menuz.h"
#include "game/map/map_standins.h"
#include "game/shell/shell_gr_dialogs.h"
#include "game/shell/shell_main.h"
#include "game/shell/shell_prefs.h"
#include "game/units/units_lifecycle.h"
#include "game/units/units_turn.h"
#include "game/world/world_file_spec.h"
#include "game/world/world_resources.h"
#include "game/world/world_saved_game.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "support/host_files_memory.h"
#include "w16/kernel/w16_ne.h"
#include "w16/w16_imports.h"

#include "fuzz_game.h"

namespace {

constexpr uint32_t kSavedGameReturn = 0x10080123;
constexpr char kSavedGamePath[] = "C:\\QOR\\FUZZ.SAV";

void saved_game_check(bool ok) {
  if (!ok) std::abort();
}

std::string bytes_at(FarPtr p, uint32_t n) {
  std::string s(n, '\0');
  for (uint32_t i = 0; i < n; ++i) s[i] = static_cast<char>(vm_read8(vm_huge_add(p, i)));
  return s;
}

// Every walked global and the map, as bytes.
std::string saved_state(FarPtr map) {
  std::string s;
  const SaveLayout layout = world_saved_game_layout();
  for (uint32_t r = 0; r < layout.count; ++r) s += bytes_at(layout.rows[r].global->base(), layout.rows[r].global->bytes());
  s += bytes_at(gg::g_gameTurn.base(), 2);
  return s + bytes_at(map, kSaveMapBytes);
}

bool in(int16_t v, int16_t lo, int16_t hi) { return v >= lo && v <= hi; }

bool indexes_in_range() {
  auto s = [](const GameGlobal& g, uint32_t i = 0) { return static_cast<int16_t>(gg_read16(g, i)); };
  if (!in(s(gg::g_humanPlayer), -1, 7) || !in(s(gg::g_difficultyLevel), 0, 4) || !in(s(gg::g_replayLogLength), 0, 4096))
    return false;
  for (uint32_t n = 0; n < kGgNations; ++n)
    if (!in(s(gg::g_playerQorId, n), -1, 15) || !in(s(gg::g_government, n), 0, 5)) return false;
  for (uint32_t c = 0; c < gg::g_cities.count; ++c) {
    const CityRecord city = city_record(c);
    if (!city.is_free() && city.owner() >= kGgNations) return false;
  }
  for (uint32_t u = 0; u < gg::g_units.count; ++u) {
    const uint8_t type = UnitRecord{gg_addr(gg::g_units, u)}.type();
    if (type >= kGgUnitTypes && type != kGgFreeSlot) return false;
  }
  return true;
}

// A machine fault while loading or in the loaded game's turn is a finding: the calls under way,
// outermost first, then a stop where the fuzzer keeps the input.
void abort_on_saved_game_fault(int32_t, uint32_t, uint32_t, const char* message) {
  std::fprintf(stderr, "fault: %s\n", message);
  for (uint32_t level = 0; level < vm_shadow_depth && level < 64; ++level) {
    const uint32_t at = vm_shadow_frame(level).return_address;
    std::fprintf(stderr, "  from %04X:%04X\n", at >> 16, at & 0xFFFFu);
  }
  std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_game_machine();
  vm_set_fault_callback(&abort_on_saved_game_fault);
  saved_game_check(game_machine_install_play());
  HostFilesMemory files;
  files.put("FUZZ.SAV", std::vector<uint8_t>(data, data + size));
  saved_game_check(game_machine_open_portraits(files, kSavedGameReturn) == 0);
  const int32_t resource_slots = files.open_slot_count();

  // A game in play: a pattern in every walked global and in the map.
  const uint16_t map_block = GlobalAlloc(0x42, kSaveMapBytes);
  saved_game_check(map_block != 0);
  const FarPtr map = GlobalLock(map_block);
  gg_write32(gg::g_lpScreenBuffer, 0, map);
  const SaveLayout layout = world_saved_game_layout();
  for (uint32_t r = 0; r < layout.count; ++r) {
    const GameGlobal& g = *layout.rows[r].global;
    for (uint32_t i = 0; i < g.bytes(); ++i) vm_write8(vm_far_add(g.base(), i), (i * 5 + r) & 0x7F);
  }
  for (uint32_t i = 0; i < kSaveMapBytes; ++i) vm_write8(vm_huge_add(map, i), i * 3);
  game_indexes_in_range(false);
  const std::string before = saved_state(map);

  const uint16_t spec_block = GlobalAlloc(0x42, file_spec::kBytes);
  saved_game_check(spec_block != 0);
  const FarPtr spec = GlobalLock(spec_block);
  vm_write16(vm_far_add(spec, file_spec::kPathLength), sizeof kSavedGamePath - 1);
  vm_write_bytes(vm_far_add(spec, file_spec::kPath), kSavedGamePath, sizeof kSavedGamePath);

  const uint32_t result = rt_call_caller_pops(QorLoadGame, kSavedGameReturn, spec);
  if (result == 1) {
    saved_game_check(indexes_in_range());
    saved_game_check(world_stack_rings_closed(gg::g_units.base()));
    gg_set_word(gg::g_humanPlayer, 0xFFFF);
    gg_set_word(gg::g_humanQorsMask, 0);
    rt_call_caller_pops(ProcessGameTurn, kSavedGameReturn);
  } else {
    saved_game_check(result == 0xFFFF);
    saved_game_check(saved_state(map) == before);
  }
  saved_game_check(files.contents("FUZZ.SAV") == std::vector<uint8_t>(data, data + size));
  saved_game_check(files.open_slot_count() == resource_slots);
  rt_call_caller_pops(DisposeResourceMgr, kSavedGameReturn);
  GlobalFree(spec_block);
  GlobalFree(map_block);
  return 0;
}
