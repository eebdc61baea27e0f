// The start-up file's operating-system routines in the Windows build.
#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <shellapi.h>

#include <ctime>

#include "host/host_shell_state.h"
#include "startup/startup_system.h"

namespace {

// char16_t and the 16-bit wchar_t of Windows hold the same UTF-16 units, so only the pointer type
// changes.
const wchar_t* w(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

int32_t win_known_folder(std::u16string* out) {
  PWSTR folder = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder);
  int32_t result = -1;
  if (SUCCEEDED(hr) && folder != nullptr) {
    out->assign(reinterpret_cast<const char16_t*>(folder));
    result = 0;
  }
  // The folder string has to be freed whether or not the call succeeded; CoTaskMemFree accepts
  // null.
  CoTaskMemFree(folder);
  return result;
}

// Returns the units without the zero, or 0 on failure. A path that does not fit is cut and the
// result equals units, so callers must treat a result of units or more as a failure.
uint32_t win_module_file_name(char16_t* out, uint32_t units) {
  return GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t*>(out), units);
}

// Returns 0 for a new folder and 1 when the name is already taken. A file of that name gives 1
// too, so 1 alone does not prove that a folder is there.
int32_t win_create_folder(const char16_t* path) {
  if (CreateDirectoryW(w(path), nullptr)) return 0;
  return GetLastError() == ERROR_ALREADY_EXISTS ? 1 : -1;
}

