// The Modern saved-game screen over a folder of our own: what the slots show, which name a choice
// gives, the keys and clicks, the keys held while it closes, and its picture's slot boxes. The
// saved-game services of the DOS table are small recorders here: a summary is read from a file
// of the form "leader|nation|year".
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/dos_routines.h"
#include "modern/screens/modern_startup.h"
#include "modern/screens/modern_startup_art.h"
#include "pack_reader_fixture.h"
#include "support/dos_saves_folder.h"
#include "support/golden_png.h"
#include "tests/support/modern_startup_script.h"

namespace {

// Narrows each code to one char, so it suits the plain ASCII text these tests expect. The count n
// bounds the loop, and no terminator is looked for.
std::string msv_text(const uint32_t* codes, uint64_t n) {
  std::string s;
  for (uint64_t i = 0; i < n; ++i) s += static_cast<char>(codes[i]);
  return s;
}

// The bytes carry no terminating zero. Whoever reads the file must go by its length, as the
// summary recorder below does.
std::vector<uint8_t> msv_file(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Replaces three entries of the global table with lambdas that capture nothing, so whatever they
// answer comes from their arguments alone. The caller must have copied the table beforehand,
// because the old entries are overwritten here.
void msv_install_services() {
  dos_routines.save_free_name = [](const HostFileEntry* list, int32_t count, char* out) {
    // Takes the lowest number not in the list: with QORVA0, QORVA1 and QORVA2 listed, the answer
    // is QORVA3.SAV. Other names, such as BROKEN.SAV, use up no number.
    for (int32_t n = 0; n < 100; ++n) {
      const std::string name = "QORVA" + std::to_string(n) + ".SAV";
      bool taken = false;
      for (int32_t i = 0; i < count; ++i) taken = taken || name == list[i].name;
      if (!taken) {
        // The extra byte copies the terminating zero; the longest name, QORVA99.SAV, needs 12
        // bytes in all.
        std::memcpy(out, name.c_str(), name.size() + 1);
        return int32_t{1};
      }
    }
    // With all hundred names taken the output is an empty string and the result 0.
    out[0] = 0;
    return int32_t{0};
  };
  // Nothing is reordered: the entries are copied as listed and cut off at kDosSavesListed. The
  // order a test sees is therefore the order in which the list arrives.
  dos_routines.sort_saves = [](const HostFileEntry* list, int32_t count, HostFileEntry* out) {
    const int32_t n = count < kDosSavesListed ? count : kDosSavesListed;
    for (int32_t i = 0; i < n; ++i) out[i] = list[i];
    return n;
  };
  dos_routines.save_summary = [](const uint8_t* file, uint64_t length, uint8_t*, DosSaveSummary* out) {
    *out = DosSaveSummary{};
    // Built from pointer and length, as the file's bytes have no terminator.
    const std::string text(reinterpret_cast<const char*>(file), length);
    // In "Caesar||1850" the bars are at 6 and 7, which leaves an empty nation. If there is no bar
    // at all, a + 1 wraps round to 0 and the second search fails too, so the check below covers
    // both.
    const size_t a = text.find('|'), b = text.find('|', a + 1);
    if (a == std::string::npos || b == std::string::npos) return int32_t{0};
    // Copying at most one byte less than the field keeps the last byte at the zero written by the
    // reset above, so a long name is cut but still terminated.
    std::strncpy(out->leader_name, text.substr(0, a).c_str(), sizeof out->leader_name - 1);
    std::strncpy(out->nation_name, text.substr(a + 1, b - a - 1).c_str(), sizeof out->nation_name - 1);
    // A negative number stands for a year BC. std::stoi throws on text that is no number, so a
    // test file with two bars must end in digits.
    out->year = static_cast<int16_t>(std::stoi(text.substr(b + 1)));
    return int32_t{1};
  };
}

InputEvent msv_key(uint16_t kind, uint16_t vk) { return InputEvent{kind, vk, 0, 0, 0, 0, 0, 0, 0}; }
// A move, a press and a release all get the same trailing values; kind and position are what tell
// them apart.
InputEvent msv_mouse(uint16_t kind, int16_t x, int16_t y) { return InputEvent{kind, 0, 0, 0, x, y, 1, 8, 0}; }

// The screen over a folder of our own and the recorders of the DOS table while a test runs, the real
// services afterwards; the game's side of its file dialogs and the player's keys and clicks.
struct MsvDriver {
  DosSavesFolder folder_;
  // A copy of the whole table, taken in begin and written back in end.
  DosRoutines saved_routines_;

  // The reset comes last, so that the fresh state starts with the scripted services and the
  // recorders already in place.
  void begin() {
    modern_startup_services = modern_startup_scripted_services();
    // These two entries are set after the scripted services are assigned, since that assignment
    // would overwrite them.
    modern_startup_services.active_kind = [] { return int32_t{0}; };
    modern_startup_services.own_clock_held = [] { return int32_t{0}; };
    modern_saves_services = ModernSavesServices{DosSavesFolder::list, DosSavesFolder::read};
    // Must come before the recorders are installed, or end would put the recorders back instead of
    // the real services.
    saved_routines_ = dos_routines;
    msv_install_services();
    modern_startup_reset();
  }
  // The real services first: the reset then releases the startup art a test prepared.
  void end() {
    dos_routines = saved_routines_;
    modern_saves_services = modern_saves_default_services();
    modern_startup_services = modern_startup_default_services();
    modern_startup_reset();
  }
  static ModernStartupState& s() { return modern_startup_state(); }
  static const SavesScreen& v() { return modern_startup_state().saves.screen; }
  // The game runs its load (1) or save (2) dialog and the screen opens.
  static void open(int32_t mode) {
    // Setting the mode by hand stands in for the game's call. The function returns void because
    // the ASSERT macros need it, and a failed one leaves open but not the calling test.
    s().input.saves_mode = mode;
    ASSERT_EQ(modern_saves_mode(), mode);
    // This call is what brings the screen up; with mode 0 it answers 0 and nothing opens.
    ASSERT_EQ(modern_saves_screen(), 1);
  }
  // Gives the screen one event. The results seen in these tests are 1 for a choice with its file
  // name, 0 while the screen stays up and -1 when it is left without a choice.
  static int32_t feed(const InputEvent& e, std::string* name = nullptr) {
    // Thirteen bytes hold a DOS name of eight, a dot and three, with its zero. Cleared first, the
    // buffer reads as an empty name when nothing is chosen.
    char out[13] = {};
    const int32_t r = modern_saves_input(&e, out);
    if (name != nullptr) *name = out;
    return r;
  }
  // Returns the result of the key down. The key up follows only while the screen is still shown,
  // because after closing it belongs to modern_saves_swallow_key.
  static int32_t press(uint16_t vk, std::string* name = nullptr) {
    const int32_t r = feed(msv_key(kInputKeyDown, vk), name);
    if (modern_saves_shown() != 0) feed(msv_key(kInputKeyUp, vk));
    return r;
  }
};

class ModernSavesTest : public ::testing::Test, protected MsvDriver {
 protected:
  void SetUp() override { begin(); }
  void TearDown() override { end(); }
};

TEST_F(ModernSavesTest, WithNothingSavedTenSlotsAreEmptyLoadingCannotAndSavingTakesTheFreeName) {
  s().input.saves_mode = 0;
  EXPECT_EQ(modern_saves_screen(), 0) << "not while the game runs no file dialog";
  // The folder is still empty here, so no slot has a file name behind it.
  open(1);
  for (int32_t i = 0; i < kSavesSlots; ++i) EXPECT_EQ(v().names[i][0], 0) << "slot " << i;
  EXPECT_EQ(mstart_slots_ok_enabled(v()), 0);
  EXPECT_EQ(press(13), 0) << "Enter chooses nothing";
  EXPECT_EQ(modern_saves_shown(), 1);
  // Escape leaves with -1 and closes the screen, unlike Enter on an empty slot above.
  EXPECT_EQ(press(27), -1);
  EXPECT_EQ(modern_saves_shown(), 0);

  open(2);
  EXPECT_EQ(mstart_slots_ok_enabled(v()), 1);
  std::string name;
  // Slot 0 is empty, so saving into it takes the free name, and with no files listed that is
  // number 0.
  EXPECT_EQ(press(13, &name), 1);
  EXPECT_EQ(name, "QORVA0.SAV");
  EXPECT_EQ(s().post_load_hold, 0) << "a save holds no picture";
}

TEST_F(ModernSavesTest, SlotsShowLeaderNationAndYearOrTheFileName) {
  folder_.put("QORVA0.SAV", 30, msv_file("Hammurabi|Babylonians|-500"));
  // An empty nation leaves out the comma as well: the slot reads "Caesar".
  folder_.put("QORVA1.SAV", 20, msv_file("Caesar||1850"));
  // Without bars the summary recorder answers 0, and the slot falls back to the file name with no
  // year.
  folder_.put("BROKEN.SAV", 10, msv_file("not a saved game"));
  // Thirteen and eleven letters must come through uncut, and year 0 counts as AD.
  folder_.put("QORVA2.SAV", 5, msv_file("Abcdefghijklm|Abcdefghijk|0"));
  open(1);
  const char* slots[] = {"Hammurabi, Babylonians", "Caesar", "BROKEN.SAV", "Abcdefghijklm, Abcdefghijk"};
  const char* years[] = {"500 BC", "1850 AD", "", "0 AD"};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(msv_text(v().slot_text[i], v().slot_length[i]), slots[i]);
    EXPECT_EQ(msv_text(v().year_text[i], v().year_length[i]), years[i]);
  }
  // The free name is kept in the same array as the slots' names, at its own index. Three QORVA
  // files are listed, so it is number 3.
  EXPECT_EQ(std::string(v().names[kSavesFreeName]), "QORVA3.SAV");
  std::string name;
  // The selection wraps over all ten slots, empty ones included: 0 up to 9, then down to 0 again.
  EXPECT_EQ(press(38), 0);
  EXPECT_EQ(v().selected, 9) << "Up from slot 0";
  EXPECT_EQ(press(40), 0);
  EXPECT_EQ(v().selected, 0) << "Down from slot 9";
  // One more Down moves to slot 1, so the name given must be that slot's file and not the first
  // one.
  EXPECT_EQ(press(40), 0);
  EXPECT_EQ(press(13, &name), 1);
  EXPECT_EQ(name, "QORVA1.SAV");
  EXPECT_EQ(s().post_load_hold, 1) << "a loaded game keeps the last picture up";
}

TEST_F(ModernSavesTest, EnterHeldWhileTheScreenClosesHasItsKeyUpSwallowed) {
  folder_.put("QORVA0.SAV", 30, msv_file("A|B|1"));
  open(1);
  std::string name;
  // Enter closes the screen at its key down, while the key is still held. What follows from that
  // key must not reach the game.
  EXPECT_EQ(feed(msv_key(kInputKeyDown, 13), &name), 1);
  EXPECT_EQ(modern_saves_shown(), 0);
  const InputEvent repeat = msv_key(kInputKeyDown, 13), up = msv_key(kInputKeyUp, 13);
  // A repeated key down is swallowed without ending the hold; the key up ends it, so a second key
  // up is let through.
  EXPECT_EQ(modern_saves_swallow_key(&repeat), 1);
  EXPECT_EQ(modern_saves_swallow_key(&up), 1);
  EXPECT_EQ(modern_saves_swallow_key(&up), 0) << "only once";
  // Key 32 was never pressed on the screen, so its key up is left to the game.
  const InputEvent other = msv_key(kInputKeyUp, 32);
  EXPECT_EQ(modern_saves_swallow_key(&other), 0);
}

TEST_F(ModernSavesTest, SavingTwicePreselectsTheSlotSavedToFirst) {
  folder_.put("QORVA0.SAV", 30, msv_file("A|B|1"));
  folder_.put("QORVA1.SAV", 20, msv_file("C|D|2"));
  open(2);
  EXPECT_EQ(v().selected, 0);
  std::string name;
  press(40);
  EXPECT_EQ(press(13, &name), 1);
  EXPECT_EQ(name, "QORVA1.SAV");
  // The slot chosen in the last save outlives the screen's closing and is selected when saving
  // opens again.
  open(2);
  EXPECT_EQ(v().selected, 1);
  // Opens for loading while the save screen is still up: the remembered slot does not carry over
  // to loading.
  open(1);
  EXPECT_EQ(v().selected, 0) << "loading starts at the top";
}

TEST_F(ModernSavesTest, ClicksSelectADoubleClickChoosesAndButtonsActOnlyReleasedInside) {
  folder_.put("QORVA0.SAV", 30, msv_file("A|B|1"));
  folder_.put("QORVA1.SAV", 20, msv_file("C|D|2"));
  open(1);
  const Rect slot1 = mstart_slot_rect(1);
  // The slot's rectangle is half-open: its left edge x0 hits, its right edge x1 already misses.
  EXPECT_EQ(mstart_slot_hit(slot1.x0, slot1.y0), 1);
  EXPECT_EQ(mstart_slot_hit(slot1.x1, slot1.y0), -1);
  // The clock is set by hand, so the gaps between the clicks are exact.
  s().now_ms = 1000;
  feed(msv_mouse(kInputLeftDown, 720, 225));
  EXPECT_EQ(feed(msv_mouse(kInputLeftUp, 720, 225)), 0);
  EXPECT_EQ(v().selected, 1);
  s().now_ms = 1500;
  feed(msv_mouse(kInputLeftDown, 720, 225));
  EXPECT_EQ(feed(msv_mouse(kInputLeftUp, 720, 225)), 0) << "500 ms apart is no double click";
  // 1999 is 499 ms after the click at 1500, which pairs with it although it came too late for the
  // first. The choice is given at the second release.
  s().now_ms = 1999;
  feed(msv_mouse(kInputLeftDown, 720, 225));
  std::string name;
  EXPECT_EQ(feed(msv_mouse(kInputLeftUp, 720, 225), &name), 1);
  EXPECT_EQ(name, "QORVA1.SAV");

  open(1);
  // The press only arms the button. Moving to x 900 leaves it, and a release there does nothing.
  feed(msv_mouse(kInputLeftDown, 940, 610));
  EXPECT_EQ(v().pressed_button, 2);
  feed(msv_mouse(kInputMouseMove, 900, 610));
  EXPECT_EQ(v().pressed_inside, 0);
  EXPECT_EQ(feed(msv_mouse(kInputLeftUp, 900, 610)), 0) << "Go Back released outside";
  feed(msv_mouse(kInputLeftDown, 940, 610));
  // The release need not be on the pixel pressed, just inside the same button.
  EXPECT_EQ(feed(msv_mouse(kInputLeftUp, 941, 611)), -1);
  const InputEvent close = msv_key(kInputClose, 0);
  EXPECT_EQ(feed(close), -1) << "the screen is closed";
}

TEST_F(ModernSavesTest, TheGamesDialogEndingClosesTheScreen) {
  open(1);
  // The second value, 2, is the phase of a call's exit. The saved-game mode goes back to 0 with
  // it, and the screen closes.
  CallEvent exit{130, 2, 1, 0x1130000E, 0, -1, 0, 0};
  modern_startup_on_call(exit);
  EXPECT_EQ(modern_saves_shown(), 0);
  EXPECT_EQ(s().input.saves_mode, 0);
  EXPECT_EQ(modern_saves_mode(), 0);
}

TEST_F(ModernSavesTest, ThePictureBoxesTheSelectedSlotGoldWhenFocusedAndTealWhenNot) {
  folder_.put("QORVA0.SAV", 30, msv_file("A|B|1"));
  open(1);
  std::vector<uint32_t> canvas(static_cast<size_t>(kMstartWidth) * kMstartHeight);
  const Rect r0 = mstart_slot_rect(0), r1 = mstart_slot_rect(1);
  auto at = [&canvas](int32_t x, int32_t y) { return canvas[static_cast<size_t>(y) * kMstartWidth + x]; };
  mstart_slots_screen(canvas.data(), v(), 1);
  EXPECT_EQ(at(r0.x0, r0.y0), 0xA78D58u);
  // Inside the box the fill is teal even with focus; gold is for the border alone.
  EXPECT_EQ(at(r0.x0 + 3, r0.y1 - 3), 0x2D7775u);
  EXPECT_NE(at(r1.x0, r1.y0), 0x2D3738u) << "no box on a slot neither selected nor under the pointer";
  // Redrawn on the same canvas without focus, the border must replace the gold already there.
  mstart_slots_screen(canvas.data(), v(), 0);
  EXPECT_EQ(at(r0.x0, r0.y0), 0x2D7775u);
  // Two pixels inside slot 1, so the pointer is over it while slot 0 stays selected.
  feed(msv_mouse(kInputMouseMove, r1.x0 + 2, r1.y0 + 2));
  mstart_slots_screen(canvas.data(), v(), 1);
  EXPECT_EQ(at(r1.x0, r1.y0), 0x2D3738u);
}

// The screen's pictures over the startup art of a pack of ours in block letters.
struct ModernSavesPictures : PackReaderTest, MsvDriver {
  std::vector<uint32_t> canvas = std::vector<uint32_t>(static_cast<size_t>(kMstartWidth) * kMstartHeight);

