// The verification checks against a recording compositor: the variables read once, the compose
// check's X line tags and its PPM dump sets byte for byte, the skip check and count, the full
// check finding a wrong incremental compose, and the presentation-diag block's lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "diag_support.h"
#include "pres_fixture.h"
#include "host/host_verify.h"
#include "formats/dos/dosfmt_data.h"
#include "present/birth/bs_driver.h"
#include "present/core_read.h"
#include "present/diag/present_trace.h"
#include "present/diag/speed_log.h"
#include "present/diag/speed_log_state.h"
#include "present/pres_verify.h"
#include "zoom/zoom_routines.h"

namespace {

// Red is in bits 16 to 23, so a dumped pixel of this colour reads 10 20 30.
constexpr uint32_t kSurfaceColour = 0x00102030;

class PresVerifyTest : public PresFixture {
 protected:
  void SetUp() override {
    // The close comes before the state is replaced, so that it still works on the state of the log
    // it ends.
    speed_log_close();
    speed_log_state = SpeedLogState{};
    present_trace_close();
    present_trace_state = PresentTraceState{};
    pres_ctl.registry[kKindWindows] = &pres_windows_ops;
    pres_ctl.active_kind = kKindWindows;
    host_frame(640, 480);
    // The view has factor 1 and no offset, so surface, frame and X line coordinates are the same
    // numbers in these tests.
    pres_view_setup_int(&pres_ctl.view, 640, 480, 640, 480, 0, 1);
    pres_ctl.layout_ready = 1;
    pres_surface_create(&s_, 640, 480);
    std::fill(s_.pixels, s_.pixels + 640 * 480, kSurfaceColour);
    pres_verify.verify = 1;
    pres_verify.has_prefix = 0;
    // The number of sets written is kept in a global and stops the dumps after four, so each test
    // has to start from 0.
    pres_verify.dumps_written = 0;
    pres_verify.pass_stamp = 0;
    ASSERT_EQ(speed_log_open(log_.open(1), "verify"), 0);
  }
  void TearDown() override {
    speed_log_close();
    speed_log_state = SpeedLogState{};
    present_trace_close();
    present_trace_state = PresentTraceState{};
    pres_verify.verify = 0;
    pres_verify.has_prefix = 0;
    pres_surface_free(&s_);
  }
  std::vector<std::vector<long long>> x_lines() { return diag_x_lines(log_.text()); }
  // The buffer composition writes to: the controller's host copy when it keeps one.
  static uint32_t* target() { return pres_ctl.host_copy != nullptr ? pres_ctl.host_copy : pres_ctl.host_pixels; }
  static void fill_host(uint32_t colour) { std::fill(target(), target() + 640 * 480, colour); }

  FakeCompositor comp_;
  FakeZoom zoom_;
  DiagFile log_;
  Surface s_{};
};

TEST_F(PresVerifyTest, TheVariablesAreReadOnceWithTheirLimits) {
  // "10" turns the check on while "01" does not, so the value is not taken as a number; eight
  // characters are refused although the first is a 1.
  const struct {
    const char16_t* value;
    int32_t on;
  } cases[] = {{u"10", 1}, {u"1", 1}, {u"01", 0}, {u"12345678", 0}, {nullptr, 0}};
  for (const auto& c : cases) {
    if (c.value != nullptr) {
      host.environment[u"QOR64_MODERN_VERIFY"] = c.value;
    } else {
      host.environment.erase(u"QOR64_MODERN_VERIFY");
    }
    // pres_verify_on answers from what the last reads stored, so both reads are repeated after
    // each change of the variable.
    host_modern_verify_read();
    pres_verify_read_environment();
    EXPECT_EQ(pres_verify_on(), c.on) << (c.value != nullptr ? std::string(c.value, c.value + std::char_traits<char16_t>::length(c.value)) : "unset");
  }
  // The order matters: 519 follows the accepted 518, so a refused length must clear has_prefix and
  // not merely leave it alone.
  for (const size_t n : {size_t{1}, size_t{518}, size_t{519}, size_t{0}}) {
    host.environment[u"QOR64_MODERN_VERIFY_DUMP"] = std::u16string(n, u'a');
    pres_verify_read_environment();
    EXPECT_EQ(pres_verify.has_prefix, n >= 1 && n <= 518 ? 1 : 0) << n;
    if (pres_verify.has_prefix) {
      EXPECT_EQ(std::string(pres_verify.dump_prefix), std::string(n, 'a'));
    }
  }
  // The low byte of U+0101 is 1, so cutting the unit down to 8 bits would produce a name; the
  // whole value has to be refused instead.
  host.environment[u"QOR64_MODERN_VERIFY_DUMP"] = u"d\u0101";
  pres_verify_read_environment();
  EXPECT_EQ(pres_verify.has_prefix, 0) << "a unit no 8-bit name can hold";
}

TEST_F(PresVerifyTest, ComposeCheckTagsAndFourDumpSetsByteForByte) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qor64-vdump-" + test_run_tag());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string prefix = (dir / "f").string();
  ASSERT_LT(prefix.size(), 500u);
  std::memcpy(pres_verify.dump_prefix, prefix.c_str(), prefix.size() + 1);
  pres_verify.has_prefix = 1;

