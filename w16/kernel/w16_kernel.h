// The Win16 KERNEL functions the game imports: file functions as emulated DOS calls, the global
// memory functions over the machine's blocks, huge copies and a few string and task functions.
// Where Windows would report its own state the answers are fixed (free memory, processor, path).
// The functions are declared from the import list (w16_imports.def, with their notes): the file
// functions are a DOS call each, every DOS error becoming HFILE_ERROR in the result's width; a
// global memory handle is a block's first selector + 2.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"
#include "w16/w16_imports.h"

inline constexpr int16_t kW16HfileError = -1;
inline constexpr uint32_t kW16GlobalMaxBytes = 0xFF0000;
inline constexpr uint32_t kW16WinFlags = 0x0429;  // protected mode, 486, enhanced mode, coprocessor
inline constexpr const char* kW16ModulePath = "C:\\QOR\\QOR.EXE";
inline constexpr const char* kW16LockedFreeText = "w16: GlobalFree of a locked block (Q16 rule: freed; logged once)";

// DOS calls that never cross a segment end, the buffer advancing as a huge pointer; a count of
// 0 is one call (a write of 0 cuts the file). Bytes moved, or -1 when nothing moved.
int32_t w16_huge_io(int16_t file, FarPtr buffer, int32_t bytes, int32_t write);

// 1 once a locked block has been freed (the message then went out).
int32_t w16_locked_free_logged();
