// The runtime's calendar: time from a fixed host local time, TZ strings with and without a
// daylight zone and with unusual offsets, the fall-back defaults, and the daylight-saving
// edges in April and October before and after the 1987 change, in common and leap years.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/runtime/rt_startup.h"
#include "machine/runtime/rt_time.h"
#include "machine/vm_callthru.h"
#include "w16/runtime/rt_files_fixture.h"

namespace {

// Seconds since 1970-01-01 00:00 UTC of a civil date and time, by the usual day count.
int64_t utc_seconds(int64_t y, int64_t m, int64_t d, int64_t hh, int64_t mm, int64_t ss) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t days = era * 146097 + doe - 719468;
  return days * 86400 + hh * 3600 + mm * 60 + ss;
}

class RtTime : public RtFilesTest {
 protected:
  static constexpr uint16_t kEnvStrings = 0xA000;
  static constexpr uint16_t kEnvArray = 0xA800;

  // environ as the start-up code leaves it: far pointers to the strings, then a null one.
  void set_environment(const std::vector<std::string>& entries) {
    uint16_t at = kEnvStrings;
    for (size_t i = 0; i < entries.size(); ++i) {
      vm_write32(vm_far(kVmDataSelector, kEnvArray + 4 * i), put_text(at, entries[i]));
      at = static_cast<uint16_t>(at + entries[i].size() + 1);
    }
    vm_write32(vm_far(kVmDataSelector, kEnvArray + 4 * entries.size()), 0);
    vm_write32(vm_far(kVmDataSelector, kRtEnvironOffset), vm_far(kVmDataSelector, kEnvArray));
  }

  static int32_t timezone() { return static_cast<int32_t>(vm_read32(vm_far(kVmDataSelector, kRtTimezoneOffset))); }
  static int16_t daylight() { return static_cast<int16_t>(vm_read16(vm_far(kVmDataSelector, kRtDaylightOffset))); }
  static std::string zone_name(uint32_t i) {
    return read_text(vm_read32(vm_far(kVmDataSelector, kRtTznameOffset + 4 * i)));
  }

  // dostounix of a local date and time.
  int64_t to_unix(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second = 0) {
    const FarPtr date = buffer(0);
    const FarPtr clock = buffer(8);
    vm_write16(date, year);
    vm_write8(vm_far_add(date, kRtDateDay), day);
    vm_write8(vm_far_add(date, kRtDateMonth), month);
    vm_write8(vm_far_add(clock, kRtTimeMinutes), minute);
    vm_write8(vm_far_add(clock, kRtTimeHours), hour);
    vm_write8(vm_far_add(clock, kRtTimeHundredths), 99);
    vm_write8(vm_far_add(clock, kRtTimeSeconds), second);
    return static_cast<int32_t>(rt_call(rt16::dostounix, VM_FN(dostounix), Dword{date}, Dword{clock}));
  }
};

TEST_F(RtTime, TimeOfAFixedLocalTimeWithTheDefaultZone) {
  host_.local_time = HostLocalTime{1990, 1, 1, 1, 0, 0, 0, 0};
  const FarPtr out = buffer(0x40);
  const uint32_t t = rt_call(rt16::time, VM_FN(time), Dword{out});
  EXPECT_EQ(t, utc_seconds(1990, 1, 1, 0, 0, 0) + 18000);
  EXPECT_EQ(static_cast<uint32_t>(vm_regs.dx) << 16 | vm_regs.ax, t);
  EXPECT_EQ(vm_read32(out), t);
  EXPECT_EQ(zone_name(0), "EST");
  EXPECT_EQ(zone_name(1), "EDT");

  // A null pointer only returns the value; the hundredths do not count.
  host_.local_time = HostLocalTime{2026, 12, 17, 4, 4, 12, 59, 99};
  vm_write32(out, 0);
  EXPECT_EQ(rt_call(rt16::time, VM_FN(time), Dword{0}), utc_seconds(2026, 12, 17, 9, 12, 59));
  EXPECT_EQ(vm_read32(out), 0u);
}

