// The DOS-art square painter as call traces over the recorder, per art mode (VGA, 16-colour art,
// plain 16 colours), on hand-made worlds: the coast quarters and whole-coast blocks, a river joining
// across the map's edge, irrigation at sea, roads and railroads, draw modes and the grassland shield.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "formats/dos/dosfmt_data.h"
#include "game/game_globals.h"
#include "machine/vm_blocks.h"
#include "machine/vm_memory.h"
#include "host/host_pinned.h"
#include "support/dos_edition.h"
#include "support/dos_engine_recorder.h"
#include "support/zoom_fake.h"
#include "support/zoom_fresh_state.h"
#include "zoom/dos/zoom_dos_hooks.h"
#include "zoom/dos/zoom_dos_square.h"
#include "zoom/zoom_state.h"

namespace {

// Neighbours 1 to 8 clockwise from north; 1, 3, 5, 7 the sides.
const int16_t kDx[9] = {0, 0, 1, 1, 1, 0, -1, -1, -1};
const int16_t kDy[9] = {0, -1, -1, 0, 1, 1, 1, 0, -1};

class ZoomDosPaint : public ZoomFreshState, public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& [kind, count] : std::vector<std::pair<int32_t, int32_t>>{
             {1, 176}, {2, 32}, {3, 4}, {4, 8}, {5, 8}, {7, 32}, {9, 4}, {10, 320}, {11, 8}, {12, 1}})
      for (int32_t i = 0; i < count; ++i) recorder_.sheet_picture(kind, i, kind == 2 ? 8 : 16, kind == 2 ? 8 : 16);
    source_.pinned_table = pinned_table_for(&source_.edition, nullptr);
    pinned_install(source_.pinned_table.rows.data(), static_cast<uint32_t>(source_.pinned_table.rows.size()));
    ASSERT_EQ(dos_data_open(), 0) << dos_data_error_text();
    for (int32_t t = 0; t < 12; ++t) fake_.terrain_by_colour[20 + t] = static_cast<int16_t>(t);
    fake_.install_world();
    fake_.snapshot.dir_dx = kDx;
    fake_.snapshot.dir_dy = kDy;
    std::fill(fake_.seen.begin(), fake_.seen.end(), 1);
    fill(0);
  }
  void TearDown() override {
    dos_data_close();
  }
  void fill(int32_t t) {
    for (int32_t x = 0; x < 80; ++x)
      for (int32_t y = 0; y < 50; ++y) terrain(x, y, t);
  }
  void terrain(int32_t x, int32_t y, int32_t t) { fake_.map_bytes[y * 320 + x] = static_cast<uint8_t>(20 + t); }
  // The human player's knowledge of a square's improvements (bit 0 city ... bit 6 pollution).
  void known(int32_t x, int32_t y, int32_t bits) {
    fake_.map_bytes[(y + 100) * 320 + x + 80] = static_cast<uint8_t>(bits & 15);
    fake_.map_bytes[(y + 150) * 320 + x + 80] = static_cast<uint8_t>(bits >> 4);
  }
  // The calls painting square (x, y) made, and whether it put block spans.
  std::vector<std::string> paint(int32_t x, int32_t y) {
    recorder_.calls.clear();
    recorder_.origins.clear();
    recorder_.spans.clear();
    zoom_dos_paint_square(&fake_.snapshot, x, y, &surface_, 0, 0, Rect{0, 0, 64, 64});
    return recorder_.calls;
  }
  static bool has(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }
  static bool has_kind(const std::vector<std::string>& calls, const std::string& prefix) {
    return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
  }
  void mode(int32_t sixteen, bool base) {
    recorder_.sixteen_colours = sixteen;
    recorder_.base_pictures = base;
  }

  // The top-left w x h surface pixels, a character each: '.' colour 0, else a letter per colour the
  // test names (anything else '?').
  std::vector<std::string> picture(int32_t w, int32_t h, const std::vector<std::pair<int32_t, char>>& key) const {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < h; ++y) {
      std::string row;
      for (int32_t x = 0; x < w; ++x) {
        const uint8_t c = pixels_[static_cast<size_t>(y * 64 + x)];
        char ch = c == 0 ? '.' : '?';
        for (const auto& [colour, letter] : key)
          if (colour == c) ch = letter;
        row += ch;
      }
      rows.push_back(row);
    }
    return rows;
  }
  // The port origin of the named call.
  std::pair<int32_t, int32_t> origin_of(const std::string& call) const {
    size_t i = 0;
    for (const std::string& c : recorder_.calls) {
      if (c.rfind("pic ", 0) != 0 && c.rfind("text ", 0) != 0 && c.rfind("shadow ", 0) != 0) continue;
      if (c == call) return recorder_.origins.at(i);
      ++i;
    }
    return {-99, -99};
  }

  DosEngineRecorder recorder_;
  DosEditionSource source_{dos_edition()};
  ZoomFake fake_;
  std::vector<uint8_t> pixels_ = std::vector<uint8_t>(64 * 64);
  DosSurface surface_{pixels_.data(), 64, 64, 64, {}, 1, 0, nullptr, 0, nullptr, 0, 0};
};

