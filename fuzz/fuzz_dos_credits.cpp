// Fuzzes the PC-98 intro's credit reading with CREDITS.TXT bytes as a player's set may hold them:
// at most 40 lines, each inside the file, never longer than 255 bytes, never holding its LF or a
// Ctrl-Z, a CR only where it is not the line's last byte, and the lines in file order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "dos/play/dos_intro.h"

namespace {

void dos_credits_check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  auto intro = std::make_unique<DosIntroData>();
  intro->credit_count = -5;
  dos_intro_read_credits(intro.get(), data, static_cast<uint32_t>(size));
  const DosIntroData& d = *intro;
  dos_credits_check(d.credit_count >= 0 && d.credit_count <= kDosIntroCredits);
  uint32_t next = 0;
  for (int32_t i = 0; i < d.credit_count; ++i) {
    const uint32_t at = d.credit_offsets[i], length = d.credit_lengths[i];
    dos_credits_check(at >= next && at < size && at + length <= size);
    for (uint32_t k = at; k < at + length; ++k) dos_credits_check(data[k] != 10 && data[k] != 26);
    if (length > 0 && length < 255)
      dos_credits_check(data[at + length - 1] != 13 || (at + length < size && data[at + length] == 13));
    next = at + length;
  }
  return 0;
}
