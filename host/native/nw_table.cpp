// The native-window table and its synchronisation with the controller's game-window list:
// admission, matching, creating and destroying OS windows, restyling, retitling, restacking and
// the active look. Every OS call goes through nw_os_ops.
#include "host/native/nw_table.h"

#include <cstring>

#include "host/host_api.h"
#include "host/host_util.h"
#include "host/host_w16_hooks.h"
#include "host/host_window_choice.h"
#include "host/native/nw_drag.h"
#include "host/native/nw_geometry.h"
#include "host/native/nw_menu.h"
#include "host/native/nw_os.h"
#include "host/native/nw_trace.h"
#include "present/present_routines.h"

namespace {

constexpr uint32_t kWsPopupOs = 0x80000000u, kWsClipSiblings = 0x04000000u, kWsVisibleOs = 0x10000000u;
constexpr uint32_t kWsThickFrameOs = 0x00040000u, kWsBorderOs = 0x00800000u, kWsDlgFrameOs = 0x00400000u;
constexpr uint32_t kWsCaptionOs = 0x00C00000u, kWsSysMenuOs = 0x00080000u, kWsBoxesOs = 0x00030000u;
constexpr uint32_t kWsExNoActivate = 0x08000000u, kWsExDlgModalFrameOs = 0x00000001u;

NativeWindowSlot g_slots[kNwSlots];
NwMode g_mode;
GameWindowList g_stored;

NwOsOps& table_os() { return nw_os_ops; }
bool nonempty(const Rect& r) { return r.x0 < r.x1 && r.y0 < r.y1; }
bool same(const Rect& a, const Rect& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool m68_kind(int32_t k) { return k == 2 || k == 3; }

uint32_t host_caption_of(const GameWindowRecord& r) {
  return (r.frame_kind == 3 && !r.close_ends_program && !((r.style & kWsSysMenuOs) && (r.style & kWsBoxesOs))) ? 1
                                                                                                              : 0;
}

// The OS styles of a record (its Win16 style bits decide the boxes).
void wanted_styles(const GameWindowRecord& r, uint32_t host_caption, uint32_t* style, uint32_t* ex) {
  *style = kWsPopupOs | kWsClipSiblings;
  *ex = kWsExNoActivate;
  switch (r.frame_kind) {
    case 1: *style |= r.resizable ? kWsThickFrameOs : kWsBorderOs; break;
    case 2:
      *style |= kWsDlgFrameOs;
      *ex |= kWsExDlgModalFrameOs;
      break;
    case 3:
      if (host_caption) {
        *style |= kWsThickFrameOs;
      } else {
        *style |= kWsCaptionOs;
        if (r.style & kWsSysMenuOs) *style |= kWsSysMenuOs | (r.style & kWsBoxesOs);
        if (r.resizable) *style |= kWsThickFrameOs;
      }
      break;
    default: break;
  }
}

void set_title(NativeWindowSlot* s, const char* title) {
  std::memcpy(s->title, title, sizeof s->title);
  s->title[sizeof s->title - 1] = 0;
  char16_t* wide = host_to_wide(s->title, 1252);
  table_os().set_title(s->window, wide != nullptr ? wide : u"");
  host_free(wide);
}

void clear_slot(NativeWindowSlot* s) { std::memset(s, 0, sizeof *s); }

int32_t create_window(NativeWindowSlot* s, int32_t index, const GameWindowRecord& r) {
  clear_slot(s);
  s->host_caption = host_caption_of(r);
  wanted_styles(r, s->host_caption, &s->style, &s->ex_style);
  s->resizable = r.resizable;
  s->has_close_box = (r.style & kWsSysMenuOs) ? 1 : 0;
  s->caption_style = r.caption_style;
  std::memcpy(s->caption_colours, r.caption_colours, sizeof s->caption_colours);
  void* w = table_os().create(s->style, s->ex_style, table_os().host_window());
  if (w == nullptr) {
    clear_slot(s);
    return -1;
  }
  s->window = w;
  s->in_use = 1;
  s->kind = r.kind;
  s->frame_kind = r.frame_kind;
  s->handle = static_cast<int16_t>(r.handle);
  s->serial = r.serial;
  table_os().set_slot(w, index + 1);
  if (s->host_caption) table_os().frame_changed(w);
  if (r.frame_kind == 3) {
    nw_apply_frame_look(s);
    table_os().set_icons(w);
    if (!s->host_caption) nw_title_overlay_create(s);
  }
  return 0;
}

void destroy_slot(NativeWindowSlot* s) {
  nw_panel_picture_free(s);
  nw_drag_cancel(s);
  if (s->window != nullptr) {
    if (table_os().has_capture(s->window)) table_os().capture_to_host();
    if (s->has_menu) nw_menu_detach(s);
    ++g_mode.destroying;
    nw_title_overlay_destroy(s);
    table_os().destroy(s->window);
    --g_mode.destroying;
  }
  clear_slot(s);
}

int32_t fail(uint32_t code) {
  g_mode.failure = code;
  g_mode.failed = 1;
  nw_destroy_all();
  return -1;
}

// The list as stored: the main window's record taken out, the windows behind it not shown.
bool store_list(const GameWindowList* list) {
  std::memcpy(&g_stored, list, sizeof g_stored);
  const int32_t main = nw_geom_main_window(&g_stored);
  const int32_t was_present = g_mode.main_present;
  const int16_t was_handle = g_mode.main_handle;
  const uint32_t was_serial = g_mode.main_serial;
  if (main >= 0) {
    g_mode.main_present = 1;
    g_mode.main_handle = static_cast<int16_t>(g_stored.records[main].handle);
    g_mode.main_serial = g_stored.records[main].serial;
    std::memmove(&g_stored.records[main], &g_stored.records[main + 1],
                 sizeof(GameWindowRecord) * static_cast<size_t>(g_stored.count - main - 1));
    --g_stored.count;
    for (int32_t i = main; i < g_stored.count; ++i) {
      if (g_stored.records[i].kind == 0) g_stored.records[i].shown = 0;
    }
  } else {
    g_mode.main_present = 0;
    g_mode.main_handle = 0;
    g_mode.main_serial = 0;
  }
  return was_present != g_mode.main_present || was_handle != g_mode.main_handle || was_serial != g_mode.main_serial;
}

// Styles, host caption and close box brought into line with the record.
void restyle(NativeWindowSlot* s, const GameWindowRecord& r) {
  const uint32_t host_caption = host_caption_of(r);
  uint32_t style, ex;
  wanted_styles(r, host_caption, &style, &ex);
  s->resizable = r.resizable;
  const uint32_t close_box = (r.style & kWsSysMenuOs) ? 1 : 0;
  if (style == s->style && ex == s->ex_style && host_caption == s->host_caption) {
    if (close_box != s->has_close_box) {
      s->has_close_box = close_box;
      nw_update_caption(s, 1);
    }
    return;
  }
  const bool visible = table_os().visible(s->window) != 0;
  s->style = style;
  table_os().set_style(s->window, visible ? style | kWsVisibleOs : style, ex);
  if (ex != s->ex_style) {
    s->ex_style = ex;
    table_os().set_ex_style(s->window, style, ex);
  }
  if (host_caption != s->host_caption) {
    s->host_caption = host_caption;
    s->close_hot = 0;
    if (host_caption) nw_title_overlay_destroy(s);
  }
  s->has_close_box = close_box;
  table_os().frame_changed(s->window);
  if (!s->host_caption && !s->has_overlay && s->frame_kind == 3) nw_title_overlay_create(s);
  s->placed_rect = Rect{0, 0, 0, 0};
  nw_update_caption(s, 1);
}

// The record's rectangles in host client pixels.
void map_rects(NativeWindowSlot* s, const GameWindowRecord& r, Rect* frame, Rect* client) {
  *client = Rect{0, 0, 0, 0};
  if (r.kind == 2) {
    present_routines.wl_map_panel_rect(&r.window_rect, frame);
    const int32_t p = present_routines.tool_factor();
    s->tool_factor = p;
    if (p >= 2 && nonempty(*frame)) {
      frame->x1 = frame->x0 + (frame->x1 - frame->x0) * p;
      frame->y1 = frame->y0 + (frame->y1 - frame->y0) * p;
    }
    return;
  }
  if (!present_routines.wl_map_window_rect(&r.window_rect, frame)) return;
  if (r.kind != 0) return;
  if (present_routines.w16_window_frameless(r.handle)) {
    *client = *frame;
  } else {
    present_routines.wl_map_window_rect(&r.client_rect, client);
  }
}

void update_pieces(NativeWindowSlot* s, const GameWindowRecord& r) {
  Rect hidden[kNwPieces];
  int32_t n = nw_geom_hidden_pieces(&r, hidden, kNwPieces);
  if (n < 0) n = 0;
  Rect mapped[kNwPieces];
  int32_t m = 0;
  for (int32_t i = 0; i < n; ++i) {
    Rect c;
    present_routines.wl_map_window_rect(&hidden[i], &c);
    if (!nonempty(c)) continue;
    mapped[m++] = Rect{c.x0 - s->frame_rect.x0, c.y0 - s->frame_rect.y0, c.x1 - s->frame_rect.x0,
                       c.y1 - s->frame_rect.y0};
  }
  if (m == s->piece_count && std::memcmp(mapped, s->pieces, sizeof(Rect) * static_cast<size_t>(m)) == 0) return;
  s->piece_count = m;
  std::memcpy(s->pieces, mapped, sizeof(Rect) * static_cast<size_t>(m));
  table_os().invalidate(s->window);
}

bool table_view_exists() {
  int32_t a, b, c, d, e, f;
  return present_routines.wl_view_box(&a, &b, &c, &d, &e, &f) != 0;
}

// One record into its slot; true when the table changed.
bool sync_record(NativeWindowSlot* s, const GameWindowRecord& r, int32_t order) {
  if (present_routines.frame_pending() && s->shown && table_os().visible(s->window)) {
    s->order = order;  // the picture for a new place has not arrived yet
    return false;
  }
  bool changed = false;
  Rect frame, client;
  map_rects(s, r, &frame, &client);
  const uint32_t shown = (r.shown && nonempty(frame)) ? 1 : 0;
  s->close_ends_program = r.close_ends_program;
  s->order = order;
  s->click_mask = r.click_mask;
  std::memcpy(s->click_x, r.click_x, sizeof s->click_x);
  std::memcpy(s->click_y, r.click_y, sizeof s->click_y);
  if (s->window != nullptr) restyle(s, r);
  if (r.frame_kind == 3 && std::strncmp(r.title, s->title, sizeof s->title) != 0) {
    set_title(s, r.title);
    nw_update_caption(s, 1);
  }
  if (!shown) client = Rect{0, 0, 0, 0};
  if (shown != s->shown || !same(client, s->client_rect)) {
    changed = true;
    s->shown = shown;
    s->client_rect = client;
  }
  if (!same(frame, s->frame_rect)) {
    s->picture_dirty = 1;
    s->frame_rect = frame;
    table_os().invalidate(s->window);
  }
  if (r.kind == 2 && (r.caption_style != s->caption_style ||
                      std::memcmp(r.caption_colours, s->caption_colours, sizeof s->caption_colours) != 0)) {
    s->caption_style = r.caption_style;
    std::memcpy(s->caption_colours, r.caption_colours, sizeof s->caption_colours);
    nw_apply_frame_look(s);
    nw_update_caption(s, 1);
  }
  if (table_view_exists()) update_pieces(s, r);
  nw_place(s);
  return changed;
}

// The slot of a stored record: same kind, handle and serial, in use.
NativeWindowSlot* slot_of_record(const GameWindowRecord& r) {
  for (NativeWindowSlot& s : g_slots) {
    if (s.in_use && s.kind == r.kind && static_cast<uint16_t>(s.handle) == r.handle && s.serial == r.serial) return &s;
  }
  return nullptr;
}

int32_t native_shown_hook(uint16_t handle) { return nw_native_shown(handle); }

void install_hooks(bool on) {
  w16_host_hooks.native_window_shown = on ? native_shown_hook : host_w16_unset_window_shown;
  w16_host_hooks.track_native_window = on ? nw_track_outline : host_w16_unset_track;
}

}  // namespace

NativeWindowSlot* nw_slots() { return g_slots; }
NwMode& nw_mode() { return g_mode; }
GameWindowList& nw_stored_list() { return g_stored; }

int32_t nw_register_classes() {
  if (g_mode.classes_registered) return 0;
  if (table_os().register_class(0) != 0) {
    g_mode.failure = 1;
    return -1;
  }
  g_mode.title_class_ok = table_os().register_class(1) == 0 ? 1 : 0;
  g_mode.outline_class_ok = table_os().register_class(2) == 0 ? 1 : 0;
  g_mode.classes_registered = 1;
  return 0;
}

void nw_set_mode(int32_t on) {
  g_mode.mode_on = on ? 1 : 0;
  g_mode.reason = -1;
  present_routines.set_window_mode_68k(on ? 1 : 0);
  if (!on) {
    g_mode.panels_mode = 0;
    g_mode.panels_held = 0;
    g_mode.windows_mode = 0;
    g_mode.stack_count = 0;
    present_routines.w16_set_native_flag(0);
    install_hooks(false);
    nw_drag_cancel(nullptr);
    g_mode.main_present = 0;
    g_mode.main_handle = 0;
    g_mode.main_serial = 0;
  }
  table_os().host_invalidate();
}

int32_t nw_admit() {
  const int32_t reason = present_routines.wl_admit();
  if (reason != g_mode.reason) {
    nw_trace("admit", static_cast<uint32_t>(reason), static_cast<uint32_t>(g_mode.reason),
             reason == 0 ? "admitted" : present_routines.wl_reason(reason));
    g_mode.reason = reason;
  }
  const int32_t k = present_routines.active_kind();
  const int32_t windows = (reason == 0 && !m68_kind(k)) ? 1 : 0;
  const int32_t panels = (reason == 0 && m68_kind(k)) ? 1 : 0;
  if (panels != g_mode.panels_mode && g_mode.built) nw_destroy_all();
  g_mode.panels_mode = panels;
  g_mode.windows_mode = windows;
  if (panels) {
    g_mode.panels_held = 1;
  } else if (!(m68_kind(k) && reason == 3)) {
    g_mode.panels_held = 0;
  }
  present_routines.w16_set_native_flag((windows || g_mode.panels_held) ? 1 : 0);
  install_hooks(windows != 0);
  return reason;
}

void nw_present_sync() {
  if (!g_mode.mode_on || table_os().host_window() == nullptr || g_mode.in_sync) return;
  g_mode.in_sync = 1;
  nw_trace_open();
  if (nw_admit() != 0) {
    nw_destroy_all();
  } else {
    static GameWindowList list;
    int32_t got;
    if (g_mode.panels_mode) {
      got = present_routines.wl_68k_panels(&list);
    } else {
      const int32_t took = present_routines.reentry_enter(5, 0);
      got = present_routines.wl_windows(&list);
      if (took) present_routines.reentry_leave();
    }
    if (got == 0) {
      nw_sync(&list);
    } else if (g_mode.built) {
      nw_sync(&g_stored);
    }
  }
  g_mode.in_sync = 0;
}

int32_t nw_sync(const GameWindowList* list) {
  bool changed = false;
  if (list != &g_stored) changed = store_list(list);
  const GameWindowList& l = g_stored;
  if (l.overflow) return fail(3);
  NwSlotKey keys[kNwSlots];
  for (int32_t i = 0; i < kNwSlots; ++i) {
    const NativeWindowSlot& s = g_slots[i];
    keys[i] = NwSlotKey{s.kind, static_cast<uint16_t>(s.handle), s.serial, s.frame_kind, s.in_use};
  }
  int32_t match[kNwMatchSize];
  if (nw_geom_match(keys, kNwSlots, &l, match) != 0) return fail(3);
  for (int32_t k = 0; k < match[48]; ++k) {
    destroy_slot(&g_slots[match[49 + k]]);
    changed = true;
  }
  int32_t slot_of[kNwListMax];
  std::memcpy(slot_of, match, sizeof slot_of);
  int32_t created[kNwListMax];
  int32_t created_count = 0;
  for (int32_t k = 0; k < match[97]; ++k) {
    const int32_t rec = match[98 + k];
    int32_t free_index = -1;
    for (int32_t i = 0; i < kNwSlots && free_index < 0; ++i) {
      if (!g_slots[i].in_use) free_index = i;
    }
    if (free_index < 0 || create_window(&g_slots[free_index], free_index, l.records[rec]) != 0) {
      for (int32_t c = 0; c < created_count; ++c) destroy_slot(&g_slots[created[c]]);
      return fail(2);
    }
    created[created_count++] = free_index;
    slot_of[rec] = free_index;
    changed = true;
  }
  g_mode.built = 1;
  nw_status_widening(&l, slot_of);
  for (int32_t i = 0; i < l.count; ++i) {
    if (sync_record(&g_slots[slot_of[i]], l.records[i], i)) changed = true;
  }
  for (NativeWindowSlot& s : g_slots) {
    if (s.in_use && s.kind == 2 && s.shown && s.picture_dirty) nw_panel_refresh(&s);
  }
  nw_restack();
  nw_update_active_look();
  if (changed) {
    table_os().host_invalidate();
    for (NativeWindowSlot& s : g_slots) {
      if (s.in_use && s.shown) table_os().invalidate(s.window);
    }
  }
  return 0;
}

void nw_sync_stored() {
  if (!g_mode.mode_on || g_mode.in_sync) return;
  g_mode.in_sync = 1;
  if (g_mode.built) {
    nw_sync(&g_stored);
  } else {
    for (NativeWindowSlot& s : g_slots) {
      if (s.in_use) nw_place(&s);
    }
  }
  g_mode.in_sync = 0;
}

void nw_sync_panels_placed() {
  if (g_mode.mode_on && g_mode.panels_mode && !g_mode.in_sync) nw_sync_stored();
}

void nw_destroy_all() {
  bool any = g_mode.main_present != 0;
  for (NativeWindowSlot& s : g_slots) {
    if (s.in_use || s.window != nullptr) {
      any = true;
      destroy_slot(&s);
    }
  }
  nw_drag_cancel(nullptr);
  g_mode.built = 0;
  nw_panels_store_invalidate();
  g_mode.stack_count = 0;
  g_mode.main_present = 0;
  g_mode.main_handle = 0;
  g_mode.main_serial = 0;
  if (any) table_os().host_invalidate();
}

int32_t nw_take_failed() {
  const int32_t f = g_mode.failed;
  g_mode.failed = 0;
  return f;
}

NativeWindowSlot* host_native_window_slot(void* window) {
  if (window == nullptr) return nullptr;
  const int32_t n = table_os().slot_of(window);
  if (n < 1 || n > kNwSlots) return nullptr;
  NativeWindowSlot* s = &g_slots[n - 1];
  return (s->in_use && s->window == window) ? s : nullptr;
}

void* nw_window_for_handle(uint16_t handle) {
  if (!g_mode.mode_on || g_mode.reason != 0 || g_mode.panels_mode ||
      (g_mode.main_present && static_cast<uint16_t>(g_mode.main_handle) == handle)) {
    return table_os().host_window();
  }
  for (NativeWindowSlot& s : g_slots) {
    if (s.in_use && s.kind == 0 && static_cast<uint16_t>(s.handle) == handle) return s.window;
  }
  return nullptr;
}

NativeWindowSlot* nw_panel_slot(uint32_t number) {
  for (NativeWindowSlot& s : g_slots) {
    if (s.in_use && s.kind == 2 && s.serial == number) return &s;
  }
  return nullptr;
}

int32_t nw_is_mirrored_window(void* window) {
  return (window != nullptr && window != table_os().host_window() && host_native_window_slot(window) != nullptr) ? 1 : 0;
}

int32_t nw_windows_active() {
  return (g_mode.mode_on && g_mode.windows_mode && g_mode.main_present && table_os().host_window() != nullptr &&
          !table_os().host_fullscreen())
             ? 1 : 0;
}

int32_t nw_native_shown(uint16_t handle) {
  if (!g_mode.mode_on || !g_mode.windows_mode) return 0;
  for (NativeWindowSlot& s : g_slots) {
    if (!s.in_use || s.kind != 0 || static_cast<uint16_t>(s.handle) != handle || s.frame_kind == 0 || !s.shown) {
      continue;
    }
    if (table_os().visible(s.window)) return 1;
    if (present_routines.frame_pending() && table_os().host_shown()) return 1;
  }
  return 0;
}

void nw_restack() {
  void* collected[kNwSlots];
  int32_t n = 0;
  for (int32_t i = 0; i < g_stored.count && n < kNwSlots; ++i) {
    NativeWindowSlot* s = slot_of_record(g_stored.records[i]);
    if (s != nullptr && s->shown && s->window != nullptr) collected[n++] = s->window;
  }
  if (n == g_mode.stack_count && std::memcmp(collected, g_mode.stack, sizeof(void*) * static_cast<size_t>(n)) == 0) {
    return;
  }
  auto ours = [&](void* w) {
    for (int32_t i = 0; i < n; ++i) {
      if (collected[i] == w) return true;
      const NativeWindowSlot* s = host_native_window_slot(collected[i]);
      if (s != nullptr && s->title_overlay == w) return true;
    }
    return false;
  };
  void* anchor = table_os().above(table_os().host_window());
  while (anchor != nullptr && ours(anchor)) anchor = table_os().above(anchor);
  for (int32_t i = 0; i < n; ++i) {
    table_os().stack_below(collected[i], anchor);
    anchor = collected[i];
  }
  std::memcpy(g_mode.stack, collected, sizeof(void*) * static_cast<size_t>(n));
  g_mode.stack_count = n;
}

void nw_restack_check() {
  if (!g_mode.mode_on || g_mode.in_sync || g_mode.stack_count == 0) return;
  if (table_os().above(table_os().host_window()) == g_mode.stack[g_mode.stack_count - 1]) return;
  g_mode.stack_count = 0;
  nw_restack();
}

void nw_update_active_look() {
  const bool host_active = table_os().host_window() != nullptr && table_os().foreground() == table_os().host_window();
  for (NativeWindowSlot& s : g_slots) {
    if (!s.in_use || s.window == nullptr || s.frame_kind != 3) continue;
    const uint32_t look =
        (host_active && ((s.handle != 0 && static_cast<uint16_t>(s.handle) == g_stored.active) || s.kind == 2)) ? 1
                                                                                                                : 0;
    if (look == s.active_look) continue;
    s.active_look = look;
    table_os().nc_activate(s.window, static_cast<int32_t>(look));
    nw_update_caption(&s, 0);
  }
}

void nw_window_gone(void* window) {
  if (g_mode.destroying) return;
  NativeWindowSlot* s = host_native_window_slot(window);
  if (s == nullptr) return;
  nw_panel_picture_free(s);
  clear_slot(s);
  g_mode.stack_count = 0;
}

void nw_reset() {
  for (NativeWindowSlot& s : g_slots) clear_slot(&s);
  std::memset(&g_mode, 0, sizeof g_mode);
  g_mode.reason = -1;
  std::memset(&g_stored, 0, sizeof g_stored);
  install_hooks(false);
  nw_panels_store_invalidate();
}

void nw_install() {
  host_native_mode_ops.register_classes = nw_register_classes;
  host_native_mode_ops.set_mode = nw_set_mode;
  host_native_mode_ops.destroy_all = nw_destroy_all;
  host_native_mode_ops.failed = [] { return g_mode.failure != 0 ? int32_t{1} : int32_t{0}; };
  host_native_mode_ops.clear_failed = [] {
    g_mode.failure = 0;
    g_mode.failed = 0;
  };
  host_native_mode_ops.mode_on = [] { return g_mode.mode_on; };
  host_native_mode_ops.admit = [] {
    if (g_mode.in_sync) return;
    g_mode.in_sync = 1;
    nw_trace_open();
    nw_admit();
    g_mode.in_sync = 0;
  };
  host_native_mode_ops.admitted = [] { return g_mode.reason == 0 ? int32_t{1} : int32_t{0}; };
  host_native_mode_ops.main_window_present = [] { return g_mode.main_present; };
  host_native_mode_ops.menu_sync = nw_menu_sync;
  host_native_mode_ops.scroll_bars_shown = [] { return nw_scroll_state().bars_shown; };
  host_native_mode_ops.menu_stale = nw_menu_stale;
}

// ---- Part II of the mode
