// The themed message box on Win32: the host's own dialog in the light or dark app theme with the
// system's button texts, laid out for its text, a content band above a button band. Types it
// does not take, and a dialog that cannot run, go to the system's message box.
#include <windows.h>

#include <algorithm>

#include "host/host_message_box.h"
#include "host/host_ring.h"
#include "host/host_shell_state.h"
#include "host/host_theme.h"
#include "host/win/host_dialogs_win.h"

namespace {

struct BoxRecord {
  const wchar_t* text;
  const wchar_t* caption;
  HostButtonSet set;
  int32_t default_index;
  int32_t icon_index;
  HICON icon = nullptr;
  bool icon_loaded = false;
  int32_t dark = 0;
  HBRUSH dialog = nullptr;
  HBRUSH band = nullptr;
  int32_t band_top = 0;
};

using DpiForWindow = UINT(WINAPI*)(HWND);
using MetricsForDpi = int(WINAPI*)(int, UINT);
using AdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using SystemLabel = LPCWSTR(WINAPI*)(UINT);

template <class Routine>
Routine user32(const char* name) {
  return reinterpret_cast<Routine>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

UINT dpi_of(HWND window) {
  static const DpiForWindow routine = user32<DpiForWindow>("GetDpiForWindow");
  return routine != nullptr ? routine(window) : 0;
}
int metric(int index, UINT dpi) {
  static const MetricsForDpi routine = user32<MetricsForDpi>("GetSystemMetricsForDpi");
  return routine != nullptr && dpi != 0 ? routine(index, dpi) : GetSystemMetrics(index);
}

struct TextMeasure {
  HDC dc;
  const wchar_t* text;
};
void measure_text(void* context, int32_t limit, int32_t* width, int32_t* height) {
  const auto* m = static_cast<const TextMeasure*>(context);
  RECT r{0, 0, limit, 0};
  DrawTextW(m->dc, m->text, -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_EDITCONTROL);
  *width = r.right - r.left;
  *height = r.bottom - r.top;
}

int32_t line_width(HDC dc, const wchar_t* text) {
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE);
  return r.right - r.left;
}

void place(HWND control, const HostBoxRect& r) {
  SetWindowPos(control, nullptr, r.x, r.y, r.width, r.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void lay_out(HWND dialog, BoxRecord* box) {
  RECT units{0, 0, 4, 8};
  MapDialogRect(dialog, &units);
  const UINT dpi = dpi_of(dialog);
  const HMONITOR monitor = MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(monitor, &info);

  const HDC dc = GetDC(dialog);
  const HGDIOBJ old_font = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
  int32_t labels[3] = {};
  for (int32_t i = 0; i < box->set.count; ++i) {
    labels[i] = line_width(dc, reinterpret_cast<const wchar_t*>(host_button_text(box->set.ids[i])));
  }
  NONCLIENTMETRICSW nc{};
  nc.cbSize = sizeof nc;
  int32_t caption_width = 0;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof nc, &nc, 0)) {
    const HFONT caption_font = CreateFontIndirectW(&nc.lfCaptionFont);
    const HGDIOBJ before = SelectObject(dc, caption_font);
    caption_width = line_width(dc, box->caption);
    SelectObject(dc, before);
    DeleteObject(caption_font);
  }
  TextMeasure text{dc, box->text};
  HostBoxMetrics m{};
  m.base_x = units.right;
  m.base_y = units.bottom;
  m.monitor_width = info.rcMonitor.right - info.rcMonitor.left;
  m.icon_size = box->icon_index != 0 ? metric(SM_CXICON, dpi) : 0;
  m.caption_width = caption_width;
  m.caption_button_width = metric(SM_CXSIZE, dpi);
  m.measure_text = measure_text;
  m.context = &text;
  m.label_widths = labels;
  m.button_count = box->set.count;
  const HostBoxLayout l = host_box_layout(m);
  SelectObject(dc, old_font);
  ReleaseDC(dialog, dc);

  if (box->icon_index != 0) {
    const HWND icon = GetDlgItem(dialog, kHostBoxIconId);
    place(icon, l.icon);
    ShowWindow(icon, SW_SHOW);
  }
  place(GetDlgItem(dialog, kHostBoxTextId), l.text);
  for (int32_t i = 0; i < box->set.count; ++i) place(GetDlgItem(dialog, box->set.ids[i]), l.buttons[i]);
  box->band_top = l.band_top;

  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE));
  const DWORD ex_style = static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE));
  RECT outer{0, 0, l.client_width, l.client_height};
  static const AdjustForDpi adjust = user32<AdjustForDpi>("AdjustWindowRectExForDpi");
  if (dpi == 0 || adjust == nullptr || !adjust(&outer, style, FALSE, ex_style, dpi)) {
    outer = RECT{0, 0, l.client_width, l.client_height};
    AdjustWindowRectEx(&outer, style, FALSE, ex_style);
  }
  const int32_t width = outer.right - outer.left, height = outer.bottom - outer.top;
  int32_t x = 0, y = 0;
  host_box_centre(info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right - info.rcMonitor.left,
                  info.rcMonitor.bottom - info.rcMonitor.top, width, height, &x, &y);
  SetWindowPos(dialog, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void redraw_buttons(HWND dialog, const BoxRecord* box) {
  for (int32_t i = 0; i < box->set.count; ++i) InvalidateRect(GetDlgItem(dialog, box->set.ids[i]), nullptr, TRUE);
}

bool in_set(const BoxRecord* box, int32_t id) {
  for (int32_t i = 0; i < box->set.count; ++i) {
    if (box->set.ids[i] == id) return true;
  }
  return false;
}

INT_PTR CALLBACK box_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* box = reinterpret_cast<BoxRecord*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      box = reinterpret_cast<BoxRecord*>(lparam);
      SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      if (box->icon_index != 0) {
        const int size = metric(SM_CXICON, dpi_of(dialog));
        const auto* name = MAKEINTRESOURCEW(0x7F00 + box->icon_index);
        box->icon = static_cast<HICON>(LoadImageW(nullptr, name, IMAGE_ICON, size, size, 0));
        box->icon_loaded = box->icon != nullptr;
        if (box->icon == nullptr) box->icon = LoadIconW(nullptr, name);
        if (box->icon != nullptr) {
          SendDlgItemMessageW(dialog, kHostBoxIconId, STM_SETICON, reinterpret_cast<WPARAM>(box->icon), 0);
        }
      }
      SetWindowTextW(dialog, box->caption);
      SetDlgItemTextW(dialog, kHostBoxTextId, box->text);
      for (int32_t i = 0; i < box->set.count; ++i) {
        SetDlgItemTextW(dialog, box->set.ids[i], reinterpret_cast<const wchar_t*>(host_button_text(box->set.ids[i])));
      }
      if (box->set.esc == 0) EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
      box->dialog = CreateSolidBrush(kHostDialogDark);
      box->band = CreateSolidBrush(kHostDialogBand);
      box->dark = host_system_dark();
      host_dialog_theme(dialog, box->dark);
      lay_out(dialog, box);
      const uint16_t default_id = box->set.ids[box->default_index];
      SendMessageW(dialog, DM_SETDEFID, default_id, 0);
      SetFocus(GetDlgItem(dialog, default_id));
      return FALSE;
    }
    case WM_COMMAND: {
      const int32_t id = LOWORD(wparam);
      if (in_set(box, id) && HIWORD(wparam) == BN_SETFOCUS) {
        SendMessageW(dialog, DM_SETDEFID, id, 0);
        redraw_buttons(dialog, box);
        return TRUE;
      }
      // Esc and the Close item come as IDCANCEL without a control when the set has no Cancel.
      if (id == IDCANCEL && lparam == 0) {
        if (box->set.esc != 0) EndDialog(dialog, box->set.esc);
        return TRUE;
      }
      if (in_set(box, id) && HIWORD(wparam) == BN_CLICKED) {
        EndDialog(dialog, id);
        return TRUE;
      }
      break;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      const int32_t current = host_dialog_default_id(dialog, box->set.ids[box->default_index]);
      host_draw_dialog_button(item, box->dark, box->band, static_cast<int32_t>(item->CtlID) == current ? 1 : 0);
      return TRUE;
    }
    case WM_ERASEBKGND: {
      if (box == nullptr) break;
      const HDC dc = reinterpret_cast<HDC>(wparam);
      RECT client{};
      GetClientRect(dialog, &client);
      RECT content = client, band = client;
      content.bottom = std::min<LONG>(client.bottom, box->band_top);
      band.top = content.bottom;
      FillRect(dc, &content, box->dark ? box->dialog : GetSysColorBrush(COLOR_WINDOW));
      FillRect(dc, &band, box->dark ? box->band : GetSysColorBrush(COLOR_BTNFACE));
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, TRUE);
      return TRUE;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC: {
      if (box == nullptr) break;
      const HDC dc = reinterpret_cast<HDC>(wparam);
      SetTextColor(dc, box->dark ? RGB(255, 255, 255) : GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, box->dark ? kHostDialogDark : GetSysColor(COLOR_WINDOW));
      return reinterpret_cast<INT_PTR>(box->dark ? box->dialog : GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_SETTINGCHANGE:
      if (box != nullptr && host_is_colour_set_change(reinterpret_cast<const char16_t*>(lparam))) {
        box->dark = host_system_dark();
        host_dialog_theme(dialog, box->dark);
        host_dialog_redraw(dialog);
      }
      break;
    case WM_DESTROY:
      if (box != nullptr) {
        if (box->dialog != nullptr) DeleteObject(box->dialog);
        if (box->band != nullptr) DeleteObject(box->band);
        if (box->icon_loaded) DestroyIcon(box->icon);
        box->dialog = box->band = nullptr;
        box->icon = nullptr;
        box->icon_loaded = false;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

}  // namespace

const char16_t* host_button_text(uint16_t id) {
  static const SystemLabel system_label = user32<SystemLabel>("MB_GetString");
  const wchar_t* label = id >= 1 && id <= 11 && system_label != nullptr ? system_label(id - 1u) : nullptr;
  return host_button_label(id, reinterpret_cast<const char16_t*>(label));
}

int32_t host_message_box(void* owner, const char16_t* text, const char16_t* caption, uint32_t flags) {
  const auto* wide_text = reinterpret_cast<const wchar_t*>(text != nullptr ? text : u"");
  const auto* wide_caption = reinterpret_cast<const wchar_t*>(caption != nullptr ? caption : u"");
  const auto system_box = [&] { return MessageBoxW(static_cast<HWND>(owner), wide_text, wide_caption, flags); };
  // The box's text goes to standard error as well: a run on a screen nobody sees (Wine on a private X server)
  // still tells its terminal what it waits for. A program started without one has no handle there.
  const HANDLE error_output = GetStdHandle(STD_ERROR_HANDLE);
  if (error_output != nullptr && error_output != INVALID_HANDLE_VALUE) {
    char line[2048];
    const uint32_t length = host_box_line(caption, text, line, sizeof line);
    DWORD written = 0;
    WriteFile(error_output, line, length, &written, nullptr);
  }
  if (host_message_box_supported(flags) == 0) return system_box();

  BoxRecord box{wide_text, wide_caption, host_button_set(flags), 0, host_box_icon_index(flags)};
  box.default_index = host_box_default_index(flags, box.set);
  if (host_input_window() == nullptr) host_apply_theme_to(nullptr, 0);

  DialogTemplate t;
  host_message_box_template(&t, box.set);
  if (box.icon_index != 0) MessageBeep(flags & 0xF0);
  const INT_PTR result =
      host_run_dialog(t, "message box", static_cast<HWND>(owner), box_procedure, reinterpret_cast<LPARAM>(&box));
  return result > 0 ? static_cast<int32_t>(result) : system_box();
}
