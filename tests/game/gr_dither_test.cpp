// Dithering to 16 colours with synthetic kernels: the weight tables' rounding, the error spread in
// the row's direction (serpentine rows with the second set), the key colour by picture, picture
// 200's legend, a cancel between rows, and pictures too wide for the error rows.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "game/gr/gr_artwork.h"
#include "game/gr/gr_dither.h"
#include "gr_fixture.h"
#include "machine/vm_fault.h"

namespace {

// The conversion's pump calls the dithering made, counted at their entry.
uint32_t g_pumps = 0;
int32_t count_pump(uint16_t, uint8_t, const FunctionRecord*, uint32_t, uint16_t, uint16_t) {
  ++g_pumps;
  return 0;
}

constexpr uint8_t kBlack = 10, kWhite = 11, kKey = 26;  // written pixels: 10 + output index
constexpr uint8_t kGrey = 13;  // a source pixel: entry 3, grey, which the 16 colours' blues never match

// A written pixel as a letter: black, white, the key, picture 200's legend colours 12 and 13, an
// undithered grey; '?' for anything else.
char letter(uint8_t p) {
  switch (p) {
    case kBlack: return 'B';
    case kWhite: return 'W';
    case kKey: return 'K';
    case 27: return 'L';
    case 28: return 'M';
    case kGrey: return 'g';
    default: return '?';
  }
}

struct HostRowCase;

class GrDitherTest : public GrTest {
 protected:
  void expect_host_rows_as_calls(const std::vector<HostRowCase>& cases);
  void TearDown() override {
    vm_set_call_hooks(nullptr, nullptr, 0, nullptr);
    GrTest::TearDown();
  }
  void SetUp() override {
    GrTest::SetUp();
    // Two colours that matter: black and white; the other fourteen a far blue.
    for (uint32_t i = 0; i < 16; ++i)
      for (uint32_t c = 0; c < 4; ++c)
        vm_write8(gg_addr(gg::g_vga16Palette, i) + c, i == 1 ? 255 : (i > 1 && c == 2) ? 255 : 0);
    // Kernel 0: the whole error to the next pixel in the row's direction.
    set_kernel(0, 1, 16, {{16, 1, 0}});
    gg_set_word(gg::g_ditherKernelIndex, 0);
    gg_set_word(gg::g_ditherSerpentine, 0);
    gg_set_word(gg::g_ditherErrorDiffusionEnabled, 1);
    gg_set_word(gg::g_artConversionDialogActive, 0);
    gg_set_word(gg::g_artConversionCancelled, 0);
    gg_set_word(gg::g_dialogResult, 0);
    g_pumps = 0;
    const uint32_t key = VM_FN(PumpArtworkConversionMessages)->address;
    const uint8_t flag = kVmHookOnEntry;
    ASSERT_EQ(vm_set_call_hooks(&key, &flag, 1, count_pump), 0);
    // The picture's palette: entry 0 grey 128, 1 white, 2 black, the rest grey.
    palette_ = GlobalLock(GlobalAlloc(0x42, 1024));
    for (uint32_t i = 0; i < 256; ++i) {
      const uint8_t v = i == 1 ? 255 : i == 2 ? 0 : 128;
      for (uint32_t c = 0; c < 4; ++c) vm_write8(palette_ + 4 * i + c, c < 3 ? v : 0);
    }
  }
  // Kernel k of both sets, the second with each dx mirrored.
  static void set_kernel(uint16_t k, int16_t rows, int16_t divisor, const std::vector<GameRules::DitherTap>& taps) {
    gg_write16(gg::g_ditherKernelTapCounts, k, static_cast<uint16_t>(taps.size()));
    gg_write16(gg::g_ditherKernelRowCounts, k, static_cast<uint16_t>(rows));
    gg_write16(gg::g_ditherKernelDivisors, k, static_cast<uint16_t>(divisor));
    for (uint32_t set = 0; set < 2; ++set)
      for (uint32_t t = 0; t < taps.size(); ++t) {
        const FarPtr at = gg_addr(gg::g_ditherKernels, set * 7 + k) + 6 * t;
        vm_write16(at, static_cast<uint16_t>(taps[t].weight));
        vm_write16(at + 2, static_cast<uint16_t>(set == 0 ? taps[t].dx : -taps[t].dx));
        vm_write16(at + 4, static_cast<uint16_t>(taps[t].dy));
      }
  }
  // A picture of rows of pixels (first index 10), dithered; its rows afterwards.
  std::vector<std::string> dither(const std::vector<std::vector<uint8_t>>& rows, uint16_t picture) {
    const auto width = static_cast<uint16_t>(rows[0].size()), height = static_cast<uint16_t>(rows.size());
    const FarPtr pixels = GlobalLock(GlobalAlloc(0x42, static_cast<uint32_t>(width) * height));
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x)
        vm_write8(vm_huge_add(pixels, static_cast<int32_t>(y * width + x)), rows[y][x]);
    call_(DitherPictureTo16Colors, VM_FN(DitherPictureTo16Colors), Dword{pixels}, Dword{palette_}, Word{width},
          Word{height}, Word{picture});
    std::vector<std::string> out;
    raw_.assign(height, std::vector<uint8_t>(width));
    for (uint32_t y = 0; y < height; ++y) {
      std::string row;
      for (uint32_t x = 0; x < width; ++x) {
        const auto p = static_cast<uint8_t>(vm_read8(vm_huge_add(pixels, static_cast<int32_t>(y * width + x))));
        raw_[y][x] = p;
        row += letter(p);
      }
      out.push_back(row);
    }
    return out;
  }
  static std::vector<std::vector<uint8_t>> grey(uint32_t width, uint32_t height) {
    return std::vector<std::vector<uint8_t>>(height, std::vector<uint8_t>(width, kGrey));
  }

