// Asking the player where the data is: the Open dialog behind the chosen-path routine, the
// start-up loop that keeps asking until the Windows files are in GameData or the player gives up,
// and the host menu's and Options window's choosers that import what was chosen.
#include <cstdio>
#include <string>

#include "host/host_api.h"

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

int32_t import_waiting(const char16_t* program_folder, uint32_t kind, const char16_t* source, char16_t out[260],
                       int32_t* copied, char* msg, uint32_t msg_size) {
  startup_system().wait_cursor(1);
  const int32_t result = intake_import(program_folder, kind, source, out, copied, msg, msg_size);
  startup_system().wait_cursor(0);
  return result;
}

// Removes keys from a copy of the store; false when some were removed and the copy could not be saved.
bool drop_on_copy(SettingsStore* settings, const char* const* keys, bool ask_only_never) {
  SettingsStore copy = *settings;
  int32_t removed = 0;
  for (; *keys != nullptr; ++keys) removed += settings_remove(&copy, *keys) > 0 ? 1 : 0;
  if (ask_only_never && settings_is(&copy, "dos_ask", "never")) removed += settings_remove(&copy, "dos_ask") > 0;
  if (removed == 0) return true;
  return settings_commit(settings, &copy) >= 0;
}

}  // namespace

void* intake_current_owner() { return g_owner; }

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
        import_waiting(program_folder, 0, chosen, archive, &copied, sentence, sizeof sentence) == 0 &&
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

int32_t intake_choose_dos_data(const char16_t* program_folder, SettingsStore* settings, void* owner) {
  static constexpr const char* kDosKeys[] = {"dos_preferred", "dos_data", nullptr};
  g_owner = owner;
  int32_t result = 0;
  char16_t chosen[260];
  if (intake_file_chooser(u"Qorvania for DOS: choose QOR.EXE or a ZIP file", 1, chosen)) {
    DataLocations scratch{};
    char sentence[1200];
    char16_t archive[260];
    int32_t copied = 0;
    const int32_t checked = intake_check_source(chosen, 1, &scratch, sentence, sizeof sentence);
    intake_locations_free(&scratch);
    if (checked != 0 || import_waiting(program_folder, 1, chosen, archive, &copied, sentence, sizeof sentence) != 0) {
      show(g_owner, sentence, kMbIconWarning);
    } else {
      if (!drop_on_copy(settings, kDosKeys, true))
        show(g_owner, "The DOS files are in the GameData folder, but the settings could not be saved.", kMbIconWarning);
      show(g_owner,
           copied ? "The DOS files were copied into the GameData folder as Qor-DOS.zip. The DOS graphics become "
                    "available the next time qor64 starts."
                  : "The GameData folder already holds these DOS files as Qor-DOS.zip. The DOS graphics become "
                    "available the next time qor64 starts.",
           kMbIconInformation);
      result = 1;
    }
  }
  g_owner = nullptr;
  return result;
}

int32_t intake_check_windows_choice(char16_t path[260], char* msg, uint32_t msg_size) {
  const StartupSystemOps& ops = startup_system();
  if (ops.path_kind(path) == 1 && intake_has_extension(path, ".zip")) {
    uint8_t* image = nullptr;
    uint32_t size = 0;
    ZipArchive archive{};
    int32_t index = 0;
    uint32_t prefix = 0;
    if (intake_check_zip_program(path, 0, &image, &size, &archive, &index, &prefix, msg, msg_size) != 0) return -1;
    zip_close(&archive);
    host_free(image);
    return 0;
  }
  std::u16string folder;
  if (ops.full_path(path, &folder) != 0 || folder.empty() || folder.size() > 259)
    return intake_path_message(msg, msg_size, "%s cannot be used.", path, nullptr);
  if (ops.path_kind(folder.c_str()) != 2) {
    const size_t cut = folder.rfind(u'\\');
    if (cut == std::u16string::npos) return intake_path_message(msg, msg_size, "%s cannot be used.", path, nullptr);
    folder.resize(cut + 1);  // the folder keeps its backslash
  }
  if (intake_check_folder(folder.c_str(), 0, msg, msg_size) != 0) return -1;
  startup_u16_copy(path, 260, folder.c_str());
  return 0;
}

