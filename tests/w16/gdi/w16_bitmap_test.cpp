// Bitmaps and their bits: CreateBitmap's depths, the Win16 row strides of both depths, byte
// limits, bits that cross 64 KiB tiles and bad pointers, bottom-up and top-down 8-bit DIBs and
// the formats that stop the program, tags travelling through GetBitmapBits and SetBitmapBits,
// and a picture made by ImageMagick that comes back pixel for pixel.
#include "w16/w16_graphics_fixture.h"
#include "support/test_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

class W16BitmapTest : public W16GraphicsTest {
 protected:
  static W16Bitmap& bitmap(uint16_t h) { return w16_gdi_object(h)->bitmap; }

  // A BITMAPINFOHEADER followed by a colour table of (red, green, blue) entries.
  static FarPtr dib_header(int32_t width, int32_t height, uint16_t bit_count, uint32_t compression,
                           const std::vector<std::array<uint8_t, 3>>& table) {
    const FarPtr h = block(40 + 4 * static_cast<uint32_t>(table.size()) + 4);
    vm_write32(h, 40);
    vm_write32(vm_far_add(h, 4), static_cast<uint32_t>(width));
    vm_write32(vm_far_add(h, 8), static_cast<uint32_t>(height));
    vm_write16(vm_far_add(h, 12), 1);
    vm_write16(vm_far_add(h, 14), bit_count);
    vm_write32(vm_far_add(h, 16), compression);
    vm_write32(vm_far_add(h, 32), static_cast<uint32_t>(table.size()));
    for (size_t i = 0; i < table.size(); ++i) {
      const FarPtr q = vm_far_add(h, 40 + 4 * static_cast<uint32_t>(i));
      vm_write8(q, table[i][2]);
      vm_write8(vm_far_add(q, 1), table[i][1]);
      vm_write8(vm_far_add(q, 2), table[i][0]);
    }
    return h;
  }
};

TEST_F(W16BitmapTest, CreateBitmapAcceptsDepthsOneAndEightOnly) {
  const FarPtr bits = block(64);
  EXPECT_EQ(CreateBitmap(8, 8, 1, 4, bits), 0);
  EXPECT_EQ(log_lines(host_, kW16CreateBitmapDepthText), 1u);
  const uint16_t eight = CreateBitmap(8, 8, 4, 2, bits);
  ASSERT_NE(eight, 0);
  EXPECT_EQ(bitmap(eight).depth, 8);
  EXPECT_EQ(bitmap(eight).planes, 1);
  EXPECT_EQ(present_.last_bitmap.kind, kCoreBitmapCreated);
  EXPECT_EQ(present_.last_bitmap.bitmap, eight);
  EXPECT_EQ(bitmap(CreateBitmap(3, 1, 1, 1, 0)).tags.entries, 0u) << "depth 1 never gets tags";
  EXPECT_EQ(CreateBitmap(0, 8, 1, 8, 0), 0);
  EXPECT_EQ(CreateBitmap(8, -1, 1, 8, 0), 0);
}

