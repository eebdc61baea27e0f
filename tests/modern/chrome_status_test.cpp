// The Status window's scratch cache with a spy in place of its painter, on a 640 x 480 frame seen
// one to one: copies while nothing changed, the spoil rule of recomposed rectangles and popups,
// direct drawing after an anti-aliased edge over nothing, a resize, the verify X line, and the
// texts and pictures read back from the tags.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/host_verify.h"
#include "modern/chrome/chrome_paint.h"
#include "modern/chrome/chrome_pass.h"
#include "modern/chrome/chrome_status.h"
#include "modern/compose/compose_query.h"
#include "pack_reader_fixture.h"
#include "present/diag/speed_log.h"
#include "support/chrome_tag_map.h"
#include "support/test_env.h"

namespace {


// The spy: counts its calls and paints a solid block, with one pixel at partial coverage over
// what lies under it when `edge` is set.
struct StatusSpy {
  int32_t calls = 0;
  Rect block{100, 50, 140, 90};
  uint32_t colour = 0x336699;
  bool edge = false;
};
StatusSpy* g_status_spy = nullptr;
void status_test_painter(ChromeCanvas* c, const ChromeLayer*, double) {
  StatusSpy& spy = *g_status_spy;
  ++spy.calls;
  chrome_fill_rect(c, spy.block, spy.colour, 255);
  if (spy.edge) chrome_plot(c, spy.block.x1, spy.block.y0, 0xFFFFFF, 128);
}

constexpr uint32_t kPopupItemTag = 5u << 29 | 32u << 23;

struct ChromeStatusTest : ::testing::Test {
  ViewMapping one{640, 480, 640, 480, 1, 1, 640, 480, 0, 0, 1, 1, 0, 0, 0};
  std::vector<uint32_t> frame = std::vector<uint32_t>(640 * 480, 0);
  StatusSpy spy;
  ChromeLayer layer{};
  const Rect element{90, 40, 160, 100};
  void SetUp() override {
    chrome_test_tags().clear();
    chrome_tag_source = chrome_test_tag_at;
    g_status_spy = &spy;
    chrome_status_painter = status_test_painter;
    std::memset(&chrome_scan_state, 0, sizeof chrome_scan_state);
    chrome_pass_forget();
    chrome_status_cache.marked = Rect{0, 0, 0, 0};
    layer.client = Rect{90, 40, 160, 100};
  }
  void TearDown() override {
    chrome_tag_source = compose_tag_at;
    chrome_status_painter = chrome_draw_status;
    chrome_pass_forget();
    std::memset(&chrome_scan_state, 0, sizeof chrome_scan_state);
    g_status_spy = nullptr;
  }
  ChromeCanvas canvas(int32_t width = 640) {
    ChromeCanvas c = chrome_canvas_make(frame.data(), width, 480, &one);
    c.clip = element;
    return c;
  }
  // One drawing over a cleared frame; the canvas it drew on.
  ChromeCanvas draw(int32_t width = 640) {
    std::fill(frame.begin(), frame.end(), 0);
    ChromeCanvas c = canvas(width);
    chrome_status_draw(&c, &layer, 1.0, 77, element, 0);
    return c;
  }
  uint32_t at(int32_t x, int32_t y) const { return frame[static_cast<size_t>(y) * 640 + x]; }
};

TEST_F(ChromeStatusTest, AnUnchangedFrameCopiesWithoutThePainter) {
  ChromeCanvas first = draw();
  EXPECT_EQ(spy.calls, 1);
  EXPECT_EQ(chrome_status_cache.valid, 1);
  EXPECT_EQ(at(100, 50), 0x336699u);
  EXPECT_EQ(at(99, 50), 0u) << "nothing drawn there: the frame keeps its pixel";
  EXPECT_EQ(first.dirty.x0, 100);
  EXPECT_EQ(first.dirty.y1, 90);
  for (int32_t i = 0; i < 3; ++i) {
    ChromeCanvas again = draw();
    EXPECT_EQ(spy.calls, 1) << "pass " << i << " copies";
    EXPECT_EQ(at(139, 89), 0x336699u);
    EXPECT_EQ(again.dirty.x0, 100);
    EXPECT_EQ(again.dirty.x1, 140);
  }
  // Only the part of the element inside the clip is copied.
  std::fill(frame.begin(), frame.end(), 0);
  ChromeCanvas part = canvas();
  part.clip = Rect{0, 0, 120, 480};
  chrome_status_draw(&part, &layer, 1.0, 77, element, 0);
  EXPECT_EQ(spy.calls, 1);
  EXPECT_EQ(at(119, 60), 0x336699u);
  EXPECT_EQ(at(120, 60), 0u);
  EXPECT_EQ(part.dirty.x1, 120) << "the drawn rectangle is united only for the whole element";
  // Another key from the caller redraws.
  ChromeCanvas c = canvas();
  chrome_status_draw(&c, &layer, 1.0, 78, element, 0);
  EXPECT_EQ(spy.calls, 2);
}

TEST_F(ChromeStatusTest, RecomposedRectanglesSpoilOnlyWhereTheDrawingReadOrPopupsLie) {
  draw();
  ASSERT_EQ(spy.calls, 1);
  EXPECT_EQ(chrome_status_cache.source_extent.x0, 100);
  EXPECT_EQ(chrome_status_cache.source_extent.y1, 90);
  struct Case {
    const char* name;
    Rect mark;
    bool popup;  // a popup item's tag inside the meeting part
    int32_t redraws;
  };
  const Case cases[] = {
      {"beside the source extent", {140, 40, 160, 100}, false, 0},
      {"an empty mark", {120, 60, 120, 70}, false, 0},
      {"meeting it without popups", {130, 80, 150, 95}, false, 0},
      {"a popup outside the meeting part", {130, 80, 150, 95}, false, 0},
      {"meeting it where a popup lies", {130, 80, 150, 95}, true, 1},
  };
  for (const Case& k : cases) {
    chrome_test_tags().clear();
    if (k.popup) chrome_test_tags()[{135, 85}] = kPopupItemTag;
    else chrome_test_tags()[{145, 85}] = kPopupItemTag;
    modern_chrome_mark(k.mark.x0, k.mark.y0, k.mark.x1, k.mark.y1);
    const int32_t before = spy.calls;
    draw();
    EXPECT_EQ(spy.calls - before, k.redraws) << k.name;
    EXPECT_TRUE(host_rect_empty(&chrome_status_cache.marked)) << k.name << ": the mark is used up";
  }
  // A drawing that met a popup's pixel is spoilt by any mark meeting its extent.
  chrome_test_tags().clear();
  chrome_test_tags()[{110, 60}] = kPopupItemTag;
  modern_chrome_mark(0, 0, 640, 480);
  draw();
  EXPECT_EQ(chrome_status_cache.popup_seen, 1);
  const int32_t before = spy.calls;
  chrome_test_tags().clear();
  modern_chrome_mark(139, 89, 140, 90);
  draw();
  EXPECT_EQ(spy.calls - before, 1);
}

TEST_F(ChromeStatusTest, AnAntiAliasedEdgeOverNothingDrawsDirectlyFromThenOn) {
  spy.edge = true;
  draw();
  EXPECT_EQ(spy.calls, 2) << "into the scratch, then straight into the frame";
  EXPECT_EQ(chrome_status_cache.valid, 0);
  EXPECT_EQ(chrome_status_cache.direct, 1);
  EXPECT_EQ(at(100, 50), 0x336699u);
  EXPECT_EQ(at(140, 50), 0x808080u) << "blended over the frame's own black";
  for (int32_t i = 0; i < 3; ++i) {
    draw();
    EXPECT_EQ(spy.calls, 3 + i) << "direct, once a pass";
  }
  ChromeCanvas c = canvas();
  chrome_status_draw(&c, &layer, 1.0, 99, element, 0);
  EXPECT_EQ(spy.calls, 7) << "another key tries the scratch again";
}

TEST_F(ChromeStatusTest, AResizeRedraws) {
  draw();
  draw();
  ASSERT_EQ(spy.calls, 1);
  draw(600);
  EXPECT_EQ(spy.calls, 2) << "the canvas size is in the key";
  draw(600);
  EXPECT_EQ(spy.calls, 2);
  // So are the window rectangles of the layers.
  chrome_scan_state.layer_count = 1;
  chrome_scan_state.layers[0].window = Rect{1, 2, 3, 4};
  draw(600);
  EXPECT_EQ(spy.calls, 3);
}

TEST_F(ChromeStatusTest, VerifyWritesAnXLineOfTheDifferences) {
  const std::string path = ::testing::TempDir() + "chrome-status-verify.log";
  std::FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(speed_log_open(f, "verify"), 0);
  test_setenv("QOR64_MODERN_VERIFY", "1");
  host_modern_verify_read();
  draw();
  draw();
  spy.colour = 0x112233;  // the cache no longer matches what the painter draws
  draw();
  test_unsetenv("QOR64_MODERN_VERIFY");
  host_modern_verify_read();
  draw();
  speed_log_close();
  std::ifstream in(path);
  std::string line;
  std::vector<std::vector<std::string>> xs;
  while (std::getline(in, line)) {
    if (line.rfind("X ", 0) != 0) continue;
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    xs.push_back(w);
  }
  ASSERT_EQ(xs.size(), 3u) << "one per verified drawing";
  for (size_t i = 0; i < xs.size(); ++i) {
    const auto& w = xs[i];
    ASSERT_EQ(w.size(), 11u);
    EXPECT_EQ(w[3], std::to_string(70 * 60)) << "the area compared";
    EXPECT_EQ(w[4] + " " + w[5] + " " + w[6] + " " + w[7], "90 40 160 100");
    EXPECT_EQ(w[10], "10");
  }
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(xs[i][2], "0") << "no pixel differs";
    EXPECT_EQ(xs[i][8] + " " + xs[i][9], "-1 -1");
  }
  EXPECT_EQ(xs[2][2], std::to_string(40 * 40)) << "the stale block";
  EXPECT_EQ(xs[2][8] + " " + xs[2][9], "100 50");
  std::remove(path.c_str());
}

