// The frame scaler against pictures worked out by hand and against a plain reference written
// straight from the area-weight rules (no two-column form, no repeated rows, no vector sums), on
// both the vector and the plain path of its sums.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "present/pres_scaler.h"

namespace {

std::vector<uint32_t> random_picture(int32_t w, int32_t h, uint32_t seed, uint32_t high = 0) {
  std::mt19937 rng(seed);
  std::vector<uint32_t> p(static_cast<size_t>(w) * h);
  for (auto& v : p) v = (rng() & 0x00FFFFFFu) | high;
  return p;
}

// A game screen's rows: runs of a few colours, many rows equal to the one above and some that
// differ from it in one pixel, some pixels with the top byte set, which the scaler must clear.
std::vector<uint32_t> screen_picture(int32_t w, int32_t h, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint32_t> p(static_cast<size_t>(w) * h);
  for (int32_t y = 0; y < h; ++y) {
    uint32_t* row = p.data() + static_cast<size_t>(y) * w;
    if (y > 0 && rng() % 2 == 0) {
      std::copy(row - w, row, row);
      // Now and then one pixel differs, the last one among them: such rows are not repeats.
      if (rng() % 4 == 0) row[rng() % 3 == 0 ? w - 1 : rng() % w] ^= 0x00000100u;
      continue;
    }
    uint32_t colour = 0;
    for (int32_t x = 0; x < w; ++x) {
      if (rng() % 5 == 0) colour = (rng() % 4 == 0 ? 0xFF000000u : 0) | (rng() % 3 == 0 ? 0 : rng() & 0x00FFFFFFu);
      row[x] = colour;
    }
  }
  return p;
}

std::vector<std::pair<int32_t, uint32_t>> entries(int32_t a, int32_t b, int32_t i) {
  std::vector<std::pair<int32_t, uint32_t>> e;
  uint32_t sum = 0;
  size_t largest = 0;
  for (int64_t j = int64_t{a} * i / b; j < (int64_t{a} * (i + 1) + b - 1) / b; ++j) {
    const int64_t overlap = std::min(int64_t{b} * (j + 1), int64_t{a} * (i + 1)) - std::max(int64_t{b} * j, int64_t{a} * i);
    if (overlap <= 0) continue;
    const uint32_t w = static_cast<uint32_t>((overlap * 65536 + a / 2) / a);
    if (e.empty() || w > e[largest].second) largest = e.size();
    e.emplace_back(static_cast<int32_t>(j), w);
    sum += w;
  }
  e[largest].second += 65536 - sum;
  return e;
}

uint32_t ch(uint32_t p, int k) { return (p >> (16 - 8 * k)) & 0xFF; }

// One client pixel of the sharp filter, inside the picture.
uint32_t reference_sharp(const ViewMapping& v, const std::vector<uint32_t>& src, int32_t x, int32_t y) {
  const auto ye = entries(v.src_h, v.out_h, y - v.out_y);
  const auto xe = entries(v.src_w, v.out_w, x - v.out_x);
  uint32_t out = 0;
  for (int k = 0; k < 3; ++k) {
    uint64_t c = 0;
    if (ye.size() == 1) {
      for (const auto& [j, w] : xe) c += uint64_t{w} * ch(src[static_cast<size_t>(ye[0].first) * v.src_w + j], k);
      c = (c + 32768) >> 16;
    } else {
      for (const auto& [j, w] : xe) {
        uint64_t column = 0;
        for (const auto& [r, wy] : ye) column += uint64_t{wy} * ch(src[static_cast<size_t>(r) * v.src_w + j], k);
        c += uint64_t{w} * column;
      }
      c = (c + (uint64_t{1} << 31)) >> 32;
    }
    out |= static_cast<uint32_t>(c) << (16 - 8 * k);
  }
  return out;
}

TEST(PresScaleTables, ThreeOntoTwoAndTwoOntoFour) {
  AreaTable t{};
  pres_scale_tables(&t, 3, 2, 0, 2);
  ASSERT_EQ(t.count, 2);
  ASSERT_EQ(t.starts[1], 2);
  ASSERT_EQ(t.starts[2], 4);
  const int32_t index[] = {0, 1, 1, 2};
  const uint32_t weight[] = {43691, 21845, 21845, 43691};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(t.index[i], index[i]);
    EXPECT_EQ(t.weight[i], weight[i]);
  }
  pres_scale_tables(&t, 2, 4, 0, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(t.starts[i], i);
    EXPECT_EQ(t.index[i], i / 2);
    EXPECT_EQ(t.weight[i], 65536u);
  }
  // Positions from c on, as the zoom layer asks: 7 onto 3, position 2 alone.
  pres_scale_tables(&t, 7, 3, 2, 1);
  uint32_t sum = 0;
  for (int32_t e = t.starts[0]; e < t.starts[1]; ++e) sum += t.weight[e];
  EXPECT_EQ(sum, 65536u);
  EXPECT_EQ(t.index[0], 4) << "output 2 of 7 onto 3 starts in source pixel 4";
  pres_scaler_free(&t);
  EXPECT_EQ(t.starts, nullptr);
}

