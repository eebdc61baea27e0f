// The merge of a compose's bands: the sample-cache pixels the bands recorded join the redraw record, which is due
// at the earliest time any of them, or a redraw already pending, asks for.
#include <gtest/gtest.h>

#include <vector>

#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_memo.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "tests/support/compose_fresh.h"

namespace {

// The due time and rectangle count only when recorded is nonzero: in the third case the second
// band has recorded 0 and due 100, and the result stays at the first band's 300.
struct BandsMergeBand {
  int32_t recorded;
  uint64_t due;
  Rect rect;
};

TEST(ComposeBandsMerge, TheRedrawIsDueAtTheEarliestTimeOfTheBandsOrOfTheRedrawPending) {
  const struct {
    const char* what;
    int32_t pending;  // a redraw pending before the merge, due at
    // This is written to the record even when nothing is pending. In the first case that old 0
    // would win a plain minimum against 300 and 100, so the merge may compare it only when pending
    // is set.
    uint64_t pending_due;
    std::vector<BandsMergeBand> bands;
    int32_t want_pending;
    uint64_t want_due;
    Rect want_rect;
  } cases[] = {
      {"none pending: the bands' earliest, not the record's old time", 0, 0,
       {{1, 300, {0, 0, 10, 10}}, {1, 100, {0, 10, 10, 20}}}, 1, 100, {0, 0, 10, 20}},
      {"one pending earlier keeps its time", 1, 50, {{1, 300, {0, 0, 10, 10}}, {1, 100, {0, 10, 10, 20}}}, 1, 50,
       {0, 0, 10, 20}},
      {"one pending later gives way", 1, 500, {{1, 300, {0, 0, 10, 10}}, {0, 100, {0, 10, 10, 20}}}, 1, 300,
       {0, 0, 10, 10}},
      {"a band that recorded nothing asks for nothing", 0, 7, {{0, 100, {0, 0, 10, 10}}}, 0, 7, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ComposeOwnRecord record;
    compose_self().redraw_pending = c.pending;
    compose_self().redraw_due = c.pending_due;
    // The pending record begins with the first band's rectangle, so {0, 0, 10, 20} comes from
    // joining the second band's to it. The last case must leave both the empty rectangle and the
    // old time 7 as they were.
    compose_self().redraw_rect = c.pending != 0 ? Rect{0, 0, 10, 10} : Rect{0, 0, 0, 0};
    std::vector<ComposeBand> bands(c.bands.size());
    for (size_t i = 0; i < bands.size(); ++i) {
      // The fields the test does not set keep their default values, so the three sample fields
      // alone decide the outcome.
      bands[i] = ComposeBand{};
      bands[i].sample_recorded = c.bands[i].recorded;
      bands[i].sample_due = c.bands[i].due;
      bands[i].sample_rect = c.bands[i].rect;
    }
    Rect out{};
    compose_bands_merge(static_cast<int32_t>(bands.size()), bands.data(), &out);
    EXPECT_EQ(compose_self().redraw_pending, c.want_pending);
    EXPECT_EQ(compose_self().redraw_due, c.want_due);
    EXPECT_EQ(compose_self().redraw_rect.x0, c.want_rect.x0);
    EXPECT_EQ(compose_self().redraw_rect.y0, c.want_rect.y0);
    EXPECT_EQ(compose_self().redraw_rect.x1, c.want_rect.x1);
    EXPECT_EQ(compose_self().redraw_rect.y1, c.want_rect.y1);
  }
}

}  // namespace
