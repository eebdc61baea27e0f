// Pictures on the machine and w16: the LZW decoder on real third-party data (GIFs made by netpbm
// and ImageMagick, their LZW sub-blocks rewrapped as QrPc resources, against giftopnm's pixels) and
// on streams built code by code; picture reading into ports with their palette blocks, the device
// bitmaps of odd widths, the probe events, the 16-colour path's palettes, and damaged resources.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "game/gr/gr_pictures.h"
#include "game/gr/gr_artwork.h"
#include "game/gr/gr_toolbox.h"
#include "present/birth/bs_store.h"
#include "gr_fixture.h"
#include "support/rsc_writer.h"
#include "support/test_files.h"

namespace {

using namespace gr_port;
using Bytes = std::vector<uint8_t>;

// GlobalAlloc's zero fill could pass for a written 0, so the output is marked with another value
// before decoding.
constexpr uint8_t kUntouched = 0xEE;
// The tests write these texts into the game's own message globals, so the text in the error list
// tells which allocation failed.
constexpr const char* kNoPalette = "!No palette for a picture";
constexpr const char* kNoPixels = "!No memory for a picture";
constexpr const char* kNoTable = "!No memory to decode";

// A fixture picture made by a third-party encoder, and giftopnm's pixels of it (P6, maxval 255).
Bytes fixture(const std::string& name) {
  return read_file_bytes(std::string(QOR_SOURCE_DIR) + "/tests/game/pictures/" + name);
}
// Four fields are skipped by counting the whitespace that ends each one, and the loop's last step
// moves past that single character. For "P6\n61 41\n255\n" the pixels start at byte 13. Pixel
// bytes that happen to be whitespace are not eaten, since the count is complete by then. The
// header must have no comment lines, as their words would count as fields.
Bytes ppm_rgb(const Bytes& ppm) {
  size_t at = 0;
  for (int fields = 0; fields < 4 && at < ppm.size(); ++at)  // "P6", width, height, maxval
    if (std::isspace(ppm[at]) && at > 0 && !std::isspace(ppm[at - 1])) ++fields;
  return Bytes(ppm.begin() + static_cast<std::ptrdiff_t>(at), ppm.end());
}

struct Decoded {
  uint32_t result;
  Bytes pixels;  // width x rows + 5, kUntouched where nothing was written
};

// There are two ways into the decoder: decode hands PicDecompress bare blocks and sees its result
// code, while give_picture and read take the whole path through a resource into a port. Both yield
// pixels in the form of oracle's, so one expected picture can check both.
class GrPicturesTest : public GrTest {
 protected:
  void SetUp() override {
    GrTest::SetUp();
    // The resource type's name is data of the game and must be in place, with its closing zero,
    // before a picture is looked up.
    vm_write_bytes(gg_addr(gg::g_szQrPcResType), "QrPc", 5);
    for (const auto& [g, text] : {std::pair{&gg::g_strPicNoPaletteMemory, kNoPalette},
                                 {&gg::g_szPictureLoadMemError, kNoPixels}, {&gg::g_szDecompressTableMemError, kNoTable}})
      vm_write_bytes(gg_addr(*g), text, static_cast<uint32_t>(std::string(text).size() + 1));
  }

