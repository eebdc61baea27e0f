// The intro's two variants played on the three instances from the synthetic DOS and PC-98 sets: the
// whole DOS course against its golden trace, keys cutting the scrolls short and preselecting a
// title row, the catch-up after late frames, the EGA page turns, the PC-98 credits, fades and
// gleam, the stage the input routing reads, and the pictures at named moments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dos/core/seq/dos_seq.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_pc98_set.h"
#include "dos/play/dos_intro.h"
#include "dos/core/draw/dos_text_layer.h"
#include "dos_draw_fixture.h"
#include "dos_golden.h"
#include "dos_seq_fixture.h"
#include "formats/dos/dosfmt_pc98.h"

namespace {

int32_t intro_count(const std::vector<DosSeqRecorded>& reports, const std::string& name) {
  int32_t n = 0;
  for (const DosSeqRecorded& r : reports) n += r.name == name ? 1 : 0;
  return n;
}

// Returns the first match. The pointer goes into the vector, so look it up again after running the
// player further: a new report may move the storage.
const DosSeqRecorded* intro_find(const std::vector<DosSeqRecorded>& reports, const std::string& name) {
  for (const DosSeqRecorded& r : reports)
    if (r.name == name) return &r;
  return nullptr;
}

// The DOS data set and the synthetic PC-98 set for the suite; one instance and its intro player.
class DosIntroTest : public DosDrawTest {
 protected:
  static void SetUpTestSuite() {
    DosDrawTest::SetUpTestSuite();
    // The result is kept rather than asserted here, and SetUp asserts it, so a failed load stops
    // every test before its body. The cast is there because the reader's data argument is not
    // const; the edition is shared by the suite.
    pc98_loaded_ = dos_pc98_load(pc98_edition_read, const_cast<Pc98Edition*>(&pc98_edition()), nullptr);
  }
  static void TearDownTestSuite() {
    dos_pc98_close();
    DosDrawTest::TearDownTestSuite();
  }
  void SetUp() override {
    DosDrawTest::SetUp();
    ASSERT_EQ(pc98_loaded_, 1);
  }
  // Starts a fresh run at time 0 and may be called again within a test, as the loops over cases
  // do. The observer goes in before the start so that reports made by the start itself are
  // recorded. The player keeps working on the engine and data given here, so both have to live as
  // long as it is advanced.
  void begin(int32_t instance) {
    engine = std::make_unique<DosDrawEngine>(instance);
    data = std::make_unique<DosIntroData>();
    reports.clear();
    player = DosSequencePlayer{};
    dos_intro_player_init(engine->get(), &player, engine->front(), nullptr, data.get());
    dos_seq_set_observer(&player, dos_seq_record, &reports);
    dos_intro_start(&player, 0);
  }
  uint64_t at(uint32_t frame) { return dos_seq_frame_time(&player, frame); }
  void run_to(uint32_t frame) { dos_seq_advance(&player, at(frame)); }
  // Runs until the report's name appears (at most the frame limit); its frame.
  uint32_t run_until(const std::string& name, uint32_t limit = 20000) {
    // Steps one frame at a time, so the result is the exact frame of the first report. The search
    // covers the whole list: a name already reported gives the current frame back at once. 0 means
    // the limit was passed, which is why a caller that does arithmetic on the result should check
    // it.
    for (uint32_t f = player.frame; f <= limit; ++f) {
      run_to(f);
      if (intro_find(reports, name) != nullptr) return f;
    }
    return 0;
  }
  DosScreen* screen() { return engine->front(); }
  DosSurface* page(int32_t n) { return &screen()->pages[n]; }

