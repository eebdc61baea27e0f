// Host cursors: the three pointer sources (a presentation's picture, a Modern pack cursor, the
// game's cursor resource), scaled to the factors the picture is shown at, and the choice between
// the current host cursor and the game's own cursor over the click regions. Main thread only.
#include "host/host_cursor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/host_bytes.h"
#include "host/host_present.h"
#include "present/present_routines.h"

namespace {

constexpr int32_t kMostCursorSide = 256;
constexpr int32_t kMostScaledSide = 1024;
constexpr uint32_t kCursorHeaderBytes = 44;  // the hot spot, then a 40-byte info header

struct ResourceSource {
  std::vector<uint8_t> bytes;
  bool set = false;
};
struct PictureSource {
  std::vector<uint32_t> pixels;
  int32_t width = 0, height = 0, hot_x = 0, hot_y = 0;
  double scale = 0;  // the scaled source's only
  bool set = false;
};

struct GameCursorCache {
  void* cursor = nullptr;
  const void* source = nullptr;  // the resource bytes or the pack's pixels it was built from
  uint32_t size = 0;
  int32_t width = 0, height = 0, hot_x = 0, hot_y = 0;
  double scale = 0;
  int32_t fx = 0, fy = 0;
};

struct CursorState {
  void* current = nullptr;
  bool created = false;
  bool hidden = false;
  ResourceSource resource;
  PictureSource picture;
  PictureSource scaled;
  int32_t fx = 1, fy = 1;
  GameCursorCache game;
  bool game_shown = false;
  uint32_t layout_generation = 0;  // the last one the pump saw
};
CursorState cs;

void drop_current() {
  if (cs.created && cs.current != nullptr) host_cursor_ops().destroy(cs.current);
  cs.current = nullptr;
  cs.created = false;
}

void drop_game_cache() {
  if (cs.game.cursor != nullptr) host_cursor_ops().destroy(cs.game.cursor);
  cs.game = GameCursorCache{};
}

bool has_source() { return cs.picture.set || cs.scaled.set || cs.resource.set; }

// The factors a source is built at: the controller's pointer scale for a presentation's picture,
// else the integer factors of the view (1 x 1 until something is laid out).
void current_factors(int32_t* fx, int32_t* fy) {
  *fx = *fy = 1;
  if (cs.picture.set) {
    present_routines.pointer_scale(fx, fy);
  } else {
    present_routines.view_factors(fx, fy);
  }
  *fx = std::max(*fx, 1);
  *fy = std::max(*fy, 1);
}

struct Choice {
  void* cursor;
  bool game;
};

Choice choose(int32_t x, int32_t y) {
  if (cs.hidden) return Choice{nullptr, false};
  if (cs.picture.set) return Choice{cs.current, false};
  if (present_routines.point_hits_region(x, y) != 0) {
    if (void* game = host_game_cursor(); game != nullptr) return Choice{game, true};
  }
  return Choice{cs.current, false};
}

void show_current() {
  host_cursor_ops().show(cs.hidden ? nullptr : cs.current);
  cs.game_shown = false;
}

// After a new source: over the host window, the game's cursor stays while it was shown (for the
// resource and scaled routines), else the current host cursor is shown.
void after_set(bool keep_game) {
  if (host_cursor_ops().pointer_over() != 1) return;
  if (keep_game && cs.game_shown && !cs.hidden) {
    if (void* game = host_game_cursor(); game != nullptr) {
      host_cursor_ops().show(game);
      return;
    }
  }
  show_current();
}

bool plain_monochrome(const uint8_t* r, uint32_t size, int32_t* width, int32_t* height, uint32_t* colours,
                      uint32_t* stride) {
  if (r == nullptr || size < kCursorHeaderBytes) return false;
  const uint8_t* h = r + 4;
  const int32_t w = static_cast<int32_t>(load_le32(h + 4));
  const int32_t both = static_cast<int32_t>(load_le32(h + 8));
  uint32_t used = load_le32(h + 32);
  if (load_le32(h) != 40 || load_le16(h + 12) != 1 || load_le16(h + 14) != 1 || load_le32(h + 16) != 0) return false;
  if (w < 1 || w > 256 || both < 2 || both > 513 || used > 2) return false;
  if (used == 0) used = 2;
  const uint32_t row = (static_cast<uint32_t>(w) + 31) / 32 * 4;
  const uint64_t need = kCursorHeaderBytes + uint64_t{used} * 4 + uint64_t{row} * static_cast<uint32_t>(both / 2) * 2;
  if (need > size) return false;
  *width = w;
  *height = both / 2;
  *colours = used;
  *stride = row;
  return true;
}

}  // namespace