  FarPtr palette_ = 0;
  std::vector<std::vector<uint8_t>> raw_;  // the last picture's pixels
};

TEST_F(GrDitherTest, WeightTablesRoundTowardsZeroAndADivisorOfZeroFaults) {
  set_kernel(3, 2, 16, {{7, 1, 0}, {3, -1, 1}, {7, 0, 1}});
  call_(AllocDitherWeightTables, VM_FN(AllocDitherWeightTables), w(3));
  for (uint32_t weight = 0; weight < 65; ++weight)
    EXPECT_EQ(gg_read16(gg::g_hDitherWeightTables, weight) != 0, weight == 7 || weight == 3) << weight;
  const FarPtr seven = gg_read32(gg::g_ditherWeightTables, 7);
  const auto share = [&](int e) { return static_cast<int16_t>(vm_read16(seven + 2 * static_cast<uint32_t>(e + 256))); };
  EXPECT_EQ(share(-3), 0);
  EXPECT_EQ(share(3), 1);
  EXPECT_EQ(share(0), 0);
  EXPECT_EQ(share(-256), -111);  // (8 - 1792) / 16
  EXPECT_EQ(share(255), 112);    // (8 + 1785) / 16
  call_(FreeDitherWeightTables, VM_FN(FreeDitherWeightTables));

  set_kernel(3, 2, 0, {{7, 1, 0}});
  const CapturedFault f = capture_fault([&] { call_(AllocDitherWeightTables, VM_FN(AllocDitherWeightTables), w(3)); });
  EXPECT_EQ(f.kind, kVmFaultDivide);
}

TEST_F(GrDitherTest, ErrorFollowsTheRowsDirection) {
  struct Case {
    const char* name;
    uint16_t serpentine, diffusion;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"every row from the left", 0, 1, {"WBWB", "WBWB", "WBWB"}},
      {"serpentine: row 1 from the right with the mirrored kernel", 1, 1, {"WBWB", "BWBW", "WBWB"}},
      {"no diffusion: each pixel's own nearest colour", 1, 0, {"WWWW", "WWWW", "WWWW"}},
  };
  for (const Case& c : cases) {
    gg_set_word(gg::g_ditherSerpentine, c.serpentine);
    gg_set_word(gg::g_ditherErrorDiffusionEnabled, c.diffusion);
    EXPECT_EQ(dither(grey(4, 3), 128), c.rows) << c.name;
  }

  // Half the error to the right, half down: the rows below get theirs through the rotated rows,
  // and a recycled row starts clear.
  set_kernel(0, 2, 16, {{8, 1, 0}, {8, 0, 1}});
  gg_set_word(gg::g_ditherSerpentine, 0);
  gg_set_word(gg::g_ditherErrorDiffusionEnabled, 1);
  EXPECT_EQ(dither(grey(6, 4), 128), (std::vector<std::string>{"WBWBWB", "BWBWBW", "WBWBWB", "BWBWBW"}));
  set_kernel(0, 1, 16, {{16, 1, 0}});

  // The second set is what carries the error on a right-to-left row: without its mirror the error
  // goes to pixels already written, and the row comes out white.
  vm_write16(gg_addr(gg::g_ditherKernels, 7) + 2, 1);
  gg_set_word(gg::g_ditherSerpentine, 1);
  gg_set_word(gg::g_ditherErrorDiffusionEnabled, 1);
  EXPECT_EQ(dither(grey(4, 2), 128), (std::vector<std::string>{"WBWB", "WWWW"}));
}

TEST_F(GrDitherTest, TheKeyColourDependsOnThePicture) {
  // Entry 1 white, entry 2 black; the key pixels spread nothing and take none.
  const std::vector<std::vector<uint8_t>> picture = {{11, 12, 12}, {12, 11, 11}};
  struct Case {
    uint16_t picture;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {128, {"WBB", "BWW"}},   // no key: the first pixel's colour is dithered like any other
      {5003, {"WBB", "BWW"}},
      {400, {"WKK", "KWW"}},   // the last pixel of the first row
      {4452, {"WKK", "KWW"}},
      {999, {"KBB", "BKK"}},   // the first pixel
      {144, {"KBB", "BKK"}},
  };
  for (const Case& c : cases) EXPECT_EQ(dither(picture, c.picture), c.rows) << c.picture;
  // Each list's ends and the ids just outside them.
  const std::vector<std::string> none = {"WBB", "BWW"}, last = {"WKK", "KWW"}, first = {"KBB", "BKK"};
  for (const uint16_t id : {143, 202, 3333, 4444, 4450, 5000, 5006})
    EXPECT_EQ(dither(picture, id), none) << id;
  for (const uint16_t id : {406, 500, 513, 5581}) EXPECT_EQ(dither(picture, id), last) << id;
  for (const uint16_t id : {127, 201, 203, 399, 407, 499, 514, 3334, 4443, 4451, 4453, 4999, 5007, 5580, 5582})
    EXPECT_EQ(dither(picture, id), first) << id;
}

