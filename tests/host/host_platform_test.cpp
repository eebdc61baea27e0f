// The platform's own routines (Win32 under Wine, POSIX natively): the pieces that need no window.
#include <gtest/gtest.h>

#include <cstring>

#include "host/host_platform.h"

TEST(HostPlatform, DefaultRoutinesAnswerSanely) {
  const HostPlatformOps& ops = host_platform_default();
  auto* p = static_cast<uint8_t*>(ops.zalloc(1u << 20));
  ASSERT_NE(p, nullptr);
  for (size_t i = 0; i < (1u << 20); i += 4096) ASSERT_EQ(p[i], 0);
  ops.release(p);

  uint64_t a = ops.counter_us();
  uint64_t b = ops.counter_us();
  EXPECT_LE(a, b);

  HostLocalTime t{};
  ops.local_time(&t);
  EXPECT_GE(t.year, 2000);
  EXPECT_GE(t.month, 1);
  EXPECT_LE(t.month, 12);
  EXPECT_GE(t.day, 1);
  EXPECT_LE(t.day, 31);
  EXPECT_LE(t.weekday, 6);
  EXPECT_LE(t.hour, 23);
  EXPECT_LE(t.minute, 59);
  EXPECT_LE(t.second, 60);
  EXPECT_LE(t.hundredths, 99);

  ops.debug_output("qor64 platform test line\n");
  ops.beep();
}
