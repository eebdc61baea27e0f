// Code segments 1140 and 1148: the game's own file routines over a FileSpec record, and the empty
// routine the shutdown calls. Game-function convention (see game/map/map_screen_buffer.h); each
// gives 0 for success and 1 for failure and shows nothing.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// The FileSpec record: a handle word, two words nobody reads here, the path's length and the path.
namespace file_spec {
inline constexpr uint16_t kHandle = 0, kPathLength = 6, kPath = 8;
inline constexpr uint16_t kBytes = 266;
inline constexpr uint16_t kPathBytes = 258;  // with the NUL
}  // namespace file_spec

// The open flags the game passes.
inline constexpr uint16_t kFileSpecReadOnly = 0x8001;
inline constexpr uint16_t kFileSpecReadWrite = 0x8004;
inline constexpr uint16_t kFileSpecWriteCreate = 0x8102;
inline constexpr uint16_t kFileSpecReadWriteCreate = 0x8104;

uint32_t MakeFileSpec(uint32_t ret, FarPtr name, FarPtr spec);
uint32_t CreateFileSpec(uint32_t ret, FarPtr spec, uint16_t unused);
uint32_t OpenFileSpec(uint32_t ret, FarPtr spec, uint16_t flags, FarPtr handle_out);
// Up to count bytes into the huge destination in pieces of at most 32 KiB; the end of the file
// early is no error. The total (when total is not 0:0) is stored unless a read fails.
uint32_t ReadFileSpec(uint32_t ret, FarPtr spec, uint32_t count, FarPtr destination, FarPtr total);
// 0 when all count bytes were written; the total as for reading.
uint32_t WriteFileSpec(uint32_t ret, FarPtr spec, uint32_t count, FarPtr source, FarPtr total);
// The file's length into *length; the position stays where it was.
uint32_t GetFileSpecEOF(uint32_t ret, FarPtr spec, FarPtr length);
uint32_t CloseFileSpec(uint32_t ret, FarPtr spec);
// Deletes nothing: 1.
uint32_t DeleteFileSpecStub(uint32_t ret, FarPtr spec);
// Empty in the game as well: it enters and leaves.
uint32_t DebugShutdownStub(uint32_t ret);
