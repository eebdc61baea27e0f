// The palettes of an instance: the 6-bit to 8-bit levels, copies clipped to 0-255 that always move
// the counters, the PC-98 front's repeat of entries 16-31, the caller's components cut to 6 bits,
// the blend's ends, the pictures' palette chunks and merges, the RGB8 cache keyed by palette and
// counter, and the EGA defaults.
#include <gtest/gtest.h>

#include <cstring>

#include "dos/draw/dos_cycle.h"
#include "dos/draw/dos_ega.h"
#include "dos/draw/dos_palette.h"
#include "dos_engine_fixture.h"
#include "formats/dos/dosfmt_pc98.h"
#include "formats/dos/dosfmt_picture.h"

namespace {

// Entry i of a palette the tests start from: (i, 2i, 3i) modulo 64.
void palette_test_fill(DosPalette* p) {
  // Writes the bytes directly, so no counter moves. The three components differ for most entries,
  // which exposes swapped ones: entry 30 is (30, 60, 26), as 90 modulo 64 is 26.
  for (int32_t i = 0; i < 256; ++i) {
    p->rgb[3 * i] = static_cast<uint8_t>(i & 63);
    p->rgb[3 * i + 1] = static_cast<uint8_t>(2 * i & 63);
    p->rgb[3 * i + 2] = static_cast<uint8_t>(3 * i & 63);
  }
}

// A picture whose palette chunk covers first..last with stored colour k = (k + salt, 40, 63 - k) mod 64.
DosPicture palette_test_picture(int32_t first, int32_t last, int32_t salt, bool with_palette = true) {
  // Colour k counts from the start of the chunk and not from palette entry 0: with first 10,
  // stored colour 0 belongs to entry 10. All 256 are filled, also past the chunk's length, for the
  // functions that take the whole palette.
  DosPicture p{};
  p.has_palette = with_palette ? 1 : 0;
  p.palette_first = static_cast<uint8_t>(first);
  p.palette_last = static_cast<uint8_t>(last);
  for (int32_t k = 0; k < 256; ++k) {
    p.palette[3 * k] = static_cast<uint8_t>((k + salt) & 63);
    p.palette[3 * k + 1] = 40;
    p.palette[3 * k + 2] = static_cast<uint8_t>((63 - k) & 63);
  }
  return p;
}

bool palette_test_entry(const DosPalette& p, int32_t i, int32_t r, int32_t g, int32_t b) {
  // Compares the stored 6-bit values, before any conversion to 8 bits.
  return p.rgb[3 * i] == r && p.rgb[3 * i + 1] == g && p.rgb[3 * i + 2] == b;
}

}  // namespace

TEST(DosPalette, SixBitLevels) {
  DosPalette p{};
  for (int32_t i = 0; i < 64; ++i) p.rgb[i] = static_cast<uint8_t>(i);
  // 75 keeps 11 as its low 6 bits, so it has to give the same 45 as entry 11.
  p.rgb[64] = 64 + 11;  // only the low 6 bits are read
  uint8_t out[768];
  dos_palette_to_rgb8(&p, out);
  // The levels are v * 255 / 63 rounded to the nearest: 11 gives 44.5 and becomes 45, where merely
  // repeating the high bits would give 44.
  const uint8_t want[] = {0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 45, 49};
  for (int32_t i = 0; i < 13; ++i) EXPECT_EQ(out[i], want[i]) << i;
  EXPECT_EQ(out[31], 125);
  EXPECT_EQ(out[32], 130);
  EXPECT_EQ(out[62], 251);
  EXPECT_EQ(out[63], 255);
  EXPECT_EQ(out[64], 45);
}

