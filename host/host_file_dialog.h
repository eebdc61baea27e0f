// The host's side of the game's Open and Save As dialogs: the dialog's template, the wildcard
// rule and the shape of a listed name, the list the dialog offers (primary folder, second folder,
// data ZIP), the name a presentation's own save screen already confirmed, and the replace
// question. The dialog window is Win32 (win/host_file_dialog_win.cpp); the native build's double
// answers "cancelled".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/host_dialog_template.h"

inline constexpr uint16_t kFileDialogListId = 100;
inline constexpr uint16_t kFileDialogEditId = 101;
inline constexpr int32_t kFileDialogMostNames = 256;
inline constexpr int32_t kFileDialogMostPathUnits = 420;  // folder, separator and pattern

// ---- names
// 1 when name matches pattern: "*.*" matches every name; otherwise * matches any run of
// characters (the shortest first), ? any one character, every other character itself with ASCII
// case ignored, and the whole name must be consumed.
int32_t host_wildcard_match(const char* pattern, const char* name);
// 1 when name has the shape of a listed name: 1-12 characters, all 33-126; with a dot, at most 8
// before the single dot and at most 3 after it; without one, at most 8.
int32_t host_listing_shape(const char* name);
// The dialog's pattern into out (8 bytes): "*.EXT" for a default extension of 1-3 characters
// (as given), else "*.*".
void host_file_dialog_pattern(const char* default_extension, char* out);

// ---- the list the dialog offers
// Names of at most 12 characters, a-z upper-cased, none twice (case ignored), at most 256, in the
// order added (the list box sorts them).
struct HostDialogListing {
  char names[kFileDialogMostNames][13];
  int32_t count;
};
// Adds name (code page 1252) upper-cased unless it is listed already or the listing is full.
void host_listing_add(HostDialogListing* listing, const char* name);
// The name a folder entry is listed by: the long name when it has the listing shape, else the
// system's short (8.3) name when that has 1 to 12 characters. 1 with it in out (13 bytes), else 0.
int32_t host_listing_folder_name(const char16_t* long_name, const char16_t* short_name, char* out);
// 1 when the rest of a data ZIP entry's name (after its prefix) is listed under pattern: no
// "/", 1-12 characters of 33-126, 1-8 before a single dot and at most 3 after it (or 1-8 without
// a dot), and a wildcard match.
int32_t host_listing_zip_name(const char* rest, const char* pattern);

// One entry of a folder enumerated with the system's own wildcard matching.
struct HostFolderMatch {
  std::u16string long_name;
  std::u16string short_name;  // the system's 8.3 alternate name; empty when it keeps none
  int32_t folder;             // 1 for a folder
};
// The entries of folder that match the UTF-16 pattern by the system's rules (win/; the native
// double matches with host_wildcard_match and keeps no short names). 0, or -1 when the folder
// cannot be listed.
int32_t host_list_folder_matching(const char16_t* folder, const char16_t* pattern, std::vector<HostFolderMatch>* out);
// Fills listing (emptied first) for pattern: the primary folder, the second folder, then the data
// ZIP. A pattern holding / or \, or a folder\pattern of 420 characters or more, lists no folder.
void host_file_dialog_listing(const char* pattern, HostDialogListing* listing);

// ---- the dialog
// The dialog's template: 180 x 130 dialog units, "Segoe UI" at 9 points, the name field (101),
// the list (100), OK (1) and Cancel (2); the caption is set when the dialog starts.
void host_file_dialog_template(DialogTemplate* t);
// What the OK button does with the field's UTF-16 text: 1 with the 1-12 code page 1252 bytes
// (each 33-126) and a zero in name_out (13 bytes), 0 when the name is refused (the dialog beeps).
int32_t host_file_dialog_accept(const char16_t* text, char* name_out);
// The dialog window itself, modal over owner (an HWND; the host window in play) while the host
// modal depth is raised (win/; the native double answers 0): 1 with the chosen name in name_out
// (13 bytes), 0 when cancelled or when it cannot be shown.
int32_t host_file_dialog_window(void* owner, int32_t save, const char* caption, const char* default_extension,
                                char* name_out);

// ---- what host_file_routines' slots run (host_files_install_routines puts them there)
// Forgets the remembered name, offers the request to the presentation's own save screen, and
// shows the dialog when there is none: 1 with the chosen name, 0 cancelled.
int32_t host_file_dialog_shown(int32_t mode, const char* caption, const char* default_extension, char* name_out);
// The replace question over the host's message box: 1 replace, 0 keep.
int32_t host_file_replace_confirm(const char* name);

// ---- the remembered name
// Remembers the name a presentation's own save screen confirmed (null forgets it); it is kept up
// to 12 characters.
void host_remember_saved_name(const char* name);
// The replace question: 1 without asking when name equals the remembered name (case ignored),
// which is forgotten then; otherwise the answer of ask (1 replace, 0 keep) to "<name> already
// exists.\nDo you want to replace it?", cut at 95 characters and converted from code page 1252.
int32_t host_replace_question(const char* name, int32_t (*ask)(const char16_t* text));
