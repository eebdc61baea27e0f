// The test world: the empty world goes in through the rules' builders, everything placed later is
// written into the machine through the globals' accessors and the record views; units are made
// by the game's own CreateUnit.
#include "support/game_world.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

#include "game/ai/ai_diplomacy.h"
#include "game/units/units_lifecycle.h"
#include "machine/runtime/rt_heap.h"
#include "support/rt_fixture.h"
#include "w16/w16_imports.h"

namespace {

constexpr uint16_t kScratchUnitSlot = 127;
constexpr uint8_t kHeldSlot = 254;  // a free slot kept from CreateUnit while the builder places a higher one
// 255 marks an empty entry in several places: a unit's type, a city's status, its trade and
// stored-unit entries, the role of an objective or goal, and a unit's goto and home city.
constexpr uint8_t kFree = 255;
// In a byte of the units layer this bit says that units stand there, and the low three bits name
// their nation: 0x0A is a square held by nation 2.
constexpr uint8_t kOccupied = 0x08;
// Body numbers run from 1 to 63 within each half, so land body 3 has its size in entry 3 and ocean
// body 3 in entry 67.
constexpr uint16_t kLandBodies = 64;  // g_bodySizes: land bodies first, then the ocean bodies

// The field is a byte offset within the type's record; a whole word is read there and its low byte
// kept.
uint8_t unit_type_field(uint16_t type, uint32_t field) {
  return static_cast<uint8_t>(vm_read16(gg_byte_addr(gg::g_unitTypes, type * gg::g_unitTypes.element_bytes + field)));
}

}  // namespace

// Order matters here: the tables are claimed and filled in rules_ and then installed, and the
// writes through the gg_ accessors follow, as do island()'s, which also reads the installed colour
// table through sea().
GameWorld::GameWorld(GameRules rules) : rules_(std::move(rules)) {
  for (const GameGlobal* g : {&gg::g_units, &gg::g_cities, &gg::g_tileVisibility, &gg::g_bodySizes,
                              &gg::g_activeUnits, &gg::g_aliveQorsMask, &gg::g_humanQorsMask, &gg::g_humanPlayer,
                              &gg::g_activeQor, &gg::g_randomSeed, &gg::g_lpScreenBuffer, &gg::g_aiObjectiveRole,
                              &gg::g_aiGoalRole})
    rules_.claim(*g);
  for (uint32_t i = 0; i < gg::g_units.count; ++i) rules_.put_field(gg::g_units, i, UnitRecord::k_type, 1, kFree);
  for (uint32_t c = 0; c < gg::g_cities.count; ++c) rules_.put_field(gg::g_cities, c, CityRecord::k_status, 1, kFree);
  for (const GameGlobal* g : {&gg::g_aiObjectiveRole, &gg::g_aiGoalRole})
    for (uint32_t i = 0; i < g->count; ++i) rules_.put(*g, i, kFree);
  // The same word that human(-1) writes: no nation is the human's.
  rules_.put(gg::g_humanPlayer, 0, 0xFFFF);
  rules_.install();
  buffer_ = GlobalLock(GlobalAlloc(kRtGmemMoveable, kScreenBufferBytes));
  // ADD_FAILURE does not leave the constructor, so the return keeps island() from writing through
  // a null buffer.
  if (buffer_ == 0) {
    ADD_FAILURE() << "the screen buffer could not be allocated";
    return;
  }
  gg_write32(gg::g_lpScreenBuffer, 0, buffer_);
  // With no rows the sketch covers no square, so the whole map turns to ocean and is numbered as
  // one body: entry 65 of g_bodySizes becomes 4000.
  island({}, 0, 0);
}

void GameWorld::claim(const GameGlobal& g) { rules_.claim(g); }