TEST_F(W16BitmapTest, DeviceBitsFollowTheStridesOfBothDepths) {
  // Depth 1, width 10: two bytes a row; columns 8 and 9 are bits 7 and 6 of the second byte.
  const FarPtr in = block(16), out = block(16);
  put_bytes(in, {0xA5, 0xFF, 0x00, 0x40});
  const uint16_t mono = CreateBitmap(10, 2, 1, 1, in);
  ASSERT_EQ(w16_bitmap_stride(&bitmap(mono)), 2);
  const uint8_t row0[10] = {1, 0, 1, 0, 0, 1, 0, 1, 1, 1};
  EXPECT_EQ(std::memcmp(bitmap(mono).pixels, row0, 10), 0);
  EXPECT_EQ(bitmap(mono).pixels[10 + 9], 1);
  put_bytes(out, std::vector<uint8_t>(8, 0x77));
  EXPECT_EQ(GetBitmapBits(mono, 100, out), 4);
  EXPECT_EQ(get_bytes(out, 5), (std::vector<uint8_t>{0xA5, 0xC0, 0x00, 0x40, 0x77}));

  // Depth 8, width 3: four bytes a row; the fourth is ignored coming in and 0 going out.
  put_bytes(in, {1, 2, 3, 99, 4, 5, 6, 98, 7, 8});
  const uint16_t eight = CreateBitmap(3, 2, 1, 8, 0);
  EXPECT_EQ(SetBitmapBits(eight, 1000, in), 8) << "limited to stride x height";
  EXPECT_EQ(present_.last_bitmap.kind, kCoreBitmapChanged);
  EXPECT_EQ(GetBitmapBits(eight, 1000, out), 8);
  EXPECT_EQ(get_bytes(out, 8), (std::vector<uint8_t>{1, 2, 3, 0, 4, 5, 6, 0}));
  EXPECT_EQ(SetBitmapBits(eight, 3, in), 3);
  EXPECT_EQ(GetBitmapBits(eight, 5, out), 5);

  EXPECT_EQ(SetBitmapBits(eight, 8, 0), 0);
  EXPECT_EQ(GetBitmapBits(eight, 0, out), 0);
  EXPECT_EQ(GetBitmapBits(eight, -4, out), 0);
  EXPECT_EQ(GetBitmapBits(0x0E00, 8, out), 0);

  EXPECT_EQ(SetBitmapDimension(eight, 30, -2), 0u);
  EXPECT_EQ(SetBitmapDimension(eight, 1, 1), 0xFFFE001Eu);
  EXPECT_EQ(GetBitmapDimension(eight), 0x00010001u);
  EXPECT_EQ(GetBitmapDimension(0x0E00), 0u);
}

TEST_F(W16BitmapTest, BitsCrossTilesAndBadPointersFaultAtTheirByte) {
  // 300 x 300 = 90,000 bytes: the bits run from the first 64 KiB tile into the second.
  const FarPtr in = block(90000), out = block(90000);
  std::vector<uint8_t> picture(90000);
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i * 7 + i / 300);
  put_bytes(in, picture);
  const uint16_t bm = CreateBitmap(300, 300, 1, 8, in);
  EXPECT_EQ(bitmap(bm).pixels[299 * 300 + 299], picture[89999]);
  EXPECT_EQ(GetBitmapBits(bm, 90000, out), 90000);
  EXPECT_EQ(get_bytes(out, 90000), picture);

  const FarPtr small = block(100);  // its limit is 127
  const CapturedFault f = capture_fault([&] { SetBitmapBits(bm, 90000, small); });
  EXPECT_EQ(f.kind, kVmFaultLimit);
  EXPECT_EQ(f.address, small + 128);
}

