// The DOS data source, served through its routine table.
#include "host/host_data_source.h"

int32_t host_read_data_file(const char* name, void* buffer, uint32_t size) {
  return host_data_routines.read_data_file(name, buffer, size);
}
const char* host_dos_data_path() { return host_data_routines.dos_data_path(); }
