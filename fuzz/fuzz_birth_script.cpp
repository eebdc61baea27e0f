// Fuzzes the Birth script check over any bytes taken as the game's 30-byte script records, and the
// DOS pacing over the positions of every script it accepts: a refusal has its message, an accepted
// script's table is in frame order, and the frame never goes back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "present/birth/bs_script.h"

namespace {

void birth_script_check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<BirthScriptItem> items;
  for (size_t at = 0; at + kBsItemRecordBytes <= size && items.size() < 128; at += kBsItemRecordBytes)
    items.push_back(bs_item_from_record(data + at));
  int32_t p[kBsPositions];
  const char* message = nullptr;
  const int32_t r = bs_check_script(items.data(), static_cast<int32_t>(items.size()), p, &message);
  birth_script_check(message != nullptr);
  if (r != 0) {
    birth_script_check(r == -1 && message[0] != 0);
    return 0;
  }
  birth_script_check(message[0] == 0);
  for (int32_t s = 2; s <= kBsScenes; ++s) birth_script_check(p[s] > p[s - 1]);
  for (int32_t k = 2; k <= kBsCaptions; ++k) birth_script_check(p[kBsCaptionStartAt + k] > p[kBsCaptionEndAt + k - 1]);
  // The bytes after the records drive the DOS states.
  const size_t tail = items.size() * kBsItemRecordBytes;
  int32_t frame = 0;
  for (size_t at = tail; at + 8 <= size; at += 8) {
    DosBirthState dos;
    dos.kind = data[at] % 12;
    dos.value = static_cast<int8_t>(data[at + 1]);
    dos.kind_frame = data[at + 2] | data[at + 3] << 8;
    dos.kind_length = data[at + 4];
    dos.frame = data[at + 5] | data[at + 6] << 8;
    const int32_t next = bs_scene_item(p, dos, frame);
    birth_script_check(next >= frame);
    frame = next;
  }
  return 0;
}