TEST(DosPalette, CopyRangeClipsAndAlwaysMovesBothCounters) {
  DosTestEngine e(0);
  DosPalette source{}, target{};
  palette_test_fill(&source);
  const struct {
    int32_t first, last, lo, hi;  // the entries that change: lo..hi
  } cases[] = {{200, 300, 200, 255}, {-5, 3, 0, 3}, {10, 9, 1, 0}, {300, 400, 1, 0}, {0, 255, 0, 255}};
  for (const auto& c : cases) {
    // The fill value marks entries that were not copied. A lo above hi in the table means that
    // nothing may change.
    std::memset(target.rgb, 63, sizeof target.rgb);
    const uint32_t changes = target.changes, global = dos_palettes_generation(e);
    dos_palette_copy_range(e, &target, &source, c.first, c.last);
    for (int32_t i = 0; i < 256; ++i) {
      const bool copied = i >= c.lo && i <= c.hi;
      ASSERT_EQ(std::memcmp(target.rgb + 3 * i, copied ? source.rgb + 3 * i : (const uint8_t*)"\x3F\x3F\x3F", 3), 0)
          << c.first << ".." << c.last << " entry " << i;
    }
    // Even an empty or fully clipped range moves both counters by one, so a caller cannot tell
    // from them whether any colour changed.
    EXPECT_EQ(target.changes, changes + 1) << c.first << ".." << c.last;
    EXPECT_EQ(dos_palettes_generation(e), global + 1);
  }
  dos_palette_copy_range(e, &source, &source, 0, 255);  // onto itself
  DosPalette again{};
  palette_test_fill(&again);
  EXPECT_EQ(std::memcmp(source.rgb, again.rgb, 768), 0);
}

TEST(DosPalette, Pc98FrontRepeatsBackEntries16To31) {
  DosTestEngine pc98(2);
  dos_frame_ready(pc98);
  dos_engine_reset_screens(pc98);
  Pc98Picture base{};
  // The 48 bytes are 16 colours of three components. Setting them as extra colours is one of the
  // conditions for the repeat.
  for (int32_t i = 0; i < 48; ++i) base.palette[i] = static_cast<uint8_t>(i % 16);
  dos_set_extra_colours(pc98, &base);
  DosPalette* back = &dos_back_screen(pc98)->palette;
  DosPalette* front = &dos_front_screen(pc98)->palette;
  ASSERT_EQ(dos_front_screen(pc98)->double_size, 1);
  palette_test_fill(back);
  const struct {
    int32_t first, last;
    // Entries 0 to 15 of the front receive the back's 16 to 31 only if the copied range holds all
    // of 16 to 31. Ranges 17..255 and 0..30 each miss one entry and repeat nothing.
    bool repeats;
  } cases[] = {{0, 255, true}, {16, 31, true}, {0, 15, false}, {17, 255, false}, {0, 30, false}};
  for (const auto& c : cases) {
    std::memset(front->rgb, 0, sizeof front->rgb);
    dos_palette_copy_range(pc98, front, back, c.first, c.last);
    // Byte 48 is the start of entry 16. The front was blanked first, so a match cannot be left
    // over from the case before.
    EXPECT_EQ(std::memcmp(front->rgb, back->rgb + 48, 48) == 0, c.repeats) << c.first << ".." << c.last;
  }
  // Only the back palette brought to the front, and only with the extra colours.
  DosPalette other = *back;
  // The colours are the same but the source is another object, so it is the back palette's
  // identity that counts. Entry 1 then stays (1, 2, 3) and does not become entry 17's colour.
  dos_palette_copy_range(pc98, front, &other, 0, 255);
  EXPECT_TRUE(palette_test_entry(*front, 1, 1, 2, 3)) << "another source";
  DosTestEngine vga(0);
  dos_frame_ready(vga);
  // Double size is forced on, which leaves the missing extra colours as the reason for no repeat.
  dos_screen_set_double(dos_front_screen(vga), 1);
  palette_test_fill(&dos_back_screen(vga)->palette);
  dos_palette_copy_range(vga, &dos_front_screen(vga)->palette, &dos_back_screen(vga)->palette, 0, 255);
  EXPECT_TRUE(palette_test_entry(dos_front_screen(vga)->palette, 1, 1, 2, 3)) << "no extra colours";
}