  std::unique_ptr<DosDrawEngine> engine;
  std::unique_ptr<DosIntroData> data;
  DosSequencePlayer player{};
  std::vector<DosSeqRecorded> reports;
  static inline int32_t pc98_loaded_ = 0;
};

TEST_F(DosIntroTest, TheWholeDosIntroFollowsItsGoldenTraceToTheTitle) {
  begin(0);
  ASSERT_EQ(player.routine, dos_intro_dos_step);
  run_to(6000);
  EXPECT_EQ(player.state, kDosSeqEnded);
  dos_seq_expect_trace(dos_seq_trace(reports), "intro_vga_trace.txt");
  // The course: both scrolls whole, no key, the wait for tick 3463, the strip, the dissolve.
  EXPECT_EQ(intro_count(reports, "column_a"), 320);
  EXPECT_EQ(intro_count(reports, "column_b"), 320);
  EXPECT_EQ(intro_count(reports, "catch_up"), 0) << "steps on time skip nothing";
  EXPECT_EQ(dos_seq_values(reports, "strip").size(), 80u);
  // -2 stands while no choice has been made, and is also the answer for a player that is not the
  // intro's; -1 means the intro went on without a title row. Values from 0 up are rows.
  EXPECT_EQ(dos_seq_values(reports, "preselect"), (std::vector<int32_t>{-2, -1}));
  // Nothing advances the player after these lookups, so the four pointers stay good to the end of
  // the test.
  const DosSeqRecorded* b_end = intro_find(reports, "loop_b_end");
  const DosSeqRecorded* logo = intro_find(reports, "logo");
  const DosSeqRecorded* page = intro_find(reports, "logo_page");
  const DosSeqRecorded* title = intro_find(reports, "title");
  ASSERT_TRUE(b_end && logo && page && title);
  EXPECT_EQ(logo->frame, dos_due_after_ticks(engine->get(), 0, 0, 3463)) << "tick 3463, stretched";
  // 80 frames for the strip, one for each of its 80 reports, then the 500-frame wait that no key
  // cuts short.
  EXPECT_EQ(page->frame, logo->frame + 80 + 500);
  EXPECT_EQ(title->frame, page->frame + 146) << "the dissolve at speed 20";
  EXPECT_EQ(title->value, -1);
  EXPECT_EQ(title->mark, "R:01A8:0486");
  EXPECT_EQ(dos_intro_title_shown(&player), 1);
  EXPECT_EQ(dos_intro_preselect(&player), -1);
  EXPECT_EQ(data->logo.width, 0) << "the title step lets the logo go";
  EXPECT_EQ(screen()->port->font, 1);
}

TEST_F(DosIntroTest, TheCreditEventsTakeTheLinesInOrderAndFindNoneOnceTheyRunOut) {
  begin(0);
  run_to(6000);
  // 24 line events over 20 lines: the later ones report 0 and leave the last line shown.
  std::vector<int32_t> want;
  for (int32_t n = 1; n <= 20; ++n) want.push_back(n);
  want.resize(24, 0);
  EXPECT_EQ(dos_seq_values(reports, "line"), want);
  EXPECT_EQ(dos_seq_values(reports, "clear"), (std::vector<int32_t>{50, 160, 50, 116, 310}));
  EXPECT_EQ(dos_seq_values(reports, "font"), (std::vector<int32_t>{5}));
  // Ties the 20 above to the data: with 24 events and 20 lines, the last four find nothing.
  EXPECT_EQ(dos_data_text_lines(152), 20u);
}

TEST_F(DosIntroTest, AKeyEndsTheScrollsAndPreselectsATitleRow) {
  struct Case {
    uint16_t key;
    int32_t row;
  };
  // Both letter cases must work, and 'x' ends the scrolls without a row. Key 0 does so too: a
  // queued entry counts by being there, not by its value.
  const Case cases[] = {{'N', 0}, {'n', 0}, {'L', 1}, {'e', 2}, {'C', 3}, {'x', -1}, {0, -1}};
  for (const Case& k : cases) {
    begin(0);
    run_to(300);
    const int32_t before = intro_count(reports, "column_a");
    // Queued after frame 300 has run, so the columns counted just before are all that the first
    // scroll may ever draw.
    dos_seq_queue_due(&player, at(300), k.key);
    run_until("logo_page");
    // The first scroll ends at its next step; the second draws column 0 and ends at once.
    EXPECT_EQ(intro_count(reports, "column_a"), before) << k.key;
    EXPECT_EQ(dos_seq_values(reports, "column_b"), (std::vector<int32_t>{0})) << k.key;
    EXPECT_EQ(intro_find(reports, "loop_a_end")->value, 1000) << k.key;
    EXPECT_EQ(intro_find(reports, "loop_b_end")->value, 1000) << k.key;
    EXPECT_EQ(dos_seq_values(reports, "preselect"), (std::vector<int32_t>{k.row})) << k.key;
    EXPECT_EQ(intro_count(reports, "logo"), 0) << "no logo strip after a key";
    EXPECT_EQ(intro_count(reports, "strip"), 0) << k.key;
    EXPECT_EQ(dos_intro_preselect(&player), k.row);
    EXPECT_EQ(dos_intro_stage(&player), 1) << "the dissolve";
    // 200 frames are enough for the 146 of the dissolve, so the title has been reported by then.
    run_to(player.frame + 200);
    EXPECT_EQ(intro_find(reports, "title")->value, k.row);
    EXPECT_EQ(dos_intro_title_shown(&player), 1);
  }
}

TEST_F(DosIntroTest, AKeyDuringTheLogoIsNoticedOnlyByTheLongWait) {
  begin(0);
  const uint32_t logo = run_until("logo");
  // run_until gives 0 when the report never comes; without this check the frame sums below would
  // be built on 0.
  ASSERT_GT(logo, 0u);
  // Ten frames into the 80-frame strip. Nothing looks at the queue until the long wait starts, so
  // the page turns at logo + 80 instead of logo + 580.
  dos_seq_queue_due(&player, at(logo + 10), 'N');
  const uint32_t page = run_until("logo_page");
  EXPECT_EQ(intro_count(reports, "strip"), 80) << "the strip runs its course";
  EXPECT_EQ(page, logo + 80) << "a key already queued ends the 500-frame wait at once";
  EXPECT_EQ(dos_seq_values(reports, "preselect"), (std::vector<int32_t>{-2, -1})) << "no row from a late key";
  EXPECT_EQ(player.key_count, 0) << "the keys are dropped";
  // A key during the long wait ends it at the next 5-frame boundary from its start.
  begin(0);
  const uint32_t logo2 = run_until("logo");
  run_to(logo2 + 80 + 12);
  dos_seq_queue_due(&player, at(logo2 + 80 + 12), 'q');
  // The key comes 12 frames into the wait, between the checks at 10 and 15, so the wait ends at
  // 15.
  EXPECT_EQ(run_until("logo_page"), logo2 + 80 + 15);
}

TEST_F(DosIntroTest, LateFramesSkipOnlyOddColumnsAndLoseNoCreditEvent) {
  begin(0);
  // The machine stalls while the scroll waits after an even column: the next, odd one comes 300
  // frames late and is drawn, and the catch-up starts from the even one after it.
  run_to(200);
  while (dos_seq_values(reports, "column_a").back() % 2 != 0) run_to(player.frame + 1);
  const int32_t stalled = dos_seq_values(reports, "column_a").back();
  // Moving the due frame holds back the next step while the clock runs on, which is what a stalled
  // machine looks like to the player.
  player.due_frame += 300;
  run_to(6000);
  const std::vector<int32_t> drawn = dos_seq_values(reports, "column_a");
  EXPECT_TRUE(std::find(drawn.begin(), drawn.end(), stalled + 1) != drawn.end());
  EXPECT_TRUE(std::find(drawn.begin(), drawn.end(), stalled + 3) == drawn.end()) << "skipped to catch up";
  const std::vector<int32_t> caught = dos_seq_values(reports, "catch_up");
  ASSERT_FALSE(caught.empty());
  for (int32_t c : caught) EXPECT_EQ(c % 2, 1) << c;
  for (const char* name : {"column_a", "column_b"}) {
    const std::vector<int32_t> columns = dos_seq_values(reports, name);
    // With only odd columns left out, two drawn neighbours are at most 2 apart; a gap of 3 would
    // mean that an even column was lost.
    for (size_t i = 1; i < columns.size(); ++i) EXPECT_LE(columns[i] - columns[i - 1], 2) << name << " " << i;
  }
  // The same 24, 5 and 1 as in a run on time: the credit events hang on columns that are never
  // skipped, or are carried out even when the drawing is.
  EXPECT_EQ(intro_count(reports, "line"), 24);
  EXPECT_EQ(intro_count(reports, "clear"), 5);
  EXPECT_EQ(intro_count(reports, "font"), 1);
}

TEST_F(DosIntroTest, TheEgaScrollsTurnPagesThreeAndZeroAndTheEndBringsTheShownPageBack) {
  begin(1);
  ASSERT_EQ(screen()->vga, 0);
  run_to(40);
  const std::vector<int32_t> pages = dos_seq_values(reports, "ega_page");
  const std::vector<int32_t> shown = dos_seq_values(reports, "ega_show");
  // Keeps the loop below from passing on an empty or very short list.
  ASSERT_GE(pages.size(), 4u);
  for (size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(pages[i], i % 2 == 0 ? 3 : 0) << i;
  EXPECT_EQ(shown, pages) << "each step shows the page it drew";
  EXPECT_EQ(intro_count(reports, "cycle_start"), 0) << "no cycles on 16 colours";
  // Stop while page 3 is shown: the end copies it into page 0.
  while (screen()->shown_page != 3) run_to(player.frame + 1);
  dos_seq_abandon(&player, player.now);
  // Copied before the end runs, so that page 0 is compared with what was on show at that moment
  // and not with a page the end may have touched.
  std::vector<uint8_t> three(page(3)->pixels, page(3)->pixels + 320 * 200);
  dos_intro_end(&player);
  EXPECT_EQ(screen()->shown_page, 0);
  EXPECT_EQ(screen()->port->surface, page(0));
  EXPECT_EQ(std::memcmp(page(0)->pixels, three.data(), three.size()), 0);
  const DosSeqRecorded* prepare = intro_find(reports, "prepare");
  ASSERT_NE(prepare, nullptr);
}

TEST_F(DosIntroTest, TheEndLeavesTheVgaScreenAndOtherPlayersAlone) {
  begin(0);
  run_to(40);
  DosSurface* aimed = screen()->port->surface;
  // Aims the port at a page the intro's end would have no reason to choose; if the end reset the
  // port on VGA too, the check would see it.
  screen()->port->surface = page(2);
  dos_intro_end(&player);
  EXPECT_EQ(screen()->port->surface, page(2));
  screen()->port->surface = aimed;
  begin(1);
  DosSequencePlayer other{};
  // A player with a routine of its own on the same EGA screen. The screen is then put into the
  // state in which an intro player's end would copy page 3 and turn to page 0, so an unchanged
  // screen shows that the end looks at whose player it is.
  dos_seq_init(engine->get(), &other, [](DosSequencePlayer*, int32_t) { return int32_t{0}; }, screen(), nullptr,
               nullptr);
  screen()->shown_page = 3;
  screen()->port->surface = page(3);
  dos_intro_end(&other);
  EXPECT_EQ(screen()->shown_page, 3);
  EXPECT_EQ(dos_intro_preselect(&other), -2);
  EXPECT_EQ(dos_intro_title_shown(&other), 0);
}

TEST_F(DosIntroTest, TheDosStagesArePanDissolveAndBetween) {
  begin(0);
  run_to(100);
  EXPECT_EQ(dos_intro_stage(&player), 0);
  // No frame is run between the queueing and the query: the stage follows from the waiting key
  // itself, before the scroll has reacted to it.
  dos_seq_queue_due(&player, at(100), 'q');
  EXPECT_EQ(dos_intro_stage(&player), 2) << "a key queued on the scroll";
  begin(0);
  run_until("loop_b_end");
  EXPECT_EQ(dos_intro_stage(&player), 2) << "the wait for the logo";
  run_until("logo_page");
  EXPECT_EQ(dos_intro_stage(&player), 1);
}

TEST_F(DosIntroTest, TheLogoBandIsGrabbedFromRow64) {
  begin(0);
  run_to(1);
  ASSERT_EQ(data->logo.width, 320);
  ASSERT_EQ(data->logo.height, 80);
  // The surface points into the data's own array, so the band is valid only while this
  // DosIntroData stays where it is.
  EXPECT_EQ(data->logo.pixels, &data->logo_pixels[0][0]);
  const DosPicture* logo = dos_data_picture(86);
  ASSERT_NE(logo, nullptr);
  // Row 64 of a picture 320 wide starts at byte 64 * 320 = 20480.
  EXPECT_EQ(std::memcmp(data->logo_pixels, logo->pixels + 64 * 320, sizeof data->logo_pixels), 0);
  EXPECT_NE(data->logo_pixels[0][0], 0) << "the band's first letter block";
  EXPECT_EQ(data->logo_pixels[0][20], 0) << "the gap after it";
}

// ---- PC-98

TEST_F(DosIntroTest, ThePc98CreditsAreReadLineByLine) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::pair<int32_t, int32_t>> lines;  // offset, length
  };
  // Each line takes three bytes, so line n starts at 3 * n and has length 1. The last five of the
  // 45 must be dropped.
  std::string many;
  for (int32_t n = 0; n < 45; ++n) many += "L\r\n";
  std::vector<std::pair<int32_t, int32_t>> forty;
  for (int32_t n = 0; n < 40; ++n) forty.push_back({3 * n, 1});
  // Offsets count from the start of the text: in "Ab\r\nC\r\n" the C is byte 4. The strings with
  // Ctrl-Z are split after \x1A because the letters that follow are hex digits and would otherwise
  // become part of the escape.
  const Case cases[] = {
      {"CR LF", "Ab\r\nC\r\n", {{0, 2}, {4, 1}}},
      {"LF alone and no end", "Ab\nCd", {{0, 2}, {3, 2}}},
      {"empty lines", "\r\n\n", {{0, 0}, {2, 0}}},
      {"Ctrl-Z in a line", "Ab\r\nCd\x1A" "Ef\r\n", {{0, 2}, {4, 2}}},
      {"Ctrl-Z first", "\x1A" "Ab\r\n", {}},
      {"only a CR", "\r", {{0, 0}}},
      {"forty at most", many, forty},
      {"empty file", "", {}},
  };
  for (const Case& k : cases) {
    DosIntroData d{};
    // A leftover count, to show that the reader sets it anew even when the text holds no line.
    d.credit_count = 99;
    dos_intro_read_credits(&d, reinterpret_cast<const uint8_t*>(k.text.data()), static_cast<uint32_t>(k.text.size()));
    ASSERT_EQ(d.credit_count, static_cast<int32_t>(k.lines.size())) << k.what;
    for (size_t i = 0; i < k.lines.size(); ++i) {
      EXPECT_EQ(d.credit_offsets[i], k.lines[i].first) << k.what << " " << i;
      EXPECT_EQ(d.credit_lengths[i], k.lines[i].second) << k.what << " " << i;
    }
  }
  // A line longer than 255 keeps 255 bytes; no text at all reads nothing.
  std::string wide(300, 'w');
  wide += "\r\nx";
  DosIntroData d{};
  dos_intro_read_credits(&d, reinterpret_cast<const uint8_t*>(wide.data()), static_cast<uint32_t>(wide.size()));
  ASSERT_EQ(d.credit_count, 2);
  EXPECT_EQ(d.credit_lengths[0], 255);
  // The next line starts after the full 300 bytes and the CR LF, at 302; cutting the length to 255
  // does not move it.
  EXPECT_EQ(d.credit_offsets[1], 302);
  // The structure still holds two lines from the call before, so 0 here means that they were
  // cleared. The size of 10 must not lead to a read through the null pointer.
  dos_intro_read_credits(&d, nullptr, 10);
  EXPECT_EQ(d.credit_count, 0);
}

