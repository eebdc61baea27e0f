// The native game menu bar. The OS menu is a copy of the w16 menu bar made again whenever w16's
// menus change; it moves between OS windows with the game's menu-bar window. The OS menu loop runs
// inside w16's menu loop (the game keeps running through the 15 ms keep-alive timer), and the
// command it chooses is taken out of the OS queue so that the game gets it once, from w16.
#include "host/native/nw_menu.h"

#include "host/host_api.h"
#include "host/host_native_menu.h"
#include "host/host_util.h"
#include "host/host_window_choice.h"
#include "host/native/nw_input.h"
#include "host/native/nw_os.h"
#include "host/native/nw_table.h"
#include "present/present_routines.h"

namespace {

constexpr uint32_t kWmCommand = 0x0111, kWmInitMenu = 0x0116, kWmInitMenuPopup = 0x0117, kWmEnterIdle = 0x0121;
constexpr uint32_t kWmUninitMenuPopup = 0x0125, kWmExitMenuLoop = 0x0212;
constexpr uint32_t kMenuWmNcLButtonDown = 0x00A1, kMenuWmNcLButtonDblClk = 0x00A3;
constexpr uint64_t kHtMenu = 5, kMsgfMenu = 2;
constexpr uint16_t kW16Separator = 0x0800, kW16Popup = 0x0010;
constexpr uint32_t kMfSeparator = 0x0800, kMfPopup = 0x0010, kKeptFlags = 0x406B;
constexpr uint32_t kClickMs = 1000;

NwOsOps& menu_os() { return nw_os_ops; }
NwMenuState g_m{};

void mark(const char* text) {
  if (g_m.tracking && present_routines.speed_log_on()) present_routines.speed_log_mark(text);
}

bool mode_admitted() { return host_native_mode_ops.mode_on() != 0 && host_native_mode_ops.admitted() != 0; }

void detach() {
  void* old = g_m.holder;
  g_m.holder = nullptr;
  if (old == nullptr || g_m.native_menu == nullptr || menu_os().get_menu(old) != g_m.native_menu) return;
  menu_os().set_menu(old, nullptr);
  if (old == menu_os().host_window()) {
    nw_shrink_host(&g_m.growth);
  } else {
    nw_set_menu_flag(old, 0);
  }
}

struct TrackContext {
  int32_t mouse;
  uint16_t key;
};

uint32_t run_loop(void* window, void* context) {
  const auto* c = static_cast<const TrackContext*>(context);
  return menu_os().menu_loop(window, c->mouse, g_m.click_x, g_m.click_y, c->key);
}

}  // namespace

NwMenuState& nw_menu_state() { return g_m; }
void nw_menu_reset() { g_m = NwMenuState{}; }

int32_t nw_menu_wanted() {
  const int32_t setting = host_window_choice().applied.native_menu != 0 && present_routines.active_kind() == 0;
  return setting || mode_admitted() ? 1 : 0;
}

void* nw_menu_build(uint16_t menu, int32_t depth) {
  void* out = menu_os().menu_create(depth > 0 ? 1 : 0);
  if (out == nullptr) return nullptr;
  bool ok = true;
  for (int32_t i = 0; ok; ++i) {
    uint16_t flags = 0, id = 0;
    char text[80] = {};
    if (!present_routines.w16_menu_item_info(menu, i, &flags, &id, text, sizeof text)) break;
    if (flags & kW16Separator) {
      ok = menu_os().menu_append(out, kMfSeparator, 0, nullptr) != 0;
      continue;
    }
    char16_t* wide = host_to_wide(text, 1252);
    const char16_t* label = wide != nullptr ? wide : u"";
    if (flags & kW16Popup) {
      void* sub = depth <= 2 ? nw_menu_build(id, depth + 1) : nullptr;
      ok = sub != nullptr && menu_os().menu_append(out, kMfPopup | (flags & kKeptFlags), reinterpret_cast<uintptr_t>(sub),
                                             label) != 0;
      if (!ok && sub != nullptr) menu_os().menu_destroy(sub);
    } else {
      ok = menu_os().menu_append(out, flags & kKeptFlags, id, label) != 0;
    }
    host_free(wide);
  }
  if (!ok) {
    menu_os().menu_destroy(out);
    return nullptr;
  }
  return out;
}

