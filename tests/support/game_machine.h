// A fresh machine for the game's fuzzers and benchmarks: the runtime's data, files and streams,
// the synthetic rule set, and w16's routines and DOS handles, as the game's tests start theirs;
// and, for the saved games' ones, a game whose table indexes lie inside their tables, whose records
// and map squares hold what the game keeps, and what a good load reads after the game.
#pragma once

#include <algorithm>
#include <vector>

#include "game/game_globals.h"
#include "game/gr/gr_colour_match.h"
#include "game/map/map_menuz.h"
#include "game/map/map_standins.h"
#include "game/shell/shell_gr_dialogs.h"
#include "game/shell/shell_main.h"
#include "game/shell/shell_prefs.h"
#include "game/units/units_lifecycle.h"
#include "game/world/world_resources.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_blocks.h"
#include "support/dgroup_builder.h"
#include "support/game_rules.h"
#include "support/host_files_memory.h"
#include "support/macrsc_writer.h"
#include "support/rsc_writer.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_screen.h"
#include "w16/kernel/w16_dos.h"
#include "w16/kernel/w16_ne.h"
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

// What a loaded game and its turns call besides: the segments of a module without contents (a text
// dialog finds no template and shows nothing), the game's callbacks, window procedures and routines.
// False when the segments could not be defined.
inline bool game_machine_install_play() {
  static NeModule no_module{};
  if (ne_define_segments(&no_module) != 0) return false;
  units_install_callbacks();
  map_install_window_procs();
  map_install_routines();
  shell_install_dialog_procs();
  shell_install_routines();
  shell_install_callbacks();
  gr_install_callbacks();
  return true;
}

// Human slot 1, difficulty 2, a replay log of 10 bytes, nation n in slot n under government 1,
// city c owned by c % 8, and unit u of type u % 28 (free in every third slot when free_units),
// alone on its square (a stack ring through units of other squares is refused by a load).
inline void game_indexes_in_range(bool free_units) {
  for (uint32_t c = 0; c < gg::g_cities.count; ++c) city_record(c).set_owner(c % 8);
  for (uint32_t u = 0; u < gg::g_units.count; ++u) {
    const UnitRecord unit{gg_addr(gg::g_units, u)};
    unit.set_type(free_units && u % 3 != 0 ? kGgFreeSlot : u % 28);
    unit.set_next_in_stack(kGgFreeSlot);
  }
  gg_write16(gg::g_humanPlayer, 0, 1);
  gg_write16(gg::g_difficultyLevel, 0, 2);
  gg_write16(gg::g_replayLogLength, 0, 10);
  for (uint32_t n = 0; n < kGgNations; ++n) {
    gg_write16(gg::g_playerQorId, n, n);
    gg_write16(gg::g_government, n, 1);
  }
}

