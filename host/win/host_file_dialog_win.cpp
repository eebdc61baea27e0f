// The host's file dialog as a Win32 dialog from the built template: a name field, the list of
// game files found under the dialog's pattern, OK and Cancel; and the folder enumeration with the
// system's own wildcards and the short names it keeps for long ones.
#include <windows.h>

#include <cstring>

#include "host/host_api.h"
#include "host/host_file_dialog.h"
#include "host/host_util.h"

namespace {

constexpr int32_t kMostListedUnits = 32;  // a list entry longer than this is never copied
constexpr int32_t kFieldUnits = 64;       // the field holds 12; more is refused anyway

struct FileDialogRecord {
  int32_t save;
  const char* caption;  // code page 1252, may be empty
  const char* default_extension;
  char name[13];  // the chosen name, code page 1252
};

void set_caption(HWND dialog, const FileDialogRecord* record) {
  const char* caption = record->caption != nullptr && record->caption[0] != 0 ? record->caption
                        : record->save != 0                                     ? "Save As"
                                                                                : "Open";
  char16_t* wide = host_to_wide(caption, 1252);
  if (wide == nullptr) return;
  SetWindowTextW(dialog, reinterpret_cast<const wchar_t*>(wide));
  host_free(wide);
}

void fill_list(HWND dialog, const FileDialogRecord* record) {
  char pattern[8];
  host_file_dialog_pattern(record->default_extension, pattern);
  auto* listing = static_cast<HostDialogListing*>(host_calloc(sizeof(HostDialogListing)));
  host_file_dialog_listing(pattern, listing);
  const HWND list = GetDlgItem(dialog, kFileDialogListId);
  for (int32_t i = 0; i < listing->count; ++i) {
    char16_t* wide = host_to_wide(listing->names[i], 1252);
    if (wide == nullptr) continue;
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide));
    host_free(wide);
  }
  host_free(listing);
}

void copy_selection(HWND dialog) {
  const HWND list = GetDlgItem(dialog, kFileDialogListId);
  const LRESULT index = SendMessageW(list, LB_GETCURSEL, 0, 0);
  if (index == LB_ERR) return;
  const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0 || length >= kMostListedUnits) return;
  wchar_t text[kMostListedUnits];
  if (SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)) == LB_ERR) return;
  SetDlgItemTextW(dialog, kFileDialogEditId, text);
}

INT_PTR CALLBACK file_dialog_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* record = reinterpret_cast<FileDialogRecord*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      record = reinterpret_cast<FileDialogRecord*>(lparam);
      SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      set_caption(dialog, record);
      SendDlgItemMessageW(dialog, kFileDialogEditId, EM_LIMITTEXT, 12, 0);
      fill_list(dialog, record);
      return TRUE;
    case WM_COMMAND: {
      const UINT id = LOWORD(wparam);
      const UINT code = HIWORD(wparam);
      if (id == kFileDialogListId && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
        copy_selection(dialog);
        if (code == LBN_DBLCLK) PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        return TRUE;
      }
      if (id == IDOK) {
        wchar_t text[kFieldUnits] = {};
        GetDlgItemTextW(dialog, kFileDialogEditId, text, kFieldUnits);
        if (record != nullptr && host_file_dialog_accept(reinterpret_cast<const char16_t*>(text), record->name) != 0) {
          EndDialog(dialog, IDOK);
        } else {
          host_beep();
        }
        return TRUE;
      }
      if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

int32_t host_list_folder_matching(const char16_t* folder, const char16_t* pattern,
                                  std::vector<HostFolderMatch>* out) {
  out->clear();
  std::u16string query(folder);
  query += u'\\';
  query += pattern;
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileW(reinterpret_cast<const wchar_t*>(query.c_str()), &data);
  if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : -1;
  do {
    out->push_back(HostFolderMatch{reinterpret_cast<const char16_t*>(data.cFileName),
                                   reinterpret_cast<const char16_t*>(data.cAlternateFileName),
                                   (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 1 : 0});
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return 0;
}

int32_t host_file_dialog_window(void* owner, int32_t save, const char* caption, const char* default_extension,
                                char* name_out) {
  DialogTemplate tpl;
  host_file_dialog_template(&tpl);
  if (dialog_template_ready(&tpl, "file") == 0) return 0;
  FileDialogRecord record{save, caption, default_extension, {}};
  host_modal_enter();
  const INT_PTR ended =
      DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(tpl.units),
                              static_cast<HWND>(owner), file_dialog_procedure, reinterpret_cast<LPARAM>(&record));
  host_modal_leave();
  if (ended != IDOK) return 0;
  std::memcpy(name_out, record.name, sizeof record.name);
  return 1;
}
