// The saved-game services every presentation's list shares: no state, so one copy serves every look.
#include <cassert>
#include <cstring>

#include "dos/play/dos_saves.h"

namespace {

// Picks, orders and names saved games and reads the few fields a list shows. Sorting keeps only
// the first kDosSavesListed entries in list order, and the free-name search ignores ASCII letter
// case. A summary takes a file either as a plain image of kDosSaveOldImage bytes or run-length
// packed; a packed one is first expanded into the caller's buffer. Little-endian words and name
// records are then read at offsets set by the layout. Callers own every buffer.
char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// 1 when a goes before b: newer, or at equal times smaller by name folded, then exactly.
bool goes_before(const HostFileEntry& a, const HostFileEntry& b) {
  if (a.write_time != b.write_time) return a.write_time > b.write_time;
  // The second pass gives names that differ only in case a fixed order: 'A' (65) before 'a' (97).
  for (int32_t pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < sizeof a.name; ++i) {
      auto x = static_cast<uint8_t>(pass == 0 ? fold(a.name[i]) : a.name[i]);
      auto y = static_cast<uint8_t>(pass == 0 ? fold(b.name[i]) : b.name[i]);
      if (x != y) return x < y;
      if (x == 0) break;
    }
  }
  // Identical entries go neither way, so the insertion sort leaves them in input order.
  return false;
}

// Bytes FF FF give -1; dos_save_summary relies on this sign.
int16_t word_at(const uint8_t* image, uint32_t at) {
  return static_cast<int16_t>(image[at] | image[at + 1] << 8);
}

// Writes no terminator: the caller has already cleared the record.
void copy_name(char* out, const uint8_t* record, uint32_t longest) {
  for (uint32_t i = 0; i < longest && record[i] != 0; ++i) out[i] = static_cast<char>(record[i]);
}

}  // namespace

int32_t dos_save_same_name(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (fold(*a) != fold(*b)) return 0;
    if (*a == 0) return 1;
  }
}

int32_t dos_save_free_name(const HostFileEntry* list, int32_t count, char* out) {
  // Numbers carry no leading zeros: n = 7 gives QORVA7.SAV, n = 42 gives QORVA42.SAV.
  for (int32_t n = 0; n <= 999; ++n) {
    char name[13];
    std::memcpy(name, "QORVA", 5);
    int32_t at = 5;
    if (n >= 100) name[at++] = static_cast<char>('0' + n / 100);
    if (n >= 10) name[at++] = static_cast<char>('0' + n / 10 % 10);
    name[at++] = static_cast<char>('0' + n % 10);
    std::memcpy(name + at, ".SAV", 5);
    bool taken = false;
    for (int32_t i = 0; list != nullptr && i < count && !taken; ++i) {
      // The extra byte ends a name that fills its whole field.
      char listed[sizeof list[i].name + 1];
      std::memcpy(listed, list[i].name, sizeof list[i].name);
      listed[sizeof list[i].name] = 0;
      taken = dos_save_same_name(listed, name) != 0;
    }
    if (!taken) {
      std::memcpy(out, name, static_cast<size_t>(at) + 5);
      return 1;
    }
  }
  out[0] = 0;
  return 0;
}

// The two arrays must not overlap: the shift can overwrite list[i] before it is stored.
int32_t dos_sort_saves(const HostFileEntry* list, int32_t count, HostFileEntry* out) {
  int32_t kept = 0;
  for (int32_t i = 0; list != nullptr && i < count; ++i) {
    int32_t at = kept;
    while (at > 0 && goes_before(list[i], out[at - 1])) --at;
    if (at >= kDosSavesListed) continue;
    // With a full list the shift starts at the last slot, so the last entry drops out.
    for (int32_t j = kept < kDosSavesListed ? kept : kDosSavesListed - 1; j > at; --j) out[j] = out[j - 1];
    out[at] = list[i];
    out[at].name[12] = 0;
    if (kept < kDosSavesListed) ++kept;
  }
  return kept;
}

// Bytes 03 41 82 42 43 unpack to 41 41 41 42 43: below 0x80 a run, otherwise that many literal
// bytes.
uint64_t dos_save_unpack(const uint8_t* packed, uint64_t length, uint8_t* out, uint64_t capacity) {
  if (packed == nullptr || out == nullptr) return 0;
  uint64_t size = 0;
  for (uint64_t at = 0; at < length;) {
    const uint32_t c = packed[at];
    const uint32_t n = c >= 0x80 ? c - 0x80 : c;
    // A chunk that does not fit is left out whole; size never passes capacity, so the subtraction
    // cannot wrap.
    if (n > capacity - size) break;
    if (c >= 0x80) {
      const uint64_t left = length - at - 1;
      const uint64_t taken = n < left ? n : left;
      std::memcpy(out + size, packed + at + 1, taken);
      size += taken;
      at += 1 + taken;
    } else {
      if (at + 1 >= length) break;  // a run without its value
      std::memset(out + size, packed[at + 1], n);
      size += n;
      at += 2;
    }
  }
  return size;
}

int32_t dos_save_summary(const uint8_t* file, uint64_t length, uint8_t* unpack, DosSaveSummary* out) {
  if (out == nullptr) return 0;
  *out = DosSaveSummary{};
  if (file == nullptr) return 0;
  const uint8_t* image = file;
  if (length != kDosSaveOldImage) {
    // Every caller hands the whole 107,194 bytes; a packed file without them cannot be read.
    assert(unpack != nullptr);
    if (unpack == nullptr) return 0;
    const uint64_t size = dos_save_unpack(file, length, unpack, kDosSaveUnpackBytes);
    if (size != kDosSaveUnpackBytes && size != kDosSaveImageFFFF && size != kDosSaveOldImage) return 0;
    image = unpack;
  }
  // A negative first word marks the layout whose fields sit two bytes later: the year at 10, not
  // 8.
  const bool versioned = word_at(image, 0) < 0;
  const uint32_t base = versioned ? 2 : 0;
  out->old_layout = versioned ? 0 : 1;
  out->nation = word_at(image, base + 2);
  out->year = word_at(image, base + 8);
  out->difficulty = word_at(image, base + 10);
  // Unsigned, a negative nation becomes large and fails the same test.
  const auto nation = static_cast<uint16_t>(out->nation);
  if (nation <= 7) {
    copy_name(out->leader_name, image + (versioned ? 18 + 32 * nation : 16 + 14 * nation), 13);
    copy_name(out->nation_name, image + (versioned ? 274 + 32 * nation : 128 + 12 * nation), 11);
  }
  return nation <= 7 && static_cast<uint16_t>(out->difficulty) <= 4 ? 1 : 0;
}
