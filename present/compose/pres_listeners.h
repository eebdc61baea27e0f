// The controller's probe listeners: the two filters that let the amiga, atarist and snes
// presentations rest through the map painter's traffic while another style is shown, and the
// controller's own pair that feeds the zoom layer, the pack's provenance recorder and the Modern
// startup screens. Every handler first finishes a compose job left running on the pool. Main
// thread only (inside the probe dispatch).
#pragma once
#include <cstdint>

struct WindowEvent;
struct CallEvent;
struct PresentationOps;

// The listener context of both filters is the presentation's PresentationOps.
void pres_filter_window_event(void* context, const WindowEvent& event);
void pres_filter_call(void* context, const CallEvent& event);
void pres_own_window_listener(void* context, const WindowEvent& event);
void pres_own_call_listener(void* context, const CallEvent& event);

// 1 when the presentation rests for events now: the own clock is on, it is not the active
// kind's record (the windows one when that slot is empty) and it is the amiga, atarist or snes one.
int32_t pres_listen_idle(const PresentationOps* ops);
// The drop table's row for a hook (0 pass, 1 drop always, 2 drop at the map painter's call
// sites); 0 for a hook of 235 or more.
uint8_t pres_listen_drop_row(uint32_t hook);
