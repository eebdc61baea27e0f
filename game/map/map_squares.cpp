// Code segment 1110: every query and update of one map square, one or two screen-buffer bytes
// each (the unit and city searches at most 128 records). Off-map squares are not refused: their
// reads fall on other layers or give 0 and their writes are lost, as the buffer's bounds decide;
// table lookups indexed by such bytes stay on the game's own 16-bit address arithmetic.
#include "game/map/map_squares.h"

#include <array>
#include <bit>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "game/game_globals.h"
#include "game/map/map_screen_buffer.h"
#include "game/map/map_screen_buffer_inline.h"
#include "game/map/map_menuz.h"
#include "game/map/map_standins.h"
#include "game/map/map_window.h"
#include "game/units/units_combat.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

namespace {

constexpr uint16_t kTerrainOcean = kGgTerrainOcean;
constexpr uint16_t kImprovementCity = 0x01;
constexpr uint16_t kImprovementRoad = 0x08;

constexpr uint16_t kMapWidth = kGgMapWidth;
constexpr uint16_t kMapHeight = kGgMapHeight;
constexpr uint16_t kSlots = 128;
constexpr uint8_t kFreeSlot = kGgFreeSlot;
constexpr uint16_t kNone = 0xFFFF;  // -1 in AX
constexpr uint16_t kCityAtErrorX = 100, kCityAtErrorY = 80;

// Built into each query: with the byte's call inline too, the query's frame and the call's
// fold into one straight run (a query is little else).
VM_INLINE uint16_t pixel(uint32_t from, uint16_t x, uint16_t y) {
  return static_cast<uint16_t>(map_screen_buffer_pixel(from, x, y) & 0xFFu);
}
void set_pixel(uint32_t from, uint16_t x, uint16_t y, uint16_t value) {
  rt_call_caller_pops(SetScreenBufferPixel, from, x, y, value);
}
uint16_t units_byte(uint32_t from, uint16_t x, uint16_t y) {
  return pixel(from, static_cast<uint16_t>(x + kLayerUnitsColumn), y);
}
void set_units_byte(uint32_t from, uint16_t x, uint16_t y, uint16_t value) {
  set_pixel(from, static_cast<uint16_t>(x + kLayerUnitsColumn), y, value);
}
uint16_t row(uint16_t y, uint16_t dy) { return static_cast<uint16_t>(y + dy); }


// Stands for a far pointer without host bytes: it holds 0, never the block kept.
constexpr uint8_t kSquaresNoPointer[4] = {0, 0, 0, 0};

// The host bytes every one-byte query reads, kept between queries: the screen buffer's far pointer
// in DGROUP, the 64,000 bytes of the block it held and the 256 words of the terrain table, as the
// accessors' fast path finds them. They stay its answer while no descriptor changes and the pointer
// holds the same block. The pointer is never null, which spares the queries a test of it: before the
// first refresh, and wherever the fast path does not hold the pointer, the block or the table whole,
// it is the stand-in, and the block kept (1) one the stand-in never holds, so the record never holds
// and the queries make the calls. A record that holds thus has both bytes, which spares the queries
// a test of each.
struct SquaresHost {
  uint32_t generation = 0;
  const uint8_t* pointer = kSquaresNoPointer;  // the far pointer's four bytes
  FarPtr block = 1;
  const uint8_t* buffer = nullptr;
  const uint8_t* terrain = nullptr;
};
SquaresHost squares_host;

[[gnu::noinline]] void squares_host_refresh() {
  namespace buffer = map_screen_buffer_inline;
  SquaresHost& h = squares_host;
  h = SquaresHost{};
  h.generation = vm_descriptor_generation;
  const uint8_t* pointer = vm_host_fast(gg_addr(gg::g_lpScreenBuffer), 4);
  const uint8_t* terrain = vm_host_fast(gg_addr(gg::g_terrainByMapColor), 2u * 256);
  if (pointer == nullptr || terrain == nullptr) return;
  FarPtr block;
  std::memcpy(&block, pointer, 4);
  const uint8_t* bytes = vm_host_fast(block, uint32_t{buffer::kBufferWidth} * buffer::kBufferHeight);
  if (bytes == nullptr) return;
  h.pointer = pointer;
  h.block = block;
  h.buffer = bytes;
  h.terrain = terrain;
}

// The kept record while it holds: no descriptor changed and the pointer holds the block kept; else
// null, and the query makes the calls, which work the record out again first (squares_host_renew).
VM_INLINE const SquaresHost* squares_host_kept() {
  const SquaresHost& h = squares_host;
  if (h.generation != vm_descriptor_generation) return nullptr;
  FarPtr block;
  std::memcpy(&block, h.pointer, 4);
  return block == h.block ? &h : nullptr;
}

// Out of the queries' own path, so that the path makes no call and keeps its values in the registers a
// call would clobber.
[[gnu::noinline]] void squares_host_renew() {
  if (squares_host_kept() == nullptr) squares_host_refresh();
}

// GetScreenBufferPixel's byte at (x, y), asked by the body of a query while nothing watches either:
// the two frames stored as one image, the byte read as the call reads it (none at a column or row
// past the buffer). False where a read needs more than the accessors' fast path: the caller makes
// the calls, which store what the image stored alike and fault where they fault.
// `kept` says whether the byte came through the kept record, which is then current for the rest of the query.
VM_INLINE bool pixel_on_host(const FunctionRecord* record, uint32_t ret, uint16_t x, uint16_t y, uint32_t* byte,
                             bool* kept = nullptr) {
  namespace buffer = map_screen_buffer_inline;
  if (!fr_leaf_pair_image(record, ret, VM_FN(GetScreenBufferPixel), record->address, x, y)) return false;
  *byte = 0;
  if (x < buffer::kBufferWidth && y < buffer::kBufferHeight) {
    const SquaresHost* h = squares_host_kept();
    if (h == nullptr) return false;
    *byte = h->buffer[static_cast<uint32_t>(y) * buffer::kBufferWidth + x];
    if (kept) *kept = true;
  }
  return true;
}

// A query of one screen-buffer byte worked out on the host: answer(byte, &ax) gives its AX, false
// where a read of its own needs more than the fast path; an answer that reads the kept record too
// takes answer(byte, kept, &ax), and need not look whether the record is current where kept is true.
template <class Answer>
VM_INLINE bool query_on_host(const FunctionRecord* record, uint32_t ret, uint16_t x, uint16_t y, Answer answer,
                             uint32_t* result) {
  uint32_t byte;
  uint16_t ax;
  bool kept = false;
  if (!pixel_on_host(record, ret, x, y, &byte, &kept)) return false;
  bool answered;
  if constexpr (std::is_invocable_v<Answer, uint32_t, bool, uint16_t*>) answered = answer(byte, kept, &ax);
  else answered = answer(byte, &ax);
  if (!answered) return false;
  *result = rt_set_ax(ax);
  return true;
}

// Word i of a word table, indexed the way the 16-bit code does: no bound, the offset wraps.
VM_INLINE uint16_t table_word(const GameGlobal& table, uint32_t i) {
  return static_cast<uint16_t>(vm_read16(vm_far_add(gg_addr(table), 2u * i)));
}

void note_found_nation(uint16_t nation) {
  gg_write16(gg::g_foundUnitQor, 0, nation);
  gg_write16(gg::g_foundUnitQor2, 0, nation);
}

// The special-resource and hut patterns: ((x AND 3) x 4 + (y AND 3)) against a sum of the
// block's coordinates and the world seed, arithmetic shifts on 16-bit words.
bool pattern_matches(uint16_t x, uint16_t y, uint16_t extra, uint16_t mask) {
  const int16_t sx = static_cast<int16_t>(x), sy = static_cast<int16_t>(y);
  const uint16_t left = static_cast<uint16_t>((x & 3u) * 4u + (y & 3u));
  const uint16_t sum = static_cast<uint16_t>(13 * (sx >> 2) + 11 * (sy >> 2) + gg_read16(gg::g_randomSeed) + extra);
  return left == (sum & mask);
}
bool pattern_row(uint16_t y) {
  const int16_t sy = static_cast<int16_t>(y);
  return sy >= 2 && sy <= 47;
}

// A square's improvements from the two nibble layers of its column: low + 16 x high.
uint16_t improvement_value(uint32_t from, uint16_t column, uint16_t y) {
  const uint16_t low = pixel(from, column, row(y, kLayerImprovementsLowRow));
  const uint16_t high = pixel(from, column, row(y, kLayerImprovementsHighRow));
  return improvements_of_nibbles(low, high);
}

// The same on the host: the query's frame and each layer's call stored as an image, call by call.
VM_INLINE bool improvements_on_host(const FunctionRecord* record, uint32_t ret, uint16_t column, uint16_t y,
                                    uint32_t* result) {
  uint32_t low, high;
  if (!pixel_on_host(record, ret, column, row(y, kLayerImprovementsLowRow), &low) ||
      !pixel_on_host(record, ret, column, row(y, kLayerImprovementsHighRow), &high))
    return false;
  *result = rt_set_ax(improvements_of_nibbles(low, high));
  return true;
}

[[gnu::noinline]] uint32_t tile_improvements_by_calls(uint32_t ret, uint16_t x, uint16_t y) {
  squares_host_renew();
  return fr_framed_leaf(VM_FN(GetTileImprovements), ret,
                        [&](uint16_t) { return rt_set_ax(improvement_value(VM_FROM(GetTileImprovements), x, y)); });
}

[[gnu::noinline]] uint32_t known_improvements_by_calls(uint32_t ret, uint16_t x, uint16_t y) {
  squares_host_renew();
  return fr_framed_leaf(VM_FN(GetKnownTileImprovements), ret, [&](uint16_t) {
    const uint16_t known_x = static_cast<uint16_t>(x + kLayerKnownColumn);
    return rt_set_ax(improvement_value(VM_FROM(GetKnownTileImprovements), known_x, y));
  });
}

}  // namespace

