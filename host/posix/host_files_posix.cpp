// The file-system table of the native build: POSIX calls on UTF-8 paths. There is no Windows
// folder here, and code page 1252 is converted by table.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "host/host_files_fs.h"
#include "host/posix/host_posix_path.h"

std::string host_posix_path(const char16_t* path) {
  std::string out;
  for (; *path != 0; ++path) {
    const char16_t c = *path;
    if (c == u'\\') {
      out += '/';
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

namespace {

int64_t fs_open(const char16_t* path, int32_t access, int32_t disposition) {
  int flags = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
  switch (disposition) {
    case kFsCreateNew: flags |= O_CREAT | O_EXCL; break;
    case kFsCreateAlways: flags |= O_CREAT | O_TRUNC; break;
    case kFsOpenAlways: flags |= O_CREAT; break;
    case kFsTruncateExisting: flags |= O_TRUNC; break;
    default: break;
  }
  const std::string name = host_posix_path(path);
  struct stat st;
  // A folder opens for reading on POSIX; on Windows it never opens as a file.
  if (stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return -1;
  const int fd = ::open(name.c_str(), flags | O_CLOEXEC, 0644);
  return fd < 0 ? -1 : fd;
}

int32_t fs_read(int64_t file, void* buffer, uint32_t count) {
  const ssize_t n = ::read(static_cast<int>(file), buffer, count > 0x7FFFF000u ? 0x7FFFF000u : count);
  return n < 0 ? -1 : static_cast<int32_t>(n);
}

int32_t fs_write(int64_t file, const void* buffer, uint32_t count) {
  const ssize_t n = ::write(static_cast<int>(file), buffer, count > 0x7FFFF000u ? 0x7FFFF000u : count);
  return n < 0 ? -1 : static_cast<int32_t>(n);
}

int64_t fs_seek(int64_t file, int64_t distance, int32_t origin) {
  const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
  const off_t at = ::lseek(static_cast<int>(file), static_cast<off_t>(distance), whence);
  return at < 0 ? -1 : static_cast<int64_t>(at);
}

int64_t fs_size(int64_t file) {
  struct stat st;
  return fstat(static_cast<int>(file), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

int32_t fs_truncate(int64_t file) {
  const off_t at = ::lseek(static_cast<int>(file), 0, SEEK_CUR);
  return at >= 0 && ::ftruncate(static_cast<int>(file), at) == 0 ? 0 : -1;
}

void fs_close(int64_t file) { ::close(static_cast<int>(file)); }

int32_t fs_remove(const char16_t* path) { return ::unlink(host_posix_path(path).c_str()) == 0 ? 0 : -1; }

int32_t fs_kind(const char16_t* path) {
  struct stat st;
  if (stat(host_posix_path(path).c_str(), &st) != 0) return kFsNothing;
  return S_ISDIR(st.st_mode) ? kFsFolder : S_ISREG(st.st_mode) ? kFsFile : kFsNothing;
}

int32_t fs_make_folder(const char16_t* path) { return ::mkdir(host_posix_path(path).c_str(), 0755) == 0 ? 0 : -1; }

uint64_t fs_local_dos_time(uint16_t dos_date, uint16_t dos_time) {
  std::tm t{};
  t.tm_year = 80 + (dos_date >> 9);
  t.tm_mon = ((dos_date >> 5) & 15) - 1;
  t.tm_mday = dos_date & 31;
  t.tm_hour = dos_time >> 11;
  t.tm_min = (dos_time >> 5) & 63;
  t.tm_sec = (dos_time & 31) * 2;
  t.tm_isdst = -1;
  if (t.tm_mon < 0 || t.tm_mon > 11 || t.tm_mday < 1 || t.tm_hour > 23 || t.tm_min > 59 || t.tm_sec > 59) return 0;
  const std::time_t at = std::mktime(&t);
  if (at == static_cast<std::time_t>(-1)) return 0;
  return (static_cast<uint64_t>(at) + 11644473600u) * 10000000u;
}

uint32_t fs_windows_folder(char16_t* out, uint32_t capacity) {
  if (capacity > 0) out[0] = 0;
  return 0;
}

// Bytes 0x80-0x9F of code page 1252; the five it leaves out map to the same value, as Windows does.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                      0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

int32_t fs_to_wide(const char* text, uint32_t, char16_t* out, int32_t capacity) {
  if (text == nullptr) return 0;
  int32_t n = 0;
  while (text[n] != 0) ++n;
  if (out == nullptr) return n + 1;
  if (capacity < n + 1) return 0;
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    out[i] = b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : static_cast<char16_t>(b);
  }
  out[n] = 0;
  return n + 1;
}

// rename(2) replaces the target in one step; the folder is synced after it so that the new name
// survives a crash as well.
int32_t fs_replace(const char16_t* from, const char16_t* to) {
  const std::string source = host_posix_path(from), target = host_posix_path(to);
  const int fd = ::open(source.c_str(), O_RDWR);
  if (fd < 0) return -1;
  const bool flushed = ::fsync(fd) == 0;
  ::close(fd);
  if (!flushed || ::rename(source.c_str(), target.c_str()) != 0) return -1;
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash == 0 ? 1 : slash);
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return 0;
}

const HostFsOps kPosixFs{fs_open,  fs_read,   fs_write,         fs_seek,          fs_size,
                         fs_truncate, fs_close, fs_remove,      fs_kind,          fs_make_folder,
                         fs_local_dos_time,    fs_windows_folder, fs_to_wide, fs_replace};
HostFsOps g_fs = kPosixFs;

}  // namespace

const HostFsOps& host_fs_default() { return kPosixFs; }
HostFsOps& host_fs() { return g_fs; }
