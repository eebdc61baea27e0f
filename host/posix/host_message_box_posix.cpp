// The host's message box in the native build: the console form.
#include <cstdio>
#include <string>

#include "host/host_shell_state.h"

namespace {
std::string narrow(const char16_t* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
  return out;
}
}  // namespace

int32_t host_message_box(void*, const char16_t* text, const char16_t* caption, uint32_t) {
  std::fprintf(stderr, "[box] %s: %s\n", narrow(caption).c_str(), narrow(text).c_str());
  return 1;
}
