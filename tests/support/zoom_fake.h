// The zoom layer as the compositor's tests want it: a view and a world snapshot held in memory
// (the map layers' bytes, the terrain of each map colour, up to 128 cities with names), answered
// through zoom_routines while installed; the destructor puts the least bodies back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/host_rect.h"
#include "zoom/zoom_routines.h"

class ZoomFake {
 public:
  static constexpr int32_t kColumns = 80;
  static constexpr int32_t kRows = 50;

  ZoomView view{};
  WorldSnapshot snapshot{};
  std::vector<uint8_t> map_bytes = std::vector<uint8_t>(320 * 200, 0);  // the 320 x 200 layers, row-major
  std::vector<int16_t> terrain_by_colour = std::vector<int16_t>(256, 10);  // every colour ocean
  std::vector<std::vector<uint8_t>> cities;  // city records of 28 bytes
  std::vector<std::string> names;            // by name index
  int32_t shown = 0;
  int32_t redraws = 0;
  // The picture over a window (zoom_snes_square: 8-bit pixels, 256 colours; none while empty)
  // and the pending change rectangle (zoom_take_damage hands it out once).
  uint16_t picture_window = 0;
  ZoomSnesSquare picture{};
  std::vector<uint8_t> picture_pixels;
  std::vector<uint32_t> picture_colours;
  Rect damage{};
  int32_t damage_pending = 0;
  const char* reason = nullptr;
  int32_t verify_hold = 0;  // the last zoom_verify_hold's frames
  ZoomClipRecord clip{};    // what zoom_map_window answers (its count 0: no rectangles)
  std::vector<Rect> world_marks;  // the world rectangles marked dirty, in order

  // The city labels, answered once install_labels() ran: per city its owner (-1 not shown) and
  // layout, the monochrome mode, the label colours, and a text painter that draws each character as
  // a 4 x 6 glyph of font 1 (shadow first at +1, +1) centred in the 300 x 20 box; its calls counted.
  std::vector<int32_t> label_owner;
  std::vector<ZoomCityLabel> label_layout;
  int32_t monochrome = 0;
  int32_t colours_valid = 1;
  ZoomLabelColours colours{};
  int32_t label_texts = 0;

  ZoomFake() {
    snapshot = *zoom_unset_snapshot();
    snapshot.generation = 1;
    snapshot.data = this;
    snapshot.terrain_by_colour = terrain_by_colour.data();
    snapshot.map_byte = [](const WorldSnapshot* s, int32_t x, int32_t y) -> uint8_t {
      return x >= 0 && x < 320 && y >= 0 && y < 200 ? self(s)->map_bytes[static_cast<size_t>(y * 320 + x)] : 0;
    };
    snapshot.city_record = [](const WorldSnapshot* s, int32_t i) -> const uint8_t* {
      const auto& c = self(s)->cities;
      return i >= 0 && i < static_cast<int32_t>(c.size()) ? c[static_cast<size_t>(i)].data()
                                                         : zoom_unset_snapshot_city(s, i);
    };
    snapshot.city_name = [](const WorldSnapshot* s, int32_t n) -> const char* {
      const auto& names = self(s)->names;
      return n >= 0 && n < static_cast<int32_t>(names.size()) ? names[static_cast<size_t>(n)].c_str() : "";
    };
  }
  ~ZoomFake() {
    if (current() == this) {
      current() = nullptr;
      zoom_routines = ZoomRoutines{};
    }
  }
  ZoomFake(const ZoomFake&) = delete;
  ZoomFake& operator=(const ZoomFake&) = delete;

  // The map window over the screen's (0, 0, w, h), showing the world from (origin_x, origin_y).
  void map_window(int32_t w, int32_t h, int32_t origin_x = 0, int32_t origin_y = 0) {
    view.exists = 1;
    view.origin_x = origin_x;
    view.origin_y = origin_y;
    view.width = w;
    view.height = h;
    view.picture_w = w;
    view.picture_h = h;
    view.visible_count = 1;
    view.visible[0][0] = view.visible[0][1] = 0;
    view.visible[0][2] = w;
    view.visible[0][3] = h;
  }

  // The map window of the given window handle with client rectangle r on the screen, the one
  // rectangle the map window answers, showing the world from (origin_x, origin_y).
  void map_window_at(Rect r, int32_t origin_x, int32_t origin_y, uint16_t window) {
    map_window(r.x1 - r.x0, r.y1 - r.y0, origin_x, origin_y);
    view.picture_x = r.x0;
    view.picture_y = r.y0;
    view.visible[0][0] = r.x0;
    view.visible[0][1] = r.y0;
    view.visible[0][2] = r.x1;
    view.visible[0][3] = r.y1;
    view.window = window;
    clip = ZoomClipRecord{};
    clip.count = 1;
    clip.rects[0] = r;
    clip.window = window;
    clip.state[0] = 1;
    clip.window_x = r.x0;
    clip.window_y = r.y0;
    clip.window_w = r.x1 - r.x0;
    clip.window_h = r.y1 - r.y0;
  }

