// The spaceship screen replica over scripted probes in every look: its opening only where the game's
// dialog returns while armed with a window, its reports, palette and cycles, its end by the window's
// life or a new entry, the argument words and the port handle, the launch control and the answers.
#include <gtest/gtest.h>

#include <cstring>

#include "dos/core/input/dos_input_context.h"
#include "dos/draw/dos_base_pieces.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/menus/dos_replay.h"
#include "dos/draw/dos_fade.h"
#include "present/probe_tables.h"
#include "w16/gdi/w16_draw_record.h"
#include "dos/leader/dos_space.h"
#include "dos/leader/dos_space_module.h"
#include "dos/draw/dos_primitives.h"
#include "dos/play/dos_default_sources.h"
#include "tests/dos/dos_golden.h"
#include "tests/dos/dos_space_fixture.h"

namespace {

// Drives the spaceship replica with hand-made hook calls, window events and draw records, then
// checks its state, step reports and pixels. The fixtures build on one another: open() shows the
// screen, port_entry() adds the port bitmap, ready() the part tiles and ready_with_window() the
// window bitmap. Game memory is written with vm_write16 before the hook that makes the module read
// it. The module's state lives in the engine, so a loop over looks destroys the window and calls
// look() again for the next round. Looks 0, 1 and 2 are the VGA, EGA and PC-98 screens.
inline constexpr uint32_t kSpAtDialog = 0x1070004C, kSpAtPort = 0x107000CC, kSpAtCopyView = 0x10700DC2,
                          kSpAtCopyAgain = 0x10700E8D;
inline constexpr uint16_t kSpWindow = 0x500;

class DosSpaceScreen : public DosSpaceTest {
 protected:
  const DosSpaceState& sp() { return e()->space.state; }
  // Plays the four events in the order the module needs: the entry arms it, the dialog call
  // begins, the dialog's creation supplies the window handle, and the return from the same call
  // site opens the screen. A creation sent before the entry would leave the window unknown, and
  // the return would then open nothing.
  void open(uint16_t handle = kSpWindow, uint64_t time = 1000) {
    call(kHookOpenSpaceshipScreen, 1, 0x10000010, {}, time);
    call(kHookGR_DialogOpen, 1, kSpAtDialog, {}, time);
    window(kWinEvDialogCreated, handle, 148, time);
    call(kHookGR_DialogOpen, 2, kSpAtDialog, {}, time);
  }
  // Sends a plain creation rather than a dialog creation. The module matches parent and id to find
  // the launch control; a handle equal to the shown screen's own ends the screen instead, as the
  // old window must be gone if its handle is in use again.
  void child(uint16_t handle, uint16_t parent, uint16_t id, uint64_t time = 1100) {
    WindowEvent w{};
    w.kind = kWinEvCreated;
    w.handle = handle;
    w.virtual_us = time;
    w.create.parent = parent;
    w.create.id = id;
    dos_engine_message(e(), &w);
  }
  int32_t cycles_running() {
    int32_t n = 0;
    for (const DosCycleSlot& c : e()->space.screen_player.cycles) n += c.running ? 1 : 0;
    return n;
  }
};

TEST_F(DosSpaceScreen, OpensAndEndsInEveryLook) {
  struct Look {
    int32_t index;
    const char* end_mark;
    // What differs between the looks: the mark and value of the end report, the return fade, the
    // number of running colour cycles and the palette shift.
    int32_t end_value, fade, cycles, shift;
  };
  for (const Look& l : {Look{0, "O18:016D", 1, 1, 5, 0}, Look{1, "O18:016D", 1, 1, 0, 0},
                        Look{2, "OVL18 0150", 0, 0, 0, 16}}) {
    SCOPED_TRACE(l.index);
    look(l.index);
    // Replica 25 is switched off first, so that the 1 seen while the screen shows and the 0 after
    // it prove a saved and restored state.
    dos_set_replica_active(e(), 25, 0);
    open();
    ASSERT_EQ(dos_space_showing(e()), 1);
    EXPECT_EQ(dos_space_screen_window(e()), kSpWindow);
    EXPECT_EQ(sp().armed, 0);
    ASSERT_NE(step_named("space"), nullptr);
    EXPECT_EQ(step_named("space")->mark, "O18:0000");
    EXPECT_EQ(step_named("space")->value, 102);
    EXPECT_EQ(count("space_slot"), 5);
    // The speeds are collected in report order, so the comparison also fixes the order in which
    // the five slots are set.
    std::vector<int32_t> speeds;
    for (const CityStep& s : city_steps())
      if (s.name == "space_slot") speeds.push_back(s.value);
    EXPECT_EQ(speeds, (std::vector<int32_t>{30, 11, 20, 8, 150}));
    EXPECT_EQ(cycles_running(), l.cycles) << "cycles turn on the 256-colour screen only";
    for (int32_t id : {102, 78, 25}) EXPECT_EQ(dos_replica_active(e(), id), 1) << id;
    EXPECT_EQ(dos_space_palette_shift(e()), l.shift);
    // The four corner pixels of the front page stand for a screen cleared to colour 0 at the
    // opening.
    for (int32_t y : {0, 199})
      for (int32_t x : {0, 319}) EXPECT_EQ(dos_surface_get_pixel(page(0), x, y), 0);

    window(kWinEvDestroyed, kSpWindow, 0, 2000);
    EXPECT_EQ(dos_space_showing(e()), 0);
    EXPECT_EQ(dos_space_screen_window(e()), 0);
    EXPECT_EQ(dos_space_palette_shift(e()), 0);
    ASSERT_NE(step_named("space_end"), nullptr);
    EXPECT_EQ(step_named("space_end")->mark, l.end_mark);
    EXPECT_EQ(step_named("space_end")->value, l.end_value);
    EXPECT_EQ(dos_return_fade_kind(e()), l.fade);
    EXPECT_EQ(cycles_running(), 0);
    EXPECT_EQ(dos_seq_running(&e()->space.screen_player), 0) << "the key ends the hold";
    EXPECT_EQ(dos_replica_active(e(), 102), 0);
    EXPECT_EQ(dos_replica_active(e(), 78), 0);
    EXPECT_EQ(dos_replica_active(e(), 25), 0) << "given back its state before";
  }
}

TEST_F(DosSpaceScreen, OpensOnlyAtTheDialogsExitWhileArmedWithAWindow) {
  // The dialog's return comes first with no entry before it. Both this and the creation that
  // follows must leave no trace, or a stale window would be picked up by the next entry.
  call(kHookGR_DialogOpen, 2, kSpAtDialog, {}, 900);
  EXPECT_EQ(dos_space_showing(e()), 0) << "not armed";
  window(kWinEvDialogCreated, kSpWindow, 148, 950);
  EXPECT_EQ(sp().window, 0) << "a dialog created while not armed";

  call(kHookOpenSpaceshipScreen, 1, 0x10000010, {}, 1000);
  window(kWinEvDialogCreated, 0x4F0, 147, 1000);
  EXPECT_EQ(sp().window, 0) << "another template";
  window(kWinEvDialogCreated, kSpWindow, 148, 1000);
  EXPECT_EQ(sp().window, kSpWindow);
  // This address is 3 past the dialog's call site. A return from there must neither open the
  // screen nor disarm it, since the right return still has to work after it.
  call(kHookGR_DialogOpen, 2, 0x1070004F, {}, 1000);
  EXPECT_EQ(dos_space_showing(e()), 0) << "another call site";
  EXPECT_EQ(sp().armed, 1);
  call(kHookGR_DialogOpen, 2, kSpAtDialog, {}, 1000);
  EXPECT_EQ(dos_space_showing(e()), 1);

  // Armed without a window: the exit disarms and opens nothing.
  window(kWinEvDestroyed, kSpWindow, 0, 1100);
  // The window destroyed just above is forgotten, so this entry arms with none known. The return
  // must still disarm, or a later dialog could open the screen by itself.
  call(kHookOpenSpaceshipScreen, 1, 0x10000010, {}, 1200);
  call(kHookGR_DialogOpen, 2, kSpAtDialog, {}, 1200);
  EXPECT_EQ(sp().armed, 0);
  EXPECT_EQ(dos_space_showing(e()), 0);
}

TEST_F(DosSpaceScreen, EndsByANewEntryOrAWindowWithItsHandle) {
  open();
  // An entry while the screen shows ends the old screen before it arms. In the other order the end
  // would clear the new arming, and the check on armed below would fail.
  call(kHookOpenSpaceshipScreen, 1, 0x10000010, {}, 1500);
  EXPECT_EQ(count("space_end"), 1);
  EXPECT_EQ(dos_space_showing(e()), 0);
  EXPECT_EQ(sp().armed, 1) << "armed again after the end";

  city_steps().clear();
  window(kWinEvDialogCreated, 0x510, 148, 1600);
  call(kHookGR_DialogOpen, 2, kSpAtDialog, {}, 1600);
  ASSERT_EQ(dos_space_showing(e()), 1);
  // The handle 0x510 is the screen's own and the parent is 0, so nothing but the reuse of the
  // handle can cause this end.
  child(0x510, 0, 0, 1700);
  EXPECT_EQ(count("space_end"), 1) << "a window created with the screen's handle";
  EXPECT_EQ(dos_space_showing(e()), 0);
  EXPECT_EQ(sp().window, 0);

  // An entry with no window known arms without an end.
  city_steps().clear();
  call(kHookOpenSpaceshipScreen, 1, 0x10000010, {}, 1800);
  EXPECT_EQ(count("space_end"), 0);
}

TEST_F(DosSpaceScreen, OpeningValueAndCityReplicaFollowTheScreenStack) {
  call(kHookShowSpaceshipOfChosenNation, 1, 0x10000020, {}, 900);
  bool chosen = false;
  // The stack is searched at every depth, as the test does not depend on where screen 78 sits.
  for (int32_t i = 0; i < dos_screen_stack_count(e()); ++i) chosen |= dos_screen_stack_at(e(), i)->id == 78;
  ASSERT_TRUE(chosen) << "ShowSpaceshipOfChosenNation puts screen 78 on the stack";
  open();
  ASSERT_NE(step_named("space"), nullptr);
  // With screen 78 on the stack the opening reports 78, where the plain opening in the first test
  // reports 102.
  EXPECT_EQ(step_named("space")->value, 78);
  // The value -1 means that nothing was saved, which keeps it apart from 0, a replica that was
  // saved while switched off.
  EXPECT_EQ(sp().saved_97, -1) << "no city screen on the stack";
  window(kWinEvDestroyed, kSpWindow, 0, 1500);

  call(kHookProcessCity, 1, 0x10000010, {4, 1}, 1600);
  call(kHookOpenSpaceshipScreen, 1, 0x10000010, {}, 1700);
  window(kWinEvDialogCreated, 0x510, 148, 1700);
  // Replica 97 is switched off after the city screen is entered but before the dialog returns,
  // because the opening is the moment its state is saved and overridden.
  dos_set_replica_active(e(), 97, 0);
  call(kHookGR_DialogOpen, 2, kSpAtDialog, {}, 1700);
  EXPECT_EQ(sp().saved_97, 0);
  EXPECT_EQ(dos_replica_active(e(), 97), 1) << "the city screen under the ship is replaced";
  dos_space_end(e(), 1800);
  EXPECT_EQ(dos_replica_active(e(), 97), 0) << "and given back";
}

TEST_F(DosSpaceScreen, PaletteAtOpening) {
  const DosPicture* docker = dos_data_picture(43);
  ASSERT_NE(docker, nullptr);
  DosScreen* back = dos_back_screen(e());
  // The factor 7 fills the back palette with a pattern inside the range 0 to 63, so that a missed
  // copy to the front shows.
  for (int32_t i = 0; i < 768; ++i) back->palette.rgb[i] = static_cast<uint8_t>(i * 7 % 64);
  // The expected palette is worked out before open(), in the same two steps: a copy of the back
  // screen's, then the range that picture 43 carries laid over it.
  DosPalette want = back->palette;
  dos_palette_from_picture_range(e(), &want, docker);
  open();
  EXPECT_EQ(std::memcmp(front()->palette.rgb, want.rgb, 768), 0) << "the back screen's, then DOCKER's chunk";

  look(1);
  // The back screen is asked for again after look(1) instead of trusting the pointer from the look
  // before.
  back = dos_back_screen(e());
  for (int32_t i = 0; i < 768; ++i) back->palette.rgb[i] = static_cast<uint8_t>(i * 5 % 64);
  want = back->palette;
  open();
  EXPECT_EQ(std::memcmp(front()->palette.rgb, want.rgb, 768), 0) << "EGA: the back screen's alone";
}

TEST_F(DosSpaceScreen, ArgumentsPortAndViewOnlyLaunchControl) {
  open();
  // The second argument word is 0xFFFF, which the module must read as a signed value to get mode
  // -1.
  call(kHookEvaluateAndShowSpaceship, 1, 0x10000030, {3, 0xFFFF}, 1100);
  EXPECT_EQ(sp().nation, 3);
  EXPECT_EQ(sp().mode, -1);
  // The port's bitmap handle is put in game memory at offset 26 of the port record before the
  // hook's return. The module reads it there at phase 2, and from the one call site it knows.
  vm_write16(gg::g_spaceshipPort.base() + 26, 0x2C4);
  call(kHookGR_PortOpen, 2, 0x107000CF, {}, 1100);
  EXPECT_EQ(sp().port_bitmap, 0) << "another call site";
  call(kHookGR_PortOpen, 2, kSpAtPort, {}, 1100);
  EXPECT_EQ(sp().port_bitmap, 0x2C4);

  // A launch control needs both id 999 and the screen's window as parent. The first two children
  // each fail one of the conditions, and the third meets both.
  child(0x520, kSpWindow, 998);
  EXPECT_EQ(sp().launch_control, 0) << "not the launch id";
  child(0x521, 0x4FF, 999);
  EXPECT_EQ(sp().launch_control, 0) << "not the window's child";
  child(0x522, kSpWindow, 999);
  EXPECT_EQ(sp().launch_control, 0x522);
  // The handle is already stored but the accessor gives 0, because it depends on view_only, which
  // the copy at the first site sets further down.
  EXPECT_EQ(dos_space_launch_control(e()), 0) << "counted only while view-only";
  EXPECT_EQ(dos_space_view_only(e()), 0);

  call(kHookCopyPortToWindow, 1, kSpAtCopyAgain, {}, 1200);
  EXPECT_EQ(dos_space_view_only(e()), 0) << "the second copy site leaves view_only";
  // Mode -1 together with this copy site makes the ship view-only. The control stored earlier
  // becomes visible at once, without a new window event.
  call(kHookCopyPortToWindow, 1, kSpAtCopyView, {}, 1200);
  EXPECT_EQ(dos_space_view_only(e()), 1);
  EXPECT_EQ(dos_space_launch_control(e()), 0x522);
  DosInputContext context{};
  dos_input_context(e(), 1, 1200, &context);
  EXPECT_EQ(context.kind, CTX_SPACE);
  EXPECT_EQ(context.target_window, kSpWindow);
  EXPECT_EQ(context.launch_window, 0x522) << "the scene's control";
  EXPECT_EQ(context.core_state, CORE_READY);
  // The launch clears view_only while the control's window still exists. The input context must
  // therefore drop the control and go from ready to waiting.
  call(kHookLaunchSpaceship, 1, 0x10000040, {}, 1300);
  EXPECT_EQ(dos_space_view_only(e()), 0);
  dos_input_context(e(), 1, 1300, &context);
  EXPECT_EQ(context.launch_window, 0) << "launched: no control";
  EXPECT_EQ(context.core_state, CORE_WAIT);

  call(kHookEvaluateAndShowSpaceship, 1, 0x10000030, {2, 15}, 1400);
  call(kHookCopyPortToWindow, 1, kSpAtCopyView, {}, 1400);
  EXPECT_EQ(dos_space_view_only(e()), 0) << "a mode of 15 is not view-only";

  // The control's destruction sets erase_once as well as forgetting the handle. The next fill of
  // the port uses the flag up, as the provider test below shows.
  window(kWinEvDestroyed, 0x522, 0, 1500);
  EXPECT_EQ(sp().launch_control, 0);
  EXPECT_EQ(sp().erase_once, 1);
  EXPECT_EQ(dos_space_showing(e()), 1) << "the control's end is not the screen's";

  // Reads that fail give 0.
  CallEvent c{};
  c.hook = kHookEvaluateAndShowSpaceship;
  c.phase = 1;
  // The argument address cannot be read. The call before it left nation 2 and mode 15, so the
  // zeros prove that a failed read overwrites the old values and does not just keep them.
  c.args = 0xFFF00000u;
  dos_engine_call(e(), &c);
  EXPECT_EQ(sp().nation, 0);
  EXPECT_EQ(sp().mode, 0);
  call(kHookCopyPortToWindow, 1, kSpAtCopyView, {}, 1600);
  EXPECT_EQ(dos_space_view_only(e()), 0) << "a mode of 0 is not view-only";
}

TEST_F(DosSpaceScreen, CornerAndLaunchKey) {
  struct Point {
    int32_t x, y, in;
  };
  // The corner starts at x 243 and y 190, both included. The two middle points miss it by one
  // pixel, one on each axis.
  for (const Point& p : {Point{243, 190, 1}, Point{242, 190, 0}, Point{243, 189, 0}, Point{319, 199, 1}})
    EXPECT_EQ(dos_space_in_corner(p.x, p.y), p.in) << p.x << "," << p.y;
  EXPECT_EQ(dos_space_is_launch_key('l'), 1);
  EXPECT_EQ(dos_space_is_launch_key('L'), 0);
}

TEST_F(DosSpaceScreen, ResetReturnsToIdleWithoutReports) {
  open();
  // The nation is set to 3 first, so the 0 after the reset is a cleared value and not one that was
  // never written.
  call(kHookEvaluateAndShowSpaceship, 1, 0x10000030, {3, 0xFFFF}, 1100);
  city_steps().clear();
  dos_engine_reset(e());
  EXPECT_EQ(dos_space_showing(e()), 0);
  EXPECT_EQ(sp().nation, 0);
  EXPECT_EQ(sp().saved_97, -1);
  EXPECT_TRUE(city_steps().empty());
  EXPECT_NE(e()->space.source.read, nullptr) << "the sources outlive the reset";
}

// The port bitmap 0x2C4 of 512 x 320 host pixels, as the game's GR_PortOpen leaves it.
class DosSpaceProvider : public DosSpaceScreen {
 protected:
  // Stores the handle in the port record before announcing the bitmap, because the module
  // recognises the port by that record. The 512 x 320 host pixels correspond to 320 x 200 DOS
  // pixels, a factor of 5/8. The entry comes from the engine's bitmap cache and is null if the
  // cache gives none.
  DosBitmapEntry* port_entry() {
    vm_write16(gg::g_spaceshipPort.base() + 26, 0x2C4);
    WindowEvent w{};
    w.kind = 23;
    w.bitmap.bitmap = 0x2C4;
    w.bitmap.action = 1;
    w.bitmap.width = 512;
    w.bitmap.height = 320;
    dos_engine_message(e(), &w);
    return dos_bitmap_get(e(), kDosBitmapKindBitmap, 0x2C4, 0, 1);
  }
  // The edges are host pixels, with right and bottom excluded: (0, 0, 32, 16) covers DOS columns 0
  // to 19 and rows 0 to 9.
  static DrawRecord fill(int16_t l, int16_t t, int16_t r, int16_t b) {
    DrawRecord d{};
    d.kind = kDrawFillRect;
    d.args[0] = l, d.args[1] = t, d.args[2] = r, d.args[3] = b;
    return d;
  }
  // Writes width x height bytes in one run without looking at the pitch, so it covers the whole
  // surface where the rows have no padding.
  static void paint(DosSurface* s, uint8_t c) {
    for (int32_t i = 0; i < s->width * s->height; ++i) s->pixels[i] = c;
  }
};

TEST_F(DosSpaceProvider, ThePortIsFoundAndTaggedAtEveryScale) {
  for (int32_t index : {0, 2}) {
    SCOPED_TRACE(index);
    look(index);
    EXPECT_EQ(dos_space_bitmap_tag(e(), port_entry()), kDosSpaceNoTag) << "nothing is the module's before its window";
    // The untagged entry is freed so that the cache makes it anew once the window is open; the tag
    // checked below belongs to that new entry.
    dos_bitmap_free(e(), dos_bitmap_find(e(), kDosBitmapKindBitmap, 0x2C4, 0));
    open();
    DosBitmapEntry* port = port_entry();
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(dos_space_bitmap_tag(e(), port), kDosSpacePortTag);
    EXPECT_EQ(sp().port_bitmap, 0x2C4) << "found through the port's record";
    // The PC-98 surface has two pixels for each DOS pixel both ways, so the port becomes 640 x 400
    // there and 320 x 200 on the VGA screen.
    const int32_t g = index == 2 ? 2 : 1;
    EXPECT_EQ(port->surface->width, 320 * g);
    EXPECT_EQ(port->surface->height, 200 * g);
    DosBitmapClaim claim{};
    void* data = nullptr;
    EXPECT_EQ(dos_space_provider_make(e(), kDosBitmapKindWindow, kSpWindow, 640, 480, 0, &claim, &data), 1);
    EXPECT_EQ(data, &e()->space.tags[kDosSpaceWindowTag]);
    // The claim is in DOS pixels whatever the look: 640 x 5 / 8 = 400 and 480 x 5 / 8 = 300.
    EXPECT_EQ(claim.width, 400);
    EXPECT_EQ(claim.height, 300);
    EXPECT_EQ(dos_space_provider_make(e(), kDosBitmapKindWindow, kSpWindow, 640, 480, 1, &claim, &data), 0)
        << "variant 0 only";
    EXPECT_EQ(dos_space_provider_make(e(), kDosBitmapKindBitmap, 0x2D0, 64, 64, 0, &claim, &data), 0);
    // Bitmaps made while a part tile is drawn are refused.
    e()->space.state.tile_watch = 1;
    // The same bitmap that was answered with 0, not the module's, is now answered with -1,
    // refused. The difference comes from its handle being listed while the tile watch is on.
    e()->space.state.tile_bitmaps[0] = 0x2D0;
    e()->space.state.tile_count = 1;
    EXPECT_EQ(dos_space_provider_make(e(), kDosBitmapKindBitmap, 0x2D0, 64, 64, 0, &claim, &data), -1);
    window(kWinEvDestroyed, kSpWindow, 0, 3000);
  }
}

TEST_F(DosSpaceProvider, FillsClearOnceSkippedAfterTheLaunchControlGoesAndPixelsAreAbsorbed) {
  open();
  DosBitmapEntry* port = port_entry();
  ASSERT_NE(port, nullptr);
  paint(port->surface, 5);
  DrawRecord pixel{};
  pixel.kind = kDrawSetPixel;
  // The answer 1 means that the record has been dealt with, here by drawing nothing. The answer 0
  // leaves it to the bitmap cache.
  EXPECT_EQ(dos_space_provider_draw(e(), port, &pixel), 1);
  DrawRecord text{};
  text.kind = kDrawTextOut;
  EXPECT_EQ(dos_space_provider_draw(e(), port, &text), 0) << "the cache's own drawing";

  child(0x522, kSpWindow, 999);
  // Making the control and destroying it again sets erase_once. The first fill is then swallowed
  // and clears the flag, and the identical second fill takes effect.
  window(kWinEvDestroyed, 0x522, 0, 1200);
  const DrawRecord f = fill(0, 0, 32, 16);
  EXPECT_EQ(dos_space_provider_draw(e(), port, &f), 1);
  EXPECT_EQ(dos_surface_get_pixel(port->surface, 0, 0), 5) << "the first fill after the control's end";
  EXPECT_EQ(sp().erase_once, 0);
  EXPECT_EQ(dos_space_provider_draw(e(), port, &f), 1);
  EXPECT_EQ(dos_surface_get_pixel(port->surface, 0, 0), 0);
  EXPECT_EQ(dos_surface_get_pixel(port->surface, 19, 9), 0);
  EXPECT_EQ(dos_surface_get_pixel(port->surface, 20, 9), 5) << "host 32 x 16 is DOS 20 x 10";
  EXPECT_EQ(dos_surface_get_pixel(port->surface, 19, 10), 5);

  e()->space.state.tile_watch = 1;
  // The host square from 64 to 96 is DOS 40 to 60, so the pixel (45, 45) lies inside it and would
  // turn 0 if the fill were let through.
  const DrawRecord g = fill(64, 64, 96, 96);
  EXPECT_EQ(dos_space_provider_draw(e(), port, &g), 1);
  EXPECT_EQ(dos_surface_get_pixel(port->surface, 45, 45), 5) << "under the tile watch nothing reaches the port";
}

TEST_F(DosSpaceProvider, CopiesIntoTheWindowReachTheFrontAndCopiesIntoThePortDoNot) {
  open();
  DosBitmapEntry* port = port_entry();
  ASSERT_NE(port, nullptr);
  // The window entry is made by hand with the module's window tag, a 320 x 200 surface and a host
  // size of 512 x 320, to match the port's scale.
  DosBitmapEntry* win = dos_bitmap_create(e(), kDosBitmapKindWindow, kSpWindow, 0, 1, 320, 200, 512, 320, 0,
                                          &e()->space.tags[kDosSpaceWindowTag]);
  ASSERT_NE(win, nullptr);
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 320; ++x) dos_surface_set_pixel(port->surface, x, y, static_cast<uint8_t>(1 + (x + y) % 7));
  DrawRecord blit{};
  blit.kind = kDrawBitBlt;
  blit.args[0] = 0, blit.args[1] = 0, blit.args[2] = 512, blit.args[3] = 320;
  blit.rop_or_colour = 0xCC0020u;
  // A copy into the port is answered with 1 and nothing moves. If it did move, the port's pattern
  // would be lost and the comparison further down would fail.
  EXPECT_EQ(dos_space_provider_copy(e(), port, win, &blit), 1) << "the port keeps the replica's drawing";
  EXPECT_EQ(dos_space_provider_copy(e(), win, win, &blit), 0) << "a copy within one bitmap is left alone";
  blit.rop_or_colour = 0x660046u;
  EXPECT_EQ(dos_space_provider_copy(e(), win, port, &blit), 0) << "only a plain copy";
  blit.rop_or_colour = 0xCC0020u;
  EXPECT_EQ(dos_space_provider_copy(e(), win, port, &blit), 1);
  // Differences are counted first and checked once, which avoids up to 128000 separate failure
  // messages.
  int32_t misses = 0;
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 320; ++x) {
      const uint8_t want = static_cast<uint8_t>(1 + (x + y) % 7);
      misses += dos_surface_get_pixel(win->surface, x, y) != want ? 1 : 0;
      misses += dos_surface_get_pixel(page(0), x, y) != want ? 1 : 0;
    }
  EXPECT_EQ(misses, 0);

  // An offset copy: host (160, 80) from the port's (16, 16) lands at DOS (100, 50) from (10, 10).
  paint(win->surface, 0);
  // The target is 32 x 16 host pixels, so 20 x 10 DOS pixels: columns 100 to 119 and rows 50 to
  // 59. The checks take the first and last pixel and the neighbours just outside.
  blit.args[0] = 160, blit.args[1] = 80, blit.args[2] = 192, blit.args[3] = 96;
  blit.source_x = 16, blit.source_y = 16;
  EXPECT_EQ(dos_space_provider_copy(e(), win, port, &blit), 1);
  EXPECT_EQ(dos_surface_get_pixel(win->surface, 100, 50), dos_surface_get_pixel(port->surface, 10, 10));
  EXPECT_EQ(dos_surface_get_pixel(win->surface, 99, 50), 0);
  EXPECT_EQ(dos_surface_get_pixel(win->surface, 119, 59), dos_surface_get_pixel(port->surface, 29, 19));
  EXPECT_EQ(dos_surface_get_pixel(win->surface, 120, 59), 0);
}

