// The editions' sources (a folder, or a ZIP held whole in memory with the folder part of its probe
// file), the SNES cartridge image search, and the Options window's data page: where each data
// kind comes from, whether it is usable now, and the choosers that copy new files into GameData
// for the next start.
#include "startup/startup_sources.h"

#include <cstring>
#include <string>

#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_pc98.h"
#include "host/host_api.h"
#include "host/host_interface.h"
#include "host/host_window.h"
#include "m68/m68_routines.h"
#include "present/pres_controller.h"
#include "snes/snes_routines.h"
#include "sound/sound_routines.h"
#include "startup/intake/intake.h"
#include "startup/settings_store.h"
#include "startup/startup_entry.h"
#include "startup/startup_system.h"
#include "startup/startup_text.h"

namespace {

// Largest ZIP read whole into memory, 512 MiB. The next limit caps one named file of a source at
// 16 MiB, and the third caps a cartridge image at 1.5 MiB plus 512 bytes.
constexpr uint32_t kZipReadLimit = 536870912;
constexpr uint64_t kSourceFileLimit = 16777216;
constexpr uint32_t kSnesImageLimit = 1573376;
constexpr uint32_t kPc98DriverSize = 32086;
constexpr uint32_t kSourcesMbIconWarning = 0x30;
constexpr char16_t kCaption[] = u"Tam Orrin's Qorvania 64bit";

// The Options data kinds: the edition kind of their files and the settings key of their location.
struct DataKind {
  uint32_t edition_kind;
  const char* key;
};
// Indexed by Options data kind, which is not the edition kind: data kind 3 (music) has edition
// kind 6, and data kind 4 (Atari ST) has edition kind 3. The row order must stay in step with the
// switches in configured, usable and startup_choose_data_files.
constexpr DataKind kDataKinds[kOptionsDataKinds] = {
    {0, "windows_data"}, {1, "dos_data"}, {2, "amiga_data"}, {6, "music_data"},
    {3, "atari_data"},   {4, "pc98_data"}, {5, "snes_data"},
};

bool valid_kind(int32_t kind) { return kind >= 0 && kind < kOptionsDataKinds; }

// ".zip" at the end, ignoring case, of a name of at least 5 units.
bool is_zip_name(const char16_t* path) { return startup_u16_length(path) >= 5 && intake_has_extension(path, ".zip"); }

// Only name is lowered before comparing, so ext must be given in lower case.
bool ends_with_nocase(const char* name, const char* ext) {
  const size_t n = std::strlen(name), e = std::strlen(ext);
  if (n < e) return false;
  for (size_t i = 0; i < e; ++i) {
    char c = name[n - e + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != ext[i]) return false;
  }
  return true;
}

const char16_t* program_folder() { return startup_run.paths.program_folder; }

// The edition's archive in GameData into out; empty when there is none.
void gamedata_archive(uint32_t edition_kind, char16_t out[260]) {
  // Any answer but 1 empties out, so callers need only test its first unit.
  if (intake_find_in_gamedata(program_folder(), intake_kind_zip_name(edition_kind), out) != 1) out[0] = 0;
}

// Removes key from a copy of the store, saving the copy when something went; the store takes
// the copy either way, so a failed save cannot bring the old location back in this run.
void drop_setting(const char* key) {
  SettingsStore& store = settings_store();
  SettingsStore copy = store;
  if (settings_remove(&copy, key) > 0) settings_save(&copy);
  store = copy;
}

// Every image of the SNES search is checked the same way; the image is kept only when accepted.
uint8_t* accepted_image(uint8_t* bytes, uint32_t size, uint32_t* size_out) {
  // Takes over bytes: they go back to the caller when accepted and are freed otherwise. A null
  // from a failed read passes straight through to null, and size_out is written only on
  // acceptance.
  if (bytes != nullptr && sound_routines.snd_snes_identify(bytes, size) == 1) {
    *size_out = size;
    return bytes;
  }
  host_free(bytes);
  return nullptr;
}

// What search_folder_entry carries through one listing. An image left here belongs to the code
// that started the listing.
struct FolderSearch {
  std::u16string folder;
  uint8_t* image;
  uint32_t size;
};

int32_t search_folder_entry(void* context, const char16_t* name, int32_t kind) {
  FolderSearch* search = static_cast<FolderSearch*>(context);
  // Kind 1 is a plain file; folders and links are passed over, so the search does not descend.
  if (kind != 1) return 0;
  const std::u16string path = search->folder + u"\\" + name;
  uint32_t size = 0;
  uint8_t* bytes = startup_read_file(path.c_str(), kSnesImageLimit, &size);
  search->image = accepted_image(bytes, size, &search->size);
  // A nonzero answer ends the listing, so the first accepted image wins; a file that is refused
  // lets the listing go on.
  return search->image != nullptr ? 1 : 0;
}

// Tries the entries in archive order and returns the first accepted image, or null when the ZIP
// cannot be read or opened or holds none.
uint8_t* search_zip(const char16_t* path, uint32_t* size_out) {
  uint32_t zip_size = 0;
  uint8_t* zip_bytes = startup_read_file(path, kZipReadLimit, &zip_size);
  if (zip_bytes == nullptr) return nullptr;
  ZipArchive archive{};
  char reason[600];
  uint8_t* found = nullptr;
  if (zip_open(&archive, zip_bytes, zip_size, reason, sizeof reason) == 0) {
    for (uint32_t n = 0; n < archive.entry_count && found == nullptr; ++n) {
      const ZipEntry& entry = archive.entries[n];
      // The size is checked before anything is allocated, and at least 5 characters means that a
      // bare ".sfc" is not taken for an image.
      if (entry.folder || std::strlen(entry.name) < 5 ||
          !(ends_with_nocase(entry.name, ".sfc") || ends_with_nocase(entry.name, ".smc")) ||
          entry.uncompressed_size == 0 || entry.uncompressed_size > kSnesImageLimit)
        continue;
      uint8_t* bytes = static_cast<uint8_t*>(host_calloc(entry.uncompressed_size));
      // An entry that cannot be allocated, or below cannot be unpacked, is skipped rather than
      // ending the search, since a later one may still be good.
      if (bytes == nullptr) continue;
      if (zip_read_entry(&archive, n, bytes, nullptr, 0) != 0) {
        host_free(bytes);
        continue;
      }
      found = accepted_image(bytes, entry.uncompressed_size, size_out);
    }
    // zip_read_entry is given only the archive, which works on zip_bytes, so the bytes must stay
    // until the archive is closed.
    zip_close(&archive);
  }
  host_free(zip_bytes);
  return found;
}

// --- The choosers ---------------------------------------------------------------------------

void warn(void* owner, const char16_t* text) { startup_system().message_box(owner, text, kCaption, kSourcesMbIconWarning); }

void warn_ascii(void* owner, const char* text) {
  std::u16string wide;
  // Each byte becomes one unit; the step through uint8_t keeps a byte above 127 from being
  // sign-extended.
  for (; *text != 0; ++text) wide.push_back(static_cast<char16_t>(static_cast<uint8_t>(*text)));
  warn(owner, wide.c_str());
}

// The m68 check's reason as the warning, or the chooser's own sentence when there is none or it
// is not UTF-8 that fits.
void warn_reason(void* owner, const char* reason, const char* fallback) {
  // Decoding stops at 511 units, which leaves room for the zero written at text[n].
  char16_t text[512];
  const int32_t n = reason[0] != 0 ? startup_utf8_decode(reinterpret_cast<const uint8_t*>(reason),
                                                         std::strlen(reason), text, 511)
                                   : -1;
  if (n <= 0) return warn_ascii(owner, fallback);
  text[n] = 0;
  warn(owner, text);
}

// One edition's dialog title, with the edition kind and settings key its import is filed under.
// The last two must match the edition's row in kDataKinds, because startup_data_path_in_use looks
// the location up through that table.
struct Chooser {
  const char16_t* title;
  uint32_t edition_kind;
  const char* key;
};
constexpr Chooser kAmigaChooser{u"Select game in the Amiga data folder, or a ZIP file of it", 2, "amiga_data"};
constexpr Chooser kAtariChooser{u"Select GAME.PRG in the Atari ST folder, or a ZIP file of it", 3, "atari_data"};
constexpr Chooser kPc98Chooser{u"Select YSOUND.QRL in the PC-98 folder, or a ZIP file of it", 4, "pc98_data"};
constexpr Chooser kSnesChooser{u"Select the SNES cartridge image (.sfc or .smc), or a ZIP file of it", 5,
                               "snes_data"};

// The chosen ZIP, or the folder of any other chosen file (ending in "\", so the check and the
// import see the folder the player pointed into). A name without a folder is refused like a
// failed check; a cancelled dialog tells nothing.
enum class Chosen { cancelled, refused, ok };
Chosen choose(const Chooser& chooser, int32_t edition_chooser, void* owner, char16_t path[260]) {
  std::u16string chosen;
  // A path of 260 units or more would not fit the callers' buffers and is treated like a cancelled
  // dialog. The path buffer is filled only when the answer is ok.
  if (startup_system().open_edition_file(owner, chooser.title, edition_chooser, &chosen) != 1 || chosen.size() >= 260)
    return Chosen::cancelled;
  if (!is_zip_name(chosen.c_str())) {
    const size_t cut = chosen.rfind(u'\\');
    if (cut == std::u16string::npos) return Chosen::refused;
    // The cut keeps the backslash: for "D:\ami\game" it is found at 6, and resizing to 7 leaves
    // "D:\ami\".
    chosen.resize(cut + 1);
  }
  startup_u16_copy(path, 260, chosen.c_str());
  return Chosen::ok;
}

// The Amiga (st 0) and Atari ST (st 1) check: the source opens on the probe and the framework
// reads and accepts every file through it.
int32_t choose_m68(const Chooser& chooser, int32_t st, void* owner) {
  static constexpr const char* kFailed[2] = {"The selected Amiga files could not be opened.",
                                             "The selected Atari ST files could not be opened."};
  char16_t path[260];
  const Chosen chosen = choose(chooser, st, owner, path);
  if (chosen == Chosen::cancelled) return 0;
  // Stays empty when the choice was refused or the source did not open, and warn_reason then shows
  // the sentence from kFailed.
  char reason[256] = "";
  bool passed = false, note = false;
  if (chosen == Chosen::ok) {
    StartupSource source{};
    // For a folder this checks nothing, so the real test there is source_open below; for a ZIP the
    // probe must be found first.
    if (startup_source_open(&source, path, st ? "game.prg" : "game") == 0) {
      // The framework reads through intake_source_read_file with &source as its context, so source
      // must stay open and in place until the m68 source is closed.
      EditionSource* opened = m68_routines.source_open(st ? kM68Atarist : kM68Amiga, intake_source_read_file, &source,
                                                       reason, sizeof reason);
      passed = opened != nullptr;
      if (passed && st) {
        // Asked while the m68 source is still open; only whether there is a text is kept, so
        // nothing points into it after the close.
        const char* text = m68_routines.m68_st_source_status(opened);
        note = text != nullptr && text[0] != 0;
      }
      m68_routines.m68_source_close(opened);
    }
    // Runs after a failed open too, which leaves the record closed but still holding its path.
    startup_source_close(&source);
  }
  if (!passed) {
    warn_reason(owner, reason, kFailed[st]);
    return 0;
  }
  // The truncated picture is only a notice: the files passed the check and the import goes ahead.
  if (note)
    warn_ascii(owner,
               "These disks contain a truncated SLAM1.LBM. The Atari ST conquest cabinet cannot be shown completely. "
               "Other decoded artwork can be used.");
  // The import starts again from path, as the source opened for the check is already closed.
  return startup_import_chosen(chooser.edition_kind, chooser.key, path, owner);
}

int32_t choose_pc98(void* owner) {
  char16_t path[260];
  const Chosen chosen = choose(kPc98Chooser, 2, owner, path);
  if (chosen == Chosen::cancelled) return 0;
  bool passed = false;
  if (chosen == Chosen::ok) {
    StartupSource source{};
    // With a null buffer the reader answers just the size, so a file of any other length is turned
    // down before memory is taken for it.
    if (startup_source_open(&source, path, "ysound.qrl") == 0 &&
        intake_source_read_file(&source, "YSOUND.QRL", nullptr, 0) == kPc98DriverSize) {
      uint8_t* driver = static_cast<uint8_t*>(host_calloc(kPc98DriverSize));
      // The order matters: the buffer must exist before the read, and the read must be whole
      // before the bytes are identified.
      passed = driver != nullptr &&
               intake_source_read_file(&source, "YSOUND.QRL", driver, kPc98DriverSize) == kPc98DriverSize &&
               sound_routines.snd_pc98_identify(driver, kPc98DriverSize) == 1;
      host_free(driver);
    }
    startup_source_close(&source);
  }
  if (!passed) {
    warn_ascii(owner, "The selected files do not hold the PC-98 edition's YSOUND.QRL.");
    return 0;
  }
  return startup_import_chosen(kPc98Chooser.edition_kind, kPc98Chooser.key, path, owner);
}

int32_t choose_snes(void* owner) {
  char16_t path[260];
  const Chosen chosen = choose(kSnesChooser, 3, owner, path);
  if (chosen == Chosen::cancelled) return 0;
  uint32_t size = 0;
  // Unless a ZIP was chosen, path is the folder of the chosen file, so the search covers the .sfc
  // and .smc files there and takes the first accepted one.
  uint8_t* image = chosen == Chosen::ok ? intake_find_snes_image(path, &size) : nullptr;
  if (image == nullptr) {
    warn_ascii(owner,
               "The selected file does not hold the cartridge image of the SNES edition (Tam Orrin's Qorvania, USA).");
    return 0;
  }
  // The image served only as proof that the choice is good; the import works from path.
  host_free(image);
  return startup_import_chosen(kSnesChooser.edition_kind, kSnesChooser.key, path, owner);
}

// The location each kind was given at start, by data kind. Choosing new files does not change the
// answer; startup_data_path_in_use accounts for that. A kind out of range gives an empty text.
const char16_t* configured(int32_t kind) {
  const StartupRun& run = startup_run;
  switch (kind) {
    case 0: return run.locations.windows_source;
    case 1: return run.locations.dos_source;
    case 2: return run.amiga.path;
    case 3: return run.locations.sound_source;
    case 4: return run.atari.path;
    case 5: return run.pc98.path;
    case 6: return run.snes_path;
    default: return u"";
  }
}

// Asks the running parts what they have loaded, not whether files exist, so files chosen in this
// run do not by themselves make a kind usable.
bool usable(int32_t kind) {
  switch (kind) {
    case 0: return true;
    case 1: return dos_data_status() == 0;
    case 2: return pres_ops(kKindAmiga) != nullptr;
    case 3: return host_sfx_replaced() != 0;
    case 4: return pres_ops(kKindAtarist) != nullptr;
    // The PC-98 kind needs the DOS data in order as well as its own files.
    case 5: return dos_data_pc98_present() != 0 && dos_data_status() == 0;
    // Either user of the cartridge image is enough: the sound code being ready or the SNES side
    // having its ROM loaded.
    case 6: return sound_routines.snd_snes_ready() != 0 || snes_routines.snes_rom_loaded() != 0;
    default: return false;
  }
}

}  // namespace

