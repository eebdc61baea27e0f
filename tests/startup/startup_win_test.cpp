// The Win32 routines of the start-up file under Wine: the settings folder, a save beside a
// ".tmp" file of its name that someone else holds, and the single-instance block of this process.
#ifdef _WIN32
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "startup/settings_store.h"
#include "startup/startup_instance.h"
#include "startup_fixture.h"

TEST(StartupWin, SettingsFolderIsQor64UnderLocalAppData) {
  PWSTR known = nullptr;
  ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &known)));
  const std::u16string local(reinterpret_cast<const char16_t*>(known));
  CoTaskMemFree(known);
  char16_t out[520];
  ASSERT_EQ(settings_folder(out, 520), 0);
  EXPECT_EQ(std::u16string(out), local + u"\\qor64");
  const uint32_t exact = static_cast<uint32_t>(local.size() + 7);
  EXPECT_EQ(settings_folder(out, exact), 0);
  EXPECT_EQ(settings_folder(out, exact - 1), -1);
  EXPECT_EQ(settings_folder(out, 0), -1);
}

// A temporary of this process's name that someone else holds open is left alone: the save goes
// through the next name, and only the held file stays behind.
TEST(StartupWin, TemporaryFileHeldOpenIsLeftAlone) {
  TempFolder dir;
  dir.write("qor64.cfg", "# kept\r\nfilter=sharp\r\n");
  auto store = std::make_unique<SettingsStore>();
  settings_load(store.get(), dir.u16().c_str());
  const std::string ours = "qor64.cfg." + std::to_string(GetCurrentProcessId()) + ".tmp";
  const std::wstring temp = dir.file(ours).wstring();
  HANDLE held = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  auto changed = std::make_unique<SettingsStore>(*store);
  ASSERT_EQ(settings_set(changed.get(), "filter", u"nearest"), 0);
  EXPECT_EQ(settings_commit(store.get(), changed.get()), 0);
  EXPECT_TRUE(settings_is(store.get(), "filter", "nearest"));
  CloseHandle(held);
  EXPECT_EQ(dir.read("qor64.cfg"), "# kept\r\nfilter=nearest\r\n");
  EXPECT_EQ(dir.read(ours), "");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"qor64.cfg", ours}));
}

TEST(StartupWin, FileHeldOpenAtLoadIsNeverOverwritten) {
  TempFolder dir;
  dir.write("qor64.cfg", "filter=sharp\r\n");
  const std::wstring path = dir.file("qor64.cfg").wstring();
  HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  auto store = std::make_unique<SettingsStore>();
  settings_load(store.get(), dir.u16().c_str());
  CloseHandle(held);
  EXPECT_EQ(store->count, 0);
  EXPECT_EQ(store->file_unread, 1);
  auto changed = std::make_unique<SettingsStore>(*store);
  ASSERT_EQ(settings_set(changed.get(), "fullscreen", u"1"), 0);
  EXPECT_EQ(settings_commit(store.get(), changed.get()), -1);
  EXPECT_EQ(dir.read("qor64.cfg"), "filter=sharp\r\n");
  // A missing file is no reason to refuse.
  settings_load(store.get(), (dir.u16() + u"\\new").c_str());
  EXPECT_EQ(store->file_unread, 0);
}

TEST(StartupWin, OwnBlockHoldsProcessCreationTimeAndTexts) {
  const std::u16string base = u"qor64-test-block-" + ascii16(std::to_string(GetCurrentProcessId()));
  InstanceNames names;
  InstanceCheck check;
  instance_check_init(&check, &names, base.c_str());
  instance_publish_texts(&names, "not held", "x");  // nothing happens before the mutex is taken
  ASSERT_EQ(instance_acquire(&names), 1);
  ASSERT_NE(names.mutex, nullptr);
  ASSERT_NE(names.mapping, nullptr);
  EXPECT_EQ(instance_acquire(&names), 1);  // already held by this process
  const std::string long_text(80, 'L');
  instance_publish_texts(&names, long_text.c_str(), "Qorvania \xE9");

  HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, reinterpret_cast<const wchar_t*>(names.block_name));
  ASSERT_NE(mapping, nullptr);
  const auto* block = static_cast<const uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 120));
  ASSERT_NE(block, nullptr);
  uint32_t magic, pid, text_magic;
  uint64_t created;
  std::memcpy(&magic, block, 4);
  std::memcpy(&pid, block + 4, 4);
  std::memcpy(&created, block + 8, 8);
  std::memcpy(&text_magic, block + 16, 4);
  EXPECT_EQ(std::memcmp(block, "Q64S", 4), 0);
  EXPECT_EQ(magic, kInstanceMagic);
  EXPECT_EQ(pid, GetCurrentProcessId());
  FILETIME c, e, k, u;
  ASSERT_TRUE(GetProcessTimes(GetCurrentProcess(), &c, &e, &k, &u));
  EXPECT_EQ(created, (static_cast<uint64_t>(c.dwHighDateTime) << 32) | c.dwLowDateTime);
  EXPECT_EQ(text_magic, kInstanceMagic);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block + 20)), std::string(63, 'L'));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block + 84)), "Qorvania \xE9");
  UnmapViewOfFile(block);
  CloseHandle(mapping);

  // This process's own block is nobody's.
  auto info = std::make_unique<OwnerInfo>();
  EXPECT_EQ(instance_read_owner(&names, info.get()), kOwnerNone);
  // A name nobody created: no block, no owner.
  InstanceNames other;
  instance_check_init(&check, &other, u"qor64-test-nobody");
  EXPECT_EQ(instance_read_owner(&other, info.get()), kOwnerNone);
}

TEST(StartupWin, SameExecutableByNameOrFileIdentity) {
  SystemOpsGuard guard;
  wchar_t own[1024];
  ASSERT_GT(GetModuleFileNameW(nullptr, own, 1024), 0u);
  std::wstring upper(own);
  for (wchar_t& ch : upper) ch = static_cast<wchar_t>(towupper(ch));
  InstanceNames names{};
  auto u16 = [](const std::wstring& s) { return std::u16string(s.begin(), s.end()); };
  EXPECT_EQ(instance_same_executable(&names, u16(own).c_str()), 1);
  EXPECT_EQ(instance_same_executable(&names, u16(upper).c_str()), 1);

  TempFolder dir;
  const std::wstring copy = dir.file("qor64.exe").wstring();
  ASSERT_TRUE(CopyFileW(own, copy.c_str(), FALSE));
  EXPECT_EQ(instance_same_executable(&names, u16(copy).c_str()), 0);
  EXPECT_EQ(instance_same_executable(&names, u"C:\\nowhere\\qor64.exe"), 0);
  // The same file under another name: the short 8.3 form, when the volume keeps one.
  wchar_t short_name[1024];
  const DWORD n = GetShortPathNameW(own, short_name, 1024);
  if (n > 0 && n < 1024 && std::wstring(short_name) != own) {
    EXPECT_EQ(instance_same_executable(&names, u16(short_name).c_str()), 1);
  }
  // When the own name cannot be read whole, the owner counts as the same.
  startup_system().module_file_name = [](char16_t*, uint32_t units) { return units; };
  EXPECT_EQ(instance_same_executable(&names, u16(copy).c_str()), 1);
}
#endif
