// The placement of a picture in the client area and the mappings through it. All products are
// 64-bit and every division that can see a negative value rounds towards minus infinity, so that
// points left of or above the picture map consistently.
#include "present/pres_view.h"

#include <algorithm>
#include <cstdlib>

namespace {

int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
int64_t view_ceil_div(int64_t a, int64_t b) { return -floor_div(-a, b); }
int32_t clamp32(int64_t v, int32_t lo, int32_t hi) { return static_cast<int32_t>(std::clamp<int64_t>(v, lo, hi)); }
// round(a / b) for positive b, halves up.
int64_t round_div(int64_t a, int64_t b) { return floor_div(2 * a + b, 2 * b); }

void centre(ViewMapping* m) {
  m->out_w = std::max(m->out_w, 1);
  m->out_h = std::max(m->out_h, 1);
  m->out_x = static_cast<int32_t>(floor_div(int64_t{m->client_w} - m->out_w, 2));
  m->out_y = static_cast<int32_t>(floor_div(int64_t{m->client_h} - m->out_h, 2));
}

void finish_empty(Rect* out) { *out = Rect{0, 0, 0, 0}; }

// Clamp to the picture, then to the client area.
void clamp_to_picture(const ViewMapping* m, Rect* c) {
  c->x0 = std::max(c->x0, m->out_x);
  c->y0 = std::max(c->y0, m->out_y);
  c->x1 = std::min(c->x1, m->out_x + m->out_w);
  c->y1 = std::min(c->y1, m->out_y + m->out_h);
  host_rect_clip(c, m->client_w, m->client_h);
  if (host_rect_empty(c)) finish_empty(c);
}

enum class Edge { kFloor, kCeil };

int32_t map_edge(int32_t v, int32_t out, int32_t src, int32_t origin, Edge e) {
  const int64_t p = int64_t{v} * out;
  return static_cast<int32_t>((e == Edge::kFloor ? floor_div(p, src) : view_ceil_div(p, src)) + origin);
}

void map_rect(const ViewMapping* m, const Rect* r, Rect* out, Edge left, Edge right) {
  Rect s = *r;
  host_rect_clip(&s, m->src_w, m->src_h);
  if (host_rect_empty(&s)) return finish_empty(out);
  if (!m->fit) {
    *out = Rect{s.x0 * m->factor_x + m->out_x, s.y0 * m->factor_y + m->out_y, s.x1 * m->factor_x + m->out_x,
                s.y1 * m->factor_y + m->out_y};
  } else {
    *out = Rect{map_edge(s.x0, m->out_w, m->src_w, m->out_x, left), map_edge(s.y0, m->out_h, m->src_h, m->out_y, left),
                map_edge(s.x1, m->out_w, m->src_w, m->out_x, right),
                map_edge(s.y1, m->out_h, m->src_h, m->out_y, right)};
  }
  clamp_to_picture(m, out);
}

}  // namespace

void pres_view_setup(ViewMapping* m, int32_t client_w, int32_t client_h, int32_t src_w, int32_t src_h, int32_t mode,
                     int32_t filter, uint32_t aspect) {
  *m = ViewMapping{};
  m->client_w = client_w > 0 ? client_w : 1;
  m->client_h = client_h > 0 ? client_h : 1;
  m->src_w = src_w > 0 ? src_w : 1;
  m->src_h = src_h > 0 ? src_h : 1;
  m->aspect_num = m->aspect_den = 1;
  const bool title = m->src_w == 320 && m->src_h == 200;
  if (mode != kViewOneToOne && (((aspect & kViewAspectTitle) && title) || (aspect & kViewAspectAll))) {
    m->aspect_num = 6;
    m->aspect_den = 5;
  }
  m->fit = mode == kViewFit ? 1 : 0;
  m->sharp = filter == 1 ? 1 : 0;
  if (!m->fit && (m->src_w > m->client_w || m->src_h > m->client_h)) m->fit = 1;

  if (!m->fit && mode == kViewOneToOne) {
    m->factor_x = m->factor_y = 1;
  } else if (!m->fit) {
    const int32_t rx = std::max(m->client_w / m->src_w, 1), ry = std::max(m->client_h / m->src_h, 1);
    m->factor_x = m->factor_y = std::min(rx, ry);
    if (m->aspect_num == 6) {
      // The pair whose cy/cx lies within 5% of 6/5 with the largest area; a smaller relative
      // error breaks a tie of areas, the first found a full tie.
      int32_t best_x = 0, best_y = 0;
      for (int32_t cx = 1; cx <= rx; ++cx) {
        for (int32_t cy = 1; cy <= ry; ++cy) {
          const int32_t err = std::abs(5 * cy - 6 * cx);
          if (6 * cx < 20 * err) continue;
          if (best_x != 0) {
            const int64_t product = int64_t{cx} * cy, best = int64_t{best_x} * best_y;
            if (product < best) continue;
            if (product == best && int64_t{err} * best_x >= int64_t{std::abs(5 * best_y - 6 * best_x)} * cx) continue;
          }
          best_x = cx;
          best_y = cy;
        }
      }
      if (best_x != 0) {
        m->factor_x = best_x;
        m->factor_y = best_y;
      } else if (aspect & kViewAspectAll) {
        m->fit = 1;
        m->factor_x = m->factor_y = 0;
      }
    }
  }
  if (m->fit) {
    m->factor_x = m->factor_y = 0;
    const int64_t n = m->aspect_num, d = m->aspect_den;
    if (int64_t{m->client_h} * m->src_w * d < int64_t{m->client_w} * m->src_h * n) {
      m->out_h = m->client_h;
      m->out_w = static_cast<int32_t>(int64_t{m->client_h} * m->src_w * d / (m->src_h * n));
    } else {
      m->out_w = m->client_w;
      m->out_h = static_cast<int32_t>(int64_t{m->client_w} * m->src_h * n / (m->src_w * d));
    }
  } else {
    m->out_w = m->src_w * m->factor_x;
    m->out_h = m->src_h * m->factor_y;
  }
  centre(m);
}

