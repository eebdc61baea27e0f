// The game itself run by the whole stack in-process, as qor64.exe runs it on the synthetic edition:
// start-up's sequence loads the edition's qor.exe, WinMain plays the intro and the title menu, a
// new world is made and set up with the first answer of every question (whatever waits for a player
// is answered at once), and from the first turn every nation is the computer's. Between two turns
// the checker reads the world, the kept turns' saves are taken, and every 50th turn a save and a
// load must give back every item of the image (and, when asked, damaged saves are loaded once);
// the run stops at its last turn (400 unless set) or the game's end, and the process ends with
// the program's exit code. Asked for, start-up's observer runs with its probes (the run's hooks
// joined to them) and a player keeps the human nation, answering its waits with keys. The tests and
// the benchmark of the whole program's computer game share it.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/cities/cities_production.h"
#include "game/cities/cities_screen.h"
#include "game/game_globals.h"
#include "game/game_routines.h"
#include "game/gr/gr_colour_match.h"
#include "game/map/map_menuz.h"
#include "game/map/map_standins.h"
#include "game/reports/reports_lexicon.h"
#include "game/scenes/scenes_intro.h"
#include "game/shell/shell_gr_dialogs.h"
#include "game/shell/shell_main.h"
#include "game/shell/shell_prefs.h"
#include "game/units/units_lifecycle.h"
#include "game/units/units_turn.h"
#include "game/world/world_customize.h"
#include "game/world/world_file_spec.h"
#include "game/world/world_nations.h"
#include "game/world/world_saved_game.h"
#include "host/host_api.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm.h"
#include "machine/vm_callthru.h"
#include "machine/vm_fault.h"
#include "machine/vm_frame.h"
#include "machine/vm_regs.h"
#include "options/options_routines.h"
#include "present/present_routines.h"
#include "present/pres_controller.h"
#include "present/probe.h"
#include "startup/settings_store.h"
#include "startup/startup_entry.h"
#include "support/edition_writer.h"
#include "support/game_checker.h"
#include "support/game_damaged_saves.h"
#include "support/host_double.h"
#include "support/host_files_memory.h"
#include "support/host_input_double.h"
#include "support/present_recorder.h"
#include "support/startup_world.h"
#include "support/vm_hooks_join.h"
#include "w16/kernel/w16_clock.h"
#include "w16/user/w16_dispatch.h"
#include "w16/user/w16_layout.h"
#include "w16/user/w16_observer_queries.h"
#include "w16/user/w16_paint.h"
#include "w16/user/w16_queue.h"
#include "w16/user/w16_window.h"
#include "w16/w16_imports.h"
#include "zoom/zoom_routines.h"