TEST(PresScaler, IntegerFactorThreeComputesOneRowInThreeAndFillsTheBorderExactly) {
  constexpr int32_t sw = 5, sh = 4, cw = 17, chh = 14;
  const auto src = random_picture(sw, sh, 1, 0xAB000000u);
  ViewMapping v{};
  pres_view_setup(&v, cw, chh, sw, sh, 0, 0, 0);
  ASSERT_EQ(v.factor_x, 3);
  v.fill = 0x00102030;
  PresScaler s{};
  pres_scaler_prepare(&s, &v);
  std::vector<uint32_t> dst(cw * chh, 0xDEADBEEF);
  Rect out{};
  pres_scale_frame(&s, src.data(), dst.data(), nullptr, &out);
  EXPECT_EQ(out.x1, cw);
  EXPECT_EQ(out.y1, chh);
  EXPECT_EQ(s.rows_drawn, static_cast<uint64_t>(sh)) << "the other two rows of each block are copies";
  for (int32_t y = 0; y < chh; ++y) {
    for (int32_t x = 0; x < cw; ++x) {
      const bool inside = x >= v.out_x && x < v.out_x + 15 && y >= v.out_y && y < v.out_y + 12;
      const uint32_t want =
          inside ? src[static_cast<size_t>((y - v.out_y) / 3) * sw + (x - v.out_x) / 3] & 0x00FFFFFFu : 0x00102030u;
      ASSERT_EQ(dst[static_cast<size_t>(y) * cw + x], want) << x << "," << y;
    }
  }
  // With a source rectangle only its mapped rectangle is written.
  std::fill(dst.begin(), dst.end(), 0xDEADBEEF);
  const Rect r{1, 1, 2, 2};
  pres_scale_frame(&s, src.data(), dst.data(), &r, &out);
  EXPECT_EQ(out.x0, v.out_x + 3);
  EXPECT_EQ(out.y1, v.out_y + 6);
  EXPECT_EQ(dst[0], 0xDEADBEEFu);
  pres_scaler_reset(&s);
  pres_scale_frame(&s, src.data(), dst.data(), nullptr, &out);
  EXPECT_EQ(host_rect_empty(&out), 1) << "not prepared";
}

// Every factor's blocks, whole and cut by the band's edges at every offset.
TEST(PresScaler, IntegerBlocksAtEveryFactorAndEdge) {
  for (int32_t f = 1; f <= 5; ++f) {
    const int32_t sw = 13, sh = 3, cw = sw * f + 3, chh = sh * f;
    const auto src = random_picture(sw, sh, static_cast<uint32_t>(f), 0xC0000000u);
    ViewMapping v{};
    pres_view_setup_int(&v, cw, chh, sw, sh, 0, f);
    ASSERT_EQ(v.factor_x, f);
    PresScaler s{};
    pres_scaler_prepare(&s, &v);
    for (int32_t cut = 0; cut < 2 * f; ++cut) {
      std::vector<uint32_t> dst(static_cast<size_t>(cw) * chh, 0xDEADBEEF);
      const int32_t x0 = v.out_x + cut, x1 = v.out_x + v.out_w - cut;
      pres_scale_row(&s, src.data(), dst.data(), x0, x1, 0, chh, nullptr);
      for (int32_t y = 0; y < chh; ++y) {
        for (int32_t x = 0; x < cw; ++x) {
          const uint32_t want = (x >= x0 && x < x1)
                                    ? src[static_cast<size_t>(y / f) * sw + (x - v.out_x) / f] & 0x00FFFFFFu
                                    : 0xDEADBEEFu;
          ASSERT_EQ(dst[static_cast<size_t>(y) * cw + x], want) << "factor " << f << " cut " << cut << " at " << x;
        }
      }
    }
    pres_scaler_reset(&s);
  }
}

