// The intake's Win32 file work under Wine: one folder reached by two drive letters, the
// short-name fallback of ANSI paths, and the delete-on-close write check.
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "startup/intake/intake.h"
#include "startup_fixture.h"

namespace {

// The same path through Wine's Z: drive (the host's root), or empty outside Wine.
std::u16string through_z(const std::u16string& path) {
  using UnixName = char* (*)(const wchar_t*);
  const auto unix_name = reinterpret_cast<UnixName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unix_name == nullptr) return {};
  char* name = unix_name(reinterpret_cast<const wchar_t*>(path.c_str()));
  if (name == nullptr) return {};
  std::u16string out = u"Z:";
  for (const char* c = name; *c != 0; ++c) out.push_back(*c == '/' ? u'\\' : static_cast<char16_t>(*c));
  HeapFree(GetProcessHeap(), 0, name);
  return out;
}

}  // namespace

TEST(IntakeWin, OneFolderByTwoDriveLetters) {
  TempFolder temp;
  std::filesystem::create_directories(temp.file("data"));
  const std::u16string c_path = temp.u16() + u"\\data";
  const std::u16string z_path = through_z(c_path);
  if (z_path.empty()) GTEST_SKIP() << "not under Wine";
  char16_t a[260], b[260];
  ASSERT_EQ(intake_final_path(c_path.c_str(), a), 0);
  ASSERT_EQ(intake_final_path(z_path.c_str(), b), 0);
  EXPECT_EQ(std::u16string(a), std::u16string(b));
  char msg[1200];
  EXPECT_EQ(startup_check_dos_folder(z_path.c_str(), c_path.c_str(), msg, sizeof msg), -1);
  EXPECT_NE(std::string(msg).find("is the game's data directory"), std::string::npos);
}

TEST(IntakeWin, AnsiPathFallsBackToTheShortName) {
  TempFolder temp;
  const std::u16string folder = temp.u16() + u"\\\u4E00\u4E8C";
  ASSERT_TRUE(CreateDirectoryW(reinterpret_cast<const wchar_t*>(folder.c_str()), nullptr));
  const std::u16string file = folder + u"\\qor.zip";
  HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(file.c_str()), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  char out[300];
  ASSERT_EQ(intake_ansi_path(file.c_str(), out, sizeof out), 0);
  EXPECT_EQ(std::strchr(out, '?'), nullptr);
  EXPECT_NE(GetFileAttributesA(out), INVALID_FILE_ATTRIBUTES) << out;  // the short form opens the same file
  // A name that does not exist has no short form to fall back on.
  const std::u16string missing = folder + u"\\\u4E09.zip";
  EXPECT_EQ(intake_ansi_path(missing.c_str(), out, sizeof out), -1);
  EXPECT_STREQ(out, "");
}

TEST(IntakeWin, WriteCheckLeavesNoFileAndGameDataIgnoresCase) {
  TempFolder temp;
  EXPECT_EQ(intake_write_check((temp.u16() + u"\\Save").c_str()), 1);
  EXPECT_TRUE(std::filesystem::is_empty(temp.file("Save")));
  std::filesystem::create_directories(temp.file("GAMEDATA"));
  temp.write("GAMEDATA/qor-dos.zip", "x");
  char16_t out[260];
  ASSERT_EQ(intake_find_in_gamedata(temp.u16().c_str(), "QOR-DOS.ZIP", out), 1);
  EXPECT_EQ(std::u16string(out), temp.u16() + u"\\GAMEDATA\\qor-dos.zip");
}
#endif
