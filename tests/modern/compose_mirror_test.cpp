// The screen mirror: frame scripts with the decision and the state each leaves (built, unchanged,
// resized, recoloured text, new text, chrome, after a scroll), the palette comparison, the sync,
// the queries and the mirror staying a copy of the screen.
#include "modern/compose/compose_mirror.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "modern/compose/compose_chrome.h"
#include "modern/compose/compose_forget.h"
#include "modern/compose/compose_query.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_text.h"
#include "support/compose_fresh.h"
#include "support/compose_scene_fixture.h"
#include "support/compose_trace.h"
#include "support/pack_fake.h"
#include "support/zoom_fake.h"

namespace {

// Draws small scenes onto the emulated screen, has the mirror updated from them and checks what
// the compositor's state then asks for: a whole compose with its reason, or a list of regions to
// forget, each with a margin. The usual path is a first frame that builds the mirror, a call that
// clears the requests this left, one change, and a second frame whose comparison with the mirror
// yields the result. The compositor state is global and its counters keep running, so tests read a
// counter before the step and check the difference. Requests not cleared between two frames would
// be counted with the second one's.
class ComposeMirror : public ComposeSceneTest {
 protected:
  // What a compose takes of the mirror's requests, so that the next frame's stand alone.
  void taken() {
    compose_requests_taken();
    zoom.redraws = 0;
    zoom.reason = nullptr;
  }
  // Copies only the first count entries of the fixed list, in their stored order, so that a later
  // frame cannot alter what a test is looking at.
  std::vector<ForgetRegion> regions() const {
    return std::vector<ForgetRegion>(compose_self().regions.regions,
                                     compose_self().regions.regions + compose_self().regions.count);
  }
};

// Gives one bracket per region with nothing between them and an empty string for none, so one
// string comparison pins the number, the order, the edges and the margins. The right and bottom
// edges are exclusive: pixel 50,14 alone reads [50,14,51,15 m128].
std::string mirror_regions_text(const std::vector<ForgetRegion>& r) {
  std::string s;
  for (const ForgetRegion& e : r) {
    s += "[" + std::to_string(e.x0) + "," + std::to_string(e.y0) + "," + std::to_string(e.x1) + "," +
         std::to_string(e.y1) + " m" + std::to_string(e.margin) + "]";
  }
  return s;
}

// A dialog with a text line, a caption and the main window's text, over a picture.
void mirror_base(ComposeScene& s) {
  // The picture goes first because it covers the whole screen, and each glyph follows the fill it
  // stands on; in another order the later drawing would hide the earlier.
  s.picture(3, Rect{0, 0, 64, 48}, 40);
  s.chrome(7, Rect{4, 2, 44, 12}, 20);          // a caption
  s.fill(Rect{4, 20, 60, 30}, 15);              // a dialog's text line background
  s.glyph(2, 'A', 10, 22, 4, 6, 9);             // "A" in the dialog
  s.fill(Rect{4, 34, 60, 44}, 16);              // the main window's text line
  s.glyph(2, 'B', 10, 36, 4, 6, 9);
}

TEST_F(ComposeMirror, FrameScriptsLeaveTheirDecisions) {
  struct Script {
    const char* what;
    std::function<void(ComposeScene&)> change;
    // Only this rectangle is compared, so it must contain every pixel the change touches. The
    // scripts that give the whole screen leave it to the comparison to find the one pixel.
    Rect damage;  // as the Win16 screen reports it
    bool full;
    const char* reason;
    std::string regions;
    uint32_t updates;  // counted since the settled first frame
  };
  // Where a region is wider than its change, the width comes from the text rectangle and the
  // height from the glyph. The recoloured "A" covers 10..14 by 22..28 in a rectangle spanning
  // 4..60, which gives [4,22,60,28]. The recoloured "B" keeps its own 10..14, while a new glyph on
  // that line widens to 4..60 as well.
  const Script scripts[] = {
      {"no change", [](ComposeScene&) {}, {0, 0, 64, 48}, false, nullptr, "", 0},
      {"a recoloured glyph in the dialog's text line: its full width, margin 8",
       [](ComposeScene& s) { s.glyph(2, 'A', 10, 22, 4, 6, 11); }, {10, 22, 14, 28}, false, nullptr, "[4,22,60,28 m8]", 1},
      {"a recoloured glyph in the main window's text: margin 128",
       [](ComposeScene& s) { s.glyph(2, 'B', 10, 36, 4, 6, 11); }, {10, 36, 14, 42}, false, nullptr, "[10,36,14,42 m128]", 1},
      {"a new glyph in the dialog's line: level 2, the line's full width, margin 8",
       [](ComposeScene& s) { s.glyph(2, 'C', 20, 22, 4, 6, 9); }, {20, 22, 24, 28}, false, nullptr, "[4,22,60,28 m8]", 1},
      {"a new glyph in the main window's line: margin 128",
       [](ComposeScene& s) { s.glyph(2, 'C', 20, 36, 4, 6, 9); }, {20, 36, 24, 42}, false, nullptr, "[4,36,60,42 m128]", 1},
      {"a recoloured picture pixel: colour-only, margin 128",
       [](ComposeScene& s) { s.put(50, 14, 1, s.tags()[14 * 64 + 50]); }, {0, 0, 64, 48}, false, nullptr, "[50,14,51,15 m128]", 1},
      {"a recoloured fill pixel in the dialog's line: not glyphs, so margin 128 on its own",
       [](ComposeScene& s) { s.put(50, 25, 2, s.tags()[25 * 64 + 50]); }, {0, 0, 64, 48}, false, nullptr,
       "[50,25,51,26 m128]", 1},
      {"a chrome pixel changed its element: the changed pixels, margin 128",
       [](ComposeScene& s) { s.put(30, 5, 21, scene_chrome_tag(8, 0, 0)); }, {0, 0, 64, 48}, false, nullptr, "[30,5,31,6 m128]", 1},
  };
  for (const Script& sc : scripts) {
    SetUp();
    // Both rectangles are registered before the first frame so that this frame takes them.
    // Registered after it, they would be forgotten as new text in the second frame and add regions
    // of their own to the expected ones.
    pack.add_text_rect(Rect{4, 20, 60, 30}, "Dialog");
    pack.add_text_rect(Rect{4, 34, 60, 44}, "QOR");
    ComposeScene scene(64, 48);
    mirror_base(scene);
    scene.frame();
    const uint32_t updates = compose_self().mirror_updates;
    taken();
    sc.change(scene);
    scene.frame(&sc.damage);
    EXPECT_EQ(compose_self().full_pending != 0, sc.full) << sc.what;
    // EXPECT_STREQ takes null pointers: two nulls are equal and a null differs from any string, so
    // a script that expects no reason needs no case of its own.
    EXPECT_STREQ(compose_self().full_reason, sc.reason) << sc.what;
    EXPECT_EQ(mirror_regions_text(regions()), sc.regions) << sc.what;
    EXPECT_EQ(compose_self().mirror_updates - updates, sc.updates) << sc.what;
    // This is a flag and not a count: it is 1 however many regions are waiting.
    EXPECT_EQ(compose_self().regions_pending, sc.regions.empty() ? 0 : 1) << sc.what;
    EXPECT_EQ(compose_check_chrome_cells(), 0) << sc.what;
    // Compares the whole mirror and not just the changed area, so a stray write elsewhere shows
    // too. ASSERT stops at the first wrong pixel instead of reporting up to 3072 of them.
    for (int32_t y = 0; y < 48; ++y)
      for (int32_t x = 0; x < 64; ++x)
        ASSERT_EQ(compose_game_pixel(x, y), scene.pixels()[y * 64 + x]) << sc.what << " at " << x << "," << y;
    TearDown();
  }
}

TEST_F(ComposeMirror, TheFirstFrameBuildsAndForgetsNothing) {
  ComposeScene scene(64, 48);
  mirror_base(scene);
  // The query is part of the setup: asked without a mirror it answers 0 and records a miss. That
  // miss is what makes the frame below advance the epoch by two, want a repaint and give the zoom
  // layer the "valid" reason. Without this line the results would be those of the next test.
  EXPECT_EQ(compose_tag_at_zoom(3, 3), 0u) << "no mirror yet";
  EXPECT_EQ(compose_self().mirror_missed, 1);
  const uint32_t epoch = compose_self().epoch;
  scene.frame();
  EXPECT_EQ(compose_self().epoch, epoch + 2) << "the mirror's full compose and the miss";
  EXPECT_EQ(compose_self().mirror_valid, 1);
  EXPECT_EQ(compose_self().repaint_wanted, 1);
  EXPECT_EQ(compose_self().regions.count, 0);
  EXPECT_EQ(compose_self().mirror_missed, 0);
  EXPECT_STREQ(zoom.reason, "zoom layer mirror valid");
  // The glyph was drawn with its corner at 10,22, so the tag there is the one for offset 0,0
  // within the glyph.
  EXPECT_EQ(compose_tag_at(10, 22), scene_glyph_tag(2, 'A', 0, 0));
  EXPECT_EQ(compose_tag0_at_zoom(10, 22), scene_glyph_tag(2, 'A', 0, 0));
  EXPECT_EQ(compose_check_chrome_cells(), 0);
  int32_t w = 0, h = 0;
  compose_tag_map_size(&w, &h);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
}

TEST_F(ComposeMirror, WithoutAMissTheZoomLayerOnlyHearsOfTheMirror) {
  ComposeScene scene(64, 48);
  const uint32_t epoch = compose_self().epoch;
  scene.frame();
  EXPECT_EQ(compose_self().epoch, epoch + 1);
  EXPECT_STREQ(zoom.reason, "zoom layer mirror");
  EXPECT_EQ(zoom.redraws, 1);
}

TEST_F(ComposeMirror, ANewScreenSizeRebuildsAndComposesWhole) {
  {
    ComposeScene scene(64, 48);
    mirror_base(scene);
    scene.frame();
  }
  taken();
  // Capturing starts after the first scene has been built, so the single "mrr" line expected below
  // belongs to the change of size. It gives the old width and height, then the new ones.
  ComposeTraceCapture trace;
  const uint32_t epoch = compose_self().epoch;
  ComposeScene wider(80, 48);
  mirror_base(wider);
  wider.frame();
  ASSERT_EQ(trace.named("mrr").size(), 1u);
  EXPECT_EQ(trace.named("mrr")[0], "mrr 64 48 80 48");
  EXPECT_EQ(trace.named("mrr-e").size(), 1u);
  EXPECT_EQ(compose_self().full_pending, 1);
  EXPECT_STREQ(compose_self().full_reason, "mirror");
  EXPECT_EQ(compose_self().epoch, epoch + 1);
  EXPECT_STREQ(zoom.reason, "zoom layer mirror");
  EXPECT_EQ(zoom.redraws, 1);
  EXPECT_EQ(compose_self().text_mask_stale, 1) << "the instance list was off";
  // The last pixel of the new screen, index 47 * 80 + 79 = 3839. Its column lies beyond the old
  // width of 64, so it reads correctly only if the mirror was rebuilt at the new stride.
  EXPECT_EQ(compose_game_pixel(79, 47), wider.pixels()[47 * 80 + 79]);

  // A reason set first is the one kept.
  taken();
  compose_request_full("layout");
  ComposeScene narrower(40, 30);
  narrower.frame();
  EXPECT_STREQ(compose_self().full_reason, "layout");
}

TEST_F(ComposeMirror, AfterAScrollTheModesAreOff) {
  pack.add_text_rect(Rect{4, 20, 60, 30}, "Dialog");
  ComposeScene scene(64, 48);
  mirror_base(scene);
  scene.frame();
  taken();
  scene.glyph(2, 'A', 10, 22, 4, 6, 11);  // recoloured: margin 8 over the line, were the modes on
  // The update is called directly to pass the last argument, 1, which marks a scroll. The same
  // recolouring in an ordinary frame gives [4,22,60,28 m8]; here the region shrinks to the glyph's
  // own pixels and the margin is 128.
  compose_mirror_update(scene.pixels(), 64, 48, Rect{0, 0, 64, 48}, 1);
  EXPECT_EQ(compose_self().full_pending, 0);
  EXPECT_EQ(mirror_regions_text(regions()), "[10,22,14,28 m128]") << "the chrome comparison's rectangle";
}

// After a scroll every changed pixel reaches the chrome comparison, whichever of its colour and its
// two tags alone changed, at either end of a row.
TEST_F(ComposeMirror, AfterAScrollAPixelChangedInAnyOneOfItsPlanesIsCompared) {
  struct Case {
    const char* name;
    int32_t x, y;
    int32_t plane;  // 0 the colour, 1 the first tag, 2 the second
    const char* regions;
  };
  // With a width of 64 the blocks start at 0, 16, 32 and 48. Pixels 15 and 16 lie on either side
  // of one boundary, 47 and 48 on either side of the last, and 0 and 63 are the row's ends, where
  // a skip that is off by one would lose a change.
  const Case cases[] = {{"the colour, a row's last pixel", 63, 5, 0, "[63,5,64,6 m128]"},
                        {"the first tag, a row's last pixel", 63, 6, 1, "[63,6,64,7 m128]"},
                        {"the second tag, a row's last pixel", 63, 7, 2, "[63,7,64,8 m128]"},
                        {"the second tag, a row's first pixel", 0, 46, 2, "[0,46,1,47 m128]"},
                        // Beside the ends of the blocks of 16 a row's equal stretches are passed over in.
                        {"the colour, a block's last pixel", 15, 9, 0, "[15,9,16,10 m128]"},
                        {"the first tag, a block's first pixel", 16, 10, 1, "[16,10,17,11 m128]"},
                        {"the second tag, the last block's first pixel", 48, 11, 2, "[48,11,49,12 m128]"},
                        {"the first tag, the pixel before the last block", 47, 12, 1, "[47,12,48,13 m128]"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture is not restarted between cases, so this scene's first frame also puts back the
    // pixel the previous case altered. The region that may leave is dropped below, before the
    // case's own change.
    ComposeScene scene(64, 48);
    mirror_base(scene);
    scene.frame();
    taken();
    compose_self().regions.count = 0;
    const size_t i = size_t(c.y) * 64 + c.x;
    // Flipping the lowest bit is certain to change the value whatever the scene put there, and
    // leaves the other two planes as they were.
    if (c.plane == 0) scene.pixels()[i] ^= 1;
    if (c.plane == 1) scene.tags()[i] ^= 1;
    if (c.plane == 2) scene.tags1()[i] ^= 1;
    compose_mirror_update(scene.pixels(), 64, 48, Rect{0, 0, 64, 48}, 1);
    EXPECT_EQ(mirror_regions_text(regions()), c.regions);
  }
}

TEST_F(ComposeMirror, PaletteEntriesAreComparedOneByOne) {
  ComposeScene scene(64, 48);
  scene.frame();
  taken();
  const uint32_t changes = compose_self().changes;
  // The first frame may have set flags of its own; cleared here, the flags found afterwards come
  // from the change to entry 5 alone.
  std::memset(compose_self().palette_changed, 0, 256);
  scene.set_colour(5, 1, 2, 3);
  scene.frame();
  for (int32_t e = 0; e < 256; ++e) EXPECT_EQ(compose_self().palette_changed[e], e == 5 ? 1 : 0) << e;
  EXPECT_EQ(compose_self().palette_dirty, 1);
  EXPECT_EQ(compose_self().changes, changes + 1);
  EXPECT_EQ(compose_self().layout_dirty, 0);
  // The palette is held as three bytes per entry, so entry 5 starts at 5 * 3 = 15 and its first
  // component is the 1 set above.
  EXPECT_EQ(compose_self().mirror_palette[15], 1);

  // An ordinary entry's change left layout_dirty at 0. With the entry marked here, the same kind
  // of change also asks for a new layout, under code 4.
  compose_self().palette_unsafe[5] = 1;
  scene.set_colour(5, 4, 5, 6);
  scene.frame();
  EXPECT_EQ(compose_self().layout_dirty, 1);
  EXPECT_EQ(compose_self().full_reason_code, 4);
  scene.frame(nullptr, false);
  // The count stands at two, one for each frame that brought a changed colour; the frame without a
  // palette adds nothing.
  EXPECT_EQ(compose_self().changes, changes + 2) << "no palette given, none compared";
}

TEST_F(ComposeMirror, TextRectanglesAreTakenAtEveryFrame) {
  ComposeScene scene(640, 48);
  scene.frame();
  taken();
  // 100 pixels apart on one line: joined only while the union wastes a quarter of the larger or less.
  pack.add_text_rect(Rect{0, 10, 50, 20}, "a");
  // The union would be 200 by 10, or 2000 pixels, of which the two rectangles fill 1000. The 1000
  // wasted are far above a quarter of either one's 500, so they stay apart.
  pack.add_text_rect(Rect{150, 10, 200, 20}, "b");
  scene.frame();
  EXPECT_EQ(mirror_regions_text(regions()), "[0,10,50,20 m128][150,10,200,20 m128]");
  // The numeric code tells the causes apart: in these tests it is 3 for new text rectangles, 2
  // when their list overflowed, 4 for a marked palette entry and 5 after a sync.
  EXPECT_EQ(compose_self().full_reason_code, 3);
  EXPECT_EQ(compose_self().layout_dirty, 1);
  taken();
  pack.add_text_rect(Rect{0, 10, 400, 20}, "a");
  // This pair sits exactly on the limit. Clipped at 640, the areas are 4000 and 1400 and the union
  // is 6400, so 1000 pixels are wasted, just a quarter of the larger, and the two are joined.
  pack.add_text_rect(Rect{500, 10, 900, 20}, "b");
  scene.frame();
  EXPECT_EQ(mirror_regions_text(regions()), "[0,10,640,20 m128]") << "clipped to the mirror";

  taken();
  pack.text_overflowed = 1;
  scene.frame();
  EXPECT_EQ(compose_self().full_pending, 1);
  EXPECT_STREQ(compose_self().full_reason, "windows");
  EXPECT_EQ(compose_self().full_reason_code, 2);
  taken();
  compose_request_full("covers");
  pack.text_overflowed = 1;
  scene.frame();
  EXPECT_STREQ(compose_self().full_reason, "covers");
}

TEST_F(ComposeMirror, TheSyncBuildsFromTheCoreScreenOnce) {
  ComposeScene scene(64, 48);
  mirror_base(scene);
  pack.add_text_rect(Rect{0, 0, 8, 8}, "x");
  taken();
  // Records a miss before any mirror exists, which the sync then answers with a wanted repaint and
  // the "valid" reason, as a first frame would. No frame has run at this point: the sync alone
  // reads the screen.
  compose_tag_at_zoom(1, 1);
  compose_sync();
  EXPECT_EQ(compose_self().mirror_valid, 1);
  EXPECT_EQ(compose_self().repaint_wanted, 1);
  EXPECT_EQ(compose_self().full_pending, 1);
  EXPECT_STREQ(compose_self().full_reason, "mirror") << "the rebuild asks first";
  EXPECT_EQ(compose_self().full_reason_code, 5);
  EXPECT_EQ(compose_self().layout_dirty, 1);
  EXPECT_EQ(compose_self().regions.count, 0) << "the recorded text is discarded, not forgotten";
  EXPECT_STREQ(zoom.reason, "zoom layer mirror valid");
  EXPECT_EQ(compose_game_pixel(10, 22), 9);
  EXPECT_EQ(std::memcmp(compose_self().mirror_palette, w16_screen_palette(), 768), 0);
  taken();
  compose_sync();
  EXPECT_EQ(compose_self().full_pending, 0) << "valid already";
  // If the sync had left the rectangle in the queue, this frame would take it and list a region,
  // as frames do with newly added text.
  scene.frame();
  EXPECT_EQ(compose_self().regions.count, 0) << "the text rectangle was taken by the sync";
}

TEST_F(ComposeMirror, OutsideTheMirrorEveryQueryAnswersZero) {
  ComposeScene scene(64, 48);
  scene.put(63, 0, 77, 5);
  scene.put(0, 0, 78, 6);
  // The colour is already on the screen, but queries read the mirror, which no frame has filled
  // yet.
  EXPECT_EQ(compose_game_pixel(0, 0), 0) << "no mirror";
  scene.frame();
  EXPECT_EQ(compose_game_pixel(-1, 0), 0);
  // Each axis needs its own bounds check: x = 64 in row 0 would give index 64, which is still
  // inside the buffer but belongs to the next row.
  EXPECT_EQ(compose_game_pixel(64, 0), 0);
  EXPECT_EQ(compose_game_pixel(63, 0), 77);
  EXPECT_EQ(compose_game_pixel(0, 0), 78);
  EXPECT_EQ(compose_tag_at(64, 0), 0u);
  EXPECT_EQ(compose_tag_at(0, -1), 0u);
  EXPECT_EQ(compose_tag_at(0, 0), 6u);
  EXPECT_EQ(compose_tag_at_zoom(0, 48), 0u);
  EXPECT_EQ(compose_mirror_update_count(), compose_self().mirror_updates);
  EXPECT_EQ(compose_change_count(), compose_self().changes);
}

TEST_F(ComposeMirror, AChangeOutsideTheDamageIsNotSeen) {
  ComposeScene scene(64, 48);
  mirror_base(scene);
  scene.frame();
  taken();
  const uint32_t updates = compose_self().mirror_updates, changes = compose_self().changes;
  // The pixel lies outside the damage of 32 by 24, so the mirror keeps its old colour and no
  // counter moves. Whoever reports damage must therefore cover every changed pixel, or the mirror
  // stops being a copy of the screen.
  scene.put(60, 46, 3, 0);
  const Rect damage{0, 0, 32, 24};
  scene.frame(&damage);
  EXPECT_EQ(compose_self().mirror_updates, updates);
  EXPECT_EQ(compose_self().changes, changes);
  EXPECT_EQ(compose_self().regions.count, 0);
  EXPECT_NE(compose_game_pixel(60, 46), 3);
}

TEST_F(ComposeMirror, AWiderCaptionIsDamagedWhole) {
  ComposeScene scene(64, 48);
  mirror_base(scene);
  scene.frame();
  taken();
  scene.chrome(7, Rect{4, 2, 52, 12}, 20);  // the caption grows by 8 for its new text
  scene.glyph(2, 'Q', 46, 4, 4, 6, 9);
  scene.frame();
  EXPECT_EQ(compose_self().full_pending, 0);
  bool whole = false;
  // One region must hold the whole caption, from its old left edge at 4 to the new right edge at
  // 52. A larger region passes too; several that only cover it together do not.
  for (const ForgetRegion& e : regions())
    if (e.x0 <= 4 && e.y0 <= 2 && e.x1 >= 52 && e.y1 >= 12 && e.margin == 128) whole = true;
  EXPECT_TRUE(whole) << mirror_regions_text(regions());
}

// Frames as the game's screens change: a dialog opening over the map, a menu dropping from the
// menu bar, the status window's line rewritten. Each stays local: no full compose.
TEST_F(ComposeMirror, ScreenEventsStayLocal) {
  struct Event {
    const char* what;
    std::function<void(ComposeScene&)> draw;
    Rect area;       // what the event drew (and the damage the screen reports)
    // Compared with the union of all regions for equality, so both a region reaching too far and
    // one falling short at an edge fail.
    Rect bounds;     // what may be forgotten
    int32_t margin;  // of every region
    bool whole_line; // one region over the status line's full width
  };
  const Event events[] = {
      {"a dialog opens",
       [](ComposeScene& s) {
         s.chrome(2, Rect{100, 60, 260, 160}, 20);  // frame
         s.chrome(4, Rect{104, 64, 256, 80}, 21);   // caption
         s.glyph(2, 'M', 120, 68, 4, 8, 9, true);
         s.fill(Rect{104, 80, 256, 156}, 15);
         s.glyph(2, 'x', 120, 100, 4, 8, 9);
       },
       {100, 60, 260, 160}, {100, 60, 260, 160}, 128, false},
      {"a menu drops",
       [](ComposeScene& s) {
         s.chrome(15, Rect{30, 0, 70, 18}, 22);  // the highlighted title
         s.chrome(2, Rect{30, 18, 130, 90}, 20);
         for (int32_t k = 0; k < 4; ++k) s.glyph(2, 'a' + k, 40, 24 + 16 * k, 4, 8, 9);
       },
       // The highlight cuts the menu bar's run short: the bar is drawn anew whole.
       {30, 0, 130, 90}, {0, 0, 640, 90}, 128, false},
      {"the status line is rewritten",
       [](ComposeScene& s) {
         // The fill repeats the entry already there, so only the rows holding glyphs differ. The
         // region is therefore 304..312 high and not 300..316, while its width of 420..620 comes
         // from the text rectangle.
         s.fill(Rect{420, 300, 620, 316}, 15);
         for (int32_t k = 0; k < 6; ++k) s.glyph(2, '0' + k, 424 + 8 * k, 304, 6, 8, 9);
       },
       {420, 300, 620, 316}, {420, 304, 620, 312}, 8, true},
  };
  for (const Event& e : events) {
    SetUp();
    // Each event gets its own pack, installed before the first frame, so the status rectangle is
    // taken by that frame and nothing registered for one event reaches the next.
    PackFake own;
    own.install();
    own.add_text_rect(Rect{420, 300, 620, 316}, "Status");
    ComposeScene scene(640, 480);
    scene.picture(3, Rect{0, 0, 400, 480}, 40);  // the map
    scene.fill(Rect{400, 0, 640, 480}, 15);
    scene.chrome(14, Rect{0, 0, 640, 18}, 23);  // the menu bar
    for (int32_t k = 0; k < 3; ++k) scene.glyph(2, 'S' + k, 424 + 8 * k, 304, 6, 8, 9);
    scene.frame();
    taken();
    e.draw(scene);
    scene.frame(&e.area);
    EXPECT_EQ(compose_self().full_pending, 0) << e.what;
    // Without a region the loop below would check no margin at all, so an empty list ends the test
    // here.
    ASSERT_GT(compose_self().regions.count, 0) << e.what;
    // Starts as an empty rectangle, which the union must ignore: if it counted as the point 0,0,
    // the dialog's bounds could never start at 100,60.
    Rect covered{0, 0, 0, 0};
    for (const ForgetRegion& r : regions()) {
      EXPECT_EQ(r.margin, e.margin) << e.what;
      host_rect_union(&covered, Rect{r.x0, r.y0, r.x1, r.y1});
    }
    EXPECT_TRUE(covered.x0 == e.bounds.x0 && covered.y0 == e.bounds.y0 && covered.x1 == e.bounds.x1 &&
                covered.y1 == e.bounds.y1)
        << e.what << ": " << mirror_regions_text(regions());
    if (e.whole_line) {
      // The union and the margin would also match a line split into several regions; the text form
      // requires a single one.
      EXPECT_EQ(mirror_regions_text(regions()), "[420,304,620,312 m8]") << e.what;
    }
    EXPECT_EQ(compose_check_chrome_cells(), 0) << e.what;
    TearDown();
  }
}

}  // namespace
