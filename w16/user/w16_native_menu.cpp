// The native menu branch. The host runs its own menu loop; w16 holds the tracking flag and the
// capture meanwhile, serves the game's queue from the host's timer, forwards the keys to the
// host's menu and drops the mouse, which belongs to the host's menu while it is open.
#include "w16/user/w16_native_menu.h"

#include "host/host_w16_hooks.h"
#include "w16/kernel/w16_platform.h"
#include "w16/user/w16_menu_track.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_queue_api.h"
#include "w16/user/w16_user_defs.h"
#include "w16/user/w16_window.h"
#include "w16/user/w16_winstate.h"
#include "w16/w16_imports.h"

namespace {

constexpr uint32_t kNativeMenuMsgBytes = 18;
constexpr uint16_t kNativeMenuPmRemove = 1;
constexpr int32_t kStepMessages = 64;

uint16_t g_native_window = 0;

bool holds_capture(uint16_t window) { return window != 0 && w16_is_window(window) && w16_wm.capture == window; }

}  // namespace

uint16_t w16_native_menu_window() { return g_native_window; }

void w16_menu_native_loop(uint16_t window, uint16_t menu, int32_t mouse, uint32_t lparam) {
  if (w16_host_hooks.native_menu_loop == host_w16_unset_menu_loop || !w16_tracking_enter()) return;
  w16_send(window, kWmInitMenu, menu, 0);
  if (!w16_is_window(window)) {
    w16_tracking_leave();
    return;
  }
  SetCapture(window);
  g_native_window = window;
  host_nw_trace("menu", static_cast<uint32_t>(mouse), window, "the native menu's loop (OPT-DISPLAY-NATIVE-MENU)");
  const uint16_t id = host_native_menu_loop(mouse, mouse != 0 ? 0 : static_cast<uint16_t>(lparam & 0xFF));
  g_native_window = 0;
  if (w16_wm.capture == window) ReleaseCapture();
  const W16Window* w = w16_window_record(window);
  if (w != nullptr) {
    w16_send(window, kWmMenuSelect, 0, 0x0000FFFF);
    w = w16_window_record(window);
    if (id != 0 && w != nullptr && w->menu == menu && w16_menu_command_state(menu, id) == 0) {
      host_nw_trace("menu", id, window, nullptr);
      w16_post_message(window, kWmCommand, id, 0);
    }
  }
  w16_tracking_leave();
}

int32_t w16_menu_loop_step() {
  int32_t result = g_native_window != 0 ? 1 : 0;
  const uint32_t mark = w16_scratch_mark();
  const FarPtr msg = w16_scratch_alloc(kNativeMenuMsgBytes);
  for (int32_t n = 0; result == 1 && n < kStepMessages; ++n) {
    if (PeekMessage(msg, 0, 0, 0, kNativeMenuPmRemove) == 0) break;
    const auto message = static_cast<uint16_t>(vm_read16(vm_far_add(msg, 2)));
    const auto wparam = static_cast<uint16_t>(vm_read16(vm_far_add(msg, 4)));
    if (message == kWmQuit) {
      PostQuitMessage(static_cast<int16_t>(wparam));
      result = 0;
    } else if (message == kWmKeyDown || message == kWmKeyUp || message == kWmSysKeyDown || message == kWmSysKeyUp) {
      host_forward_menu_key(message, wparam, vm_read32(vm_far_add(msg, 6)));
    } else if ((message >= kWmKeyDown && message <= 0x0108) || (message >= kWmMouseMove && message <= kWmMButtonDblClk) ||
               (message >= kWmNcMouseMove && message <= kWmNcMouseMove + 9)) {
      // Dropped: characters and the mouse belong to the host's menu while it is open.
    } else {
      DispatchMessage(msg);
    }
    if (!holds_capture(g_native_window)) result = 0;
  }
  w16_scratch_release(mark);
  return result;
}
