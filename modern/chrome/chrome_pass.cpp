#include "modern/chrome/chrome_pass.h"

#include <algorithm>
#include <cstring>

#include "modern/chrome/chrome_dialog_paint.h"
#include "modern/chrome/chrome_hash.h"
#include "modern/chrome/chrome_paint.h"
#include "modern/chrome/chrome_status.h"
#include "modern/chrome/chrome_style.h"
#include "modern/compose/compose_query.h"
#include "modern/compose/compose_state.h"
#include "modern/layers/layers.h"
#include "present/pres_controller.h"
#include "present/pres_surface.h"

ChromePassState chrome_pass_state = {};
const ChromePassRoutines kChromePassPainters = {
    chrome_draw_menu_bar,      chrome_draw_caption, chrome_draw_radio,         chrome_status_draw,
    chrome_draw_dialog,        chrome_draw_frame_corners, chrome_image_frame,  chrome_dialog_scan,
    chrome_picture_frame_find, chrome_layer_mostly_caption, chrome_layer_image_pos};
ChromePassRoutines chrome_pass_routines = kChromePassPainters;

namespace {

constexpr uint64_t kPassCaptionSalt = 0x51;
constexpr uint64_t kPassRadioSalt = 0x30;
constexpr uint64_t kPassFrameSalt = 0x49;

struct PassRun {
  ChromeCanvas canvas;
  const Rect* rect;  // the pass rectangle
  double s;
  uint64_t base;
  const LayerLayout* layout;  // with window layers only
};

Rect pass_meet(const Rect& a, const Rect& b) {
  return Rect{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

bool pass_class_is(const ChromeLayer& l, const char* name) { return std::strcmp(l.class_name, name) == 0; }

// The sizes the pass needs agree: the frame, the mapping's source and the tag map are one game screen
// (through the window layers' record when they are on).
bool pass_sizes_agree(const Surface* frame, const ViewMapping* m, int32_t layered, const LayerLayout** layout) {
  int32_t tw = 0, th = 0;
  compose_tag_map_size(&tw, &th);
  if (layered == 0) return tw == frame->width && th == frame->height && m->src_w == tw && m->src_h == th;
  const LayerLayout* l = compose_layers_object();
  ChromeLayersMetrics metrics{};
  if (l == nullptr || chrome_layers_metrics(&metrics) == 0) return false;
  *layout = l;
  return frame->width == l->width && frame->height == l->height && m->src_w == l->width && m->src_h == l->height &&
         tw == metrics.screen_width && th == metrics.screen_height;
}

// The rule every keyed element follows; true with the clip to draw with.
bool pass_element(uint64_t key, uint64_t* slot, const Rect& element, const Rect& pass, Rect* clip) {
  ChromePassState& p = chrome_pass_state;
  if (p.mark_mode != 0) {
    if (key != *slot && host_rect_empty(&element) == 0) host_rect_union(&p.marked, element);
    return false;
  }
  if (chrome_scan_state.pass_kind == 0) {
    const bool changed = key != *slot;
    *slot = key;
    if (changed && chrome_scan_state.force == 0) {
      *clip = element;
      return host_rect_empty(clip) == 0;
    }
  }
  *clip = pass_meet(element, pass);
  return host_rect_empty(clip) == 0;
}

void pass_prepare(ChromeCanvas* c, const Rect& clip, int32_t layer, int32_t second) {
  c->clip = clip;
  c->layer = layer;
  c->second_layer = second;
  c->cover_result = -1;
}

bool pass_covered_caption(int32_t n) {
  ChromePassState& p = chrome_pass_state;
  if (p.cover_generation != chrome_scan_state.generation) {
    p.cover_generation = chrome_scan_state.generation;
    std::memset(p.cover, -1, sizeof p.cover);
  }
  if (p.cover[n] < 0) p.cover[n] = chrome_pass_routines.mostly_caption(n) != 0 ? 1 : 0;
  return p.cover[n] == 1;
}

void pass_menu_bar(PassRun& run) {
  const ChromeMenuBar& bar = chrome_scan_state.menu_bar;
  ChromeCanvas& c = run.canvas;
  if (bar.count < 1) return;
  int32_t ox = 0, oy = 0;
  if (run.layout != nullptr) {
    const LayerPart& part = run.layout->parts[3];
    if (part.present == 0) return;
    ox = part.dx;
    oy = part.dy;
  }
  uint64_t key = chrome_fnv1a(run.base, &bar, sizeof bar);
  key = chrome_fnv1a_i32(key, chrome_scan_state.layer_count);
  key = chrome_fnv1a_i32(key, ox);
  key = chrome_fnv1a_i32(key, oy);
  c.origin_x = ox;
  c.origin_y = oy;
  c.extension = 0;
  Rect element{};
  chrome_rect_to_canvas(&element, &c, bar.bar);
  if (run.layout != nullptr) {
    element.x0 = c.mapping->out_x;
    element.x1 = c.mapping->out_x + c.mapping->out_w;
  }
  ChromePassState& p = chrome_pass_state;
  if (p.mark_mode == 0 && chrome_scan_state.pass_kind != 0) return;  // the partial kinds leave the bar
  Rect clip{};
  if (!pass_element(key, &p.bar, element, *run.rect, &clip)) return;
  pass_prepare(&c, clip, chrome_layer_at(bar.bar.x0 + 1, bar.bar.y0 + 1), -1);
  chrome_pass_routines.menu_bar(&c, run.s);
}

void pass_status(PassRun& run, const ChromeLayer& l, int32_t n, uint64_t layer_key) {
  ChromeCanvas& c = run.canvas;
  ChromeStatusTexts& t = chrome_status_texts;
  if (t.generation != chrome_scan_state.generation) {
    t.generation = chrome_scan_state.generation;
    chrome_status_text_refresh(&l, chrome_rect_inside_layer(l.client, n));
  }
  const size_t runs = static_cast<size_t>(std::clamp(t.count, 0, kChromeStatusRuns));
  uint64_t key = chrome_fnv1a(layer_key, t.runs, sizeof(TextRun) * runs);
  key = chrome_fnv1a(key, t.picture, sizeof t.picture);
  Rect element{};
  chrome_rect_to_canvas(&element, &c, Rect{l.client.x0, l.client.y0, l.client.x1, l.client.y1 + c.extension});
  Rect clip{};
  if (!pass_element(key, &chrome_pass_state.status, element, *run.rect, &clip)) return;
  pass_prepare(&c, clip, n, -1);
  chrome_pass_routines.status(&c, &l, run.s, key, element, n);
}

void pass_small_map(PassRun& run, const ChromeLayer& l, int32_t n) {
  ChromeCanvas& c = run.canvas;
  if (chrome_pass_state.mark_mode != 0) return;  // the border has no key: never marked
  Rect mapped{};
  chrome_rect_to_canvas(&mapped, &c, l.client);
  const Rect clip = pass_meet(mapped, *run.rect);
  if (host_rect_empty(&clip) != 0) return;
  pass_prepare(&c, clip, n, -1);
  const int32_t inset = static_cast<int32_t>(run.s + 0.5);
  const int32_t image = chrome_style.minimap_corner >= 0 ? chrome_style.minimap_corner : chrome_style.corner;
  const Rect frame{mapped.x0 + inset, mapped.y0 + inset, mapped.x1 - inset, mapped.y1 - inset};
  chrome_pass_routines.image_frame(&c, frame, image, static_cast<int32_t>(30 * run.s + 0.5));
}

uint64_t pass_dialog_key(uint64_t layer_key) {
  const ChromeSceneState& k = chrome_scene;
  const int32_t panels = std::clamp(k.panel_count, 0, kChromeMaxPanels);
  const int32_t buttons = std::clamp(k.button_count, 0, kChromeMaxButtons);
  uint64_t key = chrome_fnv1a_i32(layer_key, panels);
  key = chrome_fnv1a(key, k.panels, sizeof(PanelFace) * static_cast<size_t>(panels));
  key = chrome_fnv1a_i32(key, buttons);
  return chrome_fnv1a(key, k.buttons, sizeof(OutlinedButton) * static_cast<size_t>(buttons));
}

void pass_layer(PassRun& run, int32_t n) {
  const ChromeLayer& l = chrome_scan_state.layers[n];
  ChromeCanvas& c = run.canvas;
  const bool status = pass_class_is(l, "WdwStatus"), small_map = pass_class_is(l, "WdwSmMap");
  if (chrome_scan_state.pass_kind == 1 && (status || small_map)) return;
  int32_t ox = 0, oy = 0, slot = -1;
  if (chrome_pass_routines.image_pos(&l, c.layered, &ox, &oy, &slot) == 0) return;
  c.origin_x = ox;
  c.origin_y = oy;
  c.extension = run.layout != nullptr && slot == 2 ? run.layout->band_height : 0;
  uint64_t key = chrome_fnv1a(run.base, &l, sizeof l);
  key = chrome_fnv1a_i32(key, n);
  key = chrome_fnv1a_i32(key, ox);
  key = chrome_fnv1a_i32(key, oy);
  key = chrome_fnv1a_i32(key, c.extension);
  ChromePassState& p = chrome_pass_state;
  Rect clip{};

  if (host_rect_empty(&l.caption) == 0 && slot == -1 && pass_covered_caption(n)) {
    Rect element{};
    chrome_rect_to_canvas(&element, &c, l.caption);
    if (pass_element(key ^ kPassCaptionSalt, &p.caption[n], element, *run.rect, &clip)) {
      pass_prepare(&c, clip, n, -1);
      chrome_pass_routines.caption(&c, &l);
    }
  }
  const bool client = host_rect_empty(&l.client) == 0;
  if (!client) return;
  if (status) pass_status(run, l, n, key);
  if (small_map) pass_small_map(run, l, n);
  uint64_t running = key;
  if (pass_class_is(l, "QORDIALOG") && chrome_pass_routines.dialog_scan(&l, n) != 0) {
    running = pass_dialog_key(key);
    Rect element{};
    chrome_rect_to_canvas(&element, &c, l.client);
    if (pass_element(running, &p.dialog, element, *run.rect, &clip)) {
      pass_prepare(&c, clip, n, -1);
      chrome_pass_routines.dialog(&c, &l, run.s);
    }
  }
  if (status || small_map) return;
  PictureFrame& frame = p.frames[n];
  if (chrome_pass_routines.frame_find(&l, &frame) == 0) return;
  uint64_t frame_key = chrome_fnv1a(running, &frame, sizeof frame);
  frame_key = chrome_fnv1a_i32(frame_key, n);
  Rect element{};
  chrome_rect_to_canvas(&element, &c, Rect{frame.x0, frame.y0, frame.x1, frame.y1});
  if (pass_element(frame_key ^ kPassFrameSalt, &p.frame[n], element, *run.rect, &clip)) {
    pass_prepare(&c, clip, n, -1);
    chrome_pass_routines.frame_corners(&c, &frame);
  }
}

void pass_radios(PassRun& run) {
  const ChromeScanState& scan = chrome_scan_state;
  ChromeCanvas& c = run.canvas;
  const int32_t n = std::clamp(scan.radio_count, 0, kChromeMaxRadios);
  for (int32_t i = 0; i < n; ++i) {
    const ChromeRadio& radio = scan.radios[i];
    if (radio.own_layer < 0 || radio.own_layer >= std::min(scan.layer_count, kChromeMaxLayers)) continue;
    int32_t ox = 0, oy = 0, slot = -1;
    if (chrome_pass_routines.image_pos(&scan.layers[radio.own_layer], c.layered, &ox, &oy, &slot) == 0) continue;
    uint64_t key = chrome_fnv1a(run.base, &radio, sizeof radio);
    key = chrome_fnv1a_i32(key, ox);
    key = chrome_fnv1a_i32(key, oy);
    c.origin_x = ox;
    c.origin_y = oy;
    c.extension = 0;
    Rect element{}, clip{};
    chrome_rect_to_canvas(&element, &c, radio.hit);
    if (!pass_element(key ^ kPassRadioSalt, &chrome_pass_state.radio[i], element, *run.rect, &clip)) continue;
    pass_prepare(&c, clip, radio.own_layer, radio.parent_layer);
    chrome_pass_routines.radio(&c, &radio, run.s);
  }
}

}  // namespace

void chrome_pass(const Surface* frame, uint32_t* pixels, int32_t width, int32_t height, const ViewMapping* mapping,
                 Rect* rect) {
  if (frame == nullptr || pixels == nullptr || mapping == nullptr || rect == nullptr) return;
  if (mapping->out_w <= 0 || mapping->out_h <= 0 || mapping->src_w <= 0 || mapping->src_h <= 0) return;
  if (compose_is_on() == 0 || pres_active_kind() != 0 || chrome_style_load() != 1) return;
  const int32_t layered = compose_layers_on() != 0 ? 1 : 0;
  PassRun run{chrome_canvas_make(pixels, width, height, mapping), rect, 0.0, 0, nullptr};
  if (!pass_sizes_agree(frame, mapping, layered, &run.layout)) return;
  run.canvas.layered = layered;
  const int32_t view[10] = {mapping->client_w, mapping->client_h, mapping->src_w, mapping->src_h,
                            mapping->aspect_num, mapping->aspect_den, mapping->out_w, mapping->out_h,
                            mapping->out_x,      mapping->out_y};
  run.base = chrome_fnv1a_i32(chrome_fnv1a(kChromeFnvBasis, view, sizeof view), layered);
  run.s = static_cast<double>(mapping->out_w) / mapping->src_w;

  pass_menu_bar(run);
  const int32_t layers = std::clamp(chrome_scan_state.layer_count, 0, kChromeMaxLayers);
  for (int32_t n = 0; n < layers; ++n) pass_layer(run, n);
  pass_radios(run);
  if (chrome_pass_state.mark_mode == 0 && host_rect_empty(&run.canvas.dirty) == 0)
    host_rect_union(rect, run.canvas.dirty);
}

void chrome_pass_over(const Surface* frame, uint32_t* pixels, int32_t width, int32_t height,
                      const ViewMapping* mapping, const Rect* rect) {
  if (rect == nullptr) return;
  Rect r = *rect;
  chrome_pass(frame, pixels, width, height, mapping, &r);
}

void chrome_pass_with_kind(int32_t kind, const Surface* frame, uint32_t* pixels, int32_t width, int32_t height,
                           const ViewMapping* mapping, Rect* rect) {
  ChromePassState& p = chrome_pass_state;
  const int32_t mark = p.mark_mode, force = chrome_scan_state.force;
  p.mark_mode = 0;
  chrome_scan_state.force = 0;
  chrome_scan_state.pass_kind = kind;
  chrome_pass(frame, pixels, width, height, mapping, rect);
  chrome_scan_state.pass_kind = 0;
  p.mark_mode = mark;
  chrome_scan_state.force = force;
}

void chrome_pass_kind1(const Surface* frame, uint32_t* pixels, int32_t width, int32_t height,
                       const ViewMapping* mapping, Rect* rect) {
  chrome_pass_with_kind(1, frame, pixels, width, height, mapping, rect);
}
void chrome_pass_kind2(const Surface* frame, uint32_t* pixels, int32_t width, int32_t height,
                       const ViewMapping* mapping, Rect* rect) {
  chrome_pass_with_kind(2, frame, pixels, width, height, mapping, rect);
}

int32_t chrome_pass_mark(const Surface* frame, uint32_t* pixels, int32_t width, int32_t height,
                         const ViewMapping* mapping, const Rect* rect, Rect* marked) {
  ChromePassState& p = chrome_pass_state;
  *marked = Rect{0, 0, 0, 0};
  if (rect == nullptr) return 0;
  Rect copy = *rect;
  const int32_t mark = p.mark_mode;
  p.mark_mode = 1;
  p.marked = Rect{0, 0, 0, 0};
  chrome_pass(frame, pixels, width, height, mapping, &copy);
  p.mark_mode = mark;
  Rect m = p.marked;
  host_rect_clip(&m, width, height);
  if (host_rect_empty(&m) != 0) return 0;
  *marked = m;
  return m.x0 < rect->x0 || m.y0 < rect->y0 || m.x1 > rect->x1 || m.y1 > rect->y1 ? 1 : 0;
}

void chrome_set_force(int32_t flag) { chrome_scan_state.force = flag != 0 ? 1 : 0; }

void chrome_pass_forget() {
  ChromePassState& p = chrome_pass_state;
  std::fill(std::begin(p.caption), std::end(p.caption), 0);
  std::fill(std::begin(p.radio), std::end(p.radio), 0);
  std::fill(std::begin(p.frame), std::end(p.frame), 0);
  p.bar = p.status = p.border = p.dialog = 0;
  chrome_status_forget();
}
