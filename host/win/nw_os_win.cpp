// The native-window mode's system on Win32: the three window classes, owned WS_EX_NOACTIVATE
// popups of the host window, their places and stacking, and copies from the back buffer's memory
// DC. game_window_proc is the mirrored windows' procedure.
#include <windows.h>
#include <dwmapi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/host_api.h"
#include "host/host_cursor.h"
#include "host/host_native_menu.h"
#include "host/host_shell_state.h"
#include "host/host_theme.h"
#include "host/host_util.h"
#include "host/host_window.h"
#include "host/native/nw_caption.h"
#include "host/native/nw_drag.h"
#include "host/native/nw_geometry.h"
#include "host/native/nw_input.h"
#include "host/native/nw_menu.h"
#include "host/native/nw_os.h"
#include "host/native/nw_scroll.h"
#include "host/native/nw_table.h"
#include "host/win/host_dialogs_win.h"
#include "host/win/host_dib_win.h"

namespace {

constexpr wchar_t kGameClass[] = L"Qor64GameWindow";
constexpr wchar_t kTitleClass[] = L"Qor64GameTitle";
constexpr wchar_t kOutlineClass[] = L"Qor64DragOutline";

HWND hw(void* w) { return static_cast<HWND>(w); }
uint32_t dpi_of(void* w);
HDC hdc(void* d) { return static_cast<HDC>(d); }
// Asks for the DC at each use, so the copy and stretch operations take whatever back buffer the
// host holds at that moment.
HDC memory_dc() { return static_cast<HDC>(host_back_buffer_dc()); }

// An off-screen picture handed out as an opaque pointer by picture_make and given back through
// picture_free. The replaced object is kept because a bitmap has to leave its DC before it can be
// deleted.
struct Picture {
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ replaced;
};

// ---- captions: fonts cached per dpi until the appearance changes
struct CaptionFonts {
  HFONT overlay[2] = {nullptr, nullptr};  // the caption font and the small caption font, anti-aliased
  UINT overlay_dpi[2] = {0, 0};
  HFONT caption = nullptr;
  UINT caption_dpi = 0;
  // Part of the cache key beside the dpi, because caption_font shrinks the font to the caption's
  // height.
  int32_t caption_height = 0;
  HFONT icon = nullptr;
  UINT icon_dpi = 0;
  // Remembers that neither icon face was found, so icon_font does not probe for them at each
  // paint; free_fonts clears it.
  bool no_icon_face = false;
};
// Owns the font handles. The font functions below return them on loan: a caller may select one
// into a DC but must not delete it, and must select it out again before free_fonts runs.
CaptionFonts g_fonts;

using MetricsForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);

// Gives null when user32.dll does not export the name, so each caller tests the result and has a
// fallback for systems without the per-dpi routine.
template <typename T>
T user32_routine(const char* name) {
  return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

// Prefers the per-dpi query, whose font heights already suit the dpi. Otherwise it reads the plain
// metrics and multiplies the two caption font heights by dpi/96: a height of -12 at 144 dpi
// becomes -18.
NONCLIENTMETRICSW metrics(UINT dpi) {
  NONCLIENTMETRICSW m{};
  m.cbSize = sizeof m;
  static const MetricsForDpi for_dpi = user32_routine<MetricsForDpi>("SystemParametersInfoForDpi");
  if (for_dpi != nullptr && for_dpi(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0, dpi)) return m;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0);
  m.lfCaptionFont.lfHeight = MulDiv(m.lfCaptionFont.lfHeight, static_cast<int>(dpi), 96);
  m.lfSmCaptionFont.lfHeight = MulDiv(m.lfSmCaptionFont.lfHeight, static_cast<int>(dpi), 96);
  return m;
}

void free_fonts() {
  for (HFONT f : g_fonts.overlay) {
    if (f != nullptr) DeleteObject(f);
  }
  if (g_fonts.caption != nullptr) DeleteObject(g_fonts.caption);
  if (g_fonts.icon != nullptr) DeleteObject(g_fonts.icon);
  // Resetting the whole record also drops the dpi keys and no_icon_face, so the next paint builds
  // the fonts afresh and looks for the icon faces again.
  g_fonts = CaptionFonts{};
}

// The caption font made to fit a caption of height h (2 pixels to spare).
HFONT caption_font(UINT dpi, int32_t h) {
  if (g_fonts.caption != nullptr && g_fonts.caption_dpi == dpi && g_fonts.caption_height == h) return g_fonts.caption;
  if (g_fonts.caption != nullptr) DeleteObject(g_fonts.caption);
  LOGFONTW lf = metrics(dpi).lfCaptionFont;
  HFONT f = CreateFontIndirectW(&lf);
  // Measures the font as realised on the screen DC, since lfHeight alone does not tell the full
  // cell height. For captions of 4 pixels or less the font stays as it is, so h - 2 below is at
  // least 3.
  if (f != nullptr && h > 4) {
    const HDC screen = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(screen, f);
    TEXTMETRICW tm{};
    GetTextMetricsW(screen, &tm);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    if (tm.tmHeight > h - 2) {
      // Scales by the room over the measured height and keeps the sign, because GDI reads a
      // negative height as character height and a positive one as cell height. With lfHeight -24,
      // a measured 32 and h 26, the result is 24 * 24 / 32 = 18, stored as -18. The floor of 1
      // avoids 0, which GDI takes as a request for a default size.
      const LONG scaled = std::max<LONG>(1, MulDiv(std::abs(lf.lfHeight), h - 2, tm.tmHeight));
      lf.lfHeight = lf.lfHeight < 0 ? -scaled : scaled;
      DeleteObject(f);
      f = CreateFontIndirectW(&lf);
    }
  }
  // A failed creation is stored as null, and the test at the top asks for a non-null font, so the
  // next call tries again.
  g_fonts.caption = f;
  g_fonts.caption_dpi = dpi;
  g_fonts.caption_height = h;
  return f;
}

// Returns null when neither icon face is installed; paint_caption_into then draws the close mark
// with lines.
HFONT icon_font(UINT dpi) {
  if (g_fonts.no_icon_face) return nullptr;
  if (g_fonts.icon != nullptr && g_fonts.icon_dpi == dpi) return g_fonts.icon;
  if (g_fonts.icon != nullptr) DeleteObject(g_fonts.icon);
  g_fonts.icon = nullptr;
  for (const wchar_t* face : {L"Segoe Fluent Icons", L"Segoe MDL2 Assets"}) {
    LOGFONTW lf{};
    // Ten pixels of character height at 96 dpi, so 15 at 144 dpi.
    lf.lfHeight = -MulDiv(10, static_cast<int>(dpi), 96);
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
    const HFONT f = CreateFontIndirectW(&lf);
    if (f == nullptr) continue;
    const HDC screen = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(screen, f);
    wchar_t got[LF_FACESIZE] = {};
    GetTextFaceW(screen, LF_FACESIZE, got);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    // CreateFontIndirectW succeeds for a face that is not installed and GDI substitutes another
    // one. Only the name of the face actually selected tells whether the wanted one is there.
    if (lstrcmpW(got, face) == 0) {
      g_fonts.icon = f;
      g_fonts.icon_dpi = dpi;
      return f;
    }
    DeleteObject(f);
  }
  g_fonts.no_icon_face = true;
  return nullptr;
}

