// Motion materials: the pixels of a startup picture that lie in one of its moving regions and have
// that region's kind of colour, each with a phase along a travelling wave, so that a frame only
// recolours those pixels (a colour-cycling look over a still picture).
#include <algorithm>
#include <cstring>

#include "host/host_api.h"
#include "modern/screens/modern_startup_kit.h"

namespace {

// Per Birth picture: rectangles in thousandths of the canvas; speed; period; colour class; red, green,
// blue swings.
constexpr MotionRegion kMotionRegions0[] = {
    {100, 210, 900, 560, 14, 7, 0, 30, 8, 23},
    {110, 440, 920, 710, 60, 5, 4, 19, 14, 22},
    {150, 270, 920, 710, 17, 4, 0, 16, 7, 21},
};
// Regions of one picture may overlap. The first two here share one rectangle and differ in colour
// class, so a pixel's colour settles which of them moves it.
constexpr MotionRegion kMotionRegions1[] = {
    {430, 245, 565, 435, 27, 9, 1, 36, 22, 5},   {430, 245, 565, 435, 30, 16, 5, 17, 11, 6},
    {100, 300, 910, 550, 23, 8, 0, 20, 7, 20},   {100, 350, 940, 680, 13, 8, 4, 20, 15, 23},
    {200, 430, 930, 700, 100, 5, 5, 13, 10, 8},  {80, 210, 920, 480, 44, 4, 1, 20, 11, 5},
    {430, 270, 560, 445, 20, 16, 4, 25, 17, 7},
};
constexpr MotionRegion kMotionRegions2[] = {
    {500, 220, 615, 505, 17, 16, 5, 14, 11, 7}, {405, 205, 600, 520, 42, 16, 0, 18, 8, 23},
    {480, 175, 530, 290, 10, 16, 4, 38, 29, 13}, {405, 230, 465, 330, 30, 5, 1, 22, 14, 7},
    {335, 285, 700, 565, 27, 5, 0, 15, 7, 21},
};
// Eight regions is the most mstart_motion_draw has room for in its offsets table; a ninth would
// need that table and its two bounds raised together.
constexpr MotionRegion kMotionRegions3[] = {
    {405, 440, 565, 590, 60, 5, 5, 16, 12, 7}, {415, 470, 510, 595, 30, 5, 1, 15, 12, 6},
    {465, 285, 550, 450, 13, 2, 0, 18, 7, 22}, {390, 150, 545, 270, 12, 6, 3, 9, 24, 10},
    {520, 275, 565, 395, 10, 3, 0, 16, 7, 21}, {465, 180, 655, 570, 25, 6, 2, 7, 16, 27},
    {555, 440, 615, 565, 27, 2, 4, 18, 18, 21}, {380, 145, 530, 285, 14, 4, 3, 8, 20, 9},
};
constexpr MotionRegion kMotionRegions4[] = {
    {355, 165, 470, 305, 14, 4, 0, 22, 7, 21}, {380, 235, 465, 350, 18, 4, 3, 9, 23, 7},
    {565, 485, 655, 635, 25, 6, 3, 9, 21, 8},  {365, 145, 675, 320, 14, 2, 4, 18, 19, 23},
    {385, 280, 620, 560, 17, 7, 2, 7, 17, 26},
};
constexpr MotionRegion kMotionRegions5[] = {
    {355, 350, 490, 500, 14, 3, 1, 22, 15, 7},
    {535, 490, 650, 665, 37, 3, 5, 20, 14, 8},
    {350, 220, 440, 375, 14, 4, 4, 18, 23, 19},
    {420, 110, 665, 525, 25, 5, 3, 9, 23, 10},
};
constexpr MotionRegion kMotionRegions6[] = {
    {405, 80, 525, 200, 14, 4, 1, 29, 19, 6},
    {390, 110, 490, 225, 30, 2, 4, 20, 18, 11},
    {315, 330, 415, 435, 27, 3, 3, 10, 23, 9},
    {555, 155, 650, 285, 18, 4, 1, 30, 17, 5},
};
constexpr MotionRegion kMotionRegions7[] = {
    {305, 290, 425, 440, 18, 3, 3, 10, 23, 9},  {535, 505, 740, 685, 27, 3, 4, 19, 23, 25},
    {310, 155, 705, 400, 18, 4, 1, 23, 14, 8},  {325, 140, 720, 335, 12, 6, 4, 24, 24, 21},
    {570, 160, 690, 270, 4, 4, 5, 29, 25, 19},
};

struct MotionRegionTable {
  const MotionRegion* regions;
  int32_t count;
};

// N is deduced from the array itself, so a table's count follows when rows are added or removed.
template <int32_t N>
constexpr MotionRegionTable motion_table(const MotionRegion (&r)[N]) {
  return MotionRegionTable{r, N};
}

// The position here is the picture number, so the order must stay 0 to 7.
constexpr MotionRegionTable kMotionTables[kMotionPictures] = {
    motion_table(kMotionRegions0), motion_table(kMotionRegions1), motion_table(kMotionRegions2),
    motion_table(kMotionRegions3), motion_table(kMotionRegions4), motion_table(kMotionRegions5),
    motion_table(kMotionRegions6), motion_table(kMotionRegions7),
};

// A region's wave position for each of its phases, as 0..32 of the swing either way.
int32_t motion_tri(int32_t x, int32_t n, int32_t m) { return x > m ? n - x : x; }

}  // namespace