TEST(DosSpaceGrid, GamePlacesToDosCells) {
  struct Case {
    int32_t x, y, column, row;
  };
  // Cells are 24 game units apart, with column x / 24 + 1 and row (y - 20) / 24. So (216, 164) is
  // column 10, row 6, and (23, 43) falls one short of the next cell both ways. Left of the grid
  // the column stops at 0, and a y of 19, above the first row, gives cell (0, 0) even where x
  // alone would give column 1.
  for (const Case& c : {Case{0, 20, 1, 0}, Case{-24, 20, 0, 0}, Case{-25, 20, 0, 0}, Case{0, 19, 0, 0},
                        Case{24, 44, 2, 1}, Case{216, 164, 10, 6}, Case{23, 43, 1, 0}}) {
    // Both outputs start at -1, a value that no case expects, so one left unwritten is noticed.
    int32_t column = -1, row = -1;
    dos_space_grid(c.x, c.y, &column, &row);
    EXPECT_EQ(column, c.column) << c.x << "," << c.y;
    EXPECT_EQ(row, c.row) << c.x << "," << c.y;
  }
}

class DosSpaceParts : public DosSpaceProvider {
 protected:
  static constexpr uint16_t kTile0 = 0x100;
  // Opens the screen and gives parts 0 to 9 the tile handles 0x100 to 0x109 in the game's table,
  // by which the module turns a handle back into a part number. The return from GR_PortOpen comes
  // last, after port_entry() has stored the bitmap handle it reads.
  DosBitmapEntry* ready() {
    open();
    for (int32_t k = 0; k < 10; ++k) vm_write16(gg::g_spaceshipPartTiles.base() + 2 * k, kTile0 + k);
    DosBitmapEntry* port = port_entry();
    call(kHookGR_PortOpen, 2, kSpAtPort, {}, 1000);
    return port;
  }
  // Sends the entry of hook 167 with its five words: tile, two words that name the target port, x
  // and y. A negative x travels as its 16-bit pattern, so the module has to read it as signed.
  void tile(uint32_t at, uint16_t handle, int16_t x, int16_t y) {
    call(167, 1, at, {handle, 0x00D2, 0x1290, static_cast<uint16_t>(x), static_cast<uint16_t>(y)}, 1100);
  }
  // Pixels of the port that differ from part n drawn at (x, y); -1 when nothing of it shows.
  int32_t part_misses(DosBitmapEntry* port, int32_t n, int32_t x, int32_t y) {
    const DosPicture* docker = dos_data_picture(43);
    DosPieceRect r{};
    // The value -2 means that the picture or the part's rectangle is missing. Like -1 it fails a
    // comparison with 0, so a check cannot pass by having compared nothing.
    if (docker == nullptr || !dos_space_part_rect(n, &r)) return -2;
    int32_t misses = 0, drawn = 0;
    for (int32_t i = 0; i < r.h; ++i)
      for (int32_t k = 0; k < r.w; ++k) {
        // Places off the 320 x 200 port are left out, so that a part cut by an edge is judged by
        // what remains of it.
        if (x + k < 0 || y + i < 0 || x + k >= 320 || y + i >= 200) continue;
        const uint8_t v = docker->pixels[(r.y + i) * docker->width + r.x + k];
        // Colour 0 in the picture is clear. The port keeps what it had there, so these pixels are
        // not compared.
        if (v == 0) continue;
        ++drawn;
        misses += dos_surface_get_pixel(port->surface, x + k, y + i) != v ? 1 : 0;
      }
    return drawn == 0 ? -1 : misses;
  }
};

