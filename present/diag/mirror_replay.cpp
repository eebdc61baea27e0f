// The settled checks of the mirror: the map window's offscreen picture (and, in a type-2 run, the
// DOS engine's picture of it) is copied when DrawTilesToPort or RedrawMapRect begins on the map
// window, the map calls of a revealing redraw are logged, and at the redraw's end a replica drawn
// from the copy with the native painters is compared with the picture the game left.
#include <cstdio>
#include <cstring>

#include "dos/dos_routines.h"
#include "game/game_globals.h"
#include "host/host_api.h"
#include "present/core_read.h"
#include "present/core_snapshot.h"
#include "present/diag/mirror_state.h"
#include "present/probe.h"
#include "present/probe_tables.h"

namespace {

constexpr uint32_t kOwnLabelsReturn = 0x12081B69;  // DrawTilesToPort's own DrawCityLabels

// The GrPort's and the window port's fields, and the client rectangle of a window's data block.
constexpr uint32_t kPortWidth = 12, kPortHeight = 14, kPortDc = 24, kPortBitmap = 26;
constexpr uint32_t kWindowClient = 10, kDataClient = 4;

constexpr int32_t kSquare = 32, kColumns = 80, kRows = 50, kBorder = 32, kLabelLimit = 32;

struct Area {
  int32_t left, top, right, bottom;
};

// What the replay of one redraw reads of the game once, at its end.
struct ReplayView {
  const WorldSnapshot* world;
  int32_t left, top, scroll_x, scroll_y;  // the view's origin (squares) and scroll (pixels)
  int32_t width, height;                  // the picture
  Area window;                            // the map window port's rectangle
  Area drawn;                             // the data block's client rectangle
  uint16_t erase_brush;
  CoreDcInfo dc;
  int32_t dos;  // the DOS look: its painters, erasing as zero fill
};

struct Label {
  int32_t city, px, py;
};

FarPtr map_window_port() { return gg::g_mapWindowPort.base(); }
FarPtr offscreen_port() { return gg::g_mapOffscreenPort.base(); }

int16_t word(FarPtr p, uint32_t byte) { return static_cast<int16_t>(core_read16(p + byte)); }
Area read_area(FarPtr p) { return Area{word(p, 0), word(p, 2), word(p, 4), word(p, 6)}; }
Area meet(Area a, Area b) {
  Area r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top, a.right < b.right ? a.right : b.right,
         a.bottom < b.bottom ? a.bottom : b.bottom};
  if (r.left >= r.right || r.top >= r.bottom) return Area{0, 0, 0, 0};
  return r;
}
bool empty(Area a) { return a.left >= a.right || a.top >= a.bottom; }

int32_t wrap(int32_t x) {
  if (x < 0) x += kColumns;
  if (x >= kColumns) x -= kColumns;
  return x;
}
// A logged square's column counted from the view's left, across the date line.
int32_t view_column(int32_t x, int32_t left) {
  const int32_t d = (x - left) % kColumns;
  return d < 0 ? d + kColumns : d;
}

bool square_visible(const WorldSnapshot* s, int32_t x, int32_t y) {
  if (y < 0 || y >= kRows) return false;
  if (s->city_map_mode != 0) return true;
  return (s->seen_byte(s, wrap(x) * kRows + y) & (s->viewer_mask & 0xFF)) != 0;
}

bool read_bitmap(CoreBitmapInfo* info) {
  const uint16_t bitmap = core_read16(offscreen_port() + kPortBitmap);
  *info = CoreBitmapInfo{};
  return core_bitmap_info(bitmap, info) != 0 && info->depth == 8 && info->pixels != nullptr && info->width > 0 &&
         info->height > 0;
}

