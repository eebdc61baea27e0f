// The saved-game picker of the DOS instances: announced by the game's two file calls, filled from a folder
// of saves (the ten newest, the free name past unlisted files), drawn as the DOS program's list over the
// front page (saved and restored for the save list and on the PC-98 page), its ten input ops and its
// answers, through the instance, the multiplexer and the controller's file-dialog road; with goldens of
// both lists on the VGA, EGA and PC-98 canvases.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dos/core/dos_instance.h"
#include "dos/core/dos_mux.h"
#include "dos/core/draw/dos_box.h"
#include "dos/dos_routines.h"
#include "dos/play/dos_saves.h"
#include "dos_draw_fixture.h"
#include "dos_golden.h"
#include "formats/dos/dosfmt_data.h"
#include "present/pres_controller.h"
#include "present/pres_ops.h"
#include "present/pres_route.h"
#include "present/probe.h"
#include "support/dos_saves_folder.h"

namespace {

constexpr uint32_t kPickerLoadReturn = 0x11E00807, kPickerSaveReturn = 0x1198017D;

CallEvent picker_call(int32_t kind, uint8_t phase) {
  CallEvent c{};
  c.hook = kind == 1 ? 130 : 74;
  c.phase = phase;
  c.return_address = kind == 1 ? kPickerLoadReturn : kPickerSaveReturn;
  c.site = -1;
  return c;
}

DosPickerCommand picker_op(uint8_t op, int32_t x = -1, int32_t y = -1, uint8_t character = 0, uint8_t other = 0) {
  DosPickerCommand c{};
  c.op = op;
  c.character = character;
  c.other = other;
  c.x = x;
  c.y = y;
  return c;
}

DosSaveFields picker_fields(int16_t nation, int16_t year, int16_t difficulty, const char* leader, const char* plural) {
  DosSaveFields f;
  f.nation = nation;
  f.year = year;
  f.difficulty = difficulty;
  f.leader = leader;
  f.plural = plural;
  return f;
}

class DosSavesPicker : public DosDrawTest {
 protected:
  // An instance whose picker lists the test's folder; its watched sites unresolved (return addresses count).
  void ready(DosEngine* e) {
    e->probes.find_callsite = [](uint16_t, uint32_t) { return static_cast<int16_t>(-1); };
    const DosSavesFiles files{DosSavesFolder::list, DosSavesFolder::read};
    dos_saves_set_files(e, &files);
    dos_saves_reset(e);
  }
  // Announced and opened.
  void open(DosEngine* e, int32_t kind) {
    const CallEvent c = picker_call(kind, 1);
    dos_saves_call(e, &c);
    ASSERT_EQ(dos_saves_mode(e), kind);
    ASSERT_EQ(dos_saves_open(e), 1);
  }
  void end(DosEngine* e, int32_t kind) {
    const CallEvent c = picker_call(kind, 2);
    dos_saves_call(e, &c);
  }
  int32_t input(DosEngine* e, const DosPickerCommand& c, std::string* answer = nullptr) {
    char name[13] = "untouched";
    const int32_t r = dos_saves_input(e, &c, name);
    if (answer) *answer = name;
    return r;
  }
  // The centre of row r of the picker's menu.
  static int32_t row_y(const DosEngine* e, int32_t r) {
    const DosMenu& m = e->saves.menu;
    return m.top + 4 + (m.first_item + r) * m.row_height + m.row_height / 2;
  }
  static int32_t row_x(const DosEngine* e) { return e->saves.menu.left + 10; }
  std::vector<std::string> lines(const DosEngine* e) {
    std::vector<std::string> out;
    for (const DosSavesSlot& s : e->saves.slots) out.emplace_back(s.line);
    return out;
  }
  DosSavesFolder folder;
};

TEST_F(DosSavesPicker, NoSavesShowTenEmptySlotsAndEveryChoiceCancelsALoad) {
  DosDrawEngine vga(0);
  ready(vga);
  open(vga, 1);
  EXPECT_EQ(lines(vga), std::vector<std::string>(10, " (none)"));
  EXPECT_EQ(vga->saves.menu.item_count, 10);
  EXPECT_STREQ(vga->saves.free_name, "QORVA0.SAV");
  for (int32_t r = 0; r < 10; ++r) {
    vga->saves.showing = 1;
    vga->saves.menu.selected = static_cast<int8_t>(r);
    std::string answer;
    EXPECT_EQ(input(vga, picker_op(3), &answer), -1) << r;
    EXPECT_EQ(answer, "untouched");
    EXPECT_EQ(dos_saves_showing(vga), 0);
  }
  EXPECT_EQ(input(vga, picker_op(3)), -1) << "no longer showing";
}

TEST_F(DosSavesPicker, TheTenNewestWithTheirLinesAndAFreeNamePastUnlistedFiles) {
  for (int32_t n = 1; n <= 12; ++n) {
    folder.put("QORVA" + std::to_string(n) + ".SAV", 100u + n,
               dos_save_packed(picker_fields(2, static_cast<int16_t>(n * 100 - 600), 3, "NAME", "FOLK")));
  }
  folder.put("BAD.SAV", 500, {1, 2, 3});
  folder.put("OLD.SAV", 400, dos_save_old_image(picker_fields(1, -32768, 4, "GREAT\xC9", "NORTH")));
  folder.put("HARD.SAV", 300, dos_save_packed(picker_fields(1, 1900, 5, "X", "Y")));
  // QORVA0.SAV is a file the listing does not give (another folder's, say): the free name passes it.
  DosSavesFiles files{[](const char* ext, HostFileEntry* out, int32_t capacity) {
                        return DosSavesFolder::list(ext, out, capacity);
                      },
                      [](const char* name, void* buffer, uint32_t size, uint32_t* length) {
                        if (std::strcmp(name, "QORVA0.SAV") == 0) return 2;
                        return DosSavesFolder::read(name, buffer, size, length);
                      }};
  DosDrawEngine vga(0);
  ready(vga);
  dos_saves_set_files(vga, &files);
  open(vga, 1);
  EXPECT_STREQ(vga->saves.free_name, "QORVA13.SAV");
  const std::vector<std::string> want = {" BAD.SAV",
                                         " Emperor GREATE of NORTH, -32768 BC",
                                         " HARD.SAV",
                                         " King NAME of FOLK, 600 AD",
                                         " King NAME of FOLK, 500 AD",
                                         " King NAME of FOLK, 400 AD",
                                         " King NAME of FOLK, 300 AD",
                                         " King NAME of FOLK, 200 AD",
                                         " King NAME of FOLK, 100 AD",
                                         " King NAME of FOLK, 0 AD"};
  EXPECT_EQ(lines(vga), want);
  EXPECT_EQ(vga->saves.slots[0].readable, 0);
  EXPECT_EQ(vga->saves.slots[1].readable, 1);
  EXPECT_EQ(vga->saves.slots[2].readable, 0) << "difficulty 5 is no valid summary: the name shows";
  EXPECT_STREQ(vga->saves.slots[9].name, "QORVA6.SAV");
  // Every listed name is taken too: a folder full of QORVA names moves the free name on.
  std::string answer;
  vga->saves.menu.selected = 0;
  EXPECT_EQ(input(vga, picker_op(3), &answer), 1) << "an unreadable file can still be loaded";
  EXPECT_EQ(answer, "BAD.SAV");
}

TEST_F(DosSavesPicker, AFreeNameWhoseFileExistsIsDroppedWhenTheListingIsFull) {
  DosSavesFiles files{[](const char*, HostFileEntry* out, int32_t capacity) {
                        for (int32_t i = 0; i < capacity; ++i) {
                          out[i] = HostFileEntry{};
                          std::snprintf(out[i].name, sizeof out[i].name, "F%d.SAV", i);
                        }
                        return capacity;
                      },
                      [](const char*, void*, uint32_t, uint32_t*) { return 0; }};
  DosDrawEngine vga(0);
  ready(vga);
  dos_saves_set_files(vga, &files);
  open(vga, 2);
  EXPECT_STREQ(vga->saves.free_name, "");
  // Chosen to save, an empty slot then has no name to give: event 2 and a cancel. No slot is empty
  // here, so clear one.
  vga->saves.slots[4].name[0] = 0;
  vga->saves.menu.selected = 4;
  const uint32_t missing = dos_data_counter(2);
  EXPECT_EQ(input(vga, picker_op(3)), -1);
  EXPECT_EQ(dos_data_counter(2), missing + 1);
}

TEST_F(DosSavesPicker, TheTenOps) {
  for (int32_t n = 0; n < 4; ++n)
    folder.put("QORVA" + std::to_string(n) + ".SAV", 10u - n, dos_save_old_image(picker_fields(0, 10, 0, "A", "B")));
  DosDrawEngine vga(0);
  ready(vga);
  open(vga, 1);
  DosEngine* e = vga;
  const int32_t x = row_x(e);
  struct Step {
    DosPickerCommand command;
    int32_t result;
    int32_t selected;
    uint8_t pressed;
  };
  const Step steps[] = {
      {picker_op(1), 0, 0, 0},                       // up at the top: nothing
      {picker_op(2), 0, 1, 0},                       // down
      {picker_op(6), 0, 1, 0},                       // Alt with V: nothing
      {picker_op(9, x, row_y(e, 5)), 0, 1, 0},       // a move before a press: nothing
      {picker_op(10, x, row_y(e, 5)), 0, 1, 0},      // a release before a press: nothing
      {picker_op(7, -1, -1, '('), 0, 4, 0},          // the next row keyed "(" after row 1: the first empty slot
      {picker_op(7, -1, -1, 'Q'), 0, 4, 0},          // no row keyed so
      {picker_op(8, x, row_y(e, 2)), 0, 2, 1},       // press on row 2
      {picker_op(9, x, row_y(e, 3)), 0, 3, 1},       // dragged to row 3
      {picker_op(9, x, 2), 0, -1, 1},                // off the rows: none
      {picker_op(10, x, row_y(e, 0), 0, 1), 0, 0, 1},  // released with the other button held: no choice
      {picker_op(0), 0, 0, 1},                       // ops outside 1-10
      {picker_op(11), 0, 0, 1},
      {picker_op(10, x, row_y(e, 1)), 1, 1, 0},      // released on row 1: chosen
  };
  for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
    const Step& s = steps[i];
    std::string answer;
    EXPECT_EQ(input(e, s.command, &answer), s.result) << i;
    EXPECT_EQ(e->saves.menu.selected, s.selected) << i;
    EXPECT_EQ(e->saves.pressed, s.pressed) << i;
    if (s.result == 1) EXPECT_EQ(answer, "QORVA1.SAV") << i;
  }
  EXPECT_EQ(dos_saves_showing(e), 0);
  EXPECT_EQ(dos_saves_input(e, nullptr, nullptr), -1) << "not showing";
  // Enter, Alt with H, Escape; the bottom row stops the cursor; null records.
  ASSERT_EQ(dos_saves_open(e), 1);
  EXPECT_EQ(dos_saves_input(e, nullptr, nullptr), 0);
  for (int32_t i = 0; i < 12; ++i) input(e, picker_op(2));
  EXPECT_EQ(e->saves.menu.selected, 9);
  input(e, picker_op(1));
  EXPECT_EQ(input(e, picker_op(5)), -1) << "row 8 is an empty slot";
  ASSERT_EQ(dos_saves_open(e), 1);
  std::string answer;
  EXPECT_EQ(input(e, picker_op(3), &answer), 1);
  EXPECT_EQ(answer, "QORVA0.SAV");
  EXPECT_STREQ(e->saves.last, "QORVA0.SAV");
  ASSERT_EQ(dos_saves_open(e), 1);
  EXPECT_EQ(input(e, picker_op(4)), -1);
  EXPECT_STREQ(e->saves.last, "") << "a cancelled load forgets the last name";
  // A press outside the rows released there answers -1.
  ASSERT_EQ(dos_saves_open(e), 1);
  EXPECT_EQ(input(e, picker_op(8, 2, 2)), 0);
  EXPECT_EQ(e->saves.menu.selected, -1);
  EXPECT_EQ(input(e, picker_op(10, 2, 2)), -1);
  // Slot 22 stops the input; what was drawn stays.
  ASSERT_EQ(dos_saves_open(e), 1);
  input(e, picker_op(8, x, row_y(e, 2)));
  dos_saves_close(e);
  EXPECT_EQ(dos_saves_showing(e), 0);
  EXPECT_EQ(e->saves.pressed, 0);
  EXPECT_EQ(e->saves.drawn, 1);
  EXPECT_EQ(input(e, picker_op(3)), -1);
}

