// Tests of the PNG writer and its deflate compressor: exact bytes of small files, the match
// finder's choices read back from the fixed-code stream, round trips through this system's
// reader, ImageMagick and libpng, and encodes on several threads at once.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "formats/png_read.h"
#include "formats/png_write.h"
#include "host/host_api.h"
#include "png_fixture.h"

namespace {

using png_fixture::Bytes;

Bytes take(uint8_t* p, uint64_t n) {
  Bytes b(p, p + n);
  // Takes ownership of p: the bytes are copied first and the block then goes back to the host
  // allocator, so the caller must not touch p afterwards.
  host_free(p);
  return b;
}

// The file png_encode writes, or nothing when it refuses.
Bytes encode(const uint32_t* pixels, int32_t width, int32_t height, bool alpha) {
  uint64_t size = 0;
  uint8_t* p = png_encode(pixels, width, height, alpha, &size);
  // An empty result stands for a refusal. It cannot be confused with a written file, because even
  // the smallest one carries a signature and chunks.
  return p == nullptr ? Bytes() : take(p, size);
}

Bytes deflate(const Bytes& data) {
  uint64_t n = 0;
  uint8_t* p = deflate_fixed(data.data(), data.size(), &n);
  return take(p, n);
}

// One token of a fixed-code block: a literal (length 0) or a match.
struct Token {
  int32_t length;
  int32_t distance;
  uint8_t literal;
  bool operator==(const Token& o) const {
    // The literal byte counts only when the length is 0, so two matches are equal on length and
    // distance alone.
    return length == o.length && distance == o.distance && (length != 0 || literal == o.literal);
  }
};
Token lit(uint8_t v) { return Token{0, 0, v}; }
Token match(int32_t length, int32_t distance) { return Token{length, distance, 0}; }

std::ostream& operator<<(std::ostream& os, const Token& t) {
  // int{} makes the stream print a number; a uint8_t would come out as a raw character in a
  // failure message.
  if (t.length == 0) return os << "lit(" << int{t.literal} << ")";
  return os << "match(" << t.length << "," << t.distance << ")";
}

// Reads back the tokens of a zlib stream holding one fixed-code block, and the bytes they
// make; an independent decoder written from RFC 1951's fixed code tables.
bool read_tokens(const Bytes& z, std::vector<Token>* tokens, Bytes* out) {
  // Indexed by symbol - 257, with 29 entries for symbols 257 to 285. The extra bits are added to
  // the base: symbol 266 has base 13 and one extra bit, giving 13 or 14.
  static const int kLenBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static const int kLenExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  static const int kDistBase[] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                  193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  // One bit position runs through the whole stream. The lambdas below hold it by reference, so
  // each read moves it on for the next.
  size_t bit = 16;  // after the two header bytes
  auto get = [&](int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++bit) v |= ((z[bit / 8] >> (bit % 8)) & 1u) << i;
    return v;
  };
  // Huffman codes arrive most significant bit first, so each new bit enters at the bottom. Plain
  // numbers (block header, extra bits) arrive lowest bit first and go through get alone.
  auto code_bit = [&](uint32_t c) { return c << 1 | get(1); };
  if (z.size() < 7 || z[0] != 0x78 || z[1] != 0x01) return false;
  // The final-block flag must be set and the block type must be 1, fixed codes. A stream split
  // into several blocks, or using another type, is rejected.
  if (get(1) != 1 || get(2) != 1) return false;
  for (;;) {
    // This one test bounds the whole token. A token takes at most 31 bits: 8 + 5 for a length and
    // 5 + 13 for a distance. Starting at bit 7 of byte b it ends in byte b + 4, which must still
    // lie inside z.
    if (bit / 8 + 4 >= z.size()) return false;
    uint32_t c = 0;
    // The shortest codes have 7 bits. Values up to 0x17 are complete at that point; larger ones
    // are prefixes that need an eighth or a ninth bit.
    for (int i = 0; i < 7; ++i) c = code_bit(c);
    int symbol;
    if (c <= 0x17) {
      symbol = 256 + static_cast<int>(c);
    } else {
      c = code_bit(c);
      if (c >= 0x30 && c <= 0xBF) {
        symbol = static_cast<int>(c - 0x30);
      } else if (c >= 0xC0 && c <= 0xC7) {
        symbol = 280 + static_cast<int>(c - 0xC0);
      } else {
        // The remaining prefixes belong to 9-bit codes for literals 144 to 255. Literal 200 has
        // code 0x190 + 56 = 0x1C8; its first eight bits are 0xE4, outside both ranges above.
        c = code_bit(c);
        symbol = 144 + static_cast<int>(c - 0x190);
      }
    }
    if (symbol < 256) {
      tokens->push_back(lit(static_cast<uint8_t>(symbol)));
      out->push_back(static_cast<uint8_t>(symbol));
      continue;
    }
    if (symbol == 256) break;
    // Symbols 286 and 287 can be spelled in the fixed code but have no entry in the length tables,
    // so they must stop here before the lookup.
    if (symbol > 285) return false;
    int length = kLenBase[symbol - 257] + static_cast<int>(get(kLenExtra[symbol - 257]));
    uint32_t d = 0;
    for (int i = 0; i < 5; ++i) d = code_bit(d);
    // Distance codes 30 and 31 fit in five bits but lie past the 30 entries of kDistBase.
    if (d > 29) return false;
    // The first four codes have no extra bits, then the count grows by one every two codes: code 4
    // has 1 and code 29 has 13.
    int extra = d < 4 ? 0 : static_cast<int>(d / 2 - 1);
    int distance = kDistBase[d] + static_cast<int>(get(extra));
    if (static_cast<size_t>(distance) > out->size()) return false;
    tokens->push_back(match(length, distance));
    // Copies byte by byte because the source may overlap the output: match(258, 1) repeats the
    // last byte 258 times. The size grows with each push, so the same distance keeps pointing at
    // the next source byte.
    for (int i = 0; i < length; ++i) out->push_back((*out)[out->size() - static_cast<size_t>(distance)]);
  }
  // Rounds up to a whole byte, after which exactly the four checksum bytes must remain. For empty
  // data the bits end at 16 + 3 + 7 = 26, so end is 4 and the stream has 8 bytes.
  size_t end = (bit + 7) / 8;
  return end + 4 == z.size() && png_fixture::get_be32(&z[end]) == png_fixture::adler32_simple(*out);
}

