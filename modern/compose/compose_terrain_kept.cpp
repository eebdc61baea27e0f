// A sample is known by what it was made from: the slot's cell pictures (the two frames and the weight
// between them, valid while the cell composer's generation stands), the animated-cell record its still
// test read (the key, code and step under the change tables' generation), the footprint, and the exact
// point. The pictures with the footprint get a number of the thread's own, never given twice, so an
// entry holds that number and the point alone.
#include "modern/compose/compose_terrain_kept.h"

#include <algorithm>
#include <bit>
#include <memory>

#include "modern/compose/compose_thread.h"

namespace {

struct TerrainKeptPictures {
  const void* pack;
  uint32_t composer_generation;
  int32_t change_generation;
  uint64_t record_serial;
  const uint32_t* frames[2];
  int32_t size, weight, has_cells;
  uint32_t key;
  int32_t code, step;
  uint64_t step_x, step_y;
  bool operator==(const TerrainKeptPictures&) const = default;
};

struct TerrainKeptNumbered {
  TerrainKeptPictures pictures;
  uint64_t id;  // 0: none
};

struct TerrainKeptEntry {
  uint64_t id;  // 0: empty
  uint64_t x, y;
  uint32_t colour;
  int32_t still;
};

constexpr int32_t kTerrainKeptPictures = 64;
// A point is asked again by the next square of its terrain along the row and then only a square's
// height of rows later: the entries hold a square's points for two terrains at x2 (8,192 lost a
// twelfth of them by then, to be sampled again), most of them at x4, in a megabyte a thread.
constexpr int32_t kTerrainKeptEntries = 32768;

struct TerrainKeptThread {
  TerrainKeptNumbered last{};
  TerrainKeptNumbered numbered[kTerrainKeptPictures]{};
  uint64_t next_id = 0;
  TerrainKeptEntry entries[kTerrainKeptEntries]{};
};
// On the heap: the thread-locals of a pool thread stay small.
thread_local std::unique_ptr<TerrainKeptThread> terrain_kept_thread;

TerrainKeptThread& terrain_kept_own() {
  if (terrain_kept_thread == nullptr) terrain_kept_thread = std::make_unique<TerrainKeptThread>();
  return *terrain_kept_thread;
}

uint64_t terrain_kept_mix(uint64_t h, uint64_t v) { return (h ^ v) * 0x9E3779B97F4A7C15ull; }

uint64_t terrain_kept_id(TerrainKeptThread& t, const TerrainKeptPictures& p) {
  if (t.last.id != 0 && t.last.pictures == p) return t.last.id;
  uint64_t h = terrain_kept_mix(reinterpret_cast<uintptr_t>(p.frames[0]), reinterpret_cast<uintptr_t>(p.frames[1]));
  h = terrain_kept_mix(h, uint64_t{p.key} << 32 ^ static_cast<uint32_t>(p.code) << 8 ^ static_cast<uint32_t>(p.step));
  h = terrain_kept_mix(h, p.step_x ^ p.step_y << 1);
  TerrainKeptNumbered& n = t.numbered[(h >> 40) & (kTerrainKeptPictures - 1)];
  if (n.id == 0 || !(n.pictures == p)) n = TerrainKeptNumbered{p, ++t.next_id};
  t.last = n;
  return n.id;
}

}  // namespace

uint64_t compose_terrain_kept_number(const ComposeTerrainSlot& s, int32_t refilled, double step_x, double step_y) {
  TerrainKeptThread& t = terrain_kept_own();
  const uint64_t bsx = std::bit_cast<uint64_t>(step_x), bsy = std::bit_cast<uint64_t>(step_y);
  // A slot not refilled since the thread's last sample holds the pictures that sample named.
  if (refilled == 0 && t.last.id != 0 && t.last.pictures.step_x == bsx && t.last.pictures.step_y == bsy)
    return t.last.id;
  const TerrainKeptPictures p{s.pack,          s.composer_generation,       s.change_generation,
                              s.record_serial, {s.frames[0], s.frames[1]}, s.size,
                              s.weight,        s.has_cells,                 s.key,
                              s.code,          s.step,                      bsx,
                              bsy};
  return terrain_kept_id(t, p);
}

