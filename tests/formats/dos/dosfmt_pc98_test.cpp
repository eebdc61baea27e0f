// The PC-98 file set: pictures of four LZ77 planes (each refusal, the last plane's overrun, a
// plane that never leaves its 32,000 bytes) and the loading of the 133 files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "formats/dos/dosfmt_pc98.h"
#include "host/host_bytes.h"
#include "support/dos_edition.h"

namespace {

Bytes palette_bytes() {
  Bytes p(48);
  for (int i = 0; i < 48; ++i) p[i] = static_cast<uint8_t>(0xF0 | (i & 15));
  return p;
}

struct Pc98Decoded {
  int32_t code;
  Pc98Picture pic;
  Bytes work;
};
Pc98Decoded decode(const Bytes& file) {
  Pc98Decoded d;
  d.work.assign(kPc98WorkBytes, 0);
  d.code = dos_pc98_pic_decode(file.data(), file.size(), &d.pic, d.work.data());
  return d;
}

// Offsets of the four plane lengths in a built picture.
std::vector<uint32_t> plane_starts(const Bytes& file) {
  std::vector<uint32_t> at;
  uint32_t p = 56;
  for (int i = 0; i < 4; ++i) {
    at.push_back(p);
    p += 2 + load_le16(file.data() + p);
  }
  return at;
}

TEST(Pc98Picture, PlanesCombineIntoPixels) {
  const Bytes pixels = pc98_pattern(5);
  const Bytes file = pc98_pic_build(pixels, palette_bytes());
  Pc98Decoded d = decode(file);
  ASSERT_EQ(d.code, 0);
  EXPECT_EQ(d.pic.overrun, 0);
  EXPECT_EQ(d.pic.palette[47], 15);
  EXPECT_EQ(d.pic.palette[16], 0);
  ASSERT_EQ(d.pic.pixels, d.work.data());
  EXPECT_EQ(std::memcmp(d.pic.pixels, pixels.data(), kPc98Pixels), 0);
  // Neighbours of one plane byte differ too: its leftmost pixel is bit 7, and every plane has its
  // own bit of the colour.
  Bytes mixed(kPc98Pixels);
  for (uint32_t i = 0; i < kPc98Pixels; ++i) mixed[i] = static_cast<uint8_t>((i * 7 + i / kPc98Width) % 16);
  Pc98Decoded m = decode(pc98_pic_build(mixed, palette_bytes()));
  ASSERT_EQ(m.code, 0);
  EXPECT_EQ(std::memcmp(m.pic.pixels, mixed.data(), kPc98Pixels), 0);
  EXPECT_EQ(m.pic.pixels[1], 7);
  EXPECT_EQ(m.pic.pixels[kPc98Width + 2], 15);
  // An all-zero picture fits the smallest listed size with 256-byte matches.
  EXPECT_LE(pc98_pic_build(Bytes(kPc98Pixels, 0), palette_bytes()).size(), 1744u);
}

TEST(Pc98Picture, HeaderAndPlaneRefusals) {
  const Bytes good = pc98_pic_build(pc98_pattern(1), palette_bytes());
  const std::vector<uint32_t> at = plane_starts(good);
  struct Case {
    const char* what;
    Bytes file;
    int32_t code;
  };
  auto changed = [&good](uint32_t offset, uint16_t value) {
    Bytes f = good;
    store_le16(f.data() + offset, value);
    return f;
  };
  const Case cases[] = {
      {"57 bytes", Bytes(good.begin(), good.begin() + 57), 1},
      {"first word", changed(0, 0x4801), 4},
      {"header size", changed(2, 57), 4},
      {"width", changed(4, 639), 5},
      {"height", changed(6, 401), 5},
      {"first plane cut", Bytes(good.begin(), good.begin() + at[0] + 20), 1},
      {"third plane's length missing", Bytes(good.begin(), good.begin() + at[2] + 1), 1},
      {"first plane longer than its length", changed(at[0], load_le16(good.data() + at[0]) - 1), 4},
  };
  for (const Case& c : cases) EXPECT_EQ(decode(c.file).code, c.code) << c.what;
}

TEST(Pc98Picture, TheLastPlaneMayOverrunItsLength) {
  Bytes f = pc98_pic_build(pc98_pattern(2), palette_bytes());
  const std::vector<uint32_t> at = plane_starts(f);
  store_le16(f.data() + at[3], load_le16(f.data() + at[3]) - 5);
  Pc98Decoded d = decode(f);
  ASSERT_EQ(d.code, 0);
  EXPECT_EQ(d.pic.overrun, 1);
  EXPECT_EQ(std::memcmp(d.pic.pixels, pc98_pattern(2).data(), kPc98Pixels), 0);
  // It may also declare more than the file holds.
  store_le16(f.data() + at[3], 0xFFFF);
  d = decode(f);
  EXPECT_EQ(d.code, 0);
  EXPECT_EQ(d.pic.overrun, 0);
}

// A plane as the LZ77 code, written by hand: each op is its flag bits and bytes.
struct PlaneWriter {
  Bytes out{0, 0};
  size_t word_at = 0;
  uint32_t word = 0, bits = 0;
  void bit(uint32_t b) {
    word |= b << bits;
    if (++bits == 16) {
      store_le16(out.data() + word_at, word);
      word = bits = 0;
      word_at = out.size();
      out.insert(out.end(), {0, 0});
    }
  }
  void literal(uint8_t v) { bit(1), out.push_back(v); }
  void long_match(uint32_t distance, uint32_t length) {  // 10 to 256
    bit(0), bit(1);
    const uint32_t v = 8192 - distance;
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>((v >> 8) << 3));
    out.push_back(static_cast<uint8_t>(length - 1));
  }
  void short_match(uint32_t distance, uint32_t length) {  // 2 to 5
    bit(0), bit(0), bit((length - 2) >> 1), bit((length - 2) & 1);
    out.push_back(static_cast<uint8_t>(256 - distance));
  }
  Bytes end() {
    bit(0), bit(1);
    out.insert(out.end(), {0, 0, 0});
    store_le16(out.data() + word_at, word);
    return out;
  }
};

