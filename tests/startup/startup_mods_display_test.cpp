// The graphics-mod dialogs under Wine with a display: a second thread finds the real Open dialog
// of the add command by its title and types a mod's path into it, or finds the real folder
// browser of the mod kit by the text it shows, selects a folder and presses OK. What the dialogs
// answer then goes through the same routines as the recorded tests.
#ifdef _WIN32
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "startup/intake/intake.h"
#include "startup_mods_fixture.h"
#include "support/win_dialog_search.h"
#include "support/zip_writer.h"

namespace {

constexpr char16_t kAddTitle[] =
    u"Add a graphics mod: its ZIP file or any file in its folder (a Modern pack: its ZIP or manifest.json)";
constexpr char16_t kKitTitle[] = u"Choose an empty folder for the Modern mod kit (Make New Folder makes one).";

const wchar_t* w(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

// Types path into the Open dialog titled as the add command asks and presses Open; an empty path
// presses Cancel. False when no such dialog appeared; lists gets its combo boxes' items.
bool answer_open_dialog(const std::u16string& path, const std::atomic<bool>& stop, std::u16string* lists) {
  const DialogSearch s = wait_for_dialog(kAddTitle, false, stop);
  if (s.dialog == nullptr) return false;
  *lists = s.lists;
  answer_dialog_with(s, path);
  return true;
}

// Selects folder in the folder browser showing the kit's line and presses OK; an empty folder
// presses Cancel. False when no such browser appeared.
bool answer_folder_browser(const std::u16string& folder, const std::atomic<bool>& stop) {
  const DialogSearch s = wait_for_dialog(kKitTitle, true, stop);
  if (s.dialog == nullptr) return false;
  if (folder.empty()) {
    press_dialog_button(s.dialog, IDCANCEL);
    return true;
  }
  // The browser may still move its selection to its own starting place after it shows: select
  // again until the tree has held the folder for two looks in a row.
  const HWND tree = FindWindowExW(s.dialog, nullptr, L"SysTreeView32", nullptr);
  const std::u16string leaf = folder.substr(folder.rfind(u'\\') + 1);
  int32_t held = 0;
  for (int32_t look = 0; look < 50 && held < 2 && !stop; ++look) {
    if (held == 0) SendMessageW(s.dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(w(folder.c_str())));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    wchar_t text[260] = {};
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    item.pszText = text;
    item.cchTextMax = 260;
    const bool on_leaf = item.hItem != nullptr && SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) &&
                         std::u16string(reinterpret_cast<const char16_t*>(text)) == leaf;
    held = on_leaf ? held + 1 : 0;
  }
  press_dialog_button(s.dialog, IDOK);
  return true;
}

// Runs call on this thread while answer runs on a second one; whether answer found its dialog.
template <class Answer, class Call>
bool with_answer(Answer answer, Call call) {
  std::atomic<bool> stop{false};
  bool found = false;
  std::thread helper([&] { found = answer(stop); });
  call();
  stop = true;
  helper.join();
  return found;
}

std::u16string final_path(const char16_t* path) {
  char16_t out[260];
  return intake_final_path(path, out) == 0 ? std::u16string(out) : u"?";
}

class ModDialogDisplay : public ModTest {
 protected:
  void SetUp() override {
    ModTest::SetUp();
    startup_system() = startup_system_default();  // the real dialogs; the boxes are still recorded
    startup_system().message_box = [](void*, const char16_t* text, const char16_t*, uint32_t flags) {
      mod_world->boxes.push_back({text, flags});
      return 1;
    };
  }
};

TEST_F(ModDialogDisplay, AModTypedIntoTheOpenDialogIsCopiedListedAndChosen) {
  const auto image = zip_writer_build({zip_writer_stored("ships.pic", zip_writer_bytes("pic"))});
  dir.write("blue.zip", std::string(image.bytes.begin(), image.bytes.end()));
  const std::u16string typed = dir.at("blue.zip");
  add_mod(typed, {"ships.pic"});
  world.import_list_path = u"GameData\\Mod-blue.zip";
  list("GameData\\Mod-red.zip", {"qordata1.rsc"}, 4);

  int32_t added = -2;
  std::u16string lists;
  ASSERT_TRUE(with_answer([&](const std::atomic<bool>& stop) { return answer_open_dialog(typed, stop, &lists); },
                          [&] { added = startup_add_mod(nullptr); }))
      << "no Open dialog titled as the add command asks appeared";
  // The add-a-mod filters, not another chooser's.
  EXPECT_NE(lists.find(u"ZIP file, manifest.json or a qordata .rsc"), std::u16string::npos) << utf8_of(lists);
  EXPECT_EQ(added, 1) << box_texts();
  EXPECT_EQ(world.imports, 1);
  ASSERT_EQ(mod_selection.mods.count, 2);
  EXPECT_STREQ(mod_selection.mods.entries[1].path, "GameData\\Mod-blue.zip");
  EXPECT_EQ(mod_selection.mods.selected, 1);
  EXPECT_EQ(world.list_writes, 1);
  ASSERT_EQ(world.boxes.size(), 1u);
  EXPECT_EQ(utf8_of(world.boxes[0].text),
            "QorDOS: ships.pic. It was copied into the GameData folder as Mod-blue.zip. Choose the Custom card, then "
            "restart qor64 to see it.");
  EXPECT_EQ(world.boxes[0].flags, kModBoxInformation);

  // Cancelled: nothing is read, copied or written.
  world.boxes.clear();
  ASSERT_TRUE(with_answer([&](const std::atomic<bool>& stop) { return answer_open_dialog(u"", stop, &lists); },
                          [&] { added = startup_add_mod(nullptr); }));
  EXPECT_EQ(added, -1);
  EXPECT_EQ(world.imports, 1);
  EXPECT_EQ(world.list_writes, 1);
  EXPECT_EQ(mod_selection.mods.selected, 1);
  EXPECT_TRUE(world.boxes.empty()) << box_texts();
}

int32_t g_pages = 0;

TEST_F(ModDialogDisplay, TheKitGoesIntoTheFolderChosenInTheFolderBrowser) {
  mod_services().choose_folder = startup_choose_folder;
  g_pages = 0;
  options_routines.kit_write_index = [](const KitWriterContext* context, KitWriterStats*) {
    ++g_pages;
    return context->write(context->folder, "index.html", reinterpret_cast<const uint8_t*>("<html>"), 6) == 0 ? 0 : 1;
  };
  std::filesystem::create_directories(dir.file("kit"));
  const std::u16string kit = dir.at("kit");

  int32_t made = -2;
  ASSERT_TRUE(with_answer([&](const std::atomic<bool>& stop) { return answer_folder_browser(kit, stop); },
                          [&] { made = startup_choose_kit_folder(nullptr); }))
      << "no folder browser showing the kit's line appeared";
  EXPECT_EQ(made, 1) << box_texts();
  EXPECT_EQ(final_path(mod_selection.kit_folder), final_path(kit.c_str()));
  EXPECT_EQ(dir.read("kit/index.html"), "<html>");
  EXPECT_EQ(setting("mod_kit"), utf8_of(mod_selection.kit_folder));

  // Cancelled: no kit is written, nothing is told and the remembered folder stays.
  world.boxes.clear();
  ASSERT_TRUE(with_answer([&](const std::atomic<bool>& stop) { return answer_folder_browser(u"", stop); },
                          [&] { made = startup_choose_kit_folder(nullptr); }));
  EXPECT_EQ(made, 0);
  EXPECT_EQ(g_pages, 1);
  EXPECT_TRUE(world.boxes.empty()) << box_texts();
  EXPECT_EQ(final_path(mod_selection.kit_folder), final_path(kit.c_str()));
}

}  // namespace

#endif  // _WIN32
