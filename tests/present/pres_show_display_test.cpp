// A game frame shown through the controller in the real host window (Wine + Xvfb): the core frame
// goes through the Windows presentation, the scaler and the show into the window, and the screen
// read back through the screen's DC equals the host frame, itself the palette's colours of the
// game's pixels; a later frame's damaged rectangle arrives the same way.
#ifdef _WIN32
// The machine's headers come first: the system's headers define macros that break them.
#include "present/pres_frame.h"
#include "present/present_routines.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "host/host_rect.h"
#include "host/host_window.h"
#include "support/win_pump.h"

namespace {

void pump() { pump_for(50); }

HWND host() { return static_cast<HWND>(host_window_handle()); }

uint32_t rgb_of(const std::vector<uint8_t>& palette, uint8_t index) {
  return uint32_t{palette[3 * index]} << 16 | uint32_t{palette[3 * index + 1]} << 8 | palette[3 * index + 2];
}

// Samples of the rectangle read from the screen that differ from the host frame.
int32_t screen_differs(const Rect& r) {
  return screen_samples_differing(host(), host_back_buffer.bits, host_back_buffer.width, r.x0, r.y0, r.x1, r.y1, 5, 3);
}

TEST(PresShowDisplay, AFrameShownByTheControllerReadsBackFromTheScreenAsTheHostFrame) {
  present_install_routines();
  ASSERT_EQ(create_host_window(1, 0, 0, 0, 1), 0);
  SetForegroundWindow(host());
  SetWindowPos(host(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  pump();
  ASSERT_EQ(host_back_buffer.width, 640);
  ASSERT_EQ(host_back_buffer.height, 480);

  std::vector<uint8_t> palette(768);
  for (int32_t i = 0; i < 256; ++i) {
    palette[3 * i] = static_cast<uint8_t>(i);
    palette[3 * i + 1] = static_cast<uint8_t>(255 - i);
    palette[3 * i + 2] = static_cast<uint8_t>(i * 7);
  }
  std::vector<uint8_t> screen(640 * 480);
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) screen[y * 640 + x] = static_cast<uint8_t>(x / 3 + y / 2 * 5);
  const Rect whole{0, 0, 640, 480};
  pres_core_frame(screen.data(), 640, 480, palette.data(), &whole);
  GdiFlush();
  pump();  // Wine hands a window's drawing to the X server from its message loop

  int32_t frame_wrong = 0;
  for (int32_t i = 0; i < 640 * 480; ++i) frame_wrong += host_back_buffer.bits[i] != rgb_of(palette, screen[i]);
  EXPECT_EQ(frame_wrong, 0) << "one to one: the host frame is the game's pixels through the palette";
  EXPECT_EQ(screen_differs(whole), 0);

  // A later frame changes one rectangle only.
  const Rect part{200, 100, 330, 190};
  for (int32_t y = part.y0; y < part.y1; ++y)
    for (int32_t x = part.x0; x < part.x1; ++x) screen[y * 640 + x] = static_cast<uint8_t>(255 - screen[y * 640 + x]);
  pres_core_frame(screen.data(), 640, 480, palette.data(), &part);
  GdiFlush();
  pump();
  EXPECT_EQ(host_back_buffer.bits[150 * 640 + 250], rgb_of(palette, screen[150 * 640 + 250]));
  EXPECT_EQ(screen_differs(Rect{part.x0 - 10, part.y0 - 10, part.x1 + 10, part.y1 + 10}), 0);
}

}  // namespace
#endif
