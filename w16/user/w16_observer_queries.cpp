// The presentations' questions that the window manager answers here: the tree walks, the window
// snapshot and the menu-text parser. The regions live in w16_visrgn.cpp, pending paint in
// w16_paint.cpp, and the controls, menus and cursor answer in their own rooms.
#include "w16/user/w16_observer_queries.h"

#include <cstring>

#include "w16/user/w16_frame_geom.h"
#include "w16/user/w16_tree.h"
#include "w16/user/w16_window.h"

uint16_t w16_active_window() { return w16_wm.active; }
uint16_t w16_capture_window() { return w16_wm.capture; }
uint16_t w16_focus_window() { return w16_wm.focus; }
uint16_t w16_desktop_window() { return w16_wm.desktop; }

uint16_t w16_first_child(uint16_t window) {
  const W16Window* w = w16_window_record(window);
  return w != nullptr ? w->first_child : 0;
}

uint16_t w16_next_sibling(uint16_t window) {
  const W16Window* w = w16_window_record(window);
  return w != nullptr ? w->next_sibling : 0;
}

int32_t w16_window_info(uint16_t window, W16WindowInfo* out) {
  std::memset(out, 0, sizeof *out);
  const W16Window* w = w16_window_record(window);
  if (w == nullptr) return 0;
  out->hwnd = w->handle;
  if (const W16Class* c = w16_class(w->class_index))
    std::memcpy(out->class_name, c->name, strnlen(c->name, kW16ClassNameMax));  // the record is zeroed above
  out->style = w->style;
  out->ex_style = w->ex_style;
  out->id = w->id;
  out->parent = w->parent;
  out->owner = w->owner;
  out->menu = (w->style & kWsChild) != 0 ? 0 : w->menu;
  out->window_rect = w->window_rect;
  out->client_rect = w->client_rect;
  out->visible = w->visible;
  out->shown = static_cast<uint8_t>(w16_window_visible(w) != 0);
  out->enabled = static_cast<uint8_t>(w->disabled == 0);
  if (w->text != nullptr) std::strncpy(out->text, w->text, sizeof out->text - 2);
  out->serial = w->serial;
  W16FrameLayout layout;
  w16_frame_layout(w, &layout);
  out->content_rect = layout.inner;
  if (!w16_rect_is_empty(layout.caption)) out->content_rect.top = layout.caption.bottom;
  out->frame_rects[0] = layout.inner;
  out->frame_rects[1] = layout.caption;
  out->frame_rects[2] = layout.system_box;
  out->frame_rects[3] = layout.minimize_box;
  out->frame_rects[4] = layout.maximize_box;
  out->frameless = w->frameless;
  return 1;
}

int32_t w16_window_place(uint16_t window, W16WindowPlace* out) {
  *out = W16WindowPlace{};
  const W16Window* w = w16_window_record(window);
  if (w == nullptr) return 0;
  out->parent = w->parent;
  out->shown = static_cast<uint8_t>(w16_window_visible(w) != 0);
  out->window_rect = w->window_rect;
  out->client_rect = w->client_rect;
  return 1;
}

int32_t w16_menu_text_parse(const char* text, char* out, int32_t size, int32_t* mark) {
  *mark = -1;
  if (size <= 0) return 0;
  int32_t n = 0;
  for (const char* p = text; *p != '\0' && *p != '\t' && n < size - 1; ++p) {
    if (*p == '&') {
      ++p;
      if (*p == '\0' || *p == '\t') break;
      // "&&" is one "&"; any other character after a single "&" is the mnemonic.
      if (*p != '&' && *mark < 0) *mark = n;
    }
    out[n++] = *p;
  }
  out[n] = '\0';
  return n;
}
