// The Birth replica: a private copy of everything the game's Birth movie draws with (script, movie
// window pixels, palettes, colour tables, fonts), read out of the running game at the movie's start
// and stepped frame by frame with the game's own item operations. It never writes to the game.
#pragma once
#include <cstdint>

#include "present/birth/bs_script.h"
#include "present/birth/bs_store.h"

inline constexpr int32_t kBsMaxItems = 128;
inline constexpr int32_t kBsGamePaletteEntries = 236;
inline constexpr int32_t kBsMessageBytes = 200;

struct BirthPort {
  const BirthPicture* picture = nullptr;  // the store's, not owned
  int16_t x = 0, y = 0;                   // the picture's origin
  int16_t width = 0, height = 0;
  uint8_t palette[1024] = {};  // red, green, blue, flags
};

struct BirthFadeSlot {
  int32_t active = 0;
  uint8_t* snapshot = nullptr;  // movie_palette_size bytes, FadeIn and FadeOut items only
  int32_t start = 0;
  int16_t steps = 0, level = 0, per_step = 0, first = 0, count = 0;
};

struct BirthPosition {
  int32_t frame = 0;
  int16_t item = 0;
  uint8_t done = 0;
};

// Text measuring, colour matching and drawing, bound to the slot that started the replica.
struct BirthDrawing {
  void* context = nullptr;
  int32_t (*measure)(void* context, uint16_t font, const uint8_t* text, int32_t length, int32_t* width,
                     int32_t* height) = nullptr;
  int32_t (*match)(void* context, uint32_t rgb, int32_t* index) = nullptr;
  int32_t (*draw)(void* context, uint8_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, uint16_t font,
                  const uint8_t* text, int32_t length, uint8_t index) = nullptr;
};

struct BirthReplica {
  BirthScriptItem items[kBsMaxItems];
  int32_t item_count = 0;
  int16_t movie_left = 0, movie_top = 0, movie_right = 0, movie_bottom = 0;
  int32_t width = 0, height = 0;
  uint8_t* pixels = nullptr;  // width x height, row-major, owned
  BirthPort ports[2];
  int32_t current_port = 0;
  uint8_t* movie_palette = nullptr;  // owned, entries of red, green, blue, flags
  int32_t movie_palette_size = 0;    // 944 to 65,536 bytes
  uint8_t* scratch = nullptr;        // owned, the same size
  BirthFadeSlot fades[kBsMaxItems];
  uint8_t game_palette[kBsGamePaletteEntries * 4] = {};  // screen indices 10 to 245
  uint8_t realised[1024] = {};
  int16_t realised_count = 0;
  uint8_t index_map[256] = {};
  int32_t mapped = 0;
  uint8_t screen_palette[768] = {};
  uint8_t system_colours[80] = {};  // screen indices 0 to 9, then 246 to 255
  uint8_t cluts[3][256] = {};       // tables 129, 130, 133
  int32_t clut_bytes[3] = {};
  uint16_t fonts[30] = {};
  int16_t font_index = 0, text_size = 0, source_x = 0, source_y = 0;
  BirthDrawing drawing;
  BirthPosition position;
  int32_t failed = 0;
  char message[kBsMessageBytes] = {};
  int16_t shown_picture = 0, shown_caption = 0;
  int32_t last_fade_item = -1, last_fade_level = -1;
  uint32_t palette_sets = 0, draws = 0, screen_palette_changes = 0;
};

// The driver's record of a started replica.
struct BirthReplicaSlot {
  BirthReplica* replica = nullptr;  // owned
  uint32_t player = 0;              // far address of the game's sequence player
  uint32_t items_address = 0;
  int32_t item_count = 0;
  uint16_t window = 0;
  uint16_t god_palette = 0;
  int32_t width = 0, height = 0;
  int32_t realised_count = 0;
  uint8_t index_map[256] = {};
  int32_t mapped = 0;
};

// Reads the game's inputs at the player's far address and builds the replica into the slot, its
// position at start_frame: 0, or -1 with the reason (the slot then holds none).
int32_t bs_replica_start(BirthReplicaSlot* slot, uint32_t player, int32_t start_frame, const char** message);
// Carries out every item active at each frame from the position up to and including target: 0 when
// reached, 1 when the replica is already past it, -1 when it has failed (now or before).
int32_t bs_replica_run_to(BirthReplica* replica, int32_t target);
void bs_replica_free(BirthReplica* replica);
const char* bs_replica_message(const BirthReplica* replica);
// Frees the slot's replica and clears the slot.
void bs_slot_clear(BirthReplicaSlot* slot);

// The item operations, the game's movie code on the replica's private copies.
int32_t bs_replica_item(BirthReplica* replica, int32_t item, int32_t frame);
int32_t bs_set_game_palette(BirthReplica* replica, const uint8_t* source, int32_t source_size, int32_t first_source,
                            int32_t count, int32_t first_game);
int32_t bs_apply_fade_level(BirthReplica* replica, int32_t item, int32_t level);
int32_t bs_blit(BirthReplica* replica, int32_t port, int32_t source_x, int32_t source_y, int32_t left, int32_t top,
                int32_t right, int32_t bottom);
int32_t bs_draw_text(BirthReplica* replica, uint16_t font, int32_t x, int32_t y, const uint8_t* text, int32_t length,
                     uint8_t colour);
// Sets failed and the message "%s (%ld, %ld) at frame %ld item %d" the first time; returns -1.
int32_t bs_replica_fail(BirthReplica* replica, const char* text, long a, long b);
