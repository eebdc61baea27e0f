// The painters of the city screen's overlays (textured headings, button labels, the small
// pictures beside the units, badges, panel faces) and of the corners of the game's picture
// frames. Sizes are canvas pixels at the chrome scale s. Main thread.
#pragma once
#include <cstdint>

#include "modern/chrome/chrome_canvas.h"
#include "modern/chrome/chrome_scan.h"
#include "modern/chrome/chrome_scene.h"

void chrome_draw_dialog(ChromeCanvas* c, const ChromeLayer* layer, double s);
void chrome_draw_panel(ChromeCanvas* c, const PanelFace* face, double s);
void chrome_draw_buttons(ChromeCanvas* c);
void chrome_draw_frame_corners(ChromeCanvas* c, const PictureFrame* frame);

// The painters' sizes, by themselves for their callers' tests.
// The px 92 atlas's descent as a share of its "H": ("g" bottom - ascent) / "H" height, 0.25 without.
double chrome_button_descent(const TextAtlas* atlas);
// The one size all outlined buttons' labels are drawn at (canvas pixels), 0 without buttons.
double chrome_buttons_size(ChromeCanvas* c, const TextAtlas* atlas, double descent);
// A panel label's size for a face height and width (canvas pixels) and the bevel unit B.
double chrome_panel_label_size(const TextAtlas* atlas, const uint32_t* codes, int32_t count, double height,
                               double width, int32_t bevel_unit);
// A corner ornament's bevel width r, its inset t and the inset of its inner square, for side l.
void chrome_corner_sizes(int32_t l, int32_t* r, int32_t* t, int32_t* inner);
