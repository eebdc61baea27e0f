// What the lower layers call of the DOS engine's drawing: the style sheets that the DOS data set
// builds from its pictures. The DOS engine fills it once at start-up; until then every slot holds
// its least working body (no sheets, every build succeeds).
#pragma once
#include <cstdint>

struct DosPicture;

// What the data set needs of one sheet descriptor: the picture it is cut from (0 SP299.PIC,
// 1 TER257.PIC, 2 SP257.PIC, 3 SPRITES.PIC, 4 TORCH.PIC) and its type.
struct DosSheetSource {
  uint8_t source;
  uint8_t type;
};

inline void dos_unset_style_sheets_reset() {
  // STAND-IN(dos): the DOS engine's sheet sets replace this
}
inline int32_t dos_unset_style_sheets_build(const DosPicture* const* pictures, const uint16_t* main_colours,
                                            const uint16_t* second_colours, int32_t* failing_sheet) {
  // STAND-IN(dos): the VGA and EGA sheet cutters replace this
  if (failing_sheet) *failing_sheet = -1;
  return 0;
}
inline const DosSheetSource* dos_unset_style_sheet_table(int32_t* count) {
  // STAND-IN(dos): the 26 VGA sheet descriptors replace this
  if (count) *count = 0;
  return nullptr;
}

struct DosRoutines {
  void (*style_sheets_reset)() = dos_unset_style_sheets_reset;
  // pictures: the five of dos_data_bind; 0, or a reason code with the failing sheet.
  int32_t (*style_sheets_build_vga)(const DosPicture* const* pictures, const uint16_t* main_colours,
                                    const uint16_t* second_colours, int32_t* failing_sheet) =
      dos_unset_style_sheets_build;
  int32_t (*style_sheets_build_ega)(const DosPicture* const* pictures, const uint16_t* main_colours,
                                    const uint16_t* second_colours, int32_t* failing_sheet) =
      dos_unset_style_sheets_build;
  const DosSheetSource* (*style_sheet_table)(int32_t* count) = dos_unset_style_sheet_table;
};
inline DosRoutines dos_routines;  // the table in force
