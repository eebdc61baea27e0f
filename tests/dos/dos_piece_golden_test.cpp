// Goldens of the third drawing layer, looked at by eye: pieces (clipped at the page edges, a grab
// drawn back, a double-size piece at both port scales) on the VGA canvas, and the full-resolution
// outlines, bevels, lines, a recoloured bar and SPC sprites on the PC-98 canvas.
#include <gtest/gtest.h>

#include <vector>

#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_piece.h"
#include "dos/draw/dos_primitives.h"
#include "dos/draw/dos_sheet.h"
#include "dos_draw_fixture.h"
#include "dos_golden.h"
#include "support/dos_edition.h"

namespace {

// A 24 x 16 piece: a ring of colours round a transparent centre.
std::vector<uint8_t> dos_golden_piece_bytes(int32_t w, int32_t h) {
  std::vector<uint8_t> out(static_cast<size_t>(w * h));
  for (int32_t r = 0; r < h; ++r)
    for (int32_t c = 0; c < w; ++c) {
      const bool inside = c > 3 && c < w - 4 && r > 3 && r < h - 4;
      out[r * w + c] = inside ? 0 : static_cast<uint8_t>(1 + (c / 3 + r / 3) % 15);
    }
  return out;
}

TEST(DosPieceGolden, PiecesOnTheVgaCanvas) {
  DosDrawEngine vga(0);
  DosPort* port = vga.port();
  dos_fill_rect(vga, port, 0, 0, 320, 200, 8);
  std::vector<uint8_t> bytes = dos_golden_piece_bytes(24, 16);
  const DosPiece piece{24, 16, bytes.data(), 0, nullptr};
  const int32_t spots[][2] = {{-12, 20}, {100, -8}, {308, 100}, {150, 192}, {40, 60}, {60, 70}};
  for (const auto& s : spots) dos_draw_picture_clipped(vga, port, s[0], s[1], &piece);
  DosPiece grab{};
  dos_surface_grab(port->surface, 36, 56, 50, 34, &grab);
  dos_draw_picture(vga, port, 200, 40, &grab);
  dos_picture_free(&grab);
  // A double-size piece through the scale-1 port: its top-left bytes, at half its stored size.
  std::vector<uint8_t> twice(48 * 32);
  for (int32_t r = 0; r < 32; ++r)
    for (int32_t c = 0; c < 48; ++c) twice[r * 48 + c] = bytes[(r / 2) * 24 + c / 2] ? static_cast<uint8_t>(9 + (c & 1)) : 0;
  const DosPiece big{24, 16, twice.data(), 2, nullptr};
  dos_draw_picture(vga, port, 120, 140, &big);
  const std::vector<uint32_t> picture = dos_draw_test_picture(port->surface);
  dos_expect_golden(picture.data(), 320, 200, "pieces_vga.png");
}

TEST(DosPieceGolden, OutlinesLinesAndSpritesOnThePc98Canvas) {
  DosDrawEngine pc98(2);
  DosPort* port = pc98.port();
  dos_fill_rect(pc98, port, 0, 0, 320, 200, 1);
  dos_frame_rect(pc98, port, 10, 10, 200, 120, 15);
  dos_draw_bevel(pc98, port, 20, 20, 180, 100, 8, 7);
  dos_fill_pixels(pc98, port, 21, 21, 179, 99, 7);
  for (int32_t i = 0; i < 12; ++i) dos_draw_line_clip(pc98, port, 30, 110, 30 + 14 * i, 30 + 3 * i, 2 + i % 13);
  dos_fill_pixels(pc98, port, 240, 20, 200, 16, 3);
  dos_fill_pixels(pc98, port, 260, 24, 40, 8, 12);
  dos_recolour_rect(pc98, port, 240, 20, 120, 16, 3, 14);  // the bar's left part recoloured
  std::vector<SpcFrameSpec> frames(6);
  for (size_t f = 0; f < frames.size(); ++f) {
    frames[f] = SpcFrameSpec{static_cast<uint16_t>(20 + 6 * f), 24, 0, {}};
    frames[f].pixels.resize(frames[f].width * 24);
    for (int32_t r = 0; r < 24; ++r)
      for (int32_t c = 0; c < frames[f].width; ++c)
        frames[f].pixels[r * frames[f].width + c] = (c - r) % 7 == 0 ? 0 : static_cast<uint8_t>(1 + (f * 2 + r / 6) % 15);
  }
  const Bytes file = pc98_spc_build(frames);
  DosSpriteSheet sheet{};
  ASSERT_EQ(dos_pc98_sheet_parse(file.data(), static_cast<uint32_t>(file.size()), &sheet), kDosSheetSound);
  for (int32_t n = 0; n < 6; ++n) dos_surface_draw_sprite(port->surface, &sheet, n, 240 + 60 * (n % 3) - (n == 0 ? 250 : 0), 200 + 40 * (n / 3));
  // A single-size piece doubled through the page's port, and the same piece half off the bottom.
  std::vector<uint8_t> bytes = dos_golden_piece_bytes(24, 16);
  const DosPiece piece{24, 16, bytes.data(), 0, nullptr};
  dos_draw_picture_clipped(pc98, port, 250, 130, &piece);
  dos_draw_picture_clipped(pc98, port, 290, 192, &piece);
  const std::vector<uint32_t> picture = dos_draw_test_picture(port->surface);
  dos_expect_golden(picture.data(), 640, 400, "outlines_sprites_pc98.png");
}

}  // namespace
