// For the Windows display tests: lets the thread's windows run for a while, rounds x 10 ms,
// dispatching every message that arrives, so that painting and posted work have happened.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <cstdint>

inline void pump_for(int rounds) {
  MSG msg;
  for (int i = 0; i < rounds; ++i) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(10);
  }
}

// Samples of the client rectangle [x0, x1) x [y0, y1) of window, read back from the screen every
// step_x columns and step_y rows, that differ from the 0x00RRGGBB frame (pitch pixels a row) the
// window was shown from.
inline int32_t screen_samples_differing(HWND window, const uint32_t* frame, int32_t pitch, int32_t x0, int32_t y0,
                                        int32_t x1, int32_t y1, int32_t step_x, int32_t step_y) {
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  const HDC screen = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
  int32_t wrong = 0;
  for (int32_t y = y0; y < y1; y += step_y) {
    for (int32_t x = x0; x < x1; x += step_x) {
      const COLORREF c = GetPixel(screen, origin.x + x, origin.y + y);
      const uint32_t want = frame[y * pitch + x];
      wrong += GetRValue(c) != (want >> 16 & 0xFF) || GetGValue(c) != (want >> 8 & 0xFF) || GetBValue(c) != (want & 0xFF);
    }
  }
  DeleteDC(screen);
  return wrong;
}
#endif