  // PicDecompress over data in a block of exactly its bytes, into a block marked untouched.
  // data_at and out_at bytes of the blocks come before the data and the pixels.
  Decoded decode(const Bytes& data, uint8_t first_index, uint8_t code_size, uint16_t width, uint16_t rows,
                 uint32_t data_at = 0, uint32_t out_at = 0) {
    // The data ends exactly where its block ends, so the decoder has no spare input to run into.
    // data_at moves the data towards or across a 64 KiB boundary; vm_huge_add is used because such
    // an address has to carry into the next segment.
    const uint16_t in = GlobalAlloc(0x42, static_cast<uint32_t>(data.size()) + data_at);
    const FarPtr p = vm_huge_add(GlobalLock(in), data_at);
    for (size_t i = 0; i < data.size(); ++i) vm_write8(vm_huge_add(p, static_cast<uint32_t>(i)), data[i]);
    // Five bytes more than the pixels are allocated, marked and returned, so a write just past the
    // picture shows in the comparison.
    const uint32_t n = uint32_t{width} * rows + 5;
    const uint16_t out = GlobalAlloc(0x42, n + out_at);
    const FarPtr o = vm_huge_add(GlobalLock(out), out_at);
    for (uint32_t i = 0; i < n; ++i) vm_write8(vm_huge_add(o, i), kUntouched);
    Decoded d;
    // The result code is a byte, so the rest of the returned value is masked off.
    d.result = call_(PicDecompress, VM_FN(PicDecompress), Dword{p}, w(first_index), w(code_size), w(width), w(width),
                     w(rows), Dword{o}) & 0xFFu;
    for (uint32_t i = 0; i < n; ++i) d.pixels.push_back(static_cast<uint8_t>(vm_read8(vm_huge_add(o, i))));
    GlobalFree(in);
    GlobalFree(out);
    return d;
  }
  // The QrPc picture as the only resource.
  void give_picture(int16_t id, const Bytes& bytes) { reopen_resources({rsc_raw("QrPc", id, bytes)}); }
  uint32_t read(int16_t id, uint8_t first_index, FarPtr port) {
    return call_(GR_PicRead, VM_FN(GR_PicRead), w(id), w(first_index), Dword{port});
  }
  // The sizes are read as signed words, so a port with a zero or negative size gives an empty
  // list. Rows are joined without padding, the same order that oracle uses.
  static Bytes raw_pixels(FarPtr port) {
    Bytes out;
    const int16_t width = static_cast<int16_t>(port_word(port, kWidth));
    for (int32_t y = 0; y < static_cast<int16_t>(port_word(port, kHeight)); ++y)
      for (int32_t x = 0; x < width; ++x) out.push_back(raw_pixel(port, x, y));
    return out;
  }
  // Palette block entry k of the port: red, green, blue, flags.
  static std::vector<uint8_t> entry(FarPtr port, uint32_t k) {
    const uint16_t h = port_word(port, kPalette);
    const FarPtr p = vm_far_add(GlobalLock(h), 4 * k);
    std::vector<uint8_t> e;
    for (uint32_t i = 0; i < 4; ++i) e.push_back(static_cast<uint8_t>(vm_read8(vm_far_add(p, i))));
    GlobalUnlock(h);
    return e;
  }
  // The pixel values giftopnm's colours stand for: first index + 10 + the colour's number in the
  // picture's table, each colour used standing for one number only.
  static Bytes oracle(const Bytes& qrpc, const std::string& ppm_name, uint8_t first_index) {
    // Byte 5 holds the number of colours less one, so that 255 can stand for 256. The table
    // follows from byte 6, three bytes a colour.
    const uint32_t colours = qrpc[5] + 1u;
    std::map<uint32_t, uint32_t> number;
    std::map<uint32_t, uint32_t> count;
    for (uint32_t j = 0; j < colours; ++j) {
      const uint32_t rgb = qrpc[6 + 3 * j] << 16 | qrpc[7 + 3 * j] << 8 | qrpc[8 + 3 * j];
      // The first number of a colour is kept, and the count shows whether it occurs again. A
      // repeated colour does no harm unless the picture uses it: then the pixel could stand for
      // either number and the check below fails. A colour missing from the table has the count 0
      // and fails too.
      if (++count[rgb] == 1) number[rgb] = j;
    }
    const Bytes rgb = ppm_rgb(fixture(ppm_name));
    Bytes out;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
      const uint32_t c = rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2];
      EXPECT_EQ(count[c], 1u) << ppm_name << ": colour " << std::hex << c << " is not pinned to one number";
      // With first index 20, colour number 5 becomes pixel 35. The sum is cut to a byte, as pixels
      // are.
      out.push_back(static_cast<uint8_t>(first_index + 10 + number[c]));
    }
    return out;
  }
  static Bytes with_slack(Bytes pixels) {
    pixels.insert(pixels.end(), 5, kUntouched);
    return pixels;
  }
};

// ---- the decoder

TEST_F(GrPicturesTest, ThirdPartyGifsDecodeToGiftopnmsPixels) {
  struct Case {
    const char* gif;
    uint8_t first_index;
    uint8_t code_size;
    uint16_t width, height;
  };
  // noise256 (ppmtogif) fills the table to 4,096 at 12 bits and clears there; plasma (ImageMagick)
  // is 61 wide; checker2 (ImageMagick) has the code size 2.
  for (const Case& c : {Case{"noise256", 0, 8, 80, 80}, Case{"plasma", 20, 8, 61, 41}, Case{"checker2", 100, 2, 33, 17}}) {
    SCOPED_TRACE(c.gif);
    const Bytes qrpc = rsc_picture_bytes_from_gif(fixture(std::string(c.gif) + ".gif"));
    // This has to stop the test before the header bytes are read, since a missing file gives too
    // few of them.
    ASSERT_GT(qrpc.size(), 6u) << "the fixture is missing";
    ASSERT_EQ(qrpc[4], c.code_size);
    const Bytes want = oracle(qrpc, std::string(c.gif) + ".ppm", c.first_index);
    ASSERT_EQ(want.size(), size_t{c.width} * c.height);
    // The LZW data starts after the six header bytes and the colour table; with 256 colours that
    // is at byte 774.
    const size_t lzw = 6 + 3 * (qrpc[5] + 1u);
    const Decoded d = decode(Bytes(qrpc.begin() + static_cast<std::ptrdiff_t>(lzw), qrpc.end()), c.first_index,
                             c.code_size, c.width, c.height);
    EXPECT_EQ(d.result, kLzwEnd);
    EXPECT_EQ(d.pixels, with_slack(want));
    // Through the resource and the port.
    give_picture(300, qrpc);
    const FarPtr port = scratch(0xA000);
    // An address that is not the picture's port is made the current one, so that a read which left
    // its own port current would be noticed.
    gg_write32(gg::g_graf, 0, scratch(0xB000));
    EXPECT_EQ(read(300, c.first_index, port), 0u);
    EXPECT_EQ(gg_read32(gg::g_graf), scratch(0xB000)) << "the current port is the same after the call";
    EXPECT_EQ(port_word(port, kWidth), c.width);
    EXPECT_EQ(raw_pixels(port), want);
    // The next picture is read into the same port address, so this one's blocks and DC have to be
    // released first.
    call_(GR_PortClose, VM_FN(GR_PortClose), Dword{port});
  }
}

