// The spaceship's arrival over scripted probes in every look: its arming and start, the pan with
// its text line and planet, the rest, the SPACEST and palace variants, the chunks after the pan
// under the blinking mark, the end, the windows and bitmaps it keeps out of the screen, the PC-98
// private screen; and the scene's chunks and texts alone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dos/core/input/dos_input_context.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/draw/dos_fade.h"
#include "dos/leader/dos_arrive.h"
#include "dos/menus/dos_screen_replay.h"
#include "dos/play/dos_default_sources.h"
#include "formats/dos/dosfmt_files.h"
#include "tests/dos/dos_golden.h"
#include "tests/dos/dos_space_fixture.h"

namespace {

// The ordinals are the first argument of call(). The second is 1 at the call's entry and 2 at its
// return, so a pair of calls brackets whatever happens inside.
inline constexpr uint16_t kArShow = 195, kArDialog = 71, kArCopy = 93, kArCursor = 69, kArSound = 132,
                          kArPalace = 134, kArPoll = 116, kArWaitKey = 30, kArLoad = 89;
// The addresses each call is made from. The arrival goes by the call site as well as the ordinal:
// a dialog return from 0x11D80098, one past kArAtDialog, leaves it waiting.
inline constexpr uint32_t kArAtDialog = 0x11D80097, kArAtPan = 0x11D8051C, kArAtCursor = 0x11D8054B,
                          kArAtSound = 0x11D805AD, kArAtPalace = 0x11D806BB, kArAtPoll = 0x11D807E0,
                          kArAtWaitKey = 0x11D80821, kArAtLoad = 0x11D800FB;
// Two different handles, because both dialogs come from template 148 and dos_arrive_window must
// tell which one is up.
inline constexpr uint16_t kArDialogWindow = 0x600, kArPalaceWindow = 0x610;

class DosArrival : public DosSpaceTest {
 protected:
  // Fonts up to 6, the arrival's text font.
  static void SetUpTestSuite() { data_ = new DosDrawData(dos_edition_lettered(7)); }
  // Fetched through e() each time, so it reads the live state after every call, frame and look().
  const DosArriveState& ar() { return e()->space.arrive; }
  // ShowSpaceshipArrival for the nation with the human player given, up to its dialog's return.
  void arrive(uint16_t nation, uint16_t human, uint64_t time = 1000) {
    // Written before the entry, since own_arrival is already settled when the entry call returns.
    vm_write16(gg::g_humanPlayer.base(), human);
    call(kArShow, 1, 0x10000010, {nation}, time);
    // The wait for the window begins at kArShow's entry, not here: the arming test leaves this
    // call out and the arrival still starts.
    call(kArDialog, 1, kArAtDialog, {}, time);
    // The window must come between the entry and the dialog's return. A return without one ends
    // the wait, and a window made later is ignored.
    window(kWinEvDialogCreated, kArDialogWindow, 148, time);
    call(kArDialog, 2, kArAtDialog, {}, time);
  }
  // One step of the pan. Only the entry of the copy is sent, as that is what begins a step.
  void pan(uint64_t time) { call(kArCopy, 1, kArAtPan, {}, time); }
  // n pan steps 0.25 s apart from the time, each followed by a frame that completes it.
  uint64_t pans(int32_t n, uint64_t time = 2000000) {
    // The default start gives the first step at 2000000, and 30 steps return 9500000, the time at
    // which a 31st would begin. With n at 0 the time comes back unchanged.
    for (int32_t i = 0; i < n; ++i, time += 250000) {
      pan(time);
      // A step slides for 200000 microseconds, so this frame lands on its end, 50000 before the
      // next step begins.
      dos_engine_frame(e(), time + 200000);
    }
    return time;
  }
  // The chunks and their mark go by the number of polls, not by the clock, so the polls can stand
  // a microsecond apart.
  void polls(int32_t n, uint64_t time = 9000000) {
    for (int32_t i = 0; i < n; ++i) call(kArPoll, 1, kArAtPoll, {}, time + i);
  }
  // The arrival player's frame n after its start.
  void player_frames(uint32_t n) {
    // n counts from the player's start and not from the last frame asked for: player_frames(29)
    // and then player_frames(31) moves on two frames. Frame 0's time is taken off so that n = 0
    // falls on start_time itself.
    const DosSequencePlayer* p = &e()->space.arrive_player;
    dos_engine_frame(e(), p->start_time + dos_seq_frame_time(p, n) - dos_seq_frame_time(p, 0));
  }
  // Substitution text k of the game's five.
  static void subst(int32_t k, const std::string& text) {
    // Each text has a slot of 32 bytes, slot k beginning 32 * k bytes after the base. It is
    // written as 16 words with the first character in the low byte: "Qo" becomes 0x6F51.
    std::string padded = text;
    // Fills the slot with zeros, which wipes what an earlier text left there and ends the string.
    // "Qorians" takes 7 bytes and 25 zeros; a text of 32 characters or more would leave no zero at
    // the end.
    padded.resize(32, '\0');
    for (uint32_t i = 0; i < 32; i += 2)
      vm_write16(gg::g_textSubstParams.base() + 32u * static_cast<uint32_t>(k) + i,
                 static_cast<uint16_t>(static_cast<uint8_t>(padded[i]) | static_cast<uint8_t>(padded[i + 1]) << 8));
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const CityStep& s : city_steps()) out.push_back(s.name);
    return out;
  }
  // Rows y0 up to but not including y1, over the full 320 columns: 32 and 56 count rows 32 to 55.
  int32_t colour_count(const DosSurface* s, uint8_t c, int32_t y0, int32_t y1) {
    int32_t n = 0;
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = 0; x < 320; ++x) n += dos_surface_get_pixel(s, x, y) == c ? 1 : 0;
    return n;
  }
};

