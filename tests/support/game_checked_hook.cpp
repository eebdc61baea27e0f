// The checked program's watch: its call hooks, the snapshot file and the comparison.
#include "support/game_checked_hook.h"

#include <algorithm>

#include "game/game_globals.h"
#include "game/world/world_file_spec.h"
#include "game/world/world_sound.h"
#include "host/host_files.h"
#include "machine/vm_functable.h"
#include "machine/vm_memory.h"
#include "machine/runtime/rt_dgroup.h"
#include "machine/vm_regs.h"
#include "present/present_routines.h"
#include "support/vm_hooks_join.h"
#include "w16/kernel/w16_dos.h"
#include "w16/user/w16_observer_queries.h"

namespace {

constexpr char kMagic[4] = {'Q', 'C', 'H', 'K'};
constexpr uint16_t kSaved = 1;  // QorSaveGame's and QorLoadGame's answer when a file was written or taken

struct Watch {
  GameChecker checker;
  bool counted = false;  // the checker has counted the starts of the world in play
  uint16_t starting = 0;  // the nation InitQorvania is starting
  int16_t choosing_city = -1;  // the city whose production ChooseCityProduction is choosing
  int16_t choosing_was = 0;    // its production then
  bool asked = false;          // the choice's dialog ran for the player
  int16_t screen_city = -1;    // the city of the city screen shown
  bool flush_owed = false;     // the wait said last flushes the keys typed so far before it takes any
  bool keys_owed = false;      // the wait said last is a dialog whose loop has not yet looked for a message
  bool focus_moves = false;    // that dialog takes keys only once it has given the focus to its field or list
  uint16_t focus_was = 0;      // the focus as that wait began
};
Watch g_watch;

void say(const std::string& line) {
  GameCheckedLog& log = game_checked_log();
  log.lines.push_back(line);
  if (log.on_line) log.on_line(line);
}

// The first argument of a far framed function, from its BP.
FarPtr far_argument(uint16_t bp) { return vm_read32(vm_stack_ptr(static_cast<uint16_t>(bp + 6))); }

// The host's name of the file a FileSpec names, or "" when the path names none.
std::string file_name(FarPtr spec) {
  char name[16] = {};
  return w16_dos_file_name(vm_far_add(spec, file_spec::kPath), name, sizeof name) == 0 ? std::string(name)
                                                                                        : std::string();
}

// The snapshot beside a save: its base name with the extension CHK, so that the game's Open dialog,
// which lists the saved games' extension, never offers it.
std::string snapshot_name(const std::string& save) { return save.substr(0, save.find('.')) + ".CHK"; }

bool write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
  const int32_t slot = host_file_open(name.c_str(), 1, 1, 1);
  if (slot < 0) return false;
  uint32_t done = 0;
  while (done < bytes.size()) {
    const int32_t n = host_file_write(slot, bytes.data() + done, static_cast<uint32_t>(bytes.size() - done));
    if (n <= 0) break;
    done += static_cast<uint32_t>(n);
  }
  return host_file_close(slot) == 0 && done == bytes.size();
}

bool read_file(const std::string& name, std::vector<uint8_t>* bytes) {
  const int32_t slot = host_file_open(name.c_str(), 0, 0, 0);
  if (slot < 0) return false;
  const int32_t size = host_file_size(slot);
  bytes->assign(size > 0 ? static_cast<size_t>(size) : 0, 0);
  uint32_t done = 0;
  while (done < bytes->size()) {
    const int32_t n = host_file_read(slot, bytes->data() + done, static_cast<uint32_t>(bytes->size() - done));
    if (n <= 0) break;
    done += static_cast<uint32_t>(n);
  }
  host_file_close(slot);
  return size >= 0 && done == bytes->size();
}

void on_saved(FarPtr spec) {
  const std::string name = file_name(spec);
  const std::vector<GameImageItem> items = game_image_items();
  if (name.empty() || !write_file(snapshot_name(name), game_checked_snapshot(items))) {
    say("checked: saved " + name + ": the snapshot could not be written");
    return;
  }
  say("checked: saved " + name + " (" + std::to_string(items.size()) + " items)");
}

// The world as loaded, with what the load itself sets put back as the save had it: a game saved
// at turn 0 comes back at turn -1 (the turn loop's first step brings it to 0), and the running
// game's sound option is kept on.
std::vector<GameImageItem> loaded_items(const std::vector<GameImageItem>& saved) {
  std::vector<GameImageItem> items = game_image_items();
  for (GameImageItem& item : items) {
    const auto was = std::find_if(saved.begin(), saved.end(), [&](const GameImageItem& s) { return s.name == item.name; });
    if (was == saved.end() || was->bytes.empty() || item.bytes.empty()) continue;
    if (item.name == gg::g_gameTurn.name && was->bytes == std::vector<uint8_t>{0, 0} &&
        item.bytes == std::vector<uint8_t>{0xFF, 0xFF})
      item.bytes = was->bytes;
    if (item.name == gg::g_gameOptions.name && (was->bytes[0] & kSoundOptionBit) == 0) item.bytes[0] &= ~kSoundOptionBit;
  }
  return items;
}

