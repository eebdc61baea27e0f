// The start-up file's operating-system routines in the native test build: real files, with "\"
// read as the folder separator so that the Windows-shaped paths of the settings store work.
// There is no local application data folder here.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "host/host_platform.h"
#include "host/host_shell_state.h"
#include "startup/posix/startup_posix_paths.h"
#include "startup/startup_system.h"
#include "startup/startup_text.h"

namespace {

// Failing here makes settings_folder fail with an empty text. A store loaded from that empty
// folder has no path, so settings_commit returns 1 and keeps changes in memory only.
int32_t posix_known_folder(std::u16string*) { return -1; }

// Returns 0 on failure, the length without the terminator when the path fits, and units itself
// when it was cut short. A 10-unit path needs units of at least 11: with 10, nine units and a
// terminator are written and 10 is returned.
uint32_t posix_module_file_name(char16_t* out, uint32_t units) {
  char buffer[4096];
  // readlink writes no terminator, so n is the only record of the length.
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0 || units == 0) return 0;
  std::u16string text(static_cast<size_t>(n), u'\0');
  for (ssize_t i = 0; i < n; ++i) text[i] = static_cast<unsigned char>(buffer[i]);
  if (text.size() >= units) {
    text.copy(out, units - 1);
    out[units - 1] = 0;
    return units;
  }
  text.copy(out, text.size());
  out[text.size()] = 0;
  return static_cast<uint32_t>(text.size());
}

// 1 means the name is already taken, which settings_save accepts as well as 0. Only the last
// folder of the path is made; a missing parent gives -1.
int32_t posix_create_folder(const char16_t* path) {
  if (mkdir(startup_posix_path(path).c_str(), 0755) == 0) return 0;
  return errno == EEXIST ? 1 : -1;
}

// All or nothing: size_out stays 0 unless the whole file was read. The status matters to
// settings_load: too large or failed blocks later saves over the file, while missing leaves them
// allowed.
int32_t posix_read_file(const char16_t* path, uint8_t* buffer, uint32_t capacity, uint32_t* size_out) {
  *size_out = 0;
  const int fd = open(startup_posix_path(path).c_str(), O_RDONLY);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? kStartupReadMissing : kStartupReadFailed;
  struct stat st;
  int32_t status = kStartupReadFailed;
  // open with O_RDONLY also succeeds on a folder, so the type is checked on the descriptor;
  // anything but a regular file keeps the failed status.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    // Compared in 64 bits before any narrowing. A file of exactly capacity bytes is accepted: with
    // 65536, a size of 65536 is read and 65537 is too large.
    if (static_cast<uint64_t>(st.st_size) > capacity) {
      status = kStartupReadTooLarge;
    } else {
      const size_t want = static_cast<size_t>(st.st_size);
      size_t got = 0;
      // One read may deliver less than asked. If the file shrinks meanwhile, read returns 0, got
      // stays below want and the status remains failed.
      while (got < want) {
        const ssize_t n = read(fd, buffer + got, want - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
      }
      if (got == want) {
        *size_out = static_cast<uint32_t>(want);
        status = kStartupReadOk;
      }
    }
  }
  close(fd);
  return status;
}