  // The target now differs from the surface everywhere, so all 4 x 2 = 8 pixels of the rectangle
  // count as wrong.
  fill_host(0x00ABCDEF);
  const Rect r{10, 10, 14, 12};
  // Six calls write six X lines but only four dump sets: the limit holds for the files, not for
  // the lines.
  for (int32_t i = 0; i < 6; ++i) pres_ppm_dump(&s_, &r, i == 0 ? 3 : 0);
  const auto x = x_lines();
  ASSERT_EQ(x.size(), 6u);
  // The order in an X line is pixels that differ, pixels compared, the rectangle's x0 y0 x1 y1,
  // the first differing x and y, and the tag.
  EXPECT_EQ(x[0], (std::vector<long long>{8, 8, 10, 10, 14, 12, 10, 10, 3})) << "reason 3 without the zoom layer";
  EXPECT_EQ(x[1].back(), 0) << "reason 0, the stamp unchanged";
  EXPECT_EQ(pres_verify.dumps_written, 4);

  // A file that is absent reads as an empty string, so it fails the comparison below with the set
  // number in the trace.
  auto read = [&](const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  };
  const std::string header = "P6\n4 2\n255\n";
  std::string pass = header, plain = header, diff = header;
  for (int32_t i = 0; i < 8; ++i) {
    // The pass image holds the target's pixels and the plain image the surface's; as every pixel
    // differs, the diff image is FF throughout.
    pass += "\xAB\xCD\xEF";
    plain += std::string("\x10\x20\x30", 3);
    diff += "\xFF\xFF\xFF";
  }
  for (int32_t set = 0; set < 4; ++set) {
    SCOPED_TRACE(set);
    EXPECT_EQ(read("f-" + std::to_string(set) + "-pass.ppm"), pass);
    EXPECT_EQ(read("f-" + std::to_string(set) + "-plain.ppm"), plain);
    EXPECT_EQ(read("f-" + std::to_string(set) + "-diff.ppm"), diff);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "f-4-pass.ppm")) << "none after the set numbered 3";
  std::filesystem::remove_all(dir);

  // The zoom layer shown: its columns are not compared; tags 16 and 15.
  zoom_.shown = 1;
  // The zoom rectangle takes columns 0 to 11, which leaves columns 12 and 13 of the rectangle 10
  // to 14: 2 x 2 = 4 pixels compared, the first wrong one at (12, 10). With the layer shown,
  // reason 3 is tagged 16 and reason 0 is tagged 15.
  zoom_.rects = {Rect{0, 0, 12, 480}};
  pres_ppm_dump(&s_, &r, 3);
  pres_ppm_dump(&s_, &r, 0);
  const auto z = x_lines();
  ASSERT_EQ(z.size(), 8u);
  EXPECT_EQ(z[6], (std::vector<long long>{4, 4, 10, 10, 14, 12, 12, 10, 16}));
  EXPECT_EQ(z[7].back(), 15);
  // Off: nothing.
  pres_verify.verify = 0;
  pres_ppm_dump(&s_, &r, 3);
  EXPECT_EQ(x_lines().size(), 8u);
}

// The runner's check of a finished pass looks at the whole surface: its X line covers the frame, every pixel
// compared, and finds the one pixel the pass left wrong.
TEST_F(PresVerifyTest, TheCheckOfAFinishedPassComparesTheWholeSurface) {
  fill_host(kSurfaceColour);
  // This is the last pixel of the last row, which a check ending one row or one column early would
  // miss.
  target()[479 * 640 + 639] = 0x00ABCDEF;
  pres_verify_presented(&s_, 0);
  pres_verify_presented(nullptr, 0);
  const auto x = x_lines();
  ASSERT_EQ(x.size(), 1u) << "one line, none without a surface";
  EXPECT_EQ(x[0], (std::vector<long long>{1, 640 * 480, 0, 0, 640, 480, 639, 479, 0}));
}

