// The chrome over what the compositor composed: element by element over the latest window scan,
// each with a memo key of everything it depends on, so a changed element is redrawn whole and an
// unchanged one only where the compositor repainted; a mark mode collects the changed elements'
// rectangles for the controller to widen its damage. Main thread.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "present/pres_view.h"

struct Surface;

// rect (frame pixels) in; in normal mode what was drawn is united into it.
void chrome_pass(const Surface* frame, uint32_t* pixels, int32_t width, int32_t height, const ViewMapping* mapping,
                 Rect* rect);
void chrome_pass_with_kind(int32_t kind, const Surface* frame, uint32_t* pixels, int32_t width, int32_t height,
                           const ViewMapping* mapping, Rect* rect);
// 1 when the changed elements' rectangle (in marked, cut to the frame) reaches outside rect.
int32_t chrome_pass_mark(const Surface* frame, uint32_t* pixels, int32_t width, int32_t height,
                         const ViewMapping* mapping, const Rect* rect, Rect* marked);
void chrome_set_force(int32_t flag);
