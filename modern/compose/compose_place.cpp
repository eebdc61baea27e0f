// The placement table and its index. The index holds index + 1 per slot and probes linearly; it
// is rebuilt whole, in index order, whenever it would become more than half full.
#include "modern/compose/compose_place.h"

#include <cstring>

#include "host/host_api.h"
#include "modern/compose/compose_covers.h"
#include "modern/compose/compose_record.h"

namespace {

constexpr int32_t kFirstCapacity = 256;
// Slots are found by masking with the capacity minus one, so this must be a power of two; doubling
// keeps it one.
constexpr uint32_t kFirstIndexCapacity = 1024;

// Needs at least one empty slot, or the probe would not end. Equal keys are not merged: the later
// one lands further along the chain.
void index_insert(int32_t i) {
  ComposePlaceTable& t = compose_self().places;
  const AssetPlacement& p = t.items[i];
  uint32_t slot = compose_place_hash(p.asset, p.origin_x, p.origin_y) & (t.index_capacity - 1);
  while (t.index[slot] != 0) slot = (slot + 1) & (t.index_capacity - 1);
  t.index[slot] = static_cast<uint32_t>(i) + 1;
}

}  // namespace

uint32_t compose_place_hash(int32_t asset, int32_t origin_x, int32_t origin_y) {
  const uint32_t h = static_cast<uint32_t>(asset) * 0x9E3779B1u ^ static_cast<uint32_t>(origin_x) * 40503u ^
                     static_cast<uint32_t>(origin_y) * 97u;
  // Folds the high bits down, because the mask keeps only the low ones.
  return h ^ (h >> 13);
}

// Adds a slot under the record's present key and leaves earlier slots alone; the search compares
// the live record, so a slot left under an old key does no harm.
void compose_place_reindex(int32_t index) {
  ComposeRecord& rec = compose_self();
  if (rec.places.index != nullptr && index >= 0 && index < rec.places.count) index_insert(index);
}

// The record must not lie in the table itself, since growing frees the old array before the copy
// is made.
int32_t compose_place_add(const AssetPlacement* record) {
  ComposePlaceTable& t = compose_self().places;
  compose_grow(t.items, t.count, t.capacity, kFirstCapacity);
  // At 1024 slots, a count of 511 needs 1024 and fits; a count of 512 needs 1026, so the index
  // doubles to 2048.
  if (t.index_capacity < 2u * static_cast<uint32_t>(t.count) + 2u) {
    t.index_capacity = t.index_capacity == 0 ? kFirstIndexCapacity : t.index_capacity * 2;
    host_free(t.index);
    t.index = static_cast<uint32_t*>(host_calloc(4ull * t.index_capacity));
    // A new capacity changes the mask, so the old slots cannot be carried over.
    for (int32_t i = 0; i < t.count; ++i) index_insert(i);
  }
  const int32_t i = t.count++;
  t.items[i] = *record;
  index_insert(i);
  return i;
}

int32_t compose_place_find(int32_t asset, int32_t origin_x, int32_t origin_y) {
  const ComposePlaceTable& t = compose_self().places;
  if (t.index == nullptr || t.count == 0) return -1;
  uint32_t slot = compose_place_hash(asset, origin_x, origin_y) & (t.index_capacity - 1);
  // An empty slot ends the chain, which holds because entries are never removed singly.
  while (t.index[slot] != 0) {
    const int32_t i = static_cast<int32_t>(t.index[slot]) - 1;
    const AssetPlacement& p = t.items[i];
    if (p.asset == asset && p.origin_x == origin_x && p.origin_y == origin_y) return i;
    slot = (slot + 1) & (t.index_capacity - 1);
  }
  return -1;
}

// Text fields, the unclipped rectangle and the under list are not compared.
int32_t compose_place_equal(const AssetPlacement* a, const AssetPlacement* b) {
  if (a->asset != b->asset || a->origin_x != b->origin_x || a->origin_y != b->origin_y) return 0;
  if (a->picture_units_x != b->picture_units_x || a->picture_units_y != b->picture_units_y ||
      a->screen_units_x != b->screen_units_x || a->screen_units_y != b->screen_units_y) {
    return 0;
  }
  if (std::memcmp(&a->bounds, &b->bounds, sizeof(Rect)) != 0 || a->recolour_set != b->recolour_set) return 0;
  if (a->recolour_set != 0 && a->recolour_colour != b->recolour_colour) return 0;
  return a->second_recolour == b->second_recolour ? 1 : 0;
}

void compose_place_clear() {
  ComposePlaceTable& t = compose_self().places;
  t.count = 0;
  t.cover_count = 0;
  // Stale slots would lead later searches to records that have been replaced or not yet added.
  if (t.index != nullptr) std::memset(t.index, 0, 4ull * t.index_capacity);
}

void compose_place_free() {
  ComposeRecord& rec = compose_self();
  host_free(rec.places.items);
  host_free(rec.places.index);
  // Zeroed capacities make the next add allocate afresh.
  rec.places = ComposePlaceTable{};
  compose_covers_free();
}
