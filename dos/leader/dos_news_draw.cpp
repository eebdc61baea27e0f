// The newspaper's page: the masthead with its captured texts and the body, the torn edge the
// serial seeds, the press box and the cabinet's band of advisors; drawn into the front page over a
// replica, or into three surfaces of its own shown as overlay items at the game's map window.
#include <algorithm>
#include <cstring>

#include "dos/core/draw/dos_menu.h"
#include "dos/core/draw/dos_text_layer.h"
#include "dos/core/dos_engine.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/draw/dos_base_pieces.h"
#include "dos/draw/dos_fade.h"
#include "dos/draw/dos_piece.h"
#include "dos/draw/dos_primitives.h"
#include "dos/leader/dos_news.h"
#include "dos/menus/dos_boxes.h"
#include "dos/core/dos_random.h"
#include "dos/reports/dos_report.h"
#include "game/game_globals.h"
#include "present/core_events.h"
#include "present/core_snapshot.h"
#include "w16/user/w16_observer_queries.h"

namespace {

// Overlays are added and removed by these keys, so news_item and dos_news_remove_overlays must
// agree on them.
constexpr uint16_t kNewsKeyPage = 0xFF40, kNewsKeyStrip = 0xFF41, kNewsKeyPress = 0xFF42;
constexpr int32_t kNewsPressTable = 99, kNewsCaptionTable = 6, kNewsEdgeSheet = 13;
// Host size of page and strip together: the strip starts at 198 and its 11 rows are shown doubled,
// 198 + 22 = 220.
constexpr int32_t kNewsPageW = 640, kNewsPageH = 220;

// The masthead's frame: rectangles (x, y, width, height) or lines (x0, y0, x1, y1) in the ink or
// the page colour; at double size all are blocks of page pixels.
struct NewsFrameOp {
  uint8_t fill;
  // For a filled op c and d are width and height, for a line they are its end point. The masthead
  // ignores fill at double size and takes all four as a block.
  int16_t a, b, c, d;
  uint8_t ink;
};
// The paper fill has to stay first, since it covers the whole masthead and would wipe rules drawn
// before it.
constexpr NewsFrameOp kNewsFrameSingle[7] = {{1, 0, 0, 320, 100, 0}, {0, 1, 1, 318, 1, 1},   {1, 8, 3, 304, 20, 0},
                                             {0, 0, 35, 319, 35, 1},  {0, 1, 1, 1, 35, 1},    {0, 318, 1, 318, 35, 1},
                                             {0, 0, 97, 319, 97, 1}};
// Rules stay one page pixel thick at double size: the line across row 35 becomes a 640 by 1 block
// at row 70.
constexpr NewsFrameOp kNewsFrameDouble[7] = {{1, 0, 0, 640, 200, 0}, {1, 1, 1, 638, 1, 1},  {1, 16, 6, 608, 40, 0},
                                             {1, 0, 70, 640, 1, 1},   {1, 1, 1, 1, 70, 1},   {1, 638, 1, 1, 70, 1},
                                             {1, 0, 194, 640, 1, 1}};

// The masthead in the single-size look (0) and on the PC-98 pieces' doubled overlays (1): its ink, its
// paper and its frame.
struct NewsMasthead {
  uint16_t ink, paper;
  const NewsFrameOp (&frame)[7];
};
constexpr NewsMasthead kNewsMastheads[2] = {{0, 15, kNewsFrameSingle}, {16, 31, kNewsFrameDouble}};

// (Re)allocates a surface when its size or scale differs from what is needed.
void news_surface(DosSurface* s, int32_t w, int32_t h, bool dbl) {
  const uint8_t scale = dbl ? 2 : 1;
  // A surface that already fits is kept with its old pixels, so callers must clear or fully
  // repaint it.
  if (s->pixels == nullptr || s->width != w || s->height != h || s->scale != scale) {
    dos_surface_free(s);
    dos_surface_alloc(s, w, h, 0);
    s->scale = scale;
  }
  // Set on every call, also for a surface that was kept.
  s->screen_colours = dbl ? 0 : 1;
}

// Splits at line feeds into at most 8 lines of at most 127 characters; a break at the end starts none.
int32_t news_split(const char* text, char lines[8][128]) {
  // "A\n\nB\n" gives "A", "" and "B": inner empty lines count, a final break does not. An empty
  // text gives 0.
  int32_t count = 0;
  const char* p = text;
  while (*p != 0 && count < 8) {
    const char* end = std::strchr(p, '\n');
    const size_t n = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
    // The rest of an overlong line is dropped, not carried to the next one.
    const size_t take = std::min<size_t>(n, 127);
    std::memcpy(lines[count], p, take);
    lines[count][take] = 0;
    ++count;
    if (end == nullptr) break;
    p = end + 1;
  }
  return count;
}

bool news_window_shown(uint16_t window, W16WindowInfo* info) {
  // On success info is filled for the caller; handle 0 is rejected without a query.
  return window != 0 && core_window_info(window, info) != 0 && info->shown;
}

void news_item(DosEngine* e, uint16_t key, DosSurface* surface, int32_t x, int32_t y, uint8_t opaque) {
  DosOverlayItem item{};
  item.key = key;
  // The layer must match the 2 passed in dos_news_remove_overlays, or the item would not be found
  // again.
  item.layer = 2;
  item.surface = surface;
  item.x = x;
  item.y = y;
  item.scale = 2;
  item.opaque_zero = opaque;
  item.visible = 1;
  dos_overlay_add(e, &item);
}

}  // namespace

