// The synthetic rule set. The values are our own inventions; what ties them together is what the
// game's code relies on: types 0 (settlers), 1 (the first city defender), 3, 4, 6, 7, 9 and 10
// (the barbarians' land units), 26 and 27 (units that never fight) are land units; 14, 15 and 25
// fly with fuel (1, 2 and 1 turns); 16, 17 and 18 are sea transports carrying 2, 3 and 4 units
// (the barbarians' ships carry their raiders and leader); 22 is a submarine and 23 the carrier of
// 8 air units; a type that no advance makes obsolete names advance 127 (the game reads -1 as an
// advance every nation knows). Advances need only lower advances, and the rings go outward in whole rings.
#include "support/game_rules.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "game/reports/reports_fame.h"
#include "host/host_interface.h"
#include "support/static_colours.h"
#include "w16/w16_imports.h"

namespace {

constexpr int16_t L = kDomainLand, A = kDomainAir, S = kDomainSea;

}  // namespace

// obsolete, domain, moves, turns, attack, defence, cost, sight, capacity, role, required
const std::array<UnitTypeRules, 28> GameRules::kUnitTypes = {{
    {127, L, 1, 0, 0, 1, 3, 1, 0, 0, -1},     // 0 settlers
    {34, L, 1, 0, 1, 1, 1, 1, 0, 2, -1},      // 1 a new city's first defender
    {30, L, 1, 0, 2, 1, 2, 1, 0, 1, 8},       //
    {56, L, 1, 0, 2, 1, 2, 1, 0, 1, 6},       // 3 barbarian raider
    {64, L, 1, 0, 2, 3, 3, 1, 0, 2, 34},      // 4 defender from advance 34
    {127, L, 1, 0, 3, 4, 4, 1, 0, 2, 64},     // 5 defender from advance 64
    {35, L, 2, 0, 3, 1, 3, 1, 0, 1, 10},      //
    {127, L, 1, 0, 5, 2, 4, 1, 0, 1, 56},     // 7 barbarian raider from advance 56
    {34, L, 1, 0, 1, 2, 2, 1, 0, 2, 5},       // 8 the defender from advance 5 (no Militia) to type 4
    {127, L, 3, 0, 6, 3, 5, 1, 0, 1, 35},     //
    {35, L, 1, 0, 4, 1, 3, 1, 0, 1, 12},      //
    {127, L, 1, 0, 6, 2, 5, 1, 0, 1, 45},     //
    {127, L, 2, 0, 8, 4, 6, 1, 0, 1, 60},     //
    {127, L, 3, 0, 10, 5, 8, 2, 0, 1, 66},    //
    {127, A, 10, 1, 4, 2, 6, 2, 0, 1, 40},    // 14 fighter
    {127, A, 8, 2, 12, 1, 12, 2, 0, 1, 55},   // 15 bomber
    {25, S, 3, 0, 1, 0, 4, 1, 2, 5, 4},       // 16 the first ship
    {50, S, 3, 0, 1, 1, 4, 1, 3, 5, 18},      // 17 barbarian ship before turn 300
    {127, S, 4, 0, 2, 2, 5, 1, 4, 5, 50},     // 18 barbarian ship from turn 300
    {127, S, 4, 0, 4, 2, 5, 2, 0, 3, 28},     //
    {127, S, 5, 0, 10, 8, 12, 2, 0, 3, 48},   //
    {127, S, 5, 0, 12, 10, 16, 2, 0, 3, 58},  //
    {127, S, 3, 0, 8, 2, 6, 2, 0, 3, 52},     // 22 submarine
    {127, S, 5, 0, 1, 9, 16, 2, 8, 3, 62},    // 23 carrier
    {127, S, 5, 0, 0, 3, 5, 2, 8, 5, 54},     // 24 transport
    {127, A, 16, 1, 99, 0, 16, 1, 0, 1, 70},  // 25 nuclear
    {127, L, 2, 0, 0, 0, 3, 1, 0, 6, 9},      // 26 diplomat
    {127, L, 1, 0, 0, 1, 5, 1, 0, 7, 15},     // 27 caravan
}};

const std::array<ImprovementRules, 46> GameRules::kImprovements = [] {
  std::array<ImprovementRules, 46> t{};
  t[0] = {0, 0, -1};
  t[1] = {10, 0, -1};  // the palace
  for (int16_t i = 2; i <= 24; ++i)
    t[i] = {static_cast<int16_t>(4 + (i * 3) % 12), static_cast<int16_t>(1 + i % 3), static_cast<int16_t>((i * 3) % 70)};
  for (int16_t w = 1; w <= 21; ++w)
    t[24 + w] = {static_cast<int16_t>(20 + (w * 4) % 20), 0, static_cast<int16_t>((w * 3 + 5) % 71)};
  return t;
}();

const std::array<TerrainRules, 24> GameRules::kTerrain = [] {
  std::array<TerrainRules, 24> t = {{
      {1, 2, 2, 0, 0}, {1, 2, 1, 1, 0}, {1, 2, 2, 1, 0}, {2, 3, 0, 2, 0}, {2, 4, 0, 0, 0}, {3, 4, 0, 1, 0},
      {1, 2, 1, 0, 0}, {2, 2, 1, 0, 0}, {2, 3, 1, 2, 0}, {1, 2, 0, 1, 0}, {1, 2, 1, 0, 2}, {1, 3, 2, 0, 1},
  }};
  // A special resource adds food, shields or trade by turns.
  for (uint32_t k = 0; k < 12; ++k) {
    TerrainRules r = t[k];
    if (k % 3 == 0) r.food = static_cast<int8_t>(r.food + 2);
    else if (k % 3 == 1) r.shields = static_cast<int8_t>(r.shields + 2);
    else r.trade = static_cast<int8_t>(r.trade + 3);
    t[12 + k] = r;
  }
  return t;
}();

// The colours are those the world generator paints: 1 its water, 9 its rivers, 10 and 3 its wet
// lands (grassland and plains, the city sites); 0, 4, 5, 8 and 16 are nobody's and read as ocean.
const std::array<uint8_t, 12> GameRules::kTerrainColor = {2, 3, 10, 14, 6, 7, 15, 11, 12, 13, 1, 9};

// -1 impossible, -2 the improvement with water beside, -3 the improvement, else a map colour.
const std::array<TerrainImprovementRules, 12> GameRules::kTerrainImprovement = {{
    {-2, 5, kTerrainColor[4], 10, 1, 2},
    {-2, 5, -3, 10, 2, 3},
    {-3, 5, -1, 0, 0, 1},
    {kTerrainColor[1], 15, -3, 10, 1, 2},
    {-1, 0, -3, 10, 2, 3},
    {-1, 0, -3, 15, 0, 1},
    {kTerrainColor[0], 10, kTerrainColor[8], 15, 1, 2},
    {-2, 5, -1, 0, 2, 3},
    {kTerrainColor[6], 15, -1, 0, 0, 1},
    {-1, 0, -3, 10, 1, 2},
    {-1, 0, -1, 0, 0, 0},
    {-2, 5, -1, 0, 0, 1},
}};

// Advances 0-3 need nothing; every later one needs lower ones.
const std::array<int8_t, 144> GameRules::kAdvancePrerequisites = [] {
  std::array<int8_t, 144> t{};
  for (int a = 0; a < 72; ++a) {
    t[2 * a] = static_cast<int8_t>(a < 4 ? -1 : a / 2);
    t[2 * a + 1] = static_cast<int8_t>(a < 4 ? -1 : a % 5 == 0 ? -1 : a - 3);
  }
  return t;
}();

const std::array<int16_t, 22> GameRules::kWonderObsoleteAdvance = [] {
  std::array<int16_t, 22> t{};
  t[0] = 127;
  for (int w = 1; w <= 21; ++w)
    t[w] = static_cast<int16_t>(w % 4 == 0 ? 127 : std::min(70, kImprovements[24 + w].advance + 10 + w));
  return t;
}();

// Weights between -2 and 5 with multipliers 0 to 2, so a bias moves some advances more than others.
const std::array<GameRules::AdvanceWeight, 72> GameRules::kAdvanceAIWeights = [] {
  std::array<AdvanceWeight, 72> t{};
  for (int a = 0; a < 72; ++a) t[a] = {static_cast<int8_t>(a % 8 - 2), static_cast<int8_t>(a % 3)};
  return t;
}();

// Word 2 the science bias (-1 to 3), word 3 the discovery's sound effect (20 + people); the others unread here.
const std::array<std::array<int16_t, 5>, 16> GameRules::kQorAttributes = [] {
  std::array<std::array<int16_t, 5>, 16> t{};
  for (int p = 0; p < 16; ++p)
    t[p] = {static_cast<int16_t>(p), 0, static_cast<int16_t>(p % 5 - 1), static_cast<int16_t>(20 + p), 0};
  return t;
}();

const std::array<int8_t, 49> GameRules::kDirDX = {0,  0,  1,  1,  1,  0,  -1, -1, -1,                  // 0-8
                                                  0,  1,  2,  2,  2,  1,  0,  -1, -2, -2, -2, -1,      // 9-20
                                                  2,  2,  -2, -2,                                      // 21-24
                                                  0,  1,  2,  3,  3,  3,  3,  3,  3,  3,  2,  1,       // 25-36
                                                  0,  -1, -2, -3, -3, -3, -3, -3, -3, -3, -2, -1};     // 37-48
const std::array<int8_t, 49> GameRules::kDirDY = {0,  -1, -1, 0,  1,  1,  1,  0,  -1,                 // 0-8
                                                  -2, -2, -1, 0,  1,  2,  2,  2,  1,  0,  -1, -2,      // 9-20
                                                  -2, 2,  2,  -2,                                      // 21-24
                                                  -3, -3, -3, -3, -2, -1, 0,  1,  2,  3,  3,  3,       // 25-36
                                                  3,  3,  3,  3,  2,  1,  0,  -1, -2, -3, -3, -3};     // 37-48

const std::array<const char*, 5> GameRules::kTokens = {"$0", "$1", "$2", "$3", "$4"};

const std::array<const char*, 8> GameRules::kLeaderNames = {"Vorn", "Amara", "Bodo", "Cira", "Daxen", "Elin", "Fenwick", "Galea"};
const std::array<const char*, 8> GameRules::kPluralNames = {"Raiders",  "Amberlings", "Borealans", "Coralites",
                                                            "Dunefolk", "Emberites",  "Fjordlings", "Glenfolk"};
const std::array<const char*, 8> GameRules::kAdjectives = {"Raider", "Amberling", "Borealan", "Coralite",
                                                           "Dune",   "Ember",     "Fjord",    "Glen"};
const std::array<const char*, 13> GameRules::kLeaderTitles = {"Chief",  "Warden", "Elder",   "Marshal", "Regent",
                                                              "Consul", "Keeper", "Steward", "Speaker", "Herald",
                                                              "Prefect", "Sage",  "Reeve"};

std::string GameRules::city_name(uint32_t index) {
  static const char* const kHeads[8] = {"Al", "Bel", "Cor", "Dun", "Eld", "Fen", "Gor", "Hal"};
  static const char* const kTails[32] = {"a",    "ax",   "bury",  "by",    "dale",  "den",   "don",  "field",
                                         "ford", "gate", "ham",   "haven", "holm",  "holt",  "hurst", "ick",
                                         "ing",  "lea",  "ley",   "mere",  "mond",  "moor",  "mouth", "ness",
                                         "ridge", "rock", "stead", "stone", "thorpe", "ton",  "wick",  "wyn"};
  return std::string(kHeads[index % 8]) + kTails[(index / 8) % 32];
}

std::vector<uint16_t> GameRules::segment_selectors() {
  std::vector<uint16_t> out;
  for (const gg::Row& r : gg::kRows)
    if (std::find(out.begin(), out.end(), r.global.segment) == out.end()) out.push_back(r.global.segment);
  std::sort(out.begin(), out.end());
  return out;
}

uint32_t GameRules::segment_size(uint16_t selector) {
  if (selector == kVmDataSelector) return 0x10000;  // the stack and the heap live there too
  uint32_t end = 0;
  for (const gg::Row& r : gg::kRows)
    if (r.global.segment == selector) end = std::max(end, r.global.offset + r.global.bytes());
  // The static colours share their segment with globals.
  if (selector == kStaticColoursSelector) end = std::max(end, kStaticColoursOffset + kStaticColoursBytes);
  // The map's dark edges read the byte after the visibility table, as the game's segment holds it.
  if (selector == gg::g_tileVisibility.segment)
    end = std::max(end, gg::g_tileVisibility.offset + gg::g_tileVisibility.bytes() + 1);
  return end;
}

// Slots left of the leader, beside and right of him; every attendant picture (104 pixels wide)
// stays within the visible 512.
const std::array<int16_t, 4> GameRules::kAttendantSlotX = {2, 58, 220, 252};
// Position 0 rests; 1-2 blink back to 0; 3-5 lead to the rest at 6, which 7-9 leave for 0 and
// 10-11 blink back to; 12-13 lead to the rest at 14, which 15-16 leave and 17 blinks back to.
const std::array<uint8_t, 18> GameRules::kLeaderAnimScript = {0, 1, 255, 1, 1, 1, 0, 1, 1,
                                                               255, 1, 254, 1, 1, 0, 1, 255, 253};
const std::array<int8_t, 18> GameRules::kLeaderUpperFaces = {0, 1, 1, 2, 3, 3, -1, 3, 2, 2, 5, 5, 6, 6, 7, 6, 0, 13};
const std::array<int8_t, 18> GameRules::kLeaderLowerFaces = {0, -1, -1, 1, 1, 2, 2, 3, 3, 4, -1, -1, 4, 5, -1, 5, 4, -1};

