// The conqueror ending over a game world and the data set's own pictures and tables (SLAM1, the
// trophy sheets, the portraits and palettes, SLAM1.PAL, the face and portrait tables; the PC-98
// set's SLAM1.PIC and SLAM2.SPC): the steps each instance plays on the virtual clock, the leaders'
// pictures, a second leader mid-way, the final texts, the bitmaps refused, and goldens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "dos/draw/dos_bitmaps.h"
#include "dos/draw/dos_pc98_set.h"
#include "dos/reports/dos_report.h"
#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_pc98.h"
#include "formats/dos/dosfmt_picture.h"
#include "support/dos_edition.h"
#include "tests/dos/dos_golden.h"
#include "tests/dos/dos_report_fixture.h"

namespace {

constexpr uint16_t kCqEnding = 152, kCqLeader = 153, kCqCopy = 93, kCqText = 101;
constexpr uint32_t kCqDialog = 0x1180154B, kCqTextReady = 0x11801EBB, kCqDissolveReady = 0x11801FA5,
                   kCqFinal = 0x11801764, kCqLeaderText1 = 0x11801E31, kCqLeaderText2 = 0x11801E86,
                   kCqFinalText1 = 0x118016D9, kCqFinalText2 = 0x11801722;

// The data set's pictures, each number asked for noted.
std::vector<int32_t> cq_asked;
int32_t cq_missing = -1;  // a picture the set does not have
const DosPicture* cq_picture(int32_t n) {
  cq_asked.push_back(n);
  return n == cq_missing ? nullptr : dos_data_picture(n);
}

class DosConqueror : public DosReportRows {
 protected:
  // The texts' font 6 too.
  static void SetUpTestSuite() { data_ = new DosDrawData(dos_edition_lettered(7)); }
  void SetUp() override {
    DosReportRows::SetUp();
    watch();
  }
  void TearDown() override {
    if (pc98_loaded_) dos_pc98_close();
    DosReportRows::TearDown();
  }
  void restart_at(int32_t index) {
    restart(index);
    watch();
  }
  // The PC-98 instance with the PC-98 set open.
  void restart_pc98() {
    static Pc98Edition edition;
    edition = pc98_edition();
    if (!pc98_loaded_) ASSERT_EQ(dos_pc98_load(pc98_edition_read, &edition, nullptr), 1);
    pc98_loaded_ = true;
    restart_at(2);
  }
  void watch() {
    e()->report.readers.picture = cq_picture;
    cq_asked.clear();
    cq_missing = -1;
  }
  bool asked(int32_t n) const { return std::count(cq_asked.begin(), cq_asked.end(), n) > 0; }

