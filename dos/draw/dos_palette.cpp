// The palette operations of dos_palette.h: counters, copies and fills, the pictures' palette chunks
// and their merges, the blend, and the 8-bit conversion with its cache.
#include "dos/draw/dos_palette.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/draw/dos_ega.h"
#include "formats/dos/dosfmt_picture.h"

namespace {

// Fills, copies, merges and blends 6-bit palettes and converts them to 8-bit RGB. Operations that
// change entries end in dos_palette_touch, which moves both the palette's own counter and the
// engine's global one. The cached conversion compares the palette's counter and identity, so a
// direct write to the entries stays invisible to it until a touch follows.
constexpr std::array<uint8_t, 64> kLevels = [] {
  std::array<uint8_t, 64> t{};
  // Adding 31, half the divisor rounded down, rounds to nearest: 32 becomes 8191 / 63 = 130, and
  // 63 becomes exactly 255.
  for (uint32_t v = 0; v < 64; ++v) t[v] = static_cast<uint8_t>((v * 255u + 31u) / 63u);
  return t;
}();

bool has_palette(const DosPicture* picture) { return picture && picture->has_palette; }

// Entries lo..hi (already within 0-255) from colour i of the 768-byte colour block.
void put_entries(DosPalette* palette, const uint8_t* colours, int32_t lo, int32_t hi) {
  // A palette copied onto itself is allowed.
  if (lo <= hi) std::memmove(palette->rgb + 3 * lo, colours + 3 * lo, static_cast<size_t>(3 * (hi - lo + 1)));
}

// The chunk's colours, stored colour k to entry first + k.
void put_chunk(DosPalette* palette, const uint8_t* colours, const DosPicture* picture) {
  // Nothing clips this range, so first and last must lie within 0-255 whenever first is not above
  // last.
  const int32_t first = picture->palette_first, last = picture->palette_last;
  if (first <= last) std::memcpy(palette->rgb + 3 * first, colours, static_cast<size_t>(3 * (last - first + 1)));
}

void set_rgb(DosPalette* palette, int32_t index, int32_t r, int32_t g, int32_t b) {
  // The index wraps to a byte, so 256 writes entry 0 and -1 writes entry 255. Components are
  // stored as given; callers mask them where needed.
  uint8_t* e = palette->rgb + 3 * (index & 0xFF);
  e[0] = static_cast<uint8_t>(r);
  e[1] = static_cast<uint8_t>(g);
  e[2] = static_cast<uint8_t>(b);
}

// The first picture's colours, then the second's (black without palette) over lo..hi.
void two_picture_merge(DosEngine* engine, DosPalette* palette, const DosPicture* first, const DosPicture* second,
                       int32_t lo, int32_t hi) {
  static constexpr uint8_t kBlack[768] = {};
  // Without a palette in the first picture, entries outside lo..hi keep their previous colours.
  if (has_palette(first)) put_entries(palette, first->palette, 0, 255);
  put_entries(palette, has_palette(second) ? second->palette : kBlack, lo, hi);
  dos_palette_touch(engine, palette);
}

}  // namespace

void dos_palette_touch(DosEngine* engine, DosPalette* palette) {
  ++palette->changes;
  dos_palettes_changed(engine);
}

void dos_palettes_changed(DosEngine* engine) { ++engine->draw.palette_changes; }

uint32_t dos_palettes_generation(const DosEngine* engine) { return engine->draw.palette_changes; }

void dos_palette_copy_range(DosEngine* engine, DosPalette* target, const DosPalette* source, int32_t first,
                            int32_t last) {
  put_entries(target, source->rgb, std::max(first, 0), std::min(last, 255));
  // The PC-98 front screen shows colours 0-15 as its back screen's 16-31.
  const DosFrameState& f = engine->frame;
  // Covering 16-31 is enough; the range need not start at 0. The copy comes after put_entries so
  // that it replaces whatever that call placed in entries 0-15. Both palettes are matched by
  // address, so copies between other palettes never trigger it.
  if (first <= 16 && last >= 31 && dos_extra_colours_set(engine) && source == &f.back.palette &&
      target == &f.front.palette && dos_double_front(engine))
    std::memcpy(target->rgb, source->rgb + 48, 48);
  dos_palette_touch(engine, target);
}

void dos_palette_fill(DosEngine* engine, DosPalette* palette, int32_t r, int32_t g, int32_t b) {
  for (int32_t i = 0; i < 256; ++i) set_rgb(palette, i, r & 63, g & 63, b & 63);
  dos_palette_touch(engine, palette);
}

void dos_palette_clear(DosEngine* engine, DosPalette* palette) {
  std::memset(palette->rgb, 0, sizeof palette->rgb);
  dos_palette_touch(engine, palette);
}

void dos_palette_set_entry(DosEngine* engine, DosPalette* palette, int32_t index, int32_t r, int32_t g, int32_t b) {
  set_rgb(palette, index, r & 63, g & 63, b & 63);
  dos_palette_touch(engine, palette);
}

void dos_palette_set_grey253(DosEngine* engine, DosPalette* palette, int32_t level) {
  dos_palette_set_entry(engine, palette, 253, level, level, level);
}