TEST_F(RtTime, DosToUnixAddsTheLeapDayOnlyFromMarch) {
  struct Case {
    uint16_t year;
    uint8_t month, day;
  };
  const Case cases[] = {{1992, 1, 31}, {1992, 2, 28}, {1992, 2, 29}, {1992, 3, 1}, {1993, 3, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(to_unix(c.year, c.month, c.day, 12, 30), int64_t{utc_seconds(c.year, c.month, c.day, 17, 30, 0)})
        << c.year << "-" << int{c.month} << "-" << int{c.day};
  }
}

TEST_F(RtTime, DateAndTimeRecordsFromDos) {
  host_.local_time = HostLocalTime{1995, 7, 24, 1, 13, 45, 30, 67};
  const FarPtr date = buffer(0);
  const FarPtr clock = buffer(8);
  rt_call(rt16::getdate, VM_FN(getdate), Dword{date});
  rt_call(rt16::gettime, VM_FN(gettime), Dword{clock});
  EXPECT_EQ(vm_read16(date), 1995u);
  EXPECT_EQ(vm_read8(vm_far_add(date, kRtDateDay)), 24u);
  EXPECT_EQ(vm_read8(vm_far_add(date, kRtDateMonth)), 7u);
  EXPECT_EQ(vm_read8(vm_far_add(clock, kRtTimeMinutes)), 45u);
  EXPECT_EQ(vm_read8(vm_far_add(clock, kRtTimeHours)), 13u);
  EXPECT_EQ(vm_read8(vm_far_add(clock, kRtTimeHundredths)), 67u);
  EXPECT_EQ(vm_read8(vm_far_add(clock, kRtTimeSeconds)), 30u);
}

TEST_F(RtTime, TzStringsSetZoneOffsetAndNames) {
  struct Case {
    const char* tz;
    int32_t timezone;
    int16_t daylight;
    const char* standard;
    const char* summer;
  };
  const Case cases[] = {
      {"GMT0BST", 0, 1, "GMT", "BST"},
      {"GMT0", 0, 0, "GMT", ""},
      {"PST8PDT", 28800, 1, "PST", "PDT"},
      {"CET-1CEST", -3600, 1, "CET", "CES"},  // names keep three letters
      {"ABC+13XYZ", 46800, 1, "ABC", "XYZ"},
      {"IST-5:30", -18000, 0, "IST", ""},     // minutes are not read
      {"NFT-11:30NFD", -39600, 1, "NFT", "NFD"},
      {"ABC5DE", 18000, 0, "ABC", ""},        // a daylight name needs three letters
      {"ABC5D1E", 18000, 0, "ABC", ""},
      {"abc-2def", -7200, 1, "abc", "def"},
      // Not usable: the defaults.
      {"ABC", 18000, 1, "EST", "EDT"},
      {"AB1C", 18000, 1, "EST", "EDT"},
      {"ABCD5", 18000, 1, "EST", "EDT"},
      {"ABC+", 18000, 1, "EST", "EDT"},
      {"ABC+X", 18000, 1, "EST", "EDT"},
  };
  for (const Case& c : cases) {
    set_environment({"PATH=C:\\", std::string("TZ=") + c.tz});
    rt_call(rt16::tzset, VM_FN(tzset));
    EXPECT_EQ(timezone(), c.timezone) << c.tz;
    EXPECT_EQ(daylight(), c.daylight) << c.tz;
    EXPECT_EQ(zone_name(0), c.standard) << c.tz;
    EXPECT_EQ(zone_name(1), c.summer) << c.tz;
  }
}

TEST_F(RtTime, TzsetRunsThroughTheCallThroughTable) {
  set_environment({"TZ=GMT0"});
  vm_call_far_noargs(0x10003BA0, kRtTestReturn);
  EXPECT_EQ(timezone(), 0);
  EXPECT_EQ(daylight(), 0);
}

TEST_F(RtTime, TimeFollowsTheTzInForceAtEachCall) {
  host_.local_time = HostLocalTime{2000, 6, 1, 4, 12, 0, 0, 0};
  set_environment({"TZ=GMT0"});
  EXPECT_EQ(rt_call(rt16::time, VM_FN(time), Dword{0}), utc_seconds(2000, 6, 1, 12, 0, 0));
  set_environment({"TZ=GMT0BST"});  // summer: one hour less to UTC
  EXPECT_EQ(rt_call(rt16::time, VM_FN(time), Dword{0}), utc_seconds(2000, 6, 1, 11, 0, 0));
}

// Local times in the default zone (five hours west, daylight one hour less) around each change.
TEST_F(RtTime, DaylightEdgesMovedFromTheLastToTheFirstSundayOfAprilAfter1986) {
  struct Case {
    uint16_t year;
    uint8_t month, day, hour, minute;
    bool summer;
  };
  const Case cases[] = {
      // 1990: first Sunday of April is the 1st, last Sunday of October the 28th.
      {1990, 4, 1, 1, 59, false}, {1990, 4, 1, 2, 0, true},     {1990, 3, 31, 23, 59, false},
      {1990, 10, 28, 1, 59, true}, {1990, 10, 28, 2, 0, false}, {1990, 10, 27, 12, 0, true},
      {1990, 7, 4, 12, 0, true},   {1990, 12, 25, 12, 0, false},
      // 1987, the first year of the new rule: April 5.
      {1987, 4, 5, 1, 59, false}, {1987, 4, 5, 2, 0, true}, {1987, 4, 26, 1, 0, true},
      // 1988, a leap year: April 3 and October 30.
      {1988, 4, 3, 1, 59, false}, {1988, 4, 3, 2, 0, true}, {1988, 10, 30, 1, 59, true},
      {1988, 10, 30, 2, 0, false},
      // 1986 and before: the last Sunday of April (27th; 1984, a leap year: 29th).
      {1986, 4, 6, 12, 0, false}, {1986, 4, 27, 1, 59, false}, {1986, 4, 27, 2, 0, true},
      {1986, 10, 26, 1, 59, true}, {1986, 10, 26, 2, 0, false},
      {1984, 4, 29, 1, 59, false}, {1984, 4, 29, 2, 0, true}, {1984, 10, 28, 1, 59, true},
  };
  for (const Case& c : cases) {
    const int64_t west = c.summer ? 4 : 5;
    EXPECT_EQ(to_unix(c.year, c.month, c.day, c.hour, c.minute),
              utc_seconds(c.year, c.month, c.day, c.hour + west, c.minute, 0))
        << c.year << "-" << int{c.month} << "-" << int{c.day} << " " << int{c.hour} << ":" << int{c.minute};
  }
}

TEST_F(RtTime, IsDstWithAMonthCountsTheDayWithinIt) {
  struct Case {
    uint16_t years, month, day, hour, expected;
  };
  const Case cases[] = {
      {20, 4, 0, 2, 1}, {20, 4, 0, 1, 0}, {20, 7, 10, 0, 1}, {20, 12, 0, 0, 0},
      {20, 3, 30, 12, 0}, {18, 4, 2, 2, 1},  // 1988 (leap): April 3
      {16, 4, 25, 12, 0}, {16, 4, 26, 2, 1},  // 1986: April 27
  };
  for (const Case& c : cases)
    EXPECT_EQ(rt_call(rt16::__isDST, VM_FN(__isDST), Word{c.years}, Word{c.month}, Word{c.day}, Word{c.hour}), c.expected)
        << c.years << " " << c.month << " " << c.day << " " << c.hour;
}

}  // namespace
