// The city screen's visits over scripted probe events: opening, nesting and ending, the city
// window and its two ports, the tile bitmaps, the provider "city", the watch over the screen
// stack with its replica flags, the blinks, and the default data sources.
#include <gtest/gtest.h>

#include <cstring>

#include "dos/city/dos_city.h"
#include "dos/city/dos_city_screen.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/draw/dos_fade.h"
#include "dos/draw/dos_primitives.h"
#include "formats/dos/dosfmt_data.h"
#include "machine/vm_regs.h"
#include "present/probe_tables.h"
#include "tests/dos/dos_city_fixture.h"

namespace {

using DosCityVisitsTest = DosCityTest;

// The call helper takes the hook, 1 for an entry or 2 for an exit, the call place, the argument
// words and the time. The second argument word decides whether a visit opens: {4, 0} leaves it
// closed, {4, 1} opens it for city 4.
TEST_F(DosCityVisitsTest, ProcessCityOpensNestsAndEndsAVisitWithItsFadeKind) {
  call(kHookProcessCity, 1, 0x10000010, {4, 0}, 10);
  EXPECT_FALSE(visit().active) << "word 0 at position 1 opens nothing";
  EXPECT_TRUE(city_steps().empty());
  // This exit has no open visit to end and must not be reported. The step list holding exactly one
  // entry after the next opening proves it.
  call(kHookProcessCity, 2, 0x10000010, {}, 11);

  call(kHookProcessCity, 1, 0x10000010, {4, 1}, 20);
  ASSERT_TRUE(visit().active);
  EXPECT_EQ(visit().city, 4);
  // The index counts from the bottom of the screen stack, so the entry just pushed is count - 1.
  // The watch later uses it to recognise the visit's own entry.
  EXPECT_EQ(visit().stack_index, dos_screen_stack_count(e()) - 1) << "the ProcessCity entry is on top";
  ASSERT_EQ(city_steps().size(), 1u);
  EXPECT_EQ(city_steps()[0].name, "city");
  EXPECT_EQ(city_steps()[0].mark, "R:0D12:0045");
  EXPECT_EQ(city_steps()[0].kind, 1);
  EXPECT_EQ(city_steps()[0].time, 20u);
  EXPECT_EQ(city_steps()[0].value, 4);

  // The nested entry names city 9, yet the visit stays with city 4. The first exit then takes
  // nesting from 1 to 0 and reports nothing; the second one ends the visit at time 40.
  call(kHookProcessCity, 1, 0x10000010, {9, 1}, 30);
  EXPECT_EQ(visit().nesting, 1) << "inside a visit an entry only nests";
  EXPECT_EQ(visit().city, 4);
  call(kHookProcessCity, 2, 0x10000010, {}, 31);
  EXPECT_TRUE(visit().active);
  EXPECT_EQ(visit().nesting, 0);
  call(kHookProcessCity, 2, 0x10000010, {}, 40);
  EXPECT_FALSE(visit().active);
  EXPECT_EQ(visit().stack_index, -1);
  ASSERT_EQ(city_steps().size(), 2u);
  EXPECT_EQ(city_steps()[1].name, "city_end");
  EXPECT_EQ(city_steps()[1].mark, "R:0D12:5CC2");
  EXPECT_EQ(city_steps()[1].time, 40u);
  // The fade kind is read after the visit has ended, so it must outlive the visit's own fields
  // being put back.
  EXPECT_EQ(dos_return_fade_kind(e()), 0) << "no fade wish";

  // Each pass opens a fresh visit, and the wished-for routine is entered and left before the visit
  // ends. The wish therefore has to be remembered past the exit of the routine that made it.
  for (uint16_t wish : {kHookShowCityView, kHookPromptCityName}) {
    call(kHookProcessCity, 1, 0x10000010, {4, 1}, 50);
    call(wish, 1, 0x10000020, {}, 51);
    call(wish, 2, 0x10000020, {}, 52);
    call(kHookProcessCity, 2, 0x10000010, {}, 53);
    EXPECT_EQ(dos_return_fade_kind(e()), 1) << "hook " << wish;
  }
}

TEST_F(DosCityVisitsTest, TheWindowIsTheFirstTemplate148DialogWhileArmed) {
  call(kHookProcessCity, 1, 0x10000010, {2, 1});
  // The window helper takes the event, the handle, the dialog template and, where given, the time.
  // These two events fail one condition each: 0x200 has the wrong template, and the right template
  // comes with handle 0.
  window(kWinEvDialogCreated, 0x200, 147);
  window(kWinEvDialogCreated, 0, 148);
  EXPECT_EQ(visit().window, 0) << "another template, or no handle";
  window(kWinEvDialogCreated, 0x210, 148);
  window(kWinEvDialogCreated, 0x220, 148);
  EXPECT_EQ(visit().window, 0x210) << "the first is kept";
  call(kHookProcessCity, 2, 0x10000010, {});

  // A second visit starts armed again, without the window 0x210 of the first.
  call(kHookProcessCity, 1, 0x10000010, {2, 1});
  // The same hook passes here from another call place, so the hook alone must not disarm. The call
  // place has to match as well.
  call(kHookGR_DialogOpen, 1, 0x10300100, {});
  call(kHookGR_DialogOpen, 2, 0x10300100, {});
  EXPECT_TRUE(visit().window_armed) << "only the exit from 1030:00F8 disarms";
  call(kHookGR_DialogOpen, 1, kCityAtDialog, {});
  call(kHookGR_DialogOpen, 2, kCityAtDialog, {});
  EXPECT_FALSE(visit().window_armed);
  // Handle and template would both be accepted, so only the missing arming can keep the window at
  // 0.
  window(kWinEvDialogCreated, 0x230, 148);
  EXPECT_EQ(visit().window, 0) << "after GR_DialogOpen left, a dialog is not taken";
}

TEST_F(DosCityVisitsTest, ThePortsTakeTheCreatedBitmapThenTheRecordsWord26) {
  call(kHookProcessCity, 1, 0x10000010, {2, 1});
  // The second argument becomes word 26 of the port record, and the far address returned is passed
  // to GR_PortOpen as a low and a high word. The first record names bitmap 0x51, the second none.
  const uint32_t p1 = port_record(kCityPort1, 0x51);
  const uint32_t p2 = port_record(kCityPort2, 0);
  call(kHookGR_PortOpen, 1, kCityAtPort1, {lo(p1), hi(p1)});
  EXPECT_EQ(visit().port_pending, 1);
  // Between entry and exit the created bitmap is credited to the pending port. The value is
  // provisional: 0x41 stands until the exit reads the record.
  bitmap_created(0x41);
  EXPECT_EQ(visit().port_bitmap_1, 0x41) << "created while the call runs";
  call(kHookGR_PortOpen, 2, kCityAtPort1, {});
  EXPECT_EQ(visit().port_bitmap_1, 0x51) << "the record's word 26 wins on the exit";
  EXPECT_EQ(visit().port_pending, 0);
  // The second port takes the other path: its record holds 0, so the exit has nothing better than
  // the 0x42 seen during the call and must not overwrite it with 0.
  call(kHookGR_PortOpen, 1, kCityAtPort2, {lo(p2), hi(p2)});
  bitmap_created(0x42);
  call(kHookGR_PortOpen, 2, kCityAtPort2, {});
  EXPECT_EQ(visit().port_bitmap_2, 0x42) << "a zero word 26 keeps the created bitmap";
  // The record is that of port 1, so only the call place differs. A port is recognised by where it
  // is opened from, not by the record passed.
  call(kHookGR_PortOpen, 1, 0x10300200, {lo(p1), hi(p1)});
  EXPECT_EQ(visit().port_pending, 0) << "another call place is ignored";

  // The claims: the ports with the port marker, nothing of another bitmap or variant.
  DosBitmapEntry* port = dos_bitmap_get(e(), kDosBitmapKindBitmap, 0x51, 0, 1);
  ASSERT_NE(port, nullptr);
  // The data pointer is compared by address: the marker inside the engine's city state is what
  // tells a port bitmap from other bitmaps.
  EXPECT_EQ(dos_bitmap_data(e(), port), &e()->city.port_marker);
  EXPECT_EQ(dos_is_city_bitmap(e(), port), 1);
  EXPECT_EQ(dos_bitmap_units(port), 1);
  EXPECT_EQ(dos_bitmap_find(e(), kDosBitmapKindBitmap, 0x77, 0), nullptr);
  DosBitmapEntry* other = dos_bitmap_get(e(), kDosBitmapKindBitmap, 0x77, 0, 1);
  // Both outcomes are accepted for the foreign bitmap: no entry, or an entry that does not count
  // as the city's.
  EXPECT_TRUE(other == nullptr || dos_is_city_bitmap(e(), other) == 0);
}

TEST_F(DosCityVisitsTest, TileBitmapsOnlyDuringDrawTileOntoACityPortWhileShowing) {
  world->city(2, 30, 20, 0, 3);
  world->human(0);
  // Tiles are taken only while the visit is showing, so the city, the human player and the open
  // visit have to be in place before the first DrawTile.
  open_visit(2);
  ASSERT_TRUE(visit().showing);
  const uint32_t p1 = port_record(kCityPort1, 0x51);
  call(kHookGR_PortOpen, 1, kCityAtPort1, {lo(p1), hi(p1)});
  call(kHookGR_PortOpen, 2, kCityAtPort1, {});
  // This record is valid but is neither of the two city ports. DrawTile gets the port's far
  // address in its second and third words, and that address must lead to a known port.
  const uint32_t other = port_record(kCityPortTile, 0x99);
  call(kHookDrawTile, 1, 0x11A80100, {0, lo(other), hi(other)});
  EXPECT_FALSE(visit().tile_pending) << "a tile onto another port";
  call(kHookDrawTile, 1, 0x11A80100, {0, lo(p1), hi(p1)});
  EXPECT_TRUE(visit().tile_pending);
  // Five handles arrive for a list of four: 0x61 to 0x64 fill indices 0 to 3, and 0x65 has to be
  // dropped without writing past the end.
  for (uint16_t h = 0x61; h <= 0x65; ++h) bitmap_created(h);
  EXPECT_EQ(visit().tile_bitmap_count, 4) << "the fifth is dropped";
  EXPECT_EQ(visit().tile_bitmaps[3], 0x64);
  DosBitmapClaim claim{};
  void* data = nullptr;
  // The claim routine is called through the provider's own record to see its raw answer: 1 takes
  // the bitmap, 0 leaves it to others, and -1 is the answer for a remembered tile bitmap.
  const DosBitmapProvider* p = &e()->bitmaps.providers[dos_bitmaps_provider_slot(e(), "city", 0)];
  EXPECT_EQ(p->desc.claim(kDosBitmapKindBitmap, 0x62, 64, 64, 0, &claim, &data, p->data), -1);
  EXPECT_EQ(p->desc.claim(kDosBitmapKindBitmap, 0x65, 64, 64, 0, &claim, &data, p->data), 0);
  call(kHookCompositeTileToBuffer, 1, 0x11A80200, {});
  EXPECT_TRUE(visit().tile_pending) << "CompositeTileToBuffer keeps the tile";
  // The next hook number stands for a different routine. Its entry closes the tile and empties the
  // list, so 0x62, refused with -1 a moment ago, is now simply unknown and answers 0.
  call(kHookCompositeTileToBuffer + 1, 1, 0x11A80300, {});
  EXPECT_FALSE(visit().tile_pending);
  EXPECT_EQ(visit().tile_bitmap_count, 0);
  EXPECT_EQ(p->desc.claim(kDosBitmapKindBitmap, 0x62, 64, 64, 0, &claim, &data, p->data), 0);
  EXPECT_EQ(p->desc.claim(kDosBitmapKindWindow, 0x300, 160, 32, 0, &claim, &data, p->data), 1);
  EXPECT_EQ(data, &e()->city.window_marker);
  // The claim reports its size in the DOS screen's units, so the 160 x 32 passed in goes through
  // dos_size_to_dos first.
  EXPECT_EQ(claim.width, dos_size_to_dos(160));
  EXPECT_EQ(claim.height, dos_size_to_dos(32));
  EXPECT_EQ(p->desc.claim(kDosBitmapKindWindow, 0x300, 160, 32, 1, &claim, &data, p->data), 0) << "variant 1";
  EXPECT_EQ(p->desc.draw(nullptr, nullptr, p->data), 1);
}

TEST_F(DosCityVisitsTest, LosingTheWindowEndsNestedVisitsAndAResetReportsNothing) {
  world->city(2, 30, 20, 0, 3);
  world->human(0);
  open_visit(2, 0x300);
  // Two further entries bring the nesting to 2. Ending by exits would take three of them, whereas
  // the loss of the window must end the visit at once, at the event's own time 77.
  call(kHookProcessCity, 1, 0x10000010, {2, 1});
  call(kHookProcessCity, 1, 0x10000010, {2, 1});
  EXPECT_EQ(visit().nesting, 2);
  EXPECT_EQ(dos_replica_active(e(), 97), 1);
  window(kWinEvDestroyed, 0x300, 0, 77);
  EXPECT_FALSE(visit().active);
  EXPECT_EQ(city_steps().back().name, "city_end");
  EXPECT_EQ(city_steps().back().time, 77u);
  // Both flags were 0 before the visit, so putting back the saved values clears them here. The
  // test of the shown flags covers a saved value of 1.
  EXPECT_EQ(dos_replica_active(e(), 97), 0) << "the saved flag back";
  EXPECT_EQ(dos_replica_active(e(), 25), 0);

  open_visit(2, 0x300);
  // The opening has already recorded its step. Clearing the list leaves just what the reset itself
  // would report.
  city_steps().clear();
  dos_engine_reset(e());
  EXPECT_FALSE(visit().active);
  EXPECT_TRUE(city_steps().empty()) << "a reset ends the visit without a report";
  EXPECT_GE(dos_bitmaps_provider_slot(e(), "city", 0), 0) << "registered again";
}

// Stacks of entries by screen id, bound windows and the visit's index: shown or hidden.
TEST_F(DosCityVisitsTest, TheWatchWalksTheStackFromTheTop) {
  struct Entry {
    uint16_t id, window;
  };
  // The stack, the visit's own index k (-1 when unknown) and the city window w (0 when unknown)
  // are the inputs of the walk; shown is its expected answer.
  struct Case {
    std::vector<Entry> stack;  // bottom first
    int16_t k;
    uint16_t w;
    bool shown;
  };
  // The walk starts at the top and stops at the first entry that decides. With {67, 97} and k 1
  // the visit's own entry is reached first, so screen 67 beneath it cannot hide the city. With
  // {97, 67} and k 0 screen 67 comes first and hides it.
  const Case cases[] = {
      {{{97, 0}}, 0, 0x300, true},
      {{{97, 0}, {25, 0x300}}, 0, 0x300, true},
      {{{97, 0}, {12, 0}}, 0, 0x300, true},                // a kind-2 entry changes nothing
      {{{97, 0}, {67, 0}}, 0, 0x300, false},               // a screen above hides
      {{{97, 0}, {10, 0x301}}, 0, 0x300, false},           // a foreign window above hides
      {{{97, 0}, {25, 0x300}, {67, 0x300}}, 0, 0x300, true},  // entries bound to the window
      {{{97, 0}}, -1, 0x300, false},                       // K -1: screen 97 is any other entry
      {{{97, 0x300}}, -1, 0x300, true},
      {{{67, 0}, {97, 0}}, 1, 0, true},
      {{{97, 0}, {97, 0}}, 0, 0, true},                    // a later 97 above K goes on below
      {{{97, 0}, {25, 0x300}}, 0, 0, false},               // no window known: the entry hides
      {{{97, 0}, {67, 0}}, 0, 0, false},                   // nor does an unbound one stand for it
  };
  for (size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    // Each case starts from a blank visit and an empty stack, so no answer or entry of the case
    // before can carry over.
    visit() = DosCityVisit{};
    visit().active = 1;
    visit().stack_index = c.k;
    visit().window = c.w;
    e()->screens.count = 0;
    for (const Entry& en : c.stack) {
      DosScreenEntry& s = e()->screens.entries[e()->screens.count++];
      s = DosScreenEntry{};
      // Screen ids count from 1 and the definition table from 0, hence id 97 is read at index 96.
      s.definition = &kDosScreenDefTable[en.id - 1];
      s.window = en.window;
    }
    dos_city_watch(e(), 5);
    EXPECT_EQ(visit().showing, c.shown ? 1 : 0) << "case " << n;
  }
  e()->screens.count = 0;
  // The answer is preset to 1 because a blank visit holds 0, which would look the same as a watch
  // that wrongly cleared it.
  visit().showing = 1;
  dos_city_watch(e(), 6);
  EXPECT_EQ(visit().showing, 1) << "an empty stack keeps the answer";
}

TEST_F(DosCityVisitsTest, ShownFlagsAndBlankingThenSavedFlagsBack) {
  for (int32_t index : {0, 2}) {
    start(index);
    // Flag 25 is raised before the visit and flag 97 left down. Two different saved values make
    // restoring distinguishable from clearing both.
    dos_set_replica_active(e(), 25, 1);
    DosPalette* back = &dos_back_screen(e())->palette;
    // The mask keeps each component within 0 to 63, the range of a six-bit palette, while the
    // factor 7 makes neighbouring bytes differ so that a partial copy shows.
    for (int32_t i = 0; i < 768; ++i) back->rgb[i] = static_cast<uint8_t>(i * 7 & 63);
    // The page is filled with colour 5 over its whole pitch, so each pixel found at 0 afterwards
    // was blanked by the opening of the visit.
    std::memset(page()->pixels, 5, static_cast<size_t>(page()->pitch) * page()->height);
    call(kHookProcessCity, 1, 0x10000010, {3, 1});
    EXPECT_EQ(visit().saved_flag_25, 1);
    EXPECT_EQ(visit().saved_flag_97, 0);
    ASSERT_TRUE(visit().showing) << index;
    EXPECT_EQ(dos_replica_active(e(), 97), 1);
    EXPECT_EQ(dos_draw_count(page(), 0, 0, page()->width, page()->height, 0), page()->width * page()->height)
        << "page 0 blanked whole: " << page()->width << " x " << page()->height;
    EXPECT_EQ(std::memcmp(dos_front_screen(e())->palette.rgb, back->rgb, 768), 0) << "the back palette";
    call(kHookGR_PortOpen + 50, 1, 0x10000020, {});  // any call; the stack gets a screen above on
    // Table index 66 is screen 67, pushed by hand with no window. It stands above the visit's
    // entry, so the next watch must hide the city and return the saved flags.
    e()->screens.entries[e()->screens.count++] = DosScreenEntry{&kDosScreenDefTable[66], 0, 0, 0, 0, -1};
    dos_city_watch(e(), 9);
    EXPECT_FALSE(visit().showing);
    EXPECT_EQ(dos_replica_active(e(), 97), 0);
    EXPECT_EQ(dos_replica_active(e(), 25), 1) << "restored, not cleared";
  }
}

TEST_F(DosCityVisitsTest, OnlyASrcCopyBlitIntoTheWindowRedraws) {
  world->city(2, 30, 20, 0, 3);
  world->human(0);
  open_visit(2, 0x300, 100);
  ASSERT_TRUE(visit().showing);
  const DosBitmapProvider* p = &e()->bitmaps.providers[dos_bitmaps_provider_slot(e(), "city", 0)];
  DosBitmapEntry* win = dos_bitmap_get(e(), kDosBitmapKindWindow, 0x300, 0, 1);
  ASSERT_NE(win, nullptr);
  DrawRecord r{};
  r.rop_or_colour = 0x660046;
  city_steps().clear();
  // The blit answers 1, handled, although it draws nothing. Both the step list and the drawn flag
  // must stay untouched.
  EXPECT_EQ(p->desc.blit(win, nullptr, &r, p->data), 1);
  EXPECT_TRUE(city_steps().empty()) << "another raster op is swallowed";
  EXPECT_FALSE(visit().drawn);
  r.rop_or_colour = 0xCC0020;
  // A blit carries no time of its own. An event for an unrelated window 0x555 moves the engine's
  // last event time to 345, which the draw step must then report.
  window(kWinEvShown, 0x555, 0, 345);
  EXPECT_EQ(p->desc.blit(win, nullptr, &r, p->data), 1);
  ASSERT_EQ(step_names(), std::vector<std::string>{"city_draw"});
  EXPECT_EQ(city_steps()[0].mark, "R:0D12:0483");
  EXPECT_EQ(city_steps()[0].time, 345u) << "the last event's time";
  EXPECT_TRUE(visit().drawn);
  // Hidden and shown again: drawn at once.
  e()->screens.entries[e()->screens.count++] = DosScreenEntry{&kDosScreenDefTable[66], 0, 0, 0, 0, -1};
  dos_city_watch(e(), 400);
  // Removing the entry makes the visit visible again. The watch has to draw by itself here, since
  // no new blit arrives to ask for it.
  e()->screens.count -= 1;
  city_steps().clear();
  dos_city_watch(e(), 500);
  EXPECT_EQ(step_names(), std::vector<std::string>{"city_draw"});
  EXPECT_EQ(dos_city_showing(e()), 1);
  EXPECT_EQ(dos_city_current(e()), 0x300);
}

// Blink phases at the three refresh periods: ten frames a phase, the button lit on even phases.
TEST_F(DosCityVisitsTest, TheButtonBlinksAtExactFrameBoundaries) {
  // These are timer ticks per frame, against 1193182 ticks a second: about 70.1, 60.0 and 56.4
  // frames a second.
  const uint32_t ticks[3] = {17024, 19886, 21147};
  world->city(2, 30, 20, 0, 3);
  world->human(0);
  for (int32_t index = 0; index < 3; ++index) {
    start(index);
    // The time of frame n counted from 0: the first microsecond at which n frames have passed.
    auto frame_time = [&](uint64_t n) { return (n * ticks[index] * 1000000u + 1193181u) / 1193182u; };
    // With 17024 ticks, ten frames last 170240 / 1193182 s, that is 142677.3 microseconds, rounded
    // up to 142678. Phase 0 therefore still holds at 142677 and phase 1 begins at 142678.
    EXPECT_EQ(dos_city_blink_phase(e(), 0, frame_time(10) - 1), 0u) << index;
    EXPECT_EQ(dos_city_blink_phase(e(), 0, frame_time(10)), 1u) << index;
    // A time before the start answers phase 0; an unsigned difference would otherwise wrap to a
    // huge elapsed time.
    EXPECT_EQ(dos_city_blink_phase(e(), 1000, 999), 0u) << "not later";
    // 2^40 microseconds times 1193182 is about 1.3e18 and fits in 64 bits; 2^50 times the same
    // would not. Past the limit the phase stands still.
    EXPECT_EQ(dos_city_blink_phase(e(), 0, uint64_t{1} << 50), dos_city_blink_phase(e(), 0, uint64_t{1} << 40))
        << "at most 2^40";

    open_visit(2);
    dos_city_draw(e(), 0);
    ASSERT_TRUE(visit().drawn);
    dos_city_bind_ports(e());
    // Colour 9 is laid under the button so that the unlit state is known. The sampled point (240,
    // 110) lies inside this rectangle of x 231 to 262 and y 106 to 113.
    dos_fill_rect(e(), &e()->city.city_port, 231, 106, 32, 8, 9);
    const uint64_t kSince = 5000;
    dos_city_arm_blink(e(), 1, 0, 0, kSince);
    EXPECT_EQ(visit().button_blink_since, kSince);
    // The point is given in 320 x 200 units and multiplied by the page's scale, so one check
    // serves all three screens.
    const int32_t s = dos_surface_scale(page());
    auto lit = [&] { return dos_draw_pixel(page(), 240 * s, 110 * s); };
    dos_city_frame(e(), kSince);
    EXPECT_EQ(lit(), 14) << "phase 0 is even: first lit";
    dos_city_frame(e(), kSince + frame_time(10) - 1);
    EXPECT_EQ(lit(), 14);
    dos_city_frame(e(), kSince + frame_time(10));
    EXPECT_EQ(lit(), 9) << "phase 1";
    dos_city_frame(e(), kSince + frame_time(20));
    EXPECT_EQ(lit(), 14) << "phase 2";
    dos_city_frame(e(), kSince + frame_time(40));
    EXPECT_EQ(lit(), 14) << "phase 4: the same parity changes nothing";
    EXPECT_EQ(visit().button_phase, 4);
    // Arming again at frame 41 keeps the old start, so the rhythm does not jump. The phase goes
    // back to -1, which makes the next frame count as a change.
    dos_city_arm_blink(e(), 1, 0, 0, kSince + frame_time(41));
    EXPECT_EQ(visit().button_blink_since, kSince) << "armed again: the start stays";
    EXPECT_EQ(visit().button_phase, -1);
    dos_city_arm_blink(e(), 1, 3, 0, kSince + frame_time(42));
    EXPECT_FALSE(visit().button_blink_armed) << "never in a foreign city";
    // Frame 60 is phase 6, an even one, and would light the button if the blink were still armed.
    // Repainting with 9 makes that visible.
    dos_fill_rect(e(), &e()->city.city_port, 231, 106, 32, 8, 9);
    dos_city_frame(e(), kSince + frame_time(60));
    EXPECT_EQ(lit(), 9);
  }
}

TEST_F(DosCityVisitsTest, TheFirstPhaseOddLeavesTheButtonUntilTheNextEven) {
  world->city(2, 30, 20, 0, 3);
  world->human(0);
  open_visit(2);
  dos_city_draw(e(), 0);
  dos_city_bind_ports(e());
  dos_fill_rect(e(), &e()->city.city_port, 231, 106, 32, 8, 9);
  dos_city_arm_blink(e(), 1, 0, 0, 0);
  dos_city_frame(e(), 150000);  // phase 1 (a phase is about 143 ms)
  EXPECT_EQ(dos_draw_pixel(page(), 240, 110), 9);
  EXPECT_EQ(visit().button_phase, 1);
  // Two phases take about 285355 microseconds, so 290000 is in phase 2 and the button lights for
  // the first time.
  dos_city_frame(e(), 290000);
  EXPECT_EQ(dos_draw_pixel(page(), 240, 110), 14);
  visit().submode = 'a';
  EXPECT_EQ(dos_city_busy(e()), 1) << "a submode hides the pointer";
  // 450000 falls in phase 3, where the button's own blink would put the pixel back to 9. The
  // submode keeps it from running.
  dos_city_frame(e(), 450000);
  EXPECT_EQ(dos_draw_pixel(page(), 240, 110), 14) << "the cursor blink in place of the button's";
}

TEST_F(DosCityVisitsTest, DefaultSourcesForwardAndInstallOnlyIntoAnEmptyReadSlot) {
  vm_write16(vm_far(kVmDataSelector, 0x100), 0xBEEF);
  uint8_t b[4]{1, 2, 3, 4};
  EXPECT_EQ(dos_city_default_read(vm_far(kVmDataSelector, 0x100), b, 0), 0u);
  EXPECT_EQ(b[0], 1) << "a count of 0 copies nothing";
  EXPECT_EQ(dos_city_default_read(vm_far(kVmDataSelector, 0x100), b, 2), 2u);
  // The bytes arrive in memory order, low byte first: 0xEF in b[0] and 0xBE in b[1].
  EXPECT_EQ(b[0] | b[1] << 8, 0xBEEF);
  EXPECT_EQ(dos_palace_default_read(vm_far(kVmDataSelector, 0xFFFF), b, 4), 1u) << "short at the segment's end";
  vm_regs.ax = 0xFFFF;
  // AX is widened without its sign: 0xFFFF has to come out as 65535 and not as -1.
  EXPECT_EQ(dos_palace_default_ax(), 65535u);

  const uint32_t before_file = dos_data_counter(2);
  EXPECT_EQ(dos_palace_default_picture(109), dos_data_picture(109)) << "a palette's data";
  EXPECT_NE(dos_palace_default_picture(109), nullptr);
  for (int32_t n : {150, -1, 163}) EXPECT_EQ(dos_palace_default_picture(n), nullptr) << n;
  EXPECT_EQ(dos_data_counter(2), before_file + 3) << "event 2 for each of the three";

  // The instances' defaults are the same routines; a reset keeps a record whose read slot is set.
  DosTestEngine ega(1);
  EXPECT_EQ(ega->city.source.read, e()->city.source.read);
  EXPECT_EQ(ega->palace_source.picture, dos_palace_default_picture);
  auto reader = [](uint32_t, void*, uint32_t) -> uint32_t { return 0; };
  e()->city.source.read = reader;
  // The table slot is emptied while the read slot holds a foreign reader. The reset must leave
  // this gap alone, because the read slot by itself decides whether the record is filled.
  e()->city.source.table = nullptr;
  dos_engine_reset(e());
  // The unary plus turns the captureless lambda into a plain function pointer, the type of the
  // slot it is compared with.
  EXPECT_EQ(e()->city.source.read, +reader);
  EXPECT_EQ(e()->city.source.table, nullptr);
  e()->city.source.read = nullptr;
  dos_engine_reset(e());
  EXPECT_EQ(e()->city.source.table, dos_city_default_table) << "all the defaults, over slots that were set";
  e()->palace_source = DosPalaceSource{};
  dos_engine_reset(e());
  EXPECT_EQ(e()->palace_source.read, dos_palace_default_read) << "the palace reset fills its record too";
  EXPECT_EQ(e()->palace_source.table_word, dos_data_table_word);
}

}  // namespace

