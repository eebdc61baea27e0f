// The program's start-up sequence: from the command line to the start of the game's runtime, in
// a fixed order where later steps read what earlier ones stored. Every call that leaves this file
// goes through startup_entry_services(), so the whole sequence runs natively under test.
#include "startup/startup_entry.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dos/dos_routines.h"
#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_pc98.h"
#include "host/host_api.h"
#include "host/host_ring.h"
#include "host/host_shell_state.h"
#include "host/host_window.h"
#include "m68/m68_routines.h"
#include "machine/runtime/rt_startup.h"
#include "machine/vm_blocks.h"
#include "options/options_routines.h"
#include "present/pres_controller.h"
#include "present/pres_layout.h"
#include "snes/snes_routines.h"
#include "sound/sound_routines.h"
#include "startup/intake/intake.h"
#include "startup/intake/mod_selection.h"
#include "startup/settings_values.h"
#include "startup/startup_instance.h"
#include "startup/startup_mods.h"
#include "startup/startup_save_state.h"
#include "startup/startup_sources.h"
#include "startup/startup_system.h"
#include "startup/startup_text.h"
#include "w16/kernel/w16_clock.h"
#include "w16/kernel/w16_dos.h"
#include "w16/kernel/w16_platform.h"
#include "w16/gdi/w16_screen.h"
#include "w16/user/w16_dialog.h"
#include "w16/user/w16_input.h"
#include "w16/user/w16_layout.h"
#include "w16/user/w16_queue.h"
#include "zoom/zoom_routines.h"