// --- Edition sources ---------------------------------------------------------------------------

void startup_source_close(StartupSource* source) {
  // The archive is closed before the image it reads from is freed. Zeroing the record afterwards
  // makes a second close harmless.
  zip_close(&source->archive);
  host_free(source->zip_image);
  *source = StartupSource{};
}

int32_t startup_source_open(StartupSource* source, const char16_t* path, const char* probe) {
  startup_source_close(source);
  if (startup_u16_copy(source->path, 260, path) != 0) return -1;
  // A folder leaves zip_image null, which is how intake_source_read_file later tells a folder from
  // a ZIP.
  if (!is_zip_name(path)) return 0;
  source->zip_image = startup_read_file(path, kZipReadLimit, &source->zip_size);
  uint32_t prefix = 0;
  const int32_t index = source->zip_image == nullptr ? -1
                        : zip_open(&source->archive, source->zip_image, source->zip_size, nullptr, 0) != 0
                            ? -1
                            : zip_find(&source->archive, probe, &prefix);
  // A folder part of at most 255 characters fits with its zero in the 256 that
  // intake_source_read_file allows for a whole name.
  if (index < 0 || prefix > 255) {
    // Closing zeroes the whole record, so the path is set aside and put back for callers that
    // still show or use it.
    char16_t kept[260];
    std::memcpy(kept, source->path, sizeof kept);
    startup_source_close(source);
    std::memcpy(source->path, kept, sizeof kept);
    return -1;
  }
  // Keeps the part of the entry's name before the probe: for "disk/game.prg" the prefix is
  // "disk/", and a later read of "slam1.lbm" looks for "disk/slam1.lbm".
  std::memcpy(source->prefix, source->archive.entries[index].name, prefix);
  source->prefix[prefix] = 0;
  return 0;
}

