// The intro and title scene in both editions over the synthetic editions' files: the scroll by
// ticks, the credit lines and blanks, the title band's reveal, the closing dissolve, the title
// alone, the Atari ST's reading of its credits, the refused pictures, and the golden pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "m68/core/m68_source.h"
#include "m68/scenes/m68_intro.h"
#include "m68_fixture.h"
#include "support/edition_m68.h"

namespace {

// A test alters files first, usually through credits(), and then calls open(), which gives the
// reader its own copy; a later change to files would not reach the source already opened.
class M68IntroTest : public M68EditionTest {
 protected:
  void SetUp() override { files = atari() ? M68AtariEdition().all() : M68AmigaEdition().all(); }
  // The scene is released while its source is still open, and the Atari ST palette published from
  // that source is withdrawn before the source closes.
  void TearDown() override {
    m68_intro_release(&scene);
    if (atari()) m68_st_publish_palette(edition(), nullptr);
    m68_test_source_close(source);
  }
  // Opens the files (after a test's changes) and starts the scene.
  void open() {
    reader.files = files;
    char message[256] = {};
    source = m68_test_source_open(edition(), &reader, message, sizeof message);
    ASSERT_NE(source, nullptr) << message;
    if (atari()) m68_st_publish_palette(edition(), source);  // as the presentation's init does
    ASSERT_EQ(m68_intro_init(edition(), &scene, source), 1);
  }
  // A credits file of numbered lines "Cnn" (the Amiga's at its listed size of 351 bytes).
  void credits(const std::string& text) {
    std::string t = text;
    // Thirty lines of "Cnn" and a line feed make 120 bytes, so 231 blanks follow them; a text
    // longer than 351 bytes would be cut.
    if (!atari()) t.resize(351, ' ');
    files["credits.txt"].assign(t.begin(), t.end());
  }
  // Numbering starts at 10 so that line i reads as i + 10 with two digits: the 24th line is C33.
  // That holds up to 90 lines.
  static std::string numbered(int32_t lines, const char* end = "\n") {
    std::string t;
    for (int32_t i = 0; i < lines; ++i) t += "C" + std::to_string(10 + i) + end;
    return t;
  }
  std::string line() const { return scene.line != nullptr ? std::string(scene.line, scene.line_length) : ""; }
  uint8_t at(int32_t x, int32_t y) const { return scene.screen.pixels[y * scene.screen.width + x]; }
  const M68Picture* picture(const char* name) const { return m68_source_picture(source, name); }
  // Takes a screen position, not a logo position. The band's first screen row, y 64, is row 64 of
  // the Amiga's logo picture but row 54 of the Atari ST's, so y 100 reads row 100 or row 90.
  uint8_t logo_band(int32_t x, int32_t y) const {
    const M68Picture* logo = picture("logo.pix");
    return logo->pixels[(y - 64 + (atari() ? 54 : 64)) * logo->width + x];
  }

