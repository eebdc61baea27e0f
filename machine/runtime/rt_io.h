// The runtime's handle layer: open, read, write, seek, query, close and delete files by DOS
// handle over the emulated INT 21h, with the per-handle flag words in DGROUP, text mode (CR LF
// pairs and the Ctrl-Z end mark) and the DOS error to errno mapping of __IOerror.
#pragma once
#include <cstdint>

#include "machine/runtime/rt_dgroup.h"
#include "machine/vm_memory.h"

// Sizes of the runtime's tables in DGROUP (their offsets are in rt_dgroup.def).
inline constexpr uint32_t kRtHandleCount = 20;                   // entries of _openfd and of _streams
inline constexpr uint32_t kRtDosErrorToSvEntries = 89;

// _openfd bits.
inline constexpr uint16_t kRtFdReadOnly = 0x0001;
inline constexpr uint16_t kRtFdWriteOnly = 0x0002;
inline constexpr uint16_t kRtFdReadWrite = 0x0004;
inline constexpr uint16_t kRtFdSharing = 0x00F0;
inline constexpr uint16_t kRtFdWritable = 0x0100;  // the read-only attribute was clear at open
inline constexpr uint16_t kRtFdEof = 0x0200;       // Ctrl-Z seen
inline constexpr uint16_t kRtFdAppend = 0x0800;
inline constexpr uint16_t kRtFdChanged = 0x1000;
inline constexpr uint16_t kRtFdDevice = 0x2000;
inline constexpr uint16_t kRtFdText = 0x4000;
inline constexpr uint16_t kRtFdBinary = 0x8000;

// open flags that differ in meaning from the flag word's bits of the same value.
inline constexpr uint16_t kRtOpenCreate = 0x0100;
inline constexpr uint16_t kRtOpenTruncate = 0x0200;
inline constexpr uint16_t kRtOpenExclusive = 0x0400;

// create permission bits.
inline constexpr uint16_t kRtPermWrite = 0x0080;
inline constexpr uint16_t kRtPermRead = 0x0100;

// The fault messages of the console hooks (a text-window environment this system never has).
inline constexpr const char* kRtReadHookMessage = "1000:1786 lcall [_ReadBufFPtr]: no console read hook exists";
inline constexpr const char* kRtWriteHookMessage = "1000:3FFA lcall [_WriteBufFPtr]: no EasyWin write hook exists";

// Calling convention as for game functions: the caller has pushed the arguments (caller-pops
// functions last first; the near ones below pop their own, the first listed at the lowest
// address), calls with its 16-bit return address and the same arguments natively. Results in AX
// or DX:AX, returned natively (AX zero-extended, or DX x 65536 + AX); -1 is 0xFFFF (0xFFFFFFFF
// for lseek).

namespace rt16 {

// Near, pops 2: sets errno and _doserrno from a DOS error code (or a negated errno value).
uint32_t __IOerror(uint32_t ret, uint16_t code);
// Near, pops 6 and 2.
uint32_t __DOScreate(uint32_t ret, uint16_t attribute, FarPtr path);
uint32_t __DOStruncate(uint32_t ret, uint16_t handle);

uint32_t isatty(uint32_t ret, uint16_t handle);
uint32_t lseek(uint32_t ret, uint16_t handle, uint32_t offset, uint16_t whence);
uint32_t _read(uint32_t ret, uint16_t handle, FarPtr buffer, uint16_t count);
uint32_t unlink(uint32_t ret, FarPtr path);
uint32_t _chmod(uint32_t ret, FarPtr path, uint16_t function, uint16_t attribute);
uint32_t close(uint32_t ret, uint16_t handle);
uint32_t _close(uint32_t ret, uint16_t handle);
uint32_t eof(uint32_t ret, uint16_t handle);
uint32_t open(uint32_t ret, FarPtr path, uint16_t oflag, uint16_t pmode);
uint32_t _open(uint32_t ret, FarPtr path, uint16_t oflag);
uint32_t read(uint32_t ret, uint16_t handle, FarPtr buffer, uint16_t count);
uint32_t __write(uint32_t ret, uint16_t handle, FarPtr buffer, uint16_t count);
uint32_t _write(uint32_t ret, uint16_t handle, FarPtr buffer, uint16_t count);
// argdx is the far value of its two stack words (first word in the low half).
uint32_t ioctl(uint32_t ret, uint16_t handle, uint16_t function, uint32_t argdx, uint16_t argcx);
// The 16-bit program's jump stubs: they run __write and read with the caller's return address.
uint32_t write(uint32_t ret, uint16_t handle, FarPtr buffer, uint16_t count);
uint32_t _readEntry(uint32_t ret, uint16_t handle, FarPtr buffer, uint16_t count);

// Calls from other runtime functions: the arguments pushed as the 16-bit caller did, the call,
// and the arguments dropped again. ret is the calling function's 16-bit address.
uint32_t rt_call_IOerror(uint32_t ret, uint16_t code);
uint32_t rt_call_isatty(uint32_t ret, uint16_t handle);
uint32_t rt_call_lseek(uint32_t ret, uint16_t handle, uint32_t offset, uint16_t whence);
uint32_t rt_call_read(uint32_t ret, uint16_t handle, FarPtr buffer, uint16_t count);
uint32_t rt_call_write(uint32_t ret, uint16_t handle, FarPtr buffer, uint16_t count);
uint32_t rt_call_unlink(uint32_t ret, FarPtr path);
uint32_t rt_call_close(uint32_t ret, uint16_t handle);
uint32_t rt_call_eof(uint32_t ret, uint16_t handle);
uint32_t rt_call_open(uint32_t ret, FarPtr path, uint16_t oflag, uint16_t pmode);

// The flag word of a handle below 20 (0 for any other handle).
uint16_t rt_openfd(uint32_t handle);

}  // namespace rt16
