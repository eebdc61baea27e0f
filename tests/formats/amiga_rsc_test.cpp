// Tests of the 68000 editions' readers: RNC unpacking against the test packer and hand-made
// streams, hunk executables, packed and ILBM pictures (netpbm's ppmtoilbm and ilbmtoppm as a
// third-party maker and pixel oracle), the Atari ST 5-plane reader and disk fonts.
//
// Sections: RNC, hunks, packed pictures, ILBM, netpbm files, ST pictures, fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "formats/amiga_rsc.h"
#include "host/host_bytes.h"
#include "support/amiga_writer.h"
#include "support/rnc_packer.h"
#include "support/test_files.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes text_data(size_t n) {
  static const char* words[] = {"the ", "settlers ", "build ", "a ", "city ", "by ", "river ", "and ", "trade ",
                                "grain, ", "iron ", "with ", "far ", "nations.\n"};
  Bytes b;
  uint32_t seed = 1;
  while (b.size() < n) {
    seed = seed * 1103515245u + 12345u;
    const char* w = words[(seed >> 16) % 14];
    b.insert(b.end(), w, w + std::strlen(w));
  }
  b.resize(n);
  return b;
}

Bytes random_data(size_t n, uint32_t seed = 5) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& v : b) v = static_cast<uint8_t>(rng());
  return b;
}

Bytes run_data(size_t n) {
  Bytes b;
  std::mt19937 rng(9);
  while (b.size() < n) b.insert(b.end(), 1 + rng() % 3000, static_cast<uint8_t>(rng() % 4));
  b.resize(n);
  return b;
}

// Unpacks and answers the result; out holds the data on 0 and must be zero otherwise.
int32_t unpack(const Bytes& file, Bytes* data = nullptr) {
  AmigaBuffer out;
  std::memset(&out, 0x5A, sizeof out);
  const int32_t r = amiga_rsc_unpack_rnc(file.data(), file.size(), &out);
  if (r != 0) {
    EXPECT_EQ(out.data, nullptr);
    EXPECT_EQ(out.size, 0u);
  } else if (data != nullptr) {
    data->assign(out.data, out.data + out.size);
  }
  amiga_rsc_free_buffer(&out);
  EXPECT_EQ(out.data, nullptr);
  return r;
}

// ---------------------------------------------------------------- RNC

TEST(AmigaRnc, Crc16IsTheReflectedA001Crc) {
  const char* check = "123456789";
  EXPECT_EQ(amiga_rsc_crc16(reinterpret_cast<const uint8_t*>(check), 9), 0xBB3D);
  const Bytes r = random_data(4097);
  EXPECT_EQ(amiga_rsc_crc16(r.data(), r.size()), rnc_crc16(r.data(), r.size()));
  EXPECT_EQ(amiga_rsc_crc16(nullptr, 0), 0);
}

TEST(AmigaRnc, PackerRoundTripsTextRandomAndRuns) {
  struct Case {
    const char* kind;
    std::function<Bytes(size_t)> make;
    std::vector<size_t> sizes;
  };
  const std::vector<Case> cases = {
      {"text", text_data, {1, 2, 3, 17, 0x3000, 0x3001, 100000, 1 << 20}},
      // random data grow when packed, and a packed file holds at most 16 MiB + 18 bytes
      {"random", [](size_t n) { return random_data(n); }, {1, 5, 4096, 65536, 8 << 20}},
      {"runs", run_data, {1, 2, 9000, 300000, 16 << 20}},
  };
  for (const Case& c : cases) {
    for (size_t n : c.sizes) {
      const Bytes data = c.make(n);
      const Bytes file = rnc_pack(data);
      Bytes out;
      ASSERT_EQ(unpack(file, &out), 0) << c.kind << " " << n;
      EXPECT_TRUE(out == data) << c.kind << " " << n;
      if (c.kind[0] != 'r' || c.kind[1] != 'a') {
        EXPECT_LT(file.size(), n / 2 + 40) << c.kind << " " << n << " should pack";
      }
    }
  }
}

TEST(AmigaRnc, TablesOfZeroSymbolsReuseThePreviousOnes) {
  const Bytes data = text_data(50000);
  const Bytes reused = rnc_pack(data, {.chunk_bytes = 1000, .reuse_tables = true});
  const Bytes fresh = rnc_pack(data, {.chunk_bytes = 1000, .reuse_tables = false});
  EXPECT_LT(reused.size(), fresh.size());  // some tables went as 0 symbols
  Bytes a, b;
  ASSERT_EQ(unpack(reused, &a), 0);
  ASSERT_EQ(unpack(fresh, &b), 0);
  EXPECT_TRUE(a == data && b == data);
}

TEST(AmigaRnc, InputThatIsNotPackedComesBackAsACopy) {
  for (const Bytes& in : {Bytes{'R'}, Bytes{'R', 'N'}, Bytes{'R', 'N', 'D', 'x'}, text_data(1000)}) {
    Bytes out;
    EXPECT_EQ(unpack(in, &out), 0);
    EXPECT_TRUE(out == in);
  }
  AmigaBuffer out;
  const uint8_t one = 0;
  EXPECT_EQ(amiga_rsc_unpack_rnc(nullptr, 5, &out), 3);
  EXPECT_EQ(amiga_rsc_unpack_rnc(&one, 0, &out), 3);
  EXPECT_EQ(amiga_rsc_unpack_rnc(&one, 16777235, &out), 3);  // refused before a byte is read
  const Bytes big(16777217, 1);
  EXPECT_EQ(unpack(big), 3);
  const Bytes largest(16777216, 1);
  EXPECT_EQ(unpack(largest), 0);
  amiga_rsc_free_buffer(nullptr);
}

TEST(AmigaRnc, HeaderChecksInOrder) {
  const Bytes data = text_data(3000);
  const Bytes good = rnc_pack(data);
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    int32_t result;
  };
  const std::vector<Case> cases = {
      {"17 bytes", [](Bytes& f) { f.resize(17); }, 1},
      {"method 2", [](Bytes& f) { f[3] = 2; }, 5},
      {"method 2 and too short", [](Bytes& f) { f[3] = 2, f.resize(17); }, 1},
      {"unpacked size 0", [](Bytes& f) { store_be32(f.data() + 4, 0); }, 3},
      {"unpacked size 16 MiB + 1", [](Bytes& f) { store_be32(f.data() + 4, 16777217); }, 3},
      {"packed size one less", [](Bytes& f) { store_be32(f.data() + 8, load_be32(f.data() + 8) - 1); }, 3},
      {"chunk count 0", [](Bytes& f) { f[17] = 0; }, 3},
      {"packed CRC", [](Bytes& f) { f[15] ^= 1; }, 4},
      {"a packed byte", [](Bytes& f) { f[40] ^= 0x10; }, 4},
      {"unpacked CRC", [](Bytes& f) { f[13] ^= 1; }, 4},
      {"leeway byte (not used)", [](Bytes& f) { f[16] = 0xEE; }, 0},
      {"lead bits 01", [](Bytes& f) { f[18] |= 1, rnc_fix_packed_crc(f); }, 5},
  };
  for (const Case& c : cases) {
    Bytes f = good;
    c.damage(f);
    EXPECT_EQ(unpack(f), c.result) << c.what;
  }
  // The unpacked CRC is checked only after a complete unpacking: a broken stream says 2 first.
  Bytes f = good;
  f[13] ^= 1;
  f[18 + 1] ^= 0xFF;
  rnc_fix_packed_crc(f);
  EXPECT_EQ(unpack(f), 2);
}