// Empties a file already at the name, unlike startup_system_create_new_file, which refuses it.
intptr_t posix_create_file(const char16_t* path) {
  const int fd = open(startup_posix_path(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  return fd < 0 ? -1 : fd;
}

// Repeats until everything is written, since write may take only part. A success therefore returns
// the full size, which settings_save compares with the length of its text.
int32_t posix_write_file(intptr_t file, const uint8_t* bytes, uint32_t size) {
  uint32_t done = 0;
  while (done < size) {
    const ssize_t n = write(static_cast<int>(file), bytes + done, size - done);
    if (n <= 0) return -1;
    done += static_cast<uint32_t>(n);
  }
  return static_cast<int32_t>(done);
}

// settings_save calls this before the move, so that the final name is not given to data the system
// has yet to write out.
int32_t posix_flush_file(intptr_t file) { return fsync(static_cast<int>(file)) == 0 ? 0 : -1; }
void posix_close_file(intptr_t file) { close(static_cast<int>(file)); }

// rename replaces an existing target in one step, but fails across file systems. The settings
// temporary lies next to its target, which keeps both on one.
int32_t posix_move_replace(const char16_t* from, const char16_t* to) {
  return std::rename(startup_posix_path(from).c_str(), startup_posix_path(to).c_str()) == 0 ? 0 : -1;
}

int32_t posix_delete_file(const char16_t* path) { return unlink(startup_posix_path(path).c_str()) == 0 ? 0 : -1; }

// Device and inode together name one file. stat follows links, so two paths reaching the same file
// give equal pairs; on failure the outputs are left untouched.
int32_t posix_file_identity(const char16_t* path, uint64_t* volume, uint64_t* index) {
  struct stat st;
  if (stat(startup_posix_path(path).c_str(), &st) != 0) return -1;
  *volume = static_cast<uint64_t>(st.st_dev);
  *index = static_cast<uint64_t>(st.st_ino);
  return 0;
}

// 0 nothing reachable, 1 anything that is not a folder, 2 a folder. Links are followed, so a link
// whose target is gone counts as 0.
int32_t posix_path_kind(const char16_t* path) {
  struct stat st;
  if (stat(startup_posix_path(path).c_str(), &st) != 0) return 0;
  return S_ISDIR(st.st_mode) ? 2 : 1;
}

int64_t posix_file_size(const char16_t* path) {
  struct stat st;
  if (stat(startup_posix_path(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

// A path beginning with "/" or "\" is already whole; the tests use no other.
int32_t posix_full_path(const char16_t* path, std::u16string* out) {
  if (path[0] != u'/' && path[0] != u'\\') return -1;
  out->assign(path);
  return 0;
}

// Needs an existing path, because realpath resolves every link on the way. The result has "/"
// separators and its buffer comes from malloc, hence the free.
int32_t posix_final_path(const char16_t* path, std::u16string* out) {
  char* real = realpath(startup_posix_path(path).c_str(), nullptr);
  if (real == nullptr) return -1;
  out->clear();
  for (const char* c = real; *c != 0; ++c) out->push_back(static_cast<char16_t>(static_cast<uint8_t>(*c)));
  std::free(real);
  return 0;
}

// Unlinked at once: a file that leaves nothing behind, as the delete-on-close one does.
int32_t posix_write_probe(const char16_t* path) {
  const std::string name = startup_posix_path(path);
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return -1;
  unlink(name.c_str());
  close(fd);
  return 0;
}

// The native build's ANSI code page is taken as ASCII.
int32_t posix_to_ansi(const char16_t* path, std::string* out) {
  out->clear();
  for (; *path != 0; ++path) {
    if (*path >= 0x80) {
      out->clear();
      return -1;
    }
    out->push_back(static_cast<char>(*path));
  }
  return 0;
}

int32_t posix_short_path(const char16_t*, std::u16string*) { return -1; }

// No dialog here: every choice is cancelled.
int32_t posix_choose_path(void*, const char16_t*, int32_t, std::u16string*) { return 0; }

// lseek accepts an offset past the end, so success does not prove that bytes exist there; a read
// from that place returns 0.
int32_t posix_seek_file(intptr_t file, uint64_t offset) {
  return lseek(static_cast<int>(file), static_cast<off_t>(offset), SEEK_SET) == static_cast<off_t>(offset) ? 0 : -1;
}

intptr_t posix_open_read(const char16_t* path) {
  const int fd = open(startup_posix_path(path).c_str(), O_RDONLY);
  return fd < 0 ? -1 : fd;
}

// A single read: the count may be smaller than asked, and 0 marks the end of the file. Each call
// moves the file position on.
int32_t posix_read_piece(intptr_t file, uint8_t* buffer, uint32_t count) {
  const ssize_t n = read(static_cast<int>(file), buffer, count);
  return n < 0 ? -1 : static_cast<int32_t>(n);
}

// No cursor here.
void posix_wait_cursor(int32_t) {}

// An empty suffix matches every name. The length test comes first so that the index cannot wrap:
// "A.CFG" against ".cfg" starts comparing at 5 - 4 = 1.
bool ends_with_nocase(const char* name, const std::string& suffix) {
  const size_t length = std::strlen(name);
  if (length < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(name[length - suffix.size() + i])) !=
        std::tolower(static_cast<unsigned char>(suffix[i])))
      return false;
  return true;
}

// Calls each once per matching entry, in whatever order the system lists them. The name lives in a
// local buffer and is valid only during the call. -1 means an unsupported pattern or a folder that
// cannot be opened.
int32_t posix_list_folder(const char16_t* pattern, int32_t (*each)(void*, const char16_t*, int32_t), void* context) {
  std::string folder = startup_posix_path(pattern);
  // "*" alone, or "*.ext" compared ignoring ASCII case as the Windows listing does.
  const size_t star = folder.rfind("/*");
  if (star == std::string::npos || (star + 2 != folder.size() && folder[star + 2] != '.')) return -1;
  const std::string suffix = folder.substr(star + 2);
  folder.resize(star);
  DIR* dir = opendir(folder.empty() ? "/" : folder.c_str());
  if (dir == nullptr) return -1;
  for (;;) {
    const dirent* entry = readdir(dir);
    if (entry == nullptr) break;
    struct stat link_st, st;
    const std::string path = folder + "/" + entry->d_name;
    if (!suffix.empty() && !ends_with_nocase(entry->d_name, suffix)) continue;
    // lstat describes a link itself, not its target. An entry that vanished since it was listed is
    // skipped.
    if (lstat(path.c_str(), &link_st) != 0) continue;
    const bool is_folder = S_ISDIR(link_st.st_mode) || (S_ISLNK(link_st.st_mode) && stat(path.c_str(), &st) == 0 &&
                                                         S_ISDIR(st.st_mode));
    // 1 is a file or anything else, including a link that leads to no folder; 2 is a real folder;
    // 3 is a link to a folder. A caller that descends can thus tell links apart, as they may lead
    // back into the same tree.
    const int32_t kind = !is_folder ? 1 : S_ISLNK(link_st.st_mode) ? 3 : 2;
    char16_t name[1024];
    // The limit of 1023 leaves room for the terminator in name; an entry whose name cannot be
    // decoded is passed over.
    const int32_t n = startup_utf8_decode(reinterpret_cast<const uint8_t*>(entry->d_name), std::strlen(entry->d_name),
                                          name, 1023);
    if (n < 0) continue;
    name[n] = 0;
    // A nonzero answer stops the listing early, and the function still returns 0.
    if (each(context, name, kind) != 0) break;
  }
  closedir(dir);
  return 0;
}

// Opening a folder for reading fails on Windows, and so it does here.
intptr_t posix_open_read_status(const char16_t* path, int32_t* missing) {
  *missing = 0;
  const int fd = open(startup_posix_path(path).c_str(), O_RDONLY);
  if (fd < 0) {
    *missing = errno == ENOENT || errno == ENOTDIR ? 1 : 0;
    return -1;
  }
  struct stat st;
  // The file exists but is no regular file, so missing stays 0 and the caller can tell this from
  // an absent one.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

// Asks the open descriptor, so a rename of the path in the meantime does not matter.
int64_t posix_open_file_size(intptr_t file) {
  struct stat st;
  return fstat(static_cast<int>(file), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// No dialogs here: the Options choosers' Open dialog is cancelled.
int32_t posix_open_edition_file(void*, const char16_t*, int32_t, std::u16string*);

}  // namespace

const StartupSystemOps& startup_system_default() {
  // The entries are matched by position, so their order must follow the members of
  // StartupSystemOps. Swapping posix_full_path and posix_final_path, for example, would still
  // compile, as their signatures are the same.
  static const StartupSystemOps ops{posix_known_folder, posix_module_file_name, posix_create_folder, posix_read_file,
                                    posix_create_file,  posix_write_file,       posix_flush_file,    posix_close_file,
                                    posix_move_replace, posix_delete_file,      posix_file_identity,
                                    posix_path_kind,    posix_file_size,        posix_full_path,     posix_final_path,
                                    posix_write_probe,  posix_to_ansi,          posix_short_path,    posix_choose_path,
                                    host_message_box,   posix_seek_file,        posix_open_read,     posix_read_piece,
                                    posix_wait_cursor,  posix_list_folder,
                                    posix_open_read_status, posix_open_file_size,
                                    posix_open_edition_file};
  return ops;
}

std::string startup_posix_path(const char16_t* path) {
  // One UTF-16 unit takes at most 3 bytes of UTF-8, and a surrogate pair takes 4 for its two
  // units, so the text always fits: 10 units get 31 bytes.
  std::string out(startup_u16_length(path) * 3 + 1, '\0');
  const int32_t n = startup_utf8_encode(path, startup_u16_length(path), reinterpret_cast<uint8_t*>(out.data()),
                                        out.size());
  // A path that cannot be encoded becomes empty, and file calls then fail on it.
  out.resize(n < 0 ? 0 : static_cast<size_t>(n));
  // Replacing after encoding is sound because every byte of a multi-byte UTF-8 character is 0x80
  // or above, so a "\" byte is always a real backslash.
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}


// ---- the program entry: the native build's process as the Windows entry sees its own.

int32_t startup_system_command_line(std::vector<std::u16string>* out) {
  out->clear();
  std::FILE* file = std::fopen("/proc/self/cmdline", "rb");
  if (file == nullptr) return -1;
  std::string bytes;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
  std::fclose(file);
  size_t start = 0;
  // Arguments are separated by zero bytes. An empty one between two zeros is kept, while the zero
  // after the last argument adds nothing, since start then equals the size.
  while (start < bytes.size()) {
    const size_t end = bytes.find('\0', start);
    const std::string arg = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::u16string wide(arg.size() + 1, u'\0');
    const int32_t units = startup_utf8_decode(reinterpret_cast<const uint8_t*>(arg.data()), arg.size(),
                                              wide.data(), wide.size());
    // One argument that is not valid text fails the whole call; out may then hold the earlier
    // ones.
    if (units < 0) return -1;
    wide.resize(static_cast<size_t>(units));
    out->push_back(std::move(wide));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out->empty() ? -1 : 0;
}

void startup_system_exit_process(int32_t code) { host_platform_default().end_process(code); }

// Milliseconds from a clock that setting the system time does not move; only differences mean
// anything. 5 s and 250000000 ns give 5250.
uint64_t startup_system_tick_count() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

int64_t startup_system_time_seconds() { return static_cast<int64_t>(std::time(nullptr)); }

// Counts nanoseconds, so a difference is divided by 1000000000 for seconds: 2 s and 5 ns give
// 2000000005.
int64_t startup_system_performance_counter() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The native build carries no resources.
const uint8_t* startup_system_own_rcdata(uint32_t, uint32_t* size) {
  if (size != nullptr) *size = 0;
  return nullptr;
}

namespace {

int32_t posix_open_edition_file(void*, const char16_t*, int32_t, std::u16string*) { return 0; }

}  // namespace

intptr_t startup_system_create_new_file(const char16_t* path, int32_t* exists) {
  *exists = 0;
  // O_EXCL makes the check and the creation one step, so of two processes only one gets the name.
  // exists is 1 only for a taken name: create_temporary then tries the next one, and gives up at
  // once on any other error.
  const int fd = open(startup_posix_path(path).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) *exists = errno == EEXIST ? 1 : 0;
  return fd < 0 ? -1 : fd;
}

// Unique only among running processes: the system may reuse the number later, so a file name built
// from it can already be taken.
uint32_t startup_system_process_id() { return static_cast<uint32_t>(getpid()); }
