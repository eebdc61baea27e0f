// A DOS engine map source (ops slot 53's routines) over a GameWorld's layers in the machine: the
// terrain from the terrain layer's colours, the improvements from the two improvement rows, the
// occupant from the units layer, the visibility table, and a set of squares with a special
// resource. The painters fill the 16 x 16 square on page 0 in the terrain's test colour (a foreign
// unit a 6 x 6 block of 16 + nation in its middle); every routine counts its calls. One lives at a
// time; it is current while it lives.
#pragma once
#include <array>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "dos/dos_map_source.h"

class GameWorld;

struct DosTestMapSourceCalls {
  uint32_t terrain = 0, improvements = 0, special = 0, continent = 0, occupant = 0, unit_at = 0, explored = 0;
  uint32_t paint = 0, paint_unit = 0, paint_piece = 0;
};

class DosTestMapSource {
 public:
  explicit DosTestMapSource(const GameWorld& world);
  ~DosTestMapSource();
  DosTestMapSource(const DosTestMapSource&) = delete;
  DosTestMapSource& operator=(const DosTestMapSource&) = delete;

  const DosMapSource* table() const { return &table_; }
  // The test colour of a terrain type's square.
  static uint8_t colour(int32_t terrain);

  DosTestMapSourceCalls calls;
  std::set<std::pair<int32_t, int32_t>> specials;
  // Every paint in order: wrapped x, y, px, py, 1 with the unit.
  std::vector<std::array<int32_t, 5>> painted;

 private:
  static DosTestMapSource*& current();
  DosMapSource table_{};
  const GameWorld& world_;
};