TEST_F(DosArrival, TheDataSetsFilesAreTheArrivalsOwn) {
  // The arrival's pictures are asked for by number, so a shift in the file table would show
  // another picture without any error. The later tests take 96, 103 and 104 from this list.
  for (const auto& [n, name] : std::vector<std::pair<int32_t, std::string>>{
           {91, "PLANET1.PIC"}, {92, "PLANET2.PIC"}, {96, "SAD.PIC"}, {103, "SPACEST.PIC"}, {104, "SPRITES.PIC"},
           {155, "KING.TXT"}})
    EXPECT_EQ(std::string(dos_file_entry(n).name), name) << n;
  uint32_t length = 0;
  const uint8_t* key = dos_data_table_copy(68, 0, &length);
  ASSERT_NE(key, nullptr);
  // The copy is length bytes long and need not hold a zero, so strnlen keeps the read inside it.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(key), strnlen(reinterpret_cast<const char*>(key), length)),
            "*SHIP");
  const uint8_t* text = nullptr;
  EXPECT_GE(dos_space_default_topic(155, "*SHIP", &text, &length), 0);
  ASSERT_NE(text, nullptr);
  // Only the first eight bytes are compared, which is enough to show that the topic's own text was
  // found under its key.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text), 8), "The ship");
}

TEST_F(DosArrival, ArmsAtTheEntryAndStartsWhenItsDialogReturns) {
  vm_write16(gg::g_humanPlayer.base(), 3);
  // The steps of arrive() are sent by hand here, so that the state can be checked between them and
  // a wrong template and call site slipped in.
  call(kArShow, 1, 0x10000010, {3}, 1000);
  EXPECT_EQ(ar().armed, 1);
  EXPECT_EQ(ar().own_arrival, 1);
  EXPECT_EQ(ar().nation, 3);
  window(kWinEvDialogCreated, 0x5F0, 147, 1000);
  EXPECT_EQ(ar().dialog_window, 0) << "another template";
  call(kArDialog, 2, 0x11D80098, {}, 1000);
  EXPECT_EQ(ar().awaiting_dialog, 1) << "another call site";
  window(kWinEvDialogCreated, kArDialogWindow, 148, 1000);
  // Switched off first, so that the check below proves the start switches it on.
  dos_set_replica_active(e(), 25, 0);
  call(kArDialog, 2, kArAtDialog, {}, 1000);
  ASSERT_EQ(dos_arrive_active(e()), 1);
  EXPECT_EQ(dos_space_busy(e()), 1) << "the pointer hides";
  // Page 1 holds PLANET1 from row 24 on, and its rows 56-79 again below row 176.
  EXPECT_EQ(pixel(1, 0, 0), 13);
  // Row 175 holds picture row 24 + 175 = 199, the last one. Row 176 starts again at picture row
  // 56, and row 199 ends at 56 + 23 = 79.
  EXPECT_EQ(pixel(1, 0, 175), 100);
  EXPECT_EQ(pixel(1, 0, 176), 29);
  EXPECT_EQ(pixel(1, 0, 199), 40);
  EXPECT_EQ(pixel(0, 0, 100), 236) << "page 0 in the scene's background";
  EXPECT_EQ(dos_arrive_window(e()), kArDialogWindow);
  for (int32_t id : {130, 25}) EXPECT_EQ(dos_replica_active(e(), id), 1) << id;
  ASSERT_NE(step_named("arrive"), nullptr);
  EXPECT_EQ(step_named("arrive")->mark, "O2:0BD7");
  EXPECT_EQ(step_named("arrive")->value, 3);
  DosInputContext context{};
  // While the scene runs, input has to wait for it, and the window it is meant for is the
  // arrival's dialog.
  dos_input_context(e(), 1, 1000, &context);
  EXPECT_EQ(context.kind, CTX_WAIT) << "a replica scene over the arrival's window";
  EXPECT_EQ(context.target_window, kArDialogWindow);
  // The palace's dialog covers the arrival's while it is up.
  call(kArPalace, 1, kArAtPalace, {}, 1100);
  // The template is 148 as before. The palace call entered just above is what makes this the
  // palace's window and not a second arrival dialog.
  window(kWinEvDialogCreated, kArPalaceWindow, 148, 1100);
  EXPECT_EQ(dos_arrive_window(e()), kArPalaceWindow);
  // The two windows are kept apart, so closing the upper one uncovers the lower, and 0 is left
  // only when both are gone.
  window(kWinEvDestroyed, kArPalaceWindow, 0, 1200);
  EXPECT_EQ(dos_arrive_window(e()), kArDialogWindow);
  window(kWinEvDestroyed, kArDialogWindow, 0, 1200);
  EXPECT_EQ(dos_arrive_window(e()), 0);

  // Another nation's ship, and a human player that cannot be read counts as the player's own.
  look(0);
  arrive(5, 3);
  EXPECT_EQ(ar().own_arrival, 0);
  look(0);
  // Answers 0 bytes read for the human player's address alone and passes every other read on, so
  // only that one value is missing.
  e()->space.source.read = [](uint32_t address, void* buffer, int32_t count) -> uint32_t {
    if (address == gg::g_humanPlayer.base()) return 0;
    return dos_space_default_read(address, buffer, count);
  };
  // The memory does hold 3, which differs from nation 5, but the read of it fails. The arrival
  // then falls back to the own variant instead of staying away.
  arrive(5, 3);
  EXPECT_EQ(ar().own_arrival, 1);
  EXPECT_EQ(dos_arrive_active(e()), 1);
}