  void begin(uint64_t time = 1000) {
    call(kCqEnding, 1, kRepAtKind, {}, time);
    call(71, 1, kCqDialog, {}, time);
    window(kWinEvDialogCreated, 0x520, 148, time);
    call(71, 2, kCqDialog, {}, time);
  }
  void leader(uint16_t nation, int16_t id, uint64_t time) {
    gg_write16(gg::g_playerQorId, nation < 8 ? nation : 0, static_cast<uint16_t>(id));
    call(kCqLeader, 1, 0x11801000, {nation}, time);
  }
  void text(uint32_t at, const char* s, uint64_t time) {
    const uint32_t where = game_string(s);
    call(kCqText, 1, at, {lo(where), hi(where)}, time);
  }
  // A leader's whole turn as the game runs it: set-up, its two lines, the copies that let the text
  // and the dissolve go on.
  void conquer(uint16_t nation, int16_t id, const char* first, const char* second, uint64_t time) {
    leader(nation, id, time);
    text(kCqLeaderText1, first, time + 100);
    text(kCqLeaderText2, second, time + 100);
    dos_report_frame(e(), time + 5'000'000);
    call(kCqCopy, 1, kCqTextReady, {}, time + 5'000'000);
    call(kCqCopy, 1, kCqDissolveReady, {}, time + 5'000'000);
    dos_report_frame(e(), time + 10'000'000);
  }
  void finish(const char* first, const char* second, uint64_t time) {
    text(kCqFinalText1, first, time);
    text(kCqFinalText2, second, time);
    call(kCqCopy, 1, kCqFinal, {}, time);
  }
  // The player's reports as "name mark value @frame".
  std::vector<std::string> trace() const {
    std::vector<std::string> out;
    for (const CityStep& s : city_steps()) {
      if (s.kind != 3) continue;
      char line[96];
      std::snprintf(line, sizeof line, "%s %s %d @%u", s.name.c_str(), s.mark.c_str(), s.value, s.count);
      out.push_back(line);
    }
    return out;
  }
  std::vector<CityStep> conq() const {
    std::vector<CityStep> out;
    for (const CityStep& s : city_steps())
      if (s.name.rfind("conq_", 0) == 0) out.push_back(s);
    return out;
  }
  std::vector<std::string> conq_names() const {
    std::vector<std::string> out;
    for (const CityStep& s : conq()) out.push_back(s.name);
    return out;
  }
  bool pc98_loaded_ = false;
};


// The player's trace from the leader's set-up to its hold at the text, each instance; then the text
// and the dissolve once the game's copies allow them.
TEST_F(DosConqueror, EachInstancePlaysItsStepsOnTheVirtualClock) {
  struct Case {
    int32_t index;
    std::vector<std::string> to_hold, after;
  };
  std::vector<std::string> pc98 = {"start - 3 @0", "conq_leader OVL11 1160 3 @0"};
  for (uint32_t f = 0; f < 16; ++f) pc98.push_back("wait OVL11 1198 1 @" + std::to_string(f));
  pc98.push_back("conq_head OVL11 11F0 0 @16");
  for (uint32_t f = 16; f < 32; ++f) pc98.push_back("wait OVL11 11FF 1 @" + std::to_string(f));
  pc98.push_back("conq_trophy O9:1299 0 @32");
  pc98.push_back("hold O9:1367 0 @32");
  const Case cases[] = {
      // The 256-colour screen fades out over 5 x 6 frames (its first fade a frame late), in over 8 x 6.
      {0,
       {"start - 3 @0", "conq_leader O9:0F79 3 @0", "fade O9:1079 5 @0", "conq_head O9:11B3 0 @31",
        "fade O9:124C 8 @31", "conq_trophy O9:1299 0 @79", "hold O9:1367 0 @79"},
       {"conq_text O9:13F3 0 @350", "hold O9:14E9 0 @350", "conq_dissolve O9:1518 30 @350",
        "dissolve O9:1518 30 @350", "conq_shown O9:1538 0 @569", "end - 0 @569"}},
      {1,
       {"start - 3 @0", "conq_leader O9:0F79 3 @0", "wait O9:1069 0 @0", "conq_head O9:11B3 0 @0",
        "wait O9:11F1 0 @0", "conq_trophy O9:1299 0 @0", "hold O9:1367 0 @0"},
       {"conq_text O9:13F3 0 @299", "hold O9:14E9 0 @299", "conq_dissolve O9:1518 30 @299",
        "dissolve O9:1518 30 @299", "conq_shown O9:1538 0 @518", "end - 0 @518"}},
      {2, pc98, {"conq_text O9:13F3 0 @282", "hold O9:14E9 0 @282", "conq_shown O9:1538 0 @282", "end - 0 @282"}},
  };
  for (const Case& c : cases) {
    if (c.index == 2)
      restart_pc98();
    else
      restart_at(c.index);
    begin(1000);
    leader(2, 3, 1000);
    dos_report_frame(e(), 5'000'000);
    EXPECT_EQ(trace(), c.to_hold) << c.index;
    city_steps().clear();
    call(kCqCopy, 1, kCqTextReady, {}, 5'000'000);
    call(kCqCopy, 1, kCqDissolveReady, {}, 5'000'000);
    dos_report_frame(e(), 10'000'000);
    EXPECT_EQ(trace(), c.after) << c.index;
  }
}

TEST_F(DosConqueror, TheNextLeadersFadesTakeTheirWholeLength) {
  begin(1000);
  conquer(1, 1, "A", "B", 1000);
  city_steps().clear();
  leader(2, 2, 20'000'000);
  dos_report_frame(e(), 25'000'000);
  const std::vector<CityStep> s = conq();
  ASSERT_EQ(conq_names(), (std::vector<std::string>{"conq_leader", "conq_head", "conq_trophy"}));
  EXPECT_EQ(s[1].count - s[0].count, 30u) << "5 fade steps of 6 frames";
  EXPECT_EQ(s[2].count - s[1].count, 48u) << "8 fade steps of 6 frames";
  EXPECT_EQ(s[2].value, 6) << "the second trophy at the row's other end";
}

// The 256-colour screen keeps the series' portraits and takes SLAM2.PIC; the sixteen colours take
// KINK00 and KINK03 for leaders 0 and 3, and SLAG2.PIC.
TEST_F(DosConqueror, TheLeadersPicturesFollowTheScreensColours) {
  struct Case {
    int32_t index;
    int16_t id;
    int16_t leader;
    int32_t portrait, sheet;
  };
  const Case cases[] = {
      {0, 3, 3, 73, 100}, {0, 0, 0, 70, 100}, {0, 6, 4, 74, 100},  // tribe 6's portrait row is 4
      {1, 3, 3, 85, 98},  {1, 0, 0, 84, 98},  {1, 5, 5, 75, 98},
  };
  for (const Case& c : cases) {
    restart_at(c.index);
    begin(1000);
    leader(2, c.id, 1000);
    EXPECT_EQ(e()->report.conquest.leader, c.leader) << c.index << " " << c.id;
    const std::vector<int32_t> want = {c.portrait, 130 + c.leader, 99, c.sheet, 144};
    EXPECT_EQ(cq_asked, want) << c.index << " " << c.id;
    EXPECT_EQ(e()->report.conquest.pictures.pictures[0], dos_data_picture(c.portrait));
    // Both face tables' rows are 200 and 20, 120 and 16 for every leader.
    EXPECT_EQ(e()->report.conquest.face_x, 200 - 20 - 90);
    EXPECT_EQ(e()->report.conquest.face_y, 120 - 16 - 64);
    EXPECT_EQ(dos_seq_running(&e()->report.player), 1);
  }
}

TEST_F(DosConqueror, TheLeadersTextsWaitForTheGamesCopiesThenTheFinalTexts) {
  begin(1000);
  ASSERT_EQ(step_names(), std::vector<std::string>{"report"});
  EXPECT_EQ(city_steps()[0].value, 114);
  EXPECT_EQ(e()->report.conquest.active, 1);
  text(kCqLeaderText1, "ROME FALLS", 1100);
  leader(2, 3, 1200);
  EXPECT_STREQ(e()->report.conquest.leader_text[0], "") << "the leader's set-up empties the texts";
  text(kCqLeaderText1, "ROME FALLS", 1300);
  text(kCqLeaderText2, "TO THE CONQUEROR", 1300);
  dos_report_frame(e(), 5'000'000);
  EXPECT_EQ(conq_names().back(), "conq_trophy");
  call(kCqCopy, 1, kCqTextReady, {}, 5'000'000);
  EXPECT_EQ(conq_names().back(), "conq_text");
  EXPECT_EQ(city_steps().back().mark, "O9:14E9");
  call(kCqCopy, 1, kCqDissolveReady, {}, 5'000'000);
  EXPECT_EQ(conq_names().back(), "conq_dissolve");
  dos_report_frame(e(), 60'000'000);
  EXPECT_EQ(conq_names().back(), "conq_shown");
  finish("THE WORLD", "IS YOURS", 61'000'000);
  EXPECT_STREQ(e()->report.conquest.final_text[1], "IS YOURS");
  EXPECT_EQ(conq_names().back(), "conq_final");
  EXPECT_EQ(conq().back().mark, "O9:0E5B");
  EXPECT_EQ(conq().back().value, 1) << "one trophy";
  EXPECT_EQ(conq().back().kind, 1) << "the module's own report";
  call(kCqEnding, 2, kRepAtKind, {}, 62'000'000);
  EXPECT_EQ(city_steps().back().name, "report_end");
  EXPECT_EQ(city_steps().back().value, 1);
  EXPECT_EQ(e()->report.conquest.active, 0);
}

TEST_F(DosConqueror, ASecondLeaderBeforeTheDissolveFinishesTheFirstAndRestarts) {
  begin(1000);
  leader(1, 0, 1200);
  dos_report_frame(e(), 5'000'000);
  call(kCqCopy, 1, kCqTextReady, {}, 5'000'000);
  ASSERT_EQ(conq_names().back(), "conq_text");
  leader(3, 5, 5'100'000);
  dos_report_frame(e(), 10'000'000);
  EXPECT_EQ(conq_names(), (std::vector<std::string>{"conq_leader", "conq_head", "conq_trophy", "conq_text",
                                                    "conq_leader", "conq_head", "conq_trophy"}));
  EXPECT_EQ(conq().back().value, 6) << "the second trophy's slot, the row's other end";
  EXPECT_EQ(e()->report.conquest.trophies.count, 2) << "the trophies stay";
  EXPECT_EQ(e()->report.conquest.text_ready, 0) << "each leader waits for its own copy";
  // During the dissolve the first leader's steps are run to their end before the next starts.
  call(kCqCopy, 1, kCqTextReady, {}, 10'000'000);
  call(kCqCopy, 1, kCqDissolveReady, {}, 10'000'000);
  ASSERT_EQ(conq_names().back(), "conq_dissolve");
  leader(4, 6, 10'000'100);
  const std::vector<std::string> names = conq_names();
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[names.size() - 2], "conq_shown");
  EXPECT_EQ(names.back(), "conq_leader");
}