std::vector<Token> tokens_of(const Bytes& data) {
  std::vector<Token> tokens;
  Bytes out;
  // A failed decode is recorded without stopping the test, and the tokens read so far are still
  // returned. Callers that index the result must check its size first.
  EXPECT_TRUE(read_tokens(deflate(data), &tokens, &out));
  EXPECT_EQ(out, data);
  return tokens;
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(PngWriter, OnePixelFileIsExact) {
  const uint32_t pixel = 0xFF102030u;
  Bytes file = encode(&pixel, 1, 1, false);
  // The raw data 01 10 20 30 as four literals, in IHDR, IDAT and IEND.
  const Bytes expected = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
      0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xDE, 0x00, 0x00, 0x00,
      0x0C, 0x49, 0x44, 0x41, 0x54, 0x78, 0x01, 0x63, 0x14, 0x50, 0x30, 0x00, 0x00, 0x00, 0xA8, 0x00, 0x62, 0xEB,
      0x1A, 0x38, 0xF3, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  EXPECT_EQ(file, expected);
  // 57 is the fixed cost of a file with one IDAT chunk: 8 for the signature, 25 for IHDR, 12
  // around the IDAT data and 12 for IEND. The other 12 are the zlib stream.
  EXPECT_EQ(file.size(), 12u + 57u);

  // With alpha the colour type is 6 and the raw row carries the alpha byte too.
  file = encode(&pixel, 1, 1, true);
  // Byte 25 follows the signature (8), the chunk's length and type (8), width and height (8) and
  // the bit depth (1).
  EXPECT_EQ(file[25], 6);
  // Cuts out the zlib stream: it starts after the signature, IHDR and the IDAT length and type (8
  // + 25 + 8 = 41) and ends before the IDAT CRC and IEND (4 + 12 = 16). This holds while the data
  // fit one IDAT chunk.
  Bytes stream(file.begin() + 41, file.end() - 16);
  std::vector<Token> tokens;
  Bytes raw;
  ASSERT_TRUE(read_tokens(stream, &tokens, &raw));
  // The leading 1 is the Sub filter. The first pixel of a row has no left neighbour, so its bytes
  // stay unchanged.
  EXPECT_EQ(raw, (Bytes{1, 0x10, 0x20, 0x30, 0xFF}));
  EXPECT_EQ(Bytes(file.end() - 12, file.end()), (Bytes{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));
}

TEST(PngWriter, RefusesSizesItCannotWrite) {
  const uint32_t pixel = 0;
  struct Case {
    int32_t width, height;
    bool alpha;
  };
  // The last two would need more than 2^31 - 1 bytes of pixels: refused before any allocation.
  const Case cases[] = {{0, 1, false}, {1, 0, true}, {-1, 5, false}, {5, -1, false}, {0x40000000, 2, true},
                        {0x2AAAAAAB, 1, false}};
  // The pointer covers a single pixel, so a refusal must also come before the pixels are read. In
  // the last case 0x2AAAAAAB * 3 is 0x80000001, two above the limit.
  for (const Case& c : cases) {
    // A nonzero start value shows that a refusal really writes 0 to the size.
    uint64_t size = 123;
    EXPECT_EQ(png_encode(&pixel, c.width, c.height, c.alpha, &size), nullptr) << c.width << "x" << c.height;
    EXPECT_EQ(size, 0u);
  }
}

// The two literals use both code widths, 8 bits for 0x41 and 9 for 0xC8. Their Adler-32 ends the
// stream: the low half is 1 + 65 + 200 = 266 (0x010A), the high half 66 + 266 = 332 (0x014C).
TEST(PngWriter, DeflateBytesAreExact) {
  // Two bytes: two literals, no matches possible, nothing entered in the tables.
  EXPECT_EQ(deflate({0x41, 0xC8}), (Bytes{0x78, 0x01, 0x73, 0x3C, 0x01, 0x00, 0x01, 0x4C, 0x01, 0x0A}));
  // No data at all: the header, an empty fixed block and the Adler-32 of nothing (1).
  EXPECT_EQ(deflate({}), (Bytes{0x78, 0x01, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}));
}

TEST(PngWriter, MatchFinderChoices) {
  struct Case {
    const char* what;
    Bytes data;
    std::vector<Token> expected;
  };
  // 600 bytes split into one literal and matches of 258, 258 and 83.
  Bytes long_run(600, 'z');
  std::vector<Case> cases = {
      {"the nearest of equal lengths wins", text("abcXabcYabc"),
       {lit('a'), lit('b'), lit('c'), lit('X'), match(3, 4), lit('Y'), match(3, 4)}},
      {"the longest match beats a nearer one", text("abcdeXabcYabcde"),
       {lit('a'), lit('b'), lit('c'), lit('d'), lit('e'), lit('X'), match(3, 6), lit('Y'), match(5, 10)}},
      {"a run copies from one byte back, 258 at most", long_run,
       {lit('z'), match(258, 1), match(258, 1), match(83, 1)}},
      {"the last two bytes never start a match", text("abab"), {lit('a'), lit('b'), lit('a'), lit('b')}},
  };
  for (const Case& c : cases) EXPECT_EQ(tokens_of(c.data), c.expected) << c.what;
}

TEST(PngWriter, ChainSearchStopsAfter48Candidates) {
  // "abcdefgh", then k copies of "abc" each followed by its own byte, then "abcdefgh" again:
  // the long match lies k + 1 candidates back along the chain of "abc".
  auto build = [](int k) {
    Bytes d = text("abcdefgh");
    for (int i = 0; i < k; ++i) {
      Bytes copy = text("abc");
      // The byte after each copy is different and never 'd', so a copy matches exactly three bytes
      // and cannot hide the eight-byte match at the front.
      copy.push_back(static_cast<uint8_t>(0x80 + i));
      d.insert(d.end(), copy.begin(), copy.end());
    }
    Bytes tail = text("abcdefgh");
    d.insert(d.end(), tail.begin(), tail.end());
    return d;
  };
  std::vector<Token> t47 = tokens_of(build(47));
  std::vector<Token> t48 = tokens_of(build(48));
  ASSERT_FALSE(t47.empty());
  ASSERT_FALSE(t48.empty());
  // The front lies 8 + 47 * 4 = 196 bytes back, behind 47 nearer candidates.
  EXPECT_EQ(t47.back(), match(8, 8 + 47 * 4));  // the 48th candidate: found
  // The 49th is never looked at: the nearest "abc", then "defgh" from its own chain.
  ASSERT_GE(t48.size(), 2u);
  EXPECT_EQ(t48[t48.size() - 2], match(3, 4));
  EXPECT_EQ(t48.back(), match(5, 8 + 48 * 4));
}

TEST(PngWriter, MatchesReachBack32767BytesAtMost) {
  auto build = [](size_t gap) {
    Bytes d = text("QRSTUVW");
    // The filler uses bytes 0 to 5 only, so the letters occur just at the two ends and the sole
    // possible match has distance 7 + gap.
    for (size_t i = 0; i < gap; ++i) d.push_back(static_cast<uint8_t>(i % 7 == 6 ? 0 : 1 + i % 5));
    Bytes tail = text("QRSTUVW");
    d.insert(d.end(), tail.begin(), tail.end());
    return d;
  };
  std::vector<Token> near = tokens_of(build(32767 - 7));
  std::vector<Token> far = tokens_of(build(32768 - 7));
  EXPECT_EQ(near.back(), match(7, 32767));
  EXPECT_EQ(far.back(), lit('W'));
}

TEST(PngWriter, OneColourImageIsAlmostOnlyMatches) {
  // The top byte, alpha 0x80, is dropped because the image is written without alpha; C0, 80 and 40
  // are red, green and blue.
  std::vector<uint32_t> pixels(256 * 64, 0x80C08040u);
  Bytes file = encode(pixels.data(), 256, 64, false);
  Bytes stream(file.begin() + 41, file.end() - 16);
  std::vector<Token> tokens;
  Bytes raw;
  ASSERT_TRUE(read_tokens(stream, &tokens, &raw));
  // Every row is 01 C0 80 40 followed by zeros.
  Bytes row(256 * 3 + 1, 0);
  row[0] = 1;
  row[1] = 0xC0;
  row[2] = 0x80;
  row[3] = 0x40;
  for (int y = 0; y < 64; ++y) ASSERT_TRUE(std::equal(row.begin(), row.end(), raw.begin() + y * 769)) << y;
  size_t literals = 0;
  for (const Token& t : tokens) literals += t.length == 0;
  // The raw data hold five distinct values (01, C0, 80, 40 and 00), so one literal for each is
  // enough and the rest of the 64 * 769 = 49216 bytes can be copied.
  EXPECT_LE(literals, 5u);
  EXPECT_LT(file.size(), 1000u);
}

// Pictures with flat areas, gradients, noise and alpha, as the mod kit writes them.
std::vector<uint32_t> test_picture(int32_t w, int32_t h, uint32_t seed, bool alpha) {
  std::vector<uint32_t> p(static_cast<size_t>(w) * h);
  uint32_t s = seed;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      // Steps for each pixel, also where the value goes unused, so the noise depends on seed and
      // position alone. The unsigned product wraps by definition.
      s = s * 1103515245u + 12345u;
      uint32_t v;
      // Integer division leaves small pictures without some bands: height 1 is all noise, and
      // height 2 has one gradient row and one noise row.
      if (y < h / 3) {
        v = 0x336699u;
      } else if (y < 2 * h / 3) {
        v = static_cast<uint32_t>(x * 255 / w) << 16 | static_cast<uint32_t>(y * 255 / h) << 8 | 0x40u;
      } else {
        v = (s >> 8) & 0xFFFFFFu;
      }
      // Without alpha the pixels must be opaque, since the round trips compare whole values and
      // the file has no alpha to give back.
      uint32_t a = alpha ? (x + y) * 7 % 256 : 0xFFu;
      p[static_cast<size_t>(y) * w + x] = a << 24 | v;
    }
  }
  return p;
}

