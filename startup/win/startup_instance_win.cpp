// The single-instance routines of the Windows build: the named mutex, the 120-byte shared block
// (fields fenced, magic last), the owner's process and executable file, and its window.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "host/host_shell_state.h"
#include "startup/startup_instance.h"
#include "startup/startup_system.h"
#include "startup/startup_text.h"

namespace {

// Windows has 16-bit wchar_t, so the same units can be passed on without a conversion.
const wchar_t* w(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

// Joins the two halves of the process's creation FILETIME into one number, or gives 0 when the
// query fails. Together with the process identifier it tells a process from a later one that was
// given the same identifier.
uint64_t creation_time(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
  return (static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// The volatile access keeps the compiler from dropping a zero store that a later store to the same
// field overwrites. The offset must be a multiple of four.
void store32(uint8_t* block, uint32_t offset, uint32_t value) {
  reinterpret_cast<volatile uint32_t*>(block + offset)[0] = value;
}
uint32_t load32(const uint8_t* block, uint32_t offset) {
  return reinterpret_cast<const volatile uint32_t*>(block + offset)[0];
}

// A code page 1252 text of the block when it ends within its field; else it stays empty.
void owner_text(const uint8_t* bytes, uint32_t field, char16_t* out) {
  // The search stays inside the field, so a text without a zero is never read past its end. A
  // field of 32 bytes yields at most 31 units and the zero.
  const void* end = std::memchr(bytes, 0, field);
  if (end == nullptr) return;
  const size_t n = static_cast<const uint8_t*>(end) - bytes;
  for (size_t i = 0; i < n; ++i) out[i] = startup_cp1252_unit(bytes[i]);
  out[n] = 0;
}

// Carries the wanted process into search_window and the windows found back to
// instance_find_window.
struct WindowSearch {
  DWORD process_id;
  HWND host;
  HWND first_unowned;
};

BOOL CALLBACK search_window(HWND window, LPARAM param) {
  auto* s = reinterpret_cast<WindowSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid != s->process_id) return TRUE;
  wchar_t name[32];
  // The host window settles the search at once, even when it is hidden; returning FALSE ends the
  // enumeration.
  if (GetClassNameW(window, name, 32) > 0 && std::wcscmp(name, L"Qor64Host") == 0) {
    s->host = window;
    return FALSE;
  }
  // The fallback is the first visible window without an owner window, which passes over dialogs
  // that belong to another window. The search goes on, as the host may still follow.
  if (s->first_unowned == nullptr && IsWindowVisible(window) && GetWindow(window, GW_OWNER) == nullptr)
    s->first_unowned = window;
  return TRUE;
}

}  // namespace

// Returns 1 when this process holds the mutex, 0 when another one does and -1 on an error. A
// shared block that cannot be created or mapped does not change the 1: the lock counts, the block
// only describes its holder.
int32_t instance_acquire(InstanceNames* names) {
  if (names->mutex != nullptr) return 1;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, w(names->mutex_name));
  if (mutex == nullptr) return -1;
  // A zero timeout makes this a test: a running owner gives WAIT_TIMEOUT at once. WAIT_ABANDONED
  // also grants ownership, since the earlier owner ended without releasing the mutex.
  const DWORD r = WaitForSingleObject(mutex, 0);
  if (r == WAIT_TIMEOUT) {
    CloseHandle(mutex);
    return 0;
  }
  if (r != WAIT_OBJECT_0 && r != WAIT_ABANDONED) {
    CloseHandle(mutex);
    return -1;
  }
  // Held until the process ends, which releases it.
  names->mutex = mutex;
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kInstanceBlockBytes,
                                      w(names->block_name));
  if (mapping == nullptr) return 1;
  if (auto* block = static_cast<uint8_t*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, kInstanceBlockBytes))) {
    // Both magics are cleared first because the mapping may be an existing one that still
    // describes an earlier owner. A reader that comes before the last store finds no magic and
    // reports no owner.
    store32(block, 0, 0);
    store32(block, kInstanceOffsetTextMagic, 0);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    store32(block, kInstanceOffsetPid, GetCurrentProcessId());
    const uint64_t created = creation_time(GetCurrentProcess());
    std::memcpy(block + kInstanceOffsetCreation, &created, 8);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    store32(block, 0, kInstanceMagic);
    UnmapViewOfFile(block);
  }
  // The handle stays open, since a named mapping disappears with its last handle and view.
  names->mapping = mapping;
  return 1;
}

