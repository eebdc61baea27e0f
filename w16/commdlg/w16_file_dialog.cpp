// GetOpenFileName, GetSaveFileName and CommDlgExtendedError over the host's file dialog. The
// name the host hands back is the user's typing, so it is checked here as DOS would see it and
// the dialog is simply shown again until it is a name the game may use.
#include "w16/commdlg/w16_file_dialog.h"

#include <cstring>

#include "host/host_api.h"
#include "host/host_files.h"
#include "machine/vm.h"
#include "w16/gdi/w16_screen.h"
#include "w16/kernel/w16_dos.h"
#include "w16/kernel/w16_platform.h"
#include "w16/w16_imports.h"

namespace {

// The prefix is 7 characters long without its NUL, so kPathBytes comes to 7 + 13 = 20, with the
// single NUL counted in the name's 13 bytes.
constexpr char kGameDirectory[] = "C:\\QOR\\";
constexpr uint32_t kGameDirectoryChars = sizeof kGameDirectory - 1;
constexpr uint32_t kPathBytes = kGameDirectoryChars + kW16FileDialogNameBytes;

// Reset at the start of w16_file_dialog and set only where a request fails, so a return of 0 with
// this still 0 means the user cancelled. Reading it does not clear it.
uint32_t g_extended_error = 0;

// The NUL test matters because strchr also finds the terminator of its string, and would take '\0'
// for a permitted character. Dots, colons, backslashes and spaces are not in the set, so a full
// path or a second dot is refused.
bool name_character(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return c != '\0' && std::strchr("$%'-_@~`!(){}^#&", c) != nullptr;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The path through the emulated DOS's own door, so that a device name (CON, NUL, COM1 ...) is
// refused exactly as a file call of the game would refuse it, long before it reaches the host.
bool dos_accepts(const char* path, const char* name) {
  // The mark is released on both outcomes, so repeated bad names in the dialog loop do not use up
  // scratch space. A failed allocation counts as a refusal.
  const uint32_t mark = w16_scratch_mark();
  const uint32_t bytes = static_cast<uint32_t>(std::strlen(path)) + 1;
  const FarPtr copy = w16_scratch_alloc(bytes);
  char resolved[kW16FileDialogNameBytes] = {};
  bool accepted = false;
  if (copy != 0) {
    vm_write_bytes(copy, path, bytes);
    // Success alone is not enough: the resolved name must equal the one passed in, so a path that
    // DOS would map to another name is refused too.
    accepted = w16_dos_file_name(copy, resolved, sizeof resolved) == 0 && std::strcmp(resolved, name) == 0;
  }
  w16_scratch_release(mark);
  return accepted;
}

const char* function_name(int32_t mode) { return mode == kW16FileDialogOpen ? "GetOpenFileName" : "GetSaveFileName"; }

}  // namespace

int32_t w16_file_dialog_name(const char* chosen, const char* default_extension, char* out) {
  const char* dot = std::strchr(chosen, '.');
  const uint32_t base_chars = static_cast<uint32_t>(dot != nullptr ? dot - chosen : std::strlen(chosen));
  const char* extension = dot != nullptr ? dot + 1 : default_extension;
  const uint32_t extension_chars = static_cast<uint32_t>(std::strlen(extension));
  // These limits are tested before anything is copied, and they bound out: 8 + 1 + 3 characters
  // and the NUL make exactly 13 bytes.
  if (base_chars < 1 || base_chars > 8 || extension_chars > 3) return -1;
  uint32_t k = 0;
  for (uint32_t i = 0; i < base_chars; ++i) {
    if (!name_character(chosen[i])) return -1;
    out[k++] = upper(chosen[i]);
  }
  // "save1.dat" gives SAVE1.DAT, and "save1" with the default "sav" gives SAVE1.SAV. "save1." has
  // a dot with nothing after it, so the default is not applied and the result is SAVE1.
  if (extension_chars > 0) out[k++] = '.';
  for (uint32_t i = 0; i < extension_chars; ++i) {
    if (!name_character(extension[i])) return -1;
    out[k++] = upper(extension[i]);
  }
  out[k] = '\0';
  char path[kPathBytes];
  std::memcpy(path, kGameDirectory, kGameDirectoryChars);
  std::memcpy(path + kGameDirectoryChars, out, k + 1);
  return dos_accepts(path, out) ? 0 : -1;
}

int16_t w16_file_dialog(FarPtr ofn, int32_t mode) {
  g_extended_error = 0;
  if (vm_read32(ofn) != kW16OpenFileNameBytes) {
    g_extended_error = kW16CdErrStructSize;
    return 0;
  }
  const uint32_t flags = vm_read32(vm_far_add(ofn, kW16OfnFlags));
  if ((flags & kW16OfnHookOrTemplate) != 0) vm_fault(kVmFaultUnsupported, 0, kW16FileDialogHookText);
  char caption[kW16FileDialogCaptionChars + 1];
  char default_extension[kW16FileDialogDefExtChars + 1];
  vm_read_string(vm_read32(vm_far_add(ofn, kW16OfnTitle)), caption, sizeof caption);
  vm_read_string(vm_read32(vm_far_add(ofn, kW16OfnDefExt)), default_extension, sizeof default_extension);
  w16_present_screen();

  char name[kW16FileDialogNameBytes];
  for (;;) {
    // Cleared on each pass, so nothing of a refused answer is left for the next one.
    char chosen[kW16FileDialogNameBytes] = {};
    if (host_file_dialog(mode, caption, default_extension, chosen) == 0) {
      host_logf("COMMDLG %s: cancelled", function_name(mode));
      return 0;
    }
    // Guarantees a terminator before the string functions in w16_file_dialog_name run over the
    // buffer.
    chosen[kW16FileDialogNameBytes - 1] = '\0';
    if (w16_file_dialog_name(chosen, default_extension, name) != 0) {
      host_log(kW16FileDialogBadNameText);
      continue;
    }
    // The test uses the normalised name, not the typed one, since that is the name written back to
    // the game.
    if (mode == kW16FileDialogOpen && (flags & kW16OfnFileMustExist) != 0 && host_file_exists(name) == 0) {
      host_log("COMMDLG GetOpenFileName: the chosen file does not exist; asking again");
      continue;
    }
    // Declining the replacement goes back to the dialog instead of cancelling the request.
    if (mode == kW16FileDialogSave && (flags & kW16OfnOverwritePrompt) != 0 && host_file_exists(name) != 0 &&
        host_confirm_replace(name) == 0) {
      continue;
    }
    break;
  }
  char path[kPathBytes];
  std::memcpy(path, kGameDirectory, kGameDirectoryChars);
  std::memcpy(path + kGameDirectoryChars, name, std::strlen(name) + 1);
  const uint32_t path_chars = static_cast<uint32_t>(std::strlen(path));
  const FarPtr file = vm_read32(vm_far_add(ofn, kW16OfnFile));
  const uint32_t max_file = vm_read32(vm_far_add(ofn, kW16OfnMaxFile));
  // The size must include the NUL: C:\QOR\GAME.SAV has 15 characters and needs 16 bytes, so a
  // buffer of 15 fails and receives 16 in its first word. That word is written only if the buffer
  // can hold two bytes.
  if (file == 0 || max_file < path_chars + 1) {
    // The caller learns the size it needs from the first word of its own buffer.
    if (file != 0 && max_file >= 2) vm_write16(file, path_chars + 1);
    g_extended_error = kW16FnErrBufferTooSmall;
    return 0;
  }
  vm_write_bytes(file, path, path_chars + 1);
  const char* dot = std::strchr(name, '.');
  // For GAME.SAV the dot is at 4, so the extension starts at 7 + 4 + 1 = 12 in the path. Without
  // an extension the offset points at the path's NUL.
  const uint32_t extension_at =
      dot != nullptr ? kGameDirectoryChars + static_cast<uint32_t>(dot - name) + 1 : path_chars;
  vm_write16(vm_far_add(ofn, kW16OfnFileOffset), kGameDirectoryChars);
  vm_write16(vm_far_add(ofn, kW16OfnFileExtension), extension_at);
  const FarPtr title = vm_read32(vm_far_add(ofn, kW16OfnFileTitle));
  const uint32_t name_chars = static_cast<uint32_t>(std::strlen(name));
  // The title is optional: if its buffer is absent or too small it is left untouched and the call
  // still succeeds.
  if (title != 0 && vm_read32(vm_far_add(ofn, kW16OfnMaxFileTitle)) >= name_chars + 1) {
    vm_write_bytes(title, name, name_chars + 1);
  }
  host_logf("COMMDLG %s: chosen", function_name(mode));
  host_logf("COMMDLG   %s", path);
  return 1;
}

int16_t GetOpenFileName(FarPtr ofn) { return w16_file_dialog(ofn, kW16FileDialogOpen); }
int16_t GetSaveFileName(FarPtr ofn) { return w16_file_dialog(ofn, kW16FileDialogSave); }
uint32_t CommDlgExtendedError() { return g_extended_error; }
