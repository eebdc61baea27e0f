// The emulated DOS 5.0 behind the game's files: INT 21h and INT 1Ah over one drive C: and one
// directory C:\QOR, 20 DOS handles on host file slots. Every name that leaves here for the host
// is a plain upper-case 8.3 file name of C:\QOR; anything else is refused with a DOS error.
#pragma once
#include <cstdint>

#include "machine/vm_regs.h"  // DosRegs

struct DosHandle {
  uint8_t in_use;
  uint8_t device;   // one of the five standard devices
  uint8_t access;   // 0 read, 1 write, 2 read and write
  uint8_t written;  // set by any write through the handle
  int32_t slot;     // host file slot, -1 for a device
};

inline constexpr uint32_t kDosHandleCount = 20;

enum DosError : uint16_t {
  kDosInvalidFunction = 1,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosInvalidHandle = 6,
  kDosInvalidAccess = 12,
  kDosInvalidDrive = 15,
};

// What a resolved path names.
enum DosPathKind : int32_t {
  kDosPathFile = 0,       // its 8.3 name in the buffer
  kDosPathGameDir = 1,    // C:\QOR
  kDosPathRoot = 2,       // C:\ .
};

// INT 21h, the function in AH. 56h (rename) replaces a file of the new name in one step, and 3Eh
// (close) reports a host that could not finish the file (the handle is freed all the same). Functions that are not offered stop the program (fault 8).
void dos_int21(DosRegs* r);
// INT 1Ah service 0: the time of day in BIOS ticks in CX:DX, AL = 0.
void dos_int1a(DosRegs* r);
// Closes every open file's host slot, then: handles 0-4 standard devices, 5-19 free, the
// current directory C:\QOR.
void w16_reset_dos_handles();

// 0 and the kind (a file's 8.3 name in the buffer), or DOS error 2 or 3. A component holding
// ':' or naming a DOS device (CON, NUL, AUX, PRN, COM1-9, LPT1-9, CONIN$, CONOUT$, with or
// without an extension) is refused with error 2, like the other characters DOS refuses.
int32_t dos_resolve_path(uint32_t path, char* buffer, uint32_t size, int32_t* kind);
// The one door through which a game path reaches the host as a file name: 0 with the 8.3 name,
// DOS error 2 or 3, or 5 when the path names a directory.
int32_t w16_dos_file_name(uint32_t path, char* buffer, uint32_t size);
// AH = 3Ch (create) and 3Dh (open).
void dos_open_file(DosRegs* r, int32_t create);
// AH = 3Fh (read) and 40h (write).
void dos_read_write(DosRegs* r, int32_t write);

// A view of one handle for observers; null above 19.
const DosHandle* w16_dos_handle(uint32_t handle);
// 1 while the root C:\ is the current directory.
int32_t w16_dos_root_current();
// The free space AH = 36h reports for drive C (the current one), until the handles are reset:
// 0x7FFF clusters of 8 sectors of 512 bytes unless set.
void w16_dos_set_disk_free(uint16_t available_clusters, uint16_t sectors_per_cluster, uint16_t bytes_per_sector);
