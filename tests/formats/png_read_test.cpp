// Tests of the PNG readers: PngSuite against ImageMagick's decoding, the refusal sentences on
// hand-built files, row filters and pass order, the caller's pixel limit on hostile sizes, the
// narrower indexed reader, Adler-32, and decodes on several threads at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "formats/png_read.h"
#include "formats/png_write.h"
#include "host/host_api.h"
#include "png_fixture.h"
#include "support/host_double.h"
#include "support/test_files.h"

namespace {

using png_fixture::Builder;
using png_fixture::Bytes;

// All ones, so max_pixels cannot refuse any size a header can declare: the largest, 2^31-1
// squared, stays below 2^62. Cases that pass it show what the reader does when only its own checks
// stand in the way.
constexpr uint64_t kNoLimit = ~uint64_t{0};

// One read's result in a form that outlives the reader's buffer. The result starts at -1, so a
// Decoded that is not filled in counts as refused. Size and pixels are set only on success,
// message only on refusal. Pixels are 0xAARRGGBB, row by row from the top.
struct Decoded {
  int32_t result = -1;
  std::string message;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
};

// The outcome of one read: the picture (freed here) or the sentence.
Decoded outcome_of(int32_t result, PngImage* image, const char* msg) {
  Decoded d;
  d.result = result;
  if (result == 0) {
    d.width = image->width;
    d.height = image->height;
    // The pixels are copied before png_free releases them, and the cast makes the product a size_t
    // rather than a 32-bit int.
    d.pixels.assign(image->pixels, image->pixels + static_cast<size_t>(image->width) * image->height);
    png_free(image);
  } else {
    // msg is read as a C string here, so the reader must have terminated it. The image is not
    // freed on this path, since a refusal is expected to leave nothing in it.
    d.message = msg;
  }
  return d;
}

// Runs png_read under a limit of 2^24 = 16,777,216 pixels unless the test gives another. The
// buffer is filled with 'x' and holds no terminator, so a refusal that forgot to write its
// sentence could not pass for an empty or correct one. On refusal the image must also come back
// with null pixels and width 0.
Decoded read(const Bytes& file, uint64_t max_pixels = 1u << 24) {
  PngImage image;
  char msg[200];
  std::memset(msg, 'x', sizeof msg);
  const int32_t result = png_read(file.data(), file.size(), &image, msg, sizeof msg, max_pixels);
  if (result != 0) {
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.width, 0);
  }
  return outcome_of(result, &image, msg);
}

// Same shape as read(), for the reader that takes a largest side instead of a pixel count.
// outcome_of gets only pointers to image and msg, and looks through them after png_read_indexed
// has returned, so nesting the two calls is sound. The zeroed msg makes an unwritten sentence come
// out empty and fail its comparison.
Decoded read_indexed(const Bytes& file, int32_t largest_side) {
  PngImage image;
  char msg[200] = {};
  return outcome_of(png_read_indexed(file.data(), static_cast<uint32_t>(file.size()), largest_side, &image, msg,
                                     sizeof msg),
                    &image, msg);
}

// Folds success and refusal into one string, so a table of cases needs a single comparison, and a
// file refused by surprise prints its sentence in the failure.
std::string outcome(const Decoded& d) { return d.result == 0 ? "decoded" : d.message; }

Bytes load(const std::filesystem::path& p) { return read_file_bytes(p); }

std::filesystem::path suite_dir() { return std::filesystem::path(QOR_TESTDATA_DIR) / "pngsuite" / "png"; }

// Rows of w grey bytes, each after filter byte 0.
Bytes grey_rows(uint32_t w, uint32_t h) {
  Bytes raw;
  for (uint32_t y = 0; y < h; ++y) {
    raw.push_back(0);
    // The sample wraps modulo 256, so x = 16 repeats x = 0. grey_rows(2, 2) gives 0, 0, 16, 0, 1,
    // 17: each row's filter byte, then its two samples.
    for (uint32_t x = 0; x < w; ++x) raw.push_back(static_cast<uint8_t>(x * 16 + y));
  }
  return raw;
}

// The refusal tests patch these files at fixed offsets: 8 signature bytes, then a 25-byte IHDR
// chunk (length 4, type 4, body 13, CRC 4), so the IDAT length field starts at byte 33. The width
// lies at bytes 16 to 19 and the height at 20 to 23.
Bytes grey_png(uint32_t w, uint32_t h) { return Builder().ihdr(w, h, 8, 0).idat_rows(grey_rows(w, h)).iend().bytes; }

// Only red tells entries apart: entry i is (i * 10, 0x20, 0x30), so entry 2 is 0x142030. Red wraps
// from entry 26 on. The count is not limited here, which lets palette(257) make a PLTE one entry
// too long.
Bytes palette(int entries) {
  Bytes p;
  for (int i = 0; i < entries; ++i) p.insert(p.end(), {static_cast<uint8_t>(i * 10), 0x20, 0x30});
  return p;
}

// FNV-1a over every decoded PngSuite file (name, size, pixels, in name order), taken natively
// where each file also matched ImageMagick; it carries that comparison to builds without it.
constexpr uint64_t kPngSuiteDigest = 0x5C793BF0E0D905EBull;

// The running hash lives with the caller, so successive calls hash the concatenation of their data
// and the order of calls is part of the result. Values wider than a byte go in as they lie in
// memory.
void fnv(uint64_t* h, const void* data, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    *h ^= static_cast<const uint8_t*>(data)[i];
    *h *= 0x100000001B3ull;
  }
}

