// The DOS data source as the host serves it: the source text quoted in messages and whole-file
// reads by listed name. The host shell fills the table once it has chosen the source; until then
// there is no source, so the DOS data set reports itself as not found.
#pragma once
#include <cstdint>

// host_files_install_routines fills the table; unset, there is no source.
inline int32_t host_unset_read_data_file(const char*, void*, uint32_t) { return 1; }
inline const char* host_unset_dos_data_path() { return nullptr; }

struct HostDataRoutines {
  // 0 read whole; 1 no source; 2 no such file; 3 another size; 4 cannot be read.
  int32_t (*read_data_file)(const char* name, void* buffer, uint32_t size) = host_unset_read_data_file;
  // The source as narrow text (from --dos-data, the settings or the data intake), or null when none is set.
  const char* (*dos_data_path)() = host_unset_dos_data_path;
};

inline HostDataRoutines host_data_routines;  // the table in force

int32_t host_read_data_file(const char* name, void* buffer, uint32_t size);
const char* host_dos_data_path();
