// The painters of the game window's menu bar, the windows' captions, the game's radio buttons and
// the Status window, with the text helpers they share. px 90 for the menu bar and captions, px 92
// for the rest; sizes are cap heights in canvas pixels at the chrome scale s. Main thread.
#pragma once
#include <cstdint>

#include "modern/chrome/chrome_canvas.h"
#include "modern/chrome/chrome_scan.h"

void chrome_draw_menu_bar(ChromeCanvas* c, double s);
void chrome_draw_caption(ChromeCanvas* c, const ChromeLayer* layer);
void chrome_draw_radio(ChromeCanvas* c, const ChromeRadio* radio, double s);
// Reads the Status texts and pictures of chrome_status_texts.
void chrome_draw_status(ChromeCanvas* c, const ChromeLayer* layer, double s);
// Where the window layers put the layer's picture: 1 with its origin and the slot of a window the
// layers place themselves (-1 another), 0 when it is not shown. Without layers (flag 0): 1, (0, 0), -1.
int32_t chrome_layer_image_pos(const ChromeLayer* layer, int32_t flag, int32_t* x, int32_t* y, int32_t* slot);

// The code points of a run's characters first..end-1, "#" and "$" left out in a font other than 0,
// blanks trimmed at both ends; the count.
int32_t chrome_run_codes(const TextRun* run, int32_t first, int32_t end, uint32_t* out, int32_t capacity);
int32_t chrome_text_equal_nocase(const char* a, const char* b);
int32_t chrome_has_char(const TextRun* run, char ch);
int32_t chrome_is_letter(uint8_t ch);
int32_t chrome_is_year_text(const TextRun* run);
int32_t chrome_cp1252_codes(const char* text, int32_t length, uint32_t* out, int32_t capacity);
int32_t chrome_cmp_row_col(int32_t ax, int32_t ay, int32_t bx, int32_t by);
// A caption's title as the painter shows it: the window text up to a tab, "&" dropped and "&&"
// kept as one "&", at most 63 characters, letters in capitals; the count of code points.
int32_t chrome_caption_title(const char* text, uint32_t* out, int32_t capacity);
// The unit type (0..27) a Status line names: a unit name followed by nothing, a blank or "(";
// -1 none.
int32_t chrome_status_unit_type(const TextRun* run);
