// CRT scanlines: the row profile at the two ratios worked out by hand, colours that must pass
// unchanged, the parts outside the picture, and the digest of the conversion tables, which must
// be the same natively and under Wine (the tables come from pow and cos).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "host/host_sha256.h"
#include "present/pres_crt.h"

namespace {

ViewMapping picture(int32_t cw, int32_t ch, int32_t out_h) {
  ViewMapping v{};
  pres_view_setup(&v, cw, ch, 320, 200, 1, 1, 0);
  v.out_h = out_h;
  v.out_y = (ch - out_h) / 2;
  return v;
}

TEST(PresCrt, ProfilesAtTwoAndThreeRowsPerScanline) {
  CrtScanlines c{};
  ViewMapping v = picture(1280, 800, 800);
  pres_crt_setup(&c, &v, 320, 400, 800);
  EXPECT_EQ(c.alternate, 1);
  for (int32_t row = 0; row < 6; ++row) EXPECT_EQ(pres_crt_level_at(&c, row), row % 2 == 0 ? 255 : 139) << row;
  v = picture(1920, 1200, 1200);
  pres_crt_setup(&c, &v, 320, 400, 1200);
  EXPECT_EQ(c.alternate, 0);
  const int32_t want[] = {165, 255, 165, 165, 255, 165};
  for (int32_t row = 0; row < 6; ++row) EXPECT_EQ(pres_crt_level_at(&c, row), want[row]) << row;
  EXPECT_EQ(pres_crt_level_at(&c, -1), -1);
  EXPECT_EQ(pres_crt_level_at(&c, 1200), -1);
  // Rows below 1 become the picture's height.
  pres_crt_setup(&c, &v, 320, 400, 0);
  EXPECT_EQ(c.rows, 1200);
  pres_crt_free(&c);
  EXPECT_EQ(pres_crt_level_at(&c, 0), -1);
}

// The ratio's boundaries belong to the real profiles: exactly 2.25 rows a scanline (4 x rows =
// 9 x lines) and exactly 1.4 (5 x rows = 7 x lines); exactly 1.75 (4 x rows = 7 x lines) and just
// below 1.4 alternate.
TEST(PresCrt, AlternateModeBoundaries) {
  const struct {
    int32_t lines, rows, alternate;
  } cases[] = {{4, 9, 0}, {400, 899, 1}, {5, 7, 0}, {500, 699, 1}, {4, 7, 1}, {400, 699, 0}};
  ViewMapping v = picture(1280, 960, 960);
  for (const auto& c : cases) {
    CrtScanlines crt{};
    pres_crt_setup(&crt, &v, 320, c.lines, c.rows);
    EXPECT_EQ(crt.alternate, c.alternate) << c.lines << " lines over " << c.rows << " rows";
    pres_crt_free(&crt);
  }
}

TEST(PresCrt, WhiteAndBlackPassAndOutsideThePictureIsCopied) {
  constexpr int32_t cw = 40, ch = 20;
  ViewMapping v{};
  pres_view_setup(&v, cw, ch, 16, 8, 0, 0, 0);  // factor 2: 32 x 16 at (4, 2)
  CrtScanlines c{};
  pres_crt_setup(&c, &v, 16, 16, 32);  // alternate: even picture rows 255, odd 139
  ASSERT_EQ(c.alternate, 1);
  std::vector<uint32_t> src(cw * ch), dst(cw * ch, 0xDEADBEEF);
  for (int32_t i = 0; i < cw * ch; ++i) src[i] = (i % 3 == 0) ? 0x00FFFFFFu : (i % 3 == 1) ? 0 : 0x00804020u;
  const Rect all{-5, -5, 100, 100};
  pres_crt_apply(&c, src.data(), dst.data(), &all);
  for (int32_t y = 0; y < ch; ++y) {
    for (int32_t x = 0; x < cw; ++x) {
      const size_t i = static_cast<size_t>(y) * cw + x;
      const bool inside = x >= 4 && x < 36 && y >= 2 && y < 18;
      if (!inside) {
        ASSERT_EQ(dst[i], src[i]) << "outside copied at " << x << "," << y;
      } else if (src[i] == 0) {
        // The curves have no linear toe (black is 55 in linear light, which a full row's gain
        // would lift to 1), yet black stays black on every row.
        ASSERT_EQ(dst[i], 0u) << x << "," << y;
      } else if (src[i] == 0x00FFFFFFu && (y - 2) % 2 == 0) {
        ASSERT_EQ(dst[i], 0x00FFFFFFu) << "white on a full row stays white";
      } else if ((y - 2) % 2 == 1) {
        ASSERT_LT(dst[i] & 0xFF, src[i] & 0xFF) << "a gap row darkens";
      }
    }
  }
  Rect clipped{};
  pres_crt_clip(&c, &all, &clipped);
  EXPECT_EQ(clipped.x1, cw);
  pres_crt_free(&c);
  pres_crt_clip(&c, &all, &clipped);
  EXPECT_EQ(host_rect_empty(&clipped), 1) << "not prepared";
}

// One pixel worked out from the conversion tables alone.
uint32_t reference_pixel(const CrtScanlines& c, uint32_t p, int32_t row) {
  const uint16_t* lin = nullptr;
  const uint8_t* disp = nullptr;
  const uint32_t* gain = nullptr;
  pres_crt_tables(&lin, &disp, &gain);
  const uint32_t ch[3] = {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
  if ((ch[0] | ch[1] | ch[2]) == 0) return 0;
  const uint64_t g = gain[pres_crt_level_at(&c, row) * 256 + std::max({ch[0], ch[1], ch[2]})];
  uint32_t out = 0;
  for (int k = 0; k < 3; ++k) out |= uint32_t{disp[std::min<uint64_t>((lin[ch[k]] * g) >> 16, 65535)]} << (16 - 8 * k);
  return out;
}

void applied_frames_equal_the_pixels_worked_out_alone() {  struct Case {
    int32_t lines, rows;
    Rect r;
    bool few_levels;
  };
  const Case cases[] = {{60, 120, {0, 0, 200, 150}, true},    {40, 120, {0, 0, 200, 150}, true},
                        {37, 120, {0, 0, 200, 150}, false},   {60, 120, {30, 20, 141, 97}, true},
                        {37, 120, {7, 40, 60, 41}, false},    {90, 120, {25, 0, 175, 150}, true},
                        {24, 120, {0, 0, 200, 150}, true},    {17, 119, {30, 20, 141, 97}, true}};
  constexpr int32_t cw = 200, chh = 150;
  std::mt19937 rng(3);
  for (const Case& k : cases) {
    ViewMapping v{};
    pres_view_setup(&v, cw, chh, 50, 40, 1, 1, 0);
    v.out_x = 25, v.out_w = 150, v.out_y = 15, v.out_h = 120;
    CrtScanlines c{};
    pres_crt_setup(&c, &v, 50, k.lines, k.rows);
    EXPECT_EQ(c.shades != nullptr, k.few_levels) << k.lines << " lines";
    std::vector<uint32_t> src(cw * chh), dst(src.size(), 0xDEADBEEF);
    for (int32_t y = 0; y < chh; ++y) {
      uint32_t* row = src.data() + static_cast<size_t>(y) * cw;
      const int32_t back = 1 + static_cast<int32_t>(rng() % 3);
      if (y >= back && rng() % 2 == 0) {
        std::copy_n(row - back * cw, cw, row);
        continue;
      }
      uint32_t colour = 0;
      for (int32_t x = 0; x < cw; ++x) {
        const uint32_t pick = rng() % 8;
        if (pick == 0) colour = rng() | (rng() % 2 == 0 ? 0 : 0xFF000000u);
        if (pick == 1) colour = 0;
        if (pick == 2) colour = 0x00FFFFFF;
        row[x] = colour;
      }
    }
    pres_crt_apply(&c, src.data(), dst.data(), &k.r);
    for (int32_t y = 0; y < chh; ++y) {
      for (int32_t x = 0; x < cw; ++x) {
        const size_t i = static_cast<size_t>(y) * cw + x;
        const bool in_rect = x >= k.r.x0 && x < k.r.x1 && y >= k.r.y0 && y < k.r.y1;
        const bool in_picture = x >= 25 && x < 175 && y >= 15 && y < 135;
        const uint32_t want = !in_rect ? 0xDEADBEEFu : in_picture ? reference_pixel(c, src[i], y - 15) : src[i];
        ASSERT_EQ(dst[i], want) << k.lines << " lines on " << k.rows << " rows at " << x << "," << y;
      }
    }
    pres_crt_free(&c);
  }
}

// Pictures of runs with rows repeated at distances of one to three, at ratios of few levels
// (finished-channel tables of two, three and four levels) and of many (the full arithmetic), over
// the whole frame and over rectangles cutting into the picture: every pixel as worked out alone,
// on the vector and the plain look-ups.
TEST(PresCrt, AppliedFramesEqualThePixelsWorkedOutAlone) {
  for (const int32_t path : {kCrtAvx512, kCrtAvx2, kCrtPlain}) {
    if (pres_crt_select_path(path) != path) continue;  // not on this processor
    SCOPED_TRACE(path == kCrtAvx512 ? "sixteen pixels" : path == kCrtAvx2 ? "eight pixels" : "plain");
    applied_frames_equal_the_pixels_worked_out_alone();
  }
  pres_crt_select_accelerated(true);
}

// The wider look-ups against the plain loop on rows of runs from one pixel to twenty, so blocks
// of sixteen hold no new pixel, a few or all, with runs crossing the blocks' edges, at widths
// leaving every remainder of the vector width, and rows wider than any screen, which the sixteen
// pixels work through in several stretches.
// Frames of 4 MiB and more are written past the caches from each row's first 64-byte line on: a
// frame of that size at two alignments of its rows covers that and the pixels before the line.
// Profiles of two, three and four levels, with rows repeating the one above at another level.
TEST(PresCrt, WiderLookUpsEqualThePlainLoopOverRunsOfEveryLength) {
  std::mt19937 rng(41);
  struct Size {
    int32_t cw, chh, shift;  // shift: pixels from an aligned start of the output
    int32_t inset;           // columns beside the picture on each side, rows above and below it
    int32_t per_line = 2;    // rows a scanline: 2 alternate two levels, 5 has three, 7 four
  };
  std::vector<Size> sizes;
  for (int32_t cw = 17; cw <= 47; cw += 3) sizes.push_back({cw, 40, 0, 0});
  sizes.push_back({9000 + 7, 40, 0, 0});
  sizes.push_back({1920, 1088, 0, 0});
  sizes.push_back({1921, 1088, 3, 0});
  sizes.push_back({1921, 1088, 5, 243});
  sizes.push_back({47, 40, 1, 5});
  sizes.push_back({45, 40, 0, 0, 5});
  sizes.push_back({61, 42, 2, 3, 7});
  sizes.push_back({1920, 1092, 0, 0, 7});
  for (const int32_t path : {kCrtAvx2, kCrtAvx512}) {
    if (pres_crt_select_path(path) != path) continue;
    for (const auto [cw, chh, shift, inset, per_line] : sizes) {
      ViewMapping v{};
      pres_view_setup(&v, cw, chh, cw, chh, 1, 1, 0);
      v.out_x = inset, v.out_w = cw - 2 * inset, v.out_y = inset / 2, v.out_h = chh - inset;
      CrtScanlines c{};
      pres_crt_setup(&c, &v, cw, chh / per_line, chh);
      ASSERT_GE(c.shade_slot[pres_crt_level_at(&c, 0)], 0) << "few levels: the finished-channel tables";
      const int32_t levels = 1 + *std::max_element(std::begin(c.shade_slot), std::end(c.shade_slot));
      ASSERT_EQ(levels, per_line == 2 ? 2 : per_line == 5 ? 3 : 4) << per_line << " rows a scanline";
      std::vector<uint32_t> src(static_cast<size_t>(cw) * chh), plain(src.size()), room(src.size() + 32);
      uint32_t* aligned = reinterpret_cast<uint32_t*>((reinterpret_cast<uintptr_t>(room.data()) + 63) & ~uintptr_t{63});
      uint32_t* fast = aligned + shift;
      uint32_t colour = 0;
      int32_t left = 0;
      for (size_t i = 0; i < src.size(); ++i) {
        if (left-- <= 0) {
          left = static_cast<int32_t>(rng() % (1 + i / 64 % 20));
          colour = rng() % 5 == 0 ? 0 : rng();
        }
        src[i] = colour;
      }
      // With the picture inset, some rows repeat the one two above, drawn at the same level; in
      // every frame, some the one above.
      for (int32_t y = 2; inset > 0 && y < chh; ++y) {
        if (rng() % 3 == 0) std::copy_n(src.begin() + static_cast<ptrdiff_t>(y - 2) * cw, cw, src.begin() + static_cast<ptrdiff_t>(y) * cw);
      }
      for (int32_t y = 1; y < chh; ++y) {
        if (rng() % 3 == 0) std::copy_n(src.begin() + static_cast<ptrdiff_t>(y - 1) * cw, cw, src.begin() + static_cast<ptrdiff_t>(y) * cw);
      }
      const Rect all{0, 0, cw, chh};
      pres_crt_apply(&c, src.data(), fast, &all);
      pres_crt_select_path(kCrtPlain);
      pres_crt_apply(&c, src.data(), plain.data(), &all);
      pres_crt_select_path(path);
      ASSERT_TRUE(std::equal(plain.begin(), plain.end(), fast)) << "path " << path << " width " << cw << " shift " << shift;
      if (inset > 0) {
        // A rectangle cutting into the columns beside the picture and the rows above it, over
        // frames cleared apart.
        const Rect cut{inset / 2 + 1, 3, cw - 7, chh - 2};
        std::fill(plain.begin(), plain.end(), 0x00ABCDEFu);
        std::fill(fast, fast + src.size(), 0x00ABCDEFu);
        pres_crt_apply(&c, src.data(), fast, &cut);
        pres_crt_select_path(kCrtPlain);
        pres_crt_apply(&c, src.data(), plain.data(), &cut);
        pres_crt_select_path(path);
        ASSERT_TRUE(std::equal(plain.begin(), plain.end(), fast)) << "path " << path << " width " << cw << " cut";
      }
      pres_crt_free(&c);
    }
  }
  pres_crt_select_accelerated(true);
}

// Every pattern of brightest channels: red, green or blue alone on top, each pair tied and all
// three tied, at the extremes of the channel range and in between, every pixel new to the look-ups
// (none equal to its left neighbour), on a full row and a gap row: each path gives every pixel as
// worked out alone. The vector look-ups fetch the two channels below the brightest, and the
// brightest comes with the first; a pixel that took the wrong channel's place would show here.
TEST(PresCrt, EveryBrightestChannelAndEveryTieTakesItsOwnResult) {
  const uint32_t values[] = {0, 1, 2, 77, 128, 254, 255};
  std::vector<uint32_t> colours;
  for (const uint32_t r : values)
    for (const uint32_t g : values)
      for (const uint32_t b : values) colours.push_back(r << 16 | g << 8 | b);
  const int32_t cw = static_cast<int32_t>(colours.size()) + 5, chh = 4;
  ViewMapping v{};
  pres_view_setup(&v, cw, chh, cw, chh, 1, 1, 0);
  std::vector<uint32_t> src(static_cast<size_t>(cw) * chh);
  for (int32_t y = 0; y < chh; ++y) {
    for (int32_t x = 0; x < cw; ++x) {
      // Rows shifted against each other, so no row repeats one drawn before at its level.
      src[static_cast<size_t>(y) * cw + x] = colours[static_cast<size_t>(x + 37 * y) % colours.size()];
    }
  }
  for (const int32_t path : {kCrtAvx512, kCrtAvx2, kCrtPlain}) {
    if (pres_crt_select_path(path) != path) continue;
    CrtScanlines c{};
    pres_crt_setup(&c, &v, cw, chh / 2, chh);  // alternate: full and gap rows
    ASSERT_NE(c.shades, nullptr);
    std::vector<uint32_t> dst(src.size());
    const Rect all{0, 0, cw, chh};
    pres_crt_apply(&c, src.data(), dst.data(), &all);
    for (size_t i = 0; i < src.size(); ++i) {
      const int32_t y = static_cast<int32_t>(i / static_cast<size_t>(cw));
      ASSERT_EQ(dst[i], reference_pixel(c, src[i], y)) << "path " << path << " colour " << std::hex << src[i] << " row " << y;
    }
    pres_crt_free(&c);
  }
  pres_crt_select_accelerated(true);
}

TEST(PresCrt, TablesDigestIsTheSameOnEveryBuild) {
  const uint16_t* lin = nullptr;
  const uint8_t* disp = nullptr;
  const uint32_t* gain = nullptr;
  pres_crt_tables(&lin, &disp, &gain);
  EXPECT_EQ(lin[0], 55);
  EXPECT_EQ(lin[255], 65535);
  EXPECT_EQ(disp[65535], 255);
  EXPECT_EQ(gain[255 * 256 + 255], 65536u);
  Sha256Context ctx;
  sha256_init(&ctx);
  // Each value in little-endian bytes, so that the digest does not depend on the layout in memory.
  for (int i = 0; i < 256; ++i) {
    const uint8_t b[2] = {static_cast<uint8_t>(lin[i]), static_cast<uint8_t>(lin[i] >> 8)};
    sha256_update(&ctx, b, 2);
  }
  sha256_update(&ctx, disp, 65536);
  for (int i = 0; i < 65536; ++i) {
    const uint8_t b[4] = {static_cast<uint8_t>(gain[i]), static_cast<uint8_t>(gain[i] >> 8),
                          static_cast<uint8_t>(gain[i] >> 16), static_cast<uint8_t>(gain[i] >> 24)};
    sha256_update(&ctx, b, 4);
  }
  uint8_t digest[32];
  sha256_final(&ctx, digest);
  char hex[65];
  for (int i = 0; i < 32; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
  EXPECT_STREQ(hex, "406a0d5bf296e2daff95b069612b2f0c1c6fb5348e14d668001c717e037f5389");
}

}  // namespace