TEST(PresScaler, NearestSamplesFloorPositionsAndClearsTheTopByte) {
  const auto src = random_picture(40, 30, 2, 0xFF000000u);
  ViewMapping v{};
  pres_view_setup(&v, 97, 61, 40, 30, 1, 0, 0);
  PresScaler s{};
  pres_scaler_prepare(&s, &v);
  std::vector<uint32_t> dst(97 * 61);
  Rect out{};
  pres_scale_frame(&s, src.data(), dst.data(), nullptr, &out);
  for (int32_t y = 0; y < v.out_h; ++y) {
    for (int32_t x = 0; x < v.out_w; ++x) {
      const uint32_t want =
          src[static_cast<size_t>(int64_t{30} * y / v.out_h) * 40 + int64_t{40} * x / v.out_w] & 0x00FFFFFFu;
      ASSERT_EQ(dst[static_cast<size_t>(y + v.out_y) * 97 + x + v.out_x], want);
    }
  }
  pres_scaler_reset(&s);
}

class ScalerPaths : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    if (pres_scaler_select_path(GetParam()) != GetParam()) {
      pres_scaler_select_accelerated(true);
      GTEST_SKIP() << "this processor lacks the instructions of this path";
    }
  }
  void TearDown() override { pres_scaler_select_accelerated(true); }
};

// Up- and downscales, with columns of one, two and many source pixels and rows of one or several.
TEST_P(ScalerPaths, SharpEqualsThePlainReferenceOverRandomMappings) {
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    const int32_t sw = 1 + static_cast<int32_t>(rng() % 90), sh = 1 + static_cast<int32_t>(rng() % 70);
    const int32_t cw = 1 + static_cast<int32_t>(rng() % 200), ch = 1 + static_cast<int32_t>(rng() % 160);
    const auto src =
        round % 4 == 3 ? screen_picture(sw, sh, round) : random_picture(sw, sh, round, round % 2 ? 0xFF000000u : 0);
    ViewMapping v{};
    pres_view_setup(&v, cw, ch, sw, sh, 1, 1, round % 3 == 0 ? 2 : 0);
    PresScaler s{};
    pres_scaler_prepare(&s, &v);
    std::vector<uint32_t> dst(static_cast<size_t>(cw) * ch);
    Rect out{};
    pres_scale_frame(&s, src.data(), dst.data(), nullptr, &out);
    for (int32_t y = v.out_y; y < v.out_y + v.out_h; ++y) {
      for (int32_t x = v.out_x; x < v.out_x + v.out_w; ++x) {
        ASSERT_EQ(dst[static_cast<size_t>(y) * cw + x], reference_sharp(v, src, x, y))
            << sw << "x" << sh << " into " << cw << "x" << ch << " at " << x << "," << y;
      }
    }
    // A band drawn with its own row buffer gives the same rows.
    std::vector<uint32_t> band(dst.size(), 0);
    std::vector<uint32_t> buffer(3 * static_cast<size_t>(sw));
    pres_scale_row(&s, src.data(), band.data(), v.out_x, v.out_x + v.out_w, v.out_y + v.out_h / 2,
                   v.out_y + v.out_h, buffer.data());
    for (int32_t y = v.out_y + v.out_h / 2; y < v.out_y + v.out_h; ++y) {
      for (int32_t x = v.out_x; x < v.out_x + v.out_w; ++x) {
        ASSERT_EQ(band[static_cast<size_t>(y) * cw + x], dst[static_cast<size_t>(y) * cw + x]);
      }
    }
    pres_scaler_reset(&s);
  }
}

