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

// MS and MO are references to the shared selection state and routine table, not copies: what is
// written here is seen by the other users of mod_selection.
ModSelectionState& MS = mod_selection;
OptionsRoutines& MO = options_routines;

constexpr char kCannotOpen[] = "The graphics mod could not be opened.";
constexpr char kModsListNotSaved[] = "The list of graphics mods could not be saved.";

int32_t registered(int32_t kind) { return pres_ops(kind) != nullptr ? 1 : 0; }

// The Modern style of run_pack is what is shown (Custom off, nothing selected, no entry's pack).
bool run_pack_shown() {
  // In pack_state, 1 means the run's own pack is loaded and 2 a list entry's pack. Kind 5 is the
  // Modern style, so all of these together mean the player is looking at run_pack.
  return !MS.custom_on && MS.run_pack[0] != 0 && MS.mods.selected < 0 && MS.pack_state != 2 &&
         mod_services().kind_in_force() == 5;
}

void mods_set_style_from_mods(int32_t style) {
  // The flag is up only while set_style runs, so code reached from that call can tell a change
  // made by the mods from any other.
  MS.style_from_mods = 1;
  mod_services().set_style(style);
  MS.style_from_mods = 0;
}

// Merges the classic mod at path: from the list (entry >= 0) a failure is remembered, from the
// command line it ends the program.
void merge_mod(const char16_t* path, int32_t entry, StartupFatalRoutine fatal) {
  auto* set = static_cast<ModSet*>(host_calloc(sizeof(ModSet)));
  char msg[600] = {};
  if (mod_services().load_mod(path, set, msg, sizeof msg) != 0) {
    // Freed before fatal is called, because that call does not return in the program. The return
    // after it matters when a test's routine does come back.
    MO.mod_set_free(set);
    host_free(set);
    if (entry < 0) {
      fatal(msg[0] != 0 ? msg : kCannotOpen);
      return;
    }
    // The path is kept, not the index, as the list may change. startup_mod_in_force answers 0 for
    // an entry whose path equals it.
    std::snprintf(MS.refused_entry, sizeof MS.refused_entry, "%s", MS.mods.entries[entry].path);
    if (msg[0] == 0 || mods_detail::utf8_to_u16(msg, MS.status_text, 512) != 0)
      mods_detail::set_u16(MS.status_text, 512, u"It could not be opened.");
    return;
  }
  if (entry >= 0) {
    // Collects one bit per sort of file: kind 1 sets bit 1, any other kind sets bit 2. A mod with
    // both ends at 3, one with only the other kind at 2, and startup_apply_mod_selection chooses
    // the style from that. A mod from the command line records nothing here.
    for (int32_t i = 0; i < set->count; ++i) MS.merged_kinds |= set->files[i].kind == 1 ? 1u : 2u;
    MS.mod_merged = 1;
  }
  MO.mod_set_current(set);  // takes the files over and leaves the record cleared
  host_free(set);
  // startup_mod_in_force compares this path with an entry's to tell whether the merged mod is that
  // entry.
  mods_detail::set_u16(MS.merged_mod_path, 260, path);
}

bool settings_graphics_is(const char* value) { return settings_is(&settings_store(), "graphics", value) != 0; }

// Fills the selected entry's kinds when it was listed without its files; its kinds after.
int32_t selected_kinds_read(const char16_t* path) {
  const int32_t index = MS.mods.selected;
  int32_t kinds = mods_detail::entry_kinds(index);
  if (kinds != 0) return kinds;
  ModIdentity identity{};
  MO.mod_identity_init(&identity);
  char msg[600] = {};
  if (mod_services().read_mod(path, &identity, msg, sizeof msg) == 0) {
    // The identity goes into a copy of the list, which is freed here only when a step fails; after
    // a successful commit it is no longer this function's to free. The result is read again from
    // MS.mods, and stays 0 when the mod could not be read, which sends the caller on to merge_mod
    // and its error handling.
    ModList copy{};
    MO.mod_list_copy(&copy, &MS.mods);
    if (MO.mod_list_set_identity(&copy, index, &identity) != 0 || startup_commit_mod_list(&copy) != 0)
      MO.mod_list_free(&copy);
  }
  MO.mod_identity_free(&identity);
  return mods_detail::entry_kinds(MS.mods.selected);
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
  // Built at the first call and returned by reference, so a slot changed through it stays changed
  // for later callers.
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
  // Each byte becomes one unit, and the text is cut at 1,199 units.
  for (const char* c = text; *c != 0 && wide.size() < 1199; ++c) wide.push_back(startup_cp1252_unit(uint8_t(*c)));
  return box(owner, wide, flags);
}

