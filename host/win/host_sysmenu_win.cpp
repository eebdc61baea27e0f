// The host window's system menu, the exit confirmation, the owner-drawn push button and the dark
// menu bar on Win32, with the pieces every host dialog shares. The commands themselves and the
// exit rules are portable (host_commands.cpp, host_exit.cpp).
// The controller's routine table comes before <windows.h>: its near and far macros would break
// the machine's types the table names.
#include "present/present_routines.h"

#include "host/win/host_dialogs_win.h"

#include "host/host_api.h"
#include "host/host_commands.h"
#include "host/host_exit.h"
#include "host/host_interface.h"
#include "host/host_ring.h"
#include "host/host_theme.h"

namespace {

HWND g_window = nullptr;

// ---- the visual-style routines, looked up so a system without them still draws
using OpenTheme = HANDLE(WINAPI*)(HWND, LPCWSTR);
using CloseTheme = HRESULT(WINAPI*)(HANDLE);
using DrawThemeBack = HRESULT(WINAPI*)(HANDLE, HDC, int, int, const RECT*, const RECT*);
struct ThemeOptions {  // the system's DTTOPTS, the fields used here
  DWORD size;
  DWORD flags;
  COLORREF text;
  COLORREF unused[2];
  int shadow_type;
  POINT shadow_offset;
  int border_size;
  int font_prop;
  int colour_prop;
  int state_id;
  BOOL apply_overlay;
  int glow_size;
  void* callback;
  LPARAM parameter;
};
using DrawThemeTextEx = HRESULT(WINAPI*)(HANDLE, HDC, int, int, LPCWSTR, int, DWORD, RECT*, const ThemeOptions*);

struct VisualStyles {
  OpenTheme open = nullptr;
  CloseTheme close = nullptr;
  DrawThemeBack background = nullptr;
  DrawThemeTextEx text = nullptr;
};
const VisualStyles& styles() {
  static const VisualStyles s = [] {
    VisualStyles v;
    const HMODULE library = LoadLibraryW(L"uxtheme.dll");
    if (library == nullptr) return v;
    const auto entry = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(library, name)); };
    v.open = reinterpret_cast<OpenTheme>(entry("OpenThemeData"));
    v.close = reinterpret_cast<CloseTheme>(entry("CloseThemeData"));
    v.background = reinterpret_cast<DrawThemeBack>(entry("DrawThemeBackground"));
    v.text = reinterpret_cast<DrawThemeTextEx>(entry("DrawThemeTextEx"));
    return v;
  }();
  return s;
}

void fill(HDC dc, const RECT& r, COLORREF colour) {
  const HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

void frame(HDC dc, const RECT& r, COLORREF colour) {
  const HBRUSH brush = CreateSolidBrush(colour);
  FrameRect(dc, &r, brush);
  DeleteObject(brush);
}

// ---- the exit confirmation
struct ConfirmState {
  HBRUSH brush = nullptr;
  int32_t dark = 0;
};

INT_PTR CALLBACK confirm_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* state = reinterpret_cast<ConfirmState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      state = reinterpret_cast<ConfirmState*>(lparam);
      SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      SendDlgItemMessageW(dialog, kHostExitIconId, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_WARNING)),
                          0);
      state->brush = CreateSolidBrush(kHostDialogDark);
      state->dark = host_system_dark();
      host_dialog_theme(dialog, state->dark);
      SendMessageW(dialog, DM_SETDEFID, kHostExitCancelId, 0);
      SetFocus(GetDlgItem(dialog, kHostExitCancelId));
      return FALSE;
    }
    case WM_COMMAND: {
      const int32_t id = LOWORD(wparam);
      if (id != kHostExitAnywayId && id != kHostExitCancelId) break;
      if (HIWORD(wparam) == BN_SETFOCUS) {
        SendMessageW(dialog, DM_SETDEFID, id, 0);
        InvalidateRect(GetDlgItem(dialog, kHostExitAnywayId), nullptr, TRUE);
        InvalidateRect(GetDlgItem(dialog, kHostExitCancelId), nullptr, TRUE);
        return TRUE;
      }
      if (HIWORD(wparam) == BN_CLICKED) {
        EndDialog(dialog, id);
        return TRUE;
      }
      break;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      const int32_t current = host_dialog_default_id(dialog, kHostExitCancelId);
      host_draw_dialog_button(item, state->dark, state->brush, static_cast<int32_t>(item->CtlID) == current ? 1 : 0);
      return TRUE;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      if (state == nullptr || state->dark == 0) break;
      SetTextColor(reinterpret_cast<HDC>(wparam), RGB(255, 255, 255));
      SetBkColor(reinterpret_cast<HDC>(wparam), kHostDialogDark);
      return reinterpret_cast<INT_PTR>(state->brush);
    case WM_SETTINGCHANGE:
      if (state != nullptr && host_is_colour_set_change(reinterpret_cast<const char16_t*>(lparam))) {
        state->dark = host_system_dark();
        host_dialog_theme(dialog, state->dark);
        host_dialog_redraw(dialog);
      }
      break;
    case WM_DESTROY:
      if (state != nullptr && state->brush != nullptr) DeleteObject(state->brush);
      if (state != nullptr) state->brush = nullptr;
      break;
    default:
      break;
  }
  return FALSE;
}


