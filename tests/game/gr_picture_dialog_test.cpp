// A picture shown in a game dialog on the w16 screen: a third-party GIF rewrapped as a QrPc
// resource, read into an off-screen port, made its device bitmap, its colours put into the game
// palette, and painted by the dialog from its backing port; the screen is compared with a golden.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gr/gr_palette.h"
#include "game/gr/gr_pictures.h"
#include "shell_dialog_fixture.h"
#include "support/rsc_writer.h"
#include "support/test_files.h"

namespace {

constexpr int16_t kPictureId = 300;
constexpr uint8_t kFirstIndex = 20;

class GrPictureDialogTest : public ShellDialogTest {};

// plasma.gif is 61 x 41: its odd width takes the bitmap through the even-width repacking, and the
// dialog's paint must still copy exactly the picture's 61 columns. The wide dialog keeps its buttons
// clear of the picture, so no child window paints over it.
TEST_F(GrPictureDialogTest, APictureInADialogLooksAsItsGolden) {
  vm_write_bytes(gg_addr(gg::g_szQrPcResType), "QrPc", 5);
  const std::vector<uint8_t> qrpc =
      rsc_picture_bytes_from_gif(read_file_bytes(std::string(QOR_SOURCE_DIR) + "/tests/game/pictures/plasma.gif"));
  ASSERT_GT(qrpc.size(), 6u) << "the fixture is missing";
  reopen_resources({rsc_raw("QrPc", kPictureId, qrpc)});

  const FarPtr port = opened(148, 0x41);
  settle();
  const uint16_t dialog = window_of(port);

  const FarPtr picture = scratch(0xC300);
  ASSERT_EQ(call_(GR_PicRead, VM_FN(GR_PicRead), w(kPictureId), w(kFirstIndex), Dword{picture}) & 0xFFFFu, 0u);
  EXPECT_EQ(gg_read32(gg::g_graf), port) << "the dialog's port stays current";
  EXPECT_EQ(port_word(picture, gr_port::kWidth), 61);
  call_(GR_PortDataToBitmap, VM_FN(GR_PortDataToBitmap), Dword{picture}, w(1));
  const uint16_t colours = static_cast<uint16_t>(qrpc[5] + 1u);
  call_(SetGodPaletteFromHandle, VM_FN(SetGodPaletteFromHandle), w(port_word(picture, gr_port::kPalette)),
        w(kFirstIndex), w(kFirstIndex), w(colours));

  gg_write32(gg::g_dialogBackingPort, 0, picture);
  InvalidateRect(dialog, 0, 0);
  settle();

  int32_t width = 0, height = 0;
  const std::vector<uint32_t> shown = window_picture(dialog, &width, &height);
  expect_golden("picture_dialog.png", shown, width, height);
  close(port);
  call_(GR_PortClose, VM_FN(GR_PortClose), Dword{picture});
}

}  // namespace
