// Whether the pool takes a started loop at the cap in force. It does not with one thread, nor on one processor,
// where no worker can take part; the compositor then composes at once, and the tests of a loop left running on the
// pool check that instead. Header-only.
#pragma once
#include "host/host_pool.h"

inline bool pool_starts_loops() {
  if (parallel_start(
          1, [](void*, int32_t) {}, nullptr) != 0)
    return false;
  parallel_finish();
  return true;
}

// The pool sizes the concurrent tests run at (the calling thread counted): the cap asks for them, and a pool
// smaller than a size (fewer threads or processors) runs at its own.
inline constexpr int32_t kPoolSizesUnderTest[] = {1, 2, 3, 8};
