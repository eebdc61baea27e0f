// Text conversion for the host's dialogs, reports and game-file paths.
#include "host/host_util.h"

#include "host/host_api.h"
#include "host/host_files_fs.h"

char16_t* host_to_wide(const char* text, uint32_t code_page) {
  const int32_t units = host_fs().to_wide(text, code_page, nullptr, 0);
  const uint64_t count = units > 0 ? static_cast<uint64_t>(units) : 1;
  auto* wide = static_cast<char16_t*>(host_try_calloc(count * sizeof(char16_t)));
  if (wide == nullptr) return nullptr;
  if (units > 0 && host_fs().to_wide(text, code_page, wide, units) <= 0) wide[0] = 0;
  return wide;
}