TEST_F(DosSavesPicker, TheSaveListOpensOnTheLastNameAndGivesTheFreeNameForAnEmptySlot) {
  folder.put("MINE.SAV", 5, dos_save_old_image(picker_fields(0, 10, 0, "A", "B")));
  folder.put("qorva0.sav", 9, dos_save_old_image(picker_fields(0, 10, 0, "A", "B")));
  DosDrawEngine vga(0);
  ready(vga);
  open(vga, 2);
  EXPECT_EQ(vga->saves.menu.selected, 0);
  EXPECT_STREQ(vga->saves.free_name, "QORVA1.SAV");
  vga->saves.menu.selected = 5;
  std::string answer;
  EXPECT_EQ(input(vga, picker_op(3), &answer), 1);
  EXPECT_EQ(answer, "QORVA1.SAV");
  EXPECT_STREQ(vga->saves.last, "QORVA1.SAV");
  EXPECT_EQ(input(vga, picker_op(3)), -1);
  end(vga, 2);
  // The next save list opens on the last name's slot, found without case; a load list on the first.
  std::strcpy(vga->saves.last, "mine.SAV");
  open(vga, 2);
  EXPECT_EQ(vga->saves.menu.selected, 1);
  EXPECT_EQ(input(vga, picker_op(4)), -1);
  EXPECT_STREQ(vga->saves.last, "mine.SAV") << "a cancelled save keeps it";
  end(vga, 2);
  open(vga, 1);
  EXPECT_EQ(vga->saves.menu.selected, 0);
  end(vga, 1);
  EXPECT_EQ(dos_saves_mode(vga), 0);
  EXPECT_EQ(dos_saves_open(vga), 0) << "nothing announced";
}

