// The chrome pass with spies in place of its painters and analyses, over a pack of ours with the
// style roles and atlases and a 640 x 480 frame seen one to one: the conditions it needs, the memo
// keys of the menu bar, captions, dialogs, frames and radio buttons, mark mode, the force flag, the
// caption cover flags, the two partial kinds and the small map's border; over the window layers'
// picture, the Status window stretched by its band.
#include "modern/chrome/chrome_pass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "modern/chrome/chrome_status.h"
#include "modern/chrome/chrome_style.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_query.h"
#include "modern/compose/compose_record.h"
#include "modern/layers/layers.h"
#include "pack_reader_fixture.h"
#include "present/pres_controller.h"
#include "present/pres_surface.h"
#include "support/chrome_tag_map.h"
#include "support/layers_builder.h"
#include "support/layers_fresh.h"

namespace {


// One painter call, copied field by field while it runs, because the canvas belongs to the pass
// and the tests look at the calls only afterwards.
struct PassCall {
  std::string what;
  Rect clip;
  // Indices into the scan's layers; second is the other layer a painter needs, as with the radio
  // button whose parent dialog it names, and -1 for the menu bar.
  int32_t layer, second;
  Rect arg;  // the image frame's rectangle, the status element
  // Last argument of image_frame; 0 for the other painters.
  int32_t b;
  int32_t extension;  // the canvas's rows below the client
};

// Holds both directions of the exchange: calls is what the pass did, while mostly, dialog and
// frame are the answers a test sets before running it.
struct PassSpies {
  std::vector<PassCall> calls;
  std::map<int32_t, int32_t> mostly;  // layer -> answer (0 when absent)
  // Counts questions rather than answers, so a test can tell remembered cover flags from flags
  // asked for again.
  int32_t mostly_asked = 0;
  int32_t dialog = 0;
  bool frame = false;
};
// The spies are lambdas without captures, so this pointer is their way to the running fixture. It
// is set in SetUp and null outside a test.
PassSpies* g_pass = nullptr;

// Stands in for a painter that fills its whole clip: it logs the call, then reports the clip as
// dirty without touching a pixel.
void pass_spy(const char* what, ChromeCanvas* c, Rect arg = Rect{0, 0, 0, 0}, int32_t b = 0) {
  g_pass->calls.push_back(PassCall{what, c->clip, c->layer, c->second_layer, arg, b, c->extension});
  chrome_dirty_add(c, c->clip);
}

// Starts from the real table and replaces entries one by one, so a routine not named here still
// runs for real.
ChromePassRoutines pass_spies() {
  ChromePassRoutines r = kChromePassPainters;
  r.menu_bar = [](ChromeCanvas* c, double) { pass_spy("bar", c); };
  r.caption = [](ChromeCanvas* c, const ChromeLayer*) { pass_spy("caption", c); };
  r.radio = [](ChromeCanvas* c, const ChromeRadio*, double) { pass_spy("radio", c); };
  r.status = [](ChromeCanvas* c, const ChromeLayer*, double, uint64_t, Rect e, int32_t) { pass_spy("status", c, e); };
  r.dialog = [](ChromeCanvas* c, const ChromeLayer*, double) { pass_spy("dialog", c); };
  r.frame_corners = [](ChromeCanvas* c, const PictureFrame*) { pass_spy("frame", c); };
  r.image_frame = [](ChromeCanvas* c, Rect e, int32_t, int32_t b) { pass_spy("border", c, e, b); };
  // One answer for whichever layer is asked; the radio button test relies on the pass itself
  // choosing which layers may be dialogs.
  r.dialog_scan = [](const ChromeLayer*, int32_t) { return g_pass->dialog; };
  // Gives the same frame to each layer asked, so two layers in the scan can produce two frame
  // calls. With frame off, out is not written.
  r.frame_find = [](const ChromeLayer*, PictureFrame* out) {
    if (!g_pass->frame) return 0;
    *out = PictureFrame{300, 150, 340, 190, 8, 1, 0xFFFFFF};
    return 1;
  };
  // A layer without an entry counts as hidden, so a test that expects a caption must first set
  // mostly for that layer's index.
  r.mostly_caption = [](int32_t n) {
    ++g_pass->mostly_asked;
    auto it = g_pass->mostly.find(n);
    return it != g_pass->mostly.end() ? it->second : 0;
  };
  return r;
}

bool rect_eq(const Rect& a, const Rect& b) { return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1; }
// EXPECT_TRUE on rect_eq would only report false; this text puts the actual coordinates into the
// failure message.
std::string rect_text(const Rect& r) {
  return std::to_string(r.x0) + "," + std::to_string(r.y0) + "," + std::to_string(r.x1) + "," + std::to_string(r.y1);
}

// Puts the global state the pass reads (compositor, tag map, scan, memo keys, routine table) into
// a known condition for each test and resets it afterwards. Tests add layers to the global scan
// and then run passes over it.
struct ChromePassTest : PackReaderTest {
  // A 640 x 480 source shown at scale 1 with no offset, so a rectangle in a test reads the same in
  // frame and output coordinates.
  ViewMapping one{640, 480, 640, 480, 1, 1, 640, 480, 0, 0, 1, 1, 0, 0, 0};
  std::vector<uint32_t> pixels = std::vector<uint32_t>(640 * 480, 0);
  // Its pixels pointer stays null here and is filled in at the end of SetUp.
  Surface frame{640, 480, nullptr, Rect{0, 0, 0, 0}};
  PassSpies spies;
  int32_t saved_kind = 0;

