#include "modern/compose/compose_zoom_squares.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "host/host_pool.h"
#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_covers.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_ring.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_tag.h"
#include "modern/compose/compose_terrain.h"
#include "modern/compose/compose_zoom_entries.h"
#include "modern/pack/pack_routines.h"

namespace {

thread_local SquarePlacementList zsq_list{};

int32_t zsq_generation(const SquareRecord* r) {
  return std::atomic_ref<int32_t>(const_cast<int32_t&>(r->generation)).load(std::memory_order_acquire);
}
int64_t zsq_column(const SquareRecord* r) {
  return std::atomic_ref<int64_t>(const_cast<int64_t&>(r->column)).load(std::memory_order_relaxed);
}

// The slot is stale while it is written, and the generation that makes it valid comes last.
void zsq_store(SquareRecord* slot, const SquareRecord& from) {
  std::atomic_ref<int32_t>(slot->generation).store(0, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  std::atomic_ref<int64_t>(slot->column).store(from.column, std::memory_order_relaxed);
  slot->count = from.count;
  std::memcpy(slot->entries, from.entries, sizeof(from.entries));
  std::atomic_ref<int32_t>(slot->generation).store(from.generation, std::memory_order_release);
}

int32_t zsq_read(const ComposeTagReader* reader, int64_t x, int64_t y, uint32_t* tag, uint8_t* index) {
  *tag = 0;
  *index = 0;
  if (reader == nullptr || reader->pixel == nullptr) return 0;
  return reader->pixel(reader->context, x, y, tag, index);
}

void zsq_add(SquareRecord* out, int32_t asset, int32_t dx, int32_t dy, int32_t slot, bool unique) {
  if (out->count >= kSquareRecordEntries) return;
  if (unique) {
    for (int32_t e = 0; e < out->count; ++e) {
      const SquareRecordEntry& have = out->entries[e];
      if (have.asset == asset && have.dx == dx && have.dy == dy) return;
    }
  }
  out->entries[out->count++] =
      SquareRecordEntry{asset, static_cast<int16_t>(dx), static_cast<int16_t>(dy), static_cast<uint8_t>(slot)};
}

// A city's square adds the pictures its provenance record was composed of (the city art beneath).
void zsq_scan_city(const PackState* pack, int64_t column, int32_t row, SquareRecord* out) {
  ComposeRecord& rec = compose_self();
  if (rec.city_slots == nullptr || row > 49) return;
  const int32_t square = static_cast<int32_t>(((column % 80) + 80) % 80) * 50 + row;
  const CitySlot& city = rec.city_slots[square];
  if (city.owner == kCityNone || city.terrain_key == 0) return;
  const int32_t terrain = rec.square_terrain != nullptr ? rec.square_terrain[square] : 0;
  const PackProvRecord* record = pack_routines.prov_record(pack_routines.prov_find(city.terrain_key, terrain));
  if (record == nullptr) return;
  const int32_t elements = std::min<int32_t>(record->element_count, 16);
  for (int32_t e = 0; e < elements && out->count < kSquareRecordEntries; ++e) {
    const PackProvElement& el = record->elements[e];
    const int32_t k = compose_element_asset(pack, el);
    if (k < 0 || pack->assets[k].layer > 1) continue;
    zsq_add(out, k, pack->assets[k].x - el.x, pack->assets[k].y - el.y, el.picture_slot, false);
  }
}

}  // namespace

SquareRecord* compose_square_slot(int64_t column, int32_t row) {
  ComposeRecord& rec = compose_self();
  if (rec.zsq_cache == nullptr) {
    rec.zsq_cache = static_cast<SquareRecord*>(std::calloc(kSquareCacheSlots, sizeof(SquareRecord)));
    if (rec.zsq_cache == nullptr) return nullptr;
  }
  const int64_t w = compose_floor_div(column, 80);
  const int64_t copy = ((w % kSquareCacheCopies) + kSquareCacheCopies) % kSquareCacheCopies;
  const int64_t slot = (column * 50 + row - w * 4000) + copy * 4000;
  if (slot < 0 || slot >= kSquareCacheSlots) return nullptr;
  return &rec.zsq_cache[slot];
}

int32_t compose_zoom_records_ready() {
  ComposeRecord& rec = compose_self();
  if (rec.zsq_cache == nullptr)
    rec.zsq_cache = static_cast<SquareRecord*>(std::calloc(kSquareCacheSlots, sizeof(SquareRecord)));
  return rec.zsq_cache != nullptr ? 1 : 0;
}

const SquareRecord* compose_square_cached(int64_t column, int32_t row) {
  ComposeRecord& rec = compose_self();
  if (rec.zsq_cache == nullptr || row < 0 || row > 49) return nullptr;
  const SquareRecord* r = compose_square_slot(column, row);
  if (r == nullptr || zsq_generation(r) != rec.zoom_generation || zsq_column(r) != column) return nullptr;
  return r;
}

void compose_square_scan(const PackState* pack, int64_t column, int32_t row, const ComposeTagReader* reader,
                         SquareRecord* out) {
  *out = SquareRecord{};
  out->generation = compose_self().zoom_generation;
  out->column = column;
  if (pack == nullptr) return;
  const int64_t x0 = column * 32, y0 = int64_t{row} * 32;
  for (int32_t sy = 0; sy < 32; ++sy) {
    for (int32_t sx = 0; sx < 32; ++sx) {
      uint32_t tag = 0;
      uint8_t index = 0;
      zsq_read(reader, x0 + sx, y0 + sy, &tag, &index);
      if (compose_tag_kind(tag) != 1) continue;
      int32_t k = -1;
      const PackAsset* a = compose_rect_asset_of(pack, tag, &k);
      if (a == nullptr) continue;
      int32_t mode = 0;
      if (pack_routines.prov_resolve(tag, index, &mode) == 0) continue;
      const int32_t tx = compose_tag_picture_x(tag), ty = compose_tag_picture_y(tag);
      zsq_add(out, k, a->x + sx - tx, a->y + sy - ty, compose_tag_picture(tag), true);
    }
  }
  zsq_scan_city(pack, column, row, out);
  for (int32_t i = 0; i < out->count; ++i) {
    for (int32_t j = i + 1; j < out->count; ++j) {
      if (out->entries[i].asset != out->entries[j].asset) continue;
      if (compose_square_order(pack, out, i, j, column, row, reader) != 0) std::swap(out->entries[i], out->entries[j]);
    }
  }
}

// What the picture shows where the two instances overlap tells which one lies on top.
int32_t compose_square_order(const PackState* pack, const SquareRecord* record, int32_t i, int32_t j, int64_t column,
                             int32_t row, const ComposeTagReader* reader) {
  const SquareRecordEntry& ei = record->entries[i];
  const SquareRecordEntry& ej = record->entries[j];
  const PackAsset& a = pack->assets[ei.asset];
  const int32_t xa = std::max(ei.dx, ej.dx), xb = std::min(ei.dx, ej.dx) + a.w - 1;
  const int32_t ya = std::max(ei.dy, ej.dy), yb = std::min(ei.dy, ej.dy) + a.h - 1;
  for (int32_t y = ya; y <= yb; ++y) {
    for (int32_t x = xa; x <= xb; ++x) {
      uint32_t tag = 0;
      uint8_t index = 0;
      zsq_read(reader, column * 32 + x, int64_t{row} * 32 + y, &tag, &index);
      if (compose_tag_kind(tag) != 1 || compose_tag_picture(tag) != ei.picture_slot) continue;
      const int32_t tx = compose_tag_picture_x(tag), ty = compose_tag_picture_y(tag);
      if (tx < a.x || ty < a.y || tx >= a.x + a.w || ty >= a.y + a.h) continue;
      const int32_t ox = x + a.x - tx, oy = y + a.y - ty;
      return ox == ei.dx && oy == ei.dy ? 1 : 0;
    }
  }
  return 0;
}

const SquareRecord* compose_square_record(const PackState* pack, int64_t column, int32_t row,
                                          const ComposeTagReader* reader) {
  ComposeRecord& rec = compose_self();
  if (row < 0 || row > 49) return nullptr;
  if (rec.on_pool != 0) {
    if (const SquareRecord* have = compose_square_cached(column, row)) return have;
    SquareRecord local;
    compose_square_scan(pack, column, row, reader, &local);
    host_stripe_lock(kSquareCacheStripe);
    SquareRecord* slot = compose_square_slot(column, row);
    if (slot != nullptr && compose_square_cached(column, row) == nullptr) zsq_store(slot, local);
    host_stripe_unlock(kSquareCacheStripe);
    return slot;
  }
  SquareRecord* slot = compose_square_slot(column, row);
  if (slot == nullptr) return nullptr;
  if (slot->generation != rec.zoom_generation || slot->column != column) {
    SquareRecord local;
    compose_square_scan(pack, column, row, reader, &local);
    zsq_store(slot, local);
  }
  return slot;
}

SquarePlacementList* compose_square_gather(const PackState* pack, int64_t column, int32_t row,
                                                 const ComposeTagReader* reader) {
  ComposeRecord& self = compose_self();
  SquarePlacementList& list = zsq_list;
  const ComposeTagReader key = reader != nullptr ? *reader : ComposeTagReader{nullptr, nullptr};
  if (list.gathered != 0 && list.generation == self.zoom_generation && list.pack == pack &&
      list.reader.pixel == key.pixel && list.reader.context == key.context && list.column == column && list.row == row)
    return &list;
  list.generation = self.zoom_generation;
  list.pack = pack;
  list.reader = key;
  list.column = column;
  list.row = row;
  list.gathered = 1;
  list.count = 0;
  if (pack == nullptr) return &list;
  const int32_t reach = pack->max_overflow > 0 ? 1 : 0;
  for (int32_t i = -reach; i <= reach; ++i) {
    const int32_t r = row + i;
    if (r < 0 || r > 49) continue;
    for (int32_t j = -reach; j <= reach; ++j) {
      const int64_t c = column + j;
      const SquareRecord* rec = compose_square_record(pack, c, r, reader);
      if (rec == nullptr) continue;
      for (int32_t e = 0; e < rec->count && list.count < kSquarePlacementsMax; ++e) {
        const SquareRecordEntry& en = rec->entries[e];
        const PackAsset& a = pack->assets[en.asset];
        SquarePlacement& p = list.items[list.count++];
        p = SquarePlacement{};
        p.asset = en.asset;
        p.origin_x = c * 32 + en.dx;
        p.origin_y = int64_t{r} * 32 + en.dy;
        p.x0 = p.origin_x - a.overflow;
        p.y0 = p.origin_y - a.overflow;
        p.x1 = p.origin_x + a.overflow + a.w;
        p.y1 = p.origin_y + a.overflow + a.h;
        p.picture_slot = en.picture_slot;
      }
    }
  }
  std::stable_sort(list.items, list.items + list.count, [pack](const SquarePlacement& a, const SquarePlacement& b) {
    const int32_t la = pack->assets[a.asset].layer, lb = pack->assets[b.asset].layer;
    return la != lb ? la < lb : a.asset < b.asset;
  });
  return &list;
}

void compose_zoom_release() {
  ComposeRecord& rec = compose_self();
  // The ring and its pixel cache, the background material and the label table are made again
  // from the pack and the game's screen when next asked for (the label bitmaps stay).
  compose_ring_reset();
  compose_zoom_background_free();
  compose_cities_free();
  std::free(rec.zsq_cache);
  rec.zsq_cache = nullptr;
  zsq_list.gathered = 0;
  compose_zoom_generation_bump();
}
