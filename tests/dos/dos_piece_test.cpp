// Pieces on ports: the clip and its covered rectangle, transparency by style, double-size pieces
// through both port scales, grabs with their own buffers, and the half-offset port copy.
#include <gtest/gtest.h>

#include <vector>

#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_piece.h"
#include "dos/draw/dos_pixels.h"
#include "dos/draw/dos_primitives.h"
#include "dos_draw_fixture.h"

namespace {

uint32_t dos_piece_oob() { return dos_data_counter(kDosNoteOob); }

// A w x h single-size piece whose byte at (c, r) is value(c, r).
struct DosPieceImage {
  std::vector<uint8_t> bytes;
  DosPiece piece{};
  template <typename F>
  DosPieceImage(int32_t w, int32_t h, F value, uint8_t scale = 0) {
    const int32_t bw = scale == 2 ? 2 * w : w, bh = scale == 2 ? 2 * h : h;
    bytes.resize(static_cast<size_t>(bw * bh));
    for (int32_t r = 0; r < bh; ++r)
      for (int32_t c = 0; c < bw; ++c) bytes[r * bw + c] = static_cast<uint8_t>(value(c, r));
    piece = DosPiece{static_cast<uint16_t>(w), static_cast<uint16_t>(h), bytes.data(), scale, nullptr};
  }
};

bool dos_piece_same(const DosCovered& a, const DosCovered& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(DosPiece, ClippedDrawSkipsAndCutsAndAnswersTheCoveredRectangle) {
  const DosPieceImage image(10, 10, [](int32_t c, int32_t r) { return 1 + c + 10 * r; });
  struct Case {
    int32_t x, y;
    DosCovered covered;
    int32_t first_column, first_row;  // the piece's pixel drawn at the covered top-left
  };
  const Case kCases[] = {
      {-4, 0, {0, 0, 6, 10}, 4, 0},
      {0, -7, {0, 0, 10, 3}, 0, 7},
      {315, 195, {315, 195, 320, 200}, 0, 0},
      {320, 0, {0, 0, 0, 0}, 0, 0},   // clip right + 1
      {0, 200, {0, 0, 0, 0}, 0, 0},   // clip bottom + 1
      {-10, 0, {0, 0, 0, 0}, 0, 0},   // every column skipped
      {65536 - 4, 0, {0, 0, 6, 10}, 4, 0},  // x taken as 16 bits
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    DosDrawEngine vga(0);
    DosPort* port = vga.port();
    const DosCovered got = dos_draw_picture_clipped(vga, port, c.x, c.y, &image.piece);
    EXPECT_TRUE(dos_piece_same(got, c.covered)) << got.left << " " << got.top << " " << got.right << " " << got.bottom;
    const int32_t w = got.right - got.left, h = got.bottom - got.top;
    EXPECT_EQ(dos_draw_count(port->surface, 0, 0, 320, 200, 0), 64000 - w * h);
    if (w > 0)
      EXPECT_EQ(dos_draw_pixel(port->surface, got.left, got.top), 1 + c.first_column + 10 * c.first_row);
  }
}

TEST(DosPiece, ColourZeroAndTheEgaLowNibbleAreTransparent) {
  const DosPieceImage zeros(8, 8, [](int32_t, int32_t) { return 0; });
  DosDrawEngine vga(0);
  DosPort* port = vga.port();
  dos_fill_rect(vga, port, 0, 0, 20, 20, 3);
  dos_surface_take_dirty(port->surface);
  dos_draw_picture(vga, port, 2, 2, &zeros.piece);
  EXPECT_EQ(dos_draw_count(port->surface, 0, 0, 20, 20, 3), 400);
  const Rect dirty = dos_surface_take_dirty(port->surface);
  EXPECT_GE(dirty.x0, dirty.x1);

  const DosPieceImage sixteen(1, 1, [](int32_t, int32_t) { return 16; });
  dos_draw_picture(vga, port, 0, 0, &sixteen.piece);
  EXPECT_EQ(dos_draw_pixel(port->surface, 0, 0), 16);  // 256 colours: drawn
  DosDrawEngine ega(1);
  DosPort* ega_port = ega.port();
  dos_fill_rect(ega, ega_port, 0, 0, 4, 4, 3);
  dos_draw_picture(ega, ega_port, 0, 0, &sixteen.piece);
  EXPECT_EQ(dos_draw_pixel(ega_port->surface, 0, 0), 3);  // low four bits 0: transparent
  const DosPieceImage seventeen(1, 1, [](int32_t, int32_t) { return 17; });
  dos_draw_picture(ega, ega_port, 0, 0, &seventeen.piece);
  EXPECT_EQ(dos_draw_pixel(ega_port->surface, 0, 0), 1);  // cut to 16 colours
}

TEST(DosPiece, DoubleSizePieceShowsItsTopLeftBytesAtScaleOneAndAllFourAtScaleTwo) {
  // Each DOS pixel's block holds 1 2 / 3 4 plus 4 x column.
  const DosPieceImage image(3, 2, [](int32_t c, int32_t r) { return 1 + (c & 1) + 2 * (r & 1) + 4 * (c / 2); }, 2);
  DosTestSurface free_surface(16, 16);
  DosPort single;
  dos_port_init(&single, free_surface, 1);
  DosDrawEngine engine(0);
  dos_draw_picture(engine, &single, 5, 5, &image.piece);
  for (int32_t j = 0; j < 3; ++j) {
    EXPECT_EQ(dos_draw_pixel(free_surface, 5 + j, 5), 1 + 4 * j);
    EXPECT_EQ(dos_draw_pixel(free_surface, 5 + j, 6), 1 + 4 * j);
  }
  EXPECT_EQ(dos_draw_count(free_surface, 0, 0, 16, 16, 0), 256 - 6);
  // Only the top-left byte decides at scale 1: a block 0 / 5 5 5 is transparent, 6 / 0 0 0 is drawn.
  const DosPieceImage corners(2, 1, [](int32_t c, int32_t r) { return c < 2 ? (c == 0 && r == 0 ? 0 : 5) : (c == 2 && r == 0 ? 6 : 0); }, 2);
  dos_draw_picture(engine, &single, 0, 0, &corners.piece);
  EXPECT_EQ(dos_draw_pixel(free_surface, 0, 0), 0);
  EXPECT_EQ(dos_draw_pixel(free_surface, 1, 0), 6);

  DosDrawEngine pc98(2);
  DosPort* port = pc98.port();
  ASSERT_EQ(port->scale, 2);
  dos_draw_picture(pc98, port, 5, 5, &image.piece);
  for (int32_t r = 0; r < 4; ++r)
    for (int32_t c = 0; c < 6; ++c)
      EXPECT_EQ(dos_draw_pixel(port->surface, 10 + c, 10 + r), image.bytes[r * 6 + c]) << c << ", " << r;
  EXPECT_EQ(dos_draw_count(port->surface, 0, 0, 640, 400, 0), 256000 - 24);
}

TEST(DosPiece, SingleSizePieceOnADoubleSizePageFillsBlocksAndCountsWhatFallsOff) {
  const DosPieceImage image(3, 1, [](int32_t c, int32_t) { return c == 1 ? 0 : 5 + c; });
  DosDrawEngine pc98(2);
  DosPort* port = pc98.port();
  dos_surface_take_dirty(port->surface);
  dos_draw_picture(pc98, port, 4, 3, &image.piece);
  EXPECT_EQ(dos_draw_count(port->surface, 8, 6, 2, 2, 5), 4);
  EXPECT_EQ(dos_draw_count(port->surface, 10, 6, 2, 2, 0), 4);  // transparent
  EXPECT_EQ(dos_draw_count(port->surface, 12, 6, 2, 2, 7), 4);
  EXPECT_EQ(dos_draw_count(port->surface, 0, 0, 640, 400, 0), 256000 - 8);
  const Rect dirty = dos_surface_take_dirty(port->surface);
  EXPECT_EQ(dirty.x0, 8);
  EXPECT_EQ(dirty.x1, 14);
  EXPECT_EQ(dirty.y0, 6);
  EXPECT_EQ(dirty.y1, 8);
  // Off the left edge the first block misses (one note) and the rest still lands.
  const uint32_t before = dos_piece_oob();
  dos_draw_picture(pc98, port, -1, 20, &image.piece);
  EXPECT_EQ(dos_piece_oob(), before + 1);
  EXPECT_EQ(dos_draw_count(port->surface, 2, 40, 2, 2, 7), 4);
  // An odd origin puts the last row's blocks half below the page: only their top row is written.
  port->origin_y = 1;
  dos_draw_picture(pc98, port, 0, 199, &image.piece);
  EXPECT_EQ(dos_draw_count(port->surface, 0, 399, 2, 1, 5), 2);
  EXPECT_EQ(dos_piece_oob(), before + 1);
}

TEST(DosPiece, GrabOwnsItsBufferAndFreeReleasesOnlyThat) {
  DosDrawEngine pc98(2);
  DosSurface* page = pc98.port()->surface;
  for (int32_t y = 0; y < 400; ++y)
    for (int32_t x = 0; x < 640; ++x) page->pixels[y * page->pitch + x] = static_cast<uint8_t>(x + 3 * y);
  DosPiece grabbed{};
  dos_surface_grab(page, 3, 2, 10, 5, &grabbed);
  ASSERT_NE(grabbed.pixels, nullptr);
  EXPECT_EQ(grabbed.width, 10);
  EXPECT_EQ(grabbed.height, 5);
  EXPECT_EQ(grabbed.scale, 2);
  EXPECT_EQ(grabbed.own, grabbed.pixels);
  int32_t wrong = 0;
  for (int32_t i = 0; i < 10; ++i)
    for (int32_t j = 0; j < 20; ++j) wrong += grabbed.pixels[i * 20 + j] != static_cast<uint8_t>(6 + j + 3 * (4 + i));
  EXPECT_EQ(wrong, 0);
  dos_picture_free(&grabbed);
  EXPECT_EQ(grabbed.pixels, nullptr);
  EXPECT_EQ(grabbed.width, 0);
  EXPECT_EQ(grabbed.scale, 0);

  // A piece of someone else's pixels: free clears the record and leaves the bytes (ASan would see a bad free).
  DosPieceImage other(2, 2, [](int32_t, int32_t) { return 9; });
  dos_picture_free(&other.piece);
  EXPECT_EQ(other.piece.pixels, nullptr);
  EXPECT_EQ(other.bytes[0], 9);

  DosPiece empty{};
  dos_surface_grab(page, 0, 0, 0, 5, &empty);
  EXPECT_EQ(empty.pixels, nullptr);
  dos_surface_grab(page, 0, 0, 4, 0x10000 - 1, &empty);  // height -1 as 16 bits
  EXPECT_EQ(empty.pixels, nullptr);
}

TEST(DosPiece, GrabOnAVideoPageReadsTheSegmentAndCountsMisses) {
  DosDrawEngine vga(0);
  DosSurface* page = vga.port()->surface;
  page->pixels[4 * 320 + 319] = 0x41;  // offset 1599, which (-1, 5) wraps to
  page->pixels[199 * 320 + 0] = 0x42;
  DosPiece piece{};
  dos_surface_grab(page, -1, 5, 2, 1, &piece);
  ASSERT_NE(piece.pixels, nullptr);
  EXPECT_EQ(piece.scale, 0);
  EXPECT_EQ(piece.pixels[0], 0x41);
  dos_picture_free(&piece);
  const uint32_t before = dos_piece_oob();
  dos_surface_grab(page, 0, 199, 3, 2, &piece);
  EXPECT_EQ(dos_piece_oob(), before + 3);  // row 200 is past the segment's 64,000 bytes
  EXPECT_EQ(piece.pixels[0], 0x42);
  EXPECT_EQ(piece.pixels[3], 0);
  dos_picture_free(&piece);
}

TEST(DosPiece, PortOffsetHalvesTowardMinusInfinity) {
  struct Case {
    int32_t d, half, remainder;
  };
  const Case kCases[] = {{7, 3, 1}, {-3, -2, 1}, {-4, -2, 0}, {0, 0, 0}, {1, 0, 1}, {-1, -1, 1}};
  DosDrawEngine pc98(2);
  DosPort* port = pc98.port();
  port->origin_x = 10;
  port->origin_y = 20;
  for (const Case& c : kCases) {
    DosPort copy;
    int32_t hx = 99, hy = 99;
    dos_port_offset(&copy, port, c.d, 2 * c.d, &hx, &hy);
    EXPECT_EQ(hx, c.half) << c.d;
    EXPECT_EQ(copy.origin_x, 10 + c.remainder) << c.d;
    EXPECT_EQ(hy, c.d);
    EXPECT_EQ(copy.origin_y, 20);
    EXPECT_EQ(copy.surface, port->surface);
  }
  EXPECT_EQ(port->origin_x, 10);  // the port itself is left alone
}

}  // namespace
