// The screen replay's redraw: one captured call drawn again with the DOS primitives, fonts and
// palette into the DOS surface of its bitmap-cache entry, its coordinates converted to the entry's
// units and its game colours matched to the DOS palette.
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/draw/dos_box.h"
#include "dos/core/draw/dos_text_layer.h"
#include "dos/core/seq/dos_elements.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/draw/dos_palette.h"
#include "dos/draw/dos_piece.h"
#include "dos/draw/dos_primitives.h"
#include "dos/menus/dos_screen_replay.h"
#include "formats/dos/dosfmt_data.h"
#include "game/game_globals.h"
#include "present/pres_translit.h"

namespace {

constexpr int32_t kReplayDrawNoteNearest = 31;

int32_t replay_floor_div(int32_t v, int32_t d) {
  const int32_t q = v / d;
  return (v % d != 0 && (v < 0) != (d < 0)) ? q - 1 : q;
}

int32_t replay_parity(int32_t v) { return ((v % 2) + 2) % 2; }

// A point of the item's coordinates as the bracket maps it, in 16 bits.
void replay_map(const DosReplayItem* item, int32_t x, int32_t y, int32_t* out_x, int32_t* out_y) {
  if (item->bracket == 2 || (item->bracket == 3 && item->scaled)) {
    *out_x = static_cast<int16_t>(2 * x - 400 - item->scroll_x);
    *out_y = static_cast<int16_t>(2 * y - 16 - item->scroll_y);
  } else if (item->bracket == 3 || item->bracket == 4) {
    *out_x = static_cast<int16_t>(dos_logical_to_host(x));
    *out_y = static_cast<int16_t>(dos_logical_to_host(y));
  } else {
    *out_x = static_cast<int16_t>(x);
    *out_y = static_cast<int16_t>(y);
  }
}

bool replay_host_logical(const DosReplayContext* c, const DosReplayItem* item) {
  return c->units == 1 && (item->bracket == 3 || item->bracket == 4);
}

uint16_t replay_low(int16_t v) { return static_cast<uint16_t>(v & 0xFF); }

bool replay_fine(const DosReplayContext* c) { return c->engine->replay.fine && c->port.scale == 2; }

void replay_plain(DosReplayContext* c, const char* text, int32_t x, int32_t y, uint16_t colour) {
  dos_draw_text_plain(c->engine, &c->port, text, x, y, colour);
}

uint8_t replay_match(DosReplayContext* c, uint16_t index) {
  return dos_replay_palette_colour(c->engine, index, c->palette, c->palette == c->back_palette);
}

// Ops 7 and 9: the shadow, then the text.
void replay_shadowed(DosReplayContext* c, const DosReplayItem* item, const char* text, int32_t x, int32_t y) {
  if (replay_fine(c)) {
    if (!item->monochrome) {
      DosPort moved{};
      int32_t hx = 0;
      int32_t hy = 0;
      dos_port_offset(&moved, &c->port, 2 * x + 1, 2 * y, &hx, &hy);
      dos_draw_text_plain(c->engine, &moved, text, hx, hy, 1);
    }
    replay_plain(c, text, x, y, 0);
    return;
  }
  if (!item->monochrome) replay_plain(c, text, x, y + 1, item->row->shadow == 2 ? replay_low(item->a[3]) : 0);
  replay_plain(c, text, x, y, replay_low(item->a[2]));
}

// Op 13; false when the alignment draws nothing.
bool replay_text_in_rect(DosReplayContext* c, const DosReplayItem* item, const char* text) {
  int32_t r[4];
  dos_replay_rect(c, item, item->rect[0], item->rect[1], item->rect[2], item->rect[3], r);
  const int32_t h = dos_font_height(c->port.font);
  const int32_t w = dos_text_width(&c->port, text);
  int32_t x = 0;
  switch (item->a[0] & 0x0F) {
    case 1:
      x = r[0] + (r[2] - w - r[0]) / 2;
      break;
    case 2:
      x = r[0];
      break;
    case 3:
      x = r[2] - w;
      break;
    default:
      return false;
  }
  const int32_t y = r[1] + (r[3] - h - r[1]) / 2;
  if ((item->a[0] & 0x30) && !item->monochrome)
    replay_plain(c, text, x, y + 1,
                 (item->a[0] & 0x20) ? 0 : replay_match(c, static_cast<uint16_t>((item->a[1] + 1) & 0xFF)));
  replay_plain(c, text, x, y, replay_match(c, static_cast<uint16_t>(item->a[1] & 0xFF)));
  return true;
}

void replay_context(DosEngine* e, const DosReplayItem* item, DosBitmapEntry* entry, DosReplayContext* c) {
  std::memset(c, 0, sizeof *c);
  c->engine = e;
  c->units = dos_bitmap_units(entry);
  dos_bitmap_port(&c->port, entry);
  c->port.font = static_cast<uint16_t>(item->font > 0 ? item->font : 1);
  c->back_palette = &dos_back_screen(e)->palette;
  c->palette = c->units == 1 ? &dos_front_screen(e)->palette : c->back_palette;
  const DosSurface* surface = dos_bitmap_surface(e, entry);
  c->surface_w = surface ? surface->width : 0;
  c->surface_h = surface ? surface->height : 0;
}

// Units 2: the odd remainders of the item's anchor go into the port's origin.
void replay_parity_origin(DosReplayContext* c, const DosReplayItem* item) {
  int32_t x = 0;
  int32_t y = 0;
  const uint8_t op = item->row->op;
  if (op == 3 || op == 5) {
    x = item->a[0];
    y = item->a[1];
  } else if (op == 13) {
    x = item->rect[0];
    y = item->rect[1];
  } else if (op == 14) {
    if (const DosReplayTextBox* box = dos_replay_text_box(c->engine, static_cast<uint16_t>(item->a[0]))) {
      x = box->rect[0];
      y = box->rect[1];
    }
  } else {
    replay_map(item, item->a[0], item->a[1], &x, &y);
  }
  const int32_t px = replay_parity(x);
  const int32_t py = replay_parity(y);
  c->port.origin_x = static_cast<int16_t>(px);
  c->port.origin_y = static_cast<int16_t>(py);
  c->port.clip_right = static_cast<int16_t>((c->surface_w - px) / 2 - 1);
  c->port.clip_bottom = static_cast<int16_t>((c->surface_h - py) / 2 - 1);
}

}  // namespace