  // The world a map scene draws, answered once install_world() ran: the zoom level, each nation's
  // 128 unit records, the visibility bytes (index 50 x + y), the unit shown on a square (-1 none)
  // with its nation, the terrain through terrain_by_colour and the improvement layers of map_bytes.
  int32_t level = 0;
  std::vector<uint8_t> units = std::vector<uint8_t>(8 * 128 * 12, 0);
  std::vector<uint8_t> seen = std::vector<uint8_t>(4000, 0);
  std::vector<int32_t> square_unit = std::vector<int32_t>(4000, -1);
  std::vector<int32_t> square_nation = std::vector<int32_t>(4000, 0);

  // Unit `slot` of a nation on square (x, y) of a type, shown there.
  uint8_t* add_unit(int32_t nation, int32_t slot, int32_t x, int32_t y, int32_t type = 0) {
    uint8_t* u = units.data() + 12 * (128 * nation + slot);
    u[1] = static_cast<uint8_t>(x), u[2] = static_cast<uint8_t>(y), u[3] = static_cast<uint8_t>(type);
    u[10] = 255;
    square_unit[static_cast<size_t>(50 * x + y)] = slot;
    square_nation[static_cast<size_t>(50 * x + y)] = nation;
    return u;
  }

  void install_world() {
    install();
    snapshot.unit_record = [](const WorldSnapshot* s, int32_t n, int32_t u) -> const uint8_t* {
      if (n < 0 || n > 7 || u < 0 || u > 127) return zoom_unset_snapshot_unit(s, 0, 0);
      return self(s)->units.data() + 12 * (128 * n + u);
    };
    snapshot.seen_byte = [](const WorldSnapshot* s, int32_t i) -> uint8_t {
      return i >= 0 && i < 4000 ? self(s)->seen[static_cast<size_t>(i)] : 0;
    };
    zoom_routines.level = [] { return current()->level; };
    zoom_routines.zoom_world_terrain = [](const WorldSnapshot* s, int32_t x, int32_t y) -> int32_t {
      return self(s)->terrain_by_colour[s->map_byte(s, x, y)];
    };
    zoom_routines.zoom_world_square_layers = [](const WorldSnapshot* s, int32_t x, int32_t y) -> int32_t {
      return s->map_byte(s, x + 80, y + 150) * 16 + s->map_byte(s, x + 80, y + 100);
    };
    zoom_routines.zoom_world_city_at = [](const WorldSnapshot* s, int32_t x, int32_t y) -> int32_t {
      const auto& c = self(s)->cities;
      for (size_t i = 0; i < c.size(); ++i)
        if (c[i][4] == x && c[i][5] == y) return static_cast<int32_t>(i);
      return -1;
    };
    zoom_routines.zoom_world_unit_at = [](const WorldSnapshot* s, int32_t x, int32_t y, int32_t* nation) -> int32_t {
      if (x < 0 || x > 79 || y < 0 || y > 49) return -1;
      const size_t i = static_cast<size_t>(50 * x + y);
      if (nation != nullptr) *nation = self(s)->square_nation[i];
      return self(s)->square_unit[i];
    };
  }

  // A city at square (x, y) with a name; its index.
  int32_t add_city(int32_t x, int32_t y, std::string name) {
    std::vector<uint8_t> record(28, 0);
    record[4] = static_cast<uint8_t>(x);
    record[5] = static_cast<uint8_t>(y);
    record[22] = static_cast<uint8_t>(names.size());
    names.push_back(std::move(name));
    cities.push_back(std::move(record));
    return static_cast<int32_t>(cities.size()) - 1;
  }

  // City i's label: owner and the name's width (its layout otherwise as the game lays it out).
  void set_label(int32_t city, int32_t owner, int32_t name_width, int32_t box_shown = 0) {
    if (label_owner.size() <= static_cast<size_t>(city)) {
      label_owner.resize(static_cast<size_t>(city) + 1, -1);
      label_layout.resize(static_cast<size_t>(city) + 1);
    }
    label_owner[static_cast<size_t>(city)] = owner;
    ZoomCityLabel& l = label_layout[static_cast<size_t>(city)];
    l = ZoomCityLabel{box_shown, 4, 9, 28, 17, name_width, 39, 7};
  }

