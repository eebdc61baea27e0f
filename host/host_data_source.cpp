// The routine table behind the DOS data source. An unset slot behaves as "no source".
#include "host/host_data_source.h"

namespace {
HostDataSourceOps g_data_source_ops{};
}  // namespace

HostDataSourceOps& host_data_source_ops() { return g_data_source_ops; }

int32_t host_read_data_file(const char* name, void* buffer, uint32_t size) {
  // STAND-IN(host): the host shell's folder and ZIP reader replaces the unset answer
  return g_data_source_ops.read_data_file ? g_data_source_ops.read_data_file(name, buffer, size) : 1;
}
const char* host_dos_data_path() {
  // STAND-IN(host): the source chosen by --dos-data, the settings or the data intake
  return g_data_source_ops.dos_data_path ? g_data_source_ops.dos_data_path() : nullptr;
}
