// Code segment 11C8: distances, random numbers, the nearest-searches and the population text.
// All arithmetic is the 16-bit code's: signed words, results cut to 16 bits.
#include "game/units/units_utilities.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_drawing.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"

namespace {

constexpr uint16_t kSlots = 128;
constexpr uint8_t kFreeSlot = kGgFreeSlot;
constexpr uint16_t kUtilitiesNone = 0xFFFF;
constexpr int16_t kMapWidth = kGgMapWidth;
constexpr int16_t kHalfMapWidth = 40;

using game_words::s16;
using game_words::u16;

// The slot of the nearest record whose square the visitor yields (strictly nearer wins, so ties
// keep the lower slot); g_nearestDistance keeps the distance, 999 when nothing counted.
template <class Square>
uint16_t nearest(uint32_t from, uint16_t x, uint16_t y, bool unwatched, Square square) {
  int16_t best = kNearestNone;
  uint16_t result = kUtilitiesNone;
  const auto count = [&](uint16_t slot, int16_t d) {
    if (d < best) {
      best = d;
      result = slot;
    }
  };
  if (!unwatched) {
    for (uint16_t slot = 0; slot < kSlots; ++slot) {
      uint16_t sx = 0, sy = 0;
      if (square(slot, sx, sy)) count(slot, s16(rt_call_caller_pops(MapDistance, from, x, sx, y, sy)));
    }
  } else {
    // Every candidate but the last measured on the host; the last one's call is made.
#if defined(__SSE2__)
    // The candidates' squares first, then their distances eight at a time on the 16-bit words the
    // calls compute on: the nearest is the first slot of the least distance below the start's.
    alignas(16) int16_t xs[kSlots], ys[kSlots], counted[kSlots];
    uint16_t last = kUtilitiesNone;
    for (uint16_t slot = 0; slot < kSlots; ++slot) {
      uint16_t sx = 0, sy = 0;
      const bool candidate = square(slot, sx, sy);
      xs[slot] = s16(sx);
      ys[slot] = s16(sy);
      counted[slot] = candidate ? int16_t{-1} : int16_t{0};
      if (candidate) last = slot;
    }
    if (last != kUtilitiesNone) {
      counted[last] = 0;
      const uint16_t lx = u16(xs[last]), ly = u16(ys[last]);
      const __m128i qx = _mm_set1_epi16(s16(x)), qy = _mm_set1_epi16(s16(y)), zero = _mm_setzero_si128();
      const __m128i half_width = _mm_set1_epi16(kHalfMapWidth), width = _mm_set1_epi16(kMapWidth);
      const __m128i none = _mm_set1_epi16(kNearestNone);
      const auto abs16 = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
      // Halving as the division does: only -32768 is negative here, and it halves exactly.
      const auto half = [](__m128i v) { return _mm_srai_epi16(v, 1); };
      alignas(16) int16_t distances[kSlots];
      __m128i least = none;
      for (uint32_t i = 0; i < kSlots; i += 8) {
        const auto at = [&](const int16_t* a) { return _mm_load_si128(reinterpret_cast<const __m128i*>(a + i)); };
        __m128i dx = abs16(_mm_sub_epi16(qx, at(xs)));
        const __m128i across = _mm_cmpgt_epi16(dx, half_width);
        dx = _mm_or_si128(_mm_and_si128(across, _mm_sub_epi16(width, dx)), _mm_andnot_si128(across, dx));
        const __m128i a = abs16(dx), b = abs16(abs16(_mm_sub_epi16(qy, at(ys))));
        const __m128i wide = _mm_cmpgt_epi16(a, b);
        const __m128i d = _mm_or_si128(_mm_and_si128(wide, _mm_add_epi16(a, half(b))),
                                       _mm_andnot_si128(wide, _mm_add_epi16(b, half(a))));
        const __m128i mask = at(counted);
        const __m128i kept = _mm_or_si128(_mm_and_si128(mask, d), _mm_andnot_si128(mask, none));
        _mm_store_si128(reinterpret_cast<__m128i*>(distances + i), kept);
        least = _mm_min_epi16(least, kept);
      }
      alignas(16) int16_t lanes[8];
      _mm_store_si128(reinterpret_cast<__m128i*>(lanes), least);
      const int16_t nearest_distance = *std::min_element(lanes, lanes + 8);
      if (nearest_distance < best)
        count(static_cast<uint16_t>(std::find(distances, distances + kSlots, nearest_distance) - distances), nearest_distance);
      count(last, s16(rt_call_caller_pops(MapDistance, from, x, lx, y, ly)));
    }
#else
    // From a square with byte coordinates, as the records' are, no sum of the distance wraps and it
    // is at least the rows' difference: a candidate that many rows off cannot be strictly nearer
    // and is skipped.
    const bool byte_square = x < 256 && y < 256;
    uint16_t last = kUtilitiesNone, lx = 0, ly = 0;
    for (uint16_t slot = 0; slot < kSlots; ++slot) {
      uint16_t sx = 0, sy = 0;
      if (!square(slot, sx, sy)) continue;
      const bool too_far = byte_square && std::abs(int32_t{y} - int32_t{ly}) >= best;
      if (last != kUtilitiesNone && !too_far) count(last, units_map_distance(x, lx, y, ly));
      last = slot;
      lx = sx;
      ly = sy;
    }
    if (last != kUtilitiesNone) count(last, s16(rt_call_caller_pops(MapDistance, from, x, lx, y, ly)));
#endif
  }
  gg_write16(gg::g_nearestDistance, 0, u16(best));
  return result;
}

#if defined(__SSE2__)
// The nearest search over a table's host rows, no visitor: each row's x, y and free-marker bytes
// (at kOffset, one after the other) come from one 32-bit load, eight rows at a time, and the
// candidates' distances are worked out on those words at once. The same answers as nearest() with
// a visitor on the rows: the last candidate's distance is the call's, the others' the host's,
// strictly nearer winning.
template <uint32_t kStride, uint32_t kOffset>
uint16_t nearest_on_rows(uint32_t from, uint16_t x, uint16_t y, const uint8_t* rows, uint16_t excluded) {
  const __m128i qx = _mm_set1_epi16(s16(x)), qy = _mm_set1_epi16(s16(y)), zero = _mm_setzero_si128();
  const __m128i half_width = _mm_set1_epi16(kHalfMapWidth), width = _mm_set1_epi16(kMapWidth);
  const __m128i none = _mm_set1_epi16(kNearestNone), low_byte = _mm_set1_epi16(0xFF);
  const __m128i free_marker = _mm_set1_epi16(-1), left_out = _mm_set1_epi16(s16(excluded));
  const __m128i lane = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
  const auto abs16 = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
  // Halving as the division does: only -32768 is negative here, and it halves exactly.
  const auto half = [](__m128i v) { return _mm_srai_epi16(v, 1); };
  const auto word_at = [rows](uint32_t slot) {
    int32_t w;
    std::memcpy(&w, rows + slot * kStride + kOffset, 4);
    return w;
  };
  const auto four = [&](uint32_t slot) {
    const __m128i a = _mm_unpacklo_epi32(_mm_cvtsi32_si128(word_at(slot)), _mm_cvtsi32_si128(word_at(slot + 1)));
    const __m128i b = _mm_unpacklo_epi32(_mm_cvtsi32_si128(word_at(slot + 2)), _mm_cvtsi32_si128(word_at(slot + 3)));
    return _mm_unpacklo_epi64(a, b);
  };
  alignas(16) int16_t distances[kSlots];
  uint64_t candidates[2] = {};
  for (uint32_t i = 0; i < kSlots; i += 8) {
    const __m128i low = four(i), high = four(i + 4);
    // The low words (x and y) and the third bytes (the free marker), each sign-extended so that
    // the saturating pack keeps them exactly.
    const __m128i squares = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(low, 16), 16),
                                            _mm_srai_epi32(_mm_slli_epi32(high, 16), 16));
    const __m128i markers = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(low, 8), 24),
                                            _mm_srai_epi32(_mm_slli_epi32(high, 8), 24));
    const __m128i sx = _mm_and_si128(squares, low_byte), sy = _mm_srli_epi16(squares, 8);
    const __m128i slots = _mm_add_epi16(_mm_set1_epi16(static_cast<int16_t>(i)), lane);
    const __m128i skipped = _mm_or_si128(_mm_cmpeq_epi16(markers, free_marker), _mm_cmpeq_epi16(slots, left_out));
    __m128i dx = abs16(_mm_sub_epi16(qx, sx));
    const __m128i across = _mm_cmpgt_epi16(dx, half_width);
    dx = _mm_or_si128(_mm_and_si128(across, _mm_sub_epi16(width, dx)), _mm_andnot_si128(across, dx));
    const __m128i a = abs16(dx), b = abs16(abs16(_mm_sub_epi16(qy, sy)));
    const __m128i wide = _mm_cmpgt_epi16(a, b);
    const __m128i d = _mm_or_si128(_mm_and_si128(wide, _mm_add_epi16(a, half(b))),
                                   _mm_andnot_si128(wide, _mm_add_epi16(b, half(a))));
    _mm_store_si128(reinterpret_cast<__m128i*>(distances + i),
                    _mm_or_si128(_mm_andnot_si128(skipped, d), _mm_and_si128(skipped, none)));
    const auto taken = static_cast<uint64_t>(~_mm_movemask_epi8(_mm_packs_epi16(skipped, zero)) & 0xFF);
    candidates[i / 64] |= taken << (i % 64);
  }
  int16_t best = kNearestNone;
  uint16_t result = kUtilitiesNone;
  if ((candidates[0] | candidates[1]) != 0) {
    const auto last = static_cast<uint16_t>(candidates[1] != 0 ? 127 - std::countl_zero(candidates[1])
                                                                : 63 - std::countl_zero(candidates[0]));
    // The last candidate's host distance is its call's, so counting it here as well changes nothing.
    __m128i least = none;
    for (uint32_t i = 0; i < kSlots; i += 8)
      least = _mm_min_epi16(least, _mm_load_si128(reinterpret_cast<const __m128i*>(distances + i)));
    least = _mm_min_epi16(least, _mm_shuffle_epi32(least, 0x4E));
    least = _mm_min_epi16(least, _mm_shuffle_epi32(least, 0xB1));
    least = _mm_min_epi16(least, _mm_shufflelo_epi16(least, 0xB1));
    const auto nearest_distance = static_cast<int16_t>(_mm_cvtsi128_si32(least));
    if (nearest_distance < best) {
      // The first slot at that distance: the non-candidates hold kNearestNone, which is more.
      const __m128i wanted = _mm_shufflelo_epi16(least, 0);
      const __m128i all = _mm_unpacklo_epi64(wanted, wanted);
      for (uint32_t i = 0;; i += 8) {
        const int hits = _mm_movemask_epi8(
            _mm_cmpeq_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(distances + i)), all));
        if (hits != 0) {
          result = static_cast<uint16_t>(i + std::countr_zero(static_cast<uint32_t>(hits)) / 2);
          break;
        }
      }
      best = nearest_distance;
    }
    const auto w = static_cast<uint32_t>(word_at(last));
    const auto lx = static_cast<uint16_t>(w & 0xFFu), ly = static_cast<uint16_t>(w >> 8 & 0xFFu);
    const int16_t d = s16(rt_call_caller_pops(MapDistance, from, x, lx, y, ly));
    if (d < best) {
      best = d;
      result = last;
    }
  }
  gg_write16(gg::g_nearestDistance, 0, u16(best));
  return result;
}
#endif

