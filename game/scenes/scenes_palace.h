// Code segment 1158: the palace view (sky, ground, strip, seven building sections and two gardens,
// drawn from the saved palace tables) and the palace reward, in which the player raises one section
// or garden and picks a section's style. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>
#include <vector>

// The shape a built section 1-7 takes among its neighbours.
enum class PalaceShape : uint8_t { kLeftEnd, kMiddle, kCentre, kRightEnd };
PalaceShape palace_section_shape(int32_t section);

// One DrawPalaceSectionPiece call of the view, in the order the view makes them.
struct PalacePieceCall {
  int16_t level, section, x, y, half;
  bool operator==(const PalacePieceCall&) const = default;
};
// The section pieces the view draws for the palace tables as they stand (the slot piece types must
// have been set by ComputePalaceSlotPieces).
std::vector<PalacePieceCall> palace_view_pieces();

// sky 0 the usual sky, any other the alternative one. Leaves the view open with its port current.
uint32_t OpenPalaceView(uint32_t ret, uint16_t sky);
uint32_t ClosePalaceView(uint32_t ret);
uint32_t ComputePalaceSlotPieces(uint32_t ret, uint16_t section, uint16_t whole);
uint32_t DrawPalaceSectionPiece(uint32_t ret, uint16_t level, uint16_t section, uint16_t x, uint16_t y, uint16_t half);
uint32_t LoadPalaceSectionSprites(uint32_t ret, uint16_t level_bits, uint16_t palace);
// The callers push two words, which it does not read.
uint32_t FreePalaceSectionSprites(uint32_t ret, uint16_t unused_a, uint16_t unused_b);
// The game turn pushes the reward's number, which the reward does not read.
uint32_t RunPalaceImprovement(uint32_t ret, uint16_t unused_reward);
