// Code segment 1028: the world generator (land masses, climate, erosion, rivers, bodies, city site
// values, zone links), the map buffer's rectangle routines and global warming. Game-function
// convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// Makes the world: 1 takes the Earth map from picture 137, 0 builds a random one from g_worldParams.
uint32_t GenerateWorldMap(uint32_t ret, uint16_t earth);
// 1 when (x, y) became a lake (no diagonal neighbour of colour 1), else 0.
uint32_t TryErodeMountainToLake(uint32_t ret, uint16_t x, uint16_t y);
uint32_t GenerateRivers(uint32_t ret);
uint32_t RaiseRandomLandmass(uint32_t ret);
uint32_t DrawLandmassRandomWalk(uint32_t ret, uint16_t x, uint16_t y);
// Numbers the land and water bodies by size, builds the zone links and site values, paints the poles.
uint32_t LabelBodiesAndFinalizeMap(uint32_t ret);
uint32_t ComputeCitySiteValues(uint32_t ret);
// The zone tables; with a non-zero low byte of animate the animation steps after each zone column.
uint32_t BuildLandZoneLinks(uint32_t ret, uint16_t animate);
uint32_t BuildSeaZoneLinks(uint32_t ret, uint16_t animate);
// One warming event after n earlier ones.
uint32_t ApplyGlobalWarming(uint32_t ret, uint16_t n);
// Rectangles of the 320 x 200 map buffer, unclipped, at 16-bit offsets.
uint32_t DrawScreenBufferRectOutline(uint32_t ret, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                                     uint16_t value);
uint32_t FillScreenBufferRect(uint32_t ret, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                              uint16_t value);
uint32_t CopyScreenBufferRect(uint32_t ret, uint16_t x, uint16_t y, uint16_t width, uint16_t height, uint16_t dx,
                              uint16_t dy);

// The random world's steps between the land masses and the rivers, in their order, on the map
// buffer and g_worldParams; from is the return address their calls pass.
namespace world_generate_steps {
void join_diagonal_contacts(uint32_t from);
void colour_by_temperature(uint32_t from);
void sweep_humidity(uint32_t from);
void erode(uint32_t from);
}  // namespace world_generate_steps