// A one-chunk stream with one-symbol-per-value tables: lengths 4 for symbols 0..15.
RncStream flat_tables() {
  RncStream s;
  s.group(0, 2);
  const std::vector<uint8_t> flat(16, 4);
  for (uint32_t k = 0; k < 3; ++k) {
    s.set_kind(k);
    s.table(flat);
  }
  return s;
}

TEST(AmigaRnc, HandMadeStreams) {
  const uint8_t ab[2] = {'a', 'b'};
  struct Case {
    const char* what;
    std::function<void(RncStream&)> body;   // after the tables of the one chunk
    uint32_t unpacked;
    int32_t result;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"overlapping copy", [&](RncStream& s) {
         s.group(2, 16);
         s.value(0, 2), s.literal(ab, 2), s.value(1, 1), s.value(2, 4);  // 6 bytes from 2 back
         s.value(0, 0);
       }, 8, 0, "abababab"},
      {"piece count 0", [](RncStream& s) { s.group(0, 16); }, 8, 2, ""},
      {"literal run past the packed data", [](RncStream& s) { s.group(1, 16), s.value(0, 12); }, 12, 2, ""},
      {"distance before the start", [&](RncStream& s) {
         s.group(2, 16), s.value(0, 2), s.literal(ab, 2), s.value(1, 2), s.value(2, 0), s.value(0, 0);
       }, 4, 2, ""},
      {"copy past the unpacked size", [&](RncStream& s) {
         s.group(2, 16), s.value(0, 2), s.literal(ab, 2), s.value(1, 1), s.value(2, 5), s.value(0, 0);
       }, 8, 2, ""},
      {"literal past the unpacked size", [&](RncStream& s) { s.group(1, 16), s.value(0, 2), s.literal(ab, 2); }, 1, 2, ""},
      {"output not full", [&](RncStream& s) { s.group(1, 16), s.value(0, 2), s.literal(ab, 2); }, 3, 2, ""},
      {"stream ends inside the pieces", [](RncStream& s) { s.group(3, 16); }, 3, 2, ""},
  };
  for (const Case& c : cases) {
    RncStream s = flat_tables();
    c.body(s);
    s.bytes.resize(s.bytes.size() + 4);  // room for the reader's last fetches
    const std::string want = c.want;
    const Bytes file = rnc_file(s.bytes, c.unpacked,
                                rnc_crc16(reinterpret_cast<const uint8_t*>(want.data()), want.size()), 1);
    Bytes out;
    EXPECT_EQ(unpack(file, &out), c.result) << c.what;
    if (c.result == 0) {
      EXPECT_EQ(std::string(out.begin(), out.end()), want) << c.what;
    }
  }
}

TEST(AmigaRnc, BadTablesFail) {
  struct Case {
    const char* what;
    std::vector<uint8_t> lengths;
  };
  const std::vector<Case> cases = {
      {"a first table of 0 symbols", {}},
      {"no used symbol", {0, 0, 0}},
      {"over-subscribed", {1, 1, 1}},
  };
  for (const Case& c : cases) {
    RncStream s;
    s.group(0, 2);
    s.table(c.lengths);
    s.bytes.resize(s.bytes.size() + 64);
    EXPECT_EQ(unpack(rnc_file(s.bytes, 4, 0, 1)), 2) << c.what;
  }
  RncStream s;
  s.group(0, 2);
  s.group(17, 5);  // 17 symbols
  s.bytes.resize(64);
  EXPECT_EQ(unpack(rnc_file(s.bytes, 4, 0, 1)), 2);
  // A table of 0 symbols in the second chunk keeps the first chunk's.
  RncStream two = flat_tables();
  const uint8_t xy[2] = {'x', 'y'};
  two.group(1, 16), two.value(0, 2), two.literal(xy, 2);
  for (uint32_t k = 0; k < 3; ++k) two.table({});
  two.group(1, 16), two.value(0, 2), two.literal(xy, 2);
  two.bytes.resize(two.bytes.size() + 4);
  const uint8_t want[4] = {'x', 'y', 'x', 'y'};
  EXPECT_EQ(unpack(rnc_file(two.bytes, 4, rnc_crc16(want, 4), 2)), 0);
}

// ---------------------------------------------------------------- hunks

HunkWriterHunk code_hunk(size_t bytes, uint8_t fill = 0x4E) {
  HunkWriterHunk h;
  h.data.assign(bytes, fill);
  return h;
}

struct HunkResult {
  int32_t result;
  const uint8_t* data;
  uint32_t size;
};

HunkResult load(const Bytes& f, uint32_t n = 0) {
  const uint8_t* data = reinterpret_cast<const uint8_t*>(1);
  uint32_t size = 99;
  const int32_t r = amiga_rsc_hunk_load(f.data(), f.size(), n, &data, &size);
  if (r != 0) {
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
  }
  return {r, data, size};
}

TEST(AmigaHunk, HandsOutEachHunk) {
  HunkWriterFile file;
  HunkWriterHunk bss;
  bss.type = kHunkBss;
  bss.bss_longs = 100;
  file.hunks = {code_hunk(16, 0xC0), code_hunk(8, 0xDA), bss};
  file.hunks[1].type = kHunkData | 0x40000000;  // chip memory
  file.hunks[0].blocks = hunk_reloc32({{1, {0, 12}}, {2, {4}}});
  file.hunks[0].blocks.insert(file.hunks[0].blocks.end(), {0x3F0, 1, 0x41424344, 7, 0});  // a symbol
  const auto debug = hunk_debug(3);
  file.hunks[1].blocks = debug;
  file.hunks[1].header_size = 2 | 0x80000000;  // one memory flag: the size is the low 30 bits
  const Bytes f = hunk_writer_build(file);
  const HunkResult h0 = load(f, 0), h1 = load(f, 1), h2 = load(f, 2);
  EXPECT_EQ(h0.result, 0);
  EXPECT_EQ(h0.size, 16u);
  EXPECT_EQ(h0.data - f.data(), 20 + 12 + 8);
  EXPECT_EQ(h1.result, 0);
  EXPECT_EQ(h1.size, 8u);
  EXPECT_EQ(h1.data[0], 0xDA);
  EXPECT_EQ(h2.result, 0);  // BSS: no data
  EXPECT_EQ(h2.data, nullptr);
  EXPECT_EQ(h2.size, 0u);
  EXPECT_EQ(amiga_rsc_hunk_load(f.data(), f.size(), 0, nullptr, nullptr), 0);
}

