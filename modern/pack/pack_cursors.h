// The pack's mouse cursors for the cursor the game or the window manager shows (animated when the
// pack animates it), the host's scaled-cursor setter, and the nine-slice mapping of chrome images.
#pragma once
#include <cstdint>

#include "host/host_present.h"

void pack_set_cursor_state(int32_t kind, uint16_t id);
// 1 with the current cursor's picture at the animation clock (its change time remembered), else 0
// and a zeroed record.
int32_t pack_cursor_current(PackCursorImage* out);
int32_t pack_cursor_for(int32_t kind, uint16_t id, PackCursorImage* out);
int32_t pack_cursor_due(uint64_t clock_us);
HostScaledCursorRoutine pack_cursor_host_setter();
void pack_set_cursor_host_setter(HostScaledCursorRoutine routine);
// Forgets the current cursor (the glyph free does).
void pack_cursor_forget();
// The image coordinate of position a inside an element of length b at scale c, with insets d and
// e of an image of length f.
double pack_nine_slice(double a, double b, double c, double d, double e, double f);

// Fills the controller's cursor slots.
void pack_cursors_install();
