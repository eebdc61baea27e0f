// The 32 x 32 picture of a map square from its appearance key, built from the map sprite library
// the way the game builds its tiles: a terrain base, then the overlays in a fixed order. With a tag
// output on the calling thread every pixel also takes the tag of the sprite pixel it came from.
#pragma once
#include <cstdint>

#include "zoom/world/zoom_sprites.h"
#include "zoom/zoom_routines.h"

void zoom_square_picture(uint32_t key, int32_t terrain, uint8_t* out);
void zoom_square_picture_tagged(uint32_t key, int32_t terrain, uint8_t* out, uint32_t* tags);
// The tagged picture with every pixel that equals the bare terrain's, or came from no picture,
// tagged as terrain: kind 2, record 0, the pixel's place. Any thread, each with its own output.
void zoom_square_picture_terrain_tags(const WorldSnapshot* s, int32_t x, int32_t y, uint32_t key, int32_t terrain,
                                      uint8_t* out, uint32_t* tags);
void zoom_sprite_copy32(const MapSprite& sprite, uint8_t* out);
// Transparent 0: the sprite's own first pixel.
void zoom_sprite_blit32(const MapSprite& sprite, uint8_t* out, int32_t x, int32_t y, uint8_t transparent);
constexpr uint32_t zoom_terrain_tag(int32_t i) { return 0x40000000u | (i % 32) << 5 | i / 32; }
