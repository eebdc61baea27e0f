// A seeded world written straight into the zoom layer's world copy: terrain of twelve kinds by map
// colour, every square seen by the viewer, no units, every city slot free until add_city. Each
// change is a new copy (its generation counted on). Header only.
#pragma once
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "zoom/world/zoom_world.h"

struct ZoomWorldCopySeed {
  // The copy afresh from the seed: colours 20..31 are terrains 0..11.
  static WorldCopy& fill(uint32_t seed) {
    WorldCopy& c = *zoom_world_copy_record();
    const uint32_t generation = c.generation;
    std::memset(&c, 0, sizeof c);
    c.generation = generation;
    for (int32_t i = 0; i < 256; ++i) c.terrain_by_colour[i] = 10;
    for (int32_t t = 0; t < 12; ++t) c.terrain_by_colour[20 + t] = static_cast<int16_t>(t);
    std::mt19937 draw(seed);
    for (int32_t y = 0; y < 50; ++y)
      for (int32_t x = 0; x < 80; ++x) c.map[y * 320 + x] = static_cast<uint8_t>(20 + draw() % 12);
    std::memset(c.seen, 1, sizeof c.seen);
    for (int32_t i = 0; i < 128; ++i) c.cities[i * 28 + 6] = 255;
    std::memset(c.units, 255, sizeof c.units);
    c.words[0] = 0;  // human player
    c.words[3] = 1;  // viewer mask
    static const int16_t dx[9] = {0, 0, 1, 1, 1, 0, -1, -1, -1}, dy[9] = {0, -1, -1, 0, 1, 1, 1, 0, -1};
    std::memcpy(c.dir_dx, dx, sizeof dx);
    std::memcpy(c.dir_dy, dy, sizeof dy);
    next();
    return c;
  }
  // City `index` of owner on (x, y), known to the viewer, named by name slot `index`.
  static void add_city(int32_t index, int32_t x, int32_t y, int32_t owner, const std::string& name,
                       int32_t size = 3) {
    WorldCopy& c = *zoom_world_copy_record();
    uint8_t* r = c.cities + index * 28;
    std::memset(r, 0, 28);
    r[4] = static_cast<uint8_t>(x), r[5] = static_cast<uint8_t>(y), r[6] = 0, r[7] = static_cast<uint8_t>(size);
    r[8] = static_cast<uint8_t>(size), r[11] = static_cast<uint8_t>(owner), r[22] = static_cast<uint8_t>(index);
    c.map[(y + 100) * 320 + x + 80] |= 1;
    c.map[(y + 100) * 320 + x] |= 1;
    rename(index, name);
  }
  static void rename(int32_t index, const std::string& name) {
    char* slot = zoom_world_copy_record()->city_names + index * 32;
    std::memset(slot, 0, 32);
    std::memcpy(slot, name.data(), name.size() < 32 ? name.size() : 32);
  }
  // A new copy of the world as it now stands.
  static void next() {
    WorldCopy& c = *zoom_world_copy_record();
    if (++c.generation == 0) c.generation = 1;
  }
};
