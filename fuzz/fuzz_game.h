// The game fuzzers' machine: a fresh machine with the runtime's data, files and streams, the
// synthetic rule set, and w16's routines and DOS handles, as the game's tests start theirs.
#pragma once

#include "support/game_machine.h"

inline void fuzz_game_machine() { game_machine_start(); }
