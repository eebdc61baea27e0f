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

void modern_chrome_mark(int32_t left, int32_t top, int32_t right, int32_t bottom);
void chrome_status_text_refresh(const ChromeLayer* layer, int32_t visible);
uint64_t chrome_status_key(const ChromeCanvas* c, uint64_t key, int32_t index);
void chrome_status_draw(ChromeCanvas* c, const ChromeLayer* layer, double s, uint64_t key, Rect frame_rect,
                        int32_t index);