  void SetUp() override {
    PackReaderTest::SetUp();
    ModernPackWriter w;
    // Three style images share one 2 x 2 picture and both font sizes share one atlas, which keeps
    // the pack small while still filling these roles.
    w.set_manifest(
         R"({"startup":{"images":[{"role":"style/menubar","file":"r.png"},{"role":"style/sidebar","file":"r.png"},)"
         R"({"role":"style/corner","file":"r.png"}],"fonts":[{"px":90,"file":"f.png","cells":"f.json"},)"
         R"({"px":92,"file":"f.png","cells":"f.json"}]}})")
        .add_png("r.png", 2, 2, 0xFF112233u)
        .add_text_atlas("f.png", "f.json", modern_pack_text_atlas(90, 20, 16, {{'H', 6, 12, 0, 4, 8}}));
    ASSERT_EQ(load_folder(w), "");
    pack_test_compositor(true);
    // The tag map's size must agree with the frame's, or the pass draws nothing; one of the cases
    // in the first test breaks exactly this.
    compose_self().mirror_width = 640;
    compose_self().mirror_height = 480;
    saved_kind = pres_ctl.active_kind;
    pres_ctl.active_kind = 0;
    chrome_test_tags().clear();
    chrome_tag_source = chrome_test_tag_at;
    // The scan is a global that outlives a test, so layers, radios and the menu bar of the
    // previous one are wiped here.
    std::memset(&chrome_scan_state, 0, sizeof chrome_scan_state);
    chrome_scan_state.generation = 1;
    // Needed after the memset: 0 would mean that the first menu item is open, while -1 means none.
    chrome_scan_state.menu_bar.open_item = -1;
    chrome_pass_state = ChromePassState{};
    // Set before the spy table goes in, since each spy that records or answers from the fixture
    // goes through this pointer.
    g_pass = &spies;
    chrome_pass_routines = pass_spies();
    // Comes after the pack is loaded, since the style is taken from it.
    ASSERT_EQ(chrome_style_load(), 1);
    frame.pixels = pixels.data();
  }
  void TearDown() override {
    // The real painters return before g_pass is cleared, so no spy stays installed with a null
    // pointer behind it.
    chrome_pass_routines = kChromePassPainters;
    g_pass = nullptr;
    chrome_tag_source = compose_tag_at;
    std::memset(&chrome_scan_state, 0, sizeof chrome_scan_state);
    chrome_pass_state = ChromePassState{};
    chrome_status_forget();
    compose_self().mirror_width = compose_self().mirror_height = 0;
    pres_ctl.active_kind = saved_kind;
    PackReaderTest::TearDown();
    // Run once more after the base teardown, so the style follows the pack state that leaves
    // behind and not this test's pack.
    chrome_style_load();
  }

