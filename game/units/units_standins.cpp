// STAND-IN(game): the stack ring of a square's units; the unit life cycle replaces it.
#include "game/units/units_standins.h"

#include "game/game_globals.h"
#include "machine/vm_regs.h"

namespace {
constexpr uint8_t kAlone = 255;
constexpr uint32_t kSlots = 128;
}  // namespace

uint32_t LinkUnitIntoStack(uint32_t ret, uint16_t nation, uint16_t unit, uint16_t stack_unit) {
  const UnitRecord added = unit_record(nation, unit);
  const UnitRecord there = unit_record(nation, stack_unit);
  if (there.next_in_stack() == kAlone) {
    there.set_next_in_stack(static_cast<uint8_t>(unit));
    added.set_next_in_stack(static_cast<uint8_t>(stack_unit));
  } else {
    added.set_next_in_stack(there.next_in_stack());
    there.set_next_in_stack(static_cast<uint8_t>(unit));
  }
  return vm_regs.ax;
}

uint32_t UnlinkUnitFromStack(uint32_t ret, uint16_t nation, uint16_t unit) {
  const UnitRecord leaving = unit_record(nation, unit);
  const uint8_t next = leaving.next_in_stack();
  if (next == kAlone) return vm_regs.ax;
  const UnitRecord successor = unit_record(nation, next);
  if (successor.next_in_stack() == unit) {
    successor.set_next_in_stack(kAlone);
  } else {
    // The whole ring is searched, so a stack of any size stays closed.
    uint8_t p = next;
    for (uint32_t i = 0; i < kSlots && p != kAlone && p < kSlots; ++i) {
      const UnitRecord r = unit_record(nation, p);
      if (r.next_in_stack() == unit) {
        r.set_next_in_stack(next);
        break;
      }
      p = r.next_in_stack();
    }
  }
  leaving.set_next_in_stack(kAlone);
  return vm_regs.ax;
}
