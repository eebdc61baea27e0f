// Choosing a graphics mod: the start-up step that merges the chosen classic mod before the game's
// resources are read, adding a mod from the card, selecting and applying an entry, and the rule
// that says whether an entry is in force now or only after a restart. A classic mod can only take
// effect at start; a Modern pack can be loaded whenever the compositor was prepared at start.
#include "startup/startup_mods.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "host/host_api.h"
#include "host/host_interface.h"
#include "modern/modern_routines.h"
#include "present/pres_controller.h"
#include "present/pres_queries.h"
#include "startup/intake/intake.h"
#include "startup/settings_store.h"
#include "startup/startup_mods_detail.h"
#include "startup/startup_save_state.h"
#include "startup/startup_system.h"
#include "startup/startup_text.h"

namespace {

ModSelectionState& S = mod_selection;
OptionsRoutines& O = options_routines;

constexpr char kCannotOpen[] = "The graphics mod could not be opened.";
constexpr char kListNotSaved[] = "The list of graphics mods could not be saved.";

int32_t registered(int32_t kind) { return pres_ops(kind) != nullptr ? 1 : 0; }

// The Modern style of run_pack is what is shown (Custom off, nothing selected, no entry's pack).
bool run_pack_shown() {
  return !S.custom_on && S.run_pack[0] != 0 && S.mods.selected < 0 && S.pack_state != 2 &&
         mod_services().kind_in_force() == 5;
}

void set_style_from_mods(int32_t style) {
  S.style_from_mods = 1;
  mod_services().set_style(style);
  S.style_from_mods = 0;
}

// Merges the classic mod at path: from the list (entry >= 0) a failure is remembered, from the
// command line it ends the program.
void merge_mod(const char16_t* path, int32_t entry, StartupFatalRoutine fatal) {
  auto* set = static_cast<ModSet*>(host_calloc(sizeof(ModSet)));
  char msg[600] = {};
  if (mod_services().load_mod(path, set, msg, sizeof msg) != 0) {
    O.mod_set_free(set);
    host_free(set);
    if (entry < 0) {
      fatal(msg[0] != 0 ? msg : kCannotOpen);
      return;
    }
    std::snprintf(S.refused_entry, sizeof S.refused_entry, "%s", S.mods.entries[entry].path);
    if (msg[0] == 0 || mods_detail::utf8_to_u16(msg, S.status_text, 512) != 0)
      mods_detail::set_u16(S.status_text, 512, u"It could not be opened.");
    return;
  }
  if (entry >= 0) {
    for (int32_t i = 0; i < set->count; ++i) S.merged_kinds |= set->files[i].kind == 1 ? 1u : 2u;
    S.mod_merged = 1;
  }
  O.mod_set_current(set);  // takes the files over and leaves the record cleared
  host_free(set);
  mods_detail::set_u16(S.merged_mod_path, 260, path);
}

bool settings_graphics_is(const char* value) { return settings_is(&settings_store(), "graphics", value) != 0; }

// Fills the selected entry's kinds when it was listed without its files; its kinds after.
int32_t selected_kinds_read(const char16_t* path) {
  const int32_t index = S.mods.selected;
  int32_t kinds = mods_detail::entry_kinds(index);
  if (kinds != 0) return kinds;
  ModIdentity identity{};
  O.mod_identity_init(&identity);
  char msg[600] = {};
  if (mod_services().read_mod(path, &identity, msg, sizeof msg) == 0) {
    ModList copy{};
    O.mod_list_copy(&copy, &S.mods);
    if (O.mod_list_set_identity(&copy, index, &identity) != 0 || startup_commit_mod_list(&copy) != 0)
      O.mod_list_free(&copy);
  }
  O.mod_identity_free(&identity);
  return mods_detail::entry_kinds(S.mods.selected);
}

}  // namespace

