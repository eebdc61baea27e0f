// STAND-IN(modern): nothing is painted yet; the bar, caption, radio and Status painters replace
// these bodies.
#include "modern/chrome/chrome_paint.h"

void chrome_draw_menu_bar(ChromeCanvas*, double) {}
void chrome_draw_caption(ChromeCanvas*, const ChromeLayer*) {}
void chrome_draw_radio(ChromeCanvas*, const ChromeRadio*, double) {}
void chrome_draw_status(ChromeCanvas*, const ChromeLayer*, double) {}
int32_t chrome_layer_image_pos(const ChromeLayer*, int32_t, int32_t* x, int32_t* y, int32_t* slot) {
  *x = 0;
  *y = 0;
  *slot = -1;
  return 1;
}
int32_t chrome_run_codes(const TextRun*, int32_t, int32_t, uint32_t*, int32_t) { return 0; }
int32_t chrome_text_equal_nocase(const char*, const char*) { return 0; }
int32_t chrome_has_char(const TextRun*, char) { return 0; }
int32_t chrome_is_letter(uint8_t) { return 0; }
int32_t chrome_is_year_text(const TextRun*) { return 0; }
int32_t chrome_cp1252_codes(const char*, int32_t, uint32_t*, int32_t) { return 0; }
int32_t chrome_cmp_row_col(int32_t, int32_t, int32_t, int32_t) { return 0; }
