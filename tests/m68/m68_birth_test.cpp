// The Birth images in both editions over the synthetic editions and a fake game holding the
// movie's sequence player and script: the scripts refused, black before the first picture, the
// fade levels, the story line of a position, the skip, the driver's positions that never go back,
// story.txt's shape, and the golden picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "m68/core/m68_call_sites.h"
#include "m68/scenes/m68_birth.h"
#include "m68_core_fixture.h"
#include "m68_shared_source.h"
#include "present/probe_tables.h"

namespace {

constexpr FarPtr kBirthPlayer = vm_far(0x1234, 0x0100);
constexpr FarPtr kBirthScript = vm_far(0x2000, 0x0040);
constexpr int32_t kBirthGroupLines[8] = {6, 6, 5, 5, 6, 5, 5, 6};

// Picture n from 1000 n on: swapped in, faded in over 100 positions in 10 steps, its lines from
// +150 every 100 positions for 80, faded out from +800 to +900.
int32_t birth_swap(int32_t n) { return 1000 * n; }

struct BirthItem {
  int16_t kind;
  int32_t start, end;
  int16_t arg1, arg2;
};

std::vector<BirthItem> birth_script() {
  std::vector<BirthItem> items;
  int32_t line = 0;
  for (int32_t n = 1; n <= 8; ++n) {
    const int32_t s = birth_swap(n);
    items.push_back({9, s, s, 0, 0});
    items.push_back({3, s, s + 100, 10, 0});
    for (int32_t j = 0; j < kBirthGroupLines[n - 1]; ++j) {
      ++line;
      items.push_back({7, s + 150 + 100 * j, s + 230 + 100 * j, 139, static_cast<int16_t>(line)});
    }
    items.push_back({4, s + 800, s + 900, 10, 0});
  }
  items.push_back({2, 0, 0, 0, 0});  // a kind the scene passes over
  return items;
}

class M68BirthTest : public M68EditionTest {
 protected:
  void SetUp() override {
    files = atari() ? M68AtariEdition().all() : M68AmigaEdition().all();
    m68_birth_feeds = M68BirthFeeds{[] { return driver; }, [](uint8_t* out) {
                                      std::memcpy(out, &dos, sizeof dos);
                                      return dos.kind;
                                    }};
    driver = 0;
    dos = DosBirthState{};
  }
  void TearDown() override {
    m68_birth_release(&scene);
    m68_birth_feeds = m68_birth_feeds_default();
    if (atari()) m68_st_publish_palette(edition(), nullptr);
    m68_test_source_close(source);
  }
  bool open() {
    reader.files = files;
    char message[256] = {};
    source = m68_test_source_open(edition(), &reader, message, sizeof message);
    EXPECT_NE(source, nullptr) << message;
    if (source == nullptr) return false;
    if (atari()) m68_st_publish_palette(edition(), source);
    return m68_birth_init(edition(), &scene, source) == 1;
  }
  void story(std::string text) {
    if (!atari()) text.resize(1271, '\x1A');
    files["story.txt"].assign(text.begin(), text.end());
  }
  void put_bytes(FarPtr at, const std::vector<uint8_t>& b) {
    for (size_t i = 0; i < b.size(); ++i) game.bytes[at + static_cast<uint32_t>(i)] = b[i];
  }
  static std::vector<uint8_t> le32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
  }
  // The player at `player` with its script and count, the movie at `position`.
  void movie(const std::vector<BirthItem>& items, FarPtr player = kBirthPlayer, int32_t count = -1) {
    std::vector<uint8_t> b;
    for (const BirthItem& it : items) {
      std::vector<uint8_t> r(30, 0);
      r[0] = static_cast<uint8_t>(it.kind);
      const std::vector<uint8_t> s = le32(static_cast<uint32_t>(it.start)), e = le32(static_cast<uint32_t>(it.end));
      std::copy(s.begin(), s.end(), r.begin() + 10);
      std::copy(e.begin(), e.end(), r.begin() + 14);
      r[18] = static_cast<uint8_t>(it.arg1);
      r[19] = static_cast<uint8_t>(static_cast<uint16_t>(it.arg1) >> 8);
      r[20] = static_cast<uint8_t>(it.arg2);
      b.insert(b.end(), r.begin(), r.end());
    }
    put_bytes(kBirthScript, b);
    put_bytes(player + 16, le32(kBirthScript));
    game.words[player + 20] = static_cast<uint16_t>(count >= 0 ? count : static_cast<int32_t>(items.size()));
    game.args[0] = vm_off(player);
    game.args[1] = vm_sel(player);
    game.args[2] = 1000;
    game.args[3] = 0;
    at(1000);
  }
  void at(int32_t position, FarPtr player = kBirthPlayer) { put_bytes(player + 22, le32(static_cast<uint32_t>(position))); }
  void start() {
    const CallEvent e = m68_call(kHookSeekSequence, 1, kM68RetRunIntroAndTitleMenu01AA);
    m68_birth_on_call(&scene, &e, nullptr);
  }
  // Moves the movie and lets the scene follow it.
  int32_t follow(int32_t position) {
    at(position + 1);
    return m68_birth_update(&scene, 0);
  }
  uint8_t pixel(int32_t x, int32_t y) const { return scene.canvas.pixels[y * 320 + x]; }
  // Pixels of the line's band in colour 11 where the picture shown has another colour.
  int32_t line_pixels() {
    int32_t n = 0, shown = 0;
    for (int32_t i = 1; i <= 8; ++i)
      if (scene.timing[kBsSwapAt + i] <= scene.drawn_position) shown = i;
    if (shown == 0) return 0;
    const M68Picture* p = scene.pictures[shown];
    for (int32_t y = 160; y < 180; ++y)
      for (int32_t x = 0; x < 319; ++x) n += pixel(x, y) == 11 && p->pixels[y * p->width + x] != 11 ? 1 : 0;
    return n;
  }