// ---- the dark menu bar's records as the system hands them over (undocumented, stable since 1809)
struct BarMenu {
  HMENU menu;
  HDC dc;
  DWORD flags;
};
struct BarItem {
  int position;
  SIZE metrics[4];  // the bar's or the popup's item sizes
  DWORD popup_widths[4];
  DWORD popup_flags;
};
struct BarDrawItem {
  DRAWITEMSTRUCT item;
  BarMenu menu;
  BarItem bar_item;
};

}  // namespace

// ---- what the host's dialogs share
void host_draw_dialog_button(const DRAWITEMSTRUCT* item, int32_t dark, HBRUSH brush, int32_t is_default) {
  const HDC dc = item->hDC;
  RECT r = item->rcItem;
  const bool pressed = (item->itemState & ODS_SELECTED) != 0;
  const bool focused = (item->itemState & ODS_FOCUS) != 0;
  const HGDIOBJ old_font = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(item->hwndItem, WM_GETFONT, 0, 0)));
  wchar_t text[32] = {};
  GetWindowTextW(item->hwndItem, text, 32);

  if (dark != 0) {
    if (brush != nullptr) FillRect(dc, &r, brush);
    fill(dc, r, pressed ? RGB(45, 45, 45) : RGB(60, 60, 60));
    frame(dc, r, focused ? RGB(96, 205, 255) : RGB(100, 100, 100));
    SetTextColor(dc, RGB(255, 255, 255));
  } else {
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    const VisualStyles& v = styles();
    const HANDLE theme = v.open != nullptr && v.background != nullptr ? v.open(item->hwndItem, L"BUTTON") : nullptr;
    if (theme != nullptr) {
      constexpr int kPushButton = 1, kNormal = 1, kPressed = 3, kDefaulted = 5;
      v.background(theme, dc, kPushButton, pressed ? kPressed : is_default != 0 ? kDefaulted : kNormal, &r, nullptr);
      v.close(theme);
    } else {
      DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
    }
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    if (focused && (item->itemState & ODS_NOFOCUSRECT) == 0) {
      RECT focus = r;
      InflateRect(&focus, -3, -3);
      DrawFocusRect(dc, &focus);
    }
  }
  SetBkMode(dc, TRANSPARENT);
  if (pressed) OffsetRect(&r, 1, 1);
  DrawTextW(dc, text, -1, &r,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | ((item->itemState & ODS_NOACCEL) != 0 ? DT_HIDEPREFIX : 0));
  SelectObject(dc, old_font);
}

int32_t host_dialog_default_id(HWND dialog, int32_t fallback) {
  const LRESULT answer = SendMessageW(dialog, DM_GETDEFID, 0, 0);
  return HIWORD(answer) == DC_HASDEFID ? LOWORD(answer) : fallback;
}

void host_dialog_theme(HWND dialog, int32_t dark) { host_dark_title(dialog, dark); }

void host_dialog_redraw(HWND dialog) {
  RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

INT_PTR host_run_dialog(const DialogTemplate& t, const char* what, HWND owner, DLGPROC procedure, LPARAM parameter) {
  if (host_dialog_template_check(&t, what) == 0) return -1;
  return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(t.units), owner,
                                 procedure, parameter);
}

// ---- the system menu
void host_build_system_menu(HWND window) {
  GetSystemMenu(window, TRUE);  // back to the system's own
  const HMENU menu = GetSystemMenu(window, FALSE);
  if (menu == nullptr) return;
  DeleteMenu(menu, SC_CLOSE, MF_BYCOMMAND);
  const int count = GetMenuItemCount(menu);
  if (count > 0) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    if (GetMenuItemInfoW(menu, static_cast<UINT>(count - 1), TRUE, &info) && (info.fType & MFT_SEPARATOR) != 0) {
      DeleteMenu(menu, static_cast<UINT>(count - 1), MF_BYPOSITION);
    }
  }
  HostMenuItem items[kHostMenuItemsMax];
  const int32_t with_kit = host_custom_graphics_ops().mod_command != nullptr ? 1 : 0;
  const int32_t n = host_system_menu_items(with_kit, items, kHostMenuItemsMax);
  for (int32_t i = 0; i < n; ++i) {
    if (items[i].id == 0) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuW(menu, MF_STRING, items[i].id, reinterpret_cast<const wchar_t*>(items[i].text));
    }
  }
  SetMenuDefaultItem(menu, SC_CLOSE, FALSE);
  host_update_system_menu();
}

