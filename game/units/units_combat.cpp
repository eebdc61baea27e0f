// Code segment 1050: the stack ring's two updates.
#include "game/units/units_combat.h"

#include "game/game_globals.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

namespace {
constexpr uint8_t kAlone = 255;
}  // namespace

uint32_t LinkUnitIntoStack(uint32_t ret, uint16_t nation, uint16_t unit, uint16_t stack_unit) {
  return fr_framed(VM_FN(LinkUnitIntoStack), ret, [&](uint16_t) {
    const UnitRecord added = unit_record(nation, unit);
    const UnitRecord there = unit_record(nation, stack_unit);
    if (there.next_in_stack() == kAlone) {
      there.set_next_in_stack(unit & 0xFFu);
      added.set_next_in_stack(stack_unit & 0xFFu);
    } else {
      added.set_next_in_stack(there.next_in_stack());
      there.set_next_in_stack(unit & 0xFFu);
    }
  });
}

uint32_t UnlinkUnitFromStack(uint32_t ret, uint16_t nation, uint16_t unit) {
  return fr_framed(VM_FN(UnlinkUnitFromStack), ret, [&](uint16_t) {
    const UnitRecord leaving = unit_record(nation, unit);
    const uint8_t successor = leaving.next_in_stack();
    if (successor == kAlone) return;
    const UnitRecord next = unit_record(nation, successor);
    if (next.next_in_stack() == unit) {
      next.set_next_in_stack(kAlone);
    } else {
      // The predecessor is searched all the way round: a ring holds at most a nation's slots, so
      // every ring closes again however many units stand on the square.
      uint8_t p = successor;
      for (uint32_t tested = 0; tested < kGgUnitSlots && p != kAlone; ++tested) {
        const UnitRecord r = unit_record(nation, p);
        if (r.next_in_stack() == unit) {
          r.set_next_in_stack(successor);
          break;
        }
        p = r.next_in_stack();
      }
    }
    leaving.set_next_in_stack(kAlone);
  });
}