TEST(AmigaHunk, ChecksInOrder) {
  struct Case {
    const char* what;
    std::function<void(HunkWriterFile&)> file;
    std::function<void(Bytes&)> bytes;
    uint32_t n;
    int32_t result;
  };
  const auto none_f = [](HunkWriterFile&) {};
  const auto none_b = [](Bytes&) {};
  auto cut = [](size_t n) { return [n](Bytes& b) { b.resize(n); }; };
  const std::vector<Case> cases = {
      {"257 hunks", [](HunkWriterFile& f) { f.table_size = 257; }, none_b, 0, 2},
      {"n = T", none_f, none_b, 2, 2},
      {"3 bytes", none_f, cut(3), 0, 2},
      {"11 bytes", none_f, cut(11), 0, 2},
      {"not a header", none_f, [](Bytes& b) { b[3] = 0xF2; }, 0, 2},
      {"resident library names", [](HunkWriterFile& f) { f.resident = 1; }, none_b, 0, 2},
      {"first hunk 1", [](HunkWriterFile& f) { f.first = 1; }, none_b, 0, 2},
      {"last hunk 0 of 2", [](HunkWriterFile& f) { f.last = 0; }, none_b, 0, 2},
      {"12 bytes, 2 hunks", none_f, cut(12), 0, 2},
      {"both top bits of a size", [](HunkWriterFile& f) { f.hunks[1].header_size = 0xC0000002; }, none_b, 0, 5},
      {"a size above 4,194,304 longwords", [](HunkWriterFile& f) { f.hunks[1].header_size = 4194305; }, none_b, 0, 3},
      {"size table cut", none_f, cut(24), 0, 1},
      {"a hunk of another type", [](HunkWriterFile& f) { f.hunks[1].type = kHunkSymbol; }, none_b, 0, 2},
      {"a size above the header's", [](HunkWriterFile& f) { f.hunks[0].size_longword = 5; }, none_b, 0, 2},
      {"hunk data cut", none_f, cut(20 + 8 + 8 + 8), 0, 1},
      {"trailing bytes", [](HunkWriterFile& f) { f.trailing = {0, 0, 0, 0}; }, none_b, 0, 2},
      {"no HUNK_END at the end", [](HunkWriterFile& f) { f.hunks[1].end = false; }, none_b, 0, 5},
      {"an unknown block", [](HunkWriterFile& f) { f.hunks[0].blocks = {0x3F5}; }, none_b, 0, 5},
      {"a symbol list cut", [](HunkWriterFile& f) { f.hunks[1].blocks = {0x3F0, 3, 1}, f.hunks[1].end = false; }, none_b, 0, 1},
      {"a debug block cut", [](HunkWriterFile& f) { f.hunks[1].blocks = {0x3F1, 9, 1}, f.hunks[1].end = false; }, none_b, 0, 1},
      {"an odd relocation", [](HunkWriterFile& f) { f.hunks[0].blocks = hunk_reloc32({{0, {3}}}); }, none_b, 0, 2},
      {"the last relocation place", [](HunkWriterFile& f) { f.hunks[0].blocks = hunk_reloc32({{0, {12}}}); }, none_b, 0, 0},
      {"a relocation too far", [](HunkWriterFile& f) { f.hunks[0].blocks = hunk_reloc32({{0, {14}}}); }, none_b, 0, 2},
      {"a relocation in a 2-byte hunk", [](HunkWriterFile& f) {
         f.hunks[1].data.resize(2);  // padded to one longword: 4 bytes, offset 0 allowed
         f.hunks[1].blocks = hunk_reloc32({{0, {0}}});
       }, none_b, 0, 0},
      {"a relocation target of 2", [](HunkWriterFile& f) { f.hunks[0].blocks = hunk_reloc32({{2, {0}}}); }, none_b, 0, 2},
      {"relocations past the data", [](HunkWriterFile& f) {
         f.hunks[1].blocks = {0x3EC, 5, 0, 0};
         f.hunks[1].end = false;
       }, none_b, 0, 2},
      {"a relocation group cut", [](HunkWriterFile& f) { f.hunks[1].blocks = {0x3EC}, f.hunks[1].end = false; }, none_b, 0, 1},
  };
  for (const Case& c : cases) {
    HunkWriterFile file;
    file.hunks = {code_hunk(16), code_hunk(8)};
    c.file(file);
    Bytes b = hunk_writer_build(file);
    c.bytes(b);
    EXPECT_EQ(load(b, c.n).result, c.result) << c.what;
  }
  // 12 to 19 bytes: the last hunk counts as 0, so one hunk is truncated, two are malformed
  HunkWriterFile one;
  one.hunks = {code_hunk(4)};
  const Bytes b = hunk_writer_build(one);
  for (size_t n = 12; n < 20; ++n) EXPECT_EQ(load(Bytes(b.begin(), b.begin() + n)).result, 1) << n;
  Bytes first_one = b;
  store_be32(first_one.data() + 12, 1);
  EXPECT_EQ(load(Bytes(first_one.begin(), first_one.begin() + 16)).result, 2);
  EXPECT_EQ(amiga_rsc_hunk_load(nullptr, 0, 0, nullptr, nullptr), 3);
  EXPECT_EQ(amiga_rsc_hunk_load(b.data(), 16777217, 0, nullptr, nullptr), 3);
}

TEST(AmigaHunk, EndOfOneCodeHunkExecutables) {
  HunkWriterFile file;
  file.hunks = {code_hunk(40)};
  file.hunks[0].blocks = hunk_symbols({"start", "a_longer_name"});
  const auto r = hunk_reloc32({{0, {0, 8}}});
  file.hunks[0].blocks.insert(file.hunks[0].blocks.end(), r.begin(), r.end());
  const Bytes exe = hunk_writer_build(file);
  Bytes around = {1, 2, 3};
  around.insert(around.end(), exe.begin(), exe.end());
  around.insert(around.end(), 10, 0xEE);  // other data follow
  uint64_t length = 99;
  EXPECT_EQ(amiga_rsc_hunk_end(around.data(), around.size(), 3, &length), 1);
  EXPECT_EQ(length, exe.size());

  struct Case {
    const char* what;
    std::function<void(HunkWriterFile&)> change;
    size_t cut;  // bytes dropped from the end of the executable alone
  };
  const std::vector<Case> refused = {
      {"a relocation to hunk 1", [](HunkWriterFile& f) { f.hunks[0].blocks = hunk_reloc32({{1, {0}}}); }, 0},
      {"no HUNK_END", [](HunkWriterFile& f) { f.hunks[0].end = false; }, 0},
      {"a debug block", [](HunkWriterFile& f) { f.hunks[0].blocks = hunk_debug(1); }, 0},
      {"a list without 4 bytes after it", [](HunkWriterFile& f) {
         f.hunks[0].blocks = hunk_symbols({"x"});
         f.hunks[0].end = false;
       }, 0},
      {"a data hunk", [](HunkWriterFile& f) { f.hunks[0].type = kHunkData; }, 0},
      {"code longer than the data", [](HunkWriterFile& f) { f.hunks[0].size_longword = 200; }, 0},
      {"31 bytes", [](HunkWriterFile& f) { f.hunks[0].data.clear(); f.hunks[0].end = false; }, 1},
  };
  for (const Case& c : refused) {
    HunkWriterFile f;
    f.hunks = {code_hunk(40)};
    c.change(f);
    Bytes b = hunk_writer_build(f);
    b.resize(b.size() - c.cut);
    EXPECT_EQ(amiga_rsc_hunk_end(b.data(), b.size(), 0, &length), 0) << c.what;
    EXPECT_EQ(length, 0u) << c.what;
  }
  EXPECT_EQ(amiga_rsc_hunk_end(exe.data(), exe.size(), exe.size() + 1, &length), 0);
  EXPECT_EQ(amiga_rsc_hunk_end(nullptr, 0, 0, &length), 0);
}

// ---------------------------------------------------------------- packed pictures

int32_t load_picture(const Bytes& file, M68Picture* p) {
  std::memset(p, 0x5A, sizeof *p);
  const int32_t r = amiga_rsc_picture_load(file.data(), file.size(), p);
  if (r != 0) {
    EXPECT_EQ(p->pixels, nullptr);
    EXPECT_EQ(p->mask, nullptr);
    EXPECT_EQ(p->width, 0);
  }
  return r;
}

Bytes random_pixels(size_t n, uint32_t colours, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (size_t i = 0; i < n;) {
    const uint8_t v = static_cast<uint8_t>(rng() % colours);
    const size_t run = rng() % 4 == 0 ? 1 + rng() % 300 : 1;
    for (size_t k = 0; k < run && i < n; ++k) b[i++] = v;
  }
  return b;
}

