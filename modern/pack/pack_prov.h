// The origin tag of a screen pixel and the stores its tags point into: picture slots, map-square
// tile records with their hash index, and the colour replacements the game applied to tiles. The
// compositor turns a tag back into its origin with these; everything is written on the main thread.
#pragma once
#include <cstdint>

#include "modern/pack/pack_routines.h"
#include "w16/gdi/w16_region.h"
#include "w16/gdi/w16_tags.h"

using ProvenanceTag = uint32_t;

// Kinds beside w16's own (glyph 3, colour 4, chrome 5), one layout for every writer.
inline constexpr uint32_t kProvKindNone = 0;
inline constexpr uint32_t kProvKindPicture = 1;
inline constexpr uint32_t kProvKindTile = 2;
inline constexpr uint32_t kProvKindGlyph = kW16TagKindGlyph;
inline constexpr uint32_t kProvKindMaterial = kW16TagKindColour;
inline constexpr uint32_t kProvKindChrome = kW16TagKindChrome;
inline constexpr uint32_t kProvKindCursor = 6;
inline constexpr uint32_t kProvKindExt = 7;

inline constexpr int32_t kProvSlotCount = 256;
inline constexpr uint32_t kProvRecordLimit = 524287;

constexpr uint32_t prov_tag_kind(ProvenanceTag t) { return w16_tag_kind(t); }
constexpr ProvenanceTag prov_material_tag(uint32_t index) { return w16_colour_index_tag(index); }
constexpr uint32_t prov_material_index(ProvenanceTag t) { return t & 0xFFu; }
constexpr ProvenanceTag prov_pic_tag(uint32_t slot, uint32_t x, uint32_t y) {
  return ((slot + 256u) << 11 | (x & 0x7FFu)) << 10 | (y & 0x3FFu);
}
constexpr uint32_t prov_pic_slot(ProvenanceTag t) { return t >> 21 & 0xFFu; }
constexpr uint32_t prov_pic_x(ProvenanceTag t) { return t >> 10 & 0x7FFu; }
constexpr uint32_t prov_pic_y(ProvenanceTag t) { return t & 0x3FFu; }
constexpr ProvenanceTag prov_tile_tag(uint32_t id, uint32_t x, uint32_t y) {
  return 0x40000000u | (id << 10 & 0x1FFFFFFFu) | (x << 5 & 0x3FFu) | (y & 0x1Fu);
}
constexpr uint32_t prov_tile_id(ProvenanceTag t) { return t >> 10 & 0x7FFFFu; }
constexpr uint32_t prov_tile_x(ProvenanceTag t) { return t >> 5 & 0x1Fu; }
constexpr uint32_t prov_tile_y(ProvenanceTag t) { return t & 0x1Fu; }

// Plain forwards to w16's tag planes, so the recorder's callers need only this header.
int32_t prov_tagging_on();
int32_t prov_block_offset(uint32_t far_address, uint16_t* first_selector, uint32_t* offset);
uint32_t* prov_tag_plane(uint32_t first_selector, int32_t plane, int32_t create, uint32_t* entries);
uint32_t* prov_screen_tags();  // null while tagging is off
// The rectangle's untagged screen pixels (clipped to the screen) take their colour's MATERIAL tag; tagged ones
// stay; nothing while tagging is off.
void prov_clear_screen_tags(const W16Rect& rect);

// A picture the game read. The id comes first: the pack table hands the slot out as its first word.
struct PackProvPicture {
  int16_t id;
  uint8_t variant;  // low byte of the read's second argument
  int32_t width, height;
  uint8_t* pixels;  // owned, width x height; null for an empty slot
};

// Diagnostic counters in their fixed order, zeroed by the reset.
enum ProvCounter : int32_t {
  kProvPicturesTagged,
  kProvPicturesDropped,
  kProvTilesRendered,
  kProvTilesRefused,
  kProvTileOverlays,
  kProvComposites,
  kProvPortDraws,
  kProvFills,
  kProvReplacesNoted,
  kProvReplacesApplied,
  kProvBadEvents,
  kProvCounterCount
};
struct ProvCounters {
  uint32_t counts[kProvCounterCount];
  uint32_t stamps, new_tiles;
  int32_t slot_count;
  uint32_t record_count;
};

const PackProvPicture* pack_prov_picture(int32_t slot);
const PackProvRecord* pack_prov_record(uint32_t id);
uint32_t pack_prov_find(uint32_t key, uint32_t key2);
uint32_t prov_find_or_add(uint32_t key, int32_t key2, int32_t* is_new);
// The record to write through, for the observer; null as pack_prov_record.
PackProvRecord* prov_record_mut(uint32_t id);
int32_t pack_prov_resolve(ProvenanceTag tag, uint8_t pixel, int32_t* how);
uint32_t pack_prov_stamps();
uint32_t pack_prov_new_stamps();
void pack_prov_reset();
void prov_note_replace(uint8_t from, uint8_t to);
void prov_record_add_ref(PackProvRecord* record, ProvenanceTag picture_tag, int32_t x, int32_t y);
// Raised by the observer when anything a tag names changes; new_tile also counts a first rendering.
void prov_stamp(int32_t new_tile);
void prov_count(ProvCounter c);

int32_t pack_prov_set_picture(int32_t slot, int16_t id, uint8_t variant, int32_t width, int32_t height,
                              const uint8_t* pixels);
uint32_t pack_prov_make_record(uint32_t key, int32_t key2, const uint8_t* pixels, uint32_t terrain_key,
                               const uint8_t* mask);
int32_t pack_prov_add_ref(uint32_t id, ProvenanceTag picture_tag, int32_t x, int32_t y);
ProvCounters pack_prov_counters();

struct CallEvent;
// The observer of the game's picture and tile drawing (does nothing while tagging is off), and how
// many captured entries wait for their exit.
void pack_prov_observe(const CallEvent& event);
int32_t pack_prov_observe_depth();

// Fills the pack table's provenance slots.
void pack_prov_install();