namespace {

// One buffer of this size carries the refusal text of each checking step in startup_run_sequence,
// so a step that fails without writing to it would show whatever the buffer already held.
constexpr uint32_t kMessageBytes = 1024;
// 4 MiB, handed to read_file as the limit for MT32-ROMs.zip.
constexpr uint32_t kMt32ZipLimit = 4194304;
// YSOUND.QRL is accepted only at exactly this size; open_sound_sources compares both the reported
// size and the count of bytes read with it.
constexpr uint32_t kPc98DriverSize = 32086;
// The rate of every sound slot but the SNES one, which is registered at kSnesRate.
constexpr int32_t kDosDriverRate = 44100;
constexpr int32_t kSnesRate = 32000;

// The hint the controller shows while the DOS files are missing (0x85 is the ellipsis of code
// page 1252).
constexpr const char* kDosHint =
    " To use them, choose \"Options\x85\" in the window menu and locate them under Graphics file locations; the "
    "DOS graphics become available the next time qor64 starts.";

// The single-instance record lives as long as the process: the mutex stays held through it.
InstanceNames instance_names;
// instance_check_init receives pointers to both records, and publish_instance_texts writes to
// instance_names much later in the sequence, so neither may become a local.
InstanceCheck instance_check;

// A skip of 1 comes from a command line that parsed and asked for several instances. A result of 1
// makes startup_run_sequence end the process with code 0; any other result lets the start go on.
int32_t run_single_instance(int32_t skip) {
  instance_check_init(&instance_check, &instance_names, nullptr);
  return startup_single_instance(skip, &instance_check);
}
void publish_instance_texts(const char* text, const char* caption) {
  instance_publish_texts(&instance_names, text, caption);
}
void exit_process(int32_t code) { startup_system().exit_process(code); }
const uint8_t* own_rcdata(uint32_t id, uint32_t* size) { return startup_system().own_rcdata(id, size); }
void set_native_panels(const char16_t* text) { host_set_native_panels(text); }
// The ring's menu routine is optional: with none set, the request is dropped.
void update_system_menu() {
  if (host_ring_ops().refresh_system_menu != nullptr) host_ring_ops().refresh_system_menu();
}
void run_game() { startup_begin_game(); }
void end_process(int32_t code) { host_exit(code); }

// The host takes plain notifications; the save routines answer what they noted.
void note_aspect(int32_t flag) { startup_on_aspect(flag); }
void note_gameplay_aspect(int32_t flag) { startup_on_gameplay_aspect(flag); }
void note_scanlines(int32_t flag) { startup_on_scanlines(flag); }
void note_one_to_one(int32_t flag) { startup_on_one_to_one(flag); }
void note_native_menu(int32_t flag) { startup_on_native_menu(flag); }
// The host's notification has two arguments; only the first is passed on, the second is ignored.
void note_windowless(int32_t windowless, int32_t) { startup_on_windowless(windowless); }
void locate_dos() { startup_locate_dos(); }
void locate_amiga() { startup_locate_amiga(); }

// Exact and case-sensitive comparison, with null equal to nothing. The cast through uint8_t keeps
// a byte above 0x7F from being sign-extended into a different 16-bit unit. A value shorter than
// the word fails at its own terminator, so the loop never reads past it.
bool ascii_is(const char16_t* value, const char* ascii) {
  if (value == nullptr) return false;
  size_t i = 0;
  for (; ascii[i] != 0; ++i)
    if (value[i] != static_cast<char16_t>(static_cast<uint8_t>(ascii[i]))) return false;
  // Rejects a longer value that merely starts with the word: "22" against "2" passes the loop, but
  // unit 1 is '2' and not the terminator.
  return value[i] == 0;
}

// The index of value among the ASCII words, or -1 (also when value is null).
int32_t index_among(const char16_t* value, const char* const* words, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (ascii_is(value, words[i])) return i;
  return -1;
}

// Where the PC-98 and SNES files are looked for: null for "none" (never GameData's), else the
// setting moved into GameData, else GameData's archive, else an empty path.
const char16_t* edition_path(const SettingsStore* store, const char* key, uint32_t kind, char16_t migrated[260],
                             char16_t gamedata[260]) {
  // The result can point into the settings store, into migrated or into gamedata. The caller
  // therefore owns both buffers and must keep them alive, and not reuse them, while it still needs
  // the path.
  StartupEntryServices& S = startup_entry_services();
  const char16_t* value = settings_lookup(store, key);
  if (ascii_is(value, "none")) return nullptr;
  const size_t units = value != nullptr ? startup_u16_length(value) : 0;
  // A path of 260 units or more does not fit the migration buffer together with its terminator, so
  // it is returned as it stands in the settings.
  if (units >= 260) return value;
  if (units > 0) {
    // A null or empty answer from the migration does not end the search; it goes on to GameData's
    // archive.
    const char16_t* use = S.migrate_setting_path(kind, key, value, migrated);
    if (use != nullptr && use[0] != 0) return use;
  }
  // The buffer is emptied before the search and again when the search fails, so a failed lookup
  // yields an empty path and never a partly written one.
  gamedata[0] = 0;
  if (S.find_in_gamedata(startup_run.paths.program_folder, intake_kind_zip_name(kind), gamedata) != 1) gamedata[0] = 0;
  return gamedata;
}

// A slot is registered even when its engine failed to load; available is then 0. The slot's
// operations come from the same table, looked up by the slot number.
void register_slot(int32_t slot, void* context, int32_t rate, int32_t available) {
  sound_routines.snd_register_source(slot, sound_routines.snd_source_ops(slot), context, rate, available);
}

// Slots 1 to 3 are DOS drivers 0 to 2, slot 4 is driver 3 (MT-32), 5 Amiga, 6 Atari ST, 7 SNES and
// 8 PC-98. Each load routine returns 0 for success, so the comparison with 0 turns its result into
// the slot's availability. A failing edition only switches off its own slot.
void open_sound_sources(const SettingsStore* store) {
  StartupEntryServices& S = startup_entry_services();
  StartupRun& run = startup_run;
  SoundRoutines& snd = sound_routines;
  // The slots receive addresses of these elements as their context. The array is static because
  // the registrations outlive this call.
  static int32_t driver_numbers[5] = {0, 1, 2, 3, 4};

  // The slot is the driver's number plus one: driver 2 goes to slot 3 with the address of
  // driver_numbers[2].
  for (int32_t driver = 0; driver < 3; ++driver)
    register_slot(driver + 1, &driver_numbers[driver], kDosDriverRate,
                  snd.snd_dos_driver_load(driver, kDosDriverRate) == 0);

  int32_t mt32 = 0;
  char16_t roms_path[260];
  // mt32 stays 0 unless the archive is found, can be read within the limit, yields its ROMs and
  // driver 3 then loads. None of these failures stops the start.
  if (S.find_in_gamedata(run.paths.program_folder, "MT32-ROMs.zip", roms_path) == 1) {
    uint32_t size = 0;
    if (uint8_t* zip = S.read_file(roms_path, kMt32ZipLimit, &size); zip != nullptr) {
      Mt32Roms roms{};
      char message[200];
      const int32_t read = snd.mt32_read_roms(zip, size, &roms, message, sizeof message);
      // The archive's bytes belong to this function and are released as soon as the ROMs have been
      // read, whether or not that worked.
      host_free(zip);
      if (read == 0) {
        // The MT-32 operations are handed over before driver 3 is loaded.
        snd.snd_dos_set_mt32(snd.mt32_ops());
        mt32 = snd.snd_dos_driver_load(3, kDosDriverRate) == 0;
      }
      // Runs after a failed read as well; roms was zero-initialised, so it holds no stray values
      // in that case.
      snd.mt32_free_roms(&roms);
    }
  }
  register_slot(4, &driver_numbers[3], kDosDriverRate, mt32);

  // A source answer of -1 skips only the 68000 graphics set-up; the sound load below is still
  // tried and decides the slot's availability by itself. The source lives in startup_run, not on
  // the stack, so the routines given its address can go on reading from it. The Atari ST block
  // works the same way.
  if (S.source_from_setting(&run.amiga, run.options.amiga_data, "amiga_data", 2, "game") != -1)
    m68_routines.init(kM68Amiga, S.source_read_file, &run.amiga);
  register_slot(5, nullptr, kDosDriverRate, snd.snd_amiga_load(S.source_read_file, &run.amiga) == 0);

  if (S.source_from_setting(&run.atari, run.options.atari_data, "atari_data", 3, "game.prg") != -1)
    m68_routines.init(kM68Atarist, S.source_read_file, &run.atari);
  register_slot(6, nullptr, kDosDriverRate, snd.snd_st_load(S.source_read_file, &run.atari) == 0);

  char16_t migrated[260];
  char16_t gamedata[260];
  // Only the setting "none" gives null and skips the opening. An empty path, meaning nothing was
  // found, still reaches source_open, unlike in the SNES block below.
  if (const char16_t* path = edition_path(store, "pc98_data", 4, migrated, gamedata); path != nullptr) {
    S.source_open(&run.pc98, path, "ysound.qrl");
    S.pc98_load(S.source_read_file, &run.pc98, nullptr);
  }
  int32_t pc98 = 0;
  // A read with a null buffer and size 0 asks for the file's size. The driver is allocated and
  // read only when that size is exact, and the second read must return the same count before the
  // bytes are identified and loaded.
  if (S.source_read_file(&run.pc98, "YSOUND.QRL", nullptr, 0) == kPc98DriverSize) {
    std::vector<uint8_t> driver(kPc98DriverSize);
    if (S.source_read_file(&run.pc98, "YSOUND.QRL", driver.data(), driver.size()) == kPc98DriverSize &&
        snd.snd_pc98_identify(driver.data(), kPc98DriverSize) == 1)
      pc98 = snd.snd_pc98_driver_load(driver.data(), kPc98DriverSize, kDosDriverRate) == 0;
  }
  register_slot(8, &driver_numbers[4], kDosDriverRate, pc98);

  // Emptied first, so that a path here means the SNES sound accepted the image in this run. The
  // length test below ensures that the copy into 260 units fits with its terminator.
  run.snes_path[0] = 0;
  if (const char16_t* path = edition_path(store, "snes_data", 5, migrated, gamedata);
      path != nullptr && path[0] != 0 && startup_u16_length(path) < 260) {
    uint32_t size = 0;
    if (uint8_t* image = S.find_snes_image(path, &size); image != nullptr) {
      // Sound and graphics each take the same image: when the sound load refuses it, the path
      // stays empty but snes_load_rom is still given the image. The buffer is released only after
      // both have seen it.
      if (snd.snd_snes_load(image, size) == 0) startup_u16_copy(run.snes_path, 260, path);
      snes_routines.snes_load_rom(image, size);
      host_free(image);
    }
  }
  // Availability is asked of the sound module here, so the slot is registered with 0 when no image
  // was found.
  register_slot(7, nullptr, kSnesRate, snd.snd_snes_ready());
}

constexpr const char* kAmigaOption = "The Amiga edition's folder, or a ZIP file of it, is given with --amiga-data.";
constexpr const char* kAtariOption =
    "The Atari ST edition's folder, or a ZIP file of it, is given with --atari-data.";

// A 68000 edition's refusal names a file or a scene; the player also needs the option that names the folder.
const char* with_option(const char* refusal, const char* option) {
  // Static because the caller gets the pointer. The text is valid until the next call, which
  // overwrites it.
  static char text[768];
  const size_t length = refusal != nullptr ? std::strlen(refusal) : 0;
  // Joins the two sentences: "No file." is followed by a space, "No file" by a full stop and a
  // space, and a null or empty refusal leaves the option's sentence alone.
  const char* gap = length == 0 ? "" : refusal[length - 1] == '.' ? " " : ". ";
  std::snprintf(text, sizeof text, "%s%s%s", length != 0 ? refusal : "", gap, option);
  return text;
}

// A style named on the command line must be usable now (one from the settings is not held to
// it): its refusal, or null.
const char* style_refusal(const CommandLineOptions& options) {
  // This reads the state left by dos_data_open and open_sound_sources, so it has to run after
  // both. Called earlier, it would refuse editions that were merely not loaded yet. Values of
  // options.graphics outside 1 to 4 are never refused here.
  StartupEntryServices& S = startup_entry_services();
  switch (options.graphics) {
    case 1:
      return S.dos_data_status() != 0 ? S.dos_data_error_text() : nullptr;
    case 2:
      return m68_routines.available(kM68Amiga, nullptr)
                 ? nullptr
                 : with_option(m68_routines.status_text(kM68Amiga), kAmigaOption);
    case 3:
      return m68_routines.available(kM68Atarist, nullptr)
                 ? nullptr
                 : with_option(m68_routines.status_text(kM68Atarist), kAtariOption);
    case 4:
      return snes_routines.snes_available(nullptr) ? nullptr : snes_routines.status_text();
    default:
      return nullptr;
  }
}

// A scaling choice: the command line's, else the key's second word 1 (the first word and anything
// else 0).
int32_t scale_value(int32_t given, const SettingsStore* store, const char* key, const char* one) {
  // A negative given means the command line made no choice; 0 is a real choice and overrides the
  // settings.
  if (given >= 0) return given;
  return ascii_is(settings_lookup(store, key), one) ? 1 : 0;
}

// A missing key or any word other than "2" or "3" gives 1.
int32_t scale_key(const SettingsStore* store, const char* key) {
  const char16_t* value = settings_lookup(store, key);
  return ascii_is(value, "3") ? 3 : ascii_is(value, "2") ? 2 : 1;
}

void hand_over_host_routines(const SettingsStore* store) {
  StartupEntryServices& S = startup_entry_services();
  const CommandLineOptions& options = startup_run.options;
  const DataLocations& locations = startup_run.locations;
  S.on_settings_save(settings_save_all);
  // An empty store path is reported to the host as settings status 2.
  if (store->path[0] == 0) S.set_settings_status(2);
  S.on_style(startup_on_style);
  S.on_dos_style(startup_on_dos_style);
  S.on_map_zoom(startup_on_map_zoom);
  S.on_wheel_zoom(startup_on_wheel_zoom);
  S.on_aspect(note_aspect);
  S.on_gameplay_aspect(note_gameplay_aspect);
  S.on_scanlines(note_scanlines);
  S.on_one_to_one(note_one_to_one);
  // The saved state is set next to its notification routine. Only the exact value "1" turns it on;
  // a missing key leaves it off.
  S.set_one_to_one(settings_is(store, "one_to_one", "1") ? 1 : 0);
  S.on_popup_scale(startup_on_popup_scale);
  S.set_popup_scale(scale_key(store, "popup_scale"));
  S.on_tool_scale(startup_on_tool_scale);
  S.set_tool_scale(scale_key(store, "tool_scale"));
  // The slot index pairs each sound's data and size with its status, so all three arrays in
  // locations must keep the same order.
  for (int32_t slot = 0; slot < static_cast<int32_t>(kIntakeSoundSlots); ++slot) {
    S.set_sfx(slot, locations.sound_data[slot], locations.sound_size[slot]);
    S.set_sfx_format(slot, locations.sound_status[slot]);
  }
  // The source is derived from both the audio_source and the alt_sounds key; a negative answer
  // selects source 0. The slots were registered earlier by open_sound_sources.
  const int32_t audio =
      settings_audio_from_keys(settings_lookup(store, "audio_source"), settings_lookup(store, "alt_sounds"));
  sound_routines.snd_select_source(audio < 0 ? 0 : audio);
  S.on_audio_source(startup_on_audio_source);
  // The command line's value wins when it is 0 or more, so an explicit 0 turns scanlines off even
  // when the settings hold "1".
  S.set_scanlines(options.crt >= 0 ? options.crt : settings_is(store, "crt_scanlines", "1") ? 1 : 0);
  S.on_windowless(note_windowless);
  S.on_window_presentation(startup_on_window_presentation);
  S.on_native_menu(note_native_menu);
  // Only an explicit "0" is passed on; for any other value the host keeps the wheel-zoom state it
  // already has.
  if (settings_is(store, "wheel_zoom", "0")) S.set_wheel_zoom(0);
  Choice choice{};
  uint32_t invalid = settings_window_choice_from_keys(
      settings_lookup(store, "play_style"), settings_lookup(store, "windowless"),
      settings_lookup(store, "window_presentation"), settings_lookup(store, "native_game_menu"), &choice);
  // The command line replaces the play style, so bit 0 of invalid, the mark for that key, is
  // cleared while the other marks stay: 5 becomes 4. A windowless value of 1 gives play style 1,
  // and 0 gives play style 0.
  if (options.windowless >= 0) {
    choice.play_style = options.windowless == 1 ? 1 : 0;
    invalid &= ~1u;
  }
  S.set_window_choice(choice, invalid);
  S.set_native_panels(settings_lookup(store, "native_panels"));
  S.on_locate_dos(locate_dos);
  S.set_dos_hint(kDosHint);
  S.on_locate_amiga(locate_amiga);
  S.on_data_files(startup_choose_data_files, startup_data_path_in_use, startup_data_state);
  S.on_data_path(startup_data_path_configured);
  S.set_custom_graphics_ops(&startup_custom_graphics_ops);
}

constexpr const char* kPc98SetMissing = "The PC-98 set, Qor-PC98.zip in the GameData folder, was not found.";
constexpr const char* kCustomWithoutMod = "No graphics mod is merged and no Modern pack is loaded.";

// The --graphics value of a style (6: the custom card's), the DOS ones by their instance.
const char* style_name(int32_t style, int32_t dos_instance) {
  static constexpr const char* kStyles[] = {"windows", "dos", "amiga", "atarist", "snes", "modern", "custom"};
  static constexpr const char* kDosInstances[] = {"dos", "dos-ega", "dos-pc98"};
  // The instance matters only for style 1. Style 1 with instance 2 gives "dos-pc98"; with an
  // instance outside 0 to 2 it gives plain "dos" from the first table. A style outside 0 to 6 is
  // named "windows".
  if (style == 1 && dos_instance >= 0 && dos_instance <= 2) return kDosInstances[dos_instance];
  return style >= 0 && style <= 6 ? kStyles[style] : "windows";
}

// A look asked for that the start cannot show falls back to another without a box, so the fallback is said
// where a player who started the program from a shell reads it, and in the log.
void note_fallback(const char* asked, const char* shown, const char* reason) {
  // A null or empty reason is replaced by a general sentence, so the note never ends at the colon.
  // A longer text is cut to fit the buffer.
  char line[768];
  std::snprintf(line, sizeof line, "qor64: the look \"%s\" cannot start, so the look \"%s\" is shown: %s", asked,
                shown, reason != nullptr && reason[0] != 0 ? reason : "It is not available in this run.");
  host_note(line);
}

void start_dos_engines(const SettingsStore* store) {
  StartupEntryServices& S = startup_entry_services();
  int32_t sub_style = startup_initial_dos_style(&startup_run.options, store);
  char message[160];
  message[0] = 0;
  // Bit n stands for DOS instance n. Bit 0 is always set, which is why instance 0 can serve as the
  // fallback below.
  int32_t mask = 1;
  // On failure the message explains the missing EGA instance and is used as the reason in the
  // fallback note.
  if (dos_routines.dos_ega_setup(message, sizeof message) == 0) mask |= 2;
  if (S.pc98_present() && S.dos_data_status() == 0) mask |= 4;
  dos_routines.dos_set_ega_style(0);
  dos_routines.dos_set_pc98_style(0);
  // The range is tested first so that the shift never gets a negative or oversized count. With
  // sub_style 2 and mask 3 (binary 011), 3 >> 2 & 1 is 0, so instance 0 is taken.
  if (sub_style < 0 || sub_style > 2 || (mask >> sub_style & 1) == 0) {
    // Only a DOS look asked for is a fallback: another look keeps its DOS instance for a later switch.
    if (startup_initial_style(&startup_run.options, store) == 1 && (sub_style == 1 || sub_style == 2))
      note_fallback(style_name(1, sub_style), style_name(1, 0),
                    sub_style == 2 ? (S.pc98_present() ? S.dos_data_error_text() : kPc98SetMissing) : message);
    sub_style = 0;
  }
  dos_routines.dos_mux_set_engines(mask, sub_style);
}

// Why the look asked for at start is not the one shown.
const char* start_style_refusal(int32_t asked, int32_t at_start) {
  // The custom look that ended as Windows is explained by the mod status. A status that is null,
  // empty or not convertible into the buffer gives the general sentence. The text is static
  // because its pointer is returned.
  if (asked == 6 && at_start == 0) {
    static char text[520];
    const char16_t* status = startup_mod_status_text();
    if (status == nullptr || status[0] == 0 || intake_ansi_path(status, text, sizeof text) != 0) return kCustomWithoutMod;
    return text;
  }
  // In the other cases the reason asked for is that of the style chosen for the start, not of the
  // one first asked for.
  return pres_unavailable_reason(at_start);
}

// The loaded program's module: the loader keeps a pointer to it for the whole run.
NeModule program_module;

}  // namespace