namespace {

TEST_F(DosCityVisitsTest, TheTitleResetHandsTheEnginesObserverIn) {
  dos_engine_reset(e());
  // The observer is set on the engine after the reset. The step of city 6 has to reach
  // city_record_step through it.
  dos_seq_set_engine_observer(e(), city_record_step, nullptr);
  call(kHookProcessCity, 1, 0x10000010, {6, 1}, 70);
  ASSERT_EQ(step_names(), std::vector<std::string>{"city"});
  EXPECT_EQ(city_steps()[0].value, 6);
}

TEST_F(DosCityVisitsTest, TheResetAnswersTheProvidersRegistration) {
  DosTestEngine fresh(0);
  EXPECT_EQ(dos_city_reset_module(fresh), 0);
  DosTestEngine full(0);
  // Distinct names make each registration take a slot of its own, until none is left for the
  // city's provider.
  for (int32_t i = 0; i < kDosBitmapProviders; ++i) {
    const std::string name = "other" + std::to_string(i);
    ASSERT_EQ(dos_bitmaps_add_provider(full, name.c_str(), nullptr, nullptr), 0);
  }
  const uint32_t notes = dos_data_counter(14);
  EXPECT_EQ(dos_city_reset_module(full), -1) << "the ten slots are taken";
  EXPECT_EQ(dos_data_counter(14), notes + 1);
  // The module's state is put in order even though its provider found no slot.
  EXPECT_FALSE(full->city.visit.active);
}

// Without a usable data set the defaults answer none and ask nothing of it.
TEST(DosCitySourcesTest, WithoutTheDataSetNothingIsAskedNorCounted) {
  dos_data_close();
  ASSERT_EQ(dos_data_status(), 1);
  DosTestEngine engine(0);
  uint32_t counts[33];
  // All counters from 0 to 32 are noted first. A default that asked the closed data set and was
  // refused would move one of them.
  for (int32_t c = 0; c <= 32; ++c) counts[c] = dos_data_counter(c);
  EXPECT_EQ(dos_palace_default_picture(21), nullptr);
  EXPECT_EQ(dos_city_default_picture(engine, 10, 8), nullptr);
  // The length starts at 7 so that the 0 written on failure can be told from a length left
  // untouched.
  uint32_t length = 7;
  EXPECT_EQ(dos_city_default_table_copy(58, 0, &length), nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(dos_city_default_table(64, &length), nullptr);
  EXPECT_EQ(length, 0u);
  for (int32_t c = 0; c <= 32; ++c) EXPECT_EQ(dos_data_counter(c), counts[c]) << "counter " << c;
}

}  // namespace