int16_t dos_replay_to_units(const DosReplayContext* c, const DosReplayItem* item, int32_t v, int32_t axis) {
  if (c->units == 1) {
    DosReplayState* s = &c->engine->replay;
    const int32_t k = static_cast<int32_t>(item - s->items);
    const bool stacked = k >= 0 && k < s->count;
    const DosReplayItem* look[2] = {item, stacked && k > 0 ? &s->items[k - 1] : nullptr};
    for (const DosReplayItem* it : look) {
      if (!it) continue;
      for (int32_t i = it->scale_count - 1; i >= 0; --i) {
        const DosReplayScale& r = it->scales[i];
        if (r.is_y == axis && r.scaled == v) {
          ++s->counters.preimages;
          return r.logical;
        }
      }
    }
    return static_cast<int16_t>(dos_host_to_dos(v));
  }
  if (c->units == 2) return static_cast<int16_t>(replay_floor_div(v - (axis ? c->port.origin_y : c->port.origin_x), 2));
  return static_cast<int16_t>(replay_floor_div(v, 2));
}

void dos_replay_point(const DosReplayContext* c, const DosReplayItem* item, int32_t x, int32_t y, int32_t* out_x,
                      int32_t* out_y) {
  if (replay_host_logical(c, item)) {
    *out_x = x;
    *out_y = y;
    return;
  }
  int32_t mx = 0;
  int32_t my = 0;
  replay_map(item, x, y, &mx, &my);
  *out_x = dos_replay_to_units(c, item, mx, 0);
  *out_y = dos_replay_to_units(c, item, my, 1);
}

void dos_replay_rect(const DosReplayContext* c, const DosReplayItem* item, int32_t left, int32_t top, int32_t right,
                     int32_t bottom, int32_t out[4]) {
  out[0] = dos_replay_to_units(c, item, left, 0);
  out[1] = dos_replay_to_units(c, item, top, 1);
  if (c->units == 1) {
    out[2] = right > left ? dos_replay_to_units(c, item, right - 1, 0) + 1 : out[0];
    out[3] = bottom > top ? dos_replay_to_units(c, item, bottom - 1, 1) + 1 : out[1];
  } else {
    out[2] = dos_replay_to_units(c, item, right + 1, 0);
    out[3] = dos_replay_to_units(c, item, bottom + 1, 1);
  }
}

void dos_replay_logical_rect(const DosReplayContext* c, const DosReplayItem* item, int32_t x, int32_t y, int32_t w,
                             int32_t h, int32_t out[4]) {
  if (replay_host_logical(c, item)) {
    out[0] = x;
    out[1] = y;
    out[2] = x + w;
    out[3] = y + h;
    return;
  }
  int32_t mx = 0;
  int32_t my = 0;
  replay_map(item, x, y, &mx, &my);
  if (item->bracket == 2) {
    w *= 2;
    h *= 2;
  } else if (item->bracket == 3 || item->bracket == 4) {
    w = dos_logical_to_host(w);
    h = dos_logical_to_host(h);
  }
  dos_replay_rect(c, item, mx, my, mx + w, my + h, out);
}

