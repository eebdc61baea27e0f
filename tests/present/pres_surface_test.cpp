// Rect operations as tables of cases, rectangle subtraction against a pixel-by-pixel
// reference, and surfaces: creation, damage, and the 8-bit blit against a plain loop.
#include "present/pres_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <vector>

#include "support/host_double.h"

// In the global namespace, beside Rect, so that the test macros find them.
bool operator==(const Rect& a, const Rect& b) { return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1; }
std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "(" << r.x0 << ", " << r.y0 << ", " << r.x1 << ", " << r.y1 << ")";
}

namespace {

TEST(PresRect, EmptyClipUnionExtend) {
  struct EmptyCase {
    Rect r;
    int32_t empty;
  };
  const EmptyCase empties[] = {{{0, 0, 0, 0}, 1}, {{0, 0, 1, 1}, 0}, {{5, 0, 5, 9}, 1},
                               {{0, 5, 9, 5}, 1}, {{3, 3, 2, 9}, 1}, {{-4, -4, -3, -3}, 0}};
  for (const auto& c : empties) EXPECT_EQ(host_rect_empty(&c.r), c.empty) << c.r;

  struct ClipCase {
    Rect r;
    Rect clipped;
  };
  const ClipCase clips[] = {
      {{-5, -5, 700, 500}, {0, 0, 640, 480}},
      {{700, 10, 800, 20}, {700, 10, 640, 20}},  // stays empty, nothing else changes
      {{10, 20, 30, 40}, {10, 20, 30, 40}},
      {{-9, 470, -1, 490}, {0, 470, -1, 480}},
  };
  for (const auto& c : clips) {
    Rect r = c.r;
    host_rect_clip(&r, 640, 480);
    EXPECT_EQ(r, c.clipped) << c.r;
  }

  struct UnionCase {
    Rect dst, src, result;
  };
  const UnionCase unions[] = {
      {{3, 3, 3, 9}, {1, 2, 5, 6}, {1, 2, 5, 6}},    // empty destination becomes the source
      {{1, 2, 5, 6}, {7, 7, 7, 9}, {1, 2, 5, 6}},    // empty source: unchanged
      {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
      {{1, 2, 5, 6}, {4, -1, 9, 3}, {1, -1, 9, 6}},  // each edge moves outward
      {{1, 2, 5, 6}, {2, 3, 4, 5}, {1, 2, 5, 6}},
  };
  for (const auto& c : unions) {
    Rect d = c.dst;
    host_rect_union(&d, c.src);
    EXPECT_EQ(d, c.result) << c.dst << " with " << c.src;
    Rect e = c.dst;
    host_rect_extend(&e, c.src.x0, c.src.y0, c.src.x1, c.src.y1);
    EXPECT_EQ(e, c.result) << c.dst << " extended by " << c.src;
  }
}

TEST(PresRect, SubtractCases) {
  struct Case {
    Rect r;
    std::vector<Rect> list;
    Rect result;
  };
  std::vector<Rect> strips;  // 100 one-row strips covering every row but 57: past the stack buffers
  for (int32_t y = 0; y < 100; ++y) {
    if (y != 57) strips.push_back({-5, y, 105, y + 1});
  }
  const Case cases[] = {
      {{0, 0, 100, 100}, {{0, 0, 100, 50}, {0, 50, 60, 100}}, {60, 50, 100, 100}},
      {{0, 0, 100, 100}, {{0, 0, 100, 100}}, {0, 0, 0, 0}},
      {{0, 0, 100, 100}, {{10, 10, 20, 20}}, {0, 0, 100, 100}},
      {{0, 0, 100, 100}, {}, {0, 0, 100, 100}},
      {{0, 0, 100, 100}, {{-10, -10, 30, 110}}, {30, 0, 100, 100}},            // left part covered
      {{0, 0, 100, 100}, {{0, 0, 60, 100}, {40, 0, 100, 100}}, {0, 0, 0, 0}},  // overlapping cover
      {{0, 0, 100, 100}, {{0, 0, 100, 40}, {0, 60, 100, 100}}, {0, 40, 100, 60}},
      {{0, 0, 100, 100}, {{0, 0, 100, 100}, {50, 50, 40, 60}}, {0, 0, 0, 0}},  // empty entry ignored
      {{10, 10, 10, 50}, {}, {0, 0, 0, 0}},                                    // empty r
      {{0, 0, 100, 100}, strips, {0, 57, 100, 58}},
  };
  for (const auto& c : cases) {
    Rect out{1, 2, 3, 4};
    EXPECT_EQ(pres_rect_subtract(c.r, c.list.data(), static_cast<int32_t>(c.list.size()), &out), 1);
    EXPECT_EQ(out, c.result) << c.r << " less " << c.list.size() << " rectangles";
  }
  // A negative count is taken as none.
  const Rect cover{0, 0, 100, 100};
  Rect out;
  pres_rect_subtract({0, 0, 100, 100}, &cover, -1, &out);
  EXPECT_EQ(out, (Rect{0, 0, 100, 100}));
}

TEST(PresRect, SubtractMatchesPixelReference) {
  // The bounds of the pixels of r that no listed rectangle covers, counted pixel by pixel.
  std::mt19937 rng(5);
  auto coord = [&] { return static_cast<int32_t>(rng() % 44) - 2; };
  auto random_rect = [&] {
    int32_t x0 = coord(), y0 = coord();
    return Rect{x0, y0, x0 + static_cast<int32_t>(rng() % 30), y0 + static_cast<int32_t>(rng() % 30)};
  };
  for (int trial = 0; trial < 3000; ++trial) {
    const Rect r = random_rect();
    std::vector<Rect> list(rng() % 6);
    for (Rect& q : list) q = random_rect();
    Rect expected{0, 0, 0, 0};
    for (int32_t y = r.y0; y < r.y1; ++y) {
      for (int32_t x = r.x0; x < r.x1; ++x) {
        bool covered = false;
        for (const Rect& q : list) covered = covered || (x >= q.x0 && x < q.x1 && y >= q.y0 && y < q.y1);
        if (!covered) host_rect_union(&expected, Rect{x, y, x + 1, y + 1});
      }
    }
    Rect out;
    pres_rect_subtract(r, list.data(), static_cast<int32_t>(list.size()), &out);
    ASSERT_EQ(out, expected) << "trial " << trial << ", r " << r;
  }
}

TEST(PresSurface, CreateFreeAndMarkDirty) {
  Surface s{};
  pres_surface_create(&s, 0, -3);
  EXPECT_EQ(s.width, 1);
  EXPECT_EQ(s.height, 1);
  ASSERT_NE(s.pixels, nullptr);
  EXPECT_EQ(s.pixels[0], 0u);
  EXPECT_EQ(s.dirty, (Rect{0, 0, 1, 1}));
  pres_surface_free(&s);
  EXPECT_EQ(s.width, 0);
  EXPECT_EQ(s.height, 0);
  EXPECT_EQ(s.pixels, nullptr);
  EXPECT_EQ(s.dirty, (Rect{0, 0, 0, 0}));
  pres_surface_free(&s);  // a freed record frees nothing

  pres_surface_create(&s, 64, 48);
  for (int i = 0; i < 64 * 48; ++i) ASSERT_EQ(s.pixels[i], 0u);
  EXPECT_EQ(s.dirty, (Rect{0, 0, 64, 48}));

  struct Case {
    Rect before, mark, after;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, {-10, -10, 5, 5}, {0, 0, 5, 5}},
      {{0, 0, 0, 0}, {70, 10, 90, 20}, {0, 0, 0, 0}},  // wholly outside: nothing
      {{2, 2, 4, 4}, {-1, 40, 3, 60}, {0, 2, 4, 48}},
      {{2, 2, 4, 4}, {10, 10, 10, 30}, {2, 2, 4, 4}},  // empty mark
  };
  for (const auto& c : cases) {
    s.dirty = c.before;
    pres_surface_mark_dirty(&s, c.mark);
    EXPECT_EQ(s.dirty, c.after) << c.before << " marked " << c.mark;
  }
  pres_surface_free(&s);
}

TEST(PresSurface, CreateEndsTheProgramWhenMemoryRunsOut) {
  HostDouble host;
  host.fail_allocations = true;
  Surface s{};
  try {
    pres_surface_create(&s, 640, 480);
    FAIL() << "creation returned without memory";
  } catch (const HostExit& e) {
    EXPECT_EQ(e.code, 4);
  }
  ASSERT_EQ(host.reports.size(), 1u);
  EXPECT_NE(host.reports[0].find("Out of host memory."), std::string::npos);
}

TEST(PresSurface, Blit8WritesPaletteColoursInsideTheClippedRectangle) {
  std::vector<uint8_t> palette(768, 0);
  palette[3 * 7 + 0] = 0x12;
  palette[3 * 7 + 1] = 0x34;
  palette[3 * 7 + 2] = 0x56;
  const int32_t w = 16, h = 12, stride = 20;
  std::vector<uint8_t> source(static_cast<size_t>(stride * h), 7);
  Surface s{};
  pres_surface_create(&s, w, h);
  for (int i = 0; i < w * h; ++i) s.pixels[i] = 0xDEADBEEFu;
  s.dirty = Rect{0, 0, 0, 0};
  pres_surface_blit8(&s, source.data(), stride, palette.data(), Rect{-3, 4, 9, 30});
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const bool inside = x < 9 && y >= 4;
      EXPECT_EQ(s.pixels[y * w + x], inside ? 0x00123456u : 0xDEADBEEFu) << x << "," << y;
    }
  }
  EXPECT_EQ(s.dirty, (Rect{0, 4, 9, 12}));
  // A rectangle wholly outside changes neither pixels nor damage.
  s.dirty = Rect{0, 0, 0, 0};
  pres_surface_blit8(&s, source.data(), stride, palette.data(), Rect{16, 0, 30, 12});
  EXPECT_EQ(s.dirty, (Rect{0, 0, 0, 0}));
  EXPECT_EQ(s.pixels[w - 1], 0xDEADBEEFu);
  pres_surface_free(&s);
}