// count is optional. The returned pointer refers to the constant tables above and is not the
// caller's to free.
const MotionRegion* mstart_motion_regions(int32_t picture, int32_t* count) {
  if (picture < 0 || picture >= kMotionPictures) {
    if (count != nullptr) *count = 0;
    return nullptr;
  }
  if (count != nullptr) *count = kMotionTables[picture].count;
  return kMotionTables[picture].regions;
}

// Each class compares the channels with one another as well as with floors. In class 0 red and
// blue must both stand above green: (80, 45, 90) passes, since 45 + 6 < 80 and 45 + 5 < 90. The
// top byte of rgb is masked off, so unmasked canvas pixels may be passed in.
int32_t mstart_colour_class(int32_t colour_class, uint32_t rgb) {
  const int32_t r = static_cast<int32_t>((rgb >> 16) & 0xFFu), g = static_cast<int32_t>((rgb >> 8) & 0xFFu),
                b = static_cast<int32_t>(rgb & 0xFFu);
  switch (colour_class) {
    case 0: return r >= 42 && b >= 32 && g + 6 < r && g + 5 < b;
    case 1: return r >= 62 && g + 12 < r && b + 7 < g;
    case 2: return b >= 55 && b > r + 13 && g + 16 >= r && g <= b + 14;
    case 3: return g >= 33 && r + 3 < g && b + 5 < g;
    // Fairly light colours without strong tint: (100, 110, 120) belongs, with its lowest channel
    // above 72 and a spread of 20.
    case 4: {
      const int32_t low = std::min({r, g, b}), high = std::max({r, g, b});
      return low > 72 && high - low <= 92;
    }
    case 5: return r >= 40 && g >= 30 && r >= g && g >= b && r - b <= 100;
    default: return 0;
  }
}