int32_t utf8_to_u16(const char* text, char16_t* out, uint32_t units) {
  // One unit is held back for the zero. A text that cannot be decoded leaves out empty and gives
  // -1, which callers use to fall back to a fixed sentence.
  const int32_t n = startup_utf8_decode(reinterpret_cast<const uint8_t*>(text), std::strlen(text), out, units - 1);
  if (n < 0) {
    out[0] = 0;
    return -1;
  }
  out[n] = 0;
  return 0;
}

void set_u16(char16_t* out, uint32_t units, const char16_t* text) {
  // When the copy is refused the result is an empty string, not part of a path that could name
  // something else.
  if (startup_u16_copy(out, units, text) != 0) out[0] = 0;
}

int32_t entry_path(int32_t index, char16_t out[260]) {
  out[0] = 0;
  if (index < 0 || index >= MS.mods.count) return -1;
  // Entry paths are UTF-8 and may be relative; they are resolved against the program folder.
  return intake_utf8_path(MS.mods.entries[index].path, mod_places.program_folder, out);
}

bool equal_nocase(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    // Folds only A to Z, so accented letters must match exactly. After the two units compare
    // equal, a zero in one is the end of both.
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
  // With the folder "C:\Qor", "c:\qor\GameData\a.zip" becomes "GameData\a.zip". "C:\Qor2\a.zip"
  // has a 2 where the backslash must be and is returned whole, as is the folder itself.
  if (folder.empty() || whole.size() <= folder.size() + 1 || whole[folder.size()] != u'\\') return whole;
  if (!equal_nocase(whole.substr(0, folder.size()).c_str(), folder.c_str())) return whole;
  return whole.substr(folder.size() + 1);
}

int32_t entry_kinds(int32_t index) {
  // 0 stands for an index out of range as well as for an entry whose kinds are not known. Callers
  // test bit 4 of the result for a Modern pack.
  if (index < 0 || index >= MS.mods.count) return 0;
  return MO.mod_files_kind(&MS.mods.entries[index].identity);
}

int32_t set_entry_path(ModList* list, int32_t index, const char* path) {
  if (index < 0 || index >= list->count) return -1;
  // Entry paths are host memory the list owns.
  const size_t n = std::strlen(path);
  // The new string is complete before the old one is released, so path may point into the entry
  // being changed. The zeroed buffer supplies the final zero.
  auto* copy = static_cast<char*>(host_calloc(n + 1));
  std::memcpy(copy, path, n);
  host_free(list->entries[index].path);
  list->entries[index].path = copy;
  return 0;
}

int32_t ansi_path(const char16_t* path, char out[1040]) { return intake_ansi_path(path, out, 1040); }

int32_t load_run_pack() {
  // Needs a compositor prepared at start, and a pack once refused is not tried again. pack_state
  // becomes 1 only after the load succeeded.
  if (MS.run_pack[0] == 0 || !MS.compose_ready || MS.run_pack_refused) return 0;
  char ansi[1040];
  if (ansi_path(MS.run_pack, ansi) != 0 || modern_routines.compose_load_pack(ansi) != 0) return 0;
  MS.pack_state = 1;
  return 1;
}

