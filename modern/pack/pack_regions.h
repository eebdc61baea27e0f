// The labelled regions (the visible windows' screen rectangles with their class names, every
// window after its visible descendants), the damage their changes leave for the compositor, and
// the rule fill that textures tagged pixels by kind, id and the region they lie in.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "modern/pack/pack_routines.h"

struct LabelledRegion {
  int32_t x0, y0, x1, y1;
  char label[40];
};

// Rebuilds the list from w16's windows when the loaded pack's rules or cover assets need it.
void pack_regions_rebuild(const PackState* pack);
// Makes the list the current one, leaving damage for what changed (the walk's second half).
void pack_regions_update(const LabelledRegion* list, int32_t count);
int32_t pack_region_at(int32_t x, int32_t y);
const char* pack_region_class(int32_t index);
int32_t pack_region_rect(int32_t index, Rect* out);
int32_t pack_region_count();
// The damage rectangles copied, or -1 (overflow, or too little room); the list is emptied either way.
int32_t pack_region_damage_take(Rect* out, int32_t capacity);
void pack_regions_free();

// The id a rule's index matches for a tag of each kind.
int32_t pack_rule_tag_id(uint32_t tag);
uint32_t pack_rule_pixel(const PackState* pack, uint32_t tag, int32_t x, int32_t y, double footprint_x,
                         double footprint_y, int32_t out_x, int32_t out_y, int32_t* drawn, int32_t* blend);
