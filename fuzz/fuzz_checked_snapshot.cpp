// Fuzzes the checked program's reading of a snapshot file, which lies in the player's save folder
// beside a saved game: any bytes are read or refused without reading past them, and what is read
// is written back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "support/game_checked_hook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  std::vector<GameImageItem> items;
  if (game_checked_read_snapshot(bytes, &items) && game_checked_snapshot(items) != bytes) std::abort();
  return 0;
}