// Magnifications filter each source row once and blend client rows from those passes: a
// source rectangle drawn alone, whose client rectangle starts and ends inside blended rows and
// columns, gives the bytes of the whole frame there and touches nothing else.
TEST_P(ScalerPaths, SharpRectangleEqualsTheWholeFrame) {
  const struct {
    int32_t sw, sh, cw, ch;
    Rect r;
  } cases[] = {{16, 12, 36, 27, {3, 2, 11, 9}}, {640, 480, 1440, 1080, {101, 37, 333, 290}},
               {21, 9, 100, 47, {0, 1, 21, 8}}};
  for (const auto& k : cases) {
    const auto src = random_picture(k.sw, k.sh, 17, 0xFF000000u);
    ViewMapping v{};
    pres_view_setup(&v, k.cw, k.ch, k.sw, k.sh, 1, 1, 0);
    PresScaler s{};
    pres_scaler_prepare(&s, &v);
    ASSERT_NE(s.spread, nullptr) << "every column draws on one or two source columns";
    std::vector<uint32_t> whole(static_cast<size_t>(k.cw) * k.ch), part(whole.size(), 0xDEADBEEF);
    Rect out{}, d{};
    pres_scale_frame(&s, src.data(), whole.data(), nullptr, &out);
    pres_scale_frame(&s, src.data(), part.data(), &k.r, &d);
    ASSERT_FALSE(host_rect_empty(&d));
    for (int32_t y = 0; y < k.ch; ++y) {
      for (int32_t x = 0; x < k.cw; ++x) {
        const size_t i = static_cast<size_t>(y) * k.cw + x;
        const bool inside = x >= d.x0 && x < d.x1 && y >= d.y0 && y < d.y1;
        ASSERT_EQ(part[i], inside ? whole[i] : 0xDEADBEEFu) << k.sw << "x" << k.sh << " at " << x << "," << y;
      }
    }
    for (int32_t y = v.out_y; y < v.out_y + v.out_h; y += 7) {
      for (int32_t x = v.out_x; x < v.out_x + v.out_w; x += 5) {
        ASSERT_EQ(whole[static_cast<size_t>(y) * k.cw + x], reference_sharp(v, src, x, y)) << x << "," << y;
      }
    }
    pres_scaler_reset(&s);
  }
}

// Whole frames and source rectangles of odd sizes against rows drawn one by one, which never copy
// a row of equal source rows: integer, nearest and sharp mappings, unequal factors across the axes,
// flat screens and noise.
TEST_P(ScalerPaths, FramesEqualRowsDrawnOneByOne) {
  std::mt19937 rng(31);
  for (int round = 0; round < 63; ++round) {
    const bool wide = round % 20 == 0 && round < 60;
    const bool tall = round >= 60;  // integer factors of 6:5 pixels, unequal across the axes
    const int32_t sw = wide ? 640 : tall ? 32 : 1 + static_cast<int32_t>(rng() % 90);
    const int32_t sh = wide ? 480 : tall ? 20 : 1 + static_cast<int32_t>(rng() % 70);
    const int32_t cw = wide ? 1920 : tall ? 170 + 13 * (round - 60) : 1 + static_cast<int32_t>(rng() % 230);
    const int32_t ch = wide ? 1080 : tall ? 130 : 1 + static_cast<int32_t>(rng() % 170);
    const auto src = round % 3 == 2 ? random_picture(sw, sh, round, 0xFF000000u) : screen_picture(sw, sh, round);
    ViewMapping v{};
    pres_view_setup(&v, cw, ch, sw, sh, wide ? 1 : tall ? 0 : round % 3, round % 4 == 1 ? 0 : 1,
                    tall || round % 5 == 0 ? 2 : 0);
    if (tall) {
      ASSERT_NE(v.factor_x, v.factor_y) << sw << "x" << sh << " into " << cw << "x" << ch;
    }
    v.fill = round % 2 ? 0x00102030u : 0;
    PresScaler s{};
    pres_scaler_prepare(&s, &v);
    Rect part{static_cast<int32_t>(rng() % sw), static_cast<int32_t>(rng() % sh), 0, 0};
    part.x1 = part.x0 + 1 + static_cast<int32_t>(rng() % (sw - part.x0));
    part.y1 = part.y0 + 1 + static_cast<int32_t>(rng() % (sh - part.y0));
    const size_t n = static_cast<size_t>(cw) * ch;
    std::vector<uint32_t> rows(n, 0);
    const int32_t px0 = std::max(v.out_x, 0), px1 = std::min(v.out_x + v.out_w, cw);
    const int32_t py0 = std::max(v.out_y, 0), py1 = std::min(v.out_y + v.out_h, ch);
    for (int32_t y = py0; y < py1; ++y) pres_scale_row(&s, src.data(), rows.data(), px0, px1, y, y + 1, nullptr);
    for (const Rect* r : {static_cast<const Rect*>(nullptr), static_cast<const Rect*>(&part)}) {
      std::vector<uint32_t> frame(n, 0xDEADBEEF);
      Rect out{};
      pres_scale_frame(&s, src.data(), frame.data(), r, &out);
      const Rect inside{std::max(out.x0, px0), std::max(out.y0, py0), std::min(out.x1, px1), std::min(out.y1, py1)};
      for (int32_t y = inside.y0; y < inside.y1; ++y) {
        for (int32_t x = inside.x0; x < inside.x1; ++x) {
          ASSERT_EQ(frame[static_cast<size_t>(y) * cw + x], rows[static_cast<size_t>(y) * cw + x])
              << sw << "x" << sh << " into " << cw << "x" << ch << " round " << round << (r ? " part" : " whole")
              << " at " << x << "," << y;
        }
      }
    }
    pres_scaler_reset(&s);
  }
}

