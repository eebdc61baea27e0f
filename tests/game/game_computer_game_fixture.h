// The fixture of a whole game played by the computer alone: a world made by the game's own
// generator and set-up with every nation handed to the computer before the first turn, whatever
// waits for a player answered at once, the game's turn played with a checker of the world's
// invariants after every turn, saved and loaded every 50th turn with every item of the image
// compared, and the saved files' bytes kept for the turns asked. The tests and the benchmark of
// the computer game share it.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "game/units/units_turn.h"
#include "game/world/world_customize.h"
#include "game/world/world_nations.h"
#include "game/world/world_rll.h"
#include "game/world/world_file_spec.h"
#include "game/world/world_saved_game.h"
#include "machine/runtime/rt_mem.h"
#include "machine/vm_fault.h"
#include "machine/vm_frame.h"
#include "machine/vm_regs.h"
#include "support/machine_fixture.h"
#include "world_dialogs_fixture.h"


// The game function that holds a 16-bit address: the nearest function at or below it in its segment.
inline std::string computer_game_function_at(uint32_t address) {
  const FunctionRecord* best = nullptr;
  for (const FunctionRecord& f : vm_function_table)
    if (f.address >> 16 == address >> 16 && f.address <= address && (best == nullptr || f.address > best->address))
      best = &f;
  char at[16];
  std::snprintf(at, sizeof at, "%04X:%04X", address >> 16, address & 0xFFFFu);
  return best != nullptr ? std::string(best->name) + "@" + at : std::string(at);
}
// The callers under way at a fault, outermost first, from the frames' shadow copies.
inline std::string computer_game_call_chain() {
  std::string out;
  const uint32_t depth = std::min<uint32_t>(vm_shadow_depth, 4096);
  for (uint32_t level = 0; level < depth; ++level)
    out += computer_game_function_at(vm_shadow_frame(level).return_address) + " > ";
  return out;
}

class ComputerGameTest : public WorldDialogTest {
 protected:
  using Bytes = std::vector<uint8_t>;
  static constexpr uint32_t kTurnLimit = 400, kSaveEvery = 50;
  static constexpr int16_t kTreasuryCap = 30000;
  static constexpr uint8_t kOccupied = 0x08, kCityBit = 0x01;

  void SetUp() override {
    WorldDialogTest::SetUp();
    open_setup_resources();
    gg_write32(gg::g_pScreenPort, 0, gg_addr(gg::g_offscreenPort));
    spec_block_ = GlobalAlloc(0x42, 0x400);
    ASSERT_NE(spec_block_, 0u);
    answered_ = 0;
    w16_set_queue_hooks(&w16_window_filter, &ComputerGameTest::answer_anything, &w16_dispatch_to_window);
    vm_set_fault_callback(&machine_fixture_detail::record_fault);
  }
  void TearDown() override {
    vm_set_fault_callback(nullptr);
    GlobalFree(spec_block_);
    WorldDialogTest::TearDown();
  }

  // A new process: the machine and the game's data as a start finds them.
  void restart() {
    TearDown();
    call_.~GameCall();  // its listeners and hooks go with the old machine
    new (&call_) GameCall();
    watching_starts_ = false;
    SetUp();
  }
  // Bytes of a block past its first 64 KiB, through the huge pointer's arithmetic.
  static void put_huge(FarPtr at, const Bytes& bytes) {
    for (uint32_t i = 0; i < bytes.size(); ++i) vm_write8(vm_huge_add(at, i), bytes[i]);
  }
  static Bytes get_huge(FarPtr at, uint32_t count) {
    Bytes out(count);
    for (uint32_t i = 0; i < count; ++i) out[i] = vm_read8(vm_huge_add(at, i));
    return out;
  }

  // Whatever waits for a player (a menu, a message, a report) is answered with its first choice or
  // a key: a computer game asks nobody, so each one is counted.
  static uint16_t answer_anything(int32_t all_windows, uint16_t filter_window) {
    const uint16_t window = w16_next_paint_window(all_windows, filter_window);
    if (window != 0 || gg_read32(gg::g_currentDialogPort) == 0) return window;
    const uint16_t dialog = window_of(gg_read32(gg::g_currentDialogPort));
    ++answered_;
    if (gg_word(gg::g_menuActive) == 1) post(dialog, kW16WmCommand, 101);
    else post(dialog, kWmChar, 13);
    return 0;
  }

