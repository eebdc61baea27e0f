// The core frame: the moment the game's 8-bit screen, drawn by w16, is handed to the
// presentations. The controller converts it into the windows picture, tells every registered
// presentation and the zoom layer what changed and, when the active presentation follows the
// core frames, composes the changed part of the presented picture into the host frame and shows
// it. Main thread only, under the core reentry flag.
#pragma once
#include <cstdint>

#include "host/host_rect.h"

inline constexpr int32_t kPresDamageListMax = 8;
inline constexpr int32_t kPresShowListMax = 16;
inline constexpr int32_t kPresOverlayMax = 24;

// w16's flush and present: the screen (pitch = width), 256 red, green, blue triples, the damage.
void pres_core_frame(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette,
                     const Rect* damage);
// The core frame step proper.
void pres_take_core_frame(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette,
                          const Rect* damage);
// Compares the damage's rows with the kept copy of the last frame: every row span that really
// changed is copied into it and joins core_change and the pass's core damage. A missing copy or
// one of another size is made whole, and the whole frame counts as changed.
void pres_exact_change(const uint8_t* pixels, int32_t width, int32_t height, const Rect* damage);
void pres_core_shadow_free();
// Puts the windows picture's dirty area back after the presentations were told of the frame,
// then hands the window layers the rectangles they must redraw (or none).
void pres_overlay_list_hand_over();
// Turns up to 16 rectangles of the presented surface into the damage list (at most 8), keeping
// what lies under an unchanged zoom layer out: the list's count, and the part kept out.
int32_t pres_damage_list(const Rect* in, int32_t count, Rect* out, Rect* covered);
