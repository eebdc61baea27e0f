// Which files of each edition are copied into GameData: collected from the chosen source into a
// sorted set, checking on the way that the source holds the supported edition. The set is what the
// import writes and what it compares with the archive already there.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "formats/dos/dosfmt_files.h"
#include "host/host_api.h"
#include "host/host_find.h"
#include "host/host_pinned.h"
#include "m68/m68_routines.h"
#include "sound/sound_routines.h"
#include "startup/intake/intake.h"
#include "startup/settings_values.h"
#include "startup/startup_system.h"
#include "startup/startup_text.h"

namespace {

constexpr uint32_t kEditionFileLimit = 67108864;  // 64 MiB
constexpr uint32_t kPc98DriverLimit = 1048576;
constexpr uint32_t kSnesImageSize = 1572864;
// Also the read limit for cartridge images: 1572864 + 512 = 1573376 bytes, so both the bare and
// the headered form fit and anything longer is turned away.
constexpr uint32_t kSnesHeaderedSize = kSnesImageSize + 512;

// Folds ASCII capitals only, whatever the locale: 'Q' (81) becomes 'q' (113), and bytes above 127
// pass through unchanged.
char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Callers use this sentence for any failed add, which covers a full set, a name of 64 or more
// characters and a failed allocation. The value returned is handed on as their own result.
int32_t too_many(const char16_t* display, char* msg, uint32_t msg_size) {
  return intake_path_message(msg, msg_size, "%s holds too many files.", display, nullptr);
}

int32_t unreadable(const char16_t* display, const char* name, char* msg, uint32_t msg_size) {
  return intake_path_message(msg, msg_size, "In %s, %s cannot be read.", display, name);
}

// Loads name and adds it only when it matches its pinned row; 0 added or skipped, -1 the set is full.
int32_t take_if_pinned(IntakeSource* source, IntakeFileSet* set, const PinnedFile* row, const char* name) {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  // Missing, unreadable and oversized files are all skipped here without a message, unlike in
  // intake_source_take, where a file that is present but unreadable ends the collection.
  if (intake_source_load(source, name, kEditionFileLimit, &data, &size) != 0) return 0;
  if (pinned_match(row, data, size) != 0) {
    host_free(data);
    return 0;
  }
  // The set takes over data here, and intake_fileset_add frees it on failure, so nothing is freed
  // afterwards. The entry carries its bytes even when set->by_path is on, so a by-path set can mix
  // both sorts of entry.
  return intake_fileset_add(set, name, data, size);
}

int32_t collect_windows_or_dos(uint32_t kind, const char16_t* path, IntakeSource* source, IntakeFileSet* set,
                               char* msg, uint32_t msg_size) {
  const int32_t dos = kind == 1 ? 1 : 0;
  DataLocations scratch{};
  int32_t result = intake_check_source(path, dos, &scratch, msg, msg_size);
  if (result == 0) {
    // A reference, not a copy: setting image to null below clears the field inside scratch, so
    // intake_locations_free does not free a buffer that the source has taken over.
    uint8_t*& image = dos ? scratch.dos_zip : scratch.windows_zip;
    const int32_t image_size = dos ? scratch.dos_zip_size : scratch.windows_zip_size;
    if (image != nullptr) {
      result = intake_source_open_zip(source, image, static_cast<uint32_t>(image_size), path, "qor.exe", msg, msg_size);
      image = nullptr;  // the source owns it now, opened or freed
    } else {
      // Without a zip image the source is a plain folder. Only its folder is filled in and
      // archive_open stays unset, which lets intake_source_take record paths instead of loading.
      startup_u16_copy(source->folder, 260, dos ? scratch.dos_source : scratch.windows_folder);
    }
  }
  // Runs before the result is tested, so scratch is released on failure as well.
  intake_locations_free(&scratch);
  if (result != 0) return -1;
  if (!dos) {
    static constexpr const char* kWindowsFiles[] = {"qor.exe",      "qordata0.rsc", "qordata1.rsc", "qordata2.rsc",
                                                    "qordata3.rsc", "qordata4.rsc", "qorfonts.fon"};
    // Only the first name, qor.exe, is required. A missing resource or font file is passed over,
    // but one that is found and cannot be read still ends the collection.
    for (uint32_t n = 0; n < std::size(kWindowsFiles); ++n)
      if (intake_source_take(source, set, kWindowsFiles[n], kEditionFileLimit, n == 0, path, msg, msg_size) != 0)
        return -1;
    for (int32_t slot = 0; slot < static_cast<int32_t>(kIntakeSoundSlots); ++slot) {
      const char* name = settings_sfx_name(slot);
      if (std::strcmp(name, "s_nuke.wav") == 0) continue;
      if (intake_source_take(source, set, name, kIntakeSoundLimit, 0, path, msg, msg_size) != 0) return -1;
    }
    return 0;
  }
  for (int32_t n = 0; n < kDosFileCount; ++n) {
    const DosFileEntry entry = dos_file_entry(n);
    // Entries with any other membership are left out of the set without a message.
    if (entry.membership == kDosRequired) {
      if (intake_source_take(source, set, entry.name, kEditionFileLimit, 1, path, msg, msg_size) != 0) return -1;
    } else if (entry.membership == kDosSoundDriver) {
      if (take_if_pinned(source, set, entry.pinned, entry.name) != 0) return too_many(path, msg, msg_size);
    }
  }
  return 0;
}

int32_t collect_m68(uint32_t kind, const char16_t* path, IntakeSource* source, IntakeFileSet* set, char* msg,
                    uint32_t msg_size) {
  const bool amiga = kind == 2;
  if (intake_source_open(source, path, amiga ? "game" : "game.prg", msg, msg_size) != 0) return -1;
  char reason[600] = {};
  // The edition is opened only to have its files checked through intake_source_reader. The handle
  // is closed straight away, and the files are then collected by name from the same source.
  EditionSource* opened =
      m68_routines.source_open(amiga ? kM68Amiga : kM68Atarist, intake_source_reader, source, reason, sizeof reason);
  if (opened == nullptr)
    return intake_path_message(msg, msg_size,
                               amiga ? "The Amiga files at %s cannot be used: %s."
                                     : "The Atari ST files at %s cannot be used: %s.",
                               path, reason[0] != 0 ? reason : "a file is missing or not the supported edition's");
  m68_routines.m68_source_close(opened);
  const char* const* names = amiga ? kM68AmigaFiles : kM68AtariFiles;
  const uint32_t count = amiga ? kM68AmigaFileCount : kM68AtariFileCount;
  for (uint32_t n = 0; n < count; ++n)
    if (intake_source_take(source, set, names[n], kM68SourceFileLimit, 1, path, msg, msg_size) != 0) return -1;
  // The music files are taken with required set to 0, so an Amiga source without them is still
  // accepted.
  if (amiga)
    for (uint32_t n = 0; n < kM68AmigaMusicCount; ++n)
      if (intake_source_take(source, set, kM68AmigaMusic[n], kM68SourceFileLimit, 0, path, msg, msg_size) != 0)
        return -1;
  return 0;
}

int32_t collect_pc98(const char16_t* path, IntakeSource* source, IntakeFileSet* set, char* msg, uint32_t msg_size) {
  if (intake_source_open(source, path, "ysound.qrl", msg, msg_size) != 0) return -1;
  uint8_t* driver = nullptr;
  uint32_t driver_size = 0;
  // The order of the two tests matters: the driver is identified only once its bytes have been
  // loaded. Nothing has been added to the set when this check fails.
  if (intake_source_load(source, "YSOUND.QRL", kPc98DriverLimit, &driver, &driver_size) != 0 ||
      !sound_routines.snd_pc98_identify(driver, driver_size)) {
    host_free(driver);
    return intake_path_message(msg, msg_size, "%s does not hold the PC-98 edition's YSOUND.QRL.", path, nullptr);
  }
  // From here the set owns driver, even if the add fails. No message is written on failure,
  // because collect supplies a general sentence when msg is still empty.
  if (intake_fileset_add(set, "YSOUND.QRL", driver, driver_size) != 0) return -1;
  uint32_t count = 0;
  const PinnedFile* rows = pinned_rows(PinnedList::pc98, &count);
  for (uint32_t n = 0; rows != nullptr && n < count; ++n)
    if (take_if_pinned(source, set, &rows[n], rows[n].name) != 0) return -1;  // the closing sentence says it
  return 0;
}

int32_t collect_sounds(const char16_t* path, IntakeFileSet* set, char* msg, uint32_t msg_size) {
  DataLocations scratch{};
  int32_t result = intake_load_sound_source(path, &scratch, msg, msg_size);
  for (uint32_t slot = 0; result == 0 && slot < kIntakeSoundSlots; ++slot) {
    if (scratch.sound_data[slot] == nullptr) continue;
    uint8_t* data = scratch.sound_data[slot];
    // The buffer is detached from scratch before the add. The set then owns it or has freed it,
    // and intake_locations_free at the end must not reach it a second time.
    scratch.sound_data[slot] = nullptr;
    if (intake_fileset_add(set, settings_sfx_name(static_cast<int32_t>(slot)), data, scratch.sound_size[slot]) != 0)
      result = too_many(path, msg, msg_size);
  }
  intake_locations_free(&scratch);
  return result;
}

// Reads path whole when it is an image the SNES check accepts; null otherwise.
uint8_t* snes_file(const char16_t* path, uint32_t* size) {
  uint8_t* data = nullptr;
  if (intake_read_whole_file(path, kSnesHeaderedSize, &data, size) != 0) return nullptr;
  if (sound_routines.snd_snes_identify(data, *size)) return data;
  host_free(data);
  return nullptr;
}

uint8_t* snes_from_folder(const char16_t* folder, uint32_t* size) {
  std::vector<HostFolderEntry> entries;
  if (host_list_folder(folder, &entries) != 0) return nullptr;
  // The extension is the outer loop, so every .sfc file in the folder is tried before the first
  // .smc file. The first image accepted ends the search.
  for (const char* ext : {".sfc", ".smc"}) {
    for (const HostFolderEntry& entry : entries) {
      if (entry.folder || !intake_has_extension(entry.name.c_str(), ext)) continue;
      std::u16string whole(folder);
      while (!whole.empty() && (whole.back() == u'\\' || whole.back() == u'/')) whole.pop_back();
      whole += u'\\';
      whole += entry.name;
      // 259 units and the closing zero fill a 260-unit path buffer. A longer path is skipped, and
      // the search goes on with the next file.
      if (whole.size() > 259) continue;
      const int64_t bytes = startup_system().file_size(whole.c_str());
      if (bytes < 0 || bytes > static_cast<int64_t>(kSnesHeaderedSize)) continue;
      if (uint8_t* data = snes_file(whole.c_str(), size)) return data;
    }
  }
  return nullptr;
}

// Null has two meanings here. With *failed set, the zip could not be opened and msg is left to
// intake_source_open; otherwise the zip was searched and no entry was accepted, and the caller
// words the message.
uint8_t* snes_from_zip(const char16_t* path, uint32_t* size, char* msg, uint32_t msg_size, bool* failed) {
  IntakeSource source{};
  if (intake_source_open(&source, path, nullptr, msg, msg_size) != 0) {
    *failed = true;
    return nullptr;
  }
  uint8_t* found = nullptr;
  for (uint32_t n = 0; found == nullptr && n < source.archive.entry_count; ++n) {
    const ZipEntry& entry = source.archive.entries[n];
    const size_t length = std::strlen(entry.name);
    // A length of at least 5 keeps the index length - 4 in range and demands a character before
    // the extension, so an entry named just ".sfc" is skipped.
    if (entry.folder || length < 5 || entry.uncompressed_size == 0 || entry.uncompressed_size > kSnesHeaderedSize)
      continue;
    // Each byte goes through uint8_t first, so that a byte such as 0xE9 widens to 0x00E9 and is
    // not sign-extended to 0xFFE9 where char is signed.
    const std::u16string tail = {static_cast<char16_t>(static_cast<uint8_t>(entry.name[length - 4])),
                                 static_cast<char16_t>(static_cast<uint8_t>(entry.name[length - 3])),
                                 static_cast<char16_t>(static_cast<uint8_t>(entry.name[length - 2])),
                                 static_cast<char16_t>(static_cast<uint8_t>(entry.name[length - 1]))};
    if (!intake_equal_nocase(tail.c_str(), ".sfc") && !intake_equal_nocase(tail.c_str(), ".smc")) continue;
    uint8_t* data = static_cast<uint8_t*>(host_calloc(static_cast<uint64_t>(entry.uncompressed_size) + 1));
    if (data != nullptr && zip_read_entry(&source.archive, n, data, nullptr, 0) == 0 &&
        sound_routines.snd_snes_identify(data, entry.uncompressed_size)) {
      found = data;
      *size = entry.uncompressed_size;
    } else {
      host_free(data);
    }
  }
  intake_source_close(&source);
  return found;
}

// An entry's bytes in pieces: from memory, or read from its file; exactly size bytes and then the
// end of the file, else it fails.
class EntryBytes {
 public:
  explicit EntryBytes(const IntakeFile& file) : file_(file) {
    if (file.data != nullptr) return;
    buffer_ = static_cast<uint8_t*>(host_calloc(kPiece));
    // The handle stays -1 when the buffer, the path or the open fails. The constructor reports
    // nothing; next then returns null and at_end returns false.
    handle_ = buffer_ != nullptr && file.path != nullptr ? startup_system().open_read(file.path) : -1;
  }
  ~EntryBytes() {
    if (handle_ != -1) startup_system().close_file(handle_);
    host_free(buffer_);
  }
  EntryBytes(const EntryBytes&) = delete;
  EntryBytes& operator=(const EntryBytes&) = delete;

