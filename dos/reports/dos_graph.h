// The power graph of the end-of-game reports and the rating ladder: the history read from the game
// through the caller's reader, its scale, its lines, and the rank the game's ranking shows. No state.
#pragma once
#include <cstdint>

#include "dos/dos_routines.h"

struct DosEngine;
struct DosPort;

// 1 with the whole history read (colours 15 without a colour routine); 0 without a reader or on a
// short read, with what was stored so far.
int32_t dos_read_power_graph(DosPowerGraph* graph, DosMemoryReader reader, DosNationColour colour);
// 1 when nation n (1-8) has a line: alive, or numbered at most opponents + 1.
int32_t dos_graph_nation_shown(const DosPowerGraph* graph, int32_t nation);
// The largest sample over the shown nations 1-8, at least 50.
uint16_t dos_graph_max(const DosPowerGraph* graph);
// The lines of nations 1-7 (at most 150 samples); the number of segments.
int32_t dos_graph_draw_lines(DosEngine* engine, const DosPowerGraph* graph, DosPort* port);
// The rank 0-19 on the title ladder, or 0xFFFF for none; the rating through the out pointer.
uint16_t dos_rating_rank(int16_t fallback, int16_t score, int16_t difficulty, int16_t* rating);
// True when the reader delivered the whole count.
inline bool dos_read_whole(DosMemoryReader reader, uint32_t address, void* buffer, uint32_t count) {
  return reader(address, buffer, count) == count;
}
// 1 with the little-endian word at the address in out; 0 with out unchanged on a short read.
int32_t dos_core_read_word(DosMemoryReader reader, uint32_t address, int16_t* out);
