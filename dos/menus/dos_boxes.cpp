// The box records: showing and updating a box from its content, laying it out and drawing it into
// its surface, its overlay on layer 1 or 2, focusing a row and finding the item under a point.
#include "dos/menus/dos_boxes.h"
#include "dos/menus/dos_routing_answers.h"

#include <algorithm>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/leader/dos_leader.h"
#include "dos/reports/dos_report.h"
#include "formats/dos/dosfmt_data.h"
#include "present/core_snapshot.h"

namespace {

// Keeps a fixed pool of box records in the engine, each with its content, its own surface and the
// menu laid out on it. dos_preskin_show finds a record by key or takes a free one, and
// dos_preskin_box_render measures, sizes, draws and registers the overlay. Layer 1 boxes stand at
// DOS screen positions, while layer 2 boxes are placed from their anchor in host pixels at twice
// the size. Selecting and hit testing work on the menu and position that the last render left
// behind. A failed render or placement empties the record, so its pointer must not be used as a
// box afterwards.
constexpr int32_t kEventNoPixels = 9;
constexpr int32_t kEventFull = 21;
constexpr int32_t kDosW = 320, kDosH = 200;
constexpr int32_t kDoubleScheme = 3;
// Title styles 1 to 3 have their own caption pictures; above, the advisors' band.
constexpr int32_t kDosPlainTitleStyles = 3;

int32_t index_of(const DosEngine* e, const DosBoxRecord* box) {
  return static_cast<int32_t>(box - e->boxes.records);
}

// Each record owns the bit of its index in a 32-bit mask, so the pool cannot exceed 32 records,
// and the box must be an element of that pool.
void set_mask(DosEngine* e, const DosBoxRecord* box, bool on) {
  const uint32_t bit = 1u << index_of(e, box);
  e->boxes.shown_mask = on ? (e->boxes.shown_mask | bit) : (e->boxes.shown_mask & ~bit);
}

int32_t front_page_generation(DosEngine* e) { return dos_front_screen(e)->pages[0].generation; }

// A port over the box's surface drawing at screen positions.
DosPort box_port(DosBoxRecord* box) {
  DosPort port;
  const int32_t scale = dos_surface_scale(&box->surface);
  dos_port_init(&port, &box->surface, scale);
  // Shifts the box's corner to the surface's first pixel: for a box at x 40 and scale 2 the origin
  // is -80, so drawing at screen x 40 lands in column 0.
  port.origin_x = static_cast<int16_t>(-box->x * scale);
  port.origin_y = static_cast<int16_t>(-box->y * scale);
  // The clip is in screen positions too, and so covers the whole screen, not the box.
  port.clip_right = kDosW - 1;
  port.clip_bottom = kDosH - 1;
  port.font = box->content.font;
  return port;
}

// A double-size box takes the colours of the screen it stands on: the leader screen's or the
// newspaper's for a box placed there, the arrival's, else the plain scheme.
int32_t box_scheme(const DosEngine* e, const DosMenuRecord* c) {
  // A shift of 0 counts as not being on that screen, so the first non-zero one decides, and the
  // order of the tests matters.
  if (c->free_position) {
    if (const int32_t s = dos_leader_palette_shift(e)) return s;
    if (const int32_t s = dos_news_palette_shift(e)) return s;
  }
  if (const int32_t s = dos_arrive_palette_shift(e)) return s;
  return kDoubleScheme;
}

// The content's title style is the menu's caption; report_header: the caption's advisors' band
// takes the look of the player's era.
void take_content_flags(const DosEngine* e, DosMenu* m, const DosMenuRecord* c, bool doubled,
                        bool report_header) {
  m->disabled_mask = c->disabled_mask;
  m->checked_mask = c->checked_mask;
  m->fixed_rows = c->short_rows;
  m->footer = c->help_label;
  m->caption = c->title_style;
  m->caption_style = report_header ? 1 : 0;
  m->scheme = static_cast<uint8_t>(doubled ? box_scheme(e, c) : 0);
}

// The screen under the rectangle at double size, raised into the second colour block when the
// front palette's first two blocks are the same colours.
void copy_double(DosEngine* e, DosBoxRecord* box, int32_t w, int32_t h, uint16_t key) {
  DosSurface* s = &box->surface;
  // The surface is left as it was when the size does not fit. The upper limits also protect the
  // scratch buffer, which holds one full screen.
  if (w <= 0 || h <= 0 || w > kDosW || h > kDosH || s->width < 2 * w || s->height < 2 * h) return;
  const Rect r{box->x, box->y, box->x + w, box->y + h};
  if (dos_screen_scale(e) != 2) {
    uint8_t scratch[kDosW * kDosH];
    dos_read_front_rect(e, r, key, scratch, w);
    // Each screen pixel becomes a block of two by two: surface pixel (5, 3) comes from screen
    // pixel (2, 1) of the rectangle.
    for (int32_t y = 0; y < 2 * h; ++y)
      for (int32_t x = 0; x < 2 * w; ++x) s->pixels[y * s->pitch + x] = scratch[(y / 2) * w + x / 2];
    return;
  }
  dos_read_front_rect2x(e, r, key, s->pixels, s->pitch);
  const DosPalette& p = dos_front_screen(e)->palette;
  // A block is 16 colours of three bytes. When both blocks are equal the shift below changes the
  // numbers but not the look: 7 becomes 23, and values from 16 up stay.
  if (std::memcmp(&p.rgb[0], &p.rgb[16 * 3], 16 * 3) != 0) return;
  for (int32_t y = 0; y < 2 * h; ++y)
    for (int32_t x = 0; x < 2 * w; ++x)
      if (s->pixels[y * s->pitch + x] < 16) s->pixels[y * s->pitch + x] += 16;
}

// Frees the surface before the record is wiped, as the wipe would lose the pointer to it. It
// leaves the overlay alone, so callers remove that first, while the key and layer can still be
// read.
void forget(DosEngine* e, DosBoxRecord* box) {
  dos_surface_free(&box->surface);
  set_mask(e, box, false);
  std::memset(box, 0, sizeof *box);
}

}  // namespace