TEST(PngReader, PngSuiteMatchesImageMagick) {
  if (!std::filesystem::is_directory(suite_dir())) GTEST_SKIP() << "no PngSuite at " << suite_dir();
#ifdef _WIN32
  const bool compare = false;  // ImageMagick runs natively only; the digest stands in for it
#else
  const bool compare = png_fixture::imagemagick_available();
#endif
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(suite_dir())) {
    const std::string name = entry.path().filename().string();
    // Names starting with 'x' are the suite's damaged files. They would fail the ASSERT below and
    // belong to the next test.
    if (name[0] != 'x' && entry.path().extension() == ".png") paths.push_back(entry.path());
  }
  // directory_iterator gives no fixed order, while the digest depends on it; without the sort it
  // could differ from one machine to another.
  std::sort(paths.begin(), paths.end());
  std::set<std::string> forms;
  uint64_t digest = 0xCBF29CE484222325ull;
  for (const auto& path : paths) {
    const std::string name = path.filename().string();
    Decoded d = read(load(path));
    ASSERT_EQ(d.result, 0) << name << ": " << d.message;
    // In a PngSuite name the fourth character is the interlace flag and the next four are colour
    // type and depth: basn0g01.png gives "n0g01" and tbrn2c08.png gives "n2c08". The prefix drops
    // out, so files for different features count towards the same form.
    forms.insert(name.substr(3, 1) + name.substr(4, 4));  // interlace flag, colour type and depth
    // Name, width, height and pixels enter the digest in this order for each file. Changing the
    // order or adding a field changes the result and calls for a new kPngSuiteDigest.
    fnv(&digest, name.data(), name.size());
    fnv(&digest, &d.width, 4);
    fnv(&digest, &d.height, 4);
    fnv(&digest, d.pixels.data(), d.pixels.size() * 4);
#ifndef _WIN32
    // The digest has already taken this file in, so skipping the comparison leaves the final
    // digest check complete.
    if (!compare) continue;
    std::vector<uint16_t> magick;
    // The pixel count is passed along, so a picture of another size than ImageMagick's fails here
    // instead of being read past its end below.
    ASSERT_TRUE(png_fixture::imagemagick_rgba16(path.string(), d.pixels.size(), &magick)) << name;
    // Samples are compared by their high bytes: how this reader takes 16-bit samples to 8.
    size_t differing = 0;
    // This reader packs a pixel as 0xAARRGGBB while ImageMagick's stream runs R, G, B, A, hence
    // the reordering. For samples of 8 bits or fewer the high byte is exact: 0x5A widens to
    // 0x5A5A, whose high byte is 0x5A again. Differences are counted and reported once per file.
    for (size_t i = 0; i < d.pixels.size(); ++i) {
      const uint32_t v = d.pixels[i];
      const uint32_t mine[4] = {v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF, v >> 24};
      for (int k = 0; k < 4; ++k) differing += mine[k] != static_cast<uint32_t>(magick[i * 4 + k] >> 8);
    }
    EXPECT_EQ(differing, 0u) << name;
#endif
  }
  // Without a lower bound on the count, the loop above would have nothing to object to in a
  // directory that is empty or half copied.
  EXPECT_GT(paths.size(), 140u);
  // Every colour type and depth, interlaced and not.
  for (const char* form : {"n0g01", "n0g02", "n0g04", "n0g08", "n0g16", "n2c08", "n2c16", "n3p01", "n3p02", "n3p04",
                           "n3p08", "n4a08", "n4a16", "n6a08", "n6a16", "i0g01", "i0g16", "i2c08", "i3p01", "i3p08",
                           "i4a16", "i6a16"}) {
    EXPECT_TRUE(forms.count(form)) << form;
  }
  // On a mismatch the computed digest is printed in hex beside the number of files, which tells a
  // changed decoding from a changed set of files.
  EXPECT_EQ(digest, kPngSuiteDigest) << std::hex << "0x" << digest << std::dec << " (" << paths.size() << " files)";
  if (!compare) std::printf("ImageMagick comparison skipped (native only); pixels checked by digest\n");
}

TEST(PngReader, PngSuiteCorruptFilesAreRefused) {
  if (!std::filesystem::is_directory(suite_dir())) GTEST_SKIP() << "no PngSuite at " << suite_dir();
  // A damaged file that is not listed here must still be refused; only its sentence goes
  // unchecked. The sentences also fix which check speaks first when a file could fail several.
  const std::map<std::string, std::string> expected = {
      {"xc1n0g08.png", "The PNG image's colour type or bit depth is not valid."},
      {"xc9n2c08.png", "The PNG image's colour type or bit depth is not valid."},
      {"xcrn0g04.png", "The file is not a PNG image (no PNG signature)."},
      {"xcsn0g01.png", "A PNG chunk's CRC is wrong (the file is damaged)."},
      {"xd0n2c08.png", "The PNG image's colour type or bit depth is not valid."},
      {"xd3n2c08.png", "The PNG image's colour type or bit depth is not valid."},
      {"xd9n2c08.png", "The PNG image's colour type or bit depth is not valid."},
      {"xdtn0g01.png", "The PNG image has no image data."},
      {"xhdn0g08.png", "A PNG chunk's CRC is wrong (the file is damaged)."},
      {"xlfn0g04.png", "The file is not a PNG image (no PNG signature)."},
      {"xs1n0g01.png", "The file is not a PNG image (no PNG signature)."},
      {"xs2n0g01.png", "The file is not a PNG image (no PNG signature)."},
      {"xs4n0g01.png", "The file is not a PNG image (no PNG signature)."},
      {"xs7n0g01.png", "The file is not a PNG image (no PNG signature)."},
  };
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(suite_dir())) {
    const std::string name = entry.path().filename().string();
    if (name[0] != 'x') continue;
    ++seen;
    Decoded d = read(load(entry.path()));
    EXPECT_EQ(d.result, -1) << name;
    auto it = expected.find(name);
    if (it != expected.end()) {
      EXPECT_EQ(d.message, it->second) << name;
    }
  }
  // The table lists 14 files. The bound keeps the test from passing on a directory without damaged
  // files, where the loop checks nothing.
  EXPECT_GE(seen, 14);
}

