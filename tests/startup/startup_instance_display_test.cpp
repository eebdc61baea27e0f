// Two real processes under Wine with a display: the test process (or a first child) holds the
// mutex and the block, and a second copy of this test program runs the check against it. The
// child part runs only when started by these tests; the parent reads the child's log file.
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "startup/startup_instance.h"
#include "startup_fixture.h"

namespace {

std::string child_log_path() {
  const char* p = std::getenv("QOR64_INSTANCE_LOG");
  return p ? p : "";
}

void child_log(const std::string& line) {
  if (FILE* f = std::fopen(child_log_path().c_str(), "ab")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

std::string narrow(const char16_t* text) {
  std::string out;
  for (; *text != 0; ++text) out += static_cast<char>(*text < 0x100 ? *text : '?');
  return out;
}

std::string hex(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
  return text;
}

// Runs a child role in a copy of this program; the process handle.
HANDLE spawn(const std::string& role, const std::string& base, const std::string& log) {
  wchar_t exe[1024];
  GetModuleFileNameW(nullptr, exe, 1024);
  std::wstring command = L"\"" + std::wstring(exe) + L"\" --gtest_filter=InstanceDisplayChild.Run";
  SetEnvironmentVariableA("QOR64_INSTANCE_ROLE", role.c_str());
  SetEnvironmentVariableA("QOR64_INSTANCE_BASE", base.c_str());
  SetEnvironmentVariableA("QOR64_INSTANCE_LOG", log.c_str());
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const BOOL ok = CreateProcessW(exe, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
  SetEnvironmentVariableA("QOR64_INSTANCE_ROLE", nullptr);
  SetEnvironmentVariableA("QOR64_INSTANCE_BASE", nullptr);
  SetEnvironmentVariableA("QOR64_INSTANCE_LOG", nullptr);
  if (!ok) return nullptr;
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

// Waits for the process while this thread's windows keep answering; its exit code, or -1.
int32_t wait_pumping(HANDLE process, DWORD timeout_ms) {
  const ULONGLONG end = GetTickCount64() + timeout_ms;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return -1;
    const DWORD r = MsgWaitForMultipleObjects(1, &process, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
    if (r == WAIT_OBJECT_0) break;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  return static_cast<int32_t>(code);
}

struct TwoProcessDisplay : ::testing::Test {
  TempFolder dir;
  std::string base = "qor64-test-instance-" + std::to_string(GetCurrentProcessId()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::string log = dir.file("child.log").string();
  std::u16string base16 = ascii16(base);
  InstanceNames names;
  InstanceCheck check;
  HWND window = nullptr;

  void SetUp() override { instance_check_init(&check, &names, base16.c_str()); }
  void TearDown() override {
    if (window) DestroyWindow(window);
  }
  std::string child_output() const { return dir.read("child.log"); }
  void open_host_window() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Qor64Host";
    RegisterClassW(&wc);
    window = CreateWindowExW(0, L"Qor64Host", L"Tam Orrin's Qorvania 64bit", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                             640, 480, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
  }
};

}  // namespace

// The second copy: the real routines, with the message box and the activation logged so that
// the parent can see them and no modal box waits for a click.
TEST(InstanceDisplayChild, Run) {
  const char* role = std::getenv("QOR64_INSTANCE_ROLE");
  if (role == nullptr) GTEST_SKIP() << "runs only as the second process of the two-process tests";
  static InstanceNames names;
  InstanceCheck check;
  const std::u16string base = ascii16(std::getenv("QOR64_INSTANCE_BASE"));
  instance_check_init(&check, &names, base.c_str());
  if (std::string(role) == "first") {
    child_log("acquire " + std::to_string(instance_acquire(&names)));
    Sleep(60000);
    ExitProcess(3);
  }
  check.message_box = [](InstanceNames*, const char16_t* text, const char16_t* caption, uint32_t flags) {
    child_log("box " + std::to_string(flags) + "|" + narrow(caption) + "|" + narrow(text));
  };
  check.activate = [](InstanceNames* n, void* window) {
    child_log("activate " + hex(window));
    instance_activate(n, window);
  };
  const int32_t result = startup_single_instance(std::string(role) == "second-skip", &check);
  child_log("result " + std::to_string(result));
  ExitProcess(result == 1 ? 0 : 7);
}

TEST_F(TwoProcessDisplay, SecondCopyShowsThePublishedTextRaisesTheHostWindowAndExitsZero) {
  ASSERT_EQ(instance_acquire(&names), 1);
  instance_publish_texts(&names, "Qorvania is already running.", "Qorvania");
  open_host_window();
  // Another window in front, so that raising the host window shows.
  HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 320, 200, nullptr,
                               nullptr, nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  SetForegroundWindow(other);
  ASSERT_EQ(GetForegroundWindow(), other);
  HANDLE second = spawn("second", base, log);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(wait_pumping(second, 30000), 0);
  CloseHandle(second);
  for (int i = 0; i < 40 && GetForegroundWindow() != window; ++i) wait_pumping(GetCurrentProcess(), 50);
  EXPECT_EQ(GetForegroundWindow(), window);
  DestroyWindow(other);
  EXPECT_EQ(child_output(),
            "box 16|Qorvania|Qorvania is already running.\n"
            "activate " + hex(window) + "\n"
            "result 1\n");
}

TEST_F(TwoProcessDisplay, MultiInstanceRunsBoth) {
  ASSERT_EQ(instance_acquire(&names), 1);
  instance_publish_texts(&names, "Qorvania is already running.", "Qorvania");
  open_host_window();
  HANDLE second = spawn("second-skip", base, log);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(wait_pumping(second, 30000), 7);
  CloseHandle(second);
  EXPECT_EQ(child_output(), "result 0\n");
}

TEST_F(TwoProcessDisplay, KillingTheFirstDuringTheWaitLetsTheSecondStart) {
  HANDLE first = spawn("first", base, log);
  ASSERT_NE(first, nullptr);
  for (int i = 0; i < 200 && child_output().empty(); ++i) Sleep(50);
  ASSERT_EQ(child_output(), "acquire 1\n");
  const auto started = std::chrono::steady_clock::now();
  HANDLE second = spawn("second", base, log);
  ASSERT_NE(second, nullptr);
  Sleep(1000);  // the second copy is now polling: same executable, no text, no window
  TerminateProcess(first, 9);
  WaitForSingleObject(first, 10000);
  CloseHandle(first);
  EXPECT_EQ(wait_pumping(second, 30000), 7);
  CloseHandle(second);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(child_output(), "acquire 1\nresult 0\n");
}
#endif
