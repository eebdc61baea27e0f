// The game-window list of the native-window mode and the 68000 window mode's canvas and view.
// The list is read from w16's snapshots under the reentry flag; nothing here changes the game.
#include "present/pres_window_list.h"

#include <algorithm>
#include <cstring>

#include "m68/m68_routines.h"
#include "modern/modern_routines.h"
#include "present/core_reentry.h"
#include "present/core_snapshot.h"
#include "present/pres_controller.h"
#include "present/pres_layout.h"
#include "present/pres_queries.h"
#include "present/pres_show.h"

namespace {

constexpr int32_t kCorner = 18;

PresController& ctl() { return pres_ctl; }
Rect to_rect(const W16Rect& r) { return Rect{r.left, r.top, r.right, r.bottom}; }
bool nonempty(const Rect& r) { return r.x0 < r.x1 && r.y0 < r.y1; }
int32_t ceil_div(int64_t a, int64_t b) { return static_cast<int32_t>((a + b - 1) / b); }

bool host_frame() { return ctl().host_pixels != nullptr && ctl().host_w > 0 && ctl().host_h > 0; }

uint8_t frame_kind_of(uint32_t style, uint32_t ex_style) {
  if ((style & kWsCaption) == kWsCaption) return 3;
  if ((style & kWsDlgFrame) || (ex_style & kWsExDlgModalFrame)) return 2;
  if (style & (kWsBorder | kWsThickFrame)) return 1;
  return 0;
}

void visible_parts(GameWindowRecord* r, const W16Region& region) {
  r->part_count = 0;
  for (int32_t i = 0; i < region.count; ++i) {
    Rect p = to_rect(region.rects[i]);
    p.x0 = std::max(p.x0, r->window_rect.x0);
    p.y0 = std::max(p.y0, r->window_rect.y0);
    p.x1 = std::min(p.x1, r->window_rect.x1);
    p.y1 = std::min(p.y1, r->window_rect.y1);
    if (!nonempty(p)) continue;
    if (r->part_count == kNwPartsMax) {  // too many to be worth keeping: treat as whole
      r->whole = 1;
      r->part_count = 0;
      return;
    }
    r->parts[r->part_count++] = p;
  }
  const Rect& w = r->window_rect;
  if (r->part_count == 1 && std::memcmp(&r->parts[0], &w, sizeof(Rect)) == 0) {
    r->whole = 1;
    r->part_count = 0;
  } else {
    r->whole = 0;
  }
}

void click_points(GameWindowRecord* r, const W16WindowInfo& info, const W16Region& region) {
  const Rect W = r->window_rect, C = r->client_rect;
  Rect c[kNwClickPoints] = {};
  for (int32_t i = 0; i < 4; ++i) c[i] = to_rect(info.frame_rects[i + 1]);
  if (r->resizable) {
    const int32_t top = std::max(C.y0, W.y0 + kCorner), bottom = std::min(C.y1, W.y1 - kCorner);
    c[7] = {W.x0, W.y0, W.x0 + kCorner, C.y0};
    c[6] = {W.x0 + kCorner, W.y0, W.x1 - kCorner, C.y0};
    c[8] = {W.x1 - kCorner, W.y0, W.x1, C.y0};
    c[4] = {W.x0, top, C.x0, bottom};
    c[5] = {C.x1, top, W.x1, bottom};
    c[10] = {W.x0, C.y1, W.x0 + kCorner, W.y1};
    c[9] = {W.x0 + kCorner, C.y1, W.x1 - kCorner, W.y1};
    c[11] = {W.x1 - kCorner, C.y1, W.x1, W.y1};
  }
  for (int32_t n = 0; n < kNwClickPoints; ++n) {
    if (!nonempty(c[n])) continue;
    int64_t best_area = 0;
    Rect best{};
    for (int32_t i = 0; i < region.count; ++i) {
      const Rect v = to_rect(region.rects[i]);
      const Rect x{std::max(v.x0, c[n].x0), std::max(v.y0, c[n].y0), std::min(v.x1, c[n].x1), std::min(v.y1, c[n].y1)};
      if (!nonempty(x)) continue;
      const int64_t area = int64_t{x.x1 - x.x0} * (x.y1 - x.y0);
      if (area > best_area) {
        best_area = area;
        best = x;
      }
    }
    if (best_area == 0) continue;
    r->click_mask = static_cast<uint16_t>(r->click_mask | (1u << n));
    r->click_x[n] = static_cast<int16_t>(best.x0 + (best.x1 - best.x0) / 2);
    r->click_y[n] = static_cast<int16_t>(best.y0 + (best.y1 - best.y0) / 2);
  }
}

void add_menu_levels(GameWindowList* out) {
  W16MenuState state;
  if (!core_menu_state(&state)) return;
  for (int32_t level = state.open_count; level >= 1; --level) {
    if (level >= kW16MenuLevels) continue;
    if (out->count == kNwListMax) {
      out->overflow = 1;
      return;
    }
    const W16MenuLevel& l = state.levels[level];
    const Rect r = to_rect(l.level_rect);
    if (!nonempty(r)) continue;
    GameWindowRecord& g = out->records[out->count++];
    std::memset(&g, 0, sizeof g);
    g.kind = 1;
    g.shown = 1;
    g.enabled = 1;
    g.whole = 1;
    g.serial = static_cast<uint32_t>(level) + (uint32_t{l.menu} << 8);
    g.client_rect = r;
    g.window_rect = r;
  }
}

}  // namespace