// Designated initialisers must follow the order in which StartupEntryServices declares its
// members, so a new service goes at the matching place in both. Entries that name a function from
// the top of this file adapt a call whose form differs or that goes through an operations table.
StartupEntryServices startup_entry_services_default() {
  return StartupEntryServices{
      .fatal = startup_fatal,
      .exit_process = exit_process,
      .single_instance = run_single_instance,
      .program_folder = intake_program_folder,
      .settings_folder = settings_folder,
      .settings_load = settings_load,
      .locate_data = startup_locate_data,
      .save_folder = startup_save_folder,
      .check_data_folder = startup_check_data_folder,
      .check_data_zip = startup_check_data_zip,
      .check_save_folder = startup_check_save_folder,
      .check_dump_frames = startup_check_dump_frames,
      .set_dump_presented_dir = host_set_dump_presented_dir,
      .check_vgasys_font = startup_check_vgasys_font,
      .check_dos_folder = startup_check_dos_folder,
      .set_dos_data = host_set_dos_data,
      .apply_graphics_mod = startup_apply_graphics_mod,
      .dos_data_open = dos_data_open,
      .dos_data_status = dos_data_status,
      .dos_data_error_text = dos_data_error_text,
      .find_in_gamedata = intake_find_in_gamedata,
      .read_file = startup_read_file,
      .source_from_setting = startup_source_from_setting,
      .source_open = startup_source_open,
      .migrate_setting_path = startup_migrate_setting_path,
      .source_read_file = intake_source_read_file,
      .find_snes_image = intake_find_snes_image,
      .pc98_load = dos_pc98_load,
      .pc98_present = dos_data_pc98_present,
      .set_scaling = pres_set_scaling,
      .own_rcdata = own_rcdata,
      .set_chrome_image = pres_set_chrome_image,
      .set_window_rect = host_set_window_rect,
      .create_window = create_host_window,
      .on_settings_save = host_on_settings_save,
      .set_settings_status = host_set_settings_status,
      .on_style = host_on_style,
      .on_dos_style = host_on_dos_style,
      .on_map_zoom = host_on_map_zoom,
      .on_wheel_zoom = host_on_wheel_zoom,
      .on_aspect = host_on_aspect,
      .on_gameplay_aspect = host_on_gameplay_aspect,
      .on_scanlines = host_on_scanlines,
      .on_one_to_one = host_on_one_to_one,
      .set_one_to_one = host_set_one_to_one,
      .on_popup_scale = host_on_popup_scale,
      .set_popup_scale = host_set_popup_scale,
      .on_tool_scale = host_on_tool_scale,
      .set_tool_scale = host_set_tool_scale,
      .set_sfx = host_set_sfx,
      .set_sfx_format = host_set_sfx_format,
      .on_audio_source = host_on_audio_source,
      .set_scanlines = host_set_scanlines,
      .on_windowless = host_on_windowless,
      .on_window_presentation = host_on_window_presentation,
      .on_native_menu = host_on_native_menu,
      .set_wheel_zoom = host_set_wheel_zoom,
      .set_window_choice = host_set_window_choice,
      .set_native_panels = set_native_panels,
      .on_locate_dos = host_on_locate_dos,
      .set_dos_hint = pres_set_dos_locate_hint,
      .on_locate_amiga = host_on_locate_amiga,
      .on_data_files = host_on_data_files,
      .on_data_path = host_on_data_path,
      .set_custom_graphics_ops = host_set_custom_graphics_ops,
      .vm_reset = vm_reset,
      .ne_load = ne_load,
      .ne_define_segments = ne_define_segments,
      .game_texts = instance_game_texts,
      .publish_texts = publish_instance_texts,
      .reset_dos_handles = w16_reset_dos_handles,
      .clock_reset = w16_clock_reset,
      .queue_reset = w16_queue_reset,
      .platform_start = w16_platform_start,
      .set_environment = w16_set_environment,
      .input_reset = w16_input_reset,
      .probe_init = probe_init,
      .probe_add_listener = probe_add_listener,
      .birth_unavailable = pres_birth_unavailable,
      .prepare_modern = startup_prepare_modern,
      .set_initial_style = host_set_initial_style,
      .update_system_menu = update_system_menu,
      .begin_game = run_game,
      .host_exit = end_process,
  };
}