TEST(PngReader, RefusalsOfDamagedFiles) {
  const Bytes rows = grey_rows(2, 2);
  const Bytes good = grey_png(2, 2);
  // 32 bytes hold the whole signature but stop one byte short of the end of IHDR's CRC. A file
  // this short gets the signature sentence although its signature is intact.
  Bytes short_signature(good.begin(), good.begin() + 32);
  Bytes no_iend = Builder().ihdr(2, 2, 8, 0).idat_rows(rows).bytes;
  Bytes leaves = good;
  // 33 is the start of the IDAT chunk, and + 3 the low byte of its big-endian length. The true
  // length is 17 (2 header bytes, 5 for the block header, 6 of rows, 4 of Adler-32); it becomes
  // 255, with only 33 bytes left after the chunk type.
  leaves[33 + 3] = 0xFF;  // IDAT length far past the end
  Bytes top_bit = good;
  // The length becomes 0x80000011, which is negative if taken as a signed 32-bit value. It has to
  // be refused as too long, in the same words as the case above.
  top_bit[33] = 0x80;
  Bytes bad_crc = good;
  // The width turns from 2 into 0x00010002 = 65,538, which is itself a valid size, so only the CRC
  // can give the damage away.
  bad_crc[17] ^= 1;  // inside IHDR's width: the CRC, not the header, is reported
  Bytes short_stream = png_fixture::zlib_stored(rows);
  short_stream.pop_back();  // only 3 bytes follow the deflate data
  Bytes bad_adler = png_fixture::zlib_stored(rows);
  bad_adler.back() ^= 1;
  // One row is 3 bytes where the 2 x 2 header calls for 6. The stream itself is complete and its
  // Adler-32 correct, which leaves the row count as the only fault.
  Bytes fewer_rows = png_fixture::zlib_stored(grey_rows(2, 1));
  // Two faults in one stream: the first row has filter type 5, and the checksum is wrong. The
  // expected sentence shows which of them is reported.
  Bytes bad_filter_bad_adler = png_fixture::zlib_stored({5, 1, 2, 0, 3, 4});
  bad_filter_bad_adler.back() ^= 1;
  const Bytes plte4 = palette(4);
  const Bytes plte256 = palette(256);
  Bytes plte257 = palette(257);

  // Builder writes a matching length and CRC around any body, however wrong, so a case built with
  // it gets past the CRC check to the fault it is named for. Cases about the chunk framing itself
  // patch a copy of good instead.
  struct Case {
    const char* what;
    Bytes file;
    const char* message;  // null: decodes
  };
  // The zlib header cases isolate one fault each. A header, read as a big-endian number, must be a
  // multiple of 31, and 0x7918 (31 * 1000), 0x881C (31 * 1124) and 0x7820 (31 * 992) all are, so
  // method, window size and dictionary flag are refused on their own account. 0x7802 leaves a
  // remainder, and its other fields are in order. All four carry an empty stored block and its
  // Adler-32 of 1.
  const Case cases[] = {
      {"32 bytes with the signature", short_signature, "The file is not a PNG image (no PNG signature)."},
      {"no IEND", no_iend, "The PNG image ends before its IEND chunk."},
      {"chunk past the end", leaves, "A PNG chunk leaves the file."},
      {"length with its top bit set", top_bit, "A PNG chunk leaves the file."},
      {"damaged IHDR", bad_crc, "A PNG chunk's CRC is wrong (the file is damaged)."},
      {"first chunk not IHDR", Builder().chunk("tEXt", {'a', 0, 'b'}).ihdr(2, 2, 8, 0).idat_rows(rows).iend().bytes,
       "The PNG image does not start with its IHDR chunk."},
      {"IHDR of 12 bytes", Builder().chunk("IHDR", Bytes(12, 1)).idat_rows(rows).iend().bytes,
       "The PNG image does not start with its IHDR chunk."},
      {"compression 1", Builder().ihdr(2, 2, 8, 0, 0, 1).idat_rows(rows).iend().bytes,
       "The PNG image uses an unknown compression, filter or interlace method."},
      {"filter method 1", Builder().ihdr(2, 2, 8, 0, 0, 0, 1).idat_rows(rows).iend().bytes,
       "The PNG image uses an unknown compression, filter or interlace method."},
      {"interlace 2", Builder().ihdr(2, 2, 8, 0, 2).idat_rows(rows).iend().bytes,
       "The PNG image uses an unknown compression, filter or interlace method."},
      {"grey depth 3", Builder().ihdr(2, 2, 3, 0).idat_rows(rows).iend().bytes,
       "The PNG image's colour type or bit depth is not valid."},
      {"palette depth 16", Builder().ihdr(2, 2, 16, 3).idat_rows(rows).iend().bytes,
       "The PNG image's colour type or bit depth is not valid."},
      {"RGB depth 4", Builder().ihdr(2, 2, 4, 2).idat_rows(rows).iend().bytes,
       "The PNG image's colour type or bit depth is not valid."},
      {"width 0", Builder().ihdr(0, 2, 8, 0).idat_rows(rows).iend().bytes, "The PNG image's size is not valid."},
      {"height 2^31", Builder().ihdr(2, 0x80000000u, 8, 0).idat_rows(rows).iend().bytes,
       "The PNG image's size is not valid."},
      {"second IHDR", Builder().ihdr(2, 2, 8, 0).ihdr(2, 2, 8, 0).idat_rows(rows).iend().bytes,
       "The PNG image has a second IHDR chunk."},
      {"PLTE after IDAT", Builder().ihdr(2, 2, 8, 3).idat_rows(rows).chunk("PLTE", plte4).iend().bytes,
       "The PNG image's palette is not valid."},
      {"PLTE empty", Builder().ihdr(2, 2, 8, 3).chunk("PLTE", {}).idat_rows(rows).iend().bytes,
       "The PNG image's palette is not valid."},
      {"PLTE of 4 bytes", Builder().ihdr(2, 2, 8, 3).chunk("PLTE", {1, 2, 3, 4}).idat_rows(rows).iend().bytes,
       "The PNG image's palette is not valid."},
      {"PLTE of 257 entries", Builder().ihdr(2, 2, 8, 3).chunk("PLTE", plte257).idat_rows(rows).iend().bytes,
       "The PNG image's palette is not valid."},
      {"IDAT, tEXt, IDAT",
       Builder().ihdr(2, 2, 8, 0).chunk("IDAT", Bytes(short_stream.begin(), short_stream.begin() + 5))
           .chunk("tEXt", {'a', 0, 'b'}).chunk("IDAT", Bytes(short_stream.begin() + 5, short_stream.end())).iend().bytes,
       "The PNG image's IDAT chunks are not consecutive."},
      {"IDAT, tEXt, IEND", Builder().ihdr(2, 2, 8, 0).idat_rows(rows).chunk("tEXt", {'a', 0, 'b'}).iend().bytes, nullptr},
      {"unknown critical chunk", Builder().ihdr(2, 2, 8, 0).chunk("QoRx", {1}).idat_rows(rows).iend().bytes,
       "The PNG image has an unknown critical chunk."},
      {"unknown ancillary chunk", Builder().ihdr(2, 2, 8, 0).chunk("qoRx", {1}).idat_rows(rows).iend().bytes, nullptr},
      {"no IDAT", Builder().ihdr(2, 2, 8, 0).iend().bytes, "The PNG image has no image data."},
      {"IDAT of 5 bytes", Builder().ihdr(2, 2, 8, 0).chunk("IDAT", {0x78, 1, 1, 0, 0}).iend().bytes,
       "The PNG image has no image data."},
      {"palette type without PLTE", Builder().ihdr(2, 2, 8, 3).idat_rows(rows).iend().bytes,
       "The PNG image has no palette."},
      {"compression method 9", Builder().ihdr(2, 2, 8, 0).chunk("IDAT", {0x79, 0x18, 1, 0, 0, 0xFF, 0xFF, 0, 0, 0, 1}).iend().bytes,
       "The PNG image's data stream has a bad header."},
      {"window over 32 KiB", Builder().ihdr(2, 2, 8, 0).chunk("IDAT", {0x88, 0x1C, 1, 0, 0, 0xFF, 0xFF, 0, 0, 0, 1}).iend().bytes,
       "The PNG image's data stream has a bad header."},
      {"preset dictionary", Builder().ihdr(2, 2, 8, 0).chunk("IDAT", {0x78, 0x20, 1, 0, 0, 0xFF, 0xFF, 0, 0, 0, 1}).iend().bytes,
       "The PNG image's data stream has a bad header."},
      {"header check", Builder().ihdr(2, 2, 8, 0).chunk("IDAT", {0x78, 0x02, 1, 0, 0, 0xFF, 0xFF, 0, 0, 0, 1}).iend().bytes,
       "The PNG image's data stream has a bad header."},
      {"3 bytes after the stream", Builder().ihdr(2, 2, 8, 0).chunk("IDAT", short_stream).iend().bytes,
       "The PNG image's data do not inflate to its rows."},
      {"wrong Adler-32", Builder().ihdr(2, 2, 8, 0).chunk("IDAT", bad_adler).iend().bytes,
       "The PNG image's data do not inflate to its rows."},
      {"one row short", Builder().ihdr(2, 2, 8, 0).chunk("IDAT", fewer_rows).iend().bytes,
       "The PNG image's data do not inflate to its rows."},
      {"filter type 5", Builder().ihdr(2, 2, 8, 0).idat_rows({0, 1, 2, 5, 3, 4}).iend().bytes,
       "The PNG image has an unknown row filter."},
      {"index 4 of 4 entries", Builder().ihdr(1, 1, 8, 3).chunk("PLTE", plte4).idat_rows({0, 4}).iend().bytes,
       "The PNG image uses a colour its palette does not have."},
      {"index 4 of 5 entries", Builder().ihdr(1, 1, 8, 3).chunk("PLTE", palette(5)).idat_rows({0, 4}).iend().bytes,
       nullptr},
      {"a full palette", Builder().ihdr(1, 1, 8, 3).chunk("PLTE", plte256).idat_rows({0, 255}).iend().bytes, nullptr},
      // Every filter of a pass is undone before its colours are looked up.
      {"bad index, then a bad filter in the same pass",
       Builder().ihdr(1, 2, 8, 3).chunk("PLTE", plte4).idat_rows({0, 9, 7, 0}).iend().bytes,
       "The PNG image has an unknown row filter."},
      // ...but a faulty pass decides before any later one, and a stream that does not
      // inflate outranks every row (2 x 1 interlaced: pass 1 holds (0,0), pass 6 holds (1,0)).
      {"bad index in pass 1, bad filter in pass 6",
       Builder().ihdr(2, 1, 8, 3, 1).chunk("PLTE", plte4).idat_rows({0, 9, 7, 0}).iend().bytes,
       "The PNG image uses a colour its palette does not have."},
      {"bad filter in pass 1, bad index in pass 6",
       Builder().ihdr(2, 1, 8, 3, 1).chunk("PLTE", plte4).idat_rows({7, 0, 0, 9}).iend().bytes,
       "The PNG image has an unknown row filter."},
      {"bad filter, then a wrong Adler-32", Builder().ihdr(2, 2, 8, 0).chunk("IDAT", bad_filter_bad_adler).iend().bytes,
       "The PNG image's data do not inflate to its rows."},
  };
  for (const Case& c : cases) {
    Decoded d = read(c.file);
    EXPECT_EQ(outcome(d), c.message ? c.message : "decoded") << c.what;
  }
  // The patched files above are copies, so good is still as built. That it decodes shows that
  // their refusals come from the patches and not from the base file.
  EXPECT_EQ(outcome(read(good)), "decoded");
}

