// The mod import's rename in the native test build: a hard link fails when the name is taken,
// so nothing that appeared at the name is ever replaced.
#include <unistd.h>

#include <string>

#include "startup/intake/intake_mods.h"
#include "startup/startup_text.h"

namespace {

std::string native(const char16_t* path) {
  std::string out(startup_u16_length(path) * 3 + 1, '\0');
  const int32_t n = startup_utf8_encode(path, startup_u16_length(path), reinterpret_cast<uint8_t*>(out.data()),
                                        out.size());
  out.resize(n < 0 ? 0 : static_cast<size_t>(n));
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

int32_t posix_move_new(const char16_t* from, const char16_t* to) {
  const std::string source = native(from), target = native(to);
  if (link(source.c_str(), target.c_str()) != 0) return -1;
  unlink(source.c_str());
  return 0;
}

}  // namespace

const IntakeModOps& intake_mod_ops_default() {
  static const IntakeModOps ops{posix_move_new};
  return ops;
}

IntakeModOps& intake_mod_ops() {
  static IntakeModOps ops = intake_mod_ops_default();
  return ops;
}
