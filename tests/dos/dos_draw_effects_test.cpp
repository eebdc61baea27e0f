// The drawing subsystem's palette blend, palette cycles and pixel dissolve as the sequencer's
// effects use them: the blend's rounding, a cycle's range and turning, the dissolve's pixel order,
// destination page and double-size blocks.
#include <gtest/gtest.h>

#include "dos/draw/dos_cycle.h"
#include "dos/draw/dos_dissolve.h"
#include "dos/draw/dos_fade.h"
#include "dos_engine_fixture.h"

TEST(DosDrawEffects, BlendRoundsToTheNearestAHalfUp) {
  DosTestEngine e(0);
  DosPalette source{}, target{}, out{};
  const struct {
    uint8_t s, t;
    uint16_t level;
    uint8_t want;
  } cases[] = {
      {0, 63, 0, 0},      {0, 63, 65535, 63}, {63, 0, 65535, 0},   {17, 40, 65535, 40}, {17, 40, 0, 17},
      {0, 63, 32768, 32},  // 31.5: a half rounds up
      {0, 1, 32767, 0},    {0, 1, 32768, 1},   {10, 20, 16384, 12},  // 12.4998 down
      {63, 62, 65535, 62},
  };
  for (int32_t i = 0; i < 10; ++i) {
    source.rgb[i] = cases[i].s;
    target.rgb[i] = cases[i].t;
  }
  out.changes = 7;
  for (int32_t i = 0; i < 10; ++i) {
    dos_palette_blend(e, &out, &source, &target, cases[i].level);
    EXPECT_EQ(out.rgb[i], cases[i].want) << "case " << i;
  }
  EXPECT_EQ(out.changes, 17u);
  EXPECT_EQ(e->draw.palette_changes, 10u);
  dos_palette_blend(e, &source, &source, &target, 65535);  // in place
  EXPECT_EQ(std::memcmp(source.rgb, target.rgb, 768), 0);
}

TEST(DosDrawEffects, CycleSetupTakesTheRangeTwice) {
  DosPalette p{};
  for (int32_t i = 0; i < 768; ++i) p.rgb[i] = static_cast<uint8_t>(i / 3 & 63);
  DosPaletteCycle c{};
  c.direction = -1;
  EXPECT_EQ(dos_cycle_setup_range(&c, &p, 20, 20), 0);
  EXPECT_EQ(dos_cycle_setup_range(&c, &p, 20, -5), 0) << "compared as signed numbers";
  EXPECT_EQ(c.count, 0) << "nothing changed";
  EXPECT_EQ(dos_cycle_setup_range(&c, &p, 62, 65), 1) << "across entry 63";
  EXPECT_EQ(c.first, 62);
  EXPECT_EQ(c.count, 4);
  const uint8_t colours[] = {62, 63, 0, 1, 62, 63, 0};
  for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(c.colours[3 * i], colours[i]) << i;
  EXPECT_EQ(c.direction, -1) << "not touched";
  EXPECT_EQ(dos_cycle_setup_range(&c, &p, 250, 300), 1) << "at most 16, indices modulo 256";
  EXPECT_EQ(c.count, 16);
  EXPECT_EQ(c.colours[3 * 6], 0) << "entry 256 is entry 0";
  EXPECT_EQ(c.colours[3 * 30], (250 + 14) % 256 & 63);
  c.phase = 5;
  dos_cycle_setup_range(&c, &p, 1, 2);
  EXPECT_EQ(c.phase, 0);
}

TEST(DosDrawEffects, CycleAdvanceTurnsTheRange) {
  DosTestEngine e(0);
  DosPalette p{};
  for (int32_t i = 0; i < 256; ++i) p.rgb[3 * i] = static_cast<uint8_t>(i & 63);
  DosPaletteCycle c{};
  ASSERT_EQ(dos_cycle_setup_range(&c, &p, 253, 258), 1);  // entries 253, 254, 255, 0, 1, 2
  const struct {
    int32_t direction;
    uint32_t steps;
    int8_t direction_byte;
    uint8_t want[6];  // red of entries 253 to 2
  } cases[] = {
      {1, 1, 1, {2, 61, 62, 63, 0, 1}},     // up one, the top wrapping to the first entry
      {1, 7, 1, {1, 2, 61, 62, 63, 0}},     // 7 = 1 more
      {-1, 2, -1, {61, 62, 63, 0, 1, 2}},  // down two
      {-5, 0, -1, {61, 62, 63, 0, 1, 2}},  // no steps: nothing
  };
  for (const auto& c2 : cases) {
    const uint32_t changes = p.changes;
    dos_cycle_advance(e, &c, &p, c2.direction, c2.steps);
    EXPECT_EQ(c.direction, c2.direction_byte);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(p.rgb[3 * ((253 + i) & 255)], c2.want[i]) << c2.steps << " entry " << i;
    EXPECT_EQ(p.changes, changes + (c2.steps ? 1 : 0));
  }
  EXPECT_EQ(p.rgb[3 * 3], 3);
  EXPECT_EQ(p.rgb[3 * 252], 252 & 63);
  EXPECT_EQ(e->draw.palette_changes, 3u);
  DosPaletteCycle empty{};
  dos_cycle_advance(e, &empty, &p, 1, 3);
  EXPECT_EQ(e->draw.palette_changes, 3u) << "no colours: nothing";
}

