// The three engine instances: their constants, start-up's style setters, the count hook, and one
// script that drives the three records interleaved and finds each in a state of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/core/dos_engine.h"
#include "dos/core/dos_instance.h"
#include "dos/core/seq/dos_timing.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/dos_module_parts.h"
#include "dos_engine_fixture.h"
#include "formats/dos/dosfmt_data.h"
#include "present/core_events.h"
#include "present/probe.h"

TEST(DosInstances, Styles) {
  struct Want {
    int32_t ticks, stretch;
    uint8_t ega, pc98, sixteen, double_front, base, lazy, hook;
  };
  const Want want[3] = {{17024, 7, 0, 0, 0, 0, 0, 0, 1}, {19886, 7, 1, 0, 1, 0, 0, 1, 0}, {21147, 0, 0, 1, 1, 1, 1, 1, 0}};
  for (int32_t i = 0; i < kDosInstances; ++i) {
    DosTestEngine e(i);
    const DosInstanceStyle& s = *e->style;
    EXPECT_EQ(s.index, i);
    EXPECT_EQ(s.refresh_ticks, want[i].ticks);
    EXPECT_EQ(s.tick_stretch, want[i].stretch);
    EXPECT_EQ(e->ega_style, want[i].ega);
    EXPECT_EQ(e->pc98_style, want[i].pc98);
    EXPECT_EQ(s.sixteen_colours, want[i].sixteen);
    EXPECT_EQ(s.double_front, want[i].double_front);
    EXPECT_EQ(s.base_pictures, want[i].base);
    EXPECT_EQ(s.lazy_ega_sheets, want[i].lazy);
    EXPECT_EQ(s.count_hook, want[i].hook);
    EXPECT_EQ(e->frame.initialised, 0) << "the screens come on first use";
    // Start-up's setters: instance 0 stores, the others keep their fixed style.
    dos_set_ega_style(e, 7);
    dos_set_pc98_style(e, 0);
    EXPECT_EQ(e->ega_style, i == 0 ? 1 : want[i].ega);
    EXPECT_EQ(e->pc98_style, i == 0 ? 0 : want[i].pc98);
    dos_set_ega_style(e, 0);
    EXPECT_EQ(e->ega_style, want[i].ega);
  }
}

TEST(DosInstances, ResetScreensFollowsTheStyle) {
  for (int32_t i = 0; i < kDosInstances; ++i) {
    DosTestEngine e(i);
    dos_engine_reset_screens(e);
    // Only instance 2 doubles its front screen; its back screen stays 320 wide, so drawing code
    // must not take one scale for both.
    EXPECT_EQ(dos_screen_scale(e), i == 2 ? 2 : 1);
    EXPECT_EQ(dos_front_screen(e)->vga, i == 0 ? 1 : 0);
    EXPECT_EQ(dos_back_screen(e)->vga, i == 0 ? 1 : 0);
    EXPECT_EQ(dos_back_screen(e)->pages[0].width, 320) << "the back screen stays single size";
    EXPECT_EQ(e->frame.default_screen, dos_back_screen(e));
  }
  // Instance 0 drawing in the EGA style once start-up says so.
  DosTestEngine e(0);
  // The flag has to be set before the reset, which builds the screens by the style in force: the
  // same instance got vga = 1 above without it.
  dos_set_ega_style(e, 1);
  dos_engine_reset_screens(e);
  EXPECT_EQ(dos_front_screen(e)->vga, 0);
}

// Instance 0 set to another look by start-up's setters resets to that look's row, the PC-98 look over
// the EGA one; the fixed instances keep their own row whatever the setters say.
TEST(DosInstances, TheResetReadsTheRowOfTheLookTheFlagsName) {
  struct Case {
    int32_t index, ega, pc98;
    uint32_t ticks;
    int32_t stretch, double_front, sixteen;
  };
  // With both flags set on instance 0 the PC-98 row wins: 21147 ticks, no stretch, a doubled
  // front. Instance 1 given the PC-98 flag keeps 19886, and instance 2 given only the EGA one
  // keeps 21147.
  const Case cases[] = {
      {0, 0, 0, 17024, 7, 0, 0}, {0, 1, 0, 19886, 7, 0, 1}, {0, 0, 1, 21147, 0, 1, 1}, {0, 1, 1, 21147, 0, 1, 1},
      {1, 0, 1, 19886, 7, 0, 1}, {2, 1, 0, 21147, 0, 1, 1},
  };
  for (const Case& c : cases) {
    DosTestEngine e(c.index);
    dos_set_ega_style(e, c.ega);
    dos_set_pc98_style(e, c.pc98);
    dos_engine_reset(e);
    const std::string what = "instance " + std::to_string(c.index) + " ega " + std::to_string(c.ega) + " pc98 " +
                             std::to_string(c.pc98);
    EXPECT_EQ(dos_refresh_ticks(e), c.ticks) << what;
    EXPECT_EQ(e->timing.tick_stretch, c.stretch) << what;
    EXPECT_EQ(dos_double_front(e), c.double_front) << what;
    EXPECT_EQ(dos_front_scale(e), c.double_front ? 2 : 1) << what;
    EXPECT_EQ(dos_sixteen_colours(e), c.sixteen) << what;
    // look is the row in force and can change with the flags, while style is tied to the instance.
    // The expected index follows from the other columns: a doubled front means 2, otherwise
    // sixteen colours mean 1, and neither means 0.
    EXPECT_EQ(e->look->index, c.double_front ? 2 : c.sixteen ? 1 : 0) << what;
    EXPECT_EQ(e->style->index, c.index) << what << ": what the instance is stays its own";
  }
}

