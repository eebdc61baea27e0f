// The system menu, the exit confirmation, the About box and the themed message box in the real
// host window under a display (Wine + Xvfb). A thread timer drives each dialog from inside its
// modal loop: it finds the dialog, looks at it, then presses its keys or buttons.
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/host_about.h"
#include "host/host_api.h"
#include "host/host_commands.h"
#include "host/host_exit.h"
#include "host/host_interface.h"
#include "host/host_message_box.h"
#include "host/host_ring.h"
#include "host/host_shell_state.h"
#include "host/host_window.h"
#include "host/win/host_dialogs_win.h"
#include "support/win_pump.h"

namespace {

HWND host() { return static_cast<HWND>(host_window_handle()); }

void pump() { pump_for(20); }

// The visible dialog of this thread (class #32770), or null.
HWND find_dialog() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM out) -> BOOL {
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        if (IsWindowVisible(window) && std::wstring(name) == L"#32770") {
          *reinterpret_cast<HWND*>(out) = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

std::wstring text_of(HWND window) {
  wchar_t buffer[256] = {};
  GetWindowTextW(window, buffer, 256);
  return buffer;
}

// Runs step once a dialog is showing (from inside its modal loop); step answers true when done
// with it. A dialog that never shows ends the wait after a generous bound, and the test fails
// on what it did not see, never on time.
struct Driver {
  std::function<bool(HWND)> step;
  int32_t ticks = 0;
  int32_t seen = 0;
  UINT_PTR timer = 0;
};
Driver* g_driver = nullptr;

void CALLBACK on_timer(HWND, UINT, UINT_PTR, DWORD) {
  Driver& d = *g_driver;
  if (++d.ticks > 400) {  // 20 s: give up on the dialog
    if (HWND dialog = find_dialog()) EndDialog(dialog, 0);
    return;
  }
  const HWND dialog = find_dialog();
  if (dialog == nullptr) return;
  ++d.seen;
  if (d.step && d.step(dialog)) d.step = nullptr;
}

void drive(std::function<bool(HWND)> step, Driver* d) {
  d->step = std::move(step);
  g_driver = d;
  d->timer = SetTimer(nullptr, 0, 50, on_timer);
}
void stop(Driver* d) {
  KillTimer(nullptr, d->timer);
  g_driver = nullptr;
}

void key(HWND dialog, WPARAM vk) {
  const HWND focus = GetFocus();
  PostMessageW(focus != nullptr ? focus : dialog, WM_KEYDOWN, vk, 0);
  PostMessageW(focus != nullptr ? focus : dialog, WM_KEYUP, vk, 0xC0000000);
}

class SysMenuDisplay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    created_ = create_host_window(0, 640, 480, 0, 1);
    pump();
  }
  void SetUp() override {
    ASSERT_EQ(created_, 0);
    ASSERT_NE(host(), nullptr);
    host_set_game_in_progress(1);
  }
  void TearDown() override { host_set_game_in_progress(0); }
  static int32_t created_;
};
int32_t SysMenuDisplay::created_ = -9;

TEST_F(SysMenuDisplay, SystemMenuItemsInOrderWithCloseTheDefault) {
  const HMENU menu = GetSystemMenu(host(), FALSE);
  ASSERT_NE(menu, nullptr);
  const int count = GetMenuItemCount(menu);
  ASSERT_GE(count, 11);
  const std::vector<UINT> want = {0x1070, 0, 0x1180, 0, 0x10C0, 0x10D0, 0x10E0, 0, 0x1080, 0, SC_CLOSE};
  std::vector<UINT> got;
  for (int i = count - static_cast<int>(want.size()); i < count; ++i) {
    const UINT id = GetMenuItemID(menu, i);
    got.push_back(id == static_cast<UINT>(-1) ? 0 : id);
  }
  EXPECT_EQ(got, want);
  EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), static_cast<UINT>(SC_CLOSE));
  // The system's own Close was removed: only ours, at the end.
  int closes = 0;
  for (int i = 0; i < count; ++i) closes += GetMenuItemID(menu, i) == SC_CLOSE;
  EXPECT_EQ(closes, 1);
  wchar_t label[64] = {};
  GetMenuStringW(menu, 0x1070, label, 64, MF_BYCOMMAND);
  EXPECT_STREQ(label, L"&Full screen\tAlt+Enter");
}