namespace whole_computer_game {

constexpr uint32_t kTurnLimit = 400, kSaveEvery = 50;
constexpr uint64_t kStepLimit = 4'000'000'000;  // a program left waiting for input that never comes
constexpr uint32_t kWinMainReturn = 0x10080123;  // the turn loop's call in WinMain

// A damaged save loaded into the running game: what the load answered, the sentences it showed,
// the items it changed, and whether both files kept their bytes.
struct DamagedLoad {
  std::string what;
  uint32_t result = 0;
  std::vector<FarPtr> sentences;
  std::vector<GameImageDifference> changed;
  bool files_kept = false;
};

// What the run saw, and the checker's state: filled by the hooks on the game's turn and on a
// nation's start while the program runs.
struct ComputerRun {
  GameChecker checker;
  GameSeen seen;
  std::set<uint32_t> keep;              // the turns whose saved files are kept
  std::map<uint32_t, std::vector<uint8_t>> saved;
  HostFilesMemory* files = nullptr;
  uint16_t spec_block = 0;
  bool started = false, stopped = false;
  uint16_t starting = 0;  // the nation InitQorvania is starting
  std::vector<std::string> failures;
  uint32_t loads = 0;
  int32_t fault_kind = 0;
  std::string fault;
  uint32_t answered = 0;
  uint16_t answering = 0;       // the dialog last answered
  uint32_t answers_here = 0;    // the answers it took in a row
  uint32_t damaged_at = 0;            // the turn the damaged saves are loaded at (0: none)
  std::vector<DamagedLoad> damaged;
  uint32_t good_load = 0;             // the good save's load after them
  std::vector<FarPtr>* sentences = nullptr;  // the texts ShowTextDialog is shown while set
  // The observer as start-up sets it up (its probes and the presentations' listeners, the zoom
  // layer's routines installed), the run's own hooks joined to its probes.
  bool probes = false;
  // A player at the keys instead of the computer for the human nation: each order the game waits
  // for takes the next of the keys (characters; ' ', the unit's turn over, once they run out), each
  // end-of-turn prompt and each key waited for Return.
  bool player = false;
  std::vector<uint16_t> keys;
  uint32_t orders = 0, prompts = 0;
  bool key_waited = false;  // a key waited for, not yet typed
  // Called as the game begins, start-up's observer and its listeners already in place.
  void (*on_begin)() = nullptr;
  // Called between two turns once the checker has read the world, before the saves.
  void (*on_turn)() = nullptr;
};
inline ComputerRun g_run;
inline uint32_t g_last_turn = kTurnLimit;  // the turn the run stops at

inline FarPtr save_spec(const std::string& name) {
  const std::string path = "C:\\QOR\\" + name;
  const FarPtr s = GlobalLock(g_run.spec_block);
  for (uint32_t i = 0; i < file_spec::kBytes; ++i) vm_write8(vm_far_add(s, i), 0);
  vm_write16(vm_far_add(s, file_spec::kPathLength), static_cast<uint16_t>(path.size()));
  vm_write_bytes(vm_far_add(s, file_spec::kPath), path.c_str(), static_cast<uint32_t>(path.size() + 1));
  return s;
}

// A good save, then each of its damaged copies loaded into the running game, then the good one.
inline void load_damaged_saves() {
  if ((rt_call_caller_pops(QorSaveGame, kWinMainReturn, save_spec("GOOD.SAV")) & 0xFFFFu) != 1) {
    g_run.failures.push_back("the good game not saved");
    return;
  }
  const std::vector<uint8_t> good = g_run.files->contents("GOOD.SAV");
  const std::vector<DamagedSave> cases =
      game_damaged_saves(good, kWinMainReturn, vm_far_add(GlobalLock(g_run.spec_block), 0x200));
  if (cases.size() != kGameDamagedSaves) g_run.failures.push_back("no damaged saves made");
  for (const DamagedSave& c : cases) {
    DamagedLoad d;
    d.what = c.what;
    g_run.files->put("BAD.SAV", c.file);
    const std::vector<GameImageItem> running = game_image_items();
    // The load runs inside the turn's hook, whose reentry flag would drop the hook on the
    // sentence it shows: the flag is let go around it.
    g_run.sentences = &d.sentences;
    present_routines.reentry_leave();
    d.result = rt_call_caller_pops(QorLoadGame, kWinMainReturn, save_spec("BAD.SAV")) & 0xFFFFu;
    present_routines.reentry_enter(2, 0);
    g_run.sentences = nullptr;
    d.changed = game_image_differences(running, game_image_items());
    d.files_kept = g_run.files->contents("BAD.SAV") == c.file && g_run.files->contents("GOOD.SAV") == good;
    g_run.damaged.push_back(std::move(d));
  }
  g_run.good_load = rt_call_caller_pops(QorLoadGame, kWinMainReturn, save_spec("GOOD.SAV")) & 0xFFFFu;
}

// Between two turns: the checker, the kept saves, and every 50th turn a save and a load that must
// give back every item of the image (scrambled in between).
inline void between_turns() {
  const uint32_t turn = gg_word(gg::g_gameTurn);
  const std::string broken = g_run.checker.broken_invariant();
  if (!broken.empty()) {
    g_run.failures.push_back("after turn " + std::to_string(turn) + ": " + broken);
    g_run.stopped = true;
    return;
  }
  g_run.seen.turns = turn;
  game_look(g_run.seen);
  if (g_run.on_turn != nullptr) g_run.on_turn();
  if (turn == g_run.damaged_at) load_damaged_saves();
  if (g_run.keep.count(turn) != 0 &&
      (rt_call_caller_pops(QorSaveGame, kWinMainReturn, save_spec("KEPT.SAV")) & 0xFFFFu) == 1)
    g_run.saved[turn] = g_run.files->contents("KEPT.SAV");
  if (turn % kSaveEvery != 0) return;
  const std::vector<GameImageItem> before = game_image_items();
  if ((rt_call_caller_pops(QorSaveGame, kWinMainReturn, save_spec("TURN.SAV")) & 0xFFFFu) != 1) {
    g_run.failures.push_back("turn " + std::to_string(turn) + ": not saved");
    return;
  }
  game_scramble_image_items();
  if ((rt_call_caller_pops(QorLoadGame, kWinMainReturn, save_spec("TURN.SAV")) & 0xFFFFu) != 1) {
    g_run.failures.push_back("turn " + std::to_string(turn) + ": not loaded");
    g_run.stopped = true;
    return;
  }
  ++g_run.loads;
  const std::vector<GameImageItem> after = game_image_items();
  for (size_t i = 0; i < before.size(); ++i)
    if (after[i].bytes != before[i].bytes)
      g_run.failures.push_back("turn " + std::to_string(turn) + ": " + before[i].name + " changed by the load");
}

constexpr uint16_t kWmKeyUp = 0x0101, kWmChar = 0x0102, kReturnKey = 13;
constexpr uint16_t kTextEntryAccept = 101;  // the text entry's command for Return
constexpr const char* kTypedName = "Qora";  // what the player types into a text entry left empty
// A dialog answered this many times with none of the run's hooked calls between is a game that
// takes no answer: the run ends there rather than waiting for ever (its waits loop in the native
// code, where no step is counted).
constexpr uint32_t kAnswersWithoutEffect = 10000;

// The player's answer to the blink's wait as it begins, typed at once (the blink polls for keys
// alone): an order's key, or Return at the end-of-turn prompt (no unit).
inline void player_answers(uint16_t bp) {
  constexpr uint16_t kNoUnit = 128;
  uint16_t key = kReturnKey;
  if (vm_read16(vm_stack_ptr(static_cast<uint16_t>(bp + 8))) < kNoUnit)
    key = g_run.orders < g_run.keys.size() ? g_run.keys[g_run.orders] : ' ', ++g_run.orders;
  else
    ++g_run.prompts;
  w16_queue_post(0, kWmChar, key, 0, 0, 0);
}

inline int32_t on_call(uint16_t, uint8_t event, const FunctionRecord* record, uint32_t, uint16_t bp, uint16_t) {
  g_run.answers_here = 0;  // the game goes on
  if (record == VM_FN(BlinkActiveUnitUntilInput)) {
    player_answers(bp);
    return 0;
  }
  if (record == VM_FN(WaitForKeyOrClick)) {
    g_run.key_waited = true;  // typed once nothing is left to paint
    return 0;
  }
  if (record == VM_FN(ShowTextDialog)) {
    if (g_run.sentences != nullptr) g_run.sentences->push_back(vm_read32(vm_stack_ptr(static_cast<uint16_t>(bp + 6))));
    return 0;
  }
  if (record == VM_FN(InitQorvania)) {
    if (event == kVmHookEventEntry) g_run.starting = vm_read16(vm_stack_ptr(static_cast<uint16_t>(bp + 6))) & 7u;
    else g_run.checker.count_start(g_run.starting);
    return 0;
  }
  if (event != kVmHookEventEntry) return 0;
  if (!g_run.started) {
    // Every nation the computer's from the first turn on, unless a player has the human's.
    g_run.started = true;
    if (!g_run.player) {
      gg_set_word(gg::g_humanPlayer, 0xFFFF);
      gg_set_word(gg::g_humanQorsMask, 0);
    }
    g_run.checker.count_starts();
  } else {
    between_turns();
  }
  if (gg_word(gg::g_gameTurn) >= g_last_turn || g_run.stopped) gg_set_word(gg::g_quitRequested, 1);
  return 0;
}

class WholeComputerGameTest : public ::testing::Test {
 public:
  // The run's wall-clock seconds and the core frames presented in it.
  double seconds = 0;
  uint32_t frames() const { return present_.frames; }

