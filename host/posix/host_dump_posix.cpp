// The dump files' stream on POSIX, where text and binary streams are the same; the dump names'
// Windows separators become the POSIX ones.
#include <string>

#include "host/host_api.h"
#include "host/host_dump.h"

std::FILE* host_dump_open(const char16_t* path) {
  std::u16string posix(path);
  for (char16_t& c : posix) {
    if (c == u'\\') c = u'/';
  }
  return host_open_text(posix.c_str(), 0);
}
