// The fixture of a whole game played by the computer alone: a world made by the game's own
// generator and set-up with every nation handed to the computer before the first turn, whatever
// waits for a player answered at once, the game's turn played with a checker of the world's
// invariants after every turn, saved and loaded every 50th turn with every item of the image
// compared (and, when asked, every turn's save put to the loader's checks), and the saved files'
// bytes kept for the turns asked. The tests and the benchmark of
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
#include "support/game_checker.h"
#include "support/game_damaged_saves.h"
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

  void SetUp() override {
    WorldDialogTest::SetUp();
    // A whole game enters millions of functions, and no test of one asks which: keeping each
    // entry's words was a tenth of the games' time.
    record_entries_ = false;
    open_setup_resources();
    gg_write32(gg::g_pScreenPort, 0, gg_addr(gg::g_offscreenPort));
    spec_block_ = GlobalAlloc(0x42, 0x400);
    ASSERT_NE(spec_block_, 0u);
    answered_ = 0;
    w16_set_queue_hooks(&w16_window_filter, &ComputerGameTest::answer_anything, &w16_dispatch_to_window);
    vm_set_fault_callback(&machine_fixture_detail::record_fault);
    ASSERT_GE(probe_add_listener(ProbeListener{nullptr, &ComputerGameTest::on_start, nullptr}), 0);
  }
  // The nation of each start, read as the start is entered: its argument word is overwritten by
  // later calls of the same turn (a civil war's new nation starts in the middle of a turn).
  static void on_start(void*, const CallEvent& e) {
    if (e.callee == VM_FROM(InitQorvania) && e.phase == kVmHookEventEntry)
      started_.push_back(vm_read16(vm_far(kVmDataSelector, e.args)) & 7u);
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
    checker_.count_starts();
    if (!watching_starts_) call_.also_watch(VM_FROM(InitQorvania), "InitQorvania", kVmHookOnEntry);
    watching_starts_ = true;
  }

  // One game turn; false (with the fault and the calls under way) when the program stopped.
  bool play_turn() {
    try {
      started_.clear();
      call_(ProcessGameTurn, VM_FN(ProcessGameTurn));
      for (const uint16_t n : started_) checker_.count_start(n);
      return true;
    } catch (const HostExit&) {
      const CapturedFault& f = machine_fixture_detail::last_fault();
      ADD_FAILURE() << "turn " << gg_word(gg::g_gameTurn) << ": fault " << f.kind << ": " << f.message << "\n"
                    << computer_game_call_chain();
      return false;
    }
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
    const std::vector<GameImageItem> before = game_image_items();
    ASSERT_EQ(save(name), 1u);
    game_scramble_image_items();  // so that an item the load leaves out shows
    ASSERT_EQ(load(name), 1u);
    const std::vector<GameImageItem> after = game_image_items();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_TRUE(after[i].bytes == before[i].bytes) << before[i].name;
    EXPECT_EQ(gg_word(gg::g_resumeAfterLoad), 2u);
  }

  // Plays from the turn the game is at to the last turn or the game's end, checking every turn and
  // saving and loading every 50th; the saved files' bytes by turn, for the turns asked.
  std::map<uint32_t, Bytes> play(uint32_t last_turn, const std::set<uint32_t>& keep, GameSeen* seen = nullptr) {
    std::map<uint32_t, Bytes> saved;
    while (gg_word(gg::g_gameTurn) < last_turn && gg_word(gg::g_quitRequested) == 0) {
      if (!play_turn()) break;
      const uint32_t turn = gg_word(gg::g_gameTurn);
      const std::string broken = checker_.broken_invariant();
      if (!broken.empty()) {
        ADD_FAILURE() << "after turn " << turn << ": " << broken;
        break;
      }
      if (seen != nullptr) {
        seen->turns = turn;
        game_look(*seen);
      }
      if (check_every_save_) {
        EXPECT_EQ(save("EVERY.SAV"), 1u);
        if (!game_saved_file_playable(files_.contents("EVERY.SAV"), kRtTestReturn,
                                      vm_far_add(GlobalLock(spec_block_), 0x200))) {
          ADD_FAILURE() << "after turn " << turn << ": the loader refuses the game's save";
          break;
        }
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
  bool check_every_save_ = false;  // every turn's save taken by the loader's checks
  static inline uint32_t answered_ = 0;
  static inline std::vector<uint16_t> started_;
  GameChecker checker_;
};
