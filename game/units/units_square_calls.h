// The square queries a search asks of the map many times over (WrapMapX, IsOnMap, GetTerrainType,
// GetTileImprovements, GetTileOwner, GetTileUnitQor, FindUnitAtTile, GetBodyId), answered on the host while none
// of them is watched: no hook on them or on GetScreenBufferPixel under them, no stop address, shadow
// levels and stack bytes on host memory to spare. Their calls write only below SP (and FindUnitAtTile
// the found nation, which the host writes alike), each callee the same bytes and shadow levels on
// every call from the same caller, so what a run of them leaves is what the last call of each callee
// left, taken in the order of those last calls. flush() makes exactly those calls, which read the
// squares unchanged: the stack, the shadow levels, the low-water mark and AX end as the whole run
// left them. The caller flushes before any call of its own, so that a probe on it, or a fault in
// it, sees the machine the 16-bit program left; a square whose answer needs more than the host
// (a units layer naming units that are not there) is asked by the call itself, after a flush.
// Between its queries and the flush a caller keeps SP, BP and the other registers as they were, and
// writes no unit's type or square and no map layer: the flush's calls read what the queries read.
#pragma once
#include <cstdint>
#include <cstring>
#include <exception>

#include "game/game_globals.h"
#include "game/map/map_screen_buffer.h"
#include "game/map/map_squares.h"
#include "game/units/units_goto.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm.h"
#include "machine/vm_frame.h"

// What the square queries find on the host, kept across their callers' records: the screen
// buffer's pointer, the block it held and the terrain table, then each nation's unit rows as they
// are first asked. They stay the answer while no descriptor changes and the pointer holds the same
// block; looking them up again at every check cost more than the queries the check spares.
struct UnitsSquaresHost {
  bool known = false;
  uint32_t generation = 0;
  const uint8_t* pointer = nullptr;  // g_lpScreenBuffer's four bytes
  FarPtr block = 0;
  const uint8_t* buffer = nullptr;
  const uint8_t* terrains = nullptr;
  uint32_t rows_known = 0;  // by nation
  const uint8_t* rows[kGgNations] = {};
};
inline UnitsSquaresHost units_squares_host;

class UnitsSquareCalls {
 public:
  explicit UnitsSquareCalls(uint32_t from) : from_(from), exceptions_(std::uncaught_exceptions()) {}
  // What is left pending is laid down when the caller's body ends, AX kept as the body set it; not
  // while a fault unwinds, where the machine is the fault's.
  ~UnitsSquareCalls() {
    if (count_ == 0 || std::uncaught_exceptions() != exceptions_) return;
    const uint16_t ax = vm_regs.ax;
    flush();
    vm_regs.ax = ax;
  }
  UnitsSquareCalls(const UnitsSquareCalls&) = delete;
  UnitsSquareCalls& operator=(const UnitsSquareCalls&) = delete;

  uint16_t wrap(uint16_t x) {
    if (!ready()) return call(kWrap, x, 0);
    const int16_t v = static_cast<int16_t>(x);
    constexpr int16_t kWidth = kGgMapWidth;
    return note(kWrap, x, 0, static_cast<uint16_t>(v < 0 ? v + kWidth : v >= kWidth ? v - kWidth : v));
  }
  bool on_map(uint16_t x, uint16_t y) {
    if (!ready()) return call(kOnMap, x, y) != 0;
    return note(kOnMap, x, y, x < kGgMapWidth && y < kGgMapHeight) != 0;
  }
  uint16_t terrain(uint16_t x, uint16_t y) {
    if (!ready()) return call(kTerrain, x, y);
    return note(kTerrain, x, y, terrain_on_host(x, y));
  }
  uint16_t improvements(uint16_t x, uint16_t y) {
    if (!ready()) return call(kImprovements, x, y);
    return note(kImprovements, x, y, improvements_on_host(x, y));
  }
  uint16_t body(uint16_t x, uint16_t y) {
    if (!ready()) return call(kBody, x, y);
    return note(kBody, x, y, pixel(x, static_cast<uint16_t>(y + kLayerBodyRow)));
  }
  uint16_t owner(uint16_t x, uint16_t y) {
    if (!ready()) return call(kOwner, x, y);
    return note(kOwner, x, y, owner_in_units_byte(units_byte(x, y)));
  }
  uint16_t unit_nation(uint16_t x, uint16_t y) {
    if (!ready()) return call(kUnitNation, x, y);
    return note(kUnitNation, x, y, unit_nation_in_units_byte(units_byte(x, y)));
  }
  // FindUnitAtTile: the lowest slot of the square's nation standing there, the nation noted as found.
  uint16_t unit_at(uint16_t x, uint16_t y) {
    if (!ready()) return call(kUnitAt, x, y);
    const uint16_t nation = unit_nation_in_units_byte(units_byte(x, y));
    if (nation == kNone) return note(kUnitAt, x, y, kNone);
    if (const uint8_t* rows = nation_rows(nation)) {
      const uint16_t slot = map_unit_slot_at(rows, x, y);
      if (slot != kNone) {
        gg_write16(gg::g_foundUnitQor, 0, nation);
        gg_write16(gg::g_foundUnitQor2, 0, nation);
        return note(kUnitAt, x, y, slot);
      }
    }
    flush();
    return call(kUnitAt, x, y);
  }