// ---- the portable scaling --------------------------------------------------------------------

int32_t host_cursor_scale_pixels(const uint32_t* pixels, int32_t width, int32_t height, int32_t hot_x,
                                 int32_t hot_y, double scale, int32_t fx, int32_t fy, HostCursorPicture* out) {
  if (pixels == nullptr || width < 1 || height < 1 || !(scale > 0)) return 0;
  const double sx = fx / scale, sy = fy / scale;
  const int32_t nw = static_cast<int32_t>(width * sx + 0.5);
  const int32_t nh = static_cast<int32_t>(height * sy + 0.5);
  if (nw <= 0 || nh <= 0 || nw > kMostCursorSide || nh > kMostCursorSide) return 0;
  // The source block of target column (or row) i: [floor(i / s), ceil-ish((i + 1) / s)), at
  // least one, clipped to the picture.
  auto block = [](int32_t i, double s, int32_t limit, int32_t* first, int32_t* end) {
    *first = std::min(static_cast<int32_t>(std::floor(i / s)), limit - 1);
    *end = std::min(std::max(static_cast<int32_t>((i + 1) / s + 0.999999), *first + 1), limit);
  };
  out->width = nw;
  out->height = nh;
  out->pixels.assign(static_cast<size_t>(nw) * nh, 0);
  out->mask.clear();
  for (int32_t r = 0; r < nh; ++r) {
    int32_t r0, r1;
    block(r, sy, height, &r0, &r1);
    for (int32_t c = 0; c < nw; ++c) {
      int32_t c0, c1;
      block(c, sx, width, &c0, &c1);
      double sa = 0, sr = 0, sg = 0, sb = 0;
      for (int32_t y = r0; y < r1; ++y) {
        for (int32_t x = c0; x < c1; ++x) {
          const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
          const double a = (p >> 24) / 255.0;
          sa += a;
          sr += ((p >> 16) & 0xFF) * a;
          sg += ((p >> 8) & 0xFF) * a;
          sb += (p & 0xFF) * a;
        }
      }
      const double n = static_cast<double>(r1 - r0) * (c1 - c0);
      const uint32_t a = static_cast<uint32_t>(sa / n * 255 + 0.5);
      const uint32_t red = static_cast<uint32_t>(sr / n + 0.5);
      const uint32_t green = static_cast<uint32_t>(sg / n + 0.5);
      const uint32_t blue = static_cast<uint32_t>(sb / n + 0.5);
      out->pixels[static_cast<size_t>(r) * nw + c] = a << 24 | red << 16 | green << 8 | blue;
    }
  }
  out->hot_x = std::clamp(static_cast<int32_t>(hot_x * sx), 0, nw - 1);
  out->hot_y = std::clamp(static_cast<int32_t>(hot_y * sy), 0, nh - 1);
  return 1;
}

void host_cursor_enlarge_picture(const uint32_t* pixels, int32_t width, int32_t height, int32_t hot_x, int32_t hot_y,
                                 int32_t fx, int32_t fy, HostCursorPicture* out) {
  out->width = width * fx;
  out->height = height * fy;
  out->pixels.assign(static_cast<size_t>(out->width) * out->height, 0);
  out->mask.assign(out->pixels.size(), 0);
  for (int32_t y = 0; y < out->height; ++y) {
    for (int32_t x = 0; x < out->width; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y / fy) * width + x / fx];
      const size_t at = static_cast<size_t>(y) * out->width + x;
      if ((p >> 24) != 0) {
        out->pixels[at] = p | 0xFF000000u;
      } else {
        out->mask[at] = 1;
      }
    }
  }
  out->hot_x = hot_x * fx;
  out->hot_y = hot_y * fy;
}