// Rows equal but for one pixel are no copies of each other, whatever edge of a source rectangle
// that pixel lies at: rectangles ending just before it, starting at it or just after it, ending
// at it, against the rows drawn one by one.
TEST(PresScaler, RowsDifferingInOnePixelAreNoCopiesAtAnyRectangleEdge) {
  constexpr int32_t sw = 24, sh = 12, column = 9;
  std::vector<uint32_t> src(sw * sh, 0x00336699u);
  for (int32_t y = 5; y < 8; ++y) src[y * sw + column] = 0x00FFEE00u + static_cast<uint32_t>(y);
  const struct {
    int32_t cw, ch, mode, filter;
  } mappings[] = {{48, 24, 0, 1}, {54, 27, 1, 1}, {54, 27, 1, 0}, {17, 9, 1, 1}};
  const Rect rects[] = {{0, 0, column, sh},       {column, 0, sw, sh},       {column + 1, 1, sw - 2, 11},
                        {3, 2, column + 1, 10},   {column, 4, column + 1, 9}};
  for (const auto& k : mappings) {
    ViewMapping v{};
    pres_view_setup(&v, k.cw, k.ch, sw, sh, k.mode, k.filter, 0);
    PresScaler s{};
    pres_scaler_prepare(&s, &v);
    std::vector<uint32_t> rows(static_cast<size_t>(k.cw) * k.ch);
    for (int32_t y = v.out_y; y < v.out_y + v.out_h; ++y) {
      pres_scale_row(&s, src.data(), rows.data(), v.out_x, v.out_x + v.out_w, y, y + 1, nullptr);
    }
    for (const Rect& r : rects) {
      std::vector<uint32_t> part(rows.size());
      Rect d{};
      pres_scale_frame(&s, src.data(), part.data(), &r, &d);
      for (int32_t y = d.y0; y < d.y1; ++y) {
        for (int32_t x = d.x0; x < d.x1; ++x) {
          ASSERT_EQ(part[static_cast<size_t>(y) * k.cw + x], rows[static_cast<size_t>(y) * k.cw + x])
              << k.cw << "x" << k.ch << " from (" << r.x0 << "," << r.y0 << ")-(" << r.x1 << "," << r.y1 << ") at " << x
              << "," << y;
        }
      }
    }
    pres_scaler_reset(&s);
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, ScalerPaths, ::testing::Values(kScalerPlain, kScalerAvx2, kScalerAvx512),
                         [](const auto& info) {
                           return info.param == kScalerPlain ? "Plain" : info.param == kScalerAvx2 ? "Avx2" : "Avx512";
                         });

// The wider paths against the plain one over whole frames and over source rectangles whose client
// rectangles start and end at every kind of column and row: magnifications from just above one
// to six, where the sparse pair form and the full one take turns, and odd picture sizes whose
// rows end in every remainder of the vector width.
void wider_path_equals_the_plain_path(int32_t path) {
  std::mt19937 rng(23);
  int32_t sparse = 0, full = 0;
  const int32_t sources[][2] = {{160, 120}, {97, 61}, {37, 23}, {101, 7}, {9, 61}};
  for (const auto& z : sources) {
    for (int32_t tenth = 11; tenth <= 60; tenth += 1 + static_cast<int32_t>(rng() % 4)) {
      const int32_t cw = z[0] * tenth / 10 + static_cast<int32_t>(rng() % 3);
      const int32_t chh = z[1] * (tenth + static_cast<int32_t>(rng() % 5)) / 10 + 1;
      const auto src = random_picture(z[0], z[1], static_cast<uint32_t>(tenth), 0xFF000000u);
      ViewMapping v{};
      pres_view_setup(&v, cw, chh, z[0], z[1], 1, 1, 0);
      PresScaler s{};
      pres_scaler_prepare(&s, &v);
      (s.sparse ? sparse : full) += 1;
      std::vector<uint32_t> fast(static_cast<size_t>(cw) * chh, 0xDEADBEEF), plain(fast.size(), 0xDEADBEEF);
      Rect out{};
      auto both = [&](const Rect* r) {
        pres_scaler_select_path(path);
        pres_scale_frame(&s, src.data(), fast.data(), r, &out);
        pres_scaler_select_path(kScalerPlain);
        pres_scale_frame(&s, src.data(), plain.data(), r, &out);
      };
      both(nullptr);
      ASSERT_EQ(fast, plain) << z[0] << "x" << z[1] << " into " << cw << "x" << chh;
      for (int k = 0; k < 6; ++k) {
        const int32_t x0 = static_cast<int32_t>(rng() % static_cast<uint32_t>(z[0]));
        const int32_t y0 = static_cast<int32_t>(rng() % static_cast<uint32_t>(z[1]));
        const Rect r{x0, y0, x0 + 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(z[0] - x0)),
                     y0 + 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(z[1] - y0))};
        both(&r);
        ASSERT_EQ(fast, plain) << z[0] << "x" << z[1] << " into " << cw << "x" << chh << " rect " << r.x0 << ","
                               << r.y0 << "," << r.x1 << "," << r.y1;
      }
      pres_scaler_reset(&s);
    }
  }
  EXPECT_GT(sparse, 10);
  EXPECT_GT(full, 10);
}

