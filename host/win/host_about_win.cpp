// The About box on Win32: the program's icon, the credits, the link to the project page and the
// licence texts, in the light or dark app theme (also when it changes while the box is open).
#include <windows.h>

#include <vector>

#include "host/host_about.h"
#include "host/host_api.h"
#include "host/host_ring.h"
#include "host/host_theme.h"
#include "host/win/host_dialogs_win.h"

namespace {

constexpr COLORREF kLinkDark = RGB(96, 205, 255);
constexpr COLORREF kLinkLight = RGB(0, 0, 204);

struct AboutState {
  int32_t dark = 0;
  HBRUSH dialog = nullptr;
  HBRUSH licence = nullptr;
};

using SetTheme = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
using ShellRun = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);

template <class Routine>
Routine entry(const wchar_t* library, const char* name) {
  const HMODULE module = LoadLibraryW(library);
  return module != nullptr ? reinterpret_cast<Routine>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                           : nullptr;
}

void apply_theme(HWND dialog, AboutState* state) {
  state->dark = host_system_dark();
  host_dialog_theme(dialog, state->dark);
  static const SetTheme set_theme = entry<SetTheme>(L"uxtheme.dll", "SetWindowTheme");
  const HWND box = GetDlgItem(dialog, kHostAboutLicenceId);
  if (set_theme != nullptr) set_theme(box, state->dark ? L"DarkMode_Explorer" : nullptr, nullptr);
  SendMessageW(box, WM_THEMECHANGED, 0, 0);
  InvalidateRect(GetDlgItem(dialog, kHostAboutOkId), nullptr, TRUE);
}

INT_PTR colour(AboutState* state, HDC dc, HWND control) {
  const int id = GetDlgCtrlID(control);
  if (id == kHostAboutLinkId) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, state->dark ? kLinkDark : kLinkLight);
    return reinterpret_cast<INT_PTR>(state->dark ? state->dialog : GetSysColorBrush(COLOR_BTNFACE));
  }
  if (state->dark == 0) return 0;
  SetTextColor(dc, RGB(255, 255, 255));
  if (id == kHostAboutLicenceId) {
    SetBkColor(dc, kHostDialogBand);
    return reinterpret_cast<INT_PTR>(state->licence);
  }
  SetBkColor(dc, kHostDialogDark);
  return reinterpret_cast<INT_PTR>(state->dialog);
}

INT_PTR CALLBACK about_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* state = reinterpret_cast<AboutState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      state = reinterpret_cast<AboutState*>(lparam);
      SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      const HICON icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0,
                                                       LR_DEFAULTSIZE | LR_SHARED));
      if (icon != nullptr) SendDlgItemMessageW(dialog, kHostAboutIconId, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
      SetDlgItemTextW(dialog, kHostAboutLicenceId, reinterpret_cast<const wchar_t*>(host_about_licences()));
      state->dialog = CreateSolidBrush(kHostDialogDark);
      state->licence = CreateSolidBrush(kHostDialogBand);
      apply_theme(dialog, state);
      SetFocus(GetDlgItem(dialog, kHostAboutOkId));
      return FALSE;
    }
    case WM_SETTINGCHANGE:
      if (state != nullptr && host_is_colour_set_change(reinterpret_cast<const char16_t*>(lparam))) {
        apply_theme(dialog, state);
        host_dialog_redraw(dialog);
      }
      break;
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(wparam) == GetDlgItem(dialog, kHostAboutLinkId)) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
        return TRUE;
      }
      break;
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      if (id == kHostAboutLinkId && HIWORD(wparam) == STN_CLICKED) {
        static const ShellRun run = entry<ShellRun>(L"shell32.dll", "ShellExecuteW");
        if (run != nullptr) run(dialog, L"open", reinterpret_cast<const wchar_t*>(kHostAboutLink), nullptr, nullptr,
                                SW_SHOWNORMAL);
        return TRUE;
      }
      if (id == IDOK || id == IDCANCEL) {
        EndDialog(dialog, id);
        return TRUE;
      }
      break;
    }
    case WM_DRAWITEM:
      host_draw_dialog_button(reinterpret_cast<const DRAWITEMSTRUCT*>(lparam), state->dark, state->dialog, 1);
      return TRUE;
    case WM_CTLCOLORDLG:
      if (state != nullptr && state->dark != 0) return reinterpret_cast<INT_PTR>(state->dialog);
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
      if (state != nullptr) {
        const INT_PTR brush = colour(state, reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam));
        if (brush != 0) return brush;
      }
      break;
    case WM_DESTROY:
      if (state != nullptr) {
        if (state->dialog != nullptr) DeleteObject(state->dialog);
        if (state->licence != nullptr) DeleteObject(state->licence);
        state->dialog = state->licence = nullptr;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

}  // namespace

const char16_t* host_about_licences() {
  static std::vector<char16_t> text(kHostLicenceUnits);
  const HMODULE module = GetModuleHandleW(nullptr);
  const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(3), MAKEINTRESOURCEW(10));  // RT_RCDATA
  const HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
  const auto* bytes = loaded != nullptr ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
  const uint32_t size = bytes != nullptr ? SizeofResource(module, found) : 0;
  host_about_assemble(bytes, size, text.data());
  return text.data();
}

void host_show_about() {
  DialogTemplate t;
  host_about_template(&t);
  AboutState state;
  host_modal_enter();
  host_pause();
  host_run_dialog(t, "About box", static_cast<HWND>(host_input_window()), about_procedure,
                  reinterpret_cast<LPARAM>(&state));
  host_resume();
  host_modal_leave();
}