uint32_t IsOnMap(uint32_t ret, uint16_t x, uint16_t y) {
  if (fr_leaf_image(VM_FN(IsOnMap), ret)) return rt_set_ax(x < kMapWidth && y < kMapHeight);
  return fr_framed_leaf(VM_FN(IsOnMap), ret, [&](uint16_t) { return rt_set_ax(x < kMapWidth && y < kMapHeight); });
}

namespace {
// The calls themselves, out of line: the host path's caller then saves no registers for them. Cold as
// well, since the query rarely takes them: the host path's values then stay in the registers a call
// clobbers, where the compiler pushed and popped three callee-saved ones on every query.
[[gnu::noinline, gnu::cold]] uint32_t terrain_by_calls(uint32_t ret, uint16_t x, uint16_t y) {
  squares_host_renew();
  return fr_framed_leaf(VM_FN(GetTerrainType), ret, [&](uint16_t) {
    return rt_set_ax(table_word(gg::g_terrainByMapColor, pixel(VM_FROM(GetTerrainType), x, y)));
  });
}
}  // namespace

uint32_t GetTerrainType(uint32_t ret, uint16_t x, uint16_t y) {
  uint32_t result;
  const auto terrain = [](uint32_t colour, bool kept, uint16_t* ax) {
    const SquaresHost* h = kept ? &squares_host : squares_host_kept();
    if (h != nullptr) {
      std::memcpy(ax, h->terrain + 2u * colour, 2);
      return true;
    }
    const uint8_t* word = vm_host_fast(vm_far_add(gg_addr(gg::g_terrainByMapColor), 2u * colour), 2);
    if (word != nullptr) std::memcpy(ax, word, 2);
    return word != nullptr;
  };
  if (query_on_host(VM_FN(GetTerrainType), ret, x, y, terrain, &result)) return result;
  return terrain_by_calls(ret, x, y);
}

