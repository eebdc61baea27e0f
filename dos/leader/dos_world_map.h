// The world-map report: the game's world copied through the caller's reader into a DosWorldMap
// (dos/dos_routines.h), the view that centres the player's holdings, the cell one square becomes,
// the 320 x 200 and 640 x 400 pictures, and the report screens' row helpers. No state: every
// instance draws from the caller's record.
#pragma once
#include <cstdint>

#include "dos/dos_routines.h"

struct DosEngine;
struct DosPort;

// 1 with the whole world read; 0 without a reader, on a short read or for a player past 7.
int32_t dos_read_world_map(DosWorldMap* map, DosMemoryReader reader, DosNationColour colour);
// The column shift that brings the capital to column 40 and the row shift that centres the holdings.
void dos_world_view_origin(const DosWorldMap* map, int16_t* x_origin, int16_t* y_shift);
void dos_world_map_cell(const DosWorldMap* map, int16_t x_origin, int16_t y_shift, int32_t x, int32_t y,
                        DosWorldMapCell* out);
// Into a 320 x 200 port, the swatches from the swatch port (none: no terrain); the visible cells.
int32_t dos_world_map_draw(DosEngine* engine, const DosWorldMap* map, DosPort* swatches, DosPort* target);
// Into a 640 x 400 port in flat colours; the visible cells.
int32_t dos_world_map_draw2x(DosEngine* engine, const DosWorldMap* map, DosPort* target);

// A rule line with up to nine screen elements over it; the elements drawn.
int32_t dos_report_draw_bars(DosEngine* engine, DosPort* port, uint16_t x, uint16_t y, const int16_t ids[9]);
// The position moved up for the score screen's row spacing.
int16_t dos_report_row_y(int32_t v, int32_t spacing);
// The x of slot a in column group b of a report row, or -1.
int32_t dos_report_slot_x(int32_t a, int32_t b);