TEST(AmigaPacked, DecodesPixelsPaletteAndRunsThroughResets) {
  std::vector<uint16_t> palette;
  for (uint16_t i = 0; i < 32; ++i) palette.push_back(static_cast<uint16_t>(i * 0x111 & 0xFFF));
  palette[5] = 0x0F80;
  const Bytes pixels = random_pixels(320 * 200, 32, 3);
  const Bytes file = packed_picture(320, 200, palette, packed_runs(pixels));
  for (const Bytes& f : {file, rnc_pack(file)}) {
    M68Picture p;
    ASSERT_EQ(load_picture(f, &p), 0);
    EXPECT_EQ(p.width, 320);
    EXPECT_EQ(p.height, 200);
    EXPECT_EQ(p.colours, 32);
    EXPECT_TRUE(Bytes(p.pixels, p.pixels + 64000) == pixels);
    EXPECT_EQ(p.palette[15], 255);
    EXPECT_EQ(p.palette[16], 136);
    EXPECT_EQ(p.palette[17], 0);
    EXPECT_EQ(std::count(p.mask, p.mask + 64000, 0xFF), 64000);
    amiga_rsc_free_picture(&p);
    EXPECT_EQ(p.pixels, nullptr);
  }
}

// A code stream of explicit (code, width) pairs, packed as the picture's bit stream.
Bytes codes_file(uint16_t width, uint16_t height, const std::vector<std::pair<uint32_t, uint32_t>>& codes) {
  std::vector<uint8_t> bits;
  for (auto [code, w] : codes) {
    for (uint32_t i = 0; i < w; ++i) bits.push_back((code >> i) & 1);
  }
  bits.resize(std::max<size_t>(bits.size(), 8) + 32, 0);
  Bytes f = packed_picture(width, height, {}, {});
  f.resize(70);
  uint8_t first = 0;
  for (int i = 0; i < 8; ++i) first = static_cast<uint8_t>(first | bits[i] << i);
  f.push_back(first);
  f.push_back(11);
  for (size_t i = 8; i + 16 <= bits.size(); i += 16) {
    uint32_t w = 0;
    for (int k = 0; k < 16; ++k) w |= uint32_t{bits[i + k]} << k;
    f.push_back(static_cast<uint8_t>(w >> 8));
    f.push_back(static_cast<uint8_t>(w));
  }
  return f;
}

TEST(AmigaPacked, RefusesEachFault) {
  const Bytes good = packed_picture(4, 2, {0x123}, {1, 2, 3, 4, 5, 6, 7, 8});
  struct Case {
    const char* what;
    Bytes file;
    int32_t result;
  };
  auto with = [&](std::function<void(Bytes&)> f) {
    Bytes b = good;
    f(b);
    return b;
  };
  const std::vector<Case> cases = {
      {"73 bytes", with([](Bytes& b) { b.resize(73); }), 1},
      {"byte 71 not 11", with([](Bytes& b) { b[71] = 12; }), 5},
      {"width 321", packed_picture(321, 1, {}, Bytes(321, 0)), 3},
      {"height 201", packed_picture(1, 201, {}, Bytes(201, 0)), 3},
      {"width 0", packed_picture(0, 1, {}, {0}), 3},
      {"a palette word above 0FFFh", with([](Bytes& b) { store_be16(b.data() + 8, 0x1000); }), 2},
      {"a colour of 32", packed_picture(2, 1, {}, {1, 32}), 2},
      {"a run byte followed by 1", packed_picture(4, 1, {}, {3, 0x90, 1, 3, 3}), 2},
      {"a run byte followed by 0", packed_picture(4, 1, {}, {3, 0x90, 0, 3, 3}), 2},
      {"a run byte at the end", packed_picture(4, 1, {}, {3, 0x90}), 2},
      {"a run past the picture", packed_picture(4, 1, {}, {3, 0x90, 5}), 2},
      {"too few pixels", [] { Bytes b = packed_picture(4, 1, {}, {3, 3, 3}); b.resize(74); return b; }(), 2},
      {"a run at the start repeats 0", packed_picture(3, 1, {}, {0x90, 3}), 0},
      {"code 256", codes_file(2, 1, {{1, 9}, {256, 9}}), 2},
      {"a code above the next free", codes_file(4, 1, {{1, 9}, {258, 9}}), 2},
      {"the code being defined", codes_file(4, 1, {{1, 9}, {257, 9}}), 0},  // 1, then 1 1
  };
  for (const Case& c : cases) {
    M68Picture p;
    EXPECT_EQ(load_picture(c.file, &p), c.result) << c.what;
    amiga_rsc_free_picture(&p);
  }
  M68Picture p;
  ASSERT_EQ(load_picture(packed_picture(3, 1, {}, {0x90, 3}), &p), 0);
  EXPECT_EQ(Bytes(p.pixels, p.pixels + 3), Bytes(3, 0));
  amiga_rsc_free_picture(&p);
  ASSERT_EQ(load_picture(codes_file(3, 1, {{7, 9}, {257, 9}}), &p), 0);
  EXPECT_EQ(Bytes(p.pixels, p.pixels + 3), Bytes(3, 7));
  amiga_rsc_free_picture(&p);
  EXPECT_EQ(amiga_rsc_picture_load(good.data(), good.size(), nullptr), 3);
}

TEST(AmigaPacked, WidthGrowsAt512And1024AndRestartsAt2048) {
  // Distinct pairs make every code a new entry: code k is read at width 9 up to next free 511,
  // 10 up to 1023, 11 up to 2047, then 9 again; a stream written with those widths decodes.
  Bytes delivered;
  std::mt19937 rng(1);
  for (int i = 0; i < 6000; ++i) delivered.push_back(static_cast<uint8_t>(rng() % 32));
  std::vector<std::pair<uint32_t, uint32_t>> codes;
  uint32_t width = 9, next = 256;
  for (uint8_t b : delivered) {
    codes.push_back({b, width});
    if (++next == (1u << width)) {
      if (width == 11) {
        width = 9, next = 256;
      } else {
        ++width;
      }
    }
  }
  M68Picture p;
  ASSERT_EQ(load_picture(codes_file(200, 30, codes), &p), 0);
  EXPECT_TRUE(Bytes(p.pixels, p.pixels + 6000) == delivered);
  amiga_rsc_free_picture(&p);
  // The same stream with the width kept at 11 after 2,048 no longer decodes to the same pixels.
  for (size_t i = 2048 - 256 + 1; i < codes.size(); ++i) codes[i].second = 11;
  const int32_t r = load_picture(codes_file(200, 30, codes), &p);
  EXPECT_TRUE(r != 0 || Bytes(p.pixels, p.pixels + 6000) != delivered);
  amiga_rsc_free_picture(&p);
}

// ---------------------------------------------------------------- ILBM

IlbmWriter sample_ilbm(uint16_t width, uint16_t height, uint8_t planes, uint32_t seed = 4) {
  IlbmWriter w;
  w.width = width;
  w.height = height;
  w.planes = planes;
  const uint32_t colours = 1u << planes;
  for (uint32_t i = 0; i < colours; ++i) {
    w.cmap.insert(w.cmap.end(), {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 31)});
  }
  w.pixels = random_pixels(size_t{width} * height, colours, seed);
  return w;
}

void expect_picture(const M68Picture& p, const IlbmWriter& w, const char* what) {
  ASSERT_EQ(p.width, w.width) << what;
  ASSERT_EQ(p.height, w.height) << what;
  EXPECT_EQ(p.colours, w.cmap.size() / 3) << what;
  EXPECT_TRUE(Bytes(p.pixels, p.pixels + w.pixels.size()) == w.pixels) << what;
  for (size_t i = 0; i < w.cmap.size(); ++i) EXPECT_EQ(p.palette[i], (w.cmap[i] >> 4) * 17) << what;
}

