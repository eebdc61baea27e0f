// The intro, Birth, title menu and Customize World screens: their timing tables and hit tests as
// plain numbers, then their pictures over the startup art of a pack of our own (goldens a developer
// looked at, the title's growing width, the Birth's fade from the menu, its captions from the Birth
// store in Mac OS Roman, the unfocused highlight).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/host_files.h"
#include "modern/screens/modern_startup.h"
#include "modern/screens/modern_startup_art.h"
#include "modern/screens/modern_startup_intro.h"
#include "modern/screens/modern_startup_menu.h"
#include "pack_reader_fixture.h"
#include "support/modern_startup_script.h"
#include "present/birth/bs_store.h"
#include "support/golden_png.h"
#include "support/macrsc_writer.h"
#include "support/rsc_writer.h"
#include "support/test_files.h"

namespace {

// The first millisecond that falls in tick t.
uint64_t scr_ms_of_tick(uint64_t t) { return (t * 1000 + 59) / 60; }

// Each row sits on one side of a boundary. Caption k is up from tick 60 + 180k for 165 ticks, so
// caption 0 covers ticks 60 to 224, and caption 1 starts at 240. The pan is tick x 640 / 3660
// rounded down (3400 gives 594) and stays at 640 from tick 3660.
TEST(MstartScreenTiming, IntroTicksCaptionsAndStages) {
  struct Case {
    uint32_t tick, caption, stage, pan;
  };
  const Case cases[] = {
      {0, kIntroNoCaption, 0, 0},    {59, kIntroNoCaption, 0, 10},  {60, 0, 0, 10},
      {224, 0, 0, 39},               {225, kIntroNoCaption, 0, 39}, {239, kIntroNoCaption, 0, 41},
      {240, 1, 0, 41},               {3400, 18, 0, 594},            {3659, kIntroNoCaption, 0, 639},
      {3660, kIntroNoCaption, 0, 640}, {3835, kIntroNoCaption, 0, 640}, {3836, kIntroNoCaption, 1, 640},
      {4388, kIntroNoCaption, 1, 640}, {4389, kIntroNoCaption, 2, 640},
  };
  for (const Case& c : cases) {
    // The tick goes in as milliseconds, so the check on t.tick also covers the conversion back.
    // scr_ms_of_tick must round up: tick 59 starts at 983.3 ms, and 983 would still be tick 58.
    const IntroTiming t = mstart_intro_timing(scr_ms_of_tick(c.tick), 0);
    EXPECT_EQ(t.tick, c.tick);
    EXPECT_EQ(mstart_intro_caption(t), c.caption) << c.tick;
    EXPECT_EQ(t.stage, c.stage) << c.tick;
    EXPECT_EQ(t.pan, c.pan) << c.tick;
  }
  // The last caption (19) ends 165 ticks after tick 60 + 19 x 180.
  EXPECT_EQ(mstart_intro_caption(mstart_intro_timing(scr_ms_of_tick(3480 + 164), 0)), 19u);
  EXPECT_EQ(mstart_intro_caption(mstart_intro_timing(scr_ms_of_tick(3480 + 165), 0)), kIntroNoCaption);
  // With the second argument set the clock no longer counts: 1000 ms would be tick 60, yet the
  // result is the finished intro, with its tick, stage and full pan.
  const IntroTiming skipped = mstart_intro_timing(1000, 1);
  EXPECT_EQ(skipped.tick, 4389u);
  EXPECT_EQ(skipped.stage, 2u);
  EXPECT_EQ(skipped.pan, 640u);
}

// Birth ticks count from 1000, so 80 ticks after the start reads 1080. The fade has 40 steps of
// two ticks each: tick 1079 gives 39, 1080 gives 40, and on the way out 1702 is the first tick
// back at 39.
TEST(MstartScreenTiming, BirthPicturesCaptionsFadesAndWindows) {
  struct Case {
    uint64_t ms;
    uint32_t tick, picture, caption, shown, fade, ended;
  };
  // A caption's number stays in place after its text goes, which is why caption and shown are
  // separate columns: at 1280 the caption is still 0 but not shown. The last two rows show that
  // kBirthOverMs is the last millisecond of tick 11500, and that the Birth has ended one
  // millisecond later.
  const Case cases[] = {
      {0, 1000, 0, 0, 0, 0, 0},
      {scr_ms_of_tick(79), 1079, 0, 0, 0, 39, 0},
      {scr_ms_of_tick(80), 1080, 0, 0, 0, 40, 0},
      {scr_ms_of_tick(100), 1100, 0, 0, 1, 40, 0},
      {scr_ms_of_tick(279), 1279, 0, 0, 1, 40, 0},
      {scr_ms_of_tick(280), 1280, 0, 0, 0, 40, 0},
      {scr_ms_of_tick(700), 1700, 0, 2, 0, 40, 0},   // fading out, no caption starts at 1700
      {scr_ms_of_tick(702), 1702, 0, 2, 0, 39, 0},
      {scr_ms_of_tick(780), 1780, 0, 2, 0, 0, 0},
      {scr_ms_of_tick(800), 1800, 1, 2, 0, 0, 0},
      {scr_ms_of_tick(900), 1900, 1, 3, 1, 40, 0},
      {scr_ms_of_tick(10100), 11100, 7, 43, 1, 40, 0},
      {scr_ms_of_tick(10379), 11379, 7, 43, 1, 40, 0},
      {scr_ms_of_tick(10380), 11380, 7, 43, 0, 40, 0},
      {scr_ms_of_tick(10420), 11420, 7, 43, 0, 30, 0},
      {scr_ms_of_tick(10480), 11480, 7, 43, 0, 0, 0},
      {kBirthOverMs, 11500, 7, 43, 0, 0, 0},
      {kBirthOverMs + 1, 11501, 7, 43, 0, 0, 1},
  };
  for (const Case& c : cases) {
    const BirthTiming t = mstart_birth_timing(c.ms);
    EXPECT_EQ(t.tick, c.tick) << c.ms;
    EXPECT_EQ(t.picture, c.picture) << c.ms;
    EXPECT_EQ(t.caption, c.caption) << c.ms;
    EXPECT_EQ(t.caption_shown, c.shown) << c.ms;
    EXPECT_EQ(t.fade, c.fade) << c.ms;
    EXPECT_EQ(t.ended, c.ended) << c.ms;
  }
  // Full brightness from 80 ticks after each start to the tick its fade begins.
  const uint64_t windows[8][2] = {{1333334, 11666667},   {14666667, 25000000},  {28000000, 55000000},
                                  {58000000, 75000000},  {78000000, 98333334},  {101333334, 128333334},
                                  {131333334, 165000000}, {168000000, 173333334}};
  for (int32_t k = 0; k < 8; ++k) {
    uint64_t s = 0, u = 0;
    ASSERT_EQ(mstart_birth_window(k, &s, &u), 1);
    EXPECT_EQ(s, windows[k][0]) << k;
    EXPECT_EQ(u, windows[k][1]) << k;
    // The window is in microseconds and the timing takes milliseconds. Dividing rounds down to
    // just before the start, so one is added: 1333334 becomes 1333, which is still tick 79 with
    // fade 39, while 1334 is tick 80 with fade 40.
    EXPECT_EQ(mstart_birth_timing(s / 1000 + 1).fade, 40u) << k;
  }
  // The preset 7 shows that a picture number outside 0 to 7 returns 0 and leaves the start value
  // as the caller had it.
  uint64_t s = 7, u = 7;
  EXPECT_EQ(mstart_birth_window(8, &s, &u), 0);
  EXPECT_EQ(mstart_birth_window(-1, &s, &u), 0);
  EXPECT_EQ(s, 7u);
}

TEST(MstartScreenHits, MenuItemsAndCustomCells) {
  struct Point {
    int32_t x, y, item;
  };
  // The items cover x 468 to 811 and are 34 rows high from y 501, with no gap between them. So 534
  // is the last row of item 0, 535 the first of item 1, and 501 + 6 x 34 = 705 the first row below
  // item 5. Right and bottom edges are exclusive.
  for (const Point& p : {Point{812, 501, -1}, Point{811, 534, 0}, Point{468, 501, 0}, Point{467, 501, -1},
                         Point{811, 535, 1}, Point{700, 500, -1}, Point{600, 704, 5}, Point{600, 705, -1}})
    EXPECT_EQ(mstart_menu_hit(p.x, p.y), p.item) << p.x << "," << p.y;
  // Numbers outside the table give an empty string, not null. EXPECT_STREQ tells the two apart, so
  // a caller can draw the text without a check.
  EXPECT_STREQ(mstart_menu_item_text(0), "Start a New Game");
  EXPECT_STREQ(mstart_menu_item_text(5), "Quit");
  EXPECT_STREQ(mstart_menu_item_text(6), "");
  EXPECT_STREQ(mstart_menu_item_text(-1), "");

  for (int32_t r = 0; r < 4; ++r) EXPECT_EQ(mstart_custom_cell_rect(r, 2).x1, 1094) << r;
  EXPECT_EQ(mstart_custom_cell_rect(0, 0).x1, 840);
  EXPECT_EQ(mstart_custom_cell_rect(0, 1).x1, 967);
  // A hit is row x 3 + column: (968, 316) is row 1, column 2, hence 5. Rows start every 104 pixels
  // from y 212 and are 36 high, so 524 to 559 is row 3. One pixel column separates neighbouring
  // cells, and x 840 in that gap hits nothing.
  for (const Point& p : {Point{714, 212, 0}, Point{713, 212, -1}, Point{840, 212, -1}, Point{841, 212, 1},
                         Point{1093, 524, 11}, Point{1094, 524, -1}, Point{1093, 559, 11}, Point{1093, 560, -1},
                         Point{900, 250, -1}, Point{968, 316, 5}})
    EXPECT_EQ(mstart_custom_hit(p.x, p.y), p.item) << p.x << "," << p.y;
  EXPECT_STREQ(mstart_custom_label(3), "Age (years)");
  EXPECT_STREQ(mstart_custom_choice(1, 1), "Temperate");
  EXPECT_STREQ(mstart_custom_choice(3, 2), "5 billion");
  // Row 4 and column 3 are each the first number past the table's end, and both give an empty
  // string.
  EXPECT_STREQ(mstart_custom_choice(4, 0), "");
  EXPECT_STREQ(mstart_custom_choice(0, 3), "");
  EXPECT_STREQ(mstart_custom_label(-1), "");
}

// Pictures with something to see: a panorama whose columns change colour, Birth pictures in grey
// bands that their motion moves, a menu background in stripes, a title with transparent gaps.
std::vector<uint32_t> scr_pattern(int32_t w, int32_t h, const std::function<uint32_t(int32_t, int32_t)>& f) {
  // The cast comes before the multiplication so that the size is computed in size_t, not in 32-bit
  // int. Pixels are stored row by row, the order in which f is called.
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) px[static_cast<size_t>(y) * w + x] = f(x, y);
  return px;
}

