// Popup levels of the menu loop. They are not windows: each is laid out from its items, the
// screen under it and its shadow is saved, it is drawn straight onto the screen and the window
// manager is told to keep its painting out of it; closing puts the saved screen back.
#include "w16/user/w16_popup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/host_api.h"
#include "host/host_w16_hooks.h"
#include "present/present_routines.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_screen.h"
#include "w16/gdi/w16_tags.h"
#include "w16/gdi/w16_text.h"
#include "w16/user/w16_frame_paint.h"
#include "w16/user/w16_layout.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_snapshot.h"
#include "w16/user/w16_winstate.h"

namespace {

// The popup elements follow the icon titles in the element table.
constexpr uint32_t kElementPopup = kW16ElementIconTitleInactive + 1;
constexpr uint32_t kElementPopupItem = kElementPopup + 1;
constexpr uint32_t kElementPopupHilite = kElementPopup + 2;
constexpr uint32_t kElementPopupSeparator = kElementPopup + 3;
constexpr uint32_t kElementPopupShadow = kElementPopup + 4;
constexpr uint16_t kDrawRestore = 12;
constexpr int32_t kSeparatorHeight = 8;
constexpr int32_t kTextGap = 34;
constexpr int32_t kAcceleratorGap = 16;
constexpr size_t kTraceListMax = 336;

W16Rect screen_rect() { return w16_make_rect(0, 0, w16_screen_width(), w16_screen_height()); }

W16Rect right_strip(const W16Rect& r) { return w16_make_rect(r.right, r.top + 2, r.right + 2, r.bottom + 2); }
W16Rect bottom_strip(const W16Rect& r) { return w16_make_rect(r.left + 2, r.bottom, r.right, r.bottom + 2); }

bool separator(const W16MenuItemView& v) { return !v.known || (v.flags & kW16MfSeparator) != 0; }

int32_t item_height(const W16MenuItemView& v, int32_t font) {
  return separator(v) ? kSeparatorHeight : w16_font_height(font) + 2;
}

// The widest text part before a tab and after it (0 when no item has a tab).
void text_widths(const W16MenuTrack* t, int32_t level, int32_t* before, int32_t* after, bool* has_tab) {
  const int32_t font = w16_frame_font();
  *before = 0;
  *after = 0;
  *has_tab = false;
  for (int32_t i = 0; i < t->levels[level].count; ++i) {
    const W16MenuItemView v = w16_menu_track_item(t, level, i);
    if (separator(v) || v.text == nullptr) continue;
    char label[kW16MenuItemTextSize];
    int32_t mark = -1;
    const int32_t n = w16_menu_text_parse(v.text, label, sizeof label, &mark);
    *before = std::max(*before, w16_text_width(font, reinterpret_cast<const uint8_t*>(label), n));
    if (const char* tab = std::strchr(v.text, '\t')) {
      *has_tab = true;
      const auto* rest = reinterpret_cast<const uint8_t*>(tab + 1);
      *after = std::max(*after, w16_text_width(font, rest, static_cast<int32_t>(std::strlen(tab + 1))));
    }
  }
}

void renew_overlays(const W16MenuTrack* t) {
  W16Rect rects[3 * (kW16MenuTrackLevels - 1)];
  int32_t n = 0;
  for (int32_t level = 1; level <= t->open; ++level) {
    const W16Rect& r = t->levels[level].rect;
    rects[n++] = r;
    rects[n++] = right_strip(r);
    rects[n++] = bottom_strip(r);
  }
  w16_set_menu_overlays(rects, n);
}

void trace_items(const W16MenuTrack* t, int32_t level) {
  if (w16_host_hooks.nw_trace == host_w16_unset_trace) return;
  std::string list;
  for (int32_t i = 0; i < t->levels[level].count; ++i) {
    const W16MenuItemView v = w16_menu_track_item(t, level, i);
    if (separator(v)) continue;
    char entry[16];
    const bool enabled = (v.flags & (kW16MfGrayed | kW16MfDisabled)) == 0;
    std::snprintf(entry, sizeof entry, "%s%u%c", list.empty() ? "" : " ", (v.flags & kW16MfPopup) != 0 ? 0u : v.id,
                  enabled ? '+' : '-');
    if (list.size() + std::strlen(entry) > kTraceListMax) break;
    list += entry;
  }
  host_nw_trace("popup", t->levels[level].menu, t->owner, list.c_str());
}

void save_under(W16MenuTrackLevel* l) {
  const W16Rect& r = l->rect;
  W16Rect cut{};
  w16_intersect_rect(&cut, w16_make_rect(r.left, r.top, r.right + 2, r.bottom + 2), screen_rect());
  l->saved_rect = cut;
  if (w16_rect_is_empty(cut)) return;
  const int32_t width = cut.right - cut.left;
  const int32_t height = cut.bottom - cut.top;
  l->saved_pixels = static_cast<uint8_t*>(host_calloc(static_cast<size_t>(width) * static_cast<size_t>(height)));
  const uint8_t* screen = w16_screen_pixels();
  const int32_t pitch = w16_screen_width();
  for (int32_t y = 0; y < height; ++y) {
    std::memcpy(l->saved_pixels + static_cast<size_t>(y) * static_cast<size_t>(width),
                screen + static_cast<size_t>(cut.top + y) * static_cast<size_t>(pitch) + cut.left,
                static_cast<size_t>(width));
  }
  if (w16_chrome_tagging_on()) l->saved_tags = w16_save_screen_tags(cut);
}

// Puts one part back from the saved screen; the screen may have shrunk since it was saved.
void restore_part(const W16MenuTrackLevel& l, const W16Rect& part) {
  W16Rect within{};
  if (!w16_intersect_rect(&within, part, l.saved_rect)) return;
  if (l.saved_pixels == nullptr) {
    w16_repaint_all_rect(within);
    return;
  }
  W16Rect cut{};
  if (!w16_intersect_rect(&cut, within, screen_rect())) return;
  const int32_t saved_width = l.saved_rect.right - l.saved_rect.left;
  uint8_t* screen = w16_screen_pixels();
  const int32_t pitch = w16_screen_width();
  for (int32_t y = cut.top; y < cut.bottom; ++y) {
    std::memcpy(screen + static_cast<size_t>(y) * static_cast<size_t>(pitch) + cut.left,
                l.saved_pixels + static_cast<size_t>(y - l.saved_rect.top) * static_cast<size_t>(saved_width) +
                    (cut.left - l.saved_rect.left),
                static_cast<size_t>(cut.right - cut.left));
  }
  // Without saved tags the plane was made after the save: the pixels were untagged then.
  if (w16_chrome_tagging_on()) w16_restore_screen_tags(l.saved_tags, l.saved_rect, cut);
  w16_mark_screen_dirty(cut);
  w16_report_screen_draw(kDrawRestore, cut, l.saved_rect);
}

void line(const W16Region* region, int32_t left, int32_t top, int32_t right, int32_t bottom, uint8_t index) {
  w16_fill_screen_colour(region, w16_make_rect(left, top, right, bottom), index);
}

}  // namespace