TEST_F(ZoomDosPaint, CoastQuartersAndWholeCoastBlocks) {
  terrain(10, 10, 10);  // an ocean square in land: m 0xFF
  EXPECT_EQ(paint(10, 10),
            (std::vector<std::string>{"pic 2.28 0,0", "pic 2.29 8,0", "pic 2.30 8,8", "pic 2.31 0,8"}));
  EXPECT_TRUE(recorder_.spans.empty()) << "no whole-coast block";
  EXPECT_EQ(zoom_dos_paint_counters().dos_drawn_squares, 1u);

  // Land only at neighbours 3, 4, 5: m 0x1C.
  fill(10);
  terrain(11, 10, 0), terrain(11, 11, 0), terrain(10, 11, 0);
  struct Case {
    int32_t sixteen;
    bool base;
    bool quarters, block;
  };
  for (const Case& c : {Case{0, false, true, true}, Case{1, true, true, false}, Case{1, false, false, true}}) {
    SCOPED_TRACE(std::to_string(c.sixteen) + (c.base ? " with base pictures" : ""));
    mode(c.sixteen, c.base);
    const std::vector<std::string> calls = paint(10, 10);
    EXPECT_EQ(has_kind(calls, "pic 2."), c.quarters);
    EXPECT_EQ(!recorder_.spans.empty(), c.block);
    if (c.quarters) {
      EXPECT_TRUE(has(calls, "pic 2." + std::to_string(0 + 4 * ((0x1C >> 6 | 0x1C << 2) & 7)) + " 0,0"));
    }
  }
  mode(0, false);
  // A river beside the sea: its mouth.
  terrain(10, 9, 11);
  EXPECT_TRUE(has(paint(10, 10), "pic 3.0 0,0"));
}

TEST_F(ZoomDosPaint, RiversRoadsIrrigationAndDrawModes) {
  // A river at column 0 joins the river at column 79 of its row.
  terrain(0, 10, 11), terrain(79, 10, 11);
  EXPECT_TRUE(has(paint(0, 10), "pic 7.8 0,0"));
  mode(1, false);
  EXPECT_TRUE(has(paint(0, 10), "pic 7.24 0,0")) << "16 colours: the second river set";
  mode(0, false);
  fake_.map_bytes[160 * 320 + 0] = 8;  // the high bit of the true improvements
  EXPECT_TRUE(has(paint(0, 10), "pic 7.24 0,0"));
  fake_.map_bytes[160 * 320 + 0] = 0;
  terrain(79, 10, 0);
  EXPECT_FALSE(has_kind(paint(0, 10), "pic 7.")) << "no join: nothing of sheet 7";

  // Irrigation at sea goes straight to pollution.
  terrain(20, 20, 10);
  known(20, 20, 0x02 | 0x40);
  std::vector<std::string> calls = paint(20, 20);
  EXPECT_FALSE(has(calls, "pic 10.4 0,0"));
  EXPECT_TRUE(has(calls, "pic 10.6 0,0"));
  mode(1, false);
  calls = paint(20, 20);
  EXPECT_TRUE(has(calls, "recolour 0,0 16x16 2>0")) << "plain 16 colours recolour instead";
  mode(0, false);

  // A railroad toward a city, a road toward a road; a lone road's dot.
  known(30, 30, 0x08 | 0x10);
  known(31, 30, 0x01 | 0x08);
  known(30, 29, 0x08);
  calls = paint(30, 30);
  EXPECT_TRUE(has(calls, "pic 5.2 0,0"));
  EXPECT_TRUE(has(calls, "pic 4.0 0,0"));
  known(40, 40, 0x08);
  calls = paint(40, 40);
  EXPECT_TRUE(has(calls, "plot 7,7 6"));

  // Draw modes: 1 no irrigation or mine; 2 no unexplored edges either.
  known(50, 20, 0x02 | 0x04);
  fake_.seen[50 * 50 + 19] = 0;
  struct Case {
    int16_t draw_mode;
    bool works, edge;
  };
  for (const Case& c : {Case{0, true, true}, Case{1, false, true}, Case{2, false, false}}) {
    SCOPED_TRACE(c.draw_mode);
    fake_.snapshot.map_draw_mode = c.draw_mode;
    calls = paint(50, 20);
    EXPECT_EQ(has(calls, "pic 10.4 0,0"), c.works);
    EXPECT_EQ(has(calls, "pic 10.5 0,0"), c.works);
    EXPECT_EQ(has(calls, "pic 9.0 0,0"), c.edge);
  }
  fake_.snapshot.map_draw_mode = 0;

  // The grassland shield at (0, 0), not at (1, 1).
  terrain(0, 0, 2), terrain(1, 1, 2);
  EXPECT_TRUE(has(paint(0, 0), "pic 12.0 4,4"));
  EXPECT_FALSE(has_kind(paint(1, 1), "pic 12."));
}