TEST_F(DosSpaceParts, PartsLandOnTheDosGridAndTheFixedTileIsAlwaysPartFive) {
  DosBitmapEntry* port = ready();
  ASSERT_NE(port, nullptr);
  DosPieceRect r{};
  ASSERT_EQ(dos_space_part_rect(3, &r), 1) << "the data set's SPACE_PARTS";
  // The game's (0, 20) is column 1, row 0. Cells are 16 DOS pixels wide and high, with column 1 at
  // x 0 and row 0 at y 8, hence (0, 8).
  tile(0x1070055E, kTile0 + 3, 0, 20);
  EXPECT_EQ(sp().tile_watch, 1);
  EXPECT_EQ(part_misses(port, 3, 0, 8), 0);

  paint(port->surface, 0);
  // Taking the dirty area empties it, so that the area read after the next tile comes from that
  // tile.
  dos_surface_take_dirty(port->surface);
  // An x of -24 is column 0 and so DOS x -16. The dirty area must begin at 0 all the same, as it
  // may not reach outside the surface.
  tile(0x1070055E, kTile0 + 3, -24, 20);
  EXPECT_EQ(part_misses(port, 3, -16, 8), 0) << "clipped at the left edge";
  EXPECT_EQ(dos_surface_take_dirty(port->surface).x0, 0);

  paint(port->surface, 0);
  // At this call site neither the tile, here part 2, nor the place it is given counts: part 5
  // lands at (152, 88).
  tile(0x10700716, kTile0 + 2, 0, 20);
  EXPECT_EQ(part_misses(port, 5, 152, 88), 0) << "part 5 whatever the tile";

  paint(port->surface, 0);
  tile(0x1070055E, 0x999, 48, 44);
  int32_t lit = 0;
  for (int32_t i = 0; i < 320 * 200; ++i) lit += port->surface->pixels[i] != 0 ? 1 : 0;
  EXPECT_EQ(lit, 0) << "an unknown tile draws nothing";
  EXPECT_EQ(sp().tile_watch, 1) << "and keeps the watch";
  call(168, 1, 0x10700600, {}, 1100);
  EXPECT_EQ(sp().tile_watch, 1) << "CompositeTileToBuffer keeps it";
  call(93, 1, 0x10700600, {}, 1100);
  EXPECT_EQ(sp().tile_watch, 0) << "any other watched entry ends it";

  // The second word differs from the one tile() sends. The call names another port and must not
  // turn the watch on again.
  call(167, 1, 0x1070055E, {kTile0 + 3, 0x00D4, 0x1290, 0, 20}, 1200);
  EXPECT_EQ(sp().tile_watch, 0) << "another port is ignored";
}

