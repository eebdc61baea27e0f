// What a composing thread keeps for the pixel in hand: the record every layer is handed
// (ComposePixel) and the per-thread compose state, in which the layers tell the band composer what
// the pixel's colour depended on. Thread-local, so bands on the pool need no lock for it.
#pragma once
#include <cstdint>

struct ComposeBand;  // the band record of the compose entry
struct ChangeTable;

// Which parts of an animated terrain cell change between frames: per animated layer its region of
// the cell, its place in the animation's frames and their change table; count 255: any pixel may.
struct ComposeAnimCellEntry {
  int32_t x0, y0, x1, y1;
  int32_t offset_x, offset_y;
  const ChangeTable* table;
};
struct AnimatedCellTable {
  int32_t key;
  int16_t code;
  uint8_t step;
  uint8_t count;
  int32_t stamp;  // change-table generation + 1
  ComposeAnimCellEntry entries[16];
};

// The terrain cell a thread samples: the cell composer's frames of one square at one step.
struct ComposeTerrainSlot {
  int32_t valid;
  uint32_t key;
  int32_t code, step;
  int64_t clock;
  uint32_t composer_generation;
  const void* pack;
  int32_t change_generation;
  uint64_t record_serial;
  const uint32_t* frames[2];
  int32_t size;
  int32_t weight;          // 0: one frame
  uint64_t next_change;    // all ones: never
  int32_t waiting[4];      // images not ready when the cell was made
  int32_t waiting_count;
  int32_t has_cells;
  AnimatedCellTable cells;
};

struct ComposePixel {
  int32_t game_x, game_y;          // the game pixel (mirror coordinates) whose tag is drawn
  uint32_t fraction_x, fraction_y; // the destination centre inside it, in 1/65536
  double scale_x, scale_y;         // source pixels per destination pixel
  int32_t dest_x, dest_y;
  uint32_t game_colour;            // 0x00RRGGBB of the game pixel
  int32_t palette_index1;          // palette index + 1
  int32_t tint;                    // the resolve answer: non-zero tints towards the game colour
  const void* pointer;             // zero from the band; layers calling one another fill these (a
                                   // zoom world pixel: its ComposeTagReader, with the world point in the words)
  int32_t word1, word2;
};

// A terrain or record image sampled at a position, left for the sample cache.
struct ComposeSampleRequest {
  int32_t flag;
  int32_t image, variant;
  double x, y;
  double footprint_x, footprint_y;
  uint64_t due;
};

// The placement layer's recolour report of its last drawing: the placements drawn when each was a
// plain recolour (one frame, no terrain overlay taking part), else 0; of the last one drawn its
// blend mode + 1, whether it let the colour beneath through, and its sample (ARGB).
struct ComposeRecolour {
  int32_t tint_index;
  int32_t translucent;
  int32_t count;
  uint32_t base_colour;
};

// One answer of the world-square recolour query, kept per key and picture origin.
struct ComposeRecolourEntry {
  uint32_t key;
  int64_t origin_x, origin_y;
  int64_t found_x, found_y;  // the world pixel the colour was found at
  uint32_t found_tag;
  uint8_t found_index;
  int32_t second;
  int32_t valid;
};
inline constexpr int32_t kComposeRecolourSlots = 64;

// A picture already drawn for the world pixel in hand: its asset at the world point of its corner.
struct ComposeDrawnPicture {
  int32_t asset;
  int64_t origin_x, origin_y;
};
inline constexpr int32_t kComposeDrawnPictures = 16;

// A picture-tag lookup with its key, kept by game column: a band composes each source row once
// for every destination row it covers, so the row below asks again for what the row above did.
struct ComposeTagCache {
  uint32_t tag;
  int32_t x, y;
  int32_t plane1;  // the neighbours were read on plane 1
  const void* pack;
  uint64_t record_serial;
  uint32_t mirror_updates;
  int32_t stamps;
  int32_t valid;
  int32_t picture_slot, asset_index, units_x, units_y;
  const void* asset;
};
inline constexpr int32_t kComposeTagColumns = 1024;

struct ComposeThreadState {
  int32_t pixel_plane1;           // tag lookups read plane 1 (what lies beneath)
  int32_t pixel_animated;         // a draw-list item was asked for
  int32_t pixel_palette_dep;      // 0 none, 1 one entry, 2 several
  int32_t pixel_palette_entry;
  uint32_t pixel_palette_groups;
  int32_t pixel_reach_on;
  int32_t pixel_reach;            // source pixels reached from the reference point
  int32_t pixel_overlay_pending;
  uint32_t pixel_overlay_colour;  // ARGB the band composer blends last
  int32_t pixel_text_run;
  int32_t pixel_no_draw_list;     // zoom-layer and minimap draws
  ComposeBand* pixel_band;        // null inline and outside composes
  ComposeRecolour pixel_recolour;
  int32_t pixel_source_x, pixel_source_y;
  int32_t pixel_open_sea;         // bit 31 of the last sampled terrain key
  int32_t pixel_has_draw_item;
  int32_t pixel_anim_cached;
  int64_t pixel_grid_cell;
  ComposeSampleRequest pixel_sample_request;
  int32_t pixel_time_varying;     // the colour depends on the animation clock
  int32_t pixel_places_drawn;     // placements drawn at the pixel
  uint32_t pixel_place_sample;    // ARGB of the last placement drawn
  int32_t pixel_place_blend;      // and its asset's blend mode
  int32_t pixel_place_animated;   // a drawn placement's asset has several frames
  int32_t pixel_base_layers_only; // only placements of layer 0 and 1 are drawn (the city squares)
  int32_t pixel_zoom_city;        // the zoom layer's city routine is running for this pixel
  uint32_t* square_tags;          // 1,024 tags the square painter writes beside its pixels, or null
  int32_t wait_images[4];         // pack images still loading that a cell was painted without
  int32_t wait_image_count;
  ComposeRecolourEntry recolour_cache[kComposeRecolourSlots];
  ComposeTagCache tag_cache[kComposeTagColumns];  // by game column
  int32_t tag_last;                                // the column of the last lookup
  // Emptied by each world pixel's colour query, filled by the assets of world squares drawn at it.
  ComposeDrawnPicture drawn_pictures[kComposeDrawnPictures];
  int32_t drawn_picture_count;
};

// The calling thread's state, zeroed when the thread first composes. Its caches are keyed by the
// serial of the compositor record they were filled under (compose_record.h), as a record's own
// counters start again in every record. Inline, so that the pack's frame routines (and their test
// doubles) can mark a pixel time-varying without a link to here.
inline ComposeThreadState& compose_thread() {
  thread_local ComposeThreadState state{};
  return state;
}
// The state the band composer starts every pixel from; reach is 255 under window layers, else 0.
// Every path that composes a pixel starts it from here, so a field added to the state is reset alike.
inline void compose_pixel_state_reset(ComposeThreadState& st, int32_t reach, int32_t gx, int32_t gy) {
  st.pixel_animated = 0;
  st.pixel_palette_dep = 0;
  st.pixel_palette_groups = 0;
  st.pixel_has_draw_item = 0;
  st.pixel_reach_on = 0;
  st.pixel_text_run = 0;
  st.pixel_anim_cached = 0;
  st.pixel_time_varying = 0;
  st.pixel_overlay_pending = 0;
  st.pixel_sample_request.flag = 0;
  st.pixel_recolour = ComposeRecolour{};
  st.pixel_reach = reach;
  st.pixel_source_x = gx;
  st.pixel_source_y = gy;
}
inline ComposeTagCache& compose_tag_cache_last() { return compose_thread().tag_cache[compose_thread().tag_last]; }