RECT win_rect(const Rect& r) { return RECT{r.x0, r.y0, r.x1, r.y1}; }

// Shows a premultiplied 32-bit picture as the whole of a layered window placed at r: draw fills the
// picture (w x h, top-down) through dc, which holds it, or through its pixels.
template <typename Draw>
int32_t show_layered(void* layered, const Rect* r, Draw draw) {
  const int32_t w = r->x1 - r->x0, h = r->y1 - r->y0;
  const HDC screen = GetDC(nullptr);
  const HDC dc = CreateCompatibleDC(screen);
  int32_t done = 0;
  void* bits = nullptr;
  // The bitmap stays null when there is no DC or the DIB cannot be made. Drawing is then skipped,
  // the function returns 0 and the cleanup below still runs.
  const HBITMAP bitmap = dc != nullptr ? host_top_down_dib(dc, w, h, &bits) : nullptr;
  if (bitmap != nullptr) {
    const HGDIOBJ old = SelectObject(dc, bitmap);
    draw(dc, static_cast<uint32_t*>(bits), w, h);
    POINT at{r->x0, r->y0}, source{0, 0};
    SIZE size{w, h};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // Sets the window's position, size and content in one call, so it does not show the old
    // picture at the new place. AC_SRC_ALPHA takes colours already multiplied by their alpha,
    // which is why draw must leave premultiplied pixels.
    done = UpdateLayeredWindow(hw(layered), screen, &at, &size, dc, &source, 0, &blend, ULW_ALPHA) ? 1 : 0;
    // The bitmap has to be selected out before it is deleted.
    SelectObject(dc, old);
    DeleteObject(bitmap);
  }
  if (dc != nullptr) DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return done;
}

// ---- title overlays of OS captions
HFONT overlay_font(HWND window) {
  // Tool windows have the small caption, so they use the second font slot. Each slot carries its
  // own dpi, so windows of the two kinds do not evict each other's font.
  const int32_t small = (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) ? 1 : 0;
  const UINT dpi = dpi_of(window);
  if (g_fonts.overlay[small] != nullptr && g_fonts.overlay_dpi[small] == dpi) return g_fonts.overlay[small];
  if (g_fonts.overlay[small] != nullptr) DeleteObject(g_fonts.overlay[small]);
  const NONCLIENTMETRICSW m = metrics(dpi);
  LOGFONTW lf = small ? m.lfSmCaptionFont : m.lfCaptionFont;
  // Greyscale smoothing gives the three channels the same coverage. Subpixel smoothing would give
  // each its own, and overlay_draw reduces a pixel to a single coverage value.
  lf.lfQuality = ANTIALIASED_QUALITY;
  g_fonts.overlay[small] = CreateFontIndirectW(&lf);
  g_fonts.overlay_dpi[small] = dpi;
  return g_fonts.overlay[small];
}

// Fills the bar's screen rectangle and four button rectangles in the order minimise, maximise,
// help, close. Returns 0 when the bar has no height; because info starts zeroed, that is also the
// result when the window does not answer the message.
int32_t title_bar(void* window, Rect* bar, Rect* buttons) {
  TITLEBARINFOEX info{};
  info.cbSize = sizeof info;
  SendMessageW(hw(window), WM_GETTITLEBARINFOEX, 0, reinterpret_cast<LPARAM>(&info));
  *bar = Rect{info.rcTitleBar.left, info.rcTitleBar.top, info.rcTitleBar.right, info.rcTitleBar.bottom};
  // rgstate and rgrect: 0 the bar, then 2 minimise, 3 maximise, 4 help, 5 close.
  for (int32_t i = 0; i < 4; ++i) {
    const RECT& r = info.rgrect[i + 2];
    const DWORD state = info.rgstate[i + 2];
    // A button that is hidden, off screen or without width becomes an empty rectangle, so the
    // caller needs no state flags to tell which buttons are there.
    buttons[i] = (state & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)) == 0 && r.right > r.left
                     ? Rect{r.left, r.top, r.right, r.bottom}
                     : Rect{};
  }
  return info.rcTitleBar.bottom > info.rcTitleBar.top ? 1 : 0;
}

// Measures with the same cached font that overlay_draw selects, so the width matches the text
// drawn later for the same window and dpi.
int32_t measure_title(void* window, const char16_t* title) {
  const HDC screen = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(screen, overlay_font(hw(window)));
  SIZE extent{};
  GetTextExtentPoint32W(screen, reinterpret_cast<const wchar_t*>(title),
                        lstrlenW(reinterpret_cast<const wchar_t*>(title)), &extent);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  return extent.cx;
}

using SetThemeAttribute = HRESULT(WINAPI*)(HWND, int, PVOID, DWORD);
using AppThemed = BOOL(WINAPI*)();

// Tries to take the caption text over from the OS. Returns the overlay window when the theme
// agreed to leave out its text, and null when the OS goes on drawing the title, so null is an
// ordinary outcome here.
void* overlay_create(void* window) {
  // Loaded once and kept for the life of the process, because the two routine pointers below are
  // cached as well.
  static const HMODULE ux = LoadLibraryW(L"uxtheme.dll");
  static const auto themed = reinterpret_cast<AppThemed>(
      reinterpret_cast<void*>(ux != nullptr ? GetProcAddress(ux, "IsAppThemed") : nullptr));
  static const auto attribute = reinterpret_cast<SetThemeAttribute>(
      reinterpret_cast<void*>(ux != nullptr ? GetProcAddress(ux, "SetWindowThemeAttribute") : nullptr));
  struct Options {
    DWORD flags, mask;
  };
  constexpr int kNonClient = 1;  // WTA_NONCLIENT
  if (themed != nullptr && attribute != nullptr && themed()) {
    Options all{7, 7};  // no caption text, icon or system menu
    // The overlay is made only after the OS has accepted the request to omit its text; otherwise
    // the title would appear twice.
    if (SUCCEEDED(attribute(hw(window), kNonClient, &all, sizeof all))) {
      // Owned by the window it labels, so the system keeps it above that window and destroys it
      // along with it. It starts hidden at 1 x 1; the first successful overlay_draw gives it its
      // place, size and pixels.
      return CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT, kTitleClass, L"",
                             WS_POPUP, 0, 0, 1, 1, hw(window), nullptr, GetModuleHandleW(nullptr), nullptr);
    }
  }
  if (attribute != nullptr) {
    // The mask covers all three options while the flags leave bit 1 clear. That turns caption text
    // back on if it was off, and leaves the icon and system menu hidden.
    Options text_only{6, 7};  // the OS keeps the caption text
    attribute(hw(window), kNonClient, &text_only, sizeof text_only);
  }
  return nullptr;
}