void w16_menu_measure_popup(const W16MenuTrack* t, int32_t level, int32_t* width, int32_t* height) {
  const int32_t font = w16_frame_font();
  *height = 2;
  for (int32_t i = 0; i < t->levels[level].count; ++i) *height += item_height(w16_menu_track_item(t, level, i), font);
  int32_t before = 0;
  int32_t after = 0;
  bool has_tab = false;
  text_widths(t, level, &before, &after, &has_tab);
  *width = before + kTextGap + (has_tab ? after + kAcceleratorGap : 0);
}

void w16_menu_open_popup(W16MenuTrack* t, int32_t select) {
  if (t->open >= kW16MenuTrackLevels - 1) return;
  const int32_t parent = t->open;
  const W16MenuTrackLevel& from = t->levels[parent];
  const int32_t sel = from.selection;
  if (sel < 0) return;
  const W16MenuItemView v = w16_menu_track_item(t, parent, sel);
  const bool system_box = parent == 0 && from.system_box != 0 && sel == 0;
  if (!v.known || (v.flags & kW16MfPopup) == 0 || (v.flags & (kW16MfGrayed | kW16MfDisabled)) != 0) return;
  const uint16_t popup = v.id;
  if (w16_menu_record(popup) == nullptr) return;
  const uint32_t position = system_box ? 0x00010000u : static_cast<uint32_t>(parent == 0 ? sel - from.system_box : sel);
  w16_send(t->owner, kWmInitMenuPopup, popup, position);
  if (!w16_is_window(t->owner)) {
    t->ended = 1;
    return;
  }
  const int32_t level = parent + 1;
  W16MenuTrackLevel& l = t->levels[level];
  std::memset(&l, 0, sizeof l);
  l.menu = popup;
  l.system_menu = system_box || from.system_menu != 0 ? 1 : 0;
  l.selection = -1;
  l.count = std::min(std::max(w16_menu_item_count(popup), 0), kW16MenuItemMax);
  if (l.count < 1) return;

  int32_t width = 0;
  int32_t height = 0;
  w16_menu_measure_popup(t, level, &width, &height);
  const int32_t screen_w = w16_screen_width();
  const int32_t screen_h = w16_screen_height();
  int32_t left = 0;
  int32_t top = 0;
  if (system_box) {
    const W16Rect& box = from.items[0];
    left = box.left;
    top = box.bottom;
    if (box.bottom + height + 2 > screen_h && box.top - height >= 0) top = box.top - height;
  } else if (parent == 0) {
    left = from.items[sel].left;
    top = t->bar.bottom - 1;
  } else {
    left = from.rect.right;
    top = from.items[sel].top - 1;
    if (left + width + 2 > screen_w && from.rect.left - width >= 0) left = from.rect.left - width;
  }
  if (left + width + 2 > screen_w) left = screen_w - width - 2;
  if (top + height + 2 > screen_h) top = screen_h - height - 2;
  left = std::max(left, 0);
  top = std::max(top, 0);
  l.rect = w16_make_rect(left, top, left + width, top + height);
  const int32_t font = w16_frame_font();
  int32_t y = top + 1;
  for (int32_t i = 0; i < l.count; ++i) {
    const int32_t h = item_height(w16_menu_track_item(t, level, i), font);
    l.items[i] = w16_make_rect(left + 1, y, left + width - 1, y + h);
    y += h;
  }
  trace_items(t, level);
  save_under(&l);
  t->open = level;
  renew_overlays(t);
  w16_menu_draw_popup(t, level);
  present_routines.emit_menu(kW16MenuEventOpen, t->owner, popup, static_cast<uint8_t>(level), -1, &l.rect);
  if (select != 0) {
    w16_menu_select(t, level, w16_menu_selectable(t, level, select > 0 ? 0 : l.count - 1, select > 0 ? 1 : -1));
  }
}