DosBoxRecord* dos_preskin_box_of(DosEngine* engine, uint16_t key) {
  for (DosBoxRecord& b : engine->boxes.records)
    if (b.in_use && b.content.key == key) return &b;
  return nullptr;
}

int32_t dos_preskin_show(DosEngine* engine, const DosMenuRecord* content, const DosBoxAnchor* placement) {
  const uint16_t key = content->key;
  if (key == 0) return -1;
  if (DosBoxRecord* box = dos_preskin_box_of(engine, key)) {
    DosMenuRecord same = *content;
    // The selection is made equal before comparing, so a change of the selected row alone moves
    // the highlight and does not draw the box again. The comparison is by bytes, padding included;
    // a difference there costs just a redraw.
    same.selected = box->content.selected;
    if (std::memcmp(&same, &box->content, sizeof same) == 0 &&
        (!box->see_through || front_page_generation(engine) == box->front_generation)) {
      dos_preskin_select_row(engine, key, content->selected == kDosMenuNoRow ? -1 : content->selected);
      // The anchor is merely stored here and takes effect at the next dos_preskin_box_place.
      if (placement) box->anchor = *placement;
      return 0;
    }
    box->content = *content;
    if (placement) {
      // Overlays are removed by key and layer, so the layer 1 entry has to go before the box
      // changes its layer.
      if (box->layer == 1) dos_overlay_remove(engine, key, 1);
      box->layer = 2;
      box->anchor = *placement;
    }
    return dos_preskin_box_render(engine, box, 0);
  }
  DosBoxRecord* box = nullptr;
  for (DosBoxRecord& b : engine->boxes.records)
    if (!b.in_use && !box) box = &b;
  if (!box) {
    dos_data_count(kEventFull);
    return -1;
  }
  std::memset(box, 0, sizeof *box);
  box->in_use = 1;
  set_mask(engine, box, false);
  box->layer = 1;
  // A growing stamp tells newer boxes from older ones. Showing an existing box again keeps its
  // stamp and so its rank.
  box->stamp = ++engine->boxes.counter;
  if (placement) {
    box->layer = 2;
    box->anchor = *placement;
  }
  box->content = *content;
  return dos_preskin_box_render(engine, box, 1);
}