int32_t overlay_draw(void* overlay, void* window, const Rect* r, const char16_t* title, uint32_t colour,
                     int32_t alpha) {
  // Draws white text on black and then turns each pixel into premultiplied colour, because GDI
  // text output does not produce a usable alpha channel.
  return show_layered(overlay, r, [&](HDC dc, uint32_t* px, int32_t w, int32_t h) {
    const HGDIOBJ old_font = SelectObject(dc, overlay_font(hw(window)));
    RECT all{0, 0, w, h};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    DrawTextW(dc, reinterpret_cast<const wchar_t*>(title), -1, &all,
              DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    SelectObject(dc, old_font);
    // GDI may batch its calls, so they have to be finished before the loop reads the pixels
    // through memory.
    GdiFlush();
    // White on black is the coverage: premultiplied text colour at that coverage times alpha.
    const uint32_t cr = colour & 0xFF, cg = (colour >> 8) & 0xFF, cb = (colour >> 16) & 0xFF;
    for (int32_t i = 0; i < w * h; ++i) {
      const uint32_t p = px[i];
      // The strongest channel is the coverage: 0 outside the glyphs, 255 inside and in between
      // along their edges.
      const uint32_t k = std::max({p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF});
      const uint32_t a = static_cast<uint32_t>(alpha) * k / 255;
      // The colour has red in its low byte while the DIB has blue there, so red moves up to bit
      // 16. Pure red (0x0000FF) with alpha 255 at coverage 128 gives a = 128 and cr * a / 255 =
      // 128, so the pixel is 0x80800000. At coverage 0 the pixel is fully transparent.
      px[i] = (a << 24) | ((cr * a / 255) << 16) | ((cg * a / 255) << 8) | (cb * a / 255);
    }
  });
}

void fill_rect(HDC dc, const RECT& r, COLORREF c) {
  const HBRUSH brush = CreateSolidBrush(c);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// Paints a host-drawn caption into dc at the caption's own place; the title's span in drawn.
int32_t paint_caption_into(HDC target, const NwCaptionPaint* p, Rect* drawn) {
  const int32_t w = p->caption.x1 - p->caption.x0, h = p->caption.y1 - p->caption.y0;
  // An empty caption or a failed allocation returns 0 and leaves *drawn as the caller had it.
  if (w <= 0 || h <= 0) return 0;
  const HDC dc = CreateCompatibleDC(target);
  if (dc == nullptr) return 0;
  void* bits = nullptr;
  const HBITMAP bitmap = host_top_down_dib(dc, w, h, &bits);
  if (bitmap == nullptr) {
    DeleteDC(dc);
    return 0;
  }
  const HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
  const HFONT font = caption_font(p->dpi, h);
  // Without a font the text is drawn in the DC's default one, and there is nothing to restore at
  // the end.
  const HGDIOBJ old_font = font != nullptr ? SelectObject(dc, font) : nullptr;
  *drawn = Rect{p->caption.x0, p->caption.y0, p->caption.x0, p->caption.y1};
  // A ready-made picture replaces the whole drawing, title and close button included. It must hold
  // w * h pixels in rows from the top down, and *drawn stays an empty span at the left edge.
  if (p->pixels != nullptr) {
    // Pending GDI work on the bitmap has to finish before its memory is written directly.
    GdiFlush();
    std::memcpy(bits, p->pixels, static_cast<size_t>(w) * h * sizeof(uint32_t));
  } else {
    fill_rect(dc, RECT{0, 0, w, h}, p->back);
    // The close button is shifted into the picture's coordinates and stretched to the caption's
    // full height. With a caption starting at x 100, a button at 560..600 becomes 460..500.
    const Rect close{p->close.x0 - p->caption.x0, 0, p->close.x1 - p->caption.x0, h};
    // The title may run up to the close button, or to the caption's right edge when the button's
    // rectangle is empty.
    const int32_t right = p->close.x1 > p->close.x0 ? close.x0 : w;
    std::wstring title;
    if (p->title != nullptr) {
      // The title arrives in code page 1252 and is copied into a wstring, so the converted buffer
      // can be freed at once. A null title or a failed conversion leaves it empty, and the caption
      // is painted without text.
      char16_t* wide = host_to_wide(p->title, 1252);
      if (wide != nullptr) title.assign(reinterpret_cast<const wchar_t*>(wide));
      host_free(wide);
    }
    SIZE extent{};
    GetTextExtentPoint32W(dc, title.c_str(), static_cast<int>(title.size()), &extent);
    int32_t fitted = 0;
    // Works in picture coordinates, from the measured width and the space left of the button. When
    // the fitted width is less than the text needs, DT_END_ELLIPSIS shortens the title; a width of
    // 0 skips it.
    const int32_t x = nw_geom_fit_span(0, w, right, extent.cx, p->margin, &fitted);
    if (fitted > 0 && !title.empty()) {
      RECT t{x, 0, x + fitted, h};
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, p->text);
      DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &t,
                DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
      *drawn = Rect{p->caption.x0 + x, p->caption.y0, p->caption.x0 + x + fitted, p->caption.y1};
    }
    if (close.x1 > close.x0) {
      if (p->close_filled) fill_rect(dc, win_rect(close), p->close_fill);
      if (const HFONT icons = icon_font(p->dpi)) {
        const HGDIOBJ was = SelectObject(dc, icons);
        RECT c = win_rect(close);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, p->glyph);
        DrawTextW(dc, L"\xE8BB", 1, &c, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, was);
      } else {
        const int32_t cx = (close.x0 + close.x1) / 2, cy = h / 2;
        // Half the cross's size: 4 pixels at 96 dpi, 6 at 144.
        const int32_t k = MulDiv(4, static_cast<int>(p->dpi), 96);
        const HPEN pen = CreatePen(PS_SOLID, 1, p->glyph);
        const HGDIOBJ was = SelectObject(dc, pen);
        MoveToEx(dc, cx - k, cy - k, nullptr);
        // LineTo leaves out its end point, so one more pixel is needed for equal arms. With cx 20
        // and k 4 the stroke covers x 16 to 24.
        LineTo(dc, cx + k + 1, cy + k + 1);
        MoveToEx(dc, cx + k, cy - k, nullptr);
        LineTo(dc, cx - k - 1, cy + k + 1);
        SelectObject(dc, was);
        DeleteObject(pen);
      }
    }
  }
  // The finished caption reaches the target in one copy, so the background does not flash before
  // the text. The caption's coordinates must be those of the target DC; for GetWindowDC they count
  // from the window's top left corner.
  BitBlt(target, p->caption.x0, p->caption.y0, w, h, dc, 0, 0, SRCCOPY);
  // Both objects are put back before the bitmap and DC go. The font itself is not deleted, since
  // it belongs to g_fonts.
  if (old_font != nullptr) SelectObject(dc, old_font);
  SelectObject(dc, old_bitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return 1;
}

// With a target, such as the DC of a print request, it paints there. With null it opens the
// window's own DC, which covers the non-client area that GetDC leaves out.
int32_t caption_paint(void* window, void* target, const NwCaptionPaint* p, Rect* drawn) {
  if (target != nullptr) return paint_caption_into(hdc(target), p, drawn);
  const HDC dc = GetWindowDC(hw(window));
  if (dc == nullptr) return 0;
  const int32_t done = paint_caption_into(dc, p, drawn);
  ReleaseDC(hw(window), dc);
  return done;
}

// ---- the mirrored windows' procedure
POINT message_point(LPARAM lparam) {
  // The halves are sign-extended because screen coordinates are negative on monitors left of or
  // above the primary one: 0xFFF6 means -10, not 65526.
  return POINT{static_cast<int16_t>(LOWORD(lparam)), static_cast<int16_t>(HIWORD(lparam))};
}

}  // namespace

