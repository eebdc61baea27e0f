// The provenance stores: 256 picture slots, tile records found through an open-addressing index,
// and the colour-replacement matrices. Ids are record index + 1 and never move, so tags written
// into the planes stay meaningful while the arrays grow.
#include "modern/pack/pack_prov.h"

#include <cstring>

#include "host/host_api.h"
#include "w16/gdi/w16_screen.h"

namespace {

struct ProvStore {
  PackProvPicture slots[kProvSlotCount];
  int32_t slot_count;
  PackProvRecord* records;
  uint32_t record_count, record_capacity;
  uint32_t* index;  // record ids, 0 empty
  uint32_t index_capacity;
  uint64_t direct[256][4];
  uint64_t two_step[256][4];
  uint32_t counts[kProvCounterCount];
  uint32_t stamps, new_tiles;
};
ProvStore prov;

uint32_t prov_hash(uint32_t key, int32_t key2) {
  uint32_t h = key * 0x9E3779B1u ^ (static_cast<uint32_t>(key2) * 40503u + 40503u);
  return h ^ h >> 15;
}

bool prov_bit(const uint64_t (&row)[4], uint32_t b) { return (row[b >> 6] >> (b & 63) & 1) != 0; }

void prov_index_put(uint32_t id) {
  const PackProvRecord& r = prov.records[id - 1];
  const uint32_t mask = prov.index_capacity - 1;
  uint32_t i = prov_hash(r.first_key, r.second_key) & mask;
  while (prov.index[i] != 0) i = (i + 1) & mask;
  prov.index[i] = id;
}

}  // namespace

int32_t prov_tagging_on() { return w16_chrome_tagging_on(); }
int32_t prov_block_offset(uint32_t far_address, uint16_t* first_selector, uint32_t* offset) {
  return w16_block_offset(far_address, first_selector, offset);
}
uint32_t* prov_tag_plane(uint32_t first_selector, int32_t plane, int32_t create, uint32_t* entries) {
  return w16_chrome_tag_plane(first_selector, plane, create, entries);
}
uint32_t* prov_screen_tags() { return w16_chrome_tagging_on() != 0 ? w16_screen_tags() : nullptr; }
void prov_clear_screen_tags(const W16Rect& rect) { w16_clear_screen_tags(rect); }

const PackProvPicture* pack_prov_picture(int32_t slot) {
  if (slot < 0 || slot >= prov.slot_count || prov.slots[slot].pixels == nullptr) return nullptr;
  return &prov.slots[slot];
}

const PackProvRecord* pack_prov_record(uint32_t id) { return prov_record_mut(id); }

PackProvRecord* prov_record_mut(uint32_t id) {
  if (id == 0 || id > prov.record_count) return nullptr;
  return &prov.records[id - 1];
}

uint32_t pack_prov_find(uint32_t key, uint32_t key2) {
  if (prov.index == nullptr) return 0;
  // The stored key2 is an i16; the asked one compares as its sign extension would.
  const int32_t wanted = static_cast<int32_t>(key2);
  const uint32_t mask = prov.index_capacity - 1;
  for (uint32_t i = prov_hash(key, wanted) & mask;; i = (i + 1) & mask) {
    const uint32_t id = prov.index[i];
    if (id == 0) return 0;
    const PackProvRecord& r = prov.records[id - 1];
    if (r.first_key == key && static_cast<int32_t>(r.second_key) == wanted) return id;
  }
}