// The row copies of 8-bit bits both ways against the byte-at-a-time walk they replaced: the same
// pixels and tags for odd and even widths, partial rows, a start inside a row of the bits' tile and
// bits that run from one 64 KiB tile into the next; without tags too, where an even width's bits
// go in as one piece.
TEST_F(W16BitmapTest, EightBitRowCopiesMatchTheByteWalk) {
  struct Case {
    int16_t width, height;
    uint32_t skip, count;
  };
  for (const int32_t tagging : {1, 0})
  for (const Case& c : {Case{1, 5, 0, UINT32_MAX}, Case{3, 4, 0, 7}, Case{7, 3, 1, 13}, Case{8, 2, 0, 9},
                        Case{8, 8, 0, 64}, Case{6, 5, 3, 17}, Case{301, 250, 0, UINT32_MAX},
                        Case{301, 250, 1000, 75500 - 1}, Case{300, 240, 77, 41000}, Case{300, 240, 5, UINT32_MAX}}) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " from " << c.skip << " tagging " << tagging);
    w16_set_chrome_tagging(tagging);
    const uint32_t stride = (static_cast<uint32_t>(c.width) + 1) & ~1u;
    const uint32_t total = stride * static_cast<uint32_t>(c.height);
    const FarPtr bits = vm_huge_add(block(total + c.skip + 2), c.skip);
    std::vector<uint8_t> src(total);
    for (uint32_t i = 0; i < total; ++i) src[i] = static_cast<uint8_t>(i * 13 + i / stride);
    put_bytes(bits, src);
    w16_fill_chrome_tags(vm_huge_add(bits, 2), 3, 0x80000011u);  // a few tagged bytes, padding among them
    w16_fill_chrome_tags(vm_huge_add(bits, total / 2), 5, 0x80000022u);

    const uint16_t bm = CreateBitmap(c.width, c.height, 1, 8, 0);
    W16Bitmap& b = bitmap(bm);
    const size_t pixels = static_cast<size_t>(c.width) * static_cast<size_t>(c.height);
    for (size_t i = 0; i < pixels; ++i) b.pixels[i] = static_cast<uint8_t>(0xC0 + i % 7);
    std::vector<uint8_t> want(b.pixels, b.pixels + pixels);
    std::vector<uint32_t> want_tags(pixels, 0);
    W16TagView view{};
    w16_far_tag_view(bits, &view);
    const uint32_t n = std::min(c.count, total);
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t x = i % stride, y = i / stride;
      if (x >= static_cast<uint32_t>(c.width)) continue;
      want[y * static_cast<uint32_t>(c.width) + x] = src[i];
      want_tags[y * static_cast<uint32_t>(c.width) + x] = w16_tag_view_read(&view, 0, i);
    }

    EXPECT_EQ(SetBitmapBits(bm, c.count, bits), static_cast<int32_t>(n));
    EXPECT_EQ(std::vector<uint8_t>(b.pixels, b.pixels + pixels), want);
    if (tagging != 0) {
      ASSERT_NE(b.tags.plane0, nullptr);
      EXPECT_EQ(std::vector<uint32_t>(b.tags.plane0, b.tags.plane0 + pixels), want_tags);
    } else {
      EXPECT_EQ(b.tags.plane0, nullptr);
    }

    // And back out: each row's pixels, its padding as 0, nothing past the count.
    const FarPtr out = vm_huge_add(block(total + c.skip + 2), c.skip);
    put_bytes(out, std::vector<uint8_t>(total + 2, 0x77));
    std::vector<uint8_t> back(total + 2, 0x77);
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t x = i % stride, y = i / stride;
      back[i] = x < static_cast<uint32_t>(c.width) ? b.pixels[y * static_cast<uint32_t>(c.width) + x] : 0;
    }
    const auto asked = static_cast<int32_t>(std::min<uint32_t>(c.count, INT32_MAX));
    EXPECT_EQ(GetBitmapBits(bm, asked, out), static_cast<int32_t>(n));
    EXPECT_EQ(get_bytes(out, total + 2), back);
  }
}

TEST_F(W16BitmapTest, DibRowsGoBottomUpOrTopDownThroughTheColourTable) {
  const std::vector<std::array<uint8_t, 3>> table = {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}, {250, 250, 250}};
  const FarPtr bits = block(8);
  put_bytes(bits, {1, 2, 3, 0xEE, 3, 2, 7, 0xEE});  // rows of 4 bytes; index 7 is beyond the table
  const uint16_t dc = GetDC(0);
  const FarPtr up = dib_header(3, 2, 8, 0, table);
  const uint16_t bottom_up = CreateDIBitmap(dc, up, kW16CbmInit, bits, up, 0);
  ASSERT_NE(bottom_up, 0);
  EXPECT_EQ(present_.last_bitmap.kind, kCoreBitmapCreated);
  EXPECT_EQ(present_.last_bitmap.dc, dc);
  const uint8_t want_up[6] = {255, 252, 0, 249, 252, 255};
  EXPECT_EQ(std::memcmp(bitmap(bottom_up).pixels, want_up, 6), 0);

  const FarPtr down = dib_header(3, -2, 8, 0, table);
  const uint16_t top_down = CreateDIBitmap(0, down, kW16CbmInit, bits, down, 0);
  const uint8_t want_down[6] = {249, 252, 255, 255, 252, 0};
  EXPECT_EQ(std::memcmp(bitmap(top_down).pixels, want_down, 6), 0);

  const uint16_t blank = CreateDIBitmap(0, down, 0, 0, 0, 7);
  ASSERT_NE(blank, 0) << "without CBM_INIT the bits and usage are not looked at";
  EXPECT_EQ(bitmap(blank).pixels[0], 0);
  EXPECT_EQ(CreateDIBitmap(0, 0, kW16CbmInit, bits, up, 0), 0);
}