// Rows are 320 bytes apart. The units layer of square (12, 21) is pixel (172, 21), at offset 21 *
// 320 + 172 = 6892. The whole buffer is smaller than 64K, so the offset alone moves and the
// selector stays the same.
FarPtr GameWorld::pixel(uint32_t px, uint32_t py) const {
  return vm_far(vm_sel(buffer_), vm_off(buffer_) + py * kScreenBufferWidth + px);
}

// Coordinates are not checked here. The layers lie side by side, so x = 80 in the terrain layer is
// already column 0 of the working-nation layer; callers must bring a square on the map.
uint8_t GameWorld::layer(MapLayer l, uint16_t x, uint16_t y) const { return vm_read8(pixel(x + l.dx, y + l.dy)); }

void GameWorld::set_layer(MapLayer l, uint16_t x, uint16_t y, uint8_t value) {
  vm_write8(pixel(x + l.dx, y + l.dy), value);
}

// The failure is recorded without ending the test, so a caller has to return by itself when this
// gives false. The coordinates are unsigned: a negative number passed in arrives as a large one
// and is refused too.
bool GameWorld::on_map(const char* what, uint16_t x, uint16_t y) const {
  if (x < kMapWidth && y < kMapHeight) return true;
  ADD_FAILURE() << what << " at (" << x << ", " << y << ") lies off the 80 x 50 map";
  return false;
}

void GameWorld::map(const std::vector<std::string>& rows) {
  if (rows.size() != kMapHeight) {
    ADD_FAILURE() << "a whole-map sketch has 50 rows, not " << rows.size();
    return;
  }
  island(rows, 0, 0);
}

// The whole sketch is checked before the first write, so a refused one leaves the map as it was.
// An accepted one redraws all 4000 squares: a second call replaces the first island instead of
// adding to it, while improvements, cities and units keep their layers.
void GameWorld::island(const std::vector<std::string>& rows, uint16_t x0, uint16_t y0) {
  const std::string_view letters(kTerrainSketch);
  const size_t width = rows.empty() ? 0 : rows[0].size();
  if (x0 + width > kMapWidth || y0 + rows.size() > kMapHeight) {
    ADD_FAILURE() << "a sketch of " << width << " x " << rows.size() << " at (" << x0 << ", " << y0
                  << ") leaves the 80 x 50 map";
    return;
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].size() != width) {
      ADD_FAILURE() << "sketch row " << r << " is " << rows[r].size() << " characters wide, not " << width;
      return;
    }
    for (char c : rows[r])
      if (letters.find(c) == std::string_view::npos) {
        ADD_FAILURE() << "sketch row " << r << " holds '" << c << "', which is no terrain (" << letters << ")";
        return;
      }
  }
  for (uint16_t y = 0; y < kMapHeight; ++y)
    for (uint16_t x = 0; x < kMapWidth; ++x) {
      uint16_t terrain = kTerrainOcean;
      // For a sketch set at (10, 20), square (12, 21) takes row 1, character 2. The character's
      // position in kTerrainSketch is the terrain number, which then picks the map colour.
      if (y >= y0 && size_t{y} - y0 < rows.size() && x >= x0 && size_t{x} - x0 < width)
        terrain = static_cast<uint16_t>(letters.find(rows[y - y0][x - x0]));
      set_layer(kLayerTerrain, x, y, GameRules::kTerrainColor[terrain]);
    }
  // Must follow the terrain writes, because the numbering reads the terrain back from the layer.
  number_bodies();
}

