// The world the graphics-mod tests run in: a fake mod engine, mods that exist only as records
// (their files, whether they load), the intake's list file as a counter of writes, and recorders
// for every box, dialog, style switch and pack load. One fixture class sets it up and puts every
// table back afterwards.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "modern/modern_routines.h"
#include "startup/settings_store.h"
#include "startup/startup_mods.h"
#include "startup/startup_save_state.h"
#include "startup/startup_text.h"
#include "startup_fixture.h"
#include "support/host_double.h"
#include "support/mod_engine_fake.h"

struct FakeModFiles {
  std::vector<std::string> files;  // names inside the mod; "manifest.json" makes a Modern pack
  uint8_t seed = 1;                // the digests: same files and seed, same mod
  std::string load_error;          // a classic mod that does not load: its sentence ("-" for an empty one)
};

struct Box {
  std::u16string text;
  uint32_t flags;
};

struct ModWorld {
  std::map<std::u16string, FakeModFiles> mods;  // by path exactly as the code passes it
  std::set<std::u16string> existing;            // paths that exist beside the mods themselves
  std::u16string gamedata_pack;                 // the Modern pack of GameData, empty for none
  bool no_pack_location = false;                // a pack's manifest.json cannot be found
  ModList file{nullptr, 0, 0, -1};              // graphics-mods.cfg as the step reads it
  int32_t migrated = 0;                         // what the legacy key's migration answers
  std::string migrated_path;                    // the entry it makes (selected), when migrated is 1
  int32_t list_writes = 0;
  bool fail_list_write = false;
  // The copy into GameData: the list path it answers (relative), whether it copied; an error.
  std::u16string import_list_path;
  int32_t import_copied = 1;
  std::string import_error;                     // "-": a failure without a sentence
  int32_t imports = 0;
  // The host and the controller.
  std::vector<int32_t> styles;
  int32_t kind = 0;                   // what pres_kind_in_force answers
  uint32_t registered = 1;            // bit per kind 0..4
  int32_t dos_instance = 0;
  uint32_t dos_enabled = 1;           // bit per instance
  std::vector<int32_t> dos_selected;
  // Dialogs.
  std::u16string chosen;              // empty: the Open dialog is cancelled
  std::u16string chosen_folder;       // empty: the folder browser is cancelled
  std::vector<std::u16string> dialog_titles;
  std::vector<Box> boxes;
  uint64_t memory = uint64_t{16} << 30;
  // The compositor.
  std::vector<std::string> loads;     // "-" for an unload
  std::string refused_load;           // a pack path (8-bit) the compositor refuses
  std::vector<int32_t> enabled;
  uint64_t budget = 0;
  int32_t prepared = 0;
  std::vector<std::string> fatal;
};
inline ModWorld* mod_world = nullptr;

inline std::u16string u16_of_utf8(const std::string& s) {
  char16_t out[1024];
  const int32_t n = startup_utf8_decode(reinterpret_cast<const uint8_t*>(s.data()), s.size(), out, 1024);
  return n < 0 ? u"?" : std::u16string(out, static_cast<size_t>(n));
}
inline std::string utf8_of(const std::u16string& s) {
  uint8_t out[2048];
  const int32_t n = startup_utf8_encode(s.c_str(), s.size(), out, sizeof out);
  return n < 0 ? "?" : std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n));
}

