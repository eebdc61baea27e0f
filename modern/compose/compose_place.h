// The placement table: one record per place where the game drew a rectangle asset of the pack,
// with an open-addressed index by (asset, origin). The covers scan fills it once per compose; the
// placement comparison of the forget regions holds a copy of it against the next scan.
#pragma once
#include <cstdint>
#include <cstring>

#include "host/host_api.h"
#include "host/host_rect.h"

// Makes room for one more record: first records at first, then twice as many, contents kept.
template <typename T>
void compose_grow(T*& items, int32_t count, int32_t& capacity, int32_t first) {
  if (count < capacity) return;
  const int32_t grown = capacity == 0 ? first : capacity * 2;
  auto* fresh = static_cast<T*>(host_calloc(sizeof(T) * static_cast<uint64_t>(grown)));
  if (count > 0) std::memcpy(fresh, items, sizeof(T) * static_cast<size_t>(count));
  host_free(items);
  items = fresh;
  capacity = grown;
}

struct AssetPlacement {
  int32_t asset;
  int32_t origin_x, origin_y;       // where the asset rectangle's top-left lies on the frame
  int32_t picture_units_x, picture_units_y;
  int32_t screen_units_x, screen_units_y;  // picture units shown in screen units, per axis
  Rect bounds;                      // what it may paint, overflow included, clipped to the frame
  uint32_t recolour_colour;         // 0x00RRGGBB, the brightest recoloured game colour
  int32_t recolour_set;
  int32_t second_recolour;
  Rect place_rect;                  // not clipped
  int32_t text_region;              // -1 none
  Rect text_rect;
  uint32_t text_hash;
  int32_t under_count;              // 0 .. 8
  int32_t under[8];
};

struct ComposePlaceTable {
  AssetPlacement* items;
  int32_t count;
  int32_t capacity;     // 256 at first, doubled
  int32_t cover_count;  // placements whose asset has `cover`
  uint32_t* index;      // placement index + 1, 0 empty
  uint32_t index_capacity;  // a power of two, 1024 at first
};
// This part's variables in the compositor's record (compose_record.h).
struct ComposePlacePart {
  ComposePlaceTable places{};
};

// Appends a copy and indexes it; its index.
int32_t compose_place_add(const AssetPlacement* record);
int32_t compose_place_find(int32_t asset, int32_t origin_x, int32_t origin_y);
uint32_t compose_place_hash(int32_t asset, int32_t origin_x, int32_t origin_y);
void compose_place_reindex(int32_t index);
// 1 when a and b agree in asset, origin, units, bounds, recolour (its colour only when set) and
// second recolour.
int32_t compose_place_equal(const AssetPlacement* a, const AssetPlacement* b);
// Empties the table (keeping its memory) for a new scan.
void compose_place_clear();
void compose_place_free();