  // The next piece of at most limit bytes (at least one while any are left); null on failure.
  const uint8_t* next(uint32_t limit, uint32_t* got) {
    const uint64_t left = file_.size - taken_;
    uint32_t n = static_cast<uint32_t>(left < limit ? left : limit);
    if (file_.data != nullptr) {
      *got = n;
      // Bytes in memory are handed out in place, without a copy and without the kPiece cap. A
      // piece read from a file lies in buffer_ and is overwritten by the following call.
      const uint8_t* p = file_.data + taken_;
      taken_ += n;
      return p;
    }
    if (handle_ == -1) return nullptr;
    if (n > kPiece) n = kPiece;
    uint32_t filled = 0;
    while (filled < n) {
      const int32_t read = startup_system().read_piece(handle_, buffer_ + filled, n - filled);
      // Short reads are gathered until the piece is full. A read of 0 here means the file ends
      // before the recorded size, which counts as failure, not as a shorter piece.
      if (read <= 0) return nullptr;
      filled += static_cast<uint32_t>(read);
    }
    taken_ += n;
    *got = n;
    return buffer_;
  }
  // True when the file has no bytes past size (always for bytes in memory).
  bool at_end() {
    // Meaningful only after next has handed out all size bytes, since for a file it tries to read
    // one more byte at the current position.
    if (file_.data != nullptr) return true;
    uint8_t extra = 0;
    return handle_ != -1 && startup_system().read_piece(handle_, &extra, 1) == 0;
  }