TEST(PngReader, MessageIsCutAndNullInputIsRefused) {
  // The sides start at 3 so that the zero checked below can only come from png_read clearing the
  // image, even when it refuses before reading a byte.
  PngImage image{3, 3, nullptr};
  char msg[10];
  EXPECT_EQ(png_read(nullptr, 100, &image, msg, sizeof msg, kNoLimit), -1);
  // Ten bytes of room give nine characters and the terminator; "The file " is exactly nine with
  // its trailing space.
  EXPECT_STREQ(msg, "The file ");
  EXPECT_EQ(image.width, 0);
  // With a capacity of 0 there is no room even for a terminator, so the marker must survive. The
  // call after it gives a null buffer with a capacity of 100, where the pointer and not the
  // capacity has to stop the write.
  msg[0] = 'q';
  EXPECT_EQ(png_read(nullptr, 0, &image, msg, 0, kNoLimit), -1);
  EXPECT_EQ(msg[0], 'q');
  EXPECT_EQ(png_read(nullptr, 0, &image, nullptr, 100, kNoLimit), -1);
}

TEST(PngReader, SamplesTransparencyAndPlacement) {
  // Grey 16-bit with tRNS 0x0102: only that exact sample is transparent.
  Bytes g16 = Builder()
                  .ihdr(4, 1, 16, 0)
                  .chunk("tRNS", {0x01, 0x02})
                  .idat_rows({0, 0x01, 0x02, 0x01, 0xFF, 0x00, 0x00, 0x01, 0x02})
                  .iend()
                  .bytes;
  // The second sample, 0x01FF, shares its high byte with the key 0x0102 but stays opaque, so the
  // key is compared before samples are cut to 8 bits. Transparent pixels keep their colour:
  // 0x00010101, not 0.
  EXPECT_EQ(read(g16).pixels, (std::vector<uint32_t>{0x00010101u, 0xFF010101u, 0xFF000000u, 0x00010101u}));

  // RGB 8-bit with a transparent colour: all three samples must equal it.
  Bytes rgb = Builder()
                  .ihdr(2, 1, 8, 2)
                  .chunk("tRNS", {0, 10, 0, 20, 0, 30})
                  .idat_rows({0, 10, 20, 30, 10, 20, 31})
                  .iend()
                  .bytes;
  // tRNS gives each sample two bytes even at depth 8, so the key is (10, 20, 30). The second pixel
  // misses it by one in blue and keeps alpha 0xFF.
  EXPECT_EQ(read(rgb).pixels, (std::vector<uint32_t>{0x000A141Eu, 0xFF0A141Fu}));

  // RGB 16-bit: the key is three whole 16-bit samples; a colour that differs only in a low byte stays opaque.
  Bytes rgb16 = Builder()
                    .ihdr(4, 1, 16, 2)
                    .chunk("tRNS", {0x0A, 0x01, 0x14, 0x02, 0x1E, 0x03})
                    .idat_rows({0,    0x0A, 0x01, 0x14, 0x02, 0x1E, 0x03, 0x0A, 0x09, 0x14, 0x02, 0x1E, 0x03,
                                0x0A, 0x01, 0x14, 0x09, 0x1E, 0x03, 0x0A, 0x01, 0x14, 0x02, 0x1E, 0x09})
                    .iend()
                    .bytes;
  // All four pixels become 0A141E once cut to high bytes. A key compared after that cut would make
  // all of them transparent instead of just the first.
  EXPECT_EQ(read(rgb16).pixels, (std::vector<uint32_t>{0x000A141Eu, 0xFF0A141Eu, 0xFF0A141Eu, 0xFF0A141Eu}));

  // Grey 2-bit scaled by 85, with tRNS on the raw sample 2.
  Bytes g2 = Builder().ihdr(4, 1, 2, 0).chunk("tRNS", {0, 2}).idat_rows({0, 0x1B}).iend().bytes;
  // 0x1B is 00 01 10 11 in binary, so the samples are 0, 1, 2, 3 from the high bits down, and
  // times 85 they give 0x00, 0x55, 0xAA, 0xFF. The key is the unscaled 2, which clears the alpha
  // of the third pixel.
  EXPECT_EQ(read(g2).pixels, (std::vector<uint32_t>{0xFF000000u, 0xFF555555u, 0x00AAAAAAu, 0xFFFFFFFFu}));

  // Palette alpha from a tRNS shorter than the palette.
  Bytes pal = Builder()
                  .ihdr(3, 1, 4, 3)
                  .chunk("PLTE", palette(3))
                  .chunk("tRNS", {0x80})
                  .idat_rows({0, 0x01, 0x20})
                  .iend()
                  .bytes;
  // The nibbles of 0x01 0x20 are indices 0, 1, 2 and one of padding that must not become a pixel.
  // tRNS covers entry 0 only, with alpha 0x80; entries past its end are opaque.
  EXPECT_EQ(read(pal).pixels, (std::vector<uint32_t>{0x80002030u, 0xFF0A2030u, 0xFF142030u}));

  // Grey with alpha at 16 bits: the high bytes.
  Bytes ga16 = Builder().ihdr(1, 1, 16, 4).idat_rows({0, 0x12, 0x34, 0x56, 0x78}).iend().bytes;
  EXPECT_EQ(read(ga16).pixels, (std::vector<uint32_t>{0x56121212u}));

  // An interlaced 1 x 1 image has data in pass 1 only: one filter byte and one sample.
  Bytes i1 = Builder().ihdr(1, 1, 8, 0, 1).idat_rows({0, 0x42}).iend().bytes;
  Decoded d = read(i1);
  EXPECT_EQ(outcome(d), "decoded");
  EXPECT_EQ(d.pixels, (std::vector<uint32_t>{0xFF424242u}));

  // An interlaced 3 x 3 image: passes 1, 4, 5, 6 and 7 hold rows, each placed on its grid.
  Bytes raw;
  // Passes 2 and 3 start at column 4 and row 4, outside a 3 x 3 image, so they contribute no bytes
  // at all, not even a filter byte. Pass 6 has two rows of one pixel, each with its own filter
  // byte.
  raw.insert(raw.end(), {0, 1});         // pass 1: (0,0)
  raw.insert(raw.end(), {0, 2});         // pass 4: (2,0)
  raw.insert(raw.end(), {0, 3, 4});      // pass 5: (0,2) (2,2)
  raw.insert(raw.end(), {0, 5, 0, 6});   // pass 6: (1,0) / (1,2)
  raw.insert(raw.end(), {0, 7, 8, 9});   // pass 7: row 1
  d = read(Builder().ihdr(3, 3, 8, 0, 1).idat_rows(raw).iend().bytes);
  ASSERT_EQ(outcome(d), "decoded");
  std::vector<uint32_t> grey;
  for (uint32_t v : d.pixels) grey.push_back(v & 0xFF);
  // Read as a grid this is 1 5 2 / 7 8 9 / 3 6 4, each sample at the coordinates noted beside its
  // pass. A pass placed with a wrong offset or step would move its numbers.
  EXPECT_EQ(grey, (std::vector<uint32_t>{1, 5, 2, 7, 8, 9, 3, 6, 4}));
}

