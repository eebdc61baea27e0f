// The drop-down levels of the menu loop: laid out from their items, drawn straight onto the
// screen with their shadow, the screen beneath saved on opening and put back on closing, and
// kept out of the window manager's painting through the overlay list.
#pragma once
#include <cstdint>

#include "w16/gdi/w16_region.h"
#include "w16/user/w16_menu_track.h"

// Opens the popup of the top level's selection; select +1 the first selectable item, -1 the
// last, 0 none.
void w16_menu_open_popup(W16MenuTrack* t, int32_t select);
// Closes the top popup level and puts the screen back.
void w16_menu_close_popup(W16MenuTrack* t);
void w16_menu_draw_popup(W16MenuTrack* t, int32_t level);
void w16_menu_draw_item(W16MenuTrack* t, int32_t level, int32_t item, const W16Region* region);
// Redraws one popup item where the levels above leave it visible; nothing on level 0 or item -1.
void w16_menu_redraw_item(W16MenuTrack* t, int32_t level, int32_t item);
// The screen minus every level above this one with its shadow.
void w16_menu_clip_above(const W16MenuTrack* t, int32_t level, W16Region* out);
void w16_menu_measure_popup(const W16MenuTrack* t, int32_t level, int32_t* width, int32_t* height);
