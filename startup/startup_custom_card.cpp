// The Options window's Custom graphics card: its nine routines over mod_selection, the routines
// they share with the mod step (committing the list, giving up and leaving a pack, selecting the
// list's Modern pack), the Modern pack and mod-kit set-up at start, and the next-style command the
// host offers the card first. The card shows this run's pack as entry 0 when there is one, so card
// indices are mods indices plus one then.
#include <cstdio>
#include <cstring>
#include <memory>

#include "modern/modern_routines.h"
#include "startup/intake/intake.h"
#include "startup/settings_store.h"
#include "startup/startup_mods.h"
#include "startup/startup_mods_detail.h"
#include "startup/startup_save_state.h"
#include "startup/startup_system.h"
#include "startup/startup_text.h"

namespace {

ModSelectionState& S = mod_selection;
OptionsRoutines& O = options_routines;

constexpr char kListNotSaved[] = "The list of graphics mods could not be saved.";

int32_t card_offset() { return S.run_pack[0] != 0 ? 1 : 0; }
bool run_pack_usable() { return S.run_pack[0] != 0 && S.compose_ready && !S.run_pack_refused; }
bool classic_current() { return S.mod_merged && O.mod_current_set() != nullptr; }

void set_style_from_mods(int32_t style) {
  S.style_from_mods = 1;
  mod_services().set_style(style);
  S.style_from_mods = 0;
}

void note_dos_style(int32_t sub_style) {
  pending_settings.style = 1;
  pending_settings.dos_style = sub_style;
}

void use_custom_now() {
  S.custom_on = 1;
  S.style_touched = 1;
  startup_apply_mod_selection();
  settings_save_all();
}

// Replaces the list by the copy (the copy emptied) and drops the legacy key in memory.
void take_list(ModList* copy) {
  O.mod_list_free(&S.mods);
  S.mods = *copy;
  O.mod_list_init(copy);
  settings_remove(&settings_store(), "graphics_mod");
}

int32_t command_remove(int32_t card_index, void* owner) {
  const int32_t index = card_index - card_offset();
  if (card_index < card_offset() || index >= S.mods.count) return 0;
  const bool was_selected = S.mods.selected == index;
  ModList copy{};
  O.mod_list_copy(&copy, &S.mods);
  O.mod_list_remove(&copy, index);
  if (startup_commit_mod_list(&copy) != 0) {
    O.mod_list_free(&copy);
    mods_detail::box_cp1252(owner, kListNotSaved, kModBoxError);
    return 0;
  }
  if (was_selected && S.custom_on) {
    if (S.run_pack[0] != 0) {
      startup_leave_custom();
    } else {
      S.custom_on = 0;
      startup_release_entry_pack();
      set_style_from_mods(0);
      settings_save_all();
    }
  }
  return 1;
}

int32_t command_select(int32_t card_index, void* owner) {
  const int32_t index = card_index - card_offset();
  if (index < -1 || index >= S.mods.count || (index == -1 && S.run_pack[0] == 0)) return 0;
  if (startup_select_mod(index, owner) != 0) return 0;
  settings_remove(&settings_store(), "graphics_mod");
  return 1;
}

int32_t command_use_now() {
  const int32_t index = S.mods.selected;
  if (S.run_pack[0] != 0 && index < 0) return startup_leave_custom();
  if (index < 0 || index >= S.mods.count || std::strcmp(S.mods.entries[index].path, S.refused_entry) == 0) return 0;
  use_custom_now();
  return 1;
}

int32_t command_leave() {
  if (!S.custom_on && S.pack_state != 2) return 0;
  S.custom_on = 0;
  startup_release_entry_pack();
  settings_save_all();
  return 1;
}

}  // namespace

const CustomGraphicsOps startup_custom_graphics_ops = {
    startup_mod_count,       startup_mod_name,   startup_mod_entry_state, startup_mod_selected, startup_custom_state,
    startup_mod_status_text, startup_pack_state, startup_mod_command,     startup_next_style,
};

// ---- the list and the packs

int32_t startup_commit_mod_list(ModList* copy) {
  if (mod_services().write_mod_list(mod_places.gamedata, copy) != 0) return -1;
  take_list(copy);
  return 0;
}

void startup_release_entry_pack() {
  if (S.pack_state != 2) return;
  S.pack_state = 0;
  S.entry_pack_location[0] = 0;
  if (mods_detail::load_run_pack()) return;
  if (run_pack_usable()) S.run_pack_refused = 1;
  modern_routines.compose_set_enabled(0);
  modern_routines.compose_load_pack(nullptr);
}