void on_loaded(FarPtr spec) {
  const std::string name = file_name(spec);
  g_watch.checker.count_starts();
  g_watch.counted = true;
  std::vector<uint8_t> bytes;
  std::vector<GameImageItem> saved;
  if (name.empty() || !read_file(snapshot_name(name), &bytes) || !game_checked_read_snapshot(bytes, &saved)) {
    say("checked: loaded " + name + ": no snapshot beside it");
    return;
  }
  const std::vector<GameImageDifference> differences = game_image_differences(saved, loaded_items(saved));
  if (differences.empty()) say("checked: loaded " + name + ": the world equals the world saved");
  for (const GameImageDifference& d : differences)
    say("checked: loaded " + name + ": " + d.item + " differs at byte " + std::to_string(d.byte));
}

void on_turn(uint8_t event) {
  if (event == kVmHookEventEntry) {
    if (!g_watch.counted) g_watch.checker.count_starts();
    g_watch.counted = true;
    return;
  }
  const std::string broken = g_watch.checker.broken_invariant();
  if (!broken.empty()) say("checked: turn " + std::to_string(gg_word(gg::g_gameTurn)) + ": " + broken);
}

// The game's functions that wait for the player, by what the player sees.
struct Wait {
  const FunctionRecord* record;
  const char* what;
};
const Wait kWaits[] = {
    {VM_FN(BlinkActiveUnitUntilInput), "order"}, {VM_FN(MenuZ), "message"},
    {VM_FN(ShowTextNoteDialog), "message"},      {VM_FN(RunTextEntryDialog), "city name"},
    {VM_FN(ShowCityScreen), "city screen"},      {VM_FN(WaitForKeyOrClick), "key"},
    {VM_FN(RunTextInputDialog), "text"},
    {VM_FN(ShowSaveFileDialog), "file"},         {VM_FN(LoadGameFromFileDialog), "file"},
    {VM_FN(RunListBoxDialog), "list"},           {VM_FN(RunLexoModalLoop), "page"},
};
constexpr uint16_t kNoUnit = 128;  // the blink's unit when the end-of-turn prompt blinks instead

void (*g_tick_before)() = nullptr;  // the presentation's frame tick the watch's own stands in front of

void on_frame_tick() {
  if (g_tick_before != nullptr) g_tick_before();
  if (!g_watch.keys_owed || !game_checked_log().waits) return;
  if (g_watch.focus_moves && w16_focus_window() == g_watch.focus_was) return;
  g_watch.keys_owed = false;
  say("checked: takes keys");
}

// The presentations' table is filled after the watch is installed and again when the look changes: the watch
// steps in front of the frame tick as each dialog's wait begins.
void watch_frame_ticks() {
  if (present_routines.frame_tick == &on_frame_tick) return;
  g_tick_before = present_routines.frame_tick;
  present_routines.frame_tick = &on_frame_tick;
}

void on_wait(const FunctionRecord* record, uint16_t bp) {
  if (!game_checked_log().waits) return;
  for (const Wait& w : kWaits) {
    if (w.record != record) continue;
    // The blink's arguments: the nation, then the unit.
    const bool prompt =
        record == VM_FN(BlinkActiveUnitUntilInput) && vm_read16(vm_stack_ptr(static_cast<uint16_t>(bp + 8))) >= kNoUnit;
    say(std::string("checked: waits: ") + (prompt ? "end of turn" : w.what));
    // A message's menu and a key's wait flush the keys typed so far as they begin, and so does the city screen
    // once it has opened: a key typed before that flush is lost, one typed after it is taken.
    g_watch.flush_owed =
        record == VM_FN(MenuZ) || record == VM_FN(WaitForKeyOrClick) || record == VM_FN(ShowCityScreen);
    // The name's, the text's and the list's dialogs set the focus to their field or list and then loop on
    // PeekMessage, flushing nothing; the Qorlexicon's page loops on it at once. A key typed once that loop has
    // first looked for a message (and, for the three, once the focus has moved) is the loop's: keys are addressed
    // as they are taken, to the focus then. Every PeekMessage ticks the presentation's frame before it looks.
    g_watch.focus_moves = record == VM_FN(RunTextEntryDialog) || record == VM_FN(RunTextInputDialog) ||
                          record == VM_FN(RunListBoxDialog);
    g_watch.keys_owed = g_watch.focus_moves || record == VM_FN(RunLexoModalLoop);
    g_watch.focus_was = w16_focus_window();
    if (g_watch.keys_owed) watch_frame_ticks();
    return;
  }
}