// The living cities' and units' coordinates, the cities' sizes, productions, units packed away and
// trade partners, the nations' city sizes and the squares' terrains, bodies and city marks in the
// map layers at `map` turned into values the game keeps (a load refuses others), each from the
// value it had and kept if it was one; each unit's square holds its nation's units, and a unit on
// a square another nation's city or units hold is freed.
inline void game_keep_playable(FarPtr map) {
  const auto square = [&](uint32_t x, uint32_t y, uint32_t row) { return vm_huge_add(map, (y + row) * 320 + x); };
  constexpr uint32_t kBodyRow = 50, kImprovementsLowRow = 100, kUnitsColumn = 160;
  for (uint32_t c = 0; c < gg::g_cities.count; ++c) {
    const CityRecord city = city_record(c);
    if (city.is_free()) continue;
    city.set_x(city.x() % kGgMapWidth);
    city.set_y(city.y() % kGgMapHeight);
    if (city.size() == 0) city.set_size(1);
    const int8_t code = city.production_code();
    if (!production_is_unit(code) && !production_is_building(code) && !production_is_wonder(code))
      city.set_production(static_cast<uint8_t>(static_cast<int32_t>(city.production() % (28 + 45)) - 45));
    for (uint32_t k = 0; k < 2; ++k) {
      const uint8_t stored = city.stored_unit(k);
      if (stored != kGgFreeSlot) city.set_stored_unit(k, (stored & 0x40u) | (stored & 0x3Fu) % 28u);
    }
    for (uint32_t k = 0; k < 3; ++k)
      if (city.trade_city(k) != kGgFreeSlot) city.set_trade_city(k, city.trade_city(k) & 0x7Fu);
  }
  for (uint32_t u = 0; u < gg::g_units.count; ++u) {
    const UnitRecord unit{gg_addr(gg::g_units, u)};
    unit.set_x(unit.x() % kGgMapWidth);
    unit.set_y(unit.y() % kGgMapHeight);
  }
  for (uint32_t n = 0; n < kGgNations; ++n)
    gg_write16(gg::g_qorTotalCitySize, n, gg_read16(gg::g_qorTotalCitySize, n) & 0x7FFFu);
  const auto& colours = GameRules::kTerrainColor;
  for (uint32_t y = 0; y < kGgMapHeight; ++y)
    for (uint32_t x = 0; x < kGgMapWidth; ++x) {
      const uint8_t colour = static_cast<uint8_t>(vm_read8(square(x, y, 0)));
      if (std::find(colours.begin(), colours.end(), colour) == colours.end())
        vm_write8(square(x, y, 0), colours[colour % colours.size()]);
      vm_write8(square(x, y, kBodyRow), vm_read8(square(x, y, kBodyRow)) & 0x0Fu);
      vm_write8(square(x, y, kImprovementsLowRow), vm_read8(square(x, y, kImprovementsLowRow)) & 0x0Eu);
    }
  // The nation whose city or units a square holds: the city's owner, else the first units'.
  std::vector<uint8_t> nation_on(kGgMapWidth * kGgMapHeight, 0xFF);
  for (uint32_t c = 0; c < gg::g_cities.count; ++c) {
    const CityRecord city = city_record(c);
    if (city.is_free()) continue;
    const FarPtr mark = square(city.x(), city.y(), kImprovementsLowRow);
    vm_write8(mark, vm_read8(mark) | 1u);
    nation_on[city.y() * kGgMapWidth + city.x()] = city.owner();
  }
  for (uint32_t u = 0; u < gg::g_units.count; ++u) {
    const UnitRecord unit{gg_addr(gg::g_units, u)};
    if (unit.type() == kGgFreeSlot) continue;
    const uint8_t nation = static_cast<uint8_t>(u / kGgUnitSlots);
    uint8_t& held = nation_on[unit.y() * kGgMapWidth + unit.x()];
    if (held == 0xFF) held = nation;
    if (held != nation) {
      unit.set_type(kGgFreeSlot);
      continue;
    }
    const FarPtr units = square(unit.x() + kUnitsColumn, unit.y(), 0);
    vm_write8(units, (vm_read8(units) & 0xF0u) | 0x08u | nation);
  }
}

// The advisors a load sets up: the 8-bit screen's palette, GDI and DCs, and the portraits of every
// court style in a resource file opened as the game's file 0 (it stays open: one slot of files).
// 0, or -1 when the file did not open.
inline int32_t game_machine_open_portraits(HostFilesMemory& files, uint32_t return_address) {
  w16_palette_start();
  w16_gdi_start();
  w16_dc_start();
  static const std::vector<uint8_t> portraits = macrsc_writer_build(rsc_court_portraits()).bytes;
  files.put("QORDATA0.RSC", portraits);
  vm_write_bytes(gg_addr(gg::g_szQrPcResType), "QrPc", 5);
  return rt_call_caller_pops(OpenResFile, return_address, gg_addr(gg::g_resFileNames, 0)) == 0 ? 0 : -1;
}
