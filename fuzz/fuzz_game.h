// The game fuzzers' machine: a fresh machine with the runtime's data, files and streams, the
// synthetic rule set, and w16's routines and DOS handles, as the game's tests start theirs.
#pragma once

#include "machine/vm_blocks.h"
#include "support/dgroup_builder.h"
#include "support/game_rules.h"
#include "w16/kernel/w16_dos.h"
#include "w16/w16_routines.h"

inline void fuzz_game_machine() {
  vm_reset();
  vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, 0x10000);
  DgroupBuilder().runtime_part_one().runtime_files().runtime_streams().install();
  static const GameRules rules;
  rules.install();
  w16_install_routines();
  w16_reset_dos_handles();
}