TEST_F(GrPicturesTest, StreamsBuiltCodeByCodeDecodeAndStopAsTheirCodesSay) {
  // Code size 2: roots 0-3 (pixels first index + 10 + root), clear 4, end 5, the table from 6.
  const uint8_t p = 10;  // first index 0
  // Twenty roots more after the codes, then the end code.
  const auto with_tail = [](std::vector<uint32_t> codes) {
    // Code 3 is a plain root and 257 the end code of code size 8. If decoding ran on past its
    // stop, these roots would leave pixels of 13 in the untouched part.
    codes.insert(codes.end(), 20, 3);
    codes.push_back(257);
    return codes;
  };
  struct Case {
    const char* what;
    uint8_t code_size;
    std::vector<uint32_t> codes;
    uint16_t width, rows;
    uint32_t result;
    Bytes pixels;  // then untouched
  };
  // In {4, 1, 2, 6, 5} the codes 1 and 2 define 6 as the string 1 2, so 6 writes both pixels
  // again. In {4, 1, 6, 5} code 6 is not yet complete when it is used: it is the previous string
  // and that string's first pixel, 1 1. Each kind of overrun has its own result, and a string that
  // does not fit writes none of its pixels: at width 3, the second 1 2 leaves the third pixel
  // untouched.
  const Case cases[] = {
      {"no clear code first; root 5 of code size 8 is 15", 8, {5, 1, 257}, 4, 1, kLzwEnd, {15, 11}},
      {"a code in the table", 2, {4, 1, 2, 6, 5}, 4, 1, kLzwEnd, {p + 1, p + 2, p + 1, p + 2}},
      {"the code being defined: the string and its first pixel", 2, {4, 1, 6, 5}, 4, 1, kLzwEnd,
       {p + 1, p + 1, p + 1}},
      {"after a clear code 6 is defined again", 2, {4, 1, 2, 4, 3, 6, 5}, 8, 1, kLzwEnd,
       {p + 1, p + 2, p + 3, p + 3, p + 3}},
      {"a code past the next free one", 2, {4, 1, 7, 5}, 4, 1, kLzwBadCode, {p + 1}},
      {"an overrun by the first string after a clear", 2, {4, 1, 2, 4, 6, 5}, 3, 1, kLzwOverrunAfterClear,
       {p + 1, p + 2}},
      {"an overrun by a string in the table", 2, {4, 1, 2, 6, 5}, 3, 1, kLzwOverrunKnown, {p + 1, p + 2}},
      {"an overrun by the code being defined", 2, {4, 1, 6, 5}, 2, 1, kLzwOverrunDefined, {p + 1}},
      {"rows follow each other directly", 2, {4, 1, 2, 3, 0, 5}, 2, 2, kLzwEnd, {p + 1, p + 2, p + 3, p}},
      {"no end code: the data's end (nine whole bytes)", 8, {256, 1, 2, 3, 4, 5, 6, 7}, 8, 1, kLzwBadCode,
       {11, 12, 13, 14, 15, 16, 17}},
      // Long streams, where the usual codes run many at a time: the end code and an overrun in
      // their midst stop them just the same.
      {"the end code with more data after it", 8, with_tail({256, 1, 2, 257}), 4, 1, kLzwEnd, {11, 12}},
      {"an overrun by one pixel with more data after it", 8, with_tail({256, 1, 2, 3, 4, 5, 6, 7, 258}), 8, 1,
       kLzwOverrunKnown, {11, 12, 13, 14, 15, 16, 17}},
  };
  for (const Case& c : cases) {
    const Decoded d = decode(rsc_lzw_sub_blocks(c.code_size, c.codes), 0, c.code_size, c.width, c.rows);
    EXPECT_EQ(d.result, c.result) << c.what;
    Bytes want = c.pixels;
    // Filling up with the marker to the full size plus five makes one comparison cover the decoded
    // pixels, those left alone after a stop, and the bytes past the picture.
    want.resize(size_t{c.width} * c.rows + 5, kUntouched);
    EXPECT_EQ(d.pixels, want) << c.what;
  }
}

