// The real host window under a display (Wine + Xvfb): its size, its back buffer across a resize,
// full screen and back, the keyboard menu kept shut, a presented rectangle read back from the
// screen equal to the back buffer, and the cursor rebuilt when a command changes the scale.
#ifdef _WIN32
// The controller's routine table comes before <windows.h>, whose near and far macros would break
// the machine's types the table names.
#include "present/present_routines.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "host/host_commands.h"
#include "host/host_cursor.h"
#include "host/host_present.h"
#include "host/host_shell_state.h"
#include "host/host_window.h"
#include "support/win_pump.h"

namespace {

void pump() { pump_for(50); }

HWND host() { return static_cast<HWND>(host_window_handle()); }

RECT window_rect() {
  RECT r{};
  GetWindowRect(host(), &r);
  return r;
}

bool same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class HostWindowDisplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    created_ = create_host_window(0, 800, 600, 0, 1);
    pump();
  }
  void SetUp() override {
    ASSERT_EQ(created_, 0);
    ASSERT_NE(host(), nullptr);
  }
  static int32_t created_;
};
int32_t HostWindowDisplay::created_ = -9;

TEST_F(HostWindowDisplay, CreationAtAWindowSizeGivesThatClientAndBackBuffer) {
  RECT client{};
  GetClientRect(host(), &client);
  EXPECT_EQ(client.right, 800);
  EXPECT_EQ(client.bottom, 600);
  EXPECT_EQ(host_back_buffer.width, 800);
  EXPECT_EQ(host_back_buffer.height, 600);
  wchar_t name[32];
  GetClassNameW(host(), name, 32);
  EXPECT_STREQ(name, L"Qor64Host");
  EXPECT_NE(SendMessageW(host(), WM_GETICON, ICON_BIG, 0), 0) << "icon resource 1";
}

TEST_F(HostWindowDisplay, AOnePixelResizeKeepsThePictureAndLeavesTheNewColumnBlack) {
  const int32_t w = host_back_buffer.width;
  const int32_t h = host_back_buffer.height;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) host_back_buffer.bits[y * w + x] = 0x00102030u + static_cast<uint32_t>(x ^ y);
  const RECT before = window_rect();
  SetWindowPos(host(), nullptr, 0, 0, before.right - before.left + 1, before.bottom - before.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  pump();
  ASSERT_EQ(host_back_buffer.width, w + 1);
  ASSERT_EQ(host_back_buffer.height, h);
  int32_t wrong = 0;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) wrong += host_back_buffer.bits[y * (w + 1) + x] != 0x00102030u + (x ^ y);
    wrong += host_back_buffer.bits[y * (w + 1) + w] != 0;
  }
  EXPECT_EQ(wrong, 0);
  SetWindowPos(host(), nullptr, 0, 0, before.right - before.left, before.bottom - before.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  pump();
}

TEST_F(HostWindowDisplay, FullScreenCoversTheMonitorAndLeavingRestoresThePlacement) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromWindow(host(), MONITOR_DEFAULTTONEAREST), &info);
  for (const bool maximised : {false, true}) {
    ShowWindow(host(), maximised ? SW_MAXIMIZE : SW_RESTORE);
    pump();
    const RECT before = window_rect();
    host_set_fullscreen(1);
    pump();
    EXPECT_TRUE(same(window_rect(), info.rcMonitor)) << maximised;
    EXPECT_EQ(host_back_buffer.width, info.rcMonitor.right - info.rcMonitor.left);
    EXPECT_EQ(host_is_fullscreen(), 1);
    host_set_fullscreen(0);
    // Read at once: under Wine without a window manager the X server's late answers to the
    // popup's moves take a maximised state back a moment later.
    EXPECT_EQ(IsZoomed(host()) != 0, maximised);
    EXPECT_TRUE(same(window_rect(), before)) << maximised;
    EXPECT_EQ(GetWindowLongW(host(), GWL_STYLE) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
    pump();
  }
  ShowWindow(host(), SW_RESTORE);
  pump();
}

TEST_F(HostWindowDisplay, AltAndF10OpenNoMenu) {
  SetForegroundWindow(host());
  pump();
  INPUT keys[4] = {};
  const WORD vks[2] = {VK_MENU, VK_F10};
  for (int i = 0; i < 2; ++i) {
    keys[2 * i].type = INPUT_KEYBOARD;
    keys[2 * i].ki.wVk = vks[i];
    keys[2 * i + 1] = keys[2 * i];
    keys[2 * i + 1].ki.dwFlags = KEYEVENTF_KEYUP;
  }
  SendInput(4, keys, sizeof(INPUT));
  pump();
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  GetGUIThreadInfo(GetCurrentThreadId(), &gui);
  EXPECT_EQ(gui.flags & (GUI_INMENUMODE | GUI_SYSTEMMENUMODE), 0u);
}

TEST_F(HostWindowDisplay, APresentedRectangleReadBackFromTheScreenEqualsTheBackBuffer) {
  SetForegroundWindow(host());
  SetWindowPos(host(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  pump();
  const int32_t w = host_back_buffer.width;
  for (int32_t y = 0; y < host_back_buffer.height; ++y)
    for (int32_t x = 0; x < w; ++x)
      host_back_buffer.bits[y * w + x] = static_cast<uint32_t>((x * 3) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 | 0x40;
  const RECT r{16, 24, 16 + 160, 24 + 120};
  host_present_routines.present_rect(r.left, r.top, r.right, r.bottom, nullptr, 0, 0);
  GdiFlush();
  pump();  // Wine hands a window's drawing to the X server from its message loop
  EXPECT_EQ(screen_samples_differing(host(), host_back_buffer.bits, w, r.left, r.top, r.right, r.bottom, 5, 7), 0);
}

// The width of a system cursor's mask, or 0.
int32_t cursor_width(void* cursor) {
  ICONINFO info{};
  if (cursor == nullptr || !GetIconInfo(static_cast<HICON>(cursor), &info)) return 0;
  BITMAP mask{};
  GetObjectW(info.hbmMask, sizeof mask, &mask);
  if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  return mask.bmWidth;
}

// The scale commands leave the pointer at the factor the picture is now shown at: fit shows this
// fake controller's pointer at 3, integer at 2.
TEST_F(HostWindowDisplay, AScaleModeChangeRebuildsTheCursorAtTheNewScale) {
  static int32_t mode = 0;
  const PresentRoutines saved = present_routines;
  present_routines.pointer_scale = [](int32_t* fx, int32_t* fy) { *fx = *fy = mode == 1 ? 3 : 2; };
  present_routines.get_scaling = [](int32_t* m, int32_t* filter, int32_t* aspect) {
    *m = mode;
    *filter = 0;
    *aspect = 0;
  };
  present_routines.set_scaling = [](int32_t m, int32_t, uint32_t) { mode = m; };
  std::vector<uint32_t> dots(16 * 16, 0xFF000000u);
  host_set_cursor_image(dots.data(), 16, 16, 0, 0);
  EXPECT_EQ(cursor_width(host_current_cursor()), 32);
  host_command(kHostCmdScaleFit);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(cursor_width(host_current_cursor()), 48);
  host_command(kHostCmdScaleInteger);
  EXPECT_EQ(cursor_width(host_current_cursor()), 32);
  present_routines = saved;
  host_cursor_reset();
}

}  // namespace
#endif