TEST(AmigaIlbm, DecodesEveryDepthCompressedOrNot) {
  for (uint8_t planes = 1; planes <= 8; ++planes) {
    for (uint8_t compression : {0, 1}) {
      IlbmWriter w = sample_ilbm(static_cast<uint16_t>(13 + 9 * planes), 7, planes, planes);
      w.compression = compression;
      M68Picture p;
      ASSERT_EQ(load_picture(ilbm_build(w), &p), 0) << int{planes} << " " << int{compression};
      expect_picture(p, w, "depth");
      EXPECT_EQ(p.masking, 0);
      EXPECT_EQ(p.display_mode, 0);
      amiga_rsc_free_picture(&p);
    }
  }
}

TEST(AmigaIlbm, MasksFromAPlaneOrATransparentColour) {
  IlbmWriter w = sample_ilbm(21, 5, 3);
  w.masking = 1;
  w.mask = random_pixels(21 * 5, 2, 8);
  M68Picture p;
  ASSERT_EQ(load_picture(ilbm_build(w), &p), 0);
  expect_picture(p, w, "mask plane");
  for (size_t i = 0; i < w.mask.size(); ++i) EXPECT_EQ(p.mask[i], w.mask[i] ? 0xFF : 0) << i;
  amiga_rsc_free_picture(&p);

  w.masking = 2;
  w.transparent = 3;
  w.camg = 0x8000;  // high resolution: kept, not refused
  ASSERT_EQ(load_picture(ilbm_build(w), &p), 0);
  expect_picture(p, w, "transparent colour");
  EXPECT_EQ(p.masking, 2);
  EXPECT_EQ(p.transparent_colour, 3);
  EXPECT_EQ(p.display_mode, 0x8000);
  for (size_t i = 0; i < w.pixels.size(); ++i) EXPECT_EQ(p.mask[i], w.pixels[i] == 3 ? 0 : 0xFF) << i;
  amiga_rsc_free_picture(&p);
}

TEST(AmigaIlbm, RefusesEachFault) {
  const IlbmWriter base = sample_ilbm(16, 3, 2);
  auto built = [&](std::function<void(IlbmWriter&)> f) {
    IlbmWriter w = base;
    f(w);
    return ilbm_build(w);
  };
  auto chunks = [&](std::vector<AmigaBytes> list) { return iff_form("ILBM", list); };
  const AmigaBytes bmhd = iff_chunk("BMHD", ilbm_bmhd(base));
  const AmigaBytes cmap = iff_chunk("CMAP", base.cmap);
  const AmigaBytes body = iff_chunk("BODY", ilbm_body(base));
  AmigaBytes run_across(body);
  {
    // A ByteRun1 run of 3 bytes in a 2-byte plane row.
    IlbmWriter w = base;
    AmigaBytes b = ilbm_body(w);
    b.insert(b.begin(), {0xFE, 0x00});
    run_across = iff_chunk("BODY", b);
  }
  IlbmWriter nine = sample_ilbm(8, 2, 4);
  nine.cmap.resize(24);  // 8 colours
  for (auto& v : nine.pixels) v = static_cast<uint8_t>(v % 8);
  nine.pixels[5] = 9;
  struct Case {
    const char* what;
    AmigaBytes file;
    int32_t result;
  };
  const std::vector<Case> cases = {
      {"a CMAP of 8 colours and pixel 9", ilbm_build(nine), 2},
      {"HAM", built([](IlbmWriter& w) { w.camg = 0x800; }), 5},
      {"extra half-brite", built([](IlbmWriter& w) { w.camg = 0x80; }), 5},
      {"a run across a row end", chunks({bmhd, cmap, run_across}), 2},
      {"BODY short", chunks({bmhd, cmap, iff_chunk("BODY", {0x01, 0xFF})}), 2},
      {"uncompressed BODY one byte long", built([](IlbmWriter& w) { w.compression = 0; }), 0},
      {"not FORM", [&] { AmigaBytes b = built([](IlbmWriter&) {}); b[0] = 'X'; return b; }(), 5},
      {"not ILBM", iff_form("PBM ", {bmhd, cmap, body}), 5},
      {"FORM size past the data", [&] { AmigaBytes b = built([](IlbmWriter&) {}); b.pop_back(); return b; }(), 1},
      {"an empty form", iff_form("ILBM", {}), 2},
      {"a chunk past the form", [&] { AmigaBytes b = chunks({bmhd, cmap, body}); store_be32(b.data() + b.size() - body.size() + 4, 999); return b; }(), 1},
      {"no BMHD", chunks({cmap, body}), 2},
      {"no CMAP", chunks({bmhd, body}), 2},
      {"no BODY", chunks({bmhd, cmap}), 2},
      {"two BMHD", chunks({bmhd, bmhd, cmap, body}), 2},
      {"two BODY", chunks({bmhd, cmap, body, body}), 2},
      {"BMHD of 21 bytes", chunks({iff_chunk("BMHD", AmigaBytes(21, 0)), cmap, body}), 2},
      {"CMAP of 769 bytes", chunks({bmhd, iff_chunk("CMAP", AmigaBytes(769, 0)), body}), 2},
      {"CMAP of 4 bytes", chunks({bmhd, iff_chunk("CMAP", AmigaBytes(4, 0)), body}), 2},
      {"CAMG of 2 bytes", chunks({bmhd, cmap, iff_chunk("CAMG", {0, 0}), body}), 2},
      {"other chunks skipped", chunks({iff_chunk("ANNO", {'h', 'i', '!'}), bmhd, cmap, body}), 0},
      {"9 planes", built([](IlbmWriter& w) { w.planes = 9, w.pixels.assign(48, 0); }), 5},
      {"masking 3", built([](IlbmWriter& w) { w.masking = 3; }), 5},
      {"compression 2", built([](IlbmWriter& w) { w.compression = 2; }), 5},
      {"width 641", built([](IlbmWriter& w) { w.width = 641, w.height = 1, w.pixels.assign(641, 0); }), 3},
      {"height 0", built([](IlbmWriter& w) { w.height = 0, w.pixels.clear(); }), 3},
  };
  for (const Case& c : cases) {
    M68Picture p;
    EXPECT_EQ(load_picture(c.file, &p), c.result) << c.what;
    amiga_rsc_free_picture(&p);
  }
  // Uncompressed: the BODY must hold all rows exactly.
  IlbmWriter w = base;
  w.compression = 0;
  AmigaBytes exact = ilbm_body(w);
  for (int32_t delta : {-1, 1}) {
    AmigaBytes b = exact;
    b.resize(b.size() + delta);
    M68Picture p;
    EXPECT_EQ(load_picture(iff_form("ILBM", {iff_chunk("BMHD", ilbm_bmhd(w)), cmap, iff_chunk("BODY", b)}), &p), 2) << delta;
  }
}

// ---------------------------------------------------------------- netpbm files

bool have_netpbm() { return std::system("command -v ppmtoilbm >/dev/null 2>&1 && command -v ilbmtoppm >/dev/null 2>&1") == 0; }

std::filesystem::path scratch(const char* name) {
  const auto dir = std::filesystem::path(QOR_BINARY_DIR) / "amiga_netpbm";
  std::filesystem::create_directories(dir);
  return dir / name;
}

Bytes read_all(const std::filesystem::path& p) { return read_file_bytes(p); }

