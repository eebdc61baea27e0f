// STAND-IN(modern): nothing is painted yet; the dialog painters replace these bodies.
#include "modern/chrome/chrome_dialog_paint.h"

void chrome_draw_dialog(ChromeCanvas*, const ChromeLayer*, double) {}
void chrome_draw_panel(ChromeCanvas*, const PanelFace*, double) {}
void chrome_draw_buttons(ChromeCanvas*) {}
void chrome_draw_frame_corners(ChromeCanvas*, const PictureFrame*) {}