TEST(PngWriter, RoundTripThroughThisReader) {
  for (bool alpha : {false, true}) {
    for (auto [w, h] : {std::pair{1, 1}, {3, 2}, {97, 61}, {640, 400}}) {
      std::vector<uint32_t> pixels = test_picture(w, h, static_cast<uint32_t>(w * 31 + h), alpha);
      Bytes file = encode(pixels.data(), w, h, alpha);
      PngImage image;
      char msg[128] = {};
      ASSERT_EQ(png_read(file.data(), file.size(), &image, msg, sizeof msg, 1u << 20), 0) << msg;
      ASSERT_EQ(image.width, w);
      ASSERT_EQ(image.height, h);
      std::vector<uint32_t> got(image.pixels, image.pixels + static_cast<size_t>(w) * h);
      EXPECT_EQ(got, pixels) << w << "x" << h << " alpha " << alpha;
      png_free(&image);
    }
  }
}

#ifndef _WIN32
TEST(PngWriter, OutputDecodesInLibpngAndImageMagick) {
  png_fixture::LibPng libpng;
  const bool magick = png_fixture::imagemagick_available();
  if (!libpng.ok() && !magick) GTEST_SKIP() << "neither libpng nor ImageMagick is installed";
  for (bool alpha : {false, true}) {
    const int32_t w = 203, h = 77;
    std::vector<uint32_t> pixels = test_picture(w, h, 99, alpha);
    Bytes file = encode(pixels.data(), w, h, alpha);
    Bytes expected;
    for (uint32_t v : pixels) {
      // Reorders each 0xAARRGGBB value into the R, G, B, A byte order that both decoders are
      // compared in.
      expected.insert(expected.end(), {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                                       static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 24)});
    }
    if (libpng.ok()) {
      uint32_t lw = 0, lh = 0;
      Bytes rgba;
      ASSERT_TRUE(libpng.decode_rgba8(file, &lw, &lh, &rgba));
      EXPECT_EQ(lw, static_cast<uint32_t>(w));
      EXPECT_EQ(lh, static_cast<uint32_t>(h));
      EXPECT_EQ(rgba, expected) << "libpng, alpha " << alpha;
    }
    if (magick) {
      const std::string path = png_fixture::temp_path(alpha ? "rgba.png" : "rgb.png");
      png_fixture::write_file(path, file.data(), file.size());
      std::vector<uint16_t> samples;
      ASSERT_TRUE(png_fixture::imagemagick_rgba16(path, pixels.size(), &samples));
      Bytes high(samples.size());
      // An 8-bit value v widened as v * 257 has v in both bytes (0xAB becomes 0xABAB), so the high
      // byte gives it back.
      for (size_t i = 0; i < samples.size(); ++i) high[i] = static_cast<uint8_t>(samples[i] >> 8);
      EXPECT_EQ(high, expected) << "ImageMagick, alpha " << alpha;
      std::remove(path.c_str());
    }
  }
}
#endif

