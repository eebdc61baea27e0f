// The square's DOS port: its origin, clip and square origin at both scales, the odd positions at
// scale 2, nothing visible, and the pending dirty rectangle handed on once.
#include <gtest/gtest.h>

#include <vector>

#include "formats/dos/dosfmt_data.h"
#include "host/host_pinned.h"
#include "support/dos_edition.h"
#include "support/dos_engine_recorder.h"
#include "support/zoom_fresh_state.h"
#include "zoom/dos/zoom_dos_hooks.h"
#include "zoom/dos/zoom_dos_square.h"
#include "zoom/zoom_state.h"

namespace {

// A 64 x 48 surface the ports draw on.
struct PortSurface {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(64 * 48);
  // The surface points into pixels, so pixels has to be declared first: members are initialised in
  // declaration order. A copied PortSurface would still point at the first one's buffer.
  DosSurface surface{pixels.data(), 64, 48, 64, {}, 1, 0, nullptr, 0, nullptr, 0, 0};
};

// The synthetic DOS edition opened as the DOS data set.
void open_dos_data(DosEditionSource& source) {
  // The table is kept in source, not in a local, so the row pointer handed to pinned_install stays
  // valid after this function returns.
  source.pinned_table = pinned_table_for(&source.edition, nullptr);
  pinned_install(source.pinned_table.rows.data(), static_cast<uint32_t>(source.pinned_table.rows.size()));
  // A failed ASSERT leaves only this helper, not the test that called it, which is why callers
  // check dos_data_status() again.
  ASSERT_EQ(dos_data_open(), 0) << dos_data_error_text();
}

using ZoomDosPort = ZoomStateTest;

TEST_F(ZoomDosPort, OriginsClipsAndOddPositions) {
  DosEngineRecorder recorder;
  PortSurface target;
  DosSurface& surface = target.surface;
  struct Case {
    int32_t scale;
    Rect clip;
    int32_t x, y;
    // Expected values: right and bottom are the last DOS column and row inside the port, not one
    // past them, and sx, sy are DOS pixels counted from the origin.
    int32_t result, ox, oy, right, bottom, sx, sy, odd;
  };
  // At scale 2 an odd position moves the origin by one surface pixel: x 11 gives origin 1 and
  // square (11 - 1) / 2 = 5. The right edge stays 31, since that column starts at 1 + 62 = 63, the
  // last surface column. At scale 1 the origin is the clip's corner: x 10 - 8 = 2, right 40 - 8 -
  // 1 = 31. The last two clips leave nothing of the surface, so no port results.
  for (const Case& c : {Case{2, {0, 0, 64, 48}, 10, 20, 1, 0, 0, 31, 23, 5, 10, 0},
                        Case{2, {0, 0, 64, 48}, 11, 20, 1, 1, 0, 31, 23, 5, 10, 1},
                        Case{2, {0, 0, 64, 48}, 11, 21, 1, 1, 1, 31, 23, 5, 10, 1},
                        Case{2, {-8, -8, 100, 100}, -6, 2, 1, 0, 0, 31, 23, -3, 1, 0},
                        Case{1, {8, 4, 40, 30}, 10, 6, 1, 8, 4, 31, 25, 2, 2, 0},
                        Case{1, {8, 4, 40, 30}, 11, 7, 1, 8, 4, 31, 25, 3, 3, 0},
                        Case{2, {64, 0, 80, 48}, 70, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                        Case{2, {10, 10, 10, 20}, 10, 10, 0, 0, 0, 0, 0, 0, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.scale) + " at " + std::to_string(c.x) + ", " + std::to_string(c.y));
    zoom_dos_paint_counters() = PaintCounters{};
    dos_paint_scale() = c.scale;
    DosSquarePort p{};
    ASSERT_EQ(zoom_dos_square_port(&p, &surface, c.clip, c.x, c.y), c.result);
    // Odd in both directions still counts once, and a refused square counts nothing.
    EXPECT_EQ(zoom_dos_paint_counters().dos_odd, static_cast<uint32_t>(c.odd));
    if (c.result == 0) continue;
    EXPECT_EQ(recorder.port_scales.back(), c.scale);
    EXPECT_EQ(p.port()->surface, &surface);
    EXPECT_EQ(p.port()->origin_x, c.ox);
    EXPECT_EQ(p.port()->origin_y, c.oy);
    EXPECT_EQ(p.port()->clip_right, c.right);
    EXPECT_EQ(p.port()->clip_bottom, c.bottom);
    EXPECT_EQ(p.port()->font, 1);
    EXPECT_EQ(p.square_x, c.sx);
    EXPECT_EQ(p.square_y, c.sy);
  }
  dos_paint_scale() = 2;
  zoom_dos_paint_counters() = PaintCounters{};
  DosSquarePort p{};
  EXPECT_EQ(zoom_dos_square_port(&p, nullptr, Rect{0, 0, 64, 48}, 0, 0), 0) << "no surface";

  // The pending rectangle goes out once; an empty one not at all.
  ASSERT_EQ(zoom_dos_square_port(&p, &surface, Rect{0, 0, 64, 48}, 0, 0), 1);
  zoom_dos_port_flush(&p);
  EXPECT_TRUE(recorder.dirtied.empty());
  // The order is x0, y0, x1, y1, in surface pixels: the values come out unscaled although the port
  // is at scale 2.
  p.pending[0] = 2, p.pending[1] = 4, p.pending[2] = 10, p.pending[3] = 12;
  zoom_dos_port_flush(&p);
  // The first flush empties the pending rectangle, so this one adds no second entry.
  zoom_dos_port_flush(&p);
  ASSERT_EQ(recorder.dirtied.size(), 1u);
  EXPECT_EQ(recorder.dirtied[0].x1, 10);
  EXPECT_EQ(recorder.dirtied[0].y0, 4);
}

TEST_F(ZoomDosPort, SheetPicturesPlotsAndRecolouringStayInThePort) {
  DosEngineRecorder recorder;
  recorder.sheet_picture(10, 4, 16, 16);
  PortSurface target;
  DosSurface& surface = target.surface;
  dos_paint_scale() = 2;
  zoom_dos_paint_counters() = PaintCounters{};
  DosSquarePort p{};
  ASSERT_EQ(zoom_dos_square_port(&p, &surface, Rect{0, 0, 64, 48}, 10, 20), 1);
  // Without usable DOS data no picture is looked up.
  ASSERT_NE(dos_data_status(), 0);
  zoom_draw_sheet_picture(&p, 10, 4, 0, 0);
  EXPECT_EQ(zoom_dos_paint_counters().dos_no_art, 1u);
  EXPECT_TRUE(recorder.calls.empty());

  DosEditionSource source(dos_edition());
  open_dos_data(source);
  ASSERT_EQ(dos_data_status(), 0);
  // The offset is in DOS pixels from the square, which lies at (5, 10), so the picture lands at
  // (6, 12).
  zoom_draw_sheet_picture(&p, 10, 4, 1, 2);
  zoom_draw_sheet_picture(&p, 10, 99, 0, 0);
  EXPECT_EQ(zoom_dos_paint_counters().dos_no_art, 2u) << "a sheet without the picture";
  ASSERT_EQ(recorder.calls, (std::vector<std::string>{"pic 10.4 6,12"}));
  zoom_dos_port_flush(&p);
  ASSERT_EQ(recorder.dirtied.size(), 1u);
  // Twice the DOS column 6. Downwards the picture would span rows 12 to 27, but the port ends
  // after row 23, so y1 is 24 * 2 = 48.
  EXPECT_EQ(recorder.dirtied[0].x0, 12);
  EXPECT_EQ(recorder.dirtied[0].y1, 48) << "clipped to the port's last row, 23";

  // The road dot: 2 x 2 plots at (7, 7), handed on at once.
  recorder.calls.clear();
  recorder.dirtied.clear();
  // Square (5, 10) plus (7, 7) is DOS (12, 17). The dirty rectangle is that block doubled, 24 to
  // 28 by 34 to 38, and arrives without a call to zoom_dos_port_flush.
  zoom_dos_plot_rect(&p, 7, 7, 2, 2, 6);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"plot 12,17 6", "plot 13,17 6", "plot 12,18 6", "plot 13,18 6"}));
  ASSERT_EQ(recorder.dirtied.size(), 1u);
  EXPECT_EQ(recorder.dirtied[0].x0, 24);
  EXPECT_EQ(recorder.dirtied[0].y0, 34);
  EXPECT_EQ(recorder.dirtied[0].x1, 28);
  EXPECT_EQ(recorder.dirtied[0].y1, 38);

  // At the port's right edge only what lies inside is plotted and recoloured.
  ASSERT_EQ(zoom_dos_square_port(&p, &surface, Rect{0, 0, 64, 48}, 56, 0), 1);
  recorder.calls.clear();
  // The square now starts at DOS column 28, so four columns from offset 2 would be 30 to 33, of
  // which 30 and 31 are inside.
  zoom_dos_plot_rect(&p, 2, 0, 4, 1, 0);
  zoom_port_recolour_clipped(&p, 0, 0, 16, 16, 2, 0);
  // Offset 8 is column 36, wholly past the edge, so this call must record nothing; the one before
  // it is cut to 32 - 28 = 4 columns.
  zoom_port_recolour_clipped(&p, 8, 0, 4, 4, 2, 0);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"plot 30,0 0", "plot 31,0 0", "recolour 28,0 4x16 2>0"}));
  dos_data_close();
  zoom_dos_paint_counters() = PaintCounters{};
}

