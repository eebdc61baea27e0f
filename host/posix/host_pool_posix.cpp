// Thread platform of the native build: environment through getenv, processors from the
// affinity mask. Linux does not let an unprivileged process raise a lowered thread back,
// so the native build leaves thread priorities alone.
#include "host/host_pool_platform.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {
int32_t posix_read_env(const char* name, char* buffer, uint32_t buffer_size) {
  const char* value = std::getenv(name);
  if (value == nullptr) return -1;
  const size_t length = std::strlen(value);
  if (length < buffer_size) std::memcpy(buffer, value, length + 1);
  return length > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(length);
}

int32_t posix_processor_count() {
  cpu_set_t set;
  CPU_ZERO(&set);
  int32_t count = 0;
  if (sched_getaffinity(0, sizeof set, &set) == 0) count = CPU_COUNT(&set);
  if (count <= 0) count = static_cast<int32_t>(sysconf(_SC_NPROCESSORS_ONLN));
  return count < 1 ? 1 : count;
}

uintptr_t posix_thread_self() { return static_cast<uintptr_t>(syscall(SYS_gettid)); }
void posix_thread_priority(uintptr_t, int32_t) {}
void posix_thread_release(uintptr_t) {}
}  // namespace

const HostThreadOps& host_thread_ops_default() {
  static const HostThreadOps ops = {
      .read_env = posix_read_env,
      .processor_count = posix_processor_count,
      .thread_self = posix_thread_self,
      .thread_priority = posix_thread_priority,
      .thread_release = posix_thread_release,
  };
  return ops;
}
