// Copying an edition into its archive in GameData.
#include "startup/intake/intake.h"

int32_t intake_import(const char16_t*, uint32_t, const char16_t*, char16_t out_path[260], int32_t* out_copied,
                      char* msg, uint32_t msg_size) {
  // STAND-IN(startup): the import of the edition's file set into GameData replaces this refusal
  out_path[0] = 0;
  *out_copied = 0;
  return intake_message(msg, msg_size, "The files cannot be copied into the GameData folder yet.");
}
