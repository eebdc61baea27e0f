// The city view's module over scripted probes: the sequences of the three styles and modes with
// their reports in order, the ends, the layout failures, the founding's end, the busy and window
// answers, and the claims of the provider "cityview".
#include <gtest/gtest.h>

#include "dos/core/dos_screen_stack.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/draw/dos_fade.h"
#include "formats/dos/dosfmt_pc98.h"
#include "present/core_read.h"
#include "present/probe_tables.h"
#include "support/dos_edition.h"
#include "tests/dos/dos_cityview_fixture.h"

namespace {

using DosCityViewModuleTest = DosCityViewTest;

// Here the picture is complete at the copy from the port to the window, not when the dialog opens:
// until finish_picture the "cityview" report stands alone. The whole sequence up to its hold then
// runs inside that one hook call, with no frame advanced. Mode -1 holds until ShowCityView
// returns.
TEST_F(DosCityViewModuleTest, AVgaPlainViewCyclesHoldsAndClosesAtTheExit) {
  world->city(3, 30, 20, 1, 4);
  put_grid(open_grid());
  show(3, -1, 1000);
  ASSERT_EQ(city_steps().size(), 1u);
  EXPECT_EQ(city_steps()[0].name, "cityview");
  EXPECT_EQ(city_steps()[0].mark, "O19:0000");
  EXPECT_EQ(city_steps()[0].value, -1);
  EXPECT_EQ(dos_cityview_showing(e()), 1);
  EXPECT_EQ(dos_cityview_current(e()), 0x500);
  finish_picture(2000);
  // names_from(1) skips the "cityview" report that show() already recorded, so the list holds just
  // what the copy hook set off.
  EXPECT_EQ(names_from(1), (std::vector<std::string>{"start", "cityview_draw", "cycle_setup", "cycle_start",
                                                     "cityview_cycle", "hold"}));
  EXPECT_EQ(find_step("start")->value, 3);
  EXPECT_EQ(find_step("cityview_draw")->value, 1);
  EXPECT_EQ(find_step("cityview_draw")->mark, "O19:0E47");
  EXPECT_EQ(find_step("cityview_cycle")->value, 4);
  EXPECT_EQ(dos_cityview_busy(e()), 0) << "a plain view keeps the pointer";
  EXPECT_EQ(dos_replica_active(e(), 88), 1);
  EXPECT_EQ(dos_replica_active(e(), 25), 1);
  city_steps().clear();
  // Leaving during the hold first abandons the running sequence and then reports the end. The
  // end's value 2 is the same kind that dos_return_fade_kind gives below.
  leave(5000);
  EXPECT_EQ(step_names(), (std::vector<std::string>{"abandon", "cityview_end"}));
  EXPECT_EQ(city_steps()[1].mark, "O19:0FCF");
  EXPECT_EQ(city_steps()[1].value, 2);
  EXPECT_EQ(dos_return_fade_kind(e()), 2) << "not over the city screen: the return fade";
  EXPECT_EQ(dos_cityview_showing(e()), 0);
  EXPECT_EQ(dos_cityview_current(e()), 0);
  EXPECT_EQ(dos_replica_active(e(), 88), 0);
  EXPECT_EQ(dos_replica_active(e(), 25), 0);
}

// A mode of 0 or more, here 5, takes the completed item's path: the picture is drawn, stays for 60
// frames, dissolves and then holds. Frames count from the sequence's start, so both boundaries are
// tested from each side: 59 and 60 for the dissolve, 132 and 133 for the hold.
TEST_F(DosCityViewModuleTest, AnEgaCompletedItemWaitsDissolvesAndHolds) {
  restart(1);
  world->city(3, 30, 20, 1, 4);
  put_grid(open_grid());
  show(3, 5, 0);
  finish_picture(0);
  EXPECT_EQ(names_from(1), (std::vector<std::string>{"start", "cityview_draw", "cityview_built", "wait"}));
  EXPECT_EQ(find_step("cityview_built")->value, 60);
  city_steps().clear();
  advance(frame_time(59));
  EXPECT_TRUE(city_steps().empty());
  advance(frame_time(60));
  EXPECT_EQ(step_names(), (std::vector<std::string>{"cityview_dissolve", "dissolve"}));
  EXPECT_EQ(city_steps()[0].value, 10);
  EXPECT_EQ(city_steps()[0].count, 60u);
  city_steps().clear();
  // The dissolve began at frame 60 and the hold comes at 133, 73 frames later. Frame 132 must
  // report nothing, or the hold would have come early.
  advance(frame_time(132));
  EXPECT_TRUE(city_steps().empty());
  advance(frame_time(133));
  EXPECT_EQ(step_names(), (std::vector<std::string>{"hold"}));
  leave(frame_time(140));
  ASSERT_NE(find_step("cityview_end"), nullptr);
  EXPECT_EQ(find_step("cityview_end")->mark, "O19:0FD4");
}

// With the city screen below it, the view first fades that screen out in 16 steps, draws, and
// fades in with 16 more. open_visit has to come before show, because the view notes at its start
// whether replica 97 lies below.
TEST_F(DosCityViewModuleTest, ThePc98ViewOverTheCityScreenFadesOutThenIn) {
  load_pc98();
  restart(2);
  world->city(3, 30, 20, 1, 4);
  world->human(1);
  open_visit(3);
  ASSERT_EQ(dos_replica_active(e(), 97), 1);
  put_grid(open_grid());
  // Opening the city screen may report steps too; clearing here makes "cityview" the first entry,
  // which names_from(1) relies on.
  city_steps().clear();
  show(3, -1, 0);
  EXPECT_EQ(view().over_city_screen, 1);
  finish_picture(0);
  // The list grows to 67 names: start, 16 pairs for the fade out, the draw, 16 pairs for the fade
  // in, and the hold. With one frame for a wait that is 32 frames, so the 40 advanced below reach
  // the hold with room to spare.
  std::vector<std::string> expected{"start"};
  for (int32_t k = 1; k <= 16; ++k) expected.insert(expected.end(), {"cityview_fade_out", "wait"});
  expected.push_back("cityview_draw");
  for (int32_t k = 1; k <= 16; ++k) expected.insert(expected.end(), {"cityview_fade_in", "wait"});
  expected.push_back("hold");
  for (uint32_t f = 1; f <= 40; ++f) advance(frame_time(f));
  const std::vector<std::string> got = names_from(1);
  EXPECT_EQ(got, expected);
  EXPECT_EQ(find_step("cityview_fade_out", 15)->value, 16);
  EXPECT_EQ(find_step("cityview_fade_in", 0)->count, 16u) << "one frame a step";
  // The back screen gets a colour found nowhere else in this test, so the comparison after the
  // exit can match only if the palette was really copied. Its 48 bytes are 16 colours of three
  // components.
  dos_palette_fill(e(), &dos_back_screen(e())->palette, 9, 19, 29);
  city_steps().clear();
  leave(frame_time(50));
  EXPECT_EQ(step_names(), (std::vector<std::string>{"abandon", "cityview_end"}));
  EXPECT_EQ(city_steps()[1].mark, "O19:0FD4");
  EXPECT_EQ(std::memcmp(dos_front_screen(e())->palette.rgb, dos_back_screen(e())->palette.rgb, 48), 0)
      << "over the city screen the palette comes back";
}

// Mode -2 closes its sequence with "end" in place of a hold and stops the colour cycling, since
// the picture must stand still behind an animation. It therefore outlives ShowCityView, and the
// destruction of its window is what ends it.
TEST_F(DosCityViewModuleTest, ModeMinus2EndsAfterShowingAndTheWindowLossEndsTheViewQuietly) {
  world->city(3, 30, 20, 1, 4);
  put_grid(open_grid());
  show(3, -2, 0);
  finish_picture(0);
  EXPECT_EQ(names_from(1), (std::vector<std::string>{"start", "cityview_draw", "cycle_setup", "cycle_start",
                                                     "cityview_cycle", "cycle_stop", "end"}));
  leave(100);
  EXPECT_EQ(dos_cityview_showing(e()), 1) << "the backdrop stays for the animation";
  EXPECT_EQ(dos_replica_active(e(), 25), 0);
  // Copied by value before the window goes, so that the 768 bytes can be compared afterwards: this
  // end must leave the front palette untouched and ask no fade, hence its value 0.
  const DosPalette before = dos_front_screen(e())->palette;
  city_steps().clear();
  window(kWinEvDestroyed, 0x500, 0, 200);
  ASSERT_EQ(step_names(), (std::vector<std::string>{"cityview_end"}));
  EXPECT_EQ(city_steps()[0].mark, "O19:0FEE");
  EXPECT_EQ(city_steps()[0].value, 0);
  EXPECT_EQ(std::memcmp(before.rgb, dos_front_screen(e())->palette.rgb, 768), 0);
  EXPECT_EQ(dos_cityview_showing(e()), 0);
}

// Four ways for the layout to fail: a city number out of range, no stack frame to find the grid
// in, and a short read of either the grid or the wonder table. In each the view stays uncomposed,
// no sequence starts, no replica is taken, and the exit still reports its end.
TEST_F(DosCityViewModuleTest, AFailedLayoutShowsNothingAndEndsAt0FEE) {
  struct Case {
    const char* what;
    uint16_t city;
    bool no_frame;
    uint32_t (*read)(uint32_t, void*, uint32_t);
  };
  // Static, because the lambda below must capture nothing to convert to the plain function pointer
  // that the reader table takes.
  static uint32_t fail_at = 0;
  // Reads pass through to the real memory reader; a read that starts exactly at fail_at reports
  // one byte fewer than it got, which the view must treat as a failure even though the buffer was
  // filled.
  auto short_read = [](uint32_t at, void* b, uint32_t n) -> uint32_t {
    const uint32_t got = core_read_block(at, b, n);
    return at == fail_at ? got - 1 : got;
  };
  world->city(3, 30, 20, 1, 4);
  const Case cases[] = {{"city 128", 128, false, nullptr},
                        {"frame 0", 3, true, nullptr},
                        {"a short grid", 3, false, +short_read},
                        {"a wonder word", 3, false, +short_read}};
  for (const Case& c : cases) {
    restart(0);
    put_grid(open_grid());
    // The wonder case aims at the 16-bit word of index 7, 14 bytes past the table's base. The
    // first two cases get this address as well, but they install no reader that looks at it.
    fail_at = std::string(c.what) == "a short grid" ? static_cast<uint32_t>(grid_at())
                                                   : gg::g_wonderCities.base() + 2 * 7;
    if (c.read != nullptr) e()->cityview.readers.read = c.read;
    call(kHookShowCityView, 1, kViewAtCaller, {c.city, 0xFFFF}, 0);
    // The frame has to be cleared between the entry and the copy: the entry notes it, and the
    // layout reads the grid through it when the picture is finished.
    if (c.no_frame) view().view_frame = 0;
    finish_picture(0);
    EXPECT_EQ(view().view_composed, 0) << c.what;
    EXPECT_EQ(dos_seq_running(player()), 0) << c.what;
    EXPECT_EQ(dos_replica_active(e(), 88), 0) << c.what;
    leave(10);
    EXPECT_EQ(step_names(), (std::vector<std::string>{"cityview", "cityview_end"})) << c.what;
    EXPECT_EQ(city_steps().back().mark, "O19:0FEE") << c.what;
  }
}

// A second entry arrives with no exit for the first. The old view must be abandoned and reported
// as ended before the new one reports itself, or the two views' reports and state would mix.
TEST_F(DosCityViewModuleTest, ASecondViewEndsTheFirstBeforeItBegins) {
  world->city(3, 30, 20, 1, 4);
  put_grid(open_grid());
  show(3, -1, 0);
  finish_picture(0);
  city_steps().clear();
  call(kHookShowCityView, 1, kViewAtCaller, {3, 0xFFFF}, 50);
  ASSERT_GE(city_steps().size(), 3u);
  EXPECT_EQ(names_from(0)[0], "abandon");
  EXPECT_EQ(names_from(0)[1], "cityview_end");
  EXPECT_EQ(names_from(0)[2], "cityview");
  // No dialog was created for the second view; the copy hook alone is enough to start its
  // sequence.
  finish_picture(60);
  EXPECT_EQ(player()->step_number, 6) << "the second sequence ran from step 0 to its hold";
}

// Follows a founding through to its city view. Destroying the founding window starts a fade to
// black, the sequence then holds until the view's picture is finished, and the same sequence goes
// on to draw the view and fade it in.
TEST_F(DosCityViewModuleTest, TheFoundingEndFadesToBlackThenTheViewFadesToHillPal) {
  world->city(3, 30, 20, 1, 4);
  put_grid(open_grid());
  put_text("NEW CITY");
  found(3);
  call(kHookGR_DialogOpen, 2, kViewAtFoundDialog, {}, 0);
  // The title arrives as a far pointer, offset first and then selector. The view keeps the text
  // itself in found_text.
  call(kHookDrawCenteredShadowedScreenText, 1, kViewAtFoundTitle, {kViewText, kVmDataSelector, 4}, 0);
  EXPECT_STREQ(view().found_text, "NEW CITY");
  call(kHookCopyPortToWindow, 1, kViewAtFoundShow, {}, 0);
  EXPECT_EQ(view().found_drawn, 1);
  EXPECT_EQ(dos_cityview_busy(e()), 1) << "the founding picture hides the pointer";
  EXPECT_EQ(dos_replica_active(e(), 109), 1);
  city_steps().clear();
  window(kWinEvDestroyed, 0x600, 0, 100);
  EXPECT_EQ(names_from(0), (std::vector<std::string>{"start", "found_fade", "fade"}));
  EXPECT_EQ(find_step("found_fade")->value, 10);
  advance(frame_time(61));
  EXPECT_EQ(names_from(0).back(), "hold") << "the fade is over; the view is not ready";
  // Colour 70 serves as the probe: it is black after the fade, still black just after the view is
  // drawn, and takes the picture's colour only once the second fade has run.
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(dos_front_screen(e())->palette.rgb[3 * 70 + i], 0);
  city_steps().clear();
  show(3, -3, frame_time(70));
  finish_picture(frame_time(70));
  EXPECT_EQ(view().found_view, 1);
  EXPECT_EQ(names_from(1), (std::vector<std::string>{"cityview_draw", "cityview_fade_in", "fade"}));
  EXPECT_EQ(find_step("cityview_fade_in")->value, 15);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(dos_front_screen(e())->palette.rgb[3 * 70 + i], 0) << "not HILL's range";
  advance(frame_time(70 + 100));
  const DosPicture* pal = picture(127);
  ASSERT_NE(pal, nullptr);
  // A picture's palette starts at its own palette_first, so colour 70 sits at entry 70 -
  // palette_first there, three bytes to an entry, while the screen's palette counts from 0.
  EXPECT_EQ(dos_front_screen(e())->palette.rgb[3 * 70], pal->palette[3 * (70 - pal->palette_first)]);
  EXPECT_EQ(names_from(0).back(), "hold");
  leave(frame_time(175));
  // Drops the view's own end, leaving the founding's report alone in the list. Since a view took
  // over, the founding's exit must touch nothing more; the next test shows the other mark,
  // O22:113E.
  city_steps().clear();
  call(kHookShowCityFoundedAnimation, 2, kViewAtCaller, {}, frame_time(180));
  EXPECT_EQ(step_names(), (std::vector<std::string>{"found_end"}));
  EXPECT_EQ(city_steps()[0].mark, "O22:1143") << "a view began: only the report";
}

// No view follows, so the founding's own exit has to clean up: it blacks the palette, gives back
// replica 109 and frees the pointer. The pointer is hidden from the first copy of the picture, not
// from the entry.
TEST_F(DosCityViewModuleTest, AFoundingEndWithoutAViewBlacksThePaletteAndCloses) {
  put_text("X");
  call(kHookShowCityFoundedAnimation, 1, kViewAtCaller, {3}, 0);
  EXPECT_EQ(dos_cityview_busy(e()), 0);
  call(kHookCopyPortToWindow, 1, kViewAtFoundShow, {}, 0);
  for (int32_t step = 0; step < 3; ++step) {
    call(kHookCopyPortToWindow, 1, kViewAtSettlers, {}, 0);
  }
  EXPECT_EQ(view().found_steps, 3);
  city_steps().clear();
  call(kHookShowCityFoundedAnimation, 2, kViewAtCaller, {}, 10);
  ASSERT_EQ(step_names(), (std::vector<std::string>{"found_end"}));
  EXPECT_EQ(city_steps()[0].mark, "O22:113E");
  EXPECT_EQ(city_steps()[0].value, 2);
  // Steps of 97 bytes give eight samples, 0 to 679, and since 97 is one more than a multiple of 3
  // they touch red, green and blue in turn.
  for (int32_t i = 0; i < 768; i += 97) EXPECT_EQ(dos_front_screen(e())->palette.rgb[i], 0);
  EXPECT_EQ(dos_replica_active(e(), 109), 0);
  EXPECT_EQ(dos_cityview_busy(e()), 0);
}

// The founding's picture gets its own 16-step fade in, marked with the founding's overlay, and the
// sequence finishes with "end" rather than a hold.
TEST_F(DosCityViewModuleTest, ThePc98FoundingPictureFadesInAtOvl22) {
  load_pc98();
  restart(2);
  call(kHookShowCityFoundedAnimation, 1, kViewAtCaller, {3}, 0);
  call(kHookCopyPortToWindow, 1, kViewAtFoundShow, {}, 0);
  EXPECT_EQ(view().seq_mode, 3);
  for (uint32_t f = 1; f <= 20; ++f) advance(frame_time(f));
  ASSERT_NE(find_step("cityview_fade_in", 15), nullptr);
  EXPECT_EQ(find_step("cityview_fade_in", 15)->mark, "OVL22:0FB6");
  EXPECT_EQ(names_from(0).back(), "end");
}

TEST_F(DosCityViewModuleTest, ThePc98ViewAfterAFoundingFadesOutFirst) {
  load_pc98();
  restart(2);
  world->city(3, 30, 20, 1, 4);
  put_grid(open_grid());
  found(3);
  call(kHookCopyPortToWindow, 1, kViewAtFoundShow, {}, 0);
  for (uint32_t f = 1; f <= 20; ++f) advance(frame_time(f));
  city_steps().clear();
  // Unlike the first edition's founding, closing the window starts no fade to black here. The
  // sequence holds at once with the picture still visible, and the fade out waits for the view.
  window(kWinEvDestroyed, 0x600, 0, frame_time(21));
  EXPECT_EQ(names_from(0), (std::vector<std::string>{"start", "hold"})) << "the picture stays until the view";
  show(3, -3, frame_time(22));
  finish_picture(frame_time(22));
  // Two fades of 16 one-frame steps starting at frame 22 are over by about frame 54, so running to
  // 60 reaches the hold.
  for (uint32_t f = 23; f <= 60; ++f) advance(frame_time(f));
  ASSERT_NE(find_step("cityview_fade_out", 15), nullptr) << "not over the city screen, but after a founding";
  EXPECT_NE(find_step("cityview_fade_in", 15), nullptr);
  EXPECT_EQ(names_from(0).back(), "hold");
}

// The same view is entered three times: with nothing below, above an active city screen, and above
// one whose replica was switched off. The flag decides how the exit restores colours: by copying
// the back screen's palette, or by asking for a return fade.
TEST_F(DosCityViewModuleTest, OverCityScreenOnlyWithTheCityReplicaNearestBelow) {
  world->city(3, 30, 20, 1, 4);
  world->human(1);
  put_grid(open_grid());
  show(3, -1, 0);
  EXPECT_EQ(view().over_city_screen, 0) << "nothing below";
  leave(1);
  open_visit(3);
  show(3, -1, 2);
  EXPECT_EQ(view().over_city_screen, 1);
  finish_picture(3);
  dos_palette_fill(e(), &dos_back_screen(e())->palette, 9, 19, 29);
  leave(4);
  EXPECT_EQ(dos_return_fade_kind(e()), -1) << "the back screen's palette came back instead";
  EXPECT_EQ(std::memcmp(dos_front_screen(e())->palette.rgb, dos_back_screen(e())->palette.rgb, 768), 0);
  dos_set_replica_active(e(), 97, 0);
  show(3, -1, 5);
  EXPECT_EQ(view().over_city_screen, 0) << "the city screen's replica is not active";
}

// ---- the claims
TEST_F(DosCityViewModuleTest, TheWindowIsClaimedOnlyAfterTemplate148WhileExpected) {
  // The entry to ShowCityView is enough to make the view expect its window. A dialog from template
  // 147 is passed over without ending that wait, the next one from 148 is taken, and the return of
  // GR_DialogOpen closes the wait.
  call(kHookShowCityView, 1, kViewAtCaller, {3, 0xFFFF}, 0);
  EXPECT_EQ(dos_bitmap_get(e(), kDosBitmapKindWindow, 0x500, 0, 1) == nullptr ||
                !dos_is_cityview_bitmap(e(), dos_bitmap_find(e(), kDosBitmapKindWindow, 0x500, 0)),
            true);
  window(kWinEvDialogCreated, 0x510, 147);
  EXPECT_EQ(view().window, 0);
  window(kWinEvDialogCreated, 0x510, 148);
  EXPECT_EQ(view().window, 0x510);
  DosBitmapEntry* w = dos_bitmap_get(e(), kDosBitmapKindWindow, 0x510, 0, 1);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(dos_is_cityview_bitmap(e(), w), 1);
  EXPECT_EQ(dos_bitmap_units(w), 1);
  call(kHookGR_DialogOpen, 2, kViewAtDialog, {});
  window(kWinEvDialogCreated, 0x520, 148);
  EXPECT_EQ(view().window, 0x510) << "no longer expected";
  EXPECT_EQ(dos_is_cityview_bitmap(e(), nullptr), 0);
}

TEST_F(DosCityViewModuleTest, PortsAndBitmapsFillTheirListsToTheirLimits) {
  call(kHookShowCityView, 1, kViewAtCaller, {3, 0xFFFF}, 0);
  // Each round offers two bitmaps, the one named in the port's record (0x700 + k) and the one
  // created while the port opens (0x800 + k). Eight rounds thus fill the 16 places, and the ninth
  // finds both lists full.
  for (uint16_t k = 0; k < 9; ++k) {
    const uint32_t port = port_record(static_cast<uint16_t>(0xF000 + 0x40 * k), static_cast<uint16_t>(0x700 + k));
    call(kHookGR_PortOpen, 1, 0x11B00200, {lo(port), hi(port)});
    bitmap_created(static_cast<uint16_t>(0x800 + k));
    call(kHookGR_PortOpen, 2, 0x11B00200, {});
  }
  EXPECT_EQ(view().port_count, 8) << "the ninth port is dropped";
  EXPECT_EQ(view().claimed_count, 16) << "the seventeenth bitmap is dropped";
  EXPECT_EQ(view().watched_port, 0u);
  bitmap_created(0);
  EXPECT_EQ(view().claimed_count, 16);
  // Calls from 11B8 are the founding code's, from 11A8 nobody's.
  const uint32_t other = port_record(0xF400, 0x900);
  call(kHookGR_PortOpen, 1, 0x11A80200, {lo(other), hi(other)});
  EXPECT_EQ(view().watched_port, 0u);
  // A port opened by the founding code is watched although the port list is already full; watching
  // does not depend on a free place. The return address's segment decides whose call it is.
  call(kHookGR_PortOpen, 1, 0x11B80200, {lo(other), hi(other)});
  EXPECT_EQ(view().watched_port, static_cast<uint32_t>(other));
  // A claimed bitmap, and a blit between it and another on either side, are absorbed.
  DosBitmapEntry* mine = dos_bitmap_get(e(), kDosBitmapKindBitmap, 0x800, 0, 1);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(dos_is_cityview_bitmap(e(), mine), 1);
  EXPECT_EQ(dos_bitmap_units(mine), 2);
  EXPECT_EQ(dos_bitmap_get(e(), kDosBitmapKindBitmap, 0x700, 0, 1) != nullptr, true);
  EXPECT_EQ(dos_is_cityview_bitmap(e(), dos_bitmap_find(e(), kDosBitmapKindBitmap, 0x700, 0)), 1)
      << "its port's word 26";
  DosBitmapEntry other_entry{};
  DosBitmapEntry* plain = &other_entry;
  EXPECT_EQ(dos_is_cityview_bitmap(e(), plain), 0);
  const DosBitmapProvider* provider = dos_bitmap_provider(e(), mine);
  ASSERT_NE(provider, nullptr);
  // A result of 1 means the provider has dealt with the blit, and one claimed side is enough,
  // whether source or target. With neither side claimed it answers 0.
  EXPECT_EQ(provider->desc.blit(plain, mine, nullptr, provider->data), 1);
  EXPECT_EQ(provider->desc.blit(mine, plain, nullptr, provider->data), 1);
  EXPECT_EQ(provider->desc.blit(plain, plain, nullptr, provider->data), 0);
  EXPECT_EQ(provider->desc.draw(mine, nullptr, provider->data), 1);
  leave(10);
  EXPECT_EQ(view().claimed_count, 0) << "nothing up: the lists are emptied";
  EXPECT_EQ(view().port_count, 0);
}

// The animation runs once without a backdrop and once over a composed mode -2 view. Both report a
// start and an end, but only the second asks for a return fade.
TEST_F(DosCityViewModuleTest, TheAnimationsBusyAndTheirOwnCalls) {
  world->city(3, 30, 20, 1, 4);
  put_grid(open_grid());
  call(kHookPlayCityCaptureAnimation, 1, kViewAtCaller, {}, 0);
  call(kHookPlayCityCaptureAnimation, 2, kViewAtCaller, {}, 1);
  EXPECT_EQ(step_names(), (std::vector<std::string>{"anim", "anim_end"})) << "without a composed view";
  EXPECT_EQ(dos_return_fade_kind(e()), -1) << "no fade asked";
  show(3, -2, 10);
  finish_picture(10);
  leave(11);
  city_steps().clear();
  call(kHookPlayCityCaptureAnimation, 1, kViewAtCaller, {}, 20);
  EXPECT_EQ(dos_cityview_busy(e()), 1);
  EXPECT_EQ(dos_replica_active(e(), 111), 1);
  // A picture read counts as the animation's sheet if it comes from the city view's code and its
  // number is a figures sheet. The two misses come first, while anim_sheet is still 0, so a wrong
  // acceptance would show.
  call(kHookGR_PicRead, 1, 0x11A00100, {3344, 0, 0, 0}, 21);
  EXPECT_EQ(view().anim_sheet, 0) << "not the city-view code";
  call(kHookGR_PicRead, 1, 0x11B00100, {3339, 0, 0, 0}, 21);
  EXPECT_EQ(view().anim_sheet, 0) << "not a figures sheet";
  call(kHookGR_PicRead, 1, 0x11B00100, {3344, 0, 0, 0}, 21);
  call(kHookGR_PicRead, 1, 0x11B00100, {3340, 0, 0, 0}, 21);
  EXPECT_EQ(view().anim_sheet, 3344) << "the first accepted";
  call(kHookCopyPortToWindow, 1, kViewAtCapture, {}, 22);
  call(kHookCopyPortToWindow, 1, kViewAtCapture, {}, 23);
  EXPECT_EQ(view().anim_frame, 2);
  call(kHookPlayCityCaptureAnimation, 2, kViewAtCaller, {}, 30);
  EXPECT_EQ(step_names(), (std::vector<std::string>{"anim", "anim_end"}));
  EXPECT_EQ(city_steps()[0].mark, "O19:167B");
  EXPECT_EQ(city_steps()[1].value, 2);
  EXPECT_EQ(dos_return_fade_kind(e()), 1) << "the end asks fade 1";
  EXPECT_EQ(dos_cityview_busy(e()), 0);
  EXPECT_EQ(dos_replica_active(e(), 111), 0);
  EXPECT_EQ(dos_cityview_showing(e()), 1) << "the view's window still stands";
}

// The view's picture is finished at frame 10, in the middle of the founding's fade to black. The
// fade must not be cut short, so the readiness is remembered and the draw follows directly once
// the fade is over.
TEST_F(DosCityViewModuleTest, TheViewReadyDuringTheBlackFadeGoesOnWhenTheFadeEnds) {
  world->city(3, 30, 20, 1, 4);
  put_grid(open_grid());
  found(3);
  call(kHookCopyPortToWindow, 1, kViewAtFoundShow, {}, 0);
  window(kWinEvDestroyed, 0x600, 0, 0);
  show(3, -3, frame_time(10));
  finish_picture(frame_time(10));
  EXPECT_EQ(find_step("cityview_draw"), nullptr) << "the key is ignored by the fade";
  city_steps().clear();
  advance(frame_time(62));
  EXPECT_EQ(names_from(0).front(), "cityview_draw") << "step 1 finds the view ready: no hold";
}

// The founding picture was never copied to its window, so there is nothing to fade away. The mode
// -3 view that follows gets sequence mode 1.
TEST_F(DosCityViewModuleTest, AFoundingWindowClosedBeforeItsPictureLeavesAnOrdinaryView) {
  world->city(3, 30, 20, 1, 4);
  put_grid(open_grid());
  found(3);
  window(kWinEvDestroyed, 0x600, 0, 0);
  EXPECT_EQ(dos_seq_running(player()), 0) << "no founding end sequence";
  show(3, -3, 10);
  finish_picture(10);
  EXPECT_EQ(view().seq_mode, 1);
}

// A handle can be used again, so the creation of a window with the view's handle proves that the
// old window is gone. The view ends at once, yet replica 88 stays taken until ShowCityView
// returns.
TEST_F(DosCityViewModuleTest, AWindowCreatedWithTheViewsHandleEndsItLikeItsDestruction) {
  world->city(3, 30, 20, 1, 4);
  put_grid(open_grid());
  show(3, -1, 0);
  finish_picture(0);
  city_steps().clear();
  window(kWinEvCreated, 0x500, 0, 10);
  EXPECT_EQ(step_names(), (std::vector<std::string>{"abandon", "cityview_end"}));
  EXPECT_EQ(city_steps()[1].mark, "O19:0FCF");
  EXPECT_EQ(dos_cityview_current(e()), 0);
  EXPECT_EQ(dos_replica_active(e(), 25), 0);
  EXPECT_EQ(dos_replica_active(e(), 88), 1) << "given back only once ShowCityView returned";
  leave(12);
  EXPECT_EQ(dos_replica_active(e(), 88), 0);
  window(kWinEvCreated, 0x500, 0, 13);
  // Two steps in total also shows that leave(12) reported no second end.
  EXPECT_EQ(city_steps().size(), 2u) << "the window is forgotten";
}

// 0xFFFE is -2 as a 16-bit argument. No window was ever created, so no destruction could end this
// backdrop later; the exit has to end it itself, or it would stay up for good.
TEST_F(DosCityViewModuleTest, AModeMinus2ViewWithoutItsWindowEndsAtTheExit) {
  world->city(3, 30, 20, 1, 4);
  put_grid(open_grid());
  call(kHookShowCityView, 1, kViewAtCaller, {3, 0xFFFE}, 0);
  finish_picture(0);
  city_steps().clear();
  leave(10);
  EXPECT_EQ(step_names(), (std::vector<std::string>{"cityview_end"}));
  EXPECT_EQ(city_steps()[0].mark, "O19:0FEE");
  EXPECT_EQ(dos_cityview_showing(e()), 0);
}

}  // namespace