namespace {

enum InstanceOp : int32_t {
  kOpReset,      // dos_engine_reset_screens and the stack's reset
  kOpPush,       // entry of hook a (any call place)
  kOpBind,       // dialog of template a created as window b
  kOpReplica,    // replica flag of id a set to b
  kOpOverlay,    // an item of key a on layer b
  kOpDraw,       // colour a at front page 0's first pixel
  kOpInvalidate,
  kOpPalette,    // front palette entry 0 red = a
  kOpKeep,       // a keep-clear rectangles
  kOpCompose,
};

struct InstanceStep {
  int32_t instance;
  InstanceOp op;
  int32_t a = 0, b = 0;
};

}  // namespace

TEST(DosInstances, ThreeRecordsInterleavedKeepTheirStatesApart) {
  // The steps jump between the records, so a value kept in a static or in the wrong record would
  // turn up in another one's results at the end.
  DosTestEngine engines[3] = {DosTestEngine(0), DosTestEngine(1), DosTestEngine(2)};
  DosTestSurface sprite(16, 16);
  // 16 x 16 = 256 pixels of colour 9, shared by the overlays of the three records, so differences
  // on screen come from each record's palette and positions.
  std::memset(sprite->pixels, 9, 256);
  DosTestHost host(640, 480, 3);
  Rect damage[3] = {};
  Surface* shown[3] = {};
  const std::vector<InstanceStep> script = {
      {0, kOpReset},           {1, kOpReset},         {2, kOpReset},          {0, kOpPush, 198},
      {1, kOpPush, 71},        {2, kOpPush, 5},       {0, kOpReplica, 1, 1},  {1, kOpBind, 148, 0x44},
      {2, kOpOverlay, 1, 1},   {0, kOpOverlay, 2, 2}, {1, kOpOverlay, 3, 1},  {1, kOpOverlay, 4, 2},
      {2, kOpReplica, 98, 1},  {0, kOpDraw, 5},       {1, kOpInvalidate},     {2, kOpPalette, 33},
      {0, kOpKeep, 2},         {1, kOpKeep, 1},       {2, kOpCompose},        {0, kOpCompose},
      {1, kOpCompose},         {1, kOpPush, 198},     {0, kOpPush, 5},        {2, kOpDraw, 6},
      {0, kOpCompose},         {2, kOpCompose},
  };
  for (const InstanceStep& step : script) {
    DosEngine* e = engines[step.instance];
    switch (step.op) {
      case kOpReset:
        dos_engine_reset_screens(e);
        dos_screens_reset(e);
        break;
      case kOpPush: {
        const CallEvent c = dos_test_call(static_cast<uint16_t>(step.a), 1, 0x12345678);
        dos_screens_call(e, &c);
        break;
      }
      case kOpBind: {
        WindowEvent w{};
        w.kind = kWinEvDialogCreated;
        w.handle = static_cast<uint16_t>(step.b);
        w.create.template_id = static_cast<uint16_t>(step.a);
        dos_screens_message(e, &w);
        break;
      }
      case kOpReplica:
        dos_set_replica_active(e, step.a, step.b);
        break;
      case kOpOverlay: {
        DosOverlayItem item{};
        item.key = static_cast<uint16_t>(step.a);
        item.layer = static_cast<uint8_t>(step.b);
        item.surface = sprite;
        // The key sets the place: vga's key 2 starts at x 16, ega's keys 3 and 4 at 24 and 32. The
        // pixel checks at the end rely on these positions.
        item.x = 8 * step.a;
        item.y = 4;
        item.scale = 1;
        item.visible = 1;
        ASSERT_EQ(dos_overlay_add(e, &item), 0);
        break;
      }
      case kOpDraw:
        // The pixel is written straight into the page, which marks nothing, so both the page's
        // rectangle and the screen have to be marked by hand for the next compose to show it.
        dos_front_screen(e)->pages[0].pixels[0] = static_cast<uint8_t>(step.a);
        dos_surface_dirty(&dos_front_screen(e)->pages[0], 0, 0, 1, 1);
        dos_mark_screen_dirty(e);
        break;
      case kOpInvalidate:
        dos_invalidate_rect(e, Rect{10, 10, 20, 20});
        break;
      case kOpPalette:
        dos_front_screen(e)->palette.rgb[0] = static_cast<uint8_t>(step.a);
        ++dos_front_screen(e)->palette.changes;
        break;
      case kOpKeep: {
        const Rect rects[2] = {{0, 0, 5, 5}, {50, 50, 60, 60}};
        dos_set_keep_rects(e, rects, step.a);
        break;
      }
      case kOpCompose:
        shown[step.instance] = dos_compose_frame(e, host, &damage[step.instance], 1);
        break;
    }
  }
  DosEngine* vga = engines[0];
  DosEngine* ega = engines[1];
  DosEngine* pc98 = engines[2];
  // Stacks.
  EXPECT_EQ(dos_screen_stack_count(vga), 2);
  EXPECT_EQ(dos_screen_stack_top(vga)->id, 98);
  EXPECT_EQ(dos_screen_stack_count(ega), 2);
  // Ega's steps were hook 71, the dialog as window 0x44, then hook 198. Two entries remain because
  // the dialog binds to the one hook 71 pushed instead of adding its own, so window 0x44 is found
  // at the bottom.
  EXPECT_EQ(dos_screen_stack_at(ega, 0)->id, 25);
  EXPECT_EQ(dos_screen_stack_id(ega, 0), 0x44);
  EXPECT_EQ(dos_screen_stack_top(pc98)->id, 98);
  EXPECT_EQ(dos_replica_active(vga, 1), 1);
  EXPECT_EQ(dos_replica_active(pc98, 1), 0);
  EXPECT_EQ(dos_replica_active(pc98, 98), 1);
  EXPECT_EQ(dos_replica_active(vga, 98), 0);
  // Overlays and keep-clear rectangles.
  EXPECT_EQ(vga->frame.overlay_count, 1);
  EXPECT_EQ(ega->frame.overlay_count, 2);
  EXPECT_EQ(pc98->frame.overlay_count, 1);
  EXPECT_EQ(vga->frame.keep_count, 2);
  EXPECT_EQ(ega->frame.keep_count, 1);
  EXPECT_EQ(pc98->frame.keep_count, 0);
  // Screens and what each presents.
  EXPECT_EQ(dos_screen_scale(pc98), 2);
  EXPECT_EQ(dos_screen_scale(vga), 1);
  EXPECT_EQ(dos_front_screen(vga)->pages[0].pixels[0], 5);
  EXPECT_EQ(dos_front_screen(ega)->pages[0].pixels[0], 0);
  EXPECT_EQ(dos_front_screen(pc98)->pages[0].pixels[0], 6);
  EXPECT_EQ(dos_front_screen(pc98)->palette.rgb[0], 33);
  EXPECT_EQ(dos_front_screen(vga)->palette.rgb[0], 0);
  // Vga and pc98 both have screen 98 on top, but only pc98 set a replica flag for it, so the first
  // shows its composite (2) and the second its replica (1). Vga's own flag is for screen 1 and
  // must not count.
  EXPECT_EQ(dos_present_mode(vga), 2) << "98 on top has no replica in this record";
  EXPECT_EQ(dos_present_mode(ega), 2);
  EXPECT_EQ(dos_present_mode(pc98), 1);
  EXPECT_EQ(shown[0], &vga->frame.composite);
  EXPECT_EQ(shown[1], &ega->frame.composite);
  EXPECT_EQ(shown[2], &pc98->frame.replica);
  EXPECT_EQ(pc98->frame.replica.width, 640);
  // The last two steps of pc98 were a single pixel drawn and a compose, which replaced the damage
  // of its earlier compose, so that pixel alone is left.
  EXPECT_EQ(damage[2], (Rect{0, 0, 1, 1})) << "the one pixel drawn since";
  EXPECT_NE(vga->frame.composite.pixels, ega->frame.composite.pixels);
  const uint32_t host_pixel = host->pixels[5 * 640 + 20];
  // The host pixel must differ from 0, or the black sprite of vga and the bare host picture could
  // not be told apart.
  ASSERT_NE(host_pixel, 0u);
  // The pixel is x 20, y 5. Vga's sprite covers x 16 to 31 and y 4 to 19 and hides the host there;
  // ega's sprites begin at x 24 and 32, so the host shows through.
  EXPECT_EQ(vga->frame.composite.pixels[5 * 640 + 20], 0u) << "vga's layer-2 sprite in its black back palette";
  EXPECT_EQ(ega->frame.composite.pixels[5 * 640 + 20], host_pixel) << "ega's layer-2 sprite lies elsewhere";
  // Here x is 35, inside ega's layer-2 sprite, which runs from 32 to 47.
  EXPECT_EQ(ega->frame.composite.pixels[5 * 640 + 35], 0x5555FFu) << "colour 9 of ega's EGA back palette";
  EXPECT_NE(vga->draw.palette_changes, 0u);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(engines[i]->frame.default_screen, &engines[i]->frame.back);
}
