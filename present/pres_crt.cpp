// The scanline effect. The tables are built once for the process; each apply costs four table
// look-ups and three multiplications per pixel, and a pixel equal to its left neighbour takes
// that neighbour's result.
#include "present/pres_crt.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <mutex>

#include "host/host_api.h"

namespace {

struct CrtTables {
  uint16_t to_linear[256];
  uint8_t to_display[65536];
  uint32_t gain[256 * 256];
};

CrtTables* g_tables = nullptr;
std::once_flag g_tables_once;

void build_tables() {
  CrtTables* t = static_cast<CrtTables*>(host_calloc(sizeof(CrtTables)));
  for (int i = 0; i < 256; ++i) {
    const double v = std::floor(0.5 + 65535.0 * std::pow((i / 255.0 + 0.055) / 1.055, 2.4));
    t->to_linear[i] = static_cast<uint16_t>(std::clamp(v, 0.0, 65535.0));
  }
  for (int i = 0; i < 65536; ++i) {
    const double v = std::floor(0.5 + 255.0 * (std::pow(i / 65535.0, 1.0 / 2.4) * 1.055 - 0.055));
    t->to_display[i] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
  }
  for (int l = 0; l < 256; ++l) {
    const double level = l / 255.0;
    for (int j = 0; j < 256; ++j) {
      const double e = level * t->to_linear[j] / 65535.0;
      const double g =
          std::floor(0.5 + 65536.0 * level / (0.8170731707317073 + 0.18292682926829268 * std::max(e, std::ldexp(1.0, -24))));
      t->gain[l * 256 + j] = static_cast<uint32_t>(g);
    }
  }
  g_tables = t;
}

const CrtTables& tables() {
  std::call_once(g_tables_once, build_tables);
  return *g_tables;
}

constexpr double kPi = 3.14159265358979323846;
double bump(double t) { return 0.5 + 0.5 * std::cos(2.0 * kPi * std::min(t, 0.5)); }

}  // namespace

void pres_crt_tables(const uint16_t** to_linear, const uint8_t** to_display, const uint32_t** gain) {
  const CrtTables& t = tables();
  *to_linear = t.to_linear;
  *to_display = t.to_display;
  *gain = t.gain;
}

void pres_crt_free(CrtScanlines* c) {
  host_free(c->profile);
  *c = CrtScanlines{};
}

void pres_crt_setup(CrtScanlines* c, const ViewMapping* m, int32_t width_param, int32_t lines, int32_t rows) {
  pres_crt_free(c);
  tables();
  c->view = *m;
  c->width_param = std::max(width_param, 1);
  c->lines = std::max(lines, 1);
  c->rows = rows < 1 ? m->out_h : rows;
  const int64_t r = c->rows, l = c->lines;
  // 2.25 or more rows per scanline, or 1.4 up to 1.75, draw real profiles; other ratios
  // alternate between centre and gap rows, which keeps them from beating.
  c->alternate = (4 * r >= 9 * l || (5 * r >= 7 * l && 4 * r < 7 * l)) ? 0 : 1;
  const int32_t n = std::max(m->out_h, 1);
  c->profile = static_cast<uint8_t*>(host_calloc(static_cast<uint64_t>(n)));
  for (int32_t i = 0; i < n; ++i) {
    double d;
    if (c->alternate) {
      d = (i % 2 == 0) ? 0.0 : 0.5;
    } else {
      const double centre = static_cast<double>(c->lines) * (i + 0.5) / c->rows;
      d = std::fabs(centre - (std::floor(centre) + 0.5));
    }
    const double level = std::floor(0.5 + 255.0 * std::min(1.0, bump((1.0 - d) * 0.65) + bump(d * 0.65)));
    c->profile[i] = static_cast<uint8_t>(level);
  }
  c->prepared = 1;
}

void pres_crt_clip(const CrtScanlines* c, const Rect* r, Rect* out) {
  Rect u = *r;
  if (c->prepared) host_rect_clip(&u, c->view.client_w, c->view.client_h);
  if (!c->prepared || host_rect_empty(&u)) u = Rect{0, 0, 0, 0};
  *out = u;
}

int32_t pres_crt_level_at(const CrtScanlines* c, int32_t row) {
  if (!c->prepared || row < 0 || row >= c->view.out_h) return -1;
  return c->profile[row];
}

void pres_crt_apply(const CrtScanlines* c, const uint32_t* src, uint32_t* dst, const Rect* r) {
  Rect u{};
  pres_crt_clip(c, r, &u);
  if (host_rect_empty(&u)) return;
  const CrtTables& t = tables();
  const ViewMapping& v = c->view;
  const int32_t w = v.client_w;
  const int32_t px0 = std::max(u.x0, v.out_x), px1 = std::min(u.x1, v.out_x + v.out_w);
  for (int32_t y = u.y0; y < u.y1; ++y) {
    const uint32_t* in = src + static_cast<ptrdiff_t>(y) * w;
    uint32_t* out = dst + static_cast<ptrdiff_t>(y) * w;
    const int32_t pr = y - v.out_y;
    if (pr < 0 || pr >= v.out_h || px0 >= px1) {
      std::memcpy(out + u.x0, in + u.x0, sizeof(uint32_t) * static_cast<size_t>(u.x1 - u.x0));
      continue;
    }
    std::memcpy(out + u.x0, in + u.x0, sizeof(uint32_t) * static_cast<size_t>(px0 - u.x0));
    std::memcpy(out + px1, in + px1, sizeof(uint32_t) * static_cast<size_t>(u.x1 - px1));
    const uint32_t* gains = t.gain + 256 * c->profile[pr];
    uint32_t last_in = 0, last_out = 0;
    bool have_last = false;
    for (int32_t x = px0; x < px1; ++x) {
      const uint32_t p = in[x];
      if (have_last && p == last_in) {
        out[x] = last_out;
        continue;
      }
      const uint32_t cr = (p >> 16) & 0xFF, cg = (p >> 8) & 0xFF, cb = p & 0xFF;
      // The curves have no linear toe, so black is 55 in linear light and a full row's gain
      // would lift it to 1: black stays black, as a dark screen must.
      if ((cr | cg | cb) == 0) {
        out[x] = 0;
        last_in = p;
        last_out = 0;
        have_last = true;
        continue;
      }
      const uint64_t g = gains[std::max(cr, std::max(cg, cb))];
      auto shade = [&](uint32_t ch) -> uint32_t {
        return t.to_display[std::min<uint64_t>((t.to_linear[ch] * g) >> 16, 65535)];
      };
      const uint32_t result = (shade(cr) << 16) | (shade(cg) << 8) | shade(cb);
      out[x] = result;
      last_in = p;
      last_out = result;
      have_last = true;
    }
  }
}
