// The GR dialogs on w16 with the synthetic edition's templates: the template's numbers as pixels,
// the fixed 512 x 320 dialogs and the one-shot size request, the stack of open dialogs with its
// ten slots and an unmatched close, the probes' view, the dialog and window procedures, text in
// rectangles with its shadows, the truncation of a text to a width, and a framed dialog's picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/map/map_tiles.h"
#include "game/shell/shell_dialogs.h"
#include "game/shell/shell_frames.h"
#include "shell_dialog_fixture.h"
#include "w16/user/w16_tree.h"
#include "w16/user/w16_winstate.h"
#include "w16/user/w16_control.h"
#include "w16/user/w16_dlgmgr.h"
#include "w16/user/w16_user_defs.h"

namespace {

constexpr uint16_t kFlagsCentreShow = 0x41;

class ShellGrDialogsTest : public ShellDialogTest {
 protected:
  FarPtr rect_of(int16_t l, int16_t t, int16_t r, int16_t b) { return rect_at(0xC200, l, t, r, b); }
  FarPtr text(const std::string& s) { return put_text(kTextArea + 0x100, s); }
  void draw(const std::string& s, FarPtr r, uint16_t flags, uint16_t colour) {
    call_(DrawTextInRect, VM_FN(DrawTextInRect), Dword{text(s)}, Dword{r}, w(flags), w(colour));
  }
  // A shown dialog 200 with its paint done, its port current and its font size word set.
  FarPtr drawing_dialog(int16_t font_size = 0) {
    const FarPtr port = opened(200, 0x40);
    settle();
    vm_write16(vm_far_add(port, 18), static_cast<uint16_t>(font_size));
    return port;
  }
};

TEST_F(ShellGrDialogsTest, TheWideDialogsGetTheirClientAreaWhateverTheTemplateSays) {
  for (const uint16_t id : {uint16_t{143}, uint16_t{148}}) {
    SCOPED_TRACE(id);
    const FarPtr port = opened(id);
    const uint16_t dialog = window_of(port);
    EXPECT_EQ(client_rect(dialog), (std::vector<int16_t>{0, 0, 512, 320}));
    EXPECT_EQ(gg_word(gg::g_dialogFixedSizeRequest), 0) << "the request is used up";
    EXPECT_EQ(rect(vm_far_add(port, 10)), window_rect(dialog)) << "the port keeps the window's rectangle";
    if (id == 143) {
      EXPECT_EQ(item_rect(dialog, 803), (std::vector<int16_t>{20, 20, 80, 36}));
    }
    close(port);
  }
}

TEST_F(ShellGrDialogsTest, ASizeRequestServesOneDialogAndTemplateNumbersArePixels) {
  gg_set_word(gg::g_dialogFixedSizeRequest, 1);
  gg_set_word(gg::g_dialogFixedWidth, 240);
  gg_set_word(gg::g_dialogFixedHeight, 100);
  FarPtr port = opened(200);
  EXPECT_EQ(client_rect(window_of(port)), (std::vector<int16_t>{0, 0, 240, 100}));
  close(port);

  port = opened(200);
  const uint16_t dialog = window_of(port);
  // The template's 20, 10, 180 x 330 is the client area; its one-pixel border is halved with it.
  EXPECT_EQ(window_rect(dialog), (std::vector<int16_t>{19, 9, 200, 340}));
  EXPECT_EQ(item_rect(dialog, 104), (std::vector<int16_t>{16, 32, 160, 320}));
  EXPECT_EQ(SendMessage(GetDlgItem(dialog, 104), kWmGetFont, 0, 0), font_) << "items 101 to 110 get font 16";
  // The port: its window, DC, palette, a 944-byte colour table and the procedure instance.
  EXPECT_EQ(port_word(port, 2), GetDC(dialog));
  EXPECT_EQ(port_word(port, 6), gg_read16(gg::g_hGodPalette));
  const uint16_t selected = SelectPalette(port_word(port, 2), GetStockObject(15), 0);
  EXPECT_EQ(selected, gg_read16(gg::g_hGodPalette)) << "the game palette is the DC's";
  SelectPalette(port_word(port, 2), selected, 0);
  EXPECT_EQ(GlobalSize(port_word(port, 8)), 960u);
  EXPECT_EQ(vm_read32(vm_far_add(port, 20)), 0x109816E2u);
  EXPECT_EQ(gg_read32(gg::g_graf), port);
  close(port);
}

TEST_F(ShellGrDialogsTest, PixelsToDialogUnitsDividesByTheBaseUnits) {
  const FarPtr source = rect_of(16, 32, 160, 320), destination = scratch(0xC220);
  call_(PixelsToDialogUnits, VM_FN(PixelsToDialogUnits), Dword{source}, Dword{destination});
  EXPECT_EQ(rect(destination), (std::vector<int16_t>{8, 16, 80, 160}));
  EXPECT_EQ(rect(source), (std::vector<int16_t>{16, 32, 160, 320}));
  call_(PixelsToDialogUnits, VM_FN(PixelsToDialogUnits), Dword{source}, Dword{source});
  EXPECT_EQ(rect(source), (std::vector<int16_t>{8, 16, 80, 160})) << "in place";
}

TEST_F(ShellGrDialogsTest, ADialogFromADialogIsOwnedByItAndClosingWalksBack) {
  const FarPtr first = opened(200, 0, 0xC100);
  const FarPtr second = opened(201, 0, 0xC104);
  EXPECT_EQ(w16_window_record(window_of(second))->owner, window_of(first));
  EXPECT_EQ(gg_read32(gg::g_currentDialogPort), second);
  EXPECT_EQ(gg_word(gg::g_dialogDepth), 2);
  const uint16_t second_window = window_of(second);
  close(second);
  EXPECT_FALSE(w16_is_window(second_window));
  EXPECT_EQ(gg_read32(gg::g_currentDialogPort), first);
  EXPECT_EQ(gg_read32(gg::g_graf), 0u) << "the closed dialog's port was current";
  close(first);
  EXPECT_EQ(gg_read32(gg::g_currentDialogPort), 0u);
  EXPECT_EQ(gg_word(gg::g_dialogDepth), 0);
}

TEST_F(ShellGrDialogsTest, AnEleventhOpenIsRefusedAndAnUnmatchedCloseKeepsTheDepthAtZero) {
  std::vector<FarPtr> ports;
  for (uint16_t i = 0; i < 10; ++i) ports.push_back(opened(200, 0, static_cast<uint16_t>(0xC100 + 4 * i)));
  W16WindowRef refs[64];
  const int32_t windows = w16_top_level_list(refs, 64);
  vm_write32(scratch(0xC180), 0x12345678);
  EXPECT_EQ(open(201, 0, 0xC180), 1);
  EXPECT_EQ(vm_read32(scratch(0xC180)), 0x12345678u) << "nothing stored";
  EXPECT_EQ(w16_top_level_list(refs, 64), windows) << "nothing made";
  EXPECT_EQ(gg_word(gg::g_dialogDepth), 10);
  EXPECT_EQ(gg_read32(gg::g_currentDialogPort), ports.back());
  for (uint16_t i = 0; i < 10; ++i) EXPECT_EQ(gg_read32(gg::g_dialogPortStack, i), ports[i]) << i;
  for (auto p = ports.rbegin(); p != ports.rend(); ++p) close(*p);
  EXPECT_EQ(gg_word(gg::g_dialogDepth), 0);

  // A port whose open the stack no longer counts: its close still destroys and frees it.
  const FarPtr stray = opened(201);
  const uint16_t stray_window = window_of(stray);
  gg_set_word(gg::g_dialogDepth, 0);
  close(stray);
  EXPECT_FALSE(w16_is_window(stray_window));
  EXPECT_EQ(GlobalHandle(static_cast<uint16_t>(stray >> 16)), 0u) << "the port is freed";
  EXPECT_EQ(gg_word(gg::g_dialogDepth), 0);
  EXPECT_EQ(gg_read32(gg::g_currentDialogPort), 0u);
}

TEST_F(ShellGrDialogsTest, TheProbesSeeOpenCloseTextAndErrorMessages) {
  vm_write16(gg_addr(gg::g_mapWindowPort), CreateWindow(put_text(kTextArea, "STATIC"), 0, 0, 0, 0, 10, 10, 0, 0,
                                                        kInstance, 0));
  const FarPtr port = opened(200, 0x40);
  EXPECT_EQ(call_.trace(), (std::vector<std::string>{"GR_DialogOpen>", "SetGameCursor>", "GR_DialogOpen<"}));
  draw("W", rect_of(0, 0, 50, 20), 1, 3);
  EXPECT_EQ(call_.trace(),
            (std::vector<std::string>{"DrawTextInRect>", "CreateBrushForColorIndex>", "DrawTextInRect<"}));
  call_(ShowErrorMessage, VM_FN(ShowErrorMessage), Dword{0}, Dword{text("!Careful")});
  EXPECT_EQ(call_.trace(), (std::vector<std::string>{"ShowErrorMessage>", "ShowErrorMessage<"}));
  close(port);
  EXPECT_EQ(call_.trace(), (std::vector<std::string>{"GR_DialogClose>", "RestoreMapAfterDialog>"}));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].line, "Careful");
}