// Building the rule set takes more than most of the tests that use it (hundreds of claims, each checked against
// the regions before it), and every build is the same.
GameRules::GameRules() : GameRules(built()) {}

const GameRules& GameRules::built() {
  struct Built {
    std::optional<GameRules> rules;
    std::vector<testing::TestPartResult> failures;
  };
  static const Built once = [] {
    Built b;
    testing::TestPartResultArray failures;
    {
      testing::ScopedFakeTestPartResultReporter catching(&failures);
      b.rules.emplace(GameRules(Build{}));
    }
    for (int i = 0; i < failures.size(); ++i) b.failures.push_back(failures.GetTestPartResult(i));
    return b;
  }();
  for (const testing::TestPartResult& f : once.failures) {
    std::string_view message = f.message();
    if (message.substr(0, 7) == "Failed\n") message.remove_prefix(7);  // ADD_FAILURE_AT writes its own
    ADD_FAILURE_AT(f.file_name() ? f.file_name() : "game_rules.cpp", f.line_number()) << message;
  }
  return *once.rules;
}

GameRules::GameRules(Build) {
  for (uint16_t selector : segment_selectors()) segments_.emplace_back(selector, segment_size(selector));
  uint8_t colours[kStaticColoursBytes];
  fill_static_colours(colours);
  segment(kStaticColoursSelector)
      .region("static colours", kStaticColoursOffset, kStaticColoursBytes)
      .put_bytes(kStaticColoursOffset, colours, kStaticColoursBytes);
  unit_types();
  improvements();
  terrain();
  advances();
  rings();
  names();
  texts();
  resources();
  shell();
  dialogs();
  tiles();
  sixteen_colours();
  movies();
  lexicon();
  reports();
  world_reports();
  leaders();
  spaceships();
}

DgroupBuilder& GameRules::segment(uint16_t selector) {
  for (DgroupBuilder& b : segments_)
    if (b.selector() == selector) return b;
  ADD_FAILURE() << "no game global lies in segment " << std::hex << selector;
  return segment(kVmDataSelector);
}

const DgroupBuilder& GameRules::segment(uint16_t selector) const {
  return const_cast<GameRules*>(this)->segment(selector);
}

DgroupBuilder& GameRules::claim(const GameGlobal& g) {
  return segment(g.segment).region(g.name, g.offset, g.bytes());
}

GameRules& GameRules::put_field(const GameGlobal& g, uint32_t i, uint32_t field, uint32_t width, uint32_t value) {
  if (i >= g.count || field + width > g.element_bytes || (width != 1 && width != 2 && width != 4)) {
    ADD_FAILURE() << g.name << ": element " << i << " field +" << field << " (" << width
                  << " bytes) is no byte, word or doubleword inside it";
    return *this;
  }
  DgroupBuilder& b = segment(g.segment);
  const uint32_t at = g.offset + i * g.element_bytes + field;
  if (width == 1) b.put8(at, static_cast<uint8_t>(value));
  else if (width == 2) b.put16(at, static_cast<uint16_t>(value));
  else b.put32(at, value);
  return *this;
}

GameRules& GameRules::put(const GameGlobal& g, uint32_t i, uint32_t value) {
  return put_field(g, i, 0, g.element_bytes, value);
}

bool GameRules::text_fits(const GameGlobal& g, uint32_t i, const std::string& text) {
  const uint32_t room = g.element_bytes == 1 ? g.count : g.element_bytes;
  if ((g.element_bytes == 1 ? i == 0 : i < g.count) && text.size() + 1 <= room) return true;
  ADD_FAILURE() << g.name << ": the text \"" << text << "\" does not fit element " << i;
  return false;
}

GameRules& GameRules::put_text(const GameGlobal& g, uint32_t i, const std::string& text) {
  if (text_fits(g, i, text)) segment(g.segment).put_string(g.offset + i * g.element_bytes, text);
  return *this;
}

void GameRules::install() const {
  for (const DgroupBuilder& b : segments_) b.install();
}

void GameRules::unit_types() {
  using namespace rule_field;
  claim(gg::g_unitTypes);
  for (uint32_t t = 0; t < kUnitTypes.size(); ++t) {
    const UnitTypeRules& u = kUnitTypes[t];
    const int16_t fields[] = {u.obsolete, u.domain, u.moves,    u.turns, u.attack,  u.defence,
                              u.cost,     u.sight,  u.capacity, u.role,  u.required};
    for (uint32_t f = 0; f < 11; ++f) put_field(gg::g_unitTypes, t, 2 * f, 2, static_cast<uint16_t>(fields[f]));
  }
}

void GameRules::improvements() {
  using namespace rule_field;
  claim(gg::g_improvementTypes);
  for (uint32_t i = 0; i < kImprovements.size(); ++i) {
    put_field(gg::g_improvementTypes, i, kImprovementCost, 2, static_cast<uint16_t>(kImprovements[i].cost));
    put_field(gg::g_improvementTypes, i, kImprovementUpkeep, 2, static_cast<uint16_t>(kImprovements[i].upkeep));
    put_field(gg::g_improvementTypes, i, kImprovementAdvance, 2, static_cast<uint16_t>(kImprovements[i].advance));
  }
  claim(gg::g_wonderObsoleteAdvance);
  for (uint32_t w = 0; w < kWonderObsoleteAdvance.size(); ++w)
    put(gg::g_wonderObsoleteAdvance, w, static_cast<uint16_t>(kWonderObsoleteAdvance[w]));
}

void GameRules::terrain() {
  using namespace rule_field;
  claim(gg::g_terrainTypes);
  for (uint32_t t = 0; t < kTerrain.size(); ++t) {
    const TerrainRules& r = kTerrain[t];
    const int8_t fields[] = {r.move_cost, r.defence, r.food, r.shields, r.trade};
    for (uint32_t f = 0; f < 5; ++f) put_field(gg::g_terrainTypes, t, f, 1, static_cast<uint8_t>(fields[f]));
  }
  claim(gg::g_terrainByMapColor);
  for (uint32_t c = 0; c < gg::g_terrainByMapColor.count; ++c) put(gg::g_terrainByMapColor, c, kTerrainOcean);
  for (uint32_t t = 0; t < kTerrainKinds; ++t) put(gg::g_terrainByMapColor, kTerrainColor[t], t);
  claim(gg::g_terrainImprovementRules);
  for (uint32_t t = 0; t < kTerrainImprovement.size(); ++t) {
    const TerrainImprovementRules& r = kTerrainImprovement[t];
    const int16_t fields[] = {r.irrigate, r.irrigate_turns, r.mine, r.mine_turns, r.ai_plain, r.ai_advanced};
    for (uint32_t f = 0; f < 6; ++f)
      put_field(gg::g_terrainImprovementRules, t, 2 * f, 2, static_cast<uint16_t>(fields[f]));
  }
}

void GameRules::advances() {
  claim(gg::g_advancePrerequisites);
  for (uint32_t i = 0; i < kAdvancePrerequisites.size(); ++i)
    put(gg::g_advancePrerequisites, i, static_cast<uint8_t>(kAdvancePrerequisites[i]));
  claim(gg::g_advanceAIWeights);
  for (uint32_t a = 0; a < kAdvanceAIWeights.size(); ++a)
    put(gg::g_advanceAIWeights, a,
        static_cast<uint8_t>(kAdvanceAIWeights[a].base) | static_cast<uint8_t>(kAdvanceAIWeights[a].multiplier) << 8);
  claim(gg::g_qorAttributes);
  for (uint32_t p = 0; p < kQorAttributes.size(); ++p)
    for (uint32_t w = 0; w < 5; ++w) put_field(gg::g_qorAttributes, p, 2 * w, 2, static_cast<uint16_t>(kQorAttributes[p][w]));
}

void GameRules::rings() {
  claim(gg::g_dirDX);
  claim(gg::g_dirDY);
  for (uint32_t i = 0; i < kDirDX.size(); ++i) {
    put(gg::g_dirDX, i, static_cast<uint16_t>(kDirDX[i]));
    put(gg::g_dirDY, i, static_cast<uint16_t>(kDirDY[i]));
  }
  // The radius in the rings' order with the city's own square last.
  claim(gg::g_cityRadiusDX);
  claim(gg::g_cityRadiusDY);
  for (uint32_t k = 0; k < kCityRadius; ++k) {
    const uint32_t ring = k + 1 < kCityRadius ? k + 1 : 0;
    put(gg::g_cityRadiusDX, k, static_cast<uint16_t>(kDirDX[ring]));
    put(gg::g_cityRadiusDY, k, static_cast<uint16_t>(kDirDY[ring]));
  }
}

void GameRules::names() {
  const auto list = [this](const GameGlobal& g, auto&& name_of) {
    claim(g);
    for (uint32_t i = 0; i < g.count; ++i) put_text(g, i, name_of(i));
  };
  list(gg::g_leaderTitles, [](uint32_t i) { return std::string(kLeaderTitles[i]); });
  list(gg::g_leaderNames, [](uint32_t i) { return std::string(kLeaderNames[i]); });
  list(gg::g_qorPluralNames, [](uint32_t i) { return std::string(kPluralNames[i]); });
  list(gg::g_qorAdjectives, [](uint32_t i) { return std::string(kAdjectives[i]); });
  list(gg::g_cityNames, [](uint32_t i) { return city_name(i); });
}

const std::array<GameRules::AudienceKingText, 24> GameRules::kAudienceKingTexts = {{
    {&gg::g_strAudExchangeText, "X1", "[exchange $3]"},
    {&gg::g_strAudAllianceText, "X2", "[ally $1 $3]"},
    {&gg::g_strAudTributeText, "X3", "[tribute $2]"},
    {&gg::g_strAudAdvanceDemandText, "X4", "[demand $3]"},
    {&gg::g_strAudCancelText, "X5", "[cancel]"},
    {&gg::g_strAudCancelNoteText, "X6", "[cancel note]"},
    {&gg::g_strAudWarAfterDemandText, "X7", "[war after demand]"},
    {&gg::g_strAudWarText, "X8", "[war]"},
    {&gg::g_strAudWarNoteText, "X9", "[war note]"},
    {&gg::g_strAudPeaceOfferText, "Y1", "[peace?]"},
    {&gg::g_strAudAdvanceForPeaceText, "Y2", "[advance for peace $3]"},
    {&gg::g_strAudGoldForPeaceText, "Y3", "[gold for peace $2]"},
    {&gg::g_strAudSurrenderText, "Y4", "[surrender $2]"},
    {&gg::g_strAudWarningText, "Y5", "[warning]"},
    {&gg::g_strAudGreetingText, "Y6", "[greeting]"},
    {&gg::g_strAudAskWarText, "Y7", "<B>"},
    {&gg::g_strAudAskTributeText, "Y8", "<A>"},
    {&gg::g_strAudMenuText, "Y9", "[menu $3]"},
    {&gg::g_strAudTributePaidText, "Z1", "[tribute paid $2]"},
    {&gg::g_strAudTributeWarText, "Z2", "[tribute war]"},
    {&gg::g_strAudNoContactText, "Z3", "[no contact $3]"},
    {&gg::g_strAudNoPeaceText, "Z4", "[no peace $3]"},
    {&gg::g_strAudWarPriceText, "Z5", "[price $2 for $3]"},
    {&gg::g_strAudTooPoorText, "Z6", "[too poor]"},
}};

GameRules& GameRules::claim_text(const GameGlobal& g, const std::string& text) {
  claim(g);
  return put_text(g, 0, text);
}

const std::array<const char*, 8> GameRules::kConvertQuestion = {
    "Pictures shown in 16 colours ", "are converted when first seen. ", "Convert them all now? ",
    "It takes a while ", "and some disk space. ", "Yes converts now, ", "No converts later, ", "Cancel quits."};
const std::array<const char*, 11> GameRules::kDiskSpaceQuestion = {
    "The disk ", "has less ", "than 9 MB ", "free. ", "The pictures ", "may not ", "all fit. ",
    "Convert ", "anyway? ", "No skips, ", "Cancel quits."};