inline ModServices fake_mod_services() {
  ModServices s = mod_services_default();
  // As the host does: the switch, then the start-up file's style callback.
  s.set_style = [](int32_t style) {
    mod_world->styles.push_back(style);
    mod_world->kind = style;
    startup_on_style(style);
  };
  s.kind_in_force = [] { return mod_world->kind; };
  s.kind_registered = [](int32_t kind) { return int32_t((mod_world->registered >> kind) & 1); };
  s.dos_instance = [] { return mod_world->dos_instance; };
  s.dos_instance_enabled = [](int32_t i) { return int32_t((mod_world->dos_enabled >> i) & 1); };
  s.select_dos_instance = [](int32_t i) {
    if (!((mod_world->dos_enabled >> i) & 1)) return -1;
    mod_world->dos_selected.push_back(i);
    mod_world->dos_instance = i;
    return 0;
  };
  s.choose_folder = [](void*, const char16_t* title, std::u16string* out) {
    mod_world->dialog_titles.push_back(title);
    *out = mod_world->chosen_folder;
    return mod_world->chosen_folder.empty() ? 0 : 1;
  };
  s.physical_memory = [] { return mod_world->memory; };
  s.read_mod = [](const char16_t* path, ModIdentity* identity, char* msg, uint32_t size) {
    options_routines.mod_identity_init(identity);
    const auto it = mod_world->mods.find(path);
    if (it == mod_world->mods.end()) {
      std::snprintf(msg, size, "The graphics mod %s cannot be found.", cp1252_of(path).c_str());
      return -1;
    }
    *identity = fake_mod_identity(it->second.files.data(), it->second.files.size(), it->second.seed);
    return 0;
  };
  s.load_mod = [](const char16_t* path, ModSet* set, char* msg, uint32_t size) {
    std::memset(set, 0, sizeof *set);
    const auto it = mod_world->mods.find(path);
    if (it == mod_world->mods.end() || !it->second.load_error.empty()) {
      const std::string text = it == mod_world->mods.end() ? "The graphics mod cannot be found." : it->second.load_error;
      std::snprintf(msg, size, "%s", text == "-" ? "" : text.c_str());
      return -1;
    }
    for (const std::string& name : it->second.files) {
      ModFile& f = set->files[set->count++];
      std::snprintf(f.name, sizeof f.name, "%s", name.c_str());
      f.kind = name.rfind("qordata", 0) == 0 ? kModKindWindows : kModKindDos;
      f.data = static_cast<uint8_t*>(host_calloc(1));
      f.size = 1;
    }
    return 0;
  };
  s.import_mod = [](const char16_t*, const char16_t* path, const ModIdentity*, char16_t copy[260], char16_t list[260],
                    int32_t* copied, char* msg, uint32_t size) {
    ++mod_world->imports;
    copy[0] = list[0] = 0;
    *copied = 0;
    if (!mod_world->import_error.empty()) {
      std::snprintf(msg, size, "%s", mod_world->import_error == "-" ? "" : mod_world->import_error.c_str());
      return -1;
    }
    startup_u16_copy(list, 260, mod_world->import_list_path.c_str());
    const std::u16string full = std::u16string(mod_places.program_folder) + u"\\" + mod_world->import_list_path;
    startup_u16_copy(copy, 260, full.c_str());
    mod_world->mods[full] = mod_world->mods[path];
    *copied = mod_world->import_copied;
    return 0;
  };
  s.write_mod_list = [](const char16_t*, const ModList*) {
    ++mod_world->list_writes;
    return mod_world->fail_list_write ? -1 : 0;
  };
  s.migrate_graphics_mod = [](const char16_t*, SettingsStore* settings, ModList* list) {
    options_routines.mod_list_free(list);
    options_routines.mod_list_copy(list, &mod_world->file);
    if (mod_world->migrated != 1) return 0;
    const ModIdentity empty{nullptr, 0, 0, 1};
    options_routines.mod_list_add(list, mod_world->migrated_path.c_str(), &empty, nullptr, 0);
    list->selected = 0;
    settings_remove(settings, "graphics_mod");
    return 1;
  };
  s.mod_path = [](const char16_t* path, char16_t out[260]) {
    const auto it = mod_world->mods.find(path);
    out[0] = 0;
    if (it == mod_world->mods.end() || mod_world->no_pack_location) return -1;
    return startup_u16_copy(out, 260, path);
  };
  s.find_modern_pack = [](const char16_t*, char16_t out[260]) {
    out[0] = 0;
    if (mod_world->gamedata_pack.empty()) return 0;
    return startup_u16_copy(out, 260, mod_world->gamedata_pack.c_str()) == 0 ? 1 : 0;
  };
  return s;
}

class ModTest : public ::testing::Test {
 protected:
  SystemOpsGuard guard;
  HostDouble host;
  ModEngineFake engine;
  ModWorld world;
  TempFolder dir;

