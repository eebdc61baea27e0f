// The real pump, waits and key translation under Win32 with a small window of the test's own,
// whose procedure hands key-ups and characters to the translator as the host window does.
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "host/host_api.h"
#include "host/host_ring.h"
#include "host/host_translate.h"

namespace {
std::vector<UINT> g_seen;  // messages the window procedure got

LRESULT CALLBACK test_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  g_seen.push_back(message);
  switch (message) {
    case WM_KEYUP:
    case WM_SYSKEYUP:
      host_key_up(wparam, lparam);
      return 0;
    case WM_CHAR:
    case WM_SYSCHAR:
      host_char_message(wparam, lparam);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

bool seen(UINT message) {
  for (UINT m : g_seen) {
    if (m == message) return true;
  }
  return false;
}

// A visible window with a menu bar, attached to the ring and translator while it lives.
class PumpWindow {
 public:
  PumpWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = test_proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Qor64PumpTest";
    RegisterClassW(&wc);
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_STRING, 1, L"&Game");
    window_ = CreateWindowExW(0, L"Qor64PumpTest", L"pump", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 320, 240,
                              nullptr, bar, wc.hInstance, nullptr);
    SetForegroundWindow(window_);
    SetFocus(window_);
    host_input_attach_window(window_);
    host_event_ring_reset();
    host_input_state_reset();
    drain();
    g_seen.clear();
  }
  ~PumpWindow() {
    host_input_attach_window(nullptr);
    DestroyWindow(window_);
    drain();
    host_event_ring_reset();
    host_input_state_reset();
  }
  HWND hwnd() const { return window_; }
  // Pumps until the queue stays empty for a while (SendInput arrives through the X server).
  void settle() {
    for (int32_t i = 0; i < 20; ++i) {
      pump_host_messages();
      Sleep(10);
    }
  }

 private:
  static void drain() {
    for (int32_t i = 0; i < 5; ++i) pump_host_messages();
    InputEvent e;
    while (host_event_ring_take(&e)) {
    }
  }
  HWND window_ = nullptr;
};

std::vector<InputEvent> take_all() {
  std::vector<InputEvent> out;
  InputEvent e;
  while (host_event_ring_take(&e)) out.push_back(e);
  return out;
}
}  // namespace

// A key-down of the host window goes to the translator and never to the window procedure; its
// character is taken with it. The key-up is dispatched.
TEST(HostPumpDisplay, KeyDownIsNeverDispatched) {
  PumpWindow w;
  PostMessageW(w.hwnd(), WM_KEYDOWN, 'A', (0x1E << 16) | 1);
  PostMessageW(w.hwnd(), WM_KEYUP, 'A', (0x1E << 16) | 1 | (1u << 30) | (1u << 31));
  w.settle();
  EXPECT_FALSE(seen(WM_KEYDOWN));
  EXPECT_TRUE(seen(WM_KEYUP));
  EXPECT_FALSE(seen(WM_CHAR)) << "the character went with its key-down";
  const std::vector<InputEvent> events = take_all();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, kInputKeyDown);
  EXPECT_EQ(events[0].vk, 'A');
  EXPECT_EQ(events[0].scan, 0x1E);
  EXPECT_EQ(events[0].character & 0x8000, 0x8000);
  EXPECT_EQ(events[1].kind, kInputKeyUp);
}

// A quit message in the queue becomes exactly one close request.
TEST(HostPumpDisplay, QuitIsOneCloseRequest) {
  PumpWindow w;
  PostQuitMessage(0);
  w.settle();
  const std::vector<InputEvent> events = take_all();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, kInputClose);
}

// Alt tapped alone and F10 through the real input path open no menu: the key-downs never reach
// the default window procedure, and the game sees them as keys.
TEST(HostPumpDisplay, AltAndF10OpenNoMenu) {
  PumpWindow w;
  if (GetForegroundWindow() != w.hwnd()) GTEST_SKIP() << "the test window could not take the foreground";
  for (WORD vk : {WORD{VK_MENU}, WORD{VK_F10}}) {
    g_seen.clear();
    INPUT in[2] = {};
    in[0].type = INPUT_KEYBOARD;
    in[0].ki.wVk = vk;
    in[1] = in[0];
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ASSERT_EQ(SendInput(2, in, sizeof(INPUT)), 2u);
    w.settle();
    EXPECT_FALSE(seen(WM_ENTERMENULOOP)) << vk;
    EXPECT_FALSE(seen(WM_INITMENU)) << vk;
    EXPECT_FALSE(seen(WM_SYSKEYDOWN)) << vk;
    const std::vector<InputEvent> events = take_all();
    ASSERT_EQ(events.size(), 2u) << vk;
    EXPECT_EQ(events[0].kind, kInputKeyDown);
    EXPECT_EQ(events[0].vk, vk);
    EXPECT_EQ(events[1].kind, kInputKeyUp);
  }
}

// Both waits come back (the timer's and the time-out's); the counter runs forward. The pacing wait
// says how it ended: 1 on its time with the queue empty, 0 woken by a message queued for the
// thread (a minute's wait, ended at once), which the pacing then pumps.
TEST(HostPumpDisplay, WaitsReturnAndTheCounterRuns) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  const uint64_t a = host_qpc_us();
  EXPECT_EQ(host_ring_ops_default().wait(2000), 1);
  host_ring_ops_default().wait_ms(2);
  const uint64_t b = host_qpc_us();
  EXPECT_GE(b, a);
  ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0));
  EXPECT_EQ(host_ring_ops_default().wait(60'000'000), 0);
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE));
}
#endif
