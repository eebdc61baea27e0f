// Terrain layer lists of appearance keys, the ocean bodies measured breadth-first over the 8
// neighbours (columns wrap, rows do not), and the per-square tables of keys and terrain codes.
#include "modern/compose/compose_terrain.h"

#include <cstring>

#include "host/host_api.h"
#include "modern/compose/compose_record.h"
#include "modern/pack/pack_routines.h"
#include "zoom/zoom_routines.h"

namespace {

// Kept by compose_snapshot_install and cleared by compose_terrain_free. While it is null,
// compose_snapshot_map_byte reads 0 everywhere.
uint8_t (*snapshot_own_map_byte)(const WorldSnapshot*, int32_t, int32_t);

bool bit(uint32_t key, int32_t n) { return (key >> n & 1u) != 0; }

// The remainder of a negative number is negative in C++, hence the second wrap: -1 gives -1, then
// 79, and 80 gives 0.
int32_t column_of(int32_t x) { return ((x % kComposeMapColumns) + kComposeMapColumns) % kComposeMapColumns; }

}  // namespace

// Bit 30 is tested before bit 28, so a key with both takes the first branch. The caller gives the
// room: nothing here checks the length of out.
int32_t compose_terrain_layers(uint32_t key, int32_t terrain, TerrainLayer* out) {
  int32_t n = 0;
  auto add = [&](int32_t row, int32_t column, int32_t quadrant) { out[n++] = TerrainLayer{row, column, quadrant}; };
  if (bit(key, 30)) {
    const int32_t whole = static_cast<int32_t>(key >> 27 & 7);
    if (whole != 0) {
      add(10, whole, -1);
    } else {
      // Neighbouring quarters' 3-bit fields share their end bits.
      const uint32_t code = key >> 4 & 0x1FF;
      // Each quarter starts two bits after the last, so code 4 gives quarter 0 column 4 and
      // quarter 1 column 1.
      for (int32_t q = 0; q < 4; ++q) add(13, static_cast<int32_t>(code >> (2 * q) & 7), q);
    }
    if (bit(key, 26)) add(10, 7, -1);
    if (bit(key, 25)) add(10, 8, -1);
    if (bit(key, 24)) add(10, 9, -1);
    if (bit(key, 23)) add(10, 10, -1);
  } else if (bit(key, 28)) {
    add(10, 0, -1);
    const int32_t extra = static_cast<int32_t>(key >> 23 & 15);
    // Key 0x1A800000 has bits 28, 27, 25 and 23 set: after cell (10, 0) comes row 12, column 5.
    if (extra != 0) add(11 + (bit(key, 27) ? 1 : 0), extra, -1);
  } else {
    if (terrain >= 0 && terrain <= 9) add(terrain, static_cast<int32_t>(key >> 24 & 15), -1);
    if (bit(key, 23)) add(14, 13, -1);
  }
  // The unsigned cast turns a negative terrain into a huge number, so one comparison rejects both
  // ends. The limit of 11 keeps clear of columns 12 and 13, which have bits of their own.
  if (bit(key, 2) && static_cast<uint32_t>(terrain) <= 11) add(14, terrain, -1);
  if (bit(key, 1)) add(14, 12, -1);
  return n;
}

// Builds the full list for the code less 64, then filters it. Code 69 keeps cell (14, 5) if bit 2
// is set, and code 76 keeps (14, 12) if bit 1 is.
int32_t compose_overlay_layers(uint32_t key, int32_t terrain, TerrainLayer* out) {
  if (terrain < 64) return compose_terrain_layers(key, terrain, out);
  TerrainLayer all[kComposeLayersMax];
  const int32_t count = compose_terrain_layers(key, terrain - 64, all);
  int32_t n = 0;
  for (int32_t i = 0; i < count; ++i)
    if (all[i].row == 14 && all[i].column + 64 == terrain) out[n++] = all[i];
  return n;
}

int32_t compose_record_layers(uint32_t record_id, int32_t* out, int32_t capacity) {
  const PackProvRecord* record = pack_routines.prov_record(record_id);
  if (record == nullptr) return 0;
  TerrainLayer layers[kComposeLayersMax];
  const int32_t count = compose_overlay_layers(record->first_key & 0x7FFFFFFFu, record->second_key, layers);
  int32_t n = 0;
  for (int32_t i = 0; i < count && n < capacity; ++i) {
    // The quadrant is left out, so quarters showing the same column count once: row 13, column 4
    // is 212 whichever quarter it fills.
    const int32_t v = layers[i].row * 16 + layers[i].column;
    bool seen = false;
    for (int32_t j = 0; j < n && !seen; ++j) seen = out[j] == v;
    if (!seen) out[n++] = v;
  }
  return n;
}