TEST(DosPalette, CallersComponentsKeepSixBitsAndRangesStop) {
  DosTestEngine e(0);
  DosPalette p{};
  dos_palette_fill(e, &p, 70, 65, 127);
  for (int32_t i = 0; i < 256; ++i) ASSERT_TRUE(palette_test_entry(p, i, 6, 1, 63)) << i;
  // 259 keeps 3 as its low 8 bits, and the components 64, -1 and 200 keep 0, 63 and 8 as their low
  // 6.
  dos_palette_set_entry(e, &p, 256 + 3, 64, -1, 200);  // the index's low 8 bits
  EXPECT_TRUE(palette_test_entry(p, 3, 0, 63, 8));
  dos_palette_set_grey253(e, &p, 64 + 10);
  EXPECT_TRUE(palette_test_entry(p, 253, 10, 10, 10));
  EXPECT_EQ(p.changes, 3u);
  dos_palette_clear(e, &p);
  for (uint8_t c : p.rgb) ASSERT_EQ(c, 0);
  // A range takes its colours as they are, colour i - first for entry i.
  uint8_t colours[3 * 300];
  for (int32_t i = 0; i < 3 * 300; ++i) colours[i] = static_cast<uint8_t>(i / 3);
  const struct {
    // The result is the entry where the loop stopped, one past the last one written. An empty
    // range returns its first entry, and a range that runs off the end returns 256, or its start
    // if that lies beyond already.
    int32_t first, last, stopped;
  } ranges[] = {{250, 260, 256}, {5, 7, 8}, {-2, 1, 2}, {9, 8, 9}, {300, 310, 300}, {255, 255, 256}};
  for (const auto& r : ranges) EXPECT_EQ(dos_palette_set_range(e, &p, r.first, r.last, colours), r.stopped) << r.first;
  // Later ranges overwrite earlier ones: 250..260 gave entry 255 colour 5, and the last range
  // replaces it with colour 0.
  EXPECT_TRUE(palette_test_entry(p, 254, 4, 4, 4)) << "250..260: colour 4 at entry 254";
  EXPECT_TRUE(palette_test_entry(p, 255, 0, 0, 0)) << "255..255: colour 0";
  EXPECT_EQ(p.rgb[3 * 0], 2) << "-2..1: colour 2 at entry 0";
  EXPECT_EQ(p.rgb[3 * 7], 2) << "5..7";
  // Four changes came from fill, entry, grey and clear, six from the ranges, including the empty
  // one and the one beyond the palette.
  EXPECT_EQ(p.changes, 4u + 6u) << "every range moves the counter";
  EXPECT_EQ(dos_palettes_generation(e), 10u);
}

TEST(DosPalette, BlendEndsAreExactAndAHalfGoesUp) {
  DosTestEngine e(0);
  DosPalette a{}, b{}, out{};
  for (int32_t i = 0; i < 768; ++i) {
    a.rgb[i] = static_cast<uint8_t>(i & 63);
    b.rgb[i] = static_cast<uint8_t>((i / 64) * 5 & 63);
  }
  dos_palette_blend(e, &out, &a, &b, 0);
  // The weight runs from 0 to 65535, and both ends must give an input exactly, with no rounding
  // error left at the end of a fade.
  EXPECT_EQ(std::memcmp(out.rgb, a.rgb, 768), 0);
  dos_palette_blend(e, &out, &a, &b, 65535);
  EXPECT_EQ(std::memcmp(out.rgb, b.rgb, 768), 0);
  DosPalette black{}, top{};
  std::memset(top.rgb, 63, sizeof top.rgb);
  dos_palette_blend(e, &out, &black, &top, 32768);
  EXPECT_EQ(out.rgb[0], 32) << "31.5 goes up";
  EXPECT_EQ(out.changes, 3u);
  // The target may be one of the sources, so each component must be read before it is written.
  dos_palette_blend(e, &a, &a, &b, 65535);  // into one of its inputs
  EXPECT_EQ(std::memcmp(a.rgb, b.rgb, 768), 0);
}

