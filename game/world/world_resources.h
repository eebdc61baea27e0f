// Code segment 1190, the resource manager of the game's five resource files (big-endian resource
// forks): opening a file reads its map once into nodes of global memory (RFile, ResType, ResEntry),
// a fetch reads one resource into a new block with one seek and one read, and a release frees it.
// Game-function convention (see game/map/map_screen_buffer.h); 32-bit results in DX:AX.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// The nodes' field offsets.
namespace rfile {
inline constexpr uint32_t kHandle = 0, kReserved = 2, kDataOffset = 6, kMapOffset = 10, kAttributes = 14, kNext = 16;
inline constexpr uint32_t kBytes = 18;
}  // namespace rfile
namespace restype {
inline constexpr uint32_t kCode = 0, kCount = 4, kEntryHead = 6, kNext = 8;
inline constexpr uint32_t kBytes = 10;
}  // namespace restype
namespace resentry {
inline constexpr uint32_t kId = 0, kAttributes = 2, kOffset = 4, kLength = 8, kName = 12, kFileIndex = 44,
                          kLoaded = 45, kData = 46, kNext = 48;
inline constexpr uint32_t kBytes = 50;
inline constexpr uint32_t kNameChars = 31;
}  // namespace resentry

// The image the map is read from, and the largest file the manager takes.
inline constexpr uint32_t kResImageBytes = 1500000;

// 0 opened and indexed; 1 not opened (missing, damaged, larger than 1,500,000 bytes, or no memory
// for its nodes: nothing is then kept and the file is closed).
uint32_t OpenResFile(uint32_t ret, FarPtr name);
uint32_t OpenResFileStdio(uint32_t ret, FarPtr name);
// The new RFile appended to the file list (0 when no node could be had).
uint32_t AddRFileFromImage(uint32_t ret, uint16_t file);
uint32_t AddRFileFromStream(uint32_t ret, FarPtr stream);
// The type's node, found or appended (0 when no node could be had).
uint32_t AddType(uint32_t ret, FarPtr code);
// A new entry at the front of the locked type's list (0 when no node could be had).
uint32_t NewResource(uint32_t ret, FarPtr type);
// AL 1 when the four bytes are equal.
uint32_t ResTypeCodesEqual(uint32_t ret, FarPtr a, FarPtr b);
// Big-endian readers at the huge cursor *cursor, which they advance.
uint32_t ReadBEWordFromImage(uint32_t ret, FarPtr cursor);
uint32_t ReadBEShortFromImage(uint32_t ret, FarPtr cursor);
uint32_t ReadBELongFromImage(uint32_t ret, FarPtr cursor);
// Big-endian readers of a stream, built in floating point; a byte missing at its end counts as -1.
uint32_t ReadBEWordFromStream(uint32_t ret, FarPtr stream);
uint32_t ReadBEShortFromStream(uint32_t ret, FarPtr stream);
uint32_t ReadBELongFromStream(uint32_t ret, FarPtr stream);

// A new block holding the resource, read now; 0 when there is none.
uint32_t GetResource(uint32_t ret, FarPtr code, uint16_t id);
uint32_t GetNamedResource(uint32_t ret, FarPtr code, FarPtr name);
// Frees a block from a fetch (0 frees nothing).
uint32_t ReleaseResource(uint32_t ret, uint16_t handle);
// Closes the files and frees the nodes; nothing when no file was ever opened.
uint32_t DisposeResourceMgr(uint32_t ret);
uint32_t FindResType(uint32_t ret, FarPtr code);
// AL 1 when the names agree in positions 1 to 31, letter case ignored.
uint32_t EqualResName(uint32_t ret, FarPtr a, FarPtr b);
// The entry's resource read into a new block; 0 (after the game's message) when no block could be had.
uint32_t RestoMem(uint32_t ret, uint16_t entry);
uint32_t GetRFileByIndex(uint32_t ret, uint16_t index);
uint32_t FindResEntryByDataHandle(uint32_t ret, uint16_t handle);
uint32_t ZapRes(uint32_t ret, uint16_t entry);
uint32_t ClearResEntryData(uint32_t ret, uint16_t entry);
