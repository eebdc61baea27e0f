// The window manager's rooms in one include, for the callers that grew up with one header of
// neighbours' services; each room's own header holds its declarations.
#pragma once
#include <cstdint>

// The screen flush and its request count now live with the screen surface.
#include "w16/gdi/w16_screen.h"
#include "w16/gdi/w16_region.h"

struct W16Window;

// ---- screen layout: w16/user/w16_layout.h (native menus, skin, main-window flag, position patch)
#include "w16/user/w16_layout.h"

// ---- painting
// Painting now lives in w16/user/w16_paint.h.
#include "w16/user/w16_paint.h"

// ---- frames and the desktop: w16/user/w16_frame_paint.h and w16/user/w16_desktop.h
#include "w16/user/w16_desktop.h"
#include "w16/user/w16_frame_paint.h"
// ---- scroll bars: w16/user/w16_scroll.h
#include "w16/user/w16_movesize.h"
#include "w16/user/w16_scroll.h"

// ---- dialogs and controls
// Dialogs: w16/user/w16_dialog.h and w16/user/w16_dlgmgr.h. The standard controls and the message
// box: w16/user/w16_control.h and w16/user/w16_msgbox.h
#include "w16/user/w16_control.h"
#include "w16/user/w16_dialog.h"
#include "w16/user/w16_dlgmgr.h"
#include "w16/user/w16_msgbox.h"

// ---- menus: w16/user/w16_menu.h (records) and w16/user/w16_menu_track.h (the loop, the tracking flag)
#include "w16/user/w16_menu.h"
#include "w16/user/w16_menu_track.h"

// ---- cursors, icons and beeps: w16/user/w16_cursor.h and w16/user/w16_services.h
#include "w16/user/w16_cursor.h"
#include "w16/user/w16_services.h"