// The 128 searched records on the host, or null. Only while the distances are measured on the host
// (no probe watches them, no stop address is set) and only when the whole table lies inside its
// segment, so that no read of it can fault: then a plain byte load reads what the record accessor
// reads, without a bound test each.
const uint8_t* units_search_rows(bool unwatched, FarPtr first, uint32_t row_bytes) {
  return unwatched ? vm_try_host(first, kSlots * row_bytes) : nullptr;
}

void append_message(uint32_t from, FarPtr text) { rt16::rt_call_strcat(from, gg_addr(gg::g_messageText), text); }

}  // namespace

uint32_t SeedRandomFromClock(uint32_t ret) {
  return fr_framed(VM_FN(SeedRandomFromClock), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(SeedRandomFromClock);
    uint16_t seed = static_cast<uint16_t>(rt_call_caller_pops(TickCount, from) & 0x7FFFu);
    if (seed == 0) seed = 1;
    gg_write16(gg::g_randomSeed, 0, seed);
    rt_call_caller_pops(rt16::srand, from, seed);
  });
}

uint32_t RandomBelow(uint32_t ret, uint16_t n) {
  return fr_framed(VM_FN(RandomBelow), ret, [&](uint16_t) {
    const int32_t r = static_cast<int32_t>(rt_call_caller_pops(rt16::rand, VM_FROM(RandomBelow)));
    return rt_set_ax(u16((static_cast<int32_t>(s16(n)) * r) >> 15));
  });
}