TEST_F(ShellGrDialogsTest, DlgProcAnswersAndRecordsTheResult) {
  const FarPtr port = opened(201);
  const uint16_t dialog = window_of(port);
  struct Case {
    const char* what;
    uint16_t msg, wparam;
    uint32_t answer;
    int16_t result;  // g_dialogResult after, from 0
  } cases[] = {
      {"WM_INITDIALOG", kW16WmInitDialog, 0, 1, 0},
      {"OK", kW16WmCommand, 101, 1, 1},
      {"Cancel", kW16WmCommand, 102, 1, -1},
      {"Enter", kWmChar, 13, 0, 1},
      {"a command numbered as Enter", kW16WmCommand, 13, 0, 1},
      {"another command", kW16WmCommand, 55, 0, 0},
      {"another character", kWmChar, 'a', 0, 0},
      {"WM_DESTROY", kWmDestroy, 0, 0, 0},
      {"a paint with no picture behind", kWmPaint, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gg_set_word(gg::g_dialogResult, 0);
    EXPECT_EQ(call_.operator()<PushOrder::kFirstFirst>(DlgProc, VM_FN(DlgProc), w(dialog), w(c.msg), w(c.wparam),
                                                       Dword{0}),
              c.answer);
    EXPECT_EQ(static_cast<int16_t>(gg_word(gg::g_dialogResult)), c.result);
  }

  const uint16_t dc = GetDC(0);
  SetBkMode(dc, 1);
  EXPECT_EQ(call_.operator()<PushOrder::kFirstFirst>(DlgProc, VM_FN(DlgProc), w(dialog), w(kWmCtlColor), w(dc),
                                                     Dword{0}),
            gg_word(gg::g_hGrayBrush));
  EXPECT_EQ(SetBkMode(dc, 1), 2) << "opaque";
  EXPECT_EQ(SetTextColor(dc, 0), 0x202020u);
  EXPECT_EQ(SetBkColor(dc, 0), 0xC0C0C0u);
  ReleaseDC(0, dc);
  close(port);
}

TEST_F(ShellGrDialogsTest, DlgProcRepaintsTheCurrentDialogFromItsBackingPort) {
  const FarPtr port = drawing_dialog();
  const uint16_t dialog = window_of(port);
  const FarPtr backing = open_port(0xC300, 4, 3);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x) set_bitmap_pixel(backing, x, y, static_cast<uint8_t>(40 + 4 * y + x));
  gg_write32(gg::g_dialogBackingPort, 0, backing);
  InvalidateRect(dialog, 0, 0);
  EXPECT_EQ(call_.operator()<PushOrder::kFirstFirst>(DlgProc, VM_FN(DlgProc), w(dialog), w(kWmPaint), w(0), Dword{0}),
            1u);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(screen_at(dialog, x, y), 40 + 4 * y + x) << x << "," << y;
  const uint8_t beside = screen_at(dialog, 4, 0);
  EXPECT_NE(beside, 44);

  // Another dialog's paint is not this picture's.
  EXPECT_EQ(call_.operator()<PushOrder::kFirstFirst>(DlgProc, VM_FN(DlgProc), w(GetDlgItem(dialog, 104)), w(kWmPaint),
                                                     w(0), Dword{0}),
            0u);
  close(port);
  EXPECT_EQ(gg_read32(gg::g_dialogBackingPort), 0u) << "the close forgets the picture";
  call_(GR_PortClose, VM_FN(GR_PortClose), Dword{backing});
}