int32_t startup_source_from_setting(StartupSource* source, const char16_t* command_line_path, const char* key,
                                    uint32_t edition_kind, const char* probe) {
  const bool from_command_line = command_line_path != nullptr && command_line_path[0] != 0;
  const char16_t* setting = settings_lookup(&settings_store(), key);
  const char16_t* text = from_command_line ? command_line_path : setting;
  // Tested on whichever text has precedence, so a command-line path overrides a setting of "none".
  // Returning here also skips the search of GameData.
  if (text != nullptr && startup_u16_equal(text, u"none")) return -1;
  char16_t chosen[260] = u"";
  const char16_t* path = nullptr;
  if (from_command_line) {
    path = command_line_path;
  } else if (setting != nullptr && setting[0] != 0) {
    // Too long for the 260-unit buffers, so it is handed on as it stands, without migration.
    if (startup_u16_length(setting) >= 260) {
      path = setting;
    } else {
      char16_t migrated[260];
      const char16_t* answer = startup_migrate_setting_path(edition_kind, key, setting, migrated);
      if (answer[0] != 0) {
        // The answer may lie in migrated, which ends with this block, so it is copied out. An
        // empty answer leaves path null and leads to the GameData search below.
        startup_u16_copy(chosen, 260, answer);
        path = chosen;
      }
    }
  }
  if (path == nullptr) {
    gamedata_archive(edition_kind, chosen);
    path = chosen;
  }
  // The result is dropped on purpose of the contract: a source that fails to open still answers 0
  // and is left closed with its path, and later reads through it fail.
  startup_source_open(source, path, probe);
  return 0;
}

