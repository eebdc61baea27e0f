// The DOS program as an image: MZ headers, the EXEPACK unpacker, the unpacked-program loader, the
// overlays that follow the program in its file, and the relocated-address test.
#pragma once
#include <cstdint>

struct DosMzHeader {
  uint32_t position;      // file position of the header
  uint32_t header_size;   // bytes (paragraphs x 16)
  uint32_t image_size;    // bytes, the last page counted as the header says
  uint16_t cs, ip, ss, sp;
  uint16_t overlay;       // overlay number
  uint16_t reloc_count;
  uint16_t reloc_offset;  // relocation table offset from the header
};

struct DosRelocation {
  uint16_t offset;
  uint16_t segment;
};

struct DosOverlay {
  uint32_t header_offset;  // in the program file
  uint32_t data_offset;    // header offset + header size
  uint32_t data_size;      // image size - header size
  uint16_t number;
  uint16_t reloc_count;    // counted only, never applied
};

inline constexpr uint32_t kDosOverlayCount = 23;
inline constexpr uint32_t kDosMaxLoadModule = 655360;

struct DosProgramImage {
  uint8_t* module;              // the unpacked load module, owned
  uint32_t module_size;
  DosRelocation* relocations;   // as the file gives them, owned
  uint32_t* relocated;          // segment x 16 + offset of each, ascending, owned
  uint32_t reloc_count;
  uint16_t cs, ip, ss, sp;      // entry registers of the unpacked program
  uint32_t image_end;           // file offset where the overlays begin
  uint32_t unpack_count;        // EXEPACK commands run (0 for an unpacked file)
  const uint8_t* program;       // the whole program file, held by the data set
  uint32_t program_size;
  DosOverlay overlays[kDosOverlayCount + 1];  // 1 to 23 used
  DosMzHeader driver;
  const uint8_t* driver_module;  // driver file data + header size
  uint32_t driver_size;
};

// Reason codes of dosfmt_reason.h: 0, 1 truncated, 2 MZ header.
int32_t dos_exe_header(const uint8_t* data, uint64_t length, uint64_t position, DosMzHeader* out);
// The packed program: 0, 1, 2 or 3 (EXEPACK data); a failure leaves a zeroed record.
int32_t dos_exe_unpack(const uint8_t* data, uint64_t length, DosProgramImage* out);
// The unpacked program: 0, 1 or 2.
int32_t dos_exe_load(const uint8_t* data, uint64_t length, DosProgramImage* out);
// 0, 1 (the data ran out) or 2 (a bad overlay); fills overlays[1..23].
int32_t dos_exe_overlays(const uint8_t* data, uint64_t length, uint32_t image_end, DosOverlay* overlays);
void dos_exe_free(DosProgramImage* image);
int32_t dos_exe_relocated(const DosProgramImage* image, uint32_t linear_address);
// The unpacking commands run in place in a buffer of destination_length bytes whose first
// packed_length bytes are the packed data: 0 or 3.
int32_t dos_exepack_run(uint8_t* buffer, uint32_t packed_length, uint32_t destination_length,
                        uint32_t* command_count);
