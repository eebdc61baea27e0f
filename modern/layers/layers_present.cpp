// The layered picture: every layer's pixels copied to its place, the menu bar widened across the
// output, menus skinned with the game's colours, holes of moved popups filled from the zoom
// layer's picture, and only the damaged output drawn again.
#include <cstring>

#include "dos/dos_routines.h"
#include "formats/png_read.h"
#include "modern/layers/layers.h"
#include "present/pres_surface.h"
#include "snes/snes_routines.h"
#include "zoom/zoom_routines.h"

namespace {

constexpr int32_t kPresentOverlayMax = 24;
constexpr int32_t kPresentDamageMax = 16;
constexpr int32_t kPresentPatternMax = 128;
constexpr uint32_t kPresentGrey = 0x808080u, kPresentWhite = 0xFFFFFFu, kPresentNavy = 0x000080u;

struct PresentState {
  Surface output;
  const Surface* last_source;
  // Minus one means no list was given for the coming present, so the source's whole damage is
  // mapped through every layer. Zero is a real list that holds no rectangles.
  int32_t overlay_count = -1;
  Rect overlay_rects[kPresentOverlayMax];
  int32_t overlay_layer[kPresentOverlayMax];
  // Minus one means there is no list to hand out: the last present drew the whole output or one
  // merged box, or it drew nothing.
  int32_t damage_count = -1;
  Rect damage[kPresentDamageMax];
  Rect damage_box;
  int32_t presented;
  int32_t pattern_width, pattern_height;
  // Rows are packed pattern_width apart, not kPresentPatternMax apart, so the pixel at (x, y) is
  // pattern[y * pattern_width + x].
  uint32_t pattern[kPresentPatternMax * kPresentPatternMax];
  // The colours of the zoom picture when last looked at; present_zoom_palette compares against
  // them to find which indices changed.
  uint32_t zoom_palette[256];
  int32_t zoom_palette_valid;
  // Set only while compose_layers_verify renders; it turns off the shortcuts in present_map_fill.
  int32_t verifying;
  int32_t verify_x = -1, verify_y = -1;
};
PresentState g_present;

Rect present_output_rect() { return Rect{0, 0, g_present.output.width, g_present.output.height}; }

void present_fill(Surface* out, Rect r, uint32_t colour) {
  r = layers_rect_and(r, Rect{0, 0, out->width, out->height});
  for (int32_t y = r.y0; y < r.y1; ++y)
    for (int32_t x = r.x0; x < r.x1; ++x) out->pixels[static_cast<size_t>(y) * out->width + x] = colour;
}

// Copies source rectangle s of src to its place moved by (dx, dy), within q.
void present_copy(Surface* out, const Surface* src, Rect s, int32_t dx, int32_t dy, Rect q) {
  // Clipping s to the source first and the moved result to q and the output second keeps both ends
  // of every row copy inside their surfaces, so callers may pass rectangles that hang over an
  // edge.
  s = layers_rect_and(s, Rect{0, 0, src->width, src->height});
  Rect o = layers_rect_and(layers_rect_move(s, dx, dy), layers_rect_and(q, Rect{0, 0, out->width, out->height}));
  if (host_rect_empty(&o)) return;
  const size_t n = static_cast<size_t>(o.x1 - o.x0) * sizeof(uint32_t);
  // Each output row reads source row y - dy: with dy = 30, output row 100 comes from source row
  // 70.
  for (int32_t y = o.y0; y < o.y1; ++y)
    std::memcpy(out->pixels + static_cast<size_t>(y) * out->width + o.x0,
                src->pixels + static_cast<size_t>(y - dy) * src->width + (o.x0 - dx), n);
}

// Parts 0 to 2 are the windows and part 3 is the menu bar. A negative region count stands for the
// whole rectangle, while zero means nothing is visible. The whole rectangle is returned through
// one static, so the next such call overwrites what an earlier caller was given.
int32_t present_part_rects(const GameWindowSnapshot* snap, int32_t p, const Rect** rects) {
  static Rect whole;
  if (p == 3) {
    if (snap->menu_region_count < 0) {
      whole = snap->menu_bar;
      *rects = &whole;
      return 1;
    }
    *rects = snap->menu_region;
    return snap->menu_region_count;
  }
  const LayersWindowRecord& w = snap->windows[p];
  if (w.region_count < 0) {
    whole = w.client;
    *rects = &whole;
    return 1;
  }
  *rects = w.region;
  return w.region_count;
}

// Paints the map from a picture that reaches beyond what the screen surface shows. R limits the
// area in source coordinates and Q in output coordinates. With no picture to hand, the output
// keeps what it had, which is black after the clear in compose_layers_render.
void present_map_fill(Surface* out, const LayerLayout* lay, const GameWindowSnapshot* snap, Rect R, int32_t dx,
                      int32_t dy, Rect Q) {
  const LayersWindowRecord& map = snap->windows[0];
  if (snap->snes) {
    int32_t x = 0, y = 0, w = 0, h = 0;
    const uint32_t* px = nullptr;
    if (!snes_routines.snes_play_panel_rects(map.handle, &x, &y, &w, &h, &px) || px == nullptr) return;
    // A is still in source coordinates; only o is in output coordinates. The panel's own pixels
    // start at (x, y), so with y = 40 and dy = 10, output row 110 reads panel row 60.
    const Rect A = layers_rect_and(Rect{x, y, x + w, y + h}, R);
    const Rect o = layers_rect_and(layers_rect_move(A, dx, dy), Q);
    for (int32_t oy = o.y0; oy < o.y1; ++oy)
      for (int32_t ox = o.x0; ox < o.x1; ++ox)
        out->pixels[static_cast<size_t>(oy) * out->width + ox] =
            px[static_cast<size_t>(oy - dy - y) * w + (ox - dx - x)];
    return;
  }
  if (snap->dos) return;
  ZoomSnesSquare pic{};
  if (!zoom_routines.zoom_snes_square(map.handle, &pic) || pic.pixels == nullptr || pic.colours == nullptr) return;
  const Rect A = layers_rect_and(Rect{pic.x, pic.y, pic.x + pic.width, pic.y + pic.height}, R);
  if (host_rect_empty(&A)) return;
  const Rect* vis = nullptr;
  const int32_t nv = present_part_rects(snap, 0, &vis);
  // When a single visible rectangle holds all of the wanted picture, present_copy will paint every
  // pixel of it and there is nothing to fill. The screen bounds must hold too, because nothing can
  // be copied from beyond the source's edge.
  if (!g_present.verifying && A.x0 >= 0 && A.y0 >= 0 && A.x1 <= snap->screen_width && A.y1 <= snap->screen_height) {
    for (int32_t i = 0; i < nv; ++i)
      if (vis[i].x0 <= A.x0 && vis[i].y0 <= A.y0 && vis[i].x1 >= A.x1 && vis[i].y1 >= A.y1) return;
  }
  const Rect o = layers_rect_and(layers_rect_move(A, dx, dy), Q);
  for (int32_t oy = o.y0; oy < o.y1; ++oy) {
    const int32_t sy = oy - dy;
    uint32_t* row = out->pixels + static_cast<size_t>(oy) * out->width;
    const uint8_t* prow = pic.pixels + static_cast<size_t>(sy - pic.y) * pic.width;
    for (int32_t ox = o.x0; ox < o.x1; ++ox) {
      const int32_t sx = ox - dx;
      bool covered = false;
      // Covered pixels are left to the copy that follows in present_draw_part. While verifying
      // they are drawn as well and then painted over, which reaches the same picture without
      // relying on the coverage test.
      if (!g_present.verifying)
        for (int32_t i = 0; i < nv && !covered; ++i) covered = layers_rect_has(vis[i], sx, sy);
      if (!covered) row[ox] = pic.colours[prow[sx - pic.x]];
    }
  }
  (void)lay;
}

void present_draw_part(Surface* out, const Surface* src, const LayerLayout* lay, const GameWindowSnapshot* snap,
                       int32_t p, Rect R, int32_t dx, int32_t dy, Rect Q) {
  // The map's fill has to come before the copies, since the screen's own pixels take precedence
  // wherever the window is visible.
  if (p == 0) present_map_fill(out, lay, snap, R, dx, dy, Q);
  const Rect* rects = nullptr;
  const int32_t n = present_part_rects(snap, p, &rects);
  for (int32_t i = 0; i < n; ++i) present_copy(out, src, layers_rect_and(rects[i], R), dx, dy, Q);
  for (int32_t k = 0; k < lay->popup_count; ++k) {
    const LayerPopup& pp = lay->popups[k];
    // A box that moves by the same amount as this layer will land exactly on its old place and
    // hide it, so only a box with another shift leaves a trace to black out.
    if (!pp.box || (pp.dx == dx && pp.dy == dy)) continue;
    present_fill(out, layers_rect_and(layers_rect_move(layers_rect_and(layers_popup_source(pp), R), dx, dy), Q), 0);
  }
}

// Drops the top byte so that colours compare equal whatever it holds. There is no bounds check;
// callers clip to the source first.
uint32_t present_src_at(const Surface* src, int32_t x, int32_t y) {
  return src->pixels[static_cast<size_t>(y) * src->width + x] & 0xFFFFFFu;
}

// Recolours white and some grey pixels of the source area J where they appear in Q. J is in source
// coordinates, Q in output coordinates, and (dx, dy) leads from the first to the second. A pattern
// set by compose_layers_set_pattern takes precedence over the one in the snapshot.
void present_skin(Surface* out, const Surface* src, const GameWindowSnapshot* snap, Rect Q, int32_t dx, int32_t dy,
                  Rect J, bool pattern_allowed, bool extend) {
  const bool chrome = g_present.pattern_width > 0;
  const int32_t pw = chrome ? g_present.pattern_width : snap->pattern_width;
  const int32_t ph = chrome ? g_present.pattern_height : snap->pattern_height;
  const uint32_t* pat = chrome ? g_present.pattern : snap->pattern;
  const bool patterned = pattern_allowed && pw > 0 && ph > 0;
  J = layers_rect_and(J, Rect{0, 0, src->width, src->height});
  Q = layers_rect_and(Q, Rect{0, 0, out->width, out->height});
  if (host_rect_empty(&J) || host_rect_empty(&Q)) return;
  for (int32_t y = Q.y0; y < Q.y1; ++y) {
    const int32_t r = y - dy;
    if (r < J.y0 || r >= J.y1) continue;
    uint32_t* row = out->pixels + static_cast<size_t>(y) * out->width;
    int32_t x = J.x0;
    while (x < J.x1) {
      const uint32_t c = present_src_at(src, x, r);
      // Runs of one colour are measured on the source and over the full width of J, not on the
      // clipped output. A partial redraw therefore makes the same choice for a run as a full one,
      // even when Q cuts through it.
      int32_t e = x;
      while (e < J.x1 && present_src_at(src, e, r) == c) ++e;
      if (c == kPresentGrey && patterned) {
        // Grey counts only when its run touches white at either end; other grey keeps its colour.
        const bool white_left = x > J.x0 && present_src_at(src, x - 1, r) == kPresentWhite;
        const bool white_right = e < J.x1 && present_src_at(src, e, r) == kPresentWhite;
        if (white_left || white_right)
          for (int32_t sx = x; sx < e; ++sx) {
            const int32_t ox = sx + dx;
            // The output pixel must still be the grey that was copied. Anything else there, such
            // as a blacked-out box, is not this run's pixel and stays.
            if (ox < Q.x0 || ox >= Q.x1 || (row[ox] & 0xFFFFFFu) != kPresentGrey) continue;
            // The checkerboard is counted from J's corner, so it moves with the popup. With J at
            // (100, 50) and dx = 20, output x 121 on source row 50 gives 1, odd, and the lighter
            // shade; x 122 gives 2 and the darker one.
            row[ox] = ((ox + r - J.y0 - J.x0 - dx) & 1) ? 0x505050u : 0x202020u;
          }
      } else if (c == kPresentWhite) {
        // White enclosed by navy on both sides is left white. At the edge of J there is no
        // neighbour to look at, so a run that touches it never counts as enclosed.
        const bool navy_sides = x > J.x0 && e < J.x1 && present_src_at(src, x - 1, r) == kPresentNavy &&
                                present_src_at(src, e, r) == kPresentNavy;
        if (!navy_sides) {
          // For the widened menu bar, a white run that ends at the bar's source edge carries on to
          // the right end of Q, so the added columns get the same colour as the bar.
          const int32_t end = (extend && e == J.x1) ? Q.x1 : e + dx;
          for (int32_t ox = x + dx; ox < end; ++ox) {
            if (ox < Q.x0 || ox >= Q.x1 || (row[ox] & 0xFFFFFFu) != kPresentWhite) continue;
            if (patterned) {
              // The pattern is anchored at J's corner as well: with J.x0 = 100, dx = 20 and a
              // width of 16, output x 137 is 17 pixels in and takes pattern column 1.
              int32_t px = (ox - J.x0 - dx) % pw, py = (r - J.y0) % ph;
              if (px < 0) px += pw;
              if (py < 0) py += ph;
              row[ox] = pat[py * pw + px];
            } else {
              row[ox] = snap->skin_colour;
            }
          }
        }
      }
      x = e;
    }
  }
}

// Finds where a palette change alters the zoom picture, since such a change leaves the picture's
// index bytes alone. The colours are stored even when not incremental, so that a full redraw
// leaves a current base for the next comparison.
void present_zoom_palette(bool incremental) {
  LayersState& st = layers_state();
  const GameWindowSnapshot& snap = st.snapshot;
  ZoomSnesSquare pic{};
  if (snap.snes || snap.dos || !st.current.active || !zoom_routines.zoom_snes_square(snap.windows[0].handle, &pic) ||
      pic.colours == nullptr || pic.pixels == nullptr) {
    // Forgetting the stored colours makes all 256 count as changed when a picture is available
    // again.
    g_present.zoom_palette_valid = 0;
    return;
  }
  bool changed[256];
  bool any = false;
  for (int32_t i = 0; i < 256; ++i) {
    changed[i] = !g_present.zoom_palette_valid || g_present.zoom_palette[i] != pic.colours[i];
    any = any || changed[i];
    g_present.zoom_palette[i] = pic.colours[i];
  }
  g_present.zoom_palette_valid = 1;
  if (!any || !incremental) return;
  const Rect* vis = nullptr;
  const int32_t nv = present_part_rects(&snap, 0, &vis);
  Rect box{};
  for (int32_t y = 0; y < pic.height; ++y) {
    const int32_t sy = pic.y + y;
    int32_t lo = -1, hi = -1;
    for (int32_t x = 0; x < pic.width; ++x) {
      const int32_t sx = pic.x + x;
      bool covered = false;
      // A visible rectangle can cover a pixel only inside the screen; picture pixels beyond it
      // always come from the zoom layer and so always count.
      if (sy >= 0 && sy < snap.screen_height && sx >= 0 && sx < snap.screen_width)
        for (int32_t i = 0; i < nv && !covered; ++i) covered = layers_rect_has(vis[i], sx, sy);
      if (covered || !changed[pic.pixels[static_cast<size_t>(y) * pic.width + x]]) continue;
      if (lo < 0) lo = x;
      hi = x;
    }
    // Only the first and last changed pixel of a row matter, as the result is one box. Columns 3
    // to 7 give the half-open range pic.x + 3 to pic.x + 8.
    if (lo >= 0) host_rect_union(&box, Rect{pic.x + lo, sy, pic.x + hi + 1, sy + 1});
  }
  // The box goes into st.pending as output coordinates, so this must run before
  // compose_layers_present reads the pending area.
  compose_layer_map_rect(&st.current, 0, box, &st.pending);
}

}  // namespace