int32_t dos_preskin_box_render(DosEngine* engine, DosBoxRecord* box, int32_t is_new) {
  const bool layer2 = box->layer == 2;
  DosScreen* screen = layer2 ? dos_back_screen(engine) : dos_front_screen(engine);
  const bool dbl = dos_double_front(engine) != 0;
  const int32_t scale = dos_front_scale(engine);
  DosMenuRecord* c = &box->content;
  // The text lines come first in the array and the items follow, so item i is at line_count + i.
  int32_t count = c->line_count + c->item_count;
  if (count <= 0) {
    // Content without any row removes the box altogether, and the caller gets -1.
    dos_preskin_box_free(engine, box);
    return -1;
  }
  char wrapped[kDosMenuRecordRows][kDosMenuRecordText];
  const char* lines[kDosMenuRecordRows];
  for (int32_t i = 0; i < count; ++i) lines[i] = c->lines[i];

  DosSurface measure{};
  DosPort port;
  dos_port_init(&port, &screen->pages[0], 1);
  // In double size the text is measured on a scratch surface of the same scale as the final one.
  // If that cannot be allocated, the port of the screen's page serves instead.
  if (dbl) {
    dos_surface_alloc(&measure, scale * kDosW, scale * kDosH, 0);
    measure.scale = static_cast<uint8_t>(scale);
    if (measure.pixels) dos_port_init(&port, &measure, scale);
  }
  port.font = c->font;
  DosMenu m;
  std::memset(&m, 0, sizeof m);
  take_content_flags(engine, &m, c, dbl, false);
  const int32_t lx = layer2 ? 0 : std::clamp<int32_t>(c->x, 0, kDosW - 1);
  // For a box that will be clamped just the parity of y matters while measuring, so 37 is measured
  // at 1; the real position is settled once the height is known.
  const int32_t ly = layer2 ? 0 : (c->free_position ? c->y : (c->y & 1));
  int32_t l = 0, t = 0, r = 0, b = 0;
  dos_menu_layout(engine, &m, screen, &port, lines, count, lx, ly);
  dos_menu_bounds(&m, &l, &t, &r, &b);
  int32_t widen = 0;
  if (layer2 && c->min_width > 0) {
    // The part of the box outside its text stays the same: with a least width of 160, a box of 120
    // and a text of 100, the text may be 140 wide. Below 8 the first layout is kept.
    const int32_t width = c->min_width - (r - l) + m.text_width;
    if (width >= 8) {
      // The text lines wrap again to the least width; the items keep their rows.
      int32_t n = 0;
      for (int32_t i = 0; i < c->line_count && n < kDosMenuRecordRows; ++i)
        n += dos_menu_wrap_line(c->lines[i], std::strlen(c->lines[i]), c->font, width, wrapped + n,
                                kDosMenuRecordRows - n);
      if (n > 0) {
        int32_t k = 0;
        // The lines now point into the local wrapped buffer, so they are valid only until this
        // function returns. Items that no longer fit the row limit are dropped from the end.
        for (int32_t i = 0; i < n && k < kDosMenuRecordRows; ++i) lines[k++] = wrapped[i];
        for (int32_t i = 0; i < c->item_count && k < kDosMenuRecordRows; ++i) lines[k++] = c->lines[c->line_count + i];
        count = k;
        std::memset(&m, 0, sizeof m);
        take_content_flags(engine, &m, c, dbl, false);
        dos_menu_layout(engine, &m, screen, &port, lines, count, 0, 0);
        dos_menu_bounds(&m, &l, &t, &r, &b);
      }
    }
    // Wrapping can still leave the box too narrow, so the right edge is pushed out. The amount is
    // kept in widen because the final layout below starts from a cleared menu and needs the same
    // push.
    if (c->min_width > r - l) {
      widen = c->min_width - (r - l);
      m.right = static_cast<int16_t>(m.right + widen);
      m.right2 = static_cast<int16_t>(m.right2 + 2 * widen);
      dos_menu_bounds(&m, &l, &t, &r, &b);
    }
  }
  dos_surface_free(&measure);
  const int32_t w = r - l, h = b - t;
  // The distance from the outer corner of the box to the menu's own corner; the final layout adds
  // it back so that the outer corner lands on the box position.
  const int32_t ox = m.left - l, oy = m.top - t;

  const int32_t sw = scale * w, sh = scale * h;
  DosSurface* s = &box->surface;
  if (!is_new && s->pixels && (s->width != sw || s->height != sh)) {
    // Reports the old area while the surface still has its old size, before the resize replaces
    // it.
    dos_overlay_touch(engine, c->key, box->layer, Rect{0, 0, s->width, s->height});
    dos_surface_resize(s, sw, sh);
  }
  if (!s->pixels && sw > 0 && sh > 0) dos_surface_alloc(s, sw, sh, 0);
  if (!s->pixels) {
    dos_data_count(kEventNoPixels);
    dos_overlay_remove(engine, c->key, box->layer);
    forget(engine, box);
    return -1;
  }
  s->scale = static_cast<uint8_t>(scale);
  // Cleared before the screen copy, since copy_double may return without writing anything.
  std::memset(s->pixels, 0, static_cast<size_t>(s->pitch) * static_cast<size_t>(s->height));

  if (!layer2) {
    int32_t x = std::clamp(c->x - ox, 0, std::max(0, kDosW - w));
    int32_t y = c->y - oy;
    if (!c->free_position) {
      const int32_t asked = y;
      y = std::clamp(y, 0, std::max(0, kDosH - h));
      // A clamped box keeps the parity of the row asked for. With a height of 50, a y of 151
      // clamps to 150 and moves on to 149; a y of -3 clamps to 0 and becomes 1.
      if (((y ^ asked) & 1) != 0) y += asked > y ? -1 : 1;
    }
    box->x = static_cast<int16_t>(x);
    box->y = static_cast<int16_t>(y);
    // The screen beneath goes in before the menu is drawn, which is why an unframed box has to be
    // rendered again once the front page has changed.
    if (dbl) copy_double(engine, box, w, h, c->key);
    else dos_read_front_rect(engine, Rect{x, y, x + w, y + h}, c->key, s->pixels, s->pitch);
  } else {
    box->x = 0;
    box->y = 0;
  }
  dos_surface_dirty(s, 0, 0, s->width, s->height);

  // The box draws through a copy of the screen whose current port is the box's; a caption with
  // the advisors' band takes it from page 2 of the back screen, where the report header lies.
  DosScreen copy = *screen;
  if (layer2) copy.textured = 1;
  copy.ports[0] = box_port(box);
  // The copied pointer still refers to the port of the real screen, so it has to be turned to the
  // copy's own.
  copy.port = &copy.ports[0];
  const bool band = c->title_style > kDosPlainTitleStyles;
  if (band) copy.ports[2] = dos_back_screen(engine)->ports[2];
  DosPort* draw = copy.port;
  // The menu is laid out afresh at its final position, and this is the layout that selecting and
  // hit testing use later.
  std::memset(&box->menu, 0, sizeof box->menu);
  take_content_flags(engine, &box->menu, c, dbl, dbl && band && dos_report_player_flag(engine) != 0);
  dos_menu_layout(engine, &box->menu, &copy, draw, lines, count, box->x + ox, box->y + oy);
  box->menu.right = static_cast<int16_t>(box->menu.right + widen);
  box->menu.right2 = static_cast<int16_t>(box->menu.right2 + 2 * widen);
  dos_menu_draw(engine, &copy, draw, &box->menu, lines);
  // A selection beyond the last item is ignored and leaves no row highlighted.
  if (c->selected != kDosMenuNoRow && c->selected < box->menu.item_count)
    dos_menu_select(engine, draw, &box->menu, c->selected);

  if (layer2) {
    box->see_through = 0;
    set_mask(engine, box, false);
    return dos_preskin_box_place(engine, box);
  }
  box->see_through = box->menu.framed == 0 ? 1 : 0;
  set_mask(engine, box, box->in_use && box->see_through);
  // Remembered so that dos_preskin_show can tell whether the page under a see-through box has
  // changed since.
  box->front_generation = screen->pages[0].generation;
  DosOverlayItem item;
  std::memset(&item, 0, sizeof item);
  item.key = c->key;
  item.layer = 1;
  item.surface = s;
  item.x = box->x;
  item.y = box->y;
  item.scale = 1;
  item.opaque_zero = 1;
  item.visible = 1;
  if (dos_overlay_add(engine, &item) != 0) {
    dos_preskin_box_free(engine, box);
    return -1;
  }
  return 0;
}

