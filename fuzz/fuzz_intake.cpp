// Fuzzes the intake's readers of untrusted files: the RIFF walk of a WAV file, a ZIP image opened
// as an edition source (with an anchor, then every lookup), and the same image as a sound pack and
// as the chosen ZIP of every edition kind's collection, as a start-up edition source read file by
// file and as the ZIP the SNES image search walks, served from memory through the start-up system
// table. Nothing may read outside the input or keep a buffer after its owner is closed.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/host_api.h"
#include "startup/intake/intake.h"
#include "startup/startup_sources.h"
#include "startup/startup_system.h"

namespace {

const uint8_t* g_intake_data = nullptr;
size_t g_intake_size = 0;

void intake_check(bool ok) {
  if (!ok) std::abort();
}

int32_t memory_kind(const char16_t*) { return 1; }
int64_t memory_size(const char16_t*) { return static_cast<int64_t>(g_intake_size); }
int32_t memory_full(const char16_t* path, std::u16string* out) {
  out->assign(path);
  return 0;
}
int32_t memory_read(const char16_t*, uint8_t* buffer, uint32_t capacity, uint32_t* size_out) {
  *size_out = 0;
  if (g_intake_size > capacity) return kStartupReadTooLarge;
  if (g_intake_size != 0) std::memcpy(buffer, g_intake_data, g_intake_size);
  *size_out = static_cast<uint32_t>(g_intake_size);
  return kStartupReadOk;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const int32_t valid = intake_wav_valid(data, static_cast<uint32_t>(size));
  intake_check(valid == 0 || valid == 1);

  uint8_t* image = static_cast<uint8_t*>(host_calloc(size + 1));
  if (size != 0) std::memcpy(image, data, size);
  IntakeSource source{};
  char msg[1200];
  if (intake_source_open_zip(&source, image, static_cast<uint32_t>(size), u"F:\\fuzz.zip", "qor.exe", msg,
                             sizeof msg) == 0) {
    intake_check(std::strlen(source.prefix) <= 255);
    for (const char* name : {"qor.exe", "QOR.EXE", "game", "music/a.mid", "opening.wav"}) {
      uint8_t* out = nullptr;
      uint32_t out_size = 0;
      const int32_t loaded = intake_source_load(&source, name, 1 << 20, &out, &out_size);
      intake_check(loaded == 0 || out == nullptr);
      host_free(out);
      intake_source_reader(&source, name, nullptr, 0);
    }
    intake_source_close(&source);
  } else {
    intake_check(source.image == nullptr && !source.archive_open);
  }

  g_intake_data = data;
  g_intake_size = size;
  StartupSystemOps& ops = startup_system();
  ops.path_kind = memory_kind;
  ops.file_size = memory_size;
  ops.full_path = memory_full;
  ops.read_file = memory_read;
  DataLocations locations{};
  const int32_t loaded = intake_load_sounds(u"F:\\sounds.zip", &locations, msg, sizeof msg);
  int32_t count = 0;
  for (uint32_t slot = 0; slot < kIntakeSoundSlots; ++slot) {
    intake_check(locations.sound_status[slot] >= kSoundAbsent && locations.sound_status[slot] <= kSoundDuplicate);
    intake_check((locations.sound_status[slot] == kSoundLoaded) == (locations.sound_data[slot] != nullptr));
    count += locations.sound_status[slot] == kSoundLoaded;
  }
  intake_check(count == locations.sound_count && (loaded == 0) == (count > 0));
  intake_locations_free(&locations);

  for (uint32_t kind = 0; kind < kIntakeKindCount; ++kind) {
    IntakeFileSet set{};
    msg[0] = 0;
    if (intake_collect_files(kind, u"F:\\edition.zip", &set, msg, sizeof msg) == 0) {
      intake_check(set.count > 0 && set.count <= kIntakeFileSetMax);
      for (int32_t n = 1; n < set.count; ++n)
        intake_check(intake_fileset_order(&set.entries[n - 1], &set.entries[n]) <= 0);
    } else {
      intake_check(set.count == 0 && set.entries == nullptr && msg[0] != 0);
    }
    intake_fileset_free(&set);
  }

  StartupSource source_of_run{};
  if (startup_source_open(&source_of_run, u"F:\\edition.zip", "game") == 0) {
    intake_check(source_of_run.zip_image != nullptr && std::strlen(source_of_run.prefix) <= 255);
    for (const char* name : {"game", "GAME", "fonts/qor/1", "ysound.qrl", "dir/", ""}) {
      const int64_t length = intake_source_read_file(&source_of_run, name, nullptr, 0);
      intake_check(length == -1 || (length >= 1 && length <= 16777216));
      if (length < 1 || length > (1 << 20)) continue;
      uint8_t* bytes = static_cast<uint8_t*>(host_calloc(static_cast<uint64_t>(length)));
      intake_check(intake_source_read_file(&source_of_run, name, bytes, static_cast<uint64_t>(length) - 1) == -1);
      const int64_t read = intake_source_read_file(&source_of_run, name, bytes, static_cast<uint64_t>(length));
      intake_check(read == -1 || read == length);
      host_free(bytes);
    }
  } else {
    intake_check(source_of_run.zip_image == nullptr && source_of_run.archive.entries == nullptr);
  }
  startup_source_close(&source_of_run);
  uint32_t image_size = 1;
  uint8_t* image_found = intake_find_snes_image(u"F:\\cartridge.zip", &image_size);
  intake_check((image_found != nullptr) == (image_size != 0) && image_size <= 1573376);
  host_free(image_found);
  ops = startup_system_default();
  return 0;
}