void nw_menu_attach(void* w) {
  if (g_m.native_menu == nullptr) return;
  if (w == g_m.holder && (w == nullptr || menu_os().get_menu(w) == g_m.native_menu)) return;
  detach();
  if (w == nullptr) return;
  void* host = menu_os().host_window();
  int32_t cw = 0, ch = 0;
  const bool noted = w == host && mode_admitted();
  if (noted) menu_os().client_size(host, &cw, &ch);
  if (!menu_os().set_menu(w, g_m.native_menu)) return;
  g_m.holder = w;
  if (w != host) {
    nw_set_menu_flag(w, 1);
  } else if (noted) {
    nw_grow_host(&g_m.growth, cw, ch);
  }
}

void nw_menu_drop() {
  detach();
  if (g_m.native_menu != nullptr) menu_os().menu_destroy(g_m.native_menu);
  g_m.native_menu = nullptr;
  g_m.window = 0;
  g_m.serial = 0;
}

void nw_menu_detach(NativeWindowSlot* s) {
  if (s->window != nullptr && s->window == g_m.holder) detach();
  s->has_menu = 0;
}

void nw_menu_window_destroyed(void* window) {
  if (window == nullptr || window != g_m.holder) return;
  if (g_m.native_menu != nullptr && menu_os().get_menu(window) == g_m.native_menu) menu_os().set_menu(window, nullptr);
  g_m.holder = nullptr;
}

void nw_menu_sync() {
  if (g_m.tracking) return;
  present_routines.w16_request_native_menus(nw_menu_wanted());
  uint16_t menu = 0;
  uint32_t serial = 0;
  const uint16_t handle = present_routines.w16_menu_bar_window(&menu, &serial);
  if (handle == 0 || menu_os().host_window() == nullptr) {
    nw_menu_drop();
    return;
  }
  void* holder = nw_window_for_handle(handle);
  if (handle != g_m.window || serial != g_m.serial) {
    g_m.window = handle;
    g_m.serial = serial;
    if (void* built = nw_menu_build(menu, 0)) {
      if (holder == nullptr || holder != g_m.holder) {
        detach();
        if (g_m.native_menu != nullptr) menu_os().menu_destroy(g_m.native_menu);
        g_m.native_menu = built;
      } else if (g_m.native_menu == nullptr) {
        g_m.native_menu = built;
      } else if (menu_os().set_menu(holder, built)) {
        menu_os().menu_destroy(g_m.native_menu);
        g_m.native_menu = built;
        if (holder != menu_os().host_window()) nw_set_menu_flag(holder, 1);
      } else {
        menu_os().menu_destroy(built);
      }
    }
  }
  nw_menu_attach(holder);
}

int32_t nw_menu_stale() {
  void* host = menu_os().host_window();
  if (host == nullptr || g_m.tracking) return 0;
  uint16_t menu = 0;
  uint32_t serial = 0;
  const uint16_t handle = present_routines.w16_menu_bar_window(&menu, &serial);
  const bool on_host = g_m.holder == host && g_m.native_menu != nullptr;
  if (handle == 0) return on_host ? 1 : 0;
  const bool wants_host = nw_window_for_handle(handle) == host;
  if (wants_host != on_host) return 1;
  return wants_host && (handle != g_m.window || serial != g_m.serial) ? 1 : 0;
}

