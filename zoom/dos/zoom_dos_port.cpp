// The square's DOS port. At scale 2 a port unit covers two surface pixels, so the origin is moved
// one pixel into the clip where the square would fall between two DOS pixels: the port never
// reaches outside the clip it was given.
#include <cstring>

#include "dos/dos_routines.h"
#include "zoom/dos/zoom_dos_hooks.h"
#include "zoom/dos/zoom_dos_square.h"

static_assert(sizeof(DosPort) <= sizeof(DosSquarePort::port_bytes), "the port fits its room");

int32_t zoom_dos_square_port(DosSquarePort* p, DosSurface* surface, const Rect& clip, int32_t x, int32_t y) {
  std::memset(p, 0, sizeof *p);
  const DosEngineOps* ops = dos_routines.current_ops();
  if (surface == nullptr || ops == nullptr || ops->port_init == nullptr) return 0;
  const int32_t ax0 = clip.x0 > 0 ? clip.x0 : 0, ay0 = clip.y0 > 0 ? clip.y0 : 0;
  const int32_t ax1 = clip.x1 < surface->width ? clip.x1 : surface->width;
  const int32_t ay1 = clip.y1 < surface->height ? clip.y1 : surface->height;
  if (ax0 >= ax1 || ay0 >= ay1) return 0;
  DosPort* port = p->port();
  if (dos_paint_scale == 1) {
    ops->port_init(ops->engine, port, surface, 1);
    port->origin_x = static_cast<int16_t>(ax0);
    port->origin_y = static_cast<int16_t>(ay0);
    port->clip_right = static_cast<int16_t>(ax1 - ax0 - 1);
    port->clip_bottom = static_cast<int16_t>(ay1 - ay0 - 1);
    port->font = 1;
    p->square_x = static_cast<int16_t>(x - ax0);
    p->square_y = static_cast<int16_t>(y - ay0);
    return 1;
  }
  if ((x & 1) != 0 || (y & 1) != 0) ++zoom_dos_paint_counters().dos_odd;
  const int32_t ox = ((x - ax0) & 1) != 0 ? ax0 + 1 : ax0, oy = ((y - ay0) & 1) != 0 ? ay0 + 1 : ay0;
  ops->port_init(ops->engine, port, surface, 2);
  port->origin_x = static_cast<int16_t>(ox);
  port->origin_y = static_cast<int16_t>(oy);
  port->clip_right = static_cast<int16_t>((ax1 - ox + 1) / 2 - 1);
  port->clip_bottom = static_cast<int16_t>((ay1 - oy + 1) / 2 - 1);
  port->font = 1;
  p->square_x = static_cast<int16_t>((x - ox) / 2);
  p->square_y = static_cast<int16_t>((y - oy) / 2);
  return port->clip_right >= 0 && port->clip_bottom >= 0 ? 1 : 0;
}

void zoom_dos_port_flush(DosSquarePort* p) {
  int32_t* r = p->pending;
  const DosEngineOps* ops = dos_routines.current_ops();
  if (r[0] < r[2] && r[1] < r[3] && ops != nullptr && ops->surface_dirty != nullptr)
    ops->surface_dirty(ops->engine, p->port()->surface, r[0], r[1], r[2], r[3]);
  r[0] = r[1] = r[2] = r[3] = 0;
}