TEST_F(ZoomDosPaint, CityBoxes) {
  std::vector<uint8_t> c(28, 0);
  c[4] = 10, c[5] = 10, c[6] = 0, c[7] = 7, c[8] = 0, c[11] = 0, c[26] = 255, c[27] = 255;
  fake_.cities.assign(1, c);
  known(10, 10, 0x01);
  const int32_t main = dos_data_table_word(0, 0) & 0xFF, second = dos_data_table_word(1, 0) & 0xFF;
  std::vector<std::string> calls = paint(10, 10);
  for (const std::string& want :
       {std::string("box 1,1 13x13 15"), "box 2,1 12x12 " + std::to_string(second), "plot 2,2 " + std::to_string(main),
        "plot 13,13 " + std::to_string(main), std::string("pic 10.28 1,1"),
        "recolour 2,2 12x12 5>" + std::to_string(second), std::string("text 7 6,5 0")})
    EXPECT_TRUE(has(calls, want)) << want;
  EXPECT_FALSE(has(calls, "box 0,0 15x15 0")) << "not occupied";
  fake_.cities[0][7] = 10;
  EXPECT_TRUE(has(paint(10, 10), "text 10 3,5 0")) << "two digits from 10";
  fake_.cities[0][7] = 12;
  fake_.cities[0][26] = 3;
  fake_.cities[0][0] = 0x80;
  calls = paint(10, 10);
  EXPECT_TRUE(has(calls, "text 12 3,5 0"));
  EXPECT_TRUE(has(calls, "box 0,0 15x15 0"));
  EXPECT_TRUE(has(calls, "pic 10.29 1,1"));
  fake_.cities[0][6] = 1;
  calls = paint(10, 10);
  EXPECT_TRUE(has(calls, "pic 11.4 5,2"));
  EXPECT_FALSE(has_kind(calls, "text ")) << "in disorder";
  // A foreign city whose size was never seen, and draw mode 1: no box.
  fake_.cities[0][11] = 3;
  EXPECT_FALSE(has_kind(paint(10, 10), "box "));
  fake_.cities[0][8] = 2;
  EXPECT_TRUE(has(paint(10, 10), "box 1,1 13x13 15"));
  fake_.snapshot.map_draw_mode = 1;
  EXPECT_FALSE(has_kind(paint(10, 10), "box "));
  fake_.snapshot.map_draw_mode = 0;
}

TEST_F(ZoomDosPaint, UnitsAboardLettersSentriesAndStacks) {
  std::vector<uint8_t> types(28 * 22, 0);
  types[16 * 22 + 2] = 2;  // type 16 a sea unit
  types[20 * 22 + 2] = 1;  // type 20 an air unit
  fake_.snapshot.unit_types = types.data();
  fake_.snapshot.human_player = 0;
  terrain(10, 10, 10);
  uint8_t* settlers = fake_.add_unit(1, 5, 10, 10, 0);
  settlers[0] = 0x01;  // sentried at sea: aboard
  const auto unit = [&](int32_t nation, int32_t slot, int32_t mode) {
    recorder_.calls.clear();
    zoom_dos_paint_unit(&fake_.snapshot, nation, slot, &surface_, 0, 0, Rect{0, 0, 64, 64}, mode);
    return recorder_.calls;
  };
  EXPECT_TRUE(unit(1, 5, 1).empty()) << "aboard";
  std::vector<std::string> calls = unit(1, 5, 2);
  EXPECT_TRUE(has(calls, "pic 10.96 0,0"));
  EXPECT_TRUE(has(calls, "recolour 0,0 16x16 5>7"));
  EXPECT_TRUE(has(calls, "recolour 0,0 16x16 8>7"));
  EXPECT_EQ(zoom_dos_paint_counters().dos_drawn_units, 1u);

  // Nation 1 with bits 7 and 1: "P" in colour 9 and a frame in colour 7; type 0 with bit 6 "I".
  terrain(10, 10, 0);
  settlers[0] = 0x82;
  calls = unit(1, 5, 1);
  EXPECT_TRUE(has(calls, "shadow P 4,7 9"));
  EXPECT_TRUE(has(calls, "box -1,-1 15x15 7"));
  settlers[0] = 0x40;
  EXPECT_TRUE(has(unit(1, 5, 1), "shadow I 4,7 9"));
  // An air unit has no letter; a stack its shadow first.
  uint8_t* plane = fake_.add_unit(2, 0, 12, 12, 20);
  plane[0] = 0x40;
  plane[10] = 1;
  calls = unit(2, 0, 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"pic 10.148 1,1", "pic 10.148 0,0"}));
  // The human player's unit with a goto.
  uint8_t* mine = fake_.add_unit(0, 3, 14, 14, 1);
  mine[6] = 20;
  EXPECT_TRUE(has(unit(0, 3, 1), "shadow G 4,7 15"));
  EXPECT_TRUE(unit(8, 0, 1).empty());
  mine[3] = 28;
  EXPECT_TRUE(unit(0, 3, 1).empty()) << "type 28 and above";
}

