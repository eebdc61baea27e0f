// For the Windows display tests whose second thread answers a real system dialog: finds this
// process's dialog by its caption (or by a child's text, as the folder browser shows its line),
// collects its first visible edit box and its combo boxes' items (the Open dialog's filters), and
// types into it and presses its buttons.
#pragma once
#ifdef _WIN32
#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

struct DialogSearch {
  const wchar_t* text = nullptr;  // the dialog's caption, or a child's text with in_child
  bool in_child = false;
  HWND dialog = nullptr;
  HWND edit = nullptr;   // the first visible edit box, for typing
  std::u16string lists;  // every combo box item, each followed by "|"
};

namespace dialog_search_detail {

inline bool has_text(HWND window, const wchar_t* text) {
  wchar_t own[512];
  return GetWindowTextW(window, own, 512) > 0 && lstrcmpW(own, text) == 0;
}

inline BOOL CALLBACK look_at_child(HWND child, LPARAM param) {
  auto* s = reinterpret_cast<DialogSearch*>(param);
  wchar_t name[32];
  if (!GetClassNameW(child, name, 32)) return TRUE;
  if (s->edit == nullptr && lstrcmpiW(name, L"Edit") == 0 && IsWindowVisible(child)) s->edit = child;
  if (lstrcmpiW(name, L"ComboBox") == 0) {
    const LRESULT count = SendMessageW(child, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count && i < 16; ++i) {
      wchar_t item[512];
      if (SendMessageW(child, CB_GETLBTEXTLEN, i, 0) >= 512) continue;
      const LRESULT n = SendMessageW(child, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
      if (n > 0) s->lists += std::u16string(reinterpret_cast<const char16_t*>(item), static_cast<size_t>(n)) + u"|";
    }
  }
  if (s->in_child && s->dialog == nullptr && has_text(child, s->text)) s->dialog = GetAncestor(child, GA_ROOT);
  return TRUE;
}

inline BOOL CALLBACK look_at_top(HWND window, LPARAM param) {
  auto* s = reinterpret_cast<DialogSearch*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t name[32];
  if (process != GetCurrentProcessId() || !GetClassNameW(window, name, 32) || lstrcmpW(name, L"#32770") != 0)
    return TRUE;
  s->edit = nullptr;
  s->lists.clear();
  if (!s->in_child && has_text(window, s->text)) s->dialog = window;
  EnumChildWindows(window, look_at_child, param);
  return s->dialog == nullptr;
}

inline bool ready(const DialogSearch& s) { return s.dialog != nullptr && (s.in_child || s.edit != nullptr); }

}  // namespace dialog_search_detail

// Waits up to a minute for the dialog, then looks again once it has had time to fill its
// controls; dialog is null when none appeared.
inline DialogSearch wait_for_dialog(const char16_t* text, bool in_child, const std::atomic<bool>& stop) {
  using namespace dialog_search_detail;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  DialogSearch s;
  s.text = reinterpret_cast<const wchar_t*>(text);
  s.in_child = in_child;
  while (!stop && std::chrono::steady_clock::now() < until) {
    s.dialog = nullptr;
    EnumWindows(look_at_top, reinterpret_cast<LPARAM>(&s));
    if (ready(s)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      s.dialog = nullptr;
      EnumWindows(look_at_top, reinterpret_cast<LPARAM>(&s));
      if (ready(s)) return s;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  s.dialog = nullptr;
  return s;
}

inline void press_dialog_button(HWND dialog, int id) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Types path into the dialog's edit box and presses OK; an empty path presses Cancel.
inline void answer_dialog_with(const DialogSearch& s, const std::u16string& path) {
  if (path.empty()) {
    press_dialog_button(s.dialog, IDCANCEL);
    return;
  }
  SendMessageW(s.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  for (char16_t c : path) SendMessageW(s.edit, WM_CHAR, c, 0);
  press_dialog_button(s.dialog, IDOK);
}

// answer_dialog_with, again every two seconds while the same dialog stays open, until it closes or stop is
// set: an answer that reaches the dialog before it takes it (on a busy machine, while it still fills itself)
// is lost, and the code that opened the dialog would wait for ever.
inline void answer_dialog_until_closed(const DialogSearch& s, const std::u16string& path,
                                       const std::atomic<bool>& stop) {
  using namespace dialog_search_detail;
  answer_dialog_with(s, path);
  auto again = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!stop && IsWindow(s.dialog)) {
    if (std::chrono::steady_clock::now() >= again) {
      DialogSearch fresh;
      fresh.text = s.text;
      fresh.in_child = s.in_child;
      EnumWindows(look_at_top, reinterpret_cast<LPARAM>(&fresh));
      if (fresh.dialog == s.dialog && ready(fresh)) answer_dialog_with(fresh, path);
      again = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}
#endif