TEST_F(DosSavesPicker, ThePageIsKeptForTheSaveListAndOnThePc98Page) {
  struct Case {
    int32_t instance;
    int32_t kind;
    bool kept;
  };
  for (const Case& k : {Case{0, 1, false}, Case{0, 2, true}, Case{1, 1, false}, Case{1, 2, true}, Case{2, 1, true},
                        Case{2, 2, true}}) {
    DosDrawEngine d(k.instance);
    DosEngine* e = d;
    ready(e);
    dos_screen_build_ega_map(e, d.front());
    DosSurface* page = &d.front()->pages[0];
    for (int32_t i = 0; i < page->pitch * page->height; ++i) page->pixels[i] = static_cast<uint8_t>(i % 13);
    const std::vector<uint8_t> before(page->pixels, page->pixels + page->pitch * page->height);
    d.front()->palette.rgb[5] = 33;
    dos_back_screen(e)->palette.rgb[5] = 44;
    open(e, k.kind);
    EXPECT_EQ(e->saves.page_saved, k.kept ? 1 : 0) << k.instance << "/" << k.kind;
    EXPECT_EQ(d.front()->palette.rgb[5], k.kept ? 44 : 33) << "the back screen's palette while shown";
    EXPECT_TRUE(dos_replica_active(e, k.kind == 1 ? 4 : 29));
    ASSERT_EQ(dos_saves_open(e), 1) << "a second opening keeps the first copy";
    end(e, k.kind);
    EXPECT_FALSE(dos_replica_active(e, k.kind == 1 ? 4 : 29));
    const bool same = std::memcmp(before.data(), page->pixels, before.size()) == 0;
    EXPECT_EQ(same, k.kept) << k.instance << "/" << k.kind;
    EXPECT_EQ(d.front()->palette.rgb[5], 33);
    EXPECT_EQ(e->saves.page_saved, 0);
  }
}

