// A fake game for the zoom layer's tests: words and bytes at far addresses (with addresses that
// fail), a desktop of windows with their info, visible regions and uncovered lists, a tracking
// outline, bitmaps with tag planes; and a recorder of the layer's steps that logs each
// call by name. Both fill their tables while they exist and put the defaults back at the end.
#pragma once
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/game_globals.h"
#include "present/probe.h"
#include "zoom/layer/zoom_game.h"
#include "zoom/layer/zoom_steps.h"
#include "zoom/zoom_state.h"

class ZoomLayerGame {
 public:
  struct Window {
    W16WindowInfo info{};
    std::vector<Rect> visible;    // the visible region
    std::vector<Rect> uncovered;  // the client rectangles against the held windows
    int32_t region_fails = 0;
  };
  struct Bitmap {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::vector<W16ChromeTag> tags[2];
  };

  std::map<FarPtr, uint8_t> bytes;
  std::set<FarPtr> failing;
  std::map<uint16_t, Window> windows;
  std::vector<uint16_t> top_level;  // the desktop's children, topmost first
  uint16_t desktop = 0x0010;
  Rect16 outline{};
  int32_t outline_thickness = 0;
  std::map<uint16_t, Bitmap> bitmaps;
  int32_t tagging = 0;
  std::vector<uint16_t> held;
  uint16_t capture = 0;  // the window holding the mouse capture
  // Global blocks by handle: their linear address (read through bytes) and size.
  std::map<uint16_t, std::pair<uint32_t, uint32_t>> globals;
  // The game's screen (rows of screen_w), none while null.
  const uint8_t* screen = nullptr;
  int32_t screen_w = 0, screen_h = 0;
  // Call events' arguments: words by slot and far pointers by slot.
  std::vector<uint16_t> args;
  // Words of the events whose argument address (CallEvent::args) is listed, in place of args.
  std::map<uint32_t, std::vector<uint16_t>> args_at;
  std::map<uint32_t, FarPtr> far_args;

  ZoomLayerGame() {
    current() = this;
    zoom_game() = ZoomGame{read16, read8, arg16, farptr, window_info, window_region, client_rects, tracking,
                         desktop_window, first_child, next_sibling, bitmap_info, bitmap_pixels8, tagging_on, held_windows,
                         capture_window,  global_info, screen_of};
  }
  ~ZoomLayerGame() {
    zoom_game() = zoom_game_defaults();
    current() = nullptr;
  }
  ZoomLayerGame(const ZoomLayerGame&) = delete;
  ZoomLayerGame& operator=(const ZoomLayerGame&) = delete;

  void set16(FarPtr a, int32_t v) {
    bytes[a] = static_cast<uint8_t>(v);
    bytes[a + 1] = static_cast<uint8_t>(v >> 8);
  }
  void set8(FarPtr a, int32_t v) { bytes[a] = static_cast<uint8_t>(v); }

  // The game's map view globals and its map window port's handle and client rectangle.
  void set_view(int32_t left, int32_t scroll_x, int32_t top, int32_t scroll_y, int32_t cols, int32_t rows) {
    set16(gg::g_mapViewLeft.base(), left);
    set16(gg::g_mapScrollX.base(), scroll_x);
    set16(gg::g_mapViewTop.base(), top);
    set16(gg::g_mapScrollY.base(), scroll_y);
    set16(gg::g_mapViewCols.base(), cols);
    set16(gg::g_mapViewRows.base(), rows);
  }
  void set_port(uint16_t window, Rect client) {
    const FarPtr p = gg::g_mapWindowPort.base();
    set16(p, window);
    set16(p + 10, client.x0);
    set16(p + 12, client.y0);
    set16(p + 14, client.x1);
    set16(p + 16, client.y1);
  }
  // A shown, enabled window of the class with its client rectangle (screen) and one visible rectangle.
  Window& add_window(uint16_t handle, const char* cls, Rect client, uint16_t parent = 0) {
    Window& w = windows[handle];
    w.info.hwnd = handle;
    std::strncpy(w.info.class_name, cls, sizeof w.info.class_name - 1);
    w.info.parent = parent != 0 ? parent : desktop;
    w.info.client_rect = W16Rect{int16_t(client.x0), int16_t(client.y0), int16_t(client.x1), int16_t(client.y1)};
    w.info.window_rect = w.info.client_rect;
    w.info.visible = w.info.shown = w.info.enabled = 1;
    w.visible = {client};
    w.uncovered = {client};
    return w;
  }
  // The map window: class "QOR" at client, the port, a view of cols x rows squares at (left, top).
  void map_window(uint16_t handle, Rect client) {
    add_window(handle, "QOR", client);
    set_port(handle, client);
    if (std::find(top_level.begin(), top_level.end(), handle) == top_level.end()) top_level.push_back(handle);
  }
  // The game's small map: its window at client (screen), its window data set up in a block at
  // address, the view frame it draws (client pixels) and its scale.
  void small_map(uint16_t handle, Rect client, uint16_t data, uint32_t address, Rect frame, int32_t scale) {
    add_window(handle, "small", client);
    set16(gg::g_worldMapWindowPort.base(), handle);
    set16(gg::g_hWorldMapWindowData.base(), data);
    globals[data] = {address, 64};
    set8(address + 44, 1);
    const FarPtr f = gg::g_smMapViewFrame.base();
    for (int32_t i = 0; const int32_t v : {frame.x0, frame.y0, frame.x1, frame.y1}) set16(f + 2 * i++, v);
    set16(gg::g_smMapScale.base(), scale);
  }
  void set_offscreen_bitmap(uint16_t bitmap) { set16(gg::g_mapOffscreenPort.base() + 26, bitmap); }
  Bitmap& add_bitmap(uint16_t handle, int32_t w, int32_t h) {
    Bitmap& b = bitmaps[handle];
    b.width = w;
    b.height = h;
    b.pixels.assign(size_t(w) * size_t(h), 0);
    return b;
  }