int32_t pres_wl_admit() {
  const PresController& c = ctl();
  const PresentationOps* ops = pres_effective_ops();
  const uint8_t screen = ops->screen_kind != nullptr ? ops->screen_kind(ops->context) : 0;
  if (pres_scene_in_window()) {
    if (!pres_window_mode_68k_laid()) return 3;
  } else if (pres_shows_game_windows()) {
    if (ops->follows_core_frames == nullptr || ops->follows_core_frames(ops->context) == 0 || screen != 0) return 3;
  } else if (ops->redraws_game_screen) {
    if (screen != 0 && screen != 2) return 3;
    const Surface* s = ops->surface != nullptr ? ops->surface(ops->context) : nullptr;
    const Surface& w = c.windows_surface;
    if (s == nullptr || w.width <= 0 || w.height <= 0 || s->width != w.width || s->height != w.height) return 3;
  } else {
    return 3;
  }
  if (pres_layers_on()) return 4;
  if (pres_view() == nullptr) return 5;
  return 0;
}

const char* pres_wl_reason(int32_t reason) {
  switch (reason) {
    case 1: return "not in this build (no observer)";
    case 2: return "the graphics lay their play screen out on their own";
    case 3: return "the graphics show a screen of their own";
    case 4: return "windowless play shows";
    case 5: return "no view";
    default: return "";
  }
}

int32_t pres_wl_windows(GameWindowList* out) {
  if (!core_reentry_held()) return -1;
  out->count = 0;
  out->overflow = 0;
  out->active = core_active_window();
  add_menu_levels(out);
  if (out->overflow) return 0;
  static W16Region region;  // 2 KiB; the list is built on the main thread only
  for (uint16_t h = core_first_child(core_desktop_window()); h != 0; h = core_next_sibling(h)) {
    W16WindowInfo info;
    if (!core_window_info(h, &info)) continue;
    if (out->count == kNwListMax) {
      out->overflow = 1;
      break;
    }
    GameWindowRecord& g = out->records[out->count++];
    std::memset(&g, 0, sizeof g);
    g.kind = 0;
    g.handle = h;
    g.serial = info.serial;
    g.style = info.style;
    g.ex_style = info.ex_style;
    g.frame_kind = frame_kind_of(info.style, info.ex_style);
    g.minimised = (info.style & kWsMinimize) ? 1 : 0;
    g.shown = (info.visible && !g.minimised) ? 1 : 0;
    g.enabled = info.enabled;
    g.active = h == out->active ? 1 : 0;
    g.client_rect = to_rect(info.client_rect);
    g.window_rect = to_rect(info.window_rect);
    std::memcpy(g.class_name, info.class_name, 39);
    std::memcpy(g.title, info.text, 127);
    g.resizable = ((info.style & kWsThickFrame) && g.frame_kind != 2 && !(info.style & (kWsMinimize | kWsMaximize)))
                      ? 1 : 0;
    if (!g.shown) {
      g.whole = 1;
      continue;
    }
    if (core_client_region(h, &region) != 0) {
      g.whole = 0;
      g.part_count = 0;
      region.count = 0;
    } else {
      visible_parts(&g, region);
    }
    // The frame of a window the host draws is hidden from w16's visible region, but its controls are
    // pressed there: the host forces the hit at the click point. Their points come from the region of
    // the window's rectangle that other windows leave, its own frame kept.
    static W16Region frame_region;
    if (info.frameless && core_window_rects(h, nullptr, 0, &frame_region) == 0)
      click_points(&g, info, frame_region);
    else
      click_points(&g, info, region);
  }
  return 0;
}