TEST(PngReader, EveryRowFilterDecodes) {
  // RGBA 8-bit and RGB 16-bit rows, filtered with types 0-4 in turn, against the plain samples.
  const uint32_t w = 13, h = 10;
  // depth, colour type, filter unit and row bytes of a 13-pixel row
  for (auto [depth, colour, unit, n] : {std::tuple{8, 6, 4, 52}, {16, 2, 6, 78}, {2, 0, 1, 4}}) {
    // n is the packed row size: 13 * 4 = 52, 13 * 6 = 78, and 13 * 2 = 26 bits, which take 4 bytes
    // with 6 bits of padding. unit is the distance in bytes to the left neighbour, and is 1 for
    // pixels smaller than a byte.
    std::vector<Bytes> plain(h, Bytes(n));
    uint32_t s = 12345;
    for (auto& row : plain) {
      for (auto& b : row) {
        // A generator with a fixed seed, restarted for each format, gives the same rows on every
        // run. Its high byte is used because the low bits of such a generator repeat after short
        // cycles.
        s = s * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(s >> 24);
      }
    }
    Bytes raw;
    for (uint32_t y = 0; y < h; ++y) {
      // Ten rows use each of the five types twice. Prediction works from the unfiltered row above,
      // so plain[y - 1] is passed rather than the previous output; the first row has none, and the
      // empty vector stands for zeros.
      Bytes f = png_fixture::filter_row(static_cast<uint8_t>(y % 5), plain[y], y ? plain[y - 1] : Bytes(), unit);
      raw.insert(raw.end(), f.begin(), f.end());
    }
    Bytes unfiltered;
    for (uint32_t y = 0; y < h; ++y) {
      // The same samples under filter type 0 serve as the reference. Both files go through the
      // same conversion to pixels, so a difference points at undoing the filters.
      unfiltered.push_back(0);
      unfiltered.insert(unfiltered.end(), plain[y].begin(), plain[y].end());
    }
    // By value: clang 14 cannot capture a structured binding.
    const auto ihdr = [&, depth = depth, colour = colour](Builder b) {
      // ihdr returns a reference to the parameter b, but the lambda's deduced return type is a
      // plain Builder, so the result is copied out before b goes away.
      return b.ihdr(w, h, static_cast<uint8_t>(depth), static_cast<uint8_t>(colour));
    };
    Decoded filtered = read(ihdr(Builder()).idat_rows(raw).iend().bytes);
    Decoded reference = read(ihdr(Builder()).idat_rows(unfiltered).iend().bytes);
    ASSERT_EQ(outcome(filtered), "decoded");
    EXPECT_EQ(filtered.pixels, reference.pixels) << "depth " << depth << " colour " << colour;
  }
}

