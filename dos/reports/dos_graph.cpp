// The power graph and the rating ladder of the end-of-game reports.
#include "dos/reports/dos_graph.h"

#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_primitives.h"
#include "game/game_globals.h"

namespace {

// Copies the power history out of game memory into a DosPowerGraph, then scales and draws from
// that snapshot without reading the game again. The reader must have filled the graph before the
// scale or the lines are asked for. One visibility test picks the nations for both, so a drawn
// sample cannot rise above the scale. The rating ladder at the end stands apart and works on its
// arguments alone.
constexpr int32_t kGraphMinScale = 50;
constexpr int32_t kGraphDrawnSamples = 150;
constexpr int32_t kGraphHeight = 180;

}  // namespace

int32_t dos_core_read_word(DosMemoryReader reader, uint32_t address, int16_t* out) {
  uint8_t b[2] = {0, 0};
  if (reader == nullptr || !dos_read_whole(reader, address, b, 2)) return 0;
  *out = static_cast<int16_t>(b[0] | b[1] << 8);
  return 1;
}

int32_t dos_read_power_graph(DosPowerGraph* graph, DosMemoryReader reader, DosNationColour colour) {
  *graph = DosPowerGraph{};
  if (reader == nullptr) return 0;
  uint8_t b[2];
  if (!dos_read_whole(reader, gg::g_gameTurn.base(), b, 2)) return 0;
  graph->turn = static_cast<int16_t>(b[0] | b[1] << 8);
  if (!dos_read_whole(reader, gg::g_aliveQorsMask.base(), b, 2)) return 0;
  if (!dos_core_read_word(reader, gg::g_numAiOpponents.base(), &graph->opponents)) return 0;
  // The buffer still holds the mask here, because the opponents were read through
  // dos_core_read_word, which has a buffer of its own.
  graph->alive_mask = static_cast<uint16_t>(b[0] | b[1] << 8);
  int32_t count = graph->turn / 4;
  if (count < 0) count = 0;
  // The cap is one below the row count because one extra row is read: turn 203 gives 50 samples,
  // so 51 rows of 8 bytes are fetched.
  if (count > kDosGraphRows - 1) count = kDosGraphRows - 1;
  graph->sample_count = static_cast<uint16_t>(count);
  // One row more than the count, past the game's own table when the count passes it, as the game reads.
  if (!dos_read_whole(reader, gg::g_powerHistory.base(), graph->samples, 8u * static_cast<uint32_t>(count + 1))) return 0;
  for (uint32_t n = 0; n < 8; ++n) graph->colours[n] = colour ? static_cast<uint8_t>(colour(n)) : 15;
  graph->colours[8] = 15;
  return 1;
}

int32_t dos_graph_nation_shown(const DosPowerGraph* graph, int32_t nation) {
  // The range test keeps the shift valid. A nation missing from the mask can still pass below:
  // with 3 opponents, nations 1-4 are shown either way.
  if (nation >= 0 && nation < 16 && (graph->alive_mask >> nation & 1) != 0) return 1;
  return nation <= graph->opponents + 1 ? 1 : 0;
}

uint16_t dos_graph_max(const DosPowerGraph* graph) {
  // Starting at 50 also keeps the divisor in dos_graph_draw_lines from being zero when the samples
  // are all 0.
  int32_t m = kGraphMinScale;
  // Nation 8 reads the next row's nation 0: the game's scale runs over the same numbers.
  for (int32_t n = 1; n <= 8; ++n) {
    if (!dos_graph_nation_shown(graph, n)) continue;
    for (int32_t j = 0; j < graph->sample_count; ++j)
      if (graph->samples[8 * j + n] > m) m = graph->samples[8 * j + n];
  }
  return static_cast<uint16_t>(m);
}

int32_t dos_graph_draw_lines(DosEngine* engine, const DosPowerGraph* graph, DosPort* port) {
  const uint32_t m = dos_graph_max(graph);
  const bool twice = port->scale == 2;
  int32_t segments = 0;
  for (int32_t n = 1; n <= 7; ++n) {
    if (!dos_graph_nation_shown(graph, n)) continue;
    // Each line starts on the baseline at the left edge, so its first segment is a vertical stroke
    // up to sample 0.
    int32_t px = 0, ph = 0;
    for (int32_t j = 0; j < graph->sample_count && j < kGraphDrawnSamples; ++j) {
      // A sample of 25 on a scale of 50 gives 90 of the 180 pixels.
      const int32_t h = static_cast<int32_t>(graph->samples[8 * j + n] * static_cast<uint32_t>(kGraphHeight) / m);
      const int32_t x = 2 * j;
      if (twice)
        dos_draw_line_clip(engine, port, 2 * px + 8, 384 - 2 * ph, 2 * x + 8, 384 - 2 * h, graph->colours[n]);
      else
        dos_draw_line(engine, port, px + 4, 192 - ph, x + 4, 192 - h, graph->colours[n]);
      ++segments;
      px = x;
      ph = h;
    }
  }
  return segments;
}

uint16_t dos_rating_rank(int16_t fallback, int16_t score, int16_t difficulty, int16_t* rating) {
  int32_t rank = fallback;
  int16_t value = 0;
  if (score != 0) {
    const int16_t product = static_cast<int16_t>(score * static_cast<int16_t>(difficulty + 1));
    value = static_cast<int16_t>(product / 50);
    rank = -1;
    // The last step passed wins, since the thresholds never fall. A score of 300 at difficulty 2
    // rates 900 / 50 = 18; step 7 (16) is below it and step 8 (21) is not, so the rank is 6. A
    // rating of 0 or less passes none.
    for (int32_t i = 1; i <= 20; ++i)
      if (i * i / 3 < value) rank = i - 1;
  }
  if (rating) *rating = value;
  if (rank < 0) return 0xFFFF;
  return static_cast<uint16_t>(rank > 19 ? 19 : rank);
}