  // Appends a layer to the scan and returns its index, which is also the key for spies.mostly and
  // the value painters report as layer. Without a caption argument the caption is empty.
  int32_t add_layer(const char* cls, Rect window, Rect client, Rect caption = Rect{0, 0, 0, 0}) {
    ChromeScanState& s = chrome_scan_state;
    ChromeLayer& l = s.layers[s.layer_count];
    l = ChromeLayer{};
    l.window = window;
    l.client = client;
    l.caption = caption;
    // Copying one byte less than the array holds keeps the last byte at the zero set just above,
    // so a long class name is cut but still terminated.
    std::strncpy(l.class_name, cls, sizeof l.class_name - 1);
    return s.layer_count++;
  }
  // The bar spans the full 640 columns although its two items end at 120; the tests expect the
  // full width to be drawn, not just the items.
  void add_bar() {
    ChromeMenuBar& b = chrome_scan_state.menu_bar;
    b.count = 2;
    b.bar = Rect{0, 0, 640, 20};
    b.items[0] = Rect{0, 0, 60, 20};
    b.items[1] = Rect{60, 0, 120, 20};
    b.open_item = -1;
  }
  // One normal pass over r; what it drew, the rectangle afterwards in out.
  std::vector<PassCall> pass(Rect r, Rect* out = nullptr) {
    // Cleared first, so the returned list holds this one pass only. The pass widens its rectangle
    // in place, and r is the helper's own copy, so the caller sees the growth only through out.
    spies.calls.clear();
    chrome_pass(&frame, pixels.data(), frame.width, frame.height, &one, &r);
    if (out != nullptr) *out = r;
    return spies.calls;
  }
  // Any kind other than 1 runs the second partial pass. The rectangle as the pass leaves it is
  // dropped; only the calls come back.
  std::vector<PassCall> kind_pass(int32_t kind, Rect r) {
    spies.calls.clear();
    if (kind == 1) chrome_pass_kind1(&frame, pixels.data(), frame.width, frame.height, &one, &r);
    else chrome_pass_kind2(&frame, pixels.data(), frame.width, frame.height, &one, &r);
    return spies.calls;
  }
  // Returns what mark mode returns, with the area to widen by in marked. Each use also checks that
  // no painter ran.
  int32_t mark(Rect r, Rect* marked) {
    spies.calls.clear();
    const int32_t result = chrome_pass_mark(&frame, pixels.data(), frame.width, frame.height, &one, &r, marked);
    EXPECT_TRUE(spies.calls.empty()) << "mark mode draws nothing";
    return result;
  }
  // Joins the names in call order, so comparing with one string checks which painters ran, how
  // often and in what sequence.
  static std::string names(const std::vector<PassCall>& calls) {
    std::string s;
    for (const PassCall& c : calls) s += (s.empty() ? "" : " ") + c.what;
    return s;
  }
};

// Lies clear of the bars, captions, small maps and Status elements placed below, so those are
// drawn for it only when changed. It does fall inside the dialog client (101,120)-(499,399) of the
// radio button test.
const Rect kAway{300, 300, 310, 310};
const Rect kWhole{0, 0, 640, 480};

// The menu bar has never been drawn and would be painted by any pass that gets going, so an empty
// call list proves that the one spoilt condition stopped it.
TEST_F(ChromePassTest, NothingIsDrawnWithoutThePackTheKindOrMatchingSizes) {
  add_layer("QOR", kWhole, Rect{0, 20, 640, 480});
  add_bar();
  struct Case {
    const char* name;
    void (*spoil)(ChromePassTest&);
    void (*mend)(ChromePassTest&);
  };
  // Each case is undone before the next, so only one condition fails at a time. Unloading the pack
  // has no mend and therefore has to come last.
  const Case cases[] = {
      {"another graphics kind", [](ChromePassTest&) { pres_ctl.active_kind = 1; },
       [](ChromePassTest&) { pres_ctl.active_kind = 0; }},
      {"a tag map of another size", [](ChromePassTest&) { compose_self().mirror_width = 320; },
       [](ChromePassTest&) { compose_self().mirror_width = 640; }},
      {"a mapping without a source", [](ChromePassTest& t) { t.one.src_w = 0; },
       [](ChromePassTest& t) { t.one.src_w = 640; }},
      {"the compositor off", [](ChromePassTest&) { compose_self().modern_on = 0; },
       [](ChromePassTest&) { compose_self().modern_on = 1; }},
      {"no pack", [](ChromePassTest&) { pack_unload(); }, nullptr},
  };
  for (const Case& k : cases) {
    k.spoil(*this);
    Rect r = kAway;
    EXPECT_TRUE(pass(kAway, &r).empty()) << k.name;
    EXPECT_TRUE(rect_eq(r, kAway)) << k.name << ": the rectangle is left as it was";
    // Starts out non-empty, which shows that mark mode clears the result even when it gives up
    // early.
    Rect marked{1, 1, 2, 2};
    EXPECT_EQ(mark(kAway, &marked), 0) << k.name;
    EXPECT_TRUE(host_rect_empty(&marked)) << k.name;
    if (k.mend != nullptr) k.mend(*this);
  }
}

TEST_F(ChromePassTest, AChangedMenuBarIsDrawnWholeAndMarkedUntilDrawn) {
  add_layer("QOR", kWhole, Rect{0, 20, 640, 480});
  add_bar();
  Rect r{};
  // No key is stored yet, so the first pass treats the bar as changed.
  std::vector<PassCall> calls = pass(kAway, &r);
  ASSERT_EQ(names(calls), "bar");
  EXPECT_TRUE(rect_eq(calls[0].clip, Rect{0, 0, 640, 20})) << "the whole bar, outside the rectangle too";
  EXPECT_EQ(calls[0].layer, 0);
  EXPECT_EQ(calls[0].second, -1);
  // The union of (300,300)-(310,310) and the bar (0,0)-(640,20): left and top come from the bar,
  // right from the bar, bottom 310 from the rectangle.
  EXPECT_TRUE(rect_eq(r, Rect{0, 0, 640, 310})) << rect_text(r);
  EXPECT_TRUE(pass(kAway, &r).empty()) << "unchanged and not under the rectangle";
  calls = pass(Rect{100, 10, 200, 100});
  ASSERT_EQ(names(calls), "bar");
  EXPECT_TRUE(rect_eq(calls[0].clip, Rect{100, 10, 200, 20})) << "unchanged: only inside";

  Rect marked{};
  EXPECT_EQ(mark(kAway, &marked), 0);
  EXPECT_TRUE(host_rect_empty(&marked));
  chrome_scan_state.menu_bar.open_item = 1;  // a menu opened
  // Run twice because a stored key would make the second run return 0.
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(mark(kAway, &marked), 1) << "run " << i << ": mark mode keeps no key";
    EXPECT_TRUE(rect_eq(marked, Rect{0, 0, 640, 20})) << rect_text(marked);
  }
  // The bar is still changed here, but rows 0 to 20 lie wholly within the rectangle's 40.
  EXPECT_EQ(mark(Rect{0, 0, 640, 40}, &marked), 0) << "inside the rectangle: nothing to widen";
  calls = pass(kAway, &r);
  ASSERT_EQ(names(calls), "bar");
  EXPECT_TRUE(rect_eq(calls[0].clip, Rect{0, 0, 640, 20}));
  EXPECT_TRUE(rect_eq(r, Rect{0, 0, 640, 310}));
  EXPECT_EQ(mark(kAway, &marked), 0);
}