TEST_F(ShellGrDialogsTest, QorDialogProcNotesTheButtonsAndPassesTheRestOn) {
  const FarPtr port = opened(201);
  const uint16_t dialog = window_of(port);
  struct Case {
    uint16_t msg;
    uint32_t lparam;
    uint16_t x, y, window, down;
  } cases[] = {
      {kWmLButtonDown, 40u << 16 | 30u, 30, 40, dialog, 1},
      {kWmLButtonUp, 7u << 16 | 9u, 9, 7, dialog, 0},
      {kWmRButtonDown, 1u << 16 | 1u, 9, 7, dialog, 0},  // not a left button: no note
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msg);
    EXPECT_EQ(call_.operator()<PushOrder::kFirstFirst>(QorDialogProc, VM_FN(QorDialogProc), w(dialog), w(c.msg), w(0),
                                                       Dword{c.lparam}),
              0u);
    EXPECT_EQ(gg_word(gg::g_mouseX), c.x);
    EXPECT_EQ(gg_word(gg::g_mouseY), c.y);
    EXPECT_EQ(gg_word(gg::g_mouseHwnd), c.window);
    EXPECT_EQ(gg_word(gg::g_mouseAnyButtonDown), c.down);
    EXPECT_EQ(gg_word(gg::g_mouseButtonDown), c.down);
  }
  // Everything else reaches DlgProc through DefDlgProc: Enter is the OK button.
  gg_set_word(gg::g_dialogResult, 0);
  call_.operator()<PushOrder::kFirstFirst>(QorDialogProc, VM_FN(QorDialogProc), w(dialog), w(kWmChar), w(13), Dword{0});
  EXPECT_EQ(gg_word(gg::g_dialogResult), 1);
  close(port);
}

