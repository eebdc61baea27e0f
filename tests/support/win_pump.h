// For the Windows display tests: lets the thread's windows run for a while, rounds x 10 ms,
// dispatching every message that arrives, so that painting and posted work have happened.
#pragma once
#ifdef _WIN32
#include <windows.h>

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
#endif
