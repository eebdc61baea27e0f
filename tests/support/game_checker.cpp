// The computer game's checker: the world's invariants read through the globals table, the items of
// the saved-game image, and what a game has seen.
#include "support/game_checker.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "game/game_globals.h"
#include "game/world/world_saved_game.h"
#include "machine/vm_memory.h"

namespace {

constexpr int16_t kTreasuryCap = 30000;
constexpr uint8_t kOccupied = 0x08, kCityBit = 0x01;

uint8_t screen_byte(uint32_t x, uint32_t y) {
  return vm_read8(vm_huge_add(gg_read32(gg::g_lpScreenBuffer), y * 320 + x));
}
uint8_t units_byte(uint16_t x, uint16_t y) { return screen_byte(x + 160u, y); }
uint16_t improvements(uint16_t x, uint16_t y) {
  return static_cast<uint16_t>((screen_byte(x, y + 100u) & 0x0F) + 16u * (screen_byte(x, y + 150u) & 0x0F));
}

std::vector<std::pair<FarPtr, uint32_t>> image_runs(const SaveRow& row) {
  const GameGlobal& g = *row.global;
  const uint32_t n = row.count != 0                    ? row.count
                     : row.item == SaveItem::kWords ? g.bytes() / 2
                     : row.item == SaveItem::kBytes ? g.bytes()
                                                    : g.count;
  std::vector<std::pair<FarPtr, uint32_t>> runs;
  switch (row.item) {
    case SaveItem::kWords: runs.push_back({g.base(), 2 * n}); break;
    case SaveItem::kBytes: runs.push_back({g.base(), n}); break;
    case SaveItem::kTexts:
      for (uint32_t k = 0; k < n; ++k) runs.push_back({vm_far_add(g.base(), k * g.element_bytes), row.width_versioned});
      break;
    case SaveItem::kUnitTypes:
      for (uint32_t k = 0; k < n; ++k) runs.push_back({vm_far_add(g.base(), k * g.element_bytes), 22});
      break;
  }
  return runs;
}

}  // namespace

void GameChecker::count_start(uint16_t n) {
  for (uint16_t t = 0; t < kGgUnitTypes; ++t) {
    int32_t live = 0;
    for (uint16_t s = 0; s < kGgUnitSlots; ++s) live += unit_record(n, s).type() == t;
    uncounted_[n][t] = live - static_cast<int16_t>(gg_read16(gg::g_activeUnits, n * kGgUnitTypes + t));
  }
}

std::string GameChecker::broken_invariant() const {
  char what[160];
  std::map<uint32_t, uint16_t> nation_on;  // square -> the nation whose units stand there
  for (uint16_t n = 0; n < kGgNations; ++n) {
    std::vector<uint16_t> per_type(kGgUnitTypes, 0);
    for (uint16_t s = 0; s < kGgUnitSlots; ++s) {
      const UnitRecord u = unit_record(n, s);
      if (u.type() == kGgFreeSlot) continue;
      const auto fail = [&](const char* why) {
        std::snprintf(what, sizeof what, "unit %u of nation %u (type %u at %u, %u): %s", s, n, u.type(), u.x(), u.y(),
                      why);
        return std::string(what);
      };
      if (u.type() >= kGgUnitTypes) return fail("type out of range");
      ++per_type[u.type()];
      if (u.x() >= kGgMapWidth || u.y() >= kGgMapHeight) return fail("off the map");
      const uint8_t units = units_byte(u.x(), u.y());
      if ((units & kOccupied) == 0 || (units & 7u) != n) return fail("its square does not hold its nation's units");
      const uint32_t square = u.x() * kGgMapHeight + u.y();
      const auto [it, fresh] = nation_on.emplace(square, n);
      if (!fresh && it->second != n) return fail("a square holds units of two nations");
      // The stack ring through the unit comes back to it, through live units on its square.
      uint16_t at = s;
      for (uint32_t k = 0;; ++k) {
        const uint8_t next = unit_record(n, at).next_in_stack();
        if (next == kGgFreeSlot) {
          if (at != s) return fail("its stack ends before coming back");
          break;
        }
        if (next >= kGgUnitSlots || k == kGgUnitSlots) return fail("its stack leaves the table");
        const UnitRecord v = unit_record(n, next);
        if (v.type() == kGgFreeSlot || v.x() != u.x() || v.y() != u.y()) return fail("its stack holds a stranger");
        at = next;
        if (at == s) break;
      }
    }
    for (uint16_t t = 0; t < kGgUnitTypes; ++t) {
      const int32_t counted = static_cast<int16_t>(gg_read16(gg::g_activeUnits, n * kGgUnitTypes + t));
      if (per_type[t] - counted != uncounted_[n][t]) {
        std::snprintf(what, sizeof what, "nation %u counts %d units of type %u, the table holds %u (%d uncounted)", n,
                      counted, t, per_type[t], uncounted_[n][t]);
        return what;
      }
    }
    const int16_t treasury = static_cast<int16_t>(gg_read16(gg::g_treasury, n));
    if (treasury < 0 || treasury > kTreasuryCap) {
      std::snprintf(what, sizeof what, "nation %u holds %d gold", n, treasury);
      return what;
    }
  }
  for (uint16_t c = 0; c < gg::g_cities.count; ++c) {
    const CityRecord city = city_record(c);
    if (city.is_free()) continue;
    std::snprintf(what, sizeof what, "city %u (owner %u, size %u at %u, %u)", c, city.owner(), city.size(), city.x(),
                  city.y());
    if (city.owner() >= kGgNations || city.size() == 0 || city.size() > 99 || city.x() >= kGgMapWidth ||
        city.y() >= kGgMapHeight)
      return std::string(what) + ": out of range";
    if ((improvements(city.x(), city.y()) & kCityBit) == 0) return std::string(what) + ": its square is no city";
  }
  return "";
}

