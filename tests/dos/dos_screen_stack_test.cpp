// The screen stack: the definition table, pushes and pops on game calls, the binding of waiting
// entries to their dialogs, unusable definitions, the depth limit, the replica flags and the
// screen id counted problems are filed under.
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "dos/core/dos_screen_stack.h"
#include "dos_engine_fixture.h"
#include "formats/dos/dosfmt_data.h"
#include "present/core_events.h"
#include "present/probe.h"
#include "present/probe_tables.h"

namespace {

// Probe answers the tests choose: every hook reported both ways and every call place with a
// record of its own, unless listed.
std::map<uint16_t, uint16_t> stack_flags;
// An entry here replaces the site number that stack_find_callsite computes for that hook and
// return address.
std::map<std::pair<uint16_t, uint32_t>, int16_t> stack_sites;

// Bit 0 means the hook's entry is reported and bit 1 its exit. A row that depends on an unreported
// one is marked unusable at the reset.
uint16_t stack_hook_flags(uint16_t hook) {
  const auto it = stack_flags.find(hook);
  return it == stack_flags.end() ? 3 : it->second;
}
// The mask keeps computed sites within 0 to 16383, so none turns into the -1 that means no record.
// For one hook, two addresses get different sites only if their low 14 bits differ, as those of
// 0x100 and 0x101 do.
int16_t stack_find_callsite(uint16_t hook, uint32_t return_address) {
  const auto it = stack_sites.find({hook, return_address});
  return it == stack_sites.end() ? static_cast<int16_t>((return_address ^ hook * 7919u) & 0x3FFF) : it->second;
}

// One observer call, kept by value so that a test can check the order of pops and pushes
// afterwards.
struct StackNote {
  uint16_t id;
  int32_t pushed;
  uint64_t time;
};
std::vector<StackNote> stack_notes;
void stack_observer(DosEngine*, const DosScreenDef* d, int32_t pushed, uint64_t time) {
  stack_notes.push_back({d->id, pushed, time});
}


WindowEvent stack_window(uint16_t kind, uint16_t handle, uint16_t template_id = 0, uint64_t time = 0) {
  WindowEvent e{};
  e.kind = kind;
  e.handle = handle;
  e.virtual_us = time;
  e.create.template_id = template_id;
  return e;
}

// Ids from the bottom of the stack up, since index 0 is the oldest entry.
std::vector<uint16_t> stack_ids(DosEngine* e) {
  std::vector<uint16_t> ids;
  for (int32_t i = 0; i < dos_screen_stack_count(e); ++i) ids.push_back(dos_screen_stack_at(e, i)->id);
  return ids;
}

class DosScreenStackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stack_flags.clear();
    stack_sites.clear();
    stack_notes.clear();
    dos_data_reset_counters();
    // The probe answers must be in place before the reset, which works out from them which rows
    // are usable and the sites they open and close at.
    e->probes = DosProbeQueries{stack_hook_flags, stack_find_callsite};
    dos_screens_reset(e);
    dos_screens_set_observer(e, stack_observer);
  }
  // The count hook belongs to the shared data set, not to the engine, so one installed by a test
  // would otherwise still be there after the fixture's engine is gone.
  void TearDown() override { dos_data_set_count_hook(nullptr); }
  // The event's site as the probes fill it in.
  void call(uint16_t hook, uint8_t phase, uint32_t ra, uint64_t time = 0) {
    // The site comes from stack_find_callsite itself, so replacing e->probes.find_callsite in a
    // test does not change the events sent from here.
    const CallEvent c = dos_test_call(hook, phase, ra, stack_find_callsite(hook, ra), time);
    dos_screens_call(e, &c);
  }
  void window(uint16_t kind, uint16_t handle, uint16_t tpl = 0, uint64_t time = 0) {
    const WindowEvent w = stack_window(kind, handle, tpl, time);
    dos_screens_message(e, &w);
  }
  DosTestEngine e{0};
};

}  // namespace