TEST_F(ShellGrDialogsTest, TextIsAlignedInItsRectangleAndCentredVertically) {
  struct Case {
    uint16_t flags;
    int16_t x;  // where the five-pixel "W" starts; -1: nothing drawn
    uint16_t earlier_align;  // the DC's text alignment before: the routine sets left and top itself
  } cases[] = {{1, 27, 0}, {2, 10, 0}, {3, 45, 0}, {0, -1, 0}, {4, -1, 0}, {2, 10, 0x000A}, {3, 45, 0x000A}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    const FarPtr port = drawing_dialog();
    const uint16_t dialog = window_of(port), dc = port_word(port, 2);
    EXPECT_EQ(call_(GetPortTextHeight, VM_FN(GetPortTextHeight)), 10u);
    const uint8_t paper = screen_at(dialog, 0, 0);
    const uint16_t before = SelectObject(dc, GetStockObject(13));
    SelectObject(dc, before);
    SetTextAlign(dc, c.earlier_align);
    draw("W", rect_of(10, 20, 50, 40), c.flags, 3);
    EXPECT_EQ(SelectObject(dc, before), before) << "the DC's font is put back";
    // y = 20 + (20 - 10) / 2 = 25.
    std::string row;
    for (int32_t x = 8; x < 52; ++x) {
      const uint8_t p = screen_at(dialog, x, 25);
      row += p == 3 ? '#' : p == paper ? '.' : '?';
    }
    std::string expected(44, '.');
    if (c.x >= 0) expected.replace(static_cast<size_t>(c.x - 8), 5, "#####");
    EXPECT_EQ(row, expected);
    EXPECT_EQ(screen_at(dialog, c.x < 0 ? 27 : c.x, 24), paper) << "nothing above";
    close(port);
  }
}