std::vector<GameImageItem> game_image_items() {
  std::vector<GameImageItem> items;
  const SaveLayout layout = world_saved_game_layout();
  for (uint32_t r = 0; r < layout.count; ++r) {
    GameImageItem item{layout.rows[r].global->name, {}};
    for (const auto& [at, length] : image_runs(layout.rows[r]))
      for (uint32_t i = 0; i < length; ++i) item.bytes.push_back(vm_read8(vm_far_add(at, i)));
    // Loading clears the launched bit: an item that loading sets.
    if (layout.rows[r].global == &gg::g_spaceshipFlags) item.bytes[0] &= 0xFE;
    items.push_back(std::move(item));
  }
  const uint16_t turn = gg_word(gg::g_gameTurn);
  items.push_back(GameImageItem{"g_gameTurn", {static_cast<uint8_t>(turn), static_cast<uint8_t>(turn >> 8)}});
  GameImageItem map{"the map layers", std::vector<uint8_t>(kSaveMapBytes)};
  for (uint32_t i = 0; i < kSaveMapBytes; ++i) map.bytes[i] = vm_read8(vm_huge_add(gg_read32(gg::g_lpScreenBuffer), i));
  items.push_back(std::move(map));
  return items;
}

std::vector<GameImageDifference> game_image_differences(const std::vector<GameImageItem>& expected,
                                                        const std::vector<GameImageItem>& actual) {
  std::vector<GameImageDifference> out;
  for (size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
    if (i >= expected.size() || i >= actual.size()) {
      out.push_back({i < expected.size() ? expected[i].name : actual[i].name, 0});
      continue;
    }
    const std::vector<uint8_t>& a = expected[i].bytes;
    const std::vector<uint8_t>& b = actual[i].bytes;
    const auto [at, _] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (a.size() != b.size() || at != a.end()) out.push_back({expected[i].name, static_cast<uint32_t>(at - a.begin())});
  }
  return out;
}

void game_scramble_image_items() {
  const SaveLayout layout = world_saved_game_layout();
  for (uint32_t r = 0; r < layout.count; ++r)
    for (const auto& [at, length] : image_runs(layout.rows[r]))
      for (uint32_t i = 0; i < length; ++i) vm_write8(vm_far_add(at, i), static_cast<uint8_t>(0xA5 ^ i));
  gg_set_word(gg::g_gameTurn, 0x5A5A);
  for (uint32_t i = 0; i < kSaveMapBytes; ++i)
    vm_write8(vm_huge_add(gg_read32(gg::g_lpScreenBuffer), i), static_cast<uint8_t>(0x5A ^ i));
}

void game_look(GameSeen& seen) {
  uint32_t cities = 0, units = 0;
  for (uint32_t c = 0; c < gg::g_cities.count; ++c) cities += city_record(c).is_free() ? 0 : 1;
  for (uint16_t n = 0; n < kGgNations; ++n)
    for (uint16_t s = 0; s < kGgUnitSlots; ++s) units += unit_record(n, s).type() != kGgFreeSlot ? 1 : 0;
  seen.most_cities = std::max(seen.most_cities, cities);
  seen.most_units = std::max(seen.most_units, units);
  for (uint32_t a = 1; a < kGgNations; ++a)
    for (uint32_t b = a + 1; b < kGgNations; ++b)
      if ((gg_read16(gg::g_diplomacyStatus, a * kGgNations + b) & 3u) == 1u) seen.wars.insert(a * 8 + b);
}