TEST(DosPalette, PicturesPaletteChunks) {
  DosTestEngine e(0);
  const DosPicture chunk = palette_test_picture(10, 20, 7);
  DosPalette p{};
  palette_test_fill(&p);
  dos_palette_from_picture_range(e, &p, &chunk);
  // The range form puts stored colour 0 at entry 10, so entry 20 gets colour 10: (17, 40, 53). The
  // whole form below ignores the chunk's first entry and starts at 0.
  EXPECT_TRUE(palette_test_entry(p, 10, 7, 40, 63)) << "stored colour 0 at the chunk's first entry";
  EXPECT_TRUE(palette_test_entry(p, 20, 17, 40, 53));
  EXPECT_TRUE(palette_test_entry(p, 21, 21, 42, 63 & 63)) << "beyond the chunk: kept";
  dos_palette_from_picture(e, &p, &chunk);
  EXPECT_TRUE(palette_test_entry(p, 0, 7, 40, 63)) << "the whole palette from entry 0";
  EXPECT_TRUE(palette_test_entry(p, 255, (255 + 7) & 63, 40, 0));
  uint8_t sixteen[48] = {};
  dos_picture_palette16(sixteen, &chunk);
  // Byte 45 is the red of stored colour 15, again counted from the start of the chunk.
  EXPECT_EQ(sixteen[45], 15 + 7);
  EXPECT_EQ(p.changes, 2u);
  // Without palette (or none) nothing, not even the counters.
  const DosPicture bare = palette_test_picture(10, 20, 7, false);
  // Taken after the two real changes, so the final comparison covers the counter as well as the
  // colours.
  const DosPalette before = p;
  for (const DosPicture* q : {&bare, static_cast<const DosPicture*>(nullptr)}) {
    dos_palette_from_picture(e, &p, q);
    dos_palette_from_picture_range(e, &p, q);
    dos_palette_merge_picture(e, &p, q, sixteen);
    uint8_t untouched[48];
    std::memset(untouched, 9, sizeof untouched);
    dos_picture_palette16(untouched, q);
    EXPECT_EQ(untouched[0], 9);
  }
  EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0) << "not even entry 45";
}

TEST(DosPalette, MergesOfOneAndTwoPictures) {
  DosTestEngine e(0);
  const DosPicture chunk = palette_test_picture(30, 60, 1);
  const DosPicture bare = palette_test_picture(0, 255, 0, false);
  DosPalette p{};
  // The chunk with its first 16 colours replaced, then entry 45 fixed.
  uint8_t sixteen[48];
  std::memset(sixteen, 33, sizeof sixteen);
  dos_palette_merge_picture(e, &p, &chunk, sixteen);
  // The 16 replacement colours land on entries 30 to 45, and entry 45 is then overwritten with its
  // fixed colour, whatever was given for it. Entry 46 is the first to show the chunk's own colour.
  EXPECT_TRUE(palette_test_entry(p, 30, 33, 33, 33));
  EXPECT_TRUE(palette_test_entry(p, 45, 51, 39, 25));
  EXPECT_TRUE(palette_test_entry(p, 46, 17, 40, 47)) << "stored colour 16";
  EXPECT_TRUE(palette_test_entry(p, 61, 0, 0, 0));
  // Without replacement colours the chunk's own first 16 are used, so entry 30 returns to stored
  // colour 0.
  dos_palette_merge_picture(e, &p, &chunk, nullptr);
  EXPECT_TRUE(palette_test_entry(p, 30, 1, 40, 63));
  // The range merge sets entry 253 also without palette.
  dos_palette_merge_range(e, &p, &bare);
  EXPECT_TRUE(palette_test_entry(p, 253, 61, 61, 61));
  EXPECT_EQ(p.changes, 3u);
  dos_palette_clear(e, &p);
  dos_palette_merge_range(e, &p, &chunk);
  EXPECT_TRUE(palette_test_entry(p, 60, 31, 40, 33));
  EXPECT_TRUE(palette_test_entry(p, 253, 61, 61, 61));
  // Two pictures: the second's range over the first's 256 colours, black without its palette.
  const DosPicture whole = palette_test_picture(0, 255, 3);
  const DosPicture other = palette_test_picture(0, 255, 50);
  const struct {
    // The three merges differ only in lo..hi, the entries taken from the second picture. The
    // pictures have different salts, so the red value tells the source: entry 84 is 6 from the
    // second and 23 from the first.
    void (*merge)(DosEngine*, DosPalette*, const DosPicture*, const DosPicture*);
    int32_t lo, hi;
  } merges[] = {{dos_palette_from_two_pictures, 0, 84},
                {dos_palette_from_pictures, 64, 143},
                {dos_palette_from_pictures_pair, 128, 255}};
  for (const auto& m : merges) {
    for (const DosPicture* second : {&other, &bare}) {
      palette_test_fill(&p);
      const uint32_t changes = p.changes;
      m.merge(e, &p, &whole, second);
      for (int32_t i = 0; i < 256; ++i) {
        const bool from_second = i >= m.lo && i <= m.hi;
        // A second picture without palette blackens its range and does not let the first one show
        // through.
        const int32_t r = from_second ? (second == &bare ? 0 : (i + 50) & 63) : (i + 3) & 63;
        ASSERT_EQ(p.rgb[3 * i], r) << m.lo << " entry " << i;
      }
      // Only a rise is required, not a step of one, as a merge may move the counter more than
      // once.
      EXPECT_GT(p.changes, changes);
    }
    palette_test_fill(&p);
    m.merge(e, &p, &bare, &other);
    // The probed entry must lie outside the second picture's range: 100 for the merge over 0..84,
    // and 10 for the other two. Entry 100 was filled as (36, 8, 44).
    EXPECT_TRUE(palette_test_entry(p, m.lo == 0 ? 100 : 10, m.lo == 0 ? 100 & 63 : 10, m.lo == 0 ? 200 & 63 : 20,
                                   m.lo == 0 ? 300 & 63 : 30))
        << "a first picture without palette keeps the target's colours";
  }
}

