// The 68000 editions' sources as start-up's tests want them: while one of these lives, the
// routine table's Amiga and Atari ST sources open when every listed file of the edition reads
// whole (without looking inside), and say which file did not otherwise; the destructor puts the
// table's least bodies back. The framework's own sources are tested in tests/m68.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "m68/m68_routines.h"

class M68ListedSources {
 public:
  M68ListedSources() {
    m68_routines.source_open = [](int32_t edition, M68ReadRoutine read, void* user, char* reason, uint32_t size) {
      return edition == kM68Atarist ? open(kM68AtariFiles, kM68AtariFileCount, read, user, reason, size)
                                    : open(kM68AmigaFiles, kM68AmigaFileCount, read, user, reason, size);
    };
    m68_routines.m68_source_close = [](EditionSource* s) { delete reinterpret_cast<Listed*>(s); };
    m68_routines.m68_st_source_status = [](const EditionSource*) { return ""; };
  }
  ~M68ListedSources() {
    M68Routines fresh;
    m68_routines.source_open = fresh.source_open;
    m68_routines.m68_source_close = fresh.m68_source_close;
    m68_routines.m68_st_source_status = fresh.m68_st_source_status;
  }
  M68ListedSources(const M68ListedSources&) = delete;
  M68ListedSources& operator=(const M68ListedSources&) = delete;

 private:
  struct Listed {
    std::vector<std::vector<uint8_t>> files;
  };
  static EditionSource* open(const char* const* names, uint32_t count, M68ReadRoutine read, void* user, char* reason,
                             uint32_t reason_size) {
    if (reason != nullptr && reason_size != 0) reason[0] = 0;
    auto* listed = new Listed;
    for (uint32_t n = 0; n < count; ++n) {
      const int64_t size = read(user, names[n], nullptr, 0);
      const char* why = nullptr;
      std::vector<uint8_t> bytes;
      if (size <= 0) {
        why = "missing or unreadable";
      } else if (static_cast<uint64_t>(size) > kM68SourceFileLimit) {
        why = "larger than 16 MiB";
      } else {
        bytes.resize(static_cast<size_t>(size));
        if (read(user, names[n], bytes.data(), bytes.size()) != size) why = "cannot be read whole";
      }
      if (why != nullptr) {
        delete listed;
        if (reason != nullptr && reason_size != 0) std::snprintf(reason, reason_size, "%s: %s", names[n], why);
        return nullptr;
      }
      listed->files.push_back(std::move(bytes));
    }
    return reinterpret_cast<EditionSource*>(listed);
  }
};
