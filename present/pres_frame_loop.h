// The frame loop: finishes one client rectangle of the host frame after the presented surface
// was scaled into it. It lays the Modern compositor's picture over it while keeping the zoom
// layer's area out of the compositor's work, adds the compositor's own redraws, repairs areas
// the zoom layer covered and has left, draws the zoom layer and reports what it touched. With
// the rectangle routines the controller's compose steps share. Main thread only.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "present/pres_surface.h"

inline constexpr int32_t kPresCutPiecesMax = 32;

// The parts of a outside b, at most four: the band above b (a's width), the band below, then
// the parts left and right of b between them. a itself when they do not meet or b is empty.
int32_t pres_rect_minus(const Rect* a, const Rect* b, Rect* out);
// r less every rectangle of the list, at most 64 pieces while cutting and cap after each one.
int32_t pres_rect_minus_list(const Rect* r, const Rect* list, int32_t n, Rect* out, int32_t cap);
// Composes the client rectangle with the compositor (traced "comp" while the trace is on).
void pres_compose_client_rect(const Surface* s, uint32_t* target, int32_t width, int32_t height, const Rect* client);
// The largest surface rectangle whose image lies wholly inside the client rectangle: 1, or 0
// and an empty one.
int32_t pres_map_client_inward(const Rect* client, Rect* out);

// r (client, in and out): on entry what the caller filled with s's scaled image, on return all
// the loop changed. Flag 1: fresh, the compositor has not drawn over r; 0: the end of a pass.
void pres_frame_loop(const Surface* s, Rect* r, int32_t flag);
// Composes r leaving the zoom layer's rectangles out; they go to skips (client coordinates).
void pres_zoom_cut_compose(const Surface* s, Rect* r, Rect* skips, int32_t* skip_count);
// Cuts the list out of rect: the pieces (at most 32) and their count; what was cut out is kept in
// the skip list (at most 16, in and out). A cut that would pass either limit leaves the piece
// whole. union_out (may be null) takes the cut areas mapped to client coordinates; name (may be
// null) traces each of them.
int32_t pres_rect_cut(const Rect* rect, const Rect* list, int32_t n, Rect* pieces, Rect* skips, int32_t* skip_count,
                      Rect* union_out, const char* name);
// The zoom layer's rectangles mapped inward into s (at most 16); with check, none unless they
// equal the snapshot of the last compose.
int32_t pres_zoom_rects_in_surface(const Surface* s, Rect* out, int32_t check);
// 1 when one of the zoom layer's rectangles holds the client rectangle wholly.
int32_t pres_rect_under_zoom(const Rect* client);