int32_t plane(const Bytes& code, Bytes* out, uint64_t* stop) {
  out->assign(kPc98PlaneBytes, 0xEE);
  return dos_pc98_plane_decode(code.data(), code.size(), 0, out->data(), stop);
}

TEST(Pc98Plane, MatchesRepeatAndBoundsAreKept) {
  PlaneWriter w;
  w.literal('a');
  w.literal('b');
  w.short_match(2, 5);  // "ababa": overlapping copies repeat the pattern
  for (int i = 0; i < 124; ++i) w.long_match(1, 256);
  w.long_match(1, 249);
  Bytes code = w.end();
  Bytes out;
  uint64_t stop = 0;
  ASSERT_EQ(plane(code, &out, &stop), 0);
  EXPECT_EQ(stop, code.size());
  EXPECT_EQ(std::string(out.begin(), out.begin() + 8), "abababaa");
  EXPECT_EQ(out[31999], 'a');

  // One byte short of the plane: "a picture size".
  PlaneWriter shortw;
  shortw.literal('a');
  for (int i = 0; i < 124; ++i) shortw.long_match(1, 256);
  shortw.long_match(1, 254);
  EXPECT_EQ(plane(shortw.end(), &out, &stop), 5);

  // A distance reaching before the first byte: "an LZW code".
  PlaneWriter before;
  before.literal('a');
  before.short_match(2, 2);
  EXPECT_EQ(plane(before.end(), &out, &stop), 6);

  // Running out of input: truncated.
  EXPECT_EQ(plane(Bytes(code.begin(), code.end() - 1), &out, &stop), 1);
}

