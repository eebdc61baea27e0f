// Damaged copies of a good saved game, for the tests that load them into a running game: the
// file cut short, a live unit's type turned one past the table, and an image 100 bytes short of
// the current format (a decoded length no format has). The image is taken apart and put together
// again by the game's own coder, so that each copy holds its one fault and nothing else.
#pragma once
#include <cstdint>
#include <vector>

#include "machine/vm_memory.h"

struct DamagedSave {
  const char* what;
  std::vector<uint8_t> file;
};
// The game's coder runs with `from` as its return address and four bytes of emulated memory at
// `scratch` for its length; empty when the good file does not decode to a whole current image.
std::vector<DamagedSave> game_damaged_saves(const std::vector<uint8_t>& good, uint32_t from, FarPtr scratch);
