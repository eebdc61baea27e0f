// The DGROUP offsets of the runtime's data as constants, kRt<name>Offset, from rt_dgroup.def.
#pragma once
#include <cstdint>

// Expands one list twice, first into named offsets and then into an array whose order is checked
// at compile time.
#define RT_DGROUP(name, offset) inline constexpr uint16_t kRt##name##Offset = offset;
#include "machine/runtime/rt_dgroup.def"
#undef RT_DGROUP

inline constexpr uint16_t kRtDgroupOffsets[] = {
#define RT_DGROUP(name, offset) offset,
#include "machine/runtime/rt_dgroup.def"
#undef RT_DGROUP
};

constexpr bool rt_dgroup_in_order() {
  // Starting at 1 gives each row a predecessor; equal neighbours pass, so two names may share an
  // offset.
  for (uint32_t i = 1; i < sizeof kRtDgroupOffsets / sizeof kRtDgroupOffsets[0]; ++i)
    if (kRtDgroupOffsets[i - 1] > kRtDgroupOffsets[i]) return false;
  return true;
}
static_assert(rt_dgroup_in_order(), "rt_dgroup.def: a row is out of offset order");