void dos_preskin_box_free(DosEngine* engine, DosBoxRecord* box) {
  // The overlay refers to the box's surface and is found by its key and layer, so it is removed
  // before forget frees and clears them.
  if (box->layer != 0) dos_overlay_remove(engine, box->content.key, box->layer);
  forget(engine, box);
}

void dos_boxes_reset(DosEngine* engine) {
  // The records own their surfaces, so they are freed one by one before the whole state is
  // overwritten, which also restarts the stamp counter.
  for (DosBoxRecord& b : engine->boxes.records)
    if (b.in_use) dos_preskin_box_free(engine, &b);
  engine->boxes = DosBoxState{};
}

int32_t dos_preskin_box_place(DosEngine* engine, DosBoxRecord* box) {
  const DosSurface* s = &box->surface;
  const int32_t scale = dos_surface_scale(s);
  const int32_t w = s->width / scale, h = s->height / scale;
  const DosBoxAnchor& a = box->anchor;
  // The box covers two host pixels for each of its own, so half its shown width is w: a width of
  // 100 centred on 400 starts at 300. With above set, the bottom edge sits on the anchor.
  int32_t x = a.centred ? a.centre_x - w : a.anchor_x;
  int32_t y = a.centred ? a.centre_y - h : a.anchor_y - (a.above ? 2 * h : 0);
  // The lower bound is applied last, so a box larger than the screen starts at 0 and runs off the
  // right or bottom.
  x = std::max(0, std::min(x, a.screen_w - 2 * w));
  y = std::max(0, std::min(y, a.screen_h - 2 * h));
  box->host_x = x;
  box->host_y = y;
  DosOverlayItem item;
  std::memset(&item, 0, sizeof item);
  item.key = box->content.key;
  item.layer = 2;
  item.surface = &box->surface;
  item.x = x;
  item.y = y;
  item.scale = 2;
  item.opaque_zero = 1;
  item.visible = 1;
  item.cutout_count = std::clamp(a.holes, 0, kDosBoxHoles);
  for (int32_t i = 0; i < item.cutout_count; ++i)
    item.cutout_rects[i] = Rect{a.hole[i][0], a.hole[i][1], a.hole[i][2], a.hole[i][3]};
  // A box that cannot be added is given up entirely, and callers must treat the record as empty
  // after -1.
  if (dos_overlay_add(engine, &item) != 0) {
    dos_overlay_remove(engine, box->content.key, 2);
    forget(engine, box);
    return -1;
  }
  return 0;
}

