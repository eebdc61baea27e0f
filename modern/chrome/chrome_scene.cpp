// STAND-IN(modern): nothing is recognised yet; the analysis replaces these bodies.
#include "modern/chrome/chrome_scene.h"

ChromeSceneState chrome_scene;

int32_t chrome_dialog_scan(const ChromeLayer*, int32_t) { return 0; }
int32_t chrome_dialog_units(const ChromeLayer*) { return 0; }
int32_t chrome_find_panels(const ChromeLayer*) { return 0; }
int32_t chrome_find_buttons(const ChromeLayer*) { return 0; }
int32_t chrome_picture_frame_find(const ChromeLayer*, PictureFrame*) { return 0; }
int32_t chrome_layer_mostly_caption(int32_t) { return 0; }
int32_t chrome_unit_tag_class(uint32_t) { return 0; }