void GameRules::texts() {
  claim_text(gg::g_strCityAtError, kCityAtError);
  claim_text(gg::g_strGlobalWarmingNews, kGlobalWarmingNews);
  claim_text(gg::g_strComma, kComma);
  claim_text(gg::g_strZero, kZero);
  claim_text(gg::g_strZeroThousands, kZeroThousands);
  claim_text(gg::g_strUnderscore, kUnderscore);
  claim_text(gg::g_strTextResType, kTextResType);
  claim_text(gg::g_szQrPcResType, kPictureResType);
  claim_text(gg::g_strStringListType, kStringListResType);
  claim_text(gg::g_szListboxClass, kListboxClass);
  claim_text(gg::g_strKingTextPrefix, kKingTextPrefix);
  claim_text(gg::g_strAdviceNoUnits, kAdviceNoUnits);
  claim_text(gg::g_strAdviceOneUnit, kAdviceOneUnit);
  claim_text(gg::g_strUnitLimitText, kUnitLimitText);
  claim_text(gg::g_szTextResType, kTextResType);
  claim_text(gg::g_szHlpPrefix_2994, kHelpPrefix);
  claim_text(gg::g_szHlpPrefix_29C9, kAdvicePrefix);
  claim_text(gg::g_szErrPrefix, kErrorPrefix);
  claim_text(gg::g_szQorNoteTitle_29CD, kAdviceTitle);
  claim_text(gg::g_szQorNoteTitle_29E9, kErrorTitle);
  claim_text(gg::g_szAdviceBuildCity, kAdviceBuildCity);
  claim_text(gg::g_szAdviceMining, kAdviceMining);
  claim_text(gg::g_szAdviceIrrigate, kAdviceIrrigate);
  claim_text(gg::g_szAdviceRoad, kAdviceRoad);
  claim_text(gg::g_szMacCommandKey, kMacCommandKey);
  claim_text(gg::g_szPcControlKey, kPcControlKey);
  claim_text(gg::g_strGovernmentNews1, kGovernmentNews1);
  claim_text(gg::g_strGovernmentNews2, kGovernmentNews2);
  for (const auto& [g, text] : {std::pair{&gg::g_strSurpriseAttackHead, kSurpriseAttackHead},
                                {&gg::g_strSurpriseAttackTail, kSurpriseAttackTail},
                                {&gg::g_strTreatyEndedMiddle, kTreatyEndedMiddle},
                                {&gg::g_strTreatyEndedTail, kTreatyEndedTail},
                                {&gg::g_strRansomKingText, kRansomKingText},
                                {&gg::g_strUnitsDestroyed, kUnitsDestroyed},
                                {&gg::g_strBreakTreatyHead, kBreakTreatyHead},
                                {&gg::g_strBreakTreatyTail, kBreakTreatyTail},
                                {&gg::g_strTreatyUnbreakable, kTreatyUnbreakable},
                                {&gg::g_strNuclearAttackBy, kNuclearAttackBy},
                                {&gg::g_strShelterHead, kShelterHead},
                                {&gg::g_strShelterTail, kShelterTail},
                                {&gg::g_strHutCity, kHutCity},
                                {&gg::g_strHutAdvance, kHutAdvance},
                                {&gg::g_strHutGold, kHutGold},
                                {&gg::g_strHutBarbarians, kHutBarbarians},
                                {&gg::g_strHutUnit, kHutUnit},
                                {&gg::g_strBarbarianLanding, kBarbarianLanding},
                                {&gg::g_strBarbarianLandingEnd, kBarbarianLandingEnd}})
    claim_text(*g, text);
  for (const auto& [g, text] :
       {std::pair{&gg::g_strAdviceFirstCity, kAdviceFirstCity}, {&gg::g_strNoCitySlotKingText, kNoCitySlotKingText},
        {&gg::g_strDisasterHillsHead, kDisasterHillsHead}, {&gg::g_strDisasterHillsMiddle, kDisasterHillsMiddle},
        {&gg::g_strDisasterHillsTail, kDisasterHillsTail}, {&gg::g_strDisasterKingText1, kDisasterKingTexts[0]},
        {&gg::g_strDisasterKingText2, kDisasterKingTexts[1]}, {&gg::g_strDisasterKingText3, kDisasterKingTexts[2]},
        {&gg::g_strDisasterKingText4, kDisasterKingTexts[3]}, {&gg::g_strDisasterFoodLost, kDisasterFoodLost},
        {&gg::g_strDisasterKingText5, kDisasterKingTexts[4]}, {&gg::g_strDisasterKingText6, kDisasterKingTexts[5]},
        {&gg::g_strRiotOpening0, kRiotOpenings[0]}, {&gg::g_strRiotOpening1, kRiotOpenings[1]},
        {&gg::g_strRiotOpening2, kRiotOpenings[2]}, {&gg::g_strRiotMiddle, kRiotMiddle},
        {&gg::g_strRiotWants4, kRiotWants4}, {&gg::g_strRiotWants7, kRiotWants7}, {&gg::g_strRiotWants5, kRiotWants5},
        {&gg::g_strRiotWants11, kRiotWants11}, {&gg::g_strRiotWantsMore, kRiotWantsMore},
        {&gg::g_strDefectionHead, kDefectionHead}, {&gg::g_strDefectionMiddle, kDefectionMiddle},
        {&gg::g_strDefectionTail, kDefectionTail}})
    claim_text(*g, text);
  for (const auto& [g, text] : {std::pair{&gg::g_strNoCity, kNoCity},
                                {&gg::g_strCaptureHead, kCaptureHead},
                                {&gg::g_strCapturePlunder, kCapturePlunder},
                                {&gg::g_strCaptureTail, kCaptureTail},
                                {&gg::g_strCaptureNewsHead, kCaptureNewsHead},
                                {&gg::g_strCaptureNewsTaken, kCaptureNewsTaken},
                                {&gg::g_strCaptureNewsRazed, kCaptureNewsRazed},
                                {&gg::g_strCaptureNewsCity, kCaptureNewsCity},
                                {&gg::g_strCaptureNewsEnd, kCaptureNewsEnd},
                                {&gg::g_strSpaceshipLost, kSpaceshipLost},
                                {&gg::g_strSpaceshipLostLaunched, kSpaceshipLostLaunched},
                                {&gg::g_strSpaceshipLostBuilding, kSpaceshipLostBuilding},
                                {&gg::g_strTakeAdvanceHead, kTakeAdvanceHead},
                                {&gg::g_strTakeAdvanceItem, kTakeAdvanceItem},
                                {&gg::g_strTakeAdvanceTaken, kTakeAdvanceTaken},
                                {&gg::g_strTakeAdvanceEnd, kTakeAdvanceEnd},
                                {&gg::g_strTradeRouteHead, kTradeRouteHead},
                                {&gg::g_strTradeRouteTo, kTradeRouteTo},
                                {&gg::g_strTradeRouteRevenue, kTradeRouteRevenue},
                                {&gg::g_strTradeRouteEnd, kTradeRouteEnd},
                                {&gg::g_strCivilWarHumanText, kCivilWarHumanText},
                                {&gg::g_strCivilWarText, kCivilWarText},
                                {&gg::g_strAdvanceLearnt, kAdvanceLearnt},
                                {&gg::g_strAdvanceAcquired, kAdvanceAcquired},
                                {&gg::g_strAdvanceFrom, kAdvanceFrom},
                                {&gg::g_strAdvanceFromWonder, kAdvanceFromWonder},
                                {&gg::g_strAdvanceEnd, kAdvanceEnd},
                                {&gg::g_strAdvanceImprovementItem, kAdvanceImprovementItem},
                                {&gg::g_strAdvanceUnitItem, kAdvanceUnitItem},
                                {&gg::g_strAdvanceBoastText, kAdvanceBoastText},
                                {&gg::g_strAdviceAdvance5, kAdviceAdvance5},
                                {&gg::g_strImprovement2LostHead, kImprovement2LostHead},
                                {&gg::g_strImprovement2LostTail, kImprovement2LostTail},
                                {&gg::g_strWonderObsoleteMiddle, kWonderObsoleteMiddle},
                                {&gg::g_strWonderObsoleteTail, kWonderObsoleteTail},
                                {&gg::g_strDiplomatArrives, kDiplomatArrives},
                                {&gg::g_strDiplomatMenu, kDiplomatMenu},
                                {&gg::g_strStoleAdvance, kStoleAdvance},
                                {&gg::g_strStoleAdvanceEnd, kStoleAdvanceEnd},
                                {&gg::g_strNothingToSteal, kNothingToSteal},
                                {&gg::g_strSabotagedImprovement, kSabotagedImprovement},
                                {&gg::g_strSabotagedProduction, kSabotagedProduction},
                                {&gg::g_strSabotageCity, kSabotageCity},
                                {&gg::g_strSabotageEnd, kSabotageEnd},
                                {&gg::g_strInciteHead, kInciteHead},
                                {&gg::g_strInciteCost, kInciteCost},
                                {&gg::g_strInciteRefuse, kInciteRefuse},
                                {&gg::g_strInciteAccept, kInciteAccept},
                                {&gg::g_strInciteAcceptDouble, kInciteAcceptDouble},
                                {&gg::g_strBribeHead, kBribeHead},
                                {&gg::g_strBribeCost, kBribeCost},
                                {&gg::g_strBribeTreasury, kBribeTreasury},
                                {&gg::g_strBribeTreasuryEnd, kBribeTreasuryEnd},
                                {&gg::g_strBribeAccept, kBribeAccept},
                                {&gg::g_strBribedHead, kBribedHead},
                                {&gg::g_strBribedBy, kBribedBy},
                                {&gg::g_strBribedEnd, kBribedEnd},
                                {&gg::g_strRevoltDestroyed, kRevoltDestroyed},
                                {&gg::g_strRevoltJoins, kRevoltJoins},
                                {&gg::g_strRevoltOwner, kRevoltOwner},
                                {&gg::g_strRevoltOwnerEnd, kRevoltOwnerEnd},
                                {&gg::g_strDiscoveryKnows20, kDiscoveryKnows20},
                                {&gg::g_strDiscoveryLacks20, kDiscoveryLacks20},
                                {&gg::g_strDiscoveryMiddle, kDiscoveryMiddle},
                                {&gg::g_strDiscoveryCountLead, kDiscoveryCountLead},
                                {&gg::g_strDiscoveryEnd, kDiscoveryEnd},
                                {&gg::g_strAdviceFirstAdvance, kAdviceFirstAdvance},
                                {&gg::g_strRecommendHead, kRecommendHead},
                                {&gg::g_strRecommendEnables, kRecommendEnables},
                                {&gg::g_strRecommendUnitItem, kRecommendUnitItem},
                                {&gg::g_strRecommendImprovementItem, kRecommendImprovementItem},
                                {&gg::g_strRecommendNothing, kRecommendNothing},
                                {&gg::g_strResearchHead, kResearchHead},
                                {&gg::g_strResearchKnows20, kResearchKnows20},
                                {&gg::g_strResearchLacks20, kResearchLacks20},
                                {&gg::g_strResearchTail, kResearchTail},
                                {&gg::g_strResearchItem, kResearchItem},
                                {&gg::g_strResearchNothingLeft, kResearchNothingLeft},
                                {&gg::g_strProductionTitleTail, kProductionTitleTail},
                                {&gg::g_strProductionUnitTurns, kProductionUnitTurns},
                                {&gg::g_strProductionUnitAttack, kProductionUnitAttack},
                                {&gg::g_strProductionUnitDefence, kProductionUnitDefence},
                                {&gg::g_strProductionUnitEnd, kProductionUnitEnd},
                                {&gg::g_strProductionImprovementEnd, kProductionImprovementEnd},
                                {&gg::g_strProductionWonderObsolete, kProductionWonderObsolete},
                                {&gg::g_strProductionWonderEnd, kProductionWonderEnd},
                                {&gg::g_strProductionMilitaryHead, kProductionMilitaryHead},
                                {&gg::g_strProductionMilitaryKey, kProductionMilitaryKey},
                                {&gg::g_strProductionOtherHead, kProductionOtherHead},
                                {&gg::g_strProductionOtherKey, kProductionOtherKey},
                                {&gg::g_strProductionMilitaryHeadAgain, kProductionMilitaryHeadAgain},
                                {&gg::g_strProductionMilitaryKeyAgain, kProductionMilitaryKeyAgain},
                                {&gg::g_strProductionOtherHeadAgain, kProductionOtherHeadAgain},
                                {&gg::g_strProductionOtherKeyAgain, kProductionOtherKeyAgain},
                                {&gg::g_strTurnsHead, kTurnsHead},
                                {&gg::g_strTurnsPlural, kTurnsPlural},
                                {&gg::g_strTurnsSingular, kTurnsSingular},
                                {&gg::g_strSpecialistSizeMessage, kSpecialistSizeMessage},
                                {&gg::g_strCityStarvesNews, kCityStarvesNews},
                                {&gg::g_strSettlerStarves, kSettlerStarves},
                                {&gg::g_strCityShrinks, kCityShrinks},
                                {&gg::g_strCitySizeCapped, kCitySizeCapped},
                                {&gg::g_strTooManyWorkersHead, kTooManyWorkersHead},
                                {&gg::g_strTooManyWorkersTail, kTooManyWorkersTail},
                                {&gg::g_strUnitBuiltHead, kUnitBuiltHead},
                                {&gg::g_strUnitBuiltTail, kUnitBuiltTail},
                                {&gg::g_strWonder17NewsHead, kWonder17NewsHead},
                                {&gg::g_strWonder17NewsTail, kWonder17NewsTail},
                                {&gg::g_strImprovementBuiltHead, kImprovementBuiltHead},
                                {&gg::g_strImprovementBuiltTail, kImprovementBuiltTail},
                                {&gg::g_strPalaceMovedOther, kPalaceMovedOther},
                                {&gg::g_strPalaceMovedMiddle, kPalaceMovedMiddle},
                                {&gg::g_strPalaceMovedTail, kPalaceMovedTail},
                                {&gg::g_strUnitDisbandedHead, kUnitDisbandedHead},
                                {&gg::g_strUnitDisbandedTail, kUnitDisbandedTail},
                                {&gg::g_strProductionMenuSuffix, kProductionMenuSuffix},
                                {&gg::g_strCityWondersRow, kCityWondersRow},
                                {&gg::g_strCityProductionBlocked, kCityProductionBlocked},
                                {&gg::g_strCityFoodLabel, kCityFoodLabel},
                                {&gg::g_strCityRouteLineHead, kCityRouteLineHead},
                                {&gg::g_strCityRouteLineTail, kCityRouteLineTail},
                                {&gg::g_strCityProductionBlink, kCityProductionBlink},
                                {&gg::g_strBuyOfferHead, kBuyOfferHead},
                                {&gg::g_strBuyOfferPrice, kBuyOfferPrice},
                                {&gg::g_strBuyOfferTreasury, kBuyOfferTreasury},
                                {&gg::g_strBuyOfferTail, kBuyOfferTail},
                                {&gg::g_strBuyOfferDisorder, kBuyOfferDisorder},
                                {&gg::g_strBuyOfferChoices, kBuyOfferChoices},
                                {&gg::g_strSellOfferHead, kSellOfferHead},
                                {&gg::g_strSellOfferPrice, kSellOfferPrice},
                                {&gg::g_strSellOfferTail, kSellOfferTail},
                                {&gg::g_strScoreHeader, kScoreHeader},
                                {&gg::g_strScoreEndedNotice, kScoreEndedNotice},
                                {&gg::g_strScoreCitizensMiddle, kScoreCitizensMiddle},
                                {&gg::g_strScoreCitizensTail, kScoreCitizensTail},
                                {&gg::g_strScoreWondersMiddle, kScoreWondersMiddle},
                                {&gg::g_strScoreWondersTail, kScoreWondersTail},
                                {&gg::g_strScoreSpaceshipHead, kScoreSpaceshipHead},
                                {&gg::g_strScoreSpaceshipNotYet, kScoreSpaceshipNotYet},
                                {&gg::g_strScoreSpaceshipTail, kScoreSpaceshipTail},
                                {&gg::g_strScorePollutionHead, kScorePollutionHead},
                                {&gg::g_strScorePollutionTail, kScorePollutionTail},
                                {&gg::g_strScorePeaceHead, kScorePeaceHead},
                                {&gg::g_strScorePeaceTail, kScorePeaceTail},
                                {&gg::g_strScoreFutureHead, kScoreFutureHead},
                                {&gg::g_strScoreFutureTail, kScoreFutureTail},
                                {&gg::g_strScoreTotal, kScoreTotal},
                                {&gg::g_strScoreConquestTotal, kScoreConquestTotal},
                                {&gg::g_strScoreHeaderAgain, kScoreHeaderAgain},
                                {&gg::g_strDisorderHead, kDisorderHead},
                                {&gg::g_strDisorderTail, kDisorderTail},
                                {&gg::g_strDisorderAdvice, kDisorderAdvice},
                                {&gg::g_strAnarchyHead, kAnarchyHead},
                                {&gg::g_strAnarchyTail, kAnarchyTail},
                                {&gg::g_strOrderHead, kOrderHead},
                                {&gg::g_strOrderTail, kOrderTail},
                                {&gg::g_strCelebrationHead, kCelebrationHead},
                                {&gg::g_strCelebrationTitleEnd, kCelebrationTitleEnd},
                                {&gg::g_strCelebrationTail, kCelebrationTail},
                                {&gg::g_strCelebrationEndHead, kCelebrationEndHead},
                                {&gg::g_strCelebrationEndTitleEnd, kCelebrationEndTitleEnd},
                                {&gg::g_strCelebrationEndTail, kCelebrationEndTail},
                                {&gg::g_strPollutionHead, kPollutionHead},
                                {&gg::g_strPollutionTail, kPollutionTail},
                                {&gg::g_strMeltdownHead, kMeltdownHead},
                                {&gg::g_strMeltdownTail, kMeltdownTail},
                                {&gg::g_strUpkeepSoldHead, kUpkeepSoldHead},
                                {&gg::g_strUpkeepSoldTail, kUpkeepSoldTail}})
    claim_text(*g, text);
  claim_text(gg::g_strPrefsReadName, kPrefsFileName);
  claim_text(gg::g_strPrefsWriteName, kPrefsFileName);
  claim_text(gg::g_strQorFontPrefix, kQorFontPrefix);
  claim_text(gg::g_strWdwSmMapClass, kWdwSmMapClass);
  claim_text(gg::g_strWdwStatusClass, kWdwStatusClass);
  claim_text(gg::g_strQorDialogClass, kQorDialogClass);
  claim_text(gg::g_strMapWindowTitle, kMapWindowTitle);
  claim_text(gg::g_strMapOrderNoMemory, kMapOrderNoMemory);
  claim_text(gg::g_openFileFilterTemplate, std::string(kOpenFileFilter));
  claim_text(gg::g_saveFileFilterTemplate, std::string(kSaveFileFilter));
  claim_text(gg::g_strOpenDialogTitle, kOpenDialogTitle);
  claim_text(gg::g_strOpenDefaultExtension, kSavedGameExtension);
  claim_text(gg::g_strSaveDefaultExtension, kSavedGameExtension);
  claim_text(gg::g_strNegativeYearSuffix, kNegativeYearLetter);
  claim_text(gg::g_strYearSuffix, kYearLetter);
  for (const auto& [g, text] : {std::pair{&gg::g_strCityTitlePopulationHead, kCityTitlePopulationHead},
                                {&gg::g_strCityTitlePopulationTail, kCityTitlePopulationTail},
                                {&gg::g_strSuperimposeNoPixels, kSuperimposeNoPixels},
                                {&gg::g_strButtonClass, kButtonClass}, {&gg::g_strCityExitLabel, kCityExitLabel}})
    claim_text(*g, text);
  for (const auto& [g, text] : {std::pair{&gg::g_strSmMapClassName, kWdwSmMapClass},
                                {&gg::g_strSmMapTitle, kSmMapTitle},
                                {&gg::g_strSmMapTitleScale1, kSmMapTitleScale1},
                                {&gg::g_strSmMapTitleScale2, kSmMapTitleScale2},
                                {&gg::g_strStatusClassName, kWdwStatusClass},
                                {&gg::g_strStatusTitle, kStatusTitle},
                                {&gg::g_strPopulationSuffix, kPopulationSuffix},
                                {&gg::g_strTreasurySuffix, kTreasurySuffix},
                                {&gg::g_strTreasuryRates, kTreasuryRates},
                                {&gg::g_strLuxurySuffix, kLuxurySuffix},
                                {&gg::g_strTaxSuffix, kTaxSuffix},
                                {&gg::g_strPopulationNewsHead, kPopulationNewsHead},
                                {&gg::g_strPopulationNewsMiddle, kPopulationNewsMiddle},
                                {&gg::g_strPopulationHundreds, kPopulationHundreds},
                                {&gg::g_strPopulationNewsTail, kPopulationNewsTail},
                                {&gg::g_strYearEraNegative, kYearEraNegative},
                                {&gg::g_strYearEraPositive, kYearEraPositive},
                                {&gg::g_strEndOfTurn1, kEndOfTurn1},
                                {&gg::g_strEndOfTurn2, kEndOfTurn2},
                                {&gg::g_strEndOfTurn3, kEndOfTurn3},
                                {&gg::g_strVeteran, kTextVeteran},
                                {&gg::g_strMovesHead, kMovesHead},
                                {&gg::g_strMovesThirds, kMovesThirds},
                                {&gg::g_strRangeHead, kRangeHead},
                                {&gg::g_strRangeTail, kRangeTail},
                                {&gg::g_strTerrainHead, kTerrainHead},
                                {&gg::g_strTerrainTail, kTerrainTail},
                                {&gg::g_strRailroad, kTextRailroad},
                                {&gg::g_strRoad, kTextRoad},
                                {&gg::g_strIrrigation, kTextIrrigation},
                                {&gg::g_strMine, kTextMine},
                                {&gg::g_strPollution, kTextPollution}})
    claim_text(*g, text);
  for (const auto& [g, text] : {std::pair{&gg::g_strAdviceTurn20, kAdviceTurn20},
                                {&gg::g_strAdviceTurn40, kAdviceTurn40},
                                {&gg::g_strAdviceFirstTurn, kAdviceFirstTurn},
                                {&gg::g_strNoPillageHere, kNoPillageHere},
                                {&gg::g_strOnlySettlersClean, kOnlySettlersClean},
                                {&gg::g_strOnlySettlersRoad, kOnlySettlersRoad},
                                {&gg::g_strOnlySettlersIrrigate, kOnlySettlersIrrigate},
                                {&gg::g_strNoIrrigationHere, kNoIrrigationHere},
                                {&gg::g_strNoIrrigationWater, kNoIrrigationWater},
                                {&gg::g_strOnlySettlersMine, kOnlySettlersMine},
                                {&gg::g_strNoMineHere, kNoMineHere},
                                {&gg::g_strOnlySettlersBuild, kOnlySettlersBuild},
                                {&gg::g_strCityTooBigToJoin, kCityTooBigToJoin},
                                {&gg::g_strZocRefused, kZocRefused},
                                {&gg::g_strCaravanChoice, kCaravanChoice},
                                {&gg::g_strCaravanWonder, kCaravanWonder},
                                {&gg::g_strNoAttackFromShip, kNoAttackFromShip},
                                {&gg::g_strOnlyFightersHitAir, kOnlyFightersHitAir},
                                {&gg::g_strShortMovesHead, kShortMovesHead},
                                {&gg::g_strShortMovesTail, kShortMovesTail},
                                {&gg::g_strNoForeignCityLanding, kNoForeignCityLanding},
                                {&gg::g_strRevolutionKingText, kRevolutionKingText},
                                {&gg::g_strRevolutionNewsHead, kRevolutionNewsHead},
                                {&gg::g_strRevolutionNewsTail, kRevolutionNewsTail},
                                {&gg::g_strTaxDialogHead, kTaxDialogHead},
                                {&gg::g_strTaxLineHead, kRateLineHead},
                                {&gg::g_strTaxLineMiddle, kTaxLineMiddle},
                                {&gg::g_strTaxLineTail, kRateLineTail},
                                {&gg::g_strLuxuryDialogHead, kLuxuryDialogHead},
                                {&gg::g_strLuxuryLineHead, kRateLineHead},
                                {&gg::g_strLuxuryLineMiddle, kLuxuryLineMiddle},
                                {&gg::g_strLuxuryLineTail, kRateLineTail},
                                {&gg::g_strNewAttitudes, kNewAttitudes},
                                {&gg::g_strOptionHead, kOptionHead},
                                {&gg::g_strOptionOn, kOptionOn},
                                {&gg::g_strOptionOff, kOptionOff},
                                {&gg::g_strHiddenNote1, kHiddenNote1},
                                {&gg::g_strHiddenNote2, kHiddenNote2},
                                {&gg::g_strQuitQuestion, kLoopQuitQuestion},
                                {&gg::g_strOutOfFuel, kOutOfFuel},
                                {&gg::g_strLostAtSea, kLostAtSea},
                                {&gg::g_szEndOfTurnBlinkOn, kEndOfTurnBlinkOn},
                                {&gg::g_szEndOfTurnBlinkOff, kEndOfTurnBlinkOff},
                                {&gg::g_strStackVeteran, kStackVeteran}})
    claim_text(*g, text);
  claim_text(gg::g_szArtworkConvertedMarker, kArtworkMarker);
  for (const GameGlobal* g : {&gg::g_szPicCachePrefixRead, &gg::g_szPicCachePrefixWrite}) claim_text(*g, kPicCachePrefix);
  for (const GameGlobal* g : {&gg::g_szPicCacheSuffixRead, &gg::g_szPicCacheSuffixWrite}) claim_text(*g, kPicCacheSuffix);
  const GameGlobal* const convert[] = {&gg::g_strConvertQuestion0, &gg::g_strConvertQuestion1,
                                       &gg::g_strConvertQuestion2, &gg::g_strConvertQuestion3,
                                       &gg::g_strConvertQuestion4, &gg::g_strConvertQuestion5,
                                       &gg::g_strConvertQuestion6, &gg::g_strConvertQuestion7};
  for (uint32_t i = 0; i < kConvertQuestion.size(); ++i) claim_text(*convert[i], kConvertQuestion[i]);
  claim_text(gg::g_strConvertCaption, kConvertCaption);
  const GameGlobal* const disk[] = {
      &gg::g_strDiskSpaceQuestion0, &gg::g_strDiskSpaceQuestion1, &gg::g_strDiskSpaceQuestion2,
      &gg::g_strDiskSpaceQuestion3, &gg::g_strDiskSpaceQuestion4, &gg::g_strDiskSpaceQuestion5,
      &gg::g_strDiskSpaceQuestion6, &gg::g_strDiskSpaceQuestion7, &gg::g_strDiskSpaceQuestion8,
      &gg::g_strDiskSpaceQuestion9, &gg::g_strDiskSpaceQuestion10};
  for (uint32_t i = 0; i < kDiskSpaceQuestion.size(); ++i) claim_text(*disk[i], kDiskSpaceQuestion[i]);
  claim_text(gg::g_strDiskSpaceCaption, kDiskSpaceCaption);
  // The token texts and the main window's class name lie right behind the pointers to them, in
  // bytes no global names.
  const auto behind = [this](const GameGlobal& pointers, const char* name, uint32_t i, uint32_t at,
                             const char* value) {
    DgroupBuilder& data = segment(pointers.segment);
    const auto bytes = static_cast<uint32_t>(std::char_traits<char>::length(value) + 1);
    for (const gg::Row& r : gg::kRows) {
      const GameGlobal& g = r.global;
      if (g.segment == data.selector() && g.offset < at + bytes && at < g.offset + g.bytes())
        ADD_FAILURE() << name << " would lie in " << g.name;
    }
    data.region(name, at, bytes);
    data.put_string(at, value);
    put(pointers, i, vm_far(data.selector(), at));
    return at + bytes;
  };
  claim(gg::g_textSubstTokens);
  uint32_t at = gg::g_textSubstTokens.offset + gg::g_textSubstTokens.bytes();
  for (uint32_t i = 0; i < kTokens.size(); ++i)
    at = behind(gg::g_textSubstTokens, ("token text " + std::to_string(i)).c_str(), i, at, kTokens[i]);
  // The main window's class name follows the token texts: the words right behind its pointer are
  // the dialogs' mouse globals.
  claim(gg::g_lpszMainWndClass);
  behind(gg::g_lpszMainWndClass, "main window class", 0, at, kMainWndClass);
}