  // A world from the generator, the set-up's first answers, then every nation the computer's.
  void new_game(uint16_t seed) {
    gg_set_word(gg::g_mainMenuChoice, 0);
    gg_set_word(gg::g_nextHistorianTurn, 0);
    for (uint32_t i = 0; i < gg::g_bodySizes.count; ++i) gg_write16(gg::g_bodySizes, i, 0);
    rt16::srand(kRtTestReturn, seed);
    call_(BeginWorldCreation, VM_FN(BeginWorldCreation));
    call_(RunNewGameSetup, VM_FN(RunNewGameSetup));
    gg_set_word(gg::g_humanPlayer, 0xFFFF);
    gg_set_word(gg::g_humanQorsMask, 0);
    answered_ = 0;
    for (uint16_t n = 0; n < kGgNations; ++n) count_start(n);
    if (!watching_starts_) call_.also_watch(VM_FROM(InitQorvania), "InitQorvania", kVmHookOnEntry);
    watching_starts_ = true;
  }

  // One game turn; false (with the fault and the calls under way) when the program stopped.
  bool play_turn() {
    try {
      call_(ProcessGameTurn, VM_FN(ProcessGameTurn));
      for (const CallEvent& e : call_.events())
        if (e.callee == VM_FROM(InitQorvania)) count_start(vm_read16(vm_far(kVmDataSelector, e.args)) & 7u);
      return true;
    } catch (const HostExit&) {
      const CapturedFault& f = machine_fixture_detail::last_fault();
      ADD_FAILURE() << "turn " << gg_word(gg::g_gameTurn) << ": fault " << f.kind << ": " << f.message << "\n"
                    << computer_game_call_chain();
      return false;
    }
  }

  // The first invariant the world breaks, or "".
  // A nation's start (the game's set-up, or a nation coming into play later) clears its counts
  // after its first unit is made: from then on every unit made or lost is counted, so the units
  // the table leaves out stay as many as the start left.
  static void count_start(uint16_t n) {
    for (uint16_t t = 0; t < kGgUnitTypes; ++t) {
      int32_t live = 0;
      for (uint16_t s = 0; s < kGgUnitSlots; ++s) live += unit_record(n, s).type() == t;
      uncounted_[n][t] = live - static_cast<int16_t>(gg_read16(gg::g_activeUnits, n * kGgUnitTypes + t));
    }
  }
  static std::string broken_invariant() {
    char what[160];
    std::map<uint32_t, uint16_t> nation_on;  // square -> the nation whose units stand there
    for (uint16_t n = 0; n < kGgNations; ++n) {
      std::vector<uint16_t> per_type(kGgUnitTypes, 0);
      for (uint16_t s = 0; s < kGgUnitSlots; ++s) {
        const UnitRecord u = unit_record(n, s);
        if (u.type() == kGgFreeSlot) continue;
        const auto fail = [&](const char* why) {
          std::snprintf(what, sizeof what, "unit %u of nation %u (type %u at %u, %u): %s", s, n, u.type(), u.x(), u.y(),
                        why);
          return std::string(what);
        };
        if (u.type() >= kGgUnitTypes) return fail("type out of range");
        ++per_type[u.type()];
        if (u.x() >= kGgMapWidth || u.y() >= kGgMapHeight) return fail("off the map");
        const uint8_t units = units_byte(u.x(), u.y());
        if ((units & kOccupied) == 0 || (units & 7u) != n) return fail("its square does not hold its nation's units");
        const uint32_t square = u.x() * kGgMapHeight + u.y();
        const auto [it, fresh] = nation_on.emplace(square, n);
        if (!fresh && it->second != n) return fail("a square holds units of two nations");
        // The stack ring through the unit comes back to it, through live units on its square.
        uint16_t at = s;
        for (uint32_t k = 0;; ++k) {
          const uint8_t next = unit_record(n, at).next_in_stack();
          if (next == kGgFreeSlot) {
            if (at != s) return fail("its stack ends before coming back");
            break;
          }
          if (next >= kGgUnitSlots || k == kGgUnitSlots) return fail("its stack leaves the table");
          const UnitRecord v = unit_record(n, next);
          if (v.type() == kGgFreeSlot || v.x() != u.x() || v.y() != u.y()) return fail("its stack holds a stranger");
          at = next;
          if (at == s) break;
        }
      }
      for (uint16_t t = 0; t < kGgUnitTypes; ++t) {
        const int32_t counted = static_cast<int16_t>(gg_read16(gg::g_activeUnits, n * kGgUnitTypes + t));
        if (per_type[t] - counted != uncounted_[n][t]) {
          std::snprintf(what, sizeof what, "nation %u counts %d units of type %u, the table holds %u (%d uncounted)", n,
                        counted, t, per_type[t], uncounted_[n][t]);
          return what;
        }
      }
      const int16_t treasury = static_cast<int16_t>(gg_read16(gg::g_treasury, n));
      if (treasury < 0 || treasury > kTreasuryCap) {
        std::snprintf(what, sizeof what, "nation %u holds %d gold", n, treasury);
        return what;
      }
    }
    for (uint16_t c = 0; c < gg::g_cities.count; ++c) {
      const CityRecord city = city_record(c);
      if (city.is_free()) continue;
      std::snprintf(what, sizeof what, "city %u (owner %u, size %u at %u, %u)", c, city.owner(), city.size(), city.x(),
                    city.y());
      if (city.owner() >= kGgNations || city.size() == 0 || city.size() > 99 || city.x() >= kGgMapWidth ||
          city.y() >= kGgMapHeight)
        return std::string(what) + ": out of range";
      if ((improvements(city.x(), city.y()) & kCityBit) == 0) return std::string(what) + ": its square is no city";
    }
    return "";
  }
  static uint8_t screen_byte(uint32_t x, uint32_t y) {
    return vm_read8(vm_huge_add(gg_read32(gg::g_lpScreenBuffer), y * 320 + x));
  }
  static uint8_t units_byte(uint16_t x, uint16_t y) { return screen_byte(x + 160u, y); }
  static uint16_t improvements(uint16_t x, uint16_t y) {
    return static_cast<uint16_t>((screen_byte(x, y + 100u) & 0x0F) + 16u * (screen_byte(x, y + 150u) & 0x0F));
  }