// Paints the dark menu bar. Returns true with *result set when the message is dealt with; on false
// *result is untouched and the caller carries on with its own handling.
bool nw_menu_paint_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  constexpr UINT kBarPaint = 0x0091, kItemPaint = 0x0092;
  if (message == WM_NCPAINT && host_dark_menu_bar_applies(window)) {
    *result = DefWindowProcW(window, message, wparam, lparam);
    // Drawn after the default painting, which would otherwise cover the line again.
    host_draw_menu_bar_line(window);
    return true;
  }
  if ((message == kBarPaint || message == kItemPaint) && lparam != 0 && host_dark_menu_bar_applies(window)) {
    if (message == kBarPaint) {
      // Mirrors the start of the structure that lparam points to, so the order and types of these
      // fields must stay as they are.
      struct BarPaint {
        HMENU menu;
        HDC dc;
        DWORD flags;
      };
      const auto* bp = reinterpret_cast<const BarPaint*>(lparam);
      MENUBARINFO info{};
      info.cbSize = sizeof info;
      RECT outer{};
      if (GetMenuBarInfo(window, OBJID_MENU, 0, &info) && GetWindowRect(window, &outer)) {
        RECT r = info.rcBar;
        // The bar's rectangle is in screen coordinates but the DC starts at the window's corner.
        // With the window at x 300, a bar starting at 308 is painted from 8.
        OffsetRect(&r, -outer.left, -outer.top);
        r.bottom += 1;  // the line under the bar too
        fill_rect(bp->dc, r, RGB(32, 32, 32));
      }
    } else {
      host_draw_dark_menu_item(window, reinterpret_cast<const void*>(lparam));
    }
    *result = 1;
    return true;
  }
  return false;
}

namespace {

// Handles the non-client messages of windows whose caption is host-drawn. *handled turns false
// only in the default branch, and game_window_proc then treats the message like that of any other
// mirrored window.
LRESULT host_caption_message(HWND window, NativeWindowSlot* slot, UINT message, WPARAM wparam, LPARAM lparam,
                             bool* handled) {
  *handled = true;
  switch (message) {
    case WM_NCCALCSIZE: {
      // A nonzero wparam means lparam points to NCCALCSIZE_PARAMS, whose first rectangle is the
      // one to change; with zero it points to a bare RECT.
      RECT* client = wparam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0] : reinterpret_cast<RECT*>(lparam);
      // Taken before DefWindowProcW shrinks the rectangle in place, because the caption
      // calculation needs the window's original top as well as the default client area.
      const LONG top = client->top;
      const LRESULT r = DefWindowProcW(window, message, wparam, lparam);
      Rect c{client->left, client->top, client->right, client->bottom};
      nw_caption_calc_size(slot, top, &c);
      // Only top and bottom are written back, so the left and right borders stay as the system
      // computed them.
      client->top = c.y0;
      client->bottom = c.y1;
      return r;
    }
    case WM_NCHITTEST: {
      const LRESULT d = DefWindowProcW(window, message, wparam, lparam);
      const POINT p = message_point(lparam);
      return nw_caption_hit_test(slot, static_cast<int32_t>(d), p.x, p.y);
    }
    case WM_NCPAINT: {
      Rect cap, close;
      if (nw_caption_rect(slot, &cap, &close)) {
        RECT outer{};
        GetWindowRect(window, &outer);
        const HRGN region = CreateRectRgn(0, 0, 0, 0);
        // A wparam of 1 stands for the entire window; any other value is a region handle belonging
        // to the system, so it is copied rather than changed.
        if (wparam == 1) {
          SetRectRgn(region, outer.left, outer.top, outer.right, outer.bottom);
        } else {
          CombineRgn(region, reinterpret_cast<HRGN>(wparam), nullptr, RGN_COPY);
        }
        const HRGN caption = CreateRectRgn(cap.x0, cap.y0, cap.x1, cap.y1);
        // With the caption cut out of the region, the default painting draws the borders but not
        // an OS caption under the host's. The region and the caption's rectangle are both in
        // screen coordinates.
        CombineRgn(region, region, caption, RGN_DIFF);
        DefWindowProcW(window, message, reinterpret_cast<WPARAM>(region), 0);
        DeleteObject(caption);
        DeleteObject(region);
      } else {
        DefWindowProcW(window, message, wparam, lparam);
      }
      // Runs after the default painting on either path, so the host's caption ends up on top.
      nw_redraw_caption(slot);
      return 0;
    }
    case WM_NCACTIVATE: {
      // The look comes from slot->active_look, not from the message, since these windows do not
      // take activation. An lparam of -1 tells DefWindowProcW not to repaint the frame, which
      // would flash the OS caption.
      const LRESULT r = DefWindowProcW(window, message, slot->active_look ? TRUE : FALSE, -1);
      // Drops a stale highlight if the pointer has left the button, but not while it is pressed.
      if (slot->close_hot && !slot->close_pressed && !nw_pointer_on_close(slot)) slot->close_hot = 0;
      nw_redraw_caption(slot);
      return r;
    }
    case WM_NCMOUSEMOVE: {
      // A tracking request ends with the leave message it produces, so it is renewed on each move.
      // Without it no leave message would come and the close button would stay highlighted.
      TRACKMOUSEEVENT t{sizeof t, TME_LEAVE | TME_NONCLIENT, window, 0};
      TrackMouseEvent(&t);
      const int32_t hot = wparam == HTCLOSE ? 1 : 0;
      // Repaints only when the highlight changes, not on each mouse move.
      if (hot != slot->close_hot) {
        slot->close_hot = hot;
        nw_redraw_caption(slot);
      }
      return 0;
    }
    case WM_NCMOUSELEAVE:
    case WM_MOUSELEAVE:
      if (slot->close_hot) {
        slot->close_hot = 0;
        nw_redraw_caption(slot);
      }
      return 0;
    case WM_PRINT: {
      const LRESULT r = DefWindowProcW(window, message, wparam, lparam);
      // For WM_PRINT wparam is the DC to paint into; the caption goes on after the default frame.
      if (lparam & PRF_NONCLIENT) nw_paint_caption(slot, reinterpret_cast<void*>(wparam));
      return r;
    }
    default:
      *handled = false;
      return 0;
  }
}