TEST_F(DosSpaceParts, TheLaunchLabelLandsInThePortWithItsBox) {
  for (int32_t index : {0, 2}) {
    SCOPED_TRACE(index);
    look(index);
    DosBitmapEntry* port = ready();
    ASSERT_NE(port, nullptr);
    paint(port->surface, 9);
    // Creating the control is what draws the label; no draw record is sent.
    child(0x522, kSpWindow, 999);
    ASSERT_NE(step_named("space_launch_label"), nullptr);
    EXPECT_EQ(step_named("space_launch_label")->mark, "O18:0AA8");
    const int32_t g = index == 2 ? 2 : 1;
    const uint8_t* p = port->surface->pixels;
    const int32_t pitch = port->surface->pitch;
    // The box's corners in surface pixels: (242, 188) to (318, 197), on PC-98 (484, 376) to (636, 394).
    const int32_t x0 = index == 2 ? 484 : 242, y0 = index == 2 ? 376 : 188;
    const int32_t x1 = index == 2 ? 636 : 318, y1 = index == 2 ? 394 : 197;
    EXPECT_EQ(p[y0 * pitch + x0], 0);
    EXPECT_EQ(p[y1 * pitch + x1], 0);
    EXPECT_EQ(p[(y0 - 1) * pitch + x0], 9);
    EXPECT_EQ(p[y1 * pitch + x1 + 1], 9);
    int32_t text = 0;
    // The area counted lies inside the box, above its bottom line at y 197, so the lines
    // themselves add nothing. The port was painted 9, which leaves the letters as the source of
    // any 0.
    for (int32_t y = 190 * g; y < 197 * g; ++y)
      for (int32_t x = 256 * g; x < 300 * g; ++x) text += p[y * pitch + x] == 0 ? 1 : 0;
    EXPECT_GT(text, 0) << "SPACE_LAUNCH's letters";
    window(kWinEvDestroyed, kSpWindow, 0, 3000);
  }
}