TEST_F(DosArrival, WithoutItsDialogTheArrivalStaysArmedAndDrawsNothing) {
  call(kArShow, 1, 0x10000010, {3}, 1000);
  // The dialog returns with no window made in between: the wait is over, yet nothing starts. Only
  // kArShow's own return disarms the arrival.
  call(kArDialog, 2, kArAtDialog, {}, 1000);
  EXPECT_EQ(ar().armed, 1);
  EXPECT_EQ(ar().awaiting_dialog, 0);
  EXPECT_EQ(dos_arrive_active(e()), 0);
  window(kWinEvDialogCreated, kArDialogWindow, 148, 1100);
  EXPECT_EQ(ar().dialog_window, 0) << "neither awaited nor the palace's";
  pan(2000);
  EXPECT_EQ(ar().pan_steps, 0u);
  EXPECT_EQ(count("arrive"), 0);
  call(kArShow, 2, 0x10000010, {}, 3000);
  EXPECT_EQ(ar().armed, 0);
  EXPECT_EQ(count("arrive_end"), 0) << "nothing was shown";
}

TEST_F(DosArrival, ThePanSlidesOverAFifthOfASecondAStepAndReaches320) {
  arrive(3, 3);
  pan(2000000);
  ASSERT_NE(step_named("arrive_pan"), nullptr);
  EXPECT_EQ(step_named("arrive_pan")->mark, "O2:10D7");
  // Step 1 leads to column 320 / 153, rounded down to 2. Column 1 is drawn when the step begins
  // and column 2 halfway through its 200000 microseconds.
  EXPECT_EQ(ar().scene.pan, 1) << "at least a pixel at once";
  EXPECT_EQ(ar().text_loaded, 1) << "the text comes with the first step";
  dos_engine_frame(e(), 2000000 + 99999);
  EXPECT_EQ(ar().scene.pan, 1);
  dos_engine_frame(e(), 2000000 + 100000);
  EXPECT_EQ(ar().scene.pan, 2) << "320 / 153 columns a step";
  pan(2300000);
  EXPECT_EQ(ar().scene.pan, 3) << "the step before completed, the next begun";
  // The target comes from the step's number and not by adding 2 each time: 2 * 320 / 153 is 4.18,
  // so 4. That way the rounding never piles up and step 153 lands on 320 exactly.
  EXPECT_EQ(dos_arrive_pan_target(e(), 2300000 + 200000), 4);
  // 151 further steps, which with the two above make 153. Each begins 250000 after the one before,
  // so every earlier step has had time to complete.
  for (int32_t i = 3; i <= 153; ++i) pan(2300000 + 250000 * static_cast<uint64_t>(i));
  EXPECT_EQ(ar().pan_steps, 153u);
  // Step 152 leads to column 317 and step 153 has only just begun, so the pan stands a little
  // short of the end until the next frame.
  EXPECT_LT(ar().scene.pan, 320);
  dos_engine_frame(e(), 2300000 + 250000 * 153 + 200000);
  EXPECT_EQ(ar().scene.pan, 320) << "the 153rd step reaches 320";
  // As many drawings as columns: the pan never jumps over one, even when a late step makes it
  // catch up.
  EXPECT_EQ(ar().scene.steps_drawn, 320u);
  EXPECT_EQ(dos_arrive_scene_pan_step(e(), &e()->space.arrive.scene, front()), 0) << "nothing more to draw";

  // PLANET1 slid in whole, a column short of the left edge: rows 24 on behind the band, rows 68 on below it.
  EXPECT_EQ(pixel(0, 1, 12), 13);
  EXPECT_EQ(pixel(0, 0, 12), 236) << "the scene's background";
  EXPECT_EQ(pixel(0, 1, 56), 35);
  EXPECT_EQ(pixel(0, 20, 150), 82);
  // 319 % 23 is 20, so the pixel must be 120.
  EXPECT_EQ(pixel(1, 159, 75), 100 + 319 % 23) << "the planet's last frame on page 1";
  dos_expect_golden(palace_picture(front(), 0).data(), 320, 200, "arrive_pan_vga.png");
}