// A forced pass may not reach outside its rectangle, even for a changed element, and still has to
// remember the new key; otherwise the next normal pass would draw the caption again.
TEST_F(ChromePassTest, WithForceAChangedCaptionIsDrawnOnlyInsideAndItsKeyKept) {
  const int32_t n = add_layer("Other", Rect{5, 5, 205, 200}, Rect{6, 29, 204, 199}, Rect{10, 10, 200, 29});
  spies.mostly[n] = 1;
  std::vector<PassCall> calls = pass(kAway);
  ASSERT_EQ(names(calls), "caption");
  EXPECT_TRUE(rect_eq(calls[0].clip, Rect{10, 10, 200, 29}));
  EXPECT_EQ(calls[0].layer, n);
  // The title is part of the caption's key, so new text alone makes it changed.
  std::strcpy(chrome_scan_state.layers[n].text, "Another title");
  chrome_set_force(1);
  calls = pass(Rect{50, 0, 60, 480});
  // Switched off before the first ASSERT, which would leave the test on failure with the global
  // flag still set.
  chrome_set_force(0);
  ASSERT_EQ(names(calls), "caption");
  EXPECT_TRUE(rect_eq(calls[0].clip, Rect{50, 10, 60, 29})) << rect_text(calls[0].clip);
  EXPECT_TRUE(pass(kAway).empty()) << "the new key was stored";
  // Moving the window is a change as well; a force-free pass draws it whole.
  chrome_scan_state.layers[n].caption.x0 = 20;
  calls = pass(kAway);
  ASSERT_EQ(names(calls), "caption");
  EXPECT_EQ(calls[0].clip.x0, 20);
}

TEST_F(ChromePassTest, CaptionsMostlyHiddenGetNoneAndTheCoverIsAskedOncePerScan) {
  const int32_t a = add_layer("Shown", Rect{5, 5, 205, 200}, Rect{6, 29, 204, 199}, Rect{10, 10, 200, 29});
  const int32_t b = add_layer("Hidden", Rect{300, 5, 500, 200}, Rect{301, 29, 499, 199}, Rect{300, 10, 500, 29});
  spies.mostly[a] = 1;
  std::vector<PassCall> calls = pass(kWhole);
  ASSERT_EQ(names(calls), "caption");
  EXPECT_EQ(calls[0].layer, a);
  // One question for each of the two layers, the hidden one included.
  EXPECT_EQ(spies.mostly_asked, 2);
  pass(kWhole);
  EXPECT_EQ(spies.mostly_asked, 2) << "the flags hold for the scan generation";
  ++chrome_scan_state.generation;
  pass(kWhole);
  EXPECT_EQ(spies.mostly_asked, 4);

  // The analysis itself: a caption whose strip carries the system's caption tags on less than a
  // third of its pixels (the rest hidden under another window) gets no chrome.
  chrome_pass_routines.mostly_caption = kChromePassPainters.mostly_caption;
  // A new generation makes the pass ask again; otherwise the flags given by the spy would still
  // hold and the real analysis would not run.
  ++chrome_scan_state.generation;
  // Tags 60 of the strip's 200 columns over its 19 rows: 1140 of 3800 pixels, or 30 percent, just
  // under a third.
  for (int32_t y = 10; y < 29; ++y)
    for (int32_t x = 300; x < 360; ++x) chrome_test_tags()[{x, y}] = 5u << 29 | 4u << 23;
  calls = pass(kWhole);
  for (const PassCall& c : calls) EXPECT_NE(c.layer, b) << c.what;
}

