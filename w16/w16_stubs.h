// Stand-ins for w16 services whose own code comes later: the input pump and the
// window-position patch of _lwrite. Each keeps the declaration its owner will have and does
// the least that lets callers run; the owner's header takes the declaration over and the
// matching body in w16_stubs.cpp goes.
#pragma once
#include <cstdint>

// The screen flush and its request count now live with the screen surface.
#include "w16/gdi/w16_screen.h"

// Window-position patch (owner: the screen layout). Rewrites the game's window-position record
// in a buffer about to be written while the screen layout is on. Here: changes nothing.
void w16_patch_window_positions(uint32_t buffer, uint32_t count);