TEST_F(DosSpaceParts, TheFilterDrawsPartFramesOnTheGridAndMapsNationColours) {
  for (int32_t index : {0, 2}) {
    SCOPED_TRACE(index);
    look(index);
    DosBitmapEntry* port = ready();
    ASSERT_NE(port, nullptr);
    void* data = nullptr;
    EXPECT_NE(dos_replay_provider(e(), &data), nullptr);
    EXPECT_NE(e()->space.chained, nullptr) << "the report module's filter is chained";
    paint(port->surface, 9);
    // The hook's entry carries the frame's place and size in game units and leaves it pending. The
    // replayed draw that follows has no useful rectangle of its own and just triggers the drawing.
    call(233, 1, 0x1070068A, {24, 44, 48, 24}, 1100);
    EXPECT_EQ(sp().frame_pending, 1);
    char text[256]{};
    DosReplayDraw frame{233, 0x1070068A, {0, 0, 0, 0, 7}, text, 0, 0};
    EXPECT_EQ(dos_space_replay_filter(e(), &frame, port), 0) << "the game's frame is never drawn";
    EXPECT_EQ(sp().frame_pending, 0);
    const uint8_t* p = port->surface->pixels;
    const int32_t pitch = port->surface->pitch;
    // The game's (24, 44) is column 2, row 1, so DOS (16, 24). A size of 48 x 24 units is two
    // cells by one, 32 x 16 DOS pixels, which ends at (47, 39). PC-98 doubles this to (32, 48) and
    // (95, 79).
    const int32_t x0 = index == 2 ? 32 : 16, y0 = index == 2 ? 48 : 24, x1 = index == 2 ? 95 : 47,
                  y1 = index == 2 ? 79 : 39;
    // The frame comes out in colour 12 although the replayed draw asks for 7.
    EXPECT_EQ(p[y0 * pitch + x0], 12);
    EXPECT_EQ(p[y1 * pitch + x1], 12);
    EXPECT_EQ(p[y1 * pitch + x0], 12);
    EXPECT_EQ(p[y1 * pitch + x1 + 1], 9);
    EXPECT_EQ(p[(y1 + 1) * pitch + x1], 9);
    EXPECT_EQ(p[(y0 + 1) * pitch + x0 + 1], 9) << "an outline";
    paint(port->surface, 9);
    EXPECT_EQ(dos_space_replay_filter(e(), &frame, port), 0);
    EXPECT_EQ(p[y0 * pitch + x0], 9) << "one frame for each pending one";

    DosReplayDraw band{1, 0x10700413, {0, 0, 320, 8, 18}, text, 0, 0};
    // The answer 1 lets the draw go on with its arguments as the filter left them, so the new
    // colour is read back from the record itself.
    EXPECT_EQ(dos_space_replay_filter(e(), &band, port), 1);
    // Colour 18 stands for nation 2 and is looked up in a different source on the PC-98 screen.
    // Colour 15 in the next draw is an ordinary one and passes unchanged.
    const int32_t want = index == 2 ? (dos_nation_colour(e(), 2) - 16) & 0xFF : dos_data_table_word(0, 2) & 0xFF;
    EXPECT_EQ(band.a[4], want);
    DosReplayDraw white{1, 0x1070075C, {240, 8, 80, 192, 15}, text, 0, 0};
    EXPECT_EQ(dos_space_replay_filter(e(), &white, port), 1);
    EXPECT_EQ(white.a[4], 15);

    DosReplayDraw line{3, 0x10700786, {0, 199, 240, 0, 18}, text, 0, 0};
    paint(port->surface, 9);
    // On the PC-98 screen the filter draws this line itself and answers 0. It is one surface row
    // high: DOS row 199 covers rows 398 and 399, and 398 must stay untouched. The other looks just
    // get the colour replaced.
    EXPECT_EQ(dos_space_replay_filter(e(), &line, port), index == 2 ? 0 : 1);
    if (index == 2) {
      EXPECT_EQ(p[399 * pitch + 0], want);
      EXPECT_EQ(p[399 * pitch + 480], want);
      EXPECT_EQ(p[399 * pitch + 481], 9);
      EXPECT_EQ(p[398 * pitch + 0], 9);
    } else {
      EXPECT_EQ(line.a[4], want);
    }
    window(kWinEvDestroyed, kSpWindow, 0, 3000);
  }
}