// Follows the same rules as dos_preskin_box_place, but takes the size in host pixels already,
// hence half of it for centring and the plain height for above.
void dos_box_place_rect(const DosBoxAnchor* a, int32_t w, int32_t h, int32_t* x, int32_t* y) {
  int32_t px = a->centred ? a->centre_x - w / 2 : a->anchor_x;
  int32_t py = a->centred ? a->centre_y - h / 2 : a->anchor_y - (a->above ? h : 0);
  *x = std::max(0, std::min(px, a->screen_w - w));
  *y = std::max(0, std::min(py, a->screen_h - h));
}

// Doubles the position and applies a fixed shift: with left and top 0, the point (100, 50) gives
// (40, 84). Either result pointer may be null.
void dos_box_host_pos(int32_t x, int32_t y, int32_t left, int32_t top, int32_t* hx, int32_t* hy) {
  if (hx) *hx = left + 2 * x - 160;
  if (hy) *hy = top + 2 * y - 16;
}

int32_t dos_preskin_select_row(DosEngine* engine, uint16_t key, int32_t row) {
  DosBoxRecord* box = dos_preskin_box_of(engine, key);
  if (!box) return 0;
  // A row outside the items clears the selection and is not an error; 0 is returned just when no
  // box has the key.
  if (row < -1 || row >= box->menu.item_count) row = -1;
  if (row != box->menu.selected) {
    DosPort port = box_port(box);
    dos_menu_select(engine, &port, &box->menu, row);
  }
  // The content keeps the row in step with the menu, because a render takes its highlight from
  // there.
  box->content.selected = row < 0 ? kDosMenuNoRow : static_cast<uint8_t>(row);
  return 1;
}