TEST_F(GrDitherTest, PicturesOfTheFourHundredsAnd5591DropTheErrorInsideTheirArea) {
  struct Case {
    uint16_t picture;
    uint32_t width, height, key_x;  // the key, entry 1, only at (key_x, 0)
    uint32_t x0, x1, y0, y1;        // the area, bounds inclusive
  };
  for (const Case& c : {Case{402, 470, 315, 469, 53, 458, 221, 313}, Case{5591, 500, 295, 0, 26, 485, 239, 293}}) {
    SCOPED_TRACE(c.picture);
    auto picture = grey(c.width, c.height);
    picture[0][c.key_x] = 11;
    const auto rows = dither(picture, c.picture);
    const uint32_t across = c.x1 - c.x0 + 1;
    const std::string outside = rows[c.y0 - 1];  // every row outside the area alike
    EXPECT_EQ(outside.substr(0, 8), "WBWBWBWB");
    EXPECT_NE(outside.substr(c.x0, across), std::string(across, 'W'));
    EXPECT_EQ(rows[c.y1 + 1], outside);
    for (const uint32_t y : {c.y0, c.y1}) {
      EXPECT_EQ(rows[y].substr(0, c.x0), outside.substr(0, c.x0)) << y;
      EXPECT_EQ(rows[y].substr(c.x0, across), std::string(across, 'W')) << y;
      EXPECT_EQ(rows[y].substr(c.x1 + 1, 3), "BWB") << "the error of the area's last column reaches the next";
    }
  }
}

// At the first pump the game makes the grey's red word 1,000, past what a byte holds.
int32_t redden_grey_at_first_pump(uint16_t, uint8_t, const FunctionRecord*, uint32_t, uint16_t, uint16_t) {
  if (++g_pumps == 1) vm_write16(gg_addr(gg::g_picPaletteColors, kGrey - 10), 1000);
  return 0;
}

TEST_F(GrDitherTest, AnErrorPastTheWeightTablesIsReadWhereTheGamesArithmeticPutsIt) {
  // Inside picture 402's area the colour is the palette's own, unclamped: a red of 1,000 leaves an
  // error of at least 745, whose share lies past its 512-entry table. It is read through the checked
  // reads, at the table's offset plus twice 1,001 and more: past the table's block, a fault of the
  // machine where the host bytes behind the table were once read.
  gg_write32(gg::g_artConversionDialog, 0, 0x12345678);
  gg_set_word(gg::g_artConversionDialogActive, 1);
  const uint32_t key = VM_FN(PumpArtworkConversionMessages)->address;
  const uint8_t flag = kVmHookOnEntry;
  ASSERT_EQ(vm_set_call_hooks(&key, &flag, 1, redden_grey_at_first_pump), 0);
  auto picture = grey(470, 315);
  picture[0][469] = 11;  // the key, entry 1: the grey is dithered
  const CapturedFault f = capture_fault([&] { dither(picture, 402); });
  EXPECT_EQ(f.kind, kVmFaultLimit);
  EXPECT_EQ(g_pumps, 221u) << "the first row of the area";
}

TEST_F(GrDitherTest, Picture200KeepsItsLegendColoursAndLastRow) {
  gg_set_word(gg::g_ditherErrorDiffusionEnabled, 0);
  std::vector<std::vector<uint8_t>> picture(400, std::vector<uint8_t>(640, 10 + 12));
  picture[0][0] = 11;  // the key: entry 1
  picture[330][5] = 10 + 13;
  for (uint32_t i = 0; i < 256; ++i)
    if (i == 12 || i == 13)
      for (uint32_t c = 0; c < 3; ++c) vm_write8(palette_ + 4 * i + c, 255);
  const auto rows = dither(picture, 200);
  EXPECT_EQ(rows[0].substr(0, 3), "KWW");
  EXPECT_EQ(rows[321], std::string(640, 'W')) << "above the legend area";
  for (const uint32_t y : {322u, 398u}) EXPECT_EQ(rows[y], std::string(639, 'L') + "W") << "column 639 is dithered";
  EXPECT_EQ(rows[330].substr(0, 7), "LLLLLML");
  std::vector<uint8_t> legend(raw_[399].begin(), raw_[399].begin() + 21);
  for (uint32_t i = 0; i < 21; ++i) EXPECT_EQ(legend[i], GameRules::kPic200LegendRow[i] + 10) << i;
  EXPECT_EQ(rows[399].substr(21), std::string(640 - 21, 'K'));
}

TEST_F(GrDitherTest, ACancelStopsAfterTheRowItCameIn) {
  gg_write32(gg::g_artConversionDialog, 0, 0x12345678);
  gg_set_word(gg::g_artConversionDialogActive, 1);
  EXPECT_EQ(dither(grey(4, 3), 128), (std::vector<std::string>{"WBWB", "WBWB", "WBWB"}));
  EXPECT_EQ(g_pumps, 3u);
  EXPECT_EQ(gg_word(gg::g_artConversionCancelled), 0);

  g_pumps = 0;
  gg_set_word(gg::g_dialogResult, 0xFFFF);
  EXPECT_EQ(dither(grey(4, 3), 128), (std::vector<std::string>{"WBWB", "gggg", "gggg"}));
  EXPECT_EQ(g_pumps, 1u);
  EXPECT_EQ(gg_word(gg::g_artConversionCancelled), 1);
}

TEST_F(GrDitherTest, PicturesWiderThanTheErrorRowsAreMatchedWithoutError) {
  for (const uint32_t width : {1501u, 1502u, 1521u, 1600u}) {
    const auto rows = dither(grey(width, 2), 128);
    ASSERT_EQ(rows.size(), 2u);
    if (width <= 1501) {
      EXPECT_EQ(rows[0].substr(0, 8), "WBWBWBWB") << "the widest picture that spreads its error";
      EXPECT_EQ(rows[0].substr(width - 8).find('B') != std::string::npos, true) << "up to its last pixels";
    } else {
      EXPECT_EQ(rows[0], std::string(width, 'W')) << width;
    }
    EXPECT_EQ(rows[1], rows[0]) << width;
  }
}

