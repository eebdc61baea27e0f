// The chrome over what the compositor composed: element by element over the latest window scan,
// each with a memo key of everything it depends on, so a changed element is redrawn whole and an
// unchanged one only where the compositor repainted; a mark mode collects the changed elements'
// rectangles for the controller to widen its damage. Main thread.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "modern/chrome/chrome_canvas.h"
#include "modern/chrome/chrome_scan.h"
#include "modern/chrome/chrome_scene.h"
#include "present/pres_view.h"

struct Surface;

// What the pass keeps between calls. Memo keys are 0 at start and after the pack changes.
struct ChromePassState {
  uint64_t caption[kChromeMaxLayers];  // layer key ^ 0x51
  uint64_t bar;
  uint64_t status;
  uint64_t border;  // the small-map border has no key: always 0
  uint64_t dialog;
  uint64_t radio[kChromeMaxRadios];  // radio key ^ 0x30
  uint64_t frame[kChromeMaxLayers];  // frame key ^ 0x49
  int32_t mark_mode;
  Rect marked;  // frame pixels, the changed elements found in mark mode
  uint32_t cover_generation;
  int8_t cover[kChromeMaxLayers];  // caption mostly the system's own: -1 unknown, 0, 1
  PictureFrame frames[kChromeMaxLayers];
};
extern ChromePassState chrome_pass_state;

// The painters and analyses the pass calls, the real ones unless a test puts spies in.
struct ChromePassRoutines {
  void (*menu_bar)(ChromeCanvas* c, double s);
  void (*caption)(ChromeCanvas* c, const ChromeLayer* layer);
  void (*radio)(ChromeCanvas* c, const ChromeRadio* radio, double s);
  void (*status)(ChromeCanvas* c, const ChromeLayer* layer, double s, uint64_t key, Rect frame_rect, int32_t index);
  void (*dialog)(ChromeCanvas* c, const ChromeLayer* layer, double s);
  void (*frame_corners)(ChromeCanvas* c, const PictureFrame* frame);
  void (*image_frame)(ChromeCanvas* c, Rect r, int32_t image, int32_t b);
  int32_t (*dialog_scan)(const ChromeLayer* layer, int32_t index);
  int32_t (*frame_find)(const ChromeLayer* layer, PictureFrame* out);
  int32_t (*mostly_caption)(int32_t index);
  int32_t (*image_pos)(const ChromeLayer* layer, int32_t flag, int32_t* x, int32_t* y, int32_t* slot);
};
extern ChromePassRoutines chrome_pass_routines;
extern const ChromePassRoutines kChromePassPainters;  // the real ones

// rect (frame pixels) in; in normal mode what was drawn is united into it.
void chrome_pass(const Surface* frame, uint32_t* pixels, int32_t width, int32_t height, const ViewMapping* mapping,
                 Rect* rect);
// The pass over a rectangle the caller keeps as it is (the modern table's chrome_draw).
void chrome_pass_over(const Surface* frame, uint32_t* pixels, int32_t width, int32_t height,
                      const ViewMapping* mapping, const Rect* rect);
void chrome_pass_with_kind(int32_t kind, const Surface* frame, uint32_t* pixels, int32_t width, int32_t height,
                           const ViewMapping* mapping, Rect* rect);
// Kind 1 passes over the Status window, the small map and the menu bar; kind 2 draws the first
// two only inside the rectangle and never the bar. Neither changes a memo key.
void chrome_pass_kind1(const Surface* frame, uint32_t* pixels, int32_t width, int32_t height,
                       const ViewMapping* mapping, Rect* rect);
void chrome_pass_kind2(const Surface* frame, uint32_t* pixels, int32_t width, int32_t height,
                       const ViewMapping* mapping, Rect* rect);
// 1 when the changed elements' rectangle (in marked, cut to the frame) reaches outside rect.
int32_t chrome_pass_mark(const Surface* frame, uint32_t* pixels, int32_t width, int32_t height,
                         const ViewMapping* mapping, const Rect* rect, Rect* marked);
void chrome_set_force(int32_t flag);
// With another pack (chrome_style_load): every memo key and the Status cache's keys and flags dropped.
void chrome_pass_forget();