  // The bytes of the game's data each row of the saved-game walk moves (words, bytes, the first
  // width bytes of each text slot, each unit type's words), as (address, length) runs.
  static std::vector<std::pair<FarPtr, uint32_t>> image_runs(const SaveRow& row) {
    const GameGlobal& g = *row.global;
    const uint32_t n = row.count != 0                    ? row.count
                       : row.item == SaveItem::kWords ? g.bytes() / 2
                       : row.item == SaveItem::kBytes ? g.bytes()
                                                      : g.count;
    std::vector<std::pair<FarPtr, uint32_t>> runs;
    switch (row.item) {
      case SaveItem::kWords: runs.push_back({g.base(), 2 * n}); break;
      case SaveItem::kBytes: runs.push_back({g.base(), n}); break;
      case SaveItem::kTexts:
        for (uint32_t k = 0; k < n; ++k) runs.push_back({vm_far_add(g.base(), k * g.element_bytes), row.width_versioned});
        break;
      case SaveItem::kUnitTypes:
        for (uint32_t k = 0; k < n; ++k) runs.push_back({vm_far_add(g.base(), k * g.element_bytes), 22});
        break;
    }
    return runs;
  }

  // Every item of the saved-game image as the game holds it, and the map layers.
  struct Item {
    std::string name;
    Bytes bytes;
  };
  static std::vector<Item> image_items() {
    std::vector<Item> items;
    const SaveLayout layout = world_saved_game_layout();
    for (uint32_t r = 0; r < layout.count; ++r) {
      Item item{layout.rows[r].global->name, {}};
      for (const auto& [at, length] : image_runs(layout.rows[r]))
        for (uint32_t i = 0; i < length; ++i) item.bytes.push_back(vm_read8(vm_far_add(at, i)));
      // Loading clears the launched bit: an item that loading sets.
      if (layout.rows[r].global == &gg::g_spaceshipFlags) item.bytes[0] &= 0xFE;
      items.push_back(std::move(item));
    }
    const uint16_t turn = gg_word(gg::g_gameTurn);
    items.push_back(Item{"g_gameTurn", {static_cast<uint8_t>(turn), static_cast<uint8_t>(turn >> 8)}});
    Item map{"the map layers", Bytes(kSaveMapBytes)};
    for (uint32_t i = 0; i < kSaveMapBytes; ++i) map.bytes[i] = vm_read8(vm_huge_add(gg_read32(gg::g_lpScreenBuffer), i));
    items.push_back(std::move(map));
    return items;
  }
  // Every item of the image, the turn and the map layers overwritten with a pattern.
  static void scramble_image_items() {
    const SaveLayout layout = world_saved_game_layout();
    for (uint32_t r = 0; r < layout.count; ++r)
      for (const auto& [at, length] : image_runs(layout.rows[r]))
        for (uint32_t i = 0; i < length; ++i) vm_write8(vm_far_add(at, i), static_cast<uint8_t>(0xA5 ^ i));
    gg_set_word(gg::g_gameTurn, 0x5A5A);
    for (uint32_t i = 0; i < kSaveMapBytes; ++i)
      vm_write8(vm_huge_add(gg_read32(gg::g_lpScreenBuffer), i), static_cast<uint8_t>(0x5A ^ i));
  }

