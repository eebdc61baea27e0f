// Asks a running qor64 to quit the way the system does, by a WM_QUIT in its host window's thread:
// the host hands the game a close request. Waits for the visible host window first (3 minutes at
// most); exit status 0 when the message was posted. With a command number (hexadecimal) it posts that
// WM_SYSCOMMAND to the host window instead, as the host's menu would. The line saying so is out before
// the process ends, so a Wine process that fails in its own exit still tells whether it posted.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  const unsigned long command = argc == 2 ? std::wcstoul(argv[1], nullptr, 16) : 0;
  const ULONGLONG until = GetTickCount64() + 180000;
  while (GetTickCount64() < until) {
    HWND host = FindWindowW(L"Qor64Host", nullptr);
    if (host != nullptr && IsWindowVisible(host) && command != 0) {
      if (PostMessageW(host, WM_SYSCOMMAND, command, 0)) {
        std::printf("command posted\n");
        std::fflush(stdout);
        return 0;
      }
    } else if (host != nullptr && IsWindowVisible(host)) {
      const DWORD thread = GetWindowThreadProcessId(host, nullptr);
      if (PostThreadMessageW(thread, WM_QUIT, 0, 0)) {
        std::printf("quit posted\n");
        std::fflush(stdout);
        return 0;
      }
    }
    Sleep(50);
  }
  std::printf("timeout: no host window\n");
  return 1;
}