  // The last call of each callee since the last flush, in the order they were made.
  void flush() {
    if (count_ == 0) return;
    Callee order[kCallees];
    uint32_t n = 0;
    for (uint32_t c = 0; c < kCallees; ++c)
      if (pending_[c].order != 0) {
        uint32_t i = n++;
        for (; i > 0 && pending_[order[i - 1]].order > pending_[c].order; --i) order[i] = order[i - 1];
        order[i] = static_cast<Callee>(c);
      }
    // A last call is made only where no later one writes again every byte, shadow level and
    // register it leaves.
    bool covered[kCallees];
    for (uint32_t i = n, later = 0; i-- > 0;) {
      covered[i] = (later & kCoveredBy[order[i]]) != 0;
      later |= 1u << order[i];
    }
    for (uint32_t i = 0; i < n; ++i) {
      const Pending p = pending_[order[i]];
      pending_[order[i]].order = 0;
      if (!covered[i]) call(order[i], p.a, p.b);
    }
    count_ = 0;
    state_ = kUnknown;  // the calls the caller makes next may change what can watch
  }

  // Whether the next query is answered on the host (for the tests).
  bool on_host() { return ready(); }

  enum Callee : uint8_t { kWrap, kOnMap, kTerrain, kImprovements, kBody, kOwner, kUnitNation, kUnitAt, kCallees };
  // A square's terrain and improvements as the host answers them, no call noted: only while
  // on_host(), for a caller that works out afterwards which queries it made and notes the calls they
  // stand for with noted(), in the order it made them.
  uint16_t terrain_on_host(uint16_t x, uint16_t y) const {
    uint16_t w;
    std::memcpy(&w, terrains_ + 2u * pixel(x, y), 2);
    return w;
  }
  uint16_t improvements_on_host(uint16_t x, uint16_t y) const {
    // On the map, as nearly every square asked is, both rows lie inside the buffer.
    if (x < kGgMapWidth && y < kGgMapHeight) {
      const uint8_t* p = buffer_ + uint32_t{y} * kBufferWidth + x;
      return improvements_of_nibbles(p[kLayerImprovementsLowRow * kBufferWidth], p[kLayerImprovementsHighRow * kBufferWidth]);
    }
    return improvements_of_nibbles(pixel(x, static_cast<uint16_t>(y + kLayerImprovementsLowRow)),
                                   pixel(x, static_cast<uint16_t>(y + kLayerImprovementsHighRow)));
  }
  void noted(Callee c, uint16_t a, uint16_t b, uint16_t ax) { note(c, a, b, ax); }
  // The square's terrain and improvements at once, for a square on the map.
  void map_square_on_host(uint16_t x, uint16_t y, uint16_t& terrain, uint16_t& improvements) const {
    const uint8_t* p = buffer_ + uint32_t{y} * kBufferWidth + x;
    std::memcpy(&terrain, terrains_ + 2u * p[0], 2);
    improvements = improvements_of_nibbles(p[kLayerImprovementsLowRow * kBufferWidth], p[kLayerImprovementsHighRow * kBufferWidth]);
  }

