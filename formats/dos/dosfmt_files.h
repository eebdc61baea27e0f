// The DOS edition's file list: 163 files and two derived digests, asked for by index. Names,
// sizes and digests come from the pinned identities (host_pinned.h); membership and kind follow
// from the index ranges below.
#pragma once
#include <cstdint>

inline constexpr int32_t kDosFileCount = 163;
inline constexpr int32_t kDosListCount = 165;
inline constexpr int32_t kDosProgramFile = 0;
inline constexpr int32_t kDosDriverFile = 1;
inline constexpr int32_t kDosFontFile = 2;
inline constexpr int32_t kDosUnpackedFile = 158;
inline constexpr int32_t kDosRootDigest = 163;
inline constexpr int32_t kDosRelocDigest = 164;

enum DosMembership : uint8_t { kDosRequired = 1, kDosStandIn = 2, kDosDerived = 3, kDosSoundDriver = 4 };
enum DosFileKind : uint8_t {
  kDosKindProgram = 1,
  kDosKindDriver = 2,
  kDosKindFonts = 3,
  kDosKindPicture = 4,
  kDosKindPalette = 5,
  kDosKindLineText = 6,
  kDosKindKeyedText = 7,
  kDosKindDigest = 8,
  kDosKindSoundDriver = 9,
};

struct PinnedFile;

struct DosFileEntry {
  const char* name;
  uint32_t size;
  uint8_t membership;
  uint8_t kind;
  const PinnedFile* pinned;  // the row that holds its size and digest
};

// Entry n of the list (0-164) from the table in force; a zeroed entry outside.
DosFileEntry dos_file_entry(int32_t n);