TEST_F(DosArrival, TheTextLineChangesEvery22ColumnsAndTheFirstChunkIsNeverShown) {
  arrive(3, 3);
  // 10 * 320 / 153 is 20.9, so the pan stops at column 20, before the first change at 22.
  pans(10);  // columns 0-20: the first chunk, always empty
  const DosSurface* p0 = page(0);
  EXPECT_EQ(colour_count(p0, 60, 32, 56), 0);
  // The step count runs on from the ten above: 25 * 320 / 153 is 52.3, so column 52, past the
  // changes at 22 and 44. The pointer p0 stays on page 0 and sees these steps too.
  pans(15, 6000000);  // to column 52: the chunk "on a new world."
  EXPECT_GT(colour_count(p0, 60, 32, 56), 0) << "the text in colour 60";
  EXPECT_GT(colour_count(p0, 56, 32, 56), 0) << "its shadow in 56";
}

TEST_F(DosArrival, SetGameCursorCompletesThePanAndTheRestKeepsTheUnshownText) {
  // With 0 steps the rest comes before any pan, so it has to load the text itself as well as
  // finish the picture. Both cases must end alike.
  for (int32_t steps : {0, 30}) {
    SCOPED_TRACE(steps);
    look(0);
    // Set before the arrival, because the nation's name is put into the text when it is loaded.
    subst(0, "Qorians");
    arrive(3, 3);
    const uint64_t t = pans(steps);
    call(kArCursor, 1, kArAtCursor, {}, t);
    EXPECT_EQ(ar().scene.pan, 320) << "the whole picture at once";
    EXPECT_EQ(ar().rested, 1);
    ASSERT_NE(step_named("arrive_rest"), nullptr);
    EXPECT_EQ(step_named("arrive_rest")->mark, "O2:119F");
    EXPECT_EQ(step_named("arrive_rest")->value, 320);
    pan(t + 1000);
    EXPECT_EQ(ar().pan_steps, static_cast<uint32_t>(steps)) << "no pan after the rest";
    // The whole pan showed the chunks up to "Year 14": the rest follows, with the nation's name.
    EXPECT_EQ(std::string(ar().scene.text).rfind("Long live^the Qorians!^Never shown", 0), 0u) << ar().scene.text;
  }
}

