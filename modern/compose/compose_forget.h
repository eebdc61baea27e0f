// Forget regions: rectangles of the game's frame, each with a margin that bounds how far from it
// stale output can lie, collected between composes and applied by the next frame begin; and the
// comparison of the placement table before and after the layer pass that turns changed
// placements into regions.
#pragma once
#include <cstdint>

#include "host/host_rect.h"

struct Surface;
struct ViewMapping;
struct AssetPlacement;

struct ForgetRegion {
  int32_t x0, y0, x1, y1;  // source pixels, right and bottom exclusive
  int32_t margin;          // source pixels
  bool operator==(const ForgetRegion&) const = default;
};
inline constexpr int32_t kForgetRegionsMax = 256;
inline constexpr int32_t kForgetNear = 8;
inline constexpr int32_t kForgetPlacementMargin = 128;
struct ForgetRegionList {
  int32_t count;
  ForgetRegion regions[kForgetRegionsMax];
};
// This part's variables in the compositor's record (compose_record.h).
struct ComposeForgetPart {
  ForgetRegionList regions{};
};

void compose_region_add(ForgetRegionList* list, Rect r, int32_t margin);
void compose_region_merge(ForgetRegionList* list, const ForgetRegionList* other);
int64_t compose_region_area(Rect r);
// Forgets what one region spoiled while the window layers are off.
void compose_region_forget(int32_t out_w, int32_t out_h, const ViewMapping* view, const ForgetRegion* region);
// Forgets every region through the window layers; 0 when the layers cannot map a region.
int32_t compose_region_forget_layers(int32_t out_w, int32_t out_h, const ViewMapping* view, const Surface* source);

// ---- placement changes
void compose_place_snapshot();
void compose_place_diff();
int32_t compose_place_same(const AssetPlacement* old_record, const AssetPlacement* new_record);
void compose_place_snapshot_free();

// compose_forget's own variables in the compositor's record (compose_record.h).
struct ComposeForgetOwn {
  // ---- the placement snapshot
  AssetPlacement* forget_snapshot{};
  int32_t forget_snapshot_count{};
  int32_t forget_snapshot_capacity{};
  int32_t forget_snapshot_covers{};
  uint8_t* forget_matched{};
  int32_t forget_matched_capacity{};
};
