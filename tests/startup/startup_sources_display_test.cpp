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
#include "support/win_dialog_search.h"

TEST(EditionChooserDisplay, EachChooserShowsItsTitleAndFiltersAndAnswersThePath) {
  TempFolder temp;
  temp.write("qor.sfc", "x");
  const std::u16string typed = temp.at("qor.sfc");
  // Wine loads its display driver on a process's first window call, once, under a lock of its own, and the
  // libraries the dialog draws in register their window classes while the loader's lock is held. A helper
  // thread whose first call started that load while the dialog's library was loading waited on the loader,
  // and the loader on it: now and then the first dialog never came. The library, and with it the driver, is
  // loaded before any helper thread exists.
  ASSERT_NE(LoadLibraryExW(L"comdlg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32), nullptr);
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
      DialogSearch found;
      std::thread helper([&] {
        found = wait_for_dialog(c.title, false, stop);
        if (found.dialog != nullptr) answer_dialog_until_closed(found, path, stop);
      });
      std::u16string out = u"unchanged";
      const int32_t chosen = startup_system_default().open_edition_file(nullptr, c.title, chooser, &out);
      stop = true;
      helper.join();
      ASSERT_NE(found.dialog, nullptr) << "no Open dialog titled as chooser " << chooser << " asks appeared";
      EXPECT_NE(found.lists.find(c.filters), std::u16string::npos) << chooser;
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