// Flood fill over squares touching at sides or corners; columns wrap, rows do not.
void GameWorld::number_bodies() {
  // 0 means not yet reached. Body numbers start at 1, so this one array is both the result and the
  // record of visited squares.
  std::vector<uint8_t> id(kMapWidth * kMapHeight, 0);
  std::vector<uint16_t> sizes(2 * kLandBodies, 0);
  const auto sea = [this](uint16_t x, uint16_t y) { return this->sea(x, y); };
  uint16_t next[2] = {1, 1};  // land, ocean
  std::vector<uint16_t> todo;
  for (uint16_t y = 0; y < kMapHeight; ++y)
    for (uint16_t x = 0; x < kMapWidth; ++x) {
      if (id[y * kMapWidth + x] != 0) continue;
      const bool ocean = sea(x, y);
      // Land and ocean count separately, so a land body and an ocean body can carry the same
      // number; the square's terrain tells them apart.
      const uint16_t body = next[ocean]++;
      // Number 64 of the land would fall into the ocean half of sizes, and number 64 of the ocean
      // past its end.
      if (body >= kLandBodies) {
        ADD_FAILURE() << "the sketch has more than 63 " << (ocean ? "ocean" : "land") << " bodies";
        return;
      }
      // A square is packed as y * 80 + x, so (12, 21) is 1692; division and remainder by 80 unpack
      // it below.
      todo.assign(1, static_cast<uint16_t>(y * kMapWidth + x));
      // Squares are numbered when they are put on the list, not when they are taken off. Otherwise
      // one could be listed by several neighbours and counted more than once.
      id[todo[0]] = static_cast<uint8_t>(body);
      while (!todo.empty()) {
        const uint16_t at = todo.back();
        todo.pop_back();
        ++sizes[ocean * kLandBodies + body];
        for (uint32_t d = 1; d <= 8; ++d) {
          const int ny = at / kMapWidth + GameRules::kDirDY[d];
          if (ny < 0 || ny >= kMapHeight) continue;
          // Adding the width first keeps the remainder from going negative: one step left of
          // column 0 is (0 - 1 + 80) % 80 = 79.
          const int nx = (at % kMapWidth + GameRules::kDirDX[d] + kMapWidth) % kMapWidth;
          const auto n = static_cast<uint16_t>(ny * kMapWidth + nx);
          if (id[n] != 0 || sea(static_cast<uint16_t>(nx), static_cast<uint16_t>(ny)) != ocean) continue;
          id[n] = static_cast<uint8_t>(body);
          todo.push_back(n);
        }
      }
    }
  for (uint16_t y = 0; y < kMapHeight; ++y)
    for (uint16_t x = 0; x < kMapWidth; ++x) set_layer(kLayerBody, x, y, id[y * kMapWidth + x]);
  // All 128 entries are written, zeros too, so sizes from an earlier sketch do not linger.
  for (uint32_t i = 0; i < sizes.size(); ++i) gg_write16(gg::g_bodySizes, i, sizes[i]);
}

// The bits are split over two layers, four in each: 0x48 puts 8 in the low layer and 4 in the high
// one. They are added to what the square has; nothing is cleared.
void GameWorld::improve(uint16_t x, uint16_t y, uint8_t bits) {
  if (!on_map("an improvement", x, y)) return;
  set_layer(kLayerImprovementsLow, x, y, static_cast<uint8_t>(layer(kLayerImprovementsLow, x, y) | (bits & 0x0F)));
  set_layer(kLayerImprovementsHigh, x, y, static_cast<uint8_t>(layer(kLayerImprovementsHigh, x, y) | (bits >> 4)));
}

// Unlike improve(), this replaces what was known before, so bits of 0 make the human forget the
// square's improvements.
void GameWorld::known(uint16_t x, uint16_t y, uint8_t bits) {
  if (!on_map("a known improvement", x, y)) return;
  set_layer(kLayerKnownLow, x, y, static_cast<uint8_t>(bits & 0x0F));
  set_layer(kLayerKnownHigh, x, y, static_cast<uint8_t>(bits >> 4));
}