// Draws the clip area from nothing: cleared to black, then parts 0 to 3, then the popups in list
// order, later ones on top. The result depends only on the inputs and not on what the output held,
// which is what lets compose_layers_verify compare a fresh drawing with the kept one.
void compose_layers_render(Surface* out, const Surface* src, const LayerLayout* lay, const GameWindowSnapshot* snap,
                           Rect clip) {
  clip = layers_rect_and(clip, Rect{0, 0, out->width, out->height});
  if (host_rect_empty(&clip)) return;
  present_fill(out, clip, 0);
  for (int32_t p = 0; p < 4; ++p) {
    const LayerPart& part = lay->parts[p];
    if (!part.present) continue;
    const Rect Q = layers_rect_and(compose_layer_part_output(lay, p), clip);
    if (host_rect_empty(&Q)) continue;
    const Rect S = layers_part_source(part);
    // Part 2 can be made taller by a band. Source rows above band_y keep their place, those from
    // band_y on move down by band_height, and the gap is filled by repeating the kLayersBandRows
    // rows just above band_y.
    if (p == 2 && lay->band_height > 0) {
      const int32_t by = lay->band_y, bh = lay->band_height;
      present_draw_part(out, src, lay, snap, p, Rect{S.x0, S.y0, S.x1, by}, part.dx, part.dy, Q);
      present_draw_part(out, src, lay, snap, p, Rect{S.x0, by, S.x1, S.y1}, part.dx, part.dy + bh, Q);
      const int32_t top = by + part.dy;
      // Tiles are counted from the top of the band and not from the clip, so partial redraws line
      // up. If a tile had 8 rows, a 20-row band would take tiles of 8, 8 and 4.
      for (int32_t t = top; t < top + bh; t += kLayersBandRows) {
        const int32_t rows = (top + bh - t) < kLayersBandRows ? (top + bh - t) : kLayersBandRows;
        const Rect tile{Q.x0, t, Q.x1, t + rows};
        const Rect q = layers_rect_and(tile, Q);
        if (host_rect_empty(&q)) continue;
        present_draw_part(out, src, lay, snap, p, Rect{S.x0, by - kLayersBandRows, S.x1, by - kLayersBandRows + rows},
                          part.dx, t - (by - kLayersBandRows), q);
      }
      continue;
    }
    present_draw_part(out, src, lay, snap, p, S, part.dx, part.dy, Q);
    if (p != 3) continue;
    for (int32_t y = Q.y0; y < Q.y1; ++y) {
      const int32_t r = y - part.dy;
      const int32_t lx = part.right - 1;
      const bool in = compose_point_in_part(snap, 3, lx, r) != 0;
      // The bar is widened by repeating its last source pixel in each row. Where that pixel is
      // hidden or off the source, the row is extended in black.
      const uint32_t G = in && r >= 0 && r < src->height && lx >= 0 && lx < src->width ? src->pixels[static_cast<size_t>(r) * src->width + lx] : 0;
      uint32_t* row = out->pixels + static_cast<size_t>(y) * out->width;
      const int32_t x0 = Q.x0 > part.right + part.dx ? Q.x0 : part.right + part.dx;
      for (int32_t x = x0; x < Q.x1; ++x) {
        row[x] = G;
        uint32_t c = 0;
        // In the dos kind a bar pixel supplied by the dos routines replaces the repeated one,
        // asked for in source coordinates.
        if (snap->dos && compose_point_in_part(snap, 3, x - part.dx, r) &&
            dos_routines.dos_preskin_bar_pixel(x - part.dx, r, &c))
          row[x] = c;
      }
    }
    // The skin comes after the widening because it recolours white pixels already in the output,
    // the repeated ones included.
    if (snap->skinned) present_skin(out, src, snap, Q, part.dx, part.dy, S, false, true);
  }
  for (int32_t k = 0; k < lay->popup_count; ++k) {
    const LayerPopup& pp = lay->popups[k];
    const Rect s = layers_popup_source(pp);
    present_copy(out, src, s, pp.dx, pp.dy, clip);
    if (snap->skinned && !host_rect_empty(&pp.skin))
      present_skin(out, src, snap, layers_rect_and(clip, layers_rect_move(s, pp.dx, pp.dy)), pp.dx, pp.dy, pp.skin, true,
                   false);
  }
}

