// DOS pictures: the chunk walker, the LZW layer (hand-packed codes and the test encoder at every
// code width) and the 90h run-length layer, with the quirks the edition's files rely on.
#include <gtest/gtest.h>

#include <string>

#include "formats/dos/dosfmt_picture.h"
#include "formats/dos/dosfmt_reason.h"
#include "host/host_bytes.h"
#include "support/dos_edition.h"

namespace {

// Codes of 9 bits, least significant bit first.
Bytes pack9(std::initializer_list<uint32_t> codes) {
  Bytes out;
  uint32_t acc = 0, held = 0;
  for (uint32_t c : codes) {
    acc |= c << held;
    held += 9;
    while (held >= 8) {
      out.push_back(static_cast<uint8_t>(acc));
      acc >>= 8;
      held -= 8;
    }
  }
  if (held) out.push_back(static_cast<uint8_t>(acc));
  return out;
}

struct PicDecoded {
  int32_t code;
  DosPicture pic;
  std::string pixels;
};
PicDecoded decode_pic(const Bytes& file) {
  PicDecoded d;
  Bytes buffer(kDosPictureBufferSize, 0xEE);
  d.code = dos_pic_decode(file.data(), file.size(), &d.pic, buffer.data());
  if (d.code == 0 && d.pic.pixels) d.pixels.assign(buffer.begin(), buffer.begin() + d.pic.width * d.pic.height);
  return d;
}

// A one-row picture over the given LZW stream.
Bytes row_picture(uint16_t width, const Bytes& stream, uint8_t largest = 11) {
  PicSpec spec;
  spec.width = width;
  spec.height = 1;
  spec.largest_width = largest;
  spec.raw_stream = stream;
  return dos_pic_build(spec);
}

TEST(DosPicture, PaletteFileDecodesToAPaletteAlone) {
  const Bytes pal = dos_pal_build(3);
  ASSERT_EQ(pal.size(), 782u);
  PicDecoded d = decode_pic(pal);
  ASSERT_EQ(d.code, 0);
  EXPECT_EQ(d.pic.has_palette, 1);
  EXPECT_EQ(d.pic.palette_first, 0);
  EXPECT_EQ(d.pic.palette_last, 255);
  EXPECT_EQ(d.pic.width, 0);
  EXPECT_EQ(d.pic.height, 0);
  EXPECT_EQ(d.pic.pixels, nullptr);
  EXPECT_EQ(d.pic.palette[767], (767 * 5 + 3) % 64);
  uint8_t palette[768] = {};
  dos_pic_apply_palette(&d.pic, palette);
  EXPECT_EQ(palette[5], (5 * 5 + 3) % 64);
}

TEST(DosPicture, ChunksAndSizesAreChecked) {
  PicSpec base;
  base.width = 4;
  base.height = 2;
  base.pixels = {1, 2, 3, 4, 5, 6, 7, 8};
  struct Case {
    const char* what;
    Bytes file;
    int32_t code;
  };
  auto with = [&base](void (*change)(PicSpec&)) {
    PicSpec s = base;
    change(s);
    return dos_pic_build(s);
  };
  Bytes good = dos_pic_build(base);
  Bytes second_m0 = with([](PicSpec& s) {
    s.palette_first = 0, s.palette_last = 0, s.palette = {1, 2, 3};
    s.extra_chunks = {dos_pic_chunk("M0", {0, 0, 1, 2, 3})};
  });
  Bytes long_m0 = dos_pic_chunk("M0", Bytes(772, 0));
  long_m0.insert(long_m0.end(), good.begin(), good.end());
  Bytes huge = {'Q', 'Q', 0x01, 0x18};  // 6145
  huge.resize(7000, 0);
  huge.insert(huge.end(), good.begin(), good.end());
  Bytes cut_chunk = {'Q', 'Q', 10, 0, 1, 2, 3};
  Bytes odd_skip = dos_pic_chunk("QQ", {9, 9});
  store_le16(odd_skip.data() + 2, 3);  // 3 occupies 2
  odd_skip.insert(odd_skip.end(), good.begin(), good.end());
  auto size_of = [&good](uint16_t w, uint16_t h) {
    Bytes f = good;
    store_le16(f.data() + 4, w);
    store_le16(f.data() + 6, h);
    return f;
  };
  const Case cases[] = {
      {"good", good, 0},
      {"one byte", {'X'}, 1},
      {"no chunk at all", {}, 1},
      {"three header bytes", {'M', '0', 1}, 1},
      {"second palette", second_m0, 4},
      {"palette over 770", long_m0, 4},
      {"chunk over 6,144", huge, 4},
      {"chunk past the end", cut_chunk, 1},
      {"empty palette", [&good] { Bytes f = dos_pic_chunk("M0", {}); f.insert(f.end(), good.begin(), good.end()); return f; }(), 4},
      {"palette shorter than its range", [&good] { Bytes f = dos_pic_chunk("M0", {0, 2, 1, 2, 3, 4, 5, 6}); f.insert(f.end(), good.begin(), good.end()); return f; }(), 4},
      {"palette last below first", [&good] { Bytes f = dos_pic_chunk("M0", {3, 2, 1, 2, 3, 4}); f.insert(f.end(), good.begin(), good.end()); return f; }(), 4},
      {"odd length skips its even part", odd_skip, 0},
      {"width 0, height 5", size_of(0, 5), 5},
      {"width 321", size_of(321, 2), 5},
      {"height 0", size_of(4, 0), 5},
      {"height 201", size_of(4, 201), 5},
      {"pixel chunk of 7 bytes", Bytes(good.begin(), good.begin() + 7), 1},
      {"no code-width byte", Bytes(good.begin(), good.begin() + 9), 1},
      {"stream cut", Bytes(good.begin(), good.end() - 2), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_pic(c.file).code, c.code) << c.what;
}

TEST(DosPicture, EgaMapsAreKeptOrMarkedBad) {
  PicSpec spec;
  spec.width = 2;
  spec.height = 1;
  spec.pixels = {1, 2};
  spec.ega_map = {7, 6, 5};
  PicDecoded d = decode_pic(dos_pic_build(spec));
  ASSERT_EQ(d.code, 0);
  EXPECT_EQ(d.pic.ega_map_seen, 1);
  EXPECT_EQ(d.pic.ega_map_bad, 0);
  EXPECT_EQ(d.pic.ega_count, 3);
  EXPECT_EQ(d.pic.ega_map[2], 5);
  spec.extra_chunks = {dos_pic_chunk("E0", {0, 0, 1})};
  d = decode_pic(dos_pic_build(spec));
  ASSERT_EQ(d.code, 0);  // a second map only marks it bad
  EXPECT_EQ(d.pic.ega_map_bad, 1);
  EXPECT_EQ(d.pic.ega_count, 3);
  spec.ega_map.clear();
  spec.extra_chunks = {dos_pic_chunk("E0", {4, 9, 1, 2})};
  EXPECT_EQ(decode_pic(dos_pic_build(spec)).pic.ega_map_bad, 1);
  spec.extra_chunks = {dos_pic_chunk("E0", {4, 3})};
  EXPECT_EQ(decode_pic(dos_pic_build(spec)).pic.ega_map_bad, 1);
  spec.extra_chunks = {dos_pic_chunk("E0", {})};  // empty: seen, not bad
  d = decode_pic(dos_pic_build(spec));
  EXPECT_EQ(d.pic.ega_map_seen, 1);
  EXPECT_EQ(d.pic.ega_map_bad, 0);
}

TEST(DosPicture, LzwCodesAsHandPacked) {
  // 'A', 'B', 257 ("AB"), 259 = the next free code: "AB" + 'A'.
  PicDecoded d = decode_pic(row_picture(7, pack9({'A', 'B', 257, 259})));
  ASSERT_EQ(d.code, 0);
  EXPECT_EQ(d.pixels, "ABABABA");
  // A code above the next free one also reads as the previous string plus its first byte, and
  // the next free code is remembered as the previous one.
  d = decode_pic(row_picture(5, pack9({'A', 300, 257})));
  ASSERT_EQ(d.code, 0);
  EXPECT_EQ(d.pixels, "AAAAA");
  d = decode_pic(row_picture(6, pack9({'A', 300, 259})));  // 259 extends 257, the remembered code
  ASSERT_EQ(d.code, 0);
  EXPECT_EQ(d.pixels, "AAAAAA");
  // Code 256 is never valid, first or later; nor any code at or above 256 first.
  EXPECT_EQ(decode_pic(row_picture(3, pack9({'A', 256}))).code, 6);
  EXPECT_EQ(decode_pic(row_picture(3, pack9({256}))).code, 6);
  EXPECT_EQ(decode_pic(row_picture(3, pack9({258, 'A'}))).code, 6);
}

TEST(DosPicture, RunLengthLayer) {
  struct Case {
    const char* what;
    Bytes rle;
    uint16_t width;
    std::string pixels;
  };
  const Case cases[] = {
      {"90h 00h is 90h itself", {0x90, 0x00, 'a'}, 2, "\x90" "a"},
      {"41h 90h 05h is five 41h", {0x41, 0x90, 0x05}, 5, "AAAAA"},
      {"90h 00h then a run of it", {0x90, 0x00, 0x90, 0x03}, 3, "\x90\x90\x90"},
      // The counter wraps: the pair 90h 01h gives 256 bytes of its own after the first B.
      {"n = 1 gives 256", {'B', 0x90, 0x01, 'C'}, 258, std::string(257, 'B') + "C"},
  };
  for (const Case& c : cases) {
    PicDecoded d = decode_pic(row_picture(c.width, dos_lzw_encode(c.rle, 11)));
    ASSERT_EQ(d.code, 0) << c.what;
    EXPECT_EQ(d.pixels, c.pixels) << c.what;
  }
  // After a code of several bytes ("AB"), a run repeats the string's last byte.
  PicDecoded d = decode_pic(row_picture(6, pack9({'A', 'B', 257, 0x90, 0x03})));
  ASSERT_EQ(d.code, 0);
  EXPECT_EQ(d.pixels, "ABABBB");
}

TEST(DosPicture, SixteenColourRowsOfOddWidth) {
  PicSpec spec;
  spec.width = 3;
  spec.height = 2;
  spec.sixteen = true;
  spec.pixels = {1, 2, 3, 4, 5, 6};
  PicDecoded d = decode_pic(dos_pic_build(spec));
  ASSERT_EQ(d.code, 0);
  EXPECT_EQ(d.pic.sixteen, 1);
  EXPECT_EQ(d.pixels, std::string("\x01\x02\x03\x04\x05\x06"));
  // Two bytes a row, low nibble first; the second byte's high nibble is dropped.
  spec.raw_stream = dos_lzw_encode({0x21, 0xF3, 0x54, 0xE6}, 11);
  d = decode_pic(dos_pic_build(spec));
  ASSERT_EQ(d.code, 0);
  EXPECT_EQ(d.pixels, std::string("\x01\x02\x03\x04\x05\x06"));
  // A stream that ends inside the second row.
  spec.raw_stream = dos_lzw_encode({0x21, 0xF3, 0x54}, 11);
  EXPECT_EQ(decode_pic(dos_pic_build(spec)).code, kDosTruncated);
}

TEST(DosPicture, EveryCodeWidthWidensAndResets) {
  // Varied rows make thousands of codes: 9 bits resets after 256 of them, 11 bits widens twice.
  PicSpec spec;
  spec.width = 320;
  spec.height = 200;
  for (uint32_t i = 0; i < 64000; ++i) spec.pixels.push_back(static_cast<uint8_t>((i * 2654435761u) >> 24));
  for (uint8_t width : {9, 10, 11, 12}) {
    spec.largest_width = width;
    PicDecoded d = decode_pic(dos_pic_build(spec));
    ASSERT_EQ(d.code, 0) << int(width);
    EXPECT_EQ(d.pixels, std::string(spec.pixels.begin(), spec.pixels.end())) << int(width);
  }
}

}  // namespace