// Kind 1 and kind 2 split the work of a normal pass between them, and both draw only where the
// rectangle meets an element. Neither stores a key, so a change they have seen is not used up.
TEST_F(ChromePassTest, KindOneLeavesTheStatusWindowSmallMapAndBarAndNeitherKindKeepsKeys) {
  add_bar();
  const int32_t status = add_layer("WdwStatus", Rect{0, 300, 150, 480}, Rect{0, 319, 150, 480});
  const int32_t small_map = add_layer("WdwSmMap", Rect{0, 200, 150, 300}, Rect{0, 219, 150, 300});
  const int32_t other =
      add_layer("Other", Rect{200, 100, 400, 300}, Rect{201, 119, 399, 299}, Rect{200, 100, 400, 119});
  add_layer("QOR", kWhole, Rect{0, 20, 640, 480});
  spies.mostly[other] = 1;
  // Fixes the order of drawing as well; it does not follow the order of the layers. This pass also
  // stores the keys that the later steps compare with.
  EXPECT_EQ(names(pass(kWhole)), "bar status border caption");

  std::vector<PassCall> calls = kind_pass(1, kWhole);
  ASSERT_EQ(names(calls), "caption");
  EXPECT_EQ(calls[0].layer, other);
  // Rows 250 to 400 miss the bar and the caption, which ends at 119, but cut through the small map
  // and the Status client.
  calls = kind_pass(2, Rect{0, 250, 640, 400});
  ASSERT_EQ(names(calls), "status border");
  EXPECT_EQ(calls[0].layer, status);
  EXPECT_TRUE(rect_eq(calls[0].clip, Rect{0, 319, 150, 400})) << "only inside";
  EXPECT_TRUE(rect_eq(calls[0].arg, Rect{0, 319, 150, 480})) << "the element is the client";
  EXPECT_EQ(calls[1].layer, small_map);
  EXPECT_TRUE(rect_eq(calls[1].clip, Rect{0, 250, 150, 300}));

  // A change seen only by the partial kinds stays a change for the next normal pass.
  std::strcpy(chrome_scan_state.layers[other].text, "Renamed");
  chrome_scan_state.menu_bar.open_item = 0;
  // The bar and the caption are both changed by now, yet a partial kind does not reach out to them
  // from a rectangle that misses them.
  EXPECT_TRUE(kind_pass(2, kAway).empty());
  EXPECT_EQ(names(kind_pass(1, kWhole)), "caption");
  EXPECT_EQ(names(kind_pass(2, kWhole)), "status border caption");
  // The partial passes in between drew the renamed caption, but it is still drawn whole here
  // because its key was never updated.
  calls = pass(kAway);
  ASSERT_EQ(names(calls), "bar caption");
  EXPECT_TRUE(rect_eq(calls[1].clip, Rect{200, 100, 400, 119})) << "whole";
  EXPECT_EQ(chrome_scan_state.pass_kind, 0);
}

TEST_F(ChromePassTest, TheSmallMapBorderIsDrawnInEveryPassItMeetsAndNeverMarked) {
  add_layer("WdwSmMap", Rect{0, 200, 150, 300}, Rect{0, 219, 150, 300});
  // The second run has nothing changed and must still draw, since the border has no key to be
  // compared with.
  for (int32_t i = 0; i < 2; ++i) {
    std::vector<PassCall> calls = pass(Rect{140, 290, 160, 310});
    ASSERT_EQ(names(calls), "border") << i;
    // The rectangle cut by the client (0,219)-(150,300); the element in arg is that client moved
    // in by one pixel on each side at scale 1.
    EXPECT_TRUE(rect_eq(calls[0].clip, Rect{140, 290, 150, 300}));
    EXPECT_TRUE(rect_eq(calls[0].arg, Rect{1, 220, 149, 299})) << "shrunk by (int)(s + 0.5)";
    EXPECT_EQ(calls[0].b, 30);
  }
  EXPECT_TRUE(pass(kAway).empty());
  Rect marked{};
  EXPECT_EQ(mark(Rect{140, 290, 160, 310}, &marked), 0) << "meeting it, yet neither drawn nor marked";
  EXPECT_TRUE(host_rect_empty(&marked));
  EXPECT_EQ(chrome_pass_state.border, 0u);
}