// Frees the output and forgets all that describes it, so the next present starts with a full
// redraw. The pattern set by compose_layers_set_pattern is kept.
void layers_present_reset() {
  pres_surface_free(&g_present.output);
  g_present.last_source = nullptr;
  g_present.overlay_count = -1;
  g_present.damage_count = -1;
  g_present.damage_box = Rect{};
  g_present.presented = 0;
  g_present.zoom_palette_valid = 0;
}

// The snapshot's rectangles are in screen coordinates, so a source of another size cannot be used
// with them.
static bool present_usable(const Surface* src) {
  const LayersState& st = layers_state();
  return compose_layers_active() && src != nullptr && src->pixels != nullptr &&
         src->width == st.snapshot.screen_width && src->height == st.snapshot.screen_height;
}

static void present_make_output() {
  LayersState& st = layers_state();
  Surface& o = g_present.output;
  if (o.pixels == nullptr || o.width != st.current.width || o.height != st.current.height) {
    pres_surface_free(&o);
    pres_surface_create(&o, st.current.width, st.current.height);
    // A new surface holds no earlier picture for a partial redraw to build on.
    st.full = 1;
  }
}

Surface* compose_layers_present(Surface* src, Rect* damage) {
  LayersState& st = layers_state();
  const int32_t overlay_count = g_present.overlay_count;
  // An overlay list serves one present only. It is used up even when the layers turn out not to be
  // usable, so a stale list never meets a later frame's damage.
  g_present.overlay_count = -1;
  g_present.presented = 0;
  g_present.damage_count = -1;
  if (!present_usable(src)) {
    st.on = 0;
    return src;
  }
  present_make_output();
  // The kept output was drawn from last_source; with another source, or after the layers were off,
  // the damage no longer tells all that differs.
  if (!st.on || src != g_present.last_source) st.full = 1;
  Rect zoom{};
  if (!st.full && !st.snapshot.dos && zoom_routines.zoom_take_damage(&zoom))
    compose_layer_map_rect(&st.current, 0, zoom, &st.pending);
  present_zoom_palette(!st.full);
  const Rect whole = present_output_rect();
  Rect U{};
  Rect P = layers_rect_and(st.pending, whole);
  if (host_rect_empty(&P)) P = Rect{};
  if (st.full) {
    U = whole;
  } else {
    int32_t count = compose_damage_add(g_present.damage, 0, kPresentDamageMax, &P);
    U = st.pending;
    Rect D = damage != nullptr ? layers_rect_and(*damage, Rect{0, 0, src->width, src->height}) : Rect{};
    if (host_rect_empty(&D)) D = Rect{};
    Rect srcs[kPresentOverlayMax];
    int32_t layers[kPresentOverlayMax];
    int32_t ns = 0;
    Rect bound{};
    for (int32_t i = 0; i < overlay_count; ++i) host_rect_union(&bound, g_present.overlay_rects[i]);
    // The list is believed only when its bounding box holds the whole damage. Otherwise something
    // outside the list changed too, and the damage is mapped through every layer instead.
    const bool holds = !host_rect_empty(&D) && bound.x0 <= D.x0 && bound.y0 <= D.y0 && bound.x1 >= D.x1 && bound.y1 >= D.y1;
    if (overlay_count < 0 || (overlay_count > 0 && !holds)) {
      if (!host_rect_empty(&D)) srcs[ns] = D, layers[ns++] = -1;
    } else {
      for (int32_t i = 0; i < overlay_count; ++i) {
        const Rect r = layers_rect_and(g_present.overlay_rects[i], D);
        if (!host_rect_empty(&r)) srcs[ns] = r, layers[ns++] = g_present.overlay_layer[i];
      }
    }
    const LayerLayout& lay = st.current;
    bool one = false;
    for (int32_t i = 0; i < ns && !one; ++i) {
      Rect mapped[kLayersPopupMax + 4];
      int32_t nm = 0;
      if (layers[i] < 0) {
        // Layer numbers follow the drawing: minus one is every layer, 0 to 3 are the parts, and
        // from 4 on the popups, so 6 is popup 2. One source rectangle may land in several places.
        nm = compose_layers_map_rect_all(srcs[i], mapped, kLayersPopupMax + 4);
      } else if (layers[i] < 4) {
        Rect acc{};
        compose_layer_map_rect(&lay, layers[i], srcs[i], &acc);
        mapped[0] = acc;
        nm = 1;
      } else if (layers[i] < lay.popup_count + 4) {
        const LayerPopup& pp = lay.popups[layers[i] - 4];
        mapped[0] = layers_rect_move(layers_rect_and(srcs[i], layers_popup_source(pp)), pp.dx, pp.dy);
        nm = 1;
      } else {
        nm = -1;
      }
      // A number beyond the popups, or a mapping that reports failure, ends the list. The whole
      // damage is then mapped through all layers into U, and U is drawn as one box.
      if (nm < 0) {
        Rect all[kLayersPopupMax + 4];
        const int32_t n = compose_layers_map_rect_all(D, all, kLayersPopupMax + 4);
        for (int32_t j = 0; j < n; ++j) host_rect_union(&U, all[j]);
        one = true;
        break;
      }
      for (int32_t j = 0; j < nm; ++j) {
        const Rect c = layers_rect_and(mapped[j], whole);
        if (host_rect_empty(&c)) continue;
        host_rect_union(&U, c);
        count = compose_damage_add(g_present.damage, count, kPresentDamageMax, &c);
      }
    }
    U = layers_rect_and(U, whole);
    if (host_rect_empty(&U)) U = Rect{};
    g_present.damage_count = one ? -1 : count;
  }
  if (st.full)
    compose_layers_render(&g_present.output, src, &st.current, &st.snapshot, whole);
  else if (g_present.damage_count < 0)
    compose_layers_render(&g_present.output, src, &st.current, &st.snapshot, U);
  else
    for (int32_t i = 0; i < g_present.damage_count; ++i)
      compose_layers_render(&g_present.output, src, &st.current, &st.snapshot, g_present.damage[i]);
  // Holds just the pending area, from layout, zoom and palette, without the source's own damage;
  // the caller gets both together through *damage.
  g_present.damage_box = st.full ? whole : P;
  if (damage != nullptr) *damage = U;
  st.pending = Rect{};
  g_present.output.dirty = Rect{};
  g_present.presented = 1;
  st.full = 0;
  g_present.last_source = src;
  st.on = 1;
  return &g_present.output;
}