TEST_F(DosSavesPicker, ASecondAnnouncementEndsTheFirstAndCountsEvent22) {
  DosDrawEngine vga(0);
  ready(vga);
  DosSurface* page = &vga.front()->pages[0];
  std::memset(page->pixels, 9, 64000);
  open(vga, 2);
  const uint32_t border = static_cast<uint32_t>(vga->saves.border);
  const uint32_t order = dos_data_counter(22);
  const CallEvent again = picker_call(1, 1);
  dos_saves_call(vga, &again);
  EXPECT_EQ(dos_data_counter(22), order + 1);
  EXPECT_EQ(dos_saves_mode(vga), 1);
  EXPECT_EQ(vga->saves.drawn, 0);
  EXPECT_EQ(page->pixels[0], 9) << "the first picker's page is back";
  EXPECT_FALSE(dos_replica_active(vga, 29));
  // Each save list draws the next "border" number; other calls and other sites are not watched.
  end(vga, 1);
  open(vga, 2);
  EXPECT_EQ(static_cast<uint32_t>(vga->saves.border), border + 1);
  end(vga, 2);
  CallEvent other = picker_call(1, 1);
  other.return_address = kPickerSaveReturn;
  dos_saves_call(vga, &other);
  other = picker_call(2, 1);
  other.hook = 75;
  dos_saves_call(vga, &other);
  EXPECT_EQ(dos_saves_mode(vga), 0);
  // A resolved site goes by its call-site index alone.
  vga->probes.find_callsite = [](uint16_t hook, uint32_t) { return static_cast<int16_t>(hook == 130 ? 7 : 8); };
  dos_saves_reset(vga);
  CallEvent resolved = picker_call(1, 1);
  dos_saves_call(vga, &resolved);
  EXPECT_EQ(dos_saves_mode(vga), 0);
  resolved.site = 7;
  resolved.return_address = 0;
  dos_saves_call(vga, &resolved);
  EXPECT_EQ(dos_saves_mode(vga), 1);
}