TEST_F(ShellGrDialogsTest, ShadowsFallDownAndRightInTheirColour) {
  struct Case {
    const char* what;
    uint16_t flags;
    int16_t font_size;
    std::vector<std::pair<int, int>> shadow;  // offsets from the text's pixel
    uint8_t shadow_colour;
  } cases[] = {
      {"0x12: colour + 1", 0x12, 0, {{1, 1}}, 4},
      {"0x21: black", 0x21, 0, {{1, 1}}, 0},
      {"size 24: one copy", 0x12, 24, {{1, 1}}, 4},
      {"size 25: three copies", 0x12, 25, {{1, 1}, {1, 2}, {2, 2}}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FarPtr port = drawing_dialog(c.font_size);
    const uint16_t dialog = window_of(port);
    const uint8_t paper = screen_at(dialog, 0, 0);
    draw("o", rect_of(20, 20, 41, 40), c.flags, 3);
    // "o" is one pixel: at x = 20 (left) or 20 + (21 - 1) / 2 = 30 (centred), y = 25.
    const int x = (c.flags & 0x0F) == 2 ? 20 : 30, y = 25;
    for (int dy = -1; dy <= 3; ++dy)
      for (int dx = -1; dx <= 3; ++dx) {
        uint8_t want = paper;
        for (const auto& [sx, sy] : c.shadow)
          if (dx == sx && dy == sy) want = c.shadow_colour;
        if (dx == 0 && dy == 0) want = 3;
        EXPECT_EQ(screen_at(dialog, x + dx, y + dy), want) << dx << "," << dy;
      }
    close(port);
  }
}

TEST_F(ShellGrDialogsTest, TruncationKeepsWhatFitsLessTheReserveAndAPeriod) {
  const FarPtr port = opened(200);
  SelectObject(port_word(port, 2), font_);
  // Every character of "Ab Cd" is 4 pixels wide: the text is 20.
  struct Case {
    int16_t width;
    const char* after;
  } cases[] = {{40, "Ab Cd"}, {20, "Ab Cd"}, {19, "Ab."}, {16, "Ab."}, {15, "Ab."},
               {11, "A."},    {8, "A."},     {7, "."},    {0, "."},     {-5, "."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const FarPtr t = text("Ab Cd");
    call_(TruncateStringToWidth, VM_FN(TruncateStringToWidth), Dword{t}, w(c.width));
    EXPECT_EQ(read_text(t), c.after);
  }
  close(port);
}

// The picture of a framed 512 x 320 dialog with centred and shadowed text, as the screen shows it.
// The frame's tiles tell their places apart: blue corners with a white square in their own corner,
// green edges with a yellow outer stripe, and a pixel of the key colour at each tile's far end, where
// the erased fill shows through.
TEST_F(ShellGrDialogsTest, AFramedDialogWithShadowedTextLooksAsItsGolden) {
  constexpr uint16_t kKey = 7, kBlue = 252, kWhite = 255, kGreen = 250, kYellow = 251;
  gg_write8(gg::g_shapeTransparentColor, 0, kKey);
  struct Part {
    uint16_t fill;
    int16_t mark[4];  // a rectangle in the mark's colour
    uint16_t mark_colour;
    int16_t key_x, key_y;
  };
  const Part parts[8] = {
      {kBlue, {0, 0, 4, 4}, kWhite, 8, 8},       {kBlue, {12, 0, 16, 4}, kWhite, 8, 8},
      {kBlue, {0, 12, 4, 16}, kWhite, 8, 8},     {kBlue, {12, 12, 16, 16}, kWhite, 8, 8},
      {kGreen, {0, 13, 16, 16}, kYellow, 15, 6}, {kGreen, {13, 0, 16, 16}, kYellow, 6, 15},
      {kGreen, {0, 0, 16, 3}, kYellow, 15, 9},   {kGreen, {0, 0, 3, 16}, kYellow, 9, 15},
  };
  for (uint16_t i = 0; i < 8; ++i) {
    const Part& p = parts[i];
    const auto tile = static_cast<uint16_t>(call_(TileNew, VM_FN(TileNew), w(16), w(16), w(0)));
    call_(FillTileRect, VM_FN(FillTileRect), w(tile), w(0), w(0), w(16), w(16), w(p.fill));
    call_(FillTileRect, VM_FN(FillTileRect), w(tile), w(p.mark[0]), w(p.mark[1]), w(p.mark[2]), w(p.mark[3]),
          w(p.mark_colour));
    call_(FillTileRect, VM_FN(FillTileRect), w(tile), w(p.key_x), w(p.key_y), w(p.key_x + 1), w(p.key_y + 1), w(kKey));
    gg_write16(gg::g_windowFrameShapes, i, tile);
  }
  const FarPtr port = opened(148, kFlagsCentreShow);
  settle();
  const uint16_t dialog = window_of(port);
  // 514 x 322 with its border, centred on the 640 x 480 desktop; the port follows.
  EXPECT_EQ(window_rect(dialog), (std::vector<int16_t>{63, 79, 577, 401}));
  EXPECT_EQ(rect(vm_far_add(port, 10)), window_rect(dialog));
  call_(DrawWindowFrame, VM_FN(DrawWindowFrame), Dword{port}, w(1));
  draw("HXH XHX", rect_of(16, 40, 496, 80), 0x21, 3);
  draw("XH HX", rect_of(32, 100, 256, 140), 0x12, 5);
  draw("HHXX", rect_of(256, 100, 480, 140), 0x03, 6);
  vm_write16(vm_far_add(port, 18), 30);
  draw("XXHH", rect_of(16, 160, 496, 200), 0x11, 1);

  int32_t width = 0, height = 0;
  const std::vector<uint32_t> picture = window_picture(dialog, &width, &height);
  expect_golden("framed_dialog.png", picture, width, height);
  close(port);
  for (uint16_t i = 0; i < 8; ++i) call_(TileDispose, VM_FN(TileDispose), w(gg_read16(gg::g_windowFrameShapes, i)));
}

}  // namespace
