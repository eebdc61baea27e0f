// The real Open dialog under Wine with a display: a second thread finds it by its title, types a
// path into its file name box and presses Open, and the chooser answers with that path.
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "startup/intake/intake.h"
#include "startup_fixture.h"

namespace {

constexpr wchar_t kTitle[] = L"qor64 test: choose a ZIP file";

BOOL CALLBACK first_edit(HWND window, LPARAM found) {
  wchar_t name[32];
  if (GetClassNameW(window, name, 32) && lstrcmpiW(name, L"Edit") == 0 && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

// Waits for the dialog, types path into its file name box and presses Open; false when no
// dialog with the title appeared within the time.
bool answer_dialog(const std::wstring& path, std::atomic<bool>* stop) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  HWND dialog = nullptr;
  HWND edit = nullptr;
  while (!*stop && std::chrono::steady_clock::now() < until) {
    dialog = FindWindowW(nullptr, kTitle);
    if (dialog != nullptr) {
      EnumChildWindows(dialog, first_edit, reinterpret_cast<LPARAM>(&edit));
      if (edit != nullptr) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (edit == nullptr) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let the dialog finish its start
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  for (wchar_t c : path) SendMessageW(edit, WM_CHAR, c, 0);
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  return true;
}

}  // namespace

TEST(IntakeChooserDisplay, OpenDialogFoundByTitleTakesATypedPath) {
  SystemOpsGuard guard;
  TempFolder temp;
  temp.write("pick.zip", "PK\x05\x06");
  const std::u16string wanted = temp.u16() + u"\\pick.zip";
  std::atomic<bool> stop{false};
  bool typed = false;
  std::thread helper([&] { typed = answer_dialog(std::wstring(wanted.begin(), wanted.end()), &stop); });
  char16_t out[260] = {};
  const std::u16string title(kTitle, kTitle + wcslen(kTitle));
  const int32_t chosen = intake_file_chooser(title.c_str(), 2, out);
  stop = true;
  helper.join();
  ASSERT_TRUE(typed) << "no Open dialog titled as asked appeared";
  ASSERT_EQ(chosen, 1);
  char16_t a[260], b[260];
  ASSERT_EQ(intake_final_path(out, a), 0);
  ASSERT_EQ(intake_final_path(wanted.c_str(), b), 0);
  EXPECT_EQ(std::u16string(a), std::u16string(b));
}

#endif  // _WIN32