// The DOS engine's picture of the offscreen bitmap, or none.
DosSurface* dos_picture() {
  const DosEngineOps* ops = dos_routines.current_ops();
  if (ops == nullptr || ops->bitmap_find == nullptr || ops->bitmap_surface == nullptr) return nullptr;
  const uint16_t bitmap = core_read16(offscreen_port() + kPortBitmap);
  DosBitmapEntry* entry = ops->bitmap_find(ops->engine, 1, bitmap, 0);
  if (entry == nullptr) return nullptr;
  DosSurface* s = ops->bitmap_surface(ops->engine, entry);
  return s != nullptr && s->pixels != nullptr ? s : nullptr;
}

void capture(int32_t mode) {
  MirrorState& m = g_mirror;
  CoreBitmapInfo info;
  if (!read_bitmap(&info)) return;
  const uint64_t size = uint64_t{info.width} * info.height;
  if (!mirror_grow(&m.capture, &m.capture_capacity, size)) return;
  std::memcpy(m.capture, info.pixels, size);
  m.capture_w = info.width;
  m.capture_h = info.height;
  if (m.type == 2) {
    m.dos_capture_valid = 0;
    if (mirror_grow(&m.dos_capture, &m.dos_capture_capacity, size)) {
      const DosSurface* s = dos_picture();
      if (s == nullptr) {
        m.dos_capture_valid = 1;  // zeroed by the growth
      } else if (s->width == info.width && s->height == info.height) {
        for (int32_t y = 0; y < s->height; ++y)
          std::memcpy(m.dos_capture + uint64_t(y) * s->width, s->pixels + uint64_t(y) * s->pitch, s->width);
        m.dos_capture_valid = 1;
      }
    }
  }
  m.op_mode = mode;
  m.op_count = 0;
  m.op_overflow = 0;
}

void log_op(uint8_t kind, int16_t x, int16_t y, const int16_t* rect) {
  MirrorState& m = g_mirror;
  if (m.op_count >= kMirrorOpLogSize) {
    m.op_overflow = 1;
    return;
  }
  MirrorOp& op = m.op_log[m.op_count++];
  op = MirrorOp{kind, x, y, 0, 0, 0, 0};
  if (rect != nullptr) {
    op.left = rect[0];
    op.top = rect[1];
    op.right = rect[2];
    op.bottom = rect[3];
  }
}

// ---- the replica: the picture at (kBorder, kBorder) of a buffer kBorder wider on every side

struct Replica {
  uint8_t* bytes;
  int32_t pitch, rows;  // the buffer's
  ZoomPort port() const { return ZoomPort{bytes, pitch, pitch, rows}; }
  // The area in the buffer's pixels, within the buffer.
  Rect clip(Area a) const {
    Rect r{a.left + kBorder, a.top + kBorder, a.right + kBorder, a.bottom + kBorder};
    host_rect_clip(&r, pitch, rows);
    return r;
  }
  Rect all() const { return Rect{0, 0, pitch, rows}; }
};

void note_looks(const ZoomSquareLooks& looks) {
  MirrorState& m = g_mirror;
  if (looks.unit_look >= 0 && looks.unit_look < static_cast<int32_t>(kMirrorUnitLooks) &&
      m.unit_look_seen[looks.unit_look] == 0) {
    m.unit_look_seen[looks.unit_look] = 1;
    ++m.unit_looks;
  }
  if (looks.city_look >= 0 && looks.city_look < static_cast<int32_t>(kMirrorCityLooks) &&
      m.city_look_seen[looks.city_look] == 0) {
    m.city_look_seen[looks.city_look] = 1;
    ++m.city_looks;
  }
}

void paint(const ReplayView& v, const Replica& r, int32_t x, int32_t y, int32_t px, int32_t py, int32_t flags) {
  const ZoomPort port = r.port();
  const Rect clip = r.all();
  const int32_t wx = wrap(x);
  if (v.dos) {
    if (flags & kZoomPaintTerrain)
      zoom_routines.zoom_dos_paint_terrain(wx, y, &port, px + kBorder, py + kBorder, &clip);
    if (flags & kZoomPaintUnits) zoom_routines.zoom_dos_paint_unit(wx, y, &port, px + kBorder, py + kBorder, &clip);
    return;
  }
  ZoomSquareLooks looks{-1, -1};
  zoom_routines.zoom_paint_square(wx, y, &port, px + kBorder, py + kBorder, &clip, flags, &looks);
  note_looks(looks);
}

