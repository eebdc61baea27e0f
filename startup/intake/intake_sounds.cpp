// The 24 custom sound slots: which files a folder or ZIP offers for them, and the quick RIFF walk
// that keeps a file nobody could play out of the game.
#include <cstring>
#include <string>

#include "host/host_api.h"
#include "host/host_find.h"
#include "startup/intake/intake.h"
#include "startup/settings_values.h"
#include "startup/startup_system.h"
#include "startup/startup_text.h"

namespace {

// Assembling the value from single bytes lets chunk fields be read at odd addresses. Each byte is
// widened before its shift, so a top byte of 0x80 or more cannot overflow a signed int.
uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Takes ownership of data either way: a valid buffer moves into the slot and is freed later by
// intake_sounds_clear, an invalid one is freed here. The slot's old pointer is overwritten without
// being freed, so the slot must be empty on entry, which the clear in intake_load_sounds provides.
void keep_or_drop(DataLocations* locations, uint32_t slot, uint8_t* data, uint32_t size) {
  if (intake_wav_valid(data, size)) {
    locations->sound_data[slot] = data;
    locations->sound_size[slot] = size;
    locations->sound_status[slot] = kSoundLoaded;
    ++locations->sound_count;
  } else {
    host_free(data);
    locations->sound_status[slot] = kSoundInvalid;
  }
}

void load_folder(const char16_t* folder, DataLocations* locations) {
  for (uint32_t slot = 0; slot < kIntakeSoundSlots; ++slot) {
    char16_t path[260];
    // A file that is not found leaves the slot at the kSoundAbsent set by the earlier clear, and
    // the other slots are still tried.
    if (host_find_file(folder, settings_sfx_name(static_cast<int32_t>(slot)), 0, path, 260) != 1) continue;
    const int64_t size = startup_system().file_size(path);
    // The signed comparison lets a negative size pass on to the next test, where it becomes
    // kSoundUnreadable instead of kSoundTooLarge.
    if (size > static_cast<int64_t>(kIntakeSoundLimit)) {
      locations->sound_status[slot] = kSoundTooLarge;
      continue;
    }
    uint8_t* data = nullptr;
    uint32_t got = 0;
    if (size < 0 || intake_read_whole_file(path, kIntakeSoundLimit, &data, &got) != 0) {
      locations->sound_status[slot] = kSoundUnreadable;
      continue;
    }
    keep_or_drop(locations, slot, data, got);
  }
}

// Returns 0 once the archive has been walked, even if no slot was filled; the caller judges that
// by sound_count.
int32_t load_zip(const char16_t* path, DataLocations* locations, char* msg, uint32_t msg_size) {
  // Five characters is the shortest name with something before the extension, as in "a.zip".
  if (startup_u16_length(path) < 5 || !intake_has_extension(path, ".zip") || startup_system().path_kind(path) != 1)
    return intake_path_message(msg, msg_size,
                               "%s is not a folder, a WAV file or a ZIP file of music and sound effects.", path,
                               nullptr);
  uint8_t* image = nullptr;
  uint32_t image_size = 0;
  const int32_t read = intake_read_whole_file(path, kIntakeZipLimit, &image, &image_size);
  if (read == -2) return intake_path_message(msg, msg_size, "The ZIP file %s is too large.", path, nullptr);
  if (read != 0) return intake_path_message(msg, msg_size, "The ZIP file %s cannot be read.", path, nullptr);
  ZipArchive archive{};
  char reason[600];
  if (zip_open(&archive, image, image_size, reason, sizeof reason) != 0) {
    host_free(image);
    return intake_path_message(msg, msg_size, "The ZIP file %s cannot be used. %s", path, reason);
  }
  for (uint32_t slot = 0; slot < kIntakeSoundSlots; ++slot) {
    uint32_t prefix = 0;
    const int32_t index = zip_find(&archive, settings_sfx_name(static_cast<int32_t>(slot)), &prefix);
    // With -2 the name is ambiguous, so the slot is marked as a duplicate and no entry is picked.
    if (index == -2) {
      locations->sound_status[slot] = kSoundDuplicate;
      continue;
    }
    if (index < 0) continue;
    const ZipEntry& entry = archive.entries[index];
    if (entry.uncompressed_size > kIntakeSoundLimit) {
      locations->sound_status[slot] = kSoundTooLarge;
      continue;
    }
    // The extra byte keeps the request above zero for an empty entry, which keep_or_drop then
    // rejects as an invalid WAV.
    uint8_t* data = static_cast<uint8_t*>(host_calloc(static_cast<uint64_t>(entry.uncompressed_size) + 1));
    if (zip_read_entry(&archive, static_cast<uint32_t>(index), data, nullptr, 0) != 0) {
      host_free(data);
      locations->sound_status[slot] = kSoundUnreadable;
      continue;
    }
    keep_or_drop(locations, slot, data, entry.uncompressed_size);
  }
  // Kept sounds live in buffers of their own, so both the archive and its image can be released
  // here.
  zip_close(&archive);
  host_free(image);
  return 0;
}

}  // namespace