 private:
  enum State : uint8_t { kUnknown, kWatched, kQuiet };
  struct Pending {
    uint32_t order;  // 0: no call since the last flush
    uint16_t a, b;
  };
  static constexpr uint16_t kNone = 0xFFFF;
  static constexpr uint16_t kBufferWidth = 320, kBufferHeight = 200;
  static_assert(kGgMapWidth <= kBufferWidth && kGgMapHeight + kLayerImprovementsHighRow <= kBufferHeight);
  // FindUnitAtTile's frame and the two below it (GetTileUnitQor, GetScreenBufferPixel) with their
  // arguments: the deepest of the queries.
  static constexpr uint32_t kLevels = 3, kStackBytes = 64;

  // The callees whose later call writes again all a callee's call leaves, by bit. WrapMapX and
  // IsOnMap are far leaves of one and two argument words without locals, within what any later
  // query of two words writes; GetTerrainType, GetBodyId, GetTileOwner and GetTileUnitQor are far
  // leaves of two words without locals that ask one screen-buffer byte, the same bytes and levels
  // each.
  static constexpr uint32_t kAllCallees = (1u << kCallees) - 1;
  static constexpr uint32_t kOneByte = 1u << kTerrain | 1u << kBody | 1u << kOwner | 1u << kUnitNation;
  static constexpr uint32_t kCoveredBy[kCallees] = {
      kAllCallees & ~(1u << kWrap), kAllCallees & ~(1u << kWrap | 1u << kOnMap), kOneByte, 0, kOneByte, kOneByte, kOneByte, 0};
  static_assert(kWrap == 0 && kOnMap == 1 && kTerrain == 2 && kImprovements == 3 && kBody == 4 && kOwner == 5 &&
                kUnitNation == 6 && kUnitAt == 7);
  // Every query asks this first: the quiet state, the common one, is told by one test.
  bool ready() {
    if (VM_LIKELY(state_ == kQuiet)) return true;
    return ready_after_check();
  }
  [[gnu::noinline]] bool ready_after_check() {
    if (state_ == kUnknown) state_ = check() ? kQuiet : kWatched;
    return state_ == kQuiet;
  }
  bool check() {
    static const FunctionRecord* const kWatchable[] = {VM_FN(WrapMapX),       VM_FN(IsOnMap),
                                                       VM_FN(GetTerrainType), VM_FN(GetTileImprovements),
                                                       VM_FN(GetTileOwner),   VM_FN(GetTileUnitQor),
                                                       VM_FN(FindUnitAtTile), VM_FN(GetBodyId),
                                                       VM_FN(GetScreenBufferPixel)};
    if (vm_stop_entry != 0 || !fr_leaves_unwatched(kWatchable, 9, kLevels, kStackBytes)) return false;
    UnitsSquaresHost& h = units_squares_host;
    if (!h.known || h.generation != vm_descriptor_generation || !holds_block(h)) look_up(h);
    buffer_ = h.buffer;
    terrains_ = h.terrains;
    return buffer_ != nullptr && terrains_ != nullptr;
  }
  static bool holds_block(const UnitsSquaresHost& h) {
    if (h.pointer == nullptr) return true;  // nothing to answer from until a descriptor changes
    FarPtr block;
    std::memcpy(&block, h.pointer, 4);
    return block == h.block;
  }
  [[gnu::noinline]] static void look_up(UnitsSquaresHost& h) {
    h = UnitsSquaresHost{};
    h.known = true;
    h.generation = vm_descriptor_generation;
    h.pointer = vm_try_host(gg_addr(gg::g_lpScreenBuffer), 4);
    if (h.pointer == nullptr) return;
    std::memcpy(&h.block, h.pointer, 4);
    h.buffer = vm_try_host(h.block, uint32_t{kBufferWidth} * kBufferHeight);
    h.terrains = vm_try_host(gg_addr(gg::g_terrainByMapColor), 2u * 256u);
  }
  static const uint8_t* nation_rows(uint16_t nation) {
    UnitsSquaresHost& h = units_squares_host;
    if (!(h.rows_known >> nation & 1u)) {
      h.rows[nation] = vm_try_host(gg_addr(gg::g_units, nation * kGgUnitSlots), kGgUnitSlots * gg::g_units.element_bytes);
      h.rows_known |= 1u << nation;
    }
    return h.rows[nation];
  }
  uint16_t pixel(uint16_t x, uint16_t y) const {
    return x < kBufferWidth && y < kBufferHeight ? buffer_[uint32_t{y} * kBufferWidth + x] : uint16_t{0};
  }
  uint16_t units_byte(uint16_t x, uint16_t y) const { return pixel(static_cast<uint16_t>(x + kLayerUnitsColumn), y); }