// The game's own fill through w16's primitive, so that a pattern brush lands as it would; the DOS
// look erases to colour 0.
void fill(const ReplayView& v, const Replica& r, Area a, uint16_t brush) {
  a = meet(a, Area{0, 0, v.width, v.height});
  if (empty(a)) return;
  if (v.dos || brush == 0) {
    for (int32_t y = a.top; y < a.bottom; ++y)
      std::memset(r.bytes + int64_t(y + kBorder) * r.pitch + a.left + kBorder, 0, size_t(a.right - a.left));
    return;
  }
  const CoreGdiSurface surface{r.bytes + int64_t(kBorder) * r.pitch + kBorder, v.width, v.height, r.pitch, 0,
                               nullptr, 0, 0};
  CoreGdiOp op{};
  op.op = kCoreGdiFill;
  op.rect = Rect16{static_cast<int16_t>(a.left), static_cast<int16_t>(a.top), static_cast<int16_t>(a.right),
                   static_cast<int16_t>(a.bottom)};
  op.brush = brush;
  op.palette = v.dc.palette;
  core_gdi_draw(&surface, &op);
}

void labels(const ReplayView& v, const Replica& r, const Label* list, int32_t count, Area clip_area) {
  const ZoomPort port = r.port();
  const Rect clip = r.clip(clip_area);
  for (int32_t i = 0; i < count; ++i) {
    const Label& l = list[i];
    const char* name = v.world->city_name(v.world, l.city);
    if (v.dos) {
      Rect at{};
      if (zoom_routines.zoom_dos_city_label_rect(l.city, name, l.px + kBorder, l.py + kBorder, &at) == 0) continue;
      if (at.x1 <= clip.x0 || at.x0 >= clip.x1 || at.y1 <= clip.y0 || at.y0 >= clip.y1) continue;
      zoom_routines.zoom_dos_paint_city_label(l.city, name, l.px + kBorder, l.py + kBorder, &port, &clip);
    } else {
      zoom_routines.zoom_paint_city_label(l.city, name, l.px + kBorder, l.py + kBorder, &port, &clip);
    }
  }
}

// The cities in view whose labels the game draws: the viewer's own or seen ones, once each, in
// the game's order of columns then rows.
int32_t collect_labels(const ReplayView& v, Label* out) {
  const WorldSnapshot* s = v.world;
  if (s->map_draw_mode != 0) return 0;
  const Area area{-kBorder, -kBorder, v.width + kBorder, v.height + kBorder};
  int32_t n = 0;
  const int32_t columns = (v.width + 2 * kBorder + v.scroll_x) / kSquare + 2;
  const int32_t rows = (v.height + 2 * kBorder + v.scroll_y) / kSquare + 2;
  for (int32_t i = -1; i < columns && n < kLabelLimit; ++i)
    for (int32_t j = -1; j < rows && n < kLabelLimit; ++j) {
      const int32_t x = v.left + i, y = v.top + j;
      const int32_t px = i * kSquare - v.scroll_x, py = j * kSquare - v.scroll_y;
      if (empty(meet(Area{px, py, px + kSquare, py + kSquare}, area))) continue;
      if (!square_visible(s, x, y) || (zoom_routines.zoom_world_square_layers(s, wrap(x), y) & 1) == 0) continue;
      const int32_t city = zoom_routines.zoom_world_city_at(s, wrap(x), y);
      if (city < 0) continue;
      const uint8_t* c = s->city_record(s, city);
      if (c[11] != static_cast<uint8_t>(s->human_player) && c[8] == 0) continue;
      bool listed = false;
      for (int32_t k = 0; k < n; ++k) listed = listed || out[k].city == city;
      if (!listed) out[n++] = Label{city, px, py};
    }
  return n;
}

