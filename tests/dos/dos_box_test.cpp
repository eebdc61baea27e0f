// Boxes, backgrounds and colour schemes: the grey box before and after the map window opens, the
// texture's pieces, the tiled border's one random draw, the scheme table and the sprite page
// loaded in 256 and in 16 colours.
#include "dos/core/draw/dos_box.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dos/draw/dos_primitives.h"
#include "dos/core/dos_random.h"
#include "dos_draw_fixture.h"

namespace {

class DosBox : public DosDrawTest {};

TEST_F(DosBox, GreyBoxIsPlainBeforeTheMapWindowAndTexturedAfter) {
  DosDrawEngine vga(0);
  DosScreen* screen = vga.front();
  ASSERT_EQ(dos_screen_build_ega_map(vga, screen), 1);
  DosPort* port = vga.port();
  dos_fill_grey_box(vga, screen, port, 10, 10, 40, 20, 7);
  EXPECT_EQ(dos_draw_count(port->surface, 12, 12, 38, 18, 7), 38 * 18);
  EXPECT_EQ(port->background, 7);
  EXPECT_EQ(dos_draw_pixel(port->surface, 10, 10), 0);   // the outline
  EXPECT_EQ(dos_draw_pixel(port->surface, 11, 21), 15);  // left edge, light
  EXPECT_EQ(dos_draw_pixel(port->surface, 50, 11), 8);   // right edge, dark (w + 3 wide from x)
  EXPECT_EQ(dos_draw_pixel(port->surface, 52, 10), 0);
  screen->textured = 1;
  dos_fill_grey_box(vga, screen, port, 10, 10, 40, 20, 7);
  DosPort* sprites = dos_screen_port(screen, 2);
  EXPECT_EQ(dos_draw_pixel(port->surface, 12, 12), dos_port_get_pixel(sprites, 289, 121));
  EXPECT_LT(dos_draw_count(port->surface, 12, 12, 38, 18, 7), 38 * 18);
}

TEST_F(DosBox, BackgroundRestartsTheTextureAtItsCornerInPiecesOf32And16) {
  DosDrawEngine vga(0);
  DosScreen* screen = vga.front();
  ASSERT_EQ(dos_screen_build_ega_map(vga, screen), 1);
  DosPort* port = vga.port();
  DosPort* sprites = dos_screen_port(screen, 2);
  dos_fill_rect(vga, port, 0, 0, 320, 200, 99);
  dos_fill_background(vga, screen, port, 100, 50, 70, 20);
  int32_t wrong = 0;
  for (int32_t r = 0; r < 20; ++r)
    for (int32_t c = 0; c < 70; ++c)
      wrong +=
          dos_draw_pixel(port->surface, 100 + c, 50 + r) != dos_port_get_pixel(sprites, 288 + c % 32, 120 + r % 16);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(dos_draw_count(port->surface, 99, 49, 72, 1, 99), 72);  // nothing outside
  EXPECT_EQ(dos_draw_count(port->surface, 170, 50, 1, 20, 99), 20);
  EXPECT_EQ(dos_draw_count(port->surface, 100, 70, 70, 1, 99), 70);

  DosDrawEngine ega(1);  // sixteen colours: plain colour 7
  dos_fill_background(ega, ega.front(), ega.port(), 0, 0, 70, 20);
  EXPECT_EQ(dos_draw_count(ega.port()->surface, 0, 0, 70, 20, 7), 70 * 20);
}

TEST_F(DosBox, TiledBorderFromOneStateDrawsTheSameTwice) {
  DosDrawEngine vga(0);
  ASSERT_EQ(dos_screen_build_ega_map(vga, vga.front()), 1);
  DosPort* port = vga.port();
  uint32_t state = 12345, again = 12345;
  dos_draw_tiled_border(vga, vga.front(), port, &state);
  const std::vector<uint8_t> first(port->surface->pixels, port->surface->pixels + 64000);
  dos_fill_rect(vga, port, 0, 0, 320, 200, 0);
  dos_draw_tiled_border(vga, vga.front(), port, &again);
  EXPECT_EQ(std::memcmp(first.data(), port->surface->pixels, 64000), 0);
  EXPECT_EQ(state, again);
  EXPECT_NE(state, 12345u);
  // The top-left corner of the set drawn, the bottom-right corner piece at (312, 192).
  uint32_t probe = 12345;
  const int32_t t = dos_random(vga, &probe, 2);
  DosPort* sprites = dos_screen_port(vga.front(), 2);
  EXPECT_EQ(dos_draw_pixel(port->surface, 3, 4), dos_port_get_pixel(sprites, 192 + 32 * t + 3, 124));
  EXPECT_EQ(dos_draw_pixel(port->surface, 315, 197), dos_port_get_pixel(sprites, 216 + 32 * t + 3, 125));
}

TEST_F(DosBox, ClampAndSchemeColours) {
  EXPECT_EQ(dos_clamp(10, 5, 20), 10);
  EXPECT_EQ(dos_clamp(10, 25, 20), 20);
  EXPECT_EQ(dos_clamp(30, 25, 20), 20);
  EXPECT_EQ(dos_scheme_colour(1, 0), 26);
  EXPECT_EQ(dos_scheme_colour(16, 1), 29);
  EXPECT_EQ(dos_scheme_colour(17, 0), 0);
  EXPECT_EQ(dos_scheme_colour(5, 4), 0);
  EXPECT_EQ(dos_scheme_colour(0, 2), 0);
}

TEST_F(DosBox, SchemeBoxOutsideTheSchemesIsColourZero) {
  // Scheme boxes are full-resolution drawing: surface pixels through the PC-98 page's double-size
  // port, whose 16-colour rule keeps the low four bits of the scheme colours 16-31.
  DosDrawEngine pc98(2);
  DosPort* port = pc98.port();
  dos_fill_rect(pc98, port, 0, 0, 30, 20, 9);
  dos_fill_scheme_box(pc98, port, 17, 5, 5, 30, 20);
  EXPECT_EQ(dos_draw_count(port->surface, 5, 5, 32, 22, 0), 32 * 22);
  EXPECT_EQ(port->background, 0);
  dos_fill_scheme_box(pc98, port, 1, 5, 5, 30, 20);
  EXPECT_EQ(dos_draw_pixel(port->surface, 5, 5), 20 & 15);    // frame, colour 3
  EXPECT_EQ(dos_draw_pixel(port->surface, 6, 26), 26 & 15);   // bevel bottom-left, colour 0
  EXPECT_EQ(dos_draw_pixel(port->surface, 36, 6), 20 & 15);   // bevel right, colour 3
  EXPECT_EQ(dos_draw_pixel(port->surface, 20, 15), 26 & 15);  // fill
  EXPECT_EQ(dos_draw_pixel(port->surface, 37, 27), 20 & 15);  // the frame's far corner, w + 2 on
  EXPECT_EQ(dos_draw_pixel(port->surface, 38, 5), 9);         // and nothing past it
}

TEST_F(DosBox, SpritePageIn256And16ColoursWithTheMapRestored) {
  const DosPicture* picture = dos_data_picture(102);
  ASSERT_NE(picture, nullptr);
  DosDrawEngine vga(0);
  ASSERT_EQ(dos_screen_build_ega_map(vga, vga.front()), 1);
  const DosSurface* page = &vga.front()->pages[2];
  EXPECT_EQ(dos_draw_pixel(page, 200, 60), picture->pixels[60 * 320 + 200]);
  EXPECT_EQ(dos_draw_pixel(page, 159, 60), 0);
  EXPECT_EQ(dos_draw_pixel(page, 200, 49), 0);
  EXPECT_EQ(page->dirty.x1, 320);

  DosDrawEngine ega(1);
  DosScreen* screen = ega.front();
  std::memset(screen->ega_map, 0x33, sizeof screen->ega_map);
  const std::vector<uint8_t> before(screen->ega_map, screen->ega_map + kDosEgaMapBytes);
  ASSERT_EQ(dos_screen_build_ega_map(ega, screen), 1);
  EXPECT_EQ(std::memcmp(before.data(), screen->ega_map, kDosEgaMapBytes), 0);
  // The chunk's pairs over the map the screen held; the others keep their values.
  DosScreen mapped{};
  std::memcpy(mapped.ega_map, before.data(), kDosEgaMapBytes);
  dos_screen_set_ega_map(&mapped, picture);
  const uint8_t c = picture->pixels[60 * 320 + 200];
  // Written with the 16-colour cut.
  EXPECT_EQ(dos_draw_pixel(&screen->pages[2], 200, 60), mapped.ega_map[1 + 2 * c + ((200 + 60) & 1)] & 15);

  EXPECT_EQ(dos_data_status(), 0);
}

}  // namespace