ModServices mod_services_default() {
  ModServices services{};
  services.set_style = host_set_style;
  services.kind_in_force = pres_kind_in_force;
  services.kind_registered = registered;
  services.dos_instance = pres_dos_instance;
  services.dos_instance_enabled = pres_dos_instance_enabled;
  services.select_dos_instance = pres_select_dos_instance;
  services.choose_folder = startup_choose_folder;
  services.physical_memory = startup_physical_memory;
  mod_services_intake(&services);
  return services;
}

ModServices& mod_services() {
  static ModServices services = mod_services_default();
  return services;
}

// ---- shared helpers

namespace mods_detail {

const char16_t* caption() { return u"Tam Orrin's Qorvania 64bit"; }

int32_t box(void* owner, const std::u16string& text, uint32_t flags) {
  return startup_system().message_box(owner, text.c_str(), caption(), flags);
}

int32_t box_cp1252(void* owner, const char* text, uint32_t flags) {
  std::u16string wide;
  for (const char* c = text; *c != 0 && wide.size() < 1199; ++c) wide.push_back(startup_cp1252_unit(uint8_t(*c)));
  return box(owner, wide, flags);
}

int32_t utf8_to_u16(const char* text, char16_t* out, uint32_t units) {
  const int32_t n = startup_utf8_decode(reinterpret_cast<const uint8_t*>(text), std::strlen(text), out, units - 1);
  if (n < 0) {
    out[0] = 0;
    return -1;
  }
  out[n] = 0;
  return 0;
}

void set_u16(char16_t* out, uint32_t units, const char16_t* text) {
  if (startup_u16_copy(out, units, text) != 0) out[0] = 0;
}

int32_t entry_path(int32_t index, char16_t out[260]) {
  out[0] = 0;
  if (index < 0 || index >= S.mods.count) return -1;
  return intake_utf8_path(S.mods.entries[index].path, mod_places.program_folder, out);
}

bool equal_nocase(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    const char16_t x = *a >= u'A' && *a <= u'Z' ? char16_t(*a + 32) : *a;
    const char16_t y = *b >= u'A' && *b <= u'Z' ? char16_t(*b + 32) : *b;
    if (x != y) return false;
    if (x == 0) return true;
  }
}

std::u16string relative_to_program(const char16_t* path) {
  std::u16string folder(mod_places.program_folder);
  while (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
  const std::u16string whole(path);
  if (folder.empty() || whole.size() <= folder.size() + 1 || whole[folder.size()] != u'\\') return whole;
  if (!equal_nocase(whole.substr(0, folder.size()).c_str(), folder.c_str())) return whole;
  return whole.substr(folder.size() + 1);
}

int32_t entry_kinds(int32_t index) {
  if (index < 0 || index >= S.mods.count) return 0;
  return O.mod_files_kind(&S.mods.entries[index].identity);
}

int32_t set_entry_path(ModList* list, int32_t index, const char* path) {
  if (index < 0 || index >= list->count) return -1;
  // Entry paths are host memory the list owns.
  const size_t n = std::strlen(path);
  auto* copy = static_cast<char*>(host_calloc(n + 1));
  std::memcpy(copy, path, n);
  host_free(list->entries[index].path);
  list->entries[index].path = copy;
  return 0;
}

int32_t ansi_path(const char16_t* path, char out[1040]) { return intake_ansi_path(path, out, 1040); }

int32_t load_run_pack() {
  if (S.run_pack[0] == 0 || !S.compose_ready || S.run_pack_refused) return 0;
  char ansi[1040];
  if (ansi_path(S.run_pack, ansi) != 0 || modern_routines.compose_load_pack(ansi) != 0) return 0;
  S.pack_state = 1;
  return 1;
}

int32_t read_gamedata_pack(ModIdentity* identity, char relative[780]) {
  char16_t pack[260];
  if (mod_services().find_modern_pack(mod_places.program_folder, pack) == 0) return 0;
  O.mod_identity_init(identity);
  char msg[600] = {};
  if (mod_services().read_mod(pack, identity, msg, sizeof msg) != 0 || (O.mod_files_kind(identity) & 4) == 0 ||
      intake_to_utf8(relative_to_program(pack).c_str(), relative, 780) != 0) {
    O.mod_identity_free(identity);
    return 0;
  }
  return 1;
}

}  // namespace mods_detail