TEST_F(DosSavesPicker, TheHeadingOnThePc98PageAndTheLinesOfTheYears) {
  DosDrawEngine pc98(2), vga(0);
  ready(pc98);
  ready(vga);
  open(pc98, 1);
  open(vga, 1);
  EXPECT_EQ(static_cast<uint8_t>(pc98->saves.heading[0]), 0x94);
  EXPECT_EQ(static_cast<uint8_t>(vga->saves.heading[0]), 0x8E);
  EXPECT_STREQ(vga->saves.heading + 1, "Load which game?") << "its line feed taken off";
  EXPECT_EQ(pc98->saves.menu.scheme, 4);
  EXPECT_EQ(dos_saves_scale(pc98), 2);
  EXPECT_EQ(dos_saves_scale(vga), 1);
  struct Case {
    int16_t year;
    int16_t difficulty;
    const char* line;
  };
  for (const Case& k : {Case{-32768, 0, " Chief L of N, -32768 BC"}, Case{-32767, 1, " Lord L of N, 32767 BC"},
                        Case{32767, -1, "  L of N, 32767 AD"}, Case{0, 4, " Emperor L of N, 0 AD"}}) {
    DosSaveSummary s{};
    s.year = k.year;
    s.difficulty = k.difficulty;
    std::strcpy(s.leader_name, "L");
    std::strcpy(s.nation_name, "N");
    char line[64];
    dos_save_line(&s, "X.SAV", line, sizeof line);
    EXPECT_STREQ(line, k.line);
  }
  // A line never passes its 64 bytes.
  DosSaveSummary wide{};
  std::memset(wide.leader_name, 'W', 13);
  std::memset(wide.nation_name, 'V', 11);
  char line[24];
  std::memset(line, 'Z', sizeof line);
  dos_save_line(&wide, nullptr, line, 20);
  EXPECT_EQ(std::strlen(line), 19u);
  EXPECT_EQ(line[20], 'Z');
}