// 320 x 240 is 76,800 pixels, more than one 64 KiB segment, so even the plain decode crosses a
// boundary in its output. The moved runs add a boundary in the data and place the output's
// elsewhere; results must not depend on where the boundaries fall.
TEST_F(GrPicturesTest, DataAndPixelsAcrossASegmentsEndDecodeAsInOneSegment) {
  RscPicture picture;
  picture.width = 320, picture.height = 240;
  for (uint32_t i = 0; i < 256; ++i) picture.rgb.insert(picture.rgb.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
  for (uint32_t y = 0; y < picture.height; ++y)
    for (uint32_t x = 0; x < picture.width; ++x) picture.pixels.push_back(static_cast<uint8_t>((x / 9 + y / 4) % 200));
  const Bytes stored = rsc_picture_bytes_packed(picture);
  const Bytes lzw(stored.begin() + 6 + 3 * (stored[5] + 1u), stored.end());
  const Decoded plain = decode(lzw, 3, 8, 320, 240);
  ASSERT_EQ(plain.result, kLzwEnd);
  EXPECT_EQ(plain.pixels[0], 13 + picture.pixels[0]);
  // The data's middle and a string of pixels at the segment's last bytes, each split by the boundary.
  const auto half = static_cast<uint32_t>(lzw.size() / 2);
  // With offset 0 the boundary falls in row 204, at column 256. The other offset is 40,893, which
  // puts the first three pixels of row 77 at the segment's end. Equal pixels run nine wide, so a
  // string can be cut there.
  for (const uint32_t out_at : {0u, 0x10000u - 77u * 320u - 3u}) {
    // Starting the data at 0x10000 - half puts its byte number half at the first byte of the
    // second segment.
    const Decoded split = decode(lzw, 3, 8, 320, 240, 0x10000u - half, out_at);
    EXPECT_EQ(split.result, plain.result) << out_at;
    EXPECT_EQ(split.pixels, plain.pixels) << out_at;
  }
}

TEST_F(GrPicturesTest, TheTableHoldsAtTwelveBitsAndStopsWhenFull) {
  // After a clear, 3,839 roots add entries 258 to 4,095: the width grows to 12 and stays.
  std::vector<uint32_t> codes = {256};
  // The first root after a clear defines nothing, so 3,839 roots make 3,838 entries, which is just
  // the range 258 to 4,095. One fewer would leave room in the table and the second case would not
  // stop.
  for (uint32_t i = 0; i < 3839; ++i) codes.push_back(i % 256);
  Bytes want;
  for (uint32_t i = 0; i < 3839; ++i) want.push_back(static_cast<uint8_t>(10 + i % 256));
  struct Case {
    const char* what;
    std::vector<uint32_t> tail;
    uint32_t result;
    Bytes more;
  };
  // After the clear, 7 and 9 define 258 anew as 7 9, so the tail writes 17 19 17 19. Without a
  // clear, the next root finds the table full and ends decoding with kLzwBadCode, its own pixel
  // not written.
  const Case cases[] = {
      {"a clear code at 4,096 and a string", {256, 7, 9, 258, 257}, kLzwEnd, {17, 19, 17, 19}},
      {"one more root with no clear code", {7, 257}, kLzwBadCode, {}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> all = codes;
    all.insert(all.end(), c.tail.begin(), c.tail.end());
    // The width of 4,000 leaves 161 pixels of room after the roots, so neither case can end
    // through an overrun.
    const Decoded d = decode(rsc_lzw_sub_blocks(8, all), 0, 8, 4000, 1);
    EXPECT_EQ(d.result, c.result) << c.what;
    Bytes expected = want;
    expected.insert(expected.end(), c.more.begin(), c.more.end());
    expected.resize(4005, kUntouched);
    EXPECT_EQ(d.pixels, expected) << c.what << ": what was decoded stays";
  }
}

TEST_F(GrPicturesTest, ACutResourceStopsAtItsEndKeepingWhatWasDecoded) {
  const Bytes qrpc = rsc_picture_bytes_from_gif(fixture("plasma.gif"));
  ASSERT_GT(qrpc.size(), 1000u);
  const Bytes want = oracle(qrpc, "plasma.ppm", 0);
  give_picture(301, Bytes(qrpc.begin(), qrpc.begin() + static_cast<std::ptrdiff_t>(qrpc.size() / 2)));
  const FarPtr port = scratch(0xA000);
  // A cut picture is still a successful read with the answer 0; the damage shows in the pixels
  // alone.
  EXPECT_EQ(read(301, 0, port), 0u);
  const Bytes got = raw_pixels(port);
  ASSERT_EQ(got.size(), want.size());
  // The length of the matching start is measured rather than fixed, since it depends on how the
  // encoder split the pixels into strings. It must be neither tiny nor the whole picture, and what
  // follows it must be zero.
  size_t same = 0;
  while (same < got.size() && got[same] == want[same]) ++same;
  EXPECT_GT(same, 100u) << "the first rows decode";
  EXPECT_LT(same, want.size());
  EXPECT_EQ(Bytes(got.begin() + static_cast<std::ptrdiff_t>(same), got.end()), Bytes(got.size() - same, 0))
      << "past the last whole string the block keeps its zero fill: nothing is read past the resource";
}

// ---- reading

TEST_F(GrPicturesTest, PalettesKeepTheColoursThatFitAndFindTheDataAfterTheWholeTable) {
  RscPicture picture{5, 3, {}, {}};
  // Colour j is {j, 2j, 3j}, so a palette entry shows which colour number landed in it.
  for (uint32_t j = 0; j < 40; ++j) picture.rgb.insert(picture.rgb.end(), {uint8_t(j), uint8_t(j * 2), uint8_t(j * 3)});
  // The pixels use colours 35, 36 and 39 on both sides of the cut at first index 200, where 36
  // colours are kept. Pixels keep their numbers even if the colour is dropped: 39 becomes 249.
  picture.pixels = {0, 1, 2, 3, 4, 35, 36, 39, 0, 0, 1, 1, 1, 1, 1};
  give_picture(302, rsc_picture_bytes(picture));
  struct Case {
    uint8_t first_index;
    uint32_t kept;
  };
  // The block has 236 game entries, so the number kept is the smaller of 40 and 236 less the first
  // index: 196 still holds 40 and 197 loses one. The pixel data is found after all 40 stored
  // colours, not after those kept.
  for (const Case c : {Case{200, 36}, Case{0, 40}, Case{196, 40}, Case{197, 39}}) {
    SCOPED_TRACE(c.first_index);
    const FarPtr count = scratch(0xC010);
    const auto h = static_cast<uint16_t>(call_(LoadGifPicture, VM_FN(LoadGifPicture), w(302), Dword{scratch(0xC000)},
                                               w(c.first_index), Dword{count}, Dword{scratch(0xC100)}));
    EXPECT_EQ(vm_read16(count), c.kept) << "the caller's count";
    GlobalFree(h);
    const FarPtr port = scratch(0xA000);
    for (int pass = 0; pass < 2; ++pass) {  // every read starts from the stored form
      ASSERT_EQ(read(302, c.first_index, port), 0u);
      Bytes want;
      for (uint8_t v : picture.pixels) want.push_back(static_cast<uint8_t>(c.first_index + 10 + v));
      EXPECT_EQ(raw_pixels(port), want) << "pass " << pass;
      for (uint32_t k = 0; k < 236; ++k) {
        // Entries of the game's 236 that get no colour are black but still have the flag 1; the
        // twenty after them are zero throughout.
        const bool kept = k >= c.first_index && k < c.first_index + c.kept;
        const uint32_t j = k - c.first_index;
        EXPECT_EQ(entry(port, k), (kept ? std::vector<uint8_t>{uint8_t(j), uint8_t(j * 2), uint8_t(j * 3), 1}
                                        : std::vector<uint8_t>{0, 0, 0, 1}))
            << "entry " << k;
      }
      for (uint32_t k = 236; k < 256; ++k) EXPECT_EQ(entry(port, k), (std::vector<uint8_t>{0, 0, 0, 0})) << k;
      EXPECT_EQ(port_word(port, kColorTable), port_word(port, kPalette)) << "the colour table names the live block";
      EXPECT_EQ(GlobalSize(port_word(port, kPalette)), 1024u);
      call_(GR_PortClose, VM_FN(GR_PortClose), Dword{port});
    }
  }
  EXPECT_EQ(resources_held(), 0u) << "the resource is released after each read";
  // Without a palette the flags are 0; LoadGifPicture's own answers.
  gg_write16(gg::g_noPaletteDevice, 0, 1);
  // The rectangle starts with values that are wrong for the picture, so {0, 0, 5, 3} must have
  // been written by the call.
  const FarPtr box = rect_at(0xC000, 9, 9, 9, 9);
  const FarPtr count = scratch(0xC010);
  const FarPtr palette = scratch(0xC100);
  const auto h = static_cast<uint16_t>(call_(LoadGifPicture, VM_FN(LoadGifPicture), w(302), Dword{box}, w(200),
                                             Dword{count}, Dword{palette}));
  // The flag is put back before the ASSERT below, which would leave the test at once and keep it
  // set.
  gg_write16(gg::g_noPaletteDevice, 0, 0);
  ASSERT_NE(h, 0u);
  // The pixel block has room for 5 x 3 pixels and five bytes more, the same spare that decode
  // gives PicDecompress.
  EXPECT_GE(GlobalSize(h), 5u * 3u + 5u);
  EXPECT_EQ(rect(box), (std::vector<int16_t>{0, 0, 5, 3}));
  EXPECT_EQ(vm_read16(count), 36u);
  EXPECT_EQ(vm_read8(vm_far_add(palette, 4 * 200 + 3)), 0u);
  GlobalFree(h);
}

TEST_F(GrPicturesTest, AMissingOrDamagedPictureOpensAnEmptyPort) {
  RscPicture good{2, 2, {255, 0, 0}, {0, 0, 0, 0}};
  // A sound picture is taken and its four size bytes overwritten, so nothing but the size is wrong
  // with it.
  Bytes huge = rsc_picture_bytes(good);
  huge[0] = huge[1] = huge[2] = huge[3] = 0xFF;  // 65,535 x 65,535: no block that large
  struct Case {
    const char* what;
    int16_t id;
    Bytes bytes;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"no such picture", 999, {}, {}},
      {"shorter than its header", 303, {0, 2, 0, 2, 8}, {}},
      {"too large for memory", 303, huge, {kNoPixels}},
  };
  for (const Case& c : cases) {
    // Empty bytes stand for the case of a wrong number: a good picture is stored as 303 while 999
    // is asked for.
    give_picture(303, c.bytes.empty() ? rsc_picture_bytes(good) : c.bytes);
    errors_.clear();
    const FarPtr port = scratch(0xA000);
    // The answer is 0 here as well, so a caller learns of the missing picture from the port's
    // empty pixel handle and bounds, not from the result. The port has a DC and must be closed
    // like one that holds a picture.
    EXPECT_EQ(read(c.id, 0, port), 0u) << c.what;
    EXPECT_EQ(port_word(port, kPixels), 0u) << c.what;
    EXPECT_EQ(rect(vm_far_add(port, kBounds)), (std::vector<int16_t>{0, 0, 0, 0})) << c.what;
    EXPECT_NE(port_word(port, kDc), 0u) << c.what << ": the port is open";
    EXPECT_EQ(error_texts(), c.errors) << c.what;
    // An empty list has no first error to look at. Of these cases, the one short of memory shows a
    // message.
    if (!c.errors.empty()) {
      EXPECT_EQ(errors_[0].value, 303u) << "the message names the picture";
    }
    call_(GR_PortClose, VM_FN(GR_PortClose), Dword{port});
  }
}

TEST_F(GrPicturesTest, ColoursPastTheResourcesEndReadAsBlack) {
  // 256 colours claimed, two given, no data.
  give_picture(304, {0, 1, 0, 1, 8, 255, 10, 20, 30, 40, 50});
  const FarPtr port = scratch(0xA000);
  EXPECT_EQ(read(304, 0, port), 0u);
  EXPECT_EQ(entry(port, 0), (std::vector<uint8_t>{10, 20, 30, 1}));
  // The resource ends after the second colour's green, so the missing blue reads as 0 and the
  // colours after it are black.
  EXPECT_EQ(entry(port, 1), (std::vector<uint8_t>{40, 50, 0, 1})) << "the second colour is cut";
  EXPECT_EQ(entry(port, 2), (std::vector<uint8_t>{0, 0, 0, 1}));
  EXPECT_EQ(raw_pixels(port), Bytes{0}) << "no data: the pixel keeps its zero fill";
}

TEST_F(GrPicturesTest, OddWidthsGetEvenBitmapsWithTheirRowsKept) {
  // Static colours, so a bitmap made through a packed DIB shows their own screen indices too.
  RscPicture picture{5, 3, {255, 0, 0, 0, 0, 255, 255, 255, 0}, {0, 1, 2, 0, 1, 1, 2, 0, 1, 2, 2, 0, 1, 2, 0}};
  give_picture(305, rsc_picture_bytes(picture));
  // These are the screen indices of the picture's three colours in order. The pixel values 40 to
  // 42 do not reach the bitmap on a device without a palette; the colours are matched to the
  // screen's instead.
  const uint8_t screen[3] = {249, 252, 251};  // red, blue, yellow
  struct Case {
    uint16_t no_palette;
    int32_t bitmap_width;
  };
  // With a palette the row of 5 is rounded up to an even 6. Without one the bitmap comes from a
  // packed DIB, whose rows fill up to a multiple of four bytes, so it is 8 wide.
  for (const Case c : {Case{0, 6}, Case{1, 8}}) {
    SCOPED_TRACE(c.no_palette);
    gg_write16(gg::g_noPaletteDevice, 0, c.no_palette);
    const FarPtr port = scratch(0xA000);
    ASSERT_EQ(read(305, 30, port), 0u);
    call_(GR_PortDataToBitmap, VM_FN(GR_PortDataToBitmap), Dword{port}, w(0));
    const W16GdiObject* b = w16_gdi_object(port_word(port, kBitmap));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->bitmap.width, c.bitmap_width);
    EXPECT_EQ(b->bitmap.selected_into, port_word(port, kDc));
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 5; ++x) {
        const uint8_t v = picture.pixels[static_cast<size_t>(y * 5 + x)];
        // First index 30 and the fixed 10 make colour v the pixel 40 + v. The padding columns are
        // not checked, as they are no part of the picture.
        EXPECT_EQ(bitmap_pixel(port, x, y), c.no_palette ? screen[v] : 40 + v) << x << ", " << y;
      }
    EXPECT_EQ(port_word(port, kRowWidth), 5u) << "the pixels keep their odd rows";
    // Pixel (0, 1) is the sixth stored one, colour 1. Had the rows been widened in place, another
    // pixel would be found here.
    EXPECT_EQ(raw_pixel(port, 0, 1), 41u);
    // The rectangle keeps the picture's own width of 5, so painting by it leaves the bitmap's
    // padding out.
    EXPECT_EQ(rect(vm_far_add(port, 32)), (std::vector<int16_t>{0, 0, 5, 3}));
    call_(GR_PortClose, VM_FN(GR_PortClose), Dword{port});
  }
  gg_write16(gg::g_noPaletteDevice, 0, 0);
}