void host_update_system_menu() {
  if (g_window == nullptr) return;
  const HMENU menu = GetSystemMenu(g_window, FALSE);
  if (menu == nullptr) return;
  const HostMenuState s = host_system_menu_state();
  CheckMenuItem(menu, kHostCmdFullScreen, MF_BYCOMMAND | (s.full_screen_checked ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(menu, kHostCmdZoomNormal, MF_BYCOMMAND | (s.normal_zoom_checked ? MF_CHECKED : MF_UNCHECKED));
  EnableMenuItem(menu, kHostCmdZoomOut, MF_BYCOMMAND | (s.zoom_out_greyed ? MF_GRAYED : MF_ENABLED));
  EnableMenuItem(menu, kHostCmdZoomIn, MF_BYCOMMAND | (s.zoom_in_greyed ? MF_GRAYED : MF_ENABLED));
}

void host_sysmenu_attach(HWND window) {
  g_window = window;
  host_command_ops.show_about = host_show_about;
  host_command_ops.confirm_exit = host_confirm_exit;
  host_ring_ops().exit_request = host_exit_request;
  host_ring_ops().refresh_system_menu = host_update_system_menu;
  host_set_game_in_progress(0);
  host_build_system_menu(window);
}

// ---- the exit confirmation
int32_t host_confirm_exit() {
  present_routines.present_w16_screen();  // the game's last drawing stays visible behind the dialog
  DialogTemplate t;
  host_exit_template(&t);
  ConfirmState state;
  host_modal_enter();
  host_pause();
  const INT_PTR result =
      host_run_dialog(t, "exit confirmation", g_window, confirm_procedure, reinterpret_cast<LPARAM>(&state));
  host_resume();
  host_modal_leave();
  return result == kHostExitAnywayId ? 1 : 0;
}

// ---- the dark menu bar
int32_t host_dark_menu_bar_applies(HWND window) {
  return host_system_dark_last() != 0 && host_windows_build() > 17762 && GetMenu(window) != nullptr ? 1 : 0;
}

void host_draw_dark_menu_item(HWND window, const void* draw_record) {
  const auto* record = static_cast<const BarDrawItem*>(draw_record);
  const DRAWITEMSTRUCT& item = record->item;
  wchar_t text[96] = {};
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STRING;
  info.dwTypeData = text;
  info.cch = 95;
  GetMenuItemInfoW(record->menu.menu, static_cast<UINT>(record->bar_item.position), TRUE, &info);

  COLORREF colour = RGB(255, 255, 255);
  if ((item.itemState & (ODS_GRAYED | ODS_DISABLED)) != 0) {
    colour = RGB(128, 128, 128);
  } else if ((item.itemState & ODS_INACTIVE) != 0) {
    colour = RGB(170, 170, 170);
  }
  COLORREF back = RGB(32, 32, 32);
  if ((item.itemState & ODS_SELECTED) != 0) {
    back = RGB(65, 65, 65);
  } else if ((item.itemState & ODS_HOTLIGHT) != 0) {
    back = RGB(53, 53, 53);
  }
  RECT r = item.rcItem;
  fill(record->menu.dc, r, back);
  const DWORD format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | ((item.itemState & ODS_NOACCEL) != 0 ? DT_HIDEPREFIX : 0);
  const VisualStyles& v = styles();
  const HANDLE theme = v.open != nullptr && v.text != nullptr ? v.open(window, L"Menu") : nullptr;
  if (theme != nullptr) {
    constexpr int kBarItem = 8, kNormal = 1;
    constexpr DWORD kTextColour = 1;
    ThemeOptions options{};
    options.size = sizeof options;
    options.flags = kTextColour;
    options.text = colour;
    v.text(theme, record->menu.dc, kBarItem, kNormal, text, -1, format, &r, &options);
    v.close(theme);
  } else {
    SetBkMode(record->menu.dc, TRANSPARENT);
    SetTextColor(record->menu.dc, colour);
    DrawTextW(record->menu.dc, text, -1, &r, format);
  }
}

void host_draw_menu_bar_line(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  RECT outer{};
  GetWindowRect(window, &outer);
  OffsetRect(&client, -outer.left, -outer.top);
  RECT line{client.left, client.top - 1, client.right, client.top};
  const HDC dc = GetWindowDC(window);
  fill(dc, line, RGB(32, 32, 32));
  ReleaseDC(window, dc);
}