// A record is returned even after a failure, so the test can run on: record 0 for a slot outside
// the table, otherwise the slot's own record, left unchanged.
CityRecord GameWorld::city(uint16_t slot, uint16_t x, uint16_t y, uint16_t owner, uint8_t size) {
  if (slot >= gg::g_cities.count) {
    ADD_FAILURE() << "city slot " << slot << " does not exist";
    return city_record(0);
  }
  const CityRecord c = city_record(slot);
  if (!on_map("a city", x, y)) return c;
  if (c.status() != kFree) {
    ADD_FAILURE() << "city slot " << slot << " is used twice";
    return c;
  }
  c.set_improvements(0);
  c.set_x(static_cast<uint8_t>(x));
  c.set_y(static_cast<uint8_t>(y));
  c.set_status(0);
  c.set_size(size);
  c.set_seen_size(0);
  c.set_production(1);
  c.set_owner(static_cast<uint8_t>(owner));
  c.set_worked_squares(0);
  c.set_name_index(static_cast<uint8_t>(slot));
  for (uint32_t k = 0; k < 3; ++k) c.set_trade_city(k, kFree);
  for (uint32_t k = 0; k < 2; ++k) c.set_stored_unit(k, kFree);
  // Both bits belong to the low layer. Improvements placed on the square earlier remain.
  improve(x, y, 0x01 | 0x08);
  set_layer(kLayerWorkingNation, x, y, static_cast<uint8_t>(owner));
  return c;
}

// city() does not touch these two tables, so call this after the last city is placed. The counts
// start from zero and are written for every nation, so calling it again does not double them.
void GameWorld::tally_cities() {
  std::array<uint16_t, kGgNations> count{}, size{};
  for (uint32_t c = 0; c < gg::g_cities.count; ++c) {
    const CityRecord r = city_record(c);
    if (r.is_free() || r.owner() >= kGgNations) continue;
    ++count[r.owner()];
    size[r.owner()] = static_cast<uint16_t>(size[r.owner()] + r.size());
  }
  for (uint32_t n = 0; n < kGgNations; ++n) {
    gg_write16(gg::g_qorCityCount, n, count[n]);
    gg_write16(gg::g_qorTotalCitySize, n, size[n]);
  }
}

UnitRecord GameWorld::unit(uint16_t nation, uint16_t slot, uint16_t type, uint16_t x, uint16_t y) {
  if (nation >= kGgNations || slot >= kGgUnitSlots || type >= gg::g_unitTypes.count) {
    ADD_FAILURE() << "unit slot " << slot << " of nation " << nation << " (type " << type << ") does not exist";
    return unit_record(0, 0);
  }
  const UnitRecord u = unit_record(nation, slot);
  if (slot == kScratchUnitSlot) {
    ADD_FAILURE() << "unit slot 127 is the unit panel's scratch record, never a living unit";
    return u;
  }
  if (!on_map("a unit", x, y)) return u;
  if (u.type() != kFree) {
    ADD_FAILURE() << "unit slot " << slot << " of nation " << nation << " is used twice";
    return u;
  }
  const uint8_t units = layer(kLayerUnits, x, y);
  // A square marked 0x0A takes another unit of nation 2 but refuses one of nation 1.
  if ((units & kOccupied) != 0 && (units & 7) != nation) {
    ADD_FAILURE() << "nation " << nation << "'s unit at (" << x << ", " << y << ") would join nation " << (units & 7)
                  << "'s units there";
    return u;
  }
  // CreateUnit gives out the lowest free slot: the free slots below this one are held for the call,
  // off every square so that no search meets them, and given back their bytes afterwards.
  struct Held {
    uint16_t slot;
    uint8_t bytes[12];
  };
  std::vector<Held> held;
  // To get slot 3 when 0 is taken and 1 and 2 are free, slots 1 and 2 are held, and the lowest
  // free one is then 3. Their bytes are saved before the type and column are overwritten.
  for (uint16_t s = 0; s < slot; ++s) {
    const UnitRecord o = unit_record(nation, s);
    if (o.type() != kFree) continue;
    Held h{s, {}};
    vm_read_bytes(o.at, h.bytes, sizeof h.bytes);
    held.push_back(h);
    o.set_type(kHeldSlot);
    o.set_x(kFree);
  }
  // Quietly: a world being built shows nothing and nobody's sight changes but the square's own.
  const uint16_t silent = gg_read16(gg::g_silentUnitUpdates);
  gg_write16(gg::g_silentUnitUpdates, 0, 1);
  const uint16_t made = static_cast<uint16_t>(
      rt_call(CreateUnit, VM_FN(CreateUnit), Word{nation}, Word{type}, Word{x}, Word{y}));
  // The flag goes back to its former value, not to 0, in case the test had set it itself.
  gg_write16(gg::g_silentUnitUpdates, 0, silent);
  // Done before the result is checked, so the held slots are free again even when CreateUnit gave
  // the wrong one.
  for (const Held& h : held) vm_write_bytes(unit_record(nation, h.slot).at, h.bytes, sizeof h.bytes);
  if (made != slot) {
    ADD_FAILURE() << "CreateUnit gave nation " << nation << " slot " << static_cast<int16_t>(made) << ", not " << slot;
    return u;
  }
  // What the game's own callers set after CreateUnit: full movement, no home city.
  u.set_moves_left(static_cast<uint8_t>(3 * unit_type_field(type, rule_field::kUnitMoves)));
  u.set_goto_y(kFree);
  u.set_home_city(kFree);
  return u;
}