TEST_F(GrDitherTest, WithoutItsBuffersThePictureStaysAsItWas) {
  const FarPtr pixels = GlobalLock(GlobalAlloc(0x42, 8));
  for (uint32_t i = 0; i < 8; ++i) vm_write8(pixels + i, kGrey);
  std::vector<uint16_t> hoard;
  for (uint16_t h; (h = GlobalAlloc(0x42, 16)) != 0;) hoard.push_back(h);
  GlobalFree(hoard.back());  // room for the first of the three blocks only
  hoard.pop_back();
  call_(DitherPictureTo16Colors, VM_FN(DitherPictureTo16Colors), Dword{pixels}, Dword{palette_}, w(4), w(2), w(128));
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(vm_read8(pixels + i), kGrey) << i;
  EXPECT_EQ(gg_word(gg::g_artConversionCancelled), 0);
  const uint16_t again = GlobalAlloc(0x42, 16);
  EXPECT_NE(again, 0) << "the block that was had is given back";
  EXPECT_EQ(GlobalAlloc(0x42, 16), 0);
  hoard.push_back(again);
  for (const uint16_t h : hoard) GlobalFree(h);
}

// At the tenth pump the game changes the picture's colours and the first tap's reach.
uint32_t g_pumps_seen = 0;
int32_t change_at_tenth_pump(uint16_t, uint8_t, const FunctionRecord*, uint32_t, uint16_t, uint16_t) {
  if (++g_pumps_seen != 10) return 0;
  for (uint32_t i = 0; i < 256; ++i)
    for (uint32_t k = 0; k < 3; ++k) {
      const FarPtr at = gg_addr(gg::g_picPaletteColors, i) + 2 * k;
      vm_write16(at, (vm_read16(at) + 97 * k + 31) & 0xFF);
    }
  for (uint32_t set = 0; set < 2; ++set) vm_write16(gg_addr(gg::g_ditherKernels, set * 7 + 1) + 2, set == 0 ? 2 : 0xFFFE);
  return 0;
}

