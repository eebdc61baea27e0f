// Edition sources opened once a process. A source is read only once opened and keeps nothing of
// the reader, and many tests open the same synthetic edition, whose packed pictures took most of
// their time to decode: so the last few sources opened are kept by edition and files, and a test
// that opens exactly those files again gets the same source. A reader that claims other sizes or
// reads short, a shorter Amiga list in place, or a failed open always goes to m68_source_open.
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "m68/core/m68_source.h"
#include "support/edition_m68.h"

namespace m68_shared_detail {
struct Kept {
  const M68Edition* edition;
  EditionFiles files;
  std::shared_ptr<EditionSource> source;
};
inline std::mutex& lock() {
  static std::mutex m;
  return m;
}
inline std::deque<Kept>& kept() {
  static std::deque<Kept> k;
  return k;
}
// Every source handed out and not yet given back, with the hold that keeps it open.
inline std::multimap<const EditionSource*, std::shared_ptr<EditionSource>>& held() {
  static std::multimap<const EditionSource*, std::shared_ptr<EditionSource>> h;
  return h;
}
inline constexpr size_t kKept = 6;
}  // namespace m68_shared_detail

// As m68_source_open through M68Reader::read over reader; give the source back with
// m68_test_source_close.
inline EditionSource* m68_test_source_open(const M68Edition* edition, M68Reader* reader, char* message,
                                           uint32_t message_size) {
  using namespace m68_shared_detail;
  const std::lock_guard<std::mutex> hold(lock());
  std::shared_ptr<EditionSource> source;
  const bool plain = reader->claimed.empty() && reader->short_by.empty() && m68_amiga_list_override.rows == nullptr;
  if (plain) {
    for (auto it = kept().begin(); it != kept().end(); ++it)
      if (it->edition == edition && it->files == reader->files) {
        Kept found = std::move(*it);
        kept().erase(it);
        kept().push_front(std::move(found));
        source = kept().front().source;
        if (message != nullptr && message_size != 0) message[0] = 0;
        break;
      }
  }
  if (source == nullptr) {
    source.reset(m68_source_open(edition, M68Reader::read, reader, message, message_size), m68_source_close);
    if (source == nullptr) return nullptr;
    if (plain) {
      kept().push_front(Kept{edition, reader->files, source});
      if (kept().size() > kKept) kept().pop_back();
    }
  }
  held().emplace(source.get(), source);
  return source.get();
}

// Gives back one hold on a source from m68_test_source_open; null is ignored.
inline void m68_test_source_close(EditionSource* source) {
  using namespace m68_shared_detail;
  if (source == nullptr) return;
  std::shared_ptr<EditionSource> last;  // closed, if it is the last hold, outside the lock
  {
    const std::lock_guard<std::mutex> hold(lock());
    auto it = held().find(source);
    if (it == held().end()) return;
    last = std::move(it->second);
    held().erase(it);
  }
}