uint32_t ClampInt(uint32_t ret, uint16_t value, uint16_t low, uint16_t high) {
  return fr_framed_leaf(VM_FN(ClampInt), ret, [&](uint16_t) { return rt_set_ax(u16(units_clamp(value, low, high))); });
}

bool units_clamp_unwatched() {
  // The leaf's three argument words, far return and BP, with room to spare.
  static const FunctionRecord* const kLeaf[] = {VM_FN(ClampInt)};
  return fr_leaves_unwatched(kLeaf, 1, 1, 32);
}

uint32_t DrawMapSprite(uint32_t ret, uint16_t index, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(DrawMapSprite), ret, [&](uint16_t) {
    // The index is not range-tested: the word is read where the 16-bit offset arithmetic puts it.
    const uint16_t shape = static_cast<uint16_t>(vm_read16(vm_far_add(gg_addr(gg::g_mapSprites), 2u * index)));
    rt_call_caller_pops(DrawShapeAndFlush, VM_FROM(DrawMapSprite), gg_read32(gg::g_pScreenPort), x, y, shape);
  });
}

uint32_t FindCityAt(uint32_t ret, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(FindCityAt), ret, [&](uint16_t) {
    for (uint16_t city = 0; city < kSlots; ++city) {
      const CityRecord c = city_record(city);
      if (c.status() != kFreeSlot && c.x() == x && c.y() == y) return rt_set_ax(city);
    }
    return rt_set_ax(kUtilitiesNone);
  });
}