// The Close item, the close box (WM_CLOSE) and Alt+F4 (the host's exit action) each bring the
// confirmation in a game; Cancel keeps the program running.
TEST_F(SysMenuDisplay, EachCloseWayAsksInAGameAndCancelKeepsRunning) {
  Driver d;
  std::vector<std::wstring> texts;
  const auto cancel = [&](HWND dialog) {
    texts.push_back(text_of(GetDlgItem(dialog, kHostExitTextId)));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kHostExitCancelId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, kHostExitCancelId)));
    return true;
  };
  drive(cancel, &d);
  SendMessageW(host(), WM_SYSCOMMAND, SC_CLOSE, 0);
  d.step = cancel;
  SendMessageW(host(), WM_CLOSE, 0, 0);
  d.step = cancel;
  host_ring_ops().exit_request(1);
  stop(&d);
  ASSERT_EQ(texts.size(), 3u);
  for (const std::wstring& t : texts) EXPECT_EQ(t.rfind(L"A game is in progress.", 0), 0u);
  EXPECT_TRUE(IsWindow(host()));
  EXPECT_EQ(host_modal_depth(), 0);
}

// Cancel starts as the default; Tab moves the focus to "Exit Anyway", which becomes the default,
// and Enter then confirms.
TEST_F(SysMenuDisplay, TabMakesExitAnywayTheDefaultAndEnterExits) {
  Driver d;
  int32_t phase = 0;
  int32_t default_before = 0, default_after = 0;
  drive(
      [&](HWND dialog) {
        if (phase == 0) {
          default_before = host_dialog_default_id(dialog, 0);
          key(dialog, VK_TAB);
          phase = 1;
          return false;
        }
        if (phase == 1) {
          default_after = host_dialog_default_id(dialog, 0);
          key(dialog, VK_RETURN);
          phase = 2;
          return true;
        }
        return true;
      },
      &d);
  const int32_t answer = host_confirm_exit();
  stop(&d);
  EXPECT_EQ(default_before, kHostExitCancelId);
  EXPECT_EQ(default_after, kHostExitAnywayId);
  EXPECT_EQ(answer, 1);
}

// While the About box is open every close way does nothing; the box shows the licence texts.
TEST_F(SysMenuDisplay, AboutBoxShowsTheLicenceAndBlocksClosing) {
  static int32_t asked = 0;
  asked = 0;
  const auto real_confirm = host_command_ops.confirm_exit;
  host_command_ops.confirm_exit = [] { return ++asked, 0; };
  Driver d;
  std::wstring licence;
  int32_t dialogs_while_open = 0;
  drive(
      [&](HWND dialog) {
        const HWND box = GetDlgItem(dialog, kHostAboutLicenceId);
        const int length = GetWindowTextLengthW(box);
        licence.resize(static_cast<size_t>(length) + 1);
        GetWindowTextW(box, licence.data(), length + 1);
        SendMessageW(host(), WM_CLOSE, 0, 0);
        SendMessageW(host(), WM_SYSCOMMAND, SC_CLOSE, 0);
        host_ring_ops().exit_request(1);
        dialogs_while_open = find_dialog() == dialog ? 1 : 0;
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return true;
      },
      &d);
  SendMessageW(host(), WM_SYSCOMMAND, 0x1080, 0);
  stop(&d);
  host_command_ops.confirm_exit = real_confirm;
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(dialogs_while_open, 1) << "no other dialog came up";
  EXPECT_NE(licence.find(L"Copyright (c) 2026 the qor64 authors"), std::wstring::npos);
  EXPECT_NE(licence.find(L"GNU LESSER GENERAL PUBLIC LICENSE"), std::wstring::npos) << "RCDATA 3";
  EXPECT_NE(licence.find(L"END OF TERMS AND CONDITIONS"), std::wstring::npos);
  EXPECT_EQ(licence.find(L'\f'), std::wstring::npos);
  EXPECT_EQ(host_modal_depth(), 0);
  EXPECT_TRUE(IsWindow(host()));
}