// Replays the redraw into the replica; false when the op log overflowed.
bool replay(const ReplayView& v, const Replica& r, const Label* list, int32_t label_count, Area* drawn) {
  const MirrorState& m = g_mirror;
  const bool whole_view = m.op_mode == 1 && m.tiles_mode == 0;
  if (m.op_mode == 1 && m.tiles_mode == 1) {
    *drawn = v.drawn;
    if (m.op_overflow) return false;
    for (uint32_t i = 0; i < m.op_count; ++i) {
      const MirrorOp& op = m.op_log[i];
      const Area rect{op.left, op.top, op.right, op.bottom};
      const int32_t px = view_column(op.x, v.left) * kSquare - v.scroll_x, py = (op.y - v.top) * kSquare - v.scroll_y;
      switch (op.kind) {
        case kMirrorOpSquare: paint(v, r, op.x, op.y, px, py, kZoomPaintTerrain); break;
        case kMirrorOpUnit: paint(v, r, op.x, op.y, px, py, kZoomPaintUnits); break;
        case kMirrorOpOwnLabels:
          fill(v, r, rect, v.erase_brush);
          labels(v, r, list, label_count, rect);
          break;
        default: labels(v, r, list, label_count, rect); break;
      }
    }
    return true;
  }
  Area area = v.drawn;
  int32_t first_x = 0, first_y = 0, columns = 0, rows = 0, scroll_x = 0, scroll_y = 0;
  uint16_t blank = 0;
  if (whole_view) {
    columns = v.width / kSquare + (v.width % kSquare != 0 ? 1 : 0) + (v.scroll_x != 0 ? 1 : 0);
    rows = v.height / kSquare + (v.height % kSquare != 0 ? 1 : 0) + (v.scroll_y != 0 ? 1 : 0);
    scroll_x = v.scroll_x;
    scroll_y = v.scroll_y;
  } else {
    const Area a{m.redraw_rect[0], m.redraw_rect[1], m.redraw_rect[2], m.redraw_rect[3]};
    const int32_t w = a.right - a.left, h = a.bottom - a.top;
    area = a;
    area.right += kSquare + (w % kSquare != 0 ? kSquare : 0);
    area.bottom += kSquare + (h % kSquare != 0 ? kSquare : 0);
    if (area.right > v.window.right) area.right = v.window.right;
    if (area.bottom > v.window.bottom) area.bottom = v.window.bottom;
    first_x = a.left / kSquare;
    first_y = a.top / kSquare;
    columns = w / kSquare + (w % kSquare != 0 ? 2 : 1);
    rows = h / kSquare + (h % kSquare != 0 ? 2 : 1);
    blank = v.erase_brush;
  }
  *drawn = area;
  for (int32_t i = first_x; i < first_x + columns; ++i)
    for (int32_t j = first_y; j < first_y + rows; ++j) {
      const int32_t px = i * kSquare - scroll_x, py = j * kSquare - scroll_y;
      const Area cell{px, py, px + kSquare, py + kSquare};
      const Area part = meet(cell, area);
      if (empty(part)) continue;
      const int32_t x = v.left + i, y = v.top + j;
      if (square_visible(v.world, x, y))
        paint(v, r, x, y, px, py, kZoomPaintTerrain | kZoomPaintUnits);
      else
        fill(v, r, part, blank);
    }
  labels(v, r, list, label_count, whole_view ? v.window : area);
  return true;
}