TEST_F(GrPicturesTest, LoadingToTheBitmapFreesNothingAndFreeingKeepsOnlyTheBitmap) {
  RscPicture picture{4, 2, {255, 0, 0, 0, 0, 255}, {0, 1, 0, 1, 1, 0, 1, 0}};
  give_picture(306, rsc_picture_bytes(picture));
  const FarPtr port = scratch(0xA000);
  EXPECT_EQ(call_(LoadPictureToPortBitmap, VM_FN(LoadPictureToPortBitmap), w(306), w(0), Dword{port}), 0u);
  // The trace shows the nesting: the port is opened inside the read, and the bitmap is made after
  // the read has returned.
  EXPECT_EQ(call_.trace(), (std::vector<std::string>{"LoadPictureToPortBitmap>", "GR_PicRead>", "GR_PortOpen>",
                                                     "GR_PortOpen<", "GR_PicRead<", "GR_PortDataToBitmap>",
                                                     "GR_PortDataToBitmap<", "LoadPictureToPortBitmap<"}));
  // The handle is kept because the port forgets it in the next step, and the block's release is
  // then checked through it.
  const uint16_t pixels = port_word(port, kPixels);
  ASSERT_NE(pixels, 0u);
  EXPECT_EQ(bitmap_pixel(port, 1, 0), 11u);
  const uint16_t first_bitmap = port_word(port, kBitmap);
  // The last argument 1 frees the pixels once the bitmap is made; 0 keeps them. This second bitmap
  // needs the pixel block that the first conversion left, so after this call the port has nothing
  // to make a third from.
  call_(GR_PortDataToBitmap, VM_FN(GR_PortDataToBitmap), Dword{port}, w(1));
  EXPECT_EQ(port_word(port, kPixels), 0u);
  EXPECT_EQ(GlobalSize(pixels), 0u) << "the pixel block is freed";
  EXPECT_NE(port_word(port, kBitmap), first_bitmap);
  EXPECT_EQ(w16_gdi_object(first_bitmap), nullptr) << "the bitmap it replaced is deleted";
  EXPECT_EQ(bitmap_pixel(port, 1, 0), 11u);
  call_(GR_PortClose, VM_FN(GR_PortClose), Dword{port});
}

