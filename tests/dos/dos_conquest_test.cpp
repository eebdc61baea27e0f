// The conquest screen's drawing: the picture set's check, the trophy slots and their heads, the two
// picture copies (edges, EGA pairs and their parity), the 320 x 200 compositions and the PC-98
// page, with goldens of a head page and a trophy page.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dos/draw/dos_palette.h"
#include "dos/draw/dos_pixels.h"
#include "dos/draw/dos_primitives.h"
#include "dos/draw/dos_sheet.h"
#include "dos/reports/dos_conquest.h"
#include "dos_draw_fixture.h"
#include "dos_endgame_fixture.h"
#include "dos_golden.h"
#include "formats/dos/dosfmt_pc98.h"
#include "formats/dos/dosfmt_picture.h"
#include "support/dos_edition.h"

namespace {

using DosConquestPageTest = DosEndgamePageTest;

// A decoded picture of the edition's coordinate-coded pixels, its buffer kept with it.
struct DosConquestPicture {
  DosPicture picture{};
  Bytes pixels;
  // picture.pixels points into this object's own buffer, so a copied struct would still point at
  // the original's pixels. An empty size leaves it null.
  DosConquestPicture(int32_t source, uint16_t width, uint16_t height) {
    pixels = dos_sheet_source_pixels(source, width, height);
    picture.width = static_cast<int16_t>(width);
    picture.height = static_cast<int16_t>(height);
    picture.pixels = width != 0 && height != 0 ? pixels.data() : nullptr;
  }
  uint8_t at(int32_t x, int32_t y) const { return pixels[y * picture.width + x]; }
};

struct DosConquestSet {
  DosConquestPicture portrait{0, 320, 200}, palette{1, 0, 0}, background{2, 320, 200}, sheet{3, 196, 67},
      second{4, 0, 0};
  // The result only points at this object's members: it must not outlive them, and later changes
  // to a member show through it. Tests replace pictures by index, so the order matters.
  DosConquestPictures set() {
    return DosConquestPictures{{&portrait.picture, &palette.picture, &background.picture, &sheet.picture,
                                &second.picture}};
  }
};

TEST(DosConquest, PictureSetCheck) {
  DosConquestSet s;
  DosConquestPictures p = s.set();
  EXPECT_EQ(dos_conquest_pictures_ok(&p), 1);
  struct Case {
    uint16_t w, h;
    int32_t ok;
  };
  // The sheet may be smaller than 196 x 67 but not empty: 320 columns and 67 rows still pass, 321
  // or 68 do not. A sheet put at row 133 of a page then ends at 133 + 67 = 200.
  for (const Case& c : {Case{196, 66, 1}, Case{320, 67, 1}, Case{196, 68, 0}, Case{0, 30, 0}, Case{321, 30, 0},
                        Case{1, 1, 1}}) {
    DosConquestPicture sheet(3, c.w, c.h);
    p.pictures[3] = &sheet.picture;
    EXPECT_EQ(dos_conquest_pictures_ok(&p), c.ok) << c.w << " x " << c.h;
  }
  // Rebuilt because pictures[3] still points at the loop's last sheet, which no longer exists.
  p = s.set();
  DosConquestPicture narrow(0, 319, 200);
  p.pictures[0] = &narrow.picture;
  EXPECT_EQ(dos_conquest_pictures_ok(&p), 0);
  p = s.set();
  p.pictures[4] = nullptr;
  EXPECT_EQ(dos_conquest_pictures_ok(&p), 0);
  p = s.set();
  // p already holds the background's address, so the check sees this change without another set().
  s.background.picture.pixels = nullptr;
  EXPECT_EQ(dos_conquest_pictures_ok(&p), 0);
}

TEST(DosConquest, TrophySlotsFillFromTheOutsideIn) {
  DosConquestTrophies t;
  dos_conquest_trophies_clear(&t);
  // Slots 0 to 6 are the lower row and 7 to 13 the upper, each filled from both ends towards the
  // middle. After fourteen heads the upper row starts again at 7 and 13, and the lower row keeps
  // its heads.
  static constexpr int32_t kOrder[] = {0, 6, 1, 5, 2, 4, 3, 7, 13, 8, 12, 9, 11, 10, 7, 13};
  for (uint8_t k = 0; k < 16; ++k) EXPECT_EQ(dos_conquest_add_trophy(&t, k), kOrder[k]) << int(k);
  EXPECT_EQ(t.slots[7], 14) << "the fifteenth replaces the upper row's first head";
  EXPECT_EQ(t.slots[0], 0);
  EXPECT_EQ(t.count, 16);
  t.count = -128;  // wrapped past 127
  const uint8_t before[14] = {};
  std::memcpy(const_cast<uint8_t*>(before), t.slots, 14);
  EXPECT_EQ(dos_conquest_add_trophy(&t, 3), -1);
  EXPECT_EQ(std::memcmp(before, t.slots, 14), 0) << "not stored";
}

TEST(DosConquest, TrophyHeadsComeFromPageOne) {
  DosDrawEngine e(0);
  DosScreen* screen = e.front();
  DosConquestSet s;
  // The heads are cut from page 1, not from the picture, so the sheet must lie there before the
  // trophies are drawn.
  dos_surface_put_picture(e, &screen->pages[1], &s.sheet.picture, 0, 133);
  dos_page_fill(screen, 0, 0);
  DosConquestTrophies t;
  dos_conquest_trophies_clear(&t);
  // These land in slots 0, 6, 1, 5, 2, 4, 3 and 7, so overwriting slot 3 takes out leader 3 and
  // leaves seven heads.
  for (uint8_t leader : {4, 9, 13, 0, 1, 2, 3, 12}) dos_conquest_add_trophy(&t, leader);
  t.slots[3] = 0xFE;  // neither empty nor a leader: skipped
  EXPECT_EQ(dos_conquest_draw_trophies(e, screen, e.port(), &t), 7);
  struct Case {
    int32_t x, y;
    uint8_t leader;
  };
  const DosSurface* page = &screen->pages[0];
  for (const Case& c : {Case{8, 49, 4}, Case{284, 49, 9}, Case{54, 49, 13}, Case{8, 7, 12}}) {
    // Seven heads a row, 28 columns and 34 rows apart, after one column of margin. Leader 9 is at
    // (2 * 28 + 1, 34) = (57, 34); leader 13 spans columns 169 to 195, the sheet's last.
    const int32_t sx = (c.leader % 7) * 28 + 1, sy = (c.leader / 7) * 34;
    EXPECT_EQ(dos_draw_pixel(page, c.x, c.y), s.sheet.at(sx, sy)) << c.x << " " << c.y;
    EXPECT_EQ(dos_draw_pixel(page, c.x + 26, c.y + 32), s.sheet.at(sx + 26, sy + 32));
  }
  EXPECT_EQ(dos_draw_count(page, 8 + 27, 49, 1, 33, 0), 33) << "heads are 27 wide";
  EXPECT_EQ(dos_draw_count(page, 8 + 3 * 46, 49, 27, 33, 0), 27 * 33) << "the skipped slot";
}

TEST(DosConquest, PictureCopiesKeepToTheSurface) {
  DosDrawEngine e(0);
  DosSurface* s = &e.front()->pages[1];
  DosConquestPicture p(2, 40, 30);
  dos_page_fill(e.front(), 1, 0xEE);
  dos_surface_take_dirty(s);
  dos_surface_put_picture(e, s, &p.picture, 300, 180);
  EXPECT_EQ(dos_draw_pixel(s, 300, 180), p.at(0, 0));
  EXPECT_EQ(dos_draw_pixel(s, 319, 199), p.at(19, 19));
  EXPECT_EQ(dos_draw_count(s, 300, 180, 20, 20, 0xEE), 0) << "20 columns and 20 rows";
  EXPECT_EQ(dos_surface_take_dirty(s), (Rect{300, 180, 320, 200}));
  // A start left of the surface leaves nothing marked, unlike a start above it, which is clipped.
  for (int32_t x : {320, -1}) {
    dos_surface_put_picture(e, s, &p.picture, x, 0);
    EXPECT_EQ(dos_surface_take_dirty(s), (Rect{0, 0, 0, 0})) << x;
  }
  // Of the 30 rows, 25 to 29 remain and land on rows 0 to 4, so row 5 keeps the fill.
  dos_surface_put_picture(e, s, &p.picture, 0, -25);
  EXPECT_EQ(dos_draw_pixel(s, 0, 0), p.at(0, 25)) << "rows above the surface are skipped";
  EXPECT_EQ(dos_draw_pixel(s, 0, 5), 0xEE);
  EXPECT_EQ(dos_surface_take_dirty(s), (Rect{0, 0, 40, 5}));

  // A part left of the surface draws its visible columns; colour 0 is transparent.
  dos_page_fill(e.front(), 1, 0xEE);
  dos_surface_take_dirty(s);
  // Column 10, row 2, 8 wide, 4 high. At x = -3 three columns are lost, and source columns 13 to
  // 17 land on 0 to 4.
  const DosPieceRect r{10, 2, 8, 4};
  dos_surface_put_picture_part(e, s, -3, 50, &p.picture, &r);
  EXPECT_EQ(dos_draw_pixel(s, 0, 50), p.at(13, 2));
  EXPECT_EQ(dos_draw_pixel(s, 4, 53), p.at(17, 5));
  EXPECT_EQ(dos_draw_pixel(s, 5, 53), 0xEE);
  EXPECT_EQ(dos_draw_pixel(s, 0, 51), p.at(13, 3));
  // The copy above already painted this pixel, so the marker is put back by hand. Source pixel
  // (13, 3), cleared next, is the one that lands here.
  s->pixels[51 * s->pitch] = 0xEE;
  p.pixels[3 * 40 + 13] = 0;
  dos_surface_put_picture_part(e, s, -3, 50, &p.picture, &r);
  EXPECT_EQ(dos_draw_pixel(s, 0, 51), 0xEE) << "kept under a 0";
  EXPECT_EQ(dos_surface_take_dirty(s), (Rect{0, 50, 5, 54}));
  const DosPieceRect outside{100, 100, 4, 4};
  dos_surface_put_picture_part(e, s, 10, 10, &p.picture, &outside);
  EXPECT_EQ(dos_surface_take_dirty(s), (Rect{10, 10, 14, 14})) << "marked though nothing was written";
}

TEST(DosConquest, EgaPairsTakeTheirParity) {
  DosDrawEngine e(1);
  DosSurface* s = &e.front()->pages[1];
  ASSERT_NE(dos_surface_ega_screen(e, s), nullptr);
  DosConquestPicture p(2, 4, 2);
  p.picture.ega_map_seen = 1;
  p.picture.ega_first = 30;
  p.picture.ega_last = 31;
  p.picture.ega_count = 2;
  // Each map byte holds two EGA colours: the high four bits for an even x + y, the low four for an
  // odd one.
  p.picture.ega_map[0] = 0xA5;  // colour 30
  p.picture.ega_map[1] = 0x3C;  // colour 31
  const uint8_t row[8] = {30, 30, 31, 0x47, 30, 30, 30, 30};
  std::memcpy(p.pixels.data(), row, 8);
  // Pixel 0 lands on x = 1, which is odd, and takes 5 from 0xA5; pixel 1 lands on 2 and takes A;
  // pixel 2, colour 31, takes C from 0x3C.
  dos_surface_put_picture(e, s, &p.picture, 1, 0);  // the target's parity: x + y
  EXPECT_EQ(dos_draw_pixel(s, 1, 0), 0x5);
  EXPECT_EQ(dos_draw_pixel(s, 2, 0), 0xA);
  EXPECT_EQ(dos_draw_pixel(s, 3, 0), 0xC);
  EXPECT_EQ(dos_draw_pixel(s, 4, 0), 0x7) << "outside the pairs: the low four bits";
  const DosPieceRect r{0, 0, 2, 1};
  // Source pixel (0, 0) is even and gives A, although its target, 1 + 4 = 5, is odd.
  dos_surface_put_picture_part(e, s, 1, 4, &p.picture, &r);  // the source's parity, not the target's
  EXPECT_EQ(dos_draw_pixel(s, 1, 4), 0xA);
  EXPECT_EQ(dos_draw_pixel(s, 2, 4), 0x5);
  p.picture.ega_map_bad = 1;
  // (0, 10) is even, so a map in use would give A; instead the colour keeps its low four bits, 14.
  dos_surface_put_picture(e, s, &p.picture, 0, 10);
  EXPECT_EQ(dos_draw_pixel(s, 0, 10), 30 & 15) << "a map switched off";
  DosDrawEngine vga(0);
  dos_surface_put_picture(vga, &vga.front()->pages[1], &p.picture, 0, 0);
  EXPECT_EQ(dos_draw_pixel(&vga.front()->pages[1], 0, 0), 30) << "256 colours: unchanged";
}

TEST_F(DosConquestPageTest, HeadAndTrophyPagesWithGoldens) {
  static const char* kHeads[2] = {"conquest_head_vga.png", "conquest_head_ega.png"};
  static const char* kTrophies[2] = {"conquest_trophies_vga.png", "conquest_trophies_ega.png"};
  for (int32_t instance : {0, 1}) {
    DosDrawEngine e(instance);
    DosScreen* screen = e.front();
    DosConquestSet s;
    const DosConquestPictures p = s.set();
    DosConquestTrophies t;
    dos_conquest_trophies_clear(&t);
    for (uint8_t leader : {5, 11, 2}) dos_conquest_add_trophy(&t, leader);
    dos_conquest_background(e, screen, &p);
    // Source pixels are compared only in 256 colours, because the EGA screen holds reduced ones.
    if (instance == 0) EXPECT_EQ(dos_draw_pixel(&screen->pages[1], 10, 10), s.background.at(10, 10));
    EXPECT_EQ(dos_conquest_head(e, screen, &p, &t, 150, 60), 3);
    const DosSurface* page0 = &screen->pages[0];
    if (instance == 0) {
      EXPECT_EQ(dos_draw_pixel(page0, 90, 0), s.portrait.at(181, 67)) << "the portrait";
      EXPECT_EQ(dos_draw_pixel(page0, 150 + 58, 58 + 48), s.portrait.at(59, 99)) << "the first face";
      EXPECT_EQ(dos_draw_pixel(page0, 0, 199), s.background.at(0, 199));
    }
    dos_conquest_final_text(e, screen, "The end", "of an age");
    dos_expect_golden(dos_draw_test_picture(page0).data(), 320, 200, kHeads[instance]);
    // The second face keeps page 0's band, texts and all, on page 1 for the dissolve.
    dos_conquest_face(e, screen, &p, 150, 60);
    EXPECT_EQ(std::memcmp(screen->pages[1].pixels + 133 * 320, page0->pixels + 133 * 320, 67 * 320), 0);
    EXPECT_EQ(dos_draw_pixel(&screen->pages[1], 20, 160), instance == 0 ? 34 : 7) << "the text box";
    // The same place now shows the portrait picture 100 rows further down, row 199 instead of 99.
    if (instance == 0) EXPECT_EQ(dos_draw_pixel(page0, 150 + 58, 58 + 48), s.portrait.at(59, 199));

    EXPECT_EQ(dos_conquest_trophy_page(e, screen, &p, &t), 3);
    dos_conquest_show_back(e, screen);
    dos_conquest_text(e, screen, "Conquered", nullptr);
    dos_expect_golden(dos_draw_test_picture(page0).data(), 320, 200, kTrophies[instance]);
  }
}

TEST_F(DosConquestPageTest, ThePc98Page) {
  DosDrawEngine e(2);
  DosScreen* screen = e.front();
  ASSERT_EQ(screen->pages[2].width, 640);
  Bytes pixels(256000);
  // Blocks of 64 x 40 in colours 1 to 15, never 0, so a picture pixel cannot be taken for a
  // cleared one.
  for (uint32_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i / 640 / 40 + i % 640 / 64) % 15 + 1);
  Pc98Picture slam{};
  for (int32_t i = 0; i < 48; ++i) slam.palette[i] = static_cast<uint8_t>(i % 16);
  slam.pixels = pixels.data();
  uint8_t palette[48] = {};
  EXPECT_EQ(dos_conquest_load_slam_pc98(e, screen, nullptr, palette), 0);
  ASSERT_EQ(dos_conquest_load_slam_pc98(e, screen, &slam, palette), 1);
  EXPECT_EQ(palette[3], 3);
  // The source holds 45 % 16 = 13 here, so 15 shows that loading changes the last colour; entry 47
  // is 15 either way.
  EXPECT_EQ(palette[45], 15);
  EXPECT_EQ(palette[47], 15);
  EXPECT_EQ(dos_draw_pixel(&screen->pages[2], 639, 399), pixels[255999]);

