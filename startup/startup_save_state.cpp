// Saving the host's state: only values the user changed this run are written, so a setting
// never touched keeps whatever the file said; scaling, full screen, placement and panels,
// which the host can always report, are written at every save.
#include "startup/startup_save_state.h"

#include <cstdio>
#include <memory>
#include <utility>

#include "host/host_shell_state.h"
#include "present/pres_queries.h"
#include "startup/intake/mod_selection.h"
#include "startup/settings_values.h"

namespace {

// Indexed by style number, so the order is fixed: 5 must stay "modern". Style 1 is saved through
// dos_graphics_name instead, and custom through mod_selection.custom_on.
constexpr const char* kStyleNames[6] = {"windows", "dos", "amiga", "atarist", "snes", "modern"};

const char* flag(int32_t v) { return v ? "1" : "0"; }

// The name a DOS style is saved under, from the instance the controller runs.
const char* dos_graphics_name(int32_t instance) { return instance == 2 ? "dos-pc98" : instance != 0 ? "dos-ega" : "dos"; }
// "vga" is not tested when startup_initial_dos_style reads the key back; it reaches the final
// return there and gives 0.
const char* dos_sub_style_name(int32_t instance) { return instance == 2 ? "pc98" : instance != 0 ? "ega" : "vga"; }

}  // namespace

SaveStateServices save_state_services_default() {
  return SaveStateServices{pres_get_scaling,     pres_kind_in_force,      pres_dos_instance,       host_is_fullscreen,
                           host_native_panels_text, host_window_placement, host_set_settings_status};
}

// Built on the first call and returned by reference, so a routine replaced through it stays
// replaced for later saves.
SaveStateServices& save_state_services() {
  static SaveStateServices services = save_state_services_default();
  return services;
}

// The command line wins over the stored "graphics" name. All three DOS names give 1, because the
// sub-style is worked out separately by startup_initial_dos_style. A name not in the table, such
// as "windows", gives 0.
int32_t startup_initial_style(const CommandLineOptions* options, const SettingsStore* store) {
  if (options != nullptr && options->graphics >= 0) return options->graphics;
  if (store == nullptr) return 0;
  const std::pair<const char*, int32_t> keys[] = {{"custom", 6},  {"modern", 5},  {"snes", 4},    {"atarist", 3},
                                                  {"amiga", 2},   {"dos", 1},     {"dos-ega", 1}, {"dos-pc98", 1}};
  for (const auto& [name, style] : keys)
    if (settings_is(store, "graphics", name)) return style;
  return 0;
}

// A DOS name under "graphics" outranks "dos_graphics": "dos" with "pc98" gives 0, while "windows"
// with "pc98" gives 2, so the sub-style is remembered while another style is in use.
int32_t startup_initial_dos_style(const CommandLineOptions* options, const SettingsStore* store) {
  if (options != nullptr && options->dos_style >= 0) return options->dos_style;
  if (store == nullptr) return 0;
  if (settings_is(store, "graphics", "dos-ega")) return 1;
  if (settings_is(store, "graphics", "dos-pc98")) return 2;
  if (settings_is(store, "graphics", "dos")) return 0;
  if (settings_is(store, "dos_graphics", "pc98")) return 2;
  if (settings_is(store, "dos_graphics", "ega")) return 1;
  return 0;
}

// The result is two bits: bit 0 from aspect_4_3, on unless stored as "0", and bit 1 from
// aspect_play_4_3, off unless stored as "1". "0" and "1" give 2; neither stored gives 1. A command
// line value replaces both bits.
int32_t startup_initial_aspect(const CommandLineOptions* options, const SettingsStore* store) {
  if (options != nullptr && options->aspect >= 0) return options->aspect;
  if (store == nullptr) return 1;
  return (settings_is(store, "aspect_4_3", "0") ? 0 : 1) | (settings_is(store, "aspect_play_4_3", "1") ? 2 : 0);
}

