// What the host calls of the file readers: the in-memory ZIP reader behind the game's data ZIP
// and the DOS edition's ZIP. The start-up fills the table once (formats_install_routines);
// until then every slot holds its least working body: no archive opens, so nothing is found.
#pragma once
#include <cstdint>

#include "formats/zip_memory.h"

inline int32_t formats_unset_zip_open(ZipArchive* archive, const uint8_t*, uint32_t, char* msg, uint32_t msg_size) {
  *archive = ZipArchive{};
  if (msg != nullptr && msg_size > 0) msg[0] = 0;
  return -1;
}
inline void formats_unset_zip_close(ZipArchive* archive) { *archive = ZipArchive{}; }
inline int32_t formats_unset_zip_find(const ZipArchive*, const char*, uint32_t*) { return -1; }
inline int32_t formats_unset_zip_find_path(const ZipArchive*, const char*) { return -1; }
inline int32_t formats_unset_zip_read_entry(const ZipArchive*, uint32_t, uint8_t*, char*, uint32_t) { return -1; }

struct FormatsRoutines {
  int32_t (*zip_open)(ZipArchive* archive, const uint8_t* data, uint32_t size, char* msg,
                      uint32_t msg_size) = formats_unset_zip_open;
  void (*zip_close)(ZipArchive* archive) = formats_unset_zip_close;
  int32_t (*zip_find)(const ZipArchive* archive, const char* name, uint32_t* prefix_length) = formats_unset_zip_find;
  int32_t (*zip_find_path)(const ZipArchive* archive, const char* path) = formats_unset_zip_find_path;
  int32_t (*zip_read_entry)(const ZipArchive* archive, uint32_t index, uint8_t* output, char* msg,
                            uint32_t msg_size) = formats_unset_zip_read_entry;
};
inline FormatsRoutines formats_routines;  // the table in force

void formats_install_routines();