TEST(PngWriter, BitWriterPacksLowestBitFirst) {
  BitWriter w{};
  bit_put_bits(&w, 0x5, 3);    // 101
  bit_put_code(&w, 0x6, 3);    // 110 most significant first: bits 0, 1, 1 reversed into 011
  // Ten ones straddle the byte border: two fill bits 6 and 7 of the first byte and eight fill the
  // second. The total of 16 bits leaves nothing pending.
  bit_put_bits(&w, 0x3FF, 10);
  ASSERT_EQ(w.length, 2u);
  EXPECT_EQ(w.bytes[0], 0xDD);  // 11 011 101
  EXPECT_EQ(w.bytes[1], 0xFF);
  EXPECT_EQ(w.bit_count, 0);
  EXPECT_GE(w.capacity, 2u);
  host_free(w.bytes);
}

TEST(PngWriter, ParallelEncodesAgree) {
  std::vector<uint32_t> pixels = test_picture(320, 200, 7, true);
  Bytes reference = encode(pixels.data(), 320, 200, true);
  std::vector<int> mismatches(8, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 6; ++i) {
        uint64_t n = 0;
        uint8_t* p = png_encode(pixels.data(), 320, 200, true, &n);
        // The size is compared first, so memcmp never reads past the reference and is not reached
        // after a refusal, which reports size 0. Each thread counts in its own element, so no lock
        // is needed.
        if (n != reference.size() || std::memcmp(p, reference.data(), n) != 0) ++mismatches[t];
        host_free(p);
      }
    });
  }
  // The counts may be read only after the joins, when no thread writes them any more.
  for (auto& th : threads) th.join();
  for (int m : mismatches) EXPECT_EQ(m, 0);
}

}  // namespace