int32_t compose_terrain_kept(const ComposeTerrainSlot& s, int32_t refilled, double x, double y, double step_x,
                             double step_y, uint32_t* colour, int32_t* still, ComposeTerrainKeptPlace* place) {
  TerrainKeptThread& t = terrain_kept_own();
  const uint64_t id = compose_terrain_kept_number(s, refilled, step_x, step_y);
  const uint64_t bx = std::bit_cast<uint64_t>(x), by = std::bit_cast<uint64_t>(y);
  // The points of one row of a square lie side by side, as the destination pixels ask for them.
  const uint64_t along = x >= 0 && x < 64 ? static_cast<uint64_t>(x * 4) : 0;
  const uint64_t h = (terrain_kept_mix(id, by) >> 40) + along;
  TerrainKeptEntry& e = t.entries[h & (kTerrainKeptEntries - 1)];
  if (e.id == id && e.x == bx && e.y == by) {
    *colour = e.colour;
    *still = e.still;
    return 1;
  }
  *place = ComposeTerrainKeptPlace{&e, id, bx, by};
  return 0;
}

void compose_terrain_keep(const ComposeTerrainKeptPlace& place, uint32_t colour, int32_t still) {
  *static_cast<TerrainKeptEntry*>(place.entry) = TerrainKeptEntry{place.id, place.x, place.y, colour, still};
}

namespace {

// Squares of a handful of terrains meet along a row, and a square's pictures come back a square's
// height of rows later: a picture each for the 16 last numbered.
constexpr int32_t kTerrainPictures = 16;
// Stamps are counted in 31 bits; past this the places are cleared and counted again.
constexpr uint32_t kTerrainPictureStampLimit = 1u << 30;

struct TerrainPictureStore {
  ComposeTerrainPicture picture{};
  std::unique_ptr<ComposeTerrainPictureRow[]> rows;
  std::unique_ptr<ComposeTerrainPicturePlace[]> places;
  int64_t capacity_rows = 0, capacity_places = 0;
};

struct TerrainPictureThread {
  TerrainPictureStore stores[kTerrainPictures];
};
thread_local std::unique_ptr<TerrainPictureThread> terrain_picture_thread;

}  // namespace

ComposeTerrainPicture* compose_terrain_picture(const ComposeTerrainSlot& slot, int32_t refilled, double step_x,
                                               double step_y, int32_t phases_x, int32_t phases_y) {
  if (terrain_picture_thread == nullptr) terrain_picture_thread = std::make_unique<TerrainPictureThread>();
  const uint64_t id = compose_terrain_kept_number(slot, refilled, step_x, step_y);
  TerrainPictureStore& store = terrain_picture_thread->stores[id & (kTerrainPictures - 1)];
  ComposeTerrainPicture& p = store.picture;
  const int32_t columns = 32 * phases_x, rows = 32 * phases_y;
  if (p.id == id && p.columns == columns && p.rows == rows) return &p;
  const int64_t places = int64_t{columns} * rows;
  if (store.capacity_rows < rows || store.capacity_places < places || p.stamp >= kTerrainPictureStampLimit) {
    if (store.capacity_rows < rows) {
      store.rows = std::make_unique<ComposeTerrainPictureRow[]>(static_cast<size_t>(rows));
      store.capacity_rows = rows;
    }
    if (store.capacity_places < places) {
      store.places = std::make_unique<ComposeTerrainPicturePlace[]>(static_cast<size_t>(places));
      store.capacity_places = places;
    }
    std::fill_n(store.rows.get(), store.capacity_rows, ComposeTerrainPictureRow{});
    std::fill_n(store.places.get(), store.capacity_places, ComposeTerrainPicturePlace{});
    p.stamp = 0;
  }
  p.id = id;
  p.columns = columns;
  p.rows = rows;
  p.since = p.stamp + 1;
  p.row_marks = store.rows.get();
  p.places = store.places.get();
  return &p;
}

ComposeTerrainPictureRow* compose_terrain_picture_row(ComposeTerrainPicture* picture, int32_t row, double y) {
  if (picture->stamp >= kTerrainPictureStampLimit) {
    std::fill_n(picture->row_marks, picture->rows, ComposeTerrainPictureRow{});
    std::fill_n(picture->places, int64_t{picture->columns} * picture->rows, ComposeTerrainPicturePlace{});
    picture->stamp = 0;
    picture->since = 1;
  }
  ComposeTerrainPictureRow& r = picture->row_marks[row];
  const uint64_t by = std::bit_cast<uint64_t>(y);
  if (r.stamp < picture->since || r.y != by) r = ComposeTerrainPictureRow{by, ++picture->stamp};
  return &r;
}