namespace {
[[gnu::noinline]] uint32_t tile_owner_by_calls(uint32_t ret, uint16_t x, uint16_t y) {
  squares_host_renew();
  return fr_framed_leaf(VM_FN(GetTileOwner), ret, [&](uint16_t) {
    return rt_set_ax(owner_in_units_byte(units_byte(VM_FROM(GetTileOwner), x, y)));
  });
}
}  // namespace

uint32_t GetTileOwner(uint32_t ret, uint16_t x, uint16_t y) {
  uint32_t result;
  const auto owner = [](uint32_t b, uint16_t* ax) {
    *ax = owner_in_units_byte(b);
    return true;
  };
  if (query_on_host(VM_FN(GetTileOwner), ret, static_cast<uint16_t>(x + kLayerUnitsColumn), y, owner, &result))
    return result;
  return tile_owner_by_calls(ret, x, y);
}

uint32_t SetTileOwner(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(SetTileOwner), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(SetTileOwner);
    set_units_byte(from, x, y, static_cast<uint16_t>((nation + (units_byte(from, x, y) & kUnitsOccupied)) & 0xFFu));
  });
}

uint32_t AddUnitToTile(uint32_t ret, uint16_t nation, uint16_t unit, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(AddUnitToTile), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(AddUnitToTile);
    const uint16_t there = static_cast<uint16_t>(rt_call_caller_pops(FindUnitAtTile, from, x, y));
    if (there != kNone) rt_call_caller_pops(LinkUnitIntoStack, from, nation, unit, there);
    set_units_byte(from, x, y, static_cast<uint16_t>((nation + kUnitsOccupied) & 0xFFu));
  });
}