TEST_F(DosSpaceParts, OnTheEgaScreenAPartsColoursAreDocksPairsByThePicturesParity) {
  look(1);
  DosBitmapEntry* port = ready();
  ASSERT_NE(port, nullptr);
  paint(port->surface, 0);
  tile(0x1070055E, kTile0 + 3, 0, 20);  // part 3: DOCKER (24, 0) at DOS (0, 8)
  const DosPicture* docker = dos_data_picture(43);
  ASSERT_NE(docker, nullptr);
  // Index 32 is column 32 of the picture's first row. Part 3 begins at column 24, so this is its
  // ninth pixel and shows at DOS x 8.
  const uint8_t c = docker->pixels[32];
  ASSERT_EQ(docker->pixels[33], c) << "two neighbours of one colour";
  const uint8_t pair = dos_space_ega_pair(c);
  // The two halves of the pair must differ, or the checks below could not tell which half went to
  // which pixel.
  ASSERT_NE(pair >> 4, pair & 15);
  EXPECT_EQ(dos_surface_get_pixel(port->surface, 8, 8), pair >> 4);
  EXPECT_EQ(dos_surface_get_pixel(port->surface, 9, 8), pair & 15);
  // At an odd place the pair still follows the picture's own square.
  paint(port->surface, 0);
  // One pixel further right the same picture pixel shows at x 9 and still takes the upper half. If
  // the choice followed the screen position, the halves would swap here.
  DosPort p{};
  dos_bitmap_port(&p, port);
  ASSERT_EQ(dos_space_blit_part(e(), &p, 3, 1, 8), 1);
  EXPECT_EQ(dos_surface_get_pixel(port->surface, 9, 8), pair >> 4);
  EXPECT_EQ(dos_surface_get_pixel(port->surface, 10, 8), pair & 15);
  int32_t misses = 0;
  // Part 3 is 20 x 13 pixels. The parity comes from the picture's coordinates: screen (1, 8) is
  // picture (24, 0), an even sum, so the upper half is expected.
  for (int32_t y = 8; y < 8 + 13; ++y)
    for (int32_t x = 1; x < 21; ++x) {
      const int32_t px = 24 + x - 1, py = y - 8;
      const uint8_t v = docker->pixels[py * docker->width + px];
      const uint8_t d = dos_space_ega_pair(v);
      const uint8_t want = (px + py) % 2 == 0 ? d >> 4 : d & 15;
      misses += dos_surface_get_pixel(port->surface, x, y) != want ? 1 : 0;
    }
  EXPECT_EQ(misses, 0);
  window(kWinEvDestroyed, kSpWindow, 0, 3000);
}

TEST_F(DosSpaceParts, OnThePc98ScreenPartsAreDockerSpcFramesAtDoubleSize) {
  look(2);
  DosBitmapEntry* port = ready();
  ASSERT_NE(port, nullptr);
  paint(port->surface, 9);
  tile(0x1070055E, kTile0 + 3, 0, 20);  // DOS (0, 8): surface (0, 16)
  const DosSurface* s = port->surface;
  auto at = [s](int32_t x, int32_t y) { return s->pixels[y * s->pitch + x]; };
  // The port was painted 9 beforehand, so a 9 inside the frame's rectangle shows that clear pixels
  // of the frame are not drawn.
  EXPECT_EQ(at(0, 16), 9) << "the frame's clear column";
  EXPECT_EQ(at(1, 16), 15) << "its border";
  EXPECT_EQ(at(39, 16 + 25), 15) << "frame 3 is 40 x 26";
  EXPECT_EQ(at(5, 20), dos_space_spc_colour(3));
  EXPECT_EQ(at(40, 20), 9);
  EXPECT_EQ(at(5, 16 + 26), 9);

  tile(0x10700716, kTile0 + 1, 0, 20);
  // The fixed place is DOS (152, 88), doubled. The frame is number 5 although the call passes the
  // tile of part 1.
  EXPECT_EQ(at(304 + 5, 176 + 5), dos_space_spc_colour(5)) << "the fixed tile: frame 5 at (304, 176)";
  DosPort p{};
  dos_bitmap_port(&p, port);
  EXPECT_EQ(dos_space_blit_part98(e(), &p, 9, 0, 0), 0) << "no frame for the empty part";
  EXPECT_EQ(dos_space_blit_part98(e(), &p, -1, 0, 0), 0);
  window(kWinEvDestroyed, kSpWindow, 0, 3000);
}

// The star field: the port and window bitmaps of the shown screen, the game's star positions in its
// memory, and the star player run frame by frame.
class DosSpaceStarField : public DosSpaceParts {
 protected:
  // Both pointers belong to the engine's bitmap cache and either may be null, so the tests assert
  // them before use.
  struct Ready {
    DosBitmapEntry* port;
    DosBitmapEntry* win;
  };
  Ready ready_with_window() {
    DosBitmapEntry* port = ready();
    // The window as the bitmap cache asks the provider for it: 512 x 320 host pixels.
    DosBitmapEntry* win = dos_bitmap_get(e(), kDosBitmapKindWindow, kSpWindow, 0, 1);
    // An entry with no surface, or with one narrower than the DOS screen, is given the host size
    // of the port. The stars' copies then meet the same scale on both sides.
    if (win != nullptr && (win->surface == nullptr || win->surface->width < 320)) dos_bitmap_resize(e(), win, 512, 320);
    return {port, win};
  }
  // Star i at the game's port position (x, y).
  static void star(int32_t i, int16_t x, int16_t y) {
    vm_write16(gg::g_starX.base() + 2 * i, static_cast<uint16_t>(x));
    vm_write16(gg::g_starY.base() + 2 * i, static_cast<uint16_t>(y));
  }
  // Every star far off the port (nothing drawn) but those set after.
  static void no_stars() {
    // Host -100 lies left of the port and above it at any scale. Call this before star(), as it
    // overwrites all 20 positions.
    for (int32_t i = 0; i < 20; ++i) star(i, -100, -100);
  }
  void evaluate(uint16_t nation, int16_t mode, uint64_t time = 1100) {
    call(kHookEvaluateAndShowSpaceship, 1, 0x10000030, {nation, static_cast<uint16_t>(mode)}, time);
  }
  void copy(uint64_t time = 1200, uint32_t at = kSpAtCopyView) { call(kHookCopyPortToWindow, 1, at, {}, time); }
  // The star player's time of frame n after its start at 1200.
  uint64_t at_frame(uint32_t n) {
    // Frame 0 of the player need not have time 0, so its time is taken off before the start time
    // is added.
    return e()->space.star_player.start_time + dos_seq_frame_time(&e()->space.star_player, n) -
           dos_seq_frame_time(&e()->space.star_player, 0);
  }
  // Counts from the player's start and not from the last call: frames(8) after frames(4) runs four
  // more frames.
  void frames(uint32_t n) { dos_engine_frame(e(), at_frame(n)); }
};

