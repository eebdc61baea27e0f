// The logical screen's mapping into ports, as the screen text relies on it: the dialog's x 1.6,
// the status window's unchanged points, the map's doubled points less its scroll, the points that
// belong nowhere; and the axis-aligned line filled where the mapping puts it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/map/map_drawing.h"
#include "game/map/map_logical_point.h"
#include "gr_fixture.h"

namespace {

class MapLogicalTest : public GrTest {
 protected:
  // The mode, and the point after the call.
  std::vector<int16_t> map(int16_t x, int16_t y) {
    const FarPtr px = scratch(0xC400), py = scratch(0xC402);
    vm_write16(px, static_cast<uint16_t>(x));
    vm_write16(py, static_cast<uint16_t>(y));
    const auto mode = static_cast<uint8_t>(
        call_(MapLogicalPointToPort, VM_FN(MapLogicalPointToPort), Dword{px}, Dword{py}));
    return {mode, static_cast<int16_t>(vm_read16(px)), static_cast<int16_t>(vm_read16(py))};
  }
};

TEST_F(MapLogicalTest, PointsGoToTheDialogTheStatusWindowOrTheMap) {
  gg_set_word(gg::g_mapScrollX, 3);
  gg_set_word(gg::g_mapScrollY, 5);
  const FarPtr dialog = scratch(0xC300), other = scratch(0xC340);
  struct Case {
    const char* what;
    FarPtr dialog;
    uint16_t city_mode;
    int16_t x, y;
    std::vector<int16_t> after;  // mode, x, y
    FarPtr window_port;          // g_curWindowPort after; 0: unchanged
  } cases[] = {
      {"a dialog: x 1.6", dialog, 0, 100, 50, {3, 160, 80}, dialog},
      {"a dialog while the city draws squares", dialog, 1, 250, 20, {3, 97, 19}, dialog},
      {"the status window", 0, 0, 100, 50, {1, 100, 50}, gg_addr(gg::g_statusWindowPort)},
      {"the map, less its scroll", 0, 0, 250, 20, {2, 97, 19}, gg_addr(gg::g_mapWindowPort)},
      {"above the map", 0, 0, 250, 4, {0, 250, 4}, 0},
      {"left of the screen", 0, 0, -1, 50, {0, -1, 50}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gg_write32(gg::g_currentDialogPort, 0, c.dialog);
    gg_set_word(gg::g_cityTileDrawMode, c.city_mode);
    gg_write32(gg::g_curWindowPort, 0, other);
    gg_write32(gg::g_lastNonMainGrPort, 0, scratch(0xC380));
    gg_write32(gg::g_currentGrPort, 0, 0);
    EXPECT_EQ(map(c.x, c.y), c.after);
    EXPECT_EQ(gg_read32(gg::g_curWindowPort), c.window_port != 0 ? c.window_port : other);
    const uint8_t mode = static_cast<uint8_t>(c.after[0]);
    EXPECT_EQ(gg_read32(gg::g_currentGrPort),
              mode == 3 ? scratch(0xC380) : mode == 2 ? gg_addr(gg::g_mapOffscreenPort) : 0u);
  }
}

TEST_F(MapLogicalTest, AnAxisAlignedLineFillsBothEndsAndADiagonalNothing) {
  const FarPtr port = open_port(0xC500, 40, 20);
  call_(SetGrPort, VM_FN(SetGrPort), Dword{port});
  gg_write32(gg::g_currentDialogPort, 0, scratch(0xC300));
  gg_write8(gg::g_egaToSystemColor, 3, 3);  // the line's colour is an EGA number
  auto line = [&](int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    call_(DrawAxisAlignedLine, VM_FN(DrawAxisAlignedLine), Dword{0}, w(x1), w(y1), w(x2), w(y2), w(3));
  };
  auto rows = [&] {
    std::vector<std::string> out;
    for (int32_t y = 0; y < 8; ++y) {
      std::string row;
      for (int32_t x = 0; x < 20; ++x) row += bitmap_pixel(port, x, y) == 3 ? '#' : '.';
      out.push_back(row);
    }
    return out;
  };
  line(1, 1, 4, 3);  // neither horizontal nor vertical
  EXPECT_EQ(rows(), std::vector<std::string>(8, std::string(20, '.')));
  // Logical x 5 to 10 on row 3, given right to left: pixels 8 up to 8 + 6 x 1.6 on row 4.
  line(10, 3, 5, 3);
  std::vector<std::string> expected(8, std::string(20, '.'));
  expected[4] = std::string(8, '.') + std::string(9, '#') + std::string(3, '.');
  EXPECT_EQ(rows(), expected);
  call_(GR_PortClose, VM_FN(GR_PortClose), Dword{port});
}

}  // namespace