TEST_F(ZoomDosPort, BlocksOfTheDosPictures) {
  DosEngineRecorder recorder;
  PortSurface target;
  DosSurface& surface = target.surface;
  dos_paint_scale() = 2;
  zoom_dos_paint_counters() = PaintCounters{};
  DosEdition edition = dos_edition();
  // The full picture goes first because the short one replaces it in the shared edition for good.
  // The counters are not reset between the passes, so the 0 checked in the first makes the 1 in
  // the second its own.
  for (const bool short_picture : {false, true}) {
    SCOPED_TRACE(short_picture ? "320 x 199" : "320 x 200");
    if (short_picture) {
      const DosFileEntry entry = dos_file_entry(dos_data_file_index("SP299.PIC"));
      PicSpec spec;
      spec.width = 320;
      spec.height = 199;
      spec.pixels.assign(320 * 199, 3);
      // This must happen before source is built from the edition and the data opened.
      edition.files[entry.name] = dos_pic_build(spec, entry.size);
    }
    DosEditionSource source(edition);
    open_dos_data(source);
    ASSERT_EQ(dos_data_status(), 0);
    recorder.spans.clear();
    DosSquarePort p{};
    // A square whose last four DOS columns and rows fall outside the port.
    ASSERT_EQ(zoom_dos_square_port(&p, &surface, Rect{0, 0, 64, 48}, 40, 24), 1);
    zoom_dos_tile(&p, 0, 256, 120);
    if (short_picture) {
      // The block's rows 120 to 135 exist even in a picture of 199 rows, so it is the picture's
      // size that rules it out, not the block's position.
      EXPECT_TRUE(recorder.spans.empty());
      EXPECT_EQ(zoom_dos_paint_counters().dos_no_art, 1u);
    } else {
      const DosPicture* sp = dos_data_picture(102);
      ASSERT_NE(sp, nullptr);
      ASSERT_EQ(recorder.spans.size(), 12u) << "rows 12 to 23 of the port";
      for (int32_t r = 0; r < 12; ++r) {
        EXPECT_EQ(recorder.spans[r].x, 20);
        EXPECT_EQ(recorder.spans[r].y, 12 + r);
        // The square sits at DOS (20, 12) in a 32 x 24 port, leaving 12 of 16 columns: source
        // bytes 256 to 267 of each 320-byte row.
        const std::vector<uint8_t> want(sp->pixels + (120 + r) * 320 + 256, sp->pixels + (120 + r) * 320 + 268);
        EXPECT_EQ(recorder.spans[r].bytes, want) << r;
      }
      // SPRITES.PIC: colours 0-15.
      recorder.spans.clear();
      zoom_dos_tile(&p, 3, 0, 80);
      // Without this check the loop below would pass on no spans at all.
      ASSERT_FALSE(recorder.spans.empty());
      for (const auto& span : recorder.spans)
        for (const uint8_t b : span.bytes) ASSERT_LT(b, 16);
      EXPECT_EQ(zoom_dos_paint_counters().dos_no_art, 0u);
    }
    // Closed while source, which holds the installed table, still exists; the next pass opens its
    // own.
    dos_data_close();
  }
  zoom_dos_paint_counters() = PaintCounters{};
}

}  // namespace