TEST_F(DosConqueror, AnUnknownNationOrAMissingPictureShowsNoLeader) {
  struct Case {
    uint16_t nation;
    int16_t id;
    int32_t missing;
  };
  for (const Case c : {Case{8, 1, -1}, Case{2, 16, -1}, Case{2, -1, -1}, Case{2, 4, 99}, Case{2, 4, 144}}) {
    restart_at(0);
    cq_missing = c.missing;
    begin(1000);
    leader(c.nation, c.id, 1200);
    EXPECT_TRUE(conq().empty()) << c.nation << " " << c.id;
    EXPECT_EQ(e()->report.conquest.leader, -1);
    EXPECT_EQ(dos_seq_running(&e()->report.player), 0);
  }
}

TEST_F(DosConqueror, EveryGameCallAdvancesThePlayerAndTheEndAbandonsIt) {
  begin(1000);
  leader(2, 0, 1000);
  ASSERT_EQ(conq_names(), std::vector<std::string>{"conq_leader"}) << "fading out";
  call(30, 1, kRepAtKind, {}, 60'000'000);
  EXPECT_EQ(conq_names(), (std::vector<std::string>{"conq_leader", "conq_head", "conq_trophy"}))
      << "a later call of any game function";
  restart_at(0);
  begin(1000);
  leader(2, 0, 1000);
  call(kCqEnding, 2, kRepAtKind, {}, 2000);
  EXPECT_EQ(dos_seq_running(&e()->report.player), 0);
  const std::vector<std::string> names = step_names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "abandon"), 1);
  dos_report_frame(e(), 60'000'000);
  EXPECT_EQ(conq_names(), std::vector<std::string>{"conq_leader"}) << "nothing plays after the end";
}

