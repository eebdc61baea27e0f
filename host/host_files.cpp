// The routine table behind the game's files. Until the host shell fills it every routine
// fails as a missing file would, so the emulated DOS answers with its own error codes.
#include "host/host_files.h"

namespace {
HostFileOps g_file_ops{};
}  // namespace

HostFileOps& host_file_ops() { return g_file_ops; }

int32_t host_file_open(const char* name, int32_t access, int32_t create, int32_t truncate) {
  return g_file_ops.open ? g_file_ops.open(name, access, create, truncate) : -1;
}
int32_t host_file_read(int32_t slot, void* buffer, uint32_t count) {
  return g_file_ops.read ? g_file_ops.read(slot, buffer, count) : -1;
}
int32_t host_file_write(int32_t slot, const void* buffer, uint32_t count) {
  return g_file_ops.write ? g_file_ops.write(slot, buffer, count) : -1;
}
int32_t host_file_seek(int32_t slot, int32_t distance, int32_t origin) {
  return g_file_ops.seek ? g_file_ops.seek(slot, distance, origin) : -1;
}
int32_t host_file_size(int32_t slot) { return g_file_ops.size ? g_file_ops.size(slot) : -1; }
int32_t host_file_truncate(int32_t slot) { return g_file_ops.truncate ? g_file_ops.truncate(slot) : -1; }
int32_t host_file_close(int32_t slot) { return g_file_ops.close ? g_file_ops.close(slot) : -1; }
int32_t host_file_delete(const char* name) { return g_file_ops.remove ? g_file_ops.remove(name) : -1; }
int32_t host_file_exists(const char* name) { return g_file_ops.exists ? g_file_ops.exists(name) : 0; }
int32_t host_file_dialog(int32_t mode, const char* caption, const char* default_extension, char* name_out) {
  return g_file_ops.dialog ? g_file_ops.dialog(mode, caption, default_extension, name_out) : 0;
}
int32_t host_confirm_replace(const char* name) {
  return g_file_ops.confirm_replace ? g_file_ops.confirm_replace(name) : 0;
}
const uint8_t* host_vgasys_font(uint32_t* size_out) {
  if (g_file_ops.vgasys_font) return g_file_ops.vgasys_font(size_out);
  if (size_out) *size_out = 0;
  return nullptr;
}