  CallEvent call(uint16_t hook, uint8_t phase, uint32_t return_address = 0) const {
    CallEvent e{};
    e.hook = hook;
    e.phase = phase;
    e.return_address = return_address;
    return e;
  }

  static ZoomLayerGame*& current() {
    static ZoomLayerGame* g = nullptr;
    return g;
  }

 private:
  static uint8_t read8(FarPtr a, int32_t* ok) {
    ZoomLayerGame& g = *current();
    if (g.failing.count(a) != 0) {
      *ok = 0;
      return 0;
    }
    auto it = g.bytes.find(a);
    return it == g.bytes.end() ? 0 : it->second;
  }
  static uint16_t read16(FarPtr a, int32_t* ok) {
    const uint8_t lo = read8(a, ok), hi = read8(a + 1, ok);
    return static_cast<uint16_t>(lo | hi << 8);
  }
  static uint16_t arg16(const CallEvent& event, uint32_t slot) {
    if (auto it = current()->args_at.find(event.args); it != current()->args_at.end())
      return slot < it->second.size() ? it->second[slot] : 0;
    const auto& a = current()->args;
    return slot < a.size() ? a[slot] : 0;
  }
  static FarPtr farptr(const CallEvent&, uint32_t slot) {
    const auto& f = current()->far_args;
    auto it = f.find(slot);
    return it == f.end() ? 0 : it->second;
  }
  static int32_t window_info(uint16_t h, W16WindowInfo* out) {
    auto& w = current()->windows;
    auto it = w.find(h);
    if (it == w.end()) return 0;
    *out = it->second.info;
    return 1;
  }
  static int32_t fill(const std::vector<Rect>& list, W16Region* out) {
    out->count = static_cast<int32_t>(list.size());
    for (size_t i = 0; i < list.size() && i < size_t(kW16RegionCapacity); ++i)
      out->rects[i] = W16Rect{int16_t(list[i].x0), int16_t(list[i].y0), int16_t(list[i].x1), int16_t(list[i].y1)};
    return out->count;
  }
  static int32_t window_region(uint16_t h, int32_t*, int32_t*, W16Region* out) {
    auto& w = current()->windows;
    auto it = w.find(h);
    if (it == w.end() || it->second.region_fails != 0) return -1;
    return fill(it->second.visible, out);
  }
  static int32_t client_rects(uint16_t h, const uint16_t*, int32_t, int32_t*, int32_t*, W16Region* out) {
    auto& w = current()->windows;
    auto it = w.find(h);
    if (it == w.end()) return -1;
    return fill(it->second.uncovered, out);
  }
  static int32_t tracking(Rect16* out, int32_t* thickness) {
    ZoomLayerGame& g = *current();
    *out = g.outline;
    *thickness = g.outline_thickness;
    return g.outline_thickness > 0 ? 1 : 0;
  }
  static uint16_t desktop_window() { return current()->desktop; }
  static uint16_t first_child(uint16_t h) {
    ZoomLayerGame& g = *current();
    return h == g.desktop && !g.top_level.empty() ? g.top_level.front() : 0;
  }
  static uint16_t next_sibling(uint16_t h) {
    const auto& t = current()->top_level;
    for (size_t i = 0; i + 1 < t.size(); ++i)
      if (t[i] == h) return t[i + 1];
    return 0;
  }
  static int32_t bitmap_info(uint16_t h, CoreBitmapInfo* out) {
    auto& b = current()->bitmaps;
    auto it = b.find(h);
    if (it == b.end()) return 0;
    *out = CoreBitmapInfo{uint16_t(it->second.width), uint16_t(it->second.height), 8, it->second.pixels.data(), 0};
    return 1;
  }
  static int32_t bitmap_pixels8(uint16_t h, const W16ChromeTag** p0, const W16ChromeTag** p1) {
    auto& b = current()->bitmaps;
    auto it = b.find(h);
    if (it == b.end()) return 0;
    *p0 = it->second.tags[0].empty() ? nullptr : it->second.tags[0].data();
    *p1 = it->second.tags[1].empty() ? nullptr : it->second.tags[1].data();
    return 1;
  }
  static uint16_t capture_window() { return current()->capture; }
  static int32_t global_info(uint16_t h, uint32_t* address, uint32_t* size) {
    const auto& g = current()->globals;
    auto it = g.find(h);
    if (it == g.end()) return 0;
    *address = it->second.first, *size = it->second.second;
    return 1;
  }
  static const uint8_t* screen_of(int32_t* width, int32_t* height) {
    const ZoomLayerGame& g = *current();
    *width = g.screen_w, *height = g.screen_h;
    return g.screen;
  }
  static int32_t tagging_on() { return current()->tagging; }
  static int32_t held_windows(uint16_t* out, int32_t n) {
    const auto& h = current()->held;
    int32_t i = 0;
    for (; i < n && size_t(i) < h.size(); ++i) out[i] = h[size_t(i)];
    return i;
  }
};