  // begin resets the startup, and a reset releases prepared art, so the pack is loaded and the art
  // prepared after it.
  void SetUp() override {
    PackReaderTest::SetUp();
    begin();
    ModernPackWriter w;
    w.add_startup(modern_pack_startup_letters());
    // load_folder answers with a message; an empty one means the pack was read.
    ASSERT_EQ(load_folder(w), "");
    ASSERT_EQ(startup_art_prepare_to_end(), 1) << startup_art.message;
  }
  void TearDown() override {
    // Releases the art before the pack fixture beneath it is torn down, the reverse of the order
    // in SetUp.
    end();
    PackReaderTest::TearDown();
  }
  // The view drawn as the startup draws it; of the pointer only its focus counts here (the screen keeps the
  // position it was given).
  void expect_golden(const char* name, const StartupPointer& pointer = StartupPointer{-1, -1, -1, 0, 0, 1}) {
    modern_startup_draw_view(kStartupViewSlots, canvas.data(), pointer);
    expect_golden_png(std::filesystem::path(QOR_SOURCE_DIR) / "tests/modern/golden" / name, canvas.data(),
                      kMstartWidth, kMstartHeight);
  }
};

TEST_F(ModernSavesPictures, LoadingNothingSavedSavesListedAndSavingIntoTheSlotSavedBefore) {
  // Nothing saved: ten "(Empty)" slots, the first selected, "OK" disabled.
  open(1);
  expect_golden("startup_slots_empty.png");
  // Closes the screen so that the next open lists the folder again with the files added below.
  press(27);

  // Four games, one of them unreadable, listed newest first; the third selected and focused, the
  // pointer over the fifth, empty slot.
  folder_.put("QORVA0.SAV", 40, msv_file("Hammurabi|Babylonians|-500"));
  folder_.put("QORVA1.SAV", 30, msv_file("Caesar|Romans|1850"));
  folder_.put("BROKEN.SAV", 20, msv_file("not a saved game"));
  folder_.put("QORVA2.SAV", 10, msv_file("Abcdefghijklm|Abcdefghijk|0"));
  open(1);
  // Two steps down from slot 0 select slot 2, the unreadable BROKEN.SAV shown by its file name.
  press(40);
  press(40);
  const Rect slot4 = mstart_slot_rect(4);
  // The position has to go in as an event, since the pointer given to expect_golden carries -1 for
  // its place.
  feed(msv_mouse(kInputMouseMove, static_cast<int16_t>(slot4.x0 + 40), static_cast<int16_t>(slot4.y0 + 10)));
  expect_golden("startup_slots_load.png");
  press(27);

  // Saving into the empty slot after the four gives the free name; the next save preselects it, drawn
  // with the window out of focus.
  std::string name;
  open(2);
  // Four steps reach slot 4, the first empty one. QORVA0 to QORVA2 are listed, so the free name is
  // QORVA3.SAV.
  for (int32_t i = 0; i < 4; ++i) press(40);
  ASSERT_EQ(press(13, &name), 1);
  ASSERT_EQ(name, "QORVA3.SAV");
  // Stands in for the game writing the file; the slot preselected next now holds a game.
  folder_.put(name, 5, msv_file("Shaka|Zulus|-3000"));
  open(2);
  ASSERT_EQ(v().selected, 4);
  expect_golden("startup_slots_save.png", StartupPointer{-1, -1, -1, 0, 0, 0});
}

}  // namespace