int32_t read_gamedata_pack(ModIdentity* identity, char relative[780]) {
  char16_t pack[260];
  if (mod_services().find_modern_pack(mod_places.program_folder, pack) == 0) return 0;
  MO.mod_identity_init(identity);
  char msg[600] = {};
  // Accepts only a readable mod with the Modern bit. The 780 bytes are enough for any path here:
  // 259 units of at most 3 UTF-8 bytes make 777, plus the zero. On 1 the caller must free
  // identity; on 0 nothing is left to free.
  if (mod_services().read_mod(pack, identity, msg, sizeof msg) != 0 || (MO.mod_files_kind(identity) & 4) == 0 ||
      intake_to_utf8(relative_to_program(pack).c_str(), relative, 780) != 0) {
    MO.mod_identity_free(identity);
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
  // Starts from an empty list and no merged path; the list is then handed to the migration step,
  // which must run before anything below looks at the selection.
  MS.merged_mod_path[0] = 0;
  MO.mod_list_free(&MS.mods);
  MO.mod_list_init(&MS.mods);

  bool wanted = custom_wanted != 0;
  // The old key applied its mod to the windows and DOS styles.
  if (mod_services().migrate_graphics_mod(mod_places.gamedata, &store, &MS.mods) == 1 && !graphics_given) {
    // Tests only the first three letters, so longer values that begin with "dos" count too. The
    // comparison stops at the first mismatch and so does not read past the end of a shorter value.
    const bool dos = graphics != nullptr && graphics[0] == u'd' && graphics[1] == u'o' && graphics[2] == u's';
    wanted = wanted || graphics == nullptr || settings_graphics_is("windows") || dos;
  }

  if (!mod_given) {
    if (MS.mods.selected >= 0 && modern_given) {
      MS.mods.selected = -1;  // for this run only: the list file keeps the selection
    } else if (!graphics_given && !pack_given &&
               (settings_graphics_is("modern") || (settings_graphics_is("custom") && MS.mods.selected < 0))) {
      // A stored "modern", or "custom" with nothing selected, is turned into a list entry where a
      // pack can be found. The setting is then rewritten to "custom" or "windows", so the next
      // start does not come this way with "modern" again.
      wanted = startup_select_pack_entry() == 1;
      auto copy = std::make_unique<SettingsStore>(store);
      if (settings_set_ascii(copy.get(), "graphics", wanted ? "custom" : "windows") == 0)
        settings_commit(&store, copy.get());
    }
  }
  // Options from the command line skip this check. Otherwise a Modern entry whose files are gone
  // and cannot be replaced drops the wish for Custom, and the start goes on without it.
  if (wanted && !mod_given && !pack_given && !graphics_given && startup_refresh_pack_entry() != 1) wanted = false;

  if (wanted && !mod_given && MS.mods.selected >= 0) {
    // Set before the mod is opened, so Custom stays the chosen card even when the entry is then
    // refused.
    MS.custom_on = 1;
    MS.style_touched = 1;
    MS.custom_unavailable = 0;
    char16_t path[260];
    if (mods_detail::entry_path(MS.mods.selected, path) != 0) return;
    if (selected_kinds_read(path) & 4) {
      // A Modern pack has nothing to merge into the game's resources; it is only marked as pending
      // here. Only a classic mod goes on to merge_mod.
      MS.pack_pending = 1;
      return;
    }
    merge_mod(path, MS.mods.selected, fatal);
    return;
  }
  MS.custom_on = 0;
  // Reached when Custom is wanted but no entry is selected.
  if (wanted && !mod_given) {
    MS.custom_unavailable = 1;
    MS.style_touched = 0;
    return;
  }
  MS.custom_unavailable = 0;
  MS.style_touched = 0;
  // The -1 marks a mod from the command line: custom_on stays 0, and a failure ends the program.
  if (mod_given) merge_mod(options->graphics_mod, -1, fatal);
}

int32_t startup_refresh_pack_entry() {
  const int32_t index = MS.mods.selected;
  if (index < 0) return 1;
  char16_t path[260];
  // A path that still exists needs no work. A missing classic mod also returns 1, since merge_mod
  // reports that failure; only a Modern entry goes on to look for a replacement pack in GameData,
  // and 0 means there is none.
  if (mods_detail::entry_path(index, path) == 0 && startup_system().path_kind(path) != 0) return 1;
  if ((mods_detail::entry_kinds(index) & 4) == 0) return 1;

  ModIdentity identity{};
  char relative[780];
  if (!mods_detail::read_gamedata_pack(&identity, relative)) return 0;
  ModList copy{};
  MO.mod_list_copy(&copy, &MS.mods);
  // The entry keeps its place in the list and takes the found pack's path and identity together,
  // so the two always describe the same files.
  if (mods_detail::set_entry_path(&copy, index, relative) != 0 || MO.mod_list_set_identity(&copy, index, &identity) != 0 ||
      startup_commit_mod_list(&copy) != 0)
    MO.mod_list_free(&copy);
  MO.mod_identity_free(&identity);
  return 1;
}

int32_t startup_mod_in_force(int32_t index) {
  if (index < 0 || index >= MS.mods.count) return 0;
  if (std::strcmp(MS.mods.entries[index].path, MS.refused_entry) == 0) return 0;
  // A Modern entry needs only the prepared compositor, as its pack can be loaded while the game
  // runs.
  if (mods_detail::entry_kinds(index) & 4) return MS.compose_ready ? 1 : 0;
  if (!MS.mod_merged || MO.mod_current_set() == nullptr) return 0;
  char16_t path[260];
  // A classic entry counts only when it is the one merged at start. With a.zip merged, choosing
  // b.zip gives 0 until the next start.
  return mods_detail::entry_path(index, path) == 0 && startup_u16_equal(path, MS.merged_mod_path) ? 1 : 0;
}

// ---- adding, selecting, applying

int32_t startup_add_mod(void* owner) {
  // Read before the list changes: run_pack_shown needs an empty selection, and this function ends
  // by selecting an entry.
  const bool shown = run_pack_shown();
  std::u16string chosen;
  // A cancelled chooser, or a path of 260 units or more, ends here without a message.
  if (startup_system().choose_path(owner,
                                   u"Add a graphics mod: its ZIP file or any file in its folder (a Modern pack: its "
                                   u"ZIP or manifest.json)",
                                   kModChooserKind, &chosen) != 1 ||
      chosen.size() >= 260)
    return -1;
  const char16_t* path = chosen.c_str();

  ModIdentity identity{};
  MO.mod_identity_init(&identity);
  char msg[600] = {};
  if (mod_services().read_mod(path, &identity, msg, sizeof msg) != 0) {
    mods_detail::box_cp1252(owner, msg[0] != 0 ? msg : kCannotOpen, kModBoxWarning);
    MO.mod_identity_free(&identity);
    return -1;
  }
  // The common way out once identity holds data: it shows the text, frees identity and returns -1.
  // It does not know about copy, so the later callers free that first.
  auto fail = [&](const char* text, uint32_t flags) {
    mods_detail::box_cp1252(owner, text, flags);
    MO.mod_identity_free(&identity);
    return -1;
  };

  std::string summary;
  if (MO.mod_files_kind(&identity) & 4) {
    char16_t location[260];
    if (mod_services().mod_path(path, location) != 0) return fail("The Modern pack's manifest.json cannot be found.", kModBoxWarning);
    summary = "A Modern pack.";
  } else {
    // The load below is a trial, made only to describe the mod, and the set is freed again. The
    // notes are shared, so those from before are saved and put back afterwards. A failed trial
    // leaves the summary empty but does not stop the adding.
    const std::string notes_before = MO.mod_notes();
    MO.mod_notes_clear();
    auto* set = static_cast<ModSet*>(host_calloc(sizeof(ModSet)));
    char load_msg[600] = {};
    if (mod_services().load_mod(path, set, load_msg, sizeof load_msg) == 0) {
      char text[1024] = {};
      MO.mod_summary_text(set, text, sizeof text);
      summary = text;
      const std::string notes = MO.mod_notes();
      if (!notes.empty()) summary += " " + notes;
    }
    MO.mod_set_free(set);
    host_free(set);
    MO.mod_notes_set(notes_before.c_str());
  }

  ModList copy{};
  MO.mod_list_copy(&copy, &MS.mods);
  std::string already;
  int32_t index = -1;
  const int32_t found = MO.mod_list_find_identity(&copy, &identity);
  char16_t found_path[260];
  // The same mod counts as already listed only while its files are still there; then nothing is
  // copied and that entry is chosen.
  if (found >= 0 && intake_utf8_path(copy.entries[found].path, mod_places.program_folder, found_path) == 0 &&
      startup_system().path_kind(found_path) != 0) {
    char name[780] = {};
    MO.mod_display_name(copy.entries[found].path, name, sizeof name);
    already = std::string("This mod is already in the list as ") + name + ".";
    index = found;
  } else {
    char16_t copy_path[260], list_path[260];
    int32_t copied = 0;
    startup_system().wait_cursor(1);
    const int32_t r = mod_services().import_mod(mod_places.program_folder, path, &identity, copy_path, list_path, &copied, msg,
                                        sizeof msg);
    // The cursor is restored before the result is checked, so an error box does not appear under
    // the wait cursor.
    startup_system().wait_cursor(0);
    char list_utf8[780];
    if (r != 0 || intake_to_utf8(list_path, list_utf8, sizeof list_utf8) != 0) {
      MO.mod_list_free(&copy);
      return fail(r != 0 && msg[0] != 0 ? msg : "The graphics mod's name is too long.", kModBoxWarning);
    }
    const char* last = std::strrchr(list_utf8, '\\');
    last = last != nullptr ? last + 1 : list_utf8;
    summary += copied ? std::string(" It was copied into the GameData folder as ") + last + "."
                      : std::string(" It is ") + last + " in the GameData folder.";
    // Three cases: the path is already listed, so only its identity is renewed; the mod was listed
    // but its files are gone, so that entry gets the new path; or it is new and is added at the
    // end of the search.
    index = MO.mod_list_find_path(&copy, list_utf8);
    if (index >= 0) {
      MO.mod_list_set_identity(&copy, index, &identity);
    } else if (found >= 0) {
      index = found;  // its listed copy is gone: the entry takes the new copy
      mods_detail::set_entry_path(&copy, index, list_utf8);
      MO.mod_list_set_identity(&copy, index, &identity);
    } else {
      index = MO.mod_list_add(&copy, list_utf8, &identity, msg, sizeof msg);
      if (index < 0) {
        MO.mod_list_free(&copy);
        return fail(kModsListNotSaved, kModBoxError);
      }
    }
  }
  // Selection and list are committed in one step, so a failure leaves the old list and the old
  // choice together.
  if (MO.mod_list_select(&copy, index) != 0 || startup_commit_mod_list(&copy) != 0) {
    MO.mod_list_free(&copy);
    return fail(kModsListNotSaved, kModBoxError);
  }
  MO.mod_identity_free(&identity);
  if (!already.empty()) summary = already + " That entry is chosen.";

  // The player was looking at the run's Modern pack, so the added mod takes its place under Custom
  // at once.
  if (shown) {
    MS.custom_on = 1;
    MS.style_touched = 1;
  }
  if (MS.custom_on) {
    startup_apply_mod_selection();
    settings_save_all();
  }
  // Asked after the selection was applied, because a pack refused there no longer counts as in
  // force. The answer and custom_on pick one of four endings: shown now, choose Custom, restart,
  // or both.
  const bool in_force = startup_mod_in_force(MS.mods.selected) != 0;
  summary += in_force ? (MS.custom_on ? " The Custom card shows it now." : " Choose the Custom card to use it.")
                      : (MS.custom_on ? " Restart qor64 to see it."
                                     : " Choose the Custom card, then restart qor64 to see it.");
  startup_show_utf8_message(owner, summary.c_str(), kModBoxInformation);
  return MS.mods.selected;
}

int32_t startup_select_mod(int32_t index, void* owner) {
  // Taken from the old selection, which the new list replaces further down.
  const bool start_custom = MS.custom_on || run_pack_shown();
  // -1 means going back to the run's own pack, so it is valid only when there is such a pack and
  // an entry is selected now.
  const bool valid = index == -1 ? MS.run_pack[0] != 0 && MS.mods.selected >= 0 : index >= 0 && index < MS.mods.count;
  if (!valid) return -1;
  ModList copy{};
  MO.mod_list_copy(&copy, &MS.mods);
  // The file is written before the list in memory is touched, so on failure both still hold the
  // old choice.
  if (MO.mod_list_select(&copy, index) != 0 || mod_services().write_mod_list(mod_places.gamedata, &copy) != 0) {
    MO.mod_list_free(&copy);
    mods_detail::box_cp1252(owner, kModsListNotSaved, kModBoxError);
    return -1;
  }
  MO.mod_list_free(&MS.mods);
  // A plain copy of the record hands over what it owns, so copy must not be freed after this.
  MS.mods = copy;
  settings_remove(&settings_store(), "graphics_mod");
  if (start_custom) {
    if (index == -1) {
      startup_leave_custom();
    } else {
      MS.custom_on = 1;
      MS.style_touched = 1;
      startup_apply_mod_selection();
      settings_save_all();
    }
  }
  return 0;
}

void startup_apply_mod_selection() {
  const int32_t index = MS.mods.selected;
  // Also covers no selection, as -1 is never in force. An entry that needs a restart releases the
  // loaded pack and leaves the style as it is.
  if (!startup_mod_in_force(index)) {
    startup_release_entry_pack();
    return;
  }
  int32_t style = 0;
  if (mods_detail::entry_kinds(index) & 4) {
    // The pack must be loaded before the style changes to 5. If it is refused,
    // startup_use_mod_pack has already done the releasing and the style is not set from here.
    if (startup_use_mod_pack() != 0) return;
    style = 5;
  } else {
    startup_release_entry_pack();
    // Only a mod whose merged files are all of the second sort (bits equal to 2) selects style 1;
    // with 1 or 3 it is style 0.
    style = (MS.merged_kinds & 3) == 2 ? 1 : 0;
  }
  mods_set_style_from_mods(style);
}

int32_t startup_use_mod_pack() {
  const int32_t index = MS.mods.selected;
  if (index < 0 || index >= MS.mods.count || !MS.compose_ready) return -1;
  std::string status;
  char16_t path[260], location[260];
  if (mods_detail::entry_path(index, path) != 0 || mod_services().mod_path(path, location) != 0) {
    status = "Its manifest.json cannot be found.";
  } else {
    // The same pack is already loaded, so choosing it again costs no reload. The comparison
    // ignores ASCII case.
    if (MS.pack_state == 2 && mods_detail::equal_nocase(MS.entry_pack_location, location)) return 0;
    char ansi[1040];
    std::string reason;
    if (mods_detail::ansi_path(location, ansi) != 0) {
      reason = "The pack's path has characters this system cannot pass on (and no short name).";
    } else if (modern_routines.compose_load_pack(ansi) == 0) {
      MS.pack_state = 2;
      mods_detail::set_u16(MS.entry_pack_location, 260, location);
      return 0;
    } else {
      const char* text = modern_routines.compose_status_text();
      reason = text != nullptr && text[0] != 0 ? text : "it was refused.";
    }
    status = "The Modern pack cannot be used: " + reason;
    // Set in each branch that got as far as a location, even though the pack was not accepted, so
    // startup_release_entry_pack below is called in state 2. A missing manifest leaves the state
    // as it was.
    MS.pack_state = 2;
  }
  // From here on startup_mod_in_force answers 0 for this entry, so the texts and the style choice
  // treat it as not in use.
  std::snprintf(MS.refused_entry, sizeof MS.refused_entry, "%s", MS.mods.entries[index].path);
  if (status.empty() || mods_detail::utf8_to_u16(status.c_str(), MS.status_text, 512) != 0)
    mods_detail::set_u16(MS.status_text, 512, u"It could not be opened.");
  startup_release_entry_pack();
  return -1;
}