  EditionFiles files;
  M68Reader reader;
  EditionSource* source = nullptr;
  // Starts zeroed, since TearDown releases it even in a test that never opens a source.
  M68IntroScene scene{};
};

TEST_P(M68IntroTest, TheFirstTickShowsPictureZerosLeftColumnAtTheRightEdge) {
  open();
  m68_intro_update(&scene, 0);
  EXPECT_EQ(scene.last_position, 1);
  EXPECT_EQ(scene.line_index, 0);
  const M68Picture* p0 = picture("birth0.pix");
  // The rows are the first and last of each band: 12 to 75, 76 to 99 and 100 to 187. Row y of the
  // screen must show row y - 12 of the picture, so a band placed one row off fails at its edge.
  for (int32_t y : {12, 75, 76, 99, 100, 187}) {
    EXPECT_EQ(at(319, y), p0->pixels[(y - 12) * 320]) << y;  // the three bands lie in order
    EXPECT_EQ(at(318, y), 0) << y;
  }
  EXPECT_EQ(at(319, 11), 0);
}

// Forty positions pass between ticks 47 and 257, about 5.25 ticks for one position. The checks sit
// on the last tick before a change and on the tick of the change itself.
TEST_P(M68IntroTest, CreditLinesComeAndGoByScrollPosition) {
  credits(numbered(30));
  open();
  m68_intro_update(&scene, 46);
  EXPECT_EQ(scene.last_position, 9);
  EXPECT_EQ(line(), "");
  m68_intro_update(&scene, 47);
  EXPECT_EQ(scene.last_position, 10);
  EXPECT_EQ(line(), "C10");
  m68_intro_update(&scene, 256);
  EXPECT_EQ(line(), "C10");
  m68_intro_update(&scene, 257);
  EXPECT_EQ(scene.last_position, 50);
  EXPECT_EQ(line(), "");
  // A jump runs every step in between: the line of position 610 (the 24th), then 630's blank.
  m68_intro_update(&scene, 100);
  // Tick 100 lies before tick 257, already reached, so the count of 24 lines must also survive a
  // call with an earlier time.
  m68_intro_update(&scene, 3250);
  EXPECT_EQ(scene.last_position, 620);
  EXPECT_EQ(scene.line_index, 24);
  EXPECT_EQ(line(), "C33");
  m68_intro_update(&scene, 3301);
  EXPECT_EQ(line(), "C33");
  m68_intro_update(&scene, 3302);
  EXPECT_EQ(line(), "");
}

TEST_P(M68IntroTest, TheLineIsCentredInTheBandInThreeColours) {
  credits(numbered(3));
  open();
  m68_intro_update(&scene, 47);
  const M68Font* font = m68_source_font(source, 5);
  const int32_t x = 160 - m68_text_width(edition(), font, "C10", 3) / 2;
  std::vector<int32_t> inked;
  for (int32_t px = 0; px < 320; ++px)
    for (int32_t y = 76; y < 100; ++y) {
      const uint8_t c = at(px, y);
      if (c == 12 || c == 14 || c == 8) inked.push_back(px);
    }
  ASSERT_FALSE(inked.empty());
  // Compares the leftmost inked column with the start of the centred text, so picture pixels of
  // the same colours further right do not disturb the check.
  EXPECT_GE(*std::min_element(inked.begin(), inked.end()), x);
}

TEST_P(M68IntroTest, TheTitleBandIsRevealedThenTheScreenDissolvesToIt) {
  open();
  m68_intro_update(&scene, 3462);
  EXPECT_EQ(scene.band_columns, 0);
  m68_intro_update(&scene, 3463);
  EXPECT_EQ(scene.band_columns, 1);
  m68_intro_update(&scene, 3600);
  EXPECT_EQ(scene.band_columns, 80);
  for (int32_t x : {0, 3, 160, 319}) {
    // Logo pixels of value 0 are passed over while the band lies on the scrolled picture; the full
    // comparison after the dissolve includes them.
    if (logo_band(x, 100) != 0) EXPECT_EQ(at(x, 100), logo_band(x, 100)) << x;
  }
  m68_intro_update(&scene, 4043);
  EXPECT_EQ(scene.dissolve_started, 1);
  // Tick 4043 at 20000 microseconds a tick is 80860000.
  EXPECT_EQ(scene.dissolve.start_us, 80860000u);
  EXPECT_EQ(scene.finished, 0);
  // The largest tick there is must end the dissolve, so the conversion to microseconds may not
  // wrap round to an early time.
  m68_intro_update(&scene, UINT64_MAX);
  EXPECT_EQ(scene.finished, 1);
  EXPECT_EQ(scene.dissolve_started, 0);
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 320; ++x) {
      const uint8_t want = y >= 64 && y < 144 ? logo_band(x, y) : 0;
      ASSERT_EQ(at(x, y), want) << x << "," << y;
    }
}

TEST_P(M68IntroTest, AFirstCallPastTheDissolveFinishesTheScroll) {
  credits(numbered(30));
  open();
  m68_intro_update(&scene, 5000);
  EXPECT_EQ(scene.last_position, 639);
  EXPECT_EQ(scene.line_index, 24);
  EXPECT_EQ(scene.band_columns, 80);
  // The dissolve starts at the time of tick 4043 although the first call came at tick 5000: the
  // start follows the schedule, not the call.
  EXPECT_EQ(scene.dissolve.start_us, 80860000u);
}