TEST_F(PresVerifyTest, SkipChecksRepairOrCountAndAFullCheckFindsAWrongCompose) {
  DiagFile trace(".trace");
  ASSERT_EQ(present_trace_open(trace.open(0)), 0);
  fill_host(kSurfaceColour);
  const Rect r{20, 20, 30, 25};
  pres_vskip(&s_, &r, 0);
  auto x = x_lines();
  ASSERT_EQ(x.size(), 1u);
  // The area is 10 x 5 = 50 pixels; with no difference the position is -1, -1. Tag 8 marks a skip
  // check.
  EXPECT_EQ(x[0], (std::vector<long long>{0, 50, 20, 20, 30, 25, -1, -1, 8}));

  // A stale pixel under the skipped area: counted and repaired.
  target()[22 * 640 + 23] = 0x00FFFFFF;
  pres_vskip(&s_, &r, 0);
  x = x_lines();
  ASSERT_EQ(x.size(), 2u);
  EXPECT_EQ(x[1], (std::vector<long long>{1, 50, 20, 20, 30, 25, 23, 22, 8}));
  EXPECT_EQ(target()[22 * 640 + 23], kSurfaceColour);

  // The count puts the old pixels back.
  target()[22 * 640 + 23] = 0x00FFFFFF;
  const Rect client{20, 20, 30, 25};
  pres_vskip_count(&s_, &client);
  x = x_lines();
  ASSERT_EQ(x.size(), 3u);
  EXPECT_EQ(x[2], (std::vector<long long>{1, 50, 20, 20, 30, 25, 23, 22, 17}));
  EXPECT_EQ(target()[22 * 640 + 23], 0x00FFFFFFu);

  // A wrong incremental compose: the full check finds it.
  target()[400 * 640 + 600] = 0x00000001;
  pres_full_check(&s_);
  x = x_lines();
  ASSERT_EQ(x.size(), 4u);
  EXPECT_EQ(x[3], (std::vector<long long>{2, 640 * 480, 0, 0, 640, 480, 23, 22, 9}));
  EXPECT_EQ(target()[400 * 640 + 600], kSurfaceColour);
  present_trace_close();
  const std::string events = trace.text();
  EXPECT_NE(events.find("vskip "), std::string::npos);
  // The search goes on one character after the first match. Without any match npos + 1 would wrap
  // to 0 and this would pass, so it needs the line before it.
  EXPECT_EQ(events.find("vskip ", events.find("vskip ") + 1), std::string::npos)
      << "the clean check wrote no vskip event, the stale one one";
}

// The counters "unexplained" and "w_over_n", each noting an issue of its kind.
constexpr int32_t kIssueUnexplained = 11;
constexpr int32_t kIssueWOverN = 20;
uint16_t g_issue_row = 0;
// Each counted issue asks this hook for its row and gets the next number.
uint16_t next_issue_row(int32_t, const uint32_t*) { return g_issue_row++; }

TEST_F(PresVerifyTest, TheDiagBlockMatchesItsGoldenLines) {
  core_read_stats_reset();
  for (uint32_t i = 0; i < 40; ++i) core_note_bad_handle(0x100 + i);
  // 32 issue rows of two kinds each: more than the rows line holds.
  dos_data_reset_counters();
  // Rows run from 1000 to 1031, so each number takes four digits.
  g_issue_row = 1000;
  dos_data_set_count_hook(next_issue_row);
  for (int32_t i = 0; i < 32; ++i) {
    dos_data_count(kIssueUnexplained);
    // Steps back to the row just handed out, so the second kind lands on the same one: both counts
    // of the first round get 1000, those of the next 1001.
    --g_issue_row;
    dos_data_count(kIssueWOverN);
  }
  dos_data_set_count_hook(nullptr);
  bs_reset();
  bs_set_enabled(0);
  // Only what the dump itself prints may reach the comparison with the golden text.
  host.debug_outputs.clear();
  pres_diag_dump();
  std::string text;
  for (const std::string& s : host.debug_outputs) text += s;
  diag_expect_text(text, diag_golden("presentation_diag.txt"));
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // rfind with position 0 tests whether the line starts with this text.
    if (line.rfind("presentation-diag pdos_rows", 0) == 0) {
      EXPECT_LT(line.size(), 976u);
      EXPECT_GT(line.size(), 950u) << "filled up to the limit";
    }
  }
  // These counters outlive the test, so they are cleared for the tests that follow.
  dos_data_reset_counters();
  core_read_stats_reset();
}

}  // namespace