 private:
  static constexpr uint32_t kPiece = 262144;
  // Held by reference, so the entry must outlive this reader.
  const IntakeFile& file_;
  uint8_t* buffer_ = nullptr;
  intptr_t handle_ = -1;
  uint64_t taken_ = 0;
};

// The caller must already have found the two sizes equal, because x.size alone bounds the
// comparison.
bool same_bytes(const IntakeFile& x, const IntakeFile& y) {
  if (x.data != nullptr && y.data != nullptr) return x.size == 0 || std::memcmp(x.data, y.data, x.size) == 0;
  EntryBytes a(x), b(y);
  uint64_t left = x.size;
  const uint8_t* pa = nullptr;
  uint32_t na = 0;
  while (left > 0) {
    // The first entry sets the pace and the second is asked for no more than what remains of that
    // piece. With 600000 bytes in memory against a file, a gives one piece of 600000 and b answers
    // with 262144, 262144 and 75712.
    if (na == 0 && (pa = a.next(0xFFFFFFFFu, &na)) == nullptr) return false;
    uint32_t nb = 0;
    const uint8_t* pb = b.next(na, &nb);
    if (pb == nullptr || std::memcmp(pa, pb, nb) != 0) return false;
    pa += nb;
    na -= nb;
    left -= nb;
  }
  return a.at_end() && b.at_end();
}

}  // namespace

