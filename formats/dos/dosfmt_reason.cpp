// The reason texts, in code order.
#include "formats/dos/dosfmt_reason.h"

// Looks the text up by using the code as an index, so the table's order must match the enum; codes
// outside 0 to 9 never reach it.
const char* dos_reason_text(int32_t code) {
  static const char* const kTexts[] = {"decoded",        "it is truncated", "an MZ header",   "its EXEPACK data",
                                       "a picture chunk", "a picture size",  "an LZW code",    "the font layout",
                                       "a text record",  "the shape cut"};
  if (code < 0 || code > 9) return "an unknown error";
  return kTexts[code];
}