  void SetUp() override {
    world = ModWorld{};
    mod_world = &world;
    mod_services() = fake_mod_services();
    mod_selection = ModSelectionState{};
    options_routines.mod_list_init(&mod_selection.mods);
    mod_places = ModPlaces{};
    startup_u16_copy(mod_places.program_folder, 260, u"C:\\Games\\qor64");
    startup_u16_copy(mod_places.gamedata, 260, u"C:\\Games\\qor64\\GameData");
    pending_settings = kPendingUnset;
    save_state_services() = quiet_save_services();
    dir.write("qor64.cfg", "");
    settings_load(&settings_store(), dir.u16().c_str());
    StartupSystemOps& ops = startup_system();
    ops.message_box = [](void*, const char16_t* text, const char16_t* caption, uint32_t flags) {
      EXPECT_EQ(std::u16string(caption), u"Tam Orrin's Qorvania 64bit");
      mod_world->boxes.push_back({text, flags});
      return 1;
    };
    ops.choose_path = [](void*, const char16_t* title, int32_t kind, std::u16string* out) {
      EXPECT_EQ(kind, kModChooserKind);
      mod_world->dialog_titles.push_back(title);
      *out = mod_world->chosen;
      return mod_world->chosen.empty() ? 0 : 1;
    };
    ops.path_kind = [](const char16_t* path) {
      return mod_world->mods.count(path) || mod_world->existing.count(path) ? 1 : 0;
    };
    ops.wait_cursor = [](int32_t) {};
    ops.to_ansi = [](const char16_t* path, std::string* out) {
      *out = utf8_of(path);
      for (char c : *out)
        if (static_cast<uint8_t>(c) >= 0x80) return -1;
      return 0;
    };
    ops.short_path = [](const char16_t*, std::u16string*) { return -1; };
    modern_routines.compose_prepare = [] { return ++mod_world->prepared, 0; };
    modern_routines.compose_set_cache_budget = [](uint64_t bytes) { mod_world->budget = bytes; };
    modern_routines.compose_set_enabled = [](int32_t flag) { mod_world->enabled.push_back(flag); };
    modern_routines.compose_load_pack = [](const char* path) {
      mod_world->loads.push_back(path == nullptr ? "-" : path);
      return path != nullptr && mod_world->refused_load == path ? -1 : 0;
    };
    modern_routines.compose_status_text = [] { return "the manifest is damaged"; };
  }
  void TearDown() override {
    options_routines.mod_list_free(&mod_selection.mods);
    options_routines.mod_list_free(&world.file);
    options_routines.mod_set_current(nullptr);
    mod_selection = ModSelectionState{};
    mod_services() = mod_services_default();
    save_state_services() = save_state_services_default();
    pending_settings = kPendingUnset;
    modern_routines = ModernRoutines{};
    settings_load(&settings_store(), nullptr);
    mod_world = nullptr;
  }

  static SaveStateServices quiet_save_services() {
    SaveStateServices s = save_state_services_default();
    s.get_scaling = [](int32_t* m, int32_t* f, int32_t* a) { *m = *f = *a = 0; };
    s.kind_in_force = [] { return mod_world->kind; };
    s.dos_instance = [] { return mod_world->dos_instance; };
    s.is_fullscreen = [] { return 0; };
    s.native_panels_text = [](char16_t*, uint32_t) { return 0; };
    s.window_placement = [](int32_t*, int32_t*, int32_t*, int32_t*, int32_t*) { return 0; };
    s.set_settings_status = [](int32_t) {};
    return s;
  }

  // A mod that exists at path (a Windows-shaped absolute path or one relative to the program).
  void add_mod(const std::u16string& path, std::vector<std::string> files, uint8_t seed = 1,
               std::string load_error = "") {
    world.mods[path] = FakeModFiles{std::move(files), seed, std::move(load_error)};
  }
  static std::u16string at_program(const std::u16string& relative) { return u"C:\\Games\\qor64\\" + relative; }
  // Lists path (UTF-8, as graphics-mods.cfg holds it) with the files of the mod there.
  int32_t list(const std::string& path, std::vector<std::string> files = {}, uint8_t seed = 1) {
    ModIdentity id = fake_mod_identity(files.data(), files.size(), seed);
    const int32_t index = options_routines.mod_list_add(&mod_selection.mods, path.c_str(), &id, nullptr, 0);
    options_routines.mod_identity_free(&id);
    return index;
  }
  // What the list built so far is, as graphics-mods.cfg, for the start-up step to read.
  void store_list() {
    options_routines.mod_list_free(&world.file);
    options_routines.mod_set_current(nullptr);
    options_routines.mod_list_copy(&world.file, &mod_selection.mods);
  }
  std::string setting(const char* key) {
    const char16_t* v = settings_lookup(&settings_store(), key);
    return v == nullptr ? "-" : utf8_of(v);
  }
  std::string box_texts() {
    std::string all;
    for (const Box& b : world.boxes) all += utf8_of(b.text) + "|";
    return all;
  }
};