// Whole pictures through the sixteen colours with real kernels, serpentine rows and a kernel three
// rows deep, as their pixels' FNV-1a hash: any change in the order of the error's spread, a
// colour read or a row rotation shows. The first and the last begin as the first picture after
// start-up does, the work kept from the pictures before forgotten, the second from what they kept.
TEST_F(GrDitherTest, WholePicturesDitherToTheirKnownPixels) {
  constexpr uint8_t kVga16[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                     {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                     {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                     {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  for (uint32_t i = 0; i < 16; ++i)
    for (uint32_t c = 0; c < 3; ++c) vm_write8(gg_addr(gg::g_vga16Palette, i) + c, kVga16[i][c]);
  for (uint32_t i = 0; i < 256; ++i) {
    const uint8_t rgb[3] = {static_cast<uint8_t>(i * 5), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 3)};
    for (uint32_t c = 0; c < 3; ++c) vm_write8(palette_ + 4 * i + c, rgb[c]);
  }
  set_kernel(0, 2, 16, {{7, 1, 0}, {3, -1, 1}, {5, 0, 1}, {1, 1, 1}});
  set_kernel(1, 3, 42, {{8, 1, 0}, {4, 2, 0}, {2, -2, 1}, {4, -1, 1}, {8, 0, 1}, {4, 1, 1}, {2, 0, 2}});
  gg_set_word(gg::g_ditherSerpentine, 1);
  constexpr uint32_t kW = 160, kH = 96;
  std::vector<std::vector<uint8_t>> picture(kH, std::vector<uint8_t>(kW));
  for (uint32_t y = 0; y < kH; ++y)
    for (uint32_t x = 0; x < kW; ++x) picture[y][x] = static_cast<uint8_t>(10 + (x + y) / 3 + ((x * y) & 7));
  struct Case {
    uint16_t kernel;
    bool pump_changes;
    bool first_picture;
    uint64_t hash;
  };
  const Case cases[] = {{0, false, true, 0xC20C09DB36C92055u},
                        {1, false, false, 0x075359CED91001B9u},
                        {1, true, true, 0x7ABF941A2EB766BDu}};
  for (const Case& c : cases) {
    if (c.first_picture) gr_dither_forget_kept_work();
    gg_set_word(gg::g_ditherKernelIndex, c.kernel);
    g_pumps_seen = 0;
    if (c.pump_changes) {
      gg_write32(gg::g_artConversionDialog, 0, 0x12345678);
      gg_set_word(gg::g_artConversionDialogActive, 1);
      const uint32_t key = VM_FN(PumpArtworkConversionMessages)->address;
      const uint8_t flag = kVmHookOnEntry;
      ASSERT_EQ(vm_set_call_hooks(&key, &flag, 1, change_at_tenth_pump), 0);
    }
    dither(picture, 128);
    uint64_t h = 0xCBF29CE484222325u;
    for (const auto& row : raw_)
      for (const uint8_t p : row) h = (h ^ p) * 0x100000001B3u;
    EXPECT_EQ(h, c.hash) << "kernel " << c.kernel << (c.pump_changes ? " with the pump's changes" : "");
  }
  EXPECT_EQ(g_pumps_seen, kH);
}

// The weight whose table is rewritten, or -1: by the game at the third pump, or by a probe at the
// range search's call g_rewritten_at_search (0: none).
int32_t g_rewritten_table_weight = -1;
bool g_rewritten_at_pump = false;
uint32_t g_rewritten_at_search = 0, g_searches_seen = 0;
bool g_rewritten_keeps_zero = false;  // the rewritten table still gives an error of 0 a share of 0
bool g_rewritten_past_a_byte = false;  // every fourth share 128, one past what a signed byte holds
void rewrite_weight_table() {
  const FarPtr table = gg_read32(gg::g_ditherWeightTables, static_cast<uint32_t>(g_rewritten_table_weight));
  for (uint32_t e = 0; e < 512; ++e)
    vm_write16(table + 2 * e, static_cast<uint16_t>(g_rewritten_keeps_zero && e == 256 ? 0
                                                    : g_rewritten_past_a_byte && e % 4 == 1 ? 128
                                                                                           : (e * 5 % 97) - 48));
}

// Whether the game makes the first candidate of every cell's list of several colour 16 at the third
// pump: a colour past the 16, whose match only the call answers, with its error from the bytes past
// the 16 colours (the dithering's settings, {1, 0, 1}: near black).
bool g_far_candidates_at_pump = false;
void list_far_candidates() {
  const FarPtr cache = gg_read32(gg::g_colorCandidateCache, 0);
  for (uint32_t at = 0; at < gg_word(gg::g_colorCacheUsed);) {
    const uint32_t count = vm_read8(vm_far_add(cache, at));
    if (count >= 2) vm_write8(vm_far_add(cache, at + 1), 16);
    at += 1 + count;
  }
}

// What the machine holds when the matching's blocks are about to be freed: the data segments of the
// dithering and the colour matching (the stack among them) and the three blocks.
std::vector<uint8_t> g_dither_state;
std::vector<uint8_t> g_dither_rows_state;
int32_t keep_dither_state(uint16_t, uint8_t, const FunctionRecord* record, uint32_t, uint16_t, uint16_t sp) {
  const auto keep_in = [](std::vector<uint8_t>& to, FarPtr p, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) to.push_back(static_cast<uint8_t>(vm_read8(vm_far_add(p, i))));
  };
  // After each row: the candidate count and what the row's calls left below the stack pointer.
  if (record == VM_FN(PumpArtworkConversionMessages)) {
    const uint32_t pump = ++g_pumps_seen;
    if (g_rewritten_at_pump && pump == 3) rewrite_weight_table();
    if (g_far_candidates_at_pump && pump == 3) list_far_candidates();
    keep_in(g_dither_rows_state, gg_addr(gg::g_candidateCount), 2);
    keep_in(g_dither_rows_state, vm_far(kVmDataSelector, sp - 512u), 512);
  }
  if (record == VM_FN(KdTreeRangeSearch) && ++g_searches_seen == g_rewritten_at_search) rewrite_weight_table();
  if (record != VM_FN(FreeColorMatchBuffers)) return 0;
  g_dither_state.clear();
  const auto keep = [&](FarPtr p, uint32_t n) { keep_in(g_dither_state, p, n); };
  for (const uint16_t segment : {kVmDataSelector, gg::g_squareTable.segment, gg::g_ditherErrorRows.segment})
    keep(vm_far(segment, 0), vm_descriptor(segment)->limit + 1u);
  keep(gg_read32(gg::g_colorCellTable, 0), 40000);
  keep(gg_read32(gg::g_colorCellSplitFlags, 0), 20000);
  keep(gg_read32(gg::g_colorCandidateCache, 0), 60000);
  return 0;
}

// The queries the probe on FindNearestPaletteColor sees with a component at 0 or at 255.
uint32_t g_clamped_low = 0, g_clamped_high = 0;
void count_clamped_query(uint16_t bp) {
  bool low = false, high = false;
  for (uint32_t k = 0; k < 3; ++k) {
    const uint16_t v = vm_read16(vm_stack_ptr(static_cast<uint16_t>(bp + 6 + 2 * k)));
    low = low || v == 0;
    high = high || v == 255;
  }
  g_clamped_low += low;
  g_clamped_high += high;
}

struct HostRowCase {
  const char* name;
  uint32_t width, height;
  int16_t rows, divisor, threshold;
  std::vector<GameRules::DitherTap> taps;
  uint8_t (*palette)(uint32_t entry, uint32_t component);
  uint8_t (*pixel)(uint32_t x, uint32_t y);  // an entry
  bool clamps;  // the probe sees clamped queries at both ends
  uint16_t picture = 128;
  bool table_rewritten = false;  // the game rewrites the first tap's weight table at the third pump
  bool splits = true;            // cells are split
  uint32_t table_rewritten_at_search = 0;  // a probe on the range search rewrites it at this call
  bool far_candidates = false;             // the game lists colour 16 in cells at the third pump
  bool rewrite_keeps_zero = false;         // the rewritten table gives an error of 0 a share of 0
  bool rewrite_past_a_byte = false;        // and every fourth share 128
};

// A picture dithered twice from the same machine, without a probe on FindNearestPaletteColor and
// with one, each case: the pixels, error rows, cells, cache, candidate count and stack after each
// row and at the end, compared byte by byte.
void GrDitherTest::expect_host_rows_as_calls(const std::vector<HostRowCase>& cases) {
  constexpr uint8_t kVga16[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                     {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                     {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                     {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  for (const HostRowCase& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t matches = 0;
    const auto run = [&](bool watched) {
      for (uint32_t i = 0; i < 16; ++i)
        for (uint32_t k = 0; k < 3; ++k) vm_write8(gg_addr(gg::g_vga16Palette, i) + k, kVga16[i][k]);
      for (uint32_t i = 0; i < 256; ++i)
        for (uint32_t k = 0; k < 3; ++k) vm_write8(palette_ + 4 * i + k, c.palette(i, k));
      set_kernel(1, c.rows, c.divisor, c.taps);
      gg_set_word(gg::g_ditherKernelIndex, 1);
      gg_set_word(gg::g_ditherSerpentine, 1);
      gg_write16(gg::g_colorCellSplitThreshold, 0, static_cast<uint16_t>(c.threshold));
      gg_write32(gg::g_artConversionDialog, 0, 0x12345678);
      gg_set_word(gg::g_artConversionDialogActive, 1);
      std::vector<uint32_t> keys = {VM_FN(FreeColorMatchBuffers)->address, VM_FN(PumpArtworkConversionMessages)->address};
      if (c.table_rewritten_at_search != 0) keys.push_back(VM_FN(KdTreeRangeSearch)->address);
      if (watched) keys.push_back(VM_FN(FindNearestPaletteColor)->address);
      const uint8_t flags[] = {kVmHookOnEntry, kVmHookOnEntry, kVmHookOnEntry, kVmHookOnEntry};
      matches = 0;
      g_clamped_low = g_clamped_high = 0;
      static uint32_t* counted = nullptr;
      counted = &matches;
      EXPECT_EQ(vm_set_call_hooks(keys.data(), flags, static_cast<uint32_t>(keys.size()),
                                  [](uint16_t i, uint8_t e, const FunctionRecord* r, uint32_t a, uint16_t bp, uint16_t sp) {
                                    if (r == VM_FN(FindNearestPaletteColor)) {
                                      ++*counted;
                                      count_clamped_query(bp);
                                    }
                                    return keep_dither_state(i, e, r, a, bp, sp);
                                  }),
                0);
      std::vector<std::vector<uint8_t>> picture(c.height, std::vector<uint8_t>(c.width));
      for (uint32_t y = 0; y < c.height; ++y)
        for (uint32_t x = 0; x < c.width; ++x) picture[y][x] = static_cast<uint8_t>(10 + c.pixel(x, y));
      g_dither_state.clear();
      g_dither_rows_state.clear();
      g_rewritten_table_weight = c.taps[0].weight;
      g_rewritten_at_pump = c.table_rewritten;
      g_rewritten_at_search = c.table_rewritten_at_search;
      g_far_candidates_at_pump = c.far_candidates;
      g_rewritten_keeps_zero = c.rewrite_keeps_zero;
      g_rewritten_past_a_byte = c.rewrite_past_a_byte;
      g_pumps_seen = g_searches_seen = 0;
      dither(picture, c.picture);
      vm_set_call_hooks(nullptr, nullptr, 0, nullptr);
      EXPECT_EQ(g_dither_rows_state.size(), c.height * 514u);
      std::vector<uint8_t> state = g_dither_rows_state;
      state.insert(state.end(), g_dither_state.begin(), g_dither_state.end());
      for (const auto& row : raw_) state.insert(state.end(), row.begin(), row.end());
      state.push_back(static_cast<uint8_t>(vm_regs.sp));
      state.push_back(static_cast<uint8_t>(vm_regs.sp >> 8));
      return state;
    };
    const std::vector<uint8_t> unwatched = run(false);
    // The same machine again from its start.
    TearDown();
    SetUp();
    const std::vector<uint8_t> watched = run(true);
    uint32_t keyed = 0;  // pixels of the key colour, which are not matched
    for (uint32_t y = 0; y < c.height; ++y)
      for (uint32_t x = 0; x < c.width; ++x) keyed += c.picture != 128 && c.pixel(x, y) == c.pixel(0, 0);
    EXPECT_EQ(matches, c.width * c.height - keyed) << "with the probe every pixel's colour is FindNearestPaletteColor's call";
    ASSERT_EQ(unwatched.size(), watched.size());
    ASSERT_GT(unwatched.size(), 120000u);
    size_t first = 0;
    while (first < unwatched.size() && unwatched[first] == watched[first]) ++first;
    EXPECT_EQ(first, unwatched.size()) << "the first byte that differs";
    if (c.clamps) {
      EXPECT_GT(g_clamped_low, 0u) << "sums below 0";
      EXPECT_GT(g_clamped_high, 0u) << "sums above 255";
    } else if (c.splits) {
      EXPECT_GT(gg_word(gg::g_colorCellNextFree), 4096) << "cells were split";
    }
    // A fresh machine for the next case (the fixture takes eight at most).
    if (&c != &cases.back()) {
      TearDown();
      SetUp();
    }
  }
}

// The colours whose cells already hold their lists are matched without FindNearestPaletteColor's
// calls, all but each row's last, while no probe watches the function; with a probe on it every call
// is made. Both leave the same pixels, error rows, cells, cache, candidate count and stack, after
// each row (the conversion dialog's pump between rows) and at the end: serpentine rows, a kernel
// reaching two rows down, a picture wide and varied enough to split cells and to list several
// colours in a cell; and a small picture whose kernel passes on twice its error, so that the sums
// leave 0 to 255 at both ends (every source component lies inside, so a query at 0 or 255 is a
// clamped one).
TEST_F(GrDitherTest, MatchesWorkedOutWithoutTheirCallsLeaveTheMachineAsTheCallsDo) {
  expect_host_rows_as_calls({
      {"wide, split cells",
       300,
       40,
       3,
       42,
       3,
       {{8, 1, 0}, {4, 2, 0}, {2, -2, 1}, {4, -1, 1}, {8, 0, 1}, {4, 1, 1}, {2, 0, 2}},
       [](uint32_t i, uint32_t k) {
         const uint8_t rgb[3] = {static_cast<uint8_t>(i * 7), static_cast<uint8_t>(200 - i),
                                 static_cast<uint8_t>(i * 13)};
         return rgb[k];
       },
       [](uint32_t x, uint32_t y) { return static_cast<uint8_t>((x * 3 + y * 5) / 4 + ((x * y) % 11)); },
       false},
      {"small, clamped at both ends",
       24,
       6,
       2,
       8,
       6,
       {{8, 1, 0}, {4, -1, 1}, {4, 1, 1}},
       [](uint32_t i, uint32_t k) { return static_cast<uint8_t>((i * 37 + k * 91) % 200 + 28); },
       [](uint32_t x, uint32_t y) { return static_cast<uint8_t>((x * 7 + y * 3) % 16); },
       true}});
}

// A row's next pixel takes its error from the last pixel's share kept aside, and the row's shares
// come from tables copied at each pump: the same machine as the calls leave, with the key colour
// in the row, with a weight table the game rewrites between rows, with two taps on the next pixel
// (which the copy does not serve), and with a probe that rewrites a table within a row (whose change
// the copy would not see).
TEST_F(GrDitherTest, TheNextPixelsErrorKeptAsideLeavesTheMachineAsTheCallsDo) {
  expect_host_rows_as_calls({
      // The key: the first pixel's entry, every sixteenth pixel.
      {"keyed, a weight table rewritten between rows",
       40,
       12,
       2,
       16,
       6,
       {{7, 1, 0}, {3, -1, 1}, {5, 0, 1}, {1, 1, 1}},
       [](uint32_t i, uint32_t k) { return static_cast<uint8_t>((i * 37 + k * 91) % 200 + 28); },
       [](uint32_t x, uint32_t y) { return static_cast<uint8_t>((x * 7 + y * 3) % 16); },
       false,
       1,
       true,
       false},
      {"two taps on the next pixel",
       40,
       12,
       2,
       16,
       6,
       {{5, 1, 0}, {2, 1, 0}, {4, -1, 1}, {5, 1, 1}},
       [](uint32_t i, uint32_t k) { return static_cast<uint8_t>((i * 37 + k * 91) % 200 + 28); },
       [](uint32_t x, uint32_t y) { return static_cast<uint8_t>((x * 7 + y * 3) % 16); },
       false,
       128,
       false,
       false},
      {"a weight table rewritten by a probe within a row",
       40,
       12,
       2,
       16,
       6,
       {{7, 1, 0}, {3, -1, 1}, {5, 0, 1}, {1, 1, 1}},
       [](uint32_t i, uint32_t k) { return static_cast<uint8_t>((i * 37 + k * 91) % 200 + 28); },
       [](uint32_t x, uint32_t y) { return static_cast<uint8_t>((x * 7 + y * 3) % 16); },
       false,
       128,
       false,
       false,
       40}});
}

// Pictures dithered by the rows' own work and by the calls, over several palettes and pictures.
const auto kVariedColours = [](uint32_t i, uint32_t k) {
  const uint8_t rgb[3] = {static_cast<uint8_t>(i * 11), static_cast<uint8_t>(180 - i), static_cast<uint8_t>(i * 29)};
  return rgb[k];
};
const auto kVariedPixels = [](uint32_t x, uint32_t y) {
  return static_cast<uint8_t>((x * 5 + y * 3) / 4 + ((x * y) % 13));
};

// Rows of any tap count hand each tap its share: the same machine as the calls leave with kernels
// of five taps and of twelve reaching four rows down, with taps behind the pixel and two ahead of it
// in its own row, and with two taps on one entry.
TEST_F(GrDitherTest, RowsOfFiveAndOfTwelveTapsLeaveTheMachineAsTheCallsDo) {
  expect_host_rows_as_calls({
      {"twelve taps four rows down",
       120,
       16,
       5,
       64,
       4,
       {{9, 1, 0},
        {5, 2, 0},
        {3, -1, 0},
        {4, -2, 1},
        {6, 0, 1},
        {2, 3, 1},
        {5, -5, 2},
        {4, 5, 2},
        {3, 0, 3},
        {7, -1, 3},
        {1, 4, 4},
        {2, 0, 4}},
       kVariedColours,
       kVariedPixels,
       false},
      {"five taps", 120, 16, 3, 30, 4, {{11, 1, 0}, {5, -1, 1}, {7, 0, 1}, {3, 1, 1}, {4, 0, 2}}, kVariedColours,
       kVariedPixels, false},
      {"two taps on one entry", 120, 16, 2, 16, 4, {{7, 1, 0}, {1, 1, 1}, {3, 0, 1}, {5, 0, 1}}, kVariedColours,
       kVariedPixels, false}});
}

// Rows of four taps, three of them side by side on one row that is not the next, listed in any
// order, or the one ahead on another row, and a next pixel's share past what a byte holds: the same
// machine as the calls leave.
TEST_F(GrDitherTest, RowsOfFourTapsLeaveTheMachineAsTheCallsDo) {
  expect_host_rows_as_calls({
      {"the next pixel's shares past a byte", 120, 16, 2, 16, 4, {{40, 1, 0}, {3, -1, 1}, {5, 0, 1}, {1, 1, 1}},
       kVariedColours, kVariedPixels, false},
      {"three side by side two rows down, the next pixel's last", 120, 16, 3, 16, 4,
       {{1, 1, 2}, {5, 0, 2}, {3, -1, 2}, {7, 1, 0}}, kVariedColours, kVariedPixels, false},
      {"the one ahead a row further down", 120, 16, 3, 16, 4, {{7, 1, 0}, {3, -1, 1}, {5, 0, 1}, {1, 1, 2}},
       kVariedColours, kVariedPixels, false}});
}

// A weight table the game rewrites between rows, its share of an error of 0 still 0, reaches the
// next pixel's shares by colour as the other taps' shares: the same machine as the calls leave, the
// rewritten table the next pixel's tap's (also with shares of 128, one past a byte) or another tap's.
TEST_F(GrDitherTest, ATableRewrittenBetweenRowsReachesEveryTapsShares) {
  HostRowCase next{"the next pixel's tap's table", 90, 12, 2, 16, 4, {{7, 1, 0}, {3, -1, 1}, {5, 0, 1}, {1, 1, 1}},
                   kVariedColours, kVariedPixels, false};
  next.table_rewritten = true;
  next.rewrite_keeps_zero = true;
  HostRowCase other = next;
  other.name = "another tap's table";
  other.taps = {{5, -1, 1}, {7, 1, 0}, {3, 0, 1}, {1, 1, 1}};
  HostRowCase past_a_byte = next;
  past_a_byte.name = "the next pixel's tap's table, shares past a byte";
  past_a_byte.rewrite_past_a_byte = true;
  expect_host_rows_as_calls({next, other, past_a_byte});
}

// Entry 0 (the key, as the first pixel's) fills rows 2 and 5 and ends every row both ways; entries
// 1-8 are grey 128, silver 192, black, white and pure colours, matched exactly, in runs; the rest
// varied.
uint8_t exact_colours(uint32_t i, uint32_t k) {
  constexpr uint8_t kExact[9][3] = {{40, 50, 60}, {128, 128, 128}, {192, 192, 192}, {0, 0, 0},  {255, 255, 255},
                                    {128, 0, 0},  {0, 128, 128},   {255, 0, 255},   {0, 255, 0}};
  return i < 9 ? kExact[i][k] : static_cast<uint8_t>((i * 37 + k * 91) % 200 + 28);
}
uint8_t exact_pixels(uint32_t x, uint32_t y) {
  if (y == 2 || y == 5 || x == 0 || x == 69) return 0;
  return static_cast<uint8_t>(((x / 7 + y) % 5 == 4) ? 9 + (x * y) % 40 : 1 + (x / 7 + y) % 8);
}

// The same machine as the calls leave with colours halfway between two of the 16 (ties, which the
// first listed wins) and sums past both ends; with colours matched exactly while the game's table
// gives an error of 0 a share, in a picture with whole rows of the key colour and the key at both
// ends of the others; and with colours past the 16 in the cells' lists, which only the calls answer.
TEST_F(GrDitherTest, TiesExactColoursAndColoursPastTheSixteenLeaveTheMachineAsTheCallsDo) {
  // Every component one of the 16 colours' 128 and 192 or a midpoint between two of theirs, inside 0
  // to 255, so that a query at 0 or 255 is a clamped one.
  const auto halfway = [](uint32_t i, uint32_t k) {
    constexpr uint8_t kLevels[8] = {20, 64, 96, 128, 160, 192, 64, 236};
    return kLevels[(i >> (3 * k)) & 7];
  };
  expect_host_rows_as_calls({
      {"halfway colours, sums past both ends", 64, 12, 2, 8, 6, {{6, 1, 0}, {3, -1, 1}, {5, 0, 1}}, halfway,
       [](uint32_t x, uint32_t y) { return static_cast<uint8_t>((x * 9 + y * 17) % 256); }, true},
      {"exact colours, a share of an error of 0, rows of the key",
       70,
       8,
       2,
       16,
       6,
       {{7, 1, 0}, {3, -1, 1}, {5, 0, 1}, {1, 1, 1}},
       exact_colours,
       exact_pixels,
       false,
       1,
       true,
       false},
      {"colours past the 16 in the lists", 70, 10, 2, 16, 3, {{7, 1, 0}, {3, -1, 1}, {5, 0, 1}, {1, 1, 1}},
       exact_colours, exact_pixels, false, 128, false, false, 0, true}});
}

// A probe on a function a match's call enters (the range search, or the copy of a cell's list into
// the cache) that turns a probe on FindNearestPaletteColor on at its first call; the matches counted
// from then on.
uint32_t g_watched_matches = 0;
int32_t count_watched_match(uint16_t, uint8_t, const FunctionRecord* r, uint32_t, uint16_t, uint16_t) {
  if (r == VM_FN(FindNearestPaletteColor)) ++g_watched_matches;
  return 0;
}
int32_t watch_matches_from_first_call(uint16_t, uint8_t, const FunctionRecord* r, uint32_t, uint16_t, uint16_t) {
  if (r != VM_FN(KdTreeRangeSearch) && r != VM_FN(_fmemcpy)) return 0;
  const uint32_t keys[] = {VM_FN(FindNearestPaletteColor)->address};
  const uint8_t flags[] = {kVmHookOnEntry};
  vm_set_call_hooks(keys, flags, 1, count_watched_match);
  return 0;
}

// A probe that a match's call reaches is seen at once: the probe it turns on makes every later
// pixel's match a call, in the row it came in as in the rows after. Probes on other functions do not
// stop the matches worked out without their calls (the host-row test above runs with two).
TEST_F(GrDitherTest, AProbeTheMatchesReachTakesEffectWithinTheRow) {
  constexpr uint32_t kW = 40, kH = 3;
  std::vector<std::vector<uint8_t>> picture(kH, std::vector<uint8_t>(kW));
  for (uint32_t y = 0; y < kH; ++y)
    for (uint32_t x = 0; x < kW; ++x) picture[y][x] = static_cast<uint8_t>(10 + (x * 5 + y) % 3);
  for (const FunctionRecord* entered : {VM_FN(KdTreeRangeSearch), VM_FN(_fmemcpy)}) {
    g_watched_matches = 0;
    const uint32_t keys[] = {entered->address};
    const uint8_t flags[] = {kVmHookOnEntry};
    ASSERT_EQ(vm_set_call_hooks(keys, flags, 1, watch_matches_from_first_call), 0);
    dither(picture, 128);
    EXPECT_EQ(g_watched_matches, kW * kH - 1) << "every match after the first pixel's, " << entered->name;
  }
}

TEST_F(GrDitherTest, RotatingMovesTheFirstRowPointerBehindTheOthers) {
  const FarPtr rows = scratch(0xC400);
  for (uint32_t i = 0; i < 5; ++i) vm_write32(rows + 4 * i, 0x10000000u + i);
  call_(RotateErrorRows, VM_FN(RotateErrorRows), Dword{rows}, w(3));
  std::vector<uint32_t> after;
  for (uint32_t i = 0; i < 5; ++i) after.push_back(vm_read32(rows + 4 * i));
  EXPECT_EQ(after, (std::vector<uint32_t>{0x10000001, 0x10000002, 0x10000000, 0x10000003, 0x10000004}));
}

}  // namespace
