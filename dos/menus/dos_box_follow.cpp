// Boxes that stay with the game's windows: the anchor a box is moved onto or taken off, the boxes
// that follow their core window's replay anchor every frame, the held advisor box over the status
// window, and the replay anchor asked with the running menu's position.
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/menus/dos_boxes.h"
#include "dos/menus/dos_descriptions.h"
#include "dos/menus/dos_screen_replay.h"
#include "dos/play/dos_title.h"

namespace {

constexpr uint8_t kFollowStatusMode = 2;

bool follow_same(const DosBoxAnchor& a, const DosBoxAnchor& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The held advisor box over the status window: placed again when the window moved, drawn again at
// the window's half width when that changed.
void follow_held(DosEngine* e, DosBoxRecord* b) {
  if (dos_present_mode(e) != 2) return;
  DosBoxAnchor status;
  std::memset(&status, 0, sizeof status);
  int16_t half = 0;
  if (!dos_box_status_anchor(e, &status, &half)) return;
  int32_t result = 0;
  if (half == b->content.min_width) {
    if (follow_same(status, b->anchor)) return;
    b->anchor = status;
    result = dos_preskin_box_place(e, b);
  } else {
    b->anchor = status;
    b->content.min_width = half;
    result = dos_preskin_box_render(e, b, 0);
  }
  if (result != 0) return;
  ++e->boxes.stats.st_moves;
  dos_stats_note_held(e, b);
}

void follow_replay(DosEngine* e, DosBoxRecord* b) {
  DosBoxAnchor a;
  std::memset(&a, 0, sizeof a);
  const bool got = dos_replay_anchor(e, b->content.key, &a, b->anchor_mode, b->given_x, b->given_y, nullptr) != 0;
  if (got && b->layer == 2 && b->anchor_mode == kFollowStatusMode) {
    DosBoxAnchor status;
    std::memset(&status, 0, sizeof status);
    int16_t half = 0;
    if (dos_box_status_anchor(e, &status, &half) && half != b->content.min_width) {
      b->anchor = status;
      b->content.min_width = half;
      ++e->boxes.stats.st_moves;
      dos_preskin_box_render(e, b, 0);
      return;
    }
  }
  if (got && !follow_same(a, b->anchor)) ++e->boxes.stats.st_moves;
  dos_box_set_anchor(e, b, got ? &a : nullptr);
}

}  // namespace

int32_t dos_box_set_anchor(DosEngine* e, DosBoxRecord* b, const DosBoxAnchor* anchor) {
  if (anchor != nullptr) {
    if (b->layer == 2) {
      if (follow_same(*anchor, b->anchor)) return 0;
      b->anchor = *anchor;
      return dos_preskin_box_place(e, b);
    }
    dos_overlay_remove(e, b->content.key, 1);
    b->layer = 2;
    b->anchor = *anchor;
    return dos_preskin_box_render(e, b, 0);
  }
  if (b->layer != 2) return 0;
  dos_overlay_remove(e, b->content.key, 2);
  b->layer = 1;
  std::memset(&b->anchor, 0, sizeof b->anchor);
  return dos_preskin_box_render(e, b, 0);
}

void dos_preskin_follow_anchors(DosEngine* e) {
  for (DosBoxRecord& b : e->boxes.records) {
    if (!b.in_use) continue;
    if (b.free_floating) {
      if (b.layer == 2 && b.anchor_mode == kFollowStatusMode) follow_held(e, &b);
    } else if (b.follows_replay_anchor) {
      follow_replay(e, &b);
    }
  }
}

int32_t dos_preskin_replay_anchor(DosEngine* e, uint16_t window, DosBoxAnchor* out, int32_t origin[3]) {
  DosBoxState& s = e->boxes;
  const DosDescriptionState& d = e->descriptions;
  const DosTitleState* t = dos_title_state(e);
  if (window != s.anchor_window && d.count > 0 && t->in_menu && t->menu_owner == window) {
    const DosDialogDescription& newest = d.descriptions[d.count - 1];
    s.anchor_window = window;
    s.anchor_mode = newest.position_given;
    s.anchor_x = newest.x;
    s.anchor_y = newest.y;
  }
  const bool cached = window != 0 && window == s.anchor_window;
  return dos_replay_anchor(e, window, out, cached ? s.anchor_mode : 0, cached ? s.anchor_x : 0,
                           cached ? s.anchor_y : 0, origin);
}