TEST_F(ZoomDosPaint, SpritesAndTheRingsSquares) {
  zoom_dos_sprite(319, &surface_, 4, 6, Rect{0, 0, 64, 64});
  zoom_dos_sprite(320, &surface_, 4, 6, Rect{0, 0, 64, 64});
  EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"pic 10.319 2,3"}));
  EXPECT_EQ(zoom_dos_paint_counters().dos_sprites, 1u) << "sprite 320: nothing, uncounted";

  std::vector<uint8_t> types(28 * 22, 0);
  fake_.snapshot.unit_types = types.data();
  fake_.add_unit(0, 0, 12, 12, 1);
  fake_.map_bytes[12 * 320 + 160 + 12] = 0x08;  // the units layer shows nation 0 there
  zoom_dos_paint_counters() = PaintCounters{};
  zoom_dos_paint_counters().dos_drawn_squares = 4;
  recorder_.port_scales.clear();
  zoom_ring_square(&fake_.snapshot, 12, 12, &surface_, 0, 0, Rect{0, 0, 64, 64});
  EXPECT_EQ(zoom_dos_paint_counters().dos_drawn_squares, 4u) << "left as it was";
  EXPECT_EQ(zoom_dos_paint_counters().dos_drawn_units, 0u);
  EXPECT_EQ(zoom_dos_paint_counters().ring_squares, 1u);
  EXPECT_EQ(zoom_dos_paint_counters().ring_units, 1u);
  EXPECT_EQ(recorder_.port_scales, (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(dos_paint_scale(), 2);
}

TEST_F(ZoomDosPaint, NothingVisibleIsNotCounted) {
  zoom_dos_paint_square(&fake_.snapshot, 5, 5, &surface_, 64, 0, Rect{64, 0, 96, 32});  // clipped off the surface
  zoom_dos_paint_square(&fake_.snapshot, 5, 5, nullptr, 0, 0, Rect{0, 0, 64, 64});
  EXPECT_EQ(zoom_dos_paint_counters().dos_drawn_squares, 0u);
  EXPECT_TRUE(recorder_.calls.empty());
}

}  // namespace