// A fixture that writes a startup section into a pack, loads it and prepares all its art, so that
// a test can draw any frame at once. The Birth store is not opened here: without open_store the
// Birth pictures come without captions, and one test relies on that.
struct MstartScreens : PackReaderTest {
  std::filesystem::path data = dir.path / "data";

  void SetUp() override {
    PackReaderTest::SetUp();
    modern_startup_reset();
    ModernPackStartup s = modern_pack_startup();
    // Blue is 0x80 everywhere, so no panorama pixel is black. The intro test needs this to tell
    // covered canvas from the part the strip has not reached, and scr_is_title needs it too
    // because it wants blue below 0x80.
    s.set_image("intro-panorama", 160, 80, scr_pattern(160, 80, [](int32_t x, int32_t y) {
      return 0xFF000000u | static_cast<uint32_t>(0x80 + x / 2) << 16 | static_cast<uint32_t>(y) << 8 | 0x80u;
    }));
    for (int32_t n = 1; n <= 8; ++n)
      s.set_image("birth-0" + std::to_string(n), 64, 40, scr_pattern(64, 40, [n](int32_t x, int32_t y) {
        // The greys run from 0x90 to 0xCC in steps of 4, never black, so a faded picture differs
        // from a full one. Red, green and blue are equal, which lets a test work out a faded pixel
        // from one channel.
        const uint32_t v = 0x90u + static_cast<uint32_t>((x + y + 4 * n) % 16) * 4;
        return 0xFF000000u | v << 16 | v << 8 | v;
      }));
    s.set_image("menu-background", 64, 40, scr_pattern(64, 40, [](int32_t x, int32_t) {
      return x % 8 < 4 ? 0xFF406080u : 0xFF305070u;
    }));
    // Source rows 6 to 15 are opaque, except every sixth column (5, 11, 17 and so on), which is
    // transparent and lets whatever lies behind the title show through.
    s.set_image("title", 64, 40, scr_pattern(64, 40, [](int32_t x, int32_t y) {
      return y >= 6 && y < 16 && x % 6 != 5 ? 0xFFC0A060u : 0u;
    }));
    ModernPackWriter w;
    w.add_startup(s);
    ASSERT_EQ(load_folder(w), "");
    ASSERT_EQ(startup_art_prepare_to_end(), 1) << startup_art.message;
  }
  // The store and the host's files are closed and the data folder is unset before the base class
  // tears down, since open_store puts its file below that fixture's folder. The close also runs
  // for tests that never opened the store.
  void TearDown() override {
    bs_assets_close();
    host_close_all_files();
    host_set_data_folder(nullptr);
    modern_startup_reset();
    PackReaderTest::TearDown();
  }
  // The Birth store opened on resource files of our own with these captions.
  void open_store(const std::vector<std::string>& captions) {
    // The resource numbers matter: the eight pictures are 128 to 135 and the captions are string
    // list 139. An ASSERT that fails in this helper returns from the helper only, so the calling
    // test carries on with its own checks.
    std::vector<MacrscWriterRes> set;
    for (uint32_t s = 0; s < 8; ++s)
      set.push_back(rsc_picture_packed(static_cast<int16_t>(128 + s), rsc_birth_picture(s)));
    set.push_back(rsc_string_list(139, captions));
    std::filesystem::create_directories(data);
    const std::vector<uint8_t> bytes = macrsc_writer_build(set).bytes;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the store opens it below.
    std::ofstream(data / "qordata0.rsc", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_EQ(host_set_data_folder(data.u16string().c_str()), 0);
    ASSERT_EQ(bs_assets_open(), 0) << bs_assets_message();
  }
  static std::filesystem::path golden(const std::string& name) {
    return std::filesystem::path(QOR_SOURCE_DIR) / "tests/modern/golden" / name;
  }
  std::vector<uint32_t> canvas = std::vector<uint32_t>(static_cast<size_t>(kMstartWidth) * kMstartHeight);
  uint32_t at(int32_t x, int32_t y) const { return canvas[static_cast<size_t>(y) * kMstartWidth + x]; }
  void intro(uint32_t tick) { mstart_intro_frame(canvas.data(), mstart_intro_timing(scr_ms_of_tick(tick), 0)); }
  int32_t count_colour(Rect r, uint32_t colour) const {
    int32_t n = 0;
    for (int32_t y = r.y0; y < r.y1; ++y)
      for (int32_t x = r.x0; x < r.x1; ++x) n += at(x, y) == colour ? 1 : 0;
    return n;
  }
};

// The title's lit rows: source rows 6..15 of 40 fitted to 800, moved up 23 rows.
constexpr int32_t kScrTitleRow = 230;
// The thresholds fit the fixture's colours: the title's C0A060 passes, the menu stripes fail on
// red (0x40 and 0x30), and the panorama fails on blue.
bool scr_is_title(uint32_t p) { return ((p >> 16) & 0xFF) >= 0xB0 && ((p >> 8) & 0xFF) >= 0x90 && (p & 0xFF) < 0x80; }

TEST_F(MstartScreens, IntroFramesGrowTheTitleAndDissolveIntoTheMenu) {
  // Left of where the panorama has come in so far.
  const Rect caption_box{120, 280, 1000, 370};
  for (const uint32_t tick : {59u, 225u}) {
    // The count equals the box's whole area, 880 x 90, only when every pixel is black. Tick 59 is
    // the last before caption 0 and 225 the first after it, while 60 and 240 below are the first
    // ticks of captions 0 and 1.
    intro(tick);
    EXPECT_EQ(count_colour(caption_box, 0), (1000 - 120) * 90) << tick;
  }
  for (const uint32_t tick : {60u, 240u}) {
    intro(tick);
    EXPECT_LT(count_colour(caption_box, 0), (1000 - 120) * 90) << tick;
  }
  intro(300);
  expect_golden_png(golden("startup_intro_caption.png"), canvas.data(), kMstartWidth, kMstartHeight);
  // Half-way, the strip's left part fills the right half of the rows 48..751 only.
  intro(915);
  // Tick 915 is a quarter of 3660, so the pan is 160 of 640, and that already brings the strip in
  // over half the canvas width.
  EXPECT_EQ(at(639, 400), 0u);
  EXPECT_NE(at(700, 400), 0u);
  EXPECT_EQ(at(1279, 47), 0u);
  EXPECT_NE(at(1279, 48), 0u);
  EXPECT_EQ(at(1279, 752), 0u);
  EXPECT_NE(at(1279, 751), 0u);

  // The title is uncovered from the left: the edge is at x 16 here, between 1263 and 1265 at tick
  // 3834, and at the full width at 3835, one tick before stage 1. The points that must not be
  // title lie in opaque source columns (20 pixels each on the canvas), so it is the edge that
  // hides them, not a gap.
  intro(3767);
  for (int32_t x = 1; x < 16; ++x) EXPECT_TRUE(scr_is_title(at(x, kScrTitleRow))) << x;
  EXPECT_FALSE(scr_is_title(at(16, kScrTitleRow)));
  EXPECT_FALSE(scr_is_title(at(25, kScrTitleRow)));
  intro(3834);
  EXPECT_TRUE(scr_is_title(at(1263, kScrTitleRow)));
  EXPECT_FALSE(scr_is_title(at(1265, kScrTitleRow)));
  intro(3835);
  EXPECT_TRUE(scr_is_title(at(1279, kScrTitleRow)));
  intro(3900);
  expect_golden_png(golden("startup_intro_title.png"), canvas.data(), kMstartWidth, kMstartHeight);
  intro(4330);
  expect_golden_png(golden("startup_intro_dissolve.png"), canvas.data(), kMstartWidth, kMstartHeight);

  // Done: every pixel away from the title is the menu background's.
  intro(4389);
  // The canvas holds no alpha, so the picture's top byte is masked off before comparing. Rows 0,
  // 399 and 799 lie outside the title's lit rows, 97 to 296.
  const StartupPicture& menu = startup_art.pictures[kArtMenuBackground];
  for (const int32_t y : {0, 399, 799})
    for (const int32_t x : {0, 3, 4, 639, 1279})
      EXPECT_EQ(at(x, y), menu.pixels[y * menu.width + x] & 0xFFFFFFu) << x << "," << y;
  std::vector<uint32_t> done = canvas;
  // A skipped intro must draw exactly the picture of one that ran out, whatever its clock says.
  mstart_intro_frame(canvas.data(), mstart_intro_timing(0, 1));
  EXPECT_EQ(canvas, done);
}

TEST_F(MstartScreens, BirthFadesOutOfTheMenuAndShowsTheStoreCaptions) {
  std::vector<uint32_t> menu(canvas.size(), 0x406080u);
  mstart_birth_frame(canvas.data(), 0, menu.data());
  EXPECT_EQ(canvas, menu);
  mstart_birth_frame(canvas.data(), 100, menu.data());
  // Half-way through the 200 ms fade each channel keeps 128 / 255 of its value, rounded down: 0x40
  // becomes 0x20 and 0x60 becomes 0x30.
  EXPECT_EQ(at(5, 5), 0x203040u);  // 127 / 255 of the way to black
  mstart_birth_frame(canvas.data(), 200, menu.data());
  EXPECT_EQ(canvas, std::vector<uint32_t>(canvas.size(), 0u));

  // Picture 1 outside every moving region: full at tick 80, one step short at tick 79.
  const StartupPicture& first = startup_art.pictures[kArtBirthFirst];
  const uint32_t full = first.pixels[5 * first.width + 5] & 0xFFFFFFu;
  mstart_birth_frame(canvas.data(), scr_ms_of_tick(80), menu.data());
  EXPECT_EQ(at(5, 5), full);
  mstart_birth_frame(canvas.data(), scr_ms_of_tick(79), menu.data());
  // The picture is grey, so the red channel is enough: it is scaled by 39 / 40 and copied to all
  // three channels. A grey of 0x90 would become 0x8C.
  EXPECT_EQ(at(5, 5), ((full >> 16) * 39 / 40) * 0x010101u);
  // The orchestration's tick 80 is drawn as tick 80.
  ModernStartupState& s = modern_startup_state();
  // Drawing from a stored tick means turning it back into milliseconds. Rounded down, tick 80
  // would be 1333 ms, which is tick 79 and one fade step too dark.
  s.last_birth_tick = 80;
  ASSERT_EQ(modern_startup_draw_timed_view(kStartupViewBirth, canvas.data()), 1);
  EXPECT_EQ(at(5, 5), full);

  // Fading out, the motion stays where it was when the fade began.
  uint64_t s1 = 0, u1 = 0;
  // Picture index 1 begins its fade at tick 1500, so tick 1530 is 15 steps down, at 25. The motion
  // is drawn at the window's full length, (25000000 - 14666667) / 1000 = 10333 ms, not at the time
  // passed since. The store is still closed, so no caption disturbs the comparison.
  mstart_birth_window(1, &s1, &u1);
  mstart_birth_frame(canvas.data(), scr_ms_of_tick(1530), nullptr);
  std::vector<uint32_t> frozen(canvas.size());
  mstart_brightness(frozen.data(), startup_art.pictures[kArtBirthFirst + 1], 25);
  ASSERT_EQ(mstart_motion_draw(&startup_art.motion[1], static_cast<uint32_t>((u1 - s1) / 1000), 25, frozen.data()), 0);
  EXPECT_EQ(canvas, frozen);

  const Rect box{60, 610, 1220, 728};
  const uint64_t caption_ms = scr_ms_of_tick(100);
  mstart_birth_frame(canvas.data(), caption_ms, nullptr);
  EXPECT_EQ(count_colour(box, 0x7FCEC2), 0) << "no store, no captions";

  std::vector<std::string> captions = rsc_birth_captions();
  // 0x8E is e acute in Mac OS Roman, and 0xD2 and 0xD3 are the curly quotes. The caption must come
  // back as the Unicode values 0xE9, 0x201C and 0x201D.
  captions[0] = "Caf\x8E and \xD2quotes\xD3";
  captions[3] = "";
  open_store(captions);
  uint32_t codes[256];
  const uint64_t n = mstart_birth_caption(0, codes, 256);
  const std::vector<uint32_t> want = {'C', 'a', 'f', 0xE9, ' ', 'a', 'n', 'd', ' ', 0x201C,
                                      'q', 'u', 'o', 't', 'e', 's', 0x201D};
  EXPECT_EQ(std::vector<uint32_t>(codes, codes + n), want);
  // An empty caption and a number past the last one, 43, both give a length of 0, so a caller
  // handles them alike.
  EXPECT_EQ(mstart_birth_caption(3, codes, 256), 0u);
  EXPECT_EQ(mstart_birth_caption(44, codes, 256), 0u);
  EXPECT_EQ(mstart_birth_caption(43, codes, 256), 17u);  // "Birth caption 44."

  mstart_birth_frame(canvas.data(), caption_ms, nullptr);
  EXPECT_GT(count_colour(box, 0x7FCEC2), 0);
  mstart_birth_frame(canvas.data(), scr_ms_of_tick(280), nullptr);
  EXPECT_EQ(count_colour(box, 0x7FCEC2), 0) << "between captions";
  mstart_birth_frame(canvas.data(), scr_ms_of_tick(1200), nullptr);
  expect_golden_png(golden("startup_birth.png"), canvas.data(), kMstartWidth, kMstartHeight);
}

TEST_F(MstartScreens, TitleMenuAndCustomizeWorld) {
  const Rect item2 = mstart_menu_item_rect(2);
  // The y value lies 10 rows into item 4, while the highlight is on item 2, so the two colours can
  // be checked apart. The last field is the focus.
  StartupPointer pointer{600, 501 + 34 * 4 + 10, -1, 0, 0, 1};
  mstart_title_menu(canvas.data(), 2, &pointer);
  EXPECT_EQ(at(item2.x0, item2.y0), kMstartGold);
  EXPECT_EQ(at(item2.x0 + 5, item2.y0 + 3), kMstartSelected);
  EXPECT_EQ(at(470, 501 + 34 * 4 + 3), kMstartOver);  // the item under the pointer
  expect_golden_png(golden("startup_title_menu.png"), canvas.data(), kMstartWidth, kMstartHeight);

  const StartupPointer unfocused{-1, -1, -1, 0, 0, 0};
  mstart_title_menu(canvas.data(), 2, &unfocused);
  EXPECT_EQ(at(item2.x0, item2.y0), kMstartSelected) << "unfocused, the highlight's border is teal";
  const auto backdrop = [](int32_t x, int32_t y) { return startup_art.backdrop[y * kMstartWidth + x] & 0xFFFFFFu; };
  EXPECT_EQ(at(470, 501 + 34 * 4 + 3), backdrop(470, 501 + 34 * 4 + 3)) << "no pointer without focus";
  // The Birth's fade picture: no highlight, no pointer.
  mstart_title_menu(canvas.data(), -1, nullptr);
  EXPECT_EQ(at(item2.x0, item2.y0), backdrop(item2.x0, item2.y0));
  EXPECT_EQ(at(item2.x0 + 5, item2.y0 + 3), backdrop(item2.x0 + 5, item2.y0 + 3));

  // Pressed on the first choice of row 2, the pointer over row 3's first cell, row 1 focused.
  const int32_t choices[4] = {0, 1, 2, 1};
  // The third field is the pressed cell: 6 is row 2, column 0. The pointer at y 529 is in row 3,
  // column 0. Neither cell is its row's choice, so the selected colour cannot hide the pressed or
  // the hover colour.
  StartupPointer custom{720, 212 + 104 * 3 + 5, 6, 0, 0, 1};
  mstart_custom_screen(canvas.data(), choices, 1, custom);
  const auto corner = [&](int32_t r, int32_t c) { return at(mstart_custom_cell_rect(r, c).x0, mstart_custom_cell_rect(r, c).y0); };
  const auto inside = [&](int32_t r, int32_t c) {
    return at(mstart_custom_cell_rect(r, c).x0 + 3, mstart_custom_cell_rect(r, c).y0 + 3);
  };
  EXPECT_EQ(corner(0, 0), kMstartSelected);
  // Only the chosen cell of the focused row gets a gold border. The chosen cell of row 0 has the
  // selected colour, and so does this one once the window loses its focus, as the end of the test
  // shows.
  EXPECT_EQ(corner(1, 1), kMstartGold);
  EXPECT_EQ(corner(1, 0), kMstartOver);
  EXPECT_EQ(inside(0, 0), kMstartSelected);
  EXPECT_EQ(inside(0, 1), kMstartFill);
  EXPECT_EQ(inside(2, 0), kMstartFill);  // pressed
  EXPECT_EQ(inside(3, 0), kMstartOver);  // under the pointer
  EXPECT_EQ(at(1094, 300), at(1100, 300)) << "the last column ends at 1094";
  EXPECT_EQ(at(1093, 230), kMstartOver);
  expect_golden_png(golden("startup_customize_world.png"), canvas.data(), kMstartWidth, kMstartHeight);
  custom.focus = 0;
  mstart_custom_screen(canvas.data(), choices, 1, custom);
  EXPECT_EQ(corner(1, 1), kMstartSelected);
}

}  // namespace
