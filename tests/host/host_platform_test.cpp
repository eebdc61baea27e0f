// The platform's own routines (Win32 under Wine, POSIX natively): the pieces that need no window.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

// The opener's pieces: text files created or appended to by a wide path, read back in text
// mode; the UTC time; the environment as UTF-16 with the too-small buffer left alone.
TEST(HostPlatform, TextFilesUtcTimeAndEnvironment) {
  const HostPlatformOps& ops = host_platform_default();
  const std::filesystem::path path = std::filesystem::temp_directory_path() / std::u16string(u"qor64-platform-text-\u00E9.txt");
  const std::u16string wide = path.u16string();
  std::FILE* f = ops.open_text(wide.c_str(), 0);
  ASSERT_NE(f, nullptr);
  std::fputs("one\n", f);
  std::fclose(f);
  f = ops.open_text(wide.c_str(), 1);
  ASSERT_NE(f, nullptr);
  std::fputs("two\n", f);
  std::fclose(f);
  {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "one\ntwo\n");
  }
  f = ops.open_text(wide.c_str(), 0);  // created anew
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  std::filesystem::remove(path);
  EXPECT_EQ(ops.open_text((wide + u"-no-folder/x.txt").c_str(), 1), nullptr);

  HostLocalTime t{};
  ops.utc_time(&t);
  EXPECT_GE(t.year, 2000);
  EXPECT_LE(t.hour, 23);

  char16_t buffer[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(ops.env_text(u"QOR64_SURELY_NOT_SET_ANYWHERE", buffer, 4), -1);
  const int32_t length = ops.env_text(u"PATH", nullptr, 0);
  ASSERT_GT(length, 3);
  EXPECT_EQ(ops.env_text(u"PATH", buffer, 4), length);
  EXPECT_EQ(buffer[1], u'x');  // too small: nothing copied past the first unit
  std::u16string value(static_cast<size_t>(length) + 1, u'?');
  EXPECT_EQ(ops.env_text(u"PATH", value.data(), length + 1), length);
  EXPECT_EQ(value[static_cast<size_t>(length)], u'\0');
  EXPECT_EQ(value.find(u'?'), std::u16string::npos);
}
