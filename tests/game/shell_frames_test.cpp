// Window frames and dialog items: the tiles of a frame along the client area's edges (recorded at
// DrawTile's entry through the call hooks), only the 16-pixel border copied to the window, short edges that leave a gap;
// item texts from a string list, from a text or emptied; the save-file request's answer.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/map/map_tiles.h"
#include "game/shell/shell_frames.h"
#include "game/world/world_file_dialogs.h"
#include "machine/vm_frame.h"
#include "shell_dialog_fixture.h"
#include "support/host_files_memory.h"
#include "support/rsc_writer.h"

namespace {

// One DrawTile call as its caller made it.
struct Tile {
  uint16_t shape;
  FarPtr port;
  int16_t x, y;
  uint16_t transparent;
  bool operator==(const Tile&) const = default;
};
std::vector<Tile> g_tiles;

int32_t record_tile(uint16_t, uint8_t event, const FunctionRecord*, uint32_t, uint16_t bp, uint16_t) {
  if (event != kVmHookEventEntry) return 0;
  auto word = [&](uint16_t at) { return static_cast<uint16_t>(vm_read16(vm_stack_ptr(static_cast<uint16_t>(bp + at)))); };
  g_tiles.push_back(Tile{word(6), vm_read32(vm_stack_ptr(static_cast<uint16_t>(bp + 8))), static_cast<int16_t>(word(12)),
                         static_cast<int16_t>(word(14)), word(16)});
  return 0;
}

class ShellFramesTest : public ShellDialogTest {
 protected:
  static constexpr uint8_t kTransparent = 7;
  void SetUp() override {
    ShellDialogTest::SetUp();
    for (uint16_t i = 0; i < 16; ++i) {
      shapes_[i] = static_cast<uint16_t>(call_(TileNew, VM_FN(TileNew), w(16), w(16), w(0)));
      ASSERT_NE(shapes_[i], 0);
      gg_write16(gg::g_windowFrameShapes, i, shapes_[i]);
    }
    gg_write8(gg::g_shapeTransparentColor, 0, kTransparent);
  }
  // DrawTile's calls from here on land in g_tiles; the probes' hooks give way to this one.
  static void record_tiles() {
    g_tiles.clear();
    const uint32_t key = VM_FN(DrawTile)->address;
    const uint8_t flags = kVmHookOnEntry;
    ASSERT_EQ(vm_set_call_hooks(&key, &flags, 1, record_tile), 0);
  }
  uint16_t shapes_[16] = {};
  // A dialog whose client area is exactly width x height, shown and painted.
  FarPtr sized_dialog(uint16_t width, uint16_t height) {
    gg_set_word(gg::g_dialogFixedSizeRequest, 1);
    gg_set_word(gg::g_dialogFixedWidth, width);
    gg_set_word(gg::g_dialogFixedHeight, height);
    const FarPtr port = opened(200, 0x41);
    settle();
    return port;
  }
  // The tiles a frame of w x h draws, in order, into port.
  std::vector<Tile> frame_tiles(FarPtr port, int16_t w, int16_t h) const {
    std::vector<Tile> out;
    auto tile = [&](uint16_t shape, int16_t x, int16_t y) { out.push_back(Tile{shapes_[shape], port, x, y, kTransparent}); };
    for (int16_t k = 1; k < w / 16 - 1; ++k) {
      tile(4, static_cast<int16_t>(16 * k), static_cast<int16_t>(h - 16));
      tile(6, static_cast<int16_t>(16 * k), 0);
    }
    for (int16_t k = 1; k < h / 16 - 1; ++k) {
      tile(5, static_cast<int16_t>(w - 16), static_cast<int16_t>(16 * k));
      tile(7, 0, static_cast<int16_t>(16 * k));
    }
    tile(0, 0, 0);
    tile(1, static_cast<int16_t>(w - 16), 0);
    tile(2, 0, static_cast<int16_t>(h - 16));
    tile(3, static_cast<int16_t>(w - 16), static_cast<int16_t>(h - 16));
    return out;
  }
  void frame(FarPtr port) { call_(DrawWindowFrame, VM_FN(DrawWindowFrame), Dword{port}, w(1)); }
};

TEST_F(ShellFramesTest, AWideDialogsFrameHasThirtyTilesAlongAndEighteenDown) {
  const FarPtr port = opened(148, 0x41);
  record_tiles();
  frame(port);
  const std::vector<Tile>& tiles = g_tiles;
  ASSERT_EQ(tiles.size(), 2u * 30 + 2u * 18 + 4);
  const FarPtr temporary = tiles[0].port;
  EXPECT_NE(temporary, port);
  EXPECT_EQ(tiles, frame_tiles(temporary, 512, 320));
  // The edges' ends, as the worked numbers give them.
  EXPECT_EQ(tiles[0], (Tile{shapes_[4], temporary, 16, 304, kTransparent}));
  EXPECT_EQ(tiles[59], (Tile{shapes_[6], temporary, 480, 0, kTransparent}));
  EXPECT_EQ(tiles[60], (Tile{shapes_[5], temporary, 496, 16, kTransparent}));
  EXPECT_EQ(tiles[95], (Tile{shapes_[7], temporary, 0, 288, kTransparent}));
  EXPECT_EQ(gg_read32(gg::g_graf), port) << "the dialog's port is current again";
  EXPECT_EQ(gg_read32(gg::g_currentGrPort), 0u) << "the temporary port is forgotten";
  close(port);
}

TEST_F(ShellFramesTest, ANarrowClientAreaHasNoEdgeTilesAndAGapBetweenItsCorners) {
  const FarPtr port = sized_dialog(40, 48);
  gg_set_word(gg::g_hEraseBrush, CreateSolidBrush(0x00FF00));
  record_tiles();
  frame(port);
  const std::vector<Tile>& tiles = g_tiles;
  ASSERT_FALSE(tiles.empty());
  const FarPtr temporary = tiles[0].port;
  EXPECT_EQ(tiles, (std::vector<Tile>{{shapes_[5], temporary, 24, 16, kTransparent},
                                      {shapes_[7], temporary, 0, 16, kTransparent},
                                      {shapes_[0], temporary, 0, 0, kTransparent},
                                      {shapes_[1], temporary, 24, 0, kTransparent},
                                      {shapes_[2], temporary, 0, 32, kTransparent},
                                      {shapes_[3], temporary, 24, 32, kTransparent}}))
      << "the corners cover 0-15 and 24-39: an 8-pixel gap between them";
  // On the screen the gap shows the temporary port's erased fill (green, 250) between the corners'
  // pixels (the tiles' colour 0).
  for (const int32_t y : {0, 15, 32, 47}) {
    std::string row;
    for (int32_t x = 0; x < 40; ++x) {
      const uint8_t p = screen_at(window_of(port), x, y);
      row += p == 0 ? '#' : p == 250 ? '.' : '?';
    }
    EXPECT_EQ(row, std::string(16, '#') + std::string(8, '.') + std::string(16, '#')) << y;
  }
  close(port);
}

TEST_F(ShellFramesTest, OnlyTheSixteenPixelBorderReachesTheWindow) {
  const FarPtr port = sized_dialog(64, 48);
  const uint16_t dialog = window_of(port);
  // The inside marked on the screen, the border erased in a colour of its own.
  gg_set_word(gg::g_hEraseBrush, CreateSolidBrush(0x00FF00));
  for (int32_t y = 0; y < 48; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      const W16Rect& c = w16_window_record(dialog)->client_rect;
      w16_screen_pixels()[(c.top + y) * w16_screen_width() + c.left + x] = 99;
    }
  frame(port);
  std::vector<std::string> rows;
  for (int32_t y = 0; y < 48; ++y) {
    std::string row;
    for (int32_t x = 0; x < 64; ++x) row += screen_at(dialog, x, y) == 99 ? '.' : '#';
    rows.push_back(row);
  }
  const std::string full(64, '#'), side = std::string(16, '#') + std::string(32, '.') + std::string(16, '#');
  std::vector<std::string> expected(48, side);
  for (int32_t y = 0; y < 16; ++y) expected[static_cast<size_t>(y)] = expected[static_cast<size_t>(y + 32)] = full;
  EXPECT_EQ(rows, expected);
  close(port);
}

TEST_F(ShellFramesTest, ItemTextsComeFromAStringListATextOrNothing) {
  open_resources({rsc_string_list(300, {"First", "Second"})});
  const FarPtr port = opened(200);
  const uint16_t item = GetDlgItem(window_of(port), 104);
  struct Case {
    const char* what;
    uint16_t index;
    const char* text;  // null: no text
    const char* shown;
  } cases[] = {
      {"string 2 of the list", 2, "ignored", "Second"},
      {"the text", 0, "Plain words", "Plain words"},
      {"neither", 0, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetWindowText(item, put_text(kTextArea + 0x200, "Old"));
    const FarPtr text = c.text != nullptr ? put_text(kTextArea + 0x100, c.text) : 0;
    call_(SetDialogItemText, VM_FN(SetDialogItemText), Dword{port}, w(104), w(300), w(c.index), Dword{text});
    const FarPtr read = scratch(0xC400);
    vm_fill_far(read, 'Z', 16);
    call_(GetDialogItemText, VM_FN(GetDialogItemText), Dword{port}, w(104), Dword{read});
    EXPECT_EQ(read_text(read), c.shown);
  }
  close(port);
}

// The chooser's "chosen" (1) becomes 0, a cancelled dialog 1; the chosen path lands in the reply.
TEST_F(ShellFramesTest, TheSaveRequestAnswersOneWhenNothingIsChosen) {
  const FarPtr reply = scratch(0xC400), title = put_text(kTextArea, "Save"), name = put_text(kTextArea + 0x10, "a.sav");
  vm_write16(gg_addr(gg::g_mapWindowPort), 0x1234);
  for (const auto& [chosen, answer] : {std::pair{true, 0u}, {false, 1u}}) {
    HostFilesMemory files;
    files.dialog_answers = {chosen ? std::optional<std::string>("game1.sav") : std::nullopt};
    EXPECT_EQ(call_(ShowSaveFileDialog, VM_FN(ShowSaveFileDialog), Dword{reply}, Dword{title}, Dword{name}), answer)
        << chosen;
    EXPECT_EQ(call_.trace(), (std::vector<std::string>{"ShowSaveFileDialog>", "ShowSaveFileDialog<"}));
    if (chosen) {
      EXPECT_EQ(read_text(vm_far_add(reply, 8)), "C:\\QOR\\GAME1.SAV");
    }
  }
}

}  // namespace