void dos_news_remove_overlays(DosEngine* e) {
  dos_overlay_remove(e, kNewsKeyPage, 2);
  dos_overlay_remove(e, kNewsKeyStrip, 2);
  dos_overlay_remove(e, kNewsKeyPress, 2);
  // The rectangles go with the overlays, while the surfaces stay allocated for the next build.
  e->news.rect_count = 0;
}

void dos_news_show(DosEngine* e, const CallEvent* ev) {
  DosNewsModule& m = e->news;
  DosNewsState& s = m.state;
  // Repeated calls do nothing until the state is cleared, so the page is drawn and reported once.
  if (s.shown) return;
  // Set before placing, because dos_news_placement refuses while shown is 0.
  s.shown = 1;
  if (s.state == kDosNewsPaper && s.over_map) {
    dos_news_build_overlays(e);
    int32_t x = 0, y = 0;
    // If no position is available yet, the finished surfaces simply wait for a later placement.
    if (dos_news_placement(e, &x, &y)) dos_news_place_overlays(e, x, y);
  } else {
    DosScreen* front = dos_front_screen(e);
    DosSurface& page = front->pages[0];
    DosPort port;
    dos_port_init(&port, &page, 0);
    port.font = 4;
    uint32_t random = 0;
    // Seeding from the serial gives the same newspaper the same torn edge whenever it is redrawn.
    dos_seed_random(e, &random, "newspaper", s.serial);
    const DosPiece* edge = m.sources.style != nullptr ? m.sources.style(e, kNewsEdgeSheet, 0) : nullptr;
    dos_news_draw_masthead(e, &port, &s.page, edge, &random);
    if (s.state == kDosNewsCabinet) {
      char captions[4][40];
      // Rows 3 to 6 of the table, cut to 39 characters so that the closing NUL fits in 40.
      for (uint32_t i = 0; i < 4; ++i) dos_news_table_row(e, kNewsCaptionTable, 3 + i, captions[i], 39);
      dos_news_draw_cabinet(e, front, dos_back_screen(e), s.cabinet_title, captions);
    } else {
      port.font = 1;
      // (80, 128) doubled is the (160, 256) offset dos_news_place_overlays uses; move both
      // together.
      dos_news_draw_press(e, &port, 80, 128);
    }
    dos_surface_dirty(&page, 0, 0, page.width, page.height);
    dos_mark_screen_dirty(e);
  }
  dos_news_report(e, "news_shown", s.state, ev->virtual_us, s.over_map);
}