void GameWorld::see(uint16_t nation, uint16_t x, uint16_t y) {
  if (!on_map("a seen square", x, y)) return;
  // This table runs column by column, unlike the map layers: square (12, 21) is entry 12 * 50 + 21
  // = 621. Each entry has one bit per nation, and the other nations' bits are kept.
  const uint32_t i = x * kMapHeight + y;
  gg_write8(gg::g_tileVisibility, i, static_cast<uint8_t>(gg_read8(gg::g_tileVisibility, i) | (1u << nation)));
}

void GameWorld::see_all(uint16_t nation) {
  for (uint16_t x = 0; x < kMapWidth; ++x)
    for (uint16_t y = 0; y < kMapHeight; ++y) see(nation, x, y);
}

bool GameWorld::sea(uint16_t x, uint16_t y) const {
  return vm_read16(gg_addr(gg::g_terrainByMapColor, layer(kLayerTerrain, x, y))) == kTerrainOcean;
}

void GameWorld::no_contact(uint16_t a, uint16_t b) {
  if (a >= kGgNations || b >= kGgNations) {
    ADD_FAILURE() << "nations " << a << " and " << b << " do not both exist";
    return;
  }
  constexpr uint16_t kMet = kDiploContact | kDiploMetThisPeriod;
  // Each direction has its own word: for nations 1 and 3 these are entries 11 and 25. The other
  // bits of both words stay as they are.
  for (const auto& [p, q] : {std::pair{a, b}, std::pair{b, a}}) {
    const uint32_t i = p * kGgNations + q;
    gg_write16(gg::g_diplomacyStatus, i, static_cast<uint16_t>(gg_read16(gg::g_diplomacyStatus, i) & ~kMet));
  }
}

// Replaces the whole mask, so calling it after human() drops the human unless the mask includes
// that nation.
void GameWorld::alive(uint16_t mask) { gg_write16(gg::g_aliveQorsMask, 0, mask); }

void GameWorld::no_spaceships() {
  for (uint32_t i = 0; i < gg::g_spaceshipGrid.count; ++i) gg_write8(gg::g_spaceshipGrid, i, 255);
  for (uint32_t n = 0; n < gg::g_spaceshipArrivalYear.count; ++n) gg_write16(gg::g_spaceshipArrivalYear, n, 0xFFFF);
  gg_write16(gg::g_spaceshipFlags, 0, 0);
}

