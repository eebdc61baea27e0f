// The PC-98 set by name over the data intake's list (formats/dos/dosfmt_pc98.h, by index), and the
// conversions between its 4-bit levels and the engine's 6-bit palettes.
#include "dos/draw/dos_pc98_set.h"

#include <cstring>

#include "dos/draw/dos_palette.h"
#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_files.h"
#include "formats/dos/dosfmt_pc98.h"

namespace {

// The list index of a name, or -1; -2 with its note while the set is not loaded.
int32_t entry_of(const char* name) {
  // The separate -2 lets callers return at once, so a set that is not loaded is not also counted
  // as a missing file.
  if (!dos_data_pc98_present()) {
    dos_data_count(kDosNoteClosed);
    return -2;
  }
  return dos_pc98_index(name);
}

}  // namespace

const uint8_t* dos_pc98_file(const char* name, uint32_t* size) {
  *size = 0;
  const int32_t n = entry_of(name);
  if (n == -2) return nullptr;
  // An unknown name and an entry without data both end as null, and then size is reset to 0
  // whatever the lookup left in it.
  const uint8_t* data = n >= 0 ? dos_pc98_file_at(static_cast<uint32_t>(n), size) : nullptr;
  if (!data) {
    *size = 0;
    dos_data_count(kDosNoteFile);
  }
  return data;
}

const Pc98Picture* dos_pc98_picture(const char* name) {
  const int32_t n = entry_of(name);
  if (n == -2) return nullptr;
  const Pc98Picture* picture = n >= 0 ? dos_pc98_picture_at(static_cast<uint32_t>(n)) : nullptr;
  if (!picture) dos_data_count(kDosNoteFile);
  return picture;
}

const Pc98Picture* dos_pc98_picture_for(const DosPicture* picture) {
  const int32_t index = dos_data_picture_index(picture);
  if (index < 0) {
    dos_data_count(kDosNoteFile);
    return nullptr;
  }
  const char* name = dos_file_entry(index).name;
  // CUSTOM.PIC borrows the picture of CHANGE.PIC; other names are looked up unchanged.
  return dos_pc98_picture(std::strcmp(name, "CUSTOM.PIC") == 0 ? "CHANGE.PIC" : name);
}

// Rounds to nearest: level 8 gives 511 / 15 = 34, and dos_pc98_level turns 34 back into 541 / 63 =
// 8. All 16 levels survive this round trip.
uint8_t dos_pc98_component(uint8_t level) { return static_cast<uint8_t>(((level & 15) * 63 + 7) / 15); }
uint8_t dos_pc98_level(uint8_t component) { return static_cast<uint8_t>(((component & 63) * 15 + 31) / 63); }

void dos_pc98_palette_from16b(DosEngine* engine, DosPalette* palette, const uint8_t levels[kDosPc98Levels]) {
  for (int32_t i = 0; i < kDosPc98Levels; ++i) palette->rgb[i] = dos_pc98_component(levels[i]);
  dos_palette_touch(engine, palette);
}

void dos_pc98_palette_from16(DosEngine* engine, DosPalette* palette, const Pc98Picture* picture) {
  // The picture is read without a test, so it must not be null.
  dos_pc98_palette_from16b(engine, palette, picture->palette);
}

void dos_palette_to_pc98(const DosPalette* palette, uint8_t levels[kDosPc98Levels]) {
  for (int32_t i = 0; i < kDosPc98Levels; ++i) levels[i] = dos_pc98_level(palette->rgb[i]);
}

void dos_copy_palette16(uint8_t levels[kDosPc98Levels], uint8_t accumulators[kDosPc98Levels],
                        const uint8_t source[kDosPc98Levels], int32_t from_source) {
  if (from_source) std::memcpy(levels, source, kDosPc98Levels);
  else std::memset(levels, 0, kDosPc98Levels);
  // The full value of 15 starts a fade for dos_pc98_palette_step; it must be restored before
  // another one, because a finished fade leaves 15 - target here.
  std::memset(accumulators, 15, kDosPc98Levels);
}

void dos_pc98_palette_step(uint8_t levels[kDosPc98Levels], uint8_t accumulators[kDosPc98Levels],
                           const uint8_t target[kDosPc98Levels], int32_t down) {
  for (int32_t i = 0; i < kDosPc98Levels; ++i) {
    // Spreads the moves evenly for targets of 0-15. With target 5 the accumulator goes 15, 10, 5,
    // 0, then -5, which moves the level and wraps to 10; later moves come every third call. After
    // 16 calls each level has moved by exactly its target, so a fade up from 0 reaches the target
    // and a fade down from it reaches 0.
    int32_t a = accumulators[i] - target[i];
    if (a < 0) {
      levels[i] = static_cast<uint8_t>(down ? levels[i] - 1 : levels[i] + 1);
      a += 15;
    }
    accumulators[i] = static_cast<uint8_t>(a);
  }
}