TEST(Pc98Plane, BytesPastThePlaneAreCountedNotStoredNorRead) {
  // 32,010 bytes, then a match whose source lies past the plane: only counted. The plane buffer
  // is exactly 32,000 bytes, so a read or write beyond it would be caught.
  PlaneWriter w;
  w.literal('x');
  for (int i = 0; i < 124; ++i) w.long_match(1, 256);
  w.long_match(1, 255);  // 32,000
  for (int i = 0; i < 10; ++i) w.literal(static_cast<uint8_t>('0' + i));
  w.short_match(5, 4);
  w.long_match(3000, 200);
  const Bytes code = w.end();
  Bytes out;
  uint64_t stop = 0;
  ASSERT_EQ(plane(code, &out, &stop), 0);
  EXPECT_EQ(out[31999], 'x');
  EXPECT_EQ(stop, code.size());
}

class Pc98Set : public ::testing::Test {
 protected:
  void SetUp() override {
    table = pinned_table_for(nullptr, &pc98_edition());
    pinned_install(table.rows.data(), static_cast<uint32_t>(table.rows.size()));
  }
  void TearDown() override {
    dos_pc98_close();
    pinned_install(nullptr, 0);
  }
  PinnedTable table;
};

TEST_F(Pc98Set, TheWholeSetLoads) {
  Pc98Edition edition = pc98_edition();
  EXPECT_EQ(edition.files.size(), 133u);
  char failing[64] = "x";
  ASSERT_EQ(dos_pc98_load(pc98_edition_read, &edition, failing), 1) << failing;
  EXPECT_STREQ(failing, "");
  EXPECT_EQ(dos_data_pc98_present(), 1);
  const int32_t arch = dos_pc98_index("arch.pic");
  ASSERT_GE(arch, 0);
  const Pc98Picture* pic = dos_pc98_picture_at(arch);
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(std::memcmp(pic->pixels, pc98_pattern(arch).data(), kPc98Pixels), 0);
  uint32_t size = 0;
  EXPECT_EQ(dos_pc98_file_at(arch, &size), nullptr);
  const int32_t spdata = dos_pc98_index("SPDATA.DAT");
  const uint8_t* raw = dos_pc98_file_at(spdata, &size);
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(size, 360u);
  EXPECT_EQ(std::memcmp(raw, edition.files.at("SPDATA.DAT").data(), 360), 0);
  EXPECT_EQ(dos_pc98_picture_at(spdata), nullptr);
  EXPECT_EQ(dos_pc98_index("NONE.PIC"), -1);
  dos_pc98_close();
  EXPECT_EQ(dos_data_pc98_present(), 0);
  EXPECT_EQ(dos_pc98_picture_at(arch), nullptr);
}

TEST_F(Pc98Set, AFailingFileIsNamedAndLeavesTheSetAbsent) {
  Pc98Edition loaded = pc98_edition();
  ASSERT_EQ(dos_pc98_load(pc98_edition_read, &loaded, nullptr), 1);
  struct Case {
    const char* name;
    void (*change)(Pc98Edition&);
  };
  const Case cases[] = {
      {"SPDATA.DAT", [](Pc98Edition& e) { e.files.erase("SPDATA.DAT"); }},
      {"LOGO.PIC", [](Pc98Edition& e) { e.files.at("LOGO.PIC")[300] ^= 1; }},
      {"KING00.SPC", [](Pc98Edition& e) { e.files.at("KING00.SPC").push_back(0); }},
  };
  for (const Case& c : cases) {
    Pc98Edition edition = pc98_edition();
    c.change(edition);
    char failing[64] = "";
    EXPECT_EQ(dos_pc98_load(pc98_edition_read, &edition, failing), 0);
    EXPECT_STREQ(failing, c.name);
    EXPECT_EQ(dos_data_pc98_present(), 0);
  }
  // An undecodable picture that its digest accepts fails too.
  Pc98Edition edition = pc98_edition();
  store_le16(edition.files.at("MAP.PIC").data() + 4, 641);
  table = pinned_table_for(nullptr, &edition);
  pinned_install(table.rows.data(), static_cast<uint32_t>(table.rows.size()));
  char failing[64] = "";
  EXPECT_EQ(dos_pc98_load(pc98_edition_read, &edition, failing), 0);
  EXPECT_STREQ(failing, "MAP.PIC");
  EXPECT_EQ(dos_pc98_load(nullptr, &edition, failing), 0);
  EXPECT_STREQ(failing, "");
}

}  // namespace