void GameWorld::ship_part(uint16_t nation, uint32_t slot) {
  const auto& layout = GameRules::spaceship_layout();
  if (slot >= layout.size() || nation >= kGgNations) {
    ADD_FAILURE() << "no slot " << slot << " for nation " << nation;
    return;
  }
  const GameRules::ShipSlot& s = layout[slot];
  // A nation's grid takes 180 cells, 12 for each step in x: for nation 1, a slot at x 2, y 3 is
  // cell 180 + 24 + 3 = 207.
  gg_write8(gg::g_spaceshipGrid, nation * 180u + s.x * 12u + s.y, s.subkind);
}

// A negative nation leaves the living nations alone. A second call moves the human to the new
// nation, but the earlier one stays alive.
void GameWorld::human(int16_t nation) {
  gg_write16(gg::g_humanPlayer, 0, static_cast<uint16_t>(nation));
  if (nation < 0) {
    gg_write16(gg::g_humanQorsMask, 0, 0);
    return;
  }
  gg_write16(gg::g_humanQorsMask, 0, static_cast<uint16_t>(1u << nation));
  alive(static_cast<uint16_t>(gg_read16(gg::g_aliveQorsMask) | (1u << nation)));
}

void GameWorld::qor_id(uint16_t nation, uint16_t identity) { gg_write16(gg::g_playerQorId, nation, identity); }

void GameWorld::palace(const std::array<int16_t, 12>& levels, const std::array<int16_t, 12>& variants) {
  for (uint32_t i = 0; i < 12; ++i) {
    gg_write16(gg::g_palaceSectionLevel, i, static_cast<uint16_t>(levels[i]));
    gg_write16(gg::g_palaceSectionVariant, i, static_cast<uint16_t>(variants[i]));
  }
}

void GameWorld::click(uint16_t button, int16_t x, int16_t y) {
  gg_write16(gg::g_mouseClickButton, 0, button);
  gg_write16(gg::g_clickX, 0, static_cast<uint16_t>(x));
  gg_write16(gg::g_clickY, 0, static_cast<uint16_t>(y));
}

void GameWorld::active(uint16_t nation) { gg_write16(gg::g_activeQor, 0, nation); }

void GameWorld::seed(uint16_t value) { gg_write16(gg::g_randomSeed, 0, value); }

void GameWorld::body_word(const GameGlobal& table, uint16_t nation, uint16_t body, int16_t value) {
  constexpr uint32_t kBodies = 16;
  // The size test refuses a table of another shape, where the offset below would hit an unrelated
  // word. An accepted table has 256 bytes, and body 5 of nation 2 lies at byte 2 * (2 * 16 + 5) =
  // 74.
  if (nation >= kGgNations || body >= kBodies || table.bytes() != 2 * kGgNations * kBodies) {
    ADD_FAILURE() << table.name << ": no word for nation " << nation << " on body " << body;
    return;
  }
  vm_write16(gg_byte_addr(table, 2 * (nation * kBodies + body)), static_cast<uint16_t>(value));
}

void GameWorld::learn(uint16_t nation, uint16_t advance) {
  constexpr uint32_t kWords = 5;
  if (nation >= kGgNations || advance >= 16 * kWords) {
    ADD_FAILURE() << "no advance " << advance << " for nation " << nation;
    return;
  }
  // Advance 37 of nation 2 is bit 5 of word 5 * 2 + 2 = 12.
  const uint32_t i = kWords * nation + advance / 16u;
  gg_write16(gg::g_qorKnownAdvances, i, static_cast<uint16_t>(gg_read16(gg::g_qorKnownAdvances, i) | 1u << (advance % 16)));
}

bool GameWorld::knows(uint16_t nation, uint16_t advance) {
  constexpr uint32_t kWords = 5;
  // A nation or advance out of range simply counts as unknown here; the test does not fail as it
  // does in learn().
  if (nation >= kGgNations || advance >= 16 * kWords) return false;
  return (gg_read16(gg::g_qorKnownAdvances, kWords * nation + advance / 16u) >> (advance % 16) & 1u) != 0;
}