// --- The set ---------------------------------------------------------------------------------

int32_t intake_fileset_add(IntakeFileSet* set, const char* name, uint8_t* data, uint32_t size) {
  const size_t length = std::strlen(name);
  // On every failure path data is freed here, so callers give it up by calling. The longest name
  // accepted has 63 characters, which takes 64 bytes with its closing zero.
  if (set->count >= kIntakeFileSetMax || length >= 64) {
    host_free(data);
    return -1;
  }
  // Room for the largest set is allocated once, on the first add, so entries never move while the
  // set grows.
  if (set->entries == nullptr) {
    set->entries = static_cast<IntakeFile*>(host_calloc(sizeof(IntakeFile) * kIntakeFileSetMax));
    if (set->entries == nullptr) {
      host_free(data);
      return -1;
    }
  }
  IntakeFile& file = set->entries[set->count++];
  std::memcpy(file.name, name, length + 1);
  file.data = data;
  file.size = size;
  return 0;
}

// Adds an entry that has a size and a path but no bytes. The set owns its own copy of the path, so
// the caller's buffer may be reused at once.
int32_t intake_fileset_add_path(IntakeFileSet* set, const char* name, const char16_t* path, uint32_t size) {
  const size_t units = startup_u16_length(path) + 1;
  auto* copy = static_cast<char16_t*>(host_calloc(units * sizeof(char16_t)));
  if (copy == nullptr) return -1;
  std::memcpy(copy, path, units * sizeof(char16_t));
  if (intake_fileset_add(set, name, nullptr, size) != 0) {
    host_free(copy);
    return -1;
  }
  set->entries[set->count - 1].path = copy;
  return 0;
}

