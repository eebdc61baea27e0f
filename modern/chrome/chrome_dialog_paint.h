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