int32_t startup_leave_custom() {
  S.custom_on = 0;
  startup_release_entry_pack();
  settings_save_all();
  if (!run_pack_usable()) return 0;
  mod_services().set_style(5);
  return 1;
}

int32_t startup_select_pack_entry() {
  if (mods_detail::entry_kinds(S.mods.selected) & 4) return 1;
  int32_t index = -1;
  for (int32_t i = 0; i < S.mods.count && index < 0; ++i)
    if (mods_detail::entry_kinds(i) & 4) index = i;

  if (index < 0) {
    ModIdentity identity{};
    char relative[780];
    if (!mods_detail::read_gamedata_pack(&identity, relative)) return 0;
    char msg[600] = {};
    ModList copy{};
    O.mod_list_copy(&copy, &S.mods);
    index = O.mod_list_find_path(&copy, relative);
    if (index >= 0) {
      O.mod_list_set_identity(&copy, index, &identity);
    } else {
      index = O.mod_list_add(&copy, relative, &identity, msg, sizeof msg);
      if (index < 0) index = O.mod_list_find_identity(&copy, &identity);
    }
    O.mod_identity_free(&identity);
    if (index < 0) {
      O.mod_list_free(&copy);
      return 0;
    }
    if (O.mod_list_select(&copy, index) != 0 || startup_commit_mod_list(&copy) != 0) {
      O.mod_list_free(&copy);
      if (index >= S.mods.count) return 0;
    }
  }
  if (S.mods.selected == index) return 1;
  ModList copy{};
  O.mod_list_copy(&copy, &S.mods);
  O.mod_list_select(&copy, index);
  if (mod_services().write_mod_list(mod_places.gamedata, &copy) == 0) {
    take_list(&copy);
  } else {
    O.mod_list_free(&copy);
    O.mod_list_select(&S.mods, index);  // for this run at least
  }
  return 1;
}

void startup_prepare_modern(const CommandLineOptions* options) {
  char16_t gamedata_pack[260];
  const bool found = mod_services().find_modern_pack(mod_places.program_folder, gamedata_pack) != 0;
  if (options->modern_pack[0] != 0) {
    mods_detail::set_u16(S.run_pack, 260, options->modern_pack);
  } else if (found && options->graphics == 5) {
    mods_detail::set_u16(S.run_pack, 260, gamedata_pack);
  }
  if (options->mod_kit[0] != 0) {
    mods_detail::set_u16(S.kit_folder, 260, options->mod_kit);
    S.kit_console = 1;
  } else if (const char16_t* kit = settings_lookup(&settings_store(), "mod_kit"); kit != nullptr && kit[0] != 0) {
    mods_detail::set_u16(S.kit_folder, 260, kit);
  }
  bool listed_pack = false;
  for (int32_t i = 0; i < S.mods.count; ++i) listed_pack = listed_pack || (mods_detail::entry_kinds(i) & 4) != 0;
  if (!found && !listed_pack && S.run_pack[0] == 0 && S.kit_folder[0] == 0) return;

  S.compose_ready = modern_routines.compose_prepare() == 0 ? 1 : 0;
  const uint64_t memory = mod_services().physical_memory();
  if (memory >= 4) modern_routines.compose_set_cache_budget(memory / 4);
  if (S.pack_pending && startup_use_mod_pack() == 0) return;
  if (S.pack_state != 0 || S.run_pack[0] == 0) return;
  char ansi[1040];
  if (mods_detail::ansi_path(S.run_pack, ansi) == 0 && modern_routines.compose_load_pack(ansi) == 0) {
    S.pack_state = 1;
  } else {
    S.run_pack_refused = 1;
  }
}

int32_t startup_choose_kit_folder(void* owner) {
  std::u16string folder;
  if (mod_services().choose_folder(owner, u"Choose an empty folder for the Modern mod kit (Make New Folder makes one).",
                                   &folder) != 1 ||
      folder.size() >= 260)
    return 0;
  return startup_write_mod_kit(owner, folder.c_str(), 1);
}

int32_t startup_show_utf8_message(void* owner, const char* text, uint32_t flags) {
  static char16_t wide[2049];
  if (mods_detail::utf8_to_u16(text, wide, 2049) != 0)
    return mods_detail::box(owner, u"The graphics mod could not be opened.", flags);
  return mods_detail::box(owner, wide, flags);
}