// Offers each message to the menu code, then the panel code, then the host-drawn caption, and only
// then to the common switch, so an earlier stage can keep a message from the later ones. The slot
// may be null, since messages already arrive during creation before set_slot, so code here must
// test it before reading its fields.
LRESULT CALLBACK game_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  NativeWindowSlot* slot = host_native_window_slot(window);
  const NwMenuState& menu = nw_menu_state();
  if (menu.holder == window) nw_menu_marks(message, wparam);
  if (slot != nullptr && slot->has_menu) {
    LRESULT r = 0;
    if (nw_menu_paint_message(window, message, wparam, lparam, &r)) return r;
    int64_t result = 0;
    if (nw_menu_messages(window, message, wparam, lparam, &result)) return static_cast<LRESULT>(result);
  }
  if (slot != nullptr && slot->kind == 2) {
    const POINT p = message_point(lparam);  // screen for the non-client messages, else client
    if (nw_panel_message(window, slot, message, wparam, p.x, p.y)) return 0;
  }
  if (slot != nullptr && slot->host_caption) {
    bool handled = false;
    const LRESULT r = host_caption_message(window, slot, message, wparam, lparam, &handled);
    if (handled) return r;
  }
  switch (message) {
    case WM_DESTROY:
      // Tells the menu code while the window handle still exists; the message then goes on to the
      // default procedure.
      nw_menu_window_destroyed(window);
      break;
    case WM_NCDESTROY:
      // WM_NCDESTROY is the last message a window gets, so the window's record is released here
      // and not in WM_DESTROY, after which messages can still arrive.
      nw_window_gone(window);
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(window, &ps);
      const Rect r{ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom};
      nw_paint_window(window, dc, &r);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // every pixel comes from the picture
    case WM_SETCURSOR: {
      POINT p{};
      // Outside the client area the default procedure picks the cursor, which gives the sizing
      // arrows on the borders.
      if (LOWORD(lparam) != HTCLIENT || slot == nullptr || !GetCursorPos(&p)) break;
      ScreenToClient(window, &p);
      int32_t x, y;
      // The pointer is over the mirrored window, so its client point is mapped through the slot
      // before the host chooses a cursor. Returning 1 keeps the default procedure from setting the
      // class arrow again.
      nw_cursor_point(slot, p.x, p.y, &x, &y);
      host_cursor_for_point(x, y, 1);
      return 1;
    }
    case WM_MOUSEACTIVATE:
      // A click brings the host window forward instead of this one. MA_NOACTIVATE, unlike
      // MA_NOACTIVATEANDEAT, still lets the click itself arrive.
      nw_os_ops.host_to_front();
      return MA_NOACTIVATE;  // the host window keeps the keyboard
    case WM_CONTEXTMENU:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONUP:
      // Swallowed so that the default procedure does not open a system menu or act on these
      // buttons in the frame.
      return 0;
    case WM_NCHITTEST: {
      const LRESULT d = DefWindowProcW(window, message, wparam, lparam);
      const POINT p = message_point(lparam);
      // The default answer is passed along as well, so nw_hit_test can keep or replace what the
      // system found at that screen point.
      return nw_hit_test(window, slot, static_cast<int32_t>(d), p.x, p.y);
    }
    case WM_NCACTIVATE: {
      // As with host-drawn captions, the slot decides between the active and inactive look and
      // wparam is ignored.
      const LRESULT r = DefWindowProcW(window, message, slot != nullptr && slot->active_look ? TRUE : FALSE, lparam);
      if (menu.holder == window && host_dark_menu_bar_applies(window)) host_draw_menu_bar_line(window);
      return r;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: {
      const POINT p = message_point(lparam);
      nw_nc_button_down(window, slot, static_cast<int32_t>(wparam), p.x, p.y);
      return 0;
    }
    case WM_NCRBUTTONUP:
      nw_nc_right_up(window, slot, static_cast<int32_t>(wparam));
      return 0;
    case WM_SYSCOMMAND: {
      // The system uses the low four bits of wparam for itself, so they are masked off before
      // comparing: 0xF093 compares as SC_MOUSEMENU, 0xF090.
      const WPARAM command = wparam & 0xFFF0;
      // While menu_loop is running on this window, the menu commands must reach DefWindowProcW,
      // which runs the tracking. Passing them to nw_sys_command would keep the menu from opening.
      if ((command == SC_MOUSEMENU || command == SC_KEYMENU) && menu.tracking && menu.holder == window) break;
      nw_sys_command(window, slot, static_cast<uint32_t>(wparam));
      return 0;
    }
    case WM_CLOSE:
      // Returning 0 without the default procedure means the window is not destroyed here; what
      // happens to it is up to nw_close_message.
      nw_close_message(slot);
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: {
      const POINT p = message_point(lparam);
      nw_mouse_message(window, slot, message, static_cast<uint32_t>(wparam), p.x, p.y);
      return 0;
    }
    case WM_MOUSEWHEEL:
      // Wheel messages carry screen coordinates, so they can go to the host window unchanged.
      if (void* h = host_window_handle()) SendMessageW(hw(h), message, wparam, lparam);
      return 0;
    case WM_CAPTURECHANGED:
      // lparam is the window that gains the capture, or null when it is just released.
      nw_capture_changed(window, slot, reinterpret_cast<void*>(lparam));
      return 0;
    case WM_DPICHANGED:
      if (slot != nullptr) {
        // The remembered rectangle belongs to the old dpi, so it is emptied before nw_place works
        // out the place again. The rectangle the system suggests in lparam is not used.
        slot->placed_rect = Rect{};
        nw_place(slot);
      }
      return 0;
    case WM_TIMER:
      if (host_native_menu_timer(wparam)) return 0;
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// The title overlay and the drag outline: never active, never hit.
LRESULT CALLBACK nw_overlay_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  // Sends the mouse on to the window underneath, so the overlay does not block the caption it
  // covers.
  if (message == WM_NCHITTEST) return HTTRANSPARENT;
  return DefWindowProcW(window, message, wparam, lparam);
}

// Registers the game window class for 0, the title overlay for 1 and the drag outline for other
// values. Returns 0 on success and -1 on failure.
int32_t register_class(int32_t which) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.hInstance = GetModuleHandleW(nullptr);
  if (which == 0) {
    wc.lpfnWndProc = game_window_proc;
    wc.lpszClassName = kGameClass;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hIcon = static_cast<HICON>(LoadImageW(wc.hInstance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    wc.hIconSm = static_cast<HICON>(LoadImageW(wc.hInstance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  } else {
    wc.lpfnWndProc = nw_overlay_proc;
    wc.lpszClassName = which == 1 ? kTitleClass : kOutlineClass;
  }
  if (RegisterClassExW(&wc) != 0) return 0;
  // A class left from an earlier call counts as success, so registering twice does no harm.
  return GetLastError() == ERROR_CLASS_ALREADY_EXISTS ? 0 : -1;
}

// The icons are loaded once and shared by the windows, so destroying one window must not destroy
// them. An icon that fails to load is skipped.
void set_icons(void* w) {
  static HICON big = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                   GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  static HICON small = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                     GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  if (big != nullptr) SendMessageW(hw(w), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  if (small != nullptr) SendMessageW(hw(w), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

using AdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using DpiForWindow = UINT(WINAPI*)(HWND);

template <typename T>
T user32(const char* name) {
  return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

// Grows a client rectangle in place to the window rectangle that the styles need, for the given
// dpi if the system can do that.
void adjust(Rect* r, uint32_t style, int32_t menu, uint32_t ex_style, uint32_t dpi) {
  RECT x{r->x0, r->y0, r->x1, r->y1};
  static const AdjustForDpi for_dpi = user32<AdjustForDpi>("AdjustWindowRectExForDpi");
  if (dpi == 0 || for_dpi == nullptr || !for_dpi(&x, style, menu ? TRUE : FALSE, ex_style, dpi)) {
    // Starts again from the input, so that nothing a failed call may have written to x is carried
    // into the plain calculation. A dpi of 0 asks for that calculation directly.
    x = RECT{r->x0, r->y0, r->x1, r->y1};
    AdjustWindowRectEx(&x, style, menu ? TRUE : FALSE, ex_style);
  }
  *r = Rect{x.left, x.top, x.right, x.bottom};
}

// Falls back to 96 when the routine is missing or returns 0, as it does for an invalid window, so
// callers can divide and scale by the result.
uint32_t dpi_of(void* w) {
  static const DpiForWindow for_window = user32<DpiForWindow>("GetDpiForWindow");
  const UINT d = for_window != nullptr ? for_window(hw(w)) : 0;
  return d != 0 ? d : 96;
}

// DWM reports the visible frame without the invisible resize borders that GetWindowRect includes.
// The latter serves as a fallback when the query fails or gives an empty width.
void frame_bounds(void* w, Rect* out) {
  RECT r{};
  if (FAILED(DwmGetWindowAttribute(hw(w), DWMWA_EXTENDED_FRAME_BOUNDS, &r, sizeof r)) || r.right <= r.left) {
    GetWindowRect(hw(w), &r);
  }
  *out = Rect{r.left, r.top, r.right, r.bottom};
}

// Moves and restacks one window without activating it and without shifting its owner. Without
// SWP_NOOWNERZORDER, restacking a popup could move the host window in the z-order too.
constexpr UINT kQuiet = SWP_NOACTIVATE | SWP_NOOWNERZORDER;

// Read afresh at each use and null while there is no host window, which is why many operations
// below test it first.
HWND host_hwnd() { return hw(host_window_handle()); }

// Copies a finished w x h picture, rows from the top down. The pixels must already be
// premultiplied, because show_layered blends them with their alpha.
int32_t outline_picture(void* outline, const uint32_t* pixels, const Rect* r) {
  return show_layered(outline, r, [pixels](HDC, uint32_t* bits, int32_t w, int32_t h) {
    GdiFlush();
    std::memcpy(bits, pixels, static_cast<size_t>(w) * h * sizeof(uint32_t));
  });
}

// Reads the host window's own horizontal bar for 0 and the vertical one otherwise. Returns 0 and
// leaves *out alone when there is no host or the query fails.
int32_t scroll_info(int32_t bar, NwScrollBarInfo* out) {
  SCROLLBARINFO info{};
  info.cbSize = sizeof info;
  if (host_hwnd() == nullptr ||
      !GetScrollBarInfo(host_hwnd(), bar == 0 ? static_cast<LONG>(OBJID_HSCROLL) : static_cast<LONG>(OBJID_VSCROLL),
                        &info)) {
    return 0;
  }
  out->bar = Rect{info.rcScrollBar.left, info.rcScrollBar.top, info.rcScrollBar.right, info.rcScrollBar.bottom};
  out->arrow = info.dxyLineButton;
  out->thumb_top = info.xyThumbTop;
  out->thumb_bottom = info.xyThumbBottom;
  out->state = info.rgstate[0];
  return 1;
}

using SetTheme = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);

void scroll_theme(int32_t dark) {
  static const SetTheme set = reinterpret_cast<SetTheme>(
      reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"uxtheme.dll"), "SetWindowTheme")));
  // A null theme name takes the override away, so switching dark off returns the bars to the
  // system's normal look.
  if (set != nullptr && host_hwnd() != nullptr) set(host_hwnd(), dark ? L"DarkMode_Explorer" : nullptr, nullptr);
}

void appearance(NwAppearance* a) {
  *a = NwAppearance{};
  HIGHCONTRASTW hc{};
  hc.cbSize = sizeof hc;
  a->high_contrast = SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) && (hc.dwFlags & HCF_HIGHCONTRASTON);
  a->build = host_windows_build();
  DWORD prevalence = 0, size = sizeof prevalence;
  DWORD colour = 0;
  BOOL opaque = FALSE;
  // The colorisation colour counts only if the user's setting is exactly 1 and DWM can supply the
  // colour. If the value is absent or of another type, both fields keep their defaults.
  if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\DWM", L"ColorPrevalence", RRF_RT_REG_DWORD,
                   nullptr, &prevalence, &size) == ERROR_SUCCESS &&
      prevalence == 1 && SUCCEEDED(DwmGetColorizationColor(&colour, &opaque))) {
    a->colorisation_on = 1;
    a->colorisation = colour;
  }
  // Index 0 is the inactive look and 1 the active one.
  a->sys_caption[0] = GetSysColor(COLOR_INACTIVECAPTION);
  a->sys_caption[1] = GetSysColor(COLOR_ACTIVECAPTION);
  a->sys_text[0] = GetSysColor(COLOR_INACTIVECAPTIONTEXT);
  a->sys_text[1] = GetSysColor(COLOR_CAPTIONTEXT);
}

// Mode 0 is the light frame, any other value the dark one, and 2 also sets the caption, border and
// text colours.
void dark_frame(void* window, int32_t mode) {
  // Comes first, because the next test asks whether the theme routines are bound.
  host_theme_init();
  if (host_theme_routines_bound()) {
    using Allow = BOOL(WINAPI*)(HWND, BOOL);
    if (const auto allow = reinterpret_cast<Allow>(host_theme_ops().theme_ordinal(133))) allow(hw(window), mode != 0);
  }
  const uint32_t build = host_windows_build();
  if (const uint32_t attribute = host_dark_title_attribute(build)) {
    const BOOL on = mode != 0;
    DwmSetWindowAttribute(hw(window), attribute, &on, sizeof on);
  }
  // Build 22000 is the first of Windows 11, where DWM began to accept these colour attributes.
  if (build >= 22000) {
    constexpr DWORD kBorder = 34, kCaption = 35, kText = 36;
    const COLORREF modern[3] = {kNwModernCaption, kNwModernBorder, kNwModernText};
    // Runs in step with the modern array: caption, border, text. Changing the order of one means
    // changing the other.
    const DWORD attributes[3] = {kCaption, kBorder, kText};
    for (int32_t i = 0; i < 3; ++i) {
      // 0xFFFFFFFF is DWM's value for the default colour, so leaving mode 2 also undoes the
      // colours set earlier.
      const COLORREF c = mode == 2 ? modern[i] : 0xFFFFFFFFu;
      DwmSetWindowAttribute(hw(window), attributes[i], &c, sizeof c);
    }
  }
}

void panel_border(void* window, uint32_t colour) {
  if (host_windows_build() < 22000) return;
  constexpr DWORD kCorners = 33, kBorder = 34;
  const DWORD square = 1;
  DwmSetWindowAttribute(hw(window), kCorners, &square, sizeof square);
  const COLORREF c = colour;
  DwmSetWindowAttribute(hw(window), kBorder, &c, sizeof c);
}

// Returns 3 for fullscreen, 1 for minimised, 2 for maximised and 0 for a normal window or none.
// Fullscreen is tested first, so it wins over the window's own state.
int32_t host_state() {
  const HWND h = host_hwnd();
  if (h == nullptr) return 0;
  if (host_is_fullscreen()) return 3;
  if (IsIconic(h)) return 1;
  return IsZoomed(h) ? 2 : 0;
}

// Shrinks the size the host window will return to, not necessarily the one it has now. In
// fullscreen that size is held in the saved placement, so that one is changed instead.
void shrink_normal(int32_t dx, int32_t dy, int32_t fullscreen) {
  if (fullscreen) {
    host_shrink_fullscreen_placement(dx, dy);
    return;
  }
  WINDOWPLACEMENT p{};
  p.length = sizeof p;
  if (!GetWindowPlacement(host_hwnd(), &p)) return;
  // Only the right and bottom edges move, so the window keeps its top left corner: 1280 wide with
  // dx 80 becomes 1200. showCmd goes back as it was read, so a maximised window stays maximised.
  p.rcNormalPosition.right -= dx;
  p.rcNormalPosition.bottom -= dy;
  p.flags = 0;
  SetWindowPlacement(host_hwnd(), &p);
}

// Returns only when the menu has closed, because DefWindowProcW runs the menu's modal loop inside
// this call. The result is 0 whatever was chosen; the choice arrives as a posted WM_COMMAND, which
// take_menu_command collects.
uint32_t menu_loop(void* window, int32_t mouse, int32_t x, int32_t y, uint16_t key) {
  if (mouse) {
    // Calls the default procedure directly, since a sent message would reach game_window_proc and
    // be handled as an ordinary frame click. The system then sends SC_MOUSEMENU to the window,
    // which that procedure lets through while tracking is set.
    DefWindowProcW(hw(window), WM_NCLBUTTONDOWN, HTMENU, MAKELPARAM(x, y));
  } else {
    DefWindowProcW(hw(window), WM_SYSCOMMAND, SC_KEYMENU, key);
  }
  return 0;
}

// Takes every queued WM_COMMAND off the window's queue and returns the first menu item's id, or -1
// if there is none. Later ones are discarded, so a stale choice cannot turn up after the next
// menu.
int32_t take_menu_command(void* window) {
  MSG m;
  int32_t first = -1;
  while (PeekMessageW(&m, hw(window), WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
    // A menu choice has 0 in both the high word and lParam; accelerators put 1 in the high word
    // and controls pass their window handle in lParam.
    if (first < 0 && HIWORD(m.wParam) == 0 && m.lParam == 0) first = LOWORD(m.wParam);
  }
  return first;
}

}  // namespace

// Builds the complete table of operations and then assigns it to nw_os_ops in one go. It has to
// run before anything calls through that table, as game_window_proc does for a mouse click.
void nw_os_install() {
  NwOsOps o;
  o.register_class = register_class;
  // Created at 1 x 1 without a title; set_slot, set_title and move supply the rest later.
  // CreateWindowExW already sends messages to game_window_proc before it returns.
  o.create = [](uint32_t style, uint32_t ex, void* owner) -> void* {
    return CreateWindowExW(ex, kGameClass, L"", style, 0, 0, 1, 1, hw(owner), nullptr, GetModuleHandleW(nullptr),
                           nullptr);
  };
  o.destroy = [](void* w) { DestroyWindow(hw(w)); };
  o.set_slot = [](void* w, int32_t s) { SetWindowLongPtrW(hw(w), GWLP_USERDATA, s); };
  // User data starts at zero, so a window for which set_slot has not run reads as 0 here.
  o.slot_of = [](void* w) { return static_cast<int32_t>(GetWindowLongPtrW(hw(w), GWLP_USERDATA)); };
  // Replaces the style word only. The system keeps the old frame metrics cached until
  // frame_changed makes it calculate them again.
  o.set_style = [](void* w, uint32_t style, uint32_t) { SetWindowLongW(hw(w), GWL_STYLE, static_cast<LONG>(style)); };
  o.set_ex_style = [](void* w, uint32_t, uint32_t ex) { SetWindowLongW(hw(w), GWL_EXSTYLE, static_cast<LONG>(ex)); };
  o.frame_changed = [](void* w) {
    SetWindowPos(hw(w), nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | kQuiet);
  };
  o.set_title = [](void* w, const char16_t* t) { SetWindowTextW(hw(w), reinterpret_cast<const wchar_t*>(t)); };
  o.set_icons = set_icons;
  o.move = [](void* w, const Rect* r) {
    SetWindowPos(hw(w), nullptr, r->x0, r->y0, r->x1 - r->x0, r->y1 - r->y0, SWP_NOZORDER | kQuiet);
  };
  // SW_SHOWNA shows the window without activating it, so the keyboard stays with the host window.
  o.show = [](void* w, int32_t on) { ShowWindow(hw(w), on ? SW_SHOWNA : SW_HIDE); };
  o.visible = [](void* w) { return IsWindowVisible(hw(w)) ? int32_t{1} : int32_t{0}; };
  o.invalidate = [](void* w) { InvalidateRect(hw(w), nullptr, FALSE); };
  o.above = [](void* w) -> void* { return GetWindow(hw(w), GW_HWNDPREV); };
  // Places w directly under the anchor, or at the top of its group when the anchor is null.
  o.stack_below = [](void* w, void* anchor) {
    SetWindowPos(hw(w), anchor != nullptr ? hw(anchor) : HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | kQuiet);
  };
  o.foreground = []() -> void* { return GetForegroundWindow(); };
  // The value sent does not choose the look: game_window_proc reads slot->active_look instead, so
  // that field must be set before this call.
  o.nc_activate = [](void* w, int32_t on) { SendMessageW(hw(w), WM_NCACTIVATE, on ? TRUE : FALSE, 0); };
  o.client_origin = [](void* w, int32_t* x, int32_t* y) {
    POINT p{0, 0};
    ClientToScreen(hw(w), &p);
    *x = p.x;
    *y = p.y;
  };
  o.client_size = [](void* w, int32_t* cw, int32_t* ch) {
    RECT r{};
    GetClientRect(hw(w), &r);
    *cw = r.right;
    *ch = r.bottom;
  };
  o.adjust = adjust;
  o.dpi = dpi_of;
  // Returns 0 when the rectangle touches no monitor at all; a partial overlap counts as on a
  // monitor.
  o.on_monitor = [](const Rect* r) {
    const RECT x{r->x0, r->y0, r->x1, r->y1};
    return MonitorFromRect(&x, MONITOR_DEFAULTTONULL) != nullptr ? int32_t{1} : int32_t{0};
  };
  o.frame_bounds = frame_bounds;
  o.has_capture = [](void* w) { return GetCapture() == hw(w) ? int32_t{1} : int32_t{0}; };
  o.capture_to_host = [] { SetCapture(hw(host_window_handle())); };
  o.get_dc = [](void* w) -> void* { return GetDC(hw(w)); };
  o.release_dc = [](void* w, void* dc) { ReleaseDC(hw(w), hdc(dc)); };
  o.copy = [](void* dc, const Rect* r, int32_t sx, int32_t sy) {
    BitBlt(hdc(dc), r->x0, r->y0, r->x1 - r->x0, r->y1 - r->y0, memory_dc(), sx, sy, SRCCOPY);
  };
  o.stretch = [](void* dc, const Rect* r, const Rect* s) {
    // COLORONCOLOR drops surplus rows and columns instead of combining them, so shrinking adds no
    // mixed colours from the logical operations of the default mode. The old mode is put back
    // because the DC belongs to the caller.
    const int old = SetStretchBltMode(hdc(dc), COLORONCOLOR);
    StretchBlt(hdc(dc), r->x0, r->y0, r->x1 - r->x0, r->y1 - r->y0, memory_dc(), s->x0, s->y0, s->x1 - s->x0,
               s->y1 - s->y0, SRCCOPY);
    SetStretchBltMode(hdc(dc), old);
  };
  o.fill_black = [](void* dc, const Rect* r) {
    const RECT x{r->x0, r->y0, r->x1, r->y1};
    FillRect(hdc(dc), &x, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  };
  // Makes a DC with a bitmap selected and gives the caller direct access to its pixels. That
  // pointer is valid until picture_free; on failure the result and *pixels are both null.
  o.picture_make = [](int32_t w, int32_t h, uint32_t** pixels) -> void* {
    *pixels = nullptr;
    const HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) return nullptr;
    void* bits = nullptr;
    const HBITMAP bitmap = host_top_down_dib(dc, w, h, &bits);
    if (bitmap == nullptr) {
      DeleteDC(dc);
      return nullptr;
    }
    // SelectObject puts the bitmap in place and returns the object it replaced, which becomes the
    // third field.
    auto* p = new Picture{dc, bitmap, SelectObject(dc, bitmap)};
    *pixels = static_cast<uint32_t*>(bits);
    return p;
  };
  o.picture_free = [](void* picture) {
    auto* p = static_cast<Picture*>(picture);
    // The order matters: the bitmap is selected out first, then deleted, and the DC goes last.
    SelectObject(p->dc, p->replaced);
    DeleteObject(p->bitmap);
    DeleteDC(p->dc);
    delete p;
  };
  o.picture_show = [](void* dc, void* picture, const Rect* r) {
    GdiFlush();
    // Source and target share the same coordinates, so the picture has to be laid out like the DC
    // it is shown in and r can be just the part that needs painting.
    BitBlt(hdc(dc), r->x0, r->y0, r->x1 - r->x0, r->y1 - r->y0, static_cast<Picture*>(picture)->dc, r->x0, r->y0,
           SRCCOPY);
  };
  o.host_window = []() -> void* { return host_window_handle(); };
  o.host_shown = [] {
    const HWND h = hw(host_window_handle());
    return (h != nullptr && IsWindowVisible(h) && !IsIconic(h)) ? int32_t{1} : int32_t{0};
  };
  o.host_fullscreen = [] { return host_is_fullscreen(); };
  o.host_invalidate = [] {
    if (void* h = host_window_handle()) InvalidateRect(hw(h), nullptr, FALSE);
  };
  o.host_topmost = [] {
    return host_hwnd() != nullptr && (GetWindowLongW(host_hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST) ? int32_t{1}
                                                                                                  : int32_t{0};
  };
  // Skips the call when the host window is already in front, so clicking a mirrored window again
  // changes nothing.
  o.host_to_front = [] {
    if (host_hwnd() != nullptr && GetForegroundWindow() != host_hwnd()) SetForegroundWindow(host_hwnd());
  };
  o.set_capture = [](void* w) { SetCapture(hw(w)); };
  o.release_capture = [] { ReleaseCapture(); };
  o.cursor_pos = [](int32_t* x, int32_t* y) {
    POINT p{};
    if (!GetCursorPos(&p)) return int32_t{0};
    *x = p.x;
    *y = p.y;
    return int32_t{1};
  };
  o.window_at = [](int32_t x, int32_t y) -> void* { return WindowFromPoint(POINT{x, y}); };
  o.window_rect = [](void* w, Rect* out) {
    RECT r{};
    GetWindowRect(hw(w), &r);
    *out = Rect{r.left, r.top, r.right, r.bottom};
  };
  o.outline_create = []() -> void* {
    return CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT, kOutlineClass, L"",
                           WS_POPUP, 0, 0, 1, 1, host_hwnd(), nullptr, GetModuleHandleW(nullptr), nullptr);
  };
  o.outline_picture = outline_picture;
  // Raises the outline and shows it in the same step without activating it. A topmost host needs
  // the topmost band, or the outline would lie behind it.
  o.outline_front = [](void* outline, int32_t topmost) {
    return SetWindowPos(hw(outline), topmost ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW)
               ? int32_t{1}
               : int32_t{0};
  };
  o.outline_hide = [](void* outline) { ShowWindow(hw(outline), SW_HIDE); };
  // The mask tells the system which of the values to take; the others are filled in but ignored.
  o.scroll_set = [](int32_t bar, uint32_t mask, int32_t min, int32_t max, int32_t page, int32_t pos) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = mask;
    si.nMin = min;
    si.nMax = max;
    si.nPage = static_cast<UINT>(page);
    si.nPos = pos;
    if (host_hwnd() != nullptr) SetScrollInfo(host_hwnd(), bar == 0 ? SB_HORZ : SB_VERT, &si, TRUE);
  };
  o.scroll_show = [](int32_t on) {
    if (host_hwnd() != nullptr) ShowScrollBar(host_hwnd(), SB_BOTH, on ? TRUE : FALSE);
  };
  o.scroll_info = scroll_info;
  // With the same id a running timer is replaced, so a repeated call restarts the interval instead
  // of adding a second timer.
  o.host_timer = [](uint32_t timer, uint32_t ms) {
    if (host_hwnd() != nullptr) SetTimer(host_hwnd(), timer, ms, nullptr);
  };
  o.host_kill_timer = [](uint32_t timer) {
    if (host_hwnd() != nullptr) KillTimer(host_hwnd(), timer);
  };
  o.scroll_theme = scroll_theme;
  o.appearance = appearance;
  o.caption_paint = caption_paint;
  o.dark_frame = dark_frame;
  o.panel_border = panel_border;
  o.caption_fonts_free = free_fonts;
  o.title_bar = title_bar;
  o.measure_title = measure_title;
  o.overlay_create = overlay_create;
  o.overlay_draw = overlay_draw;
  o.host_state = host_state;
  // The work area of the monitor nearest to the host window, without the taskbar. Returns 0 and
  // leaves *out alone if there is no host window or the query fails.
  o.host_work_area = [](Rect* out) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (host_hwnd() == nullptr ||
        !GetMonitorInfoW(MonitorFromWindow(host_hwnd(), MONITOR_DEFAULTTONEAREST), &info)) {
      return int32_t{0};
    }
    *out = Rect{info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
    return int32_t{1};
  };
  o.host_place = [](const Rect* r) {
    SetWindowPos(host_hwnd(), nullptr, r->x0, r->y0, r->x1 - r->x0, r->y1 - r->y0, SWP_NOZORDER | SWP_NOACTIVATE);
  };
  o.host_shrink_normal = shrink_normal;
  o.menu_create = [](int32_t popup) -> void* { return popup ? CreatePopupMenu() : CreateMenu(); };
  o.menu_append = [](void* menu, uint32_t flags, uintptr_t item, const char16_t* text) {
    return AppendMenuW(static_cast<HMENU>(menu), flags, item, reinterpret_cast<const wchar_t*>(text)) ? int32_t{1}
                                                                                                      : int32_t{0};
  };
  o.menu_destroy = [](void* menu) { DestroyMenu(static_cast<HMENU>(menu)); };
  o.set_menu = [](void* w, void* menu) {
    return SetMenu(hw(w), static_cast<HMENU>(menu)) ? int32_t{1} : int32_t{0};
  };
  o.get_menu = [](void* w) -> void* { return GetMenu(hw(w)); };
  // Queues the message and returns at once, so the receiver handles it after the current one; 0
  // means it could not be queued.
  o.post = [](void* w, uint32_t message, uint64_t wparam, int64_t lparam) {
    return PostMessageW(hw(w), message, static_cast<WPARAM>(wparam), static_cast<LPARAM>(lparam)) ? int32_t{1}
                                                                                                   : int32_t{0};
  };
  o.tick_count = [] { return static_cast<uint32_t>(GetTickCount()); };
  o.active_window = []() -> void* { return GetActiveWindow(); };
  o.set_active = [](void* w) { SetActiveWindow(hw(w)); };
  o.menu_loop = menu_loop;
  o.take_menu_command = take_menu_command;
  o.dark_menu_bar = [](void* w) { return host_dark_menu_bar_applies(hw(w)); };
  nw_os_ops = o;
}
