// A fresh machine for the game's fuzzers and benchmarks: the runtime's data, files and streams,
// the synthetic rule set, and w16's routines and DOS handles, as the game's tests start theirs;
// and, for the saved games' ones, a game whose table indexes lie inside their tables.
#pragma once

#include "game/game_globals.h"
#include "machine/vm_blocks.h"
#include "support/dgroup_builder.h"
#include "support/game_rules.h"
#include "w16/kernel/w16_dos.h"
#include "w16/w16_routines.h"

inline void game_machine_start() {
  vm_reset();
  vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, 0x10000);
  DgroupBuilder().runtime_part_one().runtime_files().runtime_streams().install();
  static const GameRules rules;
  rules.install();
  w16_install_routines();
  w16_reset_dos_handles();
}

// Human slot 1, difficulty 2, a replay log of 10 bytes, nation n in slot n under government 1,
// city c owned by c % 8, and unit u of type u % 28 (free in every third slot when free_units).
inline void game_indexes_in_range(bool free_units) {
  for (uint32_t c = 0; c < gg::g_cities.count; ++c) city_record(c).set_owner(c % 8);
  for (uint32_t u = 0; u < gg::g_units.count; ++u)
    UnitRecord{gg_addr(gg::g_units, u)}.set_type(free_units && u % 3 != 0 ? kGgFreeSlot : u % 28);
  gg_write16(gg::g_humanPlayer, 0, 1);
  gg_write16(gg::g_difficultyLevel, 0, 2);
  gg_write16(gg::g_replayLogLength, 0, 10);
  for (uint32_t n = 0; n < kGgNations; ++n) {
    gg_write16(gg::g_playerQorId, n, n);
    gg_write16(gg::g_government, n, 1);
  }
}
