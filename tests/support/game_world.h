// A small game world for the game's tests, built on the synthetic rule set: the map layers in the
// 64,000-byte global block behind g_lpScreenBuffer (allocated as the game allocates it), a terrain
// sketch with its land and ocean bodies and their sizes, square improvements, cities, units with
// record, units layer and stack ring in agreement, visibility, the living nations, the human
// player and the world's seed. A world that could not exist fails the test that builds it: two
// fixtures claiming the same bytes, a bad sketch, a unit or city off the map, two nations' units on
// one square, unit slot 127, a unit or city slot used twice.
//
//   GameRules rules;                    // adjust rule tables here if the test needs to
//   GameWorld world(rules);             // installs the rules and an empty world (all ocean)
//   world.island({"..00..", ".0120.", "..0..."}, 10, 20);
//   world.human(1);
//   world.city(0, 12, 21, 1);
//   world.unit(1, 0, 0, 12, 21);
//
// Needs a machine with the main data segment defined (MachineTest or RuntimeTest).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/game_globals.h"
#include "support/game_rules.h"

// Where the layers of square (x, y) lie in the screen buffer: column x + dx, row y + dy.
struct MapLayer {
  uint16_t dx, dy;
};
inline constexpr MapLayer kLayerTerrain{0, 0}, kLayerBody{0, 50}, kLayerImprovementsLow{0, 100},
    kLayerImprovementsHigh{0, 150}, kLayerWorkingNation{80, 0}, kLayerKnownLow{80, 100}, kLayerKnownHigh{80, 150},
    kLayerUnits{160, 0};
inline constexpr uint16_t kMapWidth = 80, kMapHeight = 50;
inline constexpr uint16_t kScreenBufferWidth = 320, kScreenBufferHeight = 200;
inline constexpr uint32_t kScreenBufferBytes = 64000;

class GameWorld {
 public:
  // Claims the world's globals in the rules' segments, installs them, marks every unit and city
  // slot and every computer objective and goal free, allocates the screen buffer and fills the map with ocean.
  explicit GameWorld(GameRules rules = GameRules());

  // Claims a global's bytes for another fixture: bytes the world or another fixture holds fail.
  void claim(const GameGlobal& g);

  // The terrain: a sketch of 80 x 50 characters (kTerrainSketch), or a smaller one set at (x, y)
  // in an ocean. Rows of unequal width, characters outside the sketch alphabet and a sketch that
  // leaves the map fail the test. Afterwards the bodies are numbered (land and ocean apart, from 1,
  // in row order, squares touching at sides or corners, columns wrapping) and their sizes stored.
  void map(const std::vector<std::string>& rows);
  void island(const std::vector<std::string>& rows, uint16_t x, uint16_t y);

  // Improvement bits of a square (0x01 city ... 0x40 pollution), and the human's known copy.
  void improve(uint16_t x, uint16_t y, uint8_t bits);
  void known(uint16_t x, uint16_t y, uint8_t bits);

  // A city in a free slot: status 0, the size, no improvements, production type 1, no trade
  // routes, no stored units, name index = slot; the square gets the city and road bits, and the
  // owner works it.
  CityRecord city(uint16_t slot, uint16_t x, uint16_t y, uint16_t owner, uint8_t size = 1);
  // Every nation's g_qorCityCount and g_qorTotalCitySize counted again from the city table, for the
  // worlds whose cities the nations' turns read as a whole.
  void tally_cities();
  // A unit in a free slot (0 to 126) of a square that no other nation's units hold, made by the
  // game's CreateUnit with g_silentUnitUpdates set (the free slots below it held for the call):
  // status 0, the type's fuel less one, no goto, its own nation's sight bit, linked into the
  // square's stack right after the nation's lowest slot there; the square's units byte, the
  // nation's visibility bit and g_activeUnits follow. Then full movement and no home city.
  UnitRecord unit(uint16_t nation, uint16_t slot, uint16_t type, uint16_t x, uint16_t y);

  // Visibility: the nation's bit for one square, or for all.
  void see(uint16_t nation, uint16_t x, uint16_t y);
  void see_all(uint16_t nation);
  // The living nations (g_aliveQorsMask), the human (g_humanPlayer and g_humanQorsMask, alive
  // too), the nation whose turn it is (g_activeQor) and the world's seed (g_randomSeed).
  void alive(uint16_t mask);
  void human(int16_t nation);
  // Two nations that have never met: the contact and met-this-period bits of g_diplomacyStatus
  // cleared both ways, so that their next meeting is a first contact.
  static void no_contact(uint16_t a, uint16_t b);
  // Whether a square's terrain is ocean (g_terrainByMapColor of its terrain layer's colour).
  bool sea(uint16_t x, uint16_t y) const;
  // A nation's identity (g_playerQorId); the palace's sections, level -1 not built (g_palaceSectionLevel
  // and g_palaceSectionVariant); the last click of the open dialog (g_mouseClickButton, g_clickX, g_clickY).
  void qor_id(uint16_t nation, uint16_t identity);
  void palace(const std::array<int16_t, 12>& levels, const std::array<int16_t, 12>& variants);
  void click(uint16_t button, int16_t x, int16_t y);
  void active(uint16_t nation);
  void seed(uint16_t value);
  // The spaceships as a new game leaves them: every grid cell empty (255), no arrival year (-1),
  // no flags; then a part in slot i of the rules' layout, its subkind written in the slot's cell
  // (a slot past the layout fails the test).
  void no_spaceships();
  void ship_part(uint16_t nation, uint32_t slot);
  // A word of the computer players' per-body tables of [8 nations][16 bodies] words
  // (g_aiContinentPolicy, g_qorDefensePerContinent); a nation past 7 or a body past 15 fails the test.
  void body_word(const GameGlobal& table, uint16_t nation, uint16_t body, int16_t value);
  // A nation's known advances (g_qorKnownAdvances: advance a is bit a % 16 of the nation's word a / 16);
  // a nation past 7 or an advance past 79 fails the test.
  static void learn(uint16_t nation, uint16_t advance);
  static bool knows(uint16_t nation, uint16_t advance);

  // A nation's computer objectives (32 slots) or strategic goals (16), {x, y, role, priority} slot by
  // slot up to the last one that holds something; an empty slot between has role 255.
  static std::vector<std::array<int16_t, 4>> objectives(uint16_t nation);
  static std::vector<std::array<int16_t, 4>> goals(uint16_t nation);
  // Writes one slot of them as it stands, for the tables a test starts from.
  static void objective(uint16_t nation, uint32_t slot, uint8_t x, uint8_t y, uint8_t role, uint8_t priority);
  static void goal(uint16_t nation, uint32_t slot, uint8_t x, uint8_t y, uint8_t role, uint8_t priority);

  // A NUL-terminated text in element i of a text table (or the global itself) in the machine, and
  // the text there; one that does not fit with its NUL fails the test and writes nothing.
  void put_text(const GameGlobal& g, uint32_t i, const std::string& text);
  static std::string text(const GameGlobal& g, uint32_t i = 0);

  // The screen buffer and one layer byte of a square.
  FarPtr screen_buffer() const { return buffer_; }
  uint8_t layer(MapLayer l, uint16_t x, uint16_t y) const;
  void set_layer(MapLayer l, uint16_t x, uint16_t y, uint8_t value);

  const GameRules& rules() const { return rules_; }

 private:
  FarPtr pixel(uint32_t px, uint32_t py) const;
  bool on_map(const char* what, uint16_t x, uint16_t y) const;
  void number_bodies();

  GameRules rules_;
  FarPtr buffer_ = 0;
};