uint32_t RemoveUnitFromTile(uint32_t ret, uint16_t nation, uint16_t unit, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(RemoveUnitFromTile), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(RemoveUnitFromTile);
    if (unit_record(nation, unit).next_in_stack() == kFreeSlot) set_units_byte(from, x, y, nation & 0xFFu);
    else rt_call_caller_pops(UnlinkUnitFromStack, from, nation, unit);
  });
}

#if defined(__SSE2__)
namespace {
// A block's mask bit b stands for group 2 * (b / 8) + b % 2, row {0, 3, 2, 1}[b / 2 % 4] of it; each
// byte of the mask is put back into the order of its eight slots.
constexpr std::array<uint8_t, 256> kMapUnitRowOrder = [] {
  std::array<uint8_t, 256> order{};
  constexpr uint32_t kRowOfWord[4] = {0, 3, 2, 1};
  for (uint32_t m = 0; m < 256; ++m)
    for (uint32_t b = 0; b < 8; ++b)
      if (m >> b & 1u) order[m] = static_cast<uint8_t>(order[m] | 1u << (4 * (b & 1u) + kRowOfWord[b >> 1]));
  return order;
}();
}  // namespace
#endif

uint16_t map_unit_slot_at(const uint8_t* rows, uint16_t x, uint16_t y) {
  constexpr uint32_t kRow = gg::g_units.element_bytes;
  static_assert(kRow == 12 && UnitRecord::k_y == UnitRecord::k_x + 1);
  if (x >= 256 || y >= 256) return kNone;
  const uint16_t square = static_cast<uint16_t>(x | y << 8);
  uint16_t slot = 0;
#if defined(__SSE2__)
  // Four rows are 48 bytes. Loaded from the first row's x, the four squares fall on whole words:
  // word 0 and word 6 of the first 16 bytes, word 4 of the second, word 2 of the third. A group's
  // matches are kept on those words only, two groups share a vector a word apart, and four groups
  // pack into one mask of sixteen rows before a branch; a square matched there is still checked for
  // a free slot's leftover coordinates, lowest slot first. The last four rows are left to the plain
  // loop, so that no load reaches past the table.
  constexpr uint16_t kWide = kSlots - 4;
  const __m128i want = _mm_set1_epi16(static_cast<short>(square));
  const __m128i first_words = _mm_setr_epi16(-1, 0, 0, 0, 0, 0, -1, 0);
  const __m128i second_words = _mm_setr_epi16(0, 0, 0, 0, -1, 0, 0, 0);
  const __m128i third_words = _mm_setr_epi16(0, 0, -1, 0, 0, 0, 0, 0);
  const auto group = [&](uint32_t at) {
    if (at >= kWide) return _mm_setzero_si128();
    const uint8_t* p = rows + at * kRow + UnitRecord::k_x;
    const auto match = [&](const uint8_t* q, __m128i words) {
      return _mm_and_si128(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), want), words);
    };
    return _mm_or_si128(_mm_or_si128(match(p, first_words), match(p + 16, second_words)), match(p + 32, third_words));
  };
  for (; slot < kWide; slot = static_cast<uint16_t>(slot + 16)) {
    const __m128i low = _mm_or_si128(group(slot), _mm_slli_si128(group(slot + 4u), 2));
    const __m128i high = _mm_or_si128(group(slot + 8u), _mm_slli_si128(group(slot + 12u), 2));
    const auto mask = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
    if (mask == 0) continue;
    for (uint32_t hits = kMapUnitRowOrder[mask & 0xFFu] | uint32_t{kMapUnitRowOrder[mask >> 8]} << 8; hits != 0;
         hits &= hits - 1) {
      const uint16_t at = static_cast<uint16_t>(slot + std::countr_zero(hits));
      if (rows[at * kRow + UnitRecord::k_type] != kFreeSlot) return at;
    }
  }
  slot = kWide;
