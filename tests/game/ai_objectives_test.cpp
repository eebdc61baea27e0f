// The computer players' objectives and strategic goals: the duplicate test, insertion by priority
// after equals, the full table, the immediate hand-over of naval and role-4 objectives, the seeding
// from the goals and the goals' removal near a square.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "game/ai/ai_objectives.h"
#include "game_function_test.h"

namespace {

using Slots = std::vector<std::array<int16_t, 4>>;  // x, y, role, priority

class AiObjectivesTest : public GameFunctionTest {
 protected:
  static constexpr uint16_t kAi = 3, kHuman = 1;

  void SetUp() override {
    GameFunctionTest::SetUp();
    world().human(kHuman);
    world().active(kAi);
  }
  void add(uint16_t n, int16_t x, int16_t y, int16_t role, int16_t priority) {
    call_(AddAiObjective, VM_FN(AddAiObjective), w(n), w(x), w(y), w(role), w(priority));
  }
  void add_goal(uint16_t n, int16_t x, int16_t y, int16_t role, int16_t priority) {
    call_(AddAiStrategicGoal, VM_FN(AddAiStrategicGoal), w(n), w(x), w(y), w(role), w(priority));
  }
};

TEST_F(AiObjectivesTest, ASquareAndRoleWantedAtNoHigherPriorityIsNotAddedAgain) {
  add(kAi, 10, 10, 1, 3);
  add(kAi, 10, 10, 1, 3);
  EXPECT_EQ(GameWorld::objectives(kAi), (Slots{{10, 10, 1, 3}}));
  add(kAi, 10, 10, 1, 5);
  EXPECT_EQ(GameWorld::objectives(kAi), (Slots{{10, 10, 1, 3}})) << "the lower entry stops a higher one";
  add(kAi, 10, 10, 1, 2);
  EXPECT_EQ(GameWorld::objectives(kAi), (Slots{{10, 10, 1, 3}, {10, 10, 1, 2}}));
  add(kAi, 10, 10, 2, 3);
  add(kAi, 11, 10, 1, 3);
  EXPECT_EQ(GameWorld::objectives(kAi), (Slots{{10, 10, 1, 3}, {10, 10, 2, 3}, {11, 10, 1, 3}, {10, 10, 1, 2}}))
      << "another role or square is another objective, after its equals";
  EXPECT_TRUE(GameWorld::objectives(kAi + 1).empty()) << "each nation has its own table";
}

TEST_F(AiObjectivesTest, AFullTableRefusesAnEqualAndDropsItsLastForAHigher) {
  for (int16_t s = 0; s < 32; ++s) add(kAi, s, 1, 1, s < 16 ? 4 : 2);
  add(kAi, 40, 1, 1, 2);
  Slots slots = GameWorld::objectives(kAi);
  ASSERT_EQ(slots.size(), 32u);
  EXPECT_EQ(slots[31], (std::array<int16_t, 4>{31, 1, 1, 2})) << "the equal newcomer has no place";
  add(kAi, 41, 1, 1, 3);
  slots = GameWorld::objectives(kAi);
  ASSERT_EQ(slots.size(), 32u);
  EXPECT_EQ(slots[15], (std::array<int16_t, 4>{15, 1, 1, 4}));
  EXPECT_EQ(slots[16], (std::array<int16_t, 4>{41, 1, 1, 3}));
  EXPECT_EQ(slots[17], (std::array<int16_t, 4>{16, 1, 1, 2}));
  EXPECT_EQ(slots[31], (std::array<int16_t, 4>{30, 1, 1, 2})) << "slot 31's entry is lost";
}

// Slot 2 holds a priority 0 with a role (an entry written by hand): the objectives' shift leaves it
// where it is, and the newcomer takes its place.
TEST_F(AiObjectivesTest, TheObjectivesShiftLeavesSlotsOfPriorityZero) {
  add(kAi, 1, 1, 1, 5);
  add(kAi, 2, 2, 1, 3);
  gg_write8(gg::g_aiObjectiveRole, kAi * 32u + 2, 1);
  gg_write8(gg::g_aiObjectiveX, kAi * 32u + 2, 7);
  add(kAi, 3, 3, 1, 4);
  EXPECT_EQ(GameWorld::objectives(kAi), (Slots{{1, 1, 1, 5}, {3, 3, 1, 4}, {2, 2, 1, 3}}));
}

// The nation's land mass, columns 10 to 19 of row 10, and an island at (30, 10).
TEST_F(AiObjectivesTest, NavalAndRoleFourObjectivesGoToTheFirstUnitThatReachesThem) {
  world().island({"0000000000"}, 10, 10);
  world().island({"0"}, 30, 10);
  const auto role_of = [](uint32_t type) {
    return static_cast<int16_t>(vm_read16(vm_far_add(gg_addr(gg::g_unitTypes, type), 18)));
  };
  ASSERT_EQ(role_of(19), 3);  // a naval attacker
  ASSERT_EQ(role_of(26), 6);
  vm_write16(vm_far_add(gg_addr(gg::g_unitTypes, 26), 18), 4);  // role 4 for the test
  struct Unit {
    uint16_t slot, type, x;
    uint8_t moves;
  };
  // Slot 0: another role; 1: no moves; 2: on the island; 3: 4 thirds for distance 4 (needs 8);
  // 4 (6 thirds for distance 3) and 5 qualify, 4 first.
  const Unit units[] = {{0, 1, 10, 9}, {1, 26, 11, 0}, {2, 26, 30, 9}, {3, 26, 12, 4}, {4, 26, 13, 6}, {5, 26, 14, 9}};
  const auto place = [&] {
    for (const Unit& u : units) {
      const UnitRecord r = unit_record(kAi, u.slot);
      if (r.type() == 255) world().unit(kAi, u.slot, u.type, u.x, 10);
      r.set_moves_left(u.moves);
      r.set_status(0x2F);  // veteran, fortified, fortifying, sentry and a low bit
      r.set_goto_x(255);
    }
  };
  place();
  add(kAi, 16, 10, 4, 2);
  for (const Unit& u : units) {
    SCOPED_TRACE(u.slot);
    const UnitRecord r = unit_record(kAi, u.slot);
    EXPECT_EQ(r.goto_x(), u.slot == 4 ? 16 : 255);
    EXPECT_EQ(r.goto_y(), u.slot == 4 ? 10 : 255);
    EXPECT_EQ(r.status(), u.slot == 4 ? 0x30 : 0x2F);
  }
  EXPECT_EQ(GameWorld::objectives(kAi), (Slots{{16, 10, 4, 2}})) << "inserted too";

  struct Case {
    const char* what;
    uint16_t active;
    int16_t human, role;
  } cases[] = {
      {"role 1", kAi, kHuman, 1}, {"another nation moving", 2, kHuman, 4}, {"the human's own", kAi, kAi, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    place();
    world().active(c.active);
    gg_write16(gg::g_humanPlayer, 0, static_cast<uint16_t>(c.human));
    add(kAi, 17, 10, c.role, 1);
    for (const Unit& u : units) EXPECT_EQ(unit_record(kAi, u.slot).goto_x(), 255) << u.slot;
  }
  EXPECT_EQ(GameWorld::objectives(kAi).size(), 3u) << "role 4 twice at (17, 10) is one entry";
}

TEST_F(AiObjectivesTest, TheRebuildEmptiesTheTableAndSeedsTheGoalsOfRolesUpToTwo) {
  add(kAi, 5, 5, 1, 5);
  GameWorld::goal(kAi, 0, 20, 21, 3, 4);     // naval: stays a goal only
  GameWorld::goal(kAi, 1, 22, 23, 0, 2);
  GameWorld::goal(kAi, 2, 24, 25, 255, 5);   // empty
  GameWorld::goal(kAi, 3, 26, 27, 0xF0, 1);  // a role that reads -16
  GameWorld::goal(kAi, 4, 28, 29, 2, 3);
  call_(RebuildAiObjectives, VM_FN(RebuildAiObjectives), w(kAi));
  EXPECT_EQ(GameWorld::objectives(kAi), (Slots{{28, 29, 2, 3}, {22, 23, 0, 2}, {26, 27, 0xF0, 1}}));
  for (uint32_t s = 3; s < 32; ++s) {
    EXPECT_EQ(gg_read8(gg::g_aiObjectiveRole, kAi * 32u + s), 255) << s;
    EXPECT_EQ(gg_read8(gg::g_aiObjectivePriority, kAi * 32u + s), 0) << s;
  }
  EXPECT_EQ(GameWorld::goals(kAi).size(), 5u) << "the goals stay";
}

TEST_F(AiObjectivesTest, GoalsInsertByPriorityAndTheirShiftMovesEmptiedSlots) {
  add_goal(kAi, 1, 1, 0, 2);
  add_goal(kAi, 2, 2, 0, 2);
  add_goal(kAi, 2, 2, 0, 3);  // stopped by the lower entry
  add_goal(kAi, 3, 3, 0, 1);
  EXPECT_EQ(GameWorld::goals(kAi), (Slots{{1, 1, 0, 2}, {2, 2, 0, 2}, {3, 3, 0, 1}}));
  call_(RemoveAiStrategicGoalsNear, VM_FN(RemoveAiStrategicGoalsNear), w(kAi), w(0), w(1), w(1), w(0));
  EXPECT_EQ(GameWorld::goals(kAi), (Slots{{1, 1, 255, 2}, {2, 2, 0, 2}, {3, 3, 0, 1}})) << "a removed goal keeps its slot";
  add_goal(kAi, 4, 4, 0, 3);
  EXPECT_EQ(GameWorld::goals(kAi), (Slots{{4, 4, 0, 3}, {1, 1, 255, 2}, {2, 2, 0, 2}, {3, 3, 0, 1}}))
      << "the emptied slot with its priority moves down like any other";
  // Newcomers of priority 2 take the empty slot, which moves down before each of them until it falls
  // off with the goals below it; then an equal finds no place.
  for (int16_t s = 0; s < 16; ++s) add_goal(kAi, 50 + s, 9, 0, 2);
  Slots full = {{4, 4, 0, 3}};
  for (int16_t s = 0; s < 15; ++s) full.push_back({static_cast<int16_t>(50 + s), 9, 0, 2});
  EXPECT_EQ(GameWorld::goals(kAi), full);
  call_(ClearAiStrategicGoals, VM_FN(ClearAiStrategicGoals), w(kAi));
  EXPECT_TRUE(GameWorld::goals(kAi).empty());
  EXPECT_EQ(gg_read8(gg::g_aiGoalPriority, kAi * 16u), 0);
}

TEST_F(AiObjectivesTest, GoalsNearASquareGoByRoleAndWrappedDistance) {
  GameWorld::goal(kAi, 0, 10, 10, 0, 2);
  GameWorld::goal(kAi, 1, 11, 10, 0, 2);
  GameWorld::goal(kAi, 2, 10, 10, 1, 2);  // another role
  GameWorld::goal(kAi, 3, 78, 20, 0, 2);  // across the seam from (1, 21): distance 3
  GameWorld::goal(kAi, 4, 5, 20, 0, 2);   // distance 4
  call_(RemoveAiStrategicGoalsNear, VM_FN(RemoveAiStrategicGoalsNear), w(kAi), w(0), w(10), w(10), w(0));
  EXPECT_EQ(GameWorld::goals(kAi)[0][2], 255);
  EXPECT_EQ(GameWorld::goals(kAi)[1][2], 0) << "distance 0 is the square alone";
  EXPECT_EQ(GameWorld::goals(kAi)[2][2], 1);
  call_(RemoveAiStrategicGoalsNear, VM_FN(RemoveAiStrategicGoalsNear), w(kAi), w(0), w(1), w(21), w(3));
  EXPECT_EQ(GameWorld::goals(kAi)[3][2], 255) << "across the seam";
  EXPECT_EQ(GameWorld::goals(kAi)[4][2], 0) << "4 away";
  EXPECT_EQ(GameWorld::goals(kAi)[1][2], 0);
}

}  // namespace