// Every change goes into a copy on the heap, and the copy is committed only when no value was
// refused, so a save is never half applied. Pending fields outside their valid range count as
// untouched and leave their key alone.
void settings_save_all() {
  const SaveStateServices& host = save_state_services();
  const PendingSettings& p = pending_settings;
  SettingsStore& store = settings_store();
  auto copy = std::make_unique<SettingsStore>(store);
  SettingsStore* c = copy.get();
  bool refused = false;
  // refused is sticky: a later value that is accepted does not clear it.
  auto set = [&](const char* key, const char* value) { refused |= settings_set_ascii(c, key, value) != 0; };

  int32_t mode = 0, filter = 0, aspect = 0;
  host.get_scaling(&mode, &filter, &aspect);
  set("scale_mode", mode == 1 ? "fit" : "integer");
  set("filter", filter == 1 ? "sharp" : "nearest");
  refused |= settings_set_aspect_4_3(c, p.aspect_4_3) != 0;
  refused |= settings_set_aspect_play_4_3(c, p.gameplay_4_3) != 0;
  // Both keys are written together so they cannot disagree; index 9 is the one that turns
  // alt_sounds on.
  if (p.audio_source >= 0 && settings_audio_name(p.audio_source) != nullptr) {
    set("audio_source", settings_audio_name(p.audio_source));
    set("alt_sounds", p.audio_source == 9 ? "1" : "0");
  }
  if (p.crt_scanlines >= 0) set("crt_scanlines", flag(p.crt_scanlines));
  if (p.one_to_one >= 0) set("one_to_one", flag(p.one_to_one));
  if (p.popup_scale >= 1) set("popup_scale", p.popup_scale == 3 ? "3" : p.popup_scale == 2 ? "2" : "1");
  if (p.tool_scale >= 1) set("tool_scale", p.tool_scale == 3 ? "3" : p.tool_scale == 2 ? "2" : "1");
  set("fullscreen", flag(host.is_fullscreen() != 0));

  // Custom is tested first, since the presentation showing under it would otherwise be saved as an
  // ordinary style.
  if (mod_selection.custom_on) {
    set("graphics", "custom");
  } else if (mod_selection.style_touched || p.style >= 0) {
    // Once style_touched is set, the pending style is passed over for the kind the host reports.
    const int32_t style = mod_selection.style_touched ? host.kind_in_force() : p.style;
    if (style == 1) {
      set("graphics", dos_graphics_name(host.dos_instance()));
    } else {
      set("graphics", style >= 0 && style <= 5 ? kStyleNames[style] : "windows");
    }
  }
  if (p.dos_style >= 0) set("dos_graphics", dos_sub_style_name(host.dos_instance()));
  // Negative levels are valid here, so the test is a range and not >= 0. Level -1 takes index 1,
  // "-1".
  if (p.map_zoom >= -2 && p.map_zoom <= 2) {
    const char* levels[5] = {"-2", "-1", "0", "1", "2"};
    set("map_zoom", levels[p.map_zoom + 2]);
  }
  if (p.wheel_zoom >= 0) refused |= settings_set_wheel_zoom(c, p.wheel_zoom) != 0;
  if (p.windowless >= 0) {
    set("play_style", p.windowless ? "windowless" : "windowed");
    refused |= settings_set_windowless(c, p.windowless) != 0;
  }
  if (settings_window_presentation_name(p.window_presentation) != nullptr)
    set("window_presentation", settings_window_presentation_name(p.window_presentation));
  if (p.native_menu >= 0) set("native_game_menu", flag(p.native_menu));

  char16_t panels[96] = {};
  if (host.native_panels_text(panels, 96) != 0) {
    // Ends the text whatever the host routine left in the last unit.
    panels[95] = 0;
    refused |= settings_set(c, "native_panels", panels) != 0;
  }
  int32_t left = 0, top = 0, right = 0, bottom = 0, maximised = 0;
  if (host.window_placement(&left, &top, &right, &bottom, &maximised) != 0) {
    // Four 32-bit numbers of up to 11 characters, three commas and the zero need 48 bytes at most.
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", static_cast<int>(left), static_cast<int>(top),
                  static_cast<int>(right), static_cast<int>(bottom));
    set("window", text);
    set("maximized", flag(maximised));
  }

  // Status 1 stands for a refused value as well as a commit result other than 0 or 1; commit
  // result 1 is reported as 2.
  int32_t status = 1;
  if (!refused) {
    const int32_t r = settings_commit(&store, c);
    status = r == 0 ? 0 : r == 1 ? 2 : 1;
  }
  host.set_settings_status(status);
}