#endif
  for (; slot < kSlots; ++slot) {
    const uint8_t* r = rows + slot * kRow;
    if (r[UnitRecord::k_type] != kFreeSlot && r[UnitRecord::k_x] == x && r[UnitRecord::k_y] == y) return slot;
  }
  return kNone;
}

uint32_t FindUnitAtTile(uint32_t ret, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(FindUnitAtTile), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(FindUnitAtTile);
    const uint16_t nation = static_cast<uint16_t>(rt_call_caller_pops(GetTileUnitQor, from, x, y));
    if (nation == kNone) return rt_set_ax(kNone);
    // The nation's 128 rows on the host when they all lie inside their segment, so that no read of
    // them can fault (a stop address keeps every read on the accessors).
    const uint8_t* rows = nation < kGgNations && vm_stop_entry == 0
                              ? vm_try_host(gg_addr(gg::g_units, nation * kSlots), kSlots * gg::g_units.element_bytes)
                              : nullptr;
    if (rows != nullptr) {
      const uint16_t slot = map_unit_slot_at(rows, x, y);
      if (slot != kNone) {
        note_found_nation(nation);
        return rt_set_ax(slot);
      }
    } else {
      for (uint16_t slot = 0; slot < kSlots; ++slot) {
        const UnitRecord u = unit_record(nation, slot);
        if (u.type() != kFreeSlot && u.x() == x && u.y() == y) {
          note_found_nation(nation);
          return rt_set_ax(slot);
        }
      }
    }
    // The layer claimed units that are not there: the square is cleared, nation and all.
    set_units_byte(from, x, y, 0);
    return rt_set_ax(kNone);
  });
}

namespace {
[[gnu::noinline]] uint32_t tile_unit_nation_by_calls(uint32_t ret, uint16_t x, uint16_t y) {
  squares_host_renew();
  return fr_framed_leaf(VM_FN(GetTileUnitQor), ret, [&](uint16_t) {
    return rt_set_ax(unit_nation_in_units_byte(units_byte(VM_FROM(GetTileUnitQor), x, y)));
  });
}
}  // namespace

