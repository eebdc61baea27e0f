// Fuzzes the saved-game summary and the run-length decoding under it with saved-game files as they come
// from a player's folder: the input's first byte chooses the decoding's capacity, the rest is the file.
// Nothing may be written past the 107,194-byte unpack buffer or the capacity (the guard bytes after each
// stay as they were, and ASan watches the rest), the decoding must agree with a plain one, and a valid
// summary has a nation 0-7, a difficulty 0-4 and terminated names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dos/play/dos_saves.h"

namespace {

constexpr size_t kFuzzGuard = 64;

void dos_saves_check(bool ok) {
  if (!ok) std::abort();
}

size_t plain_unpack(const uint8_t* in, size_t n, size_t capacity) {
  size_t out = 0;
  for (size_t i = 0; i < n;) {
    const size_t count = in[i] & 0x7F;
    if (out + count > capacity) break;
    if (in[i] >= 0x80) {
      const size_t taken = count < n - i - 1 ? count : n - i - 1;
      out += taken;
      i += 1 + taken;
    } else {
      if (i + 1 >= n) break;
      out += count;
      i += 2;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static std::vector<uint8_t> unpack(kDosSaveUnpackBytes + kFuzzGuard);
  const uint8_t* file = data + 1;
  const size_t length = size - 1;
  std::memset(unpack.data() + kDosSaveUnpackBytes, 0xA5, kFuzzGuard);
  DosSaveSummary summary{};
  const int32_t valid = dos_save_summary(file, length, unpack.data(), &summary);
  for (size_t i = 0; i < kFuzzGuard; ++i) dos_saves_check(unpack[kDosSaveUnpackBytes + i] == 0xA5);
  dos_saves_check(summary.leader_name[sizeof summary.leader_name - 1] == 0 &&
                  summary.nation_name[sizeof summary.nation_name - 1] == 0);
  if (valid)
    dos_saves_check(summary.nation >= 0 && summary.nation <= 7 && summary.difficulty >= 0 && summary.difficulty <= 4);
  // The decoding alone at a capacity of the first byte's choosing.
  const size_t capacity = static_cast<size_t>(data[0]) * 421;
  std::vector<uint8_t> out(capacity + kFuzzGuard, 0x5A);
  const uint64_t got = dos_save_unpack(file, length, out.data(), capacity);
  dos_saves_check(got <= capacity && got == plain_unpack(file, length, capacity));
  for (size_t i = capacity; i < out.size(); ++i) dos_saves_check(out[i] == 0x5A);
  return 0;
}