void w16_menu_close_popup(W16MenuTrack* t) {
  if (t->open <= 0) return;
  const int32_t level = t->open;
  W16MenuTrackLevel& l = t->levels[level];
  t->open = level - 1;
  renew_overlays(t);
  restore_part(l, l.rect);
  restore_part(l, right_strip(l.rect));
  restore_part(l, bottom_strip(l.rect));
  host_free(l.saved_pixels);
  host_free(l.saved_tags);
  l.saved_pixels = nullptr;
  l.saved_tags = nullptr;
  for (int32_t k = 1; k <= t->open; ++k) w16_menu_draw_popup(t, k);
  const W16Rect widened = w16_make_rect(l.rect.left, l.rect.top, l.rect.right + 2, l.rect.bottom + 2);
  present_routines.emit_menu(kW16MenuEventClose, t->owner, l.menu, static_cast<uint8_t>(level), -1, &widened);
}

void w16_menu_clip_above(const W16MenuTrack* t, int32_t level, W16Region* out) {
  w16_region_set_rect(out, screen_rect());
  for (int32_t k = level + 1; k <= t->open; ++k) {
    const W16Rect& r = t->levels[k].rect;
    w16_region_subtract_rect(out, r);
    w16_region_subtract_rect(out, right_strip(r));
    w16_region_subtract_rect(out, bottom_strip(r));
  }
}