// Reads the whole file or nothing: *size_out stays 0 unless the status is kStartupReadOk. A
// missing file or folder has its own status, so that callers can tell it from a file that exists
// but cannot be read.
int32_t win_read_file(const char16_t* path, uint8_t* buffer, uint32_t capacity, uint32_t* size_out) {
  *size_out = 0;
  // Sharing for reading only keeps others from opening the file for writing meanwhile, so the size
  // queried below still holds for the read.
  HANDLE h = CreateFileW(w(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? kStartupReadMissing : kStartupReadFailed;
  }
  LARGE_INTEGER size;
  int32_t status = kStartupReadFailed;
  if (GetFileSizeEx(h, &size)) {
    // Compared in 64 bits before the cast below: a file of 4 GB + 10 bytes would otherwise pass as
    // 10 bytes.
    if (static_cast<uint64_t>(size.QuadPart) > capacity) {
      status = kStartupReadTooLarge;
    } else {
      DWORD got = 0;
      const DWORD want = static_cast<DWORD>(size.QuadPart);
      // An empty file succeeds without a read. A read that delivers fewer bytes than the size
      // counts as a failure.
      if (want == 0 || (ReadFile(h, buffer, want, &got, nullptr) && got == want)) {
        *size_out = want;
        status = kStartupReadOk;
      }
    }
  }
  CloseHandle(h);
  return status;
}

// Empties an existing file and shares it with nobody until win_close_file. The handle travels as
// an integer, with -1 for failure.
intptr_t win_create_file(const char16_t* path) {
  HANDLE h = CreateFileW(w(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return h == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<intptr_t>(h);
}

// Returns the number of bytes written, which the caller compares with size, or -1 on an error.
int32_t win_write_file(intptr_t file, const uint8_t* bytes, uint32_t size) {
  DWORD done = 0;
  if (size > 0 && !WriteFile(reinterpret_cast<HANDLE>(file), bytes, size, &done, nullptr)) return -1;
  return static_cast<int32_t>(done);
}

// Has the system write its buffered data for this file to the disk, so it belongs after the last
// write and before the close.
int32_t win_flush_file(intptr_t file) { return FlushFileBuffers(reinterpret_cast<HANDLE>(file)) ? 0 : -1; }
void win_close_file(intptr_t file) { CloseHandle(reinterpret_cast<HANDLE>(file)); }

// Puts from in the place of an existing to and returns only once the move has reached the disk.
// Copying is not allowed by the flags, so both paths must be on the same volume.
int32_t win_move_replace(const char16_t* from, const char16_t* to) {
  return MoveFileExW(w(from), w(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : -1;
}

int32_t win_delete_file(const char16_t* path) { return DeleteFileW(w(path)) ? 0 : -1; }

// Volume serial number and file index together name a file whatever path leads to it, so two equal
// pairs mean one file. The outputs are written only on success.
int32_t win_file_identity(const char16_t* path, uint64_t* volume, uint64_t* index) {
  // Asking for no access and sharing everything lets the query work on a file that others have
  // open, such as a running executable.
  HANDLE h = CreateFileW(w(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return -1;
  BY_HANDLE_FILE_INFORMATION info;
  const BOOL ok = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  if (!ok) return -1;
  *volume = info.dwVolumeSerialNumber;
  *index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return 0;
}

// Returns 1 for a file, 2 for a folder and 0 when the attributes cannot be read, whether the path
// is missing or access is refused.
int32_t win_path_kind(const char16_t* path) {
  const DWORD attributes = GetFileAttributesW(w(path));
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 2 : 1;
}

// Returns -1 when the file cannot be opened for reading, so an empty file, with 0, stays distinct
// from a missing one.
int64_t win_file_size(const char16_t* path) {
  HANDLE file = CreateFileW(w(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  LARGE_INTEGER size;
  const BOOL ok = GetFileSizeEx(file, &size);
  CloseHandle(file);
  return ok ? static_cast<int64_t>(size.QuadPart) : -1;
}

int32_t win_full_path(const char16_t* path, std::u16string* out) {
  wchar_t buffer[MAX_PATH];
  const DWORD n = GetFullPathNameW(w(path), MAX_PATH, buffer, nullptr);
  // On success n leaves out the zero; when the buffer is too small it is the size needed instead.
  // The one test therefore catches both failures, and out keeps its old value.
  if (n == 0 || n >= MAX_PATH) return -1;
  out->assign(reinterpret_cast<const char16_t*>(buffer), n);
  return 0;
}

int32_t win_final_path(const char16_t* path, std::u16string* out) {
  // The backup flag is what allows a folder to be opened here; without it only files would work.
  HANDLE file = CreateFileW(w(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  wchar_t buffer[MAX_PATH];
  const DWORD n = GetFinalPathNameByHandleW(file, buffer, MAX_PATH, 0);
  CloseHandle(file);
  if (n == 0 || n >= MAX_PATH) return -1;
  out->assign(reinterpret_cast<const char16_t*>(buffer), n);
  return 0;
}

// Tests whether a file can be created at path by doing it; the system deletes it on close. The
// path must be a spare name, because CREATE_ALWAYS empties an existing file and the close then
// removes it.
int32_t win_write_probe(const char16_t* path) {
  HANDLE file = CreateFileW(w(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -1;
  CloseHandle(file);
  return 0;
}

// Succeeds only if every character exists in the system's ANSI code page, and leaves out empty
// otherwise. Best-fit mapping is off because a similar-looking letter would make the path name a
// different file.
int32_t win_to_ansi(const char16_t* path, std::string* out) {
  out->clear();
  BOOL defaulted = FALSE;
  // The first call only measures. With -1 as the length the count includes the zero: "a.b" gives
  // 4, and the resize below brings the string back to 3.
  const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w(path), -1, nullptr, 0, nullptr, &defaulted);
  if (n <= 0 || defaulted) return -1;
  std::string text(static_cast<size_t>(n), '\0');
  defaulted = FALSE;
  if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w(path), -1, text.data(), n, nullptr, &defaulted) != n ||
      defaulted)
    return -1;
  text.resize(static_cast<size_t>(n) - 1);
  *out = text;
  return 0;
}

// Works only for an existing path. Where the volume keeps no short names the result can be the
// long one, so callers should not count on its form.
int32_t win_short_path(const char16_t* path, std::u16string* out) {
  wchar_t buffer[MAX_PATH];
  const DWORD n = GetShortPathNameW(w(path), buffer, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return -1;
  out->assign(reinterpret_cast<const char16_t*>(buffer), n);
  return 0;
}

// Returns 1 with the chosen path in out, or 0 when the user cancels, the kind is out of range or
// the dialog fails; out is then unchanged.
int32_t win_choose_path(void* owner, const char16_t* title, int32_t chooser_kind, std::u16string* out) {
  static constexpr COMDLG_FILTERSPEC kFilters[4][2] = {
      {{L"qor.exe or a ZIP file", L"qor.exe;*.zip"}, {L"All files", L"*.*"}},
      {{L"QOR.EXE or a ZIP file", L"qor.exe;*.zip"}, {L"All files", L"*.*"}},
      {{L"A WAV file or a ZIP file", L"*.wav;*.zip"}, {L"All files", L"*.*"}},
      {{L"ZIP file, manifest.json or a qordata .rsc", L"*.zip;manifest.json;*.rsc"}, {L"All files", L"*.*"}},
  };
  // chooser_kind indexes kFilters directly, so its range is checked before COM is started.
  if (chooser_kind < 0 || chooser_kind > 3) return 0;
  // Fails when the thread already uses the other threading model. The dialog is tried all the
  // same, but CoUninitialize must then not run, as it would undo someone else's initialization.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  int32_t result = 0;
  IFileOpenDialog* dialog = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog)))) {
    dialog->SetTitle(w(title));
    dialog->SetFileTypes(2, kFilters[chooser_kind]);
    // The flags are added to the dialog's own defaults, which SetOptions would otherwise replace.
    FILEOPENDIALOGOPTIONS options = 0;
    if (SUCCEEDED(dialog->GetOptions(&options)))
      dialog->SetOptions(options | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_FILEMUSTEXIST);
    IShellItem* item = nullptr;
    if (SUCCEEDED(dialog->Show(static_cast<HWND>(owner))) && SUCCEEDED(dialog->GetResult(&item))) {
      PWSTR path = nullptr;
      // A path of MAX_PATH units or more is refused, the same limit the other path routines here
      // keep.
      if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path != nullptr && wcslen(path) < MAX_PATH) {
        out->assign(reinterpret_cast<const char16_t*>(path));
        result = 1;
      }
      CoTaskMemFree(path);
      item->Release();
    }
    dialog->Release();
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return result;
}

// The offset counts from the start of the file, whatever the current position is.
int32_t win_seek_file(intptr_t file, uint64_t offset) {
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(reinterpret_cast<HANDLE>(file), to, nullptr, FILE_BEGIN) ? 0 : -1;
}

// Opens for reading in pieces from front to back, which the sequential flag tells the cache. Pair
// it with win_read_piece and win_close_file.
intptr_t win_open_read(const char16_t* path) {
  HANDLE h = CreateFileW(w(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                         nullptr);
  return h == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<intptr_t>(h);
}

// Returns the bytes read, which may be fewer than count near the end of the file, 0 at the end and
// -1 on an error.
int32_t win_read_piece(intptr_t file, uint8_t* buffer, uint32_t count) {
  DWORD got = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(file), buffer, count, &got, nullptr)) return -1;
  return static_cast<int32_t>(got);
}

// Calls must come in on and off pairs, because only one earlier cursor is remembered.
void win_wait_cursor(int32_t on) {
  static HCURSOR previous = nullptr;
  if (on) {
    previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  } else {
    SetCursor(previous);
    previous = nullptr;
  }
}

// Calls each for every entry that matches the pattern until it returns nonzero; stopping early
// still gives 0. A pattern such as *.* also delivers the entries "." and "..", which the callback
// has to skip itself.
int32_t win_list_folder(const char16_t* pattern, int32_t (*each)(void*, const char16_t*, int32_t), void* context) {
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW(w(pattern), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return -1;
  bool stop = false;
  do {
    const DWORD attributes = data.dwFileAttributes;
    // 1 is a file, 2 an ordinary folder and 3 a folder that is a reparse point, such as a
    // junction. The separate kind lets a recursive caller avoid following links in circles.
    const int32_t kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0        ? 1
                         : (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? 3
                                                                              : 2;
    stop = each(context, reinterpret_cast<const char16_t*>(data.cFileName), kind) != 0;
  } while (!stop && FindNextFileW(find, &data));
  FindClose(find);
  return 0;
}

// Opens like win_open_read, but *missing tells an absent file (1) from one that exists and cannot
// be opened (0).
intptr_t win_open_read_status(const char16_t* path, int32_t* missing) {
  *missing = 0;
  HANDLE h = CreateFileW(w(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN,
                         nullptr);
  if (h != INVALID_HANDLE_VALUE) return reinterpret_cast<intptr_t>(h);
  // Read straight after the failed open, before another call can overwrite the error code.
  const DWORD e = GetLastError();
  *missing = e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? 1 : 0;
  return -1;
}

int64_t win_open_file_size(intptr_t file) {
  LARGE_INTEGER size;
  return GetFileSizeEx(reinterpret_cast<HANDLE>(file), &size) ? static_cast<int64_t>(size.QuadPart) : -1;
}

// Declared ahead because the table below needs its address before the definition.
int32_t win_open_edition_file(void* owner, const char16_t* title, int32_t edition_chooser, std::u16string* out);

}  // namespace

const StartupSystemOps& startup_system_default() {
  // The entries are matched to the fields by position, so their order must follow the declaration
  // of StartupSystemOps. Entries of the same signature could be swapped without a compiler error.
  static const StartupSystemOps ops{win_known_folder, win_module_file_name, win_create_folder, win_read_file,
                                    win_create_file,  win_write_file,       win_flush_file,    win_close_file,
                                    win_move_replace, win_delete_file,      win_file_identity,
                                    win_path_kind,    win_file_size,        win_full_path,     win_final_path,
                                    win_write_probe,  win_to_ansi,          win_short_path,    win_choose_path,
                                    host_message_box, win_seek_file,        win_open_read,     win_read_piece,
                                    win_wait_cursor,  win_list_folder,
                                    win_open_read_status, win_open_file_size,
                                    win_open_edition_file};
  return ops;
}

namespace {

int32_t win_open_edition_file(void* owner, const char16_t* title, int32_t edition_chooser, std::u16string* out) {
  // Each filter: its name, its patterns, and the list's closing zero after the last.
  static constexpr const wchar_t* kFilters[4] = {
      L"Amiga game file or ZIP\0game;*.zip\0All files\0*.*\0",
      L"Atari ST game or ZIP\0game.prg;*.zip\0All files\0*.*\0",
      L"PC-98 sound driver or ZIP\0ysound.qrl;*.zip\0All files\0*.*\0",
      L"SNES cartridge image or ZIP\0*.sfc;*.smc;*.zip\0All files\0*.*\0",
  };
  // Out of range ends like a cancelled dialog, with 0 and out unchanged.
  if (edition_chooser < 0 || edition_chooser > 3) return 0;
  // The buffer serves as input too: its empty text opens the dialog with no file name filled in.
  wchar_t file[MAX_PATH] = L"";
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = static_cast<HWND>(owner);
  dialog.lpstrFilter = kFilters[edition_chooser];
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrTitle = w(title);
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  // Loaded on the first ask, from the system folder only: linked, the library and the many it draws in would
  // be loaded before the program's first line runs, a cost every start pays (most of the time before the entry
  // under Wine) for a dialog few runs open.
  using OpenFileName = BOOL(WINAPI*)(OPENFILENAMEW*);
  // The lookup runs once and its result is kept, a null one included, so after a failed load each
  // later call returns 0.
  static const OpenFileName open_file_name = [] {
    const HMODULE library = LoadLibraryExW(L"comdlg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return library != nullptr
               ? reinterpret_cast<OpenFileName>(reinterpret_cast<void*>(GetProcAddress(library, "GetOpenFileNameW")))
               : nullptr;
  }();
  if (open_file_name == nullptr || !open_file_name(&dialog)) return 0;
  out->assign(reinterpret_cast<const char16_t*>(file));
  return 1;
}

}  // namespace

// ---- the program entry

int32_t startup_system_command_line(std::vector<std::u16string>* out) {
  // The program name comes first, as the process was started with it. Returns -1 with an empty
  // list when the split fails.
  out->clear();
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (args == nullptr) return -1;
  for (int i = 0; i < count; ++i) out->emplace_back(reinterpret_cast<const char16_t*>(args[i]));
  // The array and its strings are one allocation, so a single LocalFree releases all of it once
  // the texts are copied.
  LocalFree(args);
  return 0;
}

// Does not return and runs no destructors of the callers' local objects, so anything they would
// write or flush must be done before.
void startup_system_exit_process(int32_t code) { ExitProcess(static_cast<UINT>(code)); }

// Milliseconds since the system started; at 64 bits the count does not wrap after 49.7 days as the
// 32-bit one does.
uint64_t startup_system_tick_count() { return GetTickCount64(); }

// Wall-clock time, which can jump when the clock is set, so measure intervals with one of the
// counters instead.
int64_t startup_system_time_seconds() { return static_cast<int64_t>(std::time(nullptr)); }

// Raw counts whose rate depends on the machine; only differences divided by the counter's
// frequency are times.
int64_t startup_system_performance_counter() {
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  return counter.QuadPart;
}

// The returned bytes lie in the program's own loaded image: they are read-only, stay valid while
// the process runs and must not be freed. A missing or empty resource gives null and size 0.
const uint8_t* startup_system_own_rcdata(uint32_t id, uint32_t* size) {
  if (size != nullptr) *size = 0;
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (found == nullptr) return nullptr;
  HGLOBAL loaded = LoadResource(nullptr, found);
  const DWORD bytes = SizeofResource(nullptr, found);
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr || bytes == 0) return nullptr;
  if (size != nullptr) *size = bytes;
  return static_cast<const uint8_t*>(data);
}

// CREATE_NEW checks and creates in one step, so of two programs trying the same name only one
// succeeds. *exists tells a caller that another name may work, while -1 with *exists 0 points to a
// different failure.
intptr_t startup_system_create_new_file(const char16_t* path, int32_t* exists) {
  *exists = 0;
  HANDLE h = CreateFileW(w(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) return reinterpret_cast<intptr_t>(h);
  const DWORD e = GetLastError();
  // A name held open by someone else is as taken as one that merely exists.
  *exists = e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS || e == ERROR_SHARING_VIOLATION ? 1 : 0;
  return -1;
}

uint32_t startup_system_process_id() { return GetCurrentProcessId(); }