TEST(PresSurface, Blit8MatchesAPlainLoop) {
  std::mt19937 rng(9);
  for (int trial = 0; trial < 200; ++trial) {
    const int32_t w = 1 + static_cast<int32_t>(rng() % 70);
    const int32_t h = 1 + static_cast<int32_t>(rng() % 40);
    const int32_t stride = w + static_cast<int32_t>(rng() % 9);
    std::vector<uint8_t> source(static_cast<size_t>(stride) * static_cast<size_t>(h));
    for (auto& b : source) b = static_cast<uint8_t>(rng());
    std::vector<uint8_t> palette(768);
    for (auto& b : palette) b = static_cast<uint8_t>(rng());
    const int32_t x0 = static_cast<int32_t>(rng() % 90) - 10, y0 = static_cast<int32_t>(rng() % 50) - 10;
    const Rect r{x0, y0, x0 + static_cast<int32_t>(rng() % 80), y0 + static_cast<int32_t>(rng() % 50)};

    Surface s{};
    pres_surface_create(&s, w, h);
    std::vector<uint32_t> expected(static_cast<size_t>(w * h));
    for (int i = 0; i < w * h; ++i) expected[i] = s.pixels[i] = static_cast<uint32_t>(rng());
    for (int32_t y = std::max(r.y0, 0); y < std::min(r.y1, h); ++y) {
      for (int32_t x = std::max(r.x0, 0); x < std::min(r.x1, w); ++x) {
        const uint8_t* rgb = &palette[3 * source[static_cast<size_t>(y * stride + x)]];
        expected[static_cast<size_t>(y * w + x)] = (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
      }
    }
    pres_surface_blit8(&s, source.data(), stride, palette.data(), r);
    ASSERT_EQ(std::vector<uint32_t>(s.pixels, s.pixels + w * h), expected) << "trial " << trial << " rect " << r;
    pres_surface_free(&s);
  }
}

}  // namespace