const std::array<const char*, 5> GameRules::kResFileNames = {"qordata0.rsc", "qordata1.rsc", "qordata2.rsc",
                                                             "qordata3.rsc", "qordata4.rsc"};

const std::vector<GameRules::SoundFile>& GameRules::sound_files() {
  static const std::vector<SoundFile> files = [] {
    std::vector<SoundFile> v = {{3, &gg::g_strOpeningWav, "opening.wav"},  {34, &gg::g_strWinTuneWav, "wintune.wav"},
                                {35, &gg::g_strLoseWav, "lose2.wav"},      {37, &gg::g_strBeepWav, "s_beep.wav"},
                                {38, &gg::g_strTheyDieWav, "they_die.wav"}, {39, &gg::g_strWeDieWav, "we_die.wav"},
                                {40, &gg::g_strLandWav, "s_land.wav"},     {42, &gg::g_strAirNukeWav, "airnuke.wav"},
                                {43, &gg::g_strCannonWav, "cannon.wav"}};
    // The leader themes take the host's other sound names; the one shorter name goes to the one
    // shorter text (number 15).
    const GameGlobal* themes[14] = {&gg::g_strThemeWav5,  &gg::g_strThemeWav6,  &gg::g_strThemeWav7,
                                    &gg::g_strThemeWav8,  &gg::g_strThemeWav9,  &gg::g_strThemeWav10,
                                    &gg::g_strThemeWav11, &gg::g_strThemeWav12, &gg::g_strThemeWav13,
                                    &gg::g_strThemeWav14, &gg::g_strThemeWav15, &gg::g_strThemeWav16,
                                    &gg::g_strThemeWav17, &gg::g_strThemeWav18};
    std::vector<std::string> longer, shorter;
    for (int32_t slot = 0; slot < kHostSfxSlots; ++slot) {
      const std::string name = host_sfx_name(slot);
      bool generic = name == "s_nuke.wav";
      for (const SoundFile& f : v) generic = generic || f.name == name;
      if (!generic) (name.size() == 8 ? longer : shorter).push_back(name);
    }
    size_t next = 0;
    for (uint16_t n = 5; n <= 18; ++n)
      v.push_back({n, themes[n - 5], n == 15 ? shorter.at(0) : longer.at(next++)});
    return v;
  }();
  return files;
}