// A P6 picture of `colours` colours in blocks, stripes and noise.
void write_ppm(const std::filesystem::path& p, uint32_t w, uint32_t h, uint32_t colours) {
  std::ofstream out(p, std::ios::binary);
  out << "P6\n" << w << " " << h << "\n255\n";
  std::mt19937 rng(colours);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t c = (x / 5 + y / 3 + (rng() % 7 == 0 ? rng() : 0)) % colours;
      const uint8_t rgb[3] = {static_cast<uint8_t>(c * 8), static_cast<uint8_t>(255 - c * 5), static_cast<uint8_t>((c * 37) & 0xF0)};
      out.write(reinterpret_cast<const char*>(rgb), 3);
    }
  }
}

// The pixels of a P6 file with maxval 255: width x height x 3 bytes.
Bytes ppm_rgb(const std::filesystem::path& ppm) {
  Bytes b = read_all(ppm);
  size_t at = 0;
  for (int fields = 0; fields < 4; ++at) {  // "P6", width, height, maxval, each ended by white space
    if (std::isspace(b[at]) && at > 0 && !std::isspace(b[at - 1])) ++fields;
  }
  return Bytes(b.begin() + at, b.end());
}

// ilbmtoppm's pixels.
Bytes oracle_rgb(const std::filesystem::path& ilbm) {
  const auto ppm = scratch("oracle.ppm");
  const std::string cmd = "ilbmtoppm " + ilbm.string() + " > " + ppm.string() + " 2>/dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  return ppm_rgb(ppm);
}

TEST(AmigaNetpbm, PpmtoilbmFilesDecodeAsIlbmtoppmSays) {
  if (!have_netpbm()) GTEST_SKIP() << "netpbm (ppmtoilbm, ilbmtoppm) is not installed";
  const auto ppm = scratch("in.ppm");
  const auto two = scratch("two.ppm");
  const auto pbm = scratch("mask.pbm");
  write_ppm(ppm, 37, 23, 20);
  write_ppm(two, 37, 23, 2);  // this netpbm's ppmtoilbm -transparent aborts above two colours
  {
    std::ofstream m(pbm, std::ios::binary);
    m << "P4\n37 23\n";
    for (int y = 0; y < 23; ++y) {
      uint8_t row[5] = {};
      for (int x = 0; x < 37; ++x) {
        if ((y * 37 + x) % 3 == 0) row[x / 8] = static_cast<uint8_t>(row[x / 8] | 0x80 >> (x % 8));  // black
      }
      m.write(reinterpret_cast<const char*>(row), 5);
    }
  }
  struct Case {
    const char* what;
    std::string options;
    std::filesystem::path input;
    uint8_t masking;
  };
  const std::vector<Case> cases = {
      {"ByteRun1", "", ppm, 0},
      {"uncompressed", "-cmethod none", ppm, 0},
      {"transparent colour", "-transparent '#00ff00'", two, 2},
      {"mask file", "-maskfile " + pbm.string(), ppm, 1},
  };
  for (const Case& c : cases) {
    const auto ilbm = scratch("out.ilbm");
    const std::string cmd = "ppmtoilbm " + c.options + " " + c.input.string() + " > " + ilbm.string() + " 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << c.what;
    const Bytes file = read_all(ilbm);
    M68Picture p;
    ASSERT_EQ(load_picture(file, &p), 0) << c.what;
    EXPECT_EQ(p.masking, c.masking) << c.what;
    const Bytes rgb = oracle_rgb(ilbm);
    const Bytes input = ppm_rgb(c.input);
    ASSERT_EQ(rgb.size(), size_t{37} * 23 * 3) << c.what;
    for (size_t i = 0; i < size_t{37} * 23; ++i) {
      for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(p.palette[3 * p.pixels[i] + k], (rgb[3 * i + k] >> 4) * 17) << c.what << " pixel " << i;
      }
      if (c.masking == 1) {
        ASSERT_EQ(p.mask[i], i % 3 ? 0 : 0xFF) << "black in the mask file is opaque: " << i;
      }
      if (c.masking == 2) {
        const bool green = input[3 * i] == 0 && input[3 * i + 1] == 255 && input[3 * i + 2] == 0;
        ASSERT_EQ(p.mask[i], green ? 0 : 0xFF) << "the input's green is transparent: " << i;
      }
    }
    amiga_rsc_free_picture(&p);
  }
  // HAM pictures are refused.
  write_ppm(ppm, 16, 4, 200);
  const auto ham = scratch("ham.ilbm");
  ASSERT_EQ(std::system(("ppmtoilbm -hamforce " + ppm.string() + " > " + ham.string() + " 2>/dev/null").c_str()), 0);
  M68Picture p;
  EXPECT_EQ(load_picture(read_all(ham), &p), 5);
}

// ---------------------------------------------------------------- ST pictures

int32_t load_st(const Bytes& file, M68Picture* p, const uint8_t* palette) {
  std::memset(p, 0x5A, sizeof *p);
  const int32_t r = amiga_rsc_ilbm_load(file.data(), file.size(), palette, p);
  if (r != 0) {
    EXPECT_EQ(p->pixels, nullptr);
    EXPECT_EQ(p->width, 0);
  }
  return r;
}

uint8_t st_palette[768];

TEST(AmigaSt, ThirtyTwoColourPpmtoilbmGivesItsLowFourBits) {
  if (!have_netpbm()) GTEST_SKIP() << "netpbm (ppmtoilbm) is not installed";
  const auto ppm = scratch("st.ppm");
  const auto ilbm = scratch("st.ilbm");
  write_ppm(ppm, 64, 30, 32);
  ASSERT_EQ(std::system(("ppmtoilbm " + ppm.string() + " > " + ilbm.string() + " 2>/dev/null").c_str()), 0);
  const Bytes file = read_all(ilbm);
  ASSERT_EQ(file[28], 5);  // five planes
  M68Picture full, st;
  ASSERT_EQ(load_picture(file, &full), 0);
  for (int i = 0; i < 768; ++i) st_palette[i] = static_cast<uint8_t>(i);
  ASSERT_EQ(load_st(file, &st, st_palette), 0);
  EXPECT_EQ(st.colours, 16);
  EXPECT_EQ(st.mask, nullptr);
  EXPECT_EQ(std::memcmp(st.palette, st_palette, 768), 0);
  for (size_t i = 0; i < 64 * 30; ++i) ASSERT_EQ(st.pixels[i], full.pixels[i] & 15) << i;
  amiga_rsc_free_picture(&full);
  amiga_rsc_free_picture(&st);
}

IlbmWriter st_picture(uint16_t width, uint16_t height) {
  IlbmWriter w = sample_ilbm(width, height, 5, 11);
  w.cmap.clear();  // the ST reader takes no CMAP
  return w;
}

// Each plane row as one ByteRun1 copy of the whole row, as a reader that stops after width / 8
// bytes needs for widths that are not multiples of 16.
AmigaBytes st_body_copies(const IlbmWriter& w) {
  IlbmWriter raw = w;
  raw.compression = 0;
  const AmigaBytes rows = ilbm_body(raw);
  const size_t row_bytes = ((w.width + 15u) >> 4) * 2;
  AmigaBytes body;
  for (size_t at = 0; at < rows.size(); at += row_bytes) {
    body.push_back(static_cast<uint8_t>(row_bytes - 1));
    body.insert(body.end(), rows.begin() + at, rows.begin() + at + row_bytes);
  }
  return body;
}

AmigaBytes st_file(const IlbmWriter& w, const AmigaBytes& body) {
  return iff_form("ILBM", {iff_chunk("BMHD", ilbm_bmhd(w)), iff_chunk("BODY", body)});
}