int32_t compose_layers_on() { return layers_state().on; }

void compose_set_overlay_rects(const Rect* rects, const int32_t* layers, int32_t n) {
  // Too long a list is refused as a whole and not cut short, because a shortened one would leave
  // changed places undrawn.
  if (rects == nullptr || n < 0 || n > kPresentOverlayMax) {
    g_present.overlay_count = -1;
    return;
  }
  g_present.overlay_count = n;
  for (int32_t i = 0; i < n; ++i) {
    g_present.overlay_rects[i] = rects[i];
    g_present.overlay_layer[i] = layers != nullptr ? layers[i] : -1;
  }
}

// Hands out the output without drawing into it. A newly made output sets st.full, so the next
// present fills it completely.
Surface* compose_layers_surface(Surface* src) {
  LayersState& st = layers_state();
  if (!present_usable(src)) {
    st.on = 0;
    return src;
  }
  present_make_output();
  st.on = 1;
  return &g_present.output;
}

int32_t compose_layers_pending() {
  const LayersState& st = layers_state();
  if (!st.native) return 0;
  if (st.relayout) return 1;
  const bool usable = st.valid && st.current.active && !st.current.overflow;
  if (st.current.active && (st.full || !host_rect_empty(&st.pending))) return 1;
  // Layers that are still on but no longer usable need one more present, which switches them off
  // and returns the plain source.
  return st.on && !usable ? 1 : 0;
}