int32_t host_cursor_enlarge_resource(const uint8_t* resource, uint32_t size, int32_t fx, int32_t fy,
                                     std::vector<uint8_t>* out, int32_t* width, int32_t* height) {
  int32_t w = 0, h = 0;
  uint32_t colours = 0, stride = 0;
  if (!plain_monochrome(resource, size, &w, &h, &colours, &stride)) return 0;
  const int32_t nw = w * fx, nh = h * fy;
  const uint32_t new_stride = (static_cast<uint32_t>(nw) + 31) / 32 * 4;
  const uint32_t mask_bytes = new_stride * static_cast<uint32_t>(nh);
  const uint32_t head = kCursorHeaderBytes + colours * 4;
  out->assign(head + 2 * static_cast<size_t>(mask_bytes), 0);
  uint8_t* o = out->data();
  std::memcpy(o, resource, head);
  store_le16(o, static_cast<uint16_t>(load_le16(resource) * fx));
  store_le16(o + 2, static_cast<uint16_t>(load_le16(resource + 2) * fy));
  store_le32(o + 8, static_cast<uint32_t>(nw));
  store_le32(o + 12, static_cast<uint32_t>(nh * 2));
  store_le32(o + 24, 2 * mask_bytes);
  // The XOR mask, then the AND mask: every bit repeated fx times, every row fy times.
  for (int32_t mask = 0; mask < 2; ++mask) {
    const uint8_t* from = resource + head + static_cast<size_t>(mask) * stride * h;
    uint8_t* to = o + head + static_cast<size_t>(mask) * mask_bytes;
    for (int32_t y = 0; y < nh; ++y) {
      const uint8_t* row = from + static_cast<size_t>(y / fy) * stride;
      uint8_t* dest = to + static_cast<size_t>(y) * new_stride;
      for (int32_t x = 0; x < nw; ++x) {
        const int32_t sx = x / fx;
        if ((row[sx >> 3] >> (7 - (sx & 7)) & 1) != 0) dest[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
      }
    }
  }
  *width = nw;
  *height = nh;
  return 1;
}

void* host_cursor_from_pixels(const uint32_t* pixels, int32_t width, int32_t height, int32_t hot_x, int32_t hot_y,
                              double scale, int32_t fx, int32_t fy) {
  HostCursorPicture picture;
  if (host_cursor_scale_pixels(pixels, width, height, hot_x, hot_y, scale, fx, fy, &picture) == 0) return nullptr;
  return host_cursor_ops().from_picture(picture);
}

void* host_icon_from_resource(const uint8_t* resource, uint32_t size, int32_t fx, int32_t fy) {
  std::vector<uint8_t> enlarged;
  int32_t w = 0, h = 0;
  if (host_cursor_enlarge_resource(resource, size, fx, fy, &enlarged, &w, &h) != 0) {
    return host_cursor_ops().from_resource(enlarged.data(), static_cast<uint32_t>(enlarged.size()), w, h);
  }
  return host_cursor_ops().from_resource(resource, size, 32 * fx, 32 * fy);
}

// ---- the cursor state ------------------------------------------------------------------------

void host_rebuild_cursor() {
  current_factors(&cs.fx, &cs.fy);
  drop_current();
  if (cs.picture.set) {
    HostCursorPicture picture;
    const PictureSource& p = cs.picture;
    host_cursor_enlarge_picture(p.pixels.data(), p.width, p.height, p.hot_x, p.hot_y, cs.fx, cs.fy, &picture);
    cs.current = host_cursor_ops().from_picture(picture);
  } else if (cs.scaled.set) {
    const PictureSource& p = cs.scaled;
    cs.current = host_cursor_from_pixels(p.pixels.data(), p.width, p.height, p.hot_x, p.hot_y, p.scale, cs.fx, cs.fy);
  } else if (cs.resource.set) {
    cs.current = host_icon_from_resource(cs.resource.bytes.data(), static_cast<uint32_t>(cs.resource.bytes.size()),
                                         cs.fx, cs.fy);
  }
  cs.created = cs.current != nullptr;
}

void host_set_cursor_resource(const uint8_t* resource, uint32_t size, uint16_t id) {
  drop_current();
  cs.picture = PictureSource{};
  cs.scaled = PictureSource{};
  cs.resource = ResourceSource{};
  cs.hidden = false;
  if (resource != nullptr && size > 4) {
    cs.resource.bytes.assign(resource, resource + size);
    cs.resource.set = true;
    host_rebuild_cursor();
  } else if (id != 0) {
    cs.current = host_cursor_ops().system(id);
  } else {
    cs.hidden = true;
  }
  after_set(true);
}

void host_set_cursor_image(const uint32_t* pixels, int32_t width, int32_t height, int32_t hot_x, int32_t hot_y) {
  drop_current();
  cs.picture = PictureSource{};
  cs.scaled = PictureSource{};
  cs.resource = ResourceSource{};
  cs.hidden = false;
  if (pixels == nullptr || width < 1 || width > kMostCursorSide || height < 1 || height > kMostCursorSide) {
    cs.hidden = true;
  } else {
    PictureSource& p = cs.picture;
    p.pixels.assign(pixels, pixels + static_cast<size_t>(width) * height);
    p.width = width;
    p.height = height;
    p.hot_x = std::clamp(hot_x, 0, width - 1);
    p.hot_y = std::clamp(hot_y, 0, height - 1);
    p.set = true;
    host_rebuild_cursor();
  }
  after_set(false);
}

void host_set_cursor_scaled(const uint32_t* pixels, int32_t width, int32_t height, int32_t hot_x, int32_t hot_y,
                            double scale) {
  if (pixels == nullptr || width < 1 || width > kMostScaledSide || height < 1 || height > kMostScaledSide ||
      !(scale > 0)) {
    return;
  }
  const size_t count = static_cast<size_t>(width) * height;
  const PictureSource& now = cs.scaled;
  if (now.set && now.width == width && now.height == height && now.hot_x == hot_x && now.hot_y == hot_y &&
      now.scale == scale && std::equal(pixels, pixels + count, now.pixels.begin())) {
    return;
  }
  drop_current();
  cs.picture = PictureSource{};
  cs.hidden = false;
  // The resource source stays behind it: the pack's cursor comes first while it lasts.
  PictureSource& p = cs.scaled;
  p.pixels.assign(pixels, pixels + count);
  p.width = width;
  p.height = height;
  p.hot_x = hot_x;
  p.hot_y = hot_y;
  p.scale = scale;
  p.set = true;
  host_rebuild_cursor();
  after_set(true);
}

void host_cursor_rescale() {
  int32_t fx = 1, fy = 1;
  current_factors(&fx, &fy);
  if ((fx == cs.fx && fy == cs.fy) || !has_source()) return;
  host_rebuild_cursor();
  if (host_cursor_ops().pointer_over() == 0) return;
  int32_t x = 0, y = 0;
  if (host_cursor_ops().pointer_position(&x, &y) == 0) return;
  host_cursor_for_point(x, y, 1);
}

void* host_game_cursor() {
  const uint8_t* resource = nullptr;
  uint32_t size = 0;
  if (present_routines.special_cursor(&resource, &size) == 0) return nullptr;
  int32_t fx = 1, fy = 1;
  present_routines.view_factors(&fx, &fy);
  fx = std::max(fx, 1);
  fy = std::max(fy, 1);
  PackCursorImage image{};
  const bool from_image = present_routines.special_cursor_image(&image) != 0 && image.pixels != nullptr;
  GameCursorCache key{};
  if (from_image) {
    key = GameCursorCache{nullptr, image.pixels, 0, image.width, image.height, image.hot_x, image.hot_y, image.scale,
                          fx, fy};
  } else {
    key = GameCursorCache{nullptr, resource, size, 0, 0, 0, 0, 0, fx, fy};
  }
  const GameCursorCache& c = cs.game;
  if (c.cursor != nullptr && c.source == key.source && c.size == key.size && c.width == key.width &&
      c.height == key.height && c.hot_x == key.hot_x && c.hot_y == key.hot_y && c.scale == key.scale &&
      c.fx == key.fx && c.fy == key.fy) {
    return c.cursor;
  }
  drop_game_cache();
  key.cursor = from_image ? host_cursor_from_pixels(image.pixels, image.width, image.height, image.hot_x, image.hot_y,
                                                    image.scale, fx, fy)
                          : host_icon_from_resource(resource, size, fx, fy);
  if (key.cursor != nullptr) cs.game = key;
  return key.cursor;
}

void host_cursor_for_point(int32_t x, int32_t y, int32_t force) {
  const Choice c = choose(x, y);
  if (force == 0 && c.game == cs.game_shown) return;
  host_cursor_ops().show(c.cursor);
  cs.game_shown = c.game;
}

void host_cursor_refresh() {
  if (host_cursor_ops().pointer_over() == 0) return;
  int32_t x = 0, y = 0;
  if (host_cursor_ops().pointer_position(&x, &y) == 0) return;
  host_cursor_for_point(x, y, 0);
}

void host_cursor_after_pump() {
  const uint32_t generation = present_routines.layout_generation();
  if (generation == cs.layout_generation) return;
  cs.layout_generation = generation;
  host_cursor_refresh();
}

void host_cursor_on_set_cursor() {
  int32_t x = 0, y = 0;
  if (host_cursor_ops().pointer_position(&x, &y) == 0) {
    show_current();
    return;
  }
  host_cursor_for_point(x, y, 1);
}

void* host_current_cursor() { return cs.hidden ? nullptr : cs.current; }

void host_cursor_reset() {
  drop_current();
  drop_game_cache();
  cs = CursorState{};
  cs.current = host_cursor_ops().system(kHostArrowCursor);
}

HostCursorOps& host_cursor_ops() {
  static HostCursorOps ops = host_cursor_ops_default();
  return ops;
}