TEST_F(ChromePassTest, DialogsFramesAndRadiosKeepTheirOwnKeys) {
  const int32_t dialog = add_layer("QORDIALOG", Rect{100, 100, 500, 400}, Rect{101, 120, 499, 399});
  const int32_t button = add_layer("RanDoMRadio", Rect{120, 140, 200, 160}, Rect{120, 140, 200, 160});
  ChromeRadio& radio = chrome_scan_state.radios[0];
  radio = ChromeRadio{};
  radio.window = Rect{120, 140, 200, 160};
  // Twenty columns wider than the window; the clip expected below is this area, not the window.
  radio.hit = Rect{120, 140, 220, 160};
  radio.own_layer = button;
  radio.parent_layer = dialog;
  chrome_scan_state.radio_count = 1;
  spies.dialog = 1;
  spies.frame = true;
  std::vector<PassCall> calls = pass(kAway);
  // The dialog spy says yes for the button's layer as well, yet only one dialog is drawn, while
  // the frame spy's answer is used for both layers.
  ASSERT_EQ(names(calls), "dialog frame frame radio") << "both layers find a frame";
  EXPECT_TRUE(rect_eq(calls[0].clip, Rect{101, 120, 499, 399}));
  EXPECT_TRUE(rect_eq(calls[1].clip, Rect{300, 150, 340, 190}));
  EXPECT_EQ(calls[3].layer, button);
  EXPECT_EQ(calls[3].second, dialog);
  EXPECT_TRUE(rect_eq(calls[3].clip, Rect{120, 140, 220, 160}));
  // The rectangle lies in the dialog's client but below the frame, which ends at row 190, and
  // below the button, which ends at 160.
  EXPECT_EQ(names(pass(kAway)), "dialog") << "unchanged: only where the rectangle meets";

  // A panel of the dialog changes its key and with it its frame's; the radio button stays.
  calls = pass(Rect{0, 0, 10, 10});
  EXPECT_TRUE(calls.empty());
  chrome_scene.panel_count = 1;
  chrome_scene.panels[0] = PanelFace{};
  chrome_scene.panels[0].arrow = 2;
  calls = pass(Rect{0, 0, 10, 10});
  // The scene is global, so the panel is taken out at once. Removing it changes the dialog's key a
  // second time, which is why the dialog and its frame appear again in the next pass.
  chrome_scene.panel_count = 0;
  EXPECT_EQ(names(calls), "dialog frame");
  chrome_scan_state.radios[0].checked = 1;
  EXPECT_EQ(names(pass(Rect{0, 0, 10, 10})), "dialog frame radio") << "the panel went again; the radio changed";
}

// The caption itself does not change; the new output size alone has to make it count as changed.
TEST_F(ChromePassTest, ANewOutputSizeRedrawsEveryElementWhole) {
  const int32_t n = add_layer("Other", Rect{5, 5, 205, 200}, Rect{6, 29, 204, 199}, Rect{10, 10, 200, 29});
  spies.mostly[n] = 1;
  pass(kAway);
  EXPECT_TRUE(pass(kAway).empty());
  std::vector<uint32_t> big(1280 * 960, 0);
  ViewMapping two{1280, 960, 640, 480, 1, 1, 1280, 960, 0, 0, 2, 2, 0, 0, 0};
  Rect r{600, 600, 610, 610};
  spies.calls.clear();
  // The frame stays 640 x 480 and only the output doubles, so the caption (10,10)-(200,29) lands
  // at (20,20)-(400,58), far from the rectangle but drawn whole.
  chrome_pass(&frame, big.data(), 1280, 960, &two, &r);
  ASSERT_EQ(names(spies.calls), "caption");
  EXPECT_TRUE(rect_eq(spies.calls[0].clip, Rect{20, 20, 400, 58})) << rect_text(spies.calls[0].clip);
  EXPECT_TRUE(rect_eq(r, Rect{20, 20, 610, 610}));
}

}  // namespace

namespace {

// Keys describe what was drawn with the old pack's pictures. If they survived a change of pack, an
// unchanged menu bar would keep its old look.
TEST_F(ChromePassTest, AnotherPackForgetsEveryKeyAndTheStatusCache) {
  add_layer("QOR", kWhole, Rect{0, 20, 640, 480});
  add_bar();
  pass(kAway);
  EXPECT_NE(chrome_pass_state.bar, 0u);
  // Planted by hand, as no Status window is drawn in this test, so that the zeros checked later
  // can only come from the reload.
  chrome_status_cache.valid = chrome_status_cache.direct = 1;
  chrome_status_texts.key = 5;
  ModernPackWriter w;
  w.set_manifest(
       R"({"startup":{"images":[{"role":"style/menubar","file":"r.png"},{"role":"style/sidebar","file":"r.png"}],)"
       R"("fonts":[{"px":90,"file":"f.png","cells":"f.json"},{"px":92,"file":"f.png","cells":"f.json"}]}})")
      .add_png("r.png", 2, 2, 0xFF445566u)
      .add_text_atlas("f.png", "f.json", modern_pack_text_atlas(90, 20, 16, {{'H', 6, 12, 0, 4, 8}}));
  ASSERT_EQ(load_folder(w, "second"), "");
  ASSERT_EQ(chrome_style_load(), 1);
  EXPECT_EQ(chrome_pass_state.bar, 0u);
  EXPECT_EQ(chrome_status_cache.valid + chrome_status_cache.direct, 0);
  EXPECT_EQ(chrome_status_texts.key, 0u);
  // Neither the bar nor the rectangle has changed since the first pass; the bar is drawn whole
  // only because its key was forgotten.
  const std::vector<PassCall> calls = pass(kAway);
  ASSERT_EQ(names(calls), "bar");
  EXPECT_TRUE(rect_eq(calls[0].clip, Rect{0, 0, 640, 20}));
}

}  // namespace

