// Asking the player where the data is: the Open dialog behind the chosen-path routine, and the
// start-up loop that keeps asking until the Windows files are in GameData or the player gives up.
#include <string>

#include "startup/intake/intake.h"
#include "startup/startup_system.h"
#include "startup/startup_text.h"

namespace {

constexpr uint32_t kMbOkCancel = 0x1;
constexpr uint32_t kMbIconWarning = 0x30;
constexpr uint32_t kMbIconInformation = 0x40;
constexpr int32_t kIdOk = 1;

void* g_owner = nullptr;  // the window the dialogs and boxes belong to

std::u16string widen(const char* text) {
  std::u16string out;
  for (; *text != 0 && out.size() < 1200; ++text) out.push_back(startup_cp1252_unit(static_cast<uint8_t>(*text)));
  return out;
}

int32_t show(void* owner, const char* text, uint32_t flags) {
  return startup_system().message_box(owner, widen(text).c_str(), widen(kIntakeCaption).c_str(), flags);
}

}  // namespace

int32_t intake_file_chooser(const char16_t* title, int32_t chooser_kind, char16_t out[260]) {
  out[0] = 0;
  std::u16string path;
  if (startup_system().choose_path(g_owner, title, chooser_kind, &path) != 1 || path.size() >= 260) return 0;
  return startup_u16_copy(out, 260, path.c_str()) == 0 ? 1 : 0;
}

int32_t intake_windows_not_found(const char16_t* program_folder, SettingsStore* settings, DataLocations* locations,
                                 char* msg, uint32_t msg_size) {
  static constexpr const char* kWindowsKeys[] = {"windows_data", "windows_preferred", nullptr};
  for (;;) {
    if (show(nullptr,
             "Qorvania for Windows was not found.\n\nqor64 looks for Qor-Windows.zip in the GameData folder beside "
             "qor64.exe.\n\nChoose the game's qor.exe, or a ZIP file of the game. qor64 copies the files it needs "
             "into the GameData folder as Qor-Windows.zip and uses them from there.",
             kMbOkCancel | kMbIconInformation) != kIdOk)
      break;
    char16_t chosen[260];
    if (!intake_file_chooser(u"Qorvania for Windows: choose qor.exe or a ZIP file", 0, chosen)) break;
    char sentence[1200];
    char16_t archive[260];
    int32_t copied = 0;
    if (intake_check_source(chosen, 0, locations, sentence, sizeof sentence) == 0 &&
        intake_import(program_folder, 0, chosen, archive, &copied, sentence, sizeof sentence) == 0 &&
        intake_check_windows_zip(archive, locations, sentence, sizeof sentence) == 0) {
      locations->windows_kind = 5;
      if (intake_drop_keys(settings, kWindowsKeys) != 0)
        show(g_owner, "The old Windows location could not be removed from the settings.", kMbIconWarning);
      return 0;
    }
    show(g_owner, sentence, kMbIconWarning);
  }
  return intake_message(msg, msg_size, "Qorvania for Windows was not found, and no location was chosen.");
}