namespace {

TEST_F(ZoomDosPaint, FineCityBoxOnTheDoubledGrid) {
  mode(1, true);
  std::vector<uint8_t> c(28, 0);
  c[4] = 0, c[5] = 0, c[7] = 7, c[11] = 2, c[26] = 3, c[27] = 255;  // the human player's, a unit stored
  fake_.cities.assign(1, c);
  fake_.snapshot.human_player = 2;
  known(0, 0, 0x01);
  std::fill(pixels_.begin(), pixels_.end(), 0);
  recorder_.dirtied.clear();
  const std::vector<std::string> calls = paint(0, 0);
  // Fills and frames go straight into the surface: the owner's colour 42 inside the colour-16 ring,
  // two rings of 29 around it and the occupied frame of 16 at the edge, each one pixel wide. Both
  // ends of a frame are drawn, so the occupied frame's right and bottom cover the outer 29 ring's.
  const std::vector<std::string> want = {
      "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX.",
      "X.............................X.",
      "X.AAAAAAAAAAAAAAAAAAAAAAAAAAAAX.",
      "X.AAAAAAAAAAAAAAAAAAAAAAAAAAAAX.",
      "X.AAXXXXXXXXXXXXXXXXXXXXXXXXXAX.",
  };
  const std::vector<std::string> got = picture(32, 32, {{16, 'X'}, {29, 'A'}, {42, 'n'}});
  for (size_t row = 0; row < want.size(); ++row) EXPECT_EQ(got[row], want[row]) << "row " << row;
  EXPECT_EQ(got[5], "X.AAXnnnnnnnnnnnnnnnnnnnnnnnXAX.");
  for (int32_t row = 5; row < 28; ++row) EXPECT_EQ(got[static_cast<size_t>(row)], got[5]) << "row " << row;
  EXPECT_EQ(got[28], got[4]);
  EXPECT_EQ(got[29], got[3]);
  EXPECT_EQ(got[30], got[0]);
  EXPECT_EQ(got[31], std::string(32, '.'));
  // The city picture at the square's corner, the size raised over colour 31 one pixel to the right.
  EXPECT_TRUE(has(calls, "pic 10.28 0,0"));
  EXPECT_TRUE(has(calls, "text 7 6,5 31"));
  EXPECT_EQ(origin_of("text 7 6,5 31"), std::make_pair(1, 0));
  EXPECT_EQ(origin_of("text 7 6,5 16"), std::make_pair(0, 0));
  EXPECT_FALSE(has_kind(calls, "box ")) << "no frame boxes of the plain style";
  ASSERT_FALSE(recorder_.dirtied.empty());
  const Rect d = recorder_.dirtied.front();
  EXPECT_EQ(d.x0, 0);
  EXPECT_EQ(d.y0, 0);
  EXPECT_EQ(d.x1, 32) << "the city picture's 16 DOS pixels";
  EXPECT_EQ(d.y1, 32);

  // Disorder instead of the size, walls over it; not occupied: no outer frame.
  fake_.cities[0][6] = 1, fake_.cities[0][26] = 255, fake_.cities[0][0] = 0x80;
  std::fill(pixels_.begin(), pixels_.end(), 0);
  const std::vector<std::string> later = paint(0, 0);
  EXPECT_TRUE(has(later, "pic 11.4 5,2"));
  EXPECT_TRUE(has(later, "pic 10.29 1,1"));
  EXPECT_FALSE(has_kind(later, "text "));
  EXPECT_EQ(picture(32, 1, {{16, 'X'}})[0], std::string(32, '.'));
}

TEST_F(ZoomDosPaint, FineFillsClipAndHalvePixelsAtScaleOne) {
  struct Case {
    int32_t scale, px, x, y, w, h;
    Rect clip;
    Rect drawn;  // the surface pixels written; empty: none
  };
  for (const Case& c : {
           Case{2, 0, 4, 4, 24, 24, Rect{0, 0, 64, 64}, Rect{4, 4, 28, 28}},
           Case{2, 10, 0, 0, 4, 2, Rect{0, 0, 64, 64}, Rect{10, 0, 14, 2}},
           Case{2, 0, -3, 0, 6, 1, Rect{0, 0, 64, 64}, Rect{0, 0, 3, 1}},         // left of the port
           Case{2, 0, 0, 0, 40, 1, Rect{0, 0, 20, 64}, Rect{0, 0, 20, 1}},        // the clip's right
           Case{2, 48, 0, 0, 40, 1, Rect{0, 0, 64, 64}, Rect{48, 0, 64, 1}},      // the surface's right
           Case{1, 0, 4, 4, 24, 24, Rect{0, 0, 64, 64}, Rect{2, 2, 14, 14}},
           Case{1, 0, 3, 0, 1, 1, Rect{0, 0, 64, 64}, Rect{1, 0, 2, 1}},          // half a pixel: the whole
           Case{1, 0, 4, 0, 1, 1, Rect{0, 0, 64, 64}, Rect{2, 0, 3, 1}},
           Case{2, 0, 0, 0, 0, 5, Rect{0, 0, 64, 64}, Rect{0, 0, 0, 0}},
       }) {
    SCOPED_TRACE(std::to_string(c.scale) + " at " + std::to_string(c.x) + "," + std::to_string(c.y));
    dos_paint_scale() = c.scale;
    std::fill(pixels_.begin(), pixels_.end(), 0);
    DosSquarePort p{};
    ASSERT_EQ(zoom_dos_square_port(&p, &surface_, c.clip, c.px, 0), 1);
    zoom_dos_fine_fill(&p, c.x, c.y, c.w, c.h, 9);
    for (int32_t y = 0; y < 64; ++y)
      for (int32_t x = 0; x < 64; ++x) {
        const bool inside = x >= c.drawn.x0 && x < c.drawn.x1 && y >= c.drawn.y0 && y < c.drawn.y1;
        ASSERT_EQ(pixels_[static_cast<size_t>(y * 64 + x)], inside ? 9 : 0) << x << "," << y;
      }
    EXPECT_EQ(p.pending[0], c.drawn.x1 > c.drawn.x0 ? c.drawn.x0 : 0);
    EXPECT_EQ(p.pending[2], c.drawn.x1 > c.drawn.x0 ? c.drawn.x1 : 0);
  }
  dos_paint_scale() = 2;
}

TEST_F(ZoomDosPaint, FineUnitMarks) {
  mode(1, true);
  std::vector<uint8_t> types(28 * 22, 0);
  types[20 * 22 + 2] = 1;  // type 20 an air unit
  fake_.snapshot.unit_types = types.data();
  fake_.snapshot.human_player = 0;
  uint8_t* u = fake_.add_unit(1, 5, 10, 10, 3);
  const auto unit = [&](int32_t nation, int32_t slot) {
    recorder_.calls.clear();
    recorder_.origins.clear();
    recorder_.dirtied.clear();
    std::fill(pixels_.begin(), pixels_.end(), 0);
    zoom_dos_paint_unit(&fake_.snapshot, nation, slot, &surface_, 0, 0, Rect{0, 0, 64, 64}, 1);
    return recorder_.calls;
  };
  // Sentried: "S" raised over colour 17, nation 1's colour 25, no greys; the frame in 18.
  u[0] = 0x01;
  std::vector<std::string> calls = unit(1, 5);
  EXPECT_EQ(calls, (std::vector<std::string>{"pic 10.99 0,0", "text S 5,5 17", "text S 5,5 25"}));
  EXPECT_EQ(origin_of("text S 5,5 17"), std::make_pair(1, 0));
  EXPECT_EQ(origin_of("text S 5,5 25"), std::make_pair(0, 0));
  const std::vector<std::string> got = picture(32, 32, {{18, 'f'}});
  EXPECT_EQ(got[0], std::string(31, 'f') + ".");
  EXPECT_EQ(got[15], "f.............................f.");
  EXPECT_EQ(got[30], got[0]);
  EXPECT_EQ(got[31], std::string(32, '.'));
  ASSERT_FALSE(recorder_.dirtied.empty());

  // Other nations in 29; fortified: the fortification two up and left through a port one pixel
  // further right and down; a work letter by the status rules; the human player's goto "G".
  uint8_t* mine = fake_.add_unit(0, 2, 11, 11, 3);
  mine[0] = 0x08 | 0x82;
  mine[6] = 30;
  calls = unit(0, 2);
  EXPECT_EQ(calls, (std::vector<std::string>{"pic 10.67 0,0", "pic 10.29 -2,-2", "text G 5,5 17", "text G 5,5 29",
                                             "text P 5,5 17", "text P 5,5 29"}));
  EXPECT_EQ(origin_of("pic 10.29 -2,-2"), std::make_pair(1, 1));
  mine[0] = 0x04;
  mine[6] = 255;
  EXPECT_EQ(unit(0, 2), (std::vector<std::string>{"pic 10.67 0,0", "text F 5,5 17", "text F 5,5 29"}));
  EXPECT_EQ(picture(32, 1, {{18, 'f'}})[0], std::string(32, '.')) << "no order: no frame";
  // An air unit on patrol: no letter, no frame.
  uint8_t* plane = fake_.add_unit(2, 0, 12, 12, 20);
  plane[0] = 0x02;
  EXPECT_EQ(unit(2, 0), (std::vector<std::string>{"pic 10.148 0,0"}));
  // A stack's shadow one surface pixel right and down, then the unit itself.
  plane[10] = 1;
  calls = unit(2, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"pic 10.148 0,0", "pic 10.148 0,0"}));
  EXPECT_EQ(recorder_.origins.front(), std::make_pair(1, 1));
  EXPECT_EQ(recorder_.origins.back(), std::make_pair(0, 0));
  ASSERT_FALSE(recorder_.dirtied.empty());
  EXPECT_EQ(recorder_.dirtied.back().x1, 33) << "the shadow's pixels handed on with the unit's";
}

}  // namespace

