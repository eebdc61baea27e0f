// The game's globals as descriptors (gg::<name>, from game/game_globals.def) and the accessors that
// reach them in the machine's memory. Every read and write goes through the machine's checked
// memory: the game's data never has a host copy, so the game's functions, the presentations and
// the tests all see the same bytes. Needs only machine/, so any folder may include it.
#pragma once
#include <cstdint>
#include <cstdio>

#include "machine/vm_fault.h"
#include "machine/vm_memory.h"

struct GameGlobal {
  const char* name;
  uint16_t segment;
  uint16_t offset;
  uint16_t element_bytes;
  uint32_t count;
  constexpr uint32_t bytes() const { return uint32_t{element_bytes} * count; }
  constexpr FarPtr base() const { return vm_far(segment, offset); }
};

namespace gg {
#define GAME_GLOBAL(name, segment, offset, element_bytes, count) \
  inline constexpr GameGlobal name{#name, segment, offset, element_bytes, count};
#define GAME_ALIAS(name, within, byte_offset, element_bytes, count)                                        \
  inline constexpr GameGlobal name{#name, within.segment, static_cast<uint16_t>(within.offset + byte_offset), \
                                   element_bytes, count};
#include "game/game_globals.def"
#undef GAME_GLOBAL
#undef GAME_ALIAS

// Every row, aliases marked, in the order of the table.
struct Row {
  GameGlobal global;
  bool alias;
  GameGlobal within;  // the row an alias lies in
};
inline constexpr Row kRows[] = {
#define GAME_GLOBAL(name, segment, offset, element_bytes, count) {name, false, name},
#define GAME_ALIAS(name, within, byte_offset, element_bytes, count) {name, true, within},
#include "game/game_globals.def"
#undef GAME_GLOBAL
#undef GAME_ALIAS
};
inline constexpr uint32_t kRowCount = sizeof kRows / sizeof kRows[0];
}  // namespace gg

// The table's rules, also used by the test that feeds them bad rows: 0 when they hold, else the
// index + 1 of the first row that breaks them (an empty row or one past its segment, an alias
// outside its row, a row before or overlapping the one before it).
constexpr uint32_t gg_first_bad_row(const gg::Row* rows, uint32_t n) {
  int64_t last = -1;
  for (uint32_t i = 0; i < n; ++i) {
    const GameGlobal& g = rows[i].global;
    if (g.element_bytes == 0 || g.count == 0 || uint32_t{g.offset} + g.bytes() > 0x10000u) return i + 1;
    if (rows[i].alias) {
      const GameGlobal& w = rows[i].within;
      if (g.segment != w.segment || g.offset < w.offset || g.offset + g.bytes() > w.offset + w.bytes()) return i + 1;
      continue;
    }
    if (last >= 0) {
      const GameGlobal& p = rows[last].global;
      if (g.segment < p.segment) return i + 1;
      if (g.segment == p.segment && g.offset < p.offset + p.bytes()) return i + 1;
    }
    last = i;
  }
  return 0;
}
static_assert(gg_first_bad_row(gg::kRows, gg::kRowCount) == 0,
              "game_globals.def: a row is out of address order, overlaps the row before it, or an alias "
              "lies outside its row (gg_first_bad_row gives its index + 1)");

// A wrong index or element width is a fault of our own code, not of the game's data: it stops the
// machine with the global's name rather than touching a neighbour's bytes.
[[noreturn, gnu::cold, gnu::noinline]] inline void gg_fault_index(const GameGlobal& g, uint32_t i) {
  static char message[96];
  std::snprintf(message, sizeof message, "game global %s has no element %u", g.name, static_cast<unsigned>(i));
  vm_fault(kVmFaultUnsupported, g.base(), message);
}
[[noreturn, gnu::cold, gnu::noinline]] inline void gg_fault_width(const GameGlobal& g, uint32_t width) {
  static char message[96];
  std::snprintf(message, sizeof message, "game global %s is not read %u bytes at a time", g.name,
                static_cast<unsigned>(width));
  vm_fault(kVmFaultUnsupported, g.base(), message);
}

// Element i's address; an index past the table faults.
VM_INLINE FarPtr gg_addr(const GameGlobal& g, uint32_t i = 0) {
  if (!VM_LIKELY(i < g.count)) gg_fault_index(g, i);
  return g.base() + i * g.element_bytes;
}
// Element i's address as the 16-bit program computes it, the offset wrapping within the segment:
// where the game's own data indexes a table with a value outside it (the barbarians' identity -1,
// say), the read lands on the bytes the arithmetic gives, as it did for the original.
VM_INLINE FarPtr gg_addr_wrapped(const GameGlobal& g, int16_t i) {
  const FarPtr base = g.base();
  const uint32_t offset = (base + static_cast<uint32_t>(static_cast<int32_t>(i) * static_cast<int32_t>(g.element_bytes))) & 0xFFFFu;
  return (base & 0xFFFF0000u) | offset;
}
// A byte inside the global, for records and byte tables read by offset.
VM_INLINE FarPtr gg_byte_addr(const GameGlobal& g, uint32_t byte) {
  if (!VM_LIKELY(byte < g.bytes())) gg_fault_index(g, byte);
  return g.base() + byte;
}

namespace gg_detail {
VM_INLINE FarPtr element(const GameGlobal& g, uint32_t i, uint32_t width) {
  if (!VM_LIKELY(g.element_bytes == width)) gg_fault_width(g, width);
  return gg_addr(g, i);
}
}  // namespace gg_detail

// Element i of a table of bytes, words or doublewords (the width must be the row's).
VM_INLINE uint8_t gg_read8(const GameGlobal& g, uint32_t i = 0) {
  return static_cast<uint8_t>(vm_read8(gg_detail::element(g, i, 1)));
}
VM_INLINE uint16_t gg_read16(const GameGlobal& g, uint32_t i = 0) {
  return static_cast<uint16_t>(vm_read16(gg_detail::element(g, i, 2)));
}
VM_INLINE uint32_t gg_read32(const GameGlobal& g, uint32_t i = 0) { return vm_read32(gg_detail::element(g, i, 4)); }
VM_INLINE void gg_write8(const GameGlobal& g, uint32_t i, uint32_t v) { vm_write8(gg_detail::element(g, i, 1), v); }
VM_INLINE void gg_write16(const GameGlobal& g, uint32_t i, uint32_t v) { vm_write16(gg_detail::element(g, i, 2), v); }
VM_INLINE void gg_write32(const GameGlobal& g, uint32_t i, uint32_t v) { vm_write32(gg_detail::element(g, i, 4), v); }
// One-element globals.
VM_INLINE uint16_t gg_word(const GameGlobal& g) { return gg_read16(g, 0); }
VM_INLINE void gg_set_word(const GameGlobal& g, uint32_t v) { gg_write16(g, 0, v); }

// Field views of the records: each accessor reads or writes the machine's bytes at the record.
#define GG_FIELD8(getter, setter, offset)                                                    \
  static constexpr uint32_t k_##getter = offset;                                           \
  uint8_t getter() const { return static_cast<uint8_t>(vm_read8(at + offset)); }            \
  void setter(uint32_t v) const { vm_write8(at + offset, v); }
#define GG_FIELD16(getter, setter, offset)                                                   \
  static constexpr uint32_t k_##getter = offset;                                           \
  uint16_t getter() const { return static_cast<uint16_t>(vm_read16(at + offset)); }         \
  void setter(uint32_t v) const { vm_write16(at + offset, v); }
#define GG_FIELD32(getter, setter, offset)                                                   \
  static constexpr uint32_t k_##getter = offset;                                           \
  uint32_t getter() const { return vm_read32(at + offset); }                                \
  void setter(uint32_t v) const { vm_write32(at + offset, v); }

// A unit slot of g_units (12 bytes). A free slot has type 255.
struct UnitRecord {
  FarPtr at;
  GG_FIELD8(status, set_status, 0)
  GG_FIELD8(x, set_x, 1)
  GG_FIELD8(y, set_y, 2)
  GG_FIELD8(type, set_type, 3)
  GG_FIELD8(moves_left, set_moves_left, 4)
  GG_FIELD8(counter, set_counter, 5)
  GG_FIELD8(goto_x, set_goto_x, 6)
  GG_FIELD8(goto_y, set_goto_y, 7)
  GG_FIELD8(last_dir, set_last_dir, 8)
  GG_FIELD8(seen_by, set_seen_by, 9)
  GG_FIELD8(next_in_stack, set_next_in_stack, 10)
  GG_FIELD8(home_city, set_home_city, 11)
};
static_assert(gg::g_units.element_bytes == 12);

// A city's status bits (a free slot has status 255, which is none of them).
inline constexpr uint8_t CITY_DISORDER = 0x01;
inline constexpr uint8_t CITY_COASTAL = 0x02;       // may build sea units
inline constexpr uint8_t CITY_UNITS_OUT = 0x04;     // the stored units are in the unit table
inline constexpr uint8_t CITY_SPECIAL_SITE = 0x08;  // improvement 20 may be built
inline constexpr uint8_t CITY_AUTO_BUILD = 0x10;    // the computer's rules choose the production
inline constexpr uint8_t CITY_ADVANCE_STOLEN = 0x20;
inline constexpr uint8_t CITY_CELEBRATING = 0x40;
inline constexpr uint8_t CITY_IMPROVEMENT_SOLD = 0x80;

// A production code, the signed byte a city builds: 0-27 a unit type, -1 to -24 improvement 1-24,
// -25 to -45 wonder 1-21 (improvement 25-45). Read unsigned, bit 7 marks an improvement or wonder.
inline constexpr int16_t kGgUnitTypes = 28;
inline constexpr int16_t kGgBuildings = 24;    // improvements 1-24
inline constexpr int16_t kGgWonderBase = 24;   // wonder w is improvement 24 + w
inline constexpr bool production_is_unit(int8_t code) { return code >= 0 && code < kGgUnitTypes; }
inline constexpr bool production_is_improvement(int8_t code) { return code < 0; }  // bit 7
inline constexpr bool production_is_building(int8_t code) { return code < 0 && code >= -kGgBuildings; }
inline constexpr bool production_is_wonder(int8_t code) { return code < -kGgBuildings && code >= -45; }
// The improvement number (1-45) of an improvement or wonder code.
inline constexpr int16_t production_improvement(int8_t code) { return static_cast<int16_t>(-code); }
inline constexpr int8_t production_of_improvement(int16_t improvement) { return static_cast<int8_t>(-improvement); }

// A city slot of g_cities (28 bytes). A free slot has status 255.
struct CityRecord {
  FarPtr at;
  GG_FIELD32(improvements, set_improvements, 0)
  GG_FIELD8(x, set_x, 4)
  GG_FIELD8(y, set_y, 5)
  GG_FIELD8(status, set_status, 6)
  GG_FIELD8(size, set_size, 7)
  GG_FIELD8(seen_size, set_seen_size, 8)
  GG_FIELD8(production, set_production, 9)
  GG_FIELD8(trade, set_trade, 10)
  GG_FIELD8(owner, set_owner, 11)
  GG_FIELD16(food, set_food, 12)
  GG_FIELD16(shields, set_shields, 14)
  GG_FIELD32(worked_squares, set_worked_squares, 16)
  GG_FIELD16(specialists, set_specialists, 20)
  GG_FIELD8(name_index, set_name_index, 22)
  // Trade partners 0-2 and stored units 0-1, by index.
  static constexpr uint32_t k_trade_cities = 23;
  static constexpr uint32_t k_stored_units = 26;
  uint8_t trade_city(uint32_t k) const { return static_cast<uint8_t>(vm_read8(at + k_trade_cities + k)); }
  void set_trade_city(uint32_t k, uint32_t v) const { vm_write8(at + k_trade_cities + k, v); }
  uint8_t stored_unit(uint32_t k) const { return static_cast<uint8_t>(vm_read8(at + k_stored_units + k)); }
  void set_stored_unit(uint32_t k, uint32_t v) const { vm_write8(at + k_stored_units + k, v); }

