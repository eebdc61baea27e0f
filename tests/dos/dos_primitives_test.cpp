// The drawing stand-ins the text layer and the boxes rely on: the plot's four raster operations,
// its 2 x 2 blocks on a scale-2 port, the colour mask of sixteen-colour drawing, the oob count
// outside the surface and the accumulator; the half-unit port copy and the recolouring.
#include <gtest/gtest.h>

#include "dos/draw/dos_primitives.h"
#include "dos_draw_fixture.h"

namespace {

struct DosPlotCase {
  int32_t op;
  uint8_t old_colour, colour, result;
};

TEST(DosPrimitives, PlotCombinesByTheRasterOperation) {
  static constexpr DosPlotCase kCases[] = {
      {kDosRopCopy, 0x5A, 0x33, 0x33}, {kDosRopAnd, 0x5A, 0x33, 0x12}, {kDosRopOr, 0x5A, 0x33, 0x7B},
      {kDosRopXor, 0x5A, 0x33, 0x69}};
  DosDrawEngine vga(0);
  DosPort* port = vga.port();
  for (const DosPlotCase& c : kCases) {
    port->surface->pixels[0] = c.old_colour;
    Rect acc{};
    dos_port_plot(vga, port, 0, 0, c.colour, c.op, &acc);
    EXPECT_EQ(port->surface->pixels[0], c.result) << c.op;
  }
  // Sixteen-colour drawing keeps the low four bits.
  DosDrawEngine ega(1);
  Rect acc{};
  dos_port_plot(ega, ega.port(), 3, 4, 0x9C, kDosRopCopy, &acc);
  EXPECT_EQ(dos_draw_pixel(ega.port()->surface, 3, 4), 12);
}

TEST(DosPrimitives, PlotOnScaleTwoWritesABlockAndCountsOutsideWrites) {
  DosDrawEngine pc98(2);
  DosPort* port = pc98.port();
  port->origin_x = 1;
  Rect acc{};
  dos_port_plot(pc98, port, 10, 20, 9, kDosRopCopy, &acc);
  EXPECT_EQ(dos_draw_count(port->surface, 21, 40, 2, 2, 9), 4);
  EXPECT_EQ(dos_draw_pixel(port->surface, 20, 40), 0);
  dos_port_plot(pc98, port, 12, 22, 9, kDosRopCopy, &acc);
  EXPECT_EQ(acc, (Rect{21, 40, 27, 46}));
  const uint32_t before = dos_data_counter(7);
  dos_port_plot(pc98, port, 320, 0, 9, kDosRopCopy, &acc);
  dos_port_plot(pc98, port, -2, 0, 9, kDosRopCopy, &acc);
  EXPECT_EQ(dos_data_counter(7), before + 2);
  EXPECT_EQ(acc, (Rect{21, 40, 27, 46}));
  // A block straddling the left edge writes its inside pixel, counts nothing and marks the whole block.
  dos_port_plot(pc98, port, -1, 0, 9, kDosRopCopy, &acc);
  EXPECT_EQ(dos_data_counter(7), before + 2);
  EXPECT_EQ(dos_draw_pixel(port->surface, 0, 0), 9);
  EXPECT_EQ(acc, (Rect{-1, 0, 27, 46}));
}

TEST(DosPrimitives, PortOffsetHalvesByFloorAndRecolourStaysInsideItsRectangle) {
  DosDrawEngine vga(0);
  DosPort copy;
  int32_t x = 0, y = 0;
  dos_port_offset(&copy, vga.port(), 7, -3, &x, &y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, -2);
  EXPECT_EQ(copy.origin_x, 1);
  EXPECT_EQ(copy.origin_y, 1);
  DosPort* port = vga.port();
  dos_fill_rect(vga, port, 0, 0, 20, 20, 4);
  dos_port_recolour(vga, port, 5, 5, 4, 3, 4, 6);
  EXPECT_EQ(dos_draw_count(port->surface, 0, 0, 20, 20, 6), 12);
  EXPECT_EQ(dos_draw_count(port->surface, 5, 5, 4, 3, 6), 12);
  dos_draw_line(vga, port, 0, 19, 19, 0, 1);  // both ends drawn
  EXPECT_EQ(dos_draw_pixel(port->surface, 0, 19), 1);
  EXPECT_EQ(dos_draw_pixel(port->surface, 19, 0), 1);
  EXPECT_EQ(dos_draw_count(port->surface, 0, 0, 20, 20, 1), 20);
}

}  // namespace
