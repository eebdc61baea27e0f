// Code segment 1078: the computer players' objectives and strategic goals. A removed goal keeps its
// slot and priority, so the goals' shift moves emptied slots like any other; the objectives' shift
// leaves slots of priority 0 where they are.
#include "game/ai/ai_objectives.h"

#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/map/map_squares.h"
#include "game/units/units_utilities.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

namespace {

using game_words::s16;
using game_words::u16;

constexpr uint32_t kUnitRole = 18;
constexpr uint16_t kHandled = 0x10, kKeepStatus = 0xF0;

// One nation's list: the four byte tables and its slot count.
struct SlotTable {
  const GameGlobal &x, &y, &role, &priority;
  uint32_t slots;

  uint32_t at(uint16_t nation, int32_t slot) const { return nation * slots + static_cast<uint32_t>(slot); }
  int16_t priority_of(uint16_t nation, int32_t slot) const { return static_cast<int8_t>(gg_read8(priority, at(nation, slot))); }
  uint8_t role_of(uint16_t nation, int32_t slot) const { return gg_read8(role, at(nation, slot)); }
  void copy(uint16_t nation, int32_t from, int32_t to) const {
    for (const GameGlobal* g : {&x, &y, &role, &priority}) gg_write8(*g, at(nation, to), gg_read8(*g, at(nation, from)));
  }
  void put(uint16_t nation, int32_t slot, uint16_t sx, uint16_t sy, uint16_t r, uint16_t p) const {
    gg_write8(x, at(nation, slot), sx);
    gg_write8(y, at(nation, slot), sy);
    gg_write8(role, at(nation, slot), r);
    gg_write8(priority, at(nation, slot), p);
  }
  void clear(uint16_t nation) const {
    for (uint32_t s = 0; s < slots; ++s) {
      gg_write8(role, at(nation, s), kAiEmptySlot);
      gg_write8(priority, at(nation, s), 0);
    }
  }
  // The same square and role already wanted at the same or a lower priority.
  bool holds(uint16_t nation, uint16_t sx, uint16_t sy, uint16_t r, uint16_t p) const {
    for (uint32_t s = 0; s < slots; ++s)
      if (gg_read8(x, at(nation, s)) == sx && gg_read8(y, at(nation, s)) == sy && role_of(nation, s) == r &&
          priority_of(nation, s) <= s16(p))
        return true;
    return false;
  }
  // The first slot that is empty or of a lower priority, -1 when every slot outranks or equals it.
  int32_t place(uint16_t nation, uint16_t p) const {
    for (uint32_t s = 0; s < slots; ++s)
      if (role_of(nation, s) == kAiEmptySlot || priority_of(nation, s) < s16(p)) return static_cast<int32_t>(s);
    return -1;
  }
  // The entry at its place, the list's own shift making room; nothing when it has no place.
  void insert(uint32_t (*shift)(uint32_t, uint16_t, uint16_t), uint32_t from, uint16_t nation, uint16_t sx,
              uint16_t sy, uint16_t r, uint16_t p) const {
    const int32_t s = place(nation, p);
    if (s < 0) return;
    rt_call_caller_pops(shift, from, nation, u16(s));
    put(nation, s, sx, sy, r, p);
  }
  // Slots first to the last but one move one down, unless their priority is 0; the last is lost.
  void shift_down(uint16_t nation, uint16_t first) const {
    for (int32_t i = static_cast<int32_t>(slots) - 2; i >= s16(first); --i)
      if (priority_of(nation, i) != 0) copy(nation, i, i + 1);
  }
};

const SlotTable kObjectives{gg::g_aiObjectiveX, gg::g_aiObjectiveY, gg::g_aiObjectiveRole, gg::g_aiObjectivePriority,
                            kAiObjectiveSlots};
const SlotTable kGoals{gg::g_aiGoalX, gg::g_aiGoalY, gg::g_aiGoalRole, gg::g_aiGoalPriority, kAiGoalSlots};

int16_t unit_role(uint32_t type) {
  return s16(vm_read16(gg_byte_addr(gg::g_unitTypes, type * gg::g_unitTypes.element_bytes + kUnitRole)));
}

// The first unit of the role on the square's body that reaches it with half its moves goes there now.
void hand_over(uint32_t from, uint16_t nation, uint16_t x, uint16_t y, uint16_t role) {
  const uint16_t body = u16(rt_call_caller_pops(GetBodyId, from, x, y));
  for (uint16_t s = 0; s < kGgUnitSlots; ++s) {
    const UnitRecord u = unit_record(nation, s);
    if (u.type() == kGgFreeSlot || u.moves_left() == 0 || unit_role(u.type()) != s16(role)) continue;
    if (u16(rt_call_caller_pops(GetBodyId, from, uint16_t{u.x()}, uint16_t{u.y()})) != body) continue;
    const int16_t d = s16(rt_call_caller_pops(MapDistance, from, uint16_t{u.x()}, x, uint16_t{u.y()}, y));
    if (u.moves_left() < 2 * d) continue;
    u.set_goto_x(x);
    u.set_goto_y(y);
    u.set_status((u.status() | kHandled) & kKeepStatus);
    return;
  }
}

}  // namespace