namespace {

// The pass over the window layers' picture, the frame seen one to one at the layout's size, with
// the scan's layers standing on the snapshot's windows (their top-level handles matching).
struct ChromeLayeredPassTest : ChromePassTest {
  std::vector<uint32_t> game_pixels = std::vector<uint32_t>(640 * 480, 0);
  // The plain frame handed to the layers; it gets its pixels in layered().
  Surface game{640, 480, nullptr, Rect{0, 0, 0, 0}};

  void SetUp() override {
    ChromePassTest::SetUp();
    layers_fresh_on();
  }
  void TearDown() override {
    layers_fresh_off();
    ChromePassTest::TearDown();
  }
  // The snapshot in force and the layered picture on; the frame takes the layout's size.
  const LayerLayout& layered(LayersSnapBuilder& b) {
    // The snapshot has to be in force before the layered surface is asked for, since the layout
    // read below is built from it.
    b.apply();
    game.pixels = game_pixels.data();
    // Getting back a surface other than the one passed in is the sign that the layered picture is
    // in use.
    EXPECT_NE(compose_layers_surface(&game), &game) << "the layered picture is on";
    const LayerLayout& l = *compose_layers_object();
    one = ViewMapping{l.width, l.height, l.width, l.height, 1, 1, l.width, l.height, 0, 0, 1, 1, 0, 0, 0};
    // Resizing may move the storage, so the frame takes its pixel pointer only afterwards.
    pixels.assign(static_cast<size_t>(l.width) * l.height, 0);
    frame = Surface{l.width, l.height, pixels.data(), Rect{0, 0, 0, 0}};
    return l;
  }
  int32_t add_window_layer(const char* cls, const LayersWindowRecord& w) {
    const int32_t n = add_layer(cls, w.window, w.client);
    // This handle ties the scan's layer to its window in the snapshot, and so to the place where
    // that window is shown.
    chrome_scan_state.layers[n].top_level = w.handle;
    return n;
  }
  uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * frame.width + x]; }
};

// The usual three windows: the Status client (482, 140)-(639, 260) is shown at (479, 120) and its
// band of 219 rows stretches it to the picture's bottom, 459.
const Rect kLayeredStatus{479, 120, 636, 459};

TEST_F(ChromeLayeredPassTest, TheStatusElementReachesDownTheBandOfItsSlot) {
  LayersSnapBuilder b = layers_three_windows(120);
  const LayerLayout& l = layered(b);
  ASSERT_EQ(l.band_height, 219);
  // The client is 120 rows high and shown from row 120, so it ends at 240; the band's 219 rows
  // bring it to 459.
  ASSERT_EQ(l.height, 459);
  add_window_layer("WdwStatus", b.snap->windows[2]);

  Rect marked{};
  EXPECT_EQ(mark(kAway, &marked), 1);
  EXPECT_TRUE(rect_eq(marked, kLayeredStatus)) << "the changed element, band and all: " << rect_text(marked);
  Rect r{};
  std::vector<PassCall> calls = pass(kAway, &r);
  ASSERT_EQ(names(calls), "status");
  EXPECT_TRUE(rect_eq(calls[0].arg, kLayeredStatus)) << rect_text(calls[0].arg);
  EXPECT_TRUE(rect_eq(calls[0].clip, kLayeredStatus)) << "drawn whole: " << rect_text(calls[0].clip);
  EXPECT_EQ(calls[0].extension, 219) << "the painter is told the rows below the client";
  EXPECT_TRUE(rect_eq(r, Rect{300, 120, 636, 459})) << rect_text(r);

  // Unchanged, it is drawn where a rectangle in the band alone meets it, by either pass.
  const Rect in_band{480, 400, 500, 410};
  EXPECT_TRUE(pass(kAway).empty());
  EXPECT_EQ(mark(in_band, &marked), 0);
  // Rows 400 to 410 lie below 240, where the client itself ends, so only the band can make the
  // element meet this rectangle. Each pass returns its own copy of the calls, so the second does
  // not disturb the first.
  for (const std::vector<PassCall>& drawn : {pass(in_band), kind_pass(2, in_band)}) {
    ASSERT_EQ(names(drawn), "status");
    EXPECT_TRUE(rect_eq(drawn[0].clip, in_band)) << rect_text(drawn[0].clip);
  }
}