void w16_menu_draw_item(W16MenuTrack* t, int32_t level, int32_t item, const W16Region* clip) {
  const W16MenuTrackLevel& l = t->levels[level];
  const W16Rect& r = l.items[item];
  // The marks stay inside their item even in a font too small to hold them.
  W16Region within;
  w16_region_copy(&within, clip);
  w16_region_clip_rect(&within, r);
  const W16Region* region = &within;
  const W16MenuItemView v = w16_menu_track_item(t, level, item);
  const bool skin = w16_skin_active() != 0;
  if (separator(v)) {
    w16_set_chrome_part(kElementPopupSeparator, r);
    w16_fill_screen_colour(region, r, w16_frame_index(kW16ColourWhite));
    line(region, r.left, r.top + 3, r.right, r.top + 4, w16_frame_index(skin ? kW16ColourDarkGrey : kW16ColourBlack));
    return;
  }
  const bool selected = l.selection == item;
  w16_set_chrome_part(selected ? kElementPopupHilite : kElementPopupItem, r);
  const uint32_t background = selected ? (skin ? kW16ColourBlack : kW16ColourNavy) : kW16ColourWhite;
  const uint32_t colour = (v.flags & kW16MfGrayed) != 0 ? kW16ColourDarkGrey
                          : selected                   ? kW16ColourWhite
                                                       : kW16ColourBlack;
  const uint8_t index = w16_frame_index(colour);
  w16_fill_screen_colour(region, r, w16_frame_index(background));
  const char* text = v.text != nullptr ? v.text : "";
  w16_draw_menu_text(region, r, r.left + 16, r.top + 1, text, index);
  if (const char* tab = std::strchr(text, '\t')) {
    int32_t before = 0;
    int32_t after = 0;
    bool has_tab = false;
    text_widths(t, level, &before, &after, &has_tab);
    w16_draw_screen_text(region, r, l.rect.left + 33 + before, r.top + 1, tab + 1,
                         static_cast<int32_t>(std::strlen(tab + 1)), index);
  }
  if ((v.flags & kW16MfChecked) != 0) {
    const int32_t c = r.top + (r.bottom - r.top - 7) / 2;
    const int32_t starts[7] = {c + 2, c + 3, c + 4, c + 3, c + 2, c + 1, c};
    for (int32_t k = 0; k < 7; ++k) line(region, r.left + 4 + k, starts[k], r.left + 5 + k, starts[k] + 2, index);
  }
  if ((v.flags & kW16MfPopup) != 0) {
    const int32_t m = (r.top + r.bottom) / 2;
    const int32_t widths[7] = {1, 2, 3, 4, 3, 2, 1};
    const uint8_t arrow = w16_frame_index(selected ? kW16ColourWhite : kW16ColourBlack);
    for (int32_t k = 0; k < 7; ++k) line(region, r.right - 12, m - 3 + k, r.right - 12 + widths[k], m - 2 + k, arrow);
  }
}

void w16_menu_draw_popup(W16MenuTrack* t, int32_t level) {
  const W16MenuTrackLevel& l = t->levels[level];
  W16Region region;
  w16_menu_clip_above(t, level, &region);
  w16_set_chrome_part(kElementPopup, l.rect);
  w16_fill_screen_colour(&region, l.rect, w16_frame_index(kW16ColourBlack));
  for (int32_t i = 0; i < l.count; ++i) w16_menu_draw_item(t, level, i, &region);
  const W16Rect& r = l.rect;
  if (w16_skin_active()) {
    w16_set_chrome_part(kElementPopupShadow, right_strip(r));
    line(&region, r.right, r.top + 2, r.right + 1, r.bottom + 2, w16_frame_index(kW16ColourBlack));
    w16_set_chrome_part(kElementPopupShadow, bottom_strip(r));
    line(&region, r.left + 2, r.bottom, r.right + 1, r.bottom + 1, w16_frame_index(kW16ColourBlack));
  } else {
    w16_set_chrome_part(kElementPopupShadow, right_strip(r));
    w16_fill_screen_colour(&region, right_strip(r), w16_frame_index(kW16ColourDarkGrey));
    w16_set_chrome_part(kElementPopupShadow, bottom_strip(r));
    w16_fill_screen_colour(&region, bottom_strip(r), w16_frame_index(kW16ColourDarkGrey));
  }
  w16_set_chrome_element(kW16ElementNone, nullptr);
}

void w16_menu_redraw_item(W16MenuTrack* t, int32_t level, int32_t item) {
  if (level <= 0 || item < 0 || item >= t->levels[level].count) return;
  W16Region region;
  w16_menu_clip_above(t, level, &region);
  w16_menu_draw_item(t, level, item, &region);
  w16_set_chrome_element(kW16ElementNone, nullptr);
}
