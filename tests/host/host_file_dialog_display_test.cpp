// The host's file dialog as the system shows it (Wine + Xvfb): made from the built template over
// a hidden owner and driven from a timer inside its own modal loop, with its list taken from real
// folders and from a data ZIP made by zip.
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "formats/formats_routines.h"
#include "host/host_api.h"
#include "host/host_file_dialog.h"
#include "host/host_files.h"
#include "support/host_double.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

using Step = std::function<void(HWND dialog)>;

// What the timer does: each tick finds the open dialog and runs the next step on it.
struct Driver {
  // Static because a timer procedure is given no pointer of the caller's; show() sets these four
  // again before each dialog, so no state carries over.
  static inline std::vector<Step> steps;
  static inline size_t next = 0;
  static inline int32_t ticks = 0;
  static inline std::vector<HWND> seen;  // the dialog each step ran on

  // Looks among this thread's windows for a visible one of the class "#32770", which Windows gives
  // its dialogs. Null means that no dialog is up at the moment.
  static HWND open_dialog() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM out) -> BOOL {
          wchar_t name[16];
          if (IsWindowVisible(w) && GetClassNameW(w, name, 16) > 0 && std::wstring(name) == L"#32770") {
            *reinterpret_cast<HWND*>(out) = w;
            // Returning FALSE ends the enumeration, so the first match is kept.
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  }
  // The dialog's modal loop dispatches this timer, which lets the steps run while the call that
  // opened the dialog is still blocked. One step runs per tick, so the dialog can handle messages
  // between two steps.
  static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
    const HWND dialog = open_dialog();
    if (dialog == nullptr) return;
    // Only ticks with a dialog up are counted, and 400 of them at 30 ms are about 12 seconds.
    // Ending the dialog as cancelled lets the blocked call return, so a wrong step fails the test
    // instead of hanging it.
    if (++ticks > 400 || next >= steps.size()) {  // a dialog the steps did not end: give up
      EndDialog(dialog, IDCANCEL);
      return;
    }
    seen.push_back(dialog);
    // The index moves on before the step's body runs, so a tick that arrives while the step itself
    // handles messages would not run the same step twice.
    steps[next++](dialog);
  }
};

// Sends characters one at a time, so the edit control treats them as typed and its own rules, such
// as upper-casing, apply. The text is added to what the field already holds.
void type(HWND dialog, const std::wstring& text) {
  const HWND edit = GetDlgItem(dialog, kFileDialogEditId);
  for (wchar_t c : text) SendMessageW(edit, WM_CHAR, c, 0);
}

// Sends the command a button click would cause and returns once the dialog has handled it, so no
// mouse or focus is needed.
void press(HWND dialog, int id) { SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

std::wstring caption_of(HWND dialog) {
  wchar_t text[64] = {};
  GetWindowTextW(dialog, text, 64);
  return text;
}

std::vector<std::wstring> list_of(HWND dialog) {
  const HWND list = GetDlgItem(dialog, kFileDialogListId);
  std::vector<std::wstring> names;
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    // LB_GETTEXT takes no buffer size, so these 64 characters are enough only because the lists
    // here hold short file names.
    wchar_t text[64] = {};
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    names.emplace_back(text);
  }
  return names;
}

void put_file(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

class HostFileDialogDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("qor_fdshow_" + test_run_tag());
    fs::remove_all(root);
    // The names are picked for their overlaps: save1.sav exists in both folders in different case,
    // Game2.SAV has mixed case, two files have other extensions, and FOLDER.SAV is a directory
    // that must not be listed as a file.
    for (const char* name : {"save/save1.sav", "save/Game2.SAV", "save/NOTES.TXT", "data/SAVE1.SAV", "data/DATA3.SAV",
                             "data/HALL.HOF", "data/FOLDER.SAV/inside.txt"})
      put_file(root / name);
    formats_install_routines();
    ASSERT_EQ(host_set_save_folder((root / "save").u16string().c_str()), 0);
    ASSERT_EQ(host_set_data_folder((root / "data").u16string().c_str()), 0);
    // The owner is created without WS_VISIBLE and never shown, so the search for a visible dialog
    // cannot pick it up.
    owner = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
  }
  void TearDown() override {
    DestroyWindow(owner);
    host_files_reset();
    formats_routines = FormatsRoutines{};
    // With an error code the removal reports failure instead of throwing, so a file still held
    // open does not break the teardown.
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  // Shows the dialog with the steps running from a timer; its answer, the name in name.
  int32_t show(int32_t save, const char* caption, const char* extension, std::vector<Step> steps) {
    Driver::steps = std::move(steps);
    Driver::next = 0;
    Driver::ticks = 0;
    Driver::seen.clear();
    // The timer has to exist before the dialog call, which blocks until the dialog ends. Without a
    // window the id passed in is ignored, and only the returned one can stop the timer.
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, Driver::tick);
    // Clearing the name first is what lets a test see that a cancelled dialog wrote nothing.
    std::memset(name, 0, sizeof name);
    const int32_t answer = host_file_dialog_window(owner, save, caption, extension, name);
    KillTimer(nullptr, timer);
    EXPECT_EQ(Driver::next, Driver::steps.size()) << "every step ran";
    return answer;
  }
  fs::path root;
  HWND owner = nullptr;
  // Room for eight characters, a dot, three more and the terminating zero.
  char name[13] = {};
  HostDouble host;
};