// ---- the start-up step

void startup_apply_graphics_mod(const CommandLineOptions* options, int32_t custom_wanted, StartupFatalRoutine fatal) {
  SettingsStore& store = settings_store();
  const char16_t* graphics = settings_lookup(&store, "graphics");
  const bool graphics_given = options->graphics >= 0;
  const bool mod_given = options->graphics_mod[0] != 0;
  const bool pack_given = options->modern_pack[0] != 0;
  const bool modern_given = options->graphics == 5;
  S.merged_mod_path[0] = 0;
  O.mod_list_free(&S.mods);
  O.mod_list_init(&S.mods);

  bool wanted = custom_wanted != 0;
  // The old key applied its mod to the windows and DOS styles.
  if (mod_services().migrate_graphics_mod(mod_places.gamedata, &store, &S.mods) == 1 && !graphics_given) {
    const bool dos = graphics != nullptr && graphics[0] == u'd' && graphics[1] == u'o' && graphics[2] == u's';
    wanted = wanted || graphics == nullptr || settings_graphics_is("windows") || dos;
  }

  if (!mod_given) {
    if (S.mods.selected >= 0 && modern_given) {
      S.mods.selected = -1;  // for this run only: the list file keeps the selection
    } else if (!graphics_given && !pack_given &&
               (settings_graphics_is("modern") || (settings_graphics_is("custom") && S.mods.selected < 0))) {
      wanted = startup_select_pack_entry() == 1;
      auto copy = std::make_unique<SettingsStore>(store);
      if (settings_set_ascii(copy.get(), "graphics", wanted ? "custom" : "windows") == 0)
        settings_commit(&store, copy.get());
    }
  }
  if (wanted && !mod_given && !pack_given && !graphics_given && startup_refresh_pack_entry() != 1) wanted = false;

  if (wanted && !mod_given && S.mods.selected >= 0) {
    S.custom_on = 1;
    S.style_touched = 1;
    S.custom_unavailable = 0;
    char16_t path[260];
    if (mods_detail::entry_path(S.mods.selected, path) != 0) return;
    if (selected_kinds_read(path) & 4) {
      S.pack_pending = 1;
      return;
    }
    merge_mod(path, S.mods.selected, fatal);
    return;
  }
  S.custom_on = 0;
  if (wanted && !mod_given) {
    S.custom_unavailable = 1;
    S.style_touched = 0;
    return;
  }
  S.custom_unavailable = 0;
  S.style_touched = 0;
  if (mod_given) merge_mod(options->graphics_mod, -1, fatal);
}

int32_t startup_refresh_pack_entry() {
  const int32_t index = S.mods.selected;
  if (index < 0) return 1;
  char16_t path[260];
  if (mods_detail::entry_path(index, path) == 0 && startup_system().path_kind(path) != 0) return 1;
  if ((mods_detail::entry_kinds(index) & 4) == 0) return 1;

  ModIdentity identity{};
  char relative[780];
  if (!mods_detail::read_gamedata_pack(&identity, relative)) return 0;
  ModList copy{};
  O.mod_list_copy(&copy, &S.mods);
  if (mods_detail::set_entry_path(&copy, index, relative) != 0 || O.mod_list_set_identity(&copy, index, &identity) != 0 ||
      startup_commit_mod_list(&copy) != 0)
    O.mod_list_free(&copy);
  O.mod_identity_free(&identity);
  return 1;
}

int32_t startup_mod_in_force(int32_t index) {
  if (index < 0 || index >= S.mods.count) return 0;
  if (std::strcmp(S.mods.entries[index].path, S.refused_entry) == 0) return 0;
  if (mods_detail::entry_kinds(index) & 4) return S.compose_ready ? 1 : 0;
  if (!S.mod_merged || O.mod_current_set() == nullptr) return 0;
  char16_t path[260];
  return mods_detail::entry_path(index, path) == 0 && startup_u16_equal(path, S.merged_mod_path) ? 1 : 0;
}