int32_t dos_preskin_item_at(DosEngine* engine, int32_t layer, int32_t x, int32_t y, DosBoxHit* out) {
  std::memset(out, 0, sizeof *out);
  out->row = -1;
  out->index = -1;
  if (layer != 1 && layer != 2) return 0;
  DosBoxRecord* found = nullptr;
  int32_t mx = 0, my = 0;
  for (DosBoxRecord& b : engine->boxes.records) {
    // A box older than the one already found is passed over, so the newest box under the point
    // wins whatever its place in the pool.
    if (!b.in_use || b.free_floating || (found && b.stamp < found->stamp)) continue;
    const int32_t scale = dos_surface_scale(&b.surface);
    const int32_t w = b.surface.width / scale, h = b.surface.height / scale;
    if (layer == 2) {
      if (b.layer != 2 || x < b.host_x || x >= b.host_x + 2 * w || y < b.host_y || y >= b.host_y + 2 * h) continue;
      bool hole = false;
      for (int32_t i = 0; i < std::clamp(b.anchor.holes, 0, kDosBoxHoles); ++i) {
        const int32_t* r = b.anchor.hole[i];
        // The right and bottom edges are outside the hole. A point in a hole does not hit this box
        // and can still reach another one beneath.
        hole = hole || (x >= r[0] && x < r[2] && y >= r[1] && y < r[3]);
      }
      if (hole) continue;
      // Layer 2 menus are laid out from position 0, so the host offset is taken off and halved:
      // with host_x 300, a point at 341 becomes 20. Layer 1 menus use screen positions and need no
      // change.
      found = &b, mx = (x - b.host_x) / 2, my = (y - b.host_y) / 2;
    } else {
      if (b.layer == 2 || x < b.x || x >= b.x + w || y < b.y || y >= b.y + h) continue;
      found = &b, mx = x, my = y;
    }
  }
  if (!found) return 0;
  out->key = found->content.key;
  int32_t disabled = 0;
  const int32_t row = dos_menu_row_at(&found->menu, mx, my, &disabled);
  // The box was hit but not one of its items, so the result is 1 with the key set and row still
  // -1.
  if (row < 0 || row >= found->menu.item_count) return 1;
  out->row = static_cast<int16_t>(row);
  // The content's mask has a bit for the first 32 rows; beyond those just the menu's own answer
  // counts.
  out->disabled = static_cast<int16_t>(disabled || (row < 32 && ((found->content.disabled_mask >> row) & 1u)) ? 1 : 0);
  out->value = found->content.ids[row];
  out->index = found->content.indexes[row];
  std::memcpy(out->rect, found->content.rects[row], sizeof out->rect);
  return 1;
}