  static int32_t driver;
  static DosBirthState dos;
  M68FakeGame game;
  EditionFiles files;
  M68Reader reader;
  EditionSource* source = nullptr;
  M68BirthScene scene{};
};
int32_t M68BirthTest::driver = 0;
DosBirthState M68BirthTest::dos{};

TEST_P(M68BirthTest, TheSyntheticStoryIsItsEightGroups) {
  ASSERT_TRUE(open());
  EXPECT_EQ(scene.line_groups[1], 1);
  EXPECT_EQ(scene.line_groups[7], 2);
  EXPECT_EQ(scene.line_groups[44], 8);
  EXPECT_EQ(std::string(scene.lines[1], static_cast<size_t>(scene.line_lengths[1])), "story.txt line 1");
  EXPECT_EQ(scene.finished, 1);
  EXPECT_EQ(m68_birth_update(&scene, 0), 0);
}

TEST_P(M68BirthTest, StoryFilesOfAnotherShapeAreRefused) {
  std::string whole;
  for (int32_t g = 0; g < 8; ++g) {
    whole += "G\n";
    for (int32_t k = 0; k < kBirthGroupLines[g]; ++k) whole += "A LINE OF THE STORY\n";
  }
  std::string seven_groups = whole;
  seven_groups.erase(seven_groups.rfind("G\n"), 2);  // its lines join the seventh group
  const std::string cases[] = {
      "A LINE BEFORE ANY GROUP\n" + whole,
      whole + "G\n",                        // a ninth group
      whole + "ONE STORY LINE TOO MANY\n",  // the 45th
      seven_groups,
  };
  for (const std::string& text : cases) {
    story(text);
    EXPECT_FALSE(open()) << text.substr(0, 30);
    m68_test_source_close(source);
    source = nullptr;
  }
  std::string long_file = whole;
  for (int32_t n = 52; n < 64; ++n) long_file += "MORE\n";
  story(long_file);
  EXPECT_FALSE(open());
  m68_test_source_close(source);
  source = nullptr;
  story(whole);
  EXPECT_TRUE(open());
}