TEST(DosScreenDefs, TableShape) {
  int32_t opened = 0, empty = 0;
  for (int32_t i = 0; i < kDosScreenDefs; ++i) {
    const DosScreenDef& d = kDosScreenDefTable[i];
    // Rows count from 0 and ids from 1, so the row of id 27 is kDosScreenDefTable[26]. The finds
    // below return rows, while the stack lists ids.
    EXPECT_EQ(d.id, i + 1);
    if (d.kind == 0) ++empty;
    if (d.opening_hook != kDosNoHook) {
      ++opened;
      EXPECT_LT(d.opening_hook, kProbeHookCount);
      EXPECT_NE(kProbeHooks[d.opening_hook].name, nullptr) << "id " << d.id;
    }
    if (d.closing_hook != kDosNoHook) {
      // Phase 1 is the entry of the closing call and phase 2 its exit.
      EXPECT_TRUE(d.closing_phase == 1 || d.closing_phase == 2) << "id " << d.id;
    }
  }
  EXPECT_EQ(opened, 79);
  EXPECT_EQ(empty, 1);
  EXPECT_EQ(kDosScreenDefTable[25].kind, 0) << "id 26 is the empty row";
  const DosScreenDef& dialog = kDosScreenDefTable[26];
  EXPECT_EQ(dialog.template_id, 151);
  EXPECT_EQ(dialog.opening_return, 0x10E810BEu);
  EXPECT_EQ(kDosScreenDefTable[1].closing_return, 0x11E00889u);
  EXPECT_EQ(kDosScreenDefTable[4].closing_phase, 2);
}

TEST_F(DosScreenStackTest, AWaitingEntryRebindsToAnotherTemplate) {
  call(kHookGR_DialogOpen, 1, 0x11702472, 10);
  ASSERT_EQ(stack_ids(e), std::vector<uint16_t>{23});
  const uint32_t serial = dos_screens_serial(e);
  // Template 147 belongs to row 24, which shares its opening call with the waiting 23. The entry
  // is therefore exchanged for 24 and bound to window 0x40.
  window(kWinEvDialogCreated, 0x40, 147, 20);
  ASSERT_EQ(stack_ids(e), std::vector<uint16_t>{24});
  EXPECT_EQ(dos_screen_stack_id(e, 0), 0x40);
  // The exchange counts as two changes, the pop of 23 and the push of 24. The observer hears both
  // in that order, with the window event's time.
  EXPECT_EQ(dos_screens_serial(e), serial + 2);
  ASSERT_EQ(stack_notes.size(), 3u);
  EXPECT_EQ(stack_notes[1].id, 23);
  EXPECT_EQ(stack_notes[1].pushed, 0);
  EXPECT_EQ(stack_notes[1].time, 20u);
  EXPECT_EQ(stack_notes[2].id, 24);
  EXPECT_EQ(stack_notes[2].pushed, 1);
  // Bound: the exit of the opening call leaves it; the window's end takes it.
  call(kHookGR_DialogOpen, 2, 0x11702472, 30);
  EXPECT_EQ(dos_screen_stack_count(e), 1);
  window(kWinEvDestroyed, 0x40, 0, 40);
  EXPECT_EQ(dos_screen_stack_count(e), 0);
  EXPECT_EQ(stack_notes.back().time, 40u);
}

TEST_F(DosScreenStackTest, AnUnmatchedDialogPopsTheTopmostWaitingEntry) {
  call(kHookRunIntroAndTitleMenu, 1, 0x12345678);
  call(kHookGR_DialogOpen, 1, 0x11702472);  // 23, waiting
  call(kHookGR_DialogOpen, 1, 0x10E810BE);  // 27, waiting
  window(kWinEvDialogCreated, 0x21, 151);
  EXPECT_EQ(stack_ids(e), (std::vector<uint16_t>{1, 23, 27}));
  call(kHookOpenReportScreenWithHeader, 1, 0x10180000);  // 98 above, not waiting
  // No row has template 999, so the search goes down past 98, which is no dialog, and 27, which
  // already has its window, to the waiting 23. Three entries go and only 1 stays.
  window(kWinEvDialogCreated, 0x22, 999);
  EXPECT_EQ(stack_ids(e), std::vector<uint16_t>{1}) << "23 waited, 27 was bound: 23 and all above go";
  window(kWinEvDialogCreated, 0x23, 999);
  EXPECT_EQ(stack_ids(e), std::vector<uint16_t>{1}) << "nothing waits: nothing happens";
}

