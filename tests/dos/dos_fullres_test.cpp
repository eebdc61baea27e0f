// The full-resolution primitives on the PC-98 page (surface pixels through its double-size port),
// their refusal elsewhere, and the recolouring in DOS units with its 16-colour cut, its 65536 for
// 0 and its stop after 2^24 visited pixels.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_pixels.h"
#include "dos/draw/dos_primitives.h"
#include "dos_draw_fixture.h"

namespace {

void dos_fullres_expect_dirty(DosSurface* s, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const Rect dirty = dos_surface_take_dirty(s);
  EXPECT_EQ(dirty.x0, x0);
  EXPECT_EQ(dirty.y0, y0);
  EXPECT_EQ(dirty.x1, x1);
  EXPECT_EQ(dirty.y1, y1);
}

uint32_t dos_fullres_oob() { return dos_data_counter(kDosNoteOob); }

// The positions holding colour c inside the rectangle, row by row.
std::vector<std::pair<int32_t, int32_t>> dos_fullres_where(const DosSurface* s, int32_t w, int32_t h, uint8_t c) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (dos_draw_pixel(s, x, y) == c) out.emplace_back(x, y);
  return out;
}

TEST(DosFullres, FrameOutlinesTheBoxOfWPlusOneByHPlusOne) {
  DosDrawEngine pc98(2);
  DosPort* port = pc98.port();
  dos_surface_take_dirty(port->surface);
  dos_frame_rect(pc98, port, 10, 10, 5, 3, 12);
  EXPECT_EQ(dos_draw_count(port->surface, 0, 0, 640, 400, 12), 16);
  EXPECT_EQ(dos_draw_count(port->surface, 10, 10, 6, 1, 12), 6);
  EXPECT_EQ(dos_draw_count(port->surface, 10, 13, 6, 1, 12), 6);
  EXPECT_EQ(dos_draw_count(port->surface, 10, 10, 1, 4, 12), 4);
  EXPECT_EQ(dos_draw_count(port->surface, 15, 10, 1, 4, 12), 4);
  dos_fullres_expect_dirty(port->surface, 10, 10, 16, 14);
  // The origin counts in surface pixels; a colour past 15 keeps its low four bits on this page.
  port->origin_x = 1;
  dos_frame_rect(pc98, port, 100, 100, 1, 1, 0x1C);
  EXPECT_EQ(dos_draw_count(port->surface, 101, 100, 2, 2, 12), 4);
}

TEST(DosFullres, BevelKeepsOnlyTheBottomLeftCornerInTheFirstColour) {
  DosDrawEngine pc98(2);
  DosPort* port = pc98.port();
  dos_draw_bevel(pc98, port, 20, 30, 8, 6, 3, 9);
  EXPECT_EQ(dos_draw_pixel(port->surface, 20, 36), 3);  // bottom-left
  EXPECT_EQ(dos_draw_pixel(port->surface, 20, 30), 9);
  EXPECT_EQ(dos_draw_pixel(port->surface, 28, 30), 9);
  EXPECT_EQ(dos_draw_pixel(port->surface, 28, 36), 9);
  EXPECT_EQ(dos_draw_count(port->surface, 21, 36, 7, 1, 3), 7);  // bottom edge
  EXPECT_EQ(dos_draw_count(port->surface, 20, 31, 1, 6, 3), 6);  // left edge
  EXPECT_EQ(dos_draw_count(port->surface, 21, 31, 7, 5, 0), 35);  // inside untouched
}

TEST(DosFullres, PrimitivesOffADoubleSizePortCountOneOobAndDrawNothing) {
  DosDrawEngine vga(0);
  DosPort* port = vga.port();
  uint32_t before = dos_fullres_oob();
  dos_fill_pixels(vga, port, 0, 0, 10, 10, 5);
  EXPECT_EQ(dos_fullres_oob(), before + 1);
  dos_draw_line_clip(vga, port, 0, 0, 9, 9, 5);
  dos_recolour_rect(vga, port, 0, 0, 10, 10, 0, 5);
  EXPECT_EQ(dos_fullres_oob(), before + 3);
  dos_frame_rect(vga, port, 0, 0, 4, 4, 5);  // four fills, one note each
  EXPECT_EQ(dos_fullres_oob(), before + 7);
  EXPECT_EQ(dos_draw_count(port->surface, 0, 0, 320, 200, 0), 64000);
  // A scale-1 port over the double-size page is refused the same way.
  DosDrawEngine pc98(2);
  DosPort single = *pc98.port();
  single.scale = 1;
  before = dos_fullres_oob();
  dos_fill_pixels(pc98, &single, 0, 0, 10, 10, 5);
  EXPECT_EQ(dos_fullres_oob(), before + 1);
  EXPECT_EQ(dos_draw_count(single.surface, 0, 0, 640, 400, 0), 256000);
  // Pixels off the page are counted one by one; width 0 draws nothing.
  before = dos_fullres_oob();
  dos_fill_pixels(pc98, pc98.port(), 638, 0, 4, 1, 5);
  EXPECT_EQ(dos_fullres_oob(), before + 2);
  dos_fill_pixels(pc98, pc98.port(), 0, 0, 0, 5, 5);
  EXPECT_EQ(dos_fullres_oob(), before + 2);
  EXPECT_EQ(dos_draw_count(single.surface, 0, 0, 640, 400, 5), 2);
}