TEST_F(HostFileDialogDisplay, TypedNameAndOkChooseItWhileTheModalDepthIsUp) {
  std::wstring caption;
  int32_t depth = -1;
  HWND dialog_owner = nullptr;
  // The step may capture locals by reference because show() returns only after the dialog has
  // ended. Caption, depth and owner are read inside it, as they can be observed only while the
  // dialog is up.
  const int32_t answer = show(1, "", "SAV", {[&](HWND d) {
                                caption = caption_of(d);
                                depth = host_modal_depth();
                                dialog_owner = GetWindow(d, GW_OWNER);
                                type(d, L"save9.sav");
                                press(d, IDOK);
                              }});
  EXPECT_EQ(answer, 1);
  EXPECT_STREQ(name, "SAVE9.SAV") << "the field upper-cases what is typed";
  EXPECT_EQ(caption, L"Save As");
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(host_modal_depth(), 0);
  EXPECT_EQ(dialog_owner, owner);
}

TEST_F(HostFileDialogDisplay, CancelAndCaptions) {
  // An empty caption gives the default for opening or saving; any other is shown as given. The
  // byte 0xE9 must appear as U+00E9, so the caption is converted from a single-byte encoding and
  // not read as UTF-8.
  struct Case {
    int32_t save;
    const char* caption;
    const wchar_t* shown;
  } cases[] = {{0, "", L"Open"}, {1, "", L"Save As"}, {0, "Load \xE9t\xE9", L"Load \u00E9t\u00E9"}};
  for (const Case& c : cases) {
    std::wstring caption;
    const int32_t answer = show(c.save, c.caption, "SAV", {[&](HWND d) {
                                  caption = caption_of(d);
                                  type(d, L"KEPT.SAV");
                                  press(d, IDCANCEL);
                                }});
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(caption, c.shown);
    EXPECT_STREQ(name, "") << "a cancelled dialog leaves the name alone";
  }
}

TEST_F(HostFileDialogDisplay, TheListHoldsEachGameFileOnceSortedAndADoubleClickChoosesOne) {
  std::vector<std::wstring> listed;
  const int32_t answer = show(0, "", "SAV", {[&](HWND d) {
                                listed = list_of(d);
                                const HWND list = GetDlgItem(d, kFileDialogListId);
                                SendMessageW(list, LB_SETCURSEL, 1, 0);
                                // LB_SETCURSEL sends no notification, so the double click is
                                // reported by hand, with the list's handle in lParam as the
                                // control itself would pass it. Index 1 is the second name,
                                // GAME2.SAV.
                                SendMessageW(d, WM_COMMAND, MAKEWPARAM(kFileDialogListId, LBN_DBLCLK),
                                             reinterpret_cast<LPARAM>(list));
                              }});
  // SAVE1.SAV appears once although both folders have it, all names are in upper case, and the
  // directory FOLDER.SAV is absent.
  EXPECT_EQ(listed, (std::vector<std::wstring>{L"DATA3.SAV", L"GAME2.SAV", L"SAVE1.SAV"}));
  EXPECT_EQ(answer, 1);
  EXPECT_STREQ(name, "GAME2.SAV");
}

TEST_F(HostFileDialogDisplay, AFourLetterExtensionListsEveryGameFile) {
  std::vector<std::wstring> listed;
  // No name in the game's three-letter form can end in this extension, so the list is not filtered
  // by it and the .HOF and .TXT files appear too.
  show(0, "", "SAVE", {[&](HWND d) {
         listed = list_of(d);
         press(d, IDCANCEL);
       }});
  EXPECT_EQ(listed, (std::vector<std::wstring>{L"DATA3.SAV", L"GAME2.SAV", L"HALL.HOF", L"NOTES.TXT", L"SAVE1.SAV"}));
}

TEST_F(HostFileDialogDisplay, ABlankOrAnOutsideCharacterBeepsAndKeepsTheDialog) {
  const int32_t answer = show(1, "", "SAV",
                              {[](HWND d) { press(d, IDOK); },
                               [](HWND d) {
                                 type(d, L"A\u0100.SAV");
                                 press(d, IDOK);
                               },
                               [](HWND d) {
                                 // Sets the whole text rather than typing, which replaces what the
                                 // step before left in the field; the blank inside the name is
                                 // then the only thing to object to.
                                 SetDlgItemTextW(d, kFileDialogEditId, L"A B");
                                 press(d, IDOK);
                               },
                               [](HWND d) { press(d, IDCANCEL); }});
  EXPECT_EQ(answer, 0);
  // One beep for each refused OK: the empty field, the character U+0100 and the blank within the
  // name. The cancel adds none.
  EXPECT_EQ(host.beeps, 3);
  // Stops here if a step did not run, since the next check indexes the fourth entry.
  ASSERT_EQ(Driver::seen.size(), 4u);
  EXPECT_EQ(Driver::seen[3], Driver::seen[0]) << "the same dialog stayed open";
}

TEST_F(HostFileDialogDisplay, ADataZipMadeByZipIsListedBesideTheSaveFolder) {
  // Made by zip when the build was configured (the Windows build cannot run it).
  const std::vector<uint8_t> image = read_file_bytes(fs::path(QOR_BINARY_DIR) / "file_dialog_data.zip");
  if (image.empty()) GTEST_SKIP() << "file_dialog_data.zip was not made (zip is not installed)";
  ASSERT_EQ(host_set_data_zip(image.data(), static_cast<uint32_t>(image.size())), 0);
  std::vector<std::wstring> listed;
  show(0, "", "SAV", {[&](HWND d) {
         listed = list_of(d);
         press(d, IDCANCEL);
       }});
  // DATA3.SAV is gone from the list: once the ZIP is set, it stands in for the data folder, while
  // the save folder's files are still listed.
  EXPECT_EQ(listed, (std::vector<std::wstring>{L"GAME2.SAV", L"SAVE1.SAV", L"ZIPPED.SAV"}));
}

}  // namespace
#endif
