// The Birth story's DOS variant played on the VGA and EGA instances from the synthetic data set:
// the whole course against golden traces, the kinds the other looks follow, the pictures' and
// lines' rules, keys and the world's readiness cutting or holding the story, the second player's
// closing part, and an empty and an over-long STORY.TXT. Then the PC-98 variant on the double-size
// instance with the synthetic PC-98 set: its 16-step fades, schedule, animations and page flips.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dos/core/seq/dos_seq.h"
#include "dos/core/seq/dos_timing.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_ega.h"
#include "dos/draw/dos_pc98_set.h"
#include "dos/play/dos_birth.h"
#include "dos/play/dos_birth_parts.h"
#include "formats/dos/dosfmt_pc98.h"
#include "dos_draw_fixture.h"
#include "dos_golden.h"
#include "dos_seq_fixture.h"

namespace {

int32_t birth_index(const std::vector<DosSeqRecorded>& reports, const std::string& name, int32_t value,
                    size_t from = 0) {
  for (size_t i = from; i < reports.size(); ++i)
    if (reports[i].name == name && reports[i].value == value) return static_cast<int32_t>(i);
  return -1;
}

// The story's own reports, the sequencer's primitives left out.
std::vector<DosSeqRecorded> birth_own(const std::vector<DosSeqRecorded>& reports) {
  std::vector<DosSeqRecorded> out;
  for (const DosSeqRecorded& r : reports)
    if (r.name != "start" && r.name != "tune" && r.name != "fade" && r.name.rfind("wait", 0) != 0 &&
        r.name.rfind("cycle_", 0) != 0 && r.name != "hold" && r.name != "stop")
      out.push_back(r);
  return out;
}

// One instance and its main Birth player over the suite's data set; the kinds slot 7 gave at each
// frame, as (kind, value) each time they changed.
class BirthPlay {
 public:
  void begin(int32_t instance) {
    engine = std::make_unique<DosDrawEngine>(instance);
    reports.clear();
    kinds.clear();
    data = DosBirthData{};
    player = DosSequencePlayer{};
    dos_birth_player_init(engine->get(), &player, engine->front(), nullptr, &data);
    dos_seq_set_observer(&player, dos_seq_record, &reports);
    dos_birth_start(&player, 0);
    sample();
  }
  uint64_t at(uint32_t frame) { return dos_seq_frame_time(&player, frame); }
  void sample() {
    DosBirthState s{};
    dos_birth_state_of(&player, nullptr, &s);
    if (kinds.empty() || kinds.back() != std::pair{s.kind, s.value}) kinds.emplace_back(s.kind, s.value);
  }
  void run_to(uint32_t frame) {
    for (uint32_t f = player.frame + 1; f <= frame; ++f) {
      dos_seq_advance(&player, at(f));
      sample();
    }
  }
  // Runs until the report appears; its frame, 0 when the limit came first.
  uint32_t run_until(const std::string& name, uint32_t limit = 30000) {
    size_t seen = 0;
    for (uint32_t f = player.frame; f <= limit; ++f) {
      run_to(f);
      for (; seen < reports.size(); ++seen)
        if (reports[seen].name == name) return f;
    }
    return 0;
  }
  // The world made: a key passed ends the blink, and the story closes.
  void world_ready() {
    data.world_ready = 1;
    dos_seq_key(&player, at(player.frame));
  }
  // The shown page as the screen shows it: the EGA's plain colours, else the palette's.
  void expect_shown_golden(const char* golden) {
    DosScreen* s = engine->front();
    const int32_t shown = s->vga ? 0 : (s->shown_page > 3 ? 0 : s->shown_page);
    const DosSurface* p = &s->pages[shown];
    const bool plain = !s->vga && !s->double_size;
    std::vector<uint32_t> pixels(static_cast<size_t>(p->width) * p->height);
    for (int32_t y = 0; y < p->height; ++y)
      for (int32_t x = 0; x < p->width; ++x) {
        const uint8_t c = p->pixels[y * p->pitch + x];
        const uint8_t* rgb = &s->palette.rgb[3 * c];
        pixels[y * p->width + x] = plain ? dos_draw_test_rgb(c)
                                         : uint32_t{static_cast<uint8_t>(rgb[0] * 4)} << 16 |
                                               uint32_t{static_cast<uint8_t>(rgb[1] * 4)} << 8 |
                                               static_cast<uint8_t>(rgb[2] * 4);
      }
    dos_expect_golden(pixels.data(), p->width, p->height, golden);
  }
  bool kind_seen(int32_t kind) const {
    for (const auto& k : kinds)
      if (k.first == kind) return true;
    return false;
  }