uint32_t FindNearestCity(uint32_t ret, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(FindNearestCity), ret, [&](uint16_t) {
    const bool unwatched = units_distances_unwatched();
    const uint8_t* rows = units_search_rows(unwatched, gg_addr(gg::g_cities), gg::g_cities.element_bytes);
#if defined(__SSE2__)
    static_assert(CityRecord::k_y == CityRecord::k_x + 1 && CityRecord::k_status == CityRecord::k_x + 2);
    if (rows != nullptr)
      return rt_set_ax(nearest_on_rows<gg::g_cities.element_bytes, CityRecord::k_x>(
          VM_FROM(FindNearestCity), x, y, rows, kUtilitiesNone));
#endif
    if (rows != nullptr)
      return rt_set_ax(nearest(VM_FROM(FindNearestCity), x, y, unwatched, [rows](uint16_t slot, uint16_t& sx, uint16_t& sy) {
        const uint8_t* r = rows + slot * gg::g_cities.element_bytes;
        sx = r[CityRecord::k_x];
        sy = r[CityRecord::k_y];
        return r[CityRecord::k_status] != kFreeSlot;
      }));
    return rt_set_ax(nearest(VM_FROM(FindNearestCity), x, y, unwatched, [](uint16_t slot, uint16_t& sx, uint16_t& sy) {
      const CityRecord c = city_record(slot);
      if (c.status() == kFreeSlot) return false;
      sx = c.x();
      sy = c.y();
      return true;
    }));
  });
}