TEST_F(DosSpaceStarField, TheCopyDrawsTheGamesStarsOnColourZeroOnlyAndTheNextCopyMovesThem) {
  Ready r = ready_with_window();
  ASSERT_NE(r.port, nullptr);
  paint(r.port->surface, 0);
  no_stars();
  star(0, 16, 16);    // DOS (10, 10)
  star(1, 32, 16);    // DOS (20, 10), under a part
  star(2, 400, 48);   // DOS (250, 30)
  star(3, 512, 48);   // DOS 320: off the port
  // This pixel plays the part that star 1 would cover; the star must then be marked as not drawn.
  dos_surface_set_pixel(r.port->surface, 20, 10, 9);
  evaluate(3, 0);
  copy();
  EXPECT_EQ(dos_surface_get_pixel(r.port->surface, 10, 10), 7) << "star 0 in colour 7";
  EXPECT_EQ(dos_surface_get_pixel(r.port->surface, 20, 10), 9) << "a star never covers a part";
  EXPECT_EQ(dos_surface_get_pixel(r.port->surface, 250, 30), 8) << "stars 2 and 3 of four in colour 8";
  EXPECT_EQ(sp().star_drawn[0], 1);
  EXPECT_EQ(sp().star_drawn[1], 0);
  EXPECT_EQ(sp().star_drawn[3], 0);
  // Star 3 sits at DOS x 320, which does not fit the byte used for motion. It is held at 255,
  // while star_drawn keeps it off the port.
  EXPECT_EQ(e()->space.stars.x[3], 255) << "the motion's x is clamped to a byte";
  EXPECT_EQ(dos_seq_running(&e()->space.star_player), 0) << "mode 0 starts no stars";

  star(0, 32, 32);  // DOS (20, 20)
  // A new copy first erases the stars it drew before, then reads the game's positions again.
  // Without the erasing, star 0 would show twice.
  copy(1300);
  EXPECT_EQ(dos_surface_get_pixel(r.port->surface, 10, 10), 0) << "the old star erased";
  EXPECT_EQ(dos_surface_get_pixel(r.port->surface, 20, 20), 7);

  // A failed read of the y positions keeps the stars as they are.
  e()->space.source.read = [](uint32_t address, void* buffer, int32_t count) -> uint32_t {
    // The x positions still read well and the y positions fail. Neither may be used then, or stars
    // would appear at mixed places.
    if (address == gg::g_starY.base()) return 0;
    return dos_space_default_read(address, buffer, count);
  };
  star(0, 48, 48);
  copy(1400);
  EXPECT_EQ(dos_surface_get_pixel(r.port->surface, 20, 20), 7);
  EXPECT_EQ(dos_surface_get_pixel(r.port->surface, 30, 30), 0);
  window(kWinEvDestroyed, kSpWindow, 0, 3000);
}

TEST_F(DosSpaceStarField, TheStartWaitsFourFramesOrTwoOnceLaunchedAndNotForAViewedLaunchedShip) {
  struct Case {
    uint16_t nation;
    int16_t mode;
    uint16_t flags;
    int32_t wait;  // 0: no start
  };
  // The flags hold one bit for each nation, and a set bit means launched. Bit 3 shortens nation
  // 3's wait from 4 to 2 in mode 15 and prevents the start in mode -1, while bit 2 belongs to
  // another nation and changes nothing. Nation 15 uses the top bit. Nation 16 has none and counts
  // as not launched even with 0xFFFF.
  for (const Case& c : {Case{3, 15, 0, 4}, Case{3, 15, 1 << 3, 2}, Case{3, -1, 1 << 3, 0}, Case{3, -1, 1 << 2, 4},
                        Case{3, 0, 0, 0}, Case{16, 15, 0xFFFF, 4}, Case{15, -1, 0x8000, 0}}) {
    SCOPED_TRACE(testing::Message() << c.nation << " " << c.mode << " " << c.flags);
    look(0);
    Ready r = ready_with_window();
    ASSERT_NE(r.port, nullptr);
    no_stars();
    vm_write16(gg::g_spaceshipFlags.base(), c.flags);
    evaluate(c.nation, c.mode);
    copy();
    EXPECT_EQ(dos_seq_running(&e()->space.star_player), c.wait != 0 ? 1 : 0);
    EXPECT_EQ(count("space_stars"), c.wait != 0 ? 1 : 0);
    if (c.wait != 0) {
      EXPECT_EQ(step_named("space_stars")->mark, "O18:0AF3");
      EXPECT_EQ(step_named("space_stars")->value, c.wait);
      EXPECT_EQ(e()->space.star_wait, c.wait);
    }
    // A second copy from the other site follows at once. It stops a running player and starts
    // none, whatever the case was.
    copy(1250, kSpAtCopyAgain);
    EXPECT_EQ(dos_seq_running(&e()->space.star_player), 0) << "every copy stops the stars; the second site starts none";
    window(kWinEvDestroyed, kSpWindow, 0, 3000);
  }
}

TEST_F(DosSpaceStarField, StarsDriftRightEachAtItsSpeedAndReachTheWindowAndTheFront) {
  Ready r = ready_with_window();
  ASSERT_NE(r.port, nullptr);
  ASSERT_NE(r.win, nullptr);
  paint(r.port->surface, 0);
  no_stars();
  star(0, 160, 80);  // DOS (100, 50)
  star(1, 160, 96);  // (100, 60)
  star(2, 160, 112); // (100, 70)
  evaluate(3, 15);
  copy();
  ASSERT_EQ(dos_seq_running(&e()->space.star_player), 1);
  frames(3);
  EXPECT_EQ(e()->space.stars.frame, 0) << "the first motion after four frames";
  frames(4);
  // A motion comes every four frames. Of each four stars, the first moves 2 pixels, the second 1,
  // and the last two move 1 on every other motion. After four motions, at frame 16, stars 0, 1 and
  // 2 have gone 8, 4 and 2 pixels.
  EXPECT_EQ(e()->space.stars.x[0], 102);
  EXPECT_EQ(e()->space.stars.x[1], 101);
  EXPECT_EQ(e()->space.stars.x[2], 100) << "stars 2 and 3 move on odd motion frames only";
  EXPECT_EQ(dos_surface_get_pixel(r.port->surface, 100, 50), 0);
  EXPECT_EQ(dos_surface_get_pixel(r.port->surface, 102, 50), 7);
  EXPECT_EQ(dos_surface_get_pixel(r.win->surface, 102, 50), 7) << "copied into the window";
  EXPECT_EQ(dos_surface_get_pixel(page(0), 102, 50), 7) << "and onto the front";
  EXPECT_EQ(dos_surface_get_pixel(page(0), 100, 50), 0);
  frames(8);
  EXPECT_EQ(e()->space.stars.x[2], 101) << "one pixel every 8 frames";
  frames(16);
  EXPECT_EQ(e()->space.stars.x[0], 108);
  EXPECT_EQ(e()->space.stars.x[1], 104);
  EXPECT_EQ(e()->space.stars.x[2], 102);
  EXPECT_EQ(sp().star_x[0], 108);
  EXPECT_EQ(sp().star_drawn[0], 1);

  // A part in the way: the star passes under it unseen and leaves it whole.
  dos_surface_set_pixel(r.port->surface, 110, 50, 12);
  // The fifth motion brings star 0 to x 110, onto the part. It is not drawn there, so the sixth
  // has nothing to erase and must leave the part's colour alone.
  frames(20);
  EXPECT_EQ(e()->space.stars.visible[0], 0);
  EXPECT_EQ(dos_surface_get_pixel(r.port->surface, 110, 50), 12);
  frames(24);
  EXPECT_EQ(dos_surface_get_pixel(r.port->surface, 110, 50), 12);
  EXPECT_EQ(dos_surface_get_pixel(r.port->surface, 112, 50), 7);
  window(kWinEvDestroyed, kSpWindow, 0, 3000);
  EXPECT_EQ(dos_seq_running(&e()->space.star_player), 0) << "the end stops the stars";
}