  std::unique_ptr<DosDrawEngine> engine;
  DosBirthData data{};
  DosSequencePlayer player{};
  std::vector<DosSeqRecorded> reports;
  std::vector<std::pair<int32_t, int32_t>> kinds;
};

// The synthetic data set with its lettered fonts up to the story's font 7, opened for a suite.
class DosBirthTest : public ::testing::Test, public BirthPlay {
 protected:
  static DosEdition edition() { return dos_edition_lettered(8); }
  static void SetUpTestSuite() { data_ = new DosDrawData(edition()); }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(data_->opened(), 0) << dos_data_error_text(); }
  static inline DosDrawData* data_ = nullptr;
};

TEST_F(DosBirthTest, TheWholeVgaStoryFollowsItsGoldenTraceThroughFadesAndCyclesToTheSetup) {
  begin(0);
  ASSERT_NE(run_until("building"), 0u);
  world_ready();
  run_to(player.frame + 400);
  EXPECT_EQ(player.state, kDosSeqEnded);
  EXPECT_EQ(dos_birth_finished(&player), 1);
  EXPECT_EQ(dos_birth_in_post(&player), 1);
  dos_seq_expect_trace(dos_seq_trace(reports), "birth_vga_trace.txt");
  // Ten pictures, the tenth beyond the nine still shown from page 2.
  EXPECT_EQ(dos_seq_values(reports, "picture"), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(dos_seq_values(reports, "show_picture"), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // Pictures 0 and 1 fade out without the kind; from 2 on the kind names the picture.
  std::vector<int32_t> outs, ins;
  for (const auto& k : kinds) {
    if (k.first == kDosBirthFadeOut) outs.push_back(k.second);
    if (k.first == kDosBirthFadeIn) ins.push_back(k.second);
  }
  EXPECT_EQ(outs, (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(ins, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_TRUE(kind_seen(kDosBirthPostFade));
  EXPECT_EQ(kinds.back(), (std::pair<int32_t, int32_t>{kDosBirthSetup, 0}));
  EXPECT_TRUE(engine->front()->textured);
}

TEST_F(DosBirthTest, TheEgaStoryShowsEachPictureAtOnceWithoutFadesOrCycles) {
  begin(1);
  ASSERT_NE(run_until("building"), 0u);
  world_ready();
  run_to(player.frame + 400);
  EXPECT_EQ(dos_birth_finished(&player), 1);
  dos_seq_expect_trace(dos_seq_trace(reports), "birth_ega_trace.txt");
  for (int32_t kind : {kDosBirthFadeOut, kDosBirthFadeIn, kDosBirthPostFade}) EXPECT_FALSE(kind_seen(kind)) << kind;
  for (const DosSeqRecorded& r : reports) EXPECT_NE(r.name, "cycle_start");
  // "pic" follows each "show_picture" in the same step.
  for (size_t i = 0; i < reports.size(); ++i) {
    if (reports[i].name != "show_picture") continue;
    ASSERT_LT(i + 1, reports.size());
    EXPECT_EQ(reports[i + 1].name, "due") << i;
  }
  std::vector<int32_t> pics;
  for (const auto& k : kinds)
    if (k.first == kDosBirthPic) pics.push_back(k.second);
  EXPECT_EQ(pics, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(DosBirthTest, LinesAndPicturesFollowTheirLengthsAndTheStripWaitsForPictureTwo) {
  begin(0);
  const uint32_t problems = dos_data_counter(kDosCountFile);
  ASSERT_NE(run_until("story_end"), 0u);
  // The line "abc" (line 4) brings picture 1 just as the line "--" brought picture 0.
  const int32_t abc = birth_index(reports, "line", 4);
  ASSERT_GE(abc, 0);
  EXPECT_EQ(birth_index(reports, "picture", 1, static_cast<size_t>(abc)),
            birth_index(reports, "picture", 1));
  EXPECT_LT(birth_index(reports, "picture", 0), abc);
  // Every line's due tick: twice 45 ticks after its event, 45 more when 20 or more long, never
  // before its scheduled tick (10 x lines shown + 10).
  const std::vector<std::string> lines = dos_story_lines();
  std::vector<int32_t> dues;
  int32_t shown = 0;
  for (size_t i = 0; i < reports.size(); ++i) {
    if (reports[i].name != "text_line") continue;
    shown = reports[i].value;
    ASSERT_EQ(reports[i + 1].name, "due");
    dues.push_back(reports[i + 1].value);
  }
  ASSERT_EQ(shown, 11);
  EXPECT_EQ(dues[0], 135) << "the first line is 44 long: 3 x 45 from tick 0";
  for (size_t i = 0; i < dues.size(); ++i) EXPECT_GE(dues[i], static_cast<int32_t>(10 * (i + 1) + 10)) << i;
  // The strip is restored only once the next picture is above 1 (after picture 1 came).
  const int32_t strip = birth_index(reports, "strip", 0);
  ASSERT_GE(strip, 0);
  EXPECT_GT(strip, birth_index(reports, "picture", 1));
  // The tenth picture has neither a picture nor a palette file.
  EXPECT_EQ(dos_data_counter(kDosCountFile), problems + 2);
}

TEST_F(DosBirthTest, AKeyWithTheWorldReadySkipsTheRestOfTheStory) {
  begin(0);
  ASSERT_NE(run_until("text_line"), 0u);
  data.world_ready = 1;
  dos_seq_queue_due(&player, at(player.frame), 0);
  ASSERT_NE(run_until("skip"), 0u);
  run_to(player.frame + 400);
  const std::vector<DosSeqRecorded> own = birth_own(reports);
  const int32_t skip = birth_index(own, "skip", 0);
  ASSERT_GE(skip, 0);
  EXPECT_EQ(own[skip + 1].name, "story_end");
  EXPECT_EQ(own[skip + 2].name, "birth_end");
  EXPECT_EQ(own[skip + 2].value, 2);
  EXPECT_EQ(own[skip + 3].name, "post");
  EXPECT_EQ(dos_birth_finished(&player), 1);
  EXPECT_EQ(birth_index(reports, "building", 15), -1) << "no building stage after a skip";
}

TEST_F(DosBirthTest, AKeyQueuedAfterTheStoryEndKeepsTakingNoLineUntilTheWorldIsReady) {
  begin(0);
  // The key comes in the 180 frames between the line after the last and the story's end.
  ASSERT_NE(run_until("text_line"), 0u);
  const size_t before = reports.size();
  for (uint32_t f = player.frame; birth_index(reports, "line", 0, before) < 0 && f < 30000; ++f) run_to(f);
  dos_seq_queue_due(&player, at(player.frame), 0);
  const int32_t due = dos_birth_area(&player).due;
  run_to(player.frame + 3 * (static_cast<uint32_t>(due) + 200));
  const std::vector<DosSeqRecorded> own = birth_own(reports);
  int32_t ends = 0;
  for (size_t i = 0; i < own.size(); ++i) {
    EXPECT_NE(own[i].name, "state") << "no building stage while the key stays queued";
    if (own[i].name != "story_end") continue;
    ends += 1;
    EXPECT_EQ(own[i - 1].name, "line");
    EXPECT_EQ(own[i - 1].value, 0);
    EXPECT_EQ(own[i].frame - own[i - 1].frame, 180u);
  }
  EXPECT_GE(ends, 3);
  EXPECT_EQ(dos_birth_area(&player).state, 2);
  // The world made, the story closes at the next event.
  data.world_ready = 1;
  run_to(player.frame + static_cast<uint32_t>(due) + 400);
  EXPECT_EQ(dos_birth_finished(&player), 1);
}

TEST_F(DosBirthTest, TheBuildingTextBlinksAtEverySixtyFramesFromItsMark) {
  begin(0);
  const uint32_t first = run_until("building");
  ASSERT_NE(first, 0u);
  const DosBirthArea area = dos_birth_area(&player);
  EXPECT_EQ(area.state, 5);
  run_to(first + 300);
  std::vector<std::pair<int32_t, uint32_t>> blinks;
  for (const DosSeqRecorded& r : reports)
    if (r.name == "building") blinks.emplace_back(r.value, (r.frame - static_cast<uint32_t>(area.mark)) / 60);
  ASSERT_GE(blinks.size(), 5u);
  for (size_t i = 1; i < blinks.size(); ++i) {
    EXPECT_EQ(blinks[i].second, blinks[i - 1].second + 1) << i;
    EXPECT_EQ(blinks[i].first, blinks[i].second % 2 ? 15 : 3) << i;
  }
  EXPECT_EQ(dos_seq_values(reports, "state"), (std::vector<int32_t>{3, 4, 5}));
}

TEST_F(DosBirthTest, TheSecondPlayerRunsOnlyTheClosingPartWhileSlotSevenAnswersAbandoned) {
  begin(0);
  run_to(200);
  DosSequencePlayer second{};
  std::vector<DosSeqRecorded> second_reports;
  dos_birth_player_init(engine->get(), &second, engine->front(), nullptr, &data);
  dos_seq_set_observer(&second, dos_seq_record, &second_reports);
  DosBirthState s{};
  EXPECT_NE(dos_birth_state_of(&player, &second, &s), kDosBirthAbandoned) << "the second player is idle";
  // Either the main player abandoned or the second one running gives kind 10.
  dos_birth_start_second(&second, at(200));
  EXPECT_EQ(dos_birth_state_of(&player, &second, &s), kDosBirthAbandoned) << "the main player still runs";
  dos_seq_abandon(&player, at(200));
  EXPECT_EQ(dos_birth_state_of(&player, nullptr, &s), kDosBirthAbandoned);
  EXPECT_EQ(dos_birth_state_of(&player, &second, &s), kDosBirthAbandoned);
  EXPECT_EQ(s.value, 0);
  EXPECT_EQ(s.frame, 200u);
  dos_seq_advance(&second, at(600));
  second_reports = birth_own(second_reports);
  ASSERT_FALSE(second_reports.empty());
  EXPECT_EQ(second_reports[0].name, "birth_end");
  EXPECT_EQ(second_reports[0].value, 0);
  EXPECT_EQ(second_reports[1].name, "post");
  EXPECT_EQ(dos_birth_finished(&second), 1);
  EXPECT_EQ(dos_birth_picture_phase(&second), 0);
  EXPECT_EQ(dos_seq_values(second_reports, "line"), std::vector<int32_t>{});
}

TEST_F(DosBirthTest, SlotSevenFillsEachFieldAndSlotEightNamesTheKinds) {
  begin(0);
  DosBirthState s{};
  EXPECT_EQ(dos_birth_state_of(nullptr, nullptr, &s), 0);
  ASSERT_NE(run_until("text_line"), 0u);
  run_until("picture");
  // Inside the fade out of picture 0 the kind is still the first line's "clear" or "text".
  run_until("show_picture");
  run_to(player.frame + 1);
  EXPECT_EQ(dos_birth_state_of(&player, nullptr, &s), kDosBirthFadeIn);
  EXPECT_EQ(s.value, 0);
  EXPECT_GT(s.kind_length, 0);
  EXPECT_LE(s.kind_frame, player.frame);
  EXPECT_EQ(s.frame, player.frame);
  EXPECT_EQ(s.start_time, 0u);
  EXPECT_EQ(dos_birth_picture_phase(&player), 1);
  uint8_t record[kDosBirthStateBytes];
  dos_birth_state_record(s, record);
  int32_t kind = 0;
  uint32_t frame = 0;
  std::memcpy(&kind, record, 4);
  std::memcpy(&frame, record + 16, 4);
  EXPECT_EQ(kind, kDosBirthFadeIn);
  EXPECT_EQ(frame, player.frame);
  const char* names[] = {"none", "pre", "fade_out", "fade_in", "pic", "text", "clear", "building", "post_fade",
                         "setup", "abandoned"};
  for (int32_t k = 0; k <= 10; ++k) EXPECT_STREQ(dos_birth_kind_name(k), names[k]);
  EXPECT_STREQ(dos_birth_kind_name(11), "?");
  EXPECT_STREQ(dos_birth_kind_name(-1), "?");
}

// A picture with its text line, and the building text, as each canvas shows them.
TEST_F(DosBirthTest, ThePicturesWithTheirLinesAndTheBuildingTextMatchTheirGoldens) {
  struct Moment {
    int32_t instance;
    const char* report;
    int32_t value;
    const char* golden;
  };
  const Moment moments[] = {
      {0, "text_line", 3, "birth_vga_line.png"},
      {1, "text_line", 3, "birth_ega_line.png"},
      {1, "building", -1, "birth_ega_building.png"},
  };
  for (const Moment& m : moments) {
    begin(m.instance);
    bool found = false;
    size_t seen = 0;
    for (uint32_t f = 0; f < 30000 && !found; ++f) {
      run_to(f);
      for (; seen < reports.size(); ++seen)
        if (reports[seen].name == m.report && (m.value < 0 || reports[seen].value == m.value)) found = true;
    }
    ASSERT_TRUE(found) << m.golden;
    expect_shown_golden(m.golden);
  }
}

// The story over an empty STORY.TXT.
class DosBirthEmptyTest : public DosBirthTest {
 protected:
  static DosEdition edition() {
    DosEdition e = DosBirthTest::edition();
    dos_edition_set_story(&e, {});
    return e;
  }
  static void SetUpTestSuite() { data_ = new DosDrawData(edition()); }
};

TEST_F(DosBirthEmptyTest, AnEmptyStoryEndsAfterOneHundredEightyFramesAndBuilds) {
  begin(0);
  ASSERT_NE(run_until("building"), 0u);
  std::ostringstream o;
  for (const DosSeqRecorded& r : reports)
    if (r.name.rfind("wait", 0) != 0) o << r.name << " " << r.value << " @" << r.frame << "\n";
  // The blink's mark is the frame of "line" 0, three periods before: colour 15 first.
  EXPECT_EQ(o.str(),
            "start 2 @0\nprepare 0 @0\nopen 0 @0\nevent 0 @0\ndim 3 @0\nline 0 @5\ntune 1 @185\nstory_end -1 @185\n"
            "state 3 @185\nstate 4 @185\nstate 5 @185\nbuilding_clear 0 @185\nbuilding 15 @185\n");
}

// The story over more than 45 lines: beyond the schedule's words only the 45-tick rule times them.
class DosBirthLongTest : public DosBirthEmptyTest {
 protected:
  static DosEdition edition() {
    DosEdition e = DosBirthTest::edition();
    std::vector<std::string> lines;
    for (int32_t n = 0; n < 50; ++n) lines.push_back("Line " + std::to_string(n) + " is short");
    dos_edition_set_story(&e, lines);
    return e;
  }
  static void SetUpTestSuite() { data_ = new DosDrawData(edition()); }
};

TEST_F(DosBirthLongTest, FromFortyFiveLinesTheScheduleHasNoWordAndCountsEventThree) {
  begin(0);
  const uint32_t tables = dos_data_counter(kDosCountTable);
  ASSERT_NE(run_until("story_end", 60000), 0u);
  std::vector<std::pair<int32_t, int32_t>> dues;  // (lines shown, due)
  for (size_t i = 0; i + 1 < reports.size(); ++i)
    if (reports[i].name == "text_line") dues.emplace_back(reports[i].value, reports[i + 1].value);
  ASSERT_EQ(dues.size(), 50u);
  // Line 45 on (lines shown 45 to 50) has no scheduled tick: 6 lines counted.
  EXPECT_EQ(dos_data_counter(kDosCountTable), tables + 6);
  for (const auto& d : dues) EXPECT_GE(d.second, d.first < 45 ? 10 * d.first + 10 : 0) << d.first;
}

// ---- PC-98

class DosBirthPc98Test : public DosBirthTest {
 protected:
  static void SetUpTestSuite() {
    DosBirthTest::SetUpTestSuite();
    pc98_loaded_ = dos_pc98_load(pc98_edition_read, const_cast<Pc98Edition*>(&pc98_edition()), nullptr);
  }
  static void TearDownTestSuite() {
    dos_pc98_close();
    DosBirthTest::TearDownTestSuite();
  }
  void SetUp() override {
    DosBirthTest::SetUp();
    ASSERT_EQ(pc98_loaded_, 1);
  }
  DosBirthPc98Area area() const {
    DosBirthPc98Area a;
    std::memcpy(&a, player.step_variables, sizeof a);
    return a;
  }
  void poke(const DosBirthPc98Area& a) { std::memcpy(player.step_variables, &a, sizeof a); }
  // Runs frame by frame until the report with the value (any value for -1); its frame, 0 at the limit.
  uint32_t run_until_value(const std::string& name, int32_t value, uint32_t limit = 30000) {
    size_t seen = reports.size();
    for (uint32_t f = player.frame + 1; f <= limit; ++f) {
      run_to(f);
      for (; seen < reports.size(); ++seen)
        if (reports[seen].name == name && (value < 0 || reports[seen].value == value)) return f;
    }
    return 0;
  }
  // The story to its end, a key to start the building stage, then the world made.
  void play_through() {
    ASSERT_NE(run_until("story_end"), 0u);
    dos_seq_queue_due(&player, at(player.frame), 0);
    ASSERT_NE(run_until("building"), 0u);
    world_ready();
    run_to(player.frame + 400);
  }
  static inline int32_t pc98_loaded_ = 0;
};

TEST_F(DosBirthPc98Test, TheWholeStoryFollowsItsGoldenTraceWithSixteenStepFadesToTheEgaPalette) {
  begin(2);
  ASSERT_EQ(player.routine, dos_birth_step_pc98);
  const uint32_t files = dos_data_counter(kDosCountFile);
  play_through();
  EXPECT_EQ(dos_birth_finished(&player), 1);
  // The animation's own steps are left out of the trace: their rules have tests of their own.
  std::vector<DosSeqRecorded> story;
  for (const DosSeqRecorded& r : reports)
    if (r.name != "anim") story.push_back(r);
  dos_seq_expect_trace(dos_seq_trace(story), "birth_pc98_trace.txt");
  // The story's ten pictures from picture 1.
  EXPECT_EQ(dos_seq_values(reports, "picture"), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  // Pictures 9 and 10 have neither picture, sheet nor animation record in the set.
  EXPECT_EQ(dos_data_counter(kDosCountFile), files + 6);
  // Every fade is 16 steps one frame apart, out before a picture and in after it, and closing.
  std::vector<int32_t> run;
  std::vector<std::vector<int32_t>> fades;
  uint32_t last = 0;
  std::string direction;
  for (const DosSeqRecorded& r : reports) {
    if (r.name != "fade_out" && r.name != "fade_in") continue;
    if (r.value == 1) {
      if (!run.empty()) fades.push_back(run);
      run.clear();
      direction = r.name;
    } else {
      EXPECT_EQ(r.frame, last + 1) << r.name << " " << r.value;
      EXPECT_EQ(r.name, direction);
    }
    run.push_back(r.value);
    last = r.frame;
  }
  fades.push_back(run);
  ASSERT_EQ(fades.size(), 10u * 2 + 1);
  std::vector<int32_t> sixteen(16);
  for (int32_t k = 0; k < 16; ++k) sixteen[k] = k + 1;
  for (const auto& f : fades) EXPECT_EQ(f, sixteen);
  std::vector<int32_t> outs, ins;
  for (const auto& k : kinds) {
    if (k.first == kDosBirthFadeOut) outs.push_back(k.second);
    if (k.first == kDosBirthFadeIn) ins.push_back(k.second);
  }
  EXPECT_EQ(outs, (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(ins, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_TRUE(kind_seen(kDosBirthPostFade));
  EXPECT_EQ(kinds.back(), (std::pair<int32_t, int32_t>{kDosBirthSetup, 0}));
  // The play screen's colours come from the DOS program's EGA table.
  DosScreen* s = engine->front();
  uint8_t registers[kDosEgaAttributes];
  ASSERT_EQ(dos_read_ega_table(registers), 0);
  DosPalette expected{};
  dos_ega_palette(engine->get(), &expected, registers);
  EXPECT_EQ(std::memcmp(s->palette.rgb, expected.rgb, sizeof expected.rgb), 0);
  EXPECT_TRUE(s->textured);
  EXPECT_EQ(s->shown_page, 0);
}

// The animation: at most one step a frame, none in the building stage, picture 4's record (a second
// delay of -1) repeating its first step, and picture 3's last sprite place left after step 18.
TEST_F(DosBirthPc98Test, TheAnimationStepsFollowTheirRecordsAndStopForTheBuilding) {
  begin(2);
  ASSERT_NE(run_until_value("show_picture", 4), 0u);
  // Picture 4's steps all come from index 0, each after its delay of 6 ticks.
  std::vector<uint32_t> four_steps;
  size_t seen = reports.size();
  for (uint32_t f = player.frame + 1; area().base.next_picture == 5 && f < 30000; ++f) {
    run_to(f);
    for (; seen < reports.size(); ++seen)
      if (reports[seen].name == "anim") {
        four_steps.push_back(reports[seen].frame);
        EXPECT_EQ(area().anim_index, 0) << f;
      }
  }
  ASSERT_GE(four_steps.size(), 5u);
  int32_t at_delay = 0;
  for (size_t i = 1; i < four_steps.size(); ++i) {
    const uint32_t ticks = dos_unstretch(engine->get(), four_steps[i] - four_steps[i - 1]);
    EXPECT_GE(ticks, 6u) << i;
    at_delay += ticks == 6 ? 1 : 0;
  }
  EXPECT_GE(at_delay, 3);
  play_through();
  uint32_t state3 = 0;
  for (const DosSeqRecorded& r : reports)
    if (r.name == "state" && state3 == 0) state3 = r.frame;
  ASSERT_NE(state3, 0u);
  uint32_t previous = UINT32_MAX;
  for (const DosSeqRecorded& r : reports) {
    if (r.name != "anim") continue;
    EXPECT_NE(r.frame, previous) << "two steps in frame " << r.frame;
    EXPECT_LT(r.frame, state3) << "a step in the building stage";
    previous = r.frame;
  }
}

TEST_F(DosBirthPc98Test, PictureThreesLastSpritePlaceStaysClearOnceStepEighteenRan) {
  begin(2);
  ASSERT_NE(run_until_value("show_picture", 3), 0u);
  DosScreen* s = engine->front();
  // The sprite's place at (350, 115) cleared on both pages at every frame: it is drawn there before
  // step 18, never after.
  auto clear_place = [&] {
    bool drawn = false;
    for (int32_t page = 0; page < 2; ++page) {
      DosSurface* p = &s->pages[page];
      for (int32_t y = 115; y < 131; ++y)
        for (int32_t x = 350; x < 366; ++x) {
          drawn = drawn || p->pixels[y * p->pitch + x] != 0;
          p->pixels[y * p->pitch + x] = 0;
        }
    }
    return drawn;
  };
  clear_place();
  bool before = false, after = false;
  int32_t index_when_done = -1;
  for (uint32_t f = player.frame + 1; area().base.next_picture == 4 && f < 30000; ++f) {
    const bool done = area().anim_words[20] == 1;
    run_to(f);
    const bool drawn = clear_place();
    if (done) after = after || drawn;
    else if (area().anim_words[20] != 1) before = before || drawn;
    else index_when_done = area().anim_index;
  }
  EXPECT_EQ(area().anim_words[20], 1);
  EXPECT_EQ(index_when_done, 19) << "set by step 18";
  EXPECT_TRUE(before);
  EXPECT_FALSE(after);
}

// Picture 5's three sprites walk by the area's own random numbers from state 1 (their first places
// pinned), and sprite B stands still from x 350 while its frames go on.
TEST_F(DosBirthPc98Test, PictureFivesSpritesWalkByTheirOwnRandomNumbersAndBStopsAt350) {
  begin(2);
  ASSERT_NE(run_until_value("show_picture", 5), 0u);
  std::ostringstream walk;
  size_t seen = reports.size();
  int32_t steps = 0;
  for (uint32_t f = player.frame + 1; steps < 12 && f < 30000; ++f) {
    run_to(f);
    for (; seen < reports.size(); ++seen) {
      if (reports[seen].name != "anim") continue;
      const DosBirthPc98Area now = area();
      const int16_t* w = now.anim_words;
      walk << w[8] << "," << w[9] << " " << w[5] << "," << w[6] << ";";
      steps += 1;
    }
  }
  EXPECT_EQ(walk.str(),
            "305,60 348,80;305,60 347,81;304,60 347,81;304,60 346,82;304,60 346,82;303,61 345,83;"
            "303,61 345,83;303,61 344,84;302,61 344,84;302,61 343,85;302,61 343,85;302,62 342,86;");
  // Past its first turn (mode 1) B draws its steps anew: four numbers a step at y 120 or above it.
  begin(2);
  ASSERT_NE(run_until_value("show_picture", 5), 0u);
  DosBirthPc98Area turned = area();
  turned.anim_words[8] = 320;
  turned.anim_words[9] = 100;
  turned.anim_words[4] = 1;
  poke(turned);
  std::ostringstream second_walk;
  seen = reports.size();
  steps = 0;
  for (uint32_t f = player.frame + 1; steps < 12 && f < 30000; ++f) {
    run_to(f);
    for (; seen < reports.size(); ++seen)
      if (reports[seen].name == "anim") {
        const DosBirthPc98Area now = area();
        second_walk << now.anim_words[8] << "," << now.anim_words[9] << ";";
        steps += 1;
      }
  }
  EXPECT_EQ(second_walk.str(), "320,100;320,100;321,101;321,101;321,101;321,102;321,102;321,102;322,102;322,102;"
                                "322,102;323,103;");
  // Again, with B put at x 350 past its first turn.
  begin(2);
  ASSERT_NE(run_until_value("show_picture", 5), 0u);
  DosBirthPc98Area a = area();
  a.anim_words[8] = 350;  // B.x
  a.anim_words[4] = 1;    // mode: past y 160
  poke(a);
  std::vector<std::pair<int32_t, int32_t>> places;
  std::vector<int32_t> frames;
  seen = reports.size();
  for (uint32_t f = player.frame + 1; places.size() < 24 && area().base.next_picture == 6 && f < 30000; ++f) {
    run_to(f);
    for (; seen < reports.size(); ++seen)
      if (reports[seen].name == "anim") {
        places.emplace_back(area().anim_words[8], area().anim_words[9]);
        frames.push_back(area().anim_words[10]);
      }
  }
  ASSERT_GE(places.size(), 12u);
  for (const auto& place : places) EXPECT_EQ(place, (std::pair<int32_t, int32_t>{350, 60}));
  // Its frames go on, one every third step, from 3 to 6 and back to 2.
  EXPECT_EQ(std::vector<int32_t>(frames.begin(), frames.begin() + 12),
            (std::vector<int32_t>{2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6}));
}

// The current line is on both flipped pages, and the strip page 2 keeps at rows 191-199 is the one
// drawn last.
TEST_F(DosBirthPc98Test, TheFlipKeepsTheLineOnBothPagesAndPageTwoKeepsTheLastStrip) {
  begin(2);
  ASSERT_NE(run_until_value("show_picture", 1), 0u);
  ASSERT_NE(run_until_value("text_line", -1), 0u);
  ASSERT_NE(run_until_value("anim", -1), 0u);
  DosScreen* s = engine->front();
  auto strip = [&](int32_t page, int32_t row) {
    const DosSurface* p = &s->pages[page];
    return std::vector<uint8_t>(p->pixels + row * 2 * p->pitch, p->pixels + (row + 9) * 2 * p->pitch);
  };
  const int32_t shown = s->shown_page;
  EXPECT_EQ(strip(0, 160), strip(1, 160));
  EXPECT_EQ(strip(shown, 160), strip(2, 191));
  bool lit = false;
  for (uint8_t c : strip(shown, 160)) lit = lit || c == 15;
  EXPECT_TRUE(lit) << "the line is drawn";
}

// The PC-98 story over 60 lines.
class DosBirthPc98LongTest : public DosBirthPc98Test {
 protected:
  static DosEdition edition() {
    DosEdition e = DosBirthTest::edition();
    std::vector<std::string> lines;
    for (int32_t n = 0; n < 60; ++n) lines.push_back("Line " + std::to_string(n) + " is short");
    dos_edition_set_story(&e, lines);
    return e;
  }
  static void SetUpTestSuite() {
    data_ = new DosDrawData(edition());
    pc98_loaded_ = dos_pc98_load(pc98_edition_read, const_cast<Pc98Edition*>(&pc98_edition()), nullptr);
  }
};

// Over 52 lines the schedule has no tick: the due time is the 45-tick rule alone.
TEST_F(DosBirthPc98LongTest, BeyondFiftyTwoLinesOnlyTheFortyFiveTickRuleTimesTheLines) {
  begin(2);
  std::vector<std::pair<int32_t, int32_t>> dues;  // (lines shown, due - 90 - elapsed)
  size_t seen = 0;
  for (uint32_t f = 1; f < 60000 && birth_index(reports, "story_end", -1) < 0; ++f) {
    run_to(f);
    for (; seen < reports.size(); ++seen)
      if (reports[seen].name == "due" && seen > 0 && reports[seen - 1].name == "text_line")
        dues.emplace_back(reports[seen - 1].value, reports[seen].value - 90 - area().base.elapsed);
  }
  ASSERT_EQ(dues.size(), 60u);
  int32_t scheduled = 0;
  for (const auto& d : dues) {
    if (d.first > 52) EXPECT_EQ(d.second, 0) << d.first;
    if (d.first == 52) EXPECT_GT(d.second, 0) << "the schedule's last tick";
    if (d.first <= 52 && d.second > 0) ++scheduled;
  }
  EXPECT_GT(scheduled, 0) << "the schedule holds some lines back";
}

TEST_F(DosBirthPc98Test, TheSecondPlayerFadesToTheClosingPartAlone) {
  begin(2);
  run_to(100);
  DosSequencePlayer second{};
  std::vector<DosSeqRecorded> second_reports;
  dos_birth_player_init(engine->get(), &second, engine->front(), nullptr, &data);
  dos_seq_set_observer(&second, dos_seq_record, &second_reports);
  dos_seq_abandon(&player, at(100));
  dos_birth_start_second(&second, at(100));
  dos_seq_advance(&second, at(200));
  EXPECT_EQ(dos_birth_finished(&second), 1);
  const std::vector<DosSeqRecorded> own = birth_own(second_reports);
  ASSERT_GE(own.size(), 3u);
  EXPECT_EQ(own[0].name, "birth_end");
  EXPECT_EQ(own[0].value, 0);
  EXPECT_EQ(own[1].name, "post");
  EXPECT_EQ(dos_seq_values(second_reports, "fade_out").size(), 16u);
  EXPECT_EQ(dos_seq_values(second_reports, "line"), std::vector<int32_t>{});
}

TEST_F(DosBirthPc98Test, APictureWithItsLineAndTheBuildingTextMatchTheirGoldens) {
  begin(2);
  ASSERT_NE(run_until_value("show_picture", 2), 0u);
  ASSERT_NE(run_until_value("text_line", -1), 0u);
  run_to(player.frame + 1);
  expect_shown_golden("birth_pc98_line.png");
  ASSERT_NE(run_until("story_end"), 0u);
  dos_seq_queue_due(&player, at(player.frame), 0);
  ASSERT_NE(run_until_value("building", 15), 0u);
  expect_shown_golden("birth_pc98_building.png");
}

}  // namespace