struct ChromeStatusTextTest : PackReaderTest {
  void SetUp() override {
    PackReaderTest::SetUp();
    chrome_test_tags().clear();
    chrome_tag_source = chrome_test_tag_at;
    chrome_status_texts = ChromeStatusTexts{{}, 0, {-1, -1, -1}, 0, 0};
  }
  void TearDown() override {
    chrome_tag_source = compose_tag_at;
    chrome_status_texts = ChromeStatusTexts{{}, 0, {-1, -1, -1}, 0, 0};
    PackReaderTest::TearDown();
  }
};

TEST_F(ChromeStatusTextTest, TextsAreReadAgainOnlyWhenTheirTagsChange) {
  ChromeLayer layer{};
  layer.client = Rect{10, 10, 80, 30};
  // "AB": two glyphs of font 1, one pixel each at their cell origin.
  auto glyph = [](uint32_t ch) { return 3u << 29 | 1u << 19 | ch << 11; };
  chrome_test_tags()[{12, 12}] = glyph('A');
  chrome_test_tags()[{14, 12}] = glyph('B');
  chrome_status_text_refresh(&layer, 0);
  EXPECT_EQ(chrome_status_texts.count, 0) << "not visible: nothing read";
  chrome_status_text_refresh(&layer, 1);
  ASSERT_EQ(chrome_status_texts.count, 1);
  EXPECT_EQ(std::string(chrome_status_texts.runs[0].text, 2), "AB");
  EXPECT_EQ(chrome_status_texts.picture[0], -1);
  const uint64_t key = chrome_status_texts.key;
  chrome_status_texts.count = 5;  // shows whether the runs were read again
  chrome_status_text_refresh(&layer, 1);
  EXPECT_EQ(chrome_status_texts.count, 5) << "same tags, same key";
  chrome_test_tags()[{16, 12}] = glyph('C');
  chrome_status_text_refresh(&layer, 1);
  EXPECT_NE(chrome_status_texts.key, key);
  ASSERT_EQ(chrome_status_texts.count, 1);
  EXPECT_EQ(std::string(chrome_status_texts.runs[0].text, 3), "ABC");
}

}  // namespace
