// The game's Open and Save As dialogs: the OPENFILENAME request read from 16-bit memory, the
// host's own file dialog asked for a name, and the answer given back as a DOS path in C:\QOR,
// so the game only ever sees an upper-case 8.3 name of its one directory.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"  // FarPtr

inline constexpr uint32_t kW16OpenFileNameBytes = 72;
inline constexpr uint32_t kW16CdErrStructSize = 1;
inline constexpr uint32_t kW16FnErrBufferTooSmall = 0x3003;
// Offsets of the OPENFILENAME fields read or written here.
inline constexpr uint32_t kW16OfnFile = 24;
inline constexpr uint32_t kW16OfnMaxFile = 28;
inline constexpr uint32_t kW16OfnFileTitle = 32;
inline constexpr uint32_t kW16OfnMaxFileTitle = 36;
inline constexpr uint32_t kW16OfnTitle = 44;
inline constexpr uint32_t kW16OfnFlags = 48;
inline constexpr uint32_t kW16OfnFileOffset = 52;
inline constexpr uint32_t kW16OfnFileExtension = 54;
inline constexpr uint32_t kW16OfnDefExt = 56;
// Flags: confirm overwrite, hook, template, template handle, file must exist.
inline constexpr uint32_t kW16OfnOverwritePrompt = 0x0002;
inline constexpr uint32_t kW16OfnHookOrTemplate = 0x0020 | 0x0040 | 0x0080;
inline constexpr uint32_t kW16OfnFileMustExist = 0x1000;

inline constexpr uint32_t kW16FileDialogCaptionChars = 127;
inline constexpr uint32_t kW16FileDialogDefExtChars = 7;
inline constexpr uint32_t kW16FileDialogNameBytes = 13;  // 8.3 and its NUL
inline constexpr const char* kW16FileDialogHookText = "COMMDLG: hook or template dialogs are not supported";
inline constexpr const char* kW16FileDialogBadNameText =
    "COMMDLG: the chosen name is not a DOS 8.3 name; asking again";

enum W16FileDialogMode : int32_t { kW16FileDialogOpen = 0, kW16FileDialogSave = 1 };

// The dialog over the 72-byte OPENFILENAME at ofn: 1 when a file was chosen (the path, its
// offsets and the title written back), else 0 with CommDlgExtendedError's code set. Hook and
// template requests stop the program with fault 8. Asks the host again, as often as needed, for a
// name that is no 8.3 name, names a DOS device, is missing for an open that needs it or is kept
// for a save that asks first.
int16_t w16_file_dialog(FarPtr ofn, int32_t mode);

// The host's chosen name as the game's file name: the base before the first '.' (1 to 8
// characters), the extension after it or, without a '.', the default extension (0 to 3
// characters); letters, digits and $%'-_@~`!(){}^#& only, upper-cased, the '.' only before an
// extension; and a name the emulated DOS takes for a file of C:\QOR (w16_dos_file_name refuses
// device names), so it passes through the scratch selector. 0 with the name in out (13 bytes),
// or -1.
int32_t w16_file_dialog_name(const char* chosen, const char* default_extension, char* out);