int32_t dos_palette_set_range(DosEngine* engine, DosPalette* palette, int32_t first, int32_t last,
                              const uint8_t* colours) {
  int32_t stopped = first;
  if (first <= last && first <= 255) {
    // Skipped entries also skip their colours: with first -2, entry 0 takes the third colour. The
    // 64-bit difference avoids overflow for a very low first.
    for (int32_t i = std::max(first, 0); i <= std::min(last, 255); ++i)
      std::memcpy(palette->rgb + 3 * i, colours + 3 * (static_cast<int64_t>(i) - first), 3);
    // For 250 to 300, entries 250-255 are written and 256 is returned.
    stopped = std::min(last, 255) + 1;
  }
  dos_palette_touch(engine, palette);
  return stopped;
}

void dos_palette_from_picture(DosEngine* engine, DosPalette* palette, const DosPicture* picture) {
  if (!has_palette(picture)) return;
  put_entries(palette, picture->palette, 0, 255);
  dos_palette_touch(engine, palette);
}

void dos_palette_from_picture_range(DosEngine* engine, DosPalette* palette, const DosPicture* picture) {
  if (!has_palette(picture)) return;
  put_chunk(palette, picture->palette, picture);
  dos_palette_touch(engine, palette);
}

void dos_screen_palette_from_picture(DosEngine* engine, DosScreen* screen, const DosPicture* picture) {
  // On a sixteen-colour screen nothing happens at all, so the counters stay still too.
  if (!dos_screen_colours(screen)->sixteen) dos_palette_from_picture_range(engine, &screen->palette, picture);
}

void dos_picture_palette16(uint8_t colours[48], const DosPicture* picture) {
  // Without a palette the caller's buffer is left untouched, so it must already hold usable
  // colours.
  if (has_palette(picture)) std::memcpy(colours, picture->palette, 48);
}

void dos_palette_merge_picture(DosEngine* engine, DosPalette* palette, const DosPicture* picture,
                               const uint8_t* colours16) {
  if (!has_palette(picture)) return;
  uint8_t colours[768];
  std::memcpy(colours, picture->palette, sizeof colours);
  // The replacement lands on the chunk's first 16 colours, which put_chunk places from
  // palette_first on, not necessarily at entries 0-15. The local copy leaves the picture
  // unchanged.
  if (colours16) std::memcpy(colours, colours16, 48);
  put_chunk(palette, colours, picture);
  // Written after the chunk so that the fixed colour wins when the range covers entry 45.
  set_rgb(palette, 45, 51, 39, 25);
  dos_palette_touch(engine, palette);
}

void dos_palette_merge_range(DosEngine* engine, DosPalette* palette, const DosPicture* picture) {
  if (has_palette(picture)) put_chunk(palette, picture->palette, picture);
  set_rgb(palette, 253, 61, 61, 61);
  dos_palette_touch(engine, palette);
}

void dos_palette_from_two_pictures(DosEngine* engine, DosPalette* palette, const DosPicture* first,
                                   const DosPicture* second) {
  two_picture_merge(engine, palette, first, second, 0, 84);
}

void dos_palette_from_pictures(DosEngine* engine, DosPalette* palette, const DosPicture* first,
                               const DosPicture* second) {
  two_picture_merge(engine, palette, first, second, 64, 143);
}

void dos_palette_from_pictures_pair(DosEngine* engine, DosPalette* palette, const DosPicture* first,
                                    const DosPicture* second) {
  // Entries 0-127 keep the first picture's colours; the two calls above likewise leave the first
  // picture visible outside their own ranges.
  two_picture_merge(engine, palette, first, second, 128, 255);
}

void dos_palette_blend(DosEngine* engine, DosPalette* target, const DosPalette* a, const DosPalette* b,
                       uint16_t weight) {
  const uint32_t keep = 65535u - weight;
  for (int32_t i = 0; i < 768; ++i) {
    // Both sources are read before the entry is written, which lets target be a or b. Blending 0
    // and 63 at weight 32768 gives 2097152 >> 16 = 32.
    const uint32_t mixed = a->rgb[i] * keep + b->rgb[i] * static_cast<uint32_t>(weight);
    target->rgb[i] = static_cast<uint8_t>((mixed + 32768u) >> 16);
  }
  dos_palette_touch(engine, target);
}

void dos_palette_to_rgb8(const DosPalette* palette, uint8_t out[768]) {
  // Masking keeps the table index in range, since dos_palette_set_range can store bytes above 63.
  for (int32_t i = 0; i < 768; ++i) out[i] = kLevels[palette->rgb[i] & 63u];
}

const uint8_t* dos_palette_rgb8_cached(DosPaletteCycles* cycles, const DosPalette* palette, uint32_t* generation) {
  // Keyed by the palette as well: two palettes may well carry equal counters.
  if (cycles->rgb8_palette != palette || cycles->rgb8_changes != palette->changes) {
    dos_palette_to_rgb8(palette, cycles->rgb8);
    cycles->rgb8_palette = palette;
    cycles->rgb8_changes = palette->changes;
    ++cycles->rgb8_generation;
  }
  if (generation) *generation = cycles->rgb8_generation;
  return cycles->rgb8;
}
