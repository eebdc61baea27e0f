// The Win32 popup-menu loop behind host_popup_menu_loop.h.
#include "support/host_popup_menu_loop.h"

#ifdef _WIN32
#include <windows.h>

#include "host/host_native_menu.h"

namespace {
// Runs a two-item popup menu on a hidden window and records what its window procedure sees
// meanwhile. host_popup_menu_loop points g_report at its local report and hands track to
// host_native_menu_run; the messages sent while the menu is open then reach menu_window_proc,
// which fills in that report. Both timers arrive as WM_TIMER and are told apart by id alone, so
// kGuardTimer must differ from kHostMenuKeepAliveTimer.
constexpr UINT_PTR kGuardTimer = 77;
PopupMenuLoopReport* g_report = nullptr;

LRESULT CALLBACK menu_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ENTERMENULOOP:
      if (g_report != nullptr) g_report->entered = 1;
      break;
    case WM_TIMER:
      if (g_report == nullptr) break;
      if (wparam == kGuardTimer) {
        g_report->ended_by_guard = 1;
        EndMenu();
        return 0;
      }
      if (wparam == static_cast<WPARAM>(kHostMenuKeepAliveTimer)) {
        ++g_report->ticks;
        GUITHREADINFO gui{};
        gui.cbSize = sizeof gui;
        if (GetGUIThreadInfo(GetCurrentThreadId(), &gui) && (gui.flags & GUI_INMENUMODE) != 0) ++g_report->ticks_in_menu;
      }
      // A timer that host_native_menu_timer does not take goes on to DefWindowProcW.
      if (host_native_menu_timer(wparam)) return 0;
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

uint32_t track(void* window, void* context) {
  const HWND hwnd = static_cast<HWND>(window);
  g_report->ran = 1;
  const HMENU menu = static_cast<HMENU>(context);
  // Started before TrackPopupMenu, which returns only once the menu has closed. The property holds
  // the address of the caller's local guard, so it must be read while host_popup_menu_loop is
  // still running.
  SetTimer(hwnd, kGuardTimer, *reinterpret_cast<const UINT*>(GetPropW(hwnd, L"guard")), nullptr);
  // TPM_RETURNCMD makes the result the chosen item's id, 101 or 102 here, or 0 when the menu
  // closes without a choice.
  const BOOL command = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, 100, 100, 0, hwnd, nullptr);
  KillTimer(hwnd, kGuardTimer);
  return static_cast<uint32_t>(command);
}
}  // namespace

PopupMenuLoopReport host_popup_menu_loop(uint32_t guard_ms) {
  PopupMenuLoopReport report;
  g_report = &report;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = menu_window_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"Qor64MenuLoopTest";
  RegisterClassExW(&wc);  // a second run finds it registered
  // Hidden: the menu's owner never shows.
  const HWND window = CreateWindowExW(0, wc.lpszClassName, L"menu", WS_OVERLAPPED, 0, 0, 200, 200, nullptr, nullptr,
                                      wc.hInstance, nullptr);
  if (window != nullptr) {
    UINT guard = guard_ms;
    SetPropW(window, L"guard", &guard);
    const HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 101, L"&Open");
    AppendMenuW(menu, MF_STRING, 102, L"&Save");
    report.command = host_native_menu_run(window, track, menu);
    // The menu is not attached to the window, so DestroyWindow would not free it.
    DestroyMenu(menu);
    RemovePropW(window, L"guard");
    DestroyWindow(window);
  }
  g_report = nullptr;
  return report;
}
#else
PopupMenuLoopReport host_popup_menu_loop(uint32_t) { return PopupMenuLoopReport{}; }
#endif