const char16_t* startup_migrate_setting_path(uint32_t edition_kind, const char* key, const char16_t* path,
                                             char16_t out[260]) {
  out[0] = 0;
  // Nothing is at the old location any more, so an archive already in GameData takes its place;
  // out stays empty when there is none.
  if (startup_system().path_kind(path) == 0) {
    gamedata_archive(edition_kind, out);
  } else {
    char msg[1024];
    int32_t copied = 0;
    // A failed import returns before the setting is dropped, so the old path is used now and the
    // move is tried again when the setting is next read.
    if (intake_import(program_folder(), edition_kind, path, out, &copied, msg, sizeof msg) != 0) return path;
  }
  drop_setting(key);
  return out;
}

// Folder and ZIP sources answer alike, so callers need not know which they have. An empty file,
// one above kSourceFileLimit or a buffer that is too small gives -1; nothing is ever read in part
// and reported as good.
int64_t intake_source_read_file(void* user, const char* name, uint8_t* buffer, uint64_t capacity) {
  const StartupSource* source = static_cast<const StartupSource*>(user);
  if (source->zip_image != nullptr) {
    const size_t prefix = std::strlen(source->prefix);
    // Prefix and name together may take 255 characters, leaving one for the zero.
    if (prefix + std::strlen(name) >= 256) return -1;
    char whole[256];
    std::memcpy(whole, source->prefix, prefix);
    std::memcpy(whole + prefix, name, std::strlen(name) + 1);
    const int32_t index = zip_find_path(&source->archive, whole);
    if (index < 0) return -1;
    const ZipEntry& entry = source->archive.entries[index];
    if (entry.folder || entry.uncompressed_size == 0 || entry.uncompressed_size > kSourceFileLimit) return -1;
    if (buffer != nullptr && (capacity < entry.uncompressed_size ||
                              zip_read_entry(&source->archive, static_cast<uint32_t>(index), buffer, nullptr, 0) != 0))
      return -1;
    return entry.uncompressed_size;
  }
  const size_t length = startup_u16_length(source->path);
  // The 2 stands for the joining backslash and the final zero. An empty path, as in a closed
  // record, is refused instead of reading from the root.
  if (length == 0 || length + std::strlen(name) + 2 > 388) return -1;
  std::u16string path(source->path);
  path.push_back(u'\\');
  // Names use "/" between folders as in a ZIP; for the file system it becomes a backslash.
  for (const char* c = name; *c != 0; ++c) path.push_back(*c == '/' ? u'\\' : static_cast<char16_t>(static_cast<uint8_t>(*c)));
  const int64_t size = startup_system().file_size(path.c_str());
  if (size < 1 || static_cast<uint64_t>(size) > kSourceFileLimit) return -1;
  if (buffer == nullptr) return size;
  uint32_t got = 0;
  // The count read must equal the size asked for just before, so a file that changed in between is
  // refused.
  if (capacity < static_cast<uint64_t>(size) ||
      startup_system().read_file(path.c_str(), buffer, static_cast<uint32_t>(size), &got) != kStartupReadOk ||
      got != static_cast<uint64_t>(size))
    return -1;
  return size;
}

