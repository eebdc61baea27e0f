// PROVISIONAL copy of the globals API, written against its announced shape so the game functions
// build before the real table lands; the merge of the lead's branch replaces this file whole.
#pragma once
#include <cstdint>

#include "machine/vm_fault.h"
#include "machine/vm_memory.h"

struct GameGlobal {
  const char* name;
  uint16_t segment, offset;
  uint16_t element_bytes;
  uint32_t count;
};

namespace gg {
#define GAME_GLOBAL(name, segment, offset, element_bytes, count) \
  inline constexpr GameGlobal name{#name, segment, offset, element_bytes, count};
#define GAME_ALIAS(name, within, byte_offset, element_bytes, count)                                      \
  inline constexpr GameGlobal name{#name, within.segment, static_cast<uint16_t>(within.offset + byte_offset), \
                                   element_bytes, count};
#include "game/game_globals.def"
#undef GAME_GLOBAL
#undef GAME_ALIAS
}  // namespace gg

inline FarPtr gg_addr(const GameGlobal& g, uint32_t i = 0) {
  if (i >= g.count) vm_fault(kVmFaultLimit, vm_far(g.segment, g.offset), "game global index out of range");
  return vm_far(g.segment, (g.offset + i * g.element_bytes) & 0xFFFFu);
}
inline FarPtr gg_byte_addr(const GameGlobal& g, uint32_t byte) {
  if (byte >= g.count * g.element_bytes) vm_fault(kVmFaultLimit, vm_far(g.segment, g.offset), "game global byte out of range");
  return vm_far(g.segment, (g.offset + byte) & 0xFFFFu);
}
inline uint8_t gg_read8(const GameGlobal& g, uint32_t i = 0) { return static_cast<uint8_t>(vm_read8(gg_addr(g, i))); }
inline uint16_t gg_read16(const GameGlobal& g, uint32_t i = 0) { return static_cast<uint16_t>(vm_read16(gg_addr(g, i))); }
inline uint32_t gg_read32(const GameGlobal& g, uint32_t i = 0) { return vm_read32(gg_addr(g, i)); }
inline void gg_write8(const GameGlobal& g, uint32_t i, uint32_t v) { vm_write8(gg_addr(g, i), v); }
inline void gg_write16(const GameGlobal& g, uint32_t i, uint32_t v) { vm_write16(gg_addr(g, i), v); }
inline void gg_write32(const GameGlobal& g, uint32_t i, uint32_t v) { vm_write32(gg_addr(g, i), v); }

struct UnitRecord {
  FarPtr at;
  static constexpr uint32_t kStatus = 0, kX = 1, kY = 2, kType = 3, kNextInStack = 10, kHomeCity = 11;
  uint8_t status() const { return static_cast<uint8_t>(vm_read8(vm_far_add(at, kStatus))); }
  uint8_t x() const { return static_cast<uint8_t>(vm_read8(vm_far_add(at, kX))); }
  uint8_t y() const { return static_cast<uint8_t>(vm_read8(vm_far_add(at, kY))); }
  uint8_t type() const { return static_cast<uint8_t>(vm_read8(vm_far_add(at, kType))); }
  uint8_t next_in_stack() const { return static_cast<uint8_t>(vm_read8(vm_far_add(at, kNextInStack))); }
  void set_type(uint8_t v) const { vm_write8(vm_far_add(at, kType), v); }
  void set_x(uint8_t v) const { vm_write8(vm_far_add(at, kX), v); }
  void set_y(uint8_t v) const { vm_write8(vm_far_add(at, kY), v); }
  void set_next_in_stack(uint8_t v) const { vm_write8(vm_far_add(at, kNextInStack), v); }
};
struct CityRecord {
  FarPtr at;
  static constexpr uint32_t kX = 4, kY = 5, kStatus = 6, kSize = 7, kOwner = 11;
  uint8_t x() const { return static_cast<uint8_t>(vm_read8(vm_far_add(at, kX))); }
  uint8_t y() const { return static_cast<uint8_t>(vm_read8(vm_far_add(at, kY))); }
  uint8_t status() const { return static_cast<uint8_t>(vm_read8(vm_far_add(at, kStatus))); }
  uint8_t size() const { return static_cast<uint8_t>(vm_read8(vm_far_add(at, kSize))); }
  uint8_t owner() const { return static_cast<uint8_t>(vm_read8(vm_far_add(at, kOwner))); }
  void set_x(uint8_t v) const { vm_write8(vm_far_add(at, kX), v); }
  void set_y(uint8_t v) const { vm_write8(vm_far_add(at, kY), v); }
  void set_status(uint8_t v) const { vm_write8(vm_far_add(at, kStatus), v); }
  void set_size(uint8_t v) const { vm_write8(vm_far_add(at, kSize), v); }
  void set_owner(uint8_t v) const { vm_write8(vm_far_add(at, kOwner), v); }
};
inline UnitRecord unit_record(uint16_t nation, uint16_t slot) { return {gg_addr(gg::g_units, nation * 128u + slot)}; }
inline CityRecord city_record(uint16_t city) { return {gg_addr(gg::g_cities, city)}; }