TEST(DosPalette, Rgb8CacheKeyedByPaletteAndCounter) {
  DosPaletteCycles set{};
  dos_colour_cycles_clear(&set);
  DosTestEngine e(0);
  DosPalette p{};
  p.rgb[3] = 63;
  // Starts at a value the cache would not return here, so the check proves that it was written.
  uint32_t generation = 99;
  const uint8_t* rgb = dos_palette_rgb8_cached(&set, &p, &generation);
  EXPECT_EQ(generation, 1u) << "a cleared set converts even counter 0";
  EXPECT_EQ(rgb[3], 255);
  // A direct write is not seen until the counter moves, and the old 255 is still handed out. Code
  // that writes rgb itself must therefore also touch the palette.
  p.rgb[3] = 0;  // written behind the counter's back
  dos_palette_rgb8_cached(&set, &p, &generation);
  EXPECT_EQ(generation, 1u) << "unchanged: converted once";
  EXPECT_EQ(rgb[3], 255);
  dos_palette_set_entry(e, &p, 1, 0, 0, 0);
  dos_palette_rgb8_cached(&set, &p, &generation);
  EXPECT_EQ(generation, 2u);
  // The pointer from the first call already shows the new colour: the buffer in the set is reused,
  // so a caller who needs old colours has to copy them.
  EXPECT_EQ(rgb[3], 0);
  // A second palette with the same counter gets its own colours.
  DosPalette q{};
  // With equal counters only the palette's address can tell the two apart. Level 32 must give 130
  // and not the 0 cached for p.
  q.changes = p.changes;
  q.rgb[3] = 32;
  EXPECT_EQ(dos_palette_rgb8_cached(&set, &q, &generation)[3], 130);
  EXPECT_EQ(generation, 3u);
  // The set holds one palette at a time, so going back to p converts again. The generation may be
  // left out with a null pointer.
  EXPECT_EQ(dos_palette_rgb8_cached(&set, &p, nullptr)[3], 0);
  dos_colour_cycles_clear(&set);
  EXPECT_EQ(set.rgb8_generation, 0u);
  // Clearing forgets the key too: p has not changed, yet it is converted again and the count
  // restarts at 1.
  dos_palette_rgb8_cached(&set, &p, &generation);
  EXPECT_EQ(generation, 1u);
}

TEST(DosPalette, EgaDefaultsAndTheInstanceCounter) {
  uint8_t attributes[kDosEgaAttributes] = {};
  dos_ega_default_attributes(attributes);
  // Attributes 0 to 7 map to themselves, 8 to 15 to 16 to 23, and the last one is 0.
  const uint8_t want[kDosEgaAttributes] = {0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23, 0};
  for (int32_t i = 0; i < kDosEgaAttributes; ++i) EXPECT_EQ(attributes[i], want[i]);
  uint8_t map[kDosEgaMapBytes];
  // Filled with 7 first, so that a byte the clearing missed would show.
  std::memset(map, 7, sizeof map);
  dos_clear_ega_map(map);
  for (uint8_t b : map) ASSERT_EQ(b, 0);
  DosTestEngine a(0), b(1);
  dos_palettes_changed(a);
  DosPalette p{};
  // Moves the palette's own counter and the instance's, while dos_palettes_changed moved only the
  // latter: hence 1 and 2. The second engine stays at 0, since each instance counts for itself.
  dos_palette_touch(a, &p);
  EXPECT_EQ(dos_palettes_generation(a), 2u);
  EXPECT_EQ(p.changes, 1u);
  EXPECT_EQ(dos_palettes_generation(b), 0u);
}
