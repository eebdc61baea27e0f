// Membership and kind by index range, as the list is laid out.
#include "formats/dos/dosfmt_files.h"

#include "host/host_pinned.h"

namespace {

// Gives each index of the DOS list its name, size, membership and kind. dos_file_entry checks the
// index and takes the pinned row, then classify sets the rest; its tests run in ascending order,
// so 152 and 157 must be caught before the wider keyed-text range.
void classify(int32_t n, uint8_t* membership, uint8_t* kind) {
  *membership = kDosRequired;
  if (n == 0) *kind = kDosKindProgram;
  else if (n == 1) *kind = kDosKindDriver;
  else if (n == 2) *kind = kDosKindFonts;
  else if (n <= 108) *kind = kDosKindPicture;
  else if (n <= 146) *kind = kDosKindPalette;
  else if (n == 152 || n == 157) *kind = kDosKindLineText;
  else if (n <= 157) *kind = kDosKindKeyedText;
  else if (n == 158) {
    *membership = kDosStandIn;
    *kind = kDosKindProgram;
  } else if (n <= 162) {
    *membership = kDosSoundDriver;
    *kind = kDosKindSoundDriver;
  } else {
    *membership = kDosDerived;
    *kind = kDosKindDigest;
  }
}

}  // namespace

DosFileEntry dos_file_entry(int32_t n) {
  uint32_t count = 0;
  const PinnedFile* rows = pinned_rows(PinnedList::dos, &count);
  // A table in force with fewer rows than the list also yields a zeroed entry.
  if (n < 0 || n >= kDosListCount || static_cast<uint32_t>(n) >= count) return DosFileEntry{};
  DosFileEntry e{rows[n].name, rows[n].size, 0, 0, &rows[n]};
  classify(n, &e.membership, &e.kind);
  return e;
}