TEST_F(DosScreenStackTest, ADialogEntryOutlivesItsOpeningCallOnlyOnceBound) {
  call(kHookGR_DialogOpen, 1, 0x10E810BE);
  call(kHookGR_DialogOpen, 2, 0x10E810BE);
  EXPECT_EQ(dos_screen_stack_count(e), 0) << "still waiting: the exit closes it";
  call(kHookGR_DialogOpen, 1, 0x10E810BE);
  window(kWinEvDialogCreated, 0x55, 151);
  call(kHookGR_DialogOpen, 2, 0x10E810BE);
  ASSERT_EQ(stack_ids(e), std::vector<uint16_t>{27});
  // Neither another window's handle nor 0 matches the bound 0x55, so the entry stays.
  window(kWinEvDestroyed, 0x56);
  window(kWinEvDestroyed, 0);
  EXPECT_EQ(dos_screen_stack_count(e), 1);
  window(kWinEvDestroyed, 0x55);
  EXPECT_EQ(dos_screen_stack_count(e), 0);
}

TEST_F(DosScreenStackTest, ASharedWindowPopsFromTheLowerEntry) {
  call(kHookRunIntroAndTitleMenu, 1, 0);
  call(kHookGR_DialogOpen, 1, 0x11702472);
  window(kWinEvDialogCreated, 0x70, 146);
  call(kHookGR_DialogOpen, 1, 0x10E810BE);
  // Both dialogs now carry handle 0x70. Its end removes the stack from the lower one up; starting
  // at the upper one would leave 23 behind.
  window(kWinEvDialogCreated, 0x70, 151);
  ASSERT_EQ(stack_ids(e), (std::vector<uint16_t>{1, 23, 27}));
  window(kWinEvDestroyed, 0x70);
  EXPECT_EQ(stack_ids(e), std::vector<uint16_t>{1});
}

TEST_F(DosScreenStackTest, ARowNamingItsCallPlaceWins) {
  // Row 101 takes any call of the function and comes first; row 119 names its return address.
  const int16_t site = stack_find_callsite(kHookShowNewspaper, 0x10E83363);
  // The result is a row number, so 118 is id 119 and 100 is id 101.
  EXPECT_EQ(dos_screen_def_find(e, kHookShowNewspaper, 0x10E83363, site, -1), 118);
  EXPECT_EQ(dos_screen_def_find(e, kHookShowNewspaper, 0x10E83364, -1, -1), 100);
  EXPECT_EQ(dos_screen_def_find(e, 2, 0, -1, -1), -1) << "a hook that opens nothing";
  EXPECT_EQ(dos_screen_def_find(e, kHookGR_DialogOpen, 0x11702472, -1, 148), 24) << "the template picks 25";
  // With a call-site record the event's site decides, not its return address.
  EXPECT_EQ(dos_screen_def_find(e, kHookShowNewspaper, 0x10E83363, -1, -1), 100);
  // The address is foreign, yet the site matches row 119's record, and the site is what counts.
  EXPECT_EQ(dos_screen_def_find(e, kHookShowNewspaper, 0x99999999, site, -1), 118);
  // Without one, the return address.
  e->probes.find_callsite = [](uint16_t, uint32_t) -> int16_t { return -1; };
  // Sites and usable marks are worked out only in the reset, so it has to run again after the
  // probes change.
  dos_screens_reset(e);
  EXPECT_EQ(e->screens.usable[118], 0) << "a named call place the probes cannot report";
  // Row 119 is out of use now, so even its own address falls to row 101, which accepts any place.
  EXPECT_EQ(dos_screen_def_find(e, kHookShowNewspaper, 0x10E83363, -1, -1), 100);
}