  std::vector<SpcFrameSpec> frames;
  // Frame f is filled with colour f + 1, so the colour on the page tells which frame was drawn.
  for (uint8_t f = 0; f < 13; ++f) frames.push_back(SpcFrameSpec{16, 8, static_cast<uint8_t>(f + 1), {}});
  const Bytes sheet_bytes = pc98_spc_build(frames);
  DosSpriteSheet heads{};
  ASSERT_EQ(dos_pc98_sheet_parse(sheet_bytes.data(), static_cast<uint32_t>(sheet_bytes.size()), &heads), 0);
  // Drawing a head also copies a band of page 0 to page 2, hence the clearing. At (0, 266) the
  // picture itself has 266 / 40 = 6, then 6 % 15 + 1 = 7, so a 0 there came from page 0.
  dos_page_fill(screen, 0, 0);
  struct Case {
    int32_t leader, nation, drawn, x;
    uint8_t colour;
  };
  // Leaders 2 and 3 both show frame 2, and leader 13 the last frame, 12. Nations stand 92 columns
  // apart in the trophies' outside-in order: nation 0 at 14, 1 at 14 + 6 * 92 = 566, 2 at 106 and
  // 6 in the middle at 290.
  for (const Case& c : {Case{3, 1, 1, 566, 3}, Case{2, 0, 1, 14, 3}, Case{0, 6, 1, 290, 1}, Case{13, 2, 1, 106, 13},
                        Case{14, 3, 0, 0, 0}, Case{4, 7, 0, 0, 0}}) {
    EXPECT_EQ(dos_conquest_head_pc98(e, screen, &heads, c.leader, c.nation), c.drawn) << c.leader << " " << c.nation;
    if (c.drawn) EXPECT_EQ(dos_draw_pixel(&screen->pages[2], c.x, 96), c.colour) << c.leader;
  }
  EXPECT_EQ(dos_draw_pixel(&screen->pages[2], 0, 266), 0) << "the band of page 0 on page 2";
  EXPECT_EQ(dos_conquest_head_pc98(e, screen, nullptr, 1, 1), 0);
  dos_conquest_show_page2(e, screen);
  dos_conquest_text_pc98(e, screen, "Conquered", "at last", 0);
  const DosSurface* page0 = &screen->pages[0];
  EXPECT_EQ(dos_draw_pixel(page0, 36, 300), 7) << "the box";
  EXPECT_EQ(dos_draw_pixel(page0, 603, 363), 7);
  EXPECT_EQ(dos_draw_pixel(page0, 566, 96), 3);
  EXPECT_GT(dos_draw_count(page0, 200, 302, 240, 16, 15), 0);
  dos_expect_golden(dos_draw_test_picture(page0).data(), 640, 400, "conquest_pc98.png");
}

TEST(DosConquest, Palette) {
  DosDrawEngine e(0);
  DosConquestSet s;
  s.palette.picture.has_palette = 1;
  s.palette.picture.palette_first = 0;
  s.palette.picture.palette_last = 255;
  for (int32_t i = 0; i < 768; ++i) s.palette.picture.palette[i] = static_cast<uint8_t>(i % 64);
  const DosConquestPictures p = s.set();
  DosPalette mine{}, direct{};
  dos_conquest_palette(e, &mine, &p);
  // The expected palette is built from pictures 4 and 1, in that order; this test gives a palette
  // only to picture 1.
  dos_palette_from_pictures(e, &direct, &s.second.picture, &s.palette.picture);
  EXPECT_EQ(std::memcmp(mine.rgb, direct.rgb, 768), 0);
}

}  // namespace
