// The zoom layer's picture of each map square shows pack assets through picture tags, exactly like
// the game's screen; finding them means reading the square's 1,024 pixels, so what a square shows
// is kept per square in a cache all threads share, keyed by the unwrapped column so that the four
// copies of the world a wide view shows keep apart. Each thread gathers the placements around a
// square into its own list sorted for drawing. The zoom layer calls these directly.
#pragma once
#include <cstdint>

#include "modern/compose/compose_track.h"

struct PackProvElement;
struct PackState;

// a / b rounded towards minus infinity (world x below 0 lies in column -1).
inline int64_t compose_floor_div(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

inline constexpr int32_t kSquareRecordEntries = 16;
inline constexpr int32_t kSquareCacheCopies = 4;
inline constexpr int32_t kSquareCacheSlots = kSquareCacheCopies * 4000;
inline constexpr int32_t kSquarePlacementsMax = 144;
inline constexpr uint32_t kSquareCacheStripe = 7;

struct SquareRecordEntry {
  int32_t asset;
  int16_t dx, dy;  // the asset rectangle's corner relative to the square's top-left world pixel
  uint8_t picture_slot;
};
// Valid while its generation is compose_zoom_generation; the generation is written last.
struct SquareRecord {
  int32_t generation;
  int64_t column;  // unwrapped
  uint8_t count;
  SquareRecordEntry entries[kSquareRecordEntries];
};
static_assert(sizeof(SquareRecord) == 216);

// What answers a world pixel's tag and 8-bit pixel; a list is gathered for one reader.
struct ComposeTagReader {
  ComposeWorldPixel pixel;
  void* context;
};

struct SquarePlacement {
  int32_t asset;
  int64_t origin_x, origin_y;
  int64_t x0, y0, x1, y1;  // the origin widened by the asset's overflow, right and bottom exclusive
  uint8_t picture_slot;
  int32_t recolour_state;
  int32_t second_recolour;
  uint32_t recolour_colour;
};
struct SquarePlacementList {
  int32_t generation;
  const PackState* pack;
  ComposeTagReader reader;
  int64_t column;
  int32_t row;
  int32_t gathered;
  int32_t count;
  SquarePlacement items[kSquarePlacementsMax];
};

// A composed square's element's asset: the first of its picture's run whose rectangle holds the
// element's point; the walk ends at an asset without a rectangle. -1 none (compose_squares.cpp).
int32_t compose_element_asset(const PackState* pack, const PackProvElement& e);

SquareRecord* compose_square_slot(int64_t column, int32_t row);
const SquareRecord* compose_square_cached(int64_t column, int32_t row);
void compose_square_scan(const PackState* pack, int64_t column, int32_t row, const ComposeTagReader* reader,
                         SquareRecord* out);
int32_t compose_square_order(const PackState* pack, const SquareRecord* record, int32_t i, int32_t j, int64_t column,
                             int32_t row, const ComposeTagReader* reader);
const SquareRecord* compose_square_record(const PackState* pack, int64_t column, int32_t row,
                                          const ComposeTagReader* reader);
// The calling thread's list for square (column, row): its own and, when assets overflow, the
// eight neighbours' placements, by layer and then asset index.
SquarePlacementList* compose_square_gather(const PackState* pack, int64_t column, int32_t row,
                                                 const ComposeTagReader* reader);
// Frees the zoom layer's Modern state (the unit ring with its pixel cache, the background material,
// the label table and the square cache); every record goes stale with the generation.
void compose_zoom_release();
// Makes the shared cache (zeroed) when missing, on the main thread before a pool job: 1 when it exists.
int32_t compose_zoom_records_ready();

// A square asset's recolour (the brightest game colour its picture shows recoloured, and whether the
// second table greys it).
struct ComposeSquareRecolour {
  uint32_t colour;
  int32_t second;
};
// 1 with the recolour of the asset placed at the origin; 0 when it has none or cannot have one.
int32_t compose_square_recolour_of(const PackState* pack, int32_t asset, int64_t origin_x, int64_t origin_y,
                                   int32_t picture_slot, const ComposeTagReader* reader, ComposeSquareRecolour* out);
// The asset placed at the origin sampled at a world point (frames at the animation clock, the
// masked sampler for the masked asset), tinted and greyed by the recolour when given; 0 while its
// image is not there.
int32_t compose_square_asset_sample(const PackState* pack, int32_t asset, int64_t origin_x, int64_t origin_y,
                                    int64_t x, int64_t y, uint32_t fx, uint32_t fy, double footprint,
                                    const ComposeSquareRecolour* recolour, uint32_t* out);
// A world point (world pixels with 1/65536 fractions, an output pixel's footprint in world pixels)
// painted with the assets of its square, and of the eight around it when assets overflow, over
// colour: 1 with the result (top byte cleared), 0 when no asset reaches the point. The reader, when
// given, also answers the recolour query.
int32_t compose_square_assets_colour(int64_t x, int64_t y, uint32_t fx, uint32_t fy, double footprint,
                                     const ComposeTagReader* reader, uint32_t colour, uint32_t* out);

// compose_zoom_squares's own variables in the compositor's record (compose_record.h).
struct ComposeZoomSquaresOwn {
  SquareRecord* zsq_cache = nullptr;
};
