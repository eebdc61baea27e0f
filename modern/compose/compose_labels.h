// City name labels: per city square a small bitmap of the name drawn once with the game's font and
// colours, with its own glyph tags; where the game's screen, mapped into the zoom layer's world,
// falls on a label the game does not show itself, the label's glyphs are drawn with the pack's
// glyph atlases in the owner's nation colour. Built and checked on the main thread; bands only read.
#pragma once
#include <cstdint>

struct PackState;

inline constexpr int32_t kLabelWidth = 300;
inline constexpr int32_t kLabelRows = 24;
inline constexpr int32_t kLabelRowPixels = 2048;  // label pixels the band composer keeps per output row

struct CityLabel {
  char name[32];
  uint8_t zero;
  uint8_t background;
  uint8_t pixels[kLabelRows * kLabelWidth];
  uint32_t tags[kLabelRows * kLabelWidth];
  uint8_t near[kLabelRows * kLabelWidth];  // glyph pixels and their eight neighbours
};

// This part's variables in the compositor's record (compose_record.h).
struct ComposeLabelsPart {
  CityLabel* labels[80 * 50]{};     // by square index; they live for the program's life
  uint8_t label_hidden[80 * 50]{};  // the game shows that label itself
  int32_t labels_active{};
};

void compose_label_bitmap_build(int32_t label, const char* name);
void compose_label_occlusion();
int32_t compose_label_lookup(int32_t x, int32_t y, uint32_t tag, int32_t* label, int32_t* bx, int32_t* by);
uint32_t compose_label_draw(const PackState* pack, int32_t label, int32_t bx, int32_t by, uint32_t sub_x,
                            uint32_t sub_y, double scale, uint32_t colour);
int32_t compose_label_at_world(int32_t wx, int32_t wy);
int32_t compose_label_owner_at_world(int32_t wx, int32_t wy);
int32_t compose_label_row_has(int32_t wy);
int32_t compose_label_pixel(int32_t wx, int32_t wy, int32_t label, uint32_t* colour);
int32_t compose_is_label_colour(int32_t index);
int32_t compose_label_colour_at_screen(int32_t x, int32_t y, int32_t index, uint32_t* colour);
int32_t compose_screen_to_world(int32_t x, int32_t y, int32_t* wx, int32_t* wy);
// The label colour of a nation: its colour from the snapshot, lightened towards white when dark.
uint32_t compose_nation_label_colour(int32_t owner);
// Frees every bitmap (the program's end; the compositor's reset keeps them).
void compose_labels_free();