int32_t nw_menu_messages(void* window, uint32_t message, uint64_t wparam, int64_t lparam, int64_t* result) {
  switch (message) {
    case kMenuWmNcLButtonDown:
    case kMenuWmNcLButtonDblClk:
      if (wparam != kHtMenu || g_m.native_menu == nullptr || window != g_m.holder || g_m.tracking ||
          menu_os().get_menu(window) != g_m.native_menu) {
        return 0;
      }
      g_m.click_x = static_cast<int16_t>(lparam & 0xFFFF);
      g_m.click_y = static_cast<int16_t>((lparam >> 16) & 0xFFFF);
      if (present_routines.w16_open_native_menu()) g_m.click_tick = menu_os().tick_count() | 1u;
      *result = 0;
      return 1;
    case kWmCommand:
      if (!g_m.tracking || lparam != 0 || ((wparam >> 16) & 0xFFFF) != 0) return 0;
      g_m.command = static_cast<uint16_t>(wparam);
      *result = 0;
      return 1;
    case kWmInitMenu:
      if (g_m.tracking && nw_is_mirrored_window(window)) present_routines.present_w16_screen();
      return 0;
    default:
      return 0;
  }
}

void nw_menu_marks(uint32_t message, uint64_t wparam) {
  if (!g_m.tracking || !present_routines.speed_log_on()) return;
  switch (message) {
    case kWmInitMenuPopup:
      g_m.idle_marked = 0;
      mark("popup");
      break;
    case kWmEnterIdle:
      if (wparam == kMsgfMenu && !g_m.idle_marked) {
        g_m.idle_marked = 1;
        mark("idle");
      }
      break;
    case kWmUninitMenuPopup: mark("popup-gone"); break;
    case kWmExitMenuLoop: mark("exit"); break;
    default: break;
  }
}

int32_t nw_menu_click_pending() {
  if (g_m.click_tick == 0) return 0;
  if (menu_os().tick_count() - (g_m.click_tick & ~1u) < kClickMs) return 1;
  g_m.click_tick = 0;
  return 0;
}

uint16_t nw_menu_track(int32_t mouse, uint16_t key) {
  void* host = menu_os().host_window();
  void* holder = g_m.holder;
  if (host == nullptr || g_m.tracking || g_m.native_menu == nullptr || holder == nullptr ||
      menu_os().get_menu(holder) != g_m.native_menu || !menu_os().visible(holder)) {
    return 0;
  }
  g_m.tracking = 1;
  mark("track");
  g_m.command = 0;
  g_m.click_tick = 0;
  if (holder != host) {
    g_m.on_mirror = 1;
    menu_os().set_active(holder);
    nw_restack();
  }
  TrackContext context{mouse, static_cast<uint16_t>(key & 0xFF)};
  host_native_menu_run(holder, run_loop, &context);
  mark("track-end");
  g_m.tracking = 0;
  if (g_m.on_mirror) {
    g_m.on_mirror = 0;
    void* active = menu_os().active_window();
    if (active == holder || nw_is_mirrored_window(active)) {
      menu_os().set_active(host);
    } else if (active == host) {
      nw_update_active_look();
    } else {
      menu_os().nc_activate(host, 0);
      nw_update_active_look();
      nw_host_routines().release_all();
    }
    nw_restack();
  }
  const int32_t queued = menu_os().take_menu_command(holder);
  return queued >= 0 ? static_cast<uint16_t>(queued) : g_m.command;
}

void nw_menu_post(uint16_t message, uint16_t wparam, uint32_t lparam) {
  void* host = menu_os().host_window();
  if (!g_m.tracking || host == nullptr) return;
  menu_os().post(g_m.on_mirror ? g_m.holder : host, message, wparam, static_cast<int64_t>(lparam));
}

void nw_host_growth(int32_t* dx, int32_t* dy) {
  *dx = *dy = 0;
  for (const NwGrowth* g : {&nw_scroll_state().growth, &g_m.growth}) {
    if (!g->grown) continue;
    *dx += g->dx;
    *dy += g->dy;
  }
}