// The raw rows of an RGBA image at 8 bits, pass by pass, each under a pseudo-random filter type.
Bytes filtered_rgba_rows(const std::vector<uint32_t>& pixels, uint32_t w, uint32_t h, bool interlaced, uint32_t seed) {
  // Columns are first x, first y, x step and y step of each Adam7 pass. For example {4, 0, 8, 8}
  // takes x = 4 and 12 from a 17-pixel row, on rows 0, 8, 16 and so on.
  static const uint32_t kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                         {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  static const uint32_t kWholePass[1][4] = {{0, 0, 1, 1}};
  const auto* passes = interlaced ? kPasses : kWholePass;
  Bytes raw;
  for (int p = 0; p < (interlaced ? 7 : 1); ++p) {
    // Starts empty for each pass, because a pass is filtered as an image of its own: its first row
    // is predicted from zeros, not from the last row of the pass before.
    Bytes above;
    for (uint32_t y = passes[p][1]; y < h; y += passes[p][3]) {
      Bytes row;
      for (uint32_t x = passes[p][0]; x < w; x += passes[p][2]) {
        const uint32_t v = pixels[size_t{y} * w + x];
        // Turns 0xAARRGGBB into the file's byte order R, G, B, A, the inverse of what the reader
        // does.
        row.insert(row.end(), {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v),
                               static_cast<uint8_t>(v >> 24)});
      }
      // A row is empty when the pass starts right of the image, as pass 2 (x = 4) does at width 1.
      // That holds for all rows of the pass, so it ends here, before a filter byte is written for
      // a row that does not exist.
      if (row.empty()) break;
      seed = seed * 1664525u + 1013904223u;
      const Bytes f = png_fixture::filter_row(static_cast<uint8_t>((seed >> 24) % 5), row, above, 4);
      raw.insert(raw.end(), f.begin(), f.end());
      // Keeps the unfiltered row, since the next row's prediction refers to raw samples.
      above = row;
    }
  }
  return raw;
}

TEST(PngReader, RowsAcrossInflateWindowsAndIdatPieces) {
  // Rows reach the reader in pieces: inflate's window flushes every few tens of KiB (rows of
  // 17,000 pixels are wider than it), and IDAT chunks may split the zlib header, the deflate
  // data and the Adler-32 anywhere. Every cut must give the pixels back exactly.
  struct Case {
    uint32_t w, h;
    bool interlaced;
    bool huffman;       // deflate_fixed's matches, else stored blocks
    uint32_t piece;     // IDAT body size; 0: one IDAT
  };
  // Sizes are chosen against the buffers: 17,000 RGBA pixels make a row of 68,001 bytes with its
  // filter byte, more than a 32 KiB window and more than one stored block of 65,535. With a piece
  // of 1, each byte of the stream, header and Adler-32 included, sits in an IDAT of its own.
  const Case cases[] = {
      {300, 200, false, true, 0},  {300, 200, false, false, 1}, {301, 97, true, true, 7},
      {17000, 3, false, true, 0},  {17000, 3, false, false, 65536}, {17000, 9, true, true, 4093},
      {1, 1, false, true, 1},      {5, 300, true, false, 3},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> pixels(size_t{c.w} * c.h);
    uint32_t s = c.w * 31 + c.h;
    for (size_t i = 0; i < pixels.size(); ++i) {
      // The first row is noise, which also keeps i - c.w from going below zero. After it about one
      // pixel in eight is new noise, when the top three bits of s are 0, and the rest copy the
      // pixel above. Where i is a multiple of 64 the copy has its lowest alpha bit flipped, which
      // breaks up the runs.
      s = s * 1103515245u + 12345u;
      // Runs and repeats, so the Huffman stream has long matches as well as literals.
      pixels[i] = (s >> 29) == 0 || i < c.w ? s : pixels[i - c.w] ^ (i % 64 == 0 ? 0x01000000u : 0u);
    }
    const Bytes raw = filtered_rgba_rows(pixels, c.w, c.h, c.interlaced, s);
    Bytes stream;
    if (c.huffman) {
      uint64_t n = 0;
      // The buffer comes from the host's allocator, so it is copied into stream and then given
      // back with host_free, not delete or free.
      uint8_t* z = deflate_fixed(raw.data(), raw.size(), &n);
      stream.assign(z, z + n);
      host_free(z);
    } else {
      stream = png_fixture::zlib_stored(raw);
    }
    Builder b;
    b.ihdr(c.w, c.h, 8, 6, c.interlaced ? 1 : 0);
    // Zero means one piece holding the whole stream. It has to be replaced here, because a step of
    // 0 would keep the loop below from advancing.
    const size_t piece = c.piece == 0 ? stream.size() : c.piece;
    for (size_t at = 0; at < stream.size(); at += piece) {
      b.chunk("IDAT", Bytes(stream.begin() + static_cast<long>(at),
                            stream.begin() + static_cast<long>(std::min(stream.size(), at + piece))));
    }
    const Decoded d = read(b.iend().bytes, kNoLimit);
    const std::string what = std::to_string(c.w) + " x " + std::to_string(c.h) + (c.interlaced ? " interlaced" : "") +
                             " piece " + std::to_string(c.piece);
    ASSERT_EQ(outcome(d), "decoded") << what;
    EXPECT_TRUE(d.pixels == pixels) << what;
  }
}

