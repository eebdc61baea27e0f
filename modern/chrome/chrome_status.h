// The Status window through a scratch picture: its drawing is dear and it changes rarely, so the
// drawn pixels are copied from the scratch while nothing they depend on changed, the texts and
// pictures read back from its tags, and the game area recomposed since the last drawing. Main thread.
#pragma once
#include <cstdint>

#include "modern/chrome/chrome_canvas.h"
#include "modern/chrome/chrome_scan.h"

inline constexpr int32_t kChromeStatusRuns = 24;

// The Status window's texts and pictures as the painter reads them.
struct ChromeStatusTexts {
  TextRun runs[kChromeStatusRuns];
  int32_t count;
  int32_t picture[3];  // file index per role (0 unit, 1 research, 2 warming), -1 none
  uint64_t key;
  uint32_t generation;  // the scan generation the texts were last considered at
};
extern ChromeStatusTexts chrome_status_texts;

// What the scratch holds and what may spoil it. Pictures are 0xFF000000 where nothing was drawn.
struct ChromeStatusCache {
  uint64_t key;
  int32_t valid;
  int32_t direct;  // this key cannot be cached: drawn straight into the frame while it stays
  Rect cached;     // frame pixels the scratch covers
  uint32_t* scratch;
  int64_t capacity;
  Rect drawn;          // the filling drawing's dirty rectangle (frame pixels)
  Rect source_extent;  // the game pixels that drawing read
  int32_t popup_seen;
  Rect marked;  // game pixels recomposed since the last drawing; empty while x0 >= x1
  uint32_t* verify;
  int64_t verify_capacity;
};
extern ChromeStatusCache chrome_status_cache;

// The window layers' screen and their three fixed slots as the chrome keys and checks them.
struct ChromeLayersMetrics {
  int32_t screen_width, screen_height;
  int32_t present[3];
  int32_t handle[3];
};
// 1 with the record while the window layers have a layout and a snapshot, else 0.
int32_t chrome_layers_metrics(ChromeLayersMetrics* out);

// The painter the cache calls (tests put a spy in its place).
extern void (*chrome_status_painter)(ChromeCanvas* c, const ChromeLayer* layer, double s);

void modern_chrome_mark(int32_t left, int32_t top, int32_t right, int32_t bottom);
void chrome_status_text_refresh(const ChromeLayer* layer, int32_t visible);
uint64_t chrome_status_key(const ChromeCanvas* c, uint64_t key, int32_t index);
void chrome_status_draw(ChromeCanvas* c, const ChromeLayer* layer, double s, uint64_t key, Rect frame_rect,
                        int32_t index);
// With another pack: the text key and the cache's key and flags dropped (the scratches are kept).
void chrome_status_forget();
