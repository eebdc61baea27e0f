// The Win16 KERNEL functions the game imports: file functions as emulated DOS calls, the global
// memory functions over the machine's blocks, huge copies and a few string and task functions.
// Where Windows would report its own state the answers are fixed (free memory, processor, path).
// Prototypes are those of the import list (w16_imports.def), which the adapters call.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

inline constexpr int16_t kW16HfileError = -1;
inline constexpr uint32_t kW16GlobalMaxBytes = 0xFF0000;
inline constexpr uint32_t kW16WinFlags = 0x0429;  // protected mode, 486, enhanced mode, coprocessor
inline constexpr const char* kW16ModulePath = "C:\\QOR\\QOR.EXE";
inline constexpr const char* kW16LockedFreeText = "w16: GlobalFree of a locked block (Q16 rule: freed; logged once)";

// File functions: a DOS call each; every DOS error becomes HFILE_ERROR in the result's width.
int16_t _lopen(FarPtr path, int16_t mode);
int16_t _lcreat(FarPtr path, int16_t attribute);
int16_t _lclose(int16_t file);
int32_t _llseek(int16_t file, int32_t offset, int16_t origin);
uint16_t _lread(int16_t file, FarPtr buffer, uint16_t bytes);
// Lets the window-position patch rewrite the buffer first, then writes it.
uint16_t _lwrite(int16_t file, FarPtr buffer, uint16_t bytes);
int32_t _hread(int16_t file, FarPtr buffer, int32_t bytes);
int32_t _hwrite(int16_t file, FarPtr buffer, int32_t bytes);
// DOS calls that never cross a segment end, the buffer advancing as a huge pointer; a count of
// 0 is one call (a write of 0 cuts the file). Bytes moved, or -1 when nothing moved.
int32_t w16_huge_io(int16_t file, FarPtr buffer, int32_t bytes, int32_t write);

// Global memory. A handle is a block's first selector + 2.
uint16_t GlobalAlloc(uint16_t flags, uint32_t size);
// 0, or the handle itself when it is not a live block. A locked block is freed all the same.
uint16_t GlobalFree(uint16_t handle);
// first selector:0000, or 0.
FarPtr GlobalLock(uint16_t handle);
// 1 while still locked after this unlock, else 0.
int16_t GlobalUnlock(uint16_t handle);
// The size rounded up to 32 bytes, or 0.
uint32_t GlobalSize(uint16_t handle);
// DX = the block's first selector, AX = its handle, for any tile's selector; else 0.
uint32_t GlobalHandle(uint16_t selector);
uint32_t GlobalCompact(uint32_t min_free);
uint32_t GetFreeSpace(uint16_t flags);
uint16_t GetFreeSystemResources(uint16_t kind);
// 1 once a locked block has been freed (the message then went out).
int32_t w16_locked_free_logged();

// Huge copy, tiles crossed as huge pointers; chrome tags follow when tagging is on. A count of
// 0 or less copies nothing.
void hmemcpy(FarPtr dest, FarPtr source, int32_t bytes);
// The destination, or 0 when either selector is 0.
FarPtr lstrcpy(FarPtr dest, FarPtr source);
int16_t lstrlen(FarPtr text);

int16_t GetModuleFileName(uint16_t instance, FarPtr filename, int16_t size);
FarPtr GetDOSEnvironment();
uint32_t GetWinFlags();
FarPtr MakeProcInstance(FarPtr proc, uint16_t instance);
void FreeProcInstance(FarPtr proc);