TEST_F(DosConqueror, ThePc98EndingReturnsWithoutAFadeAndDrawsItsHeadFromTheSheet) {
  restart_pc98();
  begin(1000);
  EXPECT_EQ(st().fade, 0) << "the PC-98 ending returns without a fade";
  leader(2, 3, 1000);
  EXPECT_EQ(e()->report.conquest.sheet_parsed, 1) << "SLAM2.SPC";
  EXPECT_TRUE(cq_asked.empty()) << "no DOS pictures";
  dos_report_frame(e(), 5'000'000);
  EXPECT_EQ(e()->report.conquest.slam_loaded, 1) << "SLAM1.PIC on page 2";
  // Faded in to SLAM1's levels with colour 15 white.
  const Pc98Picture* slam = dos_pc98_picture("SLAM1.PIC");
  ASSERT_NE(slam, nullptr);
  for (int32_t k = 0; k < 45; ++k) EXPECT_EQ(e()->report.conquest.work[k], slam->palette[k] & 15) << k;
  EXPECT_EQ(e()->report.conquest.work[45], 15);
  // The head of leader 3 is the sheet's frame 2, in colour 1 + 2 at nation 2's place (x 106, y 96).
  const DosSurface* page2 = &dos_front_screen(e())->pages[2];
  call(kCqCopy, 1, kCqTextReady, {}, 5'000'000);
  EXPECT_EQ(dos_draw_pixel(page2, 106 + 20, 96 + 30), 3);
  EXPECT_EQ(dos_draw_pixel(page2, 106 + 20, 96 + 5), 6) << "its hair";
}

