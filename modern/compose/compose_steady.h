// Steady rows: destination rows whose every pixel the band composer last took from its reuse
// record. Until something those records or their tests read changes (a record of the row, the
// ticks they are tested against, the mirror's colours of the row, the game's surface), composing
// such a row again gives what the last compose gave, except where the destination itself was
// drawn over since: the row is then done by testing and copying its stored colours span by span,
// with the counts the last compose counted, and none of the per-pixel walk.
#pragma once
#include <cstdint>
#include <vector>

#include "present/pres_view.h"

struct ComposeContext;
struct ComposeBand;

// What a span of a steady row does to the destination: copy the stored colours, test that the
// destination still shows the game colour beneath (records made over the scaled game picture),
// both, or neither (the scaled game pixel stays, or the column lies outside the game's screen).
inline constexpr uint8_t kSteadyCopy = 1;
inline constexpr uint8_t kSteadyTest = 2;
// A row of more spans is left to the band composer.
inline constexpr int32_t kSteadySpans = 8;

struct ComposeSteadySpan {
  int32_t x0, x1;
  uint8_t kind;
};

struct ComposeSteadyRow {
  uint64_t serial;  // the steady serial it was found under; 0 for none
  int32_t left, right;
  uint64_t reused, composed, no_asset, nothing_drawn;
  int32_t span_count;
  ComposeSteadySpan spans[kSteadySpans];
};

// The band's counters before a row, to tell what the row added.
struct ComposeSteadyCounts {
  uint64_t reused, composed, no_asset, nothing_drawn;
};

// compose_steady's own variables in the compositor's record (compose_record.h).
struct ComposeSteadyOwn {
  std::vector<ComposeSteadyRow> steady_rows;
  // Rows found under another serial are no longer steady: it moves on whenever something every
  // row's records depend on may have changed.
  uint64_t steady_serial = 1;
  uint64_t steady_composes = 0;  // the compose the thread's game-colour row was made for
  int32_t steady_on = 0;         // this compose's bands take and find steady rows
  int32_t steady_dest_w = 0, steady_dest_h = 0;
  ViewMapping steady_view{};
};

// The main thread's step before the bands of a compose: whether its bands may take and find
// steady rows, and which rows found earlier still stand.
void compose_steady_begin(const ComposeContext* c);
// The band composer's step at a row: true when the row was steady and is done (its colours
// copied, its counts and changed pixels added to the band).
bool compose_steady_take(const ComposeContext* c, ComposeBand* band, int32_t y, int32_t sy, uint32_t* row);
ComposeSteadyCounts compose_steady_counts(const ComposeBand* band);
// After the band composer did row y in full: notes it steady when every pixel was taken from its
// record, else forgets it.
void compose_steady_note(const ComposeContext* c, const ComposeBand* band, int32_t y, int32_t sy,
                         ComposeSteadyCounts before);
// Destination rows y0 to y1 - 1 whose records were cleared.
void compose_steady_forget_rows(int32_t y0, int32_t y1);
// Every row, when records were moved or changed wholesale.
void compose_steady_drop();
void compose_steady_free();