TEST_F(GrPicturesTest, SixteenColourPalettesAndTheConversionsCancel) {
  // 24 x 400: as tall as picture 200's sheet, whose last row the dithering rewrites.
  RscPicture picture{24, 400, {1, 2, 3}, Bytes(24 * 400, 0)};
  // Each source of a palette entry gets its own recognisable value, the sixteen colours also one
  // each, so a wrong entry tells where it came from.
  for (uint32_t k = 0; k < 16; ++k) gg_write32(gg::g_standard16Colors, k, 0x01000000u + k * 0x010101u);
  gg_write32(gg::g_picFillColor, 0, 0x00ABCDEF);
  gg_write32(gg::g_picKeyColor16, 0, 0x00112233);
  gg_write32(gg::g_pic200Color17, 0, 0x00445566);
  gg_write32(gg::g_pic200Color18, 0, 0x00778899);
  gg_write16(gg::g_is16ColorDisplay, 0, 1);
  // Flags are compared along with the colour here: the sixteen standard colours have 1 in the top
  // byte, the extra colours and the fill 0.
  auto word = [](const std::vector<uint8_t>& e) { return uint32_t(e[0] | e[1] << 8 | e[2] << 16 | e[3] << 24); };
  struct Case {
    int16_t id;
    bool converted;
    uint32_t defined;
  };
  // Picture 200 has the sixteen colours, the key colour and two of its own, 19 in all; 201 stops
  // at the key colour with 17. Picture 137 is left as it is even on a 16-colour display, with its
  // own palette and no file in the cache.
  for (const Case c : {Case{200, true, 19}, Case{201, true, 17}, Case{137, false, 0}}) {
    SCOPED_TRACE(c.id);
    give_picture(c.id, rsc_picture_bytes(picture));
    const FarPtr port = scratch(0xA000);
    ASSERT_EQ(read(c.id, 0, port), 0u);
    EXPECT_EQ(files_.has(cache_name(c.id)), c.converted) << "converted pictures are stored";
    if (c.converted) {
      for (uint32_t k = 0; k < 16; ++k) EXPECT_EQ(word(entry(port, k)), 0x01000000u + k * 0x010101u) << k;
      EXPECT_EQ(word(entry(port, 16)), 0x00112233u);
      if (c.defined == 19) {
        EXPECT_EQ(word(entry(port, 17)), 0x00445566u);
        EXPECT_EQ(word(entry(port, 18)), 0x00778899u);
      }
      for (uint32_t k = c.defined; k < 256; ++k) EXPECT_EQ(word(entry(port, k)), 0x00ABCDEFu) << k;
    } else {
      EXPECT_EQ(entry(port, 0), (std::vector<uint8_t>{1, 2, 3, 1})) << "its own colours";
    }
    call_(GR_PortClose, VM_FN(GR_PortClose), Dword{port});
  }
  // A picture from the cache: its block and header size, the 16-colour palette, no resource read.
  Bytes stored = {7, 0, 3, 0, 27, 0, 0, 0, 0x80 + 26};
  stored.resize(stored.size() + 26, 9);
  // This replaces the file that the loop stored for picture 200. The resources hold picture 137
  // alone by now, so the read can succeed only from the cache.
  files_.put(cache_name(200), stored);
  const FarPtr from_cache = scratch(0xA000);
  ASSERT_EQ(read(200, 0, from_cache), 0u);
  const uint16_t cached = port_word(from_cache, kPixels);
  ASSERT_NE(cached, 0u);
  EXPECT_EQ(vm_read8(GlobalLock(cached)), 9u);
  GlobalUnlock(cached);
  EXPECT_EQ(rect(vm_far_add(from_cache, kBounds)), (std::vector<int16_t>{0, 0, 7, 3}));
  EXPECT_EQ(word(entry(from_cache, 18)), 0x00778899u);
  EXPECT_EQ(word(entry(from_cache, 19)), 0x00ABCDEFu);
  EXPECT_EQ(files_.contents(cache_name(200)), stored) << "nothing to write back";
  call_(GR_PortClose, VM_FN(GR_PortClose), Dword{from_cache});
  EXPECT_EQ(GlobalSize(cached), 0u) << "the port owned the cached block";

  // A cancelled conversion (the flag the dithering leaves at 1): 1, the port not opened, nothing
  // left allocated, nothing offered to the cache; LoadPictureToPortBitmap makes no bitmap of it.
  give_picture(202, rsc_picture_bytes(picture));
  gg_write16(gg::g_artConversionCancelled, 0, 1);
  // A port used before: closed, its sizes still there.
  const FarPtr port = open_port(0xA000, 5, 3);
  call_(GR_PortClose, VM_FN(GR_PortClose), Dword{port});
  // The count is taken after the close, so the old port's blocks do not blur the comparison.
  const uint32_t blocks = live_blocks();
  // A cancelled picture gives 0 from this call but 1 from GR_PicRead itself, as the check further
  // down shows.
  EXPECT_EQ(call_(LoadPictureToPortBitmap, VM_FN(LoadPictureToPortBitmap), w(202), w(0), Dword{port}), 0u);
  EXPECT_EQ(port_word(port, kDc), 0u);
  EXPECT_EQ(port_word(port, kBitmap), 0u);
  EXPECT_EQ(live_blocks(), blocks);
  EXPECT_FALSE(files_.has(cache_name(202)));
  EXPECT_EQ(read(202, 0, port), 1u);
  // Both flags are globals of the game and are set back to 0 at the end.
  gg_write16(gg::g_is16ColorDisplay, 0, 0);
  gg_write16(gg::g_artConversionCancelled, 0, 0);
}