void pres_view_setup_int(ViewMapping* m, int32_t client_w, int32_t client_h, int32_t src_w, int32_t src_h,
                         int32_t filter, int32_t n) {
  pres_view_setup(m, client_w, client_h, src_w, src_h, kViewOneToOne, filter, 0);
  if (m->fit) return;
  int32_t k = 1;
  for (int32_t c = n; c >= 2; --c) {
    if (int64_t{m->src_w} * c <= m->client_w && int64_t{m->src_h} * c <= m->client_h) {
      k = c;
      break;
    }
  }
  m->factor_x = m->factor_y = k;
  m->out_w = k * m->src_w;
  m->out_h = k * m->src_h;
  centre(m);
}

int32_t pres_int_factor(int32_t w, int32_t h) {
  int32_t f = std::max(std::min(w / 320, h / 200), 1);
  const int32_t cap = static_cast<int32_t>(std::max(view_ceil_div(h, 808), view_ceil_div(w, 1360)));
  return std::max(std::min(f, cap), 1);
}

void pres_view_factors(const ViewMapping* m, int32_t* fx, int32_t* fy) {
  if (m == nullptr) {
    *fx = *fy = 1;
    return;
  }
  *fx = clamp32(round_div(m->out_w, m->src_w), 1, 16);
  *fy = clamp32(round_div(m->out_h, m->src_h), 1, 16);
}

void pres_view_scale_factors(const ViewMapping* p, const ViewMapping* q, int32_t* fx_out, int32_t* fy_out) {
  int32_t fx = 1, fy = 1;
  pres_view_factors(q, &fx, &fy);
  *fx_out = fx;
  *fy_out = fy;
  if (p == nullptr || p->src_w <= 0 || p->src_h <= 0 || p->out_w <= 0 || p->out_h <= 0) return;
  const int64_t num = int64_t{p->src_w} * p->out_h * fy, den = int64_t{p->src_h} * p->out_w;
  int64_t r = num / den;
  const int64_t twice_rem = 2 * (num % den);
  if (twice_rem > den || (twice_rem == den && r < fy)) ++r;
  int32_t t = 2 * fx, e = 2 * fy;
  if (p->src_w == 320 && p->src_h == 200) {
    t = clamp32(round_div(p->out_w, 320), 1, 16);
    e = clamp32(round_div(p->out_h, 200), 1, 16);
  }
  *fx_out = clamp32((t + fx + 1) / 2, 1, 16);
  *fy_out = clamp32((clamp32(r, 1, 16) + e + 1) / 2, 1, 16);
}

int32_t pres_view_point_to_source(const ViewMapping* m, int32_t x, int32_t y, int32_t* sx, int32_t* sy) {
  const int64_t px = floor_div((int64_t{x} - m->out_x) * m->src_w, m->out_w);
  const int64_t py = floor_div((int64_t{y} - m->out_y) * m->src_h, m->out_h);
  *sx = clamp32(px, 0, m->src_w - 1);
  *sy = clamp32(py, 0, m->src_h - 1);
  return (px >= 0 && px < m->src_w && py >= 0 && py < m->src_h) ? 1 : 0;
}

void pres_view_map_rect_out(const ViewMapping* m, const Rect* r, Rect* out) {
  map_rect(m, r, out, Edge::kFloor, Edge::kCeil);
}

void pres_view_map_rect_in(const ViewMapping* m, const Rect* r, Rect* out) {
  map_rect(m, r, out, Edge::kCeil, m->sharp ? Edge::kFloor : Edge::kCeil);
}

int32_t pres_view_rect_to_source(const ViewMapping* m, const Rect* c, Rect* out) {
  if (m->out_w <= 0 || m->out_h <= 0 || host_rect_empty(c)) {
    finish_empty(out);
    return 0;
  }
  Rect s{static_cast<int32_t>(floor_div(int64_t{m->src_w} * (int64_t{c->x0} - m->out_x), m->out_w)),
         static_cast<int32_t>(floor_div(int64_t{m->src_h} * (int64_t{c->y0} - m->out_y), m->out_h)),
         static_cast<int32_t>(view_ceil_div(int64_t{m->src_w} * (int64_t{c->x1} - m->out_x), m->out_w)),
         static_cast<int32_t>(view_ceil_div(int64_t{m->src_h} * (int64_t{c->y1} - m->out_y), m->out_h))};
  host_rect_clip(&s, m->src_w, m->src_h);
  if (host_rect_empty(&s)) {
    finish_empty(out);
    return 0;
  }
  *out = s;
  return 1;
}

int32_t pres_view_equal(const ViewMapping* a, const ViewMapping* b) {
  return a->client_w == b->client_w && a->client_h == b->client_h && a->src_w == b->src_w && a->src_h == b->src_h &&
         a->aspect_num == b->aspect_num && a->aspect_den == b->aspect_den && a->out_w == b->out_w &&
         a->out_h == b->out_h && a->out_x == b->out_x && a->out_y == b->out_y && a->factor_x == b->factor_x &&
         a->factor_y == b->factor_y && a->fit == b->fit && a->sharp == b->sharp && a->fill == b->fill;
}