int32_t compose_layers_damage_list(Rect* out, int32_t n) {
  // A caller's array that is too small gets minus one and nothing is written, the same answer as
  // when there is no list.
  if (g_present.damage_count < 0 || n < g_present.damage_count) return -1;
  for (int32_t i = 0; i < g_present.damage_count; ++i) out[i] = g_present.damage[i];
  return g_present.damage_count;
}

int32_t compose_layers_damage_box(Rect* out) {
  if (!g_present.presented) return 0;
  *out = g_present.damage_box;
  return 1;
}

int32_t compose_layers_set_pattern(const uint8_t* png, uint32_t size) {
  if (g_present.pattern_width > 0) layers_state().full = 1;
  // The old pattern goes first, so a missing or unusable image leaves none and present_skin falls
  // back to the snapshot's.
  g_present.pattern_width = 0;
  g_present.pattern_height = 0;
  if (png == nullptr || size == 0) return 0;
  PngImage img{};
  if (png_read_indexed(png, size, 512, &img, nullptr, 0) != 0) return 0;
  // Each pattern pixel is the average of a 4 by 4 block, so both sides must divide evenly by 4. A
  // side of 512, the limit passed to the reader, gives 128, the most the array holds.
  if (img.width % 4 != 0 || img.height % 4 != 0 || img.width < 4 || img.height < 4) {
    png_free(&img);
    return 0;
  }
  const int32_t w = img.width / 4, h = img.height / 4;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint32_t sum[3] = {};
      for (int32_t j = 0; j < 4; ++j)
        for (int32_t i = 0; i < 4; ++i) {
          const uint32_t c = img.pixels[static_cast<size_t>(y * 4 + j) * img.width + (x * 4 + i)];
          sum[0] += (c >> 16) & 0xFF, sum[1] += (c >> 8) & 0xFF, sum[2] += c & 0xFF;
        }
      // Adding 8 before dividing by 16 rounds to nearest: a channel sum of 24, average 1.5,
      // becomes 2.
      g_present.pattern[y * w + x] = (((sum[0] + 8) / 16) << 16) | (((sum[1] + 8) / 16) << 8) | ((sum[2] + 8) / 16);
    }
  png_free(&img);
  g_present.pattern_width = w;
  g_present.pattern_height = h;
  layers_state().full = 1;
  return 1;
}

