// City names in DOS art: placed under their square in the DOS font and shortened to the room the
// clip leaves on the right. Positions are surface pixels; the text's widths are DOS pixels of a
// scale-2 port, half the surface's.
#include <cstring>

#include "dos/dos_routines.h"
#include "present/pres_translit.h"
#include "zoom/dos/zoom_dos_hooks.h"
#include "zoom/dos/zoom_dos_square.h"
#include "zoom/zoom_state.h"

namespace {

// The DOS font on a scale-2 port that draws nowhere: what the placement measures with.
DosPort dos_label_measure_port() {
  DosPort port{};
  port.font = 1;
  port.scale = 2;
  return port;
}

// Takes 64 bits so that callers can add first and clamp afterwards: 40000 becomes 32767 instead of
// turning negative.
int32_t dos_label_i16(int64_t v) { return static_cast<int32_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

}  // namespace

// Works in three steps: the row test, the place, then the text. A label refused by its row leaves
// lx and ly unset, so callers may use them only after a result of 1.
int32_t zoom_dos_label_fit(const char* name, int32_t x, int32_t y, const Rect& rect, char* text, int32_t size,
                           int32_t* lx, int32_t* ly) {
  // Emptied first, so that every refusal leaves a valid empty string.
  if (text != nullptr && size > 0) text[0] = 0;
  const bool fine = zoom_dos_fine_style() != 0;
  // rect.y0 cancels out, so the test is y + 32 >= rect.y1, or y + 26 in the fine style. With y1 at
  // 400, y = 367 is placed and 368 is not.
  if ((int64_t{y} - rect.y0) + (fine ? 26 : 32) >= int64_t{rect.y1} - rect.y0) return 0;
  // The label starts 16 pixels left of x but not left of the rectangle: with x0 = 0, x = 100 gives
  // 84 and x = 10 gives 0.
  const int64_t inset = int64_t{x} - rect.x0 - (fine ? 8 : 16);
  *lx = static_cast<int32_t>(rect.x0 + (inset > 0 ? inset : 0));
  *ly = y + (fine ? 30 : 32);
  // Rounded toward minus infinity, as the room may be negative.
  const int64_t room = int64_t{rect.x1} - x + 14;
  // Halved because the font is measured in DOS pixels: x1 = 640 and x = 500 leave 154 surface
  // pixels, so 77. A room of -3 gives -2.
  const int32_t width = dos_label_i16(room >= 0 ? room / 2 : -((-room + 1) / 2));
  if (name == nullptr || text == nullptr || size <= 0) return 0;
  const int32_t n = pres_text_to_ascii(name, static_cast<int32_t>(std::strlen(name)), text, size);
  // The end mark is placed within the buffer even when the converted name fills it.
  text[n < size ? n : size - 1] = 0;
  const DosEngineOps* ops = dos_routines.current_ops();
  // Without fit_text the name stays at its full length, and only the port's clip limits it.
  if (ops != nullptr && ops->fit_text != nullptr) {
    const DosPort port = dos_label_measure_port();
    ops->fit_text(ops->engine, &port, text, width);
  }
  return text[0] != 0 ? 1 : 0;
}

// Two rectangles are needed: clip decides the place and the shortening, port_clip only what is
// drawn. A partial repaint therefore shows the same text as a full one.
void zoom_dos_city_label(const char* name, int32_t x, int32_t y, DosSurface* surface, const Rect& clip,
                         const Rect& port_clip) {
  char text[128];
  int32_t lx = 0, ly = 0;
  if (zoom_dos_label_fit(name, x, y, clip, text, sizeof text, &lx, &ly) == 0) return;
  DosSquarePort p{};
  if (surface == nullptr || zoom_dos_square_port(&p, surface, port_clip, lx, ly) == 0) return;
  // Counted only once a port exists, so labels outside port_clip do not add to the total.
  ++zoom_dos_paint_counters().dos_labels;
  const DosEngineOps* ops = dos_routines.current_ops();
  if (zoom_dos_fine_style() != 0) {
    zoom_dos_moved_text(&p, text, 0, 0, 29, 21);
  } else if (ops->draw_text_shadow != nullptr) {
    ops->draw_text_shadow(ops->engine, p.port(), text, p.square_x, p.square_y, 11);
  }
}

int32_t zoom_dos_label_rect(const char* name, int32_t x, int32_t y, const Rect& clip, Rect* out) {
  char text[128];
  int32_t lx = 0, ly = 0;
  const DosEngineOps* ops = dos_routines.current_ops();
  if (zoom_dos_label_fit(name, x, y, clip, text, sizeof text, &lx, &ly) == 0 || ops == nullptr ||
      ops->text_width == nullptr || ops->font_height == nullptr)
    return 0;
  const DosPort port = dos_label_measure_port();
  const int64_t w = ops->text_width(ops->engine, &port, text), h = ops->font_height(ops->engine, 1);
  // Back to surface pixels: a text 30 wide and 8 high takes 60 x 18, or 61 x 18 in the fine style.
  const int64_t W = 2 * w + (zoom_dos_fine_style() != 0 ? 1 : 0), H = 2 * h + 2;
  if (W <= 0 || h <= 0) return 0;
  *out = Rect{lx, ly, dos_label_i16(int64_t{lx} + W), dos_label_i16(int64_t{ly} + H)};
  return 1;
}

// Repeats the placement of zoom_dos_label_fit but lets the text take all the room it may have. A 1
// can therefore prove wrong once the text is measured; the sums must stay in step with that
// function and with zoom_dos_label_rect.
int32_t zoom_dos_label_meets(int32_t x, int32_t y, const Rect& surface_rect, const Rect& rect) {
  const int64_t a = zoom_dos_fine_style() != 0 ? 1 : 0;
  const Rect& S = surface_rect;
  if (S.y1 <= int64_t{y} + (a != 0 ? 26 : 32)) return 0;
  const int64_t inset = int64_t{x} - S.x0 - (a != 0 ? 8 : 16);
  const int64_t left = S.x0 + (inset > 0 ? inset : 0), top = int64_t{y} + (a != 0 ? 30 : 32);
  const int64_t room = int64_t{S.x1} - x + 14;
  const int64_t half = dos_label_i16(room >= 0 ? room / 2 : -((-room + 1) / 2));
  // A place beyond 16 bits is not worked out further and counts as a possible meeting.
  if (left < -32768 || left > 32767 || top < -32768 || top > 32767) return 1;
  const DosEngineOps* ops = dos_routines.current_ops();
  const int64_t rows = ops != nullptr && ops->font_height != nullptr ? ops->font_height(ops->engine, 1) : 0;
  // With x = 500 and S from 0 to 640, left is 484 and half is 77, so right is 638.
  const int64_t right = left + 2 * half + a < 32767 ? left + 2 * half + a : 32767;
  const int64_t bottom = int64_t{y} + (a != 0 ? 32 : 34) + 2 * rows < 32767 ? int64_t{y} + (a != 0 ? 32 : 34) + 2 * rows
                                                                            : 32767;
  const int64_t x0 = left > rect.x0 ? left : rect.x0, x1 = right < rect.x1 ? right : rect.x1;
  const int64_t y0 = top > rect.y0 ? top : rect.y0, y1 = bottom < rect.y1 ? bottom : rect.y1;
  // Edges are half-open, so rectangles that merely touch do not meet, and a negative room gives no
  // meeting.
  return x0 < x1 && y0 < y1 ? 1 : 0;
}

int32_t zoom_ring_label(const char* name, int32_t x, int32_t y, DosSurface* surface, const Rect& clip, Rect* out) {
  *out = Rect{0, 0, 0, 0};
  if (name == nullptr) return 0;
  char text[101];
  const int32_t n = pres_text_to_ascii(name, static_cast<int32_t>(std::strlen(name)), text, sizeof text);
  text[n < 100 ? n : 100] = 0;
  const DosEngineOps* ops = dos_routines.current_ops();
  if (text[0] == 0 || ops == nullptr || ops->text_width == nullptr || ops->font_height == nullptr) return 0;
  // The width comes in DOS pixels, and at scale 1 each is one surface pixel, so the rectangle
  // below uses it undoubled.
  const DosPort measure = dos_label_measure_port();
  const int32_t w = ops->text_width(ops->engine, &measure, text), h = ops->font_height(ops->engine, 1);
  // For x = 100, y = 50 and a text of 30 x 8 the rectangle is 92, 66, 122, 75, one row taller than
  // the font.
  if (w <= 0 || h <= 0) return 0;
  *out = Rect{x - 8, y + 16, x - 8 + w, y + 17 + h};
  // With no surface the call only measures. With one it still returns 1 when the clip hides the
  // text.
  if (surface != nullptr) {
    dos_paint_scale() = 1;
    DosSquarePort p{};
    if (zoom_dos_square_port(&p, surface, clip, x - 8, y + 16) != 0) {
      ++zoom_dos_paint_counters().ring_labels;
      if (ops->draw_text_shadow != nullptr) ops->draw_text_shadow(ops->engine, p.port(), text, p.square_x, p.square_y, 11);
    }
    dos_paint_scale() = 2;
  }
  return 1;
}
