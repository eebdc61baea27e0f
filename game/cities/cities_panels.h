// Code segment 1030, the city screen's panels and icons: framed boxes in g_cityScreenPort (their
// insides made transparent in g_cityOverlayPort), the title, rows of citizens, improvement icons,
// the list of wonders and buildings, the 5 x 5 map and the small world map, and Superimpose, which
// lays an overlay port over another with colour 245 transparent. Several serve the reports and the
// score screen too. Port pixels unless a name says logical. Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// A framed panel (left, top, right, bottom inclusive) on g_cityScreenPort whatever port is passed;
// on a palette display a box that does not start at 0 ends at 510 at the most.
uint32_t DrawCityPanelBox(uint32_t ret, FarPtr port, uint16_t left, uint16_t top, uint16_t right, uint16_t bottom);
// The same filled with the border colour, framed only in colour.
uint32_t DrawCitySolidPanelBox(uint32_t ret, FarPtr port, uint16_t left, uint16_t top, uint16_t right,
                               uint16_t bottom);
// The title panel: the city's name and population, then its people row; AX the row's step.
uint32_t DrawCityScreenTitle(uint32_t ret, uint16_t city, uint16_t specialists);
// A bevelled box in logical units on the screen port with the label centred.
uint32_t DrawBeveledLabelBox(uint32_t ret, uint16_t left, uint16_t top, uint16_t right, uint16_t bottom, FarPtr text,
                             uint16_t colour);
// The city's citizens from (x, y) into the current port: happy, content, unhappy, specialists;
// AX the step between figures.
uint32_t DrawCityPeopleRow(uint32_t ret, uint16_t city, uint16_t x, uint16_t y, uint16_t specialists, uint16_t width);
// The same into g_cityOverlayPort.
uint32_t DrawCityPeopleRowToOverlay(uint32_t ret, uint16_t city, uint16_t x, uint16_t y, uint16_t specialists,
                                    uint16_t width);
// Improvement 1-21 or 25-45's icon into the current port; 22-24 have none.
uint32_t DrawImprovementIcon(uint32_t ret, uint16_t improvement, uint16_t x, uint16_t y);
uint32_t DrawImprovementIconLogical(uint32_t ret, uint16_t improvement, uint16_t x, uint16_t y);
// The wonders and buildings panel from row *first (12 rows shown); *count all rows, table[row] -1
// for a wonder, else the building's bit.
uint32_t DrawCityImprovementList(uint32_t ret, uint16_t city, FarPtr first, FarPtr count, FarPtr table);
// Map square (x, y) into its cell of the city screen's 5 x 5 map; mode 1 with its unit stack.
uint32_t DrawCityMapTile(uint32_t ret, uint16_t x, uint16_t y, uint16_t mode);
// The current city's small world map panel.
uint32_t DrawCityWorldMapPanel(uint32_t ret);
// One square of the small world map, the human's capital in column 40.
uint32_t PlotCityWorldMapSquare(uint32_t ret, uint16_t x, uint16_t y, uint16_t colour);
// The source port laid over the destination at the rectangle, colour 245 left out; a source
// without pixel memory is reported and nothing drawn.
uint32_t Superimpose(uint32_t ret, FarPtr source, FarPtr destination, FarPtr rect);