// Draws the whole picture anew and counts the pixels that differ from the kept output. Zero also
// comes back when there is nothing to compare. The last source must still be alive and unchanged
// since the present, as it is read again here.
int32_t compose_layers_verify(const Surface* out) {
  g_present.verify_x = g_present.verify_y = -1;
  const LayersState& st = layers_state();
  if (out != &g_present.output || !g_present.presented || g_present.last_source == nullptr) return 0;
  Surface scratch{};
  pres_surface_create(&scratch, out->width, out->height);
  g_present.verifying = 1;
  compose_layers_render(&scratch, g_present.last_source, &st.current, &st.snapshot, present_output_rect());
  // Cleared at once, or later presents would go on drawing without the shortcuts.
  g_present.verifying = 0;
  int32_t diff = 0;
  for (int32_t i = 0; i < out->width * out->height; ++i)
    if (scratch.pixels[i] != out->pixels[i]) {
      // Only the first difference is kept: at a width of 640, index 1285 is x 5, y 2.
      if (diff++ == 0) g_present.verify_x = i % out->width, g_present.verify_y = i / out->width;
    }
  pres_surface_free(&scratch);
  return diff;
}

void compose_layers_verify_first(int32_t* x, int32_t* y) {
  *x = g_present.verify_x;
  *y = g_present.verify_y;
}