TEST_F(DosScreenStackTest, UnreportedHooksMakeRowsUnusable) {
  EXPECT_EQ(e->screens.unusable_count, 0);
  stack_flags[kHookGR_DialogOpen] = 0;  // 17 rows open with it
  stack_flags[82] = 2;             // row 2 closes on entering it, row 9 opens with it
  stack_flags[kHookRunIntroAndTitleMenu] = 1;     // row 1 has no closing hook: its exit must be reported
  stack_sites[{130, 0x11E00807}] = 5;
  dos_data_reset_counters();
  dos_screens_reset(e);
  // The 17 rows opened by the dialog hook include row 2; row 9 and row 1 add one each, which makes
  // 19.
  EXPECT_EQ(e->screens.unusable_count, 17 + 1 + 1);
  EXPECT_EQ(dos_data_counter(18), 19u) << "row 2 fails twice and is counted once";
  EXPECT_EQ(e->screens.usable[1], 0);
  EXPECT_EQ(e->screens.usable[8], 0);
  EXPECT_EQ(e->screens.usable[0], 0);
  EXPECT_EQ(e->screens.usable[3], 1);
  // Row 4 opens with hook 130 at 11E0:0807, so it takes the 5 listed in stack_sites instead of a
  // computed site.
  EXPECT_EQ(e->screens.opening_site[3], 5);
  EXPECT_EQ(dos_screen_def_find(e, kHookGR_DialogOpen, 0x10E810BE, -1, -1), -1);
  call(kHookRunIntroAndTitleMenu, 1, 0);
  // The event arrives as usual, but an unusable row is never pushed.
  EXPECT_EQ(dos_screen_stack_count(e), 0);
}

TEST_F(DosScreenStackTest, ACallPlaceWithoutARecordIsUnusable) {
  // Row 2's opening place gets site 7, its closing place gets none, and other calls get 3. One
  // missing place is enough to rule the row out, even though the opening was found.
  e->probes.find_callsite = [](uint16_t hook, uint32_t ra) -> int16_t {
    return hook == kHookGR_DialogOpen && ra == 0x11E006C5 ? 7 : (ra == 0x11E00889 ? -1 : 3);
  };
  dos_screens_reset(e);
  EXPECT_EQ(e->screens.usable[1], 0) << "row 2's closing place has no record";
  EXPECT_EQ(e->screens.closing_site[1], -1);
  EXPECT_EQ(e->screens.opening_site[1], 7);
}

TEST_F(DosScreenStackTest, TheSeventeenthPushIsRefused) {
  // The return addresses differ, so the 16 entries of row 1 can be told apart by their call place.
  // The last push finds the stack full and is counted as problem 17.
  for (int32_t i = 0; i < 17; ++i) call(kHookRunIntroAndTitleMenu, 1, 0x100 + i);
  EXPECT_EQ(dos_screen_stack_count(e), 16);
  EXPECT_EQ(dos_data_counter(17), 1u);
  // The exit pops only the first matching entry from the top.
  call(kHookRunIntroAndTitleMenu, 2, 0x100 + 3);
  EXPECT_EQ(dos_screen_stack_count(e), 3);
  call(kHookRunIntroAndTitleMenu, 2, 0x100 + 1);
  EXPECT_EQ(dos_screen_stack_count(e), 1);
  // With the entry left from the first loop, three entries now come from 0x100. One exit takes
  // only the topmost, so two remain.
  call(kHookRunIntroAndTitleMenu, 1, 0x100);
  call(kHookRunIntroAndTitleMenu, 1, 0x100);
  call(kHookRunIntroAndTitleMenu, 2, 0x100);
  EXPECT_EQ(dos_screen_stack_count(e), 2) << "one exit, one of the two calls from the same place";
}

TEST_F(DosScreenStackTest, ClosingCallsPop) {
  call(kHookOpenReportScreenWithHeader, 1, 0x1);
  call(kHookOpenReportScreenWithHeader, 2, 0x1);
  ASSERT_EQ(stack_ids(e), std::vector<uint16_t>{98}) << "a row with a closing call ignores its opening exit";
  call(kHookCloseReportScreen, 2, 0x2);
  EXPECT_EQ(dos_screen_stack_count(e), 1) << "closed on entry only";
  call(kHookCloseReportScreen, 1, 0x2);
  EXPECT_EQ(dos_screen_stack_count(e), 0);
  // A closing place: row 2 closes only on the call at 11E0:0889.
  call(kHookGR_DialogOpen, 1, 0x11E006C5);
  window(kWinEvDialogCreated, 0x31, 139);
  // Hook 82 also opens row 9, but a call from this address neither closes row 2 nor pushes
  // anything.
  call(82, 1, 0x11E00890);
  EXPECT_EQ(stack_ids(e), std::vector<uint16_t>{2});
  // The closing call removes the dialog although its window 0x31 has not ended.
  call(82, 1, 0x11E00889);
  EXPECT_EQ(dos_screen_stack_count(e), 0);
}

