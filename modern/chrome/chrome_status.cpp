// STAND-IN(modern): no cache yet; the Status window is drawn directly every time.
#include "modern/chrome/chrome_status.h"

#include "modern/chrome/chrome_paint.h"

ChromeStatusTexts chrome_status_texts = {{}, 0, {-1, -1, -1}, 0, 0};

void modern_chrome_mark(int32_t, int32_t, int32_t, int32_t) {}
void chrome_status_text_refresh(const ChromeLayer*, int32_t) {}
uint64_t chrome_status_key(const ChromeCanvas*, uint64_t key, int32_t) { return key; }
void chrome_status_draw(ChromeCanvas* c, const ChromeLayer* layer, double s, uint64_t, Rect, int32_t) {
  chrome_draw_status(c, layer, s);
}
