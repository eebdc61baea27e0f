// Frame metrics, the frame layout, the default client rectangle and the default hit test.
#include "w16/user/w16_frame_geom.h"

#include "w16/w16_stubs.h"

namespace {
// Left and top edges count as inside, right and bottom do not, so neighbouring rectangles never
// share a point and a zero rectangle contains none.
int32_t contains(const W16Rect& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

W16Rect make_rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return W16Rect{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                 static_cast<int16_t>(bottom)};
}

// Every bit of kWsCaption must be set. A plain nonzero test would also accept a window that has
// just a border or just a dialog frame.
bool has_caption(uint32_t style) { return (style & kWsCaption) == kWsCaption; }
}  // namespace

int32_t w16_frame_border(uint32_t style, uint32_t ex_style) {
  // Tested first, so a dialog frame wins over a thick one. A captioned window carries both the
  // border and the dialog bit, fails the second half and falls through to 3 or 1.
  if ((ex_style & kWsExDlgModalFrame) != 0 || ((style & kWsDlgFrame) != 0 && (style & kWsBorder) == 0)) return 4;
  if ((style & kWsThickFrame) != 0) return 3;
  if ((style & kWsBorder) != 0) return 1;
  return 0;
}

int32_t w16_window_has_menu_bar(const W16Window* w) {
  return (w->style & kWsChild) == 0 && w->menu != 0 && !w16_native_menus_active();
}

void w16_default_client_rect(const W16Window* w, W16Rect* out) {
  const W16Rect& r = w->window_rect;
  // A minimized window has no frame parts, so its client area is the whole window.
  if ((w->style & kWsMinimize) != 0) {
    *out = r;
    return;
  }
  const int32_t b = w16_frame_border(w->style, w->ex_style);
  // A thick-framed window at 0,0,200,100 with a caption and a vertical scroll bar gets left 3, top
  // 3 + 19 = 22, right 197 - 16 = 181 and bottom 97.
  int32_t left = r.left + b, top = r.top + b, right = r.right - b, bottom = r.bottom - b;
  if (has_caption(w->style)) top += kW16CaptionHeight;
  if (w16_window_has_menu_bar(w)) top += kW16MenuBarHeight;
  if ((w->style & kWsVScroll) != 0) right -= kW16ScrollBarWidth;
  if ((w->style & kWsHScroll) != 0) bottom -= kW16ScrollBarWidth;
  // Clamped after all deductions: a window too small for its frame gets an empty client rectangle,
  // not an inverted one.
  if (right < left) right = left;
  if (bottom < top) bottom = top;
  *out = make_rect(left, top, right, bottom);
}

void w16_frame_layout(const W16Window* w, W16FrameLayout* out) {
  *out = W16FrameLayout{};
  const W16Rect& r = w->window_rect;
  if ((w->style & kWsMinimize) != 0) {
    out->inner = r;
    return;
  }
  const int32_t b = w16_frame_border(w->style, w->ex_style);
  const W16Rect inner = make_rect(r.left + b, r.top + b, r.right - b, r.bottom - b);
  out->inner = inner;
  int32_t bar_top = inner.top;
  if (has_caption(w->style)) {
    out->caption = make_rect(inner.left, inner.top, inner.right, inner.top + kW16CaptionHeight);
    bar_top += kW16CaptionHeight;
    if ((w->style & kWsSysMenu) != 0) out->system_box = make_rect(inner.left, inner.top, inner.left + 18, inner.top + 18);
    if ((w->style & kWsMaximizeBox) != 0) {
      out->maximize_box = make_rect(inner.right - 18, inner.top, inner.right, inner.top + 18);
    }
    if ((w->style & kWsMinimizeBox) != 0) {
      // The minimize box stands left of the maximize box or takes its place. With inner.right at
      // 197 the boxes cover 179 to 197 and 161 to 179.
      const int32_t end = (w->style & kWsMaximizeBox) != 0 ? out->maximize_box.left : inner.right;
      out->minimize_box = make_rect(end - 18, inner.top, end, inner.top + 18);
    }
  }
  if (w16_window_has_menu_bar(w)) out->menu_bar = make_rect(inner.left, bar_top, inner.right, bar_top + kW16MenuBarHeight);
  // The scroll bars fill the space between the client rectangle and the border, so client_rect
  // must be current before the layout is computed.
  const W16Rect& c = w->client_rect;
  if ((w->style & kWsVScroll) != 0) out->vscroll = make_rect(c.right, c.top, inner.right, c.bottom);
  if ((w->style & kWsHScroll) != 0) out->hscroll = make_rect(c.left, c.bottom, c.right, inner.bottom);
  if ((w->style & (kWsVScroll | kWsHScroll)) == (kWsVScroll | kWsHScroll)) {
    out->size_box = make_rect(c.right, c.bottom, inner.right, inner.bottom);
  }
}

int16_t w16_nc_hit_test(const W16Window* w, int32_t x, int32_t y) {
  const W16Rect& r = w->window_rect;
  if (!contains(r, x, y)) return kHtNowhere;
  if ((w->style & kWsMinimize) != 0) return kHtCaption;
  if (contains(w->client_rect, x, y)) return kHtClient;
  W16FrameLayout f;
  w16_frame_layout(w, &f);
  if (!contains(f.inner, x, y)) {
    // The style bit alone is not enough: a thick-frame window that also has a modal dialog frame
    // has a border of 4 and answers kHtBorder.
    const bool sizing = (w->style & kWsThickFrame) != 0 && w16_frame_border(w->style, w->ex_style) == 3;
    if (!sizing) return kHtBorder;
    // Corners reach 18 pixels along both edges, measured from the window rectangle.
    const auto by_column = [&](int16_t first, int16_t middle, int16_t last) {
      return x < r.left + 18 ? first : x < r.right - 18 ? middle : last;
    };
    const auto by_row = [&](int16_t first, int16_t middle, int16_t last) {
      return y < r.top + 18 ? first : y < r.bottom - 18 ? middle : last;
    };
    // The top edge is tested before the sides, and both helpers give the same corner code where
    // the edges meet.
    if (y < f.inner.top) return by_column(kHtTopLeft, kHtTop, kHtTopRight);
    if (x >= f.inner.right) return by_row(kHtTopRight, kHtRight, kHtBottomRight);
    if (x < f.inner.left) return by_row(kHtTopLeft, kHtLeft, kHtBottomLeft);
    return by_column(kHtBottomLeft, kHtBottom, kHtBottomRight);
  }
  const struct {
    const W16Rect& rect;
    int16_t code;
  } parts[] = {
      {f.size_box, kHtGrowBox},   {f.vscroll, kHtVScroll},      {f.hscroll, kHtHScroll},
      {f.menu_bar, kHtMenu},      {f.system_box, kHtSysMenu},   {f.minimize_box, kHtReduce},
      {f.maximize_box, kHtZoom},  {f.caption, kHtCaption},
  };
  // The first match wins. The boxes lie within the caption, so the caption comes last; absent
  // parts are zero rectangles and never match.
  for (const auto& p : parts) {
    if (contains(p.rect, x, y)) return p.code;
  }
  // Reached inside the border where no part lies, for instance when the client rectangle is
  // smaller than the default.
  return kHtNowhere;
}
