// The live snapshot reads squares, units, cities and names at the moment they are asked for; the
// copy snapshot reads everything from the one WorldCopy, so pictures drawn between the game's
// steps all see one world.
#include "zoom/world/zoom_world.h"

#include <chrono>
#include <cstring>
#include <ctime>

#include "game/game_globals.h"
#include "present/core_read.h"
#include "zoom/zoom_state.h"

namespace {

ZoomWorldRoom& world_room() { return zoom_state().world; }

}  // namespace

void zoom_world_count_bad_read() { ++zoom_world_stats().bad_read; }

namespace {

constexpr FarPtr kScreenBufferPtr = gg::g_lpScreenBuffer.base();
constexpr FarPtr kSeenFrom = gg::g_tileVisibility.base() - 1;  // the byte before the visibility table
constexpr FarPtr kUnits = gg::g_units.base();
constexpr FarPtr kCities = gg::g_cities.base();
constexpr FarPtr kCityNames = gg::g_cityNames.base();
constexpr FarPtr kTerrainByColour = gg::g_terrainByMapColor.base();  // and the words after it
constexpr FarPtr kDirDx = gg::g_dirDX.base();
constexpr FarPtr kDirDy = gg::g_dirDY.base();
constexpr FarPtr kUnitTypes = gg::g_unitTypes.base();
constexpr FarPtr kTerrainTypes = gg::g_terrainTypes.base();
constexpr FarPtr kWords[5] = {gg::g_humanPlayer.base(), gg::g_revealAll.base(), gg::g_mapDrawMode.base(),
                              gg::g_mapViewerQorMask.base(), gg::g_randomSeed.base()};
constexpr FarPtr kCityMapMode = gg::g_cityScreenMapMode.base();


const uint8_t world_zero_record[28]{};

bool world_unsigned_below(int32_t v, int32_t limit) { return static_cast<uint32_t>(v) < static_cast<uint32_t>(limit); }

// Words of a table read as one block: the unread part converts to zero words. True when whole.
bool world_read_words(FarPtr from, int16_t* out, uint32_t n) {
  uint8_t bytes[512] = {};
  const uint32_t got = core_read_block(from, bytes, 2 * n);
  for (uint32_t i = 0; i < n; ++i) out[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  return got == 2 * n;
}
bool world_read_bytes(FarPtr from, void* out, uint32_t n) {
  const uint32_t got = core_read_block(from, out, n);
  if (got < n) std::memset(static_cast<uint8_t*>(out) + got, 0, n - got);
  return got == n;
}

// ---- the copy's routines
const WorldCopy* world_copy_of(const WorldSnapshot* s) { return static_cast<const WorldCopy*>(s->data); }
uint8_t world_copy_map_byte(const WorldSnapshot* s, int32_t x, int32_t y) {
  if (!world_unsigned_below(x, 320) || !world_unsigned_below(y, 200)) return 0;
  return world_copy_of(s)->map[y * 320 + x];
}
uint8_t world_copy_seen_byte(const WorldSnapshot* s, int32_t index) {
  if (index < -1 || index > 4000) {
    zoom_world_count_bad_read();
    return 0;
  }
  return world_copy_of(s)->seen[index + 1];
}
const uint8_t* world_copy_unit(const WorldSnapshot* s, int32_t nation, int32_t slot) {
  if (!world_unsigned_below(nation, 8) || !world_unsigned_below(slot, 128)) {
    zoom_world_count_bad_read();
    return world_zero_record;
  }
  return world_copy_of(s)->units + nation * 1536 + slot * 12;
}
const uint8_t* world_copy_city(const WorldSnapshot* s, int32_t index) {
  if (!world_unsigned_below(index, 128)) {
    zoom_world_count_bad_read();
    return world_zero_record;
  }
  return world_copy_of(s)->cities + index * 28;
}
const char* world_copy_city_name(const WorldSnapshot* s, int32_t index) {
  if (!world_unsigned_below(index, 256)) {
    zoom_world_count_bad_read();
    return "";
  }
  std::memcpy(world_room().copy_name, world_copy_of(s)->city_names + index * 32, 32);
  world_room().copy_name[32] = 0;
  return world_room().copy_name;
}

// ---- the live routines
uint8_t world_live_map_byte(const WorldSnapshot*, int32_t x, int32_t y) {
  if (!world_unsigned_below(x, 320) || !world_unsigned_below(y, 200) || world_room().live.buffer == 0) return 0;
  const uint32_t offset = (vm_off(world_room().live.buffer) + static_cast<uint32_t>(y * 320 + x)) & 0xFFFFu;
  int32_t ok = 1;
  const uint8_t b = core_read8(vm_far(vm_sel(world_room().live.buffer), offset), &ok);
  if (ok == 0) zoom_world_count_bad_read();
  return ok != 0 ? b : 0;
}
uint8_t world_live_seen_byte(const WorldSnapshot*, int32_t index) {
  int32_t ok = 0;
  const uint8_t b = index >= -1 && index <= 4000 ? core_read8(kSeenFrom + static_cast<uint32_t>(index + 1), &ok) : 0;
  if (ok == 0) zoom_world_count_bad_read();
  return ok != 0 ? b : 0;
}
const uint8_t* world_live_record(FarPtr at, uint32_t size) {
  uint8_t* r = world_room().live_records[world_room().live_next_record];
  world_room().live_next_record = (world_room().live_next_record + 1) & 3;
  if (core_read_block(at, r, size) != size) {
    std::memset(r, 0, sizeof world_room().live_records[0]);
    zoom_world_count_bad_read();
  }
  return r;
}
const uint8_t* world_live_unit(const WorldSnapshot*, int32_t nation, int32_t slot) {
  if (!world_unsigned_below(nation, 8) || !world_unsigned_below(slot, 128)) {
    zoom_world_count_bad_read();
    return world_zero_record;
  }
  return world_live_record(kUnits + static_cast<uint32_t>(nation * 1536 + slot * 12), 12);
}
const uint8_t* world_live_city(const WorldSnapshot*, int32_t index) {
  if (!world_unsigned_below(index, 128)) {
    zoom_world_count_bad_read();
    return world_zero_record;
  }
  return world_live_record(kCities + static_cast<uint32_t>(index * 28), 28);
}
const char* world_live_city_name(const WorldSnapshot*, int32_t index) {
  if (!world_unsigned_below(index, 256)) {
    zoom_world_count_bad_read();
    return "";
  }
  char* name = world_room().live_name;
  core_read_string(kCityNames + static_cast<uint32_t>(index * 32), name, sizeof world_room().live_name);
  return world_room().live_name;
}

// Live words: straight from the game's memory when it lies whole in one span, else word by word.
bool world_live_words(FarPtr from, int16_t* out, uint32_t n) {
  if (const uint8_t* p = core_host_span(from, 2 * n)) {
    for (uint32_t i = 0; i < n; ++i) out[i] = static_cast<int16_t>(p[2 * i] | p[2 * i + 1] << 8);
    return true;
  }
  for (uint32_t i = 0; i < n; ++i) {
    int32_t ok = 1;
    out[i] = static_cast<int16_t>(core_read16(from + 2 * i, &ok));
    if (ok == 0) {
      out[i] = 0;
      zoom_world_count_bad_read();
    }
  }
  return true;
}

}  // namespace

uint64_t zoom_clock_wall() {
#if defined(TIME_UTC)
  timespec t{};
  if (timespec_get(&t, TIME_UTC) != TIME_UTC) return 0;
  return static_cast<uint64_t>(t.tv_sec) * 1000000u + static_cast<uint64_t>(t.tv_nsec) / 1000u;
#else
  // The Windows C library of the cross build declares no timespec_get; its system clock is the
  // same UTC count since 1970.
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
  return us > 0 ? static_cast<uint64_t>(us) : 0;
#endif
}

uint64_t zoom_clock_us() { return zoom_clock_source()(); }
uint64_t zoom_clock_since(uint64_t start_us, uint64_t now_us) { return now_us >= start_us ? now_us - start_us : 0; }

const WorldSnapshot* zoom_world_refresh() {
  WorldSnapshot& s = world_room().live_snapshot;
  s = WorldSnapshot{};
  int32_t ok = 1;
  world_room().live.buffer = core_read32(kScreenBufferPtr, &ok);
  bool failed = ok == 0;
  if (failed) world_room().live.buffer = 0;
  world_live_words(kTerrainByColour, world_room().live.terrain_by_colour, 256);
  world_live_words(kDirDx, world_room().live.dir_dx, 9);
  world_live_words(kDirDy, world_room().live.dir_dy, 9);
  // A short read leaves the rest of the table as the previous refresh left it.
  uint8_t types[616];
  const uint32_t got = core_read_block(kUnitTypes, types, sizeof types);
  std::memcpy(world_room().live.unit_types, types, got);
  if (got == sizeof types) {
    uint8_t terrain[192];
    const uint32_t got_terrain = core_read_block(kTerrainTypes, terrain, sizeof terrain);
    std::memcpy(world_room().live.terrain_types, terrain, got_terrain);
    failed = failed || got_terrain != sizeof terrain;
  } else {
    failed = true;
  }
  int16_t* words[5] = {&s.human_player, &s.reveal_all, &s.map_draw_mode, &s.viewer_mask, &s.seed};
  for (int32_t i = 0; i < 5; ++i) {
    ok = 1;
    *words[i] = static_cast<int16_t>(core_read16(kWords[i], &ok));
    failed = failed || ok == 0;
  }
  ok = 1;
  s.city_map_mode = static_cast<int16_t>(core_read16(kCityMapMode, &ok));
  failed = failed || ok == 0;
  if (failed) zoom_world_count_bad_read();
  s.map_byte = world_live_map_byte;
  s.seen_byte = world_live_seen_byte;
  s.unit_record = world_live_unit;
  s.city_record = world_live_city;
  s.city_name = world_live_city_name;
  s.terrain_by_colour = world_room().live.terrain_by_colour;
  s.dir_dx = world_room().live.dir_dx;
  s.dir_dy = world_room().live.dir_dy;
  s.unit_types = world_room().live.unit_types;
  s.terrain_types = world_room().live.terrain_types;
  s.data = &world_room().live;
  return &s;
}

void zoom_world_over(WorldSnapshot* s, const WorldCopy* copy) {
  *s = WorldSnapshot{world_copy_map_byte, world_copy_seen_byte, world_copy_unit, world_copy_city,
                     world_copy_city_name, copy->words[0], copy->words[1], copy->words[2], copy->words[3],
                     copy->words[4], copy->terrain_by_colour, copy->dir_dx, copy->dir_dy, copy->unit_types,
                     copy->terrain_types, copy->generation, 0, copy};
}

const WorldSnapshot* zoom_world() {
  zoom_world_over(&world_room().copy_snapshot, &world_room().copy);
  return &world_room().copy_snapshot;
}

const WorldSnapshot* zoom_world_taken() { return &world_room().taken_snapshot; }

WorldCopy* zoom_world_copy_record() { return &world_room().copy; }
void zoom_world_copy_clear() {
  std::memset(&world_room().copy, 0, sizeof world_room().copy);
  zoom_world_over(&world_room().taken_snapshot, &world_room().copy);
}

void zoom_world_take(int32_t reason) {
  const uint64_t start = zoom_clock_us();
  WorldCopy& c = world_room().copy;
  int32_t ok = 1;
  const FarPtr buffer = core_read32(kScreenBufferPtr, &ok);
  if (ok == 0 || buffer == 0) {
    std::memset(c.map, 0, sizeof c.map);
    zoom_world_count_bad_read();
  } else if (!world_read_bytes(buffer, c.map, sizeof c.map)) {
    zoom_world_count_bad_read();
  }
  // The chain ends at its first short step; the later tables keep the previous copy's contents.
  const bool whole = world_read_bytes(kSeenFrom, c.seen, sizeof c.seen) &&
                     world_read_bytes(kUnits, c.units, sizeof c.units) &&
                     world_read_bytes(kCities, c.cities, sizeof c.cities) &&
                     world_read_bytes(kCityNames, c.city_names, sizeof c.city_names) &&
                     world_read_words(kTerrainByColour, c.terrain_by_colour, 256) &&
                     world_read_words(kDirDx, c.dir_dx, 9) && world_read_words(kDirDy, c.dir_dy, 9) &&
                     world_read_bytes(kUnitTypes, c.unit_types, sizeof c.unit_types) &&
                     world_read_bytes(kTerrainTypes, c.terrain_types, sizeof c.terrain_types);
  if (!whole) zoom_world_count_bad_read();
  bool words_failed = false;
  for (int32_t i = 0; i < 5; ++i) {
    ok = 1;
    c.words[i] = static_cast<int16_t>(core_read16(kWords[i], &ok));
    if (ok == 0) {
      c.words[i] = 0;
      words_failed = true;
    }
  }
  if (words_failed) zoom_world_count_bad_read();
  if (++c.generation == 0) c.generation = 1;
  zoom_world_over(&world_room().taken_snapshot, &c);

  ZoomWorldStats& st = zoom_world_stats();
  ++st.snaps;
  const uint64_t d = zoom_clock_since(start, zoom_clock_us());
  st.snap_us += d;
  if (reason == 4) {
    if (st.turn_sights > st.sight_turn_max) st.sight_turn_max = st.turn_sights;
    if (st.turn_snaps > st.snap_turn_max) st.snap_turn_max = st.turn_snaps;
    if (st.turn_us > st.snap_turn_max_us) st.snap_turn_max_us = st.turn_us;
    ++st.turns;
    st.turn_sights = 0;
    st.turn_snaps = 1;
    st.turn_us = d;
  } else {
    ++st.turn_snaps;
    if (reason == 2) ++st.turn_sights;
    st.turn_us += d;
  }
}

int32_t zoom_world_rows(uint8_t* out) {
  std::memset(out, 0, 4000);
  const FarPtr buffer = world_room().live.buffer;
  if (buffer == 0) return 0;
  int32_t result = 1;
  for (uint32_t y = 0; y < 50; ++y) {
    const uint32_t offset = (vm_off(buffer) + y * 320) & 0xFFFFu;
    uint8_t row[80] = {};
    if (offset + 80 <= 65536) {
      if (core_read_block(vm_far(vm_sel(buffer), offset), row, 80) != 80) {
        zoom_world_count_bad_read();
        for (uint32_t r = y; r < 50; ++r)
          for (uint32_t x = 0; x < 80; ++x) out[x * 50 + r] = 0;
        return 0;
      }
    } else {
      for (uint32_t x = 0; x < 80; ++x) {
        int32_t ok = 1;
        row[x] = core_read8(vm_far(vm_sel(buffer), (offset + x) & 0xFFFFu), &ok);
        if (ok == 0) {
          row[x] = 0;
          zoom_world_count_bad_read();
        }
      }
    }
    for (uint32_t x = 0; x < 80; ++x) out[x * 50 + y] = row[x];
  }
  return result;
}