// The table is built on the first call and returned by reference, so an entry replaced by a test
// is what each later call in the sequence uses.
StartupEntryServices& startup_entry_services() {
  static StartupEntryServices services = startup_entry_services_default();
  return services;
}

// Only the low 16 bits of the tick count enter the mix, and the last mask keeps the result within
// 0 to 32767. With ticks 0x1F000 and both other inputs 0, the mix is 0xF000 and the seed 0x7000.
uint16_t startup_clock_seed(uint64_t tick_count, int64_t time_seconds, int64_t performance_counter) {
  const uint64_t mixed = (tick_count & 0xFFFF) ^ static_cast<uint64_t>(time_seconds) ^
                         static_cast<uint64_t>(performance_counter);
  return static_cast<uint16_t>(mixed & 0x7FFF);
}

int32_t startup_style_at_start(int32_t initial_style) {
  const ModSelectionState& M = mod_selection;
  // An active custom card decides alone and initial_style is not looked at. A pack state of 2
  // gives style 5. A merged mod gives style 1 only when bit 1 of merged_kinds is set and bit 0 is
  // clear: 2 does, 3 does not and ends as 0.
  if (M.custom_on) {
    if (M.pack_state == 2) return 5;
    if (M.mod_merged && options_routines.mod_current_set() != nullptr && (M.merged_kinds & 3) == 2) return 1;
    return 0;
  }
  // With the custom card off, a requested style 6 becomes 5 only when all four conditions on the
  // run's pack hold.
  if (initial_style == 6 && M.custom_unavailable && M.run_pack[0] != 0 && M.compose_ready && !M.run_pack_refused)
    return 5;
  // Style 6 is never returned: it becomes 0 here, and every other style passes through unchanged.
  return initial_style == 6 ? 0 : initial_style;
}

