// The glyph rasteriser with the system's text renderer (Wine + Xvfb): DejaVu Sans drawn into a
// coverage cell, a collection wrapping it, cells out of range, and the sixteen fonts the cache
// holds at most.
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "host/host_font.h"
#include "host/host_glyph.h"
#include "support/sfnt_writer.h"
#include "support/test_files.h"

namespace {

// Wine maps the root of the machine's file system to drive Z:.
std::vector<uint8_t> dejavu_sans() {
  for (const char* path : {"Z:/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
    std::vector<uint8_t> bytes = read_file_bytes(std::filesystem::path(path));
    if (!bytes.empty()) return bytes;
  }
  return {};
}

int32_t render(const std::vector<uint8_t>& font, const char* face, uint8_t character, int32_t w, int32_t h,
               std::vector<uint8_t>& out) {
  out.assign(static_cast<size_t>(std::max(w, 1)) * static_cast<size_t>(std::max(h, 1)), 0x5A);
  return host_render_glyph(nullptr, font.data(), font.size(), face, 400, character, w, h, h * 3 / 4, out.data());
}

int32_t covered(const std::vector<uint8_t>& cell) {
  return static_cast<int32_t>(std::count_if(cell.begin(), cell.end(), [](uint8_t v) { return v > 0; }));
}

class HostGlyphDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = dejavu_sans();
    if (font_.empty()) GTEST_SKIP() << "fonts-dejavu-core is not installed (/usr/share/fonts/truetype/dejavu)";
  }
  std::vector<uint8_t> font_;
};

TEST_F(HostGlyphDisplay, DejaVuSansDrawsCoverageCentredOnTheBaseline) {
  std::vector<uint8_t> cell;
  ASSERT_EQ(render(font_, nullptr, 'A', 24, 32, cell), 0);
  const int32_t own_face = covered(cell);
  EXPECT_GT(own_face, 20);
  EXPECT_LT(own_face, 24 * 32);
  EXPECT_EQ(*std::max_element(cell.begin(), cell.end()), 255);  // solid stems
  // Nothing below the baseline row for a capital, and the left and right columns stay clear.
  for (int32_t y = 25; y < 32; ++y) {
    for (int32_t x = 0; x < 24; ++x) EXPECT_EQ(cell[y * 24 + x], 0) << x << "," << y;
  }
  for (int32_t y = 0; y < 32; ++y) EXPECT_EQ(cell[y * 24], 0) << y;

  std::vector<uint8_t> named;
  ASSERT_EQ(render(font_, "DejaVu Sans", 'A', 24, 32, named), 0);
  EXPECT_EQ(named, cell);  // the font's own family is the face asked for without a name
  std::vector<uint8_t> space;
  ASSERT_EQ(render(font_, nullptr, ' ', 24, 32, space), 0);
  EXPECT_EQ(covered(space), 0);
  std::vector<uint8_t> e_acute;
  ASSERT_EQ(render(font_, nullptr, 0xE9, 24, 32, e_acute), 0);  // code page 1252's e acute
  EXPECT_GT(covered(e_acute), 20);
}

TEST_F(HostGlyphDisplay, ACollectionDrawsWithItsFirstFontsFamily) {
  const std::vector<uint8_t> collection = sfnt_collection({font_});
  std::vector<uint8_t> cell;
  ASSERT_EQ(render(collection, nullptr, 'g', 24, 32, cell), 0);
  EXPECT_GT(covered(cell), 20);
}

TEST_F(HostGlyphDisplay, CellsOutOfRangeFailAndLeaveTheOutputAlone) {
  struct Case {
    int32_t w, h;
    int32_t result;
  };
  for (const Case& c : {Case{4097, 8, -1}, Case{8, 4097, -1}, Case{0, 8, -1}, Case{8, -1, -1}, Case{4096, 2, 0}}) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    std::vector<uint8_t> cell;
    EXPECT_EQ(render(font_, nullptr, 'A', c.w, c.h, cell), c.result);
    if (c.result != 0) {
      EXPECT_TRUE(std::all_of(cell.begin(), cell.end(), [](uint8_t v) { return v == 0x5A; }));
    }
  }
  std::vector<uint8_t> cell;
  const std::vector<uint8_t> nameless = sfnt_font({{"head", std::vector<uint8_t>(54, 0)}});
  EXPECT_EQ(render(nameless, nullptr, 'A', 8, 8, cell), -1);
}

TEST_F(HostGlyphDisplay, ASeventeenthFontFailsWhileTheSixteenKeepDrawing) {
  // Distinct fonts: DejaVu Sans with 1, 2, ... bytes after its end, which the renderer ignores.
  std::vector<std::vector<uint8_t>> fonts;
  std::vector<uint8_t> cell;
  ASSERT_EQ(render(font_, nullptr, 'A', 16, 20, cell), 0);
  for (size_t extra = 1; host_font_cache_count() < kHostFontCacheEntries; ++extra) {
    ASSERT_LT(extra, 20u);
    fonts.push_back(font_);
    fonts.back().resize(font_.size() + extra, 0);
    ASSERT_EQ(render(fonts.back(), nullptr, 'A', 16, 20, cell), 0) << extra;
  }
  std::vector<uint8_t> seventeenth = font_;
  seventeenth.resize(font_.size() + 100, 0);
  EXPECT_EQ(render(seventeenth, nullptr, 'A', 16, 20, cell), -1);
  for (const std::vector<uint8_t>& f : fonts) {
    ASSERT_EQ(render(f, nullptr, 'B', 16, 20, cell), 0);
    EXPECT_GT(covered(cell), 10);
  }
  EXPECT_EQ(host_font_cache_count(), kHostFontCacheEntries);
}

}  // namespace
#endif