TEST_P(M68BirthTest, ScriptsOfAnotherShapeAreRefused) {
  ASSERT_TRUE(open());
  struct Case {
    const char* what;
    void (*change)(std::vector<BirthItem>&, FarPtr*, int32_t*);
    int32_t accepted;
  };
  const Case cases[] = {
      {"as made", [](std::vector<BirthItem>&, FarPtr*, int32_t*) {}, 1},
      {"a player at offset 0xFFE6", [](std::vector<BirthItem>&, FarPtr* p, int32_t*) { *p = vm_far(0x1234, 0xFFE6); }, 1},
      {"a player above 0xFFE6", [](std::vector<BirthItem>&, FarPtr* p, int32_t*) { *p = vm_far(0x1234, 0xFFE7); }, 0},
      {"no items", [](std::vector<BirthItem>&, FarPtr*, int32_t* n) { *n = 0; }, 0},
      {"129 items", [](std::vector<BirthItem>& s, FarPtr*, int32_t* n) {
         while (s.size() < 129) s.push_back({2, 0, 0, 0, 0});
         *n = 129;
       }, 0},
      {"128 items", [](std::vector<BirthItem>& s, FarPtr*, int32_t* n) {
         while (s.size() < 128) s.push_back({2, 0, 0, 0, 0});
         *n = 128;
       }, 1},
      {"an end before its start", [](std::vector<BirthItem>& s, FarPtr*, int32_t*) { s.back() = {2, 50, 49, 0, 0}; }, 0},
      {"a fade of no steps", [](std::vector<BirthItem>& s, FarPtr*, int32_t*) { s[1].arg1 = 0; }, 0},
      {"a line under another picture", [](std::vector<BirthItem>& s, FarPtr*, int32_t*) {
         // the sixth line of picture 1 moved over picture 2's swap
         for (BirthItem& it : s)
           if (it.kind == 7 && it.arg2 == 6) it.start = 2010, it.end = 2040;
       }, 0},
      {"a SwapAndShow missing", [](std::vector<BirthItem>& s, FarPtr*, int32_t*) { s[0].kind = 2; }, 0},
  };
  for (const Case& k : cases) {
    std::vector<BirthItem> items = birth_script();
    FarPtr player = kBirthPlayer;
    int32_t count = -1;
    k.change(items, &player, &count);
    game.bytes.clear();
    movie(items, player, count);
    at(1000, player);
    start();
    EXPECT_EQ(scene.script_valid, k.accepted) << k.what;
    EXPECT_EQ(scene.finished, 1 - k.accepted) << k.what;
    EXPECT_EQ(m68_birth_update(&scene, 0), k.accepted) << k.what;
  }
}

TEST_P(M68BirthTest, BlackBeforeTheFirstPictureThenTheFades) {
  ASSERT_TRUE(open());
  movie(birth_script());
  start();
  EXPECT_EQ(scene.position, 999);
  ASSERT_EQ(m68_birth_update(&scene, 0), 1);
  for (int32_t i = 0; i < 64000; ++i) ASSERT_EQ(scene.canvas.pixels[i], 0);
  if (atari()) {
    // every canvas of the Atari ST takes the one published palette: no fade shows
    ASSERT_EQ(follow(1035), 1);
    EXPECT_EQ(std::memcmp(scene.canvas.palette, m68_st_current_palette(edition()), 768), 0);
    return;
  }
  for (int32_t i = 0; i < 768; ++i) ASSERT_EQ(scene.canvas.palette[i], 0);
  // Colour 15's red is 255 in the synthetic palettes: 15 x m / b x 17 at fade level m of 10.
  struct Case {
    int32_t position, red;
  };
  const Case cases[] = {{1000, 0},   {1035, 68},  {1099, 221}, {1100, 255}, {1500, 255},
                        {1825, 204}, {1899, 17},  {1900, 0},   {2000, 0}};
  for (const Case& k : cases) {
    ASSERT_EQ(follow(k.position), 1);
    EXPECT_EQ(scene.canvas.palette[3 * 15], k.red) << k.position;
    EXPECT_EQ(scene.canvas.palette[3 * 40], 0) << k.position;  // above 31 always black
  }
  const M68Picture* two = scene.pictures[2];
  EXPECT_EQ(pixel(10, 10), two->pixels[10 * two->width + 10]);
  EXPECT_EQ(pixel(319, 10), 0);
  EXPECT_EQ(pixel(10, 199), 0);
}

