// The host's message box in the native build: the console form, the line the Windows box also writes.
#include <cstdio>

#include "host/host_message_box.h"
#include "host/host_shell_state.h"

int32_t host_message_box(void*, const char16_t* text, const char16_t* caption, uint32_t) {
  char line[2048];
  host_box_line(caption, text, line, sizeof line);
  std::fputs(line, stderr);
  return 1;
}