// Records the layer's steps by name, in call order, with the world rectangles asked for.
class ZoomStepsRecorder {
 public:
  std::vector<std::string> calls;
  std::vector<Rect> invalidated;  // world rectangles
  std::vector<int32_t> redraws;
  int32_t source_ready = 1;
  int32_t frame_view_set = 0;
  ViewMapping frame_view{};

  ZoomStepsRecorder() {
    current() = this;
    ZoomSteps& s = zoom_steps();
    s.mirror_on_call = [](const CallEvent&) { note("mirror_on_call"); };
    s.mirror_check_frame = [](const uint8_t*, int32_t, int32_t, const Rect*) { note("mirror_check_frame"); };
    s.pmap_on_call = [](const CallEvent&) { note("pmap_on_call"); };
    s.pmap_on_window_event = [](const WindowEvent&) { note("pmap_on_window_event"); };
    s.pmap_install = [](int32_t) { note("pmap_install"); return 0; };
    s.ring_refresh = [] { note("ring_refresh"); };
    s.ring_free = [] { note("ring_free"); };
    s.blink_redraw = [] { note("blink_redraw"); return 0; };
    s.blink_start = [](int32_t, int32_t) { note("blink_start"); };
    s.blink_note_redraw = [](const CallEvent&) { note("blink_note_redraw"); };
    s.dos_view_free = [] { note("dos_view_free"); };
    s.dos_overlay_sync = [] { note("dos_overlay_sync"); };
    s.dos_refresh = [] { note("dos_refresh"); };
    s.box_on_frame = [](const Rect*) { note("box_on_frame"); };
    s.box_on_draw = [](const WindowEvent&) { note("box_on_draw"); };
    s.box_release = [] { note("box_release"); };
    s.compose_minimap = [] { note("compose_minimap"); };
    s.refresh = [] { note("refresh"); };
    s.source_ready = [] { return current()->source_ready; };
    s.layer_release = [] { note("layer_release"); };
    s.frame_view = [](ViewMapping* out) {
      *out = current()->frame_view;
      return current()->frame_view_set;
    };
    s.request_redraw = [](int32_t kind) { current()->redraws.push_back(kind); };
    s.invalidate_world = [](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
      current()->invalidated.push_back(Rect{x0, y0, x1, y1});
    };
    s.point_to_world = [](int32_t, int32_t, int64_t*, int64_t*) { return 0; };
    s.press_reset = [] { note("press_reset"); };
  }
  ~ZoomStepsRecorder() {
    zoom_steps() = zoom_steps_defaults();
    current() = nullptr;
  }
  ZoomStepsRecorder(const ZoomStepsRecorder&) = delete;
  ZoomStepsRecorder& operator=(const ZoomStepsRecorder&) = delete;

  static ZoomStepsRecorder*& current() {
    static ZoomStepsRecorder* r = nullptr;
    return r;
  }

 private:
  static void note(const char* name) { current()->calls.emplace_back(name); }
};

// The frame the zoom layer lays itself out for, in place of the controller's: a view of the 640 x 480
// screen at factor 1, or the mapping given. Puts the layer's own frame view back at the end.
class ZoomLayerFrame {
 public:
  ViewMapping view{};
  int32_t present = 1;

  ZoomLayerFrame() {
    view.client_w = view.src_w = view.out_w = 640;
    view.client_h = view.src_h = view.out_h = 480;
    view.aspect_num = view.aspect_den = 1;
    view.factor_x = view.factor_y = 1;
    current() = this;
    zoom_steps().frame_view = [](ViewMapping* out) {
      if (current()->present == 0) return 0;
      *out = current()->view;
      return 1;
    };
  }
  ~ZoomLayerFrame() {
    zoom_steps().frame_view = zoom_steps_defaults().frame_view;
    current() = nullptr;
  }
  ZoomLayerFrame(const ZoomLayerFrame&) = delete;
  ZoomLayerFrame& operator=(const ZoomLayerFrame&) = delete;

  static ZoomLayerFrame*& current() {
    static ZoomLayerFrame* f = nullptr;
    return f;
  }
};