TEST(PresScaler, WiderPathsEqualThePlainPathAtEveryScaleAndClip) {
  for (const int32_t path : {kScalerAvx2, kScalerAvx512}) {
    if (pres_scaler_select_path(path) != path) continue;
    SCOPED_TRACE(path == kScalerAvx2 ? "eight columns" : "sixteen columns");
    wider_path_equals_the_plain_path(path);
  }
  pres_scaler_select_accelerated(true);
}

// The one-sweep form of power-of-two shares: taken exactly where the four products of a client
// pixel fit signed bytes and each block of sixteen columns draws on sixteen source pixels (on the
// eight-column path, where also each lane of four columns draws on four), and on the sixteen- and
// eight-column paths the same bytes as the plain one and as the reference, over whole frames (the
// last block cut short, a source row shorter than a window) and rectangles cut inside blocks.
TEST(PresScaler, TapFormOfPowerOfTwoSharesEqualsThePlainPath) {
  const struct {
    int32_t sw, sh, cw, ch;
    bool taps, narrow;  // narrow: every block of sixteen columns draws on eight source pixels at most
    bool lanes;         // every lane of four columns draws on four source pixels at most
  } cases[] = {
      {640, 480, 1920, 1080, true, true, true},   // 9/4 both ways: shares of quarters
      {640, 480, 3840, 2160, true, true, true},   // 9/2: halves
      {16, 12, 36, 27, true, true, true},         // 36 columns: the last block holds four
      {9, 7, 27, 21, true, true, true},           // whole multiples: every share 65536
      {160, 120, 300, 225, true, false, true},    // 15/8 across, 15/8 down: 3 + 3 bits, nine pixels a block
      {160, 120, 320, 240, true, true, true},     // 2: a plain doubling through the same sums
      {40, 30, 60, 45, true, false, true},        // 3/2: eleven pixels a block, halves both ways
      {16, 4, 17, 5, true, false, false},         // 17/16 across: sixteenths, and four columns draw on five pixels
      {160, 120, 330, 248, false, false, true},   // 33/16 across, but no power of two down
      {8, 16, 12, 23, false, false, true},        // 11/8 across, 23/16 down: 3 + 4 bits, one past a signed byte
      {320, 200, 1920, 1080, false, false, true}, // 27/5: fifths are no multiples of a power of two
      {64, 48, 32, 24, false, false, true},       // halves, but sixteen columns draw on thirty-two source pixels
  };
  int32_t compared = 0;
  for (const int32_t path : {kScalerAvx512, kScalerAvx2}) {
  if (pres_scaler_select_path(path) != path) continue;
  ++compared;
  SCOPED_TRACE(path == kScalerAvx2 ? "eight columns" : "sixteen columns");
  std::mt19937 rng(29);
  for (const auto& k : cases) {
    const auto src = random_picture(k.sw, k.sh, static_cast<uint32_t>(k.cw), 0xFF000000u);
    ViewMapping v{};
    pres_view_setup(&v, k.cw, k.ch, k.sw, k.sh, 1, 1, 0);
    PresScaler s{};
    pres_scaler_prepare(&s, &v);
    EXPECT_EQ(s.tap_index != nullptr, k.taps) << k.sw << "x" << k.sh << " into " << k.cw << "x" << k.ch << " out " << v.out_w << "x" << v.out_h;
    EXPECT_EQ(s.tap_narrow != 0, k.taps && k.narrow) << k.sw << "x" << k.sh << " into " << k.cw << "x" << k.ch;
    EXPECT_EQ(s.tap_lane_index != nullptr, k.taps && k.lanes) << k.sw << "x" << k.sh << " into " << k.cw << "x" << k.ch;
    std::vector<uint32_t> fast(static_cast<size_t>(k.cw) * k.ch, 0xDEADBEEF), plain(fast.size(), 0xDEADBEEF);
    Rect out{};
    auto both = [&](const Rect* r) {
      pres_scaler_select_path(path);
      pres_scale_frame(&s, src.data(), fast.data(), r, &out);
      pres_scaler_select_path(kScalerPlain);
      pres_scale_frame(&s, src.data(), plain.data(), r, &out);
    };
    both(nullptr);
    ASSERT_EQ(fast, plain) << k.sw << "x" << k.sh << " into " << k.cw << "x" << k.ch;
    for (int32_t y = v.out_y; y < v.out_y + v.out_h; y += 1 + v.out_h / 40) {
      for (int32_t x = v.out_x; x < v.out_x + v.out_w; ++x) {
        ASSERT_EQ(fast[static_cast<size_t>(y) * k.cw + x], reference_sharp(v, src, x, y)) << x << "," << y;
      }
    }
    for (int n = 0; n < 4; ++n) {
      const int32_t x0 = static_cast<int32_t>(rng() % static_cast<uint32_t>(k.sw));
      const int32_t y0 = static_cast<int32_t>(rng() % static_cast<uint32_t>(k.sh));
      const Rect r{x0, y0, x0 + 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(k.sw - x0)),
                   y0 + 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(k.sh - y0))};
      both(&r);
      ASSERT_EQ(fast, plain) << k.sw << "x" << k.sh << " rect " << r.x0 << "," << r.y0 << "," << r.x1 << "," << r.y1;
    }
    pres_scaler_reset(&s);
  }
  }
  pres_scaler_select_accelerated(true);
  if (compared < 2) GTEST_SKIP() << "this processor lacks a vector path: only " << compared << " was compared";
}