uint8_t* intake_find_snes_image(const char16_t* path, uint32_t* size) {
  *size = 0;
  if (startup_system().path_kind(path) == 2) {
    const size_t length = startup_u16_length(path);
    // The 7 is "\*.sfc" with its zero, so a folder path may have up to 260 units.
    if (length + 7 > 267) return nullptr;
    // Every .sfc file is tried before the first .smc, and the search record starts afresh for each
    // pattern.
    for (const char16_t* pattern : {u"\\*.sfc", u"\\*.smc"}) {
      FolderSearch search{std::u16string(path), nullptr, 0};
      startup_system().list_folder((search.folder + pattern).c_str(), search_folder_entry, &search);
      if (search.image != nullptr) {
        *size = search.size;
        return search.image;
      }
    }
    return nullptr;
  }
  // Anything that is neither a folder nor named .zip is read as a bare image, whatever its
  // extension; a path that cannot be read ends as null.
  if (!is_zip_name(path)) {
    uint32_t read = 0;
    uint8_t* bytes = startup_read_file(path, kSnesImageLimit, &read);
    return accepted_image(bytes, read, size);
  }
  return search_zip(path, size);
}

// --- The Options data page ---------------------------------------------------------------------

int32_t startup_choose_data_files(int32_t data_kind, void* owner) {
  int32_t chosen = 0;
  switch (data_kind) {
    case 0:
    case 1:
    case 3:
      // These three kinds have their chooser in the intake, which is given the settings store; the
      // others are checked here and then go through startup_import_chosen.
      chosen = intake_choose_kind_data(data_kind, program_folder(), &settings_store(), owner) ? 1 : 0;
      break;
    case 2: chosen = choose_m68(kAmigaChooser, 0, owner); break;
    case 4: chosen = choose_m68(kAtariChooser, 1, owner); break;
    case 5: chosen = choose_pc98(owner); break;
    case 6: chosen = choose_snes(owner); break;
    default: return 0;
  }
  if (chosen > 0) {
    // From here on startup_data_path_in_use reads the store instead of the location from the
    // start, and startup_data_state reports bit 2. A cancelled or failed choice leaves both as
    // they were.
    startup_run.changed_this_run[data_kind] = 1;
    if (data_kind == 1) pres_set_dos_located(1);
  }
  return chosen;
}

