// The calls of the game's files, each through its slot of the routine table.
#include "host/host_files.h"

int32_t host_file_open(const char* name, int32_t access, int32_t create, int32_t truncate) {
  return host_file_routines.open(name, access, create, truncate);
}
int32_t host_file_read(int32_t slot, void* buffer, uint32_t count) { return host_file_routines.read(slot, buffer, count); }
int32_t host_file_write(int32_t slot, const void* buffer, uint32_t count) {
  return host_file_routines.write(slot, buffer, count);
}
int32_t host_file_seek(int32_t slot, int32_t distance, int32_t origin) {
  return host_file_routines.seek(slot, distance, origin);
}
int32_t host_file_size(int32_t slot) { return host_file_routines.size(slot); }
int32_t host_file_truncate(int32_t slot) { return host_file_routines.truncate(slot); }
int32_t host_file_close(int32_t slot) { return host_file_routines.close(slot); }
int32_t host_file_delete(const char* name) { return host_file_routines.remove(name); }
int32_t host_file_replace(const char* from, const char* to) { return host_file_routines.replace(from, to); }
int32_t host_file_exists(const char* name) { return host_file_routines.exists(name); }
int32_t host_file_dialog(int32_t mode, const char* caption, const char* default_extension, char* name_out) {
  return host_file_routines.dialog(mode, caption, default_extension, name_out);
}
int32_t host_confirm_replace(const char* name) { return host_file_routines.confirm_replace(name); }
const uint8_t* host_vgasys_font(uint32_t* size_out) { return host_file_routines.vgasys_font(size_out); }