int32_t pres_wl_68k_panels(GameWindowList* out) {
  const PresentationOps* r = pres_record_in_force();
  if (!pres_window_mode_68k_laid() || r == nullptr || !r->scene_in_window) return -1;
  uint32_t colours[4] = {0xFFFFFF, 0x555555, 0x000000, 0xAAAAAA};
  uint32_t asked[4] = {};
  if (r->panel_colours != nullptr && r->panel_colours(r->context, asked) != 0) {
    std::memcpy(colours, asked, sizeof colours);
  }
  out->count = 2;
  out->overflow = 0;
  out->active = 0;
  const Rect rects[2] = {{0, 8, 80, 58}, {0, 58, 80, 200}};
  const char* titles[2] = {"World Map", "Status"};
  for (int32_t i = 0; i < 2; ++i) {
    GameWindowRecord& g = out->records[i];
    std::memset(&g, 0, sizeof g);
    g.kind = 2;
    g.frame_kind = 3;
    g.shown = 1;
    g.enabled = 1;
    g.whole = 1;
    g.serial = static_cast<uint32_t>(i + 1);
    g.style = kWsPopup | kWsCaption;
    g.window_rect = g.client_rect = rects[i];
    std::strcpy(g.title, titles[i]);
    g.caption_style = r->caption_style;
    std::memcpy(g.caption_colours, colours, sizeof colours);
  }
  return 0;
}

int32_t pres_wl_render_label(int32_t caption_style, const char* text, int32_t width, int32_t height, uint8_t* pixels,
                             int32_t capacity, uint32_t colour, int32_t* width_out) {
  if (caption_style != 1 && caption_style != 2) return 0;
  return m68_routines.render_label(caption_style == 2 ? kM68Atarist : kM68Amiga, text, width, height, pixels, capacity,
                                   colour, width_out);
}

void pres_wl_map_rect_unclipped(const ViewMapping* m, const Rect* r, Rect* out) {
  ViewMapping v = *m;
  v.client_w = std::max(1, m->out_w);
  v.client_h = std::max(1, m->out_h);
  v.out_x = 0;
  v.out_y = 0;
  pres_view_map_rect_in(&v, r, out);
  if (host_rect_empty(out)) return;
  out->x0 += m->out_x;
  out->x1 += m->out_x;
  out->y0 += m->out_y;
  out->y1 += m->out_y;
}

void pres_view_map_rect_out_ref(const ViewMapping* m, const Rect* r, Rect* out) { pres_view_map_rect_out(m, r, out); }
void pres_view_map_rect_in_ref(const ViewMapping* m, const Rect* r, Rect* out) { pres_view_map_rect_in(m, r, out); }

int32_t pres_view_client_point(const ViewMapping* m, int32_t x, int32_t y, int32_t* cx, int32_t* cy) {
  const Rect one{x, y, x + 1, y + 1};
  Rect c;
  pres_view_map_rect_out(m, &one, &c);
  if (host_rect_empty(&c)) return 0;
  *cx = c.x0 + (c.x1 - c.x0) / 2;
  *cy = c.y0 + (c.y1 - c.y0) / 2;
  int32_t sx = 0, sy = 0;
  pres_view_point_to_source(m, *cx, *cy, &sx, &sy);
  if (sx == x && sy == y) return 1;
  for (int32_t py = c.y0; py < c.y1; ++py) {
    for (int32_t px = c.x0; px < c.x1; ++px) {
      pres_view_point_to_source(m, px, py, &sx, &sy);
      if (sx == x && sy == y) {
        *cx = px;
        *cy = py;
        return 1;
      }
    }
  }
  return 2;
}

int32_t pres_wl_map_window_rect(const Rect* game, Rect* client) {
  const ViewMapping* v = pres_view();
  if (v == nullptr) {
    *client = Rect{0, 0, 0, 0};
    return 0;
  }
  pres_view_map_rect_in(v, game, client);
  pres_rect_in_scaled_popup(client);
  return 1;
}

int32_t pres_wl_map_panel_rect(const Rect* canvas, Rect* client) {
  const ViewMapping* v = pres_view();
  if (v == nullptr) {
    *client = Rect{0, 0, 0, 0};
    return 0;
  }
  pres_wl_map_rect_unclipped(v, canvas, client);
  return 1;
}

int32_t pres_wl_view_box(int32_t* sw, int32_t* sh, int32_t* dx, int32_t* dy, int32_t* dw, int32_t* dh) {
  const ViewMapping* v = pres_view();
  if (v == nullptr) return 0;
  *sw = v->src_w;
  *sh = v->src_h;
  *dx = v->out_x;
  *dy = v->out_y;
  *dw = v->out_w;
  *dh = v->out_h;
  return 1;
}

