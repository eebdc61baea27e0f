// The boxes of the game's message boxes, and the DOS positions other screens remember for the
// boxes of the game's windows.
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/menus/dos_boxes.h"
#include "dos/menus/dos_descriptions.h"
#include "present/core_snapshot.h"

namespace {

// Builds a message box's record from the core's dialog content and sends it through
// dos_preskin_build_box. Its position comes from the table in engine->boxes.positions if the
// window has an entry there, and otherwise from where the window lies on the desktop.
constexpr int32_t kMsgboxFieldWidth = 512, kMsgboxFieldHeight = 320;
constexpr int32_t kMsgboxButtons = 3;

}  // namespace

uint64_t dos_box_pack_rect(const W16Rect* r) {
  // The step through uint16_t stops a negative coordinate from spreading its sign over the higher
  // fields. The rectangle 10, 20, 100, 50 packs to 0x003200640014000A.
  return static_cast<uint64_t>(static_cast<uint16_t>(r->left)) |
         static_cast<uint64_t>(static_cast<uint16_t>(r->top)) << 16 |
         static_cast<uint64_t>(static_cast<uint16_t>(r->right)) << 32 |
         static_cast<uint64_t>(static_cast<uint16_t>(r->bottom)) << 48;
}

int32_t dos_preskin_remember_position(DosEngine* engine, uint16_t window, int16_t x, int16_t y) {
  if (window == 0) return kDosBoxPositionClear;
  DosBoxPosition* p = engine->boxes.positions;
  // An existing entry is looked for first, so a window never has two.
  for (int32_t i = 0; i < kDosBoxPositions; ++i)
    if (p[i].window == window) {
      if (x == kDosBoxPositionClear)
        p[i] = DosBoxPosition{};
      else
        p[i].x = x, p[i].y = y;
      return i;
    }
  // Clearing a window that has no entry must not take a free one.
  if (x == kDosBoxPositionClear) return kDosBoxPositionClear;
  for (int32_t i = 0; i < kDosBoxPositions; ++i)
    if (p[i].window == 0) {
      p[i] = DosBoxPosition{window, x, y};
      return i;
    }
  // The table is full: the position is not kept, and the caller gets the clear value instead of an
  // index.
  return kDosBoxPositionClear;
}

int32_t dos_box_position_of(const DosEngine* engine, uint16_t window, int16_t* x, int16_t* y) {
  if (window == 0) return 0;
  for (const DosBoxPosition& p : engine->boxes.positions)
    if (p.window == window) {
      *x = p.x;
      *y = p.y;
      return 1;
    }
  return 0;
}

void dos_msgbox_position(const W16Rect* window, const W16Rect* desktop_client, int16_t* x, int16_t* y) {
  const int32_t dw = desktop_client->right - desktop_client->left;
  const int32_t dh = desktop_client->bottom - desktop_client->top;
  // Measures from a 512 by 320 field centred on the desktop. On a 640 by 480 desktop its corner is
  // at 64, 80, so a window at 164, 180 gives 100, 100 before the conversion, which then makes y
  // even.
  const int32_t hx = window->left - (dw - kMsgboxFieldWidth) / 2 - desktop_client->left;
  const int32_t hy = window->top - (dh - kMsgboxFieldHeight) / 2 - desktop_client->top;
  *x = static_cast<int16_t>(dos_coord_to_dos(1, hx));
  *y = static_cast<int16_t>(dos_coord_to_dos(1, hy) & ~1);
}

void dos_preskin_msgbox_box(DosEngine* engine, uint16_t window) {
  W16WindowInfo info{};
  W16MsgBoxInfo dialog{};
  if (window == 0 || !core_window_info(window, &info) || !core_dialog_content(window, &dialog)) return;
  uint64_t rects[kMsgboxButtons] = {};
  for (int32_t i = 0; i < kMsgboxButtons && i < dialog.button_count; ++i) {
    W16WindowInfo button{};
    // A button without a window or information keeps an all-zero rectangle.
    if (dialog.buttons[i].window != 0 && core_window_info(dialog.buttons[i].window, &button))
      rects[i] = dos_box_pack_rect(&button.window_rect);
  }
  int16_t x = 0, y = 0;
  if (!dos_box_position_of(engine, window, &x, &y)) {
    W16WindowInfo desktop{};
    const uint16_t d = core_desktop_window();
    if (d == 0 || !core_window_info(d, &desktop)) return;
    dos_msgbox_position(&info.window_rect, &desktop.client_rect, &x, &y);
  }
  DosMenuRecord r;
  dos_menu_record_from_dialog(&r, &dialog, rects, x, y);
  dos_preskin_build_box(engine, &r, 0, 0, 0, 0);
}
