// The few file-system calls beneath the game's file services, as one table: Win32 in the
// Windows build, POSIX in the native one, so the same service logic and the same tests run on
// both. Paths are UTF-16 with "\" separators (the POSIX table reads "\" as its separator).
#pragma once
#include <cstdint>

// How an open meets an existing or missing file (the system's own numbering on Windows).
enum HostFsDisposition : int32_t {
  kFsCreateNew = 1,        // create; fails when the file exists
  kFsCreateAlways = 2,     // create, or cut an existing file to 0 bytes
  kFsOpenExisting = 3,     // the file must exist
  kFsOpenAlways = 4,       // open, or create when missing
  kFsTruncateExisting = 5  // the file must exist; cut to 0 bytes
};

// Kinds answered by `kind`.
inline constexpr int32_t kFsNothing = 0;
inline constexpr int32_t kFsFile = 1;
inline constexpr int32_t kFsFolder = 2;

struct HostFsOps {
  // Access 0 read, 1 write, 2 both; shared for reading and writing. A handle of 0 or more, or -1.
  int64_t (*open)(const char16_t* path, int32_t access, int32_t disposition);
  int32_t (*read)(int64_t file, void* buffer, uint32_t count);         // bytes read, or -1
  int32_t (*write)(int64_t file, const void* buffer, uint32_t count);  // bytes written, or -1
  int64_t (*seek)(int64_t file, int64_t distance, int32_t origin);     // 0 begin, 1 current, 2 end; -1
  int64_t (*size)(int64_t file);                                       // bytes, or -1
  int32_t (*truncate)(int64_t file);                                   // at the position; 0 or -1
  void (*close)(int64_t file);
  int32_t (*remove)(const char16_t* path);       // a file; 0 or -1
  int32_t (*kind)(const char16_t* path);         // kFsNothing, kFsFile or kFsFolder
  int32_t (*make_folder)(const char16_t* path);  // 0, or -1 (also when it exists)
  // A DOS date and time read as local time, as a UTC FILETIME; 0 when it cannot be converted.
  uint64_t (*local_dos_time)(uint16_t dos_date, uint16_t dos_time);
  // The Windows folder in out (capacity units with the zero); its length, or 0 when unknown.
  uint32_t (*windows_folder)(char16_t* out, uint32_t capacity);
  // The UTF-16 units (with the zero) of the zero-terminated text in the code page; with out,
  // converts into it when capacity holds them. 0 on failure.
  int32_t (*to_wide)(const char* text, uint32_t code_page, char16_t* out, int32_t capacity);
  // Flushes the file at from to the disk, then renames it over to in one step (to need not
  // exist); 0, or -1 with both files as they were.
  int32_t (*replace)(const char16_t* from, const char16_t* to);
};

// The platform's own routines.
const HostFsOps& host_fs_default();
// The table in force; tests may assign their own routines and restore the default after.
HostFsOps& host_fs();