TEST(DosFullres, LineStepsItsMajorAxisAndTiesGoToX) {
  using Points = std::vector<std::pair<int32_t, int32_t>>;
  struct Case {
    int32_t x1, y1, x2, y2;
    Points points;
  };
  const Case kCases[] = {
      {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {3, 1, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},  // drawn top to bottom from the same end
      {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
      {2, 0, 0, 2, {{2, 0}, {1, 1}, {0, 2}}},          // a tie: x major, stepping left
      {4, 2, 4, 2, {{4, 2}}},
  };
  for (const Case& c : kCases) {
    DosDrawEngine pc98(2);
    DosPort* port = pc98.port();
    dos_draw_line_clip(pc98, port, c.x1, c.y1, c.x2, c.y2, 6);
    EXPECT_EQ(dos_fullres_where(port->surface, 8, 8, 6), c.points) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    EXPECT_EQ(dos_draw_count(port->surface, 0, 0, 640, 400, 6), static_cast<int32_t>(c.points.size()));
  }
  DosDrawEngine pc98(2);
  const uint32_t before = dos_fullres_oob();
  dos_draw_line_clip(pc98, pc98.port(), -2, 0, 1, 0, 6);
  EXPECT_EQ(dos_fullres_oob(), before + 2);
}

TEST(DosFullres, RecolourChangesOnlyTheColourLookedFor) {
  DosDrawEngine vga(0);
  DosPort* port = vga.port();
  dos_fill_rect(vga, port, 0, 0, 320, 200, 7);
  dos_fill_rect(vga, port, 10, 20, 100, 8, 7);
  dos_fill_rect(vga, port, 30, 22, 5, 2, 4);  // not the colour looked for
  port->origin_x = 10;
  port->origin_y = 20;
  dos_port_recolour(vga, port, 0, 0, 100, 8, 7, 15);
  EXPECT_EQ(dos_draw_count(port->surface, 10, 20, 100, 8, 15), 800 - 10);
  EXPECT_EQ(dos_draw_count(port->surface, 30, 22, 5, 2, 4), 10);
  EXPECT_EQ(dos_draw_count(port->surface, 0, 0, 320, 200, 7), 64000 - 800);

  // Sixteen colours: 23 is looked for as 7.
  DosDrawEngine ega(1);
  DosPort* ega_port = ega.port();
  dos_fill_rect(ega, ega_port, 0, 0, 20, 20, 7);
  dos_port_recolour(ega, ega_port, 0, 0, 10, 10, 23, 15);
  EXPECT_EQ(dos_draw_count(ega_port->surface, 0, 0, 20, 20, 15), 100);

  // A double-size port on the double-size page: 2w x 2h surface pixels from origin + 2 (x, y),
  // also cut to four bits; the full-resolution form takes surface pixels.
  DosDrawEngine pc98(2);
  DosPort* fine = pc98.port();
  dos_fill_rect(pc98, fine, 0, 0, 20, 20, 7);
  fine->origin_x = 1;
  dos_port_recolour(pc98, fine, 2, 3, 4, 2, 0x17, 9);
  EXPECT_EQ(dos_draw_count(fine->surface, 0, 0, 40, 40, 9), 32);
  EXPECT_EQ(dos_draw_count(fine->surface, 5, 6, 8, 4, 9), 32);
  dos_recolour_rect(pc98, fine, 0, 0, 3, 2, 0x17, 2);
  EXPECT_EQ(dos_draw_count(fine->surface, 1, 0, 3, 2, 2), 6);
  EXPECT_EQ(dos_draw_count(fine->surface, 0, 0, 40, 40, 2), 6);
}

TEST(DosFullres, RecolourOfZeroSizeWrapsEveryRowAndStopsAtTheLoopCap) {
  DosDrawEngine vga(0);
  DosPort* port = vga.port();
  dos_fill_rect(vga, port, 0, 0, 320, 200, 5);
  dos_surface_take_dirty(port->surface);
  const uint32_t oob = dos_fullres_oob(), caps = dos_data_counter(kDosNoteLoopCap);
  dos_port_recolour(vga, port, 0, 0, 0, 0, 5, 6);
  EXPECT_EQ(dos_fullres_oob(), oob + 1536u * 256u);
  EXPECT_EQ(dos_data_counter(kDosNoteLoopCap), caps + 1);
  EXPECT_EQ(dos_draw_count(port->surface, 0, 0, 320, 200, 6), 64000);
  dos_fullres_expect_dirty(port->surface, 0, 0, 320, 200);
}

}  // namespace