  // workedSquares: bits 0-20 the radius squares worked (bit 20 the city's own), bits 26-31 the
  // specialists; each half is changed without touching the other.
  static constexpr uint32_t kWorkedSquareMask = 0x001FFFFFu;
  static constexpr uint32_t kSpecialistShift = 26;
  uint32_t worked_square_bits() const { return worked_squares() & kWorkedSquareMask; }
  void set_worked_square_bits(uint32_t bits) const {
    set_worked_squares((worked_squares() & ~kWorkedSquareMask) | (bits & kWorkedSquareMask));
  }
  uint32_t specialist_count() const { return worked_squares() >> kSpecialistShift; }
  void set_specialist_count(uint32_t n) const {
    const uint32_t low = (1u << kSpecialistShift) - 1u;
    set_worked_squares((worked_squares() & low) | (n << kSpecialistShift));
  }
  bool is_free() const { return status() == 255; }
  bool has_status(uint8_t bits) const { return (status() & bits) != 0; }
  // Improvement j of 1-24 (bit j - 1); wonders are not kept in the record.
  bool has_improvement(uint32_t j) const { return j >= 1 && j <= 24 && (improvements() >> (j - 1) & 1u) != 0; }
  int8_t production_code() const { return static_cast<int8_t>(production()); }
};
static_assert(gg::g_cities.element_bytes == 28);

#undef GG_FIELD8
#undef GG_FIELD16
#undef GG_FIELD32

inline constexpr uint32_t kGgUnitSlots = 128;  // per nation
inline constexpr uint32_t kGgNations = 8;
// The world's shape and the tables' markers, for every game segment that walks them.
inline constexpr uint32_t kGgMapWidth = 80;    // x wraps around
inline constexpr uint32_t kGgMapHeight = 50;   // y does not
inline constexpr uint32_t kGgTerrainOcean = 10;
inline constexpr uint32_t kGgFreeSlot = 255;   // a unit's type or a city's status in a free slot

VM_INLINE UnitRecord unit_record(uint32_t nation, uint32_t slot) {
  if (!VM_LIKELY(slot < kGgUnitSlots)) gg_fault_index(gg::g_units, nation * kGgUnitSlots + slot);
  return UnitRecord{gg_addr(gg::g_units, nation * kGgUnitSlots + slot)};
}
VM_INLINE CityRecord city_record(uint32_t city) { return CityRecord{gg_addr(gg::g_cities, city)}; }
