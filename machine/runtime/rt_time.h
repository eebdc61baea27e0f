// The runtime's calendar: the DOS date and time, seconds since 1970 UTC through the time zone
// of the TZ variable (or the built-in default) and the daylight-saving rule of the 16-bit
// program, which moved the April change from the last to the first Sunday after 1986.
#pragma once
#include <cstdint>

#include "machine/runtime/rt_dgroup.h"
#include "machine/vm_memory.h"

// Record fields: date {year u16, day u8, month u8}, time {minutes, hours, hundredths, seconds}.
inline constexpr uint16_t kRtDateYear = 0;
inline constexpr uint16_t kRtDateDay = 2;
inline constexpr uint16_t kRtDateMonth = 3;
inline constexpr uint16_t kRtTimeMinutes = 0;
inline constexpr uint16_t kRtTimeHours = 1;
inline constexpr uint16_t kRtTimeHundredths = 2;
inline constexpr uint16_t kRtTimeSeconds = 3;

namespace rt16 {

// Calling convention as for game functions (see rt_io.h).
uint32_t getdate(uint32_t ret, FarPtr date);
uint32_t gettime(uint32_t ret, FarPtr time);
// Seconds since 1970-01-01 00:00 UTC in DX:AX, also stored through result unless it is null.
uint32_t time(uint32_t ret, FarPtr result);
uint32_t dostounix(uint32_t ret, FarPtr date, FarPtr time);
// Also a call-through entry (signature class 1) run from the start-up table.
uint32_t tzset(uint32_t ret);
// Near, pops 8: years since 1970, month (0: from the day of the year), day of the year, hour.
uint32_t __isDST(uint32_t ret, uint16_t years, uint16_t month, uint16_t yday, uint16_t hour);

}  // namespace rt16
