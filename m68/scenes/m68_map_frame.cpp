// The main map scene's per-frame step: which part of the world the view shows (the game's map
// window, the active unit, the zoom), and the drawing of the panels, menu bar, squares, animations
// and small map, only when something shown has changed.
#include <cstring>

#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_source.h"
#include "m68/core/m68_transitions.h"
#include "m68/scenes/m68_map.h"
#include "m68/scenes/m68_map_math.h"
#include "machine/vm_memory.h"
#include "present/pres_window_list.h"
#include "zoom/zoom_routines.h"

namespace {

// The table holds 10 bytes per player: the update reads the 16-bit word at 10 times the human
// player's number, so player 3's is 30 bytes in.
constexpr FarPtr kKnownAdvances = vm_far(0x12D8, 0x3F0E);
constexpr int32_t kTitleLabels[5] = {344, 350, 358, 368, 376};
constexpr int32_t kTitleX[5] = {8, 64, 128, 192, 240};

int16_t i16(int32_t v) { return static_cast<int16_t>(v); }

// Rounds the origin to whole squares. The row rounds down because the origin can lie above the
// world: -5 becomes -16. The column rounds toward zero, so -5 becomes 0.
void map_frame_snap(M68MapScene* sc) {
  sc->origin_x = sc->origin_x / 16 * 16;
  sc->origin_y = m68_map_floor_div(sc->origin_y, 16) * 16;
}

// The seen bytes run down each column, 50 rows to a column. Nothing is range checked here, so
// callers wrap x to 0-79 and reject rows outside 0-49 first.
bool visible(const WorldSnapshot* s, int32_t x, int32_t y) {
  return s->reveal_all != 0 || (s->seen_byte(s, 50 * x + y) & s->viewer_mask) != 0;
}

// The 32 x 16 piece at (288, 120) of sp299 over a rectangle, from its top left, cut at its edges.
void tile(const M68MapScene& sc, M68Canvas* c, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  for (int32_t y = y0; y < y1; y += 16)
    for (int32_t x = x0; x < x1; x += 32) {
      // The last piece of a row or column is narrowed to what is left: an 80 pixel panel takes
      // pieces of 32, 32 and 16.
      const int32_t w = x1 - x < 32 ? x1 - x : 32, h = y1 - y < 16 ? y1 - y : 16;
      m68_canvas_blit_picture(c, sc.art.sp299, 288, 120, i16(w), i16(h), i16(x), i16(y), 0);
    }
}

void text(const M68MapScene& sc, M68Canvas* c, const char* t, int32_t x, int32_t y, uint8_t colour) {
  m68_canvas_draw_text(c, m68_source_font(sc.art.source, 1), i16(x), i16(y), t, static_cast<int32_t>(std::strlen(t)), colour, 0, 0);
}

// Tiles n rows from row r and bevels them. Where two edges share a corner the later fill wins, so
// only the top right corner keeps colour 8.
void panel_box(M68MapScene& sc, int32_t r, int32_t n) {
  M68Canvas* c = &sc.panel;
  tile(sc, c, 0, r, 80, r + n);
  m68_canvas_fill(c, 0, i16(r), 80, 1, 8);
  m68_canvas_fill(c, 79, i16(r), 1, i16(n), 8);
  m68_canvas_fill(c, 0, i16(r + n - 1), 80, 1, 15);
  m68_canvas_fill(c, 0, i16(r), 1, i16(n), 15);
}

// Rebuilds the status box (rows 58-96) and the unit box (rows 97-199) from the shown copies in the
// state, not the ones still being drawn. Only rows 58-199 of the panel canvas reach the screen;
// the small map owns the rows above.
void draw_panels(M68MapModule* m, const WorldSnapshot* s, uint64_t blink_tick) {
  M68MapScene& sc = m->scene;
  const M68MapState& st = m->state;
  M68Canvas* c = &sc.panel;
  panel_box(sc, 58, 39);
  panel_box(sc, 97, 103);
  const M68StatusPanel& ns = st.shown_status;
  m68_canvas_fill(c, 3, 60, 74, 11, 11);
  m68_canvas_fill(c, 3, 71, 74, 1, 2);
  for (int32_t i = 0; i < 9; ++i) {
    const int32_t t = ns.palace[i];
    // Palace pieces lie 20 to a row, 7 pixels wide and 16 apart vertically: piece 25 is cut from x
    // 195, y 16. A negative index leaves its place empty.
    if (t >= 0) m68_canvas_blit_picture(c, sc.art.sp257, i16(160 + 7 * (t % 20)), i16(16 * (t / 20)), 7, 15, i16(8 + 7 * i), 57, 2);
  }
  // Two pixels of bar per point, stopped at 60: a value of 20 gives 40 pixels, 30 or more the full
  // length. At 1 or below there is no bar.
  if (ns.peace > 1) m68_canvas_fill(c, 3, 60, i16(2 * ns.peace < 60 ? 2 * ns.peace : 60), 2, 15);
  for (int32_t i = 0; i < ns.line_count; ++i) text(sc, c, ns.lines[i], 2, 73 + 8 * i, 0);
  if (ns.icons[0] >= 0) m68_canvas_blit_picture(c, sc.art.sp299, i16(8 * (ns.icons[0] + 20)), 120, 8, 8, 48, 80, 0);
  if (ns.icons[1] >= 0) m68_canvas_blit_picture(c, sc.art.sp299, i16(8 * (ns.icons[1] + 20)), 128, 8, 8, 56, 80, 0);
  const M68StatusPanel& up = st.shown_unit;
  if (up.unit == 128) {
    // The line alternates between colours 7 and 0 only while the state is blinking; otherwise it
    // stays in 0.
    text(sc, c, "End of Turn", 4, 124, st.blinking != 0 && blink_tick % 2 == 0 ? 7 : 0);
    text(sc, c, "Press Enter", 4, 136, 0);
    text(sc, c, "to continue", 4, 144, 0);
  } else {
    for (int32_t i = 0; i < up.line_count; ++i)
      text(sc, c, up.lines[i], std::strcmp(up.lines[i], "Veteran") == 0 ? 8 : 4, 99 + 8 * i, 0);
  }
  bool stopped = false;
  for (int32_t i = 0; i < up.unit_count; ++i) {
    // Four units to a row, starting below the text. With five lines the rows begin at 143, 159 and
    // 175; the next would be 191, past the limit, so 12 units are drawn and the plus sign marks
    // the rest.
    const int32_t y = 103 + 8 * up.line_count + 16 * (i / 4);
    if (y >= 184) {
      stopped = true;
      break;
    }
    m68_map_art_draw_unit(&sc.art, c, s, up.unit_nations[i], up.units[i], 16 * (i % 4) + 8, y);
  }
  if (stopped || up.more != 0) text(sc, c, "+", 74, 192, 0);
  m68_canvas_copy(&sc.screen, c, 0, 58, 80, 142, 0, 58);
}

// The unit an animated one stands over, -1 for none.
int32_t unit_under(const WorldSnapshot* s, int32_t nation, int32_t self, int32_t next, int32_t terrain) {
  // Callers pass byte 10 of the unit's record as next. A link back to the unit itself, or one of
  // 128 and above, means that nobody else is there to show.
  if (next == self || next >= 128) return -1;
  const uint8_t* u = s->unit_record(s, nation, next);
  if (u[3] >= 28) return -1;
  // Unit types are records of 22 bytes; the word at offset 2 is read low byte first. The type was
  // checked against 28 above, which keeps this read inside the table.
  const int16_t domain = static_cast<int16_t>(s->unit_types[22 * u[3] + 2] | s->unit_types[22 * u[3] + 3] << 8);
  if (terrain == 10 && domain != 2) return -1;
  return next;
}

// City labels found while the squares are drawn. They wait here until every square is done, since
// a square drawn later would paint over a label that reaches into it. Beyond 128 further cities
// get no label.
struct Names {
  int32_t count = 0;
  int32_t name[128], x[128], y[128];
};

}  // namespace