uint32_t prov_find_or_add(uint32_t key, int32_t key2, int32_t* is_new) {
  if (is_new != nullptr) *is_new = 0;
  const uint32_t found = pack_prov_find(key, static_cast<uint32_t>(key2));
  if (found != 0) return found;
  if (prov.record_count >= kProvRecordLimit) return 0;
  if (prov.record_count == prov.record_capacity) {
    const uint32_t capacity = prov.record_capacity == 0 ? 256 : prov.record_capacity * 2;
    auto* grown = static_cast<PackProvRecord*>(host_calloc(uint64_t{capacity} * sizeof(PackProvRecord)));
    if (prov.records != nullptr) {
      std::memcpy(grown, prov.records, uint64_t{prov.record_count} * sizeof(PackProvRecord));
      host_free(prov.records);
    }
    prov.records = grown;
    prov.record_capacity = capacity;
  }
  if (prov.index_capacity < 2 * prov.record_count + 2 || prov.index == nullptr) {
    const uint32_t capacity = prov.index == nullptr ? 1024 : prov.index_capacity * 2;
    host_free(prov.index);
    prov.index = static_cast<uint32_t*>(host_calloc(uint64_t{capacity} * 4));
    prov.index_capacity = capacity;
    for (uint32_t id = 1; id <= prov.record_count; ++id) prov_index_put(id);
  }
  PackProvRecord& r = prov.records[prov.record_count++];
  std::memset(&r, 0, sizeof r);
  r.first_key = key;
  r.second_key = static_cast<int16_t>(key2);
  prov_index_put(prov.record_count);
  if (is_new != nullptr) *is_new = 1;
  return prov.record_count;
}

int32_t pack_prov_resolve(ProvenanceTag tag, uint8_t pixel, int32_t* how) {
  if (how != nullptr) *how = 0;
  switch (prov_tag_kind(tag)) {
    case kProvKindPicture: {
      const PackProvPicture* p = pack_prov_picture(static_cast<int32_t>(prov_pic_slot(tag)));
      const int32_t x = static_cast<int32_t>(prov_pic_x(tag));
      const int32_t y = static_cast<int32_t>(prov_pic_y(tag));
      if (p == nullptr || x >= p->width || y >= p->height) return 0;
      const uint8_t e = p->pixels[static_cast<int64_t>(y) * p->width + x];
      if (e == pixel) return 1;
      const int32_t steps = prov_bit(prov.direct[e], pixel) ? 1 : prov_bit(prov.two_step[e], pixel) ? 2 : 0;
      if (how != nullptr) *how = steps;
      return steps != 0 ? 1 : 0;
    }
    case kProvKindTile: {
      const PackProvRecord* r = pack_prov_record(prov_tile_id(tag));
      const int32_t x = static_cast<int32_t>(prov_tile_x(tag));
      const int32_t y = static_cast<int32_t>(prov_tile_y(tag));
      if (r == nullptr || x >= r->width || y >= r->height) return 0;
      return r->pixels[y * r->width + x] == pixel ? 1 : 0;
    }
    case kProvKindMaterial: return prov_material_index(tag) == pixel ? 1 : 0;
    case kProvKindGlyph:
    case kProvKindChrome: return 1;
    default: return 0;
  }
}

uint32_t pack_prov_stamps() { return prov.stamps; }
uint32_t pack_prov_new_stamps() { return prov.stamps - prov.new_tiles; }

void prov_stamp(int32_t new_tile) {
  ++prov.stamps;
  if (new_tile != 0) ++prov.new_tiles;
}
void prov_count(ProvCounter c) { ++prov.counts[c]; }

void pack_prov_reset() {
  for (PackProvPicture& s : prov.slots) host_free(s.pixels);
  host_free(prov.records);
  host_free(prov.index);
  const uint32_t stamps = prov.stamps, new_tiles = prov.new_tiles;
  std::memset(&prov, 0, sizeof prov);
  prov.stamps = stamps + 1;
  prov.new_tiles = new_tiles;
}

void prov_note_replace(uint8_t from, uint8_t to) {
  if (prov_bit(prov.direct[from], to)) return;
  prov.direct[from][to >> 6] |= uint64_t{1} << (to & 63);
  ++prov.stamps;
  for (uint32_t a = 0; a < 256; ++a) {
    uint64_t(&row)[4] = prov.two_step[a];
    row[0] = row[1] = row[2] = row[3] = 0;
    for (uint32_t c = 0; c < 256; ++c) {
      if (!prov_bit(prov.direct[a], c)) continue;
      for (int32_t w = 0; w < 4; ++w) row[w] |= prov.direct[c][w];
    }
  }
}

