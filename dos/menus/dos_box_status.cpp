// The anchor of a DOS box over the game's status window: boxes that stand for advisor messages sit
// on the status window's bottom edge and grow upward, half its width wide.
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/menus/dos_boxes.h"
#include "game/game_globals.h"
#include "present/core_read.h"
#include "present/core_snapshot.h"

namespace {
constexpr uint32_t kBoxStatusMinimised = 0x20000000u;
}  // namespace

int32_t dos_box_status_anchor(DosEngine* e, DosBoxAnchor* out, int16_t* half_width) {
  int32_t ok = 0;
  const uint16_t window = core_read16(gg::g_statusWindowPort.base(), &ok);
  if (!ok || window == 0) return 0;
  W16WindowInfo info{};
  if (!core_window_info(window, &info) || !info.shown || (info.style & kBoxStatusMinimised)) return 0;
  int32_t screen_w = 0;
  int32_t screen_h = 0;
  core_screen(&screen_w, &screen_h);
  if (screen_w <= 0 || screen_h <= 0) return 0;
  const W16Rect& r = e->boxes.client_anchor ? info.client_rect : info.window_rect;
  if (r.right - r.left <= 15 || r.bottom <= r.top) return 0;
  std::memset(out, 0, sizeof *out);
  out->anchor_x = r.left;
  out->anchor_y = r.bottom;
  out->screen_w = screen_w;
  out->screen_h = screen_h;
  out->above = 1;
  if (half_width) *half_width = static_cast<int16_t>((r.right - r.left) / 2);
  const int32_t kept[4] = {r.left, r.top, r.right, r.bottom};
  std::memcpy(e->boxes.status_rect, kept, sizeof kept);
  return 1;
}