  uint16_t note(Callee c, uint16_t a, uint16_t b, uint16_t ax) {
    pending_[c] = Pending{++count_, a, b};
    vm_regs.ax = ax;
    return ax;
  }
  uint16_t call(Callee c, uint16_t a, uint16_t b) const {
    switch (c) {
      case kWrap: return static_cast<uint16_t>(rt_call_caller_pops(WrapMapX, from_, a));
      case kOnMap: return static_cast<uint16_t>(rt_call_caller_pops(IsOnMap, from_, a, b));
      case kTerrain: return static_cast<uint16_t>(rt_call_caller_pops(GetTerrainType, from_, a, b));
      case kImprovements: return static_cast<uint16_t>(rt_call_caller_pops(GetTileImprovements, from_, a, b));
      case kBody: return static_cast<uint16_t>(rt_call_caller_pops(GetBodyId, from_, a, b));
      case kOwner: return static_cast<uint16_t>(rt_call_caller_pops(GetTileOwner, from_, a, b));
      case kUnitNation: return static_cast<uint16_t>(rt_call_caller_pops(GetTileUnitQor, from_, a, b));
      default: return static_cast<uint16_t>(rt_call_caller_pops(FindUnitAtTile, from_, a, b));
    }
  }

  uint32_t from_;
  int exceptions_;
  State state_ = kUnknown;
  uint32_t count_ = 0;
  Pending pending_[kCallees] = {};
  const uint8_t* buffer_ = nullptr;    // the screen buffer's 320 x 200 bytes
  const uint8_t* terrains_ = nullptr;  // g_terrainByMapColor's word for every colour
};

// The direction rings g_dirDX and g_dirDY as the callers of the square queries step round a square:
// read from their host bytes, looked up at the first step, while no stop address keeps every read
// on the accessors. Nothing the game does writes them.
class UnitsDirectionRings {
 public:
  uint16_t dx(uint32_t i) const { return step(0, gg::g_dirDX, i); }
  uint16_t dy(uint32_t i) const { return step(1, gg::g_dirDY, i); }

 private:
  // Inline by force: a rule's loop steps round a square by it tens of thousands of times a turn.
  // Before the first look the rings are null as well, so the fast path tests nothing else.
  VM_INLINE uint16_t step(uint32_t k, const GameGlobal& g, uint32_t i) const {
    if (VM_LIKELY(rings_[k] != nullptr && i < g.count)) {
      uint16_t v;
      std::memcpy(&v, rings_[k] + 2u * i, 2);
      return v;
    }
    return first_or_slow_step(k, g, i);
  }
  [[gnu::noinline]] uint16_t first_or_slow_step(uint32_t k, const GameGlobal& g, uint32_t i) const {
    if (!looked_) look();
    if (rings_[k] == nullptr || i >= g.count) return gg_read16(g, i);
    uint16_t v;
    std::memcpy(&v, rings_[k] + 2u * i, 2);
    return v;
  }
  void look() const {
    looked_ = true;
    if (vm_stop_entry != 0) return;
    rings_[0] = vm_try_host(gg_addr(gg::g_dirDX), gg::g_dirDX.bytes());
    rings_[1] = vm_try_host(gg_addr(gg::g_dirDY), gg::g_dirDY.bytes());
    if (rings_[0] == nullptr || rings_[1] == nullptr) rings_[0] = rings_[1] = nullptr;
  }
  mutable const uint8_t* rings_[2] = {};
  mutable bool looked_ = false;
};
