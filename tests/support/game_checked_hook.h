// The checked program's watch over a running game, from inside the program: after every save that
// wrote a file, every item of the saved-game image as the world holds it goes into a file beside
// the save (its base name + ".CHK", which the Open dialog does not list); after every load that
// took a file, the world is compared with that snapshot item by item; after every game turn, the
// checker's invariants are run. What it finds goes to its log a line at a time:
//   checked: saved <file> (<n> items)
//   checked: loaded <file>: the world equals the world saved
//   checked: loaded <file>: <item> differs at byte <k>      (one line for each item that differs)
//   checked: loaded <file>: no snapshot beside it
//   checked: turn <t>: <the broken invariant>              (only when one breaks)
//   checked: the watch could not be installed
//   checked: shuts down after message <m> (wParam <w>)       (ShutdownGame begins; w is the exit code)
//   checked: production of city <c> chosen <p> (it built <q>) (the player answered the production dialog)
//   checked: city screen left: city <c> builds <p>           (p the production code as the city holds it)
//   checked: list left                                       (the game's list dialog closed, as the Qorlexicon's)
// and, with waits set, so that whoever drives the program as a player knows when to act, what the
// game waits on each time it begins to wait for the player:
//   checked: waits: order | end of turn | message | text | city name | city screen | key | file | list | page
// and, after a message's menu, a key's wait or the city screen, once it has flushed the keys typed before it (a
// key typed from then on is taken):
//   checked: flushed
// and, after the dialog of a city's name, a text, a list or a Qorlexicon page, once its own loop looks for the
// player's messages (with the focus on its field or list, where it has one; a key typed from then on is taken):
//   checked: takes keys
// and, as a menu's or an accelerator's command begins (its identifier: which item the player's click or key chose),
// and once it has ended (back in the loop that took its message, which takes the keys typed from then on):
//   checked: command <id>
//   checked: command done
// With a seed set, the game's two random seeds (the runtime's rand state and the game's own
// g_randomSeed, which picks the map squares' looks) take it as the world's generation begins and
// again as the set-up's last question (a text input) is answered, so that the same inputs give the
// same world, the same starts, the same computer turns and the same frames:
//   checked: seeded <seed> as the world is made | as the set-up ends
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "machine/vm_frame.h"
#include "support/game_checker.h"

struct GameCheckedLog {
  std::vector<std::string> lines;
  std::function<void(const std::string&)> on_line;  // when set, sees each line as it is written
  bool waits = false;                                 // the lines of what the game waits on
  int32_t seed = -1;                                  // 1 to 32767: the seed of every new world; -1: none
};
GameCheckedLog& game_checked_log();

// Adds the watch to the call hooks installed now, which keep their positions and flags: each
// event one of them asked for is handed to `forward` (their installer's callback) as before. The
// checker starts afresh. 0, or -1 when the machine cannot hold them all or an installed hook is
// no game function's (the hooks are then as they were, and the log says so).
int32_t game_checked_install(VmCallHook forward);

// The snapshot file's bytes for a list of items, and the items back from them (false for bytes
// that are no snapshot).
std::vector<uint8_t> game_checked_snapshot(const std::vector<GameImageItem>& items);
bool game_checked_read_snapshot(const std::vector<uint8_t>& bytes, std::vector<GameImageItem>* items);
