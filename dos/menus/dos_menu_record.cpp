// The least working bodies of the menus subsystem's services (STAND-IN(dos), listed in dos/README.md).
#include "dos/menus/dos_menu_record.h"

#include <algorithm>
#include <cstring>

namespace {

void keep_text(char* out, const char* text, int32_t length) {
  const int32_t n = std::clamp(length, 0, kDosMenuRecordText - 1);
  if (n > 0) std::memcpy(out, text, static_cast<size_t>(n));
  out[n] = 0;
}

}  // namespace

int32_t dos_menu_add_item(DosMenuRecord* record, const char* text, int32_t length, int32_t, int32_t, const void*,
                          int32_t, int32_t) {
  if (record->item_count < 0 || record->item_count >= kDosMenuRecordItems) return -1;
  const int32_t k = record->item_count++;
  keep_text(record->items[k], text, length);
  return k;
}

int32_t dos_menu_text_layout(DosMenuRecord* record, const char* text, int32_t length, int32_t) {
  if (record->title_count < 0 || record->title_count >= kDosMenuRecordTitles) return -1;
  keep_text(record->titles[record->title_count++], text, length);
  return 0;
}