namespace {

TEST_F(ZoomDosPaint, LabelPlacementShortensToTheRoomLeft) {
  // Characters 4 wide: the room right of x is floor((right - x + 14) / 2) DOS pixels.
  struct Case {
    bool fine;
    int32_t x, y;
    Rect rect;
    int32_t result, lx, ly;
    std::string text, fit;
  };
  for (const Case& c : {
           Case{false, 100, 10, Rect{0, 0, 200, 100}, 1, 84, 42, "Alphaville", "fit 57 scale 2 font 1 no surface"},
           Case{false, 10, 10, Rect{0, 0, 200, 100}, 1, 0, 42, "Alphaville", "fit 102 scale 2 font 1 no surface"},
           Case{false, 180, 10, Rect{0, 0, 200, 100}, 1, 164, 42, "Alph", "fit 17 scale 2 font 1 no surface"},
           Case{false, 100, 67, Rect{0, 0, 200, 100}, 1, 84, 99, "Alphaville", "fit 57 scale 2 font 1 no surface"},
           Case{false, 100, 68, Rect{0, 0, 200, 100}, 0, -1, -1, "", ""},  // the last row: refused
           Case{true, 100, 73, Rect{0, 0, 200, 100}, 1, 92, 103, "Alphaville", "fit 57 scale 2 font 1 no surface"},
           Case{true, 100, 74, Rect{0, 0, 200, 100}, 0, -1, -1, "", ""},
           Case{false, 220, 10, Rect{0, 0, 200, 100}, 0, 204, 42, "", "fit -3 scale 2 font 1 no surface"},
       }) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + (c.fine ? " fine" : ""));
    mode(c.fine ? 1 : 0, c.fine);
    recorder_.fits.clear();
    char text[64] = "junk";
    int32_t lx = -1, ly = -1;
    EXPECT_EQ(zoom_dos_label_fit("Alphaville", c.x, c.y, c.rect, text, sizeof text, &lx, &ly), c.result);
    EXPECT_EQ(lx, c.lx);
    EXPECT_EQ(ly, c.ly);
    EXPECT_EQ(std::string(text), c.text);
    EXPECT_EQ(recorder_.fits, c.fit.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.fit});
  }
  // Letters above 127 come out as the DOS font's ASCII; a short buffer keeps what fits.
  mode(0, false);
  char text[5];
  int32_t lx = 0, ly = 0;
  EXPECT_EQ(zoom_dos_label_fit("Z\xFCrich", 100, 10, Rect{0, 0, 200, 100}, text, sizeof text, &lx, &ly), 1);
  EXPECT_EQ(std::string(text), "Zuri");
}

TEST_F(ZoomDosPaint, CityLabelsAndTheirRectangles) {
  recorder_.calls.clear();
  zoom_dos_city_label("Ur", 100, 10, &surface_, Rect{0, 0, 200, 100}, Rect{64, 0, 96, 64});
  EXPECT_TRUE(recorder_.calls.empty()) << "the port clip shows nothing of the surface";
  zoom_dos_city_label("Ur", 20, 0, &surface_, Rect{0, 0, 200, 100}, Rect{0, 0, 64, 64});
  EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"shadow Ur 2,16 11"})) << "(4, 32) in DOS pixels";
  EXPECT_EQ(zoom_dos_paint_counters().dos_labels, 1u);
  zoom_dos_city_label("Ur", 20, 40, &surface_, Rect{0, 0, 200, 64}, Rect{0, 0, 64, 64});
  EXPECT_EQ(zoom_dos_paint_counters().dos_labels, 1u) << "refused under the last row";

  mode(1, true);
  recorder_.calls.clear();
  recorder_.origins.clear();
  zoom_dos_city_label("Ur", 20, 0, &surface_, Rect{0, 0, 200, 100}, Rect{0, 0, 64, 64});
  EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"text Ur 6,15 29", "text Ur 6,15 21"}));
  EXPECT_EQ(recorder_.origins, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {0, 0}}));

  // Rectangles: twice the text's width (and one more in the fine style), twice the font's height
  // and two more.
  Rect r{};
  EXPECT_EQ(zoom_dos_label_rect("Ur", 20, 0, Rect{0, 0, 200, 100}, &r), 1);
  EXPECT_EQ(r.x0, 12);
  EXPECT_EQ(r.y0, 30);
  EXPECT_EQ(r.x1, 12 + 17);
  EXPECT_EQ(r.y1, 30 + 16);
  mode(0, false);
  EXPECT_EQ(zoom_dos_label_rect("Ur", 20, 0, Rect{0, 0, 200, 100}, &r), 1);
  EXPECT_EQ(r.x0, 4);
  EXPECT_EQ(r.y0, 32);
  EXPECT_EQ(r.x1, 4 + 16);
  EXPECT_EQ(r.y1, 32 + 16);
  EXPECT_EQ(zoom_dos_label_rect("Ur", 0, 0, Rect{32760, 0, 40000, 100}, &r), 1);
  EXPECT_EQ(r.x1, 32767) << "kept within 16 bits";
  recorder_.font_rows = 0;
  EXPECT_EQ(zoom_dos_label_rect("Ur", 20, 0, Rect{0, 0, 200, 100}, &r), 0) << "no font";
  recorder_.font_rows = 7;
  EXPECT_EQ(zoom_dos_label_rect("", 20, 0, Rect{0, 0, 200, 100}, &r), 0);
}