// The outputs are written only on success. The newspaper window's corner is the fallback; a
// visible, non-empty map window of class QOR takes precedence, with its client corner as the base.
int32_t dos_news_placement(DosEngine* e, int32_t* out_x, int32_t* out_y) {
  const DosNewsState& s = e->news.state;
  if (s.state != kDosNewsPaper || !s.over_map || !s.shown || s.window == 0) return 0;
  int32_t sw = 0, sh = 0;
  if (core_screen(&sw, &sh) == nullptr) return 0;
  W16WindowInfo info{};
  if (!news_window_shown(s.window, &info)) return 0;
  int32_t x = info.window_rect.left, y = info.window_rect.top;
  uint8_t b[2]{};
  if (e->news.sources.read != nullptr && e->news.sources.read(gg::g_mapWindowPort.base(), b, 2) == 2) {
    const uint16_t map = static_cast<uint16_t>(b[0] | b[1] << 8);
    W16WindowInfo mi{};
    if (map != 0 && news_window_shown(map, &mi) && std::strcmp(mi.class_name, "QOR") == 0 &&
        mi.client_rect.left < mi.client_rect.right && mi.client_rect.top < mi.client_rect.bottom)
      dos_box_host_pos(0, 0, mi.client_rect.left, mi.client_rect.top, &x, &y);
  }
  // Keeps the page on the screen: at width 800 an x of 300 becomes 160. On a screen narrower than
  // 640 the limit is negative and the outer max gives 0.
  x = std::max(std::min(x, sw - kNewsPageW), 0);
  y = std::max(std::min(y, sh - kNewsPageH), 0);
  *out_x = x;
  *out_y = y;
  return 1;
}

void dos_news_place_overlays(DosEngine* e, int32_t x, int32_t y) {
  DosNewsModule& m = e->news;
  news_item(e, kNewsKeyPage, &m.page_surface, x, y, 1);
  // The strip overlaps the last two host rows of the 200-row page, leaving room for edge pieces
  // shifted up. It is not opaque at zero, unlike the page, whose single-size ink is colour 0.
  news_item(e, kNewsKeyStrip, &m.strip_surface, x, y + 198, 0);
  m.rects[0] = Rect{x, y, x + kNewsPageW, y + kNewsPageH};
  m.rect_count = 1;
  DosSurface& box = m.press_surface;
  // No press surface means dos_news_build_overlays found no text or an empty box; the page's
  // rectangle then stands alone.
  if (box.pixels == nullptr) return;
  const int32_t scale = box.scale == 2 ? 2 : 1;
  news_item(e, kNewsKeyPress, &box, x + 160, y + 256, scale == 1 ? 1 : 0);
  // Surface pixels become host pixels by 2 / scale: 100 wide at scale 1 and 200 wide at scale 2
  // both cover 200.
  m.rects[1] = Rect{x + 160, y + 256, x + 160 + box.width * 2 / scale, y + 256 + box.height * 2 / scale};
  m.rect_count = 2;
}

void dos_news_build_overlays(DosEngine* e) {
  DosNewsModule& m = e->news;
  DosNewsState& s = m.state;
  const bool dbl = dos_base_pieces_look(e) != 0;
  const int32_t k = dbl ? 2 : 1;  // the overlays' scale
  news_surface(&m.page_surface, 320 * k, 100 * k, dbl);
  news_surface(&m.strip_surface, 320 * k, 11 * k, dbl);
  DosPort port;
  dos_port_init(&port, &m.page_surface, 0);
  port.font = 4;
  uint32_t random = 0;
  // The null edge keeps the torn edge out of the page surface; it goes into the strip below, so
  // the unseeded random value is not used here.
  dos_news_draw_masthead(e, &port, &s.page, nullptr, &random);
  dos_surface_dirty(&m.page_surface, 0, 0, m.page_surface.width, m.page_surface.height);

  // Needed because news_surface may have kept the strip with the previous edge in it.
  dos_surface_clear(&m.strip_surface);
  dos_port_init(&port, &m.strip_surface, 0);
  port.font = 1;
  // Same key and serial as the front page drawing, so both ways of showing a newspaper draw the
  // same edge.
  dos_seed_random(e, &random, "newspaper", s.serial);
  const DosPiece* edge = m.sources.style != nullptr ? m.sources.style(e, kNewsEdgeSheet, 0) : nullptr;
  if (edge != nullptr) dos_news_draw_edge(e, &port, edge, &random, 1);
  dos_surface_dirty(&m.strip_surface, 0, 0, m.strip_surface.width, m.strip_surface.height);

  // Freed before the early returns below, so that null pixels reliably tell
  // dos_news_place_overlays there is no box.
  dos_surface_free(&m.press_surface);
  char text[64];
  dos_news_table_row(e, kNewsPressTable, 0, text, 63);
  size_t n = std::strlen(text);
  if (n == 0) return;
  if (text[n - 1] == '\n') text[--n] = 0;
  char lines[8][128];
  const int32_t count = news_split(text, lines);
  if (count == 0) return;
  const char* line_ptrs[8];
  for (int32_t i = 0; i < count; ++i) line_ptrs[i] = lines[i];
  DosScreen* back = dos_back_screen(e);
  DosPort measure;
  // The box is measured before its surface exists, so a port on another surface of the matching
  // scale stands in for it.
  dos_port_init(&measure, dbl ? &m.page_surface : &back->pages[1], 0);
  measure.font = 1;
  DosMenu menu;
  std::memset(&menu, 0, sizeof menu);
  // The scheme dos_news_text_box picks by default at scale 2, so this layout and the later drawing
  // use the same one.
  menu.scheme = dbl ? 3 : 0;
  dos_menu_layout(e, &menu, back, &measure, line_ptrs, count, 0, 0);
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  dos_menu_bounds(&menu, &x0, &y0, &x1, &y1);
  if (!(x0 < x1 && y0 < y1)) return;
  // The bounds are in 320-wide units, hence the factor k for the surface's own pixels.
  news_surface(&m.press_surface, (x1 - x0) * k, (y1 - y0) * k, dbl);
  dos_surface_clear(&m.press_surface);
  dos_port_init(&port, &m.press_surface, 0);
  port.font = 1;
  // Shifts the box so its top left corner falls on (0, 0): bounds from -4 to 96 give a width of
  // 100 and a drawing position of 4.
  dos_news_draw_press(e, &port, -x0, -y0);
  dos_surface_dirty(&m.press_surface, 0, 0, m.press_surface.width, m.press_surface.height);
}

