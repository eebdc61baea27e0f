// STAND-IN(dos): the menu bar and boxes' and the replica dialogs' parts of the
// engine's entries and the window layers' questions, each the least body of dos/dos_module_parts.h,
// but for what the reset, message, call and invalidate parts already do: the reset frees the boxes,
// the bar and the covers and starts the descriptions afresh; the message and call parts follow the
// descriptions and keep the last event's time, a shown window ends the drop-down hold, the menu
// events and the invalidate refresh the drop-downs and the bar (the invalidate's anchors, focus
// log, cover palette and cover releases are still to come).
#include "dos/core/dos_engine.h"
#include "dos/dos_module_parts.h"
#include "dos/menus/dos_bar.h"
#include "dos/menus/dos_boxes.h"
#include "dos/menus/dos_covers.h"
#include "dos/menus/dos_descriptions.h"
#include "present/core_events.h"
#include "present/probe.h"

void dos_preskin_reset(DosEngine* e) {
  DOS_PART_NOTE(e, "dos_preskin_reset");
  dos_boxes_reset(e);
  dos_preskin_bar_remove(e);
  e->bar = DosBarState{};
  dos_cover_reset(e);
  dos_descriptions_reset(e);
}

void dos_preskin_message(DosEngine* e, const WindowEvent* event) {
  DOS_PART_NOTE(e, "dos_preskin_message");
  e->bar.last_event_time = event->virtual_us;
  if (event->kind == kWinEvShown && e->bar.hold_state != 0) dos_preskin_hold_end(e);
  if (event->kind >= kWinEvMenuTracking && event->kind <= kWinEvPopupClosed) {
    dos_preskin_dropdown_sync(e, event->virtual_us);
    dos_preskin_bar_sync(e);
  }
  dos_descriptions_message(e, event);
}

void dos_preskin_call(DosEngine* e, const CallEvent* event) {
  DOS_PART_NOTE(e, "dos_preskin_call");
  e->bar.last_event_time = event->virtual_us;
  dos_descriptions_call(e, event);
}

// The core may have drawn over the bar or closed a popup since the last event; a held drop-down
// has its second to run out in.
void dos_preskin_invalidate(DosEngine* e) {
  DOS_PART_NOTE(e, "dos_preskin_invalidate");
  if (e->bar.hold_state != 0) dos_preskin_dropdown_sync(e, e->bar.last_event_time);
  dos_preskin_bar_sync(e);
}

void dos_preskin_set_client_anchor(DosEngine* e, int32_t flag) {
  DOS_PART_NOTE(e, flag ? "dos_preskin_set_client_anchor(1)" : "dos_preskin_set_client_anchor(0)");
  e->boxes.client_anchor = flag ? 1 : 0;
}

int32_t dos_preskin_has_box(DosEngine* e, uint16_t) { return e->answers.has_box; }

int32_t dos_preskin_stats(DosEngine*, char* out, int32_t capacity) {
  if (out && capacity > 0) out[0] = 0;
  return 0;
}
int32_t dos_preskin_stats2(DosEngine* e, char* out, int32_t capacity) { return dos_preskin_stats(e, out, capacity); }
int32_t dos_preskin_boxes(DosEngine*, Rect*, int32_t) { return 0; }
int32_t dos_preskin_boxes_flags(DosEngine*, Rect*, uint8_t*, int32_t) { return 0; }
const W16Rect* dos_preskin_bar(DosEngine*) { return nullptr; }
int32_t dos_preskin_bar_pixel(DosEngine*, int32_t, int32_t, uint32_t*) { return 0; }
int32_t dos_preskin_held_windows(DosEngine*, uint16_t*, int32_t) { return 0; }
int32_t dos_preskin_box_for(DosEngine*, int32_t) { return 0; }
int32_t dos_preskin_dropdowns(DosEngine*, Rect*, int32_t) { return 0; }
int32_t dos_preskin_box_count(DosEngine*) { return 0; }
int32_t dos_preskin_box_rects(DosEngine*, int32_t, Rect*, int32_t) { return 0; }

DOS_PART_PLAIN(dos_rdlg_reset)
DOS_PART_MESSAGE(dos_rdlg_message)
DOS_PART_CALL(dos_rdlg_call)
DOS_PART_PLAIN(dos_rdlg_invalidate)
DOS_PART_TIME(dos_rdlg_frame)

void dos_rdlg_set_draw_hook(DosEngine* e, DosMapDrawHook) { DOS_PART_NOTE(e, "dos_rdlg_set_draw_hook"); }