uint32_t FindNearestUnitOfQor(uint32_t ret, uint16_t nation, uint16_t excluded_unit, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(FindNearestUnitOfQor), ret, [&](uint16_t) {
    // A nation past the table keeps the accessor's fault.
    const bool unwatched = units_distances_unwatched();
    const uint8_t* rows =
        nation < kGgNations ? units_search_rows(unwatched, gg_addr(gg::g_units, nation * kSlots), gg::g_units.element_bytes)
                            : nullptr;
#if defined(__SSE2__)
    static_assert(UnitRecord::k_y == UnitRecord::k_x + 1 && UnitRecord::k_type == UnitRecord::k_x + 2);
    if (rows != nullptr)
      return rt_set_ax(nearest_on_rows<gg::g_units.element_bytes, UnitRecord::k_x>(
          VM_FROM(FindNearestUnitOfQor), x, y, rows, excluded_unit));
#endif
    if (rows != nullptr)
      return rt_set_ax(nearest(VM_FROM(FindNearestUnitOfQor), x, y, unwatched,
                               [rows, excluded_unit](uint16_t slot, uint16_t& sx, uint16_t& sy) {
                                 const uint8_t* r = rows + slot * gg::g_units.element_bytes;
                                 sx = r[UnitRecord::k_x];
                                 sy = r[UnitRecord::k_y];
                                 return r[UnitRecord::k_type] != kFreeSlot && slot != excluded_unit;
                               }));
    return rt_set_ax(nearest(VM_FROM(FindNearestUnitOfQor), x, y, unwatched, [&](uint16_t slot, uint16_t& sx, uint16_t& sy) {
      const UnitRecord u = unit_record(nation, slot);
      if (u.type() == kFreeSlot || slot == excluded_unit) return false;
      sx = u.x();
      sy = u.y();
      return true;
    }));
  });
}

bool units_distances_unwatched() {
  // MapDistance's arguments and frame, then ApproxDistance's, with room to spare.
  static const FunctionRecord* const kLeaves[] = {VM_FN(MapDistance), VM_FN(ApproxDistance)};
  return fr_leaves_unwatched(kLeaves, 2, 2, 64);
}

uint32_t ApproxDistance(uint32_t ret, uint16_t dx, uint16_t dy) {
  return fr_framed_leaf(VM_FN(ApproxDistance), ret, [&](uint16_t) { return rt_set_ax(u16(units_approx_distance(dx, dy))); });
}

uint32_t DoubledWrappedDistance(uint32_t ret, uint16_t dx, uint16_t dy) {
  return fr_framed_leaf(VM_FN(DoubledWrappedDistance), ret, [&](uint16_t) {
    int16_t d = s16(std::abs(s16(dx)));
    if (d > kHalfMapWidth) d = s16(kMapWidth - d);
    const int16_t c = s16(std::abs(s16(dy)));
    return rt_set_ax(u16(c < d ? c + 2 * d : d + 2 * c));
  });
}

uint32_t MapDistance(uint32_t ret, uint16_t x1, uint16_t x2, uint16_t y1, uint16_t y2) {
  return fr_framed_leaf(VM_FN(MapDistance), ret, [&](uint16_t) {
    int16_t dx = s16(std::abs(s16(x1 - x2)));
    if (dx > kHalfMapWidth) dx = s16(kMapWidth - dx);
    const int16_t dy = s16(std::abs(s16(y1 - y2)));
    return rt_set_ax(rt_call_caller_pops(ApproxDistance, VM_FROM(MapDistance), u16(dx), u16(dy)));
  });
}

uint32_t ComputeQorPopulation(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(ComputeQorPopulation), ret, [&](uint16_t) {
    uint16_t sum = 0;
    for (uint16_t city = 0; city < kSlots; ++city) {
      const CityRecord c = city_record(city);
      if (c.status() == kFreeSlot || static_cast<int8_t>(c.owner()) != s16(nation)) continue;
      const int16_t size = static_cast<int8_t>(c.size());
      for (int16_t i = 1; i <= size; ++i) sum = u16(sum + i);
    }
    rt_call_caller_pops(AppendPopulationText, VM_FROM(ComputeQorPopulation), sum);
    return rt_set_ax(sum);
  });
}

uint32_t AppendPopulationText(uint32_t ret, uint16_t figure) {
  return fr_framed(VM_FN(AppendPopulationText), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(AppendPopulationText);
    const int16_t n = s16(figure);
    const FarPtr number = gg_addr(gg::g_numberTextBuffer);
    if (n >= 100) {
      rt_call_caller_pops(rt16::itoa, from, u16(n / 100), number, uint16_t{10});
      append_message(from, number);
      append_message(from, gg_addr(gg::g_strComma));
      if (n % 100 < 10) append_message(from, gg_addr(gg::g_strZero));
    }
    rt_call_caller_pops(rt16::itoa, from, u16(n % 100), number, uint16_t{10});
    append_message(from, number);
    append_message(from, gg_addr(gg::g_strZeroThousands));
  });
}
