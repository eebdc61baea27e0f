// The mod import's rename in the native test build: a hard link fails when the name is taken,
// so nothing that appeared at the name is ever replaced.
#include <unistd.h>

#include <string>

#include "startup/intake/intake_mods.h"
#include "startup/posix/startup_posix_paths.h"

namespace {

int32_t posix_move_new(const char16_t* from, const char16_t* to) {
  const std::string source = startup_posix_path(from), target = startup_posix_path(to);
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
