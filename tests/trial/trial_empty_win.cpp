// The yardstick of the start-up benchmark under Wine: a Windows program started the way qor64.exe starts
// (GUI, static, wWinMain) that does the least a windowed program does before the player sees anything: it
// registers a class, shows one window and ends once that window has had its first paint. The time from its
// launch to its end is what any windowed program pays under Wine (the process, the display connection, the
// window); qor64's start-up is measured against it.
#include <windows.h>

namespace {

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      EndPaint(window, &paint);
      // Ends with the window still shown, as qor64's measured start-up ends with its box shown: under Wine
      // without a window manager, destroying a shown window waits about two seconds for the display to
      // confirm it is withdrawn, which would measure the display server rather than the start.
      PostQuitMessage(0);
      return 0;
    }
    default:
      return DefWindowProcW(window, message, w, l);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  window_class.lpszClassName = L"TrialYardstick";
  if (RegisterClassW(&window_class) == 0) return 1;
  HWND window = CreateWindowExW(0, L"TrialYardstick", L"Yardstick", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                640, 480, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  ShowWindow(window, show);
  UpdateWindow(window);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