void prov_record_add_ref(PackProvRecord* record, ProvenanceTag picture_tag, int32_t x, int32_t y) {
  if (record == nullptr) return;
  const auto slot = static_cast<uint16_t>(prov_pic_slot(picture_tag));
  const auto dx = static_cast<int16_t>(static_cast<int32_t>(prov_pic_x(picture_tag)) - x);
  const auto dy = static_cast<int16_t>(static_cast<int32_t>(prov_pic_y(picture_tag)) - y);
  for (uint32_t i = 0; i < record->element_count; ++i) {
    const PackProvElement& e = record->elements[i];
    if (e.picture_slot == slot && e.x == dx && e.y == dy) return;
  }
  if (record->element_count >= 16) return;
  record->elements[record->element_count++] =
      PackProvElement{slot, static_cast<uint8_t>(x), static_cast<uint8_t>(y), dx, dy};
}

int32_t pack_prov_set_picture(int32_t slot, int16_t id, uint8_t variant, int32_t width, int32_t height,
                              const uint8_t* pixels) {
  if (slot < 0 || slot >= kProvSlotCount || width <= 0 || height <= 0 || pixels == nullptr) return 0;
  PackProvPicture& s = prov.slots[slot];
  const uint64_t size = uint64_t(width) * uint64_t(height);
  const bool same = s.pixels != nullptr && s.id == id && s.variant == variant && s.width == width &&
                    s.height == height && std::memcmp(s.pixels, pixels, size) == 0;
  if (slot >= prov.slot_count) prov.slot_count = slot + 1;
  if (same) return 1;
  host_free(s.pixels);
  s.pixels = static_cast<uint8_t*>(host_calloc(size));
  std::memcpy(s.pixels, pixels, size);
  s.id = id;
  s.variant = variant;
  s.width = width;
  s.height = height;
  ++prov.stamps;
  return 1;
}

uint32_t pack_prov_make_record(uint32_t key, int32_t key2, const uint8_t* pixels, uint32_t terrain_key,
                               const uint8_t* mask) {
  const uint32_t id = prov_find_or_add(key, key2, nullptr);
  PackProvRecord* r = prov_record_mut(id);
  if (r == nullptr) return 0;
  r->width = r->height = 32;
  if (pixels != nullptr) std::memcpy(r->pixels, pixels, sizeof r->pixels);
  r->value = terrain_key | (key & 0x80000000u);
  r->mask_flag = mask != nullptr ? 1 : 0;
  if (mask != nullptr) std::memcpy(r->mask, mask, sizeof r->mask);
  ++prov.stamps;
  return id;
}

int32_t pack_prov_add_ref(uint32_t id, ProvenanceTag picture_tag, int32_t x, int32_t y) {
  PackProvRecord* r = prov_record_mut(id);
  if (r == nullptr || prov_tag_kind(picture_tag) != kProvKindPicture) return 0;
  prov_record_add_ref(r, picture_tag, x, y);
  ++prov.stamps;
  return 1;
}

ProvCounters pack_prov_counters() {
  ProvCounters c{};
  std::memcpy(c.counts, prov.counts, sizeof c.counts);
  c.stamps = prov.stamps;
  c.new_tiles = prov.new_tiles;
  c.slot_count = prov.slot_count;
  c.record_count = prov.record_count;
  return c;
}

void pack_prov_install() {
  PackRoutines& r = pack_routines;
  r.prov_find = [](uint32_t key, int32_t key2) { return pack_prov_find(key, static_cast<uint32_t>(key2)); };
  r.prov_new_stamps = [] { return static_cast<int32_t>(pack_prov_new_stamps()); };
  r.prov_picture = [](int32_t slot) -> const uint16_t* {
    const PackProvPicture* p = pack_prov_picture(slot);
    return p != nullptr ? reinterpret_cast<const uint16_t*>(&p->id) : nullptr;
  };
  r.prov_record = pack_prov_record;
  r.prov_resolve = pack_prov_resolve;
  r.prov_stamps = [] { return static_cast<int32_t>(pack_prov_stamps()); };
}