uint32_t GetTileUnitQor(uint32_t ret, uint16_t x, uint16_t y) {
  uint32_t result;
  const auto nation = [](uint32_t b, uint16_t* ax) {
    *ax = unit_nation_in_units_byte(b);
    return true;
  };
  if (query_on_host(VM_FN(GetTileUnitQor), ret, static_cast<uint16_t>(x + kLayerUnitsColumn), y, nation, &result))
    return result;
  return tile_unit_nation_by_calls(ret, x, y);
}

uint32_t MarkTileOccupied(uint32_t ret, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(MarkTileOccupied), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(MarkTileOccupied);
    set_units_byte(from, x, y, static_cast<uint16_t>((units_byte(from, x, y) & 7u) | kUnitsOccupied));
  });
}

uint32_t TileHasRoad(uint32_t ret, uint16_t x, uint16_t y) {
  return fr_framed_leaf(VM_FN(TileHasRoad), ret, [&](uint16_t) {
    return rt_set_ax(rt_call_caller_pops(GetTileImprovements, VM_FROM(TileHasRoad), x, y) & kImprovementRoad);
  });
}

uint32_t GetTileImprovements(uint32_t ret, uint16_t x, uint16_t y) {
  uint32_t result;
  if (improvements_on_host(VM_FN(GetTileImprovements), ret, x, y, &result)) return result;
  return tile_improvements_by_calls(ret, x, y);
}

uint32_t GetKnownTileImprovements(uint32_t ret, uint16_t x, uint16_t y) {
  uint32_t result;
  const auto known_x = static_cast<uint16_t>(x + kLayerKnownColumn);
  if (improvements_on_host(VM_FN(GetKnownTileImprovements), ret, known_x, y, &result)) return result;
  return known_improvements_by_calls(ret, x, y);
}

uint32_t SyncKnownTileImprovements(uint32_t ret, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(SyncKnownTileImprovements), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(SyncKnownTileImprovements);
    const uint16_t kx = static_cast<uint16_t>(x + kLayerKnownColumn);
    for (uint16_t dy : {kLayerImprovementsLowRow, kLayerImprovementsHighRow})
      set_pixel(from, kx, row(y, dy), pixel(from, x, row(y, dy)));
  });
}

uint32_t SetTileImprovementBits(uint32_t ret, uint16_t bits, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(SetTileImprovementBits), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(SetTileImprovementBits);
    const int16_t value = static_cast<int16_t>(bits);
    const uint16_t low_row = row(y, kLayerImprovementsLowRow), high_row = row(y, kLayerImprovementsHighRow);
    if (value == 0) {
      set_pixel(from, x, low_row, 0);
      set_pixel(from, x, high_row, 0);
    } else if (value <= 15) {
      set_pixel(from, x, low_row, static_cast<uint16_t>((pixel(from, x, low_row) | bits) & 0xFFu));
    } else {
      // One nibble per call: the low four bits of a high-nibble argument are dropped.
      set_pixel(from, x, high_row, static_cast<uint16_t>((pixel(from, x, high_row) | (value >> 4)) & 0xFFu));
    }
    if (gg_read16(gg::g_activeQor) == gg_read16(gg::g_humanPlayer))
      rt_call_caller_pops(SyncKnownTileImprovements, from, x, y);
  });
}

uint32_t ClearTileImprovementBits(uint32_t ret, uint16_t bits, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(ClearTileImprovementBits), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(ClearTileImprovementBits);
    const uint16_t low_row = row(y, kLayerImprovementsLowRow), high_row = row(y, kLayerImprovementsHighRow);
    if (bits & 0x0Fu) set_pixel(from, x, low_row, static_cast<uint16_t>(pixel(from, x, low_row) & ~bits & 0xFFu));
    if (bits & 0xF0u) {
      const uint16_t high = static_cast<uint16_t>(static_cast<int16_t>(bits) >> 4);
      set_pixel(from, x, high_row, static_cast<uint16_t>(pixel(from, x, high_row) & ~high & 0xFFu));
    }
  });
}

