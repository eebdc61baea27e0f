// SPC sprite sheets: the parse's answers for short and empty sheets, every truncation refused
// without a read past the data, the plane bits of a group, partial and empty rows, clipping, and
// the sprite on a surface with its dirty part and its "dos_file" for a missing frame.
#include <gtest/gtest.h>

#include <vector>

#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_pc98_set.h"
#include "dos/draw/dos_sheet.h"
#include "dos_draw_fixture.h"
#include "support/dos_edition.h"

namespace {

// A sheet of one frame whose rows are given whole: group count, start group, plane bytes.
Bytes dos_sheet_one_frame(uint16_t width, const std::vector<Bytes>& rows) {
  Bytes out(16, 0);
  out[0] = 1;
  out[2] = 1;  // the frame at byte 16
  const Bytes head = {static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                      static_cast<uint8_t>(rows.size()), 0};
  out.insert(out.end(), head.begin(), head.end());
  for (const Bytes& row : rows) out.insert(out.end(), row.begin(), row.end());
  return out;
}

// The frame drawn at (x, y) into a 32 x 4 buffer clipped to its size.
std::vector<uint8_t> dos_sheet_drawn(const Bytes& file, int32_t x = 0, int32_t y = 0) {
  DosSpriteSheet sheet{};
  EXPECT_EQ(dos_pc98_sheet_parse(file.data(), static_cast<uint32_t>(file.size()), &sheet), kDosSheetSound);
  std::vector<uint8_t> buffer(32 * 4, 0);
  dos_pc98_draw_frame(&sheet, 0, buffer.data(), 32, 32, 4, x, y);
  return buffer;
}

TEST(DosSheet, ParseAnswersShortAndEmptySheets) {
  struct Case {
    Bytes data;
    int32_t result;
    uint16_t count;
  };
  const Bytes frame_w0 = dos_sheet_one_frame(0, {{0, 0, 0, 0}});
  Bytes frame_h0 = dos_sheet_one_frame(8, {});
  const Case kCases[] = {
      {{0, 0}, kDosSheetEmpty, 0},
      {{1, 0, 0}, kDosSheetShort, 1},
      {{1}, kDosSheetShort, 0},
      {{2, 0, 1, 0}, kDosSheetShort, 2},       // the offset table does not fit
      {{1, 0, 1, 0}, kDosSheetShort, 1},       // the frame at 16 lies past the end
      {frame_w0, kDosSheetEmpty, 1},
      {frame_h0, kDosSheetEmpty, 1},
      {dos_sheet_one_frame(8, {{2, 0, 0, 0, 1, 2, 3, 4}}), kDosSheetShort, 1},  // two groups, one stored
  };
  for (const Case& c : kCases) {
    const std::vector<uint8_t> exact(c.data.begin(), c.data.end());
    DosSpriteSheet sheet{};
    EXPECT_EQ(dos_pc98_sheet_parse(exact.data(), static_cast<uint32_t>(exact.size()), &sheet), c.result)
        << exact.size();
    EXPECT_EQ(sheet.count, c.count);
    EXPECT_EQ(sheet.parsed, 0);
    EXPECT_EQ(sheet.data, nullptr);
  }
}

TEST(DosSheet, EveryTruncationOfASoundSheetIsShortAndDrawsNothing) {
  std::vector<SpcFrameSpec> frames(3);
  frames[1] = SpcFrameSpec{20, 5, 7, {}};
  frames[2] = SpcFrameSpec{9, 3, 0, Bytes(27, 0)};  // rows of nothing
  const Bytes file = pc98_spc_build(frames);
  DosSpriteSheet sound{};
  ASSERT_EQ(dos_pc98_sheet_parse(file.data(), static_cast<uint32_t>(file.size()), &sound), kDosSheetSound);
  EXPECT_EQ(sound.count, 3);
  EXPECT_EQ(sound.parsed, 1);
  EXPECT_EQ(sound.length, file.size());
  int32_t not_short = 0;
  for (size_t cut = 0; cut < file.size(); ++cut) {
    // A heap block of exactly the cut size, so a read past it is caught.
    std::vector<uint8_t> part(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
    DosSpriteSheet sheet{};
    not_short += dos_pc98_sheet_parse(part.data(), static_cast<uint32_t>(cut), &sheet) != kDosSheetShort;
    uint8_t buffer[64] = {};
    for (int32_t n = 0; n < 3; ++n) {
      dos_pc98_draw_frame(&sheet, n, buffer, 8, 8, 8, 0, 0);
      int32_t w = 1, h = 1;
      dos_pc98_frame_size(&sheet, n, &w, &h);
      EXPECT_EQ(w + h, 0);
    }
  }
  EXPECT_EQ(not_short, 0);
}

TEST(DosSheet, GroupPlanesGiveTheColourBitsOfEachPixel) {
  struct Case {
    uint8_t b0, b1, b2, b3;
    uint8_t colour;
  };
  const Case kCases[] = {{0x80, 0, 0, 0, 2}, {0, 0x80, 0, 0, 1}, {0, 0, 0x80, 0, 8}, {0, 0, 0, 0x80, 4},
                         {0x80, 0x80, 0x80, 0x80, 15}};
  for (const Case& c : kCases) {
    const std::vector<uint8_t> out = dos_sheet_drawn(dos_sheet_one_frame(8, {{1, 0, 0, 0, c.b0, c.b1, c.b2, c.b3}}));
    EXPECT_EQ(out[0], c.colour);
    EXPECT_EQ(out[1], 0);  // only the top bit was set: the leftmost pixel
  }
  // Bit 0 is the group's last pixel.
  const std::vector<uint8_t> last = dos_sheet_drawn(dos_sheet_one_frame(8, {{1, 0, 0, 0, 0, 1, 0, 0}}));
  EXPECT_EQ(last[7], 1);
  EXPECT_EQ(last[6], 0);
}

TEST(DosSheet, WidthCutsAGroupAndAnEmptyRowTakesFourBytes) {
  // Width 12, one group at start group 1: frame columns 8-11 drawn, 12-15 dropped.
  const std::vector<uint8_t> cut = dos_sheet_drawn(dos_sheet_one_frame(12, {{1, 0, 1, 0, 0xFF, 0, 0, 0}}), 3, 0);
  for (int32_t c = 0; c < 32; ++c) EXPECT_EQ(cut[c], c >= 11 && c < 15 ? 2 : 0) << c;
  // Row 0 empty (G = 0): row 1's record follows four bytes later.
  const std::vector<uint8_t> rows = dos_sheet_drawn(dos_sheet_one_frame(8, {{0, 0, 0, 0}, {1, 0, 0, 0, 0, 0xFF, 0, 0}}));
  for (int32_t c = 0; c < 8; ++c) {
    EXPECT_EQ(rows[c], 0);
    EXPECT_EQ(rows[32 + c], 1);
  }
}

TEST(DosSheet, DrawClipsToTheGivenSizeNotTheBuffer) {
  const Bytes file = pc98_spc_build({SpcFrameSpec{16, 4, 9, {}}});
  DosSpriteSheet sheet{};
  ASSERT_EQ(dos_pc98_sheet_parse(file.data(), static_cast<uint32_t>(file.size()), &sheet), kDosSheetSound);
  std::vector<uint8_t> buffer(32 * 8, 0);
  dos_pc98_draw_frame(&sheet, 0, buffer.data(), 32, 10, 3, 4, 1);
  int32_t drawn = 0;
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 32; ++x) {
      const bool inside = x >= 4 && x < 10 && y >= 1 && y < 3;
      EXPECT_EQ(buffer[y * 32 + x], inside ? 9 : 0) << x << ", " << y;
      drawn += buffer[y * 32 + x] != 0;
    }
  EXPECT_EQ(drawn, 12);
}

TEST(DosSheet, SpriteOnASurfaceMarksItsVisiblePartAndCountsAMissingFrame) {
  SpcFrameSpec ramp{16, 2, 0, Bytes(32)};
  for (int32_t i = 0; i < 32; ++i) ramp.pixels[i] = static_cast<uint8_t>(i % 16);
  const Bytes file = pc98_spc_build({ramp});
  DosSpriteSheet sheet{};
  ASSERT_EQ(dos_pc98_sheet_parse(file.data(), static_cast<uint32_t>(file.size()), &sheet), kDosSheetSound);
  DosTestSurface surface(40, 10);
  dos_surface_take_dirty(surface);
  EXPECT_EQ(dos_surface_draw_sprite(surface, &sheet, 0, -10, 3), 0);
  for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(dos_draw_pixel(surface, x, 3), x < 6 ? 10 + x : 0) << x;
  const Rect dirty = dos_surface_take_dirty(surface);
  EXPECT_EQ(dirty.x0, 0);
  EXPECT_EQ(dirty.y0, 3);
  EXPECT_EQ(dirty.x1, 6);
  EXPECT_EQ(dirty.y1, 5);

  int32_t w = 1, h = 1;
  dos_pc98_frame_size(&sheet, 1, &w, &h);  // n equal to the frame count
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  const uint32_t before = dos_data_counter(kDosNoteFile);
  dos_surface_draw_sprite(surface, &sheet, 1, 0, 0);
  EXPECT_EQ(dos_data_counter(kDosNoteFile), before + 1);
  DosSpriteSheet unparsed = sheet;
  unparsed.parsed = 0;
  dos_surface_draw_sprite(surface, &unparsed, 0, 0, 0);
  dos_surface_draw_sprite(surface, nullptr, 0, 0, 0);
  EXPECT_EQ(dos_data_counter(kDosNoteFile), before + 3);
  EXPECT_EQ(dos_draw_count(surface, 0, 0, 40, 10, 0), 400 - 6 - 6);
}

}  // namespace