TEST_F(DosArrival, TheOwnArrivalFadesToSpacestTurnsSixCyclesAndShowsAChunkEvery40Polls) {
  arrive(3, 3);
  const uint64_t t = pans(30);
  call(kArCursor, 1, kArAtCursor, {}, t);
  call(kArSound, 1, kArAtSound, {}, t + 1000);
  ASSERT_EQ(dos_seq_running(&e()->space.arrive_player), 1);
  ASSERT_NE(step_named("arrive_spacest"), nullptr);
  EXPECT_EQ(step_named("arrive_spacest")->mark, "O2:11FF");
  EXPECT_EQ(ar().shown, 0) << "the fade to black first";
  // These polls show nothing but are still counted, which is why the first chunk appears together
  // with the picture further down.
  polls(3, t + 2000);
  EXPECT_EQ(count("arrive_chunk"), 0) << "no chunk before the picture";
  call(kArSound, 1, kArAtSound, {}, t + 3000);
  EXPECT_EQ(count("arrive_spacest"), 1) << "not started again while it runs";
  // Frames 29 and 31 lie on either side of the change from the fade to the picture.
  player_frames(29);
  EXPECT_EQ(ar().shown, 0);
  player_frames(31);
  ASSERT_EQ(ar().shown, 1);
  ASSERT_NE(step_named("arrive_shown"), nullptr);
  EXPECT_EQ(step_named("arrive_shown")->mark, "O2:1277");
  int32_t running = 0;
  for (const DosCycleSlot& c : e()->space.arrive_player.cycles) running += c.running ? 1 : 0;
  EXPECT_EQ(running, 6);
  const DosPicture* spacest = dos_data_picture(103);
  DosPalette want{};
  dos_palette_from_picture_range(e(), &want, spacest);
  // Three bytes a colour, so the first 16 colours.
  EXPECT_EQ(std::memcmp(front()->palette.rgb, want.rgb, 3 * 16), 0) << "SPACEST's own palette";
  EXPECT_EQ(pixel(0, 100, 100), spacest->pixels[100 * 320 + 100]);
  // Three polls came before the picture: the first chunk shows with the mark at once.
  EXPECT_EQ(count("arrive_chunk"), 1);
  EXPECT_EQ(pixel(0, 280, 32), 15);
  EXPECT_GT(colour_count(page(0), 15, 0, 32), 0) << "the chunk at the top";
  // Counted from 1, a chunk is due at polls 1, 41 and 81, and its mark is lit for 20 polls and
  // dark for 20. Three polls came before the picture, so these 17 end at poll 20, the last lit
  // one.
  polls(17, 10000000);  // polls 4-20: the mark stays
  EXPECT_EQ(pixel(0, 280, 32), 15);
  polls(1, 10100000);  // poll 21: off
  EXPECT_EQ(pixel(0, 280, 32), 0);
  polls(20, 10200000);  // polls 22-41: the next chunk at 41
  EXPECT_EQ(count("arrive_chunk"), 2);
  EXPECT_EQ(pixel(0, 280, 32), 15);
  polls(40, 10300000);  // poll 81: no chunk ended by "^" is left
  EXPECT_EQ(count("arrive_chunk"), 2);
  ASSERT_NE(step_named("arrive_wait"), nullptr);
  // The value equals the number of chunks shown.
  EXPECT_EQ(step_named("arrive_wait")->value, 2);
  EXPECT_EQ(pixel(0, 280, 32), 0);
  polls(5, 10400000);
  EXPECT_EQ(pixel(0, 280, 32), 0) << "off after the wait";
  dos_expect_golden(palace_picture(front(), 0).data(), 320, 200, "arrive_spacest_vga.png");

  // The return of kArShow is what ends the arrival, whichever part it has reached.
  call(kArShow, 2, 0x10000010, {}, 11000000);
  ASSERT_NE(step_named("arrive_end"), nullptr);
  EXPECT_EQ(step_named("arrive_end")->mark, "R:0238:0792");
  // Here and in the PC-98 look the value agrees with dos_return_fade_kind: 1 here, 0 there.
  EXPECT_EQ(step_named("arrive_end")->value, 1);
  EXPECT_EQ(dos_return_fade_kind(e()), 1);
  running = 0;
  for (const DosCycleSlot& c : e()->space.arrive_player.cycles) running += c.running ? 1 : 0;
  EXPECT_EQ(running, 0) << "the key ends the hold and its cycles";
  EXPECT_EQ(dos_arrive_active(e()), 0);
  EXPECT_EQ(pixel(0, 100, 100), 0) << "page 0 black";
}