TEST_F(DosScreenStackTest, ReplicaFlagsAndTops) {
  const uint32_t serial = dos_screens_serial(e);
  // Ids 0 and 142 lie outside the table, so these calls store nothing and leave the serial alone.
  dos_set_replica_active(e, 0, 1);
  dos_set_replica_active(e, 142, 1);
  EXPECT_EQ(dos_screens_serial(e), serial);
  // A nonzero value is stored as 1, and this one real change moves the serial by one.
  dos_set_replica_active(e, 40, 5);
  EXPECT_EQ(dos_replica_active(e, 40), 1) << "ids that never reach the stack keep their flags";
  EXPECT_EQ(dos_replica_active(e, 0), 0);
  EXPECT_EQ(dos_replica_active(e, 142), 0);
  EXPECT_EQ(dos_screens_serial(e), serial + 1);
  call(kHookRunIntroAndTitleMenu, 1, 0);
  call(kHookGR_DialogOpen, 1, 0x1220'0102);  // 14, a dialog (kind 2)
  EXPECT_EQ(dos_screen_stack_top(e)->id, 14);
  EXPECT_EQ(dos_screen_stack_top_screen(e)->id, 1);
  EXPECT_EQ(dos_top_replica_active(e), 0);
  // The flag of screen 1 answers although dialog 14 is on top, because the query looks at the
  // topmost entry that is no dialog.
  dos_set_replica_active(e, 1, 1);
  EXPECT_EQ(dos_top_replica_active(e), 1);
  EXPECT_EQ(dos_screen_stack_at(e, 2), nullptr);
  EXPECT_EQ(dos_screen_stack_id(e, -1), 0);
  dos_screens_reset(e);
  EXPECT_EQ(dos_replica_active(e, 1), 0);
  EXPECT_EQ(dos_screen_stack_top(e), nullptr);
}

TEST_F(DosScreenStackTest, ScreenIdOfCountedProblems) {
  EXPECT_EQ(dos_diag_screen_id(e), 0);
  call(kHookRunIntroAndTitleMenu, 1, 0);
  EXPECT_EQ(dos_diag_screen_id(e), 1);
  // This address fits none of the rows that name a place, so the dialog hook's general row, id 25,
  // is taken.
  call(kHookGR_DialogOpen, 1, 0x55555555);  // 25, any call place
  EXPECT_EQ(dos_screen_stack_top(e)->id, 25);
  EXPECT_EQ(dos_diag_screen_id(e), 1) << "25 files under the screen below it";
  call(kHookOpenReportScreenWithHeader, 1, 0);
  EXPECT_EQ(dos_diag_screen_id(e), 98);
  // Instance 0 installs it as the data set's hook; problem 20 is then filed under 98.
  DosTestEngine other(1);
  dos_engine_install_count_hook(other);
  // Clears what earlier steps counted, so that the issue list holds only what problem 20 adds.
  dos_data_reset_counters();
  dos_data_count(20);
  EXPECT_EQ(dos_data_issue_count(), 0) << "instance 1 installs no hook";
  dos_engine_install_count_hook(e);
  dos_data_count(20);
  uint32_t counts[kDosIssueKinds];
  EXPECT_EQ(dos_data_issue_count(), 1);
  EXPECT_EQ(dos_data_issue(0, counts), 98);
}

TEST(DosScreenStackProbes, TheProbeTablesAsTheyStand) {
  // Built without the fixture, so the engine keeps its own probe queries and the real tables are
  // checked, not the answers chosen above.
  DosTestEngine e(0);
  dos_data_reset_counters();
  dos_screens_reset(e);
  std::vector<uint16_t> unusable;
  for (int32_t i = 0; i < kDosScreenDefs; ++i)
    if (!e->screens.usable[i]) unusable.push_back(kDosScreenDefTable[i].id);
  EXPECT_EQ(static_cast<uint32_t>(e->screens.unusable_count), unusable.size());
  EXPECT_EQ(dos_data_counter(18), unusable.size());
  // Comparing the list rather than a count makes a failure print the ids concerned.
  EXPECT_EQ(unusable, std::vector<uint16_t>{}) << "rows the probes cannot report";
}