// ---- the 68000 window mode

namespace {

int32_t mode_factor(int32_t w, int32_t h) {
  int32_t f = std::max(1, std::min(w / 240, h / 192));
  const int32_t cap = std::max({(h + 799) / 800, (w + 1279) / 1280, 1});
  return std::min(f, cap);
}

// The client size of the 320 x 200 picture under the current scaling.
void classic_size(int32_t w, int32_t h, uint32_t aspect, int32_t* pw, int32_t* ph) {
  ViewMapping v;
  pres_view_setup(&v, w, h, 320, 200, ctl().scale_mode, ctl().filter, aspect);
  *pw = std::max(1, v.out_w);
  *ph = std::max(1, v.out_h);
}

}  // namespace

int32_t pres_window_mode_68k_canvas(int32_t* width, int32_t* height) {
  *width = 0;
  *height = 0;
  if (!host_frame()) return 0;
  const PresController& c = ctl();
  const int32_t w = c.host_w, h = c.host_h;
  const bool one = pres_one_to_one_active() != 0;
  int64_t cw, ch;
  if (c.window_mode_68k && pres_scene_in_window()) {
    if (one) {
      const int32_t f = mode_factor(w, h);
      cw = w / f + 80;
      ch = h / f + 8;
    } else {
      int32_t pw, ph;
      classic_size(w, h, pres_aspect_rule(320, 200), &pw, &ph);
      cw = int64_t{w} * 320 / pw + 80;
      ch = int64_t{h} * 200 / ph + 8;
    }
  } else if (one) {
    const int32_t f = std::max(1, pres_int_factor(w, h));
    cw = w / f;
    ch = h / f;
  } else {
    int32_t pw, ph;
    classic_size(w, h, pres_aspect_rule(320, 200), &pw, &ph);
    cw = int64_t{w} * 320 / pw;
    ch = int64_t{h} * 200 / ph;
  }
  *width = static_cast<int32_t>(std::clamp<int64_t>(cw, 320, 1360));
  *height = static_cast<int32_t>(std::clamp<int64_t>(ch, 200, 808));
  return 1;
}

int32_t pres_window_mode_68k_usable() {
  const PresController& c = ctl();
  if (!c.window_mode_68k || !pres_scene_in_window() || pres_layers_on()) return 0;
  const int32_t scene = pres_play_scene();
  if (scene != 5 && scene != 18) return 0;
  const PresentationOps* ops = pres_effective_ops();
  const Surface* s = ops->surface != nullptr ? ops->surface(ops->context) : nullptr;
  int32_t cw = 0, ch = 0;
  if (s == nullptr || !pres_window_mode_68k_canvas(&cw, &ch)) return 0;
  return (s->width == cw && s->height == ch) ? 1 : 0;
}

void pres_window_mode_68k_view(ViewMapping* out, int32_t w, int32_t h, int32_t sw, int32_t sh, int32_t mode,
                               uint32_t aspect) {
  const PresController& c = ctl();
  if (mode == kViewOneToOne) {
    const int32_t f = mode_factor(w, h);
    pres_view_setup_int(out, w + 80 * f, h + 8 * f, sw, sh, c.filter, f);
  } else {
    uint32_t f2 = 0;
    const PresentationOps* ops = pres_effective_ops();
    if (!pres_one_to_one_active()) {
      if (ops->in_gameplay != nullptr && ops->in_gameplay(ops->context)) {
        f2 = c.aspect_bits & kViewAspectAll;
      } else if (ops->keep_native_aspect == nullptr || ops->keep_native_aspect(ops->context) == 0) {
        f2 = c.aspect_bits & kViewAspectTitle;
      }
    }
    ViewMapping q;
    pres_view_setup(&q, w, h, 320, 200, mode, c.filter, f2);
    pres_view_setup(out, w + ceil_div(int64_t{80} * q.out_w, 320), h + ceil_div(int64_t{8} * q.out_h, 200), sw, sh,
                    mode, c.filter, aspect);
  }
  out->client_w = w;
  out->client_h = h;
  const int32_t pw = ceil_div(int64_t{out->out_w} * 80, std::max(1, sw));
  const int32_t ph = ceil_div(int64_t{out->out_h} * 8, std::max(1, sh));
  out->out_x = out->out_w - pw < w ? (w + pw - out->out_w) / 2 - pw : -pw;
  out->out_y = out->out_h - ph < h ? (h + ph - out->out_h) / 2 - ph : -ph;
}