// One frame of the scene. Returns 1 when the canvas holds a valid picture, drawn now or still
// current, and 0 when there is nothing to show. The order matters: animation state, canvas size,
// origin, then drawing, each step using the results of the one before.
int32_t m68_map_update(void* context, uint64_t now) {
  M68MapModule* module = static_cast<M68MapModule*>(context);
  if (module == nullptr) return 0;
  M68MapScene& sc = module->scene;
  M68MapState& st = module->state;
  // The world as the layer last copied it: the live snapshot keeps generation 0 and would never draw.
  const WorldSnapshot* taken = zoom_routines.world_copy();
  const ZoomView* view = zoom_routines.zoom_view();
  const int32_t level = m68_map_level_index(zoom_routines.level());
  int32_t m = 1, l = 1;
  m68_map_pair(level, &m, &l);
  // One tick per 200000 units of the clock: 450000 after the start gives tick 2. A clock still
  // before the start counts as tick 0, because the unsigned subtraction would otherwise wrap to a
  // huge number.
  const uint64_t blink_tick = st.blinking != 0 && now >= st.blink_start ? (now - st.blink_start) / 200000 : 0;
  if (sc.screen.pixels == nullptr || taken->generation == 0 || m68_map_game_ready(module) == 0) {
    // Clearing the mark makes the next possible frame a full redraw instead of taking the
    // unchanged exit below.
    sc.drawn = 0;
    return 0;
  }
  // The viewer mask may be replaced below, so that is done in a local copy and the layer's
  // snapshot stays as it was taken.
  WorldSnapshot copy = *taken;
  // A game map that shows nobody's knowledge is drawn with the human player's.
  if (view->viewer_mask_empty != 0 && copy.viewer_mask == 0 && copy.human_player >= 1 && copy.human_player <= 7 &&
      copy.reveal_all == 0 && copy.map_draw_mode == 0)
    copy.viewer_mask = static_cast<int16_t>(1 << copy.human_player);
  const WorldSnapshot* s = &copy;

  // The animation the view shows now.
  int32_t kind = 0, frame = 0, ax = st.anim_x, ay = st.anim_y;
  // Only one animation shows at a time: a blast goes before a hit, a hit before a lunge. One that
  // has run out leaves kind at 0 even while its flag is still set.
  if (st.blast != 0) {
    const int32_t n = static_cast<int32_t>(m68_ticks_since(sc.art.edition, now, st.blast_start) / 5);
    // 35 steps of 5 ticks, the last seven repeating frames 21-27: step 28 shows frame 21, step 34
    // frame 27. The 44 pixel picture is centred on the 16 pixel square by moving it 14 up and
    // left.
    if (n < 35) kind = 3, frame = n < 28 ? n : n - 7, ax = 16 * st.blast_x - 14, ay = 16 * st.blast_y - 14;
  } else if (st.hit != 0) {
    const int32_t n = static_cast<int32_t>(m68_ticks_since(sc.art.edition, now, st.hit_start) / 4);
    if (n < 8) kind = 2, frame = n, ax = st.hit_x, ay = st.hit_y;
  } else if (st.lunge != 0) {
    const int32_t n = static_cast<int32_t>(m68_ticks_since(sc.art.edition, now, st.lunge_start) / 2);
    // Eleven positions of 2 ticks each, 0 to 10. The column wraps at 1280, the world's width of 80
    // squares of 16 pixels.
    if (n < 11) kind = 1, ax = m68_map_mod(st.lunge_x0 + n * st.lunge_dx, 1280), ay = st.lunge_y0 + n * st.lunge_dy;
  }
  // Counting a change here is what gets the new step past the unchanged test, including the final
  // return to kind 0 that removes the animation. With none running the old position is kept, so
  // nothing is counted.
  if (kind != st.anim_kind || frame != st.anim_frame || ax != st.anim_x || ay != st.anim_y) ++st.change;
  st.anim_kind = kind, st.anim_frame = frame, st.anim_x = ax, st.anim_y = ay;
  if (kind == 0 && st.in_combat == 0) st.anim_pending = 0;

  st.advance8_known = 0;
  if (s->human_player >= 1 && s->human_player <= 7) {
    int32_t ok = 1;
    // A failed read counts as not known. When the bit is set the small map is fixed to the top of
    // the world further down.
    const uint16_t bits = m68_game_reads.read16(kKnownAdvances + static_cast<uint32_t>(10 * s->human_player), &ok);
    st.advance8_known = ok != 0 && (bits & 0x100) != 0 ? 1 : 0;
  }

  int32_t w = 320, h = 200;
  if (m68_map_host.canvas_size(&w, &h) == 0) w = 320, h = 200;
  // The upper limits are also the lengths of column_map and row_map, so a wider or higher canvas
  // would write past them.
  w = w < 320 ? 320 : w > kM68MapScreenMaxW ? kM68MapScreenMaxW : w;
  h = h < 200 ? 200 : h > kM68MapScreenMaxH ? kM68MapScreenMaxH : h;
  if (sc.screen.width != w || sc.screen.height != h) {
    if (m68_canvas_resize(&sc.screen, w, h) == 0) return 0;
    // A new size invalidates both the picture and the origin, so the view is placed again from the
    // game's own.
    sc.drawn = sc.origin_set = 0;
  }
  const int32_t vw = w - 80, vh = h - 8;
  const int32_t vis_w = m68_map_visible(vw, level), vis_h = m68_map_visible(vh, level);
  const int32_t cols_vis = (vis_w + 15) / 16, rows_vis = (vis_h + 15) / 16;

  // The level changed without the scene's own zoom having placed the view. The world point in the
  // middle is kept by moving the origin by the difference of the two half widths: for a 240 pixel
  // view going from 1 to 2 world pixels per canvas pixel that is 120 - 240 = -120. Setting
  // zoom_changed then stops the code below from centring again.
  if (sc.drawn == 1 && sc.zoom_changed == 0 && sc.zoom != level) {
    int32_t mo = 1, lo = 1;
    m68_map_pair(sc.zoom, &mo, &lo);
    const int32_t hw = vw / 2, hh = vh / 2;
    sc.origin_x += hw * lo / mo - hw * l / m;
    sc.origin_y += hh * lo / mo - hh * l / m;
    if (level == 0) map_frame_snap(&sc);
    m68_map_clamp_origin(module, level);
    sc.zoom = level, sc.origin_set = 1, sc.zoom_changed = 1;
  }
  const uint32_t drop_generation = static_cast<uint32_t>(sc.drop_down.generation);
  // Everything that can alter the picture has to show up in one of these values. A state change
  // that does not raise st.change stays invisible until something else causes a redraw.
  if (sc.drawn == 1 && s->generation == sc.last_generation && view->serial == sc.last_view_serial &&
      static_cast<uint32_t>(st.change) == sc.last_change && blink_tick == sc.last_blink_tick &&
      drop_generation == sc.last_drop_down_generation && sc.zoom == level && sc.zoom_changed == 0)
    return 1;

  const int32_t vx0 = view->origin_x, vy0 = view->origin_y;
  const bool rect_changed = !(sc.origin_set == 1 && static_cast<uint32_t>(view->width) == sc.last_view_w &&
                              static_cast<uint32_t>(view->height) == sc.last_view_h);
  // Taken before origin_set is set below: the centring further down applies only to a view that
  // already had a place.
  const bool placed = sc.origin_set == 1;
  // The game's view is followed only when it moved or changed size, so an origin set by the scene
  // itself survives other redraws. After a zoom the origin is already right and is left alone.
  if (sc.origin_set == 0 ||
      (sc.zoom_changed == 0 && (rect_changed || static_cast<uint32_t>(vx0) != sc.last_view_x0 ||
                                static_cast<uint32_t>(vy0) != sc.last_view_y0))) {
    // The game's view is measured in units of half a world pixel, so its centre is halved. Origin
    // 640 and width 480 give a centre of 440; with 240 pixels visible the left edge is 320.
    sc.origin_x = (view->width / 2 + vx0) / 2 - vis_w / 2;
    sc.origin_y = (view->height / 2 + vy0) / 2 - vis_h / 2;
    if (level == 0) map_frame_snap(&sc);
    sc.origin_set = 1;
  }
  // Magnified, the view is narrower than the game's, so the square the game centred is centred
  // here too; at the other levels following the game's view shows it.
  const uint32_t centre_serial = static_cast<uint32_t>(view->centre_count);
  if (placed && (level == 1 || level == 2) && centre_serial != sc.last_centre_serial) {
    // The extra 8 aims at the middle of the square: for column 10 and 120 visible pixels the
    // origin is 108, and 108 + 60 = 168 is the centre of pixels 160-175.
    sc.origin_x = 16 * view->centre_x - vis_w / 2 + 8;
    sc.origin_y = 16 * view->centre_y - vis_h / 2 + 8;
  }
  // Recorded at all levels, so a centring that happened while not magnified is not replayed after
  // zooming in.
  sc.last_centre_serial = centre_serial;
  m68_map_clamp_origin(module, level);
  sc.view_column = sc.origin_x / 16;
  sc.view_row = m68_map_floor_div(sc.origin_y, 16);

  // Following the active unit.
  int32_t fn = -1, fu = -1;
  if (st.blinking != 0) fn = st.blink_nation, fu = st.blink_unit;
  else if (st.shown_unit.valid != 0) fn = st.shown_unit.nation, fu = st.shown_unit.unit;
  // Only the human player's units are followed, and only once per unit or size change; otherwise
  // each redraw would pull the view back after the player scrolled away. The pair is kept as one
  // number, nation 2 unit 5 being 261.
  if (fn >= 0 && fn == s->human_player && fu >= 0 && fu <= 127 && (rect_changed || fn * 128 + fu != sc.last_unit)) {
    const uint8_t* u = s->unit_record(s, fn, fu);
    // Records with a position off the map or a type of 28 and above are not followed. last_unit
    // stays as it was, so the next redraw tries again.
    if (u[1] < 80 && u[2] < 50 && u[3] < 28) {
      // The column distance wraps, so a unit left of the view gets a large p and fails the right
      // edge test: column 2 with origin 48 gives 1264. Rows do not wrap and need their own test
      // for q below 0.
      const int32_t p = m68_map_mod(16 * u[1] - sc.origin_x, 1280), q = 16 * u[2] - sc.origin_y;
      if (p + 16 > vis_w || q < 0 || q + 16 > vis_h) {
        if (level == 0) {
          sc.origin_x = m68_map_mod(16 * u[1] - vis_w / 2 + 16, 1280) / 16 * 16;
          sc.origin_y = m68_map_floor_div(16 * u[2] - vis_h / 2 + 16, 16) * 16;
        } else {
          sc.origin_x = 16 * u[1] - vis_w / 2 + 8;
          sc.origin_y = 16 * u[2] - vis_h / 2 + 8;
        }
        m68_map_clamp_origin(module, level);
        sc.view_column = sc.origin_x / 16;
        sc.view_row = m68_map_floor_div(sc.origin_y, 16);
      }
      sc.last_unit = fn * 128 + fu;
    }
  }

  // A view of 15 x 12 squares, as on a 320 x 200 screen at level 0, sits at a fixed place in the
  // small map, column 32 and row 19. Other sizes are centred: 480 visible pixels from column 20
  // give 15 + 20 - 40 = -5, wrapped to 75.
  if (cols_vis == 15 && rows_vis == 12) {
    sc.small_column = m68_map_mod(sc.view_column - 32, 80);
    sc.small_row = sc.view_row - 19;
  } else {
    sc.small_column = m68_map_mod((vis_w + 15) / 32 + sc.view_column - 40, 80);
    sc.small_row = sc.view_row + (vis_h + 15) / 32 - 25;
  }
  // The small map is 50 rows high, the height of the world, so starting at row 0 shows all of it.
  if (st.advance8_known != 0) sc.small_row = 0;

  // Drawing.
  M68Canvas* screen = &sc.screen;
  m68_canvas_fill(screen, 0, 0, i16(w), i16(h), 0);
  if (h > 200) tile(sc, screen, 0, 200, 80, h);
  draw_panels(module, s, blink_tick);
  for (int32_t i = 0; i < 5; ++i) {
    const char* label = m68_source_program_string(sc.art.source, 4, kTitleLabels[i], nullptr);
    if (label != nullptr) text(sc, screen, label, kTitleX[i], 1, 15);
  }

  // Scaled levels draw one extra square on each side, so that a unit or label reaching in from
  // just outside the view is there. fx and fy are the part of a square the origin lies past its
  // edge; at level 0 they are taken as 0.
  const int32_t margin = level == 0 ? 0 : 1;
  const int32_t fx = level == 0 ? 0 : m68_map_mod(sc.origin_x, 16), fy = level == 0 ? 0 : m68_map_mod(sc.origin_y, 16);
  M68Canvas* target = screen;
  if (level != 0) {
    target = &sc.work;
    m68_canvas_set_palette(target, screen->palette);
  }
  // Counts the partly shown squares at both ends: 120 visible pixels with fx 5 need 8 columns, 10
  // with the margins.
  const int32_t cols = (vis_w + fx + 15) / 16 + 2 * margin, rows = (vis_h + fy + 15) / 16 + 2 * margin;
  // The part of the work canvas this view's squares take, which is all the scaling reads.
  if (level != 0) m68_canvas_fill(target, 0, 0, i16(16 * cols + 80), i16(16 * rows + 8), 0);
  Names names;
  auto square = [&](int32_t col, int32_t row) {
    const int32_t px = 80 + 16 * col, py = 8 + 16 * row;
    const int32_t wy = sc.view_row + row - margin, wx = m68_map_mod(sc.view_column + col - margin, 80);
    // Columns wrap but rows do not, so the margin and a view reaching past the poles give rows
    // outside the world. They must be rejected before visible() uses them as an index.
    if (wy < 0 || wy > 49 || !visible(s, wx, wy)) {
      m68_canvas_fill(target, i16(px), i16(py), 16, 16, 0);
      return;
    }
    m68_map_art_draw_square(&sc.art, target, s, wx, wy, px, py);
    int32_t nation = -1;
    int32_t unit = zoom_routines.zoom_world_unit_at(s, wx, wy, &nation);
    const int32_t terrain = zoom_routines.zoom_world_terrain(s, wx, wy);
    // The square a unit is moving or lunging from shows the unit beneath it instead, as the
    // animated one is drawn separately after the squares.
    if (st.moving != 0 && st.move_step >= 0 && st.move_copy[1] == wx && st.move_copy[2] == wy) {
      nation = st.move_nation;
      unit = unit_under(s, nation, st.move_unit, st.move_copy[10], terrain);
    } else if (st.anim_kind == 1 && st.attacker_copy[1] == wx && st.attacker_copy[2] == wy) {
      nation = st.attacker_nation;
      unit = unit_under(s, nation, st.attacker_unit, s->unit_record(s, nation, st.attacker_unit)[10], terrain);
    }
    // Blinking is tested last and overrides the choice above: the unit shows on odd ticks and its
    // square is empty of units on even ones, the first included.
    if (st.blinking != 0 && st.blink_unit >= 0 && st.blink_unit < 128) {
      const uint8_t* b = s->unit_record(s, st.blink_nation, st.blink_unit);
      if (b[1] == wx && b[2] == wy) {
        nation = st.blink_nation;
        unit = blink_tick % 2 == 1 ? st.blink_unit : -1;
      }
    }
    if (unit >= 0) m68_map_art_draw_unit_at(&sc.art, target, s, nation, unit, px, py);
    if (names.count < 128 && (zoom_routines.zoom_world_square_layers(s, wx, wy) & 1) != 0) {
      const int32_t city = zoom_routines.zoom_world_city_at(s, wx, wy);
      if (city >= 0) {
        const uint8_t* r = s->city_record(s, city);
        if (r[11] == s->human_player || s->reveal_all != 0 || r[8] != 0) {
          names.name[names.count] = r[22], names.x[names.count] = px, names.y[names.count] = py;
          ++names.count;
        }
      }
    }
  };
  if (cols == 15 && rows == 12) {
    int32_t seq = 0;
    // The step 5 * seq + 1 modulo 256 visits each number once before it repeats, so every square
    // is drawn exactly once in scattered order. It runs 0, 1, 6, 31, 156: 31 falls in column 15
    // and is skipped, 156 is column 12, row 9.
    for (int32_t i = 0; i < 256; ++i, seq = (5 * seq + 1) % 256)
      if (seq % 16 < 15 && seq / 16 < 12) square(seq % 16, seq / 16);
  } else {
    for (int32_t row = 0; row < rows; ++row)
      for (int32_t col = 0; col < cols; ++col) square(col, row);
  }
  // Drawn after all squares, or the neighbour it slides over would cover it. Each step is 2
  // pixels: step 5 with move_dx 1 stands 10 pixels to the right.
  if (st.moving != 0 && st.move_step >= 0) {
    const int32_t a = m68_map_mod(st.move_copy[1] - sc.view_column, 80), b = st.move_copy[2] - sc.view_row + margin;
    if (a + margin < cols && b >= 0 && b < rows && visible(s, st.move_copy[1], st.move_copy[2])) {
      const int32_t x = 80 + 16 * (a + margin) + 2 * st.move_dx * st.move_step;
      const int32_t y = 8 + 16 * b + 2 * st.move_dy * st.move_step;
      if (x >= 80 && y >= 8) m68_map_art_draw_unit(&sc.art, target, s, st.move_nation, st.move_copy, x, y);
    }
  }
  for (int32_t i = 0; i < names.count; ++i)
    m68_map_art_draw_label(&sc.art, target, s->city_name(s, names.name[i]), names.x[i], names.y[i]);
  if (st.anim_kind != 0) {
    int32_t px = m68_map_mod(st.anim_x - 16 * sc.view_column, 1280);
    const int32_t py = st.anim_y - 16 * sc.view_row;
    const int32_t size = st.anim_kind == 3 ? 44 : 15;
    // An animation that begins just left of the view comes out of the wrap near 1280. Bringing it
    // back below zero keeps its visible part: 1275 becomes -5 for a size of 15.
    if (px > 1280 - size) px -= 1280;
    const int32_t ox = 80 + 16 * margin, oy = 8 + 16 * margin;
    int32_t x = ox + px, y = oy + py;
    if (st.anim_kind == 1) {
      if (x >= 80 && y >= 8) m68_map_art_draw_unit(&sc.art, target, s, st.attacker_nation, st.attacker_copy, x + 1, y + 1);
    } else {
      const M68Picture* pic = st.anim_kind == 3 ? m68_source_picture(sc.art.source, "nuke1.pic") : sc.art.sp257;
      // Blast frames lie seven to a row in cells of 45 pixels after a 1 pixel border: frame 10 is
      // cut from x 136, y 46. Hit frames are 16 apart in a single row at y 97.
      int32_t sx = st.anim_kind == 3 ? 45 * (st.anim_frame % 7) + 1 : 16 * st.anim_frame + 1;
      int32_t sy = st.anim_kind == 3 ? 45 * (st.anim_frame / 7) + 1 : 97;
      int32_t bw = size, bh = size;
      // A blast near an edge is pushed inward so that the whole 44 pixel picture stays within the
      // visible part.
      if (st.anim_kind == 3) {
        x = x < ox + fx ? ox + fx : x;
        x = x > ox + fx + vis_w - 44 ? ox + fx + vis_w - 44 : x;
        y = y < oy + fy ? oy + fy : y;
        y = y > oy + fy + vis_h - 44 ? oy + fy + vis_h - 44 : y;
      }
      // Cutting at the left or top moves the source by the same amount, so the picture is cropped,
      // not shifted: x 75 skips 5 source columns and draws 5 fewer.
      if (x < 80) sx += 80 - x, bw -= 80 - x, x = 80;
      if (y < 8) sy += 8 - y, bh -= 8 - y, y = 8;
      if (pic != nullptr && bw > 0 && bh > 0)
        m68_canvas_blit_picture(target, pic, i16(sx), i16(sy), i16(bw), i16(bh), i16(x), i16(y), 2);
    }
  }
  if (level != 0) {
    if (sc.scale_w != w || sc.scale_h != h || sc.scale_level != level) {
      for (int32_t x = 80; x < w; ++x) sc.column_map[x] = (x - 80) * l / m;
      for (int32_t y = 8; y < h; ++y) sc.row_map[y] = (y - 8) * l / m;
      sc.scale_w = w, sc.scale_h = h, sc.scale_level = level;
    }
    const uint8_t* work = sc.work.pixels;
    const int32_t stride = sc.work.width;
    for (int32_t y = 8; y < h; ++y) {
      // Skips the 8 rows and 80 columns kept free in the work canvas, the 16 pixel margin square
      // and the fraction of the origin. The maps then give the offset from there: with l 2 and m
      // 1, screen x 90 reads 20 pixels further on.
      const uint8_t* from = work + (24 + fy + sc.row_map[y]) * stride + 96 + fx;
      uint8_t* to = screen->pixels + y * w;
      for (int32_t x = 80; x < w; ++x) to[x] = from[sc.column_map[x]];
    }
    // The loop writes the pixels directly, so the changed area is reported by hand.
    m68_canvas_mark_dirty(screen, 80, 8, i16(w - 80), i16(h - 8));
  }

  for (int32_t r = 0; r < 50; ++r)
    for (int32_t c = 0; c < 80; ++c) {
      const int32_t wx = m68_map_mod(sc.small_column + c, 80), wy = sc.small_row + r;
      uint8_t colour = 0;
      if (wy >= 0 && wy <= 49 && visible(s, wx, wy)) {
        colour = zoom_routines.zoom_world_terrain(s, wx, wy) == 10 ? 1 : 2;
        const int32_t city = zoom_routines.zoom_world_city_at(s, wx, wy);
        if (city >= 0) {
          const uint8_t* rec = s->city_record(s, city);
          // The owner is checked against 8 before it indexes the colours. A city that is neither
          // the player's nor has a positive byte 8 keeps the colour of its terrain.
          if (rec[11] < 8 && (rec[11] == s->human_player || rec[8] > 0)) colour = sc.art.primary[rec[11]];
        }
        // The white point shows on even ticks, when the unit itself is hidden on the large map.
        if (st.blinking != 0 && st.blink_unit >= 0 && st.blink_unit < 128 && blink_tick % 2 == 0) {
          const uint8_t* b = s->unit_record(s, st.blink_nation, st.blink_unit);
          if (b[1] == wx && b[2] == wy) colour = 15;
        }
      }
      screen->pixels[(8 + r) * w + c] = colour;
    }
  m68_canvas_fill(screen, 0, 8, 80, 1, 8);
  m68_canvas_fill(screen, 79, 8, 1, 50, 8);
  m68_canvas_fill(screen, 0, 57, 80, 1, 15);
  m68_canvas_fill(screen, 0, 8, 1, 50, 15);
  // The view's outline can reach above or below the small map, so rows are checked here. Columns
  // are not: both callers stay within 0-79.
  auto dot = [&](int32_t x, int32_t y) {
    if (y >= 8 && y <= 57) screen->pixels[y * w + x] = 15;
  };
  if (cols_vis == 15 && rows_vis == 12) {
    const int32_t top = sc.view_row - sc.small_row + 7, bottom = top + 10;
    for (int32_t x = 31; x <= 48; ++x) dot(x, top), dot(x, bottom);
    for (int32_t y = top; y <= bottom; ++y) dot(31, y), dot(48, y);
  } else {
    for (int32_t r = 0; r < 50; ++r)
      for (int32_t c = 0; c < 80; ++c) {
        // Each small map square is measured from the view's corner with wrapping, so an outline
        // crossing the world's seam continues on the other side.
        const int32_t x = m68_map_mod(sc.small_column + c - sc.view_column, 80), y = sc.small_row + r - sc.view_row;
        if (x < cols_vis && y >= 0 && y < rows_vis && (x == 0 || x == cols_vis - 1 || y == 0 || y == rows_vis - 1))
          dot(c, 8 + r);
      }
  }
  m68_canvas_mark_dirty(screen, 0, 8, 80, 50);

  screen->drawn_mark = 1;
  // What this picture was made from, for the unchanged test and the following of the game's view
  // on the next call.
  sc.last_generation = s->generation;
  sc.last_view_serial = view->serial;
  sc.last_view_x0 = static_cast<uint32_t>(vx0), sc.last_view_y0 = static_cast<uint32_t>(vy0);
  sc.last_view_w = static_cast<uint32_t>(view->width), sc.last_view_h = static_cast<uint32_t>(view->height);
  sc.last_change = static_cast<uint32_t>(st.change);
  sc.last_blink_tick = blink_tick;
  sc.zoom = level;
  sc.drawn = 1;
  sc.zoom_changed = 0;
  // Drawn last so that the open menu lies over the map and panels.
  m68_drop_down_draw(&sc.drop_down, screen, sc.art.sp299);
  sc.last_drop_down_generation = drop_generation;
  return 1;
}