const char16_t* startup_data_path_configured(int32_t data_kind) { return configured(data_kind); }

const char16_t* startup_data_path_in_use(int32_t data_kind) {
  if (!valid_kind(data_kind)) return u"";
  if (!startup_run.changed_this_run[data_kind]) return configured(data_kind);
  // One buffer shared by all kinds: the next call may overwrite the text, and startup_data_state
  // makes such a call, so a caller must copy what it wants to keep.
  static char16_t in_use[260];
  const char16_t* value = settings_lookup(&settings_store(), kDataKinds[data_kind].key);
  if (value != nullptr && value[0] != 0 && startup_u16_copy(in_use, 260, value) == 0) return in_use;
  // With no usable setting, the edition's archive in GameData is what counts, or an empty text
  // when there is none.
  gamedata_archive(kDataKinds[data_kind].edition_kind, in_use);
  return in_use;
}

// Builds a bit set: 1 usable now, 2 changed in this run, 4 the Atari ST files carry a note, 8 a
// location is known. Usable Atari ST files with a note and a location, unchanged in this run, give
// 1 + 4 + 8 = 13.
int32_t startup_data_state(int32_t data_kind) {
  if (!valid_kind(data_kind)) return 0;
  int32_t state = 0;
  if (usable(data_kind)) {
    state |= 1;
    if (data_kind == 4) {
      const char* note = m68_routines.m68_st_status_text();
      if (note != nullptr && note[0] != 0) state |= 4;
    }
  }
  if (startup_run.changed_this_run[data_kind]) state |= 2;
  if (startup_data_path_in_use(data_kind)[0] != 0) state |= 8;
  return state;
}

int32_t startup_locate_dos() {
  const int32_t answer = intake_choose_dos_data(program_folder(), &settings_store(), host_window_handle());
  // Only a positive answer tells the controller, whose own result is then returned; zero or a
  // negative answer goes back unchanged.
  return answer > 0 ? pres_set_dos_located(1) : answer;
}

int32_t startup_locate_amiga() { return choose_m68(kAmigaChooser, 0, host_window_handle()); }