uint8_t dos_replay_rgb_colour(const uint8_t rgb[3], const DosPalette* palette, int32_t back) {
  uint8_t levels[768];
  dos_palette_to_rgb8(palette, levels);
  int32_t best = 0;
  int64_t best_sum = -1;
  for (int32_t i = 0; i < 256; ++i) {
    if (back && i >= 96 && i <= 127) continue;
    int64_t sum = 0;
    for (int32_t k = 0; k < 3; ++k) {
      const int64_t d = int64_t{levels[3 * i + k]} - rgb[k];
      sum += d * d;
    }
    if (best_sum < 0 || sum < best_sum) {
      best_sum = sum;
      best = i;
    }
  }
  dos_data_count(kReplayDrawNoteNearest);
  return static_cast<uint8_t>(best);
}

uint8_t dos_replay_palette_colour(DosEngine* e, uint16_t index, const DosPalette* palette, int32_t back) {
  const DosReplayReadOps& ops = e->replay.ops;
  uint8_t map[16];
  if (ops.read_block && ops.read_block(gg::g_egaToSystemColor.base(), map, 16) == 16)
    for (int32_t i = 0; i < 16; ++i)
      if (map[i] == index) return static_cast<uint8_t>(i);
  uint8_t rgb[3] = {0, 0, 0};
  if (!ops.palette_colour || !ops.palette_colour(index, rgb)) std::memset(rgb, 0, sizeof rgb);
  return dos_replay_rgb_colour(rgb, palette, back);
}

const DosReplayTextBox* dos_replay_text_box(const DosEngine* e, uint16_t id) {
  for (const DosReplayTextBox& b : e->replay.boxes)
    if (b.serial != 0 && b.id == id) return &b;
  return nullptr;
}

void dos_replay_draw_text_box(DosReplayContext* c, const DosReplayItem* item, const DosReplayTextBox* box,
                              int32_t alignment, uint8_t colour) {
  int32_t r[4];
  dos_replay_rect(c, item, box->rect[0], box->rect[1], box->rect[2], box->rect[3], r);
  int32_t columns = (r[2] - r[0]) / 8;
  if (columns < 1) columns = 1;
  char* text = c->engine->replay.box_text;
  const int32_t size = static_cast<int32_t>(sizeof c->engine->replay.box_text);
  pres_text_to_ascii(box->text, static_cast<int32_t>(strnlen(box->text, kDosReplayBoxText)), text, size - 1);
  if (alignment != 1 && alignment != 3) {
    dos_draw_wrapped_text(c->engine, &c->port, text, columns, r[0], r[1], colour);
    return;
  }
  dos_wrap_text_columns(text, static_cast<uint32_t>(size), columns);
  const int32_t h = dos_font_height(c->port.font);
  int32_t y = r[1];
  char* line = text;
  while (*line) {
    char* end = std::strchr(line, '\n');
    if (end) *end = 0;
    const int32_t w = dos_text_width(&c->port, line);
    const int32_t x = alignment == 3 ? r[2] - w : r[0] + (r[2] - w - r[0]) / 2;
    replay_plain(c, line, x, y, colour);
    y += h;
    if (!end) break;
    line = end + 1;
  }
}