 protected:
  void SetUp() override {
    g_run = ComputerRun{};
    g_run.files = &files_;
    g_last_turn = kTurnLimit;
    // The edition's files as the emulated DOS names them.
    for (const auto& [name, bytes] : edition_windows()) {
      std::string dos = name;
      for (char& c : dos) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (name != "qor.exe") files_.put(dos, bytes);
    }
  }
  void TearDown() override {
    vm_set_call_hooks(nullptr, nullptr, 0, nullptr);
    startup_world_end_run();
    if (g_run.probes) {
      probe_clear();
      pres_controller_clear();
      zoom_routines = ZoomRoutines{};
    }
  }

  static void install_game() {
    options_install_routines();
    shell_install_game();
  }

  // Whatever waits for a player is answered with its first choice or the Return key, once nothing
  // is left to paint. A menu's loop drops every message not its own, paints included: a window
  // outside the menu (the map the shrinking dialog uncovered) stays unpainted until the menu ends,
  // so its paint must not hold the answer back.
  static uint16_t answer_anything(int32_t all_windows, uint16_t filter_window) {
    const uint16_t window = w16_next_paint_window(all_windows, filter_window);
    if (window == 0 && g_run.key_waited) {
      w16_queue_post(0, kWmChar, kReturnKey, 0, 0, 0);
      g_run.key_waited = false;
      return 0;
    }
    if (gg_read32(gg::g_currentDialogPort) == 0) return window;
    const auto dialog = static_cast<uint16_t>(vm_read16(gg_read32(gg::g_currentDialogPort)));
    const bool menu_leaves_it = gg_word(gg::g_menuActive) == 1 && window != dialog && IsChild(dialog, window) == 0;
    if (window != 0 && !menu_leaves_it) return window;
    ++g_run.answered;
    if (dialog != g_run.answering) g_run.answering = dialog, g_run.answers_here = 0;
    if (++g_run.answers_here > kAnswersWithoutEffect) {
      g_run.failures.push_back("the game's dialog " + std::to_string(dialog) + " took " +
                               std::to_string(kAnswersWithoutEffect) + " answers and still waits");
      throw HostExit{-2};
    }
    if (gg_word(gg::g_menuActive) == 1) {
      w16_queue_post(dialog, 0x0111, 101, 0, 0, 0);
      return 0;
    }
    // The text entry's loop has taken the Return, and looks at the command it gave only at the next
    // message: the key's release. An empty entry refuses it (the game beeps and waits on), so the
    // player types a name and Return again.
    if (gg_word(gg::g_nameDlgCommandId) == kTextEntryAccept) {
      w16_queue_post(0, kWmKeyUp, kReturnKey, 0, 0, 0);
      const uint16_t focus = w16_focus_window();
      W16EditInfo edit{};
      if (focus == 0 || w16_edit_info(focus, &edit) != 1 || edit.length != 0) return 0;
      for (const char c : std::string_view(kTypedName)) w16_queue_post(focus, kWmChar, static_cast<uint8_t>(c), 0, 0, 0);
    }
    w16_queue_post(dialog, kWmChar, kReturnKey, 0, 0, 0);
    return 0;
  }