TEST_F(DosArrival, AnotherNationsArrivalShowsThePalaceWithSadsPalette) {
  sections(palace_sections({{2, 1}}));
  arrive(5, 3);
  const uint64_t t = pans(5);
  call(kArCursor, 1, kArAtCursor, {}, t);
  dos_set_replica_active(e(), 104, 0);
  call(kArPalace, 1, kArAtPalace, {}, t + 1000);
  EXPECT_EQ(dos_replica_active(e(), 104), 1);
  EXPECT_EQ(ar().palace_open, 1);
  ASSERT_NE(step_named("arrive_sad"), nullptr);
  EXPECT_EQ(step_named("arrive_sad")->mark, "O2:1356");
  EXPECT_EQ(step_named("arrive_sad")->value, 1);
  // The palace call returns before its picture is up. That clears palace_open, but the player
  // keeps running and still brings the picture at frame 31.
  call(kArPalace, 2, kArAtPalace, {}, t + 1000);
  EXPECT_EQ(ar().palace_open, 0);
  player_frames(31);
  ASSERT_EQ(ar().shown, 1);
  EXPECT_EQ(step_named("arrive_shown")->mark, "O2:1376");
  DosPalette want{};
  // 96 is SAD.PIC. The palace is drawn over that backdrop, so the palette must be the backdrop's.
  dos_palette_from_picture_range(e(), &want, dos_data_picture(96));
  EXPECT_EQ(std::memcmp(front()->palette.rgb, want.rgb, 3 * 16), 0) << "SAD's palette";
  EXPECT_EQ(pixel(0, 5, 100), dos_palace_picture_pixel(15, 5, 100)) << "the SAD backdrop behind the castle";
  dos_expect_golden(palace_picture(front(), 0).data(), 320, 200, "arrive_palace_vga.png");
  call(kArPalace, 1, kArAtPalace, {}, t + 5000);
  EXPECT_EQ(count("arrive_sad"), 1) << "never again once shown";
  // The end gives the three screens back.
  call(kArShow, 2, 0x10000010, {}, t + 9000);
  EXPECT_EQ(dos_replica_active(e(), 104), 0);
  EXPECT_EQ(dos_replica_active(e(), 130), 0);
}

TEST_F(DosArrival, ASecondArrivalEndsTheFirst) {
  arrive(3, 3);
  pans(3);
  // No return of kArShow comes between the two, so the second arrival has to close the first one
  // itself, with a single end step.
  arrive(4, 3, 5000000);
  EXPECT_EQ(count("arrive_end"), 1);
  EXPECT_EQ(count("arrive"), 2);
  EXPECT_EQ(ar().nation, 4);
  EXPECT_EQ(ar().pan_steps, 0u) << "the state begins anew";
  EXPECT_EQ(dos_arrive_active(e()), 1);
}

TEST_F(DosArrival, TheGamesArrivalBitmapsAndWindowsNeverReachTheScreen) {
  arrive(3, 3);
  call(kArLoad, 1, kArAtLoad, {}, 1500);
  // A bitmap belongs to the arrival only when it is made between the entry and the return of its
  // load call. The second one, made after the return, stays an ordinary bitmap.
  bitmap_created(0x2E0, 1500);
  call(kArLoad, 2, kArAtLoad, {}, 1500);
  bitmap_created(0x2E1, 1600);
  EXPECT_EQ(dos_arrive_bitmap_index(e(), 0x2E0), 0);
  EXPECT_EQ(dos_arrive_bitmap_index(e(), 0x2E1), -1) << "made outside the loads";
  DosBitmapClaim claim{};
  void* data = nullptr;
  EXPECT_EQ(dos_space_provider_make(e(), kDosBitmapKindBitmap, 0x2E0, 64, 64, 0, &claim, &data), -1);
  EXPECT_EQ(dos_space_provider_make(e(), kDosBitmapKindWindow, kArDialogWindow, 640, 480, 0, &claim, &data), 1);
  // The window's drawing is tied to the arrival's own tag, by which the later draw of the
  // rectangle finds its way to the space screens and is taken there.
  EXPECT_EQ(data, &e()->space.tags[kDosSpaceArriveTag]);
  EXPECT_EQ(claim.width, 400);
  DosBitmapEntry* win = dos_bitmap_get(e(), kDosBitmapKindWindow, kArDialogWindow, 0, 1);
  ASSERT_NE(win, nullptr);
  DrawRecord fill{};
  fill.kind = kDrawFillRect;
  EXPECT_EQ(dos_space_provider_draw(e(), win, &fill), 1);
  char text[256]{};
  // The address lies in the same segment as the arrival's call sites, 0x11D8.
  DosReplayDraw op{1, 0x11D80400, {0, 0, 10, 10, 7}, text, 0, 0};
  EXPECT_EQ(dos_space_replay_filter(e(), &op, win), 0) << "muted";
  // Once the bitmap is reported gone its handle must be forgotten, or a later bitmap given the
  // same number would be taken for the arrival's.
  WindowEvent gone{};
  gone.kind = 23;
  gone.bitmap.bitmap = 0x2E0;
  gone.bitmap.action = 3;
  dos_engine_message(e(), &gone);
  EXPECT_EQ(dos_arrive_bitmap_index(e(), 0x2E0), -1);
}

