// The editions' Open dialog under Wine with a display: a second thread finds the real dialog by the
// chooser's title, reads its filter list and types a path into it (or cancels), and the routine
// must answer what was typed.
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "startup/startup_fixture.h"
#include "startup/startup_system.h"

namespace {

struct Found {
  const wchar_t* title = nullptr;
  HWND dialog = nullptr;
  HWND edit = nullptr;
  std::u16string filters;  // the filter combo box's items, each followed by "|"
};

BOOL CALLBACK look_at_child(HWND child, LPARAM param) {
  auto* f = reinterpret_cast<Found*>(param);
  wchar_t name[32];
  if (!GetClassNameW(child, name, 32)) return TRUE;
  if (f->edit == nullptr && lstrcmpiW(name, L"Edit") == 0 && IsWindowVisible(child)) f->edit = child;
  if (lstrcmpiW(name, L"ComboBox") == 0) {
    const LRESULT count = SendMessageW(child, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count && i < 16; ++i) {
      wchar_t item[512];
      if (SendMessageW(child, CB_GETLBTEXTLEN, i, 0) >= 512) continue;
      const LRESULT n = SendMessageW(child, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
      if (n > 0) f->filters += std::u16string(reinterpret_cast<const char16_t*>(item), static_cast<size_t>(n)) + u"|";
    }
  }
  return TRUE;
}

BOOL CALLBACK look_at_top(HWND window, LPARAM param) {
  auto* f = reinterpret_cast<Found*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t text[512];
  if (process != GetCurrentProcessId() || GetWindowTextW(window, text, 512) <= 0 || lstrcmpW(text, f->title) != 0)
    return TRUE;
  f->dialog = window;
  f->edit = nullptr;
  f->filters.clear();
  EnumChildWindows(window, look_at_child, param);
  return FALSE;
}

// Waits up to a minute for this process's dialog titled title with an edit box, lets it fill its
// controls, then types path and presses Open (an empty path presses Cancel).
Found answer(const char16_t* title, const std::u16string& path, const std::atomic<bool>& stop) {
  Found f;
  f.title = reinterpret_cast<const wchar_t*>(title);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!stop && std::chrono::steady_clock::now() < until) {
    f.dialog = nullptr;
    EnumWindows(look_at_top, reinterpret_cast<LPARAM>(&f));
    if (f.dialog != nullptr && f.edit != nullptr) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      EnumWindows(look_at_top, reinterpret_cast<LPARAM>(&f));
      const int id = path.empty() ? IDCANCEL : IDOK;
      if (!path.empty()) {
        SendMessageW(f.edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
        for (char16_t c : path) SendMessageW(f.edit, WM_CHAR, c, 0);
      }
      PostMessageW(f.dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(f.dialog, id)));
      return f;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  f.dialog = nullptr;
  return f;
}

}  // namespace

TEST(EditionChooserDisplay, EachChooserShowsItsTitleAndFiltersAndAnswersThePath) {
  TempFolder temp;
  temp.write("qor.sfc", "x");
  const std::u16string typed = temp.at("qor.sfc");
  struct Case {
    const char16_t* title;
    std::u16string filters;
  };
  const Case cases[] = {
      {u"Select game in the Amiga data folder, or a ZIP file of it", u"Amiga game file or ZIP|All files|"},
      {u"Select GAME.PRG in the Atari ST folder, or a ZIP file of it", u"Atari ST game or ZIP|All files|"},
      {u"Select YSOUND.QRL in the PC-98 folder, or a ZIP file of it", u"PC-98 sound driver or ZIP|All files|"},
      {u"Select the SNES cartridge image (.sfc or .smc), or a ZIP file of it", u"SNES cartridge image or ZIP|All files|"},
  };
  for (int32_t chooser = 0; chooser < 4; ++chooser) {
    const Case& c = cases[chooser];
    for (const std::u16string& path : {typed, std::u16string()}) {
      std::atomic<bool> stop{false};
      Found found;
      std::thread helper([&] { found = answer(c.title, path, stop); });
      std::u16string out = u"unchanged";
      const int32_t chosen = startup_system_default().open_edition_file(nullptr, c.title, chooser, &out);
      stop = true;
      helper.join();
      ASSERT_NE(found.dialog, nullptr) << "no Open dialog titled as chooser " << chooser << " asks appeared";
      EXPECT_NE(found.filters.find(c.filters), std::u16string::npos) << chooser;
      EXPECT_EQ(chosen, path.empty() ? 0 : 1) << chooser;
      if (!path.empty()) {
        EXPECT_EQ(out, typed) << chooser;
      }
    }
  }
  std::u16string out;
  EXPECT_EQ(startup_system_default().open_edition_file(nullptr, u"no such chooser", 4, &out), 0);
}

#endif  // _WIN32
