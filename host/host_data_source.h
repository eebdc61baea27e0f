// The DOS data source as the host serves it: the source text quoted in messages and whole-file
// reads by listed name. The host shell fills the table once it has chosen the source; until then
// there is no source, so the DOS data set reports itself as not found.
#pragma once
#include <cstdint>

struct HostDataSourceOps {
  // 0 read whole; 1 no source; 2 no such file; 3 another size; 4 cannot be read.
  int32_t (*read_data_file)(const char* name, void* buffer, uint32_t size);
  // The source as narrow text, or null when none is set.
  const char* (*dos_data_path)();
};

// The table in force; the host shell (or a test) assigns its routines.
HostDataSourceOps& host_data_source_ops();

int32_t host_read_data_file(const char* name, void* buffer, uint32_t size);
const char* host_dos_data_path();