// ---- adding, selecting, applying

int32_t startup_add_mod(void* owner) {
  const bool shown = run_pack_shown();
  std::u16string chosen;
  if (startup_system().choose_path(owner,
                                   u"Add a graphics mod: its ZIP file or any file in its folder (a Modern pack: its "
                                   u"ZIP or manifest.json)",
                                   kModChooserKind, &chosen) != 1 ||
      chosen.size() >= 260)
    return -1;
  const char16_t* path = chosen.c_str();

  ModIdentity identity{};
  O.mod_identity_init(&identity);
  char msg[600] = {};
  if (mod_services().read_mod(path, &identity, msg, sizeof msg) != 0) {
    mods_detail::box_cp1252(owner, msg[0] != 0 ? msg : kCannotOpen, kModBoxWarning);
    O.mod_identity_free(&identity);
    return -1;
  }
  auto fail = [&](const char* text, uint32_t flags) {
    mods_detail::box_cp1252(owner, text, flags);
    O.mod_identity_free(&identity);
    return -1;
  };

  std::string summary;
  if (O.mod_files_kind(&identity) & 4) {
    char16_t location[260];
    if (mod_services().mod_path(path, location) != 0) return fail("The Modern pack's manifest.json cannot be found.", kModBoxWarning);
    summary = "A Modern pack.";
  } else {
    const std::string notes_before = O.mod_notes();
    O.mod_notes_clear();
    auto* set = static_cast<ModSet*>(host_calloc(sizeof(ModSet)));
    char load_msg[600] = {};
    if (mod_services().load_mod(path, set, load_msg, sizeof load_msg) == 0) {
      char text[1024] = {};
      O.mod_summary_text(set, text, sizeof text);
      summary = text;
      const std::string notes = O.mod_notes();
      if (!notes.empty()) summary += " " + notes;
    }
    O.mod_set_free(set);
    host_free(set);
    O.mod_notes_set(notes_before.c_str());
  }

  ModList copy{};
  O.mod_list_copy(&copy, &S.mods);
  std::string already;
  int32_t index = -1;
  const int32_t found = O.mod_list_find_identity(&copy, &identity);
  char16_t found_path[260];
  if (found >= 0 && intake_utf8_path(copy.entries[found].path, mod_places.program_folder, found_path) == 0 &&
      startup_system().path_kind(found_path) != 0) {
    char name[780] = {};
    O.mod_display_name(copy.entries[found].path, name, sizeof name);
    already = std::string("This mod is already in the list as ") + name + ".";
    index = found;
  } else {
    char16_t copy_path[260], list_path[260];
    int32_t copied = 0;
    startup_system().wait_cursor(1);
    const int32_t r = mod_services().import_mod(mod_places.program_folder, path, &identity, copy_path, list_path, &copied, msg,
                                        sizeof msg);
    startup_system().wait_cursor(0);
    char list_utf8[780];
    if (r != 0 || intake_to_utf8(list_path, list_utf8, sizeof list_utf8) != 0) {
      O.mod_list_free(&copy);
      return fail(r != 0 && msg[0] != 0 ? msg : "The graphics mod's name is too long.", kModBoxWarning);
    }
    const char* last = std::strrchr(list_utf8, '\\');
    last = last != nullptr ? last + 1 : list_utf8;
    summary += copied ? std::string(" It was copied into the GameData folder as ") + last + "."
                      : std::string(" It is ") + last + " in the GameData folder.";
    index = O.mod_list_find_path(&copy, list_utf8);
    if (index >= 0) {
      O.mod_list_set_identity(&copy, index, &identity);
    } else if (found >= 0) {
      index = found;  // its listed copy is gone: the entry takes the new copy
      mods_detail::set_entry_path(&copy, index, list_utf8);
      O.mod_list_set_identity(&copy, index, &identity);
    } else {
      index = O.mod_list_add(&copy, list_utf8, &identity, msg, sizeof msg);
      if (index < 0) {
        O.mod_list_free(&copy);
        return fail(kListNotSaved, kModBoxError);
      }
    }
  }
  if (O.mod_list_select(&copy, index) != 0 || startup_commit_mod_list(&copy) != 0) {
    O.mod_list_free(&copy);
    return fail(kListNotSaved, kModBoxError);
  }
  O.mod_identity_free(&identity);
  if (!already.empty()) summary = already + " That entry is chosen.";

  if (shown) {
    S.custom_on = 1;
    S.style_touched = 1;
  }
  if (S.custom_on) {
    startup_apply_mod_selection();
    settings_save_all();
  }
  const bool in_force = startup_mod_in_force(S.mods.selected) != 0;
  summary += in_force ? (S.custom_on ? " The Custom card shows it now." : " Choose the Custom card to use it.")
                      : (S.custom_on ? " Restart qor64 to see it."
                                     : " Choose the Custom card, then restart qor64 to see it.");
  startup_show_utf8_message(owner, summary.c_str(), kModBoxInformation);
  return S.mods.selected;
}