// A style change that does not come from the mod code ends custom mode. That must happen before
// the save, which would otherwise still write "custom".
void startup_on_style(int32_t style) {
  if (!mod_selection.style_from_mods) mod_selection.custom_on = 0;
  pending_settings.style = style;
  if (style == 1) {
    const int32_t instance = save_state_services().dos_instance();
    // Instance 0 is recorded only when a sub-style is already pending, so plain DOS does not
    // overwrite a stored "dos_graphics" the user left alone this run.
    if (pending_settings.dos_style >= 0 || instance != 0) pending_settings.dos_style = instance;
  }
  settings_save_all();
}

// The save takes its DOS names from host.dos_instance(), not from sub_style, so the instance must
// already be switched when this is called.
void startup_on_dos_style(int32_t sub_style) {
  pending_settings.style = 1;
  pending_settings.dos_style = sub_style < 3 ? sub_style : 0;
  settings_save_all();
}

void startup_on_map_zoom(int32_t level) {
  pending_settings.map_zoom = level;
  settings_save_all();
}

void startup_on_wheel_zoom(int32_t flag_value) {
  pending_settings.wheel_zoom = flag_value != 0;
  settings_save_all();
}

// This setter and those below only record the value; the next settings_save_all writes it. The
// flag setters turn any non-zero value into 1 and return it.
int32_t startup_on_aspect(int32_t flag_value) { return pending_settings.aspect_4_3 = flag_value != 0; }
int32_t startup_on_gameplay_aspect(int32_t flag_value) { return pending_settings.gameplay_4_3 = flag_value != 0; }
int32_t startup_on_scanlines(int32_t flag_value) { return pending_settings.crt_scanlines = flag_value != 0; }
int32_t startup_on_one_to_one(int32_t flag_value) { return pending_settings.one_to_one = flag_value != 0; }
int32_t startup_on_windowless(int32_t flag_value) { return pending_settings.windowless = flag_value != 0; }
int32_t startup_on_native_menu(int32_t flag_value) { return pending_settings.native_menu = flag_value != 0; }
void startup_on_popup_scale(int32_t n) { pending_settings.popup_scale = n; }
void startup_on_tool_scale(int32_t n) { pending_settings.tool_scale = n; }
void startup_on_audio_source(int32_t index) { pending_settings.audio_source = index; }
void startup_on_window_presentation(int32_t index) { pending_settings.window_presentation = index; }

// Commits this one key from a fresh copy, so pending settings are not written along with it. An
// unchanged size, such as "1920x1080" again, returns 0 without a commit, and a refused value
// returns its error with the live store unchanged.
int32_t startup_save_layout_screen(int32_t width, int32_t height) {
  char text[32];
  std::snprintf(text, sizeof text, "%dx%d", static_cast<int>(width), static_cast<int>(height));
  SettingsStore& store = settings_store();
  if (settings_is(&store, "layout_screen", text)) return 0;
  auto copy = std::make_unique<SettingsStore>(store);
  const int32_t r = settings_set_ascii(copy.get(), "layout_screen", text);
  if (r != 0) return r;
  return settings_commit(&store, copy.get());
}