int16_t word_argument(uint16_t bp, uint16_t at) {
  return static_cast<int16_t>(vm_read16(vm_stack_ptr(static_cast<uint16_t>(bp + at))));
}

// A choice the player answered in the production dialog, and what the city then builds: the
// computer's choices, which ask no one, are not told.
void on_production(uint8_t event, uint16_t bp) {
  if (event == kVmHookEventEntry) {
    g_watch.choosing_city = word_argument(bp, 8);
    g_watch.choosing_was = static_cast<int16_t>(city_record(static_cast<uint16_t>(g_watch.choosing_city)).production_code());
    g_watch.asked = false;
    return;
  }
  if (!g_watch.asked) return;
  g_watch.asked = false;
  say("checked: production of city " + std::to_string(g_watch.choosing_city) + " chosen " +
      std::to_string(static_cast<int16_t>(vm_regs.ax)) + " (it built " + std::to_string(g_watch.choosing_was) + ")");
}

// The city screen's arguments: the nation, then the city; as it is left, what the city builds.
void on_city_screen(uint8_t event, uint16_t bp) {
  if (event == kVmHookEventEntry) {
    g_watch.screen_city = word_argument(bp, 8);
    return;
  }
  if (g_watch.screen_city < 0) return;
  const int16_t city = g_watch.screen_city;
  g_watch.screen_city = -1;
  say("checked: city screen left: city " + std::to_string(city) + " builds " +
      std::to_string(city_record(static_cast<uint16_t>(city)).production_code()));
}

// The two seeds take the checked seed as the world's generation begins, and again once the set-up's
// last question is answered: while the set-up's pages wait, the leader's portrait animates, drawing as
// many numbers as the wait lasts, so the nations' starts would follow the player's speed. (What the intro
// drew before the player's key is forgotten the same way.)
void seed_the_game(const char* moment) {
  const int32_t seed = game_checked_log().seed;
  if (seed < 1) return;
  gg_write16(gg::g_randomSeed, 0, static_cast<uint16_t>(seed));
  vm_write32(vm_far(kVmDataSelector, kRtRandSeedOffset), static_cast<uint32_t>(seed));
  say("checked: seeded " + std::to_string(seed) + " " + moment);
}