DosMenu* dos_preskin_menu_of(DosEngine* engine, uint16_t key) {
  DosBoxRecord* box = dos_preskin_box_of(engine, key);
  return box ? &box->menu : nullptr;
}

int32_t dos_preskin_box_by_key(const DosEngine* engine, uint16_t key) {
  // Key 0 stands for no box, so it must not match a record.
  if (key == 0) return -1;
  for (int32_t i = 0; i < kDosBoxRecords; ++i) {
    const DosBoxRecord& b = engine->boxes.records[i];
    if (b.in_use && b.content.key == key) return i;
  }
  return -1;
}

namespace {

// The newest box in use that the test accepts, null when none.
template <typename Accept>
const DosBoxRecord* dos_box_newest(const DosEngine* engine, Accept accept) {
  const DosBoxRecord* newest = nullptr;
  for (const DosBoxRecord& b : engine->boxes.records)
    if (b.in_use && accept(b) && (newest == nullptr || b.stamp > newest->stamp)) newest = &b;
  return newest;
}

}  // namespace

uint16_t dos_preskin_window_at_layer(const DosEngine* engine, int32_t layer, int32_t* kind) {
  // Any layer other than 2 is taken as 1. The kind pointer is written in either case and must not
  // be null.
  const uint8_t wanted = layer == 2 ? 2 : 1;
  const DosBoxRecord* b = dos_box_newest(engine, [wanted](const DosBoxRecord& r) { return r.layer == wanted; });
  *kind = b != nullptr ? b->content.kind : 0;
  return b != nullptr ? b->content.key : 0;
}

DosMenu* dos_preskin_focus_box(DosEngine* engine, uint16_t* key) {
  const DosBoxRecord* b = dos_box_newest(engine, [](const DosBoxRecord& r) { return r.layer != 2; });
  // The newest box decides alone: when it is of another kind the result is null, even if an older
  // box would qualify.
  if (b == nullptr || b->content.kind != 1) {
    *key = 0;
    return nullptr;
  }
  *key = b->content.key;
  // The search returns a const record, so its index is used to reach the same one through the
  // engine, which may be changed.
  return &engine->boxes.records[b - engine->boxes.records].menu;
}

int32_t dos_preskin_box_escape(const DosEngine* engine, int32_t box) {
  if (box < 0 || box >= kDosBoxRecords || !engine->boxes.records[box].in_use) return -1;
  return dos_preskin_answer_row(engine, engine->boxes.records[box].content.key);
}

uint16_t dos_preskin_list_control(const DosEngine* engine, uint16_t window) {
  constexpr int16_t kListTemplate = 145;
  constexpr uint16_t kListId = 102;
  // The window's handle is the key of its box.
  const int32_t i = dos_preskin_box_by_key(engine, window);
  if (i < 0) return 0;
  const DosBoxRecord& b = engine->boxes.records[i];
  if (b.content.kind != 1 || b.template_id != kListTemplate) return 0;
  for (uint16_t c = core_first_child(window); c != 0; c = core_next_sibling(c)) {
    W16WindowInfo info{};
    if (!core_window_info(c, &info) || info.id != kListId) continue;
    // The first child with the wanted id settles the answer; if it is hidden or disabled the
    // search does not go on to later children.
    return info.shown && info.enabled ? c : 0;
  }
  return 0;
}

int32_t dos_preskin_box_layer(DosEngine* engine, uint16_t key) {
  const DosBoxRecord* box = dos_preskin_box_of(engine, key);
  return box ? (box->layer == 2 ? 2 : 1) : 0;
}

void dos_preskin_box_close(DosEngine* engine, uint16_t key) {
  // A key without a box is ignored, so closing twice does no harm.
  if (DosBoxRecord* box = dos_preskin_box_of(engine, key)) dos_preskin_box_free(engine, box);
}