TEST_F(DosSpaceStarField, StarsAtTheRightEdgeRestartOrWrap) {
  Ready r = ready_with_window();
  ASSERT_NE(r.port, nullptr);
  paint(r.port->surface, 0);
  no_stars();
  star(0, 406, 80);   // DOS 254: + 2 wraps to 0
  star(1, 408, 96);   // DOS 255: + 1 wraps to 0
  star(4, 384, 112);  // DOS 240: restarts
  star(5, 390, 128);  // DOS 244
  star(8, 380, 144);  // DOS 238: + 2 reaches 240 and restarts
  star(9, 160, 160);  // DOS (100, 100), in colour 3
  evaluate(3, 15);
  copy();
  EXPECT_EQ(dos_surface_get_pixel(r.port->surface, 240, 70), 7) << "drawn where the game has it";
  // One motion shows both outcomes, as the byte wraps before the edge at 240 is tested. Star 0
  // goes from 254 to 256, which is 0, and passes the test; star 4 goes from 240 to 242 and
  // restarts.
  frames(4);
  const DosSpaceStars& m = e()->space.stars;
  EXPECT_EQ(m.x[0], 0);
  EXPECT_EQ(m.y[0], 50) << "a wrapped star keeps its y";
  EXPECT_EQ(m.x[1], 0);
  EXPECT_EQ(m.y[1], 60);
  EXPECT_EQ(dos_surface_get_pixel(r.port->surface, 101, 100), 3) << "star 1 of four in colour 3";
  // A restarted star begins at x 1 with a new y, for which the test accepts any row from 8 to 199.
  for (int32_t i : {4, 5, 8}) {
    EXPECT_EQ(m.x[i], 1) << i;
    EXPECT_GE(m.y[i], 8) << i;
    EXPECT_LE(m.y[i], 199) << i;
  }
  EXPECT_EQ(dos_surface_get_pixel(r.port->surface, 240, 70), 0) << "the restarted star's old place erased";
  window(kWinEvDestroyed, kSpWindow, 0, 3000);
}

TEST_F(DosSpaceStarField, OnThePc98ScreenAStarIsOnePixelAndItsCopyABlock) {
  look(2);
  Ready r = ready_with_window();
  ASSERT_NE(r.port, nullptr);
  ASSERT_NE(r.win, nullptr);
  paint(r.port->surface, 0);
  // The window starts in colour 5, which no star uses, so that the pixels copied into it can be
  // told from those left alone.
  paint(r.win->surface, 5);
  no_stars();
  star(0, 160, 80);  // DOS (100, 50): surface (200, 100)
  evaluate(3, 15);
  copy();
  const DosSurface* s = r.port->surface;
  EXPECT_EQ(s->pixels[100 * s->pitch + 200], 7);
  EXPECT_EQ(s->pixels[100 * s->pitch + 201], 0);
  EXPECT_EQ(s->pixels[101 * s->pitch + 200], 0);
  frames(4);
  EXPECT_EQ(s->pixels[100 * s->pitch + 204], 7) << "moved to DOS 102";
  const DosSurface* w = r.win->surface;
  EXPECT_EQ(w->pixels[100 * w->pitch + 204], 7);
  // The port has 0 in the other three pixels of the star's block. Finding that 0 in the window
  // proves that the block is copied whole and not just the star's pixel.
  EXPECT_EQ(w->pixels[101 * w->pitch + 205], 0) << "the whole 2 x 2 block copied";
  EXPECT_EQ(w->pixels[100 * w->pitch + 200], 0) << "and the old one";
  EXPECT_EQ(w->pixels[100 * w->pitch + 198], 5) << "nothing else";
  const DosSurface* f = page(0);
  EXPECT_EQ(f->pixels[100 * f->pitch + 204], 7);
  window(kWinEvDestroyed, kSpWindow, 0, 3000);
}

TEST_F(DosSpaceStarField, GoldenScreensWithPartsFramesStarsAndTheLabel) {
  const char* const names[3] = {"vga", "ega", "pc98"};
  for (int32_t index : {0, 1, 2}) {
    SCOPED_TRACE(index);
    look(index);
    Ready r = ready_with_window();
    ASSERT_NE(r.port, nullptr);
    ASSERT_NE(r.win, nullptr);
    paint(r.port->surface, 0);
    evaluate(3, -1);
    // The game's fills of the top band and the panel in the nation's colour, its border lines.
    char text[256]{};
    DosPort port{};
    dos_bitmap_port(&port, r.port);
    for (const DosReplayDraw& d : {DosReplayDraw{1, 0x10700413, {0, 0, 320, 8, 19}, text, 0, 0},
                                   DosReplayDraw{1, 0x1070075C, {240, 8, 80, 192, 19}, text, 0, 0}}) {
      // The filter rewrites the colour in the record, so it works on a copy. The test then does
      // the fill itself with the rewritten arguments, in place of the game's replayed draw.
      DosReplayDraw op = d;
      ASSERT_EQ(dos_space_replay_filter(e(), &op, r.port), 1);
      dos_fill_rect(e(), &port, op.a[0], op.a[1], op.a[2], op.a[3], op.a[4]);
    }
    for (uint32_t at : {0x10700770u, 0x10700786u}) {
      DosReplayDraw op{3, at, {0, 0, 0, 0, 19}, text, 0, 0};
      // On the PC-98 screen the filter has already drawn the line and answers 0. For the other
      // looks the test draws it here: the left border from y 8 down, or the bottom one 241 pixels
      // wide.
      if (dos_space_replay_filter(e(), &op, r.port) == 1) {
        if (at == 0x10700770u)
          dos_fill_rect(e(), &port, 0, 8, 1, 192, op.a[4]);
        else
          dos_fill_rect(e(), &port, 0, 199, 241, 1, op.a[4]);
      }
    }
    // Five parts, one not connected and framed, and the fixed one.
    const int16_t cells[5][3] = {{0, 24, 44}, {1, 48, 44}, {3, 72, 68}, {6, 96, 92}, {8, 120, 116}};
    for (const auto& c : cells) tile(0x1070055E, static_cast<uint16_t>(kTile0 + c[0]), c[1], c[2]);
    tile(0x10700716, kTile0 + 2, 0, 0);
    call(233, 1, 0x1070068A, {120, 116, 48, 24}, 1100);
    DosReplayDraw frame{233, 0x1070068A, {0, 0, 0, 0, 7}, text, 0, 0};
    dos_space_replay_filter(e(), &frame, r.port);
    child(0x522, kSpWindow, 999);
    no_stars();
    // The places are spread but fixed. The last star starts at host x 358, DOS 224, and the two
    // motions of this test keep all of them left of 240. A restart there would pick a new y, and
    // the picture might not be the same each time.
    for (int32_t i = 0; i < 20; ++i) star(i, static_cast<int16_t>(16 + 18 * i), static_cast<int16_t>(24 + (i * 53) % 280));
    copy(1200);
    DrawRecord blit{};
    blit.kind = kDrawBitBlt;
    blit.args[0] = 0, blit.args[1] = 0, blit.args[2] = 512, blit.args[3] = 320;
    blit.rop_or_colour = 0xCC0020u;
    // The whole port goes to the window and the front before the stars move, because the star
    // frames copy no more than the small blocks they touch.
    ASSERT_EQ(dos_space_provider_copy(e(), r.win, r.port, &blit), 1);
    frames(8);
    const DosSurface* f = page(0);
    const std::vector<uint32_t> pixels = palace_picture(front(), 0);
    dos_expect_golden(pixels.data(), f->width, f->height, std::string("space_screen_") + names[index] + ".png");
    window(kWinEvDestroyed, kSpWindow, 0, 3000);
  }
}

}  // namespace
