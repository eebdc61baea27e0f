// The pointer image: the picture by cursor and hidden flag, the conversion through the presented
// palette, the generation on every real change only, the verify switch's checks and the PC-98
// instance's double-size picture.
#include <gtest/gtest.h>

#include <cstdlib>

#include "dos/core/dos_engine.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_base_pieces.h"
#include "dos/draw/dos_palette.h"
#include "dos/draw/dos_pointer.h"
#include "dos/draw/dos_style_sheets.h"
#include "dos_draw_fixture.h"
#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_pc98.h"
#include "host/host_verify.h"
#include "present/diag/core_tick_stats.h"
#include "support/dos_edition.h"
#include "support/test_env.h"

namespace {

// Drives one DosEngine at a time through a cursor, a hidden flag or a palette change, then looks
// at the image that dos_pointer_update leaves for dos_pointer_image. A test builds its engine,
// calls sheets() so the pictures exist, changes state and calls update(), which runs the two calls
// in that order. Pictures are checked pixel by pixel against the source piece and the palette in
// force. Caching is checked through the image's generation, so those tests depend on the exact
// order and number of updates.
class DosPointerTest : public DosDrawTest {
 protected:
  // An instance with its sheets cut from the data set: VGA for instance 0, else EGA.
  static void sheets(DosEngine* e) {
    DosBinding binding{};
    // Both colour tables are filled by the bind call and then handed to the sheet builder, so
    // binding has to come first.
    uint16_t main_colours[8]{}, second_colours[8]{};
    ASSERT_EQ(dos_data_bind(&binding, main_colours, second_colours), 0);
    if (e->style->index == 0) {
      ASSERT_EQ(dos_style_sheets_build_vga(e, binding.pictures, main_colours, second_colours, nullptr), 0);
    } else {
      ASSERT_EQ(dos_style_sheets_build_ega(e, &binding, main_colours, second_colours, nullptr), 0);
    }
  }
  static const DosPointerImage* update(DosEngine* e) {
    dos_pointer_update(e);
    return dos_pointer_image(e);
  }
};

// Compares the whole image with its piece. Width and height of a piece are in unscaled units,
// while its pixels are already at full size, so a scale-2 piece 16 wide is expected as an image 32
// wide and both arrays share the index i.
void pointer_expect_converted(const DosPointerImage* image, const DosPiece* piece, const DosPalette& palette) {
  ASSERT_NE(image, nullptr);
  ASSERT_NE(piece, nullptr);
  const int32_t scale = piece->scale == 2 ? 2 : 1;
  ASSERT_EQ(image->hidden, 0);
  ASSERT_EQ(image->width, piece->width * scale);
  ASSERT_EQ(image->height, piece->height * scale);
  EXPECT_EQ(image->hot_x, 0);
  EXPECT_EQ(image->hot_y, 0);
  // 256 colours of three bytes each.
  uint8_t rgb8[768];
  dos_palette_to_rgb8(&palette, rgb8);
  for (int32_t i = 0; i < image->width * image->height; ++i)
    ASSERT_EQ(image->pixels[i], dos_pointer_pixel(rgb8, piece->pixels[i])) << i << " colour " << int(piece->pixels[i]);
}

TEST_F(DosPointerTest, CursorsChooseTheirPictures) {
  DosDrawEngine vga(0);
  sheets(vga);
  DosEngine* e = vga;
  EXPECT_EQ(dos_pointer_image(e), nullptr) << "nothing before the first update";
  // The front screen's palette is the expected source here; it is held by reference, so it follows
  // later changes.
  const DosPalette& palette = dos_front_screen(e)->palette;
  struct Case {
    uint16_t cursor;
    int32_t picture;  // -1 no pointer, -2 no image at all
  };
  // Cursors 131 and 132 give an image that exists but is hidden and empty, while 136, 140 and 143
  // give no image at all. Callers must keep the two apart.
  const Case kCases[] = {{0, 7}, {1, 7}, {131, -1}, {132, -1}, {133, 2}, {134, 7}, {135, 7},
                         {136, -2}, {140, -2}, {143, -2}, {144, 7}, {32512, 7}};
  for (const Case& c : kCases) {
    dos_set_pointer_shape(e, c.cursor);
    const DosPointerImage* image = update(e);
    if (c.picture == -2) {
      EXPECT_EQ(image, nullptr) << c.cursor;
    } else if (c.picture == -1) {
      ASSERT_NE(image, nullptr) << c.cursor;
      EXPECT_EQ(image->hidden, 1) << c.cursor;
      EXPECT_EQ(image->width, 0) << c.cursor;
      EXPECT_EQ(image->pixels, nullptr) << c.cursor;
    } else {
      pointer_expect_converted(image, dos_style_picture(e, 10, c.picture), palette);
      // Picture 7 is 13 x 14 and picture 2 is 16 x 16.
      EXPECT_EQ(image->width, c.picture == 7 ? 13 : 16) << c.cursor;
      EXPECT_EQ(image->height, c.picture == 7 ? 14 : 16) << c.cursor;
    }
  }
}

TEST_F(DosPointerTest, GenerationMovesOnRealChangesOnly) {
  DosDrawEngine vga(0);
  sheets(vga);
  DosEngine* e = vga;
  // Hidden: none flag, 0 x 0, the generation moving once.
  dos_set_pointer_hidden(e, 5);
  // The flag was set to 5, yet the image reports 1: a non-zero value counts as hidden. The second
  // update changes nothing, so g0 holds.
  const uint32_t g0 = update(e)->generation;
  EXPECT_EQ(dos_pointer_image(e)->hidden, 1);
  EXPECT_EQ(update(e)->generation, g0);
  dos_set_pointer_hidden(e, 0);
  const uint32_t g1 = update(e)->generation;
  EXPECT_EQ(g1, g0 + 1);
  EXPECT_EQ(update(e)->generation, g1);
  // 133 to 140 and back: twice.
  dos_set_pointer_shape(e, 133);
  const uint32_t g2 = update(e)->generation;
  EXPECT_EQ(g2, g1 + 1);
  dos_set_pointer_shape(e, 140);
  // Losing the image is one change even though update runs twice, and getting it back is another,
  // hence g2 + 2 below.
  EXPECT_EQ(update(e), nullptr);
  EXPECT_EQ(update(e), nullptr);
  dos_set_pointer_shape(e, 133);
  EXPECT_EQ(update(e)->generation, g2 + 2);
  // A counter that moved with equal bytes keeps image and generation; a real change moves it.
  DosPalette* palette = &dos_front_screen(e)->palette;
  const uint32_t g3 = dos_pointer_image(e)->generation;
  // Touching moves the palette's counter, which makes the update look again; the bytes are equal,
  // so the generation stays.
  dos_palette_touch(e, palette);
  EXPECT_EQ(update(e)->generation, g3);
  const DosPiece* piece = dos_style_picture(e, 10, 2);
  const uint8_t colour = piece->pixels[0];
  // Colour 0 converts to a transparent pixel whatever its palette entry holds, so changing that
  // entry would not alter the image.
  ASSERT_NE(colour, 0);
  // Flipping a bit guarantees a different red value, whatever was there before.
  palette->rgb[3 * colour] = static_cast<uint8_t>(palette->rgb[3 * colour] ^ 0x20);
  dos_palette_touch(e, palette);
  EXPECT_EQ(update(e)->generation, g3 + 1);
  pointer_expect_converted(dos_pointer_image(e), piece, *palette);
  // The present mode alone moves it: mode 2 converts with the back screen's palette.
  std::memcpy(dos_back_screen(e)->palette.rgb, palette->rgb, 768);
  e->frame.screen_drawn = 1;
  ASSERT_EQ(dos_present_mode(e), 2);
  EXPECT_EQ(update(e)->generation, g3 + 2);
  EXPECT_EQ(update(e)->generation, g3 + 2);
  dos_pointer_reset(e);
  EXPECT_EQ(dos_pointer_image(e), nullptr);
  // After a reset the count starts afresh at 1, so generations from before and after it cannot be
  // compared.
  EXPECT_EQ(update(e)->generation, 1u);
}

TEST_F(DosPointerTest, PixelsOfColourZeroAndTheTopColour) {
  uint8_t rgb8[768] = {};
  DosPalette palette{};
  // Byte 765 is 3 * 255, the red part of colour 255. The full component 63 becomes 0xFF, giving
  // opaque red 0xFFFF0000.
  palette.rgb[765] = 63;
  dos_palette_to_rgb8(&palette, rgb8);
  EXPECT_EQ(dos_pointer_pixel(rgb8, 255), 0xFFFF0000u);
  // Colours 0 and 1 are both black in this palette; only the index 0 makes a pixel transparent.
  EXPECT_EQ(dos_pointer_pixel(rgb8, 0), 0u);
  EXPECT_EQ(dos_pointer_pixel(rgb8, 1), 0xFF000000u) << "black but opaque";
}

TEST_F(DosPointerTest, VerifySwitchChecksTheCacheEveryUpdate) {
  DosDrawEngine vga(0);
  sheets(vga);
  DosEngine* e = vga;
  update(e);
  // Clears the counts after the first update, so that only the two updates made with the switch on
  // are counted.
  pres_dos_frame_reset();
  test_setenv("QOR64_MODERN_VERIFY", "1");
  host_modern_verify_read();
  const bool on = host_modern_verify() != 0;
  update(e);
  // The palette's bytes changed without its counter: only the verify check sees it.
  DosPalette* palette = &dos_front_screen(e)->palette;
  const uint8_t colour = dos_style_picture(e, 10, 7)->pixels[0];
  // Changes the green byte without dos_palette_touch, so the counter still matches the cached
  // image.
  palette->rgb[3 * colour + 1] = static_cast<uint8_t>(palette->rgb[3 * colour + 1] ^ 0x10);
  const uint32_t before = dos_pointer_image(e)->generation;
  const uint32_t after = update(e)->generation;
  // The switch is put back before the first ASSERT, because a failing ASSERT returns at once and
  // would leave it on for later tests.
  test_unsetenv("QOR64_MODERN_VERIFY");
  host_modern_verify_read();
  ASSERT_TRUE(on) << "the switch reads the environment";
  uint64_t frames = 0, changed = 0;
  pres_dos_frame_stats(1, &frames, &changed);
  // Two checked updates: the first found the cache equal, the second found the changed green byte.
  EXPECT_EQ(frames, 2u);
  EXPECT_EQ(changed, 1u);
  EXPECT_EQ(after, before + 1);
  pres_dos_frame_reset();
}

TEST_F(DosPointerTest, Pc98PictureTwoIsItsWholeDoubleSizePiece) {
  ASSERT_EQ(dos_pc98_load(pc98_edition_read, const_cast<Pc98Edition*>(&pc98_edition()), nullptr), 1);
  {
    // The inner block ends both engines before dos_pc98_close runs.
    DosDrawEngine pc98(2);
    DosDrawEngine ega(1);
    sheets(pc98);
    sheets(ega);
    ASSERT_EQ(dos_base_pictures_cut(pc98, nullptr), 0);
    dos_set_pointer_shape(pc98, 133);
    const DosPiece* piece = dos_style_picture(pc98, 10, 2);
    ASSERT_EQ(piece->scale, 2);
    // The pointer converts with the back screen's palette in present mode 2 and the front screen's
    // otherwise, so the expected source is picked the same way.
    const DosPalette& source =
        dos_present_mode(pc98) == 2 ? dos_back_screen(pc98)->palette : dos_front_screen(pc98)->palette;
    pointer_expect_converted(update(pc98), piece, source);
    EXPECT_EQ(dos_pointer_image(pc98)->width, 2 * piece->width);
    // The torch stays the single-size EGA piece in both 16-colour instances.
    for (DosEngine* e : {pc98.get(), ega.get()}) {
      dos_set_pointer_shape(e, 0);
      const DosPalette& source = dos_present_mode(e) == 2 ? dos_back_screen(e)->palette : dos_front_screen(e)->palette;
      // Cursor 0 selects picture 7, looked up here directly in the engine's EGA sheets. Its width
      // of 13 shows that no doubling took place.
      pointer_expect_converted(update(e), dos_style_sheets_ega(e)->slots[dos_style_slot(10, 7)], source);
      EXPECT_EQ(dos_pointer_image(e)->width, 13);
    }
  }
  dos_pc98_close();
}

}  // namespace
