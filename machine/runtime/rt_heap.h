// The runtime's heap: malloc, calloc and free over far memory. Small requests are carved out of
// sub-heap segments (global blocks of 4 KiB or more kept in a list whose head lies in DGROUP),
// large or specially flagged ones become whole global blocks. Every structure lives in 16-bit
// memory, so block placement is the 16-bit program's, byte for byte.
#pragma once
#include <cstdint>

#include "machine/runtime/rt_dgroup.h"
#include "machine/vm_memory.h"

// Sub-heap segment header fields (offsets from the header at offset 0 of the segment).
inline constexpr uint16_t kRtSegNext = 0;        // far address of the next segment's header
inline constexpr uint16_t kRtSegPrev = 4;        // far address of the previous segment's header
inline constexpr uint16_t kRtSegSize = 8;        // segment size in bytes
inline constexpr uint16_t kRtSegFirstFree = 10;  // offset of the first free block, 0 = none
inline constexpr uint16_t kRtSegFreeBytes = 12;  // sum of the free blocks' sizes
inline constexpr uint16_t kRtSegFirstBlock = 14;

inline constexpr uint16_t kRtGmemMoveable = 0x0002;
inline constexpr uint16_t kRtGmemZeroInit = 0x0040;

namespace rt16 {

// Calling convention as for game functions: the caller has pushed the arguments (last first),
// calls with its 16-bit return address and the same arguments natively; far results in DX:AX.
uint32_t malloc(uint32_t ret, uint16_t size);
uint32_t calloc(uint32_t ret, uint16_t count, uint16_t size);
uint32_t free(uint32_t ret, FarPtr block);  // AX as it was

uint32_t __HeapAlloc(uint32_t ret, uint32_t size, uint16_t flags);
uint32_t __HeapCalloc(uint32_t ret, uint32_t count, uint32_t size, uint16_t flags);
uint32_t __HeapFree(uint32_t ret, FarPtr block, uint16_t flags);
// Size also in DX:AX; the result in ES:DI (and returned).
uint32_t __SubHeapAlloc(uint32_t ret, uint32_t size);
// Segment header in ES:DI, rounded size in AX: the block's far address, also in ES:DI, or 0
// (the 16-bit routine's carry) when no free block fits.
uint32_t __SubHeapSegAllocBlock(uint32_t ret, FarPtr header, uint16_t need);
// Address in ES:DI.
uint32_t __SubHeapFree(uint32_t ret, FarPtr block);
// Size also in DX:AX: selector:0000, 0000:0000 when GlobalAlloc fails, 0000:offset when
// GlobalLock gives a non-zero offset.
uint32_t __GlobalAllocLock(uint32_t ret, uint32_t size);
// Frees the global block of selector ES.
uint32_t __GlobalUnlockFreeES(uint32_t ret);
uint32_t __GetSubHeapHeader(uint32_t ret);
// ES:DI = the heap list head.
uint32_t __LoadSubHeapHeaderESDI(uint32_t ret);

// Calls from other runtime functions: the arguments pushed as the 16-bit caller did, the call,
// and the arguments dropped again. ret is the calling function's 16-bit address.
uint32_t rt_call_malloc(uint32_t ret, uint16_t size);
uint32_t rt_call_calloc(uint32_t ret, uint16_t count, uint16_t size);
uint32_t rt_call_free(uint32_t ret, FarPtr block);

}  // namespace rt16
