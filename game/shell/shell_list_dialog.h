// Code segment 1098, the list-box dialog: a modal list of strings in a GR dialog, with a choice
// callback and a three-column layout, and the two string-list routines that feed and label it.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

inline constexpr uint16_t kListDialogChosen = 101;
inline constexpr uint16_t kListDialogCancelled = 0;

// Runs the list of `count` strings (empty ones left out) until a choice or a cancel; the selection
// word gives the first highlighted row and receives the chosen one. kListDialogChosen after a
// choice, kListDialogCancelled after a cancel, or GR_DialogOpen's refusal. With a callback
// (class 6) each choice calls it with the dialog port, the row and its text; in the three-column
// layout (g_listDialogMultiColumn) only a cancel ends the list.
uint32_t RunListBoxDialog(uint32_t ret, uint16_t id, uint16_t frame_style, uint16_t count, FarPtr table,
                          uint16_t unused, FarPtr selection, FarPtr callback);
// The dialog window's procedure while the list runs (callee pops, class 7).
uint32_t ListDialogSubclassProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);
// Strings first..last of a string list, up to the first empty one, laid one after another at the
// text cursor, their pointers at the table cursor; both cursors move on and the counter counts.
uint32_t LoadIndStringRange(uint32_t ret, uint16_t resource_id, uint16_t first, uint16_t last, FarPtr text_cursor,
                            FarPtr table_cursor, FarPtr counter);
// A limit a caller of fixed-size tables may set on the loads that follow: the counter stops at
// max_count, and a string that would reach past text_end (the names block's end, exclusive) is
// neither stored nor counted and ends the load. Unset (the default) loads without a limit.
struct IndStringRangeBound {
  uint16_t max_count;
  FarPtr text_end;
};
// Sets the bound for its lifetime and takes it away again.
class ScopedIndStringRangeBound {
 public:
  explicit ScopedIndStringRangeBound(IndStringRangeBound bound);
  ~ScopedIndStringRangeBound();
  ScopedIndStringRangeBound(const ScopedIndStringRangeBound&) = delete;
  ScopedIndStringRangeBound& operator=(const ScopedIndStringRangeBound&) = delete;
};
uint32_t DrawIndStringInRect(uint32_t ret, uint16_t resource_id, uint16_t index, FarPtr rect, uint16_t flags,
                             uint16_t colour);