// The two paths byte for byte on whole frames: downscales whose rows blend several source rows and
// upscales of two-column blends, at widths that leave remainders of eight columns.
TEST(PresScaler, VectorSumsEqualPlainSumsByteForByte) {
  if (!pres_scaler_select_accelerated(true)) GTEST_SKIP() << "this processor has no AVX2";
  const int32_t sizes[][4] = {{640, 480, 300, 200}, {643, 401, 211, 97}, {1280, 800, 640, 481}, {320, 200, 1, 1},
                              {640, 480, 1443, 1080}, {320, 200, 1001, 700}};
  for (const int32_t path : {kScalerAvx2, kScalerAvx512}) {
    if (pres_scaler_select_path(path) != path) continue;
    for (const auto& z : sizes) {
      const auto src = random_picture(z[0], z[1], 5);
      ViewMapping v{};
      pres_view_setup(&v, z[2], z[3], z[0], z[1], 1, 1, 0);
      std::vector<uint32_t> a(static_cast<size_t>(z[2]) * z[3]), b(a.size());
      PresScaler s{};
      Rect out{};
      pres_scaler_prepare(&s, &v);
      pres_scaler_select_path(path);
      pres_scale_frame(&s, src.data(), a.data(), nullptr, &out);
      pres_scaler_select_accelerated(false);
      pres_scale_frame(&s, src.data(), b.data(), nullptr, &out);
      pres_scaler_select_accelerated(true);
      EXPECT_EQ(a, b) << "path " << path << ": " << z[0] << "x" << z[1] << " into " << z[2] << "x" << z[3];
      pres_scaler_reset(&s);
    }
  }
  pres_scaler_select_accelerated(true);
}

}  // namespace
