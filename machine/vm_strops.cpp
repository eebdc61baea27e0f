// The string-instruction helpers. Each element goes through the checked accessors, so a word
// at offset 0xFFFF faults as it would on the 16-bit processor instead of wrapping.
#include "machine/vm_strops.h"

// Bytes go one at a time, upward, so with dst one past src the first byte is repeated through the
// whole run. A block copy would lose that.
void vm_rep_movsb(FarPtr& dst, FarPtr& src, uint16_t& count) {
  while (count != 0) {
    vm_write8(dst, vm_read8(src));
    src = vm_far_add(src, 1);
    dst = vm_far_add(dst, 1);
    --count;
  }
}

void vm_rep_movsw(FarPtr& dst, FarPtr& src, uint16_t& count) {
  while (count != 0) {
    vm_write16(dst, vm_read16(src));
    src = vm_far_add(src, 2);
    dst = vm_far_add(dst, 2);
    --count;
  }
}

void vm_movs_dir(FarPtr& dst, FarPtr& src, uint32_t width, bool direction_flag) {
  if (width == 2) {
    vm_write16(dst, vm_read16(src));
  } else {
    vm_write8(dst, vm_read8(src));
  }
  // For a word going down, 0u - width is 0xFFFFFFFE, which lowers a 16-bit offset by 2.
  const uint32_t step = direction_flag ? 0u - width : width;
  src = vm_far_add(src, step);
  dst = vm_far_add(dst, step);
}

void vm_rep_stos(FarPtr& dst, uint32_t value, uint16_t& count, uint32_t width) {
  while (count != 0) {
    if (width == 2) {
      vm_write16(dst, value);
    } else {
      vm_write8(dst, value);
    }
    dst = vm_far_add(dst, width == 2 ? 2 : 1);
    --count;
  }
}

int32_t vm_repe_cmpsb(FarPtr& a, FarPtr& b, uint16_t& count) {
  int32_t equal = 1;
  while (count != 0) {
    equal = vm_read8(a) == vm_read8(b);
    a = vm_far_add(a, 1);
    b = vm_far_add(b, 1);
    --count;
    // The test follows the step, so the pointers end just past the differing bytes and the count
    // includes them.
    if (!equal) break;
  }
  return equal;
}

int32_t vm_repne_scasb(FarPtr& p, uint8_t value, uint16_t& count) {
  while (count != 0) {
    const bool found = vm_read8(p) == value;
    p = vm_far_add(p, 1);
    --count;
    // A match on the last byte also leaves count at 0; the result alone tells it from a miss.
    if (found) return 1;
  }
  return 0;
}