// Leaves the set empty and reusable, with by_path reset as well.
void intake_fileset_free(IntakeFileSet* set) {
  for (int32_t n = 0; set->entries != nullptr && n < set->count; ++n) {
    host_free(set->entries[n].data);
    host_free(set->entries[n].path);
  }
  host_free(set->entries);
  *set = IntakeFileSet{};
}

// Compares without regard to ASCII case first, then lets strcmp break ties: "A.bin" comes before
// "a.bin" because 65 is less than 97. Only identical names give 0, so the sorted order does not
// depend on the order of collection.
int32_t intake_fileset_order(const IntakeFile* a, const IntakeFile* b) {
  for (size_t i = 0;; ++i) {
    const uint8_t x = static_cast<uint8_t>(fold(a->name[i]));
    const uint8_t y = static_cast<uint8_t>(fold(b->name[i]));
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) break;
  }
  const int32_t exact = std::strcmp(a->name, b->name);
  return exact < 0 ? -1 : exact > 0 ? 1 : 0;
}

// Entries are compared index by index, so both sets must already be sorted. Names must match in
// case too, and two empty sets count as different.
int32_t intake_fileset_equal(const IntakeFileSet* a, const IntakeFileSet* b) {
  if (a->count == 0 || a->count != b->count) return 0;
  for (int32_t n = 0; n < a->count; ++n) {
    const IntakeFile& x = a->entries[n];
    const IntakeFile& y = b->entries[n];
    if (std::strcmp(x.name, y.name) != 0 || x.size != y.size) return 0;
    if (!same_bytes(x, y)) return 0;
  }
  return 1;
}

int32_t intake_source_take(IntakeSource* source, IntakeFileSet* set, const char* name, uint32_t limit,
                           int32_t required, const char16_t* display_path, char* msg, uint32_t msg_size) {
  // A path can stand in for the bytes only when the file lies in a folder. Files inside a zip are
  // loaded even for a by-path set.
  if (set->by_path && !source->archive_open) {
    char16_t path[260];
    if (intake_source_find(source, name, path) != 0)
      return required ? intake_path_message(msg, msg_size, "%s holds no %s.", display_path, name) : 0;
    const int64_t bytes = startup_system().file_size(path);
    if (bytes < 0 || bytes > static_cast<int64_t>(limit)) return unreadable(display_path, name, msg, msg_size);
    if (intake_fileset_add_path(set, name, path, static_cast<uint32_t>(bytes)) != 0)
      return too_many(display_path, msg, msg_size);
    return 0;
  }
  uint8_t* data = nullptr;
  uint32_t size = 0;
  const int32_t loaded = intake_source_load(source, name, limit, &data, &size);
  if (loaded == 1)
    return required ? intake_path_message(msg, msg_size, "%s holds no %s.", display_path, name) : 0;
  // A result of 1 means the file is missing, which an optional file may be. Any other failure ends
  // the collection, even for an optional file.
  if (loaded != 0) return unreadable(display_path, name, msg, msg_size);
  if (intake_fileset_add(set, name, data, size) != 0) return too_many(display_path, msg, msg_size);
  return 0;
}

