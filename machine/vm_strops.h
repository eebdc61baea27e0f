// The 16-bit string instructions as helpers over far addresses. Each takes its pointers and
// count by reference and leaves them as the instruction leaves SI, DI and CX: offsets advanced
// and wrapped inside their own segments, the count at 0 or where a compare or scan stopped.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// REP MOVSB / REP MOVSW, direction flag clear.
void vm_rep_movsb(FarPtr& dst, FarPtr& src, uint16_t& count);
void vm_rep_movsw(FarPtr& dst, FarPtr& src, uint16_t& count);
// One MOVSB (width 1) or MOVSW (width 2); with the direction flag set the offsets go down.
void vm_movs_dir(FarPtr& dst, FarPtr& src, uint32_t width, bool direction_flag);
// REP STOSB (width 1, the low byte of value) or REP STOSW (width 2).
void vm_rep_stos(FarPtr& dst, uint32_t value, uint16_t& count, uint32_t width);
// REPE CMPSB: 1 when the last compared bytes were equal (and for a count of 0).
int32_t vm_repe_cmpsb(FarPtr& a, FarPtr& b, uint16_t& count);
// REPNE SCASB: 1 when the byte was found (the pointer then lies just past it).
int32_t vm_repne_scasb(FarPtr& p, uint8_t value, uint16_t& count);