int32_t startup_select_mod(int32_t index, void* owner) {
  const bool start_custom = S.custom_on || run_pack_shown();
  const bool valid = index == -1 ? S.run_pack[0] != 0 && S.mods.selected >= 0 : index >= 0 && index < S.mods.count;
  if (!valid) return -1;
  ModList copy{};
  O.mod_list_copy(&copy, &S.mods);
  if (O.mod_list_select(&copy, index) != 0 || mod_services().write_mod_list(mod_places.gamedata, &copy) != 0) {
    O.mod_list_free(&copy);
    mods_detail::box_cp1252(owner, kListNotSaved, kModBoxError);
    return -1;
  }
  O.mod_list_free(&S.mods);
  S.mods = copy;
  settings_remove(&settings_store(), "graphics_mod");
  if (start_custom) {
    if (index == -1) {
      startup_leave_custom();
    } else {
      S.custom_on = 1;
      S.style_touched = 1;
      startup_apply_mod_selection();
      settings_save_all();
    }
  }
  return 0;
}

void startup_apply_mod_selection() {
  const int32_t index = S.mods.selected;
  if (!startup_mod_in_force(index)) {
    startup_release_entry_pack();
    return;
  }
  int32_t style = 0;
  if (mods_detail::entry_kinds(index) & 4) {
    if (startup_use_mod_pack() != 0) return;
    style = 5;
  } else {
    startup_release_entry_pack();
    style = (S.merged_kinds & 3) == 2 ? 1 : 0;
  }
  set_style_from_mods(style);
}

int32_t startup_use_mod_pack() {
  const int32_t index = S.mods.selected;
  if (index < 0 || index >= S.mods.count || !S.compose_ready) return -1;
  std::string status;
  char16_t path[260], location[260];
  if (mods_detail::entry_path(index, path) != 0 || mod_services().mod_path(path, location) != 0) {
    status = "Its manifest.json cannot be found.";
  } else {
    if (S.pack_state == 2 && mods_detail::equal_nocase(S.entry_pack_location, location)) return 0;
    char ansi[1040];
    std::string reason;
    if (mods_detail::ansi_path(location, ansi) != 0) {
      reason = "The pack's path has characters this system cannot pass on (and no short name).";
    } else if (modern_routines.compose_load_pack(ansi) == 0) {
      S.pack_state = 2;
      mods_detail::set_u16(S.entry_pack_location, 260, location);
      return 0;
    } else {
      const char* text = modern_routines.compose_status_text();
      reason = text != nullptr && text[0] != 0 ? text : "it was refused.";
    }
    status = "The Modern pack cannot be used: " + reason;
    S.pack_state = 2;
  }
  std::snprintf(S.refused_entry, sizeof S.refused_entry, "%s", S.mods.entries[index].path);
  if (status.empty() || mods_detail::utf8_to_u16(status.c_str(), S.status_text, 512) != 0)
    mods_detail::set_u16(S.status_text, 512, u"It could not be opened.");
  startup_release_entry_pack();
  return -1;
}