TEST_P(M68IntroTest, AfterTheTitleIsDrawnNothingChanges) {
  open();
  m68_intro_update(&scene, 500);
  m68_intro_draw_title(&scene);
  EXPECT_EQ(scene.finished, 1);
  const std::vector<uint8_t> shown(scene.screen.pixels, scene.screen.pixels + 320 * 200);
  m68_intro_update(&scene, 4100);
  m68_intro_draw_title(&scene);
  EXPECT_EQ(std::vector<uint8_t>(scene.screen.pixels, scene.screen.pixels + 320 * 200), shown);
  // Still the position of tick 500; the update at tick 4100 came after the scene had finished and
  // moved nothing.
  EXPECT_EQ(scene.last_position, 96);
  m68_intro_reset(&scene);
  EXPECT_EQ(scene.finished, 0);
  // After a reset -1 stands for no step run yet, since 0 is itself a scroll position.
  EXPECT_EQ(scene.last_position, -1);
  EXPECT_EQ(at(160, 100), 0);
}

TEST_P(M68IntroTest, WithoutASourceTheSceneShowsNothing) {
  M68IntroScene none{};
  EXPECT_EQ(m68_intro_init(edition(), &none, nullptr), 1);
  EXPECT_EQ(none.screen.pixels, nullptr);
  m68_intro_update(&none, 10);
  // Without a screen the update leaves the position at its initial zero, although with a source
  // tick 0 already gives position 1.
  EXPECT_EQ(none.last_position, 0);
}

TEST_P(M68IntroTest, TheAtariStPassesBlankLinesAndAFirstLineFeedShowsNone) {
  if (!atari()) GTEST_SKIP() << "the Atari ST's reading";
  std::vector<std::string> plain, spaced;
  credits(numbered(26));
  open();
  // Steps the credits by scroll position without going through ticks, so the index into plain and
  // spaced is the position itself.
  for (int32_t p = 0; p <= 639; ++p) {
    m68_intro_credits_at(edition(), &scene, p);
    plain.push_back(line());
  }
  m68_intro_release(&scene);
  m68_test_source_close(source);
  // Every credit is now followed by an empty line and by a line of a blank and a tab. Neither may
  // use up a turn, or the two recordings would drift apart.
  credits(numbered(26, "\r\n\r\n \t\n"));
  open();
  for (int32_t p = 0; p <= 639; ++p) {
    m68_intro_credits_at(edition(), &scene, p);
    spaced.push_back(line());
  }
  EXPECT_EQ(plain, spaced);
  EXPECT_EQ(plain[10], "C10");
  m68_intro_release(&scene);
  m68_test_source_close(source);
  credits("\n" + numbered(26));
  open();
  for (int32_t p = 0; p <= 639; ++p) {
    m68_intro_credits_at(edition(), &scene, p);
    EXPECT_EQ(line(), "") << p;
  }
}

TEST_P(M68IntroTest, GoldenIntroAndTitle) {
  credits(numbered(30));
  open();
  m68_intro_update(&scene, 1000);
  // The editions draw different pictures, so each has its own golden file.
  m68_expect_golden(m68_canvas_surface(&scene.screen), std::string("m68_intro") + (atari() ? "_atarist.png" : "_amiga.png"));
  m68_intro_draw_title(&scene);
  M68MenuList list{};
  const char* text = "TITLE\n NEW GAME\n LOAD A GAME\n EARTH\n";
  ASSERT_EQ(m68_title_init(edition(), &list, m68_source_font(source, 1), text, static_cast<int32_t>(strlen(text)), 100, 140), 1);
  m68_title_draw(&scene.screen, &list, 1);
  m68_expect_golden(m68_canvas_surface(&scene.screen), std::string("m68_title") + (atari() ? "_atarist.png" : "_amiga.png"));
}

INSTANTIATE_TEST_SUITE_P(Editions, M68IntroTest, ::testing::Values(kM68EditionAmiga, kM68EditionAtariSt),
                         m68_edition_name);

}  // namespace