// Compares the replica's picture with a picture of the same size and reports it.
void compare(int32_t kind, const Replica& r, const uint8_t* now, int32_t pitch, int32_t w, int32_t h, Area drawn) {
  uint32_t differing = 0;
  int32_t first_x = 0, first_y = 0;
  uint32_t core = 0, ours = 0;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* a = now + int64_t(y) * pitch;
    const uint8_t* b = r.bytes + int64_t(y + kBorder) * r.pitch + kBorder;
    if (std::memcmp(a, b, size_t(w)) == 0) continue;
    for (int32_t x = 0; x < w; ++x) {
      if (a[x] == b[x]) continue;
      if (differing++ == 0) {
        first_x = x;
        first_y = y;
        core = a[x];
        ours = b[x];
      }
    }
  }
  const uint32_t pixels = differing != 0 ? differing : uint32_t(w) * uint32_t(h);
  mirror_check_report(kind, static_cast<int16_t>(drawn.left), static_cast<int16_t>(drawn.top),
                      static_cast<int16_t>(drawn.right), static_cast<int16_t>(drawn.bottom), pixels,
                      differing != 0 ? 1 : 0, first_x, first_y, core, ours);
}

void overflow_report(int32_t kind) {
  mirror_check_report(kind, 0, 0, 0, 0, 1, 1, -1, -1, g_mirror.op_count, kMirrorOpLogSize);
}

bool make_replica(const uint8_t* start, Replica* r) {
  MirrorState& m = g_mirror;
  const int32_t pitch = m.capture_w + 2 * kBorder, rows = m.capture_h + 2 * kBorder;
  if (!mirror_grow(&m.replica, &m.replica_capacity, uint64_t(pitch) * uint64_t(rows))) return false;
  *r = Replica{m.replica, pitch, rows};
  for (int32_t y = 0; y < m.capture_h; ++y)
    std::memcpy(m.replica + int64_t(y + kBorder) * pitch + kBorder, start + int64_t(y) * m.capture_w,
                size_t(m.capture_w));
  return true;
}

void dos_settled(ReplayView v, const Label* list, int32_t label_count) {
  MirrorState& m = g_mirror;
  const DosSurface* s = m.dos_capture_valid ? dos_picture() : nullptr;
  Replica r{};
  if (s == nullptr || s->width != m.capture_w || s->height != m.capture_h || !make_replica(m.dos_capture, &r)) {
    ++m.dos_skipped;
    return;
  }
  v.dos = 1;
  Area drawn{};
  if (!replay(v, r, list, label_count, &drawn)) {
    overflow_report(kMirrorDosSettled);
    return;
  }
  compare(kMirrorDosSettled, r, s->pixels, s->pitch, s->width, s->height, drawn);
}

void settled() {
  MirrorState& m = g_mirror;
  CoreBitmapInfo info;
  if (!read_bitmap(&info) || info.width != m.capture_w || info.height != m.capture_h) {
    mirror_check_report(kMirrorSettled, 0, 0, 0, 0, 1, 1, -1, -1, 0, 0);
    if (m.type == 2) ++m.dos_skipped;
    return;
  }
  zoom_routines.zoom_square_build();
  ReplayView v{};
  v.world = zoom_routines.world_snapshot();
  v.left = static_cast<int16_t>(core_read16(gg::g_mapViewLeft.base()));
  v.top = static_cast<int16_t>(core_read16(gg::g_mapViewTop.base()));
  v.scroll_x = static_cast<int16_t>(core_read16(gg::g_mapScrollX.base()));
  v.scroll_y = static_cast<int16_t>(core_read16(gg::g_mapScrollY.base()));
  v.width = word(offscreen_port(), kPortWidth);
  v.height = word(offscreen_port(), kPortHeight);
  if (v.width > m.capture_w || v.width <= 0) v.width = m.capture_w;
  if (v.height > m.capture_h || v.height <= 0) v.height = m.capture_h;
  v.window = read_area(map_window_port() + kWindowClient);
  uint32_t data = 0, data_size = 0;
  if (core_global_info(core_read16(gg::g_hMapWindowData.base()), &data, &data_size) != 0 &&
      data_size >= kDataClient + 8)
    v.drawn = read_area(data + kDataClient);
  v.erase_brush = core_read16(gg::g_hEraseBrush.base());
  core_dc_info(core_read16(offscreen_port() + kPortDc), &v.dc);

  Replica r{};
  if (!make_replica(m.capture, &r)) return;
  Label list[kLabelLimit];
  const int32_t label_count = collect_labels(v, list);
  uint32_t squares = 0;
  for (uint32_t i = 0; i < m.op_count; ++i) squares += m.op_log[i].kind == kMirrorOpSquare ? 1 : 0;
  std::snprintf(m.call_text, sizeof m.call_text, "%s mode %d ops %d squares %d labels %d",
                m.op_mode == 1 ? "DrawTilesToPort" : "RedrawMapRect", m.op_mode == 1 ? m.tiles_mode : 0,
                static_cast<int32_t>(m.op_count), static_cast<int32_t>(squares), label_count);
  Area drawn{};
  if (!replay(v, r, list, label_count, &drawn))
    overflow_report(kMirrorSettled);
  else
    compare(kMirrorSettled, r, info.pixels, info.width, info.width, info.height, drawn);
  if (m.type == 2) dos_settled(v, list, label_count);
}

