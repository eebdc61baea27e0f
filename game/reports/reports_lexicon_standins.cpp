// STAND-IN(game): ShowQorlexiconEntry and AnimateTileZoomInRect until the Qorlexicon's segments arrive.
#include "game/reports/reports_lexicon_standins.h"

#include "game/gr/gr_ports.h"
#include "game/map/map_tiles.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

// Records the calls of both functions below in the order they arrive: the first only notes its
// entry and section, the second notes its step count and draws the tile once. The lists only grow
// here, so a reader that wants the calls of one action has to clear them first.
ReportsLexiconStandinNotes reports_lexicon_standin_notes;

uint32_t ShowQorlexiconEntry(uint32_t ret, uint16_t entry, uint16_t section) {
  return fr_framed(VM_FN(ShowQorlexiconEntry), ret, [&](uint16_t) {
    // Both words are stored signed, so an entry of 0xFFFF is noted as -1.
    reports_lexicon_standin_notes.pages.emplace_back(static_cast<int16_t>(entry), static_cast<int16_t>(section));
  });
}

uint32_t AnimateTileZoomInRect(uint32_t ret, uint16_t tile, FarPtr window_port, FarPtr gr_port, FarPtr rect,
                               uint16_t steps) {
  return fr_framed(VM_FN(AnimateTileZoomInRect), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(AnimateTileZoomInRect);
    reports_lexicon_standin_notes.zoom_steps.push_back(static_cast<int16_t>(steps));
    rt_call_caller_pops(SetGrPort, from, gr_port);
    // The first two words of the rectangle are its left and top. No scale is set here, so the one
    // in force applies.
    rt_call_caller_pops(DrawTile, from, tile, gr_port, static_cast<uint16_t>(vm_read16(rect)),
                        static_cast<uint16_t>(vm_read16(vm_far_add(rect, 2))), uint16_t{0});
    rt_call_caller_pops(CopyPortToWindow, from, gr_port, window_port, rect, rect);
    return rt_set_ax(1);
  });
}
