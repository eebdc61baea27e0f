// Fuzzes the end-of-game readers over memory made of the input: the replay log's decoder walks the
// input from every start, then the power history, rating texts, replay map and cities and world
// map are read through a reader that serves the input's bytes at every address (each read may fall
// short where the input says) and the view and cells are taken of every square. Nothing may be read
// or written outside its buffers (ASan), the decoder always moves forward or stops, and the fields
// the drawers index with stay in range.
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "dos/leader/dos_world_map.h"
#include "dos/reports/dos_graph.h"
#include "dos/reports/dos_rating.h"
#include "dos/reports/dos_history_replay.h"

namespace {

const uint8_t* g_fuzz_memory = nullptr;
size_t g_fuzz_size = 0;
uint32_t g_fuzz_reads = 0;

void check_at(bool ok, int line) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_dos_endgame: check of line %d failed\n", line);
  std::abort();
}
#define dos_endgame_check(ok) check_at((ok), __LINE__)

// Byte i of a read at an address is the input's byte at (address + i) folded into it; every
// read whose address and number the input's first byte picks out comes back one byte short.
uint32_t fuzz_endgame_read(uint32_t address, void* buffer, uint32_t count) {
  uint8_t* out = static_cast<uint8_t*>(buffer);
  ++g_fuzz_reads;
  for (uint32_t i = 0; i < count; ++i) out[i] = g_fuzz_memory[(address * 7u + i) % g_fuzz_size];
  const uint8_t rule = g_fuzz_memory[0];
  if (rule != 0 && (g_fuzz_reads + (address >> 3)) % rule == 0 && count > 0) return count - 1;
  return count;
}

uint32_t fuzz_colour(uint32_t nation) { return nation * 37u; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  g_fuzz_memory = data;
  g_fuzz_size = size;
  g_fuzz_reads = 0;

  const int32_t length = static_cast<int32_t>(size > 4160 ? 4160 : size);
  for (int32_t start = 0; start < 8 && start < length; ++start) {
    DosReplayEvent ev;
    int32_t at = start;
    for (int32_t steps = 0; steps < length; ++steps) {
      const uint16_t next = dos_report_replay_event(data, length, at, &ev);
      if (next == 0xFFFF) break;
      dos_endgame_check(ev.type < 16 && ev.turn < 4096 && next > at && next - at <= 6);
      if (ev.type != 1 && ev.type != 9) dos_endgame_check(ev.args[0] == 0 && ev.args[3] == 0);
      at = next;
    }
  }

  static DosPowerGraph graph;
  if (dos_read_power_graph(&graph, fuzz_endgame_read, fuzz_colour)) {
    dos_endgame_check(graph.sample_count <= 256 && graph.colours[8] == 15);
    dos_endgame_check(dos_graph_max(&graph) >= 50);
  }
  int16_t rating = 0;
  const uint16_t rank = dos_rating_rank(static_cast<int16_t>(data[0] | data[size - 1] << 8),
                                        static_cast<int16_t>(data[size / 2] * 131), static_cast<int16_t>(data[0] & 7),
                                        &rating);
  dos_endgame_check(rank == 0xFFFF || rank <= 19);

  static DosRatingTexts texts;
  dos_rating_read_texts(&texts, fuzz_endgame_read);
  for (const char* t : {texts.headings[3], texts.titles[19], texts.rating_suffix})
    dos_endgame_check(std::memchr(t, 0, 32) != nullptr);
  dos_endgame_check(std::memchr(texts.rank_suffix, 0, 8) != nullptr);

  static DosReplayMap map;
  static DosReplayCities cities;
  dos_report_replay_read_map(&map, fuzz_endgame_read);
  for (uint8_t w : map.water) dos_endgame_check(w <= 1);
  if (dos_report_replay_read_cities(&cities, fuzz_endgame_read)) {
    int16_t d = 0;
    const int32_t i = dos_report_replay_nearest_city(&cities, data[size - 1] % 80, data[0] % 50, &d);
    dos_endgame_check(i >= -1 && i < 128 && (i >= 0 || d == 999));
  }

  static DosWorldMap world;
  if (dos_read_world_map(&world, fuzz_endgame_read, size & 1 ? fuzz_colour : nullptr)) {
    dos_endgame_check(world.human_player >= 0 && world.human_player <= 7);
    int16_t xo = 0, ys = 0;
    dos_world_view_origin(&world, &xo, &ys);
    DosWorldMapCell cell;
    for (int32_t y = 0; y < 50; ++y)
      for (int32_t x = 0; x < 80; ++x) {
        dos_world_map_cell(&world, xo, ys, x, y, &cell);
        if (!cell.visible) continue;
        dos_endgame_check(cell.mark <= 2);
        // A column is corrected once, so only a capital on the map keeps every cell in the picture.
        if (world.capital_x >= 0 && world.capital_x < 80) dos_endgame_check(cell.px >= 0 && cell.px <= 316);
        if (world.reveal_all == 0) dos_endgame_check(cell.py >= 0 && cell.py <= 196);
        dos_endgame_check((cell.swatch_x == -1) == (cell.swatch_y == -1));
      }
  }
  return 0;
}