void dos_replay_draw(DosEngine* e, DosReplayItem* item, DosBitmapEntry* entry, const DosOverlaySummary* summary) {
  DosReplayState* s = &e->replay;
  if (s->filter) {
    DosReplayDraw request{item->probe, item->place, {}, item->text, item->font, item->bracket};
    std::memcpy(request.a, item->a, sizeof request.a);
    if (s->filter(&request, entry, s->filter_data) == 0) return;
    std::memcpy(item->a, request.a, sizeof item->a);
  }
  DosReplayContext ctx;
  DosReplayContext* c = &ctx;
  replay_context(e, item, entry, c);
  if (c->units == 2) replay_parity_origin(c, item);
  const uint8_t op = item->row->op;
  if (op < 1 || op > 14) return;
  const int16_t* a = item->a;
  char* text = s->text;
  if ((op >= 5 && op <= 9) || op == 13) {
    pres_text_to_ascii(item->text, static_cast<int32_t>(strnlen(item->text, kDosReplayText)), text,
                       static_cast<int32_t>(sizeof s->text));
    if (item->truncation >= 0) {
      dos_fit_text(&c->port, text, item->truncation);
      ++s->counters.truncations;
    }
  }
  int32_t r[4];
  int32_t x = 0;
  int32_t y = 0;
  switch (op) {
    case 1:
      dos_replay_logical_rect(c, item, a[0], a[1], a[2], a[3], r);
      if (r[0] < 0) r[0] = 0;
      if (r[1] < 0) r[1] = 0;
      if (r[2] > r[0] && r[3] > r[1])
        dos_fill_rect(e, &c->port, r[0], r[1], r[2] - r[0], r[3] - r[1], replay_low(a[4]));
      break;
    case 2:
      dos_replay_logical_rect(c, item, a[0], a[1], a[2], a[3], r);
      if (r[2] <= r[0] || r[3] <= r[1]) break;
      if (replay_fine(c) && r[0] >= 0 && r[1] >= 0 && r[2] - 1 <= c->port.clip_right && r[3] - 1 <= c->port.clip_bottom)
        dos_frame_rect(e, &c->port, 2 * r[0], 2 * r[1], 2 * (r[2] - r[0]) - 2, 2 * (r[3] - r[1]) - 2, replay_low(a[4]));
      else
        dos_frame_box(e, &c->port, r[0], r[1], r[2] - r[0] - 1, r[3] - r[1] - 1, replay_low(a[4]));
      break;
    case 3:
      dos_replay_rect(c, item, a[0], a[1], a[0] + a[2], a[1] + a[3], r);
      if (r[2] > r[0] && r[3] > r[1])
        dos_frame_box(e, &c->port, r[0], r[1], r[2] - r[0] - 1, r[3] - r[1] - 1, replay_low(a[4]));
      if (r[2] - 1 > r[0] + 1 && r[3] - 1 > r[1] + 1)
        dos_frame_box(e, &c->port, r[0] + 1, r[1] + 1, r[2] - r[0] - 3, r[3] - r[1] - 3, replay_low(a[4]));
      break;
    case 4: {
      int32_t x2 = 0;
      int32_t y2 = 0;
      dos_replay_point(c, item, a[0], a[1], &x, &y);
      dos_replay_point(c, item, a[2], a[3], &x2, &y2);
      if (replay_fine(c) && x >= 0 && y >= 0 && x2 >= 0 && y2 >= 0 && x <= c->port.clip_right &&
          x2 <= c->port.clip_right && y <= c->port.clip_bottom && y2 <= c->port.clip_bottom)
        dos_draw_line_clip(e, &c->port, 2 * x, 2 * y, 2 * x2, 2 * y2, replay_low(a[4]));
      else
        dos_draw_line(e, &c->port, x, y, x2, y2, replay_low(a[4]));
      break;
    }
    case 5:
      replay_plain(c, text, dos_replay_to_units(c, item, a[0], 0), dos_replay_to_units(c, item, a[1], 1),
                   replay_low(a[2]));
      break;
    case 6:
      dos_replay_point(c, item, a[0], a[1], &x, &y);
      replay_plain(c, text, x, y, replay_low(a[2]));
      break;
    case 7:
      dos_replay_point(c, item, a[0], a[1], &x, &y);
      replay_shadowed(c, item, text, x, y);
      break;
    case 8:
      dos_replay_point(c, item, a[0], a[1], &x, &y);
      dos_draw_text_centred(e, &c->port, text, x, y, replay_low(a[2]));
      break;
    case 9:
      dos_replay_point(c, item, a[0], a[1], &x, &y);
      x -= dos_text_width(&c->port, text) / 2;
      replay_shadowed(c, item, text, x, y);
      break;
    case 10:
    case 11:
    case 12:
      dos_replay_point(c, item, a[0], a[1], &x, &y);
      dos_draw_element(e, &c->port, static_cast<int16_t>(x), static_cast<int16_t>(y), item->extra);
      break;
    case 13:
      if (!replay_text_in_rect(c, item, text)) return;
      break;
    case 14: {
      const DosReplayTextBox* box = dos_replay_text_box(e, static_cast<uint16_t>(a[0]));
      if (!box) return;
      uint8_t colour = 15;
      if (summary && summary->text_flag) {
        const uint32_t ref = summary->text_colour;
        if ((ref >> 24) == 1) {
          colour = replay_match(c, static_cast<uint16_t>(ref & 0xFFFF));
        } else {
          const uint8_t rgb[3] = {static_cast<uint8_t>(ref), static_cast<uint8_t>(ref >> 8),
                                  static_cast<uint8_t>(ref >> 16)};
          colour = dos_replay_rgb_colour(rgb, c->palette, c->palette == c->back_palette);
        }
      }
      dos_replay_draw_text_box(c, item, box, a[1], colour);
      ++s->counters.text_boxes;
      break;
    }
    default:
      return;
  }
  ++s->counters.draws;
}
