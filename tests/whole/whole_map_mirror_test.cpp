// The mirror checks over the game's own map drawing: the three game windows on a world the viewer
// has seen whole, the zoom layer's world snapshot and square picture installed, and the tests'
// square painter standing for the native one. A full redraw, a revealing one (its calls logged
// and replayed) and the strip a scroll redraws give no mismatch; the lines are golden (in
// tests/present/golden, beside the other diagnostics' texts).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/map/map_window.h"
#include "game/tool_windows_fixture.h"
#include "present/diag/mirror_checks.h"
#include "present/diag_support.h"
#include "present/probe.h"
#include "support/zoom_square_painter.h"
#include "w16/gdi/w16_font.h"
#include "zoom/zoom_routines.h"

namespace {

class WholeMapMirror : public ToolWindowTest {
 protected:
  void SetUp() override {
    w16_font_start();  // the faces an earlier test of the process left (whose images it freed) go
    ToolWindowTest::SetUp();
    zoom_install_routines();
    painter_ = std::make_unique<ZoomSquarePainter>();
    ASSERT_GE(probe_add_listener(ProbeListener{nullptr, &WholeMapMirror::forward, this}), 0);
    world().island({"5555", "5555", "55.."}, 4, 4);
    view(2, 2);
  }
  void TearDown() override {
    mirror_checks_end();
    painter_.reset();
    zoom_routines = ZoomRoutines{};
    ToolWindowTest::TearDown();
  }
  // The zoom layer's part of the controller's call listener: every call event to the checks.
  static void forward(void*, const CallEvent& e) { mirror_on_call(e); }
  static void take(void* self, const char* text) { static_cast<WholeMapMirror*>(self)->lines_.push_back(text); }
  void redraw(int32_t mode) {
    call_(RedrawMapWindow, VM_FN(RedrawMapWindow), Dword{gg_addr(gg::g_mapWindowPort)}, w(mode));
  }
  std::string text() const {
    std::string s;
    for (const std::string& line : lines_) s += line + "\n";
    return s;
  }

  std::unique_ptr<ZoomSquarePainter> painter_;
  std::vector<std::string> lines_;
};

TEST_F(WholeMapMirror, FullRevealingAndScrolledRedrawsSettleWithoutAMismatch) {
  ASSERT_EQ(mirror_checks_start(1, &WholeMapMirror::take, this), 0);
  redraw(0);
  redraw(1);
  call_(ScrollMapHorizontal, VM_FN(ScrollMapHorizontal), w(1));
  const MirrorCounts c = mirror_counts();
  mirror_checks_end();
  EXPECT_EQ(c.mismatched, 0u) << text();
  EXPECT_EQ(c.kind_checks[kMirrorSettled], 3u) << text();
  EXPECT_GT(c.kind_checks[kMirrorKey], 0u);
  EXPECT_GT(painter_->squares, 0u);
  diag_expect_text(text(), diag_golden("map_mirror_redraws.txt"));
}

TEST_F(WholeMapMirror, APainterOnePixelWrongIsTheOneMismatch) {
  painter_->wrong_x = 5;
  painter_->wrong_y = 5;
  ASSERT_EQ(mirror_checks_start(1, &WholeMapMirror::take, this), 0);
  redraw(0);
  ASSERT_EQ(mirror_counts().mismatched, 1u) << text();
  mirror_checks_end();
  diag_expect_text(text(), diag_golden("map_mirror_one_pixel.txt"));
}

}  // namespace
