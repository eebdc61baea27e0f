// The graphics-mod code's platform calls in the native test build: no folder browser; the
// physical memory as the system reports it.
#include <unistd.h>

#include "startup/startup_mods.h"

int32_t startup_choose_folder(void*, const char16_t*, std::u16string*) { return 0; }

uint64_t startup_physical_memory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGE_SIZE);
  return pages > 0 && page_size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size) : 0;
}