  // Start-up's recorders of a small world with the w16 platform and the runtime the real ones, and
  // the clock seeded with seed.
  StartupEntryServices platform_services(uint16_t seed) {
    startup_world = &world_;
    startup_journal = &journal_;
    StartupEntryServices services = startup_entry_recorders();
    const StartupEntryServices real = startup_entry_services_default();
    services.reset_dos_handles = real.reset_dos_handles;
    static uint16_t clock_seed = 0;
    clock_seed = seed;
    services.clock_reset = [](uint32_t) { w16_clock_reset(w16_sixtieths_to_ms(clock_seed)); };
    services.queue_reset = real.queue_reset;
    services.platform_start = real.platform_start;
    services.set_environment = real.set_environment;
    services.input_reset = real.input_reset;
    return services;
  }
  // The machine's faults kept in g_run.
  static void keep_faults() {
    vm_set_fault_callback([](int32_t kind, uint32_t address, uint32_t, const char* message) {
      g_run.fault_kind = kind;
      char at[16];
      std::snprintf(at, sizeof at, "%08X", address);
      g_run.fault = std::string(at) + ": " + (message ? message : "");
    });
  }
  // Start-up's sequence as qor64.exe runs it; the process's exit code.
  int32_t run_sequence() {
    const char16_t* argv[] = {u"qor64.exe"};
    try {
      startup_run_sequence(1, argv);
    } catch (const HostExit& e) {
      if (!host_.reports.empty()) ADD_FAILURE() << host_.reports.front();
      return e.code;
    }
    return -1;
  }

  int32_t run(uint16_t seed) {
    StartupEntryServices services = platform_services(seed);
    static void (*real_begin)() = nullptr;
    real_begin = startup_entry_services_default().begin_game;
    services.begin_game = [] {
      w16_set_queue_hooks(&w16_window_filter, &WholeComputerGameTest::answer_anything, &w16_dispatch_to_window);
      const uint32_t keys[] = {VM_FN(ProcessGameTurn)->address, VM_FN(InitQorvania)->address,
                               VM_FN(ShowTextDialog)->address, VM_FN(BlinkActiveUnitUntilInput)->address,
                               VM_FN(WaitForKeyOrClick)->address};
      const uint8_t flags[] = {kVmHookOnEntry, kVmHookOnEntry | kVmHookOnLeave, kVmHookOnEntry, kVmHookOnEntry,
                               kVmHookOnEntry};
      const uint32_t count = g_run.player ? 5 : 3;
      if (g_run.probes) {
        if (vm_hooks_join(keys, flags, count, &on_call, &core_call_event_hook) != 0)
          g_run.failures.push_back("the run's hooks not joined to the probes");
      } else {
        vm_set_call_hooks(keys, flags, count, &on_call);
      }
      g_run.spec_block = GlobalAlloc(0x42, 0x400);
      if (g_run.on_begin != nullptr) g_run.on_begin();
      real_begin();
    };
    if (g_run.probes) {
      const StartupEntryServices real = startup_entry_services_default();
      services.probe_init = real.probe_init;
      services.probe_add_listener = real.probe_add_listener;
      zoom_install_routines();
    }
    startup_entry_services() = services;
    install_game();
    keep_faults();
    vm_set_statement_callback([](uint32_t) {
      if (vm_step_count > kStepLimit) throw HostExit{-2};
    });
    const auto start = std::chrono::steady_clock::now();
    const int32_t code = run_sequence();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return code;
  }

  HostDouble host_;
  HostFilesMemory files_;
  HostInputDouble input_;
  PresentRecorder present_;
  StartupWorld world_;
  std::vector<std::string> journal_;
};

}  // namespace whole_computer_game