// --- Collections -----------------------------------------------------------------------------

int32_t intake_collect_snes(const char16_t* path, IntakeFileSet* set, char* msg, uint32_t msg_size) {
  const int32_t kind = startup_system().path_kind(path);
  uint8_t* image = nullptr;
  uint32_t size = 0;
  if (kind == 2) {
    std::u16string folder;
    if (startup_system().full_path(path, &folder) == 0 && folder.size() <= 259)
      image = snes_from_folder(folder.c_str(), &size);
  } else if (kind == 1 && !intake_has_extension(path, ".zip")) {
    image = snes_file(path, &size);
  } else if (kind == 1) {
    bool failed = false;
    image = snes_from_zip(path, &size, msg, msg_size, &failed);
    if (failed) return -1;
  } else {
    return intake_path_message(msg, msg_size, "%s cannot be found.", path, nullptr);
  }
  if (image == nullptr)
    return intake_path_message(msg, msg_size,
                               "%s does not hold the cartridge image of the SNES edition (Tam Orrin's Qorvania, USA).",
                               path, nullptr);
  // Only the exact headered size is cut down. The move overlaps itself by all but 512 bytes, so
  // memcpy would not do.
  if (size == kSnesHeaderedSize) {
    // A copier's 512-byte header goes: the archive keeps the bare image.
    std::memmove(image, image + 512, kSnesImageSize);
    size = kSnesImageSize;
  }
  // The fixed name makes sets comparable whatever the chosen file was called.
  if (intake_fileset_add(set, "qorvania.sfc", image, size) != 0)
    return intake_path_message(msg, msg_size, "%s cannot be used.", path, nullptr);
  return 0;
}

namespace {

int32_t collect(uint32_t kind, const char16_t* path, int32_t by_path, IntakeFileSet* set, char* msg,
                uint32_t msg_size) {
  // The free comes before by_path is set, because it resets the whole structure.
  intake_fileset_free(set);
  set->by_path = by_path;
  if (msg != nullptr && msg_size != 0) msg[0] = 0;
  IntakeSource source{};
  int32_t result = 0;
  switch (kind) {
    case 0:
    case 1: result = collect_windows_or_dos(kind, path, &source, set, msg, msg_size); break;
    case 2:
    case 3: result = collect_m68(kind, path, &source, set, msg, msg_size); break;
    case 4: result = collect_pc98(path, &source, set, msg, msg_size); break;
    case 5: result = intake_collect_snes(path, set, msg, msg_size); break;
    case 6: result = collect_sounds(path, set, msg, msg_size); break;
    default: result = intake_message(msg, msg_size, "qor64 cannot copy these files."); break;
  }
  // The source can be closed before the set is used, since entries hold their own bytes or their
  // own copy of a path.
  intake_source_close(&source);
  if (result == 0 && set->count > 0) {
    // intake_fileset_equal depends on this order, and the import writes its entries in it.
    std::sort(set->entries, set->entries + set->count,
              [](const IntakeFile& a, const IntakeFile& b) { return intake_fileset_order(&a, &b) < 0; });
    return 0;
  }
  if (result == 0) intake_path_message(msg, msg_size, "%s holds none of the files qor64 reads.", path, nullptr);
  if (msg != nullptr && msg_size != 0 && msg[0] == 0)
    intake_path_message(msg, msg_size, "The files at %s cannot be copied.", path, nullptr);
  // A failed collection leaves the set empty, so the caller has nothing to free.
  intake_fileset_free(set);
  return -1;
}

}  // namespace

int32_t intake_collect_files(uint32_t kind, const char16_t* path, IntakeFileSet* set, char* msg, uint32_t msg_size) {
  return collect(kind, path, 0, set, msg, msg_size);
}

// Files found in a folder by intake_source_take are recorded by path, so their bytes are read only
// when the set is compared or written. Cartridge images, separate sounds, pinned drivers and zip
// contents are still held in memory.
int32_t intake_collect_file_paths(uint32_t kind, const char16_t* path, IntakeFileSet* set, char* msg,
                                  uint32_t msg_size) {
  return collect(kind, path, 1, set, msg, msg_size);
}