TEST_F(W16BitmapTest, UnsupportedDibsStopTheProgram) {
  const FarPtr bits = block(16);
  struct Case {
    const char* name;
    int32_t width, height;
    uint16_t bit_count;
    uint32_t compression;
    uint32_t init;
    uint16_t usage;
  };
  for (const Case& c : {Case{"4 bits", 4, 4, 4, 0, kW16CbmInit, 0}, Case{"RLE8", 4, 4, 8, 1, 0, 0},
                        Case{"palette indices", 4, 4, 8, 0, kW16CbmInit, 1}, Case{"no width", 0, 4, 8, 0, 0, 0},
                        Case{"too tall", 4, 40000, 8, 0, 0, 0}}) {
    const FarPtr h = dib_header(c.width, c.height, c.bit_count, c.compression, {{0, 0, 0}});
    const CapturedFault f = capture_fault([&] { CreateDIBitmap(0, h, c.init, bits, h, c.usage); });
    EXPECT_EQ(f.kind, kVmFaultUnsupported) << c.name;
    EXPECT_EQ(f.message, kW16DibUnsupportedText) << c.name;
  }
}

TEST_F(W16BitmapTest, TagsSurviveGetBitmapBitsThenSetBitmapBits) {
  w16_set_chrome_tagging(1);
  const uint16_t a = CreateBitmap(3, 2, 1, 8, 0);
  for (uint32_t p = 0; p < 6; ++p) w16_set_pixel_tags(&bitmap(a), p, 0xA0000000u + p, p == 4 ? 0x1234u : 0u);
  ASSERT_NE(bitmap(a).tags.plane1, nullptr);

  const FarPtr g = block(8);
  const uint16_t sel = vm_sel(g);
  w16_fill_chrome_tags(g, 8, 0x55);  // stale tags that the copy must replace
  EXPECT_EQ(GetBitmapBits(a, 8, g), 8);
  EXPECT_EQ(w16_chrome_tag_at(sel, 0, 0), 0xA0000000u);
  EXPECT_EQ(w16_chrome_tag_at(sel, 3, 0), 0u) << "padding carries no tag";
  EXPECT_EQ(w16_chrome_tag_at(sel, 6, 0), 0xA0000005u);
  EXPECT_EQ(w16_chrome_tag_at(sel, 5, 1), 0x1234u);

  const uint16_t b = CreateBitmap(3, 2, 1, 8, 0);
  EXPECT_EQ(bitmap(b).tags.plane0, nullptr);
  EXPECT_EQ(SetBitmapBits(b, 8, g), 8);
  ASSERT_NE(bitmap(b).tags.plane0, nullptr);
  ASSERT_NE(bitmap(b).tags.plane1, nullptr);
  EXPECT_EQ(std::memcmp(bitmap(a).tags.plane0, bitmap(b).tags.plane0, 6 * 4), 0);
  EXPECT_EQ(std::memcmp(bitmap(a).tags.plane1, bitmap(b).tags.plane1, 6 * 4), 0);

  // Untagged bits leave an untagged bitmap without planes; switching tagging off frees them.
  const uint16_t c = CreateBitmap(3, 2, 1, 8, block(8));
  EXPECT_EQ(bitmap(c).tags.plane0, nullptr);
  w16_set_chrome_tagging(0);
  EXPECT_EQ(bitmap(a).tags.plane0, nullptr);
  EXPECT_EQ(bitmap(b).tags.plane1, nullptr);
}

TEST_F(W16BitmapTest, DibBitsCarryTheirBlocksTags) {
  w16_set_chrome_tagging(1);
  const FarPtr bits = block(8);
  w16_fill_chrome_tags(vm_far_add(bits, 4), 2, 0x80000009u);  // source row 1, columns 0 and 1
  const FarPtr h = dib_header(3, 2, 8, 0, {{0, 0, 0}});
  const uint16_t bm = CreateDIBitmap(0, h, kW16CbmInit, bits, h, 0);
  const uint32_t* tags = bitmap(bm).tags.plane0;
  ASSERT_NE(tags, nullptr);
  // Bottom-up: source row 1 is bitmap row 0.
  EXPECT_EQ(tags[0], 0x80000009u);
  EXPECT_EQ(tags[1], 0x80000009u);
  EXPECT_EQ(tags[2], 0u);
  EXPECT_EQ(tags[3], 0u);
}