TEST(AmigaSt, RowsPlanesAndTheShortLastRow) {
  struct Case {
    const char* what;
    uint16_t width, height;
    size_t cut;   // BODY bytes dropped from the end
  };
  for (const Case& c : std::vector<Case>{{"320 x 200", 320, 200, 0}, {"400 rows keep 200", 48, 400, 0},
                                         {"the last row without plane 4", 32, 9, 0}, {"width 20", 20, 3, 0}}) {
    IlbmWriter w = st_picture(c.width, c.height);
    AmigaBytes body = c.width % 16 ? st_body_copies(w) : ilbm_body(w);
    if (c.what[4] == 'l') {  // strip the last row's fifth plane (ByteRun1 of its plane row)
      AmigaBytes last_plane(((c.width + 15) >> 4) * 2, 0);
      for (uint32_t x = 0; x < c.width; ++x) {
        if ((w.pixels[(c.height - 1u) * size_t{c.width} + x] >> 4) & 1) last_plane[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
      body.resize(body.size() - byterun1(last_plane).size());
    }
    M68Picture p;
    ASSERT_EQ(load_st(st_file(w, body), &p, st_palette), 0) << c.what;
    EXPECT_EQ(p.width, c.width) << c.what;
    const uint16_t rows = std::min<uint16_t>(c.height, 200);
    EXPECT_EQ(p.height, rows) << c.what;
    for (uint32_t y = 0; y < rows; ++y) {
      for (uint32_t x = 0; x < c.width; ++x) {
        const uint8_t want = x < (c.width & ~7u) ? w.pixels[size_t{y} * c.width + x] & 15 : 0;
        EXPECT_EQ(p.pixels[size_t{y} * c.width + x], want) << c.what << " " << x << "," << y;
      }
    }
    amiga_rsc_free_picture(&p);
  }
}

TEST(AmigaSt, RefusesEachFault) {
  const IlbmWriter w = st_picture(16, 2);
  const AmigaBytes body = ilbm_body(w);
  const AmigaBytes good = st_file(w, body);
  auto with_bmhd = [&](std::function<void(IlbmWriter&)> f) {
    IlbmWriter v = w;
    f(v);
    return st_file(v, body);
  };
  // A plane row of a 320-wide picture: 39 bytes copied, then a run of 129 fills the 168-byte buffer.
  IlbmWriter wide = st_picture(320, 1);
  AmigaBytes full_run = {38};
  full_run.insert(full_run.end(), 39, 0xFF);
  full_run.insert(full_run.end(), {128, 0x00});
  AmigaBytes full_body;
  for (int plane = 0; plane < 4; ++plane) full_body.insert(full_body.end(), full_run.begin(), full_run.end());
  struct Case {
    const char* what;
    AmigaBytes file;
    int32_t result;
  };
  const std::vector<Case> cases = {
      {"39 bytes", AmigaBytes(good.begin(), good.begin() + 39), 2},
      {"BMHD not first", iff_form("ILBM", {iff_chunk("CMAP", {0, 0, 0}), iff_chunk("BMHD", ilbm_bmhd(w)), iff_chunk("BODY", body)}), 2},
      {"4 planes", with_bmhd([](IlbmWriter& v) { v.planes = 4; }), 5},
      {"uncompressed", with_bmhd([](IlbmWriter& v) { v.compression = 0; }), 5},
      {"width 7", with_bmhd([](IlbmWriter& v) { v.width = 7; }), 5},
      {"width 321", with_bmhd([](IlbmWriter& v) { v.width = 321; }), 5},
      {"height 0", with_bmhd([](IlbmWriter& v) { v.height = 0; }), 5},
      {"height 401", with_bmhd([](IlbmWriter& v) { v.height = 401; }), 5},
      {"no BODY", iff_form("ILBM", {iff_chunk("BMHD", ilbm_bmhd(w)), iff_chunk("ANNO", {1, 2})}), 1},
      {"a chunk past the data", [&] { AmigaBytes b = iff_form("ILBM", {iff_chunk("BMHD", ilbm_bmhd(w)), iff_chunk("ANNO", {1, 2})}); b.pop_back(); return b; }(), 1},
      {"an odd chunk at the very end", [&] { AmigaBytes b = iff_form("ILBM", {iff_chunk("BMHD", ilbm_bmhd(w)), iff_chunk("ANNO", {1})}); b.pop_back(); return b; }(), 1},
      {"BODY input missing", AmigaBytes(good.begin(), good.end() - 3), 1},
      {"a BODY size past the data is cut there", [&] { AmigaBytes b = good; store_be32(b.data() + b.size() - body.size() - 4, 0x7FFFFFFF); return b; }(), 0},
      {"a run filling the 168-byte row", st_file(wide, full_body), 0},
  };
  for (const Case& c : cases) {
    M68Picture p;
    EXPECT_EQ(load_st(c.file, &p, st_palette), c.result) << c.what;
    amiga_rsc_free_picture(&p);
  }
  M68Picture p;
  EXPECT_EQ(amiga_rsc_ilbm_load(good.data(), good.size(), nullptr, &p), 2);
  EXPECT_EQ(amiga_rsc_ilbm_load(nullptr, 0, st_palette, &p), 2);
  EXPECT_EQ(amiga_rsc_ilbm_load(good.data(), good.size(), st_palette, nullptr), 3);
}

// ---------------------------------------------------------------- fonts

FontWriter sample_font() {
  FontWriter f;
  f.y_size = 5;
  f.baseline = 4;
  f.x_size = 5;
  f.lo_char = 'A';
  f.glyphs = {
      {".##.", "#..#", "####", "#..#", "#..#"},      // A
      {"###.", "#..#", "###.", "#..#", "###."},      // B
      {".###", "#...", "#...", "#...", ".###"},      // C
      {"#", "#", "#", "#", "#"},                     // D: one column wide
  };
  f.spacing = {5, 5, 5, 2};
  f.kerning = {0, 0, 0, 1};
  return f;
}

int32_t load_font(const Bytes& file, M68Font* font) {
  std::memset(font, 0x5A, sizeof *font);
  const int32_t r = amiga_rsc_font_load(file.data(), file.size(), font);
  if (r != 0) {
    EXPECT_EQ(font->file, nullptr);
    EXPECT_EQ(font->hunk, nullptr);
    EXPECT_EQ(font->file_size, 0u);
  }
  return r;
}

// Text drawn glyph after glyph: kerning before, spacing after.
std::string render(const M68Font& font, const std::string& text) {
  std::vector<std::string> rows(font.y_size, std::string(40, '.'));
  int32_t pen = 0;
  for (char ch : text) {
    M68Glyph g;
    if (!amiga_rsc_font_char(&font, static_cast<uint8_t>(ch), &g)) continue;
    pen += g.kerning;
    for (int32_t y = 0; y < font.y_size; ++y) {
      for (int32_t x = 0; x < g.width; ++x) {
        if (amiga_rsc_font_pixel(&font, &g, x, y)) rows[y][pen + x] = '#';
      }
    }
    pen += g.spacing;
  }
  std::string out;
  for (auto& r : rows) out += r.substr(0, static_cast<size_t>(pen)) + "\n";
  return out;
}

TEST(AmigaFont, BuiltFontRendersToTheGoldenBitmap) {
  const FontWriterFile built = font_writer_build(sample_font());
  for (const Bytes& file : {built.bytes, rnc_pack(built.bytes)}) {
    M68Font font;
    ASSERT_EQ(load_font(file, &font), 0);
    EXPECT_EQ(font.file_size, built.bytes.size());
    EXPECT_EQ(font.hunk, font.file + 32);
    EXPECT_EQ(font.hunk_size, built.hunk_size);
    EXPECT_EQ(font.y_size, 5);
    EXPECT_EQ(font.baseline, 4);
    EXPECT_EQ(font.lo_char, 'A');
    EXPECT_EQ(font.hi_char, 'D');
    // D is kerned one column right and spaced 2; '?' is not in the font
    EXPECT_EQ(render(font, "ABCDA?"),
              ".##..###...###..#..##..\n"
              "#..#.#..#.#.....#.#..#.\n"
              "####.###..#.....#.####.\n"
              "#..#.#..#.#.....#.#..#.\n"
              "#..#.###...###..#.#..#.\n");
    M68Glyph g;
    EXPECT_EQ(amiga_rsc_font_char(&font, 'A' - 1, &g), 0);
    EXPECT_EQ(amiga_rsc_font_char(&font, 'D' + 1, &g), 0);  // hi_char + 1
    EXPECT_EQ(amiga_rsc_font_char(&font, 0x141, &g), 0);
    EXPECT_EQ(amiga_rsc_font_char(nullptr, 'A', &g), 0);
    EXPECT_EQ(amiga_rsc_font_char(&font, 'A', nullptr), 0);
    ASSERT_EQ(amiga_rsc_font_char(&font, 'D', &g), 1);
    EXPECT_EQ(g.width, 1);
    EXPECT_EQ(g.offset, 12);
    EXPECT_EQ(g.spacing, 2);
    EXPECT_EQ(g.kerning, 1);
    // Outside the glyph: 0, even where the bitmap beside it is set.
    EXPECT_EQ(amiga_rsc_font_pixel(&font, &g, 0, 0), 1);
    for (auto [x, y] : std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {-1, 0}, {0, 5}, {0, -1}}) {
      EXPECT_EQ(amiga_rsc_font_pixel(&font, &g, x, y), 0) << x << "," << y;
    }
    M68Glyph far = g;
    far.width = 64;
    far.offset = static_cast<uint16_t>(font.modulo * 8 - 1);
    EXPECT_EQ(amiga_rsc_font_pixel(&font, &far, 1, 0), 0);  // past the bitmap row
    EXPECT_EQ(amiga_rsc_font_pixel(nullptr, &g, 0, 0), 0);
    amiga_rsc_free_font(&font);
    EXPECT_EQ(font.file, nullptr);
    EXPECT_EQ(amiga_rsc_font_char(&font, 'A', &g), 0);
  }
  // Without spacing or kerning tables: x_size and 0.
  FontWriter plain = sample_font();
  plain.spacing.clear();
  plain.kerning.clear();
  plain.symbols = false;
  M68Font font;
  ASSERT_EQ(load_font(font_writer_build(plain).bytes, &font), 0);
  M68Glyph g;
  ASSERT_EQ(amiga_rsc_font_char(&font, 'B', &g), 1);
  EXPECT_EQ(g.spacing, 5);
  EXPECT_EQ(g.kerning, 0);
  amiga_rsc_free_font(&font);
}

TEST(AmigaFont, RefusesEachFault) {
  const FontWriterFile built = font_writer_build(sample_font());
  const uint32_t h = built.hunk;
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    int32_t result;
  };
  auto field16 = [h](uint32_t at, uint16_t v) { return [h, at, v](Bytes& b) { store_be16(b.data() + h + at, v); }; };
  auto field32 = [h](uint32_t at, uint32_t v) { return [h, at, v](Bytes& b) { store_be32(b.data() + h + at, v); }; };
  const uint32_t r = built.reloc_at;  // count, target, offsets 92 98 102 106
  const std::vector<Case> cases = {
      {"a relocation listed twice", [r](Bytes& b) { store_be32(b.data() + r + 8 + 4, 92); }, 2},
      {"a colour font", [h](Bytes& b) { b[h + 80] |= 0x40; }, 5},
      {"char data not relocated", [r](Bytes& b) { store_be32(b.data() + r + 8, 100); }, 2},
      {"an odd relocation", [r](Bytes& b) { store_be32(b.data() + r + 8, 93); }, 2},
      {"a relocation past the hunk", [r, &built](Bytes& b) { store_be32(b.data() + r + 8, built.hunk_size - 2); }, 2},
      {"a relocation to hunk 1", [r](Bytes& b) { store_be32(b.data() + r + 4, 1); }, 2},
      {"HUNK_END not last", [](Bytes& b) { b.insert(b.end(), 4, 0); }, 2},
      {"no HUNK_END", [](Bytes& b) { b.resize(b.size() - 4); }, 2},
      {"31 bytes", [](Bytes& b) { b.resize(31); }, 2},
      {"two hunks", [](Bytes& b) { store_be32(b.data() + 8, 2); }, 2},
      {"a data hunk", [](Bytes& b) { store_be32(b.data() + 24, kHunkData); }, 2},
      {"code longer than the file", [](Bytes& b) { store_be32(b.data() + 28, 100000); }, 2},
      {"code above the header's size", [](Bytes& b) { store_be32(b.data() + 20, load_be32(b.data() + 28) - 1); }, 2},
      {"no MOVEQ/RTS", [h](Bytes& b) { b[h + 3] = 0x71; }, 2},
      {"no file id", field16(18, 0x0F81), 2},
      {"y_size 0", field16(78, 0), 2},
      {"y_size 65", field16(78, 65), 2},
      {"baseline = y_size", field16(84, 5), 2},
      {"x_size -1", field16(82, 0xFFFF), 2},
      {"modulo 0", field16(96, 0), 2},
      {"hi_char below lo_char", [h](Bytes& b) { b[h + 91] = 'A' - 1; }, 2},
      {"char data past the hunk", field32(92, 0x10000), 2},
      {"char loc table cut by the hunk", [h](Bytes& b) { b[h + 91] = 'Z' + 20; }, 2},
      {"a glyph wider than 64", [h](Bytes& b) { store_be16(b.data() + h + load_be32(b.data() + h + 98) + 2, 65); }, 2},
      {"a glyph past the bitmap row", [h](Bytes& b) { store_be16(b.data() + h + load_be32(b.data() + h + 98), 30); }, 2},
      {"RNC damage is its result", [](Bytes& b) { b = rnc_pack(b); b[3] = 2; }, 5},
  };
  for (const Case& c : cases) {
    Bytes b = built.bytes;
    c.damage(b);
    M68Font font;
    EXPECT_EQ(load_font(b, &font), c.result) << c.what;
    amiga_rsc_free_font(&font);
  }
  FontWriter small = sample_font();
  small.glyphs.resize(1);
  small.spacing.clear();
  small.kerning.clear();
  M68Font font;
  EXPECT_EQ(load_font(font_writer_build(small).bytes, &font), 0);
  amiga_rsc_free_font(&font);
  EXPECT_EQ(amiga_rsc_font_load(built.bytes.data(), built.bytes.size(), nullptr), 3);
  amiga_rsc_free_font(nullptr);
}

TEST(AmigaResult, Texts) {
  const std::vector<std::pair<int32_t, const char*>> texts = {
      {0, "Decoded"}, {1, "Truncated Amiga resource"}, {2, "Malformed Amiga resource"},
      {3, "Amiga resource size or index out of range"}, {4, "Amiga resource CRC mismatch"},
      {5, "Unsupported Amiga resource format"}, {6, "Unknown Amiga resource error"}, {-1, "Unknown Amiga resource error"}};
  for (auto [code, text] : texts) EXPECT_STREQ(amiga_rsc_error_text(code), text) << code;
}

}  // namespace