// The band needs both the Status class and the Status window's slot; each of the other cases lacks
// one or both and must get an extension of 0.
TEST_F(ChromeLayeredPassTest, OnlyTheStatusSlotTakesTheBand) {
  LayersSnapBuilder b = layers_three_windows(120);
  b.popup(Rect{100, 100, 200, 150});  // over the map window
  ASSERT_EQ(layered(b).band_height, 219);
  const LayersWindowRecord& status = b.snap->windows[2];
  LayersWindowRecord popup{};
  popup.window = Rect{100, 100, 200, 150};
  popup.client = Rect{101, 119, 199, 149};
  popup.handle = 0x999;
  struct Case {
    const char* name;
    const char* cls;
    const LayersWindowRecord* window;
    const char* drawn;
    int32_t extension;
  };
  const Case cases[] = {
      {"the Status window in its slot", "WdwStatus", &status, "status", 219},
      {"the Status class on the world map's slot", "WdwStatus", &b.snap->windows[1], "status", 0},
      {"the map window's slot", "QOR", &b.snap->windows[0], "frame", 0},
      {"a placed popup", "Other", &popup, "frame", 0},
  };
  // Gives the layers that are not Status windows something to draw, so that there is a call whose
  // extension can be read.
  spies.frame = true;
  for (const Case& k : cases) {
    // Each case starts with one layer and no keys, so its element counts as changed and is drawn
    // although the rectangle is elsewhere.
    chrome_scan_state.layer_count = 0;
    chrome_pass_state = ChromePassState{};
    const int32_t n = add_window_layer(k.cls, *k.window);
    int32_t ox = 0, oy = 0, slot = -1;
    ASSERT_EQ(chrome_layer_image_pos(&chrome_scan_state.layers[n], 1, &ox, &oy, &slot), 1) << k.name;
    const std::vector<PassCall> calls = pass(kAway);
    ASSERT_EQ(names(calls), k.drawn) << k.name;
    EXPECT_EQ(calls[0].extension, k.extension) << k.name;
    if (std::strcmp(k.drawn, "status") == 0) {
      const Rect& c = k.window->client;
      // For the Status window the offset is (-3, -20): client (482,140)-(639,260) moves to
      // (479,120)-(636,240), and 219 more rows give a bottom of 459.
      const Rect shown{c.x0 + ox, c.y0 + oy, c.x1 + ox, c.y1 + oy + k.extension};
      EXPECT_TRUE(rect_eq(calls[0].arg, shown)) << k.name << ": " << rect_text(calls[0].arg);
    }
  }
}

TEST_F(ChromeLayeredPassTest, AHiddenStatusSlotIsPassedOver) {
  // The scan still lists the Status window the snapshot no longer shows.
  LayersSnapBuilder b = layers_three_windows(120);
  // Changed before the snapshot is applied, so the layout is built without the window while the
  // scan still names it.
  b.snap->windows[2].shown = 0;
  layered(b);
  add_window_layer("WdwStatus", b.snap->windows[2]);
  // Covers the whole picture, so an element with any place in it would be met; the empty results
  // cannot come from a miss.
  const Rect whole{0, 0, frame.width, frame.height};
  Rect marked{1, 1, 2, 2};
  EXPECT_EQ(mark(whole, &marked), 0);
  EXPECT_TRUE(host_rect_empty(&marked)) << rect_text(marked);
  Rect r = kAway;
  EXPECT_TRUE(pass(kAway, &r).empty());
  EXPECT_TRUE(rect_eq(r, kAway));
  EXPECT_TRUE(kind_pass(2, whole).empty());
  // Nothing was drawn, so no key may be kept for it either.
  EXPECT_EQ(chrome_pass_state.status, 0u);
}

TEST_F(ChromeLayeredPassTest, TheStatusWindowIsPaintedDownToThePicturesBottom) {
  LayersSnapBuilder b = layers_three_windows(120);
  layered(b);
  add_window_layer("WdwStatus", b.snap->windows[2]);
  // Puts the real painter back for this one entry, so the checks below read actual pixels instead
  // of recorded calls.
  chrome_pass_routines.status = kChromePassPainters.status;
  Rect r = kAway;
  pass(kAway, &r);
  EXPECT_TRUE(rect_eq(r, Rect{300, 120, 636, 459})) << rect_text(r);
  // The band's rows carry the side panel's picture, the lower box's dark edge closes u (4) above
  // the picture's bottom, and nothing spills beside the window.
  for (const int32_t y : {300, 420, 455, 458}) EXPECT_EQ(at(560, y), 0x112233u) << y;
  // The bottom is 459 and the edge closes 4 rows above it, so its last row is 454, and 455 shows
  // the picture again.
  EXPECT_EQ(at(560, 454), kChromeBevelDark);
  // One column left of the element's edge at 479, still the zero that the buffer was filled with.
  EXPECT_EQ(at(478, 420), 0u);
}

}  // namespace