// ---- A picture made by ImageMagick ---------------------------------------------------------

#if !defined(_WIN32)
std::vector<uint8_t> read_file(const std::filesystem::path& p) { return read_file_bytes(p); }

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
#endif

TEST_F(W16BitmapTest, AnImageMagickBmpComesBackPixelForPixel) {
#if defined(_WIN32)
  GTEST_SKIP() << "ImageMagick is run natively only; this build runs under Wine";
#else
  if (std::system("convert -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick's convert is missing";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qor_gfx1_bmp_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                "_" + std::to_string(reinterpret_cast<uintptr_t>(&dir) & 0xFFFFF));
  std::filesystem::create_directories(dir);
  // The 20 static colours as a palette picture, for a gradient remapped onto them exactly.
  {
    std::ofstream pal(dir / "static.ppm", std::ios::binary);
    pal << "P6\n20 1\n255\n";
    pal.write(reinterpret_cast<const char*>(kStaticColours), sizeof kStaticColours);
  }
  struct Case {
    const char* name;
    std::string make;
    bool exact;  // every colour is a static one: the screen colours equal ImageMagick's
  };
  const std::string d = dir.string();
  const std::vector<Case> cases = {
      {"200-colour gradient", "convert -size 37x23 gradient:red-blue -type Palette -colors 200 -compress None BMP3:" +
                                  d + "/x.bmp", false},
      {"gradient on the static colours", "convert -size 41x17 gradient:yellow-navy +dither -remap " + d +
                                             "/static.ppm -type Palette -compress None BMP3:" + d + "/x.bmp", true},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(std::system(c.make.c_str()), 0) << c.name;
    ASSERT_EQ(std::system(("convert " + d + "/x.bmp -depth 8 PPM:" + d + "/x.ppm").c_str()), 0) << c.name;
    const std::vector<uint8_t> bmp = read_file(dir / "x.bmp");
    const std::vector<uint8_t> ppm = read_file(dir / "x.ppm");
    ASSERT_GT(bmp.size(), 54u);
    const int32_t width = static_cast<int32_t>(le32(bmp, 18)), height = static_cast<int32_t>(le32(bmp, 22));
    const uint32_t bits_at = le32(bmp, 10);
    ASSERT_EQ(bmp[28], 8) << c.name;
    ASSERT_LE(bits_at, bmp.size());

    // The info block (header and colour table) and the bits in global memory, as the game has them.
    const FarPtr info = block(bits_at - 14);
    put_bytes(info, std::vector<uint8_t>(bmp.begin() + 14, bmp.begin() + bits_at));
    const FarPtr bits = block(static_cast<uint32_t>(bmp.size() - bits_at));
    put_bytes(bits, std::vector<uint8_t>(bmp.begin() + bits_at, bmp.end()));
    const uint16_t bm = CreateDIBitmap(0, info, kW16CbmInit, bits, info, 0);
    ASSERT_NE(bm, 0) << c.name;
    const int32_t stride = (width + 1) & ~1;
    const FarPtr out = block(static_cast<uint32_t>(stride * height));
    ASSERT_EQ(GetBitmapBits(bm, stride * height, out), stride * height);
    const std::vector<uint8_t> got = get_bytes(out, static_cast<uint32_t>(stride * height));

    // ImageMagick's own decode, top row first, after its "P6\nW H\n255\n" header.
    const size_t head = ppm.size() - static_cast<size_t>(width) * height * 3;
    int32_t mismatches = 0;
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        const uint8_t* rgb = &ppm[head + (static_cast<size_t>(y) * width + x) * 3];
        const uint8_t index = got[static_cast<size_t>(y) * stride + x];
        const uint32_t colour = w16_rgb(rgb[0], rgb[1], rgb[2]);
        const bool ok = c.exact ? w16_index_rgb(index) == colour : index == w16_nearest_static_color(colour);
        mismatches += ok ? 0 : 1;
      }
    }
    EXPECT_EQ(mismatches, 0) << c.name;
  }
  std::filesystem::remove_all(dir);
#endif
}

}  // namespace