int32_t on_call(uint16_t, uint8_t event, const FunctionRecord* record, uint32_t, uint16_t bp, uint16_t) {
  if (event == kVmHookEventEntry) on_wait(record, bp);
  if (record == VM_FN(ProcessGameTurn)) {
    on_turn(event);
  } else if (record == VM_FN(FlushInputEvents)) {
    if (event == kVmHookEventLeave && g_watch.flush_owed && game_checked_log().waits) {
      g_watch.flush_owed = false;
      say("checked: flushed");
    }
  } else if (record == VM_FN(ShutdownGame)) {
    // The process ends with the wParam of the last message the game took: the script names it.
    say("checked: shuts down after message " + std::to_string(gg_word(gg::g_msgMessage)) + " (wParam " +
        std::to_string(gg_word(gg::g_msgWParam)) + ")");
  } else if (record == VM_FN(ChooseCityProduction)) {
    on_production(event, bp);
  } else if (record == VM_FN(RunModalDialogLoop)) {
    g_watch.asked = true;
  } else if (record == VM_FN(ShowCityScreen)) {
    on_city_screen(event, bp);
  } else if (record == VM_FN(RunListBoxDialog)) {
    if (event == kVmHookEventLeave) say("checked: list left");
  } else if (record == VM_FN(HandleMenuCommand)) {
    // A menu's or an accelerator's command runs inside the loop that took its message (a unit's blink, most
    // often) and nothing between its end and that loop flushes: a key typed once it has ended is the loop's.
    if (!game_checked_log().waits) return 0;
    if (event == kVmHookEventEntry) say("checked: command " + std::to_string(word_argument(bp, 6)));
    else say("checked: command done");
  } else if (record == VM_FN(GenerateWorldMap)) {
    if (event == kVmHookEventEntry) seed_the_game("as the world is made");
  } else if (record == VM_FN(RunTextInputDialog)) {
    if (event == kVmHookEventLeave) seed_the_game("as the set-up ends");
  } else if (record == VM_FN(InitQorvania)) {
    if (event == kVmHookEventEntry) g_watch.starting = vm_read16(vm_stack_ptr(static_cast<uint16_t>(bp + 6))) & 7u;
    else g_watch.checker.count_start(g_watch.starting);
  } else if (event == kVmHookEventLeave && vm_regs.ax == kSaved) {
    if (record == VM_FN(QorSaveGame)) on_saved(far_argument(bp));
    else if (record == VM_FN(QorLoadGame)) on_loaded(far_argument(bp));
  }
  return 0;
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

GameCheckedLog& game_checked_log() {
  static GameCheckedLog log;
  return log;
}

int32_t game_checked_install(VmCallHook forward) {
  const struct {
    const FunctionRecord* record;
    uint8_t flags;
  } watched[] = {
      {VM_FN(InitQorvania), kVmHookOnEntry | kVmHookOnLeave},
      {VM_FN(ProcessGameTurn), kVmHookOnEntry | kVmHookOnLeave},
      {VM_FN(QorLoadGame), kVmHookOnLeave},
      {VM_FN(QorSaveGame), kVmHookOnLeave},
      {VM_FN(BlinkActiveUnitUntilInput), kVmHookOnEntry},
      {VM_FN(MenuZ), kVmHookOnEntry},
      {VM_FN(ShowTextNoteDialog), kVmHookOnEntry},
      {VM_FN(RunTextEntryDialog), kVmHookOnEntry},
      {VM_FN(RunTextInputDialog), kVmHookOnEntry | kVmHookOnLeave},
      {VM_FN(ShowCityScreen), kVmHookOnEntry | kVmHookOnLeave},
      {VM_FN(ChooseCityProduction), kVmHookOnEntry | kVmHookOnLeave},
      {VM_FN(RunModalDialogLoop), kVmHookOnEntry},
      {VM_FN(WaitForKeyOrClick), kVmHookOnEntry},
      {VM_FN(ShowSaveFileDialog), kVmHookOnEntry},
      {VM_FN(LoadGameFromFileDialog), kVmHookOnEntry},
      {VM_FN(RunListBoxDialog), kVmHookOnEntry | kVmHookOnLeave},
      {VM_FN(RunLexoModalLoop), kVmHookOnEntry},
      {VM_FN(GenerateWorldMap), kVmHookOnEntry},
      {VM_FN(ShutdownGame), kVmHookOnEntry},
      {VM_FN(FlushInputEvents), kVmHookOnLeave},
      {VM_FN(HandleMenuCommand), kVmHookOnEntry | kVmHookOnLeave},
  };
  std::vector<uint32_t> keys;
  std::vector<uint8_t> flags;
  for (const auto& w : watched) {
    keys.push_back(w.record->address);
    flags.push_back(w.flags);
  }
  g_watch = Watch{};
  if (vm_hooks_join(keys.data(), flags.data(), static_cast<uint32_t>(keys.size()), &on_call, forward) == 0)
    return 0;
  say("checked: the watch could not be installed");
  return -1;
}

// The snapshot: "QCHK", the item count, then each item's name length, name, byte count and bytes,
// the numbers in four bytes, low byte first.
std::vector<uint8_t> game_checked_snapshot(const std::vector<GameImageItem>& items) {
  std::vector<uint8_t> out(kMagic, kMagic + 4);
  put32(out, static_cast<uint32_t>(items.size()));
  for (const GameImageItem& item : items) {
    put32(out, static_cast<uint32_t>(item.name.size()));
    out.insert(out.end(), item.name.begin(), item.name.end());
    put32(out, static_cast<uint32_t>(item.bytes.size()));
    out.insert(out.end(), item.bytes.begin(), item.bytes.end());
  }
  return out;
}

bool game_checked_read_snapshot(const std::vector<uint8_t>& bytes, std::vector<GameImageItem>* items) {
  size_t at = 0;
  const auto get32 = [&](uint32_t* v) {
    if (bytes.size() - at < 4) return false;
    *v = 0;
    for (int i = 0; i < 4; ++i) *v |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    at += 4;
    return true;
  };
  uint32_t count = 0;
  if (bytes.size() < 4 || !std::equal(kMagic, kMagic + 4, bytes.begin())) return false;
  at = 4;
  if (!get32(&count)) return false;
  items->clear();
  for (uint32_t i = 0; i < count; ++i) {
    GameImageItem item;
    uint32_t length = 0;
    if (!get32(&length) || bytes.size() - at < length) return false;
    item.name.assign(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + length));
    at += length;
    if (!get32(&length) || bytes.size() - at < length) return false;
    item.bytes.assign(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + length));
    at += length;
    items->push_back(std::move(item));
  }
  return at == bytes.size();
}