TEST_F(DosArrival, TheSixteenColourLooksFlipPagesAndTheEndReloadsSprites) {
  look(1);
  arrive(3, 3);
  EXPECT_EQ(ar().scene.flip, 1);
  EXPECT_EQ(ar().scene.background, 0);
  pan(2000000);
  // Each column is drawn on the page not shown and then flipped to: column 1 goes to page 3 and
  // column 2 to page 0. The golden picture below therefore asks for shown_page instead of a fixed
  // page.
  EXPECT_EQ(front()->shown_page, 3) << "the first step draws on page 3";
  dos_engine_frame(e(), 2200000);
  EXPECT_EQ(ar().scene.pan, 2);
  EXPECT_EQ(front()->shown_page, 0) << "and the second on page 0";
  pans(40, 3000000);
  dos_expect_golden(dos_draw_test_picture(page(front()->shown_page)).data(), 320, 200, "arrive_pan_ega.png");
  call(kArCursor, 1, kArAtCursor, {}, 20000000);
  EXPECT_EQ(front()->shown_page, 0) << "the rest shows page 0";
  call(kArSound, 1, kArAtSound, {}, 20001000);
  EXPECT_EQ(ar().shown, 1) << "no fade: shown at once";
  dos_expect_golden(dos_draw_test_picture(page(0)).data(), 320, 200, "arrive_spacest_ega.png");
  // Wiped first, so that any lit pixel after the end must come from the reload.
  std::memset(page(3)->pixels, 0, 320 * 200);
  call(kArShow, 2, 0x10000010, {}, 21000000);
  const DosPicture* sprites = dos_data_picture(104);
  ASSERT_NE(sprites, nullptr);
  int32_t lit = 0;
  for (int32_t i = 0; i < 320 * 200; ++i) lit += page(3)->pixels[i] != 0 ? 1 : 0;
  EXPECT_GT(lit, 0) << "SPRITES.PIC back in page 3";
  EXPECT_EQ(dos_return_fade_kind(e()), 1);

  // Another nation's ship: the palace at once, in its 16 colours.
  sections(palace_sections({{2, 1}}));
  arrive(5, 3, 30000000);
  pans(3, 31000000);
  // No rest was sent before this call: the palace does not depend on one, and in this look it
  // needs no player frames either.
  call(kArPalace, 1, kArAtPalace, {}, 32000000);
  ASSERT_EQ(ar().shown, 1);
  dos_expect_golden(dos_draw_test_picture(page(0)).data(), 320, 200, "arrive_palace_ega.png");
}

TEST_F(DosArrival, ThePc98ArrivalDrawsOnItsOwnScreenDoubledAndThePalaceDirect) {
  look(2);
  arrive(3, 3);
  // The scene is drawn at 320 x 200 on this private screen and doubled to the 640 x 400 front. It
  // lives from the start to the end of the arrival.
  ASSERT_EQ(e()->space.arrive_screen_allocated, 1);
  EXPECT_EQ(dos_arrive_target(e()), &e()->space.arrive_screen);
  pans(60);
  const DosScreen* own = &e()->space.arrive_screen;
  const DosSurface* shown = &own->pages[own->shown_page];
  int32_t misses = 0;
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 320; ++x) misses += dos_surface_get_pixel(page(0), x, y) != shown->pixels[y * 320 + x] ? 1 : 0;
  EXPECT_EQ(misses, 0) << "the private screen's shown page doubled onto the front";
  // The pixels are colour numbers, so the front looks right only if its 16 colours of 3 bytes
  // match too.
  EXPECT_EQ(std::memcmp(front()->palette.rgb, own->palette.rgb, 48), 0);
  dos_expect_golden(dos_draw_test_picture(page(0)).data(), 640, 400, "arrive_pan_pc98.png");
  call(kArCursor, 1, kArAtCursor, {}, 30000000);
  call(kArSound, 1, kArAtSound, {}, 30001000);
  ASSERT_EQ(ar().shown, 1);
  polls(1, 30002000);
  EXPECT_EQ(count("arrive_chunk"), 1);
  EXPECT_EQ(dos_surface_get_pixel(page(0), 280, 32), 15) << "the mark through the private screen";
  dos_expect_golden(dos_draw_test_picture(page(0)).data(), 640, 400, "arrive_spacest_pc98.png");
  call(kArShow, 2, 0x10000010, {}, 31000000);
  ASSERT_NE(step_named("arrive_end"), nullptr);
  EXPECT_EQ(step_named("arrive_end")->mark, "OVL04 08D2");
  EXPECT_EQ(step_named("arrive_end")->value, 0);
  EXPECT_EQ(dos_return_fade_kind(e()), 0);
  EXPECT_EQ(e()->space.arrive_screen_allocated, 0) << "freed";

  // Another nation's ship: the palace straight onto the front screen.
  sections(palace_sections({{2, 1}}));
  arrive(5, 3, 40000000);
  pans(2, 41000000);
  call(kArPalace, 1, kArAtPalace, {}, 42000000);
  // From the palace on, drawing bypasses the private screen, so dos_arrive_target must name the
  // front.
  EXPECT_EQ(ar().direct, 1);
  EXPECT_EQ(dos_arrive_target(e()), front());
  ASSERT_EQ(ar().shown, 1);
  dos_expect_golden(dos_draw_test_picture(page(0)).data(), 640, 400, "arrive_palace_pc98.png");
}