  void install_labels() {
    for (int32_t i = 0; i < 256; ++i) colours.map[i] = static_cast<uint8_t>(i);
    colours.text_index = 14;
    colours.map[14] = 60;  // the translated text colour
    colours.map[0] = 59;   // the shadow colour
    colours.transparent = 255;
    for (int32_t n = 0; n < 8; ++n) colours.nation[n] = static_cast<uint8_t>(100 + n);
    zoom_routines.zoom_city_label = [](const WorldSnapshot*, int32_t city, ZoomCityLabel* out) {
      ZoomFake* f = current();
      if (city < 0 || city >= static_cast<int32_t>(f->label_owner.size())) return -1;
      *out = f->label_layout[static_cast<size_t>(city)];
      return f->label_owner[static_cast<size_t>(city)];
    };
    zoom_routines.zoom_monochrome = [] { return current()->monochrome; };
    zoom_routines.zoom_label_colours = [](const WorldSnapshot*, ZoomLabelColours* out) {
      if (current()->colours_valid == 0) return 0;
      *out = current()->colours;
      return 1;
    };
    zoom_routines.zoom_world_terrain_key = [](const WorldSnapshot*, int32_t x, int32_t y) {
      return static_cast<uint32_t>(0x100 + x * 50 + y);
    };
    zoom_routines.zoom_label_text = [](const char* text, int32_t x, int32_t y, const ZoomPort* port, uint32_t* tags) {
      ZoomFake* f = current();
      ++f->label_texts;
      const int32_t n = static_cast<int32_t>(std::char_traits<char>::length(text));
      const int32_t left = x + (300 - 4 * n) / 2, top = y + (20 - 6) / 2;
      for (int32_t pass = 0; pass < 2; ++pass) {
        const int32_t d = pass == 0 ? 1 : 0;
        const uint8_t ink = pass == 0 ? f->colours.map[0] : f->colours.map[f->colours.text_index];
        for (int32_t c = 0; c < n; ++c)
          for (int32_t gy = 0; gy < 6; ++gy)
            for (int32_t gx = 0; gx < 3; ++gx) {
              const int32_t px = left + 4 * c + gx + d, py = top + gy + d;
              if (px < 0 || py < 0 || px >= port->width || py >= port->height) continue;
              port->pixels[py * port->pitch + px] = ink;
              tags[py * port->width + px] = 0x60000000u | 1u << 19 | uint32_t(static_cast<uint8_t>(text[c])) << 11 |
                                            uint32_t(gx) << 6 | uint32_t(gy);
            }
      }
    };
  }

  // A picture over the window at (x, y) of w x h pixels, every one colour index `index`, the
  // colours 0x00AA00 + i.
  void set_picture(uint16_t window, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t index) {
    picture_window = window;
    picture = ZoomSnesSquare{x, y, w, h, nullptr, nullptr};
    picture_pixels.assign(static_cast<size_t>(w * h), index);
    picture_colours.resize(256);
    for (uint32_t i = 0; i < 256; ++i) picture_colours[i] = 0x00AA00u + i;
  }

  void install() {
    current() = this;
    zoom_routines.layer_shown = [] { return current()->shown; };
    zoom_routines.zoom_view = [] { return static_cast<const ZoomView*>(&current()->view); };
    zoom_routines.world_snapshot = [] { return static_cast<const WorldSnapshot*>(&current()->snapshot); };
    zoom_routines.world_copy = zoom_routines.world_snapshot;  // the compositor's world: the same fake
    zoom_routines.zoom_point_in_view = [](int32_t x, int32_t y) {
      const ZoomView& v = current()->view;
      return v.exists != 0 && x >= v.origin_x && x < v.origin_x + v.width && y >= v.origin_y &&
                     y < v.origin_y + v.height
                 ? 1
                 : 0;
    };
    zoom_routines.zoom_point_in_layer = [](int32_t x, int32_t y) {
      const ZoomView& v = current()->view;
      for (int32_t i = 0; i < v.visible_count && i < 16; ++i)
        if (x >= v.visible[i][0] && y >= v.visible[i][1] && x < v.visible[i][2] && y < v.visible[i][3]) return 1;
      return 0;
    };
    zoom_routines.zoom_request_redraw = [](int32_t) { ++current()->redraws; };
    zoom_routines.zoom_mark_world_rect = [](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
      current()->world_marks.push_back(Rect{x0, y0, x1, y1});
    };
    zoom_routines.zoom_set_reason = [](const char* r) { current()->reason = r; };
    zoom_routines.zoom_verify_hold = [](int32_t frames) { current()->verify_hold = frames; };
    zoom_routines.zoom_map_window = [] { return static_cast<const ZoomClipRecord*>(&current()->clip); };
    zoom_routines.zoom_snes_square = [](uint16_t window, ZoomSnesSquare* out) {
      ZoomFake* f = current();
      if (f->picture_pixels.empty() || window != f->picture_window) return 0;
      *out = f->picture;
      out->pixels = f->picture_pixels.data();
      out->colours = f->picture_colours.data();
      return 1;
    };
    zoom_routines.zoom_take_damage = [](Rect* out) {
      ZoomFake* f = current();
      if (!f->damage_pending) return 0;
      *out = f->damage;
      f->damage_pending = 0;
      return 1;
    };
  }

 private:
  static ZoomFake*& current() {
    static ZoomFake* fake = nullptr;
    return fake;
  }
  static ZoomFake* self(const WorldSnapshot* s) { return static_cast<ZoomFake*>(const_cast<void*>(s->data)); }
};