  FarPtr spec(const std::string& name) {
    const std::string path = "C:\\QOR\\" + name;
    const FarPtr s = GlobalLock(spec_block_);
    for (uint32_t i = 0; i < file_spec::kBytes; ++i) vm_write8(vm_far_add(s, i), 0);
    vm_write16(vm_far_add(s, file_spec::kPathLength), static_cast<uint16_t>(path.size()));
    vm_write_bytes(vm_far_add(s, file_spec::kPath), path.c_str(), static_cast<uint32_t>(path.size() + 1));
    return s;
  }
  uint32_t save(const std::string& name) { return call_(QorSaveGame, VM_FN(QorSaveGame), Dword{spec(name)}); }
  uint32_t load(const std::string& name) { return call_(QorLoadGame, VM_FN(QorLoadGame), Dword{spec(name)}); }

  // Saves the game and loads it again: every item as it was, but for what loading sets.
  void save_and_load(const std::string& name) {
    const std::vector<Item> before = image_items();
    ASSERT_EQ(save(name), 1u);
    scramble_image_items();  // so that an item the load leaves out shows
    ASSERT_EQ(load(name), 1u);
    const std::vector<Item> after = image_items();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(after[i].bytes == before[i].bytes) << before[i].name;
    EXPECT_EQ(gg_word(gg::g_resumeAfterLoad), 2u);
  }

  // What the game saw, for the note.
  struct Seen {
    uint32_t turns = 0, most_cities = 0, most_units = 0;
    std::set<uint32_t> wars;  // pairs a * 8 + b, a < b
  };
  static void look(Seen& seen) {
    uint32_t cities = 0, units = 0;
    for (uint32_t c = 0; c < gg::g_cities.count; ++c) cities += city_record(c).is_free() ? 0 : 1;
    for (uint16_t n = 0; n < kGgNations; ++n)
      for (uint16_t s = 0; s < kGgUnitSlots; ++s) units += unit_record(n, s).type() != kGgFreeSlot ? 1 : 0;
    seen.most_cities = std::max(seen.most_cities, cities);
    seen.most_units = std::max(seen.most_units, units);
    for (uint32_t a = 1; a < kGgNations; ++a)
      for (uint32_t b = a + 1; b < kGgNations; ++b)
        if ((gg_read16(gg::g_diplomacyStatus, a * kGgNations + b) & 3u) == 1u) seen.wars.insert(a * 8 + b);
  }

  // Plays from the turn the game is at to the last turn or the game's end, checking every turn and
  // saving and loading every 50th; the saved files' bytes by turn, for the turns asked.
  std::map<uint32_t, Bytes> play(uint32_t last_turn, const std::set<uint32_t>& keep, Seen* seen = nullptr) {
    std::map<uint32_t, Bytes> saved;
    while (gg_word(gg::g_gameTurn) < last_turn && gg_word(gg::g_quitRequested) == 0) {
      if (!play_turn()) break;
      const uint32_t turn = gg_word(gg::g_gameTurn);
      const std::string broken = broken_invariant();
      if (!broken.empty()) {
        ADD_FAILURE() << "after turn " << turn << ": " << broken;
        break;
      }
      if (seen != nullptr) {
        seen->turns = turn;
        look(*seen);
      }
      if (keep.count(turn) != 0) {
        EXPECT_EQ(save("KEPT.SAV"), 1u);
        saved[turn] = files_.contents("KEPT.SAV");
      }
      if (turn % kSaveEvery == 0) {
        save_and_load("TURN.SAV");
        if (::testing::Test::HasFailure()) break;
      }
    }
    return saved;
  }

  uint16_t spec_block_ = 0;
  bool watching_starts_ = false;
  static inline uint32_t answered_ = 0;
  static inline int32_t uncounted_[kGgNations][kGgUnitTypes] = {};
};