uint32_t CityAt(uint32_t ret, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(CityAt), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(CityAt);
    const uint16_t owner = static_cast<uint16_t>(rt_call_caller_pops(GetTileOwner, from, x, y));
    for (uint16_t city = 0; city < kSlots; ++city) {
      const CityRecord c = city_record(city);
      if (c.status() != kFreeSlot && c.x() == x && c.y() == y) {
        note_found_nation(owner);  // the square's units-layer nation, not the city's owner
        return rt_set_ax(city);
      }
    }
    rt_call_caller_pops(ShowTextDialog, from, gg_addr(gg::g_strCityAtError), kCityAtErrorX, kCityAtErrorY);
    return rt_set_ax(kNone);
  });
}

uint32_t Sign(uint32_t ret, uint16_t value) {
  return fr_framed_leaf(VM_FN(Sign), ret, [&](uint16_t) {
    const int16_t v = static_cast<int16_t>(value);
    return rt_set_ax(v > 0 ? 1u : v < 0 ? kNone : 0u);
  });
}

bool map_has_special_resource(uint16_t x, uint16_t y) { return pattern_row(y) && pattern_matches(x, y, 0, 15); }

uint32_t HasSpecialResource(uint32_t ret, uint16_t terrain, uint16_t x, uint16_t y) {
  return fr_framed_leaf(VM_FN(HasSpecialResource), ret,
                        [&](uint16_t) { return rt_set_ax(map_has_special_resource(x, y)); });
}

uint32_t HasHut(uint32_t ret, uint16_t terrain, uint16_t x, uint16_t y) {
  return fr_framed_leaf(VM_FN(HasHut), ret, [&](uint16_t) {
    if (terrain == kTerrainOcean) return rt_set_ax(0);
    // Bit 0, the barbarians' bit, also marks a hut already entered.
    const uint32_t square = static_cast<uint32_t>(x) * kMapHeight + y;
    if (vm_read8(vm_far_add(gg_addr(gg::g_tileVisibility), square)) & 1u) return rt_set_ax(0);
    if (!pattern_row(y) || !pattern_matches(x, y, 8, 31)) return rt_set_ax(0);
    const uint32_t improvements = rt_call_caller_pops(GetTileImprovements, VM_FROM(HasHut), x, y);
    return rt_set_ax((improvements & kImprovementCity) == 0);
  });
}

namespace {
[[gnu::noinline]] uint32_t body_id_by_calls(uint32_t ret, uint16_t x, uint16_t y) {
  squares_host_renew();
  return fr_framed_leaf(VM_FN(GetBodyId), ret,
                        [&](uint16_t) { return rt_set_ax(pixel(VM_FROM(GetBodyId), x, row(y, kLayerBodyRow))); });
}
}  // namespace

uint32_t GetBodyId(uint32_t ret, uint16_t x, uint16_t y) {
  uint32_t result;
  const auto body = [](uint32_t b, uint16_t* ax) {
    *ax = static_cast<uint16_t>(b);
    return true;
  };
  if (query_on_host(VM_FN(GetBodyId), ret, x, row(y, kLayerBodyRow), body, &result)) return result;
  return body_id_by_calls(ret, x, y);
}

uint32_t GetBodySize(uint32_t ret, uint16_t x, uint16_t y) {
  return fr_framed_leaf(VM_FN(GetBodySize), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(GetBodySize);
    const uint16_t body = pixel(from, x, row(y, kLayerBodyRow));
    const bool ocean = rt_call_caller_pops(GetTerrainType, from, x, y) == kTerrainOcean;
    return rt_set_ax(table_word(gg::g_bodySizes, ocean ? 64u + body : body));
  });
}
