// The file-system table of the Windows build.
#include <windows.h>

#include "host/host_files_fs.h"

namespace {

const wchar_t* w(const char16_t* path) { return reinterpret_cast<const wchar_t*>(path); }
HANDLE h(int64_t file) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(file)); }

int64_t fs_open(const char16_t* path, int32_t access, int32_t disposition) {
  const DWORD rights = access == 0 ? GENERIC_READ : access == 1 ? GENERIC_WRITE : GENERIC_READ | GENERIC_WRITE;
  HANDLE file = CreateFileW(w(path), rights, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            static_cast<DWORD>(disposition), FILE_ATTRIBUTE_NORMAL, nullptr);
  return file == INVALID_HANDLE_VALUE ? -1 : static_cast<int64_t>(reinterpret_cast<intptr_t>(file));
}

int32_t fs_read(int64_t file, void* buffer, uint32_t count) {
  DWORD got = 0;
  if (!ReadFile(h(file), buffer, count > 0x7FFFF000u ? 0x7FFFF000u : count, &got, nullptr)) return -1;
  return static_cast<int32_t>(got);
}

int32_t fs_write(int64_t file, const void* buffer, uint32_t count) {
  DWORD wrote = 0;
  if (!WriteFile(h(file), buffer, count > 0x7FFFF000u ? 0x7FFFF000u : count, &wrote, nullptr)) return -1;
  return static_cast<int32_t>(wrote);
}

int64_t fs_seek(int64_t file, int64_t distance, int32_t origin) {
  LARGE_INTEGER move, at;
  move.QuadPart = distance;
  const DWORD method = origin == 0 ? FILE_BEGIN : origin == 1 ? FILE_CURRENT : FILE_END;
  return SetFilePointerEx(h(file), move, &at, method) ? at.QuadPart : -1;
}

int64_t fs_size(int64_t file) {
  LARGE_INTEGER size;
  return GetFileSizeEx(h(file), &size) ? size.QuadPart : -1;
}

int32_t fs_truncate(int64_t file) { return SetEndOfFile(h(file)) ? 0 : -1; }

void fs_close(int64_t file) { CloseHandle(h(file)); }

int32_t fs_remove(const char16_t* path) { return DeleteFileW(w(path)) ? 0 : -1; }

int32_t fs_kind(const char16_t* path) {
  const DWORD attributes = GetFileAttributesW(w(path));
  if (attributes == INVALID_FILE_ATTRIBUTES) return kFsNothing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? kFsFolder : kFsFile;
}

int32_t fs_make_folder(const char16_t* path) { return CreateDirectoryW(w(path), nullptr) ? 0 : -1; }

uint64_t fs_local_dos_time(uint16_t dos_date, uint16_t dos_time) {
  FILETIME local, utc;
  if (!DosDateTimeToFileTime(dos_date, dos_time, &local) || !LocalFileTimeToFileTime(&local, &utc)) return 0;
  return (static_cast<uint64_t>(utc.dwHighDateTime) << 32) | utc.dwLowDateTime;
}

uint32_t fs_windows_folder(char16_t* out, uint32_t capacity) {
  const UINT units = GetWindowsDirectoryW(reinterpret_cast<wchar_t*>(out), capacity);
  return units < capacity ? units : 0;
}

int32_t fs_to_wide(const char* text, uint32_t code_page, char16_t* out, int32_t capacity) {
  if (text == nullptr) return 0;
  return MultiByteToWideChar(code_page, 0, text, -1, reinterpret_cast<wchar_t*>(out), out == nullptr ? 0 : capacity);
}

// MoveFileEx replaces the target in one step; write-through returns only once the move is on the
// disk. A target another process holds open without delete sharing makes it fail, both files kept.
int32_t fs_replace(const char16_t* from, const char16_t* to) {
  HANDLE file = CreateFileW(w(from), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  const BOOL flushed = FlushFileBuffers(file);
  CloseHandle(file);
  if (!flushed) return -1;
  return MoveFileExW(w(from), w(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : -1;
}

const HostFsOps kWinFs{fs_open,     fs_read,  fs_write,  fs_seek, fs_size,
                       fs_truncate, fs_close, fs_remove, fs_kind, fs_make_folder,
                       fs_local_dos_time,    fs_windows_folder, fs_to_wide, fs_replace};
HostFsOps g_fs = kWinFs;

}  // namespace

const HostFsOps& host_fs_default() { return kWinFs; }
HostFsOps& host_fs() { return g_fs; }