TEST(PngReader, PaethBreaksEveryKindOfTieTheSameWay) {
  // 2 x 2 grey images whose last pixel is predicted from left a, above b and above-left c; the
  // values include a = c - 10, b = c + 5 (a ties with c) and a = c + 5, b = c - 10 (b ties with c).
  const int values[] = {0, 10, 15, 20, 25, 30, 255};
  // All 343 combinations are tried. For a = 10, b = 25, c = 20 the estimate is p = a + b - c = 15,
  // at distance 5 from a, 10 from b and 5 from c, and the tie goes to a. For a = 25, b = 10, c =
  // 20, p is again 15, b and c tie at 5, and b wins.
  for (int a : values) {
    for (int b : values) {
      for (int c : values) {
        const Bytes above{static_cast<uint8_t>(c), static_cast<uint8_t>(b)};
        const Bytes row{static_cast<uint8_t>(a), 0x77};
        // The upper row goes in under filter type 0, so the values c and b reach the predictor
        // exactly as chosen.
        Bytes raw = png_fixture::filter_row(0, above, Bytes(), 1);
        const Bytes f = png_fixture::filter_row(4, row, above, 1);
        raw.insert(raw.end(), f.begin(), f.end());
        const Decoded d = read(Builder().ihdr(2, 2, 8, 0).idat_rows(raw).iend().bytes);
        ASSERT_EQ(outcome(d), "decoded");
        // 0x77 comes back only if the reader picks the same neighbour as filter_row. With a = 10,
        // b = 25, c = 20 the stored byte is 119 - 10 = 109, and choosing c instead would give 129.
        EXPECT_EQ(d.pixels[3], 0xFF777777u) << "a " << a << " b " << b << " c " << c;
      }
    }
  }
}

TEST(PngReader, CallerPixelLimitRefusesHugeDeclaredSizes) {
  const Bytes rows = grey_rows(3, 2);
  const Bytes three_by_two = Builder().ihdr(3, 2, 8, 0).idat_rows(rows).iend().bytes;
  // The limit is inclusive: 3 x 2 = 6 pixels pass under 6 and are refused under 5.
  EXPECT_EQ(outcome(read(three_by_two, 6)), "decoded");
  EXPECT_EQ(outcome(read(three_by_two, 5)), "The PNG image's size is not accepted.");

  // Declared sizes whose rows or pixels the file could never fill: refused before anything that
  // large is allocated (allocations fail here, which would end the process with code 4).
  const Bytes tiny_stream = {0x78, 0x01, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01};
  struct Case {
    const char* what;
    Bytes file;
    uint64_t limit;
    const char* message;
  };
  // The first case needs about 2^65 bytes of rows, more than 64 bits can count, so a product that
  // wraps could look small enough. The last one is close to the edge: 6 rows of 2,001 bytes are
  // 12,006, while deflate expands at most about 1032 to 1, so these 11 bytes could never give more
  // than 11,352.
  const Case cases[] = {
      {"2^31-1 square at 64 bits a pixel, no limit",
       Builder().ihdr(0x7FFFFFFF, 0x7FFFFFFF, 16, 6).chunk("IDAT", tiny_stream).iend().bytes, kNoLimit,
       "The PNG image's data do not inflate to its rows."},
      {"a million square, interlaced, no limit",
       Builder().ihdr(1000000, 1000000, 1, 0, 1).chunk("IDAT", tiny_stream).iend().bytes, kNoLimit,
       "The PNG image's data do not inflate to its rows."},
      {"2^31-1 square under a limit",
       Builder().ihdr(0x7FFFFFFF, 0x7FFFFFFF, 8, 6).chunk("IDAT", tiny_stream).iend().bytes, 1u << 26,
       "The PNG image's size is not accepted."},
      {"rows a little more than the stream can hold",
       Builder().ihdr(2000, 6, 8, 0).chunk("IDAT", tiny_stream).iend().bytes, kNoLimit,
       "The PNG image's data do not inflate to its rows."},
  };
  HostDouble host;
  host.fail_allocations = true;
  for (const Case& c : cases) {
    // With fail_allocations set, an attempted host allocation ends in HostExit. Catching it inside
    // the loop turns it into a failure that names the case and lets the remaining cases run.
    try {
      EXPECT_EQ(outcome(read(c.file, c.limit)), c.message) << c.what;
    } catch (const HostExit& e) {
      ADD_FAILURE() << c.what << ": allocation attempted, exit " << e.code;
    }
  }
}