TEST_F(ZoomDosPaint, LabelsMeetRectanglesWithoutMeasuring) {
  // Plain art, font 7 rows: a label at (100, 10) in (0, 0, 200, 100) spans (84, 42) to (84 + 114, 58).
  struct Case {
    bool fine;
    int32_t x, y;
    Rect s, r;
    int32_t meets;
  };
  for (const Case& c : {
           Case{false, 100, 10, Rect{0, 0, 200, 100}, Rect{84, 42, 85, 43}, 1},
           Case{false, 100, 10, Rect{0, 0, 200, 100}, Rect{83, 42, 84, 58}, 0},    // left of it
           Case{false, 100, 10, Rect{0, 0, 200, 100}, Rect{197, 57, 300, 300}, 1},
           Case{false, 100, 10, Rect{0, 0, 200, 100}, Rect{198, 40, 300, 300}, 0},  // right of it
           Case{false, 100, 10, Rect{0, 0, 200, 100}, Rect{0, 58, 300, 300}, 0},    // below it
           Case{false, 100, 10, Rect{0, 0, 200, 100}, Rect{0, 0, 300, 42}, 0},      // above it
           Case{false, 100, 67, Rect{0, 0, 200, 100}, Rect{0, 0, 300, 300}, 1},
           Case{false, 100, 68, Rect{0, 0, 200, 100}, Rect{0, 0, 300, 300}, 0},     // no room under it
           Case{true, 100, 73, Rect{0, 0, 200, 100}, Rect{0, 0, 300, 300}, 1},
           Case{true, 100, 74, Rect{0, 0, 200, 100}, Rect{0, 0, 300, 300}, 0},
           Case{true, 100, 10, Rect{0, 0, 200, 100}, Rect{91, 40, 92, 41}, 0},
           Case{true, 100, 10, Rect{0, 0, 200, 100}, Rect{92, 40, 93, 41}, 1},
           Case{true, 100, 10, Rect{0, 0, 200, 100}, Rect{206, 40, 300, 41}, 1},    // one pixel wider
           Case{true, 100, 10, Rect{0, 0, 200, 100}, Rect{207, 40, 300, 41}, 0},
           Case{true, 100, 10, Rect{0, 0, 200, 100}, Rect{0, 55, 300, 300}, 1},
           Case{true, 100, 10, Rect{0, 0, 200, 100}, Rect{0, 56, 300, 300}, 0},
           Case{false, 100, 40000, Rect{0, 0, 200, 50000}, Rect{0, 0, 1, 1}, 1},    // out of 16 bits
       }) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " against " + std::to_string(c.r.x0) + "," +
                 std::to_string(c.r.y0) + (c.fine ? " fine" : ""));
    mode(c.fine ? 1 : 0, c.fine);
    EXPECT_EQ(zoom_dos_label_meets(c.x, c.y, c.s, c.r), c.meets);
  }
}

TEST_F(ZoomDosPaint, RingLabels) {
  Rect r{1, 1, 1, 1};
  recorder_.port_scales.clear();
  EXPECT_EQ(zoom_ring_label("Ur", 20, 4, &surface_, Rect{0, 0, 64, 64}, &r), 1);
  EXPECT_EQ(r.x0, 12);
  EXPECT_EQ(r.y0, 20);
  EXPECT_EQ(r.x1, 20);
  EXPECT_EQ(r.y1, 28);
  EXPECT_EQ(recorder_.calls, (std::vector<std::string>{"shadow Ur 12,20 11"})) << "one DOS pixel a surface pixel";
  EXPECT_EQ(recorder_.port_scales, (std::vector<int32_t>{1}));
  EXPECT_EQ(dos_paint_scale(), 2);
  EXPECT_EQ(zoom_dos_paint_counters().ring_labels, 1u);
  EXPECT_EQ(zoom_dos_paint_counters().dos_labels, 0u);
  // Without a surface: the rectangle alone; off the surface: nothing counted.
  EXPECT_EQ(zoom_ring_label("Ur", 20, 4, nullptr, Rect{0, 0, 64, 64}, &r), 1);
  EXPECT_EQ(zoom_ring_label("Ur", 100, 4, &surface_, Rect{64, 0, 128, 64}, &r), 1);
  EXPECT_EQ(zoom_dos_paint_counters().ring_labels, 1u);
  EXPECT_EQ(r.x0, 92);
  EXPECT_EQ(zoom_ring_label("", 20, 4, &surface_, Rect{0, 0, 64, 64}, &r), 0);
  EXPECT_EQ(r.x1, 0) << "cleared";
}

