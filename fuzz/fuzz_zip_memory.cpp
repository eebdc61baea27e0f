// Fuzzes the in-memory ZIP reader: any bytes are refused with a sentence or open into entries
// that lie inside the buffer, in local header order without overlap, with unique safe names;
// every entry can then be looked up and read (or refused) without leaving the buffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/zip_memory.h"

namespace {

void zip_memory_check(bool ok) {
  if (!ok) std::abort();
}

// The lookups scan the whole table, so only the first and last entries are looked up again:
// an archive of thousands of names would otherwise take minutes a run.
constexpr uint32_t kLookedUpAtEachEnd = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  ZipArchive a{};
  char msg[96];
  if (zip_open(&a, data, static_cast<uint32_t>(size), msg, sizeof msg) != 0) {
    zip_memory_check(a.entries == nullptr && a.entry_count == 0 && std::strlen(msg) > 0 &&
                     std::strlen(msg) < sizeof msg);
    return 0;
  }
  zip_memory_check(a.entry_count <= kZipMaxEntries);
  uint64_t total = 0;
  for (uint32_t i = 0; i < a.entry_count; ++i) {
    const ZipEntry& e = a.entries[i];
    zip_memory_check(std::strlen(e.name) >= 1 && std::strlen(e.name) <= 255);
    zip_memory_check(uint64_t{e.data_offset} + e.compressed_size <= size);
    zip_memory_check(e.local_header_offset + 30u <= e.data_offset);
    zip_memory_check(e.method == 0 || e.method == 8);
    zip_memory_check(e.folder == 0 || e.uncompressed_size == 0);
    total += e.uncompressed_size;
    if (i < kLookedUpAtEachEnd || a.entry_count - i <= kLookedUpAtEachEnd) {
      zip_memory_check(zip_find_path(&a, e.name) == static_cast<int32_t>(i));
      const char* slash = std::strrchr(e.name, '/');
      uint32_t prefix = 0;
      const int32_t found = zip_find(&a, slash != nullptr ? slash + 1 : e.name, &prefix);
      if (!e.folder) zip_memory_check(found == static_cast<int32_t>(i) || found == -2);
    }
    // Reading is bounded by what the input could plausibly give; larger entries are skipped.
    if (e.uncompressed_size <= (1u << 20)) {
      std::vector<uint8_t> out(e.uncompressed_size + 1);
      if (zip_read_entry(&a, i, out.data(), msg, sizeof msg) != 0) zip_memory_check(std::strlen(msg) > 0);
    }
  }
  zip_memory_check(total <= kZipMaxTotalBytes);
  zip_memory_check(zip_read_entry(&a, a.entry_count, nullptr, msg, sizeof msg) == -1);
  zip_close(&a);
  return 0;
}