TEST_F(DosSavesPicker, ThroughTheRoutineTableTheMultiplexerAndTheFileDialogRoad) {
  folder.put("QORVA0.SAV", 9, dos_save_packed(picker_fields(3, -500, 2, "RULER", "LANDS")));
  dos_install_routines();
  dos_mux_set_engines(5, 2);  // VGA and PC-98, the PC-98 shown
  for (int32_t i : {0, 2}) {
    DosEngine* e = dos_instance(i);
    dos_frame_ready(e);
    dos_engine_reset_screens(e);
    ready(e);
  }
  const CallEvent c = picker_call(2, 1);
  for (int32_t i : {0, 2}) dos_saves_call(dos_instance(i), &c);
  pres_startup_reset();
  const auto kind_before = pres_ctl.active_kind;
  pres_ctl.active_kind = kKindDos;
  EXPECT_EQ(pres_startup_start(0), 0) << "an open dialog while a save name is wanted";
  ASSERT_EQ(pres_startup_start(1), 1);
  EXPECT_EQ(dos_routines.mux_saves_shown(), 1);
  EXPECT_EQ(dos_routines.mux_saves_scale(), 2);
  dos_mux_select(0);
  EXPECT_EQ(dos_routines.mux_saves_scale(), 1) << "the VGA save list's points are its own";
  dos_mux_select(2);
  EXPECT_EQ(dos_instance(0)->saves.showing, 1) << "every enabled instance opens";
  InputEvent down{};
  down.kind = kInputKeyDown;
  down.vk = 40;
  char name[13] = {};
  EXPECT_EQ(pres_startup_feed(&down, name), 0);
  EXPECT_EQ(dos_instance(2)->saves.menu.selected, 1);
  down.vk = 13;
  EXPECT_EQ(pres_startup_feed(&down, name), 1);
  EXPECT_STREQ(name, "QORVA1.SAV") << "the shown instance's free name";
  EXPECT_EQ(pres_startup_finish(), 0);
  pres_startup_reset();
  const CallEvent x = picker_call(2, 2);
  for (int32_t i : {0, 2}) dos_saves_call(dos_instance(i), &x);
  // The other looks reach the services through the table.
  char free_name[13];
  EXPECT_EQ(dos_routines.save_free_name(nullptr, 0, free_name), 1);
  EXPECT_STREQ(free_name, "QORVA0.SAV");
  dos_mux_set_engines(1, 0);
  dos_routines = DosRoutines{};
  pres_ctl.active_kind = kind_before;  // the later suites' instances are not the shown look
}

// The lists as drawn: the load list straight over the page, the save list in its tiled border; on the
// PC-98 page in its colour scheme.
TEST_F(DosSavesPicker, Goldens) {
  folder.put("QORVA3.SAV", 30, dos_save_packed(picker_fields(1, -2500, 1, "ARDA", "HILLFOLK")));
  folder.put("QORVA1.SAV", 20, dos_save_old_image(picker_fields(4, 1850, 3, "BRAN", "RIVERMEN")));
  folder.put("BROKEN.SAV", 10, {0x7F});
  for (int32_t instance = 0; instance < 3; ++instance) {
    for (int32_t kind = 1; kind <= 2; ++kind) {
      DosDrawEngine d(instance);
      ready(d);
      dos_screen_build_ega_map(d, d.front());
      // Tiles of the sprite page that show which of them the border took.
      DosSurface* sprites = &d.front()->pages[2];
      for (int32_t y = 0; y < sprites->height; ++y)
        for (int32_t x = 0; x < sprites->width; ++x)
          sprites->pixels[y * sprites->pitch + x] = static_cast<uint8_t>((x / 8 + y / 8) % 6 + 1 + ((x ^ y) & 1) * 8);
      open(d, kind);
      input(d, picker_op(2));
      static const char* const kNames[3] = {"vga", "ega", "pc98"};
      const DosSurface* s = &d.front()->pages[0];
      dos_expect_golden(dos_draw_test_picture(s).data(), s->width, s->height,
                        std::string("saves_") + (kind == 1 ? "load_" : "save_") + kNames[instance] + ".png");
      end(d, kind);
    }
  }
}

}  // namespace