// The mirror checks' DOS-look label slots: the replica holds the map picture one square in from
// every side, and a label there is placed and shortened as on the DOS picture itself, whose size
// the engine's picture of the map's offscreen bitmap gives; without that picture nothing is placed.
TEST_F(ZoomDosPaint, TheMirrorsLabelSlotsFitToThePictureInsideTheReplica) {
  vm_reset();
  ASSERT_EQ(vm_define_selector(gg::g_mapOffscreenPort.segment, kDescData, nullptr, 0, 0x10000), 0);
  constexpr uint16_t kBitmap = 0x2A6;
  vm_write16(gg::g_mapOffscreenPort.base() + 26, kBitmap);
  constexpr uint32_t kPicture = uint32_t(1 | 0x80) << 24 | kBitmap;  // kind 1, variant 0
  recorder_.picture(kPicture, 200, 100);
  std::vector<uint8_t> replica(264 * 164);
  const ZoomPort target{replica.data(), 264, 264, 164};
  const Rect whole{0, 0, 264, 164};
  struct Case {
    const char* name;
    int32_t x, y;  // the label point on the picture
  };
  for (const Case& c : {Case{"Ur", 20, 0}, {"Alphaville", 180, 10}, {"Alphaville", 100, 67}, {"Ur", 100, 68},
                        {"Ur", 250, 10}}) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
    Rect on_picture{}, in_replica{9, 9, 9, 9};
    const int32_t placed = zoom_dos_label_rect(c.name, c.x, c.y, Rect{0, 0, 200, 100}, &on_picture);
    ASSERT_EQ(zoom_dos_city_label_rect_checked(3, c.name, c.x + 32, c.y + 32, &in_replica), placed);
    if (placed == 0) {
      EXPECT_EQ(in_replica.x1, 0) << "an empty rectangle";
    } else {
      EXPECT_EQ(in_replica.x0, on_picture.x0 + 32);
      EXPECT_EQ(in_replica.y0, on_picture.y0 + 32);
      EXPECT_EQ(in_replica.x1, on_picture.x1 + 32);
      EXPECT_EQ(in_replica.y1, on_picture.y1 + 32);
    }
    // The text drawn and where, in surface pixels (two a DOS pixel from the port's origin).
    const auto drawn = [this](int32_t shift) {
      std::vector<std::string> out;
      for (size_t i = 0; i < recorder_.calls.size(); ++i) {
        char text[32] = {};
        int32_t x = 0, y = 0, colour = 0;
        if (std::sscanf(recorder_.calls[i].c_str(), "shadow %31s %d,%d %d", text, &x, &y, &colour) != 4) continue;
        out.push_back(std::string(text) + " " + std::to_string(recorder_.origins[i].first + 2 * x - shift) + "," +
                      std::to_string(recorder_.origins[i].second + 2 * y - shift));
      }
      recorder_.calls.clear();
      recorder_.origins.clear();
      return out;
    };
    recorder_.calls.clear();
    recorder_.origins.clear();
    std::vector<uint8_t> picture(200 * 100);
    DosSurface on{picture.data(), 200, 100, 200, {}, 1, 0, nullptr, 0, nullptr, 0, 0};
    zoom_dos_city_label(c.name, c.x, c.y, &on, Rect{0, 0, 200, 100}, Rect{0, 0, 200, 100});
    const std::vector<std::string> expected = drawn(0);
    EXPECT_EQ(expected.empty(), placed == 0);
    zoom_dos_paint_city_label_checked(3, c.name, c.x + 32, c.y + 32, &target, &whole);
    EXPECT_EQ(drawn(32), expected) << "the same text, shortened alike, in the same place";
  }
  // "Ur" at (20, 0) on the picture sits at (36, 64) in the replica, 16 x 16.
  Rect r{};
  ASSERT_EQ(zoom_dos_city_label_rect_checked(0, "Ur", 52, 32, &r), 1);
  EXPECT_EQ(r.x0, 36);
  EXPECT_EQ(r.y0, 64);
  EXPECT_EQ(r.x1, 52);
  EXPECT_EQ(r.y1, 80);
  // The clip the replay gives bounds the drawing, not the fit: a clip off the replica draws nothing.
  recorder_.calls.clear();
  const Rect beyond{264, 0, 300, 164};
  zoom_dos_paint_city_label_checked(0, "Ur", 52, 32, &target, &beyond);
  EXPECT_TRUE(recorder_.calls.empty());

  recorder_.forget(kPicture);
  EXPECT_EQ(zoom_dos_city_label_rect_checked(0, "Ur", 52, 32, &r), 0) << "no DOS picture, no fit";
  recorder_.calls.clear();
  zoom_dos_paint_city_label_checked(0, "Ur", 52, 32, &target, &whole);
  EXPECT_TRUE(recorder_.calls.empty());
  EXPECT_EQ(zoom_dos_city_label_rect_checked(0, nullptr, 52, 32, &r), 0);
  vm_reset();
}

}  // namespace