// Returns 1 after measuring anew. Fresh state is zeroed, so valid is 0 and the first call measures
// whatever the mask holds.
int32_t compose_world_changed(const uint8_t* mask) {
  ComposeRecord& rec = compose_self();
  if (rec.terrain_water == nullptr)
    rec.terrain_water = static_cast<ComposeWaterState*>(host_calloc(sizeof(ComposeWaterState)));
  ComposeWaterState& w = *rec.terrain_water;
  if (w.valid != 0) {
    bool same = true;
    for (int32_t i = 0; i < kComposeMapSquares && same; ++i) same = (mask[i] != 0 ? 1 : 0) == w.mask[i];
    if (same) return 0;
  }
  for (int32_t i = 0; i < kComposeMapSquares; ++i) w.mask[i] = mask[i] != 0 ? 1 : 0;
  // The fill below writes ocean squares only, so land must be cleared here to read as size 0.
  std::memset(w.sizes, 0, sizeof w.sizes);
  // Squares are marked as they are queued; the marks are the sizes' places, set to the count after.
  uint8_t queued[kComposeMapSquares] = {};
  // The queue restarts at 0 for each body and is never popped from memory, so when the fill ends
  // its first tail entries are exactly that body. Marking on queueing lets a square in once, which
  // bounds the queue by the map's 4,000 squares.
  for (int32_t start = 0; start < kComposeMapSquares; ++start) {
    if (w.mask[start] == 0 || queued[start] != 0) continue;
    int32_t head = 0, tail = 0;
    w.queue[tail++] = static_cast<uint16_t>(start);
    queued[start] = 1;
    while (head < tail) {
      const int32_t at = w.queue[head++];
      const int32_t x = at / kComposeMapRows, y = at % kComposeMapRows;
      for (int32_t dx = -1; dx <= 1; ++dx) {
        for (int32_t dy = -1; dy <= 1; ++dy) {
          const int32_t ny = y + dy;
          // Without the row test, ny = -1 would index the last row of the column before.
          if ((dx == 0 && dy == 0) || ny < 0 || ny >= kComposeMapRows) continue;
          const int32_t n = column_of(x + dx) * kComposeMapRows + ny;
          if (w.mask[n] == 0 || queued[n] != 0) continue;
          queued[n] = 1;
          w.queue[tail++] = static_cast<uint16_t>(n);
        }
      }
    }
    for (int32_t i = 0; i < tail; ++i) w.sizes[w.queue[i]] = static_cast<uint16_t>(tail);
  }
  w.valid = 1;
  return 1;
}

// Gives 0 for land, for rows off the map and before any measurement, while x wraps round.
int32_t compose_water_size(int32_t x, int32_t y) {
  ComposeRecord& rec = compose_self();
  if (rec.terrain_water == nullptr || rec.terrain_water->valid == 0 || y < 0 || y >= kComposeMapRows) return 0;
  return rec.terrain_water->sizes[column_of(x) * kComposeMapRows + y];
}

// A body of 65 squares gets bit 31, one of 64 does not. The plain-water test ignores bit 31, so
// marking a marked key changes nothing.
uint32_t compose_water_mark(uint32_t key, int32_t x, int32_t y) {
  ComposeRecord& rec = compose_self();
  if (!compose_is_plain_water(key) || rec.terrain_water == nullptr || rec.terrain_water->valid == 0) return key;
  return compose_water_size(x, y) >= kComposeOpenSea ? key | 0x80000000u : key;
}

uint32_t compose_water_mark_variant(uint32_t key, int32_t x, int32_t y) {
  if (!compose_is_water_variant(key)) return compose_water_mark(key, x, y);
  // Any of bits 23 to 26 or the low eight leaves the key unmarked. An absent measurement gives
  // size 0 and so ends here too.
  if ((key & 0x078000FFu) != 0 || compose_water_size(x, y) < kComposeOpenSea) return key;
  return key | 0x80000000u;
}

void compose_terrain_free() {
  ComposeRecord& rec = compose_self();
  host_free(rec.terrain_water);
  rec.terrain_water = nullptr;
  host_free(rec.square_keys);
  host_free(rec.square_terrain);
  host_free(rec.square_quarters);
  rec.square_keys = nullptr;
  rec.square_terrain = nullptr;
  rec.square_quarters = nullptr;
  rec.squares_valid = 0;
  snapshot_own_map_byte = nullptr;
}

// A negative x is the signal to invalidate the tables; their memory and contents stay. One stored
// square makes them valid again, so squares_valid does not mean that every square was filled.
void compose_square_set(int32_t x, int32_t y, uint32_t key, int32_t terrain) {
  ComposeRecord& rec = compose_self();
  if (x < 0) {
    rec.squares_valid = 0;
    return;
  }
  if (x >= kComposeMapColumns || y < 0 || y >= kComposeMapRows) return;
  // The three tables are made and freed together, so this one pointer stands for all. The quarters
  // are only allocated here, not filled.
  if (rec.square_keys == nullptr) {
    rec.square_keys = static_cast<uint32_t*>(host_calloc(sizeof(uint32_t) * kComposeMapSquares));
    rec.square_terrain = static_cast<uint8_t*>(host_calloc(kComposeMapSquares));
    rec.square_quarters = static_cast<uint8_t*>(host_calloc(uint64_t{1024} * kComposeMapSquares));
  }
  const int32_t at = x * kComposeMapRows + y;
  rec.square_keys[at] = key;
  rec.square_terrain[at] = static_cast<uint8_t>(terrain);
  rec.squares_valid = 1;
}

uint8_t compose_snapshot_map_byte(const WorldSnapshot* s, int32_t x, int32_t y) {
  if (x >= 80 && x < 160 && y >= 100 && y < 200) return 0;
  return snapshot_own_map_byte != nullptr ? snapshot_own_map_byte(s, x, y) : 0;
}

void compose_snapshot_install(WorldSnapshot* copy) {
  // Installing twice on one copy must not keep the wrapper as its own source, or
  // compose_snapshot_map_byte would call itself without end.
  if (copy->map_byte != compose_snapshot_map_byte) snapshot_own_map_byte = copy->map_byte;
  copy->map_byte = compose_snapshot_map_byte;
}