bool intake_choose_kind_data(int32_t data_kind, const char16_t* program_folder, SettingsStore* settings,
                             void* owner) {
  struct Row {
    const char16_t* title;
    int32_t chooser_kind;
    uint32_t edition_kind;
    const char* keys[4];
  };
  static constexpr Row kRows[] = {
      {u"Windows graphics: select qor.exe or a ZIP", 0, 0, {"windows_data", "windows_preferred", nullptr, nullptr}},
      {u"DOS graphics: select QOR.EXE or a ZIP", 1, 1, {"dos_data", "dos_preferred", "dos_ask", nullptr}},
      {u"Alternate audio: select a WAV in the folder or a ZIP", 2, 6, {"music_data", "music_preferred", "music_ask",
                                                                       nullptr}},
  };
  const Row* row = data_kind == 0 ? &kRows[0] : data_kind == 1 ? &kRows[1] : data_kind == 3 ? &kRows[2] : nullptr;
  if (row == nullptr) return false;
  void* previous = g_owner;
  g_owner = owner;
  bool result = false;
  char16_t chosen[260];
  if (intake_file_chooser(row->title, row->chooser_kind, chosen)) {
    DataLocations scratch{};
    char sentence[1200];
    int32_t checked = -1;
    switch (data_kind) {
      case 0: checked = intake_check_windows_choice(chosen, sentence, sizeof sentence); break;
      case 1: checked = intake_check_source(chosen, 1, &scratch, sentence, sizeof sentence); break;
      default: checked = intake_load_sound_source(chosen, &scratch, sentence, sizeof sentence); break;
    }
    intake_locations_free(&scratch);
    char16_t archive[260];
    int32_t copied = 0;
    if (checked != 0 ||
        import_waiting(program_folder, row->edition_kind, chosen, archive, &copied, sentence, sizeof sentence) != 0) {
      show(g_owner, sentence, kMbIconWarning);
    } else {
      if (!drop_on_copy(settings, row->keys, false))
        show(g_owner, "The files are in the GameData folder, but the settings could not be saved.", kMbIconWarning);
      char report[300];
      std::snprintf(report, sizeof report,
                    copied ? "The files were copied into the GameData folder as %s. Restart Qorvania to use them. "
                             "The current game is unchanged."
                           : "The GameData folder already holds these files as %s. Restart Qorvania to use them. "
                             "The current game is unchanged.",
                    intake_kind_zip_name(row->edition_kind));
      show(g_owner, report, kMbIconInformation);
      result = true;
    }
  }
  g_owner = previous;
  return result;
}

int32_t startup_import_message(void* owner, const char* text, uint32_t flags) {
  // A text that does not fit the 1,200-unit box buffer with its zero is not cut but replaced.
  std::u16string wide;
  for (const char* c = text; *c != 0; ++c) wide.push_back(startup_cp1252_unit(static_cast<uint8_t>(*c)));
  if (wide.size() > 1199) wide = u"The files could not be copied.";
  return startup_system().message_box(owner, wide.c_str(), widen(kIntakeCaption).c_str(), flags);
}

int32_t startup_import_chosen(uint32_t kind, const char* settings_key, const char16_t* path, void* owner) {
  char16_t program_folder[260];
  char16_t archive[260];
  char msg[1024] = "";
  int32_t copied = 0;
  if (intake_program_folder(program_folder) != 0 ||
      import_waiting(program_folder, kind, path, archive, &copied, msg, sizeof msg) != 0) {
    startup_import_message(owner, msg[0] != 0 ? msg : "The files could not be copied into the GameData folder.",
                           kMbIconWarning);
    return 0;
  }
  // Unlike the other choosers, the copy is taken over even when its save failed: the files are
  // in GameData now, so the old location must not be used again in this run.
  SettingsStore& store = settings_store();
  SettingsStore copy = store;
  if (settings_remove(&copy, settings_key) > 0 && settings_save(&copy) != 0)
    startup_import_message(owner, "The files are in the GameData folder, but the settings could not be saved.",
                           kMbIconWarning);
  store = copy;
  char report[300];
  std::snprintf(report, sizeof report,
                copied ? "The %s files were copied into the GameData folder as %s.%s"
                       : "The GameData folder already holds these %s files as %s.%s",
                intake_kind_name(kind), intake_kind_zip_name(kind), " Restart Qorvania to use them.");
  startup_import_message(owner, report, kMbIconInformation);
  return 1;
}