int32_t mstart_motion_build(const uint32_t* pixels, int32_t picture, int32_t panorama, MotionMaterial* material) {
  // A material that still holds entries is refused, because filling it again would lose the
  // allocation it owns. The caller passes a zeroed record or one that mstart_motion_free has
  // cleared. A -1 return leaves the record as it was.
  if (pixels == nullptr || material == nullptr || picture < 0 || picture >= kMotionPictures ||
      material->entries != nullptr || material->count != 0)
    return -1;
  const MotionRegionTable table = kMotionTables[picture];
  const int32_t regions = panorama ? 1 : table.count;
  // Two passes: count, then fill, so the entries take one allocation of their exact size. The count pass
  // keeps each pixel's region so the fill does not match the regions again, and each row tries only the
  // regions its height crosses (in table order, so the smallest-area tie goes the same way).
  auto* pixel_region = static_cast<int8_t*>(host_calloc(static_cast<size_t>(kMstartWidth) * kMstartHeight));
  int32_t row_regions[256];
  // region_of captures row_count and row_regions by reference, so the row loop must set them
  // before it asks about that row's pixels.
  int32_t row_count = 0;
  auto region_of = [&](int32_t x, uint32_t colour) {
    // Pixel to thousandths, rounding down: a left edge of 100 starts at x = 128, and a right edge
    // of 900 ends after x = 1151.
    const int32_t fx = x * 1000 / kMstartWidth;
    int32_t best = -1, best_area = 0;
    for (int32_t k = 0; k < row_count; ++k) {
      const int32_t i = row_regions[k];
      const MotionRegion& r = table.regions[i];
      if (fx < r.left || fx >= r.right) continue;
      if (!mstart_colour_class(r.colour_class, colour)) continue;
      const int32_t area = (r.right - r.left) * (r.bottom - r.top);
      // The smallest matching rectangle wins, so a detail inside a wide region keeps its own
      // motion. The strict comparison leaves equal areas with the earlier table row.
      if (best < 0 || area < best_area) {
        best = i;
        best_area = area;
      }
    }
    return best;
  };
  uint32_t count = 0;
  for (int32_t y = 0; y < kMstartHeight; ++y) {
    const int32_t fy = y * 1000 / kMstartHeight;
    row_count = 0;
    for (int32_t i = 0; i < regions && row_count < 256; ++i)
      if (fy >= table.regions[i].top && fy < table.regions[i].bottom) row_regions[row_count++] = i;
    for (int32_t x = 0; x < kMstartWidth; ++x) {
      const int32_t region = row_count == 0 ? -1 : region_of(x, pixels[y * kMstartWidth + x]);
      pixel_region[y * kMstartWidth + x] = static_cast<int8_t>(region);
      if (region >= 0) ++count;
    }
  }
  // Too few moving pixels count as no motion at all; the map is released and the material stays
  // untouched.
  if (count < static_cast<uint32_t>(kMotionLeastEntries)) {
    host_free(pixel_region);
    return -1;
  }
  auto* entries = static_cast<MotionEntry*>(host_calloc(sizeof(MotionEntry) * count));
  // n ends equal to count because both come from the same pixel_region map. Changing the test in
  // one pass without the other would overrun the entries or leave blank ones.
  uint32_t n = 0;
  for (int32_t y = 0; y < kMstartHeight; ++y)
    for (int32_t x = 0; x < kMstartWidth; ++x) {
      const uint32_t colour = pixels[y * kMstartWidth + x] & 0xFFFFFFu;
      const int32_t region = pixel_region[y * kMstartWidth + x];
      if (region < 0) continue;
      const int32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
      // The weights add up to 10, so luma stays within 0..255.
      const int32_t luma = (6 * g + 3 * r + b) / 10;
      MotionEntry& e = entries[n++];
      e.index = static_cast<uint32_t>(y * kMstartWidth + x);
      e.base = colour;
      e.region = static_cast<uint8_t>(region);
      // The phase steps every 9 columns and every 7 rows, and luma bends these bands along the
      // picture's shading. With x = 128, y = 175, luma 60 and period 7: 14 + 4 + 25 = 43, phase 1.
      e.phase = static_cast<uint8_t>((x / 9 + luma / 13 + y / 7) % table.regions[region].period);
      // Dark pixels swing less: luma 0 gives 112 and luma 60 gives 172. Luma 143 reaches 255
      // exactly, so the cap from 144 on joins without a jump and the value fits its byte.
      e.strength = static_cast<uint8_t>(luma >= 144 ? 255 : luma + 112);
    }
  host_free(pixel_region);
  // From here the material owns the entries.
  material->entries = entries;
  material->count = count;
  material->picture = picture;
  material->region_count = regions;
  material->ready = 1;
  return 0;
}