TEST(DosArriveScene, ChunksAreCutAtCaretsAndTheTextAt511) {
  DosArriveScene s{};
  // 17 characters with three carets. Each caret ends a chunk, so there are three: the blanked
  // first one, "one" and "two". "tail" has no caret after it.
  const std::string text = "Lost^one^two^tail";
  dos_arrive_scene_set_text(&s, text.c_str(), static_cast<int32_t>(text.size()), nullptr);
  EXPECT_EQ(s.length, 17);
  EXPECT_EQ(s.cursor, -1);
  EXPECT_EQ(s.text[0], 0) << "the text before the first caret is never drawn";
  EXPECT_EQ(dos_arrive_scene_has_chunk(&s), 1);
  EXPECT_EQ(dos_arrive_scene_has_chunk(&s), 1);
  EXPECT_EQ(std::string(s.text + s.chunk_start), "one");
  EXPECT_EQ(dos_arrive_scene_has_chunk(&s), 1);
  EXPECT_EQ(std::string(s.text + s.chunk_start), "two");
  EXPECT_EQ(dos_arrive_scene_has_chunk(&s), 0) << "the tail is never shown";
  // Far more calls than the text has characters, so a cursor that kept counting would leave the
  // buffer.
  for (int32_t i = 0; i < 40000; ++i) dos_arrive_scene_next_chunk(&s);
  EXPECT_EQ(s.cursor, kDosArriveText) << "asked on, the cursor stops at the buffer's end";

  const std::string plain = "no carets here";
  dos_arrive_scene_set_text(&s, plain.c_str(), static_cast<int32_t>(plain.size()), nullptr);
  EXPECT_EQ(dos_arrive_scene_has_chunk(&s), 0);

  const std::string long_text(600, 'x');
  dos_arrive_scene_set_text(&s, long_text.c_str(), 600, nullptr);
  EXPECT_EQ(s.length, 511);
  // A null text counts as empty whatever length is given with it.
  dos_arrive_scene_set_text(&s, nullptr, 5, nullptr);
  EXPECT_EQ(s.length, 0);

  // Dropping what the pan showed keeps the rest; past the last caret the length falls to -1.
  dos_arrive_scene_set_text(&s, text.c_str(), static_cast<int32_t>(text.size()), nullptr);
  dos_arrive_scene_next_chunk(&s);
  // Two chunks are passed, "Lost^" and "one^", 9 characters in all. Dropping them leaves 17 - 9 =
  // 8, and the cursor goes back to -1 for the new beginning.
  dos_arrive_scene_next_chunk(&s);
  dos_arrive_scene_drop_shown(&s);
  EXPECT_EQ(std::string(s.text), "two^tail");
  EXPECT_EQ(s.length, 8);
  EXPECT_EQ(s.cursor, -1);
  dos_arrive_scene_next_chunk(&s);
  // The first call passes "two^". The second finds no caret in "tail" and runs to the end, so the
  // drop takes one more than is there. A length of -1 must still read as no chunk.
  dos_arrive_scene_next_chunk(&s);
  dos_arrive_scene_drop_shown(&s);
  EXPECT_EQ(s.length, -1);
  EXPECT_EQ(dos_arrive_scene_has_chunk(&s), 0);
}

}  // namespace