TEST_P(M68BirthTest, TheLineOfAPositionAndTheLaterOfTwo) {
  ASSERT_TRUE(open());
  movie(birth_script());
  start();
  ASSERT_EQ(follow(1149), 1);
  EXPECT_EQ(line_pixels(), 0);
  ASSERT_EQ(follow(1150), 1);
  const int32_t first = line_pixels();
  EXPECT_GT(first, 0);
  ASSERT_EQ(follow(1229), 1);
  EXPECT_EQ(line_pixels(), first);
  ASSERT_EQ(follow(1230), 1);  // the line's end: gone
  EXPECT_EQ(line_pixels(), 0);
  // Two lines over the same position (no script the game checks has them): the later is drawn.
  scene.timing[kBsCaptionStartAt + 2] = 1150;
  scene.timing[kBsCaptionEndAt + 2] = 1300;
  m68_birth_draw(&scene, 1200);
  std::vector<uint8_t> both(scene.canvas.pixels, scene.canvas.pixels + 64000);
  scene.timing[kBsCaptionStartAt + 1] = 0;
  scene.timing[kBsCaptionEndAt + 1] = 0;
  m68_birth_draw(&scene, 1200);
  EXPECT_EQ(std::vector<uint8_t>(scene.canvas.pixels, scene.canvas.pixels + 64000), both);
}

TEST_P(M68BirthTest, ASkipHoldsThePictureAndTheEndStopsFollowing) {
  ASSERT_TRUE(open());
  movie(birth_script());
  start();
  ASSERT_EQ(follow(3500), 1);
  const CallEvent skip = m68_call(kHookSetGameCursor, 1, kM68RetBirthMovieCallback094E);
  m68_birth_on_call(&scene, &skip, nullptr);
  EXPECT_EQ(follow(5500), 1);
  EXPECT_EQ(scene.drawn_position, 3500);
  // The movie's end: finished while the player lives, then nothing once it is destroyed.
  scene.skipped = 0;
  EXPECT_EQ(follow(8900), 1);
  EXPECT_EQ(scene.finished, 0);
  EXPECT_EQ(follow(8901), 1);
  EXPECT_EQ(scene.finished, 1);
  const CallEvent end = m68_call(kHookDestroySequencePlayer, 1, kM68RetRunIntroAndTitleMenu01E8);
  m68_birth_on_call(&scene, &end, nullptr);
  EXPECT_EQ(m68_birth_update(&scene, 0), 0);
  EXPECT_EQ(scene.player, 0u);
  // A position that can no longer be read stops following.
  start();
  game.bytes.erase(kBirthPlayer + 25);
  EXPECT_EQ(m68_birth_update(&scene, 0), 0);
  EXPECT_EQ(scene.finished, 1);
}

TEST_P(M68BirthTest, TheDriversStepsNeverMoveBack) {
  ASSERT_TRUE(open());
  movie(birth_script());
  start();
  driver = 1;
  dos = DosBirthState{kBsDosText, 10, 0, 0, 0};
  ASSERT_EQ(m68_birth_update(&scene, 0), 1);
  const int32_t tenth = scene.timing[kBsCaptionStartAt + 10];
  EXPECT_EQ(scene.position, tenth);
  EXPECT_GT(line_pixels(), 0);
  dos = DosBirthState{kBsDosText, 3, 0, 0, 0};  // an earlier line: the position stays
  ASSERT_EQ(m68_birth_update(&scene, 0), 1);
  EXPECT_EQ(scene.position, tenth);
  dos = DosBirthState{kBsDosFadeIn, 5, 100, 40, 120};  // half the fade-in of picture 5
  ASSERT_EQ(m68_birth_update(&scene, 0), 1);
  EXPECT_EQ(scene.position, birth_swap(5) + 50);
}

TEST_P(M68BirthTest, GoldenPictureWithItsLine) {
  ASSERT_TRUE(open());
  movie(birth_script());
  start();
  ASSERT_EQ(follow(3250), 1);  // picture 3 at its full level, its second line
  EXPECT_GT(line_pixels(), 0);
  m68_expect_golden(m68_canvas_surface(&scene.canvas), std::string("m68_birth") + (atari() ? "_atarist.png" : "_amiga.png"));
}

INSTANTIATE_TEST_SUITE_P(Editions, M68BirthTest, ::testing::Values(kM68EditionAmiga, kM68EditionAtariSt),
                         m68_edition_name);

}  // namespace