// Returns the title's width as measured, before any doubling. The look follows from the port's
// scale, so the port must already be set up for its surface. Fonts are changed along the way and
// font 1 is left behind.
int32_t dos_news_draw_masthead(DosEngine* e, DosPort* port, const DosNewsPage* page, const DosPiece* edge,
                               uint32_t* random) {
  const bool dbl = port->scale == 2;
  const NewsMasthead& look = kNewsMastheads[dbl ? 1 : 0];
  const uint16_t c = look.ink;
  const uint16_t paper = look.paper;
  port->font = 4;
  port->background = paper;
  for (const NewsFrameOp& op : look.frame) {
    const uint16_t colour = op.ink ? c : paper;
    if (dbl)
      dos_fill_pixels(e, port, op.a, op.b, op.c, op.d, colour);
    else if (op.fill)
      dos_fill_rect(e, port, op.a, op.b, op.c, op.d, colour);
    else
      dos_draw_line(e, port, op.a, op.b, op.c, op.d, colour);
  }
  // After the frame, whose paper fill would cover the edge, and before the texts, which then lie
  // on top. A cabinet page has no torn edge.
  if (!page->cabinet && edge != nullptr) dos_news_draw_edge(e, port, edge, random, 0);
  char body[kDosNewsBody];
  std::memcpy(body, page->body, sizeof body);
  // Guarantees an end for the wrapped text even if the captured body filled its buffer.
  body[kDosNewsBody - 1] = 0;
  dos_draw_wrapped_text(e, port, body, 40, 16, 40, c);
  port->font = 5;
  const int32_t measured = dos_text_width(port, page->title);
  // The ornaments need room beside the title. A measured 110 passes the limit of 200 at single
  // size, but counts as 220 at double size and drops them.
  const int32_t width = dbl ? 2 * measured : measured;
  if (width < 200) {
    if (page->left_ornament[0] != 0) dos_draw_text_colour(e, port, page->left_ornament, 8, 11, c);
    if (page->right_ornament[0] != 0) dos_draw_text_colour(e, port, page->right_ornament, 268, 11, c);
  }
  dos_draw_text_centred(e, port, page->title, 160, 11, c);
  port->font = 3;
  dos_draw_text_colour(e, port, page->corner, 6, 3, c);
  dos_draw_text_colour(e, port, page->corner, 272, 3, c);
  port->font = 1;
  dos_draw_text_plain(e, port, page->right_line, 272, 28, c);
  dos_draw_text_plain(e, port, page->left_line, 8, 28, c);
  port->font = 2;
  dos_draw_text_centred(e, port, page->top_line, 160, 3, c);
  port->font = 1;
  return measured;
}