// host_report shows the host's own box (its text in control 222, an owner-drawn OK).
TEST_F(SysMenuDisplay, ReportShowsTheThemedBox) {
  Driver d;
  std::wstring text, caption;
  LONG_PTR ok_style = 0;
  RECT client{}, text_rect{}, ok_rect{};
  drive(
      [&](HWND dialog) {
        text = text_of(GetDlgItem(dialog, kHostBoxTextId));
        caption = text_of(dialog);
        ok_style = GetWindowLongPtrW(GetDlgItem(dialog, kHostBoxOk), GWL_STYLE);
        GetClientRect(dialog, &client);
        GetWindowRect(GetDlgItem(dialog, kHostBoxTextId), &text_rect);
        GetWindowRect(GetDlgItem(dialog, kHostBoxOk), &ok_rect);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&text_rect), 2);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&ok_rect), 2);
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kHostBoxOk, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, kHostBoxOk)));
        return true;
      },
      &d);
  host_report("Report title", "Something went wrong.");
  stop(&d);
  EXPECT_EQ(text, L"Something went wrong.");
  EXPECT_EQ(caption, L"Report title");
  EXPECT_EQ(ok_style & BS_TYPEMASK, BS_OWNERDRAW);
  // Laid out: the text right of the icon, OK in the band below it, ending inside the client area.
  EXPECT_GT(text_rect.right - text_rect.left, 20);
  EXPECT_GT(text_rect.left, 32);
  EXPECT_GE(ok_rect.top, text_rect.bottom);
  EXPECT_LT(ok_rect.right, client.right);
  EXPECT_LT(ok_rect.bottom, client.bottom);
  EXPECT_EQ(host_modal_depth(), 0);
}

// A refused template never runs: the exit confirmation answers 0 (no exit) without a dialog, and
// the message box hands the text to the system's own box (plain push buttons, not owner-drawn).
TEST_F(SysMenuDisplay, ARefusedTemplateCancelsTheConfirmationAndFallsBackToTheSystemsBox) {
  host_dialog_template_check = [](const DialogTemplate*, const char*) -> int32_t { return 0; };
  Driver d;
  drive(
      [](HWND dialog) {
        EndDialog(dialog, 0);
        return true;
      },
      &d);
  EXPECT_EQ(host_confirm_exit(), 0);
  stop(&d);
  EXPECT_EQ(d.seen, 0) << "the refused confirmation showed a dialog";

  Driver box;
  std::wstring caption;
  LONG_PTR ok_style = -1;
  drive(
      [&](HWND dialog) {
        caption = text_of(dialog);
        ok_style = GetWindowLongPtrW(GetDlgItem(dialog, IDOK), GWL_STYLE);
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
        return true;
      },
      &box);
  const int32_t answer = host_message_box(nullptr, u"Plain words.", u"Fallback", MB_OK);
  stop(&box);
  host_dialog_template_check = dialog_template_ready;
  EXPECT_EQ(answer, IDOK);
  EXPECT_EQ(caption, L"Fallback");
  ASSERT_NE(ok_style, -1) << "no box was shown";
  EXPECT_NE(ok_style & BS_TYPEMASK, BS_OWNERDRAW);
}

// Yes/No with the second button as default: No is the default, Esc does nothing, Close is greyed.
TEST_F(SysMenuDisplay, YesNoDefaultsToNoIgnoresEscAndGreysClose) {
  Driver d;
  int32_t phase = 0;
  int32_t default_id = 0;
  UINT close_state = 0;
  bool open_after_esc = false;
  std::wstring no_label;
  drive(
      [&](HWND dialog) {
        if (phase == 0) {
          default_id = host_dialog_default_id(dialog, 0);
          close_state = GetMenuState(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND);
          no_label = text_of(GetDlgItem(dialog, kHostBoxNo));
          PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
          phase = 1;
          return false;
        }
        open_after_esc = IsWindowVisible(dialog) != 0;
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kHostBoxNo, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, kHostBoxNo)));
        return true;
      },
      &d);
  const int32_t answer = host_message_box(host(), u"Replace it?", u"Save As", MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING);
  stop(&d);
  EXPECT_EQ(default_id, kHostBoxNo);
  EXPECT_NE(close_state & MF_GRAYED, 0u);
  EXPECT_TRUE(open_after_esc);
  EXPECT_EQ(no_label, reinterpret_cast<const wchar_t*>(host_button_text(kHostBoxNo)));
  EXPECT_EQ(answer, kHostBoxNo);
}

}  // namespace
#endif