uint32_t AddAiObjective(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y, uint16_t role, uint16_t priority) {
  return fr_framed(VM_FN(AddAiObjective), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(AddAiObjective);
    if (kObjectives.holds(nation, x, y, role, priority)) return;
    if (nation == gg_read16(gg::g_activeQor) && nation != gg_read16(gg::g_humanPlayer) && (role == 3 || role == 4))
      hand_over(from, nation, x, y, role);
    kObjectives.insert(ShiftAiObjectivesDown, from, nation, x, y, role, priority);
  });
}

uint32_t ShiftAiObjectivesDown(uint32_t ret, uint16_t nation, uint16_t first) {
  return fr_framed(VM_FN(ShiftAiObjectivesDown), ret, [&](uint16_t) { kObjectives.shift_down(nation, first); });
}

uint32_t RebuildAiObjectives(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(RebuildAiObjectives), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(RebuildAiObjectives);
    kObjectives.clear(nation);
    for (uint32_t g = 0; g < kAiGoalSlots; ++g) {
      const uint8_t role = kGoals.role_of(nation, g);
      if (role == kAiEmptySlot || static_cast<int8_t>(role) > 2) continue;
      const uint32_t i = kGoals.at(nation, g);
      rt_call_caller_pops(AddAiObjective, from, nation, uint16_t{gg_read8(gg::g_aiGoalX, i)},
                          uint16_t{gg_read8(gg::g_aiGoalY, i)}, u16(static_cast<int8_t>(role)),
                          u16(kGoals.priority_of(nation, g)));
    }
  });
}

uint32_t AddAiStrategicGoal(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y, uint16_t role, uint16_t priority) {
  return fr_framed(VM_FN(AddAiStrategicGoal), ret, [&](uint16_t) {
    if (kGoals.holds(nation, x, y, role, priority)) return;
    kGoals.insert(ShiftAiStrategicGoalsDown, VM_FROM(AddAiStrategicGoal), nation, x, y, role, priority);
  });
}

uint32_t ShiftAiStrategicGoalsDown(uint32_t ret, uint16_t nation, uint16_t first) {
  return fr_framed(VM_FN(ShiftAiStrategicGoalsDown), ret, [&](uint16_t) { kGoals.shift_down(nation, first); });
}

uint32_t ClearAiStrategicGoals(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(ClearAiStrategicGoals), ret, [&](uint16_t) { kGoals.clear(nation); });
}

uint32_t RemoveAiStrategicGoalsNear(uint32_t ret, uint16_t nation, uint16_t role, uint16_t x, uint16_t y,
                                    uint16_t distance) {
  return fr_framed(VM_FN(RemoveAiStrategicGoalsNear), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(RemoveAiStrategicGoalsNear);
    for (uint32_t g = 0; g < kAiGoalSlots; ++g) {
      const uint32_t i = kGoals.at(nation, g);
      if (kGoals.role_of(nation, g) != role) continue;
      const int16_t d = s16(rt_call_caller_pops(MapDistance, from, x, uint16_t{gg_read8(gg::g_aiGoalX, i)}, y,
                                                uint16_t{gg_read8(gg::g_aiGoalY, i)}));
      if (d <= s16(distance)) gg_write8(gg::g_aiGoalRole, i, kAiEmptySlot);
    }
  });
}
