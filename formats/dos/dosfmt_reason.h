// The reason codes that every reader of the DOS data answers with, and their texts, which the
// DOS data set quotes in its messages.
#pragma once
#include <cstdint>

enum DosReason : int32_t {
  kDosDecoded = 0,
  kDosTruncated = 1,
  kDosMzHeader = 2,
  kDosExepack = 3,
  kDosPictureChunk = 4,
  kDosPictureSize = 5,
  kDosLzwCode = 6,
  kDosFontLayout = 7,
  kDosTextRecord = 8,
  kDosShapeCut = 9,
};

// "decoded" ... "the shape cut"; "an unknown error" for any other code.
const char* dos_reason_text(int32_t code);