void GameRules::resources() {
  const auto text = [this](const GameGlobal& g, uint32_t i, const std::string& value) {
    if (i == 0) claim(g);
    put_text(g, i, value);
  };
  for (uint32_t n = 0; n < kResFileNames.size(); ++n) text(gg::g_resFileNames, n, kResFileNames[n]);
  text(gg::g_strResFileMode, 0, kResFileMode);
  text(gg::g_strRllEncodeNoMemory, 0, kRllEncodeNoMemory);
  text(gg::g_strRllDecodeNoMemory, 0, kRllDecodeNoMemory);
  text(gg::g_strRestoMemNoMemory, 0, kRestoMemNoMemory);
  for (const SoundFile& f : sound_files()) text(*f.global, 0, f.name);
  claim(gg::g_powersOf256);
  for (uint32_t k = 0; k < 4; ++k) put(gg::g_powersOf256, k, 1u << (8 * k));
  claim(gg::g_flt256);
  put(gg::g_flt256, 0, 0x43800000u);  // 256.0 as a single
}

// Kinds: 1 black range, 2 fixed colours, 3 fade in, 4 fade out, 5 font, 6 load, 7 text, 8 fill,
// 9 show, 10 callback, 11 scroll, 12 and 13 dissolves, 14 palette rotation.
const std::vector<GameRules::MovieEntry> GameRules::kIntroMovie = {
    {2, {0, 0, 0, 0}, 0, 0, {129, 1, 5, 0}},
    {5, {0, 0, 0, 0}, 0, 0, {0, 12, 0, 0}},
    {6, {0, 0, 0, 0}, 10, 10, {137, 0, 72, 0}},
    {9, {0, 0, 0, 0}, 11, 11, {73, 16, 1, 0}},
    {4, {0, 0, 0, 0}, 100, 150, {5, 73, 16, 0}},
    {1, {0, 0, 0, 0}, 151, 151, {73, 89, 0, 0}},
    {6, {0, 0, 0, 0}, 160, 160, {200, 0, 72, 0}},
    {13, {0, 0, 80, 50}, 170, 200, {100, 10, 0, 0}},
    {12, {100, 50, 180, 100}, 210, 240, {0, 0, 73, 16}},
    {11, {0, 200, 512, 250}, 300, 400, {2, 73, 16, 0}},
    {14, {0, 0, 0, 0}, 400, 600, {72, 8, 5, 0}},
    {7, {16, 260, 496, 300}, 500, 600, {130, 2, 0x301, 200}},
    {10, {0, 0, 0, 0}, 700, 700, {4, 0, 0, 0}},
    {9, {0, 0, 0, 0}, 1164, 1164, {73, 16, 0, 0}},
    {10, {0, 0, 80, 50}, 1164, 1164, {3, 0, 0, 0}},
    {10, {0, 0, 0, 0}, 1200, 1200, {2, 0, 0, 0}},
    {3, {0, 0, 0, 0}, 1210, 1230, {5, 73, 16, 0}},
};
const std::vector<GameRules::MovieEntry> GameRules::kBirthMovie = GameRules::birth_shape(1000);
const std::vector<GameRules::MovieEntry> GameRules::kAboutMovie = {
    {2, {0, 0, 0, 0}, 0, 0, {133, 200, 2, 0}},
    {8, {0, 0, 0, 0}, 0, 0, {250, 0, 0, 0}},
    {6, {0, 0, 0, 0}, 1, 1, {137, 0, 72, 0}},
    {9, {0, 0, 0, 0}, 2, 2, {73, 16, 1, 0}},
    {7, {16, 16, 200, 40}, 3, 45, {130, 2, 0x101, 200}},
    {10, {0, 0, 0, 0}, 50, 50, {0, 0, 0, 0}},
};
// Black, then the colours of the movies' texts and fills.
const std::array<uint32_t, 5> GameRules::kClut129Colors = {0x01000000, 0x01800000, 0x01008000, 0x01000080, 0x01FFFFFF};
const std::array<uint32_t, 5> GameRules::kClut130Colors = {0x01102030, 0x01405060, 0x01708090, 0x01A0B0C0, 0x01D0E0F0};
const std::array<uint32_t, 5> GameRules::kClut133Colors = {0x0100FFFF, 0x010000C0, 0x01C0C0C0, 0x01404040, 0x01FF00FF};

GameRules& GameRules::put_movie(const GameGlobal& script, const std::vector<MovieEntry>& entries) {
  if (entries.size() + 1 > script.count) {
    ADD_FAILURE() << script.name << " holds " << script.count << " entries, not " << entries.size() + 1;
    return *this;
  }
  for (uint32_t i = 0; i <= entries.size(); ++i) {
    const MovieEntry e = i < entries.size() ? entries[i] : MovieEntry{0, {0, 0, 0, 0}, 0, 0, {0, 0, 0, 0}};
    put_field(script, i, 0, 2, static_cast<uint16_t>(e.kind));
    for (uint32_t c = 0; c < 4; ++c) put_field(script, i, 2 + 2 * c, 2, static_cast<uint16_t>(e.rect[c]));
    put_field(script, i, 10, 4, static_cast<uint32_t>(e.start));
    put_field(script, i, 14, 4, static_cast<uint32_t>(e.end));
    for (uint32_t c = 0; c < 4; ++c) put_field(script, i, 18 + 2 * c, 2, static_cast<uint16_t>(e.param[c]));
    put_field(script, i, 26, 4, 0);
  }
  return *this;
}

void GameRules::movies() {
  for (const GameGlobal* g : {&gg::g_introMovieScript, &gg::g_birthMovieScript, &gg::g_emptyMovieScript,
                              &gg::g_aboutMovieScript, &gg::g_clut129Colors, &gg::g_clut130Colors,
                              &gg::g_clut133Colors})
    claim(*g);
  put_movie(gg::g_introMovieScript, kIntroMovie);
  put_movie(gg::g_birthMovieScript, kBirthMovie);
  put_movie(gg::g_emptyMovieScript, {});
  put_movie(gg::g_aboutMovieScript, kAboutMovie);
  claim_text(gg::g_szTitleMenuItems, kTitleMenu);
  for (uint32_t i = 0; i < 5; ++i) {
    put(gg::g_clut129Colors, i, kClut129Colors[i]);
    put(gg::g_clut130Colors, i, kClut130Colors[i]);
    put(gg::g_clut133Colors, i, kClut133Colors[i]);
  }
}

void GameRules::tiles() {
  claim_text(gg::g_strTileExtractNoPixels, kTileExtractNoPixels);
  claim_text(gg::g_strTileExtractNoLock, kTileExtractNoLock);
  claim_text(gg::g_strTileDrawNoTile, kTileDrawNoTile);
  claim_text(gg::g_strTileDrawNoPixels, kTileDrawNoPixels);
  claim(gg::g_tileScaleNum);
  put(gg::g_tileScaleNum, 0, 1);
  claim(gg::g_tileScaleDen);
  put(gg::g_tileScaleDen, 0, 1);
  claim(gg::g_tileDrawNoClip);
  // The palette index of each EGA colour number: 0 to 7 and 248 to 255 are the system's static colours.
  claim(gg::g_egaToSystemColor);
  for (uint32_t i = 0; i < kEgaToSystemColor.size(); ++i) put(gg::g_egaToSystemColor, i, kEgaToSystemColor[i]);
  // The nearest game colours of the EGA colours are the static ones; the nations' shades are their
  // unit figures' colours.
  claim(gg::g_egaNearestColors);
  for (uint32_t i = 0; i < kEgaToSystemColor.size(); ++i) put(gg::g_egaNearestColors, i, kEgaToSystemColor[i]);
  // The interface colours as a 16-colour display has them (the notes' fill 13 dark grey, their text
  // 15 black), and the colours the colour table's nearest match looks for on any other display.
  constexpr std::array<uint8_t, 16> kInterfaceEga = {15, 14, 12, 4, 5, 1, 9, 3, 10, 2, 6, 14, 7, 8, 8, 0};
  claim(gg::g_uiColors);
  claim(gg::g_uiColorRgbTargets);
  for (uint32_t i = 0; i < kInterfaceEga.size(); ++i) {
    put(gg::g_uiColors, i, kEgaToSystemColor[kInterfaceEga[i]]);
    const uint32_t rgb = kEgaRgb[kInterfaceEga[i]];
    for (uint32_t b = 0; b < 3; ++b) put_field(gg::g_uiColorRgbTargets, i, b, 1, (rgb >> (16 - 8 * b)) & 0xFFu);
  }
  claim(gg::g_qorLightColor);
  claim(gg::g_qorDarkColor);
  for (uint32_t n = 0; n < 8; ++n) {
    put(gg::g_qorLightColor, n, piece::unit_light(n));
    put(gg::g_qorDarkColor, n, piece::unit_dark(n));
  }
  claim_text(gg::g_szFortifyLetter, kFortifyLetter);
  claim_text(gg::g_szGotoLetter, kGotoLetter);
}

namespace {

// A tile block as the game's sprites are (width, height, the pixels, two spare bytes) of pixel
// f(x, y), its handle written into element i of the table.
template <class F>
void put_piece(const GameGlobal& table, uint32_t i, int16_t width, int16_t height, F f) {
  const uint32_t n = static_cast<uint32_t>(width * height);
  std::vector<uint8_t> bytes(4 + n + 2);
  bytes[0] = static_cast<uint8_t>(width), bytes[1] = static_cast<uint8_t>(width >> 8);
  bytes[2] = static_cast<uint8_t>(height), bytes[3] = static_cast<uint8_t>(height >> 8);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) bytes[4 + y * width + x] = f(x, y);
  const uint16_t handle = GlobalAlloc(0x42, static_cast<uint32_t>(bytes.size()));
  ASSERT_NE(handle, 0u) << table.name << " " << i;
  vm_write_bytes(GlobalLock(handle), bytes.data(), static_cast<uint32_t>(bytes.size()));
  GlobalUnlock(handle);
  if (table.element_bytes == 2) gg_write16(table, i, handle);
}

bool in(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return x >= left && x <= right && y >= top && y <= bottom;
}

// A square overlay with one block of the colour at (left, top) to (right, bottom), inclusive.
void put_block(const GameGlobal& table, uint32_t i, uint8_t colour, int32_t left, int32_t top, int32_t right,
               int32_t bottom) {
  put_piece(table, i, 32, 32, [&](int32_t x, int32_t y) { return in(x, y, left, top, right, bottom) ? colour : piece::kKey; });
}

}  // namespace

void GameRules::install_status_pieces() {
  using namespace piece;
  gg_write8(gg::g_shapeTransparentColor, 0, kKey);
  if (gg_read16(gg::g_wholeTileShapes, 9) == 0)
    put_piece(gg::g_wholeTileShapes, 9, 32, 32,
              [](int32_t x, int32_t y) { return (x % 8 == 0 && y % 8 == 0) ? kPatternDot : kStatusPattern; });
  for (uint32_t i = 0; i < gg::g_statusIconShapes.count; ++i)
    put_piece(gg::g_statusIconShapes, i, 12, 10,
              [&](int32_t x, int32_t y) { return in(x, y, 1, 1, 11, 9) ? status_icon(i) : kKey; });
  for (uint32_t i = 0; i < gg::g_miniPalaceShapes.count; ++i)
    put_piece(gg::g_miniPalaceShapes, i, 14, 24, [&](int32_t x, int32_t y) {
      return in(x, y, 1, 24 - 6 * static_cast<int32_t>(i / 5 % 4 + 1), 13, 24) ? palace_piece(i / 20, i / 5 % 4, i % 5) : kKey;
    });
}