// ---- the card's slots

int32_t startup_mod_count() { return S.mods.count + card_offset(); }

const char16_t* startup_mod_name(int32_t card_index) {
  static char16_t name[260];
  name[0] = 0;
  if (S.run_pack[0] != 0 && card_index == 0) {
    mods_detail::set_u16(name, 260, u"Modern (this run's pack)");
    return name;
  }
  const int32_t index = card_index - card_offset();
  if (index < 0 || index >= S.mods.count) return name;
  char utf8[780] = {};
  O.mod_display_name(S.mods.entries[index].path, utf8, sizeof utf8);
  mods_detail::utf8_to_u16(utf8, name, 260);
  return name;
}

int32_t startup_mod_entry_state(int32_t card_index) {
  if (S.run_pack[0] != 0 && card_index == 0) return run_pack_usable() ? 28 : 20;
  const int32_t index = card_index - card_offset();
  if (index < 0 || index >= S.mods.count) return 0;
  return mods_detail::entry_kinds(index) + (startup_mod_in_force(index) ? 8 : 0);
}

int32_t startup_mod_selected() {
  if (S.mods.selected < 0) return S.run_pack[0] != 0 ? 0 : -1;
  return S.mods.selected + card_offset();
}

int32_t startup_custom_state() {
  int32_t state = S.custom_on ? 1 : 0;
  const int32_t index = S.mods.selected;
  if (index >= 0 && index < S.mods.count) {
    if (std::strcmp(S.mods.entries[index].path, S.refused_entry) == 0) {
      state += 8;
    } else {
      state += startup_mod_in_force(index) ? 2 : 4;
    }
  }
  if (classic_current()) state += static_cast<int32_t>(S.merged_kinds & 3) * 16;
  return state;
}

const char16_t* startup_mod_status_text() { return S.status_text; }

int32_t startup_pack_state() {
  if (S.run_pack[0] == 0) return 0;
  return run_pack_usable() ? 1 : 8;
}

int32_t startup_mod_command(int32_t command, int32_t card_index, void* owner) {
  switch (command) {
    case 0: {
      const int32_t index = startup_add_mod(owner);
      return index < 0 ? index : index + card_offset();
    }
    case 1: return command_remove(card_index, owner);
    case 2: return command_select(card_index, owner);
    case 3: return command_use_now();
    case 4: return command_leave();
    case 5: return startup_choose_kit_folder(owner);
    case 6:
      if (S.kit_folder[0] != 0) return startup_write_mod_kit(owner, S.kit_folder, 0);
      return startup_choose_kit_folder(owner);
    default: return 0;
  }
}

int32_t startup_next_style() {
  const ModServices& host = mod_services();
  const int32_t selected = S.mods.selected;
  const bool pack_in_force = selected >= 0 && (mods_detail::entry_kinds(selected) & 4) && startup_mod_in_force(selected);
  if (S.run_pack[0] != 0 && selected < 0 && S.pack_state != 2 && !classic_current()) return 0;

  int32_t current = host.kind_in_force();
  if (current == 5 && S.pack_state == 2) current = 6;
  if (current == 1 && !S.custom_on) {
    for (int32_t instance = host.dos_instance() + 1; instance <= 2; ++instance) {
      if (host.dos_instance_enabled(instance) && host.select_dos_instance(instance) == 0) {
        note_dos_style(instance);
        settings_save_all();
        return 1;
      }
    }
  }
  for (int32_t step = 1; step <= 7; ++step) {
    const int32_t kind = (current + step) % 7;
    const bool possible = kind == 6   ? pack_in_force
                          : kind == 5 ? S.run_pack[0] != 0 && selected < 0 && S.compose_ready && !S.run_pack_refused
                                      : host.kind_registered(kind) != 0;
    if (!possible) continue;
    if (kind == 6) {
      use_custom_now();
      return 1;
    }
    startup_release_entry_pack();
    if (kind == 1) {
      host.select_dos_instance(0);
      note_dos_style(0);
    }
    set_style_from_mods(kind);
    const int32_t mod_style = (S.merged_kinds & 3) == 2 ? 1 : 0;
    if (classic_current() && kind == mod_style) {
      S.custom_on = 1;
      S.style_touched = 1;
    } else {
      S.custom_on = 0;
    }
    settings_save_all();
    return 1;
  }
  return 1;
}