// Needs an earlier successful instance_acquire and does nothing without its mapping. The texts
// have their own magic, so the owner can be identified before they are there.
void instance_publish_texts(InstanceNames* names, const char* text, const char* caption) {
  if (names->mutex == nullptr || names->mapping == nullptr) return;
  auto* block = static_cast<uint8_t*>(MapViewOfFile(names->mapping, FILE_MAP_WRITE, 0, 0, kInstanceBlockBytes));
  if (block == nullptr) return;
  store32(block, kInstanceOffsetTextMagic, 0);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  // Longer texts are cut to 63 and 31 bytes, so that the zero owner_text looks for is always
  // present.
  std::snprintf(reinterpret_cast<char*>(block + kInstanceOffsetText), 64, "%s", text ? text : "");
  std::snprintf(reinterpret_cast<char*>(block + kInstanceOffsetCaption), 32, "%s", caption ? caption : "");
  std::atomic_thread_fence(std::memory_order_seq_cst);
  store32(block, kInstanceOffsetTextMagic, kInstanceMagic);
  UnmapViewOfFile(block);
}

int32_t instance_read_owner(InstanceNames* names, OwnerInfo* out) {
  std::memset(out, 0, sizeof *out);
  HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, w(names->block_name));
  if (mapping == nullptr) return kOwnerNone;
  const auto* block = static_cast<const uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, kInstanceBlockBytes));
  if (block == nullptr) {
    CloseHandle(mapping);
    return kOwnerNone;
  }
  const uint32_t magic = load32(block, 0);
  const uint32_t text_magic = load32(block, kInstanceOffsetTextMagic);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  const uint32_t pid = load32(block, kInstanceOffsetPid);
  uint64_t created = 0;
  std::memcpy(&created, block + kInstanceOffsetCreation, 8);
  uint8_t texts[96];
  // One copy takes both fields, 64 bytes of text and 32 of caption, so the caption must directly
  // follow the text in the block.
  std::memcpy(texts, block + kInstanceOffsetText, sizeof texts);
  UnmapViewOfFile(block);
  CloseHandle(mapping);

  if (magic != kInstanceMagic || pid == 0 || pid == GetCurrentProcessId()) return kOwnerNone;
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return kOwnerNone;
  // A block left by a process that is gone, or whose identifier now belongs to another one.
  if (WaitForSingleObject(process, 0) != WAIT_TIMEOUT || creation_time(process) != created) {
    CloseHandle(process);
    return kOwnerNone;
  }
  out->process_id = pid;
  if (text_magic == kInstanceMagic) {
    owner_text(texts, 64, out->text);
    owner_text(texts + 64, 32, out->caption);
  }
  // On input the size is the room in image_path in units, including the zero.
  DWORD size = 1024;
  const BOOL named = QueryFullProcessImageNameW(process, 0, reinterpret_cast<wchar_t*>(out->image_path), &size);
  CloseHandle(process);
  if (!named) {
    out->image_path[0] = 0;
    return kOwnerWithoutPath;
  }
  return kOwnerWithPath;
}

int32_t instance_same_executable(InstanceNames*, const char16_t* owner_path) {
  const StartupSystemOps& sys = startup_system();
  char16_t own[1024];
  const uint32_t n = sys.module_file_name(own, 1024);
  // With its own path unknown or cut off, the program counts as the same executable.
  if (n == 0 || n >= 1024) return 1;
  if (CompareStringOrdinal(w(own), -1, w(owner_path), -1, TRUE) == CSTR_EQUAL) return 1;
  // Differing paths can still lead to one file, for example through a hard link or a short name,
  // so volume and file index decide. If either file cannot be queried, they count as different.
  uint64_t volume_a = 0, index_a = 0, volume_b = 0, index_b = 0;
  if (sys.file_identity(own, &volume_a, &index_a) != 0 || sys.file_identity(owner_path, &volume_b, &index_b) != 0)
    return 0;
  return volume_a == volume_b && index_a == index_b ? 1 : 0;
}

// Returns null with *visible 0 when the process has no suitable window. A hidden host window is
// still returned, with *visible 0.
void* instance_find_window(InstanceNames*, uint32_t process_id, int32_t* visible) {
  WindowSearch s{process_id, nullptr, nullptr};
  EnumWindows(search_window, reinterpret_cast<LPARAM>(&s));
  if (s.host != nullptr) {
    *visible = IsWindowVisible(s.host) ? 1 : 0;
    return s.host;
  }
  *visible = s.first_unowned != nullptr ? 1 : 0;
  return s.first_unowned;
}

void instance_activate(InstanceNames*, void* window) {
  HWND hwnd = static_cast<HWND>(window);
  // The asynchronous call does not wait for the other process, which may be busy.
  if (IsIconic(hwnd)) ShowWindowAsync(hwnd, SW_RESTORE);
  // An open message box disables its owner window, so the popup is the one that must come to the
  // front.
  HWND popup = GetLastActivePopup(hwnd);
  SetForegroundWindow(popup != nullptr && IsWindowVisible(popup) ? popup : hwnd);
}

void instance_message_box(InstanceNames*, const char16_t* text, const char16_t* caption, uint32_t flags) {
  host_message_box(nullptr, text, caption, flags);
}

void instance_sleep(InstanceNames*, uint32_t milliseconds) { Sleep(milliseconds); }