// The redraw of that mode ends: its settled checks.
void settle(int32_t mode) {
  if (g_mirror.op_mode != mode) return;
  settled();
  g_mirror.op_mode = 0;
}

}  // namespace

bool mirror_grow(uint8_t** bytes, uint64_t* capacity, uint64_t size) {
  if (*capacity < size) {
    host_free(*bytes);
    *bytes = static_cast<uint8_t*>(host_try_calloc(size));
    *capacity = *bytes != nullptr ? size : 0;
    if (*bytes == nullptr) {
      core_note_no_memory();
      return false;
    }
    return true;
  }
  std::memset(*bytes, 0, size);
  return true;
}

void mirror_follow_redraw(const CallEvent& e) {
  MirrorState& m = g_mirror;
  const bool entry = e.phase != 2;
  switch (e.hook) {
    case kHookRedrawMapSquare:
      if (!entry || m.op_mode != 1 || m.tiles_mode != 1) return;
      m.last_square[0] = static_cast<int16_t>(core_call_arg16(e, 0));
      m.last_square[1] = static_cast<int16_t>(core_call_arg16(e, 1));
      log_op(kMirrorOpSquare, m.last_square[0], m.last_square[1], nullptr);
      return;
    case kHookDrawUnit:
      if (entry && m.op_mode == 1 && m.tiles_mode == 1 && m.op_count > 0)
        log_op(kMirrorOpUnit, m.last_square[0], m.last_square[1], nullptr);
      return;
    case kHookDrawCityLabels: {
      if (!entry || m.op_mode != 1 || m.tiles_mode != 1) return;
      const FarPtr at = core_call_farptr(e, 0);
      int16_t rect[4];
      for (uint32_t i = 0; i < 4; ++i) rect[i] = word(at, 2 * i);
      log_op(e.return_address == kOwnLabelsReturn ? kMirrorOpOwnLabels : kMirrorOpOtherLabels, 0, 0, rect);
      return;
    }
    case kHookRedrawMapRect:
      if (!entry) {
        settle(2);
        return;
      }
      if (core_call_farptr(e, 0) != map_window_port()) return;
      {
        const FarPtr at = core_call_farptr(e, 2);
        int32_t ok = 1;
        for (uint32_t i = 0; i < 4; ++i) {
          int32_t read = 1;
          m.redraw_rect[i] = static_cast<int16_t>(core_read16(at + 2 * i, &read));
          ok = ok && read;
        }
        if (ok) capture(2);
      }
      return;
    case kHookDrawTilesToPort:
      if (!entry) {
        settle(1);
        return;
      }
      if (core_call_farptr(e, 0) != map_window_port() || core_call_farptr(e, 3) != offscreen_port() ||
          core_call_arg16(e, 2) >= 2)
        return;
      capture(1);
      m.tiles_mode = core_call_arg16(e, 2);
      return;
    default:
      return;
  }
}
