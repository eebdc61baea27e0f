// The compositor's facade: arming, loading and unloading a pack, the on, ready and status
// answers, the full-compose request's first reason, and the table the program installs.
#include <gtest/gtest.h>

#include <cstring>

#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_services.h"
#include "modern/compose/compose_state.h"
#include "modern/modern_routines.h"
#include "support/compose_fresh.h"
#include "support/pack_fake.h"
#include "w16/gdi/w16_tags.h"

namespace {

// Runs the compositor's facade against a fake pack and reads the outcome back from the shared
// state behind compose_self(). The answers build on each other: ready needs a loaded pack and live
// tagging, and on needs ready plus the enabled setting. Arming therefore comes before the load in
// the tests that expect the compositor to turn on. State and routine tables are global, so
// compose_fresh() runs on both sides of a test and keeps one test's pack, setting or pending
// request from reaching the next.
class ComposeFacade : public ::testing::Test {
 protected:
  void SetUp() override { compose_fresh(); }
  void TearDown() override { compose_fresh(); }
  PackFake pack;
};

TEST_F(ComposeFacade, APackLoadedWithoutArmingLoadsButLeavesTheCompositorOff) {
  pack.install();
  // The load itself still returns 0 without arming; the refusal shows only in ready, on and the
  // restart message.
  EXPECT_EQ(compose_load_pack("pack"), 0);
  compose_set_enabled(1);
  EXPECT_EQ(compose_ready(), 0);
  EXPECT_EQ(compose_is_on(), 0);
  EXPECT_STREQ(compose_status_text(), kComposeRestartMessage);
  EXPECT_STREQ(compose_self().pack_message, kComposeRestartMessage);
}

TEST_F(ComposeFacade, ArmedLoadTurnsOnAndTheTaggingDecidesLiveness) {
  EXPECT_EQ(compose_arm_provenance(), 0);
  EXPECT_EQ(w16_chrome_tagging_on(), 1);
  pack.install();
  ASSERT_EQ(compose_load_pack("pack"), 0);
  EXPECT_STREQ(compose_self().pack_message, "");
  EXPECT_EQ(compose_ready(), 1);
  EXPECT_EQ(compose_is_on(), 0) << "the setting is still off";
  // A nonzero value is stored as 1, so 7 reads back as 1.
  compose_set_enabled(7);
  EXPECT_EQ(compose_enabled(), 1);
  EXPECT_EQ(compose_is_on(), 1);
  EXPECT_STREQ(compose_status_text(), "");

  // Tagging switched off afterwards: armed but not live.
  compose_set_tagging(0);
  // Liveness follows the tagging at the time of asking: ready and on drop to 0 with no further
  // load and with the setting still 1.
  EXPECT_EQ(compose_prov_live(), 0);
  EXPECT_EQ(compose_ready(), 0);
  EXPECT_EQ(compose_is_on(), 0);
  EXPECT_STREQ(compose_status_text(), kComposeRestartMessage);
  // Arming is one-way and happens once: a second call does not switch the tagging back on.
  compose_arm_provenance();
  EXPECT_EQ(compose_tagging_on(), 0);
}

TEST_F(ComposeFacade, ANullPathUnloadsWithNoPack) {
  compose_arm_provenance();
  pack.install();
  ASSERT_EQ(compose_load_pack("pack"), 0);
  // The first reason is the one kept, so the old request is cleared here; otherwise the "reset"
  // below could not be told from an earlier reason.
  compose_self().full_pending = 0;
  compose_self().full_reason = nullptr;
  EXPECT_EQ(compose_load_pack(nullptr), 0);
  EXPECT_STREQ(compose_self().pack_message, "no pack");
  EXPECT_EQ(pack.unloads, 2) << "every load unloads first";
  EXPECT_STREQ(compose_self().full_reason, "reset") << "the unloader resets the compositor";
}

TEST_F(ComposeFacade, AFailedLoadKeepsTheLoadersMessage) {
  compose_arm_provenance();
  pack.install();
  pack_routines.is_loaded = [] { return 0; };
  // The override follows install() so that it replaces the fake's own slot. The loader's 1 comes
  // back from the facade as -1, and the literal it points to outlives the call, so the status text
  // can still show it.
  pack_routines.load = [](const char*, const char** message) {
    *message = "The pack's manifest names no assets.";
    return 1;
  };
  EXPECT_EQ(compose_load_pack("pack"), -1);
  EXPECT_STREQ(compose_status_text(), "The pack's manifest names no assets.");
  EXPECT_EQ(compose_ready(), 0);
}

TEST_F(ComposeFacade, TheImageBudgetGoesToThePack) {
  pack.install();
  // A budget of 0 is raised to 1 before it reaches the pack, while 1 << 30 passes unchanged.
  compose_set_image_budget(0);
  EXPECT_EQ(pack.budget, 1u);
  compose_set_image_budget(1u << 30);
  EXPECT_EQ(pack.budget, 1u << 30);
}

TEST_F(ComposeFacade, TheFirstReasonOfAFrameIsReported) {
  EXPECT_EQ(compose_self().full_pending, 1);
  EXPECT_STREQ(compose_self().full_reason, "start");
  // A fresh state already holds the request "start", which would win over "covers" if it stayed.
  compose_self().full_pending = 0;
  compose_self().full_reason = nullptr;
  compose_request_full("covers");
  compose_request_full("images");
  EXPECT_EQ(compose_self().full_pending, 1);
  EXPECT_STREQ(compose_self().full_reason, "covers");
}

TEST_F(ComposeFacade, EnablingWithTheValueInForceDoesNotInvalidate) {
  compose_self().full_pending = 0;
  compose_self().full_reason = nullptr;
  const uint32_t epoch = compose_self().epoch;
  // The setting is 0 after compose_fresh(), so this call changes nothing and must leave the epoch
  // alone.
  compose_set_enabled(0);
  EXPECT_EQ(compose_self().epoch, epoch);
  EXPECT_EQ(compose_self().full_pending, 0);
  compose_set_enabled(1);
  EXPECT_EQ(compose_self().epoch, epoch + 1);
  EXPECT_STREQ(compose_self().full_reason, "invalidate");
  EXPECT_EQ(compose_self().full_reason_code, 6);
  compose_self().full_reason = nullptr;
  compose_set_enabled(1);
  EXPECT_EQ(compose_self().full_reason, nullptr);
}

TEST_F(ComposeFacade, TheClockMovesOnlyWhileTheCompositorIsOn) {
  compose_set_clock(5'000'000);
  EXPECT_EQ(compose_self().anim_clock, 0);
  compose_arm_provenance();
  pack.install();
  ASSERT_EQ(compose_load_pack("pack"), 0);
  compose_set_enabled(1);
  // The clock is divided by 1000 and truncated: 5432999 gives 5432, where rounding would give
  // 5433. The earlier 5000000 was dropped because the compositor was off.
  compose_set_clock(5'432'999);
  EXPECT_EQ(compose_self().anim_clock, 5432);
}

TEST_F(ComposeFacade, TheProgramsInstallFillsTheFacadeSlots) {
  modern_install_routines();
  EXPECT_EQ(modern_routines.compose_prepare, &compose_arm_provenance);
  EXPECT_EQ(modern_routines.compose_set_cache_budget, &compose_set_image_budget);
  EXPECT_EQ(modern_routines.compose_load_pack, &compose_load_pack);
  EXPECT_EQ(modern_routines.compose_is_on, &compose_is_on);
  EXPECT_EQ(modern_routines.compose_ready, &compose_ready);
  // This compares pointers, not text: the slot has to return the very string the facade returns.
  EXPECT_EQ(modern_routines.compose_status_text(), compose_status_text());
  // Written through the name and read back at index 8, which pins the counter's position for
  // readers that use the number.
  compose_self().stats_record.counters[kStatBands] = 3;
  EXPECT_EQ(modern_routines.compose_stats()->counters[8], 3u);
  // The controller stamps its passes with the mirror's changes (a palette step among them, ComposeMirror's tests).
  const uint32_t changes = compose_self().changes;
  compose_self().changes = changes + 3;
  EXPECT_EQ(static_cast<uint32_t>(modern_routines.compose_pass_count()), changes + 3);
  compose_self().changes = changes;
  // The table is global and no longer needed, so it goes back to its default value.
  modern_routines = ModernRoutines{};
}

}  // namespace