TEST(PngIndexedReader, SideLimitAndForms) {
  const Bytes rows = grey_rows(2, 2);
  const Bytes big = grey_png(4096, 4096);
  // The caller asks for 10,000, but 4,096 is the most this reader takes, and this picture sits
  // exactly on that bound. Its 4096 * 4097 = 16,781,312 raw bytes span 257 stored blocks.
  Decoded d = read_indexed(big, 10000);
  EXPECT_EQ(outcome(d), "decoded");
  EXPECT_EQ(d.width, 4096);
  EXPECT_EQ(d.pixels[4096 * 3 + 2], 0x232323u);  // x 2 of row 3: 2 * 16 + 3

  struct Case {
    const char* what;
    Bytes file;
    int32_t side;
    const char* message;
  };
  const Case cases[] = {
      {"513 x 10 under 512", Builder().ihdr(513, 10, 8, 0).idat_rows(rows).iend().bytes, 512,
       "The PNG image's size is not accepted."},
      {"4097 x 1 under 10000 (capped at 4096)", Builder().ihdr(4097, 1, 8, 0).idat_rows(rows).iend().bytes, 10000,
       "The PNG image's size is not accepted."},
      {"a side of 0", grey_png(2, 2), 0, "The PNG image's size is not accepted."},
      {"a negative side", grey_png(2, 2), -5, "The PNG image's size is not accepted."},
      {"interlaced", Builder().ihdr(2, 2, 8, 0, 1).idat_rows(rows).iend().bytes, 512,
       "The PNG image is interlaced (not supported)."},
      {"filter method 1", Builder().ihdr(2, 2, 8, 0, 0, 0, 1).idat_rows(rows).iend().bytes, 512,
       "The PNG image uses an unknown compression or filter method."},
      {"grey at 16 bits", Builder().ihdr(2, 2, 16, 0).idat_rows(rows).iend().bytes, 512,
       "The PNG image's colour type or bit depth is not supported."},
      {"grey at 4 bits", Builder().ihdr(2, 2, 4, 0).idat_rows(rows).iend().bytes, 512,
       "The PNG image's colour type or bit depth is not supported."},
      {"damaged IHDR", [] {
         // Byte 20 is the top byte of the height, so 2 becomes 0x01000002. That is also far over
         // the side limit of 512, yet the CRC sentence is expected, which puts the CRC check
         // first.
         Bytes b = grey_png(2, 2);
         b[20] ^= 1;
         return b;
       }(), 512, "A PNG chunk's CRC is wrong (the file is damaged)."},
  };
  // Several files carry rows for 2 x 2 whatever their header says. Their expected sentences
  // concern the header, so it has to be judged before the data are inflated.
  for (const Case& c : cases) EXPECT_EQ(outcome(read_indexed(c.file, c.side)), c.message) << c.what;
}

TEST(PngIndexedReader, PixelsCarryNoAlpha) {
  // tRNS is passed over and alpha samples skipped: the top byte is always 0.
  Bytes pal = Builder()
                  .ihdr(2, 1, 1, 3)
                  .chunk("PLTE", palette(2))
                  .chunk("tRNS", {0x00, 0x00})
                  .idat_rows({0, 0x40})
                  .iend()
                  .bytes;
  // 0x40 holds the bits 0 and 1 for the two pixels. The tRNS gives both entries alpha 0, which
  // must change neither their colours nor the top byte.
  EXPECT_EQ(read_indexed(pal, 64).pixels, (std::vector<uint32_t>{0x002030u, 0x0A2030u}));
  Bytes rgba = Builder().ihdr(1, 1, 8, 6).idat_rows({0, 1, 2, 3, 4}).iend().bytes;
  EXPECT_EQ(read_indexed(rgba, 64).pixels, (std::vector<uint32_t>{0x010203u}));
  Bytes ga = Builder().ihdr(1, 1, 8, 4).idat_rows({0, 0x77, 0x10}).iend().bytes;
  EXPECT_EQ(read_indexed(ga, 64).pixels, (std::vector<uint32_t>{0x777777u}));
  Bytes grey_key = Builder().ihdr(1, 1, 8, 0).chunk("tRNS", {0, 0x77}).idat_rows({0, 0x77}).iend().bytes;
  // The sample equals the transparent key, and still the result is the plain grey.
  EXPECT_EQ(read_indexed(grey_key, 64).pixels, (std::vector<uint32_t>{0x777777u}));
}

TEST(PngReader, Adler32) {
  const std::string w = "Wikipedia";
  EXPECT_EQ(adler32(reinterpret_cast<const uint8_t*>(w.data()), w.size()), 0x11E60398u);
  // No bytes leave the sums at their starting values a = 1 and b = 0, which give 1. The null
  // pointer must not be read when the length is 0.
  EXPECT_EQ(adler32(nullptr, 0), 1u);
  Bytes big(100000);
  // Bytes between 249 and 255 make the sums grow almost as fast as they can. Without reduction b
  // would reach about 1.26 * 10^12 over 100,000 bytes, far past 32 bits, so an adler32 that puts
  // off its modulo for too long disagrees with the simple one, which reduces at each byte.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(255 - i % 7);
  EXPECT_EQ(adler32(big.data(), big.size()), png_fixture::adler32_simple(big));
}

TEST(PngReader, ParallelDecodesAgree) {
  std::vector<Bytes> files;
  // Without PngSuite the test still runs, on the encoded picture added below.
  if (std::filesystem::is_directory(suite_dir())) {
    for (const char* name : {"basi0g01.png", "basn2c16.png", "basi3p04.png", "basn6a08.png", "tbrn2c08.png",
                             "oi9n2c16.png", "f04n2c08.png", "s39i3p04.png"}) {
      files.push_back(load(suite_dir() / name));
    }
  }
  std::vector<uint32_t> picture(300 * 200);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint32_t>(i * 2654435761u);
  uint64_t size = 0;
  uint8_t* encoded = png_encode(picture.data(), 300, 200, true, &size);
  // The encoded bytes are copied into files before the host's buffer is released.
  files.emplace_back(encoded, encoded + size);
  host_free(encoded);

  std::vector<std::vector<uint32_t>> reference;
  // The references are decoded on this thread before any other starts, so they cannot be affected
  // by the concurrency under test.
  for (const Bytes& f : files) reference.push_back(read(f).pixels);
  // One counter per thread, each written only by its owner, so no lock is needed. They are read
  // after the joins.
  std::vector<int> mismatches(8, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop goes on changing it while the thread runs. files and
    // reference are shared by reference and only read.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round) {
        for (size_t i = 0; i < files.size(); ++i) {
          PngImage image;
          char msg[100];
          // Each decode has its own image and message buffer, so anything the threads share lies
          // inside the reader. A refusal counts as a mismatch and skips png_free, as there is no
          // picture to release.
          if (png_read(files[i].data(), files[i].size(), &image, msg, sizeof msg, 1u << 20) != 0) {
            ++mismatches[t];
            continue;
          }
          if (!std::equal(reference[i].begin(), reference[i].end(), image.pixels)) ++mismatches[t];
          png_free(&image);
        }
      }
    });
  }
  // Joining comes before the counters are checked, and before the vectors the threads refer to go
  // out of scope.
  for (auto& th : threads) th.join();
  for (int m : mismatches) EXPECT_EQ(m, 0);
}

}  // namespace