// The Birth store's own decoder gives the game's pixels on every picture under 64 KiB.
TEST_F(GrPicturesTest, BirthStoreDecoderMatchesPicDecompressUnder64KiB) {
  std::vector<std::pair<Bytes, uint8_t>> pictures;
  for (const char* gif : {"noise256", "plasma", "checker2"})
    pictures.push_back({rsc_picture_bytes_from_gif(fixture(std::string(gif) + ".gif")), 20});
  // The picture is cut to 120 rows and its pixels to the same number, since size and pixel count
  // have to agree when it is packed. It is then stored in two ways with two first indices, 72 and
  // 0, to vary both the code stream and the pixel shift.
  RscPicture birth = rsc_birth_picture(3);
  birth.height = 120;
  birth.pixels.resize(size_t{birth.width} * birth.height);
  pictures.push_back({rsc_picture_bytes_packed(birth), 72});
  pictures.push_back({rsc_picture_bytes(birth), 0});
  for (const auto& [qrpc, base] : pictures) {
    ASSERT_GT(qrpc.size(), 6u) << "the fixture is missing";
    // The sizes in a QrPc picture have their high byte first.
    const uint16_t width = static_cast<uint16_t>(qrpc[0] << 8 | qrpc[1]), rows = static_cast<uint16_t>(qrpc[2] << 8 | qrpc[3]);
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(rows));
    const size_t lzw = 6 + 3 * (qrpc[5] + 1u);
    const Decoded d = decode(Bytes(qrpc.begin() + static_cast<std::ptrdiff_t>(lzw), qrpc.end()), base, qrpc[4], width, rows);
    ASSERT_EQ(d.result, kLzwEnd);
    BirthPicture p;
    // bs_decode_picture is given the whole resource and finds the data itself, while decode above
    // gets the data from its first LZW byte. The first index must be the same for both, or the
    // pixels differ by a constant.
    ASSERT_EQ(bs_decode_picture(qrpc.data(), static_cast<uint32_t>(qrpc.size()), base, &p), 0);
    const size_t n = size_t{width} * rows;
    // The comparison covers the picture's pixels; decode's five spare bytes are left out. The
    // store's picture is freed after it, because the pixels are read from there.
    EXPECT_EQ(Bytes(p.pixels, p.pixels + n), Bytes(d.pixels.begin(), d.pixels.begin() + static_cast<std::ptrdiff_t>(n)));
    bs_free_picture(&p);
  }
}

}  // namespace
