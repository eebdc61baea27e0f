// The chrome's drawing target and its primitives: the presented frame (0x00RRGGBB, larger than
// the game's screen) seen through a ViewMapping, with a clip, the layer being painted and a
// dirty rectangle; plotting with coverage behind the cover test, bevels and fills, pack pictures
// fitted, framed and tiled, area-weighted atlas text, the mapping of game rectangles onto the
// frame, and text read back from the glyph tags of the tag map. Main thread.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "modern/chrome/mtext.h"
#include "modern/pack/pack_routines.h"
#include "present/pres_view.h"

struct ChromeCanvas {
  uint32_t* pixels;
  int32_t width, height;
  const ViewMapping* mapping;
  Rect clip;
  int32_t layer;         // the ChromeLayer being drawn, -1 none
  int32_t second_layer;  // another whose pixels may be covered, -1 none
  Rect dirty;            // empty while x0 >= x1
  int32_t layered;       // the frame goes through the window layers
  int32_t origin_x, origin_y;
  int32_t extension;
  int32_t hit_x, hit_y, hit_gx, hit_gy, hit_result;  // the last mapped point; result -1 unknown
  int32_t cover_x, cover_y, cover_layer, cover_result;
  uint32_t* scratch;
  int32_t scratch_x, scratch_y, scratch_pitch;
  int32_t scratch_on;
  int32_t overwrite;
  int32_t popup_seen;
  Rect source_extent;
};

// A fresh canvas over a frame: whole-frame clip, no layers, caches unknown.
ChromeCanvas chrome_canvas_make(uint32_t* pixels, int32_t width, int32_t height, const ViewMapping* mapping);

struct TextRun {
  int32_t x, y, right, font, length;
  char text[64];  // not NUL-terminated when full
};

// The tag map the chrome reads (the compositor's plane 0; tests put their own).
using ChromeTagReader = uint32_t (*)(void* context, int32_t x, int32_t y);
extern uint32_t (*chrome_tag_source)(int32_t x, int32_t y);

inline constexpr uint32_t kChromeBevelLight = 0xD6BE87;
inline constexpr uint32_t kChromeBevelMiddle = 0xA78D58;
inline constexpr uint32_t kChromeBevelDark = 0x463A24;

int64_t chrome_floor_div(int64_t a, int64_t b);
int32_t chrome_rect_empty(const Rect* r);
int32_t chrome_clip_rect(const ChromeCanvas* c, Rect* r);
void chrome_dirty_add(ChromeCanvas* c, Rect r);
int32_t chrome_map_point(ChromeCanvas* c, int32_t x, int32_t y, int32_t* gx, int32_t* gy);
int32_t chrome_owns_pixel(ChromeCanvas* c, int32_t x, int32_t y);
int32_t chrome_owns_canvas_pixel(ChromeCanvas* c, int32_t x, int32_t y);
void chrome_plot(ChromeCanvas* c, int32_t x, int32_t y, uint32_t colour, int32_t coverage);
void chrome_fill_rect(ChromeCanvas* c, Rect r, uint32_t colour, int32_t coverage);
void chrome_bevel(ChromeCanvas* c, Rect r, int32_t w, uint32_t light, uint32_t inner, uint32_t dark);
void chrome_bevel_std(ChromeCanvas* c, Rect r, int32_t w);
// Flags: 1 mirror left-right, 2 mirror top-bottom, 4 dimmed.
void chrome_draw_image(ChromeCanvas* c, Rect r, int32_t image, int32_t flags, int32_t coverage);
void chrome_image_frame(ChromeCanvas* c, Rect r, int32_t image, int32_t b);
void chrome_image_corners(ChromeCanvas* c, Rect r, int32_t image, int32_t b);
int32_t chrome_x_to_canvas(const ViewMapping* m, int32_t x);
int32_t chrome_y_to_canvas(const ViewMapping* m, int32_t y);
void chrome_rect_frame_to_canvas(Rect* out, const ViewMapping* m, Rect r);
void chrome_rect_to_canvas(Rect* out, const ChromeCanvas* c, Rect r);
void chrome_draw_text(ChromeCanvas* c, const TextAtlas* atlas, const uint32_t* codes, int32_t count, double pen_x,
                      double baseline, double size, uint32_t colour);
double chrome_text_width(const TextAtlas* atlas, const uint32_t* codes, int32_t count, double size);
void chrome_tile_image(ChromeCanvas* c, Rect r, int32_t image, int32_t origin_x, int32_t origin_y, double scale);
double chrome_segment_distance(double px, double py, double ax, double ay, double bx, double by);
int32_t chrome_read_text_runs(ChromeTagReader reader, void* context, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                              int32_t gap, TextRun* runs, int32_t capacity);
// A texture for a material-tagged area at game (x, y): 1 with the picture and its scales, else 0.
int32_t chrome_material_texture(const ChromeCanvas* c, uint32_t tag, int32_t x, int32_t y, PackImage* out,
                                double* scale_x, double* scale_y);
// 0 animated, -1 its picture cannot be decoded or has no size, 1 a single usable picture.
int32_t chrome_anim_single_image(const PackLook* look);
uint8_t chrome_game_pixel(int32_t x, int32_t y);
// The tag map as a reader for chrome_read_text_runs.
uint32_t chrome_tag_callback(void* context, int32_t x, int32_t y);