void GameRules::install_terrain_pieces() {
  using namespace piece;
  gg_write8(gg::g_shapeTransparentColor, 0, kKey);
  // Land: the terrain's colour, a band along each side whose neighbour is of the same terrain.
  for (uint32_t t = 0; t < kTerrainKinds; ++t)
    for (uint32_t sides = 0; sides < 16; ++sides)
      put_piece(gg::g_terrainShapes, t * 16 + sides, 32, 32, [&](int32_t x, int32_t y) {
        const bool band = ((sides & 1) && y < 3) || ((sides & 2) && x > 28) || ((sides & 4) && y > 28) ||
                          ((sides & 8) && x < 3);
        return band ? terrain_side(t) : piece::terrain(t);
      });
  for (uint32_t s = 0; s < gg::g_wholeTileShapes.count; ++s)
    put_piece(gg::g_wholeTileShapes, s, 32, 32, [&](int32_t, int32_t) { return whole(s); });
  for (uint32_t p = 0; p < 8; ++p)
    for (uint32_t q = 0; q < 4; ++q) put_piece(gg::g_coastShapes, p * 4 + q, 16, 16, [&](int32_t, int32_t) { return coast(p); });
  const Probe mouth[4][2] = {{{13, 0}, {18, 3}}, {{28, 13}, {31, 18}}, {{13, 28}, {18, 31}}, {{0, 13}, {3, 18}}};
  for (uint32_t j = 0; j < 4; ++j)
    put_block(gg::g_coastShapes, 32 + j, river_mouth(j), mouth[j][0].x, mouth[j][0].y, mouth[j][1].x, mouth[j][1].y);
  // A river: the centre and a band towards each side with water (bits 0-3: directions 1, 3, 5, 7).
  for (uint32_t r = 0; r < gg::g_riverShapes.count; ++r)
    put_piece(gg::g_riverShapes, r, 32, 32, [&](int32_t x, int32_t y) {
      const bool on = in(x, y, 12, 12, 19, 19) || ((r & 1) && in(x, y, 13, 0, 18, 11)) ||
                      ((r & 2) && in(x, y, 20, 13, 31, 18)) || ((r & 4) && in(x, y, 13, 20, 18, 31)) ||
                      ((r & 8) && in(x, y, 0, 13, 11, 18));
      return on ? ((r & 16) ? kRiverMarked : kRiver) : kKey;
    });
  // Roads and railroads: a ray from the centre towards the direction.
  for (uint32_t i = 1; i <= 8; ++i)
    for (const bool rail : {false, true})
      put_piece(gg::g_roadRailShapes, rail ? i + 15 : i - 1, 32, 32, [&](int32_t x, int32_t y) {
        for (int32_t k = 0; k < 16; ++k) {
          const int32_t rx = 16 + k * kRoadStep[i].x, ry = 16 + k * kRoadStep[i].y;
          if (x == rx && (y == ry || y == ry + 1)) return rail ? kRailroad : kRoad;
        }
        return kKey;
      });
  put_piece(gg::g_grasslandShieldShape, 0, 16, 16,
            [](int32_t x, int32_t y) { return in(x, y, 4, 6, 12, 12) ? kGrassland : uint8_t{0}; });
  put_block(gg::g_mapSprites, 4, kIrrigation, 4, 11, 8, 14);
  put_block(gg::g_mapSprites, 6, kPollution, 24, 11, 28, 14);
  put_block(gg::g_mapSprites, 5, kMine, 4, 18, 8, 21);
  for (uint32_t t = 0; t < kTerrainKinds; ++t) put_block(gg::g_mapSprites, 16 + t, special(t), 24, 18, 28, 21);
  put_block(gg::g_mapSprites, 31, kHut, 10, 24, 13, 28);
  put_block(gg::g_mapSprites, 30, kFortress, 19, 24, 22, 28);
  put_piece(gg::g_mapSprites, 28, 28, 28, [](int32_t x, int32_t y) { return in(x, y, 2, 15, 8, 21) ? kCity : kKey; });
  put_piece(gg::g_mapSprites, 29, 28, 28, [](int32_t x, int32_t y) { return in(x, y, 18, 2, 24, 6) ? kFortified : kKey; });
  for (uint32_t n = 0; n < 8; ++n)
    for (uint32_t t = 0; t < kUnitTypes.size(); ++t)
      put_piece(gg::g_mapSprites, 64 + 32 * n + t, 32, 32, [&](int32_t x, int32_t y) {
        if (y == 4 && x >= 8 && x <= 8 + static_cast<int32_t>(t)) return kUnitType;
        if (!in(x, y, 8, 6, 23, 25)) return kKey;
        return in(x, y, 9, 7, 22, 24) ? unit_light(n) : unit_dark(n);
      });
  const Probe edge[4][2] = {{{0, 0}, {31, 1}}, {{30, 0}, {31, 31}}, {{0, 30}, {31, 31}}, {{0, 0}, {1, 31}}};
  for (uint32_t j = 0; j < 4; ++j)
    put_block(gg::g_unexploredEdgeShapes, j, dark_edge(j), edge[j][0].x, edge[j][0].y, edge[j][1].x, edge[j][1].y);
  for (uint32_t c = 0; c < gg::g_citizenShapes.count; ++c)
    put_piece(gg::g_citizenShapes, c, 12, 12, [&](int32_t, int32_t) { return c == 4 ? kDisorder : kCitizen; });
}

void GameRules::install_city_screen_pieces() {
  using namespace piece;
  gg_write8(gg::g_shapeTransparentColor, 0, kKey);
  const auto icon = [](const GameGlobal& table, uint32_t i, uint32_t colour) {
    put_piece(table, i, 8, 8, [&](int32_t x, int32_t y) { return in(x, y, 1, 1, 6, 6) ? city_icon(colour) : kKey; });
  };
  for (uint32_t i = 0; i < 7; ++i) icon(gg::g_mapSprites, 8 + i, i);
  for (uint32_t i = 0; i < gg::g_cityIconShapes.count; ++i) icon(gg::g_cityIconShapes, i, 8 + i);
  icon(gg::g_roadRailShapes, 32, 7);
}

void GameRules::dialogs() {
  claim_text(gg::g_szRandomRadioClass, kRadioClass);
  claim_text(gg::g_szRandomStaticClass, kStaticClass);
  claim_text(gg::g_szRandomUserClass, kUserClass);
  claim_text(gg::g_szRegionClass, kRegionClass);
  claim_text(gg::g_strMenuTitleClass, kStaticClass);
  claim_text(gg::g_strMenuTitleText, "");
  claim_text(gg::g_strMenuChoiceClass, kRadioClass);
  claim_text(gg::g_strMenuNoTimer, kMenuNoTimer);
  claim_text(gg::g_strTextInputPromptClass, kStaticClass);
  claim_text(gg::g_strTextInputFieldClass, kEditClass);
  claim_text(gg::g_szQuitConfirmMenu, kQuitQuestion);
  claim_text(gg::g_szHelpFileName, kMenuHelpFile);
  claim(gg::g_pstrSpace);
  put(gg::g_pstrSpace, 0, 1).put(gg::g_pstrSpace, 1, ' ');
  claim(gg::g_ordersMenuSuffixes);
  for (uint32_t i = 0; i < kOrderSuffixes.size(); ++i) put_text(gg::g_ordersMenuSuffixes, i, kOrderSuffixes[i]);
  claim_text(gg::g_strSetupDifficultyMenu, kSetupDifficultyMenu);
  claim_text(gg::g_strSetupNationsTitle, kSetupNationsTitle);
  claim_text(gg::g_strSetupNationsBefore, kSetupNationsBefore);
  claim_text(gg::g_strSetupNationsAfter, kSetupNationsAfter);
  claim_text(gg::g_strSetupNationTitle, kSetupNationTitle);
  claim_text(gg::g_strSetupRandomNation, kSetupRandomNation);
  claim_text(gg::g_strSetupFirstGroup, kSetupGroupBefore);
  claim_text(gg::g_strSetupSecondGroup, kSetupGroupBefore);
  claim_text(gg::g_strSetupKingText, kSetupKingText);
  claim_text(gg::g_strSetupAdvanceAfter, kSetupAdvanceAfter);
  claim_text(gg::g_strSetupMessageEnd, kSetupMessageEnd);
  const GameGlobal* help[4] = {&gg::g_szHelpLandMass, &gg::g_szHelpTemperature, &gg::g_szHelpClimate, &gg::g_szHelpAge};
  for (uint32_t p = 0; p < 4; ++p) claim_text(*help[p], kHelpNames[p]);
  claim_text(gg::g_strStartupRefusal, kStartupRefusal);
  claim_text(gg::g_strStartupRefusalCaption, kStartupRefusalCaption);
  claim_text(gg::g_strLowMemWarning, kLowMemWarning);
  claim_text(gg::g_strLowMemWarningCaption, kLowMemWarningCaption);
  claim_text(gg::g_strLowMemFinalWarning, kLowMemFinalWarning);
  claim_text(gg::g_strLowMemFinalWarningCaption, kLowMemFinalWarningCaption);
  // MenuZ's one-call options as the program starts; every menu sets them back to these.
  const std::pair<const GameGlobal*, uint16_t> options[] = {
      {&gg::g_menuFontId, 216}, {&gg::g_menuInitialSelection, 0xFFFF}, {&gg::g_messagePicture, 0xFFFF},
      {&gg::g_dialogMenuMode, 0}, {&gg::g_menuColumns, 1}, {&gg::g_menuSunkenFrameMode, 0},
      {&gg::g_menuMinTitleWidth, 150}};
  for (const auto& [g, value] : options) {
    claim(*g);
    put(*g, 0, value);
  }
}

void GameRules::shell() {
  claim_text(gg::g_strAlreadyRunning, kAlreadyRunning);
  claim_text(gg::g_strAlreadyRunningCaption, kAlreadyRunningCaption);
  claim_text(gg::g_strNoTimers, kNoTimers);
  claim_text(gg::g_strFontFileName, kFontFile);
  claim_text(gg::g_strHelpFileName, kHelpFile);
  claim_text(gg::g_strFontFileNameToRemove, kFontFile);
  segment(gg::g_preferences.segment)
      .game_window_positions(kMapWindowRect, kSmallMapWindowRect, kStatusWindowRect, kGameOptions);
  claim(gg::g_screenPort);
  claim(gg::g_pScreenPort);
  put(gg::g_pScreenPort, 0, gg::g_screenPort.base());
}

const std::array<std::array<uint8_t, 3>, 16> GameRules::kVga16Palette = {{
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}}};

const std::array<GameRules::DitherKernel, 7> GameRules::kDitherKernels = {{
    {2, 16, {{7, 1, 0}, {3, -1, 1}, {5, 0, 1}, {1, 1, 1}}},
    {3, 48, {{7, 1, 0}, {5, 2, 0}, {3, -2, 1}, {5, -1, 1}, {7, 0, 1}, {5, 1, 1}, {3, 2, 1}, {1, -2, 2}, {3, -1, 2},
             {5, 0, 2}, {3, 1, 2}, {1, 2, 2}}},
    {3, 42, {{8, 1, 0}, {4, 2, 0}, {2, -2, 1}, {4, -1, 1}, {8, 0, 1}, {4, 1, 1}, {2, 2, 1}, {1, -2, 2}, {2, -1, 2},
             {4, 0, 2}, {2, 1, 2}, {1, 2, 2}}},
    {2, 32, {{8, 1, 0}, {4, 2, 0}, {2, -2, 1}, {4, -1, 1}, {8, 0, 1}, {4, 1, 1}, {2, 2, 1}}},
    {3, 32, {{5, 1, 0}, {3, 2, 0}, {2, -2, 1}, {4, -1, 1}, {5, 0, 1}, {4, 1, 1}, {2, 2, 1}, {2, -1, 2}, {3, 0, 2},
             {2, 1, 2}}},
    {2, 16, {{4, 1, 0}, {3, 2, 0}, {1, -2, 1}, {2, -1, 1}, {3, 0, 1}, {2, 1, 1}, {1, 2, 1}}},
    {2, 4, {{2, 1, 0}, {1, -1, 1}, {1, 0, 1}}},
}};

const std::array<uint8_t, 21> GameRules::kPic200LegendRow = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
                                                             11, 12, 13, 14, 15, 0, 7, 8, 15, 0};

