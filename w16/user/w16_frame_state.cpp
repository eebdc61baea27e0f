// The transient frame state and its reset.
#include "w16/user/w16_frame_state.h"

W16FrameState w16_frame_state;

void w16_frame_state_reset() {
  w16_frame_state = W16FrameState{};
  w16_frame_state.menu_item = -1;
  w16_frame_state.scroll_drag_offset = -1;
}
