// Terrain at a pixel: the pack's terrain where the game drew a map square, the terrain under a
// covering picture found from the nearest recorded square, a special resource's overlay told apart
// from its base, the two routines the band composer calls for a picture over a square or over
// other tags, and the tint and ink rules the layers share.
#pragma once
#include <atomic>
#include <cstdint>

struct ComposePixel;
struct PackProvRecord;
struct PackState;

// The pixel layers' per-thread memos of what depends on a game pixel alone hold for one compose pass:
// between composes the mirror, the pack and the layers' tables may change. The compose entry begins a
// pass before its bands run and ends it once they are done (an asynchronous compose at its
// collection); 0 while none runs, when nothing is memoised.
void compose_layer_pass_begin();
void compose_layer_pass_end();
// Read at every pixel by the layers' memos: inline, not a call.
inline std::atomic<uint64_t> compose_layer_pass_now{0};
inline uint64_t compose_layer_pass() { return compose_layer_pass_now.load(std::memory_order_relaxed); }

void compose_square_record_set(int32_t x, int32_t y, uint32_t record_id);
void compose_square_records_free();

// This part's variables in the compositor's record (compose_record.h).
struct ComposeTerrainPixelPart {
  // Per map square the provenance record (bit 31 aside) its drawing was recorded as; off until the
  // squares pass of the covers scan (compose_place_squares) first notes a square.
  uint32_t* square_records{};
  int32_t square_records_on{};
  // The city labels on the screen, as the last city build counted them; while 0 the overlay split
  // under placements is never asked for.
  int32_t city_label_count{};
};

int32_t compose_terrain_at(const ComposePixel* pixel, uint32_t* colour);
int32_t compose_terrain_under(const ComposePixel* pixel, uint32_t* colour);
int32_t compose_overlay_split(uint32_t key, int32_t code, double x, double y, double step_x, double step_y,
                              uint32_t game_colour, uint32_t* base, uint32_t* overlay, uint64_t* next_change);
// 1 with the terrain's base colour and the overlay colour (ARGB) beneath a placement at the pixel.
int32_t compose_overlay_split_at(const PackState* pack, const ComposePixel* pixel, uint32_t* base, uint32_t* overlay);
int32_t compose_pixel_over_square(const PackState* pack, uint32_t tag0, uint32_t tag1, const ComposePixel* pixel,
                                  uint32_t* colour);
int32_t compose_pixel_layers(const PackState* pack, uint32_t tag0, uint32_t tag1, const ComposePixel* pixel,
                             uint32_t* colour);
int32_t compose_record_excludes(const PackProvRecord* record, uint32_t tag, int32_t x, int32_t y);
// A list of a count then its entries.
int32_t compose_list_has(const int32_t* list, int32_t key);
int32_t compose_asset_is_ground(const PackState* pack, int32_t asset);

// The colour tinted towards tint by its luminance, strength 0 (none) to 255 (full; more counts as full).
uint32_t compose_tint(uint32_t colour, uint32_t tint, int32_t strength);
uint32_t compose_ink_colour(const PackState* pack, uint32_t colour, uint32_t reference, int32_t role);
uint32_t compose_ink_grey(const PackState* pack, uint32_t colour, uint32_t reference, int32_t role);