int32_t mstart_motion_draw(const MotionMaterial* material, uint32_t time_ms, int32_t brightness, uint32_t* canvas) {
  if (material == nullptr || !material->ready || brightness < 0 || brightness > 40 || canvas == nullptr) return -1;
  int32_t table_count = 0;
  const MotionRegion* table = mstart_motion_regions(material->picture, &table_count);
  const int32_t regions = std::min(material->region_count, table_count);
  // Offsets per region and phase (a period is at most 255 phases); no picture has more than 8 regions.
  int32_t offsets[8][256][3];
  // Equals time_ms x 701 / 10000, split so that the product cannot overflow 32 bits, as it would
  // after about 102 minutes. At 25000 ms: 1402 + 350 = 1752.
  const uint32_t u = (time_ms / 10000) * 701 + (time_ms % 10000) * 701 / 10000;
  for (int32_t i = 0; i < regions && i < 8; ++i) {
    const MotionRegion& r = table[i];
    const int32_t n = r.period;
    if (n == 0) continue;
    const int32_t m = n / 2;
    // A larger speed value makes a slower wave. With u = 1752, speed 14 and period 7: 125 % 7 = 6
    // phases of shift.
    const int32_t shift = r.speed == 0 ? 0 : static_cast<int32_t>((u / r.speed) % static_cast<uint32_t>(n));
    for (int32_t j = 0; j < n; ++j) {
      const int32_t o = (j + shift) % n;
      // The wave at the shifted phase minus the wave at the pixel's own phase, so at shift 0 the
      // picture shows its own colours. With period 7, shift 6 and phase 1: o = 0, t = 0 - 32 / 3 =
      // -10, and a red swing of 30 gives an offset of -9. A period of 1 has m = 0 and does not
      // move.
      const int32_t t = m == 0 ? 0 : motion_tri(o, n, m) * 32 / m - motion_tri(j, n, m) * 32 / m;
      offsets[i][j][0] = r.red * t / 32;
      offsets[i][j][1] = r.green * t / 32;
      offsets[i][j][2] = r.blue * t / 32;
    }
  }
  for (uint32_t k = 0; k < material->count; ++k) {
    const MotionEntry& e = material->entries[k];
    // These tests mirror the ones that limited the loop above. offsets is not initialised, so an
    // entry of a skipped region must not reach it.
    if (e.index >= static_cast<uint32_t>(kMstartWidth * kMstartHeight) || e.region >= regions || e.region >= 8 ||
        table[e.region].period == 0)
      continue;
    const int32_t* offset = offsets[e.region][e.phase % table[e.region].period];
    uint32_t out = 0;
    for (int32_t c = 0; c < 3; ++c) {
      const int32_t shift = 16 - 8 * c;
      const int32_t base = static_cast<int32_t>((e.base >> shift) & 0xFFu);
      // The swing is scaled by strength and clamped before the brightness applies. Red 80 with
      // strength 172 and offset -9 becomes 74, and at brightness 20 it is drawn as 37.
      const int32_t v = std::clamp(base + e.strength * offset[c] / 255, 0, 255) * brightness / 40;
      out |= static_cast<uint32_t>(v) << shift;
    }
    // Only the moving pixels are written, so the still picture must already be on the canvas, at
    // the same brightness.
    canvas[e.index] = out;
  }
  return 0;
}

void mstart_motion_free(MotionMaterial* material) {
  if (material == nullptr) return;
  host_free(material->entries);
  // Zeroing the record makes mstart_motion_draw refuse it and lets mstart_motion_build fill it
  // again.
  std::memset(material, 0, sizeof *material);
}
