// The runtime's calendar over the DOS date and time services. dostounix reads the time zone
// afresh on every call (tzset), so the seconds always follow the TZ variable in force; the
// month tables and zone texts are the game's data in DGROUP.
#include "machine/runtime/rt_time.h"

#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_dir.h"
#include "machine/runtime/rt_mem.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "machine/vm_regs.h"

namespace rt16 {

namespace {
// Turns the DOS clock into seconds since 1970. time has getdate and gettime fill two records in
// its own stack frame and hands both to dostounix, which sums whole years, months, days and hours
// as 32-bit values. dostounix first runs tzset, because it then adds the zone offset and tests the
// daylight flag that tzset leaves in DGROUP. When that flag is set, __isDST decides whether one
// hour comes off. Results travel in the emulated registers as well as in the C++ return value.
constexpr uint16_t kTimeDateLocal = 8;  // time's frame: the date record at BP - 8,
constexpr uint16_t kTimeTimeLocal = 4;  // the time record at BP - 4

constexpr uint32_t kSecondsPerDay = 86400;
// Seconds to add to local time to get UTC: 5 hours * 3600. Positive values lie west of Greenwich.
constexpr uint32_t kDefaultTimezone = 18000;

// Entries are 16-bit words, hence 2 * m. Entry m counts the days before month m + 1, so entry 3
// belongs to April and is also the day total of the first three months.
uint16_t days_before_month(uint32_t m) { return rt_dgroup_word(kRtDaysBeforeMonthOffset + 2 * m); }

// The cast keeps the index within one byte, and the classification comes from the program's own
// table, not from the host's locale.
bool is_letter(uint32_t c) { return (rt_ctype_bits(static_cast<uint8_t>(c)) & (kRtCtypeUpper | kRtCtypeLower)) != 0; }
bool is_digit(uint32_t c) { return (rt_ctype_bits(static_cast<uint8_t>(c)) & kRtCtypeDigit) != 0; }
}  // namespace

uint32_t getdate(uint32_t ret, FarPtr date) {
  return fr_framed(VM_FN(getdate), ret, [&](uint16_t) {
    // DOS function 2Ah returns the year in CX, the month in DH and the day in DL.
    vm_regs.ax = 0x2A00;
    vm_int21(vm_regs.ds);
    vm_write16(vm_far_add(date, kRtDateYear), vm_regs.cx);
    vm_write8(vm_far_add(date, kRtDateDay), vm_regs.dx & 0xFFu);
    vm_write8(vm_far_add(date, kRtDateMonth), vm_regs.dx >> 8);
  });
}

uint32_t gettime(uint32_t ret, FarPtr time) {
  return fr_framed(VM_FN(gettime), ret, [&](uint16_t) {
    // DOS function 2Ch returns hours in CH, minutes in CL, seconds in DH and hundredths in DL.
    vm_regs.ax = 0x2C00;
    vm_int21(vm_regs.ds);
    vm_write8(vm_far_add(time, kRtTimeMinutes), vm_regs.cx & 0xFFu);
    vm_write8(vm_far_add(time, kRtTimeHours), vm_regs.cx >> 8);
    vm_write8(vm_far_add(time, kRtTimeHundredths), vm_regs.dx & 0xFFu);
    vm_write8(vm_far_add(time, kRtTimeSeconds), vm_regs.dx >> 8);
  });
}

uint32_t time(uint32_t ret, FarPtr result) {
  return fr_framed(VM_FN(time), ret, [&](uint16_t bp) {
    // Both records are four bytes long, so the date at BP - 8 ends exactly where the time at BP -
    // 4 begins.
    const FarPtr date = vm_stack_ptr(static_cast<uint16_t>(bp - kTimeDateLocal));
    const FarPtr clock = vm_stack_ptr(static_cast<uint16_t>(bp - kTimeTimeLocal));
    rt_call_caller_pops(getdate, VM_FROM(time), date);
    rt_call_caller_pops(gettime, VM_FROM(time), clock);
    const uint32_t seconds = rt_call_caller_pops(dostounix, VM_FROM(time), date, clock);
    if (result != 0) vm_write32(result, seconds);
    rt_set_dx_ax(seconds);
    return seconds;
  });
}

uint32_t dostounix(uint32_t ret, FarPtr date, FarPtr time) {
  return fr_framed(VM_FN(dostounix), ret, [&](uint16_t) {
    // Must come before the offset and the daylight flag are read below, since it rewrites both.
    tzset(VM_FROM(dostounix));
    const uint32_t year = vm_read16(vm_far_add(date, kRtDateYear));
    const uint32_t month = vm_read8(vm_far_add(date, kRtDateMonth));
    const uint32_t day = vm_read8(vm_far_add(date, kRtDateDay));
    // Signed, so years before 1980 work too: 1979 gives y = -1, y >> 2 = -1 and y & 3 = 3, hence
    // -1461 + 3 * 365 + 1 = -365 days.
    const int16_t y = static_cast<int16_t>(year - 1980u);

    // 32-bit arithmetic that wraps like the 16-bit program's long arithmetic.
    uint32_t seconds = vm_read32(rt_dgroup(kRtTimezoneOffset)) + 3652u * kSecondsPerDay;
    // Four-year groups start with a leap year, 1461 days each. For 1995, y = 15 gives 3 groups and
    // 3 years: 4383 + 1095 + 1 = 5479 days after 1980 began.
    seconds += static_cast<uint32_t>(static_cast<int32_t>(y >> 2)) * (1461u * kSecondsPerDay);
    seconds += static_cast<uint32_t>(y & 3) * (365u * kSecondsPerDay);
    // A year that is not the first of its group has the group's leap day behind it.
    if (y & 3) seconds += kSecondsPerDay;

    int32_t days = static_cast<int32_t>(day) - 1;
    // Adds the lengths of the months before this one: for March, m takes 0 and 1. January adds
    // nothing.
    for (uint32_t m = 0; m + 2 <= month; ++m)
      days += static_cast<int8_t>(vm_read8(rt_dgroup(kRtDaysInMonthOffset + m)));
    // The leap day of the current year counts only from March on; the one above covers earlier
    // years.
    if (month > 2 && (year & 3) == 0) days += 1;
    days = static_cast<int16_t>(days);

    const uint32_t hour = vm_read8(vm_far_add(time, kRtTimeHours));
    int32_t hours = days * 24 + static_cast<int32_t>(hour);
    // Month 0 makes __isDST work out the month from the zero-based day of the year. An hour inside
    // daylight time is one ahead of standard time, so it is taken off.
    if (vm_read16(rt_dgroup(kRtDaylightOffset)) != 0 &&
        rt_call_callee_pops(__isDST, VM_FROM(dostounix), static_cast<uint16_t>(year - 1970u), 0,
                            static_cast<uint16_t>(days), static_cast<uint16_t>(hour)) == 1)
      hours -= 1;
    // hours may be -1 here, at hour 0 of 1 January with daylight time; the unsigned product wraps
    // and the sum still comes out right.
    seconds += static_cast<uint32_t>(hours) * 3600u;
    seconds += vm_read8(vm_far_add(time, kRtTimeMinutes)) * 60u + vm_read8(vm_far_add(time, kRtTimeSeconds));
    rt_set_dx_ax(seconds);
    return seconds;
  });
}

uint32_t tzset(uint32_t ret) {
  const uint16_t bp = fr_enter(VM_FN(tzset), ret);
  // Two adjacent far pointers to the zone names; the texts they point to are overwritten below.
  const FarPtr std_name = vm_read32(rt_dgroup(kRtTznameOffset));
  const FarPtr dst_name = vm_read32(rt_dgroup(kRtTznameOffset + 4));
  const FarPtr s = rt_call_getenv(VM_FROM(tzset), rt_dgroup(kRtTzVariableOffset));
  const auto at = [s](uint32_t i) { return vm_read8(vm_far_add(s, i)); };

  // The null and length tests come first, so the character tests that follow read only within the
  // string and its NUL.
  bool usable = s != 0 && rt_call_strlen(VM_FROM(tzset), s) >= 4;
  usable = usable && is_letter(at(0)) && is_letter(at(1)) && is_letter(at(2));
  // A sign must be followed by a digit: EST5 and EST-5 pass, EST- does not.
  usable = usable && (at(3) == '-' || at(3) == '+' || is_digit(at(3))) && (is_digit(at(3)) || is_digit(at(4)));
  if (usable) {
    // Clears the old daylight name, so it is empty if TZ names none, and the three letters copied
    // later are followed by a NUL.
    rt_call_memset(VM_FROM(tzset), dst_name, 0, 4);
    rt_call_strncpy(VM_FROM(tzset), std_name, s, 3);
    // atol stops at the first character that is not part of the number, so EST5EDT gives 5 and an
    // offset of 18000 seconds.
    const int32_t hours = static_cast<int32_t>(rt_call_atol(VM_FROM(tzset), vm_far_add(s, 3)));
    vm_write32(rt_dgroup(kRtTimezoneOffset), static_cast<uint32_t>(hours) * 3600u);
    vm_write16(rt_dgroup(kRtDaylightOffset), 0);
    // Skips the number to the next letter. In EST5EDT, i stops at 4 and EDT becomes the daylight
    // name; EST5 ends at the NUL and the flag stays 0.
    uint32_t i = 3;
    while (at(i) != 0 && !is_letter(at(i)) && i < 0xFFFF) ++i;
    if (at(i) != 0) {
      const FarPtr p = vm_far_add(s, i);
      if (rt_call_strlen(VM_FROM(tzset), p) >= 3 && is_letter(at(i + 1)) && is_letter(at(i + 2))) {
        rt_call_strncpy(VM_FROM(tzset), dst_name, p, 3);
        vm_write16(rt_dgroup(kRtDaylightOffset), 1);
      }
    }
  } else {
    // TZ absent or malformed: the built-in zone with daylight time on replaces whatever an earlier
    // call had set.
    vm_write16(rt_dgroup(kRtDaylightOffset), 1);
    vm_write32(rt_dgroup(kRtTimezoneOffset), kDefaultTimezone);
    rt_call_strcpy(VM_FROM(tzset), std_name, rt_dgroup(kRtTzDefaultStdOffset));
    rt_call_strcpy(VM_FROM(tzset), dst_name, rt_dgroup(kRtTzDefaultDstOffset));
  }
  fr_leave(VM_FN(tzset), bp);
  // AX is whatever the last call above left there.
  return vm_regs.ax;
}

uint32_t __isDST(uint32_t ret, uint16_t years, uint16_t month, uint16_t yday, uint16_t hour) {
  return fr_framed(VM_FN(__isDST), ret, [&](uint16_t) {
    // Counted from 1970, leap years leave remainder 2: 1972 is 2 and 1996 is 26.
    const bool leap = (years & 3u) == 2;
    uint32_t day = yday;
    uint32_t m = month;
    if (m != 0) {
      day += days_before_month(m - 1);
      if (m > 3 && leap) day += 1;
    } else {
      // The table describes a common year, so from 29 February (day 59) on, the search uses one
      // day less. day itself keeps the leap day for the comparison with c.
      const uint32_t d = (day > 58 && leap) ? day - 1 : day;
      m = 1;
      while (m < 13 && d >= days_before_month(m)) ++m;
    }
    uint32_t result = 0;
    if (m >= 5 && m <= 9) {
      result = 1;
    } else if (m == 4 || m == 10) {
      // c becomes the last date the change may fall on: 7 April from 1987 on, otherwise the last
      // day of April or October. In a common year 1 comes off because days count from 0; in a leap
      // year the extra day cancels that.
      int32_t c = (m == 4 && years > 16) ? days_before_month(3) + 7 : days_before_month(m);
      if (!leap) c -= 1;
      // Weekday of c with Sunday as 0; the 4 is Thursday, 1 January 1970, and (years + 1) >> 2
      // counts earlier leap days. With c = 96 in 1995: 96 + 6 + 9125 + 4 = 9231, remainder 5, so
      // the Sunday is day 91, 2 April.
      const int32_t weekday = (c + ((years + 1) >> 2) + 365 * static_cast<int32_t>(years) + 4) % 7;
      c -= weekday;
      const int32_t yd = static_cast<int32_t>(day);
      // Daylight time begins at hour 2 of the April Sunday and ends at hour 2 of the October one.
      if (m == 4) result = (yd > c || (yd == c && hour >= 2)) ? 1 : 0;
      else result = (yd < c || (yd == c && hour < 2)) ? 1 : 0;
    }
    vm_regs.ax = static_cast<uint16_t>(result);
    return result;
  });
}

}  // namespace rt16
