// Each standard control repaints itself when its update region reaches WM_PAINT: what
// InvalidateRect and UpdateWindow leave on the screen is what its painter draws on a GetDC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "w16/user/w16_button.h"
#include "w16/user/w16_edit.h"
#include "w16/user/w16_listbox.h"
#include "w16/user/w16_static.h"
#include "w16/w16_adapters.h"
#include "w16_text_control_fixture.h"

namespace {

class W16ControlPaintTest : public W16TextControlTest {
 protected:
  static std::string client_picture(uint16_t control) { return picture(w16_window_record(control)->client_rect); }
};

TEST_F(W16ControlPaintTest, EveryControlRepaintsThroughWmPaintAsItsPainterDraws) {
  const struct {
    const char* class_name;
    uint32_t style;
    void (*painter)(uint16_t window, uint16_t dc);
  } cases[] = {
      {"BUTTON", kW16BsDefPushButton, w16_button_paint},
      {"STATIC", 0, w16_static_paint},
      {"EDIT", kWsBorder, w16_edit_paint},
      {"LISTBOX", kWsBorder, w16_listbox_paint},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.class_name);
    const uint16_t control = make(c.class_name, c.style, 20, 20, 80, 40, "IWI");
    if (std::string(c.class_name) == "LISTBOX") send(control, kW16LbAddString, 0, far_string("WIW"));
    UpdateWindow(parent_);
    UpdateWindow(control);

    // What the painter draws on its own, over a screen that shows where nothing was drawn.
    fill_screen(kMarker);
    const uint16_t dc = GetDC(control);
    ASSERT_NE(dc, 0);
    c.painter(control, dc);
    ReleaseDC(control, dc);
    const std::string drawn = client_picture(control);
    bool painted = false;
    for (const std::string& row : colour_rows(w16_window_record(control)->client_rect)) {
      painted = painted || row.find_first_not_of('.') != std::string::npos;
    }
    ASSERT_TRUE(painted);

    // The same through the update region, without erasing, so only WM_PAINT can change the screen.
    fill_screen(kMarker);
    InvalidateRect(control, 0, 0);
    UpdateWindow(control);
    EXPECT_EQ(client_picture(control), drawn);
    DestroyWindow(control);
  }
}

}  // namespace