void GameRules::sixteen_colours() {
  claim(gg::g_kdAxisComparators);
  for (uint32_t i = 0; i < 3; ++i) put(gg::g_kdAxisComparators, i, kKdAxisComparators[i]);
  claim(gg::g_colorCellSplitThreshold);
  put(gg::g_colorCellSplitThreshold, 0, static_cast<uint16_t>(kColorCellSplitThreshold));
  claim(gg::g_vga16Palette);
  for (uint32_t i = 0; i < kVga16Palette.size(); ++i)
    for (uint32_t c = 0; c < 3; ++c) put_field(gg::g_vga16Palette, i, c, 1, kVga16Palette[i][c]);
  for (const GameGlobal* g : {&gg::g_ditherKernelTapCounts, &gg::g_ditherKernelRowCounts, &gg::g_ditherKernelDivisors,
                              &gg::g_ditherKernels})
    claim(*g);
  for (uint32_t k = 0; k < kDitherKernels.size(); ++k) {
    const DitherKernel& kernel = kDitherKernels[k];
    put(gg::g_ditherKernelTapCounts, k, static_cast<uint16_t>(kernel.taps.size()));
    put(gg::g_ditherKernelRowCounts, k, static_cast<uint16_t>(kernel.rows));
    put(gg::g_ditherKernelDivisors, k, static_cast<uint16_t>(kernel.divisor));
    for (uint32_t t = 0; t < kernel.taps.size(); ++t) {
      const DitherTap& tap = kernel.taps[t];
      for (uint32_t set = 0; set < 2; ++set) {
        const uint32_t at = 6 * t;
        const int16_t dx = set == 0 ? tap.dx : static_cast<int16_t>(-tap.dx);
        put_field(gg::g_ditherKernels, set * 7 + k, at, 2, static_cast<uint16_t>(tap.weight));
        put_field(gg::g_ditherKernels, set * 7 + k, at + 2, 2, static_cast<uint16_t>(dx));
        put_field(gg::g_ditherKernels, set * 7 + k, at + 4, 2, static_cast<uint16_t>(tap.dy));
      }
    }
  }
  for (const auto& [g, v] : {std::pair{&gg::g_ditherKernelIndex, kDitherKernelIndex},
                             {&gg::g_ditherSerpentine, kDitherSerpentine},
                             {&gg::g_ditherErrorDiffusionEnabled, kDitherDiffusion}}) {
    claim(*g);
    put(*g, 0, v);
  }
  claim(gg::g_pic200LegendRow);
  for (uint32_t i = 0; i < kPic200LegendRow.size(); ++i) put(gg::g_pic200LegendRow, i, kPic200LegendRow[i]);
}

const std::vector<GameRules::TextMark>& GameRules::lexicon_marks() {
  static const std::vector<TextMark> marks = {
      {&gg::g_strLexoFood, "[1023]"},          {&gg::g_strLexoFoodMany, "+"},
      {&gg::g_strLexoIrrigated, "<i"},         {&gg::g_strLexoIrrigatedMany, "&"},
      {&gg::g_strLexoIrrigatedEnd, "[1031]"},  {&gg::g_strLexoFoodEnd, "[1043]"},
      {&gg::g_strLexoShields, "[104B]"},       {&gg::g_strLexoShieldsWhere, "@r"},
      {&gg::g_strLexoMined, "<m"},             {&gg::g_strLexoMinedMany, "*"},
      {&gg::g_strLexoMinedEnd, "[1060]"},      {&gg::g_strLexoShieldsEnd, "[106E]"},
      {&gg::g_strLexoTrade, "[1076]"},         {&gg::g_strLexoTradeUnit, "~"},
      {&gg::g_strLexoTradeMany, "^"},          {&gg::g_strLexoRoad, "<t"},
      {&gg::g_strLexoRoadEnd, "[1085]"},       {&gg::g_strLexoTerrain7, "[1093]"},
      {&gg::g_strLexoTerrainNote, "[109B]"},   {&gg::g_strLexoTerrainNote2, "[10C5]"},
      {&gg::g_strLexoMoveCost, "[10F4]"},      {&gg::g_strLexoMoveCostEnd, ">mc"},
      {&gg::g_strLexoDefence, "[1108]"},       {&gg::g_strLexoDefenceEnd, "%"},
      {&gg::g_strLexoSecondPage, "2"},         {&gg::g_strLexoRequires, "[111D]"},
      {&gg::g_strLexoRequiresAnd, "[127]"},    {&gg::g_strLexoWithFirst, "[112D]"},
      {&gg::g_strLexoWithFirstEnd, ")"},       {&gg::g_strLexoWithSecond, "[1137]"},
      {&gg::g_strLexoWithSecondEnd, "}"},      {&gg::g_strLexoUnitItem, "[141]"},
      {&gg::g_strLexoImprovementItem, "[1147]"}, {&gg::g_strLexoWonderItem, "[1154]"},
      {&gg::g_strLexoAllows, "[115C]"},        {&gg::g_strLexoKnownAtStart, "[1165]"},
      {&gg::g_strLexoLearnt, "[117A]"},        {&gg::g_strLexoLearntFrom, "[1187]"},
      {&gg::g_strLexoLearntFromEnd, "!"},      {&gg::g_strLexoImpRequires, "[1196]"},
      {&gg::g_strLexoImpCost, "[11A0]"},       {&gg::g_strLexoImpCostEnd, "[11A7]"},
      {&gg::g_strLexoImpUpkeep, "[11B1]"},     {&gg::g_strLexoUnitRequires, "[11C0]"},
      {&gg::g_strLexoUnit25, "[11CA]"},        {&gg::g_strLexoUnitCost, "[11DF]"},
      {&gg::g_strLexoUnitCostEnd, "[11E6]"},   {&gg::g_strLexoUnitAttack, "[11F2]"},
      {&gg::g_strLexoUnitDefence, "[1204]"},   {&gg::g_strLexoUnitMoves, "[1217]"},
  };
  return marks;
}

const std::vector<GameRules::TextMark>& GameRules::report_marks() {
  static const std::vector<TextMark> marks = {
      {&gg::g_strReportGovClass0, "[0132]"}, {&gg::g_strReportGovClass1, "[0139]"},
      {&gg::g_strReportGovClass2, "[0141]"}, {&gg::g_strReportOfThe, "[014A]"},
      {&gg::g_strReportTitleSep, "A"}, {&gg::g_strReportYearSep, "ta"},
      {&gg::g_strScienceResearching, "[0158]"}, {&gg::g_strMilitaryAttack, "B"},
      {&gg::g_strMilitaryDefence, "C"}, {&gg::g_strMilitaryMoves, "D"},
      {&gg::g_strMilitaryStatsEnd, "E"}, {&gg::g_strMilitaryActive, "[016D]"},
      {&gg::g_strMilitaryInProduction, "[0175]"}, {&gg::g_strTradeHeading, "[0184]"},
      {&gg::g_strTradeDisorder, "[018F]"}, {&gg::g_strTradeLuxury, "tb"},
      {&gg::g_strTradeTax, "tc"}, {&gg::g_strTradeScience, "F"},
      {&gg::g_strTradeTaxTotal, "[01A2]"}, {&gg::g_strTradeTaxTotalEnd, "G"},
      {&gg::g_strTradeTurns, "[01B3]"}, {&gg::g_strTradeTurnsEnd, "[01C1]"},
      {&gg::g_strTradeUpkeepHeading, "[01C8]"}, {&gg::g_strTradeUpkeepCount, "J"},
      {&gg::g_strTradeUpkeepCost, "td"}, {&gg::g_strTradeUpkeepEnd, "K"},
      {&gg::g_strTradeUpkeepTotal, "[01E1]"}, {&gg::g_strTradeUpkeepTotalEnd, "L"},
      {&gg::g_strIntelNoDetails, "[01F0]"}, {&gg::g_strIntelRulerSep, "te"},
      {&gg::g_strIntelTreasury, "tf"}, {&gg::g_strIntelTreasuryEnd, "M"},
      {&gg::g_strIntelUnits, "tg"}, {&gg::g_strIntelUnitsEnd, "[0213]"},
      {&gg::g_strIntelPactFlag4, "[021B]"}, {&gg::g_strIntelPact, "[0224]"},
      {&gg::g_strIntelContact, "th"}, {&gg::g_strIntelButton, "ti"},
      {&gg::g_strDossierHead, "[0237]"}, {&gg::g_strDossierRuler, "[0245]"},
      {&gg::g_strDossierRulerSep, "N"}, {&gg::g_strDossierTrait0Plus, "[0250]"},
      {&gg::g_strDossierTrait0Minus, "[025B]"}, {&gg::g_strDossierTrait1Plus, "[0264]"},
      {&gg::g_strDossierTrait1Minus, "[0273]"}, {&gg::g_strDossierTrait2Plus, "[0281]"},
      {&gg::g_strDossierTrait2Minus, "[028B]"}, {&gg::g_strDossierCapital, "[0298]"},
      {&gg::g_strDossierGovernment, "[02A2]"}, {&gg::g_strDossierTreasury, "[02AF]"},
      {&gg::g_strDossierTreasuryEnd, "P"}, {&gg::g_strDossierUnits, "[02BC]"},
      {&gg::g_strDossierUnitsEnd, "[02C7]"}, {&gg::g_strDossierRelations, "[02CF]"},
      {&gg::g_strDossierRelationItem, "tj"}, {&gg::g_strDossierPact, "tk"},
      {&gg::g_strDossierContact, "tl"}, {&gg::g_strDossierWith, "[02EE]"},
      {&gg::g_strDossierWithEnd, "Q"}, {&gg::g_strDossierAdvances, "[02FB]"},
      {&gg::g_strAttitudeNameEnd, "R"}, {&gg::g_strAttitudeSummary, "[030B]"},
      {&gg::g_strAttitudeHappy, "[0318]"}, {&gg::g_strAttitudeContent, "[0321]"},
      {&gg::g_strAttitudeUnhappy, "[032D]"}, {&gg::g_strAttitudeEnd, "S"},
      {&gg::g_strStatusSize, "T"}, {&gg::g_strStatusFood, "tm"},
      {&gg::g_strStatusShields, "tn"}, {&gg::g_strStatusTrade, "U"},
      {&gg::g_strStatusUnitStock, "to"}, {&gg::g_strStatusUnitOf, "V"},
      {&gg::g_strStatusUnitEnd, "Y"}, {&gg::g_strStatusImprovementStock, "tp"},
      {&gg::g_strStatusImprovementOf, "Z"}, {&gg::g_strStatusImprovementEnd, "tq"},
      {&gg::g_strWondersTitle, "[3A60]"}, {&gg::g_strWonderAncient, "tr"},
      {&gg::g_strWonderInAncient, "ts"}, {&gg::g_strWonderIn, "tt"},
      {&gg::g_strWonderOfThe, "tu"}, {&gg::g_strWonderRowEnd, "#"},
      {&gg::g_strWonderCityGone, "[3A8E]"}, {&gg::g_strNoWondersTitle, "[3A9B]"},
      {&gg::g_strNoWondersText, "[3AB4]"},
  };
  return marks;
}

void GameRules::reports() {
  for (const TextMark& m : report_marks()) claim_text(*m.global, m.mark);
}