// Walks the chunks after the 12-byte RIFF header and lets the first data chunk decide. The size
// field in the RIFF header is not consulted. The minimum of 20 is that header plus one 8-byte
// chunk header.
int32_t intake_wav_valid(const uint8_t* bytes, uint32_t length) {
  if (bytes == nullptr || length < 20 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
    return 0;
  bool format_seen = false;
  uint64_t at = 12;
  // The loop keeps at <= length, so this unsigned subtraction cannot wrap. Fewer than 8 trailing
  // bytes hold no chunk header and end the walk.
  while (length - at >= 8) {
    const uint8_t* header = bytes + at;
    const uint64_t size = le32(header + 4);
    const uint64_t left = length - at - 8;
    const bool too_big = size > left;
    if (std::memcmp(header, "fmt ", 4) == 0) {
      if (size < 16 || too_big) return 0;
      const uint8_t* body = header + 8;
      // A zero format tag, channel count or sample rate makes the file invalid.
      if (le16(body) == 0 || le16(body + 2) == 0 || le32(body + 4) == 0) return 0;
      format_seen = true;
    } else if (std::memcmp(header, "data", 4) == 0) {
      // A recorder that stopped early leaves a data size past the end; what is there still plays.
      return format_seen && size != 0 && left >= 1 ? 1 : 0;
    } else if (too_big) {
      return 0;
    }
    // RIFF chunks are padded to an even length: a size of 5 advances by 8 + 5 + 1 = 14. The 64-bit
    // sum cannot wrap for a 32-bit size.
    at += 8 + size + (size & 1);
    if (at > length) return 0;
  }
  return 0;
}

// Frees whatever the slots point to, so the pointers must be null or owned by the structure before
// the first call.
void intake_sounds_clear(DataLocations* locations) {
  for (uint32_t slot = 0; slot < kIntakeSoundSlots; ++slot) {
    host_free(locations->sound_data[slot]);
    locations->sound_data[slot] = nullptr;
    locations->sound_size[slot] = 0;
    locations->sound_status[slot] = kSoundAbsent;
  }
  locations->sound_count = 0;
  locations->sound_kind = 0;
  locations->sound_source[0] = 0;
}

void intake_locations_free(DataLocations* locations) {
  intake_sounds_clear(locations);
  host_free(locations->windows_zip);
  locations->windows_zip = nullptr;
  locations->windows_zip_size = 0;
  host_free(locations->dos_zip);
  locations->dos_zip = nullptr;
  locations->dos_zip_size = 0;
}

int32_t intake_load_sounds(const char16_t* path, DataLocations* locations, char* msg, uint32_t msg_size) {
  // The old sounds go before the path is examined, so a failed load does not bring them back.
  intake_sounds_clear(locations);
  if (startup_system().path_kind(path) == 2) {
    load_folder(path, locations);
  } else if (load_zip(path, locations, msg, msg_size) != 0) {
    return -1;
  }
  std::u16string full;
  // The limit leaves room for the terminator: at most 260 units are copied.
  if (locations->sound_count > 0 && startup_system().full_path(path, &full) == 0 && full.size() < 260) {
    std::memcpy(locations->sound_source, full.c_str(), (full.size() + 1) * sizeof(char16_t));
    return 0;
  }
  return intake_path_message(msg, msg_size,
                             "%s has none of the game's 24 sound files (such as opening.wav) as a valid WAV file.",
                             path, nullptr);
}

// A WAV file stands for its folder: the sounds are looked up by slot name there, and the chosen
// file gets no special treatment.
int32_t intake_load_sound_source(const char16_t* path, DataLocations* locations, char* msg, uint32_t msg_size) {
  if (startup_system().path_kind(path) == 1 && intake_has_extension(path, ".wav")) {
    std::u16string full;
    size_t cut = std::u16string::npos;
    if (startup_system().full_path(path, &full) == 0 && full.size() <= 259) cut = full.rfind(u'\\');
    if (cut == std::u16string::npos)
      return intake_path_message(msg, msg_size, "%s cannot be used.", path, nullptr);
    // "C:\x.wav" has its cut at 2 and keeps three characters, "C:\", because "C:" alone would mean
    // the drive's current directory. "C:\snd\x.wav" is cut at 6 and becomes "C:\snd".
    full.resize(cut == 2 && full[1] == u':' ? cut + 1 : cut);
    return intake_load_sounds(full.c_str(), locations, msg, msg_size);
  }
  return intake_load_sounds(path, locations, msg, msg_size);
}