namespace {
std::vector<std::array<int16_t, 4>> ai_slots(const GameGlobal& x, const GameGlobal& y, const GameGlobal& role,
                                             const GameGlobal& priority, uint32_t first, uint32_t slots) {
  std::vector<std::array<int16_t, 4>> out;
  size_t used = 0;
  for (uint32_t i = first; i < first + slots; ++i) {
    // The priority is the one signed byte: 0xFE comes back as -2, while the position and role stay
    // 0 to 255.
    out.push_back({gg_read8(x, i), gg_read8(y, i), gg_read8(role, i), static_cast<int8_t>(gg_read8(priority, i))});
    // Remembers the length up to the last filled slot, so the resize cuts the empty tail but keeps
    // gaps: with slots 0 and 2 filled, three entries are returned.
    if (gg_read8(role, i) != kFree) used = out.size();
  }
  out.resize(used);
  return out;
}
// Takes the index as given; objective() and goal() check nation and slot before they compute it.
void put_ai_slot(const GameGlobal& x, const GameGlobal& y, const GameGlobal& role, const GameGlobal& priority,
                 uint32_t i, const std::array<uint8_t, 4>& v) {
  gg_write8(x, i, v[0]);
  gg_write8(y, i, v[1]);
  gg_write8(role, i, v[2]);
  gg_write8(priority, i, v[3]);
}
}  // namespace

std::vector<std::array<int16_t, 4>> GameWorld::objectives(uint16_t nation) {
  return ai_slots(gg::g_aiObjectiveX, gg::g_aiObjectiveY, gg::g_aiObjectiveRole, gg::g_aiObjectivePriority, nation * 32u, 32);
}

void GameWorld::objective(uint16_t nation, uint32_t slot, uint8_t x, uint8_t y, uint8_t role, uint8_t priority) {
  if (nation >= kGgNations || slot >= 32) {
    ADD_FAILURE() << "no objective " << slot << " of nation " << nation;
    return;
  }
  put_ai_slot(gg::g_aiObjectiveX, gg::g_aiObjectiveY, gg::g_aiObjectiveRole, gg::g_aiObjectivePriority,
              nation * 32u + slot, {x, y, role, priority});
}

void GameWorld::goal(uint16_t nation, uint32_t slot, uint8_t x, uint8_t y, uint8_t role, uint8_t priority) {
  if (nation >= kGgNations || slot >= 16) {
    ADD_FAILURE() << "no goal " << slot << " of nation " << nation;
    return;
  }
  put_ai_slot(gg::g_aiGoalX, gg::g_aiGoalY, gg::g_aiGoalRole, gg::g_aiGoalPriority, nation * 16u + slot,
              {x, y, role, priority});
}

std::vector<std::array<int16_t, 4>> GameWorld::goals(uint16_t nation) {
  return ai_slots(gg::g_aiGoalX, gg::g_aiGoalY, gg::g_aiGoalRole, gg::g_aiGoalPriority, nation * 16u, 16);
}

void GameWorld::put_text(const GameGlobal& g, uint32_t i, const std::string& text) {
  if (!GameRules::text_fits(g, i, text)) return;
  vm_write_bytes(gg_byte_addr(g, i * g.element_bytes), text.c_str(), static_cast<uint32_t>(text.size() + 1));
}

std::string GameWorld::text(const GameGlobal& g, uint32_t i) {
  std::string s;
  // A global of single bytes is one text over its whole length; otherwise each element is a text
  // of its own. The limit stops a text that fills its element without a NUL from running into the
  // next.
  const uint32_t room = g.element_bytes == 1 ? g.bytes() : g.element_bytes;
  for (uint32_t k = 0; k < room; ++k) {
    const char c = static_cast<char>(vm_read8(gg_byte_addr(g, i * g.element_bytes + k)));
    if (c == 0) break;
    s += c;
  }
  return s;
}
