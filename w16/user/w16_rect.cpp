// The four rectangle functions the game imports. Fields are 16-bit and wrap as the 16-bit program
// computed them; every access goes through the checked far accessors, so a bad pointer faults.
#include <cstdint>

#include "machine/vm_memory.h"
#include "w16/w16_imports.h"

namespace {

void add_to_field(FarPtr rect, uint32_t offset, int32_t delta) {
  const FarPtr field = vm_far_add(rect, offset);
  vm_write16(field, static_cast<uint16_t>(vm_read16(field) + static_cast<uint32_t>(delta)));
}

}  // namespace

void InflateRect(FarPtr rect, int16_t dx, int16_t dy) {
  add_to_field(rect, 0, -dx);
  add_to_field(rect, 2, -dy);
  add_to_field(rect, 4, dx);
  add_to_field(rect, 6, dy);
}

void OffsetRect(FarPtr rect, int16_t dx, int16_t dy) {
  add_to_field(rect, 0, dx);
  add_to_field(rect, 2, dy);
  add_to_field(rect, 4, dx);
  add_to_field(rect, 6, dy);
}

void SetRect(FarPtr rect, int16_t left, int16_t top, int16_t right, int16_t bottom) {
  vm_write16(rect, static_cast<uint16_t>(left));
  vm_write16(vm_far_add(rect, 2), static_cast<uint16_t>(top));
  vm_write16(vm_far_add(rect, 4), static_cast<uint16_t>(right));
  vm_write16(vm_far_add(rect, 6), static_cast<uint16_t>(bottom));
}

int16_t PtInRect(FarPtr rect, uint32_t point) {
  const auto field = [rect](uint32_t offset) { return static_cast<int16_t>(vm_read16(vm_far_add(rect, offset))); };
  const auto x = static_cast<int16_t>(point & 0xFFFF);
  const auto y = static_cast<int16_t>(point >> 16);
  return x >= field(0) && x < field(4) && y >= field(2) && y < field(6) ? 1 : 0;
}
