// The theme platform of the native build: no Windows version, no theme library, no registry.
#include "host/host_theme.h"

namespace {
uint32_t no_build() { return 0; }
HostThemeAny no_ordinal(uint16_t) { return nullptr; }
int32_t no_value(uint32_t*) { return 0; }
void no_attribute(void*, uint32_t, uint32_t) {}
void no_frame(void*) {}
}  // namespace

const HostThemeOps& host_theme_ops_default() {
  static const HostThemeOps ops{no_build, no_ordinal, no_value, no_attribute, no_frame};
  return ops;
}