TEST(DosDrawEffects, DissolveOrderPagesAndSpeeds) {
  const struct {
    uint16_t speed;
    int32_t per_frame;
  } speeds[] = {{0, 64000}, {1, 8800}, {11, 800}, {8800, 1}, {8801, 1}};
  for (const auto& s : speeds) {
    DosDissolve d{};
    dos_dissolve_init(&d, 2, s.speed);
    EXPECT_EQ(d.pixels_per_frame, s.per_frame) << s.speed;
    EXPECT_EQ(d.state, 1);
    EXPECT_EQ(d.source_page, 2);
  }
  DosTestEngine e(0);
  dos_engine_reset_screens(e);
  DosScreen* screen = dos_front_screen(e);
  for (int32_t i = 0; i < 64000; ++i) screen->pages[1].pixels[i] = static_cast<uint8_t>(1 + i % 200);
  DosDissolve d{};
  dos_dissolve_init(&d, 1, 8800);  // one pixel a frame
  dos_surface_take_dirty(&screen->pages[0]);
  EXPECT_EQ(dos_dissolve_step(&d, screen), 0);
  EXPECT_EQ(screen->pages[0].pixels[143 * 320 + 319], screen->pages[1].pixels[143 * 320 + 319]) << "0xB400 first";
  EXPECT_EQ(dos_surface_take_dirty(&screen->pages[0]), (Rect{0, 0, 320, 200})) << "changed as a whole";
  dos_dissolve_step(&d, screen);
  EXPECT_NE(screen->pages[0].pixels[71 * 320 + 319], 0) << "then 0x5A00";
  EXPECT_EQ(d.pixels_done, 2);
  dos_dissolve_finish(&d, screen);
  EXPECT_EQ(d.pixels_done, 64000);
  EXPECT_EQ(std::memcmp(screen->pages[0].pixels, screen->pages[1].pixels, 64000), 0);
  EXPECT_EQ(dos_dissolve_step(&d, screen), 1) << "complete";
  // In sixteen colours onto the shown page; the shown page itself or a page outside 1-3 copies nothing.
  screen->vga = 0;
  screen->shown_page = 2;
  std::memset(screen->pages[0].pixels, 0, 64000);
  const int32_t sources[] = {2, 0, 4};
  for (int32_t source : sources) {
    dos_dissolve_init(&d, source, 1);
    EXPECT_EQ(dos_dissolve_step(&d, screen), 1) << source;
  }
  EXPECT_EQ(screen->pages[2].pixels[5], 0);
  dos_dissolve_init(&d, 1, 1);
  dos_dissolve_finish(&d, screen);
  EXPECT_EQ(std::memcmp(screen->pages[2].pixels, screen->pages[1].pixels, 64000), 0);
  EXPECT_EQ(screen->pages[0].pixels[5], 0) << "page 0 is not shown";
}

TEST(DosDrawEffects, DissolveCopiesBlocksOnDoubleSizePages) {
  DosTestEngine e(2);
  dos_engine_reset_screens(e);
  DosScreen* screen = dos_front_screen(e);
  ASSERT_EQ(screen->pages[0].width, 640);
  DosSurface& from = screen->pages[3];
  for (int32_t i = 0; i < 640 * 400; ++i) from.pixels[i] = static_cast<uint8_t>(1 + (i % 640) % 7 + (i / 640) % 2 * 8);
  DosDissolve d{};
  dos_dissolve_init(&d, 3, 8800);
  dos_dissolve_step(&d, screen);
  const DosSurface& to = screen->pages[screen->shown_page];
  for (int32_t r = 286; r < 288; ++r)
    for (int32_t x = 638; x < 640; ++x) EXPECT_EQ(to.pixels[r * 640 + x], from.pixels[r * 640 + x]) << r << " " << x;
  dos_dissolve_finish(&d, screen);
  EXPECT_EQ(std::memcmp(to.pixels, from.pixels, 640 * 400), 0) << "every 2 x 2 block whole";
}
