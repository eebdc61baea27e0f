// The aerial city view in both editions over a fake game: the view composed piece by piece as the
// game draws it, the announced piece's before picture and dissolve, the line of citizens and the
// captions, the animations' frames and timing, and the answers the scene gives the waiting game.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/game_globals.h"
#include "host/host_api.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_source.h"
#include "m68/scenes/m68_aerial.h"
#include "m68_core_fixture.h"
#include "m68_fixture.h"
#include "present/core_events.h"

namespace {

constexpr uint16_t kAerWindow = 0x400;
constexpr FarPtr kAerArgs = vm_far(0x1420, 0x1000);
constexpr FarPtr kAerText = vm_far(0x1420, 0x3000);
constexpr uint32_t kAerCity = 5;
constexpr uint64_t kAerShownAt = 10000000;  // the picture put on screen, 10 s

int32_t aer_test_kind = 2, aer_test_scene = 10;

class AerialTest : public M68EditionTest {
 protected:
  M68FakeGame game;
  std::unique_ptr<M68OpenedSource> opened;
  M68AerialModule* aer = nullptr;
  const M68ScreenHost saved_host = m68_screen_host;
  InputEvent out[16] = {};
  uint8_t record[28] = {};

  void SetUp() override {
    aer_test_kind = atari() ? 3 : 2;
    aer_test_scene = 10;
    m68_screen_host = M68ScreenHost{[] { return aer_test_kind; }, saved_host.clock_now,
                                   [](const M68Edition*) { return aer_test_scene; }};
    opened = std::make_unique<M68OpenedSource>(GetParam(), m68_aerial_edition(atari()));
    ASSERT_NE(opened->source, nullptr) << opened->message;
    if (atari()) m68_st_publish_palette(edition(), opened->source);
    aer = static_cast<M68AerialModule*>(host_calloc(sizeof(M68AerialModule)));
    ASSERT_EQ(m68_aerial_init(edition(), aer, opened->source), 1);
    game.window(kAerWindow, "DIALOG");
    game.windows[kAerWindow].client_rect = W16Rect{40, 30, 680, 430};
    game.regions[kAerWindow] = W16Rect{40, 30, 680, 430};
    game.active = kAerWindow;
    word(gg::g_humanPlayer.base(), 1);
    for (uint32_t i = 0; i < 40; ++i) word(gg::g_qorKnownAdvances.base() + 2 * i, 0);
    for (uint32_t w = 0; w < 22; ++w) word(gg::g_wonderCities.base() + 2 * w, 0xFFFF);
    record[7] = 8;   // size
    record[11] = 1;  // owner
    put_record();
    word(gg::g_currentCity.base(), kAerCity);
    citizens(0, 0, 0);
  }
  void TearDown() override {
    m68_aerial_release(aer);
    host_free(aer);
    if (atari()) m68_st_publish_palette(edition(), nullptr);
    m68_screen_host = saved_host;
  }
  M68AerialState& st() { return aer->state; }
  M68AerialScene& sc() const { return aer->scene; }
  void word(FarPtr at, uint16_t v) { game.words[at] = v; }
  void put_record() {
    for (uint32_t i = 0; i < 28; ++i) game.bytes[gg::g_cities.base() + 28 * kAerCity + i] = record[i];
  }
  void improvements(uint32_t bits) {
    for (uint32_t i = 0; i < 4; ++i) record[i] = static_cast<uint8_t>(bits >> (8 * i));
    put_record();
  }
  void knows(uint32_t nation, int32_t advance) {
    const FarPtr at = gg::g_qorKnownAdvances.base() + 10 * nation + 2 * static_cast<uint32_t>(advance / 16);
    game.words[at] = static_cast<uint16_t>(game.words[at] | 1u << (advance % 16));
  }
  void citizens(int32_t specialists, int32_t happy, int32_t unhappy) {
    word(gg::g_citySpecialistCount.base(), static_cast<uint16_t>(specialists));
    word(gg::g_cityHappyCount.base(), static_cast<uint16_t>(happy));
    word(gg::g_cityUnhappyCount.base(), static_cast<uint16_t>(unhappy));
  }
  void call(uint16_t hook, uint8_t phase, uint32_t ret, std::vector<uint16_t> args = {}, uint64_t us = 0) {
    game.args.clear();
    for (size_t i = 0; i < args.size(); ++i) game.args[static_cast<uint32_t>(i)] = args[i];
    CallEvent e{};
    e.hook = hook, e.phase = phase, e.return_address = ret, e.args = kAerArgs, e.virtual_us = us;
    m68_aerial_on_call(aer, &e, nullptr);
  }
  void caption(uint32_t ret, const std::string& text) {
    game.string(kAerText, text);
    call(101, 1, ret, {static_cast<uint16_t>(kAerText & 0xFFFF), static_cast<uint16_t>(kAerText >> 16)});
  }
  // ShowCityView's entry up to its background.
  void begin(int16_t count) {
    while (st().nesting > 0) call(170, 2, 0x10000000);  // the last view closed
    call(170, 1, 0x10000000, {kAerCity, static_cast<uint16_t>(count)});
    WindowEvent created = m68_dialog_created(kAerWindow, 148);
    m68_aerial_on_message(aer, &created);
    call(71, 2, 0x11B00A3B);
  }
  // The rest of the view: rows and citizens, the captions, the picture on screen, the wait.
  void finish(const std::string& first = "", const std::string& second = "") {
    call(174, 1, 0x11B01016);
    caption(0x11B01068, first);
    caption(0x11B010AC, second);
    call(93, 2, 0x11B010FE, {}, kAerShownAt);
    call(30, 1, 0x11B01135);
    call(212, 2, 0x10380C3D);
  }
  void view(int16_t count) {
    begin(count);
    finish();
  }
  const M68Picture* picture(const char* name) const { return m68_source_picture(sc().source, name); }
  bool has_piece(const M68Canvas& c, const char* name, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t dx,
                 int32_t dy) const {
    return m68_has_piece(c, picture(name), sx, sy, w, h, dx, dy);
  }
  uint8_t tag() const { return atari() ? 6 : 5; }
  InputEvent ev(uint16_t kind, uint16_t vk = 0) const {
    InputEvent e{};
    e.kind = kind, e.vk = vk, e.target = tag();
    return e;
  }
  int32_t in(uint16_t kind, uint16_t vk = 0) {
    std::memset(out, 0, sizeof out);
    const InputEvent e = ev(kind, vk);
    return m68_aerial_input(aer, &e, out, 16);
  }
  int32_t poll() {
    std::memset(out, 0, sizeof out);
    return m68_aerial_poll_input(aer, out, 16);
  }
  void expect_escape(int32_t n) { m68_expect_escape(out, n); }
  void expect_click(int32_t n) {
    ASSERT_EQ(n, 3);
    EXPECT_EQ(out[0].kind, kInputMouseMove);
    EXPECT_EQ(out[1].kind, kInputLeftDown);
    EXPECT_EQ(out[1].buttons, 1);
    EXPECT_EQ(out[2].kind, kInputLeftUp);
    EXPECT_EQ(out[0].x, 72);
    EXPECT_EQ(out[0].y, 62);
  }
  // A capture view: the count -2 city view left up, then the animation's entry and its first copy.
  void capture_started(uint16_t captor, uint64_t start) {
    view(-2);
    call(170, 2, 0x10000000);
    call(175, 1, 0x10000000, {captor});
    call(93, 2, 0x11B01EF4, {}, start);
    call(203, 1, 0x11B01EFF);
  }
  void founding_started(uint64_t start) {
    call(181, 1, 0x10000000, {kAerCity});
    WindowEvent created = m68_dialog_created(kAerWindow, 148);
    m68_aerial_on_message(aer, &created);
    caption(0x11B81698, "New city");
    call(93, 2, 0x11B816DC, {}, start);
    call(212, 2, 0x11B8175A, {}, start);
  }
};

TEST_P(AerialTest, TheBackgroundWondersAndTheImprovementRow) {
  improvements(0x40000);
  view(45);
  ASSERT_EQ(st().drawable, 1);
  ASSERT_EQ(st().presented, 1);
  // Each piece but the last is partly covered by the next one.
  for (int32_t x = 0; x < 310; x += 45)
    EXPECT_TRUE(has_piece(sc().snapshot, "citypix2.pic", 201, 51, x == 270 ? 49 : 45, 49, x, 2)) << x;
  EXPECT_FALSE(has_piece(sc().snapshot, "citypix2.pic", 201, 51, 49, 49, 315, 2));

  // Wonder 7 in this city: its piece of wonders2 first, the row from 45; the owner's advance 37
  // takes the third city picture.
  word(gg::g_wonderCities.base() + 14, kAerCity);
  word(gg::g_wonderCities.base() + 30, kAerCity);
  knows(1, 37);
  view(45);
  ASSERT_EQ(st().drawable, 1);
  EXPECT_FALSE(has_piece(sc().snapshot, "citypix3.pic", 201, 51, 45, 49, 0, 2));
  for (int32_t x = 45; x < 310; x += 45)
    EXPECT_TRUE(has_piece(sc().snapshot, "citypix3.pic", 201, 51, x == 270 ? 49 : 45, 49, x, 2)) << x;
  // Wonder 15 (x0 0, y0 120) at x0 - 1, y0 - 6; wonder 7 (x0 264) under the row pieces at x0 + 2, y 0.
  EXPECT_TRUE(has_piece(sc().snapshot, "wonders2.pic", 0, 120, 40, 50, -1, 114));
  EXPECT_TRUE(has_piece(sc().snapshot, "wonders2.pic", 264, 0, 40, 2, 266, 0));
}

TEST_P(AerialTest, PiecesOfTheGamesDrawingCalls) {
  knows(1, 58);
  begin(-1);
  call(171, 1, 0x1234, {3, 1, 10});    // road: grid (56, 8)
  call(172, 1, 0x1234, {12, 2, 3, 2});  // house: grid (192, 16)
  call(173, 1, 0x1234, {0, 3, 5});     // improvement 5 at x max(8 - 9, 0)
  call(173, 1, 0x1234, {10, 4, 50});   // wonder 2 (x0 44)
  ASSERT_EQ(st().drawable, 1);
  finish();
  ASSERT_EQ(m68_aerial_update(aer, kAerShownAt), 1);
  EXPECT_TRUE(has_piece(sc().shown, "citypix1.pic", 24 * 2, 8 + 81, 24, 8, 51, 58));
  EXPECT_TRUE(has_piece(sc().shown, "citypix1.pic", 32 * 5 + 1, 32 + 1, 31, 31, 192, 42));
  EXPECT_TRUE(has_piece(sc().shown, "citypix2.pic", 51, 51, 49, 49, 0, 40));
  EXPECT_TRUE(has_piece(sc().shown, "wonders.pic", 44, 0, 40, 50, 151, 48));

  // Out of range: the view is not shown.
  for (const std::vector<uint16_t>& bad :
       {std::vector<uint16_t>{19, 0, 0}, std::vector<uint16_t>{0, 12, 0}, std::vector<uint16_t>{0, 0, 23},
        std::vector<uint16_t>{0, 0, 70}}) {
    begin(-1);
    call(173, 1, 0x1234, bad);
    EXPECT_EQ(st().drawable, 0) << bad[0] << " " << bad[1] << " " << bad[2];
  }
  begin(-1);
  call(171, 1, 0x1234, {0, 0, 16});
  EXPECT_EQ(st().drawable, 0);
}

TEST_P(AerialTest, CountsFollowedAndTheWindow) {
  for (const int16_t count : {46, -4}) {
    view(count);
    EXPECT_EQ(st().following, 0) << count;
    EXPECT_EQ(m68_aerial_update(aer, kAerShownAt), 0) << count;
  }
  view(45);
  EXPECT_EQ(st().following, 1);
  view(-1);
  EXPECT_EQ(m68_aerial_update(aer, kAerShownAt), 1);
  game.active = 0x999;
  EXPECT_EQ(m68_aerial_update(aer, kAerShownAt), 0);
  game.active = kAerWindow;
  // A nested view changes nothing; the outer exit ends the view.
  call(170, 1, 0x10000000, {kAerCity, 0xFFFF});
  call(173, 1, 0x1234, {0, 0, 99});
  EXPECT_EQ(st().drawable, 1);
  call(170, 2, 0x10000000);
  EXPECT_EQ(st().following, 1);
  call(170, 2, 0x10000000);
  EXPECT_EQ(st().following, 0);
  EXPECT_EQ(m68_aerial_update(aer, kAerShownAt), 0);
}

TEST_P(AerialTest, TheAnnouncedRowStaysOutOfTheBeforePictureThenDissolves) {
  improvements(0x80);
  view(8);
  ASSERT_EQ(st().presented, 1);
  // Each piece as far as the next one leaves it (172 is replaced by 191, 142 drawn last).
  for (const auto& [x, w] : {std::pair{0, 43}, {43, 43}, {86, 43}, {129, 13}, {191, 43}, {234, 43}, {277, 43}, {142, 49}}) {
    const int32_t sx = x == 142 ? 51 : 251;
    EXPECT_TRUE(has_piece(sc().snapshot, "citypix2.pic", sx, 101, w, 49, x, 108)) << x;
    EXPECT_FALSE(has_piece(sc().before, "citypix2.pic", sx, 101, w, 49, x, 108)) << x;
  }
  const size_t n = 320 * 200;
  ASSERT_EQ(m68_aerial_update(aer, kAerShownAt + 1199999), 1);
  EXPECT_NE(std::memcmp(sc().before.pixels, sc().snapshot.pixels, n), 0);
  EXPECT_EQ(std::memcmp(sc().shown.pixels, sc().before.pixels, n), 0);
  ASSERT_EQ(m68_aerial_update(aer, kAerShownAt + 1200000), 1);
  EXPECT_EQ(st().dissolve_done, 0);
  ASSERT_EQ(m68_aerial_update(aer, kAerShownAt + 60000000), 1);
  EXPECT_EQ(st().dissolve_done, 1);
  // Pixel 0 keeps what it was; every other pixel is the finished picture.
  EXPECT_EQ(std::memcmp(sc().shown.pixels + 1, sc().snapshot.pixels + 1, n - 1), 0);

  // Row 13, unannounced, is in both pictures: its last piece over the row.
  improvements(0x1000);
  view(8);
  EXPECT_TRUE(has_piece(sc().before, "citypix2.pic", 101, 151, 49, 49, 0, 115));
  EXPECT_TRUE(has_piece(sc().snapshot, "citypix2.pic", 101, 151, 49, 49, 0, 115));
  EXPECT_TRUE(has_piece(sc().snapshot, "citypix2.pic", 251, 51, 49, 49, 276, 115));
}

TEST_P(AerialTest, TheLineOfCitizens) {
  struct Case {
    int32_t size, specialists, happy, unhappy, step;
  };
  for (const Case c : {Case{30, 0, 0, 0, 8}, Case{21, 0, 0, 0, 12}, Case{10, 2, 3, 9, 12}}) {
    record[7] = static_cast<uint8_t>(c.size);
    put_record();
    citizens(c.specialists, c.happy, c.unhappy);
    view(-1);
    ASSERT_EQ(st().people_drawn, 1) << c.size;
    ASSERT_EQ(m68_aerial_update(aer, kAerShownAt), 1);
    if (c.specialists == 0) {
      // All content: the last figure at 24 + step (size - 1).
      const int32_t j = c.size - 1;
      EXPECT_TRUE(has_piece(sc().shown, "pop.pic", 71 + 35 * (j & 1), 52, 34, 50, 24 + c.step * j, 140)) << c.size;
    } else {
      // Happy and unhappy lowered together until they fit the 8 workers: happy 1 at 24, no
      // content, unhappy 7 from 44 (after the gap of 8), specialists from 140 (after 12). Each
      // figure as far as the next leaves it.
      EXPECT_TRUE(has_piece(sc().shown, "pop.pic", 1, 52, 20, 50, 24, 140));
      EXPECT_TRUE(has_piece(sc().shown, "pop.pic", 141, 52, 12, 50, 44, 140));
      EXPECT_TRUE(has_piece(sc().shown, "pop.pic", 141, 52, 24, 50, 116, 140));
      EXPECT_TRUE(has_piece(sc().shown, "pop.pic", 176, 52, 34, 50, 152, 140));
    }
  }
  // From the ninth specialist on kind 1, whatever the word says; the human's advance 35 the top row.
  record[7] = 12;
  record[20] = 0xFF, record[21] = 0xFF;  // kind 3 for the first eight
  put_record();
  citizens(10, 0, 0);
  knows(1, 35);
  view(-1);
  ASSERT_EQ(m68_aerial_update(aer, kAerShownAt), 1);
  // Content 2 at 24 and 36, specialists from 68: the eighth (kind 3) at 152, the ninth and tenth
  // (kind 1) at 164 and 176.
  EXPECT_TRUE(has_piece(sc().shown, "pop.pic", 176 + 105, 1, 12, 50, 152, 140));
  EXPECT_TRUE(has_piece(sc().shown, "pop.pic", 176 + 35, 1, 12, 50, 164, 140));
  EXPECT_TRUE(has_piece(sc().shown, "pop.pic", 176 + 35, 1, 34, 50, 176, 140));
  // Specialists above the size, another current city: not shown.
  citizens(13, 0, 0);
  view(-1);
  EXPECT_EQ(m68_aerial_update(aer, kAerShownAt), 0);
  citizens(0, 0, 0);
  word(gg::g_currentCity.base(), 6);
  view(-1);
  EXPECT_EQ(m68_aerial_update(aer, kAerShownAt), 0);
}

TEST_P(AerialTest, CaptionsAndTheirBox) {
  view(0);
  ASSERT_EQ(st().captions, 3);
  ASSERT_EQ(st().drawable, 1);
  // The second caption alone goes into the box; a text that cannot fit in either font is not shown.
  begin(-2);
  call(174, 1, 0x11B01016);
  caption(0x11B010AC, "A short caption");
  EXPECT_EQ(st().captions, 2);
  EXPECT_EQ(st().drawable, 1);
  std::string many;
  for (int32_t i = 0; i < 40; ++i) many += "Line\n";
  begin(-2);
  call(174, 1, 0x11B01016);
  caption(0x11B010AC, many);
  EXPECT_EQ(st().drawable, 0);
  // A caption without its zero within 128 bytes.
  begin(-2);
  game.string(kAerText, std::string(130, 'x'));
  call(101, 1, 0x11B01068, {static_cast<uint16_t>(kAerText & 0xFFFF), static_cast<uint16_t>(kAerText >> 16)});
  EXPECT_EQ(st().drawable, 0);
}

TEST_P(AerialTest, TheCaptionBoxCutsItsLinesAtSpacesWithin229Pixels) {
  std::string text;
  for (int32_t i = 0; i < 10; ++i) text += "Word" + std::to_string(i) + " ";  // within the 128 bytes read
  text += "Averyveryveryveryveryveryveryveryverylongword";
  begin(-2);
  call(174, 1, 0x11B01016);
  caption(0x11B010AC, text);
  ASSERT_EQ(st().drawable, 1);
  const M68MenuList& box = sc().caption_box;
  ASSERT_GT(box.line_count, 2);
  EXPECT_EQ(box.line_height, m68_source_font(sc().source, 6)->y_size == 9 ? 8 : m68_source_font(sc().source, 6)->y_size);
  std::string joined;
  for (int32_t i = 0; i < box.line_count; ++i) {
    const M68MenuLine& line = box.lines[i];
    const std::string l(box.text + line.start, line.length);
    EXPECT_LE(m68_text_width(edition(), box.font, l.c_str(), line.length), 229) << l;
    EXPECT_NE(l.front(), ' ') << l;
    // Every line but the last ends where adding the next word would pass 229 pixels.
    if (i + 1 < box.line_count && l.find("Averyvery") == std::string::npos) {
      const std::string next(box.text + box.lines[i + 1].start, box.lines[i + 1].length);
      const std::string more = l + " " + next.substr(0, next.find(' '));
      EXPECT_GT(m68_text_width(edition(), box.font, more.c_str(), static_cast<int32_t>(more.size())), 229) << l;
    }
    joined += (i == 0 ? "" : " ") + l;
  }
  EXPECT_EQ(joined.substr(0, 30), text.substr(0, 30));
}

TEST_P(AerialTest, AHeldKeyAnswersOnceAndModifiersNever) {
  view(-1);
  ASSERT_EQ(m68_aerial_update(aer, kAerShownAt), 1);
  for (const uint16_t vk : {0x10, 0x11, 0x12, 0x14, 0x90}) {
    EXPECT_EQ(in(kInputKeyDown, vk), 0);
    EXPECT_EQ(st().pending, 0) << vk;
    EXPECT_EQ(in(kInputKeyUp, vk), 0);
  }
  expect_escape(in(kInputKeyDown, 'A'));
  EXPECT_EQ(st().answered, 1);
  EXPECT_EQ(in(kInputKeyDown, 'A'), 0);  // the repeat
  const InputEvent up = ev(kInputKeyUp, 'A');
  EXPECT_EQ(m68_aerial_wants_input(aer, &up), 1);
  EXPECT_EQ(in(kInputKeyUp, 'A'), 0);
  EXPECT_EQ(m68_aerial_wants_input(aer, &up), 0);
  EXPECT_EQ(poll(), 0);
  // Another edition's tag, or before the game waits: nothing.
  view(-1);
  InputEvent other = ev(kInputKeyDown, 'B');
  other.target = atari() ? 5 : 6;
  EXPECT_EQ(m68_aerial_input(aer, &other, out, 16), 0);
  EXPECT_EQ(st().pending, 0);
}

TEST_P(AerialTest, AnAnnouncementsEarlyKeySkipsTheDissolve) {
  view(3);
  ASSERT_EQ(m68_aerial_update(aer, kAerShownAt + 500000), 1);
  EXPECT_EQ(in(kInputKeyDown, 'A'), 0);
  EXPECT_EQ(st().early_key, 1);
  EXPECT_EQ(poll(), 0);
  ASSERT_EQ(m68_aerial_update(aer, kAerShownAt + 1190000), 1);
  EXPECT_EQ(poll(), 0);
  ASSERT_EQ(m68_aerial_update(aer, kAerShownAt + 1200000), 1);
  EXPECT_EQ(st().dissolve_done, 1);
  expect_escape(poll());

  // A click waits for the dissolve to end.
  view(3);
  ASSERT_EQ(m68_aerial_update(aer, kAerShownAt + 500000), 1);
  EXPECT_EQ(in(kInputLeftDown), 0);
  EXPECT_EQ(st().early_key, 0);
  ASSERT_EQ(m68_aerial_update(aer, kAerShownAt + 1300000), 1);
  EXPECT_EQ(poll(), 0);
  ASSERT_EQ(m68_aerial_update(aer, kAerShownAt + 60000000), 1);
  expect_escape(poll());
}

TEST_P(AerialTest, AnotherPresentationOrSceneDropsThePendingAnswer) {
  for (int32_t which = 0; which < 3; ++which) {
    view(3);
    ASSERT_EQ(m68_aerial_update(aer, kAerShownAt + 500000), 1);
    EXPECT_EQ(in(kInputKeyDown, 'A' + which), 0);
    ASSERT_EQ(st().pending, 1);
    if (which == 0) aer_test_kind = 4;
    if (which == 1) aer_test_scene = 5;
    if (which == 2) game.active = 0x999;
    EXPECT_EQ(poll(), 0);
    EXPECT_EQ(st().pending, 0) << which;
    EXPECT_EQ(st().early_key, 0);
    aer_test_kind = atari() ? 3 : 2, aer_test_scene = 10, game.active = kAerWindow;
    ASSERT_EQ(m68_aerial_update(aer, kAerShownAt + 60000000), 1);
    EXPECT_EQ(poll(), 0);
    EXPECT_EQ(st().answered, 0);
  }
}

TEST_P(AerialTest, CaptureFramesAndVariants) {
  struct Case {
    bool k34, k58;
    int32_t variant;
  };
  for (const Case c : {Case{false, true, 0}, Case{true, false, 1}, Case{true, true, 2}}) {
    for (uint32_t i = 0; i < 5; ++i) word(gg::g_qorKnownAdvances.base() + 30 + 2 * i, 0);
    if (c.k34) knows(3, 34);
    if (c.k58) knows(3, 58);
    capture_started(3, 20000000);
    EXPECT_EQ(st().event, 1);
    EXPECT_EQ(st().variant, c.variant);
  }
  // Frame 0 at tick 2: only the invader at x 0.
  ASSERT_EQ(m68_aerial_update(aer, 20000000 + 2 * 20000), 1);
  EXPECT_EQ(st().frame, 0);
  EXPECT_TRUE(has_piece(sc().shown, "invaders.pix", 0, 2, 78, 60, 0, 132));
  // Frame 100: x = 300 - n; those at 300 and 252 ... down to -36 drawn, -84 not.
  ASSERT_EQ(m68_aerial_update(aer, 20000000 + 202 * 20000), 1);
  EXPECT_EQ(st().frame, 100);
  for (const int32_t x : {300, 252, 204, 156, 108, 60, 12, -36})
    EXPECT_TRUE(has_piece(sc().shown, "invaders.pix", 0, 2, x == 300 ? 78 : 48, 60, x, 132)) << x;
  EXPECT_FALSE(has_piece(sc().shown, "invaders.pix", 0, 2, 78, 60, -84, 132));
  EXPECT_EQ(st().finished, 0);
  ASSERT_EQ(m68_aerial_update(aer, 20000000 + 439 * 20000), 1);
  EXPECT_EQ(st().finished, 0);
  EXPECT_EQ(poll(), 0);
  ASSERT_EQ(m68_aerial_update(aer, 20000000 + 440 * 20000), 1);
  EXPECT_EQ(st().finished, 1);
  EXPECT_EQ(st().frame, 219);
  // Finished without an answer: the scene clicks the window itself, once.
  expect_click(poll());
  EXPECT_EQ(poll(), 0);
}

TEST_P(AerialTest, AnimationsNeedTheirViewAndAKeyAnswersAtTheNextStep) {
  // A disorder with no count -2 view up: not drawn.
  view(-1);
  call(176, 1, 0x10000000);
  EXPECT_EQ(st().drawable, 0);
  EXPECT_EQ(m68_aerial_update(aer, kAerShownAt), 0);
  // A celebration: figures from block 97, moving left from 420.
  view(-2);
  call(170, 2, 0x10000000);
  call(177, 1, 0x10000000);
  EXPECT_EQ(st().variant, 0);
  call(93, 2, 0x11B0261A, {}, 20000000);
  call(203, 1, 0x11B02625);
  // Frame 100 (tick 202): base 120, X 0, 60, 120, 180 (block 97's times 3/2), Y 0, -4, 2, -2;
  // figure 3 (cell 9) on top, figure 0 (cell 0) as far as figure 1 leaves it.
  ASSERT_EQ(m68_aerial_update(aer, 20000000 + 202 * 20000), 1);
  EXPECT_EQ(st().frame, 100);
  EXPECT_TRUE(has_piece(sc().shown, "love1.pix", 1 + 79, 1 + 66 * 2, 78, 65, 300, 130));
  EXPECT_TRUE(has_piece(sc().shown, "love1.pix", 1, 1, 60, 65, 120, 132));
  // A key at tick 203 waits for the step at tick 204.
  ASSERT_EQ(m68_aerial_update(aer, 20000000 + 203 * 20000), 1);
  EXPECT_EQ(in(kInputKeyDown, 'A'), 0);
  EXPECT_EQ(st().answer_due, 20000000u + 204 * 20000);
  EXPECT_EQ(poll(), 0);
  ASSERT_EQ(m68_aerial_update(aer, 20000000 + 204 * 20000), 1);
  expect_escape(poll());
}

TEST_P(AerialTest, TheFoundingAnsweredByAClick) {
  const uint64_t start = 30000000;
  founding_started(start);
  EXPECT_EQ(m68_aerial_hides_pointer(aer), 1);
  ASSERT_EQ(m68_aerial_update(aer, start + 152 * 20000), 1);
  EXPECT_EQ(st().frame, 15);
  // x0 95: settler 3 (cell 98 & 3) on top at (134, 134), settler 0 (cell 3) left of settler 1.
  EXPECT_TRUE(has_piece(sc().shown, "settlers.pix", 1, 16 * 2 + 1, 47, 15, 134, 134));
  EXPECT_TRUE(has_piece(sc().shown, "settlers.pix", 1, 16 * 3 + 1, 13, 15, 95, 120));
  // The click at 3.04 s stops the settlers at the 3.0 s frame; the fade-out and the click follow
  // at 3.2 s.
  EXPECT_EQ(in(kInputLeftDown), 0);
  EXPECT_EQ(st().founding_answer, 2);
  EXPECT_EQ(st().fading_out, 1);
  EXPECT_EQ(st().frame, 15);
  EXPECT_EQ(st().fade_out_start, start + 3200000);
  EXPECT_EQ(st().fade_out_end - st().fade_out_start,
            atari() ? 1500000u : 100000u * static_cast<uint64_t>(m68_palette_top_level(edition(), st().saved_palette)));
  EXPECT_EQ(poll(), 0);
  ASSERT_EQ(m68_aerial_update(aer, start + 3200000), 1);
  EXPECT_EQ(std::memcmp(sc().shown.pixels, sc().fade.pixels, 320 * 200), 0);
  expect_click(poll());
  EXPECT_EQ(poll(), 0);
  // The next city view fades the hill in when the fade-out has ended.
  call(181, 2, 0x10000000);
  EXPECT_EQ(st().event, 0);
  call(170, 1, 0x10000000, {kAerCity, static_cast<uint16_t>(-3)});
  WindowEvent created = m68_dialog_created(kAerWindow, 148);
  m68_aerial_on_message(aer, &created);
  call(71, 2, 0x11B00A3B);
  call(174, 1, 0x11B01016);
  caption(0x11B01068, "First");
  call(93, 2, 0x11B010FE, {}, start + 3300000);
  EXPECT_EQ(st().fading_in, 1);
  EXPECT_EQ(st().fade_in_start, st().fade_out_end);
}

TEST_P(AerialTest, TheFoundingLeftAloneAndAKey) {
  const uint64_t start = 30000000;
  founding_started(start);
  ASSERT_EQ(m68_aerial_update(aer, start + 389 * 20000), 1);
  EXPECT_EQ(st().frame, 38);
  ASSERT_EQ(m68_aerial_update(aer, start + 390 * 20000), 1);
  EXPECT_EQ(st().frame, 39);
  EXPECT_EQ(st().finished, 0);
  EXPECT_EQ(st().fading_out, 0);
  ASSERT_EQ(m68_aerial_update(aer, start + 400 * 20000), 1);
  EXPECT_EQ(st().finished, 1);
  EXPECT_EQ(st().fading_out, 1);
  EXPECT_EQ(st().fade_out_start, start + 8000000);
  expect_click(poll());

  // A key answers a founding with the Escape pair at the next 0.2 s step.
  founding_started(start);
  ASSERT_EQ(m68_aerial_update(aer, start + 51 * 20000), 1);
  EXPECT_EQ(in(kInputKeyDown, 'K'), 0);
  EXPECT_EQ(st().answer_due, start + 60 * 20000);
  ASSERT_EQ(m68_aerial_update(aer, start + 60 * 20000), 1);
  expect_escape(poll());
}

TEST_P(AerialTest, Goldens) {
  const std::string ed = atari() ? "atarist" : "amiga";
  improvements(0x40000 | 0x80 | 0x1000);
  word(gg::g_wonderCities.base() + 2, kAerCity);
  record[7] = 9;
  put_record();
  citizens(2, 3, 1);
  begin(-1);
  call(171, 1, 0x1234, {3, 1, 10});
  call(172, 1, 0x1234, {6, 2, 1, 0});
  call(173, 1, 0x1234, {12, 3, 5});
  call(173, 1, 0x1234, {2, 5, 52});
  finish("First caption", "Second caption");
  ASSERT_EQ(m68_aerial_update(aer, kAerShownAt), 1);
  m68_expect_golden(m68_canvas_surface(&sc().shown), "m68_aerial_view_" + ed + ".png");
  founding_started(30000000);
  ASSERT_EQ(m68_aerial_update(aer, 30000000 + 100 * 20000), 1);
  m68_expect_golden(m68_canvas_surface(&sc().shown), "m68_aerial_founding_" + ed + ".png");
  call(181, 2, 0x10000000);
  knows(2, 34);
  capture_started(2, 50000000);
  ASSERT_EQ(m68_aerial_update(aer, 50000000 + 150 * 20000), 1);
  m68_expect_golden(m68_canvas_surface(&sc().shown), "m68_aerial_capture_" + ed + ".png");
}

INSTANTIATE_TEST_SUITE_P(Editions, AerialTest, ::testing::Values(kM68EditionAmiga, kM68EditionAtariSt),
                         m68_edition_name);

}  // namespace
