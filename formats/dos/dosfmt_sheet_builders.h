// The style sheets the DOS look cuts from the data set's bound pictures, as the look hands them to the
// data set when it installs (the data set reaches no higher folder): until then, and after
// dos_data_set_sheet_builders(nullptr), there are no sheets and every build succeeds.
#pragma once
#include <cstdint>

struct DosPicture;

// What the data set needs of one sheet descriptor: the picture it is cut from (0 SP299.PIC,
// 1 TER257.PIC, 2 SP257.PIC, 3 SPRITES.PIC, 4 TORCH.PIC) and its type.
struct DosSheetSource {
  uint8_t source;
  uint8_t type;
};

struct DosSheetBuilders {
  void (*reset)();
  // 0, or the build's failure code with the failing sheet.
  int32_t (*build_vga)(const DosPicture* const* pictures, const uint16_t* main_colours,
                       const uint16_t* second_colours, int32_t* failing_sheet);
  int32_t (*build_ega)(const DosPicture* const* pictures, const uint16_t* main_colours,
                       const uint16_t* second_colours, int32_t* failing_sheet);
  const DosSheetSource* (*table)(int32_t* count);
};

// The record is kept by address and must outlive its use.
void dos_data_set_sheet_builders(const DosSheetBuilders* builders);