std::vector<uint8_t> GameRules::fame_file(const std::vector<FameFileEntry>& entries) {
  std::vector<uint8_t> bytes(fame_entry::kBytes * fame_entry::kEntries, 0);
  const auto put16 = [&](uint32_t at, int32_t v) {
    bytes[at] = static_cast<uint8_t>(v & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
  };
  for (uint32_t slot = 0; slot < fame_entry::kEntries; ++slot) {
    const uint32_t at = slot * fame_entry::kBytes;
    if (slot >= entries.size()) {
      put16(at + fame_entry::kScore, -1);
      continue;
    }
    const FameFileEntry& e = entries[slot];
    put16(at + fame_entry::kScore, e.score);
    put16(at + fame_entry::kDifficulty, e.level);
    put16(at + fame_entry::kYear, e.year);
    put16(at + fame_entry::kPopulation, e.population);
    for (const auto& [field, name] : {std::pair{fame_entry::kLeader, &e.leader}, std::pair{fame_entry::kNation, &e.nation}})
      std::memcpy(&bytes[at + field], name->data(), std::min<size_t>(name->size(), fame_entry::kNameBytes - 1));
  }
  return bytes;
}

const std::vector<GameRules::TextMark>& GameRules::world_report_marks() {
  static const std::vector<TextMark> marks = {
      {&gg::g_hallOfFameLoadFileName, kFameFileName}, {&gg::g_hallOfFameSaveFileName, kFameFileName},
      {&gg::g_strFameEmptyRow, "[1502]"}, {&gg::g_strFameRankSep, ":"},
      {&gg::g_strFameLeaderSep, ","}, {&gg::g_strFameTitleSep, "[150F]"},
      {&gg::g_strFameYearLead, "@"}, {&gg::g_strFameYearNegative, "BT"},
      {&gg::g_strFameYearPositive, "AT"}, {&gg::g_strFamePopulation, "[1527]"},
      {&gg::g_strFameScore, "[1534]"}, {&gg::g_strFameLevel0, "[153E]"},
      {&gg::g_strFameLevel1, "[154A]"}, {&gg::g_strFameLevel2, "[1555]"},
      {&gg::g_strFameLevel3, "[155F]"}, {&gg::g_strFameLevel4, "[1567]"},
      {&gg::g_strFameRating, "[1572]"}, {&gg::g_strFameRatingEnd, "!"},
      {&gg::g_strRatingHeadingEnd, "[158B]"}, {&gg::g_strRatingRankEnd, "!"},
      {&gg::g_strTopFiveTitle, "[159C]"}, {&gg::g_strTopFiveRankSep, ":"},
      {&gg::g_strTopFiveOfThe, ","}, {&gg::g_strTopFiveRowEnd, "."},
      {&gg::g_strPowerYearNegative, "BT"}, {&gg::g_strPowerYearPositive, "AT"},
      {&gg::g_strPowerGraphTitle, "[3A48]"}, {&gg::g_strHistorianHeadEnd, "[3B54]"},
      {&gg::g_strHistorianCategoryLead, "<"}, {&gg::g_strHistorianCategoryEnd, "[3B77]"},
      {&gg::g_strHistorianRankSep, "[3B94]"}, {&gg::g_strHistorianRankMiddle, "[3B9B]"},
      {&gg::g_strHistorianRowEnd, "."}, {&gg::g_strDemoTitleTail, "[3BB3]"},
      {&gg::g_strDemoApprovalLabel, "[3BC1]"}, {&gg::g_szDemoApprovalUnit, "%"},
      {&gg::g_szDemoApprovalBestUnit, "%"}, {&gg::g_strDemoPopulationLabel, "[3BD6]"},
      {&gg::g_strDemoPopulationBestUnit, "ppl"}, {&gg::g_strDemoWealthLabel, "Wlth"},
      {&gg::g_strDemoWealthUnit, "[3BEC]"}, {&gg::g_strDemoWealthBestUnit, "gp"},
      {&gg::g_strDemoShieldsLabel, "[3BFA]"}, {&gg::g_strDemoShieldsUnit, "[3C06]"},
      {&gg::g_strDemoShieldsBestUnit, "[3C0D]"}, {&gg::g_strDemoLandLabel, "[3C14]"},
      {&gg::g_strDemoLandUnit, "[3C1F]"}, {&gg::g_strDemoLandBestUnit, "sq"},
      {&gg::g_strDemoLiteracyLabel, "[3C32]"}, {&gg::g_szDemoLiteracyUnit, "%"},
      {&gg::g_szDemoLiteracyBestUnit, "%"}, {&gg::g_strDemoDiseaseLabel, "[3C40]"},
      {&gg::g_strDemoDiseaseUnit, "%"}, {&gg::g_szDemoDiseaseBestUnit, "%"},
      {&gg::g_strDemoPollutionLabel, "[3C4D]"}, {&gg::g_strDemoPollutionUnit, "[3C58]"},
      {&gg::g_strDemoPollutionBestUnit, "[3C64]"}, {&gg::g_strDemoLifeLabel, "[3C6B]"},
      {&gg::g_strDemoLifeUnit, "[3C7C]"}, {&gg::g_strDemoLifeBestUnit, "yrs"},
      {&gg::g_strDemoFamilyLabel, "[3C88]"}, {&gg::g_strDemoFamilyPoint, "."},
      {&gg::g_strDemoFamilyUnit, "[3C97]"}, {&gg::g_szDemoFamilyBestUnit, ""},
      {&gg::g_strDemoMilitaryLabel, "[3CA2]"}, {&gg::g_strDemoMilitaryUnit, "[3CB4]"},
      {&gg::g_strDemoMilitaryBestUnit, "men"}, {&gg::g_strDemoIncomeLabel, "[3CC0]"},
      {&gg::g_strDemoIncomeUnit, "[3CCF]"}, {&gg::g_szDemoIncomeBestUnit, "$"},
      {&gg::g_strDemoProductivityLabel, "[3CDE]"}, {&gg::g_szDemoProductivityBestUnit, ""},
      {&gg::g_strDemoRank1, "st"}, {&gg::g_strDemoRank2, "nd"},
      {&gg::g_strDemoRank3, "rd"}, {&gg::g_strDemoRankOther, "th"},
      {&gg::g_szDemoBestOpen, "("}, {&gg::g_strDemoBestMiddle, ": "},
      {&gg::g_strDemoBestClose, ")"},
  };
  return marks;
}

void GameRules::world_reports() {
  for (const TextMark& m : world_report_marks()) claim_text(*m.global, m.mark);
  claim(gg::g_fameRankNames);
  for (uint32_t i = 0; i < gg::g_fameRankNames.count; ++i) put_text(gg::g_fameRankNames, i, fame_rank_title(19 - i));
  claim(gg::g_fameHeadingTexts);
  for (uint32_t i = 0; i < gg::g_fameHeadingTexts.count; ++i) put_text(gg::g_fameHeadingTexts, i, fame_heading(i));
  // The names the historian's pointers reach lie after the wonders' texts, in bytes no global names.
  DgroupBuilder& data = segment(gg::g_historianNames.segment);
  uint32_t at = gg::g_strNoWondersText.offset + gg::g_strNoWondersText.bytes();
  const auto names = [&](const GameGlobal& pointers, std::string (*name)(uint32_t)) {
    claim(pointers);
    for (uint32_t i = 0; i < pointers.count; ++i) {
      const std::string text = name(i);
      const auto bytes = static_cast<uint32_t>(text.size() + 1);
      for (const gg::Row& r : gg::kRows)
        if (r.global.segment == data.selector() && r.global.offset < at + bytes && at < r.global.offset + r.global.bytes())
          ADD_FAILURE() << pointers.name << " " << i << " would lie in " << r.global.name;
      data.region(("name behind " + std::string(pointers.name) + " " + std::to_string(i)).c_str(), at, bytes);
      data.put_string(at, text);
      put(pointers, i, vm_far(data.selector(), at));
      at += bytes;
    }
  };
  names(gg::g_historianNames, historian_name);
  names(gg::g_historyRankAdjectives, rank_adjective);
  names(gg::g_historyCategoryNames, category_name);
}

void GameRules::lexicon() {
  claim_text(gg::g_strLexoNoMemory, kLexoNoMemory);
  for (const TextMark& m : lexicon_marks()) claim_text(*m.global, m.mark);
  claim(gg::g_lexoTerrainPicOrder);
  for (uint32_t i = 0; i < kLexoTerrainPicOrder.size(); ++i)
    put(gg::g_lexoTerrainPicOrder, i, static_cast<uint8_t>(kLexoTerrainPicOrder[i]));
  claim(gg::g_lexoColors);
  for (uint32_t i = 0; i < 3; ++i)
    put(gg::g_lexoColors, i,
        static_cast<uint32_t>(kLexoColors[4 * i]) | kLexoColors[4 * i + 1] << 8 | kLexoColors[4 * i + 2] << 16 |
            static_cast<uint32_t>(kLexoColors[4 * i + 3]) << 24);
  uint32_t bits = 0;
  std::memcpy(&bits, &kLexoGapLineFactor, sizeof bits);
  claim(gg::g_lexoGapLineFactor);
  put(gg::g_lexoGapLineFactor, 0, bits);
}

void GameRules::leaders() {
  claim(gg::g_attendantSlotX);
  for (uint32_t i = 0; i < kAttendantSlotX.size(); ++i) put(gg::g_attendantSlotX, i, static_cast<uint16_t>(kAttendantSlotX[i]));
  claim(gg::g_tribeLeaderFontIds);
  for (uint32_t p = 0; p < 16; ++p) put(gg::g_tribeLeaderFontIds, p, 1 + p % 2);
  claim(gg::g_leaderAnimScript);
  claim(gg::g_leaderUpperFaceFrames);
  claim(gg::g_leaderLowerFaceFrames);
  for (uint32_t i = 0; i < kLeaderAnimScript.size(); ++i) {
    put(gg::g_leaderAnimScript, i, kLeaderAnimScript[i]);
    put(gg::g_leaderUpperFaceFrames, i, static_cast<uint8_t>(kLeaderUpperFaces[i]));
    put(gg::g_leaderLowerFaceFrames, i, static_cast<uint8_t>(kLeaderLowerFaces[i]));
  }
  claim_text(gg::g_strAttendantOffsetsType, kAttendantOffsetsType);
  claim_text(gg::g_strFaceOffsetsType, kFaceOffsetsType);
  for (const AudienceKingText& t : kAudienceKingTexts) claim_text(*t.global, t.name);
  claim_text(gg::g_strAudienceAsk, kAudienceAsk);
  claim_text(gg::g_strAudienceAskMid, kAudienceAskMid);
  claim_text(gg::g_strAudienceChoices, kAudienceChoices);
  claim_text(gg::g_strAudienceDossier, kAudienceDossier);
  claim_text(gg::g_strGreetingGrievance, kGreetingGrievance);
  claim_text(gg::g_strGreetingPlain, kGreetingPlain);
  for (const auto& [g, text] : {std::pair{&gg::g_strGreeting0a, "<0:"}, {&gg::g_strGreeting0b, "/"}, {&gg::g_strGreeting0c, ">"},
                                {&gg::g_strGreeting1a, "<1:"}, {&gg::g_strGreeting1b, ">"}, {&gg::g_strGreeting2a, "<2:"},
                                {&gg::g_strGreeting2b, "/"}, {&gg::g_strGreeting2c, ">"}, {&gg::g_strGreeting3a, "<3:"},
                                {&gg::g_strGreeting3b, ">"}, {&gg::g_strGreetingNation, "<of "}, {&gg::g_strGreetingNationEnd, ">"},
                                {&gg::g_strGreetingNuclear, "<nuclear>"}})
    claim_text(*g, text);
  claim_text(gg::g_strTreatyText, kTreatyText);
}

const std::vector<GameRules::ShipSlot>& GameRules::spaceship_layout() {
  static const std::vector<ShipSlot> layout = [] {
    std::vector<ShipSlot> v;
    const auto at = [&v](int x, int y, int k) {
      v.push_back({static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(k)});
    };
    for (int x = 1; x <= 13; ++x) at(x, 5, static_cast<int>(v.size()) % 3);  // 0-12
    for (const int x : {1, 3, 5}) at(x, 4, 3);                               // 13-15
    for (const int x : {7, 8, 9}) at(x, 4, 4);                               // 16-18
    const int modules[6][2] = {{1, 8}, {3, 6}, {5, 7}, {7, 6}, {9, 7}, {11, 8}};
    for (const auto& m : modules) at(m[0], 6, m[1]);  // 19-24
    at(10, 4, 4);                                      // 25-27
    at(11, 4, 3);
    at(13, 4, 4);
    for (const int y : {5, 4, 6, 3, 7}) at(14, y, static_cast<int>(v.size()) % 3);  // 28-32
    for (int x = 1; x <= 8; ++x) at(x, 9, static_cast<int>(v.size()) % 3);         // 33-40
    const int components[4][2] = {{1, 3}, {3, 4}, {4, 3}, {6, 4}};
    for (const auto& c : components) at(c[0], 8, c[1]);  // 41-44
    const int back_modules[4][2] = {{1, 6}, {3, 7}, {5, 8}, {7, 6}};
    for (const auto& m : back_modules) at(m[0], 10, m[1]);  // 45-48
    return v;
  }();
  return layout;
}

void GameRules::spaceships() {
  claim(gg::g_spaceshipLayout);
  const auto& layout = spaceship_layout();
  for (uint32_t i = 0; i < layout.size(); ++i) {
    put_field(gg::g_spaceshipLayout, i, 0, 1, layout[i].x);
    put_field(gg::g_spaceshipLayout, i, 1, 1, layout[i].y);
    put_field(gg::g_spaceshipLayout, i, 2, 1, layout[i].subkind);
  }
  for (uint32_t f = 0; f < 3; ++f) put_field(gg::g_spaceshipLayout, static_cast<uint32_t>(layout.size()), f, 1, 255);
  claim(gg::g_spaceshipPartSprites);
  for (uint32_t k = 0; k < kSpaceshipParts.size(); ++k)
    for (uint32_t w = 0; w < 5; ++w) put(gg::g_spaceshipPartSprites, 5 * k + w, static_cast<uint16_t>(kSpaceshipParts[k][w]));
  for (const auto& [g, text] :
       {std::pair{&gg::g_strSpaceshipTitleMiddle, kSpaceshipTitleMiddle}, {&gg::g_strSpaceshipPanelHead, "[1322]"},
        {&gg::g_strSpaceshipHabitationTail, " hab"}, {&gg::g_strSpaceshipLifeHead, "life:"}, {&gg::g_strSpaceshipLifeTail, "%"},
        {&gg::g_strSpaceshipEnergyHead, "power:"}, {&gg::g_strSpaceshipEnergyTail, "%"}, {&gg::g_strSpaceshipMassHead, "mass"},
        {&gg::g_strSpaceshipMassPoint, "."}, {&gg::g_strSpaceshipMassTail, " t"}, {&gg::g_strSpaceshipFuelHead, "fuel:"},
        {&gg::g_strSpaceshipFuelTail, "%"}, {&gg::g_strSpaceshipFlightHead, "flight"}, {&gg::g_strSpaceshipFlightPoint, "."},
        {&gg::g_strSpaceshipFlightTail, " yrs"}, {&gg::g_strSpaceshipSuccessHead, "success"},
        {&gg::g_strSpaceshipSuccessPre, "p="}, {&gg::g_strSpaceshipSuccessTail, "%"}, {&gg::g_strSpaceshipArrived, "ARRIVED"},
        {&gg::g_strSpaceshipArriving, "ARRIVING"}, {&gg::g_strSpaceshipButtonClass, "BUTTON"},
        {&gg::g_strSpaceshipButtonCaption, "Launch"}, {&gg::g_strSpaceshipLaunchAsk, "[13B6]"},
        {&gg::g_strSpaceshipLaunchAskTail, kSpaceshipLaunchAskTail}, {&gg::g_strSpaceshipPartPlaced, "[1403]"},
        {&gg::g_strSpaceshipComponentMenu, kSpaceshipComponentMenu}, {&gg::g_strSpaceshipModuleMenu, kSpaceshipModuleMenu},
        {&gg::g_strSpaceshipNoSlotHead, "[1456]"}, {&gg::g_strSpaceshipNoSlotTail, "[1462]"},
        {&gg::g_strSpaceshipViewMenu, "[146D]"}, {&gg::g_strSpaceshipViewItem, "_"}, {&gg::g_strSpaceshipLaunched, "[147D]"},
        {&gg::g_strSpaceshipArrivalHead, "[1492]"}, {&gg::g_strSpaceshipArrivalTail, "!!"}})
    claim_text(*g, text);
}
