// The animation clock and what the controller asks of it each tick: when an animation's next frame
// change comes, whether an animation redraw or the zoom layer's wake-up is due, the throttle that
// keeps animation redraws from eating the frame time, and the cover rectangles a pass composes as
// jobs of their own (the layers' cover queue first, then the due animation's merged tiles).
#pragma once
#include <cstdint>

#include "host/host_rect.h"

struct PackFrames;
struct Surface;
struct ViewMapping;

// The layers' queue of destination rectangles to compose on their own; the cover rectangles empty it.
inline constexpr int32_t kComposeCoverListSize = 16;
// This part's variables in the compositor's record (compose_record.h).
struct ComposeAnimPart {
  Rect cover_list[kComposeCoverListSize]{};
  int32_t cover_list_count{};
  // Host time the last animation rectangles were handed out (0: none outstanding).
  uint64_t anim_taken_us{};
  // How many of the rectangles last handed out came from the cover list.
  uint32_t cover_count_value{};
};

void compose_clock_store(uint64_t time_us);
int64_t compose_anim_time_ms();
// The clock time of the frames' next change after t; -1 never (one frame, or no period at all).
int64_t compose_anim_next_change(const PackFrames* frames, int64_t t_ms);
int64_t compose_anim_next_change_ref(const PackFrames* frames, int64_t t_ms);
// Whether an animation redraw is due at now; with out, its rectangle (empty when not due). Without
// out a due deferred redraw counts as well. (compose_anim_due is the due time itself.)
int32_t compose_anim_is_due(uint64_t now_us, Rect* out);
int32_t compose_anim_is_due_any(uint64_t now_us);
int32_t compose_wake_due(uint64_t now_us);
int32_t compose_wake_take();
void compose_anim_throttle();
void compose_anim_throttle_by(uint64_t us);
int32_t compose_replay_timed(uint32_t* frame, int32_t width, int32_t height, uint64_t now_us, Rect* out);
int32_t compose_cover_rects(const ViewMapping* view, const Surface* surface, uint64_t now_us, Rect* out,
                            int32_t capacity);
int32_t compose_cover_count();
// The sample cache's replay into the frame (compose_samples.cpp).
int32_t compose_replay(uint32_t* frame, int32_t width, int32_t height, uint64_t now_us, Rect* out);
