// The controller's frame services: the synchronous and the asynchronous compose with its collection
// and cut, the pool's share of a time budget, the banded-compose begin and end steps, the snapshot
// compose and the controller's setters. Only the main thread calls these.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "modern/compose/compose_entry.h"
#include "present/pres_scaler.h"

struct PackState;
struct Surface;
struct ViewMapping;

// This part's variables in the compositor's record (compose_record.h).
struct ComposeAsyncPart {
  int32_t async_in_flight{};
  int32_t async_ready{};
  int32_t async_started{};
  int32_t async_collect{};
  int32_t async_cut_row = -1;  // -1 ran to the end
  uint64_t async_start_us{};
  ComposeContext async_context{};
  Rect async_rect{};
  double ns_per_pixel{};
  uint32_t async_wait_budget = 8000;  // microseconds
};

// The compose entry left n bands running on the pool for the rectangle asked for.
void compose_async_started_on(int32_t n, Rect asked);

void compose_frame(const Surface* s, uint32_t* frame, int32_t width, int32_t height, const ViewMapping* view,
                   const Rect* rect);
int32_t compose_frame_async(const Surface* s, uint32_t* frame, int32_t width, int32_t height, const ViewMapping* view,
                            const Rect* source_rect, Rect* out);
int32_t compose_async_busy();
void compose_async_wait(int32_t* cut_row);
int32_t compose_async_take(Rect* out);
int32_t compose_thread_share(const ViewMapping* view, int32_t w, int32_t limit, int32_t budget_us);
void compose_set_banded_isolated(int32_t flag);
void compose_set_reuse_recorded(int32_t flag);
void compose_set_reuse_enabled(int32_t flag);
void compose_drop_sample_cache();
void compose_frame_isolated(const Surface* s, uint32_t* frame, int32_t width, int32_t height, const ViewMapping* view,
                            const Rect* rect);
void compose_frame_isolated_uncached(const Surface* s, uint32_t* frame, int32_t width, int32_t height,
                                     const ViewMapping* view, const Rect* rect);
void compose_frame_snapshot(const Surface* s, uint32_t* frame, int32_t width, int32_t height, const ViewMapping* view,
                            const Rect* rect);
void compose_bands_begin(const PackState* pack, double scale_x, double scale_y);
void compose_bands_end();
// The controller's one slot for both side composes: mode 0 isolated, 1 uncached.
void compose_frame_mode(const Surface* s, uint32_t* frame, int32_t width, int32_t height, const ViewMapping* view,
                        const Rect* rect, int32_t mode);
int32_t compose_vskip_wanted();
void compose_set_vskip_wanted(int32_t flag);

// compose_async's own variables in the compositor's record (compose_record.h).
struct ComposeAsyncOwn {
  PresScaler async_scaler{};
};