int32_t startup_zoom_at_start(const CommandLineOptions* options, const SettingsStore* store) {
  // Order of precedence: the command line, then map_zoom, then the key "zoom", then 0. A map_zoom
  // value outside the five words counts as missing, so the next key is tried.
  if (options->zoom_given) return options->zoom;
  static constexpr const char* kLevels[] = {"-2", "-1", "0", "1", "2"};
  const int32_t level = index_among(settings_lookup(store, "map_zoom"), kLevels, 5);
  // The index runs from 0 to 4 and the level from -2 to 2: "1" is at index 3 and gives 1.
  if (level >= 0) return level - 2;
  static constexpr const char* kLegacy[] = {"-1", "0", "1"};
  const int32_t legacy = index_among(settings_lookup(store, "zoom"), kLegacy, 3);
  // One step of this key equals two levels: "-1" at index 0 gives -2, "0" gives 0 and "1" gives 2.
  return legacy >= 0 ? 2 * legacy - 2 : 0;
}

int32_t startup_run_sequence(int32_t argc, const char16_t* const* argv) {
  StartupEntryServices& S = startup_entry_services();
  StartupRun& run = startup_run;
  char message[kMessageBytes];
  message[0] = 0;
  // The default fatal service ends the process itself. The returned 2 matters when a replaced
  // service comes back: each caller returns it at once, so no later step runs after a refusal.
  const auto fatal = [&S](const char* text) {
    S.fatal(text);
    return 2;
  };

  // The command line, then the single-instance check, which runs even for a refused line so that a
  // second copy ends quietly; only then the refusal.
  const bool parsed = parse_command_line(argc, argv, &run.options, message, sizeof message) == 0;
  if (S.single_instance(parsed && run.options.multi_instance ? 1 : 0) == 1) {
    S.exit_process(0);
    // Reached only when the exit service returns; the sequence must stop here either way.
    return 0;
  }
  // The message still holds the parser's text, since nothing between the parsing and this line
  // writes to it.
  if (!parsed) return fatal(message);
  const CommandLineOptions& options = run.options;

  // The places, the settings, the located data and the save folder.
  std::memset(&run.paths, 0, sizeof run.paths);
  run.paths.music_arg = options.music_sfx;
  if (S.program_folder(run.paths.program_folder) != 0) return fatal("The program's directory cannot be found.");
  // A missing settings folder does not end the start; the settings are loaded with an empty folder
  // name instead.
  if (S.settings_folder(run.paths.settings_folder, 260) != 0) run.paths.settings_folder[0] = 0;
  SettingsStore& store = settings_store();
  S.settings_load(&store, run.paths.settings_folder);
  const IntakePaths paths{run.paths.program_folder, run.paths.settings_folder, run.paths.music_arg};
  if (S.locate_data(options.data, options.dos_data, &paths, &store, &run.locations, message, sizeof message) != 0)
    return fatal(message);
  char16_t save_folder[260] = {};
  if (S.save_folder(&paths, save_folder, message, sizeof message) != 0) return fatal(message);

  // The Windows data and the folders and font it needs; each check only after the last passed.
  char16_t windows_full[260] = {};
  // Emptied because an empty message after a failed check is what later identifies the check that
  // writes no text.
  message[0] = 0;
  // Both routes deliver the program image and its size for ne_load. Only the folder route fills
  // windows_full; with an archive it stays empty, and check_dos_folder then receives that empty
  // name.
  int32_t checked = run.locations.windows_zip != nullptr
                        ? S.check_data_zip(run.locations.windows_source, run.locations.windows_zip,
                                           static_cast<uint32_t>(run.locations.windows_zip_size), &run.program_image,
                                           &run.program_size, message, sizeof message)
                        : S.check_data_folder(run.locations.windows_folder, windows_full, &run.program_image,
                                              &run.program_size, message, sizeof message);
  if (checked == 0) checked = S.check_save_folder(save_folder, message, sizeof message);
  if (checked == 0 && options.dump_frames[0] != 0)
    checked = S.check_dump_frames(options.dump_frames, message, sizeof message);
  // This call takes no message buffer, so its failure leaves message empty and the text is
  // supplied below.
  if (checked == 0 && options.dump_presented[0] != 0) checked = S.set_dump_presented_dir(options.dump_presented);
  if (checked == 0) checked = S.check_vgasys_font(message, sizeof message);
  if (checked != 0) {
    if (options.dump_presented[0] != 0 && message[0] == 0)
      std::snprintf(message, sizeof message, "The --dump-presented directory does not exist.");
    return fatal(message);
  }

  // The DOS data may not be the Windows folder.
  if (run.locations.dos_kind != 0 && run.locations.dos_zip == nullptr &&
      S.check_dos_folder(run.locations.dos_source, windows_full, message, sizeof message) != 0)
    return fatal(message);
  // Called even when no DOS data was located. It has to come before dos_data_open, which works on
  // what is set here.
  S.set_dos_data(run.locations.dos_source, run.locations.dos_zip, static_cast<uint32_t>(run.locations.dos_zip_size));

  // The graphics mods, the DOS data set, the sound sources.
  S.apply_graphics_mod(&options, startup_initial_style(&options, &store) == 6 ? 1 : 0, S.fatal);
  S.dos_data_open();
  // Runs after the DOS data is opened and before the style check, which depends on the 68000 and
  // SNES set-up done inside.
  open_sound_sources(&store);

  // Checked before the window is created, so a look refused from the command line ends the start
  // without a window appearing.
  if (const char* refusal = style_refusal(options); refusal != nullptr) return fatal(refusal);

  // Scaling, chrome, placement, the host window.
  S.set_scaling(scale_value(options.scale_mode, &store, "scale_mode", "fit"),
                scale_value(options.filter, &store, "filter", "sharp"),
                static_cast<uint32_t>(startup_initial_aspect(&options, &store)));
  uint32_t chrome_size = 0;
  // A missing or empty resource is not an error; the chrome image is simply not set.
  if (const uint8_t* chrome = S.own_rcdata(2, &chrome_size); chrome != nullptr && chrome_size != 0)
    S.set_chrome_image(chrome, chrome_size);
  // The saved placement is used only when the command line gives neither a width nor a scale. If
  // the setting cannot be parsed, no rectangle is set. It must precede create_window to affect the
  // window's creation.
  if (options.window_width == 0 && options.scale == 0) {
    int32_t left, top, right, bottom;
    if (settings_window_rect(settings_lookup(&store, "window"), &left, &top, &right, &bottom) == 0)
      S.set_window_rect(left, top, right, bottom, settings_is(&store, "maximized", "1") ? 1 : 0);
  }
  // The || binds tighter than the conditional, so either the option or the setting gives 1. The
  // command line cannot switch off a fullscreen setting of "1" here.
  const int32_t fullscreen = options.fullscreen || settings_is(&store, "fullscreen", "1") ? 1 : 0;
  const int32_t window = S.create_window(options.scale, options.window_width, options.window_height, fullscreen, 1);

  // The host has all its routines before the window's verdict and before the machine exists.
  hand_over_host_routines(&store);
  // -1 is the one result with its own text; every other non-zero value gets the general one.
  if (window == -1) return fatal("The 640 x 480 drawing surface (a DIB section) cannot be created.");
  if (window != 0) return fatal("The window cannot be created.");

  // The machine from qor.exe, and the game's own already-running texts for a second copy to show.
  S.vm_reset();
  // The segments are defined only when the load succeeded, as || stops at the first failure.
  if (S.ne_load(&program_module, run.program_image, run.program_size) != 0 ||
      S.ne_define_segments(&program_module) != 0)
    return fatal("qor.exe could not be loaded.");
  char running_text[64];
  char running_caption[32];
  // If the texts cannot be obtained, the start goes on and nothing is published.
  if (S.game_texts(running_text, running_caption) == 0) S.publish_texts(running_text, running_caption);

  // The w16 platform, its clock seed, the layout screen, the environment.
  S.reset_dos_handles();
  const StartupSystemOps& sys = startup_system();
  S.clock_reset(w16_sixtieths_to_ms(startup_clock_seed(sys.tick_count(), sys.time_seconds(), sys.performance_counter())));
  S.queue_reset();
  // These hooks and the settings after them are global state, put to known values here whatever
  // ran earlier in the process.
  w16_set_queue_hooks(nullptr, nullptr, nullptr);
  w16_set_mouse_hooks(nullptr, nullptr);
  w16_set_desktop_colour(0);
  S.platform_start();
  w16_game_adjust = 1;
  // The 0 by 0 value stands when the layout_screen setting is missing or cannot be parsed.
  w16_layout_screen = W16LayoutScreen{0, 0};
  int32_t layout_width, layout_height;
  if (settings_layout_screen(settings_lookup(&store, "layout_screen"), &layout_width, &layout_height) == 0)
    w16_layout_screen = W16LayoutScreen{layout_width, layout_height};
  w16_layout_screen_hook = startup_save_layout_screen;
  if (S.set_environment(nullptr, 0) != 0) return fatal(kW16EnvironmentFailedText);
  S.input_reset(options.timing);

  // The DOS engines, the observer, the replicas and the Modern pack.
  start_dos_engines(&store);
  // The observer is set up before a listener is added to it; either failure ends the start.
  if (S.probe_init() != 0) return fatal("The presentation observer could not be set up.");
  if (S.probe_add_listener(ProbeListener{nullptr, sound_routines.startup_music_listener, nullptr}) != 0)
    return fatal("The presentation observer could not be set up.");
  dos_routines.dos_mux_title_enable(1);
  S.birth_unavailable(1, nullptr);
  // Done before startup_style_at_start, which reads the pack's state from mod_selection.
  S.prepare_modern(&options);

  // The first style and zoom, then the game, which ends the process itself.
  const int32_t asked = startup_initial_style(&options, &store), at_start = startup_style_at_start(asked);
  const int32_t shown = S.set_initial_style(at_start);
  // The second condition catches a custom look that was already turned into Windows: asked 6,
  // at_start 0 and shown 0 agree with each other, yet the player did not get what was asked for.
  // Asked 6 with at_start and shown both 5 makes no note.
  if (shown != at_start || (asked == 6 && at_start == 0))
    note_fallback(style_name(asked, startup_initial_dos_style(&options, &store)), style_name(shown, 0),
                  start_style_refusal(asked, at_start));
  // Level 0 needs no call. Any other level is set first, and the system menu is refreshed
  // afterwards.
  if (const int32_t level = startup_zoom_at_start(&options, &store); level != 0) {
    zoom_routines.zoom_set_level(level, 0, 0, 0, nullptr, 0);
    S.update_system_menu();
  }
  S.begin_game();
  // Reached only when begin_game returns, as a replaced service may; the process then ends with
  // code 0.
  S.host_exit(0);
  return 0;
}

void startup_main() {
  std::vector<std::u16string> args;
  if (startup_system().command_line(&args) != 0 || args.empty()) {
    startup_entry_services().fatal("The command line cannot be read.");
    host_exit(2);
  }
  // The pointers refer to the strings in args, so args must stay alive and unchanged until the
  // sequence has returned.
  std::vector<const char16_t*> argv;
  for (const std::u16string& arg : args) argv.push_back(arg.c_str());
  const int32_t code = startup_run_sequence(static_cast<int32_t>(argv.size()), argv.data());
  // The code is 0 for a normal end or a second copy and 2 for a refusal.
  host_exit(code);
}

// The message is shown before the process ends, and the exit code is the same 2 that the sequence
// returns for a refusal.
void startup_fatal(const char* message) {
  host_report(kIntakeCaption, message);
  host_exit(2);
}

void startup_begin_game() {
  rt16::WinStartupEntry(0);
}