void dos_news_draw_edge(DosEngine* e, DosPort* port, const DosPiece* edge, uint32_t* random, int32_t row) {
  if (edge == nullptr) return;
  const bool strip = row != 0;
  // 16 pieces of 20 columns span the 320. A random value is drawn for each one, so two runs from
  // the same seed shift the same pieces.
  for (int32_t i = 0; i < 16; ++i) {
    const int32_t d = dos_random(e, random, 2);
    if (port->scale != 2) {
      // Strip row 0 lies on page row 99 (host offset 198), so 1 - d there is the same place as 100
      // - d on the page.
      dos_draw_picture(e, port, 20 * i, strip ? 1 - d : 100 - d, edge);
    } else {
      DosPort at;
      int32_t hx = 0, hy = 0;
      // These are page pixels, 40 per piece, so d shifts by one fine row, half of a single-size
      // row.
      dos_port_offset(&at, port, 40 * i, strip ? 2 - d : 200 - d, &hx, &hy);
      dos_draw_picture(e, &at, hx, hy, edge);
    }
  }
}

// Returns the number of lines drawn, 0 when the table row is missing. The patterned background is
// forced whatever the back screen's setting.
int32_t dos_news_draw_press(DosEngine* e, DosPort* port, int32_t x, int32_t y) {
  char text[64];
  dos_news_table_row(e, kNewsPressTable, 0, text, 63);
  if (text[0] == 0) return 0;
  return dos_news_text_box(e, dos_back_screen(e), port, text, 1, x, y, 1, nullptr);
}

int32_t dos_news_text_box(DosEngine* e, DosScreen* screen, DosPort* port, const char* text, int32_t font, int32_t x,
                          int32_t y, int32_t force_pattern, DosMenu* menu_out) {
  if (screen == nullptr || port == nullptr || text == nullptr || text[0] == 0) return 0;
  char lines[8][128];
  const int32_t count = news_split(text, lines);
  if (count == 0) return 0;
  const char* line_ptrs[8];
  for (int32_t i = 0; i < count; ++i) line_ptrs[i] = lines[i];
  DosScreen copy = *screen;
  // The copied pointer would still lead into the original screen, so it is turned to the copy's
  // own port. Working on copies keeps the texture flag and the font change from reaching the
  // caller's screen and port.
  copy.port = &copy.ports[0];
  if (force_pattern) copy.textured = 1;
  DosPort draw = *port;
  draw.font = static_cast<uint16_t>(font);
  DosMenu menu;
  std::memset(&menu, 0, sizeof menu);
  // Single-size boxes keep scheme 0; at double size the module's box_scheme wins and 0 there means
  // 3.
  if (draw.scale == 2) menu.scheme = static_cast<uint8_t>(e->news.box_scheme != 0 ? e->news.box_scheme : 3);
  dos_menu_layout(e, &menu, &copy, &draw, line_ptrs, count, x, y);
  dos_menu_draw(e, &copy, &draw, &menu, line_ptrs);
  if (menu_out != nullptr) *menu_out = menu;
  return count;
}

void dos_news_draw_cabinet(DosEngine* e, DosScreen* front, DosScreen* back, const char* title,
                           const char captions[4][40]) {
  DosPort* port = dos_screen_port(front, 0);
  if (port == nullptr) return;
  // Paints the lower half in colour 15, leaving the masthead above row 100 alone.
  dos_fill_rect(e, port, 0, 100, 320, 100, 15);
  port->font = 6;
  dos_draw_text_centred(e, port, title, 160, 102, 0);
  port->font = 2;
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t x = 80 * i;
    const DosPiece* piece = nullptr;
    // The player flag selects one of two sets of four pictures: advisor 2 is 187 with it and 183
    // without. A missing picture, or a front that is not doubled, falls back to
    // dos_report_draw_advisor.
    if (dos_screen_form(front)->doubled) piece = dos_base_picture_hi(e, (dos_report_player_flag(e) ? 185 : 181) + i);
    // The picture is centred in a 40 by 60 slot: one of 30 by 50 lands at x + 25, row 123.
    if (piece != nullptr)
      dos_draw_picture_clipped(e, port, x + 20 + (40 - piece->width) / 2, 118 + (60 - piece->height) / 2, piece);
    else
      dos_report_draw_advisor(e, back, i, port, x + 20, 118);
    // Neighbouring captions alternate between rows 180 and 186, so one wider than its 80-column
    // slot does not start on the same row as the next.
    dos_draw_text_centred(e, port, captions[i], x + 40, i % 2 == 0 ? 180 : 186, 0);
  }
  DosSurface& page = front->pages[0];
  // The surface counts in its own pixels, so row 100 is multiplied by the page's scale.
  dos_surface_dirty(&page, 0, 0 + 100 * page.scale, page.width, page.height);
}