TEST_F(DosIntroTest, ThePc98IntroFadesScrollsGleamsAndEndsAtTheTitle) {
  begin(2);
  ASSERT_EQ(player.routine, dos_intro_pc98_step);
  EXPECT_EQ(dos_intro_stage(&player), 0);
  // Four fades of 16, 640 columns at 10 frames each, the 11 gleam steps and the waits around them:
  // 6723 frames in all.
  const uint32_t end = 16 + 16 + 640 * 10 + 16 + 16 + 119 + 11 + 119 + 10;
  run_to(end);
  EXPECT_EQ(player.state, kDosSeqEnded);
  std::vector<int32_t> sixteen;
  for (int32_t n = 1; n <= 16; ++n) sixteen.push_back(n);
  std::vector<int32_t> twice = sixteen;
  twice.insert(twice.end(), sixteen.begin(), sixteen.end());
  EXPECT_EQ(dos_seq_values(reports, "fade_out"), twice);
  EXPECT_EQ(dos_seq_values(reports, "fade_in"), twice);
  const std::vector<int32_t> columns = dos_seq_values(reports, "column");
  ASSERT_EQ(columns.size(), 640u);
  for (size_t i = 0; i < columns.size(); ++i) ASSERT_EQ(columns[i], static_cast<int32_t>(i));
  EXPECT_EQ(columns.back(), 639);
  EXPECT_EQ(dos_seq_values(reports, "gleam"), (std::vector<int32_t>{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
  // The synthetic CREDITS.TXT: nine lines before its Ctrl-Z, the empty one never drawn.
  EXPECT_EQ(data->credit_count, 11);
  EXPECT_EQ(data->credit_lengths[8], 9) << "a line without its CR";
  EXPECT_EQ(data->credit_lengths[9], 0);
  std::vector<int32_t> lines = dos_seq_values(reports, "line");
  // Has to be an ASSERT, as the loops below index the list: 11 events with a line, then 22 that
  // find none.
  ASSERT_EQ(lines.size(), 33u);
  for (int32_t n = 0; n < 11; ++n) EXPECT_EQ(lines[n], n + 1);
  for (size_t n = 11; n < lines.size(); ++n) EXPECT_EQ(lines[n], 0) << n;
  const DosSeqRecorded* title = intro_find(reports, "title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->value, -1);
  EXPECT_EQ(dos_intro_preselect(&player), -1);
  EXPECT_EQ(dos_intro_title_shown(&player), 1);
  // The gleam leaves colours 4 to 10 on the gold ramp, the logo's others as they were.
  const Pc98Picture* logo = dos_pc98_picture("LOGO.PIC");
  ASSERT_NE(logo, nullptr);
  const uint8_t gold[7][3] = {{9, 6, 5}, {10, 7, 5}, {11, 8, 6}, {12, 9, 6}, {13, 10, 7}, {14, 11, 7}, {15, 12, 8}};
  for (int32_t c = 0; c < 16; ++c)
    for (int32_t k = 0; k < 3; ++k) {
      // The ramp is indexed from colour 4, so colour 4 expects {9, 6, 5} and colour 10 {15, 12,
      // 8}. The other colours come from the picture's palette, of which the low four bits count.
      const uint8_t want = c >= 4 && c <= 10 ? gold[c - 4][k] : static_cast<uint8_t>(logo->palette[3 * c + k] & 15);
      EXPECT_EQ(data->target_palette[3 * c + k], want) << c << " " << k;
      // The target palette holds 4-bit levels, while the screen holds them converted, hence the
      // two comparisons with the same wanted level.
      EXPECT_EQ(screen()->palette.rgb[3 * c + k], dos_pc98_component(want)) << c << " " << k;
    }
}

TEST_F(DosIntroTest, ThePc98ScrollStepsAreTenFramesAndItsLastGleamStepsOnlyReapply) {
  begin(2);
  const uint32_t first = run_until("column");
  // Column 0 is drawn at the first frame, so 30 more frames bring columns 1, 2 and 3: four in all.
  run_to(first + 30);
  const std::vector<DosSeqRecorded> columns = [&] {
    std::vector<DosSeqRecorded> out;
    for (const DosSeqRecorded& r : reports)
      if (r.name == "column") out.push_back(r);
    return out;
  }();
  ASSERT_EQ(columns.size(), 4u);
  for (size_t i = 1; i < columns.size(); ++i) EXPECT_EQ(columns[i].frame, columns[i - 1].frame + 10);
  EXPECT_EQ(dos_intro_stage(&player), 0) << "the credit columns";
  run_until("gleam");
  std::vector<uint8_t> palette_at_12;
  // Goes frame by frame because a longer advance could pass step 12 without a chance to copy its
  // palette. The loop has no limit of its own and counts on the gleam reaching 14.
  for (uint32_t f = player.frame;; ++f) {
    run_to(f);
    const std::vector<int32_t> g = dos_seq_values(reports, "gleam");
    if (!g.empty() && g.back() == 12 && palette_at_12.empty())
      palette_at_12.assign(data->current_palette, data->current_palette + kDosPc98Levels);
    if (!g.empty() && g.back() == 14) break;
  }
  // Steps 13 and 14 must leave the levels exactly as step 12 set them.
  EXPECT_EQ(std::vector<uint8_t>(data->current_palette, data->current_palette + kDosPc98Levels), palette_at_12);
}

TEST_F(DosIntroTest, APc98KeyBeforeTheScrollStaysQueuedAndEndsItAfterOneStep) {
  begin(2);
  run_to(5);
  dos_seq_queue_due(&player, at(5), 'N');
  EXPECT_EQ(dos_intro_stage(&player), 0) << "the opening fades";
  const uint32_t first = run_until("column");
  EXPECT_EQ(dos_seq_values(reports, "column"), (std::vector<int32_t>{0}));
  EXPECT_EQ(player.key_count, 0) << "taken by the scroll's end";
  // 16 from the opening fade and the first of the next one, which falls in the same frame as
  // column 0.
  EXPECT_EQ(dos_seq_values(reports, "fade_out").size(), 17u) << "the fade after the scroll began at once";
  EXPECT_EQ(dos_intro_stage(&player), 2);
  // Keys from here on change nothing; the finish runs the skippable waits through to the title.
  dos_seq_queue_due(&player, at(first + 2), 'L');
  dos_seq_finish(&player, at(first + 2));
  EXPECT_EQ(intro_count(reports, "title"), 1);
  EXPECT_EQ(dos_intro_title_shown(&player), 1);
  // Neither 'N' nor 'L' picks a row here, although the DOS variant would take them as rows 0 and
  // 1.
  EXPECT_EQ(dos_intro_preselect(&player), -1);
}

// ---- pictures at named moments

TEST_F(DosIntroTest, IntroFramesAtNamedMomentsMatchTheirGoldens) {
  struct Moment {
    int32_t instance;
    const char* report;
    int32_t value;  // -1: the first report of that name
    const char* golden;
  };
  const Moment moments[] = {
      {0, "column_a", 100, "intro_vga_scroll_a_100.png"}, {0, "column_b", 200, "intro_vga_scroll_b_200.png"},
      {0, "title", -1, "intro_vga_title.png"},            {1, "column_b", 100, "intro_ega_scroll_b_100.png"},
      {1, "title", -1, "intro_ega_title.png"},            {2, "column", 200, "intro_pc98_scroll_200.png"},
      {2, "title", -1, "intro_pc98_title.png"},
  };
  for (const Moment& m : moments) {
    begin(m.instance);
    bool found = false;
    // Stops on the very frame of the report, so the screen still shows that step's picture. 9000
    // frames leave room for the longest of the runs, the PC-98 one with 6723.
    for (uint32_t f = 0; f < 9000 && !found; ++f) {
      run_to(f);
      for (const DosSeqRecorded& r : reports)
        if (r.name == m.report && (m.value < 0 || r.value == m.value)) found = true;
    }
    ASSERT_TRUE(found) << m.golden;
    DosScreen* s = screen();
    // Used for the picture's size alone. VGA shows page 0; elsewhere a shown page above 3 has no
    // surface to ask here, so page 0 stands in for it.
    const DosSurface* p = page(s->vga ? 0 : (s->shown_page > 3 ? 0 : s->shown_page));
    dos_expect_golden(dos_draw_shown_picture(s).data(), p->width, p->height, m.golden);
  }
}

}  // namespace