// Without the PC-98 set: no head, and the leader fades back in to the palette it faded out from
// (not the black the fade out left).
TEST_F(DosConqueror, WithoutThePc98PicturesTheLeaderFadesBackToItsPaletteWithNoHead) {
  restart_at(2);
  begin(1000);
  uint8_t start[48];
  dos_palette_to_pc98(&dos_front_screen(e())->palette, start);
  ASSERT_NE(std::count(start, start + 48, 0), 48) << "a palette that is not black";
  leader(2, 3, 1000);
  EXPECT_EQ(e()->report.conquest.sheet_parsed, 0);
  dos_report_frame(e(), 5'000'000);
  ASSERT_EQ(conq_names(), (std::vector<std::string>{"conq_leader", "conq_head", "conq_trophy"}));
  EXPECT_EQ(e()->report.conquest.slam_loaded, 0);
  EXPECT_TRUE(std::equal(start, start + 48, e()->report.conquest.work));
  const DosSurface* page2 = &dos_front_screen(e())->pages[2];
  const uint8_t before = dos_draw_pixel(page2, 106 + 20, 96 + 30);
  call(kCqCopy, 1, kCqTextReady, {}, 5'000'000);
  EXPECT_EQ(conq_names().back(), "conq_text");
  EXPECT_EQ(dos_draw_pixel(page2, 106 + 20, 96 + 30), before) << "no head without SLAM2.SPC";
}

TEST_F(DosConqueror, BitmapsMadeDuringTheEndingAreRefused) {
  begin(1000);
  const DosBitmapProvider* p = provider();
  ASSERT_NE(p, nullptr);
  bitmap_created(0x1234);
  bitmap_created(0xFFFF);
  DosBitmapClaim claim{};
  void* data = nullptr;
  EXPECT_EQ(p->desc.claim(kDosBitmapKindBitmap, 0x1234, 64, 64, 0, &claim, &data, p->data), -1);
  EXPECT_EQ(p->desc.claim(kDosBitmapKindBitmap, 0xFFFF, 64, 64, 0, &claim, &data, p->data), -1) << "the last bit";
  EXPECT_EQ(p->desc.claim(kDosBitmapKindBitmap, 0x1235, 64, 64, 0, &claim, &data, p->data), 0);
  WindowEvent deleted{};
  deleted.kind = 23;
  deleted.bitmap.bitmap = 0x1234;
  deleted.bitmap.action = 3;
  dos_engine_message(e(), &deleted);
  EXPECT_EQ(p->desc.claim(kDosBitmapKindBitmap, 0x1234, 64, 64, 0, &claim, &data, p->data), 0);
  bitmap_created(0x1234);
  call(kCqEnding, 2, kRepAtKind);
  EXPECT_EQ(dos_report_conquest_refuses(e(), 0x1234), 0) << "the set goes with the report";
}

// Leader 3 shown over two trophies with its lines: the series' portrait in the 256 colours, KINK03
// in sixteen.
TEST_F(DosConqueror, GoldensOfALeaderOverTheTrophiesWithItsLines) {
  for (const int32_t index : {0, 1}) {
    restart_at(index);
    begin(1000);
    conquer(1, 1, "THE SWORD TAKES", "VEII", 1000);
    leader(2, 3, 20'000'000);
    text(kCqLeaderText1, "THE SWORD TAKES", 20'000'100);
    text(kCqLeaderText2, "CAERE", 20'000'100);
    dos_report_frame(e(), 25'000'000);
    call(kCqCopy, 1, kCqTextReady, {}, 25'000'000);
    ASSERT_EQ(conq_names().back(), "conq_text") << index;
    const DosScreen* front = dos_front_screen(e());
    dos_expect_golden(dos_draw_shown_picture(front).data(), 320, 200,
                      index == 0 ? "ending_leader_vga.png" : "ending_leader_ega.png");
  }
}

// Three leaders conquered, each dissolved in, then the closing texts: the trophies in their slots
// and the texts in the box.
TEST_F(DosConqueror, GoldensOfTheEndingWithTrophiesAndTheFinalTexts) {
  struct Case {
    int32_t index;
    const char* name;
  };
  for (const Case c : {Case{0, "ending_final_vga.png"}, Case{1, "ending_final_ega.png"}, Case{2, "ending_final_pc98.png"}}) {
    if (c.index == 2)
      restart_pc98();
    else
      restart_at(c.index);
    begin(1000);
    conquer(1, 1, "THE SWORD TAKES", "VEII", 1000);
    conquer(2, 2, "THE SWORD TAKES", "CAERE", 20'000'000);
    conquer(3, 3, "THE SWORD TAKES", "TARQUINII", 40'000'000);
    finish("THE WORLD BOWS", "TO THE CONQUEROR", 60'000'000);
    ASSERT_EQ(conq_names().back(), "conq_final") << c.index;
    EXPECT_EQ(conq().back().value, 3);
    const DosScreen* front = dos_front_screen(e());
    dos_expect_golden(dos_draw_shown_picture(front).data(), front->pages[0].width, front->pages[0].height, c.name);
  }
}

}  // namespace
